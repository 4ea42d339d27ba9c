// The controller's scene side over the engine's own scene manager: strings,
// density, icons, units, clock and maker come from the scene and the
// device, and a frame the scene draws carries the instruction layer in one
// text batch after the map.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <cutils/properties.h>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Graphics/NavInstructions/Scene/SceneAdapter.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "../Camera/camera_fixture.h"
#include "engine_fixture.h"
#include "support/journaled_nav_layout.h"
#include "support/nav_instructions_doubles.h"
#include "support/recording_speech.h"

namespace engine_test {
namespace {

std::string Narrow(const tq7PWString& w) { return std::string(tq7PAString(w).GetString()); }


using Layout = wayline_test::JournaledNavLayout;

class NavInstructionsSceneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(MakeEngine());
    // The controller's landmark stores reach the engine's store manager
    // through the services manager.
    CStaticData::SetServicesManager(&manager);
    setenv("ANDROID_PROPERTY_DIR", (root + "/properties").c_str(), 1);
    std::ofstream(phone + "Data/Res/MapStyle.xml")
        << "<EMIStatusText>\n  <resolution screenWidth=\"480\" screenHeight=\"640\" corner=\"1\" x=\"0\" y=\"0\" "
           "width=\"100\" height=\"20\" keepRatio=\"0\" />\n</EMIStatusText>\n";
    adapter.reset(new CNavInstructionsSceneAdapter(scene()));
  }
  void TearDown() override {
    adapter.reset();
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
    CStaticData::SetServicesManager(nullptr);
    CDisplayStyleProducer::Release();
    unsetenv("ANDROID_PROPERTY_DIR");
    EngineTest::TearDown();
  }
  // The controller wired to the scene through the adapter, started, with
  // the scene's current map service as its one map service.
  CNavInstructionsRenderer* Controller(tq7Api::IMapService* ms) {
    CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
    services.reset(new wayline_test::OneMapServices(ms, 480, 640));
    TNavInstructionsServices s = wayline_test::Neighbours(adapter.get(), services.get(), &navigation, &layout);
    c->SetServices(s);
    c->OnMapServiceCreated(ms);
    EXPECT_TRUE(c->Initialize());
    adapter->Connect(c);
    return c;
  }
  std::unique_ptr<CNavInstructionsSceneAdapter> adapter;
  std::unique_ptr<wayline_test::OneMapServices> services;
  wayline_test::IdleNavigation navigation;
  Layout layout;
};

TEST_F(NavInstructionsSceneTest, TheScenesOwnAnswersComeThrough) {
  const wchar* text = scene().GetUIString(2);
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(Narrow(tq7PWString(text)), Narrow(adapter->GetUIString(2)));
  EXPECT_TRUE(adapter->GetUIString(-1).IsEmpty());
  ASSERT_TRUE(adapter->HasLabelManager());
  labels().SetDpi(254);
  EXPECT_EQ(254.0, adapter->GetDpi());
  EXPECT_EQ(0, adapter->GetUnitSystem());
  const int64 t = adapter->NowMs();
  FakeClock::Advance(1500);
  EXPECT_EQ(t + 1500, adapter->NowMs());
  EXPECT_TRUE(adapter->GetManufacturer().IsEmpty());
  ASSERT_EQ(0, property_set("ro.product.manufacturer", "Zunder"));
  EXPECT_EQ("Zunder", Narrow(adapter->GetManufacturer()));
  EXPECT_FALSE(adapter->IsWorldMapShown());
  scene().GetWorldMap().worldView = true;
  EXPECT_TRUE(adapter->IsWorldMapShown());
  EXPECT_EQ(0xFFFFFFFFu, adapter->GetIconTextureId(-3, 16, 16));
  EXPECT_EQ(0, adapter->GetAudioState()) << "no speech output on this device";
  // An output that is not busy: speech can be output.
  wayline_test::IdleOutput output;
  scene().GetJSRServer()->GetAudio()->SetOutput(&output);
  EXPECT_EQ(1, adapter->GetAudioState());
  output.busy = true;
  EXPECT_EQ(0, adapter->GetAudioState());
  scene().GetJSRServer()->GetAudio()->SetOutput(nullptr);
}

// A place the scene's tilted view shows beyond its horizon line (type 6)
// is behind the horizon for the controller's bubble; in front of it, or in
// a view looking straight down, it is not.
TEST_F(NavInstructionsSceneTest, APlaceIsBehindTheHorizonOfTheTiltedView) {
  AttachView();
  CMapController& mc = controller();
  C3DCamera& cam = mc.GetCamera();
  const vec3i eye = cam.GetPosition();
  cam.SetPositionS(eye.x, 3000 * 32, eye.z, nullptr, true);
  camera_test::Turn(cam, 45, 0);
  cam.Set3DMode();
  mc.UpdateView(false);
  ASSERT_FALSE(mc.IsFlatView());
  // Places along the view, from the near edge of what it shows to twice as
  // far as its far edge, in degrees.
  const vec2i* f = mc.GetFootprint().pts;
  const double nx = (f[0].x + f[3].x) / 2.0, ny = (f[0].y + f[3].y) / 2.0;
  const double fx = (f[1].x + f[2].x) / 2.0, fy = (f[1].y + f[2].y) / 2.0;
  int behind = 0, before = 0;
  for (int k = 0; k <= 40; ++k) {
    const vec2i p(int32(std::lround(nx + (fx - nx) * k / 20)), int32(std::lround(ny + (fy - ny) * k / 20)));
    const bool hidden = mc.IsPointBeyondHorizon(p, 6);
    (hidden ? behind : before) += 1;
    EXPECT_EQ(hidden, adapter->IsPlaceBeyondHorizon(p.y / 100000.0, p.x / 100000.0)) << k;
  }
  ASSERT_GT(behind, 0) << "the far part of the view lies beyond the horizon";
  ASSERT_GT(before, 0);
  const vec2i farEdge(int32(std::lround(fx)), int32(std::lround(fy)));
  camera_test::Turn(cam, 90, 0);
  cam.SetFlatMode();
  mc.UpdateView(false);
  EXPECT_FALSE(adapter->IsPlaceBeyondHorizon(farEdge.y / 100000.0, farEdge.x / 100000.0));
}

TEST_F(NavInstructionsSceneTest, TheRouteTypeIsTheOneOfTheFollowedRoute) {
  EXPECT_EQ(0, adapter->GetCurrentRouteType()) << "no navigation service";
  CJSRClient* client = scene().GetJSRServer()->GetClient();
  CNavigationService* service = client->GetNavigationService(true);
  // Route 5 of driving mode 2.
  CRoutingEngine* engine = CRoutingEngine::Create();
  ASSERT_NE(nullptr, engine);
  engine->SetRouteType(2, 0);
  ASSERT_TRUE(wayline_test::AdoptEngine(*service, 5, -1, engine));
  EXPECT_EQ(0, adapter->GetCurrentRouteType()) << "no route followed";
  scene().GetNavigationSys().SetRoutingObj(nullptr, 5, client, 0xFFFFFFFFu);
  EXPECT_EQ(2, adapter->GetCurrentRouteType());
  scene().GetNavigationSys().SetRoutingObj(nullptr, CNavigationSys::kNoRoute, nullptr, 0xFFFFFFFFu);
  EXPECT_EQ(0, adapter->GetCurrentRouteType());
  wayline_test::DisownEngine(*service, 5);
  CRoutingEngine::Destroy(engine);
}

TEST_F(NavInstructionsSceneTest, TheSceneDrawsTheLayerInOneTextBatchAfterTheMap) {
  TestView& view = AttachView(4);
  tq7Api::IMapService* shown = static_cast<tq7Api::IMapService*>(&view.service);
  EXPECT_EQ(shown, adapter->GetDrawnMapService()) << "the scene's current map service";
  CNavInstructionsRenderer* c = Controller(shown);
  EXPECT_EQ(static_cast<tq7Api::ITQ7UICustomization*>(c), scene().GetNavInstructions());
  Ticks(4);
  const std::vector<std::string> frame = OneFrame();
  auto at = [&frame](const std::string& l) { return std::find(frame.begin(), frame.end(), l) - frame.begin(); };
  const auto item = at("NavLayout::DrawItem 26");
  ASSERT_LT(item, long(frame.size())) << "the style's status text is handed on";
  // The layer's batch: begun after the states are on, ended once, after the item.
  long begin = -1, end = -1;
  for (long i = item; i >= 0 && begin < 0; --i)
    if (frame[size_t(i)] == "CFontManagerHW::BeginTextBatch") begin = i;
  for (size_t i = size_t(item); i < frame.size() && end < 0; ++i)
    if (frame[i] == "CFontManagerHW::EndTextBatch") end = long(i);
  ASSERT_GE(begin, 0);
  ASSERT_GE(end, 0);
  int batches = 0;
  for (long i = begin; i <= end; ++i) batches += frame[size_t(i)] == "CFontManagerHW::BeginTextBatch";
  EXPECT_EQ(1, batches);
  EXPECT_LT(at("CSurfaceRenderer::EndFrame 0 0"), begin) << "over the drawn map";
  EXPECT_LT(at("CNavigationSys::DrawSymbols"), begin) << "over the guidance symbols";
  EXPECT_EQ("CRenderer::DisableState 352", frame[size_t(end + 1)]);
  adapter->Disconnect();
  EXPECT_EQ(nullptr, scene().GetNavInstructions());
}

}  // namespace
}  // namespace engine_test
