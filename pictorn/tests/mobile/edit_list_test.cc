/*
 * Tests the step between stored edit lists and the parameters the pipeline works with, then the
 * validator that judges such lists, and finally the size and face scaling helpers. Small builders
 * make a list or read and write one with a fixed photo size, and the conversion tests compare the
 * protobuf fields, including whether a field is present at all. Automatic strengths travel in an
 * array beside the parameters, so both have to be passed together for a list to survive a round
 * trip. Log output is part of the contract in the validator and helper tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "editing/mobile/editlist/edit_list_conversion.h"
#include "editing/mobile/editlist/edit_list_validator.h"
#include "editing/mobile/util.h"
#include "log_capture.h"
#include "orvane/editing/auto_enhance/auto_enhance.pb.h"
#include "orvane/editing/filters/look_3d_lut_filter_params.pb.h"
#include "orvane/editing/filters/straighten_filter_params.pb.h"

namespace {

using namespace orvane_editing_mobile;
using orvane_editing_core::CompactFaceParams;
using orvane_editing_filters::EditList;
using orvane_editing_filters::EditListFaceData;
using orvane_editing_filters::FilterParams;
using pictorn_test::LogCapture;
namespace ae = orvane_editing_auto_enhance;
namespace ef = orvane_editing_filters;

// The conversion needs the photo size because the straighten zoom, and with it the displayed crop,
// depends on the shape of the photo.
constexpr float kW = 400, kH = 300;

// Appends a filter with the AUTO_ENHANCE tag, without which the validator refuses the enhancement
// filters. The list owns the returned message.
FilterParams* Tagged(EditList* list) {
  FilterParams* f = list->add_filters();
  AddAutoEnhanceTag(f);
  return f;
}

struct Converted {
  // Strengths start at 0 and the last two listed values at 0.5. This array keeps the automatic
  // values, while params holds the value in effect: the user's if there is one, otherwise the
  // automatic one.
  float auto_values[kAutoFilterValueCount] = {0, 0, 0, 0, 0.5f, 0.5f};
  PipelineParams params;
};

// Starts from fresh values, so what comes back depends on the list alone.
Converted Read(const EditList& list) {
  Converted c;
  EXPECT_TRUE(ConvertEditListToPipelineParams(list, kW, kH, c.auto_values, &c.params));
  return c;
}

EditList Write(const Converted& c) {
  EditList list;
  EXPECT_TRUE(ConvertPipelineParamsToEditList(c.auto_values, c.params, kW, kH, &list));
  return list;
}

TEST(EditListConversion, AutomaticAndUserSetsSurviveTheRoundTrip) {
  EditList list;
  auto* color = Tagged(&list)->MutableExtension(ae::color_filter_params);
  color->mutable_auto_params()->set_strength(0.2f);
  color->mutable_user_params()->set_strength(0.5f);
  const Converted c = Read(list);
  EXPECT_FLOAT_EQ(c.params.colorStrength, 0.5f);
  EXPECT_FLOAT_EQ(c.auto_values[kAutoColor], 0.2f);
  const EditList back = Write(c);
  // The writer emits the four enhancement filters even when only one of them was in the input.
  ASSERT_EQ(back.filters_size(), 4);  // pop, colour, light, vignette
  const auto& written = back.filters(1).GetExtension(ae::color_filter_params);
  // Comparing the serialized bytes also catches a field that was added with its default value,
  // which comparing the strengths would miss.
  EXPECT_EQ(written.SerializeAsString(), color->SerializeAsString());
  EXPECT_EQ(ValidateEditList(back), kEditListValid);
}

TEST(EditListConversion, WriterOrderTagsAndNearlyEqualValues) {
  Converted c;
  c.auto_values[kAutoLight] = 0.3f;
  // The difference of 0.0005 counts as no change by the user, so further down only the automatic
  // set is expected for light.
  c.params.lightStrength = 0.3005f;  // equal to the automatic value
  c.params.straightenAngle = 0.1f;
  c.params.look = 3;
  c.params.lookIntensity = 0.8f;
  c.params.vignetteStrength = -0.4f;
  const EditList list = Write(c);
  ASSERT_EQ(list.filters_size(), 6);
  EXPECT_TRUE(list.filters(0).HasExtension(ef::straighten_filter_params));
  // Straighten and look carry no tag, unlike the four filters between them.
  EXPECT_FALSE(HasFilterTag(list.filters(0), ef::AUTO_ENHANCE));
  EXPECT_TRUE(list.filters(1).HasExtension(ae::pop_filter_params));
  EXPECT_TRUE(list.filters(2).HasExtension(ae::color_filter_params));
  EXPECT_TRUE(list.filters(3).HasExtension(ae::light_filter_params));
  EXPECT_TRUE(list.filters(4).HasExtension(ae::vignette_filter_params));
  EXPECT_TRUE(list.filters(5).HasExtension(ef::look_3d_lut_filter_params));
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(HasFilterTag(list.filters(i), ef::AUTO_ENHANCE));
  EXPECT_FALSE(HasFilterTag(list.filters(5), ef::AUTO_ENHANCE));
  const auto& light = list.filters(3).GetExtension(ae::light_filter_params);
  EXPECT_TRUE(light.has_auto_params());
  EXPECT_FALSE(light.has_user_params());
  const auto& vignette = list.filters(4).GetExtension(ae::vignette_filter_params);
  EXPECT_FLOAT_EQ(vignette.user_params().strength(), -0.4f);
  // A diameter the user did not change stays absent.
  EXPECT_FALSE(vignette.user_params().has_diameter());
  const auto& look = list.filters(5).GetExtension(ef::look_3d_lut_filter_params);
  EXPECT_EQ(look.index(), 3);
  EXPECT_FLOAT_EQ(look.strength(), 0.8f);
  // The validator accepts a straighten filter only at the start of a list, so the order of writing
  // matters beyond this test.
  EXPECT_EQ(ValidateEditList(list), kEditListValid);
  // look 0 writes no look filter; a tiny straighten with the full crop none
  c.params.look = 0;
  // About 0.03 degrees. The list drops from six filters to four, as both straighten and look go
  // away.
  c.params.straightenAngle = 0.0005f;
  const EditList small = Write(c);
  EXPECT_EQ(small.filters_size(), 4);
  EXPECT_TRUE(small.filters(0).HasExtension(ae::pop_filter_params));
}

TEST(EditListConversion, StraightenDegreesAndStoredCropExactly) {
  EditList list;
  auto* s = list.add_filters()->MutableExtension(ef::straighten_filter_params);
  s->set_angle(10);
  ef::Rect* rect = s->mutable_crop()->mutable_rect();
  // Values with many digits, so that an edge computed anew instead of copied would probably differ
  // in its last bits.
  rect->set_left(0.1234567f);
  rect->set_top(0.2f);
  rect->set_right(0.8765432f);
  rect->set_bottom(0.85f);
  Converted c = Read(list);
  // The list stores degrees and the parameters hold radians: 10 * pi / 180 = 0.17453.
  EXPECT_FLOAT_EQ(c.params.straightenAngle, 0.17453292f);
  EXPECT_TRUE(c.params.hasStoredCrop);
  EXPECT_FLOAT_EQ(c.params.storedCropLeft, 0.1234567f);
  EXPECT_NE(c.params.cropLeft, 0.1234567f);  // now in display space
  // a crop within 0.001 of the stored one is written as the stored values
  c.params.cropLeft += 0.0003f;
  const EditList back = Write(c);
  const auto& written = back.filters(0).GetExtension(ef::straighten_filter_params);
  EXPECT_FLOAT_EQ(written.angle(), 10.0f);
  // EXPECT_EQ and not a tolerance: going to display space and back would round the edges a little,
  // so the stored numbers have to be reused as they are.
  EXPECT_EQ(written.crop().rect().left(), 0.1234567f);
  EXPECT_EQ(written.crop().rect().top(), 0.2f);
  EXPECT_EQ(written.crop().rect().right(), 0.8765432f);
  EXPECT_EQ(written.crop().rect().bottom(), 0.85f);

  // a stored crop reaching past this photo's straightened frame (made on a
  // photo of another shape) keeps the part inside the frame
  rect->set_left(0.0f);
  rect->set_bottom(0.95f);
  // The zoom for 10 degrees is about 1.2163. The left edge would land at 0.5 - 0.5 * 1.2163 =
  // -0.108 and the bottom at 0.5 + 0.45 * 1.2163 = 1.047, so they are cut to 0 and 1. Top and
  // right stay near 0.135 and 0.958 and must not move.
  const Converted past = Read(list);
  EXPECT_EQ(past.params.cropLeft, 0.0f);
  EXPECT_EQ(past.params.cropBottom, 1.0f);
  EXPECT_FLOAT_EQ(past.params.cropTop, c.params.cropTop);
  EXPECT_FLOAT_EQ(past.params.cropRight, c.params.cropRight);
}

TEST(EditListConversion, RotationAndFirstExtensionOnly) {
  EditList list;
  list.set_rotation(ef::ROTATION_180);
  // One filter entry with two extensions. The colour one is read and the light one ignored.
  FilterParams* both = Tagged(&list);
  both->MutableExtension(ae::color_filter_params)->mutable_auto_params()->set_strength(0.4f);
  both->MutableExtension(ae::light_filter_params)->mutable_auto_params()->set_strength(0.9f);
  Converted c = Read(list);
  EXPECT_FLOAT_EQ(c.params.rotateAngle, 3.1415927f);
  EXPECT_FLOAT_EQ(c.params.colorStrength, 0.4f);
  EXPECT_FLOAT_EQ(c.params.lightStrength, 0.0f);  // read as a colour filter only
  // A copy that already has a rotation, since only then can a kept rotation be told from one never
  // written.
  EditList out = list;
  c.params.rotateAngle = 0.3f;  // not a quarter turn: rotation kept
  ConvertPipelineParamsToEditList(c.auto_values, c.params, kW, kH, &out);
  EXPECT_EQ(out.rotation(), ef::ROTATION_180);
  c.params.rotateAngle = 4.712389f;
  ConvertPipelineParamsToEditList(c.auto_values, c.params, kW, kH, &out);
  EXPECT_EQ(out.rotation(), ef::ROTATION_270);
  c.params.rotateAngle = 0;
  ConvertPipelineParamsToEditList(c.auto_values, c.params, kW, kH, &out);
  // An angle of 0 clears the field; it is not stored as an explicit value.
  EXPECT_FALSE(out.has_rotation());
}

// One validator case: a list builder, the verdict, the log lines.
struct ValidatorCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table must not capture anything.
  void (*build)(EditList*);
  EditListValidity verdict;
  const char* log;  // substring of the log; "" means no log at all
};

// Sets the user strength of the pop filter, leaving its automatic set absent.
void Strength(FilterParams* f, float value) {
  f->MutableExtension(ae::pop_filter_params)->mutable_user_params()->set_strength(value);
}

// An empty log text is a requirement too: the validator must then be silent, even for an invalid
// list such as the one with two light filters. Colour and light both need the tag but report its
// absence in different words, and look needs none. The denoise rows fix the verdicts for filters
// that the validator lets pass: a user set makes the list count as edited, an automatic one does
// not, and a user set on auto rectify is ignored.
const ValidatorCase kValidatorCases[] = {
    {"empty", [](EditList*) {}, kEditListValid, ""},
    {"straighten second",
     [](EditList* l) {
       // The light filter is tagged, so the position of the straighten filter is the only thing
       // wrong.
       Tagged(l)->MutableExtension(ae::light_filter_params);
       l->add_filters()->MutableExtension(ef::straighten_filter_params)->set_angle(3);
     },
     kEditListInvalid, "Straighten filter not in the beginning of the editlist"},
    {"straighten angle 50",
     [](EditList* l) { l->add_filters()->MutableExtension(ef::straighten_filter_params)->set_angle(50); },
     kEditListInvalid, "Straighten filter angle parameter invalid"},
    {"two light filters",
     [](EditList* l) {
       Tagged(l)->MutableExtension(ae::light_filter_params);
       Tagged(l)->MutableExtension(ae::light_filter_params);
     },
     kEditListInvalid, ""},
    {"colour without tag", [](EditList* l) { l->add_filters()->MutableExtension(ae::color_filter_params); },
     kEditListInvalid, "Filter does not have AUTO_ENHANCE tag"},
    {"light without tag", [](EditList* l) { l->add_filters()->MutableExtension(ae::light_filter_params); },
     kEditListInvalid, "Light filter extension invalid"},
    {"pop user -0.1", [](EditList* l) { Strength(Tagged(l), -0.1f); }, kEditListInvalid,
     "Pop filter strength parameter invalid"},
    {"pop strength NaN", [](EditList* l) { Strength(Tagged(l), NAN); }, kEditListInvalid,
     "Pop filter strength parameter invalid"},
    {"vignette strength 0.2",
     [](EditList* l) {
       // Vignette strengths lie on the negative side: the -0.4 written by the conversion test
       // above is accepted, and 0.2 is not.
       Tagged(l)->MutableExtension(ae::vignette_filter_params)->mutable_auto_params()->set_strength(0.2f);
     },
     kEditListInvalid, "Vignette filter strength parameter invalid"},
    {"vignette diameter 1.5",
     [](EditList* l) {
       Tagged(l)->MutableExtension(ae::vignette_filter_params)->mutable_user_params()->set_diameter(1.5f);
     },
     kEditListInvalid, "Vignette filter diameter parameter invalid"},
    {"look index -1",
     [](EditList* l) { l->add_filters()->MutableExtension(ef::look_3d_lut_filter_params)->set_index(-1); },
     kEditListInvalid, "Look filter index parameter invalid"},
    {"look without tag", [](EditList* l) { l->add_filters()->MutableExtension(ef::look_3d_lut_filter_params); },
     kEditListValid, ""},
    {"denoise tag auto",
     [](EditList* l) { Tagged(l)->MutableExtension(ae::denoise_filter_params)->mutable_auto_params(); },
     kEditListAutoFiltersOnly, ""},
    {"denoise tag user",
     [](EditList* l) { Tagged(l)->MutableExtension(ae::denoise_filter_params)->mutable_user_params(); },
     kEditListUserEdits, ""},
    {"auto rectify user never counts",
     [](EditList* l) { Tagged(l)->MutableExtension(ae::auto_rectify_filter_params)->mutable_user_params(); },
     kEditListAutoFiltersOnly, ""},
    {"denoise without tag",
     [](EditList* l) { l->add_filters()->MutableExtension(ae::denoise_filter_params)->mutable_auto_params(); },
     kEditListInvalid, ""},
    {"carries auto_enhance_params",
     [](EditList* l) { Tagged(l)->MutableExtension(ae::auto_enhance_params)->set_value_1(true); },
     kEditListInvalid, ""},
    {"unknown extension with tag", [](EditList* l) { Tagged(l)->set_value_5("x"); }, kEditListAutoFiltersOnly, ""},
};

TEST(EditListValidator, Verdicts) {
  for (const ValidatorCase& c : kValidatorCases) {
    SCOPED_TRACE(c.name);
    EditList list;
    c.build(&list);
    // Created after the list is built, so that it records what the validator logs.
    LogCapture capture;
    EXPECT_EQ(ValidateEditList(list), c.verdict);
    const std::string log = capture.Drain();
    if (*c.log) {
      EXPECT_NE(log.find(c.log), std::string::npos) << log;
    } else {
      EXPECT_EQ(log, "");
    }
  }
}

TEST(ThumbnailSize, FitsWithoutEnlarging) {
  struct Case {
    int w, h, rw, rh;
    bool ok;
    int ow, oh;
  };
  // The smaller scale wins: for 4000 x 3000 in 800 x 800 it is 0.2, giving 800 x 600. A requested
  // size of 0 means no limit on that side, so 1000 and 0 turn 2000 x 1000 into 1000 x 500. For
  // 4000 x 1 the height would be 0.2, which comes out as zero and makes the call fail.
  const Case cases[] = {{4000, 3000, 800, 800, true, 800, 600}, {600, 400, 800, 800, true, 600, 400},
                        {0, 10, 800, 800, false, -1, -1},       {4000, 1, 800, 800, false, -1, -1},
                        {2000, 1000, 0, 0, true, 2000, 1000},   {2000, 1000, 1000, 0, true, 1000, 500},
                        {1001, 1001, 800, 800, true, 800, 800}, {3000, 4000, 800, 800, true, 600, 800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    // Start values that no valid result can have, so the failing cases also prove that the outputs
    // were left alone.
    int ow = -1, oh = -1;
    LogCapture capture;
    EXPECT_EQ(ComputeThumbnailSize(c.w, c.h, c.rw, c.rh, &ow, &oh), c.ok);
    EXPECT_EQ(ow, c.ow);
    EXPECT_EQ(oh, c.oh);
    if (c.w == 4000 && c.h == 1) {
      EXPECT_NE(capture.Drain().find("ComputeThumbnailSize computed dimension as zero."), std::string::npos);
    }
  }
}

// Builds a face with one bounding box and one landmark placed one pixel to the right of the first
// corner. The detector box is left unset on purpose, as a test below looks at what scaling makes
// of it.
CompactFaceParams Face(int image_w, int image_h, int x1, int y1, int x2, int y2) {
  CompactFaceParams f;
  f.set_image_width(image_w);
  f.set_image_height(image_h);
  f.mutable_bounding_box()->mutable_corner1()->set_x(x1);
  f.mutable_bounding_box()->mutable_corner1()->set_y(y1);
  f.mutable_bounding_box()->mutable_corner2()->set_x(x2);
  f.mutable_bounding_box()->mutable_corner2()->set_y(y2);
  f.add_landmarks()->mutable_point()->set_x(x1 + 1);
  return f;
}

TEST(FaceScaling, FacesFollowTheImageBetweenSizes) {
  struct Case {
    int from_w, from_h, to_w, to_h;
    int x, y;  // a corner
    int want_x, want_y;
  };
  // Results are cut off, not rounded: 3 * 800 / 1600 = 1.5 becomes 1, and 639 / 640 becomes 0. In
  // the last case 3 * INT_MAX does not fit an int, and the result is held at INT_MAX.
  const Case cases[] = {{1600, 1200, 800, 600, 3, 400, 1, 200},  {800, 600, 1600, 1200, 3, 5, 6, 10},
                        {1, 500, 4000, 1000, 1, 499, 4000, 998},  {640, 480, 1, 1, 639, 479, 0, 0},
                        {1, 1, INT_MAX, INT_MAX, 3, 3, INT_MAX, INT_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from_w << "x" << c.from_h << " -> " << c.to_w << "x" << c.to_h);
    EditListFaceData source, scaled;
    source.set_image_width(c.from_w);
    source.set_image_height(c.from_h);
    *source.add_compact_face_params() = Face(c.from_w, c.from_h, 0, 0, c.x, c.y);
    // A value left over from earlier use, which the call has to overwrite.
    scaled.set_image_width(-7);
    ASSERT_TRUE(ScaleFaceData(source, c.to_w, c.to_h, &scaled));
    ASSERT_EQ(scaled.compact_face_params_size(), 1);
    const CompactFaceParams& f = scaled.compact_face_params(0);
    EXPECT_EQ(f.bounding_box().corner2().x(), c.want_x);
    EXPECT_EQ(f.bounding_box().corner2().y(), c.want_y);
    EXPECT_EQ(f.image_width(), c.to_w);
    EXPECT_EQ(scaled.image_width(), c.to_w);
    // Scaling adds the detector box to a face that had none.
    EXPECT_TRUE(f.has_detector_bounding_box());  // created, corners 0
    EXPECT_EQ(f.detector_bounding_box().corner2().x(), 0);
  }
}

TEST(FaceScaling, SkippedFacesAndTheSameObject) {
  EditListFaceData data;
  data.set_image_width(100);
  data.set_image_height(100);
  *data.add_compact_face_params() = Face(0, 100, 1, 1, 2, 2);  // no width: left out
  *data.add_compact_face_params() = Face(100, 100, 10, 10, 20, 20);
  EditListFaceData out;
  ASSERT_TRUE(ScaleFaceData(data, 50, 50, &out));
  ASSERT_EQ(out.compact_face_params_size(), 1);
  EXPECT_EQ(out.compact_face_params(0).bounding_box().corner1().x(), 5);
  // The landmark was at 10 + 1 = 11, and 11 * 50 / 100 = 5.5 is cut to 5.
  EXPECT_EQ(out.compact_face_params(0).landmarks(0).point().x(), 5);
  LogCapture capture;
  // Using one object as source and target is refused when the size changes, but is fine in the
  // call below where it stays 100 x 100.
  EXPECT_FALSE(ScaleFaceData(data, 50, 50, &data));
  EXPECT_THAT(capture.Drain(),
              testing::MatchesRegex("E/native: util:[0-9]+ ScaleFaceData must use two different face data objects\n"));
  EXPECT_TRUE(ScaleFaceData(data, 100, 100, &data));
  EXPECT_FALSE(ScaleFaces(data.compact_face_params(), 1, 1, nullptr));
  // The pattern has to match the whole text, so this also shows that the call with equal sizes
  // logged nothing.
  EXPECT_THAT(capture.Drain(), testing::MatchesRegex("E/native: face_util:[0-9]+ ScaleFaces: new_faces is NULL\n"));
}

}  // namespace
