// The vehicle arrow: sprite size, quad, cone, texture choice and accuracy
// animation on a linear view, and its sprite, accuracy circle and cone drawn
// on Mesa and read back.
#include <cmath>
#include <cstdio>
#include <fstream>

#include "../Graphics/graphics_fixture.h"
#include "../Graphics/map_view.h"
#include "frame_picture.h"
#include "Engine/Navigation/FollowCar.h"
#include "Engine/Navigation/NavigationArrow.h"
#include <IconApi.h>
#include "support/fake_clock.h"
#include "support/host_icon.h"
#include "support/linear_arrow_view.h"
#include <string>
#include "Platform/TQ7Types.h"
#include "support/clock_calls.h"
#include "support/car_archive.h"
#include "support/follow_car_source.h"

using testing_graphics::GraphicsTest;
using testing_graphics::TestScene;

namespace {

int64 ReadFakeClock() { return int64(wayline_test::FakeClock::Read()); }

using LinearView = wayline_test::LinearArrowView;

using TestIcon = wayline_test::HostIcon;

class ArrowGeometryTest : public testing::Test {
 protected:
  void SetUp() override {
    wayline_test::SetNowFunction(&ReadFakeClock);
    arrow.SetView(&view);
  }
  void TearDown() override { wayline_test::SetNowFunction(nullptr); }
  void Place(double heading = 0.0, double accuracy = 0.0, double cone = 0.0, bool mode = false, float speed = 0.0f) {
    arrow.SetPosition(vec2d(100.0, 200.0), heading, accuracy, cone, mode, speed);
  }
  LinearView view;
  CNavigationArrow arrow;
};

TEST_F(ArrowGeometryTest, SpriteSizeFollowsTheShorterScreenSide) {
  Place();
  int32 w = 0, h = 0;
  arrow.GetSize(&w, &h);
  EXPECT_EQ(122, w);
  EXPECT_EQ(122, h);
  EXPECT_NEAR(86.3, arrow.GetPixelRadius(), 0.05);
  EXPECT_EQ(259, arrow.GetArrowTexture().GetContentWidth());
  EXPECT_EQ(259, arrow.GetArrowTexture().GetContentHeight());
  // The radius in render units: half the ground distance between the
  // reference point +- round(r0) pixels.
  EXPECT_DOUBLE_EQ(86 * 32.0, arrow.GetRadius());
  // A custom size is taken up to half the screen in each direction.
  struct Case {
    int32 w, h;
    bool ok;
  } cases[] = {{360, 640, true}, {361, 10, false}, {10, 641, false}, {-1, 10, false}, {0, 0, true}, {50, 80, true}};
  for (const Case& c : cases) {
    CNavigationArrow a;
    a.SetView(&view);
    EXPECT_EQ(c.ok, a.SetCustomSize(c.w, c.h)) << c.w << "x" << c.h;
    a.GetSize(&w, &h);
    EXPECT_EQ(c.ok ? c.w : 122, w);
  }
}

TEST_F(ArrowGeometryTest, ConeHalfAngleIsKeptBetweenFiveAndSixtyDegrees) {
  struct Case {
    double degrees, half;
  } cases[] = {{3, 5}, {5, 5}, {5.5, 5.5}, {30, 30}, {60, 60}, {90, 60}, {-10, 5}};
  for (const Case& c : cases) {
    Place(0.0, 0.0, c.degrees);
    EXPECT_NEAR(c.half * 0.017453292519943295, arrow.GetConeHalfAngle(), 1e-12) << c.degrees;
  }
}

TEST_F(ArrowGeometryTest, QuadTurnsWithTheHeadingAndHangsFromTheAnchorWhileMoving) {
  Place(0.0);
  const double a = arrow.GetRadius() * 0.7071067811865476;
  const int32 x = 3200, y = 6400;
  const int32 ia = int32(std::lround(a));
  // North up: corner 3 at (-a, +b), corner 1 at (+a, -b), the fifth point
  // closing the quad.
  EXPECT_EQ(vec2i(x - ia, y + ia), arrow.GetQuad()[3]);
  EXPECT_EQ(vec2i(x + ia, y - ia), arrow.GetQuad()[1]);
  EXPECT_EQ(arrow.GetQuad()[0], arrow.GetQuad()[4]);
  // Heading east turns corner 3 (top left) to the top right.
  Place(3.141592653589793 / 2);
  EXPECT_EQ(vec2i(x + ia, y + ia), arrow.GetQuad()[3]);
  EXPECT_EQ(vec2i(x - ia, y - ia), arrow.GetQuad()[1]);
  // Moving (mode flag, guidance, view mode 1): the anchor (0.5, 0.5) keeps
  // it centred, (0.5, 1) hangs it from the middle of its bottom edge.
  view.guidance = true;
  Place(0.0, 0.0, 0.0, true);
  EXPECT_EQ(vec2i(x - ia, y + ia), arrow.GetQuad()[3]);
  view.anchor[1] = 1.0f;
  Place(0.0, 0.0, 0.0, true);
  EXPECT_EQ(vec2i(x - ia, y + 2 * ia), arrow.GetQuad()[3]);
  EXPECT_EQ(vec2i(x + ia, y), arrow.GetQuad()[1]);
  // Not moving in view mode 2: centred whatever the anchor.
  view.viewMode = 2;
  Place(0.0, 0.0, 0.0, true);
  EXPECT_EQ(vec2i(x - ia, y + ia), arrow.GetQuad()[3]);
}

TEST_F(ArrowGeometryTest, TextureChoiceByStateMotionAndTilt) {
  struct Case {
    int32 state;
    bool moving, tilted;
    uint32 icon, index;
  } cases[] = {{1, true, false, 6019, 1},  {1, false, false, 6021, 3}, {0, true, false, 6020, 0},
               {0, false, false, 6022, 2}, {0, false, true, 6022, 6}, {1, true, true, 6019, 5}};
  for (bool withTextures : {false, true}) {
    CNavigationArrow a;
    a.SetView(&view);
    if (withTextures) {
      TestIcon icons[8] = {TestIcon(1), TestIcon(2), TestIcon(3), TestIcon(4),
                           TestIcon(5), TestIcon(6), TestIcon(7), TestIcon(8)};
      const tq7Api::IIcon* list[8];
      for (int i = 0; i < 8; ++i) list[i] = &icons[i];
      a.SetGpsTexture(list);
    }
    for (const Case& c : cases) {
      view.guidance = c.moving;
      view.flat = !c.tilted;
      view.tilt = 30.0f;
      a.SetPosition(vec2d(100.0, 200.0), 0.0, 0.0, 0.0, true, 0.0f);
      a.Prepare(c.state, false);
      const uint32 expected = withTextures ? CNavigationArrow::kTextureIndexBase + c.index : c.icon;
      EXPECT_EQ(expected, a.ChooseTexture()) << c.state << c.moving << c.tilted << withTextures;
    }
  }
  // A speed above 5 km/h counts as moving without guidance; tilts of 60
  // degrees or more do not count as tilted.
  view.guidance = false;
  view.flat = false;
  view.tilt = 60.0f;
  arrow.SetPosition(vec2d(100.0, 200.0), 0.0, 0.0, 0.0, true, 5.1f);
  arrow.Prepare(1, false);
  EXPECT_EQ(6019u, arrow.ChooseTexture());
}

TEST_F(ArrowGeometryTest, AccuracyShowsAtOnceThenAnimatesOverNineHundredMilliseconds) {
  Place(0.0, 10.0);
  EXPECT_DOUBLE_EQ(10.0, arrow.GetShownAccuracy());
  EXPECT_EQ(200, arrow.GetCircleRy());
  EXPECT_FALSE(arrow.IsAnimating());
  Place(0.0, 30.0);
  EXPECT_TRUE(arrow.IsAnimating());
  wayline_test::FakeClock::Advance(450);
  EXPECT_NEAR(20.0, arrow.GetShownAccuracy(), 1e-9);
  // 25 lies between the value shown (20) and the target (30): only the
  // target moves; the run still ends 900 ms after its start.
  Place(0.0, 25.0);
  EXPECT_DOUBLE_EQ(25.0, arrow.GetAccuracyTarget());
  wayline_test::FakeClock::Advance(225);
  EXPECT_NEAR(10.0 + 0.75 * 15.0, arrow.GetShownAccuracy(), 1e-9);
  wayline_test::FakeClock::Advance(225);
  EXPECT_NEAR(25.0, arrow.GetShownAccuracy(), 1e-9);
  EXPECT_FALSE(arrow.IsAnimating());
  EXPECT_EQ(500, arrow.GetCircleRy());
  EXPECT_GT(view.redraws, 0) << "the running animation asks for redraws";
  // A value outside (shown, target) starts a new run from the value shown.
  Place(0.0, 5.0);
  wayline_test::FakeClock::Advance(450);
  EXPECT_NEAR(15.0, arrow.GetShownAccuracy(), 1e-9);
  // A map position keeps the running change; the same accuracy with the
  // next position goes on with it.
  arrow.SetMapPosition(100, 200);
  EXPECT_TRUE(arrow.IsAnimating());
  EXPECT_NEAR(15.0, arrow.GetShownAccuracy(), 1e-9);
  Place(0.0, 5.0);
  wayline_test::FakeClock::Advance(450);
  EXPECT_NEAR(5.0, arrow.GetShownAccuracy(), 1e-9);
  EXPECT_FALSE(arrow.IsAnimating());
  // Hiding the arrow forgets the accuracy, so the next one shows at once;
  // a negative accuracy counts as 0.
  arrow.SetMapPosition(CNavigationArrow::kNone, CNavigationArrow::kNone);
  Place(0.0, -3.0);
  EXPECT_DOUBLE_EQ(0.0, arrow.GetShownAccuracy());
  EXPECT_FALSE(arrow.IsAnimating());
  Place(0.0, 12.0);
  EXPECT_TRUE(arrow.IsAnimating());
  arrow.SetMapPosition(CNavigationArrow::kNone, CNavigationArrow::kNone);
  Place(0.0, 12.0);
  EXPECT_DOUBLE_EQ(12.0, arrow.GetShownAccuracy());
  EXPECT_FALSE(arrow.IsAnimating());
}

TEST_F(ArrowGeometryTest, CircleAndConeGeometry) {
  view.scaleValue = 0.5f;
  Place(0.0, 1.0, 30.0);
  arrow.Prepare(1, true);
  ASSERT_EQ(10, arrow.GetCircleCount());
  EXPECT_EQ(vec2i(3200, 6400), arrow.GetCircle()[0]);
  EXPECT_EQ(vec2i(3200 - 20, 6400 - 20), arrow.GetCircle()[1]);
  EXPECT_EQ(arrow.GetCircle()[1], arrow.GetCircle()[9]);
  EXPECT_EQ(vec2i(3200, 6400 + 20), arrow.GetCircle()[6]);
  ASSERT_EQ(65, arrow.GetConeCount());
  // R = 128 x 32 x 0.5 = 2048; the first edge at heading + 30 degrees, the
  // last at heading - 30, the middle straight ahead (north).
  EXPECT_EQ(vec2i(3200 + 1024, 6400 + 1774), arrow.GetCone()[1]);
  EXPECT_EQ(vec2i(3200 - 1024, 6400 + 1774), arrow.GetCone()[64]);
  EXPECT_NEAR(6400 + 2048, std::max(arrow.GetCone()[32].y, arrow.GetCone()[33].y), 1);
  // Without the cone flag there is none; without a controller nothing is
  // prepared.
  arrow.Prepare(1, false);
  EXPECT_EQ(0, arrow.GetConeCount());
  view.controller = false;
  arrow.SetMapPosition(CNavigationArrow::kNone, CNavigationArrow::kNone);
  arrow.Prepare(1, true);
  EXPECT_FALSE(arrow.IsVisible());
}

// ---- drawn on Mesa ----

class ArrowDrawTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    wayline_test::SetNowFunction(&ReadFakeClock);
    MakeRenderer();
    view.width = W;
    view.height = H;
    arrow.SetView(&view);
    ASSERT_TRUE(arrow.SetCustomSize(24, 24));
  }
  void TearDown() override {
    if (renderer) arrow.ReleaseTextures(*renderer);
    wayline_test::SetNowFunction(nullptr);
    GraphicsTest::TearDown();
  }
  // One frame with the arrow at map (32, 24): pixel (32, H - 1 - 24).
  void Frame(double heading, double accuracy, bool cone, int32 state = 1) {
    arrow.SetPosition(vec2d(32.0, 24.0), heading, accuracy, 30.0, false, 0.0f);
    arrow.Prepare(state, cone);
    DrawFrame();
  }
  void DrawFrame() {
    renderer->BeginFrame();
    testing_graphics::MapIsScreen(*renderer, W, H);
    renderer->ApplyMatrices();
    arrow.Draw(*renderer);
    renderer->EndFrame();
    Read();
  }
  static bool Near(uint32 a, uint32 b, int tolerance = 8) {
    for (int s = 0; s < 32; s += 8)
      if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance) return false;
    return true;
  }
  void SavePicture(const std::string& name) { frame_picture::Save(name, pixels, W, H); }
  static constexpr int X = 32, Y = H - 1 - 24;
  const uint32 background = 0xFF000000u;
  LinearView view;
  CNavigationArrow arrow;
};

TEST_F(ArrowDrawTest, SpriteLiesOnThePositionTurnedToTheHeading) {
  // 24 pixels: r0 = 17 px, r = 17 map units, half side a = 12 px.
  Frame(0.0, 0.0, false);
  SavePicture("arrow_north");
  const uint32 icon = TestScene::IconColor(6021);
  EXPECT_TRUE(Near(icon, At(X + 6, Y + 6))) << std::hex << At(X + 6, Y + 6);
  EXPECT_EQ(background, At(X + 14, Y)) << "outside the sprite";
  EXPECT_EQ(background, At(X, Y - 14));
  // The icon's black top-left quarter lies at the sprite's north-west
  // corner when heading north, at its north-east corner heading east.
  EXPECT_TRUE(Near(0xFF000000u, At(X - 10, Y - 10), 2));
  EXPECT_TRUE(Near(icon, At(X + 10, Y - 10)));
  Frame(3.141592653589793 / 2, 0.0, false);
  SavePicture("arrow_east");
  EXPECT_TRUE(Near(0xFF000000u, At(X + 10, Y - 10), 2));
  EXPECT_TRUE(Near(icon, At(X - 10, Y - 10)));
  EXPECT_TRUE(Near(icon, At(X - 10, Y + 10)));
}

TEST_F(ArrowDrawTest, TheGridOfATiltedViewDrawsTheSamePicture) {
  Frame(0.6, 0.0, false);
  const std::vector<uint8_t> single = pixels;
  view.flat = false;
  view.low = false;
  Frame(0.6, 0.0, false);
  SavePicture("arrow_grid");
  int differing = 0;
  for (size_t i = 0; i < pixels.size(); i += 4)
    differing += std::abs(int(pixels[i]) - int(single[i])) > 24 || std::abs(int(pixels[i + 1]) - int(single[i + 1])) > 24;
  // Edge pixels may round differently between the two triangulations.
  EXPECT_LT(differing, 12);
  EXPECT_GT(pixels.size() / 4 - size_t(CountColor(background)), 300u) << "the sprite is drawn";
}

TEST_F(ArrowDrawTest, AccuracyCircleIsTintedAndTheConePointsAhead) {
  view.circleColour = 0xFF0000FFu;  // red
  view.scaleValue = 20.0f / 128.0f;  // cone radius 20 px
  // 30 m: 600 render units = 18.75 px around the position.
  Frame(0.0, 30.0, true);
  ASSERT_EQ(10, arrow.GetCircleCount());
  SavePicture("arrow_circle_cone");
  const uint32 circle = At(X + 16, Y);
  EXPECT_NE(background, circle);
  EXPECT_LT(circle & 0xFF00u, 0x1000u) << std::hex << circle << ": only red is left of the tinted icon";
  EXPECT_EQ(background, At(X + 21, Y)) << "outside the circle";
  // The cone (green, fading out towards its 20 px edge) lies north of the
  // position over the circle; south of it the circle is plain red.
  const uint32 ahead = At(X, Y - 16), behind = At(X, Y + 16);
  EXPECT_GT((ahead >> 8) & 0xFF, 20u) << std::hex << ahead;
  EXPECT_EQ(0u, (behind >> 8) & 0xFF) << std::hex << behind;
  EXPECT_GT(behind & 0xFF, 0x30u) << std::hex << behind;
  // Position state 0 (no fix): no circle, no cone.
  Frame(0.0, 30.0, true, 0);
  EXPECT_EQ(background, At(X + 16, Y));
  EXPECT_EQ(background, At(X, Y - 16));
}

TEST_F(ArrowDrawTest, AHiddenArrowDrawsNothing) {
  Frame(0.0, 30.0, true);
  ASSERT_NE(H * W, CountColor(background));
  arrow.SetMapPosition(CNavigationArrow::kNone, CNavigationArrow::kNone);
  arrow.Prepare(1, true);
  DrawFrame();
  EXPECT_EQ(W * H, CountColor(background));
  EXPECT_FALSE(arrow.IsVisible());
}

// In the augmented-reality view the arrow draws nothing itself: its
// following car (made by the late start, its model loaded on the GL
// renderer) is moved to the place guidance gives, with the next turn, and
// drawn instead, only while that view is ready and guidance runs. Its
// drawing lights the glow of the blinking side, which this archive lacks:
// the car says so once per drawing.
TEST_F(ArrowDrawTest, TheAugmentedRealityViewHandsTheDrawingToTheCar) {
  wayline_test::FollowCarSource guidance;
  guidance.place.ptPosition = vec2d(0.0003, 0.0002);
  guidance.place.dSpeed = 10.0;
  guidance.coming.kind = 25;  // a turn to side A, 10 m ahead
  guidance.coming.distance = 10;
  ASSERT_TRUE(arrow.LateInit(&guidance));
  auto* follow = dynamic_cast<CArrowFollowCar*>(arrow.GetFollowCar());
  ASSERT_NE(nullptr, follow);
  CFollowCar* car = follow->GetCar();
  car->SetRenderer(renderer.get());
  const std::string path = testing::TempDir() + "arrow_car.bundle";
  const car_archive::Bytes archive = car_archive::Bundle(car_archive::Archive(car_archive::Properties(car_archive::kCar)));
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
  }
  car->SetArchivePath(tq7PWString(path.c_str()));
  ASSERT_TRUE(car->Load());
  arrow.SetNextTurnPosition(500, 600);
  struct Case {
    const char* name;
    bool augmented, ready, guiding;
    bool carShown, arrowDrawn;
  } cases[] = {
      {"plain map", false, true, true, false, true},
      {"view not ready", true, false, true, false, false},
      {"no guidance", true, true, false, false, false},
      {"augmented reality", true, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.augmented = c.augmented;
    view.arReady = c.ready;
    view.guiding = c.guiding;
    const int asked = guidance.asked, drawn = log->Count("Could not find blinking texture!");
    Frame(0.0, 0.0, false);
    EXPECT_EQ(c.carShown ? asked + 1 : asked, guidance.asked) << "guidance asked for the car's place";
    EXPECT_EQ(c.carShown ? 4 : 0, car->GetPartCount()) << "the car moved";
    EXPECT_EQ(c.carShown ? drawn + 1 : drawn, log->Count("Could not find blinking texture!")) << "the car drawn";
    EXPECT_EQ(c.arrowDrawn, CountColor(background) != W * H);
  }
  EXPECT_EQ(vec2i(500, 600), car->GetRememberedTurn()) << "the arrow's next turn";
  EXPECT_TRUE(car->IsSideARequested());
  car->SetRenderer(nullptr);
  std::remove(path.c_str());
}

}  // namespace
