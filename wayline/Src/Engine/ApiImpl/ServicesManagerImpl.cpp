// The services manager: start-up and release of the engine through the
// public interface, and the service factory.
#include "Engine/ApiImpl/MapDownloaderService.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include <ContentStoreApi.h>

#include "Engine/ApiImpl/DmSms.h"
#include "Engine/ApiImpl/MapDetails.h"
#include "Engine/ApiImpl/PositionService.h"
#include "Engine/ApiImpl/ResourceUpdater.h"
#include "Engine/ApiImpl/PositionStream.h"
#include "Engine/ApiImpl/RouteUtils.h"
#include "Engine/ApiImpl/RoutesFolderImpl.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/ApiImpl/SmallServices.h"
#include "Engine/ApiImpl/TextFilter.h"
#include "Engine/ApiImpl/ContentApi.h"
#include "Engine/ApiImpl/Traffic.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/ApiImpl/Values/ISOCode.h"
#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Engine/Graphics/EngineRendererGL.h"
#include "Engine/JSR293/Geocoding/APISearchImpl.h"
#include "Engine/JSR293/Geocoding/GeocodingPreferences.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/Landmarks/CategoryMappings.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/JSR293/Landmarks/RecentLandmarks.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/MapRes/DrawnPaths.h"
#include "Engine/JSR293/Geocoding/AdminArea.h"
#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/ApiImpl/PositionValues.h"
#include "Icon/IconHandles.h"
#include "Engine/JSR293/AlarmService.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/SettingsService.h"
#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/LoginParameters.h"
#include "Engine/Extras/WebLBSServices.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/EngineStatus.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/ApiImpl/CompassService.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayWrapper.h"
#include "Engine/ApiImpl/PositionValues.h"
#include "Engine/StringRes/CommonUiAccessors.h"
#include "Icon/IconService.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"
#include "Platform/Timers.h"
#include "Sound/Mp3Player.h"
#include "Sound/SoundService.h"

namespace tq7Api {

namespace {

// The name handed to tq7PLogRecord::Begin as the source of each record that Log writes from here.
// It has no file extension.
const char kSource[] = "Engine/ApiImpl/ServicesManagerImpl";

// The attribute lets the compiler check the call sites like printf: the format is parameter 4 and
// its arguments start at parameter 5. Adding or moving a parameter means changing both numbers.
void Log(int32 level, const char* function, int32 line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Formats into a fixed buffer and writes one record. Text beyond 1023 characters is cut by
// vsnprintf, so long paths in a message may lose their end.
void Log(int32 level, const char* function, int32 line, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The finished text goes through "%s" instead of being used as the format itself, because a
  // percent sign inside a path or an argument would otherwise be read as a new conversion.
  tq7PLogRecord::Begin(level, function, kSource, line, "E").Write("%s", text);
}

// Makes a printable narrow copy for log arguments. A null string becomes the word NULL, so callers
// can pass optional parameters straight through. The result is an owned std::string because the
// converted text lives in a local; a caller's c_str() stays valid to the end of its full
// expression.
std::string Narrow(const IString* s) {
  if (!s) return "NULL";
  tq7PAString a(s->GetBuffer());
  return a.GetString();
}

// The engine status exists between the creation and the destruction of the static data, and within
// that time only once someone has set it, so callers have to expect null.
TEngineStatus* Status() { return CStaticData::Exists() ? CStaticData::GetEngineStatus() : nullptr; }
// Leaves the code where the host can ask for it later. Without a status object the code is dropped
// silently.
void RecordCode(int32 code) {
  if (TEngineStatus* s = Status()) s->SetErrorCode(code);
}

// Parents stand before their children (Res before Res\Extras, Temporary before Temporary\Tiles),
// so that each folder's parent has already been asked for when its turn comes. Keep that order
// when adding a row.
const wchar* const kFolders[] = {u"AudioRes",     u"Download",  u"Maps",      u"Res",          u"Res\\Extras",
                                 u"StringRes",    u"Temporary", u"Temporary\\Tiles", u"Landmarks", u"ColorSchemes",
                                 u"Weather"};

// Makes base, its parents and the tree of "Data" in it.
void MakeTree(const tq7PWString& base) {
  // The results of the folder calls are not looked at: a folder that can't be made shows up later,
  // when something in it is missing.
  tq7PWString root(base);
  tq7PFiles::CreateFolder(root.GetString());
  tq7PFiles::MakeDir(root.GetString());
  tq7PWString data(base);
  tq7PFiles::AppendPath(data, u"Data");
  tq7PFiles::MakeDir(data.GetString());
  for (const wchar* folder : kFolders) {
    tq7PWString path(data);
    tq7PFiles::AppendPath(path, folder);
    tq7PFiles::MakeDir(path.GetString());
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The exported operations

int IServicesManager::CreateServicesManager(int appId, ITimerService* timer, IProgressListener* listener, bool async,
                                            bool useHardware, unsigned int appVariant, const IString* phoneDataPath,
                                            const IString* mmcDataPath, TDataSavePolicy savePolicy,
                                            const IString* imei, IApiCallLogger* logger) {
  // The timer value is taken as microseconds: the closing log line divides the difference by
  // 1000.0 to print milliseconds.
  const uint64 started = tq7PEmulTimer::Now();
  // The codes used here: -15 for an unusable argument, -14 for something that could not be made.
  // One data path is enough. Both argument tests come before the static data is created, so these
  // returns have nothing to undo.
  if (!phoneDataPath && !mmcDataPath) return -15;
  if (imei && imei->GetLength() < 12) return -15;
  // From here on the static data exists, and a failure further down has to destroy it again before
  // returning.
  if (CStaticData::Create(logger) != 1) return -14;
  tq7PSystem* system = tq7PSystem::Get();
  // ECardOnly makes the phone path read-only and EPhoneOnly the card path; with the other policies
  // both are writable.
  const bool phoneWritable = savePolicy != ECardOnly, cardWritable = savePolicy != EPhoneOnly;
  // A missing path is passed as null with length 0. Without a system object the result is 0, which
  // takes the same exit as a refused pair of paths.
  const int32 paths = system ? system->SetPaths(phoneDataPath ? phoneDataPath->GetBuffer() : nullptr,
                                                phoneDataPath ? uint32(phoneDataPath->GetLength()) : 0, phoneWritable,
                                                mmcDataPath ? mmcDataPath->GetBuffer() : nullptr,
                                                mmcDataPath ? uint32(mmcDataPath->GetLength()) : 0, cardWritable)
                             : 0;
  if (!paths) {
    Log(TQ7_LOG_FATAL, "CreateServicesManager", __LINE__, "Can't init application paths");
    CStaticData::Destroy();
    return -14;
  }
  Log(TQ7_LOG_WARNING, "CreateServicesManager", __LINE__,
      "%s( a_nAppId=%d, timer=0x%0X, async=%d, useHardware=%d, appVariant=%u, phoneDataPath=%s, mmcDataPath=%s, "
      "savePolicy=%d, imei=%s, logger=0x%0X )",
      "CreateServicesManager", appId, unsigned(uintptr_t(timer)), async ? 1 : 0, useHardware ? 1 : 0, appVariant,
      Narrow(phoneDataPath).c_str(), Narrow(mmcDataPath).c_str(), int(savePolicy), Narrow(imei).c_str(),
      unsigned(uintptr_t(logger)));
  tq7Platform::SetAppVariant(appVariant);
  // The host's application identifier is the platform's product code.
  tq7Platform::SetProductCode(uint16(appId));
  // The system pointer needs no test here: a null one gave 0 paths and has already left above. An
  // absent identifier leaves the device id as it is.
  if (imei) {
    // The low 16 bits of the variant select this case, so 0x00010030 counts as 48 too. With it, a
    // 12 character identifier gets the four letter prefix and becomes a 16 character device id; a
    // longer one is used unchanged.
    if ((appVariant & 0xFFFF) == 48 && imei->GetLength() == 12) {
      tq7PWString id(u"KRVQ");
      id.AppendN(imei->GetBuffer(), 12);
      system->SetDeviceId(id.GetString(), id.GetLength());
    } else {
      system->SetDeviceId(imei->GetBuffer(), uint32(imei->GetLength()));
    }
  }
  // A manager that is already registered is kept and reported as success. No folders are made, no
  // start-up runs and the new listener hears nothing.
  if (CStaticData::GetServicesManager()) return 0;
  CServicesManager* manager = new CServicesManager(timer, appId);
  if (!manager) {
    CStaticData::Destroy();
    return -14;
  }
  // Registered before the start-up runs, because code called from InitInstance or from the
  // start-up thread may look the manager up through the static data.
  CStaticData::SetServicesManager(manager);
  manager->SetStartArguments(listener, useHardware, savePolicy, async);
  manager->CreateFolders();
  // Told before any work, so the listener sees the start ahead of the progress and completion
  // calls in both kinds of start.
  if (listener) listener->NotifyStart(true);
  int32 result = 0;
  // The synchronous start does everything inside this call and returns its code. The asynchronous
  // one returns 0 at once; its outcome arrives through NotifyComplete, sent from
  // AsyncInit::OnTimer.
  if (!async) {
    result = manager->InitInstance();
    if (listener) listener->NotifyComplete(result, nullptr);
  } else {
    manager->StartAsync();
  }
  Log(TQ7_LOG_INFO, "CreateServicesManager", __LINE__, "BENCHMARK: IServicesManager::CreateServicesManager took %.2fms",
      double(tq7PEmulTimer::Now() - started) / 1000.0);
  // Result can differ from 0 only after a synchronous start, so a failed asynchronous manager
  // stays registered until the host releases it. Existence is tested again because NotifyComplete
  // has run host code in between, which may already have released everything.
  if (result != 0 && CStaticData::Exists()) {
    // The manager goes first, while the static data it reads in its destructor is still there.
    delete CStaticData::GetServicesManager();
    CStaticData::SetServicesManager(nullptr);
    CStaticData::Destroy();
  }
  return result;
}

// The two-valued form of the policy: true stands for ECardOnly and false for EPhoneOnly. The mixed
// policies can be chosen only through the other overload.
int IServicesManager::CreateServicesManager(int appId, ITimerService* timer, IProgressListener* listener, bool async,
                                            bool useHardware, unsigned int appVariant, const IString* phoneDataPath,
                                            const IString* mmcDataPath, bool savePolicy, const IString* imei,
                                            IApiCallLogger* logger) {
  return CreateServicesManager(appId, timer, listener, async, useHardware, appVariant, phoneDataPath, mmcDataPath,
                               savePolicy ? ECardOnly : EPhoneOnly, imei, logger);
}

// Hands out the registered manager and holds back callers on the platform's main thread while an
// asynchronous start runs. With wait false such a caller gets null until state 2 is reached; with
// wait true it sleeps in steps of 20 until the state is no longer 1.
IServicesManager* IServicesManager::ServicesManager(bool wait) {
  CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  if (!manager) return nullptr;
  if (!manager->IsAsync()) return manager;
  tq7Platform* platform = tq7Platform::Get();
  // Other threads get the manager at once, even half started. The start-up thread is one of them:
  // if it had to wait here for state 2, which it sets itself, the start would never end.
  if (!platform || !pthread_equal(pthread_self(), platform->GetMainThreadId())) return manager;
  if (!wait) return manager->GetInitState() == 2 ? manager : nullptr;
  while (manager->GetInitState() == 1) tq7PThread::Sleep(20);
  return manager;
}

namespace {
// Held as a plain pointer and not deleted here. The manager's constructor reads it once, so the
// host has to set it before CreateServicesManager; a later call changes this variable but not a
// manager that already exists.
IOpenGLContext* g_hostGLContext = nullptr;
}
void IServicesManager::SetHostGLContext(IOpenGLContext* context) { g_hostGLContext = context; }
IOpenGLContext* IServicesManager::GetHostGLContext() { return g_hostGLContext; }

// Without static data there is nothing to release and the answer is 0, so a repeated call does no
// harm. The result otherwise is that of CStaticData::Destroy.
int IServicesManager::ReleaseServicesManager() {
  if (!CStaticData::Exists()) return 0;
  // The manager is deleted before the static data, because its destructor still clears the engine
  // status and the command server link there.
  delete CStaticData::GetServicesManager();
  CStaticData::SetServicesManager(nullptr);
  return CStaticData::Destroy();
}

// ---------------------------------------------------------------------------
// Life

CServicesManager::CServicesManager(ITimerService* timer, int32 appId)
    : m_pTimer(timer), m_appId(appId), m_pGLContext(GetHostGLContext()) {
  // The host's timer service is optional. With one, each of its ticks reaches OnTimer until the
  // destructor unregisters this object.
  if (m_pTimer) m_pTimer->RegisterListener(this);
  // Publishes the member through which drawing code asks for the icon database. The destructor
  // withdraws it only if it is still the one published.
  TQ7SetEngineServices(&m_engineServices);
}

namespace {
// A base address of the services list (secure for the shop), empty without
// one.
tq7PAString ServiceAddress(CServicesManager* manager, uint32 service) {
  tq7PAString out;
  // The common settings live in the engine, so before the engine is there the answer is an empty
  // address and not an error.
  auto* settings = static_cast<CCommonSettingsImpl*>(manager->GetCommonSettings());
  // The text is emptied again on failure, so that nothing the call may have written is taken for
  // an address.
  if (!settings || !settings->GetServiceAddress(service, -1, out)) out.Empty();
  return out;
}
// The code text of the interface language ("eng-GBR-Latn-0"), empty without
// one.
tq7PAString LanguageCodeText(CServicesManager* manager) {
  ICommonSettings* settings = manager->GetCommonSettings();
  ILanguage* language = nullptr;
  tq7PAString out;
  // GetLanguage hands out a language that has to be released, which is why the code text is copied
  // before the release further down. A language without a code gives an empty text.
  if (settings && settings->GetLanguage(language) == 0 && language) {
    const char* code = language->GetCodeStringA();
    out = tq7PAString(code ? code : "");
  }
  // Stands outside the success branch so that a language handed out together with an error code is
  // released too.
  if (language) language->Release();
  return out;
}
}  // namespace

// What the notifications and the push registration take from the manager:
// the content manager once made (its login tells who is signed in), the
// shop's secure address from the services list, the interface language's
// code text from the common settings.
class CServicesManager::CShopHost : public tq7Alloc, public weblbs::IHost {
 public:
  explicit CShopHost(CServicesManager* manager) : m_pManager(manager) {}
  // Passing false matters: asking who is signed in must not create a content manager as a side
  // effect.
  CContentManager* GetContentManager() override { return m_pManager->GetContentManager(false); }
  tq7PAString GetShopAddress() override { return ServiceAddress(m_pManager, 4); }
  tq7PAString GetLanguageCodeText() override { return LanguageCodeText(m_pManager); }

 private:
  CServicesManager* m_pManager;
};

// What content items and the content manager ask of the engine: the content
// server (service 8) and the shop (service 4) of the services list, the data
// save policy of the start, the interface language, and the scene's
// installed maps; the scene asks back for a refresh when region files went.
class CServicesManager::CContentHost : public tq7Alloc, public IContentItemHost, public CSceneMgr::IContentRefresh {
 public:
  explicit CContentHost(CServicesManager* manager) : m_pManager(manager) {}
  // A content server forced at the start wins over the services list's.
  tq7PAString GetContentServiceAddress(const char* country) override {
    (void)country;
    // The proxy object exists once the host has asked GetFeature for it. Until then, or while its
    // server text is empty, the services list decides.
    const COffboardProxyFeature* forced = m_pManager->m_pProxy;
    if (forced && forced->GetContentServerText().GetLength() > 0) return forced->GetContentServerText();
    return ServiceAddress(m_pManager, 8);
  }
  int32 GetDataSavePolicy() override { return int32(m_pManager->GetDataSavePolicy()); }
  tq7PAString GetShopAddress() override { return ServiceAddress(m_pManager, 4); }
  tq7PAString GetLanguageCodeText() override { return LanguageCodeText(m_pManager); }
  bool GetInstalledMapVersion(int32& word) override {
    CInstalledMapsList* maps = InstalledMaps();
    // The answer comes from the first installed map alone. When false is returned the caller's
    // word is left untouched, whether there is no scene, no map or no file number.
    if (!maps || maps->GetCount() == 0) return false;
    const int32 number = maps->GetMaxFileNumber(maps->GetMapId(0), false);
    if (number < 0) return false;
    word = number;
    return true;
  }
  // The installed maps list removes the map of the id with its files. The
  // refresh of the content it asks for meanwhile waits for the next engine
  // tick: the item that removes its map is inside its own call (and holds
  // its locks).
  bool RemoveInstalledMap(int32 id) override {
    CInstalledMapsList* maps = InstalledMaps();
    // Negative ids are refused before the cast, since -1 would otherwise be searched for as
    // 4294967295.
    if (!maps || id < 0) return false;
    const uint32 index = maps->FindMap(uint32(id));
    if (index == CInstalledMapsList::kNoMap) return false;
    // While this flag is up, RefreshContent notes the wish instead of acting on it. RemoveMap may
    // call back into it through the scene before it returns.
    m_removingMap = true;
    // A failed reload is logged, yet the method still answers true: the result tells that the map
    // was found and its removal asked for, not that the list was read again.
    if (!maps->RemoveMap(index)) Log(TQ7_LOG_ERROR, "RemoveInstalledMap", __LINE__, "The installed maps failed to reload");
    m_removingMap = false;
    // Several refreshes asked for during one removal collapse into a single delayed call. The flag
    // is cleared first, so the next removal starts with no refresh owed.
    if (m_refreshDue) {
      m_refreshDue = false;
      tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(this, &CContentHost::DropVanishedContent));
    }
    return true;
  }
  tq7PCriticalSection* GetMapDataLock() override {
    CEngine* engine = m_pManager->GetEngine();
    CSceneMgr* scene = engine ? engine->GetSceneMgr() : nullptr;
    // The lock belongs to the scene and is lent as a pointer; without an engine or a scene there
    // is no map data to guard and the answer is null.
    return scene ? &scene->GetMapScene().GetMapDataLock() : nullptr;
  }
  void ReloadInstalledMaps() override {
    CInstalledMapsList* maps = InstalledMaps();
    if (maps && !maps->Reload(false, nullptr)) Log(TQ7_LOG_ERROR, "ReloadInstalledMaps", __LINE__, "The installed maps failed to reload");
  }
  // The traffic settings, registered with the scene while they live.
  CExtrasList* MakeTrafficList(tq7Api::ITraffic*& traffic) override {
    CEngine* engine = m_pManager->GetEngine();
    ::CTraffic* made = new ::CTraffic(engine ? engine->GetSceneMgr() : nullptr);
    // Both pointers name the same object, once as the traffic interface and once as the list. It
    // is made even without an engine and then gets a null scene.
    traffic = made;
    return made;
  }
  // CSceneMgr::IContentRefresh: items whose files have gone are forgotten.
  void RefreshContent() override {
    if (m_removingMap) {
      m_refreshDue = true;
      return;
    }
    DropVanishedContent();
  }
  // A delayed DropVanishedContent holds a plain pointer to this object, so it has to be cancelled
  // before the memory goes.
  ~CContentHost() override { tq7PEmulTimer::CancelCalls(this); }

 private:
  void DropVanishedContent() {
    // Asks without creating: when no content manager was ever made there are no items that could
    // have lost their files.
    if (CContentManager* content = m_pManager->GetContentManager(false)) content->DropVanishedContent();
  }
  CInstalledMapsList* InstalledMaps() {
    // Looked up afresh on each call, because the engine and its scene appear after this host may
    // already have been made and disappear before the services manager does.
    CEngine* engine = m_pManager->GetEngine();
    CSceneMgr* scene = engine ? engine->GetSceneMgr() : nullptr;
    return scene ? scene->GetInstalledMaps() : nullptr;
  }
  CServicesManager* m_pManager;
  // The first is up for the duration of RemoveInstalledMap; the second remembers that a refresh
  // was asked for in that time.
  bool m_removingMap = false, m_refreshDue = false;
};

// Returns the one content manager, making it on request. Creation needs the common settings and so
// the engine: before that the answer is null even with create true, and a later call tries again.
CContentManager* CServicesManager::GetContentManager(bool create) {
  if (m_pContentManager) {
    // Made before the scene (the voices of an early settings call): the
    // scene's refresh is wired once it is there.
    if (CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr) scene->SetContentRefresh(m_pContentHost);
    return m_pContentManager;
  }
  if (!create) return nullptr;
  auto* settings = static_cast<CCommonSettingsImpl*>(GetCommonSettings());
  if (!settings) return nullptr;
  // The host object may be left over from an earlier attempt that failed further down, so it is
  // reused instead of being made twice.
  if (!m_pContentHost) m_pContentHost = new CContentHost(this);
  if (!m_pContentHost) return nullptr;
  auto* parameters = new CLoginParameters(*settings, CStaticData::Exists() ? CStaticData::GetStringTable() : nullptr);
  if (!parameters) return nullptr;
  // The parameters and the host are handed to the content manager here. The host stays this
  // object's to delete, which DestroyContentManager does after the content manager is gone.
  m_pContentManager = new CContentManager(parameters, m_pContentHost);
  if (!m_pContentManager) {
    // Nobody has taken over the parameters when the manager could not be made, so they are given
    // back here. The host stays for the next attempt.
    parameters->Release();
    return nullptr;
  }
  if (CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr) scene->SetContentRefresh(m_pContentHost);
  return m_pContentManager;
}

// The public face is a thin object over the internal manager, made once and returned again on
// later calls. It holds a pointer to that manager, so the two are taken down together in
// DestroyContentManager.
tq7Api::IContentManager* CServicesManager::GetContentManager() {
  CContentManager* manager = GetContentManager(true);
  if (!manager) return nullptr;
  if (!m_pContentApi) m_pContentApi = new tq7ApiImpl::CContentManagerApi(manager);
  return m_pContentApi;
}

void CServicesManager::DestroyContentManager() {
  // The scene must forget the host before it is deleted below, or its next refresh would call into
  // freed memory.
  if (CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr) scene->SetContentRefresh(nullptr);
  // The public lists let go of the manager's lists first.
  if (m_pContentApi) m_pContentApi->DetachLists();
  // Its downloads and shop transfers end with it.
  delete m_pContentManager;
  m_pContentManager = nullptr;
  // Its face goes after it: a single-item request still running writes
  // into the face's slot when the manager's transfers end.
  delete m_pContentApi;
  m_pContentApi = nullptr;
  // Last of the three, since the content manager was built with it and may use it until its own
  // end.
  delete m_pContentHost;
  m_pContentHost = nullptr;
}

// Takes the parts down in an order that follows who uses whom: the start-up thread, then the
// services that ask the content manager, then that manager, the engine, and after it the objects
// that stand on their own. Move a line only after checking which of the later parts it still
// calls.
CServicesManager::~CServicesManager() {
  // What the screens made over these services goes first.
  if (CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr)
    if (tq7Api::ITQ7UICustomization* screen = scene->GetNavInstructions()) screen->OnServicesClosing();
  // The start-up thread ends before anything it may still use goes.
  delete m_pAsync;
  m_pAsync = nullptr;
  DestroyResourceUpdater();
  // The shop's services ask the content manager; it asks the engine.
  delete m_pPush;
  m_pPush = nullptr;
  delete m_pNotifications;
  m_pNotifications = nullptr;
  DestroyContentManager();
  // From here no tick of the host's timer service reaches OnTimer any more, although the multi
  // timer behind it lives on until m_pExternal is deleted.
  if (m_pTimer) m_pTimer->UnregisterListener(this);
  // Compared first, so that services published by somebody else in the meantime are left alone.
  // The sign icons and the compass instance below are treated the same way.
  if (TQ7GetEngineServices() == &m_engineServices) TQ7SetEngineServices(nullptr);
  if (m_pIconDb) {
    // The map's framed boxes keep this pointer globally, so it is withdrawn before the database
    // behind it is deleted.
    if (GetSignTemplateIcons() == m_pIconDb) SetSignTemplateIcons(nullptr);
    delete m_pIconDb;
    m_pIconDb = nullptr;
  }
  if (m_pEngine) {
    // The engine is created and destroyed through its class, not with new and delete here;
    // m_pEngine is just this object's view of it.
    CEngine::DestroyInstance();
    m_pEngine = nullptr;
  }
  delete m_pRoutesUtils;
  m_pRoutesUtils = nullptr;
  if (m_pCompass) {
    // Instance() returns a reference to the global slot, which is why it can be assigned null
    // here.
    if (tq7ApiImpl::CCompassServiceImpl::Instance() == m_pCompass) tq7ApiImpl::CCompassServiceImpl::Instance() = nullptr;
    delete m_pCompass;
    m_pCompass = nullptr;
  }
  delete m_pExternal;
  m_pExternal = nullptr;
  // The status is deleted only when InitInstance made it. One that was already in the static data
  // belongs to whoever put it there.
  if (m_bOwnsEngineStatus && CStaticData::Exists()) {
    delete CStaticData::GetEngineStatus();
    CStaticData::SetEngineStatus(nullptr);
  }
  DeleteCategoryMappings();
  delete m_pJSRServer;
  m_pJSRServer = nullptr;
  if (CStaticData::Exists()) CStaticData::SetJSRServerLink(nullptr);
  delete m_pDebug;
  m_pDebug = nullptr;
  delete m_pDmSms;
  m_pDmSms = nullptr;
  delete m_pMapDetails;
  m_pMapDetails = nullptr;
  delete m_pProxy;
  m_pProxy = nullptr;
  // Their transfers and pending calls end with them.
  delete m_pPush;
  m_pPush = nullptr;
  delete m_pNotifications;
  m_pNotifications = nullptr;
  // The notifications and the push service were built over this host, so it outlasts both.
  delete m_pShopHost;
  m_pShopHost = nullptr;
  ClearRequirements();
}

void CServicesManager::CreateFolders() {
  tq7PSystem* system = tq7PSystem::Get();
  if (!system) return;
  tq7PWString first, second;
  // Both calls ask for the writable form of the root. A root without one gives an empty path and
  // is passed over below.
  system->GetAppResBasePathNS(first, tq7PSystem::ertRootB, true);
  system->GetAppResBasePathNS(second, tq7PSystem::ertRootA, true);
  if (first.GetLength() > 0) MakeTree(first);
  // When both roots lead to the same folder, as with a single storage, the tree is made once.
  if (second.GetLength() > 0 && TQ7StrCmp(first.GetString(), second.GetString()) != 0) MakeTree(second);
}

void CServicesManager::StartAsync() {
  // The hook is in place before the timer starts, so that the platform's
  // timers tick on the host's timer service from the first tick on.
  if (!m_pExternal) m_pExternal = new CExternalFunctionsImpl(this);
  // One object is both the thread that runs InitInstance and the timer that watches it. Run and
  // OnTimer talk to each other only through the manager's state and progress values.
  if (!m_pAsync) m_pAsync = new AsyncInit();
  if (!m_pAsync) return;
  // Owner and last progress are set before either half starts, as both use them from their first
  // call on.
  m_pAsync->owner = this;
  m_pAsync->lastProgress = 0;
  // The class names are spelled out because both bases have a Start of their own.
  m_pAsync->tq7PThread::Start(false, 0, 0);
  m_pAsync->tq7PEmulTimer::Start(100, 0, 0);
}

// Waits for the thread's end (InitInstance is not interrupted), then stops
// the timer.
CServicesManager::AsyncInit::~AsyncInit() {
  // Each wait gives up after its time limit, so it is repeated until the thread has really ended.
  // The owner deletes this object early in its destructor for that reason: InitInstance still
  // works on the manager's members until then.
  while (HasThread() && !WaitForEnd(1000)) {
  }
  tq7PEmulTimer::Stop();
}

// Runs on the start-up thread. InitInstance sets state 1 itself and state 2 on success, but
// returns from a failure with the state still at 1; setting 0 here is what lets OnTimer and a
// waiting ServicesManager call finish.
void CServicesManager::AsyncInit::Run() {
  const int32 result = owner->InitInstance();
  owner->SetInitState(result == 0 ? 2 : 0);
}

// Reports the start-up to the listener from timer ticks instead of from the worker thread. Steps
// that follow each other faster than the ticks are skipped: 10 and 20 are set back to back, so the
// listener will hardly see the 10.
void CServicesManager::AsyncInit::OnTimer() {
  const int32 progress = owner->GetInitProgress();
  // Progress is compared in 16 bits, as it is stored. The starting value is 0, so a progress of 0
  // is not reported.
  if (uint16(progress) != lastProgress) {
    lastProgress = uint16(progress);
    if (owner->m_pListener) owner->m_pListener->NotifyProgress(int32(uint16(progress)));
  }
  const int32 state = owner->GetInitState();
  if (state == 1) return;
  // Stopped before the listener is called, so the completion is told once.
  tq7PEmulTimer::Stop();
  // A failed start is reported as -1 whatever code InitInstance returned. The precise reason has
  // to be taken from the log or from the engine status.
  if (owner->m_pListener) owner->m_pListener->NotifyComplete(state == 2 ? 0 : -1, nullptr);
}

// Brings the engine up in order: status object, resource check, icon database, compass, engine,
// command server, requirements, updater. Each step may use the earlier ones. A failure returns at
// once and leaves what was made so far to the destructor. It runs on the caller's thread in a
// synchronous start and on the start-up thread otherwise.
int32 CServicesManager::InitInstance() {
  tq7PMemMgr* mm = tq7Platform::Get() ? tq7Platform::Get()->GetMemMgr() : nullptr;
  // Both memory readings serve the log lines at the end. Without a memory manager they are 0 and
  // the lines show 0.
  const uint32 before = mm ? mm->GetBytesInUse() : 0;
  // An asynchronous start has already made this object in StartAsync, before its timer; a
  // synchronous one makes it here.
  if (!m_pExternal) m_pExternal = new CExternalFunctionsImpl(this);
  SetInitState(1);
  // Needed before the first step that can fail, because GetIconDatabase records its error code
  // there and the code is read back below.
  if (!CStaticData::GetEngineStatus()) {
    CStaticData::SetEngineStatus(new TEngineStatus());
    m_bOwnsEngineStatus = true;
  }
  CStaticData::SetServicesManager(this);
  SetInitProgress(10);
  SetInitProgress(20);
  int32 code = CheckResources();
  if (code != 0) {
    Log(TQ7_LOG_FATAL, "InitInstance", __LINE__, "Resources missing!");
    return code;
  }
  if (!GetIconDatabase()) {
    Log(TQ7_LOG_FATAL, "InitInstance", __LINE__, "Can't create icon db!");
    // GetIconDatabase answers with a pointer alone, so the reason for a null is fetched from the
    // status it was recorded in.
    TEngineStatus* s = Status();
    return s ? s->GetErrorCode() : -36;
  }
  if (!GetCompassService()) {
    Log(TQ7_LOG_FATAL, "InitInstance", __LINE__, "Can't create compass service!");
    return -14;
  }
  // The engine draws through GL unless the host named another renderer.
  if (!CEngine::GetRendererMaker()) CEngineRendererGL::NameAsEngineRenderer();
  // Create writes through the reference into the member, and it is that member which tells whether
  // it worked.
  CEngine::Create(m_pEngine, this);
  if (!m_pEngine) {
    TEngineStatus* s = Status();
    // A status code of 0 is replaced by -14, since returning it would report success without an
    // engine.
    return s && s->GetErrorCode() != 0 ? s->GetErrorCode() : -14;
  }
  SetInitProgress(90);
  if (tq7PSystem* system = tq7PSystem::Get()) m_strings[0].Assign(system->GetDeviceId());
  // Most of the client's services are reached through this server. Before it exists, the Produce
  // calls that go through its client answer -14.
  m_pJSRServer = CJSRServer::Create();
  if (!m_pJSRServer) return -1;
  FillRequirements();
  SetInitProgress(100);
  GetResourceUpdater(true);
  const uint32 after = mm ? mm->GetBytesInUse() : 0;
  Log(TQ7_LOG_DEBUG, "InitInstance", __LINE__,
      "Memory allocated in CNavEngine::InitInstance(INavEngineObserver& aNavEngineObserver) %d ===",
      int32(after - before));
  Log(TQ7_LOG_DEBUG, "InitInstance", __LINE__, "Total till now %d ===", int32(after));
  // Set as the last step, because state 2 is what allows ServicesManager to hand this object to
  // the main thread.
  SetInitState(2);
  return 0;
}

// Takes a world map file in the resource folder as the sign that the resources are installed.
// FindFile has to answer exactly 1; any other result, or no system object, gives -36.
int32 CServicesManager::CheckResources() {
  tq7PSystem* system = tq7PSystem::Get();
  tq7PWString folder;
  if (system) system->GetAppResBasePathNS(folder, tq7PSystem::ertRootB, false);
  tq7PFiles::AppendPath(folder, u"Data\\Res");
  if (system && system->FindFile(folder, u"WWM*.mmd") == 1) return 0;
  Log(TQ7_LOG_FATAL, "CheckResources", __LINE__, "File not found: %s", "Data\\Res\\WWM*.mmd");
  return -36;
}

void CServicesManager::SetDataSavePolicyVariant(bool on) {
  // Swaps the two mixed policies for each other and nothing else. EPhoneOnly and ECardOnly are a
  // firm choice made at the start and are not changed by either value.
  if (on && m_savePolicy == EPhoneFirst) m_savePolicy = ECardFirst;
  if (!on && m_savePolicy == ECardFirst) m_savePolicy = EPhoneFirst;
}

// ---------------------------------------------------------------------------
// The timer and the requirements

void CServicesManager::OnTimer() {
  // Passes the host's tick on to the multi timer that the platform's timers hang on. Ticks that
  // come before m_pExternal is made, or before it has a timer owner, are dropped.
  tq7PMultiTimer* owner = m_pExternal ? m_pExternal->GetTimerOwner() : nullptr;
  if (owner) owner->OnTimer();
}

void CServicesManager::FillRequirements() {
  // Columns: identifier, value1, value2, value3, requested. The row {3, 16, 32, 16, 1} becomes
  // identifier 3 with the values 16, 32 and 16, marked as requested.
  static const int32 kRows[8][5] = {{1, 2, 9, 2, 1},  {2, 0, 9, 0, 1},  {3, 16, 32, 16, 1}, {4, 8, 32, 16, 1},
                                    {5, 0, 32, 4, 1}, {6, 0, 1, 1, 0},  {7, 0, 16, 4, 0},   {8, 0, 1, 1, 0}};
  // Filling starts from an empty table, so answers the host gave earlier through
  // SetOpenGLRequirementResult are lost with the old rows.
  ClearRequirements();
  for (const auto& row : kRows) {
    TRequirementImpl* r = new TRequirementImpl();
    if (!r) return;
    r->identifier = row[0];
    r->value1 = row[1];
    r->value2 = row[2];
    r->value3 = row[3];
    r->requested = row[4] != 0;
    if (!m_requirements.Adopt(r)) return;
  }
}

void CServicesManager::ClearRequirements() {
  m_requirements.Clear();
}

// Stores the host's answer in the row with this identifier and lets the engine apply it at once
// when there is one. An identifier that is not in the table changes nothing and gives false.
bool CServicesManager::SetOpenGLRequirementResult(int32 identifier, bool granted, int32 value) {
  for (int32 i = 0; i < m_requirements.Count(); ++i) {
    TRequirementImpl* r = m_requirements.At(i);
    if (!r || r->identifier != identifier) continue;
    r->granted = granted;
    r->grantedValue = value;
    if (m_pEngine) m_pEngine->ApplyOpenGLRequirements();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// The slot table

bool CServicesManager::Suspend(bool suspend) {
  if (!m_pEngine) return false;
  // The engine's own suspension answers whether every open file was
  // suspended (asking the files a second time would hide a failure).
  if (suspend) return m_pEngine->Suspend();
  m_pEngine->Resume();
  return true;
}

void CServicesManager::SetInstalledMapsListener(IInstalledMapsListener* listener) {
  if (CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr) scene->SetInstalledMapsListener(listener);
}

// false: the engine pauses its updates (the timer stops at the next tick
// outside guidance); true after a pause: the updates resume (the timer
// starts again unless it still runs, and the sensor feed with it).
void CServicesManager::SetAutoUpdate(bool on) {
  // Before the engine exists the request is dropped, not remembered.
  if (!m_pEngine) return;
  if (!on)
    m_pEngine->PauseAutoUpdateMode();
  else
    m_pEngine->ResumeAutoUpdateMode();
}

// The client's navigation service (made on first use and kept by it).
int32 CServicesManager::Produce(INavigationService*& out) {
  // The output is set to null first in this and most other Produce methods, so a caller that
  // ignores the code finds null and not an old pointer. The simulation and routing versions below
  // hand out this same client object under other interfaces.
  out = nullptr;
  CJSRClient* client = m_pJSRServer ? m_pJSRServer->GetClient() : nullptr;
  CNavigationService* service = client ? client->GetNavigationService(true) : nullptr;
  if (!service) return -14;
  out = service;
  return 0;
}

namespace {
template <class I>
int32 ProduceSearchInterface(CJSRServer* server, I*& out) {
  // One object serves the three search interfaces, and the type of the out parameter picks the
  // matching one. Nothing is created for the caller here.
  out = nullptr;
  CJSRClient* client = server ? server->GetClient() : nullptr;
  CGeocodingService* service = client ? client->GetGeocodingService() : nullptr;
  if (!service || !service->GetSearchApi()) return -14;
  // Set on each request, before the interface is handed out, so that searches can reach the
  // landmark stores of the current client.
  service->SetLandmarkStoreMgr(&client->GetLandmarkStoreMgr());
  out = service->GetSearchApi();
  return 0;
}
}  // namespace

int32 CServicesManager::Produce(ISearchService*& out) { return ProduceSearchInterface(m_pJSRServer, out); }
int32 CServicesManager::Produce(IAddressSearchService*& out) { return ProduceSearchInterface(m_pJSRServer, out); }
int32 CServicesManager::Produce(IGuidedAddressSearch*& out) { return ProduceSearchInterface(m_pJSRServer, out); }

int32 CServicesManager::Produce(ISearchPreferences*& out) {
  // Unlike the services around it this does not need a client: the preferences are then made
  // without landmark stores.
  CJSRClient* client = m_pJSRServer ? m_pJSRServer->GetClient() : nullptr;
  out = new tq7ApiImpl::TGeocodingPreferencesImpl(client ? &client->GetLandmarkStoreMgr() : nullptr);
  return out ? 0 : -14;
}

void CServicesManager::Release(ISearchPreferences* preferences) { delete preferences; }

int32 CServicesManager::Produce(IMapService*& out, IMapServiceListener* listener) {
  out = nullptr;
  CJSRClient* client = m_pJSRServer ? m_pJSRServer->GetClient() : nullptr;
  if (!client) return -14;
  CMapService* service = client->CreateMapService(listener);
  if (service) {
    out = service;
    return 0;
  }
  // The map service gives its reason for failing through the engine status. A negative code there
  // is passed on, anything else becomes -14: -36 stays -36, while 0 would look like success and is
  // replaced.
  TEngineStatus* status = CStaticData::GetEngineStatus();
  const int32 error = status ? status->GetErrorCode() : 0;
  return error < 0 ? error : -14;
}

int32 CServicesManager::Produce(IAlarmService*& out) {
  out = nullptr;
  CJSRClient* client = m_pJSRServer ? m_pJSRServer->GetClient() : nullptr;
  CAlarmService* service = client ? client->CreateAlarmService() : nullptr;
  if (!service) return -14;
  out = service;
  return 0;
}

void CServicesManager::Release(IAlarmService* service) {
  CJSRClient* client = m_pJSRServer ? m_pJSRServer->GetClient() : nullptr;
  // The alarm service goes back to the client that made it instead of being deleted here. Without
  // a client nothing is done.
  if (client && service) client->ReleaseAlarmService(static_cast<CAlarmService*>(service));
}

int32 CServicesManager::Produce(ISimulationService*& out) {
  out = nullptr;
  CJSRClient* client = m_pJSRServer ? m_pJSRServer->GetClient() : nullptr;
  CNavigationService* service = client ? client->GetNavigationService(true) : nullptr;
  if (!service) return -14;
  out = service;
  return 0;
}

// The read-only icon database of the resource folder and the writable one
// beside it; false when the read-only one is missing.
bool CServicesManager::FindIconDatabase(tq7PWString& found, tq7PWString& writable) {
  // Both paths start from the same root, once in its read-only form and once in its writable form.
  // Only the existence of Icon.db is tested; RWIcon.db need not be there yet and is left to the
  // registration.
  tq7PSystem* system = tq7PSystem::Get();
  if (!system) return false;
  tq7PWString readable;
  system->GetAppResBasePathNS(readable, tq7PSystem::ertRootB, false);
  system->GetAppResBasePathNS(writable, tq7PSystem::ertRootB, true);
  tq7PFiles::AppendPath(writable, u"Data\\Res\\RWIcon.db");
  found = readable;
  tq7PFiles::AppendPath(found, u"Data\\Res");
  return system->FindFile(found, u"Icon.db") == 1;
}

IIconDatabase* CServicesManager::GetIconDatabase() {
  // Once opened, the database is kept and returned again. After a failure nothing is kept, so the
  // next call goes through the whole search and logs again.
  if (m_pIconDb) return m_pIconDb;
  if (!tq7PSystem::Get()) return nullptr;
  tq7PWString found, writable;
  int32 code = 0;
  if (!FindIconDatabase(found, writable)) {
    tq7PWString readable;
    tq7PSystem::Get()->GetAppResBasePathNS(readable, tq7PSystem::ertRootB, false);
    tq7PAString folder(readable.GetString());
    Log(TQ7_LOG_FATAL, "GetIconDatabase", __LINE__, "Can't find icon database %s", folder.GetString());
    code = -36;
  } else {
    Icon::Service* service = new Icon::Service();
    if (!service) {
      code = -14;
    } else {
      // The read-only resource is opened before the writable one is registered, and a failure
      // skips the registration. The service becomes m_pIconDb after both have worked; otherwise it
      // is deleted.
      code = service->GetDbLoader().OpenReadOnlyResource(found);
      if (code != 0) Log(TQ7_LOG_FATAL, "GetIconDatabase", __LINE__, "Can't open RO icon resource");
      if (code == 0 && !service->RegisterRWResource(writable)) {
        Log(TQ7_LOG_FATAL, "GetIconDatabase", __LINE__, "Fail to register RW icon resource");
        code = -6;
      }
      if (code == 0) {
        m_pIconDb = service;
        // The framed boxes of the map (route labels, pictures) take their
        // pieces from it.
        SetSignTemplateIcons(service);
        return m_pIconDb;
      }
      delete service;
    }
  }
  // Here -6 stands for a file failure whose real reason is in the static data's last error, so
  // that code is recorded in its place.
  if (code == -6) code = CStaticData::TakeLastErrorCode();
  RecordCode(code);
  return nullptr;
}

IIconDatabase* CServicesManager::TEngineServices::GetIconDatabase() {
  // The engine's pictures ask without a word about a missing database (the
  // host's own request reports it); a missing one is looked for once.
  if (!m_manager.m_pIconDb && !m_iconDbMissing) {
    tq7PWString found, writable;
    m_iconDbMissing = !m_manager.FindIconDatabase(found, writable);
  }
  return m_iconDbMissing ? nullptr : m_manager.GetIconDatabase();
}

ICommonSettings* CServicesManager::GetCommonSettings() {
  // The settings are a part of the engine and not of this object. A pointer taken from here ends
  // with the engine.
  return m_pEngine ? &m_pEngine->GetCommonSettings() : nullptr;
}

IRoutesUtils* CServicesManager::GetRoutesUtils() {
  // Made on first use and owned by the manager until its destructor, like the map details, the
  // message test and the compass below. Callers must not delete what they get.
  if (!m_pRoutesUtils) m_pRoutesUtils = new tq7ApiImpl::CRouteUtils();
  return m_pRoutesUtils;
}

IMapDetails* CServicesManager::GetMapDetails() {
  if (!m_pMapDetails) m_pMapDetails = new tq7ApiImpl::CMapDetails();
  return m_pMapDetails;
}

IDmSmsTest* CServicesManager::GetDmSmsTest() {
  if (!m_pDmSms) m_pDmSms = new CDmSms();
  return m_pDmSms;
}

ICompassService* CServicesManager::GetCompassService() {
  if (!m_pCompass) {
    m_pCompass = new tq7ApiImpl::CCompassServiceImpl();
    // The global slot is filled only when it is free, so a compass service that was there first
    // stays the one others find.
    if (m_pCompass && !tq7ApiImpl::CCompassServiceImpl::Instance())
      tq7ApiImpl::CCompassServiceImpl::Instance() = m_pCompass;
  }
  return m_pCompass;
}

const char* CServicesManager::GetVersion(TVersion& out) {
  const TVersionInfo info;
  out.major = uint8(info.GetMajor());
  out.minor = uint8(info.GetMinor());
  out.build = uint8(info.GetBuild());
  out.revision = uint8(info.GetRevision());
  // The tag is copied into the caller's buffer and cut to its size, always with a terminating
  // zero.
  snprintf(out.tag, sizeof out.tag, "%s", info.GetBuildTag());
  return info.GetBuildTag();
}

void* CServicesManager::GetFeature(int32 id) {
  // The result is an untyped pointer, so each case first casts to the very interface its id stands
  // for. With several base classes the interface can lie at another address than the object, and a
  // caller casting back from the wrong one would call into the wrong table. An unknown id gives
  // null.
  switch (id) {
    case tq7Api::WebLBS::IService::kFeatureId:
      // The notifications and the push service share one host, whichever of them is asked for
      // first makes it.
      if (!m_pShopHost) m_pShopHost = new CShopHost(this);
      if (!m_pNotifications) m_pNotifications = new weblbs::Service(m_pShopHost);
      return static_cast<tq7Api::WebLBS::IService*>(m_pNotifications);
    case tq7Api::WebLBS::IPushNotificationService::kFeatureId:
      if (!m_pShopHost) m_pShopHost = new CShopHost(this);
      if (!m_pPush) m_pPush = new weblbs::PushNotificationService(m_pShopHost);
      return static_cast<tq7Api::WebLBS::IPushNotificationService*>(m_pPush);
    case 20091130:
      if (!m_pDebug) m_pDebug = new tq7ApiImpl::CDebug();
      return static_cast<IDebug*>(m_pDebug);
    case IOffboardDetails::kFeatureId: {
      auto* settings = static_cast<CCommonSettingsImpl*>(GetCommonSettings());
      // The settings object implements this interface itself, so nothing is created, and the
      // answer is null until the engine is there. The test for null comes before the cast.
      return settings ? static_cast<IOffboardDetails*>(settings) : nullptr;
    }
    case 20091209:
      return GetDmSmsTest();
    case 20100222:
      return CStaticData::Exists() ? CStaticData::GetStringTable() : nullptr;
    case 20100423:
      // Asking for this feature is what brings the proxy into being. From then on CContentHost
      // prefers its content server text, when one is set, to the address from the services list.
      if (!m_pProxy) m_pProxy = new COffboardProxyFeature();
      return static_cast<IOffboardProxyFeature*>(m_pProxy);
    case tq7Api::IKorvexToPoiCategoryMapping::kFeatureId:
      return static_cast<tq7Api::IKorvexToPoiCategoryMapping*>(GetKorvexToPoiCategoryMapping());
    default:
      return nullptr;
  }
}

namespace {
// The store manager of the running command server's client, or null.
CLandmarkStoreMgr* CurrentStoreManager() {
  // Looked up through the static data rather than through a manager, so it works for the free
  // functions below and gives null before the start and after the release.
  CJSRServer* server = CStaticData::Exists() ? CStaticData::GetJSRServer() : nullptr;
  CJSRClient* client = server ? server->GetClient() : nullptr;
  return client ? &client->GetLandmarkStoreMgr() : nullptr;
}
// Made again when the command server (and so its store manager) changed.
template <typename T>
T* MakeMapping(T*& slot) {
  CLandmarkStoreMgr* stores = CurrentStoreManager();
  // The old mapping points to the stores of a client that is gone, so it is deleted and not
  // reused. Without a current client the slot stays empty and the answer is null. A pointer from
  // an earlier call may therefore be invalid after the server changed.
  if (slot && slot->GetStoreManager() != stores) {
    delete slot;
    slot = nullptr;
  }
  if (!slot && stores) slot = new T(stores, stores);
  return slot;
}
}  // namespace

TLandmarkToPoiCategoryMapping* CServicesManager::GetLandmarkToPoiCategoryMapping() {
  return MakeMapping(m_pLandmarkMapping);
}
TTarselToPoiCategoryMapping* CServicesManager::GetTarselToPoiCategoryMapping() { return MakeMapping(m_pTarselMapping); }
TKorvexToPoiCategoryMapping* CServicesManager::GetKorvexToPoiCategoryMapping() { return MakeMapping(m_pKorvexMapping); }

void CServicesManager::ResetPoiCategoryMappings() {
  // Only mappings that were asked for exist; the others start fresh when they are first made.
  if (m_pLandmarkMapping) m_pLandmarkMapping->Reset();
  if (m_pTarselMapping) m_pTarselMapping->Reset();
  if (m_pKorvexMapping) m_pKorvexMapping->Reset();
}

void CServicesManager::DeleteCategoryMappings() {
  delete m_pLandmarkMapping;
  delete m_pTarselMapping;
  delete m_pKorvexMapping;
  // The slots are set to null so that MakeMapping can fill them again and a second deletion does
  // nothing.
  m_pLandmarkMapping = nullptr;
  m_pTarselMapping = nullptr;
  m_pKorvexMapping = nullptr;
}

int32 CServicesManager::Produce(IParameters*& out) {
  out = IParameters::Produce();
  return out ? 0 : -14;
}

int32 CServicesManager::Produce(IString*& out) {
  out = new tq7ApiImpl::TStringImpl();
  return out ? 0 : -14;
}
void CServicesManager::Release(IString* s) { delete s; }

// ---------------------------------------------------------------------------
// The value types

namespace {
template <class T, class I>
int32 ProduceValue(I*& out) {
  // Creates the concrete type and hands it out as its interface. The matching Release casts back
  // to that same type before deleting, so the type named here and the one in Release have to be
  // changed together.
  out = new T();
  return out ? 0 : -14;
}
}  // namespace

int32 CServicesManager::Produce(ICoordinates*& out) { return ProduceValue<tq7ApiImpl::TCoordinates>(out); }
// The cast assumes an object made by the Produce above; an implementation of ICoordinates that the
// host wrote itself must not be passed in. Null is fine, as for any delete.
void CServicesManager::Release(ICoordinates* c) { delete static_cast<tq7ApiImpl::TCoordinates*>(c); }
int32 CServicesManager::Produce(IQualifiedCoordinates*& out) {
  return ProduceValue<tq7ApiImpl::TQualifiedCoordinates>(out);
}
void CServicesManager::Release(IQualifiedCoordinates* c) { delete static_cast<tq7ApiImpl::TQualifiedCoordinates*>(c); }
int32 CServicesManager::Produce(ICircleGeographicArea*& out) {
  return ProduceValue<tq7ApiImpl::TCircleGeographicArea>(out);
}
void CServicesManager::Release(ICircleGeographicArea* area) {
  delete static_cast<tq7ApiImpl::TCircleGeographicArea*>(area);
}
int32 CServicesManager::Produce(IPolygonGeographicArea*& out) {
  return ProduceValue<tq7ApiImpl::TPolygonGeographicArea>(out);
}
void CServicesManager::Release(IPolygonGeographicArea* area) {
  delete static_cast<tq7ApiImpl::TPolygonGeographicArea*>(area);
}
int32 CServicesManager::Produce(IRectangleGeographicArea*& out) {
  return ProduceValue<tq7ApiImpl::TRectangleGeographicArea>(out);
}
void CServicesManager::Release(IRectangleGeographicArea* area) {
  delete static_cast<tq7ApiImpl::TRectangleGeographicArea*>(area);
}
int32 CServicesManager::Produce(IList<ICoordinates>*& out) {
  // The list gets both the interface and the concrete element type, since it is the concrete one
  // that it can create. Lists are given back through their own Release and not by delete, here and
  // in the list rows further down.
  out = new tq7ApiImpl::CListImpl<ICoordinates, tq7ApiImpl::TCoordinates>();
  return out ? 0 : -14;
}
void CServicesManager::Release(IList<ICoordinates>* list) {
  if (list) list->Release();
}

int32 CServicesManager::Produce(IISOCode*& out) { return ProduceValue<tq7ApiImpl::CISOCodeImpl>(out); }
void CServicesManager::Release(IISOCode* code) { delete static_cast<tq7ApiImpl::CISOCodeImpl*>(code); }
int32 CServicesManager::Produce(ILanguage*& out) { return ProduceValue<tq7ApiImpl::CLanguageImpl>(out); }
void CServicesManager::Release(ILanguage* language) { delete static_cast<tq7ApiImpl::CLanguageImpl*>(language); }
int32 CServicesManager::Produce(IList<ILanguage>*& out) {
  out = new tq7ApiImpl::CListImpl<ILanguage, tq7ApiImpl::CLanguageImpl>();
  return out ? 0 : -14;
}
void CServicesManager::Release(IList<ILanguage>* list) {
  if (list) list->Release();
}

int32 CServicesManager::Produce(ISoundPlayingService*& out) {
  out = new Sound::Service();
  return out ? 0 : -14;
}
void CServicesManager::Release(ISoundPlayingService* service) { delete service; }

int32 CServicesManager::Produce(ISoundPlayer*& out, int32 kind) {
  out = nullptr;
  // Speech has no player here and gets a code of its own, -4, so a host can tell it from a player
  // that could not be made.
  if (kind == ISound::eMimeTts) return -4;
  if (kind != ISound::eMimeMp3) return -14;
  Sound::Mp3::Player* player = new Sound::Mp3::Player();
  if (!player) return -14;
  // A player whose sound output can't be opened is of no use, so it is released and the caller
  // gets null with -14.
  if (!player->InitOpenSLES()) {
    player->Release();
    return -14;
  }
  out = player;
  return 0;
}
void CServicesManager::Release(ISoundPlayer* player) {
  if (player) player->Release();
}

int32 CServicesManager::Produce(ITextFilter*& out) {
  out = new tq7ApiImpl::TTextFilterImpl();
  return out ? 0 : -14;
}
void CServicesManager::Release(ITextFilter* filter) {
  if (filter) filter->Release();
}

int32 CServicesManager::Produce(IRoutesFolder*& out, const IString& path, bool create) {
  out = nullptr;
  if (create) {
    // The path is tested only when the folder is to be created. With create false, even an empty
    // path goes on to Init.
    if (path.GetLength() == 0) {
      Log(TQ7_LOG_FATAL, "Produce", __LINE__,
          "CServicesManager::Produce(IRoutesFolder...): Want to create path, but path is empty!");
      RecordCode(-15);
      return -15;
    }
    if (!tq7PFiles::MakeDir(path.GetBuffer())) {
      tq7PAString text(path.GetBuffer());
      Log(TQ7_LOG_FATAL, "Produce", __LINE__, "CServicesManager::Produce(IRoutesFolder...): Could not create path (%s)!",
          text.GetString());
      // The reason is taken once into a local because it goes to two places: the engine status and
      // the caller.
      const int32 code = CStaticData::TakeLastErrorCode();
      RecordCode(code);
      return code;
    }
  }
  tq7ApiImpl::CRoutesFolderImpl* folder = new tq7ApiImpl::CRoutesFolderImpl();
  if (!folder) return -14;
  folder->Init(path, this);
  out = folder;
  return 0;
}
void CServicesManager::Release(IRoutesFolder* folder) {
  if (folder) folder->Release();
}

int32 CServicesManager::Produce(IMapDownloaderService*& out) {
  out = new tq7ApiImpl::CMapDownloaderServiceImpl();
  return out ? 0 : -14;
}
void CServicesManager::Release(IMapDownloaderService* service) {
  delete static_cast<tq7ApiImpl::CMapDownloaderServiceImpl*>(service);
}
int32 CServicesManager::Produce(IRoutePreferences*& out) { return ProduceValue<tq7ApiImpl::CRoutePreferencesImpl>(out); }
void CServicesManager::Release(IRoutePreferences* preferences) {
  delete static_cast<tq7ApiImpl::CRoutePreferencesImpl*>(preferences);
}
int32 CServicesManager::Produce(ITime*& out) {
  out = new (std::nothrow) tq7ApiImpl::TTimeImpl();
  return out ? 0 : -14;
}
void CServicesManager::Release(ITime* time) { delete static_cast<tq7ApiImpl::TTimeImpl*>(time); }
int32 CServicesManager::Produce(IList<IRectangleGeographicArea>*& out) {
  out = new tq7ApiImpl::CListImpl<IRectangleGeographicArea, tq7ApiImpl::TRectangleGeographicArea>();
  return out ? 0 : -14;
}
void CServicesManager::Release(IList<IRectangleGeographicArea>* list) {
  if (list) list->Release();
}

int32 CServicesManager::Produce(IList<ICircleGeographicArea>*& out) {
  out = new tq7ApiImpl::CListImpl<ICircleGeographicArea, tq7ApiImpl::TCircleGeographicArea>();
  return out ? 0 : -14;
}
void CServicesManager::Release(IList<ICircleGeographicArea>* list) {
  if (list) list->Release();
}
int32 CServicesManager::Produce(IList<IPolygonGeographicArea>*& out) {
  out = new tq7ApiImpl::CListImpl<IPolygonGeographicArea, tq7ApiImpl::TPolygonGeographicArea>();
  return out ? 0 : -14;
}
void CServicesManager::Release(IList<IPolygonGeographicArea>* list) {
  if (list) list->Release();
}

int32 CServicesManager::Produce(IAddressInfo*& out) { return ProduceValue<tq7ApiImpl::TAddressInfoImpl>(out); }
void CServicesManager::Release(IAddressInfo* address) { delete address; }

namespace {
// Longitude and latitude in degrees, the path's form.
std::vector<vec2d>* CopyCoordinates(const IList<ICoordinates>* list) {
  std::vector<vec2d>* out = new (std::nothrow) std::vector<vec2d>();
  // A missing list gives an empty vector, not null, so that null can mean a lack of memory and
  // nothing else. Markers are therefore optional when a path is made.
  if (!out || !list) return out;
  try {
    // The count is signed: a negative one would turn into a huge size, so it reserves nothing
    // instead.
    out->reserve(size_t(list->Count() > 0 ? list->Count() : 0));
    for (int32 i = 0; i < list->Count(); ++i) {
      const ICoordinates* c = list->GetAt(i);
      // Longitude is x and latitude is y. Null entries are left out, so the copy can be shorter
      // than the list.
      if (c) out->push_back(vec2d(c->GetLongitude(), c->GetLatitude()));
    }
  } catch (...) {
    delete out;
    return nullptr;
  }
  return out;
}
}  // namespace

int32 CServicesManager::Produce(IPath*& out, IList<ICoordinates>* coordinates, IList<ICoordinates>* markers) {
  out = nullptr;
  std::vector<vec2d>* points = CopyCoordinates(coordinates);
  // The markers are copied only when the points have worked, so the single test below covers both
  // failures; deleting null points is harmless.
  std::vector<vec2d>* marks = points ? CopyCoordinates(markers) : nullptr;
  if (!marks) {
    delete points;
    return -14;
  }
  CCoordListPath* path = new CCoordListPath(points, marks, true);
  if (!path) {
    delete points;
    delete marks;
    return -14;
  }
  out = path;
  return 0;
}

int32 CServicesManager::Produce(IDataBuffer*& out) {
  CDataBuffer* buffer = new CDataBuffer();
  out = buffer;
  return out ? 0 : -14;
}
void CServicesManager::Release(IDataBuffer* buffer) {
  if (buffer) buffer->Release();
}

int32 CServicesManager::Produce(ISettingsService*& out, const IString* file) {
  out = new CSettingsService(file);
  return out ? 0 : -14;
}
void CServicesManager::Release(ISettingsService* service) { delete service; }

int32 CServicesManager::Produce(IExternalThreadSupport*& out) {
  out = new CExternalThreadSupport();
  return out ? 0 : -14;
}

int32 CServicesManager::Produce(ITrackingService*& out) {
  out = new tq7ApiImpl::CTrackService();
  return out ? 0 : -14;
}

// The position service of the API client: the source goes to the engine's
// sensor system (none switches its position feed off).
int32 CServicesManager::Produce(IPositionService*& out, IPositionSource* source) {
  out = nullptr;
  CJSRClient* client = m_pJSRServer ? m_pJSRServer->GetClient() : nullptr;
  CPositionService* service = client ? client->GetPositionService(true) : nullptr;
  if (!service) return -14;
  // The sensor system is set before the source, since the service passes the source on to it.
  // Without an engine the service keeps the source alone.
  if (m_pEngine) service->SetSensorSys(&m_pEngine->GetSensorSys());
  service->SetSource(source);
  out = service;
  return 0;
}

void CServicesManager::Release(IPositionService* service) {
  // The service belongs to the client and is kept by it, so releasing it detaches it and frees
  // nothing here.
  if (service) service->Detach();
}

int32 CServicesManager::Produce(IPositionSourceStream*& out, IPositionStream* stream) {
  out = nullptr;
  if (!stream) return -15;
  // The cast expects a stream that came from this manager's own Produce, as the concrete class is
  // used and not the interface.
  out = new tq7ApiImpl::CPositionSourceStream(static_cast<tq7ApiImpl::CPositionStream*>(stream));
  return out ? 0 : -14;
}

int32 CServicesManager::Produce(IPositionStream*& out, const IString& file) {
  out = nullptr;
  tq7ApiImpl::CPositionStream* stream = new tq7ApiImpl::CPositionStream();
  if (!stream) return -14;
  tq7PWString path;
  // The file name is copied by its length into a local string, and that string is what Open
  // receives.
  path.AssignN(file.GetBuffer(), uint32(file.GetLength()));
  const int32 result = stream->Open(path.GetString());
  // The code from Open goes to the caller unchanged, so the reason for a missing or unreadable
  // file is not lost. The unopened stream is released first.
  if (result != 0) {
    stream->Release();
    return result;
  }
  out = stream;
  return 0;
}

int32 CServicesManager::Produce(IPath*& out, IPositionStream* stream) {
  out = nullptr;
  if (!stream) return -15;
  CPosStreamPath* path = new CPosStreamPath(static_cast<tq7ApiImpl::CPositionStream*>(stream));
  if (!path) return -14;
  // Unlike the stream above, any failure to attach becomes -14, whatever code Attach returned.
  if (path->Attach() != 0) {
    path->Release();
    return -14;
  }
  out = path;
  return 0;
}

// The list rows: a new empty list the caller releases.
int32 CServicesManager::Produce(IList<IRoute>*& out) {
  out = new tq7ApiImpl::CListImpl<IRoute, tq7ApiImpl::CRouteImpl>();
  return out ? 0 : -14;
}
void CServicesManager::Release(IList<IRoute>* list) {
  if (list) list->Release();
}
int32 CServicesManager::Produce(IRoute*& out) { return ProduceValue<tq7ApiImpl::CRouteImpl>(out); }
void CServicesManager::Release(IRoute* route) { delete static_cast<tq7ApiImpl::CRouteImpl*>(route); }
int32 CServicesManager::Produce(IList<IRouteSegment>*& out) {
  out = new tq7ApiImpl::CListImpl<IRouteSegment, tq7ApiImpl::CRouteSegmentImpl>();
  return out ? 0 : -14;
}
void CServicesManager::Release(IList<IRouteSegment>* list) {
  if (list) list->Release();
}
int32 CServicesManager::Produce(IRouteSegment*& out) { return ProduceValue<tq7ApiImpl::CRouteSegmentImpl>(out); }
void CServicesManager::Release(IRouteSegment* segment) {
  delete static_cast<tq7ApiImpl::CRouteSegmentImpl*>(segment);
}
int32 CServicesManager::Produce(IList<IRouteInstruction>*& out) {
  out = new tq7ApiImpl::CListImpl<IRouteInstruction, tq7ApiImpl::CRouteInstructionImpl>();
  return out ? 0 : -14;
}
void CServicesManager::Release(IList<IRouteInstruction>* list) {
  if (list) list->Release();
}
int32 CServicesManager::Produce(IRouteInstruction*& out) {
  return ProduceValue<tq7ApiImpl::CRouteInstructionImpl>(out);
}
void CServicesManager::Release(IRouteInstruction* instruction) {
  if (instruction) instruction->Release();
}
int32 CServicesManager::Produce(IList<IString>*& out) {
  out = new tq7ApiImpl::CListImpl<IString, tq7ApiImpl::TStringImpl>();
  return out ? 0 : -14;
}
void CServicesManager::Release(IList<IString>* list) {
  if (list) list->Release();
}

int32 CServicesManager::Produce(IList<int>*& out) {
  // Plain numbers have no interface to implement, so they use a list class of their own instead of
  // CListImpl.
  out = new tq7ApiImpl::TSimpleTypeList<int>();
  return out ? 0 : -14;
}
void CServicesManager::Release(IList<int>* list) {
  if (list) list->Release();
}

// ---------------------------------------------------------------------------
// Landmarks and their exchange, routing, satellites, sound preferences,
// icons and administrative areas

ILandmarkExport* CServicesManager::GetLandmarkExport() {
  // The categories of exported landmarks come from the running client's
  // stores (none before the start).
  m_landmarkExport.SetStoreManager(CurrentStoreManager());
  return &m_landmarkExport;
}

ILandmarkStoreManager* CServicesManager::GetLandmarkStoreManager() { return CurrentStoreManager(); }

int32 CServicesManager::Produce(IRecentLandmarks*& out, const IString& file) {
  out = nullptr;
  CRecentLandmarks* recent = new CRecentLandmarks(file);
  if (!recent) return -14;
  // The file is read at once. If that fails the half-made object is released and the caller gets
  // the code from Load, with out still null.
  const int32 result = recent->Load();
  if (result != 0) {
    recent->Release();
    return result;
  }
  out = recent;
  return 0;
}
void CServicesManager::Release(IRecentLandmarks* recent) {
  if (recent) recent->Release();
}

int32 CServicesManager::Produce(ILandmark*& out) { return ProduceValue<CJSRLandmark>(out); }
void CServicesManager::Release(ILandmark* landmark) {
  if (landmark) landmark->Release();
}
int32 CServicesManager::Produce(ILandmarkCategory*& out) { return ProduceValue<CJSRLandmarkCategoryRecord>(out); }
// The whole record goes (the interface is its second base).
void CServicesManager::Release(ILandmarkCategory* category) {
  delete static_cast<CJSRLandmarkCategoryRecord*>(category);
}
int32 CServicesManager::Produce(IList<ILandmarkCategory>*& out) {
  return ProduceValue<tq7ApiImpl::CCategoryListImpl>(out);
}
void CServicesManager::Release(IList<ILandmarkCategory>* list) {
  if (list) list->Release();
}
int32 CServicesManager::Produce(IList<ILandmark>*& out) { return ProduceValue<tq7ApiImpl::CLandmarkListImpl>(out); }
void CServicesManager::Release(IList<ILandmark>* list) {
  if (list) list->Release();
}
int32 CServicesManager::Produce(IContactInfo*& out) { return ProduceValue<tq7ApiImpl::TContactInfoImpl>(out); }
void CServicesManager::Release(IContactInfo* contacts) { delete contacts; }

// The client's navigation service (made on first use and kept by it).
int32 CServicesManager::Produce(IRoutingService*& out) {
  out = nullptr;
  CJSRClient* client = m_pJSRServer ? m_pJSRServer->GetClient() : nullptr;
  CNavigationService* service = client ? client->GetNavigationService(true) : nullptr;
  if (!service) return -14;
  out = service;
  return 0;
}
void CServicesManager::Release(IRoutingService* service) {
  // Released through its own method: the object is the client's shared navigation service, so a
  // delete here would pull it away from the other interfaces.
  if (service) service->Release();
}

int32 CServicesManager::Produce(ISatelliteInfo*& out) { return ProduceValue<tq7ApiImpl::TSatelliteInfoImpl>(out); }
void CServicesManager::Release(ISatelliteInfo* satellite) {
  delete static_cast<tq7ApiImpl::TSatelliteInfoImpl*>(satellite);
}
int32 CServicesManager::Produce(IList<ISatelliteInfo>*& out) {
  out = new tq7ApiImpl::CListImpl<ISatelliteInfo, tq7ApiImpl::TSatelliteInfoImpl>();
  return out ? 0 : -14;
}
void CServicesManager::Release(IList<ISatelliteInfo>* list) {
  if (list) list->Release();
}
int32 CServicesManager::Produce(IList<IMarkerWrapper>*& out) {
  out = new tq7ApiImpl::CListImpl<IMarkerWrapper, CMarkerOverlayWrapper>();
  return out ? 0 : -14;
}
void CServicesManager::Release(IList<IMarkerWrapper>* list) {
  if (list) list->Release();
}

int32 CServicesManager::Produce(ISoundPreferences*& out) { return ProduceValue<Sound::Preferences>(out); }
void CServicesManager::Release(ISoundPreferences* preferences) { delete preferences; }

int32 CServicesManager::Produce(IIconBase*& out) { return ProduceValue<CIconContainer>(out); }
int32 CServicesManager::Produce(IIconBase*& out, const IString& file) {
  out = nullptr;
  tq7PWString path;
  path.AssignN(file.GetBuffer(), uint32(file.GetLength()));
  // An empty path and a file that does not exist give the same code, -11. Both are tested before
  // anything is allocated.
  if (path.GetLength() == 0 || !tq7PFiles::Exists(path.GetString())) return -11;
  CIconContainer* container = new CIconContainer();
  // The icon is tried only when the container was made, so one test of the icon covers both, and
  // deleting a null container does nothing.
  IconFileImpl* icon = container ? new IconFileImpl(path.GetString(), path.GetLength()) : nullptr;
  if (!icon) {
    delete container;
    return -14;
  }
  // The icon is attached before the container is handed out, so a caller never sees the file
  // version of this method return an empty container.
  container->Attach(icon);
  out = container;
  return 0;
}
void CServicesManager::Release(IIconBase* icon) {
  if (icon) icon->Release();
}

int32 CServicesManager::Produce(IAdminArea*& out) { return ProduceValue<tq7ApiImpl::TAdminAreaImpl>(out); }
void CServicesManager::Release(IAdminArea* area) { delete static_cast<tq7ApiImpl::TAdminAreaImpl*>(area); }
int32 CServicesManager::Produce(IAdminArea*& out, const IISOCode& country) {
  out = new tq7ApiImpl::TAdminAreaImpl(country);
  return out ? 0 : -14;
}
int32 CServicesManager::Produce(IList<IAdminArea>*& out) { return ProduceValue<tq7ApiImpl::TAdminAreaList>(out); }
void CServicesManager::Release(IList<IAdminArea>* list) {
  if (list) list->Release();
}

// ---------------------------------------------------------------------------
// The string formatter

void CServicesManager::FormatDistance(IString& out, double metres) {
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  // Units and wording come from the scene. Without one the caller's string keeps its old content,
  // so it should not be taken for a result before the engine runs.
  if (!scene) return;
  tq7PWString text;
  // Fractions are cut off, 12.9 becomes 12, and negative values as well as a value that is not a
  // number become 0, which keeps the cast to an unsigned number within its range.
  scene->FormatDistance(text, metres > 0 ? uint32(metres) : 0, 0);
  out.Assign(text.GetString(), int32(text.GetLength()));
}

void CServicesManager::FormatDuration(IString& out, unsigned seconds) {
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  if (!scene) return;
  tq7PWString text;
  scene->FormatDuration(text, seconds);
  out.Assign(text.GetString(), int32(text.GetLength()));
}

namespace {

// Degrees, minutes, seconds and hundredths of |value| from its rounded
// hundredths of a second (a truncated 10.1 would read 10°05'59.99").
void Split(double value, int32& d, int32& m, int32& s, int32& h) {
  // One degree is 360000 hundredths of a second. For 10.1 the total is 3636000: 3636000 / 360000
  // gives 10 degrees, 606 % 60 gives 6 minutes, 36360 % 60 gives 0 seconds and the rest is 0.
  // Rounding once at the start carries into all fields, so 0.99999999 reads 1 degree exactly and
  // never 60 seconds.
  const long long total = llround(fabs(value) * 360000.0);
  d = int32(total / 360000);
  m = int32(total / 6000 % 60);
  s = int32(total / 100 % 60);
  h = int32(total % 100);
}

bool FormatAngle(IString& out, double value, int form, double limit, char positive, char negative, bool coordinate) {
  // Both ends are excluded: 90.0 is refused as a latitude and 180.0 as a longitude. Written as a
  // negated conjunction it also refuses a value that is not a number. On refusal the output is
  // left as it was.
  if (!(value > -limit && value < limit)) return false;
  // Cleared at the start because an unknown form writes nothing: the caller then gets an empty
  // string together with true.
  char text[64] = {};
  const char letter = value >= 0 ? positive : negative;
  const double a = fabs(value);
  const int32 whole = int32(a);
  const double minutes = (a - whole) * 60.0;
  int32 d, m, s, h;
  switch (form) {
    case 0:
      // Decimal degrees keep the sign of the value and take no letter. The two bytes after the
      // number are the degree sign in UTF-8.
      snprintf(text, sizeof text, coordinate ? "%.6f" : "%.6f\xC2\xB0", value);
      break;
    case 1:
      // As a latitude 10.1 reads 10°06'00.00" N here; as a coordinate the same value is written
      // with colons, 10:06:00.00.
      Split(value, d, m, s, h);
      if (coordinate)
        snprintf(text, sizeof text, "%d:%02d:%02d.%02d", d, m, s, h);
      else
        snprintf(text, sizeof text, "%d\xC2\xB0%02d'%02d.%02d\" %c", d, m, s, h, letter);
      break;
    case 2:
      if (coordinate)
        snprintf(text, sizeof text, "%d:%.3f", whole, minutes);
      else
        snprintf(text, sizeof text, "%d\xC2\xB0 %.3f' %c", whole, minutes, letter);
      break;
    default:
      break;
  }
  // The text may hold the two byte degree sign, so it has to be converted as UTF-8; the length
  // passed counts bytes, not characters.
  out.AssignUtf8(text, int32(strlen(text)));
  return true;
}

}  // namespace

bool CServicesManager::FormatLatitude(IString& out, double degrees, int form) {
  return FormatAngle(out, degrees, form, 90.0, 'N', 'S', false);
}
bool CServicesManager::FormatLongitude(IString& out, double degrees, int form) {
  return FormatAngle(out, degrees, form, 180.0, 'E', 'W', false);
}
bool CServicesManager::FormatCoordinate(IString& out, double degrees, int form) {
  // A bare coordinate does not say which axis it belongs to, so it gets the wider limit of 180,
  // and the last argument selects the plain notation for it.
  return FormatAngle(out, degrees, form, 180.0, 'E', 'W', true);
}

bool CServicesManager::FormatPhoneNumber(IString& out, const IString& number, bool international) {
  tq7PWString result;
  tq7PWString source(number.GetBuffer());
  // The flag is turned round on the way: NormalizePhoneNumber gets true when the number is not
  // wanted in its international form. The method itself answers true whatever the outcome.
  NormalizePhoneNumber(result, source.GetString(), !international);
  out.Assign(result.GetString(), int32(result.GetLength()));
  return true;
}

}  // namespace tq7Api
