// Guidance over the Andorra map written from the extract, read by the map
// file reader: a route from Andorra la Vella to Encamp, driven at 10 m/s
// with one fix a second given as NMEA sentences and read back, through the
// smoother, the route spline processor and the navigation information.
// Guidance stays on the route, names the streets driven and announces the
// turns; when the drive leaves the route it recalculates once and announces
// the new route.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/RouteDrawingSources.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "OsmMap.h"
#include "OsmShortest.h"
#include "Platform/TQ7Platform.h"
#include "Platform/TQ7Time.h"
#include "support/roadnet/TestStrings.h"
#include "support/routing_nav_host.h"
#include "Routing/routing_fixture.h"
#include "SearchSys/inc/Common/LinkDecoding.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Navigation/Smoother.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "andorra_drive.h"
#include "platform_fixture.h"
#include "support/nmea_reader.h"
#include "support/nmea_writer.h"
#include "support/recording_speech.h"
#include "support/sound_id_recorder.h"
#ifdef WAYLINE_ROUTINO_ROUTER
#include "RoutinoRoute.h"
#include "support/clock_calls.h"
#endif

namespace {

using andorra_drive::kMetresPerUnitNorth;
using andorra_drive::MetresPerUnitEast;

int64& Now() {
  static int64 now = 0;
  return now;
}
int64 ReadNow() { return Now(); }

// Runs each computation guidance asks for on the routing engine: at once, or
// recalculations some fixes later.
using RoutingHost = wayline_test::RoutingNavHost;

using wayline_test::NmeaOf;

// The same drive with the fixes (one a second by their own times) handed
// over in bursts 20 ms apart, as a host replaying a log does, and with the
// new routes computed some fixes after guidance asked for them, as behind
// the navigation service's command queue: guidance must make of them what
// it makes of fixes a second apart with routes at once.
// With `drawn` the map shows each route guidance gets, as the navigation
// screen does: the route drawing holds its link records' points in map
// units.
struct DriveTiming {
  const char* name;
  int64 clockStepUs;   // the clock between two fixes
  int recalculationsLateBy;  // fixes between asking for a new route and its computation
  bool drawn = false;
};


class AndorraGuidanceTest : public testing_platform::PlatformTest, public testing::WithParamInterface<uint16> {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    host.viewMode1or4 = true;  // the map shows the route: turns are spoken
    static osmroads::Network net = osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf");
    osmmap::Options o;
    o.formatVersion = GetParam();
    map.reset(new osmmap::OsmMap(net, o));
    char tmpl[] = "/tmp/wayline_andorra_guidanceXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    root = tmpl;
    map->WriteTo(root);
    scene.reset(new CMapScene(std::u16string(root.begin(), root.end()).c_str()));
    qtMap = scene->GetMultiMapMgr().CreateMap(map->options.mapId);
    ASSERT_NE(nullptr, qtMap);
    Now() = int64(1554642000) * 1000000;
    wayline_test::SetNowFunction(&ReadNow);
    SetUpEngines();
  }
  void SetUpEngines() {
    routing = CRoutingEngine::Create();
    ASSERT_TRUE(routing->Init(qtMap, &strings, qtMap->GetMapId(), &traffic, &roadblocks));
    routing->SetRouteOptions(&options, nullptr);
    facade = CGpsAndNavEng::Make();
    ASSERT_NE(nullptr, facade);
    ASSERT_TRUE(facade->Init(qtMap, nullptr, &host, nullptr, &prompt));
  }
  void TearDownEngines() {
    if (facade) facade->SetRoutingObj(nullptr);
    delete facade;
    facade = nullptr;
    if (routing) CRoutingEngine::Destroy(routing);
    routing = nullptr;
    host.computeWith = nullptr;
    host.computes.clear();
  }
  void TearDown() override {
    TearDownEngines();
    wayline_test::SetNowFunction(nullptr);
    scene.reset();
    if (!root.empty()) std::filesystem::remove_all(root);
    PlatformTest::TearDown();
  }
  void DriveTheEndToEndFixes(const DriveTiming& timing);
  static vec2i MapUnits(double lon, double lat) {
    return vec2i(int32(std::lround(lon * 100000.0)), int32(std::lround(lat * 100000.0)));
  }
  // One record of the route in driving order.
  struct Leg {
    const osmmap::Record* record;
    bool against;  // driven against its points
    std::vector<std::pair<int32_t, int32_t>> Points() const {
      std::vector<std::pair<int32_t, int32_t>> p = record->points;
      if (against) std::reverse(p.begin(), p.end());
      return p;
    }
  };
  // The records of the routing engine's route, start first (empty when one
  // is not the map's).
  std::vector<Leg> RouteLegs() const {
    std::vector<Leg> legs;
    CPathLinkArray& links = routing->GetPathLinkArray();
    for (uint32 i = links.size(); i-- > 0;) {
      const osmmap::Record* r = map->Find(uint32(links[i].m_nTileID), uint32(links[i].m_nLinkOffset));
      if (!r) return {};
      legs.push_back({r, (links[i].m_nLinkFlags & ePathLinkAgainst) != 0});
    }
    return legs;
  }
  static void Append(std::vector<std::pair<int32_t, int32_t>>& line, const std::vector<std::pair<int32_t, int32_t>>& p) {
    for (const auto& q : p)
      if (line.empty() || line.back() != q) line.push_back(q);
  }
  // A drive away from the route where leg k ends: records off the route
  // that cars may take in the direction driven, about `metres` long (their
  // points), or nothing when no record leaves there.
  std::vector<std::pair<int32_t, int32_t>> DetourFrom(const std::vector<Leg>& legs, size_t k, double metres) const {
    // between named streets (not in a roundabout)
    if (k + 1 >= legs.size() || legs[k].record->name.empty() || legs[k + 1].record->name.empty()) return {};
    std::set<const osmmap::Record*> onRoute;
    for (const Leg& l : legs) onRoute.insert(l.record);
    std::vector<std::pair<int32_t, int32_t>> out;
    std::set<const osmmap::Record*> taken;
    const osmmap::Record* at = legs[k].record;
    bool leaveAtB = !legs[k].against;
    double driven = 0;
    while (driven < metres) {
      const auto exit = leaveAtB ? at->points.back() : at->points.front();
      const osmmap::Record* next = nullptr;
      bool nextAtA = true;
      for (size_t j : leaveAtB ? at->joinsB : at->joinsA) {
        const osmmap::Record& c = map->records[j];
        const bool enterAtA = c.points.front() == exit;
        const bool allowed = c.oneWay == 0 || (c.oneWay == 1) == enterAtA;
        if (onRoute.count(&c) || taken.count(&c) || !allowed || !(c.attributes & osmmap::kAttrCar) || c.roadClass > 7)
          continue;
        next = &c, nextAtA = enterAtA;
        break;
      }
      if (!next) break;
      taken.insert(next);
      std::vector<std::pair<int32_t, int32_t>> p = next->points;
      if (!nextAtA) std::reverse(p.begin(), p.end());
      Append(out, p);
      driven += next->length;
      at = next;
      leaveAtB = nextAtA;
    }
    if (driven < metres || out.size() < 2) return {};
    // leaving at 45 degrees at least from the route's way on
    const auto ahead = legs[k + 1].Points();
    auto bearing = [](const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) {
      return std::atan2((b.first - a.first) * MetresPerUnitEast(a.second), (b.second - a.second) * kMetresPerUnitNorth);
    };
    double turn = std::fabs(bearing(out[0], out[1]) - bearing(ahead[0], ahead[1])) * 180.0 / M_PI;
    if (turn > 180) turn = 360 - turn;
    return turn >= 45 ? out : std::vector<std::pair<int32_t, int32_t>>();
  }
  // The line from its point nearest to p on (the first link ends before
  // the start waypoint when it is matched inside the link).
  static std::vector<std::pair<int32_t, int32_t>> FromNearest(const std::vector<std::pair<int32_t, int32_t>>& line,
                                                              const vec2i& p) {
    size_t best = 0;
    double bestMetres = 1e300;
    vec2d foot, bestFoot;
    for (size_t k = 0; k + 1 < line.size() && k < 50; ++k) {
      const double d = andorra_drive::SegmentMetres(vec2d(p.x, p.y), line[k], line[k + 1], &foot);
      if (d < bestMetres) bestMetres = d, best = k, bestFoot = foot;
    }
    std::vector<std::pair<int32_t, int32_t>> out{{int32_t(std::lround(bestFoot.x)), int32_t(std::lround(bestFoot.y))}};
    out.insert(out.end(), line.begin() + std::ptrdiff_t(best + 1), line.end());
    return out;
  }
  // One fix as the receiver gives it: NMEA text read back.
  TQ7::TAdvancedLocation FixOf(const andorra_drive::Fix& f, int second) {
    wayline_test::NmeaReader reader;
    reader.FeedText(NmeaOf(f.y / 100000.0, f.x / 100000.0, 10.0, f.heading, second));
    TQ7::TAdvancedLocation l;
    const wayline_test::NmeaFix* n = reader.fixes.empty() ? nullptr : &reader.fixes.back();
    if (!n || !n->Valid()) return l;
    l.latitude = n->lat;
    l.longitude = n->lon;
    l.fixValid = 1;
    l.satellites = n->satellites;
    l.speed = float(n->speedMs);
    l.speedValid = n->hasSpeed;
    l.heading = float(n->track);
    l.headingValid = n->hasTrack;
    l.accuracy = 5.0f;
    return l;
  }

  // The route across Andorra computed and cut into legs, a drive along it
  // that leaves it by a side street (`onRoute`: its part on the route), and
  // guidance started on the destination alone, to route from the position.
  void StartDetour(std::vector<Leg>& legs, std::vector<andorra_drive::Fix>& onRoute,
                   std::vector<andorra_drive::Fix>& track) {
    const vec2i start = MapUnits(1.5218, 42.5063), destination = MapUnits(1.5805, 42.5343);
    // The route first, to drive along it.
    CSSWaypoints* list = routing->GetWaypoints();
    CBaseWaypoint a, b;
    a.SetPosition(start);
    b.SetPosition(destination);
    ASSERT_TRUE(list->InsertWaypoint(a, 0, true));
    ASSERT_TRUE(list->InsertWaypoint(b, 1, true));
    ASSERT_TRUE(routing->StartRouteComputing(nullptr, false));
    while (routing->HasThread()) tq7PThread::Sleep(1);
    ASSERT_TRUE(routing->IsRouteAvailable(false)) << "error " << routing->GetError();
    legs = RouteLegs();
    ASSERT_GT(legs.size(), 10u);
    // Along the route to the first leg past its middle where a street leaves,
    // then away from it.
    std::vector<std::pair<int32_t, int32_t>> line, detour;
    size_t leave = legs.size() / 3;
    for (; leave + 1 < legs.size() && detour.empty(); ++leave) detour = DetourFrom(legs, leave, 150);
    ASSERT_FALSE(detour.empty()) << "no street leaves the route";
    for (size_t k = 0; k < leave; ++k) Append(line, legs[k].Points());
    line = FromNearest(line, start);
    onRoute = andorra_drive::Resample(line, 10.0);
    Append(line, detour);
    track = andorra_drive::Resample(line, 10.0);
    std::printf("route: %zu legs, leaving after %zu, %zu fixes on it, %zu in all\n", legs.size(), leave,
                onRoute.size(), track.size());

    // Guidance from the first fixes to the destination: the route is
    // computed from the position.
    ASSERT_TRUE(list->DeleteAllWaypoints());
    routing->ResetRoute(true, false);
    ASSERT_TRUE(list->InsertWaypoint(b, 0, true));
    host.computeWith = routing;
    facade->SetRoutingObj(routing);
    facade->SetNavigationActive(true);
  }

  // The routing engine's waypoint list holds the points (start first), the
  // last route dropped.
  void SetWaypoints(const std::vector<vec2i>& points) {
    CSSWaypoints* list = routing->GetWaypoints();
    ASSERT_TRUE(list->DeleteAllWaypoints());
    routing->ResetRoute(true, false);
    for (const vec2i& p : points) {
      CBaseWaypoint w;
      w.SetPosition(p);
      ASSERT_TRUE(list->InsertWaypoint(w, list->GetCount(), true));
    }
  }
  // The routing engine's route through the points (start first), computed
  // without guidance.
  void ComputeRoute(const std::vector<vec2i>& points) {
    ASSERT_NO_FATAL_FAILURE(SetWaypoints(points));
    ASSERT_TRUE(routing->StartRouteComputing(nullptr, false));
    while (routing->HasThread()) tq7PThread::Sleep(1);
    ASSERT_TRUE(routing->IsRouteAvailable(false)) << "error " << routing->GetError();
  }
  // The path links of the road link where the first leg ends and the
  // second begins (arrival: the first leg's, the second's is arrival - 1)
  // and the waypoint's point on it, where the second leg starts; false
  // when the waypoint does not lie inside a road link driven through.
  bool WaypointStreet(int32& arrival, vec2i& point) const {
    CPathLinkArray& links = routing->GetPathLinkArray();
    CPathSegmentArray& segments = routing->GetPathSegmentArray();
    arrival = -1;
    for (uint32 k = 1; k < segments.size(); ++k)
      if (segments[k].m_nTurnID == eTurnStart) {
        arrival = segments[k].m_nLinkArrayID + 1;
        point = routing->GetMapReader()->ToMap(segments[k].m_ptLocalPos);
      }
    if (arrival < 1 || arrival >= int32(links.size())) return false;
    const TLinkPathData &a = links[uint32(arrival)], &b = links[uint32(arrival - 1)];
    return a.m_nLinkOffset == b.m_nLinkOffset && a.m_nTileID == b.m_nTileID && a.m_nWayPointNum != TQ7SHORT_MAX &&
           a.m_nWayPointNum == b.m_nWayPointNum;
  }
  // A drive along the route from the start through that waypoint: the
  // route's records, the first leg's last one up to the waypoint's point
  // and the next on from it. `firstPart`: metres of the first leg on the
  // waypoint's road link.
  std::vector<andorra_drive::Fix> DriveThrough(const vec2i& start, int32 arrival, const vec2i& point,
                                               double* firstPart = nullptr) const {
    const std::vector<Leg> legs = RouteLegs();
    const size_t arrivalLeg = legs.size() - 1 - size_t(arrival);
    std::vector<std::pair<int32_t, int32_t>> line;
    for (size_t k = 0; k < legs.size(); ++k) {
      std::vector<std::pair<int32_t, int32_t>> p = legs[k].Points();
      if (k == arrivalLeg) {
        std::reverse(p.begin(), p.end());
        p = FromNearest(p, point);
        std::reverse(p.begin(), p.end());
        if (firstPart) *firstPart = Metres(p);
      } else if (k == arrivalLeg + 1) {
        p = FromNearest(p, point);
      }
      Append(line, p);
    }
    return andorra_drive::Resample(FromNearest(line, start), 10.0);
  }
  // Metres along a line.
  static double Metres(const std::vector<std::pair<int32_t, int32_t>>& line) {
    double m = 0;
    for (size_t k = 1; k < line.size(); ++k)
      m += andorra_drive::SegmentMetres(vec2d(line[k - 1].first, line[k - 1].second), line[k], line[k], nullptr);
    return m;
  }
  // Guidance to the waypoints from the first fix on (the route is computed
  // from the position).
  void GuideTo(const std::vector<vec2i>& waypoints) {
    ASSERT_NO_FATAL_FAILURE(SetWaypoints(waypoints));
    host.computeWith = routing;
    facade->SetRoutingObj(routing);
    facade->SetNavigationActive(true);
  }
  static size_t Played(const wayline_test::SoundIdRecorder& prompt, uint16 id) {
    return size_t(std::count_if(prompt.played.begin(), prompt.played.end(),
                                [id](const auto& p) { return p.ids == std::vector<uint16>{id}; }));
  }

  // What guidance made of one fix.
  struct FixSeen {
    int32 state = 0, pathLink = TQ7INT_MAX;
    size_t computes = 0;
    uint32 segments = 0;  // of the route after the fix
    std::u16string street;
  };
  // One announcement: the fix it was played at, its distance to the next
  // turn and its index among the played prompts.
  struct Said {
    size_t fix, played;
    int32 distance;
  };
  // The fixes of a track, one a second; with `untilComputes` only until
  // guidance has asked for that many computations. The last fix driven.
  andorra_drive::Fix Drive(const std::vector<andorra_drive::Fix>& track, size_t untilComputes = SIZE_MAX) {
    andorra_drive::Fix last;
    for (const andorra_drive::Fix& f : track) {
      if (host.computes.size() >= untilComputes) break;
      last = f;
      TQ7::TAdvancedLocation l = FixOf(f, second++);
      Now() += 1000000;
      l.fixTime = Now();
      l.deviceTime = Now();
      const size_t before = prompt.played.size();
      facade->ProcessLocation(&l);
      const CGPSInfo& g = facade->GetEngine()->GetProgress();
      FixSeen seen;
      seen.state = g.nGuidanceState;
      seen.pathLink = g.match.nPathLinkID;
      seen.computes = host.computes.size();
      seen.segments = uint32(routing->GetPathSegmentSize());
      const tq7PWString& street = facade->GetEngine()->GetNavInfo().wszCurrentStreet;
      if (!street.IsEmpty()) seen.street = street.GetString();
      fixes.push_back(seen);
      for (size_t k = before; k < prompt.played.size(); ++k)
        spoken.push_back({fixes.size() - 1, k, facade->GetEngine()->GetNavInfo().nDistToNextTurn});
    }
    return last;
  }
  // A record's name as guidance shows it: "2<ref>,0<name>" -> "<name>" (the
  // road number leads the written name and is cut from the street shown), a
  // name alone "0<name>" -> "<name>", a road number alone -> nothing.
  static std::u16string Shown(const std::u16string& written) {
    const size_t name = written.rfind(u"0", 0) == 0 ? 0 : written.find(u",0");
    if (name == std::u16string::npos) return u"";
    return written.substr(name == 0 ? 1 : name + 2);
  }

  std::vector<FixSeen> fixes;
  std::vector<Said> spoken;
  int second = 36000;
  std::unique_ptr<osmmap::OsmMap> map;
  std::string root;
  std::unique_ptr<CMapScene> scene;
  CQTMapMgr* qtMap = nullptr;
  roadnet_test::TestStrings strings;
  routing_test::InstantTraffic traffic;
  routing_test::NoRoadblocks roadblocks;
  routing_test::FixedRouteOptions options;
  CRoutingEngine* routing = nullptr;
  RoutingHost host;
  wayline_test::SoundIdRecorder prompt;
  CGpsAndNavEng* facade = nullptr;
};

TEST_P(AndorraGuidanceTest, FollowsTheRouteNamesStreetsAndRecalculatesOnceOnADetour) {
  std::vector<Leg> legs;
  std::vector<andorra_drive::Fix> onRoute, track;
  StartDetour(legs, onRoute, track);
  ASSERT_FALSE(HasFatalFailure());
  // Off the route until guidance recalculates, then on the new route.
  const andorra_drive::Fix last = Drive(track, 2);
  const size_t leftAt = onRoute.size();
  ASSERT_EQ(2u, host.computes.size()) << "one recalculation on the detour";
  const std::vector<Leg> again = RouteLegs();
  ASSERT_FALSE(again.empty());
  std::vector<std::pair<int32_t, int32_t>> rest;
  for (const Leg& l : again) Append(rest, l.Points());
  Drive(andorra_drive::Resample(FromNearest(rest, vec2i(int32(last.x), int32(last.y))), 10.0));

  // On the route: no recalculation, never off it.
  ASSERT_EQ(2u, host.computes.size());
  EXPECT_FALSE(host.computes[0].recalculation);
  EXPECT_TRUE(host.computes[1].recalculation);
  for (size_t i = 5; i < leftAt; ++i) EXPECT_EQ(7, fixes[i].state) << "fix " << i << " on the route";
  for (size_t i = 0; i < leftAt; ++i) EXPECT_EQ(1u, fixes[i].computes) << "fix " << i;
  // The recalculation within 100 m of leaving the route.
  size_t recalculatedAt = SIZE_MAX;
  for (size_t i = 0; i < fixes.size() && recalculatedAt == SIZE_MAX; ++i)
    if (fixes[i].computes == 2) recalculatedAt = i;
  ASSERT_NE(SIZE_MAX, recalculatedAt);
  EXPECT_GE(recalculatedAt, leftAt);
  EXPECT_LE(recalculatedAt, leftAt + 10);
  // Matched to the route nearly everywhere on it, and again after the
  // recalculation.
  size_t matched = 0, matchedAfter = 0;
  for (size_t i = 0; i < leftAt; ++i) matched += fixes[i].pathLink != TQ7INT_MAX;
  for (size_t i = recalculatedAt + 5; i < fixes.size(); ++i) matchedAfter += fixes[i].pathLink != TQ7INT_MAX;
  EXPECT_GE(matched * 100, leftAt * 95) << matched << " of " << leftAt;
  EXPECT_GE(matchedAfter * 100, (fixes.size() - recalculatedAt - 5) * 95);

  // The streets driven are named, each as the records driven name it.
  std::set<std::u16string> names;
  for (const Leg& l : legs) names.insert(Shown(l.record->name));
  for (const Leg& l : again) names.insert(Shown(l.record->name));
  std::vector<std::u16string> streets;
  for (const FixSeen& f : fixes)
    if (!f.street.empty() && (streets.empty() || streets.back() != f.street)) streets.push_back(f.street);
  EXPECT_GE(streets.size(), 5u);
  for (const std::u16string& street : streets)
    EXPECT_EQ(1u, names.count(street)) << std::string(street.begin(), street.end());

  // Each turn announced ahead: "300 metres, turn ..." between 250 and 350 m
  // before it; the route announced at its start and again after the
  // recalculation; the destination at the end.
  prompt.strings = {{3, "route"},         {6, "the destination"}, {21, "and then"}, {22, "then"},
                    {23, "and"},          {77, "300"},            {100, "metres"},  {86, "keep right"},
                    {87, "keep left"},    {92, "turn right"},     {93, "turn left"}, {62, "at the roundabout"},
                    {38, "take the first exit"}, {39, "take the second exit"}, {40, "take the third exit"}};
  std::vector<std::string> ahead;
  bool announcedAgain = false;
  for (const Said& said : spoken) {
    const std::vector<uint16>& ids = prompt.played[said.played].ids;
    if (ids.size() >= 3 && ids[0] == 77 && ids[1] == 100) {
      EXPECT_GE(said.distance, 250);
      EXPECT_LE(said.distance, 350);
      ahead.push_back(prompt.Render(prompt.played[said.played]));
    }
    announcedAgain |= said.fix > recalculatedAt && said.fix <= recalculatedAt + 5;
  }
  EXPECT_GE(ahead.size(), 5u);
  // (the drive turns at junctions and goes round Andorra's roundabouts,
  // announced with the exit to take)
  for (const char* turn : {"300|metres|turn ", "300|metres|at the roundabout|take the "})
    EXPECT_NE(ahead.end(), std::find_if(ahead.begin(), ahead.end(), [turn](const std::string& t) {
                return t.rfind(turn, 0) == 0;
              })) << turn;
  EXPECT_TRUE(announcedAgain) << "the new route is announced";
  std::printf("%zu fixes, left the route at %zu, recalculated at %zu; %zu streets, announced ahead:\n", fixes.size(),
              leftAt, recalculatedAt, streets.size());
  for (const std::string& t : ahead) std::printf("  %s\n", t.c_str());
  ASSERT_FALSE(spoken.empty());
  EXPECT_EQ(std::vector<uint16>{3}, prompt.played[spoken.front().played].ids) << "the route at its start";
  EXPECT_EQ(std::vector<uint16>{6}, prompt.played.back().ids) << "the destination at the end";
}

// With a speech voice the announcement of a turn names the road after it
// by its spoken form, the route numbers the route description composed for
// the turn (for a roundabout's entry, those of the road taken at its exit).
// The roads' spoken forms are given the language mark that a map with
// spoken road names carries, in the Catalan that the voice reads.
TEST_P(AndorraGuidanceTest, ASpeechVoiceNamesTheRouteNumbersOfTheRoadAfterTheTurn) {
  wayline_test::RecordingSpeech speech;
  speech.levels = {{"cat/cat", 2}};
  speech.voice = TLanguageCode("cat");
  prompt.textSupported = true;
  prompt.player = &speech;
  std::vector<Leg> legs;
  std::vector<andorra_drive::Fix> onRoute, track;
  StartDetour(legs, onRoute, track);
  ASSERT_FALSE(HasFatalFailure());
  const size_t first = 3;
  Drive(std::vector<andorra_drive::Fix>(onRoute.begin(), onRoute.begin() + first));
  ASSERT_EQ(1u, host.computes.size()) << "the route from the first fix";
  CPathSegmentArray& segments = routing->GetPathSegmentArray();
  size_t marked = 0;
  for (uint32 i = 0; i < segments.size(); ++i) {
    tq7PWString& voice = segments[i].m_wszRoadVoice;
    if (voice.IsEmpty()) continue;
    voice = tq7PWString((u"R[cat-cat]" + std::u16string(voice.GetString())).c_str());
    ++marked;
  }
  ASSERT_GE(marked, 3u);

  tq7GpsAndNav& engine = *facade->GetEngine();
  std::vector<std::string> heard;
  for (size_t i = first; i < onRoute.size(); ++i) {
    TQ7::TAdvancedLocation l = FixOf(onRoute[i], second++);
    Now() += 1000000;
    l.fixTime = l.deviceTime = Now();
    const size_t before = prompt.played.size();
    facade->ProcessLocation(&l);
    const int32 next = engine.GetProgress().nNextTurnSegID;
    for (size_t k = before; k < prompt.played.size(); ++k) {
      const wayline_test::SoundIdRecorder::Played& p = prompt.played[k];
      if (p.ids.size() < 3 || p.ids[0] != 77 || p.ids[1] != 100) continue;  // "300 metres ..."
      ASSERT_TRUE(next >= 0 && uint32(next) < segments.size());
      const bool entry = segments[uint32(next)].m_nTurnID == 40 && uint32(next) + 1 < segments.size();
      const std::u16string voice = segments[uint32(next) + (entry ? 1 : 0)].m_wszRoadVoice.GetString();
      const auto numbers = std::find(p.ids.begin(), p.ids.end(), uint16(121));
      heard.push_back(prompt.Spoken(p));
      if (voice.empty()) {
        EXPECT_EQ(p.ids.end(), numbers) << heard.back();
        continue;
      }
      // 134, 121, the first route number and, as it is marked "R", 134.
      ASSERT_NE(p.ids.end(), numbers) << heard.back();
      ASSERT_TRUE(numbers != p.ids.begin() && numbers + 2 < p.ids.end()) << heard.back();
      EXPECT_EQ(134, *(numbers - 1)) << heard.back();
      ASSERT_GE(*(numbers + 1), 1000) << heard.back();
      EXPECT_EQ(voice.substr(0, voice.find(u'\t')), p.spoken[size_t(*(numbers + 1) - 1000)]) << heard.back();
      EXPECT_EQ(134, *(numbers + 2)) << heard.back();
    }
  }
  size_t named = 0;
  for (const std::string& h : heard) named += h.find(" 121 ") != std::string::npos;
  EXPECT_GE(named, 1u) << "announcements with route numbers";
  for (const std::string& h : heard) std::printf("  %s\n", h.c_str());
}

// A computation that fails marks the waypoint list as asked already, so that
// the same request is not computed again. Off the route, guidance starts
// from where the car is: a start elsewhere is another request, and the
// detour gets its new route although the list itself did not change.
TEST_P(AndorraGuidanceTest, AfterAFailedComputationTheDetourStillGetsItsNewRoute) {
  std::vector<Leg> legs;
  std::vector<andorra_drive::Fix> onRoute, track;
  StartDetour(legs, onRoute, track);
  ASSERT_FALSE(HasFatalFailure());
  const size_t along = onRoute.size() - 10;
  Drive(std::vector<andorra_drive::Fix>(track.begin(), track.begin() + long(along)));
  ASSERT_EQ(1u, host.computes.size()) << "the route from the first fix";
  // What a failed computation leaves on the list.
  routing->GetWaypoints()->SetChanged(false);
  Drive(std::vector<andorra_drive::Fix>(track.begin() + long(along), track.end()), 2);
  ASSERT_EQ(2u, host.computes.size()) << "guidance asks again from the detour";
  EXPECT_TRUE(host.computes[1].recalculation);
  EXPECT_EQ(0u, routing->GetError());
  EXPECT_TRUE(routing->IsRouteAvailable(false)) << "the new route";
  // From the detour, not from where the drive began.
  const std::vector<Leg> again = RouteLegs();
  ASSERT_FALSE(again.empty());
  EXPECT_NE(legs.front().record, again.front().record);
}

#ifdef WAYLINE_E2E_ROOTS
// The end-to-end drive's own fixes (drive.nmea of the Java run's root, GGA
// and RMC, 10 m/s, one a second) fed to guidance on the same extract's map:
// guidance routes from the first fix to the place written for Encamp,
// follows the route, and on the drive's detour (a turn off the route, more
// turns on other streets, back onto the route) asks for one new route
// (and the full recalculation its rule asks when that route is more than
// 1000 m longer than what remained), which it follows to the destination,
// and reports the destination reached there.
TEST_P(AndorraGuidanceTest, TheEndToEndDriveRecalculatesOnceAndReachesTheDestination) {
  for (const DriveTiming& timing : {DriveTiming{"fixes a second apart, routes at once", 1000000, 0},
                                    DriveTiming{"fixes in bursts 20 ms apart", 20000, 0},
                                    DriveTiming{"new routes 3 fixes late", 1000000, 3},
                                    DriveTiming{"fixes in bursts, new routes 8 fixes late", 20000, 8},
                                    DriveTiming{"fixes a second apart, each route drawn", 1000000, 0, true}}) {
    SCOPED_TRACE(timing.name);
    if (!host.computes.empty()) {
      // a fresh guidance and routing engine on the same map
      TearDownEngines();
      SetUpEngines();
    }
    DriveTheEndToEndFixes(timing);
    if (HasFatalFailure() || IsSkipped()) return;
  }
}

void AndorraGuidanceTest::DriveTheEndToEndFixes(const DriveTiming& timing) {
  const std::string dir = std::string(WAYLINE_E2E_ROOTS) + (GetParam() == 400 ? "/wayline_e2e_andorra-root/"
                                                                              : "/wayline_e2e_andorra_363-root/");
  std::ifstream nmeaFile(dir + "drive.nmea"), expectedFile(dir + "expected.txt");
  if (!nmeaFile || !expectedFile) GTEST_SKIP() << "no end-to-end root at " << dir << " (its setup writes it)";
  std::stringstream text;
  text << nmeaFile.rdbuf();
  wayline_test::NmeaReader reader;
  reader.FeedText(text.str());
  double lon = 0, lat = 0, leaveX = 0, leaveY = 0;
  size_t expectedFixes = 0;
  for (std::string line; std::getline(expectedFile, line);) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "destination") in >> lon >> lat;
    if (key == "fixes") in >> expectedFixes;
    if (key == "detour_leave") in >> leaveX >> leaveY;
  }
  ASSERT_NE(0.0, lon);
  ASSERT_EQ(expectedFixes, reader.fixes.size());
  // the fix where the drive turns off the route
  size_t leave = 0;
  double nearest = 1e18;
  for (size_t i = 0; i < reader.fixes.size(); ++i) {
    const double e = (reader.fixes[i].lon * 100000.0 - leaveX) * MetresPerUnitEast(leaveY);
    const double m = std::hypot(e, (reader.fixes[i].lat * 100000.0 - leaveY) * kMetresPerUnitNorth);
    if (m < nearest) nearest = m, leave = i;
  }
  ASSERT_LT(nearest, 10.0) << "the drive passes where it leaves the route";

  CBaseWaypoint b;
  b.SetPosition(MapUnits(lon, lat));
  ASSERT_TRUE(routing->GetWaypoints()->InsertWaypoint(b, 0, true));
  routing->SetRouteType(0, 0);  // the fastest car route, as the drive asks
  host.computeWith = routing;
  host.recalculationsLateBy = timing.recalculationsLateBy;
  facade->SetRoutingObj(routing);
  facade->SetNavigationActive(true);
  const int64 firstFixTime = Now() + 1000000;
  std::vector<size_t> routedAt;  // the fixes at which guidance asked for a route
  std::vector<int32> longerBy;    // by how much each came out longer than the remaining route seen (metres)
  size_t reachedAt = SIZE_MAX;
  size_t promptsBefore = prompt.played.size();
  // The roundabouts the route guidance follows last enters (absolute map
  // units), from the fix it came at; the fixes each prompt was played at.
  std::vector<vec2i> roundabouts;
  size_t lastRouteAt = 0;
  uint32 lastRouteLength = 0;
  std::vector<std::pair<size_t, std::vector<uint16>>> heard;
  IRoadNetworkReader* network = routing->GetMapReader();
  const vec2i origin(int32(std::lround(network->GetOriginX())), int32(std::lround(network->GetOriginY())));
  CRouteEngineSource drawingSource(routing);
  CRoadNetworkRouteMap drawingRoads(network, nullptr);
  CRouteDrawingData drawing(&drawingSource, &drawingRoads);
  // Cuts of the links behind the car that reached a manoeuvre (its link
  // became the route's start link), and those of them that left it on the
  // route (no segment dropped).
  size_t reachedAtStart = 0;
  std::vector<size_t> leftAtStart;
  for (size_t i = 0; i < reader.fixes.size(); ++i) {
    const wayline_test::NmeaFix& n = reader.fixes[i];
    ASSERT_TRUE(n.Valid()) << "fix " << i;
    TQ7::TAdvancedLocation l;
    l.latitude = n.lat;
    l.longitude = n.lon;
    l.fixValid = 1;
    l.satellites = n.satellites;
    l.speed = float(n.speedMs);
    l.speedValid = n.hasSpeed;
    l.heading = float(n.track);
    l.headingValid = n.hasTrack;
    l.accuracy = 5.0f;
    Now() += timing.clockStepUs;
    l.fixTime = l.deviceTime = firstFixTime + int64(i) * 1000000;
    const size_t before = host.computes.size();
    const int32 smallest = facade->GetEngine()->GetProgress().nSmallestDist;
    const int32 linksBefore = routing->GetPathLinkSize(), segmentsBefore = routing->GetPathSegmentSize();
    std::set<int32> manoeuvreLinks;
    for (int32 k = 1; k < segmentsBefore; ++k)
      manoeuvreLinks.insert(routing->GetPathSegmentArray()[uint32(k)].m_nLinkArrayID);
    host.Tick();
    facade->ProcessLocation(&l);
    const int32 linksAfter = routing->GetPathLinkSize(), segmentsAfter = routing->GetPathSegmentSize();
    if (timing.drawn && host.computes.size() == before && linksAfter > 0 && linksAfter < linksBefore &&
        manoeuvreLinks.count(linksAfter - 1)) {
      ++reachedAtStart;
      if (segmentsAfter == segmentsBefore) leftAtStart.push_back(i);
    }
    // A new route (or new links joined to it) is drawn before the next fix.
    if (timing.drawn && linksAfter > 0 && !routing->GetPathLinkArray()[uint32(linksAfter - 1)].m_bFirstPointMapUnits) {
      ASSERT_TRUE(drawing.Create()) << "fix " << i;
    }
    if (host.computes.size() > before) {
      routedAt.push_back(i);
      const CPathSegmentArray& segments = routing->GetPathSegmentArray();
      longerBy.push_back(segments.empty() || smallest == TQ7INT_MAX
                             ? 0
                             : int32(segments[uint32(segments.size() - 1)].m_nCumulateDist) - smallest);
    }
    if (reachedAt == SIZE_MAX && !facade->GetEngine()->IsNavigationActive()) reachedAt = i;
    for (size_t k = promptsBefore; k < prompt.played.size(); ++k) heard.push_back({i, prompt.played[k].ids});
    promptsBefore = prompt.played.size();
    const CPathSegmentArray& segments = routing->GetPathSegmentArray();
    if (!segments.empty() && segments[uint32(segments.size() - 1)].m_nCumulateDist != lastRouteLength) {
      lastRouteLength = segments[uint32(segments.size() - 1)].m_nCumulateDist;
      lastRouteAt = i;
      roundabouts.clear();
      for (uint32 k = 0; k < segments.size(); ++k)
        if (segments[k].m_nTurnID == eTurnEnterRoundabout)
          roundabouts.push_back(vec2i(segments[k].m_ptLocalPos.x + origin.x, origin.y - segments[k].m_ptLocalPos.y));
    }
  }
  // (The first 200 m are left out: the drive's first 80 m follow the
  // reference route round a loop of streets that guidance's route from the
  // first fix does not take, so guidance may see the car off its route
  // there and ask for a new one over the same streets on.)
  std::string at;
  size_t onDetour = 0, onRoute = 0;
  for (size_t i : routedAt) {
    at += " " + std::to_string(i);
    onDetour += i >= leave;
    onRoute += i >= 20 && i < leave;
  }
  ASSERT_FALSE(routedAt.empty());
  EXPECT_EQ(0u, routedAt[0]) << "the route from the first fix";
  EXPECT_EQ(0u, onRoute) << "no new route while the drive is on the route (it leaves at fix " << leave
                         << "); routes asked at fixes" << at;
  // One new route for the detour; a second one only as the full
  // recalculation guidance asks at once when the first came out more than
  // 1000 m longer than the shortest remaining route it saw.
  const size_t first = routedAt.size() - onDetour;
  // (asked once the first has come, within 2 fixes)
  const bool fullAsked = onDetour == 2 &&
                         routedAt[first + 1] <= routedAt[first] + size_t(timing.recalculationsLateBy) + 2 &&
                         longerBy[first] > 1000;
  EXPECT_TRUE(onDetour == 1 || fullAsked) << "one new route for the detour (it leaves at fix " << leave
                                          << "); routes asked at fixes" << at << ", the first on the detour "
                                          << (onDetour ? longerBy[first] : 0) << " m longer than what remained";
  if (fullAsked)
    std::printf("the detour's new route is %d m longer than what remained: a full recalculation followed\n",
                longerBy[first]);
  EXPECT_TRUE(host.computes.back().recalculation);
  // Each roundabout of that route the drive enters after the route came is
  // announced ("at the roundabout") in the 450 m before it: guidance
  // matches the new route from where the old one left it.
  uint32 entered = 0;
  for (const vec2i& r : roundabouts) {
    size_t at = SIZE_MAX;
    for (size_t i = lastRouteAt; i < reader.fixes.size() && at == SIZE_MAX; ++i) {
      const double e = (reader.fixes[i].lon * 100000.0 - r.x) * MetresPerUnitEast(r.y);
      if (std::hypot(e, (reader.fixes[i].lat * 100000.0 - r.y) * kMetresPerUnitNorth) < 15.0) at = i;
    }
    if (at == SIZE_MAX) continue;
    ++entered;
    const bool announced = std::any_of(heard.begin(), heard.end(), [&](const auto& h) {
      return h.first <= at && h.first + 45 >= at && std::find(h.second.begin(), h.second.end(), 62) != h.second.end();
    });
    EXPECT_TRUE(announced) << "the roundabout entered at fix " << at << " (the route came at fix " << lastRouteAt
                           << ")";
  }
  EXPECT_GT(entered, 0u) << "roundabouts on the route after the detour";
  if (timing.drawn) {
    // A manoeuvre reached at the route's start goes with the passed links
    // on the drawn route too: the manoeuvre after it is the route's first.
    EXPECT_GT(reachedAtStart, 0u) << "cuts that reach a manoeuvre at the start link";
    EXPECT_EQ(std::vector<size_t>(), leftAtStart) << "fixes whose cut left the reached manoeuvre on the route";
  }
  EXPECT_GE(reachedAt, reader.fixes.size() - 15) << "the destination reached in the drive's last 150 m";
  EXPECT_NE(SIZE_MAX, reachedAt) << "the destination reached";
}
#endif

#ifdef WAYLINE_ROUTINO_ROUTER
// The fastest route Andorra la Vella -> Encamp drives at car speeds: its
// time is the time its records' km/h give with the turn times they carry
// at its junctions, and near the second router's
// quickest drive, its car profile given the map writer's speeds of the
// road classes (the speed of a way without a maxspeed tag; its own profile
// drives 10 to 20 km/h faster on every class).
TEST_P(AndorraGuidanceTest, RouteTimeIsNearTheSecondRoutersQuickest) {
  const std::pair<double, double> from{1.5218, 42.5063}, to{1.5805, 42.5343};
  CSSWaypoints* list = routing->GetWaypoints();
  CBaseWaypoint a, b;
  a.SetPosition(MapUnits(from.first, from.second));
  b.SetPosition(MapUnits(to.first, to.second));
  ASSERT_TRUE(list->InsertWaypoint(a, 0, true));
  ASSERT_TRUE(list->InsertWaypoint(b, 1, true));
  ASSERT_TRUE(routing->StartRouteComputing(nullptr, false));
  while (routing->HasThread()) tq7PThread::Sleep(1);
  ASSERT_TRUE(routing->IsRouteAvailable(false)) << "error " << routing->GetError();
  double seconds = 0, metres = 0;
  double plain = 0;
  const CPathLinkArray& path = routing->GetPathLinkArray();  // destination first
  for (uint32 i = 0; i < path.size(); ++i) {
    const TLinkPathData& l = path[i];
    seconds += l.m_nLinkTime, metres += l.m_nLinkDist;
    const osmmap::Record* r = map->Find(uint32(l.m_nTileID), uint32(l.m_nLinkOffset));
    if (r) plain += l.m_nLinkDist / ((l.m_nLinkFlags & ePathLinkAgainst ? r->speedBackward : r->speed) / 3.6);
    // and the turn time the record carries for the turn onto the next link
    TLinkRoutingData d;
    if (i == 0 || !r || !routing->GetMapReader()->ReadLinkRouteData(&d, osmmap::RecordId(r->tile, r->offset), nullptr))
      continue;
    for (const TConnectedLink& c : d.arrConnected)
      if (c.nLinkId == osmmap::RecordId(uint32(path[i - 1].m_nTileID), uint32(path[i - 1].m_nLinkOffset))) {
        plain += c.nTurnTime;
        break;
      }
  }
  const std::string speeds = routino_test::SpeedOptions(
      [](const std::string& highway) { return int(osmmap::DefaultSpeed(osmmap::RoadClassOf(highway))); });
  const double theirs =
      routino_test::QuickestMinutes(WAYLINE_ROUTINO_ROUTER, WAYLINE_ROUTINO_ROOT, "andorra", from, to, speeds);
  ASSERT_GT(theirs, 0);
  std::printf("format %u: %.0f m in %.1f min; second router %.1f min\n", unsigned(GetParam()), metres, seconds / 60,
              theirs);
  // (older formats carry speeds in steps of 5 km/h)
  EXPECT_NEAR(seconds, plain, 0.06 * plain) << "the records' own speeds";
  EXPECT_NEAR(seconds / 60, theirs, 0.15 * theirs);
}
#endif

// A waypoint in the middle of a long street that the route drives through:
// the street is one road link on two path links, the first leg arriving at
// the waypoint's point, the second leaving from it. Each leg's path link
// holds its own part of the street: the fixes on the street before the
// point (until it is reached, 20 m ahead of it) are matched to the first
// leg's, counting down the metres to the point, and the route geometry
// gathered around them ends at the point; the fixes past it are matched to
// the second leg's, counting down the metres to the street's end, on
// geometry that starts at the point. Guidance reaches the waypoint once and
// never asks for another route.
TEST_P(AndorraGuidanceTest, AWaypointInTheMiddleOfAStreetDividesItBetweenTheLegs) {
  const vec2i start = MapUnits(1.5218, 42.5063), destination = MapUnits(1.5805, 42.5343);
  // The waypoint: half way along a street of 250 m or more in the route's
  // middle third.
  ASSERT_NO_FATAL_FAILURE(ComputeRoute({start, destination}));
  const std::vector<Leg> legs = RouteLegs();
  ASSERT_GT(legs.size(), 10u);
  std::vector<std::pair<int32_t, int32_t>> streetPoints;
  for (size_t k = legs.size() / 3; k < 2 * legs.size() / 3 && streetPoints.empty(); ++k)
    if (legs[k].record->length >= 250 && legs[k].record->points.size() >= 3 &&
        std::count_if(legs.begin(), legs.end(), [&](const Leg& l) { return l.record == legs[k].record; }) == 1)
      streetPoints = legs[k].Points();
  ASSERT_FALSE(streetPoints.empty()) << "a long street on the route";
  // Metres along a line from the foot of p to its end.
  auto toEnd = [](const std::vector<std::pair<int32_t, int32_t>>& line, const vec2d& p) {
    return Metres(FromNearest(line, vec2i(int32(std::lround(p.x)), int32(std::lround(p.y)))));
  };
  const std::vector<andorra_drive::Fix> along = andorra_drive::Resample(streetPoints, Metres(streetPoints) / 2);
  ASSERT_GE(along.size(), 2u);
  const vec2i via(int32(std::lround(along[1].x)), int32(std::lround(along[1].y)));
  ASSERT_NO_FATAL_FAILURE(ComputeRoute({start, via, destination}));
  int32 arrival = -1;
  vec2i point;
  ASSERT_TRUE(WaypointStreet(arrival, point)) << "the waypoint lies inside a street driven through";
  // The drive through the waypoint and 200 m on.
  std::vector<andorra_drive::Fix> track = DriveThrough(start, arrival, point);
  auto apart = [&](const andorra_drive::Fix& f) {
    const double e = (f.x - point.x) * MetresPerUnitEast(f.y), n = (f.y - point.y) * kMetresPerUnitNorth;
    return std::sqrt(e * e + n * n);
  };
  size_t at = 0;  // the fix at the waypoint's point
  for (size_t k = 0; k < track.size(); ++k)
    if (apart(track[k]) < apart(track[at])) at = k;
  ASSERT_LT(apart(track[at]), 6.0);
  ASSERT_LT(at + 20, track.size());
  track.resize(at + 20);

  // The street's points inside it, before and past the waypoint's point,
  // and how many of them the route chains the smoother gathered hold (the
  // overlay's camera units are map units x 32).
  const std::vector<std::pair<int32_t, int32_t>> pastPoint = FromNearest(streetPoints, point);
  std::set<std::pair<int32_t, int32_t>> pointsPast(pastPoint.begin() + 1, pastPoint.end() - 1), pointsBefore;
  for (size_t k = 1; k + 1 < streetPoints.size(); ++k)
    if (!pointsPast.count(streetPoints[k])) pointsBefore.insert(streetPoints[k]);
  ASSERT_FALSE(pointsPast.empty());
  ASSERT_FALSE(pointsBefore.empty());
  auto inChains = [&](const std::set<std::pair<int32_t, int32_t>>& part) {
    CSmoother* smoother = facade->GetSmoother();
    size_t n = 0;
    for (uint32 c = 0; c < smoother->GetChainCount(ISmootherVisualInfo::eRouteChains); ++c) {
      ISmootherVisualInfo::TBuffPoints pts;
      if (!smoother->GetChainPts(ISmootherVisualInfo::eRouteChains, c, &pts)) continue;
      for (uint32 i = 0; i < pts.count; ++i)
        n += part.count({int32_t(std::lround(pts.points[i].x / 32.0)), int32_t(std::lround(pts.points[i].y / 32.0))});
    }
    return n;
  };

  // Guided from the first fix through the waypoint to the destination.
  ASSERT_NO_FATAL_FAILURE(GuideTo({via, destination}));
  std::vector<size_t> chainsPast, chainsBefore;
  std::vector<int32> remaining;
  size_t reachedAt = SIZE_MAX;
  int32 guided = -1;
  vec2i guidedPoint;
  for (size_t k = 0; k < track.size(); ++k) {
    Drive({track[k]});
    if (k == 0) {
      ASSERT_TRUE(WaypointStreet(guided, guidedPoint)) << "guidance's route divides the same street";
    }
    remaining.push_back(facade->GetEngine()->GetProgress().nLinkRemaining);
    chainsPast.push_back(inChains(pointsPast));
    chainsBefore.push_back(inChains(pointsBefore));
    if (reachedAt == SIZE_MAX && Played(prompt, 5) > 0) reachedAt = k;
  }
  ASSERT_EQ(1u, host.computes.size()) << "the route from the first fix, no other";
  EXPECT_EQ(point, guidedPoint);
  ASSERT_NE(SIZE_MAX, reachedAt) << "the waypoint reached";
  EXPECT_LE(reachedAt, at);
  EXPECT_LT(apart(track[reachedAt]), 20.0);

  // The street's fixes: those matched to its two path links. The route
  // chains end at the waypoint's point before it, and start there past it.
  size_t before = 0, after = 0;
  for (size_t k = 0; k < track.size(); ++k) {
    const int32 link = fixes[k].pathLink;
    if (link != guided && link != guided - 1) continue;
    const double metres = apart(track[k]);
    SCOPED_TRACE(testing::Message() << "fix " << k << ", " << metres << " m from the waypoint, fix " << at << " there");
    if (k < reachedAt) {
      ++before;
      EXPECT_EQ(guided, link) << "before the waypoint, the first leg";
      EXPECT_EQ(0u, chainsPast[k]) << "the street past the point is not the first leg's";
      const double toPoint = toEnd(streetPoints, vec2d(track[k].x, track[k].y)) - Metres(pastPoint);
      EXPECT_NEAR(toPoint, remaining[k], 5.0) << "the metres left to the waypoint along the street";
    } else if (k > at && metres > 3.0) {
      ++after;
      EXPECT_EQ(guided - 1, link) << "past the waypoint, the second leg";
      EXPECT_EQ(0u, chainsBefore[k]) << "the street before the point is not the second leg's";
      EXPECT_GT(chainsPast[k], 0u);
      EXPECT_NEAR(toEnd(pastPoint, vec2d(track[k].x, track[k].y)), remaining[k], 5.0) << "the metres left on it";
    }
  }
  EXPECT_GE(before, 5u);
  EXPECT_GE(after, 5u);
  for (size_t k = 5; k < fixes.size(); ++k) EXPECT_EQ(7, fixes[k].state) << "fix " << k;
  EXPECT_EQ(1u, Played(prompt, 5));
  EXPECT_EQ(1, routing->GetWaypoints()->GetCount()) << "the destination left";
}

// A waypoint a few metres into the street it lies on: guidance reaches it
// (under 20 m ahead along the route) while the fixes are still matched to
// the road before that street, and goes on from the waypoint. The waypoint
// is reached once, the second leg is guided (its kilometres to the
// destination counted), and guidance stays on: the first leg's arrival is
// not left ahead to be reached again as the destination.
TEST_P(AndorraGuidanceTest, AWaypointReachedBeforeItsStreetIsPassedOnce) {
  const vec2i start = MapUnits(1.5218, 42.5063), via = MapUnits(1.5500, 42.5100),
              destination = MapUnits(1.5805, 42.5343);
  ASSERT_NO_FATAL_FAILURE(ComputeRoute({start, via, destination}));
  int32 arrival = -1;
  vec2i point;
  ASSERT_TRUE(WaypointStreet(arrival, point)) << "the waypoint lies inside a street driven through";
  double firstPart = 0;
  std::vector<andorra_drive::Fix> track = DriveThrough(start, arrival, point, &firstPart);
  ASSERT_LT(firstPart, 20.0) << "the first leg's part of the street is short";
  // The fix at the waypoint's point (the second leg comes back by it
  // later), and 300 m on.
  auto apart = [&](const andorra_drive::Fix& f) {
    const double e = (f.x - point.x) * MetresPerUnitEast(f.y), n = (f.y - point.y) * kMetresPerUnitNorth;
    return std::sqrt(e * e + n * n);
  };
  size_t at = 0;
  while (at < track.size() && apart(track[at]) > 6.0) ++at;
  ASSERT_LT(at + 30, track.size());
  track.resize(at + 30);

  ASSERT_NO_FATAL_FAILURE(GuideTo({via, destination}));
  size_t reachedAt = SIZE_MAX;
  for (size_t k = 0; k < track.size(); ++k) {
    Drive({track[k]});
    if (reachedAt == SIZE_MAX && Played(prompt, 5) > 0) reachedAt = k;
  }
  ASSERT_NE(SIZE_MAX, reachedAt) << "the waypoint reached";
  EXPECT_GT(double(at - reachedAt) * 10.0, firstPart) << "reached before its street";
  EXPECT_EQ(1u, Played(prompt, 5));
  EXPECT_EQ(0u, Played(prompt, 6)) << "the destination is kilometres away";
  EXPECT_TRUE(facade->GetEngine()->IsNavigationActive());
  EXPECT_EQ(1, routing->GetWaypoints()->GetCount()) << "the destination left";
  EXPECT_GT(facade->GetEngine()->GetNavInfo().nDistToDestination, 3000u);
  for (size_t k = 5; k < fixes.size(); ++k) EXPECT_EQ(7, fixes[k].state) << "fix " << k;
  EXPECT_EQ(1u, host.computes.size());
}

// No turning back on a one-way street: fixes matched well to one raise the
// engine's U-turn flag, and fixes matched to a two-way street bring it back
// to the route preferences' U-turn value.
TEST_P(AndorraGuidanceTest, AOneWayStreetAllowsNoUTurn) {
  facade->SetRoutingObj(routing);  // for the route preferences
  auto pick = [&](bool oneWay) -> const osmmap::Record* {
    for (const osmmap::Record& r : map->records)
      if ((r.oneWay != 0) == oneWay && (r.attributes & osmmap::kAttrCar) && !r.name.empty() && r.length >= 250 &&
          r.roadClass <= 7)
        return &r;
    return nullptr;
  };
  struct Case {
    const char* what;
    bool oneWay;
    int32 flag;
  } cases[] = {{"two-way", false, 0}, {"one-way", true, 1}, {"two-way again", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const osmmap::Record* r = pick(c.oneWay);
    ASSERT_NE(nullptr, r);
    std::vector<std::pair<int32_t, int32_t>> line = r->points;
    if (r->oneWay == 2) std::reverse(line.begin(), line.end());  // one way against its points
    std::vector<andorra_drive::Fix> track = andorra_drive::Resample(line, 10.0);
    ASSERT_GT(track.size(), 20u);
    // its middle, away from the streets at its ends
    Drive(std::vector<andorra_drive::Fix>(track.begin() + 5, track.end() - 5));
    const CGPSInfo& g = facade->GetEngine()->GetProgress();
    ASSERT_EQ(r, map->Find(uint32(g.match.nTileID), uint32(g.match.nLinkID))) << "matched to the street driven";
    ASSERT_EQ(0, g.match.nFlags & eMatchNotGood);
    EXPECT_EQ(c.flag, g.nUTurnFlag);
  }
}

// A stretch of the drive without fixes across a junction (120 m, as under a
// bridge): the first fix after it lies past the turn, and guidance cuts the
// links behind the car at that same fix, dropping the manoeuvres passed
// before it. The turn passed in the gap is behind, and the one after it is
// announced afresh before its junction. (On the map of format 400, where
// the cut at the end of such a gap still finds passed manoeuvres on the
// route.)
class AndorraGapTest : public AndorraGuidanceTest {};

TEST_P(AndorraGapTest, AfterAGapInTheFixesAcrossATurnTheNextTurnIsAnnounced) {
  std::vector<Leg> legs;
  std::vector<andorra_drive::Fix> onRoute, track;
  StartDetour(legs, onRoute, track);
  ASSERT_FALSE(HasFatalFailure());
  // along the whole route to the destination
  std::vector<std::pair<int32_t, int32_t>> line;
  for (const Leg& l : legs) Append(line, l.Points());
  const std::vector<andorra_drive::Fix> drive = andorra_drive::Resample(
      FromNearest(line, vec2i(int32(std::lround(onRoute[0].x)), int32(std::lround(onRoute[0].y)))), 10.0);
  Drive(std::vector<andorra_drive::Fix>(drive.begin(), drive.begin() + 1));
  ASSERT_EQ(1u, host.computes.size()) << "the route from the first fix";
  // The fixes nearest to the junctions of the route's manoeuvres.
  IRoadNetworkReader* network = routing->GetMapReader();
  const double ox = std::round(network->GetOriginX()), oy = std::round(network->GetOriginY());
  auto nearestFix = [&](const vec2i& local) {
    size_t best = 0;
    double bestMetres = 1e18;
    for (size_t i = 0; i < drive.size(); ++i) {
      const double e = (drive[i].x - (local.x + ox)) * MetresPerUnitEast(int32_t(oy - local.y));
      const double m = std::hypot(e, (drive[i].y - (oy - local.y)) * kMetresPerUnitNorth);
      if (m < bestMetres) bestMetres = m, best = i;
    }
    return bestMetres < 15 ? best : SIZE_MAX;
  };
  struct Junction {
    size_t at, nextAt;  // fixes at the turn's junction and at the next turn's
  };
  std::vector<Junction> junctions;
  const CPathSegmentArray& segments = routing->GetPathSegmentArray();
  for (uint32 m = 1; m + 1 < segments.size(); ++m) {
    const TPathSegmentData& s = segments[m];
    const TPathSegmentData& t = segments[m + 1];
    if (s.m_nTurnID == eTurnWaypoint || t.m_nTurnID == eTurnWaypoint) continue;
    const size_t at = nearestFix(s.m_ptLocalPos), nextAt = nearestFix(t.m_ptLocalPos);
    // the next turn 300 m on at least: announced ahead, and not before the gap
    if (at == SIZE_MAX || nextAt == SIZE_MAX || at < 20 || nextAt < at + 30) continue;
    junctions.push_back({at, nextAt});
  }
  ASSERT_GE(junctions.size(), 3u) << "turns on the route with another one 300 m on";

  size_t droppedAtTheGap = 0;
  for (const Junction& j : junctions) {
    SCOPED_TRACE(testing::Message() << "gap over the junction at fix " << j.at << ", next turn at fix " << j.nextAt);
    TearDownEngines();
    SetUpEngines();
    fixes.clear();
    spoken.clear();
    prompt.played.clear();
    StartDetour(legs, onRoute, track);
    ASSERT_FALSE(HasFatalFailure());
    Drive(std::vector<andorra_drive::Fix>(drive.begin(), drive.begin() + long(j.at - 5)));
    const uint32 segmentsBefore = uint32(routing->GetPathSegmentSize());
    const size_t afterGap = fixes.size();
    Drive(std::vector<andorra_drive::Fix>(drive.begin() + long(j.at + 7), drive.begin() + long(j.nextAt)));
    ASSERT_GT(fixes.size(), afterGap);
    ASSERT_EQ(1u, host.computes.size()) << "no new route: the car stays on it";
    if (fixes[afterGap].segments >= segmentsBefore) continue;  // the cut at the gap dropped no manoeuvre
    ++droppedAtTheGap;
    const bool announced = std::any_of(spoken.begin(), spoken.end(), [&](const Said& s) { return s.fix > afterGap; });
    EXPECT_TRUE(announced) << "the next turn announced after the gap";
  }
  EXPECT_GE(droppedAtTheGap, 1u) << "gaps whose cut dropped the manoeuvres passed";
}

// The spoken turns of the engine on the written map (map kind 3, whose exit
// distances take the small correction), and the product whose guidance
// says "follow the road" far from a turn with a recorded voice.
class AndorraSpokenTurnsTest : public AndorraGuidanceTest {
 protected:
  void SetUp() override {
    AndorraGuidanceTest::SetUp();
    facade->SetRoutingObj(routing);
  }
  void TearDown() override {
    tq7Platform::SetProductCode(0);
    AndorraGuidanceTest::TearDown();
  }
  // The next manoeuvre of a kind ahead, nothing after it, at 0 km/h,
  // within five minutes of the route start (no far announcement but from
  // 1000 m before an exit).
  void Ahead(int32 kind) {
    tq7GpsAndNav& e = *facade->GetEngine();
    CGPSInfo& g = e.GetProgress();
    for (uint8& a : g.arrAnnounced) a = 0;
    g.nNextTurnSegID = 0;
    g.bNoFollowingTurn = 1;
    g.nRoadClass = 2;
    g.nRoadClassAfterTurn = 2;
    g.nAnnounceState = 5;
    e.NavInfo().nNextType = kind;
  }
  // Runs at each distance from `from` down to 0 by 5 m; the distances
  // where a prompt was played, with its ids.
  std::vector<std::pair<int32, std::vector<uint16>>> Approach(int32 from) {
    std::vector<std::pair<int32, std::vector<uint16>>> said;
    tq7GpsAndNav& e = *facade->GetEngine();
    for (int32 d = from; d >= 0; d -= 5) {
      e.GetProgress().nDistToNextTurn = d;
      const size_t before = prompt.played.size();
      EXPECT_FALSE(e.SpeakTurnsNow());
      if (prompt.played.size() > before) said.push_back({d, prompt.played.back().ids});
      Now() += 1000000;
    }
    return said;
  }
};

TEST_P(AndorraSpokenTurnsTest, AnExitIsAnnouncedNowTwentyMetresCloserOnTheWrittenMap) {
  ASSERT_EQ(3, qtMap->GetMapKind());
  Ahead(38);  // the exit to the left
  const auto said = Approach(800);
  // the far announcement at 800 m gives way to the medium one, which then
  // comes at 300 m; both it and the now announcement (70 m) come 20 m
  // early (50 m on a map of another kind)
  ASSERT_EQ(2u, said.size());
  EXPECT_EQ(320, said[0].first);
  EXPECT_EQ((std::vector<uint16>{77, 100, 37}), said[0].second);
  EXPECT_EQ(90, said[1].first);
  EXPECT_EQ(std::vector<uint16>{37}, said[1].second);
}

TEST_P(AndorraSpokenTurnsTest, ProductThirtyTwoSaysFollowTheRoadFarFromATurn) {
  struct Case {
    uint16 product;
    std::vector<std::pair<int32, std::vector<uint16>>> said;
  } cases[] = {{0, {{300, {77, 100, 92}}, {70, {92}}}}, {32, {{1000, {27}}, {300, {77, 100, 92}}, {70, {92}}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    tq7Platform::SetProductCode(c.product);
    Ahead(24);  // turn right
    EXPECT_EQ(c.said, Approach(1000));
  }
}

// With a speech voice the signpost of the turn gives the route number
// spoken: the one that the road after the turn carries, else the first.
TEST_P(AndorraSpokenTurnsTest, TheSignpostNumberOfTheRoadAfterTheTurnIsSpoken) {
  wayline_test::RecordingSpeech speech;
  speech.levels = {{"cat/cat", 2}};
  speech.voice = TLanguageCode("cat");
  prompt.textSupported = true;
  prompt.player = &speech;
  auto number = [](uint32 id, const char16_t* text) {
    TSignDetailItem i;
    i.nType = TSignDetailItem::eRouteNumber;
    i.nShieldType = id;
    i.wszText = tq7PWString(text);
    return i;
  };
  struct Case {
    const char* name;
    std::vector<int32> roadNumbers;  // of the road after the turn
    std::u16string spoken;
  } cases[] = {{"the road's number", {5}, u"R[cat-cat]CG-2"},
               {"no road numbers: the first", {}, u"R[cat-cat]CG-1"},
               {"a number not on the sign: the first", {7}, u"R[cat-cat]CG-1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ahead(24);  // turn right
    TNavInfo& r = facade->GetEngine()->NavInfo();
    r.signpost.Clear();
    ASSERT_TRUE(r.signpost.arrItems.push_back(number(3, u"R[cat-cat]CG-1")));
    ASSERT_TRUE(r.signpost.arrItems.push_back(number(5, u"R[cat-cat]CG-2")));
    r.arrNextNames.clear();
    for (int32 id : c.roadNumbers) {
      CRoadInfoRecord n;
      n.m_wszText = u"CG";
      n.m_nOrder = id;
      ASSERT_TRUE(r.arrNextNames.push_back(n));
    }
    const size_t before = prompt.played.size();
    const auto said = Approach(400);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(300, said[0].first);
    EXPECT_EQ((std::vector<uint16>{77, 100, 92, 134, 121, 1000}), said[0].second);
    ASSERT_GT(prompt.played.size(), before);
    ASSERT_FALSE(prompt.played[before].spoken.empty());
    EXPECT_EQ(c.spoken, prompt.played[before].spoken[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, AndorraSpokenTurnsTest, testing::Values(uint16(400)));
INSTANTIATE_TEST_SUITE_P(Formats, AndorraGapTest, testing::Values(uint16(400)));

INSTANTIATE_TEST_SUITE_P(Formats, AndorraGuidanceTest, testing::Values(uint16(363), uint16(400)));

}  // namespace
