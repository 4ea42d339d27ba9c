// The face detector over the vision library's toolkit layer: loads the
// processing modules from memory blobs, configures the face finder and turns
// each face it finds into a CompactFaceParams record (boxes, landmarks, pose,
// classifier scores).
#ifndef PICTORN_EDITING_MOBILE_FACE_DETECTION_FACE_DETECTION_CORE_H_
#define PICTORN_EDITING_MOBILE_FACE_DETECTION_FACE_DETECTION_CORE_H_

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "orvane/editing/core/compact_face_params.pb.h"

class vtk_DCR;
class vtk_GeneralModule;
class vtk_Relator;

namespace orvane_editing_mobile {

// The module blobs in their fixed order; an empty blob is a missing module.
struct FaceModuleData {
  static constexpr int kCount = 22;
  static constexpr int kFaceFinder = 0;
  static constexpr int kLandmarker = 1;
  static constexpr int kConverter = 2;
  static constexpr int kRelator = 3;
  static constexpr int kFirstClassifier = 4;
  std::array<std::vector<uint8_t>, kCount> blobs;
};

// The classifier of blob kFirstClassifier + i.
extern const char* const kClassifierNames[18];

struct FaceDetectorOptions {
  bool store_3d_landmarks = false;
  float min_face_confidence = 0.1f;
  float min_landmark_confidence = 0.1f;
  float min_range = 20.0f;
  float max_range = 1000.0f;
  float max_roll = 45.0f;
  float tracker_quality = 0.5f;
  float tracker_smoothness = 0.1f;
};

class FaceDetector {
 public:
  FaceDetector();
  ~FaceDetector();
  FaceDetector(const FaceDetector&) = delete;
  FaceDetector& operator=(const FaceDetector&) = delete;

  // (Re)loads every module; success shows in initialized(). Toolkit errors
  // (vtk_Error) pass to the caller.
  void Initialize(const FaceModuleData& modules, const FaceDetectorOptions& options);
  bool initialized() const { return initialized_; }

  // Faces of a tightly packed interleaved RGB image. track_ids and templates
  // are optional; the three outputs are parallel.
  bool DetectOrTrack(const uint8_t* rgb, int width, int height, double acquisition_time,
                     std::vector<orvane_editing_core::CompactFaceParams>* faces, std::vector<int32_t>* track_ids,
                     std::vector<std::unique_ptr<std::vector<uint8_t>>>* templates);

  bool RunClassifiers(orvane_editing_core::CompactFaceParams* face);

 private:
  bool initialized_ = false;
  bool track_ids_available_ = false;
  FaceDetectorOptions options_;
  std::unique_ptr<vtk_DCR> carrier_;
  std::unique_ptr<vtk_GeneralModule> face_finder_;
  std::unique_ptr<vtk_GeneralModule> landmarker_;
  std::unique_ptr<vtk_GeneralModule> converter_;
  std::unique_ptr<vtk_Relator> relator_;
  std::map<std::string, std::unique_ptr<vtk_GeneralModule>> classifiers_;
};

// Fits the 17-point mean face to the landmarks (node id -> x, y, z) by least
// squares and writes the face box with the given margins in multiples of the
// fitted scale. False, box untouched, with fewer than 3 matched points.
bool ComputeFaceBoxFromLandmarks(const std::map<int, std::array<float, 3>>& landmarks, float top, float bottom,
                                 float left, float right, orvane_editing_core::CompactFaceParams_BoundingBox* box);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_FACE_DETECTION_FACE_DETECTION_CORE_H_
