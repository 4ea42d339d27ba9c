/*
 * Load keeps whether the folder probe found a match, and fails without a system object; GetString
 * ignores both id and load state.
 */
#include "Engine/Standins/StringRes.h"

#include "Engine/Standins/Standins.h"
#include "Platform/System.h"

bool CStringResourceManager::Load(const tq7PWString& folder) {
  tq7PWString probe(folder);
  tq7PSystem* system = tq7PSystem::Get();
  m_loaded = system && system->FindFile(probe, u"*") == 1;
  standin::Record("CStringResourceManager::Load %d", m_loaded ? 1 : 0);
  return m_loaded;
}

const wchar* CStringResourceManager::GetString(uint32) const { return u""; }
