// The navigation system's use of the routing engine, apart from the scene
// (the routing headers and the scene's declare their own string source).
#include "Engine/Navigation/NavigationSys.h"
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
  return true;
}

void CNavigationSys::DestroyRouting() {
  if (m_pRouting) CRoutingEngine::Destroy(m_pRouting);
  m_pRouting = nullptr;
}

bool CNavigationSys::IsGuidanceRunning() const {
  if (!IsNavigationActive()) return false;
  CRoutingEngine* r = m_pEngine->GetEngine()->GetRouting();
  return r && r->IsRouteAvailable(true);
}
