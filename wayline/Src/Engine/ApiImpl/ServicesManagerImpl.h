// The process-wide services manager: the engine start through the public
// interface, the service factory's table and the answers of the string
// formatter and the OpenGL requirements. The engine reads its start-up
// state, progress and requirement answers through the inline members below.
#pragma once
#include <ServicesManager.h>

#include <atomic>

#include "Engine/ApiImpl/SmallServices.h"
#include "Engine/JSR293/Landmarks/LmxConverter.h"
#include "Engine/TQ7CommonUi/RenderingUtilsImpl.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Periphery/EngineServices.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/Thread.h"
#include "Platform/Timers.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class CContentManager;
class CEngine;
class CJSRServer;
class COffboardProxyFeature;
class IScreenOverlays;
class TKorvexToPoiCategoryMapping;

namespace weblbs {
class Service;
class PushNotificationService;
}  // namespace weblbs

namespace tq7ApiImpl {
class CDebug;
class CCompassServiceImpl;
class CRouteUtils;
class CMapDetails;
class CContentManagerApi;
}  // namespace tq7ApiImpl

namespace tq7Api {

class CDmSms;
class CExternalFunctionsImpl;
namespace Icon {
class Service;
}

class CServicesManager : public IServicesManager,
                         public ITimerListener,
                         public IStringFormatter,
                         public IOpenGLRequirements,
                         public tq7Alloc {
 public:
  // The resource files of "Data\\Res\\" kept current from the static-content
  // server (ResourceUpdater.h).
  class CResourceUpdater;
  class CResourceFileUpdater;
  class IResourceUpdateListener;
  // The process-wide updater; made (and its first check started) when
  // create is true and there is none.
  static CResourceUpdater* GetResourceUpdater(bool create);
  static void DestroyResourceUpdater();
  static void AddResourceUpdateListener(IResourceUpdateListener* listener);
  static void RemoveResourceUpdateListener(IResourceUpdateListener* listener);
  // The static-content server's base address (the build's default until
  // set); read when the updater is made.
  static void SetStaticContentBase(const char* base);
  static const char* GetStaticContentBase();

  // One requirement record; four integers 0, two flags false and a granted
  // value of -1 when new.
  class TRequirementImpl : public IOpenGLRequirements::TRequirement, public tq7Alloc {
   public:
    void CopyFrom(const TRequirement& o) override {
      identifier = o.identifier;
      value1 = o.value1;
      value2 = o.value2;
      value3 = o.value3;
      requested = o.requested;
      granted = o.granted;
      grantedValue = o.grantedValue;
    }
  };

  // The asynchronous start: InitInstance on its own thread, and a 100 ms
  // timer on the ticking thread that reports progress and the end.
  class AsyncInit : public tq7PEmulTimer, public tq7PThread {
   public:
    ~AsyncInit() override;
    void Run() override;
    void OnTimer() override;
    CServicesManager* owner = nullptr;
    uint16 lastProgress = 0;
  };

  CServicesManager(ITimerService* timer = nullptr, int32 appId = 0);
  ~CServicesManager() override;
  CServicesManager(const CServicesManager&) = delete;
  CServicesManager& operator=(const CServicesManager&) = delete;

  // The engine start proper: 0 or an engine error code.
  int32 InitInstance();
  // 0, or -36 when no world-map resource is found.
  int32 CheckResources();

  // Stores the progress; reported at once without the async flag.
  void SetInitProgress(int32 percent) {
    m_progress.store(percent, std::memory_order_release);
    if (!m_bAsync && m_pListener) m_pListener->NotifyProgress(percent);
  }
  // 0 not initialised or failed, 1 initialising, 2 ready.
  int32 GetInitState() const { return m_state.load(std::memory_order_acquire); }
  // For a host that builds the engine itself (without InitInstance).
  void SetInitState(int32 state) { m_state.store(state, std::memory_order_release); }
  int32 GetInitProgress() const { return m_progress.load(std::memory_order_acquire); }
  bool IsAsync() const { return m_bAsync; }
  bool GetUseHardware() const { return m_bUseHardware; }
  TDataSavePolicy GetDataSavePolicy() const { return m_savePolicy; }
  CEngine* GetEngine() const { return m_pEngine; }
  // The content manager: made on the first call with create set (over the
  // services list's shop and content server, the interface language and the
  // scene's installed maps), null until then otherwise.
  CContentManager* GetContentManager(bool create);
  // The content manager's public face (the manager made on first use).
  tq7Api::IContentManager* GetContentManager() override;
  CJSRServer* GetJSRServer() const { return m_pJSRServer; }
  int32 GetAppId() const { return m_appId; }
  const tq7ApiImpl::TStringImpl& GetDeviceIdString() const { return m_strings[0]; }
  // With true a policy of 2 becomes 3; with false 3 becomes 2.
  void SetDataSavePolicyVariant(bool on);
  // Whether a requirement with the identifier exists, and its answer.
  bool GetOpenGLRequirementResult(int32 identifier, bool& granted, int32& value) const {
    for (int32 i = 0; i < m_requirements.Count(); ++i) {
      const TRequirementImpl* r = m_requirements.At(i);
      if (r && r->identifier == identifier) {
        granted = r->granted;
        value = r->grantedValue;
        return true;
      }
    }
    return false;
  }
  CExternalFunctionsImpl* GetExternalFunctions() const { return m_pExternal; }
  ITimerService* GetTimerService() const { return m_pTimer; }
  // The host's drawing surface, handed to the scene when the engine is made.
  void SetScreenOverlays(IScreenOverlays* overlays) { m_pOverlays = overlays; }
  IScreenOverlays* GetScreenOverlays() const { return m_pOverlays; }
  void SetGLContext(IOpenGLContext* context) { m_pGLContext = context; }
  IOpenGLContext* GetGLContext() const { return m_pGLContext; }
  // The cached debug object (null until GetFeature made it).
  tq7ApiImpl::CDebug* PeekDebug() const { return m_pDebug; }

  // Creates the application folders under both writable bases.
  void CreateFolders();
  // Starts the asynchronous initialiser (thread and 100 ms timer).
  void StartAsync();
  void SetStartArguments(IProgressListener* listener, bool useHardware, TDataSavePolicy policy, bool async) {
    m_pListener = listener;
    m_bUseHardware = useHardware;
    m_savePolicy = policy;
    m_bAsync = async;
  }
  IProgressListener* GetListener() const { return m_pListener; }

  // --- the slot table ---
  using IServicesManager::Produce;
  using IServicesManager::Release;
  IOpenGLRequirements* GetOpenGLRequirements() override { return this; }
  bool Suspend(bool suspend) override;
  // Kept by the scene manager; told after the installed maps were read again.
  void SetInstalledMapsListener(IInstalledMapsListener* listener) override;
  void SetAutoUpdate(bool on) override;
  int32 Produce(INavigationService*& out) override;
  // A map service of the client (its start run): 0, or the engine's last
  // error (-36 resources missing, -14).
  int32 Produce(IMapService*& out, IMapServiceListener* listener) override;
  void Release(INavigationService*) override {}
  // A new alarm service of the client: 0, or -14.
  int32 Produce(IAlarmService*& out) override;
  void Release(IAlarmService* service) override;
  // The client's search object behind its three interfaces (-14 without a
  // client or search service); the client's landmark store manager goes to
  // the search service each time.
  int32 Produce(ISearchService*& out) override;
  int32 Produce(IAddressSearchService*& out) override;
  int32 Produce(IGuidedAddressSearch*& out) override;
  // Search preferences over the client's landmark store manager: 0, or -14.
  int32 Produce(ISearchPreferences*& out) override;
  void Release(ISearchPreferences* preferences) override;
  int32 Produce(ISimulationService*& out) override;
  void Release(ISimulationService*) override {}
  IIconDatabase* GetIconDatabase() override;
  ICompassService* GetCompassService() override;
  // The map details (one object, kept).
  IMapDetails* GetMapDetails() override;
  // The SMS text of landmarks and routes (one object, kept).
  IDmSmsTest* GetDmSmsTest() override;
  // The trip files' utility, made on first use.
  IRoutesUtils* GetRoutesUtils() override;
  ICommonSettings* GetCommonSettings() override;
  IStringFormatter* GetStringFormatter() override { return this; }
  // The text utilities over the engine renderer's font renderer.
  IRenderingUtils* GetRenderingUtils() override { return &m_renderingUtils; }
  const char* GetVersion(TVersion& out) override;
  // 20110719: the Korvex category mapping.
  void* GetFeature(int32 id) override;
  // The category mappings over the command server's store manager, made on
  // first request (null while no command server runs) and kept until the
  // manager goes.
  TLandmarkToPoiCategoryMapping* GetLandmarkToPoiCategoryMapping() override;
  TTarselToPoiCategoryMapping* GetTarselToPoiCategoryMapping() override;
  TKorvexToPoiCategoryMapping* GetKorvexToPoiCategoryMapping();
  // Each mapping made so far drops its loaded categories and its lookup;
  // they are read again (in the new language) on next use.
  void ResetPoiCategoryMappings();
  int32 Produce(IString*& out) override;
  void Release(IString* s) override;
  // The value types: coordinates (invalid), areas, a list of coordinates.
  int32 Produce(ICoordinates*& out) override;
  void Release(ICoordinates* c) override;
  int32 Produce(IQualifiedCoordinates*& out) override;
  void Release(IQualifiedCoordinates* c) override;
  int32 Produce(ICircleGeographicArea*& out) override;
  void Release(ICircleGeographicArea* area) override;
  int32 Produce(IPolygonGeographicArea*& out) override;
  void Release(IPolygonGeographicArea* area) override;
  int32 Produce(IRectangleGeographicArea*& out) override;
  void Release(IRectangleGeographicArea* area) override;
  int32 Produce(IList<ICoordinates>*& out) override;
  void Release(IList<ICoordinates>* list) override;
  // Codes, languages (empty) and an empty list of languages.
  int32 Produce(IISOCode*& out) override;
  void Release(IISOCode* code) override;
  int32 Produce(ILanguage*& out) override;
  void Release(ILanguage* language) override;
  int32 Produce(IList<ILanguage>*& out) override;
  void Release(IList<ILanguage>* list) override;
  int32 Produce(ISoundPlayingService*& out) override;
  void Release(ISoundPlayingService* service) override;
  int32 Produce(ISoundPlayer*& out, int32 kind) override;
  void Release(ISoundPlayer* player) override;
  int32 Produce(ITextFilter*& out) override;
  void Release(ITextFilter* filter) override;
  void SetClientValue(int32 value) override { m_clientValue = value; }
  int32 GetClientValue() override { return m_clientValue; }
  int32 Produce(IMapDownloaderService*& out) override;
  void Release(IMapDownloaderService* service) override;
  int32 Produce(IRoutesFolder*& out, const IString& path, bool create) override;
  void Release(IRoutesFolder* folder) override;
  int32 Produce(IRoutePreferences*& out) override;
  void Release(IRoutePreferences* preferences) override;
  int32 Produce(ITime*& out) override;
  void Release(ITime* time) override;
  int32 Produce(IList<IRectangleGeographicArea>*& out) override;
  void Release(IList<IRectangleGeographicArea>* list) override;
  int32 Produce(IList<ICircleGeographicArea>*& out) override;
  void Release(IList<ICircleGeographicArea>* list) override;
  int32 Produce(IList<IPolygonGeographicArea>*& out) override;
  void Release(IList<IPolygonGeographicArea>* list) override;
  // An empty address.
  int32 Produce(IAddressInfo*& out) override;
  void Release(IAddressInfo* address) override;
  // A path over the coordinates and the markers as the lists hold them now
  // (a missing list counts as empty): 0, or -14.
  int32 Produce(IPath*& out, IList<ICoordinates>* coordinates, IList<ICoordinates>* markers) override;
  int32 Produce(IDataBuffer*& out) override;
  void Release(IDataBuffer* buffer) override;
  // A settings service over the INI file (null: "default.ini"); the
  // caller deletes it, or gives it back here.
  int32 Produce(ISettingsService*& out, const IString* file) override;
  void Release(ISettingsService* service) override;
  int32 Produce(IExternalThreadSupport*& out) override;
  // New empty parameters of content items (the caller releases them).
  int32 Produce(IParameters*& out) override;
  int32 Produce(ITrackingService*& out) override;
  int32 Produce(IPositionService*& out, IPositionSource* source) override;
  void Release(IPositionService* service) override;
  int32 Produce(IPositionSourceStream*& out, IPositionStream* stream) override;
  int32 Produce(IPositionStream*& out, const IString& file) override;
  // A map path over the stream, indexed and followed: 0, -15 without a
  // stream, -14 when it cannot be attached.
  int32 Produce(IPath*& out, IPositionStream* stream) override;
  int32 Produce(IList<IRoute>*& out) override;
  void Release(IList<IRoute>* list) override;
  // Route, segment and instruction handles naming nothing, and their lists.
  int32 Produce(IRoute*& out) override;
  void Release(IRoute* route) override;
  int32 Produce(IList<IRouteSegment>*& out) override;
  void Release(IList<IRouteSegment>* list) override;
  int32 Produce(IRouteSegment*& out) override;
  void Release(IRouteSegment* segment) override;
  int32 Produce(IList<IRouteInstruction>*& out) override;
  void Release(IList<IRouteInstruction>* list) override;
  int32 Produce(IRouteInstruction*& out) override;
  void Release(IRouteInstruction* instruction) override;
  int32 Produce(IList<IString>*& out) override;
  void Release(IList<IString>* list) override;
  int32 Produce(IList<int>*& out) override;
  void Release(IList<int>* list) override;
  // Landmarks, their categories, contacts and the exchange: the converter
  // (over the client's store manager, null before the start), the recent
  // landmarks kept in the named file, and the routing, satellite, sound
  // preference, icon and administrative-area values.
  ILandmarkExport* GetLandmarkExport() override;
  ILandmarkStoreManager* GetLandmarkStoreManager() override;
  int32 Produce(IRecentLandmarks*& out, const IString& file) override;
  void Release(IRecentLandmarks* recent) override;
  int32 Produce(ILandmark*& out) override;
  void Release(ILandmark* landmark) override;
  int32 Produce(ILandmarkCategory*& out) override;
  void Release(ILandmarkCategory* category) override;
  int32 Produce(IList<ILandmarkCategory>*& out) override;
  void Release(IList<ILandmarkCategory>* list) override;
  int32 Produce(IList<ILandmark>*& out) override;
  void Release(IList<ILandmark>* list) override;
  int32 Produce(IContactInfo*& out) override;
  void Release(IContactInfo* contacts) override;
  int32 Produce(IRoutingService*& out) override;
  void Release(IRoutingService* service) override;
  int32 Produce(ISatelliteInfo*& out) override;
  void Release(ISatelliteInfo* satellite) override;
  int32 Produce(IList<ISatelliteInfo>*& out) override;
  void Release(IList<ISatelliteInfo>* list) override;
  // A new empty list of marker wrappers (the wrappers copied in share
  // their markers).
  int32 Produce(IList<IMarkerWrapper>*& out) override;
  void Release(IList<IMarkerWrapper>* list) override;
  int32 Produce(ISoundPreferences*& out) override;
  void Release(ISoundPreferences* preferences) override;
  // An empty icon container; one holding the image file (-11 when the file
  // does not exist).
  int32 Produce(IIconBase*& out) override;
  int32 Produce(IIconBase*& out, const IString& file) override;
  void Release(IIconBase* icon) override;
  int32 Produce(IAdminArea*& out) override;
  void Release(IAdminArea* area) override;
  // An area for the country: identifiers 0 and -2 and the code's value.
  int32 Produce(IAdminArea*& out, const IISOCode& country) override;
  int32 Produce(IList<IAdminArea>*& out) override;
  void Release(IList<IAdminArea>* list) override;
  IOnlineMarkerOverlays* GetOnlineMarkerOverlays() override { return &m_overlays; }
  void OnTimer() override;
  void FormatDistance(IString& out, double metres) override;
  void FormatDuration(IString& out, unsigned seconds) override;
  bool FormatLatitude(IString& out, double degrees, int form) override;
  bool FormatLongitude(IString& out, double degrees, int form) override;
  bool FormatCoordinate(IString& out, double degrees, int form) override;
  bool FormatPhoneNumber(IString& out, const IString& number, bool international) override;
  IList<TRequirement>* GetOpenGLRequirementsList() override { return &m_requirements; }
  bool SetOpenGLRequirementResult(int32 identifier, bool granted, int32 value) override;
  // The requirement records in the list's order.
  uint32 GetRequirementCount() const { return m_requirements.GetCount(); }
  const TRequirementImpl* GetRequirement(uint32 i) const { return m_requirements.At(int32(i)); }

  // Fills the requirement records (InitInstance does; a host that builds
  // the engine itself may).
  void FillRequirements();

 private:
  void ClearRequirements();

  // What the engine's own parts ask of this manager (the icon database the
  // map's labels draw from, the route preferences of the route instances),
  // installed while the manager lives.
  class TEngineServices : public IEngineServices {
   public:
    explicit TEngineServices(CServicesManager& manager) : m_manager(manager) {}
    IIconDatabase* GetIconDatabase() override;
    // (No installed-content view of the content manager: sound bundles keep
    // the language of their file header.)
    IInstalledContent* GetContentManager() override { return nullptr; }
    int32 ProduceRoutePreferences(IRoutePreferences*& out) override { return m_manager.Produce(out); }
    void ReleaseRoutePreferences(IRoutePreferences* preferences) override { m_manager.Release(preferences); }

   private:
    CServicesManager& m_manager;
    bool m_iconDbMissing = false;
  };
  static bool FindIconDatabase(tq7PWString& found, tq7PWString& writable);
  TEngineServices m_engineServices{*this};

  AsyncInit* m_pAsync = nullptr;
  Icon::Service* m_pIconDb = nullptr;
  CJSRServer* m_pJSRServer = nullptr;
  IProgressListener* m_pListener = nullptr;
  CExternalFunctionsImpl* m_pExternal = nullptr;
  CEngine* m_pEngine = nullptr;
  bool m_bUseHardware = false;
  std::atomic<int32> m_state{0};
  tq7ApiImpl::TStringImpl m_strings[4];
  ITimerService* m_pTimer = nullptr;
  tq7ApiImpl::CCompassServiceImpl* m_pCompass = nullptr;
  tq7ApiImpl::CRouteUtils* m_pRoutesUtils = nullptr;
  tq7ApiImpl::RenderingUtilsImpl m_renderingUtils;
  tq7ApiImpl::CDebug* m_pDebug = nullptr;
  CDmSms* m_pDmSms = nullptr;
  tq7ApiImpl::CMapDetails* m_pMapDetails = nullptr;
  COffboardProxyFeature* m_pProxy = nullptr;
  // The shop's notifications and push registration (features 20100720 and
  // 20100721) over the shop host, made on first request.
  class CShopHost;
  CShopHost* m_pShopHost = nullptr;
  weblbs::Service* m_pNotifications = nullptr;
  weblbs::PushNotificationService* m_pPush = nullptr;
  // What content items ask of the engine, and the content manager over it.
  class CContentHost;
  CContentHost* m_pContentHost = nullptr;
  CContentManager* m_pContentManager = nullptr;
  tq7ApiImpl::CContentManagerApi* m_pContentApi = nullptr;
  void DestroyContentManager();
  int32 m_clientValue = 0;
  bool m_bAsync = false;
  std::atomic<int32> m_progress{0};
  int32 m_appId = 0;
  IOpenGLContext* m_pGLContext = nullptr;
  tq7ApiImpl::CListImpl<IOpenGLRequirements::TRequirement, TRequirementImpl> m_requirements;
  COnlineMarkerOverlays m_overlays{this};
  TDataSavePolicy m_savePolicy = ECardFirst;
  IScreenOverlays* m_pOverlays = nullptr;
  bool m_bOwnsEngineStatus = false;
  TLandmarkToPoiCategoryMapping* m_pLandmarkMapping = nullptr;
  TTarselToPoiCategoryMapping* m_pTarselMapping = nullptr;
  TKorvexToPoiCategoryMapping* m_pKorvexMapping = nullptr;
  CLmxConverter m_landmarkExport;
  void DeleteCategoryMappings();
};

}  // namespace tq7Api
