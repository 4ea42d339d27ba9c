// A router that records each edge transition it is offered (the edge it
// comes from, the link it goes to and the connection's link, -1 none) and
// takes every one.
#pragma once
#include <vector>

#include "SearchSys/RoutingTrellis/RoutingDijkstra.h"

namespace wayline_test {

class EdgeOffersRouter : public CRoutingDijkstra {
 public:
  struct Offer {
    const SSetlEdge* from;
    uint32 toLink;
    int64 connection;
  };
  bool Relax(int32, const SEdgeTransition& t, uint32) override {
    offers.push_back({t.from, t.toLink, t.connection ? t.connection->nLinkId : -1});
    return true;
  }
  std::vector<Offer> offers;
};

}  // namespace wayline_test
