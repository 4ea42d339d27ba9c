// A scripted stand-in of the vision library's toolkit layer, linked in place
// of the toolkit until the vision library provides it. It answers exactly the
// toolkit operations the face detector uses (vtk_init; vtk_DCR putImage,
// acquisitionTime, approved, confidence, age, trackID, boundingBox,
// getNodePosition, getPoseAngles, templateSize, getTemplate; feeding a
// carrier to a module and taking its output; canExecute / execute;
// vtk_GeneralModule::read; vtk_Relator::read; vtk_Error), under the toolkit's
// own names, so the detector does not change when the real toolkit arrives.
//
// A module blob is a small text script instead of a serialized module:
//
//   module finder | landmarker | converter | relator | classifier <name>
//   answers set_range set_roll set_quality set_smoothness   (commands it knows)
//   throw read | input                 (that call raises vtk_Error)
//   face <key values>...               (finder only: one face per line)
//
// Face keys: box x0 y0 x1 y1, confidence c, track n, node id x y z (repeated),
// pose tilt pan roll, landmarker c (the landmarker's confidence, default 1),
// landmarker_rejects, class <name> v, class_rejects <name>, age v,
// template n (bytes), template_rejects. The finder hands out the faces in
// order; every other module reads what the finder's script says about the
// face in the carrier. Faces are found only in colour images.
#ifndef PICTORN_SCRIPTED_TOOLKIT_H_
#define PICTORN_SCRIPTED_TOOLKIT_H_

#include <array>
#include <cstdint>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vtk/vtk_DCR.h"
#include "vtk/vtk_GeneralModule.h"
#include "vtk/vtk_Init.h"

namespace pictorn_scripted_toolkit {

struct ScriptedFace {
  bool has_box = false;
  float box[4] = {0, 0, 0, 0};
  float confidence = 1.0f;
  int32_t track = 0;
  std::map<int, std::array<float, 3>> nodes;
  bool has_pose = false;
  float pose[3] = {0, 0, 0};
  float landmarker_confidence = 1.0f;
  bool landmarker_rejects = false;
  std::map<std::string, float> classes;
  std::set<std::string> class_rejects;
  bool has_age = false;
  float age = 0.0f;
  int template_size = 0;
  bool template_rejects = false;
};

struct Script {
  std::string role;  // finder, landmarker, converter, relator, classifier
  std::string name;  // of a classifier
  std::set<std::string> answers;
  std::set<std::string> throws;
  std::vector<std::shared_ptr<const ScriptedFace>> faces;
};

// The blob of a script.
std::vector<uint8_t> Blob(const std::string& script);
// How often the toolkit really initialised (at most once per process).
int InitCount();
// The commands executed since the last call, as "set range 20 1000".
std::vector<std::string> TakeCommands();

}  // namespace pictorn_scripted_toolkit

#endif  // PICTORN_SCRIPTED_TOOLKIT_H_
