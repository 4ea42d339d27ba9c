/*
 * Plays the toolkit from text scripts: reading a module parses its blob into a Script, feeding it
 * a carrier stores a copy with the outcome its role gives, and out returns that copy. A finder
 * instead attaches its next scripted face at each out, and the later modules take their answers
 * from that face, never from pixels. A module must be read before input or out, or these throw.
 * Executed commands gather in one list for the whole process, which TakeCommands empties.
 */
#include "scripted_toolkit.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>

namespace pictorn_scripted_toolkit {
namespace {

// Guards commands, which the modules of all threads share.
std::mutex commands_mutex;
std::vector<std::string> commands;
std::atomic<int> init_count{0};
std::once_flag init_once;

// Reads one keyword per line, skipping blank lines and lines that start with '#'. An unknown
// keyword throws, so a misspelt script fails at once instead of playing a different scene.
std::shared_ptr<Script> Parse(const void* data, size_t size) {
  if (!data || size == 0) throw vtk_Error("invalid module data (%zu bytes)", size);
  std::istringstream in(std::string(static_cast<const char*>(data), size));
  auto script = std::make_shared<Script>();
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    if (!(words >> key) || key[0] == '#') continue;
    if (key == "module") {
      words >> script->role;
      if (script->role == "classifier") words >> script->name;
    } else if (key == "answers") {
      for (std::string w; words >> w;) {
        // Words are split at whitespace, so a command is scripted with underscores: "set_range" is
        // stored as "set range", the form that canExecute looks up.
        for (char& c : w) c = c == '_' ? ' ' : c;
        script->answers.insert(w);
      }
    } else if (key == "throw") {
      for (std::string w; words >> w;) script->throws.insert(w);
    } else if (key == "face") {
      auto face = std::make_shared<ScriptedFace>();
      // The keys of a face may come in any order, as each one takes its own values off the line. A
      // repeated node id or class name replaces the earlier value.
      for (std::string k; words >> k;) {
        if (k == "box") {
          face->has_box = true;
          words >> face->box[0] >> face->box[1] >> face->box[2] >> face->box[3];
        } else if (k == "confidence") {
          words >> face->confidence;
        } else if (k == "track") {
          words >> face->track;
        } else if (k == "node") {
          int id = 0;
          std::array<float, 3> p{};
          words >> id >> p[0] >> p[1] >> p[2];
          face->nodes[id] = p;
        } else if (k == "pose") {
          face->has_pose = true;
          words >> face->pose[0] >> face->pose[1] >> face->pose[2];
        } else if (k == "landmarker") {
          words >> face->landmarker_confidence;
        } else if (k == "landmarker_rejects") {
          face->landmarker_rejects = true;
        } else if (k == "class") {
          std::string name;
          float v = 0.0f;
          words >> name >> v;
          face->classes[name] = v;
        } else if (k == "class_rejects") {
          std::string name;
          words >> name;
          face->class_rejects.insert(name);
        } else if (k == "age") {
          face->has_age = true;
          words >> face->age;
        } else if (k == "template") {
          words >> face->template_size;
        } else if (k == "template_rejects") {
          face->template_rejects = true;
        } else {
          throw vtk_Error("unknown face key '%s'", k.c_str());
        }
      }
      script->faces.push_back(face);
    } else {
      throw vtk_Error("unknown script line '%s'", line.c_str());
    }
  }
  if (script->role.empty()) throw vtk_Error("data is not a module");
  // Tested last, so a malformed script reports its own error rather than the scripted one.
  if (script->throws.count("read")) throw vtk_Error("scripted failure of read");
  return script;
}

}  // namespace

std::vector<uint8_t> Blob(const std::string& script) { return std::vector<uint8_t>(script.begin(), script.end()); }

int InitCount() { return init_count.load(); }

std::vector<std::string> TakeCommands() {
  std::lock_guard<std::mutex> lock(commands_mutex);
  std::vector<std::string> out;
  // The swap under the lock hands over the list and leaves an empty one, so no command is returned
  // twice or lost between two calls.
  out.swap(commands);
  return out;
}

}  // namespace pictorn_scripted_toolkit

using pictorn_scripted_toolkit::Stage;

vtk_Error::vtk_Error(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Cuts the message to 511 characters and the terminator, however long the arguments are.
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  message_ = text;
}

void vtk_init() {
  std::call_once(pictorn_scripted_toolkit::init_once, [] { ++pictorn_scripted_toolkit::init_count; });
}

// A new image resets the whole carrier, time and face included, so acquisitionTime has to be
// called after putImage. Both checks come before the reset, so a refused image leaves the carrier
// as it was.
void vtk_DCR::putImage(const void*, int width, int height, vtk_ImageType type) {
  if (type != vtk_GRAY_BYTE && type != vtk_RGB_BYTE) throw vtk_Error("invalid type value '%i'", static_cast<int>(type));
  // Widened before multiplying, as the product can exceed an int: 30000 x 30000 in colour is
  // 2,700,000,000 bytes, which is over the limit of 2,147,483,648 and throws.
  const int64_t bytes = static_cast<int64_t>(width) * height * (type == vtk_RGB_BYTE ? 3 : 1);
  if (bytes > (int64_t{1} << 31)) throw vtk_Error("image of %lld bytes is too large", static_cast<long long>(bytes));
  *this = vtk_DCR();
  width_ = width;
  height_ = height;
  colour_ = type == vtk_RGB_BYTE;
}

float vtk_DCR::age() const {
  if (!has_age_) throw vtk_Error("Data Carrier does not contain an age value.");
  return age_;
}

// Without a face the answer is 0, the same as for a face whose script names no track.
int32_t vtk_DCR::trackID() const { return face_ ? face_->track : 0; }

void vtk_DCR::boundingBox(float& xmin, float& ymin, float& xmax, float& ymax) const {
  if (!face_ || !face_->has_box) throw vtk_Error("No bounding box information available in data carrier.");
  xmin = face_->box[0];
  ymin = face_->box[1];
  xmax = face_->box[2];
  ymax = face_->box[3];
}

// Positions are given only after a landmarker has approved the face, even though the script knows
// them from the start. Null pointers skip a coordinate, and on false nothing is written.
bool vtk_DCR::getNodePosition(int node, float* x, float* y, float* z) const {
  if (!face_ || !landmarked_) return false;
  auto it = face_->nodes.find(node);
  if (it == face_->nodes.end()) return false;
  if (x) *x = it->second[0];
  if (y) *y = it->second[1];
  if (z) *z = it->second[2];
  return true;
}

bool vtk_DCR::getPoseAngles(float& tilt, float& pan, float& roll) const {
  if (!face_ || !face_->has_pose) return false;
  tilt = face_->pose[0];
  pan = face_->pose[1];
  roll = face_->pose[2];
  return true;
}

size_t vtk_DCR::templateSize() const {
  // The converter has to be the last module that ran: a landmarker or classifier run on the
  // carrier afterwards moves stage_ on, and the template is gone.
  if (!face_ || stage_ != Stage::kConverter || !approved_) throw vtk_Error("No template available.");
  return static_cast<size_t>(face_->template_size);
}

void vtk_DCR::getTemplate(void* buffer, size_t size) const {
  const size_t needed = templateSize();
  if (size < needed) throw vtk_Error("template buffer of %zu bytes is too small", size);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  // The bytes count up from 0 and wrap after 255, so a template of 300 bytes ends with 43.
  for (size_t i = 0; i < needed; ++i) out[i] = static_cast<uint8_t>(i);
}

vtk_Module::~vtk_Module() = default;

bool vtk_Module::canExecute(const char* command) const { return script_ && script_->answers.count(command) > 0; }

void vtk_Module::execute(const char* command, const void* argument) {
  if (!canExecute(command)) throw vtk_Error("unknown command '%s'", command);
  // The argument must point to floats: two for "set range", one for any other command.
  const float* values = static_cast<const float*>(argument);
  std::ostringstream text;
  text << command << " " << values[0];
  if (std::strcmp(command, "set range") == 0) text << " " << values[1];
  std::lock_guard<std::mutex> lock(pictorn_scripted_toolkit::commands_mutex);
  pictorn_scripted_toolkit::commands.push_back(text.str());
}

void vtk_GeneralModule::read(const void* data, size_t size) {
  // Parse throws before the assignment, so a blob it refuses leaves the former script in place.
  script_ = pictorn_scripted_toolkit::Parse(data, size);
  if (script_->role == "relator") throw vtk_Error("a relator is not a general module");
}

void vtk_Relator::read(const void* data, size_t size) {
  script_ = pictorn_scripted_toolkit::Parse(data, size);
  if (script_->role != "relator") throw vtk_Error("data is not a relator module");
}

void vtk_GeneralModule::input(const vtk_DCR& carrier) {
  if (!script_) throw vtk_Error("module not loaded");
  if (script_->throws.count("input")) throw vtk_Error("scripted failure of the module");
  last_ = carrier;
  const auto& face = carrier.face_;
  const std::string& role = script_->role;
  if (role == "finder") {
    if (!carrier.colour_) throw vtk_Error("This module requires a color image.");
    // Each new image starts again at the first scripted face.
    next_face_ = 0;
    return;
  }
  // The approval of the module before is dropped first, so every path below that returns early, or
  // finds no face, leaves the carrier unapproved.
  last_.approved_ = false;
  if (!face) return;
  if (role == "landmarker") {
    last_.stage_ = Stage::kLandmarker;
    last_.approved_ = !face->landmarker_rejects;
    // A rejecting landmarker also withdraws the landmarks of an earlier one.
    last_.landmarked_ = last_.approved_;
    last_.confidence_ = face->landmarker_confidence;
  } else if (role == "classifier") {
    last_.stage_ = Stage::kClassifier;
    if (face->class_rejects.count(script_->name)) return;
    if (script_->name == "age") {
      last_.approved_ = face->has_age;
      last_.has_age_ = face->has_age;
      last_.age_ = face->age;
      return;
    }
    auto it = face->classes.find(script_->name);
    // A class the face does not list is not approved, and the confidence stays that of the module
    // before: after a finder's 0.9 it still reads 0.9.
    last_.approved_ = it != face->classes.end();
    if (last_.approved_) last_.confidence_ = it->second;
  } else if (role == "converter") {
    last_.stage_ = Stage::kConverter;
    last_.approved_ = !face->template_rejects && face->template_size > 0;
  }
}

vtk_DCR vtk_GeneralModule::out() {
  if (!script_) throw vtk_Error("module not loaded");
  // Other roles return the same result however often they are asked; only a finder moves on.
  if (script_->role != "finder") return last_;
  vtk_DCR result = last_;
  result.landmarked_ = false;
  result.has_age_ = false;
  result.stage_ = Stage::kFinder;
  // Past the last face the carrier comes back unapproved and without a face, which can end a
  // caller's loop. With two faces, calls one and two are approved and the third is not, nor any
  // later one until the next input.
  if (next_face_ >= script_->faces.size()) {
    result.approved_ = false;
    result.face_.reset();
    return result;
  }
  result.face_ = script_->faces[next_face_++];
  result.approved_ = true;
  result.confidence_ = result.face_->confidence;
  return result;
}
