// Edit lists encoded by protoc from text fixtures: the classes read them and
// write exactly the same bytes back, and a list built through the accessors
// comes out as protoc encodes the same content.
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "orvane/editing/auto_enhance/auto_enhance.pb.h"
#include "orvane/editing/auto_enhance/auto_enhance_filter_params.pb.h"
#include "orvane/editing/filters/edit_list.pb.h"
#include "orvane/editing/filters/look_3d_lut_filter_params.pb.h"
#include "orvane/editing/filters/straighten_filter_params.pb.h"
#include "wire_bytes.h"

namespace {

using namespace orvane_editing_auto_enhance;
using namespace orvane_editing_filters;
using proto_test::ToHex;

// Compares edit lists with binary fixtures at the byte level, in both directions. One test loads a
// full list, reads values across its nested messages and extensions, then serializes the list and
// a copy of it and expects the fixture's bytes. The other starts from an empty list, fills it
// through accessors and expects the small fixture's bytes. Both get their data from a helper that
// records a failed open as a non-fatal failure and still returns a string, empty if nothing was
// read.
std::string ReadFixture(const char* name) {
  std::ifstream in(std::string(PROTO_FIXTURE_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  // The stream-buffer iterators copy raw bytes, so bytes that happen to be whitespace are not
  // skipped as formatted input would skip them.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Fixtures, FullEditListReadsAndWritesBackExactly) {
  const std::string bytes = ReadFixture("edit_list_full.bin");
  ASSERT_FALSE(bytes.empty());
  EditList list;
  ASSERT_TRUE(list.ParseFromString(bytes));

  // Fatal on a mismatch, because the checks below index filters 0 to 7.
  ASSERT_EQ(8, list.filters_size());
  const auto& straighten = list.filters(0).GetExtension(straighten_filter_params);
  EXPECT_EQ(-3.5f, straighten.angle());
  EXPECT_EQ(0.1f, straighten.crop().rect().left());
  EXPECT_EQ(1.0f, straighten.crop().rect().bottom());
  // An extension the parser does not know would land here as raw bytes, so an empty result shows
  // that the straighten payload was parsed into its own type.
  EXPECT_TRUE(list.filters(0).unknown_fields().empty());

  EXPECT_EQ(AUTO_ENHANCE, list.filters(2).attributes().tags(0));
  const auto& color = list.filters(2).GetExtension(color_filter_params);
  EXPECT_EQ(0.2f, color.auto_params().strength());
  EXPECT_EQ(-0.4f, color.user_params().strength());
  EXPECT_FALSE(list.filters(3).GetExtension(light_filter_params).has_user_params());

  const auto& vignette = list.filters(4).GetExtension(vignette_filter_params);
  EXPECT_EQ(0.6f, vignette.user_params().center().y());
  EXPECT_EQ(0.5f, vignette.user_params().diameter());  // not on the wire: default
  EXPECT_EQ(3, list.filters(5).GetExtension(look_3d_lut_filter_params).index());

  EXPECT_EQ(FILTER_TYPE_REDEYE, list.filters(6).filter_type());
  const auto& redeye = list.filters(6).GetExtension(redeye_filter_params).auto_params();
  EXPECT_EQ(0.5f, redeye.parameters_per_redeye(0).value_4());
  EXPECT_EQ(-1, redeye.value_3());
  EXPECT_TRUE(redeye.flag_5());
  EXPECT_EQ(Enums::MODE_2, list.filters(7).GetExtension(auto_enhance_params).value_21());
  EXPECT_EQ(4, list.filters(7).GetExtension(filter_params_field_list).field_numbers(1));

  EXPECT_EQ(1, list.version());
  EXPECT_EQ(ROTATION_270, list.rotation());
  const auto& faces = list.edit_list_data().face_data();
  EXPECT_EQ(640, faces.image_width());
  EXPECT_EQ(15000, faces.face_params(0).landmark_positions(0).enum_3());
  const auto& face = faces.compact_face_params(0);
  EXPECT_EQ(220, face.bounding_box().corner2().x());
  // Stops the test here if landmark 1, read next, does not exist.
  ASSERT_EQ(2, face.landmarks_size());
  EXPECT_EQ(45, face.landmarks(1).type());
  EXPECT_TRUE(face.landmarks(1).has_point3f());
  EXPECT_EQ(300, face.extended_landmarks(0).type());
  // The length of 5 is needed because the second byte is NUL: built from the pointer alone, the
  // string would end after FF. The expected bytes are FF, 00, t, p, l.
  EXPECT_EQ(std::string("\xFF\0tpl", 5), face.face_template());

  const auto& data = list.edit_list_data().auto_enhance_data();
  EXPECT_EQ(4032, data.image_metadata().value_2());
  EXPECT_EQ(-1, data.image_metadata().zdepth().value_5());
  EXPECT_TRUE(data.image_metadata().has_panorama());
  EXPECT_EQ(-4, data.exposure_quality_score().region_exposure_quality_score().histogram_distribution_score_9().values_3(1));
  EXPECT_EQ(Enums::MODE_0, data.value_6());
  EXPECT_EQ(2, data.teeth_whitening_model_data().values_3_size());
  EXPECT_EQ(3024, list.edit_list_data().image_size().y());

  // Comparing hex text instead of raw strings keeps a failure message readable.
  EXPECT_EQ(ToHex(bytes), ToHex(list.SerializeAsString()));
  EditList copy;
  copy.CopyFrom(list);
  EXPECT_EQ(ToHex(bytes), ToHex(copy.SerializeAsString()));
}

TEST(Fixtures, BuiltListMatchesProtocEncoding) {
  EditList list;
  FilterParams* light = list.add_filters();
  light->mutable_attributes()->add_tags(AUTO_ENHANCE);
  // MutableExtension creates the extension on first use and marks it present.
  auto* lp = light->MutableExtension(light_filter_params);
  lp->mutable_auto_params()->set_strength(0.25f);
  lp->mutable_user_params()->set_strength(0.5f);
  auto* skin = list.add_filters()->MutableExtension(skin_softener_filter_params)->mutable_user_params();
  // Every add call appends a new element, so this gives two entries, the first with just value_1
  // and the second with just value_2.
  skin->add_softening_params()->set_value_1(1);
  skin->add_softening_params()->set_value_2(2);
  skin->set_value_2(0.75f);
  // Rotation is set before version but written after it, since output follows field numbers:
  // version is field 2 and rotation field 4.
  list.set_rotation(ROTATION_90);
  list.set_version(1);
  auto* data = list.mutable_edit_list_data();
  // Repeated mutable calls return the same submessage, so x and y end up in one image_size record.
  data->mutable_image_size()->set_x(320);
  data->mutable_image_size()->set_y(240);
  data->mutable_face_data()->set_image_width(320);
  data->mutable_face_data()->set_image_height(240);

  EXPECT_EQ(ToHex(ReadFixture("edit_list_small.bin")), ToHex(list.SerializeAsString()));
}

}  // namespace
