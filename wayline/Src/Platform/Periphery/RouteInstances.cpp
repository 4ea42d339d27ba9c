#include "Platform/Periphery/RouteInstances.h"

CRouteInstanceTable* CRouteInstanceTable::Create(tq7Api::IEngineServices* servicesManager) {
  return new CRouteInstanceTable(servicesManager);
}

void CRouteInstanceTable::Delete(CRouteInstanceTable* table) { delete table; }

CRouteInstanceTable::~CRouteInstanceTable() {
  for (TInstances::iterator it = m_instances.begin(); it != m_instances.end(); ++it) {
    TRouteInstance& r = it->second;
    if (r.routingEngine) CRoutingEngine::SetProgress(r.routingEngine, nullptr);
    if (r.ownsAttachedObject && r.attachedObject) {
      delete r.attachedObject;
      r.attachedObject = nullptr;
    }
    CRoutingEngine::Destroy(r.routingEngine);
    r.routingEngine = nullptr;
    if (m_pServicesManager) m_pServicesManager->ReleaseRoutePreferences(r.routePreferences);
    r.routePreferences = nullptr;
  }
  m_lastId = 0;
  m_pServicesManager = nullptr;
}

const TRouteInstance* CRouteInstanceTable::Find(uint32 id) const {
  TInstances::iterator it = m_instances.find(id);
  return it == m_instances.end() ? nullptr : &it->second;
}

uint32 CRouteInstanceTable::Add(CRouteInstanceTable* table, tq7Api::IProgressListener* listener) {
  CRoutingEngine* engine = CRoutingEngine::Create();
  if (!engine) return kNoRoute;
  if (!engine->Init(nullptr, nullptr, CRoutingEngine::kNoMap, nullptr, nullptr)) {
    CRoutingEngine::Destroy(engine);
    return kNoRoute;
  }
  const uint32 id = ++table->m_lastId;
  bool inserted = false;
  tq7Api::IRoutePreferences* preferences = nullptr;
  {
    TRouteInstance temporary;
    temporary.id = id;
    temporary.routingEngine = engine;
    temporary.listener = listener;
    if (table->m_pServicesManager) table->m_pServicesManager->ProduceRoutePreferences(temporary.routePreferences);
    preferences = temporary.routePreferences;
    // A copy that could not get its set header or queue storage is refused
    // too: it would not work as an entry.
    inserted = table->m_instances.insert_unique(std::make_pair(id, temporary)).second;
    if (inserted) {
      const TRouteInstance& stored = table->m_instances.find(id)->second;
      if (stored.idSet.failed() || stored.pairQueue.failed()) {
        table->m_instances.erase(id);
        inserted = false;
      }
    }
  }
  if (!inserted) {
    if (table->m_pServicesManager) table->m_pServicesManager->ReleaseRoutePreferences(preferences);
    CRoutingEngine::Destroy(engine);
    return kNoRoute;
  }
  return id;
}
