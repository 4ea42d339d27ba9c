// The shop through the product start: the services list names the loopback
// shop (HTTPS, the test authority) as service 4 and the content server as
// service 8; the services manager's content manager signs in, lists the
// maps catalogue and installs the Monaco map the OSM-fed map writer makes
// (its region file, content id 12) into the scene's installed maps; a
// restarted engine finds the installed item again.
#include "shop_product_fixture.h"

#include <atomic>
#include <thread>

namespace {

using namespace shop_product;
using tq7ApiImpl::TStringImpl;
using wayline_test::OnlineServer;

TEST_F(ShopProductTest, AUserSignsInListsTheMapsAndInstallsMonaco) {
  ASSERT_EQ(nullptr, m->GetContentManager(false)) << "made on first use only";
  CContentManager* manager = m->GetContentManager(true);
  ASSERT_NE(nullptr, manager);
  EXPECT_EQ(manager, m->GetContentManager(false));
  EXPECT_EQ(manager, m->GetContentManager(true));

  ASSERT_TRUE(shop->Script("/shop_login", "[" +
                                              OnlineServer::Reply(200, std::string("\x03\x08\x00\x10\x05\x1A\x02S1\x04", 10)) +
                                              "]"));
  Listener login;
  TStringImpl account("a@b.c");
  ASSERT_EQ(0, manager->GetLoginService()->AsyncLogin(&account, &login, tq7Api::ILoginService::EAccountEmail, nullptr));
  ASSERT_TRUE(Completed(login));
  ASSERT_EQ(std::vector<int>{0}, login.codes);
  EXPECT_STREQ("S1", manager->GetSessionString().GetString());

  const std::string& monaco = MonacoRegion();
  std::string record = shop_test::MonacoText();
  record.replace(record.find("size: 5000"), 10, "size: " + std::to_string(monaco.size()));
  const std::string catalogue =
      shop_test::Record(record) + shop_test::Record("type: 0 id: 2 name: \"Zeta\" catalogue_id: \"Zeta\" sort_number: 1");
  ASSERT_TRUE(shop->Script("/shop_list_catalog", "[" + OnlineServer::Reply(200, catalogue) + "]"));
  CContentStoreBrowser* browser = manager->GetBrowser();
  Listener listing;
  ASSERT_EQ(0, browser->OpenRootCatalog(3, &listing));
  ASSERT_TRUE(Completed(listing));
  ASSERT_EQ(std::vector<int>{0}, listing.codes);
  ASSERT_EQ(2, browser->GetItemCount());
  EXPECT_EQ("Zeta", Narrow(browser->GetItem(0)->GetName())) << "folders first";
  CContentStoreItem* item = browser->GetItem(1);
  ASSERT_EQ("Monaco", Narrow(item->GetName()));
  const std::vector<wayline_test::ServerRequest> requests = shop->Requests();
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ("/shop_list_catalog", requests[1].path);
  // The session, the interface language's code text, the catalogue.
  tq7PAString language;
  {
    tq7Api::ILanguage* l = nullptr;
    ASSERT_EQ(0, m->GetCommonSettings()->GetLanguage(l));
    language = tq7PAString(l->GetCodeStringA());
    l->Release();
  }
  EXPECT_EQ("1: \"S1\"\n2: \"" + std::string(language.GetString()) + "\"\n3: \"Maps\"\n",
            shop_test::DecodeRaw(requests[1].body));

  CExtrasList* maps = manager->GetMapsList();
  ASSERT_EQ(0, maps->Count());
  ASSERT_EQ(-1, InstalledMaps()->FindMapIndex(12));
  // The download pauses half-way into "Monaco_12.cmap_part" and resumes
  // from the partial file's size.
  const size_t half = 20000;
  PauseHalfWay(item, half);
  ASSERT_FALSE(HasFatalFailure());
  const std::string partial = Narrow(InstalledMaps()->GetFolder()) + "Monaco_12.cmap_part";
  EXPECT_EQ(monaco.substr(64, half - 64), shop_test::ReadFile(partial).substr(64));
  content->Clear();
  ASSERT_TRUE(content->Script(
      "/tq7_content", "[" + OnlineServer::Reply(206, monaco.substr(half),
                                                "\"headers\": [[\"X-TQ7-OFFSET\", \"" + std::to_string(half) +
                                                    "\"]]") +
                          "]"));
  Listener download;
  ASSERT_EQ(0, item->Download(&download, false));
  ASSERT_TRUE(Completed(download));
  ASSERT_EQ(std::vector<int>{0}, download.codes);
  ASSERT_FALSE(download.progress.empty());
  EXPECT_EQ(100, download.progress.back());
  EXPECT_EQ("/tq7_content?type=3&id=12&major=2&minor=1", content->Requests().back().path);
  EXPECT_EQ("bytes=20000-", content->Header(int(content->Requests().size()) - 1, "Range"));
  EXPECT_FALSE(std::ifstream(partial).good());
  // Moved into the installed maps' folder and read back by the list.
  const std::string path = Narrow(InstalledMaps()->GetFolder()) + "Monaco_12.cmap";
  EXPECT_EQ(path, Narrow(item->GetFilePath()));
  EXPECT_EQ(monaco, shop_test::ReadFile(path));
  EXPECT_TRUE(item->IsInstalled());
  ASSERT_EQ(1, maps->Count());
  EXPECT_EQ(item, maps->GetAt(0));
  EXPECT_GE(InstalledMaps()->FindMapIndex(12), 0) << "the installed maps list reloaded";
  EXPECT_NE(nullptr, m->GetEngine()->GetSceneMgr()->GetMultiMapMgr().CreateMap(12)) << "the new map opens";
  EXPECT_GT(RouteDuration(), 0) << "a route inside Monaco on the new map";

  // Moved from the card (where the start's policy put it) to the phone.
  ASSERT_EQ(2, item->GetStorage());
  Listener moved;
  EXPECT_EQ(-5, item->MoveContent(2, &moved)) << "on the card already";
  EXPECT_EQ(-15, item->MoveContent(1, nullptr));
  ASSERT_EQ(0, item->MoveContent(1, &moved));
  EXPECT_EQ(-15, item->CancelMove(&login)) << "another listener's move";
  ASSERT_TRUE(Completed(moved));
  ASSERT_EQ(std::vector<int>{0}, moved.codes);
  const std::string onPhone = phone + "Data/Maps/Monaco_12.cmap";
  EXPECT_EQ(onPhone, Narrow(item->GetFilePath()));
  EXPECT_EQ(1, item->GetStorage());
  EXPECT_EQ(monaco, shop_test::ReadFile(onPhone));
  EXPECT_FALSE(std::ifstream(path).good()) << "the card's file is gone";
  EXPECT_FALSE(std::ifstream(onPhone + ".tq7move").good());

  // A restarted engine over the same root finds the installed item again.
  ASSERT_EQ(1, Release());
  ASSERT_EQ(0, StartProduct());
  m = Manager();
  ASSERT_NE(nullptr, m);
  CContentManager* again = m->GetContentManager(true);
  ASSERT_NE(nullptr, again);
  CContentStoreItem* found = again->FindLocalItem(int64(3) << 32 | 12);
  ASSERT_NE(nullptr, found);
  EXPECT_TRUE(found->IsInstalled());
  EXPECT_EQ(onPhone, Narrow(found->GetFilePath()));
  // The listing's catalogue file gave it back its shop values; the shop has
  // not listed it in this run.
  ASSERT_NE(nullptr, found->GetPrice(0));
  EXPECT_DOUBLE_EQ(4.99, found->GetPrice(0)->GetValue());
  EXPECT_EQ(nullptr, again->GetContentStore()->GetKnownItem(uint64(3) << 32 | 12));
  ASSERT_EQ(1, again->GetMapsList()->Count());
  // The installed maps list looks on both storages: the map moved off the
  // maps folder it was installed to still opens and routes.
  EXPECT_NE(Narrow(InstalledMaps()->GetFolder()), phone + "Data/Maps/");
  EXPECT_GE(InstalledMaps()->FindMapIndex(12), 0);
  EXPECT_NE(nullptr, m->GetEngine()->GetSceneMgr()->GetMultiMapMgr().CreateMap(12));
  EXPECT_GT(RouteDuration(), 0) << "a route inside Monaco on the moved map";
}

// A download paused half-way and an engine started again over the same
// roots: the partial file is found, paused, and the download resumes from
// its size; one installed copy is left.
TEST_F(ShopProductTest, APausedDownloadResumesAfterARestartToOneInstalledCopy) {
  const std::string& monaco = MonacoRegion();
  const size_t half = monaco.size() / 2;
  CContentStoreItem* item = SignInAndListMonaco(m->GetContentManager(true));
  ASSERT_NE(nullptr, item);
  PauseHalfWay(item, half);
  ASSERT_FALSE(HasFatalFailure());
  const std::string partial = Narrow(item->GetFilePath());
  ASSERT_EQ(std::string("_part"), partial.substr(partial.size() - 5));

  ASSERT_EQ(1, Release());
  ASSERT_EQ(0, StartProduct());
  m = Manager();
  ASSERT_NE(nullptr, m);
  CContentManager* again = m->GetContentManager(true);
  CContentStoreItem* found = again->FindLocalItem(int64(3) << 32 | 12);
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(CContentStoreItem::kStatusPaused, found->GetStatus());
  EXPECT_EQ(int64(half), found->GetDownloadedSize());
  Connect();
  ASSERT_EQ(found, SignInAndListMonaco(again)) << "the listing fills the found item";
  content->Clear();
  ASSERT_TRUE(content->Script(
      "/tq7_content", "[" + OnlineServer::Reply(206, monaco.substr(half), "\"headers\": [[\"X-TQ7-OFFSET\", \"" +
                                                                            std::to_string(half) + "\"]]") + "]"));
  Listener resumed;
  ASSERT_EQ(0, found->Download(&resumed, false));
  ASSERT_TRUE(Completed(resumed));
  ASSERT_EQ(std::vector<int>{0}, resumed.codes);
  EXPECT_EQ("bytes=" + std::to_string(half) + "-", content->Header(int(content->Requests().size()) - 1, "Range"));
  EXPECT_TRUE(found->IsInstalled());
  EXPECT_EQ(monaco, shop_test::ReadFile(Narrow(found->GetFilePath())));
  // One copy on the two storages, no partial file.
  int copies = 0;
  for (const std::string& root : {phone, card}) {
    copies += std::ifstream(root + "Data/Maps/Monaco_12.cmap").good() ? 1 : 0;
    EXPECT_FALSE(std::ifstream(root + "Data/Maps/Monaco_12.cmap_part").good()) << root;
  }
  EXPECT_EQ(1, copies);
  EXPECT_GE(InstalledMaps()->FindMapIndex(12), 0);
  EXPECT_GT(RouteDuration(), 0) << "a route on the resumed map";
}

// The application's road through the public interface alone: the services
// manager's content manager (slot 21) signs in, its store's browser lists
// the maps catalogue (also filtered), an item is asked for by key, the
// Monaco map is downloaded and joins the public maps list, whose observer
// hears of it.
TEST_F(ShopProductTest, TheApplicationShopsThroughThePublicInterface) {
  // SHOP_DEMO: the steps as lines for the demonstration.
  const bool demo = getenv("SHOP_DEMO") != nullptr;
  tq7Api::IServicesManager* api = m;
  tq7Api::IContentManager* manager = api->GetContentManager();
  ASSERT_NE(nullptr, manager);
  EXPECT_EQ(manager, api->GetContentManager());
  ASSERT_NE(nullptr, m->GetContentManager(false)) << "the engine's manager behind it";
  tq7Api::IContentStore* store = manager->GetContentStore();
  ASSERT_NE(nullptr, store);
  tq7Api::IContentStoreBrowser* browser = store->GetBrowser();
  ASSERT_NE(nullptr, browser);
  EXPECT_FALSE(browser->IsCatalogOpen());
  Listener early;
  EXPECT_EQ(-33, browser->OpenRootCatalog(3, &early, nullptr)) << "nobody signed in";
  EXPECT_EQ(-33, store->CheckForUpdates(&early));
  EXPECT_EQ(-11, store->CancelUpdateCheck(&early));
  EXPECT_TRUE(shop->Requests().empty()) << "nothing was sent";

  ASSERT_TRUE(shop->Script("/shop_login", "[" +
                                              OnlineServer::Reply(200, std::string("\x03\x08\x00\x10\x05\x1A\x02S1\x04", 10)) +
                                              "]"));
  Listener login;
  TStringImpl account("a@b.c");
  ASSERT_EQ(0, manager->GetLoginService()->AsyncLogin(&account, &login, tq7Api::ILoginService::EAccountEmail, nullptr));
  ASSERT_TRUE(Completed(login));
  ASSERT_EQ(std::vector<int>{0}, login.codes);
  EXPECT_TRUE(manager->GetLoginService()->IsLoggedIn());
  if (demo) printf("shop: signed in as a@b.c at the loopback shop (HTTPS, service 4)\n");

  const std::string& monaco = MonacoRegion();
  std::string record = shop_test::MonacoText();
  record.replace(record.find("size: 5000"), 10, "size: " + std::to_string(monaco.size()));
  const std::string catalogue =
      shop_test::Record(record) + shop_test::Record("type: 0 id: 2 name: \"Zeta\" catalogue_id: \"Zeta\" sort_number: 1");
  ASSERT_TRUE(shop->Script("/shop_list_catalog", "[" + OnlineServer::Reply(200, catalogue) + ", " +
                                                     OnlineServer::Reply(200, shop_test::Record(record)) + "]"));
  Listener listing;
  ASSERT_EQ(0, browser->OpenRootCatalog(3, &listing, nullptr));
  ASSERT_TRUE(Completed(listing));
  ASSERT_EQ(std::vector<int>{0}, listing.codes);
  EXPECT_TRUE(browser->IsCatalogOpen());
  EXPECT_TRUE(browser->IsTopLevel());
  ASSERT_EQ(2, browser->GetItemCount());
  EXPECT_EQ(nullptr, browser->GetItem(2));
  EXPECT_EQ(nullptr, browser->GetItem(-1));
  tq7Api::IContentStoreItem* folder = browser->GetItem(0);
  ASSERT_NE(nullptr, folder);
  EXPECT_TRUE(folder->IsFolder());
  EXPECT_EQ("Zeta", Narrow(folder->GetName())) << "folders first";
  tq7Api::IContentStoreItem* item = browser->GetItem(1);
  ASSERT_NE(nullptr, item);
  EXPECT_EQ(item, browser->GetItem(1)) << "one face per item";
  const uint64_t key = uint64_t(3) << 32 | 12;
  EXPECT_EQ(int64_t(key), item->GetId());
  EXPECT_EQ(3, item->GetType());
  EXPECT_FALSE(item->IsFolder());
  EXPECT_EQ("Monaco", Narrow(item->GetName()));
  EXPECT_EQ("Monaco city map", Narrow(item->GetDescription()));
  ASSERT_EQ(1, item->GetCountries()->Count());
  EXPECT_EQ("MCO", Narrow(item->GetCountries()->GetAt(0)));
  EXPECT_STREQ("fra", item->GetLanguage()->GetLanguageCode().GetStringA());
  EXPECT_EQ(2, item->GetVersion(2)->major);
  EXPECT_EQ(1, item->GetVersion(2)->minor);
  EXPECT_EQ(int64_t(monaco.size()), item->GetSize(2));
  EXPECT_FALSE(item->IsEmpty());
  EXPECT_EQ(5, item->GetSortNumber());
  ASSERT_NE(nullptr, item->GetPrice());
  EXPECT_DOUBLE_EQ(4.99, item->GetPrice()->GetValue());
  EXPECT_EQ(30, item->GetPrice()->GetValidity()->GetCount());
  EXPECT_EQ(tq7Api::IValidity::eDays, item->GetPrice()->GetValidity()->GetUnit());
  if (demo) {
    printf("shop: catalogue \"Maps\" lists %d entries\n", browser->GetItemCount());
    for (int i = 0; i < browser->GetItemCount(); ++i) {
      tq7Api::IContentStoreItem* e = browser->GetItem(i);
      if (e->IsFolder()) {
        printf("shop:   folder \"%s\"\n", Narrow(e->GetName()).c_str());
      } else {
        printf("shop:   map \"%s\" (%s) version %d.%d, %lld bytes, %.2f for %d days\n", Narrow(e->GetName()).c_str(),
               Narrow(e->GetDescription()).c_str(), e->GetVersion(2)->major, e->GetVersion(2)->minor,
               static_cast<long long>(e->GetSize(2)), e->GetPrice()->GetValue(),
               e->GetPrice()->GetValidity()->GetCount());
      }
    }
  }
  EXPECT_EQ(nullptr, item->GetSecondPrice());
  TStringImpl gender("gender");
  const tq7Api::IParameters::IValue* value = item->GetParameters()->GetValue(&gender);
  ASSERT_NE(nullptr, value);
  // "f" reads as a truth value.
  EXPECT_EQ(tq7Api::IParameters::IValue::eBool, value->GetType());
  bool isTrue = true;
  EXPECT_EQ(0, value->GetBool(&isTrue));
  EXPECT_FALSE(isTrue);
  EXPECT_EQ(tq7Api::IExtrasItem::ENotPresent, item->GetStatus());
  EXPECT_FALSE(item->IsInstalled());
  EXPECT_TRUE(item->IsNotInstalled());
  EXPECT_EQ(nullptr, item->GetUpdateItem());
  TStringImpl url, name;
  ASSERT_EQ(0, item->GetDownloadUrl(&url, &name, 0));
  EXPECT_EQ(content->Base() + "/tq7_content?type=3&id=12&major=2&minor=1", Narrow(&url));
  EXPECT_EQ("Monaco_12.cmap", Narrow(&name));
  EXPECT_EQ(-15, item->GetDownloadUrl(nullptr, &name, 0));
  Listener child;
  EXPECT_EQ(-12, browser->OpenChildCatalog(2, &child));
  EXPECT_EQ(-15, browser->OpenChildCatalog(1, &child)) << "no folder";
  EXPECT_EQ(item, store->GetKnownItem(key));

  // A filtered listing always asks the server: field 4 carries the filter.
  tq7ApiImpl::CListImpl<tq7Api::IString, TStringImpl> filter;
  ASSERT_EQ(0, filter.Add(TStringImpl("fra")));
  Listener filtered;
  ASSERT_EQ(0, browser->OpenRootCatalog(3, &filtered, &filter));
  ASSERT_TRUE(Completed(filtered));
  ASSERT_EQ(std::vector<int>{0}, filtered.codes);
  ASSERT_EQ(1, browser->GetItemCount());
  EXPECT_EQ(item, browser->GetItem(0)) << "the same item again";
  const std::vector<wayline_test::ServerRequest> requests = shop->Requests();
  ASSERT_EQ(3u, requests.size());
  const std::string decoded = shop_test::DecodeRaw(requests[2].body);
  EXPECT_NE(std::string::npos, decoded.find("3: \"Maps\"\n4 {\n  1: \"fra\"\n}\n")) << decoded;

  // A listed item is answered at once; after a refresh it is asked for.
  tq7Api::IContentStoreItem* requested = nullptr;
  Listener known;
  ASSERT_EQ(0, store->RequestItem(&requested, key, &known));
  EXPECT_EQ(item, requested);
  ASSERT_TRUE(Completed(known));
  EXPECT_EQ(std::vector<int>{0}, known.codes);
  // A refresh forgets what is neither installed nor downloading (the item
  // and its face go): the request makes it anew from the shop's record.
  store->Refresh();
  EXPECT_EQ(nullptr, store->GetKnownItem(key));
  EXPECT_EQ(0, browser->GetItemCount());
  ASSERT_TRUE(shop->Script("/shop_list_items_catalog", "[" + OnlineServer::Reply(200, shop_test::Record(record)) + "]"));
  Listener asked;
  // Any value: the request clears it at once.
  requested = reinterpret_cast<tq7Api::IContentStoreItem*>(&asked);
  ASSERT_EQ(0, store->RequestItem(&requested, key, &asked));
  EXPECT_EQ(nullptr, requested) << "set at the completion";
  ASSERT_TRUE(Completed(asked));
  ASSERT_EQ(std::vector<int>{0}, asked.codes);
  ASSERT_NE(nullptr, requested);
  item = requested;
  EXPECT_EQ(int64_t(key), item->GetId());
  EXPECT_EQ("Monaco", Narrow(item->GetName()));
  EXPECT_EQ(item, store->GetKnownItem(key)) << "listed by the reply";
  EXPECT_EQ("1: \"S1\"\n", shop_test::DecodeRaw(shop->Requests().back().body).substr(0, 8));
  EXPECT_NE(std::string::npos, shop_test::DecodeRaw(shop->Requests().back().body).find("3 {\n  1: 3\n  2: 12\n}"));

  // The download joins the maps list; its observer hears of it.
  tq7Api::IExtrasList* maps = manager->GetMapsList();
  ASSERT_NE(nullptr, maps);
  EXPECT_EQ(maps, manager->GetMapsList());
  EXPECT_EQ(0, maps->Count());
  EXPECT_EQ(nullptr, maps->GetAt(0));
  EXPECT_EQ(-4, maps->Refresh());
  ListWatcher watcher;
  EXPECT_EQ(0, maps->SetObserver(&watcher));
  EXPECT_EQ(nullptr, manager->FindLocalItem(int64_t(key)));
  ASSERT_TRUE(content->Script("/tq7_content", "[" + OnlineServer::Reply(200, monaco) + "]"));
  Listener download;
  ASSERT_EQ(0, item->Download(&download, false));
  EXPECT_TRUE(item->IsDownloading());
  EXPECT_EQ(-10, item->Download(&download, false)) << "one download at a time";
  ASSERT_TRUE(Completed(download));
  ASSERT_EQ(std::vector<int>{0}, download.codes);
  EXPECT_EQ(tq7Api::IExtrasItem::EInstalled, item->GetStatus());
  EXPECT_TRUE(item->IsInstalled());
  if (demo) {
    std::string steps;
    for (int p : download.progress) steps += " " + std::to_string(p) + "%";
    printf("shop: Monaco downloaded from the content server (service 8), progress%s\n", steps.c_str());
    printf("shop: installed as %s\n", Narrow(item->GetFilePath()).c_str());
  }
  EXPECT_EQ(Narrow(InstalledMaps()->GetFolder()) + "Monaco_12.cmap", Narrow(item->GetFilePath()));
  // The file's header gives the installed version (minor at 15, major at
  // 17).
  EXPECT_EQ(uint8_t(monaco[17]) | uint8_t(monaco[18]) << 8, item->GetInstalledVersion()->major);
  EXPECT_EQ(uint8_t(monaco[15]) | uint8_t(monaco[16]) << 8, item->GetInstalledVersion()->minor);
  EXPECT_EQ(int64_t(monaco.size()), item->GetExpectedSize());
  ASSERT_EQ(1, maps->Count());
  EXPECT_EQ(static_cast<tq7Api::IExtrasItem*>(item), maps->GetAt(0));
  EXPECT_GE(watcher.changes, 1);
  EXPECT_EQ(maps, watcher.list);
  EXPECT_EQ(item, manager->FindLocalItem(int64_t(key)));
  const int changes = watcher.changes;
  maps->Add(item);
  EXPECT_EQ(1, maps->Count()) << "in the list already";
  EXPECT_EQ(changes, watcher.changes);
  EXPECT_GE(InstalledMaps()->FindMapIndex(12), 0) << "the installed maps list reloaded";
  EXPECT_EQ(0, maps->ClearObserver());
  maps->Remove(item);
  EXPECT_EQ(changes, watcher.changes) << "no observer any more";
  maps->Add(item);
  ASSERT_EQ(1, maps->Count());
  EXPECT_EQ(0, maps->SetObserver(&watcher));
  const int32 duration = RouteDuration();
  EXPECT_GT(duration, 0) << "a route on the downloaded map";
  if (demo) {
    printf("shop: installed maps list: %u map(s), map 12 at index %d; maps list: %d item(s)\n",
           InstalledMaps()->GetCount(), InstalledMaps()->FindMapIndex(12), maps->Count());
    printf("shop: car route Fontvieille -> Monte Carlo on the new map: %d s\n", duration);
  }

  // Removed: the installed maps list deletes the map's files and forgets
  // it, the maps list drops the item (its observer hears of it), and no
  // route is made there any more.
  const std::string installed = Narrow(item->GetFilePath());
  ASSERT_FALSE(FilesOfMap(phone, 12).empty() && FilesOfMap(card, 12).empty()) << "the map's online data";
  const int beforeRemoval = watcher.changes;
  ASSERT_EQ(0, item->Delete());
  EXPECT_EQ(CInstalledMapsList::kNoMap, InstalledMaps()->FindMap(12));
  EXPECT_EQ(-1, InstalledMaps()->FindNearestMapId(vec2i(742000, 4373000), true)) << "no region left";
  if (demo)
    printf("shop: Monaco removed: installed maps list: %u map(s), maps list: %d item(s), file %s\n",
           InstalledMaps()->GetCount(), maps->Count(), std::ifstream(installed).good() ? "still there" : "gone");
  EXPECT_FALSE(std::ifstream(installed).good());
  EXPECT_EQ(std::vector<std::string>(), FilesOfMap(phone, 12));
  EXPECT_EQ(std::vector<std::string>(), FilesOfMap(card, 12));
  EXPECT_EQ(0, maps->Count());
  EXPECT_GT(watcher.changes, beforeRemoval);
  EXPECT_EQ(tq7Api::IExtrasItem::ENotPresent, item->GetStatus());
  EXPECT_FALSE(item->IsInstalled());
  EXPECT_EQ(nullptr, manager->FindLocalItem(int64_t(key)));
  EXPECT_EQ(-11, item->Delete()) << "nothing left to delete";
  Ticks(10);
  EXPECT_EQ(item, store->GetKnownItem(key)) << "still listed by the shop";
  const int32 after = RouteDuration();
  EXPECT_EQ(0, after);
  if (demo) printf("shop: car route Fontvieille -> Monte Carlo after the removal: %s\n", after ? "made" : "none");
  // The list read again does not bring it back.
  ASSERT_TRUE(InstalledMaps()->Reload(false, nullptr));
  EXPECT_EQ(CInstalledMapsList::kNoMap, InstalledMaps()->FindMap(12));

  // The live-traffic list has no installed services.
  tq7Api::ITraffic* traffic = manager->GetTraffic();
  ASSERT_NE(nullptr, traffic);
  EXPECT_EQ(0, traffic->Count());
  EXPECT_EQ(nullptr, traffic->GetAt(0));
  EXPECT_EQ(-4, traffic->Refresh());
  EXPECT_EQ(0, traffic->Reserved());
  EXPECT_EQ(traffic->GetUpdateInterval(), traffic->GetPreferences()->GetUpdateInterval());
  manager->Release();
  EXPECT_EQ(manager, api->GetContentManager()) << "the engine keeps it";
  // Released with the engine while the list is observed: the observer hears
  // nothing of the teardown.
  const int before = watcher.changes;
  ASSERT_EQ(1, Release());
  EXPECT_EQ(before, watcher.changes);
}

// Region files the installed maps list deletes leave the content manager's
// lists through the scene's refresh.
// A listener that another thread may ask whether it was told.
using MoveListener = wayline_test::CompletionFlag;

// An open map moved between the storages has its streams re-pointed only
// under the lock the map readers hold while they read map files: while a
// reader on another thread holds it, the finished copy waits (holding the
// item), the map stays where it was and the listener is not told; once the
// reader lets go the move completes.
TEST_F(ShopProductTest, AMovedMapWaitsForItsReaders) {
  CContentManager* manager = m->GetContentManager(true);
  ASSERT_NE(nullptr, manager);
  CContentStoreItem* item = SignInAndListMonaco(manager);
  ASSERT_NE(nullptr, item);
  ASSERT_TRUE(content->Script("/tq7_content", "[" + OnlineServer::Reply(200, MonacoRegion()) + "]"));
  Listener download;
  ASSERT_EQ(0, item->Download(&download, false));
  ASSERT_TRUE(Completed(download));
  ASSERT_EQ(std::vector<int>{0}, download.codes);
  ASSERT_NE(nullptr, m->GetEngine()->GetSceneMgr()->GetMultiMapMgr().CreateMap(12)) << "the map is open";
  ASSERT_EQ(2, item->GetStorage());
  const std::string onCard = Narrow(item->GetFilePath()), onPhone = phone + "Data/Maps/Monaco_12.cmap";
  auto exists = [](const std::string& path) { return std::ifstream(path).good(); };

  tq7PCriticalSection& readers = m->GetEngine()->GetSceneMgr()->GetMapScene().GetMapDataLock();
  tq7PCriticalSection& itemLock = item->GetLock();
  MoveListener moved;
  std::atomic<bool> held{false};
  bool waited = false, wholeMeanwhile = false;
  std::thread reader([&] {
    readers.Lock(1);
    held = true;
    // Until the move waits for this reader (holding the item all along) or
    // ends without waiting; bounded, so that no fault can hang the test.
    const long kWaiting = 200000;
    long busy = 0;
    for (long spins = 0; !moved.told && busy < kWaiting && spins < 400000000L; ++spins) {
      if (itemLock.Lock(0)) {
        itemLock.Unlock();
        busy = 0;
      } else {
        ++busy;
      }
    }
    waited = busy >= kWaiting;
    wholeMeanwhile = !moved.told && exists(onCard) && !exists(onPhone);
    readers.Unlock();
  });
  while (!held) std::this_thread::yield();
  ASSERT_EQ(0, item->MoveContent(1, &moved));
  const bool told = TickUntil([&] { return moved.told.load(); });
  reader.join();
  ASSERT_TRUE(told);
  EXPECT_TRUE(waited) << "the move waited for the reader";
  EXPECT_TRUE(wholeMeanwhile) << "the map stayed where it was while it was read";
  EXPECT_EQ(0, moved.code.load());
  EXPECT_EQ(onPhone, Narrow(item->GetFilePath()));
  EXPECT_TRUE(exists(onPhone));
  EXPECT_FALSE(exists(onCard));
}

TEST_F(ShopProductTest, RegionsDeletedByTheInstalledMapsLeaveTheMapsList) {
  const std::string path = Narrow(InstalledMaps()->GetFolder()) + "Monaco_12.cmap";
  {
    std::ofstream out(path, std::ios::binary);
    out << MonacoRegion();
  }
  ASSERT_TRUE(InstalledMaps()->Reload(false, nullptr));
  ASSERT_GE(InstalledMaps()->FindMapIndex(12), 0);
  CContentManager* manager = m->GetContentManager(true);
  ASSERT_NE(nullptr, manager);
  ASSERT_EQ(1, manager->GetMapsList()->Count());
  ASSERT_NE(nullptr, manager->FindLocalItem(int64(3) << 32 | 12));

  InstalledMaps()->DeleteOffboardMapCache(12, true);
  EXPECT_FALSE(std::ifstream(path).good());
  EXPECT_EQ(0, manager->GetMapsList()->Count());
  EXPECT_EQ(nullptr, manager->FindLocalItem(int64(3) << 32 | 12));
}

// Removing one of two installed maps, with nobody signed in, leaves the
// other one, its region and its files; the removed item lives on (as an
// item without content) after the refresh that follows.
TEST_F(ShopProductTest, RemovingOneOfTwoInstalledMapsKeepsTheOther) {
  const std::string folder = Narrow(InstalledMaps()->GetFolder());
  for (uint32_t id : {12u, 13u}) {
    std::ofstream out(folder + "Monaco_" + std::to_string(id) + ".cmap", std::ios::binary);
    out << (id == 12 ? MonacoRegion() : wayline_test::MonacoRegionAs(id));
  }
  ASSERT_TRUE(InstalledMaps()->Reload(false, nullptr));
  ASSERT_NE(CInstalledMapsList::kNoMap, InstalledMaps()->FindMap(12));
  ASSERT_NE(CInstalledMapsList::kNoMap, InstalledMaps()->FindMap(13));
  const std::vector<std::string> kept = FilesOfMap(phone, 13), keptOnCard = FilesOfMap(card, 13);
  ASSERT_FALSE(kept.empty() && keptOnCard.empty());
  tq7Api::IContentManager* manager = static_cast<tq7Api::IServicesManager*>(m)->GetContentManager();
  ASSERT_NE(nullptr, manager);
  ASSERT_FALSE(manager->GetLoginService()->IsLoggedIn());
  ASSERT_EQ(2, manager->GetMapsList()->Count());
  tq7Api::IContentStoreItem* item = manager->FindLocalItem(int64_t(3) << 32 | 12);
  ASSERT_NE(nullptr, item);

  ASSERT_EQ(0, item->Delete());
  Ticks(10);
  EXPECT_EQ(CInstalledMapsList::kNoMap, InstalledMaps()->FindMap(12));
  EXPECT_FALSE(std::ifstream(folder + "Monaco_12.cmap").good());
  EXPECT_EQ(std::vector<std::string>(), FilesOfMap(phone, 12));
  EXPECT_EQ(std::vector<std::string>(), FilesOfMap(card, 12));
  const uint32_t other = InstalledMaps()->FindMap(13);
  ASSERT_NE(CInstalledMapsList::kNoMap, other);
  EXPECT_TRUE(InstalledMaps()->GetEntry(other)->onDevice);
  EXPECT_EQ(1u, InstalledMaps()->GetRegionCount());
  EXPECT_EQ(13u, InstalledMaps()->GetRegion(0, false)->mapId);
  EXPECT_TRUE(std::ifstream(folder + "Monaco_13.cmap").good());
  EXPECT_EQ(kept, FilesOfMap(phone, 13));
  EXPECT_EQ(keptOnCard, FilesOfMap(card, 13));
  ASSERT_EQ(1, manager->GetMapsList()->Count());
  EXPECT_EQ(int64_t(3) << 32 | 13, manager->GetMapsList()->GetAt(0)->GetId());
  EXPECT_EQ(nullptr, manager->FindLocalItem(int64_t(3) << 32 | 12));
  EXPECT_EQ(tq7Api::IExtrasItem::ENotPresent, item->GetStatus()) << "the item is still there";

  // Out of range: nothing changes.
  EXPECT_FALSE(InstalledMaps()->RemoveMap(InstalledMaps()->GetCount()));
  EXPECT_EQ(1u, InstalledMaps()->GetRegionCount());
}

// A newer catalogue version of an installed map downloads over it: the
// installed maps list lets the old map go with its files, the finished file
// takes its place and is read again; the map routes as before.
TEST_F(ShopProductTest, AnUpdateReplacesTheInstalledMap) {
  const std::string folder = Narrow(InstalledMaps()->GetFolder());
  const std::string& monaco = MonacoRegion();
  {
    std::ofstream out(folder + "Monaco_12.cmap", std::ios::binary);
    out << monaco;
  }
  ASSERT_TRUE(InstalledMaps()->Reload(false, nullptr));
  ASSERT_NE(CInstalledMapsList::kNoMap, InstalledMaps()->FindMap(12));
  CContentManager* manager = m->GetContentManager(true);
  ASSERT_NE(nullptr, manager);
  CContentStoreItem* installed = manager->FindLocalItem(int64(3) << 32 | 12);
  ASSERT_NE(nullptr, installed);
  ASSERT_TRUE(installed->IsInstalled());

  ASSERT_TRUE(shop->Script("/shop_login", "[" +
                                              OnlineServer::Reply(200, std::string("\x03\x08\x00\x10\x05\x1A\x02S1\x04", 10)) +
                                              "]"));
  Listener login;
  TStringImpl account("a@b.c");
  ASSERT_EQ(0, manager->GetLoginService()->AsyncLogin(&account, &login, tq7Api::ILoginService::EAccountEmail, nullptr));
  ASSERT_TRUE(Completed(login));
  // The shop offers the installed file's version with the next minor.
  const int major = uint8_t(monaco[17]) | uint8_t(monaco[18]) << 8, minor = uint8_t(monaco[15]) | uint8_t(monaco[16]) << 8;
  std::string record = shop_test::MonacoText();
  record.replace(record.find("size: 5000"), 10, "size: " + std::to_string(monaco.size()));
  record.replace(record.find("version_major: 2 version_minor: 1"), 33,
                 "version_major: " + std::to_string(major) + " version_minor: " + std::to_string(minor + 1));
  ASSERT_TRUE(shop->Script("/shop_list_catalog", "[" + OnlineServer::Reply(200, shop_test::Record(record)) + "]"));
  Listener listing;
  ASSERT_EQ(0, manager->GetBrowser()->OpenRootCatalog(3, &listing));
  ASSERT_TRUE(Completed(listing));
  ASSERT_EQ(1, manager->GetBrowser()->GetItemCount());
  CContentStoreItem* item = manager->GetBrowser()->GetItem(0);
  ASSERT_EQ(installed, item) << "the listing names the installed item";

  ASSERT_TRUE(content->Script("/tq7_content", "[" + OnlineServer::Reply(200, monaco, "\"hold\": true") + "]"));
  Listener download;
  ASSERT_EQ(0, item->Download(&download, false));
  // While the update runs, the application's maps list shows the update and
  // its update item the installed map.
  ASSERT_TRUE(TickUntil([&] { return content->WaitHeld(1, 5) >= 1; }));
  tq7Api::IServicesManager* api = m;
  tq7Api::IExtrasItem* shown = api->GetContentManager()->GetMapsList()->GetAt(0);
  ASSERT_NE(nullptr, shown);
  EXPECT_FALSE(shown->IsInstalled());
  tq7Api::IContentStoreItem* kept = shown->GetUpdateItem();
  ASSERT_NE(nullptr, kept);
  EXPECT_TRUE(kept->IsInstalled());
  EXPECT_EQ(folder + "Monaco_12.cmap", Narrow(kept->GetFilePath()));
  EXPECT_EQ(minor, kept->GetInstalledVersion()->minor);
  content->Release(true);
  ASSERT_TRUE(Completed(download));
  ASSERT_EQ(std::vector<int>{0}, download.codes);
  Ticks(10);
  EXPECT_EQ(nullptr, shown->GetUpdateItem()) << "the update is the installed map";
  EXPECT_TRUE(item->IsInstalled());
  EXPECT_EQ(folder + "Monaco_12.cmap", Narrow(item->GetFilePath()));
  EXPECT_EQ(monaco, shop_test::ReadFile(folder + "Monaco_12.cmap"));
  EXPECT_FALSE(std::ifstream(folder + "Monaco_12.cmap_part").good());
  EXPECT_NE(CInstalledMapsList::kNoMap, InstalledMaps()->FindMap(12));
  EXPECT_EQ(1u, InstalledMaps()->GetRegionCount());
  EXPECT_FALSE(FilesOfMap(phone, 12).empty() && FilesOfMap(card, 12).empty()) << "the map's data written anew";
  ASSERT_EQ(1, manager->GetMapsList()->Count());
  EXPECT_EQ(item, manager->FindLocalItem(int64(3) << 32 | 12));
  EXPECT_GT(RouteDuration(), 0);
}

// The content manager's live-traffic settings are the scene's while they
// live, and its list of kind 103.
TEST_F(ShopProductTest, TheContentManagersTrafficIsRegisteredWithTheScene) {
  CContentManager* manager = m->GetContentManager(true);
  ASSERT_NE(nullptr, manager);
  CSceneMgr* scene = m->GetEngine()->GetSceneMgr();
  EXPECT_EQ(nullptr, manager->GetExtrasList(CContentManager::kTraffic, false));
  tq7Api::ITraffic* traffic = manager->GetTraffic();
  ASSERT_NE(nullptr, traffic);
  EXPECT_EQ(traffic, manager->GetTraffic());
  ASSERT_NE(nullptr, scene->GetTraffic());
  EXPECT_EQ(traffic, static_cast<tq7Api::ITraffic*>(scene->GetTraffic()));
  EXPECT_EQ(static_cast<CExtrasList*>(scene->GetTraffic()), manager->GetExtrasList(CContentManager::kTraffic, false));
  EXPECT_EQ(240, traffic->GetPreferences()->GetUpdateInterval());
  EXPECT_EQ(nullptr, manager->GetExtrasList(104, true)) << "no list of another kind";
  // Released with the engine: the scene forgets them first.
  ASSERT_EQ(1, Release());
}

// The common settings' voices are the installed recorded voices, then the
// synthetic ones: a voice content file on the card is one.
TEST_F(ShopProductTest, InstalledRecordedVoicesAreVoicesOfTheSettings) {
  const std::string folder = card + "Data/AudioRes/";
  ASSERT_EQ(0, std::system(("mkdir -p '" + folder + "'").c_str()));
  const std::string file = folder + "Anna_12.vox";
  {
    std::ofstream out(file, std::ios::binary);
    out << shop_test::ContentFileBytes(4, "voice", shop_test::Record(shop_test::MonacoInfoText(), "InfoData"));
  }
  tq7Api::IVoiceList* voices = nullptr;
  ASSERT_EQ(0, m->GetCommonSettings()->GetVoices(voices));
  ASSERT_NE(nullptr, voices);
  ASSERT_GE(voices->Count(), 1);
  const tq7Api::IVoice* first = voices->GetAt(0);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(file, tq7PAString(first->GetPath().GetBuffer()).GetString());
  EXPECT_EQ(tq7Api::IVoice::eHuman, first->GetType());
  EXPECT_EQ(0, first->GetName().Compare("Monaco")) << "the item's name from its info block";
  EXPECT_STREQ("fra", first->GetLanguage().GetLanguageCode().GetStringA()) << "the info block's language";
  ASSERT_NE(nullptr, m->GetContentManager(false)) << "made for the voices";
  voices->Release();
}

// The push registration of the services manager signs with the content
// manager's session once its login has one.
TEST_F(ShopProductTest, ThePushRegistrationCarriesTheContentManagersSession) {
  auto* push = static_cast<tq7Api::WebLBS::IPushNotificationService*>(
      m->GetFeature(tq7Api::WebLBS::IPushNotificationService::kFeatureId));
  ASSERT_NE(nullptr, push);
  CContentManager* manager = m->GetContentManager(true);
  ASSERT_NE(nullptr, manager);
  EXPECT_FALSE(manager->IsSignedIn());
  ASSERT_TRUE(shop->Script("/shop_login", "[" +
                                              OnlineServer::Reply(200, std::string("\x03\x08\x00\x10\x05\x1A\x02S1\x04", 10)) +
                                              "]"));
  Listener login;
  TStringImpl account("a@b.c");
  ASSERT_EQ(0, manager->GetLoginService()->AsyncLogin(&account, &login, tq7Api::ILoginService::EAccountEmail, nullptr));
  ASSERT_TRUE(Completed(login));
  ASSERT_EQ(std::vector<int>{0}, login.codes);
  EXPECT_TRUE(manager->IsSignedIn());

  ASSERT_TRUE(shop->Script("/shop_add_push_notification",
                           "[" + OnlineServer::Reply(200, std::string("\x03\x08\x00\x04", 4)) + "]"));
  Listener registered;
  ASSERT_EQ(0, push->AsyncSetPushNotificationToken(TStringImpl("tokenA"), &registered));
  ASSERT_TRUE(Completed(registered));
  EXPECT_EQ(std::vector<int>{0}, registered.codes);
  const std::vector<wayline_test::ServerRequest> requests = shop->Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ("/shop_add_push_notification", requests.back().path);
  const std::string body = shop_test::DecodeRaw(requests.back().body);
  EXPECT_NE(std::string::npos, body.find("4: \"tokenA\"\n5: \"S1\"\n")) << body;
}

}  // namespace
