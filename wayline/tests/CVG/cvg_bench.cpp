// CVG rendering of a small icon set at 64 and 256 pixels against the same
// cairo calls made directly (surface cleared, calls, finish pass).
#include <benchmark/benchmark.h>

#include <cstring>

#include "Platform/CVG/CVGRenderer.h"
#include "Platform/TQ7Platform.h"
#include "cvg_scenes.h"

using namespace cvgtest;

namespace {

// Builds the scenes into memory streams once, so that the timed loops measure rendering and not
// the writing of files.
struct Icons {
  Icons() {
    tq7Platform::Init(0);
    renderer = new CCVGRenderer();
    renderer->Init();
    for (const Scene& s : Scenes()) {
      Writer w(2);
      w.Size(s.w, s.h);
      s.write(w);
      // A scene that wrote its own end mark says so through ended; the others get theirs here.
      if (!s.ended) w.Eof();
      Bytes file = w.File();
      tq7PBinMem* m = new tq7PBinMem();
      m->Write(file.data(), uint32(file.size()));
      streams.push_back(m);
    }
    bitmap.Create(1, 1, 32, 0, 1);
  }
  CCVGRenderer* renderer;
  std::vector<tq7PBinMem*> streams;
  tq7POffscreen bitmap;
};

Icons& Set() {
  // Built at the first call, before that benchmark's timed loop starts.
  static Icons icons;
  return icons;
}

void BM_RenderCVG(benchmark::State& state) {
  Icons& icons = Set();
  const float size[2] = {float(state.range(0)), float(state.range(0))};
  for (auto _ : state) {
    for (tq7PBinMem* s : icons.streams) {
      // Rendering moves the read position, so each pass has to rewind the stream first.
      s->SeekToBegin();
      if (!icons.renderer->RenderCVG(icons.bitmap, *s, size)) state.SkipWithError("render");
    }
    benchmark::DoNotOptimize(icons.bitmap.GetBits());
  }
  // Both benchmarks count icons, not passes over the set, so their rates compare directly.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(icons.streams.size()));
}

void BM_BareCairo(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<Scene> scenes = Scenes();
  std::vector<uint8> px(size_t(n) * n * 4);
  for (auto _ : state) {
    for (const Scene& s : scenes) {
      uint32_t bg = 0x00FFFFFFu;
      for (size_t i = 0; i < px.size(); i += 4) std::memcpy(&px[i], &bg, 4);
      cairo_surface_t* surf =
          cairo_image_surface_create_for_data(px.data(), CAIRO_FORMAT_ARGB32, n, n, n * 4);
      cairo_t* cr = cairo_create(surf);
      // Each axis has its own factor, so a scene that is not square is stretched to n by n.
      cairo_scale(cr, n / s.w, n / s.h);
      s.draw(cr);
      // The context and surface go before FinishPixels, because cairo must be done with the buffer
      // before other code touches its pixels.
      cairo_destroy(cr);
      cairo_surface_destroy(surf);
      CCVGRenderer::FinishPixels(px.data(), n, n, n * 4);
    }
    benchmark::DoNotOptimize(px.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scenes.size()));
}

BENCHMARK(BM_RenderCVG)->Arg(64)->Arg(256);
BENCHMARK(BM_BareCairo)->Arg(64)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
