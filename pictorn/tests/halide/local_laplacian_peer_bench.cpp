// The photo engine's local-Laplacian members against the published Halide
// local Laplacian filter (float pyramids, the engine's tone curve) at the
// sizes the dispatcher gives 7, 8 and 9 levels, on the astronaut photo's
// luminance scaled to each size. Before timing, the set-up runs both on the
// plane and aborts when their results differ by more than the stated
// tolerance. Prints the ratios (ours / peer) after the runs; with
// PICTORN_PEER_SHEETS set to a folder it writes both results beside the input
// there.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "HalideBuffer.h"
#include "photo_io.h"
#include "pictorn_halide/local_laplacians_pop.h"
#include "published_local_laplacian_7.h"
#include "published_local_laplacian_8.h"
#include "published_local_laplacian_9.h"
#include "test_support.h"

namespace {

using pictorn_halide_test::Image;

// The engine's parameters of the pop stage: 10 processed pyramids, sigma,
// alpha, beta.
constexpr int kPyramids = 10;
constexpr float kSigma = 0.4f, kAlpha = 2.0f, kBeta = 1.5f;

// The two filters agree when the mean absolute difference of their 8-bit
// results stays within this many levels and no more than this share of the
// pixels differ by more than kFar levels (box against [1 3 3 1] pyramids
// and 8-bit against float arithmetic keep them from being equal).
constexpr double kMeanTolerance = 4.5;
constexpr int kFar = 16;
constexpr double kFarShare = 0.025;

using PeerFn = int (*)(halide_buffer_t*, int, float, float, float, halide_buffer_t*);

struct Case {
  int levels, w, h;
  PeerFn peer;
};
const Case kCases[] = {{7, 640, 480, published_local_laplacian_7},
                       {8, 1024, 1024, published_local_laplacian_8},
                       {9, 2048, 2048, published_local_laplacian_9}};

// The photo's luminance bilinearly scaled to w x h.
Image<uint8_t> PhotoPlane(int w, int h) {
  static std::vector<uint8_t> luma;
  static int pw = 0, ph = 0;
  if (luma.empty()) {
    const std::string path = pictorn_halide_test::PhotoDir() + "/astronaut.png";
    if (!pictorn_halide_test::LoadLuminance(path, &pw, &ph, &luma)) {
      std::fprintf(stderr, "cannot read %s (scripts/setup extracts the sample photos)\n", path.c_str());
      std::exit(1);
    }
  }
  Image<uint8_t> out({w, h});
  for (int y = 0; y < h; ++y) {
    const float fy = (static_cast<float>(y) + 0.5f) * static_cast<float>(ph) / static_cast<float>(h) - 0.5f;
    const int y0 = std::clamp(static_cast<int>(std::floor(fy)), 0, ph - 1), y1 = std::min(y0 + 1, ph - 1);
    const float ay = std::clamp(fy - static_cast<float>(y0), 0.0f, 1.0f);
    for (int x = 0; x < w; ++x) {
      const float fx = (static_cast<float>(x) + 0.5f) * static_cast<float>(pw) / static_cast<float>(w) - 0.5f;
      const int x0 = std::clamp(static_cast<int>(std::floor(fx)), 0, pw - 1), x1 = std::min(x0 + 1, pw - 1);
      const float ax = std::clamp(fx - static_cast<float>(x0), 0.0f, 1.0f);
      auto at = [&](int xx, int yy) { return static_cast<float>(luma[static_cast<size_t>(yy) * pw + xx]); };
      const float v = (1 - ay) * ((1 - ax) * at(x0, y0) + ax * at(x1, y0)) +
                      ay * ((1 - ax) * at(x0, y1) + ax * at(x1, y1));
      out.data()[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(v + 0.5f);
    }
  }
  return out;
}

int Ours(const Case& c, Image<uint8_t>& in, Image<uint8_t>& out) {
  return orvane_editing_filters::LocalLaplaciansEntryFor(static_cast<uint16_t>(c.levels))(
      in.buf(), c.w, c.h, kPyramids, kSigma, kAlpha, kBeta, out.buf());
}

int Peer(const Case& c, Image<uint8_t>& in, Image<uint8_t>& out) {
  Halide::Runtime::Buffer<uint8_t> input(in.data().data(), c.w, c.h);
  Halide::Runtime::Buffer<uint8_t> output(out.data().data(), c.w, c.h);
  return c.peer(input, kPyramids, kSigma, kAlpha, kBeta, output);
}

struct Planes {
  Image<uint8_t> in, ours, peer;
};

// The planes of a case, checked once: both filters run and agree.
Planes& Checked(const Case& c) {
  static std::map<int, Planes> planes;
  auto it = planes.find(c.levels);
  if (it != planes.end()) return it->second;
  Planes p{PhotoPlane(c.w, c.h), Image<uint8_t>({c.w, c.h}), Image<uint8_t>({c.w, c.h})};
  if (Ours(c, p.in, p.ours) != 0 || Peer(c, p.in, p.peer) != 0) {
    std::fprintf(stderr, "%d levels: a filter failed\n", c.levels);
    std::exit(1);
  }
  const size_t n = p.in.data().size();
  double sum = 0, moved = 0, peer_moved = 0;
  size_t far = 0;
  for (size_t i = 0; i < n; ++i) {
    const int d = std::abs(static_cast<int>(p.ours.data()[i]) - static_cast<int>(p.peer.data()[i]));
    sum += d;
    far += d > kFar;
    moved += std::abs(static_cast<int>(p.ours.data()[i]) - static_cast<int>(p.in.data()[i]));
    peer_moved += std::abs(static_cast<int>(p.peer.data()[i]) - static_cast<int>(p.in.data()[i]));
  }
  // Both results beside the input, to look at.
  if (const char* dir = std::getenv("PICTORN_PEER_SHEETS")) {
    pictorn_halide_test::WriteSheet(std::string(dir) + "/ours_" + std::to_string(c.levels) + ".png", p.in.data(), p.ours.data(), c.w, c.h);
    pictorn_halide_test::WriteSheet(std::string(dir) + "/peer_" + std::to_string(c.levels) + ".png", p.in.data(), p.peer.data(), c.w, c.h);
  }
  const double mean = sum / static_cast<double>(n), share = static_cast<double>(far) / static_cast<double>(n);
  std::printf("%d levels (%d x %d): ours against the peer: mean |difference| %.2f levels, %.3f%% beyond %d; "
              "against the input: ours %.2f, the peer %.2f levels\n",
              c.levels, c.w, c.h, mean, 100 * share, kFar, moved / static_cast<double>(n),
              peer_moved / static_cast<double>(n));
  if (mean > kMeanTolerance || share > kFarShare) {
    std::fprintf(stderr, "%d levels: the filters disagree (tolerance: mean %.1f levels, %.1f%% beyond %d)\n",
                 c.levels, kMeanTolerance, 100 * kFarShare, kFar);
    std::exit(1);
  }
  return planes.emplace(c.levels, std::move(p)).first->second;
}

std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> m;
  return m;
}

template <bool kPeer>
void BM_LocalLaplacian(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  Planes& p = Checked(c);
  Image<uint8_t> out({c.w, c.h});
  for (auto _ : state) {
    benchmark::DoNotOptimize(kPeer ? Peer(c, p.in, out) : Ours(c, p.in, out));
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(c.w) + "x" + std::to_string(c.h));
}

// Records each run's real time per iteration for the ratios.
class Ratios : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) Seconds()[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

BENCHMARK(BM_LocalLaplacian<false>)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LocalLaplacian<true>)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Ratios reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (int i = 0; i < 3; ++i) {
    const std::string arg = "/" + std::to_string(i) + "/real_time";
    auto ours = Seconds().find("BM_LocalLaplacian<false>" + arg);
    auto peer = Seconds().find("BM_LocalLaplacian<true>" + arg);
    if (ours == Seconds().end() || peer == Seconds().end()) continue;
    const double mp = static_cast<double>(kCases[i].w) * kCases[i].h / 1e6;
    std::printf("%d levels (%d x %d): ours %.2f ms/MP, published filter %.2f ms/MP, ours / published = %.2f\n",
                kCases[i].levels, kCases[i].w, kCases[i].h, ours->second / mp, peer->second / mp,
                ours->second / peer->second);
  }
  return 0;
}
