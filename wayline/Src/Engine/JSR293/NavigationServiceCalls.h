// What the navigation service's source files share: the engine, the
// traffic manager of an open map and the bracket of the engine's callback
// flag around a listener call.
#pragma once
#include "Engine/Managers/Engine.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/Startup/StaticData.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace navservice {

// A route engine still computing, or whose worker has not ended yet: its
// links and instructions are not to be read.
inline bool IsBusy(const CRoutingEngine* engine) { return engine->IsComputing() || engine->HasThread(); }

inline CEngine* Engine() { return CStaticData::Exists() ? CStaticData::GetEngine() : nullptr; }

inline CSceneMgr* Scene() {
  CEngine* e = Engine();
  return e ? e->GetSceneMgr() : nullptr;
}

// The traffic manager of an open map (the map given back through mapOut);
// null without one.
inline CTrafficManager* OpenMapTraffic(int32 mapId, CQTMapMgr** mapOut = nullptr) {
  CSceneMgr* scene = Scene();
  CQTMapMgr* map = scene && mapId >= 0 ? scene->GetMultiMapMgr().GetMap(uint32(mapId)) : nullptr;
  if (mapOut) *mapOut = map;
  return map ? map->GetTrafficManager() : nullptr;
}

// The engine's callback flag set around a listener call. A listener that
// calls into the service again (and so through a bracket of its own) must
// not clear the flag of the outer call: the flag before is restored.
class TCallOut {
 public:
  TCallOut() : m_pEngine(Engine()), m_bWas(m_pEngine && !m_pEngine->NoCallbackInProgress()) {
    if (m_pEngine) m_pEngine->SetCallbackInProgress(true);
  }
  ~TCallOut() {
    if (m_pEngine) m_pEngine->SetCallbackInProgress(m_bWas);
  }
  TCallOut(const TCallOut&) = delete;
  TCallOut& operator=(const TCallOut&) = delete;

 private:
  CEngine* m_pEngine;
  bool m_bWas;
};

// The sensor system passes its newest data on (after guidance's route
// changed).
inline void PollSensors() {
  if (CEngine* e = Engine()) e->GetSensorSys().SensorDataUpdate();
}

}  // namespace navservice
