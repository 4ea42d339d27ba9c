// A map service made through the service client lays out its on-map
// elements with the fonts of the engine's GL renderer on a surfaceless
// Mesa context.
#include <gtest/gtest.h>

#include "Engine/JSR293/MapService.h"
#include "engine_gl_fixture.h"

namespace engine_test {
namespace {

TEST_F(EngineGLTest, AMapServiceLaysOutItsElementsWithTheGLRenderersFonts) {
  ASSERT_TRUE(StartOverAndorra());
  MakeResourceFiles();
  CMapService* s = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(0, s->AttachRenderingArea(context.get(), 0, kWidth, kHeight));
  // The same measurements made on the renderer by hand.
  IEngineRenderer& r = glRenderer();
  const double density = r.GetDensityFactor();
  IEngineRenderer::TFont font;
  font.hAlign = 1;
  font.vAlign = 8;
  font.size = CMapService::FontSizeFor(density, 11);
  r.SetFont(font);
  const std::u16string rateText = u"Frame rate 1000.00";
  const int32 rateWidth = r.GetTextWidth(rateText.c_str(), int32(rateText.size()), nullptr, 0);
  const int32 rateHeight = r.GetLineHeight();
  font.size = CMapService::FontSizeFor(density, 9);
  r.SetFont(font);
  const int32 barWidth = r.GetTextWidth(u"9999 km", 7, nullptr, 0);
  const int32 barHeight = int32(double(r.GetLineHeight()) * 1.5);
  ASSERT_GT(rateWidth, 0);
  ASSERT_GT(rateHeight, 0);
  EXPECT_GT(rateWidth, barWidth) << "the longer text in the larger font";
  int32 area[4];
  s->GetElementArea(CMapService::kFrameRate, area);
  EXPECT_EQ((std::vector<int32>{10, 100, rateWidth, rateHeight}), std::vector<int32>(area, area + 4));
  s->GetElementArea(CMapService::kScaleBar, area);
  EXPECT_EQ((std::vector<int32>{10, 100 + rateHeight + 10, barWidth, barHeight}), std::vector<int32>(area, area + 4));
  s->GetElementArea(CMapService::kCompass, area);
  const int32 side = int32(64.0 * density);
  EXPECT_EQ((std::vector<int32>{10, 100 + rateHeight + 10 + barHeight + 10, side, side}),
            std::vector<int32>(area, area + 4));
  s->DetachRenderingArea();
}

}  // namespace
}  // namespace engine_test
