// The utility's voice helpers over the content lists of the extras: the
// content item of the voice selected in the common settings, its name, and
// the language name and qualifier of a voice item. They live with the
// extras download manager, whose content manager they search.
#include <CommonSettings.h>
#include "Engine/ApiImpl/ServicesManagerImpl.h"

#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/ApiImpl/Values/ISOCode.h"
#include "Platform/LanguageCode.h"
#include "Platform/Startup/StaticData.h"

namespace {

tq7ApiImpl::TStringImpl ToText(const tq7PWString& s) {
  tq7ApiImpl::TStringImpl text;
  text.Assign(s.GetString(), int32(s.GetLength()));
  return text;
}

// The selected voice's type (0 recorded, 1 text-to-speech; -1 none) and path.
int32 CurrentVoice(tq7ApiImpl::TStringImpl& path) {
  tq7Api::CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  tq7Api::ICommonSettings* settings = manager ? manager->GetCommonSettings() : nullptr;
  if (!settings) return -1;
  tq7Api::IVoice* voice = nullptr;
  if (settings->GetVoice(voice) != 0 || !voice) return -1;
  const int32 type = voice->GetType();
  path.Assign(voice->GetPath());
  voice->Release();
  return type;
}

}  // namespace

CContentStoreItem* CTQ7CommonUiUtil::FindCurrentVoiceItem() {
  tq7ApiImpl::TStringImpl key;
  const int32 type = CurrentVoice(key);
  ExtrasDownloadManager* extras = ExtrasDownloadManager::Existing();
  CContentManager* content = extras ? extras->GetContentManager() : nullptr;
  if (!content) return nullptr;
  CExtrasList* list = type == tq7Api::IVoice::eHuman      ? content->GetVoicesList()
                      : type == tq7Api::IVoice::eComputer ? content->GetTtsVoicesList()
                                                          : nullptr;
  if (!list) return nullptr;
  for (int32 i = 0; i < list->Count(); ++i) {
    CContentStoreItem* item = list->GetAt(i);
    if (item && ToText(item->GetFilePath()).CompareNoCase(key) == 0) return item;
  }
  return nullptr;
}

void CTQ7CommonUiUtil::GetCurrentVoiceName(tq7Api::IString& out) {
  if (CContentStoreItem* item = FindCurrentVoiceItem()) {
    out.Assign(ToText(item->GetName()));
    return;
  }
  tq7ApiImpl::TStringImpl key;
  if (CurrentVoice(key) == tq7Api::IVoice::eComputer) {
    out.Assign(ToText(GetLocalizedString(656)));
    return;
  }
  out.Assign(tq7ApiImpl::TStringImpl());
}

void CTQ7CommonUiUtil::GetVoiceLanguageName(CContentStoreItem& voiceItem, tq7Api::IString& out) {
  const TLanguageCode language = voiceItem.GetLanguage();
  char code[4] = {char(language.language & 0xFF), char((language.language >> 8) & 0xFF),
                  char((language.language >> 16) & 0xFF), 0};
  GetVoiceLanguageName(ToText(voiceItem.GetName()), tq7ApiImpl::CISOCodeImpl(code), out);
}

void CTQ7CommonUiUtil::GetVoiceQualifier(CContentStoreItem& voiceItem, tq7Api::IString& out) {
  GetVoiceQualifier(ToText(voiceItem.GetName()), out);
}
