// The object through which the host starts the whole engine: it keeps the
// start parameters, creates the services manager on the calling thread,
// produces the first map service, applies the host's texts and tells the
// host's init listener how it went. Missing resources lead, when the user
// may be asked, through two questions (download? use the network?); later
// steps run on ticks of the host's timer. No thread of its own, no locks.
#pragma once
#include <CommonUiApi.h>
#include <ProgressListener.h>
#include <ServicesManager.h>
#include <TimerService.h>

#include "Platform/Periphery/ApiString.h"

namespace tq7Api {
class CTQ7CommonUiNavigation;
class INavigationQuestions;
}  // namespace tq7Api

class CTQ7CommonUiNavScene;

class CTQ7CommonUiEngineInitializer : public tq7Api::ITQ7CommonUiEngineInitializer,
                                      public tq7Api::IProgressListener,
                                      public tq7Api::ITQ7CommonUiConfirmationListener,
                                      public tq7Api::ITimerListener,
                                      public tq7Api::ITimerService {
 public:
  enum TInitializerState {
    eIdle = 0,
    eAwaitingDownloadAnswer = 1,
    eAwaitingNetworkAnswer = 2,
    eCreating = 3,
    eConfirmationPending = 4,
    eDownloading = 5,
    eFailurePending = 6,
  };

  CTQ7CommonUiEngineInitializer() {}
  // The navigation control given to the controller goes with the initializer.
  ~CTQ7CommonUiEngineInitializer() override;

  // Who puts the navigation control's questions to the user (the
  // application's screens; null: no one): handed to each navigation control
  // an initializer makes, and to the one of the running controller.
  static void SetNavigationQuestions(tq7Api::INavigationQuestions* questions);
  static tq7Api::INavigationQuestions* GetNavigationQuestions();

  // tq7Api::ITQ7CommonUiEngineInitializer
  void SetAppId(int appId) override { m_appId = appId; }
  void SetUseHardware(bool on) override { m_useHardware = on; }
  void SetAppVariant(unsigned variant) override { m_appVariant = variant; }
  void SetPhoneDataPath(const tq7Api::IString* path) override { Copy(m_phoneDataPath, path); }
  void SetMmcDataPath(const tq7Api::IString* path) override { Copy(m_mmcDataPath, path); }
  void SetReservedOption(bool on) override { m_reservedOption = on; }
  void SetDataSavePolicy(tq7Api::IServicesManager::TDataSavePolicy policy) override { m_savePolicy = policy; }
  void SetImei(const tq7Api::IString* imei) override { Copy(m_imei, imei); }
  void SetApiCallLogger(tq7Api::IApiCallLogger* logger) override { m_apiCallLogger = logger; }
  void SetInitListener(tq7Api::ITQ7CommonUiInitListener* const& listener) override { m_initListener = listener; }
  void SetTimerService(tq7Api::ITimerService* timer) override { m_hostTimer = timer; }
  void SetMapServiceListener(tq7Api::IMapServiceListener* listener) override { m_mapServiceListener = listener; }
  void SetCommonSettingsText(const tq7Api::IString* text) override;
  void SetManufacturer(const tq7Api::IString* text) override;
  void SetPlatformOption(int option) override { m_platformOption = option; }
  void SetSettingsFilePrefix(const tq7Api::IString* prefix) override;
  void SetDecimalSeparator(const tq7Api::IString* text) override;
  void SetGroupingSeparator(const tq7Api::IString* text) override;
  void SetProductName(const tq7Api::IString* text) override { Copy(m_productName, text); }
  void SetConnectionLossNotice(bool on) override;
  void SetDebugMode(bool on) override;
  void SetRendererText(const tq7Api::IString* text) override { Copy(m_rendererText, text); }
  tq7Api::IMapService* GetMapService() override { return m_mapService; }
  bool IsApiCallLoggingEnabled() override { return true; }
  int Start(bool allowConfirmation) override;
  void Release() override { delete this; }

  // tq7Api::IProgressListener (reports of the services manager's creation)
  void NotifyStart(bool value) override;
  void NotifyProgress(int value) override;
  void NotifyStatusChanged() override {}
  void NotifyComplete(int code, const tq7Api::IString* message) override;
  // tq7Api::ITQ7CommonUiConfirmationListener
  void OnConfirmation(int answer) override;
  // tq7Api::ITimerListener (ticks of the host's timer)
  void OnTimer() override;
  // tq7Api::ITimerService (offered to the engine: ticks pass through to its
  // listener while its timer runs)
  void RegisterListener(tq7Api::ITimerListener* listener) override;
  void UnregisterListener(tq7Api::ITimerListener* listener) override;
  int StartTimer(int intervalMs) override;
  void StopTimer() override;

  // For the host's checks.
  TInitializerState GetState() const { return m_state; }
  int GetAppId() const { return m_appId; }
  unsigned GetAppVariant() const { return m_appVariant; }
  tq7Api::IServicesManager::TDataSavePolicy GetDataSavePolicy() const { return m_savePolicy; }
  bool GetReservedOption() const { return m_reservedOption; }

 private:
  static void Copy(tq7ApiImpl::TStringImpl& to, const tq7Api::IString* from) {
    if (from) to.Assign(*from);
  }
  static bool IsEmpty(const tq7Api::IString& text) { return text.GetLength() == 0; }
  int CreateServicesManager();
  int FinishStart(int result);
  // The host timer gives this object its next tick.
  void ArmHostTimer();
  void ApplyTexts();
  void HookController();
  // The running engine released (what this start made over it first).
  void ReleaseEngine();

  int m_appId = -1;
  bool m_useHardware = true;
  unsigned m_appVariant = 0x700010;
  tq7ApiImpl::TStringImpl m_phoneDataPath;
  tq7ApiImpl::TStringImpl m_mmcDataPath;
  tq7ApiImpl::TStringImpl m_imei;
  tq7Api::IApiCallLogger* m_apiCallLogger = nullptr;
  tq7ApiImpl::TStringImpl m_commonSettingsText;
  tq7ApiImpl::TStringImpl m_decimalSeparator;
  tq7ApiImpl::TStringImpl m_groupingSeparator;
  tq7ApiImpl::TStringImpl m_productName;
  tq7ApiImpl::TStringImpl m_rendererText;
  bool m_reservedOption = true;
  tq7Api::IServicesManager::TDataSavePolicy m_savePolicy = tq7Api::IServicesManager::ECardFirst;
  tq7Api::ITQ7CommonUiInitListener* m_initListener = nullptr;
  tq7Api::ITimerService* m_hostTimer = nullptr;
  tq7Api::IMapServiceListener* m_mapServiceListener = nullptr;
  TInitializerState m_state = eIdle;
  bool m_downloadDone = false;
  int m_lastProgress = -1;
  tq7Api::IMapService* m_mapService = nullptr;
  int m_platformOption = 0;
  bool m_allowConfirmation = false;
  int m_mapServiceResult = 0;
  int m_lastResult = 0;
  bool m_ownTimerActive = false;
  tq7Api::ITimerListener* m_engineTimerListener = nullptr;
  // Made once the services manager is up, for the top-level controller.
  tq7Api::CTQ7CommonUiNavigation* m_navigation = nullptr;
  // The controller's scene side made for the running engine.
  CTQ7CommonUiNavScene* m_navScene = nullptr;
};
