// Stand-in of the public API's position side as the sensor system reads it:
// the location object a position source delivers, the position source, the
// second sensor source, the compass service and their listeners.
#pragma once
#include "Engine/Gps/AdvancedLocation.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

namespace tq7Api {

// One satellite of a location's list.
struct TGpsSatellite {
  int32 number = 0;
  int32 signal = 0;
  int32 elevation = 0;
  int32 azimuth = 0;
  bool valid = false;
};

// The public location object: coordinates, heading and speed with their
// presence flags, two times, satellites, the position status with its
// accuracies, and the source kind (4 and 5 are network kinds).
struct IGpsLocation {
  double latitude = 0.0, longitude = 0.0;
  float altitude = 0.0f;
  bool hasHeading = false;
  float heading = 0.0f;
  bool hasSpeed = false;
  float speed = 0.0f;  // m/s
  int64 fixTime = 0;     // microseconds since 1970, satellite time
  int64 deviceTime = 0;  // microseconds since 1970, device clock
  bool timeValid = false;
  int32 satellites = 0;
  bool hasPositionStatus = false;
  bool hasAccuracy = false;
  float accuracy = -1.0f;
  float secondAccuracy = -1.0f;
  bool validFix = false;
  int32 sourceKind = 0;
  tq7std::vector<TGpsSatellite> satelliteList;
};

class IAvailabilityListener {
 public:
  virtual ~IAvailabilityListener() {}
  virtual void OnAvailabilityChanged() = 0;
};

class IPositionSource {
 public:
  virtual ~IPositionSource() {}
  // The newest location, null when none has come yet.
  virtual const IGpsLocation* GetLatestLocation() = 0;
  // The location before the newest one (null when none).
  virtual const IGpsLocation* GetLastLocation() = 0;
  virtual int32 GetState() = 0;
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  virtual void SetAvailabilityListener(IAvailabilityListener* listener) = 0;
  virtual void RemoveAvailabilityListener() = 0;
  virtual bool IsAvailable() = 0;
  // The prediction value handed to guidance (milliseconds).
  virtual int32 GetKind() = 0;
};

// A source of three sensor values and their time.
class ISensorSource {
 public:
  enum { kNoData = -11 };
  virtual ~ISensorSource() {}
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  // 0 with values and time, kNoData without data.
  virtual int32 Read(double values[3], int64& time) = 0;
};

class ICompassListener {
 public:
  virtual ~ICompassListener() {}
  // Two bearing values and four further words.
  virtual void OnCompassData(const double values[2], const int32 words[4]) = 0;
  virtual void OnCompassState(int32 state) = 0;
};

}  // namespace tq7Api

namespace tq7Api {
// The compass service of the public interface.
class ICompassService {
 public:
  virtual ~ICompassService() {}
};
}  // namespace tq7Api

namespace tq7ApiImpl {

// The compass service of the services manager: start, stop and its
// listeners. Instance() is the one the services manager hands out (null
// when it has none).
class CCompassServiceImpl : public tq7Api::ICompassService {
 public:
  virtual ~CCompassServiceImpl() {}
  virtual void Start() { running = true; }
  virtual void Stop() { running = false; }
  void AddListener(tq7Api::ICompassListener* l) { listeners.push_back(l); }
  void RemoveListener(tq7Api::ICompassListener* l) {
    for (uint32 i = 0; i < listeners.size(); ++i)
      if (listeners[i] == l) {
        listeners.erase(listeners.begin() + i);
        return;
      }
  }
  static CCompassServiceImpl*& Instance() {
    static CCompassServiceImpl* service = nullptr;
    return service;
  }
  bool running = false;
  tq7std::vector<tq7Api::ICompassListener*> listeners;
};

// The published position: the location with its status (2 network or off
// the map, 3 dead reckoning or lost fix, 4 no recent fix).
struct TPositionImpl {
  TQ7::TAdvancedLocation location;
  int32 status = 0;
  const void* address = nullptr;  // the address record of the position, null when none
};

}  // namespace tq7ApiImpl
