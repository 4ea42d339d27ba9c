// An alarm listener that keeps the marker alarms a check hands it: per
// report, the markers' names with their distances (whole metres) and alarm
// marks (0xFFFF for a marker of no alarm data), nearest first.
#pragma once
#include <string>
#include <vector>

#include "Engine/MapOverlay/Markers/MarkerAlarms.h"
#include "support/alarm_listener.h"

namespace wayline_test {

struct MarkerAlarmRecorder : QuietAlarmListener {
  void OnMarkerAlarms(tq7Api::IAlarmList<tq7Api::IMarkerWrapper>& alarms) override {
    std::vector<std::string> heard;
    for (int i = 0; i < alarms.GetCount(); ++i) {
      tq7Api::IMarkerWrapper* w = alarms.GetAt(i);
      tq7Api::IMarker* m = w ? w->GetMarker() : nullptr;
      const std::u16string name = m ? std::u16string(m->GetName().GetBuffer()) : u"?";
      const CAlarmMarkerWrapper* a = dynamic_cast<const CAlarmMarkerWrapper*>(w);
      const uint32 marks = a && a->GetData() ? a->GetData()->flags & 0x180u : 0xFFFFu;
      heard.push_back(std::string(name.begin(), name.end()) + " " + std::to_string(int(alarms.GetDistance(i))) +
                      " " + std::to_string(marks));
    }
    calls.push_back(heard);
  }
  std::vector<std::vector<std::string>> calls;
};

}  // namespace wayline_test
