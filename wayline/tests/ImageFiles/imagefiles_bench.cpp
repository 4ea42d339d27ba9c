// Loads of a 4-megapixel picture through the engine's readers against the
// libraries called directly: libpng's simplified API, a bare libjpeg
// scanline loop and giflib's DGifSlurp.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/TQ7Platform.h"

namespace {
const int kW = 2048, kH = 2048;

// Builds the inputs once: one picture saved as PNG and as JPEG in memory, and a separate palette
// picture as a GIF file.
struct Fixture {
  std::vector<uint8> png, jpg;
  std::string gifPath;
  std::u16string gifWide;
  Fixture() {
    tq7Platform::Init(0);
    tq7POffscreen img;
    img.Create(kW, kH, 32, tq7POffscreen::clrTypeRGB, 1);
    // A single pointer runs through all rows without a row step. That relies on rows of exactly
    // 2048 * 4 = 8192 bytes, which the alignment of 1 gives.
    uint8* p = img.GetBits();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x, p += 4) {
        p[0] = uint8(x);
        p[1] = uint8(y ^ x);
        p[2] = uint8((x * y) >> 8);
        p[3] = 255;
      }
    // The buffer is 40 MiB against 16 MiB of raw pixels. The size goes in as the capacity and
    // comes back as the bytes written, hence the second resize.
    png.resize(40u << 20);
    uint32 size = uint32(png.size());
    tq7SavePNGToMemory(png.data(), size, img);
    png.resize(size);
    jpg.resize(40u << 20);
    size = uint32(jpg.size());
    SaveJPGToMemory(jpg.data(), size, img, 85);
    jpg.resize(size);
    // A 256-colour GIF through giflib's encoder.
    gifPath = "/tmp/wayline_bench_" + std::to_string(getpid()) + ".gif";
    gifWide = std::u16string(gifPath.begin(), gifPath.end());
    int err;
    GifFileType* g = EGifOpenFileName(gifPath.c_str(), false, &err);
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    for (int i = 0; i < 256; ++i) map->Colors[i] = GifColorType{uint8(i), uint8(255 - i), uint8(i * 7)};
    EGifPutScreenDesc(g, kW, kH, 8, 0, map);
    EGifPutImageDesc(g, 0, 0, kW, kH, false, nullptr);
    std::vector<GifPixelType> line(kW);
    for (int y = 0; y < kH; ++y) {
      // The shift binds looser than the product, and the cast keeps the low 8 bits: at x = y =
      // 2047 it is 1091 ^ 4091 = 3000, stored as 184.
      for (int x = 0; x < kW; ++x) line[size_t(x)] = GifPixelType((x / 3 + y / 5) ^ (x * y >> 10));
      EGifPutLine(g, line.data(), kW);
    }
    // The file has to be closed before a benchmark opens it. The encoder holds its own copy of the
    // colour map, so the one made here is freed separately.
    EGifCloseFile(g, &err);
    GifFreeMapObject(map);
  }
  ~Fixture() { unlink(gifPath.c_str()); }
};
// The static is built on the first call and destroyed at normal exit, which removes the GIF file.
Fixture& F() {
  static Fixture f;
  return f;
}

void BM_EnginePng(benchmark::State& s) {
  F();  // the fixture is made before the timing
  for (auto _ : s) {
    tq7POffscreen img;
    // The 32-bit RGB target has the same four bytes per pixel that the libpng benchmark below asks
    // for.
    benchmark::DoNotOptimize(tq7LoadPNGFromMemory(F().png.data(), uint32(F().png.size()), img,
                                                  tq7POffscreen::ptMemory, 32, tq7POffscreen::clrTypeRGB, 1));
  }
}
void BM_LibpngSimplified(benchmark::State& s) {
  F();  // the fixture is made before the timing
  std::vector<uint8> out(size_t(kW) * kH * 4);
  for (auto _ : s) {
    // The simplified API expects a zeroed structure with its version set before the first call.
    png_image im{};
    im.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&im, F().png.data(), F().png.size());
    // Set after the header is read, because that step fills in the file's own format; the
    // finishing call then converts to four bytes per pixel.
    im.format = PNG_FORMAT_RGBA;
    png_image_finish_read(&im, nullptr, out.data(), 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
}
void BM_EngineJpeg(benchmark::State& s) {
  F();  // the fixture is made before the timing
  for (auto _ : s) {
    tq7POffscreen img;
    benchmark::DoNotOptimize(LoadJPGFromMemory(F().jpg.data(), uint32(F().jpg.size()), img,
                                               tq7POffscreen::ptMemory, 24, tq7POffscreen::clrTypeRGB, 1));
  }
}
void BM_BareLibjpeg(benchmark::State& s) {
  F();  // the fixture is made before the timing
  std::vector<uint8> out(size_t(kW) * kH * 3);
  for (auto _ : s) {
    jpeg_decompress_struct c;
    jpeg_error_mgr e;
    // The standard error manager ends the process on a fatal error, so the loop needs no error
    // path.
    c.err = jpeg_std_error(&e);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, F().jpg.data(), F().jpg.size());
    jpeg_read_header(&c, TRUE);
    // jpeg_read_header sets the decoding defaults, so this must come after it and before the start
    // of decompression.
    c.do_block_smoothing = TRUE;
    jpeg_start_decompress(&c);
    while (c.output_scanline < c.output_height) {
      // jpeg_read_scanlines advances output_scanline itself; the row address is derived from it,
      // at three bytes per pixel.
      JSAMPROW row = out.data() + size_t(c.output_scanline) * kW * 3;
      jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
  }
}
void BM_EngineGif(benchmark::State& s) {
  F();  // the fixture is made before the timing
  for (auto _ : s) {
    tq7POffscreen img;
    // Depth 8 keeps palette indices, the form DGifSlurp also produces, and both benchmarks open
    // the file by its path.
    benchmark::DoNotOptimize(LoadGIF(img, F().gifWide.c_str(), tq7POffscreen::ptMemory, 8,
                                     tq7POffscreen::clrTypeRGB, 1));
  }
}
void BM_GiflibSlurp(benchmark::State& s) {
  F();  // the fixture is made before the timing
  for (auto _ : s) {
    int err;
    GifFileType* g = DGifOpenFileName(F().gifPath.c_str(), &err);
    DGifSlurp(g);
    // The decoded images belong to the handle and are freed by the close below, so they are used
    // before it.
    benchmark::DoNotOptimize(g->SavedImages);
    DGifCloseFile(g, &err);
  }
}
BENCHMARK(BM_EnginePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngSimplified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineGif)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibSlurp)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
