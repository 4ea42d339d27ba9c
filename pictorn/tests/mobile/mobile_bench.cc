// CopyBuffer between layouts on a 12-megapixel image against memcpy of the
// same bytes, and DecodePng of look-up-table images against libpng's
// simplified read.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "editing/mobile/pixel_bytes.h"
#include "editing/mobile/png_decoder.h"
#include "png_fixtures.h"

namespace {

using orvane_editing_mobile::PixelBytes;

// 12,000,000 pixels: 36 MB per buffer with 3 channels, 48 MB with 4.
constexpr int kWidth = 4000, kHeight = 3000;

// The three benchmark arguments are the source layout, the destination layout and the channel
// count, in the order of the names given at registration.
void BM_CopyBuffer(benchmark::State& state) {
  const auto from = static_cast<PixelBytes::Layout>(state.range(0));
  const auto to = static_cast<PixelBytes::Layout>(state.range(1));
  const int channels = static_cast<int>(state.range(2));
  PixelBytes source(from), destination(to);
  source.InitFromDimensions(kWidth, kHeight, channels, 1);
  destination.InitFromDimensions(kWidth, kHeight, channels, 1);
  // Touch both blocks first so that page faults stay out of the timing.
  std::memset(source.buffer.host, 7, static_cast<size_t>(source.buffer.stride[3]));
  std::memset(destination.buffer.host, 0, static_cast<size_t>(destination.buffer.stride[3]));
  for (auto _ : state) {
    orvane_editing_mobile::CopyBuffer(&source.buffer, &destination.buffer);
    // Makes the compiler treat the written memory as observed, so it cannot drop the copy.
    benchmark::ClobberMemory();
  }
  // The 64-bit factor keeps the product from overflowing an int: at 36,000,000 bytes per pass, 60
  // passes already exceed 2^31.
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * channels);
}
// Pairs with equal layouts show the plain copying cost; the mixed pairs add the reordering of
// samples.
BENCHMARK(BM_CopyBuffer)
    ->ArgNames({"from", "to", "channels"})
    ->Args({PixelBytes::kPlanar, PixelBytes::kPlanar, 3})
    ->Args({PixelBytes::kChunky, PixelBytes::kChunky, 4})
    ->Args({PixelBytes::kPlanar, PixelBytes::kChunky, 3})
    ->Args({PixelBytes::kChunky, PixelBytes::kPlanar, 3})
    ->Args({PixelBytes::kChunky, PixelBytes::kPlanar, 4})
    ->Args({PixelBytes::kPlanarRows, PixelBytes::kChunky, 3})
    ->Unit(benchmark::kMillisecond);

// The baseline: its arguments 3 and 4 are bytes per pixel, matching the channel counts above.
void BM_Memcpy(benchmark::State& state) {
  const size_t bytes = size_t{kWidth} * kHeight * static_cast<size_t>(state.range(0));
  // Both vectors are filled on construction, so their pages are already mapped when timing starts.
  std::vector<uint8_t> a(bytes, 7), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Memcpy)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// Encoded once, on first use, and shared, so both decoders read identical bytes.
const std::string& LutPng() {
  static const std::string bytes = pictorn_test::EncodePng(pictorn_test::LookupTableImage(5));
  return bytes;
}

void BM_DecodePng(benchmark::State& state) {
  unsigned w, h;
  std::vector<uint8_t> rgba;
  for (auto _ : state) {
    orvane_editing_mobile::DecodePng(LutPng(), &w, &h, &rgba);
    benchmark::DoNotOptimize(rgba.data());
  }
}
BENCHMARK(BM_DecodePng);

void BM_LibpngSimplifiedRead(benchmark::State& state) {
  std::vector<uint8_t> rgba;
  for (auto _ : state) {
    png_image image;
    // libpng requires a zeroed structure with the version set before the read begins.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, LutPng().data(), LutPng().size());
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it: four bytes per pixel for RGBA.
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows; no background is needed because the output
    // keeps its alpha.
    png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
    benchmark::DoNotOptimize(rgba.data());
  }
}
BENCHMARK(BM_LibpngSimplifiedRead);

}  // namespace

BENCHMARK_MAIN();
