// The route preferences behind tq7Api::IRoutePreferences: a plain container
// of the options a route calculation reads (all off, driving mode and car
// type 0, no areas after construction).
#pragma once
#include <RoutePreferencesApi.h>

#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace tq7ApiImpl {

// Values pass through unchecked: a setter stores what it gets and the getter returns it. SetAreas
// is the one setter that also tells an observer, because the area list can be watched from
// outside.
class CRoutePreferencesImpl : public tq7Api::IRoutePreferences, public tq7Alloc {
 public:
  typedef CListImpl<tq7Api::IRectangleGeographicArea, TRectangleGeographicArea> TAreaList;

  CRoutePreferencesImpl() {}
  // Copying goes through Assign instead, which accepts another implementation of the interface as
  // its source and returns a status.
  CRoutePreferencesImpl(const CRoutePreferencesImpl&) = delete;
  CRoutePreferencesImpl& operator=(const CRoutePreferencesImpl&) = delete;

  int Assign(const tq7Api::IRoutePreferences& other) override;
  void GetAreas(tq7Api::IList<tq7Api::IRectangleGeographicArea>& out) const override;
  void SetAreas(const tq7Api::IList<tq7Api::IRectangleGeographicArea>& areas) override;
  bool GetAvoidMotorways() const override { return m_AvoidMotorways; }
  void SetAvoidMotorways(bool value) override { m_AvoidMotorways = value; }
  bool GetAvoidTollRoads() const override { return m_AvoidTollRoads; }
  void SetAvoidTollRoads(bool value) override { m_AvoidTollRoads = value; }
  bool GetAvoidFerries() const override { return m_AvoidFerries; }
  void SetAvoidFerries(bool value) override { m_AvoidFerries = value; }
  bool GetAvoidTurnAroundInstructions() const override { return m_AvoidTurnAroundInstructions; }
  void SetAvoidTurnAroundInstructions(bool value) override { m_AvoidTurnAroundInstructions = value; }
  int GetDrivingMode() const override { return m_DrivingMode; }
  // Not range-checked: a negative or unknown mode is stored and handed on by Assign as it is. The
  // same holds for the car type.
  void SetDrivingMode(int value) override { m_DrivingMode = value; }
  int GetCarType() const override { return m_CarType; }
  void SetCarType(int value) override { m_CarType = value; }
  bool GetUseTraffic() const override { return m_UseTraffic; }
  void SetUseTraffic(bool value) override { m_UseTraffic = value; }

  // The engine's own access to the area list (and its observer).
  TAreaList& Areas() { return m_Areas; }
  // For readers holding a const object; changing the list needs the overload above, which bypasses
  // the observer calls made at the end of SetAreas.
  const TAreaList& Areas() const { return m_Areas; }

 private:
  bool m_AvoidMotorways = false;
  bool m_AvoidTollRoads = false;
  bool m_AvoidFerries = false;
  bool m_AvoidTurnAroundInstructions = false;
  int32 m_DrivingMode = 0;
  int32 m_CarType = 0;
  bool m_UseTraffic = false;
  // Held by value, so references from Areas() end with this object.
  TAreaList m_Areas;
};

}  // namespace tq7ApiImpl
