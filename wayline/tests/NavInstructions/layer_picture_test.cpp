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
#include "support/installed_services_manager.h"
#include "support/nav_instructions_doubles.h"
#include "support/stores_services_manager.h"
#include "testing/egl_headless.h"

namespace {

namespace fs = std::filesystem;
constexpr int kW = 480, kH = 800;

// A colour per element kind (0xAARRGGBB), strong enough to tell apart.
uint32 KindColour(int32 kind) {
  static const uint32 colours[] = {0xFF2E7D32u, 0xFF1565C0u, 0xFFEF6C00u, 0xFF6A1B9Au, 0xFFC62828u,
                                   0xFF00838Fu, 0xFFF9A825u, 0xFF4E342Eu, 0xFFAD1457u, 0xFF283593u,
                                   0xFF558B2Fu, 0xFF00695Cu, 0xFFFF8F00u};
  return colours[uint32(kind) % 13];
}

// Fills rectangles in screen pixels (top-left origin) with a flat colour.
class FlatQuads {
 public:
  bool Init() {
    const char* vs =
        "attribute vec2 p; uniform vec2 screen;"
        "void main() { gl_Position = vec4(p.x / screen.x * 2.0 - 1.0, 1.0 - p.y / screen.y * 2.0, 0.0, 1.0); }";
    const char* fs = "precision mediump float; uniform vec4 colour; void main() { gl_FragColor = colour; }";
    m_program = glCreateProgram();
    for (auto [type, src] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
      GLuint sh = glCreateShader(type);
      glShaderSource(sh, 1, &src, nullptr);
      glCompileShader(sh);
      GLint ok = 0;
      glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
      if (!ok) return false;
      glAttachShader(m_program, sh);
      glDeleteShader(sh);
    }
    glBindAttribLocation(m_program, 0, "p");
    glLinkProgram(m_program);
    GLint linked = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    return linked != 0;
  }
  void Fill(int32 x, int32 y, int32 w, int32 h, uint32 argb) {
    const float v[] = {float(x), float(y), float(x + w), float(y), float(x), float(y + h), float(x + w), float(y + h)};
    glUseProgram(m_program);
    glUniform2f(glGetUniformLocation(m_program, "screen"), float(kW), float(kH));
    glUniform4f(glGetUniformLocation(m_program, "colour"), float(argb >> 16 & 0xFF) / 255.f,
                float(argb >> 8 & 0xFF) / 255.f, float(argb & 0xFF) / 255.f, float(argb >> 24) / 255.f);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, v);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  ~FlatQuads() {
    if (m_program) glDeleteProgram(m_program);
  }

 private:
  GLuint m_program = 0;
};

// The navigation layout of the frame: queues the elements, fills them at the
// end of the frame.
class GLNavLayout : public CTQ7NavLayoutMgr {
 public:
  explicit GLNavLayout(FlatQuads& q) : m_quads(q) {}
  void SetDisplayMode(int32) override {}
  bool IsARToggleBlocked() override { return false; }
  void PrepareFrame() override { queued.clear(); }
  void DrawItem(int32 kind, int32, int32, int32 x, int32 y, int32 w, int32 h, int32) override {
    if (w > 0 && h > 0) queued.push_back({kind, x, y, w, h});
  }
  void FinishFrame() override {
    for (const TItem& i : queued) m_quads.Fill(i.x, i.y, i.w, i.h, KindColour(i.kind));
  }
  struct TItem {
    int32 kind, x, y, w, h;
  };
  std::vector<TItem> queued;

 private:
  FlatQuads& m_quads;
};

class GLScene : public INavInstructionsScene {
 public:
  double GetDpi() override { return 254; }
  bool HasLabelManager() override { return true; }
  tq7PWString GetUIString(int32) override { return tq7PWString(); }
  int32 GetUnitSystem() override { return 0; }
  void EnableRenderStates(uint32 s) override {
    if (s & 0x100) glEnable(GL_BLEND);
  }
  void DisableRenderStates(uint32 s) override {
    if (s & 0x100) glDisable(GL_BLEND);
  }
  void BeginTextBatch() override { ++batches; }
  void EndTextBatch() override {}
  uint32 GetIconTextureId(int32, int32, int32) override { return 0; }
  tq7Api::IMapService* GetDrawnMapService() override { return drawn; }
  bool HasNavigationService() override { return true; }
  int32 GetCurrentRouteType() override { return 0; }
  int32 GetAudioState() override { return 0; }
  int64 NowMs() override { return 1000; }
  tq7PWString GetManufacturer() override { return tq7PWString(); }
  bool IsApplicationControllerActive() override { return false; }
  void CreateMenuController(int32) override {}
  tq7Api::IMapService* drawn = nullptr;
  int32 batches = 0;
};

using wayline_test::StyleElement;

class LayerPictureTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    // (The controller's landmark stores need a store manager.)
    ASSERT_TRUE(wayline_test::InstallServicesManager(&stores));
    testing_platform::PlatformTest::SetUp();
    gl.reset(new testing_support::HeadlessGL(kW, kH));
    ASSERT_TRUE(gl->ok()) << gl->error();
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_TRUE(renderer && std::strstr(renderer, "llvmpipe")) << (renderer ? renderer : "no renderer");
    ASSERT_TRUE(quads.Init());
    root = fs::path(::testing::TempDir()) / ("navlayer_" + std::to_string(::getpid()));
    fs::create_directories(root / "Data" / "Res");
    const std::string r = root.string() + "/";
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
  void TearDown() override {
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
    CDisplayStyleProducer::Release();
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
    gl.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
    testing_platform::PlatformTest::TearDown();
  }
  void BeforeShutdown() override {
    stores.DropStores();
    wayline_test::RemoveServicesManager();
  }
  wayline_test::StoresServicesManager stores;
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
    const uint8_t* p = px.data() + (size_t(kH - 1 - y) * kW + size_t(x)) * 4;
    return 0xFF000000u | uint32(p[0]) << 16 | uint32(p[1]) << 8 | p[2];
  }
  static bool Near(uint32 a, uint32 b) {
    for (int k = 0; k < 3; ++k)
      if (std::abs(int(a >> (8 * k) & 0xFF) - int(b >> (8 * k) & 0xFF)) > 2) return false;
    return true;
  }
  // Every handed element shows its colour at its centre; the given point is background.
  void ExpectElements(const std::vector<uint8_t>& px, const std::vector<int32>& kinds, int bx, int by) {
    std::map<int32, GLNavLayout::TItem> items;
    for (const auto& i : layout.queued) items[i.kind] = i;
    for (int32 k : kinds) {
      ASSERT_EQ(1u, items.count(k)) << "kind " << k;
      const auto& i = items[k];
      EXPECT_TRUE(Near(KindColour(k), At(px, i.x + i.w / 2, i.y + i.h / 2))) << "kind " << k;
    }
    EXPECT_TRUE(Near(0xFF808080u, At(px, bx, by))) << std::hex << At(px, bx, by);
  }

  std::unique_ptr<testing_support::HeadlessGL> gl;
  FlatQuads quads;
  fs::path root;
  GLScene scene;
  wayline_test::IdleMapService map;
  wayline_test::OneMapServices services{&map, kW, kH};
  wayline_test::IdleNavigation navigation;
  GLNavLayout layout{quads};
  CNavInstructionsRenderer* c = nullptr;
};

TEST_F(LayerPictureTest, EachStyleDrawsItsElementsWhereItPlacesThem) {
  std::vector<uint8_t> px = Frame();
  ExpectElements(px, {cui::EMICompass, cui::EMIGpsArrow}, 100, 300);
  testing_graphics::DumpFramebuffer(*gl, "layer_map.png");

  c->SetDisplayStyleKind(eDSKNavigation, &map);
  px = Frame();
  ExpectElements(px, {cui::EMINextTurn, cui::EMIDistanceToNextTurn, cui::EMILaneInformationBgr, cui::EMINextStreetName},
                 240, 400);
  EXPECT_TRUE(Near(KindColour(cui::EMINextTurn), At(px, 5, 5))) << "the turn panel starts at the top left";
  EXPECT_TRUE(Near(0xFF808080u, At(px, 5, 225))) << "and ends below its distance";
  testing_graphics::DumpFramebuffer(*gl, "layer_navigation.png");

  c->SetDisplayStyleKind(eDSKStepByStep, &map);
  px = Frame();
  ExpectElements(px, {cui::EMIRouteInstructionBgr, cui::EMILeftArrow, cui::EMIRightArrow}, 240, 280);
  testing_graphics::DumpFramebuffer(*gl, "layer_step_by_step.png");
  EXPECT_EQ(3, scene.batches) << "one text batch a frame";
}

}  // namespace
