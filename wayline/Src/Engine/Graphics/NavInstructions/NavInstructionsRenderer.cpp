/*
 * Runs the life cycle of the process-wide screen controller and computes the screen points and
 * opacities that its map layer uses. SetServices wires the neighbours, Initialize starts the
 * pieces over them, and OnServicesClosing, Close and Release take them down again, from giving
 * back services to deleting the object. Process-wide registrations such as the singleton pointer,
 * the organizer's host and the registered settings store have to follow the object's life, so
 * teardown compares them with this controller before clearing them. m_scene stays null until
 * Initialize sets it and is null again after ForgetScene; RequestRender ignores requests in
 * between.
 */
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/Graphics/NavInstructions/MapViewHost.h"
#include "Engine/Graphics/NavInstructions/TouchHost.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Platform/Startup/StaticData.h"
#include "Engine/StringRes/CommonUiAccessors.h"
#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuRefresh.h"

#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {

// One row per place store: name, maximum and flag go to the store's constructor, icon and shown to
// its Initialize.
struct TStoreSpec {
  const wchar* name;
  int32 maximum;
  bool flag;
  int32 icon;
  bool shown;
};

// Rows are looked up by the kStore enum, so their order must match it. InitializeStores also
// relies on that order when it loops from Favourites to Contacts. The Alerts row's shown value is
// not read: both places that initialise that store pass true themselves.
const TStoreSpec kStores[CNavInstructionsRenderer::kStoreCount] = {
    {u"Favourites", 50, false, 6005, true}, {u"Home", 1, false, 8056, true},
    {u"Work", 1, false, 8112, true},        {u"Car", 1, false, 22039, true},
    {u"Contacts", 200, false, -1, false},   {u"Alerts", 20, false, 6060, true},
    {u"History", 50, true, -1, false},
};

const wchar kZunder[] = u"ZUNDER";

}  // namespace

// Returns a reference so that GetInstance can fill the pointer and the destructor can clear it
// through the same accessor.
CNavInstructionsRenderer*& CNavInstructionsRenderer::Instance() {
  static CNavInstructionsRenderer* instance = nullptr;
  return instance;
}

// The pointer is stored after the constructor returns, so code reached from the constructor must
// not call GetInstance: it would still find null and construct a second controller. After a full
// Release the pointer is null again and the next call makes a fresh controller.
CNavInstructionsRenderer* CNavInstructionsRenderer::GetInstance() {
  CNavInstructionsRenderer*& instance = Instance();
  if (!instance) {
    instance = new CNavInstructionsRenderer();
    TQ7_ASSERT_TEXT(instance != nullptr, "m_commonUI");
  }
  return instance;
}

bool CNavInstructionsRenderer::HasInstance() { return Instance() != nullptr; }

// Makes the stores but does not open them; InitializeStores does that once services exist. The
// object registers itself as the organizer's host here, and the destructor undoes this if it is
// still the one registered.
CNavInstructionsRenderer::CNavInstructionsRenderer() {
  TQ7_ASSERT_TEXT(Instance() == nullptr, "!instance");
  m_touchHost.reset(new CControllerTouchHost(*this));
  for (int32 i = 0; i < kStoreCount; ++i)
    m_stores[i] = new CTQ7CommonUiLandmarkStore(kStores[i].name, kStores[i].maximum, kStores[i].flag);
  m_statusText.m_alpha = m_routeInstructions.m_alpha = 255;
  m_statusText.m_fAlpha = m_routeInstructions.m_fAlpha = 0.5f;
  CNavInstructionsOrganizer::SetHost(this);
  m_positionListener.reset(new CTQ7CommonUiPositionListener(this));
  // (A host a test or another owner set stays theirs.)
  if (!CTQ7CommonUiLandmarkStore::GetHost()) CTQ7CommonUiLandmarkStore::SetHost(&m_storeHost);
}

namespace {
// Kept outside the object so the hooks can be set before a controller exists.
void (*g_screensMade)() = nullptr;
void (*g_screensGone)() = nullptr;
}  // namespace

// Takes effect at the next Initialize that makes the screens. Screens already made keep the gone
// hook copied into m_screensGone at that time, so replacing the hooks later does not change how
// they are destroyed.
void CNavInstructionsRenderer::SetScreenHooks(void (*made)(), void (*gone)()) {
  g_screensMade = made;
  g_screensGone = gone;
}

// Goes through GetSettings and can therefore create the settings store, whereas
// ClearMainMapService reads the member directly so that a teardown call does not create one.
tq7Api::ITQ7CommonUiSettings* CNavInstructionsRenderer::CTopLevelFace::GetCommonUiSettings() {
  return m_c.GetSettings();
}

// Detaches the settings store only if it is attached to the main map service; an attachment to
// another one stays.
void CNavInstructionsRenderer::CTopLevelFace::ClearMainMapService() {
  tq7Api::IMapService* main = m_c.Main();
  CTQ7CommonUiSettings* settings = m_c.m_settings;
  if (settings && main && settings->GetMapService() == main) settings->AttachMapService(nullptr);
}

CNavInstructionsRenderer::~CNavInstructionsRenderer() {
  if (ITopLevelScreenServices::Instance() == &m_topLevelFace) ITopLevelScreenServices::Instance() = nullptr;
  ReleaseOwnedServices();
  // The position service holds a raw pointer to the listener, so it has to be cleared before the
  // reset below frees the object.
  if (m_positionListenerStarted && m_services.position && m_positionListener)
    m_services.position->SetPositionListener(nullptr);
  m_positionListener.reset();
  if (m_mapServices) m_mapServices->RemoveListener(this);
  for (auto& t : m_touchHandlers) delete t.second;
  m_touchHandlers.clear();
  for (auto& a : m_mapActions) delete a.second;
  for (auto& s : m_styleSets)
    if (s.second) s.second->Destroy();
  // The stores are closed while m_storeHost is still registered as their host; the registration is
  // removed after the last one is deleted.
  for (CTQ7CommonUiLandmarkStore* s : m_stores) {
    s->Close();
    delete s;
  }
  if (CTQ7CommonUiLandmarkStore::GetHost() == &m_storeHost) CTQ7CommonUiLandmarkStore::SetHost(nullptr);
  // The global registration goes before the delete, otherwise the settings screens would be left
  // with a dangling pointer.
  if (m_settings && GetCommonUiSettingsStore() == m_settings) SetCommonUiSettingsStore(nullptr);
  delete m_settings;
  if (CNavInstructionsOrganizer::GetHost() == this) CNavInstructionsOrganizer::SetHost(nullptr);
  if (Instance() == this) Instance() = nullptr;
}

void CNavInstructionsRenderer::OnServicesClosing() {
  ReleaseOwnedServices();
  CloseStores();
}

// Takes ownership: the set is deleted by ReleaseOwnedServices. Adopting the current set again must
// do nothing, since the release would otherwise delete the very object being adopted. Null just
// releases the earlier set.
void CNavInstructionsRenderer::AdoptOwnedServices(IOwnedCommonUiServices* services) {
  if (services == m_owned) return;
  ReleaseOwnedServices();
  m_owned = services;
}

// Can be called repeatedly, as Close, OnServicesClosing and the destructor may each reach it. Both
// members are cleared before their calls run, so a nested call finds nothing left to do.
void CNavInstructionsRenderer::ReleaseOwnedServices() {
  // The screens go first, while the services they use exist.
  if (void (*gone)() = m_screensGone) {
    m_screensGone = nullptr;
    gone();
  }
  IOwnedCommonUiServices* owned = m_owned;
  // From here on GetOnlineHelper and HandleCommandUrl answer as if there were no owned services,
  // even while Shutdown is running.
  m_owned = nullptr;
  if (!owned) return;
  owned->Shutdown();
  delete owned;
}

// Returns the result of the listener's Initialize, but registers the listener whatever that result
// is. A map service set earlier is kept; the main one is just the default.
bool CNavInstructionsRenderer::StartPositionListener(tq7Api::ITQ7CommonUiSettings* settings,
                                                     tq7Api::ITQ7CommonUIListener* forward) {
  if (!m_positionListener) return false;
  m_positionListener->SetForwardListener(forward);
  if (!m_positionListener->GetMapService()) m_positionListener->SetMapService(Main());
  const bool ok = m_positionListener->Initialize(settings);
  if (m_services.position) m_services.position->SetPositionListener(m_positionListener.get());
  // Without a position service at this moment the flag still records the start, and SetServices
  // registers the listener when a service arrives.
  m_positionListenerStarted = true;
  return ok;
}

// A null map service means the main one for the layout's point, but the cursor fallback needs a
// real one. The fallback is reached, for example, when the main map has no touch handler yet.
bool CNavInstructionsRenderer::GetPositionScreenPoint(tq7Api::IMapService* ms, int32& x, int32& y) {
  TScreenPoint p;
  int32 percent = 0;
  if (GetPositionPoint(ms, p, percent)) {
    x = p.x;
    y = p.y;
    return true;
  }
  // Without a screen layout: the map's own cursor point.
  if (!ms) return false;
  vec2i cursor;
  ms->GetCursorScreenPosition(cursor);
  x = cursor.x;
  y = cursor.y;
  return true;
}

// Listeners are taken off the old services before the members are overwritten, because the old
// pointers are lost afterwards. A null mapServices leaves the controller without map services
// until Initialize falls back to the augmented-reality controller's.
void CNavInstructionsRenderer::SetServices(const TNavInstructionsServices& services) {
  if (m_mapServices) m_mapServices->RemoveListener(this);
  // The started scene follows the wired one only if start-up has set it; before that, m_scene
  // stays null.
  if (m_scene && m_scene != services.scene) m_scene = services.scene;
  // A new position service takes the listener over from the old one.
  if (m_positionListenerStarted && m_services.position != services.position && m_services.position)
    m_services.position->SetPositionListener(nullptr);
  m_services = services;
  if (m_positionListenerStarted && m_services.position) m_services.position->SetPositionListener(m_positionListener.get());
  m_mapServices = services.mapServices;
  if (m_mapServices) m_mapServices->AddListener(this);
}

// Creates the store on first use and initialises it then. A store that already exists is returned
// as it is, even after Close has uninitialised it; Initialize is what opens it again.
CTQ7CommonUiSettings* CNavInstructionsRenderer::GetSettings() {
  if (!m_settings) {
    m_settings = new CTQ7CommonUiSettings();
    if (m_settings) m_settings->Initialize();
  }
  // Once started, the store is the one the settings screens and rows act on
  // (unless another was registered).
  if (m_settings && m_settings->IsInitialized() && !GetCommonUiSettingsStore()) SetCommonUiSettingsStore(m_settings);
  return m_settings;
}

// Players parked by SetSoundPlayer are handed over once and their slots cleared. A null player
// returns before that loop, so parked players keep waiting. The voice is reapplied when going from
// no player to one, not when one player replaces another.
void CNavInstructionsRenderer::SetUiSoundPlayer(tq7Api::IUiSoundPlayer* player) {
  const bool came = !m_uiSound && player;
  m_uiSound = player;
  if (!m_uiSound) return;
  for (int32 kind = 0; kind < 2; ++kind) {
    if (m_hostSoundPlayers[kind]) m_uiSound->SetPlayer(m_hostSoundPlayers[kind], static_cast<tq7Api::ISound::TMimeType>(kind));
    m_hostSoundPlayers[kind] = nullptr;
  }
  if (came && m_settings && m_settings->IsInitialized()) m_settings->ReapplyVoice();
}

// Can run again after Close: lasting pieces are guarded by null checks, m_cloudState or
// m_firstInitialisation. A missing scene ends it early; any other failure clears ok and the
// sequence goes on, with the success-only steps skipped and the host told the result.
bool CNavInstructionsRenderer::Initialize() {
  // The augmented-reality controller and the store's automatic colours
  // reach the controller from here on.
  ITopLevelScreenServices::Instance() = &m_topLevelFace;
  INavInstructionsScene* scene = m_services.scene;
  if (!scene) return false;
  m_scene = scene;
  if (!m_services.navLayout && !m_ownNavLayout) m_ownNavLayout.reset(scene->MakeNavLayout());
  if (!m_mapServices) {
    m_mapServices = AugRealMapServices();
    m_services.mapServices = m_mapServices;
    m_mapServices->AddListener(this);
    // (The augmented-reality controller may have made the main map service
    // before the controller listened to it.)
    AdoptExistingMapServices();
  }
  bool ok = true;
  // Has to precede UpdateViewports, whose position points depend on the style kind.
  if (m_firstInitialisation) SetDisplayStyleKind(eDSKMap, nullptr);
  UpdateViewports();
  IRNavigationInstruction* elements[] = {&m_statusText, &m_routeInstructions, &m_alarms};
  for (IRNavigationInstruction* e : elements) {
    e->Release(false);
    // The call stands before "&& ok" so that an earlier failure does not short-circuit it; the
    // same order is used for settings, navigation and stores.
    ok = e->CustomInitialization() && ok;
  }
  CTQ7CommonUiSettings* settings = GetSettings();
  ok = (settings && settings->Initialize()) && ok;
  // The settings screens and the settings rows act on the same store.
  if (settings && settings->IsInitialized()) SetCommonUiSettingsStore(settings);
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  ok = (navigation && navigation->Initialize()) && ok;
  m_icons.ResolveIconService();
  ok = InitializeStores() && ok;
  m_reinitialiseAtNextFrame = false;
  if (!m_mapViewHost) m_mapViewHost = new CControllerMapViewHost(*this);
  // Registered on each run, although the host object itself is made once and kept until the full
  // release.
  tq7CommonUi::TQ7MapController::SetHost(m_mapViewHost);
  // (A piece that cannot start leaves the screens running without it.)
  if (m_owned && !m_owned->Initialize())
    TQ7_LOG(TQ7_LOG_WARNING, "CNavInstructionsRenderer::Initialize - owned services incomplete");
  // The stored gone hook doubles as the mark that the screens exist, which is why made and gone
  // have to be set as a pair. The screens come after the owned services because they use them.
  if (g_screensMade && !m_screensGone) {
    m_screensGone = g_screensGone;
    g_screensMade();
  }

  if (ok) {
    // The one entry of Home, Work and Car carries the current word for it.
    const int32 renamed[3][2] = {{kStoreHome, 718}, {kStoreWork, 719}, {kStoreCar, 729}};
    // Only position 0 is looked at, these stores holding one place each. An empty store is
    // skipped, and a name that already equals the word is not stored again.
    for (const auto& r : renamed) {
      TStoredLandmark first;
      if (GetPlaceCount(r[0]) < 1 || !GetPlaceAt(r[0], 0, first)) continue;
      const tq7PWString word = scene->GetUIString(r[1]);
      if (TQ7StrCmp(first.name.GetString(), word.GetString()) == 0) continue;
      first.name = word;
      StorePlace(r[0], 0, first);
    }
    if (settings && m_services.position) m_services.position->LoadLastKnownPosition(*settings);
  }
  int32 transparency = 0;
  // Without a stored value the member defaults stay, alpha 128 for the controller.
  if (settings && settings->GetInt(CTQ7CommonUiSettings::EUCSNaviBarTransparency, transparency)) SetTransparency(transparency);
  if (m_hostListener) m_hostListener->OnUIInitialized(ok);
  // A link that arrives before a successful start waits here; after a failed run it is kept for
  // the next one. Clearing it prevents a later Initialize from handling it twice.
  if (ok && !m_pendingLink.IsEmpty()) {
    if (navigation) navigation->HandleLink(m_pendingLink);
    m_pendingLink = tq7PWString();
  }
  // The car kit is listened to once the start-up succeeded.
  if (ok && settings && settings->IsOn(CTQ7CommonUiSettings::EUCSCarMode)) StartCarKitListener();

  // State 0 means cloud sync was not started. Authorisation is requested only with the backup
  // setting on, but the sync listener is added either way.
  if (m_cloudSync && m_cloudState == 0) {
    m_cloudState = 1;
    RegisterCloudSyncItems();
    if (settings && settings->IsOn(CTQ7CommonUiSettings::EUCSCloudBackup))
      m_cloudSync->requestCloudSyncAuthorization(GetCloudAuthorizationListener());
    m_cloudSync->addCloudSyncListener(GetCloudSyncListener());
  }
  // The flag is cleared whatever ok says, so these questions belong to the controller's first run
  // with a scene.
  if (m_firstInitialisation) {
    m_firstInitialisation = false;
    const tq7PWString maker = scene->GetManufacturer();
    const bool zunder = TQ7StrICmpNoAccent(maker.GetString(), kZunder) == 0;
    if (zunder) {
      TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::Initialize CheckTermsAndConditions");
      CheckTermsAndConditions();
    }
    const bool setDefault = settings && settings->IsOn(CTQ7CommonUiSettings::EUCSShouldSetDefaultLocationAccessValue);
    TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::Initialize bShouldSetDefaultLocationAccessValue: %d",
            setDefault ? 1 : 0);
    TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::Initialize Check for location access at next startup");
    // With the default flag on, it is switched off and location access is set to true unless the
    // maker matched kZunder, in which case access stays as stored. With the flag off,
    // CheckLocationAccess runs instead.
    if (setDefault) {
      settings->SetBool(CTQ7CommonUiSettings::EUCSShouldSetDefaultLocationAccessValue, false);
      if (!zunder) {
        TQ7_LOG(TQ7_LOG_DEBUG,
                "CNavInstructionsRenderer::Initialize Set default location access to true for non-Zunder devices");
        settings->SetBool(CTQ7CommonUiSettings::EUCSLocationAccess, true);
      }
    } else {
      CheckLocationAccess();
    }
  }
  return ok;
}

// A failing store does not stop the ones after it. Alerts is left out without the host's feature,
// and that does not count as a failure.
bool CNavInstructionsRenderer::InitializeStores() {
  bool ok = true;
  for (int32 i = kStoreFavourites; i <= kStoreContacts; ++i)
    ok = m_stores[i]->Initialize(kStores[i].icon, kStores[i].shown) && ok;
  if (m_alertsSupported) ok = m_stores[kStoreAlerts]->Initialize(kStores[kStoreAlerts].icon, true) && ok;
  ok = m_stores[kStoreHistory]->Initialize(kStores[kStoreHistory].icon, kStores[kStoreHistory].shown) && ok;
  return ok;
}

// During a full release this runs after Release has uninitialised the settings, and the destructor
// closes the stores once more, so Close and Uninitialize both have to accept a repeated call.
void CNavInstructionsRenderer::CloseStores() {
  for (CTQ7CommonUiLandmarkStore* s : m_stores) s->Close();
  // The settings store writes its file through the engine's settings
  // service: it does so now and opens again over the next engine.
  if (m_settings) {
    if (GetCommonUiSettingsStore() == m_settings) SetCommonUiSettingsStore(nullptr);
    m_settings->Uninitialize();
  }
}

// False has three causes: no listener, no alerts feature, or an Alerts store that did not open. A
// null listener leaves the alerts support at its earlier value.
bool CNavInstructionsRenderer::SetCommonUiListener(ITQ7CommonUiHost* listener) {
  m_hostListener = listener;
  if (!m_hostListener) return false;
  if (CTQ7CommonUiSettings* settings = GetSettings()) settings->UpdateBacklight(1, -1);
  m_alertsSupported = m_hostListener->IsFeatureSupported(4);
  if (!m_alertsSupported) return false;
  return m_stores[kStoreAlerts]->Initialize(kStores[kStoreAlerts].icon, true);
}

// Reason 1 is the engine's end and gives back what depends on it; other reasons release just the
// graphics and the map actions. The controller itself survives both and can be initialised again.
void CNavInstructionsRenderer::Close(int32 reason) {
  // (The engine closes the layer before its renderer goes.)
  if (IUILayoutRenderer* renderer = GetLayoutRenderer()) renderer->ReleaseGraphics(false);
  // (Normally given back already, while the engine's services existed.)
  if (reason == 1) ReleaseOwnedServices();
  // The settings store holds services of the engine: it writes its file and
  // starts again with the next engine.
  if (reason == 1 && m_settings) {
    if (GetCommonUiSettingsStore() == m_settings) SetCommonUiSettingsStore(nullptr);
    m_settings->Uninitialize();
  }
  if (reason == 1 && m_services.scene && m_services.scene->EndsWithEngine()) ForgetScene(m_services.scene);
  // The icon database goes with the engine: the icons take the next
  // engine's at their next use.
  if (reason == 1) m_icons.ForgetIconService();
  Release(false);
}

// A scene other than the wired one is ignored, so a late call for an old scene cannot drop its
// successor. A layout renderer or navigation layout wired from outside is left alone.
void CNavInstructionsRenderer::ForgetScene(INavInstructionsScene* scene) {
  if (!scene || m_services.scene != scene) return;
  // The layout renderer and the navigation layout made over that scene go
  // with it; the next scene side makes them again at its first frame.
  if (m_ownLayoutRenderer) m_ownLayoutRenderer->ReleaseGraphics(false);
  m_ownLayoutRenderer.reset();
  m_ownNavLayout.reset();
  m_services.scene = nullptr;
  m_scene = nullptr;
}

// Without full only the map actions are released and the object lives on. With full it ends in
// "delete this", so the caller must not use the pointer afterwards.
void CNavInstructionsRenderer::Release(bool full) {
  if (full && ITopLevelScreenServices::Instance() == &m_topLevelFace) ITopLevelScreenServices::Instance() = nullptr;
  if (full) {
    m_routeInstructions.Release(true);
    m_routeDisplayIndex = 0;
    m_routeChoiceMode = false;
  }
  for (auto& a : m_mapActions)
    if (a.second) a.second->Release(full);
  if (!full) return;
  StopCarKitListener();
  // The host refers back to this controller and is deleted next, so the map controller has to let
  // go of it first.
  tq7CommonUi::TQ7MapController::SetHost(nullptr);
  delete m_mapViewHost;
  m_mapViewHost = nullptr;
  m_alarms.Release(true);
  if (m_cloudState != 0) ReleaseCloudSync();
  if (m_settings) {
    if (GetCommonUiSettingsStore() == m_settings) SetCommonUiSettingsStore(nullptr);
    m_settings->Uninitialize();
  }
  if (tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation()) navigation->Release();
  CloseStores();
  m_icons.ForgetIconService();
  // The engine keeps no pointer to the controller once it is gone: neither
  // its scene (which closes the layer when the engine goes) nor its
  // renderer's context observers nor the augmented-reality controller.
  if (CStaticData::Exists()) {
    if (CSceneMgr* scene = CStaticData::GetSceneMgr())
      if (scene->GetNavInstructions() == static_cast<tq7Api::ITQ7UICustomization*>(this))
        scene->SetNavInstructions(nullptr);
    if (IEngineRenderer* renderer = CStaticData::GetRenderer()) renderer->UnregisterObserver(this);
  }
  if (CTQ7CommonUiAugRealController::HasInstance()) CTQ7CommonUiAugRealController::GetInstance()->RemoveListener(this);
  // The UI is shut down: screens still alive stop being valid (none is
  // deleted here), so a late callback never follows a link into them, and
  // the shortcuts menu they left is no longer refreshed nor handed out
  // again to the next UI.
  mvc::Displayable::cleanActiveViewsList();
  mvc::IMenuRefresh::Live() = nullptr;
  delete this;
}

void CNavInstructionsRenderer::SetTransparency(int32 percent) {
  if (percent < 0) percent = 0;
  // Integer arithmetic: 0 percent gives 255, 40 gives 255 - 102 = 153, 50 gives 255 - 127 = 128,
  // and 100 or more gives 0.
  m_alpha = percent <= 100 ? 255 - (255 * percent) / 100 : 0;
  m_fAlpha = float(m_alpha / 255.0);
  for (IRNavigationInstruction* e : {static_cast<IRNavigationInstruction*>(&m_statusText),
                                     static_cast<IRNavigationInstruction*>(&m_routeInstructions)}) {
    e->m_alpha = m_alpha;
    e->m_fAlpha = m_fAlpha;
  }
  // Alarms and map buttons do not follow the percentage: they stay at 217 of 255, about 0.85. The
  // loop reaches the map actions that exist at this moment.
  m_fixedAlpha = 217;
  m_alarms.m_alpha = m_fixedAlpha;
  m_alarms.m_fAlpha = float(217 / 255.0);
  for (auto& a : m_mapActions)
    if (a.second) {
      a.second->m_alpha = m_fixedAlpha;
      a.second->m_fAlpha = float(217 / 255.0);
    }
}

int64 CNavInstructionsRenderer::NowMs() { return m_services.scene ? m_services.scene->NowMs() : 0; }

int32 CNavInstructionsRenderer::MmToPx(double mm) { return MmToPixels(mm); }

// A null map service means all of them. The redraw mark is set before the frame is requested, so a
// frame that starts at once already finds it.
void CNavInstructionsRenderer::RequestRender(tq7Api::IMapService* ms, int32 reason) {
  if (!m_scene || !m_mapServices) return;
  if (ms) {
    m_mapServices->SetRedrawMark(ms, true);
    ms->RequestFrame(reason);
    return;
  }
  for (int32 i = 0; i < m_mapServices->GetMapServiceCount(); ++i)
    if (tq7Api::IMapService* each = m_mapServices->GetMapServiceAt(i)) {
      m_mapServices->SetRedrawMark(each, true);
      each->RequestFrame(reason);
    }
}

// Looking up an unknown map service inserts a null entry and returns null, so callers have to
// check the result.
CTQ7CommonUiTouchHandler* CNavInstructionsRenderer::GetTouchHandler(tq7Api::IMapService* ms) {
  return m_touchHandlers[ms];
}

// The point lies at half the width and three quarters of the height: 800 x 480 gives (400, 360).
// The main map's touch handler converts it whichever map service was asked for; without that
// handler the unconverted point is returned, still with true.
bool CNavInstructionsRenderer::GetFocusPoint(TScreenPoint& out, tq7Api::IMapService* ms) {
  if (!ms) ms = Main();
  if (!ms || !m_mapServices) return false;
  const int32 w = m_mapServices->GetViewportWidth(ms), h = m_mapServices->GetViewportHeight(ms);
  int32 x = w / 2, y = h - h / 4;
  if (CTQ7CommonUiTouchHandler* t = Main() ? GetTouchHandler(Main()) : nullptr) t->ToOriginal(x, y);
  out.x = x;
  out.y = y;
  return true;
}

// Writes percent only when the arrow element decides the point, so callers set it to 0 beforehand
// and read 0 as "no arrow". Unlike GetFocusPoint, it fails without the main map's touch handler.
bool CNavInstructionsRenderer::GetPositionPoint(tq7Api::IMapService* ms, TScreenPoint& out, int32& percent) {
  if (!m_mapServices) return false;
  if (!ms) ms = Main();
  if (!ms) return false;
  const int32 w = m_mapServices->GetViewportWidth(ms), h = m_mapServices->GetViewportHeight(ms);
  // False just for the main map service in a split view, the one case where the status style
  // places the point by the arrow.
  const bool secondary = !(m_mapServices->IsSplitView() && ms == Main());
  int32 x = w / 2, y = h - h / 4;
  const int32 kind = GetStyleKind(ms);
  if (kind == eDSKNavigation || kind == eDSKStepByStep || (kind == eDSKStatus && !secondary)) {
    TElementRect r;
    TItemLayout record;
    GetElementRect(cui::EMIGpsArrow, w, h, r, ms, false, &record);
    percent = record.yArrowPoint;
    // The percentage counts up from the arrow's lower edge: a rectangle at y 300 with height 60
    // and 25 percent gives 300 + 45 = 345. The next line rounds halves away from zero.
    const double v = r.y + double(r.height) * (100 - percent) / 100.0;
    y = int32(v < 0 ? v - 0.5 : v + 0.5);
  }
  CTQ7CommonUiTouchHandler* t = Main() ? GetTouchHandler(Main()) : nullptr;
  if (!t) return false;
  t->ToOriginal(x, y);
  out.x = x;
  out.y = y;
  return true;
}

// The first pass sets position points and the second arrow sizes, so a map service skipped for
// having no position point still gets its arrow size.
void CNavInstructionsRenderer::UpdateViewports() {
  if (!m_mapServices) return;
  const int32 n = m_mapServices->GetMapServiceCount();
  for (int32 i = 0; i < n; ++i) {
    tq7Api::IMapService* ms = m_mapServices->GetMapServiceAt(i);
    if (!ms) continue;
    TScreenPoint p;
    int32 percent = 0;
    if (!GetPositionPoint(ms, p, percent)) continue;
    ms->SetPositionPoint(p.x, p.y);
    // Keeps the view centre at the same height as the arrow point, 25 percent giving 0.75; 0
    // leaves the centre as it was.
    if (percent != 0) ms->SetViewCentre(0.5f, float((100 - percent) / 100.0));
  }
  for (int32 i = 0; i < n; ++i) {
    tq7Api::IMapService* ms = m_mapServices->GetMapServiceAt(i);
    if (!ms) continue;
    TElementRect r;
    GetElementRect(cui::EMIGpsArrow, m_mapServices->GetViewportWidth(ms), m_mapServices->GetViewportHeight(ms), r,
                   ms, false);
    // An empty rectangle keeps the arrow's previous size.
    if (r.width != 0 && r.height != 0) ms->SetPositionArrowSize(r.width, r.height);
  }
}

// Asks the wired scene, so it works before Initialize; 0 means no scene is there to ask.
double CNavInstructionsRenderer::GetScreenDpi() { return m_services.scene ? m_services.scene->GetDpi() : 0.0; }

void CNavInstructionsRenderer::GetLayoutViewSize(int32& width, int32& height) {
  width = m_layoutWidth;
  height = m_layoutHeight;
}

void CNavInstructionsRenderer::GetScreenSize(int32& width, int32& height) {
  width = m_layoutWidth;
  height = m_layoutHeight;
}

bool CNavInstructionsRenderer::IsARViewOn() { return m_mapServices && m_mapServices->IsAnyMapServiceInARMode(); }

// The display style hands back, as a CMapService pointer, the map service
// token the layer gave it (InstructionLayer.cpp): the same address, not a
// base-class conversion.
namespace {
tq7Api::IMapService* FromStyleToken(CMapService* ms) { return static_cast<tq7Api::IMapService*>(static_cast<void*>(ms)); }
}  // namespace

// The null test matters: without any main map service Main() is null too, and a null token would
// otherwise count as the main one.
bool CNavInstructionsRenderer::IsMainMapService(CMapService* ms) { return ms && FromStyleToken(ms) == Main(); }

int32 CNavInstructionsRenderer::GetMapServiceViewWidth(CMapService* ms) {
  return m_mapServices ? m_mapServices->GetViewportWidth(FromStyleToken(ms)) : 0;
}
