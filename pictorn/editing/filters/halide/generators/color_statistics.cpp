// Colour statistics: YCbCr conversion, saturation maps and histograms.
#include "Halide.h"
#include "generators/float_bits.h"

namespace pictorn_halide_generators {
namespace {

using namespace Halide;

// Full-range YCbCr with 16-bit fixed-point weights, all in integers.
class RgbToYcbcr : public Generator<RgbToYcbcr> {
 public:
  Input<Buffer<uint8_t, 3>> input{"input"};
  Output<Buffer<uint8_t, 3>> f1{"f1"};

  void generate() {
    // 257 * v * w equals 257 * (v * w) modulo 2^32: each 8-bit sample times
    // its 16-bit weight is a 16 x 16 -> 32-bit product, and the factor 257
    // a shift and an add on the sum.
    auto u = [](uint32_t v) { return Internal::make_const(UInt(32), static_cast<uint64_t>(v)); };
    auto times = [&](int channel, uint32_t w) {
      return cast<uint32_t>(cast<uint16_t>(input(x, y, channel))) * u(w);
    };
    auto times_257 = [](Expr s) { return (s << 8) + s; };
    // The chroma sums are signed; formed modulo 2^32 with the offset
    // 2^31 - 2^15 every sum lands in 0 .. 4294901760.
    Expr t_y = times_257(times(0, 19595) + times(1, 38469) + times(2, 7471)) + u(32768);
    Expr t_cb = times_257(times(2, 32768) - times(0, 11075) - times(1, 21692)) + u(2147450880u);
    Expr t_cr = times_257(times(0, 32768) - times(1, 27459) - times(2, 5308)) + u(2147450880u);
    auto scale = [](Expr t) { return cast<uint8_t>((t + (t >> 24)) >> 24); };
    f1(x, y, c) = select(c == 0, scale(t_y), c == 1, scale(t_cb), scale(t_cr));
  }

  void schedule() {
    input.dim(0).set_stride(1);
    f1.dim(0).set_stride(1);
    f1.bound(c, 0, 3);
    // Bands of rows in parallel, each row one plane after the other. Vectors
    // of 4 columns decide the columns an input of 4 or more asks for; an
    // output at least as wide as the target's natural vector of bytes is
    // covered in those wider vectors, which ask for the same columns.
    const int vec = natural_vector_size<uint8_t>();
    Expr vector_rows = input.dim(0).extent() >= 4;
    f1.reorder(x, c, y).unroll(c);
    f1.specialize(vector_rows && f1.dim(0).extent() >= vec)
        .vectorize(x, vec)
        .split(y, yo, yi, 16, TailStrategy::GuardWithIf)
        .parallel(yo);
    f1.specialize(vector_rows).vectorize(x, 4).split(y, yo, yi, 16, TailStrategy::GuardWithIf).parallel(yo);
  }

 private:
  Var x{"x"}, y{"y"}, c{"c"}, yo{"yo"}, yi{"yi"};
};

// Twice the distance of (Cb, Cr) from the centre of the chroma square, in
// units of the sample range, limited to 1 and scaled to 0 .. 255.
Expr SaturationOf(Expr cb, Expr cr) {
  const float k = F32(0x3B808081u);  // nearest float to 1/255
  Expr u = cast<float>(cb) * k + (-0.5f);
  Expr v = cast<float>(cr) * k + (-0.5f);
  Expr s = u * u + v * v;
  Expr d = sqrt(s) + sqrt(s);
  d = max(min(d, 1.0f), 0.0f);
  return cast<uint8_t>(cast<uint32_t>(d * 255.0f));
}

class SaturationFromYcbcr : public Generator<SaturationFromYcbcr> {
 public:
  GeneratorParam<bool> shadows_only{"shadows_only", false};
  Input<Buffer<uint8_t, 3>> input{"input"};
  Output<Buffer<uint8_t, 2>> saturation{"saturation"};

  void generate() {
    Expr value = SaturationOf(input(x, y, 1), input(x, y, 2));
    if (shadows_only) {
      value = select(cast<float>(input(x, y, 0)) > 60.0f, cast<uint8_t>(0), value);
    }
    saturation(x, y) = value;
  }

  void schedule() {
    input.dim(0).set_stride(1);
    saturation.dim(0).set_stride(1);
    saturation.vectorize(x, 8).parallel(y);
  }

 private:
  Var x{"x"}, y{"y"};
};

// Counts of the 8-bit values of channels 0 to 2 over columns 0 .. width - 1
// and rows 0 .. height - 1, one serial pass per channel.
class ImageHistogram : public Generator<ImageHistogram> {
 public:
  Input<Buffer<uint8_t, 3>> input{"input"};
  Input<int32_t> width{"width"};
  Input<int32_t> height{"height"};
  Output<Buffer<int32_t, 2>> hist{"hist"};

  void generate() {
    RDom r(0, width, 0, height);
    hist(v, c) = 0;
    hist(cast<int32_t>(input(r.x, r.y, c)), c) += 1;
  }

  void schedule() {
    input.dim(0).set_stride(1);
    hist.dim(0).set_stride(1);
    hist.bound(c, 0, 3).bound(v, 0, 256);
  }

 private:
  Var v{"v"}, c{"c"};
};

class SingleChannelImageHistogram : public Generator<SingleChannelImageHistogram> {
 public:
  Input<Buffer<uint8_t, 2>> input{"input"};
  Input<int32_t> width{"width"};
  Input<int32_t> height{"height"};
  Output<Buffer<int32_t, 1>> hist{"hist"};

  void generate() {
    RDom r(0, width, 0, height);
    hist(v) = 0;
    hist(cast<int32_t>(input(r.x, r.y))) += 1;
  }

  void schedule() {
    input.dim(0).set_stride(1);
    hist.dim(0).set_stride(1);
    hist.bound(v, 0, 256);
  }

 private:
  Var v{"v"};
};

}  // namespace
}  // namespace pictorn_halide_generators

HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::RgbToYcbcr, rgb_to_ycbcr)
HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::SaturationFromYcbcr, saturation_from_ycbcr)
HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::ImageHistogram, image_histogram)
HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::SingleChannelImageHistogram,
                          single_channel_image_histogram)
