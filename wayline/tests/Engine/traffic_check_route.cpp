// The route of the traffic-check tests, kept apart from the scene's headers.
#include "SearchSys/inc/Routing/PRRouting.h"

namespace engine_test {

// A routing engine made by the engine's own factory whose path holds three
// links.
CRoutingEngine* MakeThreeLinkRoute() {
  CRoutingEngine* route = CRoutingEngine::Create();
  for (int i = 0; i < 3; ++i) route->GetPathLinkArray().push_back(TLinkPathData());
  return route;
}
void DeleteRoute(CRoutingEngine* route) { CRoutingEngine::Destroy(route); }

}  // namespace engine_test
