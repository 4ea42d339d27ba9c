// What the message classes write, byte for byte.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "image/content/proto/exposure_quality_score.pb.h"
#include "orvane/editing/algorithms/face_color/face_color_profile.pb.h"
#include "orvane/editing/auto_enhance/auto_enhance_filter_params.pb.h"
#include "orvane/editing/auto_enhance/skin_color_statistics.pb.h"
#include "orvane/editing/core/compact_face_params.pb.h"
#include "orvane/editing/filters/edit_list.pb.h"
#include "orvane/editing/signals/noise_profile.pb.h"
#include "orvane/editing/signals/teeth_whitening/teeth_whitening_model_data.pb.h"
#include "orvane/thumbnailer/image_metadata.pb.h"
#include "wire_bytes.h"

namespace {

using namespace orvane_editing_auto_enhance;
using orvane_editing_filters::FilterParams;
using proto_test::ToHex;

// Pins the exact wire encoding of small messages. Table rows pair a builder, which fills a message
// and returns its serialized bytes, with the expected hex; a parameterized test runs the builder
// and compares the two as text. Standalone tests add a payload behind its extension tag and the
// computed size of a message. Builders run inside the test body, so an expectation within one is
// reported against the row being tested.
struct GoldenCase {
  const char* name;
  std::function<std::string()> build;  // returns the serialized message
  const char* hex;
};

// Asking for the mutable extension is enough to make it present, so an empty message is written as
// its tag and a zero length. For light, field 77306139 gives the key 77306139 * 8 + 2 = 618449114,
// which as a varint is DA 91 F3 A6 02, followed by 00.
template <typename Ext>
std::string EmptyExtension(const Ext& id) {
  FilterParams filter;
  filter.MutableExtension(id);
  return filter.SerializeAsString();
}

const GoldenCase kCases[] = {
    {"light auto strength 0.25",
     [] {
       // 0A 05 opens field 1 with five bytes of content; inside, 0D is field 1 as a 32-bit value
       // and 00 00 80 3E is 0.25f in little-endian order.
       LightFilterParams p;
       p.mutable_auto_params()->set_strength(0.25f);
       return p.SerializeAsString();
     },
     "0A 05 0D 00 00 80 3E"},
    {"vignette centre and strength",
     [] {
       VignetteFilterInternalParams p;
       p.mutable_center()->set_x(0.5f);
       p.mutable_center()->set_y(0.5f);
       // Key 25 is field 4 with a 32-bit value, and -0.3f is BE99999A, stored low byte first.
       // Fields left unset, such as the diameter, add no bytes.
       p.set_strength(-0.3f);
       return p.SerializeAsString();
     },
     "0A 0A 0D 00 00 00 3F 15 00 00 00 3F 25 9A 99 99 BE"},
    {"light extension tag", [] { return EmptyExtension(light_filter_params); }, "DA 91 F3 A6 02 00"},
    {"colour extension tag", [] { return EmptyExtension(color_filter_params); }, "8A E6 F3 A6 02 00"},
    {"pop extension tag", [] { return EmptyExtension(pop_filter_params); }, "CA FA F3 A6 02 00"},
    {"vignette extension tag", [] { return EmptyExtension(vignette_filter_params); }, "92 DB AE B9 01 00"},
    {"denoise payload value_1 0.7",
     [] {
       // Reads the extension back and serializes it alone, so the expected bytes hold the payload
       // without the extension's tag and length.
       FilterParams filter;
       filter.MutableExtension(denoise_filter_params)->mutable_auto_params()->set_value_1(0.7f);
       return filter.GetExtension(denoise_filter_params).SerializeAsString();
     },
     "0A 05 0D 33 33 33 3F"},
    {"redeye negative int32 takes ten bytes",
     [] {
       RedeyeFilterInternalParams p;
       // An int32 is sign-extended to 64 bits before varint encoding, so -1 needs ten bytes after
       // the key 18.
       p.set_value_3(-1);
       return p.SerializeAsString();
     },
     "18 FF FF FF FF FF FF FF FF FF 01"},
    {"bool read from varint 2 is written as 1",
     [] {
       RedeyeFilterInternalParams p;
       // Any non-zero varint reads as true, but the original 2 is not remembered, so writing gives
       // 1.
       EXPECT_TRUE(p.ParseFromString(proto_test::FromHex("10 02")));
       EXPECT_TRUE(p.flag_2());
       return p.SerializeAsString();
     },
     "10 01"},
    {"auto rectify doubles unpacked",
     [] {
       AutoRectifyFilterInternalParams p;
       // Being unpacked, each element repeats the key 09, field 1 with a 64-bit value.
       p.add_values_1(1.0);
       p.add_values_1(2.0);
       return p.SerializeAsString();
     },
     "09 00 00 00 00 00 00 F0 3F 09 00 00 00 00 00 00 00 40"},
    {"panorama false is still written",
     [] {
       orvane::PanoramaMetadata p;
       // Presence is tracked apart from the value: once set, even false is written.
       p.set_value_1(false);
       return p.SerializeAsString();
     },
     "08 00"},
    {"skin colour statistics field 4",
     [] {
       SkinColorStatistics s;
       s.set_value_4(true);
       return s.SerializeAsString();
     },
     "20 01"},
    {"teeth whitening flags",
     [] {
       orvane_editing_signals_teeth_whitening::TeethWhiteningModelData d;
       d.add_values_3(true);
       d.add_values_3(false);
       d.add_values_3(true);
       return d.SerializeAsString();
     },
     "18 01 18 00 18 01"},
    {"face colour profile kind 1",
     [] {
       orvane_editing_algorithms_face_color::FaceColorProfile p;
       p.set_enum_1(orvane_editing_algorithms_face_color::FACE_COLOR_PROFILE_ENUM1_1);
       return p.SerializeAsString();
     },
     "08 01"},
    {"feature negative int32",
     [] {
       orvane_editing_signals::Feature f;
       f.set_value_12(-1);
       return f.SerializeAsString();
     },
     "60 FF FF FF FF FF FF FF FF FF 01"},
    {"animation negative int64",
     [] {
       orvane::AnimationMetadata a;
       a.set_value_1(-1);
       return a.SerializeAsString();
     },
     "08 FF FF FF FF FF FF FF FF FF 01"},
    {"image metadata field 4 set to its default is written",
     [] {
       orvane::ImageMetadata m;
       // Setting a field to its own default still marks it present. The partial serializer is used
       // because it does not require the message to be complete.
       m.set_value_4(4);
       return m.SerializePartialAsString();
     },
     "20 04"},
    {"empty depth record inside image metadata",
     [] {
       orvane::ImageMetadata m;
       // The key 8A 15 decodes to 10 + 21 * 128 = 2698, which is field 337 with wire type 2; the
       // 00 is the length of the empty record.
       m.mutable_zdepth();
       return m.SerializePartialAsString();
     },
     "8A 15 00"},
    {"extended landmark type set to its default is written",
     [] {
       orvane_editing_core::CompactFaceParams_ExtendedLandmark l;
       // 15000 is 24 + 117 * 128, hence the varint 98 75.
       l.set_type(orvane_editing_core::CompactFaceParams::EXTENDED_LANDMARK_15000);
       return l.SerializeAsString();
     },
     "10 98 75"},
    {"face record floats in number order, not declaration order",
     [] {
       orvane_editing_core::CompactFaceParams f;
       // The keys BD 01, C5 01 and F5 01 are fields 23, 24 and 30, and they come out in that order
       // whatever the order of the setter calls.
       f.set_non_human(1.0f);
       f.set_frontal_gaze(1.0f);
       f.set_quality(1.0f);
       return f.SerializeAsString();
     },
     "BD 01 00 00 80 3F C5 01 00 00 80 3F F5 01 00 00 80 3F"},
    {"filter fields in number order, extensions after them",
     [] {
       FilterParams filter;
       // The extension is created first and value_1 set last, the reverse of where they appear in
       // the output, so call order cannot produce the expected bytes by chance.
       filter.MutableExtension(light_filter_params);
       filter.set_value_5("a");
       filter.mutable_look_enumerations();
       filter.mutable_attributes()->add_tags(orvane_editing_filters::AUTO_ENHANCE);
       filter.set_value_1(true);
       return filter.SerializeAsString();
     },
     "08 01 12 00 1A 02 08 01 2A 01 61 DA 91 F3 A6 02 00"},
    {"histogram values unpacked, negative takes ten bytes",
     [] {
       image_content::HistogramDistributionScore h;
       // -2 is sign-extended like any negative int32, giving FE, eight FF bytes and 01; the key 18
       // is then repeated for 3.
       h.add_values_3(-2);
       h.add_values_3(3);
       return h.SerializeAsString();
     },
     "18 FE FF FF FF FF FF FF FF FF 01 18 03"},
};

class GoldenBytes : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenBytes, SerializesExactly) {
  const GoldenCase& c = GetParam();
  EXPECT_EQ(c.hex, ToHex(c.build())) << c.name;
}

// Test names may hold only letters, digits and underscores, so the index is used and the
// descriptive name is printed on failure. Inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Messages, GoldenBytes, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

// Shares the GoldenBytes name without using the fixture class. The parameterized tests are
// registered under the Messages/ prefix, which keeps the two suites apart.
TEST(GoldenBytes, DenoisePayloadFollowsItsExtensionTag) {
  FilterParams filter;
  filter.MutableExtension(denoise_filter_params)->mutable_auto_params()->set_value_1(0.7f);
  // field 48591830, length-delimited, 7 bytes, then the payload
  EXPECT_EQ(ToHex(proto_test::Tag(48591830, 2)) + " 07 0A 05 0D 33 33 33 3F",
            ToHex(filter.SerializeAsString()));
}

TEST(GoldenBytes, ParametersPerRedeyeSizeCountsPresentFieldsOnly) {
  research_vision_redeye::ParametersPerRedeye eye;
  eye.set_value_1(1);
  eye.set_value_2(2);
  eye.set_value_3(3);
  // Each present field takes five bytes, one for the key and four for the value: three make 15 and
  // a fourth makes 20. The partial serializer is used while value_4 is still missing, as it skips
  // the check for required fields.
  EXPECT_EQ(15u, eye.ByteSizeLong());
  EXPECT_EQ(15u, eye.SerializePartialAsString().size());
  eye.set_value_4(4);
  EXPECT_EQ(20u, eye.ByteSizeLong());
  EXPECT_EQ(20u, eye.SerializeAsString().size());
}

}  // namespace
