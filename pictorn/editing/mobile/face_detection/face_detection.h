// Face detection of the edit processor: runs a fresh detector once on the
// image and stores its faces in the edit list's face data.
#ifndef PICTORN_EDITING_MOBILE_FACE_DETECTION_FACE_DETECTION_H_
#define PICTORN_EDITING_MOBILE_FACE_DETECTION_FACE_DETECTION_H_

#include "editing/mobile/face_detection/face_detection_core.h"
#include "orvane/editing/filters/edit_list.pb.h"
#include "pictorn_halide/buffer_t.h"

namespace orvane_editing_mobile {

// `image`: 8-bit, at least 3 channels. The detection image has the longer
// side max_dimension. Toolkit errors and a failed allocation are reported
// as a failed detection; `face_data` changes only on success.
bool FillInFaceData(const FaceModuleData& modules, const buffer_t& image, int max_dimension,
                    const FaceDetectorOptions& options, orvane_editing_filters::EditListFaceData* face_data);

// The modules of the application's face model file: the file is the face
// finder; the other modules are absent.
FaceModuleData FaceModulesFromModel(const std::vector<uint8_t>& model);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_FACE_DETECTION_FACE_DETECTION_H_
