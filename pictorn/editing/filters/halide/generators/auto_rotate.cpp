// The tilt of a photo from the directions of its strong edges, without
// rotating it: blur, Sobel, histograms of four times the gradient angle for
// near-vertical and near-horizontal edges, a smoothed peak, and 0 when the
// directions are not coherent.
#include "Halide.h"
#include "generators/rotation_weights.h"

namespace pictorn_halide_generators {
namespace {

using namespace Halide;

constexpr int kBins = 900;

class AutoRotateNoResampling : public Generator<AutoRotateNoResampling> {
 public:
  Input<Buffer<uint8_t, 3>> input_image{"input_image"};
  Output<Buffer<float, 2>> f28{"f28"};

  void generate() {
    Expr w = input_image.dim(0).extent(), h = input_image.dim(1).extent(), channels = input_image.dim(2).extent();
    RDom rc(0, channels);
    // Marked likely, so that the generated loops run unclamped inside the image.
    Expr xc = clamp(likely(x), 0, w - 1), yc = clamp(likely(y), 0, h - 1);
    channel_sum(x, y) = 0.0f;
    channel_sum(x, y) += cast<float>(input_image(xc, yc, rc)) * (1.0f / 255.0f);
    // Fewer than 8 rows leave no band of rows for the histograms: refused
    // before any work.
    channel_mean(x, y) = require(h >= 8, channel_sum(x, y) / cast<float>(channels),
                                 "auto_rotate_no_resampling needs at least 8 rows, got", h);

    const std::array<float, 7> g = BlurWeights();
    Expr column = 0.0f;
    for (int i = -3; i <= 3; ++i) column = column + g[i + 3] * channel_mean(x, y + i);
    blur_rows(x, y) = column;
    Expr row = 0.0f;
    for (int j = -3; j <= 3; ++j) row = row + g[j + 3] * blur_rows(x + j, y);
    blurred(x, y) = row;

    Func& f = blurred;
    gradient_x(x, y) = (f(x + 1, y - 1) + 2.0f * f(x + 1, y) + f(x + 1, y + 1)) -
                       (f(x - 1, y - 1) + 2.0f * f(x - 1, y) + f(x - 1, y + 1));
    gradient_y(x, y) = (f(x - 1, y + 1) + 2.0f * f(x, y + 1) + f(x + 1, y + 1)) -
                       (f(x - 1, y - 1) + 2.0f * f(x, y - 1) + f(x + 1, y - 1));
    Expr gx = gradient_x(x, y), gy = gradient_y(x, y);
    Expr m2 = gx * gx + gy * gy;
    Expr strong = m2 > 0.2f * 0.2f;
    Expr n = sqrt(m2 + select(m2 == 0.0f, 1.0f, 0.0f));
    Expr u = select(strong, gx, 0.0f) / n, v = select(strong, gy, 0.0f) / n;
    Expr p = u * v, q = u * u - v * v;
    Expr cos4_px = q * q - 4.0f * (p * p), sin4_px = 4.0f * p * q;
    // The histogram bin of the C library's atan2f(sin4, cos4), found from a polynomial arc tangent
    // (within 1.2e-5 of the true angle for cos4 > 0, Abramowitz and Stegun 4.4.47) wherever the
    // bin position lies at least 0.005 from a bin boundary. The library's angle is within 2e-7 of
    // the true one; with the float rounding of both positions the two differ by less than 0.0025
    // of a bin, so both round down to the same bin. The remaining pixels (about 1 % of those
    // counted) take the library's atan2f in the histogram pass.
    Expr abs_sin = abs(sin4_px);
    Expr steep = abs_sin > cos4_px;
    Expr t = select(steep, cos4_px / abs_sin, abs_sin / max(cos4_px, 1e-30f));
    Expr t2 = t * t;
    Expr poly = t * (0.9998660f + t2 * (-0.3302995f + t2 * (0.1801410f + t2 * (-0.0851330f + t2 * 0.0208351f))));
    Expr abs_angle = select(steep, 1.5707964f - poly, poly);
    Expr approx_angle = select(sin4_px < 0.0f, -abs_angle, abs_angle);
    Expr position = (approx_angle + 1.5707964f) * 143.23944f;
    Expr whole = floor(position);
    Expr near_boundary = position - whole < 0.005f || position - whole > 0.995f;
    Expr approx_bin = clamp(cast<int32_t>(whole), 0, kBins - 1);
    // -1: a weak pixel; -2: strong, but counted in neither histogram; otherwise the pixel's slot in
    // the band's histograms, its bin (0 .. 449, as cos4 > 0) in hV, or 900 further on in hH, plus
    // 2048 when the bin is to be taken from the library's atan2f.
    Expr uu = u * u, vv = v * v;
    Expr counted = strong && cos4_px > 0.0f && uu != vv;
    Expr code = select(!strong, -1, !counted, -2,
                       approx_bin + select(uu < vv, kBins, 0) + select(near_boundary, 2048, 0));
    // The three terms in one block of scratch: cos4, sin4 and the code (exact in float).
    direction(x, y, k) = select(k == 0, cos4_px, k == 1, sin4_px, cast<float>(code));

    // Partial histograms of bands of h / 8 rows, filled in parallel, then
    // summed; integer counts do not depend on the order.
    Expr band_rows = max(h / 8, 1);
    Expr bands = (h + band_rows - 1) / band_rows;
    // hV in slots 0 .. 899 and hH in 900 .. 1799 of each band; slots 1800 .. 1815 take the pixels
    // that count nowhere (by column, so that neighbours do not wait on one slot), so that the pass
    // over the band adds one to a slot for every pixel, whatever the pixel (no branch on it).
    hist_bands(b, band) = 0;
    // The bins found without the arc tangent...
    RDom r(0, w, 0, band_rows);
    Expr ry_band = band * band_rows + r.y;
    r.where(ry_band < h);
    Expr pixel_code = cast<int32_t>(direction(r.x, ry_band, 2));
    Expr slot = clamp(select(pixel_code >= 0 && pixel_code < 2048, pixel_code, 2 * kBins + (r.x & 15)), 0,
                      2 * kBins + 15);
    hist_bands(slot, band) += 1;
    // ... and those near a bin boundary, from the library's atan2f.
    RDom rn(0, w, 0, band_rows);
    Expr rny_band = band * band_rows + rn.y;
    rn.where(rny_band < h);
    Expr near_code = cast<int32_t>(direction(rn.x, rny_band, 2));
    rn.where(near_code >= 2048);
    Expr angle = Internal::Call::make(Float(32), "atan2f", {direction(rn.x, rny_band, 1), direction(rn.x, rny_band, 0)},
                                      Internal::Call::PureExtern);
    Expr exact_bin = clamp(cast<int32_t>(floor((angle + 1.5707964f) * 143.23944f)), 0, kBins - 1);
    hist_bands(exact_bin + select(near_code - 2048 >= kBins, kBins, 0), band) += 1;
    RDom rband(0, bands);
    hist_v(b) = 0;
    hist_v(b) += hist_bands(b, rband);
    hist_h(b) = 0;
    hist_h(b) += hist_bands(b + kBins, rband);

    // Sums of the rows, then of the row sums in row order.
    RDom rx(0, w);
    sum_rows(y) = Tuple(0, 0.0f, 0.0f);
    Expr strong_px = select(direction(rx, y, 2) != -1.0f, 1, 0);
    sum_rows(y) = Tuple(sum_rows(y)[0] + strong_px, sum_rows(y)[1] + direction(rx, y, 0),
                        sum_rows(y)[2] + direction(rx, y, 1));
    RDom ry(0, h);
    totals() = Tuple(0, 0.0f, 0.0f);
    totals() = Tuple(totals()[0] + sum_rows(ry)[0], totals()[1] + sum_rows(ry)[1], totals()[2] + sum_rows(ry)[2]);

    // Statistics of each histogram in wrapping 32-bit integers.
    RDom rb(0, kBins);
    auto statistics = [&](Func hist, Func stats) {
      Expr hv = cast<uint32_t>(hist(rb));
      stats() = Tuple(cast<uint32_t>(0), cast<uint32_t>(0), cast<uint32_t>(0), 0.0f);
      stats() = Tuple(stats()[0] + hv, stats()[1] + hv * hv, stats()[2] + cast<uint32_t>(rb * rb) * hv,
                      stats()[3] + cast<float>(hist(rb)));
    };
    statistics(hist_v, stats_v);
    statistics(hist_h, stats_h);
    auto valid = [](Func stats) {
      Expr s = reinterpret<int32_t>(stats()[0]);
      Expr m = s / kBins;
      Expr a = reinterpret<int32_t>(stats()[1] - cast<uint32_t>(m) * cast<uint32_t>(m));
      Expr t = reinterpret<int32_t>(stats()[2]);
      Expr bq = t / max(s, 1);
      return cast<float>(a) >= cast<float>(bq) * 3.3f;
    };
    Expr valid_v = valid(stats_v), valid_h = valid(stats_h);
    combined(b) = select(valid_h, cast<float>(hist_h(b)) / max(stats_h()[3], 1.0f), 0.0f) +
                  1.5f * select(valid_v, cast<float>(hist_v(b)) / max(stats_v()[3], 1.0f), 0.0f);

    const std::array<float, 101> g2 = HistogramWeights();
    Buffer<float> g2_table(101, "histogram_weights");
    for (int k = 0; k < 101; ++k) g2_table(k) = g2[k];
    RDom rk(-50, 101);
    smoothed(b) = 0.0f;
    smoothed(b) += g2_table(rk + 50) * combined(clamp(b + rk, 0, kBins - 1));
    final_histogram(b) = select(b >= 225 && b <= 227, max(smoothed(b), 1.0f / 900.0f) * 1.01f, smoothed(b));

    Expr strong_count = cast<float>(totals()[0]);
    Expr mean_sin = totals()[2] / strong_count, mean_cos = totals()[1] / strong_count;
    Expr r2 = mean_sin * mean_sin + mean_cos * mean_cos;
    RDom peak_domain(0, kBins);
    peak() = argmax(peak_domain, final_histogram(peak_domain))[0];
    Expr tilt = (cast<float>(peak()) * -0.4f + 90.0f) * 0.25f;
    angle_out() = select(r2 <= 0.17f * 0.17f, 0.0f, tilt);
    f28(x, y) = angle_out();
  }

  void schedule() {
    input_image.dim(0).set_stride(1);
    f28.dim(0).set_stride(1);
    // Eight pixels at a time, each with the same float operations as one at a time.
    // Strips of 16 rows: each task makes the channel mean and the blurred image of its strip
    // (with the rows its neighbours need too) in scratch of its own, which stays in the cache, and
    // writes the direction terms of its rows.
    // The three terms of eight pixels come from one evaluation of their common parts.
    direction.compute_root()
        .bound(k, 0, 3)
        .split(y, strip, strip_row, 16, TailStrategy::GuardWithIf)
        .split(x, xo, xi, 8, TailStrategy::GuardWithIf)
        .reorder(xi, k, xo, strip_row, strip)
        .vectorize(xi)
        .unroll(k)
        .parallel(strip);
    blurred.compute_at(direction, strip).vectorize(x, 8);
    blur_rows.compute_at(blurred, y).vectorize(x, 8);
    channel_mean.compute_at(direction, strip).vectorize(x, 8);
    channel_sum.compute_at(channel_mean, x).vectorize(x);
    channel_sum.update().vectorize(x);
    hist_bands.compute_root().parallel(band);
    hist_bands.update(0).parallel(band);
    hist_bands.update(1).parallel(band);
    hist_v.compute_root();
    hist_h.compute_root();
    // Groups of 16 rows a task: a row's sums are too little work to wake a worker for.
    sum_rows.compute_root().parallel(y, 16, TailStrategy::GuardWithIf);
    sum_rows.update(0).parallel(y, 16, TailStrategy::GuardWithIf);
    totals.compute_root();
    stats_v.compute_root();
    stats_h.compute_root();
    combined.compute_root();
    smoothed.compute_root();
    final_histogram.compute_root();
    peak.compute_root();
    angle_out.compute_root();
  }

 private:
  Var x{"x"}, y{"y"}, b{"b"}, band{"band"}, strip{"strip"}, strip_row{"strip_row"}, k{"k"}, xo{"xo"}, xi{"xi"};
  Func channel_sum{"channel_sum"}, channel_mean{"channel_mean"}, blur_rows{"blur_rows"}, blurred{"blurred"};
  Func gradient_x{"gradient_x"}, gradient_y{"gradient_y"}, direction{"direction"};
  Func hist_bands{"hist_bands"}, hist_v{"hist_v"}, hist_h{"hist_h"}, sum_rows{"sum_rows"}, totals{"totals"};
  Func stats_v{"stats_v"}, stats_h{"stats_h"}, combined{"combined"}, smoothed{"smoothed"};
  Func final_histogram{"final_histogram"}, peak{"peak"}, angle_out{"angle_out"};
};

}  // namespace
}  // namespace pictorn_halide_generators

HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::AutoRotateNoResampling, auto_rotate_no_resampling)
