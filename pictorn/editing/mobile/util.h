// Small geometric services of the estimators: fitting an image into a
// bounding size, and carrying face records from the image size they were
// measured on to another size.
#ifndef PICTORN_EDITING_MOBILE_UTIL_H_
#define PICTORN_EDITING_MOBILE_UTIL_H_

#include "orvane/editing/core/compact_face_params.pb.h"
#include "orvane/editing/filters/edit_list.pb.h"

namespace orvane_editing_mobile {

// The largest size of the image's aspect within requested_width x
// requested_height, never larger than the image (a requested 0 stands for
// the image's own side), rounded half up. False, outputs untouched, for an
// empty image, a null output or a result side of 0.
bool ComputeThumbnailSize(int width, int height, int requested_width, int requested_height, int* out_width,
                          int* out_height);

// Rescales the faces of `source` to new_width x new_height into
// `destination` (its other fields are kept). Both must be distinct objects
// unless nothing has to change.
bool ScaleFaceData(const orvane_editing_filters::EditListFaceData& source, int new_width, int new_height,
                   orvane_editing_filters::EditListFaceData* destination);

// Appends scaled copies of the faces that know their image size.
bool ScaleFaces(const google::protobuf::RepeatedPtrField<orvane_editing_core::CompactFaceParams>& faces,
                int new_width, int new_height,
                google::protobuf::RepeatedPtrField<orvane_editing_core::CompactFaceParams>* new_faces);

// Scales the face's boxes and landmarks to the new image size (truncating
// toward zero, limited to the int32 range) and records that size.
bool ScaleCompactFaceParams(int new_width, int new_height, orvane_editing_core::CompactFaceParams* face);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_UTIL_H_
