// Unknown numbers, unregistered extensions and values outside an enum's set
// are kept verbatim and written back after the known fields.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "image/content/proto/exposure_quality_score.pb.h"
#include "orvane/editing/algorithms/face_color/face_color_profile.pb.h"
#include "orvane/editing/auto_enhance/auto_enhance_filter_params.pb.h"
#include "orvane/editing/auto_enhance/auto_enhance_settings.pb.h"
#include "orvane/editing/face_decoration/face_decoration.pb.h"
#include "orvane/editing/filters/edit_list.pb.h"
#include "orvane/thumbnailer/image_metadata.pb.h"
#include "orvane/vision/service/proto/face.pb.h"
#include "wire_bytes.h"

namespace {

using proto_test::FromHex;
using proto_test::ToHex;

// Checks that data a message class cannot interpret survives a parse and rewrite. Table rows give
// input hex, expected output hex and a round-trip function, which parses, runs the row's checks on
// the known fields, compares a copy and serializes again. The parameterized test sends its output
// through the same function a second time, so a row's checks must hold for both the input and the
// rewritten bytes. A last test does the same with unknown data at several nesting levels of one
// edit list.
struct KeptCase {
  const char* name;
  const char* input;
  const char* output;
  // parses `input`, checks how the known fields read, returns the re-serialization
  std::function<std::string(const std::string&)> roundtrip;
};

// Parses into a T, runs `check` on it and serializes it again.
template <typename T>
std::function<std::string(const std::string&)> Via(std::function<void(const T&)> check) {
  // The check is captured by value because the returned function is kept in the table and runs
  // long after the temporary passed to Via is gone.
  return [check](const std::string& in) {
    T msg;
    // Partial parsing accepts messages with required fields missing, which some rows rely on. The
    // expectation is non-fatal because the fatal macros cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(msg.ParsePartialFromString(in));
    check(msg);
    // a copy keeps the unknown bytes too
    T copy;
    copy.CopyFrom(msg);
    EXPECT_EQ(msg.SerializePartialAsString(), copy.SerializePartialAsString());
    return msg.SerializePartialAsString();
  };
}

using orvane_editing_auto_enhance::LSCTonalStructureFilterInternalParams;
using orvane_editing_filters::EditList;
using orvane_editing_filters::FilterParams;

// Output differs from input where known fields move ahead of unknown ones, but the encoding can
// change too. In the 64-bit varint row, 81 80 80 80 10 is 4294967297, whose low 32 bits are 1, so
// the field is rewritten as 10 01.
const KeptCase kCases[] = {
    {"filter_type 5 is outside the set", "20 05 08 01", "08 01 20 05",
     Via<FilterParams>([](const FilterParams& f) {
       // An enum number outside the declared set is not stored in the field: presence stays false,
       // the getter returns the default, and the pair 20 05 moves behind value_1.
       EXPECT_FALSE(f.has_filter_type());
       EXPECT_EQ(orvane_editing_filters::FILTER_TYPE_UNSPECIFIED, f.filter_type());
       EXPECT_TRUE(f.value_1());
     })},
    {"filter_type 54053024 has no value", "20 A0 91 E3 19", "20 A0 91 E3 19",
     Via<FilterParams>([](const FilterParams& f) { EXPECT_FALSE(f.has_filter_type()); })},
    {"unregistered extension 1000 goes after the registered ones", "C2 3E 01 AA DA 91 F3 A6 02 00",
     "DA 91 F3 A6 02 00 C2 3E 01 AA", Via<FilterParams>([](const FilterParams& f) {
       // The key C2 3E is 8002, field 1000 with wire type 2, holding one byte, AA. It arrives
       // first but is written after the light extension.
       EXPECT_TRUE(f.HasExtension(orvane_editing_auto_enhance::light_filter_params));
     })},
    {"rotation 4 reads as unrotated", "20 04 10 01", "10 01 20 04", Via<EditList>([](const EditList& l) {
       EXPECT_FALSE(l.has_rotation());
       EXPECT_EQ(orvane_editing_filters::ROTATION_0, l.rotation());
       EXPECT_EQ(1, l.version());
     })},
    {"landmark type 7 reads as 0", "10 07 0A 04 08 01 10 02", "0A 04 08 01 10 02 10 07",
     Via<orvane_editing_core::CompactFaceParams_Landmark>([](const auto& l) {
       // The rejected type does not disturb the rest of the message: the point that follows it on
       // the wire is still parsed.
       EXPECT_FALSE(l.has_type());
       EXPECT_EQ(0, l.type());
       EXPECT_EQ(2, l.point().y());
     })},
    {"extended landmark type 7 reads as 15000", "10 07", "10 07",
     Via<orvane_editing_core::CompactFaceParams_ExtendedLandmark>(
         [](const auto& l) { EXPECT_EQ(15000, l.type()); })},
    {"packed tags [1,7,2] keep 7 as unknown", "0A 03 01 07 02", "08 01 08 02 08 07",
     Via<orvane_editing_filters::FilterAttributes>([](const auto& a) {
       // The parser accepts the packed form although the field is written unpacked. Each element
       // is judged separately: 1 and 2 are stored, while 7 becomes its own unknown entry, 08 07,
       // at the end.
       ASSERT_EQ(2, a.tags_size());
       EXPECT_EQ(1, a.tags(0));
       EXPECT_EQ(2, a.tags(1));
     })},
    {"face record number 32 is written after field 34", "85 02 00 00 80 3F 95 02 00 00 00 40",
     "95 02 00 00 00 40 85 02 00 00 80 3F",
     Via<orvane_vision_service_face::FaceParams>([](const auto& f) { EXPECT_EQ(2.0f, f.value_34()); })},
    {"face record number 26 is unknown", "D2 01 01 00 1D 00 00 80 3F", "1D 00 00 80 3F D2 01 01 00",
     Via<orvane_vision_service_face::FaceParams>([](const auto& f) { EXPECT_EQ(1.0f, f.value_3()); })},
    {"tonal structure enum_7 = 3 is unknown", "38 03", "38 03",
     Via<LSCTonalStructureFilterInternalParams>([](const auto& p) {
       EXPECT_FALSE(p.has_enum_7());
       EXPECT_EQ(0, p.enum_7());
       // Unknown data is held as raw wire bytes, key included, so it can be compared directly with
       // the input.
       EXPECT_TRUE(p.unknown_fields() == FromHex("38 03"));
     })},
    {"tonal structure enum_7 = 2 is stored", "38 02", "38 02",
     Via<LSCTonalStructureFilterInternalParams>([](const auto& p) {
       // 2 belongs to this enum's set, so nothing is left over. The next row sends 2 to enum_8,
       // whose set does not contain it.
       EXPECT_TRUE(p.has_enum_7());
       EXPECT_EQ(2, p.enum_7());
       EXPECT_TRUE(p.unknown_fields().empty());
     })},
    {"tonal structure enum_8 = 2 is unknown", "40 02", "40 02",
     Via<LSCTonalStructureFilterInternalParams>([](const auto& p) {
       EXPECT_FALSE(p.has_enum_8());
       // Two bytes: the key 40 and the value 02.
       EXPECT_EQ(2u, p.unknown_fields().size());
     })},
    {"float sent as varint is unknown", "08 05 0D 00 00 80 3E", "0D 00 00 80 3E 08 05",
     Via<orvane_editing_auto_enhance::LightFilterInternalParams>(
         [](const auto& p) { EXPECT_EQ(0.25f, p.strength()); })},
    {"face decoration value 1 and field 2 kept in arrival order", "10 05 08 01", "10 05 08 01",
     Via<orvane_editing_face_decoration::FaceDecorationParams>([](const auto& p) {
       // Nothing in this input is recognized, so there is no known field to move forward and the
       // arrival order stays, even with field 2 ahead of field 1.
       EXPECT_FALSE(p.has_value_1());
       EXPECT_EQ(0, p.value_1());
     })},
    {"face colour correction enum 2 is unknown", "08 02", "08 02",
     Via<orvane_editing_algorithms_face_color::FaceColorCorrectionParams>(
         [](const auto& p) { EXPECT_FALSE(p.has_value_1()); })},
    {"face colour profile kind 3 is unknown", "08 03", "08 03",
     Via<orvane_editing_algorithms_face_color::FaceColorProfile>(
         [](const auto& p) { EXPECT_FALSE(p.has_enum_1()); })},
    {"face service extended landmark kind 0 is unknown", "20 00", "20 00",
     Via<orvane_vision_service_face::FaceParams_ExtendedLandmark>([](const auto& l) {
       EXPECT_FALSE(l.has_enum_4());
       // The getter falls back to the declared default, which for this enum is 15000 and not zero.
       EXPECT_EQ(15000, l.enum_4());
     })},
    {"depth floats sent as varints are unknown", "10 01 18 02 28 07", "28 07 10 01 18 02",
     Via<orvane::ZDepthMetadata>([](const auto& z) {
       // The field numbers are known but the wire type is wrong: keys 10 and 18 announce varints
       // where 32-bit values are expected. The parser keeps the pairs as unknown and does not
       // convert them.
       EXPECT_FALSE(z.has_value_2());
       EXPECT_FALSE(z.has_value_3());
       EXPECT_EQ(7, z.value_5());
     })},
    {"tonal distribution number 3 is written after field 4", "1D 00 00 80 3F 25 00 00 00 40",
     "25 00 00 00 40 1D 00 00 80 3F",
     Via<image_content::TonalDistributionScore>([](const auto& t) { EXPECT_EQ(2.0f, t.value_4()); })},
    {"settings holder keeps everything", "08 01 12 02 41 42 1D 00 00 80 3F", "08 01 12 02 41 42 1D 00 00 80 3F",
     Via<orvane_editing_auto_enhance::Enums>([](const auto&) {})},
    {"image metadata field 1 and a length-delimited field 2 are unknown", "0A 00 12 00 18 05",
     "18 05 0A 00 12 00", Via<orvane::ImageMetadata>([](const orvane::ImageMetadata& m) {
       // Key 12 is field 2 with a length, while value_2 is read from a varint, so the field stays
       // unset and its bytes go behind value_3.
       EXPECT_FALSE(m.has_value_2());
       EXPECT_EQ(5, m.value_3());
       // A required field is still missing, which is why the helper uses the partial parse and
       // serialize calls throughout.
       EXPECT_FALSE(m.IsInitialized());
     })},
    {"image metadata int32 keeps the low 32 bits of a 64-bit varint",
     "10 81 80 80 80 10 18 01", "10 01 18 01",
     Via<orvane::ImageMetadata>([](const orvane::ImageMetadata& m) { EXPECT_EQ(1, m.value_2()); })},
    {"reply kind 4 is unknown", "08 04", "08 04",
     Via<orvane_vision_service_face::ExtractFacesReply>([](const auto& r) {
       EXPECT_FALSE(r.has_enum_1());
       EXPECT_FALSE(r.IsInitialized());
     })},
};

class Preservation : public ::testing::TestWithParam<KeptCase> {};

TEST_P(Preservation, KeepsAndWritesBack) {
  const KeptCase& c = GetParam();
  // Runs the row's own checks as well as returning the rewritten bytes.
  std::string out = c.roundtrip(FromHex(c.input));
  EXPECT_EQ(c.output, ToHex(out)) << c.name;
  // the written form is stable
  EXPECT_EQ(c.output, ToHex(c.roundtrip(out))) << c.name;
}

// Rows are named by index, since their descriptions contain spaces that test names cannot hold.
INSTANTIATE_TEST_SUITE_P(Messages, Preservation, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeptCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

// Unknown bytes deep inside an edit list come back when the whole list is
// written again.
TEST(Preservation, NestedUnknownsSurviveTheEditList) {
  using proto_test::Field;
  std::string light = Field(1, FromHex("0D 00 00 80 3E 48 2A"));  // auto_params: strength, unknown 9
  // The unknown filter_type 5 is placed before the light extension, so rewriting has to move it
  // behind.
  std::string filter = FromHex("20 05") + Field(77306139, light);
  // Rotation 4, also outside its enum, comes before the version for the same reason at list level.
  std::string list = Field(1, filter) + FromHex("20 04 10 01");
  EditList l;
  ASSERT_TRUE(l.ParseFromString(list));
  const auto& p = l.filters(0).GetExtension(orvane_editing_auto_enhance::light_filter_params);
  EXPECT_EQ(0.25f, p.auto_params().strength());
  // The innermost bytes are unchanged because unknown field 9 already came last there. In the
  // filter and the list, the unknown pair moves to the end of its own message and never to an
  // outer one, so the nested lengths stay the same.
  std::string expected = Field(1, Field(77306139, Field(1, FromHex("0D 00 00 80 3E 48 2A"))) +
                                      FromHex("20 05")) +
                         FromHex("10 01 20 04");
  EXPECT_EQ(ToHex(expected), ToHex(l.SerializeAsString()));
}

}  // namespace
