// A compass source as a platform's sensor is: it keeps the listener that
// registered with it and counts the registrations and removals; and a
// compass listener that records the readings and status changes it hears.
#pragma once
#include <PositionApi.h>

#include <vector>

namespace wayline_test {

class CompassSource : public tq7Api::ICompassSource {
 public:
  int AddListener(tq7Api::ICompassListener* l) override {
    listener = l;
    ++adds;
    return 0;
  }
  int RemoveListener(tq7Api::ICompassListener* l) override {
    if (l == listener) listener = nullptr;
    ++removes;
    return 0;
  }
  tq7Api::ICompassListener* listener = nullptr;
  int adds = 0, removes = 0;
};

class CompassRecorder : public tq7Api::ICompassListener {
 public:
  void CompassDataUpdated(const tq7Api::TCompassData& d) override { readings.push_back(d); }
  void CompassStatusChanged(int32 s) override { statuses.push_back(s); }
  std::vector<tq7Api::TCompassData> readings;
  std::vector<int32> statuses;
};

}  // namespace wayline_test
