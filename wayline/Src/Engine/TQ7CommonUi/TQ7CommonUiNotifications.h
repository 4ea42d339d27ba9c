// The object between the engine and the host's UI listener: it passes most
// calls straight through, shows one notification at a time from a queue
// (messages, questions, the terms-and-conditions and location-consent
// dialogs; the next one half a second after an answer), answers the
// network question itself and stores the user's consent answers in the
// common UI's settings. Everything runs on the thread that ticks the
// engine; nothing is locked.
#pragma once
#include <CommonUiApi.h>
#include <CommonUiListener.h>

#include <functional>

#include "Platform/DString.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Timers.h"

namespace mvc {

// A dialog the common UI asks the screens to show: a message, a yes/no
// question or the location-services question; the bound procedures run
// for the buttons and the check box.
struct TDialog {
  enum TKind { eMessage = 0, eYesNo = 1, eLocationServices = 2 };
  TKind kind = eMessage;
  tq7PWString title, message, checkBoxText;
  tq7PWString buttons[2];
  bool checkBoxShown = false;
  int32 flag = 0;
  std::function<void()> accept, decline, checked, unchecked;
};

// Whoever shows the dialogs (the dialog screens); the answer of a question
// goes to the listener given with it.
class IDialogPresenter {
 public:
  virtual ~IDialogPresenter() {}
  virtual void ShowDialog(const TDialog& dialog, tq7Api::ITQ7CommonUiConfirmationListener* answer) = 0;
};
void SetDialogPresenter(IDialogPresenter* presenter);
IDialogPresenter* GetDialogPresenter();

}  // namespace mvc

class CTQ7CommonUiNotifications : public tq7Api::ITQ7CommonUIListener,
                                  public tq7Api::ITQ7CommonUiConfirmationListener,
                                  public tq7PTimer::PTimerObserver {
 public:
  enum TKind {
    eWake,
    eMessage,
    eHostQuestion,
    eHostTextQuestion,
    eTextQuestion,
    eCodedQuestion,
    eStandardQuestion,
    eActionMessage,
    eLocationServices,
    eTermsAndConditions,
    eLocationAccess,
  };

  CTQ7CommonUiNotifications();
  ~CTQ7CommonUiNotifications() override;
  CTQ7CommonUiNotifications(const CTQ7CommonUiNotifications&) = delete;
  CTQ7CommonUiNotifications& operator=(const CTQ7CommonUiNotifications&) = delete;

  void SetHostListener(tq7Api::ITQ7CommonUIListener* host) { m_host = host; }
  tq7Api::ITQ7CommonUIListener* GetHostListener() const { return m_host; }
  // While false, notifications wait in the queue; true shows the next one.
  void SetDisplayReady(bool ready);
  bool IsDisplayReady() const { return m_displayReady; }
  int32 GetQueueLength() const { return m_length; }
  bool AllocationFailed() const { return m_allocationFailed; }
  // A notification of the kind is on screen (waiting for its answer).
  bool IsShowing(TKind kind) const {
    const Node* head = Head();
    return head && head->shown && head->kind == kind;
  }

  // Queued notifications.
  void DisplayMessage(int32_t code, const tq7Api::IString* text) override;
  void RequestConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* requester) override;
  void RequestTextConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* requester, const tq7Api::IString* text) override;
  void OnYesNoConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* requester, const tq7Api::IString* text) override;
  void ShowActionMessage() override;
  void AskCodedQuestion(int32_t code, tq7Api::ITQ7CommonUiConfirmationListener* requester) override;
  void AskStandardQuestion(tq7Api::ITQ7CommonUiConfirmationListener* requester) override;
  void ShowTermsAndConditions(tq7Api::ITQ7CommonUiConfirmationListener* requester) override;
  void ShowLocationAccess(tq7Api::ITQ7CommonUiConfirmationListener* requester) override;
  void ShowLocationServices(int32 flag, tq7Api::ITQ7CommonUiConfirmationListener* requester);

  // Answered here: 1 after a millisecond when the network provider reports a
  // connection, else 0.
  void OnNetworkConnectionNeeded(tq7Api::ITQ7CommonUiConfirmationListener* requester) override;

  // Content downloads: logged, then passed on.
  void OnItemDownloadStarted(tq7Api::IExtrasItem* item) override;
  void OnItemDownloadCompleted(tq7Api::IExtrasItem* item, int32_t result) override;
  void OnItemStatusChanged(tq7Api::IExtrasItem* item) override;
  void OnDownloadStatusChanged(int32_t status) override;

  // Never reach the host.
  bool GetScreenBrightnessStatus(int32_t&, int32_t&) override { return false; }
  void SetScreenBrightness(int32_t, float) override {}

  // Passed through.
  void OnUIInitialized(bool ok) override {
    if (m_host) m_host->OnUIInitialized(ok);
  }
  void OnLayoutChanged() override {
    if (m_host) m_host->OnLayoutChanged();
  }
  // The places listed on the multiple-landmarks screen (through the screen
  // the UI models set; nothing without one).
  void ShowMultipleLandmarks(tq7Api::IList<tq7Api::ILandmark>* landmarks) override;
  typedef void (*MultipleLandmarksScreen)(const tq7Api::IList<tq7Api::ILandmark>* landmarks);
  static void SetMultipleLandmarksScreen(MultipleLandmarksScreen screen);
  void OnSwitchBacklight(bool on) override {
    if (m_host) m_host->OnSwitchBacklight(on);
  }
  void OnAutomaticColorsNotification(bool night) override {
    if (m_host) m_host->OnAutomaticColorsNotification(night);
  }
  void OnShopConnectionStatusChanged(bool connected) override {
    if (m_host) m_host->OnShopConnectionStatusChanged(connected);
  }
  void OnUnmute() override {
    if (m_host) m_host->OnUnmute();
  }
  void OnPositionInfoUpdated(const tq7Api::IPosition* position, int32_t status) override {
    if (m_host) m_host->OnPositionInfoUpdated(position, status);
  }
  int32_t GetEmailAccountsCount() override { return m_host ? m_host->GetEmailAccountsCount() : 0; }
  bool GetEmailAccount(int32_t index, tq7Api::IString& out) override {
    return m_host ? m_host->GetEmailAccount(index, out) : false;
  }
  void SetFullScreenMode(bool on) override {
    if (m_host) m_host->SetFullScreenMode(on);
  }
  bool IsInMapView() override { return m_host ? m_host->IsInMapView() : false; }
  void OnItemDownloadProgress(tq7Api::IExtrasItem* item, int32_t percent) override {
    if (m_host) m_host->OnItemDownloadProgress(item, percent);
  }
  void GetCurrentUserAccount(int32_t& type, tq7Api::IString& name, tq7Api::IString& id) override {
    if (m_host) m_host->GetCurrentUserAccount(type, name, id);
  }
  void GetUserAccount(int32_t provider, tq7Api::IString& name, tq7Api::IString& id) override {
    if (m_host) m_host->GetUserAccount(provider, name, id);
  }
  void SetCurrentUserAccount(int32_t type, const tq7Api::IString& name, const tq7Api::IString& id) override {
    if (m_host) m_host->SetCurrentUserAccount(type, name, id);
  }
  void GetLastKnownPosition(tq7Api::IString& out) override {
    if (m_host) m_host->GetLastKnownPosition(out);
  }
  void SetLastKnownPosition(const tq7Api::IString& text) override {
    if (m_host) m_host->SetLastKnownPosition(text);
  }
  void RegisterBatteryStateListener(int32_t level) override {
    if (m_host) m_host->RegisterBatteryStateListener(level);
  }
  void UnregisterBatteryStateListener() override {
    if (m_host) m_host->UnregisterBatteryStateListener();
  }
  bool Use24HoursFormat() override { return m_host ? m_host->Use24HoursFormat() : false; }
  void ShareThisApp(const tq7Api::IString& subject, const tq7Api::IString& message) override {
    if (m_host) m_host->ShareThisApp(subject, message);
  }
  void RateThisApp() override {
    if (m_host) m_host->RateThisApp();
  }
  void SetScreenState(bool on) override {
    if (m_host) m_host->SetScreenState(on);
  }
  void ExitApplication() override {
    if (m_host) m_host->ExitApplication();
  }
  void SetMagneticFieldDetectionState(bool on) override {
    if (m_host) m_host->SetMagneticFieldDetectionState(on);
  }
  bool IsPositioningEnabled() override { return m_host ? m_host->IsPositioningEnabled() : false; }
  bool IsGPSPositioningEnabled() override { return m_host ? m_host->IsGPSPositioningEnabled() : false; }
  bool IsNetworkPositioningEnabled() override { return m_host ? m_host->IsNetworkPositioningEnabled() : false; }
  void OpenSystemLocationService() override {
    if (m_host) m_host->OpenSystemLocationService();
  }
  int32_t GetOldLandmarksPath(tq7Api::IString& out, bool internal) override {
    return m_host ? m_host->GetOldLandmarksPath(out, internal) : -11;
  }
  bool IsFeatureSupported(int32_t feature) override { return m_host ? m_host->IsFeatureSupported(feature) : false; }
  bool GetAndroidAPILevel(int32_t& level) override { return m_host ? m_host->GetAndroidAPILevel(level) : false; }
  void PostSocialNetworkMessage(int32_t network, const tq7Api::IString& text) override {
    if (m_host) m_host->PostSocialNetworkMessage(network, text);
  }

  // tq7Api::ITQ7CommonUiConfirmationListener: the answer to the question shown.
  void OnConfirmation(int answer) override { ProcessNotifications(answer); }
  // tq7PTimer::PTimerObserver
  void OnTimer() override;

  // The consent answers, bound to the dialogs' buttons and check boxes.
  void acceptedTermsAndConditions();
  void declinedTermsAndConditions();
  void locationAccessCallbackChecked();
  void locationAccessCallbackUnchecked();
  void acceptedLocationAccess();
  void declinedLocationAccess();
  void dontshowagainCallbackChecked();
  void dontshowagainCallbackUnchecked();

  // The terms dialog's text: the three paragraphs with the product texts and
  // the maker's name (escaped for HTML), its two pages linked.
  static tq7PWString TermsText();

 private:
  struct Node {
    tq7Api::ITQ7CommonUiConfirmationListener* requester = nullptr;
    tq7ApiImpl::TStringImpl* text = nullptr;
    int32 code = 0;
    int32 flag = 0;
    TKind kind = eWake;
    bool shown = false;
    Node* next = nullptr;
    Node* previous = nullptr;
  };

  void Enqueue(TKind kind, tq7Api::ITQ7CommonUiConfirmationListener* requester, const tq7Api::IString* text,
               int32 code, int32 flag);
  void WakeAndProcess();
  void ProcessNotifications(int answer);
  void Remove(Node* node);
  // Shows the dialog through the presenter; false without one.
  bool Show(mvc::TDialog& dialog);
  void ShowConsentMessage();
  void StartTimer(int32 mode, uint32 ms);
  Node* Head() const { return m_sentinel.next != &m_sentinel ? m_sentinel.next : nullptr; }

  tq7Api::ITQ7CommonUIListener* m_host = nullptr;
  Node m_sentinel;
  int32 m_length = 0;
  bool m_allocationFailed = false;
  bool m_displayReady = true;
  tq7PEmulTimer m_timer;
  tq7Api::ITQ7CommonUiConfirmationListener* m_networkListener = nullptr;
  int32 m_timerMode = -1;
};
