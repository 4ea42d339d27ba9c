// A landmark alarm report of given entries (each a landmark id and its
// distance); an index past them answers -12.
#pragma once
#include <utility>
#include <vector>

#include "Engine/JSR293/AlarmService.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"

namespace wayline_test {

// One check's landmark alarms: ids and distances, nearest first.
class LandmarkAlarmEntries : public tq7Api::ILandmarkAlarms {
 public:
  LandmarkAlarmEntries(std::initializer_list<std::pair<int32, double>> a) : entries(a) {}
  int GetCount() override { return int(entries.size()); }
  int GetLandmark(tq7Api::ILandmark& out, unsigned i) override {
    if (i >= entries.size()) return -12;
    static_cast<CJSRLandmark&>(out).SetId(entries[i].first);
    return 0;
  }
  double GetDistance(unsigned i) override { return i < entries.size() ? entries[i].second : -12.0; }
  std::vector<std::pair<int32, double>> entries;
};

}  // namespace wayline_test
