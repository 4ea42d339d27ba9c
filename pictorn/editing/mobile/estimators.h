// The single-image estimators and the face detection that the edit
// processor and the auto-enhance processor call: colour statistics and the
// automatic slider values, face detection, orientation, straightening and
// crop, the pop image and the vignette estimate.
//
// Only the interfaces are final here. Their bodies in stubs/estimators_stub.cc
// give the neutral answers (no faces, zero adjustments, no turn, the full
// crop, a flat pop image); each is replaced by the real estimator, not kept
// beside it.
#ifndef PICTORN_EDITING_MOBILE_ESTIMATORS_H_
#define PICTORN_EDITING_MOBILE_ESTIMATORS_H_

#include <array>
#include <cstdint>
#include <vector>

#include "editing/mobile/pixel_bytes.h"
#include "orvane/editing/core/compact_face_params.pb.h"
#include "orvane/editing/filters/edit_list.pb.h"
#include "pictorn_halide/buffer_t.h"

namespace orvane_editing_mobile {

using FaceList = std::vector<orvane_editing_core::CompactFaceParams>;

// Colour statistics of one image, made from its histograms. Copied whole by
// the edit processor; `valid` tells whether the analysis succeeded.
struct SmartSlidersUtil {
  bool valid = false;
};

// What the colour-and-light table generator takes: three scalars and four
// 256-entry float curves.
struct ColorLightLutParams {
  float initial_lift = 0.0f;
  float initial_gain = 1.0f;
  float saturation = 1.0f;
  std::vector<float> final_lift;
  std::vector<float> final_gain;
  std::vector<float> shadows_level;
  std::vector<float> highlights_level;
};

// Options of the face detector, in the order the edit processor fills them.
struct FaceDetectorOptions {
  int32_t value_1 = 0;
  float value_2 = 0.0f;
  float value_3 = 0.0f;
  float value_4 = 0.0f;
  float value_5 = 0.0f;
  float roll_range = 0.0f;
  float value_7 = 0.0f;
  float value_8 = 0.0f;
};

// One suggested crop: left, top, right, bottom in pixels, and a score.
using CropCandidate = std::array<int32_t, 5>;

bool AnalyzeHistograms(SmartSlidersUtil* sliders, const buffer_t& ycbcr_histogram,
                       const buffer_t& saturation_histogram, const buffer_t& shadows_saturation_histogram);
bool PreComputeStandard(const SmartSlidersUtil& sliders, float light_strength, float color_strength,
                        ColorLightLutParams* params);
bool GetAutofixValueForLight(const SmartSlidersUtil& sliders, float* light);
bool GetAutofixValueForColor(const SmartSlidersUtil& sliders, float* color);
bool GetAutofixValueForPop(const SmartSlidersUtil& sliders, float light, float* pop);
// True when faces were measured.
bool ComputeFaceLumaStatistics(const buffer_t& ycbcr, const FaceList& faces, float* mean, float* deviation);
bool GetAdjustedAutoFixValueWithFaceInfo(const SmartSlidersUtil& sliders, float face_mean, float face_deviation,
                                         float* light, float* color);

// Detects faces in the low-resolution image into `face_data`. False when the
// model data is empty or the image has no width or height.
bool FillInFaceData(const std::vector<uint8_t>& module_data, const buffer_t& low_res, int longer_side,
                    const FaceDetectorOptions& options, orvane_editing_filters::EditListFaceData* face_data);

// A quarter-turn rotation in degrees (0, 90, 180 or 270) from the faces.
bool ComputeAutoOrientation(const FaceList& faces, int32_t* degrees);
// Crop suggestions in low-resolution pixels; the first is the best.
bool AutoCropHaar(const buffer_t& low_res, const FaceList& faces, int count, std::vector<CropCandidate>* crops);
// The image of the face boxes, for the pop face protection.
bool ComputeFaceBoundingBoxes(const orvane_editing_filters::EditListFaceData& faces, int width, int height,
                              PixelBytes* boxes);
// The pop image: 4 planar channels of the input's size.
bool ComputePopOnly(const buffer_t& input, int levels, int pyramid_levels, float sigma, const PixelBytes& face_boxes,
                    PixelBytes* pop);
bool EstimateVignetteParams(const buffer_t& low_res, const FaceList& faces, float* center_x, float* center_y,
                            float* size, float* reserved, float* strength);

}  // namespace orvane_editing_mobile

// The straightening angle in degrees into a 1 x 1 float output; 0 on success.
extern "C" int auto_rotate_no_resampling(buffer_t* input, buffer_t* angle);

#endif  // PICTORN_EDITING_MOBILE_ESTIMATORS_H_
