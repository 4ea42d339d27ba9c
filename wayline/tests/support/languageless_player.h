// A base of the tests' players of recorded sound: the language queries
// answer as the engine's recorded-sound player does (no languages).
#pragma once
#include <vector>

#include "Sound/SoundService.h"

namespace wayline_test {

class LanguagelessPlayer : public tq7Api::ISoundPlayer {
 public:
  int32 GetTtsSuportLevel(const tq7Api::IString&, const tq7Api::IString&) override { return 0; }
  int32 GetSupportedLanguages(std::vector<TLanguageCode>& out) override {
    out.clear();
    return -4;
  }
  int32 GetDefaultLanguage(TLanguageCode& out) override {
    out = TLanguageCode();
    return -4;
  }
  int32 SetLanguage(const TLanguageCode&) override { return -4; }
  int32 GetCurrentLanguage(TLanguageCode& out) override {
    out = TLanguageCode();
    return -4;
  }
};

}  // namespace wayline_test
