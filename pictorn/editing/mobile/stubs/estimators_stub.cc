// Neutral stand-ins of the estimators until they are built: no faces, no
// adjustment, no turn, the full crop and a flat grey pop image.
#include <cstring>

#include "editing/mobile/estimators.h"
#include "editing/mobile/image_buffer_util.h"
#include "editing/mobile/log_message.h"

namespace orvane_editing_mobile {

bool AnalyzeHistograms(SmartSlidersUtil* sliders, const buffer_t&, const buffer_t&, const buffer_t&) {
  sliders->valid = true;
  return true;
}

bool PreComputeStandard(const SmartSlidersUtil& sliders, float, float, ColorLightLutParams* params) {
  if (!sliders.valid) {
    PICTORN_LOG_ERROR << "PreComputeStandard() called on invalid data";
    return false;
  }
  *params = ColorLightLutParams();
  params->final_lift.assign(256, 0.0f);
  params->final_gain.assign(256, 1.0f);
  params->shadows_level.assign(256, 0.0f);
  params->highlights_level.assign(256, 1.0f);
  return true;
}

bool GetAutofixValueForLight(const SmartSlidersUtil&, float* light) {
  *light = 0.0f;
  return true;
}

bool GetAutofixValueForColor(const SmartSlidersUtil&, float* color) {
  *color = 0.0f;
  return true;
}

bool GetAutofixValueForPop(const SmartSlidersUtil& sliders, float, float* pop) {
  if (!sliders.valid) {
    PICTORN_LOG_ERROR << "GetAutofixValueForPop() called on invalid data";
    return false;
  }
  *pop = 0.0f;
  return true;
}

bool ComputeFaceLumaStatistics(const buffer_t&, const FaceList&, float*, float*) { return false; }

bool GetAdjustedAutoFixValueWithFaceInfo(const SmartSlidersUtil&, float, float, float*, float*) { return true; }

bool FillInFaceData(const std::vector<uint8_t>& module_data, const buffer_t& low_res, int,
                    const FaceDetectorOptions&, orvane_editing_filters::EditListFaceData* face_data) {
  if (module_data.empty()) {
    PICTORN_LOG_ERROR << "FillInFaceData: module_data is not valid.";
    return false;
  }
  if (low_res.extent[0] == 0 || low_res.extent[1] == 0) return false;
  face_data->set_image_width(low_res.extent[0]);
  face_data->set_image_height(low_res.extent[1]);
  return true;
}

bool ComputeAutoOrientation(const FaceList&, int32_t* degrees) {
  *degrees = 0;
  return true;
}

bool AutoCropHaar(const buffer_t& low_res, const FaceList&, int, std::vector<CropCandidate>* crops) {
  crops->assign(1, CropCandidate{0, 0, low_res.extent[0], low_res.extent[1], 0});
  return true;
}

bool ComputeFaceBoundingBoxes(const orvane_editing_filters::EditListFaceData&, int width, int height,
                              PixelBytes* boxes) {
  if (!boxes->InitFromDimensions(width, height, 1, 1)) return false;
  return FillBufferWithValue(boxes->buffer, 0, 0);
}

bool ComputePopOnly(const buffer_t& input, int, int, float, const PixelBytes&, PixelBytes* pop) {
  if (!pop->InitFromDimensions(input.extent[0], input.extent[1], 4, 1)) return false;
  return FillBufferWithValue(pop->buffer, 128, 0) && FillBufferWithValue(pop->buffer, 255, 3);
}

bool EstimateVignetteParams(const buffer_t&, const FaceList&, float* center_x, float* center_y, float*, float*,
                            float* strength) {
  *center_x = 0.5f;
  *center_y = 0.5f;
  *strength = 0.0f;
  return true;
}

}  // namespace orvane_editing_mobile

extern "C" int auto_rotate_no_resampling(buffer_t* input, buffer_t* angle) {
  if (!input || !angle) return -12;
  if (!angle->host) return 0;
  std::memset(angle->host, 0, sizeof(float));
  return 0;
}
