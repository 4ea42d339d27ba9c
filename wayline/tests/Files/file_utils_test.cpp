/*
 * Checks the path, file and folder helpers on real files in the fixture's folders, and then the
 * two copiers that report progress. The synchronous copier is driven through a recording listener
 * and a heap that refuses large blocks. The asynchronous one runs on a thread of its own, while
 * its reports come out of timer ticks that the test gives by hand on a fake clock. A gate in the
 * allocator stops that thread at a known point, so a test closes the gate, starts the copy, waits
 * at the gate, acts, and then opens it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "Platform/Files/AsyncCopyFile.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/Timers.h"
#include "files_fixture.h"
#include "support/fake_clock.h"
#include "support/progress_calls.h"
#include "support/fake_host.h"
#include "support/heap_calls.h"
#include "support/copy_progress_calls.h"

using namespace files_test;

namespace {

class FileUtilsTest : public FilesTest {
 protected:
  // The replaced heap functions are global. Putting them back here also covers a test that left
  // early at a failed ASSERT.
  void TearDown() override {
    wayline_test::ReplaceHeap(nullptr, nullptr);
    FilesTest::TearDown();
  }
  std::u16string A(const std::string& name) { return W(rootA + name); }
};

// The parent cases leave arg empty, as they have no second operand.
struct PathCase {
  const char* in;
  const char* arg;
  const char* out;
};

TEST_F(FileUtilsTest, PathTextOperations) {
  // Backslashes become slashes on both sides, and one slash is added only where it is missing. An
  // empty base stays relative, "" + "c" = "c", while an empty argument still leaves the closing
  // slash.
  const PathCase append[] = {
      {"a\\b", "c", "a/b/c"}, {"", "c", "c"}, {"/x/", "y", "/x/y"}, {"/x\\", "y\\z", "/x/y/z"},
      {"/x", "", "/x/"},
  };
  for (const PathCase& c : append) {
    tq7PWString p(c.in);
    EXPECT_EQ(1, tq7PFiles::AppendPath(p, W(c.arg).c_str()));
    EXPECT_EQ(c.out, N(p)) << c.in << " + " << c.arg;
  }
  // A closing slash does not count as a level: "/x/y/" and "/x/y" both give "/x/". A bare name has
  // the current folder as its parent.
  const PathCase parent[] = {{"/x/y/", "", "/x/"}, {"/x/y", "", "/x/"}, {"name", "", "."},
                             {"/x", "", "/"}};
  for (const PathCase& c : parent) {
    tq7PWString p(c.in);
    tq7PFiles::GetParentFolder(p);
    EXPECT_EQ(c.out, N(p)) << c.in;
  }
  tq7PWString s("/a/b/file.map");
  tq7PFiles::StripFolder(s);
  EXPECT_EQ("file.map", N(s));
  // Only what follows the last dot counts, and the string itself is replaced by the result.
  tq7PWString e("dir/file.tar.gz");
  tq7PFiles::GetExtension(e);
  EXPECT_EQ("gz", N(e));
  tq7PWString none("README");
  tq7PFiles::GetExtension(none);
  EXPECT_EQ("", N(none));
  tq7PWString r("file.tar.gz");
  // The result is the position of the removed dot, which is also the new length; -1 means that
  // there was no dot and the text is unchanged.
  EXPECT_EQ(8, tq7PFiles::RemoveExtension(r));
  EXPECT_EQ("file.tar", N(r));
  tq7PWString r2("plain");
  EXPECT_EQ(-1, tq7PFiles::RemoveExtension(r2));
  EXPECT_EQ("plain", N(r2));
  EXPECT_TRUE(tq7PFiles::IsAbsolutePath(u"/x"));
  EXPECT_FALSE(tq7PFiles::IsAbsolutePath(u"x/y"));
  EXPECT_FALSE(tq7PFiles::IsAbsolutePath(u""));
  EXPECT_FALSE(tq7PFiles::IsAbsolutePath(nullptr));
}

TEST_F(FileUtilsTest, OutsideNamesCannotLeaveTheirFolder) {
  // AppendName takes a single name, where AppendPath takes any path. Either kind of slash, the two
  // dot names, an empty name and a control character are refused, and the folder text stays as it
  // was.
  const char* refused[] = {"", ".", "..", "../x", "a/b", "a\\..\\b", "/etc", "a\nb"};
  for (const char* name : refused) {
    tq7PWString p("/data/maps/");
    EXPECT_FALSE(tq7PFiles::AppendName(p, W(name).c_str())) << name;
    EXPECT_EQ("/data/maps/", N(p));
  }
  tq7PWString p("/data/maps");
  // Two leading dots are harmless when more follows; only the exact name ".." is refused.
  EXPECT_TRUE(tq7PFiles::AppendName(p, u"..map"));
  EXPECT_EQ("/data/maps/..map", N(p));
}

TEST_F(FileUtilsTest, SizeAttributesAndCreatability) {
  WriteText(rootA + ".hidden", "12345");
  WriteText(rootA + "plain", "");
  EXPECT_EQ(5u, tq7PFiles::GetFileSize(A(".hidden").c_str()));
  // The largest 64-bit number marks failure, because 0 is the true size of an empty file.
  EXPECT_EQ(~uint64(0), tq7PFiles::GetFileSize(A("missing").c_str()));
  // Each flag starts as the opposite of the expected answer, so a call that left one untouched
  // would fail the test.
  bool ro = true, second = true, hidden = false;
  EXPECT_EQ(1, tq7PFiles::GetFileAttributes(A(".hidden").c_str(), ro, second, hidden));
  EXPECT_FALSE(ro);
  EXPECT_FALSE(second);
  EXPECT_TRUE(hidden);
  tq7PFiles::GetFileAttributes(A("plain").c_str(), ro, second, hidden);
  EXPECT_FALSE(hidden);
  // A leading dot hides a file, but the parent entry ".." is an exception.
  tq7PFiles::GetFileAttributes(W(rootA + "..").c_str(), ro, second, hidden);
  EXPECT_FALSE(hidden);

  bool exists = true;
  EXPECT_FALSE(tq7PFiles::CanCreateFile(u"", exists));
  EXPECT_TRUE(tq7PFiles::CanCreateFile(A("plain").c_str(), exists));
  EXPECT_TRUE(exists);
  EXPECT_TRUE(tq7PFiles::CanCreateFile(A("new.bin").c_str(), exists));
  EXPECT_FALSE(exists);
  // The question must leave no file behind, even if the answer is found by trying.
  EXPECT_FALSE(PathExists(rootA + "new.bin"));
  EXPECT_FALSE(tq7PFiles::CanCreateFile(A("no/such/dir/x").c_str(), exists));
}

TEST_F(FileUtilsTest, MoveAndCopyKeepOrReplaceTheTarget) {
  WriteText(rootA + "src", "source");
  WriteText(rootA + "dst", "old");
  std::u16string src = A("src"), dst = A("dst");
  // Moving a file onto itself succeeds as there is nothing to do, whereas copying it onto itself
  // is refused. Neither may damage the contents.
  EXPECT_TRUE(tq7PFiles::MoveFile(src.c_str(), src.c_str(), true));
  EXPECT_FALSE(tq7PFiles::CopyFile(src.c_str(), src.c_str(), true));
  EXPECT_EQ((std::vector<uint8>{'s', 'o', 'u', 'r', 'c', 'e'}), ReadAll(rootA + "src"));

  // Without replace an existing target stays as it is.
  EXPECT_FALSE(tq7PFiles::CopyFile(src.c_str(), dst.c_str(), false));
  EXPECT_FALSE(tq7PFiles::MoveFile(src.c_str(), dst.c_str(), false));
  EXPECT_EQ((std::vector<uint8>{'o', 'l', 'd'}), ReadAll(rootA + "dst"));

  EXPECT_TRUE(tq7PFiles::CopyFile(src.c_str(), dst.c_str(), true));
  EXPECT_EQ(ReadAll(rootA + "src"), ReadAll(rootA + "dst"));
  WriteText(rootA + "dst", "old");
  EXPECT_TRUE(tq7PFiles::MoveFile(src.c_str(), dst.c_str(), true));
  EXPECT_FALSE(PathExists(rootA + "src"));
  EXPECT_EQ((std::vector<uint8>{'s', 'o', 'u', 'r', 'c', 'e'}), ReadAll(rootA + "dst"));
  // A missing source must not cost the target either: dst is used again as a source below.
  EXPECT_FALSE(tq7PFiles::MoveFile(src.c_str(), dst.c_str(), true));  // source gone
  EXPECT_FALSE(tq7PFiles::CopyFile(src.c_str(), A("x").c_str(), true));

  // A failed move into a folder that does not exist keeps the source.
  EXPECT_FALSE(tq7PFiles::MoveFile(dst.c_str(), A("none/x").c_str(), true));
  EXPECT_TRUE(PathExists(rootA + "dst"));
  EXPECT_TRUE(tq7PFiles::DeleteFile(dst.c_str()));
  EXPECT_FALSE(tq7PFiles::DeleteFile(dst.c_str()));
}

TEST_F(FileUtilsTest, MoveAcrossVolumesReplacesTheTargetOnlyWhenTheCopyIsComplete) {
  struct stat tmpSt, shmSt;
  // The test needs two file systems, told apart by their device numbers. A plain rename cannot
  // cross them, so the move has to copy and then delete the source.
  if (stat("/dev/shm", &shmSt) != 0 || stat(rootA.c_str(), &tmpSt) != 0 || shmSt.st_dev == tmpSt.st_dev) {
    GTEST_SKIP() << "no second volume";
  }
  // A writable array, because mkdtemp replaces the six X in place.
  char other[] = "/dev/shm/wl_files_X_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(other));
  std::string target = std::string(other) + "/t.bin";
  std::vector<uint8> bytes = Pattern(300000);
  WriteAll(rootA + "s.bin", bytes);
  WriteText(target, "old target");
  EXPECT_TRUE(tq7PFiles::MoveFile(A("s.bin").c_str(), W(target).c_str(), true));
  EXPECT_EQ(bytes, ReadAll(target));
  EXPECT_FALSE(PathExists(rootA + "s.bin"));
  // No intermediate file with this suffix may remain beside the target.
  EXPECT_FALSE(PathExists(target + ".tq7move"));
  std::filesystem::remove_all(other);
}

TEST_F(FileUtilsTest, CreateFolderMakesEveryMissingLevel) {
  // The text after the last slash is taken as a file name and is not created. With a closing
  // slash, as in "a/b/c/d/" below, the last part becomes a folder too.
  std::u16string p = A("a/b/c/file.txt");
  EXPECT_TRUE(tq7PFiles::CreateFolder(p.c_str()));
  EXPECT_TRUE(tq7PFiles::IsFolder(A("a").c_str()));
  EXPECT_TRUE(tq7PFiles::IsFolder(A("a/b").c_str()));
  EXPECT_TRUE(tq7PFiles::IsFolder(A("a/b/c").c_str()));
  EXPECT_FALSE(PathExists(rootA + "a/b/c/file.txt"));
  EXPECT_TRUE(tq7PFiles::CreateFolder(A("a/b/c/d/").c_str()));
  EXPECT_TRUE(tq7PFiles::IsFolder(A("a/b/c/d").c_str()));
  EXPECT_TRUE(tq7PFiles::MakeDir(A("a").c_str()));  // exists already
  WriteText(rootA + "f", "x");
  EXPECT_FALSE(tq7PFiles::MakeDir(A("f").c_str()));  // a file is no folder
  // The level f exists as a file, so nothing can be made beneath it.
  EXPECT_FALSE(tq7PFiles::CreateFolder(A("f/g/h").c_str()));
}

TEST_F(FileUtilsTest, RemoveTreeIsTrueOnlyWhenTheTreeIsGone) {
  testing::internal::CaptureStderr();
  // A missing tree counts as gone, so the result is true, yet the failed directory scan is still
  // reported on stderr. The capture lets the test check that message and keeps it out of the
  // output.
  EXPECT_TRUE(tq7PFiles::RemoveTree(A("missing").c_str()));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("scandir"));

  WriteText(rootA + "file", "x");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(tq7PFiles::RemoveTree(A("file").c_str()));  // not a folder
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(PathExists(rootA + "file"));

  // A link to a folder outside the tree is removed, not followed.
  std::filesystem::create_directories(rootB + "outside");
  WriteText(rootB + "outside/keep", "k");
  // Both the folder and a file carry a leading dot, as a removal that passed over hidden entries
  // could not delete their parents.
  std::filesystem::create_directories(rootA + "t/sub/.deep");
  WriteText(rootA + "t/sub/.deep/x", "1");
  WriteText(rootA + "t/.h", "2");
  std::filesystem::create_directory_symlink(rootB + "outside", rootA + "t/link");
  EXPECT_TRUE(tq7PFiles::RemoveTree(A("t").c_str()));
  EXPECT_FALSE(PathExists(rootA + "t"));
  EXPECT_TRUE(PathExists(rootB + "outside/keep"));
}

TEST_F(FileUtilsTest, DeleteFolderRemovesNestedTreesAndReportsTheResult) {
  std::filesystem::create_directories(rootA + "d/x/y");
  WriteText(rootA + "d/f.map", "1");
  WriteText(rootA + "d/x/g.map", "2");
  WriteText(rootA + "d/x/y/.hidden", "3");
  EXPECT_TRUE(tq7PFiles::DeleteFolder(A("d").c_str()));
  EXPECT_FALSE(PathExists(rootA + "d"));
  WriteText(rootA + "plain", "x");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(tq7PFiles::DeleteFolder(A("plain").c_str()));
  testing::internal::GetCapturedStderr();
}

TEST_F(FileUtilsTest, TransferFilesMovesOrCopiesTheMatchingFiles) {
  std::filesystem::create_directories(rootA + "from");
  std::filesystem::create_directories(rootB + "to");
  WriteText(rootA + "from/a.map", "a");
  WriteText(rootA + "from/b.map", "b");
  WriteText(rootA + "from/c.txt", "c");
  // The third argument chooses between moving and copying, the last one allows replacing. The
  // pattern keeps c.txt out.
  EXPECT_TRUE(tq7PFiles::TransferFiles(A("from").c_str(), W(rootB + "to").c_str(), false, u"*.map", false));
  EXPECT_TRUE(PathExists(rootB + "to/a.map"));
  EXPECT_TRUE(PathExists(rootA + "from/a.map"));
  EXPECT_FALSE(PathExists(rootB + "to/c.txt"));
  // The targets exist now: without replace every file fails.
  EXPECT_FALSE(tq7PFiles::TransferFiles(A("from").c_str(), W(rootB + "to").c_str(), true, u"*.map", false));
  EXPECT_TRUE(tq7PFiles::TransferFiles(A("from").c_str(), W(rootB + "to").c_str(), true, u"*.map", true));
  EXPECT_FALSE(PathExists(rootA + "from/a.map"));
  // No file matches, and a transfer with nothing to do counts as a success.
  EXPECT_TRUE(tq7PFiles::TransferFiles(A("from").c_str(), W(rootB + "to").c_str(), true, u"*.none", true));
}

// --- copy with progress ---

using RecordingListener = wayline_test::CopyProgressCalls;

// Zero turns the limit off; otherwise every request above it fails. Growing a block has the same
// limit, so it cannot be used to get round a refused allocation.
size_t g_failAbove = 0;
void* FailLargeMalloc(size_t n) { return g_failAbove && n > g_failAbove ? nullptr : std::malloc(n); }
void* FailLargeRealloc(void* p, size_t n) { return g_failAbove && n > g_failAbove ? nullptr : std::realloc(p, n); }

TEST_F(FileUtilsTest, CopyWithProgressReportsEveryBlock) {
  std::vector<uint8> bytes = Pattern(5000000);
  WriteAll(rootA + "big", bytes);
  RecordingListener l;
  EXPECT_TRUE(tq7PFiles::CopyFileWithProgress(&l, A("big").c_str(), A("copy").c_str(), false));
  EXPECT_EQ(bytes, ReadAll(rootA + "copy"));
  // The copy works in blocks of 2097152 bytes and reports the running total after each: one block,
  // two blocks, then the whole file with a shorter third one.
  std::vector<std::pair<uint32, uint32>> want = {{2097152, 5000000}, {4194304, 5000000}, {5000000, 5000000}};
  EXPECT_EQ(want, l.calls);

  WriteAll(rootA + "empty", {});
  RecordingListener none;
  EXPECT_TRUE(tq7PFiles::CopyFileWithProgress(&none, A("empty").c_str(), A("copy0").c_str(), false));
  EXPECT_TRUE(PathExists(rootA + "copy0"));
  // An empty file has no block to report, but the target is still created.
  EXPECT_TRUE(none.calls.empty());
}

TEST_F(FileUtilsTest, CopyWithProgressFailuresLeaveNoTarget) {
  WriteAll(rootA + "src", Pattern(3000000));
  WriteText(rootA + "existing", "keep me");
  struct Case {
    const char* target;
    bool replace;
    int stopAfter;
    int32 type, code;
    bool targetStays;
  };
  // The source is 3000000 bytes, so the second block ends the file: "t2" is stopped when all bytes
  // are already written, and the target must go all the same. A stopAfter of 99 is out of reach
  // for two blocks, so those rows fail for another reason.
  const Case cases[] = {
      {"t1", false, 1, 5, 6, false},       // the listener says stop at once
      {"t2", true, 2, 5, 6, false},        // ... or after the second block
      {"existing", false, 99, 3, 1, true}, // no replace
      {"src", true, 99, 9, 0, true},       // the source itself
      {"no/dir/t", true, 99, 3, 2, false}, // the target cannot be opened
  };
  for (const Case& c : cases) {
    // The error state outlasts a call, so it is cleared to make sure that the codes below belong
    // to this case.
    ClearError();
    RecordingListener l;
    l.stopAfter = c.stopAfter;
    EXPECT_FALSE(tq7PFiles::CopyFileWithProgress(&l, A("src").c_str(), A(c.target).c_str(), c.replace))
        << c.target;
    EXPECT_EQ(c.type, ErrorType()) << c.target;
    EXPECT_EQ(c.code, ErrorCode()) << c.target;
    EXPECT_EQ(c.targetStays, PathExists(rootA + c.target)) << c.target;
  }
  EXPECT_EQ((std::vector<uint8>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}), ReadAll(rootA + "existing"));
  // Opening the source as a target that may be replaced would have emptied it, so the copier must
  // notice the equal paths first.
  EXPECT_EQ(3000000u, ReadAll(rootA + "src").size());
  ClearError();
  EXPECT_FALSE(tq7PFiles::CopyFileWithProgress(nullptr, A("missing").c_str(), A("existing").c_str(), true));
  EXPECT_EQ(3, ErrorType());
  EXPECT_EQ(3, ErrorCode());
  EXPECT_TRUE(PathExists(rootA + "existing"));  // an unreadable source costs no target
}

TEST_F(FileUtilsTest, CopyBufferFallsBackToSmallerSizes) {
  WriteAll(rootA + "src", Pattern(1200000));
  struct Case {
    size_t failAbove;
    uint32 firstBlock;
  };
  // Each limit refuses the sizes above the expected one, starting with 2097152. The file is larger
  // than all the remaining sizes, so the first reported total equals the buffer that was obtained:
  // a limit of 600000 refuses 1048576 and leads to 512000.
  const Case cases[] = {{1500000, 1048576}, {600000, 512000}, {200000, 102400}};
  wayline_test::ReplaceHeap(&FailLargeMalloc, &FailLargeRealloc);
  for (const Case& c : cases) {
    g_failAbove = c.failAbove;
    RecordingListener l;
    EXPECT_TRUE(tq7PFiles::CopyFileWithProgress(&l, A("src").c_str(), A("dst").c_str(), true));
    ASSERT_FALSE(l.calls.empty());
    EXPECT_EQ(c.firstBlock, l.calls[0].first);
  }
  // Even the 102400-byte buffer is refused now, and with no size left the copy has to fail.
  g_failAbove = 50000;
  ClearError();
  EXPECT_FALSE(tq7PFiles::CopyFileWithProgress(nullptr, A("src").c_str(), A("dst2").c_str(), true));
  EXPECT_EQ(1, ErrorType());
  g_failAbove = 0;
  wayline_test::ReplaceHeap(nullptr, nullptr);
  EXPECT_EQ(ReadAll(rootA + "src"), ReadAll(rootA + "dst"));
}

// --- asynchronous copy ---

using FakeProgress = wayline_test::ProgressCalls;

// Holds the copy thread inside its buffer allocation until released.
std::atomic<int> g_gate{0};  // 0 open, 1 closed, 2 a copy waits at it
void* GatedMalloc(size_t n) {
  // Only a request as large as the copier's 2097152-byte buffer stops here; smaller ones, from
  // whichever thread, pass. Setting 2 tells the test that the thread has arrived, and the thread
  // goes on once the test stores another value.
  if (n >= 2000000 && g_gate.load() != 0) {
    g_gate.store(2);
    while (g_gate.load() == 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::malloc(n);
}

class AsyncCopyTest : public wayline_test::FakeClockTest<FileUtilsTest> {
 protected:
  void SetUp() override {
    FakeClockTest::SetUp();
    // The host comes first, because the timers of this test run on its ticks.
    tq7Platform::SetExternalFunctions(&host);
    ASSERT_NE(nullptr, tq7Platform::GetTimerService());
    wayline_test::ReplaceHeap(&GatedMalloc, nullptr);
  }
  void TearDown() override {
    // The gate is global as well: left closed, it would hold up the first large allocation of a
    // later test.
    g_gate.store(0);
    FakeClockTest::TearDown();
  }
  void WaitAtGate() {
    // Waits at most 5000 rounds of a millisecond, so a copy that does not arrive fails the test
    // and does not hang it.
    for (int i = 0; i < 5000 && g_gate.load() != 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(2, g_gate.load());
    // The copy thread registered its timer before it allocated.
  }
  // Ticks every 200 ms of fake time until the listener heard the end.
  void TickUntilComplete(FakeProgress& p) {
    // The limit is 20 seconds of real time, as the fake clock moves only when this loop moves it.
    // The short real sleep gives the copy thread a chance to run between ticks.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((p.calls.empty() || p.calls.back().rfind("complete ", 0) != 0) && std::chrono::steady_clock::now() < until) {
      Tick(200);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // Moves the clock on by ms and gives one host tick.
  void Tick(uint64 ms) {
    wayline_test::FakeClock::Advance(ms);
    host.Tick();
  }
  // Registered by its address in SetUp, so it has to stay in place for as long as ticks can reach
  // it.
  wayline_test::FakeHost host;
};

TEST_F(AsyncCopyTest, ReportsStartProgressAndCompletionOnTheTickingThread) {
  std::vector<uint8> bytes = Pattern(24 << 20);
  // 24 MiB makes twelve blocks of 2 MiB, which leaves room for progress reports between the start
  // and the end.
  WriteAll(rootA + "src", bytes);
  FakeProgress p;
  tq7PAsyncCopyFile copy;
  g_gate.store(1);
  ASSERT_TRUE(copy.Start(&p, A("src").c_str(), A("dst").c_str(), false));
  // One copier runs one copy at a time; a second start is refused while the first is under way.
  EXPECT_FALSE(copy.Start(&p, A("src").c_str(), A("dst2").c_str(), false));
  WaitAtGate();
  Tick(100);  // not due yet
  EXPECT_TRUE(p.calls.empty());
  // The two ticks add up to 200 ms, when the timer is due. The copy is still held at the gate, so
  // the start is the only thing to report.
  Tick(100);
  ASSERT_EQ(std::vector<std::string>{"start 1"}, p.calls);
  g_gate.store(0);
  TickUntilComplete(p);
  ASSERT_GE(p.calls.size(), 2u);
  EXPECT_EQ("start 1", p.calls.front());
  EXPECT_EQ("complete 0", p.calls.back());
  EXPECT_EQ(0, p.result);
  EXPECT_FALSE(p.hadMessage);
  // The first and the last call are left out of the range; whatever lies between them must be
  // progress. There may be none if the copy finishes between two ticks.
  for (size_t i = 1; i + 1 < p.calls.size(); ++i) EXPECT_EQ(0u, p.calls[i].rfind("progress ", 0)) << p.calls[i];
  for (size_t i = 1; i < p.percents.size(); ++i) EXPECT_LE(p.percents[i - 1], p.percents[i]);
  for (int32 v : p.percents) EXPECT_TRUE(v >= 0 && v <= 100) << v;
  EXPECT_EQ(bytes, ReadAll(rootA + "dst"));
  // The timer is stopped: more ticks say nothing.
  size_t n = p.calls.size();
  Tick(1000);
  EXPECT_EQ(n, p.calls.size());
  EXPECT_FALSE(copy.IsBusy());
  // Cancel returns false when no copy is running, unlike in the next test, where it stops one.
  EXPECT_FALSE(copy.Cancel());
  // A finished copier starts again.
  FakeProgress q;
  ASSERT_TRUE(copy.Start(&q, A("src").c_str(), A("dst3").c_str(), false));
  TickUntilComplete(q);
  EXPECT_EQ(0, q.result);
  EXPECT_EQ(bytes, ReadAll(rootA + "dst3"));
}

TEST_F(AsyncCopyTest, CancelledOrFailedCopiesCompleteWithMinusThree) {
  WriteAll(rootA + "src", Pattern(3 << 20));
  FakeProgress p;
  tq7PAsyncCopyFile copy;
  g_gate.store(1);
  ASSERT_TRUE(copy.Start(&p, A("src").c_str(), A("dst").c_str(), false));
  WaitAtGate();
  Tick(200);
  // The copy has its start reported but has not got its buffer yet, so the cancellation is in
  // place before the first block is written.
  EXPECT_TRUE(copy.Cancel());
  g_gate.store(0);
  TickUntilComplete(p);
  EXPECT_EQ(-3, p.result);
  EXPECT_FALSE(PathExists(rootA + "dst"));

  FakeProgress q;
  // The start succeeds although the source is missing; the copy thread finds the failure, which
  // reaches the listener as the result.
  ASSERT_TRUE(copy.Start(&q, A("missing").c_str(), A("dst").c_str(), false));
  TickUntilComplete(q);
  EXPECT_EQ(-3, q.result);

  // Without a listener the timer still stops when the copy is done.
  ASSERT_TRUE(copy.Start(nullptr, A("src").c_str(), A("quiet").c_str(), false));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // With no listener to hear the end, IsBusy is the only sign of it, and the ticks must go on for
  // the timer to notice.
  while (copy.IsBusy() && std::chrono::steady_clock::now() < until) {
    Tick(200);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_FALSE(copy.IsBusy());
  EXPECT_TRUE(PathExists(rootA + "quiet"));
}

TEST_F(AsyncCopyTest, DestructionCancelsARunningCopyAndWaitsForIt) {
  WriteAll(rootA + "src", Pattern(3 << 20));
  FakeProgress p;
  tq7PAsyncCopyFile* copy = new tq7PAsyncCopyFile();
  g_gate.store(1);
  ASSERT_TRUE(copy->Start(&p, A("src").c_str(), A("dst").c_str(), false));
  WaitAtGate();
  // The delete below blocks this thread until the copy thread ends, and that thread is held at the
  // gate. Someone else has to open it, 30 ms later so that the destructor is most likely waiting
  // by then.
  std::thread opener([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    g_gate.store(0);
  });
  delete copy;
  opener.join();
  EXPECT_FALSE(PathExists(rootA + "dst"));
  // The due time passes after the copier is gone. A timer still registered would report to p now,
  // and since no tick came earlier, even the start must be missing.
  Tick(200);
  EXPECT_TRUE(p.calls.empty());
}

}  // namespace
