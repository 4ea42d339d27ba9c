// The navigation service's side of guidance, running each route
// computation guidance asks for on the routing engine the test gives: at
// once (the test may look at the route before and after a recalculation),
// or, with a number, a recalculation that many fixes later (the test ticks
// once before each fix), as behind the navigation service's queue of route
// commands. It notes the computations asked for, the results reported, the
// display updates and road alarms, and answers the route event question,
// the map service's view mode, follow-car flag and setting as the test
// sets them; it has no fix of its own. Without a routing engine nothing is
// computed.
#pragma once
#include <functional>
#include <vector>

#include "Platform/Thread.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace wayline_test {

class RoutingNavHost : public INavigationEng {
 public:
  void UpdateNavigationDisplay() override { ++displays; }
  bool ComputeRoute(int32 mode, bool offRouteStart, bool recalculation) override {
    computes.push_back({mode, offRouteStart, recalculation});
    if (!computeWith) return false;
    if (recalculation && recalculationsLateBy > 0) {
      fixesToRecalculation = recalculationsLateBy;
      return true;
    }
    return Run(recalculation);
  }
  // Before each fix: a queued recalculation whose time has come is run.
  void Tick() {
    if (fixesToRecalculation > 0 && --fixesToRecalculation == 0 && computeWith) Run(true);
  }
  int32 GetRouteCalculationState() override { return 0; }
  bool IsRouteCalculationIdle() override { return true; }
  void OnRouteCalculated(int32 result) override { reports.push_back(result); }
  void OnRoadAlarmStarted() override { ++alarmStarts; }
  void OnRoadAlarmEnded() override { ++alarmEnds; }
  bool IsMapControllerFlagSet() override { return false; }
  bool IsMapServiceInViewMode1or4() override { return viewMode1or4; }
  int32 GetMapServiceSetting() override { return setting; }
  bool GetLastFixTime(uint64*) override { return false; }
  bool GetLastFixPosition(vec2i*) override { return false; }
  bool IsMapServiceFlagSet() override { return followCar; }
  bool QueryRouteInstance(uint32 id, float* value, void* pair) override {
    eventQueries.push_back(id);
    if (!eventAnswer) return false;
    *value = eventDistance;
    TRouteEventReply* reply = static_cast<TRouteEventReply*>(pair);
    reply->event.nKind = 3;
    reply->event.arrValues[0] = eventLength;
    reply->text = tq7PWString(u"Roadworks");
    return true;
  }
  void OnSunrise() override {}
  void OnSunset() override {}
  void CheckSpeedAlarms() override {}
  struct Compute {
    int32 mode;
    bool offRouteStart, recalculation;
    bool operator==(const Compute& o) const {
      return mode == o.mode && offRouteStart == o.offRouteStart && recalculation == o.recalculation;
    }
  };
  std::vector<Compute> computes;
  std::vector<int32> reports;
  int displays = 0, alarmStarts = 0, alarmEnds = 0;
  bool viewMode1or4 = false, followCar = false;
  int32 setting = 1;
  CRoutingEngine* computeWith = nullptr;  // runs the computations asked for
  // Look at the route before and after a recalculation is run.
  std::function<void()> beforeRecalculation, afterRecalculation;
  // With a number: a recalculation runs that many fixes after guidance
  // asked for it.
  int recalculationsLateBy = 0;
  int fixesToRecalculation = 0;
  std::vector<uint32> eventQueries;
  bool eventAnswer = false;
  float eventDistance = 0;
  int32 eventLength = 0;

 private:
  // Answered at once: the routing engine runs on the request guidance
  // filled in.
  bool Run(bool recalculation) {
    if (recalculation && beforeRecalculation) beforeRecalculation();
    const bool started = computeWith->StartRouteComputing(nullptr, true);
    while (computeWith->HasThread()) tq7PThread::Sleep(1);
    if (recalculation && afterRecalculation) afterRecalculation();
    if (started && computeWith->IsRouteAvailable(false)) computeWith->SetRouteDelivered(true);
    return started;
  }
};

}  // namespace wayline_test
