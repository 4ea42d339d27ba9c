// Bilinear resize against the formulas, in every layout and schedule.
#include <gtest/gtest.h>

#include "pictorn_halide/pipeline_memory.h"
#include "pipeline_allocations.h"
#include "pictorn_halide/pipelines.h"
#include "reference.h"
#include "test_support.h"

namespace {

using namespace pictorn_halide_test;
namespace ref = pictorn_halide_ref;

using Layout = Image<uint8_t>::Layout;

// The destination size sets the scaling, while dst's own region decides which samples are
// computed; the two may differ. The channel count comes from dst's extent. Returns the pipeline's
// code, 0 for success.
int Resize(Image<uint8_t>& src, int sw, int sh, int sc, int dw, int dh, Image<uint8_t>& dst) {
  return resize_image_bilinear(src.buf(), sw, sh, sc, dw, dh, dst.desc().extent[2], dst.buf());
}

// Compares every sample of `dst` (its own region) with the formula.
void ExpectMatchesReference(const Image<uint8_t>& src, int sw, int sh, int sc, int dw, int dh,
                            const Image<uint8_t>& dst) {
  // A mismatch returns from this helper alone, so a caller carries on with its next case after the
  // failure is recorded.
  ref::ResizeSteps k = ref::ResizeStepsFor(sw, sh, dw, dh);
  // ResizeSample clamps columns, rows and channels before calling this, so src is read inside sw x
  // sh x sc even where dst reaches outside the image.
  auto sample = [&](int x, int y, int c) { return src.at(x, y, c); };
  const buffer_t& d = dst.desc();
  for (int c = d.min[2]; c < d.min[2] + d.extent[2]; ++c)
    for (int y = d.min[1]; y < d.min[1] + d.extent[1]; ++y)
      for (int x = d.min[0]; x < d.min[0] + d.extent[0]; ++x)
        ASSERT_EQ(dst.at(x, y, c), ref::ResizeSample(sample, sw, sh, sc, k, x, y, c))
            << x << "," << y << "," << c;
}

struct RowCase {
  std::vector<uint8_t> row;
  int dst_width;
  std::vector<uint8_t> expected;
};

TEST(ResizeImageBilinear, WorkedRows) {
  // For {0, 255} into 8 columns the step is 9362. Column 2 lies at 18724, whose weight 18724 / 257
  // truncates to 72. Column 7 lies at 65534, just short of the second pixel, so its weight is 254
  // and the row ends in 254 rather than 255.
  const RowCase cases[] = {
      {{0, 255}, 3, {0, 127, 255}},
      {{0, 255}, 8, {0, 36, 72, 109, 145, 182, 218, 254}},
      {{10, 20, 30, 40}, 2, {10, 40}},
      {{7, 9, 200}, 4, {7, 8, 73, 200}},
  };
  for (const RowCase& k : cases) {
    int sw = static_cast<int>(k.row.size());
    Image<uint8_t> src({sw, 1, 1}), dst({k.dst_width, 1, 1});
    for (int x = 0; x < sw; ++x) src(x) = k.row[x];
    ASSERT_EQ(Resize(src, sw, 1, 1, k.dst_width, 1, dst), 0);
    std::vector<uint8_t> got(dst.data().begin(), dst.data().end());
    EXPECT_EQ(got, k.expected);
  }
  // A step is (source - 1) * 65536 / (destination - 1), rounded to nearest, so the first and last
  // samples meet the image's edges. For 3 into 4 columns, 131072 / 3 = 43690.67 gives 43691.
  EXPECT_EQ(ref::ResizeStepsFor(640, 1, 800, 1).kx, 52412);
  EXPECT_EQ(ref::ResizeStepsFor(2, 1, 8, 1).kx, 9362);
  EXPECT_EQ(ref::ResizeStepsFor(3, 1, 4, 1).kx, 43691);
  EXPECT_EQ(ref::ResizeStepsFor(400, 200, 100, 50).kx, 264130);
  EXPECT_EQ(ref::ResizeStepsFor(400, 200, 100, 50).ky, 266156);
}

// dc may exceed sc, as in the last case below, where two of the three output channels have no
// source channel.
struct LayoutCase {
  int sw, sh, sc, dw, dh, dc;
  Layout src_layout, dst_layout;
};

TEST(ResizeImageBilinear, MatchesReferenceInEveryLayout) {
  const LayoutCase cases[] = {
      {640, 6, 3, 800, 9, 3, Image<uint8_t>::kPlanar, Image<uint8_t>::kPlanar},
      {37, 23, 3, 11, 7, 3, Image<uint8_t>::kPlanar, Image<uint8_t>::kInterleaved},
      {37, 23, 4, 50, 30, 4, Image<uint8_t>::kInterleaved, Image<uint8_t>::kPlanar},
      {37, 23, 3, 50, 30, 3, Image<uint8_t>::kInterleaved, Image<uint8_t>::kInterleaved},
      {3, 5, 3, 9, 4, 3, Image<uint8_t>::kPlanar, Image<uint8_t>::kPlanar},   // narrow source
      {20, 5, 3, 2, 6, 3, Image<uint8_t>::kPlanar, Image<uint8_t>::kPlanar},  // narrow output
      {1, 1, 1, 5, 5, 1, Image<uint8_t>::kPlanar, Image<uint8_t>::kPlanar},   // one pixel
      {9, 9, 1, 9, 9, 1, Image<uint8_t>::kPlanar, Image<uint8_t>::kPlanar},   // equal sizes
      {16, 12, 1, 8, 6, 3, Image<uint8_t>::kPlanar, Image<uint8_t>::kInterleaved},
  };
  for (const LayoutCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.sw << "x" << k.sh << "x" << k.sc << " -> " << k.dw << "x"
                                      << k.dh << "x" << k.dc);
    Image<uint8_t> src({k.sw, k.sh, k.sc}, k.src_layout);
    src.FillRandom(static_cast<uint32_t>(k.sw * 31 + k.dw));
    Image<uint8_t> dst({k.dw, k.dh, k.dc}, k.dst_layout);
    ASSERT_EQ(Resize(src, k.sw, k.sh, k.sc, k.dw, k.dh, dst), 0);
    ExpectMatchesReference(src, k.sw, k.sh, k.sc, k.dw, k.dh, dst);
  }
}

TEST(ResizeImageBilinear, ExtraChannelsAreOpaque) {
  Image<uint8_t> src({8, 8, 1}), dst({5, 5, 3});
  src.FillRandom(1);
  // Calls the pipeline directly because Resize would pass dst's 3 channels. The count of 77
  // disagrees with the buffer, yet the call succeeds and the samples still follow the formula.
  ASSERT_EQ(resize_image_bilinear(src.buf(), 8, 8, 1, 5, 5, 77, dst.buf()), 0);
  for (int c = 1; c < 3; ++c)
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(dst(x, y, c), 255);
  ExpectMatchesReference(src, 8, 8, 1, 5, 5, dst);
}

TEST(ResizeImageBilinear, SubRectangleEqualsFullResult) {
  Image<uint8_t> src({64, 40, 3});
  src.FillRandom(2);
  Image<uint8_t> full({48, 30, 3});
  ASSERT_EQ(Resize(src, 64, 40, 3, 48, 30, full), 0);
  // Covers columns 10 to 29 and rows 3 to 9 of the 48x30 result. The steps come from 48x30 and not
  // from the part's extents, so equal coordinates must give equal bytes.
  Image<uint8_t> part({20, 7, 3}, Image<uint8_t>::kPlanar, {10, 3, 0});
  ASSERT_EQ(Resize(src, 64, 40, 3, 48, 30, part), 0);
  for (int c = 0; c < 3; ++c)
    for (int y = 3; y < 10; ++y)
      for (int x = 10; x < 30; ++x) ASSERT_EQ(part(x, y, c), full(x, y, c));
}

TEST(ResizeImageBilinear, SerialScheduleForFourRowsOrFewer) {
  LogCapture log;
  Image<uint8_t> src({30, 20, 3});
  src.FillRandom(3);
  // dst_height 4: row by row, whatever the output's height.
  Image<uint8_t> two_rows({12, 2, 3});
  // The height of 4 selects the serial schedule even though the output has just two rows; these
  // can be produced without touching rows outside the buffer.
  ASSERT_EQ(Resize(src, 30, 20, 3, 12, 4, two_rows), 0);
  ExpectMatchesReference(src, 30, 20, 3, 12, 4, two_rows);
  // dst_height 5 with an output of 3 rows needs row -1.
  Image<uint8_t> three_rows({12, 3, 3});
  // Above a height of 4, rows are made in blocks of four, and a short output is extended upward:
  // rows 0 to 2 become -1 to 2. The code -4 is Halide's out-of-bounds access error.
  EXPECT_EQ(Resize(src, 30, 20, 3, 12, 5, three_rows), -4);
  EXPECT_EQ(log.Take(), ErrorLine("Output buffer resize_image_bilinear_output is accessed at -1, "
                                  "which is before the min (0) in dimension 1"));
  // The bounds are checked before any row is written, so the image keeps its initial zeros.
  for (uint8_t v : three_rows.data()) ASSERT_EQ(v, 0);
}

// In 16.16 fixed point column 39999 is 2621374464, beyond the signed 32-bit maximum of 2147483647,
// so positions need a wider type than a signed 32-bit integer.
TEST(ResizeImageBilinear, SourcesWiderThan32768DoNotWrap) {
  const int sw = 40000;
  Image<uint8_t> src({sw, 2, 1});
  src.FillRandom(4);
  Image<uint8_t> dst({7, 2, 1});
  ASSERT_EQ(Resize(src, sw, 2, 1, 7, 2, dst), 0);
  ExpectMatchesReference(src, sw, 2, 1, 7, 2, dst);
  // The step 39999 * 65536 / 6 is exactly 436895744, so column 6 lands on the last source column
  // with weight 0 and must copy that pixel unchanged.
  EXPECT_EQ(dst(6, 0), src(sw - 1, 0));
  // Into one or two columns the step no longer fits 31 bits: refused.
  LogCapture log;
  Image<uint8_t> two({2, 2, 1});
  // With two columns the step is the full 2621374464. The code -27 is Halide's failed-requirement
  // error, and the output stays untouched.
  EXPECT_EQ(Resize(src, sw, 2, 1, 2, 2, two), -27);
  EXPECT_NE(log.Take().find("Requirement Failed"), std::string::npos);
  for (uint8_t v : two.data()) EXPECT_EQ(v, 0);
}

TEST(ResizeImageBilinear, InputRegionAndBoundsQuery) {
  LogCapture log;
  {
    // The query succeeds without computing pixels and fills in the source region the output needs.
    // The strides come back dense and planar: 400 for a row and 400 * 200 = 80000 for a plane.
    buffer_t in = QueryBuffer({0, 0, 0});
    Image<uint8_t> out({100, 50, 3});
    ASSERT_EQ(resize_image_bilinear(&in, 400, 200, 3, 100, 50, 3, out.buf()), 0);
    EXPECT_EQ(in.min[0], 0);
    EXPECT_EQ(in.extent[0], 400);
    EXPECT_EQ(in.min[1], 0);
    EXPECT_EQ(in.extent[1], 200);
    EXPECT_EQ(in.extent[2], 3);
    EXPECT_EQ(in.stride[1], 400);
    EXPECT_EQ(in.stride[2], 80000);
    EXPECT_EQ(in.extent[3], 0);
  }
  {
    Image<uint8_t> in({400, 200, 3});
    // A query for three output rows is answered with four starting at -1, the same rounding that
    // makes a real three-row buffer fail for destination heights above 4. The plane stride of 400
    // is 100 columns times those four rows.
    buffer_t out = QueryBuffer({100, 3, 3});
    ASSERT_EQ(resize_image_bilinear(in.buf(), 400, 200, 3, 100, 50, 3, &out), 0);
    EXPECT_EQ(out.min[1], -1);
    EXPECT_EQ(out.extent[1], 4);
    EXPECT_EQ(out.extent[0], 100);
    EXPECT_EQ(out.stride[2], 400);
  }
  {
    // One column short of the source region.
    Image<uint8_t> in({399, 200, 3}), out({100, 50, 3});
    EXPECT_EQ(resize_image_bilinear(in.buf(), 400, 200, 3, 100, 50, 3, out.buf()), -4);
    EXPECT_EQ(log.Take(), ErrorLine("Input buffer input is accessed at 399, which is beyond the "
                                    "max (398) in dimension 0"));
  }
}

TEST(ResizeImageBilinear, EveryAllocationFailureIsReleased) {
  LogCapture log;
  // Planar images (the row kernel where the processor has AVX2: its column
  // and row tables) and interleaved ones (an interleaved source goes to the
  // generated pipeline: its blocks).
  for (Layout layout : {Image<uint8_t>::kPlanar, Image<uint8_t>::kInterleaved}) {
  Image<uint8_t> src({40, 30, 3}, layout);
  src.FillRandom(6);
  // The two heights fall on either side of the four-row limit, so both the serial and the block
  // schedule are exercised.
  for (int dst_height : {4, 21}) {
    SCOPED_TRACE(::testing::Message() << "layout " << layout << ", height " << dst_height);
    Image<uint8_t> dst({25, dst_height, 3}, layout);
    // A successful run is counted first, because the number of allocations decides which ones are
    // made to fail below.
    int64_t before = pictorn_halide_test::PipelineMemoryAllocations();
    ASSERT_EQ(Resize(src, 40, 30, 3, 25, dst_height, dst), 0);
    int64_t used = pictorn_halide_test::PipelineMemoryAllocations() - before;
    if (layout == Image<uint8_t>::kInterleaved) {
      ASSERT_GE(used, dst_height == 4 ? 12 : 6);
    }
    // At least two allocations keep used / 2 from being 0, which would disarm the failure instead
    // of triggering one. With used = 2 the loop tries 1, 1 and 2.
    ASSERT_GE(used, 2);
    EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
    for (int64_t k : {int64_t{1}, used / 2, used}) {
      pictorn_halide_test::FailNthPipelineAllocation(k);
      // The code -11 is Halide's out-of-memory error. This check does not stop the test on a
      // mismatch, so the disarming call after it still runs.
      EXPECT_EQ(Resize(src, 40, 30, 3, 25, dst_height, dst), -11) << k;
      pictorn_halide_test::FailNthPipelineAllocation(0);
      EXPECT_NE(log.Take().find(ErrorLine("Out of memory (halide_malloc returned NULL)")),
                std::string::npos);
      // Whatever was obtained before the failing request must have been released; failing the last
      // one leaves the most to give back.
      EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
    }
  }
  }
}

}  // namespace
