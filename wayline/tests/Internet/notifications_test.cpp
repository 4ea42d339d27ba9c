#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "Platform/Internet/NotificationsManager.h"
#include "Platform/Timers.h"
#include "support/fake_clock.h"
#include "support/progress_calls.h"

namespace {

using RecordingListener = wayline_test::ProgressCalls;

// A progress report asks the listener for its interval while the manager
// holds the listener's record: once asked, the report is recorded (the
// manager's lock is taken before anyone else can deliver it).
struct AskedListener : RecordingListener {
  int GetProgressInterval() override {
    asked = true;
    return RecordingListener::GetProgressInterval();
  }
  // Waits (bounded) until a report asked for the interval.
  bool WaitAsked() const {
    for (int i = 0; i < 2000 && !asked.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return asked.load();
  }
  std::atomic<bool> asked{false};
};

int MapZeroToMinusFive(int code, tq7Api::IString*) { return code == 0 ? -5 : code; }

class NotificationsTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  void SetUp() override {
    FakeClockTest::SetUp();
    manager = new tq7PNotificationsManager();
    tq7PNotificationsManager::SetInstance(manager);
  }
  void TearDown() override {
    delete manager;
    FakeClockTest::TearDown();
  }
  void OnWorker(void (*body)(tq7PProgressNotifier&), tq7PProgressNotifier& n) {
    std::thread t([&] { body(n); });
    t.join();
  }
  tq7PNotificationsManager* manager = nullptr;
  RecordingListener listener;
};

TEST_F(NotificationsTest, ProgressMergesWithinOneInterval) {
  tq7PProgressNotifier n(&listener, false);
  OnWorker([](tq7PProgressNotifier& p) {
    p.NotifyProgress(10);
    p.NotifyProgress(20);
    p.NotifyProgress(30);
  }, n);
  TickAfter(100);
  EXPECT_TRUE(listener.calls.empty());
  TickAfter(100);
  EXPECT_EQ((std::vector<std::string>{"progress 30"}), listener.calls);
  TickAfter(500);
  EXPECT_EQ(1u, listener.calls.size());
  EXPECT_EQ(tq7PNotificationsManager::kIdle, manager->GetState());
}

TEST_F(NotificationsTest, DeliveryOrderOfOneRecord) {
  tq7PProgressNotifier n(&listener, false);
  OnWorker([](tq7PProgressNotifier& p) {
    p.NotifyProgress(5);
    p.NotifyStart(true);
    p.NotifyStatusChanged();
  }, n);
  TickAfter(200);
  EXPECT_EQ((std::vector<std::string>{"status", "start 1", "progress 5"}), listener.calls);
}

TEST_F(NotificationsTest, ResultFilterReplacesTheCompletionCode) {
  tq7PProgressNotifier n(&listener, false);
  n.SetResultFilter(tq7std::function<int, int, tq7Api::IString*>(&MapZeroToMinusFive));
  OnWorker([](tq7PProgressNotifier& p) { p.NotifyComplete(0, nullptr); }, n);
  TickAfter(1);
  EXPECT_EQ((std::vector<std::string>{"complete -5"}), listener.calls);
}

TEST_F(NotificationsTest, SynchronousFromWorkerWaitsForTheTick) {
  // Notes, as the completion is delivered, whether the worker went on already.
  struct Listener : RecordingListener {
    void NotifyComplete(int code, const tq7Api::IString* message) override {
      RecordingListener::NotifyComplete(code, message);
      returnedBeforeDelivery = returned->load();
    }
    std::atomic<bool>* returned = nullptr;
    bool returnedBeforeDelivery = true;
  } waited;
  std::atomic<bool> returned{false};
  waited.returned = &returned;
  tq7PProgressNotifier n(&waited, true);
  std::thread worker([&] {
    n.NotifyComplete(3, nullptr);
    returned = true;
  });
  // Without ticks the worker stays in the call.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(returned.load());
  EXPECT_TRUE(TickUntilDone([&] { return !waited.calls.empty(); }));
  worker.join();
  EXPECT_TRUE(returned.load());
  EXPECT_EQ((std::vector<std::string>{"complete 3"}), waited.calls);
  EXPECT_FALSE(waited.returnedBeforeDelivery);
}

TEST_F(NotificationsTest, SynchronousOnMainThreadIsDeliveredAtOnce) {
  tq7PProgressNotifier n(&listener, true);
  n.NotifyStart(false);
  EXPECT_EQ((std::vector<std::string>{"start 0"}), listener.calls);
}

// A worker waits on the listener's record; the main thread then delivers the
// same record at once: the worker is let go by that delivery.
TEST_F(NotificationsTest, MainThreadDeliveryReleasesAWorkerWaitingOnTheSameListener) {
  AskedListener told;
  tq7PProgressNotifier fromWorker(&told, true);
  tq7PProgressNotifier fromMain(&told, true);
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    fromWorker.NotifyProgress(40);
    returned = true;
  });
  ASSERT_TRUE(told.WaitAsked());
  fromMain.NotifyComplete(0, nullptr);
  EXPECT_EQ((std::vector<std::string>{"progress 40", "complete 0"}), told.calls);
  for (int i = 0; i < 2000 && !returned.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(returned.load());
  if (returned.load()) {
    worker.join();
  } else {
    worker.detach();  // still blocked: leave it to the process end
  }
  // Both reports went out in that delivery: nothing is left to deliver.
  TickAfter(300);
  TickAfter(300);
  EXPECT_EQ(2u, told.calls.size());
}

TEST_F(NotificationsTest, RemovedRecordIsNeverDelivered) {
  tq7PProgressNotifier n(&listener, false);
  n.NotifyProgress(50);
  n.Remove();
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_DEBUG, "tq7PNotificationsManager::RemoveProgress(): listener found"));
  TickAfter(300);
  EXPECT_TRUE(listener.calls.empty());
  n.Remove();  // nothing pending: no record line
  EXPECT_EQ(1, log->Count("listener found"));
}

TEST_F(NotificationsTest, ClearReleasesWaitersAndIgnoresLaterEvents) {
  AskedListener told;
  tq7PProgressNotifier sync(&told, true);
  std::thread worker([&] { sync.NotifyProgress(1); });
  ASSERT_TRUE(told.WaitAsked());
  manager->Clear();
  worker.join();  // released without a delivery
  tq7PProgressNotifier n(&told, false);
  n.NotifyStart(true);
  n.NotifyProgress(2);
  TickAfter(300);
  TickAfter(300);
  EXPECT_TRUE(told.calls.empty());
}

TEST_F(NotificationsTest, ListenersAreServedInOneDelivery) {
  RecordingListener fast;
  fast.interval = 50;
  tq7PProgressNotifier slowN(&listener, false), fastN(&fast, false);
  OnWorker([](tq7PProgressNotifier& p) { p.NotifyProgress(1); }, slowN);
  OnWorker([](tq7PProgressNotifier& p) { p.NotifyProgress(2); }, fastN);
  TickAfter(60);
  EXPECT_EQ((std::vector<std::string>{"progress 2"}), fast.calls);
  EXPECT_TRUE(listener.calls.empty());
  TickAfter(150);
  EXPECT_EQ((std::vector<std::string>{"progress 1"}), listener.calls);
}

}  // namespace
