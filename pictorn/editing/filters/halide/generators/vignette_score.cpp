// The small pipelines behind the vignette score: grey conversion, box blur,
// contrast stretch and a Gaussian-weighted mean around a point.
#include "Halide.h"

namespace pictorn_halide_generators {
namespace {

using namespace Halide;

// Grey with 16-bit weights close to Rec. 709, rounded to nearest.
class GrayscaleFilter : public Generator<GrayscaleFilter> {
 public:
  Input<Buffer<uint8_t, 3>> input{"input"};
  Output<Buffer<uint8_t, 2>> grayscale{"grayscale"};

  void generate() {
    Expr r = cast<uint32_t>(input(x, y, 0)), g = cast<uint32_t>(input(x, y, 1)), b = cast<uint32_t>(input(x, y, 2));
    grayscale(x, y) = cast<uint8_t>((r * 13936 + g * 46868 + b * 4731 + 32768) / 65535);
  }

  void schedule() {
    input.dim(0).set_stride(1);
    grayscale.dim(0).set_stride(1);
    // Eight pixels at a time; the last group of a row ends on its last pixel.
    grayscale.vectorize(x, 8, TailStrategy::ShiftInwards).parallel(y);
  }

 private:
  Var x{"x"}, y{"y"};
};

// Box blur of channel 0 with an effective diameter d: odd d takes d full
// taps, even d takes d - 1 full taps and two half-weight end taps; edges are
// repeated. The horizontal pass completes before the output is written, so
// input and output may be one buffer.
class BoxFilterGrayscale : public Generator<BoxFilterGrayscale> {
 public:
  Input<Buffer<uint8_t, 3>> input{"input"};
  Input<int32_t> diameter{"diameter"};
  Output<Buffer<uint8_t, 3>> vert{"vert"};

  void generate() {
    Expr w = input.dim(0).extent(), h = input.dim(1).extent();
    Expr d = max(2, min(diameter, min(253, min(w, h) / 2 - 1)));
    Expr half = d / 2;
    Expr odd = (d % 2) == 1;
    k = RDom(-((d - 1) / 2), 2 * ((d - 1) / 2) + 1);
    clamped = BoundaryConditions::repeat_edge(input, {{0, w}, {0, h}, {Expr(), Expr()}});
    // floor(n / (2d)) = floor(floor(n / 2) / d), so both forms divide by d, which fits in 8 bits: the
    // division is a multiply and shift from the runtime's exact table for 8-bit divisors.
    Expr d8 = cast<uint8_t>(d);
    auto pass = [&](Expr full_sum, Expr left_end, Expr right_end) {
      return cast<uint8_t>(fast_integer_divide(select(odd, full_sum, (2 * full_sum + left_end + right_end) / 2), d8));
    };
    hsum(x, y) = cast<uint32_t>(0);
    hsum(x, y) += cast<uint32_t>(clamped(x + k, y, 0));
    horz_itermediate(x, y) =
        pass(hsum(x, y), cast<uint32_t>(clamped(x - half, y, 0)), cast<uint32_t>(clamped(x + half, y, 0)));
    // Marked likely, so that the generated loops run unclamped away from the edges.
    hedges(x, y) = horz_itermediate(clamp(likely(x), 0, w - 1), clamp(likely(y), 0, h - 1));
    vsum(x, y) = cast<uint32_t>(0);
    vsum(x, y) += cast<uint32_t>(hedges(x, y + k));
    vert(x, y, c) = pass(vsum(x, y), cast<uint32_t>(hedges(x, y - half)), cast<uint32_t>(hedges(x, y + half)));
  }

  void schedule() {
    input.dim(0).set_stride(1);
    vert.dim(0).set_stride(1);
    vert.bound(c, 0, 1);
    // Each sum runs its taps outside a loop over the row, 16 pixels at a time.
    // The edge-repeated input row is copied once per row, so that the taps read it unclamped.
    horz_itermediate.compute_root().parallel(y).vectorize(x, 16, TailStrategy::RoundUp);
    clamped.compute_at(horz_itermediate, y).vectorize(_0, 16);
    hsum.compute_at(horz_itermediate, y).vectorize(x, 16);
    hsum.update().reorder(x, k.x).vectorize(x, 16);
    vsum.compute_at(vert, y).vectorize(x, 16);
    vsum.update().reorder(x, k.x).vectorize(x, 16);
    vert.vectorize(x, 16, TailStrategy::ShiftInwards).parallel(y);
  }

 private:
  Var x{"x"}, y{"y"}, c{"c"};
  Func hsum{"hsum"}, horz_itermediate{"horz_itermediate"}, hedges{"hedges"}, vsum{"vsum"};
  Func clamped{"clamped"};
  RDom k;
};

// Stretches each channel from its minimum and maximum to 0 .. 255.
class NormalizeFilter : public Generator<NormalizeFilter> {
 public:
  Input<Buffer<uint8_t, 3>> input{"input"};
  Output<Buffer<uint8_t, 3>> result{"result"};

  void generate() {
    RDom r(0, input.dim(0).extent(), 0, input.dim(1).extent());
    lowest(c) = minimum(input(r.x, r.y, c));
    highest(c) = maximum(input(r.x, r.y, c));
    white_point_scale(c) =
        select(highest(c) > lowest(c), 255.0f / cast<float>(cast<int32_t>(highest(c)) - cast<int32_t>(lowest(c))),
               1.0f);
    result(x, y, c) =
        cast<uint8_t>(white_point_scale(c) * cast<float>(cast<int32_t>(input(x, y, c)) - cast<int32_t>(lowest(c))));
  }

  void schedule() {
    input.dim(0).set_stride(1);
    result.dim(0).set_stride(1);
    lowest.compute_root();
    highest.compute_root();
    white_point_scale.compute_root();
    result.parallel(y);
  }

 private:
  Var x{"x"}, y{"y"}, c{"c"};
  Func lowest{"lowest"}, highest{"highest"}, white_point_scale{"white_point_scale"};
};

// Mean of all channels, weighted by a Gaussian around (mean_x, mean_y) whose
// sigma is a quarter of the width across and a quarter of the height down.
class GaussianWeightedMean : public Generator<GaussianWeightedMean> {
 public:
  Input<Buffer<uint8_t, 3>> input{"input"};
  Input<float> mean_x{"mean_x"};
  Input<float> mean_y{"mean_y"};
  Output<Buffer<float, 1>> result{"result"};

  void generate() {
    Expr w = input.dim(0).extent(), h = input.dim(1).extent(), channels = input.dim(2).extent();
    Expr sx = cast<float>(w) / 4.0f, sy = cast<float>(h) / 4.0f;
    Expr dx = cast<float>(x) - mean_x, dy = cast<float>(y) - mean_y;
    across(x) = (dx * dx) / (sx * sx);
    down(y) = (dy * dy) / (sy * sy);
    // A column whose mirror image about mean_x has the same squared distance (bit for bit) has the
    // same weights as its mirror: the first of the two stands for both, and likewise for rows. With
    // the point at the centre, a quarter of the pixels compute a weight.
    auto first_alike = [](Func distance, Expr i, Expr mean, Expr extent) {
      Expr mirror = 2.0f * mean - cast<float>(i);
      Expr m = clamp(cast<int32_t>(clamp(mirror, 0.0f, cast<float>(extent - 1))), 0, extent - 1);
      Expr alike = mirror == floor(mirror) && mirror >= 0.0f && m < i && distance(m) == distance(i);
      return select(alike, m, i);
    };
    column_of(x) = first_alike(across, x, mean_x, w);
    row_of(y) = first_alike(down, y, mean_y, h);
    // The C library's expf, so that the weights are those of any C program; only the pixels that
    // stand for others call it. When twice the point's coordinate is a whole number (and the image
    // and the point lie within 2^22, where the distances are exact), every column after the point
    // up to its mirror of column 0 stands for none, and the loop steps over them; likewise rows.
    auto skipped = [](Expr mean, Expr extent, Expr* first) {
      Expr twice = 2.0f * mean;
      Expr exact = twice == floor(twice) && abs(mean) <= 4194304.0f && extent <= 4194304;
      *first = clamp(cast<int32_t>(floor(clamp(mean, -1.0f, 4194304.0f))) + 1, 0, extent);
      Expr last = clamp(cast<int32_t>(floor(clamp(twice, -1.0f, 8388608.0f))) + 1, *first, extent);
      return select(exact, last - *first, 0);
    };
    Expr first_x, first_y;
    Expr skip_x = skipped(mean_x, w, &first_x), skip_y = skipped(mean_y, h, &first_y);
    RDom p(0, w - skip_x, 0, h - skip_y);
    Expr px = select(p.x < first_x, p.x, p.x + skip_x), py = select(p.y < first_y, p.y, p.y + skip_y);
    p.where(column_of(px) == px && row_of(py) == py);
    distinct_weight(x, y) = undef<float>();
    distinct_weight(px, py) = Internal::Call::make(Float(32), "expf", {-0.5f * (across(px) + down(py))},
                                                   Internal::Call::PureExtern);
    sample_zero_mean_gaussian_2d(x, y) =
        distinct_weight(clamp(column_of(x), 0, w - 1), clamp(row_of(y), 0, h - 1));
    RDom r(0, w, 0, h);
    // Both sums in row order in one pass: each is a chain of dependent additions, and the two
    // chains run side by side. Each channel's pass makes the same weight sum; channel 0's is taken.
    sums(c) = Tuple(0.0f, 0.0f);
    Expr g = sample_zero_mean_gaussian_2d(r.x, r.y);
    sums(c) = Tuple(sums(c)[0] + g, sums(c)[1] + g * cast<float>(input(r.x, r.y, c)));
    weight_sum() = sums(0)[0];
    weighted(c) = sums(c)[1];
    Expr s = select(weight_sum() == 0.0f, 1.0f, weight_sum());
    channel_mean(c) = weighted(c) / s;
    RDom ch(0, channels);
    total() = 0.0f;
    total() += channel_mean(ch);
    result(wv) = total() / cast<float>(channels);
  }

  void schedule() {
    input.dim(0).set_stride(1);
    result.bound(wv, 0, 1);
    // All on the calling thread: the vignette's 100 x 66 grey image costs less than waking the
    // worker pool. The weights are read back through the column and row tables in the sums' loop.
    across.compute_root();
    down.compute_root();
    column_of.compute_root();
    row_of.compute_root();
    distinct_weight.compute_root();
    sums.compute_root();
    channel_mean.compute_root();
    total.compute_root();
  }

 private:
  Var x{"x"}, y{"y"}, c{"c"}, wv{"w"};
  Func across{"across"}, down{"down"}, column_of{"column_of"}, row_of{"row_of"}, distinct_weight{"distinct_weight"};
  Func sample_zero_mean_gaussian_2d{"sample_zero_mean_gaussian_2d"}, sums{"sums"}, weight_sum{"weight_sum"},
      weighted{"weighted"}, channel_mean{"channel_mean"}, total{"total"};
};

}  // namespace
}  // namespace pictorn_halide_generators

HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::GrayscaleFilter, grayscale_filter)
HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::BoxFilterGrayscale, box_filter_grayscale)
HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::NormalizeFilter, normalize_filter)
HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::GaussianWeightedMean, gaussian_weighted_mean)
