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

namespace tq7CommonUi {

// What the navigation control answers its waypoints manager.
class IWaypointsOwner {
 public:
  virtual ~IWaypointsOwner() {}
  // The route definition's flags: the first waypoint is the start
  // (default false); without a start, the current position is the start
  // (true, the default) or the end.
  virtual bool IsStartGiven() = 0;
  virtual bool IsSecondFlagSet() = 0;
  virtual bool IsNavigating() = 0;
  virtual bool IsSimulating() = 0;
  // 1 with the current route's length (m), time and delay (s).
  virtual int32 GetRouteTotals(int32& length, int32& time, int32& delay) = 0;
  // The position service's last known position; null when there is none.
  virtual const tq7Api::IPosition* GetLastKnownPosition() = 0;
  // The distance as value and unit texts.
  virtual void FormatDistance(int32 metres, tq7PWString& value, tq7PWString& unit) = 0;
};

class CTQ7WaypointsMgr : public tq7Alloc {
 public:
  typedef tq7Api::IList<tq7Api::ILandmark> TList;
  enum : int32 { kStartString = 107, kHoursMinutes = 199, kMinutes = 200, kSeconds = 201 };
  // The list is produced through the services manager.
  CTQ7WaypointsMgr(tq7Api::IServicesManager* manager, IWaypointsOwner* owner);
  virtual ~CTQ7WaypointsMgr();
  CTQ7WaypointsMgr(const CTQ7WaypointsMgr&) = delete;
  CTQ7WaypointsMgr& operator=(const CTQ7WaypointsMgr&) = delete;

  // Index -1 (or -2) appends a copy.
  bool Insert(const tq7Api::ILandmark& landmark, int32 index);
  // A via point: false on an empty list; index < 0 at the end, or before
  // the destination with the second flag; index >= 0 after an explicit start.
  bool InsertWaypoint(const tq7Api::ILandmark& landmark, int32 index);
  bool SetWaypoints(const TList& list);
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
  IWaypointsOwner* m_pOwner;
  TList* m_pWaypoints = nullptr;
};

}  // namespace tq7CommonUi
