// The second router's shortest car drive between two nodes of an extract
// (its database made by Routino.cmake, every node kept), for tests that
// compare routes with it.
#pragma once
#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace routino_test {

struct Route {
  double reportedMetres = -1;  // its own total (it sums whole metres per way segment)
  std::vector<std::pair<double, double>> points;  // lon, lat of every node driven through
  bool ok() const { return reportedMetres >= 0 && points.size() >= 2; }
};

// The router's command for a car drive from a to b (lon, lat) of type
// `kind` ("shortest", "quickest"), its full text on standard output.
inline std::string DriveCommand(const std::string& router, const std::string& root, const std::string& name,
                                const std::pair<double, double>& a, const std::pair<double, double>& b,
                                const char* kind, bool exactNodes, const std::string& options = std::string()) {
  char cmd[2048];
  std::snprintf(cmd, sizeof cmd,
                "%s --dir=%s/%s --prefix=%s --profiles=/usr/share/routino/profiles.xml "
                "--translations=/usr/share/routino/translations.xml --transport=motorcar --%s %s%s"
                "--lon1=%.7f --lat1=%.7f --lon2=%.7f --lat2=%.7f --output-text-all --output-stdout --quiet",
                router.c_str(), root.c_str(), name.c_str(), name.c_str(), kind,
                exactNodes ? "--exact-nodes-only " : "", options.c_str(), a.first, a.second, b.first, b.second);
  return cmd;
}

// The router's options that give each highway kind of its car profile the
// speed kphOf answers for it (km/h; kinds it answers below 0 for keep the
// profile's speed), so that a drive's time is compared at the same speeds
// where a way carries no maxspeed tag.
template <typename KphOf>
std::string SpeedOptions(KphOf kphOf) {
  std::string out;
  for (const char* kind : {"motorway", "trunk", "primary", "secondary", "tertiary", "unclassified", "residential",
                           "service"}) {
    const int kph = kphOf(kind);
    if (kph >= 0) out += std::string("--speed-") + kind + "=" + std::to_string(kph) + " ";
  }
  return out;
}

// From node a to node b (lon, lat; both must be nodes of the database);
// not ok when there is no route or the route does not start and end there.
inline Route ShortestDrive(const std::string& router, const std::string& root, const std::string& name,
                           const std::pair<double, double>& a, const std::pair<double, double>& b) {
  const std::string cmd = DriveCommand(router, root, name, a, b, "shortest", true);
  Route r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char line[512];
  double km = -1;
  bool ends = true;
  while (std::fgets(line, sizeof line, p)) {
    if (line[0] == '#') continue;
    double lat, lon, section, total;
    int node;
    char kind[32];
    if (std::sscanf(line, "%lf %lf %d%*[* ] %31s %lf %*f %lf", &lat, &lon, &node, kind, &section, &total) != 6) continue;
    km = total;
    r.points.push_back({lon, lat});
    const std::string k = kind;
    const auto& want = k == "Waypt#1" ? a : b;
    if ((k == "Waypt#1" || k == "Waypt#2") && (std::abs(want.first - lon) > 2e-6 || std::abs(want.second - lat) > 2e-6))
      ends = false;
  }
  pclose(p);
  if (ends && km >= 0) r.reportedMetres = km * 1000;
  return r;
}

// Minutes of the second router's quickest car drive between two places
// (lon, lat; each put on its nearest road), -1 without a route; options
// (SpeedOptions) change its profile.
inline double QuickestMinutes(const std::string& router, const std::string& root, const std::string& name,
                              const std::pair<double, double>& a, const std::pair<double, double>& b,
                              const std::string& options = std::string()) {
  const std::string cmd = DriveCommand(router, root, name, a, b, "quickest", false, options);
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char line[512];
  double minutes = -1;
  while (std::fgets(line, sizeof line, p)) {
    if (line[0] == '#') continue;
    double lat, lon, sectionKm, sectionMin, totalKm, totalMin;
    int node;
    char kind[32];
    if (std::sscanf(line, "%lf %lf %d%*[* ] %31s %lf %lf %lf %lf", &lat, &lon, &node, kind, &sectionKm, &sectionMin,
                    &totalKm, &totalMin) == 8)
      minutes = totalMin;
  }
  pclose(p);
  return minutes;
}

// The length of a drive measured on the WGS84 ellipsoid from its points.
inline double GeodesicMetres(const std::vector<std::pair<double, double>>& lonLat) {
  const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
  double d = 0;
  for (size_t i = 1; i < lonLat.size(); ++i) {
    double s = 0;
    g.Inverse(lonLat[i - 1].second, lonLat[i - 1].first, lonLat[i].second, lonLat[i].first, s);
    d += s;
  }
  return d;
}

}  // namespace routino_test
