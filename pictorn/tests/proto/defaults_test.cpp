// Declared defaults: a new, a cleared and the default instance all read them,
// and none of them writes a byte.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "orvane/editing/algorithms/face_color/face_color_correction_params.pb.h"
#include "orvane/editing/auto_enhance/auto_enhance.pb.h"
#include "orvane/editing/auto_enhance/auto_enhance_filter_params.pb.h"
#include "orvane/editing/core/compact_face_params.pb.h"
#include "orvane/editing/filters/edit_list.pb.h"
#include "orvane/editing/filters/look_3d_lut_filter_params.pb.h"
#include "orvane/editing/filters/straighten_filter_params.pb.h"
#include "orvane/thumbnailer/image_metadata.pb.h"
#include "orvane/vision/service/proto/face.pb.h"
#include "wire_bytes.h"

namespace {

using namespace orvane_editing_auto_enhance;
using namespace orvane_editing_filters;

// Hides the message type behind a plain function, so that cases for different messages fit in one
// table.
struct DefaultsCase {
  const char* name;
  std::function<void()> run;
};

// `filled` sets fields to other values; every state must read as `check`.
template <typename T>
std::function<void()> DefaultsOf(std::function<void(T*)> fill, std::function<void(const T&)> check) {
  // fill and check are copied into the closure, because the parameters are gone by the time the
  // test runs. The states checked are a new object, the shared default instance, an object filled
  // and then cleared, and a filled one that parses empty input.
  return [fill, check] {
    T fresh;
    check(fresh);
    // A default is only what the getter returns for an unset field; it does not count as a set
    // value, so it has no place in the output.
    EXPECT_EQ(0u, fresh.ByteSizeLong());
    check(T::default_instance());
    EXPECT_EQ(0u, T::default_instance().ByteSizeLong());

    T used;
    fill(&used);
    // Guards the case itself: if fill set nothing, the checks after Clear would pass without
    // testing anything. An explicit 0 is enough, as a field that was set is written whatever its
    // value.
    EXPECT_NE(0u, used.ByteSizeLong());
    used.Clear();
    check(used);
    EXPECT_EQ(0u, used.ByteSizeLong());
    // The partial variants skip the check for required fields, so the same code can serve any
    // message type.
    EXPECT_EQ("", used.SerializePartialAsString());

    // a cleared object parses again as if new
    T reparsed;
    fill(&reparsed);
    // Parsing clears the object before it reads, so empty input must remove what fill set; a merge
    // would keep the old values.
    ASSERT_TRUE(reparsed.ParsePartialFromString(std::string()));
    check(reparsed);
  };
}

// The fills use values other than the defaults, since a field left over from before Clear would
// otherwise read the same as a reset one. Comparisons are exact, so a default that is off by one
// float step fails.
const DefaultsCase kCases[] = {
    {"rect is the whole image",
     DefaultsOf<Rect>(
         [](Rect* r) {
           r->set_left(0.25f);
           r->set_top(0.25f);
           r->set_right(0.5f);
           r->set_bottom(0.5f);
         },
         [](const Rect& r) {
           // Presence and value are separate: right reads 1 although it is not set, so an empty
           // Rect spans 0 to 1 in both directions.
           EXPECT_FALSE(r.has_right());
           EXPECT_EQ(0.0f, r.left());
           EXPECT_EQ(0.0f, r.top());
           EXPECT_EQ(1.0f, r.right());
           EXPECT_EQ(1.0f, r.bottom());
         })},
    {"crop without rect reads the whole image",
     DefaultsOf<Crop>([](Crop* c) { c->mutable_rect()->set_right(0.5f); },
                    [](const Crop& c) {
                      // Reading an absent rect gives a Rect with nothing set, so the defaults of
                      // the inner message show through: 1 and not 0. In the cleared object this
                      // can be the sub-message kept from fill, which must therefore have been
                      // reset as well.
                      EXPECT_FALSE(c.has_rect());
                      EXPECT_EQ(1.0f, c.rect().right());
                      EXPECT_EQ(1.0f, c.rect().bottom());
                    })},
    {"look strength 0.5",
     DefaultsOf<Look3DLutFilterParams>(
         [](Look3DLutFilterParams* p) {
           p->set_index(3);
           p->set_strength(0.8f);
         },
         [](const Look3DLutFilterParams& p) {
           EXPECT_EQ(0, p.index());
           EXPECT_EQ(0.5f, p.strength());
         })},
    {"look ranges",
     DefaultsOf<Look3DLutFilterParamsRanges>([](Look3DLutFilterParamsRanges* p) { p->set_max_index(1); },
                                           [](const Look3DLutFilterParamsRanges& p) {
                                             EXPECT_EQ(0, p.min_index());
                                             EXPECT_EQ(999999999, p.max_index());
                                             EXPECT_EQ(0.0f, p.min_strength());
                                             EXPECT_EQ(1.0f, p.max_strength());
                                           })},
    {"straighten ranges +-45",
     DefaultsOf<StraightenFilterParamsRanges>([](StraightenFilterParamsRanges* p) { p->set_min_angle(0); },
                                            [](const StraightenFilterParamsRanges& p) {
                                              EXPECT_EQ(-45.0f, p.min_angle());
                                              EXPECT_EQ(45.0f, p.max_angle());
                                            })},
    {"vignette diameter 0.5 strength -0.3, centre at the origin",
     DefaultsOf<VignetteFilterInternalParams>(
         [](VignetteFilterInternalParams* p) {
           p->set_diameter(0.1f);
           p->set_strength(-0.9f);
           // Sets a nested field, so Clear must reach into the sub-message too; center().x() has
           // to read 0 again.
           p->mutable_center()->set_x(0.5f);
         },
         [](const VignetteFilterInternalParams& p) {
           EXPECT_EQ(0.5f, p.diameter());
           EXPECT_EQ(-0.3f, p.strength());
           EXPECT_EQ(0.0f, p.center_brightness());
           EXPECT_EQ(0.0f, p.center().x());
           EXPECT_EQ(0.0f, p.center().y());
         })},
    {"vignette ranges",
     DefaultsOf<VignetteFilterInternalParamsRanges>(
         [](VignetteFilterInternalParamsRanges* p) { p->set_max_strength(1); },
         [](const VignetteFilterInternalParamsRanges& p) {
           EXPECT_EQ(0.0f, p.min_center_x());
           EXPECT_EQ(1.0f, p.max_center_y());
           EXPECT_EQ(1.0f, p.max_diameter());
           EXPECT_EQ(-1.0f, p.min_strength());
           EXPECT_EQ(0.0f, p.max_strength());
         })},
    {"light ranges",
     DefaultsOf<LightFilterInternalParamsRanges>([](LightFilterInternalParamsRanges* p) { p->set_min_strength(0); },
                                               [](const LightFilterInternalParamsRanges& p) {
                                                 EXPECT_EQ(-1.0f, p.min_strength());
                                                 EXPECT_EQ(1.0f, p.max_strength());
                                               })},
    {"pop carried values 1",
     DefaultsOf<PopFilterInternalParams>([](PopFilterInternalParams* p) { p->set_value_4(0); },
                                       [](const PopFilterInternalParams& p) {
                                         EXPECT_EQ(0.0f, p.strength());
                                         EXPECT_EQ(0.0f, p.value_2());
                                         EXPECT_EQ(1.0f, p.value_3());
                                         EXPECT_EQ(1.0f, p.value_4());
                                       })},
    {"light wrapper without sets reads strength 0",
     DefaultsOf<LightFilterParams>([](LightFilterParams* p) { p->mutable_user_params()->set_strength(1); },
                                 [](const LightFilterParams& p) {
                                   // Neither sub-message is present after Clear, though fill
                                   // created user_params. Reading strength through the const
                                   // getter does not create auto_params either.
                                   EXPECT_FALSE(p.has_auto_params());
                                   EXPECT_FALSE(p.has_user_params());
                                   EXPECT_EQ(0.0f, p.auto_params().strength());
                                 })},
    {"denoise 0.5 0.5",
     DefaultsOf<DenoiseFilterInternalParams>([](DenoiseFilterInternalParams* p) { p->set_value_2(0); },
                                           [](const DenoiseFilterInternalParams& p) {
                                             EXPECT_EQ(0.5f, p.value_1());
                                             EXPECT_EQ(0.5f, p.value_2());
                                             EXPECT_EQ(0.0f, p.value_6());
                                           })},
    {"hsv adjust 0.08333 and 7",
     DefaultsOf<HSVAdjustFilterParams>([](HSVAdjustFilterParams* p) { p->set_value_7(0); },
                                     [](const HSVAdjustFilterParams& p) {
                                       EXPECT_EQ(0.0f, p.value_1());
                                       // The literal is 0.08333 and not 1 / 12; the two are
                                       // different floats, as
                                       // FloatDefaultsAreTheNearestSinglePrecisionValues checks.
                                       EXPECT_EQ(0.08333f, p.value_2());
                                       EXPECT_EQ(0.25f, p.value_3());
                                       EXPECT_EQ(1.0f, p.value_5());
                                       EXPECT_EQ(1.0f, p.value_6());
                                       EXPECT_EQ(7.0f, p.value_7());
                                     })},
    {"hsv adjust ranges",
     DefaultsOf<HSVAdjustFilterParamsRanges>([](HSVAdjustFilterParamsRanges* p) { p->set_upper_5(0); },
                                           [](const HSVAdjustFilterParamsRanges& p) {
                                             EXPECT_EQ(-180.0f, p.lower_4());
                                             EXPECT_EQ(180.0f, p.upper_4());
                                             EXPECT_EQ(0.0f, p.lower_5());
                                             EXPECT_EQ(1.8f, p.upper_5());
                                           })},
    {"aebcs value_4 1 and its bound table",
     DefaultsOf<AEBCSFilterInternalParamsRanges>([](AEBCSFilterInternalParamsRanges* p) { p->set_lower_1(0); },
                                               [](const AEBCSFilterInternalParamsRanges& p) {
                                                 EXPECT_EQ(-1.0f, p.lower_1());
                                                 EXPECT_EQ(1.0f, p.upper_3());
                                                 EXPECT_EQ(0.0f, p.lower_4());
                                               })},
    {"red eye flag_5 true",
     DefaultsOf<RedeyeFilterInternalParams>(
         [](RedeyeFilterInternalParams* p) {
           p->set_flag_5(false);
           // An empty element still takes a tag and a length of 0 in the output, and Clear must
           // bring the repeated field back to size 0.
           p->add_parameters_per_redeye();
         },
         [](const RedeyeFilterInternalParams& p) {
           // The default of this bool is true, so reading false here would mean that Clear zeroed
           // the field instead of restoring its default.
           EXPECT_TRUE(p.flag_5());
           EXPECT_FALSE(p.flag_2());
           EXPECT_EQ(0, p.parameters_per_redeye_size());
         })},
    {"skin softener value_2 0.5",
     DefaultsOf<SkinSoftenerFilterInternalParams>([](SkinSoftenerFilterInternalParams* p) { p->set_value_2(0); },
                                                [](const SkinSoftenerFilterInternalParams& p) {
                                                  EXPECT_EQ(0.5f, p.value_2());
                                                })},
    {"softening ranges (0,1) (0,1) (0,0)",
     DefaultsOf<SofteningParamsRanges>([](SofteningParamsRanges* p) { p->set_upper_3(1); },
                                     [](const SofteningParamsRanges& p) {
                                       EXPECT_EQ(1.0f, p.upper_1());
                                       EXPECT_EQ(1.0f, p.upper_2());
                                       // The third upper bound is 0, unlike the first two, so fill
                                       // sets it to 1: a leftover would then show.
                                       EXPECT_EQ(0.0f, p.upper_3());
                                     })},
    {"face colour correction scales 1 and 1",
     DefaultsOf<FaceColorCorrectionFilterInternalParams>(
         [](FaceColorCorrectionFilterInternalParams* p) {
           // Sets a value two levels down, so every message on the way becomes present; after
           // Clear the whole chain must read its defaults again, and x_scale returns to 1.
           p->mutable_face_color_correction_params()->mutable_xz_scales()->set_x_scale(2);
         },
         [](const FaceColorCorrectionFilterInternalParams& p) {
           EXPECT_EQ(0.5f, p.value_2());
           EXPECT_EQ(1.0f, p.face_color_correction_params().xz_scales().x_scale());
           EXPECT_EQ(1.0f, p.face_color_correction_params().xz_scales().z_scale());
         })},
    {"xz scale ranges",
     DefaultsOf<orvane_editing_algorithms_face_color::XZScalesFaceColorCorrectionParamsRanges>(
         [](auto* p) { p->set_max_z_scale(1); },
         [](const auto& p) {
           EXPECT_EQ(0.5f, p.min_x_scale());
           EXPECT_EQ(2.0f, p.max_x_scale());
           EXPECT_EQ(3.0f, p.max_z_scale());
         })},
    {"auto-enhance params value_21 1",
     DefaultsOf<AutoEnhanceParams>(
         [](AutoEnhanceParams* p) {
           p->set_value_21(Enums::MODE_2);
           p->set_value_5(true);
         },
         [](const AutoEnhanceParams& p) {
           EXPECT_EQ(Enums::MODE_1, p.value_21());
           EXPECT_FALSE(p.value_5());
           EXPECT_EQ(0, p.value_19());
         })},
    {"auto-enhance data value_6 1",
     DefaultsOf<AutoEnhanceData>(
         [](AutoEnhanceData* d) {
           d->set_value_6(Enums::MODE_0);
           d->mutable_image_metadata()->set_value_2(1);
         },
         [](const AutoEnhanceData& d) {
           EXPECT_EQ(Enums::MODE_1, d.value_6());
           EXPECT_FALSE(d.has_image_metadata());
         })},
    {"image metadata 4 and 36",
     DefaultsOf<orvane::ImageMetadata>(
         [](orvane::ImageMetadata* m) {
           // The 4 and 36 in the case name belong to the fields value_4 and value_36; the values
           // expected back are 4 and 1.
           m->set_value_4(0);
           m->set_value_36(0);
           m->add_values_294(1);
           m->mutable_panorama()->set_value_1(true);
         },
         [](const orvane::ImageMetadata& m) {
           EXPECT_EQ(4, m.value_4());
           EXPECT_EQ(1, m.value_36());
           // value_4 reads 4 yet is unset, so code that needs to know whether it was given must
           // ask has_value_4.
           EXPECT_FALSE(m.has_value_4());
           EXPECT_EQ(0, m.values_294_size());
           EXPECT_FALSE(m.has_panorama());
           EXPECT_FALSE(m.panorama().value_1());
         })},
    {"extended landmark 15000",
     DefaultsOf<orvane_editing_core::CompactFaceParams_ExtendedLandmark>(
         [](auto* l) { l->set_type(orvane_editing_core::CompactFaceParams::EXTENDED_LANDMARK_43); },
         [](const auto& l) { EXPECT_EQ(15000, l.type()); })},
    {"compact face record",
     DefaultsOf<orvane_editing_core::CompactFaceParams>(
         [](orvane_editing_core::CompactFaceParams* f) {
           // Fills a corner inside a box inside the face, plus a repeated field, a string and a
           // number, so that Clear has several kinds of field to reset.
           f->mutable_detector_bounding_box()->mutable_corner1()->set_x(4);
           f->add_landmarks()->set_type(orvane_editing_core::CompactFaceParams::LANDMARK_45);
           f->set_face_template("t");
           f->set_age(30);
         },
         [](const orvane_editing_core::CompactFaceParams& f) {
           EXPECT_FALSE(f.has_bounding_box());
           EXPECT_FALSE(f.has_detector_bounding_box());
           EXPECT_EQ(0, f.bounding_box().corner2().x());
           EXPECT_EQ(0, f.landmarks_size());
           EXPECT_EQ("", f.face_template());
         })},
    {"face detection options 25 1000 20",
     DefaultsOf<orvane_vision_service_face::FaceDetectionOptions>(
         [](auto* o) {
           o->set_value_1(1);
           o->set_value_3(1);
         },
         [](const auto& o) {
           EXPECT_EQ(25u, o.value_1());
           EXPECT_EQ(1000u, o.value_2());
           EXPECT_EQ(20.0f, o.value_3());
           EXPECT_FALSE(o.has_value_1());
         })},
    {"face service extended landmark 15000",
     DefaultsOf<orvane_vision_service_face::FaceParams_ExtendedLandmark>(
         [](auto* l) { l->set_enum_4(orvane_vision_service_face::EXTENDED_LANDMARK_ENUM4_43); },
         [](const auto& l) { EXPECT_EQ(15000, l.enum_4()); })},
    {"edit list",
     DefaultsOf<EditList>(
         [](EditList* l) {
           l->set_version(1);
           l->set_rotation(ROTATION_90);
           // Creating the extension is enough to make it present, even with no field of its own
           // set; it goes away with its filter when the list is cleared.
           l->add_filters()->MutableExtension(light_filter_params);
           l->mutable_edit_list_data()->mutable_image_size()->set_x(5);
         },
         [](const EditList& l) {
           EXPECT_EQ(0, l.filters_size());
           EXPECT_EQ(0, l.version());
           EXPECT_EQ(ROTATION_0, l.rotation());
           // A kept edit_list_data object can answer here, so its image_size must have been
           // cleared with it.
           EXPECT_FALSE(l.edit_list_data().has_image_size());
           EXPECT_EQ(0, l.edit_list_data().image_size().x());
         })},
};

class Defaults : public ::testing::TestWithParam<DefaultsCase> {};

TEST_P(Defaults, NewClearedAndDefaultInstanceAgree) {
  // The size checks run in code shared by all cases, so a failure there would point at the same
  // line for any message; the trace adds the name of the case.
  SCOPED_TRACE(GetParam().name);
  GetParam().run();
}

INSTANTIATE_TEST_SUITE_P(Messages, Defaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DefaultsCase>& info) {
                           // Test names may hold only letters, digits and underscores, which rules
                           // out the text in name. The index is the position in kCases, so a case
                           // inserted in the middle renumbers those after it.
                           return "case" + std::to_string(info.index);
                         });

TEST(DefaultsSingle, FloatDefaultsAreTheNearestSinglePrecisionValues) {
  // -0.3 and 0.08333 as the nearest floats, not as rounded doubles or 1/12
  VignetteFilterInternalParams p;
  // Sets the field to its own default, which makes it present; without this the message would
  // write nothing.
  p.set_strength(VignetteFilterInternalParams::default_instance().strength());
  // 25 hex is the key: field 4 x 8 + wire type 5, a 32-bit value. The float follows with its
  // lowest byte first, so it reads BE99999A, the nearest float to -0.3; cutting the digits off
  // instead of rounding would end in 99.
  EXPECT_EQ("25 9A 99 99 BE", proto_test::ToHex(p.SerializeAsString()));
  // 1 / 12 is about 0.0000033 more than the default, which is hundreds of float steps at this
  // size.
  EXPECT_NE(1.0f / 12.0f, HSVAdjustFilterParams::default_instance().value_2());
}

TEST(DefaultsSingle, AbsentMessageFieldIsTheSharedDefaultInstance) {
  Crop crop;
  // Compares addresses: reading an absent field allocates nothing and returns one shared object.
  // This holds for a message that never had the field; after Clear a kept object can stand there
  // instead.
  EXPECT_EQ(&Rect::default_instance(), &crop.rect());
  EXPECT_FALSE(crop.has_rect());
  EditListData data;
  EXPECT_EQ(&VectorParams_IntVector2::default_instance(), &data.image_size());
  EXPECT_EQ(&orvane::PanoramaMetadata::default_instance(),
            &AutoEnhanceData::default_instance().image_metadata().panorama());
}

TEST(DefaultsSingle, ClearKeepsSubMessageObjects) {
  EditList l;
  // Both pointers are borrowed: the list owns the objects and keeps them across Clear, so they can
  // still be compared and read below.
  auto* data = l.mutable_edit_list_data();
  auto* filter = l.add_filters();
  filter->mutable_attributes()->add_tags(AUTO_ENHANCE);
  // Clear empties the sub-messages and drops their presence but does not free them, which saves
  // allocations when a message object is reused.
  l.Clear();
  EXPECT_FALSE(l.has_edit_list_data());
  EXPECT_EQ(data, l.mutable_edit_list_data());
  // the cleared element is reused by the next add
  EXPECT_EQ(filter, l.add_filters());
  // The reused element must come back empty; a tag left over from before would otherwise end up in
  // the new filter.
  EXPECT_EQ(0, filter->attributes().tags_size());
}

}  // namespace
