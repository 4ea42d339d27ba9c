// The town drawn by the product's GL renderer on a Mesa context while its
// tiles are only on the loopback map service: the frames drawn while the
// service holds the tiles the view asked for show none of the town; once the
// service sends them the view draws the town's streets and areas. Both
// frames go to the pictures folder of the build.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Graphics/EngineRendererGL.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "gl_picture.h"
#include "graphics_fixture.h"
#include "test_fonts.h"
#include "testing/egl_headless.h"
#include "town_online_host.h"

namespace apiimpl_test {
namespace {

const int kWidth = 480, kHeight = 480;

class OnlineMapPictureTest : public TownOnlineHost {
 protected:
  void SetUp() override {
    gl.reset(new testing_support::HeadlessGL(kWidth, kHeight));
    ASSERT_TRUE(gl->ok()) << gl->error();
    context.reset(new testing_graphics::HeadlessContext(gl.get(), kWidth, kHeight));
    rendererMaker = &CEngineRendererGL::Make;
    ProductHost::SetUp();
    CEngineRendererGL::NameAsEngineRenderer();
    StartTown();
  }
  void BeforeProduct(const std::string& base) override { testing_graphics::TestFonts::CopyInto(base + "Data/Res/"); }
  void TearDown() override {
    StopTown();
    ProductHost::TearDown();
    context.reset();
    gl.reset();
  }
  // n frames of the engine, each redrawn, and the pixels read back.
  std::vector<uint8_t> Frames(int n) {
    for (int i = 0; i < n; ++i) {
      scene().SetRedrawFlags(3);
      wayline_test::FakeClock::Advance(50);
      timer.Tick();
    }
    return gl->readPixels();
  }

  std::unique_ptr<testing_support::HeadlessGL> gl;
  std::unique_ptr<testing_graphics::HeadlessContext> context;
};

TEST_F(OnlineMapPictureTest, TheTownIsDrawnOnceTheTilesTheViewAskedForArrive) {
  // The first tile reply is held until the frames without the town are read.
  GoOnline(TilesReply("\"hold\": true") + ", " + TilesReply());
  CMapService* view = AttachedView(context.get());
  ASSERT_NE(nullptr, view);
  CJSRServer* host = engine->GetJSRServer();
  const uint32 id = town.options.mapId;
  ASSERT_EQ(1, view->SetMap(id));
  ASSERT_TRUE(TickUntil([&] { return view->GetMapId() == id; })) << "the map file fetched";
  host->SetCurrentMapService(view);
  ASSERT_EQ(0, view->StartRendering(false, nullptr));
  const double lat = (kNorth + kSouth) / 2 / 100000.0, lon = (kWest + kEast) / 2 / 100000.0;
  view->SetCenterEx(tq7ApiImpl::TCoordinates(lat, lon, 2500), nullptr, nullptr, -1,
                    vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  const std::vector<uint8_t> before = Frames(10);
  testing_graphics::DumpFramebuffer(*gl, "online_town_tiles_asked.png");
  ASSERT_EQ(1, server->WaitHeld(1)) << "the view's frames asked for its tiles";
  CQTMapMgr* map = scene().GetCurrentMap();
  ASSERT_NE(nullptr, map);
  ASSERT_FALSE(map->AreVisibleTilesComplete());

  server->Release(true);
  ASSERT_TRUE(TickUntil([&] {
    Frames(1);
    return map->AreVisibleTilesComplete();
  }));
  const std::vector<uint8_t> after = Frames(10);
  testing_graphics::DumpFramebuffer(*gl, "online_town_tiles_drawn.png");
  int changed = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      changed += testing_graphics::PixelAt(before, kWidth, kHeight, x, y) !=
                 testing_graphics::PixelAt(after, kWidth, kHeight, x, y);
  EXPECT_GT(changed, kWidth * kHeight / 100) << "the town's streets and areas are drawn";
  host->SetCurrentMapService(nullptr);
  view->Release();
}

}  // namespace
}  // namespace apiimpl_test
