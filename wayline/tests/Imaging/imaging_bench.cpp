// Thick-line rasterisation against cairo, and blits and pixel conversions
// against memcpy of the same rows.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/ThickLineEngine.h"
#include "Platform/TQ7Platform.h"

namespace {

// Brings the platform up and takes it down for the benchmarks that use it. The thick-line work
// area starts after the platform and shuts down before it, so the two calls in the destructor must
// mirror the constructor.
struct Platform {
  Platform() {
    tq7Platform::Init(0);
    _PThickLineShared::StartUp();
  }
  ~Platform() {
    _PThickLineShared::ShutDown();
    tq7Platform::Shutdown(0);
  }
};
// Builds the one Platform on the first call and reuses it afterwards; as a function-local static
// it is destroyed at normal program exit. Call it before creating a tq7POffscreen here.
Platform& Need() {
  static Platform p;
  return p;
}

const int32 kSize = 1024;

// A random walk of 10,000 segments that stays inside the image.
std::vector<vec2i> Walk() {
  // The fixed seed gives both line benchmarks the same walk, so their pixel counts and times can
  // be set side by side.
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> step(-40, 40);
  std::vector<vec2i> pts{vec2i(512, 512)};
  for (int i = 0; i < 10000; ++i) {
    vec2i p = pts.back() + vec2i(step(rng), step(rng));
    // Points are held to 8..1015. With a line width of 8 the stroke reaches about 4 pixels past a
    // point, so it stays inside the image and clipping does not shorten the work.
    p.x = std::min(std::max(p.x, 8), kSize - 9);
    p.y = std::min(std::max(p.y, 8), kSize - 9);
    // A step of (0, 0), or a step clamped back at the border, would repeat the last point and give
    // a segment without length. Moving x by one towards the middle avoids that and stays in range:
    // 8 becomes 9, 1015 becomes 1014.
    if (p == pts.back()) p.x += p.x < 512 ? 1 : -1;
    pts.push_back(p);
  }
  return pts;
}

// Counts the pixels of a 32-bit image whose byte 1 is not zero. That is the green byte in both the
// engine's and cairo's layout, and it skips the unused fourth byte. A partly covered edge pixel
// counts as a whole one. The image must be kSize square and start out black.
int64 Painted(const uint8* bits, int32 stride) {
  int64 n = 0;
  for (int32 y = 0; y < kSize; ++y)
    for (int32 x = 0; x < kSize; ++x) n += bits[y * stride + x * 4 + 1] != 0;
  return n;
}

void BM_ThickLineEngine(benchmark::State& state) {
  Need();
  const std::vector<vec2i> pts = Walk();
  tq7POffscreen img;
  img.Create(kSize, kSize, 32, tq7POffscreen::clrTypeBGR, 1);
  _PThickLineEngine24 engine(&img);
  engine.Link(_PThickLineShared::Get());
  engine.SetClip(recti(0, 0, kSize - 1, kSize - 1));
  // Painted counts whatever is not zero, so the rows are cleared before the one untimed draw that
  // it measures.
  std::memset(img.GetBits(), 0, size_t(img.GetLineSize()) * kSize);
  engine.DrawPolyline(pts.data(), int32(pts.size()), 8, 0x00FFFFFF);
  // A pixel crossed by several segments is counted once. The reported rate is therefore distinct
  // covered pixels per second, not pixel writes per second.
  const int64 pixels = Painted(img.GetBits(), img.GetLineSize());
  for (auto _ : state) {
    engine.DrawPolyline(pts.data(), int32(pts.size()), 8, 0x00FFFFFF);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
  state.counters["segments"] = double(pts.size() - 1);
}
BENCHMARK(BM_ThickLineEngine)->Unit(benchmark::kMillisecond);

void BM_ThickLineCairo(benchmark::State& state) {
  const std::vector<vec2i> pts = Walk();
  // Cairo hands out a new image surface with its pixels at zero, so no clearing is needed before
  // the first draw is counted.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  // cairo_stroke consumes the current path, so the whole path is rebuilt on each call and its
  // construction is part of the measured time. The flush completes pending drawing before the
  // pixels are read directly.
  auto draw = [&]() {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
    cairo_stroke(cr);
    cairo_surface_flush(surface);
  };
  draw();
  const int64 pixels = Painted(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface));
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_ThickLineCairo)->Unit(benchmark::kMillisecond);

// Blits and conversions of a 1024 x 1024 image; bytes are destination bytes.
void BM_Memcpy32(benchmark::State& state) {
  // Both buffers are written at construction, so the timed loop does not pay for first touching
  // their memory.
  std::vector<uint8> a(size_t(kSize) * kSize * 4, 1), b(a.size());
  for (auto _ : state) {
    // Copies 1024 rows of 4096 bytes, 4 MiB per iteration, as the baseline for the 32-bit blits.
    for (int32 y = 0; y < kSize; ++y) std::memcpy(&b[size_t(y) * kSize * 4], &a[size_t(y) * kSize * 4], kSize * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64(a.size()));
}
BENCHMARK(BM_Memcpy32);

// Times one full-image blit. A negative mode selects Blit32 with a factor of 0.5; other values go
// to Blit as they are. The destination is always BGR, so an RGB source is what makes a run a
// channel swap.
void Blit(benchmark::State& state, int32 srcDepth, int32 srcType, int32 dstDepth, int32 mode) {
  Need();
  tq7POffscreen src, dst;
  src.Create(kSize, kSize, srcDepth, srcType, 1);
  dst.Create(kSize, kSize, dstDepth, tq7POffscreen::clrTypeBGR, 1);
  std::memset(src.GetBits(), 0x7F, size_t(src.GetLineSize()) * kSize);
  std::memset(dst.GetBits(), 0, size_t(dst.GetLineSize()) * kSize);
  for (auto _ : state) {
    if (mode < 0) {
      dst.Blit32(0, 0, kSize, kSize, src, 0, 0, 0.5f);
    } else {
      dst.Blit(0, 0, kSize, kSize, src, 0, 0, mode);
    }
    benchmark::ClobberMemory();
  }
  // Counts destination rows, so the 24 to 32 bit run is credited with 4 bytes per pixel although
  // it reads 3.
  state.SetBytesProcessed(state.iterations() * int64(dst.GetLineSize()) * kSize);
}
void BM_Blit32Copy(benchmark::State& s) { Blit(s, 32, tq7POffscreen::clrTypeBGR, 32, 0); }
void BM_Blit32Swap(benchmark::State& s) { Blit(s, 32, tq7POffscreen::clrTypeRGB, 32, 0); }
void BM_Blit32Keyed(benchmark::State& s) { Blit(s, 32, tq7POffscreen::clrTypeBGR, 32, 1); }
void BM_Blit24To32(benchmark::State& s) { Blit(s, 24, tq7POffscreen::clrTypeBGR, 32, 0); }
void BM_Blit16Swap(benchmark::State& s) { Blit(s, 16, tq7POffscreen::clrTypeRGB, 16, 0); }
void BM_Blit32Alpha(benchmark::State& s) { Blit(s, 32, tq7POffscreen::clrTypeBGR, 32, -1); }
BENCHMARK(BM_Blit32Copy);
BENCHMARK(BM_Blit32Swap);
BENCHMARK(BM_Blit32Keyed);
BENCHMARK(BM_Blit24To32);
BENCHMARK(BM_Blit16Swap);
BENCHMARK(BM_Blit32Alpha);

// Times CopyFrom between depths. The source is always RGB, and swap makes the destination BGR.
void Convert(benchmark::State& state, int32 srcDepth, int32 dstDepth, bool swap) {
  Need();
  tq7POffscreen src, dst;
  src.Create(kSize, kSize, srcDepth, tq7POffscreen::clrTypeRGB, 1);
  // One byte value throughout gives a uniform image: 0x5A5A5A per pixel at 24 bits, index 0x5A at
  // 8 bits.
  std::memset(src.GetBits(), 0x5A, size_t(src.GetLineSize()) * kSize);
  const int32 type = swap ? tq7POffscreen::clrTypeBGR : tq7POffscreen::clrTypeRGB;
  // This first conversion gives dst its size and depth outside the timed loop; GetLineSize below
  // also relies on dst being set up.
  dst.CopyFrom(src, tq7POffscreen::ptMemory, dstDepth, false, nullptr, type, 1);
  for (auto _ : state) {
    dst.CopyFrom(src, tq7POffscreen::ptMemory, dstDepth, false, nullptr, type, 1);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64(dst.GetLineSize()) * kSize);
}
void BM_Convert24To32Swap(benchmark::State& s) { Convert(s, 24, 32, true); }
void BM_Convert32To32(benchmark::State& s) { Convert(s, 32, 32, false); }
void BM_Convert16To32(benchmark::State& s) { Convert(s, 16, 32, false); }
void BM_Convert32To16(benchmark::State& s) { Convert(s, 32, 16, true); }
void BM_Convert8To24(benchmark::State& s) { Convert(s, 8, 24, false); }
void BM_Convert32To8(benchmark::State& s) { Convert(s, 32, 8, false); }
BENCHMARK(BM_Convert24To32Swap);
BENCHMARK(BM_Convert32To32);
BENCHMARK(BM_Convert16To32);
BENCHMARK(BM_Convert32To16);
BENCHMARK(BM_Convert8To24);
BENCHMARK(BM_Convert32To8);

}  // namespace

BENCHMARK_MAIN();
