// The local-Laplacian members and their dispatcher: fixed-point operations,
// level count and member choice, the calling frame (checks, bounds-query
// answers), pixels against the scalar reference, and cleanup on failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "HalideRuntime.h"
#include "local_laplacians_reference.h"
#include "pictorn_halide/local_laplacians_pop.h"
#include "pictorn_halide/pipeline_memory.h"
#include "pipeline_allocations.h"
#include "pictorn_halide/pipelines.h"
#include "test_support.h"

namespace {

using namespace pictorn_halide_test;
namespace ref = pictorn_halide_ref;
using orvane_editing_filters::LocalLaplaciansEntry;

// These equal the defaults of ref::RemapParams (10 copies, sigma 0.4, alpha 2, beta 1.5). Tests
// that pass {} to the reference and these constants to a member depend on that, so a change here
// needs the same change there.
constexpr float kSigma = 0.4f, kAlpha = 2.0f, kBeta = 1.5f;

// Indexed by level count minus one, so the order of the entries matters: a swapped pair would make
// each test run one member against the reference for another.
const LocalLaplaciansEntry kMembers[] = {
    local_laplacians_0_1, local_laplacians_0_2, local_laplacians_0_3, local_laplacians_0_4,
    local_laplacians_0_5, local_laplacians_0_6, local_laplacians_0_7, local_laplacians_0_8,
    local_laplacians_0_9, local_laplacians_0_10};

// Valid for levels 1 to 10 only; the subtraction maps level 1 to entry 0, and there is no range
// check.
LocalLaplaciansEntry Member(int levels) { return kMembers[levels - 1]; }

// Test planes of w x h.
std::vector<uint8_t> Plane(const std::string& kind, int w, int h, uint32_t seed = 1) {
  // A kind that matches none of the names below leaves the plane all zero, so a misspelt kind in a
  // test gives a black image and no error.
  std::vector<uint8_t> p(static_cast<size_t>(w) * h);
  // std::mt19937 has a sequence fixed by the standard, so one seed gives the same noise on every
  // platform. The other kinds ignore the seed.
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t v = 0;
      if (kind == "noise") v = static_cast<uint8_t>(rng());
      // The max keeps a plane one column wide from dividing by zero; wider planes run from 0 in
      // the first column to 255 in the last.
      if (kind == "ramp") v = static_cast<uint8_t>((x * 255) / std::max(w - 1, 1));
      if (kind == "step") v = x < w / 2 ? 40 : 220;
      if (kind == "flat") v = 137;
      // The value stays between 128 - 30 * 2 = 68 and 128 + 60 = 188, so the narrowing cast cannot
      // wrap. The two terms have unrelated periods, which gives detail at several scales.
      if (kind == "texture") v = static_cast<uint8_t>(128 + 60 * ((x / 3 + y / 5) % 2) - 30 * ((x * y) % 3));
      p[static_cast<size_t>(y) * w + x] = v;
    }
  }
  return p;
}

// --- Fixed-point operations --------------------------------------------

TEST(LocalLaplaciansArithmetic, OperationsGiveTheirExactRoundings) {
  // These four fix which way a half is rounded: toward the first argument. 0 and 1 give 0, 1 and 0
  // give 1, and 127.5 becomes 127 or 128 depending on which side 255 stands. The operation is
  // therefore not symmetric, and swapping its arguments changes pixels.
  EXPECT_EQ(ref::HalfLerp(0, 1), 0);
  EXPECT_EQ(ref::HalfLerp(1, 0), 1);
  EXPECT_EQ(ref::HalfLerp(0, 255), 127);
  EXPECT_EQ(ref::HalfLerp(255, 0), 128);
  struct Block {
    int p00, p01, p10, p11, expected;
  };
  // The expected values follow from nesting HalfLerp: first within each pair, then between the two
  // results. For 68, 32, 130, 60 the pairs give 50 and 95, and their mean 72.5 goes toward the
  // first, so 72. A single rounded sum of four would give 73. In the same way 0, 1, 1, 1 gives 0
  // although its mean is 0.75.
  for (const Block& b : {Block{10, 20, 30, 40, 25}, Block{255, 0, 0, 0, 64},
                         Block{0, 0, 0, 255, 63}, Block{68, 32, 130, 60, 72},
                         Block{1, 0, 0, 0, 1}, Block{0, 1, 1, 1, 0}, Block{254, 255, 255, 255, 254}}) {
    EXPECT_EQ(ref::Reduce2x2(b.p00, b.p01, b.p10, b.p11), b.expected) << b.p00 << "," << b.p01;
  }
  struct Split {
    int g, i, w8, w16;
  };
  // The split works on g * (n - 1) in units of 255. With 10 copies, 100 gives 900 = 3 * 255 + 135,
  // so copy 3 with 8-bit weight 135, and the 16-bit weight is 135 * 257 = 34695. For 255 the
  // product is 9 * 255, which would name copy 9; the index stops at 8 so that a copy i + 1 exists,
  // and the weight becomes 255.
  for (const Split& s : {Split{0, 0, 0, 0}, Split{100, 3, 135, 34695}, Split{200, 7, 15, 3855},
                         Split{255, 8, 255, 65535}}) {
    ref::Tone t = ref::ToneSplit(s.g, 10);
    EXPECT_EQ(t.i, s.i) << s.g;
    EXPECT_EQ(t.w8, s.w8) << s.g;
    EXPECT_EQ(t.w16, s.w16) << s.g;
  }
  // 255 takes the last copy with the full weight for every supported count,
  // and beyond 130 copies the 16-bit weight stays at its maximum.
  for (int n : {2, 3, 10, 130, 131, 1000}) {
    ref::Tone t = ref::ToneSplit(255, n);
    EXPECT_EQ(t.i, n - 2) << n;
    EXPECT_EQ(t.w16, 65535) << n;
  }
  // Before rounding, 60 + 30 * 135 / 255 is 75.88. Up weighs its samples 9, 3, 3 and 1 sixteenths:
  // 900 + 60 + 600 + 0 = 1560, and 1560 / 16 = 97.5 goes up to 98.
  EXPECT_EQ(ref::Lerp8(60, 90, 135), 76);
  EXPECT_EQ(ref::Up(100, 20, 200, 0), 98);
  // Blend16 has to take signed values, since detail levels are differences: 5 - 12 * 34695 / 65535
  // = -1.35, which rounds to -1.
  EXPECT_EQ(ref::Blend16(5, -7, 34695), -1);
}

// Row k has the reference level k / (n - 1). Within sigma of it the distance is bent by the power
// alpha; beyond sigma the slope beta applies. The result is clamped to 0 to 1, scaled by 255 and
// cut, not rounded.
TEST(LocalLaplaciansArithmetic, RemappingTableEntries) {
  ref::RemapParams p;  // 10 copies, sigma 0.4, alpha 2, beta 1.5
  struct Entry {
    int v, k, expected;
  };
  // Traced for value 230 in row 9: the reference is 1 and the distance -0.098, so the curve gives
  // 1 - 0.4 * (0.098 / 0.4)^2 = 0.976, times 255 = 248.9, stored as 248. Value 255 in row 0 lies
  // beyond sigma: 0.4 + 1.5 * 0.6 = 1.3, which the clamp brings to 255. Value 0 in row 4 falls
  // below zero and is clamped to 0.
  for (const Entry& e : {Entry{25, 0, 6}, Entry{100, 0, 98}, Entry{255, 0, 255}, Entry{30, 2, 49},
                         Entry{0, 4, 0}, Entry{128, 4, 115}, Entry{255, 6, 240},
                         Entry{230, 9, 248}, Entry{0, 0, 0}, Entry{255, 9, 255}}) {
    EXPECT_EQ(ref::RemapEntry(e.v, e.k, p), e.expected) << e.v << " row " << e.k;
  }
  // Without sigma only the linear piece remains.
  p.sigma = 0.0f;
  EXPECT_EQ(ref::RemapEntry(100, 4, p), 93);  // (4/9 + 1.5 (100/255 - 4/9)) * 255 = 93.33
}

TEST(LocalLaplaciansArithmetic, RemappingCurveInSinglePrecisionPolynomials) {
  struct Case {
    int n;
    float sigma, alpha, beta;
    int v, k, expected;
  };
  // The rows cover both pieces of the curve on both sides of the reference. Entry (191, 0) is on
  // the linear piece: 0.4 + 1.5 * (0.749 - 0.4) = 0.9235, times 255 = 235.5, stored as 235. With
  // beta 0 that piece is level, so (200, 0) gives 0.4 * 255 = 102 whatever alpha is.
  const Case cases[] = {
      {10, 0.4f, 2.0f, 1.5f, 32, 0, 10},   {10, 0.4f, 2.0f, 1.5f, 96, 0, 90},
      {10, 0.4f, 2.0f, 1.5f, 191, 0, 235}, {10, 0.4f, 2.0f, 1.5f, 224, 0, 255},
      {10, 0.4f, 2.0f, 1.5f, 32, 5, 28},   {10, 0.4f, 2.0f, 1.5f, 64, 5, 82},
      {10, 0.4f, 2.0f, 1.5f, 96, 5, 121},  {10, 0.4f, 2.0f, 1.5f, 191, 5, 165},
      {10, 0.4f, 2.0f, 1.5f, 248, 5, 250}, {10, 0.4f, 2.0f, 1.5f, 64, 9, 19},
      {10, 0.4f, 2.0f, 1.5f, 96, 9, 67},   {10, 0.4f, 2.0f, 1.5f, 248, 9, 254},
      {2, 0.5f, 0.5f, 1.0f, 51, 0, 80},    {2, 0.5f, 2.0f, 1.0f, 51, 0, 20},
      {2, 0.4f, 2.0f, 0.0f, 200, 0, 102},  {2, 0.4f, 0.3f, 0.0f, 200, 0, 102},
      // The identity curve lands just below some values; a library power
      // function would give 1, 2, 4 and 6 here.
      {10, 0.4f, 1.0f, 1.0f, 1, 0, 0},     {10, 0.4f, 1.0f, 1.0f, 2, 0, 1},
      {10, 0.4f, 1.0f, 1.0f, 5, 1, 5},     {10, 0.4f, 1.0f, 1.0f, 7, 2, 7},
      // Exponent 0 at the reference itself: 0 times minus infinity is NaN.
      {10, 0.4f, 0.0f, 1.5f, 85, 3, 0},
  };
  for (const Case& c : cases) {
    ref::RemapParams p;
    p.n = c.n;
    p.sigma = c.sigma;
    p.alpha = c.alpha;
    p.beta = c.beta;
    EXPECT_EQ(ref::RemapEntry(c.v, c.k, p), c.expected)
        << c.n << " copies, alpha " << c.alpha << ", entry (" << c.v << ", " << c.k << ")";
  }
  // With alpha and beta 1 the curve is the identity in exact arithmetic. Since the scaled value is
  // cut, an error of the smallest size just below v costs a whole step, so both v and v - 1 are
  // accepted for all rows.
  ref::RemapParams identity;
  identity.alpha = identity.beta = 1.0f;
  ref::RemapParams one;
  one.n = 1;
  for (int k = 0; k < 10; ++k) {
    for (int v = 0; v < 256; ++v) {
      const int e = ref::RemapEntry(v, k, identity);
      EXPECT_TRUE(e == v || e == v - 1) << v << " row " << k << ": " << e;
      // One copy makes the reference level 0 / 0 or 1 / 0, and the entry must still be a defined
      // 0. Two rows are tested because a count below two still gets two planes.
      if (k < 2) {
        EXPECT_EQ(ref::RemapEntry(v, k, one), 0) << v << " row " << k;
      }
    }
  }
}

TEST(LocalLaplaciansArithmetic, ReductionChoiceAndUpsamplingWorkedValues) {
  // 2 x 2 blocks given as top-left, top-right, bottom-left, bottom-right;
  // the reduction takes the samples column by column.
  const int blocks[][5] = {{255, 0, 0, 0, 64},   {0, 255, 0, 0, 64},     {0, 0, 255, 0, 64},
                           {0, 0, 0, 255, 63},   {255, 255, 0, 0, 128},  {255, 0, 255, 0, 128},
                           {0, 0, 255, 255, 127}, {0, 255, 0, 255, 127}, {10, 20, 30, 40, 25},
                           {77, 77, 77, 77, 77}};
  // The two middle entries are swapped in the call, since the blocks are listed row by row and
  // Reduce2x2 takes them column by column. Traced for the block with only its bottom-right 255:
  // the columns give 0 and 127, and 63.5 goes toward the first column, so 63; a 255 at the top
  // left gives 128, then 64.
  for (const auto& b : blocks) {
    EXPECT_EQ(ref::Reduce2x2(b[0], b[2], b[1], b[3]), b[4])
        << b[0] << "," << b[1] << "," << b[2] << "," << b[3];
  }
  struct Choice {
    int n, g, i, w8, w16;
  };
  // Values that fall exactly on a copy have weight 0: 85 * 3 = 255 is copy 1 of 4. With 3 copies
  // 127 and 128 lie on either side of copy 1, so 127 still belongs to copy 0 with weight 254 and
  // 128 starts copy 1 with weight 1. Counts of 1 and -3 give copy 0 with weight 0 and no negative
  // index.
  for (const Choice& c : {Choice{4, 85, 1, 0, 0}, Choice{4, 170, 2, 0, 0}, Choice{16, 17, 1, 0, 0},
                          Choice{8, 128, 3, 131, 33667}, Choice{8, 1, 0, 7, 1799},
                          Choice{8, 37, 1, 4, 1028}, Choice{8, 255, 6, 255, 65535},
                          Choice{2, 128, 0, 128, 32896}, Choice{3, 127, 0, 254, 65278},
                          Choice{3, 128, 1, 1, 257}, Choice{10, 1, 0, 9, 2313},
                          Choice{10, 128, 4, 132, 33924}, Choice{131, 255, 129, 255, 65535},
                          Choice{1, 200, 0, 0, 0}, Choice{-3, 200, 0, 0, 0}}) {
    const ref::Tone t = ref::ToneSplit(c.g, c.n);
    EXPECT_EQ(t.i, c.i) << c.n << " copies, " << c.g;
    EXPECT_EQ(t.w8, c.w8) << c.n << " copies, " << c.g;
    EXPECT_EQ(t.w16, c.w16) << c.n << " copies, " << c.g;
  }
  // One step past the boundary: 87 * 3 = 261 = 255 + 6, and 6 * 257 = 1542.
  EXPECT_EQ(ref::ToneSplit(87, 4).w16, 1542);
  // A lone coarse 255 gives 143, 48 and 16 to the fine positions whose
  // nearer sample, neighbour-row sample and diagonal sample it is.
  EXPECT_EQ(ref::Up(255, 0, 0, 0), 143);
  // The three fine positions follow the weights 9, 3 and 1 of 16: 255 * 3 / 16 = 47.8 gives 48 and
  // 255 / 16 = 15.9 gives 16.
  EXPECT_EQ(ref::Up(0, 255, 0, 0), 48);
  EXPECT_EQ(ref::Up(0, 0, 0, 255), 16);
}

// --- Level count and member choice -------------------------------------

TEST(LocalLaplaciansPop, LevelCountFollowsThePixelCount) {
  struct Case {
    int32_t w, h, levels;
  };
  // The listed counts agree with the whole part of log4(w * h) minus 2, held between 1 and 10. For
  // 640 x 480 the log is 9.11, so 7; for 16 x 16 it is 4, so 2. Sides of zero or less give 1.
  // 65536 x 65536 needs a 64-bit product: in 32 bits it would wrap to 0 and give 1 in place of 10.
  for (const Case& c : {Case{10, 10, 1}, Case{16, 16, 2}, Case{32, 32, 3}, Case{640, 480, 7},
                        Case{1024, 1024, 8}, Case{1920, 1080, 8}, Case{4000, 3000, 9},
                        Case{4096, 4096, 10}, Case{0, 100, 1}, Case{100, 0, 1},
                        Case{-5, 100, 1}, Case{65536, 65536, 10}, Case{INT32_MAX, INT32_MAX, 10}}) {
    // Starting from -1 shows that the function wrote the result, since no case expects a negative
    // count.
    int32_t n = -1;
    orvane_editing_filters::ComputeNumPyramidLevels(c.w, c.h, &n);
    EXPECT_EQ(n, c.levels) << c.w << " x " << c.h;
  }
}

TEST(LocalLaplaciansPop, MemberKeys) {
  using orvane_editing_filters::LocalLaplaciansKey;
  struct Case {
    int32_t w, h, offset, key;
  };
  // The key is r * 256 + n, with n the level count and r = max(0, n - 1 - offset). For 1024 x
  // 1024, n is 8: offset 7 gives r = 0 and key 8, offset 4 gives r = 3 and key 776. Small images
  // with 1 level have r = 0 for each offset.
  for (const Case& c : {Case{10, 10, 4, 1}, Case{10, 10, 9, 1}, Case{1024, 1024, 7, 8},
                        Case{1024, 1024, 4, 3 * 256 + 8}, Case{4096, 4096, 4, 5 * 256 + 10},
                        Case{4096, 4096, 9, 10}, Case{640, 480, 7, 7}}) {
    EXPECT_EQ(LocalLaplaciansKey(c.w, c.h, c.offset), c.key) << c.w << " x " << c.h;
  }
  // Every key an offset of 4 to 9 can give has an entry.
  for (int n = 1; n <= 10; ++n) {
    // The smallest offset, 4, gives the largest r, n - 5, and larger offsets give the smaller ones
    // down to 0. The loops therefore cover each pair that the dispatcher can ask for, and a
    // missing entry would show up here and not at a user's call.
    for (int r = 0; r <= std::max(0, n - 5); ++r) {
      EXPECT_NE(orvane_editing_filters::LocalLaplaciansEntryFor(r * 256 + n), nullptr) << r << n;
    }
  }
}

TEST(LocalLaplaciansPop, QueryAndComputingCallPickTheSameMember) {
  // A 1000 x 700 image has 7 levels: the 0_7 member reads [0, 255]^2 for a
  // 16 x 16 result at (100, 100); a member with fewer levels reads less.
  buffer_t in = QueryBuffer({0, 0});
  // A cleared element size lets the query fill in the whole description itself.
  in.elem_size = 0;
  buffer_t out = QueryBuffer({16, 16}, {100, 100});
  ASSERT_EQ(extern_local_laplacians(&in, 1000, 700, 10, kSigma, kAlpha, kBeta, 7, &out), 0);
  // The window 100 to 115 is followed down six halvings, each taking lo / 2 - 1 and hi / 2 + 1.
  // The upper end goes 58, 30, 16, 9, 5, 3 and the lower end reaches -1, clamped to 0. Coarse
  // samples 0 to 3 cover 64 pixels each, so columns 0 to 255.
  EXPECT_EQ(in.min[0], 0);
  EXPECT_EQ(in.extent[0], 256);
  EXPECT_EQ(in.extent[1], 256);
  Image<uint8_t> real_in({1000, 700}), real_out({16, 16}, Image<uint8_t>::kPlanar, {100, 100});
  real_in.FillRandom(4);
  ASSERT_EQ(extern_local_laplacians(real_in.buf(), 1000, 700, 10, kSigma, kAlpha, kBeta, 7,
                                    real_out.buf()),
            0);
  Image<uint8_t> direct({16, 16}, Image<uint8_t>::kPlanar, {100, 100});
  ASSERT_EQ(local_laplacians_0_7(real_in.buf(), 1000, 700, 10, kSigma, kAlpha, kBeta, direct.buf()),
            0);
  // Equal bytes show that the computing call used the 0_7 member, the one whose footprint the
  // query answered. If the two calls chose different members, a caller could allocate an input too
  // small for the computation.
  EXPECT_EQ(real_out.data(), direct.data());
}

TEST(LocalLaplaciansPopDeathTest, OffsetOutsideFourToNineEndsTheProcess) {
  Image<uint8_t> in({16, 16}), out({16, 16});
  // 3 and 10 are the nearest values outside the range on each side. The expected text includes the
  // line number of each check, so moving those checks in the source also means changing these
  // strings.
  EXPECT_DEATH(extern_local_laplacians(in.buf(), 16, 16, 10, kSigma, kAlpha, kBeta, 3, out.buf()),
               "local_laplacians_pop:112 Check failed: remapping_offset_from_top >= 4 ");
  EXPECT_DEATH(extern_local_laplacians(in.buf(), 16, 16, 10, kSigma, kAlpha, kBeta, 10, out.buf()),
               "local_laplacians_pop:113 Check failed: remapping_offset_from_top <= 9 ");
}

// Several threads make the first calls of a fresh process at once: each
// gets the member's result (the table is built once, under the first call).
TEST(LocalLaplaciansPopDeathTest, ConcurrentFirstCallsAgree) {
  // The threadsafe style starts the test binary anew for the child, so the dispatcher has not been
  // used there yet. With a plain fork an earlier test could already have built the table and there
  // would be no first call to race for.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    std::vector<uint8_t> plane = Plane("noise", 300, 200, 6);
    constexpr int kThreads = 8;
    std::vector<Image<uint8_t>> outs;
    // All results are created before the first thread starts. The threads index this vector
    // through a reference, so growing it later would move the images under them.
    for (int i = 0; i < kThreads; ++i) outs.emplace_back(std::vector<int>{300, 200});
    Image<uint8_t> in({300, 200});
    in.data() = plane;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    std::atomic<bool> ok{true};
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        ready.fetch_add(1);
        // A spin barrier: no thread goes on until all eight have counted themselves in, so that
        // their first calls overlap as closely as possible.
        while (ready.load() < kThreads) {
        }
        if (extern_local_laplacians(in.buf(), 300, 200, 10, kSigma, kAlpha, kBeta, 7,
                                    outs[i].buf()) != 0) {
          ok = false;
        }
      });
    }
    for (auto& t : threads) t.join();
    // The key doubles as the level count here only because 300 x 200 has 5 levels and offset 7
    // leaves the upper part at 0. Another size or a smaller offset could add multiples of 256, and
    // the key would no longer be a level count.
    const int levels = orvane_editing_filters::LocalLaplaciansKey(300, 200, 7);
    auto expected = ref::LocalLaplacian({plane.data(), 300, 300, 200}, levels, {}, 0, 0, 300, 200);
    for (auto& o : outs) ok = ok && o.data() == expected;
    // The child reports through its exit code, since failures recorded by gtest macros inside it
    // would not reach the parent. The exit must come after the joins: destroying a joinable
    // std::thread ends the process.
    std::exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

TEST(LocalLaplaciansPop, StructureMaskIsForwarded) {
  Image<uint8_t> face({8, 8}), in({8, 8, 3}), a({8, 8}), b({8, 8});
  in.FillRandom(3);
  ASSERT_EQ(extern_structure_mask(face.buf(), in.buf(), 4, 4, a.buf()), 0);
  ASSERT_EQ(structure_mask(face.buf(), in.buf(), 4, 4, b.buf()), 0);
  EXPECT_EQ(a.data(), b.data());
  // The capture takes up the report that the null argument causes in the next call.
  LogCapture log;
  EXPECT_EQ(extern_structure_mask(nullptr, in.buf(), 4, 4, a.buf()), -12);
}

// --- The calling frame -------------------------------------------------

TEST(LocalLaplaciansFrame, ChecksAndTheirReports) {
  LogCapture log;
  struct Case {
    const char* what;
    std::function<int()> run;
    int code;
    std::string message;
  };
  auto call = [](int levels, std::vector<int> in_ext, std::vector<int> out_ext, int32_t w,
                 int32_t h, std::function<void(buffer_t*, buffer_t*)> edit = nullptr) {
    // Captures by copy, because the lambda runs from the table after call has returned. Each run
    // makes its own images, so an edited descriptor cannot leak into another case.
    return [=]() {
      Image<uint8_t> in(in_ext), out(out_ext);
      if (edit) edit(in.buf(), out.buf());
      return Member(levels)(in.buf(), w, h, 10, kSigma, kAlpha, kBeta, out.buf());
    };
  };
  // With an input of 16 or more columns, a result needs at least 16 rows and 16 columns: the last
  // block ends at the last pixel and reaches 15 back, so rows 0 to 9 are accessed at 9 - 15 = -6.
  // A narrower input lifts the rule for columns but not for rows. The element-size case also has
  // too small an input, and its code -3 shows that the type is checked before the bounds.
  const Case cases[] = {
      {"null input", [] { Image<uint8_t> o({16, 16}); return local_laplacians_0_2(nullptr, 16, 16, 10, kSigma, kAlpha, kBeta, o.buf()); },
       -12, "Buffer argument input is NULL"},
      {"null result", [] { Image<uint8_t> i({16, 16}); return local_laplacians_0_2(i.buf(), 16, 16, 10, kSigma, kAlpha, kBeta, nullptr); },
       -12, "Buffer argument result is NULL"},
      {"few rows", call(2, {1000, 10}, {1000, 10}, 1000, 10), -4,
       "Output buffer result is accessed at -6, which is before the min (0) in dimension 1"},
      {"few columns", call(2, {16, 700}, {10, 700}, 10, 700), -4,
       "Output buffer result is accessed at -6, which is before the min (0) in dimension 0"},
      {"narrow input", call(2, {10, 700}, {10, 700}, 10, 700), 0, ""},
      {"input too small", call(2, {500, 700}, {1000, 700}, 1000, 700), -4,
       "Input buffer input is accessed at 999, which is beyond the max (499) in dimension 0"},
      {"elem size first",
       call(2, {500, 700}, {1000, 700}, 1000, 700, [](buffer_t* i, buffer_t*) { i->elem_size = 2; }),
       -3, "Input buffer input has type uint8 but elem_size of the buffer passed in is 2 instead of 1"},
      {"input stride",
       call(1, {16, 16}, {16, 16}, 8, 16, [](buffer_t* i, buffer_t*) { i->stride[0] = 2; }), -8,
       "Constraint violated: input.stride.0 (2) == 1 (1)"},
      {"near the int32 limit",
       call(1, {16, 16}, {16, 16}, 16, 16, [](buffer_t*, buffer_t* o) { o->min[0] = INT32_MAX - 100; }),
       -27, "Requirement Failed: local_laplacians cannot work on result rows or columns from 2147483547 over 16 in dimension 0"},
  };
  for (const Case& c : cases) {
    // Drops whatever an earlier case logged, so the comparison below sees the text of this call
    // alone.
    log.Take();
    EXPECT_EQ(c.run(), c.code) << c.what;
    if (!c.message.empty()) {
      EXPECT_EQ(log.Take(), ErrorLine(c.message)) << c.what;
    }
  }
}

TEST(LocalLaplaciansFrame, BoundsQueryAnswers) {
  struct Case {
    int levels;
    int rx, ry, rw, rh;
    int in_extent0;  // 0: a zeroed input query
    int x0, x1, y0, y1;
  };
  // The expected ranges can be traced by hand. Two levels, columns 100 to 299: one halving gives
  // 49 to 150, which covers pixels 98 to 301. One level reads just the result window, but rows 690
  // to 699 are first widened to 16, hence 684. Columns are widened the same way only when the
  // queried input has an extent of 16, as in the last case. Ranges are clamped to the image.
  for (const Case& c : {Case{10, 0, 0, 1000, 700, 0, 0, 999, 0, 699},
                        Case{10, 100, 50, 200, 100, 0, 0, 999, 0, 699},
                        Case{2, 100, 50, 200, 100, 0, 98, 301, 48, 151},
                        Case{2, 0, 0, 10, 10, 0, 0, 11, 0, 11},
                        Case{1, 100, 50, 200, 100, 0, 100, 299, 50, 149},
                        Case{1, 0, 0, 10, 10, 0, 0, 9, 0, 9},
                        Case{1, 990, 690, 10, 10, 0, 990, 999, 684, 699},
                        Case{1, 990, 690, 10, 10, 16, 984, 999, 684, 699}}) {
    buffer_t in = QueryBuffer({c.in_extent0, 0});
    in.elem_size = 0;
    Image<uint8_t> out({c.rw, c.rh}, Image<uint8_t>::kPlanar, {c.rx, c.ry});
    // The count must not move across a query: a call that only answers sizes may not allocate
    // pipeline memory.
    const int64_t allocations = pictorn_halide_test::PipelineMemoryAllocations();
    ASSERT_EQ(Member(c.levels)(&in, 1000, 700, 10, kSigma, kAlpha, kBeta, out.buf()), 0);
    EXPECT_EQ(pictorn_halide_test::PipelineMemoryAllocations(), allocations);
    EXPECT_EQ(in.min[0], c.x0) << c.levels << " at " << c.rx;
    EXPECT_EQ(in.min[0] + in.extent[0] - 1, c.x1) << c.levels << " at " << c.rx;
    EXPECT_EQ(in.min[1], c.y0) << c.levels << " at " << c.rx;
    EXPECT_EQ(in.min[1] + in.extent[1] - 1, c.y1) << c.levels << " at " << c.rx;
    EXPECT_EQ(in.stride[0], 1);
    EXPECT_EQ(in.stride[1], in.extent[0]);
    EXPECT_EQ(in.elem_size, 1);
    EXPECT_EQ(in.extent[2], 0);
  }
  // A result query is widened to the 16 x 16 block ending at its last pixel.
  Image<uint8_t> in({1000, 700});
  buffer_t out = QueryBuffer({5, 5}, {100, 50});
  ASSERT_EQ(local_laplacians_0_4(in.buf(), 1000, 700, 10, kSigma, kAlpha, kBeta, &out), 0);
  // The last pixel is (104, 54), and 15 back from it is (89, 39). The answer keeps the end of the
  // window and moves its start.
  EXPECT_EQ(out.min[0], 89);
  EXPECT_EQ(out.min[1], 39);
  EXPECT_EQ(out.extent[0], 16);
  EXPECT_EQ(out.extent[1], 16);
  EXPECT_EQ(out.stride[1], 16);
}

// --- Pixels ------------------------------------------------------------

// Runs member `levels` over the result window and compares with the
// reference; the input buffer holds the whole image.
void ExpectMatchesReference(int levels, const std::vector<uint8_t>& plane, int w, int h, int rx,
                            int ry, int rw, int rh, const ref::RemapParams& p,
                            const std::string& what = "") {
  Image<uint8_t> in({w, h});
  in.data() = plane;
  Image<uint8_t> out({rw, rh}, Image<uint8_t>::kPlanar, {rx, ry});
  // The fatal assertion returns from this helper only, so the calling test goes on with its next
  // window. It also keeps the pixels of a failed call from being compared.
  ASSERT_EQ(Member(levels)(in.buf(), w, h, p.n, p.sigma, p.alpha, p.beta, out.buf()), 0)
      << what << " levels " << levels;
  std::vector<uint8_t> expected =
      ref::LocalLaplacian({plane.data(), w, w, h}, levels, p, rx, ry, rw, rh);
  // At most five differing pixels are reported, since a wrong rounding would otherwise print a
  // line for nearly each pixel. The position is given in image coordinates, with the window's
  // origin added back.
  int mismatches = 0;
  for (int i = 0; i < rw * rh && mismatches < 5; ++i) {
    if (out.data()[i] != expected[i]) {
      ++mismatches;
      ADD_FAILURE() << what << " levels " << levels << " window (" << rx << ", " << ry << ") "
                    << rw << " x " << rh << " pixel (" << rx + i % rw << ", " << ry + i / rw
                    << "): " << int(out.data()[i]) << " vs " << int(expected[i]);
    }
  }
}

// Shorthand for the usual parameters with another copy count; sigma, alpha and beta stay at the
// defaults of RemapParams.
void ExpectMatchesReference(int levels, const std::vector<uint8_t>& plane, int w, int h, int rx,
                            int ry, int rw, int rh, int n = 10, const std::string& what = "") {
  ref::RemapParams p;
  p.n = n;
  ExpectMatchesReference(levels, plane, w, h, rx, ry, rw, rh, p, what);
}

TEST(LocalLaplaciansPixels, EveryMemberMatchesTheReference) {
  struct Window {
    int x, y, w, h;
  };
  const int w = 61, h = 45;
  for (const std::string kind : {"noise", "ramp", "step", "texture"}) {
    std::vector<uint8_t> plane = Plane(kind, w, h, 7);
    for (int levels = 1; levels <= 10; ++levels) {
      // The windows are the whole image, one starting at negative coordinates, one running past
      // the right and lower edges, and a small one inside. Sides such as 17, 33, 45 and 61 are no
      // multiples of 16, so the last block of a row or column overlaps the one before it. All
      // sides are at least 16, as an input of 61 columns demands.
      for (const Window& win : {Window{0, 0, w, h}, Window{-7, -3, 17, 16}, Window{35, 21, 33, 33},
                                Window{3, 11, 16, 17}}) {
        ExpectMatchesReference(levels, plane, w, h, win.x, win.y, win.w, win.h, 10, kind);
      }
    }
  }
}

TEST(LocalLaplaciansPixels, SingleLevelValuesAndNarrowInputs) {
  // One level: the value interpolated between its two table rows.
  Image<uint8_t> in({16, 16}), out({16, 16});
  // Traced for 128: 128 * 9 = 1152 = 4 * 255 + 132, so rows 4 and 5 are blended. Their entries for
  // 128 are 115 and 139, and 115 + 24 * 132 / 255 = 127.4 gives 127. The small loss comes from the
  // cut in the table entries, so the filter is not an exact identity even on flat input.
  const int values[][2] = {{100, 100}, {128, 127}, {200, 199}, {0, 0}, {255, 255}};
  for (const auto& v : values) {
    std::fill(in.data().begin(), in.data().end(), static_cast<uint8_t>(v[0]));
    ASSERT_EQ(local_laplacians_0_1(in.buf(), 16, 16, 10, kSigma, kAlpha, kBeta, out.buf()), 0);
    EXPECT_EQ(out.data()[37], v[1]) << v[0];
  }
  // An input narrower than 16 columns takes the column-by-column form and a
  // result of any width; its bytes equal the reference.
  for (int levels : {1, 2, 5}) {
    std::vector<uint8_t> plane = Plane("noise", 9, 40, levels);
    ExpectMatchesReference(levels, plane, 9, 40, -2, 3, 11, 20, 10, "narrow");
  }
}

TEST(LocalLaplaciansPixels, FlatPlanesStayFlatAndOtherCopyCounts) {
  const int w = 40, h = 33;
  std::vector<uint8_t> flat = Plane("flat", w, h);
  for (int levels : {2, 6, 10}) {
    Image<uint8_t> in({w, h});
    in.data() = flat;
    Image<uint8_t> out({48, 40}, Image<uint8_t>::kPlanar, {-4, -3});
    ASSERT_EQ(Member(levels)(in.buf(), w, h, 10, kSigma, kAlpha, kBeta, out.buf()), 0);
    // Compares with the first pixel and not with a given value: what matters here is that clamped
    // edges and upsampling bring no variation into a constant image, also where the window runs
    // past it.
    for (uint8_t v : out.data()) ASSERT_EQ(v, out.data()[0]) << levels;
  }
  // 2 is the smallest count with a real interpolation between copies, and 130 the largest before
  // the 16-bit weight stops growing.
  std::vector<uint8_t> noise = Plane("noise", w, h, 11);
  for (int n : {2, 3, 8, 130}) {
    ExpectMatchesReference(4, noise, w, h, 0, 0, w, h, n, "copies " + std::to_string(n));
  }
  // Fewer than two copies still computes two planes (the reference levels
  // are then undefined and the table stores 0 for them).
  for (int n : {1, 0, INT32_MIN}) {
    // Just the return code is checked. INT32_MIN is included because n - 1 would overflow if it
    // were formed before the count is raised to two.
    Image<uint8_t> in({w, h});
    in.data() = noise;
    Image<uint8_t> out({w, h});
    EXPECT_EQ(local_laplacians_0_3(in.buf(), w, h, n, kSigma, kAlpha, kBeta, out.buf()), 0) << n;
  }
}

TEST(LocalLaplaciansPixels, TenLevelsOverALargeResult) {
  std::vector<uint8_t> plane = Plane("texture", 1000, 700);
  ExpectMatchesReference(10, plane, 1000, 700, 0, 0, 1000, 700, 10, "texture");
}

// The double-precision filter written from the method, not from the
// pipelines' arithmetic: the fixed-point members follow it closely.
TEST(LocalLaplaciansPixels, AgreesWithThePlainDoublePrecisionFilter) {
  const int w = 96, h = 80;
  for (const std::string kind : {"step", "ramp", "texture", "flat"}) {
    std::vector<uint8_t> plane = Plane(kind, w, h);
    Image<uint8_t> in({w, h});
    in.data() = plane;
    for (int levels : {1, 3, 6}) {
      Image<uint8_t> out({w, h});
      ASSERT_EQ(Member(levels)(in.buf(), w, h, 10, kSigma, kAlpha, kBeta, out.buf()), 0);
      std::vector<uint8_t> plain =
          ref::LocalLaplacianDouble({plane.data(), w, w, h}, levels, {}, 0, 0, w, h);
      int worst = 0;
      for (size_t i = 0; i < plain.size(); ++i) {
        worst = std::max(worst, std::abs(int(plain[i]) - int(out.data()[i])));
      }
      // The bound of 4 leaves room for the 8-bit rounding at each level and for the cut table
      // entries. The double-precision result has neither, so exact equality cannot be asked for.
      EXPECT_LE(worst, 4) << kind << " levels " << levels;
    }
  }
  // alpha = beta = 1 leaves every copy equal to the input: the filter is
  // then the identity up to the rounding of each level.
  std::vector<uint8_t> noise = Plane("noise", w, h, 9);
  Image<uint8_t> in({w, h}), out({w, h});
  in.data() = noise;
  ASSERT_EQ(local_laplacians_0_5(in.buf(), w, h, 10, kSigma, 1.0f, 1.0f, out.buf()), 0);
  for (size_t i = 0; i < noise.size(); ++i) {
    ASSERT_LE(std::abs(int(noise[i]) - int(out.data()[i])), 2) << i;
  }
}

// --- Cleanup -----------------------------------------------------------

// Failed allocations and failed tasks of every member: local_laplacians_family_test.cpp.

TEST(LocalLaplaciansCleanup, TooManyCopiesAreRefusedAfterTheEarlierStages) {
  LogCapture log;
  const int64_t live = pictorn_halide::PipelineMemoryLive();
  Image<uint8_t> in({1000, 700}), out({1000, 700});
  // The table fits (256 x 100000 bytes); level 1 of the copies does not. It
  // is refused after the input level and the table were made.
  const int64_t allocations = pictorn_halide_test::PipelineMemoryAllocations();
  // Level 1 of the copies would need about 500 x 350 x 100000 = 17.5 billion bytes, far above the
  // limit of 2147483647. The refusal comes midway through the call, so the live count below shows
  // that the two blocks already made were given back.
  EXPECT_EQ(local_laplacians_0_2(in.buf(), 1000, 700, 100000, kSigma, kAlpha, kBeta, out.buf()), -5);
  EXPECT_EQ(pictorn_halide_test::PipelineMemoryAllocations() - allocations, 2);
  std::string line = log.Take();
  EXPECT_NE(line.find("Total allocation for buffer precomputed_gaussian_pyramids1 is "),
            std::string::npos)
      << line;
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), live);
  // A count whose table cannot be held is refused before anything runs.
  Image<uint8_t> small_in({16, 16}), small_out({16, 16});
  // The size in the message is 256 * 2147483647 = 549755813632, which needs 64-bit arithmetic; in
  // 32 bits the product would wrap to a small number and pass the limit check.
  EXPECT_EQ(local_laplacians_0_1(small_in.buf(), 16, 16, INT32_MAX, kSigma, kAlpha, kBeta,
                                 small_out.buf()),
            -5);
  EXPECT_EQ(log.Take(), ErrorLine("Total allocation for buffer remapping_lookup is 549755813632, "
                                  "which exceeds the maximum size of 2147483647"));
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), live);
}

// The 0_10 member on a 40000 x 40000 image takes about 2 GB before it
// refuses level 1 of the copies; run with PICTORN_LARGE_TESTS=1.
TEST(LocalLaplaciansCleanup, HugeImageIsRefusedAtTheCopies) {
  if (!std::getenv("PICTORN_LARGE_TESTS")) GTEST_SKIP() << "set PICTORN_LARGE_TESTS=1";
  LogCapture log;
  const int64_t live = pictorn_halide::PipelineMemoryLive();
  Image<uint8_t> in({40000, 40000}), out({40000, 40000});
  const int64_t allocations = pictorn_halide_test::PipelineMemoryAllocations();
  // The image itself has 1.6 billion bytes, below the limit of 2147483647, so the call gets past
  // the size checks. Level 1 of ten copies is 20000 x 20000 x 10 = 4 billion bytes and does not
  // fit.
  EXPECT_EQ(local_laplacians_0_10(in.buf(), 40000, 40000, 10, kSigma, kAlpha, kBeta, out.buf()),
            -5);
  EXPECT_NE(log.Take().find("Total allocation for buffer precomputed_gaussian_pyramids1 is "),
            std::string::npos);
  // The nine input levels and the table were made first.
  EXPECT_EQ(pictorn_halide_test::PipelineMemoryAllocations() - allocations, 10);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), live);
}

}  // namespace

// --- Three to seven levels ---------------------------------------------

namespace {

// Calls a member with the usual sigma, alpha and beta. Unlike ExpectMatchesReference it takes raw
// descriptors, so it serves both queries and computing calls.
int CallMember(int levels, buffer_t* in, int32_t w, int32_t h, buffer_t* out, int n = 10) {
  return Member(levels)(in, w, h, n, kSigma, kAlpha, kBeta, out);
}

}  // namespace

TEST(LocalLaplaciansMidLevels, QueryAnswersOfEachMember) {
  struct Case {
    int levels;
    int rx, ry, rw, rh;
    int in_extent0;
    int32_t w, h;
    int in_x0, in_y0, in_w, in_h;  // the input answer
    int out_x0, out_y0, out_w, out_h;  // the result answer
  };
  // Traced for the first row, three levels: columns 10 to 39 become 4 to 20 and then 1 to 11, four
  // pixels each, so 4 to 47 and a width of 44. Rows 20 to 36 become 9 to 19, then 3 to 10, so 12
  // to 43 and 32 rows. The 8 x 8 result at (3, 5) grows upward to row -3, and to column -5 only
  // when the input query has an extent of 16. The five rows at (100, 100) show the footprint
  // growing with each level.
  const Case cases[] = {
      {3, 10, 20, 30, 17, 0, 64, 48, 4, 12, 44, 32, 10, 20, 30, 17},
      {3, 3, 5, 8, 8, 0, 64, 48, 0, 0, 20, 20, 3, -3, 8, 16},
      {3, 3, 5, 8, 8, 16, 64, 48, 0, 0, 20, 20, -5, -3, 16, 16},
      {6, 3, 5, 8, 8, 0, 64, 48, 0, 0, 64, 48, 3, -3, 8, 16},
      {7, 3, 5, 8, 8, 16, 64, 48, 0, 0, 64, 48, -5, -3, 16, 16},
      {3, 100, 100, 64, 48, 0, 1000, 1000, 92, 92, 80, 64, 100, 100, 64, 48},
      {4, 100, 100, 64, 48, 0, 1000, 1000, 80, 80, 104, 88, 100, 100, 64, 48},
      {5, 100, 100, 64, 48, 0, 1000, 1000, 64, 64, 144, 128, 100, 100, 64, 48},
      {6, 100, 100, 64, 48, 0, 1000, 1000, 32, 32, 224, 192, 100, 100, 64, 48},
      {7, 100, 100, 64, 48, 0, 1000, 1000, 0, 0, 320, 320, 100, 100, 64, 48},
      // Width and height of 0 or less leave the single coordinate 0.
      {5, 10, 10, 20, 20, 0, 0, -3, 0, 0, 1, 1, 10, 10, 20, 20},
  };
  for (const Case& c : cases) {
    buffer_t in = QueryBuffer({c.in_extent0, 0});
    in.elem_size = 0;
    buffer_t out = QueryBuffer({c.rw, c.rh}, {c.rx, c.ry});
    out.elem_size = 0;
    const int64_t allocations = pictorn_halide_test::PipelineMemoryAllocations();
    ASSERT_EQ(CallMember(c.levels, &in, c.w, c.h, &out), 0);
    EXPECT_EQ(pictorn_halide_test::PipelineMemoryAllocations(), allocations);
    const std::string what = std::to_string(c.levels) + " levels at (" + std::to_string(c.rx) +
                             ", " + std::to_string(c.ry) + ")";
    EXPECT_EQ(in.min[0], c.in_x0) << what;
    EXPECT_EQ(in.min[1], c.in_y0) << what;
    EXPECT_EQ(in.extent[0], c.in_w) << what;
    EXPECT_EQ(in.extent[1], c.in_h) << what;
    EXPECT_EQ(in.stride[1], c.in_w) << what;
    EXPECT_EQ(in.elem_size, 1) << what;
    EXPECT_EQ(out.min[0], c.out_x0) << what;
    EXPECT_EQ(out.min[1], c.out_y0) << what;
    EXPECT_EQ(out.extent[0], c.out_w) << what;
    EXPECT_EQ(out.extent[1], c.out_h) << what;
    EXPECT_EQ(out.stride[0], 1) << what;
    EXPECT_EQ(out.stride[1], c.out_w) << what;
    EXPECT_EQ(out.elem_size, 1) << what;
  }
}

TEST(LocalLaplaciansMidLevels, AQueryOfTheInputAloneLeavesTheResultAlone) {
  Image<uint8_t> out({30, 17}, Image<uint8_t>::kPlanar, {10, 20});
  // A copy of the whole descriptor, compared byte by byte after the call. The result here is a
  // real buffer, so a query for the input must not resize or move it.
  const buffer_t before = out.desc();
  buffer_t in = QueryBuffer({0, 0});
  ASSERT_EQ(local_laplacians_0_3(&in, 64, 48, 10, kSigma, kAlpha, kBeta, out.buf()), 0);
  EXPECT_EQ(std::memcmp(&before, out.buf(), sizeof before), 0);
  EXPECT_EQ(in.min[0], 4);
  EXPECT_EQ(in.extent[1], 32);
}

TEST(LocalLaplaciansMidLevels, AnsweredBuffersAreAcceptedByTheRealCall) {
  // The buffers a query answers are enough for the call that follows, also
  // when the result was widened to 16 rows or columns.
  std::vector<uint8_t> plane = Plane("noise", 300, 200, 11);
  struct Window {
    int x, y, w, h, in_extent0;
  };
  for (int levels = 3; levels <= 7; ++levels) {
    for (const Window& win : {Window{107, 60, 9, 9, 16}, Window{87, 33, 14, 20, 16},
                              Window{270, 150, 11, 30, 16}, Window{5, 190, 40, 8, 16},
                              Window{120, 100, 30, 7, 0}}) {
      buffer_t in_q = QueryBuffer({win.in_extent0, 0});
      buffer_t out_q = QueryBuffer({win.w, win.h}, {win.x, win.y});
      // Both descriptors are queries, so one call answers both. From here on the test uses the
      // answered window out_q, which may begin before win and be larger.
      ASSERT_EQ(CallMember(levels, &in_q, 300, 200, &out_q), 0);
      Image<uint8_t> in({in_q.extent[0], in_q.extent[1]}, Image<uint8_t>::kPlanar,
                        {in_q.min[0], in_q.min[1]});
      for (int y = 0; y < in_q.extent[1]; ++y) {
        for (int x = 0; x < in_q.extent[0]; ++x) {
          // The image is addressed in absolute coordinates, and the index into the plane needs no
          // clamping because the answered input lies inside the 300 x 200 image. Pixels outside
          // the answer are left out on purpose: a member that read more than it asked for would
          // fail the bounds check.
          in(in_q.min[0] + x, in_q.min[1] + y) =
              plane[static_cast<size_t>(in_q.min[1] + y) * 300 + in_q.min[0] + x];
        }
      }
      Image<uint8_t> out({out_q.extent[0], out_q.extent[1]}, Image<uint8_t>::kPlanar,
                         {out_q.min[0], out_q.min[1]});
      ASSERT_EQ(CallMember(levels, in.buf(), 300, 200, out.buf()), 0)
          << levels << " levels at (" << win.x << ", " << win.y << ")";
      EXPECT_EQ(out.data(), ref::LocalLaplacian({plane.data(), 300, 300, 200}, levels, {},
                                                out_q.min[0], out_q.min[1], out_q.extent[0],
                                                out_q.extent[1]))
          << levels << " levels at (" << win.x << ", " << win.y << ")";
    }
  }
}

TEST(LocalLaplaciansMidLevels, ChecksOfEachMember) {
  LogCapture log;
  struct Case {
    const char* what;
    std::vector<int> in_ext, out_ext, out_min;
    int32_t w, h;
    std::function<void(buffer_t*, buffer_t*)> edit;
    int code;
    std::string message;
  };
  // An empty message means that only the code is compared, with some report still demanded on
  // failure. Expected positions follow the 15-back rule: rows 20 to 34 are accessed from 34 - 15 =
  // 19, and 8 columns from 7 - 15 = -8. For a 50000 x 50000 input, rows times stride gives 2.5
  // billion, past the int32 limit, hence -5; with a stride of 1 that product is small, but the
  // pixel count is still too large, hence -6.
  const Case cases[] = {
      {"15 rows", {64, 48}, {64, 15}, {0, 20}, 64, 48, nullptr, -4,
       "Output buffer result is accessed at 19, which is before the min (20) in dimension 1"},
      {"8 columns, narrow input", {8, 48}, {8, 16}, {0, 0}, 8, 48, nullptr, 0, ""},
      {"8 columns, wide input", {64, 48}, {8, 16}, {0, 0}, 64, 48, nullptr, -4,
       "Output buffer result is accessed at -8, which is before the min (0) in dimension 0"},
      {"whole image", {64, 48}, {64, 48}, {0, 0}, 64, 48, nullptr, 0, ""},
      {"63 columns", {63, 48}, {64, 48}, {0, 0}, 64, 48, nullptr, -4,
       "Input buffer input is accessed at 63, which is beyond the max (62) in dimension 0"},
      {"width beyond the buffer", {64, 48}, {64, 48}, {0, 0}, 80, 48, nullptr, -4, ""},
      {"1 x 1 image, 5 x 16", {1, 1}, {5, 16}, {0, 0}, 1, 1, nullptr, 0, ""},
      {"1 x 1 image, 5 x 15", {1, 1}, {5, 15}, {0, 0}, 1, 1, nullptr, -4,
       "Output buffer result is accessed at -1, which is before the min (0) in dimension 1"},
      {"both elem sizes", {64, 48}, {64, 48}, {0, 0}, 64, 48,
       [](buffer_t* i, buffer_t* o) { i->elem_size = o->elem_size = 2; }, -3,
       "Input buffer input has type uint8 but elem_size of the buffer passed in is 2 instead of 1"},
      {"input rows of 50000 bytes", {16, 16}, {16, 16}, {0, 0}, 16, 16,
       [](buffer_t* i, buffer_t*) {
         i->extent[0] = i->extent[1] = i->stride[1] = 50000;
       },
       -5, ""},
      // A negative row stride is measured by its size: the offsets of such
      // a buffer would overflow 32 bits just the same.
      {"input rows of -50000 bytes", {16, 16}, {16, 16}, {0, 0}, 16, 16,
       [](buffer_t* i, buffer_t*) {
         i->extent[0] = i->extent[1] = 50000;
         i->stride[1] = -50000;
       },
       -5, ""},
      {"near the int32 limit", {16, 16}, {16, 16}, {0, 0}, 16, 16,
       [](buffer_t*, buffer_t* o) { o->min[1] = INT32_MIN + 10; }, -27,
       "Requirement Failed: local_laplacians cannot work on result rows or columns from "
       "-2147483638 over 16 in dimension 1"},
      {"input rows of stride 1", {16, 16}, {16, 16}, {0, 0}, 16, 16,
       [](buffer_t* i, buffer_t*) {
         i->extent[0] = i->extent[1] = 50000;
         i->stride[1] = 1;
       },
       -6, ""},
  };
  for (int levels = 3; levels <= 7; ++levels) {
    for (const Case& c : cases) {
      Image<uint8_t> in(c.in_ext), out(c.out_ext, Image<uint8_t>::kPlanar, c.out_min);
      // The edit alters the descriptor and not the storage behind it. The cases that claim 50000
      // rows own just 16 x 16 bytes, so they rely on the call returning before it touches a pixel.
      if (c.edit) c.edit(in.buf(), out.buf());
      log.Take();
      EXPECT_EQ(CallMember(levels, in.buf(), c.w, c.h, out.buf()), c.code)
          << c.what << ", " << levels << " levels";
      const std::string logged = log.Take();
      if (!c.message.empty()) {
        EXPECT_EQ(logged, ErrorLine(c.message)) << c.what;
      }
      // Each refusal must leave a report, also in the cases whose exact text is not fixed above.
      if (c.code != 0) {
        EXPECT_NE(logged, "") << c.what;
      }
    }
  }
}

TEST(LocalLaplaciansMidLevels, TableParametersAndCopyCountsMatchTheReference) {
  struct Params {
    int n;
    float sigma, alpha, beta;
  };
  std::vector<uint8_t> noise = Plane("noise", 70, 52, 21);
  // The sets repeat the special cases of the table test through whole pyramids: an alpha below and
  // above 1, a level linear piece, the identity, the NaN entry of alpha 0, one copy, and 131
  // copies, where the 16-bit weight has reached its limit.
  for (const Params& q : {Params{10, 0.4f, 2.0f, 1.5f}, Params{2, 0.5f, 0.5f, 1.0f},
                          Params{2, 0.5f, 2.0f, 1.0f}, Params{2, 0.4f, 2.0f, 0.0f},
                          Params{10, 0.4f, 1.0f, 1.0f}, Params{1, 0.4f, 2.0f, 1.5f},
                          Params{4, 0.4f, 2.0f, 1.5f}, Params{131, 0.4f, 2.0f, 1.5f},
                          Params{10, 0.4f, 0.0f, 1.5f}}) {
    ref::RemapParams p;
    p.n = q.n;
    p.sigma = q.sigma;
    p.alpha = q.alpha;
    p.beta = q.beta;
    for (int levels = 3; levels <= 7; ++levels) {
      ExpectMatchesReference(levels, noise, 70, 52, 3, -2, 61, 45, p,
                             "copies " + std::to_string(q.n));
    }
  }
}

TEST(LocalLaplaciansMidLevels, FlatPlanesGiveTheBlendOfTheirTwoCopies) {
  // A flat plane has no detail: every pixel is the coarsest level's blend.
  struct Case {
    int n, value, expected;
  };
  ref::RemapParams p4;
  p4.n = 4;
  // With 4 copies, 85 and 170 fall exactly on copies 1 and 2 with weight 0, so one table entry is
  // the whole result; taking it from RemapEntry allows for the cut below the exact value. With 131
  // copies, 255 takes the last copy at full weight. One copy has a table of zeros, so 200 becomes
  // 0.
  for (const Case& c : {Case{4, 85, ref::RemapEntry(85, 1, p4)}, Case{4, 170, ref::RemapEntry(170, 2, p4)},
                        Case{131, 255, 255}, Case{1, 200, 0}}) {
    Image<uint8_t> in({64, 48}), out({64, 48});
    std::fill(in.data().begin(), in.data().end(), static_cast<uint8_t>(c.value));
    for (int levels = 3; levels <= 7; ++levels) {
      ASSERT_EQ(CallMember(levels, in.buf(), 64, 48, out.buf(), c.n), 0);
      for (uint8_t v : out.data()) {
        ASSERT_EQ(v, c.expected) << c.n << " copies of " << c.value << ", " << levels;
      }
    }
  }
}

TEST(LocalLaplaciansMidLevels, EdgesLoneSpotsAndOddWindows) {
  // A lone bright pixel, saturating edges and results away from the origin.
  std::vector<uint8_t> spot(100 * 50, 0), edges(100 * 50, 0);
  // One spot sits in the corner, where clamping at the edge repeats it, and one at column 61 of
  // row 37, away from the edges and at odd coordinates.
  spot[0] = 255;
  spot[37 * 100 + 61] = 255;
  for (int y = 0; y < 50; ++y) {
    // The left half alternates between 250 and 5 by rows and the right half between 255 and 0 by
    // columns. Their large positive and negative details push the sums past both ends of the 8-bit
    // range, so the final clamping is exercised in both directions.
    for (int x = 0; x < 100; ++x) edges[y * 100 + x] = x < 50 ? (y % 2 ? 250 : 5) : (x % 2 ? 255 : 0);
  }
  struct Window {
    int x, y, w, h;
  };
  for (int levels = 3; levels <= 7; ++levels) {
    for (const Window& win : {Window{7, 3, 100, 50}, Window{1, 1, 61, 45}, Window{0, 0, 100, 50},
                              Window{-9, 30, 20, 17}}) {
      ExpectMatchesReference(levels, spot, 100, 50, win.x, win.y, win.w, win.h, 10, "spot");
      ExpectMatchesReference(levels, edges, 100, 50, win.x, win.y, win.w, win.h, 10, "edges");
    }
    // The scalar form: an input narrower than 16 columns.
    std::vector<uint8_t> narrow = Plane("noise", 15, 40, levels);
    // Fifteen columns is the widest input that still takes this form. The result is also 15 wide,
    // which a wider input would refuse, while its 17 rows keep the minimum of 16.
    ExpectMatchesReference(levels, narrow, 15, 40, 0, 3, 15, 17, 10, "narrow");
  }
}

TEST(LocalLaplaciansMidLevels, ConcurrentCallsGiveTheSequentialBytes) {
  std::vector<uint8_t> plane = Plane("texture", 400, 300, 3);
  Image<uint8_t> in({400, 300});
  in.data() = plane;
  std::vector<Image<uint8_t>> outs;
  for (int i = 0; i < 4; ++i) outs.emplace_back(std::vector<int>{400, 300});
  std::vector<std::thread> threads;
  // Each thread writes its own element, so no lock is needed; the -1 shows up as a failure if a
  // thread never stored its code.
  std::vector<int> codes(4, -1);
  for (int i = 0; i < 4; ++i) {
    // The four threads run four different members, 4 to 7 levels, on one shared input that they
    // only read. Each has its own result image, created before the threads start.
    threads.emplace_back([&, i] { codes[i] = CallMember(4 + i, in.buf(), 400, 300, outs[i].buf()); });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(codes[i], 0);
    Image<uint8_t> alone({400, 300});
    ASSERT_EQ(CallMember(4 + i, in.buf(), 400, 300, alone.buf()), 0);
    EXPECT_EQ(outs[i].data(), alone.data()) << 4 + i << " levels";
  }
}

TEST(LocalLaplaciansMidLevels, PeakMemoryStaysBelowTheRemappedCopies) {
  // The remapped full-resolution copies are never stored: one call of seven
  // levels over 640 x 480 holds less than ten images' worth at once.
  Image<uint8_t> in({640, 480}), out({640, 480});
  in.FillRandom(5);
  const int64_t live = pictorn_halide::PipelineMemoryLive();
  pictorn_halide::ResetPipelineMemoryPeak();
  ASSERT_EQ(local_laplacians_0_7(in.buf(), 640, 480, 10, kSigma, kAlpha, kBeta, out.buf()), 0);
  // The bound is 10 * 640 * 480 = 3072000 bytes, exactly what the ten remapped copies would take
  // at full size. Subtracting the amount live before the call leaves out memory held elsewhere,
  // and the peak has to be reset first or an earlier, larger call would be measured.
  EXPECT_LT(pictorn_halide::PipelineMemoryPeak() - live, int64_t{10} * 640 * 480);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), live);
}

TEST(LocalLaplaciansMidLevels, CopyCountsBelowTwoMakeTwoCopies) {
  // Observed through the memory one call holds: the same for every count up
  // to 2, more for 3.
  Image<uint8_t> in({96, 64}), out({96, 64});
  in.FillRandom(8);
  // Returns the most memory that one call held beyond what was live before it. The pixels are not
  // looked at, so this tells the number of planes made and nothing about their content.
  auto peak = [&](int n) {
    const int64_t live = pictorn_halide::PipelineMemoryLive();
    pictorn_halide::ResetPipelineMemoryPeak();
    EXPECT_EQ(local_laplacians_0_5(in.buf(), 96, 64, n, kSigma, kAlpha, kBeta, out.buf()), 0) << n;
    return pictorn_halide::PipelineMemoryPeak() - live;
  };
  const int64_t two = peak(2);
  for (int n : {1, 0, -3, INT32_MIN}) EXPECT_EQ(peak(n), two) << n;
  EXPECT_GT(peak(3), two);
}
