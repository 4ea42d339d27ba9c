// The drive of the end-to-end run: the reference route from Andorra la
// Vella to Encamp computed by the routing engine on the map the writer
// makes from the extract (the same writer and options as the Java host's
// root), the drive along it written as NMEA by the engine's own log writer
// (GGA and RMC, 10 m/s, one fix a second) and what the run expects
// ("expected.txt": the route's polyline, its length and time). Into the
// engine root named by WAYLINE_E2E_ROOT (its phone and card folders) it
// writes the Andorra map with its places and location index, and a world
// map whose land round the principality is Andorra's, so that the
// installed-maps list finds the map at a position there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Gps/AdvancedLocation.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Navigation/GPSLogGenerator.h"
#include "Navigation/andorra_drive.h"
#include "Platform/TQ7Time.h"
#include "SearchSys/src/TMC/OpenLR_ClientTraffic.h"
#include "ApiImpl/product_root.h"
#include "JSR293/andorra_host.h"
#include "support/wwm_writer.h"
#include "support/run_command.h"

namespace {

constexpr double kStartLon = 1.5218, kStartLat = 42.5063;
// The town node the writer writes for Encamp.
constexpr double kEncampLon = 1.5837, kEncampLat = 42.5360;
constexpr double kStepMetres = 10.0;

using Point = std::pair<int32_t, int32_t>;

double Metres(const Point& a, const Point& b) {
  const double e = (b.first - a.first) * andorra_drive::MetresPerUnitEast(a.second);
  const double n = (b.second - a.second) * andorra_drive::kMetresPerUnitNorth;
  return std::sqrt(e * e + n * n);
}

class DriveFixture : public jsr_test::AndorraHost {
 protected:
  // The route runs on the map the Java host's engine gets.
  void WriteAndInstallMap() override {
    apiimpl_test::AndorraKeywordMap().WriteTo(MapsRoot());
    ASSERT_TRUE(InstallWrittenMap(kMapId));
  }
};

TEST_F(DriveFixture, WritesTheReferenceRouteTheDriveAndTheExpectations) {
  const char* out = getenv("WAYLINE_E2E_ROOT");
  ASSERT_NE(nullptr, out) << "WAYLINE_E2E_ROOT names the folder to write into";
  const std::string dir = std::string(out) + "/";
  for (const char* part : {"phone/", "card/"}) {
    apiimpl_test::AndorraKeywordMap().WriteTo(dir + part);
    wayline_test::WriteFile(dir + part + "Data/Res/WWM.mmd",
                            wwm_test::AndorraWorld(uint8_t(apiimpl_test::AndorraKeywordMap().options.country)));
  }

  CNavigationService& nav = navigation();
  wayline_test::ProgressRecorder progress;
  const uint32 id = AndorraRoute(&progress, {{kStartLon, kStartLat}, {kEncampLon, kEncampLat}});
  ASSERT_TRUE(nav.AreWaypointsInMap(id));
  ASSERT_EQ(0, nav.RouteCalculation(id, 1, 1, false, false));
  ASSERT_TRUE(TickUntil([&] { return progress.Count("NotifyComplete") == 1; }));
  ASSERT_EQ("NotifyComplete 0", progress.Lines().back()) << "the reference route was computed";
  CRoutingEngine* engine = nav.GetRouteInstanceData(id);
  ASSERT_NE(nullptr, engine);
  ASSERT_TRUE(engine->IsRouteAvailable(false));
  const CPathLinkArray& links = engine->GetPathLinkArray();
  ASSERT_GT(links.size(), 10u);

  // The route's polyline in driving order: the path array holds the links
  // from the destination back to the start.
  COpenLR_ClientTraffic* client = COpenLR_ClientTraffic::Create(map, nullptr);
  ASSERT_NE(nullptr, client);
  std::vector<Point> line;
  uint64_t metres = 0, seconds = 0;
  for (uint32 k = links.size(); k-- > 0;) {
    const TLinkPathData& l = links[k];
    metres += uint32(l.m_nLinkLength);
    seconds += l.m_nLinkTime;
    int32 n = 0;
    const vec2i* shape = client->GetLinkShape(uint32(l.m_nTileID), uint32(l.m_nLinkOffset), n);
    ASSERT_NE(nullptr, shape) << "link " << k;
    const bool against = (l.m_nLinkFlags & ePathLinkAgainst) != 0;
    for (int32 i = 0; i < n; ++i) {
      const vec2i& p = shape[against ? n - 1 - i : i];
      const Point q(p.x, p.y);
      if (line.empty() || line.back() != q) line.push_back(q);
    }
  }
  client->Release();
  ASSERT_GE(line.size(), 2u);
  // The line runs from the start to Encamp.
  const Point start(jsr_test::Units(kStartLon), jsr_test::Units(kStartLat));
  const Point end(jsr_test::Units(kEncampLon), jsr_test::Units(kEncampLat));
  EXPECT_LT(Metres(line.front(), start), 150.0) << "the route begins at the start";
  EXPECT_LT(Metres(line.back(), end), 300.0) << "the route ends at Encamp";
  for (size_t i = 1; i < line.size(); ++i)
    EXPECT_LT(Metres(line[i - 1], line[i]), 2000.0) << "consecutive links touch at vertex " << i;

  // The drive: a fix every 10 m along the line, a second apart.
  const std::vector<andorra_drive::Fix> fixes = andorra_drive::Resample(line, kStepMetres);
  ASSERT_GT(fixes.size(), 100u);
  const std::string nmea = dir + "drive.nmea";
  {
    GPSLogGenerator writer(tq7PWString(nmea.c_str()), 1);
    ASSERT_TRUE(writer.Init());
    tq7PTime t;
    t.FromFields(2026, 6, 1, 10, 0, 0, 0);
    for (const andorra_drive::Fix& f : fixes) {
      TQ7::TAdvancedLocation l;
      l.latitude = f.y / 100000.0;
      l.longitude = f.x / 100000.0;
      l.altitude = 1050.0f;
      l.fixValid = 1;
      l.satellites = 8;
      l.accuracy = 5.0f;
      l.speed = float(kStepMetres);
      l.speedValid = 1;
      l.heading = float(f.heading);
      l.headingValid = 1;
      ASSERT_TRUE(writer.AddGPGGA(t, l));
      ASSERT_TRUE(writer.AddGPRMC(t, l));
      t.SetValue(t.GetValue() + 1000000);
    }
    ASSERT_TRUE(writer.FlushData());
  }
  // gpsdecode reads every fix of the file.
  const std::string decoded = wayline_test::RunCommand("gpsdecode < '" + nmea + "' 2>/dev/null | grep -c '\"class\":\"TPV\"'");
  EXPECT_LE(std::atol(decoded.c_str()), long(2 * fixes.size()));
  EXPECT_GE(std::atol(decoded.c_str()), long(fixes.size()) - 2) << "gpsdecode's fixes of drive.nmea";

  std::ofstream e(dir + "expected.txt");
  e << "start " << kStartLon << " " << kStartLat << "\n";
  e << "destination " << kEncampLon << " " << kEncampLat << "\n";
  e << "route_links " << links.size() << "\n";
  e << "route_metres " << metres << "\n";
  e << "route_seconds " << seconds << "\n";
  e << "fixes " << fixes.size() << "\n";
  for (const Point& p : line) e << "vertex " << p.first << " " << p.second << "\n";
  ASSERT_TRUE(e.good());
  printf("reference route: %zu links, %llu m, %llu s, %zu vertices, %zu fixes\n", size_t(links.size()),
         static_cast<unsigned long long>(metres), static_cast<unsigned long long>(seconds), line.size(), fixes.size());
}

}  // namespace
