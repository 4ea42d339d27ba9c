// Content downloads survive a killed engine: a child process downloads the
// Monaco map from the loopback content server and is killed with SIGKILL
// while the body arrives (at points from a fixed seed). The next start's
// scan registers the partial file as incomplete, and the resumed download
// ends with the server's bytes. A child killed while it moves a map to the
// memory card leaves the map whole on one storage and no copy that passes
// for content. A child killed while a catalogue listing arrives keeps the
// catalogue file of the listing before whole.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Engine/Extras/ContentItemRegistry.h"
#include "Engine/Extras/ContentStoreBrowser.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Platform/Files/ContentHeader.h"
#include "Platform/Internet/DownloadManager.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Startup/PlatformMembers.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "platform_fixture.h"
#include "shop_fixtures.h"
#include "support/content_registry_owner.h"
#include "support/fake_clock.h"
#include "support/online_server.h"
#include "support/content_item_host.h"
#include "support/recording_progress.h"

namespace {

using wayline_test::OnlineServer;

const int64 kMonaco = int64(3) << 32 | 12;

using Listener = wayline_test::RecordingProgress;

using Host = wayline_test::ContentServerHost;

using Owner = wayline_test::ContentRegistryOwner;

using ShopOwner = wayline_test::SignedInShopOwner;

std::string Narrow(const tq7PWString& s) { return tq7PAString(s).GetString(); }

std::string Md5(const std::string& path) {
  std::string out;
  if (FILE* p = popen(("md5sum < '" + path + "'").c_str(), "r")) {
    char buf[64] = {0};
    if (fgets(buf, sizeof buf, p)) out.assign(buf, strnlen(buf, 32));
    pclose(p);
  }
  return out;
}

class ContentCrashTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
  static void TearDownTestSuite() { curl_global_cleanup(); }
  void SetUp() override {
    TQ7InstallPlatformMembers();
    FakeClockTest::SetUp();
    if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
    const char* given = std::getenv("CONTENT_CRASH_ROOT");
    if (given) {
      root = given;
    } else {
      char dir[] = "/tmp/contentcrashXXXXXX";
      ASSERT_NE(nullptr, mkdtemp(dir));
      root = std::string(dir) + "/";
      owned = true;
    }
    card = root + "card/";
    ASSERT_EQ(0, std::system(("mkdir -p '" + card + "'").c_str()));
    tq7PWString a(root.c_str());
    tq7PWString b(card.c_str());
    ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(a.GetString(), a.GetLength(), false, b.GetString(), b.GetLength(),
                                             false));
    tq7Platform::GetDownloadManager()->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
    folder = Narrow(CContentStoreItem::GetContentFolder(3, 0, 0));
    ASSERT_FALSE(folder.empty());
    std::string body(30000, '\0');
    unsigned seed = 7;
    for (char& c : body) c = char((seed = seed * 1103515245u + 12345u) >> 16);
    content = shop_test::ContentFileBytes(3, body, shop_test::Record(shop_test::MonacoInfoText(), "InfoData"));
  }
  void TearDown() override {
    server.reset();
    if (owned) {
      EXPECT_EQ(0, std::system(("rm -rf '" + root + "'").c_str()));
    }
    FakeClockTest::TearDown();
  }
  // The shop's Monaco record on the item, as the browser gives it.
  void Fill(CContentStoreItem* item) {
    ItemReplyDecoder decoder;
    struct Take {
      CContentStoreItem* item;
      void Fill(ItemStruct& r) { item->FillFromRecord(r); }
    } take{item};
    decoder.GetRecord().onComplete = tq7std::function<void, ItemStruct&>(&take, &Take::Fill);
    std::string text = shop_test::MonacoText();
    text.replace(text.find("size: 5000"), 10, "size: " + std::to_string(content.size()));
    const std::string reply = shop_test::Record(text);
    EXPECT_EQ(1, decoder.Feed(reply.data(), uint32(reply.size())));
  }
  static int64 Size(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? int64(st.st_size) : -1;
  }
  std::string Final() const { return folder + "Monaco_12.cmap"; }
  std::string Partial() const { return Final() + "_part"; }

  // Runs the child test name in a new process of this program with the
  // environment given; its pid.
  pid_t Child(const char* test, const std::string& url) {
    setenv("CONTENT_CRASH_ROOT", root.c_str(), 1);
    setenv("CONTENT_CRASH_URL", url.c_str(), 1);
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      const std::string filter = std::string("--gtest_filter=ContentCrashTest.") + test;
      execl("/proc/self/exe", "content_crash_child", "--gtest_also_run_disabled_tests", filter.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    unsetenv("CONTENT_CRASH_ROOT");
    unsetenv("CONTENT_CRASH_URL");
    return pid;
  }

  std::string root, card, folder, content;
  bool owned = false;
  std::unique_ptr<OnlineServer> server;
  Host host;
};

// The child: downloads from CONTENT_CRASH_URL into CONTENT_CRASH_ROOT until
// it is killed (run only by the test below).
TEST_F(ContentCrashTest, DISABLED_ChildDownloadsUntilKilled) {
  const char* url = std::getenv("CONTENT_CRASH_URL");
  ASSERT_NE(nullptr, url);
  host.address = tq7PAString(url);
  CContentStoreItem item;
  item.SetHost(&host);
  Fill(&item);
  Listener listener;
  ASSERT_EQ(0, item.Download(&listener, false));
  TickUntilDone([&] { return !listener.codes.empty(); }, 30000);
}

TEST_F(ContentCrashTest, AKillDuringTheBodyLeavesAPartialFileThatResumes) {
  server.reset(new OnlineServer());
  ASSERT_NE(0, server->Port());
  host.address = tq7PAString(server->Base().c_str());
  std::string serverCopy = root + "served.bin";
  {
    FILE* f = std::fopen(serverCopy.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(content.size(), std::fwrite(content.data(), 1, content.size(), f));
    std::fclose(f);
  }
  std::mt19937 rng(120);
  for (int round = 0; round < 3; ++round) {
    const int64 cut = 1000 + int64(rng() % (content.size() - 2000));
    std::remove(Partial().c_str());
    std::remove(Final().c_str());
    server->Clear();
    ASSERT_TRUE(server->Script(
        "/tq7_content", "[" + OnlineServer::Reply(200, content, "\"hold_after\": " + std::to_string(cut)) + "]"));
    // The child is this program again, running only the child test.
    setenv("CONTENT_CRASH_ROOT", root.c_str(), 1);
    setenv("CONTENT_CRASH_URL", server->Base().c_str(), 1);
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      execl("/proc/self/exe", "content_crash_child", "--gtest_also_run_disabled_tests",
            "--gtest_filter=ContentCrashTest.DISABLED_ChildDownloadsUntilKilled", static_cast<char*>(nullptr));
      _exit(127);
    }
    unsetenv("CONTENT_CRASH_ROOT");
    unsetenv("CONTENT_CRASH_URL");
    ASSERT_GE(pid, 0);
    // Killed once the server has sent the body up to the held point (the
    // partial file holds what was written of it).
    const bool reached = server->WaitHeld(1, 20000) == 1 && Size(Partial()) >= 0;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    server->Release(true);
    ASSERT_TRUE(reached) << "round " << round << " cut " << cut;
    ASSERT_TRUE(WIFSIGNALED(status));
    const int64 kept = Size(Partial());
    ASSERT_LE(kept, cut);
    EXPECT_FALSE(Size(Final()) >= 0) << "nothing complete";

    // The next start registers the incomplete file.
    tq7PCriticalSection lock;
    Owner owner;
    CContentItemRegistry registry(lock, &owner);
    registry.ScanInstalledContent();
    CContentStoreItem* item = registry.GetRegistryItem(kMonaco);
    ASSERT_NE(nullptr, item) << round;
    EXPECT_EQ(CContentStoreItem::kStatusPartial, item->GetStatus()) << round;
    EXPECT_EQ(kept > 64 ? kept : 0, item->GetDownloadedSize()) << round;
    EXPECT_FALSE(item->IsInstalled());

    // Resumed from the partial file's size (from 0 when it holds no more
    // than the header), it ends with the server's bytes.
    item->SetHost(&host);
    Fill(item);
    server->Clear();
    const int64 from = kept > 64 ? kept : 0;
    const std::string tail = from ? OnlineServer::Reply(206, content.substr(size_t(from)),
                                                         "\"headers\": [[\"X-TQ7-OFFSET\", \"" +
                                                             std::to_string(from) + "\"]]")
                                  : OnlineServer::Reply(200, content);
    ASSERT_TRUE(server->Script("/tq7_content", "[" + tail + "]"));
    Listener resumed;
    ASSERT_EQ(0, item->Download(&resumed, false));
    ASSERT_TRUE(TickUntilDone([&] { return !resumed.codes.empty(); }, 20000));
    EXPECT_EQ(std::vector<int>{0}, resumed.codes) << round;
    EXPECT_EQ(from ? "bytes=" + std::to_string(from) + "-" : std::string("-"), server->Header(0, "Range")) << round;
    EXPECT_EQ(Md5(serverCopy), Md5(Final())) << round;
    EXPECT_EQ(32u, Md5(Final()).size());
    EXPECT_TRUE(item->IsInstalled()) << round;
  }
}

// The child: moves the installed Monaco map of CONTENT_CRASH_ROOT's phone to
// the memory card until it is killed (run only by the test below).
TEST_F(ContentCrashTest, DISABLED_ChildMovesUntilKilled) {
  tq7PCriticalSection lock;
  Owner owner;
  CContentItemRegistry registry(lock, &owner);
  registry.ScanInstalledContent();
  CContentStoreItem* item = registry.GetRegistryItem(kMonaco);
  ASSERT_NE(nullptr, item);
  ASSERT_EQ(1, item->GetStorage());
  Listener listener;
  ASSERT_EQ(0, item->MoveContent(2, &listener));
  TickUntilDone([&] { return !listener.codes.empty(); }, 60000);
}

TEST_F(ContentCrashTest, AKillDuringAMoveToTheCardLeavesTheMapWholeOnOneStorage) {
  // A map large enough that the copy is caught on its way.
  std::string body(24 << 20, '\0');
  unsigned seed = 11;
  for (char& c : body) c = char((seed = seed * 1103515245u + 12345u) >> 16);
  const std::string map =
      shop_test::ContentFileBytes(3, body, shop_test::Record(shop_test::MonacoInfoText(), "InfoData"));
  const std::string cardFolder = Narrow(CContentStoreItem::GetContentFolder(3, 1, 0));
  ASSERT_NE(folder, cardFolder);
  const std::string onPhone = Final(), onCard = cardFolder + "Monaco_12.cmap", copy = onCard + ".tq7move";
  ASSERT_EQ(0, std::system(("mkdir -p '" + folder + "' '" + cardFolder + "'").c_str()));
  std::mt19937 rng(122);
  for (int round = 0; round < 3; ++round) {
    std::remove(onCard.c_str());
    std::remove(copy.c_str());
    {
      FILE* f = std::fopen(onPhone.c_str(), "wb");
      ASSERT_NE(nullptr, f);
      ASSERT_EQ(map.size(), std::fwrite(map.data(), 1, map.size(), f));
      std::fclose(f);
    }
    const std::string expected = Md5(onPhone);
    // Killed once the copy holds a seeded share of the map (or is done).
    const int64 at = int64(map.size() / 8) * int64(1 + rng() % 6);
    const pid_t pid = Child("DISABLED_ChildMovesUntilKilled", "");
    ASSERT_GE(pid, 0);
    for (int i = 0; i < 20000 && Size(copy) < at && Size(onCard) < 0; ++i) usleep(500);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << round;

    // The next start: the copy cut short is no content and goes; the map
    // is one installed item whose file is whole.
    tq7PCriticalSection lock;
    Owner owner;
    CContentItemRegistry registry(lock, &owner);
    registry.ScanInstalledContent();
    EXPECT_LT(Size(copy), 0) << "round " << round << " at " << at;
    CContentStoreItem* item = registry.GetRegistryItem(kMonaco);
    ASSERT_NE(nullptr, item) << round;
    EXPECT_TRUE(item->IsInstalled()) << round;
    const std::string path = Narrow(item->GetFilePath());
    EXPECT_TRUE(path == onPhone || path == onCard) << path;
    EXPECT_EQ(expected, Md5(path)) << round;
    EXPECT_EQ(32u, expected.size());
    EXPECT_EQ(int64(map.size()), item->GetExpectedSize());
  }
}

// The child: marks the partial Monaco map of CONTENT_CRASH_ROOT paused and
// clears the mark again (as a pause and a resume do) until it is killed (run
// only by the test below).
TEST_F(ContentCrashTest, DISABLED_ChildPausesUntilKilled) {
  const tq7PWString path(Partial().c_str());
  for (;;) {
    CContentStoreItem item;
    ASSERT_EQ(0, item.UpdateItemFromFile(path.GetString(), true));
    item.RequestPause();
    ASSERT_EQ(0, item.Reread());
    ASSERT_EQ(CContentStoreItem::kStatusPaused, item.GetStatus());
    tq7PBinFile file;
    ASSERT_TRUE(file.Open(path.GetString(), 4, 0, 0));
    Products::TContentHeader header;
    ASSERT_EQ(1, ReadContentHeader(file, header));
    header.flags &= ~CContentStoreItem::kFlagPaused;
    ASSERT_TRUE(WriteContentHeader(file, header));
    file.Close();
  }
}

TEST_F(ContentCrashTest, AKillWhileThePauseMarkIsRewrittenLeavesAReadableHeader) {
  const size_t kept = content.size() / 2;
  const std::string partial = content.substr(0, kept);
  ASSERT_EQ(0, std::system(("mkdir -p '" + folder + "'").c_str()));
  std::mt19937 rng(124);
  for (int round = 0; round < 3; ++round) {
    {
      FILE* f = std::fopen(Partial().c_str(), "wb");
      ASSERT_NE(nullptr, f);
      ASSERT_EQ(partial.size(), std::fwrite(partial.data(), 1, partial.size(), f));
      std::fclose(f);
    }
    const pid_t pid = Child("DISABLED_ChildPausesUntilKilled", "");
    ASSERT_GE(pid, 0);
    // Killed a seeded while after the child's first rewrite.
    std::string seen;
    for (int i = 0; i < 20000 && seen == partial.substr(0, 64); ++i) {
      usleep(200);
      seen = shop_test::ReadFile(Partial()).substr(0, 64);
    }
    usleep(useconds_t(1000 + rng() % 20000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << round;

    // The header is whole, paused or not; the body is untouched; the next
    // start's scan registers the partial map with its size.
    const std::string after = shop_test::ReadFile(Partial());
    ASSERT_EQ(partial.size(), after.size()) << round;
    EXPECT_EQ(partial.substr(64), after.substr(64)) << round;
    // Apart from the paused and complete bits (bits 16 and 17 of the flags
    // at 11) the header is the one written first.
    auto unmarked = [](std::string header) {
      header[13] = char(uint8_t(header[13]) & ~3u);
      return header;
    };
    EXPECT_EQ(unmarked(partial.substr(0, 64)), unmarked(after.substr(0, 64))) << "round " << round;
    tq7PCriticalSection lock;
    Owner owner;
    CContentItemRegistry registry(lock, &owner);
    registry.ScanInstalledContent();
    CContentStoreItem* item = registry.GetRegistryItem(kMonaco);
    ASSERT_NE(nullptr, item) << round;
    EXPECT_TRUE(item->GetStatus() == CContentStoreItem::kStatusPartial ||
                item->GetStatus() == CContentStoreItem::kStatusPaused)
        << round;
    EXPECT_EQ(int64(kept), item->GetDownloadedSize()) << round;
    EXPECT_EQ(int64(content.size()), item->GetExpectedSize()) << round;
  }
}

// The child: lists the maps catalogue from the shop at CONTENT_CRASH_URL
// until it is killed (run only by the test below).
TEST_F(ContentCrashTest, DISABLED_ChildListsUntilKilled) {
  const char* url = std::getenv("CONTENT_CRASH_URL");
  ASSERT_NE(nullptr, url);
  ShopOwner owner;
  owner.address = tq7PAString(url);
  CContentStoreBrowser browser(&owner);
  Listener listener;
  ASSERT_EQ(0, browser.OpenRootCatalog(3, &listener));
  TickUntilDone([&] { return !listener.codes.empty(); }, 30000);
}

TEST_F(ContentCrashTest, AKillDuringAListingKeepsThePreviousCatalogueFileWhole) {
  server.reset(new OnlineServer());
  ASSERT_NE(0, server->Port());
  std::string path;
  {
    ShopOwner owner;
    CContentStoreBrowser browser(&owner);
    path = Narrow(browser.CatalogueFilePath("Maps"));
  }
  ASSERT_FALSE(path.empty());
  ASSERT_EQ(0, std::system(("mkdir -p \"$(dirname '" + path + "')\"").c_str()));
  const std::string previous = shop_test::Record(shop_test::MonacoText());
  std::string listing;
  for (int id = 100; id < 400; ++id)
    listing += shop_test::Record("type: 3 id: " + std::to_string(id) + " name: \"Map " + std::to_string(id) +
                                 "\" file_name: \"m.cmap\" size: 5000 sort_number: 1");
  std::mt19937 rng(123);
  for (int round = 0; round < 3; ++round) {
    {
      FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(nullptr, f);
      ASSERT_EQ(previous.size(), std::fwrite(previous.data(), 1, previous.size(), f));
      std::fclose(f);
    }
    const size_t cut = 100 + rng() % (listing.size() - 200);
    server->Clear();
    ASSERT_TRUE(server->Script("/shop_list_catalog", "[" + OnlineServer::Reply(200, listing, "\"hold_after\": " +
                                                                                           std::to_string(cut)) +
                                                         "]"));
    const pid_t pid = Child("DISABLED_ChildListsUntilKilled", server->Base());
    ASSERT_GE(pid, 0);
    const bool reached = server->WaitHeld(1, 20000) == 1;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    server->Release(true);
    ASSERT_TRUE(reached) << round;
    ASSERT_TRUE(WIFSIGNALED(status));

    // The listing was cut short in its temporary file; the previous file is
    // as it was and the next start reads its record.
    const int64 written = Size(path + ".tmp");
    EXPECT_GE(written, 0) << "the listing had begun";
    EXPECT_LE(written, int64(cut));
    EXPECT_EQ(previous, shop_test::ReadFile(path)) << "round " << round << " cut " << cut;
    ShopOwner owner;
    CContentStoreBrowser browser(&owner);
    tq7PBinFile file;
    ASSERT_TRUE(file.Open(tq7PWString(path.c_str()).GetString(), 2, 0, 0));
    EXPECT_EQ(1, browser.LoadCatalogue(file)) << round;
    file.Close();
    tq7PAutoLock lock(browser.GetLock());
    CContentStoreItem* item = browser.Registry().GetRegistryItem(kMonaco);
    ASSERT_NE(nullptr, item) << round;
    EXPECT_EQ("Monaco", Narrow(item->GetName()));
  }
}

}  // namespace
