// The signpost picture with a real font (DejaVu Sans behind a cached-font
// file) over a synthetic icon set: empty-board picture, rows and their
// numbering, pictograms and exit signs, country panels, gaps, the cache
// signature with textures and the failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Navigation/SignpostIcon.h"
#include "Platform/Text/FontRenderer.h"
#include "icon_pictures.h"
#include "platform_fixture.h"
#include "support/font_files.h"
#include "support/picture_textures.h"
#include "support/synthetic_pieces.h"

namespace {

using guidance_test::Bitmap32;
using guidance_test::SyntheticPieces;

// Draws signposts into in-memory bitmaps and judges them by counting pixels of known colours, by
// the laid-out rows and by the return codes. The fixture puts a font and single-coloured pieces in
// place, Bind turns a short item list into the signpost, and Render or MakeTexture on an icon then
// does the layout under test. Several tests use a new icon for each case, pointed at the same
// service, fonts and signpost, so that no signature or layout carries over. Piece colours are
// packed red to alpha, while bitmap pixels read as alpha, red, green, blue, so 0x00C000FF here is
// looked for as 0xFF00C000.
constexpr uint32 kEmptyRGBA = 0x00C000FFu, kPictogramRGBA = 0x0000FFFFu, kExitRGBA = 0xFFFF00FFu;
// These are in pixel order, alpha highest: a blue fill, yellow text and a near-black frame. The
// frame is 0x10 per channel so that Count, with its tolerance of 2, keeps it apart from the pure
// black of marked texts.
constexpr uint32 kBoardFill = 0xFF0000A0u, kTextColour = 0xFFFFFF00u, kBlackFrame = 0xFF101010u;

// One signpost entry in short form; Bind copies it field by field into a record item. Kinds as the
// tests use them: 1 plain text, 2 route number with a shield, 4 exit sign, 5 not shown, 6
// pictogram, and 3 and 7 texts that get a panel in some countries.
struct Item {
  const char16_t* text;
  uint32 kind;
  uint8 level;
  uint32 pictogram;
  uint32 shieldType = 0;
  // The default 1 leaves a route number unmarked; 0 makes its row take the shield's colours.
  uint8 shieldLevel = 1;
};

class SignpostIconTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // A skip ends SetUp here and the test body does not run, but TearDown still does, with no
    // fonts and an empty dir.
    if (!wayline_test::HaveDejaVuSans()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    char pattern[] = "/tmp/signpost_icon_XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array and not a literal.
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    // Set after the directory exists, so that TearDown removes nothing but a directory this test
    // has made.
    dir = std::string(pattern) + "/";
    fonts.reset(new tq7PFontRenderer());
    ASSERT_TRUE(wayline_test::LoadTestFont(dir, *fonts));
    pieces.Add(CSignpostIcon::kEmptyBoard, 40, 20, kEmptyRGBA);
    pieces.Add(CSignpostIcon::kExitPicture, 20, 20, kExitRGBA);
    // Values can share a picture (0 and 17 both give 8010); adding the same number again replaces
    // the entry.
    for (int32 b = 0; b <= 17; ++b) pieces.Add(CSignpostIcon::PictogramPicture(b), 20, 20, kPictogramRGBA);
    // A failed ASSERT inside Reopen returns from Reopen alone, so this wrapper is what stops SetUp
    // when no database could be opened.
    ASSERT_NO_FATAL_FAILURE(Reopen());
    icon.SetFonts(fonts.get(), 96);
  }
  void TearDown() override {
    // The renderer goes before the directory that its font was loaded from. The icon was given the
    // bare pointer, so nothing may be drawn after this.
    fonts.reset();
    if (!dir.empty()) {
      // With an error code remove_all reports a failure instead of throwing, and a leftover
      // directory does not fail the test.
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
    PlatformTest::TearDown();
  }
  // Refills the one signpost in place instead of making a new one. Every icon pointed at it sees
  // the new items, so sizes to be compared later must be read before the next Bind.
  void Bind(const std::vector<Item>& items, const char16_t* country = u"DEU", uint32 frame = kBlackFrame) {
    CSignDetailRecord record;
    for (const Item& i : items) {
      TSignDetailItem item;
      item.wszText.Assign(i.text);
      item.nType = i.kind;
      item.nRow = i.level;
      item.nPictogram = i.pictogram;
      item.nShieldType = i.shieldType;
      item.nShieldLevel = i.shieldLevel;
      record.arrItems.push_back(item);
    }
    record.nColor1 = kBoardFill;
    record.nColor2 = kTextColour;
    record.nColor3 = frame;
    signpost.SetFromRecord(record, tq7PWString(country));
    icon.SetDetails(&signpost);
  }
  // A new icon over the fixture's pictures, fonts and signpost.
  void Prepare(CSignpostIcon& fresh) {
    // Takes the service as it is now, so pieces that were changed need a Reopen before this call.
    fresh.SetIconService(service);
    fresh.SetFonts(fonts.get(), 96);
    fresh.SetDetails(&signpost);
  }
  // Pixels of the colour (each byte within 2, as glyph cores blend to)
  // inside the board less the inset.
  static int Count(const Bitmap32& b, uint32 argb, int32 inset) {
    int n = 0;
    for (int32 y = inset; y < b.h - inset; ++y)
      for (int32 x = inset; x < b.w - inset; ++x) {
        const uint32 p = b.At(x, y);
        bool near = true;
        // Alpha is compared like the colours. With yellow 0xFFFFFF00, a pixel 0xFFFDFE02 counts
        // and 0xFFFCFF00 does not, being 3 off in red; the soft edges of glyphs are therefore
        // mostly left out.
        for (int shift = 0; shift < 32; shift += 8)
          near = near && std::abs(int(p >> shift & 0xFF) - int(argb >> shift & 0xFF)) <= 2;
        n += near;
      }
    return n;
  }

  // The pieces as they are now in a new icon database, the fixture's icon
  // drawing from it.
  void Reopen() {
    service = pieces.Open();
    ASSERT_NE(nullptr, service);
    icon.SetIconService(service);
  }

  std::string dir;
  std::unique_ptr<tq7PFontRenderer> fonts;
  SyntheticPieces pieces;
  tq7Api::Icon::Service* service = nullptr;
  // Declared before the icon, which is given its address, and so destroyed after it.
  CSignpostDetails signpost;
  guidance_test::PictureTextures host;  // outlives the icon, which deletes its texture
  CSignpostIcon icon;
};

// Two ways to the empty board: 100 x 16 is too small for a text that could be shown, and 200 x 60
// has room but holds nothing except items of kind 5.
TEST_F(SignpostIconTest, SmallBoardsAndHiddenItemsShowTheEmptyBoardPicture) {
  struct Case {
    int32 w, h;
    std::vector<Item> items;
  } cases[] = {
      {100, 16, {{u"Berlin", 1, 1, 0}}},
      {200, 60, {{u"Exit", 5, 1, 0}, {u"Name", 5, 2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    Bind(c.items);
    CSignpostIcon fresh;
    fresh.SetIconService(service);
    fresh.SetFonts(fonts.get(), 96);
    fresh.SetDetails(&signpost);
    Bitmap32 b(c.w, c.h);
    ASSERT_EQ(0, fresh.Render(b, false));
    // With no inset every pixel has to match, 1600 on the first board and 12000 on the second, so
    // a frame or an unfilled strip would fail.
    EXPECT_EQ(c.w * c.h, Count(b, 0xFF00C000u, 0)) << "the whole board is the stretched picture";
  }
}

// The three texts share level 2 with no level 1 above them. They end up at level 1 with positions
// 1, 2 and 3, which the test reads back from the signpost's own items.
TEST_F(SignpostIconTest, TextsOfOneLevelAreNumberedIntoOneRow) {
  Bind({{u"Nord", 1, 2, 0}, {u"Mitte", 1, 2, 0}, {u"Sued", 1, 2, 0}});
  Bitmap32 b(300, 80);
  ASSERT_EQ(0, icon.Render(b, false));
  ASSERT_EQ(1u, icon.GetRows().size());
  EXPECT_EQ(3, icon.GetRows()[0].texts);
  for (uint32 i = 0; i < 3; ++i) {
    EXPECT_EQ(i + 1, signpost.GetItem(i)->position);
    EXPECT_EQ(1, signpost.GetItem(i)->level);
  }
  EXPECT_GT(Count(b, kTextColour, 6), 20) << "texts in the signpost's second colour";
  // The glyphs stand side by side on one line across most of the board,
  // centred: the box of the yellow text pixels on the blue board.
  auto yellow = [&](int32 x, int32 y) {
    const uint32 p = b.At(x, y);
    // Full text colour passes and the blue board fails. An even blend of the two, about (128, 128,
    // 80), fails as well, so the box is measured on the well covered parts of the glyphs.
    return (p >> 16 & 0xFF) > 160 && (p >> 8 & 0xFF) > 160 && (p & 0xFF) < 120;
  };
  // The box starts inside out, so the first hit sets both sides; right stays -1 when nothing is
  // found, which the assertion after the loops catches.
  int32 left = b.w, right = -1, top = b.h, bottom = -1, columns = 0;
  for (int32 x = 6; x < b.w - 6; ++x) {
    bool text = false;
    for (int32 y = 6; y < b.h - 6; ++y)
      if (yellow(x, y)) text = true, top = std::min(top, y), bottom = std::max(bottom, y);
    // Columns counts those with at least one text pixel, so gaps between letters and words make it
    // smaller than the width of the box.
    if (text) left = std::min(left, x), right = std::max(right, x), ++columns;
  }
  ASSERT_GE(right, 0) << "glyph pixels on the board";
  EXPECT_GT(right - left, b.w * 6 / 10) << "three words across the board";
  EXPECT_LT(columns, (right - left) * 9 / 10) << "with room between the letters and words";
  EXPECT_LT(bottom - top, b.h / 2) << "on one line";
  // Compares the free space on both sides: on this board 300 wide, a box from 40 to 259 leaves 40
  // on each side.
  EXPECT_LE(std::abs(left - (b.w - 1 - right)), 6) << "centred";
  int32 w = 0, h = 0;
  EXPECT_TRUE(guidance_test::PngSize(guidance_test::DumpIcon("signpost_one_row", b), w, h));

  CSignpostIcon two;
  two.SetIconService(service);
  two.SetFonts(fonts.get(), 96);
  // The same signpost is refilled with two different levels, which must stay two rows and keep
  // their numbers.
  Bind({{u"Nord", 1, 1, 0}, {u"Sued", 1, 2, 0}});
  two.SetDetails(&signpost);
  ASSERT_EQ(0, two.Render(b, false));
  EXPECT_EQ(2u, two.GetRows().size());
  EXPECT_EQ(2, signpost.GetItem(1)->level) << "levels differ: not renumbered";
}

// Four levels go in. The board 300 high gives three rows, and the one 60 high gives one or two,
// but never none.
TEST_F(SignpostIconTest, OnlyTheRowsThatFitAreLaidOut) {
  const std::vector<Item> four = {{u"A", 1, 1, 0}, {u"B", 1, 2, 0}, {u"C", 1, 3, 0}, {u"D", 1, 4, 0}};
  struct Case {
    int32 h;
    bool fewer;
  } cases[] = {{300, false}, {60, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    // Bound again for each case, because laying out may renumber the items.
    Bind(four);
    CSignpostIcon fresh;
    fresh.SetIconService(service);
    fresh.SetFonts(fonts.get(), 96);
    fresh.SetTextHeights(30, 0, 3);
    fresh.SetDetails(&signpost);
    Bitmap32 b(300, c.h);
    ASSERT_EQ(0, fresh.Render(b, false));
    if (c.fewer) {
      EXPECT_GE(fresh.GetRows().size(), 1u);
      EXPECT_LT(fresh.GetRows().size(), 3u);
    } else {
      EXPECT_EQ(3u, fresh.GetRows().size());
    }
  }
}

TEST_F(SignpostIconTest, PictogramsByValue) {
  struct Case {
    int32 value;
    uint32 picture;
  } cases[] = {{1, 8073}, {5, 8058}, {16, 8110}, {17, 8010}, {0, 8010}};
  for (const Case& c : cases) EXPECT_EQ(c.picture, CSignpostIcon::PictogramPicture(c.value)) << c.value;
  // Picture 8010 in a colour of its own.
  pieces.Add(8010, 20, 20, 0x00FF80FFu);
  ASSERT_NO_FATAL_FAILURE(Reopen());
  Bind({{u"", 6, 1, 17}});
  Bitmap32 b(120, 60);
  ASSERT_EQ(0, icon.Render(b, false));
  EXPECT_GT(Count(b, 0xFF00FF80u, 6), 100) << "the square of picture 8010";
  EXPECT_EQ(0, Count(b, 0xFF0000FFu, 6)) << "no other pictogram";
}

// ElementX works on plain numbers and needs no fixture. One element: (100 - 10) / 2 = 45. Two: the
// second starts at 100 - 20 = 80. Three: the last starts at 70, and the middle one is centred
// between 10 and 70, at 30. Four: each starts 4 after the end of the one before, at 0, 14, 38 and
// 72.
TEST(SignpostElementPlaces, OneTwoThreeOrFollowing) {
  // Elements of widths 10, 20, 30 in [0, 100) with spacing 4.
  const int32 widths[4] = {10, 20, 30, 5};
  struct Case {
    int32 count;
    bool withTexts;
    std::vector<int32> xs;
  } cases[] = {
      {1, false, {45}},              // centred
      {2, false, {0, 80}},           // left edge, flush right
      {3, false, {0, 30, 70}},       // left, centred between, flush right
      {4, false, {0, 14, 38, 72}},   // more than three follow one another
      {2, true, {0, 14}},            // with texts they follow one another
  };
  for (const Case& c : cases) {
    // Filled with -1, so a place that is not written shows up as a difference.
    std::vector<int32> xs(size_t(c.count), -1);
    CSignpostIcon::ElementX(widths, c.count, 0, 100, c.withTexts, 4, xs.data());
    EXPECT_EQ(c.xs, xs) << c.count << (c.withTexts ? " with texts" : "");
  }
}

// The same text with and without a panel: kind 3 has one in ITA but not in DEU, kind 7 in DEU but
// not in CHN. When the frame is white, the panel turns from white to light grey 0xCCCCCC.
TEST_F(SignpostIconTest, CountryRulesGivePanels) {
  struct Case {
    const char16_t* country;
    uint32 kind;
    uint32 frame;
    uint32 panel;  // 0: none
  } cases[] = {
      {u"ITA", 3, kBlackFrame, 0xFFFFFFFFu}, {u"DEU", 3, kBlackFrame, 0},
      {u"DEU", 7, kBlackFrame, 0xFFFFFFFFu}, {u"CHN", 7, kBlackFrame, 0},
      {u"DEU", 7, 0xFFFFFFFFu, 0xFFCCCCCCu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " frame " << std::hex << c.frame);
    Bind({{u"Roma", c.kind, 1, 0}}, c.country, c.frame);
    CSignpostIcon fresh;
    Prepare(fresh);
    Bitmap32 b(200, 60);
    ASSERT_EQ(0, fresh.Render(b, false));
    const int32 inset = 6;
    if (c.panel) {
      EXPECT_GT(Count(b, c.panel, inset), 200) << "panel";
      EXPECT_GT(Count(b, 0xFF000000u, inset), 10) << "marked text in black";
      // On a panel the text changes to black altogether; none of the row's yellow may remain.
      EXPECT_EQ(0, Count(b, kTextColour, inset));
    } else {
      EXPECT_EQ(0, Count(b, 0xFFFFFFFFu, inset));
      EXPECT_EQ(0, Count(b, 0xFFCCCCCCu, inset));
      EXPECT_GT(Count(b, kTextColour, inset), 10) << "text in the row's colour";
    }
  }
}

TEST_F(SignpostIconTest, RoundedFramesLeaveTheCornersOut) {
  Bind({{u"Berlin", 1, 1, 0}});
  struct Case {
    bool rounded;
    // A corner that is left out is transparent white, not merely the fill colour. The middle of
    // the edges keeps the frame either way.
    uint32 corner, edge, inner;  // pixels (0, 0), (100, 0) and (3, 3)
  } cases[] = {
      {false, kBlackFrame, kBlackFrame, kBlackFrame},
      {true, 0x00FFFFFFu, kBlackFrame, kBlackFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rounded);
    CSignpostIcon fresh;
    fresh.SetIconService(service);
    fresh.SetFonts(fonts.get(), 96);
    fresh.SetFrame(8, c.rounded, false);
    fresh.SetDetails(&signpost);
    Bitmap32 b(200, 60);
    ASSERT_EQ(0, fresh.Render(b, false));
    EXPECT_EQ(c.corner, b.At(0, 0));
    EXPECT_EQ(c.corner, b.At(199, 59));
    EXPECT_EQ(c.edge, b.At(100, 0));
    EXPECT_EQ(c.edge, b.At(0, 30));
    // inside the rounded corner, on the band
    EXPECT_EQ(c.inner, b.At(3, 3));
    // the band: 8 wide when square, 4 (half of the doubled size) when rounded
    EXPECT_EQ(c.rounded ? kBoardFill : kBlackFrame, b.At(100, 5));
    EXPECT_EQ(kBoardFill, b.At(100, 9));
  }
}

// In ITA kind 3 has a panel and kind 1 has none. Two panel rows join without a gap; one panel row
// above a plain row keeps a gap, read here from the upper row.
TEST_F(SignpostIconTest, PanelRowsTouchOtherRowsKeepTheGap) {
  Bind({{u"Roma", 3, 1, 0}, {u"Milano", 3, 2, 0}}, u"ITA");
  Bitmap32 b(300, 120);
  ASSERT_EQ(0, icon.Render(b, false));
  int32 w = 0, h = 0;
  EXPECT_TRUE(guidance_test::PngSize(guidance_test::DumpIcon("signpost_panel_rows", b), w, h));
  ASSERT_EQ(2u, icon.GetRows().size());
  EXPECT_EQ(0, icon.GetRows()[0].gap);

  CSignpostIcon mixed;
  mixed.SetIconService(service);
  mixed.SetFonts(fonts.get(), 96);
  Bind({{u"Roma", 3, 1, 0}, {u"Milano", 1, 2, 0}}, u"ITA");
  mixed.SetDetails(&signpost);
  ASSERT_EQ(0, mixed.Render(b, false));
  EXPECT_TRUE(guidance_test::PngSize(guidance_test::DumpIcon("signpost_panel_and_plain_rows", b), w, h));
  ASSERT_EQ(2u, mixed.GetRows().size());
  EXPECT_GT(mixed.GetRows()[0].gap, 0) << "the height of \"_\"";
}

// An exit sign is dropped whole when its text is empty or too long for it. The row must then be
// exactly as wide as without the sign, not hold an empty place.
TEST_F(SignpostIconTest, ExitSignsThatCannotHoldTheirTextTakeNoRoom) {
  struct Case {
    const char16_t* exit;
    bool shown;
  } cases[] = {{u"12", true}, {u"", false}, {u"WWWWWWWWWWWWWWWWWWWW", false}};
  // The exit picture in a colour of its own.
  constexpr uint32 kOwnExitRGBA = 0xFF8000FFu, kOwnExitARGB = 0xFFFF8000u;
  // The fixture's exit picture is the same yellow as the texts, so counting it would count glyphs
  // too. Orange tells them apart: RGBA 0xFF8000FF is the pixel 0xFFFF8000.
  pieces.Add(CSignpostIcon::kExitPicture, 20, 20, kOwnExitRGBA);
  ASSERT_NO_FATAL_FAILURE(Reopen());
  Bind({{u"Nord", 1, 1, 0}});
  Bitmap32 first(300, 60);
  ASSERT_EQ(0, icon.Render(first, false));
  // Taken before the loop, as the next Bind replaces the items, and on a board of the same size so
  // that the widths can be compared.
  const int32 alone = icon.GetRows()[0].width;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Bitmap32 b(300, 60);
    Bind({{u"Nord", 1, 1, 0}, {c.exit, 4, 1, 0}});
    CSignpostIcon fresh;
    fresh.SetIconService(service);
    fresh.SetFonts(fonts.get(), 96);
    fresh.SetDetails(&signpost);
    ASSERT_EQ(0, fresh.Render(b, false));
    ASSERT_EQ(1u, fresh.GetRows().size());
    if (c.shown) {
      EXPECT_GT(Count(b, kOwnExitARGB, 0), 20) << "the exit picture is drawn";
    } else {
      EXPECT_EQ(alone, fresh.GetRows()[0].width);
      EXPECT_EQ(0, Count(b, kOwnExitARGB, 0)) << "no exit picture";
    }
  }
}

// The exit text "12" is fine in itself; here the room decides. After the long text the sign fits
// on a board 420 wide and not on one 110 wide.
TEST_F(SignpostIconTest, AnExitSignThatWouldPassTheRowsRightEdgeIsLeftOut) {
  constexpr uint32 kOwnExitRGBA = 0xFF8000FFu, kOwnExitARGB = 0xFFFF8000u;
  pieces.Add(CSignpostIcon::kExitPicture, 20, 20, kOwnExitRGBA);
  ASSERT_NO_FATAL_FAILURE(Reopen());
  struct Case {
    int32 width;
    bool shown;
  } cases[] = {{420, true}, {110, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // The row's width with the text alone (at the same, smallest text
    // height on the narrow board).
    Bind({{u"Wolfsburg-Fallersleben Nord", 1, 1, 0}});
    CSignpostIcon text;
    Prepare(text);
    Bitmap32 plain(c.width, 60);
    ASSERT_EQ(0, text.Render(plain, false));
    const int32 alone = text.GetRows()[0].width;
    // The text comes first: the exit sign follows it in the row.
    Bind({{u"Wolfsburg-Fallersleben Nord", 1, 1, 0}, {u"12", 4, 1, 0}});
    CSignpostIcon fresh;
    Prepare(fresh);
    Bitmap32 b(c.width, 60);
    ASSERT_EQ(0, fresh.Render(b, false));
    ASSERT_EQ(1u, fresh.GetRows().size());
    int32 w = 0, h = 0;
    EXPECT_TRUE(guidance_test::PngSize(
        guidance_test::DumpIcon(c.shown ? "signpost_exit_in_row" : "signpost_exit_left_out", b), w, h));
    if (c.shown) {
      EXPECT_GT(Count(b, kOwnExitARGB, 0), 20) << "the exit picture is drawn";
    } else {
      // Counted with no inset, so that even a strip of the sign under the frame would be found.
      EXPECT_EQ(0, Count(b, kOwnExitARGB, 0)) << "no exit picture, not even cut by the frame";
      EXPECT_EQ(alone, fresh.GetRows()[0].width) << "the row takes no room for it";
    }
  }
}

TEST_F(SignpostIconTest, LongTextsStayInsideTheBoard) {
  Bind({{u"Wolfsburg-Fallersleben Nordost Industriegebiet", 1, 1, 0}});
  Bitmap32 b(120, 40);
  ASSERT_EQ(0, icon.Render(b, false));
  int inked = 0;
  // Looks at the last six columns over the full height. The comparison is exact, so even a faint
  // blend of text and board counts as ink.
  for (int32 y = 0; y < b.h; ++y)
    for (int32 x = b.w - 6; x < b.w; ++x) inked += b.At(x, y) != kBlackFrame && b.At(x, y) != kBoardFill;
  EXPECT_EQ(0, inked) << "no text in the frame and inset";
  // Guards against passing with the text missing altogether: it still has to be drawn on the
  // narrow board.
  EXPECT_GT(Count(b, kTextColour, 6), 10);
}

// The order of calls matters: an unchanged picture is refused with -5 only while a texture exists,
// so the test goes from no texture to a texture, then a context reset, then a new texture.
TEST_F(SignpostIconTest, TexturesAndTheCacheSignature) {
  Bind({{u"Nord", 1, 1, 0}, {u"Sued", 1, 2, 0}});
  Bitmap32 b(256, 64);
  EXPECT_EQ(0, icon.Render(b, false));
  EXPECT_EQ(0, icon.Render(b, false)) << "no texture yet";
  const tq7Api::TRect rect{0, 0, 400, 60};
  const int32 id = icon.MakeTexture(host, rect);
  ASSERT_EQ(1, id);
  EXPECT_EQ(id, icon.MakeTexture(host, rect)) << "unchanged: the same texture";
  ASSERT_EQ(1u, host.sizes.size());
  const tq7Api::TSize laid = icon.GetLaidOutSize();
  EXPECT_EQ(60, laid.height);
  EXPECT_GE(laid.width, 60);
  EXPECT_LE(laid.width, 400);
  // The height of 60 is rounded up to the next power of two.
  EXPECT_EQ(64, host.sizes[0].second);
  EXPECT_GE(host.sizes[0].first, laid.width);
  // A power of two has a single bit set: 256 & 255 is 0, whereas 300 & 299 is 296.
  EXPECT_EQ(0, host.sizes[0].first & (host.sizes[0].first - 1)) << "a power of two";
  EXPECT_GT(host.CountLast(kBoardFill), laid.width * 10) << "the board's fill, red first";
  EXPECT_EQ(0, host.CountLast(kBoardFill, true));

  // Still drawn although a texture exists, because this bitmap is 256 x 64 and the texture was
  // laid out for 400 x 60. The next call with the same bitmap is the unchanged one.
  EXPECT_EQ(0, icon.Render(b, false));
  EXPECT_EQ(-5, icon.Render(b, false)) << "unchanged while the texture exists";
  EXPECT_EQ(0, icon.Render(b, true)) << "forced";
  EXPECT_EQ(1, icon.ResetGLResources());
  EXPECT_EQ(-1, icon.GetTexture());
  // With the texture gone, drawing works again without being forced.
  EXPECT_EQ(0, icon.Render(b, false));
  EXPECT_EQ(2, icon.MakeTexture(host, rect)) << "a new texture after the context reset";
  EXPECT_TRUE(host.deleted.empty()) << "a lost texture is not deleted";
}

// Each failure is set up alone, with the previous one put right first, so that the code returned
// belongs to one cause.
TEST_F(SignpostIconTest, Failures) {
  Bitmap32 b(200, 60);
  EXPECT_EQ(-11, icon.Render(b, false)) << "no signpost";
  Bind({{u"Nord", 1, 1, 0}});
  icon.SetFonts(nullptr, 96);
  EXPECT_EQ(-11, icon.Render(b, false)) << "no font renderer";
  icon.SetFonts(fonts.get(), 96);
  // A bitmap without pixels gives a null pointer from GetBits.
  Bitmap32 empty(0, 0);
  EXPECT_EQ(-15, icon.Render(empty, false)) << "no pixels";
  pieces.pieces.erase(CSignpostIcon::kEmptyBoard);
  ASSERT_NO_FATAL_FAILURE(Reopen());
  // An item of kind 5 leads to the empty board, the case that needs the erased picture.
  Bind({{u"Hidden", 5, 1, 0}});
  CSignpostIcon fresh;
  fresh.SetIconService(service);
  fresh.SetFonts(fonts.get(), 96);
  fresh.SetDetails(&signpost);
  EXPECT_EQ(-36, fresh.Render(b, false)) << "the empty-board picture is missing";
}

// Counts by channel: red 10 has 30 + 25 + 20 = 75 pixels against 35 for red 50. Among those, green
// 99 has 45 against 30, and then blue 99 has 25 against 20. The result is (10, 99, 99), or
// 0xFF0A6363.
TEST(SignpostShieldColour, MostFrequentValueByteByByteAmongOpaquePixels) {
  // (50,50,50) is the most frequent whole colour, but red 10 wins first,
  // then green 99 among the red-10 pixels, then blue 99 among those;
  // half-transparent pixels of (10,20,30) do not count
  struct Run {
    int32 count;
    // The counts add up to 200, exactly the 20 x 10 picture, so no pixel is left unset.
    uint8 r, g, b, a;
  } runs[] = {{30, 10, 20, 30, 0xFF}, {25, 10, 99, 99, 0xFF}, {20, 10, 99, 98, 0xFF},
              {35, 50, 50, 50, 0xFF}, {90, 10, 20, 30, 0x80}};
  tq7POffscreen picture;
  ASSERT_TRUE(picture.Create(20, 10, 32, tq7POffscreen::clrTypeRGB, 4));
  int32 n = 0;
  for (const Run& run : runs)
    for (int32 k = 0; k < run.count; ++k, ++n) {
      // Pixel 45 is row 2, column 5. Rows are stepped by the line size, which need not be 20 * 4
      // bytes.
      uint8* p = picture.GetBits() + (n / 20) * picture.GetLineSize() + (n % 20) * 4;
      p[0] = run.r, p[1] = run.g, p[2] = run.b, p[3] = run.a;
    }
  EXPECT_EQ(0xFF0A6363u, CSignpostIcon::DominantColour(picture));
  std::memset(picture.GetBits(), 0, size_t(picture.GetLineSize()) * 10);
  EXPECT_EQ(0u, CSignpostIcon::DominantColour(picture)) << "no opaque pixel";
}

TEST_F(SignpostIconTest, RouteNumbersTakeTheirCountrysShield) {
  // These items mainly supply texts and shield types; measure pairs each with the country its case
  // needs, as a signpost has one country for all its items.
  Bind({{u"A 7", 2, 1, 0, 1}, {u"B 27", 2, 1, 0, 2}, {u"D 12", 2, 1, 0, 4}, {u"NH-48", 2, 1, 0, 1},
        {u"NH48", 2, 1, 0, 1}, {u"7", 2, 1, 0, 1}, {u"88", 2, 1, 0, 1}});
  Bitmap32 b(300, 60);
  pieces.Add(10066, 30, 20);
  pieces.Add(10068, 30, 20);
  pieces.Add(10069, 30, 20);
  pieces.Add(10090, 30, 20);
  pieces.Add(10115, 30, 20);
  pieces.Add(10157, 30, 20);
  ASSERT_NO_FATAL_FAILURE(Reopen());
  ASSERT_EQ(0, icon.Render(b, false));
  struct Case {
    uint32 item;
    const char16_t* country;
    int32 icon;
    const char16_t *first, *second;
    uint32 colour;
  } cases[] = {
      {0, u"DEU", 10068, u"A 7", u"", 0xFFFFFFFFu},  // class 1 keeps its letter
      {1, u"DEU", 10066, u"27", u"", 0xFFFFFFFFu},   // class 2 shows the digits
      {2, u"FRA", 10090, u"D 12", u"", 0xFF000000u},
      {3, u"IND", 10115, u"NH", u"48", 0xFF000000u},  // split at the hyphen
  };
  // Copies one item into a signpost of its own under the given country and measures its shield
  // there. The shared signpost keeps its items.
  auto measure = [&](uint32 item, const char16_t* country, CSignpostIcon::TShield& shield) {
    CSignpostDetails details;
    CSignDetailRecord record;
    TSignDetailItem one;
    const CSignpostItem& source = *signpost.GetItem(item);
    one.wszText = source.text;
    one.nType = 2;
    one.nShieldType = uint32(source.valueC);
    record.arrItems.push_back(one);
    details.SetFromRecord(record, tq7PWString(country));
    icon.SetDetails(&details);
    const bool ok = icon.MeasureShield(*details.GetItem(0), shield);
    // The temporary signpost ends with this lambda, so the icon has to be pointed back before
    // returning.
    icon.SetDetails(&signpost);
    return ok;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.item);
    CSignpostIcon::TShield shield;
    ASSERT_TRUE(measure(c.item, c.country, shield));
    EXPECT_EQ(c.icon, shield.style.icon);
    EXPECT_EQ(std::u16string(c.first), std::u16string(shield.first.GetString()));
    EXPECT_EQ(std::u16string(c.second), std::u16string(shield.second.GetString()));
    EXPECT_EQ(c.colour, shield.textColour);
  }
  CSignpostIcon::TShield plain, padded, one, two, narrow, wide;
  ASSERT_TRUE(measure(0, u"DEU", plain) && measure(1, u"DEU", padded));
  // the class-2 shield is padded by two size units above and below
  EXPECT_EQ(plain.height + 4, padded.height);
  // The two texts differ in the hyphen alone: NH48 stays on one line and NH-48 becomes two.
  ASSERT_TRUE(measure(4, u"IND", one) && measure(3, u"IND", two));
  EXPECT_NEAR(one.height + one.lineHeight, two.height, 1) << "a second line";
  // a number is at least as wide as "88"
  ASSERT_TRUE(measure(5, u"DEU", narrow) && measure(6, u"DEU", wide));
  EXPECT_EQ(wide.width, narrow.width);
  EXPECT_GT(plain.width, wide.width);
}

// Marking does two things that the cases separate: it colours the row's texts, and it puts a panel
// behind the row. When the frame already has the shield's colour the panel is left out, but the
// texts still change.
TEST_F(SignpostIconTest, AMarkedRouteNumberGivesItsRowTheShieldsColours) {
  constexpr uint32 kShieldRGBA = 0x2050C0FFu, kShieldARGB = 0xFF2050C0u;
  pieces.Add(10068, 30, 20, kShieldRGBA);
  ASSERT_NO_FATAL_FAILURE(Reopen());
  struct Case {
    const char* what;
    uint8 flagB;
    uint32 frame;
    bool panel;
  } cases[] = {{"marked", 0, kBlackFrame, true},
               {"not marked", 1, kBlackFrame, false},
               {"panel of the frame's colour left out", 0, kShieldARGB, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bind({{u"A 7", 2, 1, 0, 1, c.flagB}, {u"Berlin", 1, 1, 0}}, u"DEU", c.frame);
    CSignpostIcon fresh;
    Prepare(fresh);
    Bitmap32 b(240, 60);
    ASSERT_EQ(0, fresh.Render(b, false));
    CSignpostIcon::TShield shield;
    ASSERT_TRUE(fresh.MeasureShield(*signpost.GetItem(0), shield));
    const int32 inset = 6, shieldArea = shield.width * shield.height;
    // The case's index in the array gives each dumped picture its own name.
    guidance_test::DumpIcon(std::string("signpost_shield_") + std::to_string(&c - cases), b);
    // The inset matters in the last case, where the frame has the shield's colour and would be
    // counted too.
    const int coloured = Count(b, kShieldARGB, inset);
    // A third is enough because the number covers part of the shield. For a shield of 40 x 20 the
    // limits are above 266 for drawn, above 1600 with a panel and at most 800 without.
    EXPECT_GT(coloured, shieldArea / 3) << "the shield is drawn";
    if (c.panel) {
      EXPECT_GT(coloured, 2 * shieldArea) << "the panel spans the row";
    } else {
      EXPECT_LE(coloured, shieldArea);
    }
    // the row's text takes the shield's white number colour when marked
    const int inRowColour = Count(b, kTextColour, inset);
    // Depends on the mark and not on the panel, so the case without a panel also expects no
    // yellow.
    if (c.flagB == 0)
      EXPECT_EQ(0, inRowColour);
    else
      EXPECT_GT(inRowColour, 10);
  }
}

}  // namespace
