// The information bubble drawn on GL through its GL host on a 480 x 800
// portrait screen: its plate and arrow over the map, the lines between its
// rows, the pressed row's highlight, the row icons from the scene's icon
// images and the texts, fitted to their area. Pictures: bubble_*.png.
#include <memory>

#include "Engine/Graphics/BubbleHostGL.h"
#include "gl_picture.h"
#include "graphics_fixture.h"
#include "support/bubble_host.h"

namespace {

using testing_graphics::IsGrey;

using GLHost = testing_support::BubbleHostAnswers<CBubbleHostGL>;

class BubblePictureTest : public testing_graphics::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(UseDisplay(BW, BH));
    MakeBubble();
  }
  // The screen turned to w x h (the controller's answers follow).
  void Turn(int w, int h) {
    bubble.reset();
    host.reset();
    BW = w, BH = h;
    ASSERT_NO_FATAL_FAILURE(UseDisplay(BW, BH));
    MakeBubble();
    host->screen[0] = w, host->screen[1] = h;
    host->empty = recti(0, 100, w, h - 100);
  }
  void MakeBubble() {
    ASSERT_NE(nullptr, renderer->GetFontManager());
    host.reset(new GLHost(*renderer));
    bubble.reset(new CBubble(*host));
    ASSERT_TRUE(bubble->CustomInitialization());
    bubble->SetFontSize(20);
  }
  int BW = 480, BH = 800;
  void TearDown() override {
    bubble.reset();
    host.reset();
    GraphicsTest::TearDown();
  }
  // One frame with the bubble over (240, 400) (one pixel up: the map brings
  // the place under it); false when it was not drawn.
  bool Frame(const char* picture) {
    renderer->BeginFrame();
    renderer->Set2DMode(true);
    const bool drawn = bubble->Render(recti(0, 0, BW, BH));
    renderer->GetFontManager()->EndTextBatch();
    glFinish();
    pixels = gl->readPixels();
    testing_graphics::DumpFramebuffer(*gl, picture);
    return drawn;
  }
  uint32 Px(int x, int y) const { return testing_graphics::PixelAt(pixels, BW, BH, x, y); }
  // The text's ink in a rectangle.
  int Ink(const recti& r) const { return testing_graphics::InkIn(pixels, BW, BH, r.left, r.top, r.right, r.bottom); }
  TBubbleLandmark Landmark(const char* text) {
    TBubbleLandmark l;
    l.text = tq7PWString(text);
    return l;
  }
  std::unique_ptr<GLHost> host;
  std::unique_ptr<CBubble> bubble;
};

// One landmark row: the plate (white at alpha 0xF0 over black) around the
// icon and the text, the arrow under it pointing at the place, black around.
TEST_F(BubblePictureTest, OneRowShowsItsPlateIconTextAndArrow) {
  bubble->ShowForLandmark(Landmark("Cafe Wayline"), 240, 400, false);
  ASSERT_EQ(1u, bubble->GetRowCount());
  ASSERT_TRUE(Frame("bubble_1_row.png"));
  const recti r = bubble->GetRect();
  ASSERT_LT(r.left, r.right);
  EXPECT_LE(r.bottom, 400) << "above the place";
  EXPECT_TRUE(IsGrey(Px(r.right - 3, (r.top + r.bottom) / 2), 240)) << std::hex << Px(r.right - 3, (r.top + r.bottom) / 2);
  EXPECT_EQ(0u, Px(r.left - 3, (r.top + r.bottom) / 2)) << "beside the bubble";
  EXPECT_EQ(0u, Px(r.right - 3, r.top - 3)) << "above it";
  // the arrow: plate colour straight below the middle, black beside it
  EXPECT_TRUE(IsGrey(Px(240, r.bottom + 3), 240)) << std::hex << Px(240, r.bottom + 3);
  EXPECT_EQ(0u, Px(240 - 30, r.bottom + 3));
  EXPECT_GT(Ink(bubble->GetTextArea()), 20) << "the text is drawn";
  // the icon square: the scene's icon colour in its lower right part
  ASSERT_FALSE(scene.iconSizes.empty());
  const int32 id = scene.iconSizes.front()[0];
  const recti square = bubble->GetIconArea();
  bool found = false;
  for (int y = r.top; y < r.bottom && !found; ++y)
    for (int x = r.left; x < (r.left + r.right) / 2 && !found; ++x)
      found = Px(x, y) == (testing_graphics::TestScene::IconColor(uint32(id)) & 0xFFFFFFu);
  EXPECT_TRUE(found) << "icon " << id << " in the row's left part";
  EXPECT_LT(square.left, square.right);
}

// A row whose icon has an action variant shows the icon on a plate of its
// own: after the margin, icon side + margin wide, with a line at its right;
// the first of three rows has one, the second none, and the pressed first
// row keeps it as it is, highlighted after it.
TEST_F(BubblePictureTest, AnActionVariantRowHasItsOwnIconPlate) {
  bubble->ShowForLandmark(Landmark("Cafe Wayline"), 240, 400, true);
  ASSERT_EQ(3u, bubble->GetRowCount());
  ASSERT_TRUE(Frame("bubble_icon_plate.png"));
  const recti r = bubble->GetRect();
  const int m = 6, side = 32, h = (r.bottom - r.top) / 3;
  const int plateRight = r.left + m + side + m;
  // a plate column beside the icon square, near the row's top
  const int x = plateRight - 2, y0 = r.top + 2, y1 = r.top + h + 2;
  // (blended over the bubble's plate, grey 240)
  const int alpha = int(CBubbleHostGL::kIconPlateColour >> 24);
  const int plate = (int(CBubbleHostGL::kIconPlateColour & 0xFF) * alpha + 240 * (255 - alpha)) / 255;
  EXPECT_TRUE(IsGrey(Px(x, y0), plate)) << std::hex << Px(x, y0);
  EXPECT_TRUE(IsGrey(Px(plateRight, y0 + 4), 0xC8)) << "the line at its right " << std::hex << Px(plateRight, y0 + 4);
  EXPECT_TRUE(IsGrey(Px(plateRight + 3, y0 + 4), 240)) << "the bubble's plate after it";
  EXPECT_TRUE(IsGrey(Px(x, y1), 240)) << "the second row has none " << std::hex << Px(x, y1);
  bubble->SetPressed(true);
  bubble->SetPressedPoint((r.left + r.right) / 2, r.top + h / 2);
  ASSERT_TRUE(Frame("bubble_icon_plate_pressed.png"));
  EXPECT_TRUE(IsGrey(Px(x, y0), plate)) << std::hex << Px(x, y0);
  EXPECT_TRUE(IsGrey(Px(r.left + 2, y0), 240)) << "the margin before it " << std::hex << Px(r.left + 2, y0);
  EXPECT_EQ(CBubbleHostGL::kPressedColour & 0xFFFFFFu, Px(r.right - 3, r.top + h / 2));
}

// Three rows: lines between them; a pressed second row in the highlight;
// texts too long for their area end in "...".
TEST_F(BubblePictureTest, ThreeRowsWithAPressedRowAndFittedTexts) {
  bubble->ShowForLandmark(Landmark("Cafe Wayline"), 240, 400, true);
  ASSERT_EQ(3u, bubble->GetRowCount());
  ASSERT_TRUE(Frame("bubble_3_rows.png"));
  const recti r = bubble->GetRect();
  const int h = (r.bottom - r.top) / 3;
  for (int i = 1; i < 3; ++i)
    EXPECT_TRUE(IsGrey(Px(r.right - 3, r.top + h * i), 0xC8)) << "line " << i << " " << std::hex << Px(r.right - 3, r.top + h * i);
  bubble->SetPressed(true);
  bubble->SetPressedPoint((r.left + r.right) / 2, r.top + h + h / 2);
  ASSERT_TRUE(Frame("bubble_3_rows_pressed.png"));
  EXPECT_EQ(CBubbleHostGL::kPressedColour & 0xFFFFFFu, Px(r.right - 3, r.top + h + h / 2)) << std::hex
                                                                                         << Px(r.right - 3, r.top + h + h / 2);
  EXPECT_TRUE(IsGrey(Px(r.right - 3, r.top + h / 2), 240)) << "the other rows keep the plate";

  // fitting: the text, or its start with "..." within the width
  const tq7PWString text(u"A rather long landmark name");
  const int32 full = host->TextWidth(text, 20);
  EXPECT_EQ(testing_support::Narrow(text), testing_support::Narrow(host->FitTextToRect(text, full, 20)));
  const tq7PWString cut = host->FitTextToRect(text, full / 2, 20);
  EXPECT_LE(host->TextWidth(cut, 20), full / 2);
  EXPECT_GT(cut.GetLength(), 3u);
  EXPECT_EQ(u'.', cut.GetString()[cut.GetLength() - 1]);
  EXPECT_EQ(0u, host->FitTextToRect(text, 2, 20).GetLength()) << "not even the dots fit";
}

// Landscape (800 x 480, the same layout scale): the same rows and arrow,
// 40 pixels a row.
TEST_F(BubblePictureTest, InLandscapeTheRowsKeepTheirHeight) {
  ASSERT_NO_FATAL_FAILURE(Turn(800, 480));
  bubble->ShowForLandmark(Landmark("Cafe Wayline"), 240, 400, true);
  ASSERT_TRUE(Frame("bubble_3_rows_landscape.png"));
  const recti r = bubble->GetRect();
  EXPECT_EQ(120, r.bottom - r.top);
  EXPECT_TRUE(IsGrey(Px(r.right - 3, r.top + 20), 240)) << std::hex << Px(r.right - 3, r.top + 20);
  EXPECT_TRUE(IsGrey(Px(240, r.bottom + 3), 240)) << "the arrow";
  EXPECT_EQ(0u, Px(r.right + 3, r.top + 20));
}

}  // namespace
