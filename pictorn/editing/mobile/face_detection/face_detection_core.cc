/*
 * Loads toolkit modules from memory and runs them in turn on one shared carrier, collecting a
 * record for each face. Initialize has to succeed before DetectOrTrack. Each module's output
 * replaces the carrier's content, so every reading belongs to the module that ran last, and the
 * order of the steps matters. The face box does not come from the toolkit: a mean face is fitted
 * to the landmarks and a box is laid around its projected centre.
 */
#include "editing/mobile/face_detection/face_detection_core.h"

#include <cmath>
#include <mutex>

#include "editing/mobile/log_message.h"
#include "vtk/vtk_DCR.h"
#include "vtk/vtk_GeneralModule.h"
#include "vtk/vtk_Init.h"

namespace orvane_editing_mobile {

using orvane_editing_core::CompactFaceParams;
using orvane_editing_core::CompactFaceParams_BoundingBox;

// The order follows the classifier blobs, and RunClassifiers compares these exact strings. A name
// without a branch there makes detection fail once its module is loaded.
const char* const kClassifierNames[18] = {"age",         "joy",          "sorrow",        "anger",     "surprise",
                                          "glasses",     "dark_glasses", "female",        "beard",     "mouth_open",
                                          "eyes_closed", "frontal_gaze", "under_exposed", "blurred",   "headwear",
                                          "long_hair",   "non_human",    "quality"};

namespace {

// These nodes go into the record and into the box fit. The extended ones below go into the record
// only, so model points 240 and 241 play no part in the fit when DetectOrTrack calls it.
constexpr int kLandmarkNodeIds[] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 45};
constexpr int kExtendedLandmarkNodeIds[] = {43,  44,  200, 220, 221, 222, 223, 224, 225, 226,
                                            227, 300, 302, 240, 241, 312, 314, 315, 316};

struct ModelPoint {
  int id;
  double x, y, z;
};
// Points 304 and 305 repeat the coordinates of 0 and 1; a landmark map holding both pairs counts
// those positions twice in the fit.
constexpr ModelPoint kFaceModel[] = {
    {0, -1, -0.9704, -0.1984},      {1, 1, -0.9704, -0.1984},       {2, -1.6557, -1.4325, -0.0306},
    {3, -0.5152, -1.4235, -0.6225}, {4, 0.5152, -1.4235, -0.6225},  {5, 1.6557, -1.4325, -0.0306},
    {6, 0, -1.0404, -0.6474},       {9, 0, 0.1801, -1.2607},        {10, 0, 0.973, -0.756},
    {11, 0, 1.5332, -0.6056},       {12, -0.775, 1.2143, -0.2015},  {13, 0.775, 1.2143, -0.2015},
    {45, 0, 1.2112, -0.5823},       {240, -2.2349, 0.0892, 2.2298}, {241, 2.2336, 0.0892, 2.2298},
    {304, -1, -0.9704, -0.1984},    {305, 1, -0.9704, -0.1984},
};
// Equals the x distance between points 0 and 1, from -1 to 1.
constexpr double kModelWidth = 2.0;
constexpr double kModelCentre[3] = {0.0, 0.0, 1.6};

constexpr float kTopMargin = 2.2f;
constexpr float kOtherMargins = 1.66f;

// Shared by all detectors in the process, so vtk_init completes once even when several threads
// initialize detectors.
std::once_flag toolkit_once;

// Rounds halves away from zero into the int32 range.
int32_t RoundToInt(double v) {
  // NaN is the one value unequal to itself. It would pass both range tests below and reach a cast
  // with undefined behaviour.
  if (!(v == v)) return 0;
  const double r = std::round(v);
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

std::unique_ptr<vtk_GeneralModule> LoadModule(const std::vector<uint8_t>& blob) {
  if (blob.empty()) return nullptr;
  auto module = std::make_unique<vtk_GeneralModule>();
  module->read(blob.data(), blob.size());
  return module;
}

// Appends a landmark (made by `add` for its node id) for every node of `ids`
// the carrier holds: the position rounded, with the raw one when asked.
// `found`, when given, receives (x, y, 0) under each node id.
template <size_t N, typename Add>
void ReadLandmarks(const vtk_DCR& carrier, const int (&ids)[N], bool store_3d,
                   std::map<int, std::array<float, 3>>* found, Add add) {
  for (int id : ids) {
    float x = 0, y = 0, z = 0;
    // A node the carrier lacks adds no entry, so readers have to go by a landmark's type, not by
    // its index.
    if (!carrier.getNodePosition(id, &x, &y, &z)) continue;
    auto* landmark = add(id);
    landmark->mutable_point()->set_x(RoundToInt(x));
    landmark->mutable_point()->set_y(RoundToInt(y));
    if (store_3d) {
      landmark->mutable_point3f()->set_x(x);
      landmark->mutable_point3f()->set_y(y);
      landmark->mutable_point3f()->set_z(z);
    }
    // The fit gets the unrounded position; z is dropped because the fit targets the image plane.
    if (found) (*found)[id] = {x, y, 0.0f};
  }
}

}  // namespace

FaceDetector::FaceDetector() = default;

// Defined here because the header only forward-declares the toolkit types, which unique_ptr needs
// complete to delete. The modules are released before the carrier.
FaceDetector::~FaceDetector() {
  classifiers_.clear();
  relator_.reset();
  converter_.reset();
  landmarker_.reset();
  face_finder_.reset();
  carrier_.reset();
}

void FaceDetector::Initialize(const FaceModuleData& modules, const FaceDetectorOptions& options) {
  std::call_once(toolkit_once, [] { vtk_init(); });
  // Cleared first, so that a missing finder or an exception while loading leaves a detector that
  // refuses to run, even if it worked before.
  initialized_ = false;
  options_ = options;
  carrier_ = std::make_unique<vtk_DCR>();
  classifiers_.clear();
  relator_.reset();
  converter_.reset();
  landmarker_.reset();
  face_finder_.reset();

  // The only module that is required. The others may stay null, and the steps that use them are
  // then skipped or, for templates, refused.
  face_finder_ = LoadModule(modules.blobs[FaceModuleData::kFaceFinder]);
  if (!face_finder_) {
    PICTORN_LOG_ERROR << "Face detection not possible due to missing face module.";
    return;
  }
  landmarker_ = LoadModule(modules.blobs[FaceModuleData::kLandmarker]);
  converter_ = LoadModule(modules.blobs[FaceModuleData::kConverter]);
  const std::vector<uint8_t>& relator = modules.blobs[FaceModuleData::kRelator];
  if (!relator.empty()) {
    relator_ = std::make_unique<vtk_Relator>();
    relator_->read(relator.data(), relator.size());
  }
  for (int i = 0; i < 18; ++i) {
    // A missing classifier is kept as a null entry. The map sorts by name, so classifiers run in
    // alphabetical order, not in blob order.
    classifiers_[kClassifierNames[i]] = LoadModule(modules.blobs[FaceModuleData::kFirstClassifier + i]);
  }

  if (face_finder_->canExecute("set range")) {
    // The upper limit is raised to the lower one if needed: 20 and 10 become 20 and 20.
    const float range[2] = {options_.min_range, std::max(options_.min_range, options_.max_range)};
    face_finder_->execute("set range", range);
  }
  if (face_finder_->canExecute("set roll")) face_finder_->execute("set roll", &options_.max_roll);
  // Track ids are reported only if the finder accepts both tracking settings; otherwise each face
  // gets -1.
  track_ids_available_ = face_finder_->canExecute("set quality") && face_finder_->canExecute("set smoothness");
  if (track_ids_available_) {
    face_finder_->execute("set quality", &options_.tracker_quality);
    face_finder_->execute("set smoothness", &options_.tracker_smoothness);
  }
  initialized_ = true;
}

// Finding no face is a success with empty outputs. An uninitialized detector returns before
// clearing the outputs, and a classifier failure can leave the faces collected so far in them.
bool FaceDetector::DetectOrTrack(const uint8_t* rgb, int width, int height, double acquisition_time,
                                 std::vector<CompactFaceParams>* faces, std::vector<int32_t>* track_ids,
                                 std::vector<std::unique_ptr<std::vector<uint8_t>>>* templates) {
  if (!initialized_) {
    PICTORN_LOG_ERROR << "FaceDetector not initialized. Cannot detect or track faces.";
    return false;
  }
  faces->clear();
  if (track_ids) track_ids->clear();
  if (templates) {
    templates->clear();
    if (!converter_) {
      PICTORN_LOG_ERROR << "Converter module not initialized but templates requested.";
      return false;
    }
  }
  vtk_DCR& carrier = *carrier_;
  carrier.putImage(rgb, width, height, vtk_RGB_BYTE);
  carrier.acquisitionTime(acquisition_time);
  carrier >> *face_finder_;

  for (;;) {
    // Each call to out() fetches the next face. A result that is not approved ends the loop, while
    // a low confidence skips just that face.
    carrier = face_finder_->out();
    if (!carrier.approved()) break;
    if (carrier.confidence() < options_.min_face_confidence) continue;

    CompactFaceParams face;
    float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    carrier.boundingBox(xmin, ymin, xmax, ymax);
    auto* detector_box = face.mutable_detector_bounding_box();
    // Limits the corners to valid pixel indices: at width 640, -3.2 becomes 0 and 700 becomes 639.
    // The inner max keeps the bounds of std::clamp in order when a side is 0.
    detector_box->mutable_corner1()->set_x(std::clamp(RoundToInt(xmin), 0, std::max(width - 1, 0)));
    detector_box->mutable_corner1()->set_y(std::clamp(RoundToInt(ymin), 0, std::max(height - 1, 0)));
    detector_box->mutable_corner2()->set_x(std::clamp(RoundToInt(xmax), 0, std::max(width - 1, 0)));
    detector_box->mutable_corner2()->set_y(std::clamp(RoundToInt(ymax), 0, std::max(height - 1, 0)));
    // Has to be read before the landmarker runs, since its output replaces the finder's
    // confidence.
    face.set_detection_confidence(carrier.confidence());

    if (landmarker_) {
      carrier >> *landmarker_;
      carrier = landmarker_->out();
      // confidence() now means the landmarker's. A face that fails this test is kept, but without
      // landmarks and with bounding_box unset; only the detector box remains.
      if (carrier.approved() && carrier.confidence() >= options_.min_landmark_confidence) {
        std::map<int, std::array<float, 3>> found;
        ReadLandmarks(carrier, kLandmarkNodeIds, options_.store_3d_landmarks, &found, [&face](int id) {
          auto* landmark = face.add_landmarks();
          landmark->set_type(static_cast<CompactFaceParams::LandmarkType>(id));
          return landmark;
        });
        ReadLandmarks(carrier, kExtendedLandmarkNodeIds, options_.store_3d_landmarks, nullptr, [&face](int id) {
          auto* landmark = face.add_extended_landmarks();
          landmark->set_type(static_cast<CompactFaceParams::ExtendedLandmarkType>(id));
          return landmark;
        });
        face.set_landmark_confidence(carrier.confidence());
        // Too few landmarks, or landmarks the model cannot be fitted to (all
        // on one plane of the model): the finder's box stands in.
        if (found.size() < 3 || !ComputeFaceBoxFromLandmarks(found, kTopMargin, kOtherMargins, kOtherMargins,
                                                             kOtherMargins, face.mutable_bounding_box())) {
          *face.mutable_bounding_box() = face.detector_bounding_box();
        }
      }
    }

    float tilt = 0, pan = 0, roll = 0;
    // Reads the landmarker's output if that module ran, otherwise the finder's. Without angles the
    // face is still kept.
    if (carrier.getPoseAngles(tilt, pan, roll)) {
      face.set_tilt_angle(tilt);
      face.set_pan_angle(pan);
      face.set_roll_angle(roll);
    } else {
      PICTORN_LOG_ERROR << "FaceDetector: getPoseAngles() failed.";
    }

    if (!RunClassifiers(&face)) {
      PICTORN_LOG_ERROR << "Failure when running classifiers.";
      return false;
    }

    if (templates) {
      carrier >> *converter_;
      carrier = converter_->out();
      if (!carrier.approved()) {
        PICTORN_LOG_ERROR << "Failed to get template for this face. Skipping face.";
        // Nothing has been appended for this face yet, so skipping it here keeps faces, track ids
        // and templates parallel.
        continue;
      }
      const size_t size = carrier.templateSize();
      auto bytes = std::make_unique<std::vector<uint8_t>>(size, 0);
      carrier.getTemplate(bytes->data(), bytes->size());
      templates->push_back(std::move(bytes));
    }
    if (track_ids) track_ids->push_back(track_ids_available_ ? carrier.trackID() : -1);
    face.set_image_width(width);
    face.set_image_height(height);
    faces->push_back(std::move(face));
  }
  return true;
}

// Expects the carrier to hold the current face, as DetectOrTrack leaves it. Each classifier
// receives the output of the one before; one that is not approved leaves its field unset.
bool FaceDetector::RunClassifiers(CompactFaceParams* face) {
  vtk_DCR& carrier = *carrier_;
  for (auto& [name, module] : classifiers_) {
    if (!module) continue;
    carrier >> *module;
    carrier = module->out();
    if (!carrier.approved()) continue;
    // Age has its own accessor; the other scores are the carrier's confidence.
    const float v = name == "age" ? 0.0f : carrier.confidence();
    if (name == "age") face->set_age(carrier.age());
    else if (name == "joy") face->set_joy(v);
    else if (name == "sorrow") face->set_sorrow(v);
    else if (name == "anger") face->set_anger(v);
    else if (name == "surprise") face->set_surprise(v);
    else if (name == "glasses") face->set_glasses(v);
    else if (name == "dark_glasses") face->set_dark_glasses(v);
    else if (name == "female") face->set_female(v);
    else if (name == "beard") face->set_beard(v);
    else if (name == "mouth_open") face->set_mouth_open(v);
    else if (name == "eyes_closed") face->set_eyes_closed(v);
    else if (name == "frontal_gaze") face->set_frontal_gaze(v);
    else if (name == "under_exposed") face->set_under_exposed(v);
    else if (name == "blurred") face->set_blurred(v);
    else if (name == "headwear") face->set_headwear(v);
    else if (name == "long_hair") face->set_long_hair(v);
    else if (name == "non_human") face->set_non_human(v);
    else if (name == "quality") face->set_quality(v);
    else {
      PICTORN_LOG_ERROR << "Unknown classifier: " << name;
      return false;
    }
  }
  return true;
}

// Finds the 3 x 3 matrix P and the offset that best map model points to landmarks, as P = N M^-1
// over centred coordinates, then projects the model centre and measures the scale from P.
bool ComputeFaceBoxFromLandmarks(const std::map<int, std::array<float, 3>>& landmarks, float top, float bottom,
                                 float left, float right, CompactFaceParams_BoundingBox* box) {
  // a[i] and b[i] are the same point in the model and in the image. Ids on one side only are
  // ignored, and the landmark's z is replaced by 0.
  std::vector<std::array<double, 3>> a, b;
  for (const ModelPoint& m : kFaceModel) {
    auto it = landmarks.find(m.id);
    if (it == landmarks.end()) continue;
    a.push_back({m.x, m.y, m.z});
    b.push_back({it->second[0], it->second[1], 0.0});
  }
  if (a.size() < 3) return false;
  double ca[3] = {0, 0, 0}, cb[3] = {0, 0, 0};
  for (size_t i = 0; i < a.size(); ++i) {
    for (int k = 0; k < 3; ++k) {
      ca[k] += a[i][k];
      cb[k] += b[i][k];
    }
  }
  for (int k = 0; k < 3; ++k) {
    ca[k] /= static_cast<double>(a.size());
    cb[k] /= static_cast<double>(a.size());
  }
  // Subtracting both means removes the translation from the problem. M sums the products of model
  // offsets with themselves, N those of image offsets with model offsets.
  double m[3][3] = {}, n[3][3] = {};
  for (size_t i = 0; i < a.size(); ++i) {
    double da[3], db[3];
    for (int k = 0; k < 3; ++k) {
      da[k] = a[i][k] - ca[k];
      db[k] = b[i][k] - cb[k];
    }
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        m[r][c] += da[r] * da[c];
        n[r][c] += db[r] * da[c];
      }
    }
  }
  // M^-1 by cofactors.
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // Three model points, or points on one plane, leave M singular: no fit.
  double scale = 0.0;
  for (const auto& row : m) {
    for (double v : row) scale = std::max(scale, std::fabs(v));
  }
  // The determinant grows with the cube of the entries, so the limit does too and does not depend
  // on the model's units. M depends only on which model points matched, not on where the landmarks
  // lie.
  if (!(std::fabs(det) > 1e-9 * scale * scale * scale)) return false;
  double inv[3][3];
  inv[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  inv[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
  inv[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  inv[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
  inv[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  inv[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
  inv[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  inv[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
  inv[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  double p[3][3] = {};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      for (int k = 0; k < 3; ++k) p[r][c] += n[r][k] * inv[k][c];
    }
  }
  double centre[3];
  for (int r = 0; r < 3; ++r) {
    // Adds the translation back: the model centre is taken relative to the matched points' mean,
    // mapped by P and moved to the landmarks' mean.
    centre[r] = cb[r];
    for (int k = 0; k < 3; ++k) centre[r] += p[r][k] * (kModelCentre[k] - ca[k]);
  }
  // The length of a row is the number of pixels per model unit along that image axis. Turning the
  // head leaves it unchanged, as a rotation keeps row lengths.
  const double row0 = std::sqrt(p[0][0] * p[0][0] + p[0][1] * p[0][1] + p[0][2] * p[0][2]);
  const double row1 = std::sqrt(p[1][0] * p[1][0] + p[1][1] * p[1][1] + p[1][2] * p[1][2]);
  // Landmarks lying exactly at 50 times the model's x and y, with its origin at (320, 240), give
  // row lengths of 50 and s = 2 x 0.5 x 100 = 100. With the detector's margins the box runs from
  // (154, 20) to (486, 406).
  const double s = kModelWidth * 0.5 * (row0 + row1);
  // Unlike the detector box, this one is not limited to the image, so corners can be negative or
  // beyond its edges.
  box->mutable_corner1()->set_x(RoundToInt(centre[0] - left * s));
  box->mutable_corner1()->set_y(RoundToInt(centre[1] - top * s));
  box->mutable_corner2()->set_x(RoundToInt(centre[0] + right * s));
  box->mutable_corner2()->set_y(RoundToInt(centre[1] + bottom * s));
  return true;
}

}  // namespace orvane_editing_mobile
