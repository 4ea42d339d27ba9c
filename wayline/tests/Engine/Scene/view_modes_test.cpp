// Scene view modes: the navigation colour scheme loaded from
// "Navigation.lgd" while navigating and given back afterwards, the
// navigation render style below 1500, the map layers switch, the start-up
// flight, the globe switch and augmented reality.
#include <cfloat>
#include <cmath>
#include <fstream>

#include "support/plain_label.h"
#include "../engine_fixture.h"

namespace engine_test {
namespace {

std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class ViewModeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(MakeEngine());
    view = &AttachView();
    view->record.renderStyleMgr = &styles;
    engine->SaveViewState(view->record, false);
    engine->LoadViewState(view->record, 1);
  }
  void TearDown() override {
    view->record.renderStyleMgr = nullptr;
    EngineTest::TearDown();
  }
  std::string SchemeFile() const { return phone + "Data/Res/Navigation.lgd"; }
  // A scheme file written by the colour scheme itself.
  void WriteScheme() {
    MakeFile(SchemeFile());
    tq7ApiImpl::TStringImpl path(SchemeFile().c_str());
    ASSERT_EQ(CColorScheme::kOk, view->layers.GetColorScheme().Save(path, true));
  }
  // Where the running camera animation ends (map units, y the altitude).
  vec3d FlightEnd() {
    CCameraAnimation* a = controller().GetAnimation();
    if (!a || a->GetKeyframeCount() < 1) return vec3d(-1, -1, -1);
    return a->GetKeyframe(a->GetKeyframeCount() - 1).position;
  }
  TestView* view = nullptr;
  CRenderStyleMgr styles;
};

// A scheme file put aside for the built-in look is not what navigation
// gives back: the built-in look in force before comes back.
TEST_F(ViewModeTest, NavigationGivesBackTheBuiltInLookThatWasInForce) {
  WriteScheme();
  CColorScheme& schemes = view->layers.GetColorScheme();
  auto roadColour = [&] {
    uint32 colour = 0;
    EXPECT_EQ(0, view->layers.Current(CLayerMgr::eRoads, 0).At(CLayer::eColor0, 0)->currentValue.GetUnsigned(colour));
    return colour;
  };
  const uint32 builtIn = roadColour();
  const uint32 own = builtIn ^ 0x00FFFFFFu;
  ASSERT_TRUE(view->layers.SetLayerColor(CLayerMgr::eRoads, 0, false, own, CLayer::eColor0));
  const std::string user = phone + "Data/Res/User.lgd";
  MakeFile(user);
  tq7ApiImpl::TStringImpl path(user.c_str());
  ASSERT_EQ(CColorScheme::kOk, schemes.Save(path, true));
  ASSERT_EQ(CColorScheme::kOk, schemes.Load(path));
  ASSERT_EQ(own, roadColour());
  schemes.LoadDefault();
  ASSERT_EQ(builtIn, roadColour());
  SetNavigating(true);
  scene().UpdateNavigationScheme();
  ASSERT_TRUE(scene().IsNavSchemeActive());
  EXPECT_TRUE(scene().GetPreviousScheme().IsEmpty());
  SetNavigating(false);
  scene().UpdateNavigationScheme();
  EXPECT_FALSE(scene().IsNavSchemeActive());
  EXPECT_EQ(builtIn, roadColour()) << "not the file loaded before the built-in look";
  // a scheme file in force is given back as such
  ASSERT_EQ(CColorScheme::kOk, schemes.Load(path));
  SetNavigating(true);
  scene().UpdateNavigationScheme();
  EXPECT_EQ(W(user), std::u16string(scene().GetPreviousScheme().GetString()));
  SetNavigating(false);
  scene().UpdateNavigationScheme();
  EXPECT_EQ(own, roadColour());
}

TEST_F(ViewModeTest, TheNavigationSchemeComesAndGoesWithNavigation) {
  WriteScheme();
  SetNavigating(true);
  scene().UpdateNavigationScheme();
  EXPECT_TRUE(scene().IsNavSchemeActive());
  // the scheme to go back to is the one in force before
  EXPECT_TRUE(scene().GetPreviousScheme().IsEmpty());
  EXPECT_EQ(W(SchemeFile()), std::u16string(view->layers.GetColorScheme().GetName().GetBuffer()));
  // once active it is not loaded again
  scene().UpdateNavigationScheme();
  EXPECT_TRUE(scene().IsNavSchemeActive());
  SetNavigating(false);
  scene().UpdateNavigationScheme();
  EXPECT_FALSE(scene().IsNavSchemeActive());
  // the application's preference keeps the user's scheme
  view->service.m_bUseMapColorSchemeDuringNavigation = true;
  SetNavigating(true);
  scene().UpdateNavigationScheme();
  EXPECT_FALSE(scene().IsNavSchemeActive());
  // and so does augmented reality
  view->service.m_bUseMapColorSchemeDuringNavigation = false;
  view->service.m_bAugmentedRealityMode = true;
  scene().UpdateNavigationScheme();
  EXPECT_FALSE(scene().IsNavSchemeActive());
}

TEST_F(ViewModeTest, ADamagedOrMissingSchemeFileLeavesThePresentScheme) {
  // the user's own scheme is in force
  const std::string user = phone + "Data/Res/User.lgd";
  MakeFile(user);
  tq7ApiImpl::TStringImpl userPath(user.c_str());
  ASSERT_EQ(CColorScheme::kOk, view->layers.GetColorScheme().Save(userPath, true));
  ASSERT_EQ(CColorScheme::kOk, view->layers.GetColorScheme().Load(userPath));
  SetNavigating(true);
  scene().UpdateNavigationScheme();  // no file
  EXPECT_FALSE(scene().IsNavSchemeActive());
  MakeFile(SchemeFile());
  std::ofstream(SchemeFile(), std::ios::binary) << "not a colour scheme at all, just text";
  const std::u16string before(view->layers.GetColorScheme().GetName().GetBuffer());
  scene().UpdateNavigationScheme();
  EXPECT_FALSE(scene().IsNavSchemeActive());
  EXPECT_EQ(before, std::u16string(view->layers.GetColorScheme().GetName().GetBuffer()));
  EXPECT_TRUE(scene().GetPreviousScheme().IsEmpty());
  // a good file later is taken, and the user's scheme comes back after navigation
  WriteScheme();
  scene().UpdateNavigationScheme();
  EXPECT_TRUE(scene().IsNavSchemeActive());
  EXPECT_EQ(W(user), std::u16string(scene().GetPreviousScheme().GetString()));
  SetNavigating(false);
  scene().UpdateNavigationScheme();
  EXPECT_EQ(W(user), std::u16string(view->layers.GetColorScheme().GetName().GetBuffer()));
}

TEST_F(ViewModeTest, TheNavigationStyleFollowsTheWishAndTheAltitude) {
  // no scheme file: the style alone
  struct Step {
    bool navigating;
    float altitude;
    bool changed, style;
  } steps[] = {{true, 1000, true, true}, {true, 1400, false, true}, {true, 1600, true, false},
               {true, 1500, true, true}, {false, 1000, true, false}};
  for (const Step& s : steps) {
    SetNavigating(s.navigating);
    C3DCamera& camera = controller().GetCamera();
    const vec3i p = camera.GetPosition();
    camera.SetPositionS(p.x, int32(s.altitude * 32), p.z, nullptr, false);
    ASSERT_FLOAT_EQ(s.altitude, controller().GetAltitude());
    EXPECT_EQ(s.changed, scene().UpdateNavigationScheme()) << s.altitude;
    EXPECT_EQ(s.style, styles.IsNavigationView()) << s.altitude;
  }
}

TEST_F(ViewModeTest, HidingTheMapLayersDropsTheSelection) {
  CJSRLandmark l;
  l.SetName(u"Museum");
  view->record.infoTool->SetSelectedLandmark(&l);
  scene().ShowMapLayers();
  EXPECT_TRUE(scene().ShowsMapLayers());
  scene().HideMapLayers();
  EXPECT_FALSE(scene().ShowsMapLayers());
  EXPECT_FALSE(view->record.infoTool->HasSelectedLandmark());
  scene().ShowMapLayers();
  EXPECT_TRUE(scene().ShowsMapLayers());
}

TEST_F(ViewModeTest, SatelliteModesSwitchTheImageryAndClearTheLabels) {
  const uint32 start = scene().GetSatelliteMode();
  ASSERT_EQ(0u, start);
  labels().AddLabel(new PlainLabel(65, 1, 1));
  // the present mode: nothing at all
  size_t mark = Mark();
  scene().SetSatelliteMode(0);
  EXPECT_TRUE(Since(mark).empty());
  EXPECT_EQ(1u, labels().GetLabels().size());
  // the imagery starts with mode 2, stays with 3, is released with 0
  struct Step {
    uint32 mode;
    bool imageryMade;
  } steps[] = {{2, true}, {3, true}, {0, true}, {7, true}};
  // every change gives the flat world squares back, to be read anew
  CWorldData& world = scene().GetWorldMap().data;
  const recti everywhere(-18000000, -9000000, 17999999, 8999999);
  for (const Step& s : steps) {
    ASSERT_TRUE(world.Culling(everywhere));
    ASSERT_FALSE(world.Visible().empty()) << s.mode;
    scene().SetSatelliteMode(s.mode);
    EXPECT_EQ(s.mode, scene().GetSatelliteMode());
    EXPECT_EQ(s.imageryMade, scene().GetWorldMap().satellite != nullptr) << s.mode;
    EXPECT_TRUE(world.Visible().empty()) << s.mode;
    EXPECT_TRUE(labels().GetLabels().empty());
  }
}

TEST_F(ViewModeTest, WithAMapTheStartUpFlightComesFromTheFarWestToThePresentAltitude) {
  CMapController& mc = controller();
  const float altitude = mc.GetAltitude();
  ASSERT_TRUE(scene().StartUpAnimation());
  EXPECT_TRUE(mc.IsStartUpFlight());
  EXPECT_NEAR(altitude, FlightEnd().y, 1e-3 * altitude);
  EXPECT_EQ(0, log().Count("IMSICountryCode"));
  EXPECT_TRUE(scene().GetZoomAction().running);
}

TEST_F(ViewModeTest, TheMapLayersFollowTheDetailLevelAndTheLoadedTiles) {
  // The detail threshold is the level at which the base map fits the
  // screen: from there in the map's layers show.
  const int32 limit = controller().GetLevelLimit();
  ASSERT_NE(CMapController::kUnset, limit);
  ASSERT_GT(limit, int32(CMapController::kMinLevel));
  const float atLimit = controller().GetLevelValue(limit), aboveLimit = controller().GetLevelValue(limit - 1);
  struct Case {
    uint32 variant;
    float altitude;
    bool loaded, shown;
  } cases[] = {
      {0, 1500, true, true},        // the detail level reached
      {0, 1500, false, false},      // tiles still loading
      {0, atLimit, true, true},     // the base map fits the screen
      {0, aboveLimit, true, false},  // one level higher: the world map
      {0, 10000000, true, false},   // high above
      {48, 10000000, false, true},  // this variant always shows them
  };
  CQTMapMgr* map = scene().GetCurrentMap();
  ASSERT_NE(nullptr, map);
  ASSERT_GT(map->GetRows() * map->GetColumns(), 0u);
  // a top-level tile whose header is still to be read: the tiles load
  CQTreeNode* first = map->GetGridNode(0, 0);
  ASSERT_NE(nullptr, first);
  const bool unread = !first->IsHeaderRead();
  auto setLoaded = [&](bool loaded) {
    if (loaded)
      first->ClearStatus(kTS_HeaderUnread);
    else
      first->SetStatus(kTS_HeaderUnread);
  };
  for (const Case& c : cases) {
    tq7Platform::SetAppVariant(c.variant);
    controller().SetZoomValue(c.altitude);
    setLoaded(c.loaded);
    EXPECT_EQ(c.shown, scene().CanShowMapLayers()) << c.variant << " " << c.altitude << c.loaded;
    scene().UpdateMapLayersShown();
    EXPECT_EQ(c.shown, scene().ShowsMapLayers()) << c.variant << " " << c.altitude << c.loaded;
  }
  tq7Platform::SetAppVariant(0);
  // the start of rendering looks again
  controller().SetZoomValue(1500);
  setLoaded(true);
  engine->StartRendering(0);
  EXPECT_TRUE(scene().ShowsMapLayers());
  setLoaded(false);
  engine->StartRendering(0);
  EXPECT_FALSE(scene().ShowsMapLayers());
  setLoaded(!unread);
}

TEST_F(ViewModeTest, TheGlobeSwitchFliesToTheGlobeUnlessTheMapModeIsChosen) {
  ASSERT_TRUE(controller().SetViewMode(true, false, false));  // the 3-D view
  ASSERT_EQ(0, controller().GetCamera().GetMode());
  labels().AddLabel(new PlainLabel(65, 1, 1));
  EXPECT_TRUE(scene().SetGlobeMode(true));
  EXPECT_TRUE(scene().IsGlobeMode());
  EXPECT_TRUE(scene().GetWorldMap().sphere.IsActive());
  EXPECT_TRUE(labels().GetLabels().empty());
  // the camera flies up to the globe altitude, ending straight down
  CMapController& mc = controller();
  EXPECT_TRUE(mc.IsFreeViewMode());
  EXPECT_NEAR(mc.GetGlobeAltitude(), mc.GetAnimationTo().y, 1);
  mc.StepAnimation(true);
  EXPECT_TRUE(mc.IsAboveAltitudeThreshold());
  EXPECT_NEAR(90, mc.GetCamera().GetTiltAngle(), 1e-2);
  EXPECT_TRUE(scene().SetGlobeMode(false));
  EXPECT_FALSE(scene().IsGlobeMode());
  EXPECT_FALSE(scene().GetWorldMap().sphere.IsActive());
  // the controller's view already heads for the globe (a flight of its own
  // up there): no flight of the switch's
  ASSERT_TRUE(mc.SetViewMode(true, false, false));
  const vec3i eye = mc.GetCamera().GetPosition();
  const double up[3] = {eye.x / 32.0 + 100000, 8000000, eye.z / 32.0};
  const float angles[3] = {1.5707964f, 0, 0};
  ASSERT_EQ(1, mc.StartFlyTo(up, angles, false, false));
  ASSERT_TRUE(mc.IsInGlobeRange());
  EXPECT_FALSE(mc.IsAnimatingToMapView());
  EXPECT_TRUE(scene().SetGlobeMode(true));
  EXPECT_TRUE(scene().IsGlobeMode());
  EXPECT_NEAR(up[1], mc.GetAnimationTo().y, 1) << "its own flight goes on";
  EXPECT_NEAR(up[0], mc.GetAnimationTo().x, 1);
  mc.EndFreeView();
  EXPECT_FALSE(mc.IsInGlobeRange());
  // the flat camera (mode 1) chooses the map mode itself
  EXPECT_TRUE(scene().SetGlobeMode(false));
  ASSERT_TRUE(mc.SetFlatView(false));
  ASSERT_EQ(1, mc.GetCamera().GetMode());
  EXPECT_TRUE(scene().SetGlobeMode(true));
  EXPECT_FALSE(mc.IsFreeViewMode());
}

TEST_F(ViewModeTest, AugmentedRealityHasItsOwnCameraLimitsAndGivesTheViewBack) {
  CMapController& mc = controller();
  C3DCamera& camera = mc.GetCamera();
  mc.SetTiltAngle(60);
  ASSERT_TRUE(mc.SetViewMode(true, false, false));  // the 3-D view
  ASSERT_EQ(0, camera.GetMode());
  const float altitude = mc.GetAltitude();
  ASSERT_EQ(1, scene().SwitchAugmentedRealityCamera(true, 0));
  EXPECT_FLOAT_EQ(0.001f, camera.GetPositionLimit(1));
  EXPECT_FLOAT_EQ(-30, mc.GetMinTiltAngle());
  EXPECT_TRUE(mc.IsCloseZoom());
  EXPECT_NEAR(60 * M_PI / 180, scene().GetStoredArView()[0], 1e-5);
  EXPECT_FLOAT_EQ(altitude, scene().GetStoredArView()[1]);
  EXPECT_NEAR(mc.GetARAltitude(), mc.GetAltitude(), 0.05);
  ASSERT_EQ(1, scene().SwitchAugmentedRealityCamera(false, 0));
  EXPECT_FLOAT_EQ(2.0f, camera.GetPositionLimit(1));
  EXPECT_FLOAT_EQ(15, mc.GetMinTiltAngle());
  EXPECT_FALSE(mc.IsCloseZoom());
  EXPECT_NEAR(altitude, mc.GetAltitude(), 0.05);
  EXPECT_NEAR(60 * M_PI / 180, camera.GetAngle(C3DCamera::eAxeX), 1e-3);
}

TEST_F(ViewModeTest, LeavingAugmentedRealityWithoutAStoredViewTiltsToHalfARadian) {
  ASSERT_EQ(FLT_MAX, scene().GetStoredArView()[0]);
  ASSERT_EQ(1, scene().SwitchAugmentedRealityCamera(false, 0));
  C3DCamera& camera = controller().GetCamera();
  EXPECT_NEAR(0.5, camera.GetAngle(C3DCamera::eAxeX), 1e-3);
  // no stored altitude: the default one, where the map fits the screen
  ASSERT_GT(controller().GetDefaultAltitude(), 0);
  EXPECT_NEAR(controller().GetDefaultAltitude(), controller().GetAltitude(), 0.05);
  // and without a map none: sin(0.5) x 160
  ASSERT_TRUE(scene().ReleaseMap(false));
  ASSERT_EQ(0, controller().GetDefaultAltitude());
  ASSERT_EQ(1, scene().SwitchAugmentedRealityCamera(false, 0));
  EXPECT_NEAR(std::sin(0.5) * 160, controller().GetAltitude(), 0.05);
}

// A view without a map.
class StartUpTest : public ViewModeTest {
 protected:
  void SetUp() override {
    ViewModeTest::SetUp();
    engine->SaveViewState(view->record, false);
    engine->LoadViewState(view->record, 0);
  }
};

TEST_F(StartUpTest, WithoutMapsOrATargetTheFlightEndsAtTheDefaultPlace) {
  ASSERT_EQ(nullptr, scene().GetCurrentMap());
  CMapController& mc = controller();
  ASSERT_TRUE(scene().StartUpAnimation());
  EXPECT_TRUE(mc.IsStartUpFlight());
  const vec3d to = FlightEnd();
  EXPECT_NEAR(18171664, to.x, 1);
  EXPECT_NEAR(4258170, to.z, 1);
  EXPECT_NEAR(mc.GetLevelValue(51), to.y, 1e-3 * to.y);
  EXPECT_EQ(1, log().Count("IMSICountryCode = 0"));
  EXPECT_TRUE(scene().GetZoomAction().running);
  EXPECT_EQ(0, scene().GetZoomAction().stopRequest);
}

TEST_F(StartUpTest, WithATargetTheFlightEndsThereNoLowerThanLevel58) {
  CMapController& mc = controller();
  // the vehicle followed at (1234567, 2345678)
  const double followed[2] = {1234567, 2345678};
  mc.FollowPosition(followed, 0, 0);
  ASSERT_TRUE(mc.HasTargetPosition());
  const float end = std::max(mc.GetLevelValue(58), mc.GetAltitude());
  ASSERT_TRUE(scene().StartUpAnimation());
  const vec3d to = FlightEnd();
  EXPECT_NEAR(1234567, to.x, 1);
  EXPECT_NEAR(2345678, to.z, 1);
  EXPECT_NEAR(end, to.y, 1e-3 * end);
  EXPECT_EQ(0, log().Count("IMSICountryCode"));
}

}  // namespace
}  // namespace engine_test
