/*
 * Builds test inputs purely from arithmetic, so the tests that use them need no image or model
 * files. The functions are independent and share no state: each creates a new object, fills it
 * from its arguments and hands ownership to the caller, so equal arguments give equal contents.
 * Pixels are addressed through the buffer's own strides, and the edit list is tagged filter by
 * filter through the engine's conversion code.
 */
#include "engine_fixtures.h"

#include "editing/mobile/editlist/edit_list_conversion.h"
#include "orvane/editing/auto_enhance/auto_enhance_filter_params.pb.h"

namespace pictorn_test {

using orvane_editing_mobile::LookDefinition;
using orvane_editing_mobile::LookDefinitions;
using orvane_editing_mobile::PixelBytes;
namespace ae = orvane_editing_auto_enhance;

std::unique_ptr<PixelBytes> BitmapLikeImage(int width, int height, int band) {
  auto image = std::make_unique<PixelBytes>(PixelBytes::kChunky);
  image->InitFromDimensions(width, height, 4, 1, 1);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = image->buffer.host + static_cast<ptrdiff_t>(y) * image->buffer.stride[1];
    for (int x = 0; x < width; ++x) {
      uint8_t* p = row + 4 * x;
      // With a band of 0 both tests are false for every column and only the gradient remains. At
      // width 100 and band 10, columns 0 to 9 and 90 to 99 are painted.
      const bool side = x < band || x >= width - band;
      p[0] = side ? 250 : static_cast<uint8_t>((x * 255) / width);
      p[1] = side ? 10 : static_cast<uint8_t>((y * 255) / height);
      p[2] = side ? 10 : 128;
      p[3] = 255;
    }
  }
  return image;
}

std::unique_ptr<LookDefinitions> IdentityLooks() {
  auto looks = std::make_unique<LookDefinitions>();
  for (int i = 0; i < 15; ++i) {
    LookDefinition look;
    look.lut = std::make_unique<PixelBytes>(PixelBytes::kChunky);
    // The table is two 17 x 17 x 17 colour cubes side by side: 34 is 2 x 17 columns and 289 is 17
    // x 17 rows.
    look.lut->InitFromDimensions(34, 289, 3, 1, 32);
    for (int y = 0; y < 289; ++y) {
      for (int x = 0; x < 34; ++x) {
        uint8_t* p = look.lut->buffer.host + y * look.lut->buffer.stride[1] + 3 * x;
        // Red follows the column within its half, green the row within a block of 17, and blue the
        // block number. Node 16 maps to 255. Column 20, row 40 has nodes (3, 6, 2) and holds (47,
        // 95, 31).
        p[0] = static_cast<uint8_t>((x % 17) * 255 / 16);
        p[1] = static_cast<uint8_t>((y % 17) * 255 / 16);
        p[2] = static_cast<uint8_t>((y / 17) * 255 / 16);
      }
    }
    look.id = i;
    look.name = "look " + std::to_string(i);
    look.color = 0x100 * i;
    // The two ids step by 2 from neighbouring starts, so no id repeats across the looks: look 3
    // gets 10607 and 10606.
    look.firstId = 10601 + 2 * i;
    look.secondId = 10600 + 2 * i;
    looks->push_back(std::move(look));
  }
  return looks;
}

orvane_editing_filters::EditList FourAutoFilters(float light, float color, float pop, float vignette) {
  orvane_editing_filters::EditList list;
  // Appends a filter and tags it before its parameters are set. The returned pointer belongs to
  // the list.
  auto add = [&list] {
    auto* f = list.add_filters();
    orvane_editing_mobile::AddAutoEnhanceTag(f);
    return f;
  };
  // The filters are stored as pop, colour, light, vignette, which is not the order of the
  // arguments; code that goes by position must use this order.
  add()->MutableExtension(ae::pop_filter_params)->mutable_auto_params()->set_strength(pop);
  add()->MutableExtension(ae::color_filter_params)->mutable_auto_params()->set_strength(color);
  add()->MutableExtension(ae::light_filter_params)->mutable_auto_params()->set_strength(light);
  auto* v = add()->MutableExtension(ae::vignette_filter_params)->mutable_auto_params();
  v->set_strength(vignette);
  v->mutable_center()->set_x(0.5f);
  v->mutable_center()->set_y(0.5f);
  list.mutable_edit_list_data()->mutable_face_data();
  return list;
}

// The corners are stored as given, without sorting or clamping them.
orvane_editing_core::CompactFaceParams DetectorBoxFace(int x0, int y0, int x1, int y1) {
  orvane_editing_core::CompactFaceParams face;
  auto* box = face.mutable_detector_bounding_box();
  box->mutable_corner1()->set_x(x0);
  box->mutable_corner1()->set_y(y0);
  box->mutable_corner2()->set_x(x1);
  box->mutable_corner2()->set_y(y1);
  return face;
}

}  // namespace pictorn_test
