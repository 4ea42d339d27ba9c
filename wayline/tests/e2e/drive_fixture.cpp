// The drive of the end-to-end run: the reference route from Andorra la
// Vella to Encamp computed by the routing engine on the map the writer
// makes from the extract (the same writer and options as the Java host's
// root), the drive along it with a detour over other streets half way,
// written as NMEA by the engine's own log writer (GGA and RMC, 10 m/s, one
// fix a second), and what the run expects ("expected.txt": the route's
// polyline, length and time, the detour's points). E2E_FIXTURE_DEBUG set
// prints why each detour candidate was refused. Into the
// engine root named by WAYLINE_E2E_ROOT (its phone and card folders) it
// writes the Andorra map with its places and location index, and a world
// map whose land round the principality is Andorra's, so that the
// installed-maps list finds the map at a position there, an English
// language file with the voice's phrases and the instruction texts, and the
// instruction layer's display styles. With WAYLINE_E2E_INSTALL=shop the
// map's region file is kept aside for the loopback content server instead
// of being written into the maps folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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
#include "support/display_style_writer.h"
#include "support/english_strings.h"
#include "support/wwm_writer.h"
#include "support/run_command.h"
#ifdef WAYLINE_ROUTINO_ROUTER
#include "RoutinoRoute.h"
#endif

namespace {

constexpr double kStartLon = 1.5218, kStartLat = 42.5063;
constexpr double kStepMetres = 10.0;

using Point = std::pair<int32_t, int32_t>;

double Metres(const Point& a, const Point& b) {
  const double e = (b.first - a.first) * andorra_drive::MetresPerUnitEast(a.second);
  const double n = (b.second - a.second) * andorra_drive::kMetresPerUnitNorth;
  return std::sqrt(e * e + n * n);
}

// Metres from p to the polyline, and the index of the nearest segment.
double DistanceToLine(const Point& p, const std::vector<Point>& line, size_t* segment = nullptr) {
  const vec2d q(p.first, p.second);
  double best = 1e18;
  for (size_t i = 1; i < line.size(); ++i) {
    const double d = andorra_drive::SegmentMetres(q, line[i - 1], line[i], nullptr);
    if (d < best) {
      best = d;
      if (segment) *segment = i - 1;
    }
  }
  return best;
}

double LineMetres(const std::vector<Point>& line, size_t from = 0, size_t to = SIZE_MAX) {
  double m = 0;
  for (size_t i = from + 1; i < line.size() && i <= to; ++i) m += Metres(line[i - 1], line[i]);
  return m;
}

struct Route {
  std::vector<Point> line;
  uint64_t metres = 0, seconds = 0;
  uint32 links = 0;
  double plainSeconds = 0;  // the links' distances at their records' own km/h
  bool allRecords = true;   // every link found among the written records
  std::vector<const osmmap::Record*> records;  // of the links in driving order
};

// The Andorra map of the run, in the base-values format WAYLINE_E2E_FORMAT
// names (the writer's default without it).
const osmmap::OsmMap& DriveMap() {
  const char* format = getenv("WAYLINE_E2E_FORMAT");
  if (!format) return apiimpl_test::AndorraKeywordMap();
  static const osmmap::OsmMap map = apiimpl_test::MakeAndorraKeywordMap(uint16_t(std::atoi(format)));
  return map;
}

class DriveFixture : public jsr_test::AndorraHost {
 protected:
  // The world map holds the drive map's country round the principality.
  void BeforeEngine() override {
    wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", wwm_test::AndorraWorld(uint8_t(DriveMap().options.country)));
  }
  // The car route through the points (map units): its polyline in driving
  // order (the path array holds the links from the destination back to the
  // start), length and time; false when none was found.
  // With a start record, the route leaves it in the direction given (1
  // along its points, 2 against them), as guidance asks a route from a car
  // driving there.
  bool Compute(const std::vector<Point>& points, Route& out, const osmmap::Record* startOn = nullptr,
               uint32 direction = 0) {
    CNavigationService& nav = navigation();
    wayline_test::ProgressRecorder progress;
    const uint32 id = nav.NewRouteInstance(&progress);
    TRouteInstance* r = nav.GetRouteInstances()->Get(id);
    if (!r) return false;
    r->mapId = int32(kMapId);
    CRoutingEngine* engine = r->routingEngine;
    if (!engine->Init(map, nullptr, kMapId, nullptr, nullptr)) return false;
    // The fastest car route: the travel mode the drive chooses.
    engine->SetRouteType(0, 0);
    if (!C3DFile::GetSearchBuffer(engine->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 4000000, false)) return false;
    if (startOn) engine->SetStartLinkHint(int32(startOn->offset), int32(startOn->tile), direction);
    int32 index = 0;
    for (const Point& p : points) {
      CBaseWaypoint w;
      w.SetPosition(vec2i(p.first, p.second));
      if (!engine->GetWaypoints()->InsertWaypoint(w, index++, true)) return false;
    }
    bool ok = nav.AreWaypointsInMap(id) && nav.RouteCalculation(id, 0, 1, false, false) == 0 &&
              TickUntil([&] { return progress.Count("NotifyComplete") == 1; }) &&
              progress.Lines().back() == "NotifyComplete 0" && engine->IsRouteAvailable(false);
    if (ok) ok = Extract(*engine, out);
    nav.ReferenceRouteInstance(id, false);
    return ok;
  }
  bool Extract(CRoutingEngine& engine, Route& out) {
    const CPathLinkArray& links = engine.GetPathLinkArray();
    COpenLR_ClientTraffic* client = COpenLR_ClientTraffic::Create(map, nullptr);
    if (!client) return false;
    out = Route();
    out.links = links.size();
    for (uint32 k = links.size(); k-- > 0;) {
      const TLinkPathData& l = links[k];
      out.metres += uint32(l.m_nLinkLength);
      out.seconds += l.m_nLinkTime;
      const osmmap::Record* written = DriveMap().Find(uint32(l.m_nTileID), uint32(l.m_nLinkOffset));
      const uint8_t kmh = !written ? 0 : (l.m_nLinkFlags & ePathLinkAgainst) ? written->speedBackward : written->speed;
      out.records.push_back(written);
      if (kmh) out.plainSeconds += l.m_nLinkDist / (kmh / 3.6);
      else out.allRecords = false;

      int32 n = 0;
      const vec2i* shape = client->GetLinkShape(uint32(l.m_nTileID), uint32(l.m_nLinkOffset), n);
      if (!shape) {
        client->Release();
        return false;
      }
      const bool against = (l.m_nLinkFlags & ePathLinkAgainst) != 0;
      for (int32 i = 0; i < n; ++i) {
        const vec2i& p = shape[against ? n - 1 - i : i];
        const Point q(p.x, p.y);
        if (out.line.empty() || out.line.back() != q) out.line.push_back(q);
      }
    }
    client->Release();
    return out.line.size() >= 2;
  }

  // The route runs on the map the Java host's engine gets.
  void WriteAndInstallMap() override {
    DriveMap().WriteTo(MapsRoot());
    ASSERT_TRUE(InstallWrittenMap(kMapId));
  }
};

TEST_F(DriveFixture, WritesTheReferenceRouteTheDriveAndTheExpectations) {
  const char* out = getenv("WAYLINE_E2E_ROOT");
  ASSERT_NE(nullptr, out) << "WAYLINE_E2E_ROOT names the folder to write into";
  const std::string dir = std::string(out) + "/";
  // The region of the installed English (WAYLINE_E2E_REGION, three
  // letters; none by default, which the engine reads as British English).
  const char* region = getenv("WAYLINE_E2E_REGION");
  for (const char* part : {"phone/", "card/"}) {
    DriveMap().WriteTo(dir + part);
    wayline_test::WriteFile(dir + part + "Data/Res/WWM.mmd", wwm_test::AndorraWorld(uint8_t(DriveMap().options.country)));
    // English words for the voice, the instructions and the panel.
    wayline_test::LangWriter english = wayline_test::EnglishGuidance();
    if (region && *region) english.region = region;
    wayline_test::WriteFile(dir + part + "Data/StringRes/eng.langz", english.Build());
    // The instruction layer's display styles for the 800 x 480 screen: the
    // car's arrow (80 px) round the follow point (400, 360), its foot 120 px
    // above the bottom edge; while guided, the turn and its distance at the
    // top left, the arrival time and the status bar along the bottom.
    using wayline_test::StyleElement;
    const std::string arrow = StyleElement("EMIGpsArrow", 360, 280, 80, 80, 0, 800, 480);
    const std::string guidance = arrow + StyleElement("EMINextTurn", 10, 10, 80, 80, 0, 800, 480) +
                                 StyleElement("EMIDistanceToNextTurn", 10, 90, 80, 30, 0, 800, 480) +
                                 StyleElement("EMIArrivalTimeBgr", 0, 420, 160, 60, 0, 800, 480) +
                                 StyleElement("EMIStatusTextBgr", 0, 440, 800, 40, 0, 800, 480);
    const std::string res = dir + part + "Data/Res/";
    for (const char* name : {"MapStyle.xml", "StatusStyle.xml", "StatusStyle_AR.xml", "RouteInfoStyle.xml"})
      wayline_test::WriteFileText(res + name, arrow);
    for (const char* name : {"NavigationStyle.xml", "NavigationStyle_AR.xml", "NavigationStyle_StepByStep.xml"})
      wayline_test::WriteFileText(res + name, guidance);
  }
  // With WAYLINE_E2E_INSTALL=shop the map comes from the maps list: its
  // region file is kept aside for the content server ("content/Andorra.cmap")
  // and neither folder holds the map (no region file in the maps folder, no
  // online data of it: its tiles and the server maps list naming it).
  if (const char* install = getenv("WAYLINE_E2E_INSTALL"); install && std::string(install) == "shop") {
    const std::string region = "Data/Maps/" + std::to_string(kMapId) + ".cmap";
    std::filesystem::create_directories(dir + "content");
    std::filesystem::rename(dir + "phone/" + region, dir + "content/Andorra.cmap");
    for (const char* part : {"phone/", "card/"}) {
      std::filesystem::remove(dir + part + region);
      std::filesystem::remove_all(dir + part + "Data/Temporary/Tiles");
      ASSERT_FALSE(std::filesystem::exists(dir + part + region));
    }
    ASSERT_TRUE(std::filesystem::exists(dir + "content/Andorra.cmap"));
  }

  const Point start(jsr_test::Units(kStartLon), jsr_test::Units(kStartLat));
  // The destination: the town node the writer wrote for Encamp, where the
  // map's location record (the place a search for the name finds) puts it.
  Point end(0, 0);
  for (const osmmap::SearchLocation& l : DriveMap().searchLocations)
    if (l.group == 1 && l.name == "Encamp" && l.type != 15) end = l.point;
  ASSERT_NE(Point(0, 0), end) << "the town node of Encamp";
  Route reference;
  ASSERT_TRUE(Compute({start, end}, reference)) << "the reference route was computed";
#ifdef WAYLINE_ROUTINO_ROUTER
  // Car speeds beside the second router's quickest drive for the pair, its
  // car profile given the speeds the map writer gives a way without a
  // maxspeed tag (its own profile drives 10 to 20 km/h faster on every
  // class).
  {
    const std::string speeds = routino_test::SpeedOptions(
        [](const std::string& highway) { return int(osmmap::DefaultSpeed(osmmap::RoadClassOf(highway))); });
    const double theirs = routino_test::QuickestMinutes(WAYLINE_ROUTINO_ROUTER, WAYLINE_ROUTINO_ROOT, "andorra",
                                                        {kStartLon, kStartLat},
                                                        {end.first / 100000.0, end.second / 100000.0}, speeds);
    ASSERT_GT(theirs, 0) << "the second router's quickest drive";
    printf("the reference route takes %.1f min; the second router's quickest drive %.1f min\n",
           double(reference.seconds) / 60, theirs);
    EXPECT_NEAR(double(reference.seconds) / 60, theirs, 0.15 * theirs) << "the route's time at car speeds";
  }
#endif
  // The start lies where a street leaves a roundabout: the route from it,
  // asked without a heading, first goes once round the roundabout and
  // comes back there. A car starting there drives off along the street,
  // and the route guidance asks from its first fix takes the street at
  // once: the drive (and the reference line it is checked against) begins
  // where the route comes back, where both routes agree.
  size_t around = 0;
  for (size_t k = 2; k < reference.line.size() && LineMetres(reference.line, 0, k) < 300.0; ++k)
    if (Metres(reference.line[k], reference.line[0]) < 3.0 && LineMetres(reference.line, 0, k) > 20.0) around = k;
  if (around) {
    const double loop = LineMetres(reference.line, 0, around), all = LineMetres(reference.line);
    reference.seconds = uint64_t(std::llround(double(reference.seconds) * (all - loop) / all));
    reference.metres -= uint64_t(std::llround(loop));
    reference.line.erase(reference.line.begin(), reference.line.begin() + long(around));
    printf("the route from the start goes once round a roundabout (%.0f m): the drive begins where it comes back\n",
           loop);
  }
  ASSERT_GT(reference.links, 10u);
  const std::vector<Point>& line = reference.line;
  ASSERT_GE(line.size(), 2u);
  // Car speeds: the route's time is the time its records' km/h give, up to
  // 15 % more (older formats carry speeds in steps of 5 km/h; the
  // bidirectional search adds its turn costs to the links after turns).
  EXPECT_TRUE(reference.allRecords) << "every link of the route is a written record with a speed";
  EXPECT_GE(double(reference.seconds), 0.95 * reference.plainSeconds) << "the route's time against its records' speeds";
  EXPECT_LE(double(reference.seconds), 1.15 * reference.plainSeconds) << "the route's time against its records' speeds";
  // On streets: every link is a written record of a way open to cars, and
  // every vertex lies within 5 m of the extract's way it was written from.
  // (the extract read again: the same ways and links the map was written from)
  const osmroads::Network& roads = Network();
  std::vector<std::string> streets;  // the names of the route's ways, in driving order
  for (const osmmap::Record* r : reference.records) {
    if (!r) continue;
    ASSERT_LT(r->link, roads.links.size());
    const osmroads::Way& way = roads.ways[roads.links[r->link].way];
    EXPECT_TRUE(way.car) << "the route drives way " << way.id << " (" << way.name << "), closed to cars";
    if (!way.name.empty() && std::find(streets.begin(), streets.end(), way.name) == streets.end())
      streets.push_back(way.name);
  }
  for (const Point& p : line) {
    double nearest = 1e9;
    for (const osmmap::Record* r : reference.records)
      if (r) nearest = std::min(nearest, DistanceToLine(p, roads.links[r->link].points));
    EXPECT_LT(nearest, 5.0) << "vertex " << p.first << ", " << p.second << " off the extract's ways";
  }
  // No U-turn at the start: over the first 100 m the heading never turns back.
  for (size_t i = 2; i < line.size() && LineMetres(line, 0, i) < 100.0; ++i) {
    const double e1 = (line[i - 1].first - line[i - 2].first) * andorra_drive::MetresPerUnitEast(line[i].second);
    const double n1 = (line[i - 1].second - line[i - 2].second) * andorra_drive::kMetresPerUnitNorth;
    const double e2 = (line[i].first - line[i - 1].first) * andorra_drive::MetresPerUnitEast(line[i].second);
    const double n2 = (line[i].second - line[i - 1].second) * andorra_drive::kMetresPerUnitNorth;
    const double cosine = (e1 * e2 + n1 * n2) / (std::hypot(e1, n1) * std::hypot(e2, n2) + 1e-9);
    EXPECT_GT(cosine, -0.85) << "the route turns back at vertex " << i << " of its start";
  }
  // The line runs from the start to Encamp.
  EXPECT_LT(Metres(line.front(), start), 150.0) << "the route begins at the start";
  EXPECT_LT(Metres(line.back(), end), 300.0) << "the route ends at Encamp";
  for (size_t i = 1; i < line.size(); ++i)
    EXPECT_LT(Metres(line[i - 1], line[i]), 2000.0) << "consecutive links touch at vertex " << i;

  // The detour: between a fifth and four fifths of the way (the nearer
  // half way the better), at a junction of the route's streets, the drive
  // turns off onto another street (as its one-way rule allows) and follows
  // it for 250-1000 m, then takes the engine's route from there to Encamp,
  // which comes back onto the route. A detour is kept when the part off
  // the route is 400-1500 m long, has no U-turn, does not leave the route
  // inside a roundabout (guidance would see the car off the route while it
  // still goes round, and the route from there takes the roundabout's exit
  // the car then leaves), the route from every fix off the route (leaving
  // the street the car drives in its direction) leads along the rest of the
  // drive, and that route is less than 1000 m and 180 s longer than what
  // remained where the drive left the route (a new route longer than that
  // by the remaining route seen makes guidance ask for a full
  // recalculation). So a sound guidance needs exactly one recalculation.
  // (Fixes within 20 m of the route are taken as on it: at format 363 the
  // detour found runs back beside the route along the other carriageway
  // of its street, so the first new route is over 1000 m longer than the
  // shortest remaining route guidance saw, and guidance asks for the full
  // recalculation right after it.)
  const bool debug = getenv("E2E_FIXTURE_DEBUG") != nullptr;
  const osmroads::Network& net = Network();
  const double total = LineMetres(line);
  std::vector<double> alongAt(line.size(), 0.0);
  for (size_t i = 1; i < line.size(); ++i) alongAt[i] = alongAt[i - 1] + Metres(line[i - 1], line[i]);
  auto units = [&](int64_t node) {
    const auto& ll = net.lonLat.at(node);
    return Point(jsr_test::Units(ll.first), jsr_test::Units(ll.second));
  };
  // Per node, the car ways through it and the node's place in each.
  std::map<int64_t, std::vector<std::pair<size_t, size_t>>> ways;
  std::map<Point, std::vector<int64_t>> cells;  // nodes by 10 x 10 unit cell
  for (size_t w = 0; w < net.ways.size(); ++w) {
    if (!net.ways[w].car) continue;
    for (size_t k = 0; k < net.ways[w].nodes.size(); ++k) {
      const int64_t n = net.ways[w].nodes[k];
      if (!net.lonLat.count(n)) continue;
      ways[n].push_back({w, k});
      const Point u = units(n);
      cells[Point(u.first / 10, u.second / 10)].push_back(n);
    }
  }
  // Whether a roundabout passes through the node.
  auto inRoundabout = [&](int64_t node) {
    for (const auto& [w, k] : ways[node])
      if (net.ways[w].junction == "roundabout" || net.ways[w].junction == "circular") return true;
    return false;
  };
  // The node's neighbours a car may drive to (by the ways' one-way rules).
  auto next = [&](int64_t node) {
    std::vector<int64_t> out;
    for (const auto& [w, k] : ways[node]) {
      const osmroads::Way& way = net.ways[w];
      if (k + 1 < way.nodes.size() && way.oneWay != 2 && net.lonLat.count(way.nodes[k + 1])) out.push_back(way.nodes[k + 1]);
      if (k > 0 && way.oneWay != 1 && net.lonLat.count(way.nodes[k - 1])) out.push_back(way.nodes[k - 1]);
    }
    return out;
  };
  // Paths of other streets from the route's node: off the route after
  // their first step, 250-1000 m long, ending at a junction of theirs (a
  // street that goes on, so the way back needs no U-turn).
  auto walks = [&](int64_t from) {
    std::vector<std::vector<int64_t>> out;
    std::vector<int64_t> path{from};
    std::function<void(double)> walk = [&](double walked) {
      if (out.size() >= 24) return;
      const int64_t at = path.back();
      if (walked >= 250.0 && ways[at].size() > 1 && DistanceToLine(units(at), line) > 40.0) out.push_back(path);
      if (walked > 1000.0) return;
      for (int64_t n : next(at)) {
        if (std::find(path.begin(), path.end(), n) != path.end() || DistanceToLine(units(n), line) < 3.0) continue;
        path.push_back(n);
        walk(walked + Metres(units(at), units(n)));
        path.pop_back();
      }
    };
    walk(0.0);
    return out;
  };
  // The junction node (of two or more car ways) at a route vertex, 0 for none.
  auto junctionAt = [&](const Point& p) -> int64_t {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        auto c = cells.find(Point(p.first / 10 + dx, p.second / 10 + dy));
        if (c == cells.end()) continue;
        for (int64_t n : c->second)
          if (Metres(units(n), p) < 3.0 && ways[n].size() > 1) return n;
      }
    return 0;
  };
  std::vector<size_t> order;
  for (size_t i = 1; i + 1 < line.size(); ++i)
    if (alongAt[i] > 0.2 * total && alongAt[i] < 0.8 * total && junctionAt(line[i]))
      order.push_back(i);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::fabs(alongAt[a] - 0.5 * total) < std::fabs(alongAt[b] - 0.5 * total);
  });
  ASSERT_FALSE(order.empty()) << "junctions along the route's middle";
  std::vector<Point> drive;
  size_t leave = 0, rejoin = 0;  // drive vertices where it leaves the route and comes back
  double offMetres = 0;
  int tried = 0;
  for (size_t j : order) {
    const int64_t junction = junctionAt(line[j]);
    if (debug) printf("junction %lld %.0f m along%s\n", static_cast<long long>(junction), alongAt[j],
                      inRoundabout(junction) ? ", in a roundabout" : "");
    if (inRoundabout(junction)) continue;
    // what remained of the route where the drive leaves it
    Route rest;
    if (!Compute({line[j], end}, rest)) continue;
    const double remainingMetres = double(rest.metres), remainingSeconds = double(rest.seconds);
    for (const std::vector<int64_t>& walk : walks(junction)) {
      if (!drive.empty() || ++tried > 200) break;
      Route back;
      if (!Compute({units(walk.back()), end}, back)) continue;
      std::vector<Point> d(line.begin(), line.begin() + long(j) + 1);
      for (size_t k = 1; k < walk.size(); ++k) d.push_back(units(walk[k]));
      const size_t atNode = d.size() - 1;
      // (the route's line begins where its first link begins, which may lie
      // behind where the walk ends: from its vertex nearest the walk's end
      // on, so that the drive does not turn back there)
      const Point at = units(walk.back());
      size_t from = 0;
      for (size_t k = 1; k < back.line.size() && k < 50; ++k)
        if (Metres(back.line[k], at) < Metres(back.line[from], at)) from = k;
      for (size_t k = from; k < back.line.size(); ++k)
        if (d.back() != back.line[k]) d.push_back(back.line[k]);
      // Off the route: the drive's vertices more than 20 m from it.
      size_t first = 0, last = 0;
      for (size_t i = j; i < d.size(); ++i)
        if (DistanceToLine(d[i], line) > 20.0) {
          if (!first) first = i;
          last = i;
        }
      if (!first || first > atNode || last < atNode) continue;
      const double off = LineMetres(d, first - 1, last + 1);
      if (debug) printf("detour %d: %.0f m off the route, turning off %.0f m along\n", tried, off, alongAt[j]);
      if (off < 400.0 || off > 1500.0) continue;
      // No U-turn where the walk ends: the headings in and out differ by less than 150 degrees.
      auto heading = [&](const Point& a, const Point& b) {
        return std::atan2((b.first - a.first) * andorra_drive::MetresPerUnitEast(a.second),
                          (b.second - a.second) * andorra_drive::kMetresPerUnitNorth) * 180.0 / M_PI;
      };
      size_t in = atNode, outAt = atNode + 1;
      while (in > 0 && Metres(d[in - 1], d[atNode]) < 15.0) --in;
      while (outAt + 1 < d.size() && Metres(d[atNode], d[outAt]) < 15.0) ++outAt;
      if (in == 0 || outAt >= d.size()) continue;
      double turn = std::fabs(heading(d[in - 1], d[atNode]) - heading(d[atNode], d[outAt]));
      if (turn > 180.0) turn = 360.0 - turn;
      if (turn >= 150.0) {
        if (debug) printf("detour %d: U-turn (%.0f degrees)\n", tried, turn);
        continue;
      }
      // The route from every fix off the route follows the rest of the
      // drive for 100 m, and is not much longer than what remained.
      const std::vector<andorra_drive::Fix> all = andorra_drive::Resample(d, kStepMetres);
      bool follows = true, longer = false;
      int checked = 0;
      for (size_t i = 0; i < all.size() && follows && !longer; ++i) {
        const Point f(int32_t(std::lround(all[i].x)), int32_t(std::lround(all[i].y)));
        if (DistanceToLine(f, line) <= 20.0) continue;
        // the record the car drives there and its direction on it
        const osmmap::Record* on = nullptr;
        uint32 direction = 0;
        double nearest = 1e18;
        for (const osmmap::Record& r : DriveMap().records) {
          if (!(r.attributes & osmmap::kAttrCar)) continue;
          for (size_t k = 0; k + 1 < r.points.size(); ++k) {
            const double m = andorra_drive::SegmentMetres(vec2d(all[i].x, all[i].y), r.points[k], r.points[k + 1]);
            if (m >= nearest) continue;
            const double e = (r.points[k + 1].first - r.points[k].first) * andorra_drive::MetresPerUnitEast(all[i].y);
            const double n = (r.points[k + 1].second - r.points[k].second) * andorra_drive::kMetresPerUnitNorth;
            double turn = std::fabs(std::atan2(e, n) * 180.0 / M_PI - all[i].heading);
            if (turn > 180.0) turn = 360.0 - turn;
            nearest = m, on = &r, direction = turn < 90.0 ? 1 : 2;
          }
        }
        Route from;
        follows = Compute({f, end}, from, nearest < 5.0 ? on : nullptr, direction);
        ++checked;
        // (a margin of 100 m and 20 s for where guidance last measured what remained)
        longer = follows && (double(from.metres) - remainingMetres >= 900.0 ||
                             double(from.seconds) - remainingSeconds > 160.0);
        if (debug && follows)
          printf("  fix %zu: %.0f m, %.0f s more than what remained\n", i, double(from.metres) - remainingMetres,
                 double(from.seconds) - remainingSeconds);
        // (from the route line's vertex nearest the fix: its first link
        // may begin behind the fix)
        size_t nearestVertex = 0;
        for (size_t k = 1; k < from.line.size() && k < 50; ++k)
          if (Metres(from.line[k], f) < Metres(from.line[nearestVertex], f)) nearestVertex = k;
        for (size_t k = nearestVertex;
             follows && k < from.line.size() && LineMetres(from.line, nearestVertex, k) < 100.0; ++k)
          follows = DistanceToLine(from.line[k], d) < 15.0;
      }
      if (!follows || longer || checked == 0) {
        if (debug)
          printf("detour %d: %s\n", tried,
                 longer ? "a route from a fix off the route is 1000 m or 180 s longer than what remained"
                        : "a route from a fix off the route leaves the drive");
        continue;
      }
      drive = d;
      leave = first - 1;
      rejoin = last + 1;
      offMetres = off;
    }
    if (!drive.empty() || tried > 200) break;
  }
  ASSERT_FALSE(drive.empty()) << "a detour guidance follows back after one recalculation (" << tried << " tried)";

  // The drive: a fix every 10 m along it, a second apart.
  const std::vector<andorra_drive::Fix> fixes = andorra_drive::Resample(drive, kStepMetres);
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
  char destination[64];
  snprintf(destination, sizeof destination, "destination %.5f %.5f\n", end.first / 100000.0, end.second / 100000.0);
  e << destination;
  e << "route_links " << reference.links << "\n";
  e << "route_metres " << reference.metres << "\n";
  e << "route_seconds " << reference.seconds << "\n";
  e << "fixes " << fixes.size() << "\n";
  for (const std::string& name : streets) e << "street " << name << "\n";
  e << "detour_leave " << drive[leave].first << " " << drive[leave].second << "\n";
  e << "detour_rejoin " << drive[rejoin].first << " " << drive[rejoin].second << "\n";
  e << "detour_metres " << std::lround(offMetres) << "\n";
  for (size_t i = leave; i <= rejoin; ++i) e << "detour " << drive[i].first << " " << drive[i].second << "\n";
  for (const Point& p : line) e << "vertex " << p.first << " " << p.second << "\n";
  // The extract's named streets open to cars (tunnels aside) that come
  // within 700 m of the drive: their ways' polylines (map units) with the
  // name (a road without one by its number) after a tab, for the frames'
  // street colours.
  {
    std::vector<Point> near;
    for (size_t i = 0; i < fixes.size(); i += 10)
      near.emplace_back(int32_t(std::lround(fixes[i].x)), int32_t(std::lround(fixes[i].y)));
    int written = 0;
    for (const osmroads::Way& way : net.ways) {
      const bool number = way.ref.find_first_of("0123456789") != std::string::npos;
      const std::string& name = !way.name.empty() ? way.name : number ? way.ref : way.name;
      if (name.empty() || !way.car || way.tunnel || way.nodes.size() < 2) continue;
      std::vector<Point> points;
      bool close = false;
      for (int64_t n : way.nodes) {
        if (!net.lonLat.count(n)) continue;
        points.push_back(units(n));
        for (size_t k = 0; !close && k < near.size(); ++k) close = Metres(points.back(), near[k]) < 700.0;
      }
      if (!close || points.size() < 2) continue;
      e << "named_way";
      for (const Point& p : points) e << " " << p.first << "," << p.second;
      e << "\t" << name << "\n";
      ++written;
    }
    EXPECT_GT(written, 10) << "named streets near the drive";
  }
  ASSERT_TRUE(e.good());
  printf("map format %u, reference route: %u links, %llu m, %llu s (%.0f s at its records' speeds), %zu vertices; the drive: %zu fixes, %ld m off the route "
         "(%d candidates tried)\n",
         unsigned(DriveMap().options.formatVersion), reference.links, static_cast<unsigned long long>(reference.metres),
         static_cast<unsigned long long>(reference.seconds), reference.plainSeconds, line.size(), fixes.size(), std::lround(offMetres), tried);
}

}  // namespace
