#include "JNIEngine.h"

#include <stdarg.h>
#include <stdlib.h>

#include <new>

#include <ApiList.h>
#include <ApiServices.h>
#include <CommonSettings.h>
#include <ServicesManager.h>

#include "ByteBuffer.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Log.h"
#include "NetworkProvider.h"
#include "OnlineListeners.h"
#include "AndroidCamera.h"
#include "CloudSync.h"
#include "Engine/Managers/AugReal.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Periphery/EngineServices.h"
#include "Platform/Startup/StaticData.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionListener.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "Engine/TQ7CommonUi/TQ7MapScreenshotsHelper.h"
#include "PositionManager.h"
#include "Sound/Prompt.h"
#include "IconsManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiStoreItemStatus.h"
#include "LinkActions.h"
#include "Icon/IconService.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "TtsPlayer.h"
#include "UITouchListener.h"
#include "Engine/TQ7CommonUi/mvc/dialog/NavigationQuestions.h"
#include "ScreenAdapter.h"
#include "ViewFactory.h"
#include "Engine/TQ7CommonUi/mvc/ApplicationController.h"
#include "Engine/TQ7CommonUi/mvc/IntentsUriController.h"
#include "Engine/TQ7CommonUi/mvc/list/ShopController.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/mvc/list/ShowMenu.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuController.h"
#include "Engine/TQ7CommonUi/mvc/settings/SettingItem.h"
#include "Engine/TQ7CommonUi/mvc/shop/ShopControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/CommonUiToolbars.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/Toolbars.h"
#include "Engine/TQ7CommonUi/mvc/web/WebView.h"
#include "Engine/ApiImpl/CommonSettings.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"

#include <fstream>
#include <string>

namespace TQ7 {
namespace {

JNIEngine* g_engine = nullptr;

std::string Utf8(const tq7Api::IString& text) {
  std::string out;
  const wchar* units = text.GetBuffer();
  for (int i = 0; units && i < text.GetLength(); ++i) {
    const unsigned u = units[i];
    if (u < 0x80) {
      out += char(u);
    } else if (u < 0x800) {
      out += char(0xC0 | (u >> 6));
      out += char(0x80 | (u & 0x3F));
    } else {
      out += char(0xE0 | (u >> 12));
      out += char(0x80 | ((u >> 6) & 0x3F));
      out += char(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// The host's online configuration (see JNIEngine.h): its services
// directory, its local-search service and the certificate file of the
// authority its HTTPS transfers trust. A missing file, or a line without a
// value, leaves the build's defaults.
void ApplyOnlineConfiguration(const tq7Api::IString* phonePath, tq7Api::IServicesManager* services) {
  if (!phonePath || !services) return;
  std::string dir = Utf8(*phonePath);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::ifstream in(dir + kOnlineConfigurationFile);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos || eq + 1 == line.size()) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "ServicesDirectory") {
      static_cast<CCommonSettingsImpl*>(services->GetCommonSettings())->SetServicesDirectory(value.c_str());
      JNI_LOG(kLogInfo, "JNIEngine::InitDone(): services directory %s", value.c_str());
    } else if (key == "LocalSearch") {
      static_cast<CCommonSettingsImpl*>(services->GetCommonSettings())->SetLocalSearchAddress(value.c_str());
      JNI_LOG(kLogInfo, "JNIEngine::InitDone(): local search %s", value.c_str());
    } else if (key == "CertificateAuthorities") {
      HttpEngine::SetCertificateAuthorities((value[0] == '/' ? value : dir + value).c_str());
    }
  }
}

// What the engine's own parts ask of the running services manager while
// the bridge's engine runs: its icon database (the pictures of the list
// screens' rows). No content descriptions and no route preferences are
// handed out this way (the answers without these services).
class RunningEngineServices : public tq7Api::IEngineServices {
 public:
  tq7Api::IIconDatabase* GetIconDatabase() override {
    tq7Api::CServicesManager* m = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
    return m ? m->GetIconDatabase() : nullptr;
  }
  tq7Api::IInstalledContent* GetContentManager() override { return nullptr; }
  int32 ProduceRoutePreferences(tq7Api::IRoutePreferences*& out) override {
    out = nullptr;
    return -14;
  }
  void ReleaseRoutePreferences(tq7Api::IRoutePreferences*) override {}
} g_engineServices;
pthread_t g_engineThread;
bool g_engineThreadSet = false;

int Min(int a, int b) { return a < b ? a : b; }
int Max(int a, int b) { return a > b ? a : b; }
int Abs(int a) { return a < 0 ? -a : a; }

}  // namespace

JNIEngine* JNIEngine::Instance() { return g_engine; }

tq7Api::IDebug* EngineLogSink() {
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(true);
  return manager ? static_cast<tq7Api::IDebug*>(manager->GetFeature(20091130)) : nullptr;
}

jmethodID JNIEngine::StaticMethod(JNIEnv* env, jclass cls, const char* name, const char* signature) {
  if (!env || !cls) return nullptr;
  jmethodID id = env->GetStaticMethodID(cls, name, signature);
  if (!id) {
    if (env->ExceptionCheck()) env->ExceptionClear();
    JNI_LOG(kLogError, "JNIEngine: static method %s%s was NOT found!", name, signature);
  }
  return id;
}

bool JNIEngine::ClearJavaException(JNIEnv* env, const char* where) {
  if (!env || !env->ExceptionCheck()) return false;
  env->ExceptionDescribe();
  env->ExceptionClear();
  JNI_LOG(kLogError, "%s: a Java callback threw; the exception was cleared", where);
  return true;
}

bool JNIEngine::OnEngineThread() {
  if (!g_engineThreadSet || pthread_equal(pthread_self(), g_engineThread)) return true;
  JNI_LOG(kLogError, "JNIEngine: a call into Java from a thread other than the engine's was dropped");
  return false;
}

// The controller's alert zones go to Java ("onAddAlert" and "onDeleteAlert"
// of the native class), which watches the areas.
class JNIEngine::AlertZones : public tq7Api::ITQ7AlertsListener {
 public:
  explicit AlertZones(JNIEngine* engine) : m_engine(engine) {
    JNIEnv* env = engine->m_env;
    m_add = StaticMethod(env, engine->m_class, "onAddAlert", "(DDILjava/lang/String;)V");
    m_delete = StaticMethod(env, engine->m_class, "onDeleteAlert", "(Ljava/lang/String;)V");
  }
  void OnAlertZoneAdded(double latitude, double longitude, int32 radius, const tq7PWString& id) override {
    if (!m_add) return;
    jstring text = Text(id);
    m_engine->CallStaticVoid(m_add, jdouble(latitude), jdouble(longitude), jint(radius), text);
    if (text) m_engine->m_env->DeleteLocalRef(text);
  }
  void OnAlertZoneRemoved(const tq7PWString& id) override {
    if (!m_delete) return;
    jstring text = Text(id);
    m_engine->CallStaticVoid(m_delete, text);
    if (text) m_engine->m_env->DeleteLocalRef(text);
  }

 private:
  jstring Text(const tq7PWString& id) {
    JNIEnv* env = m_engine->m_env;
    if (!env || !OnEngineThread()) return nullptr;
    return env->NewString(reinterpret_cast<const jchar*>(id.GetString()), jsize(id.GetLength()));
  }
  JNIEngine* m_engine;
  jmethodID m_add = nullptr, m_delete = nullptr;
};

// The controller's sound, status-bar and logging notices go to Java: a sound
// started or stopped ("onPlaySound"), the application's icon shown or hidden
// in the status bar, a text shown there (the controller hands its duration
// in the place of the notice's number), and the release logging switched
// (the bridge log's API-call logging follows it).
class JNIEngine::HostNotices : public tq7Api::ITQ7PlaySoundListener,
                               public tq7Api::ITQ7LocalNotificationsListener,
                               public tq7Api::ITQ7LoggingListener {
 public:
  explicit HostNotices(JNIEngine* engine) : m_engine(engine) {
    JNIEnv* env = engine->m_env;
    m_playSound = StaticMethod(env, engine->m_class, "onPlaySound", "(Z)V");
    m_showIcon = StaticMethod(env, engine->m_class, "onDisplayApplicationIconInStatusBar", "()V");
    m_hideIcon = StaticMethod(env, engine->m_class, "onHideApplicationIconInStatusBar", "()V");
    m_showText = StaticMethod(env, engine->m_class, "onDisplayTextNotificationInStatusBar", "(Ljava/lang/String;I)V");
    m_releaseLogging = StaticMethod(env, engine->m_class, "onEnableLoggingInReleaseMode", "(Z)V");
  }
  void OnReleaseLogging(bool on) override {
    Log::Instance().SwitchApiCallLogging(on);
    m_engine->CallStaticVoid(m_releaseLogging, jboolean(on ? JNI_TRUE : JNI_FALSE));
  }
  void OnPlaySoundStarted() override { m_engine->CallStaticVoid(m_playSound, jboolean(JNI_TRUE)); }
  void OnPlaySoundFinished() override { m_engine->CallStaticVoid(m_playSound, jboolean(JNI_FALSE)); }
  void OnNotificationsChanged() override { m_engine->CallStaticVoid(m_showIcon); }
  void OnNotificationsCleared() override { m_engine->CallStaticVoid(m_hideIcon); }
  void OnNotification(int32 duration, int32, const tq7PWString& text) override {
    if (!m_showText || !OnEngineThread()) return;
    JNIEnv* env = m_engine->m_env;
    jstring t = env ? env->NewString(reinterpret_cast<const jchar*>(text.GetString()), jsize(text.GetLength()))
                    : nullptr;
    m_engine->CallStaticVoid(m_showText, t, jint(duration));
    if (t) env->DeleteLocalRef(t);
  }

 private:
  JNIEngine* m_engine;
  jmethodID m_playSound = nullptr, m_showIcon = nullptr, m_hideIcon = nullptr, m_showText = nullptr,
            m_releaseLogging = nullptr;
};

JNIEngine::JNIEngine(JavaVM* vm, JNIEnv* env, jclass nativeClass)
    : m_vm(vm), m_env(env), m_class(env && nativeClass ? static_cast<jclass>(env->NewGlobalRef(nativeClass)) : nullptr) {
  g_engine = this;
  g_engineThread = pthread_self();
  g_engineThreadSet = true;
  m_onMapContentUpdated = StaticMethod(env, m_class, "OnMapContentUpdated", "(Z)V");
  m_onUpdateTimeInterval = StaticMethod(env, m_class, "onUpdateTimeInterval", "(I)V");
  m_onEngineInitFinished = StaticMethod(env, m_class, "OnEngineInitFinished", "(I)V");
  (void)m_vm;
}

JNIEngine::~JNIEngine() {
  JNI_LOG(kLogInfo, "Engine is destroyed!");
  m_intervalChanged = false;
  delete m_phonePath;
  delete m_cardPath;
  delete m_proxyServer;
  delete m_contentServer;
  // (No sound player was produced before start-up finished.) The engine's
  // log goes with the services manager: the bridge log leaves engine mode
  // first, also when a second start replaces this engine.
  if (m_servicesManager) Log::Instance().SetEngineMode(false, nullptr);
  if (TQ7GetEngineServices() == &g_engineServices) TQ7SetEngineServices(nullptr);
  if (m_connectionListener) {
    CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
    HTTPOffboard* offboard = engine ? engine->GetOffboard() : nullptr;
    if (offboard && offboard->statusListener == m_connectionListener) offboard->statusListener = nullptr;
  }
  delete m_connectionListener;
  m_connectionListener = nullptr;
  delete m_onlineListener;
  m_onlineListener = nullptr;
  // The controller's online helper lets go of the observer before it goes.
  if (m_webLbsHelper && CNavInstructionsRenderer::HasInstance() &&
      CNavInstructionsRenderer::GetInstance()->GetOnlineHelper() == m_webLbsHelper)
    m_webLbsHelper->SetObserver(nullptr);
  m_webLbsHelper = nullptr;
  delete m_webLbsObserver;
  m_webLbsObserver = nullptr;
  // The network provider leaves the common settings before it goes.
  delete m_networkProvider;
  m_networkProvider = nullptr;
  if (m_commonUiNetwork) {
    // The shop listens to this provider: it goes first.
    ShopController::releaseInstance();
    tq7Api::ICommonSettings* settings = m_servicesManager ? m_servicesManager->GetCommonSettings() : nullptr;
    if (settings && settings->GetNetworkProvider() == m_commonUiNetwork) settings->SetNetworkProvider(nullptr);
    if (CNavInstructionsRenderer::HasInstance() &&
        CNavInstructionsRenderer::GetInstance()->GetNetworkProvider() == m_commonUiNetwork)
      CNavInstructionsRenderer::GetInstance()->SetNetworkProvider(nullptr);
    delete m_commonUiNetwork;
    m_commonUiNetwork = nullptr;
  }
  // The Java-fed sources leave the engine's services before they go.
  delete m_positionManager;
  m_positionManager = nullptr;
  if (m_soundService) m_servicesManager->Release(m_soundService);
  m_soundService = nullptr;
  if (CNavInstructionsRenderer::HasInstance()) {
    CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
    if (m_ttsLanguages && controller->GetTtsPlayer() == m_ttsLanguages) controller->SetTtsPlayer(nullptr);
    if (m_ttsPlayer) controller->ForgetSoundPlayer(m_ttsPlayer);
  }
  if (m_cameraManager) {
    if (CStaticData::Exists())
      if (CSceneMgr* scene = CStaticData::GetSceneMgr())
        if (CAugReal* ar = scene->GetAugReal())
          if (ar->GetCamera() == m_cameraManager->GetCamera()) ar->SetCamera(nullptr);
    delete m_cameraManager;
    m_cameraManager = nullptr;
  }
  if (m_hostListener && CNavInstructionsRenderer::HasInstance() &&
      CNavInstructionsRenderer::GetInstance()->GetHostListener() == m_hostListener)
    CNavInstructionsRenderer::GetInstance()->SetCommonUiListener(nullptr);
  delete m_hostListener;
  m_hostListener = nullptr;
  if (m_uiListener && CNavInstructionsRenderer::HasInstance() &&
      CNavInstructionsRenderer::GetInstance()->GetUiListener() == m_uiListener)
    CNavInstructionsRenderer::GetInstance()->SetUiListener(nullptr);
  delete m_uiListener;
  m_uiListener = nullptr;
  delete m_iconsManager;
  m_iconsManager = nullptr;
  if (CloudSync::Instance()) {
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->SetCloudSync(nullptr);
    CloudSync::Release();
  }
  if (m_alertZones && CNavInstructionsRenderer::HasInstance())
    CNavInstructionsRenderer::GetInstance()->RemoveAlertsListener(m_alertZones);
  delete m_alertZones;
  m_alertZones = nullptr;
  if (m_hostNotices && CNavInstructionsRenderer::HasInstance()) {
    CNavInstructionsRenderer::GetInstance()->RemovePlaySoundListener(m_hostNotices);
    CNavInstructionsRenderer::GetInstance()->RemoveLocalNotificationsListener(m_hostNotices);
    CNavInstructionsRenderer::GetInstance()->RemoveLoggingListener(m_hostNotices);
  }
  delete m_hostNotices;
  m_hostNotices = nullptr;
  ApplicationController::destroyInstance();
  mvc::ForgetNavigationQuestions();
  if (m_settingsAttacherListening) {
    if (CTQ7CommonUiAugRealController::HasInstance())
      CTQ7CommonUiAugRealController::GetInstance()->RemoveListener(&m_settingsAttacher);
    m_settingsAttacherListening = false;
  }
  if (m_uiSettings) {
    // The controller's store stays with the controller; it writes its file
    // and lets go of the engine's services before they go.
    if (CNavInstructionsRenderer::HasInstance() && CNavInstructionsRenderer::GetInstance()->GetSettings() == m_uiSettings) {
      m_uiSettings->AttachMapService(nullptr);
      m_uiSettings->Uninitialize();
    }
    m_uiSettings = nullptr;
  }
  mvc::IntentsUriControllerImpl::releaseInstance();
  if (m_linkActions && mvc::GetIntentActions() == m_linkActions) mvc::SetIntentActions(nullptr);
  delete m_linkActions;
  m_linkActions = nullptr;
  mvc::ToolbarsControllerImpl::destroyInstance();
  if (mvc::GetToolbarServices() == &mvc::CommonUiToolbarServices::Instance()) mvc::SetToolbarServices(nullptr);
  if (mvc::GetViewFactory() == &ViewFactory::Instance()) mvc::SetViewFactory(nullptr);
  // The map views release their services and contexts first.
  if (m_screenAttached && CTQ7CommonUiAugRealController::HasInstance()) CTQ7CommonUiAugRealController::DestroyInstance();
  // The initializer goes after everything above that uses the controller's
  // common-UI services: with it they are given back, then the engine goes.
  if (m_initializer) m_initializer->Release();
  m_initializer = nullptr;
  delete m_initListener;
  m_initListener = nullptr;
  // The screen controller ends with the engine session: it gives back what
  // it holds of the engine (route instructions, stores, settings, icon
  // database) while the engine's services still exist, and the next start
  // makes a new one.
  if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
  // The speech player goes after the controller's sound player that plays
  // through it.
  if (tq7Api::Audio::Prompt* prompt = tq7Api::Audio::GetEnginePrompt())
    if (m_ttsPlayer && prompt->GetTtsPlayer() == m_ttsPlayer) prompt->SetTtsPlayer(nullptr);
  delete m_ttsLanguages;
  m_ttsLanguages = nullptr;
  delete m_ttsPlayer;
  m_ttsPlayer = nullptr;
  tq7Api::IServicesManager::ReleaseServicesManager();
  m_servicesManager = nullptr;
  if (tq7Api::IServicesManager::GetHostGLContext() == m_hostContext) tq7Api::IServicesManager::SetHostGLContext(nullptr);
  delete m_hostContext;
  delete m_screen;
  if (m_env && m_class) m_env->DeleteGlobalRef(m_class);
  if (g_engine == this) g_engine = nullptr;
}

void JNIEngine::CallStaticVoid(jmethodID method, ...) {
  if (!method || !m_env || !m_class || !OnEngineThread()) return;
  va_list args;
  va_start(args, method);
  m_env->CallStaticVoidMethodV(m_class, method, args);
  va_end(args);
  ClearJavaException(m_env, "JNIEngine");
}

void JNIEngine::Init(const StartParameters& p) {
  m_glContextParameter = p.glContextParameter;
  delete m_phonePath;
  delete m_cardPath;
  delete m_proxyServer;
  delete m_contentServer;
  m_phonePath = p.phonePath ? new tq7Api::TString(*p.phonePath) : nullptr;
  m_cardPath = p.cardPath ? new tq7Api::TString(*p.cardPath) : nullptr;
  m_savePolicy = m_phonePath && m_cardPath ? 3 : m_phonePath ? 0 : 1;
  m_proxyServer = p.proxyServer ? new tq7Api::TString(*p.proxyServer) : nullptr;
  m_contentServer = p.contentServer ? new tq7Api::TString(*p.contentServer) : nullptr;
  m_servicesManager = nullptr;
  m_timerActive = false;
  m_timerListener = nullptr;
  m_mapContentReported = false;
  m_startFinishedReported = false;
  if (!m_initListener) m_initListener = new InitListener(this);

  if (!m_initializer) {
    if (tq7Api::ITQ7CommonUiUtil* util = tq7Api::ITQ7CommonUiUtil::Instance()) util->CreateEngineInitializer(&m_initializer);
  }
  if (!m_initializer) {
    JNI_LOG(kLogError, "star-up; Could not produce initializer");
    return;
  }

  Log::Instance().SwitchApiCallLogging(p.releaseLogging);
  if (m_initializer->IsApiCallLoggingEnabled()) Log::Instance().FileLogger().SetSecondFlag(true);

  // The engine draws on the GL context Java owns.
  if (!m_hostContext) {
    m_hostContextWrapped = CreateGLContext(0, 0, m_surfaceWidth, m_surfaceHeight);
    m_hostContext = new OpenGLContextDecorator(Screen(), m_hostContextWrapped, false);
  }
  tq7Api::IServicesManager::SetHostGLContext(m_hostContext);

  tq7Api::ITQ7CommonUiEngineInitializer& init = *m_initializer;
  init.SetDebugMode(p.releaseLogging);
  init.SetApiCallLogger(&Log::Instance().FileLogger());
  init.SetAppId(0);
  init.SetAppVariant(unsigned(p.appVariant));
  init.SetImei(p.imei);
  tq7Api::ITQ7CommonUiInitListener* listener = m_initListener;
  init.SetInitListener(listener);
  init.SetMmcDataPath(m_cardPath);
  init.SetPhoneDataPath(m_phonePath ? m_phonePath : m_cardPath);
  init.SetReservedOption(true);
  init.SetDataSavePolicy(tq7Api::IServicesManager::TDataSavePolicy(m_savePolicy));
  init.SetTimerService(this);
  init.SetMapServiceListener(this);
  init.SetManufacturer(p.texts[0]);
  init.SetCommonSettingsText(p.texts[1]);
  init.SetDecimalSeparator(p.texts[2]);
  init.SetGroupingSeparator(p.texts[3]);
  init.SetConnectionLossNotice(p.utilityFlag);
  const tq7Api::TString product("Velmora");
  init.SetProductName(&product);

  // The common UI's top-level controller exists before the start hooks it
  // up to the engine (its own services: the content manager with the
  // shop's login, the maps manager; the UI listener set once started).
  CNavInstructionsRenderer::GetInstance();
  // The navigation control the start makes puts its questions and messages
  // as the application's dialogs (its data-connection question goes to
  // Java's UI listener).
  mvc::UseNavigationQuestions();
  const int result = init.Start(p.allowConfirmation);
  if (result != 0) {
    JNI_LOG(kLogError, "JNIEngine::Init(): start-up; could not create services manager err = %d", result);
    // (A refusal of Start itself reaches no listener: Java hears of it here,
    // so that it does not wait for ever.)
    OnInitFinished(result);
  }
}

void JNIEngine::ConfirmCommonUIOperation(int id, int answer) {
  m_listenersMap.onConfirmation(id, answer);
}

void JNIEngine::NotifyComplete(int result, const tq7Api::IString*) { JNI_LOG(kLogInfo, "NotifyComplete %i", result); }

void JNIEngine::OnInitFinished(int result) {
  if (m_startFinishedReported) return;
  m_startFinishedReported = true;
  if (result != 0) {
    JNI_LOG(kLogError, "JNIEngine::InitListener::OnInitFinished(): engine initialization failed errno = %d", result);
  } else {
    JNI_LOG(kLogInfo, "JNIEngine::InitListener::OnInitFinished(): engine initialization successfully finished");
    const int done = InitDone();
    JNI_LOG(kLogInfo, "JNIEngine::InitListener::OnInitFinished(): m_engine->InitDone() completed, result = %d", done);
  }
  CallStaticVoid(m_onEngineInitFinished, jint(result));
}

// ---------------------------------------------------------------------------
// Start-up events and answers

JNIEngine::InitListener::InitListener(JNIEngine* engine) : m_engine(engine) {
  JNIEnv* env = engine->GetEnv();
  jclass cls = engine->GetNativeClass();
  m_confirmation = StaticMethod(env, cls, "OnResourcesDownloadConfirmation", "(I)V");
  m_networkRequest = StaticMethod(env, cls, "OnStartupNetworkConnectionRequest", "(I)V");
  m_started = StaticMethod(env, cls, "OnResourcesDownloadStarted", "(Z)V");
  m_progress = StaticMethod(env, cls, "OnResourcesDownloadProgress", "(I)V");
  m_finished = StaticMethod(env, cls, "OnResourcesDownloadFinished", "(I)V");
}

void JNIEngine::InitListener::OnResourcesDownloadConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* answer) {
  m_engine->CallStaticVoid(m_confirmation, jint(m_engine->GetListenersMap().addListener(answer)));
}

void JNIEngine::InitListener::OnStartupNetworkConnectionRequest(tq7Api::ITQ7CommonUiConfirmationListener* answer) {
  m_engine->CallStaticVoid(m_networkRequest, jint(m_engine->GetListenersMap().addListener(answer)));
}

void JNIEngine::InitListener::OnResourcesDownloadStarted(bool started) {
  m_engine->CallStaticVoid(m_started, jboolean(started ? JNI_TRUE : JNI_FALSE));
}

void JNIEngine::InitListener::OnResourcesDownloadProgress(int percent) {
  m_engine->CallStaticVoid(m_progress, jint(percent));
}

void JNIEngine::InitListener::OnResourcesDownloadFinished(int result) {
  m_engine->CallStaticVoid(m_finished, jint(result));
}

void JNIEngine::InitListener::OnInitFinished(int result) { m_engine->OnInitFinished(result); }

tq7CommonUi::CTQ7CommonUiNetworkProvider* JNIEngine::GetCommonUiNetworkProvider() const {
  if (CNavInstructionsRenderer::HasInstance())
    if (tq7CommonUi::CTQ7CommonUiNetworkProvider* p = CNavInstructionsRenderer::GetInstance()->GetNetworkProvider())
      return p;
  return m_commonUiNetwork;
}

int JNIEngine::InitDone() {
  m_servicesManager = tq7Api::IServicesManager::ServicesManager(true);
  Log::Instance().SetEngineMode(true, EngineLogSink());
  if (m_servicesManager) {
    tq7Api::TVersion version;
    JNI_LOG(kLogInfo, "USING SDK %s", m_servicesManager->GetVersion(version));
  }
  auto* proxy = m_servicesManager ? static_cast<tq7Api::IOffboardProxyFeature*>(m_servicesManager->GetFeature(20100423))
                                  : nullptr;
  if (m_proxyServer) {
    JNI_LOG(kLogWarning, "JNIEngine::InitDone() - Warning! Forcing application to use predefined offboard proxy server.");
    if (proxy) proxy->SetProxy(m_proxyServer, true);
  }
  ApplyOnlineConfiguration(m_phonePath ? m_phonePath : m_cardPath, m_servicesManager);
  if (m_contentServer) {
    JNI_LOG(kLogWarning, "JNIEngine::InitDone() - Warning! Forcing application to use predefined content server.");
    if (proxy) proxy->SetContentServer(m_contentServer);
  }
  if (!m_positionManager) m_positionManager = new PositionManager(this);
  // Speech goes to Java.
  if (!m_ttsPlayer) m_ttsPlayer = new TtsPlayer(this);
  if (m_servicesManager && !m_soundService && m_servicesManager->Produce(m_soundService) != 0) m_soundService = nullptr;
  if (m_soundService) m_soundService->SetPlayer(m_ttsPlayer, tq7Api::ISound::eMimeTts);
  // The controller's sounds and guidance's spoken instructions (handed to
  // the controller by the navigation service) go through the controller's
  // sound player: speech to Java; its voice choice asks Java's languages.
  if (CNavInstructionsRenderer::HasInstance()) {
    CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
    const int32 set = controller->SetSoundPlayer(m_ttsPlayer, tq7Api::ISound::eMimeTts);
    if (set != 0) JNI_LOG(kLogError, "JNIEngine::InitDone(): the speech player was not taken (%d)", set);
    if (!m_ttsLanguages) m_ttsLanguages = new TtsLanguages(m_ttsPlayer);
    controller->SetTtsPlayer(m_ttsLanguages);
  }
  // The list rows' pictures from the engine's icon database.
  TQ7SetEngineServices(&g_engineServices);
  // Icons for Java's views: from the engine's icon database, the download
  // and badge pictures composed by the screen controller's icons, the store
  // items' state pictures.
  if (!m_iconsManager) {
    tq7Api::CServicesManager* services = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
    tq7Api::IIconDatabase* icons = services ? services->GetIconDatabase() : nullptr;
    tq7CommonUi::CTQ7CommonUiIcons* decorations =
        CNavInstructionsRenderer::HasInstance() ? &CNavInstructionsRenderer::GetInstance()->GetIcons() : nullptr;
    static const tq7CommonUi::CTQ7CommonUiStoreItemStatus kStoreItemStates;
    m_iconsManager = new IconsManager(this, icons ? static_cast<tq7Api::Icon::Service*>(icons) : nullptr, decorations,
                                      &kStoreItemStates);
  }
  // The device's network facts go to the common UI's network provider,
  // which tells the engine's network listeners.
  // (The screen controller's provider, when it has one, is the engine's.)
  const bool controllerHasOne =
      CNavInstructionsRenderer::HasInstance() && CNavInstructionsRenderer::GetInstance()->GetNetworkProvider();
  if (!m_commonUiNetwork && !controllerHasOne) {
    m_commonUiNetwork = new tq7CommonUi::CTQ7CommonUiNetworkProvider();
    m_commonUiNetwork->Initialize();
  }
  if (!m_networkProvider) m_networkProvider = new NetworkProvider(this, m_commonUiNetwork);
  // The online mode's connection and the online helper's web pages go to
  // Java.
  if (!m_onlineListener) m_onlineListener = new OnlineListener(this);
  // The application's listener of the engine's online connection, without
  // which the engine tells no one of it.
  if (!m_connectionListener) m_connectionListener = new OnlineConnectionListener(m_onlineListener);
  if (CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr)
    if (HTTPOffboard* offboard = engine->GetOffboard()) offboard->statusListener = m_connectionListener;
  if (!m_webLbsObserver) m_webLbsObserver = new WebLBSObserver(this);
  JNI_LOG(kLogInfo, "################## Settings Web LBS Observer");
  FollowOnlineHelper();
  // What the engine asks of Java's UI.
  if (!m_uiListener) m_uiListener = new UITouchListener(this);
  if (!m_hostListener) m_hostListener = new UIHostListener(*m_uiListener);
  // The shop's stored accounts and the device's e-mail accounts; what the
  // controller asks its host.
  if (CNavInstructionsRenderer::HasInstance()) {
    CNavInstructionsRenderer::GetInstance()->SetUiListener(m_uiListener);
    CNavInstructionsRenderer::GetInstance()->SetCommonUiListener(m_hostListener);
  }
  // The camera of the augmented-reality view.
  if (!m_cameraManager) m_cameraManager = new CameraManager(this);
  if (CStaticData::Exists())
    if (CSceneMgr* scene = CStaticData::GetSceneMgr())
      if (CAugReal* ar = scene->GetAugReal()) ar->SetCamera(m_cameraManager->GetCamera());
  // Cloud storage through Java, for the controller's backups.
  CloudSync* cloud = CloudSync::Create(m_env, m_class);
  if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->SetCloudSync(cloud);
  // The alert zones of the stored alerts go to Java.
  if (!m_alertZones) m_alertZones = new AlertZones(this);
  if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->AddAlertsListener(m_alertZones);
  if (!m_hostNotices) m_hostNotices = new HostNotices(this);
  if (CNavInstructionsRenderer::HasInstance()) {
    CNavInstructionsRenderer::GetInstance()->AddPlaySoundListener(m_hostNotices);
    CNavInstructionsRenderer::GetInstance()->AddLocalNotificationsListener(m_hostNotices);
    CNavInstructionsRenderer::GetInstance()->AddLoggingListener(m_hostNotices);
  }
  AttachScreen();
  // The settings screens and the show menu act on the controller's
  // settings store (one store writes "Settings.ini").
  if (!m_uiSettings) {
    m_uiSettings = CNavInstructionsRenderer::GetInstance()->GetSettings();
    if (!m_uiSettings || !m_uiSettings->Initialize()) {
      JNI_LOG(kLogError, "JNIEngine::InitDone(): the UI settings cannot be read!");
      m_uiSettings = nullptr;
    }
  }
  // Its view settings act on the main map service, now or once it is made,
  // and the controller's queued screenshots are drawn through it.
  if (!m_settingsAttacherListening) {
    CTQ7CommonUiAugRealController::GetInstance()->AddListener(&m_settingsAttacher);
    m_settingsAttacherListening = true;
  }
  m_settingsAttacher.AttachMain();
  // The controllers take their views from the bridge's factory.
  mvc::SetViewFactory(&ViewFactory::Instance());
  // The menus, the map screen's search bar and keys and the screens they
  // open; then the screens of the content lists and the shop's catalogue,
  // which open through the shop (screen 2 is the shop's cars list).
  mvc::RegisterMenuScreens();
  ShopControllerImpl::RegisterScreens();
  // The tool bars over the map act on the search bar, the view mode and
  // the navigation control.
  if (!mvc::GetToolbarServices()) mvc::SetToolbarServices(&mvc::CommonUiToolbarServices::Instance());
  // The application-wide answers of the natives.
  ApplicationController::createInstance();
  // Links act on the application's screens, map and navigation; they wait
  // until the start-up timer ends or the device goes online.
  if (!m_linkActions) m_linkActions = new LinkActions(this);
  if (!mvc::GetIntentActions()) mvc::SetIntentActions(m_linkActions);
  mvc::IntentsUriControllerImpl::getInstance()->startWaiting();
  // (The initializer stays until the engine object goes: it owns the
  // screen controller's navigation control and scene side.)
  JNI_LOG(kLogInfo, "JNIEngine::InitDone(): engine was successfully initialized!");
  return 0;
}

// ---------------------------------------------------------------------------
// The clock

void JNIEngine::RegisterListener(tq7Api::ITimerListener* listener) {
  JNI_LOG(kLogDebug, "~~~~ REGISTER LISTENER");
  m_timerListener = listener;
}

void JNIEngine::UnregisterListener(tq7Api::ITimerListener*) {
  m_timerListener = nullptr;
  m_timerActive = false;
}

int JNIEngine::StartTimer(int intervalMs) {
  m_timerActive = true;
  if (intervalMs != m_interval) {
    m_interval = intervalMs;
    m_intervalChanged = true;
  }
  return 0;
}

void JNIEngine::StopTimer() { m_timerActive = false; }

void JNIEngine::PrepareForExit() {
  if (!CNavInstructionsRenderer::HasInstance()) return;
  JNI_LOG(kLogInfo, "JNIEngine::PrepareForExit()");
  // The controller stops guidance and simulation and saves the position
  // and the map's view (not while the camera view shows).
  CNavInstructionsRenderer::GetInstance()->OnExitApplication();
}

void JNIEngine::SaveLastKnownPosition() {
  if (!CNavInstructionsRenderer::HasInstance()) return;
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  auto* positions = dynamic_cast<tq7CommonUi::CTQ7CommonUiPositionService*>(controller->GetPositionService());
  if (positions) positions->SaveLastKnownPosition(controller->GetUiListener());
}

void JNIEngine::FollowOnlineHelper() {
  // The online helper retrieves the account's notifications only while it
  // has the host's observer. (The start makes the controller's helper after
  // it reported its end: it gets the observer on the next tick.)
  if (!m_webLbsObserver || !CNavInstructionsRenderer::HasInstance()) return;
  tq7Api::ITQ7CommonUiOnlineHelper* helper = CNavInstructionsRenderer::GetInstance()->GetOnlineHelper();
  if (!helper || helper == m_webLbsHelper) return;
  m_webLbsHelper = helper;
  helper->SetObserver(m_webLbsObserver);
}

void JNIEngine::NotifyObservers() {
  // (The start hooks the screen controller up after the bridge's services
  // were made: Java's fixes then go to its position service.)
  if (m_positionManager) m_positionManager->FollowControllerService();
  FollowOnlineHelper();
  if (!m_timerListener || !m_timerActive) return;
  m_timerListener->OnTimer();
  if (m_intervalChanged) {
    m_intervalChanged = false;
    CallStaticVoid(m_onUpdateTimeInterval, jint(m_interval));
  }
}

void JNIEngine::OnMapContentUpdated() {
  if (!OnEngineThread()) return;  // (dropped whole: Java still hears of the first)
  const bool first = !m_mapContentReported;
  m_mapContentReported = true;
  CallStaticVoid(m_onMapContentUpdated, jboolean(first ? JNI_TRUE : JNI_FALSE));
}

bool JNIEngine::RecordMediaCardState(bool mounted) {
  const int state = mounted ? 1 : 0;
  if (state == m_mediaCardState) return false;
  m_mediaCardState = state;
  return true;
}

// ---------------------------------------------------------------------------
// Surface and rendering

AndroidOpenGlContext* JNIEngine::CreateGLContext(int x, int y, int width, int height) {
  auto* context = new AndroidOpenGlContext(this, m_env, m_class, 0);
  context->SetTarget(x, y, width, height);
  return context;
}

void JNIEngine::DeleteGLContext(AndroidOpenGlContext* context) {
  if (context == m_hostContextWrapped) m_hostContextWrapped = nullptr;
  delete context;
}

TQ7CommonUIIScreen* JNIEngine::Screen() {
  if (!m_screen) m_screen = new TQ7CommonUIIScreen(this);
  return m_screen;
}

bool JNIEngine::IsRendererActive() { return Screen()->IsStarted(); }
int JNIEngine::GetScreenOrientation() { return Screen()->GetOrientation(); }
void JNIEngine::GetScreenSize(int& width, int& height) { Screen()->GetSize(&width, &height); }
void JNIEngine::SetBackgroundViewVisible(bool visible) { Screen()->SetBackgroundViewVisible(visible); }
void JNIEngine::SetPopoverGridViewVisible(bool visible) { Screen()->SetPopoverGridViewVisible(visible); }

void JNIEngine::SettingsAttacher::AttachMain() {
  if (!CTQ7CommonUiAugRealController::HasInstance()) return;
  tq7Api::IMapService* main = CTQ7CommonUiAugRealController::GetInstance()->GetMapService();
  if (!main) return;
  // Queued map screenshots are drawn through the main map service's GL view.
  if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->SetScreenshotsMapService(main);
  // The common UI's position listener acts on the fixes once it has a map
  // (it centres it on the first one): without one the navigation control
  // never hears of a position.
  if (CNavInstructionsRenderer::HasInstance())
    if (CTQ7CommonUiPositionListener* heard = CNavInstructionsRenderer::GetInstance()->GetPositionListener())
      if (!heard->GetMapService()) heard->SetMapService(main);
  if (!m_engine->m_uiSettings) return;
  const bool attached = m_engine->m_uiSettings->AttachMapService(main);
  JNI_LOG(kLogInfo, "JNIEngine: the UI settings %s the main map service", attached ? "act on" : "cannot act on");
}

bool JNIEngine::SettingsAttacher::OnMapServiceCreated(tq7Api::IMapService* service) {
  if (!service || !CTQ7CommonUiAugRealController::HasInstance() ||
      service != CTQ7CommonUiAugRealController::GetInstance()->GetMapService())
    return false;
  AttachMain();
  return true;
}

bool JNIEngine::SettingsAttacher::OnMapServiceDestroyed(tq7Api::IMapService* service) {
  if (service && CNavInstructionsRenderer::HasInstance()) {
    CNavInstructionsRenderer* screen = CNavInstructionsRenderer::GetInstance();
    auto* screenshots = dynamic_cast<CTQ7MapScreenshotsHelper*>(screen->GetScreenshotHelper());
    if (screenshots && screenshots->GetMapService() == service) screen->SetScreenshotsMapService(nullptr);
    if (CTQ7CommonUiPositionListener* heard = screen->GetPositionListener())
      if (heard->GetMapService() == service) heard->SetMapService(nullptr);
  }
  if (!m_engine->m_uiSettings || !service || m_engine->m_uiSettings->GetMapService() != service) return false;
  m_engine->m_uiSettings->AttachMapService(nullptr);
  return true;
}

void JNIEngine::AttachScreen() {
  if (m_screenAttached || !m_servicesManager || m_surfaceWidth == 0) return;
  m_screenAttached = true;
  CTQ7CommonUiAugRealController::GetInstance()->SetScreen(Screen());
}

void JNIEngine::ChangeOrientation(int target) {
  TQ7CommonUIIScreen* screen = Screen();
  if (screen->GetOrientation() == 0) {
    screen->SetOrientation(target, false);
    return;
  }
  if (screen->GetOrientation() == target || !m_renderingRequested) return;
  screen->SetOrientation(target, true);
}

void JNIEngine::SetEglSurface(int width, int height, int rotation, int surfaceOrientation, bool startRendering) {
  JNI_LOG(kLogInfo, "JNIEngine::SetEglSurface(width = %i, height = %i, rotation = %i, surfaceOrientation = %i)", width,
          height, rotation, surfaceOrientation);
  m_landscape = height < width;
  if (width == 0 || height == 0) return;
  if (width != m_surfaceWidth || height != m_surfaceHeight) {
    const bool first = m_surfaceWidth == 0 && m_surfaceHeight == 0;
    m_renderingRequested = true;
    m_surfaceWidth = width;
    m_surfaceHeight = height;
    const int target = m_landscape ? 2 : 1;
    TQ7CommonUIIScreen* screen = Screen();
    if (first) {
      screen->SetSize(width, height, false);
      ChangeOrientation(target);
      AttachScreen();
      if (m_statusBar == 0 && (m_naturalWidth || m_naturalHeight)) {
        const int natMin = Min(m_naturalWidth, m_naturalHeight), natMax = Max(m_naturalWidth, m_naturalHeight);
        const int surMin = Min(width, height), surMax = Max(width, height);
        m_statusBar = natMin == surMin ? Abs(natMax - surMax) : Abs(natMin - surMin);
      }
    } else if (screen->GetOrientation() == target) {
      screen->SetSize(width, height, true);
    } else {
      screen->SetSize(width, height, false);
      ChangeOrientation(target);
    }
    if (m_hostContextWrapped) m_hostContextWrapped->SetTarget(0, 0, width, height);
  }
  if (startRendering) StartRendering();
}

void JNIEngine::StartRendering() {
  JNI_LOG(kLogInfo, "JNIEngine::StartRendering()");
  m_renderingRequested = true;
  Screen()->SetActive(true);
}

void JNIEngine::StopRendering() {
  JNI_LOG(kLogInfo, "JNIEngine::StopRendering()");
  Screen()->SetActive(false);
}

void JNIEngine::ResetRenderingArea() {
  JNI_LOG(kLogInfo, "JNIEngine::ResetRenderingArea()");
  m_renderingRequested = false;
}

void JNIEngine::StoreDisplay(int displayWidth, int displayHeight, int statusBarHeight, int naturalOrientation) {
  JNI_LOG(kLogDebug,
          "JNIEngine::SetDeviceScreenProperties(): displayWidth = %d, displayHeight = %d, statusBarHeight = %d, "
          "naturalDeviceOrientation = %d",
          displayWidth, displayHeight, statusBarHeight, naturalOrientation);
  const int small = Min(displayWidth, displayHeight), large = Max(displayWidth, displayHeight);
  m_naturalWidth = naturalOrientation == 1 ? small : large;
  m_naturalHeight = naturalOrientation == 1 ? large : small;
  m_statusBar = statusBarHeight;
  m_naturalOrientation = naturalOrientation;
}

void JNIEngine::SetDeviceScreenProperties(int displayWidth, int displayHeight, int statusBarHeight,
                                          int naturalOrientation) {
  StoreDisplay(displayWidth, displayHeight, statusBarHeight, naturalOrientation);
}

void JNIEngine::SetSurfaceOrientation(int orientation, int displayWidth, int displayHeight, int statusBarHeight) {
  JNI_LOG(kLogDebug,
          "JNIEngine::SetSurfaceOrientation(): orientation = %d, displayWidth = %d, displayHeight = %d, "
          "statusBarHeight = %d",
          orientation, displayWidth, displayHeight, statusBarHeight);
  if (displayWidth < 1) displayWidth = m_naturalWidth;
  if (displayHeight < 1) displayHeight = m_naturalHeight;
  if (statusBarHeight < 1) statusBarHeight = m_statusBar;
  const int large = Max(displayWidth, displayHeight), small = Min(displayWidth, displayHeight);
  if (large != Max(m_naturalWidth, m_naturalHeight) || small != Min(m_naturalWidth, m_naturalHeight) ||
      statusBarHeight != m_statusBar) {
    JNI_LOG(kLogDebug, "JNIEngine::SetSurfaceOrientation(): update device screen properties!");
    StoreDisplay(displayWidth, displayHeight, statusBarHeight, m_naturalOrientation);
  }
  const int bar = m_statusBarHidden ? 0 : m_statusBar;
  if (orientation == 1)
    Screen()->SetSize(m_naturalWidth, m_naturalHeight - bar, false);
  else
    Screen()->SetSize(m_naturalHeight, m_naturalWidth - bar, false);
  ChangeOrientation((orientation == 1) == (m_naturalOrientation == 1) ? 1 : 2);
}

int JNIEngine::GetLeftSplitViewSize() {
  JNI_LOG(kLogInfo, "JNIEngine::GetLeftSplitViewSize()");
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  if (!controller || controller->IsSplitView() != 1) return 0;
  JNI_LOG(kLogInfo, "JNIEngine::GetLeftSplitViewSize(): is split view!");
  int32 left = 0, right = 0;
  controller->GetSplitViewSizes(left, right);
  return left;
}

void JNIEngine::SerializeOGLRequirements(ByteBuffer& buffer) {
  tq7Api::IOpenGLRequirements* r = m_servicesManager ? m_servicesManager->GetOpenGLRequirements() : nullptr;
  if (!m_servicesManager) {
    JNI_LOG(kLogError, "JNIEngine::SerializeOGLRequirements(): servicesManager is NULL!");
    return;
  }
  tq7Api::IList<tq7Api::IOpenGLRequirements::TRequirement>* list = r ? r->GetOpenGLRequirementsList() : nullptr;
  const int count = list ? list->Count() : 0;
  buffer.WriteInt(count);
  for (int i = 0; i < count; ++i) {
    const tq7Api::IOpenGLRequirements::TRequirement* q = list->GetAt(i);
    buffer.WriteInt(q ? q->identifier : 0);
    buffer.WriteInt(q ? q->value1 : 0);
    buffer.WriteInt(q ? q->value2 : 0);
    buffer.WriteInt(q ? q->value3 : 0);
    buffer.WriteInt(q && q->requested ? 1 : 0);
  }
}

void JNIEngine::SetOGLParameters(jbyteArray parameters) {
  if (!m_servicesManager || !parameters || !m_env) return;
  tq7Api::IOpenGLRequirements* r = m_servicesManager->GetOpenGLRequirements();
  tq7Api::IList<tq7Api::IOpenGLRequirements::TRequirement>* list = r ? r->GetOpenGLRequirementsList() : nullptr;
  const jsize length = m_env->GetArrayLength(parameters);
  jboolean copied = JNI_FALSE;
  jbyte* bytes = m_env->GetByteArrayElements(parameters, &copied);
  if (!bytes) {
    m_env->ExceptionClear();
    return;
  }
  ByteBufferInput in(reinterpret_cast<const uint8_t*>(bytes), length);
  int32_t count = 0;
  const int have = list ? list->Count() : 0;
  if (!in.ReadInt(count) || count != have) {
    JNI_LOG(kLogError, "JNIEngine::SetOGLParameters: nItems != nRequirementsCount");
  } else {
    for (int i = 0; i < count; ++i) {
      int32_t id = 0, flag = 0, value = 0;
      if (!in.ReadInt(id) || !in.ReadInt(flag)) break;
      if (flag == 1) {
        if (!in.ReadInt(value)) break;
        r->SetOpenGLRequirementResult(id, true, value);
      }
    }
  }
  m_env->ReleaseByteArrayElements(parameters, bytes, JNI_ABORT);
}

}  // namespace TQ7
