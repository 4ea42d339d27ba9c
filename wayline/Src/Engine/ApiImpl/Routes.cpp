#include "Engine/ApiImpl/Routes.h"

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/JSR293/NavigationService.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace tq7ApiImpl {

CRouteImpl::CRouteImpl(CNavigationService* service, uint32 id) : m_pNavService(service), m_RouteId(id) {
  Hold(true);
}

CRouteImpl& CRouteImpl::Assign(const tq7Api::IRoute& route) {
  const CRouteImpl* other = dynamic_cast<const CRouteImpl*>(&route);
  if (other == this) return *this;
  CRouteImpl taken = other ? CRouteImpl(other->m_pNavService, other->m_RouteId) : CRouteImpl();
  Hold(false);
  m_pNavService = taken.m_pNavService;
  m_RouteId = taken.m_RouteId;
  taken.m_pNavService = nullptr;  // its reference now belongs to this handle
  m_BubbleValue = other ? other->m_BubbleValue : kNoBubble;
  m_BubbleAnchor[0] = other ? other->m_BubbleAnchor[0] : kNoBubble;
  m_BubbleAnchor[1] = other ? other->m_BubbleAnchor[1] : kNoBubble;
  return *this;
}

CRouteImpl::~CRouteImpl() { Hold(false); }

void CRouteImpl::Hold(bool add) {
  if (m_pNavService && m_RouteId != kNoRoute) m_pNavService->ReferenceRouteInstance(m_RouteId, add);
}

int32 CRouteImpl::GetLength() const { return m_pNavService ? m_pNavService->GetRouteLength(m_RouteId) : 0; }

int32 CRouteImpl::GetDuration() const { return m_pNavService ? m_pNavService->GetRouteTime(m_RouteId) : 0; }

bool CRouteImpl::HasFlaggedLinks() const {
  return m_pNavService && m_pNavService->HasFlaggedLinks(m_RouteId);
}

bool CRouteImpl::ContainsFlaggedLinks() const {
  return m_pNavService && m_pNavService->IsRouteAvailable(m_RouteId, false) &&
         m_pNavService->HasFlaggedLinks(m_RouteId);
}

bool CRouteImpl::ContainsFerry() const {
  return m_pNavService && m_pNavService->ContainsFerry(m_RouteId);
}

void CRouteImpl::GetBoundingBox(tq7Api::IRectangleGeographicArea& out) const {
  if (!m_pNavService || m_RouteId == kNoRoute || !m_pNavService->GetRouteInstances() ||
      !m_pNavService->GetRouteInstances()->Find(m_RouteId))
    return;
  const CRouteDrawingData* drawing = m_pNavService->GetRoute(m_RouteId);
  if (!drawing) return;
  const recti& r = drawing->GetRouteRect();
  if (r.left == 0 && r.right == 0 && r.top == 0 && r.bottom == 0) return;  // no rectangle made
  const double north = (r.top > r.bottom ? r.top : r.bottom) / 100000.0;
  const double south = (r.top > r.bottom ? r.bottom : r.top) / 100000.0;
  out.SetBottomRight(TCoordinates(south, r.right / 100000.0, 0));
  out.SetTopLeft(TCoordinates(north, r.left / 100000.0, 0));
}

void CRouteImpl::GetName(tq7Api::IString& out) const {
  if (!m_pNavService) return;
  tq7PWString text;  // stays empty while the route is recalculated
  m_pNavService->GetRouteSummaryText(text, m_RouteId);
  out.Assign(text.GetString(), int32(TQ7StrLen(text.GetString())));
}

int32 CRouteImpl::GetDrivingMode() const {
  const tq7Api::IRoutePreferences* p = m_pNavService ? m_pNavService->GetRouteInstance(m_RouteId) : nullptr;
  return p ? p->GetDrivingMode() : 0;
}

int32 CRouteImpl::GetCarType() const {
  const tq7Api::IRoutePreferences* p = m_pNavService ? m_pNavService->GetRouteInstance(m_RouteId) : nullptr;
  return p ? p->GetCarType() : 0;
}

bool CRouteImpl::GetUseTraffic() const {
  const tq7Api::IRoutePreferences* p = m_pNavService ? m_pNavService->GetRouteInstance(m_RouteId) : nullptr;
  return p && p->GetUseTraffic() != 0;
}

bool CRoutesCollection::CheckCounts() const {
  const bool same = m_Routes.size() == m_Display.size();
  TQ7_ASSERT_TEXT(same, "m_Routes.GetCount() == m_Display.GetCount()");
  return same;
}

int32 CRoutesCollection::GetCount() {
  CheckCounts();
  return int32(m_Routes.size());
}

int32 CRoutesCollection::GetDisplayValue(int32 index, int32 k) const {
  const TRouteDisplay* d = GetDisplay(index);
  if (!d) return 0;
  switch (k) {
    case 0: return int32(d->Color1);
    case 1: return int32(d->Color2);
    case 2: return int32(d->Color3);
    case 3: return d->DisplayMode;
    case 4: return d->LabelValue;
    default: return 0;
  }
}

int32 CRoutesCollection::GetLabelValue(int32 index) const {
  const TRouteDisplay* d = GetDisplay(index);
  TQ7_ASSERT_TEXT(d != nullptr, "display != NULL");
  return d ? d->LabelValue : -1;
}

namespace {

TRouteDisplay MakeDisplay(uint32 colour, uint32 outline, uint32 arrow, int32 displayMode, int32 index,
                          const tq7Api::IString* name, uint32 c1, uint32 c2, uint32 c3) {
  TRouteDisplay d;
  d.Color1 = colour;
  d.Color2 = outline;
  d.Color3 = arrow;
  d.DisplayMode = displayMode;
  d.LabelValue = index;
  if (name) d.Label.Assign(*name);
  d.LabelColor1 = c1;
  d.LabelColor2 = c2;
  d.LabelColor3 = c3;
  return d;
}

}  // namespace

int32 CRoutesCollection::AddRoute(const tq7Api::IRoute& route, uint32 colour, uint32 outline, uint32 arrow,
                                  int32 displayMode, int32 index, const tq7Api::IString* name, uint32 c1, uint32 c2,
                                  uint32 c3) {
  const TRouteDisplay display = MakeDisplay(colour, outline, arrow, displayMode, index, name, c1, c2, c3);
  for (uint32 i = 0; i < m_Routes.size(); ++i)
    if (m_Routes[i].IsEqual(route)) return -5;
  CRouteImpl copy;
  copy.Assign(route);
  if (m_Display.push_back(display) && m_Routes.push_back(copy)) {
    if (m_pObserver) m_pObserver->OnRoutesChanged();
    return 0;
  }
  TQ7_LOG(TQ7_LOG_ERROR, "CRoutesCollection::AddRoute - error on appending item in routes or in color list (%d)",
          int32(-14));
  if (m_Routes.size() > m_Display.size()) m_Routes.erase(m_Routes.end() - 1);
  if (m_Display.size() > m_Routes.size()) m_Display.erase(m_Display.end() - 1);
  if (m_Routes.size() != m_Display.size()) Clear();
  return -14;
}

int32 CRoutesCollection::FindById(const tq7Api::IRoute& route) const {
  const CRouteImpl* r = dynamic_cast<const CRouteImpl*>(&route);
  if (!r) return -1;
  for (uint32 i = 0; i < m_Routes.size(); ++i)
    if (m_Routes[i].GetRouteId() == r->GetRouteId()) return int32(i);
  return -1;
}

int32 CRoutesCollection::UpdateRoute(const tq7Api::IRoute& route, bool bringToFront, uint32 colour,
                                     uint32 outline, uint32 arrow, int32 displayMode, int32 index,
                                     const tq7Api::IString* name, uint32 c1, uint32 c2, uint32 c3) {
  const int32 at = FindById(route);
  if (at < 0 || !CheckCounts()) return -11;
  m_Display[uint32(at)] = MakeDisplay(colour, outline, arrow, displayMode, index, name, c1, c2, c3);
  if (bringToFront) {
    // Rotate the entry to the end; the others keep their order.
    for (uint32 i = uint32(at); i + 1 < m_Routes.size(); ++i) {
      CRouteImpl r = m_Routes[i];
      m_Routes[i] = m_Routes[i + 1];
      m_Routes[i + 1] = r;
      TRouteDisplay d = m_Display[i];
      m_Display[i] = m_Display[i + 1];
      m_Display[i + 1] = d;
    }
  }
  if (m_pObserver) m_pObserver->OnRoutesChanged();
  return 0;
}

int32 CRoutesCollection::RemoveRoute(int32 index) {
  CheckCounts();
  TQ7_ASSERT_TEXT(0 <= index && index < int32(m_Routes.size()), "0 <= index && index < m_Routes.GetCount()");
  if (index < 0 || uint32(index) >= m_Routes.size() || uint32(index) >= m_Display.size()) return -11;
  CRouteImpl removed = m_Routes[uint32(index)];
  m_Display.erase(m_Display.begin() + index);
  m_Routes.erase(m_Routes.begin() + index);
  if (m_pObserver) m_pObserver->OnRouteRemoved(&removed);
  return 0;
}

int32 CRoutesCollection::RemoveRoute(const tq7Api::IRoute& route) {
  const int32 at = FindById(route);
  return at < 0 ? -11 : RemoveRoute(at);
}

}  // namespace tq7ApiImpl
