// Route requests through the public routing interface of the navigation
// service: the landmarks' map found over the real installed-maps list (the
// written Andorra map, its country on the world map), the main instance
// and its two alternatives, the waypoints from the landmarks, the queued
// computation on the routing worker, the result list ordered by cost, the
// displayed drawings and the release of the route objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "Engine/ApiImpl/Traffic.h"
#include "Engine/JSR293/LandmarkTexts.h"
#include "Engine/JSR293/RouteOrder.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "support/roadblock_links.h"
#include "support/traffic_calls.h"
#include "support/route_fakes.h"
#include "Platform/Streams/MemStream.h"

#include "routing_service_host.h"

namespace jsr_test {
namespace {

using tq7ApiImpl::CRouteImpl;
using tq7ApiImpl::CRouteListImpl;
using wayline_test::ProgressRecorder;

class RoutingServiceTest : public RoutingServiceHost {
 protected:
  // The two ends of the Andorra route, start first.
  void AppendAndorraEnds(CLandmarkListImpl& landmarks) {
    landmarks.Append(At(1.5218, 42.5063));
    landmarks.Append(At(1.5805, 42.5343));
  }
  // One route between the Andorra ends, calculated to its end.
  void CalculateOneAndorraRoute(CRouteListImpl& routes, ProgressRecorder& progress) {
    CLandmarkListImpl landmarks;
    AppendAndorraEnds(landmarks);
    preferences.SetDrivingMode(1);  // one route
    ASSERT_EQ(0, navigation().CalculateRoute(routes, landmarks, preferences, &progress, 1));
    Complete(progress);
    ASSERT_EQ(1u, routes.GetCount());
  }
  // The traffic on, and guidance running along a calculated Andorra route:
  // its route id.
  uint32 GuideAlongAnAndorraRoute() {
    CNavigationService& nav = navigation();
    EXPECT_TRUE(map->CreateTraffic());
    const uint32 id = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
    EXPECT_EQ(0, nav.RouteCalculation(id, 0, 1, false, false));
    EXPECT_TRUE(TickUntil([&] { return nav.GetRoute(id) != nullptr && nav.GetStatus(id) == 0; }));
    CNavigationSys& guidance = scene().GetNavigationSys();
    guidance.SetRoutingObj(nav.GetRouteInstanceData(id), id, &client(), kMapId);
    guidance.SetNavigationActive(true);
    return id;
  }
};

const vec2i kStart(Units(1.5218), Units(42.5063));

TEST_F(RoutingServiceTest, TheWrittenMapIsFoundThroughTheWorldMapsCountry) {
  EXPECT_EQ(kAndorraCountry, scene().GetWorldMap().data.GetCountryAt(kStart, 0));
  EXPECT_EQ(int32(kMapId), CNavigationService::FindMapForPosition(kStart, 250000));
  // 60 km north the first half-sizes find nothing; the search widens to it.
  EXPECT_EQ(int32(kMapId), CNavigationService::FindMapForPosition(vec2i(kStart.x, 4330000), 250000));
  EXPECT_EQ(-1, CNavigationService::FindMapForPosition(vec2i(kStart.x, 4330000), 20000));
  EXPECT_EQ(-1, CNavigationService::FindMapForPosition(vec2i(1000000, 5000000), 250000));
  CLandmarkListImpl landmarks;
  landmarks.Append(At(1.5218, 42.5063));
  landmarks.Append(At(1.5805, 42.5343));
  EXPECT_EQ(kMapId, CNavigationService::FindMapForLandmarks(landmarks));
  landmarks.Append(At(10.0, 50.0));
  EXPECT_EQ(uint32(CNavigationService::kNoMap), CNavigationService::FindMapForLandmarks(landmarks));
}

// The map's description of a link, read by the service's own routing
// engine on the map at the position: the link nearest the point, or the
// one named by its tile and record. The engine holds its map while it is
// bound to it; a map that was not open is opened for the look-up only and
// closes again with the engine; a removed map takes the engine with it.
TEST_F(RoutingServiceTest, ALinkIsDescribedFromTheMapAtThePosition) {
  CNavigationService& nav = navigation();
  CQTMultiMapMgr& maps = scene().GetMultiMapMgr();
  // What an engine bound to the map answers.
  CRoutingEngine* direct = CRoutingEngine::Create();
  ASSERT_TRUE(direct->Init(map, &scene(), kMapId, nullptr, nullptr));
  TLinkDebugData want;
  const bool read = direct->DoMatchForLinkDebug(kStart, want, 0xFFFFFFFFu, 0xFFFFFFFFu);
  CRoutingEngine::Destroy(direct);
  ASSERT_TRUE(read);
  ASSERT_GE(want.nTileId, 0);
  ASSERT_GE(want.nRouteOffset, 0);
  ASSERT_GT(want.nNumPoints, 1);
  // The name line of a nameless link tells the asked position.
  auto same = [](const TLinkDebugData& a, const TLinkDebugData& b, bool samePosition = true) {
    EXPECT_EQ(a.nTileId, b.nTileId);
    EXPECT_EQ(a.nRouteOffset, b.nRouteOffset);
    EXPECT_EQ(a.nNumPoints, b.nNumPoints);
    EXPECT_EQ(a.vFirstPoint, b.vFirstPoint);
    EXPECT_EQ(a.vLastPoint, b.vLastPoint);
    if (samePosition) {
      EXPECT_EQ(std::u16string(a.wszName.GetString()), std::u16string(b.wszName.GetString()));
    }
  };
  const uint32 refs = MapRefs();
  TLinkDebugData nearest;
  ASSERT_TRUE(nav.MatchLinkDebug(kStart, nearest, 0xFFFFFFFFu, 0xFFFFFFFFu));
  same(want, nearest);
  CRoutingEngine* spare = nav.GetSpareRoutingEngine();
  ASSERT_NE(nullptr, spare);
  EXPECT_EQ(refs + 1, MapRefs()) << "the bound engine holds its map";
  // Named by its ids, looked up from another point of the map.
  TLinkDebugData named;
  ASSERT_TRUE(nav.MatchLinkDebug(vec2i(Units(1.5805), Units(42.5343)), named, uint32(want.nTileId),
                                 uint32(want.nRouteOffset)));
  same(want, named, false);
  EXPECT_EQ(spare, nav.GetSpareRoutingEngine()) << "one engine for every look-up";
  EXPECT_EQ(refs + 1, MapRefs());
  // Far from every map: nothing.
  TLinkDebugData none;
  EXPECT_FALSE(nav.MatchLinkDebug(vec2i(1000000, 5000000), none, 0xFFFFFFFFu, 0xFFFFFFFFu));
  EXPECT_EQ(-1, none.nTileId);
  // The fixture lets go of the map: the engine keeps it open.
  maps.ReleaseMap(kMapId);
  map = nullptr;
  EXPECT_NE(nullptr, maps.GetMap(kMapId));
  // A removed map takes the engine bound to it.
  maps.RemoveMap(kMapId);
  ASSERT_EQ(nullptr, maps.GetMap(kMapId));
  EXPECT_EQ(nullptr, nav.GetSpareRoutingEngine());
  // With the map closed, the look-up opens it and closes it again.
  TLinkDebugData reopened;
  ASSERT_TRUE(nav.MatchLinkDebug(kStart, reopened, 0xFFFFFFFFu, 0xFFFFFFFFu));
  same(want, reopened);
  EXPECT_EQ(nullptr, maps.GetMap(kMapId));
  EXPECT_EQ(nullptr, nav.GetSpareRoutingEngine());
  map = maps.CreateMap(kMapId);
  ASSERT_NE(nullptr, map);
}

// The map's shared road reader outlives a map that closes while an engine
// still holds it. The map opened again is a new object, most often at the
// address of the closed one: the next route is read through the new map,
// never through what the shared reader kept of the old one.
TEST_F(RoutingServiceTest, AMapClosedAndOpenedAgainIsRoutedThroughItsNewObject) {
  CNavigationService& nav = navigation();
  CQTMultiMapMgr& maps = scene().GetMultiMapMgr();
  // This engine keeps the map's shared reader alive across the closes.
  CRoutingEngine* holder = CRoutingEngine::Create();
  ASSERT_TRUE(holder->Init(map, &scene(), kMapId, nullptr, nullptr));
  CLandmarkListImpl landmarks;
  landmarks.Append(At(1.5218, 42.5063));
  landmarks.Append(At(1.5805, 42.5343));
  int32 firstLength = -1;
  int sameAddress = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const void* before = map;
    maps.ReleaseMap(kMapId);
    maps.RemoveMap(kMapId);
    ASSERT_EQ(nullptr, maps.GetMap(kMapId));
    map = maps.CreateMap(kMapId);
    ASSERT_NE(nullptr, map);
    sameAddress += static_cast<const void*>(map) == before;
    // The held engine is bound again as the service binds its engines.
    ASSERT_TRUE(holder->Init(map, &scene(), kMapId, nullptr, nullptr));
    EXPECT_TRUE(holder->GetMapReader()->IsAttachedTo(map));
    const size_t logMark = log().lines.size();
    ProgressRecorder progress;
    std::unique_ptr<CRouteListImpl> routes(new CRouteListImpl());
    ASSERT_EQ(0, nav.CalculateRoute(*routes, landmarks, preferences, &progress, 1));
    Complete(progress);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(1u, progress.Count("NotifyComplete"));
    EXPECT_EQ("NotifyComplete 0", progress.Lines().back());
    EXPECT_EQ(0, LogSince(logMark, "could not be read"));
    ASSERT_GE(routes->GetCount(), 1u);
    const int32 length = routes->GetRoute(0)->GetLength();
    if (firstLength < 0) firstLength = length;
    EXPECT_EQ(firstLength, length) << "the same route every time";
  }
  CRoutingEngine::Destroy(holder);
  // How often the allocator gave the closed map's address back (not under
  // every allocator: the checks above hold either way).
  printf("map reopened at the same address in %d of 12 rounds\n", sameAddress);
}

// The capability: two landmarks, driving mode 0, car type 1.
TEST_F(RoutingServiceTest, ARequestComputesTheRouteWithItsAlternativesAndTheListHoldsThemByCost) {
  CNavigationService& nav = navigation();
  ProgressRecorder progress;
  CLandmarkListImpl landmarks;
  AppendAndorraEnds(landmarks);
  const uint32 refsBefore = MapRefs();
  const size_t logMark = log().lines.size();
  std::unique_ptr<CRouteListImpl> routes(new CRouteListImpl());
  ASSERT_EQ(0, nav.CalculateRoute(*routes, landmarks, preferences, &progress, 1));

  // Main route and two alternatives with the one listener; only the main
  // one queued.
  ASSERT_EQ(3u, Instances());
  EXPECT_EQ(3, LogSince(logMark, "Create route "));
  EXPECT_EQ(1u, server->GetQueuedCount());
  const uint32 mainId = nav.GetRouteInstances()->GetNewestId() - 2;
  for (uint32 id = mainId; id < mainId + 3; ++id) {
    const TRouteInstance* r = nav.GetRouteInstances()->Find(id);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(&progress, r->progressListener);
    EXPECT_EQ(int32(kMapId), r->mapId);
    EXPECT_TRUE(r->holdsMap);
    EXPECT_EQ(1, r->status);
  }
  EXPECT_EQ(refsBefore + 3, MapRefs());
  CRoutingEngine* engine = nav.GetRouteInstanceData(mainId);
  ASSERT_TRUE(engine->HasMapReader());
  EXPECT_EQ(kMapId, engine->GetMapId());
  EXPECT_EQ(2u, engine->GetAlternativeCount());
  ASSERT_EQ(2, engine->GetWaypoints()->GetCount());
  EXPECT_EQ(kStart, engine->GetWaypoints()->GetWaypoint(0)->GetPosition());
  for (uint32 k = 0; k < 2; ++k) {
    CRoutingEngine* alt = nullptr;
    EXPECT_EQ(mainId + 1 + k, engine->GetAlternativeRoute(k, alt));
    EXPECT_EQ(nav.GetRouteInstanceData(mainId + 1 + k), alt);
  }

  Complete(progress);
  const auto calls = progress.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ("NotifyStart", calls.front().name);
  EXPECT_EQ("NotifyComplete", calls.back().name);
  EXPECT_EQ(0, calls.back().a);
  EXPECT_EQ(1u, progress.Count("NotifyComplete"));
  for (const auto& c : calls) EXPECT_TRUE(c.inCallback) << c.name;

  // The list: the main route and the alternatives found, by cost; an
  // alternative not found lost its instance.
  ASSERT_GE(routes->GetCount(), 1u);
  ASSERT_LE(routes->GetCount(), 3u);
  EXPECT_EQ(routes->GetCount(), Instances());
  std::vector<uint32> ids;
  for (uint32 i = 0; i < routes->GetCount(); ++i) {
    const CRouteImpl* r = routes->GetRoute(i);
    ids.push_back(r->GetRouteId());
    EXPECT_GT(r->GetLength(), 3000) << i;
    EXPECT_GT(r->GetDuration(), 60) << i;
    EXPECT_EQ(0, nav.GetStatus(r->GetRouteId()));
    EXPECT_NE(nullptr, nav.GetRoute(r->GetRouteId())) << "a drawing for every route";
    if (i > 0) {
      const CRouteImpl* p = routes->GetRoute(i - 1);
      EXPECT_TRUE(CNavigationService::IsRouteNotCostlier(p->GetDuration(), p->GetLength(), r->GetDuration(),
                                                         r->GetLength()))
          << i;
    }
  }
  EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), mainId));
  // Two waypoints, not guided: the insertion goes into the only leg
  // wherever the position lies.
  EXPECT_EQ(0, nav.FindWaypointInsertIndex(20.0, -40.0, mainId));
  std::vector<uint32> drawn;
  for (uint32 id : nav.GetRouteDrawingIds()) drawn.push_back(id);
  std::vector<uint32> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, drawn) << "drawings in id order";
  if (getenv("SERVICE_HOST_DEMO")) {
    printf("routing service: 1.5218 E 42.5063 N -> 1.5805 E 42.5343 N, %u routes by cost:\n", routes->GetCount());
    for (uint32 i = 0; i < routes->GetCount(); ++i)
      printf("  %u. route %u%s: %d m, %d s\n", i + 1, routes->GetRoute(i)->GetRouteId(),
             routes->GetRoute(i)->GetRouteId() == mainId ? " (main)" : "", routes->GetRoute(i)->GetLength(),
             routes->GetRoute(i)->GetDuration());
  }

  // The list holds the only references: it goes, and with it the instances,
  // their drawings and their map references.
  routes.reset();
  EXPECT_EQ(0u, Instances());
  EXPECT_TRUE(nav.GetRouteDrawingIds().empty());
  EXPECT_EQ(refsBefore, MapRefs());
}

TEST_F(RoutingServiceTest, RequestsThatCannotStartLeaveNothingBehind) {
  CNavigationService& nav = navigation();
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> points;
    int32 carType;
    int32 expected;
  } cases[] = {
      {"one landmark", {{1.5218, 42.5063}}, 1, -15},
      {"a landmark on no installed map", {{1.5218, 42.5063}, {10.0, 50.0}}, 1, -19},
      {"car type 3", {{1.5218, 42.5063}, {1.5805, 42.5343}}, 3, -4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CLandmarkListImpl landmarks;
    for (const auto& p : c.points) landmarks.Append(At(p.first, p.second));
    preferences.SetCarType(c.carType);
    ProgressRecorder progress;
    CRouteListImpl routes;
    const uint32 refs = MapRefs();
    const size_t logMark = log().lines.size();
    EXPECT_EQ(c.expected, nav.CalculateRoute(routes, landmarks, preferences, &progress, 1));
    EXPECT_EQ(0u, Instances());
    EXPECT_EQ(refs, MapRefs());
    EXPECT_EQ(0u, server->GetQueuedCount());
    EXPECT_TRUE(progress.Calls().empty());
    if (c.expected != -4) {
      EXPECT_EQ(0, LogSince(logMark, "Create route "));
    }
  }
  // The list has no second waypoint to give when it is inserted: the listener
  // hears -14 after its start.
  preferences.SetCarType(1);
  FailingList failing(4);
  failing.Append(At(1.5218, 42.5063));
  failing.Append(At(1.5805, 42.5343));
  ProgressRecorder progress;
  CRouteListImpl routes;
  EXPECT_EQ(-14, nav.CalculateRoute(routes, failing, preferences, &progress, 1));
  EXPECT_EQ((std::vector<std::string>{"NotifyStart 1", "NotifyComplete -14"}), progress.Lines());
  EXPECT_EQ(0u, Instances());
}

TEST_F(RoutingServiceTest, AFailedCalculationTakesItsAlternativesWithIt) {
  CNavigationService& nav = navigation();
  ProgressRecorder progress;
  CLandmarkListImpl landmarks;
  AppendAndorraEnds(landmarks);
  const uint32 refsBefore = MapRefs();
  std::unique_ptr<CRouteListImpl> routes(new CRouteListImpl());
  ASSERT_EQ(0, nav.CalculateRoute(*routes, landmarks, preferences, &progress, 1));
  ASSERT_EQ(3u, Instances());
  const uint32 mainId = nav.GetRouteInstances()->GetNewestId() - 2;
  nav.ReportRouteFailure(mainId, 4);
  EXPECT_EQ(0u, Instances()) << "the main route and both alternatives";
  EXPECT_EQ(refsBefore, MapRefs());
}

TEST_F(RoutingServiceTest, ThreeLandmarksAndInternalRequestsGetNoAlternatives) {
  CNavigationService& nav = navigation();
  CLandmarkListImpl three;
  three.Append(At(1.5218, 42.5063));
  three.Append(At(1.5500, 42.5100));
  three.Append(At(1.5805, 42.5343));
  ProgressRecorder progress;
  {
    CRouteListImpl routes;
    ASSERT_EQ(0, nav.CalculateRoute(routes, three, preferences, &progress, 1));
    EXPECT_EQ(1u, Instances());
    Complete(progress);
    ASSERT_EQ(1u, routes.GetCount());
    EXPECT_EQ(3, nav.GetRouteInstanceData(routes.GetRoute(0)->GetRouteId())->GetWaypoints()->GetCount());
  }
  EXPECT_EQ(0u, Instances());
  // An internal request hands its list over: it goes with the instance.
  CLandmarkListImpl two;
  two.Append(At(1.5218, 42.5063));
  two.Append(At(1.5805, 42.5343));
  bool gone = false;
  WatchedList* owned = new WatchedList(&gone);
  ProgressRecorder second;
  ASSERT_EQ(0, nav.CalculateRoute(*owned, two, preferences, &second, 1, true));
  EXPECT_EQ(1u, Instances());
  const uint32 id = nav.GetRouteInstances()->GetNewestId();
  EXPECT_EQ(0u, nav.GetRouteInstanceData(id)->GetAlternativeCount());
  Complete(second);
  EXPECT_FALSE(gone);
  EXPECT_EQ(0, nav.DeleteRouteFromStore(id));
  EXPECT_TRUE(gone);
  EXPECT_EQ(0u, Instances());
}

// A route through an intermediate waypoint answers its two legs: their
// instructions, points from waypoint to waypoint, distances and times.
TEST_F(RoutingServiceTest, AThreeLandmarkRouteAnswersItsTwoLegs) {
  CNavigationService& nav = navigation();
  const std::vector<std::pair<double, double>> at = {{1.5218, 42.5063}, {1.5500, 42.5100}, {1.5805, 42.5343}};
  CLandmarkListImpl three;
  for (const auto& p : at) three.Append(At(p.first, p.second));
  ProgressRecorder progress;
  CRouteListImpl routes;
  ASSERT_EQ(0, nav.CalculateRoute(routes, three, preferences, &progress, 1));
  tq7std::vector<CNavigationService::TRouteLeg> legs;
  const uint32 id = nav.GetRouteInstances()->GetNewestId();
  Tick();
  EXPECT_FALSE(nav.FillRouteSegments(legs, id)) << "being computed";
  Complete(progress);
  ASSERT_EQ(1u, routes.GetCount());
  ASSERT_TRUE(nav.FillRouteSegments(legs, id));
  ASSERT_EQ(2u, legs.size());
  EXPECT_EQ(nav.GetRouteLength(id), legs[0].distance + legs[1].distance);
  EXPECT_EQ(nav.GetRouteTime(id), legs[0].time + legs[1].time);
  CRoutingEngine* engine = nav.GetRouteInstanceData(id);
  uint32 next = 0;
  for (uint32 leg = 0; leg < 2; ++leg) {
    SCOPED_TRACE(leg);
    EXPECT_GT(legs[leg].distance, 500);
    EXPECT_GT(legs[leg].time, 30);
    tq7std::vector<uint32> instructions;
    ASSERT_TRUE(nav.FillLegInstructions(instructions, id, leg));
    ASSERT_GE(instructions.size(), 2u);
    EXPECT_EQ(next, instructions[0]) << "the legs follow each other";
    EXPECT_TRUE(engine->IsWaypointSegment(int32(instructions.back()))) << "a leg ends at its waypoint";
    next = instructions.back() + 1;
    // From the leg's start waypoint to its end, inside the leg's area.
    tq7std::vector<vec2d> points;
    ASSERT_TRUE(nav.FillLegPoints(points, id, leg));
    ASSERT_GE(points.size(), 3u);
    // The leg follows the drawn streets, not only the points where each of
    // its links starts (which the public segment's shape would lose).
    const CPathSegmentArray& records = engine->GetPathSegmentArray();
    const int32 from = records[leg == 0 ? 0 : instructions[0] - 1].m_nLinkArrayID;
    const int32 to = records[instructions.back()].m_nLinkArrayID;
    EXPECT_GT(points.size(), size_t(from - to + 1) + 2);
    EXPECT_NEAR(at[leg].second, points[0].x, 0.003);
    EXPECT_NEAR(at[leg].first, points[0].y, 0.003);
    EXPECT_NEAR(at[leg + 1].second, points[points.size() - 1].x, 0.003);
    EXPECT_NEAR(at[leg + 1].first, points[points.size() - 1].y, 0.003);
    for (uint32 i = 1; i + 1 < points.size(); ++i) {
      // between the leg's waypoints (with the streets' bends)
      EXPECT_NEAR((at[leg].second + at[leg + 1].second) / 2, points[i].x, 0.02) << i;
      EXPECT_NEAR((at[leg].first + at[leg + 1].first) / 2, points[i].y, 0.03) << i;
      EXPECT_LE(legs[leg].bottom - 0.0001, points[i].x);
      EXPECT_GE(legs[leg].top + 0.0001, points[i].x);
      EXPECT_LE(legs[leg].left - 0.0001, points[i].y);
      EXPECT_GE(legs[leg].right + 0.0001, points[i].y);
    }
  }
  EXPECT_EQ(uint32(engine->GetPathSegmentSize()), next);
  // A new waypoint near the first leg goes into it, near the second into
  // that one.
  EXPECT_EQ(0, nav.FindWaypointInsertIndex(1.5300, 42.5080, id));
  EXPECT_EQ(1, nav.FindWaypointInsertIndex(1.5700, 42.5280, id));
  EXPECT_EQ(-1, nav.FindWaypointInsertIndex(1.53, 42.508, id + 50));
  tq7std::vector<uint32> none;
  tq7std::vector<vec2d> nowhere;
  EXPECT_FALSE(nav.FillLegInstructions(none, id, 2));
  EXPECT_FALSE(nav.FillLegPoints(nowhere, id, 2));
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(nav.FillRouteSegments(legs, id + 50));
}

// A better-route candidate's route is compared with its guided route, not
// handed to a caller: its result list stays empty.
TEST_F(RoutingServiceTest, ABetterRouteCandidateFillsNoResultList) {
  CNavigationService& nav = navigation();
  const uint32 guided = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  const uint32 id = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  CRouteListImpl routes;
  TRouteInstance* r = nav.GetRouteInstances()->Get(id);
  r->betterRouteParent = int32(guided);
  r->resultRoutes = &routes;
  ASSERT_EQ(0, nav.RouteCalculation(id, 0, 1, false, true));
  ASSERT_TRUE(TickUntil([&] { return nav.GetStatus(id) == 2; }));
  ASSERT_TRUE(TickUntil([&] { return nav.GetStatus(id) == 0; }));
  EXPECT_EQ(0u, routes.GetCount());
  EXPECT_TRUE(nav.GetRouteInstanceData(id)->IsRouteAvailable(false));
  EXPECT_NE(nullptr, nav.GetRoute(id)) << "drawn for the comparison";
  nav.GetRouteInstances()->Get(id)->resultRoutes = nullptr;
}

// The tiles of an online route arrived: asked again while the instance is
// queued or computing, then its waypoints are matched again; an instance
// deleted meanwhile ends it.
TEST_F(RoutingServiceTest, ArrivedTilesWaitForTheComputationAndIgnoreAGoneInstance) {
  CNavigationService& nav = navigation();
  const uint32 id = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  CSSWaypoints* w = nav.GetRouteInstanceData(id)->GetWaypoints();
  w->GetWaypoint(0)->m_bRoutingPossible = 0;  // as before a match
  nav.GetRouteInstances()->SetStatus(id, 2);
  nav.OnRouteTilesDownloaded(id);
  Ticks(99);  // 495 ms
  EXPECT_EQ(0, w->GetWaypoint(0)->m_bRoutingPossible);
  nav.GetRouteInstances()->SetStatus(id, 0);
  Ticks(2);
  EXPECT_EQ(1, w->GetWaypoint(0)->m_bRoutingPossible) << "matched again once the computation ended";
  // Gone before the call: the shown routes are not refreshed for it (a
  // refresh would match the other route's waypoints again).
  const uint32 other = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  uint32 ids[] = {other};
  nav.SyncRouteDrawings(ids, 1, false);
  ASSERT_NE(nullptr, nav.GetRoute(other));
  CSSWaypoints* shown = nav.GetRouteInstanceData(other)->GetWaypoints();
  shown->GetWaypoint(0)->m_bRoutingPossible = 0;
  nav.GetRouteInstances()->SetStatus(id, 1);
  nav.OnRouteTilesDownloaded(id);
  EXPECT_EQ(0, nav.DeleteRouteFromStore(id));
  Ticks(300);
  EXPECT_EQ(0, shown->GetWaypoint(0)->m_bRoutingPossible);
  nav.RefreshAllRouteDrawings();
  EXPECT_EQ(1, shown->GetWaypoint(0)->m_bRoutingPossible) << "what a refresh does";
}

// Going online again: the guided route's waypoints are to be matched again;
// other routes keep theirs.
TEST_F(RoutingServiceTest, TheConnectionBackMarksTheGuidedRoutesWaypoints) {
  CNavigationService& nav = navigation();
  const uint32 guided = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  const uint32 other = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  for (uint32 id : {guided, other}) nav.GetRouteInstanceData(id)->GetWaypoints()->SetChanged(false);
  CNavigationSys& sys = scene().GetNavigationSys();
  sys.SetRoutingObj(nav.GetRouteInstanceData(guided), guided, &client(), kMapId);
  nav.OnConnectionRestored();
  EXPECT_FALSE(nav.GetRouteInstanceData(guided)->GetWaypoints()->IsChanged()) << "no guidance running";
  sys.SetNavigationActive(true);
  nav.OnConnectionRestored();
  EXPECT_TRUE(nav.GetRouteInstanceData(guided)->GetWaypoints()->IsChanged());
  EXPECT_FALSE(nav.GetRouteInstanceData(other)->GetWaypoints()->IsChanged());
  sys.SetNavigationActive(false);
  sys.SetRoutingObj(nullptr, CNavigationSys::kNoRoute, nullptr, 0xFFFFFFFFu);
}

TEST_F(RoutingServiceTest, CancellingFindsTheListenersRunningComputationOnly) {
  CNavigationService& nav = navigation();
  CLandmarkListImpl landmarks;
  landmarks.Append(At(1.5218, 42.5063));
  landmarks.Append(At(1.5805, 42.5343));
  ProgressRecorder progress, other;
  CRouteListImpl routes;
  ASSERT_EQ(0, nav.CalculateRoute(routes, landmarks, preferences, &progress, 1));
  const uint32 count = Instances();
  nav.CancelRouteCalculation(&other);
  nav.CancelRouteCalculation(nullptr);
  EXPECT_EQ(count, Instances());
  EXPECT_EQ(0u, progress.Count("NotifyComplete"));
  Tick();  // the worker starts
  nav.CancelRouteCalculation(&progress);
  ASSERT_EQ(1u, progress.Count("NotifyComplete"));
  EXPECT_EQ(-3, progress.Calls().back().a);
  Ticks(4);
  EXPECT_EQ(1u, progress.Count("NotifyComplete"));
  EXPECT_EQ(0u, routes.GetCount());
}

TEST_F(RoutingServiceTest, ARoadblockCoversTheLinksOfOneInstruction) {
  CNavigationService& nav = navigation();
  CLandmarkListImpl landmarks;
  landmarks.Append(At(1.5218, 42.5063));
  landmarks.Append(At(1.5805, 42.5343));
  ProgressRecorder progress;
  CRouteListImpl routes;
  ASSERT_EQ(0, nav.CalculateRoute(routes, landmarks, preferences, &progress, 1));
  const uint32 id = nav.GetRouteInstances()->GetNewestId() - 2;
  tq7ApiImpl::CRouteInstructionImpl computing(&nav, id, 0);
  Tick();
  EXPECT_EQ(-18, nav.SetRouteRoadBlock(computing)) << "being computed";
  Complete(progress);
  CRoutingEngine* engine = nav.GetRouteInstanceData(id);
  const int32 segments = engine->GetPathSegmentSize();
  ASSERT_GT(segments, 2);
  CPathSegmentArray& s = engine->GetPathSegmentArray();
  const CPathLinkArray& links = engine->GetPathLinkArray();
  CUserRoadblocks& blocks = nav.GetUserRoadblocks();
  ASSERT_EQ(0, s[uint32(segments - 1)].m_nLinkArrayID) << "the arrival";
  // The links are read through the traffic manager of the route's map:
  // without one nothing is blocked.
  ASSERT_EQ(nullptr, map->GetTrafficManager());
  EXPECT_EQ(-1, nav.SetRouteRoadBlock(tq7ApiImpl::CRouteInstructionImpl(&nav, id, 1)));
  EXPECT_EQ(0u, blocks.GetRoadblockCount());
  ASSERT_TRUE(map->CreateTraffic());
  // The blocked links as the online request carries them.
  auto blocked = [&] { return wayline_test::RoadblockLinkKeys(blocks); };
  // An instruction blocks the path links after the next instruction's first
  // one up to its own first one (the links run from the destination).
  std::set<uint64> want;
  auto block = [&](int32 from, int32 to) {
    for (int32 i = from + 1; i <= to; ++i)
      want.insert((uint64(uint32(links[uint32(i)].m_nTileID)) << 32) | (uint32(links[uint32(i)].m_nLinkOffset) << 1) |
                  ((links[uint32(i)].m_nLinkFlags >> 1) & 1u));
  };
  struct Case {
    uint32 route, index;
    int32 expected;
    int32 from, to;
  } cases[] = {
      {id, uint32(segments - 2), 0, s[uint32(segments - 1)].m_nLinkArrayID, s[uint32(segments - 2)].m_nLinkArrayID},
      {id, 1, 0, s[2].m_nLinkArrayID, s[1].m_nLinkArrayID},
      // The arrival starts on the destination's link: nothing to block.
      {id, uint32(segments - 1), -1, 0, 0},
      {id, uint32(segments), -18, 0, 0},
      {id + 77, 0, -18, 0, 0},
  };
  TRouteInstance* routeRecord = nav.GetRouteInstances()->Get(id);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The route's traffic as a check left it: one event, one tile, fresh.
    routeRecord->trafficEvents.Clear();
    routeRecord->trafficEvents.Adopt(new tq7ApiImpl::CTrafficEventImpl());
    routeRecord->trafficItems.clear();
    routeRecord->trafficItems.insert(0x80000001u);
    routeRecord->trafficRefresh = false;
    const uint32 before = blocks.GetRoadblockCount();
    EXPECT_EQ(c.expected, nav.SetRouteRoadBlock(tq7ApiImpl::CRouteInstructionImpl(&nav, c.route, c.index)));
    EXPECT_EQ(before + (c.expected == 0 ? 1u : 0u), blocks.GetRoadblockCount());
    if (c.expected == 0) block(c.from, c.to);
    EXPECT_EQ(want, blocked());
    // A roadblock set has the route's traffic looked at again, its events
    // gone; the tiles it crosses stay known.
    EXPECT_EQ(c.expected == 0, routeRecord->trafficRefresh);
    EXPECT_EQ(c.expected == 0 ? 0u : 1u, routeRecord->trafficEvents.GetCount());
    EXPECT_EQ(1u, routeRecord->trafficItems.size());
    EXPECT_FALSE(routeRecord->notificationDue);
  }
  ASSERT_GT(want.size(), 1u);
  // Without the route's map there is no traffic manager to read the links.
  TRouteInstance* r = nav.GetRouteInstances()->Get(id);
  const int32 mapId = r->mapId;
  r->mapId = -1;
  EXPECT_EQ(-1, nav.SetRouteRoadBlock(tq7ApiImpl::CRouteInstructionImpl(&nav, id, 0)));
  r->mapId = mapId;
  EXPECT_EQ(2u, blocks.GetRoadblockCount());
  // Clearing empties the user roadblocks.
  nav.ClearRoadBlocks();
  EXPECT_EQ(0u, blocks.GetRoadblockCount());
  EXPECT_TRUE(blocked().empty());
}

TEST_F(RoutingServiceTest, DisplayedDrawingsFollowTheIdsAndAnswerForTheCurrentMapServicesRoutes) {
  CNavigationService& nav = navigation();
  // Instances 1 to 9 on the map, without routes.
  for (int i = 0; i < 9; ++i) AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  uint32 first[] = {9, 3};
  ASSERT_TRUE(nav.SyncRouteDrawings(first, 2, true));
  EXPECT_EQ(3u, first[0]) << "the caller's array is sorted in place";
  struct Case {
    bool drop;
    std::vector<uint32> expected;
  } cases[] = {{true, {3, 5, 7}}, {false, {3, 5, 7, 9}}};
  for (const Case& c : cases) {
    uint32 base[] = {3, 9};
    nav.SyncRouteDrawings(base, 2, true);
    CRouteDrawingData* kept = nav.GetRoute(3);
    uint32 ids[] = {7, 3, 5};
    nav.SyncRouteDrawings(ids, 3, c.drop);
    EXPECT_EQ((std::vector<uint32>{3, 5, 7}), std::vector<uint32>(ids, ids + 3));
    std::vector<uint32> got;
    for (uint32 id : nav.GetRouteDrawingIds()) got.push_back(id);
    EXPECT_EQ(c.expected, got);
    EXPECT_EQ(kept, nav.GetRoute(3)) << "an entry kept keeps its drawing";
    EXPECT_TRUE(nav.HasRouteDrawing(kept));
    EXPECT_FALSE(nav.IsRouteDrawingReady(3)) << "an instance without a route draws nothing";
  }
  EXPECT_FALSE(nav.IsRouteDrawingReady(77)) << "no entry";
  nav.SyncRouteDrawings(nullptr, 0, false);
  EXPECT_TRUE(nav.GetRouteDrawingIds().empty());
  EXPECT_FALSE(nav.IsLinkOnDisplayedRoute(1, 1));
  EXPECT_FALSE(nav.IsTileOnDisplayedRoute(1));
  // An instance's removal takes its entry.
  uint32 two[] = {4, 6};
  nav.SyncRouteDrawings(two, 2, true);
  EXPECT_EQ(0, nav.DeleteRouteFromStore(4));
  EXPECT_EQ(nullptr, nav.GetRoute(4));
  EXPECT_NE(nullptr, nav.GetRoute(6));
}

TEST_F(RoutingServiceTest, TheShownRoutesLinksAndTilesAreFoundAndAnotherMapsRouteIsHidden) {
  CNavigationService& nav = navigation();
  ProgressRecorder progress;
  CRouteListImpl routes;
  ASSERT_NO_FATAL_FAILURE(CalculateOneAndorraRoute(routes, progress));
  const uint32 id = routes.GetRoute(0)->GetRouteId();
  CRoutingEngine* engine = nav.GetRouteInstanceData(id);
  const TLinkPathData link = engine->GetPathLink(engine->GetPathLinkSize() / 2);
  EXPECT_TRUE(nav.IsRouteDrawingReady(id));

  MakeResourceFiles();
  CMapService* service = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, service);
  tq7ApiImpl::CRoutesCollection& shown = *service->GetRoutesCollection();
  ASSERT_EQ(1, service->SetMap(kMapId));
  server->SetCurrentMapService(service);
  EXPECT_FALSE(nav.IsLinkOnDisplayedRoute(uint32(link.m_nLinkOffset), link.m_nTileID)) << "not shown on the map";
  shown.AddRoute(*routes.GetRoute(0), 0xFF0000FFu, 0xFFFFFFFFu, 0xFF00FF00u, 0, -1, nullptr, 0, 0, 0);
  EXPECT_TRUE(nav.IsLinkOnDisplayedRoute(uint32(link.m_nLinkOffset), link.m_nTileID));
  EXPECT_FALSE(nav.IsLinkOnDisplayedRoute(uint32(link.m_nLinkOffset) + 1000000u, link.m_nTileID));
  EXPECT_TRUE(nav.IsTileOnDisplayedRoute(link.m_nTileID));
  EXPECT_FALSE(nav.IsTileOnDisplayedRoute(link.m_nTileID ^ 0x5A5A));

  CRouteDrawingData* drawing = nav.GetRoute(id);
  ASSERT_NE(nullptr, drawing);
  nav.UpdateRouteDrawingsState();
  EXPECT_EQ(drawing->GetCurrentState(), drawing->GetCurrentState());
  ASSERT_TRUE(drawing->HasCurrentState()) << "the map service's state, culled";
  // The scene's frame draws the shown route on its route canvas (one
  // route); without a canvas nothing is drawn.
  EXPECT_EQ(0, nav.DrawRoute());
  route_fakes::RecordingCanvas canvas;
  IRouteCanvas* gl = scene().GetRouteCanvas();
  scene().SetRouteCanvas(&canvas);
  EXPECT_EQ(1, nav.DrawRoute());
  scene().SetRouteCanvas(gl);
  // A current service without the route's map: the route is hidden, not
  // culled.
  CMapService* other = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, other);
  other->GetRoutesCollection()->Add(*routes.GetRoute(0));
  server->SetCurrentMapService(other);
  nav.UpdateRouteDrawingsState();
  EXPECT_TRUE(drawing->GetCurrentState()->routeLinks.empty());
  EXPECT_FALSE(drawing->GetCurrentState()->visible);
  server->SetCurrentMapService(nullptr);
  shown.Clear();
  other->GetRoutesCollection()->Clear();
}

// The map's tiles that a shown route runs through keep their contents when
// they leave the view; the other tiles give theirs back, and once the route
// is no longer shown its tiles go too.
TEST_F(RoutingServiceTest, TheShownRoutesTilesKeepTheirContentsWhenTheyLeaveTheView) {
  CNavigationService& nav = navigation();
  ProgressRecorder progress;
  CRouteListImpl routes;
  ASSERT_NO_FATAL_FAILURE(CalculateOneAndorraRoute(routes, progress));
  CRoutingEngine* engine = nav.GetRouteInstanceData(routes.GetRoute(0)->GetRouteId());
  const TLinkPathData link = engine->GetPathLink(engine->GetPathLinkSize() / 2);

  MakeResourceFiles();
  CMapService* service = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, service);
  ASSERT_EQ(1, service->SetMap(kMapId));
  server->SetCurrentMapService(service);
  tq7ApiImpl::CRoutesCollection& shown = *service->GetRoutesCollection();
  shown.AddRoute(*routes.GetRoute(0), 0xFF0000FFu, 0xFFFFFFFFu, 0xFF00FF00u, 0, -1, nullptr, 0, 0, 0);
  ASSERT_TRUE(nav.IsTileOnDisplayedRoute(link.m_nTileID));

  CQTMapMgr* map = scene().GetMultiMapMgr().CreateMap(kMapId);
  ASSERT_NE(nullptr, map);
  auto settle = [&](const CMapController& view) {
    bool allLoaded = false;
    for (int pass = 0; pass < 10 && !allLoaded; ++pass) {
      ASSERT_TRUE(map->Culling(allLoaded, view));
      for (CQTreeNode* n : map->GetVisibleTiles())
        if (!n->IsHeaderRead()) map->GetNode(n->GetTileId(), true, false);
    }
  };
  auto loaded = [&] {
    std::vector<CQTreeNode*> out;
    for (CQTreeNode* n : map->GetVisibleTiles())
      if (n->HasResources()) out.push_back(n);
    return out;
  };
  // Around the middle of the route, then far away in the map's corner.
  const vec2i p = link.m_ptLinkFirstPoint;
  const recti& rect = *map->GetMapRect();
  const recti around(p.x - 3000, p.y - 3000, p.x + 3000, p.y + 3000);
  const recti corner(rect.left + 1, rect.top + 1, rect.left + 100, rect.top + 100);
  CMapController view;
  view.SetView(around, 6);
  settle(view);
  std::vector<CQTreeNode*> before = loaded();
  bool onRoute = false, offRoute = false;
  for (CQTreeNode* n : before) (nav.IsTileOnDisplayedRoute(int32(n->GetTileId())) ? onRoute : offRoute) = true;
  ASSERT_TRUE(onRoute && offRoute) << "tiles on the route and beside it in view";
  view.SetView(corner, 6);
  settle(view);
  for (CQTreeNode* n : before) {
    ASSERT_EQ(map->GetVisibleTiles().end(), std::find(map->GetVisibleTiles().begin(), map->GetVisibleTiles().end(), n));
    EXPECT_EQ(nav.IsTileOnDisplayedRoute(int32(n->GetTileId())), n->HasResources()) << n->GetTileId();
  }
  // Leaving the map view keeps them as well; without the route shown they go.
  view.SetView(around, 6);
  settle(view);
  map->ReleaseVisibleTiles(kMapId);
  for (CQTreeNode* n : before) EXPECT_EQ(nav.IsTileOnDisplayedRoute(int32(n->GetTileId())), n->HasResources());
  shown.Clear();
  view.SetView(around, 6);
  settle(view);
  view.SetView(corner, 6);
  settle(view);
  for (CQTreeNode* n : before) EXPECT_FALSE(n->HasResources()) << n->GetTileId();
  scene().GetMultiMapMgr().ReleaseMap(kMapId);
  server->SetCurrentMapService(nullptr);
}

// Path-link arrays from the destination (index 0) to the start, one link
// per id (tile 0); a negative id is the same link with no tile (counts as 0).
CPathLinkArray Links(std::initializer_list<int32> ids) {
  CPathLinkArray links;
  for (int32 id : ids) {
    TLinkPathData l;
    l.m_nLinkOffset = id < 0 ? -id : id;
    l.m_nTileID = id < 0 ? int32(0xFFFFFFFFu) : 0;
    links.push_back(l);
  }
  return links;
}

TEST(RouteDifferenceTest, TheStretchWhereTwoRoutesDifferIsFoundFromBothEnds) {
  struct Case {
    const char* what;
    CPathLinkArray a, b;
    int32 result, firstA, firstB, lastA, lastB;
  } cases[] = {
      {"identical", Links({1, 2, 3, 4}), Links({1, 2, 3, 4}), -15, -1, -1, -1, -1},
      {"no tile is tile 0", Links({1, -2, 3}), Links({1, 2, 3}), -15, -1, -1, -1, -1},
      {"differ in the middle", Links({1, 2, 3, 4, 5}), Links({1, 2, 8, 9, 7, 5}), 0, 2, 2, 3, 4},
      {"b starts on a", Links({1, 2, 3, 4, 5, 6}), Links({1, 9, 4}), 0, 1, 1, 2, 1},
      {"a starts on b", Links({1, 9, 4}), Links({1, 2, 3, 4, 5, 6}), 0, 1, 1, 1, 2},
      {"no common start", Links({1, 2, 3}), Links({1, 4, 5}), -15, -1, -1, -1, -1},
      {"one is the other's end", Links({1, 2}), Links({1, 2, 3}), -15, -1, -1, -1, -1},
      {"empty", Links({}), Links({1}), -15, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32 firstA = -1, firstB = -1, lastA = -1, lastB = -1;
    EXPECT_EQ(c.result, CNavigationService::FindRouteDifference(c.a, c.b, firstA, firstB, lastA, lastB));
    EXPECT_EQ(c.firstA, firstA);
    EXPECT_EQ(c.firstB, firstB);
    EXPECT_EQ(c.lastA, lastA);
    EXPECT_EQ(c.lastB, lastB);
  }
}

// Two alternatives of one Andorra request: the box where they differ is
// the box of the links one route has and the other has not.
TEST_F(RoutingServiceTest, TheBoundsOfTwoAlternativesCoverTheLinksWhereTheyDiffer) {
  CNavigationService& nav = navigation();
  ProgressRecorder progress;
  CLandmarkListImpl landmarks;
  landmarks.Append(At(1.5218, 42.5063));
  landmarks.Append(At(1.5805, 42.5343));
  CRouteListImpl routes;
  ASSERT_EQ(0, nav.CalculateRoute(routes, landmarks, preferences, &progress, 1));
  Complete(progress);
  ASSERT_GE(routes.GetCount(), 2u) << "the main route and an alternative";
  const uint32 a = routes.GetRoute(0)->GetRouteId(), b = routes.GetRoute(1)->GetRouteId();
  const CPathLinkArray& la = nav.GetRouteInstanceData(a)->GetPathLinkArray();
  const CPathLinkArray& lb = nav.GetRouteInstanceData(b)->GetPathLinkArray();
  auto key = [](const TLinkPathData& l) {
    return (uint64(uint32(l.m_nTileID) == 0xFFFFFFFFu ? 0u : uint32(l.m_nTileID)) << 32) | uint32(l.m_nLinkOffset);
  };
  std::set<uint64> onA, onB;
  for (uint32 i = 0; i < la.size(); ++i) onA.insert(key(la[i]));
  for (uint32 i = 0; i < lb.size(); ++i) onB.insert(key(lb[i]));
  recti want(0, 0, 0, 0);
  size_t own = 0;
  for (uint32 i = 0; i < la.size(); ++i)
    if (!onB.count(key(la[i]))) want.Union(la[i].m_rcLinkBounds), ++own;
  for (uint32 i = 0; i < lb.size(); ++i)
    if (!onA.count(key(lb[i]))) want.Union(lb[i].m_rcLinkBounds), ++own;
  ASSERT_GT(own, 0u) << "the alternatives differ";
  recti bounds(1, 2, 3, 4);
  EXPECT_EQ(0, nav.GetRouteDifferenceBounds(a, b, bounds));
  EXPECT_EQ(want, bounds);
  // The routes share their destination link, which lies outside the stretch.
  EXPECT_TRUE(onB.count(key(la[0])));
  // A route against itself, or against an unknown one: the bounds stay.
  recti kept(1, 2, 3, 4);
  EXPECT_EQ(-15, nav.GetRouteDifferenceBounds(a, a, kept));
  EXPECT_EQ(-15, nav.GetRouteDifferenceBounds(a, 9999, kept));
  EXPECT_EQ(recti(1, 2, 3, 4), kept);
}

TEST(RouteOrderTest, CostIsTimePlusLengthAtSixtyKilometresAnHour) {
  struct Case {
    int32 ta, da, tb, db;
    bool aFirst;
  } cases[] = {
      {1000, 12500, 1120, 10000, false},  // 120 s faster but 2,500 m (150 s) longer
      {1000, 11500, 1120, 10000, true},   // 1,500 m longer: 90 s
      {1120, 10000, 1000, 12500, true},
      {1000, 10000, 1000, 10000, true},
      {1200, 5000, 1000, 10000, true},  // 200 s slower, 5,000 m (300 s) shorter
      {1400, 5000, 1000, 10000, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.aFirst, CNavigationService::IsRouteNotCostlier(c.ta, c.da, c.tb, c.db)) << c.ta << " " << c.da;
  // Three hand-built routes (time, length) in every starting order.
  const std::vector<std::pair<int32, int32>> routes = {{1120, 10000}, {1000, 12500}, {1000, 11500}};
  std::vector<int> order = {0, 1, 2};
  do {
    std::vector<std::pair<int32, int32>> list;
    for (int i : order) list.push_back(routes[size_t(i)]);
    HeapSortRoutes(
        3,
        [&](uint32 i, uint32 j) {
          return !CNavigationService::IsRouteNotCostlier(list[i].first, list[i].second, list[j].first,
                                                          list[j].second);
        },
        [&](uint32 i, uint32 j) { std::swap(list[i], list[j]); });
    EXPECT_EQ(routes[2], list[0]);  // 1000 s + 690 s
    EXPECT_EQ(routes[0], list[1]);  // 1120 s + 600 s
    EXPECT_EQ(routes[1], list[2]);  // 1000 s + 750 s
  } while (std::next_permutation(order.begin(), order.end()));
}

// With traffic in the scene, the traffic of a completed route is looked at
// 500 ms after the completion, with its map's traffic manager, whose
// routing data is cleared before and after; the request asked that manager
// for traffic around the start in advance, and the offline start set its
// routing area there. Without traffic in the scene nothing is checked.
TEST_F(RoutingServiceTest, TheTrafficOfACompletedRouteIsCheckedHalfASecondLater) {
  CNavigationService& nav = navigation();
  ASSERT_TRUE(map->CreateTraffic());
  CTrafficManager& traffic = *map->GetTrafficManager();
  CTraffic sceneTraffic(&scene());
  for (bool withTraffic : {true, false}) {
    SCOPED_TRACE(withTraffic ? "traffic in the scene" : "no traffic");
    scene().SetTraffic(withTraffic ? &sceneTraffic : nullptr);
    CLandmarkListImpl two;
    two.Append(At(1.5218, 42.5063));
    two.Append(At(1.5805, 42.5343));
    ProgressRecorder progress;
    CRouteListImpl routes;
    const uint32 requests = wayline_test::RoutingDataRequestsSeen().count;
    ASSERT_EQ(0, nav.CalculateRoute(routes, two, preferences, &progress, 1));
    // traffic asked in advance around the first waypoint
    const wayline_test::RoutingDataRequests seen = wayline_test::RoutingDataRequestsSeen();
    EXPECT_EQ(requests + 1, seen.count);
    EXPECT_EQ(kStart, seen.last);
    ASSERT_TRUE(TickUntil([&] { return progress.Count("NotifyComplete") == 1; }));
    vec2i area;
    ASSERT_TRUE(traffic.GetRoutingArea(area));
    EXPECT_EQ(kStart, area);
    // routing data that the check clears
    traffic.GetLinkTrafficMap().insert(TTrafficLinkKey{7, 9}, TTrafficLinkValue{1, 40});
    Ticks(99);  // 495 ms
    EXPECT_FALSE(traffic.GetLinkTrafficMap().empty()) << "not checked yet";
    Ticks(2);
    if (withTraffic) {
      EXPECT_TRUE(traffic.GetLinkTrafficMap().empty());
    } else {
      EXPECT_FALSE(traffic.GetLinkTrafficMap().empty());
      traffic.ClearRoutingData();
    }
  }
  scene().SetTraffic(nullptr);
  map->DestroyTraffic();
}

// A simulation's computation ends with the trip tour on the new route's
// drawing, a guidance computation with guidance switched on; a computation
// for the interface does neither. (A recalculation, mode 1, needs the
// vehicle on the map: AGuidanceRecalculationNeedsTheVehicleOnTheMap.)
TEST_F(RoutingServiceTest, ASimulationsRouteGetsTheTripTourAndAGuidanceRouteSwitchesGuidanceOn) {
  CNavigationService& nav = navigation();
  CNavigationSys& guidance = scene().GetNavigationSys();
  for (int32 mode : {0, 2}) {
    SCOPED_TRACE(mode);
    const uint32 id = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
    guidance.SetRoutingObj(nav.GetRouteInstanceData(id), id, &client(), kMapId);
    ASSERT_FALSE(guidance.IsNavigationActive());
    ASSERT_EQ(0, nav.RouteCalculation(id, mode, 1, false, false));
    ASSERT_TRUE(TickUntil([&] { return nav.GetRoute(id) != nullptr && nav.GetStatus(id) == 0; }));
    EXPECT_EQ(mode == 2, nav.GetTripTour().GetRouteDrawingData() == nav.GetRoute(id));
    EXPECT_EQ(mode != 0, guidance.IsNavigationActive());
    guidance.SetNavigationActive(false);
  }
  guidance.SetRoutingObj(nullptr, CNavigationSys::kNoRoute, nullptr, 0xFFFFFFFFu);
}

// The service's online requests are counted in its transfer statistics,
// which the interface hands out.
TEST_F(RoutingServiceTest, TheInterfaceHandsOutTheServicesTransferCounters) {
  CNavigationService& nav = navigation();
  tq7Api::IRoutingService& service = nav;
  tq7Api::ITransferStatistics* statistics = service.GetTransferStatistics();
  ASSERT_NE(nullptr, statistics);
  HTTPConnectionPool::ITransfer& pool = nav;
  pool.RequestStarted();
  pool.AddSentBytes(3000);
  pool.AddReceivedBytes(5000);
  pool.RequestFinished();
  EXPECT_EQ(1u, statistics->GetSentCount());
  EXPECT_EQ(2u, statistics->GetSentKilobytes());
  EXPECT_EQ(4u, statistics->GetReceivedKilobytes());
  EXPECT_EQ(1u, statistics->GetReceivedCount());
}

// Guidance that ends on its route clears the user roadblocks as the
// routing interface does: the traffic tiles drawing them are refreshed and
// the route's traffic is checked on the next tick.
TEST_F(RoutingServiceTest, GuidanceEndingOnItsRouteClearsTheRoadblocksAndChecksTheTraffic) {
  CNavigationService& nav = navigation();
  const uint32 id = GuideAlongAnAndorraRoute();
  ASSERT_FALSE(HasFailure());
  CNavigationSys& guidance = scene().GetNavigationSys();
  ASSERT_TRUE(nav.IsGuidanceActive());
  CTrafficManager& traffic = *map->GetTrafficManager();
  traffic.GetLinkTrafficMap().insert(TTrafficLinkKey{7, 9}, TTrafficLinkValue{1, 40});
  ASSERT_TRUE(nav.StopGuidanceOnRoute(id));
  EXPECT_FALSE(guidance.IsNavigationActive());
  EXPECT_EQ(CNavigationSys::kNoRoute, guidance.GetRouteIndex());
  Ticks(2);
  EXPECT_TRUE(traffic.GetLinkTrafficMap().empty()) << "the route's traffic was checked";
  map->DestroyTraffic();
}

// Clearing the roadblocks while guidance runs checks the guided route's
// traffic on the next tick; while the guided position is not yet matched
// to the route the check waits 500 ms at a time.
TEST_F(RoutingServiceTest, ClearedRoadblocksCheckTheGuidedRoutesTrafficOnceItsPositionIsMatched) {
  CNavigationService& nav = navigation();
  const uint32 id = GuideAlongAnAndorraRoute();
  ASSERT_FALSE(HasFailure());
  CNavigationSys& guidance = scene().GetNavigationSys();
  ASSERT_TRUE(guidance.IsNavigationActive());
  ASSERT_GE(guidance.GetNearestPathLinkIndex(), nav.GetRouteInstanceData(id)->GetPathLinkSize()) << "no position yet";
  ASSERT_TRUE(nav.IsGuidanceActive());
  // routing data that the check clears
  CTrafficManager& traffic = *map->GetTrafficManager();
  traffic.GetLinkTrafficMap().insert(TTrafficLinkKey{7, 9}, TTrafficLinkValue{1, 40});
  nav.ClearRoadBlocks();
  Tick();
  EXPECT_FALSE(traffic.GetLinkTrafficMap().empty()) << "not checked";
  Ticks(100);  // 500 ms: waits again
  EXPECT_FALSE(traffic.GetLinkTrafficMap().empty()) << "still waits";
  guidance.SetNavigationActive(false);
  Ticks(100);
  EXPECT_TRUE(traffic.GetLinkTrafficMap().empty()) << "checked";
  guidance.SetRoutingObj(nullptr, CNavigationSys::kNoRoute, nullptr, 0xFFFFFFFFu);
  map->DestroyTraffic();
}

// The small look-ups of an instance answer from its engine, and give
// their empty values for an absent instance.
TEST_F(RoutingServiceTest, TheLookUpsOfAnInstanceAnswerFromItsEngine) {
  CNavigationService& nav = navigation();
  const uint32 id = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  ASSERT_EQ(0, nav.RouteCalculation(id, 0, 1, false, false));
  ASSERT_TRUE(TickUntil([&] { return nav.GetRoute(id) != nullptr && nav.GetStatus(id) == 0; }));
  CRoutingEngine* engine = nav.GetRouteInstanceData(id);
  EXPECT_EQ(int32(id), nav.GetRouteIdOfEngine(engine));
  EXPECT_EQ(engine->GetWaypoints(), nav.GetRouteWaypoints(id));
  EXPECT_EQ(&engine->GetPathLinkArray(), nav.GetRoutePathLinks(id));
  EXPECT_TRUE(nav.IsRouteAvailable(id, false));
  TWaypointMatchData data;
  ASSERT_TRUE(nav.GetRouteWaypointData(id, 1, data));
  EXPECT_EQ(engine->GetWaypoints()->GetWaypoint(1)->GetLinkId(), data.nLinkId);
  EXPECT_FALSE(nav.GetRouteWaypointData(id, 2, data));
  CPathLinkArray& links = engine->GetPathLinkArray();
  for (uint32 k = 0; k < links.size(); ++k) links[k].m_nLinkFlags &= uint16(~0x1000);
  EXPECT_FALSE(nav.HasFlaggedLinks(id));
  links[links.size() / 2].m_nLinkFlags |= 0x1000;
  EXPECT_TRUE(nav.HasFlaggedLinks(id));

  // The waypoints as landmarks, in order.
  CLandmarkListImpl waypoints;
  ASSERT_TRUE(nav.GetWaypointLandmarks(id, waypoints));
  ASSERT_EQ(2, waypoints.Count());
  const double expected[2][2] = {{1.5218, 42.5063}, {1.5805, 42.5343}};
  for (int i = 0; i < 2; ++i) {
    const tq7Api::ICoordinates& at = waypoints.GetAt(i)->GetQualifiedCoordinates().GetCoordinates();
    EXPECT_NEAR(expected[i][0], at.GetLongitude(), 1e-5) << i;
    EXPECT_NEAR(expected[i][1], at.GetLatitude(), 1e-5) << i;
  }
  // A changed traffic tile the route crosses has its traffic looked at again.
  TRouteInstance* r = nav.GetRouteInstances()->Get(id);
  r->trafficItems.insert(0x80000005u);
  r->trafficRefresh = false;
  nav.OnTrafficTileUpdated(0x80000006u);
  EXPECT_FALSE(r->trafficRefresh) << "another tile";
  nav.OnTrafficTileUpdated(0x80000005u);
  EXPECT_TRUE(r->trafficRefresh);

  // The displayed drawing's rectangle holds the route's links.
  CRouteDrawingData* drawing = nav.GetRoute(id);
  ASSERT_NE(nullptr, drawing);
  const recti bounds = nav.GetRouteDrawingBounds(id, true);
  EXPECT_LT(bounds.left, bounds.right);
  EXPECT_NE(bounds.top, bounds.bottom);
  EXPECT_EQ(drawing->GetRouteRect().left, bounds.left);
  EXPECT_EQ(drawing->GetRouteRect().bottom, bounds.bottom);
  EXPECT_EQ(nullptr, nav.GetRouteDrawingExtra(id));

  const uint32 absent = id + 100;
  const recti none = nav.GetRouteDrawingBounds(absent, true);
  EXPECT_EQ((std::vector<int32>{0, 0, 0, 0}), (std::vector<int32>{none.left, none.top, none.right, none.bottom}));
  EXPECT_FALSE(nav.GetWaypointLandmarks(absent, waypoints));
  EXPECT_EQ(2, waypoints.Count());
  EXPECT_FALSE(nav.HasFlaggedLinks(absent));
  EXPECT_EQ(nullptr, nav.GetRouteWaypoints(absent));
  EXPECT_EQ(nullptr, nav.GetRoutePathLinks(absent));
  EXPECT_FALSE(nav.IsRouteAvailable(absent, false));
  EXPECT_FALSE(nav.GetRouteWaypointData(absent, 0, data));
  EXPECT_EQ(-1, nav.GetRouteIdOfEngine(nullptr));
}

}  // namespace
}  // namespace jsr_test
