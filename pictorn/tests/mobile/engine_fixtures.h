// Images, look tables and edit lists the engine tests build for themselves.
#pragma once

#include <cstdint>
#include <memory>

#include "editing/mobile/look_definition.h"
#include "editing/mobile/pixel_bytes.h"
#include "orvane/editing/filters/edit_list.pb.h"

namespace pictorn_test {

// A chunky RGBA image like an Android bitmap: a gradient, with the columns
// left of `band` and right of width - band painted (250, 10, 10).
std::unique_ptr<orvane_editing_mobile::PixelBytes> BitmapLikeImage(int width, int height, int band = 0);

// 15 looks whose tables leave colours unchanged (both halves identity).
std::unique_ptr<orvane_editing_mobile::LookDefinitions> IdentityLooks();

// An edit list with the four automatic filters (light, colour, pop and
// vignette at the given automatic strengths) and an empty face record.
orvane_editing_filters::EditList FourAutoFilters(float light, float color, float pop, float vignette);

// A face record with only the finder's box (x0, y0)-(x1, y1).
orvane_editing_core::CompactFaceParams DetectorBoxFace(int x0, int y0, int x1, int y1);

}  // namespace pictorn_test
