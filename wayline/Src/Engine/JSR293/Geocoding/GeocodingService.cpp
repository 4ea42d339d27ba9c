#include "Engine/JSR293/Geocoding/GeocodingService.h"

#include "Engine/JSR293/Geocoding/APISearchImpl.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/Geocoding/AtomicSearch.h"
#include "Engine/JSR293/Geocoding/ComposedSearch.h"
#include "Engine/Managers/Engine.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"

CGeocodingService::~CGeocodingService() { delete m_pSearchApi; }

bool CGeocodingService::Init(CJSRClient* client) {
  m_pClient = client;
  if (!m_pSearchApi) m_pSearchApi = new CAPISearchImpl(this);
  return m_pSearchApi != nullptr;
}

int32 CGeocodingService::StartQueuedSearch(IAtomicSearchObj* search) { return search && search->Execute(1) ? 1 : 0; }

int32 CGeocodingService::StepQueuedSearch(IAtomicSearchObj* search) {
  if (!search) return IQueableObject::eQFailed;
  search->Step();
  if (search->IsFinished() != 1) return IQueableObject::eQRunning;
  search->Finish();
  return IQueableObject::eQFinished;
}

bool CGeocodingService::AddSearch(IAtomicSearchObj* search) {
  const bool queued = m_pClient ? m_pClient->QueueSearchCommand(search) : (delete search, false);
  m_bRefused = !queued;
  return queued;
}

namespace {
CEngine* Engine() { return CStaticData::Exists() ? CStaticData::GetEngine() : nullptr; }
}  // namespace

bool CGeocodingService::IsEngineOnline() {
  CEngine* e = Engine();
  return e && e->IsOffboardConnected();
}

IAtomicSearchObj* CGeocodingService::CreateSearchObjectByMode(int32 mode, int32 priority) {
  return mode == 1 ? CreateSearchObject(priority, true, false) : CreateSearchObject(priority, false, true);
}

IAtomicSearchObj* CGeocodingService::CreateSearchObject(int32 priority, bool forced, bool online) {
  const bool wantOnline = forced ? online : IsEngineOnline();
  if (wantOnline) {
    // The online map search model is not part of the engine yet.
    TQ7_LOG(TQ7_LOG_ERROR, "CGeocodingService::CreateSearchObject - no online search object");
    return nullptr;
  }
  CAtomicSearchObj* o = new CAtomicOfflineSearchObj(Engine(), this, priority);
  if (o && !o->Init()) {
    delete o;
    o = nullptr;
  }
  return o;
}

bool CGeocodingService::CreateGuidedSearchObjectByMode(CGuidedSearchObj*& guided, IAtomicSearchObj*& atomic, int32 mode,
                                                       int32 priority) {
  guided = nullptr;
  atomic = nullptr;
  if (mode != 1 && IsEngineOnline()) {
    TQ7_LOG(TQ7_LOG_ERROR, "CGeocodingService::CreateGuidedSearchObject - no online search object");
    return false;
  }
  CAtomicGuidedSearchOffObj* o = new CAtomicGuidedSearchOffObj(Engine(), this, priority);
  if (!o || !o->Init()) {
    delete o;
    return false;
  }
  guided = o;
  atomic = o;
  return true;
}

IAtomicSearchObj* CGeocodingService::CreateComposedSearchObject(int32 priority, bool forced, bool online) {
  if (forced ? online : IsEngineOnline()) {
    TQ7_LOG(TQ7_LOG_ERROR, "CGeocodingService::CreateComposedSearchObject - no online search object");
    return nullptr;
  }
  CComposedSearchObj* o = new CComposedSearchObj(Engine(), this, priority);
  if (o && !o->Init()) {
    delete o;
    o = nullptr;
  }
  return o;
}
