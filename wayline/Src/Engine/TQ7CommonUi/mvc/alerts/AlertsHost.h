// What the alert screens and the area events ask of the top-level screen
// controller: the Alerts store, the watched areas handed to the host, the
// account service that sends e-mails, the status bar, speech, social-network
// posts, message dialogs and the History entry of a saved place. The owner
// installs its host with SetAlertsHost and takes it away before it goes.
#pragma once
#include <LandmarkApi.h>
#include <LoginApi.h>
#include <TQ7CommonUiSettings.h>

#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

namespace tq7CommonUi {
class CTQ7CommonUiLandmarkStore;
}

namespace mvc {

class Displayable;
class IAlertController;

class IAlertsHost {
 public:
  virtual ~IAlertsHost() {}
  // The Alerts store (capacity 20), null when there is none.
  virtual tq7CommonUi::CTQ7CommonUiLandmarkStore* GetAlertsStore() = 0;
  // The watched areas, passed on to every alerts listener (the host's
  // geofencing): centre, radius in whole metres, the alert's id.
  virtual void AddAlertArea(double latitude, double longitude, int32 radius, const tq7PWString& id) = 0;
  virtual void RemoveAlertArea(const tq7PWString& id) = 0;
  // The content manager's account service, null without one.
  virtual tq7Api::ILoginService* GetAccountService() = 0;
  // The status-bar notifications setting, and a text shown there.
  virtual bool IsStatusBarNotificationOn() = 0;
  virtual void ShowStatusBarText(const tq7PWString& text, int32 duration, int32 kind) = 0;
  // 1 when speech is possible.
  virtual int32 GetAudioStatus() = 0;
  virtual void SpeakText(const tq7PWString& text) = 0;
  // Asks the social-network object to confirm a post about an alert
  // (network 1 Twitter, 0 Facebook; kind 1 arriving, 2 leaving); on
  // confirmation the controller calls PostAlertSocialMessage.
  virtual void RequestSocialNetworkPost(const tq7Api::ILandmark& alert, int32 network, int32 kind) = 0;
  // Connects a social network for the alert editor (the account comes back
  // through the editor's setChannelAccountText, a failure through
  // disableChannel).
  virtual void ConnectSocialNetwork(IAlertController* editor, const tq7Api::ILandmark& alert, int32 network) = 0;
  // False when there is no social-network object.
  virtual bool HasSocialNetwork() = 0;
  virtual void PostSocialMessage(int32 network, const tq7PWString& text) = 0;
  // A message dialog with an empty title.
  virtual void ShowMessage(const tq7PWString& text) = 0;
  // The History entry of the place takes the saved landmark's content.
  virtual void UpdateHistoryEntry(const tq7Api::ILandmark& landmark) = 0;
  // The display distance unit: 0 metres, 1 yards, 2 feet.
  virtual int32 GetDistanceUnit() = 0;
  // The editor's view closes (after a save from the alerts list) or the map
  // screen comes back (after a save from the location details).
  virtual void CloseAlertEditor() {}
  virtual void PopToMap() {}
  // The place leaves the custom places (its trips kept).
  virtual void DeleteCustomPlace(const tq7Api::ILandmark& landmark) { (void)landmark; }
  // The UI settings (the alerts list's sort order), null without them.
  virtual tq7Api::ITQ7CommonUiSettings* GetUiSettings() { return nullptr; }
  // The location details of a place (shown on the map when onMap is set);
  // origin tells the page which screen asks (7: the alerts list).
  virtual void ShowLocationDetails(const tq7Api::ILandmark& landmark, bool onMap, Displayable* parent, int32 origin) {
    (void)landmark, (void)onMap, (void)parent, (void)origin;
  }
};

// The host the alert screens and the area transitions use (null: none).
void SetAlertsHost(IAlertsHost* host);
IAlertsHost* GetAlertsHost();

// The Alerts store's entry of the place (same position within 0.0001
// degrees and the same name, letter case aside), -1 without one.
int32 FindAlertIndex(const tq7Api::ILandmark& landmark);
bool IsAlertLandmark(const tq7Api::ILandmark* landmark);

// The editor's questions answered by the social-network connection.
class IAlertController {
 public:
  virtual ~IAlertController() {}
  virtual void disableChannel(int32 channelKey, int32 reason) = 0;
  virtual void setChannelAccountText(int32 channelKey, const tq7PWString& text) = 0;
};

// Refreshes the alerts list while one exists (its screen's own header
// declares it too).
void RefreshAlertsList();

}  // namespace mvc
