// The engine's route as a drawing source without its waypoint cuts: every
// link is drawn whole.
#pragma once
#include "Engine/MapRes/RouteDrawingSources.h"

namespace wayline_test {

class WholeLinksSource : public CRouteEngineSource {
 public:
  using CRouteEngineSource::CRouteEngineSource;
  bool GetWaypointClip(int32, vec2i&, vec2i&, int32& s, int32& e, int32 values[2]) override {
    s = e = TLinkWaypointClip::kNone;
    values[0] = values[1] = 0;
    return false;
  }
};

}  // namespace wayline_test
