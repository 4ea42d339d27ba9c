// Required fields of carried messages decide whether a whole edit list parses.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "orvane/editing/auto_enhance/auto_enhance_filter_params.pb.h"
#include "orvane/editing/filters/edit_list.pb.h"
#include "wire_bytes.h"

namespace {

using orvane_editing_filters::EditList;
using proto_test::Field;
using proto_test::FromHex;
using proto_test::ToHex;

struct RequiredCase {
  const char* name;
  // A function rather than a string, so the messages are built when the test runs and not while
  // kCases is initialized.
  std::function<std::string()> list_bytes;  // a serialized EditList
  // The expected result of both the checked parse and IsInitialized().
  bool initialized;
};

// Leaving out either flag gives bytes that lack a required field. SerializePartialAsString is
// needed for that, since it skips the required-field check that SerializeAsString makes in debug
// builds.
std::string WithMetadata(bool field2, bool field3) {
  EditList l;
  auto* m = l.mutable_edit_list_data()->mutable_auto_enhance_data()->mutable_image_metadata();
  if (field2) m->set_value_2(640);
  if (field3) m->set_value_3(480);
  m->set_value_33("camera");
  return l.SerializePartialAsString();
}

// Sets the first `values` of the four required fields, so 3 leaves only field 4 missing.
std::string WithRedeye(int values) {
  EditList l;
  auto* eye = l.add_filters()
                  ->MutableExtension(orvane_editing_auto_enhance::redeye_filter_params)
                  ->mutable_user_params()
                  ->add_parameters_per_redeye();
  if (values > 0) eye->set_value_1(0.1f);
  if (values > 1) eye->set_value_2(0.2f);
  if (values > 2) eye->set_value_3(0.3f);
  if (values > 3) eye->set_value_4(0.4f);
  return l.SerializePartialAsString();
}

// EditList > EditListData (5) > EditListFaceData (1) > FaceParams (1)
std::string WithFaceParams(const std::string& face) {
  // Built from the inside out, each level adding its own tag and length: an empty face gives 0A
  // 00, then 0A 02 0A 00, then 2A 04 0A 02 0A 00.
  return Field(5, Field(1, Field(1, face)));
}

// Writes fields 1 to `values` as varints 10, 20, 30 and so on. Box(3) is 08 0A 10 14 18 1E, which
// lacks the required field 4.
std::string Box(int values) {
  std::string b;
  for (int i = 1; i <= values; ++i) b += proto_test::Tag(i, 0) + proto_test::Varint(10 * i);
  return b;
}

// In the landmark cases 98 75 is the varint 24 + 117 * 128 = 15000, a listed enum value. The 7 is
// not listed, so the parser moves it to the unknown fields and the required field 3 stays unset.
const RequiredCase kCases[] = {
    {"metadata complete", [] { return WithMetadata(true, true); }, true},
    {"metadata without field 2", [] { return WithMetadata(false, true); }, false},
    {"metadata without field 3", [] { return WithMetadata(true, false); }, false},
    {"red eye with 4 values", [] { return WithRedeye(4); }, true},
    {"red eye with 3 values", [] { return WithRedeye(3); }, false},
    {"face box with 4 values", [] { return WithFaceParams(Field(1, Box(4))); }, true},
    {"face box with 3 values", [] { return WithFaceParams(Field(1, Box(3))); }, false},
    {"second face box with 3 values",
     [] { return WithFaceParams(Field(1, Box(4)) + Field(22, Box(3))); }, false},
    {"landmark position kind 15000", [] { return WithFaceParams(Field(2, FromHex("08 01 10 02 18 98 75"))); },
     true},
    {"landmark position kind 7 is no value", [] { return WithFaceParams(Field(2, FromHex("08 01 10 02 18 07"))); },
     false},
    {"landmark position without field 1", [] { return WithFaceParams(Field(2, FromHex("10 02 18 00"))); }, false},
    // extended landmarks and compact records have nothing required
    {"extended landmark alone", [] { return WithFaceParams(Field(21, FromHex("08 01"))); }, true},
};

// The plain TESTs below share this suite name but do not use this class; the parameterized cases
// run under EditLists/RequiredChain.
class RequiredChain : public ::testing::TestWithParam<RequiredCase> {};

TEST_P(RequiredChain, DecidesTheWholeList) {
  const RequiredCase& c = GetParam();
  const std::string bytes = c.list_bytes();
  EditList checked;
  EXPECT_EQ(c.initialized, checked.ParseFromString(bytes)) << c.name;

  // without the check the list reads and writes back the same bytes
  EditList partial;
  // Must succeed in every case, which shows that the checked parse fails over a missing field and
  // not over malformed bytes.
  ASSERT_TRUE(partial.ParsePartialFromString(bytes)) << c.name;
  EXPECT_EQ(c.initialized, partial.IsInitialized()) << c.name;
  // Holds because the cases list their fields in ascending order, the order of the writer. The
  // unknown kind 7 also fits, as unknown fields are written after the known ones and it comes last
  // in its message.
  EXPECT_EQ(ToHex(bytes), ToHex(partial.SerializePartialAsString())) << c.name;
}

INSTANTIATE_TEST_SUITE_P(EditLists, RequiredChain, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RequiredCase>& info) {
                           // Test names may not contain blanks, so the index stands in for c.name,
                           // which the failure messages print instead.
                           return "case" + std::to_string(info.index);
                         });

TEST(RequiredChain, LiteRuntimeCannotNameTheMissingFields) {
  EditList l;
  ASSERT_TRUE(l.ParsePartialFromString(WithRedeye(2)));
  EXPECT_EQ("(cannot determine missing fields for lite message)", l.InitializationErrorString());
}

TEST(RequiredChain, FaceServiceRequestAndReply) {
  orvane_vision_service_face::ExtractFacesRequest request;
  EXPECT_FALSE(request.IsInitialized());
  // Creating the sub-message is enough to make it present, even with nothing set in it.
  request.mutable_image_spec();
  EXPECT_TRUE(request.IsInitialized());

  orvane_vision_service_face::ExtractFacesReply reply;
  reply.set_enum_1(orvane_vision_service_face::EXTRACT_FACES_REPLY_ENUM1_3);
  EXPECT_TRUE(reply.IsInitialized());
  // The check descends into repeated entries: one face whose box has one of its four values makes
  // the whole reply uninitialized.
  reply.add_face_params()->mutable_bounding_box()->set_value_1(1);
  EXPECT_FALSE(reply.IsInitialized());
}

TEST(RequiredChain, EmptyInputIsAValidEmptyList) {
  EditList l;
  l.set_version(3);
  // ParseFromString clears the message before reading, so the version set above is gone although
  // the input holds no field.
  ASSERT_TRUE(l.ParseFromString(std::string()));
  EXPECT_EQ(0, l.filters_size());
  EXPECT_FALSE(l.has_rotation());
  EXPECT_FALSE(l.has_edit_list_data());
  EXPECT_FALSE(l.has_version());
  EXPECT_EQ(0u, l.ByteSizeLong());
}

TEST(RequiredChain, MalformedInputFails) {
  const char* kBad[] = {
      "0A 05 00",                       // length beyond the input
      "10 FF FF FF FF FF FF FF FF FF FF 01",  // varint longer than ten bytes
      "0E 00",                          // wire type 6
      "0F 00",                          // wire type 7
      "00 10 01",                       // zero tag inside the input
      "10 01 0C",                       // end-group tag inside the input
      "10",                             // truncated varint
  };
  for (const char* hex : kBad) {
    // A fresh list for each input, so nothing carries over from the one before.
    EditList l;
    EXPECT_FALSE(l.ParseFromString(FromHex(hex))) << hex;
  }
}

}  // namespace
