// A route drawn on GL: route links culled and batched by the route drawing
// data, thick-line strips through the primitive buffer, read back as pixels.
#include "Engine/Graphics/RouteCanvasGL.h"
#include "Engine/Graphics/StreetDirections.h"
#include "Engine/MapRes/TurnArrowMgr.h"
#include "graphics_fixture.h"
#include "map_view.h"
#include "support/route_fakes.h"
#include "support/offset_arrow_screen.h"

using namespace route_fakes;
using testing_graphics::GraphicsTest;
using testing_support::GLRecorder;

namespace {

const uint32 kFill = 0xFF0000FFu, kOutline = 0xFFFF0000u, kPassed = 0xFF00FF00u;

class RouteRenderTest : public GraphicsTest {
 protected:
  FakeRoute route;
  FakeMap map;
  FakeView fakeView;
  CLineTables tables;
  int service = 0;
  std::unique_ptr<CRouteDrawingData> data;

  void SetUp() override {
    GraphicsTest::SetUp();
    MakeRenderer();
    renderer->BeginFrame();
    // One map unit is one pixel, the map origin at the bottom-left corner.
    camera.m_origin = vec2(float(kOx) * 32.f, float(kOy) * 32.f);
    testing_graphics::MapIsScreen(*renderer, W, H);
    renderer->ApplyMatrices();
    tables.SetLongitudeScale(1.f);
    // Four links of 12 units along map y = 20, from x = 4 to x = 52.
    StraightRoute(route, map, 4, 12, 20);
    for (auto& r : map.roads)
      for (vec2i& p : r.second.points) p.x += 4;
    data.reset(new CRouteDrawingData(&route, &map));
    ASSERT_TRUE(data->Create());
    data->SetCurrentState(&service);
    data->Culling(&fakeView);
  }
  // The pixel at map (x, y).
  uint32 Map(int x, int y) const { return At(x, H - 1 - y); }
};

TEST_F(RouteRenderTest, RouteColourOnTheRouteAndTheMapBesideIt) {
  CRouteCanvasGL canvas(renderer.get(), &tables);
  TRouteColours c;
  c.fill = kFill;
  c.outline = kOutline;
  c.passed = kFill;
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  data->Render(&canvas, c, 2, 1);
  EXPECT_EQ(2, GLRecorder::Get().Count("glDraw")) << "one draw call per pass for the whole route";
  Read();
  for (int x : {8, 20, 30, 46}) EXPECT_EQ(kFill, Map(x, 20)) << x;
  EXPECT_EQ(kOutline, Map(30, 22)) << "the border beyond the fill";
  EXPECT_EQ(kOutline, Map(30, 17));
  EXPECT_EQ(0xFF000000u, Map(30, 30)) << "the map background beside the route";
  EXPECT_EQ(0xFF000000u, Map(30, 10));
  EXPECT_NE(kFill, Map(60, 20)) << "nothing past the destination";
}

TEST_F(RouteRenderTest, TheDrivenPartTakesThePassedColour) {
  CRouteCanvasGL canvas(renderer.get(), &tables);
  TRouteColours c;
  c.fill = kFill;
  c.outline = kFill;
  c.passed = kPassed;
  // The vehicle halfway: on travel link 2 (path link 1), at x = 30.
  data->SetVehicle(1, 0, vec2i(kOx + 30, kOy + 20));
  data->Render(&canvas, c, 2, 0);
  Read();
  EXPECT_EQ(kPassed, Map(10, 20));
  EXPECT_EQ(kPassed, Map(26, 20));
  EXPECT_EQ(kFill, Map(34, 20));
  EXPECT_EQ(kFill, Map(48, 20));
}

TEST_F(RouteRenderTest, ARouteOutOfViewDrawsNothing) {
  fakeView.view = recti(0, 0, 10, 10);
  data->Culling(&fakeView);
  CRouteCanvasGL canvas(renderer.get(), &tables);
  TRouteColours c;
  c.fill = kFill;
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  data->Render(&canvas, c, 2, 1);
  EXPECT_EQ(0, GLRecorder::Get().Count("glDraw"));
}

// One-way arrows of a link across the screen at map y = 24: their heads
// point the way of the one-way flag.
TEST_F(RouteRenderTest, OneWayArrowsPointTheirWay) {
  const vec2i pts[2] = {vec2i(kOx + 4, kOy + 24), vec2i(kOx + 60, kOy + 24)};
  TStreetArrowView v;
  v.layerWidth = 5;
  v.lonScale = 1.f;
  auto draw = [&](uint8 flags, uint8 mode) {
    renderer->BeginFrame();
    testing_graphics::MapIsScreen(*renderer, W, H);
    renderer->ApplyMatrices();
    CLink link;
    link.SetMidVerticesBuffer(2);
    link.GetPoints()[0] = pts[0];
    link.GetPoints()[1] = pts[1];
    link.Create(0, 2);
    link.m_flags |= flags;
    renderer->SetColor(kFill, true);
    const int32 n = RenderStreetDirections(renderer.get(), link, mode, v, nullptr);
    Read();
    return n;
  };
  // The tallest column of arrow pixels before and after x = 32, around
  // y = 24: the head is wider than the shaft.
  auto tallest = [&](int x0, int x1) {
    int most = 0;
    for (int x = x0; x < x1; ++x) {
      int n = 0;
      for (int y = 18; y <= 30; ++y) n += Map(x, y) == kFill;
      most = std::max(most, n);
    }
    return most;
  };
  EXPECT_EQ(0, draw(0, 0)) << "a two-way road has none";
  EXPECT_EQ(0, tallest(0, W));
  ASSERT_EQ(1, draw(kLF_OneWayForward, 0));
  const int fwdLeft = tallest(26, 32), fwdRight = tallest(32, 38);
  EXPECT_GT(fwdLeft, 0) << "the shaft is drawn";
  EXPECT_GT(fwdRight, fwdLeft) << "the head lies ahead, to the east";
  ASSERT_EQ(1, draw(kLF_OneWayBackward, 0));
  EXPECT_GT(tallest(26, 32), tallest(32, 38)) << "against the points: the head to the west";
  EXPECT_EQ(1, draw(0, 1)) << "a route link is walked forward";
  // Too thin for arrows.
  v.layerWidth = 2;
  EXPECT_EQ(0, draw(kLF_OneWayForward, 0));
}

// Arrows give way to labels and stay near the screen.
TEST_F(RouteRenderTest, ArrowsOffTheScreenOrUnderLabelsAreLeftOut) {
  wayline_test::OffsetArrowScreen screen(W, H, vec2i(kOx, kOy));
  TStreetArrowView v;
  v.layerWidth = 5;
  v.lonScale = 1.f;
  v.screen = &screen;
  v.pixelScale = 1;
  v.labelMargin = 1;
  CLink link;
  link.SetMidVerticesBuffer(2);
  link.GetPoints()[0] = vec2i(kOx + 4, kOy + 24);
  link.GetPoints()[1] = vec2i(kOx + 60, kOy + 24);
  link.Create(0, 2);
  link.m_flags |= kLF_OneWayForward;
  auto draw = [&]() {
    renderer->BeginFrame();
    testing_graphics::MapIsScreen(*renderer, W, H);
    renderer->ApplyMatrices();
    renderer->SetColor(kFill, true);
    return RenderStreetDirections(renderer.get(), link, 0, v, nullptr);
  };
  link.m_arrowBits = 0;
  ASSERT_EQ(1, draw());
  ASSERT_EQ(1u, screen.tested.size());
  const recti box = screen.tested[0];
  EXPECT_EQ(1, link.m_arrowBits);
  // The axis point: where the arrow starts, on the road.
  const int32 axis = int32(screen.projected.at(0).x);
  EXPECT_GT(axis, 4);
  EXPECT_LT(axis, 32);
  EXPECT_FLOAT_EQ(float(H - 1 - 24), screen.projected[0].y);
  // The label area 21 pixels left of the axis: beyond the 20-pixel
  // widening nothing is drawn, at 20 the arrow is.
  screen.area = recti(-100, 0, axis - 21, H);
  EXPECT_EQ(0, draw());
  EXPECT_EQ(0, link.m_arrowBits);
  screen.area = recti(-100, 0, axis - 20, H);
  EXPECT_EQ(1, draw());
  screen.area = recti(0, 0, W, H);
  // A label 2 pixels beside the box: free for an arrow drawn in the last
  // frame, in the 4-pixel margin of a new one.
  const int32 right = box.right - 4;  // the box without its margin
  screen.occupied = {recti(right + 2, box.top, right + 10, box.bottom)};
  link.m_arrowBits = 1;
  EXPECT_EQ(1, draw()) << "kept from the last frame";
  link.m_arrowBits = 0;
  EXPECT_EQ(0, draw()) << "a new arrow keeps its distance";
  screen.occupied = {recti(0, 0, W, H)};
  link.m_arrowBits = 1;
  EXPECT_EQ(0, draw()) << "under a label";
  EXPECT_EQ(0, link.m_arrowBits);
}

// Direction markers on GL: each link's quads in its direction's colour.
TEST_F(RouteRenderTest, DirectionMarkersInTheColoursOfTheLinksDirections) {
  // Path links 0 and 1 (x 40 to 52 and 28 to 40) in directions 2 and 0,
  // the others without a direction.
  route.links[0].m_nLinkFlags |= 0x4000;
  route.links[1].m_nLinkFlags |= 0xC000;
  data->Culling(&fakeView);
  CRouteCanvasGL canvas(renderer.get(), &tables);
  const uint32 colours[3] = {kFill, kOutline, kPassed};
  EXPECT_EQ(2, data->DrawDirectionMarkers(&canvas, 4, colours, false));
  Read();
  EXPECT_EQ(kPassed, Map(46, 20)) << "direction 2";
  EXPECT_EQ(kFill, Map(34, 20)) << "direction 0";
  EXPECT_EQ(kFill, Map(34, 22)) << "3 units to the side";
  EXPECT_EQ(0xFF000000u, Map(34, 26)) << "beyond the quads";
  EXPECT_EQ(0xFF000000u, Map(16, 20)) << "no direction, no markers";
}

// A link's area: the margin strip filled, its outline in the border colour.
TEST_F(RouteRenderTest, LinkAreasFillTheirMarginsAndOutlineThem) {
  const vec2i pts[3] = {vec2i(kOx + 10, kOy + 24), vec2i(kOx + 30, kOy + 24), vec2i(kOx + 50, kOy + 24)};
  std::vector<vec2i> buffer;
  auto draw = [&](bool fill, bool border) {
    renderer->BeginFrame();
    testing_graphics::MapIsScreen(*renderer, W, H);
    renderer->ApplyMatrices();
    renderer->SetColor(kFill, true);
    const bool ok = DrawLinkArea(renderer.get(), tables, buffer, pts, 3, 4.f, true, false, fill, border, kOutline);
    Read();
    return ok;
  };
  ASSERT_TRUE(draw(true, false));
  EXPECT_EQ(size_t(LineOutline::Capacity(3)), buffer.size()) << "grown to 4 n + 7";
  for (int x : {12, 30, 48}) {
    EXPECT_EQ(kFill, Map(x, 24)) << x;
    EXPECT_EQ(kFill, Map(x, 27)) << x;
    EXPECT_EQ(0xFF000000u, Map(x, 30)) << "beyond the 4-unit margin " << x;
    EXPECT_EQ(0xFF000000u, Map(x, 18)) << x;
  }
  EXPECT_EQ(0xFF000000u, Map(60, 24)) << "past the pointed end";
  // Border only: the outline in the current colour, no fill.
  ASSERT_TRUE(draw(false, true));
  EXPECT_GT(CountColor(kFill), 20);
  EXPECT_LT(CountColor(kFill), 40 * 8) << "lines, not the area";
  EXPECT_FALSE(renderer->TestRenderFlags(RF_Outline)) << "fill mode restored";
  // Both: the border in its colour, the current colour kept.
  ASSERT_TRUE(draw(true, true));
  EXPECT_EQ(kFill, renderer->GetColorWord());
  EXPECT_EQ(kFill, Map(30, 24));
  EXPECT_GT(CountColor(kOutline), 0);
  // Too few points: nothing.
  EXPECT_FALSE(DrawLinkArea(renderer.get(), tables, buffer, pts, 1, 4.f, true, false, true, false, 0));
}

// The map's arrow canvas: the arrow colour, one batch of the renderer's
// buffer, the arrows of each road it is given.
TEST_F(RouteRenderTest, TheMapArrowCanvasDrawsEachRoadsArrowsInItsColour) {
  TStreetArrowView v;
  v.layerWidth = 5;
  v.lonScale = 1.f;
  renderer->BeginFrame();
  testing_graphics::MapIsScreen(*renderer, W, H);
  renderer->ApplyMatrices();
  CLink links[2];
  for (int k = 0; k < 2; ++k) {
    links[k].SetMidVerticesBuffer(2);
    links[k].GetPoints()[0] = vec2i(kOx + 4, kOy + 12 + 24 * k);
    links[k].GetPoints()[1] = vec2i(kOx + 60, kOy + 12 + 24 * k);
    links[k].Create(0, 2);
    links[k].m_flags |= kLF_OneWayForward;
  }
  CStreetArrowCanvasGL canvas(renderer.get(), v);
  canvas.SetColour(kPassed);
  canvas.Begin(16);
  canvas.DrawArrows(links[0], 0);
  canvas.DrawArrows(links[1], 0);
  canvas.Flush();
  Read();
  EXPECT_EQ(2, canvas.GetArrowCount());
  for (int k = 0; k < 2; ++k) {
    int n = 0;
    for (int x = 0; x < W; ++x)
      for (int y = 6 + 24 * k; y <= 18 + 24 * k; ++y) n += Map(x, y) == kPassed;
    EXPECT_GT(n, 0) << "arrows of road " << k;
  }
}

}  // namespace

namespace {

// Textured route areas on GL: each icon's texture from the canvas's cache,
// tinted by the colour (white here: the icon's own colours).
TEST_F(RouteRenderTest, TheBandAndItsCentreLineShowTheirIconsTextures) {
  const uint32 white = 0xFFFFFFFFu;
  CRouteCanvasGL canvas(renderer.get(), &tables);
  // The centre line 8 map units wide (256 camera units): a texture length
  // every 8 units along the route from x = 4.
  ASSERT_EQ(4, data->DrawArCentreLine(&canvas, white, 256));
  Read();
  const uint32 line = testing_graphics::TestScene::IconColor(CRouteDrawingData::kArCentreIcon);
  for (int x : {8, 20, 30, 46}) EXPECT_EQ(line, Map(x, 20)) << "the middle of the texture " << x;
  // Three units off the middle (u = 0.125): the icon's black corner where
  // the texture begins (12 to 14 units along, v 0.06), its colour further
  // on (v 0.56).
  EXPECT_EQ(0xFF000000u, Map(12, 23));
  EXPECT_EQ(line, Map(16, 23));
  EXPECT_EQ(line, Map(12, 17)) << "the other side";
  EXPECT_EQ(0xFF000000u, Map(30, 27)) << "beyond the line";
  EXPECT_FALSE(renderer->ApplyState(PF_Texture)) << "the texture is switched off again";
  EXPECT_FALSE(renderer->ApplyState(PF_Blend));

  // The band: behind the vehicle (x 30) the first texture, ahead the other.
  renderer->BeginFrame();
  testing_graphics::MapIsScreen(*renderer, W, H);
  renderer->ApplyMatrices();
  data->SetVehicle(1, 0, vec2i(kOx + 30, kOy + 20));
  TRouteColours c;
  c.fill = c.passed = white;
  EXPECT_GT(data->DrawArBand(&canvas, c, 256), 0);
  Read();
  EXPECT_EQ(testing_graphics::TestScene::IconColor(CRouteDrawingData::kArBandBehindIcon), Map(12, 20));
  EXPECT_EQ(testing_graphics::TestScene::IconColor(CRouteDrawingData::kArBandAheadIcon), Map(46, 20));
  // Each icon was asked for once, at its texture size.
  ASSERT_EQ(3u, scene.iconSizes.size());
  EXPECT_EQ((std::array<int32, 3>{CRouteDrawingData::kArCentreIcon, 256, 256}), scene.iconSizes[0]);
  EXPECT_EQ(3u, canvas.GetCachedTextureCount());
}

TEST_F(RouteRenderTest, DirectionMarkersTakeTheMarkerTextureTinted) {
  route.links[1].m_nLinkFlags |= 0xC000;  // x 28 to 40, direction 0
  data->Culling(&fakeView);
  const uint32 colours[3] = {0xFFFFFFFFu, kOutline, kPassed};
  int textured = 0;
  const int textures = testing_graphics::LiveGLTextures();
  {
    // (the canvas of this frame only)
    CRouteCanvasGL canvas(renderer.get(), &tables);
    EXPECT_EQ(1, data->DrawDirectionMarkers(&canvas, 4, colours, true));
    Read();
    textured = CountColor(testing_graphics::TestScene::IconColor(CRouteDrawingData::kDirectionMarkerIcon));
    EXPECT_GT(textured, 20);
    ASSERT_EQ(1u, scene.iconSizes.size());
    EXPECT_EQ((std::array<int32, 3>{CRouteDrawingData::kDirectionMarkerIcon, 32, 128}), scene.iconSizes[0]);
    EXPECT_EQ(0xFF000000u, Map(16, 20)) << "no direction, no markers";
  }
  renderer->GetTextureManager()->ReleasePendingObjects();
  EXPECT_EQ(textures, testing_graphics::LiveGLTextures()) << "the canvas's textures go with it";
  // An icon without an image: the markers are drawn plain in their colour,
  // and the image is not asked for again.
  scene.missingIcons = {CRouteDrawingData::kDirectionMarkerIcon};
  CRouteCanvasGL canvas(renderer.get(), &tables);
  for (int frame = 0; frame < 2; ++frame) {
    renderer->BeginFrame();
    testing_graphics::MapIsScreen(*renderer, W, H);
    renderer->ApplyMatrices();
    EXPECT_EQ(1, data->DrawDirectionMarkers(&canvas, 4, colours, true));
  }
  Read();
  EXPECT_EQ(2u, scene.iconSizes.size());
  EXPECT_EQ(0xFFFFFFFFu, Map(34, 20));
  EXPECT_GT(CountColor(0xFFFFFFFFu), textured / 2);
  EXPECT_EQ(0, CountColor(testing_graphics::TestScene::IconColor(CRouteDrawingData::kDirectionMarkerIcon)));
}

}  // namespace

namespace {

// A frame on GL: the route's arrows in the driving direction, though its
// roads are two-way.
TEST_F(RouteRenderTest, AFramesStreetArrowsFollowTheRoute) {
  // One straight link of 56 units at map y = 24, long enough for arrows.
  map.roads.clear();
  StraightRoute(route, map, 1, 56, 24);
  map.roads[10].points = {vec2i(kOx + 4, kOy + 24), vec2i(kOx + 60, kOy + 24)};
  data.reset(new CRouteDrawingData(&route, &map));
  ASSERT_TRUE(data->Create());
  data->SetCurrentState(&service);
  data->Culling(&fakeView);
  TStreetArrowView v;
  v.layerWidth = 5;
  v.lonScale = 1.f;
  CStreetArrowCanvasGL arrows(renderer.get(), v);
  CRouteCanvasGL canvas(renderer.get(), &tables);
  CRouteDrawingData::TRouteFrame f;
  f.colours.fill = f.colours.passed = f.colours.outline = kFill;
  f.width = 2;
  f.streetArrows = &arrows;
  f.streetArrowColour = kPassed;
  data->RenderFrame(&canvas, f);
  Read();
  EXPECT_GT(arrows.GetArrowCount(), 0);
  EXPECT_GT(CountColor(kPassed), 0) << "arrows over the route";
  EXPECT_GT(CountColor(kFill), 0) << "the route beneath";
  // the tallest column of arrow pixels: the head's, ahead
  int left = 0, right = 0;
  for (int x = 26; x < 38; ++x) {
    int n = 0;
    for (int y = 18; y <= 30; ++y) n += Map(x, y) == kPassed;
    (x < 32 ? left : right) = std::max(x < 32 ? left : right, n);
  }
  EXPECT_GT(right, left) << "the head ahead, to the east";
}

}  // namespace

namespace {

// An augmented-reality view fading in: the outline shows the map through
// it (alpha 0x96, blended by the frame); once faded out it is opaque.
TEST_F(RouteRenderTest, AFadingAugmentedRealityOutlineLetsTheMapThrough) {
  CRouteCanvasGL canvas(renderer.get(), &tables);
  CRouteDrawingData::TRouteFrame f;
  f.colours.fill = f.colours.passed = kFill;
  f.colours.outline = kOutline;
  f.width = 2;
  f.border = 1;
  fakeView.augmentedReality = true;
  auto channels = [](uint32 c, int i) { return int((c >> (8 * i)) & 0xFFu); };
  for (int32 fade : {255, 100}) {
    SCOPED_TRACE(fade);
    fakeView.fadeLevel = fade;
    renderer->BeginFrame();
    testing_graphics::MapIsScreen(*renderer, W, H);
    renderer->ApplyMatrices();
    data->RenderFrame(&canvas, f);
    Read();
    // The border beyond the centre line, over the black map.
    const uint32 border = Map(30, 22);
    for (int i = 0; i < 3; ++i) {
      const int full = channels(kOutline, i);
      const int expected = fade < 255 ? full * 0x96 / 255 : full;
      EXPECT_NEAR(expected, channels(border, i), 2) << "channel " << i;
    }
    EXPECT_EQ(border, Map(30, 17)) << "both sides alike";
    EXPECT_EQ(0xFF000000u, Map(30, 30)) << "the map beside the route";
    EXPECT_FALSE(renderer->ApplyState(PF_Blend)) << "blending off after the frame";
    EXPECT_FALSE(renderer->ApplyState(PF_StencilTest)) << "out of the overlay state";
  }
}

// The overlay state covers each pixel once a pass: where a see-through
// outline turning back overlaps itself it is no darker.
TEST_F(RouteRenderTest, TheOverlayStateBlendsOverlappingStripsOnce) {
  if (!gl->hasStencil()) GTEST_SKIP() << "no stencil buffer";
  CRouteCanvasGL canvas(renderer.get(), &tables);
  // East along y = 20, then back west along y = 21.
  const vec2i out[2] = {vec2i(kOx + 10, kOy + 20), vec2i(kOx + 40, kOy + 20)};
  const vec2i in[2] = {vec2i(kOx + 40, kOy + 20), vec2i(kOx + 10, kOy + 21)};
  auto draw = [&](bool overlay) {
    renderer->BeginFrame();
    testing_graphics::MapIsScreen(*renderer, W, H);
    renderer->ApplyMatrices();
    canvas.EnableState(IRouteCanvas::kBlendState);
    if (overlay) canvas.EnableState(IRouteCanvas::kOverlayState);
    canvas.StartPass();
    canvas.SetColour((kOutline & 0x00FFFFFFu) | 0x96u << 24);
    canvas.Begin();
    canvas.DrawPolyline(out, 2, 3, false);
    canvas.DrawPolyline(in, 2, 3, false);
    canvas.Flush();
    canvas.DisableState(IRouteCanvas::kOverlayState);
    canvas.DisableState(IRouteCanvas::kBlendState);
    Read();
    return Map(25, 20);
  };
  const uint32 once = draw(true), twice = draw(false);
  // The outline's one colour channel, whichever byte it is read into.
  auto level = [](uint32 v) { return int((v >> 16) & 0xFFu) + int(v & 0xFFu); };
  EXPECT_NEAR(0x96, level(once), 3) << std::hex << once;
  EXPECT_GT(level(twice), level(once) + 20) << "without the overlay state the overlap blends twice";
}

// A turn arrow through a manoeuvre at map x = 24: its shaft ends flat at
// the tail, with nothing behind it, and runs to a point under the head.
TEST_F(RouteRenderTest, TurnArrowShaftsHaveAFlatTail) {
  StraightRoute(route, map, 5, 12, 20);
  route.segments = {{4, 21, vec2d()}, {2, 24, vec2d(kOx + 24, kOy + 20)}};
  data.reset(new CRouteDrawingData(&route, &map));
  ASSERT_TRUE(data->Create());
  data->SetCurrentState(&service);
  CTurnArrowMgr mgr(data.get());
  bool atWaypoint = false;
  float heading = 0;
  ASSERT_TRUE(mgr.UpdateTurnArrow(1, atWaypoint, true, heading));
  data->Culling(&fakeView);
  const std::vector<vec2i>& pts = data->GetCurrentState()->arrows[1].m_points;
  ASSERT_GE(pts.size(), 2u);
  // The tail in map units on the screen; the shaft runs east from it.
  const int tailX = pts[0].x / 32 - kOx, tailY = pts[0].y / 32 - kOy;
  ASSERT_LT(pts[0].x, pts[1].x);
  ASSERT_EQ(20, tailY);
  ASSERT_GE(tailX, 8);
  CRouteCanvasGL canvas(renderer.get(), &tables);
  data->DrawTurnArrows(&canvas, kFill, kOutline);
  Read();
  EXPECT_EQ(kFill, Map(tailX + 2, 20)) << "the shaft just ahead of its tail";
  EXPECT_EQ(0xFF000000u, Map(tailX - 3, 20)) << "no pointed cap behind the tail";
  EXPECT_EQ(0xFF000000u, Map(tailX - 2, 20));
  EXPECT_FALSE(tables.IsTurnArrowMode()) << "route lines drawn after the arrows are pointed again";
}

}  // namespace
