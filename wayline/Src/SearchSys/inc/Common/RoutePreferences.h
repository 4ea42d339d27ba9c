// The engine's route preferences: the caller's route options and the speed
// profile by speed class.
#pragma once
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
// The route options of the public interface (the getters route calculation reads).
class IRoutePreferences {
 public:
  virtual ~IRoutePreferences() {}
  virtual uint8 GetAvoidMotorways() const = 0;
  virtual uint8 GetAvoidTollRoads() const = 0;
  virtual uint8 GetAvoidFerries() const = 0;
  virtual int32 GetDrivingMode() const = 0;  // route type, 0 = fastest
  virtual int32 GetCarType() const = 0;      // vehicle type, 2 = pedestrian
  virtual uint8 GetUseTraffic() const = 0;
};
}  // namespace tq7Api

class ISpeedSettings {
 public:
  virtual ~ISpeedSettings() {}
  virtual double GetSpeedKmh(uint32 index) const = 0;
  virtual void SetSpeedKmh(uint32 index, double kmh) = 0;
  virtual double GetFactor(uint32 index) const = 0;
  virtual void SetFactor(uint32 index, double value) = 0;
};

struct TRoutePreferences : public ISpeedSettings, public tq7Alloc {
  enum { kSpeeds = 12, kFactors = 2, kWalkingSpeed = 9 };
  enum TDistanceUnit { eMetric = 0, eMilesYards = 1, eMilesFeet = 2 };

  TRoutePreferences();
  double GetSpeedKmh(uint32 index) const override;
  void SetSpeedKmh(uint32 index, double kmh) override;
  double GetFactor(uint32 index) const override;
  void SetFactor(uint32 index, double value) override;

  tq7Api::IRoutePreferences* pOptions = nullptr;
  tq7Api::IRoutePreferences* pOptionsSecond = nullptr;
  uint8 bSegments = 1;     // build segments after a successful search
  uint8 nOptionFlag = 0;
  uint8 bDump = 0;         // write route dump files
  double arrSpeeds[kSpeeds];  // metres per second by speed class
  double arrFactors[kFactors];
  uint8 bMissingTileFails = 1;
  uint8 nDistanceUnit = eMetric;
};
