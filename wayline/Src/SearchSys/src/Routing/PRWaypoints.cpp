/*
 * Keeps an ordered list of waypoints and ties each edit to the route that depends on it. An edit
 * through the insert methods first has the routing engine match the point to the road network,
 * then changes the list, resets route or guidance as asked, and tells the drawing listener. Most
 * of the work also runs without an engine, but then nothing is matched or reset. The GPS waypoint
 * belongs to the engine and stays outside the list.
 */
#include "SearchSys/inc/Routing/PRWaypoints.h"

#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/RoutingLog.h"

// Distances are converted to float, which holds whole numbers exactly only up to 16,777,216.
void TWayPoint::GetMatchData(TWaypointMatchData& out) const {
  out.fDistFromStart = float(m_nDistFromStart);
  out.fDistToEnd = float(m_nDistToEnd);
  out.fDistTotal = float(m_nDistTotal);
  out.vLocalPos = m_vLocalPos;
  out.vMatchPos = m_vMatchPos;
  out.nLinkId = m_nLinkId;
  out.nMatchSegment = m_nMatchSegment;
  out.fMatchHeading = m_fMatchHeading;
  out.bRoutingPossible = m_bRoutingPossible;
  out.nWaypointNum = m_nWaypointNum;
}

// Rebuilds the object from its base part alone, so texts, position and other base data survive
// while the match fields fall back to what the constructor sets.
void TWayPoint::ClearMatch() {
  TWayPoint fresh(static_cast<const CBaseWaypoint&>(*this));
  *this = fresh;
}

// Match results and flags are not compared, so a matched waypoint can equal a plain one from
// another source.
bool IsSameWaypoint(const TWayPoint& a, const CBaseWaypoint& b) {
  for (int32 i = 0; i < CBaseWaypoint::kTexts; ++i)
    if (TQ7StrCmp(a.GetText(i), b.GetText(i)) != 0) return false;
  return a.GetPosition() == b.GetPosition() && *a.GetValueAddress() == *b.GetValueAddress() && a.m_nUserData == b.m_nUserData;
}

IWaypointsEng* CreateWaypointsEngine() { return new CSSWaypoints(); }

void DestroyWaypointsEngine(IWaypointsEng*& engine) {
  if (!engine) return;
  // The cast requires an object made by CreateWaypointsEngine. Nulling the caller's pointer makes
  // a second call do nothing.
  delete static_cast<CSSWaypoints*>(engine);
  engine = nullptr;
}

CSSWaypoints::~CSSWaypoints() { m_pEngine = nullptr; }

CSSWaypoints& CSSWaypoints::operator=(const CSSWaypoints& other) {
  if (this == &other) return *this;
  m_Waypoints = other.m_Waypoints;
  m_pEngine = other.m_pEngine;
  m_wszName = other.m_wszName;
  m_pPreferences = other.m_pPreferences;
  return *this;
}

// The listener is fetched once, here, so an observer that the engine gets later is not notified
// until this is called again. A null engine also silences Notify.
void CSSWaypoints::SetRoutingEngine(CRoutingEngine* engine) {
  m_pEngine = engine;
  m_pListener = engine ? engine->GetRouteDrawingObserver() : nullptr;
}

void CSSWaypoints::Notify(TWpDraw event) {
  if (m_pListener) m_pListener->UpdateWaypoints(m_pEngine, event);
}

// Needs an engine; callers test m_pEngine first.
void CSSWaypoints::RouteReset() { m_pEngine->ResetRoute(true, true); }

void CSSWaypoints::GuidanceReset() { m_pEngine->ResetGuidance(); }

TWayPoint* CSSWaypoints::GetWaypoint(int32 index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return &m_Waypoints[uint32(index)];
}

TWayPoint* CSSWaypoints::GetGPSWaypoint() const { return m_pEngine ? m_pEngine->GetGPSWaypoint() : nullptr; }

// Matches a copy, so neither the list nor the argument changes. The return value tells whether the
// test ran, not whether the point is routable: without an engine it is true with routingPossible
// false. When matching fails, routingPossible keeps its old value.
bool CSSWaypoints::TestWaypoint(const CBaseWaypoint& wp, bool& routingPossible) {
  if (!m_pEngine) {
    routingPossible = false;
    return true;
  }
  TWayPoint t(wp);
  if (!m_pEngine->SetWaypointData(&t, false, true, true, false, false)) {
    ROUTING_LOG_E("TestWaypoint(): SetWaypointData() failed!");
    return false;
  }
  routingPossible = t.m_bRoutingPossible != 0;
  return true;
}

bool CSSWaypoints::InsertWaypoint(const CBaseWaypoint& wp, const int32 index, bool resetRoute) {
  TWayPoint t(wp);
  // Matching comes before the insertion, so a failure leaves the list as it was.
  if (m_pEngine && !m_pEngine->SetWaypointData(&t, (t.m_nWptFlags & CBaseWaypoint::eFlagUpdateTexts) != 0, true,
                                                true, false, false)) {
    ROUTING_LOG_E("InsertWaypoint(): SetWaypointData() failed!");
    return false;
  }
  int32 at = index;
  if (at < 0 || at > GetCount()) {
    ROUTING_LOG_E("InsertWaypoint(): Invalid insertion index(%i)!", index);
    TQ7_ASSERT_TEXT(false, "false");
    // A bad index is clamped rather than refused: with 3 waypoints, 7 becomes 3 (append) and -2
    // becomes 0.
    at = at < 0 ? 0 : GetCount();
  }
  m_Waypoints.insert(uint32(at), t);
  if (m_Waypoints.failed()) {
    m_Waypoints.clear_failed();
    ROUTING_LOG_E("InsertWaypoint(): failed! Stl allocation error!");
    return false;
  }
  // Without this flag the stored numbers stay as they are, and the caller has to renumber, as
  // RestoreStartWaypoint does.
  if (m_pEngine && (t.m_nWptFlags & CBaseWaypoint::eFlagRenumber)) {
    for (int32 i = 0; i < GetCount(); ++i) m_Waypoints[uint32(i)].m_nWaypointNum = uint16(i);
  }
  Notify(eWpDrawInserted);
  if (m_pEngine) {
    if (resetRoute) RouteReset();
    // Guidance is reset even when the route is kept.
    GuidanceReset();
    m_bChanged = true;
  }
  return true;
}

// Overwrites the engine's GPS waypoint in place; the list is untouched. If matching fails, the new
// text and position remain but no notification is sent.
bool CSSWaypoints::InsertGPSWaypoint(const CBaseWaypoint& wp) {
  if (m_pEngine) {
    TWayPoint* g = m_pEngine->GetGPSWaypoint();
    if (g) {
      g->SetText(0, wp.GetText(0));
      g->SetText(1, tq7PWString());
      g->SetPosition(wp.GetPosition());
      g->SetValue(TWayPoint::kGPSIcon);
      if (!m_pEngine->SetWaypointData(g, (wp.m_nWptFlags & CBaseWaypoint::eFlagUpdateTexts) != 0, true, true, false,
                                      false)) {
        ROUTING_LOG_E("InsertGPSWaypoint(): SetWaypointData() failed!");
        return false;
      }
    }
  }
  Notify(eWpDrawGPS);
  return true;
}

bool CSSWaypoints::DeleteWaypoint(int32 index, bool resetRoute) {
  // The route is reset before the index is checked.
  if (m_pEngine && resetRoute) RouteReset();
  if (index < 0 || index >= GetCount()) return false;
  m_Waypoints.erase(uint32(index));
  // Unlike insertion, deletion with resetRoute false leaves guidance alone, which
  // RemoveStartWaypoint relies on to drop the start during a drive.
  if (m_pEngine && resetRoute) GuidanceReset();
  Notify(eWpDrawDeleted);
  if (m_pEngine) m_bChanged = true;
  return true;
}

bool CSSWaypoints::DeleteAllWaypoints() {
  if (m_Waypoints.empty()) return true;
  m_Waypoints.clear();
  if (m_pEngine) {
    RouteReset();
    GuidanceReset();
  }
  Notify(eWpDrawDeletedAll);
  if (m_pEngine) m_bChanged = true;
  return true;
}

bool CSSWaypoints::MoveWaypoint(int32 oldIndex, int32 newIndex) {
  bool below = oldIndex < GetCount() && newIndex < GetCount();
  bool above = oldIndex >= 0 && newIndex >= 0;
  TQ7_ASSERT_TEXT(below, "aOldIndex < GetCount() && aNewIndex < GetCount()");
  TQ7_ASSERT_TEXT(above, "aOldIndex >= 0 && aNewIndex >= 0");
  if (!below || !above) return false;
  if (oldIndex == newIndex) return true;
  // Neighbours are swapped step by step, so the waypoints in between keep their order: moving 0 to
  // 2 turns A B C into B A C, then B C A.
  int32 step = newIndex > oldIndex ? 1 : -1;
  for (int32 i = oldIndex; i != newIndex; i += step) {
    TWayPoint tmp(m_Waypoints[uint32(i)]);
    m_Waypoints[uint32(i)] = m_Waypoints[uint32(i + step)];
    m_Waypoints[uint32(i + step)] = tmp;
  }
  if (m_pEngine) GuidanceReset();
  Notify(eWpDrawMoved);
  if (m_pEngine) m_bChanged = true;
  return true;
}

// The wholesale way copies entries with their match data, without matching, resets or
// notifications. Its result concerns only the GPS waypoint: false can come back although the list
// was copied. The other way inserts one by one, and a failure midway keeps those already inserted.
bool CSSWaypoints::CopyFrom(const IWaypointsEng& other, bool wholesale) {
  if (wholesale) {
    m_Waypoints.clear();
    for (int32 i = 0; i < other.GetCount(); ++i) m_Waypoints.push_back(*other.GetWaypoint(i));
    TWayPoint* g = GetGPSWaypoint();
    if (!g) return false;
    const TWayPoint* source = other.GetGPSWaypoint();
    if (source) {
      *g = TWayPoint(static_cast<const CBaseWaypoint&>(*source));
      return true;
    }
    g->ResetBase();
    return false;
  }
  DeleteAllWaypoints();
  int32 n = other.GetCount();
  if (n < 1) return false;
  for (int32 i = 0; i < n; ++i) {
    const TWayPoint* w = other.GetWaypoint(i);
    if (!w) return false;
    // Only a repeat of the last inserted waypoint is skipped: A A B A goes in as A B A, provided
    // matching leaves the compared fields alone.
    if (i > 0 && m_pEngine && GetCount() > 0 && IsSameWaypoint(*GetWaypoint(GetCount() - 1), *w)) continue;
    if (!InsertWaypoint(*w, GetCount(), true)) return false;
  }
  return true;
}

bool CSSWaypoints::SetWaypointData(int32 index) {
  TWayPoint* wp = GetWaypoint(index);
  if (!wp || !m_pEngine) return false;
  if (m_pEngine->SetWaypointData(wp, true, true, true, false, false)) return true;
  ROUTING_LOG_E("SetWaypointData(): SetWaypointData() failed for index %i!", index);
  return false;
}

bool CSSWaypoints::UpdateGPSWaypoint(bool useStoredLink) {
  TWayPoint* g = GetGPSWaypoint();
  if (!m_pEngine || !g) return true;
  for (int32 i = 0; i <= CBaseWaypoint::kTexts; ++i) g->m_arrTexts[i].Empty();
  // The matching result is not passed on; the method returns true either way.
  m_pEngine->SetWaypointData(g, true, true, true, false, useStoredLink);
  return true;
}

bool CSSWaypoints::RematchUnmatchedWaypoints() {
  if (!m_pEngine || !m_pEngine->GetMapReader()) return true;
  IRoadNetworkReader* reader = m_pEngine->GetMapReader();
  for (int32 i = 0; i < GetCount(); ++i) {
    TWayPoint* wp = GetWaypoint(i);
    // A link id of -1 marks a waypoint without a match. Those whose point is off the current map
    // are passed over and stay eligible for a later call.
    if (wp->GetLinkId() != -1) continue;
    if (reader->IsPointOnMap(reader->ToMap(wp->m_vMatchPos))) m_pEngine->SetWaypointData(wp, true, true, true, false, false);
  }
  return true;
}
