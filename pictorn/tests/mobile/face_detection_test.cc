/*
 * Checks face detection against short text scripts that stand in for trained modules: each script
 * states which faces, landmarks, scores and errors the toolkit reports. Modules turns script lines
 * into blobs and Detect runs them over a photo whose pixels are never set, so the expected values
 * follow from the script and the image size alone. Later tests drive FaceDetector and the landmark
 * fit directly, and LogCapture checks the messages of failed steps. The toolkit's command record
 * and its initialisation count are shared by the whole process, so a test that reads commands
 * first empties the record.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "editing/mobile/face_detection/face_detection.h"
#include "editing/mobile/pixel_bytes.h"
#include "log_capture.h"
#include "scripted_toolkit.h"

namespace orvane_editing_mobile {
namespace {

using orvane_editing_core::CompactFaceParams;
using orvane_editing_filters::EditListFaceData;
using pictorn_scripted_toolkit::Blob;

// The basic landmarks of the mean face seen from the front, scaled by 20 and
// centred at (100, 80): an exact fit puts the box centre at (100, 80) with a
// scale of 40.
const double kMeanFace[][3] = {{0, -1, -0.9704},     {1, 1, -0.9704},     {2, -1.6557, -1.4325},
                               {3, -0.5152, -1.4235}, {4, 0.5152, -1.4235}, {5, 1.6557, -1.4325},
                               {6, 0, -1.0404},       {9, 0, 0.1801},       {10, 0, 0.973},
                               {11, 0, 1.5332},       {12, -0.775, 1.2143}, {13, 0.775, 1.2143},
                               {45, 0, 1.2112}};

// Writes the first count points as node entries to be appended to a face line, hence the leading
// spaces. The id comes from the first column and not from the position: index 12 is node 45,
// placed at (100, 104.224).
std::string MeanFaceNodes(int count = 13) {
  std::ostringstream out;
  for (int i = 0; i < count; ++i) {
    out << " node " << kMeanFace[i][0] << " " << 100 + 20 * kMeanFace[i][1] << " " << 80 + 20 * kMeanFace[i][2]
        << " 0.5";
  }
  return out.str();
}

// The finder accepts only the range and roll commands here. With landmarker false that blob stays
// empty, which stands for a module that is not installed.
FaceModuleData Modules(const std::string& finder, bool landmarker = true) {
  FaceModuleData modules;
  modules.blobs[FaceModuleData::kFaceFinder] = Blob("module finder\nanswers set_range set_roll\n" + finder);
  if (landmarker) modules.blobs[FaceModuleData::kLandmarker] = Blob("module landmarker\n");
  return modules;
}

// Only the size matters to the scripted finder, so the pixels are left as allocated.
std::unique_ptr<PixelBytes> Photo(int w, int h) {
  auto image = std::make_unique<PixelBytes>();
  EXPECT_TRUE(image->InitFromDimensions(w, h, 3, 1));
  return image;
}

// A max_dimension of 0 means the longer side of the image, so by default the photo is not reduced.
EditListFaceData Detect(const FaceModuleData& modules, int w, int h, bool* ok, int max_dimension = 0) {
  auto image = Photo(w, h);
  EditListFaceData data;
  // The marker record lets a test tell a result that was replaced from one that a failed call left
  // alone.
  data.add_compact_face_params()->set_age(99);  // replaced on success
  *ok = FillInFaceData(modules, image->buffer, max_dimension ? max_dimension : std::max(w, h),
                       FaceDetectorOptions(), &data);
  return data;
}

// Finding no face counts as success: the marker record must be gone and the image size still
// filled in.
TEST(FaceDetection, NothingFoundClearsTheDataAndSetsTheSize) {
  bool ok = false;
  const EditListFaceData data = Detect(Modules(""), 64, 48, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(data.compact_face_params_size(), 0);
  EXPECT_EQ(data.image_width(), 64);
  EXPECT_EQ(data.image_height(), 48);
}

// The maximum applies to the longer side and the other follows in proportion: 300 x 400 with a
// maximum of 200 is halved to 150 x 200. The size is recorded both on the list and on each face.
TEST(FaceDetection, DetectionImageSize) {
  const struct {
    int w, h, max, dw, dh;
  } cases[] = {{300, 400, 400, 300, 400}, {300, 400, 200, 150, 200}, {400, 300, 200, 200, 150}, {7, 5, 7, 7, 5}};
  for (const auto& c : cases) {
    bool ok = false;
    const EditListFaceData data = Detect(Modules("face box 1 1 4 4\n"), c.w, c.h, &ok, c.max);
    ASSERT_TRUE(ok);
    EXPECT_EQ(data.image_width(), c.dw) << c.w << "x" << c.h << " max " << c.max;
    EXPECT_EQ(data.image_height(), c.dh);
    ASSERT_EQ(data.compact_face_params_size(), 1);
    EXPECT_EQ(data.compact_face_params(0).image_width(), c.dw);
  }
}

TEST(FaceDetection, DetectorBoxIsClampedAndTheLandmarkFitIsNot) {
  bool ok = false;
  const EditListFaceData data =
      Detect(Modules("face box -10.5 -3 150.5 40.49 confidence 0.9 pose 1 2 3 landmarker 0.7" + MeanFaceNodes() +
                     " node 240 1 1 0 node 43 10.4 11.6 2\n"),
             120, 90, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(data.compact_face_params_size(), 1);
  const CompactFaceParams& face = data.compact_face_params(0);
  EXPECT_EQ(face.detector_bounding_box().corner1().x(), 0);
  EXPECT_EQ(face.detector_bounding_box().corner1().y(), 0);
  // The last valid column is 120 - 1, so 150.5 is clamped to 119, while 40.49 lies inside the
  // image and is merely rounded to 40.
  EXPECT_EQ(face.detector_bounding_box().corner2().x(), 119);
  EXPECT_EQ(face.detector_bounding_box().corner2().y(), 40);
  EXPECT_FLOAT_EQ(face.detection_confidence(), 0.9f);
  // Mean face at scale 40 around (100, 80): margins 1.66 and 2.2 (top).
  EXPECT_EQ(face.bounding_box().corner1().x(), 34);
  // The fitted box may leave the 120 x 90 image. Its edges are 100 - 1.66 x 40 = 33.6, 80 - 2.2 x
  // 40 = -8, 100 + 66.4 = 166.4 and 80 + 66.4 = 146.4, each rounded.
  EXPECT_EQ(face.bounding_box().corner1().y(), -8);
  EXPECT_EQ(face.bounding_box().corner2().x(), 166);
  EXPECT_EQ(face.bounding_box().corner2().y(), 146);
  EXPECT_EQ(face.landmarks_size(), 13);
  EXPECT_EQ(face.landmarks(0).type(), 0);
  EXPECT_EQ(face.landmarks(12).type(), 45);
  EXPECT_EQ(face.landmarks(12).point().y(), 104);  // 80 + 20 x 1.2112, rounded
  // Raw positions are stored only when the options ask for them, and Detect uses the defaults.
  EXPECT_FALSE(face.landmarks(0).has_point3f());
  ASSERT_EQ(face.extended_landmarks_size(), 2);  // 43 then 240, in the extended order
  EXPECT_EQ(face.extended_landmarks(0).type(), 43);
  EXPECT_EQ(face.extended_landmarks(0).point().x(), 10);
  EXPECT_EQ(face.extended_landmarks(0).point().y(), 12);
  EXPECT_FLOAT_EQ(face.landmark_confidence(), 0.7f);
  // The script's pose lists three angles; the first comes out as tilt and the third as roll.
  EXPECT_FLOAT_EQ(face.roll_angle(), 3.0f);
  EXPECT_FLOAT_EQ(face.tilt_angle(), 1.0f);
}

// The face itself always survives, but with less in it. Too few points for a fit keep the
// landmarks and reuse the detector box; a rejected landmark step, a confidence below 0.1 or no
// landmarker at all leaves neither landmarks nor a bounding box. A confidence of exactly 0.1 still
// passes.
TEST(FaceDetection, LandmarkStepDegradesTheRecord) {
  const struct {
    std::string face;
    bool landmarker, has_box, box_is_detector;
    int landmarks;
  } cases[] = {
      {"face box 10 10 30 30" + MeanFaceNodes(2), true, true, true, 2},
      {"face box 10 10 30 30" + MeanFaceNodes(3), true, true, true, 3},  // three points cannot be fitted
      {"face box 10 10 30 30 landmarker_rejects" + MeanFaceNodes(), true, false, false, 0},
      {"face box 10 10 30 30 landmarker 0.09" + MeanFaceNodes(), true, false, false, 0},
      {"face box 10 10 30 30 landmarker 0.1" + MeanFaceNodes(), true, true, false, 13},
      {"face box 10 10 30 30" + MeanFaceNodes(), false, false, false, 0},
  };
  for (const auto& c : cases) {
    bool ok = false;
    const EditListFaceData data = Detect(Modules(c.face + "\n", c.landmarker), 64, 64, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(data.compact_face_params_size(), 1);
    const CompactFaceParams& face = data.compact_face_params(0);
    EXPECT_EQ(face.has_bounding_box(), c.has_box) << c.face;
    EXPECT_EQ(face.has_landmark_confidence(), c.has_box) << c.face;
    EXPECT_EQ(face.landmarks_size(), c.landmarks) << c.face;
    if (c.box_is_detector) {
      // Protobuf messages have no equality operator, so the two boxes are compared through their
      // serialized bytes.
      EXPECT_EQ(face.bounding_box().SerializeAsString(), face.detector_bounding_box().SerializeAsString());
    }
  }
}

// The threshold is inclusive: 0.1 is kept and 0.0999 dropped, and the remaining faces keep the
// finder's order.
TEST(FaceDetection, FinderConfidenceThreshold) {
  bool ok = false;
  const EditListFaceData data =
      Detect(Modules("face box 1 1 5 5 confidence 0.1\nface box 2 2 6 6 confidence 0.0999\n"
                     "face box 3 3 7 7 confidence 0.5\n"),
             16, 16, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(data.compact_face_params_size(), 2);
  EXPECT_EQ(data.compact_face_params(0).detector_bounding_box().corner1().x(), 1);
  EXPECT_EQ(data.compact_face_params(1).detector_bounding_box().corner1().x(), 3);
}

TEST(FaceDetection, MissingModulesAreReported) {
  pictorn_test::LogCapture log;
  bool ok = true;
  Detect(FaceModuleData(), 8, 8, &ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(log.Drain().find("FillInFaceData: module_data is not valid."), std::string::npos);

  // A landmarker alone makes the module data acceptable, so the call gets past the first check and
  // fails later, for want of a finder.
  FaceModuleData no_finder;
  no_finder.blobs[FaceModuleData::kLandmarker] = Blob("module landmarker\n");
  const EditListFaceData data = Detect(no_finder, 8, 8, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(data.compact_face_params(0).age(), 99.0f);  // untouched
  const std::string text = log.Drain();
  const size_t missing = text.find("Face detection not possible due to missing face module.");
  const size_t failed = text.find("Face detector failed.");
  ASSERT_NE(missing, std::string::npos);
  ASSERT_NE(failed, std::string::npos);
  // The specific reason has to be logged before the general failure message.
  EXPECT_LT(missing, failed);

  auto empty = Photo(1, 1);
  // The height is zeroed after the allocation, so the pixel pointer stays valid and the size check
  // is what rejects the image.
  empty->buffer.extent[1] = 0;
  EditListFaceData out;
  EXPECT_FALSE(FillInFaceData(Modules(""), empty->buffer, 1, FaceDetectorOptions(), &out));
  EXPECT_NE(log.Drain().find("FillInFaceData: image width or height is invalid."), std::string::npos);
}

// Each case must end in a false return and a log message, with the marker record still in place.
// The errors come from reading a module, from its input step, from a blob of the wrong kind and
// from a face without a box.
TEST(FaceDetection, ToolkitErrorsFailTheDetectionInsteadOfEscaping) {
  const struct {
    std::string name;
    FaceModuleData modules;
  } cases[] = {
      {"finder read", Modules("throw read\n")},
      {"finder input", Modules("throw input\nface box 1 1 3 3\n")},
      {"landmarker input", [] {
         FaceModuleData m = Modules("face box 1 1 3 3\n");
         m.blobs[FaceModuleData::kLandmarker] = Blob("module landmarker\nthrow input\n");
         return m;
       }()},
      {"not a module", [] {
         FaceModuleData m = Modules("");
         // No classifier result is asked for here, yet one unreadable classifier blob is enough to
         // fail the whole detection.
         m.blobs[FaceModuleData::kFirstClassifier + 3] = Blob("garbage\n");
         return m;
       }()},
      {"relator", [] {
         FaceModuleData m = Modules("");
         m.blobs[FaceModuleData::kRelator] = Blob("module landmarker\n");
         return m;
       }()},
      {"face without a box", Modules("face confidence 0.9\n")},
  };
  for (const auto& c : cases) {
    pictorn_test::LogCapture log;
    bool ok = true;
    const EditListFaceData data = Detect(c.modules, 8, 8, &ok);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(data.compact_face_params_size(), 1) << c.name;
    EXPECT_NE(log.Drain().find("Face detector failed."), std::string::npos) << c.name;
  }
}

TEST(FaceDetector, CommandsTrackIdsAndPose) {
  // Empties the record, so that commands sent by tests that ran earlier in this process are not
  // counted here.
  pictorn_scripted_toolkit::TakeCommands();
  // Quality and smoothness are sent only when the finder accepts both: the second case offers
  // quality alone and gets neither. Track ids follow the same condition, so the scripted id 7 is
  // reported in the first case only and the others give -1.
  const struct {
    std::string answers;
    std::vector<std::string> commands;
    int32_t track;
  } cases[] = {
      {"set_range set_roll set_quality set_smoothness",
       {"set range 20 20", "set roll 180", "set quality 0.5", "set smoothness 0.1"},
       7},
      {"set_range set_roll set_quality", {"set range 20 20", "set roll 180"}, -1},
      {"", {}, -1},
  };
  for (const auto& c : cases) {
    FaceModuleData modules;
    modules.blobs[0] = Blob("module finder\nanswers " + c.answers + "\nface box 1 1 4 4 track 7\n");
    FaceDetectorOptions options;
    options.max_range = 5.0f;  // below the minimum: raised to it
    options.max_roll = 180.0f;
    FaceDetector detector;
    detector.Initialize(modules, options);
    ASSERT_TRUE(detector.initialized());
    EXPECT_EQ(pictorn_scripted_toolkit::TakeCommands(), c.commands) << c.answers;
    std::vector<uint8_t> rgb(8 * 8 * 3);
    std::vector<CompactFaceParams> faces;
    // Two stale entries are put in, so the comparison below also shows that the vector is replaced
    // and not appended to.
    std::vector<int32_t> tracks{5, 5};
    pictorn_test::LogCapture log;
    ASSERT_TRUE(detector.DetectOrTrack(rgb.data(), 8, 8, 0.0, &faces, &tracks, nullptr));
    EXPECT_EQ(tracks, std::vector<int32_t>{c.track}) << c.answers;
    ASSERT_EQ(faces.size(), 1u);
    // The script gives no pose. That is logged and leaves the angle unset, but the face is still
    // returned.
    EXPECT_FALSE(faces[0].has_roll_angle());
    EXPECT_NE(log.Drain().find("FaceDetector: getPoseAngles() failed."), std::string::npos);
  }
  FaceDetector uninitialised;
  std::vector<CompactFaceParams> faces;
  pictorn_test::LogCapture log;
  // The null pixel pointer is acceptable because the call has to give up before it touches the
  // image.
  EXPECT_FALSE(uninitialised.DetectOrTrack(nullptr, 1, 1, 0.0, &faces, nullptr, nullptr));
  EXPECT_NE(log.Drain().find("FaceDetector not initialized. Cannot detect or track faces."), std::string::npos);
}

TEST(FaceDetector, ClassifiersAndTemplates) {
  FaceModuleData modules;
  modules.blobs[0] = Blob(
      "module finder\n"
      "face box 1 1 4 4 class female 0.8 class joy 0.25 class_rejects joy age 31 template 16\n"
      "face box 2 2 5 5 template_rejects class female 0.1\n");
  // One classifier for each slot, each named from the detector's own table, so a score in the
  // script can be matched to its module by name.
  for (int i = 0; i < 18; ++i) {
    modules.blobs[FaceModuleData::kFirstClassifier + i] =
        Blob(std::string("module classifier ") + kClassifierNames[i] + "\n");
  }
  std::vector<uint8_t> rgb(8 * 8 * 3);
  std::vector<CompactFaceParams> faces;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> templates;
  {
    FaceDetector detector;
    detector.Initialize(modules, FaceDetectorOptions());
    pictorn_test::LogCapture log;
    // Asking for templates without a converter fails the whole call, and does not just return
    // faces without them.
    EXPECT_FALSE(detector.DetectOrTrack(rgb.data(), 8, 8, 0.0, &faces, nullptr, &templates));
    EXPECT_NE(log.Drain().find("Converter module not initialized but templates requested."), std::string::npos);
  }
  modules.blobs[FaceModuleData::kConverter] = Blob("module converter\n");
  FaceDetector detector;
  detector.Initialize(modules, FaceDetectorOptions());
  pictorn_test::LogCapture log;
  std::vector<int32_t> tracks;
  ASSERT_TRUE(detector.DetectOrTrack(rgb.data(), 8, 8, 0.0, &faces, &tracks, &templates));
  EXPECT_NE(log.Drain().find("Failed to get template for this face. Skipping face."), std::string::npos);
  // The second face is dropped since its template was rejected. Faces, tracks and templates must
  // shrink together, as entry i of each belongs to the same face.
  ASSERT_EQ(faces.size(), 1u);
  ASSERT_EQ(templates.size(), 1u);
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(templates[0]->size(), 16u);
  EXPECT_FLOAT_EQ(faces[0].female(), 0.8f);
  EXPECT_FLOAT_EQ(faces[0].age(), 31.0f);
  EXPECT_FALSE(faces[0].has_joy());  // not approved
  // The script has no beard score, so the field stays unset even though its classifier is loaded.
  EXPECT_FALSE(faces[0].has_beard());
  // Without the templates the second face is kept.
  ASSERT_TRUE(detector.DetectOrTrack(rgb.data(), 8, 8, 0.0, &faces, nullptr, nullptr));
  // Two and not three: the face left from the previous call is cleared first.
  EXPECT_EQ(faces.size(), 2u);
}

// Integer points are rounded while point3f keeps the raw values. Node 3 belongs to the basic
// landmarks and node 300 to the extended ones, and both lists must carry the raw position.
TEST(FaceDetector, RawLandmarkPositionsWhenAsked) {
  FaceDetectorOptions options;
  options.store_3d_landmarks = true;
  FaceDetector detector;
  detector.Initialize(Modules("face box 1 1 4 4 node 3 1.25 2.5 -0.75 node 300 4.5 5.5 6.5\n"), options);
  std::vector<uint8_t> rgb(8 * 8 * 3);
  std::vector<CompactFaceParams> faces;
  ASSERT_TRUE(detector.DetectOrTrack(rgb.data(), 8, 8, 0.0, &faces, nullptr, nullptr));
  ASSERT_EQ(faces.size(), 1u);
  ASSERT_EQ(faces[0].landmarks_size(), 1);
  EXPECT_EQ(faces[0].landmarks(0).point().x(), 1);
  EXPECT_EQ(faces[0].landmarks(0).point().y(), 3);  // 2.5 rounds away from zero
  EXPECT_FLOAT_EQ(faces[0].landmarks(0).point3f().z(), -0.75f);
  ASSERT_EQ(faces[0].extended_landmarks_size(), 1);
  EXPECT_FLOAT_EQ(faces[0].extended_landmarks(0).point3f().z(), 6.5f);
  // Another half: 4.5 becomes 5, where rounding to even would give 4.
  EXPECT_EQ(faces[0].extended_landmarks(0).point().x(), 5);
}

TEST(FaceBoxFromLandmarks, FitsTheMeanFace) {
  // Keyed by landmark id, the first column of the table, because the fit pairs points with the
  // model by id.
  std::map<int, std::array<float, 3>> points;
  for (const auto& p : kMeanFace) {
    points[static_cast<int>(p[0])] = {static_cast<float>(100 + 20 * p[1]), static_cast<float>(80 + 20 * p[2]), 0};
  }
  CompactFaceParams::BoundingBox box;
  // The first margin is the top one, in units of the fitted scale of 40, so these are the same
  // edges as in the test through FillInFaceData.
  ASSERT_TRUE(ComputeFaceBoxFromLandmarks(points, 2.2f, 1.66f, 1.66f, 1.66f, &box));
  EXPECT_EQ(box.corner1().x(), 34);
  EXPECT_EQ(box.corner1().y(), -8);
  EXPECT_EQ(box.corner2().x(), 166);
  EXPECT_EQ(box.corner2().y(), 146);
  // Fewer than three model points: no fit, the box is untouched.
  std::map<int, std::array<float, 3>> two = {{0, {1, 1, 0}}, {1, {5, 1, 0}}, {77, {3, 3, 0}}};
  box.mutable_corner1()->set_x(-5);
  EXPECT_FALSE(ComputeFaceBoxFromLandmarks(two, 2.2f, 1.66f, 1.66f, 1.66f, &box));
  EXPECT_EQ(box.corner1().x(), -5);
}

// Eight threads each run a complete detection with modules and data of their own, so the toolkit's
// start-up is what they share. The count covers the whole process, so it must be 1 even after
// other tests have already used the toolkit.
TEST(FaceDetection, ToolkitIsInitialisedOnceUnderConcurrentCalls) {
  std::vector<std::thread> threads;
  std::atomic<int> successes{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      bool ok = false;
      Detect(Modules("face box 1 1 3 3\n"), 16, 16, &ok);
      if (ok) ++successes;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(successes.load(), 8);
  EXPECT_EQ(pictorn_scripted_toolkit::InitCount(), 1);
}

}  // namespace
}  // namespace orvane_editing_mobile
