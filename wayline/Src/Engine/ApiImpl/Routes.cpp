#include "Engine/ApiImpl/Routes.h"

#include "Engine/JSR293/NavigationService.h"

namespace tq7ApiImpl {

CRouteImpl::CRouteImpl(CNavigationService* service, uint32 id) : m_pNavService(service), m_RouteId(id) {
  Hold(true);
}

CRouteImpl& CRouteImpl::operator=(const CRouteImpl& other) {
  if (this == &other) return *this;
  Hold(false);
  m_pNavService = other.m_pNavService;
  m_RouteId = other.m_RouteId;
  Hold(true);
  return *this;
}

CRouteImpl::~CRouteImpl() { Hold(false); }

void CRouteImpl::Hold(bool add) {
  if (m_pNavService && m_RouteId != kNoRoute) m_pNavService->ReferenceRouteInstance(m_RouteId, add);
}

int32 CRouteImpl::GetLength() const { return m_pNavService ? m_pNavService->GetRouteLength(m_RouteId) : 0; }

int32 CRouteImpl::GetDuration() const { return m_pNavService ? m_pNavService->GetRouteTime(m_RouteId) : 0; }

int32 CRoutesCollection::GetDisplayValue(int32 index, int32 k) const {
  if (index < 0 || uint32(index) >= m_Routes.size()) return 0;
  const TRouteDisplay& d = m_Routes[uint32(index)].display;
  switch (k) {
    case 0: return int32(d.Color1);
    case 1: return int32(d.Color2);
    case 2: return int32(d.Color3);
    case 3: return d.DisplayMode;
    case 4: return d.LabelValue;
    default: return 0;
  }
}

int32 CRoutesCollection::AddRoute(const tq7Api::IRoute& route, uint32 colour, uint32 outline, uint32 arrow,
                                  int32 displayMode, int32 index, const tq7Api::IString* name, uint32 c1, uint32 c2,
                                  uint32 c3) {
  (void)name;
  TEntry entry;
  entry.route = static_cast<const CRouteImpl&>(route);
  entry.display.Color1 = colour;
  entry.display.Color2 = outline;
  entry.display.Color3 = arrow;
  entry.display.DisplayMode = displayMode;
  entry.display.LabelValue = index;
  entry.display.LabelColor1 = c1;
  entry.display.LabelColor2 = c2;
  entry.display.LabelColor3 = c3;
  return m_Routes.push_back(entry) ? 0 : -14;
}

}  // namespace tq7ApiImpl
