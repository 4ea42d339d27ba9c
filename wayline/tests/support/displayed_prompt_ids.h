// A displayed-prompt source that shows a prompt's ids as text ("ids 3 17").
#pragma once
#include <string>

#include "Sound/SoundSources.h"

namespace wayline_test {

class PromptIdsText : public tq7Api::Sound::IDisplayedPromptSource {
 public:
  void GetDisplayedPrompt(tq7PWString& out, const tq7Api::Sound::IdList& ids) const override {
    std::string text = "ids";
    for (uint16 id : ids.GetIds()) text += " " + std::to_string(id);
    out.Assign(tq7PWString(text.c_str()).GetString());
  }
};

}  // namespace wayline_test
