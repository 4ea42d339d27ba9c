/*
 * Carries questions from the navigation control to dialogs, the notifications queue or the host's
 * listener, and brings the answers back. UseNavigationQuestions() makes one presenter and one
 * questions object and registers each where no other is in place; ForgetNavigationQuestions()
 * withdraws and deletes them. Every dialog answer is tied to the generation count of the moment it
 * was shown, so raising the count silences dialogs that are still open. The controller is looked
 * up again at each use, because it may not exist yet or may have gone.
 */
#include "Engine/TQ7CommonUi/mvc/dialog/NavigationQuestions.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiEngineInitializer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuRefresh.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"

namespace mvc {
namespace {

CDialogPresenter* s_presenter = nullptr;
CNavigationQuestions* s_questions = nullptr;
// Counts the times the answers were forgotten: a dialog's answer reaches its
// listener only while the count is the one it was shown with.
unsigned s_generation = 0;

// A dialog shown at count 3 keeps the 3. If ForgetAnswers() raises the count to 4 before a button
// is pressed, the numbers differ and the listener, which may be deleted by then, is not touched.
void Answer(unsigned generation, tq7Api::ITQ7CommonUiConfirmationListener* answer, int value) {
  if (answer && generation == s_generation) answer->OnConfirmation(value);
}

CNavInstructionsRenderer* Controller() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

tq7Api::ITQ7CommonUIListener* HostListener() {
  CNavInstructionsRenderer* c = Controller();
  return c ? c->GetUiListener() : nullptr;
}

// Null when there is no controller, no navigation, or a navigation of another class.
tq7Api::CTQ7CommonUiNavigation* Navigation() {
  CNavInstructionsRenderer* c = Controller();
  return c ? dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(c->GetNavigation()) : nullptr;
}

tq7ApiImpl::TStringImpl Text(const tq7PWString& text) {
  return tq7ApiImpl::TStringImpl(text.GetString() ? text.GetString() : u"");
}

}  // namespace

CDialogPresenter::CDialogPresenter() {}

CDialogPresenter::~CDialogPresenter() {
  ForgetAnswers();
  // The registered listener is m_location, a member of this presenter, so it has to be
  // unregistered before the member goes.
  LocationServicesDialog::setListener(nullptr);
}

void CDialogPresenter::ForgetAnswers() { ++s_generation; }

void CDialogPresenter::LocationAnswer::onDialogAnswer(bool yes) {
  // (One location question at a time: the answer is taken once.)
  tq7Api::ITQ7CommonUiConfirmationListener* to = answer;
  // Cleared before the call, because the listener may ask a new location question from inside its
  // answer; clearing afterwards would wipe out the new listener.
  answer = nullptr;
  Answer(generation, to, yes ? 1 : 0);
}

void CDialogPresenter::ShowDialog(const TDialog& dialog, tq7Api::ITQ7CommonUiConfirmationListener* answer) {
  const unsigned generation = s_generation;
  switch (dialog.kind) {
    case TDialog::eMessage:
      // (A message expects no answer.)
      MessageDialog::show(dialog.title.GetString(), dialog.message.GetString(), false);
      return;
    case TDialog::eLocationServices:
      // The answer, its generation and the listener are all in place before show(), so that no
      // answer can arrive ahead of them.
      m_location.answer = answer;
      m_location.generation = generation;
      LocationServicesDialog::setListener(&m_location);
      LocationServicesDialog::show(dialog.flag != 0);
      return;
    case TDialog::eYesNo: {
      YesNoDialog* d = YesNoDialog::create(false);
      if (!d) {
        // A dialog that could not be made counts as a no, so the asker is not left waiting.
        Answer(generation, answer, 0);
        return;
      }
      if (dialog.checkBoxShown)
        d->setupWithCheckBox(Text(dialog.title), Text(dialog.message), Text(dialog.checkBoxText),
                             Text(dialog.buttons[0]), Text(dialog.buttons[1]));
      else
        d->setup(Text(dialog.title), Text(dialog.message), Text(dialog.buttons[0]), Text(dialog.buttons[1]));
      const TDialog& shown = dialog;
      // The lambdas run long after this method has returned, and the caller's TDialog may be a
      // local, as in AskYesNo(). The procedures are therefore copied into them, not reached
      // through the reference.
      std::function<void()> accept = shown.accept, decline = shown.decline;
      d->setCallbacks(
          [generation, answer, accept] {
            // The count is tested here and again in Answer(), since accept() itself may lead to
            // ForgetAnswers(), after which the listener must not be called.
            if (accept && generation == s_generation) accept();
            Answer(generation, answer, 1);
          },
          [generation, answer, decline] {
            if (decline && generation == s_generation) decline();
            Answer(generation, answer, 0);
          },
          [generation, checked = shown.checked] {
            if (checked && generation == s_generation) checked();
          },
          [generation, unchecked = shown.unchecked] {
            if (unchecked && generation == s_generation) unchecked();
          });
      d->show();
      return;
    }
  }
}

CNavigationQuestions::~CNavigationQuestions() = default;

// The queue is made at the first question. The host listener is handed over anew at each call, so
// one registered late or removed is picked up by the next question.
CTQ7CommonUiNotifications& CNavigationQuestions::Notifications() {
  if (!m_notifications) m_notifications.reset(new CTQ7CommonUiNotifications());
  // (The host registers its listener with the controller, possibly later.)
  m_notifications->SetHostListener(HostListener());
  return *m_notifications;
}

void CNavigationQuestions::AskToStop(int32 kind, tq7Api::ITQ7CommonUiConfirmationListener* answer) {
  Notifications().AskCodedQuestion(kind, answer);
}

void CNavigationQuestions::AskDisclaimer(tq7Api::ITQ7CommonUiConfirmationListener* answer) {
  Notifications().AskStandardQuestion(answer);
}

void CNavigationQuestions::OpenDrivingModeScreen() {
  // One travel-mode question at a time: an open one stays.
  TravelModeDialog* dialog = TravelModeDialog::create();
  if (!dialog) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CNavigationQuestions::OpenDrivingModeScreen - the travel mode is asked already");
    return;
  }
  ControllerLauncher::Instance().Launch(dialog);
}

bool CNavigationQuestions::IsLocationDialogShown() {
  // Asking does not create the queue: before the first question the answer is simply false.
  return m_notifications && m_notifications->IsShowing(CTQ7CommonUiNotifications::eLocationServices);
}

void CNavigationQuestions::AskLocationServices(int32 kind, tq7Api::ITQ7CommonUiConfirmationListener* answer) {
  Notifications().ShowLocationServices(kind, answer);
}

void CNavigationQuestions::OpenLocationSettings() { Notifications().OpenSystemLocationService(); }

void CNavigationQuestions::DisplayMessage(int32 code, const tq7PWString& text) {
  // Null and empty texts are both passed on as null, so the utility sees one form of "no text".
  if (text.GetString() && *text.GetString()) {
    const tq7ApiImpl::TStringImpl shown = Text(text);
    CTQ7CommonUiUtil::Get()->DisplayMessage(code, &shown);
  } else {
    CTQ7CommonUiUtil::Get()->DisplayMessage(code, nullptr);
  }
}

void CNavigationQuestions::ShowMessageDialog(const tq7PWString& text) {
  MessageDialog::show(nullptr, text.GetString(), false);
}

bool CNavigationQuestions::OnNetworkConnectionNeeded(tq7Api::ITQ7CommonUiConfirmationListener* answer) {
  tq7Api::ITQ7CommonUIListener* host = HostListener();
  // False means that nobody was asked and the answer listener will not be called from here; the
  // caller has to go on by itself.
  if (!host) return false;
  host->OnNetworkConnectionNeeded(answer);
  return true;
}

void CNavigationQuestions::RefreshMenu() {
  IMenuRefresh* menu = IMenuRefresh::Live();
  if (menu && menu->GetState() != 1) menu->refresh();
}

void CNavigationQuestions::AskYesNo(const tq7PWString& title, const tq7PWString& text, const tq7PWString& yes,
                                    const tq7PWString& no, tq7Api::ITQ7CommonUiConfirmationListener* answer) {
  TDialog dialog;
  dialog.kind = TDialog::eYesNo;
  dialog.title = title;
  dialog.message = text;
  dialog.buttons[0] = yes;
  dialog.buttons[1] = no;
  if (m_presenter)
    m_presenter->ShowDialog(dialog, answer);
  else if (answer)
    answer->OnConfirmation(0);
}

bool CNavigationQuestions::SpeakPrompt(const tq7PWString& text) {
  CNavInstructionsRenderer* c = Controller();
  // True only says that the text was handed to PlayText(); a missing controller, muting or an
  // audio status other than 1 gives false.
  if (!c || c->IsMuted() || c->GetAudioStatus() != 1) return false;
  c->PlayText(text, false);
  return true;
}

void CNavigationQuestions::OnSwitchBacklight(bool on) { Notifications().OnSwitchBacklight(on); }

void CNavigationQuestions::SetScreenState(bool on) { Notifications().SetScreenState(on); }

// May be called repeatedly: existing objects are kept, and a presenter or questions object
// registered by others stays in place. The questions object made here uses this file's own
// presenter even then.
void UseNavigationQuestions() {
  if (!s_presenter) s_presenter = new CDialogPresenter();
  if (!GetDialogPresenter()) SetDialogPresenter(s_presenter);
  if (!s_questions) s_questions = new CNavigationQuestions(s_presenter);
  // The navigation control the start makes (or the one running) asks them.
  if (!CTQ7CommonUiEngineInitializer::GetNavigationQuestions())
    CTQ7CommonUiEngineInitializer::SetNavigationQuestions(s_questions);
}

void ForgetNavigationQuestions() {
  if (s_questions && CTQ7CommonUiEngineInitializer::GetNavigationQuestions() == s_questions)
    CTQ7CommonUiEngineInitializer::SetNavigationQuestions(nullptr);
  // The running navigation control holds its own pointer to the questions object, apart from the
  // initializer's, so both must be withdrawn before the delete below.
  tq7Api::CTQ7CommonUiNavigation* navigation = Navigation();
  if (navigation && s_questions && navigation->GetQuestions() == s_questions) navigation->SetQuestions(nullptr);
  if (s_presenter && GetDialogPresenter() == s_presenter) SetDialogPresenter(nullptr);
  // The queued questions' listeners belong to the navigation control, which
  // goes next.
  CDialogPresenter::ForgetAnswers();
  // The questions object goes first because it holds a plain pointer to the presenter; its
  // notifications queue goes with it.
  delete s_questions;
  s_questions = nullptr;
  delete s_presenter;
  s_presenter = nullptr;
}

CNavigationQuestions* GetNavigationQuestions() { return s_questions; }

}  // namespace mvc
