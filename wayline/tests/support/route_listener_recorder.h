// A route's listener as an application gives it: the traffic delay changes
// it hears, how often its look-ahead is asked, its look-ahead (30 s unless
// the test gives another) and its answer (the changes taken unless the
// test says otherwise).
#pragma once
#include <NavigationApi.h>

#include <vector>

namespace wayline_test {

struct RouteListenerRecorder : tq7Api::IRouteListener {
  explicit RouteListenerRecorder(bool take = true, int32 lookAhead = 30) : take(take), lookAhead(lookAhead) {}
  bool RouteTrafficEventsUpdated(int32 change) override {
    changes.push_back(change);
    return take;
  }
  int32 GetTrafficLookAhead() override {
    ++lookAheads;
    return lookAhead;
  }
  bool take;
  int32 lookAhead;
  std::vector<int32> changes;
  int lookAheads = 0;
};

}  // namespace wayline_test
