// A caller's geographic area of a kind the engine does not know (type 4):
// a circle in every other respect.
#pragma once
#include "Engine/ApiImpl/Values/GeographicAreas.h"

namespace wayline_test {

struct UnknownGeographicArea : tq7ApiImpl::TCircleGeographicArea {
  int GetType() const override { return 4; }
};

}  // namespace wayline_test
