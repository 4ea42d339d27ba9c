/*
 * Answers application-wide requests by passing each to the object that knows: the
 * CNavInstructionsRenderer for device and mode state, the intents controller for links, the map
 * service for night colours. Two pointers hold the process-wide instances; the navigation object
 * is made on demand, while the application object exists only between createInstance() and
 * destroyInstance(). Creation also hands the renderer and the car-kit host plain functions that
 * open dialogs here, and the destructor withdraws them. That destructor releases further
 * singletons too, so destroying the application object ends the navigation object as well.
 */
#include "Engine/TQ7CommonUi/mvc/ApplicationController.h"

#include "Engine/Graphics/NavInstructions/CarKitHost.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"

#include "Engine/TQ7CommonUi/mvc/IntentsUriController.h"

#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/IconPixels.h"
#include "Engine/TQ7CommonUi/mvc/ModelItem.h"
#include "Engine/TQ7CommonUi/mvc/OffBitmap.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/list/ShopController.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/Toolbars.h"
#include "Platform/System.h"

namespace {
ViewNavigationController* s_navigation = nullptr;
ApplicationController* s_application = nullptr;
}  // namespace

// After destroyInstance() the next call makes a new object, with no background bitmap yet.
ViewNavigationController* ViewNavigationController::getInstance() {
  if (!s_navigation) s_navigation = new ViewNavigationControllerImpl();
  return s_navigation;
}

void ViewNavigationController::destroyInstance() {
  delete s_navigation;
  s_navigation = nullptr;
}

ViewNavigationControllerImpl::~ViewNavigationControllerImpl() { delete m_background; }

// The size counts only while no bitmap exists: after a first call with 800 x 480, a call with 1024
// x 600 still gets the 800 x 480 pixels, so callers must not assume their own size. A failed
// create leaves m_background null, and the next call tries again with its own size.
uint32* ViewNavigationControllerImpl::getBackgroundBitmap(int32 width, int32 height) {
  if (!m_background) {
    m_background = mvc::OffBitmap::create(width, height);
    if (!m_background) return nullptr;
    ModelItem::drawIconById(*m_background, kBackgroundIcon);
  }
  return m_background->lock();
}

// The launcher's answer is dropped, so the caller does not learn whether a screen was opened.
void ViewNavigationControllerImpl::createBackgroundView() {
  mvc::ControllerLauncher::Instance().CreateController(kMenuScreen);
}

namespace {

// Tests for an existing dialog without creating one, so the renderer can ask this at any time
// without side effects on the screen.
bool ResumeQuestionExists() { return ResumeNavigationDialog::getInstance() != nullptr; }

void ShowResumeQuestion() {
  if (ResumeNavigationDialog* dialog = ResumeNavigationDialog::create())
    mvc::ControllerLauncher::Instance().Launch(dialog);
}

// The car kit's questions: no before yes, an empty title, the given text.
void AskCarKitQuestion(const tq7PWString& message, std::function<void()> yes) {
  mvc::YesNoDialog* dialog = mvc::YesNoDialog::create(true);
  // A null message becomes an empty string, so the text is not built from a null pointer.
  tq7ApiImpl::TStringImpl none, text(message.GetString() ? message.GetString() : u"");
  dialog->setup(none, text, none, none);
  // Only the yes answer has a handler; the other three callbacks are null. The handler is moved
  // because it is not used again here.
  dialog->setCallbacks(std::move(yes), nullptr, nullptr, nullptr);
  dialog->show();
}

// False means there was no toolbar to answer, and nothing was done.
bool ApplyTrafficToolbarChoice() {
  if (!mvc::TrafficToolbarImpl::getInstance()) return false;
  mvc::TrafficToolbarImpl::answer(1);
  return true;
}

}  // namespace

void ApplicationController::createInstance() {
  // A repeated call returns before the hooks below, so they are installed once for each object.
  if (s_application) return;
  s_application = new ApplicationControllerImpl();
  // The top-level controller's resume question is the UI models' dialog.
  CNavInstructionsRenderer::SetResumeQuestion(&ResumeQuestionExists, &ShowResumeQuestion);
  CControllerCarKitHost::SetUiModels(&AskCarKitQuestion, &ApplyTrafficToolbarChoice);
}

ApplicationController* ApplicationController::getInstance() { return s_application; }

// The pointer is null afterwards, so createInstance() may run again and installs the hooks anew.
// Without an object this does nothing.
void ApplicationController::destroyInstance() {
  delete s_application;
  s_application = nullptr;
}

ApplicationControllerImpl::~ApplicationControllerImpl() {
  // The hooks go first: while the singletons below are being released, neither the renderer nor
  // the car-kit host can open a dialog through them.
  CNavInstructionsRenderer::SetResumeQuestion(nullptr, nullptr);
  CControllerCarKitHost::SetUiModels(nullptr, nullptr);
  // The application-wide singletons go with it: the links controller (a
  // link still waiting is dropped), the shop, the online overlays and the
  // background view.
  mvc::IntentsUriControllerImpl::releaseInstance();
  ShopController::releaseInstance();
  OverlaysController::ReleaseOwned();
  ViewNavigationController::destroyInstance();
}

// The return value is true on every path; the state itself is only in the flags. With a failed
// download and guidance running the result is 4 | 2 | 1 = 7, and with neither it is 4.
bool ApplicationControllerImpl::getBusyState(int32* flags) {
  if (!flags) return true;
  *flags = 4;
  ExtrasDownloadManager* extras = ExtrasDownloadManager::Existing();
  if (extras && extras->AnyItemWithStatus({5, 7})) *flags |= 2;
  // Having no renderer is an ordinary case here, so Controller() with its assertion is not used;
  // bit 1 simply stays clear.
  CNavInstructionsRenderer* controller =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  tq7Api::ITQ7CommonUiNavigation* navigation = controller ? controller->GetNavigation() : nullptr;
  // Compared with 1 exactly: any other answer leaves the bit clear.
  if (navigation && navigation->IsGuidanceRunning(false) == 1) *flags |= 1;
  return true;
}

namespace {

// The top-level controller, a missing one reported.
CNavInstructionsRenderer* Controller() {
  CNavInstructionsRenderer* controller =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  // Reports the missing controller but still returns null, so each caller has to test the result.
  TQ7_ASSERT_TEXT(controller != nullptr, "commonManager");
  return controller;
}

}  // namespace

// The level is not stored here: a value that arrives before the controller exists is lost, and the
// same holds for the other setters that go through Controller().
void ApplicationControllerImpl::setBatteryLevel(int32 level) {
  if (CNavInstructionsRenderer* c = Controller()) c->SetBatteryLevel(level);
}

void ApplicationControllerImpl::updateBatteryStatus(int32 status) {
  if (CNavInstructionsRenderer* c = Controller()) c->SetBatteryStatus(status);
}

int32 ApplicationControllerImpl::getScreenBrightnessLevel() {
  CNavInstructionsRenderer* c = Controller();
  return c ? c->GetScreenBrightnessLevel() : -1;
}

void ApplicationControllerImpl::hourNotationChanged() {
  if (CNavInstructionsRenderer* c = Controller()) c->SetHourNotationChanged();
}

void ApplicationControllerImpl::quenzelrimState(bool attached, bool trackChange) {
  if (CNavInstructionsRenderer* c = Controller()) c->SetCarKitIndicator(attached, trackChange);
}

void ApplicationControllerImpl::setDefaultScreenState(bool on) {
  if (CNavInstructionsRenderer* c = Controller()) c->SetDefaultScreenState(on);
}

void ApplicationControllerImpl::setDefaultApplicationState(bool on) {
  if (CNavInstructionsRenderer* c = Controller()) c->SetDefaultApplicationState(on);
}

bool ApplicationControllerImpl::makeKeyboardVisible() {
  CNavInstructionsRenderer* c = Controller();
  return c && c->IsKeyboardRequested();
}

// A missing controller or missing settings count as the mode being off.
bool ApplicationControllerImpl::magneticFieldDetectionIsDesired() {
  CNavInstructionsRenderer* c = Controller();
  auto* settings = c ? c->GetSettings() : nullptr;
  return settings && settings->IsOn(CTQ7CommonUiSettings::EUCSCarMode);
}

bool ApplicationControllerImpl::showCarModeGridView() {
  CNavInstructionsRenderer* c = Controller();
  return c && c->ShowCarModeGridView();
}

void ApplicationControllerImpl::createUnmanagedViewFailed(int32 reason) {
  static const int32 kMessages[] = {753, 754, 83, 755, 756};
  // The limit 4 is the last index of the five-entry table, so a new message needs both changed.
  // Reason 2, for example, picks string 83, while -1 and 5 are refused before the table is read.
  if (reason < 0 || reason > 4) {
    TQ7_ASSERT_TEXT(false, "unknown reason");
    return;
  }
  // Kept in a named local so that the buffer passed to show() lasts for the whole call.
  const tq7PWString text = GetLocalizedString(kMessages[reason]);
  MessageDialog::show(nullptr, text.GetString(), false);
}

bool ApplicationControllerImpl::isTarselUriScheme(const tq7Api::IString& text) {
  return mvc::IntentsUriControllerImpl::getInstance()->isTarselURIScheme(text);
}

void ApplicationControllerImpl::handleIntentURI(const tq7Api::IString& text) {
  mvc::IntentsUriControllerImpl::getInstance()->handleIntentURI(text);
}

// Without a map service or its preferences the answer is false, the same as for day colours.
bool ApplicationControllerImpl::isNightColors() {
  tq7Api::IMapService* main = CTQ7CommonUiAugRealController::GetInstance()->GetMapService();
  tq7Api::IMapServicePreferences* preferences = main ? main->GetPreferences() : nullptr;
  return preferences && preferences->GetNightColors();
}
