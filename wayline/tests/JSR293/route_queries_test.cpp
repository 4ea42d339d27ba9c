// What the navigation service answers about its routes: toll and ferry
// links over a route or one instruction (on a real Andorra route with links
// marked in code), the traffic events still ahead, car routes for traffic,
// calculations that end at once and guidance that cannot go on.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Engine/JSR293/NavigationService.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Platform/Periphery/RouteInstances.h"
#include "SearchSys/inc/Routing/PRRouting.h"

#include "routing_service_host.h"

namespace jsr_test {
namespace {

using wayline_test::NavigationRecorder;
using wayline_test::ProgressRecorder;

class RouteQueriesTest : public RoutingServiceHost {
 protected:
  uint32 Calculate(tq7ApiImpl::CRouteListImpl& routes) {
    CLandmarkListImpl landmarks;
    landmarks.Append(At(1.5218, 42.5063));
    landmarks.Append(At(1.5400, 42.5150));
    landmarks.Append(At(1.5805, 42.5343));
    ProgressRecorder progress;
    EXPECT_EQ(0, navigation().CalculateRoute(routes, landmarks, preferences, &progress, 1));
    Complete(progress);
    return routes.GetCount() ? routes.GetRoute(0)->GetRouteId() : CNavigationService::kNoRoute;
  }
};

TEST_F(RouteQueriesTest, TollAndFerryLinksAreFoundOverTheRouteOrOneInstruction) {
  tq7ApiImpl::CRouteListImpl routes;
  const uint32 id = Calculate(routes);
  ASSERT_FALSE(HasFatalFailure());
  CNavigationService& nav = navigation();
  CRoutingEngine* engine = nav.GetRouteInstanceData(id);
  ASSERT_NE(nullptr, engine);
  CPathLinkArray& links = engine->GetPathLinkArray();
  CPathSegmentArray& segments = engine->GetPathSegmentArray();
  ASSERT_GE(segments.size(), 3u);
  for (uint32 k = 0; k < links.size(); ++k) {
    links[k].m_nLinkFlags &= uint16(~ePathLinkToll);
    links[k].m_nLinkType = uint8((links[k].m_nLinkType & 0xF0) | 1);
  }
  EXPECT_FALSE(nav.HasTollLinksInRange(id, -1));
  EXPECT_FALSE(nav.HasLinkKindInRange(id, -1));
  // Instruction i covers [its first link, instruction i-1's first link);
  // instruction 0 runs to the end of the array.
  const int32 n = int32(links.size());
  const int32 s0 = segments[0].m_nLinkArrayID, s1 = segments[1].m_nLinkArrayID;
  ASSERT_LE(0, s1);
  ASSERT_LT(s1, s0) << "instruction 1 lies nearer the destination than instruction 0";
  struct Case {
    int32 link;
    int32 instruction;
    bool found;
  } cases[] = {
      {n - 1, 0, true},   // the route's start: instruction 0
      {s0, 0, true},      // instruction 0's first link
      {s0 - 1, 0, false},
      {s0 - 1, 1, true},  // the link before belongs to instruction 1
      {s1, 1, true},
      {s0, 1, false},
      {n - 1, int32(segments.size()), false},  // out of range
  };
  for (const Case& c : cases) {
    links[uint32(c.link)].m_nLinkFlags |= ePathLinkToll;
    EXPECT_EQ(c.found, nav.HasTollLinksInRange(id, c.instruction)) << c.link << " " << c.instruction;
    EXPECT_TRUE(nav.HasTollLinksInRange(id, -1));
    EXPECT_FALSE(nav.HasLinkKindInRange(id, c.instruction));
    links[uint32(c.link)].m_nLinkFlags &= uint16(~ePathLinkToll);
    for (uint8 kind : {9, 10}) {
      links[uint32(c.link)].m_nLinkType = uint8((links[uint32(c.link)].m_nLinkType & 0xF0) | kind);
      EXPECT_EQ(c.found, nav.HasLinkKindInRange(id, c.instruction)) << c.link << " kind " << int(kind);
      EXPECT_TRUE(nav.HasLinkKindInRange(id, -1));
    }
    links[uint32(c.link)].m_nLinkType = uint8((links[uint32(c.link)].m_nLinkType & 0xF0) | 1);
  }
  EXPECT_FALSE(nav.HasTollLinksInRange(9999, -1));
}

TEST(TrafficEventsAheadTest, AnEventIsAheadWhenItsEndIsWithinTheRemainingDistance) {
  struct Case {
    uint32 distanceToEnd;
    int32 length;
    bool ahead;
  } cases[] = {
      {13000, 800, false},  // ends 12,200 m before the destination
      {13000, 1500, true},  // ends 11,500 m before it
      {12000, 0, true},
      {12001, 0, false},
      {500, 800, true},  // longer than its distance: ends at the destination
  };
  for (const Case& c : cases) {
    TRouteTrafficEvent e;
    e.distanceToEnd = c.distanceToEnd;
    e.length = c.length;
    EXPECT_EQ(c.ahead, CNavigationService::IsTrafficEventAhead(e, 12000)) << c.distanceToEnd << " " << c.length;
  }
}

// The route object's events: all of them, and while guided with 12,000 m
// left only those whose far end lies ahead, as a list the caller owns.
TEST_F(RouteQueriesTest, TheRouteObjectGivesItsEventsAndWhileGuidedThoseStillAhead) {
  tq7ApiImpl::CRouteListImpl routes;
  const uint32 id = Calculate(routes);
  ASSERT_FALSE(HasFatalFailure());
  CNavigationService& nav = navigation();
  TRouteInstance* r = nav.GetRouteInstances()->Get(id);
  ASSERT_NE(nullptr, r);
  const std::pair<uint32, int32> planted[] = {{13000, 800}, {13000, 1500}, {500, 800}};
  for (const auto& p : planted) {
    TRouteTrafficEvent e;
    e.distanceToEnd = p.first;
    e.length = p.second;
    tq7ApiImpl::CTrafficEventImpl impl;
    impl.SetRouteEvent(e, -1);
    ASSERT_EQ(0, r->trafficEvents.Add(impl));
  }
  auto lengths = [&]() {
    std::vector<int32> out;
    tq7Api::IList<tq7Api::IRouteTrafficEvent>* list = nullptr;
    EXPECT_EQ(0, routes.GetRoute(0)->GetTrafficEvents(list));
    if (!list) return out;
    for (int32 i = 0; i < list->Count(); ++i)
      out.push_back(static_cast<const tq7ApiImpl::CTrafficEventImpl*>(list->GetAt(i))->GetLength());
    list->Release();
    return out;
  };
  EXPECT_EQ((std::vector<int32>{800, 1500, 800}), lengths()) << "not guided: every event";
  NavigationRecorder listener;
  ASSERT_EQ(0, nav.StartNavigation(*routes.GetRoute(0), nullptr, &listener, nullptr, false));
  scene().GetNavigationSys().GetNavigationInfo()->SetDistanceToDestination(12000);
  EXPECT_EQ((std::vector<int32>{1500, 800}), lengths())
      << "the first ends 12,200 m before the destination; the last, longer than its distance, ends there";
  nav.StopNavigation();
}

TEST_F(RouteQueriesTest, CarRoutesCountForTrafficAndUseItWhenAsked) {
  CNavigationService& nav = navigation();
  EXPECT_FALSE(nav.HasTrafficRoutes(false));
  preferences.SetUseTraffic(false);
  tq7ApiImpl::CRouteListImpl routes;
  const uint32 id = Calculate(routes);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(nav.HasTrafficRoutes(false));
  EXPECT_FALSE(nav.HasTrafficRoutes(true));
  nav.GetRouteInstance(id)->SetUseTraffic(true);
  EXPECT_TRUE(nav.HasTrafficRoutes(true));
  nav.GetRouteInstance(id)->SetCarType(2);
  EXPECT_FALSE(nav.HasTrafficRoutes(false));
  // Without a traffic manager on the map the delay stays as it was.
  uint32 delay = 77;
  EXPECT_EQ(0, nav.GetRouteTrafficDelay(id, delay));
  EXPECT_EQ(77u, delay);
  EXPECT_EQ(-1, nav.GetRouteTrafficDelay(9999, delay));
  EXPECT_EQ(-1, nav.ComputeRouteTrafficDelay(nav.GetRouteInstanceData(id), id, -1, 30, delay));
  EXPECT_EQ(0u, delay);
}

TEST_F(RouteQueriesTest, AnImmediateCompletionIsHeardAndAbortedGuidanceEndsWithMinusTwo) {
  tq7ApiImpl::CRouteListImpl routes;
  const uint32 id = Calculate(routes);
  ASSERT_FALSE(HasFatalFailure());
  CNavigationService& nav = navigation();
  ProgressRecorder progress;
  nav.GetRouteInstances()->Get(id)->progressListener = &progress;
  nav.NotifyImmediateCompletion(id);
  EXPECT_EQ((std::vector<std::string>{"NotifyStart 0", "NotifyComplete 0"}), progress.Lines());
  nav.GetRouteInstances()->Get(id)->progressListener = nullptr;
  nav.NotifyImmediateCompletion(id);  // no listener: nothing
  nav.NotifyImmediateCompletion(9999);

  NavigationRecorder listener;
  ASSERT_EQ(0, nav.StartNavigation(*routes.GetRoute(0), nullptr, &listener, nullptr, false));
  ASSERT_TRUE(nav.IsNavigationActive());
  nav.AbortGuidance();
  EXPECT_FALSE(nav.IsNavigationActive());
  EXPECT_EQ(CNavigationService::kNoRoute, nav.GetGuidedRouteId());
  EXPECT_EQ(1u, listener.Count("NavigationError"));
  EXPECT_EQ(-2, listener.Calls().back().a);
  EXPECT_EQ(nullptr, nav.GetNavigationListener());
  EXPECT_EQ(-2, nav.GetLastNavigationError());
}

// The remaining values of a route: the whole route's, live while guided,
// and for the guided route's candidate the live value moved by what the
// two routes have left where they part.
TEST_F(RouteQueriesTest, RemainingDistanceAndTimeFollowGuidanceAndTheCandidatesPartingValues) {
  CNavigationService& nav = navigation();
  CLandmarkListImpl landmarks;
  landmarks.Append(At(1.5218, 42.5063));
  landmarks.Append(At(1.5805, 42.5343));
  ProgressRecorder progress;
  tq7ApiImpl::CRouteListImpl routes;
  ASSERT_EQ(0, nav.CalculateRoute(routes, landmarks, preferences, &progress, 1));
  Complete(progress);
  ASSERT_GE(routes.GetCount(), 2u);
  const uint32 a = routes.GetRoute(0)->GetRouteId(), b = routes.GetRoute(1)->GetRouteId();
  EXPECT_EQ(0u, nav.GetRemainingDistance(9999));
  EXPECT_EQ(0u, nav.GetRemainingTime(9999));
  ASSERT_GT(nav.GetRouteLength(a), 0);
  EXPECT_EQ(uint32(nav.GetRouteLength(a)), nav.GetRemainingDistance(a));
  EXPECT_EQ(uint32(nav.GetRouteTime(a)), nav.GetRemainingTime(a));
  // A computing instance has nothing left yet.
  nav.GetRouteInstances()->Get(b)->status = 2;
  EXPECT_EQ(0u, nav.GetRemainingDistance(b));
  nav.GetRouteInstances()->Get(b)->status = 0;

  NavigationRecorder listener;
  ASSERT_EQ(0, nav.StartNavigation(*routes.GetRoute(0), nullptr, &listener, nullptr, false));
  const CNavigationInfo* info = scene().GetNavigationSys().GetNavigationInfo();
  ASSERT_NE(nullptr, info);
  const uint32 liveDistance = uint32(info->GetDistanceToDestination()), liveTime = info->GetTimeToDestination();
  EXPECT_EQ(liveDistance, nav.GetRemainingDistance(a));
  EXPECT_EQ(liveTime, nav.GetRemainingTime(a));
  TRouteInstance* candidate = nav.GetRouteInstances()->Get(b);
  candidate->betterRouteParent = int32(a);
  const int32 values[4] = {1000, 100, 1500, 160};  // guided, then candidate: metres, seconds
  std::copy(values, values + 4, candidate->candidateValues);
  EXPECT_EQ(liveDistance + 500, nav.GetRemainingDistance(b));
  EXPECT_EQ(liveTime + 60, nav.GetRemainingTime(b));

  // A candidate that went is forgotten without a withdrawal.
  candidate->betterRouteParent = -1;
  nav.GetRouteInstances()->Get(a)->candidate = 9999;
  nav.CheckBetterRouteValidity();
  EXPECT_EQ(-1, nav.GetRouteInstances()->Get(a)->candidate);
  EXPECT_EQ(0u, listener.Count("BetterRouteWithdrawn"));
  nav.StopNavigation();
}

}  // namespace
}  // namespace jsr_test
