// Packed input, merging, type names and nesting depth.
#include <string>

#include <gtest/gtest.h>

#include "image/content/proto/exposure_quality_score.pb.h"
#include "orvane/editing/algorithms/face_color/face_color_profile.pb.h"
#include "orvane/editing/auto_enhance/auto_enhance.pb.h"
#include "orvane/editing/auto_enhance/auto_enhance_filter_params.pb.h"
#include "orvane/editing/face_decoration/face_decoration.pb.h"
#include "orvane/editing/filters/edit_list.pb.h"
#include "orvane/editing/filters/look_3d_lut_filter_params.pb.h"
#include "orvane/editing/filters/straighten_filter_params.pb.h"
#include "wire_bytes.h"

namespace {

using namespace orvane_editing_auto_enhance;
using namespace orvane_editing_filters;
using proto_test::Field;
using proto_test::FromHex;
using proto_test::ToHex;

// ---- packed input, unpacked output ----

struct PackedCase {
  const char* name;
  // Hex text for FromHex, so blanks and letter case do not matter.
  const char* input;
  // Compared as text with the result of ToHex, so it needs upper-case digits with single blanks
  // between bytes.
  const char* output;  // nullptr: the parse fails
  // A plain function pointer, so an entry can be an instance of Roundtrip or a lambda without
  // captures.
  bool (*roundtrip)(const std::string& in, std::string* out);
};

// Parses and writes back one message of type T. On failure it returns false and leaves *out as it
// was.
template <typename T>
bool Roundtrip(const std::string& in, std::string* out) {
  T msg;
  if (!msg.ParseFromString(in)) return false;
  *out = msg.SerializeAsString();
  return true;
}

using orvane_editing_algorithms_face_color::DependentGaussianModelData;
using orvane_editing_algorithms_face_color::FaceColorProfile;

// A packed field arrives as one length-delimited record (0A for field 1) and leaves as one record
// per element (0D for a float, 09 for a double). The length must be a multiple of the element
// size, so 10 bytes of floats or 12 of doubles fail. Varint elements have no such rule: FE FF ...
// 01 is -2 in ten bytes, and a flag of 05 is read as true and written as 01. An enum number that
// is not listed, such as 0 among the kinds, moves to the unknown fields and so comes out after 1
// and 2.
const PackedCase kPacked[] = {
    {"three packed floats", "0A 0C 00 00 80 3F 00 00 00 40 00 00 40 40",
     "0D 00 00 80 3F 0D 00 00 00 40 0D 00 00 40 40", Roundtrip<DependentGaussianModelData>},
    {"packed floats of 10 bytes", "0A 0A 00 00 80 3F 00 00 00 40 00 00", nullptr,
     Roundtrip<DependentGaussianModelData>},
    {"packed floats past the end", "0A 08 00 00 80 3F", nullptr, Roundtrip<DependentGaussianModelData>},
    {"packed then unpacked floats append", "0D 00 00 80 3F 0A 04 00 00 00 40",
     "0D 00 00 80 3F 0D 00 00 00 40", Roundtrip<DependentGaussianModelData>},
    {"two packed doubles", "0A 10 00 00 00 00 00 00 F0 3F 00 00 00 00 00 00 00 40",
     "09 00 00 00 00 00 00 F0 3F 09 00 00 00 00 00 00 00 40", Roundtrip<AutoRectifyFilterInternalParams>},
    {"packed doubles of 12 bytes", "0A 0C 00 00 00 00 00 00 F0 3F 00 00 00 00", nullptr,
     Roundtrip<AutoRectifyFilterInternalParams>},
    {"packed kinds [1,0,2] keep 0 as unknown", "1A 03 01 00 02", "18 01 18 02 18 00", Roundtrip<FaceColorProfile>},
    {"packed flags", "1A 03 01 00 05", "18 01 18 00 18 01",
     Roundtrip<orvane_editing_signals_teeth_whitening::TeethWhiteningModelData>},
    {"packed int32 of field 294", "B2 12 03 01 02 03", "10 00 18 00 B0 12 01 B0 12 02 B0 12 03",
     [](const std::string& in, std::string* out) {
       // Field 294 has the two-byte tag B2 12 when packed (294 * 8 + 2 = 2354) and B0 12 for a
       // single varint. The required pair is appended to the input but leads the output, because
       // fields are written in order of their numbers.
       orvane::ImageMetadata m;
       // the required pair rides along so the checked parse can succeed
       if (!m.ParseFromString(in + FromHex("10 00 18 00"))) return false;
       // Three elements show that the packed bytes were decoded into the field and not just
       // carried along.
       if (m.values_294_size() != 3) return false;
       *out = m.SerializeAsString();
       return true;
     }},
    {"packed floats of field 346", "D2 15 08 00 00 80 3F 00 00 00 40",
     "10 00 18 00 D5 15 00 00 80 3F D5 15 00 00 00 40", [](const std::string& in, std::string* out) {
       // Here the packed tag D2 15 is 346 * 8 + 2 = 2770, and each float leaves with D5 15, which
       // is 2773.
       orvane::ImageMetadata m;
       if (!m.ParseFromString(in + FromHex("10 00 18 00"))) return false;
       *out = m.SerializeAsString();
       return true;
     }},
    {"packed histogram values with a negative", "1A 0B FE FF FF FF FF FF FF FF FF 01 03",
     "18 FE FF FF FF FF FF FF FF FF 01 18 03", Roundtrip<image_content::HistogramDistributionScore>},
    {"packed field numbers", "0A 02 05 06", "08 05 08 06", Roundtrip<FilterParamsFieldList>},
};

class PackedInput : public ::testing::TestWithParam<PackedCase> {};

TEST_P(PackedInput, IsWrittenUnpacked) {
  const PackedCase& c = GetParam();
  std::string out;
  bool ok = c.roundtrip(FromHex(c.input), &out);
  // For these inputs only the failure matters; out is not looked at.
  if (c.output == nullptr) {
    EXPECT_FALSE(ok) << c.name;
  } else {
    // Stops here on failure, since out would then still be empty and the comparison below would
    // only add noise.
    ASSERT_TRUE(ok) << c.name;
    EXPECT_EQ(c.output, ToHex(out)) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Messages, PackedInput, ::testing::ValuesIn(kPacked),
                         [](const ::testing::TestParamInfo<PackedCase>& info) {
                           // The names in kPacked contain blanks, which a test name may not, so
                           // the index is used.
                           return "case" + std::to_string(info.index);
                         });

// ---- merging ----

TEST(Merge, RepeatedFieldsAppendTargetFirst) {
  orvane_editing_core::CompactFaceParams target, source;
  // Target gets x = 0, 1, 2 and source x = 10, 11, so the values alone tell which message an entry
  // came from and in what order.
  for (int i = 0; i < 3; ++i) target.add_landmarks()->mutable_point()->set_x(i);
  for (int i = 10; i < 12; ++i) source.add_landmarks()->mutable_point()->set_x(i);
  target.MergeFrom(source);
  ASSERT_EQ(5, target.landmarks_size());
  const int expected[] = {0, 1, 2, 10, 11};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(expected[i], target.landmarks(i).point().x());
  // MergeFrom copies the entries, so source keeps its own two.
  EXPECT_EQ(2, source.landmarks_size());

  orvane_editing_signals_teeth_whitening::TeethWhiteningModelData t1, t2;
  t1.add_dependent_gaussian_model_data_1()->set_value_4(1);
  t1.add_dependent_gaussian_model_data_1()->set_value_4(2);
  t2.add_dependent_gaussian_model_data_1()->set_value_4(3);
  // The same rule in another message: the entry from t2 lands at index 2, behind the two of t1.
  t1.MergeFrom(t2);
  ASSERT_EQ(3, t1.dependent_gaussian_model_data_1_size());
  EXPECT_EQ(3, t1.dependent_gaussian_model_data_1(2).value_4());
}

// Parsing two serialized lists back to back must equal merging the second into the first. The two
// share edit_list_data and image_size but set different fields in them, so a parser that replaced
// a sub-message instead of merging it would lose the 640 or the 10.
TEST(Merge, SingularMessageOccurringTwiceMerges) {
  EditList first, second;
  first.mutable_edit_list_data()->mutable_face_data()->set_image_width(640);
  first.mutable_edit_list_data()->mutable_image_size()->set_x(10);
  second.mutable_edit_list_data()->mutable_image_size()->set_y(20);
  second.mutable_edit_list_data()->mutable_auto_enhance_data()->set_value_5(7);

  EditList parsed;
  ASSERT_TRUE(parsed.ParseFromString(first.SerializeAsString() + second.SerializeAsString()));
  EditList merged(first);
  merged.MergeFrom(second);
  EXPECT_EQ(640, parsed.edit_list_data().face_data().image_width());
  EXPECT_EQ(10, parsed.edit_list_data().image_size().x());
  EXPECT_EQ(20, parsed.edit_list_data().image_size().y());
  EXPECT_EQ(7, parsed.edit_list_data().auto_enhance_data().value_5());
  EXPECT_EQ(ToHex(merged.SerializeAsString()), ToHex(parsed.SerializeAsString()));
  // one field 5 on output
  EXPECT_EQ('\x2A', parsed.SerializeAsString()[0]);
  // The 2 is one byte for the tag and one for the length, which holds while edit_list_data stays
  // below 128 bytes. 2A is field 5 with wire type 2 (5 * 8 + 2 = 42).
  EXPECT_EQ(parsed.ByteSizeLong(), 2 + parsed.edit_list_data().ByteSizeLong());
}

TEST(Merge, SecondParameterSetOccurrenceKeepsTheFirstsValues) {
  // The first occurrence sets field 1 to 0.25 and the second sets only field 3 to 2.0, so a
  // strength of 0.25 afterwards can come only from the first.
  std::string wire = Field(1, FromHex("0D 00 00 80 3E")) + Field(1, FromHex("1D 00 00 00 40"));
  PopFilterParams pop;
  ASSERT_TRUE(pop.ParseFromString(wire));
  EXPECT_EQ(0.25f, pop.auto_params().strength());
  EXPECT_EQ(2.0f, pop.auto_params().value_3());
}

TEST(Merge, LaterScalarWinsAndUnknownsAppend) {
  LightFilterInternalParams a, b;
  // Field 1 occurs twice, 0.25 and then 0.5, and the last one counts. 48 01 is field 9, which this
  // message does not know, so its bytes are kept.
  ASSERT_TRUE(a.ParseFromString(FromHex("0D 00 00 80 3E 0D 00 00 00 3F 48 01")));
  EXPECT_EQ(0.5f, a.strength());
  ASSERT_TRUE(b.ParseFromString(FromHex("50 02")));
  a.MergeFrom(b);
  // Known fields come first, then the unknown bytes of a followed by those of b.
  EXPECT_EQ("0D 00 00 00 3F 48 01 50 02", ToHex(a.SerializeAsString()));
}

TEST(Merge, ExtensionsMergeAndCopy) {
  FilterParams a, b;
  // Both messages carry the vignette extension with different halves set, so the merge has to go
  // into the payload and not replace it. The look extension exists only in b and has to be created
  // in a.
  a.MutableExtension(vignette_filter_params)->mutable_auto_params()->set_strength(-0.5f);
  b.MutableExtension(vignette_filter_params)->mutable_user_params()->mutable_center()->set_x(0.25f);
  b.MutableExtension(look_3d_lut_filter_params)->set_index(4);
  a.MergeFrom(b);
  const auto& v = a.GetExtension(vignette_filter_params);
  EXPECT_EQ(-0.5f, v.auto_params().strength());
  EXPECT_EQ(0.25f, v.user_params().center().x());
  EXPECT_EQ(4, a.GetExtension(look_3d_lut_filter_params).index());

  FilterParams copy(a);
  EXPECT_EQ(ToHex(a.SerializeAsString()), ToHex(copy.SerializeAsString()));
  // Copying a message onto itself must leave it unchanged; clearing the target before the merge
  // would empty the source as well.
  copy.CopyFrom(copy);
  EXPECT_EQ(ToHex(a.SerializeAsString()), ToHex(copy.SerializeAsString()));
}

TEST(Extensions, AbsentReadsPrototypeMutableMarksPresent) {
  FilterParams f;
  EXPECT_FALSE(f.HasExtension(straighten_filter_params));
  // The addresses are compared: reading an absent extension hands out the shared default instance
  // and creates nothing in f.
  EXPECT_EQ(&StraightenFilterParams::default_instance(), &f.GetExtension(straighten_filter_params));
  // Defaults are reached through a whole chain of absent sub-messages, here 1.0 for bottom.
  EXPECT_EQ(1.0f, f.GetExtension(straighten_filter_params).crop().rect().bottom());
  // MutableExtension creates the payload and marks it present, and it does so for this extension
  // alone.
  f.MutableExtension(straighten_filter_params)->set_angle(45);
  EXPECT_TRUE(f.HasExtension(straighten_filter_params));
  EXPECT_FALSE(f.HasExtension(auto_enhance_params));
  EXPECT_EQ(45.0f, f.GetExtension(straighten_filter_params).angle());
  f.Clear();
  EXPECT_FALSE(f.HasExtension(straighten_filter_params));
  EXPECT_EQ(0u, f.ByteSizeLong());
}

// Sub-messages created through a parent on an arena are allocated on that same arena and are
// released with it, so they must not be deleted on their own. A parent outside an arena gives its
// children a null arena.
TEST(Arena, ScoreSubMessagesLiveOnTheParentsArena) {
  google::protobuf::Arena arena;
  auto* score = google::protobuf::Arena::CreateMessage<image_content::ExposureQualityScore>(&arena);
  EXPECT_EQ(&arena, score->GetArena());
  // Two levels down in one chain, so the arena has to be handed on by the intermediate message
  // too.
  EXPECT_EQ(&arena, score->mutable_region_exposure_quality_score()->mutable_clipped_pixels_score_2()->GetArena());
  EXPECT_EQ(&arena, score->add_region_exposure_quality_scores()->GetArena());
  image_content::ExposureQualityScore heap;
  EXPECT_EQ(nullptr, heap.mutable_region_exposure_quality_score()->GetArena());

  auto* metadata = google::protobuf::Arena::CreateMessage<orvane::ImageMetadata>(&arena);
  metadata->mutable_zdepth()->set_value_1("d");
  EXPECT_EQ(&arena, metadata->zdepth().GetArena());
}

// ---- type names ----

TEST(TypeNames, PackageDotMessage) {
  // Nested messages join their names with an underscore in the C++ class but with a dot in the
  // type name: VectorParams_Vector2 is VectorParams.Vector2.
  const std::pair<std::string, std::string> kNames[] = {
      {VectorParams_Vector2().GetTypeName(), "orvane_editing_filters.VectorParams.Vector2"},
      {VectorParams_IntVector2().GetTypeName(), "orvane_editing_filters.VectorParams.IntVector2"},
      {research_vision_redeye::ParametersPerRedeye().GetTypeName(), "research_vision_redeye.ParametersPerRedeye"},
      {EditList().GetTypeName(), "orvane_editing_filters.EditList"},
      {FilterParams().GetTypeName(), "orvane_editing_filters.FilterParams"},
      {AutoEnhanceParams().GetTypeName(), "orvane_editing_auto_enhance.AutoEnhanceParams"},
      {VignetteFilterInternalParamsRanges().GetTypeName(),
       "orvane_editing_auto_enhance.VignetteFilterInternalParamsRanges"},
      {HSVAdjustFilterParamsRanges().GetTypeName(), "orvane_editing_auto_enhance.HSVAdjustFilterParamsRanges"},
      {orvane_editing_core::CompactFaceParams_ExtendedLandmark().GetTypeName(),
       "orvane_editing_core.CompactFaceParams.ExtendedLandmark"},
      {orvane_vision_service_face::FaceParams_LandmarkPosition().GetTypeName(),
       "orvane_vision_service_face.FaceParams.LandmarkPosition"},
      {orvane::ImageMetadata().GetTypeName(), "orvane.ImageMetadata"},
      {image_content::RegionExposureQualityScore().GetTypeName(), "image_content.RegionExposureQualityScore"},
      {orvane_editing_signals::NoiseProfile().GetTypeName(), "orvane_editing_signals.NoiseProfile"},
      {orvane_editing_signals_teeth_whitening::TeethWhiteningModelData().GetTypeName(),
       "orvane_editing_signals_teeth_whitening.TeethWhiteningModelData"},
      {orvane_editing_algorithms_face_color::MultipleGaussiansFaceColorProfile().GetTypeName(),
       "orvane_editing_algorithms_face_color.MultipleGaussiansFaceColorProfile"},
      {orvane_editing_face_decoration::FaceDecorationParams().GetTypeName(),
       "orvane_editing_face_decoration.FaceDecorationParams"},
  };
  for (const auto& [got, want] : kNames) EXPECT_EQ(want, got);
}

// ---- nesting depth ----

std::string NestedGroups(int depth) {
  // unknown field 3 as nested groups
  return std::string(depth, '\x1B') + std::string(depth, '\x1C');
}

// The default recursion limit is 100. The top-level EditList does not use up a level, so 100
// groups just fit and 101 do not. 1B opens a group of field 3 and 1C closes it; as the field is
// unknown, its bytes are written back unchanged.
TEST(Nesting, HundredLevelsParseAndMoreFail) {
  EditList l;
  ASSERT_TRUE(l.ParseFromString(NestedGroups(100)));
  EXPECT_EQ(ToHex(NestedGroups(100)), ToHex(l.SerializeAsString()));
  EXPECT_FALSE(l.ParseFromString(NestedGroups(101)));
}

TEST(Nesting, KnownMessagesCountTowardsTheLimit) {
  // EditList > EditListData > AutoEnhanceData > ImageMetadata > ZDepthMetadata
  auto wrap = [](const std::string& inner) {
    std::string zdepth = Field(337, inner);
    // 10 01 18 01 sets the required fields 2 and 3 of the metadata; without them both parses would
    // fail whatever the depth.
    std::string metadata = FromHex("10 01 18 01") + zdepth;
    return Field(5, Field(2, Field(2, metadata)));
  };
  EditList l;
  // The four messages below EditList take four levels, so 96 groups reach exactly 100 and 97
  // exceed it.
  EXPECT_TRUE(l.ParseFromString(wrap(NestedGroups(96))));
  EXPECT_FALSE(l.ParseFromString(wrap(NestedGroups(97))));
}

}  // namespace
