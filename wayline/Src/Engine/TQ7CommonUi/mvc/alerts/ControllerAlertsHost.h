// The top-level screen controller as the alert screens' and area events'
// host: its Alerts store, the alert zones handed to its alerts listeners,
// the content manager's account service, its local-notifications
// listeners, its speech and social-network questions, message dialogs and
// its History store.
#pragma once
#include "Engine/TQ7CommonUi/mvc/alerts/AlertsHost.h"

namespace mvc {

class CControllerAlertsHost : public IAlertsHost {
 public:
  tq7CommonUi::CTQ7CommonUiLandmarkStore* GetAlertsStore() override;
  void AddAlertArea(double latitude, double longitude, int32 radius, const tq7PWString& id) override;
  void RemoveAlertArea(const tq7PWString& id) override;
  tq7Api::ILoginService* GetAccountService() override;
  bool IsStatusBarNotificationOn() override { return true; }
  void ShowStatusBarText(const tq7PWString& text, int32 duration, int32 kind) override;
  int32 GetAudioStatus() override;
  void SpeakText(const tq7PWString& text) override;
  void RequestSocialNetworkPost(const tq7Api::ILandmark& alert, int32 network, int32 kind) override;
  void ConnectSocialNetwork(IAlertController* editor, const tq7Api::ILandmark& alert, int32 network) override;
  bool HasSocialNetwork() override;
  void PostSocialMessage(int32 network, const tq7PWString& text) override;
  void ShowMessage(const tq7PWString& text) override;
  void UpdateHistoryEntry(const tq7Api::ILandmark& landmark) override;
  int32 GetDistanceUnit() override { return 0; }
  void PopToMap() override;
};

// Makes the controller the alerts' host while none is installed; false
// when there is no controller or another host is installed.
bool UseControllerAlertsHost();

}  // namespace mvc
