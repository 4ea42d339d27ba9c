// The waypoints of the route the user prepares (via points, destination and
// the start when one was chosen), turned into the list a route calculation
// receives with the current position added as start or end after the route
// definition's flags; and the origin, destination and summary texts of the
// route screens.
#pragma once
#include <LandmarkApi.h>
#include <PositionApi.h>
#include <ServicesManager.h>

#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"

namespace tq7Api {
class CTQ7CommonUiNavigation;
class IRoute;
}  // namespace tq7Api

namespace tq7CommonUi {

// Two landmarks name the same place: both valid, and within 0.0001 degree in
// both coordinates or at the same map position of the route waypoints made
// from them.
bool SameWaypointPlace(const tq7Api::ILandmark& a, const tq7Api::ILandmark& b);

class CTQ7WaypointsMgr : public tq7Alloc {
 public:
  typedef tq7Api::IList<tq7Api::ILandmark> TList;
  enum : int32 { kStartString = 107, kHoursMinutes = 199, kMinutes = 200, kSeconds = 201 };
  // The list is produced through the services manager; the navigation
  // control that owns the manager answers the route definition's flags, the
  // running operation, the current route's totals and the last known
  // position.
  CTQ7WaypointsMgr(tq7Api::IServicesManager* manager, tq7Api::CTQ7CommonUiNavigation* owner);
  virtual ~CTQ7WaypointsMgr();
  CTQ7WaypointsMgr(const CTQ7WaypointsMgr&) = delete;
  CTQ7WaypointsMgr& operator=(const CTQ7WaypointsMgr&) = delete;
  // The list goes back to the manager it came from and a new one comes from
  // manager (none: the list stays away until the next binding), so that no
  // list outlives the engine that made it.
  void Rebind(tq7Api::IServicesManager* manager);
  tq7Api::IServicesManager* GetManager() const { return m_pManager; }

  // Index -1 (or -2) appends a copy.
  bool Insert(const tq7Api::ILandmark& landmark, int32 index);
  // A via point: false on an empty list; index < 0 at the end, or before
  // the destination with the second flag; index >= 0 after an explicit start.
  bool InsertWaypoint(const tq7Api::ILandmark& landmark, int32 index);
  bool SetWaypoints(const TList& list);
  // The route's waypoints into out, without the route's departure when the
  // route has one more waypoint than the manager; false when the route
  // cannot give its waypoints.
  bool GetRouteWaypoints(const tq7Api::IRoute& route, TList& out);
  // The list a calculation gets: see the flags above.
  bool FillWaypointList(TList& out);
  // False without a valid last known position, or when it duplicates a
  // landmark of out (within 0.0001 degree, or the same map position).
  bool AddCurrentPosition(TList& out, int32 index);
  bool CopyTo(TList& out);
  void Clear();
  int32 GetCount() const;
  const tq7Api::ILandmark* GetDestination() const;
  bool GetOriginText(tq7Api::IString& out);
  bool GetDestinationText(tq7Api::IString& out);
  bool GetRouteSummaryText(tq7Api::IString& out);
  void FormatDuration(int32 seconds, tq7Api::IString& out);

 private:
  void DisplayText(int32 index, tq7Api::IString& out);

  tq7Api::IServicesManager* m_pManager;
  tq7Api::CTQ7CommonUiNavigation* m_pOwner;
  TList* m_pWaypoints = nullptr;
};

}  // namespace tq7CommonUi
