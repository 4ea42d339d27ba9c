// Drawing a cached 32 x 32 icon through the icon service, against decoding
// its PNG record with libpng on every call.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "Icon/IconService.h"
#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/TQ7Platform.h"

namespace {

namespace fs = std::filesystem;
using namespace tq7Api;
using namespace tq7Api::Icon;

// Widens byte by byte without decoding UTF-8, so the path has to be plain ASCII.
tq7PWString W(const fs::path& p) {
  std::u16string w;
  for (char c : p.string()) w += char16_t(c);
  return tq7PWString(w.c_str());
}

// A 32 x 32 gradient as PNG bytes, made with the platform's encoder.
std::vector<uint8> PngBytes() {
  tq7POffscreen image;
  image.Create(32, 32, 32, tq7POffscreen::clrTypeRGB, 4);
  for (int32 y = 0; y < 32; ++y)
    for (int32 x = 0; x < 32; ++x) {
      // Rows are found through the line size, which may include padding. The largest value, 31 * 8
      // = 248, still fits a byte.
      uint8* p = image.GetBits() + y * image.GetLineSize() + x * 4;
      p[0] = uint8(x * 8), p[1] = uint8(y * 8), p[2] = 128, p[3] = 255;
    }
  // The raw pixels take 32 * 32 * 4 = 4096 bytes, so 64 KiB leaves ample room for the encoded
  // image.
  std::vector<uint8> out(64 * 1024);
  uint32 size = uint32(out.size());
  tq7SavePNGToMemory(out.data(), size, image);
  out.resize(size);
  return out;
}

struct Files {
  Files() {
    tq7Platform::Init(0);
    dir = fs::temp_directory_path() / ("icon_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    png = PngBytes();
    const fs::path file = dir / "icon.png";
    FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(png.data(), 1, png.size(), f);
    // Closing writes out the buffered bytes, which AddRecordFromFile needs to find on disk below.
    std::fclose(f);
    const fs::path dbPath = dir / "Icon.db";
    dbDatabase db;
    db.Create(W(dbPath).GetString(), nullptr, 0);
    DB::Table table(DB::gReadOnlyResId);
    table.Create(db, u"icons", 15, true, false, 0, 0, false);
    table.AddRecordFromFile(W(file), DB::kFormatPng);
    table.Flush();
    table.Close();
    db.Close(true);
    service = new Service();
    service->GetDbLoader().OpenReadOnlyResource(W(dbPath));
  }
  // The service goes first, since it was opened on Icon.db inside the directory being removed.
  ~Files() {
    delete service;
    fs::remove_all(dir);
  }
  fs::path dir;
  std::vector<uint8> png;
  Service* service = nullptr;
};

// Built on the first call, which both benchmarks make before their timed loops, so setup is not
// measured.
Files& Shared() {
  static Files files;
  return files;
}

void BM_DrawIconCached(benchmark::State& state) {
  Service& service = *Shared().service;
  tq7POffscreen image;
  image.Create(32, 32, 32, tq7POffscreen::clrTypeRGB, 4);
  const IconImpl icon(0);
  // This untimed draw loads the icon, so the loop measures repeat draws. After SkipWithError the
  // loop body does not run.
  if (service.DrawIcon(image, icon) != 0) state.SkipWithError("icon not drawn");
  for (auto _ : state) {
    benchmark::DoNotOptimize(service.DrawIcon(image, icon));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawIconCached);

void BM_DecodePngRecordEachTime(benchmark::State& state) {
  const std::vector<uint8>& png = Shared().png;
  std::vector<uint8> pixels(32 * 32 * 4);
  for (auto _ : state) {
    // Each pass needs a fresh, zeroed control structure with its version set before reading
    // begins.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
      state.SkipWithError("not a PNG");
      break;
    }
    // Set after the header is read, because that call stores the file's own format here.
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means tightly packed rows, here 32 * 4 = 128 bytes, matching the size of
    // pixels.
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_DecodePngRecordEachTime);

}  // namespace

BENCHMARK_MAIN();
