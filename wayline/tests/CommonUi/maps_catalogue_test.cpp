// The maps manager and the maps catalogue over the real content manager,
// against the scripted loopback shop (HTTPS, a user signed in with the real
// login) and the loopback content server: the catalogue tree opened after
// the network question and the update check, every catalogue request
// queued through the call runner to the shop's browser; a map item
// downloaded, paused, resumed, cancelled and deleted with the host told of
// each step; the installed maps after the download; a download an earlier
// run left partial resumed at start-up.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Engine/Extras/ContentManager.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/AsyncCallRunner.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/MapsCatalog.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiMapsManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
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
#include "support/shop_servers.h"
#include "support/maps_catalogue_host.h"
#include "support/recording_progress.h"
#include "support/scripted_downloader.h"

namespace {

using wayline_test::OnlineServer;
using wayline_test::kShopSignedInReply;


using Listener = wayline_test::RecordingProgress;

using Host = wayline_test::MapsCatalogueHost;

const int64 kMonaco = int64(3) << 32 | 12;

std::string Narrow(const tq7PWString& s) { return tq7PAString(s).GetString(); }

class MapsCatalogueTest : public wayline_test::ShopServersTest {
 protected:
  MapsCatalogueTest() : ShopServersTest("WAYLINE-MAPS-ID1", true) {}
  void SetUp() override {
    host.tickThread = pthread_self();
    ShopServersTest::SetUp();
    if (!Started()) return;
    engine.content = content->Base();

    monaco = shop_test::ContentFileBytes(3, std::string(20000, 'm'),
                                         shop_test::Record(shop_test::MonacoInfoText(), "InfoData"));
    std::string monacoRecord = shop_test::MonacoText();
    monacoRecord.replace(monacoRecord.find("size: 5000"), 10, "size: " + std::to_string(monaco.size()));
    // Maps: the Europe folder, Monaco and Andorra; Europe: the South folder
    // and a voice; South: Monaco again.
    mapsReply = shop_test::Record("type: 0 id: 2 name: \"Europe\" catalogue_id: \"Europe\" sort_number: 1") +
                shop_test::Record(monacoRecord) +
                shop_test::Record("type: 3 id: 13 name: \"Andorra\" file_name: \"Andorra.cmap\" sort_number: 1");
    europeReply = shop_test::Record("type: 0 id: 5 name: \"South\" catalogue_id: \"South\" sort_number: 1") +
                  shop_test::Record("type: 4 id: 41 name: \"Voice\" sort_number: 2");
    southReply = shop_test::Record(monacoRecord);
    StartManager();
  }
  void StartManager() {
    manager.reset(new CContentManager(&parameters, &engine, pool.get()));
    provider.reset(new tq7CommonUi::CTQ7CommonUiNetworkProvider());
    provider->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eWifi,
                                        tq7Api::INetworkListener::eNoProxy, nullptr, 0);
    maps.reset(new CTQ7CommonUiMapsManager());
    maps->SetContentManager(manager.get());
    maps->SetNetworkProvider(provider.get());
    // The host's UI listener, as the bridge gives it to the screen controller.
    CNavInstructionsRenderer::GetInstance()->SetUiListener(&host);
    maps->SetObserver(&host);
    maps->SetMapListObserver(&host);
  }
  void StopManager() {
    AsyncCallRunner::Destroy();
    maps.reset();
    manager.reset();
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->SetUiListener(nullptr);
  }
  void TearDown() override {
    StopManager();
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
    ExtrasDownloadManager::Release();
    AsyncCallRunner::SetContentStore(nullptr);
    provider.reset();
    ShopServersTest::TearDown();
  }
  void Script(const std::string& path, const std::string& replies) { ASSERT_TRUE(shop->Script(path, replies)); }
  static std::string Reply(const std::string& body, int status = 200, const std::string& more = "") {
    return OnlineServer::Reply(status, body, more);
  }
  bool SignIn() {
    Script("/shop_login", "[" + Reply(kShopSignedInReply) + "]");
    Listener l;
    tq7ApiImpl::TStringImpl account("a@b.c");
    if (manager->GetLoginService()->AsyncLogin(&account, &l, tq7Api::ILoginService::EAccountEmail, nullptr) != 0)
      return false;
    return TickUntilDone([&] { return !l.codes.empty(); }, 20000) && l.codes[0] == 0;
  }
  // The catalogue identifiers the shop was asked to list, in order.
  std::vector<std::string> Listings() {
    std::vector<std::string> out;
    for (const wayline_test::ServerRequest& r : shop->Requests()) {
      if (r.path == "/shop_list_items_catalog") out.push_back("updates");
      if (r.path != "/shop_list_catalog") continue;
      const std::string raw = shop_test::DecodeRaw(r.body);
      const size_t at = raw.find("3: \"");
      out.push_back(at == std::string::npos ? "?" : raw.substr(at + 4, raw.find('"', at + 4) - at - 4));
    }
    return out;
  }
  // The steps executed from log line from on.
  std::vector<std::string> Steps(size_t from) {
    std::vector<std::string> out;
    const std::string marker = "[AsyncOp] executing operation [";
    for (size_t i = from; i < log->lines.size(); ++i) {
      const std::string& l = log->lines[i].second;
      const size_t at = l.find(marker);
      if (at != std::string::npos) out.push_back(l.substr(at + marker.size(), l.find(']', at + marker.size()) - at - marker.size()));
    }
    return out;
  }
  int Ends() {
    int n = 0;
    for (const std::string& e : host.events) n += e.rfind("end", 0) == 0;
    return n;
  }
  bool Ended(int n) {
    return TickUntilDone([&] { return Ends() >= n; }, 20000);
  }
  bool Opened(size_t n) {
    return TickUntilDone([&] { return host.opened.size() >= n; }, 20000);
  }
  bool Asked(int n) {
    return TickUntilDone([&] { return host.questions >= n; }, 20000);
  }
  // Opens the root with the question answered yes.
  CMapsCatalog* OpenRoot() {
    CMapsCatalog* rootCatalogue = static_cast<CMapsCatalog*>(maps->OpenMapsCatalog());
    const size_t before = host.opened.size();
    rootCatalogue->Open();
    EXPECT_TRUE(Asked(host.questions + 1));
    host.Answer(1);
    EXPECT_TRUE(Opened(before + 1));
    return rootCatalogue;
  }
  int32 IndexOf(tq7Api::IMapsCatalog* c, int64 id) {
    for (int32 i = 0; i < c->GetItemsCount(); ++i)
      if (c->GetItem(i) && int64(c->GetItem(i)->GetId()) == id) return i;
    return -1;
  }
  std::string MonacoPath() { return Narrow(CContentStoreItem::GetContentFolder(3, 0, 0)) + "Monaco_12.cmap"; }

  std::string monaco, mapsReply, europeReply, southReply;
  wayline_test::ShopContentEngine engine;
  Host host;
  std::unique_ptr<CContentManager> manager;
  std::unique_ptr<tq7CommonUi::CTQ7CommonUiNetworkProvider> provider;
  std::unique_ptr<CTQ7CommonUiMapsManager> maps;
};

TEST_F(MapsCatalogueTest, TheTreeOpensAfterTheQuestionAndTheUpdateCheckOneLevelAtATime) {
  ASSERT_TRUE(SignIn());
  shop->Clear();
  Script("/shop_list_items_catalog", "[" + Reply("") + "]");
  Script("/shop_list_catalog", "[" + Reply(mapsReply) + "]");
  size_t from = log->lines.size();
  CMapsCatalog* top = OpenRoot();
  EXPECT_EQ((std::vector<std::string>{"CheckNetworkOp", "CheckForUpdatesOp", "OpenCatalogOp"}), Steps(from));
  ASSERT_EQ(1u, host.opened.size());
  EXPECT_EQ(std::make_pair(static_cast<tq7Api::IMapsCatalog*>(top), 0), host.opened[0]);
  EXPECT_EQ((std::vector<std::string>{"Maps"}), Listings());
  ASSERT_TRUE(top->IsOpen());
  ASSERT_EQ(1, top->GetSubcatalogsCount());
  ASSERT_EQ(2, top->GetItemsCount());
  EXPECT_EQ("Monaco", Narrow(top->GetItem(0)->GetName()));
  EXPECT_EQ("Andorra", Narrow(top->GetItem(1)->GetName()));
  tq7Api::IMapsCatalog* europe = top->GetSubcatalog(0);
  ASSERT_NE(nullptr, europe);
  EXPECT_EQ(top, europe->GetParent());
  EXPECT_EQ("Europe", Narrow(europe->GetEntry()->GetName()));
  // Open again: reported at once, nothing asked or sent.
  top->Open();
  ASSERT_EQ(2u, host.opened.size());
  EXPECT_EQ(std::make_pair(static_cast<tq7Api::IMapsCatalog*>(top), 0), host.opened[1]);
  EXPECT_EQ(1, host.questions);

  // The region: the root comes back from the browser's cache.
  Script("/shop_list_catalog", "[" + Reply(europeReply) + "]");
  from = log->lines.size();
  europe->Open();
  ASSERT_TRUE(Asked(2));
  host.Answer(1);
  ASSERT_TRUE(Opened(3));
  EXPECT_EQ(std::make_pair(europe, 0), host.opened[2]);
  EXPECT_EQ((std::vector<std::string>{"Maps", "Europe"}), Listings());
  EXPECT_EQ((std::vector<std::string>{"CheckNetworkOp", "OpenCatalogOp", "OpenCatalogOp"}), Steps(from));
  ASSERT_EQ(1, europe->GetSubcatalogsCount());
  EXPECT_EQ(1, europe->GetItemsCount());
  tq7Api::IMapsCatalog* south = europe->GetSubcatalog(0);
  ASSERT_NE(nullptr, south);

  // Closed: nothing listed, a log line for the items' count only.
  maps->CloseMapsCatalog();
  EXPECT_FALSE(top->IsOpen());
  EXPECT_FALSE(europe->IsOpen());
  const int lines = log->Count("[CContentStoreCatalog::GetItemsCount] Catalog is closed");
  EXPECT_EQ(0, top->GetSubcatalogsCount());
  EXPECT_EQ(0, top->GetItemsCount());
  EXPECT_EQ(lines + 1, log->Count("[CContentStoreCatalog::GetItemsCount] Catalog is closed"));

  // Two levels down in one opening: the question, then root, region and
  // the wanted node (root and region from the browser's cache); one
  // report, for the wanted node. (The update check runs once per tree.)
  shop->Clear();
  Script("/shop_list_catalog", "[" + Reply(southReply) + "]");
  from = log->lines.size();
  south->Open();
  ASSERT_TRUE(Asked(3));
  host.Answer(1);
  ASSERT_TRUE(Opened(4));
  for (int i = 0; i < 20; ++i) TickAfter(1);
  ASSERT_EQ(4u, host.opened.size());
  EXPECT_EQ(std::make_pair(south, 0), host.opened[3]);
  EXPECT_EQ((std::vector<std::string>{"CheckNetworkOp", "OpenCatalogOp", "OpenCatalogOp", "OpenCatalogOp"}),
            Steps(from));
  EXPECT_EQ((std::vector<std::string>{"South"}), Listings());
  EXPECT_TRUE(south->IsOpen());
  ASSERT_EQ(1, south->GetItemsCount());
  EXPECT_EQ(kMonaco, int64(south->GetItem(0)->GetId()));
  EXPECT_EQ(0, AsyncOpGroup::LiveGroups());
  EXPECT_EQ(nullptr, AsyncCallRunner::Instance()->ActiveCall());
}

TEST_F(MapsCatalogueTest, AnOpeningEndsWithTheQuestionsAnswerOrAClose) {
  ASSERT_TRUE(SignIn());
  Script("/shop_list_items_catalog", "[" + Reply("") + "]");
  Script("/shop_list_catalog", "[" + Reply(mapsReply) + "]");
  CMapsCatalog* top = static_cast<CMapsCatalog*>(maps->OpenMapsCatalog());
  shop->Clear();

  // No: -24, nothing listed.
  top->Open();
  ASSERT_TRUE(Asked(1));
  host.Answer(0);
  ASSERT_TRUE(Opened(1));
  EXPECT_EQ(std::make_pair(static_cast<tq7Api::IMapsCatalog*>(top), -24), host.opened[0]);
  EXPECT_FALSE(top->IsOpen());

  // Twice while opening: one group, one question; a close during the
  // question ends it with -3 and the later yes opens nothing.
  AsyncOpGroup* group = top->OpenCatalog();
  ASSERT_NE(nullptr, group);
  EXPECT_EQ(group, top->OpenCatalog());
  ASSERT_TRUE(Asked(2));
  top->Close();
  ASSERT_EQ(2u, host.opened.size());
  EXPECT_EQ(std::make_pair(static_cast<tq7Api::IMapsCatalog*>(top), -3), host.opened[1]);
  host.Answer(1);
  for (int i = 0; i < 30; ++i) TickAfter(1);
  EXPECT_EQ(2u, host.opened.size());
  EXPECT_FALSE(top->IsOpen());
  EXPECT_EQ(2, host.questions);
  EXPECT_TRUE(Listings().empty());
  EXPECT_EQ(0, AsyncOpGroup::LiveGroups());

  // Without a host to ask: -15.
  CNavInstructionsRenderer::GetInstance()->SetUiListener(nullptr);
  top->Open();
  ASSERT_TRUE(Opened(3));
  EXPECT_EQ(-15, host.opened[2].second);
}

TEST_F(MapsCatalogueTest, AMapItemIsDownloadedPausedResumedDeletedAndCancelled) {
  ASSERT_TRUE(SignIn());
  ASSERT_TRUE(maps->Initialize());
  Script("/shop_list_items_catalog", "[" + Reply("") + "]");
  Script("/shop_list_catalog", "[" + Reply(mapsReply) + "]");
  CMapsCatalog* top = OpenRoot();
  const int32 index = IndexOf(top, kMonaco);
  ASSERT_GE(index, 0);
  EXPECT_EQ(0, maps->GetLocalMapsCount());

  // Paused after 9000 bytes: the item keeps them, the host hears the end.
  ASSERT_TRUE(content->Script("/tq7_content", "[" + Reply(monaco, 200, "\"hold_after\": 9000") + "]"));
  ASSERT_TRUE(top->StartItemDownload(index));
  ASSERT_TRUE(TickUntilDone([&] { return top->GetItem(index)->GetDownloadedSize() == 9000; }, 20000));
  EXPECT_TRUE(top->IsItemDownloading(index));
  EXPECT_FALSE(top->StartItemDownload(index));
  const size_t messages = host.messages.size();
  EXPECT_EQ(-10, maps->StartDownload(top->GetItem(index)));
  EXPECT_EQ(messages, host.messages.size());
  ASSERT_TRUE(top->PauseItemDownload(index));
  content->Release(true);
  ASSERT_TRUE(TickUntilDone([&] { return !host.events.empty() && host.events.back().rfind("end", 0) == 0; }, 20000));
  EXPECT_TRUE(top->IsItemPaused(index));
  EXPECT_EQ(0, host.mapListChanged);
  // The item joined the maps list: its observer heard it on a tick.
  EXPECT_EQ(1, host.availableChanged);
  EXPECT_EQ(1, maps->GetLocalMapsCount());

  // Resumed from 9000 to the end: installed, the map list and the
  // installed maps follow.
  content->Clear();
  ASSERT_TRUE(content->Script("/tq7_content", "[" + Reply(monaco.substr(9000), 206,
                                                          "\"headers\": [[\"X-TQ7-OFFSET\", \"9000\"]]") + "]"));
  host.events.clear();
  const int available = host.availableChanged;
  ASSERT_TRUE(top->StartItemDownload(index));
  ASSERT_TRUE(Ended(1));
  ASSERT_FALSE(host.events.empty());
  EXPECT_EQ("start 3 " + std::to_string(kMonaco) + " 0", host.events.front());
  EXPECT_EQ("end 3 " + std::to_string(kMonaco) + " 0", host.events.back());

  EXPECT_EQ(1, host.mapListChanged);
  EXPECT_EQ(monaco, shop_test::ReadFile(MonacoPath()));
  ASSERT_EQ(1, maps->GetLocalMapsCount());
  EXPECT_EQ(kMonaco, int64(maps->GetLocalMap(0)->GetId()));
  EXPECT_TRUE(maps->GetLocalMap(0)->IsInstalled());
  // (The item joined the maps list when its first download started.)
  EXPECT_EQ(available, host.availableChanged);
  EXPECT_EQ(1, engine.reloads);
  // Past the end: null with the assertion logged, then -15.
  const int asserts = log->Count("Assertion failed: result");
  EXPECT_EQ(nullptr, maps->GetLocalMap(1));
  tq7ApiImpl::TStringImpl name;
  EXPECT_EQ(-15, maps->GetLocalMapCountryName(1, &name));
  EXPECT_EQ(asserts + 2, log->Count("Assertion failed: result"));

  // Deleted: the file goes, the map list hears it.
  ASSERT_TRUE(top->DeleteItem(index));
  EXPECT_EQ(2, host.mapListChanged);
  EXPECT_FALSE(std::ifstream(MonacoPath()).good());
  EXPECT_EQ(0, maps->GetLocalMapsCount());
  // Deleting again fails and still tells the map list.
  EXPECT_FALSE(top->DeleteItem(index));
  EXPECT_EQ(3, host.mapListChanged);

  // Cancelled while it downloads: -3, nothing installed.
  content->Clear();
  ASSERT_TRUE(content->Script("/tq7_content", "[" + Reply(monaco, 200, "\"hold_after\": 4000") + "]"));
  host.events.clear();
  ASSERT_TRUE(top->StartItemDownload(index));
  ASSERT_TRUE(TickUntilDone([&] { return top->GetItem(index)->GetDownloadedSize() == 4000; }, 20000));
  ASSERT_TRUE(top->CancelItemDownload(index));
  content->Release(true);
  ASSERT_TRUE(Ended(1));
  EXPECT_EQ("end 3 " + std::to_string(kMonaco) + " -3", host.events.back());
  EXPECT_EQ(3, host.mapListChanged);
  EXPECT_EQ(0, maps->GetLocalMapsCount());
  for (int i = 0; i < 20; ++i) TickAfter(1);
  EXPECT_EQ(0, AsyncOpGroup::LiveGroups());
}

TEST_F(MapsCatalogueTest, AClosedCatalogueKeepsARunningDownloadAndAReopeningShowsIt) {
  ASSERT_TRUE(SignIn());
  Script("/shop_list_items_catalog", "[" + Reply("") + "]");
  Script("/shop_list_catalog", "[" + Reply(mapsReply) + "]");
  CMapsCatalog* top = OpenRoot();
  const int32 index = IndexOf(top, kMonaco);
  ASSERT_GE(index, 0);
  ASSERT_TRUE(content->Script("/tq7_content", "[" + Reply(monaco, 200, "\"hold_after\": 5000") + "]"));
  ASSERT_TRUE(top->StartItemDownload(index));
  ASSERT_TRUE(TickUntilDone([&] { return top->GetItem(index)->GetDownloadedSize() == 5000; }, 20000));
  CContentStoreItemWrapper* wrapper = top->GetItemWrapper(index);
  ASSERT_NE(nullptr, wrapper->group);
  top->Close();
  EXPECT_TRUE(wrapper->orphaned);
  // Re-opened: the same wrapper with the same running group.
  OpenRoot();
  EXPECT_EQ(wrapper, top->GetItemWrapper(IndexOf(top, kMonaco)));
  EXPECT_FALSE(wrapper->orphaned);
  EXPECT_NE(nullptr, wrapper->group);
  // Closed again: the download's end still reaches the host and frees it.
  top->Close();
  const size_t registered = RegisteredItemWrappers();
  content->Release(true);
  ASSERT_TRUE(TickUntilDone([&] { return !host.events.empty() && host.events.back().rfind("end", 0) == 0; }, 20000));
  EXPECT_EQ("end 3 " + std::to_string(kMonaco) + " 0", host.events.back());
  EXPECT_EQ(registered - 1, RegisteredItemWrappers());
  EXPECT_EQ(1, host.mapListChanged);
}

TEST_F(MapsCatalogueTest, DownloadsNeedAUsableNetwork) {
  CContentStoreItem* item = nullptr;
  {
    tq7PAutoLock lock(manager->GetLock());
    item = manager->GetRegistry().CreateItem();
  }
  ASSERT_NE(nullptr, item);
  std::unique_ptr<CContentStoreItem> owned(item);
  // No connection.
  provider->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eNone, tq7Api::INetworkListener::eNoProxy,
                                      nullptr, 0);
  EXPECT_EQ(-24, maps->StartDownload(item));
  ASSERT_EQ(1u, host.messages.size());
  EXPECT_EQ(-24, host.messages[0].first);
  // Mobile with "AllowDownloadUsing3G" off: one message with string 12.
  provider->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eMobile,
                                      tq7Api::INetworkListener::eNoProxy, nullptr, 0);
  EXPECT_EQ(-24, maps->StartDownload(item));
  ASSERT_EQ(2u, host.messages.size());
  EXPECT_EQ(-1, host.messages[1].first);
  EXPECT_EQ(-15, maps->StartDownload(nullptr));
  EXPECT_EQ(2u, host.messages.size());
}

// A download an earlier run left partial (its pause mark lost with the
// process) is resumed when the maps manager starts, once.
TEST_F(MapsCatalogueTest, APartialDownloadOfTheLastRunResumesAtStartUp) {
  ASSERT_TRUE(SignIn());
  Script("/shop_list_items_catalog", "[" + Reply("") + "]");
  Script("/shop_list_catalog", "[" + Reply(mapsReply) + "]");
  CMapsCatalog* top = OpenRoot();
  const int32 index = IndexOf(top, kMonaco);
  ASSERT_TRUE(content->Script("/tq7_content", "[" + Reply(monaco, 200, "\"hold_after\": 7000") + "]"));
  ASSERT_TRUE(top->StartItemDownload(index));
  ASSERT_TRUE(TickUntilDone([&] { return top->GetItem(index)->GetDownloadedSize() == 7000; }, 20000));
  ASSERT_TRUE(top->PauseItemDownload(index));
  content->Release(true);
  ASSERT_TRUE(TickUntilDone([&] { return !host.events.empty() && host.events.back().rfind("end", 0) == 0; }, 20000));
  StopManager();
  // The pause mark (flags at byte 11) cleared, as a killed run leaves it.
  const std::string partial = MonacoPath() + "_part";
  std::string bytes = shop_test::ReadFile(partial);
  ASSERT_GE(bytes.size(), 15u);
  int32 flags = 0;
  std::memcpy(&flags, bytes.data() + 11, 4);
  flags &= ~CContentStoreItem::kFlagPaused;
  std::memcpy(&bytes[11], &flags, 4);
  std::ofstream(partial, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));

  content->Clear();
  ASSERT_TRUE(content->Script("/tq7_content", "[" + Reply(monaco.substr(7000), 206,
                                                          "\"headers\": [[\"X-TQ7-OFFSET\", \"7000\"]]") + "]"));
  StartManager();
  CContentStoreItem* item = manager->FindLocalItem(kMonaco);
  ASSERT_NE(nullptr, item);
  EXPECT_EQ(CContentStoreItem::kStatusPartial, item->GetStatus());
  host.events.clear();
  // The resumed downloads report through the screen controller's services:
  // in the product the maps manager starts under it.
  ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
  ASSERT_TRUE(maps->Initialize());
  ASSERT_TRUE(maps->Initialize());
  ASSERT_TRUE(TickUntilDone([&] { return !host.events.empty() && host.events.back().rfind("end", 0) == 0; }, 20000));
  EXPECT_EQ("end 3 " + std::to_string(kMonaco) + " 0", host.events.back());
  EXPECT_EQ(1, log->Count("[StartSuspendedownloadsOp] Found suspended download item name=Monaco type=3"));
  ASSERT_EQ(1u, content->Requests().size());
  EXPECT_EQ(monaco, shop_test::ReadFile(MonacoPath()));
  EXPECT_TRUE(item->IsInstalled());

  // The limits the maps manager gave the platform's download manager: two
  // downloads of 5,242,879 bytes or more at a time, and on a metered network
  // none above 52,428,790 bytes without the user's permission.
  tq7PDownloadManager* downloads = tq7Platform::GetDownloadManager();
  ASSERT_NE(nullptr, downloads);
  downloads->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
  wayline_test::ScriptedDownloader large1(5242879), large2(5242879), large3(5242879), under(5242878);
  EXPECT_EQ(0, downloads->AddOperation(&large1));
  EXPECT_EQ(0, downloads->AddOperation(&large2));
  EXPECT_EQ(1, downloads->AddOperation(&large3));
  EXPECT_EQ(0, downloads->AddOperation(&under));
  for (wayline_test::ScriptedDownloader* d : {&large3, &under, &large2, &large1}) downloads->RemoveOperation(d, false);
  downloads->SetNetworkMode(tq7PDownloadManager::kModeMetered);
  wayline_test::ScriptedDownloader fits(52428790), over(52428791), allowed(52428791, true);
  EXPECT_EQ(0, downloads->AddOperation(&fits));
  EXPECT_EQ(2, downloads->AddOperation(&over));
  EXPECT_EQ(0, downloads->AddOperation(&allowed));
  for (wayline_test::ScriptedDownloader* d : {&allowed, &over, &fits}) downloads->RemoveOperation(d, false);
  downloads->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
}

}  // namespace
