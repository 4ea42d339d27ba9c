// The route of the traffic-check tests, kept apart from the scene's headers.
#include "SearchSys/inc/Routing/PRRouting.h"

namespace engine_test {

namespace {
struct ThreeLinkRoute : CRoutingEngine {
  ThreeLinkRoute() {
    for (int i = 0; i < 3; ++i) GetPathLinkArray().push_back(TLinkPathData());
  }
};
}  // namespace

CRoutingEngine* MakeThreeLinkRoute() { return new ThreeLinkRoute(); }
void DeleteRoute(CRoutingEngine* route) { delete route; }

}  // namespace engine_test
