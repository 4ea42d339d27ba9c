// A services manager of a test made the engine's own, for tests on a bare
// platform: the static data holder is made around it, so that the engine's
// code reaches it through tq7Api::IServicesManager::ServicesManager.
// Install before the platform fixture's SetUp (the fixture's log hook then
// stays the test's) and remove while the platform still runs (the holder
// goes with the platform).
#pragma once
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Platform/Startup/StaticData.h"

namespace wayline_test {

inline bool InstallServicesManager(tq7Api::CServicesManager* manager) {
  if (!CStaticData::Exists() && CStaticData::Create(nullptr) != 1) return false;
  CStaticData::SetServicesManager(manager);
  return true;
}

// Ends the holder and the platform with it.
inline void RemoveServicesManager() {
  if (!CStaticData::Exists()) return;
  CStaticData::SetServicesManager(nullptr);
  CStaticData::Destroy();
}

}  // namespace wayline_test
