// The navigation service object over the real engine: instance ids and
// look-ups, better-route candidates, deferred calls, the route progress,
// the public codes of the calculation results and the calculation's
// refusals that need no map.
#include <gtest/gtest.h>

#include "Platform/Periphery/RouteInstances.h"
#include "Platform/Timers.h"
#include "support/service_host.h"

namespace jsr_test {
namespace {

using wayline_test::ProgressRecorder;
using wayline_test::ServiceHost;

// Each case gets a fresh service host and engine, so route ids start at 1 again. The engine is
// made after the base set-up, and a fatal failure in SetUp keeps the test body from running on a
// missing engine.
class NavigationServiceTest : public ServiceHost {
 protected:
  void SetUp() override {
    ServiceHost::SetUp();
    ASSERT_TRUE(MakeEngine());
  }
};

TEST_F(NavigationServiceTest, IdsKeepGrowingAndADeletedIdIsAbsentEverywhere) {
  CNavigationService& nav = navigation();
  EXPECT_EQ(1u, nav.NewRouteInstance(nullptr));
  EXPECT_EQ(2u, nav.NewRouteInstance(nullptr));
  EXPECT_EQ(3u, nav.NewRouteInstance(nullptr));
  // Deleting the newest id is the telling case: a counter taken from the highest id still present
  // would hand out 3 again, while 4 is expected next.
  EXPECT_EQ(0, nav.DeleteRouteFromStore(3));
  EXPECT_EQ(4u, nav.NewRouteInstance(nullptr));
  EXPECT_EQ(nullptr, nav.GetRouteInstanceData(3));
  EXPECT_EQ(nullptr, nav.GetRouteInstance(3));
  EXPECT_EQ(nullptr, nav.GetRouteListener(3));
  EXPECT_EQ(-1, nav.GetStatus(3));
  // Stopping an absent instance returns 0, against 1 for one that exists, so callers may stop an
  // id that has already gone.
  EXPECT_EQ(0, nav.StopRouteInstance(3, 5, nullptr, true));
  EXPECT_TRUE(nav.StopGuidanceOnRoute(3));
  EXPECT_NE(nullptr, nav.GetRouteInstanceData(4));
  // Iteration in id order, deleting on the way.
  CRouteInstanceTable& table = *nav.GetRouteInstances();
  std::vector<uint32> seen;
  // The table holds the iteration position itself, so Next has to work after the current entry was
  // deleted: from the deleted 2 it skips the missing 3 and gives 4.
  for (uint32 id = table.First(); id != CRouteInstanceTable::kNoRoute; id = table.Next()) {
    seen.push_back(id);
    if (id == 2) nav.DeleteRouteFromStore(2);
  }
  EXPECT_EQ((std::vector<uint32>{1, 2, 4}), seen);
  EXPECT_EQ(4u, table.GetNewestId());
}

TEST_F(NavigationServiceTest, ABetterRouteCandidateGoesUnlessARouteObjectHoldsIt) {
  CNavigationService& nav = navigation();
  const uint32 guided = nav.NewRouteInstance(nullptr);
  EXPECT_EQ(-1, nav.DropBetterRouteCandidate(guided));
  const uint32 candidate = nav.NewRouteInstance(nullptr);
  CRouteInstanceTable& table = *nav.GetRouteInstances();
  // The candidate is found through its own link to the parent; nothing is set on the guided
  // instance.
  table.Get(candidate)->betterRouteParent = int32(guided);
  table.Get(candidate)->status = 1;
  table.Reference(candidate, 1);  // a route object refers to it
  // The results are -1 for no candidate, 1 for one stopped but kept because it is referenced, and
  // 0 for one deleted. The reference taken above has to be given back before the last outcome can
  // occur.
  EXPECT_EQ(1, nav.DropBetterRouteCandidate(guided));
  ASSERT_NE(nullptr, table.Find(candidate));
  EXPECT_EQ(0, table.GetStatus(candidate)) << "stopped";
  table.Reference(candidate, -1);
  EXPECT_EQ(0, nav.DropBetterRouteCandidate(guided));
  EXPECT_EQ(nullptr, table.Find(candidate));
  EXPECT_NE(nullptr, table.Find(guided));
}

TEST_F(NavigationServiceTest, ADeferredCallPendingAtDestructionNeverRuns) {
  CNavigationService& nav = navigation();
  const uint32 id = nav.NewRouteInstance(nullptr);
  nav.CallLater(100, &CNavigationService::OnOnlineRouteReceived, id);
  ProgressRecorder progress;
  // The call was queued with the id alone, so the listener and status set here, before any tick,
  // are what it finds when it runs.
  nav.GetRouteInstances()->Get(id)->progressListener = &progress;
  nav.GetRouteInstances()->Get(id)->status = 2;  // the request is out
  // Ran: the completion reports to the instance's listener (no map for
  // the reply: a failure).
  const size_t logMark = log().lines.size();
  Ticks(30);
  ASSERT_EQ(1u, progress.Count("NotifyComplete"));
  EXPECT_EQ(-14, progress.Calls().back().a) << "error 7";
  EXPECT_EQ(1, LogSince(logMark, "Online route process response failed: no cached map"));
  EXPECT_EQ(nullptr, nav.GetRouteInstances()->Find(id));
  // Pending while the service goes: never run.
  CNavigationService* second = new CNavigationService();
  ASSERT_TRUE(second->Init(&client()));
  second->CallLater(100, &CNavigationService::OnOnlineRouteReceived, 1);
  // The deletion comes before any tick, so the 100 ms call is certainly still pending.
  delete second;
  Ticks(30);  // a run would touch the deleted service
  EXPECT_EQ(1u, progress.Count("NotifyComplete"));
}

TEST(RouteProgress, EveryIncreaseCountsAndStartResetsTheCurrentValue) {
  CRouteProgress p;
  p.Begin();
  p.m_nRangeEnd = 100;
  p.SetProgress(60);
  // A value below the current one is ignored: the position stays at 60.
  p.SetProgress(50);
  EXPECT_EQ(60, int32(p.m_nPosition));
  p.Begin();
  p.SetProgress(0);
  // Accepting 1 after an earlier 60 shows that Begin cleared the position; the range end of 100
  // survives it.
  p.SetProgress(1);
  EXPECT_EQ(1, int32(p.m_nPosition));
  p.SetProgress(100);
  p.Begin();
  EXPECT_EQ(0, int32(p.m_nPosition));
  EXPECT_EQ(100, int32(p.m_nRangeEnd));
}

TEST(RouteResults, EachCalculationResultHasItsPublicCode) {
  // The index is the internal result and the entry its public code. Several results share a code
  // (10, 15 and 17 all give -25), so a public code can't be turned back into a result.
  const int32 expected[] = {0, -19, -14, -20, -19, -3, -20, -14, -15, -2, -25, -1, -1, -1, -37, -25, -22, -25, -10};
  for (int32 e = 0; e <= 18; ++e) EXPECT_EQ(expected[e], CNavigationService::PublicCode(e)) << e;
  EXPECT_EQ(-1, CNavigationService::PublicCode(19));
  EXPECT_EQ(-1, CNavigationService::PublicCode(1000));
  EXPECT_EQ(-1, CNavigationService::PublicCode(-1));
}

TEST_F(NavigationServiceTest, CalculationRefusalsReachTheFailureListenerOnlyWhenAsked) {
  CNavigationService& nav = navigation();
  const struct {
    const char* name;
    bool waypoints;
    bool report;
    // The internal result the call returns; the listener hears its public code instead, 8 as -15
    // and 17 as -25.
    int32 result;
    std::vector<std::string> heard;
  } cases[] = {
      {"no waypoints, reported", false, true, 8, {"NotifyComplete -15"}},
      {"no waypoints, not reported", false, false, 8, {}},
      {"off every map, not connected, reported", true, true, 17, {"NotifyComplete -25"}},
      {"off every map, not connected, not reported", true, false, 17, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressRecorder progress;
    const uint32 id = nav.NewRouteInstance(&progress);
    if (c.waypoints) {
      CBaseWaypoint w;
      w.SetPosition(vec2i(152180, 4250630));
      ASSERT_TRUE(nav.GetRouteInstanceData(id)->GetWaypoints()->InsertWaypoint(w, 0, true));
    }
    // The result is the same whether reported or not; the last argument decides only if the
    // listener hears it.
    EXPECT_EQ(c.result, nav.RouteCalculation(id, 0, 1, false, c.report));
    EXPECT_EQ(c.heard, progress.Lines());
    // A refused calculation must leave no command behind in the server's queue.
    EXPECT_EQ(0u, server->GetQueuedCount());
    for (const auto& call : progress.Calls()) EXPECT_TRUE(call.inCallback);
  }
  // An absent instance reports to nobody: it has no listener.
  EXPECT_EQ(8, nav.RouteCalculation(99, 0, 1, false, true));
}

TEST_F(NavigationServiceTest, StoppingAnIdleInstanceWithoutRecordOnlyResetsTheStatus) {
  CNavigationService& nav = navigation();
  ProgressRecorder progress;
  const uint32 id = nav.NewRouteInstance(&progress);
  CRouteInstanceTable& table = *nav.GetRouteInstances();
  table.SetStatus(id, 1);
  nav.GetRouteInstanceData(id)->SetError(3);
  EXPECT_EQ(1, nav.StopRouteInstance(id, 5, &progress, false));
  EXPECT_EQ(0, table.GetStatus(id));
  // The earlier error 3 stands, so the reason 5 passed without record was dropped.
  EXPECT_EQ(3u, nav.GetRouteInstanceData(id)->GetError());
  EXPECT_TRUE(progress.Calls().empty());
  // With record: the error is kept, still nothing reported.
  EXPECT_EQ(1, nav.StopRouteInstance(id, 5, &progress, true));
  EXPECT_EQ(5u, nav.GetRouteInstanceData(id)->GetError());
  EXPECT_TRUE(progress.Calls().empty());
  // Computing: stopped, reported and, failing, deleted.
  table.SetStatus(id, 2);
  // Status 2 makes the difference from the idle stops above: error 5 reaches the listener as -3,
  // and the id is gone afterwards.
  EXPECT_EQ(1, nav.StopRouteInstance(id, 5, &progress, true));
  EXPECT_EQ((std::vector<std::string>{"NotifyComplete -3"}), progress.Lines());
  EXPECT_EQ(nullptr, table.Find(id));
}

}  // namespace
}  // namespace jsr_test
