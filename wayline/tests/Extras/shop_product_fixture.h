// The shop through the product start, shared by the shop's product tests:
// a product root over a world map whose land round the principality is
// Monaco's country, the loopback shop (HTTPS, the test authority) named as
// service 4 and the content server as service 8.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/ApiImpl/Traffic.h"
#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Extras/ContentManager.h"
#include "ExtrasManagerApi.h"
#include "LoginApi.h"
#include "TrafficApi.h"
#include "WebLBSApi.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "OsmMap.h"
#include "OsmRoads.h"
#include "Platform/Internet/DownloadManager.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/TQ7Platform.h"
#include "shop_fixtures.h"
#include "shop_tls.h"
#include "support/extras_list_observers.h"
#include "support/monaco_region.h"
#include "support/online_server.h"
#include "support/recording_progress.h"
#include "support/services_list_reply.h"

namespace shop_product {

using tq7ApiImpl::TStringImpl;
using wayline_test::OnlineServer;

using Listener = wayline_test::RecordingProgress;

inline std::string Narrow(const tq7PWString& s) { return tq7PAString(s).GetString(); }
inline std::string Narrow(const tq7Api::IString* s) {
  return s ? Narrow(tq7PWString(s->GetBuffer(), uint32(s->GetLength()))) : std::string("(null)");
}

using ListWatcher = wayline_test::ExtrasListWatcher;

using wayline_test::MonacoRegion;

// The files under root whose names begin with "<mapId>_" (the map's online
// data: its map files and tile caches).
inline std::vector<std::string> FilesOfMap(const std::string& root, uint32_t mapId) {
  std::vector<std::string> found;
  const std::string prefix = std::to_string(mapId) + "_";
  std::error_code error;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root, error))
    if (e.is_regular_file() && e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path().string());
  return found;
}

inline void AddPoint(tq7Api::IList<tq7Api::ILandmark>& list, const char* name, double lat, double lon) {
  CJSRLandmark l;
  l.SetName(TStringImpl(name));
  l.SetPosition(lat, lon);
  ASSERT_EQ(0, list.Add(l));
}

// The product over a world map whose land round the principality is
// Monaco's country (a route's map is found by the country at its
// waypoints); no map is installed.
class ShopProductTest : public wayline_test::ProductHost {
 protected:
  static void SetUpTestSuite() {
    certDir = shop_test::StartTlsSuite(false);
    ASSERT_FALSE(certDir.empty());
  }
  static void TearDownTestSuite() { EXPECT_TRUE(shop_test::EndTlsSuite(certDir)); }
  void SetUp() override {
    ProductHost::SetUp();
    ASSERT_TRUE(apiimpl_test::FillProductRoot(phone));
    ASSERT_TRUE(apiimpl_test::FillProductRoot(card));
    wwm_test::Writer w;
    wwm_test::Area land;
    land.cls = uint8_t(CountryIndexFromIso3("MCO"));
    land.count = 5;
    land.stored = {{735000, 4368000}, {750000, 4368000}, {750000, 4380000}, {735000, 4380000}};
    w.blocks[wwm_test::Writer::kLands][0][20] = wwm_test::AreaRecord(land);
    wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", w.Build());
    BeforeStart();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(0, StartProduct());
    m = Manager();
    ASSERT_NE(nullptr, m);
    if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
    HttpEngine::SetCertificateAuthorities((certDir + "/cert.pem").c_str());
    shop.reset(new OnlineServer({"--cert", certDir + "/cert.pem", "--key", certDir + "/key.pem"}));
    content.reset(new OnlineServer());
    ASSERT_NE(0, shop->Port());
    ASSERT_NE(0, content->Port());
    Connect();
  }
  void TearDown() override {
    Release();
    shop.reset();
    content.reset();
    HttpEngine::SetCertificateAuthorities(nullptr);
    ProductHost::TearDown();
  }
  // What a fixture readies in the product root before the engine starts.
  virtual void BeforeStart() {}
  // The directory (the content server) names the shop as service 4 (plain
  // http: it is reached over https all the same) and itself as service 8.
  void Connect() {
    const std::string shopHttp = "http://127.0.0.1:" + std::to_string(shop->Port());
    const std::string list = wayline_test::Record(4, shopHttp) + wayline_test::Record(8, content->Base());
    ASSERT_TRUE(content->Script("/services_list", "[" + OnlineServer::Reply(200, list) + "]"));
    CCommonSettingsImpl& settings = m->GetEngine()->GetCommonSettings();
    settings.SetServicesDirectory(content->Base().c_str());
    tq7Platform::GetDownloadManager()->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
    settings.SetAllowConnection(true);
    ASSERT_TRUE(TickUntil([&] { return settings.GetServicesList().IsLoaded(); }));
  }
  // A few ticks of the host's timer service (calls posted for later run).
  void Ticks(int n) {
    int k = 0;
    TickUntil([&] { return ++k > n; });
  }
  bool Completed(const Listener& l) {
    return TickUntil([&] { return !l.codes.empty(); });
  }
  CInstalledMapsList* InstalledMaps() { return m->GetEngine()->GetSceneMgr()->GetInstalledMaps(); }
  // Downloads the Monaco region into the item's partial file and pauses
  // once half bytes are there (the download reports -34).
  void PauseHalfWay(CContentStoreItem* item, size_t half) {
    ASSERT_TRUE(content->Script("/tq7_content", "[" + OnlineServer::Reply(200, MonacoRegion(), "\"hold_after\": " +
                                                                                      std::to_string(half)) + "]"));
    Listener paused;
    ASSERT_EQ(0, item->Download(&paused, false));
    ASSERT_TRUE(TickUntil([&] { return item->GetDownloadedSize() == int64(half); }));
    ASSERT_EQ(0, item->Pause(true));
    ASSERT_TRUE(Completed(paused));
    content->Release(true);
    EXPECT_EQ(std::vector<int>{-34}, paused.codes);
  }
  // Signs in to the shop ("S1") and lists the maps catalogue: the Monaco
  // item of the listing (its size that of the written region), null when
  // a step fails.
  CContentStoreItem* SignInAndListMonaco(CContentManager* manager) {
    shop->Clear();
    EXPECT_TRUE(shop->Script(
        "/shop_login", "[" + OnlineServer::Reply(200, std::string("\x03\x08\x00\x10\x05\x1A\x02S1\x04", 10)) + "]"));
    Listener login;
    TStringImpl account("a@b.c");
    if (manager->GetLoginService()->AsyncLogin(&account, &login, tq7Api::ILoginService::EAccountEmail, nullptr) != 0 ||
        !Completed(login) || login.codes != std::vector<int>{0})
      return nullptr;
    std::string record = shop_test::MonacoText();
    record.replace(record.find("size: 5000"), 10, "size: " + std::to_string(MonacoRegion().size()));
    EXPECT_TRUE(shop->Script("/shop_list_catalog", "[" + OnlineServer::Reply(200, shop_test::Record(record)) + "]"));
    Listener listing;
    CContentStoreBrowser* browser = manager->GetBrowser();
    if (browser->OpenRootCatalog(3, &listing) != 0 || !Completed(listing) || listing.codes != std::vector<int>{0})
      return nullptr;
    for (int32 i = 0; i < browser->GetItemCount(); ++i)
      if (Narrow(browser->GetItem(i)->GetName()) == "Monaco") return browser->GetItem(i);
    return nullptr;
  }
  // The duration of a car route from Fontvieille to Monte Carlo, 0 when none
  // is made.
  int32 RouteDuration() {
    tq7Api::IRoutePreferences* car = nullptr;
    tq7Api::IRoutingService* routing = nullptr;
    EXPECT_EQ(0, m->Produce(car));
    EXPECT_EQ(0, m->Produce(routing));
    int32 duration = 0;
    if (car && routing) {
      tq7ApiImpl::CRouteListImpl routes;
      tq7ApiImpl::CLandmarkListImpl waypoints;
      AddPoint(waypoints, "Fontvieille", 43.7316, 7.4167);
      AddPoint(waypoints, "Monte Carlo", 43.7396, 7.4277);
      wayline_test::ProgressRecorder done;
      CNavigationService* nav = static_cast<CNavigationService*>(routing);
      if (nav->CalculateRoute(routes, waypoints, *car, &done, 1) == 0 &&
          TickUntil([&] { return done.Count("NotifyComplete") == 1; }) && routes.GetCount() >= 1)
        duration = routes.GetRoute(0)->GetDuration();
    }
    if (routing) m->Release(routing);
    if (car) m->Release(car);
    return duration;
  }

  tq7Api::CServicesManager* m = nullptr;
  static inline std::string certDir;
  std::unique_ptr<OnlineServer> shop, content;
};

}  // namespace shop_product
