// Stand-in of the public API's position side as the sensor system reads it:
// the location object a position source delivers and the position source.
#pragma once
#include "Engine/ApiImpl/CompassService.h"
#include "Engine/ApiImpl/PositionValues.h"
#include "Engine/Gps/AdvancedLocation.h"
#include "Engine/Gps/SensorSource.h"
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
  // The state of a source: delivering, waiting for its first fix, or
  // without positions (also the state of no source at all).
  typedef int32 TStatus;
  enum : TStatus { EAvailable = 0, ETemporarilyUnavailable = 1, EOutOfService = 2 };
  virtual ~IPositionSource() {}
  // The newest location, null when none has come yet.
  virtual const IGpsLocation* GetLatestLocation() = 0;
  // The location before the newest one (null when none).
  virtual const IGpsLocation* GetLastLocation() = 0;
  virtual TStatus GetState() = 0;
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  virtual void SetAvailabilityListener(IAvailabilityListener* listener) = 0;
  virtual void RemoveAvailabilityListener() = 0;
  virtual bool IsAvailable() = 0;
  // The prediction value handed to guidance (milliseconds).
  virtual int32 GetKind() = 0;
};

}  // namespace tq7Api

