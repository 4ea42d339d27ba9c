// Textures from encoded images: BMP (8, 16, 24, 32 bits, bottom-up and
// top-down, plain and bit-field), TGA (raw and run-length), PNG (RGB and
// paletted, which becomes RGB without the paletted extension), JPEG and GIF, from
// streams and from the resource folder, with texels read back; a texture
// atlas on the renderer.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <iterator>
#include <random>

#include "Platform/Streams/MemStream.h"
#include "Platform/System.h"
#include "graphics_fixture.h"

using testing_graphics::GraphicsTest;

namespace {

// The 4 x 2 test picture, RGB.
const uint8 kPicture[2][4][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}},
                                 {{0, 0, 0}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}}};
// All the encoders and checks share these sizes and index the picture as [y][x], with row 0 at the
// top. The checks read pixels at fixed spots, so the picture and these constants must change
// together.
const int PW = 4, PH = 2;

// Low byte first, as BMP and TGA headers store their numbers: 0x07E0 becomes E0 07. Put32 relies
// on this by writing its low half first.
void Put16(std::vector<uint8_t>& v, uint32 x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); }
void Put32(std::vector<uint8_t>& v, uint32 x) { Put16(v, x & 0xFFFF); Put16(v, x >> 16); }

// Builds the file in memory in file order: 14-byte file header, 40-byte info header, optional
// masks, optional palette, rows.
std::vector<uint8_t> MakeBMP(int bits, bool topDown, bool bitFields) {
  std::vector<uint8_t> pal;
  // One palette entry per pixel, in blue, green, red, zero order. The pixel at x, y later stores y
  // * PW + x, so index 5 is row 1, column 1, which is yellow.
  if (bits == 8)
    for (int y = 0; y < PH; ++y)
      for (int x = 0; x < PW; ++x) {
        const uint8* c = kPicture[y][x];
        pal.push_back(c[2]); pal.push_back(c[1]); pal.push_back(c[0]); pal.push_back(0);
      }
  const uint32 masks = bitFields ? 12 : 0;
  // Where the rows begin: 54 for a plain 24-bit file, 66 with bit-field masks, 54 + 32 = 86 with
  // the eight-entry palette.
  const uint32 offset = 14 + 40 + masks + uint32(pal.size());
  // BMP rows are padded to four bytes. At width 4 each depth already fits (4, 8, 12 or 16 bytes),
  // so the padding loop below adds nothing unless PW changes.
  const uint32 stride = (PW * bits / 8 + 3) & ~3u;
  std::vector<uint8_t> f = {'B', 'M'};
  Put32(f, offset + stride * PH);
  Put32(f, 0);
  Put32(f, offset);
  Put32(f, 40);
  Put32(f, PW);
  // A negative height marks a top-down file; the cast stores -2 as 0xFFFFFFFE.
  Put32(f, uint32(topDown ? -PH : PH));
  Put16(f, 1);
  Put16(f, uint32(bits));
  // Compression 3 says that three channel masks follow the info header; 0 means plain pixels.
  Put32(f, bitFields ? 3 : 0);
  for (int i = 0; i < 5; ++i) Put32(f, 0);
  if (bitFields) {
    if (bits == 16) { Put32(f, 0xF800); Put32(f, 0x07E0); Put32(f, 0x001F); }
    else { Put32(f, 0x00FF0000); Put32(f, 0x0000FF00); Put32(f, 0x000000FF); }
  }
  f.insert(f.end(), pal.begin(), pal.end());
  for (int r = 0; r < PH; ++r) {
    // Bottom-up files store the last picture row first, so r = 0 takes y = 1.
    const int y = topDown ? r : PH - 1 - r;
    const size_t start = f.size();
    for (int x = 0; x < PW; ++x) {
      const uint8* c = kPicture[y][x];
      if (bits == 8) f.push_back(uint8_t(y * PW + x));
      else if (bits == 24) { f.push_back(c[2]); f.push_back(c[1]); f.push_back(c[0]); }
      else if (bits == 16) {
        // With masks, green has six bits (5-6-5); without them the layout is 5-5-5. A full red of
        // 255 becomes 31, which lands at 0xF800 in the masked form.
        Put16(f, bitFields ? uint32((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3)
                           : uint32((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | c[2] >> 3));
      } else {
        // Written low byte first, this gives blue, green, red, alpha in the file.
        Put32(f, uint32(c[2] | c[1] << 8 | c[0] << 16) | 0xFF000000u);  // opaque
      }
    }
    while ((f.size() - start) % 4) f.push_back(0);
  }
  return f;
}

std::vector<uint8_t> MakeTGA(int bits, bool rle) {
  // The first 12 of 18 header bytes: no id field, no colour map, image type 10 for run-length or 2
  // for raw true colour, then zeros for the colour map and origin.
  std::vector<uint8_t> f = {0, 0, uint8_t(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(f, PW);
  Put16(f, PH);
  f.push_back(uint8_t(bits));
  f.push_back(0);  // bottom-up
  for (int r = 0; r < PH; ++r) {
    const int y = PH - 1 - r;
    for (int x = 0; x < PW; ++x) {
      const uint8* c = kPicture[y][x];
      // The high bit of a packet byte chooses repeat or raw, and the low seven bits hold the count
      // minus one, so 0x00 precedes each pixel.
      if (rle) f.push_back(0x00);  // a raw packet of one pixel
      f.push_back(c[2]); f.push_back(c[1]); f.push_back(c[0]);
      if (bits == 32) f.push_back(255);
    }
  }
  return f;
}

struct Buffer {
  std::vector<uint8_t> bytes;
};
// libpng calls this repeatedly with pieces of the file. The io pointer is the Buffer given to
// png_set_write_fn, which must live until writing ends.
void PngWrite(png_structp png, png_bytep d, png_size_t n) {
  auto* b = static_cast<Buffer*>(png_get_io_ptr(png));
  b->bytes.insert(b->bytes.end(), d, d + n);
}
// Memory needs no flushing, but the function is still passed: with a null one libpng falls back to
// its default, which treats the io pointer as a FILE.
void PngFlush(png_structp) {}

std::vector<uint8_t> MakePNG(bool paletted) {
  Buffer out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, PW, PH, 8, paletted ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[8];
  if (paletted) {
    // Same order as the BMP palette, so a row byte of y * PW + x finds its own colour.
    for (int i = 0; i < 8; ++i) {
      const uint8* c = kPicture[i / PW][i % PW];
      palette[i] = png_color{c[0], c[1], c[2]};
    }
    png_set_PLTE(png, info, palette, 8);
  }
  png_write_info(png, info);
  for (int y = 0; y < PH; ++y) {
    // Sized for RGB; a paletted row uses just the first PW bytes.
    uint8_t row[PW * 3];
    for (int x = 0; x < PW; ++x) {
      if (paletted) row[x] = uint8_t(y * PW + x);
      else std::memcpy(row + 3 * x, kPicture[y][x], 3);
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out.bytes;
}

// A JPEG of the picture scaled up 8 times (flat 8 x 8 blocks).
std::vector<uint8_t> MakeJPEG() {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer itself. mem and size are final only after
  // jpeg_finish_compress, and the buffer is the caller's to free.
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = PW * 8;
  c.image_height = PH * 8;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  // The defaults store chroma at half resolution, which would blend neighbouring colours. Factors
  // of 1 keep each 8 x 8 block flat. This must follow jpeg_set_defaults, which sets the factors.
  c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(PW * 8 * 3);
  while (c.next_scanline < c.image_height) {
    // Scanlines 0 to 7 repeat picture row 0 and 8 to 15 row 1; likewise x = 31 takes column 3.
    for (int x = 0; x < PW * 8; ++x) std::memcpy(&row[3 * x], kPicture[c.next_scanline / 8][x / 8], 3);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&c);
  // jpeg_destroy_compress leaves this buffer alone, so it is freed here, after the copy.
  free(mem);
  return out;
}

class ImageTextureTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    MakeRenderer();
  }
  // Returns the texture id, or 0xFFFFFFFF when the load is refused. The stream reads from bytes,
  // which outlives it here. Nearest filtering keeps enlarged texels from mixing.
  uint32 FromBytes(std::vector<uint8_t> bytes, EImageFileType type, uint32 bpp) {
    tq7PBinMem stream(bytes.data(), uint32(bytes.size()));
    CRenderer::TTextureParam p;
    p.minFilter = p.magFilter = GL_NEAREST;
    return renderer->LoadTextureFromStream(stream, type, bpp, p, ETO_Engine);
  }
  // Draws the texture 8 times enlarged and compares each texel's centre.
  void ExpectPicture(uint32 id, int tolerance, const std::string& what) {
    // A failed assertion leaves only this helper; the calling test goes on to its next image.
    ASSERT_NE(0xFFFFFFFFu, id) << what;
    renderer->BeginFrame();
    renderer->Set2DMode(true);
    renderer->SetColor(0xFFFFFFFFu, true);
    renderer->DrawTexture(recti(0, 0, PW * 8, PH * 8), id);
    Read();
    for (int y = 0; y < PH; ++y)
      for (int x = 0; x < PW; ++x) {
        // Each texel covers 8 x 8 pixels, so texel 3 is read at x = 28, well away from its edges.
        const uint32 c = At(x * 8 + 4, y * 8 + 4);
        // Pixels read back hold red in the lowest byte, so k = 0, 1, 2 matches the picture's RGB
        // order.
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(int(kPicture[y][x][k]), int(c >> (8 * k) & 0xFF), tolerance) << what << " texel " << x << "," << y;
      }
  }
};

}  // namespace

TEST_F(ImageTextureTest, BitmapFilesOfEveryDepth) {
  struct Case {
    int bits;
    bool topDown, bitFields;
    uint32 bpp;
  } cases[] = {{24, false, false, 0}, {24, true, false, 32}, {32, false, false, 32}, {32, false, true, 24},
               {16, false, true, 24},  {16, true, true, 32},  {8, false, false, 24}};
  // The requested depth often differs from the file's, so conversion is tested along with
  // decoding.
  for (const Case& c : cases) {
    const std::string what = "BMP " + std::to_string(c.bits) + (c.topDown ? " top-down" : "") +
                             (c.bitFields ? " bit fields" : "") + " as " + std::to_string(c.bpp);
    // 5- and 6-bit fields widen by a shift (255 becomes 248).
    ExpectPicture(FromBytes(MakeBMP(c.bits, c.topDown, c.bitFields), EIFT_BMP, c.bpp), c.bits == 16 ? 7 : 0, what);
  }
  std::vector<uint8_t> bad = MakeBMP(24, false, false);
  // Byte 30 is the low byte of the compression field: 14 bytes of file header plus 16 into the
  // info header.
  bad[30] = 1;  // run-length compression is not read
  EXPECT_EQ(0xFFFFFFFFu, FromBytes(bad, EIFT_BMP, 0));
  bad = MakeBMP(24, false, false);
  // The file shrinks from 78 to 73 bytes, leaving 7 of the last row's 12.
  bad.resize(bad.size() - 5);  // rows cut short
  EXPECT_EQ(0xFFFFFFFFu, FromBytes(bad, EIFT_BMP, 0));
}

TEST_F(ImageTextureTest, TargaRawAndRunLength) {
  ExpectPicture(FromBytes(MakeTGA(24, false), EIFT_TGA, 0), 0, "TGA 24 raw");
  ExpectPicture(FromBytes(MakeTGA(32, true), EIFT_TGA, 32), 0, "TGA 32 run-length packets");
  // One repeat packet per row (packets do not run across rows).
  std::vector<uint8_t> f = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, PW, 0, PH, 0, 24, 0,
                            0x80 | (PW - 1), 0, 0, 255, 0x80 | (PW - 1), 0, 0, 255};
  // The packet byte 0x80 | 3 repeats the one blue, green, red pixel after it four times, filling a
  // row.
  const uint32 id = FromBytes(f, EIFT_TGA, 0);
  ASSERT_NE(0xFFFFFFFFu, id);
  renderer->BeginFrame();
  renderer->Set2DMode(true);
  renderer->SetColor(0xFFFFFFFFu, true);
  renderer->DrawTexture(recti(0, 0, PW * 8, PH * 8), id);
  Read();
  // 4 x 2 texels of 64 pixels each make 512.
  EXPECT_EQ(PW * PH * 64, CountColor(0xFF0000FFu)) << "all red";
  f.pop_back();  // the packet's colour cut short
  EXPECT_EQ(0xFFFFFFFFu, FromBytes(f, EIFT_TGA, 0));
}

TEST_F(ImageTextureTest, PngAndJpeg) {
  ExpectPicture(FromBytes(MakePNG(false), EIFT_PNG, 0), 0, "PNG RGB");
  // The next expectation holds only without the paletted extension, so the test stops here if it
  // is present.
  ASSERT_FALSE(renderer->IsExtensionSupported(1));
  ExpectPicture(FromBytes(MakePNG(true), EIFT_PNG, 8), 0, "paletted PNG as RGB");
  // JPEG is lossy even at quality 100, hence the tolerance.
  ExpectPicture(FromBytes(MakeJPEG(), EIFT_JPEG, 0), 6, "JPEG");
  // Valid files under the wrong type must be refused: the type argument decides, not the content.
  EXPECT_EQ(0xFFFFFFFFu, FromBytes(MakePNG(false), EIFT_JPEG, 0)) << "not a JPEG";
  EXPECT_EQ(0xFFFFFFFFu, FromBytes(MakeJPEG(), EIFT_GIF, 0)) << "not a GIF";
}

TEST_F(ImageTextureTest, GifFromNetpbm) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / "gif_texture";
  fs::create_directories(dir);
  {
    // The enclosing block closes the stream, so the file is complete before the converter reads
    // it.
    std::ofstream ppm(dir / "pic.ppm", std::ios::binary);
    ppm << "P6\n" << PW << " " << PH << "\n255\n";
    // The array is already packed RGB from the top row down, just as a P6 body needs.
    ppm.write(reinterpret_cast<const char*>(kPicture), sizeof kPicture);
  }
  const std::string cmd = "ppmtogif '" + (dir / "pic.ppm").string() + "' > '" + (dir / "pic.gif").string() +
                          "' 2>/dev/null";
  // Needs ppmtogif on the path; without it the test fails here.
  ASSERT_EQ(0, std::system(cmd.c_str()));
  std::ifstream in(dir / "pic.gif", std::ios::binary);
  std::vector<uint8_t> gif((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(gif.size(), 6u);
  ExpectPicture(FromBytes(gif, EIFT_GIF, 0), 0, "GIF");
  // A GIF opens with a 6-byte signature and a 7-byte screen descriptor, so 10 bytes end inside the
  // latter.
  gif.resize(10);  // the screen descriptor cut short
  EXPECT_EQ(0xFFFFFFFFu, FromBytes(gif, EIFT_GIF, 0));
}

TEST_F(ImageTextureTest, AtlasOnTheRendererStartsEmptyAndTakesUploads) {
  const int textures = testing_graphics::LiveGLTextures();
  uint32 made = CTextureAtlas::kNoTexture;
  {
    CTextureAtlas atlas(renderer->GetAtlasHost(), 64, 32, 0x4200);
    recti a, b;
    ASSERT_TRUE(atlas.Allocate(20, 8, a));
    // Kept for two checks: that the second block shares this texture, and that it is gone once the
    // atlas is.
    made = atlas.GetTexture();
    ASSERT_TRUE(atlas.Allocate(10, 4, b));
    ASSERT_NE(CTextureAtlas::kNoTexture, atlas.GetTexture());
    EXPECT_EQ(made, atlas.GetTexture()) << "one texture for both blocks";
    EXPECT_EQ(textures + 1, testing_graphics::LiveGLTextures());
    std::vector<uint8_t> patch(size_t(b.Width()) * b.Height() * 4);
    for (size_t i = 0; i < patch.size(); i += 4) {
      patch[i] = 0x20;
      patch[i + 1] = 0xC0;
      patch[i + 2] = 0x60;
      patch[i + 3] = 0xFF;
    }
    // UpdateTextureRect takes no texture id, so the atlas texture must be made active first.
    renderer->SetActiveTexture(atlas.GetTexture());
    ASSERT_TRUE(renderer->UpdateTextureRect(b, 0x4200, patch.data()));
    renderer->BeginFrame();
    renderer->Set2DMode(true);
    renderer->SetColor(0xFFFFFFFFu, true);
    // Drawn at its own size, so screen pixel x, y shows atlas texel x, y.
    renderer->DrawTexture(recti(0, 0, 64, 32), atlas.GetTexture());
    Read();
    const uint32 patchColor = 0xFF60C020u;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool inB = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
        if (inB) {
          ASSERT_EQ(patchColor, At(x, y)) << x << "," << y;
        }
      }
    // Every pixel of b was matched above, so an equal total means the colour appears nowhere else.
    EXPECT_EQ(b.Width() * b.Height(), CountColor(patchColor)) << "the rest of the atlas is empty";
    EXPECT_EQ(0u, At(a.left + 1, a.top + 1) & 0xFFFFFFu) << "zero-filled texels";
  }
  // Runs after the block has destroyed the atlas; the texture is checked only once pending objects
  // are released.
  renderer->GetTextureManager()->ReleasePendingObjects();
  EXPECT_FALSE(glIsTexture(made)) << "the atlas deletes its texture";
  EXPECT_EQ(textures, testing_graphics::LiveGLTextures());
}

TEST_F(ImageTextureTest, ResourceFolderFiles) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(::testing::TempDir()) / "res_root";
  fs::create_directories(root / "Data" / "Res");
  std::vector<uint8_t> png = MakePNG(true);
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded.
  std::ofstream(root / "Data" / "Res" / "pic.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                              std::streamsize(png.size()));
  const std::string r = root.string();
  std::u16string wroot(r.begin(), r.end());
  ASSERT_NE(nullptr, tq7PSystem::Get());
  tq7PSystem::Get()->SetPaths(wroot.c_str(), uint32(wroot.size()), false, nullptr, 0, false);
  // On success the handler extends folder to the full path and returns 1; on a miss it returns 0
  // and leaves folder as it was. The two are joined without a separator, so folder must already
  // end in one.
  tq7PSystem::SetFindFileHandler([](tq7PWString& folder, const wchar* name) -> int32 {
    tq7PAString f(static_cast<const wchar*>(folder)), n(name);
    const std::string path = std::string(static_cast<const char*>(f)) + static_cast<const char*>(n);
    if (!std::filesystem::exists(path)) return 0;
    folder.Append(name);
    return 1;
  });
  CRenderer::TTextureParam p;
  p.minFilter = p.magFilter = GL_NEAREST;
  ExpectPicture(renderer->LoadTextureFromFile(tq7PWString(u"pic.png"), EIFT_PNG, 8, p, ETO_Engine), 0, "file");
  EXPECT_EQ(0xFFFFFFFFu, renderer->LoadTextureFromFile(tq7PWString(u"missing.png"), EIFT_PNG, 0, p, ETO_Engine));
  // The handler is static, so it is removed to keep it from serving later tests.
  tq7PSystem::SetFindFileHandler(nullptr);
}

TEST_F(ImageTextureTest, DamagedImagesNeverCrashTheDecoders) {
  // Valid files with bytes flipped and cut at random places: every load
  // either makes a texture or refuses; the sanitizer builds check memory.
  std::mt19937 rng(99);
  // Each seed is a valid file; the fixed generator seed makes the same damage on every run.
  const std::vector<std::pair<EImageFileType, std::vector<uint8_t>>> seeds = {
      {EIFT_BMP, MakeBMP(8, false, false)}, {EIFT_BMP, MakeBMP(16, true, true)}, {EIFT_TGA, MakeTGA(32, true)},
      {EIFT_PNG, MakePNG(true)},            {EIFT_JPEG, MakeJPEG()}};
  const int textures = testing_graphics::LiveGLTextures();
  int made = 0, refused = 0;
  for (const auto& seed : seeds) {
    for (int i = 0; i < 60; ++i) {
      std::vector<uint8_t> bytes = seed.second;
      const int flips = 1 + int(rng() % 4);
      for (int k = 0; k < flips; ++k) bytes[rng() % bytes.size()] ^= uint8_t(1u << (rng() % 8));
      // Every third round also cuts the file, to between one byte and its full length, never to
      // nothing.
      if (i % 3 == 0) bytes.resize(rng() % bytes.size() + 1);
      const uint32 id = FromBytes(bytes, seed.first, i % 2 ? 32 : 0);
      (id == 0xFFFFFFFFu ? refused : made)++;
    }
  }
  // Proves that the damage is sometimes bad enough to be refused.
  EXPECT_GT(refused, 0);
  // Five seeds with 60 rounds each.
  EXPECT_EQ(300, made + refused);
  // A refused load must leave no texture behind, so the count grows only by the successful ones.
  EXPECT_EQ(textures + made, testing_graphics::LiveGLTextures()) << "every id handed out is a texture";
}
