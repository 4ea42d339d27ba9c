// Structure mask: coefficient tables, kernels through the scalar reference,
// and the pipeline byte for byte against it.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "pictorn_halide/pipeline_memory.h"
#include "pipeline_allocations.h"
#include "pictorn_halide/pipelines.h"
#include "pictorn_halide/structure_mask_tables.h"
#include "reference.h"
#include "test_support.h"

namespace {

using namespace pictorn_halide_test;
namespace ref = pictorn_halide_ref;

// Rebuilds each table in double precision and compares it with the stored floats. The Gaussian is
// divided by its sum. The even and odd carriers are divided by the sum of their absolute values,
// because their signed sums are zero or close to it.
TEST(StructureMaskTables, FollowTheirFormulas) {
  struct Group {
    int taps;
    double lambda, sigma;
    const float *even, *odd, *gauss;
    double even_sum;
  } groups[] = {
      {17, 4, 2.4, pictorn_halide::kEven17, pictorn_halide::kOdd17, pictorn_halide::kGauss17,
       0.00175081},
      {21, 5, 3.0, pictorn_halide::kEven21, pictorn_halide::kOdd21, pictorn_halide::kGauss21,
       0.00125},
      {23, 6, 3.6, pictorn_halide::kEven23, pictorn_halide::kOdd23, pictorn_halide::kGauss23,
       -0.000152673},
  };
  for (const Group& g : groups) {
    SCOPED_TRACE(g.taps);
    int r = g.taps / 2;
    std::vector<double> even(g.taps), odd(g.taps), gauss(g.taps);
    double se = 0, so = 0, sg = 0;
    for (int k = 0; k < g.taps; ++k) {
      // x runs from -r to r, so 17 taps cover -8 to 8 and the window is symmetric around tap r.
      double x = k - r, env = std::exp(-x * x / (2 * g.sigma * g.sigma));
      gauss[k] = env;
      even[k] = env * std::cos(2 * M_PI * x / g.lambda);
      odd[k] = -env * std::sin(2 * M_PI * x / g.lambda);
      sg += gauss[k];
      se += std::fabs(even[k]);
      so += std::fabs(odd[k]);
    }
    // The positive and negative lobes of the even carrier do not cancel exactly. The remainder
    // gets a tighter bound than the single taps, because it alone decides the energy of a flat
    // image in the kernel test below.
    double stored_even_sum = 0;
    for (int k = 0; k < g.taps; ++k) {
      EXPECT_NEAR(g.gauss[k], gauss[k] / sg, 1e-7) << k;
      EXPECT_NEAR(g.even[k], even[k] / se, 1e-7) << k;
      EXPECT_NEAR(g.odd[k], odd[k] / so, 1e-7) << k;
      stored_even_sum += g.even[k];
    }
    EXPECT_NEAR(stored_even_sum, g.even_sum, 2e-8);
    // Tap r + 1 is x = 1, where the first group gives -sin(2 pi / 4) = -1 before the envelope.
    EXPECT_LT(g.odd[r + 1], 0.0f);
  }
  // b0 ... b24 by number: carriers, Gaussians and the box.
  float box[15];
  // Comparing taps compares addresses, so each number must lead to this very table and not to a
  // copy with equal values.
  EXPECT_EQ(pictorn_halide::StructureMaskTable(0, box).taps, pictorn_halide::kEven17);
  EXPECT_EQ(pictorn_halide::StructureMaskTable(7, box).taps, pictorn_halide::kGauss17);
  EXPECT_EQ(pictorn_halide::StructureMaskTable(10, box).taps, pictorn_halide::kOdd21);
  EXPECT_EQ(pictorn_halide::StructureMaskTable(20, box).taps, pictorn_halide::kEven23);
  EXPECT_EQ(pictorn_halide::StructureMaskTable(23, box).length, 23);
  auto b24 = pictorn_halide::StructureMaskTable(24, box);
  EXPECT_EQ(b24.length, 15);
  EXPECT_EQ(b24.taps[14], 0.06666667f);
}

// Images made for the mask: planar RGB, the face mask a disc.
struct Scene {
  Image<uint8_t> face;
  Image<uint8_t> input;
  Scene(int w, int h, int fw, int fh) : face({fw, fh}), input({w, h, 3}) {}
  // Takes the mask width before the height, while structure_mask takes the height first. The
  // lambdas capture this, so the scene must outlive any use the reference makes of them.
  ref::StructureMaskReference Reference(int mw, int mh) {
    const buffer_t& f = face.desc();
    const buffer_t& in = input.desc();
    return ref::StructureMaskReference([this](int x, int y) { return face.at(x, y); }, f.extent[0],
                                       f.extent[1],
                                       [this](int x, int y, int c) { return input.at(x, y, c); },
                                       in.extent[0], in.extent[1], mw, mh);
  }
};

// The generator is drawn from only in the middle third and restarts from the seed on each call, so
// equal sizes and seeds give equal images. At width 300 the stripes cover x 0 to 99, the noise 100
// to 199 and the flat part 200 to 299.
void Texture(Image<uint8_t>& img, uint32_t seed) {
  const buffer_t& b = img.desc();
  std::mt19937 rng(seed);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < b.extent[1]; ++y)
      for (int x = 0; x < b.extent[0]; ++x) {
        // Stripes of period 5 on the left, noise in the middle, flat on the right.
        int v = x < b.extent[0] / 3       ? 128 + 40 * ((x / 2 + y / 3) % 5 < 2)
                : x < 2 * b.extent[0] / 3 ? static_cast<int>(rng() % 256)
                                          : 90 + c;
        img(x, y, c) = static_cast<uint8_t>(v);
      }
}

// Pixels at exactly the radius belong to the disc. Inside is 200 and outside is 0, so any earlier
// content of the image is overwritten.
void Disc(Image<uint8_t>& face, int cx, int cy, int radius) {
  const buffer_t& b = face.desc();
  for (int y = 0; y < b.extent[1]; ++y)
    for (int x = 0; x < b.extent[0]; ++x)
      face(x, y) = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius ? 200 : 0;
}

TEST(StructureMaskKernels, UniformAndStripedPlanes) {
  // A black image: the even tables do not sum to zero, so energies remain.
  Scene black(40, 40, 40, 40);
  ref::StructureMaskReference r = black.Reference(40, 40);
  // Row-major index of pixel (20, 20). The box reaches 7 pixels and the widest kernel 11, so the
  // centre depends on pixels 2 to 38 and the image edge plays no part.
  size_t centre = 20 + 40 * 20;
  EXPECT_EQ(r.Downscaled()[centre], -1.0f);
  // Black is -1 everywhere, so each energy is the square of the stored even sum from the table
  // test: 0.00175081 squared is 3.065e-6, 0.00125 squared is 1.5625e-6 and 0.000152673 squared is
  // 2.331e-8.
  EXPECT_NEAR(r.Energy(0, 0)[centre], 3.065e-6, 0.002e-6);
  EXPECT_NEAR(r.Energy(1, 0)[centre], 3.065e-6, 0.002e-6);
  EXPECT_NEAR(r.Energy(0, 1)[centre], 1.562e-6, 0.002e-6);
  EXPECT_NEAR(r.Energy(0, 2)[centre], 2.331e-8, 0.002e-8);
  EXPECT_NEAR(r.Response()[centre], 7.1268, 0.0005);
  // This agrees with the squared response over 255: 7.1268 * 7.1268 / 255 = 0.1992.
  EXPECT_NEAR(r.Strength()[centre], 0.1992, 0.0005);
  // Stripes 130, 128, 126, 128 along x, then along y: white pixels have
  // luminance 254, so grey levels go straight through.
  for (int direction = 0; direction < 2; ++direction) {
    Scene stripes(40, 40, 40, 40);
    const uint8_t levels[4] = {130, 128, 126, 128};
    for (int c = 0; c < 3; ++c)
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) stripes.input(x, y, c) = levels[(direction == 0 ? x : y) % 4];
    ref::StructureMaskReference s = stripes.Reference(40, 40);
    // The stripes have the period of the first carrier, 4 pixels, and the centre sits on a peak of
    // 130. A swing of 2 levels, with 127.5 levels to 1.0, gives (2 / 127.5) squared = 0.000246.
    EXPECT_NEAR(s.Energy(direction, 0)[centre], 0.000246, 0.000002);
    // Across the stripes the carrier sees a constant line and the Gaussian averages the stripes
    // away, so almost nothing is left.
    EXPECT_LT(s.Energy(1 - direction, 0)[centre], 1e-9);
    EXPECT_EQ(s.Response()[centre], 255.0f);
  }
  // The product lands one float step above 255 because the factor is a rounded 1 / 255. Scaling a
  // saturated response this way therefore does not return exactly 255.
  EXPECT_EQ((255.0f * 255.0f) * 0.003921569f, 255.00002f);
}

// The first two cases share one texture, as the seed is the width. They differ in the face size
// and in whether the mask is smaller than the image or as large.
TEST(StructureMask, MatchesReferenceByteForByte) {
  struct Case {
    int w, h, fw, fh, mw, mh;
  } cases[] = {
      {300, 200, 300, 200, 120, 80},
      {300, 200, 150, 100, 300, 200},
      {97, 61, 40, 30, 50, 31},
      {64, 48, 64, 48, 3, 2},  // mask narrower than one vector
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.w << "x" << k.h << " mask " << k.mw << "x" << k.mh);
    Scene scene(k.w, k.h, k.fw, k.fh);
    Texture(scene.input, static_cast<uint32_t>(k.w));
    Disc(scene.face, k.fw / 2, k.fh / 2, k.fh / 4);
    Image<uint8_t> out({k.w, k.h});
    ASSERT_EQ(structure_mask(scene.face.buf(), scene.input.buf(), k.mh, k.mw, out.buf()), 0);
    ref::StructureMaskReference r = scene.Reference(k.mw, k.mh);
    int nonzero = 0;
    for (int y = 0; y < k.h; ++y)
      for (int x = 0; x < k.w; ++x) {
        ASSERT_EQ(out(x, y), r.Output(x, y)) << x << "," << y;
        nonzero += out(x, y) != 0;
      }
    // Two blank outputs would also match, so a mask of usable size must mark at least one pixel.
    // The 3 x 2 mask is exempt.
    if (k.mw > 3) {
      EXPECT_GT(nonzero, 0);
    }
    EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
    // A band of output rows gets the same bytes as the full output.
    Image<uint8_t> band({k.w - 10, 7}, Image<uint8_t>::kPlanar, {5, k.h / 2});
    ASSERT_EQ(structure_mask(scene.face.buf(), scene.input.buf(), k.mh, k.mw, band.buf()), 0);
    for (int y = k.h / 2; y < k.h / 2 + 7; ++y)
      for (int x = 5; x < k.w - 5; ++x) ASSERT_EQ(band(x, y), out(x, y));
  }
}

// Variant 0 covers a textured image with face everywhere. Variant 1 has no face but a white image,
// whose small leftover energies must not show up in the bytes.
TEST(StructureMask, FacesAndFlatImagesGiveZero) {
  for (int variant = 0; variant < 2; ++variant) {
    Scene scene(80, 60, 80, 60);
    if (variant == 0) {
      Texture(scene.input, 3);
      for (uint8_t& v : scene.face.data()) v = 255;
    } else {
      for (uint8_t& v : scene.input.data()) v = 255;
    }
    Image<uint8_t> out({80, 60});
    // Starting from 9 proves that the pipeline writes the zeros itself, since a new Image is
    // already zero-filled.
    for (uint8_t& v : out.data()) v = 9;
    ASSERT_EQ(structure_mask(scene.face.buf(), scene.input.buf(), 60, 80, out.buf()), 0);
    for (uint8_t v : out.data()) ASSERT_EQ(v, 0) << variant;
  }
}

TEST(StructureMask, BoundsQueries) {
  {
    // The descriptors have no host pointer, so the call only writes the regions it needs into them
    // and touches no pixels.
    buffer_t face = QueryBuffer({1000, 750}), in = QueryBuffer({1000, 750, 3}),
             out = QueryBuffer({1000, 750});
    ASSERT_EQ(structure_mask(&face, &in, 300, 400, &out), 0);
    EXPECT_EQ(in.min[1], 0);
    EXPECT_EQ(in.extent[1], 750);
    EXPECT_EQ(in.extent[0], 1000);
    EXPECT_EQ(in.extent[2], 3);
    EXPECT_EQ(in.stride[2], 750000);
    EXPECT_EQ(face.extent[0], 1000);
    EXPECT_EQ(face.extent[1], 750);
    EXPECT_EQ(out.min[0], 0);
    EXPECT_EQ(out.extent[0], 1000);
    EXPECT_EQ(out.extent[1], 750);
  }
  {
    buffer_t face = QueryBuffer({1000, 1000}), in = QueryBuffer({1000, 1000, 3}),
             out = QueryBuffer({1000, 10}, {0, 500});
    // One mask row spans 999 / 399 = 2.504 image rows. Output rows 500 to 509 lie between mask
    // rows 199 and 204, which the 15-tap box widens to 192 to 211 and the 23-tap kernels to 181 to
    // 222. Row 181 maps to 453.2 and row 222 to 555.8, so interpolation needs input rows 453 to
    // 556. For the face mask, 192 maps to 480.7 and 211 to 528.3, which needs rows 480 to 529.
    ASSERT_EQ(structure_mask(&face, &in, 400, 400, &out), 0);
    EXPECT_EQ(in.min[1], 453);
    EXPECT_EQ(in.extent[1], 556 - 453 + 1);
    // Face-mask rows follow the smoothing rows 192 ... 211.
    EXPECT_EQ(face.min[1], 480);
    EXPECT_EQ(face.extent[1], 529 - 480 + 1);
    EXPECT_EQ(in.stride[1], 1000);
    EXPECT_EQ(out.min[1], 500);
    EXPECT_EQ(out.extent[1], 10);
  }
}

TEST(StructureMask, Failures) {
  LogCapture log;
  Scene scene(40, 30, 40, 30);
  struct Case {
    // Damages one descriptor and leaves the pixel storage as it was. The lambdas capture nothing,
    // so they convert to plain function pointers.
    void (*mutate)(Scene*, Image<uint8_t>*);
    int code;
    const char* message;
  } cases[] = {
      {[](Scene*, Image<uint8_t>* out) { out->buf()->extent[0] = 3; }, -4,
       "Output buffer f225 is accessed at -1, which is before the min (0) in dimension 0"},
      {[](Scene* s, Image<uint8_t>*) {
         // Describes the channels as interleaved, while the pipeline insists on neighbouring x
         // samples being one byte apart.
         s->input.buf()->stride[0] = 3;
         s->input.buf()->stride[2] = 1;
       },
       -8, "Constraint violated: input.stride.0 (3) == 1 (1)"},
      {[](Scene* s, Image<uint8_t>*) { s->face.buf()->min[0] = 5; }, -4,
       "Input buffer face_mask is accessed at 0, which is before the min (5) in dimension 0"},
      {[](Scene* s, Image<uint8_t>*) { s->face.buf()->stride[0] = 2; }, -8,
       "Constraint violated: face_mask.stride.0 (2) == 1 (1)"},
      {[](Scene* s, Image<uint8_t>*) { s->input.buf()->extent[2] = 2; }, -4,
       "Input buffer input is accessed at 2, which is beyond the max (1) in dimension 2"},
  };
  for (const Case& k : cases) {
    // Fresh images for each case, because the damage stays in the descriptor.
    Scene s(40, 30, 40, 30);
    Image<uint8_t> out({40, 30});
    k.mutate(&s, &out);
    EXPECT_EQ(structure_mask(s.face.buf(), s.input.buf(), 30, 40, out.buf()), k.code);
    // Take also empties the log, so each message is compared alone. The zeros checked next show
    // that a refused call writes no output.
    EXPECT_EQ(log.Take(), ErrorLine(k.message));
    for (uint8_t v : out.data()) ASSERT_EQ(v, 0);
  }
  // Scratch planes beyond 2^31 - 1 bytes are refused by size, naming the stage.
  Image<uint8_t> out_wide({40, 30});
  // The reported size is four times the mask width of 600000000, just over the limit of
  // 2147483647.
  EXPECT_EQ(structure_mask(scene.face.buf(), scene.input.buf(), 2, 600000000, out_wide.buf()), -5);
  EXPECT_EQ(log.Take(), ErrorLine("Total allocation for buffer f11 is 2400000000, which exceeds "
                                  "the maximum size of 2147483647"));
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
  // Sides of one pixel would divide by zero; they are refused up front.
  Image<uint8_t> out({40, 30});
  for (int mw : {1, 0, -3}) {
    EXPECT_EQ(structure_mask(scene.face.buf(), scene.input.buf(), 30, mw, out.buf()), -27);
    EXPECT_NE(log.Take().find("Requirement Failed"), std::string::npos);
  }
  EXPECT_EQ(structure_mask(scene.face.buf(), scene.input.buf(), 1, 40, out.buf()), -27);
  Scene thin(40, 1, 40, 1);
  Image<uint8_t> thin_out({40, 1});
  EXPECT_EQ(structure_mask(thin.face.buf(), thin.input.buf(), 2, 40, thin_out.buf()), -27);
  // Drops the messages of the last two refusals so that the null check below compares only its own
  // line.
  log.Take();
  EXPECT_EQ(structure_mask(nullptr, scene.input.buf(), 30, 40, out.buf()), -12);
  EXPECT_EQ(log.Take(), ErrorLine("Buffer argument face_mask is NULL"));
}

// A clean run counts the allocations, then one run for each of them makes exactly that one fail.
// This relies on equal calls allocating equally often.
TEST(StructureMask, EveryAllocationFailureIsReleased) {
  LogCapture log;
  Scene scene(60, 40, 60, 40);
  Texture(scene.input, 5);
  Image<uint8_t> out({60, 40});
  int64_t before = pictorn_halide_test::PipelineMemoryAllocations();
  ASSERT_EQ(structure_mask(scene.face.buf(), scene.input.buf(), 40, 60, out.buf()), 0);
  int64_t used = pictorn_halide_test::PipelineMemoryAllocations() - before;
  // Without this lower bound, a counter stuck at zero would skip the loop and the test would pass
  // without trying anything.
  ASSERT_GE(used, 20);
  for (int64_t k = 1; k <= used; ++k) {
    pictorn_halide_test::FailNthPipelineAllocation(k);
    EXPECT_EQ(structure_mask(scene.face.buf(), scene.input.buf(), 40, 60, out.buf()), -11) << k;
    // Disarms the hook before anything else can allocate.
    pictorn_halide_test::FailNthPipelineAllocation(0);
    EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0) << k;
  }
  log.Take();
}

}  // namespace
