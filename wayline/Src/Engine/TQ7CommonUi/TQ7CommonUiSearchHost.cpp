/*
 * Answers the search's questions about settings, position, route, network and maps by finding the
 * screen controller, the common UI's helper or the static data anew on each call and asking them.
 * No result is kept between calls, so a service that is not there simply yields false, 0, an empty
 * text or an empty list. The last two functions work on the main map instead: one selects a
 * landmark store for display and fits the view to its places, the other takes that store off
 * again.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiSearchHost.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"

#include <PositionApi.h>

#include <algorithm>

#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/LandmarkStoresSelection.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "Platform/Startup/StaticData.h"

namespace tq7CommonUi {

namespace {
// Setting 87 by its name in the settings file.
const int32 kSearchCountrySetting = 87;  // "AddressSearchSelectedCountryISO"

// Null stands for no controller, no navigation and a navigation of another class alike, so callers
// need to test only this one pointer.
tq7Api::CTQ7CommonUiNavigation* Navigation(CNavInstructionsRenderer* c) {
  return c ? dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(c->GetNavigation()) : nullptr;
}

CMapService* MainMap(CNavInstructionsRenderer* c) {
  INavMapServices* maps = c ? c->MapServices() : nullptr;
  return maps ? dynamic_cast<CMapService*>(maps->GetMainMapService()) : nullptr;
}

// The margin (pixels) fitted places keep from the screen's edges: an icon's
// size, so that the icons at the edges are drawn whole.
const int32 kFitMargin = 32;
}  // namespace

// A controller held by this host wins over the global one. HasInstance is asked first, so a query
// made without a renderer ends in null, which each caller has to expect.
CNavInstructionsRenderer* CControllerSearchHost::Controller() {
  if (m_controller) return m_controller;
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

// False means that there are no settings, and out is then untouched. An empty stored value still
// returns true, so the caller must check the text itself.
bool CControllerSearchHost::ReadSearchCountry(tq7PWString& out) {
  CNavInstructionsRenderer* c = Controller();
  ::CTQ7CommonUiSettings* settings = c ? c->GetSettings() : nullptr;
  if (!settings) return false;
  out.AssignUTF8(settings->GetText(kSearchCountrySetting).c_str());
  return true;
}

void CControllerSearchHost::WriteSearchCountry(const tq7PWString& iso) {
  CNavInstructionsRenderer* c = Controller();
  ::CTQ7CommonUiSettings* settings = c ? c->GetSettings() : nullptr;
  if (!settings) return;
  const tq7PAString narrow(iso.GetString());
  // A null buffer is stored as an empty text, so clearing the country also reaches the settings.
  settings->SetText(kSearchCountrySetting, narrow.GetString() ? narrow.GetString() : "");
}

bool CControllerSearchHost::GetLastFix(double& latitude, double& longitude) {
  CNavInstructionsRenderer* c = Controller();
  tq7CommonUi::CTQ7CommonUiPositionService* ps =
      c ? dynamic_cast<tq7CommonUi::CTQ7CommonUiPositionService*>(c->GetPositionService()) : nullptr;
  const tq7Api::IPosition* fix = ps ? ps->GetLastKnownPosition(nullptr) : nullptr;
  // Both outputs are written only after this check, so the caller's values survive a missing or
  // invalid fix.
  if (!fix || !fix->GetQualifiedCoordinates().GetCoordinates().IsValid()) return false;
  latitude = fix->GetQualifiedCoordinates().GetCoordinates().GetLatitude();
  longitude = fix->GetQualifiedCoordinates().GetCoordinates().GetLongitude();
  return true;
}

int32 CControllerSearchHost::GetOperatingMode() {
  CNavInstructionsRenderer* c = Controller();
  // The whole && chain is the condition of the ?:, so a missing controller or provider counts as
  // offline. IsOnlineConnected is stricter: it also wants the provider's IsOnline.
  return c && c->GetNetworkProvider() && c->GetNetworkProvider()->IsConnected() ? 1 : 0;
}

bool CControllerSearchHost::GetCurrentCoordinates(tq7Api::ICoordinates& out) {
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  // The helper reports success as 0. It works directly on out, so out is meaningful only when this
  // returns true.
  return util && util->GetCurrentCoordinates(out) == 0 && out.IsValid();
}

bool CControllerSearchHost::HasNavigation() { return Navigation(Controller()) != nullptr; }

bool CControllerSearchHost::IsRouting() {
  tq7Api::CTQ7CommonUiNavigation* n = Navigation(Controller());
  return n && n->IsRouting(false);
}

bool CControllerSearchHost::IsNavigating() {
  tq7Api::CTQ7CommonUiNavigation* n = Navigation(Controller());
  return n && n->IsNavigating(false);
}

bool CControllerSearchHost::GetActiveRoute(tq7Api::IRoute& out) {
  tq7Api::CTQ7CommonUiNavigation* n = Navigation(Controller());
  return n && n->GetCurrentRoute(&out) == 1;
}

bool CControllerSearchHost::GetDestination(tq7Api::ICoordinates& out) {
  tq7Api::CTQ7CommonUiNavigation* n = Navigation(Controller());
  const tq7Api::ILandmark* last = n ? n->GetWaypointsManager().GetDestination() : nullptr;
  if (!last || !last->GetQualifiedCoordinates().GetCoordinates().IsValid()) return false;
  out.Assign(last->GetQualifiedCoordinates().GetCoordinates());
  return true;
}

int32 CControllerSearchHost::GetMainMapServiceState() {
  tq7Api::CTQ7CommonUiNavigation* n = Navigation(Controller());
  return n ? n->GetMainMapServiceState() : 0;
}

void CControllerSearchHost::FormatDistance(int32 metres, tq7Api::IString& value, tq7Api::IString& unit) {
  tq7PWString v, u;
  tq7Api::CTQ7CommonUiNavigation* n = Navigation(Controller());
  // Without a navigation the plain formatter takes over. It takes an unsigned distance, so
  // negative metres become 0 first: -5 cast directly would turn into 4294967291.
  if (n)
    n->FormatDistance(metres, v, u);
  else
    ::FormatDistance(v, u, metres > 0 ? uint32(metres) : 0u, false, false);
  value.Set(v.GetString());
  unit.Set(u.GetString());
}

void CControllerSearchHost::GetUiString(int32 id, tq7Api::IString& out) {
  CNavInstructionsRenderer* c = Controller();
  // With no controller out is still set, from an empty string, so no earlier text stays in it.
  const tq7PWString text = c ? c->GetUIString(id) : tq7PWString();
  out.Set(text.GetString());
}

bool CControllerSearchHost::IsOnlineConnected() {
  CNavInstructionsRenderer* c = Controller();
  const tq7CommonUi::CTQ7CommonUiNetworkProvider* provider = c ? c->GetNetworkProvider() : nullptr;
  return provider && provider->IsConnected() && provider->IsOnline();
}

int32 CControllerSearchHost::GetInstalledMapCount() {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  CInstalledMapsList* maps = scene ? scene->GetInstalledMaps() : nullptr;
  return maps ? int32(maps->GetCount()) : 0;
}

bool CControllerSearchHost::ParseCoordinate(const tq7Api::IString& text, bool latitude, double& out) {
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  if (!util) return false;
  // Parsing goes into a local, so out keeps its value when the text is rejected.
  double value = 0;
  // 2: the whole text parsed, within the range.
  if ((latitude ? util->ParseLatitude(text, value) : util->ParseLongitude(text, value)) != 2) return false;
  out = value;
  return true;
}

std::vector<int32> CControllerSearchHost::GetPoiCategoryGroup(int32 group) {
  std::vector<int32> ids;
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  tq7Api::ITQ7LandmarkCategoryHelper* helper = util ? util->GetLandmarkCategoryHelper() : nullptr;
  const tq7Api::IList<tq7Api::ILandmarkCategory>* list = helper ? helper->GetPoiCategories(group) : nullptr;
  // A null list ends the loop at once, and null entries are skipped, so the result can be shorter
  // than the helper's list and its indexes need not match.
  for (int32 i = 0; list && i < list->Count(); ++i)
    if (const tq7Api::ILandmarkCategory* c = list->GetAt(i)) ids.push_back(int32(c->GetId()));
  return ids;
}

// The store is selected first, then the view is chosen by the valid places: none only redraws, a
// single spot is shown at a fixed level, and anything wider is fitted as a rectangle.
void CControllerSearchHost::ShowStoreOnMap(int32 storeId, const tq7Api::IList<tq7Api::ILandmark>& places) {
  CNavInstructionsRenderer* c = Controller();
  CMapService* main = MainMap(c);
  if (!main) return;
  TLandmarkStoresSelection& selection = main->GetLandmarkStores();
  // The test keeps repeated calls from adding the same category again; the selection lasts until
  // HideStoreOnMap removes the store.
  if (!selection.IsCategorySelected(storeId, 0)) selection.AddCategory(storeId, 0);
  // The bounds start inside out, so the first valid place sets all four. Places at 48/11 and 50/9
  // (latitude/longitude) give north 50, south 48, west 9, east 11.
  double north = -90, south = 90, west = 180, east = -180;
  int32 placed = 0;
  for (int32 i = 0; i < places.Count(); ++i) {
    const tq7Api::ILandmark* place = places.GetAt(i);
    if (!place) continue;
    const tq7Api::ICoordinates& at = place->GetQualifiedCoordinates().GetCoordinates();
    if (!at.IsValid()) continue;
    north = std::max(north, at.GetLatitude()), south = std::min(south, at.GetLatitude());
    east = std::max(east, at.GetLongitude()), west = std::min(west, at.GetLongitude());
    ++placed;
  }
  // One place, or several at the same coordinates, make a box without size, which gives no scale
  // to fit. North and west are then the point itself.
  if (placed == 0 || (north == south && west == east)) {
    if (placed > 0) c->ShowPointOnMainMap(north, west, CNavInstructionsRenderer::kShownItemLevel, false);
    else main->RequestRedraw(3);
    return;
  }
  // The view's drawing area, less the margin on every side.
  const int32* drawing = main->GetRenderingArea() ? main->GetRenderingArea()->GetDrawingArea() : nullptr;
  // Entries 2 and 3 are the width and height. At 64 pixels or less the two margins would leave
  // nothing, so the view stays where it is.
  if (!drawing || drawing[2] <= 2 * kFitMargin || drawing[3] <= 2 * kFitMargin) return;
  tq7Api::TScreenRect area;
  // A drawing area of 800 by 480 at 0,0 becomes 736 by 416 at 32,32.
  area.x = drawing[0] + kFitMargin;
  area.y = drawing[1] + kFitMargin;
  area.width = drawing[2] - 2 * kFitMargin;
  area.height = drawing[3] - 2 * kFitMargin;
  main->ShowAreaInRect(tq7ApiImpl::TRectangleGeographicArea(north, west, south, east), -1, area, 0, nullptr);
  main->RequestRedraw(3);
}

void CControllerSearchHost::HideStoreOnMap(int32 storeId) {
  CMapService* main = MainMap(Controller());
  if (!main) return;
  // This drops the store as a whole, not just the category that ShowStoreOnMap added.
  main->GetLandmarkStores().RemoveStore(storeId);
  main->RequestRedraw(3);
}

}  // namespace tq7CommonUi
