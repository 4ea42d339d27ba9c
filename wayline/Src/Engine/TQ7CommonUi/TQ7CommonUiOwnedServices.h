// The common-UI services the screen controller owns on the running engine:
// the maps manager (over the engine's content manager, its map-list
// observer the search), the online helper (over the engine's notification
// and push services, on the controller's navigation listener proxy), the
// call runner of the catalogue requests, the four UI alarms, the UI sound
// player, the screenshot helper, the common-UI search, the position service
// (the demonstration log of the data root, else the host's source, heard by
// the controller's position listener) and the player of guidance's spoken
// instructions. Made by the
// common UI's start, handed to the controller, which initialises it with
// itself and shuts it down before the engine's services go.
#pragma once
#include <CommonSettings.h>
#include <InstalledMapsListener.h>

#include <memory>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiAlarms.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiEngineServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiMapOperations.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiMapsManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOnlineHelper.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearchHost.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSoundPlayer.h"
#include "Engine/TQ7CommonUi/TQ7MapScreenshotsHelper.h"
#include "Platform/TQ7MemMgr.h"

namespace tq7CommonUi {

// The engine's common settings as the controller's voice choice asks them:
// the interface language loaded now and the installed voices of a
// language (each named by its path).
class CEngineVoiceSettings : public ICommonEngineSettings {
 public:
  explicit CEngineVoiceSettings(tq7Api::ICommonSettings* settings) : m_settings(settings) {}
  bool GetApiLanguage(TLanguageCode& code, tq7PWString& name) override;
  int32 GetVoices(uint32 language, uint32 region, TVoiceList*& out) override;
  void SetAllowOffboardServices(bool on) override {
    if (m_settings) m_settings->SetAllowOffboardServices(on);
  }

 private:
  tq7Api::ICommonSettings* m_settings;
};

class CTQ7CommonUiOwnedServices : public IOwnedCommonUiServices,
                                  public tq7Api::IInstalledMapsListener,
                                  public IMapListChangeObserver,
                                  public IMapListListener,
                                  public IOnlineHelperHost,
                                  public tq7Api::IUiAlarmsOwner,
                                  public IInstructionPlayer,
                                  public tq7Alloc {
 public:
  // The alarm kinds shown, and their flags (proximity for all but speed).
  enum : int32 { kAlarmKinds = tq7Api::UiAlarms::eTypeCount };
  static uint8 AlarmFlags(int32 kind) { return kind == tq7Api::UiAlarms::eSpeed ? 127 : 128; }

  explicit CTQ7CommonUiOwnedServices(CNavInstructionsRenderer* controller);
  ~CTQ7CommonUiOwnedServices() override;
  CTQ7CommonUiOwnedServices(const CTQ7CommonUiOwnedServices&) = delete;
  CTQ7CommonUiOwnedServices& operator=(const CTQ7CommonUiOwnedServices&) = delete;

  // The controller's owned services (null when it has none or others).
  static CTQ7CommonUiOwnedServices* Of(CNavInstructionsRenderer* controller);
  // Singletons of the screens that hold objects made from these services
  // (a search made from the controller's): their release runs at the
  // services' shutdown, before those services go. A hook is kept once.
  static void AddReleaseHook(void (*hook)());

  // IOwnedCommonUiServices
  bool Initialize() override;
  void OnEnterBackground() override;
  void OnAvailableMapsChanged() override;
  void Shutdown() override;
  void SetAccountActive(bool active) override {
    if (m_online) m_online->SetAccountActive(active);
  }
  void CancelRetrieveNotifications() override {
    if (m_online) m_online->CancelRetrieveNotifications();
  }
  void RefreshMaps() override { OnMapListChanged(0); }
  // The spoken instruction of the engine's navigation service, played
  // through the UI sound player unless the controller is muted (a call,
  // the mute switch).
  int32 PlayInstruction(int32 number) override;
  // IInstructionPlayer: guidance waits while an instruction still plays.
  bool IsPlayingInstruction() const override { return m_sound && m_sound->IsPlaying(); }

  // tq7Api::IInstalledMapsListener: the engine read its installed maps again.
  void OnInstalledMapsReloaded() override;
  // IMapListChangeObserver: a catalogue download or delete changed the maps.
  void MapListChanged() override;
  // IMapListListener: the controller's map-list change.
  void OnMapListChanged(int32 code) override;

  // IOnlineHelperHost (the helper's pages go to the view layer)
  bool IsNavigating() override;
  // The controller registers its stored push token again.
  void RegisterPushToken() override {
    if (m_controller) m_controller->RegisterPushTokenAgain();
  }

  // tq7Api::IUiAlarmsOwner
  void DisplayAlarm(int32 type, const tq7Api::ILandmark* landmark, int32 visible, int32 changed, float value,
                    int32 last) override;
  void SetAlarmFlag(int32 on) override { m_alarmFlag = on != 0; }
  bool IsGuidingOrSimulating(int32 arg) override;
  bool HasUsablePositionInForeground() override;
  tq7Api::ITQ7CommonUiSettings* GetUiSettings() override { return nullptr; }

  bool IsInitialized() const { return m_initialized; }
  CTQ7CommonUiMapsManager* GetMapsManager() const { return m_maps.get(); }
  CTQ7CommonUiOnlineHelper* GetOnlineHelper() const { return m_online.get(); }
  tq7Api::ITQ7CommonUiOnlineHelper* GetOnlineHelperFace() const override;
  bool HandleCommandUrl(const tq7Api::IString& url) override;
  // What the controller asks of the engine (null when the host gave it its own).
  CTQ7CommonUiEngineServices* GetEngineServices() const { return m_engine.get(); }
  // The one provider: the host's when it made one for the engine, else
  // this object's own.
  CTQ7CommonUiNetworkProvider* GetNetworkProvider() const { return m_provider ? m_provider.get() : m_hostProvider; }
  tq7Api::UiAlarms* GetAlarms(int32 kind) const override {
    return kind >= 0 && kind < kAlarmKinds ? m_alarms[kind].get() : nullptr;
  }
  tq7Api::UiSoundPlayer* GetSoundPlayer() const { return m_sound.get(); }
  CTQ7MapScreenshotsHelper* GetScreenshots() const { return m_screenshots.get(); }
  CTQ7CommonUiSearch* GetSearch() const { return m_search.get(); }
  // The position service made here (null when the controller had one).
  CTQ7CommonUiPositionService* GetPositionService() const { return m_position.get(); }

 private:
  CNavInstructionsRenderer* m_controller;
  tq7Api::IServicesManager* m_manager = nullptr;
  bool m_initialized = false;
  bool m_listening = false;
  bool m_ownsDownloads = false;
  bool m_alarmFlag = false;
  std::unique_ptr<CTQ7CommonUiNetworkProvider> m_provider;
  CTQ7CommonUiNetworkProvider* m_hostProvider = nullptr;
  tq7Api::IOffboardListener* m_offboardBefore = nullptr;
  bool m_offboardSet = false;
  std::unique_ptr<CTQ7CommonUiMapsManager> m_maps;
  std::unique_ptr<CTQ7CommonUiOnlineHelper> m_online;
  std::unique_ptr<CTQ7CommonUiEngineServices> m_engine;
  // The controller's map operations (a host's own stay).
  std::unique_ptr<CTQ7CommonUiMapOperations> m_mapOperations;
  std::unique_ptr<tq7Api::UiAlarms> m_alarms[kAlarmKinds];
  std::unique_ptr<tq7Api::UiSoundPlayer> m_sound;
  std::unique_ptr<CTQ7MapScreenshotsHelper> m_screenshots;
  CControllerSearchHost m_searchHost;
  std::unique_ptr<CTQ7CommonUiSearch> m_search;
  std::unique_ptr<CTQ7CommonUiPositionService> m_position;
  std::unique_ptr<CEngineVoiceSettings> m_voiceSettings;
  // The navigation service whose instructions this object played.
  CNavigationService* m_pGuidance = nullptr;
};

}  // namespace tq7CommonUi
