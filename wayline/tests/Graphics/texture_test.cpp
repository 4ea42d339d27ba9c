// The texture manager: the register and its memory counters, deferred
// deletion, the bind cache, buffers, PVR containers (ETC1 for real, PVRTC
// refused by Mesa and checked through the recorder), bitmaps and paletted
// blocks.
#include <png.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "Platform/Imaging/TextureAtlas.h"
#include "Platform/Streams/MemStream.h"
#include "graphics_fixture.h"

using testing_graphics::GraphicsTest;
using testing_support::GLRecorder;

namespace {

// A PVR container: 52-byte header and data.
std::vector<uint8_t> MakePVR(uint32 w, uint32 h, uint32 flags, uint32 bpp, const std::vector<uint8_t>& data,
                             int64 sizeField = -1) {
  // Header fields that are not written below stay zero, because the whole buffer starts zeroed.
  std::vector<uint8_t> out(52 + data.size(), 0);
  auto put = [&out](size_t at, uint32 v) {
    // Values go out byte by byte, lowest first, so the file is little-endian on any host: 0x800C
    // becomes 0C 80 00 00.
    for (int k = 0; k < 4; ++k) out[at + k] = uint8_t(v >> (8 * k));
  };
  put(0, 52);
  // Height comes before width in the header. Swapping the two would go unnoticed with the square
  // pictures used here, but not in the zero-width case.
  put(4, h);
  put(8, w);
  put(16, flags);
  // A negative sizeField stores the true data length; any other value is written as given, so a
  // test can claim 4096 bytes over 128 real ones.
  put(20, sizeField < 0 ? uint32(data.size()) : uint32(sizeField));
  put(24, bpp);
  std::copy(data.begin(), data.end(), out.begin() + 52);
  return out;
}

// The bytes are taken by value, which gives the stream a writable buffer that outlives it and
// leaves the caller's vector alone.
uint32 LoadPVR(CRenderer& r, std::vector<uint8_t> bytes) {
  tq7PBinMem stream(bytes.data(), uint32(bytes.size()));
  return r.LoadTextureFromStream(stream, EIFT_PVR, 0, CRenderer::TTextureParam(), ETO_Engine);
}

bool WritePNG(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows are packed, w * 3 bytes each with no padding. The size_t cast makes the offset multiply
  // in size_t instead of int.
  for (int y = 0; y < h; ++y) png_write_row(png, const_cast<uint8_t*>(rgb.data() + size_t(y) * w * 3));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the buffered data, so a write that fails only at this point still makes the
  // function return false.
  return std::fclose(f) == 0;
}

bool ReadPNGRGB(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_read_info(png, info);
  w = int(png_get_image_width(png, info));
  h = int(png_get_image_height(png, info));
  // An RGBA file is reduced to three bytes a pixel, which is what the buffer below is sized for.
  // Grey or paletted input is not expanded, so callers should pass 8-bit RGB or RGBA files.
  png_set_strip_alpha(png);
  // This applies the alpha stripping to the row layout, so it has to follow the transform request
  // and precede the first row read.
  png_read_update_info(png, info);
  rgb.assign(size_t(w) * h * 3, 0);
  for (int y = 0; y < h; ++y) png_read_row(png, rgb.data() + size_t(y) * w * 3, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

class TextureTest : public GraphicsTest {
 protected:
  CTextureManager& Mgr() { return *renderer->GetTextureManager(); }
  // Every byte gets the fill value, alpha included. The tests rely on the size of four bytes a
  // texel: 256 x 256 counts 0.25 MB and 512 x 512 counts 1 MB. The result is 0xFFFFFFFF when the
  // load is refused.
  uint32 LoadRGBA(int w, int h, uint8 fill = 0x80) {
    CRenderer::TTextureParam p;
    p.width = w;
    p.height = h;
    std::vector<uint8> texels(size_t(w) * h * 4, fill);
    return renderer->LoadTexture(p, texels.data(), ETO_Engine);
  }
  // Draws texture id over the screen rectangle with GL_NEAREST filtering.
  void DrawNearest(uint32 id, const recti& r) {
    // The filter is not set here. Callers give the texture GL_NEAREST beforehand, through its load
    // parameters or SetTextureFilter. Starting a frame also releases textures whose deletion is
    // pending.
    renderer->BeginFrame();
    renderer->Set2DMode(true);
    renderer->SetColor(0xFFFFFFFFu, true);
    renderer->DrawTexture(r, id);
    // The pixels are fetched here, so callers can go straight on to compare them with At().
    Read();
  }
};

}  // namespace

TEST_F(TextureTest, LoadingCountsMemoryAndMakesTheTextureActive) {
  MakeRenderer();
  const uint32 id = LoadRGBA(256, 256);
  ASSERT_NE(0xFFFFFFFFu, id);
  EXPECT_EQ(id, Mgr().GetActiveTexture());
  // The frame's statistics: one texture of 256 x 256 x 4 bytes.
  renderer->BeginFrame();
  renderer->EndFrame();
  EXPECT_EQ(1, log->Count("Maximum memory used by 1 textures is 0.25 MB"));
}

TEST_F(TextureTest, DeletionWaitsForTheNextFrame) {
  MakeRenderer();
  const uint32 id = LoadRGBA(512, 512);
  GLRecorder& rec = GLRecorder::Get();
  // The recorder goes in after the load, so the calls made while loading do not enter the counts
  // below.
  rec.Install(GLRecorder::kPassThrough);
  // Loading left this texture active. Without the reset, the later SetActiveTexture(id) could be
  // answered from the bind cache, and the zero bind count would prove nothing about the failed
  // lookup.
  Mgr().ResetActiveTexture();
  uint32 name = id;
  EXPECT_TRUE(renderer->DeleteTexture(name));
  EXPECT_EQ(0xFFFFFFFFu, name) << "the caller's id is no longer a texture";
  // The first deletion overwrote the variable, so the old id is put back to show that the register
  // itself refuses a second deletion.
  name = id;
  EXPECT_FALSE(renderer->DeleteTexture(name));
  EXPECT_EQ(0xFFFFFFFFu, name);
  EXPECT_EQ(1, log->Count("CTextureManager::DeleteTexture failed to delete " + std::to_string(id) + " texture!"));
  renderer->SetActiveTexture(id);
  EXPECT_EQ(1, log->Count("CTextureManager::SetActiveTexture failed to find " + std::to_string(id) + " texture!"));
  EXPECT_EQ(0, rec.Count("glDeleteTextures"));
  EXPECT_EQ(0, rec.Count("glBindTexture"));
  // Until the next frame starts the texture's bytes still count, though the
  // register no longer holds it.
  renderer->EndFrame();
  EXPECT_EQ(1, log->Count("Maximum memory used by 0 textures is 1.00 MB"));
  EXPECT_TRUE(glIsTexture(id));
  renderer->BeginFrame();
  EXPECT_EQ(1, rec.Count("glDeleteTextures(1,p)"));
  EXPECT_FALSE(glIsTexture(id));
  // Its bytes are given back then: a texture of the same size loaded
  // afterwards reaches no new peak.
  ASSERT_NE(0xFFFFFFFFu, LoadRGBA(512, 512));
  // Had the first texture's megabyte still counted, the total would now be 2 MB and a second peak
  // line would appear.
  renderer->EndFrame();
  EXPECT_EQ(1, log->Count("Maximum memory used by"));
}

TEST_F(TextureTest, RepeatedBindsNeverReachGl) {
  MakeRenderer();
  // Loading b last leaves b active, so the first switch to a in the loop is a real change.
  const uint32 a = LoadRGBA(4, 4), b = LoadRGBA(4, 4);
  GLRecorder& rec = GLRecorder::Get();
  rec.Install(GLRecorder::kPassThrough);
  for (int i = 0; i < 10; ++i) {
    renderer->SetActiveTexture(a);
    renderer->SetActiveTexture(a);
  }
  // Of the twenty calls only the first differs from the cached id; the other nineteen stop at the
  // cache.
  EXPECT_EQ(1, rec.Count("glBindTexture"));
  renderer->SetActiveTexture(b);
  EXPECT_EQ(2, rec.Count("glBindTexture"));
  // The reset makes the manager forget which texture is bound, so b is sent again although it was
  // the last one set.
  Mgr().NotifyContextReset();
  renderer->SetActiveTexture(b);
  EXPECT_EQ(3, rec.Count("glBindTexture")) << "after a reset the first bind is sent";
}

TEST_F(TextureTest, BuffersAreBoundOnlyAsTheirOwnKind) {
  MakeRenderer();
  // A vertex buffer of 1 MB and an index buffer of 0.5 MB.
  std::vector<float> vertices(262144, 0.0f);
  // 262144 floats of 4 bytes make 1 MB and the same number of 2-byte indices makes 0.5 MB, hence
  // the 1.50 MB expected below.
  std::vector<uint16> indices(262144, 0);
  const uint32 vb = renderer->LoadVBO(EVBO_Vertex, vertices.data(), uint32(vertices.size() * 4), ETO_Engine);
  const uint32 ib = renderer->LoadVBO(EVBO_Index, indices.data(), uint32(indices.size() * 2), ETO_Engine);
  ASSERT_NE(0xFFFFFFFFu, vb);
  ASSERT_NE(0xFFFFFFFFu, ib);
  renderer->EndFrame();
  EXPECT_EQ(1, log->Count("Maximum memory used by 0 textures is 1.50 MB")) << "buffers count their sizes";
  GLRecorder& rec = GLRecorder::Get();
  rec.Install(GLRecorder::kPassThrough);
  // The id exists but belongs to an index buffer, so the lookup by kind must fail before anything
  // is bound.
  renderer->SetActiveVertexBuffer(ib);
  EXPECT_EQ(1, log->Count("CTextureManager::SetActiveVertexBuffer failed to find " + std::to_string(ib) + " vertex buffer!"));
  EXPECT_EQ(0, rec.Count("glBindBuffer"));
  renderer->SetActiveIndexBuffer(ib);
  renderer->SetActiveVertexBuffer(vb);
  // 34963 is GL_ELEMENT_ARRAY_BUFFER and 34962 is GL_ARRAY_BUFFER: each buffer must reach the
  // target of its own kind.
  EXPECT_EQ(1, rec.Count("glBindBuffer(34963," + std::to_string(ib) + ")"));
  EXPECT_EQ(1, rec.Count("glBindBuffer(34962," + std::to_string(vb) + ")"));
  uint32 id = vb;
  EXPECT_TRUE(renderer->DeleteVBO(id));
  // Unlike DeleteTexture, DeleteVBO leaves the caller's id as it was: the same variable is passed
  // again and the failure message still names vb.
  EXPECT_FALSE(renderer->DeleteVBO(id));
  EXPECT_EQ(1, log->Count("CTextureManager::DeleteVBO failed to delete " + std::to_string(vb) + " buffer!"));
  renderer->BeginFrame();
  EXPECT_EQ(1, rec.Count("glDeleteBuffers"));
  // The deleted buffer's megabyte is given back: another one reaches no new peak.
  EXPECT_NE(0xFFFFFFFFu, renderer->LoadVBO(EVBO_Vertex, vertices.data(), uint32(vertices.size() * 4), ETO_Engine));
  // The total runs 1.5 MB, then 0.5 MB after the release, then 1.5 MB again, which equals the old
  // peak and so logs nothing.
  renderer->EndFrame();
  EXPECT_EQ(1, log->Count("Maximum memory used by"));
  // Kinds other than vertex and index are refused.
  EXPECT_EQ(0xFFFFFFFFu, renderer->LoadVBO(EVBOType(2), vertices.data(), 36, ETO_Engine));
  EXPECT_EQ(1, log->Count("CreateVBO failed."));
}

TEST_F(TextureTest, StatisticsLogOnlyANewPeak) {
  MakeRenderer();
  LoadRGBA(512, 512);
  for (int i = 0; i < 5; ++i) {
    renderer->BeginFrame();
    renderer->EndFrame();
  }
  EXPECT_EQ(1, log->Count("Maximum memory used by 1 textures is 1.00 MB"));
  // The bare prefix matches a peak line whatever its numbers, so a count of one shows that the
  // four later frames stayed silent.
  EXPECT_EQ(1, log->Count("Maximum memory used by"));
  LoadRGBA(512, 512);
  renderer->BeginFrame();
  renderer->EndFrame();
  EXPECT_EQ(1, log->Count("Maximum memory used by 2 textures is 2.00 MB"));
}

TEST_F(TextureTest, PvrHeaderDecidesTheFormat) {
  // The low byte of the flags is the pixel type and 0x8000 marks alpha: 0x0C at 2 bits gives
  // 0x3020, and 0x800C gives 0x4020. The answer is -1 when type and bit count disagree, as for
  // 0x0C with 4, or when the type is not accepted, as for 0x10.
  struct Case {
    uint32 flags, bpp;
    int32 format;
  } cases[] = {{0x0C, 2, 0x3020}, {0x18, 2, 0x3020}, {0x800C, 2, 0x4020}, {0x0D, 4, 0x3040}, {0x19, 4, 0x3040},
               {0x8019, 4, 0x4040}, {0x36, 4, 0x3041}, {0x0C, 4, -1},      {0x36, 2, -1},     {0x10, 4, -1}};
  for (const Case& c : cases) EXPECT_EQ(c.format, CTextureManager::PVRFormat(c.flags, c.bpp)) << std::hex << c.flags;
}

TEST_F(TextureTest, PvrContainersWithBadNumbersAreRefusedBeforeAnyUpload) {
  MakeRenderer();
  // The number of live textures is taken first, so a refused load that leaves a generated name
  // behind shows up as a difference at the end.
  const int textures = testing_graphics::LiveGLTextures();
  GLRecorder& rec = GLRecorder::Get();
  rec.Install(GLRecorder::kPassThrough);
  const std::vector<uint8_t> etc16(128, 0);  // ETC1 16 x 16: 16 blocks of 8 bytes
  // Each case aims at a different check. For example, 16 x 16 at 4 bits needs 128 bytes, so a file
  // holding 100 is wrong even though its size field matches its data; and pixel type 0x0C goes
  // with 2 bits, not 4.
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"data size beyond the file", MakePVR(16, 16, 0x36, 4, etc16, 4096)},
      {"data size not the format's", MakePVR(16, 16, 0x36, 4, std::vector<uint8_t>(100, 0))},
      {"zero width", MakePVR(0, 16, 0x36, 4, etc16)},
      {"side above the GL maximum", MakePVR(1u << 20, 16, 0x36, 4, etc16)},
      {"pixel type with the wrong bits", MakePVR(16, 16, 0x0C, 4, etc16)},
      {"short header", std::vector<uint8_t>(30, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(0xFFFFFFFFu, LoadPVR(*renderer, c.file)) << c.what;
  // No upload at all may be recorded: the numbers have to be rejected before GL sees them, not by
  // a GL error afterwards.
  EXPECT_EQ(0, rec.Count("glCompressedTexImage2D"));
  EXPECT_EQ(textures, testing_graphics::LiveGLTextures());
}

TEST_F(TextureTest, PvrtcIsRefusedByMesaWithoutHandingOutAnId) {
  MakeRenderer();
  if (renderer->IsExtensionSupported(5)) GTEST_SKIP() << "this driver decodes PVRTC";
  const int textures = testing_graphics::LiveGLTextures();
  // Four bits a pixel: 256 x 256 / 2 = 32768 bytes. The size is right, so the refusal cannot come
  // from the size check.
  const std::vector<uint8_t> data(256 * 256 / 2, 0x55);
  EXPECT_EQ(0xFFFFFFFFu, LoadPVR(*renderer, MakePVR(256, 256, 0x0D, 4, data)));
  EXPECT_EQ(1, log->Count("LoadTexture failed."));
  EXPECT_EQ(textures, testing_graphics::LiveGLTextures()) << "the refused name is given back";
  // An error left pending would surface in some later, unrelated glGetError call.
  EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(TextureTest, PvrtcUploadMapsHeaderToTheCompressedFormat) {
  GLRecorder& rec = GLRecorder::Get();
  // The fake is installed before the renderer is made, so no upload here depends on the driver
  // knowing PVRTC.
  rec.Install(GLRecorder::kFake);
  MakeRenderer();
  // Calls made while the renderer started up are dropped, leaving only those of the two loads.
  rec.Clear();
  const std::vector<uint8_t> data4(256 * 256 / 2, 0x55), data2(256 * 256 / 4, 0x55);
  const uint32 a = LoadPVR(*renderer, MakePVR(256, 256, 0x800D, 4, data4));
  const uint32 b = LoadPVR(*renderer, MakePVR(256, 256, 0x18, 2, data2));
  EXPECT_NE(0xFFFFFFFFu, a);
  EXPECT_NE(0xFFFFFFFFu, b);
  // The first file has the alpha flag and 4 bits, giving 35842 (RGBA, 4 bits) and 32768 bytes. The
  // second has no alpha and 2 bits, giving 35841 (RGB, 2 bits) and 16384 bytes.
  EXPECT_EQ((std::vector<std::string>{"glCompressedTexImage2D(3553,0,35842,256,256,0,32768,p)",
                                      "glCompressedTexImage2D(3553,0,35841,256,256,0,16384,p)"}),
            rec.Matching("glCompressedTexImage2D"));
  // Both are registered: each binds.
  rec.Clear();
  // b is active after its load, so setting a and then b changes the binding twice and neither call
  // is absorbed by the cache.
  renderer->SetActiveTexture(a);
  renderer->SetActiveTexture(b);
  EXPECT_EQ(2, rec.Count("glBindTexture"));
  renderer->EndFrame();
  EXPECT_EQ(0, log->Count("Maximum memory used by")) << "2- and 4-bit formats count no bytes";
}

TEST_F(TextureTest, Etc1TextureMatchesTheReferenceDecoder) {
  if (std::system("command -v etc1tool >/dev/null 2>&1") != 0) GTEST_SKIP() << "etc1tool missing";
  MakeRenderer();
  ASSERT_TRUE(renderer->IsExtensionSupported(0)) << "llvmpipe offers ETC1";
  // A 16 x 16 picture with edges and gradients.
  const int S = 16;
  std::vector<uint8_t> rgb(S * S * 3);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      uint8_t* p = &rgb[(y * S + x) * 3];
      p[0] = uint8_t(x * 16);
      p[1] = uint8_t(y * 16);
      // Blue flips between 30 and 200 every four pixels, in step with ETC1's 4 x 4 blocks, while
      // red and green climb in steps of 16. A misplaced block therefore shows up clearly.
      p[2] = (x / 4 + y / 4) % 2 ? 200 : 30;
    }
  const std::string dir = ::testing::TempDir();
  ASSERT_TRUE(WritePNG(dir + "etc_in.png", S, S, rgb));
  ASSERT_EQ(0, std::system(("etc1tool " + dir + "etc_in.png --encode -o " + dir + "etc.pkm >/dev/null 2>&1").c_str()));
  ASSERT_EQ(0, std::system(("etc1tool " + dir + "etc.pkm --decode -o " + dir + "etc_ref.png >/dev/null 2>&1").c_str()));
  std::ifstream pkm(dir + "etc.pkm", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(pkm)), std::istreambuf_iterator<char>());
  // A PKM file is a 16-byte header followed by the blocks: 4 x 4 blocks of 8 bytes make 128. Only
  // the blocks are kept, since the PVR header replaces the PKM one.
  ASSERT_EQ(16u + 128u, bytes.size());
  std::vector<uint8_t> blocks(bytes.begin() + 16, bytes.end());
  std::vector<uint8_t> file = MakePVR(S, S, 0x36, 4, blocks);
  tq7PBinMem stream(file.data(), uint32(file.size()));
  CRenderer::TTextureParam param;
  param.minFilter = param.magFilter = GL_NEAREST;
  // The container form takes the default filters; set nearest afterwards.
  const uint32 id = renderer->LoadTextureFromStream(stream, EIFT_PVR, 0, param, ETO_Engine);
  ASSERT_NE(0xFFFFFFFFu, id);
  // This acts on the active texture, which is the one just loaded, so no other texture may be
  // activated in between.
  renderer->SetTextureFilter(GL_NEAREST, GL_NEAREST);
  // The picture is drawn one pixel to a texel, so screen position (x, y) shows exactly texel (x,
  // y).
  DrawNearest(id, recti(0, 0, S, S));
  int w, h;
  std::vector<uint8_t> ref;
  ASSERT_TRUE(ReadPNGRGB(dir + "etc_ref.png", w, h, ref));
  ASSERT_EQ(S, w);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      uint32 c = At(x, y);
      // Screen pixels hold red in the lowest byte, so shifting by 8 * k walks through red, green
      // and blue. The values must match exactly: both sides decode the same blocks, so the
      // encoder's losses cancel out.
      for (int k = 0; k < 3; ++k) ASSERT_EQ(ref[(y * S + x) * 3 + k], (c >> (8 * k)) & 0xFF) << x << "," << y << " " << k;
    }
}

TEST_F(TextureTest, BitmapRowsWithPaddingUploadExactly) {
  MakeRenderer();
  // 3 x 2 pixels of 24 bits: 9-byte rows padded to 12.
  tq7POffscreen bmp;
  ASSERT_TRUE(bmp.Create(3, 2, 24, tq7POffscreen::clrTypeRGB, 4));
  ASSERT_EQ(12, bmp.GetLineSize());
  const uint8 colours[2][3][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{255, 255, 0}, {0, 255, 255}, {255, 0, 255}}};
  // Rows start 12 bytes apart while their pixels fill only 9. An upload that ignored the padding
  // would shift the second row's colours.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) std::memcpy(bmp.GetBits() + y * 12 + x * 3, colours[y][x], 3);
  CRenderer::TTextureParam p;
  p.minFilter = p.magFilter = GL_NEAREST;
  const uint32 id = renderer->LoadTextureFromOffscreen(bmp, p, ETO_Engine);
  ASSERT_NE(0xFFFFFFFFu, id);
  // Each texel covers ten by ten pixels and is sampled at its centre: texel (2, 1) is read at (25,
  // 15), well away from any edge.
  DrawNearest(id, recti(0, 0, 30, 20));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const uint8* c = colours[y][x];
      EXPECT_EQ(0xFF000000u | c[0] | c[1] << 8 | c[2] << 16, At(x * 10 + 5, y * 10 + 5)) << x << "," << y;
    }
}

// A bitmap's colour type fixes its channel order: plain bitmaps hold red,
// green, blue (, alpha) in memory order, BGR bitmaps (as BMP files are read)
// blue first; 16-bit plain pixels hold red in bits 0-4, BGR ones in bits
// 11-15. Each uploads so that red is drawn red.
TEST_F(TextureTest, BitmapsOfEitherColourTypeUploadTheirChannelsInPlace) {
  MakeRenderer();
  // Channels are only 0 or 255, values that survive the trip through 5 and 6 bits unchanged, so
  // all three depths can be compared exactly.
  const uint8 colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int32 depth : {16, 24, 32})
    for (int32 type : {int32(tq7POffscreen::clrTypeRGB), int32(tq7POffscreen::clrTypeBGR)}) {
      tq7POffscreen bmp;
      ASSERT_TRUE(bmp.Create(3, 1, depth, type, 4));
      uint8* bits = bmp.GetBits();
      for (int x = 0; x < 3; ++x) {
        const uint8* c = colours[x];
        const uint8 first = type == tq7POffscreen::clrTypeBGR ? c[2] : c[0];
        const uint8 third = type == tq7POffscreen::clrTypeBGR ? c[0] : c[2];
        if (depth == 16) {
          // The first channel takes bits 0-4, green bits 5-10 and the third bits 11-15. Pure red
          // is 0x001F in a plain bitmap and 0xF800 in a BGR one; pure green is 0x07E0 in both.
          const uint16 v = uint16((first >> 3) | (c[1] >> 2) << 5 | (third >> 3) << 11);
          std::memcpy(bits + 2 * x, &v, 2);
        } else {
          uint8* px = bits + x * (depth / 8);
          px[0] = first, px[1] = c[1], px[2] = third;
          if (depth == 32) px[3] = 255;
        }
      }
      CRenderer::TTextureParam p;
      p.minFilter = p.magFilter = GL_NEAREST;
      const uint32 id = renderer->LoadTextureFromOffscreen(bmp, p, ETO_Engine);
      ASSERT_NE(0xFFFFFFFFu, id);
      DrawNearest(id, recti(0, 0, 30, 10));
      for (int x = 0; x < 3; ++x) {
        const uint8* c = colours[x];
        EXPECT_EQ(0xFF000000u | c[0] | c[1] << 8 | c[2] << 16, At(x * 10 + 5, 5))
            << "depth " << depth << " type " << type << " pixel " << x;
      }
      // DeleteTexture overwrites its argument, so it gets a copy of the constant id. The GL
      // texture itself goes when the next pass begins its frame.
      uint32 name = id;
      renderer->DeleteTexture(name);
    }
}

TEST_F(TextureTest, PalettedBitmapsBecomeAFullPaletteAndUnpaddedIndices) {
  GLRecorder& rec = GLRecorder::Get();
  rec.Install(GLRecorder::kFake);
  MakeRenderer();
  // Extension 1 is switched on by hand, so the paletted path is taken whatever the fake driver
  // reports.
  renderer->SetExtensionSupported(1);
  tq7POffscreen bmp;
  ASSERT_TRUE(bmp.Create(5, 3, 8, tq7POffscreen::clrTypeRGB, 4));
  rec.Clear();
  EXPECT_NE(0xFFFFFFFFu, renderer->LoadTextureFromOffscreen(bmp, CRenderer::TTextureParam(), ETO_Engine));
  // 783 bytes are 256 palette entries of 3 bytes (768) plus 5 x 3 indices (15). The bitmap's own
  // rows are padded to 8 bytes, so copying them whole would have given 792.
  EXPECT_EQ((std::vector<std::string>{"glCompressedTexImage2D(3553,0,35733,5,3,0,783,p)"}),
            rec.Matching("glCompressedTexImage2D"));
}

// A texture counts width x height x whole bytes per pixel of its format.
TEST_F(TextureTest, BitmapsCountWholeBytesPerPixel) {
  GLRecorder& rec = GLRecorder::Get();
  rec.Install(GLRecorder::kFake);
  const struct {
    int32 depth;
    const char* line;
  } cases[] = {{32, "Maximum memory used by 1 textures is 1.00 MB"},
               {24, "Maximum memory used by 1 textures is 0.75 MB"},
               {16, "Maximum memory used by 1 textures is 0.50 MB"},
               {8, "Maximum memory used by 1 textures is 0.25 MB"}};
  for (const auto& c : cases) {
    // Each depth needs a renderer with fresh counters. The sizes fall from 1.00 to 0.25 MB, so a
    // peak kept from the first pass would silence the later lines.
    MakeRenderer();
    renderer->SetExtensionSupported(1);
    tq7POffscreen bmp;
    ASSERT_TRUE(bmp.Create(512, 512, c.depth, tq7POffscreen::clrTypeRGB, 4));
    ASSERT_NE(0xFFFFFFFFu, renderer->LoadTextureFromOffscreen(bmp, CRenderer::TTextureParam(), ETO_Engine));
    renderer->BeginFrame();
    renderer->EndFrame();
    EXPECT_EQ(1, log->Count(c.line)) << c.depth;
  }
}

TEST_F(TextureTest, StreamsOfKindsWithoutADecoderGiveNoTexture) {
  MakeRenderer();
  const int textures = testing_graphics::LiveGLTextures();
  uint8_t junk[64] = {0};
  for (EImageFileType t : {EIFT_BMP, EIFT_JPEG, EIFT_GIF, EIFT_PNG, EIFT_TGA}) {
    tq7PBinMem stream(junk, sizeof junk);
    EXPECT_EQ(0xFFFFFFFFu, renderer->LoadTextureFromStream(stream, t, 0, CRenderer::TTextureParam(), ETO_Engine)) << t;
  }
  EXPECT_EQ(textures, testing_graphics::LiveGLTextures());
}

TEST_F(TextureTest, OwnerNamesForLogs) {
  EXPECT_STREQ("ETO_Engine(Uknown)", CTextureManager::OwnerName(0));
  EXPECT_STREQ("ETO_MapControls(Common UI)", CTextureManager::OwnerName(15));
  EXPECT_STREQ("ETO_Watermark", CTextureManager::OwnerName(16));
  // 16 is the last owner with a name of its own; 17 falls back to the name of owner 0.
  EXPECT_STREQ("ETO_Engine(Uknown)", CTextureManager::OwnerName(17));
}

TEST_F(TextureTest, DeletionsFromOtherThreadsAreSafe) {
  // Driver-less: the GL thread loads, binds and releases while a second
  // thread deletes (run under ThreadSanitizer in the sanitizer build).
  GLRecorder& rec = GLRecorder::Get();
  rec.Install(GLRecorder::kFake);
  MakeRenderer();
  std::vector<uint32> ids;
  for (int i = 0; i < 200; ++i) ids.push_back(LoadRGBA(128, 128));
  std::thread deleter([&] {
    for (uint32 id : ids) {
      uint32 copy = id;
      renderer->DeleteTexture(copy);
    }
  });
  for (int i = 0; i < 200; ++i) {
    LoadRGBA(128, 128);
    // The deleter may or may not have reached this id yet, so the bind can succeed or fail. Both
    // are acceptable and nothing is asserted here.
    renderer->SetActiveTexture(ids[size_t(i)]);
    // Pending objects are released only on this thread, the one that makes the GL calls; the other
    // thread merely queues its deletions.
    Mgr().ReleasePendingObjects();
  }
  deleter.join();
  // The deleter may queue ids after the loop's last release, so one more is needed once it has
  // been joined.
  Mgr().ReleasePendingObjects();
  // The 200 loaded last remain, 64 kB each.
  renderer->EndFrame();
  // 200 x 65536 bytes are 12.5 MB. More may have been held while the threads ran, but the figure
  // reported is the total when the frame ends.
  EXPECT_EQ(1, log->Count("Maximum memory used by 200 textures is 12.50 MB"));
}

TEST_F(TextureTest, ANameAlreadyRegisteredIsRefused) {
  GLRecorder& rec = GLRecorder::Get();
  rec.Install(GLRecorder::kFake);
  MakeRenderer();
  const uint32 first = LoadRGBA(512, 512);
  rec.nextName = first;  // the driver hands out the same name again
  // The register keeps its first entry: the second load fails and its 0.25 MB is not added to the
  // 1 MB already counted.
  EXPECT_EQ(0xFFFFFFFFu, LoadRGBA(256, 256));
  EXPECT_EQ(1, log->Count("CTextureManager::LoadTexture-failed! The texture map already contains an entry (" +
                          std::to_string(first) + ") - owner(ETO_Engine(Uknown))!"));
  renderer->EndFrame();
  EXPECT_EQ(1, log->Count("Maximum memory used by 1 textures is 1.00 MB")) << "the refused texture counts nothing";
}

namespace {

// An icon atlas on GL: its texture made at the first block, then each block
// written as a sub-rectangle in the atlas's 16-bit format.
TEST_F(TextureTest, AtlasBlocksAreWrittenAsSubRectangles) {
  MakeRenderer();
  CTextureAtlas atlas(renderer->GetAtlasHost(), 64, 32, 0x4100);
  recti a, b;
  ASSERT_TRUE(atlas.Allocate(3, 2, a));
  // The second block starts right where the first one ends, at x = 3 with no gap, so a write that
  // strays past its rectangle would damage its neighbour.
  ASSERT_TRUE(atlas.Allocate(2, 3, b));
  ASSERT_NE(CTextureAtlas::kNoTexture, atlas.GetTexture());
  // 4444 texels, rows tightly packed (3 texels: 6 bytes, not a multiple of 4)
  const uint16 red = 0xF00F, green = 0x0F0F, blue = 0x00FF, white = 0xFFFF;
  const uint16 blockA[6] = {red, green, blue, white, red, green};
  const uint16 blockB[6] = {blue, blue, white, white, green, red};
  // With GL's default row alignment of 4, each 6-byte row would be read as 8 bytes and the second
  // row would start one texel late. This block therefore checks that the upload sets the
  // alignment.
  ASSERT_TRUE(renderer->GetAtlasHost()->UpdateTexture(atlas.GetTexture(), a, 0x4100, blockA));
  ASSERT_TRUE(renderer->GetAtlasHost()->UpdateTexture(atlas.GetTexture(), b, 0x4100, blockB));
  EXPECT_EQ(recti(3, 0, 5, 3), b);
  renderer->SetActiveTexture(atlas.GetTexture());
  renderer->SetTextureFilter(GL_NEAREST, GL_NEAREST);
  DrawNearest(atlas.GetTexture(), recti(0, 0, 640, 320));  // ten pixels a texel
  // Texel centres are sampled: texel (3, 0), the first of the second block, is read at (35, 5).
  auto texel = [&](int32 x, int32 y) { return At(x * 10 + 5, y * 10 + 5); };
  // Screen pixels hold red in the lowest byte, the reverse of the 4444 texels with red in the top
  // four bits. A full 4-bit channel, 0xF, comes back as 255.
  const uint32 R = 0xFF0000FFu, G = 0xFF00FF00u, B = 0xFFFF0000u, W = 0xFFFFFFFFu;
  const uint32 expectA[2][3] = {{R, G, B}, {W, R, G}};
  for (int32 y = 0; y < 2; ++y)
    for (int32 x = 0; x < 3; ++x) EXPECT_EQ(expectA[y][x], texel(x, y)) << x << "," << y;
  const uint32 expectB[3][2] = {{B, B}, {W, W}, {G, R}};
  for (int32 y = 0; y < 3; ++y)
    for (int32 x = 0; x < 2; ++x) EXPECT_EQ(expectB[y][x], texel(3 + x, y)) << x << "," << y;
}

}  // namespace
