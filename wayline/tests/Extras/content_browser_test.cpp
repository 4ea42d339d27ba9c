// The shop's browser behind the content manager, against the scripted
// loopback shop over HTTPS: a user signs in with the real login, lists the
// maps catalogue (request fields, order, progress, catalogue file), opens a
// child and comes back from the cache, searches, cancels, meets a refusal,
// and downloads the listed Monaco map from the content server into the
// manager's maps list.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Extras/ContentManager.h"
#include "Platform/Internet/DownloadManager.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Startup/PlatformMembers.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "platform_fixture.h"
#include "shop_fixtures.h"
#include "shop_tls.h"
#include "support/fake_clock.h"
#include "support/online_server.h"
#include "support/recording_progress.h"
#include "support/shop_servers.h"

namespace {

using tq7ApiImpl::TStringImpl;
using wayline_test::OnlineServer;
using wayline_test::kShopSignedInReply;

using Listener = wayline_test::RecordingProgress;

// The result is copied out while the temporary narrow string still lives, so callers may keep it.
std::string Narrow(const tq7PWString& s) { return tq7PAString(s).GetString(); }

// Fixture for a manager wired to two scripted servers, one for the shop and one for content. A
// test scripts the reply for a path, starts an asynchronous call with a listener of its own, ticks
// in Completed until the listener has its code, then inspects the browser, the recorded requests
// and the files on disk.
class ContentBrowserTest : public wayline_test::ShopServersTest {
 protected:
  ContentBrowserTest() : ShopServersTest("WAYLINE-SRCH-ID1", true) {}
  void SetUp() override {
    ShopServersTest::SetUp();
    // Without running servers nothing below is built. TearDown copes with that, since resetting an
    // empty manager does nothing.
    if (!Started()) return;
    engine.content = content->Base();
    manager.reset(new CContentManager(&parameters, &engine, pool.get()));
    browser = manager->GetBrowser();
    ASSERT_NE(nullptr, browser);

    // The bytes the content server will hand out as the Monaco map: a filler of 20000 letters and
    // the map's own info record.
    monaco = shop_test::ContentFileBytes(3, std::string(20000, 'm'),
                                         shop_test::Record(shop_test::MonacoInfoText(), "InfoData"));
    std::string monacoRecord = shop_test::MonacoText();
    // The listing has to state the real length of those bytes. "size: 5000" is the 10 characters
    // replaced. Were that text absent, find would return npos and replace would throw instead of
    // leaving a wrong size.
    monacoRecord.replace(monacoRecord.find("size: 5000"), 10, "size: " + std::to_string(monaco.size()));
    // The sort numbers contradict the expected order on purpose: Zeta has 1 and Alpha 9, yet
    // folders (type 0) are shown by name. Andorra stays behind Monaco because the maps (type 3)
    // keep the order sent here.
    mapsReply = shop_test::Record(monacoRecord) +
                shop_test::Record("type: 0 id: 2 name: \"Zeta\" catalogue_id: \"Zeta\" sort_number: 1") +
                shop_test::Record("type: 0 id: 3 name: \"Alpha\" catalogue_id: \"Alpha\" sort_number: 9") +
                shop_test::Record("type: 3 id: 13 name: \"Andorra\" file_name: \"Andorra.cmap\" sort_number: 1");
    // Sent as Night, Day. An opened catalogue shows Day first, while search results keep this
    // order, so one reply tells the two apart.
    zetaReply = shop_test::Record("type: 2 id: 40 name: \"Night\" sort_number: 2") +
                shop_test::Record("type: 2 id: 41 name: \"Day\" sort_number: 1");
  }
  void TearDown() override {
    // The manager holds a raw pointer to the pool, so it goes before the base fixture is torn
    // down.
    manager.reset();
    ShopServersTest::TearDown();
  }
  // Counts completions without looking at their values, so the caller checks the codes itself.
  // Codes pile up in a listener: one that already holds a code satisfies n = 1 at once, which is
  // why each awaited call gets a fresh listener.
  bool Completed(const Listener& l, size_t n = 1) {
    return TickUntilDone([&] { return l.codes.size() >= n; }, 20000);
  }
  // Wraps a single reply into a one-element list. The text in more is passed on as extra reply
  // options, such as "split": 40. A failed assertion leaves just this helper, and the test itself
  // runs on.
  void Script(const std::string& path, const std::string& body, int status = 200, const std::string& more = "") {
    ASSERT_TRUE(shop->Script(path, "[" + OnlineServer::Reply(status, body, more) + "]"));
  }
  // Goes through the real login and succeeds when the session string is S1, the value that later
  // requests carry in field 1. EXPECT is used because ASSERT needs a function returning void.
  bool SignIn() {
    Script("/shop_login", kShopSignedInReply);
    Listener l;
    TStringImpl account("a@b.c");
    if (manager->GetLoginService()->AsyncLogin(&account, &l, tq7Api::ILoginService::EAccountEmail, nullptr) != 0)
      return false;
    if (!Completed(l)) return false;
    EXPECT_EQ(std::vector<int>{0}, l.codes);
    return l.codes[0] == 0 && std::string(manager->GetSessionString().GetString()) == "S1";
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int32 i = 0; i < browser->GetItemCount(); ++i) out.push_back(Narrow(browser->GetItem(i)->GetName()));
    return out;
  }
  // The login request counts too unless the test clears the shop after signing in. Tests that
  // don't clear compare with a number taken earlier.
  int Requests() { return int(shop->Requests().size()); }
  std::string CatalogueFile(const char* identifier) { return Narrow(browser->CatalogueFilePath(identifier)); }
  static bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }

  std::string monaco, mapsReply, zetaReply;
  // Declared ahead of the manager, which keeps its address, so that it is destroyed after it.
  wayline_test::ShopContentEngine engine;
  std::unique_ptr<CContentManager> manager;
  // Borrowed from the manager and dangling once that is reset. A test that builds a new manager
  // must fetch it again before using it.
  CContentStoreBrowser* browser = nullptr;
};

// The expected values fit h = h * 31 + byte, starting from 0. "Aa" gives 65 * 31 + 97 = 2112 and
// "BB" gives 66 * 31 + 66 = 2112, a collision used further down. The bytes C3 84 count as -61 and
// -124, so -61 * 31 - 124 = -2015, which wraps to 4294965281; unsigned bytes would give 6177.
TEST(ContentCatalogueFileTest, NamesHashTheIdentifiersSignedBytes) {
  struct Case {
    const char* identifier;
    uint32 hash;
  } cases[] = {{"Maps", 2390711u}, {"Aa", 2112u}, {"BB", 2112u}, {"\xC3\x84", 4294965281u}, {"", 0u}};
  for (const Case& c : cases) EXPECT_EQ(c.hash, CContentStoreBrowser::CatalogueHash(c.identifier)) << c.identifier;
  EXPECT_STREQ("Maps", CContentStoreBrowser::RootCatalogueName(3));
  // A number without a catalogue of its own falls back to "Root".
  EXPECT_STREQ("Root", CContentStoreBrowser::RootCatalogueName(77));
}

TEST_F(ContentBrowserTest, WithoutASessionNothingIsSent) {
  Listener l;
  CContentStoreItem* out = nullptr;
  EXPECT_EQ(-33, browser->OpenRootCatalog(3, &l));
  EXPECT_EQ(-33, browser->OpenOverlayCatalog(2, &l));
  EXPECT_EQ(-33, browser->Search(1, tq7PWString("Monaco"), tq7PWString(), &l));
  // An item's key has its type in the high 32 bits and its id in the low ones, here type 3 and id
  // 12. The cast comes first because shifting a 32-bit int by 32 is undefined.
  EXPECT_EQ(-33, browser->RequestItem(int64(3) << 32 | 12, &out, &l));
  // -11 means that nothing is running to be cancelled, unlike the -33 for a missing session.
  EXPECT_EQ(-11, browser->Cancel(&l));
  EXPECT_FALSE(browser->IsCatalogOpen());
  // Waits a while instead of reading the count at once, so that a request sent late would still be
  // noticed.
  EXPECT_EQ(0, shop->WaitRequests(1, 100));
}

TEST_F(ContentBrowserTest, SignedInUserListsOpensAChildAndComesBackFromTheCache) {
  ASSERT_TRUE(SignIn());
  // Drops the login request, so the counts below start from zero.
  shop->Clear();
  Script("/shop_list_catalog", mapsReply, 200, "\"split\": 40");
  Listener l;
  ASSERT_EQ(0, browser->OpenRootCatalog(3, &l));
  // A second open is refused while the first is still running, and it sends nothing: a single
  // request is recorded below.
  EXPECT_EQ(-10, browser->OpenRootCatalog(3, &l));
  ASSERT_TRUE(Completed(l));
  EXPECT_EQ(std::vector<int>{0}, l.codes);
  ASSERT_EQ(1u, l.startValues.size());
  // The start value is true when the shop is asked and false when the answer comes from the cache,
  // as for the parent further down.
  EXPECT_TRUE(l.startValues[0]);
  ASSERT_FALSE(l.progress.empty());
  EXPECT_EQ(100, l.progress.back());
  // Folders by name ahead; maps in the server's order.
  EXPECT_EQ((std::vector<std::string>{"Alpha", "Zeta", "Monaco", "Andorra"}), Names());
  EXPECT_TRUE(browser->IsCatalogOpen());
  EXPECT_TRUE(browser->IsTopLevel());
  std::vector<wayline_test::ServerRequest> r = shop->Requests();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ("POST", r[0].method);
  EXPECT_EQ("/shop_list_catalog", r[0].path);
  // Field 1 is the session, field 2 the language and field 3 the catalogue's identifier.
  EXPECT_EQ("1: \"S1\"\n2: \"eng-GBR-Latn-0\"\n3: \"Maps\"\n", shop_test::DecodeRaw(r[0].body));
  // The listing's bytes as they came, under the catalogue's hash.
  EXPECT_EQ(mapsReply, shop_test::ReadFile(CatalogueFile("Maps")));
  EXPECT_NE(std::string::npos, CatalogueFile("Maps").find("2390711.cat"));
  // The listing is complete, so no temporary file may remain beside the catalogue file.
  EXPECT_FALSE(Exists(CatalogueFile("Maps") + ".tmp"));
  // The registry knows the listed items.
  CContentStoreItem* item = nullptr;
  Listener known;
  // A listed item is answered from the registry: the listener still completes, but the request
  // count stays at 1. The pointer is the very object shown at index 2, behind the two folders.
  ASSERT_EQ(0, browser->RequestItem(int64(3) << 32 | 12, &item, &known));
  ASSERT_TRUE(Completed(known));
  EXPECT_EQ(browser->GetItem(2), item);
  EXPECT_EQ(1, Requests());

  // An index equal to the count is just past the end and gives -12. Index 2 exists but is Monaco,
  // a map rather than a folder, and gives -15.
  EXPECT_EQ(-12, browser->OpenChildCatalog(browser->GetItemCount(), &l));
  EXPECT_EQ(-15, browser->OpenChildCatalog(2, &l));
  Script("/shop_list_catalog", zetaReply);
  Listener child;
  // Index 1 is Zeta in the displayed order, not in the order the shop sent.
  ASSERT_EQ(0, browser->OpenChildCatalog(1, &child));
  ASSERT_TRUE(Completed(child));
  EXPECT_EQ(std::vector<int>{0}, child.codes);
  EXPECT_EQ((std::vector<std::string>{"Day", "Night"}), Names());
  EXPECT_FALSE(browser->IsTopLevel());
  EXPECT_NE(std::string::npos, shop_test::DecodeRaw(shop->Requests().back().body).find("3: \"Zeta\""));

  // The parent from the cache: a start and a completion, nothing sent.
  Listener parent;
  ASSERT_EQ(0, browser->OpenParentCatalog(&parent));
  ASSERT_TRUE(Completed(parent));
  EXPECT_EQ(std::vector<int>{0}, parent.codes);
  EXPECT_EQ(std::vector<bool>{false}, parent.startValues);
  EXPECT_EQ((std::vector<std::string>{"Alpha", "Zeta", "Monaco", "Andorra"}), Names());
  EXPECT_TRUE(browser->IsTopLevel());
  // A root catalogue has no parent to go back to.
  EXPECT_EQ(-15, browser->OpenParentCatalog(&parent));
  EXPECT_EQ(2, Requests());

  // A filtered open always asks.
  std::vector<tq7PWString> filter = {tq7PWString("MCO"), tq7PWString("")};
  Listener filtered;
  // The unfiltered Maps listing is already cached, yet this open reaches the shop as the third
  // request. Each filter entry is sent as a message in field 4, with its text in field 1.
  ASSERT_EQ(0, browser->OpenRootCatalog(3, &filtered, &filter));
  ASSERT_TRUE(Completed(filtered));
  EXPECT_EQ(3, Requests());
  EXPECT_EQ("1: \"S1\"\n2: \"eng-GBR-Latn-0\"\n3: \"Maps\"\n4 {\n  1: \"MCO\"\n}\n4: \"\"\n",
            shop_test::DecodeRaw(shop->Requests().back().body));

  // Signing out forgets the listings: the next open asks again.
  manager->GetLoginService()->Logout();
  EXPECT_FALSE(browser->IsCatalogOpen());
  EXPECT_EQ(-33, browser->OpenRootCatalog(3, &l));
}

TEST_F(ContentBrowserTest, SearchesReturnToTheCatalogueThatWasOpen) {
  ASSERT_TRUE(SignIn());
  Script("/shop_search", zetaReply);
  Listener closed;
  ASSERT_EQ(0, browser->Search(5, tq7PWString("Mon"), tq7PWString(), &closed));
  // Cancel does not take this running search: it returns -11, and the search goes on to complete.
  EXPECT_EQ(-11, browser->Cancel(&closed));
  ASSERT_TRUE(Completed(closed));
  // The results are listed although no catalogue is open. A search made from here has nothing to
  // return to.
  EXPECT_FALSE(browser->IsCatalogOpen());
  // Results keep the server's order.
  EXPECT_EQ((std::vector<std::string>{"Night", "Day"}), Names());
  EXPECT_EQ("1: \"S1\"\n2: \"eng-GBR-Latn-0\"\n3: 5\n4: \"Mon\"\n", shop_test::DecodeRaw(shop->Requests().back().body));

  Script("/shop_list_catalog", mapsReply);
  Listener maps;
  ASSERT_EQ(0, browser->OpenRootCatalog(3, &maps));
  ASSERT_TRUE(Completed(maps));
  Listener search;
  // Sends the item's type and id, 3 and 12, in place of a category and a text.
  ASSERT_EQ(0, browser->SearchRelated(browser->GetItem(2), &search));
  ASSERT_TRUE(Completed(search));
  EXPECT_EQ("1: \"S1\"\n2: \"eng-GBR-Latn-0\"\n3: 3\n4: 12\n", shop_test::DecodeRaw(shop->Requests().back().body));
  EXPECT_FALSE(browser->IsTopLevel());
  Listener back;
  const int sent = Requests();
  // Going up from the results leads back to the Maps listing, served from the cache with its four
  // items and no new request.
  ASSERT_EQ(0, browser->OpenParentCatalog(&back));
  ASSERT_TRUE(Completed(back));
  EXPECT_EQ(sent, Requests());
  EXPECT_EQ(4, browser->GetItemCount());
}

// A cancelled or refused listing is cached nowhere, keeps the previous
// catalogue file whole and leaves the navigation where it was.
TEST_F(ContentBrowserTest, CancelledAndRefusedListingsLeaveNoTrace) {
  ASSERT_TRUE(SignIn());
  const std::string file = CatalogueFile("Maps");
  // An ofstream creates no folders, so the catalogue folder is made by hand before the old file is
  // planted.
  ASSERT_EQ(0, std::system(("mkdir -p \"$(dirname '" + file + "')\"").c_str()));
  { std::ofstream(file, std::ios::binary) << "previous catalogue"; }

  // The shop stops after the first part of the body, so the cancel strikes a listing that has
  // begun to arrive.
  Script("/shop_list_catalog", mapsReply, 200, "\"hold_after\": 30");
  Listener cancelled;
  ASSERT_EQ(0, browser->OpenRootCatalog(3, &cancelled));
  ASSERT_EQ(1, shop->WaitHeld(1, 20000));
  Listener other;
  // Just the listener that started the listing may cancel it. Another one gets -15 and the listing
  // goes on.
  EXPECT_EQ(-15, browser->Cancel(&other));
  ASSERT_EQ(0, browser->Cancel(&cancelled));
  shop->Release(true);
  ASSERT_TRUE(Completed(cancelled));
  // A cancelled open still completes through its listener, with -3, so callers can wait for the
  // end in the usual way.
  EXPECT_EQ(std::vector<int>{-3}, cancelled.codes);
  EXPECT_FALSE(browser->IsCatalogOpen());
  EXPECT_EQ("previous catalogue", shop_test::ReadFile(file));

  Script("/shop_list_catalog", "<html><body>Not found</body></html>", 404);
  Listener refused;
  ASSERT_EQ(0, browser->OpenRootCatalog(3, &refused));
  ASSERT_TRUE(Completed(refused));
  // The error page is not taken for a listing: the listener gets -21, no items appear and the old
  // file keeps its content.
  EXPECT_EQ(std::vector<int>{-21}, refused.codes);
  EXPECT_EQ(0, browser->GetItemCount());
  EXPECT_FALSE(browser->IsCatalogOpen());
  EXPECT_EQ("previous catalogue", shop_test::ReadFile(file));
  EXPECT_FALSE(Exists(file + ".tmp"));

  // Nothing was cached: the next open asks the server.
  Script("/shop_list_catalog", mapsReply);
  const int sent = Requests();
  Listener again;
  ASSERT_EQ(0, browser->OpenRootCatalog(3, &again));
  ASSERT_TRUE(Completed(again));
  // One request more than before shows that neither failed attempt was remembered.
  EXPECT_EQ(sent + 1, Requests());
  EXPECT_EQ(4, browser->GetItemCount());
  EXPECT_EQ(mapsReply, shop_test::ReadFile(file));
}

// A user signs in, lists the maps and installs Monaco from the content
// server; a restarted manager over the same root finds it again.
TEST_F(ContentBrowserTest, TheListedMapIsDownloadedIntoTheMapsList) {
  ASSERT_TRUE(SignIn());
  Script("/shop_list_catalog", mapsReply);
  // The map comes from the second server. Its body is sent in blocks, so the file has to be put
  // together from several pieces.
  ASSERT_TRUE(content->Script("/tq7_content", "[" + OnlineServer::Reply(200, monaco, "\"split\": 5000") + "]"));
  CExtrasList* maps = manager->GetMapsList();
  ASSERT_EQ(0, maps->Count());
  Listener listing;
  ASSERT_EQ(0, browser->OpenRootCatalog(3, &listing));
  ASSERT_TRUE(Completed(listing));
  CContentStoreItem* item = browser->GetItem(2);
  ASSERT_EQ("Monaco", Narrow(item->GetName()));
  Listener download;
  ASSERT_EQ(0, item->Download(&download, false));
  ASSERT_TRUE(Completed(download));
  EXPECT_EQ(std::vector<int>{0}, download.codes);
  // The version asked for, 2.1, is the one given in the listing.
  EXPECT_EQ("/tq7_content?type=3&id=12&major=2&minor=1", content->Requests().at(0).path);
  // The file name is built from the item's name and id: "Monaco" and 12 give Monaco_12.cmap.
  const std::string path = Narrow(CContentStoreItem::GetContentFolder(3, 0, 0)) + "Monaco_12.cmap";
  EXPECT_EQ(monaco, shop_test::ReadFile(path));
  ASSERT_EQ(1, maps->Count());
  // The maps list holds the browser's own item, not a second object for the same map.
  EXPECT_EQ(item, maps->GetAt(0));
  EXPECT_TRUE(item->IsInstalled());
  EXPECT_EQ(1, engine.reloads);

  // Reset first on purpose. A single reset(new ...) would build the new manager while the old one
  // is still alive. From here on item, maps and browser dangle.
  manager.reset();
  manager.reset(new CContentManager(&parameters, &engine, pool.get()));
  CContentStoreItem* found = manager->FindLocalItem(int64(3) << 32 | 12);
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(path, Narrow(found->GetFilePath()));
  ASSERT_EQ(1, manager->GetMapsList()->Count());
  EXPECT_EQ(found, manager->GetMapsList()->GetAt(0));
}

}  // namespace

namespace {

// A restart without the network: the catalogue file of the listing keeps
// the installed map's shop description; nothing is listed until the shop
// lists it again.
TEST_F(ContentBrowserTest, TheCatalogueOfAnInstalledMapOutlivesARestart) {
  ASSERT_TRUE(SignIn());
  Script("/shop_list_catalog", mapsReply);
  ASSERT_TRUE(content->Script("/tq7_content", "[" + OnlineServer::Reply(200, monaco) + "]"));
  Listener listing;
  ASSERT_EQ(0, browser->OpenRootCatalog(3, &listing));
  ASSERT_TRUE(Completed(listing));
  Listener download;
  ASSERT_EQ(0, browser->GetItem(2)->Download(&download, false));
  ASSERT_TRUE(Completed(download));
  ASSERT_EQ(std::vector<int>{0}, download.codes);

  // With the manager and both servers gone, whatever the next manager knows must come from disk.
  // shop and content are null from here on, so the helpers that use them must not be called.
  manager.reset();
  shop.reset();
  content.reset();
  manager.reset(new CContentManager(&parameters, &engine, pool.get()));
  CContentStore* store = manager->GetContentStore();
  ASSERT_NE(nullptr, store);
  const uint64 key = uint64(3) << 32 | 12;
  CContentStoreItem* item = manager->FindLocalItem(int64(key));
  ASSERT_NE(nullptr, item);
  EXPECT_TRUE(item->IsInstalled());
  // The catalogue's price and parameters, the file's own name.
  ASSERT_NE(nullptr, item->GetPrice(0));
  EXPECT_DOUBLE_EQ(4.99, item->GetPrice(0)->GetValue());
  EXPECT_EQ(0, item->GetPrice(0)->GetText()->Compare("EUR"));
  EXPECT_EQ("Monaco", Narrow(item->GetName()));
  // Known items are those the shop has listed to this manager. The installed map is found locally
  // but does not count as one.
  EXPECT_EQ(nullptr, store->GetKnownItem(key));
  EXPECT_EQ(1, manager->GetMapsList()->Count());
}

class ContentUpdateTest : public ContentBrowserTest {
 protected:
  // Monaco 2.1 installed before the manager starts.
  void InstallMonaco() {
    // The old manager goes first, and the new one is built after the map file is in place, so that
    // it finds the file at its start.
    manager.reset();
    const std::string folder = Narrow(CContentStoreItem::GetContentFolder(3, 0, 0));
    ASSERT_EQ(0, std::system(("mkdir -p '" + folder + "'").c_str()));
    // The temporary stream closes at the end of this statement, so the whole file is written
    // before the manager is built.
    std::ofstream(folder + "Monaco_12.cmap", std::ios::binary) << monaco;
    manager.reset(new CContentManager(&parameters, &engine, pool.get()));
    // The pointer taken in SetUp belonged to the old manager.
    browser = manager->GetBrowser();
    store = manager->GetContentStore();
    ASSERT_NE(nullptr, manager->FindLocalItem(kMonaco));
  }
  // -1 means that the registry has no such item, while 0 means a known item with no update
  // counted. Folders have type 0, so their key is simply their id, such as 3 or 5.
  int32 Count(int64 key) {
    CContentStoreItem* item = browser->Registry().GetRegistryItem(key);
    return item ? item->GetCount(0) : -1;
  }
  static constexpr int64 kMonaco = int64(3) << 32 | 12;
  CContentStore* store = nullptr;
};

TEST_F(ContentUpdateTest, TheNewerMonacoMapIsCountedWithItsFolders) {
  InstallMonaco();
  ASSERT_TRUE(SignIn());
  shop->Clear();
  // Lines split across blocks; the last one without its line feed.
  Script("/shop_list_items_catalog",
         "id=99 major=1 minor=0 parents_shop_id=7\nid=12 major=2 minor=2 parents_shop_id=3:x;5\n"
         "id=12 major=2 parents_shop_id=8",
         200, "\"split\": 7");
  Listener check;
  // Item 99 is not installed, so its folder 7 stays unknown. Version 2.2 of item 12 beats the
  // installed 2.1 and counts once for the map and once for each of folders 3 and 5; "3:x" is read
  // up to the colon. The last line has no minor number and adds nothing to folder 8.
  ASSERT_EQ(0, store->CheckForUpdates(&check));
  ASSERT_TRUE(Completed(check));
  EXPECT_EQ(std::vector<int>{0}, check.codes);
  EXPECT_EQ(std::vector<bool>{true}, check.startValues);
  ASSERT_FALSE(check.progress.empty());
  EXPECT_EQ(100, check.progress.back());
  std::vector<wayline_test::ServerRequest> r = shop->Requests();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ("POST", r[0].method);
  EXPECT_EQ("/shop_list_items_catalog", r[0].path);
  // The installed key as {1 high, 2 low} in field 2, no field 3.
  EXPECT_EQ(std::string("\x03\x0A\x02S1\x12\x04\x08\x03\x10\x0C\x04", 12), r[0].body);
  EXPECT_EQ(1, Count(kMonaco));
  EXPECT_EQ(1, Count(3));
  EXPECT_EQ(1, Count(5));
  EXPECT_EQ(-1, Count(7));
  EXPECT_EQ(-1, Count(8));

  // Offered what is installed: the counts start over at nothing.
  Script("/shop_list_items_catalog", "id=12 major=2 minor=1 parents_shop_id=3:x;5\n");
  Listener same;
  ASSERT_EQ(0, store->CheckForUpdates(&same));
  ASSERT_TRUE(Completed(same));
  EXPECT_EQ(std::vector<int>{0}, same.codes);
  // 0 rather than -1: the items stay registered and just their counts are cleared.
  EXPECT_EQ(0, Count(kMonaco));
  EXPECT_EQ(0, Count(3));

  // A refusal's page counts nothing.
  Script("/shop_list_items_catalog", "id=12 major=9 minor=0 parents_shop_id=3\n", 500);
  Listener refused;
  // The body offers version 9.0, which would count as an update, but with status 500 it must not
  // be read as a list.
  ASSERT_EQ(0, store->CheckForUpdates(&refused));
  ASSERT_TRUE(Completed(refused));
  EXPECT_EQ(std::vector<int>{-21}, refused.codes);
  EXPECT_EQ(0, Count(kMonaco));
}

TEST_F(ContentUpdateTest, ARunningCheckIsCancelledByItsListener) {
  InstallMonaco();
  // With no check running even a null listener gets -11. During a check the same call gives -15,
  // as below.
  EXPECT_EQ(-11, store->CancelUpdateCheck(nullptr));
  Listener early;
  EXPECT_EQ(-33, store->CheckForUpdates(&early));
  ASSERT_TRUE(SignIn());
  // A check needs a listener, even with a valid session.
  EXPECT_EQ(-15, store->CheckForUpdates(nullptr));
  Script("/shop_list_items_catalog", "id=12 major=2 minor=2 parents_shop_id=3:x;5\n", 200, "\"hold\": true");
  Listener check, other;
  ASSERT_EQ(0, store->CheckForUpdates(&check));
  // Makes sure the request has reached the shop and is being held, so the cancel meets a check
  // that is really under way.
  ASSERT_EQ(1, shop->WaitHeld(1, 20000));
  EXPECT_EQ(-15, store->CancelUpdateCheck(&other));
  EXPECT_EQ(-15, store->CancelUpdateCheck(nullptr));
  ASSERT_EQ(0, store->CancelUpdateCheck(&check));
  shop->Release(true);
  ASSERT_TRUE(Completed(check));
  EXPECT_EQ(std::vector<int>{-3}, check.codes);
  // The held reply offered 2.2 and would have counted 1, so 0 shows that it was dropped.
  EXPECT_EQ(0, Count(kMonaco));
}

TEST_F(ContentUpdateTest, WithNothingInstalledNothingIsAsked) {
  ASSERT_TRUE(SignIn());
  shop->Clear();
  Listener check;
  ASSERT_EQ(0, manager->GetContentStore()->CheckForUpdates(&check));
  // The check succeeds without asking: the start value is false and the result 0.
  ASSERT_TRUE(Completed(check));
  EXPECT_EQ(std::vector<int>{0}, check.codes);
  EXPECT_EQ(std::vector<bool>{false}, check.startValues);
  EXPECT_EQ(0, shop->WaitRequests(1, 200));
}

}  // namespace

namespace {

// Two catalogues whose identifiers hash alike share one file: the later
// listing is what it holds.
// A 50 MB listing (records with a large field the browser does not keep)
// is decoded as it arrives and goes straight to its catalogue file: the
// memory manager's peak stays far below the body.
TEST_F(ContentBrowserTest, ALargeListingIsNeverHeldWhole) {
  ASSERT_TRUE(SignIn());
  std::string record = shop_test::Record(shop_test::MonacoText());
  const std::string big(1u << 20, 'x');
  std::string field = "\xFA\x06";  // field 111, length-delimited
  // Writes the length as a varint, seven bits at a time with the lowest first. For 1048576 the
  // bytes are 80 80 40.
  for (uint64 n = big.size(); n; n >>= 7) field += char(n >= 0x80 ? (n & 0x7F) | 0x80 : n);
  // The record's last byte closes it, so the large field is inserted just before that byte to stay
  // inside the record.
  record.insert(record.size() - 1, field + big);
  std::string body;
  for (int i = 0; i < 50; ++i) body += record;
  Script("/shop_list_catalog", body, 200, "\"split\": 65536");
  tq7PMemMgr* mm = tq7Platform::Get()->GetMemMgr();
  // Taken after the test has built its own copies of the body, so that they do not count as
  // growth.
  const uint32 before = mm->GetUsage();
  mm->ResetPeak();
  Listener l;
  ASSERT_EQ(0, browser->OpenRootCatalog(3, &l));
  ASSERT_TRUE(Completed(l));
  EXPECT_EQ(std::vector<int>{0}, l.codes);
  ASSERT_EQ(50, browser->GetItemCount());
  EXPECT_EQ(browser->GetItem(0), browser->GetItem(49)) << "one item, listed fifty times";
  // The 8 MB margin leaves room for working buffers but is far below the 50 MB body. The peak is
  // read before the file is loaded for the size check, which would need the whole body in memory.
  EXPECT_LT(mm->GetPeak(), before + (8u << 20));
  EXPECT_EQ(body.size(), shop_test::ReadFile(CatalogueFile("Maps")).size());
}

TEST_F(ContentBrowserTest, CataloguesOfOneHashShareTheirFile) {
  ASSERT_TRUE(SignIn());
  const std::string root = shop_test::Record("type: 0 id: 5 name: \"A\" catalogue_id: \"Aa\"") +
                           shop_test::Record("type: 0 id: 6 name: \"B\" catalogue_id: \"BB\"");
  const std::string aa = shop_test::Record("type: 3 id: 20 name: \"Map A\"");
  const std::string bb = shop_test::Record("type: 3 id: 21 name: \"Map B\"");
  Script("/shop_list_catalog", root);
  Listener l;
  ASSERT_EQ(0, browser->OpenRootCatalog(3, &l));
  ASSERT_TRUE(Completed(l));
  ASSERT_EQ(2, browser->GetItemCount());
  ASSERT_EQ(CatalogueFile("Aa"), CatalogueFile("BB"));
  const std::string shared = CatalogueFile("Aa");
  EXPECT_NE(std::string::npos, shared.find("2112.cat"));

  Script("/shop_list_catalog", aa);
  Listener a;
  ASSERT_EQ(0, browser->OpenChildCatalog(0, &a));
  ASSERT_TRUE(Completed(a));
  EXPECT_EQ(aa, shop_test::ReadFile(shared));
  Listener up;
  // BB is a child of the root, not of Aa, so the way to it leads back up. Index 1 would lie past
  // the end of Aa's single entry.
  ASSERT_EQ(0, browser->OpenParentCatalog(&up));
  ASSERT_TRUE(Completed(up));
  Script("/shop_list_catalog", bb);
  Listener b;
  ASSERT_EQ(0, browser->OpenChildCatalog(1, &b));
  ASSERT_TRUE(Completed(b));
  // The shared file now holds the BB listing, so the file left by Aa was not taken for BB's
  // answer. The root's file has another hash and is untouched.
  EXPECT_EQ(bb, shop_test::ReadFile(shared));
  EXPECT_EQ(root, shop_test::ReadFile(CatalogueFile("Maps")));
}

}  // namespace
