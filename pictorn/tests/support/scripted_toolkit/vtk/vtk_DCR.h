// Scripted stand-in of the toolkit's data carrier (see scripted_toolkit.h).
#ifndef PICTORN_SCRIPTED_TOOLKIT_VTK_DCR_H_
#define PICTORN_SCRIPTED_TOOLKIT_VTK_DCR_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "vtk/vtk_Error.h"

enum vtk_ImageType { vtk_GRAY_BYTE = 0, vtk_RGB_BYTE = 1 };

namespace pictorn_scripted_toolkit {
struct ScriptedFace;
enum class Stage { kImage, kFinder, kLandmarker, kClassifier, kConverter };
}  // namespace pictorn_scripted_toolkit

// One image and the results of the module that ran last on it.
class vtk_DCR {
 public:
  vtk_DCR() = default;

  void putImage(const void* pixels, int width, int height, vtk_ImageType type);
  void acquisitionTime(double time) { time_ = time; }

  bool approved() const { return approved_; }
  float confidence() const { return confidence_; }
  float age() const;
  int32_t trackID() const;
  void boundingBox(float& xmin, float& ymin, float& xmax, float& ymax) const;
  bool getNodePosition(int node, float* x, float* y, float* z) const;
  bool getPoseAngles(float& tilt, float& pan, float& roll) const;
  size_t templateSize() const;
  void getTemplate(void* buffer, size_t size) const;

  // Scripted state, set by the modules.
  int width_ = 0, height_ = 0;
  bool colour_ = false;
  double time_ = 0.0;
  bool approved_ = false;
  bool landmarked_ = false;
  float confidence_ = 0.0f;
  bool has_age_ = false;
  float age_ = 0.0f;
  pictorn_scripted_toolkit::Stage stage_ = pictorn_scripted_toolkit::Stage::kImage;
  std::shared_ptr<const pictorn_scripted_toolkit::ScriptedFace> face_;
};

#endif  // PICTORN_SCRIPTED_TOOLKIT_VTK_DCR_H_
