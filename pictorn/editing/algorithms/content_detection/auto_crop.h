// A suggested crop from where the photo carries fine detail: cells of a
// quarter-size detail mask above a threshold grow into regions (bridging
// short gaps, faces weighing five times), small regions are dropped,
// touching ones merged, and the boxes filtered by size, de-duplicated and,
// when there are faces, kept to those that touch a face.
#ifndef PICTORN_EDITING_ALGORITHMS_CONTENT_DETECTION_AUTO_CROP_H_
#define PICTORN_EDITING_ALGORITHMS_CONTENT_DETECTION_AUTO_CROP_H_

#include <cstdint>
#include <vector>

#include "orvane/editing/core/compact_face_params.pb.h"
#include "pictorn_halide/buffer_t.h"

namespace orvane_editing_mobile {

// Inclusive pixel box; pixel_count: the above-threshold cells of the region
// it came from (0 for the full-image box).
struct ContentBox {
  int32_t left = 0, top = 0, right = 0, bottom = 0, pixel_count = 0;
};

// `image`: 8-bit, 3 channels. With single_box exactly one box results.
// `boxes` changes only on success.
bool AutoCropHaar(const buffer_t* image, const std::vector<orvane_editing_core::CompactFaceParams>& faces,
                  bool single_box, std::vector<ContentBox>* boxes);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_ALGORITHMS_CONTENT_DETECTION_AUTO_CROP_H_
