// The controller's information bubbles drawn in its frame on Mesa's
// llvmpipe through the engine's GL renderer: the coordinates bubble of an
// empty tap and the bubble of a tapped place, each at its anchor, and no
// bubble once it is hidden. Pictures: navbubble_*.png.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Graphics/NavInstructions/Scene/NavInstructionsBubbleHost.h"
#include "gl_picture.h"
#include "graphics_fixture.h"
#include "support/cursor_map_service.h"
#include "support/gl_nav_scene.h"
#include "support/installed_services_manager.h"
#include "support/nav_instructions_doubles.h"
#include "support/stores_services_manager.h"

namespace {

using testing_graphics::IsGrey;

constexpr int kW = 480, kH = 800;

// The map's cursor at a fixed screen point and place.
using wayline_test::CursorMap;

using wayline_test::StyleElement;

class BubbleFrameTest : public testing_graphics::GraphicsTest {
 protected:
  void SetUp() override {
    // (The controller's landmark stores need a store manager.)
    ASSERT_TRUE(wayline_test::InstallServicesManager(&stores));
    GraphicsTest::SetUp();
    if (HasFatalFailure()) return;
    // A resource root of its own: the fonts and the map style with the
    // bubble's elements.
    const std::string res = testing_graphics::TestFonts::Install("navbubble_" + std::to_string(::getpid()));
    root = res.substr(0, res.size() - std::string("Data/Res/").size());
    std::ofstream(res + "MapStyle.xml") << MapStyle(0);
    for (const char* name : {"StatusStyle.xml", "StatusStyle_AR.xml", "NavigationStyle.xml", "NavigationStyle_AR.xml",
                             "NavigationStyle_StepByStep.xml", "RouteInfoStyle.xml"})
      std::ofstream(res + name) << StyleElement("EMIStatusTextBgr", 0, 760, 480, 40);
    ASSERT_NO_FATAL_FAILURE(UseDisplay(kW, kH));
    drawing = renderer.get();
    sceneSide.numberedStrings = true;
    c = CNavInstructionsRenderer::GetInstance();
    c->SetServices(wayline_test::Neighbours(&sceneSide, &services, &navigation, &layout));
    c->OnMapServiceCreated(&map);
    ASSERT_TRUE(c->Initialize());
    sceneSide.drawn = &map;
    host.reset(new CNavInstructionsBubbleHost(*renderer, *c));
    c->SetBubbleHost(host.get());
  }
  void TearDown() override {
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
    CDisplayStyleProducer::Release();
    host.reset();
    drawing = nullptr;
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
    GraphicsTest::TearDown();
  }
  void BeforeShutdown() override {
    stores.DropStores();
    wayline_test::RemoveServicesManager();
  }
  wayline_test::StoresServicesManager stores;
  // The map's style with the bubble's elements; the bubble's texts in a
  // font of that many pixels (0: none given).
  static std::string MapStyle(int bubbleFont) {
    return StyleElement("EMIBubble", 40, 100, 400, 60, bubbleFont) + StyleElement("EMIPushPinBubble", 0, 0, 20, 17) +
           StyleElement("EMIBubbleDriveTo", 0, 0, 32, 32) + StyleElement("EMIBubbleGoTo", 0, 0, 24, 24);
  }
  // The map's styles loaded again from a map style with that bubble font.
  void RestyleBubble(int bubbleFont) {
    c->OnMapServiceDestroyed(&map);
    CDisplayStyleProducer::Release();
    std::ofstream(root + "Data/Res/MapStyle.xml") << MapStyle(bubbleFont);
    c->OnMapServiceCreated(&map);
  }
  // With the map's view on: a place on the cursor's meridian tapped at its
  // screen point, and two frames (the first moves the map to the bubble).
  void TapPlaceOnTheView(double latitude, int32 y, const std::string& picture) {
    map.view = true;
    std::vector<TTapItem> items(1);
    items[0].landmark.name = tq7PWString("Cafe Wayline");
    items[0].landmark.latitude = latitude;
    items[0].landmark.longitude = -1.5;
    items[0].rect = TElementRect{220, y - 20, 40, 40};
    c->HandleTapOnLandmark(items, 240, y, false);
    Frame(("navbubble_" + picture + "_tapped.png").c_str());
    Frame(("navbubble_" + picture + "_shown.png").c_str());
  }
  // One frame of the instruction layer over a black screen.
  void Frame(const char* picture) {
    renderer->BeginFrame();
    renderer->Set2DMode(true);
    c->PreOverlay();
    c->Overlay();
    glFinish();
    frame = gl->readPixels();
    testing_graphics::DumpFramebuffer(*gl, picture);
  }
  uint32 Px(int x, int y) const { return testing_graphics::PixelAt(frame, kW, kH, x, y); }
  // The text's ink in a rectangle.
  int Ink(const recti& r) const { return testing_graphics::InkIn(frame, kW, kH, r.left, r.top, r.right, r.bottom); }
  // The plate's colour inside the rectangle's right end, black beside it
  // and above it, the arrow's colour below it at the anchor.
  void ExpectBubbleAt(const recti& r, int anchorX) {
    ASSERT_LT(r.left, r.right);
    ASSERT_LT(r.top, r.bottom);
    const int midY = (r.top + r.bottom) / 2;
    EXPECT_TRUE(IsGrey(Px(r.right - 3, midY), 240)) << std::hex << Px(r.right - 3, midY);
    if (r.left >= 3) {
      EXPECT_EQ(0u, Px(r.left - 3, midY)) << "beside the bubble";
    }
    EXPECT_EQ(0u, Px(r.right - 3, r.top - 3)) << "above it";
    EXPECT_TRUE(IsGrey(Px(anchorX, r.bottom + 3), 240)) << "the arrow " << std::hex << Px(anchorX, r.bottom + 3);
    EXPECT_GT(Ink(c->GetBubble()->GetTextArea()), 20) << "the text is drawn";
  }
  // Plate-coloured pixels of the frame.
  int PlatePixels() const {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) n += IsGrey(Px(x, y), 240);
    return n;
  }

  CRenderer* drawing = nullptr;
  std::string root;
  wayline_test::GLNavScene sceneSide{160, &drawing};
  CursorMap map;
  wayline_test::OneMapServices services{&map, kW, kH};
  wayline_test::IdleNavigation navigation;
  wayline_test::IdleNavLayout layout;
  std::unique_ptr<CNavInstructionsBubbleHost> host;
  CNavInstructionsRenderer* c = nullptr;
  std::vector<uint8_t> frame;
};

TEST_F(BubbleFrameTest, AnEmptyTapDrawsTheCoordinatesBubbleAtTheCursorUntilItIsHidden) {
  Frame("navbubble_none.png");
  EXPECT_EQ(0, PlatePixels()) << "no bubble before a tap";

  std::vector<TTapItem> none;
  c->HandleTapOnLandmark(none, 240, 420, false);
  ASSERT_TRUE(c->IsBubbleShown(0));
  Frame("navbubble_coordinates.png");
  ASSERT_NE(nullptr, c->GetBubble());
  ASSERT_TRUE(c->GetBubble()->IsShown(true)) << "drawn in the frame";
  ASSERT_EQ(1u, c->GetBubble()->GetRowCount());
  const recti r = c->GetBubble()->GetRect();
  EXPECT_LE(r.bottom, 420) << "above the cursor";
  ExpectBubbleAt(r, 240);
  EXPECT_GE(sceneSide.batches, 2);

  c->HideBubble(true);
  Frame("navbubble_hidden.png");
  EXPECT_FALSE(c->GetBubble()->IsShown(false));
  EXPECT_EQ(0, PlatePixels()) << "the hidden bubble leaves the map";
}

TEST_F(BubbleFrameTest, ATappedPlaceIsShownAtItsRectangleAndFollowsTheNextTap) {
  std::vector<TTapItem> items(1);
  items[0].landmark.name = tq7PWString("Cafe Wayline");
  items[0].rect = TElementRect{100, 300, 40, 40};
  c->HandleTapOnLandmark(items, 120, 320, false);
  ASSERT_TRUE(c->IsBubbleShown(0));
  Frame("navbubble_place.png");
  ASSERT_TRUE(c->GetBubble()->IsShown(true));
  recti r = c->GetBubble()->GetRect();
  EXPECT_LE(r.bottom, 320) << "above the place's centre";
  ExpectBubbleAt(r, 120);
  EXPECT_EQ(cui::EMIBubble, c->HitTestInstructionLayer(r.right - 5, (r.top + r.bottom) / 2, &map)) << "a tap on it";
  EXPECT_NE(cui::EMIBubble, c->HitTestInstructionLayer(r.right + 5, r.bottom + 40, &map));
  const int shortInk = Ink(c->GetBubble()->GetTextArea());

  // Another place further down with a longer name: the bubble moves and
  // carries the new text.
  c->HideBubble(true);
  items.assign(1, TTapItem());
  items[0].landmark.name = tq7PWString("Museum of the Valleys and Mountains");
  items[0].rect = TElementRect{300, 560, 40, 40};
  c->HandleTapOnLandmark(items, 320, 580, false);
  Frame("navbubble_place_moved.png");
  ASSERT_TRUE(c->GetBubble()->IsShown(true));
  r = c->GetBubble()->GetRect();
  EXPECT_GT(r.top, 320) << "moved to the second place";
  EXPECT_LE(r.bottom, 580);
  ExpectBubbleAt(r, 320);
  EXPECT_GT(Ink(c->GetBubble()->GetTextArea()), shortInk) << "the longer name";
}

TEST_F(BubbleFrameTest, ABubbleStaysOnItsPlaceWhenTheMapMovesUnderIt) {
  TapPlaceOnTheView(42.51, 410, "follow");  // 10 pixels north of the cursor
  ASSERT_TRUE(c->GetBubble()->IsShown(true));
  const recti before = c->GetBubble()->GetRect();
  ExpectBubbleAt(before, 240);

  // The map dragged 80 pixels left and 150 down: the bubble goes with it.
  map.pan = vec2i(map.pan.x - 80, map.pan.y + 150);
  Frame("navbubble_follow_panned.png");
  ASSERT_TRUE(c->GetBubble()->IsShown(true));
  const recti after = c->GetBubble()->GetRect();
  EXPECT_EQ(before.bottom + 150, after.bottom);
  EXPECT_LT(after.left, before.left);
  ExpectBubbleAt(after, 160);
  EXPECT_EQ(0u, Px(before.right - 3, (before.top + before.bottom) / 2)) << "nothing left where it was";
}

TEST_F(BubbleFrameTest, ATappedPlaceIsShownWhereTheMapHasItAndAPlaceOfAScreenIsBroughtUnderItsBubble) {
  // A place 10 pixels north of the cursor, tapped on the map's view: the
  // first frame draws its bubble and the map stays where the user left it.
  map.view = true;
  std::vector<TTapItem> items(1);
  items[0].landmark.name = tq7PWString("Cafe Wayline");
  items[0].landmark.latitude = 42.51;
  items[0].landmark.longitude = -1.5;
  items[0].rect = TElementRect{220, 390, 40, 40};
  c->HandleTapOnLandmark(items, 240, 410, false);
  Frame("navbubble_tap_at_once.png");
  ASSERT_TRUE(c->GetBubble()->IsShown(true)) << "drawn in the frame after the tap";
  EXPECT_EQ(vec2i(0, 0), map.pan) << "the map did not move";
  EXPECT_EQ(1u, c->GetBubble()->GetRowCount());
  ExpectBubbleAt(c->GetBubble()->GetRect(), 240);

  // A long press on it offers the way there as a second row.
  c->HideBubble(true);
  c->HandleTapOnLandmark(items, 240, 410, true);
  Frame("navbubble_tap_long.png");
  ASSERT_TRUE(c->GetBubble()->IsShown(true));
  EXPECT_EQ(2u, c->GetBubble()->GetRowCount());
  EXPECT_EQ(vec2i(0, 0), map.pan);

  // A screen showing the same place: the map brings it under the bubble.
  c->HideBubble(true);
  TStoredLandmark place = items[0].landmark;
  c->ShowItemBubble(place);
  Frame("navbubble_screen_place.png");
  Frame("navbubble_screen_place_shown.png");
  ASSERT_TRUE(c->GetBubble()->IsShown(true));
  EXPECT_NE(vec2i(0, 0), map.pan) << "the map moved the place under the bubble";
  vec2i at;
  ASSERT_EQ(0, map.GetScreenPosition(at, tq7ApiImpl::TCoordinates(42.51, -1.5)));
  EXPECT_EQ(at, c->GetBubble()->GetAnchor()) << "the arrow on the place";
}

TEST_F(BubbleFrameTest, TheBubblesTextsTakeTheStylesFontUpToAFifthOfTheDpi) {
  // The same place in a bubble, one style after another: the bubble is as
  // wide as its text in the font the style gives (none: 20 pixels), at most
  // a fifth of the 160 dpi (40 and 60 pixels both stop at 32).
  std::vector<TTapItem> items(1);
  items[0].landmark.name = tq7PWString("Cafe Wayline");
  items[0].rect = TElementRect{220, 400, 40, 40};
  std::map<int, int> width;
  for (int font : {12, 0, 40, 60}) {
    RestyleBubble(font);
    c->HideBubble(true);
    c->HandleTapOnLandmark(items, 240, 420, false);
    Frame(("navbubble_font_" + std::to_string(font) + ".png").c_str());
    ASSERT_TRUE(c->GetBubble()->IsShown(true)) << font;
    width[font] = c->GetBubble()->GetRect().right - c->GetBubble()->GetRect().left;
  }
  EXPECT_LT(width[12], width[0]);
  EXPECT_LT(width[0], width[40]);
  EXPECT_EQ(width[40], width[60]) << "both at the limit";
  const int32 text = host->TextWidth(tq7PWString("Cafe Wayline"), 32) - host->TextWidth(tq7PWString("Cafe Wayline"), 20);
  EXPECT_EQ(text, width[40] - width[0]) << "the text's width at 32 and at 20 pixels";
}

TEST_F(BubbleFrameTest, APlaceTooNearTheTopIsBroughtDownWithTheMapUnderItsBubble) {
  TapPlaceOnTheView(42.89, 30, "top");  // 30 pixels below the top
  ASSERT_TRUE(c->GetBubble()->IsShown(true));
  const recti r = c->GetBubble()->GetRect();
  EXPECT_GE(r.top, 0) << "the whole bubble on the screen";
  vec2i place;
  ASSERT_EQ(0, map.GetScreenPosition(place, tq7ApiImpl::TCoordinates(42.89, -1.5)));
  EXPECT_GT(place.y, 30) << "the map moved down";
  EXPECT_EQ(place, c->GetBubble()->GetAnchor()) << "the arrow on the place";
  ExpectBubbleAt(r, 240);
}

TEST_F(BubbleFrameTest, ATapOnTheBubbleRunsItsRowAndClosesIt) {
  std::vector<TTapItem> items(1);
  items[0].landmark.name = tq7PWString("Cafe Wayline");
  items[0].rect = TElementRect{100, 300, 40, 40};
  c->HandleTapOnLandmark(items, 120, 320, false);
  Frame("navbubble_before_tap.png");
  ASSERT_TRUE(c->GetBubble()->IsShown(true));
  // A finger down and up on the bubble's text: the place's details.
  static std::vector<std::u16string> details;
  details.clear();
  CNavInstructionsBubbleHost::SetDetailsHandler(
      [](const TStoredLandmark& place) { details.push_back(place.name.GetString()); });
  const recti text = c->GetBubble()->GetTextArea();
  const int32 x = (text.left + text.right) / 2, y = (text.top + text.bottom) / 2;
  c->TouchEvent(0, 1, x, y);
  c->TouchEvent(2, 1, x, y);
  CNavInstructionsBubbleHost::SetDetailsHandler(nullptr);
  EXPECT_EQ(std::vector<std::u16string>{u"Cafe Wayline"}, details);
  Frame("navbubble_after_tap.png");
  EXPECT_FALSE(c->IsBubbleShown(0));
  EXPECT_FALSE(c->GetBubble()->IsShown(false));
  EXPECT_EQ(0, PlatePixels()) << "the bubble is gone from the map";
}

TEST_F(BubbleFrameTest, NoBubbleIsDrawnOverTheWorldMapAlone) {
  std::vector<TTapItem> items(1);
  items[0].landmark.name = tq7PWString("Cafe Wayline");
  items[0].rect = TElementRect{100, 300, 40, 40};
  c->HandleTapOnLandmark(items, 120, 320, false);
  sceneSide.worldMap = true;
  Frame("navbubble_world_map.png");
  EXPECT_TRUE(c->IsBubbleShown(0)) << "still the tapped place's";
  EXPECT_FALSE(c->GetBubble()->IsShown(true)) << "not drawn";
  EXPECT_EQ(0, PlatePixels());
  EXPECT_NE(cui::EMIBubble, c->HitTestInstructionLayer(120, 290, &map)) << "nothing to tap";
  sceneSide.worldMap = false;
  Frame("navbubble_after_world_map.png");
  ASSERT_TRUE(c->GetBubble()->IsShown(true));
  ExpectBubbleAt(c->GetBubble()->GetRect(), 120);
}

}  // namespace
