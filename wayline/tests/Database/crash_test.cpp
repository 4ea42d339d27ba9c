// Commits survive failures: every write of a scripted run fails, is cut
// short or ends the process in turn; the disk fills up; the process is
// killed between steps. The final file always holds the old content or the
// complete new one.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <random>
#include <thread>

#include "db_fixture.h"
#include "support/file_calls.h"

namespace db_test {
namespace {

class Crashes : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    final_ = P("final.db");
    sub_ = P("work/");
    mkdir(sub_.c_str(), 0755);
  }

  // Makes a new database at final_ through work (the first script).
  static int CreateScript(const std::string& final, const std::string& work) {
    dbDatabase db;
    if (!db.Create(W(final).c_str(), W(work).c_str(), 0)) return 2;
    Table7 a;
    Table15 b;
    RawTable<dbTable13> c(8);
    if (!a.Create(db, u"A", 0, true, false, 0, 0, false) || !b.Create(db, u"B", 0, false, false, 0, 0, false) ||
        !c.Create(db, u"C", 0, true, true, 0, 0, false))
      return 3;
    for (int32 k = 0; k < 40; ++k) {
      BlobRecord r(Bytes(size_t(k % 9), uint8(k)));
      RawRecord f(Bytes(8, uint8(k)));
      if (!a.Insert(uint32(k * 7 % 40), r, 0, 0) || !b.Insert(k % 13 - 6, r, 0, 0) || !c.Insert(uint32(k), f, 0, 0))
        return 4;
    }
    for (uint32 k = 0; k < 40; k += 3) {
      auto it = a.Find(k);
      auto jt = c.Find(k);
      if (it.empty() || jt.empty() || !a.Erase(it) || !c.Erase(jt)) return 5;
    }
    return db.Close(true) ? 0 : 1;
  }

  // Opens the database at final_ through work, changes it and commits.
  static int ModifyScript(const std::string& final, const std::string& work) {
    dbDatabase db;
    if (!db.OpenFile(W(final).c_str(), W(work).c_str(), false, 0, 0)) return 2;
    Table7 a;
    Table15 b;
    if (!a.Open(db, u"A", 0, false) || !b.Open(db, u"B", 0, false)) return 3;
    for (int32 k = 100; k < 130; ++k) {
      BlobRecord r(Bytes(5, uint8(k)));
      if (!a.Insert(uint32(k), r, 0, 0) || !b.Insert(k % 5, r, 0, 0)) return 4;
    }
    for (int32 k = -6; k < 0; ++k) {
      auto it = b.Find(k);
      while (!it.empty() && it.key() == k)
        if (!b.Erase(it)) return 5;
    }
    return db.Close(true) ? 0 : 1;
  }

  std::string Options() { return "--layout B=15,len16,signed --layout C=13,raw8"; }

  // Runs script once per write, with that write failing in the given way.
  void EveryWrite(const std::function<int(const std::string&, const std::string&)>& script, const Bytes& old,
                  const std::string& work, wayline_test::FileCalls::Action action) {
    // The clean run: its result and its number of writes.
    WriteAll(final_, old);
    WriteHook counter;
    wayline_test::SetFileCalls(&counter);
    ASSERT_EQ(0, script(final_, work));
    wayline_test::SetFileCalls(nullptr);
    Bytes fresh = ReadAll(final_);
    ASSERT_NE(old, fresh);
    ASSERT_TRUE(Checked(final_, Options()));
    ASSERT_GT(counter.writes, 20u);
    for (uint64 k = 1; k <= counter.writes; ++k) {
      WriteAll(final_, old);
      unlink(work.c_str());
      int rc = RunChild([&] {
        WriteHook hook;
        hook.failAt = k;
        hook.action = action;
        wayline_test::SetFileCalls(&hook);
        return script(final_, work);
      });
      Bytes now = ReadAll(final_);
      if (action == wayline_test::FileCalls::kExit) {
        ASSERT_EQ(77, rc) << "write " << k;
        ASSERT_EQ(old, now) << "write " << k << "\n" << Join(RunChecker("dump " + final_));
        continue;
      }
      // A failed or short write is noticed (by the operation, or at the
      // latest by the commit) and never committed.
      ASSERT_GT(rc, 0) << "write " << k;
      ASSERT_EQ(old, now) << "write " << k << "\n" << Join(RunChecker("dump " + final_));
      ASSERT_TRUE(PathExists(work)) << "write " << k << ": the working file went";
    }
  }

  std::string final_, sub_;
};

TEST_F(Crashes, EveryWriteOfACreateFailsCutsShortOrExits) {
  // The old content: an older database at the final path.
  Make<Table7>(final_, true, [](Table7& t) { ASSERT_TRUE(InsertKeys(t, 1, 30)); }, u"old");
  Bytes old = ReadAll(final_);
  // The working file in another folder: the commit copies.
  for (auto action : {wayline_test::FileCalls::kFail, wayline_test::FileCalls::kShort, wayline_test::FileCalls::kExit}) {
    EveryWrite(CreateScript, old, sub_ + "final.tmp", action);
    if (HasFatalFailure()) return;
  }
}

TEST_F(Crashes, EveryWriteOfAnOpenModifyCommitFailsCutsShortOrExits) {
  ASSERT_EQ(0, CreateScript(final_, final_ + ".tmp"));
  Bytes old = ReadAll(final_);
  // The working file beside the final file: the closing commit renames it.
  for (auto action : {wayline_test::FileCalls::kFail, wayline_test::FileCalls::kShort, wayline_test::FileCalls::kExit}) {
    EveryWrite(ModifyScript, old, final_ + ".tmp", action);
    if (HasFatalFailure()) return;
  }
}

TEST_F(Crashes, AFullDiskIsReportedAndLosesNothing) {
  ASSERT_EQ(0, CreateScript(final_, final_ + ".tmp"));
  Bytes old = ReadAll(final_);
  // A working file that cannot take any data.
  struct stat st;
  if (stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode)) {
    int rc = RunChild([&] { return CreateScript(final_, "/dev/full"); });
    EXPECT_GT(rc, 0);
    EXPECT_EQ(old, ReadAll(final_));
    EXPECT_EQ(0, stat("/dev/full", &st));
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  // A file size limit (writes fail with EFBIG): while the working file
  // grows, and inside the commit copy.
  uint64 size = old.size();
  for (uint64 limit : {uint64(4096), size / 2}) {
    for (bool duringCommit : {false, true}) {
      WriteAll(final_, old);
      std::string work = sub_ + "w.tmp";
      unlink(work.c_str());
      int rc = RunChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {rlim_t(limit), rlim_t(limit)};
        if (!duringCommit) setrlimit(RLIMIT_FSIZE, &lim);
        dbDatabase db;
        if (!db.OpenFile(W(final_).c_str(), W(work).c_str(), false, 0, 0)) return 2;
        Table7 a;
        if (!a.Open(db, u"A", 0, false)) return 3;
        for (uint32 k = 1000; k < 1400; ++k) {
          BlobRecord r(Bytes(20, uint8(k)));
          if (!a.Insert(k, r, 0, 0)) break;
        }
        if (duringCommit) setrlimit(RLIMIT_FSIZE, &lim);
        return db.Close(true) ? 0 : 1;
      });
      EXPECT_GT(rc, 0) << limit << " " << duringCommit;
      EXPECT_EQ(old, ReadAll(final_)) << limit << " " << duringCommit;
      // A commit that failed keeps its working file.
      if (rc == 1) {
        EXPECT_TRUE(PathExists(work)) << limit << " " << duringCommit;
      }
      if (duringCommit) {
        EXPECT_EQ(1, rc) << limit;
      }
      EXPECT_FALSE(PathExists(final_ + ".commit"));
    }
  }
}

// A loop of inserts and commits, killed at points from a fixed seed: the
// final file always holds some complete commit.
TEST_F(Crashes, KilledBetweenStepsLeavesACompleteCommit) {
  ASSERT_EQ(0, CreateScript(final_, final_ + ".tmp"));
  std::mt19937 rng(31);
  uint32 sawProgress = 0;
  for (int round = 0; round < 12; ++round) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      for (uint32 batch = 0;; ++batch) {
        dbDatabase db;
        if (!db.OpenFile(W(final_).c_str(), W(final_ + ".tmp").c_str(), false, 0, 0)) _exit(2);
        Table7 t;
        if (!t.Open(db, u"A", 0, false)) _exit(3);
        // Batches continue from the keys already there.
        uint32 have = 0;
        for (auto jt = t.Find(1000); !jt.empty(); jt.Next()) ++have;
        uint32 next = 1000 + have;
        for (uint32 k = next; k < next + 10; ++k) {
          BlobRecord r(Bytes(30, uint8(k)));
          if (!t.Insert(k, r, 0, 0)) _exit(4);
        }
        if (!db.Close(true)) _exit(5);
      }
    }
    // Mostly early kills; every fourth round waits long enough for commits
    // to land even on a slow, busy disk.
    uint32 wait = round % 4 == 3 ? 300000 : 2000 + rng() % 30000;
    std::this_thread::sleep_for(std::chrono::microseconds(wait));
    kill(pid, SIGKILL);
    int st = 0;
    waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFSIGNALED(st)) << "the loop stopped by itself: " << WEXITSTATUS(st);
    ASSERT_TRUE(Checked(final_, Options())) << "round " << round;
    dbDatabase db;
    ASSERT_EQ(1, db.OpenFile(W(final_).c_str(), nullptr, true, 0, 0));
    Table7 t;
    ASSERT_EQ(1, t.Open(db, u"A", 0, false));
    uint32 n = 0;
    for (auto it = t.Find(1000); !it.empty(); it.Next(), ++n) ASSERT_EQ(1000 + n, it.key());
    EXPECT_EQ(0u, n % 10) << "round " << round;  // whole batches only
    sawProgress = n;
    db.Close(false);
  }
  EXPECT_GT(sawProgress, 0u);
}

}  // namespace
}  // namespace db_test
