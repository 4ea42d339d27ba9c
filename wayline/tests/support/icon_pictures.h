// The pictures of icons a test paints, as a scene of the tests hands them
// to the label manager in place of the engine's icon service.
#pragma once
#include "Platform/Imaging/Offscreen.h"
#include "Platform/TQ7Types.h"

namespace wayline_test {

class IconPictures {
 public:
  virtual ~IconPictures() {}
  // The icon drawn at width x height; false when it has no picture.
  virtual bool GetIconImage(uint32 id, int32 width, int32 height, tq7POffscreen& out) = 0;
};

}  // namespace wayline_test
