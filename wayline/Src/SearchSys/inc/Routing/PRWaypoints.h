// The waypoint list of a route: TWayPoint (a waypoint with its match to the
// road network), the list interface and its implementation.
#pragma once
#include <atomic>

#include "Engine/Graphics/BaseWaypoint.h"
#include "Platform/TQ7Time.h"
#include "Platform/stl/deque.h"
#include "SearchSys/inc/Routing/RoutingServices.h"

namespace tq7Api {
class IRoutePreferences;
}

struct TWaypointMatchData {
  float fDistFromStart = 0;
  float fDistToEnd = 0;
  float fDistTotal = 0;
  vec2i vLocalPos{TQ7INT_MAX, TQ7INT_MAX};
  vec2i vMatchPos{TQ7INT_MAX, TQ7INT_MAX};
  int32 nLinkId = TQ7INT_MAX;
  int32 nMatchSegment = TQ7INT_MAX;
  float fMatchHeading = 0;
  uint8 bRoutingPossible = 0;
  uint16 nWaypointNum = 32767;
};

class TWayPoint : public CBaseWaypoint {
 public:
  enum { kGPSIcon = 6021 };
  TWayPoint() {}
  // The base part copied, the match fields cleared.
  explicit TWayPoint(const CBaseWaypoint& base) : CBaseWaypoint(base) {}
  TWayPoint(const TWayPoint& other) = default;
  TWayPoint& operator=(const TWayPoint& other) = default;

  int32 GetLinkTileId() const override { return m_nLinkTileId; }
  int32 GetLinkId() const override { return m_nLinkId; }
  void GetMatchData(TWaypointMatchData& out) const;
  // The match fields back to those of a new waypoint.
  void ClearMatch();

  double m_nDistFromStart = 0;
  double m_nDistToEnd = 0;
  double m_nDistTotal = 0;
  vec2i m_vLocalPos;
  vec2i m_vMatchPos;
  TQ7SystemTime m_tmMatch;
  int32 m_nMatchSegment = 0;
  float m_fMatchHeading = 0;
  uint8 m_bRoutingPossible = 0;
  uint16 m_nWaypointNum = 0;
  uint16 m_nMatchAux = 0;
  // The side the place lies on at the road: 1 left, 2 right, else unknown.
  int32 m_nSide = 0;
  int16 m_nPointValue = 0;
  int32 m_nLinkId = -1;
  int32 m_nLinkTileId = -1;
};

// Texts 0-17, position, icon and user data equal (flags, reference number
// and match fields are not compared).
bool IsSameWaypoint(const TWayPoint& a, const CBaseWaypoint& b);

class IWaypointsEng {
 public:
  enum TSaveResult { eSaveOk = 0, eSaveFileExists = 1, eSaveFailed = 2 };
  // Trip files (TripRecords.h): the list, its name and preferences written
  // through a working file "<path>.tmp" that only a complete save commits.
  virtual TSaveResult Save(const tq7PWString& path, bool overwrite, bool storeGPSStart) = 0;
  // Empties the list first, so a failed load leaves it empty (callers rely
  // on that); a file without the current table is read as the old layout.
  virtual bool Load(const tq7PWString& path) = 0;
  virtual bool LoadNameFromTrip(const tq7PWString& path, tq7PWString& name) = 0;
  // The old layout: its waypoints, the file title as name, preferences 0.
  bool LoadAsWaypointTable(const wchar* path);
  virtual ~IWaypointsEng() {}
  virtual bool CopyFrom(const IWaypointsEng& other, bool wholesale) = 0;
  virtual int32 GetCount() const = 0;
  virtual TWayPoint* GetWaypoint(int32 index) const = 0;
  virtual bool TestWaypoint(const CBaseWaypoint& wp, bool& routingPossible) = 0;
  virtual bool InsertWaypoint(const CBaseWaypoint& wp, const int32 index, bool resetRoute) = 0;
  virtual bool InsertGPSWaypoint(const CBaseWaypoint& wp) = 0;
  virtual TWayPoint* GetGPSWaypoint() const = 0;
  virtual bool DeleteWaypoint(int32 index, bool resetRoute) = 0;
  virtual bool DeleteAllWaypoints() = 0;
  virtual bool MoveWaypoint(int32 oldIndex, int32 newIndex) = 0;
  virtual void SetListener(IUpdateRouteDrawing* listener) = 0;
  virtual bool RematchUnmatchedWaypoints() = 0;
  virtual bool SetWaypointData(int32 index) = 0;
  virtual bool UpdateGPSWaypoint(bool useStoredLink) = 0;
  virtual void SetPreferences(tq7Api::IRoutePreferences* preferences) = 0;
  virtual tq7PWString& GetName() = 0;
  virtual tq7Api::IRoutePreferences* GetPreferences() const = 0;
};

IWaypointsEng* CreateWaypointsEngine();
void DestroyWaypointsEngine(IWaypointsEng*& engine);

class CSSWaypoints : public IWaypointsEng, public tq7Alloc {
 public:
  CSSWaypoints() {}
  ~CSSWaypoints() override;
  CSSWaypoints& operator=(const CSSWaypoints& other);

  void SetRoutingEngine(CRoutingEngine* engine);
  CRoutingEngine* GetRoutingEngine() const { return m_pEngine; }
  // The worker clears the flag at the end of a run while the caller may read it.
  bool IsChanged() const { return m_bChanged.load(); }
  void SetChanged(bool changed) { m_bChanged.store(changed); }
  bool HasAllocationFailure() const { return m_Waypoints.failed(); }
  // Exchanges the stored waypoints with other's (an online route reply
  // hands over the waypoints the server matched).
  void SwapStorage(tq7std::deque<TWayPoint>& other) { m_Waypoints.swap(other); }

  TSaveResult Save(const tq7PWString& path, bool overwrite, bool storeGPSStart) override;
  bool Load(const tq7PWString& path) override;
  bool LoadNameFromTrip(const tq7PWString& path, tq7PWString& name) override;
  bool CopyFrom(const IWaypointsEng& other, bool wholesale) override;
  int32 GetCount() const override { return int32(m_Waypoints.size()); }
  TWayPoint* GetWaypoint(int32 index) const override;
  bool TestWaypoint(const CBaseWaypoint& wp, bool& routingPossible) override;
  bool InsertWaypoint(const CBaseWaypoint& wp, const int32 index, bool resetRoute) override;
  bool InsertGPSWaypoint(const CBaseWaypoint& wp) override;
  TWayPoint* GetGPSWaypoint() const override;
  bool DeleteWaypoint(int32 index, bool resetRoute) override;
  bool DeleteAllWaypoints() override;
  bool MoveWaypoint(int32 oldIndex, int32 newIndex) override;
  void SetListener(IUpdateRouteDrawing* listener) override { m_pListener = listener; }
  bool RematchUnmatchedWaypoints() override;
  bool SetWaypointData(int32 index) override;
  bool UpdateGPSWaypoint(bool useStoredLink) override;
  void SetPreferences(tq7Api::IRoutePreferences* preferences) override { m_pPreferences = preferences; }
  tq7PWString& GetName() override { return m_wszName; }
  tq7Api::IRoutePreferences* GetPreferences() const override { return m_pPreferences; }

 private:
  void Notify(TWpDraw event);
  void RouteReset();
  void GuidanceReset();

  IUpdateRouteDrawing* m_pListener = nullptr;
  std::atomic<bool> m_bChanged{true};
  mutable tq7std::deque<TWayPoint> m_Waypoints;
  CRoutingEngine* m_pEngine = nullptr;
  tq7PWString m_wszName;
  tq7Api::IRoutePreferences* m_pPreferences = nullptr;
};
