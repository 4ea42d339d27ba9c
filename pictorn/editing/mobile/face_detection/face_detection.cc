/*
 * Turns the caller's image into a packed RGB copy whose longer side is the requested size, runs a
 * detector built for this one call on it and stores the faces found. The public function checks
 * its input first, then calls the inner one and turns toolkit and allocation exceptions into
 * false. The overload for a single model wraps it as the face finder and takes the same path.
 */
#include "editing/mobile/face_detection/face_detection.h"

#include <new>

#include "editing/mobile/estimators.h"
#include "editing/mobile/image_buffer_util.h"
#include "editing/mobile/log_message.h"
#include "pictorn_halide/pipelines.h"
#include "vtk/vtk_Error.h"

namespace orvane_editing_mobile {

namespace {

bool Detect(const FaceModuleData& modules, const buffer_t& image, int max_dimension,
            const FaceDetectorOptions& options, orvane_editing_filters::EditListFaceData* face_data) {
  const int width = image.extent[0], height = image.extent[1];
  int w = 0, h = 0;
  // A square image takes this branch too. The shorter side is truncated: 2000 x 1001 at
  // max_dimension 500 gives a factor of 0.25 and 500 x 250.
  if (width <= height) {
    h = max_dimension;
    w = static_cast<int>(static_cast<float>(width) * (static_cast<float>(max_dimension) / static_cast<float>(height)));
  } else {
    w = max_dimension;
    h = static_cast<int>(static_cast<float>(height) * (static_cast<float>(max_dimension) / static_cast<float>(width)));
  }
  std::vector<uint8_t> rgb;
  try {
    rgb.assign(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 3, 0);
  } catch (const std::bad_alloc&) {
    PICTORN_LOG_ERROR << "FillInFaceData: face_detection_rgb allocation failed.";
    return false;
  }
  buffer_t out;
  std::memset(&out, 0, sizeof(out));
  // Interleaved layout without row padding, the form DetectOrTrack reads.
  out.host = rgb.data();
  out.extent[0] = w;
  out.extent[1] = h;
  out.extent[2] = 3;
  out.stride[0] = 3;
  out.stride[1] = 3 * w;
  out.stride[2] = 1;
  out.elem_size = 1;
  buffer_t in = image;
  // Changes only the local header, so a fourth channel is left out and the caller's buffer_t keeps
  // its extent.
  in.extent[2] = 3;
  const bool resized = (w == width && h == height)
                           ? CopyHalideBuffer(in, out)
                           : resize_image_bilinear(&in, width, height, 3, w, h, 3, &out) == 0;
  if (!resized) {
    PICTORN_LOG_ERROR << "FillInFaceData: ResizeBilinear failed.";
    return false;
  }
  std::vector<orvane_editing_core::CompactFaceParams> faces;
  FaceDetector detector;
  // Initialize returns nothing; a missing face finder shows up as DetectOrTrack returning false.
  detector.Initialize(modules, options);
  if (!detector.DetectOrTrack(rgb.data(), w, h, 0.0, &faces, nullptr, nullptr)) {
    PICTORN_LOG_ERROR << "Face detector failed.";
    return false;
  }
  // Written only after detection succeeded. The size stored is that of the resized image, because
  // the face coordinates refer to it.
  face_data->Clear();
  face_data->set_image_width(w);
  face_data->set_image_height(h);
  for (const auto& face : faces) *face_data->add_compact_face_params() = face;
  return true;
}

}  // namespace

bool FillInFaceData(const FaceModuleData& modules, const buffer_t& image, int max_dimension,
                    const FaceDetectorOptions& options, orvane_editing_filters::EditListFaceData* face_data) {
  if (modules.blobs[FaceModuleData::kFaceFinder].empty() && modules.blobs[FaceModuleData::kLandmarker].empty()) {
    PICTORN_LOG_ERROR << "FillInFaceData: module_data is not valid.";
    return false;
  }
  if (image.extent[0] < 1 || image.extent[1] < 1) {
    PICTORN_LOG_ERROR << "FillInFaceData: image width or height is invalid.";
    return false;
  }
  // Errors of the toolkit (a damaged module, an unusable image) and a failed
  // allocation end the detection here rather than unwinding into the caller.
  try {
    return Detect(modules, image, max_dimension, options, face_data);
  } catch (const vtk_Error& error) {
    PICTORN_LOG_ERROR << "Face toolkit error: " << error.what();
  } catch (const std::bad_alloc&) {
    PICTORN_LOG_ERROR << "Face detection ran out of memory.";
  }
  PICTORN_LOG_ERROR << "Face detector failed.";
  return false;
}

// With only the finder present, faces get its box and pose but no landmarks, landmark-based box or
// classifier scores.
FaceModuleData FaceModulesFromModel(const std::vector<uint8_t>& model) {
  FaceModuleData modules;
  modules.blobs[FaceModuleData::kFaceFinder] = model;
  return modules;
}

bool FillInFaceData(const std::vector<uint8_t>& model, const buffer_t& low_res, int longer_side,
                    const FaceDetectorOptions& options, orvane_editing_filters::EditListFaceData* face_data) {
  return FillInFaceData(FaceModulesFromModel(model), low_res, longer_side, options, face_data);
}

}  // namespace orvane_editing_mobile
