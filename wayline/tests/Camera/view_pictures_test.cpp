// Top views of the ground footprint and strips of animation frames, written
// as PNG files into the build folder for a person to look at (not compared
// with anything). Each picture also checks the geometry it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/Quaternion.h"
#include "Platform/Imaging/ThickLineEngine.h"
#include "camera_fixture.h"
#include "support/controller_host.h"
#include "platform_fixture.h"
#include "png_dump.h"
#include "support/fake_clock.h"
#include "support/test_context.h"

namespace {

using camera_test::kPi;

// World (x east, z north, map units) to pixels of a square picture. Colours
// are 0xBBGGRR: eye blue, view centre green, screen pivot orange, far edge red.
struct TopView {
  imaging_test::TestContext32 dc;
  double x0, z0, scale;
  int32 size;
  TopView(const std::vector<vec2d>& pts, int32 size_) : size(size_) {
    double minX = pts[0].x, maxX = minX, minZ = pts[0].y, maxZ = minZ;
    for (const vec2d& p : pts) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minZ = std::min(minZ, p.y);
      maxZ = std::max(maxZ, p.y);
    }
    const double span = std::max(maxX - minX, maxZ - minZ) * 1.1 + 1;
    x0 = (minX + maxX) / 2 - span / 2;
    z0 = (minZ + maxZ) / 2 - span / 2;
    scale = size / span;
    dc.Create(size, size, 1);
    for (int32 y = 0; y < size; ++y)
      for (int32 x = 0; x < size; ++x) dc.SetPixel(x, y, 0xFFFFFF);
  }
  vec2i Px(const vec2d& p) const {
    return vec2i(int32((p.x - x0) * scale), size - 1 - int32((p.y - z0) * scale));
  }
  void Dot(const vec2d& p, uint32 c, int32 r = 3) {
    const vec2i q = Px(p);
    for (int32 dy = -r; dy <= r; ++dy)
      for (int32 dx = -r; dx <= r; ++dx)
        if (q.x + dx >= 0 && q.x + dx < size && q.y + dy >= 0 && q.y + dy < size) dc.SetPixel(q.x + dx, q.y + dy, c);
  }
  void Line(const vec2d& a, const vec2d& b, uint32 c) {
    const vec2i p = Px(a), q = Px(b);
    const int32 n = std::max(std::abs(q.x - p.x), std::abs(q.y - p.y)) + 1;
    for (int32 i = 0; i <= n; ++i) {
      const int32 x = p.x + (q.x - p.x) * i / n, y = p.y + (q.y - p.y) * i / n;
      if (x >= 0 && x < size && y >= 0 && y < size) dc.SetPixel(x, y, c);
    }
  }
};

// What the camera sees, at half its viewport's size: the ground (a
// checkerboard of `square` map units in two greens) where a screen ray
// meets it, the sky (blue) above, and the car (a red block) where the camera
// puts the followed position. A screen point counts as ground when the
// ground point the camera finds for it projects back onto it.
struct CameraView {
  static constexpr uint32 kSky = 0xE0B070, kLight = 0x50C060, kDark = 0x308040, kCar = 0x0000E0;  // 0xBBGGRR
  imaging_test::TestContext32 dc;
  int32 w, h;
  std::vector<int32> horizon;  // per column: the first ground row (h when none)
  vec2i car{-1, -1};           // the car in the picture; -1, -1 when off screen
  CameraView(const C3DCamera& cam, double square, const vec2d* carAt)
      : w(cam.GetScreenWidth() / 2), h(cam.GetScreenHeight() / 2), horizon(size_t(w), h) {
    dc.Create(w, h, 1);
    for (int32 y = 0; y < h; ++y)
      for (int32 x = 0; x < w; ++x) {
        const vec2 screen(float(2 * x + 1), float(2 * y + 1));
        vec3 ground;
        vec2i back;
        const bool hit = cam.TransformToWorld(screen, ground, 0) &&
                         cam.TransformToScreen(vec2i(int32(std::lround(ground.x)), int32(std::lround(ground.z))), back) &&
                         std::abs(back.x - int32(screen.x)) <= 2 && std::abs(back.y - int32(screen.y)) <= 2;
        if (hit && horizon[size_t(x)] == h) horizon[size_t(x)] = y;
        const int64 cell = int64(std::floor(ground.x / square)) + int64(std::floor(ground.z / square));
        dc.SetPixel(x, y, !hit ? kSky : (cell & 1) ? kLight : kDark);
      }
    if (!carAt) return;
    vec2i at;
    if (!cam.TransformToScreen(vec2i(int32(carAt->x), int32(carAt->y)), at)) return;
    car = vec2i(at.x / 2, at.y / 2);
    for (int32 dy = -6; dy <= 6; ++dy)
      for (int32 dx = -4; dx <= 4; ++dx) dc.SetPixel(car.x + dx, car.y + dy, kCar);
  }
};

class ViewPictures : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The drawing contexts of the pictures need the shared line area.
    ownArea = _PThickLineShared::Get() == nullptr;
    if (ownArea) {
      ASSERT_EQ(1, _PThickLineShared::StartUp());
    }
    ASSERT_TRUE(mc.Init(false));
    mc.SetHost(&host);
  }
  void TearDown() override {
    if (ownArea) _PThickLineShared::ShutDown();
    PlatformTest::TearDown();
  }
  wayline_test::ControllerHost host;
  CMapController mc;
  bool ownArea = false;
};

TEST_F(ViewPictures, FootprintTopViews) {
  struct Pose {
    const char* name;
    double x, h, z, tilt, heading;
    bool ar;
  } poses[] = {
      {"footprint_down", 1000000, 2000, 5000000, 90, 0, false},
      {"footprint_tilt30", 1000000, 2000, 5000000, 30, 20, false},
      {"footprint_tilt60", 1000000, 2000, 5000000, 60, 20, false},
      {"footprint_tilt80", 1000000, 2000, 5000000, 80, 20, false},
      {"footprint_ar", 1000000, 20, 5000000, 20, 0, true},
      {"footprint_dateline", 17990000, 20000, 100000, 50, 90, false},
  };
  for (const Pose& p : poses) {
    const float arAngles[4] = {-26, -8, 26, 30};
    mc.SetViewport(480, 640, p.ar ? arAngles : nullptr);
    C3DCamera& cam = mc.GetCamera();
    cam.SetPositionS(int32(p.x * 32), int32(p.h * 32), int32(p.z * 32), nullptr, true);
    camera_test::Turn(cam, p.tilt, p.heading);
    if (p.tilt == 90) cam.SetFlatMode();
    else cam.Set3DMode();
    mc.UpdateView(false);
    ASSERT_TRUE(mc.HasGroundHit()) << p.name;
    const auto& fp = mc.GetFootprintExact();
    const vec2d eye(cam.GetPosition().x / 32.0, cam.GetPosition().z / 32.0);
    std::vector<vec2d> pts{eye};
    for (int i = 0; i < 4; ++i) pts.push_back(vec2d(fp.pts[i].x, fp.pts[i].y));
    TopView v(pts, 400);
    for (int i = 0; i < 4; ++i)
      v.Line(vec2d(fp.pts[i].x, fp.pts[i].y), vec2d(fp.pts[i + 1].x, fp.pts[i + 1].y), i == 1 ? 0x0000FF : 0x000000);
    vec2i centre;
    mc.GetViewCentre(centre);
    vec2i pivot;
    cam.TransformToWorld(vec2(float(mc.GetScreenPivot().x), float(mc.GetScreenPivot().y)), pivot, 0);
    v.Dot(eye, 0xFF0000, 4);
    v.Dot(vec2d(centre.x, centre.y), 0x00A000);
    v.Dot(vec2d(pivot.x, pivot.y), 0x0080FF);
    EXPECT_FALSE(imaging_test::DumpPng(p.name, v.dc).empty());
    // The view centre lies inside the footprint.
    EXPECT_TRUE(mc.IsPointVisible(centre)) << p.name;
  }
}

TEST_F(ViewPictures, AnimationStrips) {
  wayline_test::FakeClock::InstallForStopwatches();
  CCameraAnimation anim;
  struct Strip {
    const char* name;
    bool flyOver;
  } strips[] = {{"orbit_strip", false}, {"flyover_strip", true}};
  const vec2d route[5] = {vec2d(0, 0), vec2d(800, 300), vec2d(1500, 1200), vec2d(1700, 2500), vec2d(2600, 3000)};
  for (const Strip& s : strips) {
    anim.m_iKeyframes = 40;
    anim.m_iEasing = 1;
    anim.m_uFlags = 0;
    if (s.flyOver) {
      anim.m_iMinFrames = 5;
      anim.m_uMinDuration = 1800;
      anim.m_uMaxDuration = 10000;
      ASSERT_TRUE(anim.BuildRouteFlyOver(route, 5, 4500, 800, 300, vec3d(0.8, 0.3, 0), vec3d(0.5, 1.0, 0)));
    } else {
      ASSERT_TRUE(anim.BuildOrbit(vec3d(0, 1000, 0), vec3d(kPi / 4, 0, 0), 2 * kPi, false));
    }
    anim.Start();
    std::vector<vec2d> eyes, looks;
    bool finished = false;
    while (!finished) {
      wayline_test::FakeClock::Advance(100);
      double p[3];
      vec4 q;
      ASSERT_TRUE(anim.Step(p, q, finished, 1.f, false));
      float m[9];
      QuatToMatrix3(q, m);
      eyes.push_back(vec2d(p[0], p[2]));
      // Where the view meets the ground.
      const double k = m[7] < 0 ? p[1] / -m[7] : 0;
      looks.push_back(vec2d(p[0] + m[6] * k, p[2] + m[8] * k));
    }
    std::vector<vec2d> all = eyes;
    all.insert(all.end(), looks.begin(), looks.end());
    if (s.flyOver) all.insert(all.end(), route, route + 5);
    TopView v(all, 500);
    if (s.flyOver)
      for (int i = 0; i < 4; ++i) v.Line(route[i], route[i + 1], 0x808080);
    for (size_t i = 0; i < eyes.size(); ++i) {
      v.Line(eyes[i], looks[i], 0xFFC0C0);
      v.Dot(eyes[i], 0xFF0000, 2);
    }
    EXPECT_FALSE(imaging_test::DumpPng(s.name, v.dc).empty());
    EXPECT_GE(eyes.size(), 5u);
  }
  wayline_test::FakeClock::RemoveAll();
}

TEST_F(ViewPictures, HorizonSegmentsOfThreeTilts) {
  camera_test::BaseTiles tiles(500);
  mc.SetBaseMap(&tiles.base);
  mc.SetViewport(480, 640, nullptr);
  const struct {
    const char* name;
    double tilt;
  } views[] = {{"horizon_segments_tilt20", 20}, {"horizon_segments_tilt40", 40}, {"horizon_segments_tilt55", 55}};
  for (const auto& vw : views) {
    C3DCamera& cam = mc.GetCamera();
    cam.SetPositionS(1000000 * 32, 1500 * 32, 5000000 * 32, nullptr, true);
    camera_test::Turn(cam, vw.tilt, 20);
    cam.Set3DMode();
    mc.UpdateView(false);
    const auto& fp = mc.GetFootprint();
    std::vector<vec2d> pts{vec2d(cam.GetPosition().x / 32.0, cam.GetPosition().z / 32.0)};
    for (int i = 0; i < 4; ++i) pts.push_back(vec2d(fp.pts[i].x, fp.pts[i].y));
    TopView v(pts, 500);
    for (int i = 0; i < 4; ++i) v.Line(vec2d(fp.pts[i].x, fp.pts[i].y), vec2d(fp.pts[i + 1].x, fp.pts[i + 1].y), 0);
    const auto& t = mc.GetTileDisplay();
    // Fixed lines grey to red by type, variable ones blue, near ones green.
    auto draw = [&](const CMapController::TTileDisplayController::TSegment& s, uint32 c) {
      if (s.IsUnset()) return;
      v.Line(vec2d(s.S[3].x, s.S[3].y), vec2d(s.S[2].x, s.S[2].y), c);
      v.Line(vec2d(s.S[1].x, s.S[1].y), vec2d(s.S[0].x, s.S[0].y), c);
      v.Line(vec2d(s.S[5].x, s.S[5].y), vec2d(s.S[4].x, s.S[4].y), c);
    };
    for (int type = 2; type <= 8; ++type)
      draw(t.GetSegment(CMapController::THorizonType(type), 0), 0x0000FF - uint32(type) * 0x10);
    for (int i = 0; i < 3; ++i) draw(t.GetSegment(CMapController::eHorizonNear, i), 0x00A000);
    for (int i = 1; i <= t.GetSegmentCount(); ++i) draw(t.GetSegment(CMapController::eHorizonVariable, i), 0xFF0000);
    v.Dot(pts[0], 0xFF0000, 4);
    EXPECT_FALSE(imaging_test::DumpPng(vw.name, v.dc).empty());
    EXPECT_GT(t.GetSegmentCount(), 0) << vw.name;
  }
}

// The camera's view at three tilts (degrees below the horizontal) from
// 1500 units up: the horizon is level and sits tan(tilt) focal lengths above
// the picture's middle, so it climbs as the tilt grows and at 20 degrees it
// has left the top edge (the half field of view is about 18 degrees).
TEST_F(ViewPictures, CameraViewsOfThreeTilts) {
  mc.SetViewport(480, 640, nullptr);
  int32 previous = 1 << 30;
  for (double tilt : {8.0, 14.0, 20.0}) {
    SCOPED_TRACE(tilt);
    C3DCamera& cam = mc.GetCamera();
    cam.SetPositionS(1000000 * 32, 1500 * 32, 5000000 * 32, nullptr, true);
    camera_test::Turn(cam, tilt, 20);
    cam.Set3DMode();
    mc.UpdateView(false);
    CameraView seen(cam, 200, nullptr);
    const double focal = cam.GetProjection().m[5] * seen.h / 2;
    const double want = seen.h / 2 - focal * std::tan(tilt * kPi / 180);
    for (int32 x = 0; x < seen.w; x += 20) {
      if (want > 0) {
        EXPECT_NEAR(want, seen.horizon[size_t(x)], 2.0) << "column " << x;
      } else {
        EXPECT_EQ(0, seen.horizon[size_t(x)]) << "ground up to the top edge, column " << x;
      }
    }
    if (want > 5) {
      EXPECT_EQ(CameraView::kSky | 0xFF000000u, seen.dc.GetPixel(seen.w / 2, int32(want) - 5)) << "sky above";
    }
    EXPECT_LT(seen.horizon[size_t(seen.w / 2)], previous) << "a steeper view lifts the horizon";
    previous = seen.horizon[size_t(seen.w / 2)];
    EXPECT_FALSE(imaging_test::DumpPng("horizon_tilt" + std::to_string(int(tilt)), seen.dc).empty());
  }
}

TEST_F(ViewPictures, FollowingCameraDriveStrip) {
  wayline_test::FakeClock::InstallForStopwatches();
  wayline_test::ControllerHost& l = host;
  l.hasMapService = l.follow = true;
  l.activeMap = true;
  l.autoZoomFlag = 1;
  mc.SetViewport(480, 640, nullptr);
  C3DCamera& cam = mc.GetCamera();
  cam.SetPositionS(1000000 * 32, 400 * 32, 5000000 * 32, nullptr, true);
  camera_test::Turn(cam, 45, 0);
  cam.Set3DMode();
  mc.UpdateView(false);
  // A drive north-east speeding up, then slowing down: the wanted altitude
  // follows the speed and the camera glides to it.
  std::vector<std::vector<vec2d>> frames;
  std::vector<double> altitudes;
  // Every sixth frame as the camera sees it, side by side.
  std::vector<std::unique_ptr<CameraView>> views;
  double x = 1000000, z = 5000000;
  for (int i = 0; i < 24; ++i) {
    const double speed = i < 12 ? 10 + 8 * i : 10 + 8 * (23 - i);  // map units per 500 ms
    x += speed * 0.6;
    z += speed * 0.8;
    const double pos[2] = {x, z};
    mc.FollowPosition(pos, float(std::atan2(0.6, 0.8)), float(200 + speed * 40));
    mc.UpdateView(false);
    const auto& fp = mc.GetFootprintExact();
    std::vector<vec2d> f;
    for (int k = 0; k < 5; ++k) f.push_back(vec2d(fp.pts[k].x, fp.pts[k].y));
    f.push_back(vec2d(x, z));
    frames.push_back(f);
    altitudes.push_back(cam.GetAltitude());
    if (i % 6 == 5 || i == 0) {
      const vec2d car(x, z);
      views.push_back(std::make_unique<CameraView>(cam, 50, &car));
    }
    wayline_test::FakeClock::Advance(500);
  }
  std::vector<vec2d> all;
  for (const auto& f : frames) all.insert(all.end(), f.begin(), f.end());
  TopView v(all, 600);
  for (size_t i = 0; i < frames.size(); ++i) {
    const uint32 shade = uint32(200 - 8 * i);
    for (int k = 0; k < 4; ++k) v.Line(frames[i][k], frames[i][k + 1], shade * 0x010101);
    v.Dot(frames[i][5], 0xFF0000, 2);
  }
  EXPECT_FALSE(imaging_test::DumpPng("follow_drive_footprints", v.dc).empty());
  // In every view the car stands on the ground at the same place of the
  // screen (the camera follows it), below the picture's middle.
  ASSERT_EQ(5u, views.size());
  const int32 w = views[0]->w, h = views[0]->h;
  imaging_test::TestContext32 strip;
  ASSERT_EQ(1, strip.Create(int32(views.size()) * (w + 4), h, 1));
  for (size_t k = 0; k < views.size(); ++k) {
    const CameraView& seen = *views[k];
    SCOPED_TRACE(k);
    EXPECT_GT(seen.car.y, h / 2);
    EXPECT_NEAR(views[0]->car.x, seen.car.x, 3);
    EXPECT_NEAR(views[0]->car.y, seen.car.y, 3);
    EXPECT_EQ(CameraView::kCar | 0xFF000000u, views[k]->dc.GetPixel(seen.car.x, seen.car.y));
    const uint32 below = views[k]->dc.GetPixel(seen.car.x, seen.car.y + 12) & 0xFFFFFFu;
    EXPECT_TRUE(below == CameraView::kLight || below == CameraView::kDark) << "ground under the car";
    for (int32 y = 0; y < h; ++y)
      for (int32 x = 0; x < w; ++x) strip.SetPixel(int32(k) * (w + 4) + x, y, views[k]->dc.GetPixel(x, y));
  }
  EXPECT_FALSE(imaging_test::DumpPng("follow_drive_strip", strip).empty());
  // The glide rises while the speed rises and comes down after.
  EXPECT_GT(altitudes[11], altitudes[0]);
  EXPECT_LT(altitudes[23], altitudes[13]);
  wayline_test::FakeClock::RemoveAll();
}

}  // namespace
