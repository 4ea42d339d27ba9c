// The result render's pipelines against plain scalar versions of their
// formulas: pop blend, quarter turn and crop, affine straightening, vignette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "pictorn_halide/pipeline_memory.h"
#include "pictorn_halide/pipelines.h"
#include "reference.h"
#include "test_support.h"

namespace {

using pictorn_halide_test::Image;
using pictorn_halide_test::LogCapture;
using pictorn_halide_ref::PopBlend;
using pictorn_halide_ref::VignettePixel;
using pictorn_halide_ref::VignetteRow;

// Codes the pipelines return in place of 0 when they refuse a call. The tests compare them
// exactly, so a refusal for another reason does not pass.
constexpr int kAccessError = -4;
constexpr int kExplicitBounds = -2;
constexpr int kParamTooSmall = -9;
constexpr int kParamTooLarge = -10;
constexpr int kNullBuffer = -12;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---------------------------------------------------------------- pop blend


TEST(PopBlender, MatchesTheScalarBlendOnRandomImages) {
  // The fixed seed gives the same images and strengths in each run, so a failure can be repeated.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> strength(0.0f, 2.0f);
  // The widths start at 4 because the pipeline refuses 3. The widths 5, 13 and 101 are not
  // multiples of 4, so the ends of rows that do not fill a whole block are compared too.
  for (auto [w, h] : {std::pair{4, 1}, {5, 3}, {13, 7}, {64, 9}, {101, 37}}) {
    Image<uint8_t> in({w, h, 3}), pop({w, h, 4}), out({w, h, 3});
    in.FillRandom(rng());
    pop.FillRandom(rng());
    const float max_face = strength(rng), s = strength(rng);
    ASSERT_EQ(pop_blender(in.buf(), pop.buf(), max_face, s, out.buf()), 0) << w << "x" << h;
    for (int c = 0; c < 3; ++c) {
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          // Plane 3 of pop holds the face weight, one value shared by the three colour channels of
          // a pixel.
          ASSERT_EQ(out(x, y, c), PopBlend(in(x, y, c), pop(x, y, c), pop(x, y, 3), max_face, s))
              << w << "x" << h << " at " << x << "," << y << "," << c;
        }
      }
    }
  }
  // Zero live bytes mean that the pipeline has freed the scratch memory it took in all the calls
  // above.
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

TEST(PopBlender, WorkedValues) {
  struct Case {
    float strength, max_face;
    uint8_t input, pop, face_weight, expected;
  };
  // The weight moves the factor k from the face strength at 0 to the full strength at 255. In the
  // first row k = 0.4 + (0.8 - 0.4) * 18 / 255 = 0.4282, and 165 + k * (132 - 128) = 166.71, which
  // is cut to 166. When strength is below max_face, strength replaces it at both ends, so 100 +
  // 0.2 * 100 gives 120 for weights 0 and 255 alike.
  const Case cases[] = {
      {0.8f, 0.4f, 165, 132, 18, 166},  // k = 0.4282
      {1.7f, 0.4f, 77, 128, 200, 77},   // a pop of 128 changes nothing
      {0.0f, 2.0f, 77, 128, 0, 77},
      {2.0f, 0.4f, 250, 255, 255, 255},  // above 255 clamps
      {2.0f, 0.4f, 5, 0, 255, 0},        // below 0 clamps
      {0.2f, 0.4f, 100, 228, 0, 120},    // strength below the face strength: strength everywhere
      {0.2f, 0.4f, 100, 228, 255, 120},
      {1.0f, 0.4f, 100, 228, 0, 140},  // on a face: the face strength
  };
  for (const Case& k : cases) {
    // Four pixels are the smallest width the pipeline accepts, so the one set of values is
    // repeated across the row and the last pixel is checked.
    Image<uint8_t> in({4, 1, 3}), pop({4, 1, 4}), out({4, 1, 3});
    for (int x = 0; x < 4; ++x) {
      for (int c = 0; c < 3; ++c) {
        in(x, 0, c) = k.input;
        pop(x, 0, c) = k.pop;
      }
      pop(x, 0, 3) = k.face_weight;
    }
    ASSERT_EQ(pop_blender(in.buf(), pop.buf(), k.max_face, k.strength, out.buf()), 0);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(out(3, 0, c), k.expected) << k.strength << " " << k.max_face << " " << int(k.input) << " "
                                          << int(k.pop) << " " << int(k.face_weight);
    }
  }
}

TEST(PopBlender, RefusesBadShapesAndStrengthsWithoutWriting) {
  LogCapture log;
  struct Case {
    std::vector<int> input, pop, result;
    float strength;
    int code;
    const char* message;
  };
  // The shape rows each spoil one thing: a width below 4, a wrong channel count, or a size that
  // does not fit the other buffers. A result with four channels breaks a fixed bound, while one
  // with too few rows counts as an access outside the buffer, hence the different codes. The
  // strengths 2.01 and -0.01 lie just outside the accepted range of 0 to 2.
  const Case cases[] = {
      {{3, 2, 3}, {3, 2, 4}, {3, 2, 3}, 1.0f, kAccessError, "Input buffer input"},
      {{8, 2, 3}, {8, 2, 4}, {8, 2, 4}, 1.0f, kExplicitBounds, "in result"},
      {{8, 2, 3}, {8, 2, 4}, {8, 1, 3}, 1.0f, kAccessError, "Output buffer result"},
      {{8, 2, 3}, {8, 2, 3}, {8, 2, 3}, 1.0f, kAccessError, "Input buffer pop_and_face_mask"},
      {{8, 2, 3}, {7, 2, 4}, {8, 2, 3}, 1.0f, kAccessError, "Input buffer pop_and_face_mask"},
      {{8, 2, 2}, {8, 2, 4}, {8, 2, 3}, 1.0f, kAccessError, "Input buffer input"},
      {{8, 2, 3}, {8, 2, 4}, {8, 2, 3}, 2.01f, kParamTooLarge, "strength"},
      {{8, 2, 3}, {8, 2, 4}, {8, 2, 3}, -0.01f, kParamTooSmall, "strength"},
  };
  for (const Case& k : cases) {
    Image<uint8_t> in(k.input), pop(k.pop), out(k.result);
    in.FillRandom(1);
    // The result starts as all 7, so a pipeline that wrote pixels before it checked its arguments
    // would be noticed below.
    std::fill(out.data().begin(), out.data().end(), 7);
    EXPECT_EQ(pop_blender(in.buf(), pop.buf(), 0.4f, k.strength, out.buf()), k.code) << k.message;
    // Take hands over the text logged so far and empties the capture, so a message from one case
    // cannot satisfy the next.
    EXPECT_TRUE(Contains(log.Take(), k.message)) << k.message;
    EXPECT_TRUE(std::all_of(out.data().begin(), out.data().end(), [](uint8_t v) { return v == 7; })) << k.message;
  }
  Image<uint8_t> in({4, 1, 3}), pop({4, 1, 4});
  EXPECT_EQ(pop_blender(in.buf(), pop.buf(), 0.4f, 1.0f, nullptr), kNullBuffer);
  EXPECT_EQ(pop_blender(nullptr, pop.buf(), 0.4f, 1.0f, in.buf()), kNullBuffer);
}

// ------------------------------------------------------- quarter turn, crop

uint8_t TurnedSample(const Image<uint8_t>& in, int x, int y, int c, int left, int top, float angle) {
  // Finds the input pixel that an output pixel shows by going backwards from output to input. The
  // width and height are those of the input before the turn.
  const int w = in.desc().extent[0], h = in.desc().extent[1], ch = in.desc().extent[2];
  // The crop offset is added in the coordinates of the turned image, before they are led back to
  // the input.
  const int cx = x + left, cy = y + top;
  // These values remain for an angle other than the four below. Such an angle neither turns nor
  // shifts, so the crop offset has no effect; the test covers this with 45 degrees.
  int sx = x, sy = y;
  if (angle == 0.0f) {
    sx = cx, sy = cy;
  } else if (angle == 90.0f) {
    // A clockwise quarter turn: the input's left column, read from the bottom up, becomes the top
    // row. With h = 3 the output pixel (2, 1) reads the input at (1, 0).
    sx = cy, sy = h - 1 - cx;
  } else if (angle == 180.0f) {
    sx = w - 1 - cx, sy = h - 1 - cy;
  } else if (angle == 270.0f) {
    // The opposite quarter turn: the output's first pixel is the input's top right corner.
    sx = w - 1 - cy, sy = cx;
  }
  // Coordinates outside the input repeat its edge pixels. The channel is clamped too, so a fourth
  // output channel repeats the third.
  return in.at(std::clamp(sx, 0, w - 1), std::clamp(sy, 0, h - 1), std::clamp(c, 0, ch - 1));
}

TEST(CropAndRotate, MatchesTheScalarTurnForEveryAngleAndOffset) {
  std::mt19937 rng(9);
  for (float angle : {0.0f, 90.0f, 180.0f, 270.0f, 45.0f}) {
    // The sizes cover a crop inside the turned image, a full quarter turn from 31x17 to 17x31, an
    // output larger than the input with a negative offset, and a crop that runs past the far
    // edges.
    for (auto [w, h, ow, oh, left, top] : {std::tuple{7, 5, 3, 2, 1, 2}, {31, 17, 17, 31, 0, 0},
                                           {12, 9, 20, 20, -3, 4}, {40, 30, 10, 12, 35, 28}}) {
      Image<uint8_t> in({w, h, 3}), out({ow, oh, 3});
      in.FillRandom(rng());
      ASSERT_EQ(crop_and_rotate_uint8_planar(in.buf(), w, h, left, top, angle, out.buf()), 0);
      for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < oh; ++y) {
          for (int x = 0; x < ow; ++x) {
            ASSERT_EQ(out(x, y, c), TurnedSample(in, x, y, c, left, top, angle))
                << angle << " " << w << "x" << h << " at " << x << "," << y << "," << c;
          }
        }
      }
    }
  }
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

TEST(CropAndRotate, QuarterTurnOfASmallImageAndRepeatedLastChannel) {
  Image<uint8_t> in({4, 3, 3});
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) in(x, y, c) = static_cast<uint8_t>(100 * c + 10 * y + x);
  // A quarter turn swaps width and height, so 4x3 becomes 3x4. The fourth channel goes beyond the
  // input's three to check that the last one is repeated.
  Image<uint8_t> out({3, 4, 4});
  ASSERT_EQ(crop_and_rotate_uint8_planar(in.buf(), 4, 3, 0, 0, 90.0f, out.buf()), 0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 3; ++x) {
      // The pixel values encode their place, so a wrong index shows in the failure text. Output
      // (0, 0) must be input (0, 2), which is 20 in channel 0 and 220 in channels 2 and 3.
      for (int c = 0; c < 4; ++c) EXPECT_EQ(out(x, y, c), in(y, 2 - x, std::min(c, 2))) << x << "," << y << "," << c;
    }
  }
  Image<uint8_t> copy({4, 3, 3});
  ASSERT_EQ(crop_and_rotate_uint8_planar(in.buf(), 4, 3, 0, 0, 0.0f, copy.buf()), 0);
  EXPECT_EQ(copy.data(), in.data());
}

TEST(CropAndRotate, RefusesNullAndNonUnitStrides) {
  LogCapture log;
  // In an interleaved image neighbouring pixels of a channel are not adjacent in memory, so the
  // stride of dimension 0 is not the 1 that the pipeline demands.
  Image<uint8_t> in({4, 3, 3}, Image<uint8_t>::kInterleaved), out({4, 3, 3});
  EXPECT_NE(crop_and_rotate_uint8_planar(in.buf(), 4, 3, 0, 0, 0.0f, out.buf()), 0);
  EXPECT_TRUE(Contains(log.Take(), "input_crop_and_rotate.stride.0"));
  EXPECT_EQ(crop_and_rotate_uint8_planar(nullptr, 4, 3, 0, 0, 0.0f, out.buf()), kNullBuffer);
}

// ------------------------------------------------------------------ affine

uint8_t AffineSample(const Image<uint8_t>& in, const float m[6], int x, int y, int c) {
  // Repeats the pipeline's fixed-point bilinear sampling for one output pixel. Positions are
  // counted in 1/32 of a pixel, and m leads from output to input.
  const int w = in.desc().extent[0], h = in.desc().extent[1];
  // The halves map pixel centres rather than corners: the output centre (x + 0.5, y + 0.5) is
  // transformed and 0.5 is taken off again. For the identity the offset e becomes 32 * (0.5 - 0.5)
  // = 0. The grouping of the float operations matters, because another order may round differently
  // and the test asks for equal bytes.
  const float a = 32.0f * m[0], b = 32.0f * m[1], e = 32.0f * ((m[2] + (m[0] + m[1]) / 2.0f) - 0.5f);
  const float d = 32.0f * m[3], f = 32.0f * m[4], g = 32.0f * ((m[5] + (m[3] + m[4]) / 2.0f) - 0.5f);
  const float fx_ = static_cast<float>(x), fy_ = static_cast<float>(y);
  // The upper limit keeps the right neighbour inside the image. For w = 5 it is 127, which splits
  // into x0 = 3 and fx = 31, so x0 + 1 is the last column. For w = 1 the limit would be -1, below
  // the lower one, so the input needs at least two columns, and likewise two rows. The cast cuts
  // towards zero, which does no harm to negative positions as they are clamped to 0.
  const int sx = std::clamp(static_cast<int>((a * fx_ + b * fy_) + e), 0, 32 * w - 33);
  const int sy = std::clamp(static_cast<int>((d * fx_ + f * fy_) + g), 0, 32 * h - 33);
  const int x0 = sx >> 5, fx = sx & 31, y0 = sy >> 5, fy = sy & 31;
  // The four weights sum to 32 * 32 = 1024, so the shift by 10 gives their weighted mean, cut to a
  // whole number. The largest sum, 255 * 1024, fits easily in an int.
  const int sum = in.at(x0, y0, c) * (32 - fx) * (32 - fy) + in.at(x0 + 1, y0, c) * fx * (32 - fy) +
                  in.at(x0, y0 + 1, c) * (32 - fx) * fy + in.at(x0 + 1, y0 + 1, c) * fx * fy;
  return static_cast<uint8_t>(sum >> 10);
}

// Packs six coefficients, given row by row, into the 3 by 2 buffer that affine takes. The column
// is the buffer's first index, so m[2] and m[5], the shifts, land at t(2, 0) and t(2, 1).
Image<float> Transform(const float m[6]) {
  Image<float> t({3, 2});
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) t(i, j) = m[3 * j + i];
  return t;
}

TEST(Affine, MatchesTheScalarResamplingOnRandomTransforms) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<float> angle(-0.8f, 0.8f), shift(-20.0f, 20.0f), scale(0.5f, 2.0f);
  // The first case uses the smallest input allowed, 2x2, and a larger output, so most positions
  // end up clamped at its edges.
  for (auto [w, h, ow, oh] : {std::tuple{2, 2, 3, 3}, {9, 7, 9, 7}, {40, 23, 31, 44}, {97, 61, 80, 50}}) {
    const float r = angle(rng), s = scale(rng);
    // A turn combined with a scale and a shift. Values in braces are evaluated from left to right,
    // so the two draws for the shifts come in a fixed order.
    const float m[6] = {s * std::cos(r), -s * std::sin(r), shift(rng), s * std::sin(r), s * std::cos(r), shift(rng)};
    Image<uint8_t> in({w, h, 3}), out({ow, oh, 3});
    in.FillRandom(rng());
    Image<float> t = Transform(m);
    ASSERT_EQ(affine(in.buf(), t.buf(), out.buf()), 0);
    for (int c = 0; c < 3; ++c) {
      for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
          ASSERT_EQ(out(x, y, c), AffineSample(in, m, x, y, c)) << w << "x" << h << " at " << x << "," << y;
        }
      }
    }
  }
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

// The clamp in the sampling stops 1/32 of a pixel before the last column and row, so even the
// identity does not copy them exactly. In this 5x4 image x = 4 would be position 128 but is held
// at 127: 1/32 of column 3 and 31/32 of column 4.
TEST(Affine, IdentityBlendsTheLastColumnAndRowByOneStep) {
  Image<uint8_t> in({5, 4, 3}), out({5, 4, 3});
  in.FillRandom(4);
  const float identity[6] = {1, 0, 0, 0, 1, 0};
  Image<float> t = Transform(identity);
  ASSERT_EQ(affine(in.buf(), t.buf(), out.buf()), 0);
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) ASSERT_EQ(out(x, y, c), in(x, y, c));
      // Neighbours of 100 and 200 give (100 + 31 * 200) / 32 = 196.875, cut to 196. The row weight
      // is a plain 32 here and cancels out.
      EXPECT_EQ(out(4, y, c), (in(3, y, c) + 31 * in(4, y, c)) / 32) << y;
    }
    for (int x = 0; x < 4; ++x) EXPECT_EQ(out(x, 3, c), (in(x, 2, c) + 31 * in(x, 3, c)) / 32) << x;
    // In the corner both directions are clamped, so the weights are the products 1, 31, 31 and 31
    // * 31 = 961, which sum to 1024.
    EXPECT_EQ(out(4, 3, c), (in(3, 2, c) + 31 * in(4, 2, c) + 31 * in(3, 3, c) + 961 * in(4, 3, c)) / 1024);
  }
}

TEST(Affine, RefusesSmallInputsAndWrongResultChannels) {
  LogCapture log;
  const float identity[6] = {1, 0, 0, 0, 1, 0};
  struct Case {
    std::vector<int> input, transform, result;
    int code;
    const char* message;
  };
  // One row or one column leaves no second neighbour to blend with, so both inputs are refused. A
  // transform two columns wide lacks the shifts. Too few result channels are reported as an access
  // outside the buffer, too many as a broken bound.
  const Case cases[] = {
      {{1, 4, 3}, {3, 2}, {4, 4, 3}, kAccessError, "Input buffer input_image"},
      {{4, 1, 3}, {3, 2}, {4, 4, 3}, kAccessError, "Input buffer input_image"},
      {{4, 4, 2}, {3, 2}, {4, 4, 3}, kAccessError, "Input buffer input_image"},
      {{4, 4, 3}, {2, 2}, {4, 4, 3}, kAccessError, "Input buffer inv_transform"},
      {{4, 4, 3}, {3, 2}, {4, 4, 2}, kAccessError, "Output buffer f3"},
      {{4, 4, 3}, {3, 2}, {4, 4, 4}, kExplicitBounds, "in f3"},
  };
  for (const Case& k : cases) {
    Image<uint8_t> in(k.input), out(k.result);
    Image<float> t(k.transform);
    // Fills just the columns the case's transform has, while the source index still steps by three
    // per row.
    for (int j = 0; j < k.transform[1]; ++j)
      for (int i = 0; i < k.transform[0]; ++i) t(i, j) = identity[3 * j + i];
    std::fill(out.data().begin(), out.data().end(), 9);
    EXPECT_EQ(affine(in.buf(), t.buf(), out.buf()), k.code) << k.message;
    EXPECT_TRUE(Contains(log.Take(), k.message)) << k.message;
    EXPECT_TRUE(std::all_of(out.data().begin(), out.data().end(), [](uint8_t v) { return v == 9; }));
  }
  // The counterpart to the refusals above: 2x2 is the smallest input that is accepted.
  Image<uint8_t> in({2, 2, 3}), out({2, 2, 3});
  Image<float> t = Transform(identity);
  EXPECT_EQ(affine(in.buf(), t.buf(), out.buf()), 0);
  EXPECT_EQ(affine(in.buf(), nullptr, out.buf()), kNullBuffer);
}

// ---------------------------------------------------------------- vignette





TEST(VignetteV2Filter, TheFormulasGiveTheWorkedValues) {
  // The centre 0.5 of 16 columns falls on column 8, so columns x and 16 - x have equal values,
  // such as 171 at 1 and 15. Column 0 has no partner and is the darkest at 125.
  EXPECT_EQ(VignetteRow(16, 1, 16, 4, 0.5f, 0.5f, 1.0f),
            (std::vector<int>{125, 171, 213, 243, 255, 255, 255, 255, 255, 255, 255, 255, 255, 243, 213, 171}));
  struct Case {
    uint8_t r, g, b;
    int m;
    std::array<uint8_t, 3> expected;
  };
  // Even a full mask of 255 does not return grey unchanged, as 128 becomes 129, 127, 129. A mask
  // of 0 turns grey black but leaves 52 in the red channel of pure red.
  const Case cases[] = {{128, 128, 128, 255, {129, 127, 129}},
                        {128, 128, 128, 128, {63, 64, 63}},
                        {128, 128, 128, 0, {0, 0, 0}},
                        {255, 0, 0, 0, {52, 0, 0}}};
  for (const Case& k : cases) EXPECT_EQ(VignettePixel(k.r, k.g, k.b, k.m), k.expected) << k.m;
}

TEST(VignetteV2Filter, MatchesTheScalarVignetteOnRandomImages) {
  std::mt19937 rng(33);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f), dia(0.2f, 2.0f);
  // Collects the largest change among pixels whose mask is 255, where the vignette should leave
  // the picture nearly as it was.
  int max_move = 0;
  // The pipeline refuses images narrower than 16, so the widths start there. The widths 17, 40 and
  // 123 are not multiples of 16 and test the end of the row.
  for (auto [w, h] : {std::pair{16, 1}, {16, 4}, {17, 5}, {40, 33}, {123, 77}}) {
    Image<uint8_t> in({w, h, 3}), out({w, h, 3});
    in.FillRandom(rng());
    const float cx = unit(rng), cy = unit(rng), d = dia(rng);
    ASSERT_EQ(vignette_v2_filter(in.buf(), cx, cy, d, out.buf()), 0);
    for (int y = 0; y < h; ++y) {
      const std::vector<int> mask = VignetteRow(w, y, w, h, cx, cy, d);
      for (int x = 0; x < w; ++x) {
        const auto expected = VignettePixel(in(x, y, 0), in(x, y, 1), in(x, y, 2), mask[x]);
        for (int c = 0; c < 3; ++c) {
          ASSERT_EQ(out(x, y, c), expected[c]) << w << "x" << h << " at " << x << "," << y << "," << c;
          if (mask[x] == 255) max_move = std::max(max_move, std::abs(out(x, y, c) - in(x, y, c)));
        }
      }
    }
  }
  // The conversion at full mask loses a little to rounding. Two levels are the accepted limit; the
  // grey 128 in the worked values moves by one.
  EXPECT_LE(max_move, 2);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

TEST(VignetteV2Filter, RefusesOutOfRangeScalarsAndShapesWithoutWriting) {
  LogCapture log;
  struct Case {
    std::vector<int> result;
    float cx, cy, d;
    int code;
    const char* message;
  };
  // The scalars lie just outside their ranges, 0.2 to 2 for the diameter and 0 to 1 for the
  // centre. The last two rows test the shape: a width below 16 and a fourth result channel.
  const Case cases[] = {
      {{16, 4, 3}, 0.5f, 0.5f, 0.19f, kParamTooSmall, "diameter"},
      {{16, 4, 3}, 0.5f, 0.5f, 2.01f, kParamTooLarge, "diameter"},
      {{16, 4, 3}, -0.01f, 0.5f, 1.0f, kParamTooSmall, "center_x"},
      {{16, 4, 3}, 0.5f, 1.01f, 1.0f, kParamTooLarge, "center_y"},
      {{15, 4, 3}, 0.5f, 0.5f, 1.0f, kAccessError, "Output buffer f1"},
      {{16, 4, 4}, 0.5f, 0.5f, 1.0f, kExplicitBounds, "in f1"},
  };
  for (const Case& k : cases) {
    // The input takes its width and height from the result but keeps three channels, so in the
    // four-channel case the result alone is wrong.
    Image<uint8_t> in({k.result[0], k.result[1], 3}), out(k.result);
    in.FillRandom(2);
    std::fill(out.data().begin(), out.data().end(), 5);
    EXPECT_EQ(vignette_v2_filter(in.buf(), k.cx, k.cy, k.d, out.buf()), k.code) << k.message;
    EXPECT_TRUE(Contains(log.Take(), k.message)) << k.message;
    EXPECT_TRUE(std::all_of(out.data().begin(), out.data().end(), [](uint8_t v) { return v == 5; })) << k.message;
  }
  Image<uint8_t> in({16, 2, 3}), out({16, 2, 3});
  EXPECT_EQ(vignette_v2_filter(in.buf(), 0.5f, 0.5f, 1.0f, out.buf()), 0);
  EXPECT_EQ(vignette_v2_filter(nullptr, 0.5f, 0.5f, 1.0f, out.buf()), kNullBuffer);
  EXPECT_EQ(vignette_v2_filter(in.buf(), 0.5f, 0.5f, 1.0f, nullptr), kNullBuffer);
}

// In a bounds query the pipeline writes the region it needs into the descriptors and renders
// nothing. A width of 10 is rounded up to 16 for both buffers, which tells a caller how wide its
// memory must be, while the 4 rows and 3 channels stay as they were.
TEST(VignetteV2Filter, BoundsQueriesAskForWholeBlocks) {
  buffer_t in = pictorn_halide_test::QueryBuffer({10, 4, 3});
  buffer_t out = pictorn_halide_test::QueryBuffer({10, 4, 3});
  ASSERT_EQ(vignette_v2_filter(&in, 0.5f, 0.5f, 1.0f, &out), 0);
  EXPECT_EQ(out.extent[0], 16);
  EXPECT_EQ(out.extent[1], 4);
  EXPECT_EQ(out.extent[2], 3);
  EXPECT_EQ(out.min[0], 0);
  EXPECT_EQ(in.extent[0], 16);
  EXPECT_EQ(in.extent[2], 3);
}

}  // namespace
