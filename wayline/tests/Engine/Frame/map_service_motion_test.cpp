// Motions a caller holds through a map service over the written Andorra
// map, stepped by the engine's own frames on a Mesa context: a continuous
// zoom, a camera motion and a continuous rotation run until stopped; a
// tilt step; whether the sun is up at a place; the last position reaches
// the attached services only.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/Camera/MapController.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/MapService.h"
#include "Platform/Startup/StaticData.h"
#include "SearchSys/inc/Common/SunriseSunset.h"
#include "map_service_gl_fixture.h"

namespace engine_test {
namespace {

class MapServiceMotionTest : public MapServiceGLFixture {
 protected:
  // A rendering service over Andorra la Vella at street level.
  CMapService* Street() {
    CMapService* s = StartService();
    if (!s) return nullptr;
    EXPECT_EQ(0, s->StartRendering(false, nullptr));
    s->SetCenterEx(vella, nullptr, nullptr, -1, vec2i(400, 240), 0, nullptr);
    Frame();
    return s;
  }
  // Ticks until the check holds (bounded); whether it held.
  template <class F>
  bool TickUntil(F done) {
    for (int i = 0; i < 200; ++i) {
      if (done()) return true;
      Tick(50);
    }
    return done();
  }
  const tq7ApiImpl::TCoordinates vella{42.5063, 1.5218, 1500};
};

TEST_F(MapServiceMotionTest, HeldZoomCameraMotionAndRotationStepTheViewUntilStopped) {
  CMapService* s = Street();
  ASSERT_NE(nullptr, s);

  // Zooming in, frame by frame.
  const int32 level = s->GetZoomLevel();
  s->StartContinuousZoom(0);
  EXPECT_TRUE(s->IsContinuousZoomRunning());
  EXPECT_FALSE(s->IsContinuousZoom2Running());
  for (int i = 0; i < 12; ++i) Tick(50);
  EXPECT_GT(s->GetZoomLevel(), level) << "nearer after the frames";
  s->StopContinuousZoom();
  EXPECT_TRUE(TickUntil([&] {
    s->StopContinuousZoom();  // a stop during a step waits for its end
    return !s->IsContinuousZoomRunning();
  }));
  const int32 stopped = s->GetZoomLevel();
  for (int i = 0; i < 5; ++i) Tick(50);
  EXPECT_EQ(stopped, s->GetZoomLevel()) << "no zoom after the stop";
  s->StartContinuousZoom2();
  EXPECT_TRUE(s->IsContinuousZoom2Running());
  s->StopContinuousZoom2();
  EXPECT_TRUE(TickUntil([&] { return !s->IsContinuousZoomRunning(); }));

  // The camera turned about the view's pivot (camera step 3), with the
  // cursor switched on.
  scene().ShowCursor(false);
  const int32 heading = s->GetRotation();
  s->StartCameraMotion(3);
  EXPECT_TRUE(s->IsCameraMotionRunning());
  EXPECT_TRUE(scene().IsCursorVisible());
  for (int i = 0; i < 10; ++i) Tick(50);
  EXPECT_NE(heading, s->GetRotation());
  EXPECT_TRUE(TickUntil([&] {
    s->StopCameraMotion();
    return !s->IsCameraMotionRunning();
  }));
  int32 still = s->GetRotation();
  for (int i = 0; i < 5; ++i) Tick(50);
  EXPECT_EQ(still, s->GetRotation());

  // The continuous rotation turns the other way round until stopped.
  s->StartContinuousRotation(2);
  EXPECT_TRUE(s->IsContinuousRotationRunning());
  for (int i = 0; i < 10; ++i) Tick(50);
  EXPECT_NE(still, s->GetRotation());
  s->StopContinuousRotation();
  EXPECT_FALSE(s->IsContinuousRotationRunning());
  Tick(50);
  still = s->GetRotation();
  for (int i = 0; i < 5; ++i) Tick(50);
  EXPECT_EQ(still, s->GetRotation());

  // One tilt step each way, kept inside the camera's range.
  s->SetTiltAngle(60.0);
  s->TiltStep(1);
  EXPECT_NEAR(60.0 + CMapService::kTiltStepDegrees, s->GetTiltAngle(), 0.01);
  s->TiltStep(0);
  s->TiltStep(0);
  EXPECT_NEAR(60.0 - CMapService::kTiltStepDegrees, s->GetTiltAngle(), 0.01);
  s->SetTiltAngle(89.0);
  s->TiltStep(1);
  EXPECT_NEAR(90.0, s->GetTiltAngle(), 0.01);

  // Nothing runs, or starts, without an area.
  s->StopRendering();
  s->DetachRenderingArea();
  s->StartContinuousZoom(0);
  s->StartCameraMotion(3);
  s->StartContinuousRotation(1);
  EXPECT_FALSE(s->IsContinuousZoomRunning());
  EXPECT_FALSE(s->IsCameraMotionRunning());
  EXPECT_FALSE(s->IsContinuousRotationRunning());
  s->Release();
}

TEST_F(MapServiceMotionTest, TheSunIsUpAtNoonAndDownAtMidnightInAndorra) {
  CMapService* s = Street();
  ASSERT_NE(nullptr, s);
  tq7ApiImpl::TTimeImpl noon, midnight;
  noon.Set(2026, 6, 21, 12, 0, 0, 0);
  midnight.Set(2026, 6, 21, 0, 0, 0, 0);
  EXPECT_TRUE(s->IsDaylight(vella, &noon));
  EXPECT_FALSE(s->IsDaylight(vella, &midnight));
  // Now: the calculator's own answer for the place.
  EXPECT_EQ(!IsNightNow(vella.GetLatitude(), vella.GetLongitude(), 0.0f), s->IsDaylight(vella, nullptr));
  EXPECT_FALSE(s->IsDaylight(tq7ApiImpl::TCoordinates(95.0, 1.5), &noon)) << "outside the world";
  s->StopRendering();
  s->DetachRenderingArea();
  EXPECT_FALSE(s->IsDaylight(vella, &noon)) << "no area";
  s->Release();
}

TEST_F(MapServiceMotionTest, TheLastPositionReachesTheAttachedServicesOnly) {
  CMapService* s = Street();
  ASSERT_NE(nullptr, s);
  CMapService* idle = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, idle);
  const double idleLatitude = idle->GetLastPosition().GetLatitude();
  CJSRServer* server = CStaticData::GetJSRServer();
  ASSERT_NE(nullptr, server);
  server->BroadcastLastPosition(1.5805, 42.5343);
  EXPECT_DOUBLE_EQ(42.5343, s->GetLastPosition().GetLatitude());
  EXPECT_DOUBLE_EQ(1.5805, s->GetLastPosition().GetLongitude());
  EXPECT_DOUBLE_EQ(0.0, s->GetLastPosition().GetAltitude());
  EXPECT_DOUBLE_EQ(idleLatitude, idle->GetLastPosition().GetLatitude()) << "not attached";
  idle->Release();
  s->StopRendering();
  s->Release();
}

}  // namespace
}  // namespace engine_test
