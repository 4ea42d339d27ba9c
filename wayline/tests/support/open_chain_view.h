// A street chains' view where every chain is visible: a tiny scale (map
// units per pixel), no horizon test, no route followed.
#pragma once
#include "Engine/MapRes/StreetChains.h"

namespace wayline_test {

class OpenChainView : public IStreetChainView {
 public:
  bool FollowsRoute() override { return false; }
  bool IsRouteLink(int32) override { return false; }
  float GetScale() override { return 1e-6f; }
  bool HorizonTestOff() override { return true; }
  bool IsRectBeyondHorizon(const recti&) override { return false; }
};

}  // namespace wayline_test
