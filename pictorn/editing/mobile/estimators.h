// The single-image estimators and the face detection that the edit
// processor and the auto-enhance processor call: colour statistics and the
// automatic slider values, face detection, orientation, straightening and
// crop, the pop image and the vignette estimate.
//
// Colour statistics, slider curves and automatic slider values:
// editing/research/auto_balance/color_smart_sliders_util.h; the automatic
// crop: editing/algorithms/content_detection/auto_crop.h; the pop image's face
// protection: pop_face_protection.h; the straighten angle: the pipeline
// auto_rotate_no_resampling; the pop image's detail layer: the pipeline
// pop_details.
#ifndef PICTORN_EDITING_MOBILE_ESTIMATORS_H_
#define PICTORN_EDITING_MOBILE_ESTIMATORS_H_

#include <cstdint>
#include <vector>

#include "editing/algorithms/content_detection/auto_crop.h"
#include "editing/mobile/face_detection/face_detection_core.h"
#include "editing/mobile/pixel_bytes.h"
#include "editing/mobile/pop_face_protection.h"
#include "editing/research/auto_balance/color_smart_sliders_util.h"
#include "orvane/editing/core/compact_face_params.pb.h"
#include "orvane/editing/filters/edit_list.pb.h"
#include "pictorn_halide/buffer_t.h"

namespace orvane_editing_mobile {

using FaceList = std::vector<orvane_editing_core::CompactFaceParams>;

// Detects faces in the low-resolution image into `face_data` with the
// application's face model (editing/mobile/face_detection/face_detection.h).
// False when the model data is empty or the image has no width or height.
bool FillInFaceData(const std::vector<uint8_t>& module_data, const buffer_t& low_res, int longer_side,
                    const FaceDetectorOptions& options, orvane_editing_filters::EditListFaceData* face_data);

// A quarter-turn rotation in degrees (0, 90, 180 or 270) from the roll angles
// of the confidently detected faces; never fails.
bool ComputeAutoOrientation(const FaceList& faces, int32_t* degrees);
// Centre, size and strength of the automatic vignette (see
// vignette_parameter_estimation.h); `reserved` is written 0.
bool EstimateVignetteParams(const buffer_t& low_res, const FaceList& faces, float* center_x, float* center_y,
                            float* size, float* reserved, float* strength);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_ESTIMATORS_H_
