// An application's alarm listener that notes every report as a listener
// call ("areas" n, "status" fix, "u-turn started", "u-turn ended",
// "notice 1", "notice 2", "landmarks" n, "markers" n, "below", "above",
// "normal"), keeps the landmarks of the last landmark report (names and
// distances) and every landmark report in order, and the distances of the
// last marker report.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AlarmApi.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "support/service_host.h"

namespace wayline_test {

class AlarmRecorder : public tq7Api::IAlarmListener, public CallRecorder {
 public:
  struct Report {
    std::vector<std::string> names;
    std::vector<double> distances;
  };
  void OnGeographicAreaAlarm(tq7Api::IList<tq7Api::IGeographicArea>& changed, const tq7Api::IPosition&) override {
    Add("areas", changed.Count());
  }
  void OnPositionStatusChanged(bool fix) override { Add("status", fix); }
  void OnUTurnWaitingStarted() override { Add("u-turn started"); }
  void OnUTurnWaitingEnded() override { Add("u-turn ended"); }
  void OnGuidanceNotice1() override { Add("notice 1"); }
  void OnGuidanceNotice2() override { Add("notice 2"); }
  void OnLandmarkAlarms(tq7Api::ILandmarkAlarms& alarms) override {
    Report r;
    for (int i = 0; i < alarms.GetCount(); ++i) {
      CJSRLandmark l;
      EXPECT_EQ(0, alarms.GetLandmark(l, unsigned(i)));
      r.names.push_back(tq7PAString(l.GetName().GetBuffer()).GetString());
      r.distances.push_back(alarms.GetDistance(unsigned(i)));
    }
    names = r.names;
    distances = r.distances;
    reports.push_back(r);
    Add("landmarks", alarms.GetCount());
  }
  void OnMarkerAlarms(tq7Api::IAlarmList<tq7Api::IMarkerWrapper>& alarms) override {
    markerDistances.clear();
    for (int i = 0; i < alarms.GetCount(); ++i) markerDistances.push_back(alarms.GetDistance(i));
    Add("markers", alarms.GetCount());
  }
  void OnSpeedBelowMinimum(double) override { Add("below"); }
  void OnSpeedAboveMaximum(double) override { Add("above"); }
  void OnSpeedNormal() override { Add("normal"); }
  std::vector<std::string> names;
  std::vector<double> distances;
  std::vector<Report> reports;
  std::vector<float> markerDistances;
};

}  // namespace wayline_test
