// An online search object of the engine opened to its tests: the input it
// builds and its steps of building it (the route-link records, the whole
// input of an along-route search) are reached from outside.
#pragma once
#include "Engine/JSR293/Geocoding/AtomicSearch.h"

namespace wayline_test {

class OpenedOnlineSearchObj : public CAtomicOnlineSearchObj {
 public:
  explicit OpenedOnlineSearchObj(CEngine* e) : CAtomicOnlineSearchObj(e, nullptr, 1) {}
  TSearchInput& Input() { return m_input; }
  // The route-link records of the input.
  bool AddLinks() { return AddRouteLinks(); }
  // The input of an along-route search (kind 2) from guidance's link on.
  bool BuildAlongRoute() { return BuildInput(2, 0, 0, nullptr, -1, -1); }
};

}  // namespace wayline_test
