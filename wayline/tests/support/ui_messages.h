// A host UI listener that keeps the texts of the messages it is asked to
// show (the engine's notices to the user).
#pragma once
#include <CommonUiListener.h>

#include <string>
#include <vector>

namespace wayline_test {

struct UiMessages : tq7Api::ITQ7CommonUIListener {
  void DisplayMessage(int32_t, const tq7Api::IString* text) override {
    if (text) texts.emplace_back(text->GetBuffer(), size_t(text->GetLength()));
  }
  std::vector<std::u16string> texts;
};

}  // namespace wayline_test
