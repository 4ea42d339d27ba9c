/*
 * Keeps the user's waypoints in a list borrowed from the services manager and derives from it both
 * the input of a route calculation and the texts of the route screens. The list pointer is null
 * whenever no list could be had, and the editing and counting methods test for that. The route
 * definition's flags, read from the owner at each call, decide whether slot 0 is a chosen start
 * and at which end the current position goes. Calls into the API lists report success as 0, which
 * the methods here turn into true.
 */
#include "Engine/TQ7CommonUi/TQ7WaypointsMgr.h"

#include <cmath>

#include "Engine/Graphics/BaseWaypoint.h"
#include "Engine/JSR293/LandmarkTexts.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"

namespace tq7CommonUi {

namespace {

void AssignWide(tq7Api::IString& out, const tq7PWString& text) {
  out.Assign(text.GetString(), int32(text.GetLength()));
}

}  // namespace

bool SameWaypointPlace(const tq7Api::ILandmark& a, const tq7Api::ILandmark& b) {
  const tq7Api::ICoordinates& ca = a.GetQualifiedCoordinates().GetCoordinates();
  const tq7Api::ICoordinates& cb = b.GetQualifiedCoordinates().GetCoordinates();
  if (!ca.IsValid() || !cb.IsValid()) return false;
  // Cheap test first: 0.0001 degree of latitude is about 11 metres. Pairs further apart go through
  // the waypoint conversion below, which can still bring them to one map position.
  if (std::fabs(ca.GetLatitude() - cb.GetLatitude()) <= 0.0001 &&
      std::fabs(ca.GetLongitude() - cb.GetLongitude()) <= 0.0001)
    return true;
  CJSRLandmark la, lb;
  la.CopyFrom(a);
  lb.CopyFrom(b);
  CBaseWaypoint wa, wb;
  FillWaypointFromLandmark(wa, la);
  FillWaypointFromLandmark(wb, lb);
  return wa.GetPosition().x == wb.GetPosition().x && wa.GetPosition().y == wb.GetPosition().y;
}

CTQ7WaypointsMgr::CTQ7WaypointsMgr(tq7Api::IServicesManager* manager, tq7Api::CTQ7CommonUiNavigation* owner)
    : m_pManager(manager), m_pOwner(owner) {
  // A failed Produce must leave null, because the destructor and Rebind hand back whatever pointer
  // is set.
  if (m_pManager && m_pManager->Produce(m_pWaypoints) != 0) m_pWaypoints = nullptr;
}

CTQ7WaypointsMgr::~CTQ7WaypointsMgr() {
  if (m_pManager && m_pWaypoints) m_pManager->Release(m_pWaypoints);
}

void CTQ7WaypointsMgr::Rebind(tq7Api::IServicesManager* manager) {
  // The old list has to go back before m_pManager is overwritten, since it belongs to the old
  // manager.
  if (m_pManager && m_pWaypoints) m_pManager->Release(m_pWaypoints);
  m_pWaypoints = nullptr;
  m_pManager = manager;
  if (m_pManager && m_pManager->Produce(m_pWaypoints) != 0) m_pWaypoints = nullptr;
}

bool CTQ7WaypointsMgr::Insert(const tq7Api::ILandmark& landmark, int32 index) {
  if (!m_pWaypoints) return false;
  if (index < 0) index = m_pWaypoints->Count();
  return m_pWaypoints->Insert(landmark, index) == 0;
}

bool CTQ7WaypointsMgr::InsertWaypoint(const tq7Api::ILandmark& landmark, int32 index) {
  // An empty list has no destination yet, so there is nothing a via point could lead up to.
  if (!m_pWaypoints || m_pWaypoints->Count() == 0) return false;
  const int32 count = m_pWaypoints->Count();
  int32 at;
  if (index < 0) {
    // With the second flag the last entry keeps its place: in a list of 3 the new one goes in at 2
    // and the destination moves to 3.
    at = m_pOwner && m_pOwner->GetRouteDefinition().secondFlag ? count - 1 : count;
  } else {
    // A chosen start occupies slot 0 and is not counted by the caller, so index 0 means slot 1.
    at = m_pOwner && m_pOwner->GetRouteDefinition().startGiven ? index + 1 : index;
  }
  // An index past the end appends instead of failing.
  if (at > count) at = count;
  return m_pWaypoints->Insert(landmark, at) == 0;
}

bool CTQ7WaypointsMgr::SetWaypoints(const TList& list) {
  return m_pWaypoints && m_pWaypoints->Assign(list) == 0;
}

bool CTQ7WaypointsMgr::GetRouteWaypoints(const tq7Api::IRoute& route, TList& out) {
  out.Clear();
  // The waypoints are reached through the route's implementation, its service and the routing
  // engine. Any link may be null, and the null is passed down to the single test on list.
  const tq7ApiImpl::CRouteImpl* r = dynamic_cast<const tq7ApiImpl::CRouteImpl*>(&route);
  CNavigationService* service = r ? r->GetNavService() : nullptr;
  CRoutingEngine* engine = service ? service->GetRouteInstanceData(r->GetRouteId()) : nullptr;
  CSSWaypoints* list = engine ? engine->GetWaypoints() : nullptr;
  if (!list) return false;
  for (int32 i = 0; i < list->GetCount(); ++i) {
    const TWayPoint* w = list->GetWaypoint(i);
    CJSRLandmark l;
    // One waypoint that cannot be converted voids the result, so the caller does not get a partial
    // route.
    if (!w || !FillLandmarkFromWaypoint(l, *w, false) || out.Add(l) != 0) {
      out.Clear();
      return false;
    }
  }
  // The route's departure is not one of the manager's waypoints.
  if (out.Count() == GetCount() + 1) out.Remove(0);
  return true;
}

bool CTQ7WaypointsMgr::FillWaypointList(TList& out) {
  out.Clear();
  if (!m_pWaypoints) return false;
  const bool startGiven = m_pOwner && m_pOwner->GetRouteDefinition().startGiven;
  // Without an owner this counts as set, but AddCurrentPosition then finds no position and out
  // holds just the waypoints.
  const bool second = !m_pOwner || m_pOwner->GetRouteDefinition().secondFlag;
  for (int32 i = 0; i < m_pWaypoints->Count(); ++i) {
    const tq7Api::ILandmark* l = m_pWaypoints->GetAt(i);
    if (!l || out.Insert(*l, out.Count()) != 0) return false;
  }
  // The current position goes in after the waypoints are there, so that one
  // it duplicates is found.
  if (!startGiven && second) AddCurrentPosition(out, 0);
  if (!startGiven && !second) AddCurrentPosition(out, out.Count());
  // A position that was unknown or a duplicate does not make the result false; it tells that the
  // waypoints were copied.
  return true;
}

bool CTQ7WaypointsMgr::AddCurrentPosition(TList& out, int32 index) {
  const tq7Api::IPosition* p = m_pOwner ? m_pOwner->GetLastKnownPosition() : nullptr;
  if (!p || !p->IsValid() || !m_pManager) return false;
  // A landmark object is obtained by adding one to a scratch list. From here on the paths must
  // reach the Release below, and it comes after the insertion has read the landmark.
  tq7Api::IList<tq7Api::ILandmark>* single = nullptr;
  if (m_pManager->Produce(single) != 0 || !single) return false;
  tq7Api::ILandmark* here = single->AddNew();
  bool added = false;
  if (here) {
    tq7Api::IQualifiedCoordinates& q = here->GetQualifiedCoordinates();
    q.GetCoordinates().Assign(p->GetQualifiedCoordinates().GetCoordinates());
    bool duplicate = false;
    for (int32 i = 0; i < out.Count() && !duplicate; ++i) {
      const tq7Api::ILandmark* other = out.GetAt(i);
      duplicate = other && SameWaypointPlace(*here, *other);
    }
    if (!duplicate) {
      if (index > out.Count()) index = out.Count();
      added = out.Insert(*here, index < 0 ? out.Count() : index) == 0;
    }
  }
  m_pManager->Release(single);
  return added;
}

bool CTQ7WaypointsMgr::CopyTo(TList& out) { return m_pWaypoints && out.Assign(*m_pWaypoints) == 0; }

void CTQ7WaypointsMgr::Clear() {
  // A Remove that fails leaves the count as it was, so the loop has to stop there or it would run
  // forever.
  while (m_pWaypoints && m_pWaypoints->Count() > 0)
    if (m_pWaypoints->Remove(0) != 0) break;
}

int32 CTQ7WaypointsMgr::GetCount() const { return m_pWaypoints ? m_pWaypoints->Count() : 0; }

const tq7Api::ILandmark* CTQ7WaypointsMgr::GetDestination() const {
  const int32 n = GetCount();
  // A count above zero implies that the list exists, so no further null test is needed.
  return n ? m_pWaypoints->GetAt(n - 1) : nullptr;
}

// Callers check GetCount() first: the list is used here without a null test. An entry that cannot
// be read gives an empty text.
void CTQ7WaypointsMgr::DisplayText(int32 index, tq7Api::IString& out) {
  const tq7Api::ILandmark* l = m_pWaypoints->GetAt(index);
  tq7PWString text;
  if (l) {
    CJSRLandmark shown;
    shown.CopyFrom(*l);
    GetLandmarkDisplayName(shown, text, true);
  }
  AssignWide(out, text);
}

bool CTQ7WaypointsMgr::GetOriginText(tq7Api::IString& out) {
  if (GetCount() == 0) return false;
  // While guidance or a simulation runs, the origin is shown as the general start string, even
  // when the user chose a start.
  const bool running = m_pOwner && (m_pOwner->IsNavigating(true) || m_pOwner->IsSimulating(true));
  if (m_pOwner && m_pOwner->GetRouteDefinition().startGiven && !running) {
    DisplayText(0, out);
  } else {
    AssignWide(out, GetLocalizedString(kStartString));
  }
  return true;
}

bool CTQ7WaypointsMgr::GetDestinationText(tq7Api::IString& out) {
  if (GetCount() == 0) return false;
  DisplayText(GetCount() - 1, out);
  return true;
}

bool CTQ7WaypointsMgr::GetRouteSummaryText(tq7Api::IString& out) {
  int32 length = 0, time = 0, delay = 0;
  if (!m_pOwner || m_pOwner->GetRouteTotals(&length, &time, &delay, nullptr) != 1) return false;
  tq7PWString value, unit;
  m_pOwner->FormatDistance(length, value, unit);
  tq7ApiImpl::TStringImpl duration;
  FormatDuration(time, duration);
  tq7PWString text;
  text.Format(u"%s %s - %s", value.GetString(), unit.GetString(), duration.GetBuffer() ? duration.GetBuffer() : u"");
  AssignWide(out, text);
  return true;
}

void CTQ7WaypointsMgr::FormatDuration(int32 seconds, tq7Api::IString& out) {
  // The localized strings serve as formats: the seconds and minutes strings get one integer, the
  // hours string gets hours and then minutes, and translations must keep to that. 59 s uses the
  // seconds string, 3599 s gives 59 minutes, and 3725 s has minutes 62 and hours 1, so it passes 1
  // and 62 % 60 = 2.
  const int32 minutes = seconds / 60, hours = seconds / 3600;
  tq7PWString text;
  if (seconds < 3600) {
    if (minutes == 0) {
      text.Format(GetLocalizedString(kSeconds).GetString(), seconds);
    } else {
      text.Format(GetLocalizedString(kMinutes).GetString(), minutes);
    }
  } else {
    text.Format(GetLocalizedString(kHoursMinutes).GetString(), hours, minutes % 60);
  }
  AssignWide(out, text);
}

}  // namespace tq7CommonUi
