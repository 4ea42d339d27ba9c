// The pop image's detail layer: byte for byte against the formulas over the
// scalar local-Laplacian reference and the structure mask, with and without
// the mask, for strengths from 0 up to the largest float; the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "local_laplacians_reference.h"
#include "pictorn_halide/local_laplacians_pop.h"
#include "pictorn_halide/pipeline_memory.h"
#include "pipeline_allocations.h"
#include "pictorn_halide/pipelines.h"
#include "test_support.h"

namespace {

using namespace pictorn_halide_test;
namespace ref = pictorn_halide_ref;

// Colour shapes over a gradient with noise, planar 3 channels.
Image<uint8_t> Photo(int w, int h, uint32_t seed) {
  // The caller picks the seed, so a case sees the same pixels on each run and a mismatch can be
  // repeated.
  Image<uint8_t> img({w, h, 3});
  std::mt19937 rng(seed);
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // The sum can reach 179 + 80 + 30 + 24 = 313, past a byte, hence the clamp below. The disc
        // on the next line inverts and flattens the values into 126 .. 230.
        int v = (x * 180) / w + (c * 40) + ((x / 29 + y / 17) % 2) * 30 + static_cast<int>(rng() % 25);
        if ((x - w / 2) * (x - w / 2) + (y - h / 3) * (y - h / 3) < w * h / 20) v = 230 - v / 3;
        img(x, y, c) = static_cast<uint8_t>(std::clamp(v, 0, 255));
      }
    }
  }
  return img;
}

// The detail layer from its formulas.
std::vector<uint8_t> Expected(const Image<uint8_t>& in, int w, int h, bool use_mask, int offset,
                              float strength, const Image<uint8_t>* mask) {
  std::vector<uint8_t> lum(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The brackets fix the order of the float additions; another grouping may round to a
      // different byte.
      float l = (0.299f * in.at(x, y, 0) + 0.587f * in.at(x, y, 1)) + 0.114f * in.at(x, y, 2);
      lum[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::clamp(l, 0.0f, 255.0f));
    }
  }
  // The key packs two filter settings: its low byte and the bits above it go to the reference as
  // separate arguments.
  const int key = orvane_editing_filters::LocalLaplaciansKey(w, h, offset);
  const std::vector<uint8_t> smooth =
      ref::LocalLaplacian({lum.data(), w, w, h}, key & 0xff, {}, 0, 0, w, h, key >> 8);
  // Largest near mid grey (0.275) and about 0.025 at 0 and 255, so the division by weight(s) below
  // never meets a zero.
  auto weight = [](int k) {
    float d = static_cast<float>(k) / 255.0f - 0.5f;
    return 0.275f - d * d;
  };
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const size_t p = static_cast<size_t>(y) * w + x;
        const int l = lum[p], s = smooth[p], i = in.at(x, y, c);
        // Equal l and s give a ratio of 1.2, so t is about 0.2; the cap keeps t at or below 0.25
        // where the smoothed tone has a much smaller weight.
        const float t = std::min((1.2f * weight(l)) / weight(s), 1.25f) - 1.0f;
        // The cast drops the fraction towards zero: l = s = 100 and i = 148 give 0.2 * 48 = 9.6,
        // so inner is 9. At strength 2.25 without the mask that becomes 20.25, stored as 128 + 20
        // = 148.
        const int inner = (l - s) + static_cast<int>(t * static_cast<float>(i - l));
        float r = use_mask ? ((static_cast<float>(mask->at(x, y)) * strength) * inner) *
                                 (1.0f / 255.0f)
                           : strength * inner;
        // A product that overflows to infinity times no detail is no detail.
        r = std::isnan(r) ? 0.0f : std::clamp(r, -1.0e9f, 1.0e9f);
        // The 1.0e9 bound keeps the float in int range with room for the + 128, even at FLT_MAX;
        // 128 stands for no detail.
        out[c * static_cast<size_t>(w) * h + p] =
            static_cast<uint8_t>(std::clamp(static_cast<int>(r) + 128, 0, 255));
      }
    }
  }
  return out;
}

// The longer side is limited to 400 and the other follows by integer division: 1200 x 900 gives
// 400 x 300, and 500 x 31 gives 400 x 24. structure_mask takes the height before the width, and
// the compiler can't catch a swap of the two ints.
Image<uint8_t> StructureMaskOf(Image<uint8_t>& in, int w, int h) {
  Image<uint8_t> face({w, h}), mask({w, h});
  const int mw = w >= h ? std::min(w, 400) : std::min(h, 400) * w / h;
  const int mh = w >= h ? std::min(w, 400) * h / w : std::min(h, 400);
  EXPECT_EQ(structure_mask(face.buf(), in.buf(), mh, mw, mask.buf()), 0);
  return mask;
}

TEST(PopDetails, MatchesItsFormulas) {
  struct Case {
    int w, h, offset;
    bool use_mask;
    float strength;
  };
  for (const Case& c : {Case{320, 240, 7, true, 2.25f}, Case{320, 240, 7, false, 2.25f},
                        Case{240, 320, 4, true, 1.0f}, Case{1200, 900, 4, true, 2.25f},
                        Case{1200, 900, 7, false, 0.0f}, Case{1200, 900, 9, false, 1.0f},
                        Case{500, 31, 5, true, FLT_MAX}, Case{15, 40, 6, false, 7.5f}}) {
    Image<uint8_t> in = Photo(c.w, c.h, c.w + c.offset);
    Image<uint8_t> out({c.w, c.h, 3});
    const int64_t live = pictorn_halide::PipelineMemoryLive();
    ASSERT_EQ(pop_details(in.buf(), c.use_mask, c.offset, c.strength, out.buf()), 0) << c.w;
    EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), live);
    // Without the mask Expected never reads this image, so one pixel is enough.
    Image<uint8_t> mask({1, 1});
    if (c.use_mask) mask = StructureMaskOf(in, c.w, c.h);
    const std::vector<uint8_t> expected =
        Expected(in, c.w, c.h, c.use_mask, c.offset, c.strength, &mask);
    int mismatches = 0;
    // Stops after five differences so that a wholly different result doesn't flood the log.
    for (size_t i = 0; i < expected.size() && mismatches < 5; ++i) {
      if (out.data()[i] != expected[i]) {
        ++mismatches;
        ADD_FAILURE() << c.w << " x " << c.h << " offset " << c.offset << " sample " << i << ": "
                      << int(out.data()[i]) << " vs " << int(expected[i]);
      }
    }
    if (c.strength == 0.0f) {
      for (uint8_t v : out.data()) ASSERT_EQ(v, 128);
    }
  }
}

TEST(PopDetails, ARowInterleavedResultOfALargerImageGetsTheSameBytes) {
  // The pop image is planar; any unit-x-stride layout computes the same.
  Image<uint8_t> in = Photo(200, 150, 3);
  Image<uint8_t> planar({200, 150, 3}), rows({200, 150, 3}, Image<uint8_t>::kRowInterleaved);
  ASSERT_EQ(pop_details(in.buf(), true, 7, 2.25f, planar.buf()), 0);
  ASSERT_EQ(pop_details(in.buf(), true, 7, 2.25f, rows.buf()), 0);
  // Compared by coordinates, since the two layouts keep the same sample at different offsets.
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < 150; ++y) {
      for (int x = 0; x < 200; ++x) ASSERT_EQ(planar.at(x, y, c), rows.at(x, y, c));
    }
  }
}

TEST(PopDetails, Refusals) {
  LogCapture log;
  Image<uint8_t> in = Photo(64, 48, 1), out({64, 48, 3});
  struct Case {
    const char* what;
    int offset;
    float strength;
    int code;
    std::string message;
  };
  for (const Case& c :
       {Case{"offset 3", 3, 1.0f, -9, "Parameter remapping_offset_from_top is 3 but must be at least 4"},
        Case{"offset 10", 10, 1.0f, -10,
             "Parameter remapping_offset_from_top is 10 but must be at most 9"},
        Case{"negative strength", 7, -1.0f, -9, ""}, Case{"NaN strength", 7, NAN, -9, ""}}) {
    // An unchanged count shows that bad parameters are turned down before the pipeline allocates.
    const int64_t allocations = pictorn_halide_test::PipelineMemoryAllocations();
    EXPECT_EQ(pop_details(in.buf(), true, c.offset, c.strength, out.buf()), c.code) << c.what;
    EXPECT_EQ(pictorn_halide_test::PipelineMemoryAllocations(), allocations) << c.what;
    const std::string line = log.Take();
    if (!c.message.empty()) {
      EXPECT_EQ(line, ErrorLine(c.message)) << c.what;
    }
    // An empty message means the wording isn't pinned; some log line is still required.
    EXPECT_NE(line, "") << c.what;
  }
  EXPECT_EQ(pop_details(nullptr, true, 7, 1.0f, out.buf()), -12);
  EXPECT_EQ(log.Take(), ErrorLine("Buffer argument input is NULL"));
  Image<uint8_t> two({64, 48, 2});
  EXPECT_NE(pop_details(two.buf(), true, 7, 1.0f, out.buf()), 0);
  EXPECT_NE(log.Take(), "");
  // Four columns narrower than the input; only a nonzero code and a log line are required here.
  Image<uint8_t> small({60, 48, 3});
  EXPECT_NE(pop_details(in.buf(), true, 7, 1.0f, small.buf()), 0);
  EXPECT_NE(log.Take(), "");
  // A failed allocation anywhere releases every plane.
  const int64_t live = pictorn_halide::PipelineMemoryLive();
  // Moves the failure one allocation further each round. The first success means the call had no
  // k-th allocation left to fail, so the earlier failure points have been tried by then.
  for (int k = 1; k < 40; ++k) {
    pictorn_halide_test::FailNthPipelineAllocation(k);
    const int rc = pop_details(in.buf(), true, 7, 2.25f, out.buf());
    pictorn_halide_test::FailNthPipelineAllocation(0);
    EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), live) << k;
    log.Take();
    if (rc == 0) break;
    EXPECT_EQ(rc, -11) << k;
  }
}

}  // namespace
