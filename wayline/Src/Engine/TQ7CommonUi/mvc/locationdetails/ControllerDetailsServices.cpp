/*
 * Answers the requests of the details and directions screens by passing them to the running screen
 * controller, the scene and layer managers, the view factory and the dialogs. The controller is
 * looked up afresh in each call that needs it, so without one these calls do nothing or return
 * null, false or an empty text. The state kept here is only pointers: stores that stand in for the
 * controller's, and the openers that other screens register. Places handed to the controller for
 * the map bubble or for deletion are first reduced to a TStoredLandmark.
 */
#include "Engine/TQ7CommonUi/mvc/locationdetails/ControllerDetailsServices.h"

#include <CommonSettings.h>
#include <ISOCode.h>
#include <ServicesManager.h>

#include <cmath>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationCoordinates.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchResultsController.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"

namespace mvc {
namespace {

tq7Api::ITQ7CommonUiLandmarkStore* g_stores[LocationDetailsServices::kStoreCount] = {};
tq7Api::ITQ7CommonUiLandmarkStore* g_car = nullptr;

// GetInstance is reached only when an instance exists, so every caller has to handle null.
CNavInstructionsRenderer* Controller() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

// Copies by length, not up to a terminator, so the result does not depend on the source string
// living on.
std::u16string Units(const tq7Api::IString& s) { return std::u16string(s.GetBuffer(), size_t(s.GetLength())); }

// The position the screens go by, when the common UI has one available
// (from a fix or the last valid position).
bool ValidFix(double& latitude, double& longitude) {
  ::CTQ7CommonUiUtil* util = ::CTQ7CommonUiUtil::Get();
  const tq7Api::ICoordinates* at = nullptr;
  bool available = false, fromFix = false;
  if (util) util->GetPositionState(at, available, fromFix);
  // On failure latitude and longitude are left as they were; callers must look at the result
  // first.
  if (!available || !at) return false;
  latitude = at->GetLatitude();
  longitude = at->GetLongitude();
  return true;
}

}  // namespace

void ControllerDetailsServices::setStore(int32 which, tq7Api::ITQ7CommonUiLandmarkStore* store) {
  if (which >= 0 && which < kStoreCount) g_stores[which] = store;
}

tq7Api::ITQ7CommonUiLandmarkStore* ControllerDetailsServices::GetStore(int32 which) {
  if (which < 0 || which >= kStoreCount) return nullptr;
  // A store set from outside wins and works even without a controller; the controller is only
  // asked when the entry is null.
  if (g_stores[which]) return g_stores[which];
  CNavInstructionsRenderer* c = Controller();
  if (!c) return nullptr;
  switch (which) {
    case kFavourites:
      return c->GetFavouritesStore();
    case kHome:
      return c->GetHomeStore();
    case kWork:
      return c->GetWorkStore();
    case kHistory:
      return c->GetHistoryStore();
    case kAlerts:
      return c->GetAlertsStore();
    case kContacts:
      return c->GetContactsStore();
    default:
      return nullptr;
  }
}

bool ControllerDetailsServices::HostCapability(int32 question) {
  CNavInstructionsRenderer* c = Controller();
  ITQ7CommonUiHost* host = c ? c->GetHostListener() : nullptr;
  return host && host->IsFeatureSupported(question);
}

tq7Api::ITQ7CommonUiNavigation* ControllerDetailsServices::GetNavigation() {
  CNavInstructionsRenderer* c = Controller();
  return c ? c->GetNavigation() : nullptr;
}

void ControllerDetailsServices::ShowOnMap(const tq7Api::ILandmark& place, int32 origin) {
  (void)origin;
  CNavInstructionsRenderer* c = Controller();
  if (!c) return;
  // Screens above the map are popped before the layout changes and the map moves.
  PopToMap();
  if (CTQ7NavLayoutMgr* layout = c->GetNavLayout()) layout->ShowNavigationLayout();
  TStoredLandmark shown;
  const tq7Api::ICoordinates& at = place.GetQualifiedCoordinates().GetCoordinates();
  shown.name = tq7PWString(Units(place.GetName()).c_str());
  shown.latitude = at.GetLatitude();
  shown.longitude = at.GetLongitude();
  shown.iconId = int32(place.GetIcon().GetId());
  // The main map comes to the place, under the position point, at the level
  // it shows.
  tq7Api::IMapService* main = c->MapServices() ? c->MapServices()->GetMainMapService() : nullptr;
  // Level 0 is a real level and is kept. Only a missing map service or a negative level falls
  // back: 14 stays 14, while -1 becomes kShownItemLevel.
  const int32 level = main && main->GetZoomLevel() >= 0 ? main->GetZoomLevel() : CNavInstructionsRenderer::kShownItemLevel;
  // A latitude of 91, for example, leaves the map where it is, and so does a NaN, because its
  // comparison is false. The bubble request follows in either case.
  if (std::fabs(shown.latitude) <= 90 && std::fabs(shown.longitude) <= 180)
    c->ShowPointOnMainMap(shown.latitude, shown.longitude, level, false);
  c->ShowLandmarkBubble(shown);
}

namespace {
SearchAroundOpener g_searchAroundOpener = nullptr;
}

void SetSearchAroundOpener(SearchAroundOpener opener) { g_searchAroundOpener = opener; }

void ControllerDetailsServices::OpenSearchAround(const tq7Api::ILandmark& place) {
  if (g_searchAroundOpener) g_searchAroundOpener(place);
}

void ControllerDetailsServices::PopToMap() {
  if (GenericViewFactory* f = GetViewFactory()) f->popToMap();
}

bool ControllerDetailsServices::IsNightColours() {
  // Each link of this chain may be absent, for instance during start-up; a missing one reads as
  // day colours.
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  CLayerMgr* layers = scene ? scene->GetLayerMgr() : nullptr;
  return layers && layers->IsNightColors();
}

bool ControllerDetailsServices::AlertsSwitchOn() {
  CNavInstructionsRenderer* c = Controller();
  // The answer is whether the controller supports alerts. The details page offers its two alert
  // actions only when this is true.
  return c && c->AreAlertsSupported();
}

void ControllerDetailsServices::GetPageSize(int32& width, int32& height) {
  // Zero stands for an unknown size; LocationDetailsController::facts then keeps its default page
  // size.
  width = height = 0;
  // (The controller keeps no bottom inset: the whole height.)
  if (CNavInstructionsRenderer* c = Controller()) c->GetScreenSize(width, height);
}

std::u16string ControllerDetailsServices::GetLanguage() {
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(false);
  tq7Api::ICommonSettings* settings = manager ? manager->GetCommonSettings() : nullptr;
  tq7Api::ILanguage* language = nullptr;
  if (!settings || settings->GetLanguage(language) != 0 || !language) return std::u16string();
  std::u16string out = Units(language->GetLanguageCode().GetString());
  // A language code en with region GB gives en-GB. Without a language code the result stays empty,
  // whatever the region is.
  if (!out.empty()) out += u"-" + Units(language->GetRegionCode().GetString());
  // The language object is released only after both codes have been copied out of it.
  language->Release();
  return out;
}

std::u16string ControllerDetailsServices::GetUiString(int32 id) {
  const tq7PWString s = GetLocalizedString(id);
  return std::u16string(s.GetString(), size_t(s.GetLength()));
}

bool ControllerDetailsServices::FormatDistance(const tq7Api::ILandmark& place, std::u16string& value,
                                               std::u16string& unit) {
  CNavInstructionsRenderer* c = Controller();
  if (!c) return false;
  tq7ApiImpl::TStringImpl v, u;
  // value and unit are written only on success, so a failed call leaves the caller's texts alone.
  if (!c->FormatLandmarkDistance(v, u, place)) return false;
  value = Units(v);
  unit = Units(u);
  return true;
}

void ControllerDetailsServices::DeleteCustomPlace(const tq7Api::ILandmark& place, bool withTrips) {
  CNavInstructionsRenderer* c = Controller();
  if (!c) return;
  // Only name and position are filled in, so these are all the controller gets to identify the
  // place by.
  TStoredLandmark stored;
  stored.name = tq7PWString(Units(place.GetName()).c_str());
  const tq7Api::ICoordinates& at = place.GetQualifiedCoordinates().GetCoordinates();
  stored.latitude = at.GetLatitude();
  stored.longitude = at.GetLongitude();
  c->DeleteCustomPlace(&stored, withTrips);
}

void ControllerDetailsServices::CreateUnmanagedView(int32 kind, const tq7Api::ILandmark* place,
                                                    const std::u16string& text) {
  GenericViewFactory* f = GetViewFactory();
  if (!f) return;
  // The kind decides what the second argument is. Kind 4 passes the text, which is how didTapCall
  // hands over a phone number; other kinds pass the landmark and ignore the text. The string is a
  // local, so its pointer is good only during the call.
  if (kind == 4) {
    const tq7ApiImpl::TStringImpl phone(text.c_str());
    f->createUnmanagedView(kind, &phone);
  } else {
    f->createUnmanagedView(kind, place);
  }
}

bool ControllerDetailsServices::GetCurrentPosition(double& latitude, double& longitude) {
  return ValidFix(latitude, longitude);
}

bool ControllerDetailsServices::GetAddressAt(double latitude, double longitude, tq7Api::IAddressInfo& out) {
  // The map being drawn, else (between frames) the main map.
  CJSRServer* server = CStaticData::Exists() ? CStaticData::GetJSRServer() : nullptr;
  CMapService* service = server ? server->GetCurrentMapService() : nullptr;
  CNavInstructionsRenderer* c = Controller();
  // GetLandmarksAt is called on the concrete CMapService, hence the cast. A main map service of
  // another type gives null here, and the lookup reports failure.
  if (!service && c && c->MapServices()) service = dynamic_cast<CMapService*>(c->MapServices()->GetMainMapService());
  if (!service) return false;
  tq7Api::IList<tq7Api::ILandmark>* found = nullptr;
  service->GetLandmarksAt(found, tq7ApiImpl::TCoordinates(latitude, longitude));
  const tq7Api::ILandmark* first = found && found->GetCount() > 0 ? found->GetAt(0) : nullptr;
  if (first) out.Assign(first->GetAddressInfo());
  // The list is this method's to delete. After that, first serves only as a found flag and must
  // not be dereferenced. When nothing was found, out has not been touched.
  delete found;
  return first != nullptr;
}

void ControllerDetailsServices::AskReplaceCustomPlace(int32 kind, const tq7Api::ILandmark& place,
                                                      const std::u16string&) {
  // (The dialog words the question for its place itself.)
  ReplaceCustomPlaceDialog* dialog = ReplaceCustomPlaceDialog::create();
  if (!dialog) return;
  dialog->setup(kind == 1, &place);
  ControllerLauncher::Instance().Launch(dialog);
}

void ControllerDetailsServices::ShowMessage(const std::u16string& text) {
  MessageDialog::show(u"", text.c_str(), false);
}

void ControllerDetailsServices::OpenSearchResults(tq7CommonUi::CTQ7CommonUiSearch& results) {
  TQ7_LOG(TQ7_LOG_INFO, "~~~~~ location details : %d places around", int(AroundResultCount(results)));
  // The results screen receives a pointer to the search itself. DetailsOwnSearch therefore calls
  // forgetSearch before it gives its search back.
  SearchResultsController::show(&results);
}

tq7CommonUi::CTQ7CommonUiSearch* ControllerDetailsServices::GetMainSearch() { return ControllerMainSearch(); }

void ControllerDetailsServices::setCarStore(tq7Api::ITQ7CommonUiLandmarkStore* store) { g_car = store; }

tq7Api::ITQ7CommonUiLandmarkStore* ControllerDetailsServices::GetShortcutStore(int32 which) {
  switch (which) {
    case kHomeStore:
      return GetStore(kHome);
    case kWorkStore:
      return GetStore(kWork);
    case kCarStore: {
      if (g_car) return g_car;
      CNavInstructionsRenderer* c = Controller();
      // GetCarStore returns a reference, so null here means only that there is no controller.
      return c ? &c->GetCarStore() : nullptr;
    }
    default:
      return nullptr;
  }
}

int32 ControllerDetailsServices::ShortcutScreenId(int32 action) {
  // Indexed by action: 0 gives 19, 4 gives 5 and 8 gives 27. Actions 1 to 3 have no launcher
  // screen; 1 and 3 can be served by a registered opener instead. A new action needs its entry at
  // the matching position.
  static const int32 kScreens[] = {19, -1, -1, -1, 5, 18, 17, 26, 27};
  return action >= 0 && action < int32(sizeof kScreens / sizeof kScreens[0]) ? kScreens[action] : -1;
}

namespace {
// The shortcut rows' actions of those screens.
enum : int32 { kFavouritesAction = 1, kAlertsAction = 3 };
DirectionsShortcutOpener g_shortcutOpeners[2] = {};
// Setting and opening share this one mapping. For any other action the slot is null, so
// SetDirectionsShortcutOpener ignores it and OpenShortcutScreen goes on to the table.
DirectionsShortcutOpener* OpenerSlot(int32 action) {
  return action == kFavouritesAction ? &g_shortcutOpeners[0]
         : action == kAlertsAction   ? &g_shortcutOpeners[1]
                                     : nullptr;
}
}  // namespace

void SetDirectionsShortcutOpener(int32 action, DirectionsShortcutOpener opener) {
  if (DirectionsShortcutOpener* slot = OpenerSlot(action)) *slot = opener;
}

void ControllerDetailsServices::OpenShortcutScreen(int32 action) {
  if (DirectionsShortcutOpener* slot = OpenerSlot(action)) {
    // A registered opener ends the request. An empty slot falls through to the table, whose -1 for
    // actions 1 and 3 leads to the log line below.
    if (*slot) {
      (*slot)();
      return;
    }
  }
  const int32 screen = ShortcutScreenId(action);
  if (screen < 0) {
    TQ7_LOG(TQ7_LOG_INFO, "ControllerDetailsServices::OpenShortcutScreen(%d) - no screen for this shortcut", action);
    return;
  }
  ControllerLauncher::Instance().CreateController(screen);
}

std::u16string ControllerDetailsServices::GetWeatherAddress(const tq7Api::ILandmark& place) {
  CNavInstructionsRenderer* c = Controller();
  if (!c) return std::u16string();
  const tq7Api::ICoordinates& p = const_cast<tq7Api::ILandmark&>(place).GetQualifiedCoordinates().GetCoordinates();
  tq7PWString address;
  // Zero is success; any other code gives an empty address, which makes didTapShowWeather open
  // nothing.
  if (c->GetOverlayPreviewUrl(address, p.GetLatitude(), p.GetLongitude()) != 0) return std::u16string();
  // The literal keeps the string from being built from a null pointer when the address has no
  // buffer.
  return std::u16string(address.GetString() ? address.GetString() : u"", size_t(address.GetLength()));
}

}  // namespace mvc
