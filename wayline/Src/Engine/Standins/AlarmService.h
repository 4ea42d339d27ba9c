// Stand-in of the alarm service of a location-API client until its owner
// lands: the events guidance raises and the speed-alarm state.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7Api {
// Hears the alarm events of one alarm service.
class IAlarmListener {
 public:
  virtual ~IAlarmListener() {}
  virtual void OnGpsAvailability(bool available) = 0;
  virtual void OnRoadAlarm(bool started) = 0;
  virtual void OnDayNight(bool night) = 0;
};
}  // namespace tq7Api

// One alarm service of a location-API client. GPS availability reaches the
// listener only when it changed.
class CAlarmService {
 public:
  void SetGpsAvailable(bool available) {
    if (lastAvailable == int32(available)) return;
    lastAvailable = available ? 1 : 0;
    if (listener) listener->OnGpsAvailability(available);
  }
  void RoadAlarm(bool started) {
    if (listener) listener->OnRoadAlarm(started);
  }
  void DayNight(bool night) {
    if (listener) listener->OnDayNight(night);
  }
  tq7Api::IAlarmListener* listener = nullptr;
  int32 lastAvailable = -1;

  // Speed alarms. Limits in m/s, negative = none; the tolerance in km/h
  // over a road limit, asked for limits up to 60 km/h or above.
  int32 GetTolerance(bool upTo60) const { return upTo60 ? toleranceUpTo60 : toleranceAbove60; }
  void RaiseOverLimit(float limitMs) {
    state = 1;
    lastLimitMs = limitMs;
    ++overLimitEvents;
  }
  void RaiseSecondSpeed(float speedMs) {
    state = 2;
    lastSecondMs = speedMs;
    ++secondSpeedEvents;
  }
  // The normal event is heard only on the change from a raised one.
  void ReturnToNormal() {
    if (state != 0) ++normalEvents;
    state = 0;
  }
  float fixedLimitMs = -1.0f;
  float secondSpeedMs = -1.0f;
  int32 toleranceUpTo60 = 0, toleranceAbove60 = 0;
  int32 state = 0;  // 0 normal, 1 over the limit, 2 second speed
  float lastLimitMs = 0.0f, lastSecondMs = 0.0f;
  int32 overLimitEvents = 0, secondSpeedEvents = 0, normalEvents = 0;
};

