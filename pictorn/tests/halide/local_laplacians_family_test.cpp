// The whole local-Laplacian family, remapping levels 0 to 5: every member the
// dispatcher can pick computes, byte for byte like the scalar reference, with
// the same checks and answers; the members that remap above level 0 keep no
// remapped copy of their finest levels and release everything on failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HalideRuntime.h"
#include "local_laplacians_reference.h"
#include "pictorn_halide/local_laplacians_pop.h"
#include "pictorn_halide/pipeline_memory.h"
#include "pipeline_allocations.h"
#include "pipeline_events.h"
#include "pictorn_halide/pipelines.h"
#include "test_support.h"

namespace {

using namespace pictorn_halide_test;
namespace ref = pictorn_halide_ref;
using orvane_editing_filters::LocalLaplaciansEntry;

constexpr float kSigma = 0.4f, kAlpha = 2.0f, kBeta = 1.5f;

struct FamilyMember {
  int r, n;
  LocalLaplaciansEntry entry;
  std::string name() const { return std::to_string(r) + "_" + std::to_string(n); }
};

const FamilyMember kFamily[] = {
    {0, 1, local_laplacians_0_1},   {0, 2, local_laplacians_0_2},   {0, 3, local_laplacians_0_3},
    {0, 4, local_laplacians_0_4},   {0, 5, local_laplacians_0_5},   {0, 6, local_laplacians_0_6},
    {0, 7, local_laplacians_0_7},   {0, 8, local_laplacians_0_8},   {0, 9, local_laplacians_0_9},
    {0, 10, local_laplacians_0_10}, {1, 6, local_laplacians_1_6},   {1, 7, local_laplacians_1_7},
    {1, 8, local_laplacians_1_8},   {1, 9, local_laplacians_1_9},   {1, 10, local_laplacians_1_10},
    {2, 7, local_laplacians_2_7},   {2, 8, local_laplacians_2_8},   {2, 9, local_laplacians_2_9},
    {2, 10, local_laplacians_2_10}, {3, 8, local_laplacians_3_8},   {3, 9, local_laplacians_3_9},
    {3, 10, local_laplacians_3_10}, {4, 9, local_laplacians_4_9},   {4, 10, local_laplacians_4_10},
    {5, 10, local_laplacians_5_10},
};

std::vector<uint8_t> Noise(int w, int h, uint32_t seed) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h);
  std::mt19937 rng(seed);
  for (auto& v : p) v = static_cast<uint8_t>(rng());
  return p;
}

// Smooth shapes with fine texture and hard edges, so that every level
// carries detail.
std::vector<uint8_t> Scene(int w, int h, uint32_t seed) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int v = (x * 200) / std::max(w, 1) + ((x / 37 + y / 23) % 2) * 40 + static_cast<int>(rng() % 21);
      if ((x - w / 3) * (x - w / 3) + (y - h / 2) * (y - h / 2) < h * h / 16) v = 250 - v / 4;
      p[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
  }
  return p;
}

void ExpectMember(const FamilyMember& m, const std::vector<uint8_t>& plane, int w, int h, int rx,
                  int ry, int rw, int rh, const ref::RemapParams& p = {}) {
  Image<uint8_t> in({w, h});
  in.data() = plane;
  Image<uint8_t> out({rw, rh}, Image<uint8_t>::kPlanar, {rx, ry});
  ASSERT_EQ(m.entry(in.buf(), w, h, p.n, p.sigma, p.alpha, p.beta, out.buf()), 0) << m.name();
  std::vector<uint8_t> expected =
      ref::LocalLaplacian({plane.data(), w, w, h}, m.n, p, rx, ry, rw, rh, m.r);
  int mismatches = 0;
  for (int i = 0; i < rw * rh && mismatches < 5; ++i) {
    if (out.data()[i] != expected[i]) {
      ++mismatches;
      ADD_FAILURE() << m.name() << " window (" << rx << ", " << ry << ") " << rw << " x " << rh
                    << " pixel (" << rx + i % rw << ", " << ry + i / rw
                    << "): " << int(out.data()[i]) << " vs " << int(expected[i]);
    }
  }
}

// --- Worked values of the level forms (reference arithmetic) -----------

TEST(LocalLaplaciansFamily, WorkedValuesOfTheLevelForms) {
  // Remapping level, K = 10, G = 128: index 4, weight 33924; table 120 / 140,
  // upsampled planes 118 / 130, upsampled coarser output 100.
  ref::Tone t = ref::ToneSplit(128, 10);
  EXPECT_EQ(t.i, 4);
  EXPECT_EQ(t.w16, 33924);
  EXPECT_EQ(100 + ref::Blend16(120 - 118, 140 - 130, t.w16), 106);
  // Transition at level 0, K = 2, v = 128 over a level 1 of 100 remapped to
  // 80 / 120, coarser output 90.
  t = ref::ToneSplit(128, 2);
  EXPECT_EQ(t.w16, 32896);
  EXPECT_EQ(90 + ref::Blend16(128 - 80, 128 - 120, t.w16), 118);
  // K = 8, g = 128: the remapping level gives 105, the transition level 133.
  t = ref::ToneSplit(128, 8);
  EXPECT_EQ(t.i, 3);
  EXPECT_EQ(t.w16, 33667);
  EXPECT_EQ(90 + ref::Blend16(120 - 100, 140 - 130, t.w16), 105);
  EXPECT_EQ(100 + ref::Blend16(128 - 80, 128 - 110, t.w16), 133);
  // Other indices of K = 10.
  EXPECT_EQ(ref::ToneSplit(0, 10).w16, 0);
  EXPECT_EQ(ref::ToneSplit(29, 10).i, 1);
  EXPECT_EQ(ref::ToneSplit(29, 10).w16, 1542);
  EXPECT_EQ(ref::ToneSplit(255, 10).i, 8);
  EXPECT_EQ(ref::ToneSplit(255, 10).w16, 65535);
  EXPECT_EQ(ref::Up(119, 98, 240, 243), 146);
}

// --- Every member ------------------------------------------------------

TEST(LocalLaplaciansFamily, EveryKeyReachesAMemberThatComputes) {
  const int w = 1200, h = 900;
  const std::vector<uint8_t> plane = Scene(w, h, 3);
  for (const FamilyMember& m : kFamily) {
    EXPECT_EQ(orvane_editing_filters::LocalLaplaciansEntryFor(static_cast<uint16_t>(m.r * 256 + m.n)),
              m.entry)
        << m.name();
    ExpectMember(m, plane, w, h, 0, 0, w, h);
  }
}

TEST(LocalLaplaciansFamily, WindowsNarrowInputsAndResultsOutsideTheImage) {
  const int w = 300, h = 200;
  const std::vector<uint8_t> noise = Noise(w, h, 9), scene = Scene(w, h, 4);
  struct Window {
    int x, y, w, h;
  };
  for (const FamilyMember& m : kFamily) {
    for (const Window& win : {Window{-7, -3, 17, 16}, Window{-40, -25, 33, 33},
                              Window{35, 21, 16, 17}, Window{283, 190, 33, 17},
                              Window{2000, 1500, 20, 16}, Window{-900, 30, 16, 40}}) {
      ExpectMember(m, noise, w, h, win.x, win.y, win.w, win.h);
      ExpectMember(m, scene, w, h, win.x, win.y, win.w, win.h);
    }
    // Narrower than 16 columns: the column-by-column form.
    const std::vector<uint8_t> narrow = Noise(13, 70, m.n);
    ExpectMember(m, narrow, 13, 70, -2, 3, 11, 40);
  }
}

TEST(LocalLaplaciansFamily, TableParametersAndCopyCounts) {
  const std::vector<uint8_t> noise = Noise(90, 70, 21);
  struct Params {
    int n;
    float sigma, alpha, beta;
  };
  for (const Params& q : {Params{2, 0.5f, 0.5f, 1.0f}, Params{8, 0.4f, 2.0f, 1.5f},
                          Params{131, 0.4f, 2.0f, 1.5f}, Params{10, 0.2f, 3.0f, 0.5f}}) {
    ref::RemapParams p;
    p.n = q.n;
    p.sigma = q.sigma;
    p.alpha = q.alpha;
    p.beta = q.beta;
    for (const FamilyMember& m : kFamily) {
      if (m.r == 0) continue;
      ExpectMember(m, noise, 90, 70, 3, -2, 81, 65, p);
    }
  }
}

TEST(LocalLaplaciansFamily, FlatImagesStayFlat) {
  // No detail anywhere: with remapping at level 0 every pixel is the top
  // level's blend of two copies. Remapping higher up, the level below it
  // adds back the input's own value against the remapped one.
  ref::RemapParams p;
  for (int value : {0, 29, 137, 255}) {
    const ref::Tone t = ref::ToneSplit(value, 10);
    const int lo = ref::RemapEntry(value, t.i, p), hi = ref::RemapEntry(value, t.i + 1, p);
    const int top = ref::Lerp8(lo, hi, t.w8);
    const int below = std::clamp(top + ref::Blend16(value - lo, value - hi, t.w16), 0, 255);
    Image<uint8_t> in({70, 50}), out({80, 64}, Image<uint8_t>::kPlanar, {-5, -7});
    std::fill(in.data().begin(), in.data().end(), static_cast<uint8_t>(value));
    for (const FamilyMember& m : kFamily) {
      ASSERT_EQ(m.entry(in.buf(), 70, 50, 10, kSigma, kAlpha, kBeta, out.buf()), 0);
      const int expected = m.r == 0 ? top : below;
      for (uint8_t v : out.data()) ASSERT_EQ(v, expected) << m.name() << " flat " << value;
    }
  }
}

TEST(LocalLaplaciansFamily, ANearIdentityTableKeepsTheInput) {
  // sigma 1 with alpha = beta = 1 makes every table row the identity up to
  // the truncation of each entry: the copies then follow the input's pyramid
  // and every level keeps its detail, to within that truncation.
  ref::RemapParams p;
  p.sigma = 1.0f;
  p.alpha = 1.0f;
  p.beta = 1.0f;
  for (int k = 0; k < p.n; ++k) {
    for (int v = 0; v < 256; ++v) ASSERT_LE(std::abs(ref::RemapEntry(v, k, p) - v), 1) << k << " " << v;
  }
  const std::vector<uint8_t> noise = Noise(120, 90, 5);
  Image<uint8_t> in({120, 90});
  in.data() = noise;
  for (const FamilyMember& m : kFamily) {
    Image<uint8_t> out({120, 90});
    ASSERT_EQ(m.entry(in.buf(), 120, 90, p.n, p.sigma, p.alpha, p.beta, out.buf()), 0);
    int worst = 0;
    for (size_t i = 0; i < noise.size(); ++i) worst = std::max(worst, std::abs(noise[i] - out.data()[i]));
    EXPECT_LE(worst, 3) << m.name();
  }
}

// --- Frame: checks and query answers of every member -------------------

TEST(LocalLaplaciansFamily, ChecksInTheirOrder) {
  LogCapture log;
  for (const FamilyMember& m : kFamily) {
    Image<uint8_t> in({1024, 768}), out({1024, 768});
    EXPECT_EQ(m.entry(nullptr, 1024, 768, 10, kSigma, kAlpha, kBeta, nullptr), -12);
    EXPECT_EQ(log.Take(), ErrorLine("Buffer argument input is NULL")) << m.name();
    Image<uint8_t> narrow({1023, 768});
    EXPECT_EQ(m.entry(narrow.buf(), 1024, 768, 10, kSigma, kAlpha, kBeta, out.buf()), -4);
    EXPECT_EQ(log.Take(), ErrorLine("Input buffer input is accessed at 1023, which is beyond the "
                                    "max (1022) in dimension 0"))
        << m.name();
    Image<uint8_t> shifted({1014, 768}, Image<uint8_t>::kPlanar, {10, 0});
    EXPECT_EQ(m.entry(shifted.buf(), 1024, 768, 10, kSigma, kAlpha, kBeta, out.buf()), -4);
    EXPECT_EQ(log.Take(), ErrorLine("Input buffer input is accessed at 0, which is before the "
                                    "min (10) in dimension 0"))
        << m.name();
    narrow.buf()->elem_size = 2;
    EXPECT_EQ(m.entry(narrow.buf(), 1024, 768, 10, kSigma, kAlpha, kBeta, out.buf()), -3);
    log.Take();
    in.buf()->stride[0] = 2;
    EXPECT_EQ(m.entry(in.buf(), 1024, 768, 10, kSigma, kAlpha, kBeta, out.buf()), -8) << m.name();
    log.Take();
    in.buf()->stride[0] = 1;
    in.buf()->stride[1] = 3000000;
    EXPECT_EQ(m.entry(in.buf(), 1024, 768, 10, kSigma, kAlpha, kBeta, out.buf()), -5) << m.name();
    log.Take();
    out.buf()->min[1] = INT32_MIN + 10;
    EXPECT_EQ(m.entry(in.buf(), 1024, 768, 10, kSigma, kAlpha, kBeta, out.buf()), -27) << m.name();
    log.Take();
  }
}

TEST(LocalLaplaciansFamily, QueryAnswers) {
  struct Case {
    LocalLaplaciansEntry entry;
    int32_t w, h;
    int rx, ry, rw, rh;
    int in_x0, in_x1, in_y0, in_y1;
  };
  const Case cases[] = {
      {local_laplacians_2_8, 640, 480, 100, 50, 64, 32, 0, 511, 0, 383},
      {local_laplacians_2_8, 640, 480, 600, 470, 40, 10, 256, 639, 128, 479},
      {local_laplacians_2_8, 640, 480, 0, 0, 640, 480, 0, 639, 0, 479},
      {local_laplacians_1_9, 4000, 3000, 0, 0, 4000, 3000, 0, 3999, 0, 2999},
      {local_laplacians_5_10, 4096, 4096, 1000, 1000, 16, 16, 0, 2047, 0, 2047},
  };
  for (const Case& c : cases) {
    buffer_t in = QueryBuffer({0, 0});
    in.elem_size = 0;
    Image<uint8_t> out({c.rw, c.rh}, Image<uint8_t>::kPlanar, {c.rx, c.ry});
    const buffer_t before = out.desc();
    const int64_t allocations = pictorn_halide_test::PipelineMemoryAllocations();
    ASSERT_EQ(c.entry(&in, c.w, c.h, 10, kSigma, kAlpha, kBeta, out.buf()), 0);
    EXPECT_EQ(pictorn_halide_test::PipelineMemoryAllocations(), allocations);
    EXPECT_EQ(std::memcmp(&before, out.buf(), sizeof before), 0);
    EXPECT_EQ(in.min[0], c.in_x0) << c.rx;
    EXPECT_EQ(in.min[0] + in.extent[0] - 1, c.in_x1) << c.rx;
    EXPECT_EQ(in.min[1], c.in_y0) << c.rx;
    EXPECT_EQ(in.min[1] + in.extent[1] - 1, c.in_y1) << c.rx;
    EXPECT_EQ(in.stride[1], in.extent[0]);
  }
  // A 10 x 10 result query at the origin of a 1024-wide input: the 16 x 16
  // block ending at its last pixel; with an input query it keeps its width.
  for (const FamilyMember& m : kFamily) {
    Image<uint8_t> in({1024, 768});
    buffer_t out = QueryBuffer({10, 10});
    ASSERT_EQ(m.entry(in.buf(), 1024, 768, 10, kSigma, kAlpha, kBeta, &out), 0);
    EXPECT_EQ(out.min[0], -6) << m.name();
    EXPECT_EQ(out.min[1], -6) << m.name();
    EXPECT_EQ(out.extent[0], 16) << m.name();
    EXPECT_EQ(out.stride[1], 16) << m.name();
    buffer_t in_q = QueryBuffer({0, 0});
    buffer_t out_q = QueryBuffer({10, 10});
    ASSERT_EQ(m.entry(&in_q, 1024, 768, 10, kSigma, kAlpha, kBeta, &out_q), 0);
    EXPECT_EQ(out_q.min[0], 0) << m.name();
    EXPECT_EQ(out_q.extent[0], 10) << m.name();
    EXPECT_EQ(out_q.min[1], -6) << m.name();
    EXPECT_EQ(out_q.extent[1], 16) << m.name();
  }
}

// --- Memory and cleanup ------------------------------------------------

TEST(LocalLaplaciansFamily, EveryFailedAllocationReleasesWhatWasTaken) {
  LogCapture log;
  const std::vector<uint8_t> plane = Noise(40, 40, 5);
  for (const FamilyMember& m : kFamily) {
    const int64_t live = pictorn_halide::PipelineMemoryLive();
    int failures = 0;
    for (int k = 1; k < 64; ++k) {
      Image<uint8_t> in({40, 40}), out({40, 40});
      in.data() = plane;
      pictorn_halide_test::FailNthPipelineAllocation(k);
      const int rc = m.entry(in.buf(), 40, 40, 10, kSigma, kAlpha, kBeta, out.buf());
      pictorn_halide_test::FailNthPipelineAllocation(0);
      EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), live) << m.name() << " failing " << k;
      if (rc == 0) break;
      ++failures;
      EXPECT_EQ(rc, -11) << m.name() << " failing " << k;
      EXPECT_EQ(log.Take(), ErrorLine("Out of memory (halide_malloc returned NULL)"));
    }
    // The input and output levels above the first, the table and the copies
    // above the remapping level: no block for the copies at or below it.
    EXPECT_EQ(failures, m.n == 1 ? 1 : 3 * m.n - 2 - m.r) << m.name();
  }
}

TEST(LocalLaplaciansFamily, TooManyCopiesAreRefusedAtTheFirstStoredCopyLevel) {
  LogCapture log;
  const int64_t live = pictorn_halide::PipelineMemoryLive();
  Image<uint8_t> in({640, 480}), out({640, 480});
  const int64_t allocations = pictorn_halide_test::PipelineMemoryAllocations();
  EXPECT_EQ(local_laplacians_1_6(in.buf(), 640, 480, 100000, kSigma, kAlpha, kBeta, out.buf()), -5);
  const std::string line = log.Take();
  EXPECT_NE(line.find("Total allocation for buffer precomputed_gaussian_pyramids2 is "),
            std::string::npos)
      << line;
  // Five input levels and the table came first.
  EXPECT_EQ(pictorn_halide_test::PipelineMemoryAllocations() - allocations, 6);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), live);
  // Two levels further up the same count fits (about 1 GB).
  if (std::getenv("PICTORN_LARGE_TESTS")) {
    EXPECT_EQ(local_laplacians_2_7(in.buf(), 640, 480, 100000, kSigma, kAlpha, kBeta, out.buf()), 0);
    EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), live);
  }
}

// A task of the worker pool that fails: its code comes back unreported and
// every buffer is released.
std::atomic<int> tasks_until_failure{0};

int FailingTask(void* user_context, halide_task_t f, int idx, uint8_t* closure) {
  if (tasks_until_failure.fetch_sub(1) == 1) return -77;
  return f(user_context, idx, closure);
}

TEST(LocalLaplaciansFamily, AFailedTaskReleasesEverything) {
  LogCapture log;
  const int64_t live = pictorn_halide::PipelineMemoryLive();
  const std::vector<uint8_t> plane = Noise(64, 64, 2);
  for (LocalLaplaciansEntry entry :
       {local_laplacians_0_4, local_laplacians_1_7, local_laplacians_2_8, local_laplacians_5_10}) {
    for (int first_failure : {1, 5, 7, 40}) {
      Image<uint8_t> in({64, 64}), out({64, 64});
      in.data() = plane;
      tasks_until_failure = first_failure;
      halide_do_task_t previous = halide_set_custom_do_task(FailingTask);
      const int rc = entry(in.buf(), 64, 64, 10, kSigma, kAlpha, kBeta, out.buf());
      halide_set_custom_do_task(previous);
      EXPECT_EQ(rc, -77) << first_failure;
      EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), live) << first_failure;
      EXPECT_EQ(log.Take(), "") << first_failure;
    }
  }
}

TEST(LocalLaplaciansFamily, CopyCountsBelowTwoMakeTwoCopies) {
  Image<uint8_t> in({96, 64}), out({96, 64});
  in.FillRandom(8);
  auto peak = [&](int n) {
    const int64_t live = pictorn_halide::PipelineMemoryLive();
    pictorn_halide::ResetPipelineMemoryPeak();
    EXPECT_EQ(local_laplacians_2_7(in.buf(), 96, 64, n, kSigma, kAlpha, kBeta, out.buf()), 0) << n;
    return pictorn_halide::PipelineMemoryPeak() - live;
  };
  const int64_t two = peak(2);
  for (int n : {1, 0}) EXPECT_EQ(peak(n), two) << n;
  EXPECT_GT(peak(3), two);
}

TEST(LocalLaplaciansFamily, ConcurrentCallsGiveTheSequentialBytes) {
  const std::vector<uint8_t> plane = Scene(500, 400, 6);
  Image<uint8_t> in({500, 400});
  in.data() = plane;
  const LocalLaplaciansEntry entries[] = {local_laplacians_1_9, local_laplacians_2_10,
                                          local_laplacians_3_8, local_laplacians_5_10};
  std::vector<Image<uint8_t>> outs;
  for (int i = 0; i < 4; ++i) outs.emplace_back(std::vector<int>{500, 400});
  std::vector<int> codes(4, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      codes[i] = entries[i](in.buf(), 500, 400, 10, kSigma, kAlpha, kBeta, outs[i].buf());
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(codes[i], 0);
    Image<uint8_t> alone({500, 400});
    ASSERT_EQ(entries[i](in.buf(), 500, 400, 10, kSigma, kAlpha, kBeta, alone.buf()), 0);
    EXPECT_EQ(outs[i].data(), alone.data()) << i;
  }
}

TEST(LocalLaplaciansFamily, TwelveMegapixels) {
  // 3_10 byte for byte over 4000 x 3000; 1_9 holds far less at its peak than
  // 0_9, which keeps every copy of level 1.
  const int w = 4000, h = 3000;
  const std::vector<uint8_t> plane = Scene(w, h, 12);
  ExpectMember({3, 10, local_laplacians_3_10}, plane, w, h, 0, 0, w, h);
  Image<uint8_t> in({w, h}), out({w, h});
  in.data() = plane;
  auto peak = [&](LocalLaplaciansEntry entry) {
    const int64_t live = pictorn_halide::PipelineMemoryLive();
    pictorn_halide::ResetPipelineMemoryPeak();
    EXPECT_EQ(entry(in.buf(), w, h, 10, kSigma, kAlpha, kBeta, out.buf()), 0);
    EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), live);
    return pictorn_halide::PipelineMemoryPeak() - live;
  };
  const int64_t deep = peak(local_laplacians_1_9), shallow = peak(local_laplacians_0_9);
  std::printf("peak pipeline memory at 4000 x 3000: 1_9 %lld bytes, 0_9 %lld bytes\n",
              static_cast<long long>(deep), static_cast<long long>(shallow));
  EXPECT_LT(deep * 3, shallow);
}

}  // namespace


// --- Working memory, launches and releases ------------------------------

// The events of one call written as text: "+name:pixels" for a block handed
// out (named in the order of `names`, its size less the spare bytes every
// block gets), "Lcount" for a launch of the body, "-name" for a release.
std::string EventText(const std::vector<pictorn_halide_test::PipelineEvent>& events,
                      const std::vector<std::string>& names, size_t spare) {
  using pictorn_halide_test::PipelineEvent;
  std::vector<std::pair<const void*, std::string>> blocks;
  std::string text;
  for (const PipelineEvent& e : events) {
    if (!text.empty()) text += ' ';
    if (e.kind == PipelineEvent::kAllocated) {
      const std::string name = blocks.size() < names.size() ? names[blocks.size()] : "?";
      blocks.emplace_back(e.block, name);
      text += "+" + name + ":" + std::to_string(e.bytes - spare);
    } else if (e.kind == PipelineEvent::kLaunched) {
      text += "L" + std::to_string(e.tasks);
    } else {
      std::string name = "?";
      for (const auto& [block, n] : blocks) {
        if (block == e.block) name = n;
      }
      text += "-" + name;
    }
  }
  return text;
}

TEST(LocalLaplaciansFamily, WorkingMemoryLaunchesAndReleasesOfAVgaImage) {
  const int w = 640, h = 480;
  Image<uint8_t> in({w, h}), out({w, h});
  const std::vector<uint8_t> plane = Noise(w, h, 5);
  in.data() = plane;
  pictorn_halide_test::StartPipelineEvents();
  ASSERT_EQ(local_laplacians_2_8(in.buf(), w, h, 10, kSigma, kAlpha, kBeta, out.buf()), 0);
  const auto events = pictorn_halide_test::StopPipelineEvents();
  ASSERT_FALSE(events.empty());
  ASSERT_EQ(events[0].kind, pictorn_halide_test::PipelineEvent::kAllocated);
  // Every block is asked for with the same few spare bytes beyond its pixels.
  const size_t spare = events[0].bytes - size_t{576} * 512;
  EXPECT_GE(spare, 1u);
  EXPECT_LE(spare, 16u);
  // Input levels 1 to 7, the table, the remapped levels 3 to 7 (one task per
  // reference intensity), the output levels 7 down to 1 and the result, each
  // buffer given back once its last reader has run. Levels of fewer than 16
  // rows or columns are computed over 16, and the levels they read cover
  // that: level 6 is 32 x 32 for the 16 x 16 of level 7.
  const std::string expected =
      "+G1:294912 L32 +G2:73728 L16 +G3:18432 L8 +G4:4608 L4 +G5:1152 L2 +G6:1024 L1 "
      "+G7:256 L1 +LUT:2560 L10 +P3:184320 L10 +P4:46080 L10 +P5:11520 L10 +P6:10240 L10 "
      "+P7:2560 L10 "
      "+O7:256 L1 -G7 "
      "+O6:256 L1 -G6 -P7 -O7 "
      "+O5:456 L2 -G5 -P6 -O6 "
      "+O4:1496 L3 -G4 -P5 -O5 "
      "+O3:5376 L4 -G3 -P4 -O4 "
      "+O2:20336 L8 -P3 -O3 "
      "+O1:77924 L16 -G2 -LUT -O2 "
      "L30 -G1 -O1";
  EXPECT_EQ(EventText(events,
                      {"G1", "G2", "G3", "G4", "G5", "G6", "G7", "LUT", "P3", "P4", "P5", "P6",
                       "P7", "O7", "O6", "O5", "O4", "O3", "O2", "O1"},
                      spare),
            expected);
}

