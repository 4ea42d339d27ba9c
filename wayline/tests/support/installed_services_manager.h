// A services manager of a test made the engine's own, for tests on a bare
// platform: the static data holder is made around it, so that the engine's
// code reaches it through tq7Api::IServicesManager::ServicesManager.
// Install before the platform fixture's SetUp (the fixture's log hook then
// stays the test's) and remove while the platform still runs (the holder
// goes with the platform).
#pragma once
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/TQ7Platform.h"

namespace wayline_test {

inline bool InstallServicesManager(tq7Api::CServicesManager* manager) {
  if (!CStaticData::Exists() && CStaticData::Create(nullptr) != 1) return false;
  CStaticData::SetServicesManager(manager);
  return true;
}

// Ends the holder and the platform with it. The holder's log hook, which
// the platform fixture's own replaced (the logger deletes only the hook it
// holds), goes with it.
inline void RemoveServicesManager() {
  if (!CStaticData::Exists()) return;
  CStaticData::LogHook* hook = CStaticData::GetLogHook();
  const bool held = tq7Platform::Get()->GetLogger()->GetHook() == hook;
  CStaticData::SetServicesManager(nullptr);
  CStaticData::Destroy();
  if (!held) delete hook;
}

}  // namespace wayline_test
