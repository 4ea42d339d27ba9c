/*
 * Tests when the download manager starts, holds, pauses and resumes downloads, and how it books
 * disk space. Scripted downloaders stand in for transfers and count their starts and pauses, and a
 * fake clock moves only through TickAfter(), so the moment of each start can be checked. The
 * network mode, the limit for large downloads and the limit for metered networks together decide
 * about a new operation. AddOperation() answers 0 when it starts, 1 when it has to wait and 2 when
 * the metered limit holds it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "Platform/DString.h"
#include "Platform/Internet/DownloadManager.h"
#include "Platform/System.h"
#include "Platform/Timers.h"
#include "support/fake_clock.h"
#include "support/scripted_downloader.h"
#include "support/volume_space.h"

namespace {

// A decimal megabyte, so the limits below are round numbers of bytes.
const int64 MB = 1000000;

using FakeDownloader = wayline_test::ScriptedDownloader;

class DownloadManagerTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  void SetUp() override {
    // The fake clock must be in place before the manager is created; TearDown() goes the opposite
    // way and deletes the manager first.
    FakeClockTest::SetUp();
    manager = new tq7PDownloadManager();
  }
  void TearDown() override {
    delete manager;
    FakeClockTest::TearDown();
  }
  // The manager works with pointers to downloaders that live on the test's stack, so each test
  // takes them out before they go out of scope.
  void Drop(FakeDownloader& d) { manager->RemoveOperation(&d, false); }
  tq7PDownloadManager* manager = nullptr;
};

TEST_F(DownloadManagerTest, OneLargeDownloadAtATime) {
  manager->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
  // Downloads above 100 MB count as large, and one of them may run at a time.
  manager->SetLargeDownloadLimit(100 * MB, 1);
  FakeDownloader first(200 * MB), second(200 * MB), small(1 * MB);
  EXPECT_EQ(0, manager->AddOperation(&first));
  EXPECT_EQ(1, manager->AddOperation(&second));
  EXPECT_EQ(0, manager->AddOperation(&small));  // small ones are not limited
  EXPECT_EQ(0, second.starts);
  manager->RemoveOperation(&first, true);
  // Removing the first one frees the slot, but the waiting download is started by the timer and
  // not inside RemoveOperation().
  EXPECT_EQ(0, second.starts);  // not before the next tick
  TickAfter(1);
  EXPECT_EQ(1, second.starts);
  // Now the running large download: another large one waits.
  FakeDownloader third(200 * MB);
  EXPECT_EQ(1, manager->AddOperation(&third));
  EXPECT_EQ(0, third.starts);
  Drop(third);
  Drop(second);
  Drop(small);
}

TEST_F(DownloadManagerTest, MeteredAdmission) {
  manager->SetNetworkMode(tq7PDownloadManager::kModeMetered);
  manager->SetRestrictedDownloadLimit(50 * MB);
  // The second argument lets a download run on a metered network whatever its size, so of the two
  // with 60 MB only big is stopped by the limit of 50 MB.
  FakeDownloader big(60 * MB), allowed(60 * MB, true), small(10 * MB);
  EXPECT_EQ(2, manager->AddOperation(&big));
  EXPECT_EQ(0, manager->AddOperation(&allowed));
  EXPECT_EQ(0, manager->AddOperation(&small));
  EXPECT_EQ(0, big.starts);
  // The held one waits for a better network.
  manager->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
  // A change of mode starts the held download at once, without a tick.
  EXPECT_EQ(1, big.starts);
  Drop(big);
  Drop(allowed);
  Drop(small);
}

TEST_F(DownloadManagerTest, SuspendedModeRunsNothing) {
  FakeDownloader d(1 * MB);
  // No mode was set, so this also shows that a new manager begins suspended.
  EXPECT_EQ(1, manager->AddOperation(&d));
  EXPECT_EQ(0, d.starts);
  // Mode 0 again changes nothing; mode 1 starts the waiting download.
  manager->SetNetworkMode(tq7PDownloadManager::kModeSuspended);
  EXPECT_EQ(0, d.starts);
  manager->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
  EXPECT_EQ(1, d.starts);
  // It runs: suspending all pauses it.
  manager->SuspendAll();
  EXPECT_EQ(1, d.pauses);
  // Suspending all is the suspended mode: a new download waits.
  FakeDownloader later(1 * MB);
  EXPECT_EQ(1, manager->AddOperation(&later));
  EXPECT_EQ(0, later.starts);
  Drop(later);
  Drop(d);
}

TEST_F(DownloadManagerTest, SwitchToMeteredParksTooLargeDownloads) {
  manager->SetRestrictedDownloadLimit(50 * MB);
  manager->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
  FakeDownloader big(60 * MB), small(10 * MB);
  ASSERT_EQ(0, manager->AddOperation(&big));
  ASSERT_EQ(0, manager->AddOperation(&small));
  // Adding the download may already have reported reasons; only those of the mode switch are
  // wanted.
  big.reasons.clear();
  manager->SetNetworkMode(tq7PDownloadManager::kModeMetered);
  EXPECT_EQ(1, big.pauses);
  EXPECT_EQ((std::vector<int32>{1, 2}), big.reasons);
  // One start came from AddOperation() and the second from the switch, which pauses what is
  // running and resumes what is still allowed.
  EXPECT_EQ(2, small.starts);  // paused and resumed
  // The small one runs on, the large one waits: suspending pauses only the
  // small one, and the large one runs again on an unrestricted network.
  manager->SuspendAll();
  EXPECT_EQ(2, small.pauses);
  // The large one was already paused by the switch and is not paused again.
  EXPECT_EQ(1, big.pauses);
  manager->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
  EXPECT_EQ(2, big.starts);
  Drop(big);
  Drop(small);
}

TEST_F(DownloadManagerTest, ModeSwitchKeepsTheLargeLimit) {
  manager->SetNetworkMode(tq7PDownloadManager::kModeMetered);
  manager->SetLargeDownloadLimit(100 * MB, 1);
  // Both are allowed on the metered network, so only the limit for large downloads keeps b
  // waiting.
  FakeDownloader a(200 * MB, true), b(200 * MB, true);
  ASSERT_EQ(0, manager->AddOperation(&a));
  ASSERT_EQ(1, manager->AddOperation(&b));
  manager->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
  // The running large download resumes; the waiting one still waits, and
  // starts once the first one is gone.
  EXPECT_EQ(2, a.starts);
  EXPECT_EQ(0, b.starts);
  manager->RemoveOperation(&a, true);
  TickAfter(1);
  EXPECT_EQ(1, b.starts);
  // The first download was already removed above; removing it again has no effect here.
  Drop(a);
  Drop(b);
}

TEST_F(DownloadManagerTest, StartPendingRetriesUnstartableOperations) {
  manager->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
  manager->SetLargeDownloadLimit(100 * MB, 1);
  FakeDownloader first(200 * MB), busy(200 * MB);
  ASSERT_EQ(0, manager->AddOperation(&first));
  ASSERT_EQ(1, manager->AddOperation(&busy));
  // The slot becomes free while the waiting download cannot start, so the attempt at the next tick
  // passes without a start.
  busy.state = 5;  // not startable
  manager->RemoveOperation(&first, true);
  TickAfter(1);
  EXPECT_EQ(0, busy.starts);
  busy.state = 1;
  TickAfter(4000);
  // Becoming startable is not noticed at once. After 4000 nothing has happened, and the retry
  // comes by 4000 + 1000 = 5000 after the failed attempt.
  EXPECT_EQ(0, busy.starts);
  TickAfter(1000);
  EXPECT_EQ(1, busy.starts);
  Drop(busy);
}

TEST_F(DownloadManagerTest, Reservations) {
  char dir[] = "/tmp/dlmgrXXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  tq7PWString root(dir);
  tq7PSystem* system = tq7PSystem::Get();
  // Makes the temporary folder storage 0, the one the space queries below ask for.
  ASSERT_EQ(1, system->SetPaths(root.GetString(), root.GetLength(), false, nullptr, 0, false));
  tq7PWString file(dir);
  // The file is never created; its path only serves to find the storage it would lie on.
  file.AppendUTF8("/map.bin");
  // The volume's free space stays put while the reservations change.
  wayline_test::ReplaceFreeSpace([](const wchar*) -> uint64 { return 5 * MB; });
  const int64 free = 5 * MB;
  EXPECT_EQ(free, manager->GetAvailableSpaceOnStorage(0));
  EXPECT_TRUE(manager->ReserveSpace(file.GetString(), 1000));
  EXPECT_EQ(free - 1000, manager->GetAvailableSpaceOnStorage(0));
  EXPECT_EQ(free - 1000, manager->GetAvailableSpace(file.GetString()));
  int64 huge = free * 4;
  // Reserving 20 MB of 5 MB answers false but is booked all the same, which takes the available
  // space to 5000000 - 1000 - 20000000 = -15001000. The caller has to give it back.
  EXPECT_FALSE(manager->ReserveSpace(file.GetString(), huge));
  EXPECT_EQ(free - 1000 - huge, manager->GetAvailableSpaceOnStorage(0));  // kept
  EXPECT_LT(manager->GetAvailableSpace(file.GetString()), 0);
  // A negative amount releases an earlier reservation.
  EXPECT_TRUE(manager->ReserveSpace(file.GetString(), -huge));
  EXPECT_EQ(free - 1000, manager->GetAvailableSpaceOnStorage(0));
  tq7PWString elsewhere(u"/nowhere/else");
  // A path outside the known storage is refused too, but here nothing is booked.
  EXPECT_FALSE(manager->ReserveSpace(elsewhere.GetString(), 1));
  EXPECT_EQ(free - 1000, manager->GetAvailableSpaceOnStorage(0));
  // The replacement is a global hook, so the real query is put back before the test ends.
  wayline_test::ReplaceFreeSpace(nullptr);
  rmdir(dir);
}

}  // namespace
