/*
 * Builds search objects in an online or offline variant and carries them through the command
 * queue. The factory methods choose the variant, run Init and hand back only objects that passed
 * it. A started object comes in through AddSearch, which passes it to the client's queue; from
 * there the client calls StartQueuedSearch once and then StepQueuedSearch until it no longer
 * reports running. Init must come first, since without a client AddSearch destroys what it is
 * given.
 */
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

// Does one step of work per call. An IsFinished value other than 1 counts as running; Finish runs
// in the call that sees 1, after which the server frees the object.
int32 CGeocodingService::StepQueuedSearch(IAtomicSearchObj* search) {
  if (!search) return IQueableObject::eQFailed;
  search->Step();
  if (search->IsFinished() != 1) return IQueableObject::eQRunning;
  search->Finish();
  return IQueableObject::eQFinished;
}

bool CGeocodingService::AddSearch(IAtomicSearchObj* search) {
  // The search changes owner whatever the outcome: the client destroys a refused object and this
  // line does so when there is no client, so the caller must not touch the pointer after false.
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
  // Mode 1 forces offline. Other modes pass forced as false, which makes the last argument
  // irrelevant: the engine's connection state decides.
  return mode == 1 ? CreateSearchObject(priority, true, false) : CreateSearchObject(priority, false, true);
}

IAtomicSearchObj* CGeocodingService::CreateSearchObject(int32 priority, bool forced, bool online) {
  const bool wantOnline = forced ? online : IsEngineOnline();
  CAtomicSearchObj* o = wantOnline ? static_cast<CAtomicSearchObj*>(new CAtomicOnlineSearchObj(Engine(), this, priority))
                                   : new CAtomicOfflineSearchObj(Engine(), this, priority);
  if (o && !o->Init()) {
    delete o;
    o = nullptr;
  }
  return o;
}

bool CGeocodingService::CreateGuidedSearchObjectByMode(CGuidedSearchObj*& guided, IAtomicSearchObj*& atomic, int32 mode,
                                                       int32 priority) {
  return mode == 1 ? CreateGuidedSearchObject(guided, atomic, priority, true, false)
                   : CreateGuidedSearchObject(guided, atomic, priority, false, true);
}

bool CGeocodingService::CreateGuidedSearchObject(CGuidedSearchObj*& guided, IAtomicSearchObj*& atomic, int32 priority,
                                                 bool forced, bool online) {
  guided = nullptr;
  atomic = nullptr;
  CAtomicSearchObj* o = nullptr;
  if (forced ? online : IsEngineOnline()) {
    CAtomicGuidedSearchOnlineObj* made = new CAtomicGuidedSearchOnlineObj(Engine(), this, priority);
    o = made;
    guided = made;
  } else {
    CAtomicGuidedSearchOffObj* made = new CAtomicGuidedSearchOffObj(Engine(), this, priority);
    o = made;
    guided = made;
  }
  if (!o || !o->Init()) {
    delete o;
    // Points into the object just deleted, so it is cleared too; atomic is still null from the
    // start.
    guided = nullptr;
    return false;
  }
  atomic = o;
  return true;
}

IAtomicSearchObj* CGeocodingService::CreateComposedSearchObject(int32 priority, bool forced, bool online) {
  CComposedSearchObj* o = (forced ? online : IsEngineOnline())
                              ? static_cast<CComposedSearchObj*>(new CComposedOnlineSearchObj(Engine(), this, priority))
                              : new CComposedOfflineSearchObj(Engine(), this, priority);
  if (o && !o->Init()) {
    delete o;
    o = nullptr;
  }
  return o;
}
