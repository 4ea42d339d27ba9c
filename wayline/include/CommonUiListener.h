// The host's UI listener: what the engine and the common UI ask of the
// host application (messages, questions, device state, accounts). The
// common UI's notifications object implements it in front of the host's
// own listener. Every operation has a neutral default (nothing done; 0,
// false or unchanged out-parameters; -11 from GetOldLandmarksPath), so that a
// host implements what it offers.
#pragma once
#include <stdint.h>

#include "ApiList.h"
#include "ApiString.h"

namespace tq7Api {

class IExtrasItem;
class ILandmark;
class IPosition;
class ITQ7CommonUiConfirmationListener;

class ITQ7CommonUIListener {
 public:
  virtual ~ITQ7CommonUIListener() {}
  virtual void OnUIInitialized(bool ok) { (void)ok; }
  virtual void OnLayoutChanged() {}
  // Several places to show at once (the multiple-landmarks screen).
  virtual void ShowMultipleLandmarks(IList<ILandmark>* landmarks) { (void)landmarks; }
  virtual void OnSwitchBacklight(bool on) { (void)on; }
  virtual void OnAutomaticColorsNotification(bool night) { (void)night; }
  virtual void OnShopConnectionStatusChanged(bool connected) { (void)connected; }
  virtual void OnUnmute() {}
  // A message: a code and its text (none: the code's own text).
  virtual void DisplayMessage(int32_t code, const IString* text) { (void)code, (void)text; }
  // A yes/no question; the answer goes to the listener.
  virtual void RequestConfirmation(ITQ7CommonUiConfirmationListener* listener) { (void)listener; }
  virtual void OnPositionInfoUpdated(const IPosition* position, int32_t status) { (void)position, (void)status; }
  virtual int32_t GetEmailAccountsCount() { return 0; }
  virtual bool GetEmailAccount(int32_t index, IString& out) {
    (void)index, (void)out;
    return false;
  }
  virtual void SetFullScreenMode(bool on) { (void)on; }
  virtual bool IsInMapView() { return false; }
  // Content downloads.
  virtual void OnItemDownloadStarted(IExtrasItem* item) { (void)item; }
  virtual void OnItemDownloadProgress(IExtrasItem* item, int32_t percent) { (void)item, (void)percent; }
  virtual void OnItemDownloadCompleted(IExtrasItem* item, int32_t result) { (void)item, (void)result; }
  virtual void OnItemStatusChanged(IExtrasItem* item) { (void)item; }
  virtual void OnDownloadStatusChanged(int32_t status) { (void)status; }
  // Whether the engine may use the network; the answer goes to the listener.
  virtual void OnNetworkConnectionNeeded(ITQ7CommonUiConfirmationListener* listener) { (void)listener; }
  virtual void RequestTextConfirmation(ITQ7CommonUiConfirmationListener* listener, const IString* text) {
    (void)listener, (void)text;
  }
  virtual void OnYesNoConfirmation(ITQ7CommonUiConfirmationListener* listener, const IString* text) {
    (void)listener, (void)text;
  }
  // Accounts of the device.
  virtual void GetCurrentUserAccount(int32_t& type, IString& name, IString& id) { (void)type, (void)name, (void)id; }
  virtual void GetUserAccount(int32_t provider, IString& name, IString& id) { (void)provider, (void)name, (void)id; }
  virtual void SetCurrentUserAccount(int32_t type, const IString& name, const IString& id) {
    (void)type, (void)name, (void)id;
  }
  // The stored account of a type (an empty name and id forget it).
  virtual void SetUserAccount(int32_t type, const IString& name, const IString& id) {
    (void)type, (void)name, (void)id;
  }
  virtual void GetLastKnownPosition(IString& out) { (void)out; }
  virtual void SetLastKnownPosition(const IString& text) { (void)text; }
  virtual void RegisterBatteryStateListener(int32_t level) { (void)level; }
  virtual void UnregisterBatteryStateListener() {}
  // Level and mode of the screen's brightness; false when unknown.
  virtual bool GetScreenBrightnessStatus(int32_t& level, int32_t& mode) {
    (void)level, (void)mode;
    return false;
  }
  virtual void SetScreenBrightness(int32_t level, float seconds) { (void)level, (void)seconds; }
  virtual bool Use24HoursFormat() { return false; }
  virtual void ShareThisApp(const IString& subject, const IString& message) { (void)subject, (void)message; }
  virtual void RateThisApp() {}
  virtual void SetScreenState(bool on) { (void)on; }
  // The application ends.
  virtual void ExitApplication() {}
  virtual void SetMagneticFieldDetectionState(bool on) { (void)on; }
  virtual bool IsPositioningEnabled() { return false; }
  virtual bool IsGPSPositioningEnabled() { return false; }
  virtual bool IsNetworkPositioningEnabled() { return false; }
  virtual void OpenSystemLocationService() {}
  // The message offering the shop.
  virtual void ShowActionMessage() {}
  // 0 and the path, or -11 when there is none.
  virtual int32_t GetOldLandmarksPath(IString& out, bool internal) {
    (void)out, (void)internal;
    return -11;
  }
  virtual bool IsFeatureSupported(int32_t feature) {
    (void)feature;
    return false;
  }
  virtual bool GetAndroidAPILevel(int32_t& level) {
    (void)level;
    return false;
  }
  virtual void PostSocialNetworkMessage(int32_t network, const IString& text) { (void)network, (void)text; }
  // The common UI's questions: by code (0, 1, 2), the standard one, and the
  // start-up consents.
  virtual void AskCodedQuestion(int32_t code, ITQ7CommonUiConfirmationListener* listener) {
    (void)code, (void)listener;
  }
  virtual void AskStandardQuestion(ITQ7CommonUiConfirmationListener* listener) { (void)listener; }
  virtual void ShowTermsAndConditions(ITQ7CommonUiConfirmationListener* listener) { (void)listener; }
  virtual void ShowLocationAccess(ITQ7CommonUiConfirmationListener* listener) { (void)listener; }
};

}  // namespace tq7Api
