// The view's camera controller over the engine's own frames of a guided
// Andorra route (the product's GL renderer on a Mesa context, the route
// computed by the navigation service and driven by its simulation): the
// engine's screen reaches the follow camera and the pixel factors, the map
// service's automatic-zoom preference turns the automatic zoom on during
// the drive, the screen density of the settings sets the field of view,
// the renderer's display scale tempers the motion test, the view turns
// about the scene's pivot point, the scene takes the camera's longitude scale and its redraw
// reasons, an animated return to the position ends with the map
// service following it, the scene's terrain display, label band and
// render styles reach the view update, and the view picks the installed
// map under it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include "Engine/Camera/MapController.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/WorldMap/WorldSphere.h"
#include "Engine/Managers/RenderStyleMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Graphics/Renderer.h"
#include "guided_route_frame.h"

namespace jsr_test {
namespace {

constexpr double kRad = 3.14159265358979323846 / 180;

class CameraEngineFrame : public GuidedRouteFrameHost {
 protected:
  CameraEngineFrame(int w, int h) : GuidedRouteFrameHost(w, h) {}
  CMapController& controller() { return *engine->GetMapController(); }
  C3DCamera& camera() { return controller().GetCamera(); }
  // The route driven, then the vehicle stopped and the map left free, so
  // that only the test moves the camera.
  bool StoppedRoute() {
    if (!StartGuidedRoute()) return false;
    navigation().StopSimulation();
    service->UnlockPosition();
    DrawFrames(2);
    return true;
  }
  // The camera tilted to deg degrees, in its 3D mode, and the view updated.
  void Tilt(double deg) {
    camera().Rotate(float(deg * kRad - camera().GetAngle(C3DCamera::eAxeX)), C3DCamera::eAxeX);
    if (deg < 89.999) camera().Set3DMode();
    controller().UpdateView(false);
  }
  // The near pixel factor of the rows at the bottom of the frame: two over
  // the ground distance (x scaled by the longitude scale) between the
  // points under the bottom row and 16 rows above it, per 512.
  double BottomRowsFactor() {
    vec2i a, b;
    const float x = frameWidth / 2.f;
    EXPECT_TRUE(camera().TransformToWorld(vec2(x, float(frameHeight)), a, 0.f));
    EXPECT_TRUE(camera().TransformToWorld(vec2(x, float(frameHeight - 16)), b, 0.f));
    const double dx = (double(b.x) - a.x) * camera().GetLongitudeScale(), dy = double(b.y) - a.y;
    return 2 / (std::sqrt(dx * dx + dy * dy) / 512);
  }
  // The screen of the frame reaches the controller: the tilt factor of the
  // follow camera (a low camera: 0.12 on a wide screen, 0.2 on a tall one)
  // and the near pixel factor of a tilted view, measured at the frame's
  // own bottom rows.
  void ScreenReachesTheController() {
    ASSERT_TRUE(StoppedRoute());
    ASSERT_EQ(frameWidth, camera().GetScreenWidth());
    ASSERT_EQ(frameHeight, camera().GetScreenHeight());
    Tilt(10);
    EXPECT_FLOAT_EQ(frameWidth > frameHeight ? 0.12f : 0.2f, controller().GetTiltFactor());
    Tilt(50);
    EXPECT_NEAR(BottomRowsFactor(), controller().GetPixelFactorNear(), 1e-3 * BottomRowsFactor());
  }
};

class PortraitCameraFrame : public CameraEngineFrame {
 protected:
  PortraitCameraFrame() : CameraEngineFrame(480, 800) {}
};

class LandscapeCameraFrame : public CameraEngineFrame {
 protected:
  LandscapeCameraFrame() : CameraEngineFrame(800, 480) {}
};

TEST_F(PortraitCameraFrame, TheEnginesScreenReachesTheTiltFactorAndThePixelFactors) {
  ScreenReachesTheController();
}

TEST_F(LandscapeCameraFrame, TheEnginesScreenReachesTheTiltFactorAndThePixelFactors) {
  ScreenReachesTheController();
}

// The screen's dots per inch set through the common settings decide the
// field of view of the next viewport set-up: the screen's height in inches
// against six inches.
TEST_F(PortraitCameraFrame, TheScreenDensityOfTheSettingsSetsTheFieldOfView) {
  ASSERT_TRUE(StoppedRoute());
  for (int32 dpi : {160, 400}) {
    SCOPED_TRACE(dpi);
    ASSERT_EQ(0, engine->GetCommonSettings().SetScreenDpi(dpi, dpi));
    controller().SetViewport(frameWidth, frameHeight, nullptr);
    const double v = std::atan(std::pow((frameHeight / double(dpi)) / 6, 0.6) * 0.41421357) / kRad;
    EXPECT_NEAR(2 * v, controller().GetVerticalFovAngle(), 1e-3);
  }
}

TEST_F(PortraitCameraFrame, TheMapServicesPreferenceTurnsTheAutomaticZoomOnDuringTheDrive) {
  ASSERT_NE(nullptr, StartGuidedRoute());
  service->ShowCurrentPosition(false, nullptr, -1);
  ASSERT_TRUE(service->IsPositionLocked());
  for (int i = 0; i < 6; ++i) Tick(950);
  EXPECT_FALSE(controller().IsAutoZoom()) << "the preference is off";
  service->GetPreferences()->SetUserOption1(1);
  for (int i = 0; i < 20 && !controller().IsAutoZoom(); ++i) Tick(950);
  EXPECT_TRUE(controller().IsAutoZoom()) << "the next follow step turns it on";
  // The camera now stands at the altitude the automatic zoom chose for the
  // speed, at least the closest the map service allows.
  for (int i = 0; i < 4; ++i) Tick(950);
  EXPECT_GT(controller().GetAutoZoomAltitude(), 0.f);
  EXPECT_GE(controller().GetAutoZoomAltitude(), controller().ZoomInLimitAltitude());
  navigation().StopSimulation();
}

TEST_F(PortraitCameraFrame, TheSceneTakesTheCamerasLongitudeScaleAndItsRedrawReasons) {
  ASSERT_TRUE(StoppedRoute());
  EXPECT_FLOAT_EQ(camera().GetLongitudeScale(), scene().GetCachedLonScale());
  const float andorra = scene().GetCachedLonScale();
  // Far north the scale shrinks, and the scene's cached one with it.
  controller().MoveCameraTo(vec2i(150000, 6500000), 2500, true);
  DrawFrames(2);
  EXPECT_FLOAT_EQ(camera().GetLongitudeScale(), scene().GetCachedLonScale());
  EXPECT_LT(scene().GetCachedLonScale(), andorra - 0.1f);

  // A drawn frame leaves no reason; a camera that did not change adds none,
  // one that moved asks for redraw reasons 1 and 2.
  ASSERT_EQ(0u, scene().GetRedrawMask() & 3u);
  controller().UpdateView(false);
  EXPECT_EQ(0u, scene().GetRedrawMask() & 3u);
  const vec3i eye = camera().GetPosition();
  camera().SetPositionS(eye.x + 3200, eye.y, eye.z, nullptr, true);
  controller().UpdateView(false);
  EXPECT_EQ(3u, scene().GetRedrawMask() & 3u);
}

// The motion test measures a move in screen pixels over the renderer's
// display scale, which the screen density sets: 50 pixels within a frame
// at street level are fast on a 160 dpi screen (scale 1.1), not on a
// 400 dpi one (scale 2.9).
TEST_F(PortraitCameraFrame, TheRenderersDisplayScaleTempersTheFastMotionTest) {
  ASSERT_TRUE(StoppedRoute());
  struct Case {
    int32 dpi;
    bool fast;
  } cases[] = {{160, true}, {400, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    ASSERT_EQ(0, engine->GetCommonSettings().SetScreenDpi(c.dpi, c.dpi));
    engine->SetViewport(0, 0, frameWidth, frameHeight);
    controller().MoveCameraTo(vec2i(152180, 4250630), 5000, true);
    // the frames of a camera standing there
    for (int i = 0; i < 5; ++i) Tick(50);
    controller().UpdateView(true);
    ASSERT_FALSE(controller().IsFastMotion()) << "standing still";
    vec2i centre, below;
    const float x = frameWidth / 2.f, y = frameHeight / 2.f;
    ASSERT_TRUE(camera().TransformToWorldS(vec2(x, y), centre, 0.f));
    ASSERT_TRUE(camera().TransformToWorldS(vec2(x, y + 50), below, 0.f));
    const vec3i eye = camera().GetPosition();
    camera().SetPositionS(eye.x + below.x - centre.x, eye.y, eye.z + below.y - centre.y, nullptr, true);
    controller().UpdateView(true);
    EXPECT_EQ(c.fast, controller().IsFastMotion());
  }
}

// A turn about the pivot keeps the ground under the scene's pivot point
// where it is; without one the view turns about its centre.
TEST_F(PortraitCameraFrame, AViewTurnsAboutTheScenesPivotPoint) {
  ASSERT_TRUE(StoppedRoute());
  Tilt(60);
  struct Case {
    vec2i pivot;
    vec2i kept;
  } cases[] = {{vec2i(120, 300), vec2i(120, 300)},
               {vec2i(0x7FFFFFFF, 0x7FFFFFFF), vec2i(frameWidth / 2, frameHeight / 2)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pivot.x);
    scene().SetPivotPoint(c.pivot.x, c.pivot.y);
    vec2i before, after, centre;
    ASSERT_TRUE(camera().TransformToWorld(vec2(float(c.kept.x), float(c.kept.y)), before, 0.f));
    ASSERT_TRUE(camera().TransformToWorld(vec2(frameWidth / 2.f, frameHeight / 2.f), centre, 0.f));
    const float heading = float(camera().GetAngle(C3DCamera::eAxeY) / kRad);
    ASSERT_TRUE(controller().SetHeadingDegrees(heading + 40, false, true));
    controller().UpdateView(false);
    ASSERT_TRUE(camera().TransformToWorld(vec2(float(c.kept.x), float(c.kept.y)), after, 0.f));
    EXPECT_LE(std::abs(after.x - before.x) + std::abs(after.y - before.y), 2) << "the pivot's ground stays";
    if (c.kept.x != frameWidth / 2) {
      vec2i moved;
      ASSERT_TRUE(camera().TransformToWorld(vec2(frameWidth / 2.f, frameHeight / 2.f), moved, 0.f));
      EXPECT_GT(std::abs(moved.x - centre.x) + std::abs(moved.y - centre.y), 20) << "the centre's does not";
    }
  }
}

TEST_F(PortraitCameraFrame, AnAnimatedReturnToThePositionEndsWithTheMapServiceFollowingIt) {
  ASSERT_NE(nullptr, StartGuidedRoute());
  service->UnlockPosition();
  controller().MoveCameraTo(vec2i(152000, 4252000), 40000, true);
  DrawFrames(2);
  ASSERT_FALSE(service->IsPositionLocked());
  wayline_test::ProgressRecorder progress;
  service->ShowCurrentPosition(true, &progress, -1);
  EXPECT_FALSE(service->IsPositionLocked()) << "not before the flight ends";
  ASSERT_TRUE(controller().IsAnimating());
  // (The camera's animation runs on the wall clock.)
  for (int i = 0; i < 1000 && controller().IsAnimating(); ++i) {
    DrawFrames(1);
    usleep(10000);
  }
  ASSERT_FALSE(controller().IsAnimating());
  EXPECT_TRUE(service->IsPositionLocked()) << "the end of the flight started the following";
  int32 completed = -1;
  for (const auto& c : progress.Calls())
    if (c.name == "NotifyComplete") completed = c.a;
  EXPECT_EQ(0, completed) << "the flight's listener heard it finish";
  navigation().StopSimulation();
}

// With the scene's terrain display on (bit 0 of its satellite mode) the
// display level keeps to its level a little past a level's altitude; a
// plain view changes level right at it.
TEST_F(PortraitCameraFrame, TheScenesTerrainDisplayHoldsTheDisplayLevelPastItsAltitude) {
  ASSERT_TRUE(StoppedRoute());
  Tilt(90);
  const int32 start = controller().GetDisplayLevelIndex();
  const float boundary = controller().GetDisplayLevelAltitude(start + 1);
  ASSERT_GT(boundary, 200.f);
  const vec3i eye = camera().GetPosition();
  auto levelAt = [&](float height) {
    camera().SetPositionS(eye.x, int32(height * 32), eye.z, nullptr, true);
    controller().UpdateView(false);
    return controller().GetDisplayLevelIndex();
  };
  struct Case {
    uint32 satelliteMode;
    int32 levelsClimbed;
  } cases[] = {{0, 1}, {1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.satelliteMode);
    scene().SetSatelliteMode(c.satelliteMode);
    ASSERT_EQ(c.satelliteMode, scene().GetSatelliteMode());
    levelAt(boundary / 4);
    const int32 below = levelAt(boundary - 5);
    EXPECT_EQ(below + c.levelsClimbed, levelAt(boundary + 5));
  }
  scene().SetSatelliteMode(0);
}

// The footprint the tiles are culled with is the visible one widened along
// both diagonals by the label band around the screen (the label manager's
// margin at the renderer's display scale), so that the tiles of labels
// reaching into the screen are read.
TEST_F(PortraitCameraFrame, TheCullingFootprintTakesTheLabelBandAroundTheScreen) {
  ASSERT_TRUE(StoppedRoute());
  Tilt(50);
  const int32 band = scene().GetLabelMgr()->GetScreenMargin();
  ASSERT_GT(band, 0);
  const double lon = camera().GetLongitudeScale();
  auto diagonal = [&](const CMapController::TViewFootprint& f, int a, int b) {
    const double dx = (double(f.pts[b].x) - f.pts[a].x) * lon, dy = double(f.pts[b].y) - f.pts[a].y;
    return std::sqrt(dx * dx + dy * dy);
  };
  const double m = int32(band * engine->GetRenderer()->GetDisplayScale()) * camera().GetCachedPixelSize();
  ASSERT_GT(m, 1.0);
  for (auto ends : {std::pair<int, int>(0, 2), std::pair<int, int>(3, 1)}) {
    SCOPED_TRACE(ends.first);
    const double exact = diagonal(controller().GetFootprintExact(), ends.first, ends.second);
    EXPECT_NEAR(exact + 2 * m, diagonal(controller().GetFootprint(), ends.first, ends.second), 3.0);
  }
}

// A switch of the navigation view drops the render styles' widths and
// sizes; the next frame brings them back for the enlarged view although the
// camera stands still.
TEST_F(PortraitCameraFrame, TheNavigationViewsStylesComeWithTheNextFrameOfAStillCamera) {
  ASSERT_TRUE(StoppedRoute());
  CRenderStyleMgr& styles = *scene().GetRenderStyleMgr();
  const int32 level = styles.GetZoomLevel();
  ASSERT_GE(level, 0);
  const float poiSize = styles.GetPoiMinSize();
  ASSERT_TRUE(styles.SetNavigationView(true));
  DrawFrames(1);
  EXPECT_EQ(level, styles.GetZoomLevel());
  EXPECT_FLOAT_EQ(1.4f * poiSize, styles.GetPoiMinSize());
  styles.SetNavigationView(false);
}

// The map for the view is the installed map under the view's centre:
// Andorra's over the valley, none over the sea; the map service keeps
// showing the map it has.
TEST_F(PortraitCameraFrame, TheViewPicksTheInstalledMapUnderItsCentre) {
  ASSERT_TRUE(StoppedRoute());
  const int32 andorra = scene().GetInstalledMaps()->FindMapIndex(kMapId);
  ASSERT_GE(andorra, 0);
  struct Case {
    vec2i at;
    int32 index;
  } cases[] = {{vec2i(152180, 4250630), andorra}, {vec2i(-2000000, 4000000), -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x);
    controller().MoveCameraTo(c.at, 2500, true);
    DrawFrames(2);
    EXPECT_EQ(c.index, controller().SelectMapAtView());
    EXPECT_EQ(kMapId, service->GetMapId());
  }
}

// At the globe's altitudes the view turns about the point of the world
// sphere under the scene's pivot point: that point stays where it is on
// the globe.
TEST_F(PortraitCameraFrame, AtTheGlobesAltitudesTheViewTurnsAboutTheGlobesPointUnderThePivot) {
  ASSERT_TRUE(StoppedRoute());
  controller().MoveCameraTo(vec2i(152180, 4250630), 1.5f * controller().GetGlobeAltitude(), true);
  DrawFrames(3);
  ASSERT_GE(controller().GetAltitude(), controller().GetGlobeAltitude());
  CWorldSphere& sphere = scene().GetWorldMap().sphere;
  const vec2i pivot(frameWidth / 2 + 60, frameHeight / 2 + 80);
  auto globePoint = [&]() {
    vec2i world(CWorldSphere::kNoPosition, CWorldSphere::kNoPosition);
    if (sphere.PrepareView()) sphere.TransformToWorld(pivot, world);
    return world;
  };
  const vec2i before = globePoint();
  ASSERT_NE(CWorldSphere::kNoPosition, before.x) << "the pivot lies on the globe";
  scene().SetPivotPoint(pivot.x, pivot.y);
  const float heading = float(camera().GetAngle(C3DCamera::eAxeY) / kRad);
  ASSERT_TRUE(controller().SetHeadingDegrees(heading + 40, false, true));
  controller().UpdateView(false);
  const vec2i after = globePoint();
  // a few hundredths of a degree
  EXPECT_LE(std::abs(after.x - before.x) + std::abs(after.y - before.y), 3000);
  scene().SetPivotPoint(0x7FFFFFFF, 0x7FFFFFFF);
}

}  // namespace
}  // namespace jsr_test
