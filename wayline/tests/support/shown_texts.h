// What the user is shown, in one list in the order shown: the texts of the
// dialogs the dialog presenter is asked to show and of the messages the
// host's UI listener is asked to display (each message must come with -1).
#pragma once
#include <CommonUiListener.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiNotifications.h"
#include "support/network_listener_recorder.h"

namespace wayline_test {

struct DialogTextsInto : mvc::IDialogPresenter {
  explicit DialogTextsInto(std::vector<std::string>& out) : out(out) {}
  void ShowDialog(const mvc::TDialog& d, tq7Api::ITQ7CommonUiConfirmationListener*) override {
    std::string t;
    for (uint32 i = 0; i < d.message.GetLength(); ++i) t += char(d.message.GetString()[i]);
    out.push_back(t);
  }
  std::vector<std::string>& out;
};

struct HostMessagesInto : tq7Api::ITQ7CommonUIListener {
  explicit HostMessagesInto(std::vector<std::string>& out) : out(out) {}
  void DisplayMessage(int32_t code, const tq7Api::IString* text) override {
    EXPECT_EQ(-1, code);
    out.push_back(ProviderText(text));
  }
  std::vector<std::string>& out;
};

}  // namespace wayline_test
