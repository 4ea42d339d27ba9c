// The one engine object behind the Java application: it keeps the Java
// environment and the Native class, starts the engine, is the engine's clock
// (Java ticks it) and keeps the state of the surface Java hands over.
#pragma once
#include <jni.h>
#include <pthread.h>

#include <vector>

#include <CommonUiApi.h>
#include <ProgressListener.h>
#include <TimerService.h>

#include <ScreenApi.h>
#include "Engine/TQ7CommonUi/AugRealListener.h"

#include "GLContext.h"
#include "TString.h"

namespace tq7Api {
class IServicesManager;
class ISoundPlayingService;
class ITQ7CommonUiOnlineHelper;
}
namespace tq7CommonUi {
class CTQ7CommonUiNetworkProvider;
class CTQ7CommonUiSettings;
}

namespace TQ7 {

class ByteBuffer;
class CameraManager;
class IconsManager;
class LinkActions;
class NetworkProvider;
class OnlineListener;
class OnlineConnectionListener;
class WebLBSObserver;
class PositionManager;
class TtsLanguages;
class TtsPlayer;
class UITouchListener;
class UIHostListener;
class TQ7CommonUIIScreen;

// The confirmation listeners of questions put to the user through Java,
// under ids that Java gives back with the answer (JNIConfirmCommonUIOperation).
// Ids count from 0 and are never reused; the storage starts at 5 entries,
// doubles when full and goes back to 5 once every question is answered.
class CommonUIListenersMap {
 public:
  enum { kInitialCapacity = 5 };
  CommonUIListenersMap();
  ~CommonUIListenersMap();
  CommonUIListenersMap(const CommonUIListenersMap&) = delete;
  CommonUIListenersMap& operator=(const CommonUIListenersMap&) = delete;

  // The id Java returns with the answer. When the storage cannot grow the
  // listener is answered 0 at once (its question could never be answered).
  int addListener(tq7Api::ITQ7CommonUiConfirmationListener* listener);
  void onConfirmation(int id, int answer);
  int Count() const { return m_count; }
  int Capacity() const { return m_capacity; }
  // The id of the entry at index (-1 out of range), in the order of the
  // questions.
  int IdAt(int index) const { return index >= 0 && index < m_count ? m_entries[index]->id : -1; }

 private:
  struct Entry {
    int id;
    tq7Api::ITQ7CommonUiConfirmationListener* listener;
  };
  bool Resize(int capacity);

  Entry** m_entries = nullptr;
  int m_count = 0;
  int m_capacity = 0;
  int m_nextId = 0;
};

// The host's online configuration, a text file under the phone data path
// (the memory-card path when there is none), read once start-up finished:
// lines "key=value", '#' starts a comment line.
//   ServicesDirectory=https://host:port   the services directory the engine
//                                         asks for its online services
//   CertificateAuthorities=ca.pem         the certificate file (absolute, or
//                                         under the data path) of the
//                                         authorities its HTTPS transfers trust
//   LocalSearch=host:port                 the local-search service the
//                                         local search asks (none without it)
// Without the file the build's defaults hold.
constexpr const char* kOnlineConfigurationFile = "Data/Online.cfg";

class JNIEngine : public tq7Api::IMapServiceListener,
                  public tq7Api::IProgressListener,
                  public tq7Api::ITimerService {
 public:
  // The start-up events of the common UI's initializer, passed to Java.
  class InitListener : public tq7Api::ITQ7CommonUiInitListener {
   public:
    explicit InitListener(JNIEngine* engine);
    void OnResourcesDownloadConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* answer) override;
    void OnStartupNetworkConnectionRequest(tq7Api::ITQ7CommonUiConfirmationListener* answer) override;
    void OnResourcesDownloadStarted(bool started) override;
    void OnResourcesDownloadProgress(int percent) override;
    void OnResourcesDownloadFinished(int result) override;
    void OnInitFinished(int result) override;

   private:
    JNIEngine* m_engine;
    jmethodID m_confirmation, m_networkRequest, m_started, m_progress, m_finished;
  };

  // Keeps the common UI's settings store attached to the main map service
  // while it exists (the store's view settings act on it), and hands that
  // map service with its GL view to the screen controller's screenshots.
  class SettingsAttacher : public ITQ7AugRealListener {
   public:
    explicit SettingsAttacher(JNIEngine* engine) : m_engine(engine) {}
    bool OnMapServiceCreated(tq7Api::IMapService* service) override;
    bool OnMapServiceDestroyed(tq7Api::IMapService* service) override;
    bool OnStartARMode(tq7Api::IMapService*) override { return false; }
    bool OnStopARMode(tq7Api::IMapService*) override { return false; }
    bool OnStartRendering(tq7Api::IMapService*) override { return false; }
    bool OnStopRendering(tq7Api::IMapService*) override { return false; }
    // Attaches the store to the main map service when there is one.
    void AttachMain();

   private:
    JNIEngine* m_engine;
  };

  // The start parameters of JNIInitializePlatform (null texts: absent).
  struct StartParameters {
    int appVariant = 0;
    int glContextParameter = -1;
    bool utilityFlag = false;
    bool allowConfirmation = false;
    bool releaseLogging = false;
    const tq7Api::TString* imei = nullptr;
    const tq7Api::TString* phonePath = nullptr;
    const tq7Api::TString* cardPath = nullptr;
    const tq7Api::TString* texts[4] = {nullptr, nullptr, nullptr, nullptr};
    const tq7Api::TString* proxyServer = nullptr;
    const tq7Api::TString* contentServer = nullptr;
  };

  JNIEngine(JavaVM* vm, JNIEnv* env, jclass nativeClass);
  ~JNIEngine() override;
  JNIEngine(const JNIEngine&) = delete;
  JNIEngine& operator=(const JNIEngine&) = delete;

  static JNIEngine* Instance();
  // A static method of the class, or null (a failed look-up is cleared and
  // logged).
  static jmethodID StaticMethod(JNIEnv* env, jclass cls, const char* name, const char* signature);
  // Describes and clears a pending Java exception; true when there was one.
  static bool ClearJavaException(JNIEnv* env, const char* where);
  // True on the thread that started the engine (the only thread on which
  // the cached environment may be used); a call from another thread is
  // logged.
  static bool OnEngineThread();

  void Init(const StartParameters& parameters);
  // The end of start-up: the bridge's adapters hooked into the engine, and
  // the host's online configuration read (kOnlineConfigurationFile).
  int InitDone();
  // One tick of the clock (JNIEngineNotifyObservers).
  void NotifyObservers();
  // Before the engine object goes: a running guidance or simulation stops
  // without a question and the last known position goes to Java's UI
  // listener (the next start begins there).
  void PrepareForExit();
  // The common UI's position service hands the last known position to
  // Java's UI listener (where the next start reads it).
  void SaveLastKnownPosition();
  // The map content changed: Java hears true the first time, false later.
  void OnMapContentUpdated();

  JNIEnv* GetEnv() const { return m_env; }
  jclass GetNativeClass() const { return m_class; }
  tq7Api::IServicesManager* GetServicesManager() const { return m_servicesManager; }
  int GetGLContextParameter() const { return m_glContextParameter; }
  // The data-save policy the start used (3 both paths, 0 phone only, else 1).
  int GetDataSavePolicy() const { return m_savePolicy; }
  bool IsStartupFinished() const { return m_servicesManager != nullptr; }
  // The media card state recorded last (-1 unknown); true when it changed.
  bool RecordMediaCardState(bool mounted);

  // The surface and rendering state of the screen.
  void SetEglSurface(int width, int height, int rotation, int surfaceOrientation, bool startRendering);
  void StartRendering();
  void StopRendering();
  void ResetRenderingArea();
  void SetDeviceScreenProperties(int displayWidth, int displayHeight, int statusBarHeight, int naturalOrientation);
  void SetSurfaceOrientation(int orientation, int displayWidth, int displayHeight, int statusBarHeight);
  bool IsRendererActive();
  bool IsRenderingRequested() const { return m_renderingRequested; }
  int GetSurfaceWidth() const { return m_surfaceWidth; }
  int GetSurfaceHeight() const { return m_surfaceHeight; }
  int GetScreenOrientation();
  int GetStatusBarHeight() const { return m_statusBar; }
  void GetScreenSize(int& width, int& height);
  // The engine's screen (made on first use).
  TQ7CommonUIIScreen* Screen();
  void SetBackgroundViewVisible(bool visible);
  void SetPopoverGridViewVisible(bool visible);
  int GetLeftSplitViewSize();
  void SerializeOGLRequirements(ByteBuffer& buffer);
  void SetOGLParameters(jbyteArray parameters);

  // The host GL context the engine draws on: the Java-backed context in its
  // decorator, bound to the surface.
  AndroidOpenGlContext* CreateGLContext(int x, int y, int width, int height);
  void DeleteGLContext(AndroidOpenGlContext* context);

  // The map service's notifications: a redraw request is a change of the
  // map's content.
  void OnRedrawRequested(tq7Api::IMapService* service) override { OnMapServiceEvent1(service); }
  void OnMapServiceEvent1(tq7Api::IMapService*) override { OnMapContentUpdated(); }

  CommonUIListenersMap& GetListenersMap() { return m_listenersMap; }
  // The Java-fed position and compass sources (null until start-up has
  // finished).
  PositionManager* GetPositionManager() const { return m_positionManager; }
  // The speech player (registered for speech in the engine's sound service)
  // and that service; null until start-up has finished.
  TtsPlayer* GetTtsPlayer() const { return m_ttsPlayer; }
  // The camera Java owns (null until start-up has finished).
  CameraManager* GetCameraManager() const { return m_cameraManager; }
  // The engine's UI listener towards Java (null until start-up has
  // finished).
  UITouchListener* GetUIListener() const { return m_uiListener; }
  // Engine icons drawn for Java (null until start-up has finished).
  IconsManager* GetIconsManager() const { return m_iconsManager; }
  // The device's network facts from Java, and the common UI's network
  // provider they go to (both null until start-up has finished).
  NetworkProvider* GetNetworkProvider() const { return m_networkProvider; }
  // The online notices to Java (null until start-up has finished): the
  // online mode's connection and the online helper's web pages.
  OnlineListener* GetOnlineListener() const { return m_onlineListener; }
  WebLBSObserver* GetWebLBSObserver() const { return m_webLbsObserver; }
  // The screen controller's provider while it has one, else the engine's own.
  tq7CommonUi::CTQ7CommonUiNetworkProvider* GetCommonUiNetworkProvider() const;
  void SetStatusBarHidden(bool hidden) { m_statusBarHidden = hidden; }
  bool IsStatusBarHidden() const { return m_statusBarHidden; }
  tq7Api::ISoundPlayingService* GetSoundService() const { return m_soundService; }
  // Answers a question Java was asked (JNIConfirmCommonUIOperation).
  void ConfirmCommonUIOperation(int id, int answer);

  // tq7Api::IProgressListener
  void NotifyStart(bool) override {}
  int GetProgressStep() override { return 100; }
  int GetProgressInterval() override { return 200; }
  void NotifyProgress(int) override {}
  void NotifyStatusChanged() override {}
  void NotifyComplete(int result, const tq7Api::IString*) override;
  // tq7Api::ITimerService
  void RegisterListener(tq7Api::ITimerListener* listener) override;
  void UnregisterListener(tq7Api::ITimerListener* listener) override;
  int StartTimer(int intervalMs) override;
  void StopTimer() override;

 private:
  void OnInitFinished(int result);
  void CallStaticVoid(jmethodID method, ...);
  void ChangeOrientation(int target);
  // Hands the screen to the map views once the engine is up and a surface
  // is known.
  void AttachScreen();
  // Hands the WebLBS observer to the controller's online helper once it
  // exists (again to a new one).
  void FollowOnlineHelper();
  void StoreDisplay(int displayWidth, int displayHeight, int statusBarHeight, int naturalOrientation);

  JavaVM* m_vm;
  JNIEnv* m_env;
  jclass m_class;
  jmethodID m_onMapContentUpdated, m_onUpdateTimeInterval, m_onEngineInitFinished;
  tq7Api::TString *m_phonePath = nullptr, *m_cardPath = nullptr, *m_proxyServer = nullptr, *m_contentServer = nullptr;
  tq7Api::IServicesManager* m_servicesManager = nullptr;
  tq7Api::ITimerListener* m_timerListener = nullptr;
  OpenGLContextDecorator* m_hostContext = nullptr;
  AndroidOpenGlContext* m_hostContextWrapped = nullptr;
  bool m_timerActive = false;
  int m_interval = 25;
  bool m_intervalChanged = false;
  int m_mediaCardState = -1;
  bool m_mapContentReported = false;
  int m_savePolicy = 1;
  int m_glContextParameter = -1;
  bool m_startFinishedReported = false;
  // Surface and screen.
  int m_surfaceWidth = 0, m_surfaceHeight = 0;
  bool m_renderingRequested = false, m_landscape = false;
  int m_naturalWidth = 0, m_naturalHeight = 0, m_statusBar = 0, m_naturalOrientation = -1;
  bool m_statusBarHidden = false;
  TQ7CommonUIIScreen* m_screen = nullptr;
  bool m_screenAttached = false;
  // Start-up through the common UI.
  tq7Api::ITQ7CommonUiEngineInitializer* m_initializer = nullptr;
  InitListener* m_initListener = nullptr;
  CommonUIListenersMap m_listenersMap;
  PositionManager* m_positionManager = nullptr;
  TtsPlayer* m_ttsPlayer = nullptr;
  TtsLanguages* m_ttsLanguages = nullptr;
  CameraManager* m_cameraManager = nullptr;
  UITouchListener* m_uiListener = nullptr;
  // The screen controller's host listener over m_uiListener.
  UIHostListener* m_hostListener = nullptr;
  IconsManager* m_iconsManager = nullptr;
  tq7CommonUi::CTQ7CommonUiNetworkProvider* m_commonUiNetwork = nullptr;
  // The controller's common-UI settings store ("Settings.ini") that the
  // settings screens and the show menu read and write (not owned).
  tq7CommonUi::CTQ7CommonUiSettings* m_uiSettings = nullptr;
  SettingsAttacher m_settingsAttacher{this};
  bool m_settingsAttacherListening = false;
  NetworkProvider* m_networkProvider = nullptr;
  OnlineListener* m_onlineListener = nullptr;
  OnlineConnectionListener* m_connectionListener = nullptr;
  WebLBSObserver* m_webLbsObserver = nullptr;
  // The controller's online helper that has m_webLbsObserver (compared
  // only: a helper replaced since is never called).
  tq7Api::ITQ7CommonUiOnlineHelper* m_webLbsHelper = nullptr;
  tq7Api::ISoundPlayingService* m_soundService = nullptr;
  // What links from Java do in the application.
  LinkActions* m_linkActions = nullptr;
  // The alert zones the controller keeps, passed to Java's area watch.
  class AlertZones;
  AlertZones* m_alertZones = nullptr;
  class HostNotices;
  HostNotices* m_hostNotices = nullptr;
};

}  // namespace TQ7
