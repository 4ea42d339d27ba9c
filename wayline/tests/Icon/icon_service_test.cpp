// The icon service: decoding through the 32-slot image cache (shown by image
// files changed behind it), drawing into caller images and
// bitmaps, natural sizes and the public icon database operations over a
// read-only file built here and a writable file of imported images.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Icon/IconService.h"
#include "icon_fixture.h"
#include "support/file_reads.h"

namespace {

using namespace icon_test;

class IconServiceTest : public IconFilesTest {
 protected:
  void SetUp() override {
    IconFilesTest::SetUp();
    ASSERT_EQ(0, service.GetDbLoader().OpenReadOnlyResource(W(ReadOnlyFile(2))));
  }
  // The reads of the read-only icon file while the object lives.
  std::unique_ptr<wayline_test::FileReads> ReadOnlyReads() {
    return std::unique_ptr<wayline_test::FileReads>(new wayline_test::FileReads((dir / "Icon.db").string()));
  }
  // Draws icon 0 into a new image of that form; the draw's result.
  int32 Draw(int32 w, int32 h, int32 bits, uint32 id = 0) {
    tq7POffscreen image;
    EXPECT_TRUE(image.Create(w, h, bits, tq7POffscreen::clrTypeRGB, 4));
    return service.DrawIcon(image, IconImpl(id));
  }
  // The image file of a file icon, written (again) in one opaque colour.
  fs::path Paint(const std::string& colour) { return Image("paint.png", "-size 8x8 xc:'" + colour + "'"); }
  // The file icon drawn in that form: the colour of its middle, 'r', 'g',
  // 'b' or 'y' (the strongest of red, green and blue; red and green
  // together yellow), '?' when the draw failed.
  char DrawFile(const IconFileImpl& icon, int32 w, int32 h, int32 bits) {
    tq7POffscreen image;
    if (!image.Create(w, h, bits, tq7POffscreen::clrTypeRGB, 4) || service.DrawIcon(image, icon) != 0) return '?';
    const uint8* p = image.GetBits() + (h / 2) * image.GetLineSize() + (w / 2) * (bits / 8);
    int r = p[0], g = p[1], b = p[2];
    if (bits == 16) {
      const uint16 v = uint16(p[0] | p[1] << 8);
      r = (v >> 11) * 255 / 31, g = ((v >> 5) & 63) * 255 / 63, b = (v & 31) * 255 / 31;
    }
    if (r > 128 && g > 128 && b < 128) return 'y';
    return r > g && r > b ? 'r' : g > b ? 'g' : 'b';
  }

  Service service;
};

// Each form of an icon is decoded once and then drawn from the cache: an
// image file changed behind the service shows only in forms decoded after
// the change, in the slot the least recently used form left, and in every
// draw while reload is set.
TEST_F(IconServiceTest, EachFormIsDecodedOnceAndTheLeastRecentlyUsedSlotIsReused) {
  const fs::path path = Paint("red");
  IconFileImpl icon(W(path).GetString(), W(path).GetLength());
  // Each of the forms 1..n x 8 drawn in the colour c (a cached one keeps the
  // colour it was decoded in); the forms whose colour differs.
  auto strip = [&](int32 n, char c) {
    std::string wrong;
    for (int32 w = 1; w <= n; ++w)
      if (DrawFile(icon, w, 8, 32) != c) wrong += std::to_string(w) + " ";
    return wrong;
  };
  EXPECT_EQ('r', DrawFile(icon, 32, 32, 32));
  Paint("blue");
  EXPECT_EQ('r', DrawFile(icon, 32, 32, 32)) << "the second draw comes from the cache";
  EXPECT_EQ('b', DrawFile(icon, 48, 48, 32)) << "another size is decoded";
  Paint("lime");
  EXPECT_EQ('g', DrawFile(icon, 32, 32, 16)) << "16 bits per pixel is a form of its own";
  Paint("blue");
  EXPECT_EQ('g', DrawFile(icon, 32, 32, 16)) << "both depths kept";
  // (32 x 32 x 32 touched last: 48 x 48 is the least recently used.)
  EXPECT_EQ('r', DrawFile(icon, 32, 32, 32)) << "both depths kept";

  // 29 more forms fill the 32 slots; the 33rd takes the slot of 48 x 48.
  EXPECT_EQ("", strip(29, 'b')) << "decoded";
  ASSERT_EQ('b', DrawFile(icon, 30, 8, 32));
  Paint("yellow");
  // The 32 forms drawn last are all still cached, in their old colours...
  EXPECT_EQ('g', DrawFile(icon, 32, 32, 16)) << "kept";
  EXPECT_EQ("", strip(30, 'b')) << "kept";
  EXPECT_EQ('r', DrawFile(icon, 32, 32, 32)) << "kept";
  // ...and the least recently used one was dropped (its slot now goes to
  // 32 x 32 x 16, touched longest ago).
  EXPECT_EQ('y', DrawFile(icon, 48, 48, 32)) << "the dropped form is decoded again";

  // With reload set every draw decodes, into the same entry: no other form
  // loses its slot.
  service.reload = 1;
  EXPECT_EQ('y', DrawFile(icon, 32, 32, 32));
  Paint("blue");
  EXPECT_EQ('b', DrawFile(icon, 32, 32, 32));
  service.reload = 0;
  Paint("red");
  EXPECT_EQ('b', DrawFile(icon, 32, 32, 32)) << "the entry holds the last decode";
  EXPECT_EQ("", strip(30, 'b')) << "kept";
  EXPECT_EQ('y', DrawFile(icon, 48, 48, 32)) << "kept";
}

TEST_F(IconServiceTest, DrawingFillsTheCallersImageAndMemory) {
  // The read-only icons are 12 x 10 of #204080.
  tq7POffscreen image;
  ASSERT_TRUE(image.Create(12, 10, 32, tq7POffscreen::clrTypeRGB, 4));
  ASSERT_EQ(0, service.DrawIcon(image, IconImpl(1)));
  const uint8* p = image.GetBits() + 5 * image.GetLineSize() + 7 * 4;
  EXPECT_EQ(0x20, p[0]);
  EXPECT_EQ(0x40, p[1]);
  EXPECT_EQ(0x80, p[2]);

  // Caller memory at 24 bits with rows longer than the pixels: the padding
  // is left alone.
  const int32 row = 12 * 3 + 5;
  std::vector<uint8> mem(size_t(row) * 10, 0xAB);
  ASSERT_EQ(0, service.DrawIcon(1, mem.data(), 12, 10, 24, row));
  EXPECT_EQ(0x20, mem[size_t(9) * row + 11 * 3]);
  EXPECT_EQ(0x80, mem[size_t(9) * row + 11 * 3 + 2]);
  EXPECT_EQ(0xAB, mem[size_t(9) * row + 12 * 3]);
  EXPECT_EQ(-1, service.DrawIcon(1, mem.data(), 12, 10, 24, 12 * 3 - 1)) << "rows too short";
  EXPECT_EQ(-1, service.DrawIcon(1, nullptr, 12, 10, 24, row));

  const tq7POffscreen* cached = service.GetIconImage(IconImpl(1), 12, 10, 32);
  ASSERT_NE(nullptr, cached);
  EXPECT_EQ(32, cached->GetColorDepth());
  EXPECT_EQ(nullptr, service.GetIconImage(IconImpl(7), 12, 10, 32)) << "no such record";
  EXPECT_EQ(nullptr, service.GetIconImage(IconImpl(7), 12, 10, 32)) << "a failed decode leaves no entry";
  // The cached form is drawn again without reading the icon file.
  auto reads = ReadOnlyReads();
  EXPECT_EQ(cached, service.GetIconImage(IconImpl(1), 12, 10, 32));
  EXPECT_EQ(0u, reads->calls.load());
}

TEST_F(IconServiceTest, BitmapsOfManyPixelsAreNotKept) {
  struct Case {
    int32 w, h, format, bytesPerPixel;
    bool blend, kept;
  } cases[] = {
      {200, 100, 2, 4, false, false},  // 20,000 pixels
      {128, 128, 2, 4, false, true},   // 16,384 pixels
      {128, 128, 1, 2, false, true},
      {100, 100, 0, 3, true, true},
      {100, 100, 2, 4, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " format " + std::to_string(c.format));
    Bitmap bitmap(c.w, c.h, c.format, c.w * c.bytesPerPixel + 4);
    ASSERT_EQ(0, service.RenderIcon(bitmap, IconImpl(0), c.blend));
    {
      // A kept image is rendered again without reading the icon file.
      auto reads = ReadOnlyReads();
      Bitmap again(c.w, c.h, c.format, c.w * c.bytesPerPixel + 4);
      ASSERT_EQ(0, service.RenderIcon(again, IconImpl(0), c.blend));
      EXPECT_EQ(c.kept, reads->calls.load() == 0) << reads->calls.load() << " reads";
      EXPECT_EQ(bitmap.bytes, again.bytes);
    }
    const uint8* p = bitmap.Pixel(c.w / 2, c.h / 2, c.bytesPerPixel);
    if (c.bytesPerPixel == 2) {
      const uint16 v = uint16(p[0] | p[1] << 8);
      EXPECT_EQ(0x19EF, v) << "#1F3F7F (the stretched #204080) in 5-6-5 bits, red on top";
    } else {
      EXPECT_NEAR(0x20, p[0], 1);
      EXPECT_NEAR(0x80, p[2], 1);
    }
    EXPECT_EQ(0xAB, bitmap.Pixel(c.w - 1, c.h - 1, c.bytesPerPixel)[c.bytesPerPixel]) << "row padding untouched";
  }
}

// A file icon's colour and mask come from one decode, kept for the next
// drawing of both: the file changed in between does not show. Its natural
// size is remembered too.
TEST_F(IconServiceTest, ColourAndMaskComeFromOneDecode) {
  const fs::path png = Image("half.png", "-size 8x8 xc:'rgba(255,0,0,0.5)'");
  IconFileImpl icon(W(png).GetString(), W(png).GetLength());
  TSize size{0, 0};
  ASSERT_EQ(0, service.GetNaturalSize(size, icon));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Bitmap colour(8, 8, 1, 16), mask(8, 8, 2, 8);
    ASSERT_EQ(0, service.RenderIconWithMask(colour, mask, icon, 0));
    const uint8* c = colour.Pixel(3, 3, 2);
    EXPECT_EQ(0xF800, uint16(c[0] | c[1] << 8)) << "red in 5-6-5 bits";
    EXPECT_NEAR(128, mask.Pixel(3, 3, 1)[0], 1);
    // the file now opaque blue and larger
    Image("half.png", "-size 16x16 xc:'#0000FF'");
  }
  size = TSize{0, 0};
  ASSERT_EQ(0, service.GetNaturalSize(size, icon));
  EXPECT_EQ(8, size.width);
  EXPECT_EQ(8, size.height) << "the natural size is remembered";
  IconFileImpl fresh(W(png).GetString(), W(png).GetLength());
  Service other;
  ASSERT_EQ(0, other.GetNaturalSize(size, fresh));
  EXPECT_EQ(16, size.width) << "the file did change";
}

TEST_F(IconServiceTest, ThePublicOperationsCheckIdsPositionsAndResources) {
  const IconImpl none;  // id -1: loader type 3
  EXPECT_EQ(-4, Draw(8, 8, 32, none.GetId()));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "Icon: loader type=3 not supported!"));
  EXPECT_EQ(-4, Draw(8, 8, 32, none.GetId())) << "the failed draw left nothing to draw from";
  EXPECT_EQ(2, log->CountLevel(TQ7_LOG_ERROR, "Icon: loader type=3 not supported!"));
  TSize size{0, 0};
  EXPECT_EQ(-4, service.GetNaturalSize(size, none));
  EXPECT_EQ(-4, service.GetNaturalSize(size, IconImpl(1, 0, 0))) << "loader type 1 has no loader";

  IIcon* icon = nullptr;
  EXPECT_EQ(-15, service.GetIcon(icon, 0xFFFFFFFFu));
  EXPECT_NE(0, service.GetIcon(icon, 5)) << "no such record";
  ASSERT_EQ(0, service.GetIcon(icon, 1));
  EXPECT_EQ(1u, icon->GetId());
  icon->Release();
  EXPECT_EQ(2, service.GetIconCount());
  EXPECT_EQ(-12, service.GetIconAt(icon, 2));
  EXPECT_EQ(-12, service.GetIconAt(icon, -1));
  ASSERT_EQ(0, service.GetIconAt(icon, 1));
  EXPECT_EQ(1u, icon->GetId());
  icon->Release();

  // Removals only reach writable resources.
  EXPECT_EQ(-4, service.RemoveIcon(1u));
  EXPECT_EQ(-4, service.RemoveIcon(IconImpl(1)));
  EXPECT_EQ(-4, service.RemoveIcon(IconFileImpl(u"a.png", 5)));
  ASSERT_TRUE(service.RegisterRWResource(W(dir / "RWIcon.db")));
  EXPECT_EQ(uint32(DB::kFirstWritableResId), service.GetRWResId());
  const int32 added = service.AddIcon(PathString(Image("b.png", "-size 6x6 xc:blue")));
  ASSERT_GE(added, 0);
  EXPECT_EQ(DB::kFirstWritableResId, (uint32(added) >> 18) & 0xFFFu);
  EXPECT_EQ(3, service.GetIconCount());
  ASSERT_EQ(0, Draw(6, 6, 32, uint32(added)));
  EXPECT_EQ(0, service.RemoveIcon(IconImpl(uint32(added))));
  EXPECT_EQ(2, service.GetIconCount());
  const int32 again = service.AddIcon(PathString(Image("c.png", "-size 6x6 xc:green")));
  ASSERT_GE(again, 0);
  EXPECT_EQ(0, service.RemoveIcon(uint32(again)));
  EXPECT_EQ(2, service.GetIconCount());
}

}  // namespace
