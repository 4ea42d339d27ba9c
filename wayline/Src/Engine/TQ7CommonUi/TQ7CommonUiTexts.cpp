/*
 * Reads UI strings by id from the scene's two string managers and supplies the number format
 * settings that go with them. Every access starts from the scene, and without one the string
 * functions return an empty text, so callers need no null check.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiTexts.h"

#include <ApiString.h>
#include <CommonSettings.h>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Startup/StaticData.h"

namespace {

// Tests for the static data first, so that no scene manager is requested before the engine exists.
CSceneMgr* Scene() { return CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr; }

const wchar* Or(const wchar* text) { return text ? text : u""; }

tq7PWString Copy(const tq7Api::IString& text) {
  tq7PWString out;
  if (text.GetLength() > 0) out = tq7PWString(text.GetBuffer());
  return out;
}

}  // namespace

const wchar* GetUiString(int32 id) {
  CSceneMgr* scene = Scene();
  // The sign is checked before the cast: -1 would otherwise become id 4294967295.
  return scene && id >= 0 ? Or(scene->GetUIString(uint32(id))) : u"";
}

const wchar* PeekUiString(int32 id) {
  CSceneMgr* scene = Scene();
  return scene && id >= 0 ? Or(scene->GetUIStrings().GetString(uint32(id))) : u"";
}

const wchar* GetUiString2(int32 id) {
  CSceneMgr* scene = Scene();
  return scene && id >= 0 ? Or(scene->GetVoiceStrings().GetLocalizedString(uint32(id))) : u"";
}

const wchar* PeekUiString2(int32 id) {
  CSceneMgr* scene = Scene();
  return scene && id >= 0 ? Or(scene->GetVoiceStrings().GetString(uint32(id))) : u"";
}

tq7PWString CTQ7CommonUiTextSource::GetUIString(int32 id) { return tq7PWString(GetUiString(id)); }

// Each missing link of the chain, from static data to settings, gives 0.
int32 CTQ7CommonUiTextSource::GetUnitSystem() {
  if (!CStaticData::Exists()) return 0;
  tq7Api::CServicesManager* services = CStaticData::GetServicesManager();
  tq7Api::ICommonSettings* settings = services ? services->GetCommonSettings() : nullptr;
  return settings ? settings->GetUnitSystem() : 0;
}

// The separators are held by reference and copied per call, so a changed separator shows at once;
// both strings must outlive this object.
tq7PWString CTQ7CommonUiTextSource::GetDecimalSeparator() { return Copy(m_decimal); }

tq7PWString CTQ7CommonUiTextSource::GetGroupingSeparator() { return Copy(m_grouping); }

TLanguageCode CTQ7CommonUiTextSource::GetNumberLanguage() {
  CSceneMgr* scene = Scene();
  return scene ? scene->GetUIStrings().GetLanguage().code : TLanguageCode();
}

bool CTQ7CommonUiTextSource::HasTexts() { return Scene() != nullptr; }
