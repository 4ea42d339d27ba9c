// Colour smart sliders: image statistics from three histograms, the mapping
// of the light and colour sliders to tone curves and saturation, and the
// automatic light, colour and pop proposals with their skin-tone correction.
#ifndef PICTORN_EDITING_RESEARCH_AUTO_BALANCE_COLOR_SMART_SLIDERS_UTIL_H_
#define PICTORN_EDITING_RESEARCH_AUTO_BALANCE_COLOR_SMART_SLIDERS_UTIL_H_

#include <vector>

#include "orvane/editing/core/compact_face_params.pb.h"
#include "pictorn_halide/buffer_t.h"

namespace orvane_editing_mobile {

// Luminance and saturation statistics of one image, levels on 0 .. 1.
struct ColorSmartSlidersData {
  bool valid = false;
  float luma_low = 0.0f;
  float luma_high = 1.0f;
  float luma_q25 = 0.25f;
  float luma_median = 0.5f;
  float luma_q75 = 0.75f;
  float shadow_peak = 0.0f;
  float highlight_peak = 0.0f;
  float saturation_p999 = 0.3f;
  float saturation_p95 = 0.3f;
  float shadow_saturation_p999 = 0.3f;
  float shadow_saturation_p95 = 0.3f;
  float luma_offset = 0.0f;
  float light_factor = 1.0f;
  float luma_scale = 1.0f;
};

// The parameters of the colour-and-light table generator. The four tables
// hold 256 entries each; entry i belongs to the luminance i / 255.
struct ColorLightLUTParams {
  float black_point = 0.0f;
  float white_point = 1.0f;
  float shadows = 0.0f;
  float shadows_key = 0.0f;
  float gamma = 1.0f;
  float highlights = 0.0f;
  float highlights_key = 0.0f;
  float midtones = 1.0f;
  float contrast = 0.0f;
  float gain_mix = 0.0f;
  float saturation = 1.0f;
  float initial_lift = 0.0f;
  float initial_gain = 1.0f;
  std::vector<float> lut_final_lift = std::vector<float>(256, 0.0f);
  std::vector<float> lut_final_gain = std::vector<float>(256, 0.0f);
  std::vector<float> lut_shadows_level = std::vector<float>(256, 0.0f);
  std::vector<float> lut_highlights_level = std::vector<float>(256, 0.0f);
};

// One entry of the four tone tables.
struct ToneCurvePoint {
  float lift = 0.0f;
  float gain = 1.0f;
  float shadows_level = 0.0f;
  float highlights_level = 1.0f;
};

// Each histogram: one dimension of int32 counts with unit stride.
bool ComputeColorSmartSlidersData(ColorSmartSlidersData* data, const buffer_t& luma_histogram,
                                  const buffer_t& saturation_histogram,
                                  const buffer_t& shadow_saturation_histogram);

bool GetLumaParams(const ColorSmartSlidersData& data, float light, float gamma_base, float shadows_base,
                   float shadows_key_base, float highlights_base, float highlights_key_base, float* black_point,
                   float* white_point, float* shadows, float* shadows_key, float* gamma, float* highlights,
                   float* highlights_key, float* midtones);

ToneCurvePoint ComputeToneCurvePoint(float shadows, float shadows_key, float gamma, float highlights,
                                     float highlights_key, float midtones, float contrast, float gain_mix, float x);

bool PreComputeStandard(const ColorSmartSlidersData& data, float light, float color, ColorLightLUTParams* params);

// The slider adjustment worked out for one RGB colour (0 .. 1).
bool ProcessColorCustomMatrixStandard(const ColorSmartSlidersData& data, float light, float color, float red,
                                      float green, float blue, float* red_out, float* green_out, float* blue_out);
float ProcessedLuminance(const ColorSmartSlidersData& data, float light, float color, float r, float g, float b);
float ProcessedChroma(const ColorSmartSlidersData& data, float light, float color, float r, float g, float b);

bool GetAutofixValueForLight(const ColorSmartSlidersData& data, float* light);
bool GetAutofixValueForColor(const ColorSmartSlidersData& data, float* color);
bool GetAutofixValueForPop(const ColorSmartSlidersData& data, float light, float* pop);

// Mean skin luma and chroma (0 .. 1) inside the faces' detector boxes of the
// 8-bit YCbCr image; false without faces (no log) or when a pass fails.
bool ComputeFaceSkinTone(const buffer_t& ycbcr, const std::vector<orvane_editing_core::CompactFaceParams>& faces,
                         float* skin_chroma, float* skin_luma);

// Moves light and colour in steps of 0.02 until the skin colour, processed as
// the sliders would, lies in the target brightness and chroma ranges.
bool GetAdjustedAutoFixValueWithFaceInfo(const ColorSmartSlidersData& data, float skin_chroma, float skin_luma,
                                         float* light, float* color);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_RESEARCH_AUTO_BALANCE_COLOR_SMART_SLIDERS_UTIL_H_
