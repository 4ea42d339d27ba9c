// Route labels: placement rectangles, the framed image and its texture
// (kept while the placement kind stays, rebuilt after a context loss), the
// top limit and the externally drawn contents.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Engine/MapRes/RouteLabel.h"
#include "Platform/Imaging/SignFrame.h"
#include "Platform/Imaging/ThickLineEngine.h"
#include "platform_fixture.h"
#include "support/route_label_renderer_recorder.h"
#include "support/sign_template_icons.h"

namespace {

using FakeRenderer = wayline_test::RouteLabelRendererRecorder;

// Frame pieces: plain images in the outer marker colour (first byte and
// alpha full).
uint32 PlainPiece(int32, int32, int32, int32) { return 0xFF0000FFu; }

class RouteLabelTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    SetSignTemplateIcons(&icons);
    // the wide-line area the platform start-up makes for the rasteriser
    ownArea = _PThickLineShared::Get() == nullptr;
    ASSERT_EQ(1, _PThickLineShared::StartUp());
  }
  void TearDown() override {
    if (ownArea) _PThickLineShared::ShutDown();
    SetSignTemplateIcons(nullptr);
    PlatformTest::TearDown();
  }
  FakeRenderer renderer;
  wayline_test::PaintedTemplateIcons icons{PlainPiece};
  bool ownArea = false;
};

TEST_F(RouteLabelTest, PlacementKindsPutTheBoxAroundTheAnchor) {
  CRouteLabel label(3, &renderer);
  label.SetSize(40, 20);
  struct Case {
    int32 kind;
    rectf box;
  } cases[] = {{0, rectf(101, 179, 141, 199)}, {1, rectf(101, 179, 141, 199)}, {2, rectf(59, 201, 99, 221)},
               {3, rectf(59, 179, 99, 199)},   {4, rectf(101, 201, 141, 221)}, {7, rectf(100, 200, 140, 220)}};
  for (const Case& c : cases) {
    rectf r;
    ASSERT_TRUE(label.GetScreenRect(r, vec2(1000, 2000), c.kind));
    EXPECT_EQ(c.box.left, r.left) << c.kind;
    EXPECT_EQ(c.box.top, r.top) << c.kind;
    EXPECT_EQ(c.box.right, r.right) << c.kind;
    EXPECT_EQ(c.box.bottom, r.bottom) << c.kind;
  }
}

TEST_F(RouteLabelTest, ImageIsThePowerOfTwoFramedBoxWithTransparentFill) {
  CRouteLabel label(0, &renderer);
  label.SetSize(100, 30);
  label.m_fillColour = 0xFF336699;  // red 0x99, green 0x66, blue 0x33
  label.m_anchors = {vec2i(1000, 2000)};
  label.Draw();
  ASSERT_EQ(1u, renderer.loaded.size());
  const FakeRenderer::Texture& t = renderer.loaded[0];
  EXPECT_EQ(128, t.width);
  EXPECT_EQ(32, t.height);
  EXPECT_EQ(0x4200u, t.format);
  EXPECT_EQ(17u, t.flags);
  EXPECT_FLOAT_EQ(0.78125f, label.GetExtentU());
  EXPECT_FLOAT_EQ(0.9375f, label.GetExtentV());
  for (int32 id = 24259; id <= 24267; ++id) EXPECT_EQ(1u, icons.drawn.count(id)) << id;
  // outside the content rectangle: the fill colour with alpha 0 (blue first)
  const uint8* outside = &t.pixels[size_t((31 * 128 + 120) * 4)];
  EXPECT_EQ(0x33, outside[0]);
  EXPECT_EQ(0x66, outside[1]);
  EXPECT_EQ(0x99, outside[2]);
  EXPECT_EQ(0, outside[3]);
  // the frame covered the content rectangle
  EXPECT_NE(0, t.pixels[size_t((15 * 128 + 50) * 4 + 3)]);
  ASSERT_EQ(1u, renderer.quads.size());
  EXPECT_EQ(t.id, renderer.quads[0].texture);
  EXPECT_FLOAT_EQ(0.78125f, renderer.quads[0].u);
  EXPECT_FLOAT_EQ(101, renderer.quads[0].rect.left);
  EXPECT_FLOAT_EQ(169, renderer.quads[0].rect.top);
}

TEST_F(RouteLabelTest, TextureStaysWhileTheKindStaysAndIsRebuiltAfterContextLoss) {
  CRouteLabel label(0, &renderer);
  ASSERT_EQ(1u, renderer.observers.size());
  label.SetSize(50, 20);
  label.m_anchors = {vec2i(1000, 2000), vec2i(3000, 2000)};
  label.Draw();
  label.CommitPlacement();
  label.m_chosenAnchor = 1;  // another anchor, same kind
  label.Draw();
  label.CommitPlacement();
  EXPECT_EQ(1u, renderer.loaded.size());
  EXPECT_EQ(2u, renderer.quads.size());
  label.m_chosenKind = 3;  // another kind: a new image
  label.Draw();
  label.CommitPlacement();
  EXPECT_EQ(2u, renderer.loaded.size());
  EXPECT_EQ(std::vector<int32>{7}, renderer.deleted);
  label.OnContextReset();  // GL objects are gone: no delete, anchors forgotten
  EXPECT_EQ(-1, label.GetTexture());
  EXPECT_TRUE(label.m_anchors.empty());
  label.m_anchors = {vec2i(1000, 2000)};
  label.m_chosenKind = 3;
  label.m_chosenAnchor = 0;
  label.Draw();
  EXPECT_EQ(3u, renderer.loaded.size());
  EXPECT_EQ(1u, renderer.deleted.size());
}

TEST_F(RouteLabelTest, TopLimitHidesBoxAndContents) {
  CRouteLabel label(5, &renderer);
  label.SetSize(40, 20);
  label.m_anchors = {vec2i(1000, 2000)};  // box top at y 179
  label.m_drawnExternally = 1;
  label.m_textColour = 0xFF112233;
  renderer.topLimit = 180;
  label.Draw();
  EXPECT_TRUE(renderer.quads.empty());
  EXPECT_TRUE(renderer.contents.empty());
  EXPECT_TRUE(renderer.loaded.empty());
  renderer.topLimit = 179;
  label.Draw();
  EXPECT_EQ(1u, renderer.quads.size());
  ASSERT_EQ(1u, renderer.contents.size());
  EXPECT_EQ(101, renderer.contents[0].x);
  EXPECT_EQ(179, renderer.contents[0].y);
  EXPECT_EQ(0xFF112233u, renderer.colour);
  // not drawn externally: only the box
  label.m_drawnExternally = 0;
  label.Draw();
  EXPECT_EQ(2u, renderer.quads.size());
  EXPECT_EQ(1u, renderer.contents.size());
}

TEST_F(RouteLabelTest, DestructionDropsTheTextureAndTheObserver) {
  {
    CRouteLabel label(0, &renderer);
    label.SetSize(10, 10);
    label.m_anchors = {vec2i(0, 0)};
    label.Draw();
  }
  EXPECT_EQ(std::vector<int32>{7}, renderer.deleted);
  EXPECT_TRUE(renderer.observers.empty());
}

}  // namespace
