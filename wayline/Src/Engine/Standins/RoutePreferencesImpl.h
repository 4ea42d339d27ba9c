// Stand-in of the public interface's route preferences object: the options
// as plain stored values (all 0, the fastest car route, by default).
#pragma once
#include "Platform/TQ7MemMgr.h"
#include "SearchSys/inc/Common/RoutePreferences.h"

// Holds the route options in public fields that the setters overwrite and the getters read back.
// Values are stored as given, so after SetAvoidFerries(7) GetAvoidFerries() returns 7. A setter
// tells nobody of the change, so code that copied an option earlier has to read it again.
class CRoutePreferencesImpl : public tq7Api::IRoutePreferences, public tq7Alloc {
 public:
  uint8 GetAvoidMotorways() const override { return avoidMotorways; }
  uint8 GetAvoidTollRoads() const override { return avoidTollRoads; }
  uint8 GetAvoidFerries() const override { return avoidFerries; }
  int32 GetDrivingMode() const override { return drivingMode; }
  int32 GetCarType() const override { return carType; }
  uint8 GetUseTraffic() const override { return useTraffic; }
  uint8 GetAvoidTurnAroundInstructions() const override { return avoidTurnAround; }
  void SetAvoidMotorways(uint8 v) override { avoidMotorways = v; }
  void SetAvoidTollRoads(uint8 v) override { avoidTollRoads = v; }
  void SetAvoidFerries(uint8 v) override { avoidFerries = v; }
  void SetDrivingMode(int32 v) override { drivingMode = v; }
  void SetCarType(int32 v) override { carType = v; }
  void SetUseTraffic(uint8 v) override { useTraffic = v; }
  void SetAvoidTurnAroundInstructions(uint8 v) override { avoidTurnAround = v; }

  // These are bytes like the setters' parameters, so a wider integer keeps only its low 8 bits:
  // 256 arrives as 0.
  uint8 avoidMotorways = 0, avoidTollRoads = 0, avoidFerries = 0, useTraffic = 0, avoidTurnAround = 0;
  int32 drivingMode = 0, carType = 0;
};
