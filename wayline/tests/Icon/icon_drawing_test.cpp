// Icons drawn and measured through the installed icon service, icons made
// from image bytes in memory, icons of map overlays, the scene's icon fetch,
// and the icon sheet picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "../CVG/cvg_writer.h"
#include "Icon/IconService.h"
#include "Platform/Imaging/SoftDrawContext24.h"
#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/Periphery/Mat3.h"
#include "icon_fixture.h"
#include "support/file_reads.h"
#include "support/imaged_overlay_icon.h"

namespace {

using namespace icon_test;

class IconDrawingTest : public IconFilesTest {
 protected:
  void SetUp() override {
    IconFilesTest::SetUp();
    ASSERT_EQ(0, service.GetDbLoader().OpenReadOnlyResource(W(ReadOnlyFile(1))));
    ASSERT_TRUE(service.RegisterRWResource(W(dir / "RWIcon.db")));
  }
  std::vector<uint8> Bytes(const std::string& name, const std::string& spec) { return ReadBytes(Image(name, spec)); }
  // A 40 x 20 vector image: a black rectangle over its left half.
  std::vector<uint8> Vector() {
    cvgtest::Writer w(0);
    w.Size(40, 20).Rect(cvgtest::kFillBlack | cvgtest::kStrokeNone | cvgtest::kAllDefaults, 0, 0, 20, 20).Eof();
    return w.File();
  }
  // The same image with the rectangle in rgb(200, 40, 10).
  std::vector<uint8> ColouredVector() {
    cvgtest::Writer w(0);
    w.Size(40, 20)
        .Rect(cvgtest::kFillColor | cvgtest::kStrokeNone | cvgtest::kAllDefaults, 0, 0, 20, 20)
        .U32(0xC8280A)
        .Eof();
    return w.File();
  }

  Service service;
};

// A component of a pixel at a bitmap depth as 8 bits: red, green or blue.
int32 Channel(const Bitmap& b, int32 x, int32 y, int32 which) {
  const int32 bpp = b.format == 1 ? 2 : b.format == 2 ? 4 : 3;
  const uint8* p = b.Pixel(x, y, bpp);
  if (bpp == 2) {  // 5-6-5, red on top
    const uint16 v = uint16(p[0] | p[1] << 8);
    const int32 r = v >> 11, g = (v >> 5) & 63, bl = v & 31;
    return which == 0 ? r * 255 / 31 : which == 1 ? g * 255 / 63 : bl * 255 / 31;
  }
  return p[which];
}

TEST_F(IconDrawingTest, NamedIconsDrawAndMeasureThroughTheInstalledService) {
  const fs::path file = Image("file.png", "-size 30x20 xc:'rgb(90,100,110)'");
  const tq7PWString path = W(file);
  IconFileImpl fileIcon(path.GetString(), path.GetLength());
  const IconImpl dbIcon(0);
  Bitmap colour(12, 10, 1, 24), mask(12, 10, 2, 12);
  // Without a services manager: 50 x 50 and 0 x 0, no split.
  EXPECT_EQ(50, dbIcon.GetSize().width);
  EXPECT_EQ(0, fileIcon.GetSize().width);
  EXPECT_EQ(-4, IconImpl(0).RenderWithMask(colour, mask, 0));
  {
    IconEngineServices installed(&service);
    Bitmap b(12, 10, 0, 36);
    ASSERT_EQ(0, IconImpl(0).Render(b, false));
    EXPECT_NEAR(0x20, Channel(b, 6, 5, 0), 1);
    EXPECT_NEAR(0x80, Channel(b, 6, 5, 2), 1);
    {
      // Drawn through the service's cache: drawn again, it reads nothing
      // more from the icon file.
      wayline_test::FileReads reads((dir / "Icon.db").string());
      Bitmap again(12, 10, 0, 36);
      ASSERT_EQ(0, IconImpl(0).Render(again, false));
      EXPECT_EQ(b.bytes, again.bytes);
      EXPECT_EQ(0u, reads.calls.load()) << "drawn through the service's cache";
    }
    ASSERT_EQ(0, IconImpl(0).RenderWithMask(colour, mask, 0));
    EXPECT_EQ(255, mask.Pixel(3, 3, 1)[0]);
    // The natural sizes: a PNG record has none (50 x 50), a file its own.
    EXPECT_EQ(50, dbIcon.GetSize().width);
    EXPECT_EQ(30, fileIcon.GetSize().width);
    EXPECT_EQ(20, fileIcon.GetSize().height);
    EXPECT_EQ(-15, IconImpl().Render(b, false)) << "no icon";
    EXPECT_EQ(-15, IconImpl().RenderWithMask(colour, mask, 0));
    // A container forwards to the service through the icon it holds.
    CIconContainer held;
    held.Attach(new IconFileImpl(fileIcon));
    EXPECT_EQ(30, held.GetSize().width);
  }
  // A services manager whose icon database is not the engine's service.
  wayline_test::EmptyIconDatabase other;
  IconEngineServices foreign(&other);
  EXPECT_EQ(0, fileIcon.GetSize().width);
}

TEST_F(IconDrawingTest, StreamIconsDrawAtTheBitmapsOwnDepth) {
  struct Case {
    const char* name;
    uint32 format;
    std::vector<uint8> bytes;
    int32 r, g, b;  // colour at the bitmap's middle-left quarter
    int32 width;    // GetSize().width
  } cases[] = {
      {"bmp", 0, Bytes("s.bmp", "-size 16x8 xc:'rgb(200,40,10)'"), 200, 40, 10, 16},
      {"jpeg", 1, Bytes("s.jpg", "-size 16x8 xc:'rgb(200,40,10)' -quality 95"), 200, 40, 10, 16},
      {"png", 2, Bytes("s.png", "-size 16x8 xc:'rgb(200,40,10)'"), 200, 40, 10, 16},
      {"vector", 5, Vector(), 0, 0, 0, 0},
      {"coloured vector", 5, ColouredVector(), 200, 40, 10, 0},
  };
  for (const Case& c : cases) {
    for (int32 format : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.name) + " into format " + std::to_string(format));
      const int32 bpp = format == 1 ? 2 : format == 2 ? 4 : 3;
      // Rows padded by 3 bytes: a 32-bit write into a narrower bitmap would
      // run over the padding and past the buffer.
      Bitmap bitmap(40, 20, format, 40 * bpp + 3);
      StreamIconImpl icon(c.format, c.bytes.data(), uint32(c.bytes.size()));
      EXPECT_EQ(c.width, icon.GetSize().width);
      ASSERT_EQ(0, icon.Render(bitmap, true));
      const int32 tolerance = bpp == 2 ? 9 : c.format == 1 ? 6 : 1;
      EXPECT_NEAR(c.r, Channel(bitmap, 10, 10, 0), tolerance);
      EXPECT_NEAR(c.g, Channel(bitmap, 10, 10, 1), tolerance);
      EXPECT_NEAR(c.b, Channel(bitmap, 10, 10, 2), tolerance);
      for (int32 y = 0; y < 20; ++y)
        for (int32 k = 0; k < 3; ++k) ASSERT_EQ(0xAB, bitmap.bytes[size_t(y) * bitmap.row + 40 * bpp + k]) << y;
    }
  }
  // Formats without a decoder, and bytes that are no image, hold nothing.
  const std::vector<uint8> png = Bytes("t.png", "-size 4x4 xc:red");
  const uint8 junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Bitmap b(8, 8, 2, 32);
  for (StreamIconImpl* empty : {new StreamIconImpl(3, png.data(), uint32(png.size())),
                                new StreamIconImpl(6, png.data(), uint32(png.size())),
                                new StreamIconImpl(2, junk, sizeof junk), new StreamIconImpl(0, nullptr, 0)}) {
    EXPECT_EQ(-15, empty->Render(b, false));
    EXPECT_EQ(0, empty->GetSize().width);
    EXPECT_EQ(0u, empty->GetSerialSize());
    empty->Release();
  }
}

TEST_F(IconDrawingTest, StreamIconClonesShareTheirImage) {
  const std::vector<uint8> png = Bytes("c.png", "-size 6x4 xc:'rgb(10,20,30)'");
  auto* icon = new StreamIconImpl(2, png.data(), uint32(png.size()));
  EXPECT_EQ(61440u, icon->GetId());
  EXPECT_EQ(kIconKindStream, icon->GetKind());
  EXPECT_EQ(5, icon->GetSerialKind());
  EXPECT_EQ(uint32(icon->GetImage()->GetLineSize() * 4), icon->GetSerialSize());
  icon->CopyFrom(IconImpl(7));
  EXPECT_EQ(61440u, icon->GetId()) << "CopyFrom leaves it unchanged";
  std::unique_ptr<IIcon> clone(icon->Clone());
  auto* copy = static_cast<StreamIconImpl*>(clone.get());
  EXPECT_EQ(icon->GetImage(), copy->GetImage()) << "one decoded image";
  icon->Release();  // the clone keeps the image
  Bitmap b(6, 4, 2, 24);
  ASSERT_EQ(0, copy->Render(b, false));
  EXPECT_EQ(20, b.Pixel(2, 2, 4)[1]);
  Bitmap mask(6, 4, 2, 24);
  EXPECT_EQ(-4, copy->RenderWithMask(b, mask, 0));
  // Not a named icon: the checked cast refuses it, so the service does too.
  EXPECT_EQ(nullptr, IIconBase::ToBaseIconImpl(copy));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "<<ERROR>>IIconBase::GetBaseIconImpl() returns NULL"));
  EXPECT_EQ(-1, service.RenderIcon(b, *copy, false));
}

TEST_F(IconDrawingTest, OverlayIconsTakeTheirOverlaysIdAndImage) {
  wayline_test::ImagedOverlayIcon overlay(0x00040003u);
  COverlayIcon icon(&overlay);
  EXPECT_EQ(0x00040003u, icon.GetId());
  EXPECT_EQ(kIconKindOverlay, icon.GetKind());
  EXPECT_TRUE(icon.IsImageReady());
  EXPECT_EQ(&overlay.image, icon.GetImage());
  overlay.id = 9;
  std::unique_ptr<IIcon> clone(icon.Clone());
  EXPECT_EQ(9u, clone->GetId()) << "the clone asks its overlay again";
  EXPECT_EQ(2, overlay.asked);
  EXPECT_EQ(&icon, IIconBase::ToOverlayIcon(&icon));
  EXPECT_EQ(&icon, IIconBase::ToBaseIconImpl(&icon));
  EXPECT_EQ(nullptr, IIconBase::ToIconDbImpl(&icon));
  EXPECT_NE(nullptr, IIconBase::ToOverlayIcon(clone.get()));
  EXPECT_EQ(0, log->CountLevel(TQ7_LOG_ERROR, "")) << "no refusal is logged";
  // It names its icon like a database icon: drawn by the service.
  Bitmap b(12, 10, 2, 48);
  IconEngineServices installed(&service);
  overlay.id = 0;
  EXPECT_EQ(0, COverlayIcon(&overlay).Render(b, false));
  EXPECT_NEAR(0x80, b.Pixel(5, 5, 4)[2], 1);
}

TEST_F(IconDrawingTest, TheScenesIconFetchGetsTheServicesCachedImage) {
  const IconImpl icon(0);
  EXPECT_EQ(nullptr, GetSceneIcon(icon, 12, 10)) << "no services manager";
  IconEngineServices installed(&service);
  tq7POffscreen* image = GetSceneIcon(icon, 12, 10);
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(32, image->GetColorDepth());
  EXPECT_EQ(image, service.GetIconImage(icon, 12, 10, 32)) << "the same cache entry";
  // The other name of the same fetch: 24 and 32 bits as asked, else 16.
  struct Case {
    int32 bits, depth;
  } cases[] = {{24, 24}, {32, 32}, {16, 16}, {8, 16}, {0, 16}};
  for (const Case& c : cases) {
    tq7POffscreen* got = service.GetIcon(icon, 6, 5, c.bits);
    ASSERT_NE(nullptr, got) << c.bits;
    EXPECT_EQ(c.depth, got->GetColorDepth()) << c.bits;
  }
  EXPECT_EQ(nullptr, GetSceneIcon(IconImpl(5), 12, 10)) << "no such record";
}

// A nine-piece sign frame drawn with the icon service as its template
// source: each template a record of the read-only file (a blend from the
// first marker colour to the second), recoloured into the frame colours.
TEST_F(IconFilesTest, SignFramesDrawTheirTemplatesThroughTheService) {
  struct Piece {
    uint32 id;
    int32 w, h;
  } pieces[] = {{24266, 10, 10}, {24267, 10, 10}, {24260, 10, 10}, {24261, 10, 10}, {24265, 80, 10},
                {24259, 80, 10}, {24263, 10, 20}, {24264, 10, 20}, {24262, 80, 20}};
  std::vector<std::pair<uint32, fs::path>> records;
  for (const Piece& p : pieces) {
    const std::string size = std::to_string(p.w) + "x" + std::to_string(p.h);
    records.push_back({p.id, Image("t" + std::to_string(p.id) + ".png",
                                   "-size " + size + " -define gradient:direction=east "
                                   "gradient:'rgb(96,40,152)-rgb(248,240,120)'")});
  }
  Service service;
  ASSERT_EQ(0, service.GetDbLoader().OpenReadOnlyResource(W(ReadOnlyFileOf(records))));
  SetSignTemplateIcons(&service);
  tq7PSoftDrawContext32 ctx;
  ASSERT_TRUE(ctx.tq7POffscreen::Create(100, 40, 32, tq7POffscreen::clrTypeRGB, 1));
  ctx.ResetSurface();
  const uint8 outer[4] = {200, 30, 40, 255}, inner[4] = {10, 220, 90, 255};
  EXPECT_EQ(0, DrawSignFrame(outer, inner, ctx, recti(0, 0, 100, 40), 1, 10));
  SetSignTemplateIcons(nullptr);
  auto at = [&](int32 x, int32 y) { return ctx.GetBits() + size_t(y) * ctx.GetLineSize() + x * 4; };
  // The centre piece's left column is the first marker: the inner colour;
  // its right column the second: the outer colour.
  for (int32 k = 0; k < 3; ++k) {
    EXPECT_EQ(inner[k], at(10, 15)[k]) << k;
    EXPECT_EQ(outer[k], at(89, 15)[k]) << k;
  }
  EXPECT_EQ(0, service.reload) << "the bypass ends with the frame";
}

// The icon sheet: one row per test icon (PNG, JPEG, BMP and vector records
// of the writable file, a file icon), first its stored bytes decoded as they
// are, then the icon drawn by the service at 16, 24 and 32 bits per pixel.
TEST_F(IconDrawingTest, IconSheet) {
  const int32 cell = 64, gap = 4;
  const fs::path vector = dir / "shape.cvg";
  const std::vector<uint8> cvg = Vector();
  std::ofstream(vector, std::ios::binary).write(reinterpret_cast<const char*>(cvg.data()), std::streamsize(cvg.size()));
  const fs::path sources[] = {
      Image("sheet.png", "-size 80x60 gradient:'#2060c0-#f0f0a0' -fill '#c02020' -draw 'circle 40,30 40,10'"),
      Image("sheet.jpg", "-size 300x150 plasma:fractal -seed 4"),
      Image("sheet.bmp", "-size 48x48 xc:'#208040' -fill white -draw 'rectangle 8,8 24,40'"),
      vector,
  };
  std::vector<std::unique_ptr<IIcon>> icons;
  std::vector<std::vector<uint8>> stored;
  std::vector<uint32> formats;
  for (const fs::path& p : sources) {
    const int32 id = service.AddIcon(PathString(p));
    ASSERT_GE(id, 0) << p;
    uint32 format = 0;
    stored.push_back(Record(service.GetDbLoader(), uint32(id), format));
    formats.push_back(format);
    icons.emplace_back(new IconImpl(uint32(id)));
  }
  const tq7PWString filePath = W(sources[0]);
  icons.emplace_back(new IconFileImpl(filePath.GetString(), filePath.GetLength()));
  stored.push_back(ReadBytes(sources[0]));
  formats.push_back(DB::kFormatPng);

  const int32 rows = int32(icons.size());
  tq7POffscreen sheet;
  ASSERT_TRUE(sheet.Create(4 * (cell + gap) + gap, rows * (cell + gap) + gap, 32, tq7POffscreen::clrTypeRGB, 4));
  for (int32 y = 0; y < sheet.GetHeight(); ++y)
    for (int32 x = 0; x < sheet.GetWidth(); ++x) {
      const uint32 grey = 0xFF303030u;
      std::memcpy(sheet.GetBits() + size_t(y) * sheet.GetLineSize() + x * 4, &grey, 4);
    }
  auto place = [&](const tq7POffscreen& image, int32 column, int32 row) {
    tq7POffscreen plain;
    const recti all(0, 0, image.GetWidth(), image.GetHeight());
    ASSERT_TRUE(plain.CopyFrom(image, tq7POffscreen::ptMemory, 32, false, &all, tq7POffscreen::clrTypeRGB, 4));
    const int32 x0 = gap + column * (cell + gap), y0 = gap + row * (cell + gap);
    for (int32 y = 0; y < std::min(cell, plain.GetHeight()); ++y)
      std::memcpy(sheet.GetBits() + size_t(y0 + y) * sheet.GetLineSize() + x0 * 4,
                  plain.GetBits() + size_t(y) * plain.GetLineSize(), size_t(std::min(cell, plain.GetWidth())) * 4);
  };
  for (int32 row = 0; row < rows; ++row) {
    SCOPED_TRACE(row);
    tq7POffscreen decoded;
    const std::vector<uint8>& b = stored[size_t(row)];
    const int32 kind = tq7POffscreen::ptMemory, rgb = tq7POffscreen::clrTypeRGB;
    bool ok = false;
    if (formats[size_t(row)] == DB::kFormatPng) ok = tq7LoadPNGFromMemory(b.data(), uint32(b.size()), decoded, kind, 32, rgb, 4);
    if (formats[size_t(row)] == DB::kFormatJpeg) ok = LoadJPGFromMemory(b.data(), uint32(b.size()), decoded, kind, 32, rgb, 4);
    if (formats[size_t(row)] == DB::kFormatBmp) {
      tq7PBinMem bytes(const_cast<uint8*>(b.data()), uint32(b.size()));
      ok = LoadBMP(bytes, decoded, kind, 32, rgb, 4);
    }
    if (formats[size_t(row)] == DB::kFormatCvg) {
      tq7PBinMem bytes(const_cast<uint8*>(b.data()), uint32(b.size()));
      const float size[2] = {40, 20};
      ok = decoded.Create(40, 20, 32, rgb, 4) && CCVGMgr().RenderCVG(decoded, bytes, size);
    }
    ASSERT_TRUE(ok) << "format " << formats[size_t(row)];
    place(decoded, 0, row);
    const int32 depths[3] = {16, 24, 32};
    for (int32 k = 0; k < 3; ++k) {
      tq7POffscreen drawn;
      ASSERT_TRUE(drawn.Create(cell, cell, depths[k], tq7POffscreen::clrTypeRGB, 4));
      ASSERT_EQ(0, service.DrawIcon(drawn, *icons[size_t(row)])) << depths[k];
      place(drawn, 1 + k, row);
    }
  }
  std::vector<uint8> png(size_t(sheet.GetLineSize()) * sheet.GetHeight() * 2 + 4096);
  uint32 size = uint32(png.size());
  ASSERT_TRUE(tq7SavePNGToMemory(png.data(), size, sheet));
  const char* env = std::getenv("ICON_DUMP_DIR");
  const fs::path out = fs::path(env ? env : ICON_DUMP_DIR);
  fs::create_directories(out);
  std::ofstream(out / "icon_sheet.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), size);
  EXPECT_TRUE(fs::exists(out / "icon_sheet.png"));
}

}  // namespace
