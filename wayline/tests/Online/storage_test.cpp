/*
 * Runs the storage that chooses a folder for online data and keeps it within its space, on two
 * temporary roots with invented free space and a fake clock. A test sets the host's limits and
 * mode, creates the storage with Make, and calls Init before it registers extensions and users. A
 * clean-up starts from the timer or from CleanUp, lists files in a pool job and then offers them
 * to the users and deletes them in slices on the ticking thread, so RunCleanUp has to wait for the
 * job before it ticks. The outcome is read from the storage's state, the files left on disk, the
 * log and what the host and users recorded.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Utils/OnlineDataStorage.h"
#include "Platform/DString.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"
#include "Platform/ThreadsPool.h"
#include "platform_fixture.h"
#include "support/fake_clock.h"
#include "support/volume_space.h"
#include "support/online_storage_host.h"
#include "support/online_storage_user.h"

namespace {

const uint64 kMiB = 1048576;

// Free space per root: the first root whose folder starts the path.
struct FreeSpace {
  // The members are static because Of is installed as a plain function pointer and has no object
  // to read them from.
  static std::string rootA, rootB;
  static uint64 freeA, freeB;
  static uint64 Of(const wchar* path) {
    std::string p(tq7PAString(path).GetString());
    // An empty prefix matches any path, so an unset root B must be ruled out first. A path under
    // neither root gets the figure of root A.
    if (!rootB.empty() && p.compare(0, rootB.size(), rootB) == 0) return freeB;
    return freeA;
  }
};
std::string FreeSpace::rootA, FreeSpace::rootB;
uint64 FreeSpace::freeA = 0, FreeSpace::freeB = 0;

using Host = wayline_test::OnlineStorageHost;

using User = wayline_test::OnlineStorageUser;

class StorageTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  void SetUp() override {
    FakeClockTest::SetUp();
    for (std::string* r : {&FreeSpace::rootA, &FreeSpace::rootB}) {
      char dir[] = "/tmp/onlinestoreXXXXXX";
      ASSERT_NE(nullptr, mkdtemp(dir));
      *r = std::string(dir) + "/";
    }
    // 2048 MiB is far above the 100 MiB that Init asks for, so a test starts with enough room
    // unless it lowers these values.
    FreeSpace::freeA = FreeSpace::freeB = 2048 * kMiB;
    wayline_test::ReplaceFreeSpace(&FreeSpace::Of);
  }
  void TearDown() override {
    // The storage goes first, while the replaced free space, the folders and the fake clock it
    // works with are still there.
    storage.reset();
    wayline_test::ReplaceFreeSpace(nullptr);
    for (std::string* r : {&FreeSpace::rootA, &FreeSpace::rootB}) {
      std::string cmd = "rm -rf '" + *r + "'";
      ASSERT_EQ(0, std::system(cmd.c_str()));
    }
    FakeClockTest::TearDown();
  }
  // Both roots, unless the test set its own (or none).
  void SetRoots() {
    // Make runs several times in some tests, and the paths are set once per test. A test that
    // wants other roots, or none, sets the flag itself before its first Make.
    if (rootsSet) return;
    rootsSet = true;
    tq7PWString a(FreeSpace::rootA.c_str()), b(FreeSpace::rootB.c_str());
    ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(a.GetString(), a.GetLength(), false, b.GetString(), b.GetLength(), false));
  }
  static std::string Folder(const std::string& root) { return root + "Data/Temporary/Tiles/"; }
  // A file of size bytes, modified ageS seconds before a fixed time.
  static void MakeFile(const std::string& folder, const std::string& name, uint64 size, int ageS) {
    std::string cmd = "mkdir -p '" + folder + "'";
    ASSERT_EQ(0, std::system(cmd.c_str()));
    std::string path = folder + name;
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, f);
    fclose(f);
    // Extends the empty file to its size without writing any data, so files of several MiB cost
    // next to nothing.
    ASSERT_EQ(0, truncate(path.c_str(), off_t(size)));
    struct timeval tv[2] = {{1700000000 - ageS, 0}, {1700000000 - ageS, 0}};
    // The time is set last because truncate changes it. Clean-up goes by age, and a larger ageS
    // means an older file: 300 is deleted before 200.
    ASSERT_EQ(0, utimes(path.c_str(), tv));
  }
  static bool Exists(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, so a symbolic link counts as existing whatever becomes of
    // its target.
    return lstat(path.c_str(), &st) == 0;
  }
  void Make() {
    SetRoots();
    // The new storage is constructed before the old one is destroyed, so for a moment both exist;
    // a test that measures memory resets the pointer itself first.
    storage.reset(new COnlineDataStorage());
    storage->SetHost(&host);
  }
  // Lets the pool job run, then the slice it posted.
  void RunCleanUp() {
    tq7Platform::Get()->GetThreadsPool()->Wait(storage.get());
    // Runs just the first slice; if work is left over, the test has to tick on for each further
    // one.
    TickAfter(0);
  }
  bool rootsSet = false;
  Host host;
  std::unique_ptr<COnlineDataStorage> storage;
};

TEST_F(StorageTest, ChoosesTheFolderBetweenTheRoots) {
  // Mode 0 keeps the preferred root even at 1 MiB and without a warning. In mode 3 the backup file
  // outweighs space: root B is taken with 1 MiB free. With 5 and 7 MiB free both roots fail the
  // check, which gives two warnings, and the preferred one stays.
  struct Case {
    const char* name;
    bool external;
    int32 mode;
    bool markerA, markerB;
    uint64 freeA, freeB;
    bool expectB;
    int warnings;
  } cases[] = {
      {"little space inside, room outside", false, 2, false, false, 80 * kMiB, 2048 * kMiB, true, 1},
      {"only the other root holds the backup", false, 3, false, true, 2048 * kMiB, 1 * kMiB, true, 0},
      {"both hold the backup", true, 4, true, true, 2048 * kMiB, 2048 * kMiB, true, 0},
      {"no room anywhere keeps the preferred", false, 2, false, false, 5 * kMiB, 7 * kMiB, false, 2},
      {"switching not allowed", false, 0, false, true, 1 * kMiB, 2048 * kMiB, false, 0},
      {"exactly 100 MiB is enough", false, 2, false, false, 100 * kMiB, 2048 * kMiB, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string cmd = "rm -rf '" + Folder(FreeSpace::rootA) + "' '" + Folder(FreeSpace::rootB) + "'";
    // A backup file left by the case before would decide this one, so both folders are emptied.
    ASSERT_EQ(0, std::system(cmd.c_str()));
    if (c.markerA) MakeFile(Folder(FreeSpace::rootA), "MapsListBackup.txt", 10, 0);
    if (c.markerB) MakeFile(Folder(FreeSpace::rootB), "MapsListBackup.txt", 10, 0);
    FreeSpace::freeA = c.freeA;
    FreeSpace::freeB = c.freeB;
    host.external = c.external;
    host.mode = c.mode;
    log->lines.clear();
    Make();
    ASSERT_TRUE(storage->Init());
    EXPECT_EQ(COnlineDataStorage::kReadWrite, storage->GetState());
    EXPECT_EQ(Folder(c.expectB ? FreeSpace::rootB : FreeSpace::rootA),
              std::string(tq7PAString(storage->GetPath()).GetString()));
    EXPECT_EQ(c.warnings, log->Count("### Init online storage: Not enough free space on"));
    if (c.freeA == 80 * kMiB) {
      EXPECT_EQ(1, log->Count("( 80.00 MB, needed 100.00 MB )"));
    }
    // A second Init on a storage that is already set up succeeds as well.
    EXPECT_TRUE(storage->Init());
  }
}

TEST_F(StorageTest, EqualCandidatesMeanNoSwitch) {
  tq7PWString a(FreeSpace::rootA.c_str());
  ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(a.GetString(), a.GetLength(), false, a.GetString(), a.GetLength(), false));
  rootsSet = true;
  // 1 MiB in mode 2 would normally bring a warning and a switch; with the same path on both sides
  // neither happens.
  FreeSpace::freeA = 1 * kMiB;
  host.mode = 2;
  Make();
  ASSERT_TRUE(storage->Init());
  EXPECT_EQ(Folder(FreeSpace::rootA), std::string(tq7PAString(storage->GetPath()).GetString()));
  EXPECT_EQ(0, log->Count("Not enough free space"));

}

TEST_F(StorageTest, NoRootMeansNoFolder) {
  // Marks the roots as set without setting any, so Make leaves the system without paths.
  rootsSet = true;
  for (int32 mode : {0, 2}) {
    host.mode = mode;
    Make();
    EXPECT_FALSE(storage->Init());
    EXPECT_EQ(COnlineDataStorage::kNotInitialised, storage->GetState());
    // A clean-up asked for before a successful Init must not change the state.
    storage->CleanUp();
    EXPECT_EQ(COnlineDataStorage::kNotInitialised, storage->GetState());
  }
  EXPECT_EQ(2, log->Count("### Init online storage failed: Empty path"));
}

// The periodic check frees down to the limit but at least 10 MiB, oldest
// first, and leaves unregistered extensions and links alone.
TEST_F(StorageTest, PeriodicCheckKeepsTheFolderUnderItsLimit) {
  // Three files of 50 KiB with registered extensions make 150 KiB, 50 over the limit. Because a
  // check frees at least 10 MiB, all three go and not just the oldest.
  host.limitKiB = 100;
  Make();
  ASSERT_TRUE(storage->Init());
  std::string folder = Folder(FreeSpace::rootA);
  EXPECT_TRUE(storage->RegisterExtension(u"dat1"));
  EXPECT_TRUE(storage->RegisterExtension(u".part"));
  // An extension is accepted with or without its dot, and a second registration of the same one
  // returns false.
  EXPECT_FALSE(storage->RegisterExtension(u"dat1"));
  MakeFile(folder, "b_1.dat1", 50 * 1024, 300);
  MakeFile(folder, "5_3.map.part", 50 * 1024, 100);
  MakeFile(folder, "a_2.dat1", 50 * 1024, 200);
  MakeFile(folder, "notes.txt", 3 * kMiB, 900);
  MakeFile(folder, "noextension", 3 * kMiB, 900);
  MakeFile(FreeSpace::rootB, "elsewhere.dat1", 3 * kMiB, 900);
  // The target has a registered extension and is older than the files to be deleted, so if links
  // were followed it would come first in the offered list.
  ASSERT_EQ(0, symlink((FreeSpace::rootB + "elsewhere.dat1").c_str(), (folder + "link.dat1").c_str()));
  // No file has this extension, so the user is offered each candidate and claims none; its list
  // records the order of deletion.
  User user("never", false);
  ASSERT_TRUE(storage->RegisterStorage(&user));
  // Registering the same user again succeeds but must not add it twice, or each file would be
  // offered to it twice.
  ASSERT_TRUE(storage->RegisterStorage(&user));

  TickAfter(COnlineDataStorage::kTimerPeriodMs);
  RunCleanUp();
  EXPECT_EQ(COnlineDataStorage::kReadWrite, storage->GetState());
  EXPECT_EQ((std::vector<std::string>{"b_1.dat1", "a_2.dat1", "5_3.map.part"}), user.offered);
  EXPECT_FALSE(Exists(folder + "b_1.dat1"));
  EXPECT_FALSE(Exists(folder + "a_2.dat1"));
  EXPECT_FALSE(Exists(folder + "5_3.map.part"));
  EXPECT_TRUE(Exists(folder + "notes.txt"));
  EXPECT_TRUE(Exists(folder + "noextension"));
  EXPECT_TRUE(Exists(folder + "link.dat1"));
  EXPECT_TRUE(Exists(FreeSpace::rootB + "elsewhere.dat1"));
  EXPECT_EQ(std::vector<uint32>{3}, host.redraws);
  EXPECT_TRUE(user.ready.empty()) << "a periodic clean-up tells no user";

  // The next check waits 60 s; under the limit nothing is deleted.
  MakeFile(folder, "c_3.dat1", 50 * 1024, 10);
  TickAfter(COnlineDataStorage::kTimerPeriodMs);
  EXPECT_EQ(COnlineDataStorage::kReadWrite, storage->GetState());
  TickAfter(40000);
  EXPECT_EQ(COnlineDataStorage::kReadWrite, storage->GetState());
  // The check that runs below deletes nothing, so the number of redraws is what tells whether one
  // took place.
  EXPECT_EQ(1u, host.redraws.size());
  TickAfter(COnlineDataStorage::kTimerPeriodMs);
  RunCleanUp();
  EXPECT_EQ(COnlineDataStorage::kReadWrite, storage->GetState());
  EXPECT_EQ(2u, host.redraws.size()) << "the second check ran";
  EXPECT_TRUE(Exists(folder + "c_3.dat1"));
  // The user is a local object, while the storage lives until TearDown and would be left with a
  // dangling pointer.
  storage->UnregisterStorage(&user);
}

// A requested clean-up that frees too little waits for space; the timer
// reopens the folder only above 10 MiB free.
TEST_F(StorageTest, RequestedCleanUpWaitsForSpaceWhenItFreesTooLittle) {
  Make();
  ASSERT_TRUE(storage->Init());
  std::string folder = Folder(FreeSpace::rootA);
  storage->RegisterExtension(u"dat1");
  storage->RegisterExtension(u"sat");
  MakeFile(folder, "old.dat1", 3 * kMiB, 500);
  MakeFile(folder, "kept.sat", 5 * kMiB, 400);
  MakeFile(folder, "also.sat", 4 * kMiB, 300);
  MakeFile(folder, "new.dat1", 4 * kMiB, 200);
  // The .sat files stop at this user, who claims them and refuses to delete. That holds 9 MiB back
  // and leaves 3 + 4 = 7 MiB to free, less than the 10 MiB wanted.
  User keeper(".sat", false);  // registered first: keeps what it owns
  User other("dat1", true);
  ASSERT_TRUE(storage->RegisterStorage(&keeper));
  ASSERT_TRUE(storage->RegisterStorage(&other));

  storage->CleanUp();
  // The state is already read-only, so the second request is ignored and the log shows a single
  // one.
  storage->CleanUp();
  EXPECT_EQ(1, log->Count("### Online storage clean-up requested ( switch to read-only )"));
  EXPECT_EQ(COnlineDataStorage::kReadOnly, storage->GetState());
  RunCleanUp();
  // old.dat1 and new.dat1 deleted by their owner; the .sat files never reach
  // the second user.
  EXPECT_EQ((std::vector<std::string>{"old.dat1", "new.dat1"}), other.offered);
  EXPECT_EQ((std::vector<std::string>{"old.dat1", "kept.sat", "also.sat", "new.dat1"}), keeper.offered);
  EXPECT_TRUE(Exists(folder + "kept.sat"));
  EXPECT_TRUE(Exists(folder + "also.sat"));
  EXPECT_EQ(COnlineDataStorage::kWaitForSpace, storage->GetState());
  EXPECT_EQ(std::vector<int32>{1}, host.failures);
  EXPECT_EQ(1, log->Count("ran out of disk space on"));
  EXPECT_EQ(1, log->Count("( freed 7.00 MB ) ! Set \"wait for space\" mode"));

  // While the storage waits for space a new request is ignored; the way out is the timer finding
  // enough room.
  storage->CleanUp();
  EXPECT_EQ(COnlineDataStorage::kWaitForSpace, storage->GetState());
  // Exactly 10 MiB does not reopen the folder, as the limit has to be exceeded.
  FreeSpace::freeA = 10 * kMiB;
  TickAfter(COnlineDataStorage::kTimerPeriodMs);
  EXPECT_EQ(COnlineDataStorage::kWaitForSpace, storage->GetState());
  FreeSpace::freeA = 11 * kMiB;
  TickAfter(COnlineDataStorage::kTimerPeriodMs);
  EXPECT_EQ(COnlineDataStorage::kReadWrite, storage->GetState());
  // After a wait the users hear the free space found, here 11 MiB, and not the 7 MiB that the
  // clean-up freed.
  EXPECT_EQ(std::vector<int64>{int64(11 * kMiB)}, keeper.ready);
  EXPECT_EQ(std::vector<int64>{int64(11 * kMiB)}, other.ready);
  storage->UnregisterStorage(&keeper);
  storage->UnregisterStorage(&other);
}

// Enough freed: read/write again and every user hears how much; the work is
// cut into slices of 50 ms, continued 50 ms later.
TEST_F(StorageTest, RequestedCleanUpRunsInSlices) {
  Make();
  ASSERT_TRUE(storage->Init());
  std::string folder = Folder(FreeSpace::rootA);
  storage->RegisterExtension(u"dat1");
  // The ages run from 100 down to 96 seconds, so f0 is the oldest and f4 the last in line.
  for (int i = 0; i < 5; ++i) MakeFile(folder, "f" + std::to_string(i) + ".dat1", 3 * kMiB, 100 - i);
  User slow("none", false);
  // Each offer moves the fake clock by 30 ms. After one file 30 ms have passed and the slice goes
  // on; after two it is 60, past the 50 ms allowed, so a slice handles two files.
  slow.advanceMs = 30;
  ASSERT_TRUE(storage->RegisterStorage(&slow));
  storage->CleanUp();
  RunCleanUp();
  EXPECT_EQ(2u, slow.offered.size());
  EXPECT_EQ(COnlineDataStorage::kReadOnly, storage->GetState());
  TickAfter(49);
  EXPECT_EQ(2u, slow.offered.size());
  TickAfter(1);
  // 4 files (12 MiB) reach the 10 MiB goal; the fifth stays.
  EXPECT_EQ(4u, slow.offered.size());
  EXPECT_EQ(COnlineDataStorage::kReadWrite, storage->GetState());
  EXPECT_TRUE(Exists(folder + "f4.dat1"));
  EXPECT_FALSE(Exists(folder + "f0.dat1"));
  // Here the users hear the amount freed, 4 files of 3 MiB.
  EXPECT_EQ(std::vector<int64>{int64(12 * kMiB)}, slow.ready);
  storage->UnregisterStorage(&slow);
}

// A storage that goes while a slice is pending leaves no call behind.
TEST_F(StorageTest, GoingAwayWithdrawsAPendingSlice) {
  std::string folder = Folder(FreeSpace::rootA);
  User slow("none", false);
  // A single offer already takes longer than the 50 ms of a slice, so one file is handled at a
  // time and the next slice is pending after RunCleanUp.
  slow.advanceMs = 60;
  uint32 before = 0;
  // The first round runs to its end and warms up what the platform keeps.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 4; ++i) MakeFile(folder, "g" + std::to_string(i) + ".dat1", 1 * kMiB, 100 - i);
    slow.offered.clear();
    if (round == 1) {
      // The storage of the first round is destroyed before measuring; otherwise its memory would
      // be part of the figure.
      storage.reset();
      before = mm()->GetUsage();
    }
    Make();
    ASSERT_TRUE(storage->Init());
    storage->RegisterExtension(u"dat1");
    storage->RegisterStorage(&slow);
    storage->CleanUp();
    RunCleanUp();
    EXPECT_EQ(1u, slow.offered.size());
    if (round == 0)
      for (int i = 0; i < 4; ++i) TickAfter(50);
  }
  // Destroyed with three files still to go. Memory must be back at the earlier figure, which a
  // posted call left behind would prevent.
  storage.reset();
  EXPECT_EQ(before, mm()->GetUsage());
  // Both ticks are longer than the 50 ms until the next slice, so a call that had survived would
  // run now and offer a second file.
  TickAfter(100);
  TickAfter(100);
  EXPECT_EQ(1u, slow.offered.size());
}

}  // namespace
