// The Monaco map bought through the product start and then shown with a car
// route across it: the engine starts with the product's GL renderer on a
// 480 x 480 Mesa context, the user signs in at the loopback shop, lists the
// maps catalogue and downloads Monaco from the content server; a route from
// Fontvieille to Monte Carlo is computed on the new map and drawn by a map
// service of the engine. Pixels are read back at the route's links and
// beside it. Picture: shop_route_monaco.png. Then the common UI's maps
// catalogue over the same engine: opened after the network question,
// Monaco downloaded from it, and the map service's frame of Monaco before
// and after. Picture: catalogue_download.png.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Graphics/EngineRendererGL.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/TQ7CommonUi/AsyncCallRunner.h"
#include "Engine/TQ7CommonUi/AsyncOp.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiMapsManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Graphics/gl_picture.h"
#include "Graphics/graphics_fixture.h"
#include "Graphics/test_fonts.h"
#include "shop_product_fixture.h"
#include "testing/egl_headless.h"
#include "support/catalogue_host.h"

namespace {

using namespace shop_product;

const int kSize = 480;
// The route's fill (red in the lowest byte) and border.
const uint32 kFill = 0xFF2020E0u, kBorder = 0xFF101060u;

bool Near(uint32 a, uint32 b, int tolerance) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(int((a >> (8 * k)) & 0xFF) - int((b >> (8 * k)) & 0xFF)) > tolerance) return false;
  return true;
}

class ShopPictureTest : public ShopProductTest {
 protected:
  ShopPictureTest() { rendererMaker = &CEngineRendererGL::Make; }
  // The GL side named and the test fonts in the resource roots before the
  // engine starts; the host's context given to the start.
  void BeforeStart() override {
    gl.reset(new testing_support::HeadlessGL(kSize, kSize));
    ASSERT_TRUE(gl->ok()) << gl->error();
    context.reset(new testing_graphics::HeadlessContext(gl.get(), kSize, kSize));
    tq7Api::IServicesManager::SetHostGLContext(context.get());
    CEngineRendererGL::NameAsEngineRenderer();
    for (const std::string& res : {phone + "Data/Res/", card + "Data/Res/"})
      testing_graphics::TestFonts::CopyInto(res);
  }
  void TearDown() override {
    routes.Clear();
    ShopProductTest::TearDown();
    tq7Api::IServicesManager::SetHostGLContext(nullptr);
    context.reset();
    gl.reset();
  }
  // Signs in, lists the maps catalogue and downloads Monaco: its item.
  CContentStoreItem* BuyMonaco() {
    CContentManager* manager = m->GetContentManager(true);
    CContentStoreItem* item = manager ? SignInAndListMonaco(manager) : nullptr;
    EXPECT_TRUE(content->Script("/tq7_content", "[" + OnlineServer::Reply(200, MonacoRegion()) + "]"));
    Listener download;
    if (!item || item->Download(&download, false) != 0 || !Completed(download) ||
        download.codes != std::vector<int>{0})
      return nullptr;
    return item;
  }
  // The resource files a map service's start looks for: those missing are
  // made empty.
  void MakeResourceFiles() {
    for (const char* f : {"atm_128.stx", "Fonts.chf", "Font.sys", "Icon.db"}) {
      const std::string path = phone + "Data/Res/" + f;
      if (!std::ifstream(path.c_str()).good()) std::ofstream(path.c_str(), std::ios::binary).flush();
    }
  }
  // Redraws and ticks n frames, then reads the pixels back.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      m->GetEngine()->GetSceneMgr()->SetRedrawFlags(3);
      Ticks(1);
    }
    pixels = gl->readPixels();
  }
  uint32 Pixel(int x, int y) const { return testing_graphics::PixelAt(pixels, kSize, kSize, x, y); }

  std::unique_ptr<testing_support::HeadlessGL> gl;
  std::unique_ptr<testing_graphics::HeadlessContext> context;
  std::vector<uint8_t> pixels;
  tq7ApiImpl::CRouteListImpl routes;
};

TEST_F(ShopPictureTest, ARouteIsDrawnOnTheMapBoughtFromTheShop) {
  CContentStoreItem* item = BuyMonaco();
  ASSERT_NE(nullptr, item);
  ASSERT_TRUE(item->IsInstalled());
  ASSERT_GE(InstalledMaps()->FindMapIndex(12), 0);

  tq7Api::IRoutePreferences* car = nullptr;
  tq7Api::IRoutingService* routing = nullptr;
  ASSERT_EQ(0, m->Produce(car));
  ASSERT_EQ(0, m->Produce(routing));
  CNavigationService* nav = static_cast<CNavigationService*>(routing);
  tq7ApiImpl::CLandmarkListImpl waypoints;
  AddPoint(waypoints, "Fontvieille", 43.7316, 7.4167);
  AddPoint(waypoints, "Monte Carlo", 43.7396, 7.4277);
  wayline_test::ProgressRecorder done;
  ASSERT_EQ(0, nav->CalculateRoute(routes, waypoints, *car, &done, 1));
  ASSERT_TRUE(TickUntil([&] { return done.Count("NotifyComplete") == 1; }));
  ASSERT_GE(routes.GetCount(), 1u);
  const uint32 id = routes.GetRoute(0)->GetRouteId();

  MakeResourceFiles();
  tq7Api::IMapService* shownService = nullptr;
  ASSERT_EQ(0, m->Produce(shownService, nullptr));
  CMapService* service = static_cast<CMapService*>(shownService);
  ASSERT_EQ(0, service->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(1, service->SetMap(12));
  m->GetJSRServer()->SetCurrentMapService(service);
  ASSERT_EQ(0, service->StartRendering(false, nullptr));
  service->SetCenterEx(tq7ApiImpl::TCoordinates(43.7356, 7.4222, 2500), nullptr, nullptr, -1,
                       vec2i(kSize / 2, kSize / 2), 0, nullptr);
  Frames(30);
  const std::vector<uint8_t> without = pixels;
  tq7ApiImpl::CRoutesCollection& shown = *service->GetRoutesCollection();
  ASSERT_EQ(0, shown.AddRoute(*routes.GetRoute(0), kFill, kBorder, kFill, 0, -1, nullptr, 0, 0, 0));
  nav->UpdateRouteDrawingsStyle();
  nav->UpdateRouteDrawingsState();
  Frames(6);
  testing_graphics::DumpFramebuffer(*gl, "shop_route_monaco.png");

  // The route's fill at the middles of its links in view, none there before
  // the route was shown; the map drawn round it (not one colour).
  CRouteDrawingData* drawing = nav->GetRoute(id);
  ASSERT_NE(nullptr, drawing);
  CRoutingEngine* engine = nav->GetRouteInstanceData(id);
  ASSERT_NE(nullptr, engine);
  int checked = 0, filled = 0, filledBefore = 0;
  for (int32 k = 0; k < engine->GetPathLinkSize(); ++k) {
    uint32 count = 0;
    int32 flags = 0;
    const vec2i* p = drawing->GetRouteLinkPoints(k, count, flags);
    if (!p || count < 2) continue;
    const vec2i a = p[count / 2 - 1 + (count % 2)], b = p[count / 2];
    vec2i s(-1, -1);
    service->WorldToScreen(s, tq7ApiImpl::TCoordinates((a.y + b.y) / 2.0 / 100000.0, (a.x + b.x) / 2.0 / 100000.0));
    if (s.x < 4 || s.y < 4 || s.x >= kSize - 4 || s.y >= kSize - 4) continue;
    ++checked;
    filled += Near(Pixel(s.x, s.y), kFill, 12);
    filledBefore += Near(testing_graphics::PixelAt(without, kSize, kSize, s.x, s.y), kFill, 12);
  }
  EXPECT_GE(checked, 3);
  EXPECT_GE(filled, checked * 7 / 10) << filled << " of " << checked;
  EXPECT_EQ(0, filledBefore);
  int fillPixels = 0, background = 0;
  const uint32 corner = testing_graphics::PixelAt(without, kSize, kSize, 2, 2);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      fillPixels += Near(Pixel(x, y), kFill, 12);
      background += Near(testing_graphics::PixelAt(without, kSize, kSize, x, y), corner, 2);
    }
  EXPECT_GT(fillPixels, 100);
  EXPECT_LT(fillPixels, kSize * kSize / 5);
  EXPECT_LT(background, kSize * kSize * 95 / 100) << "the map's streets and areas are drawn";

  service->StopRendering();
  m->GetJSRServer()->SetCurrentMapService(nullptr);
  shown.Clear();
  service->Release();
  m->Release(routing);
  m->Release(car);
}

using wayline_test::CatalogueHost;

TEST_F(ShopPictureTest, TheMapDownloadedThroughTheCommonUiCatalogueIsDrawn) {
  CContentManager* manager = m->GetContentManager(true);
  ASSERT_NE(nullptr, manager);
  ASSERT_TRUE(shop->Script(
      "/shop_login", "[" + OnlineServer::Reply(200, std::string("\x03\x08\x00\x10\x05\x1A\x02S1\x04", 10)) + "]"));
  Listener login;
  TStringImpl account("a@b.c");
  ASSERT_EQ(0, manager->GetLoginService()->AsyncLogin(&account, &login, tq7Api::ILoginService::EAccountEmail, nullptr));
  ASSERT_TRUE(Completed(login));

  // The map service over Monaco before the map is there: the world map's
  // land only.
  MakeResourceFiles();
  tq7Api::IMapService* shownService = nullptr;
  ASSERT_EQ(0, m->Produce(shownService, nullptr));
  CMapService* service = static_cast<CMapService*>(shownService);
  ASSERT_EQ(0, service->AttachRenderingArea(context.get(), 0));
  m->GetJSRServer()->SetCurrentMapService(service);
  ASSERT_EQ(0, service->StartRendering(false, nullptr));
  const tq7ApiImpl::TCoordinates monaco(43.7356, 7.4222, 2500);
  service->SetCenterEx(monaco, nullptr, nullptr, -1, vec2i(kSize / 2, kSize / 2), 0, nullptr);
  Frames(20);
  const std::vector<uint8_t> before = pixels;

  // The common UI's maps manager over the engine's content manager.
  tq7CommonUi::CTQ7CommonUiNetworkProvider provider;
  provider.OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eWifi, tq7Api::INetworkListener::eNoProxy,
                                     nullptr, 0);
  CatalogueHost host;
  // The host's UI listener, as the bridge gives it to the screen controller.
  const bool hadController = CNavInstructionsRenderer::HasInstance();
  CNavInstructionsRenderer::GetInstance()->SetUiListener(&host);
  {
    tq7CommonUi::CTQ7CommonUiMapsManager maps;
    maps.SetContentManager(manager);
    maps.SetNetworkProvider(&provider);
    maps.SetObserver(&host);
    ASSERT_TRUE(maps.Initialize());
    const std::string& bytes = MonacoRegion();
    std::string record = shop_test::MonacoText();
    record.replace(record.find("size: 5000"), 10, "size: " + std::to_string(bytes.size()));
    ASSERT_TRUE(shop->Script("/shop_list_items_catalog", "[" + OnlineServer::Reply(200, "") + "]"));
    ASSERT_TRUE(shop->Script("/shop_list_catalog", "[" + OnlineServer::Reply(200, shop_test::Record(record)) + "]"));
    tq7Api::IMapsCatalog* root = maps.OpenMapsCatalog();
    ASSERT_NE(nullptr, root);
    root->Open();
    ASSERT_TRUE(TickUntil([&] { return !host.results.empty(); }));
    EXPECT_EQ(1, host.questions);
    ASSERT_EQ(std::vector<int32_t>{0}, host.results);
    ASSERT_EQ(1, root->GetItemsCount());
    EXPECT_EQ("Monaco", Narrow(root->GetItem(0)->GetName()));
    ASSERT_TRUE(content->Script("/tq7_content", "[" + OnlineServer::Reply(200, bytes) + "]"));
    ASSERT_TRUE(root->StartItemDownload(0));
    ASSERT_TRUE(TickUntil([&] {
      return InstalledMaps()->FindMapIndex(12) >= 0 && host.available > 0 && AsyncOpGroup::LiveGroups() == 0;
    }));
    EXPECT_TRUE(root->GetItem(0)->IsInstalled());
    ASSERT_EQ(1, maps.GetLocalMapsCount());
    maps.SetObserver(nullptr);
    maps.CloseMapsCatalog();
    AsyncCallRunner::Destroy();
  }
  CNavInstructionsRenderer::GetInstance()->SetUiListener(nullptr);
  if (!hadController) CNavInstructionsRenderer::GetInstance()->Release(true);
  ExtrasDownloadManager::Release();
  AsyncCallRunner::SetContentStore(nullptr);

  // The downloaded map under the same view: its streets and areas.
  ASSERT_EQ(1, service->SetMap(12));
  service->SetCenterEx(monaco, nullptr, nullptr, -1, vec2i(kSize / 2, kSize / 2), 0, nullptr);
  Frames(20);
  testing_graphics::DumpFramebuffer(*gl, "catalogue_download.png");
  const uint32 land = testing_graphics::PixelAt(before, kSize, kSize, kSize / 2, kSize / 2);
  int plainBefore = 0, plainAfter = 0, changed = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      plainBefore += Near(testing_graphics::PixelAt(before, kSize, kSize, x, y), land, 2);
      plainAfter += Near(Pixel(x, y), land, 2);
      changed += !Near(Pixel(x, y), testing_graphics::PixelAt(before, kSize, kSize, x, y), 8);
    }
  EXPECT_GT(plainBefore, kSize * kSize * 8 / 10) << "one land colour before the download";
  EXPECT_LT(plainAfter, plainBefore - kSize * kSize / 20) << "streets and areas drawn after it";
  EXPECT_GT(changed, kSize * kSize / 20);

  service->StopRendering();
  m->GetJSRServer()->SetCurrentMapService(nullptr);
  service->Release();
}

}  // namespace
