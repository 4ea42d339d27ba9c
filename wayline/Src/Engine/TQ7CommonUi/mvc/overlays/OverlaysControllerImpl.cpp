/*
 * Keeps the main map's marker overlays in step with the list offered online, using one stored
 * boolean per overlay id to decide which are shown. The list is requested at start when the engine
 * is connected and again on each change to online. A completed request reaches onOverlaysUpdated()
 * through updateListener; that synchronises the map, rewrites the safety switch, asks for safety
 * tiles when connected and finally calls the observers. The visibility setter writes the setting
 * first and lets updateMapOverlays() derive the map's state from it. RequestList() relies on
 * Initialize() having found m_overlays.
 */
#include "Engine/TQ7CommonUi/mvc/overlays/OverlaysControllerImpl.h"

#include <MarkerOverlayApi.h>
#include <OnlineOverlaysApi.h>
#include <ServicesManager.h>

#include <algorithm>
#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Managers/Engine.h"
#include "Platform/Startup/StaticData.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "Engine/StringRes/CommonUiAccessors.h"

namespace {

OverlaysControllerImpl*& Single() {
  static OverlaysControllerImpl* controller = nullptr;
  return controller;
}

tq7Api::IMapService* MainMap() {
  CTQ7CommonUiAugRealController* ar = CTQ7CommonUiAugRealController::GetInstance();
  return ar ? ar->GetMapService() : nullptr;
}

// Null passes through each step, so callers need only one check for "no map, no preferences or no
// collection".
CMapServiceMarkerOverlayCollection* Collection(tq7Api::IMapService* map) {
  tq7Api::IMapServicePreferences* prefs = map ? map->GetPreferences() : nullptr;
  return prefs ? prefs->GetMarkerOverlays() : nullptr;
}

// The id is written in decimal: kAlwaysOnOverlay, 0xA000, gives "OnlineOverlay-40960". Readers and
// writers of the switch must both build the key here, or they would address different settings.
tq7ApiImpl::TStringImpl SettingName(int32 id) {
  const std::string name = "OnlineOverlay-" + std::to_string(id);
  tq7ApiImpl::TStringImpl s;
  s.AssignUtf8(name.c_str(), int(name.size()));
  return s;
}

}  // namespace

// The slot is filled only after Initialize() succeeds, so a failed start returns null and the next
// call tries again from scratch.
OverlaysControllerImpl* OverlaysControllerImpl::Instance() {
  if (Single()) return Single();
  OverlaysControllerImpl* made = new OverlaysControllerImpl();
  if (!made->Initialize()) {
    delete made;
    return nullptr;
  }
  Single() = made;
  OverlaysController::SetRelease(&OverlaysControllerImpl::releaseInstance);
  // A controller that is already registered process-wide stays in place; this one is then
  // reachable only through its own Instance().
  if (!OverlaysController::Instance()) OverlaysController::SetInstance(made);
  return made;
}

// The slot is emptied before the delete, so Instance() cannot hand out the object while it is
// being destroyed. Without an instance the delete acts on null and does nothing.
void OverlaysControllerImpl::releaseInstance() {
  OverlaysControllerImpl* gone = Single();
  Single() = nullptr;
  OverlaysController::SetRelease(nullptr);
  delete gone;
}

OverlaysControllerImpl::OverlaysControllerImpl() : updateListener(this) {}

OverlaysControllerImpl::~OverlaysControllerImpl() {
  // m_registered is set only once the listener has been added, so a controller whose Initialize()
  // stopped early removes nothing.
  if (m_registered && CNavInstructionsRenderer::HasInstance())
    CNavInstructionsRenderer::GetInstance()->RemoveOnlineStatusListener(this);
  // Each registration is cleared only if it names this object; deleting a controller that failed
  // to start leaves another one's registration alone.
  if (OverlaysController::Instance() == this) OverlaysController::SetInstance(nullptr);
  if (Single() == this) Single() = nullptr;
}

// Both checks that can fail come before the listener is added, so a false return leaves no
// registration behind.
bool OverlaysControllerImpl::Initialize() {
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(true);
  m_overlays = manager ? manager->GetOnlineMarkerOverlays() : nullptr;
  if (!m_overlays) return false;
  CNavInstructionsRenderer* r = CNavInstructionsRenderer::GetInstance();
  if (!r || !r->GetNetworkProvider()) return false;
  r->AddOnlineStatusListener(this);
  m_registered = true;
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  // An engine that is already connected may have no change to online left to report, so the first
  // list is requested here.
  if (engine && engine->IsOffboardConnected()) RequestList();
  return true;
}

void OverlaysControllerImpl::RequestList() {
  m_overlays->RequestOverlaysList(&updateListener);
}

// Walks the offered overlays and adds or removes each one on the map according to its switch; a
// null map means the main map. Overlays on the map that are not in the offered list are left
// untouched.
void OverlaysControllerImpl::updateMapOverlays(tq7Api::IMapService* map) {
  if (!map) map = MainMap();
  CMapServiceMarkerOverlayCollection* shown = Collection(map);
  if (!shown || !m_overlays) return;
  tq7Api::ITQ7CommonUiSettings* store = GetCommonUiSettingsStore();
  for (int32 i = 0; i < m_overlays->GetOverlayCount(); ++i) {
    tq7Api::IMarkerOverlayInfo* info = m_overlays->GetOverlayInfo(i);
    if (!info) continue;
    // Written before isOverlayVisible() reads the same key below, so a stored "off" for this
    // overlay is overridden in the same pass.
    if (info->GetId() == kAlwaysOnOverlay && store) store->SetRawBool(SettingName(info->GetId()), true);
    int32 at = -1;
    for (int32 k = 0; k < shown->GetOverlayCount() && at < 0; ++k) {
      tq7Api::IMarkerOverlayInfo* on = shown->GetOverlayInfo(k);
      if (on && on->GetId() == info->GetId()) at = k;
    }
    // Only a difference between switch and map leads to a call, so repeated synchronisations do
    // not add an overlay twice.
    const bool visible = isOverlayVisible(info);
    if (visible && at < 0)
      shown->AddOnlineOverlay(info);
    else if (!visible && at >= 0)
      shown->RemoveOverlay(at);
  }
}

// A switch never stored reads as on, and so does every overlay while there is no settings store; a
// null overlay is not visible.
bool OverlaysControllerImpl::isOverlayVisible(const tq7Api::IMarkerOverlayInfo* info) {
  tq7Api::ITQ7CommonUiSettings* store = GetCommonUiSettingsStore();
  if (!info) return false;
  return store ? store->GetRawBool(SettingName(info->GetId()), true) : true;
}

// Without a store the choice is not kept, and the synchronisation then treats the overlay as
// visible.
void OverlaysControllerImpl::setOverlayVisible(const tq7Api::IMarkerOverlayInfo* info, bool visible) {
  tq7Api::ITQ7CommonUiSettings* store = GetCommonUiSettingsStore();
  if (!info) return;
  if (store) store->SetRawBool(SettingName(info->GetId()), visible);
  updateMapOverlays(nullptr);
}

// Returns -1 without a map collection, -11 when the id is not in the offered list, and 0 once the
// tiles have been requested.
int32 OverlaysControllerImpl::showOverlayContent(int32 id, const tq7Api::IList<tq7Api::IString>* content) {
  CMapServiceMarkerOverlayCollection* shown = Collection(MainMap());
  if (!shown) return -1;
  tq7Api::IMarkerOverlayInfo* info = nullptr;
  for (int32 i = 0; m_overlays && i < m_overlays->GetOverlayCount() && !info; ++i) {
    tq7Api::IMarkerOverlayInfo* o = m_overlays->GetOverlayInfo(i);
    if (o && int32(o->GetId()) == id) info = o;
  }
  if (!info) return -11;
  // Switching the overlay on also synchronises the map, so this happens before its tiles are
  // requested.
  setOverlayVisible(info, true);
  shown->RequestTilesForCountries(uint32(id), content, nullptr);
  return 0;
}

// An empty vector is passed on as an empty list, not as null. The result codes are those of
// showOverlayContent().
int32 OverlaysControllerImpl::enableOverlayForCountries(int32 overlay, const std::vector<std::string>& countries) {
  tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> list;
  for (const std::string& c : countries) {
    tq7ApiImpl::TStringImpl s;
    s.AssignUtf8(c.c_str(), int(c.size()));
    list.Add(s);
  }
  return showOverlayContent(overlay, &list);
}

int32 OverlaysControllerImpl::reloadContentOverlay() {
  CMapServiceMarkerOverlayCollection* shown = Collection(MainMap());
  if (!shown) return -1;
  shown->RequestTilesForInstalledCountries(uint32(kSafetyOverlay), nullptr);
  return 0;
}

// Null and duplicates are ignored, so an observer is called once per update and one removal is
// enough.
void OverlaysControllerImpl::addObserver(OverlaysController::UpdateObserver* o) {
  if (!o || std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end()) return;
  m_observers.push_back(o);
}

void OverlaysControllerImpl::removeObserver(OverlaysController::UpdateObserver* o) {
  auto at = std::find(m_observers.begin(), m_observers.end(), o);
  if (at != m_observers.end()) m_observers.erase(at);
}

void OverlaysControllerImpl::onOverlaysUpdated() {
  updateMapOverlays(nullptr);
  if (tq7Api::ITQ7CommonUiSettings* store = GetCommonUiSettingsStore()) {
    // Written back unchanged: the store's handler of the safety switch runs.
    bool on = false;
    // A setting that cannot be read counts as off, and off is then what gets stored.
    if (!store->GetBool(tq7Api::ITQ7CommonUiSettings::EUCSSafetyOn, on)) on = false;
    store->SetBool(tq7Api::ITQ7CommonUiSettings::EUCSSafetyOn, on);
  }
  CNavInstructionsRenderer* r = CNavInstructionsRenderer::GetInstance();
  if (r && r->GetNetworkProvider() && r->GetNetworkProvider()->IsConnected()) reloadContentOverlay();
  // Iterates over a copy, because an observer that adds or removes observers in its callback would
  // invalidate iterators into m_observers.
  const std::vector<OverlaysController::UpdateObserver*> all(m_observers);
  for (OverlaysController::UpdateObserver* o : all) o->onOverlaysUpdated();
}

// Going offline changes nothing: the list and the overlays on the map stay as they are.
bool OverlaysControllerImpl::OnOnlineStatusChanged(bool online) {
  if (online) RequestList();
  return false;
}
