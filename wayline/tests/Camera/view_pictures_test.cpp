// Top views of the ground footprint and strips of animation frames, written
// as PNG files into the build folder for a person to look at (not compared
// with anything). Each picture also checks the geometry it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/Quaternion.h"
#include "camera_fixture.h"
#include "platform_fixture.h"
#include "png_dump.h"
#include "support/fake_clock.h"
#include "test_context.h"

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

class ViewPictures : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ASSERT_TRUE(mc.Setup(false));
  }
  CMapController mc;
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

}  // namespace
