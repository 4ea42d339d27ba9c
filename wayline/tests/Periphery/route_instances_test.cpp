// The navigation service's route-instance table.
#include <atomic>
#include <mutex>
#include <thread>

#include "Platform/Periphery/RouteInstances.h"
#include "periphery_fixture.h"

namespace periphery_test {
namespace {

// Route preferences produced and released by a counting services manager.
class Preferences : public tq7Api::IRoutePreferences {
 public:
  uint8 GetAvoidMotorways() const override { return 0; }
  uint8 GetAvoidTollRoads() const override { return 0; }
  uint8 GetAvoidFerries() const override { return 0; }
  int32 GetDrivingMode() const override { return 0; }
  int32 GetCarType() const override { return 0; }
  uint8 GetUseTraffic() const override { return 0; }
};

class CountingServices : public tq7Api::IEngineServices {
 public:
  tq7Api::IIconDatabase* GetIconDatabase() override { return nullptr; }
  tq7Api::IContentManager* GetContentManager() override { return nullptr; }
  int32 ProduceRoutePreferences(tq7Api::IRoutePreferences*& out) override {
    if (noMemory) {
      out = nullptr;
      return -14;
    }
    out = new Preferences();
    ++live;
    return 0;
  }
  void ReleaseRoutePreferences(tq7Api::IRoutePreferences* p) override {
    if (!p) return;
    ++released;
    --live;
    delete p;
  }
  bool noMemory = false;
  int live = 0, released = 0;
};

class Attachment : public IRouteAttachment {
 public:
  explicit Attachment(int* c) : count(c) {}
  ~Attachment() override { ++*count; }
  int* count;
};

class Listener : public tq7Api::IProgressListener {
 public:
  ~Listener() override { ++*deleted; }
  void NotifyStart(bool) override {}
  void NotifyProgress(int32) override {}
  void NotifyStatusChanged() override {}
  void NotifyComplete(int32, const tq7Api::IString*) override {}
  int* deleted = nullptr;
};

class RouteInstances : public PeripheryTest {};

TEST_F(RouteInstances, EntriesStartWithTheirInitialValues) {
  CountingServices services;
  const uint32 before = Usage();
  CRouteInstanceTable* t = CRouteInstanceTable::Create(&services);
  ASSERT_NE(nullptr, t);
  int listenerDeleted = 0;
  Listener listener;
  listener.deleted = &listenerDeleted;
  EXPECT_EQ(1u, CRouteInstanceTable::Add(t, &listener));
  EXPECT_EQ(2u, CRouteInstanceTable::Add(t, nullptr));
  EXPECT_EQ(3u, CRouteInstanceTable::Add(t, &listener));
  const TRouteInstanceRecord* r = t->Find(2);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(2u, r->id);
  EXPECT_EQ(nullptr, r->progressListener);
  EXPECT_NE(nullptr, r->routingEngine);
  EXPECT_NE(nullptr, r->routePreferences);
  EXPECT_NE(t->Find(1)->routingEngine, r->routingEngine);
  EXPECT_EQ(&listener, t->Find(3)->progressListener);
  EXPECT_EQ((std::vector<int32>{0, 0, -1, 0, 0, 0, -1, -1, -1, 0, 0, 0, 0}),
            (std::vector<int32>{r->references, r->status, r->mapId, r->holdsMap, r->ownsResultRoutes,
                                r->calculationMode, r->betterRouteParent, r->candidate, r->candidateStart,
                                int32(r->totalDelay), r->candidateValues[0], r->candidateValues[3], r->area.left}));
  EXPECT_TRUE(r->trafficRefresh);
  EXPECT_FALSE(r->flags);
  EXPECT_FALSE(r->betterRouteArmed);
  EXPECT_EQ(nullptr, r->resultRoutes);
  EXPECT_EQ(0u, r->trafficItems.size());
  EXPECT_EQ(0u, r->delayTable.size());
  EXPECT_EQ(1u, r->delayTable.map_size());  // one block ready
  EXPECT_EQ(0u, r->trafficEvents.GetCount());
  EXPECT_EQ(3, services.live);

  // Deleting releases one preferences object per entry, every engine, and
  // owned attachments only; never the listener.
  int attachmentsDeleted = 0;
  TRouteInstanceRecord& one = t->GetInstances().lookup(1)[0];
  one.resultRoutes = new Attachment(&attachmentsDeleted);
  one.ownsResultRoutes = true;
  Attachment notOwned(&attachmentsDeleted);
  t->GetInstances().lookup(3)->resultRoutes = &notOwned;
  CRoutingEngine::SetProgress(one.routingEngine, nullptr);
  CRouteInstanceTable::Delete(t);
  EXPECT_EQ(1, attachmentsDeleted);
  EXPECT_EQ(3, services.released);
  EXPECT_EQ(0, services.live);
  EXPECT_EQ(0, listenerDeleted);
  EXPECT_EQ(before, Usage());  // engines and entries freed
  CRouteInstanceTable::Delete(nullptr);
}

TEST_F(RouteInstances, AnEntryWithoutPreferencesIsStillAdded) {
  CountingServices services;
  services.noMemory = true;
  CRouteInstanceTable* t = CRouteInstanceTable::Create(&services);
  EXPECT_EQ(1u, CRouteInstanceTable::Add(t, nullptr));
  EXPECT_EQ(nullptr, t->Find(1)->routePreferences);
  CRouteInstanceTable::Delete(t);
  EXPECT_EQ(0, services.released);
}

TEST_F(RouteInstances, FailedAddsLeaveNothingAndConsumeAnIdOnlyAfterTheEngine) {
  // Every allocation of an Add made to fail in turn: engine creation and
  // initialisation failures keep the id, later failures consume it; no
  // failure leaves memory or preferences behind.
  CountingServices services;
  const uint32 before = Usage();
  bool sawKept = false, sawConsumed = false;
  for (int skip = 0; skip < 80; ++skip) {
    CRouteInstanceTable* t = CRouteInstanceTable::Create(&services);
    ASSERT_NE(nullptr, t);
    FailingHeap::Install(1);
    FailingHeap::Skip() = skip;
    const uint32 first = CRouteInstanceTable::Add(t, nullptr);
    const bool failed = FailingHeap::FailLeft() == 0;
    FailingHeap::Remove();
    const uint32 next = CRouteInstanceTable::Add(t, nullptr);
    if (!failed) {
      EXPECT_EQ(1u, first);
      EXPECT_EQ(2u, next);
      CRouteInstanceTable::Delete(t);
      break;
    }
    if (first == CRouteInstanceTable::kNoRoute) {
      EXPECT_TRUE(next == 1u || next == 2u) << skip;
      (next == 1u ? sawKept : sawConsumed) = true;
      EXPECT_EQ(nullptr, t->Find(1u == next ? 2u : 1u)) << skip;
      EXPECT_EQ(1, services.live) << skip;
    }
    CRouteInstanceTable::Delete(t);
    EXPECT_EQ(0, services.live) << skip;
    EXPECT_EQ(before, Usage()) << skip;
  }
  EXPECT_TRUE(sawKept);
  EXPECT_TRUE(sawConsumed);
  FailingHeap::Install(1);
  EXPECT_EQ(nullptr, CRouteInstanceTable::Create(&services));
  // A table whose tree got no header adds nothing.
  FailingHeap::Install(1);
  FailingHeap::Skip() = 1;
  CRouteInstanceTable* headless = CRouteInstanceTable::Create(&services);
  FailingHeap::Remove();
  ASSERT_NE(nullptr, headless);
  EXPECT_EQ(CRouteInstanceTable::kNoRoute, CRouteInstanceTable::Add(headless, nullptr));
  EXPECT_EQ(0, services.live);
  CRouteInstanceTable::Delete(headless);
  EXPECT_EQ(before, Usage());
}

TEST_F(RouteInstances, LookUpsFromAnotherThreadUnderTheCallersLock) {
  // A reporting thread finds entries by engine, as progress reports do,
  // while this thread adds entries and finally deletes the table; both
  // hold the lock the caller owns (run under ThreadSanitizer by CI).
  CountingServices services;
  CRouteInstanceTable* t = CRouteInstanceTable::Create(&services);
  std::mutex lock;
  std::atomic<bool> stop{false};
  std::atomic<int> found{0};
  std::thread reporter([&] {
    while (!stop.load()) {
      std::lock_guard<std::mutex> g(lock);
      if (!t) continue;
      CRouteInstanceTable::TInstances& all = t->GetInstances();
      for (auto it = all.begin(); it != all.end(); ++it)
        if (it->second.routingEngine && it->second.routingEngine->GetProgressReceiver() == nullptr) ++found;
    }
  });
  for (int i = 0; i < 50; ++i) {
    std::lock_guard<std::mutex> g(lock);
    EXPECT_EQ(uint32(i + 1), CRouteInstanceTable::Add(t, nullptr));
  }
  while (found.load() == 0) std::this_thread::yield();
  {
    std::lock_guard<std::mutex> g(lock);
    CRouteInstanceTable::Delete(t);
    t = nullptr;
  }
  stop = true;
  reporter.join();
  EXPECT_EQ(50, services.released);
}

}  // namespace
}  // namespace periphery_test
