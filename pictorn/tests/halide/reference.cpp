/*
 * Computes image pipeline results in plain scalar code: colour conversion, colour tables, the
 * structure mask, histograms, box blur, rotation angle, Haar levels and vignette. The free
 * functions keep no state between calls. StructureMaskReference is different: its constructor
 * computes whole planes at mask resolution, and Output then resamples them one pixel at a time.
 * Small helpers such as TruncSat, Blend8 and ClampInt carry the shared rounding and edge rules.
 * Float constants, the order of additions and the places where values are cut to 8 bits are part
 * of the result, so a harmless-looking regrouping can change output bytes.
 */
#include "reference.h"

#include "generators/rotation_weights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pictorn_halide_ref {

// Multiplying by 257 widens a byte to 16 bits, so 255 becomes 65535. The luma weights add up to
// 65535 and each chroma row to 1, which leaves a grey with almost no chroma.
std::array<uint8_t, 3> Ycbcr(uint8_t r8, uint8_t g8, uint8_t b8) {
  uint32_t r = 257u * r8, g = 257u * g8, b = 257u * b8;
  int64_t a_y = 19595LL * r + 38469LL * g + 7471LL * b;
  int64_t a_cb = -11075LL * r - 21692LL * g + 32768LL * b;
  int64_t a_cr = 32768LL * r - 27459LL * g - 5308LL * b;
  // The offsets keep the sums between 0 and 2^32 - 1, so the cast loses nothing. The chroma offset
  // is half scale: black ends at 127 and white at 128, because a grey's own level is still added
  // to it.
  auto scale = [](int64_t t) {
    uint32_t u = static_cast<uint32_t>(t);
    return static_cast<uint8_t>((u + (u >> 24)) >> 24);
  };
  return {scale(a_y + 32768), scale(a_cb + 2147450880LL), scale(a_cr + 2147450880LL)};
}

// The limits are tested before the cast, since converting an out-of-range float to int is
// undefined. NaN gives 0 whatever lo is.
int TruncSat(float v, int lo, int hi) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<float>(lo)) return lo;
  if (v >= static_cast<float>(hi)) return hi;
  return static_cast<int>(v);
}

// Twice the distance of the chroma pair from 127.5, capped at 1. For cb = 191 and cr = 128 the
// distance is about 0.249, so the result is 127.
uint8_t Saturation(uint8_t cb, uint8_t cr) {
  const float k = 0.0039215689f;
  float u = static_cast<float>(cb) * k + (-0.5f);
  float v = static_cast<float>(cr) * k + (-0.5f);
  float s = u * u + v * v;
  float d = std::sqrt(s) + std::sqrt(s);
  d = std::min(d, 1.0f);
  d = std::max(d, 0.0f);
  return static_cast<uint8_t>(TruncSat(d * 255.0f, 0, 255));
}

// Luma 60 still counts as shadow; 61 gives 0.
uint8_t ShadowsSaturation(uint8_t y, uint8_t cb, uint8_t cr) {
  return static_cast<float>(y) > 60.0f ? 0 : Saturation(cb, cr);
}

namespace {

float Clamp(float v, float lo, float hi) { return std::max(std::min(v, hi), lo); }
// Grid nodes are 16 apart; the last one, node 16, would be 256 and is capped at 255.
float Level(int n) { return static_cast<float>(std::min(16 * n, 255)); }

}  // namespace

// Works on one grid node: the node's own luma picks the tone level l, and its own hue and chroma
// steer the saturation. Both are then applied to the lifted and gained colour, and the result is
// squeezed back into range.
std::array<uint8_t, 3> LutGridColour(const LutParams& p, int i, int j, int k) {
  const float r = Level(i), g = Level(j), b = Level(k);
  // Luma and chroma of the grid colour itself.
  float y0 = r * 0.000834003964f + g * 0.00280454918f + b * 0.000283015688f;
  // These weights already include the division by 255, so cb0 and cr0 lie within about -0.5 ..
  // 0.5.
  float cb0 = r * -0.000449301995f - g * 0.00151148252f + b * 0.00196078443f;
  float cr0 = r * 0.00196078443f - g * 0.00178099226f - b * 0.000179792158f;
  float h0 = std::atan2(cr0, cb0);
  float c0 = std::sqrt(cb0 * cb0 + cr0 * cr0);
  int l = TruncSat(255.0f * Clamp(p.initial_lift + p.initial_gain * y0, 0.0f, 1.0f), 0, 255);
  // Stretched colour.
  const float inv255 = 0.00392156886f;
  // Not clamped, so the values may leave 0 .. 1; the compression further down deals with that.
  float r1 = p.initial_lift + p.initial_gain * (r * inv255);
  float g1 = p.initial_lift + p.initial_gain * (g * inv255);
  float b1 = p.initial_lift + p.initial_gain * (b * inv255);
  float y1 = r1 * 0.212671f + g1 * 0.71516f + b1 * 0.072169f;
  float cb1 = r1 * -0.114572f - g1 * 0.385428f + b1 * 0.5f;
  float cr1 = r1 * 0.5f - g1 * 0.454153f - b1 * 0.045847f;
  // Saturation factor.
  float s = p.saturation;
  float sat;
  // Factors up to 1 apply evenly to all colours; only a boost depends on the colour.
  if (!(s > 1.0f)) {
    sat = s;
  } else {
    // The boost is absent below chroma 0.04, grows until about 0.107, and is weakened again by 1 -
    // 2 * c0. With s = 1.5 and c0 = 0.1, t1 is 0.9 and f is 1 + 0.5 * 0.8 * 0.9 = 1.36.
    float t1 = c0 < 0.04f ? 0.0f : std::min(c0 * 15.0f + (-0.59999996f), 1.0f);
    float f = 1.0f + (s + (-1.0f)) * ((c0 * (-2.0f) + 1.0f) * t1);
    float h = h0 < 0.0f ? h0 + 6.28318548f : h0;
    // Around hue 2.0 radians the boost is limited to 1.3, so the 1.36 above becomes 1.3. From
    // 0.375 to 0.5 radians away w runs from 0 to 1, which joins the limited and the free factor
    // without a step.
    if (1.5f < h && h < 2.5f && 0.005f < c0 && c0 < 0.3f) {
      float w = Clamp(std::fabs(h + (-2.0f)) * 8.0f + (-3.0f), 0.0f, 1.0f);
      sat = (1.0f - w) * Clamp(f, 0.0f, 1.3f) + w * f;
    } else {
      sat = f;
    }
  }
  // Tone mapping and recombination.
  float lum = p.shadows_level[l] + y1 * p.highlights_level[l];
  float s_cb = sat * cb1, s_cr = sat * cr1;
  float r2 = lum + s_cr * 1.5748f;
  float g2 = lum - s_cb * 0.1873243f - s_cr * 0.4681243f;
  float b2 = lum + s_cb * 1.8556f;
  float rf = p.final_lift[l] + p.final_gain[l] * r2;
  float gf = p.final_lift[l] + p.final_gain[l] * g2;
  float bf = p.final_lift[l] + p.final_gain[l] * b2;
  float yf = rf * 0.212671f + gf * 0.71516f + bf * 0.072169f;
  // Compression towards the luma and fading for dark colours.
  float t = -1.0f;
  // t is the share of the way to the luma that brings the worst channel back to the limit. With x
  // = 1.2 and yf = 0.6 it is 0.2 / 0.6, and 1.2 - 0.6 / 3 = 1. If no channel is out of range, t
  // stays -1 and nothing is compressed.
  for (float x : {rf, gf, bf}) {
    if (x > 1.0f) {
      t = std::max(t, (1.0f - x) / (yf - x));
    } else if (x < 0.0f) {
      t = std::max(t, (-x) / (yf - x));
    }
  }
  // Dark colours stay near their plain clamped value; from luma 1 / 1.4, about 0.71, the
  // compressed one is used in full.
  float v = Clamp(yf * 1.4f, 0.0f, 1.0f);
  std::array<uint8_t, 3> out{};
  float channels[3] = {rf, gf, bf};
  for (int c = 0; c < 3; ++c) {
    float x = channels[c];
    // The same t serves all three channels, so they move together towards the luma. A luma outside
    // 0 .. 1 offers no target in range, so the limit itself is used.
    float xc = t <= 0.0f ? x : (yf > 1.0f ? 1.0f : (yf < 0.0f ? 0.0f : x + t * (yf - x)));
    float xo = x * (1.0f - v) + v * xc;
    out[c] =
        yf < 1.0f ? static_cast<uint8_t>(TruncSat(255.0f * Clamp(xo, 0.0f, 1.0f), 0, 255)) : 255;
  }
  return out;
}

// Trilinear blend of the eight nodes around the colour. The top four bits pick the node and the
// low four the position, so the + 1 reaches node 16 at most and the table needs 17 nodes per axis.
std::array<uint8_t, 3> Lookup(const Table& t, uint8_t r, uint8_t g, uint8_t b) {
  int ri = r >> 4, gi = g >> 4, bi = b >> 4;
  uint32_t fr = r & 15, fg = g & 15, fb = b & 15;
  std::array<uint8_t, 3> out{};
  for (int c = 0; c < 3; ++c) {
    uint32_t sum = 0;
    for (int dr = 0; dr < 2; ++dr) {
      for (int dg = 0; dg < 2; ++dg) {
        for (int db = 0; db < 2; ++db) {
          // The eight weights add up to 16 * 16 * 16 = 4096, which the shift by 12 divides out.
          uint32_t w = (dr ? fr : 16 - fr) * (dg ? fg : 16 - fg) * (db ? fb : 16 - fb);
          // Red runs along the columns; green and blue share the rows, with one blue slice every
          // t.pitch rows.
          sum += w * t.at(ri + dr, gi + dg + t.pitch * (bi + db), c);
        }
      }
    }
    out[c] = static_cast<uint8_t>(std::min<uint32_t>(sum >> 12, 255));
  }
  return out;
}

// Rounded division by 255 without dividing. It needs w <= 255, or 255 - w wraps around. For a = 0,
// b = 255, w = 128 the sum is 32768 and the result 128.
uint8_t Blend8(uint32_t a, uint32_t b, uint32_t w) {
  uint32_t t = a * (255 - w) + b * w + 128;
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// `look` holds two tables side by side, each h columns wide. Strength 0 gives the neutral or grey
// base, 0.5 the first table and 1 the second, with blends between them: s = 0.25 mixes base and
// first at weight 127.
Table BlendLook(const Table& look, float s, bool grayscale_base) {
  const int h = look.columns / 2;
  Table out;
  out.columns = 17;
  out.rows = 16 * h + 17;
  out.pitch = h;
  out.values.assign(static_cast<size_t>(out.columns) * out.rows * 3, 0);
  const bool low = s < 0.5f;
  const uint32_t w =
      static_cast<uint32_t>(TruncSat(low ? (s + s) * 255.0f : ((s + s) - 1.0f) * 255.0f, 0, 255));
  for (int y = 0; y < out.rows; ++y) {
    // Splits the row into blue slice d and green row m. With h = 17 there are 289 rows, and the
    // last, 288, is d = 16, m = 16.
    int d = y / h, m = y - h * d;
    float qr_den = static_cast<float>(h - 1);
    for (int x = 0; x < 17; ++x) {
      float q[3] = {static_cast<float>(x) / qr_den, static_cast<float>(m) / qr_den,
                    static_cast<float>(d) / qr_den};
      for (int c = 0; c < 3; ++c) {
        float base_f = grayscale_base
                           ? ((q[0] * 0.3f + q[1] * 0.59f) + q[2] * 0.11f) * 255.0f + 0.5f
                           : q[c] * 255.0f + 0.5f;
        uint32_t base = static_cast<uint32_t>(TruncSat(base_f, 0, 255));
        uint32_t first = look.at(x, y, c), second = look.at(x + h, y, c);
        out.at(x, y, c) = low ? Blend8(base, first, w) : Blend8(first, second, w);
      }
    }
  }
  return out;
}

// Steps are 16.16 fixed point and map the last target pixel to the last source pixel, rounded to
// nearest: 5 to 3 pixels gives 4 / 2 = 2.0, or 131072. A target of one pixel divides by 1 instead
// of 0, and the 64-bit product can't overflow.
ResizeSteps ResizeStepsFor(int src_width, int src_height, int dst_width, int dst_height) {
  auto step = [](int src, int dst) {
    int64_t b = std::max(dst - 1, 1);
    int64_t num = (static_cast<int64_t>(src) - 1) * 65536 + b / 2;
    int64_t q = num / b;
    if ((num % b != 0) && (num < 0)) --q;  // floor division
    return q;
  };
  return {step(src_width, dst_width), step(src_height, dst_height)};
}

}  // namespace pictorn_halide_ref

#include "pictorn_halide/structure_mask_tables.h"

namespace pictorn_halide_ref {
namespace {

// Uses size - 1 on both sides so that the first and last pixels of the two images line up.
float Ratio(int num, int den) { return static_cast<float>(num - 1) / static_cast<float>(den - 1); }
int ClampInt(int v, int lo, int hi) { return std::max(std::min(v, hi), lo); }
// Cuts the fraction off, so 0.5 becomes 127, and a fraction below 1 stays in the range Blend8
// needs.
uint16_t Weight8(float f) { return static_cast<uint16_t>(static_cast<int>(f * 255.0f)); }
// Keeps large positions within int range, with room for the neighbour at + 1.
float Position(float p) { return std::max(std::min(p, 1.0e9f), -1.0e9f); }

// The 8-bit bilinear resampling of the sw x sh image `src` to mw x mh (row
// major): a blend of two columns, then of two such rows, edges repeated.
std::vector<uint8_t> Resample8(const std::function<uint8_t(int, int)>& src, int sw, int sh,
                               int mw, int mh) {
  // The column blend is already rounded to 8 bits before the rows are blended, so doing the rows
  // first could give other bytes. Clamping the row here lets the loop below ask for r + 1 past the
  // last row.
  auto at_x = [&](int x, int row) {
    float pos = Position(static_cast<float>(x) * Ratio(sw, mw));
    int i = static_cast<int>(pos);
    uint16_t wt = Weight8(pos - static_cast<float>(i));
    row = ClampInt(row, 0, sh - 1);
    return Blend8(src(ClampInt(i, 0, sw - 1), row), src(ClampInt(i + 1, 0, sw - 1), row), wt);
  };
  std::vector<uint8_t> out(static_cast<size_t>(mw) * mh);
  for (int y = 0; y < mh; ++y) {
    float pos = Position(static_cast<float>(y) * Ratio(sh, mh));
    int r = static_cast<int>(pos);
    uint16_t wt = Weight8(pos - static_cast<float>(r));
    for (int x = 0; x < mw; ++x) out[x + mw * y] = Blend8(at_x(x, r), at_x(x, r + 1), wt);
  }
  return out;
}

}  // namespace

// Expects an odd n, with the middle tap on the pixel itself; reads past the ends repeat the edge
// pixel. The taps aren't mirrored: taps[0] meets the leftmost sample, which matters for the odd
// filters.
std::vector<float> RowPass(const std::vector<float>& src, int w, int h, const float* taps, int n) {
  std::vector<float> out(src.size());
  int r = n / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float acc = 0.0f;
      for (int k = 0; k < n; ++k) acc = acc + src[ClampInt(x + k - r, 0, w - 1) + w * y] * taps[k];
      out[x + w * y] = acc;
    }
  return out;
}

// The same sum down a column, with the top and bottom rows repeated.
std::vector<float> ColumnPass(const std::vector<float>& src, int w, int h, const float* taps,
                              int n) {
  std::vector<float> out(src.size());
  int r = n / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float acc = 0.0f;
      for (int k = 0; k < n; ++k) acc = acc + src[x + w * ClampInt(y + k - r, 0, h - 1)] * taps[k];
      out[x + w * y] = acc;
    }
  return out;
}

// Runs in a fixed order: shrink the face mask and luminance, filter at three scales, take the
// strongest energy, subtract the faces, smooth, then square. Only the final plane, strength_, is
// read by the two resampling methods.
StructureMaskReference::StructureMaskReference(std::function<uint8_t(int, int)> face, int fw,
                                               int fh, std::function<uint8_t(int, int, int)> image,
                                               int w, int h, int mw, int mh)
    : w_(w), h_(h), mw_(mw), mh_(mh) {
  const size_t plane = static_cast<size_t>(mw) * mh;
  // Face mask at mask resolution.
  const std::vector<uint8_t> face_plane = Resample8(face, fw, fh, mw, mh);
  // Luminance at mask resolution, then -1 .. 1.
  auto lum = [&](int x, int y) {
    // The weights add up to slightly less than 1 and the cast truncates, so white becomes 254, not
    // 255.
    float s = static_cast<float>(image(x, y, 0)) * 0.212656f +
              static_cast<float>(image(x, y, 1)) * 0.715158f;
    s = s + static_cast<float>(image(x, y, 2)) * 0.0721856f;
    return static_cast<uint8_t>(static_cast<int>(s));
  };
  const std::vector<uint8_t> downscaled = Resample8(lum, w, h, mw, mh);
  downscaled_float_.resize(plane);
  for (size_t i = 0; i < plane; ++i)
    downscaled_float_[i] = -1.0f + static_cast<float>(downscaled[i]) * 0.007843138f;
  // Filter bank and energies.
  const float* even[3] = {pictorn_halide::kEven17, pictorn_halide::kEven21,
                          pictorn_halide::kEven23};
  const float* odd[3] = {pictorn_halide::kOdd17, pictorn_halide::kOdd21, pictorn_halide::kOdd23};
  const float* gauss[3] = {pictorn_halide::kGauss17, pictorn_halide::kGauss21,
                           pictorn_halide::kGauss23};
  const int taps[3] = {17, 21, 23};
  const float scale[3] = {5.0f, 6.0f, 7.0f};
  for (int g = 0; g < 3; ++g) {
    const std::vector<float>& f = downscaled_float_;
    // The x pair filters along rows and smooths down columns; the y pair swaps both the direction
    // and the order of the passes.
    std::vector<float> xe =
        ColumnPass(RowPass(f, mw, mh, even[g], taps[g]), mw, mh, gauss[g], taps[g]);
    std::vector<float> xo =
        ColumnPass(RowPass(f, mw, mh, odd[g], taps[g]), mw, mh, gauss[g], taps[g]);
    std::vector<float> ye =
        RowPass(ColumnPass(f, mw, mh, even[g], taps[g]), mw, mh, gauss[g], taps[g]);
    std::vector<float> yo =
        RowPass(ColumnPass(f, mw, mh, odd[g], taps[g]), mw, mh, gauss[g], taps[g]);
    energy_[0][g].resize(plane);
    energy_[1][g].resize(plane);
    for (size_t i = 0; i < plane; ++i) {
      // Adding the squares of the even and odd responses measures strength whether the structure
      // is a line or an edge.
      energy_[0][g][i] = xe[i] * xe[i] + xo[i] * xo[i];
      energy_[1][g][i] = ye[i] * ye[i] + yo[i] * yo[i];
    }
  }
  response_.resize(plane);
  std::vector<float> without_faces(plane);
  for (size_t i = 0; i < plane; ++i) {
    float weighted[3];
    for (int g = 0; g < 3; ++g)
      weighted[g] = scale[g] * std::max(energy_[0][g][i], energy_[1][g][i]);
    float m = std::max(std::max(weighted[0], weighted[1]), weighted[2]);
    // The cap comes before the face is subtracted, so a face value of 255 wipes out even the
    // strongest response, while response 200 with face 50 leaves 150.
    response_[i] = std::min(m * 465000.0f, 255.0f);
    float fm = static_cast<float>(face_plane[i]);
    without_faces[i] = fm > response_[i] ? 0.0f : response_[i] - fm;
  }
  // Box smoothing and contrast.
  std::vector<float> box(15, pictorn_halide::kBox15Tap);
  std::vector<float> smoothed =
      ColumnPass(RowPass(without_faces, mw, mh, box.data(), 15), mw, mh, box.data(), 15);
  strength_.resize(plane);
  // Squaring and dividing by 255 darkens the middle and keeps the ends: 128 becomes about 64 and
  // 255 stays 255.
  for (size_t i = 0; i < plane; ++i) strength_[i] = (smoothed[i] * smoothed[i]) * 0.003921569f;
}

// x is an output column but y is a row of the mask. The blend across is done in float and then
// truncated, unlike the rounded 8-bit blend down the rows in Output.
uint8_t StructureMaskReference::MaskResampledX(int x, int y) const {
  float pos = Position(static_cast<float>(x) * Ratio(mw_, w_));
  int i = static_cast<int>(pos);
  float f = pos - static_cast<float>(i);
  int row = ClampInt(y, 0, mh_ - 1);
  float a = strength_[ClampInt(i, 0, mw_ - 1) + mw_ * row];
  float b = strength_[ClampInt(i + 1, 0, mw_ - 1) + mw_ * row];
  float v = (1.0f - f) * a + f * b;
  return static_cast<uint8_t>(static_cast<int>(v));
}

// Resamples on demand from two mask rows; r + 1 may pass the last row because MaskResampledX
// clamps it.
uint8_t StructureMaskReference::Output(int x, int y) const {
  float pos = Position(static_cast<float>(y) * Ratio(mh_, h_));
  int r = static_cast<int>(pos);
  return Blend8(MaskResampledX(x, r), MaskResampledX(x, r + 1),
                Weight8(pos - static_cast<float>(r)));
}

// Bins 0 .. 255 count luma and the upper half counts doubled chroma distance, so an accepted pixel
// adds one to each half.
std::vector<int32_t> SkinToneHistogram(const Ycbcr8& image, int min_x, int min_y, int width, int height) {
  std::vector<int32_t> hist(512, 0);
  // The end is at least 1 and the start at most the last pixel, so a region wholly outside the
  // image still reads the nearest edge row or column. An empty span inside the image reads
  // nothing. The sum is 64-bit because start + span may overflow an int.
  auto end_of = [](int start, int span, int limit) {
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(start) + span, limit);
    return static_cast<int>(std::max<int64_t>(end, 1));
  };
  const int x0 = std::clamp(min_x, 0, image.width - 1), y0 = std::clamp(min_y, 0, image.height - 1);
  const int x1 = end_of(min_x, width, image.width), y1 = end_of(min_y, height, image.height);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const size_t i = static_cast<size_t>(y) * image.width + x;
      const float cb = static_cast<float>(image.cb[i]) - 127.5f;
      const float cr = static_cast<float>(image.cr[i]) - 127.5f;
      const float r = std::sqrt(cb * cb + cr * cr);
      float angle = std::atan2(cr, cb);
      if (angle < 0.0f) angle += 6.2831855f;
      const int luma = image.y[i];
      // Distance 1.275 .. 76.5 is 0.005 .. 0.3 of 255, the same hue and chroma window as in
      // LutGridColour.
      if (!(r > 1.275f && r < 76.5f && angle > 1.5f && angle < 2.5f && luma >= 39 && luma <= 178)) continue;
      ++hist[luma];
      // A distance of 30 lands in bin 256 + 60 = 316.
      ++hist[256 + static_cast<int>(std::min(2.0f * r, 255.0f))];
    }
  }
  return hist;
}

// The weights add up to 65535, so white stays 255; adding 32768 rounds to nearest.
uint8_t Grey(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint8_t>((13936u * r + 46868u * g + 4731u * b + 32768u) / 65535u);
}

// Bounded by 253 and by half the shorter side less one: 300 on a 640 x 480 image becomes 239. The
// lower bound 2 wins on tiny images.
int BoxDiameter(int diameter, int width, int height) {
  return std::max(2, std::min(diameter, std::min(253, std::min(width, height) / 2 - 1)));
}

std::vector<uint8_t> BoxFilter(const std::vector<uint8_t>& plane, int width, int height, int diameter) {
  const int d = BoxDiameter(diameter, width, height);
  // One pass along a line of n values read through `at`.
  auto pass = [d](int n, const auto& at, int i) {
    const int r = d % 2 == 1 ? (d - 1) / 2 : d / 2;
    auto v = [&](int k) { return static_cast<int>(at(std::clamp(i + k, 0, n - 1))); };
    int s = 0;
    if (d % 2 == 1) {
      for (int k = -r; k <= r; ++k) s += v(k);
      return static_cast<uint8_t>(s / d);
    }
    // An even width has no middle pixel, so both end samples count half. For d = 4 the weights are
    // 1, 2, 2, 2, 1 over 8, which keeps the window centred.
    for (int k = -r + 1; k <= r - 1; ++k) s += v(k);
    return static_cast<uint8_t>((2 * s + v(-r) + v(r)) / (2 * d));
  };
  // The first pass is stored as truncated bytes and the second reads those, so both truncations
  // show in the result.
  std::vector<uint8_t> h(plane.size()), out(plane.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      h[y * width + x] = pass(width, [&](int i) { return plane[y * width + i]; }, x);
    }
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      out[y * width + x] = pass(height, [&](int i) { return h[i * width + x]; }, y);
    }
  }
  return out;
}

// Stretches lo .. hi to 0 .. 255 and truncates: in a plane from 50 to 200, 125 becomes 75 * 1.7 =
// 127.5, stored as 127. A flat plane has no range to divide by and becomes all 0.
std::vector<uint8_t> Normalize(const std::vector<uint8_t>& plane) {
  int lo = 255, hi = 0;
  for (uint8_t v : plane) {
    lo = std::min<int>(lo, v);
    hi = std::max<int>(hi, v);
  }
  const float s = hi > lo ? 255.0f / static_cast<float>(hi - lo) : 1.0f;
  std::vector<uint8_t> out(plane.size());
  for (size_t i = 0; i < plane.size(); ++i) out[i] = static_cast<uint8_t>(s * static_cast<float>(plane[i] - lo));
  return out;
}

float GaussianWeightedMean(const std::vector<std::vector<uint8_t>>& planes, int width, int height, float mean_x,
                           float mean_y) {
  // The spread is a quarter of each side, so the weighting follows the image's shape.
  const float sx = static_cast<float>(width) / 4.0f, sy = static_cast<float>(height) / 4.0f;
  std::vector<float> weight(static_cast<size_t>(width) * height);
  float total = 0.0f;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float dx = static_cast<float>(x) - mean_x, dy = static_cast<float>(y) - mean_y;
      const float w = std::exp(-0.5f * ((dx * dx) / (sx * sx) + (dy * dy) / (sy * sy)));
      weight[y * width + x] = w;
      total += w;
    }
  }
  // A centre far outside the image can make every weight underflow to 0; the mean is then 0 rather
  // than 0 / 0.
  if (total == 0.0f) total = 1.0f;
  float sum_of_means = 0.0f;
  for (const auto& plane : planes) {
    float s = 0.0f;
    for (size_t i = 0; i < weight.size(); ++i) s += weight[i] * static_cast<float>(plane[i]);
    sum_of_means += s / total;
  }
  return sum_of_means / static_cast<float>(planes.size());
}

namespace {

// The histogram sums are kept unsigned so that they wrap modulo 2^32 instead of overflowing a
// signed int; this reads them back as signed.
int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }

// Rounds down where C++ division rounds towards zero: -7 / 2 gives -4. The callers pass a divisor
// of at least 1.
int32_t FloorDiv(int32_t a, int32_t b) {
  const int32_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

// Tests whether the votes are concentrated, against the mean squared bin number. 4500 votes all in
// bin 225 give 20249975 against 50625 * 3.3 and pass; 5 votes in each of 900 bins give 22475
// against about 889500 and fail. An empty histogram passes as 0 >= 0, but it adds only zeros to
// the combined one.
bool DirectionHistogramValid(const std::vector<int32_t>& hist) {
  uint32_t s = 0, sq = 0, t = 0;
  for (size_t b = 0; b < hist.size(); ++b) {
    const uint32_t h = static_cast<uint32_t>(hist[b]);
    s += h;
    sq += h * h;
    t += static_cast<uint32_t>(b * b) * h;
  }
  const int32_t m = FloorDiv(Wrap(s), 900);
  const int32_t a = Wrap(sq - static_cast<uint32_t>(m) * static_cast<uint32_t>(m));
  const int32_t bq = FloorDiv(Wrap(t), std::max(Wrap(s), 1));
  return static_cast<float>(a) >= static_cast<float>(bq) * 3.3f;
}

// Blurs the channel mean, votes with the direction of each strong gradient, and turns the peak of
// the smoothed votes into an angle. Near-vertical and near-horizontal edges vote separately and
// are joined later.
float AutoRotateAngle(const std::vector<std::vector<uint8_t>>& planes, int width, int height) {
  const int channels = static_cast<int>(planes.size());
  auto mean = [&](int x, int y) {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    float s = 0.0f;
    for (int c = 0; c < channels; ++c) s += static_cast<float>(planes[c][y * width + x]) * (1.0f / 255.0f);
    return s / static_cast<float>(channels);
  };
  const auto g = pictorn_halide_generators::BlurWeights();
  // Blurred image over x -1 .. width, y -1 .. height, at (x + 1, y + 1).
  const int bw = width + 2, bh = height + 2;
  std::vector<float> blurred(static_cast<size_t>(bw) * bh);
  for (int y = -1; y <= height; ++y) {
    // Holds three more columns on each side than the blurred row, enough for the seven-tap sum;
    // `mean` repeats the edge pixels for positions outside the image.
    std::vector<float> row(bw + 6);
    for (int x = -4; x <= width + 3; ++x) {
      float column = 0.0f;
      for (int i = -3; i <= 3; ++i) column = column + g[i + 3] * mean(x, y + i);
      row[x + 4] = column;
    }
    for (int x = -1; x <= width; ++x) {
      float v = 0.0f;
      for (int j = -3; j <= 3; ++j) v = v + g[j + 3] * row[x + j + 4];
      blurred[(y + 1) * bw + (x + 1)] = v;
    }
  }
  auto f = [&](int x, int y) { return blurred[(y + 1) * bw + (x + 1)]; };
  std::vector<int32_t> hv(900, 0), hh(900, 0);
  int32_t strong_count = 0;
  float cos_total = 0.0f, sin_total = 0.0f;
  for (int y = 0; y < height; ++y) {
    int32_t row_count = 0;
    float row_cos = 0.0f, row_sin = 0.0f;
    for (int x = 0; x < width; ++x) {
      const float gx = (f(x + 1, y - 1) + 2.0f * f(x + 1, y) + f(x + 1, y + 1)) -
                       (f(x - 1, y - 1) + 2.0f * f(x - 1, y) + f(x - 1, y + 1));
      const float gy = (f(x - 1, y + 1) + 2.0f * f(x, y + 1) + f(x + 1, y + 1)) -
                       (f(x - 1, y - 1) + 2.0f * f(x, y - 1) + f(x + 1, y - 1));
      const float m2 = gx * gx + gy * gy;
      const bool strong = m2 > 0.2f * 0.2f;
      // Adds 1 only when the gradient is zero, which avoids 0 / 0.
      const float n = std::sqrt(m2 + (m2 == 0.0f ? 1.0f : 0.0f));
      const float u = (strong ? gx : 0.0f) / n, v = (strong ? gy : 0.0f) / n;
      const float p = u * v, q = u * u - v * v;
      // Double-angle formulas applied twice give the cosine and sine of four times the gradient
      // angle. Directions a quarter turn apart then coincide, so horizontal and vertical edges of
      // one tilted scene agree.
      const float cos4 = q * q - 4.0f * (p * p), sin4 = 4.0f * p * q;
      if (strong && cos4 > 0.0f) {
        // A positive cosine keeps directions within 22.5 degrees of an axis. A bin is 0.4 degrees
        // of the fourfold angle, or 0.1 of tilt, and an untilted edge falls at about bin 225.
        const int bin = std::clamp(static_cast<int>(std::floor((std::atan2(sin4, cos4) + 1.5707964f) * 143.23944f)),
                                   0, 899);
        if (u * u > v * v) ++hv[bin];
        if (u * u < v * v) ++hh[bin];
      }
      row_count += strong ? 1 : 0;
      row_cos += cos4;
      row_sin += sin4;
    }
    // Totals are gathered per row first; one running float sum over the image could round
    // differently.
    strong_count += row_count;
    cos_total += row_cos;
    sin_total += row_sin;
  }
  const bool valid_v = DirectionHistogramValid(hv), valid_h = DirectionHistogramValid(hh);
  float sum_v = 0.0f, sum_h = 0.0f;
  for (int b = 0; b < 900; ++b) {
    sum_v += static_cast<float>(hv[b]);
    sum_h += static_cast<float>(hh[b]);
  }
  std::vector<float> combined(900);
  // Each histogram is scaled to a sum of 1 so that the number of edges doesn't matter, and
  // vertical edges then count 1.5 times. One that failed the test adds nothing.
  for (int b = 0; b < 900; ++b) {
    combined[b] = (valid_h ? static_cast<float>(hh[b]) / std::max(sum_h, 1.0f) : 0.0f) +
                  1.5f * (valid_v ? static_cast<float>(hv[b]) / std::max(sum_v, 1.0f) : 0.0f);
  }
  const auto g2 = pictorn_halide_generators::HistogramWeights();
  int peak = 0;
  float best = 0.0f;
  for (int b = 0; b < 900; ++b) {
    float s = 0.0f;
    for (int k = -50; k <= 50; ++k) s += g2[k + 50] * combined[std::clamp(b + k, 0, 899)];
    // Gives the untilted bins a small floor and a 1% advantage, so without any votes the peak is
    // 225 and the angle 0.
    if (b >= 225 && b <= 227) s = std::max(s, 1.0f / 900.0f) * 1.01f;
    if (b == 0 || s > best) {
      best = s;
      peak = b;
    }
  }
  const float n = static_cast<float>(strong_count);
  const float ms = sin_total / n, mc = cos_total / n;
  const float r2 = ms * ms + mc * mc;
  // Directions that hardly agree leave the angle at 0. With no strong pixels r2 is NaN and the
  // test is false, but the peak is then bin 225, which gives 0 as well.
  if (r2 <= 0.17f * 0.17f) return 0.0f;
  // Undoes the fourfold angle: bin 275 gives (-110 + 90) / 4 = -5 degrees.
  return (static_cast<float>(peak) * -0.4f + 90.0f) * 0.25f;
}

std::vector<int16_t> PartialHaar2Levels(const std::vector<std::vector<uint8_t>>& planes, int width, int height) {
  const int w = width, h = height;
  // The half in which x and y fall picks sums or differences. A block 10, 12 over 20, 22 gives 64
  // at the top left, -4 at the right and -20 at the bottom. Nothing is divided, and two levels
  // reach at most 16 * 255 = 4080, which fits int16_t.
  auto level = [w, h](const auto& src, int fraction, int x, int y) {
    const int hw = w / fraction, hh = h / fraction;
    const int sx = x < hw ? 1 : -1, sy = y < hh ? 1 : -1;
    const int p = std::clamp(2 * (x - (x < hw ? 0 : hw)), 0, w - 2);
    const int q = std::clamp(2 * (y - (y < hh ? 0 : hh)), 0, h - 2);
    return static_cast<int16_t>(src(p, q) + sy * src(p, q + 1) + sx * (src(p + 1, q) + sy * src(p + 1, q + 1)));
  };
  const int ow = w / 2, oh = h / 2;
  std::vector<int16_t> out;
  for (const auto& plane : planes) {
    std::vector<int16_t> first(static_cast<size_t>(w) * h);
    auto in = [&](int x, int y) { return static_cast<int>(plane[y * w + x]); };
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) first[y * w + x] = level(in, 2, x, y);
    }
    auto f = [&](int x, int y) { return static_cast<int>(first[y * w + x]); };
    // Only the top-left quarter, where the first level holds its sums, is transformed again and
    // returned; planes follow one another, row by row.
    for (int y = 0; y < oh; ++y) {
      for (int x = 0; x < ow; ++x) out.push_back(level(f, 4, x, y));
    }
  }
  return out;
}


// The factor runs from max_face at a = 0 to strength at a = 255, and never exceeds strength. With
// max_face 0.5, strength 1, v = 100 and p = 148 the result goes from 110 to 120.
uint8_t PopBlend(uint8_t v, uint8_t p, uint8_t a, float max_face, float strength) {
  float t = static_cast<float>(a) * (strength - max_face);
  t = t * (1.0f / 255.0f);
  t = t + max_face;
  const float k = std::min(t, strength);
  const float u = static_cast<float>(v) + k * (static_cast<float>(p) - 128.0f);
  return static_cast<uint8_t>(std::clamp(u, 0.0f, 255.0f));
}

namespace {

// Approximates e^(2.5 * diameter - 3) as 2^k times a polynomial in the remainder. For diameter 2,
// k is 2 and the remainder 0.614, giving about 4 * 1.847 = 7.39.
float VignetteExp(float diameter) {
  const int k = static_cast<int>(std::floor(diameter * 3.6067376f - 4.328085f));
  const float t = (2.5f * diameter - 3.0f) - static_cast<float>(k) * 0.6931472f;
  const float t2 = t * t;
  const float p = (t2 * (t2 * 0.03668965f + 0.49970514f) + t * (t2 * (t2 * 0.0131435f + 0.1687389f) + 1.0f)) + 1.0f;
  if (k <= -127) return 0.0f;
  // Writes k straight into the exponent bits of a float. The early return keeps the field above 0,
  // and the cap at 255 makes a huge k infinity.
  const uint32_t bits = static_cast<uint32_t>(std::min(k + 127, 255)) << 23;
  float two_k;
  std::memcpy(&two_k, &bits, sizeof(two_k));
  return two_k * p;
}

uint8_t To8(uint64_t u) { return static_cast<uint8_t>((u + (u >> 24)) >> 24); }

}  // namespace

// The row mask of a vignette over an iw x ih input.
std::vector<int> VignetteRow(int width, int y, int iw, int ih, float center_x, float center_y, float diameter) {
  const float cx = center_x * static_cast<float>(iw), cy = center_y * static_cast<float>(ih);
  const float diag = std::sqrt(static_cast<float>(iw * iw + ih * ih));
  // The lower bound keeps the divisions by r finite when the diameter is 0.
  const float r = std::max(diameter * 0.5f, 0.0001f);
  const float a = (VignetteExp(diameter) + 1.25f) / (r * 1.4142135f);
  const float b = 2.0f / (diag * r);
  const float p = b / a, q = (a + 1.0f) / b;
  const float dy = static_cast<float>(y) - cy;
  std::vector<int> row(width);
  for (int x = 0; x < width; ++x) {
    const float dx = static_cast<float>(x) - cx;
    const float dist = std::sqrt(dx * dx + dy * dy);
    // Equals 1 up to a distance of diag * r / 2 from the centre, then falls in a straight line to
    // 0.
    const float v = std::max(std::min(p * (q - dist), 1.0f), 0.0f);
    // Smooths both ends of the ramp; the result is squared again below, so v = 0.5 gives 0.25 and
    // a mask value of 64.
    const float s = (v * v) * (3.0f - 2.0f * v);
    row[x] = static_cast<int>((s * s) * 255.0f + 0.5f);
  }
  return row;
}

// Mask 255 applies no darkening and 0 takes the luma to 0. The pixel goes to 8-bit luma and chroma
// and back, so it is rounded even at 255.
std::array<uint8_t, 3> VignettePixel(uint8_t r, uint8_t g, uint8_t b, int64_t m) {
  const uint32_t r16 = 257u * r, g16 = 257u * g, b16 = 257u * b;
  const uint32_t y32 = 19595u * r16 + 38469u * g16 + 7471u * b16;
  const int32_t ri = static_cast<int32_t>(r16), gi = static_cast<int32_t>(g16), bi = static_cast<int32_t>(b16);
  const int32_t cb32 = -11075 * ri - 21692 * gi + 32768 * bi;
  const int32_t cr32 = 32768 * ri - 27459 * gi - 5308 * bi;
  const int64_t y8 = To8(uint64_t{y32} + 32768);
  // The signed sum fits 32 bits but not with the offset added, hence the 64-bit addition before
  // the cast.
  const int64_t cb8 = To8(static_cast<uint32_t>(cb32 + int64_t{2147450880}));
  const int64_t cr8 = To8(static_cast<uint32_t>(cr32 + int64_t{2147450880}));
  auto chroma = [&](int64_t c) {
    // Pulls the chroma towards 127.5 as m falls, then keeps 76 / 255 of the original. For m = 0
    // and c = 200, pulled is 127 and the result 149, so colour fades more slowly than luma.
    const int64_t pulled = (2 * c * m - 255 * m + 65025) / 510;
    return (2 * (179 * pulled + 76 * c) + 255) / 510;
  };
  const int64_t y16 = (y8 * m / 255) * 257, cb16 = chroma(cb8) * 257 - 32768, cr16 = chroma(cr8) * 257 - 32768;
  const int64_t top = int64_t{65535} * 65535;
  // Clamped while still signed, because a negative sum turned unsigned would become huge. The sums
  // can pass 8 * 10^9 and need 64 bits.
  auto out = [&](int64_t v) { return To8(static_cast<uint64_t>(std::clamp<int64_t>(v, 0, top) + 32768)); };
  return {out(65535 * y16 + 91880 * cr16 + 61 * cb16), out(65535 * y16 - 22544 * cb16 - 46792 * cr16),
          out(65535 * y16 + 116128 * cb16 + 65 * cr16)};
}

}  // namespace pictorn_halide_ref




