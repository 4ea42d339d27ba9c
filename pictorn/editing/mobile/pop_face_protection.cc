/*
 * Builds a four-channel pop image in which channels 0-2 hold the output of the pop_details
 * pipeline and channel 3 a mask derived from face boxes. The two halves write into one shared
 * PixelBytes through descriptor views that alias its samples. Each half first calls ShapePopImage,
 * so whichever runs first allocates and the other finds the shape in place and leaves the first
 * one's samples intact. ComputeFaceBoundingBoxes prepares the box table that the mask step reads.
 */
#include "editing/mobile/pop_face_protection.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "editing/mobile/image_buffer_util.h"
#include "editing/mobile/log_message.h"
#include "pictorn_halide/pipelines.h"

namespace orvane_editing_mobile {

bool ShapePopImage(const buffer_t& input, PixelBytes* pop_image) {
  if (pop_image->width() == input.extent[0] && pop_image->height() == input.extent[1] &&
      pop_image->channels() == 4 && pop_image->buffer.elem_size == 1) {
    return true;
  }
  if (!pop_image->InitFromDimensions(input.extent[0], input.extent[1], 4, 1, 32)) {
    PICTORN_LOG_ERROR << "Failed to initialize output PixelBytes.";
    return false;
  }
  return true;
}

bool ComputeFaceBoundingBoxes(FaceBoundingBoxes* out, const orvane_editing_filters::EditListFaceData& face_data) {
  const auto& faces = face_data.compact_face_params();
  const int n = faces.size();
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Up to ten faces keep their input order; only a longer list is sorted and cut.
  if (n > kMaxProtectedFaces) {
    auto area = [&](int i) {
      const auto& b = faces[i].detector_bounding_box();
      // 32-bit products as stored; formed without overflow and wrapped.
      const uint32_t w = static_cast<uint32_t>(b.corner2().x()) - static_cast<uint32_t>(b.corner1().x());
      const uint32_t h = static_cast<uint32_t>(b.corner2().y()) - static_cast<uint32_t>(b.corner1().y());
      return static_cast<int32_t>(w * h);
    };
    // Largest first; the stable sort lets the earlier face win a tie for the last place.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return area(a) > area(b); });
    order.resize(kMaxProtectedFaces);
  }
  out->num_faces = std::min(n, kMaxProtectedFaces);
  // With no faces this stays the one-sample placeholder, which ComputeFaceProtectionMask
  // recognises by its shape.
  out->boxes = std::make_unique<PixelBytes>();
  if (out->num_faces == 0) return true;
  if (!out->boxes->InitFromDimensions(4, out->num_faces, 1, 4, 32)) {
    PICTORN_LOG_ERROR << "Failed to initialize PixelBytes.";
    return false;
  }
  const buffer_t& b = out->boxes->buffer;
  for (int i = 0; i < out->num_faces; ++i) {
    const auto& face = faces[order[i]];
    const float w = static_cast<float>(face.image_width()), h = static_cast<float>(face.image_height());
    const auto& box = face.detector_bounding_box();
    // Strides count samples, not bytes, so the offset is added after the cast to float.
    float* row = reinterpret_cast<float*>(b.host) + static_cast<size_t>(i) * b.stride[1];
    // A corner at x = 300 in a face image 1200 wide is stored as 0.25, which makes the table
    // independent of the working size.
    row[0] = static_cast<float>(box.corner1().x()) / w;
    row[1] = static_cast<float>(box.corner1().y()) / h;
    row[2] = static_cast<float>(box.corner2().x()) / w;
    row[3] = static_cast<float>(box.corner2().y()) / h;
  }
  return true;
}

bool GetBufferRGBChannels(const buffer_t& in, buffer_t* out) {
  if (in.extent[2] < 3) {
    PICTORN_LOG_ERROR << "Less than 3 channels in GetBufferRGBChannels.";
    return false;
  }
  *out = in;
  out->extent[2] = 3;
  return true;
}

bool GetBufferAlphaChannel(const buffer_t& in, buffer_t* out) {
  if (in.extent[2] != 4) {
    PICTORN_LOG_ERROR << "Number of channels != 4 in GetBufferAlphaChannel.";
    return false;
  }
  *out = in;
  out->extent[2] = 1;
  // The stride is in samples, hence the factor elem_size. With one-byte samples a channel stride
  // of 1 moves host by 3 bytes, a stride of 4096 by 12288.
  out->host += 3 * static_cast<int64_t>(in.stride[2]) * in.elem_size;
  return true;
}

bool ComputePopOnly(const buffer_t& input, bool use_structure_mask, int remapping_offset_from_top,
                    float strength, PixelBytes* pop_image) {
  if (!ShapePopImage(input, pop_image)) return false;
  buffer_t rgb;
  if (!GetBufferRGBChannels(pop_image->buffer, &rgb)) {
    PICTORN_LOG_ERROR << "Failed to get pop buffer.";
    return false;
  }
  // The pipeline takes a non-const descriptor, so it gets a local copy; the samples are still the
  // caller's.
  buffer_t image = input;
  if (pop_details(&image, use_structure_mask, remapping_offset_from_top, strength, &rgb) != 0) {
    PICTORN_LOG_ERROR << "Failed to compute pop image.";
    return false;
  }
  return true;
}

bool ComputeFaceProtectionMask(const buffer_t& input, const buffer_t& face_bounding_boxes, PixelBytes* pop_image) {
  if (!ShapePopImage(input, pop_image)) return false;
  buffer_t alpha;
  if (!GetBufferAlphaChannel(pop_image->buffer, &alpha)) {
    PICTORN_LOG_ERROR << "Failed to get face mask buffer.";
    return false;
  }
  // A real box table is four 4-byte samples wide. The placeholder has width 1 and one-byte
  // samples, so it falls through to the constant fill of 255.
  if (face_bounding_boxes.extent[0] == 4 && face_bounding_boxes.elem_size == 4) {
    buffer_t boxes = face_bounding_boxes;
    if (pop_face_protection_mask(input.extent[0], input.extent[1], &boxes, face_bounding_boxes.extent[1],
                                 &alpha) != 0) {
      PICTORN_LOG_ERROR << "Failed to compute face protection mask.";
      return false;
    }
    return true;
  }
  return FillBufferWithValue(pop_image->buffer, 255, 3);
}

bool ComputePopAndFaceProtectionMask(const buffer_t& input, bool use_structure_mask, int remapping_offset_from_top,
                                     float strength, const buffer_t& face_bounding_boxes, PixelBytes* pop_image) {
  if (!ComputePopOnly(input, use_structure_mask, remapping_offset_from_top, strength, pop_image)) {
    PICTORN_LOG_ERROR << "ComputePopOnly failed";
    return false;
  }
  return ComputeFaceProtectionMask(input, face_bounding_boxes, pop_image);
}

}  // namespace orvane_editing_mobile
