/*
 * Turns image histograms into statistics, maps light and colour slider values to tone curves and
 * saturation, and proposes slider values. ComputeColorSmartSlidersData must succeed first, since
 * the functions that take its result refuse data not marked valid. GetLumaParams turns the light
 * value into curve parameters; PreComputeStandard tabulates the curve for 256 luminances, while
 * ProcessColorCustomMatrixStandard applies it to one colour. The autofix functions propose values,
 * which GetAdjustedAutoFixValueWithFaceInfo then shifts by trial, running a skin colour built from
 * the ComputeFaceSkinTone means through that single-colour path.
 */
#include "editing/research/auto_balance/color_smart_sliders_util.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "editing/mobile/log_message.h"
#include "pictorn_halide/pipelines.h"

namespace orvane_editing_mobile {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Normalised, smoothed copy of an int32 histogram; false (logged) for a
// descriptor that is not a planar int32 row.
bool PrepareHistogram(const buffer_t& histogram, std::vector<float>* h) {
  if (histogram.elem_size != 4) {
    PICTORN_LOG_ERROR << "Histogram buffer_t elem_size is not the size of an int32_t";
    return false;
  }
  if (histogram.stride[0] != 1) {
    PICTORN_LOG_ERROR << "Histogram buffer_t is not planar as it should be";
    return false;
  }
  const int n = histogram.extent[0];
  h->assign(std::max(n, 0), 0.0f);
  // An empty or null histogram still succeeds, with zero bins; the sum is then 0 and the callers
  // keep their fallback levels.
  if (n <= 0 || !histogram.host) return true;
  const int32_t* counts = reinterpret_cast<const int32_t*>(histogram.host);
  float largest = 0.0f;
  for (int i = 0; i < n; ++i) {
    (*h)[i] = static_cast<float>(counts[i]);
    largest = std::max(largest, (*h)[i]);
  }
  // Scaling by the tallest bin makes the peaks independent of the number of pixels counted.
  if (largest > 0.0f) {
    for (float& v : *h) v /= largest;
  }
  // The end bins below read a neighbour, which a single bin does not have.
  if (n < 2) return true;
  // Smoothing works in place from left to right, so v[i - 1] is already the new value while v[i +
  // 1] is still the old one. One pass turns 0, 1, 0 into about 0.5, 0.5, 0.25; a separate output
  // buffer would change the statistics.
  for (int pass = 0; pass < 4; ++pass) {
    std::vector<float>& v = *h;
    v[0] = (v[0] + v[1]) * 0.5f;
    for (int i = 1; i <= n - 2; ++i) v[i] = (v[i] + v[i - 1] + v[i + 1]) * 0.3333f;
    v[n - 1] = (v[n - 1] + v[n - 2]) * 0.5f;
  }
  return true;
}

float SumOf(const std::vector<float>& h) {
  float s = 0.0f;
  for (float v : h) s += v;
  return s;
}

// The first bin where the running share exceeds p; -1 when it never does.
int PercentileBin(const std::vector<float>& h, float total, float p) {
  float running = 0.0f;
  for (size_t i = 0; i < h.size(); ++i) {
    running += h[i];
    // The comparison is strict: for bins 1, 1, 2 and p = 0.25 the first share equals p, so bin 1
    // is returned. The total must be positive, which Percentile checks.
    if (running / total > p) return static_cast<int>(i);
  }
  return -1;
}

float LevelOf(int bin, size_t bins) {
  return bins > 1 ? static_cast<float>(bin) / static_cast<float>(bins - 1) : 0.0f;
}

// Writes the level of percentile p when the histogram is not empty.
void Percentile(const std::vector<float>& h, float total, float p, float* level, int* bin = nullptr) {
  // With nothing to measure, level and bin stay untouched, so callers store their fallbacks before
  // the call.
  if (!(total > 0.0f)) return;
  const int b = PercentileBin(h, total, p);
  if (b < 0) return;
  *level = LevelOf(b, h.size());
  if (bin) *bin = b;
}

// Rises from 0 at a to 1 at b: x = 0.3 between 0.1 and 0.5 gives 0.5. When a equals b the slope is
// 1, which avoids a division by zero.
float NormalizedRamp(float x, float a, float b) {
  const float k = b == a ? 1.0f : 1.0f / (b - a);
  return std::clamp((x - a) * k, 0.0f, 1.0f);
}

// The range is the part of the slider travel spent on recovering a tonal gap v: three times v, at
// most 0.5. The slope is range / v, so 0.1 gives 0.3 and 3, while 0.24 gives 0.5 and about 2.08; v
// at or below 0 gives 0 and 3.
void ClipRecoveryRange(float v, float* range, float* slope) {
  *range = std::min(std::max(3.0f * v, 0.0f), 0.5f);
  *slope = (3.0f * v > 0.5f && v > 0.0f) ? 0.5f / v : 3.0f;
}

// Share of the shadow gain that scales whole colours and not luma alone. It is 0.5 up to a shadow
// saturation of about 0.4 and falls to 0 at about 0.73.
float GainMixOf(const ColorSmartSlidersData& data) {
  return std::clamp(1.1f - 1.4999999f * data.shadow_saturation_p999, 0.0f, 0.5f);
}

// Both halves meet at 1 for colour 0. Below, the fall is linear, reaching 0 (grey) at -1; above,
// it is quadratic, so 0.5 gives 1.5 and 1 gives 3.
float SaturationOf(float color) { return color > 0.0f ? 1.0f + 2.0f * color * color : 1.0f + color; }

// The levels remap of the luma parameters: x * gain + lift.
void LevelsOf(float black_point, float white_point, float* lift, float* gain) {
  *gain = white_point - black_point > 0.0f ? 1.0f / (white_point - black_point) : 1.0f;
  *lift = -black_point * *gain;
}

// The fields have no initial values and stay unset when GetLumaParams rejects the data, so check
// data.valid before reading them.
struct LumaParams {
  float black_point, white_point, shadows, shadows_key, gamma, highlights, highlights_key, midtones;
};

bool LumaParamsOf(const ColorSmartSlidersData& data, float light, LumaParams* p) {
  return GetLumaParams(data, light, 0, 0, 0, 0, 0, &p->black_point, &p->white_point, &p->shadows, &p->shadows_key,
                       &p->gamma, &p->highlights, &p->highlights_key, &p->midtones);
}

}  // namespace

bool ComputeColorSmartSlidersData(ColorSmartSlidersData* data, const buffer_t& luma_histogram,
                                  const buffer_t& saturation_histogram,
                                  const buffer_t& shadow_saturation_histogram) {
  // Cleared first and set only at the end, so a failed call leaves data that the other functions
  // reject.
  data->valid = false;
  std::vector<float> h;
  if (!PrepareHistogram(luma_histogram, &h)) return false;
  const float total = SumOf(h);
  const int n = static_cast<int>(h.size());
  if (total > 0.0f) {
    data->luma_low = 0.0f;
    data->luma_q25 = 0.25f;
    data->luma_median = 0.5f;
    data->luma_q75 = 0.75f;
    data->luma_high = 1.0f;
    int low_bin = 0;
    Percentile(h, total, 0.001f, &data->luma_low, &low_bin);
    Percentile(h, total, 0.25f, &data->luma_q25);
    Percentile(h, total, 0.5f, &data->luma_median);
    Percentile(h, total, 0.75f, &data->luma_q75);
    Percentile(h, total, 0.999f, &data->luma_high);
    float shadow_peak = 0.0f;
    // The shadow window starts at the darkest occupied level, not at bin 0, and spans 15% of the
    // bins: with 256 bins and low_bin 10 the end is floor(48.4) = 48, exclusive. The highlight
    // window below starts at bin 204.
    const int shadow_end = std::min(static_cast<int>(std::floor(low_bin + 0.15f * n)), n - 1);
    for (int i = low_bin; i < shadow_end; ++i) shadow_peak = std::max(shadow_peak, h[i]);
    float highlight_peak = 0.0f;
    for (int i = static_cast<int>(std::floor(0.8f * n)); i < n; ++i) highlight_peak = std::max(highlight_peak, h[i]);
    data->shadow_peak = shadow_peak;
    data->highlight_peak = highlight_peak;
  } else {
    data->luma_low = 0.0f;
    data->luma_q25 = 0.25f;
    data->luma_median = 0.5f;
    data->luma_q75 = 0.75f;
    data->luma_high = 1.0f;
  }

  // The whole-image and shadow histograms share one path; index k pairs each with its two targets.
  const buffer_t* saturation[2] = {&saturation_histogram, &shadow_saturation_histogram};
  float* p999[2] = {&data->saturation_p999, &data->shadow_saturation_p999};
  float* p95[2] = {&data->saturation_p95, &data->shadow_saturation_p95};
  for (int k = 0; k < 2; ++k) {
    if (!PrepareHistogram(*saturation[k], &h)) return false;
    const float s = SumOf(h);
    *p999[k] = 0.5f;
    *p95[k] = 0.4f;
    Percentile(h, s, 0.999f, p999[k]);
    Percentile(h, s, 0.95f, p95[k]);
  }

  // Scale and offset stretch luma_low to 0 and luma_high to 1: 0.1 and 0.9 give 1.25 and -0.125.
  // Equal levels keep scale 1.
  const float range = data->luma_high - data->luma_low;
  data->luma_scale = range > 0.0f ? 1.0f / range : 1.0f;
  data->luma_offset = -data->luma_low * data->luma_scale;
  const float lc = std::min(data->luma_low, 0.24f);
  const float hc = std::min(1.0f - data->luma_high, 0.24f);
  // The same weighted sum as the brightening proposal in GetAutofixValueForLight; keep the weights
  // in step. The factor below equals 1 - 0.7 * min(l, 1), so it is 1 at l = 0, 0.3 from l = 1
  // upwards and above 1 for negative l.
  const float l = 0.44f * data->shadow_peak + 0.4f * (1.0f - data->luma_q75 - data->luma_q25) +
                  0.36f * data->highlight_peak + 1.24f * (hc - lc);
  data->light_factor = (1.0f - std::min(l, 1.0f)) + 0.3f * std::min(l, 1.0f);
  data->valid = true;
  return true;
}

bool GetLumaParams(const ColorSmartSlidersData& data, float light, float gamma_base, float shadows_base,
                   float shadows_key_base, float highlights_base, float highlights_key_base, float* black_point,
                   float* white_point, float* shadows, float* shadows_key, float* gamma, float* highlights,
                   float* highlights_key, float* midtones) {
  if (!data.valid) {
    PICTORN_LOG_ERROR << "GetLumaParams() called on invalid data";
    return false;
  }
  // lc is the unused range below the darkest level and hc the one above the brightest, both capped
  // at 0.24.
  const float lc = std::min(data.luma_low, 0.24f);
  const float hc = std::min(1.0f - data.luma_high, 0.24f);
  const float x = light;
  *gamma = gamma_base + 1.0f;
  *shadows_key = shadows_key_base + 0.18f;
  *highlights_key = highlights_key_base + 0.18f;
  // Around zero the levels and midtones are neutral and the shadows and highlights keep their
  // bases.
  if (x < 0.0001f && x > -0.0001f) {
    *black_point = 0.0f;
    *white_point = 1.0f;
    *shadows = shadows_base;
    *highlights = highlights_base;
    *midtones = 1.0f;
  } else if (x >= 0.0001f) {
    float a = 0.0f, b = 0.0f;
    ClipRecoveryRange(hc, &a, &b);
    const float m = a + (1.0f - a) * 0.5f;
    // The black point also rises a little while brightening, to hold contrast. With lc = hc = 0.1
    // and x = 0.15, b is 3, q is 0.05 and the black point is 0.6 * 0.05 = 0.03.
    const float q = b > 0.0f ? x / b : 1.0f;
    *black_point = lc < 0.0f ? 0.0f : std::min(std::max(0.5f * hc, 0.1f), std::min(lc, 0.6f * q));
    // The first stretch of travel uses up the headroom: the white point falls from 1 to 1 - hc as
    // x goes from 0 to a. For hc = 0.1, a is 0.3, so x = 0.15 gives 0.95.
    const float r1 = NormalizedRamp(x, 0.0f, a);
    *white_point = hc > 0.0f ? (1.0f - r1) + (1.0f - hc) * r1 : 1.0f;
    // Past a, the shadows rise until m and the midtones take over from m to 1, while the
    // highlights ramp over the whole remainder. With a = 0.3 and x = m = 0.65, r2 is 1, r3 is 0
    // and r4 is 0.5.
    const float r2 = NormalizedRamp(x, a, m);
    const float r3 = NormalizedRamp(x, m, 1.0f);
    const float r4 = NormalizedRamp(x, a, 1.0f);
    const float g = std::clamp(1.2f * data.shadow_peak, 0.8f, 1.2f);
    *shadows = shadows_base + g * r2;
    *midtones = (1.0f - r3) + 1.4f * r3;
    *highlights = highlights_base + r4 * data.highlight_peak;
  } else {
    // Darkening runs in stages along y: the black point rises to lc until a, the highlights act
    // until nn, and the white point then grows by up to 1.5 until qq and by up to 1.5 again until
    // 1. For lc = 0.1 and a highlight peak of 0.5 the borders are 0.3, 0.58 and 0.79.
    const float y = -x;
    float a = 0.0f, b = 0.0f;
    ClipRecoveryRange(lc, &a, &b);
    const float q = b > 0.0f ? y / b : 1.0f;
    const float w = hc < 0.0f ? 0.0f : std::min(std::max(0.5f * lc, 0.04f), std::min(hc, 0.6f * q));
    const float h = std::clamp(0.8f * data.highlight_peak, 0.15f, 0.5f);
    const float nn = a + (1.0f - a) * h;
    const float qq = (nn + 1.0f) * 0.5f;
    const float r1 = NormalizedRamp(y, 0.0f, a);
    const float r2 = NormalizedRamp(y, a, nn);
    const float r3 = NormalizedRamp(y, nn, qq);
    const float r4 = NormalizedRamp(y, qq, 1.0f);
    *black_point = lc > 0.0f ? lc * r1 : 0.0f;
    *white_point = (1.0f - w) * ((1.0f - r3) + 1.5f * r3) * ((1.0f - r4) + 1.5f * r4);
    *highlights = highlights_base + r2;
    *shadows = shadows_base + 0.5f * r4;
    *midtones = 1.0f;
  }
  return true;
}

// Splits the curve into an additive lift, which gathers the gamma, contrast and highlight offsets
// from the identity, and a gain from shadows and midtones. x must lie in 0 .. 1, because a
// negative base in powf would give NaN.
ToneCurvePoint ComputeToneCurvePoint(float shadows, float shadows_key, float gamma, float highlights,
                                     float highlights_key, float midtones, float contrast, float gain_mix, float x) {
  // The lower bound keeps the exponent positive for very low keys.
  const float k1 = std::max(4.5f + (shadows_key - 0.18f) * 4.5f, 0.01f);
  float c = x > 0.0f ? 1.0f - powf(1.0f - x, k1) : 0.0f;
  // c changes here from a weight into a gain: 1 + 1.3 * shadows at black, fading to 1 at white.
  // Shadows of 0.8 give 2.04 at x = 0.
  c = c + (1.0f + 1.3f * shadows) * (1.0f - c);

  const float lg = (x > 0.0f && gamma > 0.0f) ? powf(x, 1.0f / gamma) - x : 0.0f;

  if (x > 0.0f && midtones > 1.0f) {
    auto t = [](float v) { return std::clamp(2.0f - 2.0f * v, 0.0f, 1.0f); };
    // The midtone weight is 1 up to x = 0.5 and falls to 0 at white. Averaging three samples
    // rounds the corner at 0.5, where the result is about 0.93 instead of 1.
    const float m = (x > 0.4f && x < 0.6f) ? (t(x + 0.1f) + t(x) + t(x - 0.1f)) * 0.3333f : t(x);
    c = static_cast<float>(static_cast<double>(c) * static_cast<double>(midtones * m + 1.0f - m));
  }

  // Contrast 0 makes k = 1, where the offset cancels out. Other positive k bend the curve but
  // leave 0, 0.5 and 1 in place.
  const float k = contrast + 1.0f;
  float lcon = 0.0f;
  if (k > 1.0f && x > 0.0f) {
    lcon = 1.0f - powf(1.0f - x, 1.0f / k) + powf(x, 1.0f / k) - 2.0f * x;
  } else if (k > 0.0f && k <= 1.0f) {
    if (x > 0.5f) {
      lcon = 1.0f - 0.5f * powf(2.0f * (1.0f - x), 1.0f / k) - x;
    } else if (x > 0.0f) {
      lcon = 0.5f * powf(2.0f * x, 1.0f / k) - x;
    }
  }

  float lh = 0.0f;
  if (highlights != 0.0f && x < 1.0f) {
    const float k2 = std::max(4.5f + (highlights_key - 0.18f) * 4.5f, 0.01f);
    const float p = x > 0.0f ? powf(x, k2) : 0.0f;
    // The mirror image of the shadow gain: p grows towards white and g scales the distance from
    // white, so lh equals (1 - g) * (1 - x) and white stays fixed. Highlights of 0.5 at x = 0.8
    // give about -0.048, so positive values darken.
    const float g = (1.0f - p) + (1.0f + 1.3f * highlights) * p;
    lh = ((1.0f - g) + g * x) - x;
  }

  ToneCurvePoint out;
  out.lift = lg + lcon + lh;
  // gain_mix divides c between a gain on the whole colour and a level on luma alone. At 0 the gain
  // is 1 and luma takes all of c; at 0.5 and c = 2 both are 1.5.
  out.gain = (1.0f - gain_mix) + gain_mix * c;
  out.shadows_level = 0.0f;
  out.highlights_level = gain_mix + (1.0f - gain_mix) * c;
  return out;
}

bool PreComputeStandard(const ColorSmartSlidersData& data, float light, float color, ColorLightLUTParams* params) {
  if (!data.valid) {
    PICTORN_LOG_ERROR << "PreComputeStandard() called on invalid data";
    return false;
  }
  LumaParams p;
  // The result can be ignored because validity, its one failure condition, was checked above.
  LumaParamsOf(data, light, &p);
  params->black_point = p.black_point;
  params->white_point = p.white_point;
  params->shadows = p.shadows;
  params->shadows_key = p.shadows_key;
  params->gamma = p.gamma;
  params->highlights = p.highlights;
  params->highlights_key = p.highlights_key;
  params->midtones = p.midtones;
  params->contrast = 0.0f;
  params->gain_mix = GainMixOf(data);
  params->saturation = SaturationOf(color);
  // Black 0.1 and white 0.9 give gain 1.25 and lift -0.125. This remap comes before the tables, so
  // their index is the remapped luminance.
  LevelsOf(p.black_point, p.white_point, &params->initial_lift, &params->initial_gain);
  params->lut_final_lift.resize(256);
  params->lut_final_gain.resize(256);
  params->lut_shadows_level.resize(256);
  params->lut_highlights_level.resize(256);
  for (int i = 0; i < 256; ++i) {
    const ToneCurvePoint t =
        ComputeToneCurvePoint(p.shadows, p.shadows_key, p.gamma, p.highlights, p.highlights_key, p.midtones,
                              params->contrast, params->gain_mix, static_cast<float>(i) * (1.0f / 255.0f));
    params->lut_final_lift[i] = t.lift;
    params->lut_final_gain[i] = t.gain;
    params->lut_shadows_level[i] = t.shadows_level;
    params->lut_highlights_level[i] = t.highlights_level;
  }
  return true;
}

bool ProcessColorCustomMatrixStandard(const ColorSmartSlidersData& data, float light, float color, float r, float g,
                                      float b, float* red_out, float* green_out, float* blue_out) {
  if (!data.valid) {
    PICTORN_LOG_ERROR << "ProcessColorCustomMatrixStandard called on invalid data";
    return false;
  }
  LumaParams p;
  LumaParamsOf(data, light, &p);
  float lift = 0.0f, gain = 1.0f;
  LevelsOf(p.black_point, p.white_point, &lift, &gain);
  const float gain_mix = GainMixOf(data);
  const float sat = SaturationOf(color);

  const float y = std::clamp(lift + gain * (0.212671f * r + 0.71516f * g + 0.072169f * b), 0.0f, 1.0f);
  // Rounds down to a multiple of 1/255, so the curve matches an entry of the PreComputeStandard
  // tables: 0.5 uses entry 127.
  const float q = std::floor(y * 255.0f) / 255.0f;
  const ToneCurvePoint t =
      ComputeToneCurvePoint(p.shadows, p.shadows_key, p.gamma, p.highlights, p.highlights_key, p.midtones, 0.0f,
                            gain_mix, q);

  // Hue and chroma come from the input colour before the levels remap, so the light setting does
  // not alter the saturation weighting.
  const float cb = -0.114572f * r - 0.385428f * g + 0.5f * b;
  const float cr = 0.5f * r - 0.454153f * g - 0.045847f * b;
  float hue = std::atan2(cr, cb);
  if (hue < 0.0f) hue += 2.0f * kPi;
  const float chroma = std::sqrt(cb * cb + cr * cr);

  // Near-grey colours get no boost; the weight grows from chroma 0.04 to 1 at about 0.107. The
  // next line weakens it for vivid colours: chroma 0.1 gives 0.9 * 0.8 = 0.72, so saturation 1.5
  // acts as 1.36.
  const float w = chroma < 0.04f ? 0.0f : std::min((chroma - 0.04f) * 15.0f, 1.0f);
  const float s = (1.0f - 2.0f * chroma) * w;
  float sa = 1.0f + (sat - 1.0f) * s;
  if (hue > 1.5f && hue < 2.5f && y >= 0.0f && y <= 1.0f && chroma > 0.005f && chroma < 0.3f) {
    // Within 0.375 of hue 2.0 k is 0 and the boost is capped at 1.3; by a distance of 0.5 k is 1
    // and the cap has faded out, which avoids a visible edge in hue.
    const float k = static_cast<float>(std::clamp(8.0 * std::fabs(static_cast<double>(hue) - 2.0) - 3.0, 0.0, 1.0));
    sa = std::clamp(sa, 0.0f, 1.3f) * (1.0f - k) + sa * k;
  }
  // Reductions skip the weighting, so colour -1 takes the chroma of any input to zero.
  const float factor = sat > 1.0f ? sa : sat;

  // Unlike y, these values are not clamped, and neither are the results, so outputs can leave 0 ..
  // 1.
  const float r1 = lift + gain * r, g1 = lift + gain * g, b1 = lift + gain * b;
  const float y1 = 0.212671f * r1 + 0.71516f * g1 + 0.072169f * b1;
  const float y2 = t.shadows_level + y1 * t.highlights_level;
  const float cr1 = factor * (0.5f * r1 - 0.454153f * g1 - 0.045847f * b1);
  const float cb1 = factor * (-0.114572f * r1 - 0.385428f * g1 + 0.5f * b1);
  *red_out = t.lift + (y2 + 1.5748f * cr1) * t.gain;
  *green_out = t.lift + (y2 - 0.1873243f * cb1 - 0.4681243f * cr1) * t.gain;
  *blue_out = t.lift + (y2 + 1.8556f * cb1) * t.gain;
  return true;
}

float ProcessedLuminance(const ColorSmartSlidersData& data, float light, float color, float r, float g, float b) {
  float ro = 0.0f, go = 0.0f, bo = 0.0f;
  ProcessColorCustomMatrixStandard(data, light, color, r, g, b, &ro, &go, &bo);
  return 0.212671f * ro + 0.71516f * go + 0.072169f * bo;
}

float ProcessedChroma(const ColorSmartSlidersData& data, float light, float color, float r, float g, float b) {
  float ro = 0.0f, go = 0.0f, bo = 0.0f;
  ProcessColorCustomMatrixStandard(data, light, color, r, g, b, &ro, &go, &bo);
  const float cb = -0.114572f * ro - 0.385428f * go + 0.5f * bo;
  const float cr = 0.5f * ro - 0.454153f * go - 0.045847f * bo;
  // Doubled because cb and cr reach 0.5 at most for colours in 0 .. 1; the skin chroma uses the
  // same doubled scale.
  return 2.0f * std::sqrt(cb * cb + cr * cr);
}

bool GetAutofixValueForLight(const ColorSmartSlidersData& data, float* light) {
  if (!data.valid) {
    PICTORN_LOG_ERROR << "GetAutofixValueForLight() called on invalid data";
    return false;
  }
  const float lc = std::min(data.luma_low, 0.24f);
  const float hc = std::min(1.0f - data.luma_high, 0.24f);
  const float dr = hc - lc;
  const float mid = 1.0f - data.luma_q75 - data.luma_q25;
  // Darkening needs both signs: more unused range in the shadows than in the highlights, and
  // quartiles lying towards white. The amount follows the stage borders of the darkening branch in
  // GetLumaParams and stops at -0.33.
  if (dr < -0.1f && mid < -0.1f) {
    const float a = std::clamp(3.0f * lc, 0.0f, 0.5f);
    const float h = std::clamp(0.8f * data.highlight_peak, 0.15f, 0.5f);
    *light = std::max(-(a + (1.0f - a) * h * data.highlight_peak), -0.33f);
  } else {
    *light = std::min(0.44f * data.shadow_peak + 0.4f * mid + 0.36f * data.highlight_peak + 1.24f * dr, 1.0f);
  }
  return true;
}

// The product of two falling ramps, within 0 .. 0.375. The first is full up to a p95 of 0.1 and
// ends at 0.45, the second is full up to a p999 of 0.45 and ends at 0.65, so already colourful
// images get no boost.
bool GetAutofixValueForColor(const ColorSmartSlidersData& data, float* color) {
  if (!data.valid) {
    PICTORN_LOG_ERROR << "GetAutofixValueForColor() called on invalid data";
    return false;
  }
  *color = std::clamp(0.48214287f - 1.0714285f * data.saturation_p95, 0.0f, 0.375f) *
           std::clamp(3.2500002f - 5.0000005f * data.saturation_p999, 0.0f, 1.0f);
  return true;
}

// The floor 0.225 holds up to a light amount of 0.375, and the cap 0.5 from about 0.83; the sign
// of light does not matter.
bool GetAutofixValueForPop(const ColorSmartSlidersData& data, float light, float* pop) {
  if (!data.valid) {
    PICTORN_LOG_ERROR << "GetAutofixValueForPop() called on invalid data";
    return false;
  }
  *pop = std::clamp(0.6f * std::fabs(light), 0.225f, 0.5f);
  return true;
}

bool ComputeFaceSkinTone(const buffer_t& ycbcr, const std::vector<orvane_editing_core::CompactFaceParams>& faces,
                         float* skin_chroma, float* skin_luma) {
  *skin_chroma = 0.0f;
  *skin_luma = 0.0f;
  for (const auto& face : faces) {
    const auto& box = face.detector_bounding_box();
    const int x0 = box.corner1().x(), y0 = box.corner1().y();
    const int x1 = box.corner2().x(), y1 = box.corner2().y();
    // Two rows of 256 counts, luma first and chroma second, cleared for each face so that the
    // means do not mix.
    int32_t counts[512];
    std::memset(counts, 0, sizeof(counts));
    buffer_t hist;
    std::memset(&hist, 0, sizeof(hist));
    hist.host = reinterpret_cast<uint8_t*>(counts);
    hist.extent[0] = 256;
    hist.extent[1] = 2;
    hist.stride[0] = 1;
    hist.stride[1] = 256;
    hist.elem_size = 4;
    buffer_t input = ycbcr;
    // Widths and heights are formed in 64 bits: boxes from stored edit lists
    // may carry any coordinates.
    const auto span = [](int a, int b) {
      return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(b) - a, INT32_MIN, INT32_MAX));
    };
    if (skin_tone_histogram(&input, x0, y0, span(x0, x1), span(y0, y1), &hist) != 0) {
      PICTORN_LOG_ERROR << "skin_tone_histogram failed";
      return false;
    }
    double n0 = 0.0;
    float luma_sum = 0.0f;
    int64_t luma_count = 0;
    for (int i = 0; i < 256; ++i) {
      luma_count += counts[i];
      luma_sum += static_cast<float>(i) * (1.0f / 255.0f) * static_cast<float>(counts[i]);
    }
    n0 = static_cast<double>(luma_count);
    const float luma = luma_count > 0 ? static_cast<float>(luma_sum / n0) : 0.0f;

    int64_t n1 = 0;
    for (int i = 0; i < 256; ++i) n1 += counts[256 + i];
    // Chroma is averaged over the upper part of its distribution only. Bins are skipped until the
    // running count passes 65%: counts 50, 30 and 20 have threshold 65, so the first two are
    // skipped and the last gives the mean.
    const int64_t threshold = static_cast<int64_t>(std::floor(0.65 * static_cast<double>(n1)));
    int64_t c = 0, m = 0;
    float chroma_sum = 0.0f;
    for (int i = 0; i < 256; ++i) {
      const int32_t count = counts[256 + i];
      if (c <= threshold) {
        c += count;
        continue;
      }
      chroma_sum += static_cast<float>(i) * (1.0f / 255.0f) * static_cast<float>(count);
      m += count;
    }
    const float chroma = m > 0 ? chroma_sum / static_cast<float>(m) : 0.0f;
    *skin_luma += luma;
    *skin_chroma += chroma;
  }
  if (faces.empty()) return false;
  *skin_luma /= static_cast<float>(faces.size());
  *skin_chroma /= static_cast<float>(faces.size());
  return true;
}

// On entry light and color must hold the starting proposals; they are updated in place.
bool GetAdjustedAutoFixValueWithFaceInfo(const ColorSmartSlidersData& data, float skin_chroma, float skin_luma,
                                         float* light, float* color) {
  if (!data.valid) {
    PICTORN_LOG_ERROR << "GetAdjustedAutoFixValueWithFaceInfo called on invalid data";
    return false;
  }
  const float y = skin_luma, c = skin_chroma;
  // Builds a colour with that luma and zero cb, so chroma goes to cr alone, halved to undo the
  // doubled scale. Luma 0.6 and chroma 0.2 give about 0.757, 0.553 and 0.6.
  const float r = y + 1.5748f * (c * 0.5f);
  const float g = y - 0.4681243f * (c * 0.5f);
  const float b = y;
  const float lum = ProcessedLuminance(data, *light, *color, r, g, b);
  if (lum < 0.38f) {
    // The search moves at most 0.5 from the start, give or take one step, which also ends it when
    // the target is out of reach. Downwards it stops near -0.2, and a start below that stays
    // unchanged.
    const float limit = std::min(*light + 0.5f, 1.0f);
    while (*light <= limit) {
      if (ProcessedLuminance(data, *light, *color, r, g, b) >= 0.38f) break;
      *light += 0.02f;
    }
  } else if (lum > 0.5f) {
    const float limit = std::max(*light - 0.5f, -0.2f);
    while (*light > limit) {
      if (ProcessedLuminance(data, *light, *color, r, g, b) <= 0.5f) break;
      *light -= 0.02f;
    }
  }
  // Chroma is measured after light has settled, because the light curve scales it too. Luminance
  // is not checked again afterwards.
  const float chroma = ProcessedChroma(data, *light, *color, r, g, b);
  if (chroma < 0.12f) {
    while (*color <= 0.3f) {
      if (ProcessedChroma(data, *light, *color, r, g, b) >= 0.12f) break;
      *color += 0.02f;
    }
  } else if (chroma > 0.26f) {
    while (*color > -0.02f) {
      if (ProcessedChroma(data, *light, *color, r, g, b) <= 0.26f) break;
      *color -= 0.02f;
    }
  }
  return true;
}

}  // namespace orvane_editing_mobile
