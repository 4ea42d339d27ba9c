/*
 * Runs queued route and search commands one at a time from a timer and keeps track of which map
 * service is being drawn. AddCommand sorts a command into the queue; TimerEvent takes the front
 * one, starts it through its client and polls it on later ticks until it ends, then frees it.
 * Beside the queue there is a list of active map services that SwitchToNextMapService steps
 * through in turn. Whenever the current map service changes, LinkEngineMapService must follow,
 * because the engine's static links hold a copy of that pointer.
 */
#include "Engine/JSR293/JSRServer.h"

#include "Engine/JSR293/Geocoding/AtomicSearchObj.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/EngineMapServiceLink.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/LayerHost.h"
#include "Engine/Managers/Engine.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"
#include "Platform/Thread.h"

CJSRServer* CJSRServer::Create() {
  CJSRServer* server = new CJSRServer();
  if (!server) {
    tq7PException::Raise(tq7PSystem::Get(), 1, 0, __LINE__, nullptr, nullptr);
    return nullptr;
  }
  if (!server->Init()) {
    tq7PException::Raise(tq7PSystem::Get(), 28, 0, __LINE__, nullptr, nullptr);
    // The destructor takes back what a partly completed Init had already registered, such as the
    // engine's link to this server and the audio prompt.
    delete server;
    return nullptr;
  }
  return server;
}

CJSRServer::CJSRServer() {}

void CJSRServer::TCallOutFlag::SetCallbackInProgress(bool on) {
  if (engine) engine->SetCallbackInProgress(on);
}

CJSRServer::~CJSRServer() {
  // The global prompt points at a member of this server, so it must be unhooked before the member
  // goes; a prompt that someone else has set since is left alone.
  if (tq7Api::Audio::GetEnginePrompt() == &m_Audio) tq7Api::Audio::SetEnginePrompt(nullptr);
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  if (engine && engine->GetJSRServer() == this) engine->SetJSRServer(nullptr);
  // The timer stops before the client is deleted, because TimerEvent calls into the client.
  Stop();
  // A server whose start failed was never shut down: its client goes with it.
  delete m_pClient;
  m_pClient = nullptr;
}

bool CJSRServer::Init() {
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  if (!engine) return false;
  m_pEngine = engine;
  engine->SetJSRServer(this);
  if (!m_pClient) m_pClient = new CJSRClient(this);
  if (!m_pClient || !m_pClient->Init()) {
    TQ7_LOG(TQ7_LOG_ERROR, "JSR server: error init API client");
    return false;
  }
  CSceneMgr* scene = engine->GetSceneMgr();
  m_Audio.SetStringResources(&scene->GetVoiceStrings());
  // The flag gets its engine before the audio object is published as the prompt; without an engine
  // SetCallbackInProgress would do nothing.
  m_callOut.engine = engine;
  m_Audio.SetCallOutFlag(&m_callOut);
  tq7Api::Audio::SetEnginePrompt(&m_Audio);
  if (!scene->InitExtras()) TQ7_LOG(TQ7_LOG_ERROR, "Engine extras init failed!");
  if (!scene->InitNavSys(&m_Audio)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Navigation sys init failed");
    return false;
  }
  if (m_ActiveMapServices.capacity() < 10) m_ActiveMapServices.reserve(10);
  if (m_ActiveMapServices.failed()) {
    TQ7_LOG(TQ7_LOG_ERROR, "JSR server: error in ActiveOps");
    return false;
  }
  m_itNextMapService = m_ActiveMapServices.size();
  m_pCurrentMapService = nullptr;
  m_nAttachedViews = 0;
  // The timer is started last, so the first tick finds the client, the audio prompt and the map
  // service list ready.
  return Start(kPeriodMs, 0, 0) == 1;
}

// A command owns its search object, so both go together; null is accepted, as when Shutdown finds
// no running command.
void CJSRServer::FreeCommand(TQueuedCommand* command) {
  if (!command) return;
  delete command->m_pSearchObj;
  delete command;
}

void CJSRServer::Shutdown() {
  // The running search and the waiting ones are all told to cancel before the first is freed, so
  // none is left working while the others are destroyed one after another.
  if (m_pCurrentCommand && m_pCurrentCommand->m_pSearchObj) m_pCurrentCommand->m_pSearchObj->Cancel();
  for (uint32 i = 0; i < m_Commands.size(); ++i)
    if (m_Commands[i]->m_pSearchObj) m_Commands[i]->m_pSearchObj->Cancel();
  while (m_Commands.size()) {
    TQueuedCommand* c = m_Commands.front();
    m_Commands.pop_front();
    FreeCommand(c);
  }
  FreeCommand(m_pCurrentCommand);
  m_pCurrentCommand = nullptr;
  // The engine's tear-down calls this after the static links were reset:
  // the engine is the one Init bound the server to.
  if (m_pEngine && m_pEngine->GetSceneMgr()) m_pEngine->GetSceneMgr()->GetMapResExtMgr().CloseDatabases();
  CJSRClient* client = m_pClient;
  delete client;
  m_pClient = nullptr;
  // The services went with the client.
  m_ActiveMapServices.clear();
  m_itNextMapService = 0;
  m_pCurrentMapService = nullptr;
  // With the current map service now null, this also clears the static link, provided this server
  // is still the linked one.
  LinkEngineMapService(this);
}

// Higher priority values run first and equal ones keep their order of arrival. With 5, 3, 3
// waiting, a new 4 goes to index 1 and a new 3 to index 3. The running command is not in the
// queue, so a more urgent one waits for it to end. On false the caller still owns the command.
bool CJSRServer::AddCommand(TQueuedCommand* command) {
  if (!command) return false;
  uint32 at = 0;
  while (at < m_Commands.size() && m_Commands[at]->m_ePriority >= command->m_ePriority) ++at;
  const bool queued = m_Commands.insert(at, command);
  if (m_Commands.failed()) m_Commands.clear_failed();
  return queued;
}

// Does at most one step of one command per call, so long work is spread over many ticks.
void CJSRServer::TimerEvent() {
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  // Nothing is started or polled while the engine is inside a callback; the queue stays as it is
  // until a later tick.
  if (engine && !engine->NoCallbackInProgress()) return;
  if (!m_pCurrentCommand) {
    if (!m_Commands.size()) return;
    m_pCurrentCommand = m_Commands.front();
    m_Commands.pop_front();
  }
  TQueuedCommand* c = m_pCurrentCommand;
  CJSRClient* client = c->m_pClient;
  int32 result = IQueableObject::eQFailed;
  if (c->m_eType == IQueableObject::eQSearch) {
    // A search that lacks its object or client ends quietly as finished if it was not yet started,
    // but counts as failed, and is logged, once it was running.
    if (c->m_eStatus == IQueableObject::eQNotStarted)
      result = c->m_pSearchObj && client ? client->StartSearchCommand(c->m_pSearchObj) : IQueableObject::eQFinished;
    else
      result = c->m_pSearchObj && client ? client->PollSearchCommand(c->m_pSearchObj) : IQueableObject::eQFailed;
  } else if (c->m_eType == IQueableObject::eQRoute && client) {
    result = c->m_eStatus == IQueableObject::eQNotStarted ? client->StartRouteCommand(c->m_nRouteInstance)
                                                          : client->PollRouteCommand(c->m_nRouteInstance);
  }
  // The stored result steers the next tick: once it is eQRunning the command is polled instead of
  // started again.
  c->m_eStatus = result;
  switch (result) {
    case IQueableObject::eQRunning:
      break;
    case IQueableObject::eQFailed:
      TQ7_LOG(TQ7_LOG_ERROR, "CJSRServer::TimerEvent - failed to process command type= %d (having address= %#x)",
              c->m_eType, uint32(reinterpret_cast<uintptr_t>(c)));
      [[fallthrough]];
    case IQueableObject::eQFinished:
      // Cleared before the command is freed, so code reached from the search object's destructor
      // does not find a pointer to a dying command.
      m_pCurrentCommand = nullptr;
      FreeCommand(c);
      break;
    default:
      // An unexpected state leaves the command current, so the next tick steps it again and the
      // queue behind it waits.
      TQ7_LOG(TQ7_LOG_ERROR, "CJSRServer::TimerEvent - object state= %d not handled!", result);
      break;
  }
}

// Only asks the searches to cancel. The commands keep their places and are freed by TimerEvent
// when their turn ends; route commands are not touched.
void CJSRServer::CancelSearchCommands() {
  if (m_pCurrentCommand && m_pCurrentCommand->m_pSearchObj) m_pCurrentCommand->m_pSearchObj->Cancel();
  for (uint32 i = 0; i < m_Commands.size(); ++i)
    if (m_Commands[i]->m_pSearchObj) m_Commands[i]->m_pSearchObj->Cancel();
}

// The running command counts as unfinished too: its worker may read a map
// the caller is about to unload.
namespace {
int64 NowMs() {
  tq7PTime t;
  t.SetNowUTC();
  return t.GetValue() / 1000;
}
}  // namespace

// Drives the queue itself by calling TimerEvent after each pause, with 0 choosing the default
// limit. The limit is checked between steps, so one long step can overrun it. While an engine
// callback is in progress TimerEvent returns at once, so a call made then with work pending makes
// no headway until the callback ends or the limit is reached.
bool CJSRServer::WaitUntilIsFinished(uint32 limitMs) {
  const int64 start = NowMs();
  const int64 limit = limitMs ? limitMs : kDefaultWaitLimitMs;
  while (m_Commands.size() || m_pCurrentCommand) {
    if (NowMs() - start >= limit) return false;
    tq7PThread::Sleep(kWaitPauseMs);
    TimerEvent();
  }
  return true;
}

bool CJSRServer::AddActiveMapService(CMapService* service) {
  // Worked out before the insertion changes the size and stored only if it succeeds. An empty list
  // gives 0; with one service listed and the position at 0 it becomes 1, the new service.
  const uint32 keep = m_itNextMapService < m_ActiveMapServices.size() ? m_itNextMapService + 1 : 0;
  m_ActiveMapServices.push_back(service);
  if (m_ActiveMapServices.failed()) {
    m_ActiveMapServices.clear_failed();
    return false;
  }
  m_itNextMapService = keep;
  return true;
}

// Takes the service off the list without deleting it; the client owns it.
void CJSRServer::RemoveActiveMapService(CMapService* service) {
  const uint32 keep = m_itNextMapService < m_ActiveMapServices.size() ? m_itNextMapService : 0;
  for (uint32 i = 0; i < m_ActiveMapServices.size(); ++i)
    if (m_ActiveMapServices[i] == service) {
      m_ActiveMapServices.erase(m_ActiveMapServices.begin() + i);
      if (service == m_pCurrentMapService) {
        m_pCurrentMapService = nullptr;
        // The static links would otherwise go on naming a service that is about to leave.
        LinkEngineMapService(this);
      }
      break;
    }
  const uint32 n = m_ActiveMapServices.size();
  // Keeps the position inside the shortened list: with three services and position 2, removing one
  // leaves two, and 2 wraps to 0.
  m_itNextMapService = n == 0 ? 0 : keep < n ? keep : 0;
}

// A sole service that is already current is not deactivated and activated again; it only gets its
// progress call. With three services and position 2, the third becomes current and the position
// wraps to 0. False means that there is no current service at all.
bool CJSRServer::SwitchToNextMapService() {
  const uint32 n = m_ActiveMapServices.size();
  if (m_itNextMapService < n) {
    CMapService* next = m_ActiveMapServices[m_itNextMapService];
    if (next != m_pCurrentMapService || n >= 2) {
      // The old view is left before the new one is entered, and the link is renewed only after the
      // member is set, because LinkEngineMapService reads the current service from the server.
      if (m_pCurrentMapService) m_pCurrentMapService->DeactivateView();
      next->ActivateView();
      m_pCurrentMapService = next;
      LinkEngineMapService(this);
      m_itNextMapService = m_itNextMapService + 1 < n ? m_itNextMapService + 1 : 0;
    }
  }
  if (!m_pCurrentMapService) return false;
  m_pCurrentMapService->NotifyProgress();
  return true;
}

void CJSRServer::UpdateScene() {
  if (!m_pClient) return;
  // GetMapServiceAt returns null past the end, which ends the loop. This covers the client's whole
  // list, whereas RedrawActiveMapServices reaches only the active ones.
  for (uint32 i = 0; CMapService* s = m_pClient->GetMapServiceAt(i); ++i) s->RequestRedraw(3);
}

void CJSRServer::BroadcastLastPosition(double longitude, double latitude) {
  if (!m_pClient) return;
  for (uint32 i = 0; CMapService* s = m_pClient->GetMapServiceAt(i); ++i)
    if (s->HasRenderingContext()) s->SetLastPosition(vec2d(longitude, latitude));
}

void CJSRServer::PurgeMapServiceLabels() {
  if (!m_pClient) return;
  for (uint32 i = 0; CMapService* s = m_pClient->GetMapServiceAt(i); ++i) s->PurgeLabels();
}

void CJSRServer::RedrawActiveMapServices() {
  for (uint32 i = 0; i < m_ActiveMapServices.size(); ++i) m_ActiveMapServices[i]->Redraw();
}

void CJSRServer::ResetMapServicesLanguage() {
  // Every map service of the interface, drawing or not.
  if (!m_pClient) return;
  for (uint32 i = 0; i < m_pClient->GetMapServiceCount(); ++i)
    if (CMapService* service = m_pClient->GetMapServiceAt(i)) service->ResetLanguage();
}

void CJSRServer::RedrawMapServicesOfStore(int32 store) {
  for (uint32 i = 0; i < m_ActiveMapServices.size(); ++i) m_ActiveMapServices[i]->OnLandmarkStoreUpdated(store);
}

void CJSRServer::NotifyLandmarkStoreChanged(int32 store) {
  RedrawMapServicesOfStore(store);
}

void CJSRServer::BroadcastToMapServices(const recti* area, bool flag, int32 mode) {
  if (!m_pClient) return;
  for (uint32 i = 0; CMapService* s = m_pClient->GetMapServiceAt(i); ++i)
    if (s->HasRenderingContext()) s->OnMapDataChanged(area, flag ? 1 : 0, mode);
}

void CJSRServer::RedrawMapServicesOfPath(const CPathBase* path) {
  for (uint32 i = 0; i < m_ActiveMapServices.size(); ++i)
    if (m_ActiveMapServices[i]->GetPaths().Contains(path)) m_ActiveMapServices[i]->Redraw();
}

// True also when no map service was waiting for this map; false without a client or when a waiting
// service could not take it.
bool CJSRServer::OnMapDataReady(TMapId mapId) { return m_pClient && m_pClient->SelectPendingMap(mapId); }

namespace {

void SetEngineMapServiceLink(CMapService* service) {
  // The links are set as one record, so the other five are read back first and passed on
  // unchanged.
  TStaticDataLinks links;
  links.engine = CStaticData::GetEngine();
  links.sceneMgr = CStaticData::GetSceneMgr();
  links.renderer = CStaticData::GetRenderer();
  links.labelMgr = CStaticData::GetLabelMgr();
  links.jsrServer = CStaticData::GetJSRServer();
  links.mapService = service;
  CStaticData::SetEngineLinks(links);
  // the layers of the current map service read its record
  TLayerHost::Current() = service ? service->GetLayerHost() : nullptr;
}

}  // namespace

void LinkEngineMapService(const CJSRServer* server) {
  // A server that is not the one in the static links must not change them, so its call is ignored.
  if (!server || !CStaticData::Exists() || CStaticData::GetJSRServer() != server) return;
  CMapService* current = server->GetCurrentMapService();
  if (CStaticData::GetMapService() != current) SetEngineMapServiceLink(current);
}

void SetCurrentEngineMapService(CJSRServer* server, CMapService* service) {
  if (!server) return;
  server->SetCurrentMapService(service);
  LinkEngineMapService(server);
}

void UnlinkEngineMapService(const CMapService* service) {
  // Acts only if this service is the linked one, so a service that goes away cannot clear the link
  // of another. The server's own current pointer is not changed here.
  if (service && CStaticData::Exists() && CStaticData::GetMapService() == service) SetEngineMapServiceLink(nullptr);
}
