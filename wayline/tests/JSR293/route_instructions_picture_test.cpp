// The Andorra route over three places for a person to look at: calculated
// by the real navigation service on the written map, read through the
// route interface; each segment's shape is drawn on a surfaceless GL ES 2.0
// frame in its own colour (the first green, the second blue), the junction
// of every instruction as a yellow point; written as
// andorra_route_segments_instructions.png in the pictures folder. With
// ROUTE_DEMO set, the instructions are printed as the interface gives them:
// turn text, turn icon id and distances.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "gl_picture.h"
#include "routing_service_host.h"
#include "support/flat_gl_program.h"

namespace jsr_test {
namespace {

using tq7ApiImpl::CRouteImpl;
using tq7ApiImpl::CRouteInstructionImpl;
using tq7ApiImpl::CRouteListImpl;
using tq7ApiImpl::CRouteSegmentImpl;
using tq7ApiImpl::TCoordinates;

typedef tq7ApiImpl::CListImpl<tq7Api::IRouteSegment, CRouteSegmentImpl> TSegments;
typedef tq7ApiImpl::CListImpl<tq7Api::IRouteInstruction, CRouteInstructionImpl> TInstructions;
typedef tq7ApiImpl::CListImpl<tq7Api::ICoordinates, TCoordinates> TShape;

const int kSize = 320;

std::string Utf8(const tq7Api::IString& s) {
  std::string out;
  for (int32 i = 0; i < s.GetLength(); ++i) {
    const uint32 c = s.GetBuffer()[i];
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | c >> 12), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

using FlatProgram = wayline_test::FlatGLProgram;

class RouteInstructionsPictureTest : public RoutingServiceHost {
 protected:
  void TearDown() override {
    routes.Clear();
    RoutingServiceHost::TearDown();
  }
  CRouteListImpl routes;
};

TEST_F(RouteInstructionsPictureTest, SegmentsAndTheirInstructionPoints) {
  testing_support::HeadlessGL gl(kSize, kSize);
  ASSERT_TRUE(gl.ok()) << gl.error();
  wayline_test::ProgressRecorder progress;
  CLandmarkListImpl landmarks;
  for (const auto& p : std::vector<std::pair<double, double>>{{1.5218, 42.5063}, {1.5500, 42.5100}, {1.5805, 42.5343}})
    landmarks.Append(At(p.first, p.second));
  ASSERT_EQ(0, navigation().CalculateRoute(routes, landmarks, preferences, &progress, 1));
  Complete(progress);
  ASSERT_GE(routes.GetCount(), 1u);
  const CRouteImpl& route = *routes.GetRoute(0);
  TSegments segments;
  ASSERT_EQ(1, route.GetSegments(segments));
  ASSERT_EQ(2, segments.Count());

  // Shapes and junctions in degrees, and the box of them all.
  std::vector<std::vector<std::pair<double, double>>> shapes(2);
  std::vector<std::pair<double, double>> junctions;
  double l = DBL_MAX, b = DBL_MAX, r = -DBL_MAX, t = -DBL_MAX;
  const bool demo = std::getenv("ROUTE_DEMO") != nullptr;
  if (demo) std::printf("route: %d m, %d s, %d segments\n", route.GetLength(), route.GetDuration(), segments.Count());
  for (int k = 0; k < 2; ++k) {
    TShape shape;
    ASSERT_TRUE(segments.GetAt(k)->GetShape(shape));
    for (int i = 0; i < shape.Count(); ++i) {
      const double x = shape.GetAt(i)->GetLongitude(), y = shape.GetAt(i)->GetLatitude();
      shapes[k].push_back({x, y});
      l = std::min(l, x), r = std::max(r, x), b = std::min(b, y), t = std::max(t, y);
    }
    TInstructions instructions;
    ASSERT_EQ(1, segments.GetAt(k)->GetInstructions(instructions));
    for (int i = 0; i < instructions.Count(); ++i) {
      const tq7Api::IRouteInstruction& in = *instructions.GetAt(i);
      const tq7Api::ICoordinates& at = in.GetJunctionPosition();
      ASSERT_TRUE(at.IsValid());
      junctions.push_back({at.GetLongitude(), at.GetLatitude()});
      if (demo)
        std::printf("route instruction %u (segment %d): \"%s\", icon %u, at %.0f m, then %.0f m, %.0f m to go\n",
                    in.GetIndex(), k, Utf8(in.GetTurnText()).c_str(), in.GetTurnIcon().GetId(),
                    in.GetDistanceFromStart(), in.GetInstructionDistance(), in.GetDistanceToDestination());
    }
  }
  ASSERT_GT(junctions.size(), 4u);

  // One scale for both axes (longitude shrunk by the latitude's cosine).
  const double k = 0.737, span = std::max((r - l) * k, t - b) * 1.15, cx = (l + r) / 2, cy = (b + t) / 2;
  auto clip = [&](const std::vector<std::pair<double, double>>& pts) {
    std::vector<float> xy;
    for (const auto& p : pts) xy.push_back(float(2 * (p.first - cx) * k / span)), xy.push_back(float(2 * (p.second - cy) / span));
    return xy;
  };
  auto pixel = [&](const std::pair<double, double>& p) {  // top row first
    return std::pair<int, int>(int(((p.first - cx) * k / span + 0.5) * kSize), int((0.5 - (p.second - cy) / span) * kSize));
  };
  glViewport(0, 0, kSize, kSize);
  glClearColor(0.1f, 0.1f, 0.1f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  FlatProgram flat;
  ASSERT_NE(0u, flat.program);
  glLineWidth(2.f);
  flat.Draw(GL_LINE_STRIP, clip(shapes[0]), 0.f, 1.f, 0.f);
  flat.Draw(GL_LINE_STRIP, clip(shapes[1]), 0.f, 0.f, 1.f);
  flat.Draw(GL_POINTS, clip(junctions), 1.f, 1.f, 0.f);
  ASSERT_EQ(GLenum(GL_NO_ERROR), glGetError());
  const std::vector<uint8_t> px = gl.readPixels();
  testing_graphics::DumpFramebuffer(gl, "andorra_route_segments_instructions.png");

  int green = 0, blue = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const uint32 c = testing_graphics::PixelAt(px, kSize, kSize, x, y);
      green += c == 0x00FF00u;
      blue += c == 0xFF0000u;
    }
  EXPECT_GT(green, 100) << "the first segment";
  EXPECT_GT(blue, 100) << "the second segment";
  for (const auto& j : junctions) {
    const auto [x, y] = pixel(j);
    ASSERT_TRUE(x >= 0 && x < kSize && y >= 0 && y < kSize);
    EXPECT_EQ(0x00FFFFu, testing_graphics::PixelAt(px, kSize, kSize, x, y)) << x << "," << y;
  }
  // The route runs west to east: the first segment starts in the frame's
  // left half, the second ends in its right half; a corner is background.
  EXPECT_LT(pixel(shapes[0].front()).first, kSize / 2);
  EXPECT_GT(pixel(shapes[1].back()).first, kSize / 2);
  EXPECT_TRUE(testing_graphics::IsGrey(testing_graphics::PixelAt(px, kSize, kSize, 1, kSize - 2), 26));
}

}  // namespace
}  // namespace jsr_test
