// The navigation system's use of the routing engine, apart from the scene
// (the routing headers and the scene's declare their own string source).
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Platform/Logger.h"
#include "SearchSys/inc/Routing/PRRouting.h"

bool CNavigationSys::MakeRoutingEngine(const char* failure) {
  if (m_pRouting) return true;
  m_pRouting = CRoutingEngine::Create();
  if (!m_pRouting) return false;
  if (!m_pRouting->Init(nullptr, nullptr, CRoutingEngine::kNoMap, nullptr, nullptr)) {
    if (failure) TQ7_LOG(TQ7_LOG_ERROR, "%s", failure);
    CRoutingEngine::Destroy(m_pRouting);
    m_pRouting = nullptr;
    return false;
  }
  if (!m_pRoutePreferences && !(m_pRoutePreferences = new tq7ApiImpl::CRoutePreferencesImpl())) {
    TQ7_LOG(TQ7_LOG_ERROR, "CNavigationSys: m_pGpsRoutePreferences creation failed! ");
    return false;
  }
  m_pRouting->SetRouteOptions(m_pRoutePreferences, nullptr);
  // Guidance and the route texts take their units from the engine's settings.
  m_pRouting->SetPreferences(m_pRoutePreferences, EngineCommonSettings());
  return true;
}

void CNavigationSys::DestroyRouting() {
  if (m_pRouting) CRoutingEngine::Destroy(m_pRouting);
  m_pRouting = nullptr;
  delete static_cast<tq7ApiImpl::CRoutePreferencesImpl*>(m_pRoutePreferences);
  m_pRoutePreferences = nullptr;
}

CRoutingEngine* CNavigationSys::BoundRouting() const { return m_pEngine ? m_pEngine->GetEngine()->GetRouting() : nullptr; }

bool CNavigationSys::IsBoundRouteAvailable() const {
  if (m_nRouteIndex == kNoRoute || m_nRouteIndex == 0xFFFFFFFEu || !m_pClient) return false;
  CNavigationService* service = ClientNavigationService(1);
  CRoutingEngine* r = service ? service->GetRouteInstanceData(m_nRouteIndex) : nullptr;
  return r && r->IsRouteAvailable(true);
}

// Over the followed route's segments, for the next turn's segment c: the
// instructions passed, the first segment of the current instruction and
// the point stored in segment c. False without a route or when c lies
// beyond the segments (then only the counts are given).
bool CNavigationSys::SegmentProgress(int32 c, int32* passed, int32* first, vec2i* point) const {
  CRoutingEngine* r = BoundRouting();
  *passed = 0;
  *first = 0;
  if (!r) return false;
  CPathSegmentArray& segments = r->GetPathSegmentArray();
  int32 count = int32(segments.size());
  // The walk goes from segment to segment by their indexes (not by their
  // path links, which run from the destination and would end it at once).
  int32 f = count ? 1 : 0, n = 0, s = 0;
  while (int64(c) - 1 > f) {
    ++n;
    if (f >= count) break;
    s = f;
    f = s + 1;
  }
  *passed = n;
  *first = s;
  if (c < 0 || c >= count) return false;
  *point = segments[uint32(c)].m_ptLocalPos;
  return true;
}

bool CNavigationSys::IsGuidanceRunning() const {
  if (!IsNavigationActive()) return false;
  CRoutingEngine* r = m_pEngine->GetEngine()->GetRouting();
  return r && r->IsRouteAvailable(true);
}
