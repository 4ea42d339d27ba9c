// What the navigation service's source files share: the engine and the
// bracket of the engine's callback flag around a listener call.
#pragma once
#include "Engine/Managers/Engine.h"
#include "Platform/Startup/StaticData.h"

namespace navservice {

inline CEngine* Engine() { return CStaticData::Exists() ? CStaticData::GetEngine() : nullptr; }

inline CSceneMgr* Scene() {
  CEngine* e = Engine();
  return e ? e->GetSceneMgr() : nullptr;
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

}  // namespace navservice
