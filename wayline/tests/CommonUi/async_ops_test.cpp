// The timer-driven operations and their groups, and the call runner that
// queues catalogue requests, on the platform's timer service ticked by a
// fake clock: the order of steps, one tick per step, failures ending a
// group, cancellations, the queue's order, refusals and aborts, and
// catalogue calls made to the content manager's real browser.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Extras/ContentManager.h"
#include "Engine/TQ7CommonUi/AsyncCallRunner.h"
#include "Engine/TQ7CommonUi/AsyncOp.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Startup/PlatformMembers.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "platform_fixture.h"
#include "support/fake_clock.h"
#include "support/recording_progress.h"
#include "support/scripted_async_ops.h"

namespace {

using wayline_test::g_trace;

using wayline_test::ScriptedOp;

typedef wayline_test::FakeClockTest<testing_platform::PlatformTest> TickedTest;

class AsyncOpTest : public TickedTest {
 protected:
  void SetUp() override {
    TickedTest::SetUp();
    g_trace = &trace;
  }
  void TearDown() override {
    g_trace = nullptr;
    TickedTest::TearDown();
  }
  // Ticks 1 ms at a time until the group count is back to where it was;
  // the ticks it took.
  int TicksUntilGroupsEnd(int32 before, int limit = 20000) {
    for (int i = 1; i <= limit; ++i) {
      TickAfter(1);
      if (AsyncOpGroup::LiveGroups() == before) return i;
    }
    return -1;
  }
  std::vector<std::string> trace;
};

TEST_F(AsyncOpTest, AGroupRunsItsStepsOneTickEachAndTheLastHearsTheSuccess) {
  const int32 before = AsyncOpGroup::LiveGroups();
  AsyncOpGroup* group = new AsyncOpGroup();
  group->AddOperation(new ScriptedOp("a", ScriptedOp::kFinish));
  group->AddOperation(new ScriptedOp("b", ScriptedOp::kFinish));
  group->AddOperation(new ScriptedOp("c", ScriptedOp::kFinish));
  group->Start();
  EXPECT_TRUE(trace.empty());
  // Each step: one tick to run, one for its finished result.
  EXPECT_EQ(6, TicksUntilGroupsEnd(before));
  EXPECT_EQ((std::vector<std::string>{"run a", "~a", "run b", "~b", "run c", "end c 0", "~c"}), trace);
  EXPECT_EQ(1, log->Count("[AsyncOpGroup] operation [b] completed sucessfully"));
}

TEST_F(AsyncOpTest, AFailureEndsTheGroupAndOnlyTheLastStepHearsIt) {
  struct Case {
    const char* what;
    int ops;       // steps in the group
    int failing;   // the one that fails (0-based)
    bool viaWork;  // the failure comes from the work, else from execute
    std::vector<std::string> expected;
  } cases[] = {
      {"only step fails in execute", 1, 0, false, {"run a", "end a -33", "~a"}},
      {"second of three fails in its work", 3, 1, true,
       {"run a", "~a", "run b", "end c -12 why", "~b", "~c"}},
      {"second of three refuses to start", 3, 1, false, {"run a", "~a", "run b", "end c -33", "~b", "~c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trace.clear();
    const int32 before = AsyncOpGroup::LiveGroups();
    AsyncOpGroup* group = new AsyncOpGroup();
    ScriptedOp* failing = nullptr;
    for (int i = 0; i < c.ops; ++i) {
      const std::string name(1, char('a' + i));
      ScriptedOp* op = i != c.failing ? new ScriptedOp(name, ScriptedOp::kFinish)
                       : c.viaWork    ? new ScriptedOp(name, ScriptedOp::kWait)
                                      : new ScriptedOp(name, ScriptedOp::kFail, -33);
      if (i == c.failing) failing = op;
      group->AddOperation(op);
    }
    group->Start();
    if (c.viaWork) {
      ASSERT_TRUE(TickUntilDone([&] { return trace.size() == 3; }, 20000));
      tq7ApiImpl::TStringImpl why(u"why");
      failing->Report(-12, &why);
    }
    ASSERT_GT(TicksUntilGroupsEnd(before), 0);
    EXPECT_EQ(c.expected, trace);
  }
}

TEST_F(AsyncOpTest, CancellingTheRunningStep) {
  // Refused: the group goes on when the step ends normally.
  {
    const int32 before = AsyncOpGroup::LiveGroups();
    AsyncOpGroup* group = new AsyncOpGroup();
    ScriptedOp* a = new ScriptedOp("a", ScriptedOp::kWait);
    a->cancelCode = -4;
    group->AddOperation(a);
    group->AddOperation(new ScriptedOp("b", ScriptedOp::kFinish));
    group->Start();
    ASSERT_TRUE(TickUntilDone([&] { return trace.size() == 1; }, 20000));
    EXPECT_EQ(-4, group->CancelCurrent());
    EXPECT_FALSE(group->IsCancelRequested());
    a->Report(0);
    ASSERT_GT(TicksUntilGroupsEnd(before), 0);
    EXPECT_EQ((std::vector<std::string>{"run a", "cancel a", "~a", "run b", "end b 0", "~b"}), trace);
  }
  // Accepted: even a success report of the stopped work fails the group
  // with -3, and the text is dropped.
  {
    trace.clear();
    const int32 before = AsyncOpGroup::LiveGroups();
    AsyncOpGroup* group = new AsyncOpGroup();
    ScriptedOp* a = new ScriptedOp("a", ScriptedOp::kWait);
    group->AddOperation(a);
    group->AddOperation(new ScriptedOp("b", ScriptedOp::kFinish));
    group->Start();
    ASSERT_TRUE(TickUntilDone([&] { return trace.size() == 1; }, 20000));
    EXPECT_EQ(0, group->CancelCurrent());
    tq7ApiImpl::TStringImpl text(u"late");
    a->Report(0, &text);
    EXPECT_EQ(before, AsyncOpGroup::LiveGroups());
    EXPECT_EQ((std::vector<std::string>{"run a", "cancel a", "end b -3", "~a", "~b"}), trace);
  }
}

// ---------------------------------------------------------------------------

using wayline_test::ScriptedCall;

using Requester = wayline_test::RecordingProgress;

class CallRunnerTest : public AsyncOpTest {
 protected:
  void TearDown() override {
    AsyncCallRunner::Destroy();
    AsyncCallRunner::SetContentStore(nullptr);
    AsyncOpTest::TearDown();
  }
  AsyncCallRunner* runner() { return AsyncCallRunner::Instance(); }
};

TEST_F(CallRunnerTest, AddedCallsRunBeforeAppendedOnesInReverseOrderOfAdding) {
  ScriptedCall* first = new ScriptedCall("first", 0);
  runner()->AddCall(first);
  ASSERT_TRUE(TickUntilDone([&] { return first->IsStarted(); }, 20000));
  ScriptedCall* appended = new ScriptedCall("appended", 0);
  ScriptedCall* x = new ScriptedCall("x", 0);
  ScriptedCall* y = new ScriptedCall("y", 0);
  runner()->AppendCall(appended);
  runner()->AddCall(x);
  runner()->AddCall(y);
  for (int i = 0; i < 5; ++i) TickAfter(1);
  // One call at a time: nothing else ran while the first is active.
  EXPECT_EQ(std::vector<std::string>{"exec first"}, trace);
  first->Report(0);
  ASSERT_TRUE(TickUntilDone([&] { return y->IsStarted(); }, 20000));
  y->Report(0);
  ASSERT_TRUE(TickUntilDone([&] { return x->IsStarted(); }, 20000));
  x->Report(0);
  ASSERT_TRUE(TickUntilDone([&] { return appended->IsStarted(); }, 20000));
  appended->Report(0);
  EXPECT_EQ((std::vector<std::string>{"exec first", "~first", "exec y", "~y", "exec x", "~x", "exec appended",
                                      "~appended"}),
            trace);
  EXPECT_EQ(nullptr, runner()->ActiveCall());
}

TEST_F(CallRunnerTest, ARefusedRequestEndsOnTheNextTickAndTheNextCallStarts) {
  Requester r;
  runner()->AppendCall(new ScriptedCall("refused", -33, &r));
  ScriptedCall* next = new ScriptedCall("next", 0);
  runner()->AppendCall(next);
  TickAfter(1);
  EXPECT_EQ(std::vector<std::string>{"exec refused"}, trace);
  EXPECT_TRUE(r.codes.empty());
  TickAfter(1);
  EXPECT_EQ(std::vector<int>{-33}, r.codes);
  ASSERT_TRUE(TickUntilDone([&] { return next->IsStarted(); }, 20000));
  next->Report(0);
}

TEST_F(CallRunnerTest, AbortingQueuedActiveAndJustActivatedCalls) {
  // A queued call ends with -3 and leaves the active one running.
  Requester active, queued;
  ScriptedCall* a = new ScriptedCall("a", 0, &active);
  runner()->AppendCall(a);
  ASSERT_TRUE(TickUntilDone([&] { return a->IsStarted(); }, 20000));
  ScriptedCall* q = new ScriptedCall("q", 0, &queued);
  runner()->AppendCall(q);
  q->Abort();
  EXPECT_EQ(std::vector<int>{-3}, queued.codes);
  EXPECT_EQ(1, log->Count("[AsyncCallRunner] Inactive call finished q"));
  EXPECT_EQ(a, runner()->ActiveCall());
  // The active, accepted call has its request cancelled and ends with the
  // request's report.
  a->Abort();
  EXPECT_TRUE(active.codes.empty());
  a->Report(-3);
  EXPECT_EQ(std::vector<int>{-3}, active.codes);
  EXPECT_EQ((std::vector<std::string>{"exec a", "~q", "cancel a", "~a"}), trace);

  // Aborted between its activation and its execution: the step left behind
  // executes nothing twice and the next call runs once.
  trace.clear();
  ScriptedCall* b = new ScriptedCall("b", 0);
  ScriptedCall* c = new ScriptedCall("c", 0);
  runner()->AppendCall(b);
  runner()->AppendCall(c);
  ASSERT_EQ(b, runner()->ActiveCall());
  b->Abort();
  ASSERT_EQ(c, runner()->ActiveCall());
  for (int i = 0; i < 5; ++i) TickAfter(1);
  EXPECT_EQ((std::vector<std::string>{"~b", "exec c"}), trace);
  c->Report(0);
}

TEST_F(CallRunnerTest, GoingAwayCancelsTheActiveRequestAndEndsTheQueuedCalls) {
  Requester active, queued;
  ScriptedCall* a = new ScriptedCall("a", 0, &active);
  runner()->AppendCall(a);
  ASSERT_TRUE(TickUntilDone([&] { return a->IsStarted(); }, 20000));
  runner()->AppendCall(new ScriptedCall("q", 0, &queued));
  AsyncCallRunner::Destroy();
  EXPECT_EQ(std::vector<int>{-3}, queued.codes);
  EXPECT_EQ((std::vector<std::string>{"exec a", "cancel a", "~q"}), trace);
  // The cancelled request's report frees the call; nobody hears it.
  a->Report(-3);
  EXPECT_TRUE(active.codes.empty());
  EXPECT_EQ((std::vector<std::string>{"exec a", "cancel a", "~q", "~a"}), trace);
}

// Catalogue calls made to the content manager's own browser (nobody signed
// in, so the shop is never asked).
class CatalogueCallTest : public CallRunnerTest {
 protected:
  void SetUp() override {
    TQ7InstallPlatformMembers();
    CallRunnerTest::SetUp();
    char dir[] = "/tmp/asynccallsXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    root = std::string(dir) + "/";
    const tq7PWString a(root.c_str());
    ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(a.GetString(), a.GetLength(), false, a.GetString(), a.GetLength(), false));
    manager.reset(new CContentManager(nullptr, &host));
    AsyncCallRunner::SetContentStore(manager->GetContentStore());
  }
  void TearDown() override {
    AsyncCallRunner::Destroy();
    manager.reset();
    if (!root.empty()) {
      EXPECT_EQ(0, system(("rm -rf '" + root + "'").c_str()));
    }
    CallRunnerTest::TearDown();
  }
  IContentItemHost host;
  std::unique_ptr<CContentManager> manager;
  std::string root;
};

TEST_F(CatalogueCallTest, CatalogueCallsEndWithTheBrowsersAnswerOnTheNextTick) {
  struct Case {
    int32 operation;
    int expected;
    int errorLines;
  } cases[] = {{0, -33, 0}, {3, -33, 0}, {1, -12, 0}, {4, -21, 1}, {-1, -21, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    Requester r;
    const int lines = log->CountLevel(TQ7_LOG_ERROR, "[AsyncOpenCatalogCall] invalid operation type");
    AsyncOpenCatalogCall* call = new AsyncOpenCatalogCall(&r, c.operation);
    call->id = 3;
    runner()->AppendCall(call);
    TickAfter(1);
    EXPECT_TRUE(r.codes.empty());
    TickAfter(1);
    EXPECT_EQ(std::vector<int>{c.expected}, r.codes);
    EXPECT_EQ(lines + c.errorLines, log->CountLevel(TQ7_LOG_ERROR, "[AsyncOpenCatalogCall] invalid operation type"));
    EXPECT_EQ(nullptr, runner()->ActiveCall());
  }
}

TEST_F(CatalogueCallTest, OpeningTheContentStoreEndsWithZeroOneTickAfterItStarts) {
  Requester r;
  runner()->AppendCall(new OpenContentStoreCall(&r));
  TickAfter(1);
  EXPECT_TRUE(r.codes.empty());
  TickAfter(1);
  EXPECT_EQ(std::vector<int>{0}, r.codes);
}

}  // namespace
