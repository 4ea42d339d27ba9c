#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"

#include <LandmarkApi.h>
#include <ServicesManager.h>
#include <WebLBSApi.h>

#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/ApiImpl/Values/ISOCode.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/TQ7CommonUi/AsyncCallRunner.h"
#include "Engine/TQ7CommonUi/AsyncOp.h"
#include "Engine/StringRes/CommonUiAccessors.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"

namespace tq7CommonUi {

namespace {

CSceneMgr* RunningScene() { return CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr; }

tq7PWString Wide(const tq7Api::IString& s) { return tq7PWString(s.GetBuffer() ? s.GetBuffer() : u""); }

// The warning sounds of the alarms shown (the first values of the settings
// "SafetySound" and "SpeedSound"): the landmark alarms' file under the
// application's data, the speed alarm's name.
const wchar kLandmarkAlarmSound[] = u"Data\\Sounds\\speed_camera.mp3";
const wchar kSpeedAlarmSound[] = u"speeding_warning";

tq7PWString DataFile(const wchar* name) {
  tq7PWString path;
  tq7PSystem::GetAppResBasePath(path, tq7PSystem::ertRootB, true);
  tq7PFiles::AppendPath(path, name);
  return path;
}

}  // namespace

bool CEngineVoiceSettings::GetApiLanguage(TLanguageCode& code, tq7PWString& name) {
  tq7Api::ILanguage* language = nullptr;
  if (!m_settings || m_settings->GetLanguage(language) != 0 || !language) return false;
  code = TLanguageCode();
  code.language = language->GetLanguageCode().GetCode();
  code.region = language->GetRegionCode().GetCode();
  code.script = language->GetScriptCode().GetCode();
  code.variant = uint32(language->GetVariant());
  name = Wide(language->GetName());
  language->Release();
  return code.language != 0;
}

int32 CEngineVoiceSettings::GetVoices(uint32 language, uint32 region, TVoiceList*& out) {
  out = nullptr;
  if (!m_settings) return -17;
  tq7Api::IVoiceList* voices = nullptr;
  const int32 r = m_settings->GetVoicesForLanguage(voices, tq7ApiImpl::CISOCodeImpl(language),
                                                    tq7ApiImpl::CISOCodeImpl(region));
  if (r != 0) {
    if (voices) voices->Release();
    return r;
  }
  out = new TVoiceList();
  for (uint32 i = 0; voices && i < voices->GetCount(); ++i) {
    const tq7Api::IVoice* v = voices->GetAt(int(i));
    if (!v) continue;
    TVoice voice;
    voice.name = Wide(v->GetPath());
    voice.language.language = v->GetLanguage().GetLanguageCode().GetCode();
    voice.language.region = v->GetLanguage().GetRegionCode().GetCode();
    voice.type = v->GetType() == tq7Api::IVoice::eComputer ? 1 : 0;
    out->push_back(voice);
  }
  if (voices) voices->Release();
  return 0;
}

CTQ7CommonUiOwnedServices::CTQ7CommonUiOwnedServices(CNavInstructionsRenderer* controller)
    : m_controller(controller), m_searchHost(controller) {}

CTQ7CommonUiOwnedServices::~CTQ7CommonUiOwnedServices() { Shutdown(); }

tq7Api::ITQ7CommonUiOnlineHelper* CTQ7CommonUiOwnedServices::GetOnlineHelperFace() const { return m_online.get(); }

bool CTQ7CommonUiOwnedServices::HandleCommandUrl(const tq7Api::IString& url) {
  return m_online && m_online->HandleCommandUrl(&url);
}

CTQ7CommonUiOwnedServices* CTQ7CommonUiOwnedServices::Of(CNavInstructionsRenderer* controller) {
  return controller ? dynamic_cast<CTQ7CommonUiOwnedServices*>(controller->GetOwnedServices()) : nullptr;
}

namespace {

// A neighbour of the controller that is ours goes back to none (one the host
// wired stays).
template <typename Field, typename Ours>
void Unwire(CNavInstructionsRenderer* controller, Field* TNavInstructionsServices::*field, Ours* ours) {
  if (!controller || !ours || controller->GetServices().*field != ours) return;
  TNavInstructionsServices wired = controller->GetServices();
  wired.*field = nullptr;
  controller->SetServices(wired);
}

// Plain function pointers: nothing here holds engine memory.
void (*g_releaseHooks[8])() = {};

}  // namespace

void CTQ7CommonUiOwnedServices::AddReleaseHook(void (*hook)()) {
  for (auto& h : g_releaseHooks) {
    if (h == hook) return;
    if (!h) {
      h = hook;
      return;
    }
  }
  TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiOwnedServices::AddReleaseHook() - no room");
}

bool CTQ7CommonUiOwnedServices::Initialize() {
  if (m_initialized) return true;
  m_manager = tq7Api::IServicesManager::ServicesManager(false);
  if (!m_manager || !m_controller) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiOwnedServices::Initialize() - no running engine");
    return false;
  }
  auto* services = static_cast<tq7Api::CServicesManager*>(m_manager);
  bool ok = true;

  // The downloads and the catalogue requests go over the engine's content manager.
  m_ownsDownloads = ExtrasDownloadManager::Existing() == nullptr;
  // One network provider: the host's (the engine's listener already), else
  // our own, which becomes the engine's.
  tq7Api::ICommonSettings* settings = m_manager->GetCommonSettings();
  m_hostProvider =
      settings ? dynamic_cast<CTQ7CommonUiNetworkProvider*>(settings->GetNetworkProvider()) : nullptr;
  if (!m_hostProvider) {
    m_provider.reset(new CTQ7CommonUiNetworkProvider());
    ok = m_provider->Initialize() && ok;
  }
  CTQ7CommonUiNetworkProvider* provider = GetNetworkProvider();
  m_controller->SetNetworkProvider(provider);
  // The voice choice asks the engine's language and voices (a host's own
  // settings stay).
  if (!m_controller->GetServices().engineSettings && settings) {
    m_voiceSettings.reset(new CEngineVoiceSettings(settings));
    TNavInstructionsServices wired = m_controller->GetServices();
    wired.engineSettings = m_voiceSettings.get();
    m_controller->SetServices(wired);
  }
  // The engine's online data and traffic totals reach the controller.
  if (settings) {
    auto* impl = static_cast<CCommonSettingsImpl*>(settings);
    m_offboardBefore = impl->GetOffboardListener();
    settings->SetOffboardListener(m_controller->GetOffboardListenerFace());
    m_offboardSet = true;
  }
  m_maps.reset(new CTQ7CommonUiMapsManager());
  m_maps->SetNetworkProvider(provider);
  m_maps->SetContentManager(services->GetContentManager(true));
  m_maps->SetMapListObserver(this);
  (void)AsyncCallRunner::Instance();
  ok = m_maps->Initialize() && ok;

  // The account's notifications along the drive, on the controller's proxy.
  auto* notifications =
      static_cast<tq7Api::WebLBS::IService*>(m_manager->GetFeature(tq7Api::WebLBS::IService::kFeatureId));
  auto* push = static_cast<tq7Api::WebLBS::IPushNotificationService*>(
      m_manager->GetFeature(tq7Api::WebLBS::IPushNotificationService::kFeatureId));
  m_online.reset(new CTQ7CommonUiOnlineHelper(&m_controller->GetProxyListener(), notifications, push));
  m_online->SetHost(this);
  m_online->SetNetworkProvider(provider);
  m_maps->SetOnlineHelper(m_online.get());

  // The controller's push token, online mode and local maps go to this
  // engine (a host's own engine services stay).
  if (!m_controller->GetServices().engineServices) {
    m_engine.reset(new CTQ7CommonUiEngineServices(m_controller, m_manager, m_maps.get()));
    TNavInstructionsServices wired = m_controller->GetServices();
    wired.engineServices = m_engine.get();
    m_controller->SetServices(wired);
  }

  // The map screens' taps, view and route copies act on the engine's map
  // services (a host's own operations stay).
  if (!m_controller->GetServices().mapOperations) {
    m_mapOperations.reset(new CTQ7CommonUiMapOperations());
    TNavInstructionsServices wired = m_controller->GetServices();
    wired.mapOperations = m_mapOperations.get();
    m_controller->SetServices(wired);
  }

  for (int32 kind = 0; kind < kAlarmKinds; ++kind)
    m_alarms[kind].reset(new tq7Api::UiAlarms(this, kind, AlarmFlags(kind)));
  // The alarms follow the stored warnings.
  // (The store in use, when one started; none is made here.)
  if (auto* settings = dynamic_cast<tq7CommonUi::CTQ7CommonUiSettings*>(GetCommonUiSettingsStore()))
    settings->ApplyWarnings();

  m_sound.reset(new tq7Api::UiSoundPlayer());
  m_sound->SetListener(m_controller);
  ok = m_sound->Initialize() && ok;
  // The controller's sounds, spoken texts and UI volume go through it; the
  // alarms it shows play their kinds' warning sounds (the stored settings'
  // first values) through it.
  m_controller->SetUiSoundPlayer(m_sound.get());
  UiAlarmsManager& shown = m_controller->GetAlarms();
  for (int32 kind : {int32(eUATSafety), int32(eUATOther)})
    if (shown.GetAlarm(kind).sound.IsEmpty()) shown.SetSound(kind, DataFile(kLandmarkAlarmSound).GetString());
  if (shown.GetAlarm(eUATSpeeding).sound.IsEmpty()) shown.SetSound(eUATSpeeding, kSpeedAlarmSound);

  m_screenshots.reset(new CTQ7MapScreenshotsHelper());
  ok = m_screenshots->OpenRequestFile() == 0 && ok;
  // The controller's screenshots client: the host's map service with its
  // GL view reaches it through SetScreenshotsMapService.
  m_controller->SetScreenshotHelper(m_screenshots.get());

  m_search.reset(new CTQ7CommonUiSearch(m_manager, &m_searchHost));
  ok = m_search->Initialize() && ok;

  // The position service over the running engine (a host's own stays):
  // the demonstration log of the data root wins over the host's source; the
  // controller's position listener hears every fix, and the last known
  // position comes back from the host.
  if (!m_controller->GetPositionService()) {
    tq7PWString folder;
    tq7PSystem::GetAppResBasePath(folder, tq7PSystem::ertRootB, true);
    m_position.reset(new CTQ7CommonUiPositionService(m_manager, tq7PAString(folder).GetString(),
                                                     m_controller->GetPositionListener()));
    TNavInstructionsServices wired = m_controller->GetServices();
    wired.position = m_position.get();
    m_controller->SetServices(wired);
    ok = m_position->GetEnginePositionService() != nullptr && ok;
  }
  if (m_position) {
    // The listener passes the fixes on to the host's UI listener (one the
    // host registers after the start too: it has none of its own) and
    // centres the shown map at the first one when the controller's settings
    // store says this is the first run.
    if (CTQ7CommonUiPositionListener* heard = m_controller->GetPositionListener()) {
      if (!heard->GetMapService()) heard->SetMapService(m_controller->GetCurrentMapService());
      // (Over a restarted engine the store opens its file again first.)
      CTQ7CommonUiSettings* settings = m_controller->GetSettings();
      if (settings && !settings->IsInitialized()) settings->Initialize();
      ok = heard->Initialize(settings) && ok;
    }
    m_position->LoadLastKnownPosition(m_controller->GetUiListener());
  }

  // Installed-map changes of the engine, and the controller's map-list changes.
  m_manager->SetInstalledMapsListener(this);
  m_controller->AddMapListListener(this);
  m_listening = true;
  m_initialized = true;
  return ok;
}

void CTQ7CommonUiOwnedServices::OnEnterBackground() {
  if (m_search) CTQ7CommonUiSearch::CancelAllSearches();
}

void CTQ7CommonUiOwnedServices::OnAvailableMapsChanged() {
  if (m_maps) m_maps->OnAvailableMapsChanged();
  if (m_search) m_search->MapListChanged();
}

void CTQ7CommonUiOwnedServices::OnInstalledMapsReloaded() {
  if (m_controller) m_controller->OnAvailableMapsChanged();
}

void CTQ7CommonUiOwnedServices::MapListChanged() {
  if (m_controller) m_controller->OnMapListChanged(0);
}

void CTQ7CommonUiOwnedServices::OnMapListChanged(int32 code) {
  (void)code;
  if (!m_search) return;
  m_search->MapListChanged();
}

bool CTQ7CommonUiOwnedServices::IsNavigating() {
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller ? m_controller->GetNavigation() : nullptr;
  return navigation && navigation->IsNavigating(false);
}

int32 CTQ7CommonUiOwnedServices::PlayInstruction(int32 number) {
  CSceneMgr* scene = RunningScene();
  CNavigationService* guidance = scene ? scene->GetNavigationService() : nullptr;
  const tq7Api::ISound* sound = guidance ? guidance->GetInstructionSound(number) : nullptr;
  if (!sound || !m_sound || (m_controller && m_controller->IsMuted())) return -4;
  if (guidance->GetInstructionPlayer() != this) guidance->SetInstructionPlayer(this);
  m_pGuidance = guidance;
  return m_sound->Play(*sound, false, false);
}

void CTQ7CommonUiOwnedServices::DisplayAlarm(int32 type, const tq7Api::ILandmark* landmark, int32 visible,
                                             int32 changed, float value, int32 last) {
  if (!m_controller) return;
  const tq7PWString name = landmark ? Wide(landmark->GetName()) : tq7PWString();
  m_controller->GetAlarms().DisplayAlarm(type, name, visible != 0, changed != 0, value, last != 0);
}

bool CTQ7CommonUiOwnedServices::IsGuidingOrSimulating(int32 arg) {
  (void)arg;
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller ? m_controller->GetNavigation() : nullptr;
  return navigation && (navigation->IsNavigating(false) || navigation->IsSimulating(false));
}

bool CTQ7CommonUiOwnedServices::HasUsablePositionInForeground() {
  CSceneMgr* scene = RunningScene();
  if (!scene || !scene->GetNavigationSys().HasUsablePosition()) return false;
  return !(m_controller && m_controller->IsInBackground());
}

void CTQ7CommonUiOwnedServices::Shutdown() {
  // Listeners go back where they were registered, while the engine lives.
  if (m_listening) {
    CSceneMgr* scene = RunningScene();
    if (m_manager && scene && scene->GetInstalledMapsListener() == this) m_manager->SetInstalledMapsListener(nullptr);
    if (m_controller) m_controller->RemoveMapListListener(this);
    m_listening = false;
  }
  // Guidance no longer asks this object whether it plays.
  if (m_pGuidance) {
    CSceneMgr* scene = RunningScene();
    if (scene && scene->GetNavigationService() == m_pGuidance && m_pGuidance->GetInstructionPlayer() == this)
      m_pGuidance->SetInstructionPlayer(nullptr);
    m_pGuidance = nullptr;
  }
  // The position service goes first: its replay thread ends, the engine
  // position service is given back while the engine lives.
  Unwire(m_controller, &TNavInstructionsServices::position, m_position.get());
  m_position.reset();
  Unwire(m_controller, &TNavInstructionsServices::engineSettings, m_voiceSettings.get());
  m_voiceSettings.reset();
  for (auto hook : g_releaseHooks)
    if (hook) hook();
  if (m_search) {
    m_search->Uninitialize();
    m_search.reset();
    CTQ7CommonUiSearch::ReleaseSharedSearchState();
  }
  if (m_screenshots && m_controller && m_controller->GetScreenshotHelper() == m_screenshots.get())
    m_controller->SetScreenshotHelper(nullptr);
  m_screenshots.reset();
  if (m_sound && m_controller && m_controller->GetUiSoundPlayer() == m_sound.get())
    m_controller->SetUiSoundPlayer(nullptr);
  if (m_sound) m_sound->Uninitialize();
  m_sound.reset();
  for (auto& alarm : m_alarms) alarm.reset();
  if (m_maps) m_maps->SetOnlineHelper(nullptr);
  m_online.reset();
  Unwire(m_controller, &TNavInstructionsServices::mapOperations, m_mapOperations.get());
  m_mapOperations.reset();
  Unwire(m_controller, &TNavInstructionsServices::engineServices, m_engine.get());
  m_engine.reset();
  if (m_maps) {
    m_maps->CloseMapsCatalog();
    m_maps->Uninitialize();
    m_maps->SetMapListObserver(nullptr);
    m_maps->SetContentManager(nullptr);
  }
  // The call runner's active request is cancelled, its queued calls end.
  if (m_initialized) AsyncCallRunner::Destroy();
  m_maps.reset();
  // Steps still waiting for their timer (a download resume begun at the
  // start, a catalogue request just cancelled) would outlive what they
  // work on.
  if (m_initialized) AsyncOpGroup::DestroyStartedGroups();
  if (m_ownsDownloads) ExtrasDownloadManager::Release();
  m_ownsDownloads = false;
  // The engine's online data goes back to its earlier listener.
  if (m_offboardSet && m_manager)
    if (tq7Api::ICommonSettings* settings = m_manager->GetCommonSettings()) {
      auto* impl = static_cast<CCommonSettingsImpl*>(settings);
      if (m_controller && impl->GetOffboardListener() == m_controller->GetOffboardListenerFace())
        settings->SetOffboardListener(m_offboardBefore);
    }
  m_offboardSet = false;
  m_offboardBefore = nullptr;
  if (m_controller && m_controller->GetNetworkProvider() == GetNetworkProvider())
    m_controller->SetNetworkProvider(nullptr);
  m_hostProvider = nullptr;
  // The engine no longer listens to a provider that goes.
  if (m_provider && m_manager)
    if (tq7Api::ICommonSettings* settings = m_manager->GetCommonSettings())
      if (settings->GetNetworkProvider() == m_provider.get()) settings->SetNetworkProvider(nullptr);
  m_provider.reset();
  m_manager = nullptr;
  m_initialized = false;
}

}  // namespace tq7CommonUi
