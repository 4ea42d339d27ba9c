/*
 * Builds the application's small dialogs, launches some of them itself, and turns a pushed
 * button's index into an action. The index follows the order of the addButton calls, so that order
 * and the tests in didPushButton must change together. Answers go to callbacks or a listener, or
 * straight to the top-level controller and its navigation. The resume, travel mode and replace
 * dialogs each keep their live instance in a static pointer, which their create sets and their
 * destructor clears.
 */
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"

#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Platform/DString.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {

tq7ApiImpl::TStringImpl Localized(int32 id) { return tq7ApiImpl::TStringImpl(GetLocalizedString(id).GetString()); }

// Shared by all location dialogs and not owned here, so whoever sets it must set null before the
// listener goes away.
DialogAnswerListener* s_locationListener = nullptr;
bool s_locationMode = false;
ResumeNavigationDialog* s_resumeDialog = nullptr;
TravelModeDialog* s_travelModeDialog = nullptr;
ReplaceCustomPlaceDialog* s_replaceDialog = nullptr;

// The top-level controller when one exists.
CNavInstructionsRenderer* ExistingController() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

// The top-level controller's navigation control, each missing one reported.
tq7Api::CTQ7CommonUiNavigation* CommonNavigation(CNavInstructionsRenderer*& controller) {
  controller = ExistingController();
  TQ7_ASSERT_TEXT(controller != nullptr, "commonManager");
  if (!controller) return nullptr;
  auto* navigation = dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(controller->GetNavigation());
  TQ7_ASSERT_TEXT(navigation != nullptr, "commonUINavigation");
  return navigation;
}

}  // namespace

namespace mvc {

// The two indexes must match the order of the addButton calls below: noFirst gives no = 0 and yes
// = 1, otherwise yes = 0 and no = 1.
YesNoDialog::YesNoDialog(bool noFirst) : m_noIndex(noFirst ? 0 : 1), m_yesIndex(noFirst ? 1 : 0) {
  tq7ApiImpl::TStringImpl yes = Localized(2), no = Localized(3);
  if (noFirst) {
    addButton(no);
    addButton(yes);
  } else {
    addButton(yes);
    addButton(no);
  }
}

YesNoDialog* YesNoDialog::create(bool noFirst) { return new YesNoDialog(noFirst); }

void YesNoDialog::setup(const tq7Api::IString& title, const tq7Api::IString& message,
                        const tq7Api::IString& yesLabel, const tq7Api::IString& noLabel) {
  setTitle(title);
  setMessage(message);
  // An empty label keeps the constructor's text, whereas the title and message are set even when
  // empty.
  if (yesLabel.GetLength() > 0) setButtonLabel(m_yesIndex, yesLabel);
  if (noLabel.GetLength() > 0) setButtonLabel(m_noIndex, noLabel);
}

void YesNoDialog::setupWithStringIds(int32 titleId, int32 messageId, int32 yesId, int32 noId) {
  // Only the title and message can be skipped with -1. The button ids are looked up without a
  // test, so both must be real string ids.
  if (titleId != -1) setTitle(Localized(titleId));
  if (messageId != -1) setMessage(Localized(messageId));
  setButtonLabel(m_yesIndex, Localized(yesId));
  setButtonLabel(m_noIndex, Localized(noId));
}

void YesNoDialog::setupWithCheckBox(const tq7Api::IString& title, const tq7Api::IString& message,
                                    const tq7Api::IString& checkBoxText, const tq7Api::IString& yesLabel,
                                    const tq7Api::IString& noLabel) {
  setup(title, message, yesLabel, noLabel);
  setCheckBoxText(checkBoxText);
}

void YesNoDialog::setCallbacks(Callback yes, Callback no, Callback checkOn, Callback checkOff) {
  m_yesCallback = std::move(yes);
  m_noCallback = std::move(no);
  m_checkOnCallback = std::move(checkOn);
  m_checkOffCallback = std::move(checkOff);
  // Setting callbacks drops the listener. To have both, with m_notifyListenerAlways on, call
  // setCallbacks first and setListener after it.
  m_listener = nullptr;
}

void YesNoDialog::setListener(DialogAnswerListener* listener) {
  m_listener = listener;
  // Unless both are wanted, a listener replaces the yes and no callbacks. The check box callbacks
  // stay in either case.
  if (!m_notifyListenerAlways) {
    m_yesCallback = nullptr;
    m_noCallback = nullptr;
  }
}

void YesNoDialog::show() { ControllerLauncher::Instance().Launch(this); }

void YesNoDialog::didPushButton(int32 index) {
  // The view is told to close before the answer is passed on. The code below still reads members,
  // so it depends on the object outliving this call.
  closeView(true);
  tq7PAString title;
  title.AssignW(getTitle()->GetBuffer());
  TQ7_LOG(TQ7_LOG_DEBUG, "YesNoDialog::didPushButton buttonIndex = %d, title %s", int(index), title.GetString());
  // Any further button only closes the dialog.
  if (index != m_yesIndex && index != m_noIndex) return;
  const bool yes = index == m_yesIndex;
  Callback& callback = yes ? m_yesCallback : m_noCallback;
  if (callback) {
    // The callback may close or replace things; keep a copy for the call.
    Callback call = callback;
    call();
    // When a callback was called, the listener hears the answer only with m_notifyListenerAlways.
    // Without a callback it is told further down in any case.
    if (m_notifyListenerAlways && m_listener) m_listener->onDialogAnswer(yes);
    return;
  }
  if (yes)
    TQ7_LOG(TQ7_LOG_DEBUG, "YesNoDialog::didPushButton empty yes");
  else
    TQ7_LOG(TQ7_LOG_DEBUG, "YesNoDialog::didPushButton empty no");
  if (m_listener) m_listener->onDialogAnswer(yes);
}

void YesNoDialog::notifyCheckBoxStateChanged(bool checked) {
  Callback& callback = checked ? m_checkOnCallback : m_checkOffCallback;
  if (callback) {
    // The copy keeps the function alive if the call replaces the callbacks through setCallbacks.
    Callback call = callback;
    call();
  }
}

void LocationServicesDialog::setListener(DialogAnswerListener* listener) { s_locationListener = listener; }

bool LocationServicesDialog::lastMode() { return s_locationMode; }

void LocationServicesDialog::show(bool mode) {
  // Kept after the dialog is gone, so lastMode tells which of the two texts was shown last.
  s_locationMode = mode;
  LocationServicesDialog* d = new LocationServicesDialog();
  d->setTitle(Localized(mode ? 524 : 507));
  d->setMessage(Localized(mode ? 525 : 508));
  d->addButton(Localized(32));
  d->addButton(Localized(139));
  ControllerLauncher::Instance().Launch(d);
}

void LocationServicesDialog::didPushButton(int32 index) {
  TQ7_ASSERT_TEXT(ExistingController() != nullptr, "commonUiManager");
  // Index 0 answers true and index 1 false; any other index tells nobody. The listener runs before
  // this view is closed, the reverse of the order in YesNoDialog.
  if ((index == 0 || index == 1) && s_locationListener) s_locationListener->onDialogAnswer(index != 1);
  closeView(true);
}

}  // namespace mvc

void MessageDialog::show(const wchar* title, const wchar* message, bool styleFlag) {
  MessageDialog* d = new MessageDialog();
  d->setStyleFlag(styleFlag);
  d->addButton(Localized(178));
  // A null title or message leaves that part unset.
  if (title) d->setTitle(title);
  if (message) d->setMessage(message);
  mvc::ControllerLauncher::Instance().Launch(d);
}

// No button is added, so the caller has to close the dialog through the returned pointer. The view
// may go away earlier, so the pointer should be checked before it is used, as
// ContactsManagerImpl::CloseProgress does.
MessageDialog* MessageDialog::showBusy(const wchar* title, const wchar* message) {
  MessageDialog* d = new MessageDialog();
  d->setBusyIndicator(true);
  if (title) d->setTitle(title);
  if (message) d->setMessage(message);
  mvc::ControllerLauncher::Instance().Launch(d);
  return d;
}

ResumeNavigationDialog* ResumeNavigationDialog::create() {
  // While one dialog exists the result is null, so callers must test it; getInstance gives the
  // existing one.
  if (s_resumeDialog) return nullptr;
  s_resumeDialog = new ResumeNavigationDialog();
  return s_resumeDialog;
}

ResumeNavigationDialog* ResumeNavigationDialog::getInstance() { return s_resumeDialog; }

ResumeNavigationDialog::ResumeNavigationDialog() {
  setMessage(Localized(kMessage));
  // This order fixes the indexes, which kNoButton and kYesButton must match. String 3 is the no
  // label and string 2 the yes label, as in YesNoDialog.
  addButton(Localized(3));
  addButton(Localized(2));
}

ResumeNavigationDialog::~ResumeNavigationDialog() {
  // Only the registered dialog clears the pointer, so deleting another instance leaves it alone.
  if (s_resumeDialog == this) s_resumeDialog = nullptr;
}

void ResumeNavigationDialog::didPushButton(int32 index) {
  CNavInstructionsRenderer* controller = nullptr;
  tq7Api::CTQ7CommonUiNavigation* navigation = CommonNavigation(controller);
  if (index == kYesButton) {
    // Yes does nothing if the pending flag was cleared while the dialog was open.
    if (navigation && navigation->IsResumePending()) navigation->ResumeInterruptedNavigation();
  } else if (index == kNoButton) {
    if (navigation) navigation->StopNavigation(false);
  } else {
    TQ7_ASSERT_TEXT(false, "false");
  }
  // The flag is cleared last because the yes branch reads it; clearing it earlier would stop the
  // resume. This happens for any index, so the question counts as settled.
  if (navigation) navigation->SetResumePending(false);
  closeView(true);
}

TravelModeDialog* TravelModeDialog::create() {
  if (s_travelModeDialog) return nullptr;
  s_travelModeDialog = new TravelModeDialog();
  return s_travelModeDialog;
}

TravelModeDialog* TravelModeDialog::getInstance() { return s_travelModeDialog; }

TravelModeDialog::TravelModeDialog() {
  setTitle(Localized(kTitle));
  setStyleFlag(true);
  addButton(Localized(kFirstMode));
  addButton(Localized(kSecondMode));
  addButton(Localized(kCancel));
}

TravelModeDialog::~TravelModeDialog() {
  if (s_travelModeDialog == this) s_travelModeDialog = nullptr;
}

void TravelModeDialog::didPushButton(int32 index) {
  CNavInstructionsRenderer* controller = nullptr;
  tq7Api::CTQ7CommonUiNavigation* navigation = CommonNavigation(controller);
  if (navigation && (index == 0 || index == 1)) {
    // Index 0 stores false and index 1 true. The answer is stored first, so it is in place when
    // OnConfirmation runs.
    navigation->SetTravelModeAnswer(index == 1);
    navigation->GetVoicesNeededConfirmation().OnConfirmation(index);
  } else if (navigation && index == 2) {
    // Cancel marks the question as answered through SetTravelModeAnswered, which is a different
    // call from SetTravelModeAnswer above, so no mode is passed on.
    navigation->SetTravelModeAnswered(true);
    navigation->DropPendingRequest();
    navigation->AbandonRouteStart();
  }
  closeView(true);
}

ReplaceCustomPlaceDialog* ReplaceCustomPlaceDialog::create() {
  if (s_replaceDialog) return nullptr;
  s_replaceDialog = new ReplaceCustomPlaceDialog();
  return s_replaceDialog;
}

ReplaceCustomPlaceDialog* ReplaceCustomPlaceDialog::getInstance() { return s_replaceDialog; }

ReplaceCustomPlaceDialog::ReplaceCustomPlaceDialog() {
  setTitle(Localized(kTitle));
  addButton(Localized(3));
  addButton(Localized(2));
}

ReplaceCustomPlaceDialog::~ReplaceCustomPlaceDialog() {
  if (s_replaceDialog == this) s_replaceDialog = nullptr;
  // The cast is right only because setup stores nothing but a CJSRLandmark here. Storing another
  // kind of landmark would break this delete and the one in setup.
  delete static_cast<CJSRLandmark*>(m_landmark);
}

void ReplaceCustomPlaceDialog::setup(bool isHome, const tq7Api::ILandmark* landmark) {
  m_isHome = isHome;
  // The earlier copy is freed first, so setup may be called again on the same dialog. The dialog
  // then keeps its own copy, and a null landmark leaves it without a place.
  delete static_cast<CJSRLandmark*>(m_landmark);
  m_landmark = nullptr;
  if (landmark) {
    CJSRLandmark* copy = new CJSRLandmark();
    copy->CopyFrom(*landmark);
    m_landmark = copy;
  }
  setMessage(Localized(isHome ? kHomeMessage : kWorkMessage));
}

void ReplaceCustomPlaceDialog::didPushButton(int32 index) {
  // Index 1 is the yes button, the second one added; any other index only closes the dialog.
  if (index == 1) {
    CNavInstructionsRenderer* controller = ExistingController();
    if (m_landmark && controller) {
      CTQ7CommonUiLandmarkStore& places =
          controller->GetStore(m_isHome ? CNavInstructionsRenderer::kStoreHome : CNavInstructionsRenderer::kStoreWork);
      TStoredLandmark old;
      // Entry 0 is read into old before it is deleted, because DeleteCustomPlace needs its data.
      // An empty store skips both deletions and the new place is simply added.
      if (CNavInstructionsRenderer::GetPlaceCount(places) > 0 && CNavInstructionsRenderer::GetPlaceAt(places, 0, old)) {
        controller->DeleteCustomPlace(&old, true);
        CNavInstructionsRenderer::DeletePlaceAt(places, 0);
      }
      tq7Api::ILandmark& landmark = *m_landmark;
      const tq7Api::ICoordinates& at = landmark.GetQualifiedCoordinates().GetCoordinates();
      const std::u16string name(landmark.GetName().GetBuffer(), size_t(landmark.GetName().GetLength()));
      CTQ7CommonUiLandmarkStore& favourites = controller->GetFavourites();
      for (int32 i = 0; i < CNavInstructionsRenderer::GetPlaceCount(favourites); ++i) {
        TStoredLandmark entry;
        // A favourite matches only with the same name and exactly equal coordinates: latitude 52.5
        // does not match 52.50001. The name pointer is tested first, since a string cannot be
        // compared with null.
        if (CNavInstructionsRenderer::GetPlaceAt(favourites, i, entry) && entry.name.GetString() && name == entry.name.GetString() && entry.latitude == at.GetLatitude() &&
            entry.longitude == at.GetLongitude()) {
          // Deleting shifts the later entries, so the loop stops here and does not go on with an
          // outdated index. A second identical favourite stays.
          CNavInstructionsRenderer::DeletePlaceAt(favourites, i);
          break;
        }
      }
      // The place itself (its address, icon and texts) under the Home or
      // Work name.
      CJSRLandmark place;
      place.CopyFrom(landmark);
      // The name is set after the copy, which would otherwise overwrite it. The favourites were
      // searched with the landmark's own name, not with this one.
      place.SetName(Localized(m_isHome ? kHomeName : kWorkName));
      CNavInstructionsRenderer::AddLandmarkPlace(places, place);
    }
    // The return to the map happens on yes even when the landmark or the controller was missing
    // and nothing was replaced.
    if (mvc::GenericViewFactory* views = mvc::GetViewFactory()) views->popToMap();
  }
  closeView(true);
}
