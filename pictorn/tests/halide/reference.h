// Plain scalar versions of the pipelines' formulas, written for the tests.
#ifndef PICTORN_TESTS_HALIDE_REFERENCE_H
#define PICTORN_TESTS_HALIDE_REFERENCE_H

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace pictorn_halide_ref {

std::array<uint8_t, 3> Ycbcr(uint8_t r, uint8_t g, uint8_t b);
uint8_t Saturation(uint8_t cb, uint8_t cr);
uint8_t ShadowsSaturation(uint8_t y, uint8_t cb, uint8_t cr);

// Float to integer, truncating toward zero, 0 for NaN, saturated to lo..hi.
int TruncSat(float v, int lo, int hi);

struct LutParams {
  float initial_lift = 0.0f;
  float initial_gain = 1.0f;
  float saturation = 1.0f;
  std::vector<float> final_lift = std::vector<float>(256, 0.0f);
  std::vector<float> final_gain = std::vector<float>(256, 1.0f);
  std::vector<float> shadows_level = std::vector<float>(256, 0.0f);
  std::vector<float> highlights_level = std::vector<float>(256, 1.0f);
};

// The colour of grid point (red level i, green level j, blue level k); levels
// map to min(16 * n, 255) without a lower bound.
std::array<uint8_t, 3> LutGridColour(const LutParams& p, int i, int j, int k);

// A colour table T(column, row, channel) with block pitch `pitch`.
struct Table {
  int columns = 17;
  int rows = 289;
  int pitch = 17;
  std::vector<uint8_t> values;  // (x + columns * y) * 3 + c
  uint8_t at(int x, int y, int c) const { return values[(x + columns * y) * 3 + c]; }
  uint8_t& at(int x, int y, int c) { return values[(x + columns * y) * 3 + c]; }
};

// Trilinear lookup of one colour.
std::array<uint8_t, 3> Lookup(const Table& t, uint8_t r, uint8_t g, uint8_t b);

// The blended table of a look (two tables side by side in `look`, each
// `look.columns / 2` wide) at `strength`.
Table BlendLook(const Table& look, float strength, bool grayscale_base);

// The 8-bit blend (a * (255 - w) + b * w) / 255 rounded to nearest.
uint8_t Blend8(uint32_t a, uint32_t b, uint32_t w);

struct ResizeSteps {
  int64_t kx;
  int64_t ky;
};
ResizeSteps ResizeStepsFor(int src_width, int src_height, int dst_width, int dst_height);

// One output sample of the bilinear resize; `sample(x, y, c)` reads the source.
template <typename Sample>
uint8_t ResizeSample(const Sample& sample, int src_width, int src_height, int src_channels,
                     const ResizeSteps& k, int x, int y, int c) {
  auto axis = [](int64_t pos, int size, int* a, int* b, uint32_t* w) {
    int64_t i0 = pos >> 16;
    *w = static_cast<uint32_t>(pos & 0xFFFF) / 257;
    auto clampi = [size](int64_t v) {
      return static_cast<int>(v < 0 ? 0 : (v > size - 1 ? size - 1 : v));
    };
    *a = clampi(i0);
    *b = clampi(i0 + 1);
  };
  int xa, xb, ya, yb;
  uint32_t wx, wy;
  axis(static_cast<int64_t>(x) * k.kx, src_width, &xa, &xb, &wx);
  axis(static_cast<int64_t>(y) * k.ky, src_height, &ya, &yb, &wy);
  if (c >= src_channels) return 255;
  int sc = c < 0 ? 0 : c;
  uint8_t top = Blend8(sample(xa, ya, sc), sample(xb, ya, sc), wx);
  uint8_t bottom = Blend8(sample(xa, yb, sc), sample(xb, yb, sc), wx);
  return Blend8(top, bottom, wy);
}

}  // namespace pictorn_halide_ref

#endif  // PICTORN_TESTS_HALIDE_REFERENCE_H

namespace pictorn_halide_ref {

// The structure mask computed plane by plane over the whole mask image.
// `face(x, y)` and `image(x, y, c)` read the caller's images of fw x fh and
// w x h pixels.
class StructureMaskReference {
 public:
  StructureMaskReference(std::function<uint8_t(int, int)> face, int fw, int fh,
                         std::function<uint8_t(int, int, int)> image, int w, int h, int mw, int mh);
  // Output sample at (x, y) of the image's pixel grid.
  uint8_t Output(int x, int y) const;
  // Intermediate planes, for the kernels' own tests (mw x mh, row-major).
  const std::vector<float>& Downscaled() const { return downscaled_float_; }
  const std::vector<float>& Energy(int direction, int group) const {
    return energy_[direction][group];
  }
  const std::vector<float>& Response() const { return response_; }
  const std::vector<float>& Strength() const { return strength_; }

 private:
  uint8_t MaskResampledX(int x, int y) const;

  int w_, h_, mw_, mh_;
  std::vector<float> downscaled_float_, response_, strength_;
  std::vector<float> energy_[2][3];
};

// Row and column passes of the filters: taps in ascending order, products
// and sums rounded to single precision, edge elements repeated outward.
std::vector<float> RowPass(const std::vector<float>& src, int w, int h, const float* taps, int n);
std::vector<float> ColumnPass(const std::vector<float>& src, int w, int h, const float* taps,
                              int n);

// Skin counts of the YCbCr image inside the clipped box: 256 luma counts,
// then 256 counts of twice the chroma radius.
struct Ycbcr8 {
  int width, height;
  std::vector<uint8_t> y, cb, cr;  // row-major planes
};
std::vector<int32_t> SkinToneHistogram(const Ycbcr8& image, int min_x, int min_y, int width, int height);

// The vignette score stages on row-major 8-bit planes.
uint8_t Grey(uint8_t r, uint8_t g, uint8_t b);
int BoxDiameter(int diameter, int width, int height);
std::vector<uint8_t> BoxFilter(const std::vector<uint8_t>& plane, int width, int height, int diameter);
std::vector<uint8_t> Normalize(const std::vector<uint8_t>& plane);
// planes: C planes of width x height.
float GaussianWeightedMean(const std::vector<std::vector<uint8_t>>& planes, int width, int height, float mean_x,
                           float mean_y);

// The straighten angle in degrees of a planar 8-bit image (C planes of
// width x height), and the validity test of one direction histogram.
float AutoRotateAngle(const std::vector<std::vector<uint8_t>>& planes, int width, int height);
bool DirectionHistogramValid(const std::vector<int32_t>& hist);

// Two unscaled Haar levels of a planar 8-bit image (C planes of width x
// height): the (width / 2) x (height / 2) x C second-level coefficients.
std::vector<int16_t> PartialHaar2Levels(const std::vector<std::vector<uint8_t>>& planes, int width, int height);

// The pop blend of one sample: v + k (p - 128) with the face-limited k.
uint8_t PopBlend(uint8_t v, uint8_t p, uint8_t a, float max_face, float strength);

// The vignette's row mask (0 .. 255) of row y over an iw x ih input, and the
// vignette of one pixel under mask value m.
std::vector<int> VignetteRow(int width, int y, int iw, int ih, float center_x, float center_y, float diameter);
std::array<uint8_t, 3> VignettePixel(uint8_t r, uint8_t g, uint8_t b, int64_t m);

}  // namespace pictorn_halide_ref




