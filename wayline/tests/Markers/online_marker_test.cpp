// The online overlays' markers as public markers, and their icons drawn from
// PNG, JPEG and vector data into client bitmaps of 16, 24 and 32 bits per
// pixel; the picture marker_icons.png of the build folder shows them, one row
// per bitmap format.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "CVG/cvg_writer.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayInfo.h"
#include "Engine/MapOverlay/Markers/OnlineMarker.h"
#include "Engine/Utils/OverlayTransfers.h"
#include "Platform/CVG/CVGRenderer.h"
#include "Platform/Imaging/Offscreen.h"
#include "platform_fixture.h"
#include "support/client_bitmap.h"

namespace {

// Row y of an image's pixels.
uint8* RowOf(const tq7POffscreen& image, int32 y) { return image.GetBits() + size_t(y) * size_t(image.GetLineSize()); }

// A client bitmap over its own memory, filled with 0xAB so that untouched
// memory shows.
using Bitmap = wayline_test::ClientBitmap;


// An image of w x h in one colour, encoded as PNG (png) or JPEG.
std::vector<uint8> Encoded(int32 w, int32 h, uint8 r, uint8 g, uint8 b, bool png) {
  tq7POffscreen image;
  EXPECT_TRUE(image.Create(w, h, 24, tq7POffscreen::clrTypeRGB, 4));
  for (int32 y = 0; y < h; ++y)
    for (int32 x = 0; x < w; ++x) {
      uint8* p = RowOf(image, y) + x * 3;
      p[0] = r;
      p[1] = g;
      p[2] = b;
    }
  std::vector<uint8> out(65536);
  uint32 size = uint32(out.size());
  EXPECT_TRUE(png ? image.SavePNGToMemory(out.data(), size) : image.SaveJPGToMemory(out.data(), size, 95));
  out.resize(size);
  return out;
}

// A 40 x 20 vector image: a black rectangle over its left half.
std::vector<uint8> Vector() {
  cvgtest::Writer w(0);
  w.Size(40, 20).Rect(cvgtest::kFillBlack | cvgtest::kStrokeNone | cvgtest::kAllDefaults, 0, 0, 20, 20).Eof();
  return w.File();
}

class OnlineMarkerTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The vector renderer the engine shares (made at its start).
    ASSERT_TRUE(renderer.Init());
    CCVGRenderer::SetShared(&renderer);
    // The icons of a reply's init section by id, through the provider the
    // reply consumers make over the init store.
    auto store = std::make_shared<OverlayInitMemoryStorage>();
    ASSERT_TRUE(store->AddIcon(1, 3, Store(Encoded(16, 16, 220, 30, 40, true))));   // PNG
    ASSERT_TRUE(store->AddIcon(2, 5, Store(Encoded(16, 16, 30, 60, 200, false))));  // JPEG
    ASSERT_TRUE(store->AddIcon(3, 4, Store(Vector())));                             // vector
    ASSERT_TRUE(store->AddIcon(4, 3, Store({1, 2, 3, 4})));                         // not a PNG
    provider = std::make_shared<COverlayInitIconDataProvider>(store);
  }
  static tq7std::vector<uint8> Store(const std::vector<uint8>& bytes) {
    tq7std::vector<uint8> v;
    for (uint8 b : bytes) v.push_back(b);
    return v;
  }
  void TearDown() override {
    CCVGRenderer::SetShared(nullptr);
    PlatformTest::TearDown();
  }
  MarkerIconWrapper Icon(uint16 id) {
    MarkerIconWrapper w;
    w.Set(provider, id);
    return w;
  }
  CCVGRenderer renderer;
  std::shared_ptr<COverlayInitIconDataProvider> provider;
};

TEST_F(OnlineMarkerTest, MarkerValues) {
  OnlineMarker m;
  m.SetId(0x123456789ull);
  m.SetPosition(5234567, 1338000);
  m.SetName(tq7PAString("Caf\xc3\xa9"));
  m.SetSize(24, 32);
  m.SetShortValue(7);
  EXPECT_EQ(0x123456789ull, m.GetId());
  EXPECT_DOUBLE_EQ(52.34567, m.GetCoordinates().GetLatitude());
  EXPECT_DOUBLE_EQ(13.38, m.GetCoordinates().GetLongitude());
  EXPECT_EQ(24u, m.GetIconSize()->width);
  EXPECT_EQ(32u, m.GetIconSize()->height);
  EXPECT_EQ(7, m.GetShortValue());
  EXPECT_EQ(std::u16string(u"Caf\u00e9"), std::u16string(m.GetName().GetBuffer(), size_t(m.GetName().GetLength())));
  EXPECT_EQ(nullptr, m.GetValues());
  m.SetValues(std::vector<double>{1.5, 2.25});
  ASSERT_NE(nullptr, m.GetValues());
  ASSERT_EQ(2, m.GetValues()->Count());
  EXPECT_EQ(1.5f, *m.GetValues()->GetAt(0));
  EXPECT_EQ(2.25f, *m.GetValues()->GetAt(1));
  // No icon without a provider or with the invalid id.
  EXPECT_EQ(nullptr, m.GetIcon());
  MarkerIconWrapper noProvider;
  noProvider.Set(TSharedIconProvider(), 5);
  m.SetIcon(noProvider);
  EXPECT_EQ(nullptr, m.GetIcon());
  m.SetIcon(Icon(MarkerIconWrapper::KInvalidIconId));
  EXPECT_EQ(nullptr, m.GetIcon());
  m.SetIcon(Icon(3));
  ASSERT_NE(nullptr, m.GetIcon());
  EXPECT_EQ(3, m.GetIcon()->GetIconId());

  // Without a template the fixed address, whatever is asked; with one the
  // expansion for this marker.
  m.SetPreviewUrl(tq7PAString("http://fixed/1"));
  const tq7Api::IMarker::TWindowSize window{300, 200};
  auto url = [&](int favourite) {
    const tq7Api::IString& s = m.GetPreviewUrl(favourite, 3, &window);
    return std::string(tq7PAString(tq7PWString(s.GetBuffer())).GetString());
  };
  EXPECT_EQ("http://fixed/1", url(1));
  auto text = std::make_shared<PreviewUrlTemplate>();
  ASSERT_TRUE(text->SetText(tq7PAString("http://p/?id=%%TQ7_ITEM_ID%%&n=%%TQ7_ITEM_LABEL%%&f=%%TQ7_IS_FAVORITE%%&m=%%TQ7_LBS_COMMANDS_MASK%%&w=%%TQ7_WINDOW_WIDTH%%")));
  m.SetPreviewUrlTemplate(text);
  EXPECT_EQ("http://p/?id=4886718345&n=Caf%C3%A9&f=1&m=3&w=300", url(1));
  EXPECT_EQ("http://p/?id=4886718345&n=Caf%C3%A9&f=0&m=3&w=300", url(0));
}

TEST_F(OnlineMarkerTest, IconsDrawIntoEveryFormat) {
  struct Case {
    uint16 id;
    int32 w, h, format;
    int32 rgb[3];   // the colour expected everywhere (vector: its left half)
    int32 tolerance;
  } cases[] = {
      {1, 48, 48, 2, {220, 30, 40}, 2},  // a 16 x 16 PNG stretched to 48 x 48 at 32 bits
      {1, 48, 48, 1, {220, 30, 40}, 9},  // ... converted to 16 bits
      {1, 24, 24, 0, {220, 30, 40}, 2},
      {2, 32, 32, 2, {30, 60, 200}, 12},  // JPEG
      {2, 32, 32, 1, {30, 60, 200}, 16},
      {3, 48, 24, 2, {0, 0, 0}, 2},       // the vector image's black half
      {3, 48, 24, 0, {0, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " at " + std::to_string(c.w) + " format " + std::to_string(c.format));
    Bitmap target(c.w, c.h, c.format);
    ASSERT_EQ(0, Icon(c.id).Draw(target));
    const int32 right = c.id == 3 ? c.w / 2 - 2 : c.w - 1;
    for (int32 y : {0, c.h / 2, c.h - 1})
      for (int32 x : {0, right / 2, right}) {
        const std::array<int, 3> got = target.Rgb(x, y);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.rgb[i], got[i], c.tolerance) << x << "," << y << " channel " << i;
      }
    if (c.id == 3) {
      // The right half holds no paint: cleared, not the bitmap's old bytes.
      const std::array<int, 3> got = target.Rgb(c.w - 2, c.h / 2);
      EXPECT_NE(0xAB, got[0]);
    }
  }
}

TEST_F(OnlineMarkerTest, DrawingFailures) {
  // No data for the id: the target is not touched.
  Bitmap untouched(16, 16, 2);
  EXPECT_EQ(-11, Icon(9).Draw(untouched));
  EXPECT_EQ(std::vector<uint8>(untouched.bytes.size(), 0xAB), untouched.bytes);
  // Bytes that do not decode: -21 and a cleared target, not stale memory.
  Bitmap cleared(16, 16, 2);
  EXPECT_EQ(-21, Icon(4).Draw(cleared));
  const std::array<int, 3> got = cleared.Rgb(8, 8);
  EXPECT_EQ(0, got[0]);
  EXPECT_EQ(0, got[1]);
  EXPECT_EQ(0, got[2]);
  // No provider.
  MarkerIconWrapper none;
  Bitmap b(8, 8, 0);
  EXPECT_EQ(-11, none.Draw(b));
}

// The picture: one row per bitmap format (24, 16, 32 bits), in each the PNG,
// JPEG and vector icons at 24, 32 and 48 pixels.
TEST_F(OnlineMarkerTest, PictureOfTheIcons) {
  const int32 sizes[] = {24, 32, 48};
  const int32 cell = 56, width = cell * 9, height = cell * 3;
  tq7POffscreen canvas;
  ASSERT_TRUE(canvas.Create(width, height, 24, tq7POffscreen::clrTypeRGB, 4));
  for (int32 y = 0; y < height; ++y) std::memset(RowOf(canvas, y), 0xFF, size_t(width) * 3);
  for (int32 format = 0; format < 3; ++format)
    for (int32 icon = 0; icon < 3; ++icon)
      for (int32 s = 0; s < 3; ++s) {
        const int32 n = sizes[s];
        Bitmap target(n, n, format);
        ASSERT_EQ(0, Icon(uint16(icon + 1)).Draw(target));
        const int32 ox = (icon * 3 + s) * cell + (cell - n) / 2, oy = format * cell + (cell - n) / 2;
        for (int32 y = 0; y < n; ++y)
          for (int32 x = 0; x < n; ++x) {
            const std::array<int, 3> rgb = target.Rgb(x, y);
            uint8* p = RowOf(canvas, oy + y) + (ox + x) * 3;
            for (int i = 0; i < 3; ++i) p[i] = uint8(rgb[i]);
          }
      }
  std::vector<uint8> png(size_t(width) * height * 4 + 4096);
  uint32 size = uint32(png.size());
  ASSERT_TRUE(canvas.SavePNGToMemory(png.data(), size));
  std::ofstream(MARKER_ICONS_PNG, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), size);
  // The PNG icon of the 32-bit row in the middle of its cell, red.
  const uint8* p = RowOf(canvas, 2 * cell + cell / 2) + (2 * cell + cell / 2) * 3;
  EXPECT_NEAR(220, p[0], 2);
  EXPECT_NEAR(30, p[1], 2);
}

}  // namespace

namespace {

// An entry of the service's overlay list as the list decoder fills it.
OverlaysOffboard::OverlayInfo Entry() {
  OverlaysOffboard::OverlayInfo e;
  e.id = 40960;
  e.name.Write("Fuel", 4);
  e.byte5 = 9;
  e.optionalByte12 = 255;
  e.optionalByte18 = 254;
  e.optionalByte19 = 0;
  e.flag7 = 1;
  e.byte9 = 24;
  e.word10 = 300;
  e.number14 = 20;
  e.number15 = 16;
  e.text16.Write("http://p/?lat=%%TQ7_LATITUDE%%&lon=%%TQ7_LONGITUDE%%", 52);
  return e;
}

std::string Utf8(const tq7Api::IString& s) { return tq7PAString(s.GetBuffer()).GetString(); }

}  // namespace

TEST_F(OnlineMarkerTest, AnOverlayOfTheListDescribesItself) {
  OverlaysOffboard::OverlayInfo e = Entry();
  CMarkerOverlayInfo info(e);
  EXPECT_EQ(40960, info.GetId());
  EXPECT_EQ(9, info.GetZoomLevel());
  EXPECT_EQ(-1, info.GetLevel()) << "255 is none";
  EXPECT_EQ(254, info.GetMinLevel());
  EXPECT_EQ(0, info.GetMaxLevel());
  EXPECT_EQ(20u, info.GetIconWidth());
  EXPECT_EQ(16u, info.GetIconHeight());
  EXPECT_TRUE(info.IsFixedSize());
  EXPECT_EQ(24, info.GetIconSize());
  EXPECT_EQ(300, info.GetPriority());
  tq7ApiImpl::TStringImpl name;
  info.GetName(name);
  EXPECT_EQ("Fuel", Utf8(name)) << "no translation: the default name";
  e.translatedName.Write("Benzin\xc3\xa4", 8);
  CMarkerOverlayInfo translated(e);
  translated.GetName(name);
  EXPECT_EQ("Benzin\xc3\xa4", Utf8(name));

  // The preview address of a position; none without a template.
  tq7ApiImpl::TStringImpl address;
  EXPECT_EQ(0, info.GetPreviewAddress(address, tq7ApiImpl::TCoordinates(52.5, 13.4), TWindowSize{0, 0}));
  EXPECT_EQ("http://p/?lat=52.500000&lon=13.400000", Utf8(address));
  EXPECT_EQ(info.GetPreviewTemplate(), info.GetPreviewTemplate()) << "made once";
  OverlaysOffboard::OverlayInfo bare;
  CMarkerOverlayInfo none(bare);
  EXPECT_EQ(-4, none.GetPreviewAddress(address, tq7ApiImpl::TCoordinates(52.5, 13.4), TWindowSize{0, 0}));

  // The overlay's own icon: a PNG of the entry drawn into a bitmap; an
  // unknown format gives none, asked again each time.
  EXPECT_EQ(nullptr, info.GetIcon());
  const std::vector<uint8> png = Encoded(16, 16, 220, 30, 40, true);
  e.iconFormat = 3;
  e.iconData.Write(png.data(), uint32(png.size()));
  CMarkerOverlayInfo iconic(e);
  tq7Api::IMarkerIcon* icon = iconic.GetIcon();
  ASSERT_NE(nullptr, icon);
  EXPECT_EQ(icon, iconic.GetIcon());
  EXPECT_EQ(CMarkerOverlayInfo::KOverlayIconId, icon->GetIconId());
  Bitmap target(24, 24, 2);
  ASSERT_EQ(0, icon->Draw(target));
  const std::array<int, 3> rgb = target.Rgb(12, 12);
  EXPECT_NEAR(220, rgb[0], 2);
  e.iconFormat = 6;
  CMarkerOverlayInfo unknown(e);
  EXPECT_EQ(nullptr, unknown.GetIcon());
  EXPECT_EQ(nullptr, unknown.GetIcon());
}

TEST(OverlayCountriesTest, BaseThirtySixNumbersAndThreeLetterCodes) {
  EXPECT_EQ(17382, OverlayReplies::PackIso3(0x554544)) << "DEU";
  EXPECT_EQ(17388, OverlayReplies::PackIso3(0x4544)) << "DE with a zero third letter";
  OverlaysOffboard::OverlayInfo e;
  e.words21.push_back(17382);
  e.words21.push_back(OverlayReplies::PackIso3('A' | 'N' << 8 | 'D' << 16));
  tq7std::vector<uint32> codes;
  ASSERT_TRUE(e.GetCountries(codes));
  ASSERT_EQ(2u, codes.size());
  EXPECT_EQ(0x554544u, codes[0]);
  EXPECT_EQ(uint32('A' | 'N' << 8 | 'D' << 16), codes[1]);
}

// The icon database provider hands out one record: both holders see the
// id last asked for.
TEST(DatabaseIconProviderTest, OneSharedRecordForEveryId) {
  CDatabaseIconDataProvider provider;
  TSharedIcon first = provider.GetIconRawData(7);
  TSharedIcon second = provider.GetIconRawData(9);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first, second);
  EXPECT_EQ(uint32(IconRawData::kPoiCategory), first->GetType());
  EXPECT_EQ(9u, static_cast<const IconRawDataDB&>(*first).GetIconId());
}
