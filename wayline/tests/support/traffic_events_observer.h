// The observer of a route's traffic event list: records each event added or
// removed ("added", "removed"; " null" for a null event).
#pragma once
#include <string>
#include <vector>

#include "Platform/Periphery/RouteInstances.h"

namespace wayline_test {

class TrafficEventsObserver : public CRouteInstanceTable::TTrafficEvents::IListImplObserver {
 public:
  void OnItemAdded(tq7ApiImpl::CTrafficEventImpl* e) override { calls.push_back(e ? "added" : "added null"); }
  void OnItemRemoved(tq7ApiImpl::CTrafficEventImpl* e) override { calls.push_back(e ? "removed" : "removed null"); }
  std::vector<std::string> calls;
};

}  // namespace wayline_test
