// The instruction layer of one frame drawn on Mesa's llvmpipe: a navigation
// layout that fills each element the controller hands it with the element's
// colour over a plain background, for the map, navigation and step-by-step
// styles. The frames are read back (each element where its style puts it)
// and written as pictures (layer_map.png, layer_navigation.png,
// layer_step_by_step.png).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Platform/Periphery/ApiString.h"
#include "gl_picture.h"
#include "support/flat_nav_layout.h"
#include "support/gl_nav_scene.h"
#include "support/installed_services_manager.h"
#include "support/nav_instructions_doubles.h"
#include "support/stores_services_manager.h"
#include "testing/egl_headless.h"

namespace {

namespace fs = std::filesystem;
// The style rectangles written in SetUp are in pixels of this frame, so changing the size means
// revisiting them: the status bar at y 760 with height 40 ends exactly at 800.
constexpr int kW = 480, kH = 800;

using wayline_test::FlatNavLayout;
using wayline_test::FlatQuads;
using wayline_test::GLNavScene;
using wayline_test::KindColour;

using wayline_test::StyleElement;

class LayerPictureTest : public testing_platform::PlatformTest {
 protected:
  // A failed ASSERT returns from here at once, yet gtest still runs TearDown, so the teardown has
  // to cope with a half-built fixture.
  void SetUp() override {
    // (The controller's landmark stores need a store manager.)
    ASSERT_TRUE(wayline_test::InstallServicesManager(&stores));
    testing_platform::PlatformTest::SetUp();
    // The context comes before the first GL call; glGetString and the quads' Init below both
    // depend on it.
    gl.reset(new testing_support::HeadlessGL(kW, kH));
    ASSERT_TRUE(gl->ok()) << gl->error();
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_TRUE(renderer && std::strstr(renderer, "llvmpipe")) << (renderer ? renderer : "no renderer");
    ASSERT_TRUE(quads.Init());
    scene.blendOnContext = true;
    // The process id keeps test processes running at the same time out of each other's folder,
    // which TearDown deletes whole.
    root = fs::path(::testing::TempDir()) / ("navlayer_" + std::to_string(::getpid()));
    fs::create_directories(root / "Data" / "Res");
    const std::string r = root.string() + "/";
    // Each byte becomes one UTF-16 unit, which holds for ASCII paths only.
    std::u16string w(r.begin(), r.end());
    tq7PSystem::Get()->SetPaths(w.c_str(), uint32(w.size()), false, nullptr, 0, false);
    // (The controller's settings store keeps its file under the root.)
    fs::create_directories(root / "settings");
    const tq7ApiImpl::TStringImpl settings((root / "settings").string().c_str());
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(&settings);
    // The map: the compass and the position; guidance: the next turn, its
    // distance, the lanes and the street; step by step: the instruction card.
    Write("MapStyle.xml", StyleElement("EMICompass", 400, 20, 60, 60) + StyleElement("EMIGpsArrow", 200, 560, 80, 80));
    Write("StatusStyle.xml", StyleElement("EMIStatusTextBgr", 0, 760, 480, 40));
    Write("StatusStyle_AR.xml", StyleElement("EMIStatusTextBgr", 0, 700, 480, 100));
    Write("NavigationStyle_AR.xml", StyleElement("EMINextTurn", 0, 0, 60, 60));
    Write("RouteInfoStyle.xml", StyleElement("EMIRouteInstructions", 0, 0, 480, 100));
    // Two columns: the turn (y 0 to 160) and its distance (160 to 220) on the left, the lanes (0
    // to 90) and street (90 to 160) from x 160 to the right edge.
    Write("NavigationStyle.xml", StyleElement("EMINextTurn", 0, 0, 160, 160) +
                                     StyleElement("EMIDistanceToNextTurn", 0, 160, 160, 60) +
                                     StyleElement("EMILaneInformationBgr", 160, 0, 320, 90) +
                                     StyleElement("EMINextStreetName", 160, 90, 320, 70));
    Write("NavigationStyle_StepByStep.xml", StyleElement("EMIRouteInstructionBgr", 20, 20, 440, 200) +
                                                StyleElement("EMILeftArrow", 20, 240, 80, 80) +
                                                StyleElement("EMIRightArrow", 380, 240, 80, 80));
    c = CNavInstructionsRenderer::GetInstance();
    TNavInstructionsServices s = wayline_test::Neighbours(&scene, &services, &navigation, &layout);
    c->SetServices(s);
    c->OnMapServiceCreated(&map);
    ASSERT_TRUE(c->Initialize());
    scene.drawn = &map;
  }
  // The renderer is released while the GL context still exists, and the settings folder is unset
  // before the directory holding it is removed. The error_code overload keeps a failed removal
  // from throwing.
  void TearDown() override {
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
    CDisplayStyleProducer::Release();
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
    gl.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
    testing_platform::PlatformTest::TearDown();
  }
  // The installed manager is a member of this fixture, so it is taken out before the fixture is
  // destroyed, after its stores are dropped.
  void BeforeShutdown() override {
    stores.DropStores();
    wayline_test::RemoveServicesManager();
  }
  wayline_test::StoresServicesManager stores;
  // The stream is a temporary, so the file is flushed and closed when the statement ends. The
  // folder must already exist.
  void Write(const std::string& name, const std::string& text) { std::ofstream(root / "Data" / "Res" / name) << text; }
  // One frame over a plain grey background.
  std::vector<uint8_t> Frame() {
    glViewport(0, 0, kW, kH);
    glClearColor(0.5f, 0.5f, 0.5f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    c->PreOverlay();
    c->Overlay();
    glFinish();
    return gl->readPixels();
  }
  // The colour at a screen point (top-left origin) as 0xFFRRGGBB.
  static uint32 At(const std::vector<uint8_t>& px, int x, int y) {
    // GL rows run bottom-up, so y is flipped: (5, 5) reads row 794, byte offset (794 * 480 + 5) *
    // 4 = 1524500.
    const uint8_t* p = px.data() + (size_t(kH - 1 - y) * kW + size_t(x)) * 4;
    return 0xFF000000u | uint32(p[0]) << 16 | uint32(p[1]) << 8 | p[2];
  }
  // Compares the three colour bytes and ignores alpha. The tolerance of 2 absorbs rounding: a
  // clear to 0.5 is 127.5 and may read back as 127 or 128, against 0x80.
  static bool Near(uint32 a, uint32 b) {
    for (int k = 0; k < 3; ++k)
      if (std::abs(int(a >> (8 * k) & 0xFF) - int(b >> (8 * k) & 0xFF)) > 2) return false;
    return true;
  }
  // Every handed element shows its colour at its centre; the given point is background.
  void ExpectElements(const std::vector<uint8_t>& px, const std::vector<int32>& kinds, int bx, int by) {
    std::map<int32, FlatNavLayout::TItem> items;
    // Keyed by kind, so a later item replaces an earlier one of the same kind and the count below
    // is 0 or 1.
    for (const auto& i : layout.queued) items[i.kind] = i;
    for (int32 k : kinds) {
      ASSERT_EQ(1u, items.count(k)) << "kind " << k;
      const auto& i = items[k];
      // The centre comes from the queued rectangle, not the style file; an item at 400, 20 sized
      // 60 by 60 is sampled at (430, 50).
      EXPECT_TRUE(Near(KindColour(k), At(px, i.x + i.w / 2, i.y + i.h / 2))) << "kind " << k;
    }
    EXPECT_TRUE(Near(0xFF808080u, At(px, bx, by))) << std::hex << At(px, bx, by);
  }

  std::unique_ptr<testing_support::HeadlessGL> gl;
  // Built with the size alone, as no context exists yet; SetUp calls Init once there is one.
  FlatQuads quads{kW, kH};
  fs::path root;
  GLNavScene scene{254};
  wayline_test::IdleMapService map;
  wayline_test::OneMapServices services{&map, kW, kH};
  wayline_test::IdleNavigation navigation;
  FlatNavLayout layout{quads};
  // Borrowed from the singleton, and null if SetUp stops early, which is why TearDown asks
  // HasInstance instead.
  CNavInstructionsRenderer* c = nullptr;
};

// All three frames share one renderer, and the first uses the style in place after Initialize.
TEST_F(LayerPictureTest, EachStyleDrawsItsElementsWhereItPlacesThem) {
  std::vector<uint8_t> px = Frame();
  ExpectElements(px, {cui::EMICompass, cui::EMIGpsArrow}, 100, 300);
  testing_graphics::DumpFramebuffer(*gl, "layer_map.png");

  c->SetDisplayStyleKind(eDSKNavigation, &map);
  px = Frame();
  ExpectElements(px, {cui::EMINextTurn, cui::EMIDistanceToNextTurn, cui::EMILaneInformationBgr, cui::EMINextStreetName},
                 240, 400);
  // A centre sample cannot show where an element begins, so this point sits just inside the
  // corner.
  EXPECT_TRUE(Near(KindColour(cui::EMINextTurn), At(px, 5, 5))) << "the turn panel starts at the top left";
  // The left column ends at 160 + 60 = 220, so y 225 must already be background.
  EXPECT_TRUE(Near(0xFF808080u, At(px, 5, 225))) << "and ends below its distance";
  testing_graphics::DumpFramebuffer(*gl, "layer_navigation.png");

  c->SetDisplayStyleKind(eDSKStepByStep, &map);
  px = Frame();
  // The background point lies under the card, which ends at y 220, and between the arrows, which
  // leave x 100 to 380 free.
  ExpectElements(px, {cui::EMIRouteInstructionBgr, cui::EMILeftArrow, cui::EMIRightArrow}, 240, 280);
  testing_graphics::DumpFramebuffer(*gl, "layer_step_by_step.png");
  // The count runs across the whole test, one for each Frame call, so another frame would change
  // the expected number.
  EXPECT_EQ(3, scene.batches) << "one text batch a frame";
}

}  // namespace
