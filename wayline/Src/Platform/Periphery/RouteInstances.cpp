#include "Platform/Periphery/RouteInstances.h"

CRouteInstanceTable* CRouteInstanceTable::Create(tq7Api::IEngineServices* servicesManager) {
  return new CRouteInstanceTable(servicesManager);
}

void CRouteInstanceTable::Delete(CRouteInstanceTable* table) { delete table; }

void CRouteInstanceTable::Release(TRouteInstanceRecord& r) {
  if (r.routingEngine) CRoutingEngine::SetProgress(r.routingEngine, nullptr);
  if (r.ownsResultRoutes && r.resultRoutes) {
    delete r.resultRoutes;
    r.resultRoutes = nullptr;
  }
  CRoutingEngine::Destroy(r.routingEngine);
  r.routingEngine = nullptr;
  // Without a services manager the navigation service made the object.
  if (m_pServicesManager)
    m_pServicesManager->ReleaseRoutePreferences(r.routePreferences);
  else
    delete r.routePreferences;
  r.routePreferences = nullptr;
}

CRouteInstanceTable::~CRouteInstanceTable() {
  for (TInstances::iterator it = m_instances.begin(); it != m_instances.end(); ++it) Release(it->second);
  m_lastId = 0;
  m_pServicesManager = nullptr;
}

const TRouteInstanceRecord* CRouteInstanceTable::Find(uint32 id) const {
  TInstances::iterator it = m_instances.find(id);
  return it == m_instances.end() ? nullptr : &it->second;
}

TRouteInstanceRecord* CRouteInstanceTable::Get(uint32 id) {
  TInstances::iterator it = m_instances.find(id);
  return it == m_instances.end() ? nullptr : &it->second;
}

uint32 CRouteInstanceTable::GetNewestId() const {
  uint32 newest = kNoRoute;
  for (TInstances::iterator it = m_instances.begin(); it != m_instances.end(); ++it) newest = it->first;
  return newest;
}

uint32 CRouteInstanceTable::First() {
  TInstances::iterator it = m_instances.begin();
  m_cursorId = it == m_instances.end() ? kNoRoute : it->first;
  return m_cursorId;
}

uint32 CRouteInstanceTable::Next() {
  if (m_cursorId == kNoRoute) return kNoRoute;
  // The entry at the cursor may have been deleted: go on after its id.
  TInstances::iterator it = m_instances.begin();
  while (it != m_instances.end() && it->first <= m_cursorId) ++it;
  m_cursorId = it == m_instances.end() ? kNoRoute : it->first;
  return m_cursorId;
}

int32 CRouteInstanceTable::Reference(uint32 id, int32 delta) {
  TRouteInstanceRecord* r = Get(id);
  if (!r) return -1;
  r->references += delta;
  return r->references;
}

uint32 CRouteInstanceTable::FindByEngine(const CRoutingEngine* engine) const {
  if (!engine) return kNoRoute;
  for (TInstances::iterator it = m_instances.begin(); it != m_instances.end(); ++it)
    if (it->second.routingEngine == engine) return it->first;
  return kNoRoute;
}

uint32 CRouteInstanceTable::FindByListener(const tq7Api::IProgressListener* listener) const {
  if (!listener) return kNoRoute;
  for (TInstances::iterator it = m_instances.begin(); it != m_instances.end(); ++it)
    if (it->second.progressListener == listener) return it->first;
  return kNoRoute;
}

uint32 CRouteInstanceTable::FindCandidateOf(uint32 parent) const {
  for (TInstances::iterator it = m_instances.begin(); it != m_instances.end(); ++it)
    if (it->second.betterRouteParent == int32(parent)) return it->first;
  return kNoRoute;
}

bool CRouteInstanceTable::DeleteInstance(uint32 id) {
  TRouteInstanceRecord* r = Get(id);
  if (!r) return false;
  Release(*r);
  m_instances.erase(id);
  return true;
}

int32 CRouteInstanceTable::GetStatus(uint32 id) const {
  const TRouteInstanceRecord* r = Find(id);
  return r ? r->status : -1;
}

bool CRouteInstanceTable::SetStatus(uint32 id, int32 status) {
  TRouteInstanceRecord* r = Get(id);
  if (!r) return false;
  r->status = status;
  return true;
}

int32 CRouteInstanceTable::GetMapId(uint32 id) const {
  const TRouteInstanceRecord* r = Find(id);
  return r ? r->mapId : -1;
}

CRoutingEngine* CRouteInstanceTable::GetEngine(uint32 id) const {
  const TRouteInstanceRecord* r = Find(id);
  return r ? r->routingEngine : nullptr;
}

tq7Api::IProgressListener* CRouteInstanceTable::GetProgressListener(uint32 id) const {
  const TRouteInstanceRecord* r = Find(id);
  return r ? r->progressListener : nullptr;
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
    TRouteInstanceRecord temporary;
    temporary.id = id;
    temporary.routingEngine = engine;
    temporary.progressListener = listener;
    if (table->m_pServicesManager) table->m_pServicesManager->ProduceRoutePreferences(temporary.routePreferences);
    preferences = temporary.routePreferences;
    // A copy that could not get its set header or queue storage is refused
    // too: it would not work as an entry.
    inserted = table->m_instances.insert_unique(std::make_pair(id, temporary)).second;
    if (inserted) {
      const TRouteInstanceRecord& stored = table->m_instances.find(id)->second;
      if (stored.trafficItems.failed() || stored.delayTable.failed()) {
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
