// Touches on the map screen of the product: the engine started with its GL
// renderer on a 480 x 800 Mesa context over the written Andorra map at 240
// dots per inch, the top-level screen controller wired to the common UI's
// scene side. Touch scripts (in millimetres of that screen) enter through
// the controller's TouchEvent, which hands them to the map view's touch
// handler, and move the real map service; the view is read back through
// the map service (ScreenToWorld, zoom level, rotation, tilt). Pictures:
// touch_start.png, touch_pan.png, touch_double_tap.png, touch_pinch.png,
// touch_rotation.png, touch_tilt.png, touch_compass.png (the heading-up
// compass image in the compass's square), touch_compass_start.png (the
// north-up compass the started engine draws in the layout's compass square).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Graphics/EngineRendererGL.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/TQ7CommonUi/NavScreenScene.h"
#include "Engine/TQ7CommonUi/TQ7MapController.h"
#include "Graphics/gl_picture.h"
#include "Graphics/real_icons.h"
#include "gl_frame_host.h"
#include "support/langz_writer.h"
#include "support/nav_instructions_doubles.h"

namespace jsr_test {
namespace {

const int kW = 480, kH = 800;
const double kDpi = 240.0;
int Px(double mm) { return int(std::lround(mm * kDpi / 25.4)); }

// The compass's square of the display styles.
const int kCompassX = 400, kCompassY = 120, kCompassSide = 64;

class MapTouchFrameTest : public GLFrameHost {
 protected:
  MapTouchFrameTest() : GLFrameHost(kW, kH) {}
  void BeforeEngine() override {
    GLFrameHost::BeforeEngine();
    CStaticData::SetServicesManager(&manager);
    const std::string style = wayline_test::StyleElement("EMICompass", kCompassX, kCompassY, kCompassSide, kCompassSide);
    for (const std::string& base : {phone, card})
      for (const char* name : {"MapStyle.xml", "StatusStyle.xml", "StatusStyle_AR.xml", "NavigationStyle.xml",
                               "NavigationStyle_AR.xml", "NavigationStyle_StepByStep.xml", "RouteInfoStyle.xml"})
        wayline_test::WriteFileText(base + "Data/Res/" + name, style);
  }
  void SetUp() override {
    GLFrameHost::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    service = client().CreateMapService(nullptr);
    ASSERT_NE(nullptr, service);
    ASSERT_EQ(0, service->AttachRenderingArea(context.get(), 0));
    ASSERT_EQ(1, service->SetMap(kMapId));
    server->SetCurrentMapService(service);
    ASSERT_EQ(0, service->StartRendering(false, nullptr));
    // Andorra la Vella from 2500 m.
    service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5063, 1.5218, 2500), nullptr, nullptr, -1,
                         vec2i(kW / 2, kH / 2), 0, nullptr);
    // The streets south-east of the centre (their roads are drawn at this
    // height).
    Frames(2);
    const vec2d south = World(kW / 2 + 94, kH / 2 + 283);
    service->SetCenterEx(tq7ApiImpl::TCoordinates(south.x, south.y, 2500), nullptr, nullptr, -1,
                         vec2i(kW / 2, kH / 2), 0, nullptr);
    ASSERT_NE(nullptr, scene().GetLabelMgr());
    scene().GetLabelMgr()->SetDpi(int32(kDpi));
    c = CNavInstructionsRenderer::GetInstance();
    screen.reset(new wayline_test::OneMapServices(service, kW, kH));
    sceneSide.reset(new CTQ7CommonUiNavScene(scene()));
    c->SetServices(wayline_test::Neighbours(sceneSide.get(), screen.get(), &navigationControl, nullptr));
    sceneSide->Connect(c);
    c->OnMapServiceCreated(service);
    ASSERT_TRUE(c->Initialize());
    c->SetDisplayStyleKind(eDSKMap, service);
    // The map-services controller's report that the main map renders.
    c->OnStartRendering(service);
    handler = c->GetTouchHandler(service);
    ASSERT_NE(nullptr, handler);
    // The map's roads in view read (on the loader's threads) and drawn.
    for (int i = 0; i < 300; ++i) {
      Frames(1);
      if (RoadPixels() > 2000) break;
      usleep(10000);
    }
    Frames(5);
    ASSERT_GT(RoadPixels(), 2000) << "the roads of Andorra la Vella are drawn";
  }
  int RoadPixels() const {
    int n = 0;
    for (int y = 0; y < kH; y += 2)
      for (int x = 0; x < kW; x += 2) n += IsRoad(Pixel(x, y));
    return n;
  }
  static bool IsRoad(uint32 p) {
    const int r = int(p & 0xFF), g = int(p >> 8 & 0xFF), b = int(p >> 16 & 0xFF);
    return r > 150 && g > 80 && g < 170 && b < 80;
  }
  // A point of a drawn road in the middle band of the screen (x 200 to 280,
  // y 250 to 550), nearest the centre; the centre when none is drawn.
  vec2i RoadPoint() {
    vec2i best(240, 400);
    int bestD = 1 << 30;
    for (int y = 250; y < 550; ++y)
      for (int x = 200; x < 280; ++x) {
        const int d = (x - 240) * (x - 240) + (y - 400) * (y - 400);
        if (IsRoad(Pixel(x, y)) && d < bestD) bestD = d, best = vec2i(x, y);
      }
    return best;
  }
  void TearDown() override {
    if (sceneSide) sceneSide->Disconnect();
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
    sceneSide.reset();
    CStaticData::SetServicesManager(nullptr);
    CDisplayStyleProducer::Release();
    GLFrameHost::TearDown();
  }

  // Centres Andorra far above the map (the globe, the world map alone).
  void FlyFar() {
    service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5063, 1.5218, 20000000), nullptr, nullptr, -1,
                         vec2i(kW / 2, kH / 2), 0, nullptr);
    Frames(3);
  }
  // Back down to 2,500 m, once the detailed map's layers are shown.
  void FlyNear() {
    service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5063, 1.5218, 2500), nullptr, nullptr, -1,
                         vec2i(kW / 2, kH / 2), 0, nullptr);
    for (int i = 0; i < 300 && (scene().IsGlobeMode() || !scene().ShowsMapLayers()); ++i) {
      Frames(1);
      usleep(10000);
    }
    Frames(3);
  }

  void Touch(int kind, int id, int x, int y) { c->TouchEvent(tq7Api::INavInstructionsRenderer::TTouchEvent(kind), id, x, y); }
  // A finger down, then up after ms at the same place.
  void Tap(int x, int y, int id = 0, uint64 ms = 60) {
    Touch(0, id, x, y);
    Tick(ms);
    Touch(2, id, x, y);
  }
  // The place under a screen point (latitude, longitude).
  vec2d World(int x, int y) {
    tq7ApiImpl::TCoordinates p;
    EXPECT_EQ(0, service->ScreenToWorld(p, vec2i(x, y)));
    return vec2d(p.GetLatitude(), p.GetLongitude());
  }
  // Metres between two places near Andorra.
  static double Metres(const vec2d& a, const vec2d& b) {
    const double dy = (a.x - b.x) * 111195.0, dx = (a.y - b.y) * 111195.0 * std::cos(42.5 * 3.14159265 / 180);
    return std::sqrt(dx * dx + dy * dy);
  }
  // The metres across the middle of the screen.
  double Span() { return Metres(World(0, 400), World(kW - 1, 400)); }
  // Frames drawn until the map's zoom level is the one asked (at most 4 s).
  void FramesUntilLevel(int32 level) {
    // The camera's animations run on the wall clock.
    for (int i = 0; i < 250 && service->GetZoomLevel() != level; ++i) {
      DrawFrames(1);
      usleep(10000);
    }
  }
  // Two fingers moved from their points by (dx, dy) each, in steps 50 ms apart.
  void TwoFingers(int x0, int y0, int x1, int y1, int dx0, int dy0, int dx1, int dy1, int steps) {
    for (int s = 1; s <= steps; ++s) {
      Touch(1, 0, x0 + dx0 * s / steps, y0 + dy0 * s / steps);
      Touch(1, 1, x1 + dx1 * s / steps, y1 + dy1 * s / steps);
      Tick(50);
    }
  }
  // Setting 51 as the settings file keeps it.
  int32 StoredTilt() { return c->GetSettings()->GetRawInt(tq7ApiImpl::TStringImpl("3DAngle"), -1); }

  CMapService* service = nullptr;
  CNavInstructionsRenderer* c = nullptr;
  CTQ7CommonUiTouchHandler* handler = nullptr;
  wayline_test::IdleNavigation navigationControl;
  std::unique_ptr<wayline_test::OneMapServices> screen;
  std::unique_ptr<CTQ7CommonUiNavScene> sceneSide;
};

TEST_F(MapTouchFrameTest, OneFingerPansTheMapWithThePlaceUnderTheFingerAndTapsDoNot) {
  testing_graphics::DumpFramebuffer(*gl, "touch_start.png");
  const std::vector<uint8_t> before = pixels;
  // A finger moving less than 1 mm is a tap: the map stays.
  const vec2d centre = World(240, 400);
  Touch(0, 0, 240, 400);
  Touch(1, 0, 240 + Px(0.8), 400 - Px(0.8));
  Tick(50);
  Touch(2, 0, 240 + Px(0.8), 400 - Px(0.8));
  DrawFrames(2);
  EXPECT_LT(Metres(centre, World(240, 400)), 1.0) << "a tap does not pan";

  // A drag of 30 mm up and 10 mm left in ten moves.
  const vec2d grabbed = World(240, 500);
  Touch(0, 1, 240, 500);
  for (int i = 1; i <= 10; ++i) {
    Tick(20);
    Touch(1, 1, 240 - Px(1.0) * i, 500 - Px(3.0) * i);
  }
  EXPECT_TRUE(handler->IsMapMoved());
  Touch(2, 1, 240 - Px(10.0), 500 - Px(30.0));
  Frames(3);
  testing_graphics::DumpFramebuffer(*gl, "touch_pan.png");
  const vec2d now = World(240 - Px(10.0), 500 - Px(30.0));
  EXPECT_LT(Metres(grabbed, now), 15.0) << "the place stays under the finger";
  EXPECT_GT(Metres(centre, World(240, 400)), 200.0) << "the map moved";
  int changed = 0;
  for (int y = 0; y < kH; y += 8)
    for (int x = 0; x < kW; x += 8) changed += testing_graphics::PixelAt(before, kW, kH, x, y) != Pixel(x, y);
  EXPECT_GT(changed, 150) << "the frame shows the moved map";

  // The follow-GPS timer runs from the last touch; the automatic return is
  // off, so after it the map stays where the user left it.
  EXPECT_TRUE(handler->IsFollowTimerRunning());
  EXPECT_FALSE(service->IsPositionLocked());
  Ticks(20, 250);
  EXPECT_FALSE(handler->IsFollowTimerRunning());
  EXPECT_LT(Metres(grabbed, World(240 - Px(10.0), 500 - Px(30.0))), 15.0);
  EXPECT_FALSE(service->IsPositionLocked());
}

TEST_F(MapTouchFrameTest, DoubleTapsZoomInAndTwoFingerDoubleTapsZoomOutByEightLevels) {
  // The map's own buttons, which a processed tap brings up, stay away.
  c->DisableMapActions();
  const int32 start = service->GetZoomLevel();
  ASSERT_GT(start, 8);
  // Two taps 150 ms apart within 10 mm: eight levels nearer around the tap.
  Tap(200, 450);
  Tick(90);
  Tap(200 + Px(3.0), 450 - Px(2.0));
  EXPECT_FALSE(handler->IsBubblePending()) << "the second tap zooms instead of moving the bubble";
  FramesUntilLevel(start + 8);
  EXPECT_EQ(start + 8, service->GetZoomLevel());
  Frames(2);
  testing_graphics::DumpFramebuffer(*gl, "touch_double_tap.png");

  // Two taps farther apart than 10 mm: no zoom.
  Ticks(100, 10);
  Tap(100, 300);
  Tick(90);
  Tap(100 + Px(12.0), 300);
  Ticks(20, 50);
  EXPECT_EQ(start + 8, service->GetZoomLevel());

  // Two two-finger taps: eight levels farther.
  Ticks(100, 10);
  for (int round = 0; round < 2; ++round) {
    Touch(0, 0, 200, 400);
    Touch(0, 1, 280, 400);
    Tick(40);
    Touch(2, 0, 200, 400);
    Touch(2, 1, 280, 400);
    Tick(60);
  }
  FramesUntilLevel(start);
  EXPECT_EQ(start, service->GetZoomLevel());

  // At level 8 or below the two-finger double tap goes to level 0.
  service->ZoomToLevel(7, 0);
  DrawFrames(2);
  Ticks(100, 10);
  for (int round = 0; round < 2; ++round) {
    Touch(0, 0, 200, 400);
    Touch(0, 1, 280, 400);
    Tick(40);
    Touch(2, 0, 200, 400);
    Touch(2, 1, 280, 400);
    Tick(60);
  }
  FramesUntilLevel(0);
  EXPECT_EQ(0, service->GetZoomLevel());
}

TEST_F(MapTouchFrameTest, APinchFollowsTheFingersARotationTurnsTheViewAndATiltStoresItsAngle) {
  // Pinch around a road: the fingers 60 px apart move apart by 18 mm each,
  // slowly.
  const vec2i r = RoadPoint();
  const int32 level = service->GetZoomLevel();
  const double span = Span();
  const vec2d left = World(r.x - 30, r.y), right = World(r.x + 30, r.y);
  Touch(0, 0, r.x - 30, r.y);
  Touch(0, 1, r.x + 30, r.y);
  EXPECT_TRUE(handler->IsTwoFingerMode());
  TwoFingers(r.x - 30, r.y, r.x + 30, r.y, -Px(18.0), 0, Px(18.0), 0, 18);
  Touch(2, 0, r.x - 30 - Px(18.0), r.y);
  Touch(2, 1, r.x + 30 + Px(18.0), r.y);
  Frames(2);
  testing_graphics::DumpFramebuffer(*gl, "touch_pinch.png");
  EXPECT_GT(service->GetZoomLevel(), level) << "the map came nearer";
  const double scale = double(60 + 2 * Px(18.0)) / 60;
  EXPECT_NEAR(scale, span / Span(), scale * 0.2) << "as far as the fingers moved apart";
  EXPECT_LT(Metres(left, World(r.x - 30 - Px(18.0), r.y)), Span() / 20) << "the places stay under the fingers";
  EXPECT_LT(Metres(right, World(r.x + 30 + Px(18.0), r.y)), Span() / 20);
  EXPECT_FALSE(handler->IsTwoFingerMode());

  // Rotation: the fingers 200 px apart turn by 60 degrees around the road point.
  Ticks(20, 50);
  const int32 rotation = service->GetRotation();
  Touch(0, 0, r.x - 100, r.y);
  Touch(0, 1, r.x + 100, r.y);
  int ex0 = 0, ey0 = 0, ex1 = 0, ey1 = 0;
  for (int s = 1; s <= 12; ++s) {
    const double a = s * 5.0 * 3.14159265358979 / 180.0;
    ex0 = r.x - int(std::lround(100 * std::cos(a))), ey0 = r.y + int(std::lround(100 * std::sin(a)));
    ex1 = r.x + int(std::lround(100 * std::cos(a))), ey1 = r.y - int(std::lround(100 * std::sin(a)));
    Touch(1, 0, ex0, ey0);
    Touch(1, 1, ex1, ey1);
    Tick(50);
  }
  EXPECT_EQ(1.0f, handler->GetRotationThreshold()) << "once the turn began the view follows each degree";
  EXPECT_EQ(9.0f, handler->GetPinchThreshold()) << "a pinch needs 9 mm once a rotation runs";
  Touch(2, 0, ex0, ey0);
  Touch(2, 1, ex1, ey1);
  Frames(2);
  testing_graphics::DumpFramebuffer(*gl, "touch_rotation.png");
  const int32 turned = ((service->GetRotation() - rotation) % 360 + 360) % 360;
  // The turn counts from the first move the handler analyses (the fingers'
  // first step of 5 degrees is not turned).
  EXPECT_TRUE((turned >= 53 && turned <= 62) || (turned >= 298 && turned <= 307)) << turned;

  // Tilt: two fingers moving up together tilt the view away from the plan
  // view; the angle goes to setting 51.
  Ticks(20, 50);
  const double plan = service->GetTiltAngle();
  Touch(0, 0, 140, 600);
  Touch(0, 1, 340, 600);
  TwoFingers(140, 600, 340, 600, 0, -240, 0, -240, 24);
  const double tilted = service->GetTiltAngle();
  EXPECT_LT(tilted, plan - 10.0);
  EXPECT_EQ(int32(std::lround(tilted)), StoredTilt());
  Touch(2, 0, 140, 360);
  Touch(2, 1, 340, 360);
  Frames(2);
  // Moving down again: from 75 degrees on the view snaps to 90.
  Ticks(10, 50);
  Touch(0, 0, 140, 300);
  Touch(0, 1, 340, 300);
  TwoFingers(140, 300, 340, 300, 0, 200, 0, 200, 20);
  EXPECT_NEAR(90.0, service->GetTiltAngle(), 1e-3);
  EXPECT_EQ(90, StoredTilt());
  Touch(2, 0, 140, 500);
  Touch(2, 1, 340, 500);
  // Tilted once more and left there for the picture.
  Ticks(10, 50);
  Touch(0, 0, 140, 600);
  Touch(0, 1, 340, 600);
  TwoFingers(140, 600, 340, 600, 0, -300, 0, -300, 30);
  Touch(2, 0, 140, 300);
  Touch(2, 1, 340, 300);
  Frames(3);
  testing_graphics::DumpFramebuffer(*gl, "touch_tilt.png");
  EXPECT_LT(service->GetTiltAngle(), 80.0);

  // A cancel forgets the fingers; the next down starts a new gesture.
  Touch(0, 0, 100, 100);
  Touch(0, 1, 200, 100);
  EXPECT_EQ(2, handler->GetPointerCount());
  Touch(3, 0, 0, 0);
  EXPECT_EQ(0, handler->GetPointerCount());
}

TEST_F(MapTouchFrameTest, ASingleTapMovesTheBubbleFourHundredMillisecondsLater) {
  Tap(300, 500);
  EXPECT_TRUE(handler->IsBubblePending());
  Ticks(6, 50);
  EXPECT_TRUE(handler->IsBubblePending()) << "still within the double-tap window";
  Ticks(4, 50);
  EXPECT_FALSE(handler->IsBubblePending());
  EXPECT_TRUE(handler->tap.pending);
  EXPECT_EQ(300, handler->tap.x);
  EXPECT_EQ(500, handler->tap.y);
  const vec2d place = World(300, 500);
  EXPECT_NEAR(place.x, handler->tap.latitude, 1e-4);
  EXPECT_NEAR(place.y, handler->tap.longitude, 1e-4);
  // The controller looks up what lies there on the next tick.
  Tick(10);
  EXPECT_FALSE(handler->tapToProcess);
  CMapActions* actions = c->GetMapActions(service);
  ASSERT_NE(nullptr, actions);
  EXPECT_EQ(CMapActions::kWaiting, actions->GetState()) << "the map's buttons come after the processed tap";
}

TEST_F(MapTouchFrameTest, TheButtonsShownByATapStartHidingThreeAndAHalfSecondsLater) {
  Tap(300, 500);
  Ticks(10, 50);
  Tick(10);
  CMapActions* actions = c->GetMapActions(service);
  ASSERT_NE(nullptr, actions);
  ASSERT_EQ(CMapActions::kWaiting, actions->GetState());
  Ticks(34, 100);
  EXPECT_EQ(CMapActions::kWaiting, actions->GetState()) << "3.4 s after the tap";
  Ticks(2, 100);
  EXPECT_EQ(CMapActions::kHiding, actions->GetState()) << "3.6 s after the tap";
}

TEST_F(MapTouchFrameTest, TransformsBetweenTheTurnedAndTheOriginalScreenAreInverse) {
  for (int32 o = 0; o < 4; ++o) {
    ASSERT_EQ(0, service->GetPreferences()->SetScreenOrientation(o));
    for (const auto& p : {std::make_pair(0, 0), std::make_pair(17, 230), std::make_pair(479, 799)}) {
      const CTQ7CommonUiTouchHandler::TXy r = handler->TransformToRotated(p.first, p.second);
      const CTQ7CommonUiTouchHandler::TXy back = handler->TransformToOriginal(r.x, r.y);
      EXPECT_EQ(p.first, back.x) << o;
      EXPECT_EQ(p.second, back.y) << o;
    }
  }
  ASSERT_EQ(0, service->GetPreferences()->SetScreenOrientation(1));
  const CTQ7CommonUiTouchHandler::TXy r = handler->TransformToRotated(17, 230);
  EXPECT_EQ(230, r.x);
  EXPECT_EQ(800 - 17, r.y);
  service->GetPreferences()->SetScreenOrientation(0);
}

// The compass's square of the display styles as the screen controller's
// hit test lays it out.
tq7Api::TScreenRect CompassSquare(CNavInstructionsRenderer* c, tq7Api::IMapService* service) {
  TElementRect style;
  EXPECT_TRUE(c->GetElementRect(cui::EMICompass, kW, kH, style, service, false));
  tq7Api::TScreenRect r;
  r.x = style.x, r.y = style.y, r.width = style.width, r.height = style.height;
  EXPECT_NEAR(kCompassX, r.x, 1);
  EXPECT_NEAR(kCompassY, r.y, 1);
  return r;
}

// Pixels of the compass's area whose colour is the icon's (each channel
// within 12).
int CompassPixels(const std::vector<uint8_t>& pixels, const tq7Api::TScreenRect& area, uint32 icon) {
  const uint32 c = testing_graphics::TestScene::IconColor(icon);
  int n = 0;
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) {
      const uint32 p = testing_graphics::PixelAt(pixels, kW, kH, x, y);
      bool same = true;
      for (int k = 0; k < 3; ++k) same = same && std::abs(int(p >> (8 * k) & 0xFF) - int(c >> (8 * k) & 0xFF)) <= 12;
      n += same;
    }
  return n;
}

TEST_F(MapTouchFrameTest, ACompassTapTurnsTheMapToNorthAndSwitchesHeadingUpWithTheCompassImage) {
  testing_graphics::RealIcons icons({6001, 6003, 24006, 24007}, 64);
  ASSERT_TRUE(icons.ok);
  tq7CommonUi::TQ7MapController* views = tq7CommonUi::TQ7MapController::Get();
  ASSERT_NE(nullptr, views) << "the controller's initialisation gave the view-mode controller its main map";
  service->GetPreferences()->SetScreenElementVisible(CMapService::kCompass, true);
  const int cx = kCompassX + kCompassSide / 2, cy = kCompassY + kCompassSide / 2;

  // The map turned by 40 degrees; a tap on the compass turns it back to
  // north, to the tilt the screen controller asked for.
  ASSERT_EQ(0, service->SetRotationAt(vec2i(kW / 2, kH / 2), 40, 0));
  Frames(3);
  ASSERT_EQ(40, service->GetRotation());
  c->SetPendingNorthUpTarget(0, 60);
  Tap(cx, cy);
  EXPECT_NEAR(60.0, service->GetTiltAngle(), 0.5);
  for (int i = 0; i < 300 && service->GetRotation() != 0; ++i) {
    DrawFrames(1);
    usleep(5000);
  }
  EXPECT_EQ(0, service->GetRotation());
  EXPECT_FALSE(handler->IsBubblePending()) << "a tap on a control moves no bubble";

  // Following the position north-up: the tap switches to heading-up, whose
  // compass image (6003) reaches the screen.
  service->SetTiltAngle(90);
  service->ShowCurrentPosition(false, nullptr, -1);
  ASSERT_TRUE(views->IsFollowingPosition());
  Ticks(20, 50);
  Tap(cx, cy);
  EXPECT_EQ(3, service->GetViewMode());
  Frames(4);
  testing_graphics::DumpFramebuffer(*gl, "touch_compass.png");
  // The compass is drawn in the square the tap hit.
  const tq7Api::TScreenRect area = service->GetPreferences()->GetScreenElementArea(CMapService::kCompass);
  EXPECT_EQ(CompassSquare(c, service), area);
  const int all = area.width * area.height;
  EXPECT_GT(CompassPixels(pixels, area, 6003), all / 4) << "the heading-up needle at " << area.x << "," << area.y;
  EXPECT_EQ(0, CompassPixels(pixels, area, 6001));

  // Another tap: back to north-up with its image.
  Ticks(20, 50);
  Tap(cx, cy);
  EXPECT_FALSE(tq7CommonUi::TQ7MapControllerImpl::IsHeadingUp(service->GetViewMode()));
  Frames(4);
  EXPECT_GT(CompassPixels(pixels, area, 6001), all / 4);
  EXPECT_EQ(0, CompassPixels(pixels, area, 6003));
}

// Far above the detailed map the scene draws the world map alone (the
// globe): the compass is not drawn there; back down over Andorra, once the
// map's tiles are in, it is drawn again.
TEST_F(MapTouchFrameTest, TheCompassIsNotDrawnWhileTheSceneDrawsTheWorldMapAlone) {
  testing_graphics::RealIcons icons({6001, 6003}, 64);
  ASSERT_TRUE(icons.ok);
  const tq7Api::TScreenRect area = CompassSquare(c, service);
  const int all = area.width * area.height;
  Frames(3);
  EXPECT_FALSE(scene().GetWorldMap().worldView);
  ASSERT_GT(CompassPixels(pixels, area, 6001), all / 4) << "the north-up needle at 2500 m";

  FlyFar();
  EXPECT_TRUE(scene().IsGlobeMode()) << "the globe far above the map";
  EXPECT_TRUE(scene().GetWorldMap().worldView);
  EXPECT_EQ(0, CompassPixels(pixels, area, 6001)) << "no compass over the world map alone";
  EXPECT_EQ(0, CompassPixels(pixels, area, 6003));

  FlyNear();
  EXPECT_FALSE(scene().IsGlobeMode());
  EXPECT_FALSE(scene().GetWorldMap().worldView);
  EXPECT_GT(CompassPixels(pixels, area, 6001), all / 4) << "the needle again over the detailed map";
}

// The engine's start gave the scene the GL renderer's screen overlays: the
// north-up compass is drawn in its square as soon as the map service shows
// it, and nothing is drawn there once it is hidden again (the layout hides
// it while the scene draws the world map alone, far above the map).
TEST_F(MapTouchFrameTest, TheStartedEngineDrawsTheCompassInItsSquareWhileTheServiceShowsIt) {
  testing_graphics::RealIcons icons({6001, 6003}, 64);
  ASSERT_TRUE(icons.ok);
  CEngineRendererGL* renderer = static_cast<CEngineRendererGL*>(engine->GetRenderer());
  ASSERT_NE(nullptr, renderer->GetScreenOverlays());
  EXPECT_EQ(renderer->GetScreenOverlays(), scene().GetScreenOverlays());
  // The map service's compass stands in the layout's compass square, the
  // square a tap on the compass hits.
  const tq7Api::TScreenRect area = CompassSquare(c, service);
  EXPECT_EQ(area, service->GetPreferences()->GetScreenElementArea(CMapService::kCompass));
  const int all = area.width * area.height;

  FlyFar();
  ASSERT_TRUE(scene().GetWorldMapFlag());
  EXPECT_FALSE(service->GetPreferences()->IsScreenElementVisible(CMapService::kCompass));
  const std::vector<uint8_t> without = pixels;
  EXPECT_EQ(0, CompassPixels(pixels, area, 6001));

  FlyNear();
  ASSERT_FALSE(scene().GetWorldMapFlag());
  EXPECT_TRUE(service->GetPreferences()->IsScreenElementVisible(CMapService::kCompass));
  testing_graphics::DumpFramebuffer(*gl, "touch_compass_start.png");
  EXPECT_GT(CompassPixels(pixels, area, 6001), all / 4) << "the north-up needle at " << area.x << "," << area.y;
  EXPECT_EQ(0, CompassPixels(pixels, area, 6003));

  // Far above the map again, the frame is the one drawn there before.
  FlyFar();
  EXPECT_FALSE(service->GetPreferences()->IsScreenElementVisible(CMapService::kCompass));
  EXPECT_EQ(without, pixels);
}

}  // namespace
}  // namespace jsr_test
