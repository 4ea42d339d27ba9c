/*
 * Creates, hands out and destroys the services behind the public interface, and connects their
 * work to the server's command queue. Route and search requests are wrapped in commands and given
 * to the server, which calls back into the Start and Poll methods here; those forward each step to
 * the navigation or geocoding service. Geocoding, navigation and position services are made on
 * first demand, while map and alarm services are kept in lists. The destructor sets a closing flag
 * that stops the on-demand services from being made again.
 */
#include "Engine/JSR293/JSRClient.h"

#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/EngineStatus.h"
#include "Engine/JSR293/AlarmService.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/ApiImpl/PositionService.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"

CJSRClient::CJSRClient(CJSRServer* server) : m_LandmarkStoreMgr(this), m_pServer(server) {}

CJSRClient::~CJSRClient() {
  m_bClosing = true;
  // The map services go first: their shown routes give their drawing
  // state and references back to the navigation service. Each leaves the
  // list before it goes: a service's tear-down walks the services still
  // listed.
  while (m_MapServices.size()) {
    CMapService* s = m_MapServices[0];
    m_MapServices.erase(m_MapServices.begin());
    delete s;
  }
  delete m_pGeocodingService;
  // Cleared at once because the getters still answer during the rest of the tear-down: with the
  // closing flag set they return this null instead of a dangling pointer.
  m_pGeocodingService = nullptr;
  delete m_pNavigationService;
  m_pNavigationService = nullptr;
  delete m_pPositionService;
  m_pPositionService = nullptr;
  for (uint32 i = 0; i < m_AlarmServices.size(); ++i) delete m_AlarmServices[i];
  m_AlarmServices.clear();
}

bool CJSRClient::Init() {
  if (m_MapServices.capacity() < 4) m_MapServices.reserve(4);
  if (!m_LandmarkStoreMgr.Init()) {
    TQ7_LOG(TQ7_LOG_ERROR, "JSR client: cannot init LandmarkStoreMgr");
    return false;
  }
  return true;
}

CGeocodingService* CJSRClient::GetGeocodingService() {
  if (!m_pGeocodingService && !m_bClosing) {
    CGeocodingService* s = new CGeocodingService();
    if (!s) return nullptr;
    if (!s->Init(this)) {
      delete s;
      return nullptr;
    }
    m_pGeocodingService = s;
  }
  return m_pGeocodingService;
}

// With create false this only looks: the result is null until an earlier call has made the
// service.
CNavigationService* CJSRClient::GetNavigationService(bool create) {
  if (create && !m_pNavigationService && !m_bClosing) {
    CNavigationService* s = new CNavigationService();
    if (!s) return nullptr;
    if (!s->Init(this)) {
      delete s;
      return nullptr;
    }
    m_pNavigationService = s;
  }
  return m_pNavigationService;
}

CPositionService* CJSRClient::GetPositionService(bool create) {
  if (create && !m_pPositionService && !m_bClosing) {
    m_pPositionService = new CPositionService();
    CEngine* engine = CStaticData::GetEngine();
    if (m_pPositionService && engine) m_pPositionService->SetSensorSys(&engine->GetSensorSys());
  }
  return m_pPositionService;
}

CMapService* CJSRClient::GetMapServiceAt(uint32 index) const {
  return index < m_MapServices.size() ? m_MapServices[index] : nullptr;
}

CAlarmService* CJSRClient::GetAlarmServiceAt(uint32 index) const {
  return index < m_AlarmServices.size() ? m_AlarmServices[index] : nullptr;
}

CMapService* CJSRClient::CreateMapService(tq7Api::IMapServiceListener* listener) {
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  CMapService* s = new CMapService(this, engine, listener);
  if (!s) return nullptr;
  // Initialisation runs before the service is listed, so the relays below do not reach a service
  // that is only half set up, and a failure has no list entry to undo.
  const int32 error = s->InitInstance();
  if (error != 0) {
    // The caller reads the engine's last error.
    if (TEngineStatus* status = CStaticData::GetEngineStatus()) status->SetErrorCode(error);
    delete s;
    return nullptr;
  }
  if (!m_MapServices.push_back(s)) {
    // Resets the list's failure mark so that this refused insertion is not taken for a failure of
    // a later one; the unlisted service has no other owner and is deleted here.
    m_MapServices.clear_failed();
    delete s;
    return nullptr;
  }
  return s;
}

void CJSRClient::ReleaseMapService(CMapService* service) {
  if (!service) return;
  // The service leaves the list before it is destroyed, so code that walks the list during its
  // tear-down does not reach it. A service missing from the list is deleted all the same.
  for (uint32 i = 0; i < m_MapServices.size(); ++i)
    if (m_MapServices[i] == service) {
      m_MapServices.erase(m_MapServices.begin() + i);
      break;
    }
  delete service;
}

CAlarmService* CJSRClient::CreateAlarmService() {
  CAlarmService* s = new CAlarmService(*this, CStaticData::Exists() ? CStaticData::GetEngine() : nullptr);
  if (!s) return nullptr;
  if (!m_AlarmServices.push_back(s)) {
    m_AlarmServices.clear_failed();
    delete s;
    return nullptr;
  }
  return s;
}

void CJSRClient::ReleaseAlarmService(CAlarmService* service) {
  if (!service) return;
  for (uint32 i = 0; i < m_AlarmServices.size(); ++i)
    if (m_AlarmServices[i] == service) {
      m_AlarmServices.erase(m_AlarmServices.begin() + i);
      break;
    }
  delete service;
}

bool CJSRClient::QueueRouteCommand(uint32 routeInstance, tq7Api::TCommandPriority priority) {
  TQueuedCommand* c = new TQueuedCommand(this, routeInstance, IQueableObject::eQRoute, priority);
  if (!c) return false;
  c->m_eStatus = IQueableObject::eQNotStarted;
  if (m_pServer && m_pServer->AddCommand(c)) return true;
  delete c;
  return false;
}

bool CJSRClient::QueueSearchCommand(IAtomicSearchObj* search) {
  // A null search is queued with priority 0; the server then finishes the command at its first
  // step without starting anything.
  TQueuedCommand* c = new TQueuedCommand(this, search, search ? search->GetPriority() : 0);
  if (!c) {
    delete search;
    return false;
  }
  c->m_eStatus = IQueableObject::eQNotStarted;
  // From a true result on, the server owns the command and the search object and frees both
  // through FreeCommand; after a refusal both are still this method's to destroy.
  if (m_pServer && m_pServer->AddCommand(c)) return true;
  delete search;
  delete c;
  return false;
}

void CJSRClient::CancelSearches() {
  if (m_pServer) m_pServer->CancelSearchCommands();
}

int32 CJSRClient::StartRouteCommand(uint32 routeInstance) {
  // A start that does not succeed reports finished rather than failed, so the server drops the
  // command without logging an error.
  return m_pNavigationService && m_pNavigationService->StartRouteCalculation_Offline(routeInstance)
             ? IQueableObject::eQRunning
             : IQueableObject::eQFinished;
}

int32 CJSRClient::PollRouteCommand(uint32 routeInstance) {
  return m_pNavigationService ? m_pNavigationService->GetCommandStatus(IQueableObject::eQRoute, routeInstance)
                              : IQueableObject::eQFinished;
}

int32 CJSRClient::StartSearchCommand(IAtomicSearchObj* search) {
  CGeocodingService* g = GetGeocodingService();
  return g && g->StartQueuedSearch(search) != 0 ? IQueableObject::eQRunning : IQueableObject::eQFinished;
}

int32 CJSRClient::PollSearchCommand(IAtomicSearchObj* search) {
  CGeocodingService* g = GetGeocodingService();
  return g ? g->StepQueuedSearch(search) : IQueableObject::eQFailed;
}

bool CJSRClient::SelectPendingMap(TMapId mapId) {
  // Only services waiting for this very map are switched. The walk stops at the first one whose
  // SetMap fails, leaving later ones untouched; with none waiting the result is true.
  for (uint32 i = 0; i < m_MapServices.size(); ++i)
    if (m_MapServices[i]->GetPendingMapId() == mapId && !m_MapServices[i]->SetMap(mapId)) return false;
  return true;
}

void CJSRClient::ReselectMaps() {
  for (uint32 i = 0; i < m_MapServices.size(); ++i) m_MapServices[i]->SelectMapAtViewCentre();
}

bool CJSRClient::RequestPendingMaps() {
  // Stops at the first service that reports failure, so those after it are not asked in this call.
  for (uint32 i = 0; i < m_MapServices.size(); ++i)
    if (!m_MapServices[i]->RequestPendingMap()) return false;
  return true;
}

void CJSRClient::RestoreRemovedMaps() {
  for (uint32 i = 0; i < m_MapServices.size(); ++i) m_MapServices[i]->ReplaceRemovedMap();
}

bool CJSRClient::IsTileUsedByOtherMapService(TMapId mapId, const CQTreeNode* tile) const {
  // Without a server there is no current service to leave out, so the whole list is checked.
  const CMapService* current = m_pServer ? m_pServer->GetCurrentMapService() : nullptr;
  for (uint32 i = 0; i < m_MapServices.size(); ++i) {
    const CMapService* s = m_MapServices[i];
    if (s != current && s->WasLayer16Visible() && s->HasTile(mapId, tile)) return true;
  }
  return false;
}

bool CJSRClient::SwitchToOnlineServices() {
  // The services manager's common settings (the engine's own while no
  // manager runs the engine).
  tq7Api::CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  tq7Api::ICommonSettings* settings = manager ? manager->GetCommonSettings() : nullptr;
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  // Also reached when a manager exists but gives no settings. With neither source the pointer
  // stays null and the answer is false.
  if (!settings && engine) settings = &engine->GetCommonSettings();
  return settings && settings->GetAllowConnection() && settings->GetAllowOffboardServices();
}
