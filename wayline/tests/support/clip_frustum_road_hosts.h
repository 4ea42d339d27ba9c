// Road labeller hosts whose view frustum gives a clip line.
#pragma once
#include "Engine/Managers/RoadLabeller.h"
#include "support/road_label_hosts.h"

namespace wayline_test {

// The view host whose two frustum edges come down vertically on the view
// centre (1000, 2000) and one map unit north of it, halfway to the frame's
// corners there: the clip line runs from (0, 0) to (0, 1) locally.
struct VerticalClipRoadLabelHost : ViewRoadLabelHost {
  bool GetClipLineFrustum(TClipLineFrustum& f) override {
    f.origin[0] = vec3d(1000, 2000, 10), f.direction[0] = vec3d(0, 0, -1);
    f.origin[1] = vec3d(1000, 1999, 10), f.direction[1] = vec3d(0, 0, -1);
    f.firstCorner = vec2i(1000 * 32, 2000 * 32), f.lastCorner = vec2i(1000 * 32, 1999 * 32);
    return true;
  }
};

// A host whose first frustum edge comes down at 45 degrees on (110.3, 20)
// and whose second one runs from (0, 0, 100) along y with the slope a test
// sets (none for a flat camera); view centre (50, 10), horizontal scale 0.5.
struct SlantedFrustumRoadLabelHost : IRoadLabelHost {
  bool flat = false;
  double dz = -1;
  bool GetClipLineFrustum(TClipLineFrustum& f) override {
    f.origin[0] = vec3d(10.3, 20, 100), f.direction[0] = vec3d(1, 0, -1);  // hits (110.3, 20)
    f.origin[1] = vec3d(0, 0, 100), f.direction[1] = vec3d(0, 1, dz);
    f.firstCorner = vec2i(3000, 1000), f.lastCorner = vec2i(0, -2000);
    return !flat;
  }
  vec2i GetViewCentre() override { return vec2i(50, 10); }
  float GetHorizontalScale() override { return 0.5f; }
};

}  // namespace wayline_test
