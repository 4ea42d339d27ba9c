#include "Engine/TQ7CommonUi/TQ7CommonUiEngineInitializer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"

#include "Engine/TQ7CommonUi/NavScreenScene.h"

#include <CommonSettings.h>

#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Platform/Files/FileUtils.h"
#include "Engine/TQ7CommonUi/mvc/alerts/ControllerAlertsHost.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"

namespace {

tq7PWString Wide(const tq7Api::IString& text) {
  return text.GetBuffer() ? tq7PWString(text.GetBuffer()) : tq7PWString();
}

}  // namespace

void CTQ7CommonUiEngineInitializer::SetCommonSettingsText(const tq7Api::IString* text) {
  if (!text) return;
  m_commonSettingsText.Assign(*text);
  CTQ7CommonUiUtil::Get()->SetCommonSettingsText(*text);
}

void CTQ7CommonUiEngineInitializer::SetManufacturer(const tq7Api::IString* text) {
  if (text) CTQ7CommonUiUtil::Get()->SetManufacturer(*text);
}

void CTQ7CommonUiEngineInitializer::SetSettingsFilePrefix(const tq7Api::IString* prefix) {
  if (!prefix) {
    CTQ7CommonUiSettings::SetSettingsFilePrefix(nullptr);
    return;
  }
  const tq7PAString narrow(Wide(*prefix));
  CTQ7CommonUiSettings::SetSettingsFilePrefix(narrow.GetString());
}

void CTQ7CommonUiEngineInitializer::SetDecimalSeparator(const tq7Api::IString* text) {
  if (!text) return;
  m_decimalSeparator.Assign(*text);
  CTQ7CommonUiUtil::Get()->SetDecimalSeparator(*text);
}

void CTQ7CommonUiEngineInitializer::SetGroupingSeparator(const tq7Api::IString* text) {
  if (!text) return;
  m_groupingSeparator.Assign(*text);
  CTQ7CommonUiUtil::Get()->SetGroupingSeparator(*text);
}

void CTQ7CommonUiEngineInitializer::SetConnectionLossNotice(bool on) {
  CTQ7CommonUiUtil::Get()->SetConnectionLossNotice(on);
}

void CTQ7CommonUiEngineInitializer::SetDebugMode(bool on) { CTQ7CommonUiUtil::Get()->SetDebugFlag(on); }

int CTQ7CommonUiEngineInitializer::CreateServicesManager() {
  m_state = eCreating;
  // A path not given is handed over as none: the engine takes an empty text
  // for a folder (the root) and finds no resources there.
  return tq7Api::IServicesManager::CreateServicesManager(
      m_appId, m_hostTimer, this, false, m_useHardware, m_appVariant, IsEmpty(m_phoneDataPath) ? nullptr : &m_phoneDataPath,
      IsEmpty(m_mmcDataPath) ? nullptr : &m_mmcDataPath, m_savePolicy, &m_imei, m_apiCallLogger);
}

int CTQ7CommonUiEngineInitializer::Start(bool allowConfirmation) {
  m_allowConfirmation = allowConfirmation;
  if (IsEmpty(m_phoneDataPath) && IsEmpty(m_mmcDataPath)) return -15;
  if (IsEmpty(m_imei)) return -15;
  CTQ7CommonUiUtil::Get()->SetFirstLanguage(true);
  m_mapServiceResult = 0;
  m_lastResult = 0;
  m_state = eIdle;
  m_downloadDone = false;
  if (tq7Api::IServicesManager::ServicesManager(false)) {
    // (The first map service goes with the engine.)
    m_mapService = nullptr;
    ReleaseEngine();
  }
  const int r = CreateServicesManager();
  int result;
  if (r == -36 && m_allowConfirmation && !m_downloadDone) {
    if (!m_initListener) {
      m_state = eIdle;
      result = -15;
    } else {
      m_state = eAwaitingDownloadAnswer;
      m_initListener->OnResourcesDownloadConfirmation(this);
      result = 0;
    }
  } else {
    result = FinishStart(r);
  }
  if (r == 0) HookController();
  return result;
}

void CTQ7CommonUiEngineInitializer::ArmHostTimer() {
  if (!m_hostTimer) return;
  m_hostTimer->StartTimer(5);
  m_hostTimer->RegisterListener(this);
}

int CTQ7CommonUiEngineInitializer::FinishStart(int r) {
  m_lastResult = r;
  if (r != 0) {
    m_state = eFailurePending;
    ArmHostTimer();
    return 0;
  }
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(true);
  tq7Api::ICommonSettings* settings = manager ? manager->GetCommonSettings() : nullptr;
  if (settings) settings->SetHostValue(m_platformOption);

  m_mapService = nullptr;
  m_mapServiceResult = manager ? manager->Produce(m_mapService, m_mapServiceListener) : -14;
  if (m_mapServiceResult != 0) {
    if (m_mapService && manager) manager->Release(m_mapService);
    m_mapService = nullptr;
    m_lastResult = m_mapServiceResult;
    if (m_mapServiceResult == -36 && m_allowConfirmation && !m_downloadDone) {
      m_state = eConfirmationPending;
      ArmHostTimer();
      return 0;
    }
    m_state = eIdle;
  } else {
    m_state = eIdle;
    m_lastResult = 0;
    ApplyTexts();
  }
  if (m_initListener) m_initListener->OnInitFinished(m_lastResult);
  return m_lastResult;
}

void CTQ7CommonUiEngineInitializer::ApplyTexts() {
  if (!IsEmpty(m_decimalSeparator) && !IsEmpty(m_groupingSeparator) && CStaticData::Exists()) {
    CSceneMgr* scene = CStaticData::GetSceneMgr();
    CNavigationService* navigation = scene ? scene->GetNavigationService() : nullptr;
    if (navigation) {
      const tq7PAString decimal(Wide(m_decimalSeparator)), grouping(Wide(m_groupingSeparator));
      navigation->SetNumberSeparators(decimal.GetString(), grouping.GetString());
    }
  }
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(true);
  tq7Api::ICommonSettings* settings = manager ? manager->GetCommonSettings() : nullptr;
  if (settings) {
    if (!IsEmpty(m_productName)) settings->SetProductName(m_productName);
    CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
    settings->SetHostText1(util->GetManufacturer());
    settings->SetHostText2(util->GetCommonSettingsText());
  }
  if (!IsEmpty(m_rendererText) && CNavInstructionsRenderer::HasInstance())
    CNavInstructionsRenderer::GetInstance()->SetRendererText(Wide(m_rendererText));
}

namespace {
tq7Api::INavigationQuestions*& NavigationQuestions() {
  static tq7Api::INavigationQuestions* questions = nullptr;
  return questions;
}
}  // namespace

void CTQ7CommonUiEngineInitializer::SetNavigationQuestions(tq7Api::INavigationQuestions* questions) {
  tq7Api::INavigationQuestions* before = NavigationQuestions();
  NavigationQuestions() = questions;
  if (!CNavInstructionsRenderer::HasInstance()) return;
  auto* navigation =
      dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(CNavInstructionsRenderer::GetInstance()->GetNavigation());
  if (!navigation) return;
  // (Questions another put to the control stay.)
  if (!navigation->GetQuestions() || navigation->GetQuestions() == before) navigation->SetQuestions(questions);
}

tq7Api::INavigationQuestions* CTQ7CommonUiEngineInitializer::GetNavigationQuestions() { return NavigationQuestions(); }

void CTQ7CommonUiEngineInitializer::HookController() {
  if (!CStaticData::Exists()) return;
  CNavInstructionsRenderer* controller =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  if (scene) scene->SetNavInstructions(controller);
  // The controller's scene side over this engine's scene, which also makes
  // the common UI's layout renderer and navigation layout for it (a scene
  // side the host wired stays).
  if (controller && scene && !controller->GetServices().scene) {
    if (m_navScene) m_navScene->Forget();
    delete m_navScene;
    m_navScene = new CTQ7CommonUiNavScene(*scene);
    TNavInstructionsServices services = controller->GetServices();
    services.scene = m_navScene;
    controller->SetServices(services);
    m_navScene->Connect(controller);
  }
  // (A null observer would be called on every context reset: only a
  // controller is registered.)
  IEngineRenderer* renderer = CStaticData::GetRenderer();
  if (renderer && controller) renderer->RegisterObserver(controller);
  // The common-UI services the controller owns from now on, started over
  // the running engine (given back before the engine's services go).
  if (controller && !controller->GetOwnedServices()) {
    auto* owned = new tq7CommonUi::CTQ7CommonUiOwnedServices(controller);
    controller->AdoptOwnedServices(owned);
    if (!owned->Initialize())
      TQ7_LOG(TQ7_LOG_WARNING, "CTQ7CommonUiEngineInitializer::HookController() - owned services incomplete");
  }
  // The controller's settings store, opened over this engine's settings
  // service (after a restart, again: the last engine's close closed it),
  // once the common-UI services it acts on exist.
  if (controller) {
    CTQ7CommonUiSettings* store = controller->GetSettings();
    if (store && !store->IsInitialized()) store->Initialize();
    // (Once open it is again the store the settings screens act on.)
    controller->GetSettings();
  }
  // The cloud synchronisation keeps its copies of the stores under the
  // application's data, in "Cloud/" (a host that keeps them elsewhere names
  // its folder before the start).
  if (controller && controller->GetCloudFolder().IsEmpty()) {
    tq7PWString folder;
    tq7PSystem::GetAppResBasePath(folder, tq7PSystem::ertRootA, false);
    tq7PFiles::AppendPath(folder, u"Cloud/");
    controller->SetCloudFolder(folder);
  }
  // The controller's navigation control, initialized over the running
  // services manager.
  if (controller && !controller->GetNavigation()) {
    if (!m_navigation) m_navigation = new tq7Api::CTQ7CommonUiNavigation();
    if (m_navigation) controller->SetNavigation(m_navigation);
  }
  // (After a restart: over the new engine's services.)
  if (controller && m_navigation && controller->GetNavigation() == m_navigation) m_navigation->Initialize();
  if (m_navigation && !m_navigation->GetQuestions()) m_navigation->SetQuestions(NavigationQuestions());
  // The alerts talk to the controller from the start (unless the host
  // installed its own), so an area event before any menu screen is
  // registered reaches its stores and listeners.
  if (controller) mvc::UseControllerAlertsHost();
}

void CTQ7CommonUiEngineInitializer::ReleaseEngine() {
  // The navigation control gives back what it holds of the engine first;
  // the next hook initialises it over the new one.
  if (m_navigation) m_navigation->Release();
  // The controller's landmark stores hold the engine's stores: they close
  // before the engine goes and open again over the next one.
  if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->CloseStores();
  tq7Api::IServicesManager::ReleaseServicesManager();
}

CTQ7CommonUiEngineInitializer::~CTQ7CommonUiEngineInitializer() {
  // The controller's common-UI services, stores and settings were opened
  // over the running engine by this initializer's hook: with its scene side
  // gone the engine's close no longer reaches the controller, so they are
  // given back now, while the engine's services still exist.
  CNavInstructionsRenderer* controller =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  const bool engineRuns = CStaticData::Exists() && CStaticData::GetServicesManager();
  bool closed = false;
  if (m_navScene && controller && engineRuns && controller->GetServices().scene == m_navScene) {
    controller->OnServicesClosing();
    closed = true;
  }
  if (m_navScene) {
    if (controller) controller->ForgetScene(m_navScene);
    // (The scene may be gone already: it is not touched.)
    m_navScene->Forget();
    delete m_navScene;
    m_navScene = nullptr;
  }
  // A controller the engine's close does not reach (one made after the
  // start, or whose scene side went above) may still hold this engine in
  // its settings and landmark stores, which it opened over the running
  // services manager: they write their files and let go of it now, while
  // it exists, and open again over the next engine.
  if (controller && engineRuns && !closed) {
    CSceneMgr* scene = CStaticData::GetSceneMgr();
    if (!scene || scene->GetNavInstructions() != controller) controller->CloseStores();
  }
  if (!m_navigation) return;
  if (CNavInstructionsRenderer::HasInstance() &&
      CNavInstructionsRenderer::GetInstance()->GetNavigation() == m_navigation)
    CNavInstructionsRenderer::GetInstance()->SetNavigation(nullptr);
  m_navigation->Release();
  delete m_navigation;
}

void CTQ7CommonUiEngineInitializer::OnTimer() {
  if (m_ownTimerActive && m_engineTimerListener) {
    m_engineTimerListener->OnTimer();
    return;
  }
  if (m_hostTimer) m_hostTimer->UnregisterListener(this);
  switch (m_state) {
    case eConfirmationPending:
      ReleaseEngine();
      if (m_initListener) {
        m_state = eAwaitingDownloadAnswer;
        m_initListener->OnResourcesDownloadConfirmation(this);
      }
      break;
    case eFailurePending:
      if (m_initListener) m_initListener->OnInitFinished(m_lastResult);
      break;
    case eDownloading: {
      const int r = CreateServicesManager();
      FinishStart(r);
      if (r == 0) HookController();
      break;
    }
    default:
      break;
  }
}

void CTQ7CommonUiEngineInitializer::OnConfirmation(int answer) {
  // Answers count only while a question is open: a late or repeated answer
  // must not report a failure over an engine that runs.
  if (m_state != eAwaitingDownloadAnswer && m_state != eAwaitingNetworkAnswer) {
    TQ7_LOG(TQ7_LOG_WARNING, "CTQ7CommonUiEngineInitializer::OnConfirmation(%d) - no question open, ignored", answer);
    return;
  }
  if (answer != 1) {
    if (m_initListener) m_initListener->OnInitFinished(m_state == eAwaitingNetworkAnswer ? -36 : -3);
    return;
  }
  if (m_state == eAwaitingDownloadAnswer) {
    m_state = eAwaitingNetworkAnswer;
    if (m_initListener) m_initListener->OnStartupNetworkConnectionRequest(this);
    return;
  }
  m_state = eDownloading;
  NotifyStart(true);
  NotifyComplete(-24, nullptr);
}

void CTQ7CommonUiEngineInitializer::NotifyStart(bool value) {
  if (m_initListener && m_state == eDownloading) m_initListener->OnResourcesDownloadStarted(value);
}

void CTQ7CommonUiEngineInitializer::NotifyProgress(int value) {
  if (!m_initListener || m_state != eDownloading || value == m_lastProgress) return;
  m_initListener->OnResourcesDownloadProgress(value);
  m_lastProgress = value;
}

void CTQ7CommonUiEngineInitializer::NotifyComplete(int code, const tq7Api::IString*) {
  m_lastResult = code;
  if (m_state != eDownloading) return;
  m_downloadDone = true;
  if (m_initListener) m_initListener->OnResourcesDownloadFinished(code);
  if (code != 0) m_state = eFailurePending;
  ArmHostTimer();
}

void CTQ7CommonUiEngineInitializer::RegisterListener(tq7Api::ITimerListener* listener) {
  ArmHostTimer();
  m_engineTimerListener = listener;
}

void CTQ7CommonUiEngineInitializer::UnregisterListener(tq7Api::ITimerListener*) { m_engineTimerListener = nullptr; }

int CTQ7CommonUiEngineInitializer::StartTimer(int) {
  m_ownTimerActive = true;
  return 0;
}

void CTQ7CommonUiEngineInitializer::StopTimer() { m_ownTimerActive = false; }
