// What the engine and the common UI ask of the Java application: messages,
// questions, device state, accounts, dates, sharing. Each operation calls
// static methods of Native and converts the values both ways.
#pragma once
#include <jni.h>

#include <map>
#include <memory>

#include <CommonUiApi.h>
#include <CommonUiListener.h>
#include <LandmarkApi.h>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"

namespace TQ7 {

class JNIEngine;

// A listener of Java's social-network answer that reads the account's texts
// too (the engine's other question listeners take the answer alone).
class ISocialAnswerListener : public tq7Api::ITQ7CommonUiConfirmationListener {
 public:
  virtual void OnAnswer(int answer, const tq7Api::IString& first, const tq7Api::IString& second,
                        const tq7Api::IString& third) = 0;
};

class UITouchListener : public tq7Api::ITQ7CommonUIListener {
 public:
  explicit UITouchListener(JNIEngine* engine);

  void DisplayMessage(int32_t code, const tq7Api::IString* text) override;
  void RequestConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* listener) override;
  void OnPositionInfoUpdated(const tq7Api::IPosition* position, int32_t status) override;
  void OnNetworkConnectionNeeded(tq7Api::ITQ7CommonUiConfirmationListener* listener) override;
  void OnYesNoConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* listener, const tq7Api::IString* text) override;
  void OnSwitchBacklight(bool on) override;
  void OnAutomaticColorsNotification(bool night) override;
  int32_t GetEmailAccountsCount() override;
  bool GetEmailAccount(int32_t index, tq7Api::IString& out) override;
  void SetFullScreenMode(bool on) override;
  void OnShopConnectionStatusChanged(bool connected) override;
  void GetCurrentUserAccount(int32_t& type, tq7Api::IString& name, tq7Api::IString& id) override;
  void GetUserAccount(int32_t index, tq7Api::IString& name, tq7Api::IString& id) override;
  void SetCurrentUserAccount(int32_t type, const tq7Api::IString& name, const tq7Api::IString& id) override;
  void SetUserAccount(int32_t type, const tq7Api::IString& name, const tq7Api::IString& id) override;
  void GetLastKnownPosition(tq7Api::IString& out) override;
  void SetLastKnownPosition(const tq7Api::IString& text) override;
  void RegisterBatteryStateListener(int32_t level) override;
  void UnregisterBatteryStateListener() override;
  bool GetScreenBrightnessStatus(int32_t& level, int32_t& mode) override { return GetBrightnessState(level, mode); }
  void SetScreenBrightness(int32_t level, float seconds) override { SetBrightnessState(level, seconds); }
  bool Use24HoursFormat() override;
  void ShareThisApp(const tq7Api::IString& subject, const tq7Api::IString& message) override;
  void RateThisApp() override;
  void SetScreenState(bool on) override;
  void ExitApplication() override;
  void SetMagneticFieldDetectionState(bool on) override;
  bool IsPositioningEnabled() override { return CallBool(m_isPositioning); }
  bool IsGPSPositioningEnabled() override { return CallBool(m_isGps); }
  bool IsNetworkPositioningEnabled() override { return CallBool(m_isNetwork); }
  void OpenSystemLocationService() override;
  void OnUnmute() override;
  int32_t GetOldLandmarksPath(tq7Api::IString& out, bool internal) override;
  bool IsFeatureSupported(int32_t feature) override;
  bool GetAndroidAPILevel(int32_t& level) override;
  void PostSocialNetworkMessage(int32_t network, const tq7Api::IString& text) override;
  bool IsInMapView() override { return CallBool(m_isInMapView); }

  bool GetBrightnessState(int32_t& level, int32_t& mode);
  void SetBrightnessState(int32_t level, float seconds);
  // The touch Java is handling: 1 with its three values, -1 without.
  void GetCurrentTouchEvent(int32_t& result, int32_t& a, int32_t& b, int32_t& c);
  // Java's text of the date-time in the styles of the flags (bits 0-7 date
  // style below 4, bits 8-9 time style, not both 0): 0, -15 for other
  // flags, -11 without Java's calendar or method, -1 without a text.
  int32_t GetFormattedDateTime(const tq7Api::ITime& time, int32_t flags, tq7Api::IString& out);
  // The answer to request id goes to the listener (a second request of the
  // id replaces the first).
  void RequestSocialNetworkConfirmation(int32_t id, tq7Api::ITQ7CommonUiConfirmationListener* listener, bool flag);
  // Java's answer (JNISendSocialNetworkConfirmation) with the account's
  // three texts (a listener of the answer alone takes the answer); false
  // for an unknown id.
  bool SendSocialNetworkConfirmation(bool confirmed, int32_t id, const tq7Api::IString& first,
                                     const tq7Api::IString& second, const tq7Api::IString& third);

 private:
  JNIEnv* Env() const;
  void CallVoid(jmethodID method, ...);
  bool CallBool(jmethodID method, ...);
  jint CallInt(jmethodID method, ...);
  // Java's string result, or null (a pending exception cleared).
  jstring CallString(jmethodID method, ...);
  bool CopyResult(jstring s, tq7Api::IString& out);

  JNIEngine* m_engine;
  std::map<int32_t, tq7Api::ITQ7CommonUiConfirmationListener*> m_social;
  jmethodID m_displayMessage, m_networkNeeded, m_yesNo, m_backlight, m_autoColors, m_emailCount, m_email,
      m_fullScreen, m_shopStatus, m_accountName, m_accountId, m_accountType, m_userAccountName, m_userAccountId,
      m_setCurrentAccount, m_setAccount, m_getLastKnown, m_setLastKnown, m_registerBattery, m_unregisterBattery, m_brightness,
      m_setBrightness, m_use24, m_share, m_rate, m_screenState, m_exit, m_magnetic, m_isPositioning, m_isGps,
      m_isNetwork, m_openLocation, m_unmute, m_touch, m_formatDate, m_oldLandmarks, m_feature, m_apiLevel,
      m_socialRequest, m_socialPost, m_isInMapView;
};

// The screen controller's host listener over Java's UI listener: what the
// controller asks its host goes to the same Java methods.
class UIHostListener : public ITQ7CommonUiHost {
 public:
  explicit UIHostListener(UITouchListener& ui) : m_ui(ui) {}

  bool IsFeatureSupported(int32 feature) override { return m_ui.IsFeatureSupported(feature); }
  void OnUIInitialized(bool ok) override { m_ui.OnUIInitialized(ok); }
  void OnLayoutChanged() override { m_ui.OnLayoutChanged(); }
  void OnUnmute() override { m_ui.OnUnmute(); }
  bool GetAndroidAPILevel(int32& level) override { return m_ui.GetAndroidAPILevel(level); }
  void OnSetFullScreenMode(bool fullScreen) override { m_ui.SetFullScreenMode(fullScreen); }
  bool Use24HoursFormat() override { return m_ui.Use24HoursFormat(); }
  void DisplayMessage(const tq7PWString& text, int32 code) override;
  // The online question goes to Java with an id its answer comes back with.
  void OnYesNoConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* answer, const tq7PWString& text) override;
  // The start-up questions queue at the common UI's notifications, which
  // show them as the application's dialogs and record the answer.
  void AskTermsAndConditions(tq7Api::ITQ7CommonUiConfirmationListener* answer) override;
  void AskLocationAccess(tq7Api::ITQ7CommonUiConfirmationListener* answer) override;
  bool GetScreenBrightnessStatus(int32& level, int32& mode) override { return m_ui.GetBrightnessState(level, mode); }
  void SetScreenBrightness(int32 level, float seconds) override { m_ui.SetBrightnessState(level, seconds); }
  bool IsInMapView() override { return m_ui.IsInMapView(); }
  void ExitApplication() override { m_ui.ExitApplication(); }
  void SetScreenState(bool on) override { m_ui.SetScreenState(on); }
  // The content shop's word: no one is logged in before the shop exists.
  bool IsShopUserLoggedIn() override;
  // The controller's social-network question goes to Java as the request
  // of the network's id; Java's answer comes back to the controller's
  // listener (a second question of a network replaces the first).
  void RequestSocialNetworkConfirmation(int32 network, tq7Api::ITQ7SocialNetworkConfirmationListener* l,
                                        bool flag) override;

 private:
  class SocialAnswer : public ISocialAnswerListener {
   public:
    SocialAnswer(tq7Api::ITQ7SocialNetworkConfirmationListener* l, int32 n) : m_listener(l), m_network(n) {}
    void OnConfirmation(int answer) override {
      if (m_listener) m_listener->OnSocialNetworkConfirmation(answer, m_network);
    }
    void OnAnswer(int answer, const tq7Api::IString& first, const tq7Api::IString& second,
                  const tq7Api::IString& third) override {
      if (m_listener) m_listener->OnSocialNetworkAnswer(answer, m_network, first, second, third);
    }

   private:
    tq7Api::ITQ7SocialNetworkConfirmationListener* m_listener;
    int32 m_network;
  };
  UITouchListener& m_ui;
  std::map<int32, std::unique_ptr<SocialAnswer>> m_socialAnswers;
};

}  // namespace TQ7
