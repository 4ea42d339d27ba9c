// A route drawn on GL: route links culled and batched by the route drawing
// data, thick-line strips through the primitive buffer, read back as pixels.
#include "Engine/Graphics/RouteCanvasGL.h"
#include "graphics_fixture.h"
#include "map_view.h"
#include "support/route_fakes.h"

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

}  // namespace
