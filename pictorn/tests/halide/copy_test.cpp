// Image copy between layouts, against the value rule.
#include <gtest/gtest.h>

#include "pictorn_halide/pipelines.h"
#include "test_support.h"

namespace {

using namespace pictorn_halide_test;

using Layout = Image<uint8_t>::Layout;
constexpr Layout kPlanar = Image<uint8_t>::kPlanar;
constexpr Layout kChunky = Image<uint8_t>::kInterleaved;
constexpr Layout kRows = Image<uint8_t>::kRowInterleaved;

// mins may be empty or short, because the test pads it with zeros to four entries. {7, 9, 1}
// becomes a region that starts at x 7, y 9, channel 1 and 0 in the fourth dimension.
struct Shape {
  int w, h, c;
  Layout layout;
  std::vector<int> mins;
};

// out(x, y, c, w) = in(...) inside the input's region, 255 outside.
void ExpectValueRule(const Image<uint8_t>& in, const Image<uint8_t>& out) {
  const buffer_t& i = in.desc();
  const buffer_t& o = out.desc();
  for (int w = o.min[3]; w < o.min[3] + o.extent[3]; ++w)
    for (int c = o.min[2]; c < o.min[2] + o.extent[2]; ++c)
      for (int y = o.min[1]; y < o.min[1] + o.extent[1]; ++y)
        for (int x = o.min[0]; x < o.min[0] + o.extent[0]; ++x) {
          int p[4] = {x, y, c, w};
          bool inside = true;
          // The region is half-open in each dimension: with min 5 and extent 30, x = 34 is inside
          // and x = 35 is outside. In the same way a 3-channel input leaves channel 3 of a
          // 4-channel output at 255.
          for (int d = 0; d < 4; ++d)
            inside = inside && p[d] >= i.min[d] && p[d] < i.min[d] + i.extent[d];
          // The conditional reads the input just for points inside it, so in.at never gets a
          // coordinate outside the region. A failed ASSERT_EQ returns from this helper alone, and
          // the calling test goes on to its next case.
          ASSERT_EQ(out.at(x, y, c, w), inside ? in.at(x, y, c, w) : 255)
              << x << "," << y << "," << c << "," << w;
        }
}

TEST(CopyImageUint8Filter, LayoutPairs) {
  struct Case {
    const char* name;
    Shape in, out;
  } cases[] = {
      {"planar to planar", {40, 9, 3, kPlanar, {}}, {40, 9, 3, kPlanar, {}}},
      {"planar 3 to chunky 4", {33, 7, 3, kPlanar, {}}, {33, 7, 4, kChunky, {}}},
      {"chunky 4 to planar 3", {33, 7, 4, kChunky, {}}, {33, 7, 3, kPlanar, {}}},
      {"chunky to chunky", {20, 8, 4, kChunky, {}}, {20, 8, 3, kChunky, {}}},
      {"rows to planar", {18, 6, 3, kRows, {}}, {18, 6, 3, kPlanar, {}}},
      {"planar to rows", {18, 6, 3, kPlanar, {}}, {18, 6, 3, kRows, {}}},
      {"larger output gets a frame", {20, 6, 3, kPlanar, {}}, {37, 11, 4, kChunky, {}}},
      {"17 x 6 overlaps", {17, 6, 3, kPlanar, {}}, {17, 6, 3, kPlanar, {}}},
      {"15 columns", {15, 9, 3, kPlanar, {}}, {15, 9, 3, kChunky, {}}},
      {"4 rows", {40, 4, 3, kChunky, {}}, {40, 4, 3, kPlanar, {}}},
      {"shifted input", {30, 12, 3, kPlanar, {5, 3, 0}}, {50, 20, 3, kPlanar, {}}},
      {"disjoint regions", {20, 8, 3, kPlanar, {100, 100, 0}}, {20, 8, 3, kChunky, {}}},
      {"output inside input", {64, 20, 3, kChunky, {}}, {20, 6, 2, kPlanar, {7, 9, 1}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<int> in_mins = k.in.mins, out_mins = k.out.mins;
    in_mins.resize(4, 0);
    out_mins.resize(4, 0);
    Image<uint8_t> in({k.in.w, k.in.h, k.in.c, 1}, k.in.layout, in_mins);
    Image<uint8_t> out({k.out.w, k.out.h, k.out.c, 1}, k.out.layout, out_mins);
    in.FillRandom(static_cast<uint32_t>(k.in.w * 7 + k.out.c));
    // Prefill with a value that differs from the 255 expected outside the input, so a frame pixel
    // the pipeline skips shows up as 3. A skipped pixel inside the input goes unnoticed only where
    // the source happens to be 3 too.
    for (uint8_t& v : out.data()) v = 3;
    ASSERT_EQ(copy_image_uint8_filter(in.buf(), out.buf()), 0);
    ExpectValueRule(in, out);
  }
}

TEST(CopyImageUint8Filter, Failures) {
  LogCapture log;
  Image<uint8_t> in({20, 6, 3, 1}), out({20, 6, 3, 1});
  in.buf()->elem_size = 2;
  EXPECT_EQ(copy_image_uint8_filter(in.buf(), out.buf()), -3);
  EXPECT_EQ(log.Take(), ErrorLine("Input buffer copy_input has type uint8 but elem_size of the "
                                  "buffer passed in is 2 instead of 1"));
  // Each broken field is put back before the next one is broken, so that the following call
  // reaches the check it is meant for.
  in.buf()->elem_size = 1;
  out.buf()->elem_size = 2;
  EXPECT_EQ(copy_image_uint8_filter(in.buf(), out.buf()), -3);
  EXPECT_EQ(log.Take(), ErrorLine("Output buffer copy_output has type uint8 but elem_size of the "
                                  "buffer passed in is 2 instead of 1"));
  out.buf()->elem_size = 1;
  // An empty dimension with min 0 has its last valid index at 0 + 0 - 1 = -1, the max quoted in
  // the message.
  in.buf()->extent[3] = 0;
  EXPECT_EQ(copy_image_uint8_filter(in.buf(), out.buf()), -4);
  EXPECT_EQ(log.Take(), ErrorLine("Input buffer copy_input is accessed at 0, which is beyond the "
                                  "max (-1) in dimension 3"));
  EXPECT_EQ(copy_image_uint8_filter(nullptr, nullptr), -12);
  EXPECT_EQ(log.Take(), ErrorLine("Buffer argument copy_input is NULL"));
  // out is not filled in this test, so its initial zeros must survive the three failing calls that
  // received it.
  for (uint8_t v : out.data()) ASSERT_EQ(v, 0);
}

TEST(CopyImageUint8Filter, BoundsQueryClipsToTheInput) {
  buffer_t in = QueryBuffer({30, 10, 3, 1}, {5, 2, 0, 0});
  Image<uint8_t> out({50, 20, 4, 1});
  ASSERT_EQ(copy_image_uint8_filter(&in, out.buf()), 0);
  const int mins[4] = {5, 2, 0, 0}, extents[4] = {30, 10, 3, 1};
  for (int d = 0; d < 4; ++d) {
    EXPECT_EQ(in.min[d], mins[d]);
    EXPECT_EQ(in.extent[d], extents[d]);
  }
  // Dense planar strides follow from the resulting extents: 30, then 30 * 10 = 300, then 300 * 3 =
  // 900.
  EXPECT_EQ(in.stride[1], 30);
  EXPECT_EQ(in.stride[2], 300);
  EXPECT_EQ(in.stride[3], 900);
  // Clipped to the output's region where that is smaller.
  buffer_t in2 = QueryBuffer({100, 100, 4, 1});
  // The output covers x 2 to 11, y 3 to 8 and channels 0 to 2. All of that lies within the 100 x
  // 100 x 4 query, so the result takes the output's mins and extents.
  Image<uint8_t> small({10, 6, 3, 1}, kPlanar, {2, 3, 0, 0});
  ASSERT_EQ(copy_image_uint8_filter(&in2, small.buf()), 0);
  EXPECT_EQ(in2.min[0], 2);
  EXPECT_EQ(in2.extent[0], 10);
  EXPECT_EQ(in2.min[1], 3);
  EXPECT_EQ(in2.extent[2], 3);
}

}  // namespace
