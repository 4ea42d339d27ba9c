// The affine straightening's row kernel against the generated pipeline, byte
// for byte.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <vector>

#include "entries/affine_rows.h"
#include "pictorn_halide_gen_affine.h"
#include "test_support.h"

namespace {

using namespace pictorn_halide_test;

// A halide_buffer_t over an Image's descriptor.
template <typename T>
struct Described {
  // Points the descriptor at the Image's own bytes without copying them, so the Image must outlive
  // it. At most three dimensions fit in dim. buffer.dim points into this very object, so a copy of
  // a Described would still refer to the original's array.
  explicit Described(const buffer_t& d, int dims) {
    for (int i = 0; i < dims; ++i) dim[i] = halide_dimension_t(d.min[i], d.extent[i], d.stride[i]);
    buffer.host = d.host;
    // Any T other than float is described as 8-bit unsigned, so the template serves Image<float>
    // and Image<uint8_t> and no other element type.
    buffer.type = std::is_same<T, float>::value ? halide_type_t(halide_type_float, 32)
                                                : halide_type_t(halide_type_uint, 8);
    buffer.dimensions = dims;
    buffer.dim = dim;
  }
  halide_dimension_t dim[3];
  halide_buffer_t buffer{};
};

// The inverse transform of a turn by `degrees` with a scale and a shift.
Image<float> Transform(float degrees, float scale, float tx, float ty) {
  // Degrees become radians here. At 90 degrees with scale 1 the rows of the matrix come out as
  // about (0, 1, tx) and (-1, 0, ty).
  const float r = degrees * 3.14159265f / 180.0f;
  // Three columns by two rows: row 0 gives the source x and row 1 the source y, with the shift in
  // column 2. Since it maps output to source, a scale of 0.25 steps a quarter of a source pixel
  // per output pixel and so enlarges.
  Image<float> t({3, 2});
  t(0, 0) = scale * std::cos(r), t(1, 0) = scale * std::sin(r), t(2, 0) = tx;
  t(0, 1) = -scale * std::sin(r), t(1, 1) = scale * std::cos(r), t(2, 1) = ty;
  return t;
}

// One comparison of kernel and pipeline; the three vectors may stay empty, and the test then fills
// in the defaults noted beside them.
struct AffineCase {
  const char* what;
  int sw, sh;
  float degrees, scale, tx, ty;
  std::vector<int> out_extent, out_min;  // empty: 9/10 of the source from the origin
  std::vector<int> src_extent;           // empty: the source exactly (three planes)
};

TEST(AffineRowKernel, SameBytesAsThePipeline) {
  // Without AVX2 AffineRowsApply answers false, so the ASSERT_TRUE below could not hold; the test
  // is skipped instead.
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  // With empty extents the first case writes 400 * 9 / 10 = 360 by 270 pixels, and the 333 x 211
  // one 299 x 189 after integer division. The shift of 3.0e9 lies beyond the range of a 32-bit
  // int, so positions cannot simply be converted to one.
  const AffineCase cases[] = {
      {"straighten by 5 degrees", 400, 300, 5.0f, 1.0f, -10.0f, 15.0f, {}, {}, {}},
      {"straighten by -3.7 degrees", 333, 211, -3.7f, 1.0f, 7.5f, -4.25f, {}, {}, {}},
      {"identity", 64, 48, 0.0f, 1.0f, 0.0f, 0.0f, {64, 48, 3}, {}, {}},
      {"enlargement", 40, 30, 2.0f, 0.25f, 3.0f, 2.0f, {123, 77, 3}, {}, {}},
      {"reduction, neighbours far apart", 500, 400, 10.0f, 3.7f, 1.0f, 1.0f, {120, 90, 3}, {}, {}},
      {"quarter turn", 50, 70, 90.0f, 1.0f, 0.0f, 0.0f, {70, 50, 3}, {}, {}},
      {"positions past every edge", 37, 23, 30.0f, 1.5f, -20.0f, -15.0f, {61, 45, 3}, {}, {}},
      {"narrowest source", 4, 2, 7.0f, 0.3f, 0.0f, 0.0f, {29, 11, 3}, {}, {}},
      {"width not a multiple of 8", 70, 50, 1.0f, 1.0f, 0.0f, 0.0f, {61, 13, 3}, {}, {}},
      {"region away from the origin", 64, 40, 4.0f, 1.0f, 2.0f, 3.0f, {21, 7, 3}, {-5, 9}, {}},
      {"rows longer than the image", 40, 30, 3.0f, 1.0f, 0.0f, 0.0f, {}, {}, {47, 30, 3}},
      {"huge shift", 40, 30, 0.0f, 1.0f, 3.0e9f, -3.0e9f, {30, 20, 3}, {}, {}},
  };
  for (const AffineCase& k : cases) {
    SCOPED_TRACE(k.what);
    // In the case with longer rows the storage is 47 columns wide and the image 40, so the row
    // stride stays 47 after the extent is cut below.
    std::vector<int> src_extent = k.src_extent.empty() ? std::vector<int>{k.sw, k.sh, 3} : k.src_extent;
    Image<uint8_t> src(src_extent);
    // The seed comes from the size, 52700 for 400 x 300, so a failing case sees the same pixels on
    // the next run.
    src.FillRandom(static_cast<uint32_t>(k.sw * 131 + k.sh));
    std::vector<int> out_extent =
        k.out_extent.empty() ? std::vector<int>{k.sw * 9 / 10, k.sh * 9 / 10, 3} : k.out_extent;
    std::vector<int> out_min = k.out_min;
    // Pads the mins to three dimensions with zeros: {-5, 9} becomes {-5, 9, 0}, and an empty list
    // the origin.
    out_min.resize(3, 0);
    Image<uint8_t> by_kernel(out_extent, Image<uint8_t>::kPlanar, out_min);
    Image<uint8_t> by_pipeline(out_extent, Image<uint8_t>::kPlanar, out_min);
    Image<float> t = Transform(k.degrees, k.scale, k.tx, k.ty);
    Described<uint8_t> in(src.desc(), 3), kernel_out(by_kernel.desc(), 3), pipeline_out(by_pipeline.desc(), 3);
    // A source whose rows are longer than its image: the kernel and the
    // pipeline see only the first sw columns.
    in.dim[0].extent = k.sw;
    Described<float> m(t.desc(), 2);
    // Asserted before the run so that a case the kernel would decline fails here and is not
    // silently left uncompared.
    ASSERT_TRUE(pictorn_halide::AffineRowsApply(&in.buffer, &m.buffer, &kernel_out.buffer));
    ASSERT_EQ(pictorn_halide::AffineRowsRun(&in.buffer, &m.buffer, &kernel_out.buffer), 0);
    ASSERT_EQ(generated_affine(&in.buffer, &m.buffer, &pipeline_out.buffer), 0);
    EXPECT_EQ(by_kernel.data(), by_pipeline.data());
  }
}

// Three planes filling the pages between two inaccessible ones, laid against
// the last page's end: any read past the last byte faults. The positions
// run past the source's last column and row.
TEST(AffineRowKernel, ReadsNoByteAfterTheSource) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  // A source size with the turn and shift that carry the 19 x 5 output region over its edges.
  struct Guarded {
    int w, h;
    float degrees, tx, ty;
  };
  // Gathers (a source narrower than 16 columns), then 16-byte windows with
  // the region running past the last column and row at a slight turn.
  const Guarded sizes[] = {{13, 7, 0.0f, 100.0f, 100.0f}, {40, 9, 2.0f, 30.0f, 4.0f}, {40, 9, -2.0f, 30.0f, 4.0f}};
  for (const Guarded& g : sizes) {
  SCOPED_TRACE(::testing::Message() << g.w << "x" << g.h << " at " << g.degrees);
  const int w = g.w, h = g.h;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t bytes = static_cast<size_t>(w) * h * 3;
  // Rounds the image up to whole pages: 13 * 7 * 3 = 273 bytes take one page, and with 4096-byte
  // pages the image starts 3823 bytes into it.
  const size_t inner = (bytes + page - 1) / page * page;
  // Everything is mapped inaccessible first and the inner pages are opened afterwards, which
  // leaves one closed page on either side.
  void* mapped = mmap(nullptr, inner + 2 * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  uint8_t* base = static_cast<uint8_t*>(mapped);
  ASSERT_EQ(mprotect(base + page, inner, PROT_READ | PROT_WRITE), 0);
  // The image's last byte is the last byte of the open pages, so the next address already belongs
  // to the closed page.
  uint8_t* host = base + page + inner - bytes;
  for (size_t i = 0; i < bytes; ++i) host[i] = static_cast<uint8_t>(i * 37 + (i >> 3));
  // Dense planar layout, with rows w bytes apart and planes w * h apart. Padding here would put
  // slack between the image and the closed page.
  halide_dimension_t dims[3] = {{0, w, 1}, {0, h, w}, {0, 3, w * h}};
  halide_buffer_t in{};
  in.host = host;
  in.type = halide_type_t(halide_type_uint, 8);
  in.dimensions = 3;
  in.dim = dims;
  Image<float> t = Transform(g.degrees, 1.0f, g.tx, g.ty);
  Described<float> m(t.desc(), 2);
  Image<uint8_t> by_kernel({19, 5, 3}), by_pipeline({19, 5, 3});
  Described<uint8_t> kernel_out(by_kernel.desc(), 3), pipeline_out(by_pipeline.desc(), 3);
  ASSERT_TRUE(pictorn_halide::AffineRowsApply(&in, &m.buffer, &kernel_out.buffer));
  ASSERT_EQ(pictorn_halide::AffineRowsRun(&in, &m.buffer, &kernel_out.buffer), 0);
  // The pipeline reads the same guarded memory, so it is held to the same limit as the kernel.
  ASSERT_EQ(generated_affine(&in, &m.buffer, &pipeline_out.buffer), 0);
  EXPECT_EQ(by_kernel.data(), by_pipeline.data());
  munmap(base, inner + 2 * page);
  }
}

// Calls the row kernel cannot take go to the generated pipeline.
TEST(AffineRowKernel, LeavesOtherLayoutsToThePipeline) {
  Image<uint8_t> src({40, 30, 3}), out({20, 15, 3});
  Image<uint8_t> interleaved({40, 30, 3}, Image<uint8_t>::kInterleaved), narrow({3, 30, 3});
  Image<uint8_t> one_row({40, 1, 3}), two_planes({40, 30, 2});
  Image<float> t = Transform(5.0f, 1.0f, 0.0f, 0.0f);
  Described<float> m(t.desc(), 2);
  Described<uint8_t> in(src.desc(), 3), o(out.desc(), 3);
  // The plain planar source is the baseline: it is accepted exactly when the CPU has AVX2. The
  // sources below depart from it in one respect, so a refusal there can be put down to that
  // respect. The cast to bool is needed because the builtin returns an int that may be nonzero
  // without being 1.
  EXPECT_EQ(pictorn_halide::AffineRowsApply(&in.buffer, &m.buffer, &o.buffer),
            bool(__builtin_cpu_supports("avx2")));
  Described<uint8_t> chunky(interleaved.desc(), 3), thin(narrow.desc(), 3), flat(one_row.desc(), 3),
      two(two_planes.desc(), 3);
  EXPECT_FALSE(pictorn_halide::AffineRowsApply(&chunky.buffer, &m.buffer, &o.buffer));
  // Three columns or a single row are too few, while the 4 x 2 source of the first test is
  // accepted.
  EXPECT_FALSE(pictorn_halide::AffineRowsApply(&thin.buffer, &m.buffer, &o.buffer));
  EXPECT_FALSE(pictorn_halide::AffineRowsApply(&flat.buffer, &m.buffer, &o.buffer));
  EXPECT_FALSE(pictorn_halide::AffineRowsApply(&two.buffer, &m.buffer, &o.buffer));
  Described<uint8_t> shifted(src.desc(), 3);
  // Same pixels and layout, but the columns now count from 1; a nonzero source min is enough to be
  // refused.
  shifted.dim[0].min = 1;
  EXPECT_FALSE(pictorn_halide::AffineRowsApply(&shifted.buffer, &m.buffer, &o.buffer));
  Described<uint8_t> query(src.desc(), 3);
  // A null host marks a bounds query in Halide. There are no pixels to process, so the kernel must
  // not claim the call.
  query.buffer.host = nullptr;
  EXPECT_FALSE(pictorn_halide::AffineRowsApply(&query.buffer, &m.buffer, &o.buffer));
}

}  // namespace
