// The map controller: zoom and display tables, altitude questions, the camera
// text, the viewport, the view update and the visibility tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "Engine/Camera/MapController.h"
#include "Platform/Imaging/Geometry2D.h"
#include "camera_fixture.h"
#include "platform_fixture.h"
#include "controller_fixture.h"
#include "support/fake_clock.h"

using camera_test::kPi;

namespace {

// View is Place under a shorter name. A tilt of 90 selects flat mode, other tilts select 3-D mode,
// and the closing UpdateView(false) brings footprint and levels up to date, so a test can query
// the controller straight after it.
class Controller : public camera_test::ControllerTest {
 protected:
  // Places the eye (map units) and turns it (degrees), then updates the view.
  void View(double x, double h, double z, double tilt, double heading) { Place(x, h, z, tilt, heading); }
};

// Rebuilds the table with float arithmetic and compares it exactly. Evaluating a step in double,
// or rearranging the interpolation, could change a last bit and fail here.
TEST_F(Controller, ZoomTableIsBuiltInSinglePrecision) {
  std::vector<float> table;
  for (int k = 0; k < 24; ++k) {
    const float a = 192000000.f / float(1 << k), b = 192000000.f / float(1 << (k + 1));
    // Each halving of the altitude gets 10 steps at first and 3 at the end: 88 entries for k = 0
    // to 12, 33 for k = 13 to 23, and the closing one make 122.
    const int s = std::max((20 - k) >> 1, 3);
    table.push_back(a);
    // Level 105 is k = 18, i = 2: a = 732.42, b = 366.21, and two thirds of the way down gives
    // 488.28.
    for (int i = 1; i < s; ++i) table.push_back(a + (float(i) / float(s)) * (b - a));
  }
  table.push_back(192000000.f / float(1 << 24));
  ASSERT_EQ(122u, table.size());
  const float* z = mc.GetZoomAltitudes();
  for (int i = 0; i < 122; ++i) EXPECT_EQ(table[i], z[i]) << i;
  struct Entry {
    int level;
    float value;
  } entries[] = {{0, 192000000}, {10, 96000000}, {19, 48000000}, {44, 6000000},      {80, 93750},
                 {88, 23437.5f}, {105, 488.28125f}, {112, 91.552734f}, {121, 11.444092f}};
  for (const Entry& e : entries) EXPECT_FLOAT_EQ(e.value, z[e.level]) << e.level;
}

// The table has levels 0 to 121, but the answers stay within 17 to 112: 192,000,000 is entry 0 and
// still gives 17, and an altitude of 5 gives 112. In between, the nearest entry wins.
TEST_F(Controller, LevelFromAltitude) {
  const float* z = mc.GetZoomAltitudes();
  struct Case {
    float altitude;
    int level;
  } cases[] = {
      {1e9f, 17}, {192e6f, 17}, {91.55f, 112}, {5, 112},
      {(z[50] + z[51]) / 2, 51},  // halfway: the higher-numbered level
      {z[60] * 0.99f, 60},        {z[105] - 0.00005f, 105}, {z[30], 30},
  };
  for (const Case& c : cases) EXPECT_EQ(c.level, mc.GetLevelFromAltitude(c.altitude)) << c.altitude;
  View(0, 1000, 0, 90, 0);
  // An altitude of 0 stands for the camera's own height, here 1,000. In the same way
  // GetLevelValue(-1) below means the current level, while 200 is cut to level 112.
  EXPECT_EQ(mc.GetLevelFromAltitude(1000), mc.GetLevelFromAltitude(0));
  EXPECT_EQ(mc.GetLevelFromAltitude(1000), mc.GetLevel());
  EXPECT_EQ(z[mc.GetLevel()], mc.GetLevelValue(-1));
  EXPECT_FLOAT_EQ(91.552734f, mc.GetLevelValue(200));
  EXPECT_EQ(mc.GetLevelOfAltitude(1000), mc.GetLevelFromAltitude(1000));
  // The renderer's own rule: the closest level still above the altitude.
  EXPECT_GT(z[mc.GetCurrentLevel()], 1000.f);
  // The two rules differ at this height. Level 101 is 1,220.7 and level 102 is 976.6, so
  // GetCurrentLevel gives 101 while GetLevel, which takes the nearest entry, gives 102.
  EXPECT_LE(z[mc.GetCurrentLevel() + 1], 1000.f);
}

// Close zoom overwrites the last entry (11.444092) with 1. Switching it off has to bring back the
// identical float, as the table is compared exactly elsewhere.
TEST_F(Controller, CloseZoomRestoresTheTable) {
  const float last = mc.GetZoomAltitudes()[121];
  mc.SetCloseZoom(true);
  EXPECT_EQ(1.0f, mc.GetZoomAltitudes()[121]);
  mc.SetCloseZoom(false);
  EXPECT_EQ(last, mc.GetZoomAltitudes()[121]);
}

// Altitudes double per level, from 3,500 at level 6 to 3,500 * 2^15 = 114,688,000 at level 21, and
// indices outside the table take its nearest end. The UpdateDisplayLevel calls form one sequence:
// each starts from the level and height the earlier ones left, so their order matters.
TEST_F(Controller, DisplayLevelsWithHysteresis) {
  EXPECT_EQ(0, mc.GetDisplayLevelAltitude(-3));
  EXPECT_EQ(3500, mc.GetDisplayLevelAltitude(6));
  EXPECT_EQ(114688000, mc.GetDisplayLevelAltitude(21));
  EXPECT_EQ(114688000, mc.GetDisplayLevelAltitude(100));
  CMapController fresh;
  ASSERT_TRUE(fresh.Init(false));
  EXPECT_TRUE(fresh.UpdateDisplayLevel(2500, true));
  EXPECT_EQ(5, fresh.GetDisplayLevelIndex());
  EXPECT_FALSE(fresh.UpdateDisplayLevel(3520, true));  // 3,500 + 210.4 is needed
  EXPECT_EQ(5, fresh.GetDisplayLevelIndex());
  EXPECT_TRUE(fresh.UpdateDisplayLevel(3715, true));
  EXPECT_EQ(6, fresh.GetDisplayLevelIndex());
  EXPECT_FALSE(fresh.UpdateDisplayLevel(3716, true));  // moved by 1 or less
  EXPECT_FALSE(fresh.UpdateDisplayLevel(3400, true));  // falling needs 3,500 - 208
  EXPECT_TRUE(fresh.UpdateDisplayLevel(3200, true));
  EXPECT_EQ(5, fresh.GetDisplayLevelIndex());
  // The same 3,520 that was refused above from level 5 is now accepted, because the plain count
  // only asks whether 3,500 has been reached.
  EXPECT_TRUE(fresh.UpdateDisplayLevel(3520, false));  // without hysteresis the plain count
  EXPECT_EQ(6, fresh.GetDisplayLevelIndex());
}

TEST_F(Controller, QuadtreeLevelsFollowTheBaseMapDepth) {
  CMapController c;
  ASSERT_TRUE(c.Init(false));
  // The reference is taken before the base map is set and read again afterwards, so SetBaseMap has
  // to change this object in place and not replace it.
  const CQTLevel& q = c.GetQTLevel();
  // Without a base map every display level maps to quadtree level 0.
  EXPECT_EQ(0, q.DisplayLevelToQTLevel(3));
  EXPECT_EQ(9, q.QTLevelToDisplayLevel(3));
  CMapController::TBaseMap base;
  base.qtDepth = 14;
  c.SetBaseMap(&base);
  struct Mapping {
    int32 display, qt;
  } mappings[] = {{-3, 14}, {0, 14}, {1, 13}, {14, 0}, {15, 0}};
  // The quadtree level is the depth less the display level, held within 0 to 14: 1 gives 13, -3
  // gives 14 and 15 gives 0.
  for (const Mapping& m : mappings) EXPECT_EQ(m.qt, q.DisplayLevelToQTLevel(m.display)) << m.display;

  // The first quadtree display level is index 5, so l0 is the index less 5. A height of 60,000 has
  // index 10 (from 56,000), thus l0 = 5 and qt = 14 - 5 = 9. The altitude is that of the display
  // level, not the height passed in.
  struct Case {
    float height;  // -1: no display level yet
    int32 l0, qt;
    float altitude;
  } cases[] = {{-1, 0, 14, 0}, {3500, 1, 13, 3500}, {60000, 5, 9, 56000}};
  for (const Case& k : cases) {
    // A new controller for every case keeps the level of one case from reaching the next, and lets
    // the -1 case run with no level set at all.
    CMapController v;
    ASSERT_TRUE(v.Init(false));
    v.SetBaseMap(&base);
    if (k.height >= 0) {
      ASSERT_TRUE(v.UpdateDisplayLevel(k.height, false));
    }
    int32 l0 = -1, qt = -1;
    v.GetQTLevelRange(l0, qt);
    EXPECT_EQ(k.l0, l0) << k.height;
    EXPECT_EQ(k.qt, qt) << k.height;
    EXPECT_EQ(k.altitude, v.GetQTLevelAltitude()) << k.height;
  }
  // A display level beyond the base map's depth maps to quadtree level 0,
  // which maps back to the base map's depth 3: display level 3 + 6 - 1.
  CMapController far;
  ASSERT_TRUE(far.Init(false));
  base.qtDepth = 3;
  far.SetBaseMap(&base);
  ASSERT_TRUE(far.UpdateDisplayLevel(60000, false));
  int32 l0 = -1, qt = -1;
  far.GetQTLevelRange(l0, qt);
  EXPECT_EQ(5, l0);
  EXPECT_EQ(0, qt);
  // The altitude follows the level that was mapped back, so it is lower than the 56,000 of the
  // actual display level: index 8 is 3,500 * 4 = 14,000.
  EXPECT_EQ(14000, far.GetQTLevelAltitude());
}

// With the table's allocation refused, Init reports failure and the controller must still answer
// questions. It gives -1, which differs from the altitude 0 that a working table returns for its
// lowest level.
TEST_F(Controller, NoDisplayLevelsWithoutTheirTable) {
  CMapController c;
  testing_platform::FailingHeap::Install(1000);
  EXPECT_FALSE(c.Init(false));
  // The heap works again before the questions are asked, so their answers come from the failed
  // Init and not from further failed allocations.
  testing_platform::FailingHeap::Remove();
  EXPECT_FALSE(c.UpdateDisplayLevel(2500, false));
  EXPECT_EQ(-1, c.GetDisplayLevelAltitude(3));
  EXPECT_EQ(-1, c.GetDisplayLevelIndex());
}

TEST_F(Controller, AltitudeQuestions) {
  View(0, 7000000, 0, 90, 0);
  EXPECT_TRUE(mc.IsAboveAltitudeThreshold());
  EXPECT_TRUE(mc.IsFarAltitude());
  EXPECT_FALSE(mc.IsMapDetailAltitude());
  View(0, 1500000, 0, 90, 0);
  EXPECT_TRUE(mc.IsMapDetailAltitude());  // flat mode: 2,000,000
  // Same height as before, only the tilt differs: Place switches to 3-D mode, whose lower limit
  // turns the answer round.
  View(0, 1500000, 0, 60, 0);
  EXPECT_FALSE(mc.IsMapDetailAltitude());  // 3-D mode: 1,200,000
  View(0, 50, 0, 90, 0);
  EXPECT_TRUE(mc.IsAtZoomInLimit());
  EXPECT_TRUE(mc.IsLabelDetailAltitude());
  EXPECT_FALSE(mc.IsAboveStreetAltitude());
  host.hasMapService = true;
  host.zoomMax = 60;  // level 77
  // No view update runs after the host's fields change, so the limit is read from the host at the
  // time of the call. Level 77 lies two fifths of the way from 187,500 to 93,750, which is
  // 150,000.
  EXPECT_EQ(mc.GetZoomAltitudes()[77], mc.ZoomInLimitAltitude());
}

TEST_F(Controller, StateTextRoundTrip) {
  View(3200000, 64000, -160000, 60, 30);
  // GetStateString is given no length, so the buffer has to be at least as large as
  // GetStateStringSize reports.
  char text[64];
  mc.GetStateString(text);
  EXPECT_EQ(64u, mc.GetStateStringSize());
  int x, h, z;
  float t, hd;
  // The text holds x, height and z as whole camera units (32 to a map unit), then tilt and heading
  // in radians. Positions therefore survive exactly, while the angles are compared with a
  // tolerance.
  ASSERT_EQ(5, std::sscanf(text, "%d %d %d %f %f", &x, &h, &z, &t, &hd));
  EXPECT_EQ(3200000 * 32, x);
  CMapController other;
  ASSERT_TRUE(other.Init(false));
  other.SetStateString(text);
  const C3DCamera& oc = other.GetCamera();
  EXPECT_EQ(cam().GetPosition().x, oc.GetPosition().x);
  EXPECT_EQ(cam().GetPosition().y, oc.GetPosition().y);
  EXPECT_EQ(cam().GetPosition().z, oc.GetPosition().z);
  EXPECT_NEAR(60, oc.GetTiltAngle(), 1e-3);
  EXPECT_NEAR(30, oc.GetAngleDegrees(C3DCamera::eAxeY), 1e-3);
  EXPECT_FALSE(oc.IsFlatMode());
  // Three numbers move the camera without turning it.
  other.SetStateString("320 64000 640");
  EXPECT_EQ(320, oc.GetPosition().x);
  EXPECT_NEAR(60, oc.GetTiltAngle(), 1e-3);
  // Straight down: flat mode.
  other.SetStateString("320 64000 640 1.5707964 0");
  EXPECT_TRUE(oc.IsFlatMode());
}

// A text is accepted whole or not at all. Several of these begin with three good numbers, so
// applying the position before checking the angles would move x from 32,000 to 32. The camera is
// not reset between texts.
TEST_F(Controller, DamagedStateTextKeepsTheCamera) {
  View(1000, 5000, 2000, 60, 30);
  const vec3i before = cam().GetPosition();
  const char* texts[] = {"1 2", "32 64000 32 nan 0", "32 64000 32 inf inf", "32 64000 32 0.5 1e30",
                         "1e30 64000 32", "32 1000000000000 32", "32 -5 32", "x y z",
                         "32000000 160000000 1.047198 0.523599"};  // a number split over two fields
  for (const char* t : texts) {
    mc.SetStateString(t);
    EXPECT_EQ(before.x, cam().GetPosition().x) << t;
    EXPECT_EQ(before.y, cam().GetPosition().y) << t;
    EXPECT_NEAR(60, cam().GetTiltAngle(), 1e-3) << t;
  }
}

// A view whose footprint reaches the end of the camera-unit range.
TEST_F(Controller, FootprintAtTheEndOfTheRange) {
  View(1000000, 10000000, 8000000, 3, 0);
  ASSERT_TRUE(mc.HasGroundHit());
  const auto& fp = mc.GetFootprintExact();
  int clamped = 0;
  for (int i = 0; i < 4; ++i) {
    // The far points lie beyond what int32 camera units can hold and are held at one below the
    // largest value.
    clamped += fp.ptsS[i].y == 2147483646;
    // The sum needs 64 bits: 2,147,483,646 + 16 overflows int32. The clamped value becomes
    // 67,108,864 map units. Adding 16 before the shift by 5 rounds to the nearest unit.
    EXPECT_EQ((int64(fp.ptsS[i].y) + 16) >> 5, fp.pts[i].y) << i;
  }
  EXPECT_GT(clamped, 0);
}

TEST_F(Controller, ViewportAndFieldOfView) {
  // One side of zero turns the whole viewport into 1 x 1, which keeps later divisions by the width
  // or height defined.
  mc.SetViewport(0, 100, nullptr);
  EXPECT_EQ(1, cam().GetScreenWidth());
  EXPECT_EQ(1, cam().GetScreenHeight());
  host.screenDpi = 200;
  mc.SetViewport(800, 1200, nullptr);
  // This reference is read after every later change, so the camera has to keep the same frustum
  // object.
  const CViewFrustum& f = *cam().GetFrustum();
  EXPECT_NEAR(22.5, f.GetUp(), 1e-4);
  EXPECT_NEAR(22.5, f.GetDown(), 1e-4);
  EXPECT_NEAR(std::atan(800 * std::tan(22.5 * kPi / 180) / 1200) * 180 / kPi, f.GetLeft(), 1e-4);
  vec2i p1, p2;
  mc.GetScreenLine(p1, p2);
  EXPECT_EQ(vec2i(0, 1200), p1);
  EXPECT_EQ(vec2i(0, 800), p2);
  EXPECT_EQ(vec2i(400, 900), mc.GetScreenPivot());
  host.screenDpi = 400;
  mc.SetViewport(800, 1200, nullptr);
  // Going from 200 to 400 dpi multiplies the tangent of the half angle by 0.5^0.6 = 0.66, which
  // narrows it from 22.5 to about 15.3 degrees. The dpi is picked up by SetViewport, hence the
  // second call.
  EXPECT_NEAR(std::atan(std::pow(0.5, 0.6) * 0.41421357) * 180 / kPi, f.GetUp(), 1e-4);
  mc.SetForcedFovAngle(30);
  // The forced angle is the full vertical field, split evenly, and it takes effect without another
  // SetViewport. Explicit angles, as passed below, override it.
  EXPECT_NEAR(15, f.GetUp(), 1e-5);
  EXPECT_EQ(1, log->Count("forced fov angle: 30.000000"));
  const float angles[4] = {-30, -10, 40, 20};  // left, up, right, down as the AR view passes them
  mc.SetViewport(800, 1200, angles);
  EXPECT_EQ(10, f.GetUp());
  EXPECT_EQ(20, f.GetDown());
  EXPECT_EQ(30, f.GetLeft());
  EXPECT_EQ(40, f.GetRight());
}

TEST_F(Controller, StraightDownViewFootprint) {
  View(1000000, 1000, 5000000, 90, 0);
  ASSERT_TRUE(mc.HasGroundHit());
  const auto& fp = mc.GetFootprintExact();
  recti r = fp.rect;
  // The eye above the middle of the footprint.
  EXPECT_NEAR(1000000, (r.left + r.right) / 2, 2);
  EXPECT_NEAR(5000000, (r.top + r.bottom) / 2, 2);
  const float lon = cam().GetLongitudeScale();
  const double t = std::tan(cam().GetFrustum()->GetLeft() * kPi / 180);
  // Half the width on the ground is height times tangent. Dividing by the longitude scale, about
  // 0.64 at 50 degrees north, turns it into the larger number of map units it spans there.
  EXPECT_NEAR(2 * 1000 * t / lon, r.right - r.left, 2);
  vec2i centre;
  mc.GetViewCentre(centre);
  EXPECT_NEAR(1000000, centre.x, 1);
  EXPECT_NEAR(5000000, centre.y, 1);
  // c0-c3 is the near (southern) edge, camera units and map units agree.
  EXPECT_LT(fp.pts[0].y, fp.pts[1].y);
  EXPECT_EQ(fp.pts[0], fp.nearEdge[0]);
  EXPECT_EQ((fp.ptsS[2].x + 16) >> 5, fp.pts[2].x);
  // Flat and north up: the rectangle test only; a touching edge passes, a
  // point on the right edge is outside.
  const int32 midY = (r.top + r.bottom) / 2;
  EXPECT_TRUE(mc.IsRectVisible(recti(r.right, midY, r.right + 50, midY + 10), false));
  EXPECT_FALSE(mc.IsRectVisible(recti(r.right + 1, midY, r.right + 50, midY + 10), false));
  EXPECT_FALSE(mc.IsPointVisible(vec2i(r.right, midY)));
  EXPECT_TRUE(mc.IsPointVisible(vec2i(r.left, midY)));
  EXPECT_EQ(0x10000, mc.GetCornerIndex()[0]);
  EXPECT_EQ(0x10002, mc.GetCornerIndex()[1]);
  EXPECT_EQ(0x10002, mc.GetCornerIndex()[2]);
  EXPECT_EQ(0x30002, mc.GetCornerIndex()[3]);
}

// The corner-per-edge test agrees with testing all four corners against
// every footprint edge.
TEST_F(Controller, RectTestOfATurnedTiltedView) {
  // Tilt and heading together give the four side edges four different corner codes; the
  // straight-down view above repeats one.
  View(1000000, 2000, 5000000, 50, 30);
  ASSERT_TRUE(mc.HasGroundHit());
  std::set<int32> codes(mc.GetCornerIndex(), mc.GetCornerIndex() + 4);
  EXPECT_EQ((std::set<int32>{0x10000, 0x10002, 0x30000, 0x30002}), codes);
  const auto& fp = mc.GetFootprint();
  std::mt19937 rng(7);
  const recti& fr = fp.rect;
  std::uniform_int_distribution<int32> px(fr.left - 2000, fr.right + 2000), py(fr.top - 2000, fr.bottom + 2000),
      size(1, 1500);
  int visible = 0, hidden = 0;
  for (int i = 0; i < 3000; ++i) {
    const int32 x = px(rng), y = py(rng);
    const recti r(x, y, x + size(rng), y + size(rng));
    // The bounding rectangles are compared first, with touching edges counted as overlap, exactly
    // as the controller does it.
    bool naive = r.right >= fr.left && fr.right >= r.left && r.bottom >= fr.top && fr.bottom >= r.top;
    const vec2i corners[4] = {vec2i(r.left, r.top), vec2i(r.right, r.top), vec2i(r.right, r.bottom),
                              vec2i(r.left, r.bottom)};
    for (int e = 0; e < 4 && naive; ++e) {
      bool allOut = true;
      // Side 2 is outside. The e + 1 reaches pts[4], so the footprint repeats its first point at
      // the end.
      for (const vec2i& c : corners) allOut = allOut && tq7PGeometry2D::GetSide(fp.pts[e], fp.pts[e + 1], c) == 2;
      if (allOut) naive = false;
    }
    ASSERT_EQ(naive, mc.IsRectVisible(r, false)) << x << "," << y;
    (naive ? visible : hidden)++;
  }
  // Agreement would prove little if nearly all rectangles fell on one side, so both outcomes have
  // to occur often.
  EXPECT_GT(visible, 100);
  EXPECT_GT(hidden, 100);
  // The point test is the exact polygon test.
  vec2i centre;
  mc.GetViewCentre(centre);
  EXPECT_TRUE(mc.IsPointVisible(centre));
  EXPECT_FALSE(mc.IsPointVisible(vec2i(fr.left - 10, fr.top - 10)));
}

TEST_F(Controller, ViewAcrossTheDateLine) {
  const float angles[4] = {-45, -45, 45, 45};
  mc.SetViewport(1000, 1000, angles);
  // With 45 degrees each way, a height of 450,000 sees 450,000 units to both sides: 17,500,000 to
  // 18,400,000, which passes the date line at 18,000,000.
  View(17950000, 450000, 0, 90, 0);
  recti r;
  mc.GetFootprintRect(r);
  EXPECT_NEAR(17500000, r.left, 100);
  EXPECT_NEAR(18400000, r.right, 100);
  EXPECT_TRUE(mc.IsWrapAround());
  EXPECT_TRUE(mc.IsRectVisible(recti(-17950000, -10, -17900000, 10), false));
  EXPECT_FALSE(mc.IsRectVisible(recti(-10000000, -10, -9000000, 10), false));
  recti shifted(-17950000, -10, -17900000, 10);
  // The world is 36,000,000 units round. The rectangle is shifted in place and the shift returned:
  // -17,950,000 becomes 18,050,000, inside the view.
  EXPECT_EQ(36000000, mc.AdjustRectForWrap(r, shifted));
  EXPECT_EQ(18050000, shifted.left);
}

TEST_F(Controller, InvalidTrapeziumHidesEverythingUntilAGoodUpdate) {
  const float angles[4] = {-30, -1, 30, 1};  // hardly any view below the horizon
  mc.SetViewport(480, 640, angles);
  // Looking level, the lowest ray drops by only 1 degree and would meet the ground some 57,000
  // units away, and the trapezium ends up without points.
  View(0, 1000, 0, 0, 0);
  EXPECT_FALSE(mc.HasGroundHit());
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR,
                               "Invalid trapezium (intersection between frustum and plane 0) - num points 0!"));
  // This rectangle surrounds the eye and is still hidden: without a ground hit no earlier
  // footprint may answer.
  EXPECT_FALSE(mc.IsRectVisible(recti(-1000000, -1000000, 1000000, 1000000), false));
  EXPECT_FALSE(mc.IsPointVisible(vec2i(0, 100)));
  View(0, 1000, 0, 90, 0);
  EXPECT_TRUE(mc.HasGroundHit());
  EXPECT_TRUE(mc.IsPointVisible(vec2i(0, 0)));
}

TEST_F(Controller, MotionAfterAPauseIsFast) {
  wayline_test::FakeClock::Install();
  View(0, 1000, 0, 90, 0);
  // The first timed update only gives the following ones a time to measure from. Then a gap of 16
  // is normal and one of 200 counts as fast, although the eye has not moved.
  mc.UpdateView(true);
  wayline_test::FakeClock::Advance(16);
  mc.UpdateView(true);
  EXPECT_FALSE(mc.IsFastMotion());
  wayline_test::FakeClock::Advance(200);
  mc.UpdateView(true);
  EXPECT_TRUE(mc.IsFastMotion());
  // A quick zoom within the window is fast too.
  wayline_test::FakeClock::Advance(16);
  mc.UpdateView(true);
  // The flag is worked out afresh on each update, so one normal step clears it.
  EXPECT_FALSE(mc.IsFastMotion());
  cam().SetPositionS(0, 500 * 32, 0, nullptr, true);
  wayline_test::FakeClock::Advance(16);
  mc.UpdateView(true);
  EXPECT_TRUE(mc.IsFastMotion());
  wayline_test::FakeClock::Remove();
}

TEST_F(Controller, HorizonOfATiltedView) {
  View(0, 1000, 0, 90, 0);
  EXPECT_FALSE(mc.IsHorizonVisible());
  // Row 0 also means that there is no horizon, so ask IsHorizonVisible before using the row.
  EXPECT_EQ(0, mc.GetHorizonRow());
  View(0, 1000, 0, 5, 0);
  ASSERT_TRUE(mc.HasGroundHit());
  EXPECT_TRUE(mc.IsHorizonVisible());
  EXPECT_GT(mc.GetHorizonRow(), 0);
  EXPECT_LT(mc.GetHorizonRow(), 640);
  EXPECT_EQ(0.f, mc.GetPixelFactorFar());  // the top rows show sky
  EXPECT_GT(mc.GetPixelFactorNear(), 0.f);
  EXPECT_GT(mc.GetFarDistance(), 1000);
}

TEST_F(Controller, LevelLimitFromTheBaseMap) {
  CMapController::TBaseMap base;
  base.lon = 10;
  base.lat = 50;
  base.o1 = -50000;
  base.o3 = 50000;
  base.o2 = -40000;
  base.o4 = 40000;
  // the base map comes from the host's current map
  host.baseMap = &base;
  View(100, 2000, 200, 60, 0);
  const vec3i before = cam().GetPosition();
  // Init(true) takes the base map from the host and works out the level limit, moving the camera
  // on the way; hence the comparison with the position before it.
  ASSERT_TRUE(mc.Init(true));
  ASSERT_NE(nullptr, mc.BaseMap());
  EXPECT_EQ(base.o3, mc.BaseMap()->o3);
  EXPECT_EQ(before.x, cam().GetPosition().x);  // the camera is put back
  EXPECT_EQ(before.y, cam().GetPosition().y);
  EXPECT_NEAR(60, cam().GetTiltAngle(), 1e-3);
  const int32 limit = mc.GetLevelLimit();
  // Level numbers rise as the eye comes down, so the limit lies between 6,000,000 (level 44) and
  // 15,625 (level 90).
  EXPECT_GT(limit, mc.GetLevelFromAltitude(6000000));
  EXPECT_LT(limit, 90);
  // the map's detail shows from that level in, and never without a base map
  View(100, mc.GetLevelValue(limit) * 0.9, 200, 90, 0);
  EXPECT_TRUE(mc.IsAtLevelLimit());
  EXPECT_TRUE(mc.IsDetailLevelReached());
  View(100, mc.GetLevelValue(limit) * 3, 200, 90, 0);
  EXPECT_FALSE(mc.IsAtLevelLimit());
  EXPECT_FALSE(mc.IsDetailLevelReached());
  // without a current map the base map goes with the next set-up, even
  // one given before
  host.baseMap = nullptr;
  mc.SetBaseMap(&base);
  ASSERT_TRUE(mc.Init(true));
  EXPECT_EQ(nullptr, mc.BaseMap());
  EXPECT_EQ(CMapController::kUnset, mc.GetLevelLimit());
  View(100, 2000, 200, 90, 0);
  EXPECT_FALSE(mc.IsAtLevelLimit());
  EXPECT_FALSE(mc.IsDetailLevelReached());
}

TEST_F(Controller, FootprintWithTheCameraAndTheMargin) {
  // Set before View, because the update inside it builds the widened footprint.
  host.cullMarginPx = 10;
  View(1000000, 2000, 5000000, 40, 0);
  ASSERT_TRUE(mc.HasGroundHit());
  const vec2i eye(1000000, 5000000);
  const recti around(eye.x - 5, eye.y - 5, eye.x + 5, eye.y + 5);
  // The eye stands south of the near edge: outside the footprint, inside the
  // polygon that adds its ground point.
  EXPECT_FALSE(mc.IsRectVisible(around, true));
  EXPECT_TRUE(mc.IsRectInFootprintPolygon(around));
  EXPECT_EQ(eye.y, mc.GetFootprintPolygonRect()->top);  // the southernmost point is the eye
  EXPECT_FALSE(mc.IsRectInFootprintPolygon(recti(eye.x - 5, eye.y - 50000, eye.x + 5, eye.y - 49990)));
  // The margin widens the culling footprint beyond the exact one.
  const recti& wide = mc.GetFootprint().rect;
  const recti& exact = mc.GetFootprintExact().rect;
  EXPECT_LT(wide.left, exact.left);
  EXPECT_GT(wide.right, exact.right);
  const recti beyond(exact.right + 1, (exact.top + exact.bottom) / 2, exact.right + 2, (exact.top + exact.bottom) / 2 + 1);
  // True selects the exact footprint here, false the widened one. GetVisibleRect below works the
  // other way round: its false gives the exact rectangle.
  EXPECT_FALSE(mc.IsRectVisible(beyond, true));
  recti visible;
  mc.GetVisibleRect(visible, false);
  EXPECT_EQ(exact, visible);
}

}  // namespace
