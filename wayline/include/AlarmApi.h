// The proximity alarm service of the public interface: landmarks ahead of
// the vehicle within an alarm distance (from the selected landmark stores,
// the map's points of interest and the service's own landmarks), markers of
// attached marker overlays, watched geographic areas entered and left, and
// the navigation system's position, guidance and speed notices, all told to
// one listener.
#pragma once
#include "ApiList.h"

namespace tq7Api {

class ILandmark;
class IPosition;
class IGeographicArea;
class IMarkerWrapper;
class ILandmarkStoresSelection;
class IMarkerOverlayCollection;

// A ranked list of alarms with their distances in metres.
template <typename T>
class IAlarmList {
 public:
  virtual ~IAlarmList() {}                    // 0, 1
  virtual int GetCount() = 0;                 // 2
  // Null outside 0..count-1.
  virtual T* GetAt(int index) = 0;            // 3
  // 0 outside 0..count-1.
  virtual float GetDistance(int index) = 0;   // 4
};

// The landmark alarms of the last check, nearest (by store kind, then
// distance) first; at most 20.
class ILandmarkAlarms {
 public:
  virtual ~ILandmarkAlarms() {}                                     // 0, 1
  virtual int GetCount() = 0;                                       // 2
  // Copies alarm index into out: 0, or -12 past the count.
  virtual int GetLandmark(ILandmark& out, unsigned index) = 0;      // 3
  // Metres, or -12.0 past the count.
  virtual double GetDistance(unsigned index) = 0;                   // 4
};

class IAlarmListener {
 public:
  virtual ~IAlarmListener() {}                                                            // 0, 1
  // The watched areas entered or left by the last check.
  virtual void OnGeographicAreaAlarm(IList<IGeographicArea>& changed, const IPosition& position) = 0;  // 2
  virtual void OnPositionStatusChanged(bool hasFix) = 0;                                  // 3
  virtual void OnUTurnWaitingStarted() = 0;                                               // 4
  virtual void OnUTurnWaitingEnded() = 0;                                                 // 5
  virtual void OnGuidanceNotice1() = 0;                                                   // 6
  virtual void OnGuidanceNotice2() = 0;                                                   // 7
  virtual void OnLandmarkAlarms(ILandmarkAlarms& alarms) = 0;                             // 8
  virtual void OnMarkerAlarms(IAlarmList<IMarkerWrapper>& alarms) = 0;                    // 9
  // Speeds in metres per second.
  virtual void OnSpeedBelowMinimum(double minimum) = 0;                                   // 10
  virtual void OnSpeedAboveMaximum(double limit) = 0;                                     // 11
  virtual void OnSpeedNormal() = 0;                                                       // 12
};

class IAlarmService {
 public:
  virtual ~IAlarmService() {}                                                 // 0, 1
  virtual int ReservedAlarmOp1() = 0;                                         // 2
  virtual void ReservedAlarmOp2() = 0;                                        // 3
  // A listener runs a check every 800 ms; null stops the checks.
  virtual void SetListener(IAlarmListener* listener) = 0;                     // 4
  // 0; -5 already watched; -1 for an area that is no circle, rectangle or
  // polygon.
  virtual int AddGeographicArea(const IGeographicArea& area) = 0;             // 5
  // 0, or -11 when not watched.
  virtual int RemoveGeographicArea(const IGeographicArea& area) = 0;          // 6
  // Metres; 0 and a check at once, or -15 for a negative distance.
  virtual int SetAlarmDistance(double metres) = 0;                            // 7
  virtual double GetAlarmDistance() = 0;                                      // 8
  virtual ILandmarkStoresSelection& GetLandmarkStoresSelection() = 0;         // 9
  virtual IMarkerOverlayCollection& GetMarkerOverlays() = 0;                  // 10
  virtual IList<ILandmark>& GetLandmarks() = 0;                               // 11
  // Distances along the followed route; a check at once.
  virtual void SetAlongRoute(bool alongRoute) = 0;                            // 12
  virtual bool IsAlongRoute() = 0;                                            // 13
  // Metres per second; negative: off.
  virtual void SetMaxSpeed(double metresPerSecond) = 0;                       // 14
  virtual double GetMaxSpeed() = 0;                                           // 15
  virtual void SetMinSpeed(double metresPerSecond) = 0;                       // 16
  virtual double GetMinSpeed() = 0;                                           // 17
  // km/h over a road's limit: selector 1 for limits up to 60 km/h, any
  // other for faster ones.
  virtual void SetSpeedTolerance(double kmh, int selector) = 0;               // 18
  // A non-zero selector: the tolerance for limits up to 60 km/h.
  virtual double GetSpeedTolerance(int selector) = 0;                         // 19
};

}  // namespace tq7Api
