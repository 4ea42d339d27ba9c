// The content downloader against the scripted loopback server: whole and
// resumed downloads, the server's offsets and names, cut transfers and
// refusals retried after 20 seconds, stops, replaced and blocked final
// paths, and too little space.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <sys/wait.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Engine/Extras/ContentDownloader.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Internet/DownloadManager.h"
#include "Platform/Startup/PlatformMembers.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "platform_fixture.h"
#include "shop_fixtures.h"
#include "support/content_file_handler.h"
#include "support/fake_clock.h"
#include "support/online_server.h"
#include "support/recording_progress.h"
#include "support/run_command.h"
#include "support/volume_space.h"

namespace {

using tq7Extras::TQ7Downloader;
using wayline_test::OnlineServer;

using Listener = wayline_test::RecordingProgress;

using Handler = wayline_test::ContentFileHandler;

std::string Bytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s[i] = char(seed >> 16);
  }
  return s;
}

std::atomic<uint64> g_free{1ull << 40};
uint64 FreeSpace(const wchar*) { return g_free.load(); }

class DownloaderTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
  static void TearDownTestSuite() { curl_global_cleanup(); }
  void SetUp() override {
    TQ7InstallPlatformMembers();
    FakeClockTest::SetUp();
    char dir[] = "/tmp/downloaderXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    root = std::string(dir) + "/";
    folder = root + "maps/";
    g_free = 1ull << 40;
    wayline_test::ReplaceFreeSpace(&FreeSpace);
    tq7PWString a(root.c_str());
    ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(a.GetString(), a.GetLength(), false, a.GetString(), a.GetLength(),
                                             false));
    manager = tq7Platform::GetDownloadManager();
    ASSERT_NE(nullptr, manager);
    manager->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
    server.reset(new OnlineServer());
    ASSERT_NE(0, server->Port());
  }
  void TearDown() override {
    downloader.reset();
    server.reset();
    wayline_test::ReplaceFreeSpace(nullptr);
    EXPECT_EQ(0, std::system(("rm -rf '" + root + "'").c_str()));
    FakeClockTest::TearDown();
  }
  std::string Url(const std::string& path = "/tq7_content?type=3&id=12&major=2&minor=1") {
    return server->Base() + path;
  }
  int32 StartDownload(const std::string& name, int64 offset = 0, const std::string& path = std::string()) {
    downloader.reset(new TQ7Downloader());
    downloader->SetHandler(&handler);
    downloader->SetName(tq7PWString("12"));
    return downloader->Start(&listener, tq7PAString((path.empty() ? Url() : Url(path)).c_str()),
                             tq7PWString(folder.c_str()), tq7PWString(name.c_str()), offset, tq7PWString("_part"));
  }
  bool TickUntil(const std::function<bool()>& done, int ms = 5000) { return TickUntilDone(done, ms); }
  bool Completed(size_t n = 1) {
    return TickUntil([&] { return listener.codes.size() >= n; });
  }
  static std::string Header(const std::string& name, const std::string& value) {
    return "[\"" + name + "\", \"" + value + "\"]";
  }
  static std::string Headers(std::initializer_list<std::string> list) {
    std::string s = "\"headers\": [";
    bool first = true;
    for (const std::string& h : list) {
      s += (first ? "" : ", ") + h;
      first = false;
    }
    return s + "]";
  }
  void WriteFile(const std::string& path, const std::string& bytes) {
    mkdir(folder.c_str(), 0755);
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // What the manager holds back of the phone storage's free space.
  int64 Reserved() const { return int64(g_free.load()) - manager->GetAvailableSpaceOnStorage(0); }
  long StatusCount() const { return std::count(listener.calls.begin(), listener.calls.end(), "status"); }
  bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }
  // With one large download allowed at a time, a new large download runs at
  // once only when the manager holds no earlier download as running. (An
  // earlier download still listed counts as large here: the handler's total
  // is larger than anything it fetched.)
  bool NextLargeDownloadRunsAtOnce() {
    handler.total = 1 << 20;
    manager->SetLargeDownloadLimit(1, 1);
    Listener told;
    TQ7Downloader next;
    next.SetHandler(&handler);
    next.SetName(tq7PWString("13"));
    int32 started = next.Start(&told, tq7PAString(Url("/next").c_str()), tq7PWString(folder.c_str()),
                               tq7PWString("Next_13.cmap"), 0, tq7PWString("_part"));
    bool ran = started == 0 && next.GetState() != TQ7Downloader::kQueued;
    // Stopped, it reports its end before it goes (nothing is left to tell).
    next.Stop(true, true);
    EXPECT_TRUE(TickUntil([&] { return !told.codes.empty(); }));
    manager->SetLargeDownloadLimit(0, 0);
    handler.total = 0;
    return ran;
  }

  std::string root, folder;
  tq7PDownloadManager* manager = nullptr;
  std::unique_ptr<OnlineServer> server;
  std::unique_ptr<TQ7Downloader> downloader;
  Listener listener;
  Handler handler;
};

TEST(ContentFileNameTest, ProposedNamesAndUnsafeOnes) {
  struct Case {
    const char* proposed;
    const char* expected;
  } cases[] = {
      {"Test map.map", "Test map_12.map"},
      {"Monaco.cmap", "Monaco_12.cmap"},
      {"a.b.map", "a.b_12.map"},
      {"../evil.map", "12.dat"},
      {"dir/evil.map", "12.dat"},
      {"dir\\evil.map", "12.dat"},
      {"..map", "12.dat"},
      {"noextension", "12.dat"},
      {".map", "12.dat"},
      {"name.", "12.dat"},
      {"", "12.dat"},
      {"tab\there.map", "12.dat"},
  };
  for (const Case& c : cases) {
    tq7PWString out = TQ7Downloader::MakeFileName(tq7PWString(c.proposed), tq7PWString("12"));
    EXPECT_STREQ(c.expected, tq7PAString(out).GetString()) << c.proposed;
  }
}

TEST_F(DownloaderTest, WholeFileUnderTheServersNameWithProgress) {
  std::string body = Bytes(300000, 1);
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, body, "\"split\": 30000, " +
                                                                       Headers({Header("X-TQ7-FILENAME", "Test map.map")})) +
                                                 "]"));
  ASSERT_EQ(0, StartDownload(""));
  ASSERT_TRUE(Completed());
  EXPECT_EQ(std::vector<int>{0}, listener.codes);
  ASSERT_FALSE(listener.progress.empty());
  EXPECT_EQ(100, listener.progress.back());
  EXPECT_EQ(body, shop_test::ReadFile(folder + "Test map_12.map"));
  EXPECT_FALSE(Exists(folder + "Test map_12.map_part"));
  EXPECT_EQ(folder + "Test map_12.map", tq7PAString(downloader->GetFilePath()).GetString());
  EXPECT_EQ(TQ7Downloader::kIdle, downloader->GetState());
  EXPECT_EQ(0, Reserved());
  std::vector<wayline_test::ServerRequest> requests = server->Requests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("GET", requests[0].method);
  EXPECT_EQ("/tq7_content?type=3&id=12&major=2&minor=1", requests[0].path);
  EXPECT_EQ("-", server->Header(0, "Range"));
  // The finished download has left the manager.
  EXPECT_TRUE(NextLargeDownloadRunsAtOnce());
}

TEST_F(DownloaderTest, ResumesFromTheOffsetOrRewritesFromTheStart) {
  std::string body = Bytes(5000, 2);
  // The server continues at the asked offset.
  WriteFile(folder + "Monaco_12.cmap_part", body.substr(0, 1000));
  ASSERT_TRUE(server->Script("/tq7_content",
                             "[" + OnlineServer::Reply(206, body.substr(1000),
                                                       Headers({Header("X-TQ7-OFFSET", "1000"),
                                                                Header("X-TQ7-FINAL-SIZE", "5000")})) + "]"));
  ASSERT_EQ(0, StartDownload("Monaco_12.cmap", 1000));
  ASSERT_TRUE(Completed());
  EXPECT_EQ(0, listener.codes[0]);
  EXPECT_EQ("bytes=1000-", server->Header(0, "Range"));
  EXPECT_EQ(body, shop_test::ReadFile(folder + "Monaco_12.cmap"));

  // The server sends the whole file again (offset 0): the damaged local
  // bytes are written over.
  listener = Listener();
  server->Clear();
  WriteFile(folder + "Monaco_12.cmap_part", std::string(1000, 'x'));
  ASSERT_TRUE(server->Script("/tq7_content",
                             "[" + OnlineServer::Reply(200, body, Headers({Header("X-TQ7-OFFSET", "0")})) + "]"));
  ASSERT_EQ(0, StartDownload("Monaco_12.cmap", 1000));
  ASSERT_TRUE(Completed());
  EXPECT_EQ(0, listener.codes[0]);
  EXPECT_EQ("bytes=1000-", server->Header(0, "Range"));
  EXPECT_EQ(body, shop_test::ReadFile(folder + "Monaco_12.cmap"));
}

// Offsets that would leave a hole or write the tail over the start are
// refused (and retried), never written.
TEST_F(DownloaderTest, OffsetsOtherThanZeroOrTheAskedOneAreRefused) {
  std::string body = Bytes(4000, 3);
  struct Case {
    const char* what;
    int status;
    std::string headers;
    bool accepted;
  } cases[] = {
      {"offset past the local bytes", 206, Headers({Header("X-TQ7-OFFSET", "3000")}), false},
      {"206 without any offset", 206, Headers({}), false},
      {"206 from another start", 206, Headers({Header("Content-Range", "bytes 0-2999/4000")}), false},
      {"206 from the asked start", 206, Headers({Header("Content-Range", "bytes 1000-3999/4000")}), true},
  };
  for (const Case& c : cases) {
    listener = Listener();
    server->Clear();
    WriteFile(folder + "Monaco_12.cmap_part", body.substr(0, 1000));
    std::remove((folder + "Monaco_12.cmap").c_str());
    ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(c.status, body.substr(1000), c.headers) + "]"));
    ASSERT_EQ(0, StartDownload("Monaco_12.cmap", 1000)) << c.what;
    if (c.accepted) {
      ASSERT_TRUE(Completed()) << c.what;
      EXPECT_EQ(0, listener.codes[0]) << c.what;
      EXPECT_EQ(body, shop_test::ReadFile(folder + "Monaco_12.cmap")) << c.what;
      continue;
    }
    ASSERT_TRUE(TickUntil([&] {
      return downloader->GetResult() == -21 && downloader->GetState() == TQ7Downloader::kRequestSent;
    })) << c.what;
    EXPECT_TRUE(listener.codes.empty()) << c.what;
    EXPECT_EQ(body.substr(0, 1000), shop_test::ReadFile(folder + "Monaco_12.cmap_part")) << c.what;
    downloader->Stop(false, true);
    ASSERT_TRUE(Completed()) << c.what;
    EXPECT_EQ(-34, listener.codes[0]) << c.what;
  }
}

TEST_F(DownloaderTest, CutTransferRetriesAfterTwentySecondsWithTheNewRange) {
  std::string body = Bytes(20000, 4);
  ASSERT_TRUE(server->Script("/tq7_content",
                             "[" + OnlineServer::Reply(200, body, "\"cut\": 8000") + ", " +
                                 OnlineServer::Reply(206, body.substr(8000),
                                                     Headers({Header("X-TQ7-OFFSET", "8000"),
                                                              Header("X-TQ7-FINAL-SIZE", "20000")})) + "]"));
  ASSERT_EQ(0, StartDownload("Monaco_12.cmap"));
  ASSERT_TRUE(TickUntil([&] { return downloader->GetOffset() == 8000 && StatusCount() == 1; }));
  EXPECT_NE(0, downloader->GetResult());  // the transfer's failure, not a completion
  EXPECT_EQ(8000u, shop_test::ReadFile(folder + "Monaco_12.cmap_part").size());
  EXPECT_TRUE(listener.codes.empty());
  // Nothing is sent again before the 20 seconds have passed.
  TickAfter(19000);
  usleep(100000);
  EXPECT_EQ(1, server->WaitRequests(1, 100));
  TickAfter(1000);
  ASSERT_TRUE(Completed());
  EXPECT_EQ(0, listener.codes[0]);
  EXPECT_EQ("bytes=8000-", server->Header(1, "Range"));
  EXPECT_EQ(body, shop_test::ReadFile(folder + "Monaco_12.cmap"));
}

TEST_F(DownloaderTest, RefusalIsRetriedUntilStoppedAndStopsKeepOrDeleteThePartialFile) {
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(404, "not here") + "]"));
  WriteFile(folder + "Monaco_12.cmap_part", std::string(500, 'p'));
  ASSERT_EQ(0, StartDownload("Monaco_12.cmap", 500));
  ASSERT_TRUE(TickUntil([&] { return downloader->GetResult() == -21 && StatusCount() == 1; }));
  TickAfter(20000);
  EXPECT_EQ(2, server->WaitRequests(2, 3000));
  ASSERT_TRUE(TickUntil([&] { return StatusCount() == 2; }));
  EXPECT_TRUE(listener.codes.empty());
  downloader->Stop(false, false);
  ASSERT_TRUE(Completed());
  EXPECT_EQ(-34, listener.codes[0]);
  EXPECT_EQ(std::string(500, 'p'), shop_test::ReadFile(folder + "Monaco_12.cmap_part"));
  TickAfter(20000);
  usleep(50000);
  EXPECT_EQ(2, server->WaitRequests(3, 100));

  // A stop with deletion during a running transfer.
  listener = Listener();
  server->Clear();
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, Bytes(10000, 5), "\"hold\": true") + "]"));
  ASSERT_EQ(0, StartDownload("Monaco_12.cmap", 500));
  ASSERT_EQ(1, server->WaitHeld(1));
  downloader->Stop(true, false);
  server->Release(true);
  ASSERT_TRUE(Completed());
  EXPECT_EQ(-3, listener.codes[0]);
  EXPECT_FALSE(Exists(folder + "Monaco_12.cmap_part"));
  EXPECT_FALSE(Exists(folder + "Monaco_12.cmap"));
}

TEST_F(DownloaderTest, FinishedFileReplacesAnOlderOneAndAFolderInTheWayFails) {
  std::string body = Bytes(3000, 6);
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, body) + "]"));
  WriteFile(folder + "Monaco_12.cmap", "old map");
  ASSERT_EQ(0, StartDownload("Monaco_12.cmap"));
  ASSERT_TRUE(Completed());
  EXPECT_EQ(0, listener.codes[0]);
  EXPECT_EQ(std::vector<std::string>{folder + "Monaco_12.cmap"}, handler.deleted);
  EXPECT_EQ(body, shop_test::ReadFile(folder + "Monaco_12.cmap"));

  listener = Listener();
  ASSERT_EQ(0, mkdir((folder + "Blocked_12.cmap").c_str(), 0755));
  WriteFile(folder + "Blocked_12.cmap/inside", "kept");
  ASSERT_EQ(0, StartDownload("Blocked_12.cmap"));
  ASSERT_TRUE(Completed());
  EXPECT_EQ(-10, listener.codes[0]);
  EXPECT_EQ(body, shop_test::ReadFile(folder + "Blocked_12.cmap_part"));
  EXPECT_EQ(TQ7Downloader::kIdle, downloader->GetState());
}

TEST_F(DownloaderTest, TooLittleSpaceAtTheStartOrForTheAnnouncedSize) {
  g_free = 10000;
  handler.total = 20000;
  EXPECT_EQ(-9, StartDownload("Monaco_12.cmap"));
  EXPECT_EQ(0, Reserved());
  EXPECT_EQ(0, server->WaitRequests(1, 50));

  // Unknown beforehand, too large once the server announces it.
  handler.total = 0;
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, Bytes(15000, 7)) + "]"));
  ASSERT_EQ(0, StartDownload("Monaco_12.cmap"));
  ASSERT_TRUE(Completed());
  EXPECT_EQ(-9, listener.codes[0]);
  EXPECT_EQ(0, Reserved());
  EXPECT_FALSE(Exists(folder + "Monaco_12.cmap"));

  // Enough space: the reservation is taken while the transfer runs.
  listener = Listener();
  handler.total = 8000;
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, Bytes(8000, 8), "\"hold\": true") + "]"));
  ASSERT_EQ(0, StartDownload("Monaco_12.cmap"));
  EXPECT_EQ(8000, Reserved());
  ASSERT_EQ(1, server->WaitHeld(1));
  server->Release(true);
  ASSERT_TRUE(Completed());
  EXPECT_EQ(0, listener.codes[0]);
  EXPECT_EQ(0, Reserved());
}

}  // namespace

namespace {

// A large body goes block by block into the partial file: the memory
// manager's peak stays far below the body's size.
TEST_F(DownloaderTest, LargeBodyIsNotHeldInMemory) {
  const size_t size = 50u << 20;
  std::string body = Bytes(size, 9);
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, body) + "]"));
  body.clear();
  mm()->ResetPeak();
  uint32 before = mm()->GetPeak();
  ASSERT_EQ(0, StartDownload("Big_12.cmap"));
  ASSERT_TRUE(TickUntil([&] { return !listener.codes.empty(); }, 60000));
  EXPECT_EQ(0, listener.codes[0]);
  EXPECT_EQ(uint64(size), uint64(tq7PFiles::GetFileSize(tq7PWString((folder + "Big_12.cmap").c_str()).GetString())));
  EXPECT_LT(mm()->GetPeak() - before, 4u << 20);
}

}  // namespace

namespace {

// The download manager decides when the transfer runs: a download started
// while downloads are suspended waits queued; one held by the manager ends
// its transfer without completing and runs again when downloads resume.
TEST_F(DownloaderTest, QueuedAndHeldByTheDownloadManager) {
  std::string body = Bytes(6000, 10);
  manager->SuspendAll();
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, body, "\"hold\": true") + ", " +
                                                 OnlineServer::Reply(200, body) + "]"));
  ASSERT_EQ(0, StartDownload("Monaco_12.cmap"));
  EXPECT_EQ(TQ7Downloader::kQueued, downloader->GetState());
  ASSERT_TRUE(TickUntil([&] { return !listener.calls.empty(); }));
  EXPECT_EQ("start", listener.calls[0]);
  EXPECT_EQ(0, server->WaitRequests(1, 50));

  manager->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
  // Running: its request reaches the server; suspending it holds it.
  ASSERT_EQ(1, server->WaitHeld(1));
  // Held: the transfer ends, nothing completes, no retry is timed.
  manager->SuspendAll();
  server->Release(true);
  ASSERT_TRUE(TickUntil([&] { return downloader->GetResult() == -34; }));
  TickAfter(30000);
  usleep(50000);
  EXPECT_EQ(1, server->WaitRequests(2, 100));
  EXPECT_TRUE(listener.codes.empty());
  EXPECT_EQ(TQ7Downloader::kRequestSent, downloader->GetState());

  manager->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
  ASSERT_TRUE(Completed());
  EXPECT_EQ(0, listener.codes[0]);
  EXPECT_EQ(body, shop_test::ReadFile(folder + "Monaco_12.cmap"));
  EXPECT_TRUE(NextLargeDownloadRunsAtOnce());
}

// The network changes while a request waits for the server's answer: the
// manager pauses the running download and lets it go on at once. The held
// transfer has ended by then, so the resumed download sends a new request
// and completes instead of waiting for an answer that never comes.
TEST_F(DownloaderTest, PausedAndResumedAtOnceWhileTheRequestIsOpen) {
  std::string body = Bytes(6000, 11);
  for (const char* held : {"\"hold\": true", "\"hold_after\": 1000"}) {
    SCOPED_TRACE(held);
    listener = Listener();
    server->Clear();
    ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, body, held) + ", " +
                                                   OnlineServer::Reply(200, body) + "]"));
    ASSERT_EQ(0, StartDownload("Switched_12.cmap"));
    ASSERT_EQ(1, server->WaitHeld(1));
    manager->SuspendAll();
    manager->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
    ASSERT_TRUE(Completed());
    EXPECT_EQ(0, listener.codes[0]);
    EXPECT_EQ(body, shop_test::ReadFile(folder + "Switched_12.cmap"));
    EXPECT_EQ(2, server->WaitRequests(2, 100));
    EXPECT_TRUE(NextLargeDownloadRunsAtOnce());
    server->Release(true);
    std::remove((folder + "Switched_12.cmap").c_str());
  }
}

// The server's announced size is more than the body it sends and the
// transfer still ends well: the file is cut back to what arrived and the
// download waits for its retry instead of completing.
TEST_F(DownloaderTest, ShortBodyOfAWholeTransferIsRetried) {
  std::string body = Bytes(3000, 11);
  ASSERT_TRUE(server->Script("/tq7_content",
                             "[" + OnlineServer::Reply(200, body.substr(0, 2000),
                                                       Headers({Header("X-TQ7-FINAL-SIZE", "3000")})) + ", " +
                                 OnlineServer::Reply(206, body.substr(2000),
                                                     Headers({Header("X-TQ7-OFFSET", "2000"),
                                                              Header("X-TQ7-FINAL-SIZE", "3000")})) + "]"));
  ASSERT_EQ(0, StartDownload("Monaco_12.cmap"));
  ASSERT_TRUE(TickUntil([&] { return downloader->GetResult() == -27; }));
  EXPECT_TRUE(listener.codes.empty());
  EXPECT_EQ(2000u, shop_test::ReadFile(folder + "Monaco_12.cmap_part").size());
  TickAfter(20000);
  ASSERT_TRUE(Completed());
  EXPECT_EQ(0, listener.codes[0]);
  EXPECT_EQ("bytes=2000-", server->Header(1, "Range"));
  EXPECT_EQ(body, shop_test::ReadFile(folder + "Monaco_12.cmap"));
}

}  // namespace

namespace {

// The child of the crash test: downloads SHOP_CHILD_URL into SHOP_CHILD_ROOT
// and waits to be killed (skipped unless the crash test started it).
TEST(DownloaderChild, Run) {
  const char* url = std::getenv("SHOP_CHILD_URL");
  const char* root = std::getenv("SHOP_CHILD_ROOT");
  if (!url || !root) GTEST_SKIP() << "run by the crash test only";
  TQ7InstallPlatformMembers();
  ASSERT_EQ(1, tq7Platform::Init(0));
  curl_global_init(CURL_GLOBAL_ALL);
  tq7PWString r(root);
  ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(r.GetString(), r.GetLength(), false, r.GetString(), r.GetLength(), false));
  tq7Platform::GetDownloadManager()->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
  Listener listener;
  TQ7Downloader d;
  ASSERT_EQ(0, d.Start(&listener, tq7PAString(url), r, tq7PWString("Crash_12.cmap"), 0, tq7PWString("_part")));
  for (;;) {
    tq7Platform::GetTimerService()->OnTimer();
    usleep(1000);
  }
}

std::string Md5(const std::string& path) {
  std::string out = wayline_test::RunCommand("md5sum '" + path + "' 2>/dev/null");
  return out.substr(0, out.find(' '));
}

// Killed at seeded points of the body, the download leaves a partial file
// holding a prefix of the server's bytes (or, killed late, the whole file);
// a restarted download resumes from the partial file's size and ends with
// the server's bytes.
TEST_F(DownloaderTest, KilledDuringTheBodyResumesToTheServersBytes) {
  const size_t size = 24u << 20;
  std::string body = Bytes(size, 12);
  const std::string source = root + "source.bin";
  { std::ofstream(source, std::ios::binary) << body; }
  const std::string want = Md5(source);
  ASSERT_EQ(32u, want.size());
  std::mt19937 seeds(20261229);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::system(("rm -rf '" + folder + "'").c_str());
    mkdir(folder.c_str(), 0755);
    server->Clear();
    ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, body, "\"split\": 16384") + "]"));
    const uint64 killAt = 1 + seeds() % (size - 1);
    std::string urlEnv = "SHOP_CHILD_URL=" + Url(), rootEnv = "SHOP_CHILD_ROOT=" + folder;
    std::vector<char*> envp = {urlEnv.data(), rootEnv.data(), nullptr};
    std::string self = "/proc/self/exe", filter = "--gtest_filter=DownloaderChild.Run";
    std::vector<char*> argv = {self.data(), filter.data(), nullptr};
    pid_t child = fork();
    if (child == 0) {
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    ASSERT_GT(child, 0);
    const std::string part = folder + "Crash_12.cmap_part", final = folder + "Crash_12.cmap";
    for (int i = 0; i < 20000; ++i) {
      struct stat st;
      if ((stat(part.c_str(), &st) == 0 && uint64(st.st_size) >= killAt) || Exists(final)) break;
      usleep(100);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    if (Exists(final)) {
      EXPECT_EQ(want, Md5(final));
      continue;
    }
    std::string have = shop_test::ReadFile(part);
    ASSERT_LE(have.size(), size);
    ASSERT_TRUE(body.compare(0, have.size(), have) == 0) << "the partial file holds other bytes";
    // The restart continues from what is there.
    listener = Listener();
    std::string offset = std::to_string(have.size());
    ASSERT_TRUE(server->Script("/tq7_content",
                               "[" + OnlineServer::Reply(206, body.substr(have.size()),
                                                         Headers({Header("X-TQ7-OFFSET", offset),
                                                                  Header("X-TQ7-FINAL-SIZE", std::to_string(size))})) +
                                   "]"));
    ASSERT_EQ(0, StartDownload("Crash_12.cmap", int64(have.size())));
    ASSERT_TRUE(Completed());
    EXPECT_EQ(0, listener.codes[0]);
    EXPECT_EQ(want, Md5(final));
  }
}

}  // namespace

namespace {

// Stops that arrive while body blocks are being written (the engine's
// worker inside the downloader's callbacks) end the transfer at once.
TEST_F(DownloaderTest, StopsWhileTheBodyIsWritten) {
  std::string body = Bytes(8u << 20, 13);
  for (bool remove : {true, false}) {
    listener = Listener();
    ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, body, "\"split\": 4096") + "]"));
    ASSERT_EQ(0, StartDownload("Stopped_12.cmap"));
    ASSERT_TRUE(TickUntil([&] { return downloader->GetOffset() > 0; }));
    downloader->Stop(remove, true);
    ASSERT_TRUE(Completed());
    EXPECT_EQ(remove ? -3 : -34, listener.codes[0]);
    EXPECT_EQ(!remove, Exists(folder + "Stopped_12.cmap_part"));
    EXPECT_FALSE(Exists(folder + "Stopped_12.cmap"));
    EXPECT_EQ(TQ7Downloader::kIdle, downloader->GetState());
  }
}

}  // namespace
