// The engine fixture on a host GL context: the engine starts with the GL
// renderer of the product (its maker named by the GL library) on an
// 800 x 480 surfaceless Mesa context, the fonts installed as resource files,
// and the Andorra map written from the OSM extract installed as a map of
// the scene. Frame() ticks the engine until the map manager has the visible
// tiles loaded and a frame drawn, and reads the pixels back. The resource
// folders hold an icon database with a solid-colour icon for the icon of
// each point-of-interest category (wayline_test::GeneratedIcons::PixelOf).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/EngineRendererGL.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "ApiImpl/product_root.h"
#include "Graphics/gl_picture.h"
#include "Graphics/graphics_fixture.h"
#include "Graphics/test_fonts.h"
#include "OsmMap.h"
#include "engine_fixture.h"
#include "support/world_around_andorra.h"

namespace engine_test {

// The extract's streets with its areas and line features (forests, waters,
// rivers) and its settlements and points of interest, as a map of the
// device holds them.
inline const osmroads::Network& AndorraNetwork() {
  static osmroads::Network net = [] {
    const std::string path = std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf";
    osmroads::Network n = osmroads::Read(path);
    n.features = osmroads::ReadFeatures(path);
    n.places = osmroads::ReadPlaces(path);
    return n;
  }();
  return net;
}

class EngineGLTest : public EngineTest {
 protected:
  static constexpr int kWidth = 800, kHeight = 480;
  static constexpr uint32 kAndorra = 20;
  static constexpr int kSettleFrames = 4;

  void SetUp() override {
    gl.reset(new testing_support::HeadlessGL(kWidth, kHeight));
    ASSERT_TRUE(gl->ok()) << gl->error();
    context.reset(new testing_graphics::HeadlessContext(gl.get(), kWidth, kHeight));
    manager.SetGLContext(context.get());
    rendererMaker = &CEngineRendererGL::Make;
    EngineTest::SetUp();
    CEngineRendererGL::NameAsEngineRenderer();
    InstallFonts(phone + "Data/Res/");
    InstallFonts(card + "Data/Res/");
    for (const std::string& base : {phone, card})
      ASSERT_TRUE(apiimpl_test::WriteIconDb(base + "Data/Res/Icon.db", PoiCategoryIcons()));
    wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", wwm_test::WorldAroundAndorra::Build());
  }
  // The engine connected to the online services whose list lies at the
  // address, once the installed maps were reloaded from their map list.
  bool ConnectToServices(const std::string& address) {
    CCommonSettingsImpl& settings = engine->GetCommonSettings();
    settings.SetServicesDirectory(address.c_str());
    const int reloads = log().Count("Multi map files caches size");
    settings.SetAllowConnection(true);
    return TickUntil([&] {
      return engine->IsOffboardConnected() && log().Count("Multi map files caches size") > reloads;
    });
  }
  void TearDown() override {
    EngineTest::TearDown();
    manager.SetGLContext(nullptr);
    context.reset();
    gl.reset();
  }
  // The icons of the point-of-interest categories and the settlements'
  // markers (6027 to 6033), each once.
  static std::vector<uint32> PoiCategoryIcons() {
    std::vector<uint32> ids;
    for (uint32 c = 0; c <= 89; ++c) ids.push_back(uint32(CStaticData::GetPoiCategoryResId(c)));
    for (uint32 id = 6027; id <= 6033; ++id) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
  }
  // DejaVu as the font resources of the resource root.
  static void InstallFonts(const std::string& res) { testing_graphics::TestFonts::CopyInto(res); }
  // Writes the Andorra map (the fixture's map, Andorra's network when none
  // was set) into the maps root: installed on the device once the maps list
  // is read after it.
  void WriteAndorra() {
    if (!map) map.reset(new osmmap::OsmMap(AndorraNetwork()));
    map->WriteTo(MapsRoot());
    writtenMaps.insert(kAndorra);
  }
  // Starts the engine, writes the Andorra map into the maps root and
  // attaches an 800 x 480 view showing it (on the engine made before when
  // makeEngine is false).
  bool StartOverAndorra(bool makeEngine = true) {
    if (makeEngine && !MakeEngine()) return false;
    WriteAndorra();
    TestView& v = AttachView(kAndorra, true, kWidth, kHeight);
    // the view's render styles (road widths of the zoom level)
    engine->SaveViewState(v.record, false);
    v.record.renderStyleMgr = v.styles();
    engine->LoadViewState(v.record, kAndorra);
    engine->StartRendering(0);
    return engine->GetRenderer() != nullptr;
  }
  CEngineRendererGL& glRenderer() { return *static_cast<CEngineRendererGL*>(engine->GetRenderer()); }
  // Puts the camera over a map point at an altitude, north up.
  void LookAt(int32 x, int32 y, float altitude) {
    controller().MoveCameraTo(vec2i(x, y), altitude, true);
    scene().SetRedrawFlags(3);
  }
  // Ticks until a frame was drawn with every visible tile loaded (at most
  // maxTicks ticks); the pixels of the last frame are read back.
  bool Frame(int maxTicks = 400) {
    bool loaded = false;
    for (int i = 0; i < maxTicks && !loaded; ++i) {
      scene().SetRedrawFlags(3);
      CMapService* shown = engine->GetJSRServer() ? engine->GetJSRServer()->GetCurrentMapService() : nullptr;
      const int drawn = shown ? shown->framesDrawn : 0;
      Tick(50);
      loaded = shown && shown->framesDrawn > drawn && shown->GetTilesInViewStatus(false) == 0;
    }
    // a few more frames: the loaded tiles' vertex buffers come from the
    // renderer's builder thread, the labels from the loaded tiles
    for (int i = 0; i < kSettleFrames; ++i) {
      scene().SetRedrawFlags(3);
      Tick(50);
    }
    pixels = gl->readPixels();
    return loaded;
  }
  // Pixel (x, y) from the top-left corner as 0xBBGGRR.
  uint32 Pixel(int x, int y) const { return testing_graphics::PixelAt(pixels, kWidth, kHeight, x, y); }

  std::unique_ptr<testing_support::HeadlessGL> gl;
  std::unique_ptr<testing_graphics::HeadlessContext> context;
  std::unique_ptr<osmmap::OsmMap> map;
  std::vector<uint8_t> pixels;
};

}  // namespace engine_test
