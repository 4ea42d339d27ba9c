// Alarm service listeners: one that ignores every report (tests derive from
// it and keep the reports they look at), one that keeps the number of
// landmarks of the last landmark report, and one that notes what it is told
// as text, in order.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "AlarmApi.h"

namespace wayline_test {

class QuietAlarmListener : public tq7Api::IAlarmListener {
 public:
  void OnGeographicAreaAlarm(tq7Api::IList<tq7Api::IGeographicArea>&, const tq7Api::IPosition&) override {}
  void OnPositionStatusChanged(bool) override {}
  void OnUTurnWaitingStarted() override {}
  void OnUTurnWaitingEnded() override {}
  void OnGuidanceNotice1() override {}
  void OnGuidanceNotice2() override {}
  void OnLandmarkAlarms(tq7Api::ILandmarkAlarms&) override {}
  void OnMarkerAlarms(tq7Api::IAlarmList<tq7Api::IMarkerWrapper>&) override {}
  void OnSpeedBelowMinimum(double) override {}
  void OnSpeedAboveMaximum(double) override {}
  void OnSpeedNormal() override {}
};

// Keeps the number of landmarks in the last landmark alarm report.
class LandmarkAlarmCount : public QuietAlarmListener {
 public:
  void OnLandmarkAlarms(tq7Api::ILandmarkAlarms& a) override { count = a.GetCount(); }
  int count = 0;
};

// What an alarm service tells its listener, in order: "areas", "gps on" or
// "gps off", "road start", "road end", "day" (the first guidance notice),
// "night" (the second), "below S", "above S" (the speed to a tenth) and
// "normal"; landmark and marker reports are not noted.
class AlarmEvents : public tq7Api::IAlarmListener {
 public:
  void OnGeographicAreaAlarm(tq7Api::IList<tq7Api::IGeographicArea>&, const tq7Api::IPosition&) override {
    events.push_back("areas");
  }
  void OnPositionStatusChanged(bool fix) override { events.push_back(fix ? "gps on" : "gps off"); }
  void OnUTurnWaitingStarted() override { events.push_back("road start"); }
  void OnUTurnWaitingEnded() override { events.push_back("road end"); }
  void OnGuidanceNotice1() override { events.push_back("day"); }
  void OnGuidanceNotice2() override { events.push_back("night"); }
  void OnLandmarkAlarms(tq7Api::ILandmarkAlarms&) override {}
  void OnMarkerAlarms(tq7Api::IAlarmList<tq7Api::IMarkerWrapper>&) override {}
  void OnSpeedBelowMinimum(double v) override { events.push_back("below " + Speed(v)); }
  void OnSpeedAboveMaximum(double v) override { events.push_back("above " + Speed(v)); }
  void OnSpeedNormal() override { events.push_back("normal"); }
  // The events that begin with prefix.
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& e : events) n += e.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  std::vector<std::string> events;

 private:
  static std::string Speed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
  }
};

}  // namespace wayline_test
