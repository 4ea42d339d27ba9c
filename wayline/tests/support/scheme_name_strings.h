// A localization manager whose loaded table holds one text, the built-in
// colour scheme's name "Standard"; every other id reads "?". It holds no
// language names and not the application's UI strings.
#pragma once
#include "Platform/Periphery/ApiString.h"
#include "Engine/StringRes/StringResourceManager.h"

namespace wayline_test {

struct SchemeNameStrings : tq7Api::ILocalizationManager {
  bool SetExpectedUIStrings(uint32, uint32) override { return false; }
  const wchar* GetLocalizedString(uint32 id) const override {
    return id == 1000003 ? u"Standard" : u"?";  // engine string 3
  }
  const tq7Api::IString& GetLanguageName(const tq7Api::ILanguage&) override { return unknown; }
  const tq7Api::IString& GetLanguageDisplayName(const tq7Api::ILanguage&) override { return unknown; }
  tq7ApiImpl::TStringImpl unknown{"Unknown"};
};

}  // namespace wayline_test
