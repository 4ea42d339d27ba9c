// YCbCr conversion, saturation maps and histograms against the formulas.
#include <gtest/gtest.h>

#include <numeric>

#include "pictorn_halide/pipeline_memory.h"
#include "pictorn_halide/pipelines.h"
#include "reference.h"
#include "test_support.h"

namespace {

using namespace pictorn_halide_test;
namespace ref = pictorn_halide_ref;

// The fixed seed makes the bytes the same on every run, so a reported mismatch can be reproduced.
Image<uint8_t> RandomImage(int w, int h, int c, uint32_t seed) {
  Image<uint8_t> img({w, h, c});
  img.FillRandom(seed);
  return img;
}

// The first row of fields is the input colour, the second the bytes expected for it.
struct Rgb {
  uint8_t r, g, b;
  uint8_t y, cb, cr;
};

TEST(RgbToYcbcr, WorkedValues) {
  // The Y values fit the usual weights 0.299, 0.587 and 0.114 with rounding: 100, 150, 200 gives
  // 29.9 + 88.05 + 22.8 = 140.75, so 141. Neutral chroma is not one fixed byte: greys 0 and 127
  // give 127, greys 128 and 255 give 128.
  const Rgb cases[] = {
      {0, 0, 0, 0, 127, 127},         {255, 255, 255, 255, 128, 128}, {255, 0, 0, 76, 84, 255},
      {0, 255, 0, 150, 43, 20},       {0, 0, 255, 29, 255, 107},      {100, 150, 200, 141, 161, 98},
      {127, 127, 127, 127, 127, 127}, {128, 128, 128, 128, 128, 128},
  };
  // All cases share one row, one column per case, so a single call converts them and the column
  // number in a failure is the case's index.
  const int n = static_cast<int>(std::size(cases));
  Image<uint8_t> in({n, 1, 3}), out({n, 1, 3});
  for (int i = 0; i < n; ++i) {
    in(i, 0, 0) = cases[i].r;
    in(i, 0, 1) = cases[i].g;
    in(i, 0, 2) = cases[i].b;
  }
  ASSERT_EQ(rgb_to_ycbcr(in.buf(), out.buf()), 0);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out(i, 0, 0), cases[i].y);
    EXPECT_EQ(out(i, 0, 1), cases[i].cb);
    EXPECT_EQ(out(i, 0, 2), cases[i].cr);
  }
  // An exact multiple of 2^24 - 1 scales to one less than the quotient.
  EXPECT_EQ(ref::Ycbcr(5, 61, 232)[0], 63);
}

TEST(RgbToYcbcr, MatchesReferenceOnEveryPath) {
  // Width 3 takes the serial path, the others vectors of 4 or of the
  // target's width with a last vector moved back; 21 rows end in a short band
  // of rows; 4 channels: the alpha plane is never read.
  const int rows = 21;
  // With vectors of 4, width 7 is done as columns 0 to 3 and then 3 to 6. The overlapping column
  // is written twice and must get the same value both times.
  for (int width : {3, 4, 7, 37, 70}) {
    SCOPED_TRACE(width);
    Image<uint8_t> in = RandomImage(width, rows, 4, 7 + width);
    Image<uint8_t> out({width, rows, 3});
    ASSERT_EQ(rgb_to_ycbcr(in.buf(), out.buf()), 0);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < width; ++x) {
        auto e = ref::Ycbcr(in(x, y, 0), in(x, y, 1), in(x, y, 2));
        for (int c = 0; c < 3; ++c) ASSERT_EQ(out(x, y, c), e[c]) << x << "," << y << "," << c;
      }
    }
  }
}

TEST(RgbToYcbcr, AllColoursMatchReference) {
  // Every 24-bit colour would be 16M pixels; every 3rd level of each channel
  // still covers each scaling boundary region densely.
  const int side = 86;
  // Red and green share the x axis as r + 86 * g and blue runs down, which makes 7396 x 86, or
  // 636056 pixels.
  Image<uint8_t> in({side * side, side, 3}), out({side * side, side, 3});
  for (int b = 0; b < side; ++b)
    for (int g = 0; g < side; ++g)
      for (int r = 0; r < side; ++r) {
        // The last level is 3 * 85 = 255, so both ends of the range are included and the clamp
        // changes no value at this side length.
        in(r + side * g, b, 0) = static_cast<uint8_t>(std::min(255, 3 * r));
        in(r + side * g, b, 1) = static_cast<uint8_t>(std::min(255, 3 * g));
        in(r + side * g, b, 2) = static_cast<uint8_t>(std::min(255, 3 * b));
      }
  ASSERT_EQ(rgb_to_ycbcr(in.buf(), out.buf()), 0);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side * side; ++x) {
      auto e = ref::Ycbcr(in(x, y, 0), in(x, y, 1), in(x, y, 2));
      for (int c = 0; c < 3; ++c) ASSERT_EQ(out(x, y, c), e[c]);
    }
}

TEST(RgbToYcbcr, SerialPathEqualsWideImage) {
  Image<uint8_t> wide = RandomImage(16, 4, 3, 99);
  Image<uint8_t> narrow({3, 4, 3});
  // The narrow image repeats the first three columns of the wide one, so both paths convert
  // identical pixels and must agree without the reference formula.
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 3; ++x) narrow(x, y, c) = wide(x, y, c);
  Image<uint8_t> wide_out({16, 4, 3}), narrow_out({3, 4, 3});
  ASSERT_EQ(rgb_to_ycbcr(wide.buf(), wide_out.buf()), 0);
  ASSERT_EQ(rgb_to_ycbcr(narrow.buf(), narrow_out.buf()), 0);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(narrow_out(x, y, c), wide_out(x, y, c));
}

TEST(RgbToYcbcr, Failures) {
  LogCapture log;
  {
    // An output two columns wide over a wide input needs column -2.
    Image<uint8_t> in({640, 2, 3}), out({2, 2, 3});
    // The input's width chooses the vector path even though the output is narrow: a vector of 4
    // that ends at column 1 starts at 2 - 4 = -2.
    EXPECT_EQ(rgb_to_ycbcr(in.buf(), out.buf()), -4);
    EXPECT_EQ(log.Take(), ErrorLine("Output buffer f1 is accessed at -2, which is before the min "
                                    "(0) in dimension 0"));
    Image<uint8_t> narrow_in({2, 2, 3});
    // The same two-column output succeeds once the input is narrow too, because the serial path
    // needs no columns to the left.
    EXPECT_EQ(rgb_to_ycbcr(narrow_in.buf(), out.buf()), 0);
  }
  {
    Image<uint8_t> in({8, 2, 4}), out({8, 2, 4});
    // The output has exactly three channels, so a fourth plane is an error and is not left
    // unwritten. A four-channel input, by contrast, is accepted in the test above.
    EXPECT_EQ(rgb_to_ycbcr(in.buf(), out.buf()), -2);
    EXPECT_EQ(log.Take(), ErrorLine("Bounds given for c in f1 (from 0 to 2) do not cover required "
                                    "region (from 0 to 3)"));
  }
  {
    Image<uint8_t> in({8, 2, 3}, Image<uint8_t>::kPlanar, {0, 0, 1}), out({8, 2, 3});
    // All three channels are needed for each output plane, so an input whose channels start at 1
    // lacks channel 0.
    EXPECT_EQ(rgb_to_ycbcr(in.buf(), out.buf()), -4);
    EXPECT_EQ(log.Take(), ErrorLine("Input buffer input is accessed at 0, which is before the min "
                                    "(1) in dimension 2"));
  }
}

// A query for columns 10 and 11 is answered according to the input's extent. With 640 the region
// grows to the left to one vector of 4, 10 + 2 - 4 = 8; with 0 the serial path is assumed and the
// region stays as asked.
TEST(RgbToYcbcr, BoundsQueryFollowsInputWidth) {
  struct Case {
    int input_extent0;
    int min0, extent0;
  } cases[] = {{640, 8, 4}, {0, 10, 2}};
  for (const Case& k : cases) {
    buffer_t in = QueryBuffer({k.input_extent0, 6, 3});
    buffer_t out = QueryBuffer({2, 6, 3}, {10, 0, 0});
    ASSERT_EQ(rgb_to_ycbcr(&in, &out), 0);
    EXPECT_EQ(out.min[0], k.min0);
    EXPECT_EQ(out.extent[0], k.extent0);
    EXPECT_EQ(in.min[0], k.min0);
    EXPECT_EQ(in.extent[0], k.extent0);
    EXPECT_EQ(in.extent[2], 3);
    // Strides are answered for dense planes of the widened region: 4 per row and 4 * 6 = 24 per
    // plane in the first case.
    EXPECT_EQ(in.stride[1], k.extent0);
    EXPECT_EQ(in.stride[2], k.extent0 * 6);
    EXPECT_EQ(out.stride[2], k.extent0 * 6);
    // The unused fourth dimension must be zeroed, since buffer_t has no separate count of
    // dimensions.
    EXPECT_EQ(out.extent[3], 0);
    EXPECT_EQ(out.stride[3], 0);
  }
}

// A chroma pair and the saturation byte expected for it.
struct Chroma {
  uint8_t cb, cr, saturation;
};

TEST(Saturation, WorkedValuesAndEveryPair) {
  // The neutral point is 127.5, which no byte can hold, so (127, 127) is half a level off on both
  // axes: 2 * sqrt(0.25 + 0.25) = 1.41, cut to 1. For (64, 127) the distance is 2 * sqrt(63.5 *
  // 63.5 + 0.25) = 127.004, cut to 127.
  const Chroma cases[] = {{127, 127, 1},  {0, 127, 255},  {64, 127, 127}, {191, 127, 127},
                          {100, 127, 55}, {127, 160, 65}, {161, 98, 89},  {0, 0, 255}};
  for (const Chroma& k : cases) EXPECT_EQ(ref::Saturation(k.cb, k.cr), k.saturation);
  // All 65536 (Cb, Cr) pairs: Cb along x, Cr along y.
  Image<uint8_t> in({256, 256, 3}), out({256, 256});
  for (int cr = 0; cr < 256; ++cr)
    for (int cb = 0; cb < 256; ++cb) {
      // Luma differs from pair to pair: along any row or column it takes all 256 levels. The
      // saturation map must ignore it, while the shadows map further down gets both dark and
      // bright pixels from the same input.
      in(cb, cr, 0) = static_cast<uint8_t>(cb ^ cr);
      in(cb, cr, 1) = static_cast<uint8_t>(cb);
      in(cb, cr, 2) = static_cast<uint8_t>(cr);
    }
  ASSERT_EQ(saturation_from_ycbcr(in.buf(), out.buf()), 0);
  for (int cr = 0; cr < 256; ++cr)
    for (int cb = 0; cb < 256; ++cb) {
      uint8_t expected = ref::Saturation(static_cast<uint8_t>(cb), static_cast<uint8_t>(cr));
      ASSERT_EQ(out(cb, cr), expected) << cb << "," << cr;
      // Evaluated in double precision the formula gives the same byte.
      double u = cb / 255.0 - 0.5, v = cr / 255.0 - 0.5;
      // The clamp matters in the corners: (0, 0) gives 2 * sqrt(0.5) = 1.41, which would overflow
      // a byte and is held at 1, so 255.
      double d = std::min(2.0 * std::sqrt(u * u + v * v), 1.0);
      ASSERT_EQ(expected, static_cast<int>(d * 255.0)) << cb << "," << cr;
    }
  Image<uint8_t> shadows({256, 256});
  ASSERT_EQ(shadows_saturation_from_ycbcr(in.buf(), shadows.buf()), 0);
  for (int cr = 0; cr < 256; ++cr)
    for (int cb = 0; cb < 256; ++cb)
      ASSERT_EQ(shadows(cb, cr),
                ref::ShadowsSaturation(in(cb, cr, 0), in(cb, cr, 1), in(cb, cr, 2)));
}

TEST(Saturation, ShadowZerosCountBrightPixels) {
  Image<uint8_t> in = RandomImage(45, 13, 3, 5);
  Image<uint8_t> sat({45, 13}), shadows({45, 13});
  ASSERT_EQ(saturation_from_ycbcr(in.buf(), sat.buf()), 0);
  ASSERT_EQ(shadows_saturation_from_ycbcr(in.buf(), shadows.buf()), 0);
  // The plain map is never 0, its lowest value being 1 at the pairs of 127 and 128. A zero in the
  // shadows map therefore means a luma above 60, and the two counts must match exactly.
  int zeros = 0, bright = 0, sat_zeros = 0;
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 45; ++x) {
      zeros += shadows(x, y) == 0;
      sat_zeros += sat(x, y) == 0;
      bright += in(x, y, 0) > 60;
    }
  EXPECT_EQ(zeros, bright);
  EXPECT_EQ(sat_zeros, 0);
}

TEST(Saturation, WidthAndChannels) {
  LogCapture log;
  for (int width : {7, 8, 9}) {
    Image<uint8_t> in = RandomImage(width, 3, 3, width);
    Image<uint8_t> out({width, 3});
    int result = saturation_from_ycbcr(in.buf(), out.buf());
    // The map is made in vectors of 8, so width 7 would have to start at 7 - 8 = -1 and is
    // refused. Width 9 is the smallest that needs a second vector, moved back to columns 1 to 8.
    if (width == 7) {
      EXPECT_EQ(result, -4);
      // The input is tested before the output.
      EXPECT_EQ(log.Take(), ErrorLine("Input buffer input is accessed at -1, which is before the "
                                      "min (0) in dimension 0"));
      continue;
    }
    ASSERT_EQ(result, 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x)
        EXPECT_EQ(out(x, y), ref::Saturation(in(x, y, 1), in(x, y, 2)));
  }
  // An input whose channels start at 1 serves the saturation map only.
  Image<uint8_t> in({8, 2, 2}, Image<uint8_t>::kPlanar, {0, 0, 1}), out({8, 2});
  EXPECT_EQ(saturation_from_ycbcr(in.buf(), out.buf()), 0);
  // The shadows map also tests luma in channel 0, which this input does not have; the plain map
  // reads channels 1 and 2 alone.
  EXPECT_EQ(shadows_saturation_from_ycbcr(in.buf(), out.buf()), -4);
  EXPECT_EQ(log.Take(), ErrorLine("Input buffer input is accessed at 0, which is before the min "
                                  "(1) in dimension 2"));
  // A sub-rectangle of the map gets the same values as the full map.
  Image<uint8_t> full_in = RandomImage(20, 4, 3, 3);
  Image<uint8_t> full({20, 4}), part({10, 2}, Image<uint8_t>::kPlanar, {5, 1});
  ASSERT_EQ(saturation_from_ycbcr(full_in.buf(), full.buf()), 0);
  ASSERT_EQ(saturation_from_ycbcr(full_in.buf(), part.buf()), 0);
  // The part covers columns 5 to 14 and rows 1 and 2. Both images are addressed by absolute
  // coordinates, so a pipeline that ignored the output's min would shift the values.
  for (int y = 1; y < 3; ++y)
    for (int x = 5; x < 15; ++x) EXPECT_EQ(part(x, y), full(x, y));
}

TEST(Saturation, BoundsQuery) {
  buffer_t in = QueryBuffer({0, 0, 0});
  buffer_t out = QueryBuffer({5, 3}, {2, 1});
  ASSERT_EQ(saturation_from_ycbcr(&in, &out), 0);
  // Columns 2 to 6 are five wide and grow to the left to one vector: 2 + 5 - 8 = -1. A caller that
  // allocates from this answer must accept a negative min.
  EXPECT_EQ(in.min[0], -1);
  EXPECT_EQ(in.extent[0], 8);
  EXPECT_EQ(in.min[1], 1);
  EXPECT_EQ(in.extent[1], 3);
  // The plain map asks for channels 1 and 2 and leaves luma out; the shadows query below starts at
  // channel 0 and asks for three.
  EXPECT_EQ(in.min[2], 1);
  EXPECT_EQ(in.extent[2], 2);
  EXPECT_EQ(in.stride[1], 8);
  EXPECT_EQ(in.stride[2], 24);
  EXPECT_EQ(out.min[0], -1);
  EXPECT_EQ(out.extent[0], 8);
  EXPECT_EQ(out.stride[1], 8);
  EXPECT_EQ(out.extent[2], 0);
  buffer_t in2 = QueryBuffer({0, 0, 0});
  buffer_t out2 = QueryBuffer({8, 3});
  ASSERT_EQ(shadows_saturation_from_ycbcr(&in2, &out2), 0);
  EXPECT_EQ(in2.min[2], 0);
  EXPECT_EQ(in2.extent[2], 3);
}

TEST(ImageHistogram, CountsEachChannel) {
  Image<uint8_t> in = RandomImage(31, 17, 4, 11);
  Image<int32_t> hist({256, 3});
  // Leftover values show whether the pipeline clears the counts before it adds to them; the caller
  // need not zero the histogram.
  for (int32_t& v : hist.data()) v = 12345;
  // The counted region, 20 x 9, is smaller than the 31 x 17 image, so pixels outside it must not
  // add to the counts. The fourth channel is left out too.
  ASSERT_EQ(image_histogram(in.buf(), 20, 9, hist.buf()), 0);
  for (int c = 0; c < 3; ++c) {
    std::vector<int> expected(256, 0);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 20; ++x) ++expected[in(x, y, c)];
    int sum = 0;
    for (int v = 0; v < 256; ++v) {
      ASSERT_EQ(hist(v, c), expected[v]) << v << "," << c;
      sum += hist(v, c);
    }
    EXPECT_EQ(sum, 20 * 9);
  }
  // Width 0 clears earlier counts.
  ASSERT_EQ(image_histogram(in.buf(), 0, 9, hist.buf()), 0);
  for (int32_t v : hist.data()) ASSERT_EQ(v, 0);
}

TEST(ImageHistogram, GreyYcbcrImage) {
  Image<uint8_t> rgb({12, 5, 3}), ycc({12, 5, 3});
  for (uint8_t& v : rgb.data()) v = 100;
  ASSERT_EQ(rgb_to_ycbcr(rgb.buf(), ycc.buf()), 0);
  Image<int32_t> hist({256, 3});
  ASSERT_EQ(image_histogram(ycc.buf(), 12, 5, hist.buf()), 0);
  // All 12 * 5 = 60 pixels fall into one bin per channel; grey 100 has chroma 127 on both axes.
  EXPECT_EQ(hist(100, 0), 60);
  EXPECT_EQ(hist(127, 1), 60);
  EXPECT_EQ(hist(127, 2), 60);
}

TEST(SingleChannelHistogram, CountsFromColumnZero) {
  // An input starting at column -5 is counted from column 0.
  Image<uint8_t> in({40, 6}, Image<uint8_t>::kPlanar, {-5, 0});
  // The columns run from -5 to 34. Counting from the first stored column would take in five wrong
  // ones, which the random pixels make visible.
  in.FillRandom(4);
  Image<int32_t> hist({256});
  ASSERT_EQ(single_channel_image_histogram(in.buf(), 10, 6, hist.buf()), 0);
  std::vector<int> expected(256, 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) ++expected[in(x, y)];
  for (int v = 0; v < 256; ++v) ASSERT_EQ(hist(v), expected[v]);
  // A negative height is treated like an empty region: the call succeeds and the counts are
  // cleared.
  ASSERT_EQ(single_channel_image_histogram(in.buf(), 10, -1, hist.buf()), 0);
  for (int32_t v : hist.data()) ASSERT_EQ(v, 0);
}

// The histogram must have exactly 256 levels from 0 and three channels. One that is too small
// fails with -4 as an access outside it, one that is too large with -2, and an elem_size that does
// not fit the type with -3.
TEST(Histograms, Failures) {
  LogCapture log;
  Image<uint8_t> in({100, 4, 3});
  struct Case {
    std::vector<int> hist_extents;
    std::vector<int> hist_mins;
    int width;
    int code;
    const char* message;
  } cases[] = {
      {{200, 3},
       {},
       10,
       -4,
       "Output buffer hist is accessed at 255, which is beyond the max (199) in dimension 0"},
      {{300, 3},
       {},
       10,
       -2,
       "Bounds given for v in hist (from 0 to 255) do not cover required region (from 0 to 299)"},
      {{256, 4},
       {},
       10,
       -2,
       "Bounds given for c in hist (from 0 to 2) do not cover required region (from 0 to 3)"},
      {{256, 3},
       {1, 0},
       10,
       -4,
       "Output buffer hist is accessed at 0, which is before the min (1) in dimension 0"},
      {{256, 3},
       {},
       101,
       -4,
       "Input buffer input is accessed at 100, which is beyond the max (99) in dimension 0"},
  };
  for (const Case& k : cases) {
    Image<int32_t> hist(k.hist_extents, Image<int32_t>::kPlanar, k.hist_mins);
    // The marker value shows that a refused call has written nothing, so the checks must come
    // before the clearing of the counts.
    for (int32_t& v : hist.data()) v = 7;
    // Width 101 over 100 columns needs column 100, one past the last, and is refused rather than
    // cut to the image.
    EXPECT_EQ(image_histogram(in.buf(), k.width, 4, hist.buf()), k.code) << k.message;
    EXPECT_EQ(log.Take(), ErrorLine(k.message));
    for (int32_t v : hist.data()) ASSERT_EQ(v, 7);
  }
  Image<int32_t> hist({256, 3});
  hist.buf()->elem_size = 2;
  EXPECT_EQ(image_histogram(in.buf(), 10, 4, hist.buf()), -3);
  EXPECT_EQ(log.Take(), ErrorLine("Output buffer hist has type int32 but elem_size of the buffer "
                                  "passed in is 2 instead of 4"));
  Image<int32_t> single({300});
  EXPECT_EQ(single_channel_image_histogram(in.buf(), 10, 4, single.buf()), -2);
  EXPECT_EQ(log.Take(), ErrorLine("Bounds given for v in hist (from 0 to 255) do not cover "
                                  "required region (from 0 to 299)"));
}

// The width and height arguments, not the descriptor's zero extents, set the input region: 30 x 20
// x 3 with planes 30 * 20 = 600 bytes apart.
TEST(Histograms, BoundsQuery) {
  buffer_t in = QueryBuffer({0, 0, 0});
  buffer_t hist = QueryBuffer({0, 0}, {}, 4);
  ASSERT_EQ(image_histogram(&in, 30, 20, &hist), 0);
  EXPECT_EQ(hist.elem_size, 4);
  EXPECT_EQ(hist.extent[0], 256);
  EXPECT_EQ(hist.extent[1], 3);
  EXPECT_EQ(hist.stride[1], 256);
  EXPECT_EQ(in.extent[0], 30);
  EXPECT_EQ(in.extent[1], 20);
  EXPECT_EQ(in.extent[2], 3);
  EXPECT_EQ(in.stride[1], 30);
  EXPECT_EQ(in.stride[2], 600);
  EXPECT_EQ(in.extent[3], 0);
}

}  // namespace
