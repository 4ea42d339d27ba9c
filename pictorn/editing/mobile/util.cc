// The path this file's log records name.
#define PICTORN_LOG_SOURCE "orvane/editing/mobile/util"

#include "editing/mobile/util.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "editing/mobile/log_message.h"

namespace orvane_editing_mobile {

using orvane_editing_core::CompactFaceParams;
using orvane_editing_filters::EditListFaceData;
using FaceList = google::protobuf::RepeatedPtrField<CompactFaceParams>;

bool ComputeThumbnailSize(int width, int height, int requested_width, int requested_height, int* out_width,
                          int* out_height) {
  if (width == 0 || height == 0 || !out_width || !out_height) return false;
  if (requested_width == 0) requested_width = width;
  if (requested_height == 0) requested_height = height;
  // An unchanged size is returned exactly, without a trip through float arithmetic.
  if (requested_width == width && requested_height == height) {
    *out_width = width;
    *out_height = height;
    return true;
  }
  const float sx = std::min(static_cast<float>(requested_width) / static_cast<float>(width), 1.0f);
  const float sy = std::min(static_cast<float>(requested_height) / static_cast<float>(height), 1.0f);
  // The smaller ratio makes both sides fit. For 4000 x 3000 within 1000 x 1000 the ratios are 0.25
  // and 0.333, so 0.25 gives 1000 x 750.
  const float s = std::min(sx, sy);
  const int w = static_cast<int>(0.5f + static_cast<float>(width) * s);
  const int h = static_cast<int>(0.5f + static_cast<float>(height) * s);
  // Very thin images can end here: 5000 x 2 within 100 x 100 scales by 0.02, and 0.5 + 0.04
  // truncates to 0.
  if (w == 0 || h == 0) {
    PICTORN_LOG_ERROR << "ComputeThumbnailSize computed dimension as zero.";
    return false;
  }
  *out_width = w;
  *out_height = h;
  return true;
}

namespace {

// trunc(value * scale) within the int32 range (NaN becomes 0).
int32_t ScaledCoordinate(int32_t value, double scale) {
  const double v = std::trunc(static_cast<double>(value) * scale);
  // NaN compares false with both limits, so it has to be caught before the cast. It arises when a
  // coordinate of 0 meets an infinite scale.
  if (std::isnan(v)) return 0;
  // Converting an out-of-range double to int32 is undefined, so the value is limited first.
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

void ScalePoint(double sx, double sy, CompactFaceParams::Point* p) {
  p->set_x(ScaledCoordinate(p->x(), sx));
  p->set_y(ScaledCoordinate(p->y(), sy));
}

void ScaleBox(double sx, double sy, CompactFaceParams::BoundingBox* box) {
  ScalePoint(sx, sy, box->mutable_corner1());
  ScalePoint(sx, sy, box->mutable_corner2());
}

}  // namespace

bool ScaleCompactFaceParams(int new_width, int new_height, CompactFaceParams* face) {
  if (!face) return false;
  // The factors must be taken before the setters below overwrite the old size. From width 1200 to
  // 600 the factor is 0.5, and x = 301 becomes 150.
  const double sx = static_cast<double>(new_width) / face->image_width();
  const double sy = static_cast<double>(new_height) / face->image_height();
  face->set_image_width(new_width);
  face->set_image_height(new_height);
  // The mutable accessor would create a missing box, hence the test; the detector box is scaled
  // without one and so is present afterwards in any case.
  if (face->has_bounding_box()) ScaleBox(sx, sy, face->mutable_bounding_box());
  ScaleBox(sx, sy, face->mutable_detector_bounding_box());
  for (auto& landmark : *face->mutable_landmarks()) ScalePoint(sx, sy, landmark.mutable_point());
  for (auto& landmark : *face->mutable_extended_landmarks()) ScalePoint(sx, sy, landmark.mutable_point());
  return true;
}

bool ScaleFaces(const FaceList& faces, int new_width, int new_height, FaceList* new_faces) {
  if (!new_faces) {
    // The face scaling functions are known by a path of their own.
    LogMessage("orvane/editing/auto_enhance/halide/face_util", __LINE__, "native", kLogError).stream()
        << "ScaleFaces: new_faces is NULL";
    return false;
  }
  new_faces->Reserve(new_faces->size() + faces.size());
  for (const CompactFaceParams& face : faces) {
    // A zero side would make the scale a division by zero. Such faces are dropped, so positions in
    // the result may not match those in the input.
    if (face.image_width() == 0 || face.image_height() == 0) continue;
    CompactFaceParams copy(face);
    ScaleCompactFaceParams(new_width, new_height, &copy);
    *new_faces->Add() = std::move(copy);
  }
  return true;
}

bool ScaleFaceData(const EditListFaceData& source, int new_width, int new_height,
                   EditListFaceData* destination) {
  // This path copies the whole message, so without faces the destination keeps the source's image
  // size, not the requested one.
  if (source.compact_face_params().empty() ||
      (source.image_width() == new_width && source.image_height() == new_height)) {
    if (destination != &source) destination->CopyFrom(source);
    return true;
  }
  // Has to come before the clearing below, which would otherwise erase the very faces about to be
  // read.
  if (destination == &source) {
    PICTORN_LOG_ERROR << "ScaleFaceData must use two different face data objects";
    return false;
  }
  destination->clear_compact_face_params();
  // Only the compact records are rebuilt; face_params stays empty after scaling.
  destination->clear_face_params();
  if (!ScaleFaces(source.compact_face_params(), new_width, new_height,
                  destination->mutable_compact_face_params())) {
    PICTORN_LOG_ERROR << "ScaleFaces failed";
    return false;
  }
  // Recorded only after success; a later call for the same size then takes the plain copy path.
  destination->set_image_width(new_width);
  destination->set_image_height(new_height);
  return true;
}

}  // namespace orvane_editing_mobile
