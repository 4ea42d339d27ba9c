// Display styles of the instruction layer: the style files, the closest
// reference screen, pixel rectangles per corner and scaling, the margins and
// the producer that reads each file once.
#include <filesystem>
#include <fstream>
#include <string>

#include "../Platform/platform_fixture.h"
#include "Engine/UI/NavInstructionsDisplayStyle.h"
#include "support/instruction_layer_host.h"

namespace {

namespace fs = std::filesystem;
using namespace cui;

using FakeHost = wayline_test::InstructionLayerHost;

// Writes small style files, loads them and compares the pixel rectangles that come out. File
// lengths are tenths of a millimetre and loaded entries hold millimetres; at 254 DPI, on a screen
// of the reference size, a length in the file therefore comes out as the same number of pixels.
// The fixture gives each test its own folder, a fake host for screen and layout, and zero margins.
// Margins, host and style producer are reached through static calls, so the tear-down resets them.
// A style keeps the sizes it has asked for, hence the resets after a test changes the host.
std::string Res(int w, int h, int corner, int x, int y, int width, int height, int keep, const std::string& more = "") {
  char b[256];
  std::snprintf(b, sizeof b,
                "  <resolution screenWidth=\"%d\" screenHeight=\"%d\" corner=\"%d\" x=\"%d\" y=\"%d\" width=\"%d\" "
                "height=\"%d\" keepRatio=\"%d\" %s/>",
                w, h, corner, x, y, width, height, keep, more.c_str());
  return b;
}

class DisplayStyleTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    testing_platform::PlatformTest::SetUp();
    // The counter gives each test a fresh folder, so a file left by one test cannot turn up in
    // another.
    root = fs::path(::testing::TempDir()) / ("styles_" + std::to_string(++made));
    fs::create_directories(root / "Data" / "Res");
    const std::string r = root.string() + "/";
    std::u16string w(r.begin(), r.end());
    tq7PSystem::Get()->SetPaths(w.c_str(), uint32(w.size()), false, nullptr, 0, false);
    CNavInstructionsOrganizer::SetHost(&host);
    SetMargins(0, 0, 0, 0);
  }
  void TearDown() override {
    // The prototypes were read from this test's folder, and the next test may use the same file
    // names. The host is removed before the margins are zeroed, because setting a margin can start
    // a layout through the host.
    CDisplayStyleProducer::Release();
    CNavInstructionsOrganizer::SetHost(nullptr);
    SetMargins(0, 0, 0, 0);
    testing_platform::PlatformTest::TearDown();
  }
  // Takes pixels in the order top, bottom, left, right: SetMargins(5, 7, 3, 11) means 3 at the
  // left and 11 at the right.
  static void SetMargins(int32 t, int32 b, int32 l, int32 r) {
    CNavInstructionsOrganizer::SetTopMargin(t);
    CNavInstructionsOrganizer::SetBottomMargin(b);
    CNavInstructionsOrganizer::SetLeftMargin(l);
    CNavInstructionsOrganizer::SetRightMargin(r);
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(root / "Data" / "Res" / name) << text; }
  // A file with one item holding the given resolution lines.
  std::unique_ptr<CNavInstructionsDisplayStyle> Style(const std::string& item, std::initializer_list<std::string> lines) {
    // Each call rewrites S.xml and loads it into a new style, so a loop can try several entries
    // for the same item without seeing the lines of the round before.
    std::string text = "<styles>\n <" + item + ">\n";
    for (auto& l : lines) text += l + "\n";
    text += " </" + item + ">\n</styles>\n";
    Write("S.xml", text);
    std::unique_ptr<CNavInstructionsDisplayStyle> s(new CNavInstructionsDisplayStyle(2, u"S.xml", nullptr));
    EXPECT_TRUE(s->LoadFromXML());
    return s;
  }
  // Gives left, top, right, bottom. The last two are positions, not sizes: x 20 with width 100
  // reads 20 and 120.
  static std::string Rect(const TItemLayout& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }

  // Static because gtest builds a new fixture object for each test, and the number has to go on
  // counting.
  static int made;
  fs::path root;
  FakeHost host;
};
int DisplayStyleTest::made = 0;

TEST_F(DisplayStyleTest, FilesAreReadInTenthsWithTheirProblemsCollected) {
  // EMICompass gets four entries: a complete one, one without a corner, one with yArrowPoint ahead
  // of y, and one with an unquoted value. GetEntry counts them from 0 in file order.
  Write("Map.xml",
        "<styles>\n"
        "<EMIUnknownThing>\n"
        "</EMIUnknownThing>\n"
        "<EMICompass>\n" +
            Res(480, 800, 1, 20, 30, 250, 50, 0, "font=\"40\" yArrowPoint=\"3\"") + "\n" +
            "  <resolution screenWidth=\"600\" screenHeight=\"1000\" x=\"1\" y=\"2\" width=\"3\" height=\"4\" "
            "keepRatio=\"1\"/>\n" +
            "  <resolution yArrowPoint=\"9\" screenWidth=\"600\" screenHeight=\"1000\" corner=\"2\" x=\"7\" "
            "y=\"2\" width=\"3\" height=\"4\" keepRatio=\"1\"/>\n" +
            "  <resolution screenWidth=\"600\" screenHeight=\"1000\" corner=\"2\" x=\"7\" y=\"2\" width=\"3\" "
            "height=\"4\" keepRatio=\"1\" yArrowPoint=9/>\n" +
            "</EMICompass>\n"
            "<EMICurrentStreetName>\n" +
            Res(480, 800, 4, 0, 0, 10, 10, 0) + "\n</EMICurrentStreetName>\n");
  CNavInstructionsDisplayStyle s(0, u"Map.xml", nullptr);
  ASSERT_TRUE(s.LoadFromXML());
  const TResolutionEntry& e = s.GetEntry(EMICompass, 0);
  EXPECT_EQ(EMICompass, e.item);
  // Lengths and the font are divided by ten (480 gives 48.0, 40 gives 4.0), while yArrowPoint is
  // taken as it stands.
  EXPECT_EQ(48.0, e.screenWidth);
  EXPECT_EQ(25.0, e.width);
  EXPECT_EQ(4.0, e.font);
  EXPECT_EQ(3, e.yArrowPoint);
  EXPECT_EQ(0, s.GetEntry(EMICompass, 1).corner) << "a missing corner reads 0";
  EXPECT_EQ(0.0, s.GetEntry(EMICompass, 1).font) << "a missing font reads 0";
  // yArrowPoint begins with a y and comes first in its line, so a search for the bare letter would
  // meet the 9 before the 2.
  EXPECT_EQ(0.2, s.GetEntry(EMICompass, 2).y) << "y is not read from yArrowPoint";
  EXPECT_EQ(9, s.GetEntry(EMICompass, 2).yArrowPoint);
  EXPECT_EQ(0, s.GetEntry(EMICompass, 3).yArrowPoint) << "a value without quotes reads 0";
  EXPECT_EQ(EMICurrentStreetName, s.GetEntry(EMICurrentStreetName, 0).item);
  // Item -1 marks an entry that the file did not fill.
  EXPECT_EQ(-1, s.GetEntry(EMIBubble, 0).item);
  const std::string problems = s.GetProblems().GetString();
  EXPECT_NE(std::string::npos, problems.find("Instruction type cannot be recognized (EMIUnknownThing)"));
  EXPECT_NE(std::string::npos, problems.find("Tag not found (corner)"));
  EXPECT_NE(std::string::npos, problems.find("Value cannot be recognized (yArrowPoint)"));
  EXPECT_EQ(std::string::npos, problems.find("font")) << "font is optional";
  EXPECT_EQ(1, log->Count("Map.xml (problems found at "));
}

TEST_F(DisplayStyleTest, ExtraLinesAndZeroReferenceSizesAreNotKept) {
  // An item holds five entries. The zero-width line takes up no place, so x 1, 3, 4, 5 and 6
  // become entries 0 to 4 and the line with x 7 is one too many.
  auto s = Style("EMICompass", {Res(480, 800, 1, 1, 0, 1, 1, 0), Res(0, 800, 1, 2, 0, 1, 1, 0),
                                Res(481, 800, 1, 3, 0, 1, 1, 0), Res(482, 800, 1, 4, 0, 1, 1, 0),
                                Res(483, 800, 1, 5, 0, 1, 1, 0), Res(484, 800, 1, 6, 0, 1, 1, 0),
                                Res(485, 800, 1, 7, 0, 1, 1, 0)});
  EXPECT_EQ(0.1, s->GetEntry(EMICompass, 0).x);
  EXPECT_EQ(0.3, s->GetEntry(EMICompass, 1).x) << "the entry without a width is skipped";
  EXPECT_EQ(0.6, s->GetEntry(EMICompass, 4).x);
  EXPECT_EQ(-1, s->GetEntry(EMIPushPinBubble, 0).item) << "the next item is untouched";
  const std::string problems = s->GetProblems().GetString();
  EXPECT_NE(std::string::npos, problems.find("Too many resolutions (EMICompass)"));
  EXPECT_NE(std::string::npos, problems.find("Reference size missing (EMICompass)"));
  // No reference size divides by zero when the closest is chosen.
  EXPECT_EQ(0, s->GetClosestResolutionIndex(EMICompass, 480, 800));
}

TEST_F(DisplayStyleTest, AMissingFileGivesNoStyle) {
  CNavInstructionsDisplayStyle s(0, u"Nope.xml", nullptr);
  EXPECT_FALSE(s.LoadFromXML());
  EXPECT_EQ(1, log->Count("XML file cannot be loaded (path: "));
  CNavInstructionsDisplayStyle empty(0, u"", nullptr);
  EXPECT_FALSE(empty.LoadFromXML());
  CNavInstructionsStyleList* list = CNavInstructionsStyleList::Create();
  // Add must leave nothing behind when loading fails, or FindById could hand out a style without
  // entries.
  EXPECT_FALSE(list->Add(0, u"Nope.xml", nullptr));
  EXPECT_EQ(0, list->GetCount());
  list->Destroy();
}

TEST_F(DisplayStyleTest, TheClosestReferenceScreenWins) {
  // The screen is 48 x 80 mm.
  struct Case {
    std::vector<std::string> lines;
    // Index into lines of the entry that should be chosen.
    int32 want;
  } cases[] = {
      // Equal aspects: the first closer in width or height wins.
      {{Res(240, 400, 1, 0, 0, 1, 1, 0), Res(600, 1000, 1, 0, 0, 1, 1, 0), Res(480, 800, 1, 0, 0, 1, 1, 0)}, 2},
      // An exact tie keeps the earlier entry.
      {{Res(420, 700, 1, 0, 0, 1, 1, 0), Res(540, 900, 1, 0, 0, 1, 1, 0)}, 0},
      // A closer aspect alone does not win: it must also be closer in width
      // or height.
      {{Res(480, 640, 1, 0, 0, 1, 1, 0), Res(300, 500, 1, 0, 0, 1, 1, 0)}, 0},
      {{Res(480, 640, 1, 0, 0, 1, 1, 0), Res(420, 700, 1, 0, 0, 1, 1, 0)}, 1},
  };
  // In the third case 300x500 has the screen's aspect of 0.6 but is off by 18 and 30 mm, against 0
  // and 16 mm for 480x640, so index 0 stays. In the fourth, 420x700 is off by 10 mm in height
  // against 16, which together with its better aspect is enough to win.
  for (const Case& c : cases) {
    std::string text = "<EMICompass>\n";
    for (auto& l : c.lines) text += l + "\n";
    Write("C.xml", text + "</EMICompass>\n");
    CNavInstructionsDisplayStyle s(0, u"C.xml", nullptr);
    ASSERT_TRUE(s.LoadFromXML());
    EXPECT_EQ(c.want, s.GetClosestResolutionIndex(EMICompass, 480, 800)) << c.lines[0];
  }
  // The first case is the one that picks the 480x800 entry, so the text appears once over all
  // four.
  EXPECT_EQ(1, log->Count("Best fit for resolution 480x800 is 480x800"));
  CNavInstructionsDisplayStyle s(0, u"C.xml", nullptr);
  EXPECT_EQ(-1, s.GetClosestResolutionIndex(EMINone, 480, 800));
}

TEST_F(DisplayStyleTest, MillimetresToPixels) {
  // At 10 pixels per millimetre 2.55 gives 25.5, which rounds away from zero to 26, and -25.5
  // likewise to -26; 2.54 gives 25.4 and so 25.
  const std::pair<double, int32> cases[] = {{2.55, 26}, {-2.55, -26}, {2.54, 25}, {0, 0}};
  for (auto& c : cases) EXPECT_EQ(c.second, MmToPixels(c.first)) << c.first;
  // Such a DPI is not used as it stands: 3 mm would come to 0.06 pixels and round to 0.
  host.dpi = 0.5;
  EXPECT_EQ(10, MmToPixels(3));
}

TEST_F(DisplayStyleTest, CornersPlaceTheRectangleWithTheMargins) {
  SetMargins(5, 7, 3, 11);
  struct Case {
    int corner;
    const char* rect;
  } cases[] = {{1, "23,35,123,85"}, {2, "349,35,449,85"}, {3, "23,713,123,763"}, {4, "349,713,449,763"}, {5, "7,9,107,59"}};
  // Margins push inwards from the anchored edges. Corner 1 starts at 20 + 3 = 23 and 30 + 5 = 35;
  // corner 4 ends at 480 - 20 - 11 = 449 and 800 - 30 - 7 = 763, and its size of 100 x 50 is taken
  // off to get 349 and 713.
  for (const Case& c : cases) {
    auto s = Style("EMICompass", {Res(480, 800, c.corner, 20, 30, 100, 50, 0)});
    TItemLayout r;
    // Corner 5 reads its position from the layout passed in and adds no margins, so 7 and 9 come
    // back as left and top. The other corners overwrite them.
    r.left = 7, r.top = 9;
    ASSERT_TRUE(s->GetItemRect(EMICompass, nullptr, r));
    EXPECT_EQ(c.rect, Rect(r)) << c.corner;
    EXPECT_EQ(480, r.screenWidth);
    EXPECT_EQ(800, r.screenHeight);
  }
}

TEST_F(DisplayStyleTest, KeepRatioChoosesTheScaling) {
  host.screen[0] = 720;  // sx 1.5, sy 1
  struct Case {
    int keep;
    const char* rect;
  } cases[] = {{0, "37,0,188,50"}, {1, "38,0,190,50"}, {2, "25,0,126,50"}, {7, "0,0,101,50"}};
  // Stretched by 1.5, x 25 is 37.5 and width 101 is 151.5. Keep 0 cuts both (37 and 37 + 151 =
  // 188), keep 1 rounds both up (38 and 38 + 152 = 190), keep 2 shows no stretch (25 and 126), and
  // 7 leaves x at 0 with the width unstretched.
  for (const Case& c : cases) {
    auto s = Style("EMICompass", {Res(480, 800, 1, 25, 0, 101, 50, c.keep)});
    TItemLayout r;
    ASSERT_TRUE(s->GetItemRect(EMICompass, nullptr, r));
    EXPECT_EQ(c.rect, Rect(r)) << c.keep;
  }
}

TEST_F(DisplayStyleTest, RectanglesFollowTheScreenAndAreCached) {
  auto s = Style("EMICompass", {Res(480, 800, 1, 0, 0, 100, 50, 0, "font=\"40\"")});
  TItemLayout r;
  ASSERT_TRUE(s->GetItemRect(EMICompass, nullptr, r));
  EXPECT_EQ(40, r.fontSize) << "the height is the entry's";
  // Taken after the first call, which had to ask the host for the screen; the second call must not
  // add to it.
  const int queries = host.screenQueries;
  ASSERT_TRUE(s->GetItemRect(EMICompass, nullptr, r));
  EXPECT_EQ(queries, host.screenQueries) << "sizes are kept until reset";
  // Twice as high: the font follows the height.
  host.screen[1] = 1600;
  // Without the reset the style would go on using the 800 pixels it has kept.
  s->ResetScreenSize();
  ASSERT_TRUE(s->GetItemRect(EMICompass, nullptr, r));
  EXPECT_EQ("0,0,100,100", Rect(r));
  EXPECT_EQ(80, r.fontSize);
  // No entries: an empty rectangle; no screen: false.
  ASSERT_TRUE(s->GetItemRect(EMIMenu, nullptr, r));
  EXPECT_EQ("0,0,0,0", Rect(r));
  host.screen[0] = 0;
  s->ResetScreenSize();
  EXPECT_FALSE(s->GetItemRect(EMICompass, nullptr, r));
  // An item without entries still succeeds with an empty rectangle, but EMINone is no item and
  // fails.
  EXPECT_FALSE(s->GetItemRect(EMINone, nullptr, r));
}

TEST_F(DisplayStyleTest, OffScreenItemsAreEmptiedButBubblesAreKept) {
  // x 60 mm on a 48 mm screen.
  for (TMapItem item : {EMICompass, EMIBubble, EMIGpsArrow}) {
    const std::string tag = MapItemTag(item);
    auto s = Style(tag, {Res(480, 800, 1, 600, 0, 100, 50, 0, "font=\"40\"")});
    TItemLayout r;
    ASSERT_TRUE(s->GetItemRect(item, nullptr, r));
    // Left is 600 on a screen 480 pixels wide. Bubbles and the GPS arrow keep such a position,
    // other items like the compass are emptied.
    EXPECT_EQ(item == EMICompass ? "0,0,0,0" : "600,0,700,50", Rect(r)) << tag;
  }
  // Bottom beyond the screen loses both margins; the auto-zoom button takes
  // its bottom from the layout.
  SetMargins(4, 6, 0, 0);
  // Top is 790 + 4 = 794 and bottom 844, past 800, so 4 + 6 come off and a height of 40 remains:
  // 794 to 834 for the compass below. The button keeps that height but ends at 700, hence 660.
  auto s = Style("EMIAutoZoomOff", {Res(480, 800, 1, 0, 790, 100, 50, 0)});
  TItemLayout r;
  ASSERT_TRUE(s->GetItemRect(EMIAutoZoomOff, nullptr, r));
  EXPECT_EQ("0,660,100,700", Rect(r));
  auto t = Style("EMICompass", {Res(480, 800, 1, 0, 790, 100, 50, 0)});
  ASSERT_TRUE(t->GetItemRect(EMICompass, nullptr, r));
  EXPECT_EQ("0,794,100,834", Rect(r));
}

TEST_F(DisplayStyleTest, HugeSizesFromTheFileAreAddedWithoutOverflow) {
  // A height of 214,748,364.7 mm is INT_MAX pixels at 254 DPI; anchored at
  // the bottom with y 30 mm the top lies below INT_MIN + 500.
  auto s = Style("EMICompass", {Res(480, 800, 3, 0, 300, 1000, 2147483647, 0)});
  TItemLayout r;
  ASSERT_TRUE(s->GetItemRect(EMICompass, nullptr, r));
  // Both edges fit 32 bits: 800 - 300 = 500 and 500 - 2147483647 = -2147483147. Adding y and
  // height first, 300 + 2147483647, would not.
  EXPECT_EQ(int64(800) - 300 - 2147483647, r.top);
  EXPECT_EQ(500, r.bottom);
  // Right-anchored beyond the left edge: an empty rectangle.
  auto t = Style("EMICompass", {Res(480, 800, 2, 2147483647, 0, 1000, 50, 0)});
  ASSERT_TRUE(t->GetItemRect(EMICompass, nullptr, r));
  EXPECT_EQ("0,0,0,0", Rect(r));
}

TEST_F(DisplayStyleTest, TheSplitViewScalesEachHalf) {
  host.ar = true;
  // There is no object at this address; the pointer serves to be told apart from host.main.
  CMapService* other = reinterpret_cast<CMapService*>(0x20);
  // The other map service: a third of the screen; left-anchored x moves by
  // the other half's share of the reference width.
  host.viewWidth = 160;
  auto s = Style("EMICompass", {Res(480, 800, 1, 200, 0, 100, 50, 0)});
  TItemLayout r;
  ASSERT_TRUE(s->GetItemRect(EMICompass, other, r));
  // The width of 100 shrinks to 49, about half, while the height keeps its 50: the split acts on
  // the horizontal direction alone.
  EXPECT_EQ("19,0,68,50", Rect(r));
  // The main map service hides the menu unless the menu flag is set.
  host.viewWidth = 320;
  auto m = Style("EMIMenu", {Res(480, 800, 1, 20, 0, 100, 50, 0)});
  ASSERT_TRUE(m->GetItemRect(EMIMenu, host.main, r));
  EXPECT_EQ("0,0,0,0", Rect(r));
  host.menu = true;
  // The empty rectangle from the call before is cached, and changing the flag in the host does not
  // clear it.
  m->ResetCachedLayout();
  ASSERT_TRUE(m->GetItemRect(EMIMenu, host.main, r));
  // Here the split stretches by 2: x 20 becomes 40 and width 100 becomes 200.
  EXPECT_EQ("40,0,240,50", Rect(r));
}

TEST_F(DisplayStyleTest, MarginsLayOutOnlyWhenTheyChange) {
  SetMargins(0, 0, 0, 0);
  // Zeroed after SetMargins, since setting the top margin lays out even when its value stays the
  // same and would be counted.
  host.relayouts = host.refits = host.routeUpdates = 0;
  host.routes = true;
  CNavInstructionsOrganizer::SetBottomMargin(12);
  CNavInstructionsOrganizer::SetBottomMargin(12);
  EXPECT_EQ(1, host.relayouts);
  EXPECT_EQ(1, host.routeUpdates);
  CNavInstructionsOrganizer::SetTopMargin(3);
  CNavInstructionsOrganizer::SetTopMargin(3);
  // One layout from the two equal bottom margins plus one from each of the two top margins.
  EXPECT_EQ(3, host.relayouts) << "the top margin always lays out";
  EXPECT_EQ(2, host.refits);
  EXPECT_EQ(3, CNavInstructionsOrganizer::GetTopMargin());

  CNavInstructionsOrganizer::ZoomToRoutes();
  // The count was already 3 before this call, one from the bottom margin and two from the top
  // margins.
  EXPECT_EQ(3, host.routeUpdates) << "routes that do not fit are left";
  host.fit = true;
  CNavInstructionsOrganizer::ZoomToRoutes();
  EXPECT_EQ(4, host.routeUpdates);
  EXPECT_EQ(1, log->Count("ZoomToRoutes(): commonUI->UpdateRoutesOnTheMap()"));
}

TEST_F(DisplayStyleTest, EachFileIsReadOnceForAllItsStyles) {
  Write("Nav.xml", "<EMICompass>\n" + Res(480, 800, 1, 10, 0, 100, 50, 0, "font=\"20\"") + "\n</EMICompass>\n");
  // The font differs from Nav.xml's, so the size in a layout tells which file it came from: 40
  // here, 20 there.
  Write("Nav_AR.xml", "<EMICompass>\n" + Res(480, 800, 5, 20, 0, 100, 50, 0, "font=\"40\"") + "\n</EMICompass>\n");
  CNavInstructionsStyleList* list = CNavInstructionsStyleList::Create();
  ASSERT_TRUE(list->Add(2, u"Nav.xml", u"Nav_AR.xml"));
  // With the file gone, the next Add can succeed only from what the first one read.
  fs::remove(root / "Data" / "Res" / "Nav.xml");
  ASSERT_TRUE(list->Add(3, u"Nav.xml", nullptr)) << "from the prototype";
  EXPECT_EQ(2u, CDisplayStyleProducer::Instance()->GetPrototypeCount());
  CNavInstructionsDisplayStyle* nav = list->FindById(2);
  ASSERT_NE(nullptr, nav);
  EXPECT_EQ(nullptr, list->FindById(7));
  ASSERT_NE(nullptr, nav->GetAlternate());
  // The alternate carries id -1 instead of the 2 of the style it belongs to.
  EXPECT_EQ(-1, nav->GetAlternate()->GetId());
  TItemLayout r;
  ASSERT_TRUE(list->FindById(3)->GetItemRect(EMICompass, nullptr, r));
  EXPECT_EQ("10,0,110,50", Rect(r));
  // The augmented-reality view draws with the alternate style.
  host.ar = true;
  // The alternate uses corner 5, which takes left and top from the layout passed in, so the 10
  // left by the previous call has to go.
  r = TItemLayout();
  ASSERT_TRUE(nav->GetItemRect(EMICompass, host.main, r));
  EXPECT_EQ(40, r.fontSize);
  host.ar = false;
  ASSERT_TRUE(nav->GetItemRect(EMICompass, host.main, r));
  EXPECT_EQ(20, r.fontSize);
  list->Destroy();
}

}  // namespace
