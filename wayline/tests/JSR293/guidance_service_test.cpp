#include "support/alarm_listener.h"
// Guidance and simulation through the navigation service's public
// interfaces over the written Andorra map: a route calculated through the
// routing interface is guided by the real navigation system or driven by
// the route fly-over, the run's listener hears guidance's events, and a
// drive along landmarks calculates its route first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "Engine/JSR293/AlarmService.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/MapRes/RouteSnapshot.h"
#include "Engine/MapResExt/MapResExtMgr.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/Navigation/NavigationSys.h"
#include "OpenGLContext.h"
#include "Platform/Periphery/ApiString.h"
#include "SearchSys/inc/Navigation/Smoother.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

#include "routing_service_host.h"
#include "support/alarm_recorder.h"
#include "support/recording_speech.h"
#include "support/rgb565_image.h"
#include "support/route_fakes.h"
#include "support/route_listener_recorder.h"
#include "support/sized_gl_context.h"

namespace jsr_test {
namespace {

using tq7ApiImpl::CRouteImpl;
using tq7ApiImpl::CRouteListImpl;
using wayline_test::NavigationRecorder;
using wayline_test::ProgressRecorder;

class GuidanceServiceTest : public RoutingServiceHost {
 protected:
  // The routes hold their instances in the navigation service: they go
  // before the engine does.
  void TearDown() override {
    routes.Clear();
    RoutingServiceHost::TearDown();
  }
  // Andorra la Vella, a point on the way and Encamp: one intermediate
  // waypoint.
  void CalculateAndorraRoute() {
    for (const auto& p : std::vector<std::pair<double, double>>{{1.5218, 42.5063}, {1.5500, 42.5100}, {1.5805, 42.5343}})
      three.Append(At(p.first, p.second));
    ASSERT_EQ(0, navigation().CalculateRoute(routes, three, preferences, &progress, 1));
    Complete(progress);
    ASSERT_EQ(1u, routes.GetCount());
    id = routes.GetRoute(0)->GetRouteId();
  }
  const CRouteImpl& Route() { return *routes.GetRoute(0); }
  CNavigationSys& nav() { return scene().GetNavigationSys(); }
  // Every listener call was made with the callback mark set.
  static void ExpectBracketed(const wayline_test::CallRecorder& r) {
    for (const wayline_test::ListenerCall& c : r.Calls()) EXPECT_TRUE(c.inCallback) << c.name;
  }

  CLandmarkListImpl three;
  CRouteListImpl routes;
  ProgressRecorder progress;
  NavigationRecorder listener;
  uint32 id = 0;
};

TEST_F(GuidanceServiceTest, AGuidedRouteHearsGuidanceAndStopsWithMinusThree) {
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  ProgressRecorder guided;
  ASSERT_EQ(0, service.StartNavigation(Route(), nullptr, &listener, &guided, false));
  EXPECT_TRUE(service.IsNavigationActive());
  EXPECT_FALSE(service.IsSimulationActive());
  EXPECT_EQ(id, nav().GetRouteIndex());
  EXPECT_TRUE(scene().GetMapResExtMgr().UpdateFollowedRoute()) << "the extension resources refresh the guided route";
  EXPECT_EQ(1, service.GetRouteInstances()->Get(id)->calculationMode);
  EXPECT_EQ(&guided, service.GetRouteInstances()->Get(id)->progressListener);
  // a recalculation of the guided route keeps to the route's own link
  CRoutingEngine* engine = service.GetRouteInstanceData(id);
  ASSERT_NE(nullptr, engine);
  EXPECT_EQ(*engine->GetRouteId(), engine->GetRefRouteId());
  CRouteImpl asked;
  ASSERT_EQ(0, service.GetGuidedRoute(asked));
  EXPECT_EQ(id, asked.GetRouteId());
  EXPECT_EQ(-10, service.StartNavigation(Route(), nullptr, &listener, nullptr, false));
  EXPECT_EQ(-10, service.StartSimulation(Route(), &listener, nullptr, false));

  // Off the route right after the start says nothing; back on it does, once.
  const size_t mark = log().lines.size();
  service.OffRoute(true);
  service.OffRoute(false);
  service.OffRoute(false);
  service.OffRoute(true);
  EXPECT_EQ((std::vector<std::string>{"OffRouteChanged 0", "OffRouteChanged 1"}), listener.Events());
  EXPECT_EQ(1, LogSince(mark, "CNavigationService - on route notification"));
  EXPECT_EQ(1, LogSince(mark, "CNavigationService - off route notification"));

  // The waypoint reached comes as a landmark of the first waypoint, with
  // its side when it has one.
  TWayPoint* first = service.GetRouteInstanceData(id)->GetWaypoints()->GetWaypoint(0);
  struct Side {
    int32 side;
    std::vector<std::u16string> properties;
  } sides[] = {{0, {}}, {3, {}}, {2, {u"landmark_orientation = right"}}, {1, {u"landmark_orientation = left"}}};
  for (const Side& s : sides) {
    SCOPED_TRACE(s.side);
    first->m_nSide = s.side;
    service.NotifyWaypointReached(id);
    EXPECT_EQ(s.properties, listener.properties);
  }
  EXPECT_EQ(4u, listener.Count("WaypointReached"));
  service.NotifyRouteUpdated(id);
  service.NotifyRouteUpdated(id + 100);
  EXPECT_EQ(1u, listener.Count("RouteUpdated")) << "only the guided route's update";

  service.StopNavigation();
  EXPECT_EQ("NavigationError -3", listener.Events().back());
  EXPECT_EQ(-3, service.GetLastNavigationError());
  EXPECT_EQ(nullptr, service.GetNavigationListener());
  EXPECT_FALSE(service.IsNavigationActive());
  EXPECT_EQ(CNavigationSys::kNoRoute, nav().GetRouteIndex());
  EXPECT_FALSE(scene().GetMapResExtMgr().UpdateFollowedRoute()) << "no route followed";
  EXPECT_EQ(-11, service.GetGuidedRoute(asked));
  EXPECT_EQ(0, service.GetRouteInstances()->Get(id)->calculationMode);
  EXPECT_NE(nullptr, service.GetRouteInstanceData(id)) << "the caller's route stays";
  ExpectBracketed(listener);
}

TEST_F(GuidanceServiceTest, TheDestinationEndsTheRunsListenerAndAnErrorStopsTheRoute) {
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  ASSERT_EQ(0, service.StartNavigation(Route(), nullptr, &listener, nullptr, false));
  // The navigation system's end codes: the destination, then an error.
  nav().OnRouteCalculated(0);
  EXPECT_EQ((std::vector<std::string>{"DestinationReached 0"}), listener.Events());
  EXPECT_EQ(nullptr, service.GetNavigationListener());
  EXPECT_EQ(CNavigationSys::kNoRoute, nav().GetRouteIndex()) << "guidance let go of the route";
  service.OffRoute(false);
  EXPECT_EQ(1u, listener.Calls().size()) << "nothing after the destination";

  NavigationRecorder second;
  ASSERT_EQ(0, service.StartNavigation(Route(), nullptr, &second, nullptr, true));
  nav().OnRouteCalculated(-4);
  EXPECT_EQ((std::vector<std::string>{"NavigationError -21"}), second.Events());
  EXPECT_EQ(-21, service.GetLastNavigationError());
  EXPECT_EQ(nullptr, service.GetNavigationListener());
  EXPECT_EQ(5u, service.GetRouteInstanceData(id)->GetError()) << "the guided instance stopped with 5";
  EXPECT_EQ(CNavigationSys::kNoRoute, nav().GetRouteIndex());
}

TEST_F(GuidanceServiceTest, StartsRefuseWhatTheyCannotRun) {
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  CLandmarkListImpl none;
  EXPECT_EQ(-15, service.StartNavigation(none, preferences, nullptr, &listener, nullptr));
  const CRouteImpl unknown(&service, 999);
  EXPECT_EQ(-11, service.StartNavigation(unknown, nullptr, &listener, nullptr, false));
  EXPECT_EQ(-11, service.StartSimulation(unknown, &listener, nullptr, false));
  // A route not computed yet.
  const uint32 bare = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  const CRouteImpl notComputed(&service, bare);
  EXPECT_EQ(-15, service.StartNavigation(notComputed, nullptr, &listener, nullptr, false));
  // A route under guidance is not simulated.
  service.GetRouteInstances()->Get(id)->calculationMode = 1;
  EXPECT_EQ(-15, service.StartSimulation(Route(), &listener, nullptr, false));
  service.GetRouteInstances()->Get(id)->calculationMode = 0;
  EXPECT_TRUE(listener.Calls().empty());
  // One landmark is enough: guidance computes from the current position.
  CLandmarkListImpl one;
  one.Append(At(1.5805, 42.5343));
  ProgressRecorder computed;
  ASSERT_EQ(0, service.StartNavigation(one, preferences, nullptr, &listener, &computed));
  const uint32 guided = nav().GetRouteIndex();
  EXPECT_NE(CNavigationSys::kNoRoute, guided);
  EXPECT_EQ(int32(kMapId), service.GetRouteMapId(guided));
  EXPECT_EQ(1, service.GetRouteInstanceData(guided)->GetWaypoints()->GetCount());
  EXPECT_EQ(-10, service.StartNavigation(one, preferences, nullptr, &listener, nullptr));
  service.StopNavigation();
  EXPECT_EQ((std::vector<std::string>{"NavigationError -3"}), listener.Events());
  EXPECT_EQ(nullptr, service.GetRouteInstanceData(guided)) << "the run's own instance went with its handle";
}

// A route's listener of its traffic.
using RouteTrafficRecorder = wayline_test::RouteListenerRecorder;

TEST_F(GuidanceServiceTest, ASimulationDrivesTheRouteAndTakesItsSpeedsPausesAndResumes) {
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  uint32 shown[] = {id};
  ASSERT_TRUE(service.SyncRouteDrawings(shown, 1, false));
  RouteTrafficRecorder traffic;
  ASSERT_TRUE(service.SetRouteListener(id, &traffic));
  EXPECT_FALSE(service.SetRouteListener(id + 100, &traffic));
  service.GetRouteInstances()->Get(id)->totalDelay = 42;
  ASSERT_EQ(0, service.StartSimulation(Route(), &listener, nullptr, false));
  EXPECT_TRUE(service.IsSimulationActive());
  EXPECT_FALSE(service.IsNavigationActive()) << "a simulation is not guidance";
  EXPECT_EQ(2, service.GetRouteInstances()->Get(id)->calculationMode);
  CRouteImpl asked;
  EXPECT_EQ(0, service.GetSimulatedRoute(asked));
  EXPECT_EQ(-11, service.GetGuidedRoute(asked));
  EXPECT_EQ(service.GetRoute(id), service.GetTripTour().GetRouteDrawingData());

  struct Speed {
    double set;
    int answer;
    double stored;
  } speeds[] = {{-1.0, 0, -1.0}, {0.0, 0, double(0.0001f)}, {5000.0, 0, 1000.0}, {12.5, 0, 12.5}, {-2.0, -15, 12.5}};
  for (const Speed& s : speeds) {
    SCOPED_TRACE(s.set);
    EXPECT_EQ(s.answer, service.SetSimulationSpeed(s.set));
    EXPECT_EQ(s.stored, service.GetSimulationSpeed());
  }
  EXPECT_EQ(20, service.GetMaxSimulationSpeedFactor());
  for (int factor : {1, 2, 7, 20}) {
    EXPECT_EQ(0, service.SetSimulationSpeedFactor(factor));
    EXPECT_EQ(factor, service.GetSimulationSpeedFactor());
  }
  EXPECT_EQ(0, service.SetSimulationSpeedFactor(0));
  EXPECT_EQ(0, service.GetSimulationSpeedFactor()) << "the smallest factor 0.00001";
  ASSERT_EQ(0, service.SetSimulationSpeedFactor(2));
  ASSERT_EQ(0, service.SetSimulationSpeed(-1.0));

  // The fly-over moves the vehicle on its timer; guidance follows it.
  const CTripTour& tour = service.GetTripTour();
  for (int i = 0; i < 12; ++i) Tick(950);
  EXPECT_TRUE(tour.IsMoving());
  const TQ7::TAdvancedLocation moved = tour.GetLocation();
  EXPECT_EQ(3, moved.locationKind);
  EXPECT_GT(listener.Count("NavigationInfo"), 0u);
  // A second after the start the route's listener heard its total delay.
  ASSERT_FALSE(traffic.changes.empty());
  EXPECT_EQ(42, traffic.changes.back());
  EXPECT_EQ(1, std::count(traffic.changes.begin(), traffic.changes.end(), 42));

  EXPECT_EQ(0, service.PauseSimulation());
  EXPECT_TRUE(service.IsSimulationPaused());
  EXPECT_TRUE(service.IsSimulationActive());
  EXPECT_EQ(0, service.ResumeSimulation());
  EXPECT_EQ(-1, service.ResumeSimulation()) << "already running";

  service.StopSimulation();
  EXPECT_FALSE(service.IsSimulationActive());
  EXPECT_EQ("NavigationError -3", listener.Events().back());
  EXPECT_EQ(0, service.GetRouteInstances()->Get(id)->calculationMode);
  EXPECT_EQ(-1, service.PauseSimulation()) << "nothing to pause";
  // A stopped tour starts afresh on resume, but is not yet moving.
  EXPECT_EQ(-4, service.ResumeSimulation());
  EXPECT_TRUE(service.IsSimulationActive());
  service.StopSimulation();
  ExpectBracketed(listener);
}

// A stopped navigation or simulation gives the route its start back: the
// start waypoint put back into the list stands at the start of the route's
// first link (the shown route's links are in map units by then), and the
// drawn first link is cut there again.
TEST_F(GuidanceServiceTest, AStopPutsTheRoutesStartBackWhereTheRouteBegins) {
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  uint32 shown[] = {id};
  ASSERT_TRUE(service.SyncRouteDrawings(shown, 1, false));
  CRoutingEngine* engine = service.GetRouteInstanceData(id);
  CRouteDrawingData* drawing = service.GetRoute(id);
  ASSERT_NE(nullptr, engine);
  ASSERT_NE(nullptr, drawing);
  const vec2i start = engine->GetWaypoints()->GetWaypoint(0)->GetPosition();
  ASSERT_LT(std::abs(start.x - 152180), 100) << "Andorra la Vella's centre";
  ASSERT_LT(std::abs(start.y - 4250630), 100);
  const int32 count = engine->GetWaypoints()->GetCount();
  auto near = [&](const vec2i& p) { return std::hypot(double(p.x - start.x), double(p.y - start.y)) < 300.0; };

  struct Run {
    const char* name;
    std::function<int()> start;
    std::function<void()> stop;
  } runs[] = {
      {"navigation", [&] { return service.StartNavigation(Route(), nullptr, &listener, nullptr, false); },
       [&] { service.StopNavigation(); }},
      {"simulation", [&] { return service.StartSimulation(Route(), &listener, nullptr, false); },
       [&] { service.StopSimulation(); }},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(0, r.start());
    EXPECT_EQ(count - 1, engine->GetWaypoints()->GetCount()) << "the start is taken out while it runs";
    for (int i = 0; i < 3; ++i) Tick(300);
    r.stop();
    for (int i = 0; i < 2; ++i) Tick(100);
    ASSERT_EQ(count, engine->GetWaypoints()->GetCount());
    const vec2i back = engine->GetWaypoints()->GetWaypoint(0)->GetPosition();
    EXPECT_TRUE(near(back)) << back.x << ", " << back.y << " for " << start.x << ", " << start.y;
    const CPathLinkArray* links = drawing->GetPathLinks();
    ASSERT_TRUE(links && !links->empty());
    vec2i a, b;
    int32 from = 0, to = 0, values[2] = {0, 0};
    ASSERT_TRUE(drawing->GetWaypointClip(int32(links->size()) - 1, a, b, from, to, values));
    ASSERT_NE(TLinkWaypointClip::kNone, from) << "the first link is cut at the start";
    const vec2i cut = drawing->ClipToMap(a);
    EXPECT_TRUE(near(cut)) << cut.x << ", " << cut.y;
  }
}

TEST_F(GuidanceServiceTest, AStartTheFlyOverRefusesKeepsTheCallersRoute) {
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  // A tour already on its way (started by itself, outside any run: no
  // route bound, so no waypoints to take).
  ASSERT_EQ(0, service.GetTripTour().StartFly(false));
  service.GetTripTour().TimerEvent();
  ASSERT_TRUE(service.GetTripTour().IsRunning());
  EXPECT_EQ(-10, service.StartSimulation(Route(), &listener, nullptr, false));
  EXPECT_EQ(CNavigationSys::kNoRoute, nav().GetRouteIndex()) << "the navigation system keeps no route";
  EXPECT_EQ(nullptr, service.GetNavigationListener());
  EXPECT_NE(nullptr, service.GetRouteInstanceData(id)) << "the caller's route stays";
  EXPECT_EQ(0, service.GetRouteInstances()->Get(id)->calculationMode);
  service.GetTripTour().StopFly(false);
}

TEST_F(GuidanceServiceTest, ADriveAlongLandmarksCalculatesThenSimulatesInOneProgressRange) {
  CNavigationService& service = navigation();
  for (const auto& p : std::vector<std::pair<double, double>>{{1.5218, 42.5063}, {1.5805, 42.5343}})
    three.Append(At(p.first, p.second));
  CNavigationService::CWaypointSimulation& drive = service.GetWaypointSimulation();
  ASSERT_EQ(0, service.StartSimulation(three, preferences, &listener, &progress));
  EXPECT_EQ(1, drive.GetState());
  EXPECT_EQ(-10, service.StartSimulation(three, preferences, &listener, &progress)) << "one drive at a time";
  EXPECT_EQ(1, drive.GetState());
  ASSERT_TRUE(TickUntil([&] { return drive.GetState() != 1; }));
  EXPECT_EQ(2, drive.GetState()) << "the route came and its simulation started";
  EXPECT_TRUE(service.IsSimulationActive());
  for (int32 p : progress.Percentages()) EXPECT_LE(p, 50) << "the calculation's half";
  EXPECT_EQ(0u, progress.Count("NotifyComplete"));
  // The simulation's half: 0 -> 50, 100 -> 100.
  drive.NotifyProgress(0);
  drive.NotifyProgress(100);
  const std::vector<int32> all = progress.Percentages();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(50, all[all.size() - 2]);
  EXPECT_EQ(100, all.back());
  service.StopSimulation();
  EXPECT_EQ(0, drive.GetState());
  EXPECT_EQ("NavigationError -3", listener.Events().back());
}

TEST_F(GuidanceServiceTest, ADriveAlongLandmarksEndsWhenItsRouteFailsOrIsCancelled) {
  CNavigationService& service = navigation();
  three.Append(At(1.5218, 42.5063));
  three.Append(At(1.5805, 42.5343));
  CNavigationService::CWaypointSimulation& drive = service.GetWaypointSimulation();
  // The calculation's half: 100 -> 50, 1 -> 1 (a half rounds up), 0 -> 0.
  ASSERT_EQ(0, drive.Start(three, preferences, &listener, &progress));
  for (int v : {100, 1, 0}) drive.NotifyProgress(v);
  EXPECT_EQ((std::vector<int32>{50, 1, 0}), progress.Percentages());
  // Cancelled while calculating: -3 and the calculation ends here.
  bool notCalculating = true;
  drive.Cancel(notCalculating);
  EXPECT_FALSE(notCalculating);
  EXPECT_EQ((std::vector<std::string>{"NavigationError -3"}), listener.Events());
  EXPECT_EQ(0, drive.GetState());
  Ticks(20);
  // A calculation reported done without a route: -1 and -18.
  NavigationRecorder second;
  ProgressRecorder secondProgress;
  ASSERT_EQ(0, drive.Start(three, preferences, &second, &secondProgress));
  drive.NotifyComplete(0, nullptr);
  EXPECT_EQ((std::vector<std::string>{"NotifyStart 1", "NotifyComplete -1"}), secondProgress.Lines());
  EXPECT_EQ((std::vector<std::string>{"NavigationError -18"}), second.Events());
  EXPECT_EQ(0, drive.GetState());
  service.CancelRouteCalculation(&drive);
  Ticks(20);
  // Idle: progress passes through unchanged to a listener still held.
  drive.NotifyProgress(37);
  EXPECT_EQ(2u, secondProgress.Calls().size()) << "both listeners were forgotten";
}

TEST_F(GuidanceServiceTest, RemovingTheMapEndsTheGuidedRunWithMinusThirteen) {
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  ASSERT_EQ(0, service.StartNavigation(Route(), nullptr, &listener, nullptr, false));
  service.OnMapRemoved(kMapId + 1);
  EXPECT_TRUE(listener.Events().empty()) << "a map no route uses";
  const uint32 before = Instances();
  ASSERT_GE(before, 2u);
  service.OnMapRemoved(kMapId);
  EXPECT_EQ((std::vector<std::string>{"NavigationError -13"}), listener.Events());
  EXPECT_EQ(-13, service.GetLastNavigationError());
  EXPECT_EQ(0u, Instances());
  EXPECT_EQ(-1, nav().GetEngineMapId());
}

}  // namespace
}  // namespace jsr_test

namespace jsr_test {
namespace {

std::u16string Text(const tq7PWString& t) { return t.GetString() ? std::u16string(t.GetString()) : std::u16string(); }

TEST_F(GuidanceServiceTest, TheRoutesInstructionsNameTheirWaypointsAndAnswerTheirPrompts) {
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  CRoutingEngine* engine = service.GetRouteInstanceData(id);
  const uint32 count = uint32(engine->GetPathSegmentSize());
  ASSERT_GT(count, 3u);
  // One past the last: -15, the fallback text and the route's waypoints in
  // the log.
  TPathSegmentData* record = nullptr;
  EXPECT_EQ(-15, service.GetInstructionData(record, id, count));
  const size_t mark = log().lines.size();
  tq7PWString text(u"before");
  service.GetTurnInstruction(text, id, count);
  EXPECT_EQ(u"", Text(text));
  EXPECT_EQ(1, LogSince(mark, "Error while processing route instruction " + std::to_string(count) +
                                  " from route with " + std::to_string(count) + " segments"));
  EXPECT_EQ(1, LogSince(mark, "Error -15. Problematic route - no of waypoints 3"));
  EXPECT_EQ(3, LogSince(mark, ". Longitude "));

  // The arrivals: at the intermediate waypoint its name, at the
  // destination the turn text followed by its name.
  CPathSegmentArray& segments = engine->GetPathSegmentArray();
  int32 atWaypoint = -1, atDestination = -1;
  for (uint32 i = 0; i < count; ++i) {
    if (segments[i].m_nTurnID == 21) atWaypoint = int32(i);
    if (segments[i].m_nTurnID == 22) atDestination = int32(i);
  }
  ASSERT_GE(atWaypoint, 0);
  ASSERT_GE(atDestination, 0);
  auto nameOf = [&](int32 index) {
    const int32 w = engine->GetPathLinkArray()[uint32(segments[uint32(index)].m_nLinkArrayID)].m_nWayPointNum;
    tq7PWString name;
    CNavigationService::GetWaypointName(*engine->GetWaypoints()->GetWaypoint(w), name, false);
    return Text(name);
  };
  service.GetTurnInstruction(text, id, uint32(atWaypoint));
  EXPECT_EQ(nameOf(atWaypoint) + u".", Text(text));
  tq7PWString built;
  ASSERT_TRUE(engine->GetInstructionText(built, 1, atDestination, nullptr, nullptr));
  service.GetTurnInstruction(text, id, uint32(atDestination));
  EXPECT_EQ(Text(built) + nameOf(atDestination) + u".", Text(text));
  EXPECT_FALSE(Text(built).empty());
  tq7PWString street;
  service.GetInstructionStreetName(street, id, 1);
  EXPECT_EQ(Text(segments[1].m_wszRoad), Text(street));
  EXPECT_EQ(1u, service.GetInstructionFlags(id, uint32(atDestination)) & 3) << "no bit 1 at the destination";
  EXPECT_EQ(0, service.GetDistanceToDestination(id, count - 1));
  EXPECT_EQ(service.GetRouteLength(id), service.GetDistanceToDestination(id, 0) +
                                            service.GetInstructionDistanceFromStart(id, 0));

  // The prompts by manoeuvre code (the record's code and exit set here).
  struct Prompt {
    uint32 code;
    int32 exit;
    std::vector<uint16> ids;
  } prompts[] = {
      {40, 3, {24, 62, 40}}, {40, 9, {24, 62, 37}}, {40, 0x7FFFFFFF, {24, 62}}, {40, 0, {24, 62, 37}},
      {40, -1, {24, 62, 37}}, {40, 1, {24, 62, 38}}, {40, 7, {24, 62, 44}}, {21, 0, {24, 27}}, {22, 0, {24, 4}},
      {24, 0, {24, 92}},     {25, 0, {24, 93}},     {26, 0, {24, 91}},        {27, 0, {24, 90}}, {28, 0, {24, 88}},
      {29, 0, {24, 89}},     {30, 0, {24, 37}},     {34, 0, {24, 37}},        {38, 0, {24, 37}}, {39, 0, {24, 37}},
      {32, 0, {24, 61}},     {33, 0, {24, 61}},     {41, 0, {24, 85}},        {42, 0, {24, 98}}, {43, 0, {24, 99}},
      {46, 0, {24, 97}},     {47, 0, {24, 96}},     {48, 0, {24, 87}},        {49, 0, {24, 86}}, {23, 0, {24}},
      {31, 0, {24}},         {35, 0, {24}},         {36, 0, {24}},            {37, 0, {24}},     {44, 0, {24}},
      {45, 0, {24}},         {20, 0, {24}},         {50, 0, {24}},
  };
  TPathSegmentData& middle = segments[1];
  const TPathSegmentData kept = middle;
  for (const Prompt& p : prompts) {
    SCOPED_TRACE(testing::Message() << "code " << p.code << " exit " << p.exit);
    middle.m_nTurnID = p.code;
    middle.m_nRAExitNumber = p.exit;
    tq7std::vector<uint16> ids;
    ASSERT_TRUE(service.GetInstructionPromptIds(ids, id, 1));
    EXPECT_EQ(p.ids, std::vector<uint16>(ids.begin(), ids.end()));
  }
  tq7std::vector<uint16> none;
  none.push_back(1);
  EXPECT_FALSE(service.GetInstructionPromptIds(none, id, count));
  EXPECT_TRUE(none.empty());
  // The application that shows waypoint turns: a destination that is not
  // the last instruction has its own icon.
  middle.m_nTurnID = 22;
  int32 exit = 0;
  EXPECT_EQ(6034, service.GetInstructionIconId(id, 1, exit));
  tq7Platform::SetProductCode(uint16(CNavigationInfo::kWaypointIconApp));
  EXPECT_EQ(6035, service.GetInstructionIconId(id, 1, exit));
  middle.m_nTurnID = 21;
  EXPECT_EQ(6036, service.GetInstructionIconId(id, 1, exit));
  tq7Platform::SetProductCode(uint16(0));
  EXPECT_EQ(-1, service.GetInstructionIconId(id, count, exit));
  middle = kept;
}

// The instruction's details: where it lies, the leg it ends, its junction
// picture, signpost and lanes; an absent instruction clears them all.
TEST_F(GuidanceServiceTest, AnInstructionAnswersItsPositionLegPictureSignpostAndLanes) {
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  CRoutingEngine* engine = service.GetRouteInstanceData(id);
  CPathSegmentArray& segments = engine->GetPathSegmentArray();
  const uint32 count = uint32(segments.size());
  // The first instruction lies at the start, the last at the destination
  // (degrees, within about 300 m).
  tq7ApiImpl::TCoordinates at;
  service.GetInstructionPosition(at, id, 0);
  EXPECT_NEAR(42.5063, at.GetLatitude(), 0.003);
  EXPECT_NEAR(1.5218, at.GetLongitude(), 0.004);
  service.GetInstructionPosition(at, id, count - 1);
  EXPECT_NEAR(42.5343, at.GetLatitude(), 0.003);
  EXPECT_NEAR(1.5805, at.GetLongitude(), 0.004);
  service.GetInstructionPosition(at, id, count);
  EXPECT_FALSE(at.IsValid());
  // A path position's turn and its manoeuvre point, in map units.
  int32 turn = 0;
  vec3 point;
  ASSERT_TRUE(service.GetTurnPoint(id, int32(count - 1), turn, point));
  EXPECT_EQ(int32(count - 1), turn);
  EXPECT_NEAR(Units(1.5805), point.x, 400);
  EXPECT_NEAR(Units(42.5343), point.z, 400);
  EXPECT_FALSE(service.GetTurnPoint(id, int32(count), turn, point));
  EXPECT_FALSE(service.GetTurnPoint(id + 100, 0, turn, point));
  // Legs: before the intermediate waypoint the next one is the waypoint,
  // after it the destination.
  uint32 arrival = count;
  for (uint32 i = 1; i + 1 < count && arrival == count; ++i)
    if (segments[i].m_nNextWpSeg == int32(i)) arrival = i;
  ASSERT_LT(arrival, count) << "the instruction ending the first leg";
  EXPECT_EQ(service.GetInstructionDistanceFromStart(id, arrival), service.GetDistanceToNextWaypoint(id, 0));
  EXPECT_EQ(service.GetInstructionTimeFromStart(id, arrival), service.GetTimeToNextWaypoint(id, 0));
  EXPECT_EQ(service.GetDistanceToDestination(id, arrival + 1), service.GetDistanceToNextWaypoint(id, arrival + 1));
  EXPECT_EQ(-1, service.GetDistanceToNextWaypoint(id, count));
  // The junction picture, signpost and lanes of an instruction given them.
  TPathSegmentData& turnRecord = segments[1];
  const TPathSegmentData kept = turnRecord;
  CAbstractGeometryItemRecord arm;
  turnRecord.m_AbstractGeometry.m_arrItems.push_back(arm);
  turnRecord.m_AbstractGeometry.m_arrItems.push_back(arm);
  turnRecord.m_wszSign = tq7PWString(u"Encamp");
  CAbstractGeometry geometry;
  service.GetInstructionGeometry(geometry, id, 1);
  EXPECT_EQ(uint32(kept.m_AbstractGeometry.m_arrItems.size()) + 2, geometry.GetItemCount());
  CSignpostDetails signpost;
  tq7PWString street;
  service.GetInstructionSignpost(signpost, street, id, 1);
  EXPECT_EQ(Text(turnRecord.m_wszName), Text(street));
  EXPECT_GT(signpost.GetItemCount(), 0u) << "the sign's direction";
  tq7std::vector<CLaneDetailsRecord> lanes;
  tq7PWString advice(u"before");
  service.GetInstructionLaneInfo(lanes, advice, id, 1);
  EXPECT_TRUE(lanes.empty()) << "the instruction has no lanes";
  EXPECT_EQ(u"", Text(advice)) << "the fallback text";
  turnRecord.m_arrLaneDetails.push_back(CLaneDetailsRecord());
  service.GetInstructionLaneInfo(lanes, advice, id, 1);
  EXPECT_EQ(1u, lanes.size());
  // An absent instruction: all cleared.
  service.GetInstructionGeometry(geometry, id, count);
  EXPECT_EQ(0u, geometry.GetItemCount());
  service.GetInstructionSignpost(signpost, street, id, count);
  EXPECT_EQ(0u, signpost.GetItemCount());
  service.GetInstructionLaneInfo(lanes, advice, id, count);
  EXPECT_TRUE(lanes.empty());
  turnRecord = kept;
}

}  // namespace
}  // namespace jsr_test

#include "Navigation/andorra_drive.h"
#include "Platform/TQ7Time.h"
#include "support/fake_position_source.h"
#include "support/nmea_reader.h"
#include "support/nmea_writer.h"
#include "support/alarm_listener.h"

namespace jsr_test {
namespace {

int64& ReplayNow() {
  static int64 now = 0;
  return now;
}
int64 ReadReplayNow() { return ReplayNow(); }

// The GGA and RMC sentences of one fix at 36 km/h (time of day in seconds).
std::string NmeaOf(const andorra_drive::Fix& f, int second) {
  return wayline_test::NmeaOf(f.y / 100000.0, f.x / 100000.0, 10.0, f.heading, second);
}

class GuidedReplayTest : public GuidanceServiceTest {
 protected:
  void SetUp() override {
    GuidanceServiceTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    ReplayNow() = int64(1554642000) * 1000000;
    wayline_test::SetNowFunction(&ReadReplayNow);
    engine->GetSensorSys().SetPositionSource(&positions);
  }
  void TearDown() override {
    engine->GetSensorSys().SetPositionSource(nullptr);
    wayline_test::SetNowFunction(nullptr);
    GuidanceServiceTest::TearDown();
  }
  // Fixes every 10 m along the calculated route.
  std::vector<andorra_drive::Fix> RouteTrack() {
    CRoutingEngine* routing = navigation().GetRouteInstanceData(id);
    std::vector<vec2i> line;
    EXPECT_TRUE(routing && navigation().GetRoute(id)->GetRoutePoints(line, routing->GetPathLinkSize() - 1, 0));
    return DriveAlong(line);
  }
  // Fixes every 10 m along a route polyline.
  static std::vector<andorra_drive::Fix> DriveAlong(const std::vector<vec2i>& line) {
    std::vector<std::pair<int32_t, int32_t>> points;
    for (const vec2i& p : line) points.push_back({p.x, p.y});
    return andorra_drive::Resample(points, 10.0);
  }
  // One fix a second: its NMEA text read back, delivered by the position
  // source and taken in by the sensor system on the engine's tick.
  void Drive(const andorra_drive::Fix& f) {
    wayline_test::NmeaReader reader;
    reader.FeedText(NmeaOf(f, second++));
    ASSERT_FALSE(reader.fixes.empty());
    const wayline_test::NmeaFix& n = reader.fixes.back();
    ReplayNow() += 1000000;
    wayline_test::GpsFix l;
    l.latitude = n.lat;
    l.longitude = n.lon;
    l.hasSpeed = n.hasSpeed;
    l.speed = float(n.speedMs);
    l.hasHeading = n.hasTrack;
    l.heading = float(n.track);
    l.fixTime = l.deviceTime = ReplayNow();
    l.timeValid = l.hasPositionStatus = l.hasAccuracy = l.validFix = true;
    l.satellites = n.satellites;
    l.accuracy = 5.0f;
    positions.Deliver(l);
    engine->GetSensorSys().SensorDataUpdate();
    Ticks(4, 250);
    // A computation guidance asked for ends before the next fix (it takes
    // milliseconds on the worker).
    const uint32 guided = scene().GetNavigationSys().GetRouteIndex();
    ASSERT_TRUE(TickUntil([&] { return navigation().GetStatus(guided) <= 0; }));
  }
  // Makes service the engine's map service (null: the one before).
  void ShowMapService(CMapService* service) {
    TStaticDataLinks links;
    links.engine = CStaticData::GetEngine();
    links.sceneMgr = CStaticData::GetSceneMgr();
    links.renderer = CStaticData::GetRenderer();
    links.labelMgr = CStaticData::GetLabelMgr();
    links.jsrServer = CStaticData::GetJSRServer();
    if (service && !shownBefore) shownBefore = CStaticData::GetMapService();
    links.mapService = service ? service : shownBefore;
    CStaticData::SetEngineLinks(links);
  }
  CMapService* shownBefore = nullptr;
  wayline_test::FakePositionSource positions;
  int second = 10 * 3600;
};

// A drive along the guided route, shown on the map as an application
// shows it, that leaves it for 400 m and comes back: guidance matches the
// fixes to the route's path links in route order, hears the drive leave the
// route (the recomputation from the vehicle's position runs through the
// command queue on the instance's worker) and come back onto it.
TEST_F(GuidedReplayTest, ADriveAlongTheRouteIsMatchedLinkByLinkAndHearsItLeaveAndRejoin) {
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  uint32 shown[] = {id};
  ASSERT_TRUE(service.SyncRouteDrawings(shown, 1, false));
  CRoutingEngine* routing = service.GetRouteInstanceData(id);
  std::vector<vec2i> line;
  ASSERT_TRUE(service.GetRoute(id)->GetRoutePoints(line, routing->GetPathLinkSize() - 1, 0));
  const std::vector<andorra_drive::Fix> track = DriveAlong(line);
  ASSERT_GT(track.size(), 400u) << "a drive of kilometres";

  ASSERT_EQ(0, service.StartNavigation(Route(), nullptr, &listener, nullptr, false));
  const size_t mark = log().lines.size();
  const int32 links = int32(routing->GetPathLinkSize());
  auto heard = [this](const std::string& event) {
    const std::vector<std::string> events = listener.Events();
    return size_t(std::count(events.begin(), events.end(), event));
  };
  // Three kilometres on the first leg, then off the route.
  const size_t away = 300;
  std::vector<int32> matched;
  for (size_t i = 0; i < away; ++i) {
    Drive(track[i]);
    matched.push_back(nav().GetNearestPathLinkIndex());
  }
  // Path links are numbered from the destination: the drive meets them from
  // the highest down, each fix on a link of the route once the first fixes
  // have settled the match.
  for (size_t i = 5; i < away; ++i) {
    SCOPED_TRACE(testing::Message() << "fix " << i);
    ASSERT_GE(matched[i], 0);
    ASSERT_LT(matched[i], links);
    ASSERT_LE(matched[i], matched[i - 1]) << "links are met in route order";
  }
  EXPECT_EQ(links - 1, matched.front()) << "the drive starts on the route's first link";
  EXPECT_LT(matched.back() + 20, matched[5]) << "the drive moves on along the route";
  EXPECT_GE(listener.Count("NavigationInfo"), away) << "the information of every fix";
  EXPECT_EQ(0u, heard("OffRouteChanged 1"));
  EXPECT_EQ(0, LogSince(mark, "CNavigationService::RouteCalculation start")) << "on the route nothing is recomputed";

  // 400 m away from the route at a right angle, and back.
  const size_t onRoute = heard("OffRouteChanged 0");
  const andorra_drive::Fix at = track[away];
  const double side = (at.heading + 90.0) * M_PI / 180.0;
  for (int leg = 0; leg < 2; ++leg) {
    for (int k = 1; k <= 40; ++k) {
      const double metres = 10.0 * (leg == 0 ? k : 40 - k);
      andorra_drive::Fix f;
      f.x = at.x + metres * std::sin(side) / andorra_drive::MetresPerUnitEast(at.y);
      f.y = at.y + metres * std::cos(side) / andorra_drive::kMetresPerUnitNorth;
      f.heading = std::fmod(at.heading + (leg == 0 ? 90.0 : 270.0), 360.0);
      Drive(f);
    }
    if (leg == 0) {
      EXPECT_EQ(1u, heard("OffRouteChanged 1")) << "the drive left the route";
    }
  }
  for (size_t i = away; i < away + 40; ++i) Drive(track[i]);
  EXPECT_EQ(onRoute + 1, heard("OffRouteChanged 0")) << "back on the route";
  const int32 rejoined = nav().GetNearestPathLinkIndex();
  EXPECT_GE(rejoined, 0);
  EXPECT_LT(rejoined, int32(routing->GetPathLinkSize()));
  // Any computation guidance asked for went through the queue and ended.
  const int computations = LogSince(mark, "CNavigationService::RouteCalculation start");
  EXPECT_EQ(computations, LogSince(mark, "CNavigationService::RouteCalculation end with error code 0"));
  EXPECT_EQ(id, nav().GetRouteIndex()) << "guidance follows the route it was given";
  service.StopNavigation();
  EXPECT_EQ("NavigationError -3", listener.Events().back());
  ExpectBracketed(listener);
  if (std::getenv("SERVICE_HOST_DEMO")) {
    std::printf("guidance replay: %zu fixes, %zu information updates, %d computations through the queue\n", away + 120,
                listener.Count("NavigationInfo"), computations);
    for (const std::string& e : listener.Events()) std::printf("guidance heard %s\n", e.c_str());
    for (uint32 i = 0; i < uint32(routing->GetPathSegmentSize()); ++i) {
      tq7PWString text;
      service.GetTurnInstruction(text, id, i);
      tq7std::vector<uint16> ids;
      service.GetInstructionPromptIds(ids, id, i);
      std::string spoken;
      for (uint16 v : ids) spoken += " " + std::to_string(v);
      tq7PAString utf8(text.GetString());
      std::printf("guidance turn %u: %s (prompts%s)\n", i, utf8.GetString(), spoken.c_str());
    }
  }
}

// The displayed drawing of a guided route answers its polyline point by
// point with the path link of each, the tile levels it reads and culls
// with, its sizes and, while guidance runs on it, where the driven part
// ends: at the first point of the link the vehicle is matched to.
TEST_F(GuidedReplayTest, TheShownRoutesPolylineAnswersItsPointsLevelsSizesAndProgress) {
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  const uint32 absent = id + 50;
  vec2i p;
  int32 link = -7;
  uint32 shown[] = {id};
  ASSERT_TRUE(service.SyncRouteDrawings(shown, 1, false));
  CRoutingEngine* routing = service.GetRouteInstanceData(id);
  const int32 links = int32(routing->GetPathLinkSize());
  std::vector<vec2i> line;
  ASSERT_TRUE(service.GetRoute(id)->GetRoutePoints(line, links - 1, 0));
  ASSERT_GT(line.size(), size_t(links)) << "streets bend between their ends";

  EXPECT_EQ(uint32(links), service.GetRouteDrawingSize(id, false));
  EXPECT_EQ(uint32(line.size()), service.GetRouteDrawingSize(id, true));
  int32 previous = links - 1;
  for (uint32 i = 0; i < line.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(1, service.GetRouteDrawingPoint(id, i, p, link));
    ASSERT_EQ(line[i], p);
    ASSERT_LE(link, previous) << "from the start to the destination";
    ASSERT_GE(link, 0);
    const recti& box = routing->GetPathLinkArray()[uint32(link)].m_rcLinkBounds;
    // the path link's bounds (map units) hold its points; waypoint clips
    // lie on the link
    ASSERT_TRUE(p.x >= box.left - 1 && p.x <= box.right + 1 && p.y >= std::min(box.top, box.bottom) - 1 &&
                p.y <= std::max(box.top, box.bottom) + 1)
        << p.x << "," << p.y << " link " << link;
    previous = link;
  }
  EXPECT_EQ(0, previous) << "the polyline ends on the destination's link";
  EXPECT_EQ(0, service.GetRouteDrawingPoint(id, uint32(line.size()), p, link));

  const int32 level = service.GetRouteDrawingLevel(id, false);
  const int32 culling = service.GetRouteDrawingLevel(id, true);
  EXPECT_GE(level, 3) << "the streets' detailed tiles";
  EXPECT_EQ(level - 3, culling);

  EXPECT_EQ(0, service.GetRouteDrawingProgressIndex(id)) << "no guidance: nothing driven";
  const std::vector<andorra_drive::Fix> track = DriveAlong(line);
  ASSERT_EQ(0, service.StartNavigation(Route(), nullptr, &listener, nullptr, false));
  EXPECT_EQ(0, service.GetRouteDrawingProgressIndex(id)) << "no fix yet";
  for (size_t i = 0; i < 150; ++i) Drive(track[i]);
  const int32 at = nav().GetNearestPathLinkIndex();
  ASSERT_GE(at, 0);
  ASSERT_LT(at, links - 1) << "the drive has left the first link";
  const int32 progress = service.GetRouteDrawingProgressIndex(id);
  ASSERT_GT(progress, 0);
  ASSERT_LT(progress, int32(line.size()));
  ASSERT_EQ(1, service.GetRouteDrawingPoint(id, uint32(progress), p, link));
  EXPECT_LE(link, at) << "the first point not driven lies on the vehicle's link or after it";
  ASSERT_EQ(1, service.GetRouteDrawingPoint(id, uint32(progress - 1), p, link));
  EXPECT_GT(link, at) << "the point before it lies on a driven link";
  service.StopNavigation();
  EXPECT_EQ(0, service.GetRouteDrawingProgressIndex(id)) << "guidance stopped";

  EXPECT_EQ(0, service.GetRouteDrawingPoint(absent, 0, p, link));
  EXPECT_EQ(-1, service.GetRouteDrawingLevel(absent, true));
  EXPECT_EQ(0, service.GetRouteDrawingProgressIndex(absent));
  EXPECT_EQ(0u, service.GetRouteDrawingSize(absent, true));
}

// The favourites of a guided drive as an alarm service of the client hears
// them: each check of the engine's 800 ms timer (ticked by the host) hands
// the listener the landmarks ahead within the alarm distance, nearest first.
using AlarmReports = wayline_test::AlarmRecorder;

class GuidedAlarmTest : public GuidedReplayTest {
 protected:
  void SetUp() override {
    GuidedReplayTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    MakeResourceFiles();
    alarm = client().CreateAlarmService();
    ASSERT_NE(nullptr, alarm);
    // the checks run over a drawn map view (the engine's map controller)
    view = client().CreateMapService(nullptr);
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(0, view->AttachRenderingArea(&context, 0));
    view->ActivateView();
    ASSERT_NE(nullptr, engine->GetMapController());
    ASSERT_TRUE(scene().SelectMap(kMapId) || scene().GetCurrentMap() != nullptr);
  }
  void TearDown() override {
    if (alarm) {
      alarm->SetListener(nullptr);
      client().ReleaseAlarmService(alarm);
    }
    if (view) client().ReleaseMapService(view);
    GuidedReplayTest::TearDown();
  }
  // A persistent store "Favourites" holding the named places; its id.
  int32 Favourites(const std::vector<std::pair<std::string, andorra_drive::Fix>>& places) {
    CLandmarkStoreMgr& stores = client().GetLandmarkStoreMgr();
    const int32 store = stores.CreateLandmarkStore(tq7ApiImpl::TStringImpl(u"Favourites"),
                                                   tq7Api::ILandmarkStoreManager::EPublic, -1, nullptr);
    EXPECT_GT(store, 0);
    tq7Api::ILandmarkStore* s = stores.OpenLandmarkStore(store);
    EXPECT_NE(nullptr, s);
    if (!s) return store;
    for (const auto& p : places) {
      CJSRLandmark l;
      const std::u16string name(p.first.begin(), p.first.end());
      l.SetName(name.c_str());
      l.SetPosition(p.second.y / 100000.0, p.second.x / 100000.0);
      EXPECT_EQ(0, s->AddLandmark(l, -1));
    }
    stores.ReleaseLandmarkStore(s);
    return store;
  }
  static double Metres(const andorra_drive::Fix& a, const andorra_drive::Fix& b) {
    const double e = (b.x - a.x) * andorra_drive::MetresPerUnitEast(a.y);
    const double n = (b.y - a.y) * andorra_drive::kMetresPerUnitNorth;
    return std::sqrt(e * e + n * n);
  }
  CAlarmService* alarm = nullptr;
  CMapService* view = nullptr;
  wayline_test::SizedGLContext context{480, 800};
};

// The guided drive over a drawn map view (the engine's map controller).
class GuidedMapViewTest : public GuidedAlarmTest {};

// A guided drive on a handset (display variant 16) with the route shown on
// the current map view: each frame draws the driven part in the passed
// colour and the rest in the fill colour, and the two meet at the vehicle,
// on the segment of its link that guidance matched it to, however far into
// a link of many points the vehicle has come.
TEST_F(GuidedMapViewTest, TheDrivenPartOfTheShownRouteEndsWhereTheVehicleIs) {
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  tq7Platform::SetAppVariant(16);
  const uint32 kFill = 0xFF0000FFu, kOutline = 0xFFFFFFFFu, kPassed = 0xFF00FF00u;
  ASSERT_EQ(1, view->SetMap(kMapId));
  server->SetCurrentMapService(view);
  view->GetRoutesCollection()->AddRoute(Route(), kFill, kOutline, kPassed, 0, -1, nullptr, 0, 0, 0);
  const std::vector<andorra_drive::Fix> track = RouteTrack();
  ASSERT_GT(track.size(), 300u);
  ASSERT_EQ(0, service.StartNavigation(Route(), nullptr, &listener, nullptr, false));
  CRouteDrawingData* drawing = service.GetRoute(id);
  ASSERT_NE(nullptr, drawing);
  route_fakes::RecordingCanvas canvas;
  int splits = 0, atVehicle = 0, intoLink = 0;
  for (size_t i = 0; i < 300; ++i) {
    Drive(track[i]);
    if (i < 5) continue;  // the first fixes settle the match
    SCOPED_TRACE(testing::Message() << "fix " << i);
    vec2i vehicle(0, 0);
    scene().GetNavigationSys().GetCurrentPosition(&vehicle);
    const int32 k = drawing->GetVehicleLink();
    ASSERT_GE(k, 0) << "guidance follows the route";
    // The view over the vehicle, as the frame before the route's culling
    // sets it.
    scene().MoveCameraTo(vehicle, 300.f, true);
    engine->GetMapController()->UpdateView(false);
    service.UpdateRouteDrawing();
    ASSERT_TRUE(drawing->HasCurrentState());
    auto built = drawing->GetCurrentState()->routeLinks.find(k);
    ASSERT_TRUE(built != drawing->GetCurrentState()->routeLinks.end()) << "the vehicle's link is in view";
    const CLink* geometry = built->second->m_pGeometry;
    ASSERT_NE(nullptr, geometry);
    canvas.lines.clear();
    // The frame's route pass on a recording canvas in the GL side's place.
    IRouteCanvas* gl = scene().GetRouteCanvas();
    scene().SetRouteCanvas(&canvas);
    const int32 drawn = service.DrawRoute();
    scene().SetRouteCanvas(gl);
    ASSERT_EQ(1, drawn);
    // The two-point pieces on either side of the split point.
    const vec2i* foot = nullptr;
    for (size_t l = 0; l + 1 < canvas.lines.size(); ++l) {
      const auto& a = canvas.lines[l];
      const auto& b = canvas.lines[l + 1];
      if (a.colour == kPassed && b.colour == kFill && a.points.size() == 2 && b.points.size() == 2 &&
          a.points[1] == b.points[0])
        foot = &a.points[1];
    }
    // How far the vehicle is from the nearest point of its link.
    const vec2i* pts = geometry->GetPoints();
    double nearestVertex = 1e9;
    for (int32 q = 0; q < int32(geometry->GetNumPoints()); ++q)
      nearestVertex = std::min(nearestVertex, std::hypot(double(pts[q].x - vehicle.x), double(pts[q].y - vehicle.y)));
    if (!foot) {
      // A vehicle on a point of its link may leave the link unsplit (the
      // rounded foot point then lies at that point).
      EXPECT_LT(nearestVertex, 4.0) << "the route is split at the vehicle";
      continue;
    }
    ++splits;
    const double dx = foot->x / 32.0 - vehicle.x, dy = foot->y / 32.0 - vehicle.y;
    // (a vehicle cutting a bend may be matched to the segment after it)
    if (std::sqrt(dx * dx + dy * dy) < 8.0) ++atVehicle;
    // A vehicle well away from its link's first segment: there a split on
    // that segment would lie far from it.
    const double ex = pts[1].x - pts[0].x, ey = pts[1].y - pts[0].y, len2 = ex * ex + ey * ey;
    double t = len2 > 0 ? ((vehicle.x - pts[0].x) * ex + (vehicle.y - pts[0].y) * ey) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    if (std::hypot(pts[0].x + t * ex - vehicle.x, pts[0].y + t * ey - vehicle.y) > 12) ++intoLink;
  }
  EXPECT_GT(splits, 270) << "every frame away from the links' points splits the route";
  EXPECT_GE(atVehicle, splits * 98 / 100) << "the split point lies at the vehicle (within 8 map units)";
  EXPECT_GT(intoLink, 20) << "the drive comes past the first segments of links of many points";
  service.StopNavigation();
  server->SetCurrentMapService(nullptr);
  view->GetRoutesCollection()->Clear();
}

// A guided drive over a drawn map view: after every fix the attached view's
// last position is the vehicle position guidance shows, in degrees; while
// the application is in the background the display is not updated and the
// view keeps the position it had, though guidance goes on with the fixes.
TEST_F(GuidedMapViewTest, TheViewsLastPositionFollowsTheShownVehicleOutsideTheBackground) {
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  ASSERT_EQ(1, view->SetMap(kMapId));
  server->SetCurrentMapService(view);
  const std::vector<andorra_drive::Fix> track = RouteTrack();
  ASSERT_GT(track.size(), 100u);
  ASSERT_EQ(0, service.StartNavigation(Route(), nullptr, &listener, nullptr, false));
  const tq7Api::ICoordinates& last = view->GetLastPosition();
  auto expectShown = [&] {
    const vec2d shown = nav().GetGpsAndNav()->GetCurrentPosition();
    EXPECT_DOUBLE_EQ(shown.x / 100000.0, last.GetLongitude());
    EXPECT_DOUBLE_EQ(shown.y / 100000.0, last.GetLatitude());
    EXPECT_DOUBLE_EQ(0.0, last.GetAltitude());
  };
  size_t i = 0;
  for (; i < 40; ++i) {
    SCOPED_TRACE(testing::Message() << "fix " << i);
    Drive(track[i]);
    expectShown();
  }
  const double latitude = last.GetLatitude(), longitude = last.GetLongitude();
  ASSERT_TRUE(engine->Suspend());
  for (; i < 45; ++i) Drive(track[i]);
  const vec2d moved = nav().GetGpsAndNav()->GetCurrentPosition();
  EXPECT_NE(longitude, moved.x / 100000.0) << "guidance went on with the fixes";
  EXPECT_EQ(latitude, last.GetLatitude()) << "in the background";
  EXPECT_EQ(longitude, last.GetLongitude()) << "in the background";
  engine->Resume();
  Drive(track[i]);
  expectShown();
  EXPECT_NE(longitude, last.GetLongitude());
  service.StopNavigation();
  server->SetCurrentMapService(nullptr);
}

// The route computed by the service host, guided through the NMEA replay
// of a drive along it: favourites lie on the road ahead (single ones and a
// row of 24 places 10 m apart) and one well beside it. Every report of the
// timer's checks holds at most 20 landmarks in rank order, each within the
// alarm distance of the fix at which it is heard and ahead of it; a place
// passed is no longer heard; the row is cut to its 20 nearest.
TEST_F(GuidedAlarmTest, AGuidedDriveHearsTheFavouritesAheadOnItsRouteNearestFirst) {
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  const std::vector<andorra_drive::Fix> track = RouteTrack();
  const size_t fixes = 300;
  ASSERT_GT(track.size(), fixes);

  // places on the route (their fix index along the drive) and one aside
  std::map<std::string, size_t> on;
  std::vector<std::pair<std::string, andorra_drive::Fix>> places;
  for (size_t i : {40u, 90u, 140u}) {
    const std::string name = "stop " + std::to_string(i);
    on[name] = i;
    places.push_back({name, track[i]});
  }
  for (size_t k = 0; k < 24; ++k) {
    const std::string name = "row " + std::to_string(k + 10);  // names sort as their order on the road
    on[name] = 200 + k;
    places.push_back({name, track[200 + k]});
  }
  andorra_drive::Fix aside = track[90];
  aside.x += 900;  // some 740 m east of the road
  places.push_back({"aside", aside});
  const double distance = 250;

  AlarmReports reports;
  alarm->SetListener(&reports);
  ASSERT_EQ(0, alarm->SetAlarmDistance(distance));
  ASSERT_EQ(0, alarm->GetLandmarkStoresSelection().AddStore(Favourites(places)));
  ASSERT_EQ(0, service.StartNavigation(Route(), nullptr, &listener, nullptr, false));

  std::FILE* out = nullptr;
  if (const char* path = std::getenv("ALARM_DEMO_LOG")) out = std::fopen(path, "w");
  std::map<std::string, std::vector<size_t>> heardAt;  // fixes at which a place was heard
  std::map<std::string, double> closest;
  size_t full = 0;  // reports of 20
  for (size_t f = 0; f < fixes; ++f) {
    const size_t before = reports.reports.size();
    Drive(track[f]);
    ASSERT_FALSE(HasFatalFailure());
    for (size_t r = before; r < reports.reports.size(); ++r) {
      const AlarmReports::Report& report = reports.reports[r];
      SCOPED_TRACE(testing::Message() << "fix " << f);
      ASSERT_LE(report.names.size(), 20u);
      if (report.names.size() == 20) ++full;
      for (size_t i = 0; i < report.names.size(); ++i) {
        const std::string& name = report.names[i];
        if (out) {
          std::fprintf(out, "alarm %02d:%02d:%02d %s %.0f m\n", (second - 1) / 3600, (second - 1) / 60 % 60,
                       (second - 1) % 60, name.c_str(), report.distances[i]);
        }
        ASSERT_TRUE(on.count(name)) << name << " is not on the road";
        heardAt[name].push_back(f);
        if (!closest.count(name) || report.distances[i] < closest[name]) closest[name] = report.distances[i];
        if (i > 0) {
          EXPECT_LE(report.distances[i - 1], report.distances[i]) << "rank order";
        }
        EXPECT_LT(report.distances[i], distance) << name;
        // the fix the check saw is this one (or the one before it)
        const double from = std::min(Metres(track[f], track[on[name]]), Metres(track[f ? f - 1 : 0], track[on[name]]));
        EXPECT_LT(from, distance + 15) << name;
        EXPECT_NEAR(from, report.distances[i], 25) << name;
        EXPECT_LE(f, on[name] + 1) << name << " is behind the car";
      }
      // the row is cut to its nearest: the places heard follow each other
      // along the road, nearest first, none skipped
      std::vector<int> row;
      for (const std::string& n : report.names)
        if (n.compare(0, 4, "row ") == 0) row.push_back(std::stoi(n.substr(4)));
      for (size_t i = 1; i < row.size(); ++i) EXPECT_EQ(row[i - 1] + 1, row[i]) << "the row nearest first";
    }
  }
  if (out) std::fclose(out);
  EXPECT_GT(full, 0u) << "the row ahead fills the table";
  for (const auto& [name, at] : on) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(heardAt.count(name)) << "heard while ahead";
    EXPECT_LT(closest[name], 20.0) << "heard close up";
    EXPECT_LE(heardAt[name].back(), at + 1) << "never once passed";
  }
  EXPECT_FALSE(heardAt.count("aside"));
  service.StopNavigation();
}

// Ground metres of a map-unit offset at a latitude (east, north).
double GroundMetres(double dx, double dy, double y) {
  const double e = dx * andorra_drive::MetresPerUnitEast(y), n = dy * andorra_drive::kMetresPerUnitNorth;
  return std::sqrt(e * e + n * n);
}

// Ground metres from a point to a polyline of fixes, and the index of the
// nearest fix.
double MetresToLine(const andorra_drive::Fix& p, const std::vector<andorra_drive::Fix>& line, size_t* nearest) {
  double best = 1e18;
  for (size_t i = 0; i < line.size(); ++i) {
    const double d = GroundMetres(p.x - line[i].x, p.y - line[i].y, p.y);
    if (d < best) best = d, *nearest = i;
  }
  return best;
}

// The point metres to the left of a fix (its heading: clockwise from north).
andorra_drive::Fix LeftOf(const andorra_drive::Fix& f, double metres) {
  const double h = f.heading * M_PI / 180.0;
  andorra_drive::Fix out = f;
  out.x += -std::cos(h) * metres / andorra_drive::MetresPerUnitEast(f.y);
  out.y += std::sin(h) * metres / andorra_drive::kMetresPerUnitNorth;
  return out;
}

// Along the route (true) or straight ahead (false).
class AlongRouteAlarmTest : public GuidedAlarmTest, public testing::WithParamInterface<bool> {};

// A favourite 40 m beside the route 2 km from its start, and one 40 m
// beside a street off the route (some 200 m from it, outside the route's
// corridor), in a store and in the service's own list: along the route
// only the first is heard, the store's at its distance along the route
// from the fix; the trapezoid ahead hears both.
TEST_P(AlongRouteAlarmTest, TheRoutesCorridorHearsOnlyTheFavouriteBesideTheRoute) {
  const bool alongRoute = GetParam();
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  const std::vector<andorra_drive::Fix> track = RouteTrack();
  const size_t beside = 200, fixes = 215;
  ASSERT_GT(track.size(), fixes + 20);
  const andorra_drive::Fix first = LeftOf(track[beside], 40);

  // a point of a car street 160-230 m from the whole route whose foot on
  // the route lies 1.6-2.4 km along it; the favourite 40 m farther out
  andorra_drive::Fix off;
  bool found = false;
  for (const osmroads::Link& link : Network().links) {
    if (!Network().ways[link.way].car) continue;
    for (const auto& q : link.points) {
      andorra_drive::Fix p;
      p.x = q.first, p.y = q.second;
      size_t foot = 0;
      const double d = MetresToLine(p, track, &foot);
      if (d < 160 || d > 230 || foot < 160 || foot > 240) continue;
      const double dx = p.x - track[foot].x, dy = p.y - track[foot].y, m = GroundMetres(dx, dy, p.y);
      off = p;
      off.x += dx * 40 / m;
      off.y += dy * 40 / m;
      found = true;
      break;
    }
    if (found) break;
  }
  ASSERT_TRUE(found) << "a street beside the route";
  size_t foot = 0;
  ASSERT_GT(MetresToLine(off, track, &foot), 190.0);

  const double distance = 500;
  AlarmReports reports;
  alarm->SetListener(&reports);
  alarm->SetAlongRoute(alongRoute);
  ASSERT_EQ(0, alarm->SetAlarmDistance(distance));
  ASSERT_EQ(0, alarm->GetLandmarkStoresSelection().AddStore(Favourites({{"beside", first}, {"off", off}})));
  // the same places in the service's own list: tested against the area
  for (const auto& [name, at] : {std::make_pair(u"own beside", first), std::make_pair(u"own off", off)}) {
    CJSRLandmark l;
    l.SetName(name);
    l.SetPosition(at.y / 100000.0, at.x / 100000.0);
    ASSERT_EQ(0, alarm->GetLandmarks().Add(l));
  }
  ASSERT_EQ(0, service.StartNavigation(Route(), nullptr, &listener, nullptr, false));

  std::map<std::string, std::vector<size_t>> heardAt;
  for (size_t f = 0; f < fixes; ++f) {
    const size_t before = reports.reports.size();
    Drive(track[f]);
    ASSERT_FALSE(HasFatalFailure());
    if (f == beside - 40 && alongRoute) {
      // the route's pieces reach the alarm distance ahead: the navigation
      // service and the scene's overlay alarms measure along them (the
      // overlays matching within 25 map units)
      const double ahead = 400;
      int32 d = -1;
      const vec2i at(int32(first.x), int32(first.y)), on(int32(track[beside].x), int32(track[beside].y));
      EXPECT_TRUE(service.GetRouteDistanceToPoint(id, at, d, 100));
      EXPECT_NEAR(ahead, d, 8);
      EXPECT_FALSE(service.GetRouteDistanceToPoint(id, vec2i(int32(off.x), int32(off.y)), d, 100));
      CSceneMgr::TOverlayAlarmContext overlays(&scene());
      EXPECT_TRUE(overlays.FollowsRoute());
      d = -1;
      EXPECT_TRUE(overlays.RouteDistance(on, d));
      EXPECT_NEAR(ahead, d, 8);
      EXPECT_FALSE(overlays.RouteDistance(at, d)) << "40 m beside";
    }
    for (size_t r = before; r < reports.reports.size(); ++r)
      for (size_t i = 0; i < reports.reports[r].names.size(); ++i) {
        const std::string& name = reports.reports[r].names[i];
        const double d = reports.reports[r].distances[i];
        heardAt[name].push_back(f);
        if (name.compare(0, 4, "own ") == 0) continue;  // the own list has no distance cut
        EXPECT_LT(d, distance);
        if (name != "beside" || !alongRoute) continue;
        // along the route from the fix the check saw (this one or the one
        // before) to the favourite's foot
        SCOPED_TRACE(testing::Message() << "fix " << f);
        EXPECT_GE(d, (double(beside) - double(f)) * 10.0 - 8.0);
        EXPECT_LE(d, (double(beside) - double(f) + 1.0) * 10.0 + 8.0);
      }
  }
  ASSERT_TRUE(heardAt.count("beside"));
  EXPECT_GE(heardAt["beside"].front(), beside - 52) << "not before it is within the alarm distance";
  EXPECT_LE(heardAt["beside"].front(), beside - 45);
  EXPECT_LE(heardAt["beside"].back(), beside + 1) << "never once passed";
  EXPECT_EQ(alongRoute ? 0u : 1u, heardAt.count("off"));
  EXPECT_EQ(1u, heardAt.count("own beside"));
  EXPECT_EQ(alongRoute ? 0u : 1u, heardAt.count("own off")) << "outside the corridor";
  service.StopNavigation();
}

INSTANTIATE_TEST_SUITE_P(Areas, AlongRouteAlarmTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "AlongTheRoute" : "Ahead"; });

class MapPoiAlarmTest : public GuidedAlarmTest, public testing::WithParamInterface<bool> {
 protected:
  // The map is written with the extract's points of interest.
  const osmroads::Network& Network() override { return AndorraWithPlaces(); }
};

// The written map's own points of interest (the extract's shops, amenities
// and tourism nodes) raise alarms on a guided drive once the map-POI store
// is selected: along the route only the points the route passes within its
// tolerance, each at its distance along the route from the fix; with the
// straight area ahead also points off the route.
TEST_P(MapPoiAlarmTest, TheMapsPointsBesideTheDrivenRouteRaiseAlarms) {
  const bool alongRoute = GetParam();
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  const std::vector<andorra_drive::Fix> track = RouteTrack();
  const size_t fixes = 260;
  ASSERT_GT(track.size(), fixes + 20);

  // the named points of the extract, with their distance from the route
  // and the fix nearest to them
  struct Point {
    andorra_drive::Fix at;
    double fromRoute = 0;
    size_t foot = 0;
    int category = 0;
  };
  std::map<std::string, Point> points;
  std::set<std::string> twice;
  for (const osmroads::Place& place : Network().places) {
    const int category = place.key == "place" ? -1 : osmmap::PoiCategoryOf(place.key, place.value);
    if (category < 0 || place.name.empty()) continue;
    Point p;
    p.at.x = place.point.first, p.at.y = place.point.second;
    p.fromRoute = MetresToLine(p.at, track, &p.foot);
    p.category = category;
    if (!points.emplace(place.name, p).second) twice.insert(place.name);
  }
  for (const std::string& name : twice) points.erase(name);  // heard names must say which point
  std::string beside;
  for (const auto& [name, p] : points)
    if (p.fromRoute < 45 && p.foot > 80 && p.foot < fixes - 20 && p.category != 12 && p.category < 80) beside = name;
  ASSERT_FALSE(beside.empty()) << "a named point by the route";

  const double distance = 300;
  AlarmReports reports;
  alarm->SetListener(&reports);
  alarm->SetAlongRoute(alongRoute);
  ASSERT_EQ(0, alarm->SetAlarmDistance(distance));
  for (int layer = TLandmarkStoresSelection::kFirstPoi; layer <= TLandmarkStoresSelection::kLastPoi; ++layer)
    ASSERT_EQ(0, alarm->GetLandmarkStoresSelection().AddCategory(int(CMapPoiAlarm::kStore), layer));
  ASSERT_EQ(0, service.StartNavigation(Route(), nullptr, &listener, nullptr, false));

  std::map<std::string, std::vector<size_t>> heardAt;
  double farthestHeard = 0;
  for (size_t f = 0; f < fixes; ++f) {
    const size_t before = reports.reports.size();
    Drive(track[f]);
    ASSERT_FALSE(HasFatalFailure());
    for (size_t r = before; r < reports.reports.size(); ++r)
      for (size_t i = 0; i < reports.reports[r].names.size(); ++i) {
        const std::string& name = reports.reports[r].names[i];
        const double d = reports.reports[r].distances[i];
        auto point = points.find(name);
        if (point == points.end()) continue;  // a name two points share
        SCOPED_TRACE(testing::Message() << name << " at fix " << f);
        heardAt[name].push_back(f);
        EXPECT_LT(d, distance);
        farthestHeard = std::max(farthestHeard, point->second.fromRoute);
        if (!alongRoute) continue;
        EXPECT_GE(point->second.foot + 1, f) << "ahead of the fix";
        EXPECT_LT(point->second.fromRoute, 130.0) << "within the route's tolerance";
        // from the fix the check saw (this one or the one before) to the
        // point's foot along the route
        EXPECT_GE(d, (double(point->second.foot) - double(f)) * 10.0 - 20.0);
        EXPECT_LE(d, (double(point->second.foot) - double(f) + 1.0) * 10.0 + 20.0);
      }
  }
  ASSERT_TRUE(heardAt.count(beside)) << beside;
  const size_t foot = points[beside].foot;
  EXPECT_GE(heardAt[beside].front() + 32, foot) << "not before it is within the alarm distance";
  EXPECT_LE(heardAt[beside].back(), foot + 1) << "never once passed";
  if (!alongRoute) {
    EXPECT_GT(farthestHeard, 130.0) << "the area ahead hears points off the route";
  }
  service.StopNavigation();
}

INSTANTIATE_TEST_SUITE_P(Areas, MapPoiAlarmTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "AlongTheRoute" : "Ahead"; });

}  // namespace
}  // namespace jsr_test

namespace jsr_test {
namespace {

using Bitmap565 = wayline_test::Rgb565Image;

TEST_F(GuidanceServiceTest, TheSnapshotDrawsTheGuidedRouteIntoTheApplicationsImage) {
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  auto* snapshot = static_cast<tq7Api::IRouteSnapshot*>(service.GetInterface(0x013290EF));
  ASSERT_EQ(static_cast<tq7Api::IRouteSnapshot*>(&service), snapshot);
  EXPECT_EQ(nullptr, service.GetInterface(0x013290EE));
  tq7Api::IRouteSnapshotPreferences* prefs = snapshot->GetSnapshotPreferences();
  // Without a followed route: the renderer's defaults, nothing drawn.
  int32 line = 0, border = 0;
  uint32 a = 0, b = 0;
  bool transparent = true;
  prefs->GetSnapshotLineWidth(line);
  prefs->GetSnapshotBorderWidth(border);
  EXPECT_EQ(2, line);
  EXPECT_EQ(2, border);
  prefs->GetSnapshotRouteColors(a, b);
  EXPECT_EQ(0xFF0000FFu, a);
  EXPECT_EQ(0xFF0000FFu, b);
  prefs->GetSnapshotTrackColors(a, b);
  EXPECT_EQ(0xFFFF0000u, a);
  EXPECT_EQ(0xFFFF0000u, b);
  prefs->GetSnapshotBackground(transparent, a);
  EXPECT_FALSE(transparent);
  EXPECT_EQ(0xFFC08000u, a);
  Bitmap565 image;
  EXPECT_EQ(0, snapshot->DrawRouteSnapshot(image));
  EXPECT_EQ(1, image.locks);
  EXPECT_EQ(1, image.unlocks);
  EXPECT_EQ(Bitmap565::kGuardValue, image.At(120, 120)) << "nothing to draw";

  // The guided route, shown.
  uint32 shown[] = {id};
  ASSERT_TRUE(service.SyncRouteDrawings(shown, 1, false));
  ASSERT_EQ(0, service.StartNavigation(Route(), nullptr, &listener, nullptr, false));
  EXPECT_EQ(0, prefs->SetSnapshotRouteColors(0xFFFFFFFFu, 0xFF000000u));
  prefs->GetSnapshotRouteColors(a, b);
  EXPECT_EQ(0xFFFFFFFFu, a);
  EXPECT_EQ(0xFF000000u, b);
  ASSERT_EQ(0, prefs->SetSnapshotRouteColors(0xFF0000FFu, 0xFF0000FFu));
  // The vehicle at the route's start (where guidance puts it at its first
  // fix): the whole route lies ahead.
  CRouteDrawingData* drawing = service.GetRoute(id);
  const int32 links = service.GetRouteInstanceData(id)->GetPathLinkSize();
  drawing->SetVehicle(links - 1, 0, vec2i(Units(1.5218), Units(42.5063)));
  // An area beyond the image draws into the image only.
  image.area[2] = image.area[3] = 480;
  EXPECT_EQ(0, snapshot->DrawRouteSnapshot(image));
  EXPECT_TRUE(image.GuardKept());
  image.area[2] = image.area[3] = 240;
  EXPECT_EQ(0, snapshot->DrawRouteSnapshot(image));
  EXPECT_EQ(3, image.unlocks);
  const uint16 background = image.At(4, 120);
  size_t drawn = 0;
  for (int y = 10; y < 230; ++y)
    for (int x = 10; x < 230; ++x) drawn += image.At(x, y) != background;
  EXPECT_GT(drawn, 200u) << "the route's line";
  EXPECT_LT(drawn, 240u * 240u / 4) << "mostly background";
  // Each point of the route lies on drawn pixels.
  CRouteSnapshot* renderer = scene().GetNavigationSys().GetRouteDrawingData()->GetSnapshot();
  std::vector<vec2i> line2;
  ASSERT_TRUE(service.GetRoute(id)->GetRoutePoints(line2, service.GetRouteInstanceData(id)->GetPathLinkSize() - 1, 0));
  size_t onLine = 0;
  for (const vec2i& p : line2) {
    const vec2i s = renderer->ToScreen(p);
    if (s.x < 2 || s.y < 2 || s.x > 237 || s.y > 237) continue;
    onLine += image.At(s.x, s.y) != background;
  }
  EXPECT_GT(onLine, line2.size() * 9 / 10);
  // Transparent: the image's own pixels stay where nothing is drawn.
  ASSERT_EQ(0, prefs->SetSnapshotBackground(true, 0xFF123456u));
  Bitmap565 clear;
  snapshot->DrawRouteSnapshot(clear);
  EXPECT_EQ(Bitmap565::kGuardValue, clear.At(4, 120));
  service.StopNavigation();
}

}  // namespace
}  // namespace jsr_test

namespace jsr_test {
namespace {

TEST_F(GuidanceServiceTest, RouteCallbacksRefreshTheShownDrawingAndTheCurrentWaypointsLink) {
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  CRoutingEngine* engine = service.GetRouteInstanceData(id);
  CBaseWaypoint here;
  here.SetPosition(vec2i(Units(1.5218), Units(42.5063)));
  ASSERT_TRUE(engine->GetWaypoints()->InsertGPSWaypoint(here));
  TWayPoint* gps = engine->GetWaypoints()->GetGPSWaypoint();
  ASSERT_NE(nullptr, gps);
  gps->m_nLinkId = gps->m_nLinkTileId = -7;
  // No drawing shown: nothing changes; an engine of no instance neither.
  service.RemoveRouteDrawing(id);
  ASSERT_EQ(nullptr, service.GetRoute(id));
  service.UpdateRoute(engine, 1);
  EXPECT_EQ(-7, gps->m_nLinkId);
  service.UpdateRoute(nullptr, 1);
  uint32 shown[] = {id};
  ASSERT_TRUE(service.SyncRouteDrawings(shown, 1, false));
  service.UpdateRoute(engine, 3);
  EXPECT_EQ(-7, gps->m_nLinkId) << "mode 3 only refreshes the drawing";
  service.UpdateRoute(engine, 1);
  const TLinkPathData& first = engine->GetPathLinkArray()[uint32(engine->GetPathLinkSize() - 1)];
  EXPECT_EQ(first.m_nLinkOffset, gps->m_nLinkId);
  EXPECT_EQ(first.m_nTileID, gps->m_nLinkTileId);
}

}  // namespace
}  // namespace jsr_test

#include <png.h>

#include "Sound/Prompt.h"
#include "support/clock_calls.h"

namespace jsr_test {
namespace {

// The voice prompt's output: the id lists guidance speaks.
using SpokenRecorder = wayline_test::IdleOutput;

// An RGB565 image as a PNG in the build folder; the path, or "" when it
// cannot be written.
std::string DumpRgb565(const std::string& name, const std::vector<uint16>& pixels, int width, int height) {
  const std::string path = std::string(SNAPSHOT_DUMP_DIR) + "/" + name + ".png";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return "";
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, uint32(width), uint32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8> row(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint16 p = pixels[size_t(y) * size_t(width) + size_t(x)];
      row[size_t(x) * 3] = uint8(((p >> 11) & 31) * 255 / 31);
      row[size_t(x) * 3 + 1] = uint8(((p >> 5) & 63) * 255 / 63);
      row[size_t(x) * 3 + 2] = uint8((p & 31) * 255 / 31);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return path;
}

// The whole route (Andorra la Vella to Encamp) driven at 36 km/h, as an
// application guides it: guidance arrives at the destination, which ends
// the run's listener; the voice speaks the turns on the way, and the
// snapshot shows the route with the track driven so far.
TEST_F(GuidedReplayTest, ADriveToTheDestinationArrivesAndSpeaksItsTurns) {
  CNavigationService& service = navigation();
  three.Append(At(1.5218, 42.5063));
  three.Append(At(1.5805, 42.5343));
  ASSERT_EQ(0, service.CalculateRoute(routes, three, preferences, &progress, 1));
  Complete(progress);
  ASSERT_GE(routes.GetCount(), 1u) << "the main route (and its alternatives)";
  id = routes.GetRoute(0)->GetRouteId();
  uint32 shown[] = {id};
  ASSERT_TRUE(service.SyncRouteDrawings(shown, 1, false));
  CRoutingEngine* routing = service.GetRouteInstanceData(id);
  std::vector<vec2i> line;
  ASSERT_TRUE(service.GetRoute(id)->GetRoutePoints(line, routing->GetPathLinkSize() - 1, 0));
  std::vector<std::pair<int32_t, int32_t>> points;
  for (const vec2i& p : line) points.push_back({p.x, p.y});
  const std::vector<andorra_drive::Fix> track = andorra_drive::Resample(points, 10.0);
  ASSERT_GT(track.size(), 400u);
  // The texts and ids of the route's instructions, asked before the drive.
  std::vector<std::u16string> turns;
  std::vector<std::vector<uint16>> prompts;
  for (uint32 i = 0; i < uint32(routing->GetPathSegmentSize()); ++i) {
    tq7PWString text;
    service.GetTurnInstruction(text, id, i);
    turns.push_back(Text(text));
    tq7std::vector<uint16> ids;
    ASSERT_TRUE(service.GetInstructionPromptIds(ids, id, i));
    prompts.push_back(std::vector<uint16>(ids.begin(), ids.end()));
  }

  SpokenRecorder spoken;
  tq7Api::Audio::Prompt* voice = scene().GetJSRServer()->GetAudio();
  voice->SetOutput(&spoken);
  // Guidance speaks its turns while the map shows a guidance view.
  CMapService guidanceView;
  guidanceView.viewMode = 1;
  ShowMapService(&guidanceView);
  ASSERT_EQ(0, service.StartNavigation(Route(), nullptr, &listener, nullptr, false));
  Bitmap565 half;
  std::vector<vec2i> halfTrack;
  std::vector<vec2i> halfAhead;
  std::function<vec2i(const vec2i&)> halfScreen;
  for (size_t i = 0; i < track.size() && service.GetNavigationListener(); ++i) {
    Drive(track[i]);
    if (i == track.size() / 2) {
      ASSERT_EQ(0, service.DrawRouteSnapshot(half));
      ASSERT_NE(nullptr, service.GetRoute(id));
      CRouteSnapshot* renderer = service.GetRoute(id)->GetSnapshot();
      ASSERT_NE(nullptr, renderer);
      halfTrack = renderer->GetTrack();
      ASSERT_GT(halfTrack.size(), track.size() / 4) << "the track driven";
      halfScreen = [renderer](const vec2i& p) { return renderer->ToScreen(p); };
      // The route ahead: the path links from the vehicle's down to the
      // destination's.
      const int32 vehicle = service.GetRoute(id)->GetVehicleLink();
      ASSERT_GT(vehicle, 10) << "the drawing follows the vehicle";
      for (int32 k = vehicle / 4; k < vehicle * 3 / 4; ++k)
        halfAhead.push_back(renderer->ToScreen(routing->GetPathLinkArray()[uint32(k)].m_ptLinkFirstPoint));
    }
  }
  // The last fixes stand at the destination.
  for (int k = 0; k < 10 && service.GetNavigationListener(); ++k) Drive(track.back());
  voice->SetOutput(nullptr);
  ShowMapService(nullptr);

  const std::vector<std::string> events = listener.Events();
  EXPECT_EQ(0u, listener.Count("WaypointReached")) << testing::PrintToString(events);
  EXPECT_EQ(1u, listener.Count("DestinationReached")) << testing::PrintToString(events);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ("DestinationReached 0", events.back()) << "the destination ends the run";
  EXPECT_EQ(nullptr, service.GetNavigationListener());
  EXPECT_EQ(0u, listener.Count("NavigationError"));
  EXPECT_GT(listener.Count("NavigationInfo"), track.size() / 2);
  ExpectBracketed(listener);

  // The voice announced the route's manoeuvres on the way (the ids the
  // instructions answer) and, last, the destination (6).
  ASSERT_FALSE(spoken.lists.empty());
  std::set<uint16> manoeuvres, announced;
  for (size_t i = 1; i < prompts.size(); ++i)
    if (prompts[i].size() > 1) manoeuvres.insert(prompts[i].back());
  for (const std::vector<uint16>& ids : spoken.lists)
    for (uint16 v : ids)
      if (manoeuvres.count(v)) announced.insert(v);
  EXPECT_GE(announced.size() * 3, manoeuvres.size()) << "the manoeuvres were announced";
  EXPECT_EQ(std::vector<uint16>{6}, spoken.lists.back());
  for (const std::u16string& t : turns) EXPECT_FALSE(t.empty());

  // The snapshot half way: on the background (inside its frame) the route
  // ahead and the track driven, each in its own colour, where the route
  // and the track lie.
  const uint16 background = half.At(4, 4);
  ASSERT_FALSE(halfAhead.empty());
  ASSERT_GT(halfTrack.size(), 8u);
  const vec2i a = halfAhead[halfAhead.size() / 2], t = halfScreen(halfTrack[halfTrack.size() / 4]);
  const uint16 routeColour = half.At(a.x, a.y), trackColour = half.At(t.x, t.y);
  EXPECT_NE(background, routeColour);
  EXPECT_NE(background, trackColour);
  EXPECT_NE(routeColour, trackColour);
  size_t route = 0, driven = 0, other = 0;
  for (int y = 4; y < 236; ++y)
    for (int x = 4; x < 236; ++x) {
      const uint16 p = half.At(x, y);
      route += p == routeColour;
      driven += p == trackColour;
      other += p != background && p != routeColour && p != trackColour;
    }
  EXPECT_GT(route, 150u) << "the route ahead";
  EXPECT_GT(driven, 150u) << "the track driven";
  EXPECT_LT(route + driven + other, 240u * 240u / 4) << "mostly background";
  size_t onTrack = 0;
  for (const vec2i& p : halfTrack) {
    const vec2i s = halfScreen(p);
    onTrack += s.x >= 0 && s.y >= 0 && s.x < 240 && s.y < 240 && half.At(s.x, s.y) != background;
  }
  EXPECT_GT(onTrack, halfTrack.size() * 9 / 10) << "the track lies on its fixes";
  const std::string path = DumpRgb565("route_snapshot_guided", half.pixels, 240, 240);
  EXPECT_FALSE(path.empty());
  if (std::getenv("SERVICE_HOST_DEMO")) {
    for (const std::string& e : events) std::printf("guided drive heard %s\n", e.c_str());
    for (size_t i = 0; i < turns.size(); ++i) {
      tq7PAString utf8(tq7PWString(turns[i].c_str()).GetString());
      std::string ids;
      for (uint16 v : prompts[i]) ids += " " + std::to_string(v);
      std::printf("guided drive turn %zu: %s (prompts%s)\n", i, utf8.GetString(), ids.c_str());
    }
    for (const std::vector<uint16>& ids : spoken.lists) {
      std::string s;
      for (uint16 v : ids) s += " " + std::to_string(v);
      std::printf("guided drive spoke%s\n", s.c_str());
    }
    std::printf("guided drive snapshot %s\n", path.c_str());
  }
}

// A user of miles and yards (the unit setting 1, kept by the engine's
// common settings) reads the route's distances and hears the turns in
// miles and yards, never in metres: the route texts and the spoken
// distances follow the setting, also when it changes between routes.
TEST_F(GuidedReplayTest, RouteTextsAndSpokenDistancesFollowTheUnitSetting) {
  CNavigationService& service = navigation();
  engine->GetCommonSettings().SetUnitSystem(1);
  three.Append(At(1.5218, 42.5063));
  three.Append(At(1.5805, 42.5343));
  ASSERT_EQ(0, service.CalculateRoute(routes, three, preferences, &progress, 1));
  Complete(progress);
  ASSERT_GE(routes.GetCount(), 1u);
  id = routes.GetRoute(0)->GetRouteId();
  CRoutingEngine* routing = service.GetRouteInstanceData(id);
  ASSERT_NE(nullptr, routing);
  // The route's summary gives its length (some 7 km) in miles (unit text
  // 288 of this host's strings), not kilometres (286); back to metric, the
  // same route's summary is in kilometres at once.
  auto summary = [&] {
    tq7PWString text;
    service.GetRouteSummaryText(text, id);
    return std::string(tq7PAString(text.GetString()).GetString());
  };
  const std::string imperial = summary();
  EXPECT_NE(std::string::npos, imperial.find(" text 288")) << imperial;
  EXPECT_EQ(std::string::npos, imperial.find(" text 286")) << imperial;
  engine->GetCommonSettings().SetUnitSystem(0);
  const std::string metric = summary();
  EXPECT_NE(std::string::npos, metric.find(" text 286")) << metric;
  engine->GetCommonSettings().SetUnitSystem(1);

  // Guided along the first third of the route: each distance spoken is
  // in yards (104) or miles (106, or the single word 67), none in metres
  // (100, 101) or kilometres (102, 66).
  std::vector<vec2i> line;
  ASSERT_TRUE(service.GetRoute(id)->GetRoutePoints(line, routing->GetPathLinkSize() - 1, 0));
  const std::vector<andorra_drive::Fix> track = DriveAlong(line);
  ASSERT_GT(track.size(), 300u);
  SpokenRecorder spoken;
  tq7Api::Audio::Prompt* voice = scene().GetJSRServer()->GetAudio();
  voice->SetOutput(&spoken);
  CMapService guidanceView;
  guidanceView.viewMode = 1;
  ShowMapService(&guidanceView);
  ASSERT_EQ(0, service.StartNavigation(Route(), nullptr, &listener, nullptr, false));
  for (size_t i = 0; i < track.size() / 3 && service.GetNavigationListener(); ++i) Drive(track[i]);
  service.StopNavigation();
  voice->SetOutput(nullptr);
  ShowMapService(nullptr);
  size_t inYards = 0;
  for (const std::vector<uint16>& ids : spoken.lists) {
    const std::string said = testing::PrintToString(ids);
    for (uint16 v : ids) {
      EXPECT_TRUE(v != 100 && v != 101 && v != 102 && v != 66) << "a metric distance word in " << said;
      inYards += v == 104;
    }
  }
  EXPECT_GT(inYards, 0u) << "no turn announced in yards among " << spoken.lists.size() << " prompts";
}

// Metres between a fix and a point given in degrees.
double MetresTo(const andorra_drive::Fix& f, double longitude, double latitude) {
  const double e = (f.x - longitude * 100000.0) * andorra_drive::MetresPerUnitEast(f.y);
  const double n = (f.y - latitude * 100000.0) * andorra_drive::kMetresPerUnitNorth;
  return std::sqrt(e * e + n * n);
}

// The route through a point on the way driven whole: guidance reports the
// intermediate waypoint once, where the drive passes it, goes on guiding
// the second leg and arrives only at the destination.
TEST_F(GuidedReplayTest, ADriveThroughAWaypointReachesItThenGoesOnToTheDestination) {
  CalculateAndorraRoute();
  CNavigationService& service = navigation();
  CRoutingEngine* routing = service.GetRouteInstanceData(id);
  const std::vector<andorra_drive::Fix> track = RouteTrack();
  ASSERT_GT(track.size(), 400u);
  // Where the route passes the waypoint: the start of its second leg.
  vec2i legStart(TQ7INT_MAX, TQ7INT_MAX);
  for (uint32 k = 1; k < uint32(routing->GetPathSegmentSize()); ++k)
    if (routing->GetPathSegmentArray()[k].m_nTurnID == eTurnStart)
      legStart = routing->GetMapReader()->ToMap(routing->GetPathSegmentArray()[k].m_ptLocalPos);
  ASSERT_NE(TQ7INT_MAX, legStart.x) << "two legs";
  const double wx = legStart.x / 100000.0, wy = legStart.y / 100000.0;
  // The first pass (the way out of the waypoint's street comes back by it).
  size_t via = 0;
  while (via < track.size() && MetresTo(track[via], wx, wy) > 10.0) ++via;
  ASSERT_GT(via, 20u);
  ASSERT_LT(via + 100, track.size()) << "the second leg is a kilometre or more";

  ASSERT_EQ(0, service.StartNavigation(Route(), nullptr, &listener, nullptr, false));
  size_t reachedAt = track.size(), arrivedAt = track.size();
  int32 leftOnSecondLeg = -1;
  size_t i = 0;
  for (; i < track.size() && service.GetNavigationListener(); ++i) {
    Drive(track[i]);
    if (reachedAt == track.size() && listener.Count("WaypointReached") > 0) reachedAt = i;
    if (arrivedAt == track.size() && listener.Count("DestinationReached") > 0) arrivedAt = i;
    // Ten fixes past the waypoint guidance counts down the second leg.
    if (reachedAt != track.size() && i == reachedAt + 10)
      leftOnSecondLeg = int32(nav().GetGpsAndNav()->GetEngine()->GetNavInfo().nDistToDestination);
  }
  for (int k = 0; k < 10 && service.GetNavigationListener(); ++k) {
    Drive(track.back());
    if (arrivedAt == track.size() && listener.Count("DestinationReached") > 0) arrivedAt = track.size() - 1;
  }

  const std::vector<std::string> events = listener.Events();
  ASSERT_EQ(1u, listener.Count("WaypointReached")) << testing::PrintToString(events);
  ASSERT_EQ(1u, listener.Count("DestinationReached")) << testing::PrintToString(events);
  EXPECT_EQ(0u, listener.Count("NavigationError")) << testing::PrintToString(events);
  EXPECT_EQ("DestinationReached 0", events.back());
  // The waypoint where the drive passes it, the destination at its end.
  ASSERT_LT(reachedAt, track.size());
  EXPECT_LT(std::abs(int64(reachedAt) - int64(via)), 8) << "fix " << reachedAt << ", passing at " << via;
  ASSERT_LT(arrivedAt, track.size());
  EXPECT_GT(arrivedAt, reachedAt + 50) << "the second leg was driven";
  EXPECT_LT(MetresTo(track[arrivedAt], track.back().x / 100000.0, track.back().y / 100000.0), 60.0)
      << "arrived at fix " << arrivedAt << " of " << track.size();
  const double secondLeg = 10.0 * double(track.size() - 1 - reachedAt);
  EXPECT_GT(leftOnSecondLeg, int32(secondLeg * 0.7)) << "the second leg's length, " << secondLeg << " m";
  EXPECT_LT(leftOnSecondLeg, int32(secondLeg * 1.3)) << "the second leg's length, " << secondLeg << " m";
  ExpectBracketed(listener);
}

}  // namespace
}  // namespace jsr_test
