// One look of the look table: its 3D look-up table as an image and what Java
// shows of it.
#ifndef PICTORN_EDITING_MOBILE_LOOK_DEFINITION_H_
#define PICTORN_EDITING_MOBILE_LOOK_DEFINITION_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editing/mobile/pixel_bytes.h"

namespace orvane_editing_mobile {

struct LookDefinition {
  std::unique_ptr<PixelBytes> lut;  // 3 channels, 8-bit, chunky
  int32_t id = 0;                   // the number in the asset's file name
  std::string name;
  int32_t color = 0;  // RGB
  int32_t firstId = 0;
  int32_t secondId = 0;
};

using LookDefinitions = std::vector<LookDefinition>;

// Looks from this index on are applied over a grey base.
constexpr int kFirstGrayscaleLook = 13;

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_LOOK_DEFINITION_H_
