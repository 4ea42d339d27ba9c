// The pop image's face protection: the faces' boxes, normalised to the
// image, and the alpha channel of the pop image made from them.
#ifndef PICTORN_EDITING_MOBILE_POP_FACE_PROTECTION_H_
#define PICTORN_EDITING_MOBILE_POP_FACE_PROTECTION_H_

#include <memory>

#include "editing/mobile/pixel_bytes.h"
#include "orvane/editing/filters/edit_list.pb.h"
#include "pictorn_halide/buffer_t.h"

namespace orvane_editing_mobile {

constexpr int kMaxProtectedFaces = 10;

struct FaceBoundingBoxes {
  int32_t num_faces = 0;
  // With faces: 4 x num_faces floats (x0, y0, x1, y1 in 0 .. 1 of the face's
  // image); without: the default one-sample buffer.
  std::unique_ptr<PixelBytes> boxes = std::make_unique<PixelBytes>();
};

// At most the ten largest detector boxes; `face_data` already scaled to the
// working image.
bool ComputeFaceBoundingBoxes(FaceBoundingBoxes* out, const orvane_editing_filters::EditListFaceData& face_data);

// Shapes the pop image to the input's size with 4 one-byte channels (kept
// when it has that shape).
bool ShapePopImage(const buffer_t& input, PixelBytes* pop_image);

// Views of channels 0-2 and of channel 3 of a descriptor.
bool GetBufferRGBChannels(const buffer_t& in, buffer_t* out);
bool GetBufferAlphaChannel(const buffer_t& in, buffer_t* out);

// Channel 3 of the pop image (shaped to the input's size, 4 channels).
bool ComputeFaceProtectionMask(const buffer_t& input, const buffer_t& face_bounding_boxes, PixelBytes* pop_image);

// Channels 0-2 (the detail layer) and then the face protection.
bool ComputePopOnly(const buffer_t& input, bool use_structure_mask, int remapping_offset_from_top, float strength,
                    PixelBytes* pop_image);
bool ComputePopAndFaceProtectionMask(const buffer_t& input, bool use_structure_mask, int remapping_offset_from_top,
                                     float strength, const buffer_t& face_bounding_boxes, PixelBytes* pop_image);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_POP_FACE_PROTECTION_H_
