// An alarm service listener that ignores every report; tests derive from it
// and keep the reports they look at.
#pragma once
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

}  // namespace wayline_test
