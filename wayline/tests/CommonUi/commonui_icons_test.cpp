// The screens' icons on the engine started with its GL renderer (the font
// renderer the badge texts are drawn with) over the written Andorra map,
// with an icon database written by the test: solid images of chosen
// natural sizes. Decorated search-result icons, download bars and badges
// against cairo drawing the same rectangles, voice icons and centred icons
// in 16-, 24- and 32-bit host bitmaps; the sheet of all of them is written
// as commonui_icons.png.
#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ApiImpl/MapDetails.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/Extras/ContentStoreReplies.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiIcons.h"
#include "Icon/IconService.h"
#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Text/FontRenderer.h"
#include "CVG/cvg_writer.h"
#include "gl_frame_host.h"
#include "support/client_bitmap.h"
#include "support/icon_engine_services.h"

namespace {

using tq7CommonUi::CDecoratedIcon;
using tq7CommonUi::CTQ7CommonUiIcons;
namespace fs = std::filesystem;

using wayline_test::ClientBitmap;

// A host bitmap over plain memory (0xAB), with guard bytes after its rows.
constexpr size_t kGuard = 64;
// The row length is the pixels' bytes plus the padding, so a 64-pixel wide 24-bit bitmap with
// padding 2 has rows of 64 * 3 + 2 = 194 bytes. The 0xAB fill is what the tests look for to tell
// pixels that no drawing reached.
ClientBitmap Plain(int32 w, int32 h, int32 format, int32 padding = 0) {
  return ClientBitmap(w, h, format, w * ClientBitmap::BytesPerPixel(format) + padding, 0xAB, kGuard);
}
// R, G, B, A of a pixel (16-bit pixels widened, alpha 0xFF without one).
std::array<int, 4> At(const ClientBitmap& b, int32 x, int32 y) {
  // Format 1 holds 5-6-5 bit pixels with the low byte first, format 2 has a fourth byte of alpha,
  // and format 0 has three bytes a pixel. Widening a 16-bit pixel shifts zeros in, so 0xE1, 0x69,
  // 0x41 reads back as 0xE0, 0x68, 0x40. The loss is at most 7 levels, which is why the tests
  // allow 8 for format 1.
  const uint8* p = b.Pixel(x, y);
  if (b.format == 1) {
    const uint16 v = uint16(p[0] | p[1] << 8);
    return {((v >> 11) & 0x1F) << 3, ((v >> 5) & 0x3F) << 2, (v & 0x1F) << 3, 0xFF};
  }
  return {p[0], p[1], p[2], b.format == 2 ? p[3] : 0xFF};
}
bool GuardIntact(const ClientBitmap& b) {
  // The scan starts right after the last row, padding included, and runs to the end of the buffer.
  // A drawing that runs on past the last row is caught here, while one that spills into the
  // padding of an inner row is not.
  for (size_t i = size_t(b.row) * size_t(b.h); i < b.bytes.size(); ++i)
    if (b.bytes[i] != 0xAB) return false;
  return true;
}

using Rgba = std::array<int, 4>;

// One icon of the test's set: a natural size and a colour; shape 1 opaque
// on its left half only, 2 on its right half only (the rest transparent).
struct IconSpec {
  uint32 id;
  int32 w, h;
  uint8 r, g, b;
  // 0 is opaque all over. 3 is opaque too, but is stored as a vector image instead of a PNG, so
  // that both kinds of record are read back.
  int shape;
};

// Half as wide as it is high (50 x 100), so a drawing that stretched it to the bitmap would show
// at its sides.
const uint32 kCentred = 7001;

std::vector<IconSpec> Specs(uint32 flagId) {
  return {
      {6005, 40, 40, 0x20, 0x80, 0x20, 0},  {6014, 40, 40, 0xD0, 0x10, 0x10, 1},
      {6015, 40, 40, 0x10, 0x10, 0xD0, 2},  {24046, 32, 32, 0xC0, 0x20, 0x20, 0},
      {24047, 64, 64, 0x30, 0x30, 0x60, 0}, {24048, 64, 64, 0x60, 0x60, 0x00, 0},
      {24052, 32, 32, 0x00, 0xA0, 0xA0, 0}, {22109, 24, 48, 0x20, 0x40, 0xF0, 0},
      {22108, 24, 48, 0xF0, 0x40, 0xA0, 0}, {22036, 24, 48, 0x80, 0x80, 0x80, 0},
      {2232, 32, 32, 0xFF, 0xFF, 0x00, 0},  {flagId, 32, 32, 0x00, 0x60, 0xC0, 0},
      {16002, 64, 64, 0x10, 0x10, 0x10, 0}, {6034, 64, 64, 0x90, 0x00, 0x90, 0},
      {kCentred, 50, 100, 0xE0, 0xE0, 0x20, 3},
  };
}

// The test's icon database, read by the engine's real icon service, which
// is installed as the engine services' icon database while it lives
// (wayline_test::IconEngineServices).
class IconSet {
 public:
  // Writes the whole database, closes it, and then opens the same file read-only through the
  // service. Failures are gathered in ok instead of being thrown, so the caller has to check ok
  // before using the set.
  explicit IconSet(const std::vector<IconSpec>& specs) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir = fs::path(::testing::TempDir()) / ("commonui_icons_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "Icon.db").string();
    // Each char becomes one UTF-16 unit, which is right for a path in plain ASCII.
    const std::u16string wide(file.begin(), file.end());
    const tq7PWString path(wide.c_str());
    {
      dbDatabase db;
      ok = db.Create(path.GetString(), nullptr, 0);
      tq7Api::Icon::DB::Table table(tq7Api::Icon::DB::gReadOnlyResId);
      ok = ok && table.Create(db, u"icons", 15, true, false, 0, 0, false);
      for (const IconSpec& s : specs) {
        tq7POffscreen image;
        ok = ok && image.Create(s.w, s.h, 32, tq7POffscreen::clrTypeRGB, 4);
        // Leaves only the loop over the icons: the table and the database below are still closed
        // after a failure.
        if (!ok) break;
        for (int32 y = 0; y < s.h; ++y) {
          uint8* row = image.GetBits() + size_t(y) * image.GetLineSize();
          for (int32 x = 0; x < s.w; ++x) {
            const bool opaque = s.shape == 0 || (s.shape == 1 && x < s.w / 2) || (s.shape == 2 && x >= s.w / 2);
            // The transparent half keeps the icon's colour and differs only in its alpha of 0.
            const uint8 px[4] = {s.r, s.g, s.b, uint8(opaque ? 0xFF : 0)};
            memcpy(row + 4 * x, px, 4);
          }
        }
        // Twice the raw RGBA size plus 4 KB leaves room for the PNG's own overhead on these tiny
        // images: 40 x 40 gives 12800 + 4096 = 16896 bytes. size begins as this capacity and is
        // afterwards taken as the length of the record.
        std::vector<uint8> png(size_t(s.w) * s.h * 8 + 4096);
        uint32 size = uint32(png.size());
        uint32 format = tq7Api::Icon::DB::kFormatPng;
        if (s.shape == 3) {
          // The rectangle starts 0.1 outside the image and is 0.2 larger than it, so the pixels at
          // the edges are covered fully and come out in the solid colour instead of being
          // anti-aliased. The colour is packed as 0xRRGGBB, here 0xE0E020.
          cvgtest::Writer w(0);
          w.Size(s.w, s.h)
              .Rect(cvgtest::kFillColor | cvgtest::kStrokeNone | cvgtest::kAllDefaults, -0.1, -0.1, s.w + 0.2, s.h + 0.2)
              .U32(uint32(s.r) << 16 | uint32(s.g) << 8 | uint32(s.b))
              .Eof();
          // The buffer made for the PNG is replaced by the vector file, so size and format have to
          // change with it.
          png = w.File();
          size = uint32(png.size());
          format = tq7Api::Icon::DB::kFormatCvg;
        } else {
          ok = ok && tq7SavePNGToMemory(png.data(), size, image);
        }
        tq7PBinMem bytes(png.data(), size);
        tq7Api::Icon::DB::WriteRecord record(format, bytes, size);
        ok = ok && table.Insert(int32(s.id), record, size + tq7Api::Icon::DB::Table::kSpareDiskSpace, 0);
      }
      // The table is flushed and closed before its database is, and all of it before the service
      // opens the file for reading.
      ok = ok && table.Flush();
      table.Close();
      // Close stands first in the expression so that it runs even when ok is already false.
      ok = db.Close(true) && ok;
    }
    // The loader reports success as 0. After a failed write the short circuit leaves the file
    // unopened.
    ok = ok && service.GetDbLoader().OpenReadOnlyResource(path) == 0;
    installed.reset(new wayline_test::IconEngineServices(&service));
  }
  // The installed services hold a pointer to the service member, so they are taken away first. The
  // service itself is destroyed after this body has run.
  ~IconSet() {
    installed.reset();
    fs::remove_all(dir);
  }

  fs::path dir;
  tq7Api::Icon::Service service;
  bool ok = false;

 private:
  // Declared after the service it points to, so that even the default order of destruction takes
  // it down first.
  std::unique_ptr<wayline_test::IconEngineServices> installed;
};

Rgba Colour(uint8 r, uint8 g, uint8 b) { return {r, g, b, 0xFF}; }
// What a cleared pixel of a 32-bit bitmap reads as; CairoOracle::At gives the same value for a
// pixel with alpha 0.
const Rgba kTransparentWhite{0xFF, 0xFF, 0xFF, 0x00};
// These two have no icon in the set: they are the plain fills of the progress bar. The colours in
// the next lines repeat entries of Specs.
const Rgba kGrey = Colour(0x9D, 0x9E, 0x9D), kOrange = Colour(0xE1, 0x69, 0x41);
const Rgba kDownloadBg = Colour(0x30, 0x30, 0x60), kPaused = Colour(0x60, 0x60, 0x00);
const Rgba kBadgeBg = Colour(0xC0, 0x20, 0x20), kBadgeIcon = Colour(0x00, 0xA0, 0xA0);
const Rgba kWhite = Colour(0xFF, 0xFF, 0xFF);
// What the engine's alpha-blended copy of an opaque icon keeps (one level).
const int kBlend = 1;
// ... and of an icon scaled to another size.
const int kScaled = 3;

// Equal within what a 16-bit pixel keeps of each channel.
bool Near(const Rgba& a, const Rgba& b, int tolerance) {
  // The limit is inclusive and applies to each channel alone, alpha too. Formats without alpha
  // read as 0xFF there, so they compare well with the opaque colours.
  for (int k = 0; k < 4; ++k)
    if (std::abs(a[size_t(k)] - b[size_t(k)]) > tolerance) return false;
  return true;
}

std::string Show(const Rgba& c) {
  char text[40];
  snprintf(text, sizeof text, "(%02X %02X %02X %02X)", c[0], c[1], c[2], c[3]);
  return text;
}

// A box of pixels [left, right) x [top, bottom).
struct Box {
  int left, top, right, bottom;
  // Left and top belong to the box, right and bottom do not, so a box with left equal to right
  // holds nothing.
  bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The expected picture of a 32-bit bitmap drawn by cairo: the solid
// rectangles in order, as R, G, B, A bytes.
class CairoOracle {
 public:
  // Without anti-aliasing, pixels are either filled or left alone, and the SOURCE operator
  // replaces what was there instead of blending. The result is exact bytes to compare with. The
  // new surface starts out fully transparent.
  CairoOracle(int w, int h) {
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    m_cr = cairo_create(m_surface);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
  }
  ~CairoOracle() {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
  }
  void Fill(int left, int top, int right, int bottom, const Rgba& c) {
    cairo_set_source_rgba(m_cr, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3] / 255.0);
    // Cairo wants a width and a height, so the edges are turned into differences. A bar at 0
    // percent has width 0 and paints nothing.
    cairo_rectangle(m_cr, left, top, right - left, bottom - top);
    cairo_fill(m_cr);
  }
  Rgba At(int x, int y) {
    // Cairo requires a flush before the surface's memory is read directly, as drawing may still be
    // pending.
    cairo_surface_flush(m_surface);
    const uint8* row = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
    uint32 v;
    // An ARGB32 pixel is a 32-bit word in the machine's own byte order. Reading it as a word and
    // shifting gives the right channels on either order, which picking single bytes would not.
    memcpy(&v, row + 4 * x, 4);
    const int a = int(v >> 24);
    if (a == 0) return {0xFF, 0xFF, 0xFF, 0};
    // (Premultiplied: every colour here is opaque.)
    return {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF), a};
  }

 private:
  cairo_surface_t* m_surface;
  cairo_t* m_cr;
};

class CommonUiIconsTest : public jsr_test::GLFrameHost {
 protected:
  CommonUiIconsTest() : GLFrameHost(96, 96) {}
  // The order matters: the base class starts the engine, the flag id is needed for the icon list,
  // and the set must be installed before the icons resolve their service. The variant is saved
  // because some tests change it.
  void SetUp() override {
    GLFrameHost::SetUp();
    // An ASSERT in the base SetUp returns from that function only, so its failure has to be asked
    // for here.
    if (HasFatalFailure()) return;
    flagId = tq7ApiImpl::CMapDetails::FlagIconId("AND");
    ASSERT_NE(0u, flagId);
    set.reset(new IconSet(Specs(flagId)));
    ASSERT_TRUE(set->ok);
    variant = tq7Platform::GetAppVariant();
    DrawFrames(1);
    ASSERT_NE(nullptr, Fonts()) << "the GL renderer's font renderer";
    icons.ResolveIconService();
  }
  // Undoes SetUp backwards. The icons let go of the service before the set that owns it is
  // deleted, and the variant is put back for tests that follow in the same process.
  void TearDown() override {
    icons.ForgetIconService();
    tq7Platform::SetAppVariant(variant);
    set.reset();
    GLFrameHost::TearDown();
  }
  // Null without a renderer. SetUp has asserted that it is not, so the helpers below use the
  // result unchecked.
  tq7PFontRenderer* Fonts() {
    IEngineRenderer* r = CStaticData::GetRenderer();
    return r ? r->GetTextFontRenderer() : nullptr;
  }
  // The font renderer's box of text at a pixel size drawn with its
  // baseline at (x, y).
  Box TextBox(const std::u16string& text, int32 size, int32 x, int32 y) {
    tq7PFontRenderer& fonts = *Fonts();
    tq7PFontRenderer::PFontStateSaver keep(fonts);
    tq7PFontRenderer::TFontMetrics* m = nullptr;
    fonts.SelectFont(m, uint32(size), tq7PFontRenderer::fsRegular);
    const int32 w = fonts.GetTextWidth(text.c_str(), -1, false, 1 << 30, nullptr, nullptr);
    // One pixel is added at the left and top and two at the right and bottom, for anti-aliased
    // edges that reach past the measured width. Text 16 wide at x = 24 gives columns 23 to 41.
    // Without metrics the pixel size stands in for the ascent and 0 for the descent.
    return {x - 1, y - (m ? m->ascent : size) - 1, x + w + 2, y + (m ? m->descent : 0) + 2};
  }
  int32 TextWidth(const std::u16string& text, int32 size) {
    tq7PFontRenderer& fonts = *Fonts();
    tq7PFontRenderer::PFontStateSaver keep(fonts);
    tq7PFontRenderer::TFontMetrics* m = nullptr;
    fonts.SelectFont(m, uint32(size), tq7PFontRenderer::fsRegular);
    return fonts.GetTextWidth(text.c_str(), -1, false, 1 << 30, nullptr, nullptr);
  }
  // White text ink (anti-aliased over the icons' colours, none of which
  // has all three channels that bright).
  static bool IsInk(const Rgba& c) { return c[0] >= 0xB0 && c[1] >= 0xB0 && c[2] >= 0xB0 && c[3] > 0; }
  // Pixels of the bitmap inside and outside box that are white text ink.
  static void Ink(ClientBitmap& b, const Box& box, int& inside, int& outside) {
    inside = outside = 0;
    for (int y = 0; y < b.GetHeight(); ++y)
      for (int x = 0; x < b.GetWidth(); ++x) {
        const Rgba c = At(b, x, y);
        const bool ink = IsInk(c);
        if (!ink) continue;
        (box.Holds(x, y) ? inside : outside) += 1;
      }
  }
  // The white ink's horizontal extent (-1, -1 without ink).
  static std::pair<int, int> InkColumns(ClientBitmap& b) {
    int lo = -1, hi = -1;
    for (int y = 0; y < b.GetHeight(); ++y)
      for (int x = 0; x < b.GetWidth(); ++x) {
        const Rgba c = At(b, x, y);
        if (IsInk(c)) {
          lo = lo < 0 ? x : std::min(lo, x);
          hi = std::max(hi, x);
        }
      }
    return {lo, hi};
  }

  std::unique_ptr<IconSet> set;
  // Both are filled in by SetUp; variant is the value that TearDown restores.
  uint32 flagId = 0, variant = 0;
  CTQ7CommonUiIcons icons;
};

TEST_F(CommonUiIconsTest, DecoratedIdsExistOnlyInVariantSixteenAndKeepTheirSideSign) {
  // The kind sits above the base id, from bit 28 on: 6005 is 0x1775, so the decorated id is
  // 0x10001775.
  const uint32 decorated = CTQ7CommonUiIcons::MakeDecoratedId(6005, 1);
  EXPECT_EQ(6005u | 1u << 28, decorated);

  // In any variant but 16 the high bits mean nothing special; 48 serves as the example. The number
  // is then looked up as it stands and is not found, while the plain 6005 is.
  tq7Platform::SetAppVariant(48);
  EXPECT_FALSE(CTQ7CommonUiIcons::IsDecoratedId(decorated));
  EXPECT_EQ(decorated, CTQ7CommonUiIcons::GetBaseId(decorated));
  EXPECT_EQ(nullptr, icons.GetIcon(decorated)) << "the database has no icon of that plain id";
  tq7Api::IIcon* plain = icons.GetIcon(6005);
  ASSERT_NE(nullptr, plain);
  EXPECT_EQ(6005u, plain->GetId());
  // GetIcon hands out a reference that the caller has to release.
  plain->Release();

  tq7Platform::SetAppVariant(16);
  EXPECT_TRUE(CTQ7CommonUiIcons::IsDecoratedId(decorated));
  EXPECT_EQ(6005u, CTQ7CommonUiIcons::GetBaseId(decorated));
  EXPECT_EQ(nullptr, icons.GetIcon(CTQ7CommonUiIcons::MakeDecoratedId(4242, 2))) << "no base icon";
  tq7Api::IIcon* icon = icons.GetIcon(decorated);
  ASSERT_NE(nullptr, icon);
  EXPECT_EQ(decorated, icon->GetId());
  // The vector icon shows that the size comes from the base and not from the 40 x 40 sign.
  tq7Api::IIcon* vector = icons.GetIcon(CTQ7CommonUiIcons::MakeDecoratedId(kCentred, 1));
  ASSERT_NE(nullptr, vector);
  EXPECT_EQ(50, vector->GetSize().width) << "the base's natural size";
  EXPECT_EQ(100, vector->GetSize().height);
  vector->Release();

  // A clone keeps the whole decorated id, unlike CopyFrom below, which brings over only the base.
  tq7Api::IIcon* clone = icon->Clone();
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(decorated, clone->GetId());
  clone->Release();
  CDecoratedIcon copy(nullptr, 2);
  EXPECT_EQ(0xFFFFFFFFu, copy.GetId()) << "no base, no id";
  EXPECT_EQ(nullptr, copy.Clone());
  copy.CopyFrom(*icon);
  EXPECT_EQ(6005u, copy.GetId()) << "a copy keeps only the base id";
  ClientBitmap mask = Plain(4, 4, 2);
  // The result is the error code -4, since a decorated icon cannot be rendered to a separate mask.
  EXPECT_EQ(-4, icon->RenderWithMask(mask, mask, 0)) << "no colour and mask split";
  icon->Release();
}

TEST_F(CommonUiIconsTest, ADecoratedIconDrawsItsBaseThenItsSignOverTransparentWhite) {
  tq7Platform::SetAppVariant(16);
  // In every depth: the red sign stays red, the blue one blue (a 16-bit
  // pixel keeps 5 or 6 bits of each channel).
  for (int format : {2, 0, 1})
    for (int kind : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " format " << format);
      tq7Api::IIcon* icon = icons.GetIcon(CTQ7CommonUiIcons::MakeDecoratedId(6005, kind));
      ASSERT_NE(nullptr, icon);
      ClientBitmap b = Plain(40, 40, format);
      ASSERT_EQ(0, icon->Render(b, false));
      const Rgba green = Colour(0x20, 0x80, 0x20),
                 sign = kind == 1 ? Colour(0xD0, 0x10, 0x10) : Colour(0x10, 0x10, 0xD0);
      const int tolerance = format == 1 ? 8 : kBlend;
      // x = 5 and x = 34 lie in different halves of the 40-pixel icon. Sign 1 is opaque on the
      // left half, so there it must hide the green base, while the base shows through its
      // transparent right half; sign 2 is the mirror image. Drawn in the other order, the base
      // would cover both signs.
      EXPECT_TRUE(Near(kind == 1 ? sign : green, At(b, 5, 20), tolerance)) << Show(At(b, 5, 20));
      EXPECT_TRUE(Near(kind == 1 ? green : sign, At(b, 34, 20), tolerance)) << Show(At(b, 34, 20));
      EXPECT_TRUE(GuardIntact(b));
      icon->Release();
    }
  // Without the icon database the bitmap is only cleared.
  tq7Api::IIcon* icon = icons.GetIcon(CTQ7CommonUiIcons::MakeDecoratedId(6005, 1));
  ASSERT_NE(nullptr, icon);
  ClientBitmap b = Plain(8, 8, 2);
  // The icon was fetched while the services were still there; only its rendering meets the missing
  // database.
  tq7Api::IEngineServices* services = TQ7GetEngineServices();
  TQ7SetEngineServices(nullptr);
  EXPECT_EQ(-7, icon->Render(b, false));
  // Put back before the loop of ASSERTs, because a failing ASSERT returns at once and would leave
  // the process without services.
  TQ7SetEngineServices(services);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(kTransparentWhite, At(b, x, y)) << x << "," << y;
  icon->Release();
}

// The bar at 65 % of the height, 15 % high, 15 % side margins, grey under
// orange; everything else the download background except the text, which
// lies in the font renderer's box of the percentage.
TEST_F(CommonUiIconsTest, TheDownloadBarMatchesCairoAndItsTextStaysInItsBox) {
  const int W = 64, H = 64;
  const struct {
    int percent, shown;
  } kCases[] = {{0, 0}, {50, 50}, {100, 100}, {150, 100}, {-20, 0}};
  // 150 and -20 show that the percentage is limited to 0..100 both for the bar and for the text.
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.percent);
    ClientBitmap b = Plain(W, H, 2);
    ASSERT_TRUE(icons.DrawDecorations(b, 1, 0, k.percent, 0));
    CairoOracle oracle(W, H);
    // With 64 x 64: m = 9, top = 41, bottom = 41 + 9 = 50. The bar is 46 wide, so 50 percent is 23
    // pixels and orange covers columns 9 to 31. The integer divisions have to be done in the same
    // order as in the drawing, or the edges differ by a pixel.
    const int m = W * 15 / 100, top = H * 65 / 100, bottom = top + H * 15 / 100;
    oracle.Fill(0, 0, W, H, kDownloadBg);
    oracle.Fill(m, top, W - m, bottom, kGrey);
    oracle.Fill(m, top, m + k.shown * (W - 2 * m) / 100, bottom, kOrange);
    // The text: sized once for "100%" from step 20 within 70 % of the width.
    int32 step = 20;
    while (TextWidth(u"100%", step + 2) >= W - W * 30 / 100 && step > 4) --step;
    while (step + 2 >= H - H / 2 && step > 4) --step;
    // The size found above depends on "100%" alone, so the digits do not change size as the
    // download advances. The real text matters only for the centring.
    const std::string digits = std::to_string(k.shown);
    const std::u16string text = std::u16string(digits.begin(), digits.end()) + u"%";
    tq7PFontRenderer::TFontMetrics* metrics = nullptr;
    {
      tq7PFontRenderer::PFontStateSaver keep(*Fonts());
      Fonts()->SelectFont(metrics, uint32(step + 2), tq7PFontRenderer::fsRegular);
    }
    ASSERT_NE(nullptr, metrics);
    const int32 tx = W / 2 - TextWidth(text, step + 2) / 2;
    // The baseline is worked out from the upper half of the bitmap. With an ascent of 18 and a
    // descent of 5, for example, it is 5 + 32 - (32 - 18) / 2 = 30, which keeps the text above the
    // bar at row 41.
    const int32 ty = metrics->descent + (H - H / 2) - (H / 2 - metrics->ascent) / 2;
    const Box box = TextBox(text, step + 2, tx, ty);
    // Pixels in the text's box are skipped, as cairo draws no text here. The bar's plain fills
    // must match exactly, while the background, a blended icon, may be one level off. Every
    // mismatch is counted but only the first three are printed.
    int mismatches = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (!box.Holds(x, y) && !Near(At(b, x, y), oracle.At(x, y), oracle.At(x, y) == kDownloadBg ? kBlend : 0) &&
            mismatches++ < 3)
          ADD_FAILURE() << x << "," << y << " " << Show(At(b, x, y)) << " cairo " << Show(oracle.At(x, y));
    EXPECT_EQ(0, mismatches);
    int inside = 0, outside = 0;
    // White ink outside the box would also fail the comparison above; counting it makes sure that
    // text exists at all and stays in place.
    Ink(b, box, inside, outside);
    EXPECT_GT(inside, 10) << "the percentage is drawn";
    EXPECT_EQ(0, outside);
    EXPECT_TRUE(GuardIntact(b));
  }
}

TEST_F(CommonUiIconsTest, BarsAndBadgesKeepTheirColoursInSixteenAndTwentyFourBitBitmaps) {
  for (int format : {0, 1}) {
    SCOPED_TRACE(format);
    const int tolerance = format == 1 ? 8 : kBlend;
    // Two bytes of padding give rows of 194 bytes in format 0 and 130 in format 1, so a drawing
    // that took the width for the row length would slant.
    ClientBitmap bar = Plain(64, 64, format, 2);
    ASSERT_TRUE(icons.DrawDecorations(bar, 1, 0, 50, 0));
    // Row 45 lies in the bar (41 to 49), column 12 in its orange half (9 to 31) and column 50 in
    // the grey rest (32 to 54).
    EXPECT_TRUE(Near(At(bar, 12, 45), kOrange, format == 1 ? 8 : 0)) << Show(At(bar, 12, 45));
    EXPECT_TRUE(Near(At(bar, 50, 45), kGrey, format == 1 ? 8 : 0)) << Show(At(bar, 50, 45));
    EXPECT_TRUE(Near(At(bar, 2, 2), kDownloadBg, tolerance)) << Show(At(bar, 2, 2));
    EXPECT_TRUE(GuardIntact(bar));
    ClientBitmap badge = Plain(64, 64, format, 2);
    // Black instead of 0xAB, so that untouched pixels have a plain value in both depths. The guard
    // bytes keep their fill.
    std::fill(badge.bytes.begin(), badge.bytes.end() - kGuard, 0);
    ASSERT_TRUE(icons.DrawDecorations(badge, 0, 3, 0, 0));
    EXPECT_TRUE(Near(At(badge, 40, 10), kBadgeIcon, tolerance)) << Show(At(badge, 40, 10));
    EXPECT_TRUE(Near(At(badge, 10, 10), Colour(0, 0, 0), 0)) << "outside the top-right quarter: untouched";
    EXPECT_TRUE(Near(At(badge, 40, 40), Colour(0, 0, 0), 0));
  }
}

TEST_F(CommonUiIconsTest, PausedSignAndIconBadgesFillTheirPlaces) {
  ClientBitmap paused = Plain(48, 48, 2);
  ASSERT_TRUE(icons.DrawDecorations(paused, 2, 0, 0, 0));
  // Every seventh pixel each way is enough to see that the solid icon fills the bitmap.
  for (int y = 0; y < 48; y += 7)
    for (int x = 0; x < 48; x += 7) ASSERT_TRUE(Near(kPaused, At(paused, x, y), kBlend)) << x << "," << y;

  // The badges' icons take the top-right quarter; the rest stays transparent white.
  for (int kind : {1, 3}) {
    SCOPED_TRACE(kind);
    ClientBitmap b = Plain(48, 48, 2);
    ASSERT_TRUE(icons.DrawDecorations(b, 0, kind, 0, 0));
    const Rgba expected = kind == 1 ? kBadgeBg : kBadgeIcon;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        const Rgba c = At(b, x, y);
        if (x < 24 || y >= 24) {
          // The bitmap began as 0xAB, so transparent white shows that a 32-bit bitmap is cleared
          // first. The 16- and 24-bit bitmaps of the test above keep what they held.
          ASSERT_EQ(kTransparentWhite, c) << x << "," << y;
        } else if (kind == 3) {
          ASSERT_TRUE(Near(expected, c, kBlend)) << x << "," << y << " " << Show(c);
        }
      }
    // The quarter's corners (the exclamation mark stands in its middle).
    for (const auto& p : {std::make_pair(24, 0), std::make_pair(47, 0), std::make_pair(24, 23), std::make_pair(47, 23)})
      EXPECT_TRUE(Near(expected, At(b, p.first, p.second), kBlend)) << p.first << "," << p.second;
    if (kind == 1) {
      // The exclamation mark: light pixels over the badge, in the quarter only.
      int mark = 0;
      // The badge's green channel is 0x20, so anything above 0x80 in the quarter belongs to the
      // mark. Each comparison adds 0 or 1.
      for (int y = 0; y < 24; ++y)
        for (int x = 24; x < 48; ++x) mark += At(b, x, y)[1] > 0x80;
      EXPECT_GT(mark, 5) << "the exclamation mark";
    }
  }
  ClientBitmap none = Plain(8, 8, 2);
  // The two arguments treat unknown values differently: a badge kind of 9 is refused, a status of
  // 7 is accepted without a drawing.
  EXPECT_FALSE(icons.DrawDecorations(none, 0, 9, 0, 0)) << "an unknown badge";
  EXPECT_TRUE(icons.DrawDecorations(none, 7, 0, 0, 0)) << "an unknown status counts as drawn";
  ClientBitmap unknownFormat = Plain(8, 8, 2);
  ClientBitmap odd(8, 8, 3, 8 * 4, 0xAB, kGuard);  // a format of no known depth
  EXPECT_FALSE(icons.DrawDecorations(odd, 1, 2, 50, 1));
  EXPECT_FALSE(icons.DrawCenteredIcon(odd, kCentred));
  EXPECT_FALSE(icons.DrawVoiceIcon(odd, tq7ApiImpl::TStringImpl("x"), tq7ApiImpl::TStringImpl("AND"), 22109, false, 0));
}

TEST_F(CommonUiIconsTest, BadgeNumbersShrinkToFitAndATooWideOneIsStillDrawn) {
  const int W = 48, H = 48;
  for (int number : {1, 42, 999, 123456789}) {
    SCOPED_TRACE(number);
    ClientBitmap b = Plain(W, H, 2);
    ASSERT_TRUE(icons.DrawDecorations(b, 0, 2, 0, number));
    // A number badge fills the whole bitmap with its background, unlike the kinds 1 and 3, which
    // keep to the top-right quarter.
    EXPECT_TRUE(Near(kBadgeBg, At(b, 1, 1), kBlend));
    EXPECT_TRUE(Near(kBadgeBg, At(b, W - 2, H - 2), kBlend));
    const std::string digits = std::to_string(number);
    const std::u16string text(digits.begin(), digits.end());
    int32 step = 24;
    while (TextWidth(text, step + 2) >= W * 70 / 100 && step > 4) --step;
    while (step + 2 >= H * 75 / 100 && step > 4) --step;
    // The search above follows the drawing's: from step 24, that is size 26, down until the text
    // is narrower than 48 * 70 / 100 = 33 pixels and lower than 36, but no further than step 4,
    // size 6.
    const int32 width = TextWidth(text, step + 2);
    const std::pair<int, int> ink = InkColumns(b);
    ASSERT_GE(ink.first, 0) << "drawn";
    // Three pixels of slack for the space before the first digit and for faint edges that do not
    // count as ink.
    EXPECT_NEAR(ink.first, W / 2 - width / 2, 3);
    if (width < W * 70 / 100) {
      EXPECT_LT(ink.second - ink.first, W * 70 / 100) << "fits within 70 % of the width";
    } else {
      EXPECT_EQ(4, step) << "shrunk to the smallest step";
    }
  }
}

TEST_F(CommonUiIconsTest, VoiceIconsShowFlagGenderAndALabelThatEndsInDotsWhenTooWide) {
  const int W = 64, H = 48;
  const tq7ApiImpl::TStringImpl andorra("AND-ca"), nowhere("ZZZ");
  const Rgba flag = Colour(0x00, 0x60, 0xC0), noFlag = Colour(0xFF, 0xFF, 0x00);
  // Voice icons do not clear the bitmap, so what they leave alone still has the fill of Plain,
  // alpha included.
  const Rgba untouched{0xAB, 0xAB, 0xAB, 0xAB};
  {
    ClientBitmap b = Plain(W, H, 2);
    ASSERT_TRUE(icons.DrawVoiceIcon(b, tq7ApiImpl::TStringImpl("Catala"), andorra, 22108, false, 0));
    // Without a label the icons are h - 1 high: the flag centred at 65/200 of the width.
    const int side = H - 1, fx = W * 65 / 200 - side / 2;
    // side is 47 and fx is 20 - 23 = -3: the flag begins left of the bitmap and is clipped, so the
    // probe is counted from column 0.
    EXPECT_TRUE(Near(flag, At(b, std::max(fx, 0) + 2, 10), kBlend));
    // The gender sign starts at 65 percent of the width, column 41. Its 24 x 48 image is shrunk to
    // 47 rows, hence the wider tolerance.
    EXPECT_TRUE(Near(Colour(0xF0, 0x40, 0xA0), At(b, W * 65 / 100 + 2, 10), kScaled)) << "the female sign "
                                                                                   << Show(At(b, W * 65 / 100 + 2, 10));
    EXPECT_TRUE(Near(Colour(0xF0, 0x40, 0xA0), At(b, W - 1, side - 1), kScaled)) << Show(At(b, W - 1, side - 1));
    EXPECT_EQ(untouched, At(b, W - 1, H - 1)) << "below the icons";
  }
  {
    ClientBitmap b = Plain(W, H, 2);
    ASSERT_TRUE(icons.DrawVoiceIcon(b, tq7ApiImpl::TStringImpl("x"), nowhere, 22109, false, 0));
    // Column 20 is the middle of the flag's place. A country code without a flag gets icon 2232
    // there.
    EXPECT_TRUE(Near(noFlag, At(b, W * 65 / 200, 10), kBlend)) << "no flag for the code";
  }
  // A label: the native language and the country's name; a long one is cut.
  for (const char* language : {"ca", "A language with a very long name indeed"}) {
    SCOPED_TRACE(language);
    ClientBitmap b = Plain(W, H, 2);
    // White is asked for as the label's colour so that InkColumns can find it.
    ASSERT_TRUE(icons.DrawVoiceIcon(b, tq7ApiImpl::TStringImpl(language), andorra, 22036, true, 0x00FFFFFF));
    // 48 - 10 - 2 = 36, so row 35 is the last row of icons. Row 37 lies beneath them and has to be
    // untouched at the right edge.
    const int fontSize = 10, iconSize = H - fontSize - 2;
    EXPECT_TRUE(Near(Colour(0x80, 0x80, 0x80), At(b, W - 1, iconSize - 1), kBlend)) << "the gender icon above the label";
    EXPECT_EQ(untouched, At(b, W - 1, iconSize + 1));
    const std::pair<int, int> ink = InkColumns(b);
    ASSERT_GE(ink.first, 0) << "the label is drawn";
    EXPECT_LE(ink.second, W - 1);
  }
  tq7PFontRenderer& fonts = *Fonts();
  EXPECT_EQ(u"ca (Andorra)", CTQ7CommonUiIcons::FitLabel(fonts, u"ca (Andorra)", 10, 200));
  // The limit is 62 pixels, far too little for this text.
  const std::u16string cut = CTQ7CommonUiIcons::FitLabel(fonts, u"A language with a very long name (Andorra)", 10, W - 2);
  // More than three characters means that some of the text is left before the dots. It also keeps
  // size() - 3 below from wrapping around.
  ASSERT_GT(cut.size(), 3u);
  EXPECT_EQ(u"...", cut.substr(cut.size() - 3));
  // What stands before the dots must be the unchanged beginning of the label.
  EXPECT_EQ(std::u16string(u"A language with a very long name (Andorra)").substr(0, cut.size() - 3),
            cut.substr(0, cut.size() - 3));
}

TEST_F(CommonUiIconsTest, AVoiceItemGivesItsGenderCountryAndLanguage) {
  // The gender is compared without regard to case, as "FEMALE" shows. An unknown word and a
  // missing parameter both lead to the neutral sign.
  const struct {
    const char* gender;
    Rgba sign;
  } kCases[] = {{"male", Colour(0x20, 0x40, 0xF0)},
                {"FEMALE", Colour(0xF0, 0x40, 0xA0)},
                {"robot", Colour(0x80, 0x80, 0x80)},
                {nullptr, Colour(0x80, 0x80, 0x80)}};
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.gender ? k.gender : "none");
    ItemStruct record = ItemStruct();
    record.type = 5;
    record.id = 9;
    record.countries.push_back(tq7PAString("AND"));
    CContentStoreItem item;
    item.FillFromRecord(record);
    // For the null case the parameter is not set at all, which is different from an empty value.
    if (k.gender) {
      const tq7ApiImpl::TStringImpl key("gender"), value(k.gender);
      item.GetParameters().SetString(&key, &value);
    }
    ClientBitmap b = Plain(64, 48, 2);
    ASSERT_TRUE(icons.DrawVoiceItemIcon(b, &item, false, 0));
    // Column 63 belongs to the gender sign and column 64 * 65 / 200 = 20 to the middle of the
    // flag, the same places as for a voice icon drawn without a label.
    EXPECT_TRUE(Near(k.sign, At(b, 63, 10), kBlend)) << Show(At(b, 63, 10));
    EXPECT_TRUE(Near(Colour(0x00, 0x60, 0xC0), At(b, 64 * 65 / 200, 10), kBlend)) << "the country's flag";
  }
  ClientBitmap b = Plain(8, 8, 2);
  EXPECT_FALSE(icons.DrawVoiceItemIcon(b, nullptr, false, 0));
}

TEST_F(CommonUiIconsTest, ACentredIconKeepsItsProportionsOnItsBackgroundAndClearsOnlyTheBitmap) {
  const int W = 60, H = 50;
  for (int format : {0, 1, 2}) {
    SCOPED_TRACE(format);
    const int tolerance = format == 1 ? 8 : kBlend;
    ClientBitmap b = Plain(W, H, format, format == 0 ? 4 : 0);
    ASSERT_TRUE(icons.DrawCenteredIcon(b, kCentred));
    EXPECT_TRUE(GuardIntact(b)) << "nothing written past the rows";
    // The icon gets 66 percent of the height, int(50 * 0.66) = 33, and its width follows from the
    // 50 x 100 proportions: 33 * 50 / 100 = 16. Centred, it covers columns 22 to 37 and rows 8 to
    // 40. The probes below lie one or two pixels inside and outside these edges.
    const int h2 = int(H * 0.66), w2 = h2 * 50 / 100;
    const int left = (W - w2) / 2, top = (H - h2) / 2;
    const Rgba icon = Colour(0xE0, 0xE0, 0x20), back = Colour(0x10, 0x10, 0x10);
    EXPECT_TRUE(Near(At(b, left + 1, top + 1), icon, tolerance)) << Show(At(b, left + 1, top + 1));
    EXPECT_TRUE(Near(At(b, left + w2 - 2, top + h2 - 2), icon, tolerance));
    EXPECT_TRUE(Near(At(b, left - 2, H / 2), back, tolerance)) << "left of the icon: its proportions";
    EXPECT_TRUE(Near(At(b, left + w2 + 1, H / 2), back, tolerance));
    EXPECT_TRUE(Near(At(b, W / 2, top - 2), back, tolerance));
    EXPECT_TRUE(Near(At(b, 0, 0), back, tolerance));
    // Only format 0 was given padding, 4 bytes after the 180 of each row.
    if (format == 0) {
      // The row padding is cleared to 0 with the pixels.
      for (int y = 0; y < H; ++y)
        for (int p = 0; p < 4; ++p) ASSERT_EQ(0, b.bytes[size_t(y) * size_t(b.GetRowLength()) + W * 3 + p]);
    }
  }
  ClientBitmap whole = Plain(W, H, 2);
  ASSERT_TRUE(icons.DrawCenteredIcon(whole, 6034));
  // 6034 is the exception among the centred icons: it is stretched over the whole bitmap, so even
  // the corners have its colour.
  EXPECT_EQ(Colour(0x90, 0x00, 0x90), At(whole, 0, 0)) << "drawn without background, filling the bitmap";
  EXPECT_EQ(Colour(0x90, 0x00, 0x90), At(whole, W - 1, H - 1));
  ClientBitmap unknown = Plain(W, H, 2);
  EXPECT_FALSE(icons.DrawCenteredIcon(unknown, 4242)) << "an icon the database does not have";
  // The background is drawn before the icon is looked up, so it remains although the call returns
  // false.
  EXPECT_TRUE(Near(Colour(0x10, 0x10, 0x10), At(unknown, W / 2, H / 2), kBlend)) << "the background only";
}

// A sheet for a person to look at: every decoration in the three depths.
TEST_F(CommonUiIconsTest, TheSheetOfIconsIsWritten) {
  const int cell = 64, columns = 16;
  struct Piece {
    std::function<bool(tq7Api::IBitmap&)> draw;
  };
  // Decorated ids are recognised in variant 16 alone; in another one the first two pieces would
  // find no icon.
  tq7Platform::SetAppVariant(16);
  std::vector<Piece> pieces = {
      {[&](tq7Api::IBitmap& b) {
         tq7Api::IIcon* i = icons.GetIcon(CTQ7CommonUiIcons::MakeDecoratedId(6005, 1));
         const bool ok = i && i->Render(b, false) == 0;
         if (i) i->Release();
         return ok;
       }},
      {[&](tq7Api::IBitmap& b) {
         tq7Api::IIcon* i = icons.GetIcon(CTQ7CommonUiIcons::MakeDecoratedId(6005, 2));
         const bool ok = i && i->Render(b, false) == 0;
         if (i) i->Release();
         return ok;
       }},
      {[&](tq7Api::IBitmap& b) { return icons.DrawDecorations(b, 1, 0, 0, 0); }},
      {[&](tq7Api::IBitmap& b) { return icons.DrawDecorations(b, 1, 0, 50, 0); }},
      {[&](tq7Api::IBitmap& b) { return icons.DrawDecorations(b, 1, 0, 100, 0); }},
      {[&](tq7Api::IBitmap& b) { return icons.DrawDecorations(b, 2, 0, 0, 0); }},
      {[&](tq7Api::IBitmap& b) { return icons.DrawDecorations(b, 0, 2, 0, 1); }},
      {[&](tq7Api::IBitmap& b) { return icons.DrawDecorations(b, 0, 2, 0, 42); }},
      {[&](tq7Api::IBitmap& b) { return icons.DrawDecorations(b, 0, 2, 0, 999); }},
      {[&](tq7Api::IBitmap& b) { return icons.DrawDecorations(b, 0, 1, 0, 0); }},
      {[&](tq7Api::IBitmap& b) {
         return icons.DrawVoiceIcon(b, tq7ApiImpl::TStringImpl("ca"), tq7ApiImpl::TStringImpl("AND"), 22109, true,
                                    0x00FFFFFF);
       }},
      {[&](tq7Api::IBitmap& b) {
         return icons.DrawVoiceIcon(b, tq7ApiImpl::TStringImpl("ca"), tq7ApiImpl::TStringImpl("AND"), 22108, false, 0);
       }},
      {[&](tq7Api::IBitmap& b) { return icons.DrawCenteredIcon(b, kCentred); }},
  };
  const int count = int(pieces.size()), rows = 3;
  // 13 pieces of 64 pixels make a sheet of 832 x 192, with one row for each depth.
  const int sheetW = std::min(count, columns) * cell, sheetH = rows * cell;
  std::vector<uint8> sheet(size_t(sheetW) * sheetH * 4, 0x40);
  for (int depth = 0; depth < rows; ++depth) {
    // From top to bottom: 16-, 24- and 32-bit.
    const int format = depth == 0 ? 1 : depth == 1 ? 0 : 2;
    for (int i = 0; i < count && i < columns; ++i) {
      ClientBitmap b = Plain(cell, cell, format);
      // The same grey as the sheet, so that places a piece does not paint merge with the
      // surroundings. The guard bytes are left out.
      std::fill(b.bytes.begin(), b.bytes.end() - kGuard, 0x40);
      ASSERT_TRUE(pieces[size_t(i)].draw(b)) << "piece " << i << " format " << format;
      for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
          Rgba c = At(b, x, y);
          // Fully transparent pixels take the sheet's grey, as their white would otherwise show
          // once the alpha is set to 0xFF below.
          if (format == 2 && c[3] == 0) c = {0x40, 0x40, 0x40, 0xFF};
          uint8* p = &sheet[(size_t(depth * cell + y) * sheetW + size_t(i * cell + x)) * 4];
          for (int k = 0; k < 3; ++k) p[k] = uint8(c[size_t(k)]);
          p[3] = 0xFF;
        }
    }
  }
  const std::string path = testing_graphics::DumpDir() + "commonui_icons.png";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f) << path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, uint32(sheetW), uint32(sheetH), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The sheet has no padding, so each row starts sheetW * 4 bytes after the one before.
  for (int y = 0; y < sheetH; ++y) png_write_row(png, sheet.data() + size_t(y) * sheetW * 4);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  std::printf("picture: %s\n", path.c_str());
  // The 32-bit row: the download bar at 50 % is half orange.
  const uint8* at = &sheet[(size_t(2 * cell + 45) * sheetW + size_t(3 * cell + 12)) * 4];
  // The pixel is column 3 * 64 + 12 = 204, row 2 * 64 + 45 = 173: the fourth piece, the bar at 50
  // percent, in its orange part. Moving that piece in the list or changing the order of the depths
  // moves this pixel too.
  EXPECT_EQ(0xE1, at[0]);
  EXPECT_EQ(0x69, at[1]);
  EXPECT_EQ(0x41, at[2]);
}

}  // namespace
