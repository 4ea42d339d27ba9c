// The interface's trip files over the engine's waypoints list.
#pragma once
#include "Platform/TQ7MemMgr.h"
#include "RoutesUtils.h"

class IWaypointsEng;

namespace tq7ApiImpl {

class CRoutePreferencesImpl;

class CRouteUtils : public tq7Api::IRoutesUtils, public tq7Alloc {
 public:
  CRouteUtils() {}
  CRouteUtils(const CRouteUtils&) = delete;
  CRouteUtils& operator=(const CRouteUtils&) = delete;
  ~CRouteUtils() override;
  int32 LoadTrip(tq7Api::ILandmarkList& out, const tq7Api::IString& path) override;
  int32 LoadTrip(tq7Api::ILandmarkList*& out, const tq7Api::IString& path) override;
  int32 SaveTrip(const tq7Api::IString& path, const tq7Api::ILandmarkList& waypoints, bool overwrite) override;

 private:
  // The waypoints list, made on first use with the default route
  // preferences a trip stores; null when it cannot be made.
  IWaypointsEng* Waypoints();
  IWaypointsEng* m_pWaypoints = nullptr;
  CRoutePreferencesImpl* m_pPreferences = nullptr;
};

}  // namespace tq7ApiImpl
