// The screens' side of the navigation control's questions in the tests: it
// records every question, message and refresh, and answers a question the
// way the test scripted it one timer tick later (as a dialog answers after
// it was shown), or keeps it open for the test to answer.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Timers.h"
#include "Platform/stl_bind.h"

namespace wayline_test {

class NavigationQuestionsRecorder : public tq7Api::INavigationQuestions {
 public:
  // Questions by name: "stop0", "stop1", "stop2", "disclaimer",
  // "location", "network".
  std::vector<std::string> asked;
  std::vector<std::pair<int32, std::string>> messages;
  std::vector<std::string> dialogs;
  std::vector<std::string> yesNoTitles;
  int drivingModeScreens = 0;
  int menuRefreshes = 0;
  int voiceRefreshes = 0;
  int locationSettingsOpened = 0;
  std::vector<std::string> spoken;
  // The host's backlight and screen switches, in order.
  std::vector<bool> backlight, screen;
  bool locationDialogShown = false;
  bool hostListener = true;
  // The scripted answers; a question without one stays open.
  std::map<std::string, int> answers;
  // The open question's listener (the last one asked).
  tq7Api::ITQ7CommonUiConfirmationListener* open = nullptr;

  ~NavigationQuestionsRecorder() override { tq7PEmulTimer::CancelCalls(this); }

  int Count(const std::string& name) const {
    int n = 0;
    for (const std::string& a : asked) n += a == name ? 1 : 0;
    return n;
  }

  void AskToStop(int32 kind, tq7Api::ITQ7CommonUiConfirmationListener* answer) override {
    Ask("stop" + std::to_string(kind), answer);
  }
  void AskDisclaimer(tq7Api::ITQ7CommonUiConfirmationListener* answer) override { Ask("disclaimer", answer); }
  void OpenDrivingModeScreen() override { ++drivingModeScreens; }
  bool IsLocationDialogShown() override { return locationDialogShown; }
  void AskLocationServices(int32 kind, tq7Api::ITQ7CommonUiConfirmationListener* answer) override {
    (void)kind;
    Ask("location", answer);
  }
  void OpenLocationSettings() override { ++locationSettingsOpened; }
  void DisplayMessage(int32 code, const tq7PWString& text) override {
    messages.push_back({code, std::string(tq7PAString(text.GetString()).GetString())});
  }
  void ShowMessageDialog(const tq7PWString& text) override {
    dialogs.push_back(std::string(tq7PAString(text.GetString()).GetString()));
  }
  bool OnNetworkConnectionNeeded(tq7Api::ITQ7CommonUiConfirmationListener* answer) override {
    if (!hostListener) return false;
    Ask("network", answer);
    return true;
  }
  void RefreshMenu() override { ++menuRefreshes; }
  void AskYesNo(const tq7PWString& title, const tq7PWString& text, const tq7PWString& yes, const tq7PWString& no,
                tq7Api::ITQ7CommonUiConfirmationListener* answer) override {
    (void)text, (void)yes, (void)no;
    yesNoTitles.push_back(std::string(tq7PAString(title.GetString()).GetString()));
    Ask("yesno", answer);
  }
  void RefreshVoices() override { ++voiceRefreshes; }
  void OnSwitchBacklight(bool on) override { backlight.push_back(on); }
  void SetScreenState(bool on) override { screen.push_back(on); }
  bool SpeakPrompt(const tq7PWString& text) override {
    spoken.push_back(std::string(tq7PAString(text.GetString()).GetString()));
    return true;
  }

  // Answers the open question now.
  void Answer(int answer) {
    tq7Api::ITQ7CommonUiConfirmationListener* l = open;
    open = nullptr;
    if (l) l->OnConfirmation(answer);
  }

 private:
  void Ask(const std::string& name, tq7Api::ITQ7CommonUiConfirmationListener* answer) {
    asked.push_back(name);
    open = answer;
    auto it = answers.find(name);
    if (it == answers.end()) return;
    m_pending.push_back({answer, it->second});
    tq7PEmulTimer::CallLater(1, tq7std::bind(this, &NavigationQuestionsRecorder::AnswerPending));
  }
  void AnswerPending() {
    if (m_pending.empty()) return;
    auto p = m_pending.front();
    m_pending.erase(m_pending.begin());
    if (open == p.first) open = nullptr;
    p.first->OnConfirmation(p.second);
  }
  std::vector<std::pair<tq7Api::ITQ7CommonUiConfirmationListener*, int>> m_pending;
};

}  // namespace wayline_test
