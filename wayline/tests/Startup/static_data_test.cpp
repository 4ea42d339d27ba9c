// The static data holder: platform start-up and shutdown around it, the log
// hook between the engine logger and the host logger, the last-error code,
// the label pools and the resource-id tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "Platform/CVG/CVGRenderer.h"
#include "Platform/Internet/NotificationsManager.h"
#include "Platform/Logger.h"
#include "Platform/Startup/PlatformMembers.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/ThreadsPool.h"
#include "Platform/TQ7Platform.h"
#include "support/api_call_log.h"

namespace {

using HostLogger = wayline_test::HostLog;

TEST(StaticData, CreateStartsThePlatformAndDestroyShutsItDown) {
  EXPECT_FALSE(CStaticData::Exists());
  HostLogger host;
  ASSERT_EQ(1, CStaticData::Create(&host));
  EXPECT_TRUE(tq7Platform::IsInitialized());
  EXPECT_TRUE(CStaticData::Exists());
  EXPECT_EQ(CStaticData::Get(), tq7Platform::GetStaticDataSlot(0));
  EXPECT_NE(nullptr, tq7Platform::GetStaticDataSlot(1));
  EXPECT_NE(nullptr, CStaticData::GetRoutePreferences());
  EXPECT_EQ(5u, tq7Platform::Get()->GetThreadsPool()->GetWorkerCount());
  // The banner reached the host logger through the hook.
  EXPECT_EQ(1, host.capture.Count("Engine version 06.66.15.48"));
  EXPECT_EQ(nullptr, CStaticData::GetServicesManager());
  EXPECT_EQ(nullptr, CStaticData::GetEngine());
  EXPECT_EQ(nullptr, CStaticData::GetEngineStatus());

  EXPECT_EQ(1, CStaticData::Destroy());
  EXPECT_FALSE(CStaticData::Exists());
  EXPECT_FALSE(tq7Platform::IsInitialized());
  EXPECT_EQ(nullptr, tq7Platform::GetDownloadManager());
}

// The holder and the route preferences are gone before the platform's
// members are destroyed.
bool g_holderAtShutdown = true;
bool g_preferencesAtShutdown = true;
void NoteShutdown(void*) {
  g_holderAtShutdown = tq7Platform::GetStaticDataSlot(0) != nullptr;
  g_preferencesAtShutdown = tq7Platform::GetStaticDataSlot(1) != nullptr;
}

TEST(StaticData, HolderGoesBeforeThePlatformShutsDown) {
  TQ7InstallPlatformMembers();
  tq7Platform::SetMemberHooks(TQ7_MEMBER_CONNECTION_POOL, {[](void**) -> int32 { return 1; }, &NoteShutdown});
  // The record made first keeps the instrumented member through Create.
  ASSERT_EQ(1, tq7Platform::Init(0));
  ASSERT_EQ(1, CStaticData::Create(nullptr));
  uint32 used = tq7Platform::Get()->GetMemMgr()->GetUsage();
  EXPECT_GT(used, 0u);
  CStaticData::Destroy();
  EXPECT_FALSE(g_holderAtShutdown);
  EXPECT_FALSE(g_preferencesAtShutdown);
}

TEST(StaticData, SecondCreateChangesNothingNotEvenTheLogger) {
  HostLogger first, second;
  ASSERT_EQ(1, CStaticData::Create(&first));
  CStaticData* holder = CStaticData::Get();
  EXPECT_EQ(1, CStaticData::Create(&second));
  EXPECT_EQ(holder, CStaticData::Get());
  EXPECT_EQ(&first, CStaticData::GetLogHook()->GetLogger());
  TQ7_LOG(TQ7_LOG_WARNING, "after the second create");
  EXPECT_EQ(1, first.capture.Count("after the second create"));
  EXPECT_TRUE(second.capture.lines.empty());
  CStaticData::Destroy();
}

TEST(StaticData, HostMinimumLevelFiltersLines) {
  HostLogger host;
  host.minLevel = 7;
  ASSERT_EQ(1, CStaticData::Create(&host));
  host.capture.lines.clear();
  for (int32 level = TQ7_LOG_VERBOSE; level <= TQ7_LOG_FATAL; ++level) {
    tq7PLogRecord::Begin(level, "f", "file.cpp", 1, "E").Write("level %d", level);
  }
  EXPECT_TRUE(host.capture.lines.empty());
  host.minLevel = TQ7_LOG_WARNING;
  for (int32 level = TQ7_LOG_VERBOSE; level <= TQ7_LOG_FATAL; ++level) {
    tq7PLogRecord::Begin(level, "f", "file.cpp", 1, "E").Write("level %d", level);
  }
  EXPECT_EQ(3u, host.capture.lines.size());
  EXPECT_EQ(1, host.capture.Count("level 4"));
  CStaticData::Destroy();
}

TEST(StaticData, WithoutHostLoggerTheHookFiltersBelowInformation) {
  ASSERT_EQ(1, CStaticData::Create(nullptr));
  EXPECT_EQ(TQ7_LOG_INFO, CStaticData::GetLogHook()->GetMinLevel());
  tq7PLogger* logger = tq7Platform::Get()->GetLogger();
  EXPECT_TRUE(logger->IsSuppressed(TQ7_LOG_VERBOSE));
  EXPECT_TRUE(logger->IsSuppressed(TQ7_LOG_DEBUG));
  EXPECT_TRUE(logger->IsSuppressed(TQ7_LOG_PERF));
  EXPECT_FALSE(logger->IsSuppressed(TQ7_LOG_INFO));
  TQ7_LOG(TQ7_LOG_ERROR, "written nowhere");  // must not reach a missing logger
  CStaticData::Destroy();
}

TEST(StaticData, TakeLastErrorCodeReadsAndClearsTheFailureFlag) {
  ASSERT_EQ(1, CStaticData::Create(nullptr));
  EXPECT_EQ(-6, CStaticData::TakeLastErrorCode());
  tq7Platform::Get()->GetSystem()->SetLastFailure(1);
  EXPECT_EQ(-9, CStaticData::TakeLastErrorCode());
  EXPECT_EQ(-6, CStaticData::TakeLastErrorCode());
  CStaticData::Destroy();
}

TEST(StaticData, ResourceIdsOfCategories) {
  const int32 poi[89] = {
      8073, 8098, 8050, 8078, 8075, 8077, 8048, 8046, 8045, 8022, 8019, 8047, 8085, 8063, 8062, 8061, 8034, 8033,
      8031, 8103, 8102, 8071, 8057, 8058, 8067, 8064, 8065, 8066, 8068, 8072, 8069, 8074, 8076, 8025, 8026, 8097,
      8095, 8044, 8096, 8070, 8041, 8040, 8039, 8099, 8043, 8042, 8020, 8054, 8106, 8105, 8104, 8100, 8101, 8049,
      8090, 8093, 8091, 8089, 8059, 8088, 8094, 8092, 8027, 8052, 8029, 8032, 8030, 8028, 8038, 8037, 8080, 8081,
      8083, 8082, 8079, 8035, 8036, 8053, 8055, 8051, 8086, 8084, 8087, 8017, 8018, 8024, 8021, 8023, 6017};
  for (uint32 c = 0; c < 89; ++c) EXPECT_EQ(poi[c], CStaticData::GetPoiCategoryResId(c)) << c;
  EXPECT_EQ(24223, CStaticData::GetPoiCategoryResId(89));
  EXPECT_EQ(24223, CStaticData::GetPoiCategoryResId(0xFFFFFFFFu));
  const int32 icons[8] = {6033, 6028, 6028, 6032, 6032, 6030, 6030, 6027};
  for (uint32 c = 0; c < 8; ++c) EXPECT_EQ(icons[c], CStaticData::GetCategoryIconResId(c)) << c;
  EXPECT_EQ(6028, CStaticData::GetCategoryIconResId(8));
}

uint32 g_usageAtShutdown = 0;
void NoteUsage(void*) { g_usageAtShutdown = tq7Platform::Get()->GetMemMgr()->GetUsage(); }

TEST(StaticData, LabelPoolsLandmarkFlagAndLabelHelpers) {
  TQ7InstallPlatformMembers();
  tq7Platform::SetMemberHooks(TQ7_MEMBER_CONNECTION_POOL, {[](void**) -> int32 { return 1; }, &NoteUsage});
  ASSERT_EQ(1, tq7Platform::Init(0));
  ASSERT_EQ(1, CStaticData::Create(nullptr));
  const uint32 base = tq7Platform::Get()->GetMemMgr()->GetUsage();
  TLabelBufferPool* pool = CStaticData::GetLabelPoolB();
  EXPECT_EQ(20u, pool->GetCapacity());
  for (int i = 0; i < 21; ++i) {
    TLabelBuffer* b = static_cast<TLabelBuffer*>(TQ7Alloc(sizeof(TLabelBuffer)));
    b->data = static_cast<uint8*>(TQ7Alloc(4096));
    b->end = b->data;
    b->capacity = b->data + 4096;
    ASSERT_TRUE(pool->Add(b));
  }
  EXPECT_EQ(40u, pool->GetCapacity());  // grown by 20

  TLabelEntryPool* entries = CStaticData::GetLabelPoolA();
  EXPECT_EQ(20u, entries->GetCapacity());
  TLabelPoolEntry* entry = new (TQ7Alloc(sizeof(TLabelPoolEntry))) TLabelPoolEntry();
  entry->first.insert(1);
  entry->second.insert(2);
  entry->buffer = TQ7Alloc(64);
  ASSERT_TRUE(entries->Add(entry));
  CStaticData::ResetLabelEntry(entry);
  EXPECT_EQ(0u, entry->first.size());
  EXPECT_EQ(0u, entry->second.size());
  EXPECT_EQ(nullptr, entry->buffer);
  entry->buffer = TQ7Alloc(8);
  CStaticData::ResetLabelEntry(nullptr);

  wchar text[] = u"label";
  CStaticData::ClearLabelText(text);
  EXPECT_EQ(0, text[0]);
  CStaticData::ClearLabelText(nullptr);

  EXPECT_EQ(0, CStaticData::GetLandmarkFlag());
  CStaticData::SetLandmarkFlag(3);
  EXPECT_EQ(3, CStaticData::GetLandmarkFlag());

  // Every pooled buffer and entry is given back with the holder, before the
  // platform's members go.
  EXPECT_GT(tq7Platform::Get()->GetMemMgr()->GetUsage(), base + 21 * 4096);
  CStaticData::Destroy();
  EXPECT_GT(g_usageAtShutdown, 0u);
  EXPECT_LT(g_usageAtShutdown, base);
}

TEST(StaticData, EveryFailedAllocationOfTheStartUpIsUndoneByDestroy) {
  using testing_platform::FailingHeap;
  FailingHeap::Install(0);
  ASSERT_EQ(1, CStaticData::Create(nullptr));
  const int calls = FailingHeap::Calls().load();
  CStaticData::Destroy();
  ASSERT_GT(calls, 10);
  int refused = 0;
  for (int failAt = 0; failAt < calls; ++failAt) {
    SCOPED_TRACE(failAt);
    FailingHeap::Install(1);
    FailingHeap::Skip() = failAt;
    const int32 ok = CStaticData::Create(nullptr);
    FailingHeap::Remove();
    if (ok == 1) {
      EXPECT_TRUE(CStaticData::Exists());
      EXPECT_NE(nullptr, CStaticData::GetRoutePreferences());
    } else {
      ++refused;
    }
    // The services manager destroys the holder whatever Create gave.
    CStaticData::Destroy();
    EXPECT_FALSE(tq7Platform::IsInitialized());
    EXPECT_EQ(nullptr, CCVGRenderer::GetShared());
    EXPECT_EQ(nullptr, tq7PNotificationsManager::GetInstance());
  }
  EXPECT_GT(refused, 10);
  ASSERT_EQ(1, CStaticData::Create(nullptr));
  CStaticData::Destroy();
}

}  // namespace
