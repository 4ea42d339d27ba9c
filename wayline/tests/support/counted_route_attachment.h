// A route attachment (the result routes a route instance may own) that
// counts itself out in *count when it is deleted.
#pragma once
#include "Platform/Periphery/RouteInstances.h"

namespace wayline_test {

class CountedRouteAttachment : public IRouteAttachment {
 public:
  explicit CountedRouteAttachment(int* c) : count(c) {}
  ~CountedRouteAttachment() override { ++*count; }
  int* count;
};

}  // namespace wayline_test
