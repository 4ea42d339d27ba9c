// The platform's text-to-speech player as the Java bridge reports it: the
// current, default and supported languages a test gives ("deu-DEU"; an
// empty current or default language is none), the result of the supported
// languages' query (-17 before the speech engine is up), and the languages
// the engine set (language and region).
#pragma once
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"

namespace wayline_test {

class TtsPlayerDouble : public ITtsLanguagePlayer {
 public:
  bool GetCurrentLanguage(TLanguageCode& out) override {
    if (current.empty()) return false;
    out = TLanguageCode(current.c_str());
    return true;
  }
  int32 GetSupportedLanguages(std::vector<TLanguageCode>& out) override {
    for (auto& l : supported) out.push_back(TLanguageCode(l.c_str()));
    return supportedResult;
  }
  bool GetDefaultLanguage(TLanguageCode& out) override {
    if (fallback.empty()) return false;
    out = TLanguageCode(fallback.c_str());
    return true;
  }
  int32 SetLanguage(const TLanguageCode& l) override {
    char b[24];
    l.ToString(b);
    set.push_back(std::string(b).substr(0, 7));  // language and region
    return 0;
  }
  // One language the player speaks, current and default.
  void Speaks(const std::string& language) {
    current = fallback = language;
    supported = {language};
  }
  // No language at all.
  void SpeaksNothing() {
    current.clear();
    fallback.clear();
    supported.clear();
  }
  std::string current, fallback;
  std::vector<std::string> supported, set;
  int32 supportedResult = 0;
};

}  // namespace wayline_test
