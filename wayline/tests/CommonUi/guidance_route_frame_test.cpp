// The guidance panel over the engine's own frame of a guided Andorra route:
// the engine started with the product's GL renderer on a 480 x 800 Mesa
// context over the written Andorra map, a route from Andorra la Vella to
// Encamp computed through the navigation service and driven by its
// simulation; the live guidance instruction gives the panel's texts, and the
// panel is drawn through the engine's GL renderer over the map frame.
// Picture: guidance_andorra_frame.png.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/EngineRendererGL.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/MapRes/StreetChains.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "support/camera_calls.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/TQ7CommonUi/NavGuidanceFacts.h"
#include "Engine/TQ7CommonUi/NavPanelDrawer.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "Graphics/gl_picture.h"
#include "Graphics/graphics_fixture.h"
#include "Graphics/test_fonts.h"
#include "Platform/Imaging/Offscreen.h"
#include "guided_route_frame.h"
#include "routing_service_host.h"
#include "testing/egl_headless.h"
#include "support/generated_icons.h"
#include "support/ui_text_sources.h"

namespace jsr_test {
namespace {

const int kW = 480, kH = 800;

class GuidanceRouteFrameTest : public GuidedRouteFrameHost {
 protected:
  GuidanceRouteFrameTest() : GuidedRouteFrameHost(kW, kH) {}
  void TearDown() override {
    panel.reset();
    drawer.reset();
    GuidedRouteFrameHost::TearDown();
  }
  int Grey(int x, int y) const { return int(Pixel(x, y) & 0xFF); }

  std::unique_ptr<CNavPanelDrawer> drawer;
  std::unique_ptr<CNavGuidancePanel> panel;
};

TEST_F(GuidanceRouteFrameTest, TheGuidedRouteFrameCarriesThePanel) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  DrawFrames(20);

  wayline_test::UnitTextSource texts;
  TGuidanceOptions options;
  options.turnIcon = 22032;
  options.batteryLevel = 80;
  const TGuidanceFacts facts = GuidanceFactsOf(&texts, *info, options);
  ASSERT_FALSE(facts.distanceValue.IsEmpty());
  ASSERT_FALSE(facts.arrivalValue.IsEmpty());
  EXPECT_EQ("KM/H", std::string(tq7PAString(facts.speedUnit).GetString()));

  auto* engineRenderer = static_cast<CEngineRendererGL*>(scene().GetRenderer());
  ASSERT_NE(nullptr, engineRenderer);
  COpenGLRenderer& r = engineRenderer->GL();
  // The panel's pieces in the icon database the scene reads: each a colour
  // of its own with a black top-left quarter.
  const std::vector<uint32> pieces(NavPanel::kDefaultPieces, NavPanel::kDefaultPieces + 9);
  wayline_test::GeneratedIcons icons(pieces, 56, &testing_graphics::TestScene::SyntheticIcon);
  ASSERT_TRUE(icons.ok);
  drawer.reset(new CNavPanelDrawer(&r, &scene()));
  panel.reset(new CNavGuidancePanel(&r, drawer.get()));
  panel->SetScreen(kW, kH, 240);
  panel->SetLayout(CNavGuidancePanel::eLTNavigation, 0);
  // The map frame, then the layer over it (the fade done).
  ASSERT_TRUE(gl->makeCurrent());
  glFinish();
  const std::vector<uint8_t> map = gl->readPixels();
  r.Set2DMode(true);
  ASSERT_TRUE(panel->Draw(facts, 1000));
  ASSERT_TRUE(panel->Draw(facts, 2000));
  glFinish();
  pixels = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "guidance_andorra_frame.png");

  // The panel light over the map, the distance's text dark on it; the map
  // under the middle untouched.
  const recti bg = panel->GetElement(1), dist = panel->GetElement(2);
  EXPECT_GT(Grey(bg.right - 6, bg.bottom - 4), 200);
  int ink = 0;
  for (int y = dist.top; y < dist.bottom; ++y)
    for (int x = dist.left; x < dist.right; ++x) ink += Grey(x, y) < 100;
  EXPECT_GT(ink, 30) << "the distance to the turn";
  EXPECT_EQ(testing_graphics::PixelAt(map, kW, kH, kW / 2, kH / 2), testing_graphics::PixelAt(pixels, kW, kH, kW / 2, kH / 2));
  int differs = 0;
  for (int y = 0; y < kH; y += 8)
    for (int x = 0; x < kW; x += 8)
      differs += testing_graphics::PixelAt(map, kW, kH, x, y) != testing_graphics::PixelAt(map, kW, kH, kW / 2, kH / 2);
  EXPECT_GT(differs, 100) << "the frame shows the map, not a plain surface";
  navigation().StopSimulation();
}

// In the flat view of a guided drive the street-name chains that run over
// the guided route are marked as lying on it (the labels leave them to the
// route), those beside it are not.
TEST_F(GuidanceRouteFrameTest, TheStreetChainsOnTheGuidedRouteAreMarkedInTheFlatView) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  CMapController* mc = scene().GetMapController();
  ASSERT_TRUE(mc && mc->IsFlatView());
  const CRouteDrawingData* route = scene().GetNavigationSys().GetRouteDrawingData();
  ASSERT_TRUE(route && route->GetPathLinks());
  // A closer view over the start: every shown tile is culled again.
  service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5063, 1.5218, 1200), nullptr, nullptr, -1,
                       vec2i(kW / 2, kH / 2), 0, nullptr);
  DrawFrames(5);
  ASSERT_TRUE(scene().GetNavigationSys().GetRouteDrawingData() == route) << "guidance follows the same route";
  // The route's polyline points (map units): a street link lies on the
  // route when its two ends are points of it.
  std::set<std::pair<int32, int32>> onRoute;
  const uint32 guided = scene().GetNavigationSys().GetRouteIndex();
  vec2i p;
  int32 pathLink = 0;
  for (uint32 i = 0; navigation().GetRouteDrawingPoint(guided, i, p, pathLink) == 1; ++i) onRoute.insert({p.x, p.y});
  ASSERT_GT(onRoute.size(), 10u);
  auto ends = [&](const CLink& l) {
    const vec2i& a = l.m_pPoints[0];
    const vec2i& b = l.m_pPoints[l.m_uiNumPoints - 1];
    return onRoute.count({a.x, a.y}) && onRoute.count({b.x, b.y});
  };
  ASSERT_NE(nullptr, scene().GetCurrentMap());
  // every street-name chain of the shown tiles
  auto eachChain = [&](auto&& visit) {
    for (CQTreeNode* n : scene().GetCurrentMap()->GetVisibleTiles()) {
      CRoaTileData* roads = n ? n->GetRoads() : nullptr;
      CStreetChainSet* chains = roads ? roads->GetLabelChains() : nullptr;
      if (!chains) continue;
      for (int32 k = 0; k < CStreetChainSet::kClasses; ++k)
        for (CStreetChain* c = chains->FirstChain(k); c; c = chains->NextChain(k, c)) visit(*n, *c);
    }
  };
  int marked = 0, beside = 0;
  eachChain([&](CQTreeNode& n, CStreetChain& c) {
    bool shownOnRoute = false;
    for (const CStreetChain::TLinkNode* l = c.GetLinks()->next; l != c.GetLinks(); l = l->next)
      shownOnRoute |= (l->link->m_flags & kLF_Visible) && ends(*l->link);
    EXPECT_EQ(shownOnRoute, (c.flags & CStreetChain::kOnRoute) != 0) << "tile " << n.GetTileId();
    (shownOnRoute ? marked : beside) += 1;
  });
  EXPECT_GT(marked, 0) << "streets of the route in view";
  EXPECT_GT(beside, 0) << "and streets beside it";

  // A tilted view looks no chain up on the route.
  ASSERT_TRUE(mc->SetViewMode(true, false, false));
  service->SetTiltAngle(30.0);
  DrawFrames(5);
  ASSERT_FALSE(mc->IsFlatView());
  int culled = 0, stillMarked = 0;
  eachChain([&](CQTreeNode&, CStreetChain& c) {
    ++culled;
    stillMarked += (c.flags & CStreetChain::kOnRoute) != 0;
  });
  EXPECT_GT(culled, 0);
  EXPECT_EQ(0, stillMarked);
  navigation().StopSimulation();
}

// The simulated drive's frame: the route ahead of the vehicle drawn in its
// colour (0xFF2020E0 as the map takes it: red 0xE0), the vehicle in view and
// the navigation display following it. While the scene does not follow the
// vehicle (a screen over the running simulation), the vehicle drives on and
// the display makes no camera moves; when the scene follows again, it does.
// Picture: simulated_drive_andorra.png.
TEST_F(GuidanceRouteFrameTest, TheSimulatedDrivesCameraStaysWhileTheSceneDoesNotFollowTheVehicle) {
  ASSERT_NE(nullptr, StartGuidedRoute());
  CNavigationSys& nav = scene().GetNavigationSys();
  CMapController* camera = scene().GetMapController();
  ASSERT_NE(nullptr, camera);
  Frames(20);
  testing_graphics::DumpFramebuffer(*gl, "simulated_drive_andorra.png");
  // The route east of the vehicle (Andorra la Vella towards Encamp), none
  // of its colour in the map's south-west corner.
  auto routePixels = [&](const recti& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const uint32 p = Pixel(x, y);
        const int red = int(p & 0xFF), green = int(p >> 8 & 0xFF), blue = int(p >> 16 & 0xFF);
        n += red > 150 && green < 90 && blue < 90;
      }
    return n;
  };
  EXPECT_GT(routePixels(recti(0, 0, kW, kH)), 300) << "the route shows";
  EXPECT_EQ(0, routePixels(recti(0, kH / 2 + 100, kW / 2, kH))) << "nothing of it south-west";
  const vec2i vehicle = nav.GetArrow()->GetMapPosition();
  EXPECT_TRUE(camera->IsPointVisible(vehicle)) << "the vehicle is in view";
  EXPECT_GT(wayline_test::SeenCameraCalls().follows, 0) << "the display follows the vehicle";

  scene().ClearFollowFlag();
  const int32 moves = wayline_test::SeenCameraCalls().follows;
  for (int i = 0; i < 10; ++i) Tick(950);
  DrawFrames(2);
  const vec2i later = nav.GetArrow()->GetMapPosition();
  EXPECT_FALSE(later.x == vehicle.x && later.y == vehicle.y) << "the vehicle drove on";
  EXPECT_EQ(moves, wayline_test::SeenCameraCalls().follows) << "no camera move";

  scene().SetFollowFlags();
  for (int i = 0; i < 3; ++i) Tick(950);
  DrawFrames(2);
  EXPECT_GT(wayline_test::SeenCameraCalls().follows, moves);
  navigation().StopSimulation();
}

}  // namespace
}  // namespace jsr_test
