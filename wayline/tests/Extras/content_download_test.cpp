// Content items downloading their files from the scripted loopback content
// server: a new map installed with its info block, a pause marked on disk
// and resumed from the partial file's size, a cancel, an update that keeps
// the installed file until the new one is whole, and downloads that end
// without a content file or never start.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Platform/Internet/DownloadManager.h"
#include "Platform/Startup/PlatformMembers.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "platform_fixture.h"
#include "shop_fixtures.h"
#include "support/fake_clock.h"
#include "support/online_server.h"
#include "support/recording_progress.h"
#include "support/volume_space.h"
#include "support/content_item_host.h"

namespace {

using wayline_test::OnlineServer;

using Listener = wayline_test::RecordingProgress;

using Host = wayline_test::ContentServerHost;

// Starts at 1 << 40 bytes (1 TiB), so a download meets no lack of space unless a test lowers it.
// It is global and outlives a test, which is why SetUp sets it again before each one.
std::atomic<uint64> g_free{1ull << 40};
// Stands in for the platform's free space query. The path is ignored, so every volume reports the
// same number.
uint64 FreeSpace(const wchar*) { return g_free.load(); }

std::string Narrow(const tq7PWString& s) { return tq7PAString(s).GetString(); }

// Gives each test its own temporary root, loopback server and content file. The downloads finish
// only while the test ticks, so tests start one, then wait with Completed or TickUntilDone before
// they look at the result.
class ContentDownloadTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
  static void TearDownTestSuite() { curl_global_cleanup(); }
  void SetUp() override {
    TQ7InstallPlatformMembers();
    FakeClockTest::SetUp();
    // The skip leaves SetUp here, but TearDown still runs, with root empty and no server; TearDown
    // has to cope with both.
    if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/contentdlXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    root = std::string(dir) + "/";
    g_free = 1ull << 40;
    wayline_test::ReplaceFreeSpace(&FreeSpace);
    tq7PWString a(root.c_str());
    // The same directory serves as both storages; these tests use only the folder that
    // GetContentFolder(3, 0, 0) gives.
    ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(a.GetString(), a.GetLength(), false, a.GetString(), a.GetLength(),
                                             false));
    tq7Platform::GetDownloadManager()->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
    folder = Narrow(CContentStoreItem::GetContentFolder(3, 0, 0));
    ASSERT_FALSE(folder.empty());
    server.reset(new OnlineServer());
    ASSERT_NE(0, server->Port());
    // The address can be taken only after the server runs, as its port is part of it.
    host.address = tq7PAString(server->Base().c_str());
    const std::string info = shop_test::Record(shop_test::MonacoInfoText(), "InfoData");
    // Guards against an info block that came out empty or nearly so, which would make the later
    // comparisons of the content file say little.
    ASSERT_GT(info.size(), 10u);
    // The seed is fixed, so content is the same in each run and a test can compare files byte for
    // byte and cut it at known offsets.
    content = shop_test::ContentFileBytes(3, Body(30000, 7), info);
  }
  void TearDown() override {
    // The items go first, while the server and the host they point to still exist; a test may
    // leave with a download under way.
    items.clear();
    server.reset();
    wayline_test::ReplaceFreeSpace(nullptr);
    // After a skipped SetUp root is still empty and there is no directory to remove.
    if (!root.empty()) {
      EXPECT_EQ(0, std::system(("rm -rf '" + root + "'").c_str()));
    }
    FakeClockTest::TearDown();
  }
  // Makes n repeatable bytes with a linear congruential generator. The unsigned arithmetic wraps
  // at 2^32, and bits 16 to 23 of each state become the byte: seed 7 steps to 3429651764, whose
  // shifted value 52332 gives the first byte 108.
  static std::string Body(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      s[i] = char(seed >> 16);
    }
    return s;
  }
  // A new item of the shop's Monaco record (catalogue version 2.1, size of
  // the content file), as the browser makes it.
  CContentStoreItem* NewItem(int minor = 1) {
    // The vector owns the item. The pointer returned is valid until items.clear(), which tests use
    // to drop items as a restart would.
    items.emplace_back(new CContentStoreItem());
    CContentStoreItem* item = items.back().get();
    item->SetHost(&host);
    Fill(item, minor);
    return item;
  }
  // Sends the record through the real decoder: the text form is edited, encoded by Record and fed
  // in, and the decoder's completion callback passes the decoded struct to the item. It may be
  // used on an item that already exists, such as one found by a scan.
  void Fill(CContentStoreItem* item, int minor = 1) {
    ItemReplyDecoder decoder;
    // The callback keeps a pointer to this local, so it has to stay alive until Feed has returned.
    Take take{item};
    decoder.GetRecord().onComplete = tq7std::function<void, ItemStruct&>(&take, &Take::Fill);
    std::string text = shop_test::MonacoText();
    // The lengths 10 and 16 are those of the searched texts. If the fixture's text no longer held
    // one of them, find would return npos and replace would throw std::out_of_range.
    text.replace(text.find("size: 5000"), 10, "size: " + std::to_string(content.size()));
    text.replace(text.find("version_minor: 1"), 16, "version_minor: " + std::to_string(minor));
    const std::string reply = shop_test::Record(text);
    EXPECT_EQ(1, decoder.Feed(reply.data(), uint32(reply.size())));
  }
  // Binds the item to the callback, which takes an object and one of its member functions with the
  // record as the only argument.
  struct Take {
    CContentStoreItem* item;
    void Fill(ItemStruct& r) { item->FillFromRecord(r); }
  };
  // Waits until the listener has heard at least n completions; false means the time ran out. Tests
  // then compare the whole codes vector, so an extra completion fails them too.
  bool Completed(const Listener& l, size_t n = 1) {
    return TickUntilDone([&] { return l.codes.size() >= n; }, 20000);
  }
  bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }
  // Reads the header's flags straight from the file, so a test sees what a restarted engine would
  // and not what the item remembers. They are the four bytes at 11 to 14, an unaligned place,
  // hence memcpy. A file shorter than 15 bytes gives 0, as if no flag were set.
  int32 FlagsOnDisk(const std::string& path) {
    std::string bytes = shop_test::ReadFile(path);
    int32 flags = 0;
    if (bytes.size() >= 15) std::memcpy(&flags, bytes.data() + 11, 4);
    return flags;
  }
  std::string Final() const { return folder + "Monaco_12.cmap"; }
  // The partial file lies beside the final one under a longer name, so both can exist during an
  // update.
  std::string Partial() const { return Final() + "_part"; }

  std::string root, folder, content;
  std::unique_ptr<OnlineServer> server;
  Host host;
  std::vector<std::unique_ptr<CContentStoreItem>> items;
};

TEST_F(ContentDownloadTest, NewMapIsDownloadedInstalledAndNotFetchedTwice) {
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, content, "\"split\": 4000") + "]"));
  CContentStoreItem* item = NewItem();
  Listener listener;
  ASSERT_EQ(0, item->Download(&listener, false));
  EXPECT_TRUE(item->IsDownloading());
  // Only a lower bound is checked, as the download may already have moved past the queued state.
  EXPECT_GE(item->GetStatus(), CContentStoreItem::kStatusQueued);
  // The new partial file carries the catalogue's header until the body comes.
  EXPECT_EQ(std::vector<CContentStoreItem*>{item}, host.added);
  ASSERT_TRUE(Completed(listener));
  EXPECT_EQ(std::vector<int>{0}, listener.codes);
  ASSERT_FALSE(listener.progress.empty());
  EXPECT_EQ(100, listener.progress.back());
  EXPECT_EQ(content, shop_test::ReadFile(Final()));
  EXPECT_FALSE(Exists(Partial()));
  EXPECT_EQ(CContentStoreItem::kStatusInstalled, item->GetStatus());
  EXPECT_EQ(Final(), Narrow(item->GetFilePath()));
  EXPECT_EQ("Monaco", Narrow(item->GetName()));
  // The host is asked to reload once for the whole installation, however many pieces the body came
  // in.
  EXPECT_EQ(1, host.reloads);
  EXPECT_EQ(std::vector<std::string>{"MCO"}, host.countries);
  std::vector<wayline_test::ServerRequest> requests = server->Requests();
  ASSERT_EQ(1u, requests.size());
  // The query is built from the record: type 3, id 12 and the catalogue's version 2.1.
  EXPECT_EQ("/tq7_content?type=3&id=12&major=2&minor=1", requests[0].path);
  // The server reports "-" for a header that was not sent; a fresh download asks for no range.
  EXPECT_EQ("-", server->Header(0, "Range"));

  tq7PAString url;
  tq7PWString name;
  // The item gives the same URL as the one requested above, together with the file's name without
  // its folder.
  ASSERT_EQ(0, item->GetDownloadUrl(url, name, 0));
  EXPECT_EQ(server->Base() + "/tq7_content?type=3&id=12&major=2&minor=1", url.GetString());
  EXPECT_EQ("Monaco_12.cmap", Narrow(name));

  // The catalogue offers the installed version: nothing is sent.
  Listener again;
  EXPECT_EQ(-35, item->Download(&again, false));
  EXPECT_FALSE(item->IsDownloading());
  EXPECT_EQ(1u, server->Requests().size());
}

TEST_F(ContentDownloadTest, PauseIsMarkedOnDiskAndTheDownloadResumesFromThePartialFile) {
  // Must equal the hold_after number in the script below and the Range value checked at the end.
  // It is the point of the pause, not half of the content's size.
  const size_t half = 12000;
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, content, "\"hold_after\": 12000") + "]"));
  CContentStoreItem* item = NewItem();
  Listener listener;
  ASSERT_EQ(0, item->Download(&listener, false));
  // The server holds back the rest, so the size stops at exactly 12000 and the pause falls at a
  // known byte.
  ASSERT_TRUE(TickUntilDone([&] { return item->GetDownloadedSize() == int64(half); }, 20000));
  EXPECT_EQ(CContentStoreItem::kStatusReceiving, item->GetStatus());
  // The return value says only that the pause was accepted; the end of the transfer reaches the
  // listener as -34.
  ASSERT_EQ(0, item->Pause(true));
  ASSERT_TRUE(Completed(listener));
  // Lets the held reply go, so that the server can be scripted anew for the resumed download.
  server->Release(true);
  EXPECT_EQ(std::vector<int>{-34}, listener.codes);
  // The first 64 bytes are left out because the header was rewritten with the pause mark. The
  // remaining 11936 bytes must match exactly, which also fixes the file's length at 12000.
  EXPECT_EQ(content.substr(64, half - 64), shop_test::ReadFile(Partial()).substr(64));
  EXPECT_TRUE(FlagsOnDisk(Partial()) & CContentStoreItem::kFlagPaused);
  EXPECT_EQ(CContentStoreItem::kStatusPaused, item->GetStatus());
  // With no transfer running, neither a second pause nor a cancel is accepted. Both return -15 and
  // leave the paused file alone.
  EXPECT_EQ(-15, item->Pause(true));
  EXPECT_EQ(-15, item->Cancel());

  // After a restart the partial file reads as paused and resumes from its size.
  items.clear();
  CContentStoreItem* restarted = NewItem();
  // Takes status and size from the file alone; the new item has only the catalogue's record so
  // far.
  ASSERT_EQ(0, restarted->UpdateItemFromFile(tq7PWString(Partial().c_str()).GetString()));
  EXPECT_EQ(CContentStoreItem::kStatusPaused, restarted->GetStatus());
  EXPECT_EQ(int64(half), restarted->GetDownloadedSize());
  server->Clear();
  // Answers with the bytes from 12000 on and names that offset in a header. The hold keeps the
  // transfer from finishing before the flags on disk have been looked at.
  ASSERT_TRUE(server->Script(
      "/tq7_content",
      "[" + OnlineServer::Reply(206, content.substr(half),
                                "\"headers\": [[\"X-TQ7-OFFSET\", \"" + std::to_string(half) + "\"]], \"hold\": true") +
          "]"));
  Listener resumed;
  ASSERT_EQ(0, restarted->Download(&resumed, false));
  // The mark is gone before the transfer starts.
  EXPECT_FALSE(FlagsOnDisk(Partial()) & CContentStoreItem::kFlagPaused);
  ASSERT_EQ(1, server->WaitHeld(1, 20000));
  server->Release(true);
  ASSERT_TRUE(Completed(resumed));
  EXPECT_EQ(std::vector<int>{0}, resumed.codes);
  // An open range from the partial file's size. Clear() dropped the earlier request, so index 0 is
  // the resumed one.
  EXPECT_EQ("bytes=12000-", server->Header(0, "Range"));
  // The 12000 bytes kept and the tail received must join without a gap or overlap, and the header
  // must again be the server's.
  EXPECT_EQ(content, shop_test::ReadFile(Final()));
  EXPECT_EQ(CContentStoreItem::kStatusInstalled, restarted->GetStatus());
}

TEST_F(ContentDownloadTest, CancelDeletesThePartialFileAndForgetsTheItem) {
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, content, "\"hold\": true") + "]"));
  CContentStoreItem* item = NewItem();
  Listener listener;
  ASSERT_EQ(0, item->Download(&listener, false));
  // Once the request is held the download is surely running, so the cancel meets a live transfer.
  ASSERT_EQ(1, server->WaitHeld(1, 20000));
  EXPECT_TRUE(Exists(Partial()));
  // A second start during a running download is refused with -10 and does not disturb the first;
  // the listener later hears one code only.
  EXPECT_EQ(-10, item->Download(&listener, false));
  ASSERT_EQ(0, item->Cancel());
  server->Release(true);
  ASSERT_TRUE(Completed(listener));
  EXPECT_EQ(std::vector<int>{-3}, listener.codes);
  EXPECT_FALSE(Exists(Partial()));
  EXPECT_FALSE(Exists(Final()));
  EXPECT_EQ(CContentStoreItem::kStatusNone, item->GetStatus());
  // With no file left the host is told to drop the item. A cancelled update, whose installed file
  // remains, gives no such notice.
  EXPECT_EQ(std::vector<CContentStoreItem*>{item}, host.removed);
}

// An update keeps the installed map while it is not whole: a cancelled one
// leaves it installed, a finished one replaces it.
TEST_F(ContentDownloadTest, UpdateKeepsTheInstalledFileUntilTheNewOneReplacesIt) {
  // Differs from the catalogue's file only in the minor version, 0 against 1. That difference
  // makes Download start; with equal versions it returns -35.
  std::string older = content;
  older[15] = 0;  // minor version 0
  // ofstream creates no directories, so the folder has to exist before the file is written.
  ASSERT_EQ(0, std::system(("mkdir -p '" + folder + "'").c_str()));
  { std::ofstream(Final(), std::ios::binary) << older; }
  CContentStoreItem* item = NewItem();
  ASSERT_EQ(0, item->UpdateItemFromFile(tq7PWString(Final().c_str()).GetString()));
  ASSERT_TRUE(item->IsInstalled());

  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, content, "\"hold\": true") + "]"));
  Listener cancelled;
  ASSERT_EQ(0, item->Download(&cancelled, false));
  ASSERT_EQ(1, server->WaitHeld(1, 20000));
  // The update is under way, yet the installed file is still unchanged byte for byte.
  EXPECT_EQ(older, shop_test::ReadFile(Final()));
  ASSERT_EQ(0, item->Cancel());
  server->Release(true);
  ASSERT_TRUE(Completed(cancelled));
  EXPECT_EQ(std::vector<int>{-3}, cancelled.codes);
  EXPECT_EQ(older, shop_test::ReadFile(Final()));
  EXPECT_EQ(CContentStoreItem::kStatusInstalled, item->GetStatus());
  // The version must come from the file that stayed, not from the catalogue's record, which says
  // 1.
  EXPECT_EQ(0, item->GetInstalledVersion().minor);
  EXPECT_TRUE(host.removed.empty());

  server->Clear();
  // The cancelled attempt leaves nothing to resume, so the whole file is served with a plain 200.
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, content) + "]"));
  Listener finished;
  ASSERT_EQ(0, item->Download(&finished, false));
  ASSERT_TRUE(Completed(finished));
  EXPECT_EQ(std::vector<int>{0}, finished.codes);
  EXPECT_EQ(content, shop_test::ReadFile(Final()));
  EXPECT_EQ(1, item->GetInstalledVersion().minor);
  EXPECT_EQ(CContentStoreItem::kStatusInstalled, item->GetStatus());
}

// A paused update lies beside the installed map: the item follows the
// partial update, its update item holds the installed file. Deleting the
// update gives the item its installed file back; a scan that meets both
// files pairs them again and lifts the pause, and the resumed update
// replaces the installed file.
TEST_F(ContentDownloadTest, APausedUpdateKeepsTheInstalledFileInItsUpdateItem) {
  std::string older = content;
  older[15] = 0;  // minor version 0
  ASSERT_EQ(0, std::system(("mkdir -p '" + folder + "'").c_str()));
  { std::ofstream(Final(), std::ios::binary) << older; }
  CContentStoreItem* item = NewItem();
  ASSERT_EQ(0, item->UpdateItemFromFile(tq7PWString(Final().c_str()).GetString()));
  EXPECT_EQ(nullptr, item->GetUpdateItem()) << "no update yet";

  // Starts an update, stops it at byte 9000 and leaves it paused. The listener is a local that the
  // download reports to, so the lambda waits for the completion before it returns. A failing
  // ASSERT in here leaves only the lambda, not the test.
  auto pauseAnUpdate = [&](CContentStoreItem* it) {
    server->Clear();
    ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, content, "\"hold_after\": 9000") + "]"));
    Listener paused;
    ASSERT_EQ(0, it->Download(&paused, false));
    ASSERT_TRUE(TickUntilDone([&] { return it->GetDownloadedSize() == 9000; }, 20000));
    // The installed file gets an item of its own as soon as the update runs, not only once it is
    // paused.
    CContentStoreItem* installed = it->GetUpdateItem();
    ASSERT_NE(nullptr, installed) << "the installed file while the update runs";
    EXPECT_TRUE(installed->IsInstalled());
    EXPECT_EQ(Final(), Narrow(installed->GetFilePath()));
    ASSERT_EQ(0, it->Pause(true));
    ASSERT_TRUE(Completed(paused));
    server->Release(true);
    EXPECT_EQ(std::vector<int>{-34}, paused.codes);
  };
  pauseAnUpdate(item);
  EXPECT_EQ(CContentStoreItem::kStatusPaused, item->GetStatus());
  // The item itself now stands for the partial file; the installed one is reachable only through
  // GetUpdateItem().
  EXPECT_EQ(Partial(), Narrow(item->GetFilePath()));
  ASSERT_NE(nullptr, item->GetUpdateItem());
  EXPECT_EQ(0, item->GetUpdateItem()->GetInstalledVersion().minor);
  EXPECT_EQ(older, shop_test::ReadFile(Final()));

  // The update deleted: the installed map is the item's again, still listed.
  ASSERT_EQ(0, item->Delete());
  EXPECT_FALSE(Exists(Partial()));
  EXPECT_EQ(CContentStoreItem::kStatusInstalled, item->GetStatus());
  EXPECT_EQ(Final(), Narrow(item->GetFilePath()));
  EXPECT_EQ(0, item->GetInstalledVersion().minor);
  EXPECT_EQ(nullptr, item->GetUpdateItem());
  // Deleting the update must not count as removing the map, as its installed file is still there.
  EXPECT_TRUE(host.removed.empty());

  // Paused again, then a scan of the folder (a restarted engine) meets both
  // files: one item, the update item with the installed file; the update
  // is no longer marked paused, on disk either.
  pauseAnUpdate(item);
  // Checked before the scan, so that the cleared flag further down is shown to be the manager's
  // doing.
  ASSERT_TRUE(FlagsOnDisk(Partial()) & CContentStoreItem::kFlagPaused);
  // Drops the items in memory, so whatever the manager finds comes from the two files on disk.
  items.clear();
  CContentManager manager(nullptr, &host);
  // The key holds the type in the upper 32 bits and the id in the lower: 3 * 4294967296 + 12 =
  // 12884901900.
  CContentStoreItem* scanned = manager.FindLocalItem(int64(3) << 32 | 12);
  ASSERT_NE(nullptr, scanned);
  EXPECT_EQ(CContentStoreItem::kStatusPartial, scanned->GetStatus());
  EXPECT_FALSE(FlagsOnDisk(Partial()) & CContentStoreItem::kFlagPaused);
  EXPECT_EQ(Partial(), Narrow(scanned->GetFilePath()));
  ASSERT_NE(nullptr, scanned->GetUpdateItem());
  EXPECT_EQ(Final(), Narrow(scanned->GetUpdateItem()->GetFilePath()));
  EXPECT_EQ(0, scanned->GetUpdateItem()->GetInstalledVersion().minor);

  // Resumed to its end: the update replaces the installed map.
  Fill(scanned);
  server->Clear();
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(206, content.substr(9000),
                                                                       "\"headers\": [[\"X-TQ7-OFFSET\", \"9000\"]]") + "]"));
  Listener resumed;
  ASSERT_EQ(0, scanned->Download(&resumed, false));
  ASSERT_TRUE(Completed(resumed));
  EXPECT_EQ(std::vector<int>{0}, resumed.codes);
  EXPECT_EQ(content, shop_test::ReadFile(Final()));
  EXPECT_FALSE(Exists(Partial()));
  EXPECT_EQ(1, scanned->GetInstalledVersion().minor);
  // The older file has been replaced, so there is no second version left to hold.
  EXPECT_EQ(nullptr, scanned->GetUpdateItem());
}

// A download that ends without a whole content file is no success.
TEST_F(ContentDownloadTest, BodiesThatAreNoWholeContentFileFail) {
  // The two bodies fail in different ways. The page has no content header and ends with -1; the
  // other starts like a proper file but is 500 bytes shorter than the size in the record, and ends
  // with -27.
  struct Case {
    const char* what;
    std::string body;
    int code;
  } cases[] = {
      {"an HTML page", "<html><body>Not here</body></html>", -1},
      {"a file without its end", content.substr(0, content.size() - 500), -27},
  };
  for (const Case& c : cases) {
    // Each case starts with a new item, an unscripted server and no installed file, so the first
    // failure cannot colour the second. Removing a file that does not exist does no harm here.
    items.clear();
    server->Clear();
    std::remove(Final().c_str());
    ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, c.body) + "]"));
    CContentStoreItem* item = NewItem();
    Listener listener;
    ASSERT_EQ(0, item->Download(&listener, false)) << c.what;
    ASSERT_TRUE(Completed(listener)) << c.what;
    EXPECT_EQ(std::vector<int>{c.code}, listener.codes) << c.what;
    EXPECT_FALSE(item->IsInstalled()) << c.what;
  }
}

// The content manager as the items' host: its maps list takes the item when
// its download starts; signing out pauses the download and keeps the item.
TEST_F(ContentDownloadTest, TheManagersMapsListFollowsADownload) {
  // The manager is given the test's host as its own, and the item below gets the manager as host.
  // What the item reports thus passes through the manager, as the reload count at the end shows.
  CContentManager manager(nullptr, &host);
  CExtrasList* maps = manager.GetMapsList();
  ASSERT_EQ(0, maps->Count());
  // Not put into items, as the item is handed to the manager's registry below and the test does
  // not delete it.
  CContentStoreItem* item = new CContentStoreItem();
  item->SetHost(&manager);
  Fill(item);
  {
    // The registry is used under the manager's lock. The block ends the lock before the download
    // starts and the test begins to tick.
    tq7PAutoLock lock(manager.GetLock());
    ASSERT_EQ(item, manager.GetRegistry().Register(item));
  }
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, content, "\"hold_after\": 9000") + "]"));
  Listener listener;
  ASSERT_EQ(0, item->Download(&listener, false));
  ASSERT_EQ(1, maps->Count());
  EXPECT_EQ(item, maps->GetAt(0));
  ASSERT_TRUE(TickUntilDone([&] { return item->GetDownloadedSize() == 9000; }, 20000));
  // Nobody calls Pause here: the refresh itself stops the running download, and the listener hears
  // the same -34 as for a pause by hand.
  manager.RefreshContentStore();
  ASSERT_TRUE(Completed(listener));
  server->Release(true);
  EXPECT_EQ(std::vector<int>{-34}, listener.codes);
  // The paused item must still be the same object in the registry, since the test goes on using
  // its pointer.
  EXPECT_EQ(item, manager.FindLocalItem(int64(item->GetId())));
  EXPECT_EQ(CContentStoreItem::kStatusPaused, item->GetStatus());
  EXPECT_EQ(1, maps->Count());

  server->Clear();
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(206, content.substr(9000),
                                                                       "\"headers\": [[\"X-TQ7-OFFSET\", \"9000\"]]") + "]"));
  Listener resumed;
  ASSERT_EQ(0, item->Download(&resumed, false));
  ASSERT_TRUE(Completed(resumed));
  EXPECT_EQ(std::vector<int>{0}, resumed.codes);
  EXPECT_EQ(content, shop_test::ReadFile(Final()));
  // One reload over both downloads: the paused one caused none.
  EXPECT_EQ(1, host.reloads);
  ASSERT_EQ(1, maps->Count());
  // The entry that was listed while downloading is now the installed map; no second entry was
  // added.
  EXPECT_TRUE(maps->GetAt(0)->IsInstalled());
}

// A refusal waits for its retry, readable from the item; an item destroyed
// meanwhile hears nothing more (its stop's notice is dropped with it).
TEST_F(ContentDownloadTest, RefusedDownloadWaitsForItsRetryAndDiesQuietly) {
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(503, "busy") + "]"));
  CContentStoreItem* item = NewItem();
  Listener listener;
  ASSERT_EQ(0, item->Download(&listener, false));
  // The refusal shows only as the item's result, -21. The listener hears nothing, because the
  // download has not ended and still waits to try again.
  ASSERT_TRUE(TickUntilDone([&] { return item->GetDownloadResult() == -21; }, 20000));
  EXPECT_EQ(CContentStoreItem::kStatusRequestSent, item->GetStatus());
  EXPECT_TRUE(listener.codes.empty());
  // Destroys the item while its retry is pending. The listener outlives it, so a late notice would
  // show in its codes.
  items.clear();
  // Gives a leftover notice or retry the chance to run before the checks.
  for (int i = 0; i < 50; ++i) TickAfter(10);
  EXPECT_TRUE(listener.codes.empty());
  // Still only the refused request: the retry went away with the item.
  EXPECT_EQ(1, server->WaitRequests(1, 100));
}

TEST_F(ContentDownloadTest, DownloadsThatCannotStart) {
  CContentStoreItem* item = NewItem();
  Listener listener;
  // Refused for want of a listener, before the address or the space matters.
  EXPECT_EQ(-15, item->Download(nullptr, false));
  host.address.Empty();
  EXPECT_EQ(-24, item->Download(&listener, false));
  // The address is put back so that the next refusal can come only from the lack of space.
  host.address = tq7PAString(server->Base().c_str());
  // The catalogue's size does not fit: the partial file goes again.
  g_free = 1000;
  // 1000 free bytes cannot hold the content file, whose body alone is 30000.
  EXPECT_EQ(-9, item->Download(&listener, false));
  EXPECT_FALSE(Exists(Partial()));
  EXPECT_EQ(CContentStoreItem::kStatusNone, item->GetStatus());
  EXPECT_FALSE(item->IsDownloading());
  // A download that does not start reports by its return value alone.
  EXPECT_TRUE(listener.codes.empty());
  // Waits a short while for a request and expects none, as no refused start may reach the server.
  EXPECT_EQ(0, server->WaitRequests(1, 100));
}

}  // namespace
