// The application's side of the navigation control's questions: the common
// UI's dialogs shown as the application's dialogs (yes/no questions, plain
// messages, the location-services question), and the questions object the
// navigation control puts its questions to. The stop, disclaimer and
// location-services questions go one at a time through the common UI's
// notifications queue, the travel mode through its own dialog, messages
// through the common-UI utility, the data-connection question and the
// screen switches to the host's UI listener.
#pragma once
#include <memory>

#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNotifications.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"

namespace mvc {

// Shows the common UI's dialogs through the application's dialogs; the
// answer (1 yes, 0 no) goes to the listener given with the dialog after the
// dialog's own procedures ran.
class CDialogPresenter : public IDialogPresenter {
 public:
  CDialogPresenter();
  ~CDialogPresenter() override;
  void ShowDialog(const TDialog& dialog, tq7Api::ITQ7CommonUiConfirmationListener* answer) override;
  // Answers of the dialogs on screen now reach no one (their listeners are
  // going); the dialogs themselves may outlive the presenter.
  static void ForgetAnswers();

 private:
  class LocationAnswer : public DialogAnswerListener {
   public:
    void onDialogAnswer(bool yes) override;
    tq7Api::ITQ7CommonUiConfirmationListener* answer = nullptr;
    unsigned generation = 0;
  };
  LocationAnswer m_location;
};

class CNavigationQuestions : public tq7Api::INavigationQuestions {
 public:
  explicit CNavigationQuestions(CDialogPresenter* presenter) : m_presenter(presenter) {}
  ~CNavigationQuestions() override;

  void AskToStop(int32 kind, tq7Api::ITQ7CommonUiConfirmationListener* answer) override;
  void AskDisclaimer(tq7Api::ITQ7CommonUiConfirmationListener* answer) override;
  void OpenDrivingModeScreen() override;
  bool IsLocationDialogShown() override;
  void AskLocationServices(int32 kind, tq7Api::ITQ7CommonUiConfirmationListener* answer) override;
  void OpenLocationSettings() override;
  void DisplayMessage(int32 code, const tq7PWString& text) override;
  void ShowMessageDialog(const tq7PWString& text) override;
  bool OnNetworkConnectionNeeded(tq7Api::ITQ7CommonUiConfirmationListener* answer) override;
  void RefreshMenu() override;
  void AskYesNo(const tq7PWString& title, const tq7PWString& text, const tq7PWString& yes, const tq7PWString& no,
                tq7Api::ITQ7CommonUiConfirmationListener* answer) override;
  void RefreshVoices() override {}
  bool SpeakPrompt(const tq7PWString& text) override;
  void OnSwitchBacklight(bool on) override;
  void SetScreenState(bool on) override;

  // The queue the questions wait in, in front of the host's UI listener.
  CTQ7CommonUiNotifications& Notifications();

 private:
  CDialogPresenter* m_presenter;
  std::unique_ptr<CTQ7CommonUiNotifications> m_notifications;
};

// The application's dialogs show the common UI's dialogs, and the top-level
// controller's navigation control puts its questions to the application
// (unless others already do). Called once the engine has started; again
// after a restart.
void UseNavigationQuestions();
// The questions object and the dialog presenter leave again (before the
// navigation control goes); open dialogs answer no one.
void ForgetNavigationQuestions();
// The questions object in use, or null.
CNavigationQuestions* GetNavigationQuestions();

}  // namespace mvc
