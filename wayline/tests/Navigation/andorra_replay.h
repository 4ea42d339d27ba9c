// The recorded Andorra drive replayed through the guidance engine over the
// map written from the extract and read by the road-network reader: the
// track resampled at one fix a second at 36 km/h with seeded position noise,
// each fix matched by the engine, or by the nearest street segment, and
// compared with the street actually driven (the record nearest to the
// noiseless position on the track). The platform must be running.
#pragma once
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Managers/MapScene.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "OsmMap.h"
#include "Platform/TQ7Time.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "andorra_drive.h"
#include "support/quiet_host.h"
#include "support/clock_calls.h"

namespace andorra_drive {

inline int64& Now() {
  static int64 now = 0;
  return now;
}
inline int64 ReadNow() { return Now(); }

class Replay {
 public:
  Replay() {
    const std::string extract = std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf";
    net = osmroads::Read(extract);
    // the streets name their areas: matching reads their area records
    net.admins = osmroads::ReadAdminAreas(extract);
    map.reset(new osmmap::OsmMap(net));
    char tmpl[] = "/tmp/wayline_andorra_replayXXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("no temporary folder");
    root = tmpl;
    map->WriteTo(root);
    scene.reset(new CMapScene(std::u16string(root.begin(), root.end()).c_str()));
    qtMap = scene->GetMultiMapMgr().CreateMap(map->options.mapId);
    if (!qtMap) throw std::runtime_error("the Andorra map does not open");
    Now() = int64(1554642000) * 1000000;
    wayline_test::SetNowFunction(&ReadNow);
    facade = CGpsAndNavEng::Make();
    if (!facade || !facade->Init(qtMap, nullptr, &host, nullptr, nullptr))
      throw std::runtime_error("the guidance engine does not start");
    track = Resample(osmmap::TrackPoints(std::string(WAYLINE_OSM_DATA) + "/andorra_for_map_matching.gpx"),
                                    10.0);
  }
  ~Replay() {
    delete facade;
    wayline_test::SetNowFunction(nullptr);
    scene.reset();
    if (!root.empty()) std::filesystem::remove_all(root);
  }
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;
  // The way of the record nearest to an absolute position (map units).
  size_t NearestWay(const vec2d& p) const {
    double best = 1e300;
    size_t way = SIZE_MAX;
    for (const osmmap::Record& r : map->records)
      for (size_t k = 0; k + 1 < r.points.size(); ++k) {
        double d = SegmentMetres(p, r.points[k], r.points[k + 1]);
        if (d < best) best = d, way = net.links[r.link].way;
      }
    return way;
  }
  // The way of each noiseless fix (its nearest record's), worked out once:
  // the reference the matchers are scored against, kept out of their runs.
  const std::vector<size_t>& DrivenWays() {
    if (drivenWays.size() != track.size()) {
      drivenWays.clear();
      for (const Fix& f : track) drivenWays.push_back(NearestWay(vec2d(f.x, f.y)));
    }
    return drivenWays;
  }
  // One replayed fix: where it was reported and its nearest point on the
  // record it was matched to (absolute map units), and whether that record
  // is on the way driven.
  struct Matched {
    vec2d raw, at;
    bool right = false;
  };
  // The fraction of fixes the engine matched to the way driven; the way
  // matched to each fix into ways when given (SIZE_MAX where none).
  double Engine(double sigma, unsigned seed, int* matchedFixes = nullptr, std::vector<Matched>* out = nullptr,
                std::vector<size_t>* ways = nullptr) {
    if (ways) ways->assign(track.size(), SIZE_MAX);
    const std::vector<size_t>& driven = DrivenWays();
    facade->GetEngine()->RestartSmoothing(0, true);
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    int right = 0, matched = 0;
    for (const Fix& f : track) {
      const double east = noise(random), north = noise(random);
      TQ7::TAdvancedLocation l;
      l.longitude = (f.x + east / MetresPerUnitEast(f.y)) / 100000.0;
      l.latitude = (f.y + north / kMetresPerUnitNorth) / 100000.0;
      l.fixValid = 1;
      l.satellites = 8;
      l.speed = 10.0f;
      l.speedValid = l.headingValid = 1;
      l.heading = float(f.heading);
      l.accuracy = float(sigma);
      Now() += 1000000;
      l.fixTime = Now();
      l.deviceTime = Now();
      const vec2d raw(l.longitude * 100000.0, l.latitude * 100000.0);  // the engine writes the snapped fix back
      facade->ProcessLocation(&l);
      const TLinkMapMatchInfo& m = facade->GetEngine()->GetProgress().match;
      if (m.nLinkID == -1) continue;
      ++matched;
      const osmmap::Record* r = map->Find(uint32(m.nTileID), uint32(m.nLinkID));
      if (ways && r) (*ways)[size_t(&f - track.data())] = net.links[r->link].way;
      const bool ok = r && net.links[r->link].way == driven[size_t(&f - track.data())];
      right += ok;
      if (out && r) out->push_back({raw, NearestOnLine(raw, r->points), ok});
    }
    if (matchedFixes) *matchedFixes = matched;
    return track.empty() ? 0.0 : double(right) / double(track.size());
  }
  // The same fixes, each put on the nearest street segment.
  double Nearest(double sigma, unsigned seed, std::vector<size_t>* ways = nullptr) {
    if (ways) ways->clear();
    const std::vector<size_t>& driven = DrivenWays();
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    int right = 0;
    for (const Fix& f : track) {
      const double east = noise(random), north = noise(random);
      const vec2d p(f.x + east / MetresPerUnitEast(f.y), f.y + north / kMetresPerUnitNorth);
      const size_t way = NearestWay(p);
      if (ways) ways->push_back(way);
      if (way == driven[size_t(&f - track.data())]) ++right;
    }
    return track.empty() ? 0.0 : double(right) / double(track.size());
  }

  osmroads::Network net;
  std::vector<size_t> drivenWays;  // DrivenWays once worked out
  std::unique_ptr<osmmap::OsmMap> map;
  std::string root;
  std::unique_ptr<CMapScene> scene;
  CQTMapMgr* qtMap = nullptr;
  nav_test::QuietHost host;
  CGpsAndNavEng* facade = nullptr;
  std::vector<Fix> track;
};

}  // namespace andorra_drive
