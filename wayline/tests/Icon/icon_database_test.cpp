// The icon database files and loaders: a read-only file built here with the
// database classes, a writable file of imported images made by ImageMagick
// (whose records are checked with ImageMagick's identify), the look-ups
// across both, decoding into images of other sizes, vector icons, and the
// natural sizes.
#include <gtest/gtest.h>

#include "../CVG/cvg_writer.h"
#include "icon_fixture.h"

namespace {

using namespace icon_test;

class IconDatabaseTest : public IconFilesTest {};

TEST_F(IconDatabaseTest, WithoutTheReadOnlyFileNothingIsFound) {
  DB::Service s;
  EXPECT_EQ(-36, s.OpenReadOnlyResource(W(dir / "missing.db")));
  EXPECT_EQ(0u, s.GetResourceCount());
  IconImpl icon(0);
  tq7POffscreen image;
  ASSERT_TRUE(image.Create(4, 4, 32, tq7POffscreen::clrTypeRGB, 4));
  EXPECT_EQ(-7, s.VerifyIcon(0));
  EXPECT_EQ(-7, s.GetIconCount());
  EXPECT_EQ(-1, s.GetIconIdAt(0));
  EXPECT_EQ(-6, s.RemoveIcon(0));
  EXPECT_EQ(-6, s.Load(image, icon));
  // A file whose table is not an icon table does not open either.
  const fs::path other = dir / "other.db";
  {
    dbDatabase db;
    ASSERT_TRUE(db.Create(W(other).GetString(), nullptr, 0));
    struct Plain : dbTable15 {
      dbrecord* GetCopyRecord() override { return nullptr; }
    } table;
    ASSERT_TRUE(table.Create(db, u"icons", 15, true, false, 0, 0, false));
    table.Close();
    ASSERT_TRUE(db.Close(true));
  }
  EXPECT_EQ(-36, s.OpenReadOnlyResource(W(other)));
  ASSERT_EQ(0, s.OpenReadOnlyResource(W(ReadOnlyFile(2))));
  EXPECT_EQ(-10, s.OpenReadOnlyResource(W(dir / "Icon.db")));
  EXPECT_EQ(2, s.GetIconCount());
  // Only the read-only file: no resource to import into.
  EXPECT_EQ(-15, Add(s, Image("a.png", "-size 8x8 xc:red"), DB::kFirstWritableResId));
}

TEST_F(IconDatabaseTest, ImportsKeepSmallFilesAndShrinkLargeImages) {
  DB::Service s;
  ASSERT_EQ(0, s.OpenReadOnlyResource(W(ReadOnlyFile(1))));
  const uint32 rw = s.RegisterResource(W(dir / "RWIcon.db"));
  ASSERT_EQ(DB::kFirstWritableResId, rw);
  const struct {
    const char* name;
    const char* spec;
    uint32 format;
    const char* identified;  // identify's "%m %wx%h" of the record
    bool sameBytes;
  } cases[] = {
      {"wide.png", "-size 600x300 xc:'rgba(255,0,0,0.5)'", DB::kFormatPng, "PNG 256x128", false},
      {"tall.jpg", "-size 300x600 gradient:blue-yellow", DB::kFormatJpeg, "JPEG 128x256", false},
      {"small.bmp", "-size 200x100 xc:green", DB::kFormatBmp, "BMP3 200x100", true},
      {"square.png", "-size 400x400 xc:'rgba(0,0,255,1)'", DB::kFormatPng, "PNG 256x256",
       false},
      // A GIF shares kind 0 with BMP: its own bytes when it fits.
      {"small.gif", "-size 30x20 xc:orange", DB::kFormatBmp, "GIF 30x20", true},
      {"wide.gif", "-size 600x100 xc:orange", DB::kFormatJpeg, "JPEG 256x42", false},
  };
  std::vector<int32> ids;
  for (const auto& c : cases) {
    const fs::path p = Image(c.name, c.spec);
    const int32 id = Add(s, p, rw);
    ASSERT_GE(id, 0) << c.name;
    EXPECT_EQ(rw, (uint32(id) >> 18) & 0xFFFu) << c.name;
    ids.push_back(id);
    uint32 format = 99;
    const std::vector<uint8> bytes = Record(s, uint32(id), format);
    EXPECT_EQ(c.format, format) << c.name;
    std::string seen = Identify(bytes, "%m %wx%h");
    if (seen.compare(0, 4, "BMP3") == 0 || seen.compare(0, 3, "BMP") == 0) seen = "BMP3" + seen.substr(seen.find(' '));
    EXPECT_EQ(c.identified, seen) << c.name;
    if (c.sameBytes) {
      EXPECT_EQ(ReadBytes(p), bytes) << c.name;
    }
    if (format == DB::kFormatJpeg) {
      EXPECT_EQ("80", Identify(bytes, "%Q")) << c.name;
    }
  }
  // Ids count up within the resource; the look-ups see them.
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(int32(rw << 18 | uint32(i)), ids[i]);
  EXPECT_EQ(0, s.VerifyIcon(uint32(ids[2])));
  EXPECT_EQ(-11, s.VerifyIcon(uint32(ids.back() + 1)));
  // A file of another kind is refused; an unreadable vector file is kept as it is.
  std::ofstream(dir / "notes.txt") << "not an image";
  EXPECT_EQ(-4, Add(s, dir / "notes.txt", rw));
  std::ofstream(dir / "SHAPE.CVG") << "not a readable vector image";
  const int32 vector = Add(s, dir / "SHAPE.CVG", rw);
  ASSERT_GE(vector, 0);
  uint32 format = 0;
  EXPECT_EQ(ReadBytes(dir / "SHAPE.CVG"), Record(s, uint32(vector), format));
  EXPECT_EQ(DB::kFormatCvg, format);
  EXPECT_EQ(-11, Add(s, dir / "gone.cvg", rw));
  // Both files as seeds of the icon database fuzz target.
  if (const char* seeds = std::getenv("ICON_DB_SEED_DIR")) {
    fs::copy_file(dir / "Icon.db", fs::path(seeds) / "readonly.db", fs::copy_options::overwrite_existing);
    fs::copy_file(dir / "RWIcon.db", fs::path(seeds) / "imports.db", fs::copy_options::overwrite_existing);
  }
}

TEST_F(IconDatabaseTest, PositionsRunThroughTheResourcesAndRemovalsKeepIndexes) {
  DB::Service s;
  ASSERT_EQ(0, s.OpenReadOnlyResource(W(ReadOnlyFile(10))));
  const uint32 rw = s.RegisterResource(W(dir / "RWIcon.db"));
  const fs::path png = Image("b.png", "-size 16x16 xc:orange");
  std::vector<int32> added;
  for (int i = 0; i < 6; ++i) added.push_back(Add(s, png, rw));
  // Index 5 removed: the next icon gets a higher one.
  ASSERT_EQ(0, s.RemoveIcon(uint32(added[5])));
  EXPECT_EQ(-11, s.VerifyIcon(uint32(added[5])));
  const int32 next = Add(s, png, rw);
  EXPECT_EQ(int32(rw << 18 | 6u), next);
  // Indexes 1 and 3 too: three remain of the first five, then the new one.
  ASSERT_EQ(0, s.RemoveIcon(uint32(added[1])));
  ASSERT_EQ(0, s.RemoveIcon(uint32(added[3])));
  EXPECT_EQ(-11, s.RemoveIcon(uint32(added[3])));
  // Icons of the read-only file stay.
  EXPECT_EQ(-4, s.RemoveIcon(3));
  EXPECT_EQ(0, s.VerifyIcon(3));
  ASSERT_EQ(14, s.GetIconCount());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(i, s.GetIconIdAt(i));
  const int32 expected[] = {added[0], added[2], added[4], next};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(expected[i], s.GetIconIdAt(10 + i)) << i;
  EXPECT_EQ(-1, s.GetIconIdAt(14));
  EXPECT_EQ(-1, s.GetIconIdAt(-1));
  // The writable file holds all of it after the service is gone.
  DB::Service again;
  ASSERT_EQ(0, again.OpenReadOnlyResource(W(dir / "Icon.db")));
  ASSERT_EQ(rw, again.RegisterResource(W(dir / "RWIcon.db")));
  EXPECT_EQ(14, again.GetIconCount());
  EXPECT_EQ(next, again.GetIconIdAt(13));
  EXPECT_EQ(int32(rw << 18 | 7u), Add(again, png, rw));
  // A second writable file comes after the first.
  const uint32 second = again.RegisterResource(W(dir / "More.db"));
  EXPECT_EQ(rw + 1, second);
  const int32 other = Add(again, png, second);
  EXPECT_EQ(int32(second << 18), other);
  EXPECT_EQ(other, again.GetIconIdAt(15));
}

TEST_F(IconDatabaseTest, RecordsDecodeAtTheSizeAndDepthAsked) {
  DB::Service s;
  ASSERT_EQ(0, s.OpenReadOnlyResource(W(ReadOnlyFile(1))));
  const uint32 rw = s.RegisterResource(W(dir / "RWIcon.db"));
  const int32 png = Add(s, Image("c.png", "-size 20x10 xc:'rgb(200,40,10)'"), rw);
  const int32 bmp = Add(s, Image("c.bmp", "-size 20x10 xc:'rgb(10,200,40)'"), rw);
  const int32 jpg = Add(s, Image("c.jpg", "-size 20x10 xc:'rgb(40,10,200)'"), rw);
  const int32 gif = Add(s, Image("c.gif", "-size 20x10 xc:'rgb(250,200,0)'"), rw);
  const struct {
    int32 id;
    uint8 r, g, b;
  } cases[] = {{png, 200, 40, 10}, {bmp, 10, 200, 40}, {jpg, 40, 10, 200}, {gif, 250, 200, 0}};
  for (const auto& c : cases) {
    for (auto [w, h, depth] : {std::tuple{20, 10, 32}, std::tuple{7, 13, 24}, std::tuple{40, 40, 32}}) {
      tq7POffscreen image;
      ASSERT_TRUE(image.Create(w, h, depth, tq7POffscreen::clrTypeRGB, 4));
      IconImpl icon(uint32(c.id));
      ASSERT_EQ(0, s.Load(image, icon)) << c.id << " " << w;
      ASSERT_EQ(w, image.GetWidth());
      ASSERT_EQ(h, image.GetHeight());
      ASSERT_EQ(depth, image.GetColorDepth());
      const uint8* px = image.GetBits() + (h / 2) * image.GetLineSize() + (w / 2) * (depth / 8);
      EXPECT_NEAR(c.r, px[0], 3) << c.id << " " << w;
      EXPECT_NEAR(c.g, px[1], 3) << c.id << " " << w;
      EXPECT_NEAR(c.b, px[2], 3) << c.id << " " << w;
    }
  }
  IconImpl missing(uint32(rw << 18 | 77u));
  tq7POffscreen image;
  ASSERT_TRUE(image.Create(4, 4, 32, tq7POffscreen::clrTypeRGB, 4));
  EXPECT_EQ(-11, s.Load(image, missing));
  // Colour and mask of a half-transparent icon.
  const int32 alpha = Add(s, Image("d.png", "-size 8x8 xc:'rgba(0,0,255,0.5)'"), rw);
  tq7POffscreen work, colour, mask;
  ASSERT_TRUE(colour.Create(8, 8, 16, tq7POffscreen::clrTypeBGR, 1));
  ASSERT_EQ(0, s.LoadWithMask(work, colour, mask, IconImpl(uint32(alpha))));
  EXPECT_EQ(8, mask.GetWidth());
  EXPECT_NEAR(128, mask.GetBits()[3 * mask.GetLineSize() + 3], 2);
}

TEST_F(IconDatabaseTest, OnlyVectorIconsHaveANaturalSize) {
  DB::Service s;
  ASSERT_EQ(0, s.OpenReadOnlyResource(W(ReadOnlyFile(1))));
  const uint32 rw = s.RegisterResource(W(dir / "RWIcon.db"));
  // The nominal size in each body kind's number coding (plain, lite, zlib),
  // read from the record's bytes.
  int32 vector = -1;
  for (int kind = 2; kind >= 0; --kind) {
    SCOPED_TRACE(kind);
    cvgtest::Writer w(kind);
    w.Size(37.6, 20.4).Rect(cvgtest::kFillBlack | cvgtest::kStrokeNone | cvgtest::kAllDefaults, 2, 2, 30, 15).Eof();
    const cvgtest::Bytes file = w.File();
    const fs::path path = dir / ("shape" + std::to_string(kind) + ".cvg");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                std::streamsize(file.size()));
    vector = Add(s, path, rw);
    ASSERT_GE(vector, 0);
    TSize size{0, 0};
    ASSERT_EQ(0, s.GetSize(size, IconImpl(uint32(vector))));
    EXPECT_EQ(38, size.width);
    EXPECT_EQ(20, size.height);
  }
  TSize size{0, 0};
  EXPECT_EQ(-4, s.GetSize(size, IconImpl(0)));
  EXPECT_EQ(-11, s.GetSize(size, IconImpl(uint32(rw << 18 | 9u))));
  // Drawn at the destination's size: the black rectangle covers the middle.
  tq7POffscreen image;
  ASSERT_TRUE(image.Create(76, 40, 32, tq7POffscreen::clrTypeRGB, 4));
  ASSERT_EQ(0, s.Load(image, IconImpl(uint32(vector))));
  const uint8* mid = image.GetBits() + 20 * image.GetLineSize() + 38 * 4;
  EXPECT_EQ(0, mid[0]);
  EXPECT_EQ(255, mid[3]);
}

TEST_F(IconDatabaseTest, FileIconsLoadFromTheirPath) {
  const fs::path p = Image("file.png", "-size 30x20 xc:'rgb(90,100,110)'");
  const tq7PWString path = W(p);
  IconFileImpl icon(path.GetString(), path.GetLength());
  CommonIconLoader loader;
  TSize size{0, 0};
  ASSERT_EQ(0, loader.GetSize(size, icon));
  EXPECT_EQ(30, size.width);
  EXPECT_EQ(20, size.height);
  tq7POffscreen image;
  ASSERT_TRUE(image.Create(15, 10, 24, tq7POffscreen::clrTypeRGB, 4));
  ASSERT_EQ(0, loader.Load(image, icon));
  EXPECT_NEAR(90, image.GetBits()[5 * image.GetLineSize() + 7 * 3], 2);
  EXPECT_EQ(-11, loader.Load(image, IconImpl(0)));
  const tq7PWString gone = W(dir / "gone.png");
  EXPECT_EQ(-11, loader.GetSize(size, IconFileImpl(gone.GetString(), gone.GetLength())));
}

}  // namespace
