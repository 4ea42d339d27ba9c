// The platform's dialog presenter in the tests: it records every dialog it
// is asked to show (its message and the whole dialog), and its answer
// listener, and answers nothing by itself (a shown dialog stays open until
// the test answers it through the listener).
#pragma once
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiNotifications.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

struct RecordingDialogPresenter : mvc::IDialogPresenter {
  void ShowDialog(const mvc::TDialog& dialog, tq7Api::ITQ7CommonUiConfirmationListener* answer) override {
    tq7PAString text;
    text.AssignW(dialog.message.GetString());
    shown.push_back(text.GetString());
    dialogs.push_back(dialog);
    listener = answer;
  }
  // The messages of the shown dialogs, in order (UTF-8).
  std::vector<std::string> shown;
  // The shown dialogs themselves, in order.
  std::vector<mvc::TDialog> dialogs;
  // The answer listener of the newest dialog (may be null).
  tq7Api::ITQ7CommonUiConfirmationListener* listener = nullptr;
};

}  // namespace wayline_test
