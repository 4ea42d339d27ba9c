#pragma once
#include <vector>

#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/RoutingServices.h"

namespace wayline_test {

// The observer of an engine: every event with the engine it named.
class RouteDrawingRecorder : public IUpdateRouteDrawing {
 public:
  struct Event {
    CRoutingEngine* engine;
    int32 kind;  // waypoint event, or 100 + route update kind
  };
  void UpdateWaypoints(CRoutingEngine* engine, TWpDraw event) override { events.push_back({engine, int32(event)}); }
  void UpdateRoute(CRoutingEngine* engine, int32 kind) override { events.push_back({engine, 100 + kind}); }
  std::vector<int32> Kinds() const {
    std::vector<int32> k;
    for (const Event& e : events) k.push_back(e.kind);
    return k;
  }
  std::vector<Event> events;
};

}  // namespace wayline_test
