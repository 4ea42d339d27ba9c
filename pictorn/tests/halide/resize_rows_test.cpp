// The resize's row kernel against the generated pipeline, byte for byte.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "entries/resize_rows.h"
#include "pictorn_halide_gen_resize_image_bilinear.h"
#include "reference.h"
#include "test_support.h"

namespace {

using namespace pictorn_halide_test;
namespace ref = pictorn_halide_ref;

// A halide_buffer_t over an Image's descriptor.
struct Described {
  // Describes the image without copying its pixels: host points into the Image's own storage, so
  // writes through buffer land there and the Image must outlive this object. Exactly three
  // dimensions are taken over.
  explicit Described(const buffer_t& d) {
    for (int i = 0; i < 3; ++i) dim[i] = halide_dimension_t(d.min[i], d.extent[i], d.stride[i]);
    buffer.host = d.host;
    buffer.type = halide_type_t(halide_type_uint, 8);
    buffer.dimensions = 3;
    // The descriptor points at this object's own dim array. A copied Described would still refer
    // to the dimensions of the one it was copied from, so the tests build each one in place and
    // pass its address.
    buffer.dim = dim;
  }
  halide_dimension_t dim[3];
  halide_buffer_t buffer{};
};

// The s and d sizes are the full images that the scaling is computed from. The extents and mins
// describe the buffers actually handed over, which may cover less or more than those images.
struct KernelCase {
  const char* what;
  int sw, sh, sc;
  int dw, dh, dc;
  std::vector<int> out_extent, out_min;  // empty: the whole destination
  std::vector<int> src_extent, src_min;  // empty: the source exactly
  Image<uint8_t>::Layout out_layout = Image<uint8_t>::kPlanar;
};

// Kernel and pipeline get the same source and write to two images of the same shape, so a
// difference can come only from the arithmetic or the addressing. The processor check comes first
// because ResizeRowsApply returns false without AVX2 and would fail the assertion below.
TEST(ResizeRowKernel, SameBytesAsThePipeline) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  // A region may leave the image on every side. In "region past every edge", 45 columns from -7
  // cover -7 to 37 of a 30-column result, and channels run from -1 to 2 over a two-channel source:
  // by the reference formula channel -1 reads channel 0 and channel 2 is 255.
  const KernelCase cases[] = {
      {"4:1", 400, 300, 3, 100, 75, 3, {}, {}, {}, {}},
      {"3:1", 300, 90, 3, 100, 30, 3, {}, {}, {}, {}},
      {"odd sizes", 37, 23, 3, 11, 7, 3, {}, {}, {}, {}},
      {"odd reduction", 1001, 333, 1, 97, 41, 1, {}, {}, {}, {}},
      {"5:1, past four columns in 16 bytes", 500, 100, 3, 100, 20, 3, {}, {}, {}, {}},
      {"14:3, the widest step in 16 bytes", 467, 40, 1, 100, 9, 1, {}, {}, {}, {}},
      {"source of 15 columns", 15, 12, 1, 40, 9, 1, {}, {}, {}, {}},
      {"source of 16 columns", 16, 12, 1, 40, 9, 1, {}, {}, {}, {}},
      {"enlargement", 17, 9, 3, 50, 31, 3, {}, {}, {}, {}},
      {"large enlargement", 5, 4, 1, 333, 65, 1, {}, {}, {}, {}},
      {"narrowest source", 4, 4, 2, 129, 5, 2, {}, {}, {}, {}},
      {"one column", 64, 48, 3, 1, 20, 3, {}, {}, {}, {}},
      {"one row", 64, 48, 3, 40, 1, 3, {}, {}, {}, {}},
      {"width not a multiple of 16", 70, 50, 1, 47, 13, 1, {}, {}, {}, {}},
      {"width a multiple of 32", 130, 40, 1, 64, 9, 1, {}, {}, {}, {}},
      {"equal sizes", 33, 17, 1, 33, 17, 1, {}, {}, {}, {}},
      {"four rows or fewer", 30, 20, 3, 21, 4, 3, {21, 2, 3}, {0, 1, 0}, {}, {}},
      {"extra channels", 20, 16, 1, 35, 9, 3, {}, {}, {}, {}},
      {"sub-rectangle", 64, 40, 3, 48, 30, 3, {20, 7, 2}, {10, 3, 1}, {}, {}},
      {"region past every edge", 23, 19, 2, 30, 12, 3, {45, 20, 4}, {-7, -3, -1}, {}, {}},
      {"source inside a larger buffer", 40, 30, 3, 27, 14, 3, {}, {}, {45, 33, 4}, {-2, -1, 0}},
      {"interleaved RGB, 4:1", 400, 300, 3, 100, 75, 3, {}, {}, {}, {}, Image<uint8_t>::kInterleaved},
      {"interleaved, rows of several parts", 1200, 40, 3, 1100, 9, 3, {}, {}, {}, {},
       Image<uint8_t>::kInterleaved},
      {"interleaved, gathers over two parts", 8000, 10, 3, 700, 6, 3, {}, {}, {}, {},
       Image<uint8_t>::kInterleaved},
      {"interleaved, four rows or fewer", 30, 20, 3, 21, 4, 3, {}, {}, {}, {},
       Image<uint8_t>::kInterleaved},
      {"interleaved, extra channels", 20, 16, 1, 35, 9, 3, {}, {}, {}, {},
       Image<uint8_t>::kInterleaved},
      {"interleaved, region past every edge", 23, 19, 2, 30, 12, 3, {45, 20, 4}, {-7, -3, -1}, {},
       {}, Image<uint8_t>::kInterleaved},
      {"rows of alternating planes", 64, 40, 3, 48, 30, 3, {}, {}, {}, {},
       Image<uint8_t>::kRowInterleaved},
  };
  for (const KernelCase& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<int> src_extent = k.src_extent.empty() ? std::vector<int>{k.sw, k.sh, k.sc}
                                                       : k.src_extent;
    // When src_extent is larger than the source, the random fill also covers the margin. "source
    // inside a larger buffer" holds columns -2 to 42 around a 40-column source, so clamping to the
    // buffer's bounds instead of to 0..39 would pull in margin bytes.
    Image<uint8_t> src(src_extent, Image<uint8_t>::kPlanar, k.src_min);
    src.FillRandom(static_cast<uint32_t>(k.sw * 131 + k.dw * 7 + k.dh));
    std::vector<int> out_extent = k.out_extent.empty() ? std::vector<int>{k.dw, k.dh, k.dc}
                                                       : k.out_extent;
    Image<uint8_t> by_kernel(out_extent, k.out_layout, k.out_min);
    Image<uint8_t> by_pipeline(out_extent, k.out_layout, k.out_min);
    Described in(src.desc()), kernel_out(by_kernel.desc()), pipeline_out(by_pipeline.desc());
    // ResizeRowsApply has to accept the call before ResizeRowsRun is used. It takes the full
    // destination height rather than the output's row count, which is why a two-row output passes
    // when that height is 4.
    ASSERT_TRUE(pictorn_halide::ResizeRowsApply(&in.buffer, k.sw, k.sh, k.sc, k.dh,
                                                &kernel_out.buffer));
    // The kernel receives its steps ready made in 16.16 fixed point, while the pipeline is given
    // the destination size instead. The comparison therefore also covers the pipeline's own step
    // computation.
    ref::ResizeSteps steps = ref::ResizeStepsFor(k.sw, k.sh, k.dw, k.dh);
    ASSERT_EQ(pictorn_halide::ResizeRowsRun(&in.buffer, k.sw, k.sh, k.sc, k.dh, steps.kx, steps.ky,
                                            &kernel_out.buffer),
              0);
    ASSERT_EQ(generated_resize_image_bilinear(&in.buffer, k.sw, k.sh, k.sc, k.dw, k.dh, k.dc,
                                              &pipeline_out.buffer),
              0);
    const buffer_t& d = by_kernel.desc();
    // Coordinates are absolute, starting at each dimension's min, so negative ones are compared
    // too. The first mismatch ends the whole test, including the cases still to come.
    for (int c = d.min[2]; c < d.min[2] + d.extent[2]; ++c)
      for (int y = d.min[1]; y < d.min[1] + d.extent[1]; ++y)
        for (int x = d.min[0]; x < d.min[0] + d.extent[0]; ++x)
          ASSERT_EQ(by_kernel.at(x, y, c), by_pipeline.at(x, y, c)) << x << "," << y << "," << c;
  }
}

// A one-channel source that fills the pages between two inaccessible ones,
// laid against the first page's start or the last page's end: any read
// before the first byte or past the last one faults.
class GuardedSource {
 public:
  // With 4096-byte pages, a 40x30 source has 1200 bytes, so inner_ is 4096 and size_ is 12288. At
  // the end, host sits at offset 4096 + 4096 - 1200 = 6992 and its last byte touches the guard
  // page at 8192. Each placement puts one edge of the data against a guard, so both are needed to
  // cover reads on either side.
  GuardedSource(int width, int height, bool at_end) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t bytes = static_cast<size_t>(width) * height;
    inner_ = (bytes + page - 1) / page * page;
    size_ = inner_ + 2 * page;
    // The whole range starts inaccessible and the mprotect below opens just the inner pages, which
    // leaves one closed page at each end.
    void* m = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(m, MAP_FAILED);
    base_ = static_cast<uint8_t*>(m);
    EXPECT_EQ(mprotect(base_ + page, inner_, PROT_READ | PROT_WRITE), 0);
    uint8_t* host = at_end ? base_ + page + inner_ - bytes : base_ + page;
    for (size_t i = 0; i < bytes; ++i) host[i] = static_cast<uint8_t>(i * 37 + (i >> 7));
    dim_[0] = halide_dimension_t(0, width, 1);
    dim_[1] = halide_dimension_t(0, height, width);
    dim_[2] = halide_dimension_t(0, 1, width * height);
    buffer_.host = host;
    buffer_.type = halide_type_t(halide_type_uint, 8);
    buffer_.dimensions = 3;
    buffer_.dim = dim_;
  }
  ~GuardedSource() { munmap(base_, size_); }
  halide_buffer_t* buffer() { return &buffer_; }

 private:
  uint8_t* base_ = nullptr;
  size_t inner_ = 0, size_ = 0;
  halide_dimension_t dim_[3];
  halide_buffer_t buffer_{};
};

// A stray read stops the test process with a signal instead of failing an assertion.
TEST(ResizeRowKernel, ReadsOnlyTheSourceBytes) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  struct Sizes {
    int sw, sh, dw, dh;
  };
  // 16-byte loads (enlargement, 2:1), dword gathers (10:1, a source narrower
  // than 16), with the region running past both edges.
  const Sizes sizes[] = {{40, 30, 77, 9}, {64, 20, 32, 7}, {400, 12, 40, 5}, {4, 5, 50, 6}, {13, 7, 33, 5}};
  for (const Sizes& k : sizes)
    for (bool at_end : {false, true}) {
      SCOPED_TRACE(::testing::Message() << k.sw << "x" << k.sh << " -> " << k.dw << "x" << k.dh
                                        << (at_end ? " at the end" : " at the start"));
      GuardedSource src(k.sw, k.sh, at_end);
      // The region adds 20 columns and 2 rows on each side. For a 77x9 result it spans columns -20
      // to 96 and rows -2 to 10, so both ends of the source rows are clamped heavily.
      Image<uint8_t> by_kernel({k.dw + 40, k.dh + 4, 1}, Image<uint8_t>::kPlanar, {-20, -2, 0});
      Image<uint8_t> by_pipeline({k.dw + 40, k.dh + 4, 1}, Image<uint8_t>::kPlanar, {-20, -2, 0});
      Described kernel_out(by_kernel.desc()), pipeline_out(by_pipeline.desc());
      ASSERT_TRUE(pictorn_halide::ResizeRowsApply(src.buffer(), k.sw, k.sh, 1, k.dh,
                                                  &kernel_out.buffer));
      ref::ResizeSteps steps = ref::ResizeStepsFor(k.sw, k.sh, k.dw, k.dh);
      ASSERT_EQ(pictorn_halide::ResizeRowsRun(src.buffer(), k.sw, k.sh, 1, k.dh, steps.kx,
                                              steps.ky, &kernel_out.buffer),
                0);
      ASSERT_EQ(generated_resize_image_bilinear(src.buffer(), k.sw, k.sh, 1, k.dw, k.dh, 1,
                                                &pipeline_out.buffer),
                0);
      // Both images have the same extents, layout and origin, so their storage can be compared as
      // a whole.
      EXPECT_EQ(by_kernel.data(), by_pipeline.data());
    }
}

// Calls the row kernel cannot take go to the generated pipeline.
TEST(ResizeRowKernel, LeavesOtherLayoutsToThePipeline) {
  Image<uint8_t> src({40, 30, 3}), planar({20, 15, 3});
  Image<uint8_t> interleaved({20, 15, 3}, Image<uint8_t>::kInterleaved);
  Image<uint8_t> narrow_src({3, 30, 3}), short_src({40, 29, 3}), three_rows({20, 3, 3});
  Described in(src.desc()), out(planar.desc()), chunky(interleaved.desc());
  Described narrow(narrow_src.desc()), short_in(short_src.desc()), three(three_rows.desc());
  // These two calls show the shapes that are accepted, planar and interleaved output from a planar
  // source, given AVX2. The refusals that follow each change one property of such a call and hold
  // on any processor.
  EXPECT_EQ(pictorn_halide::ResizeRowsApply(&in.buffer, 40, 30, 3, 15, &out.buffer),
            bool(__builtin_cpu_supports("avx2")));
  EXPECT_EQ(pictorn_halide::ResizeRowsApply(&in.buffer, 40, 30, 3, 15, &chunky.buffer),
            bool(__builtin_cpu_supports("avx2")));
  EXPECT_FALSE(pictorn_halide::ResizeRowsApply(&chunky.buffer, 20, 15, 3, 15, &out.buffer));
  Described backwards(interleaved.desc());
  // Moves host to the last of the 20 columns and steps back by three bytes, describing the same
  // pixels mirrored. Every address stays inside the image, so it is the negative stride that must
  // be refused.
  backwards.buffer.host += 19 * 3;
  backwards.buffer.dim[0].stride = -3;
  EXPECT_FALSE(pictorn_halide::ResizeRowsApply(&in.buffer, 40, 30, 3, 15, &backwards.buffer));
  // Three source columns are too few, whereas the cases above run the kernel on sources of four.
  EXPECT_FALSE(pictorn_halide::ResizeRowsApply(&narrow.buffer, 3, 30, 3, 15, &out.buffer));
  EXPECT_FALSE(pictorn_halide::ResizeRowsApply(&short_in.buffer, 40, 30, 3, 15, &out.buffer));
  // Three rows are refused for a destination height of 15, although two rows are accepted for a
  // height of 4.
  EXPECT_FALSE(pictorn_halide::ResizeRowsApply(&in.buffer, 40, 30, 3, 15, &three.buffer));
  Described query(src.desc());
  // In Halide a null host marks a bounds query, which asks for the required region and carries no
  // pixels to read.
  query.buffer.host = nullptr;
  EXPECT_FALSE(pictorn_halide::ResizeRowsApply(&query.buffer, 40, 30, 3, 15, &out.buffer));
}

}  // namespace
