/*
 * Carries out the screens' map requests on a CMapService: moving and turning it, converting
 * between places and screen points, listing what lies under a tapped point, and showing or fitting
 * routes. Most calls first pass through Engine, which yields null for a view that cannot draw, and
 * then do nothing or report failure. Tap queries put the view's cursor on the point through PickAt
 * before they read the picked objects, so that order must stay. Route calls work on the view's own
 * routes collection, whose last entry counts as the front one. Fitting uses the viewport less the
 * margins of the navigation display.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiMapOperations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayWrapper.h"
#include "Engine/TQ7CommonUi/ITQ7CommonUiNavigation.h"
#include "Engine/UI/NavInstructionsDisplayStyle.h"
#include "Platform/Startup/StaticData.h"

namespace tq7CommonUi {

namespace {

// Half the side of the screen box of a picked item without a placed icon.
const int32 kItemHalfSide = 12;

// The point (100, 50) gives x 88, y 38 and a side of 24, so the point lies in the middle.
TElementRect BoxAround(const vec2i& p) {
  TElementRect r;
  r.x = p.x - kItemHalfSide;
  r.y = p.y - kItemHalfSide;
  r.width = r.height = 2 * kItemHalfSide;
  return r;
}

// Copies by the string's length, with an empty text standing in for a null buffer. The result goes
// on as a terminated string, so it ends at the first zero character.
tq7PWString Text(const tq7Api::IString& s) {
  return tq7PWString(std::u16string(s.GetBuffer() ? s.GetBuffer() : u"", size_t(s.GetLength())).c_str());
}

// A tapped item of that name at that place.
TTapItem ItemAt(const tq7Api::IString& name, const tq7Api::ICoordinates& at) {
  TTapItem item;
  item.landmark.name = Text(name);
  item.landmark.latitude = at.GetLatitude();
  item.landmark.longitude = at.GetLongitude();
  return item;
}

// The view's viewport in the caller's orientation (empty without a renderer).
tq7Api::TScreenRect ViewArea(CMapService* view) {
  tq7Api::TScreenRect out;
  CMapServiceScope scope(view);
  IEngineRenderer* renderer = CStaticData::GetRenderer();
  if (!renderer) return out;
  const recti& v = renderer->GetViewportRect();
  // Turning the corners can swap which one is left or top, hence the minimum and the absolute
  // differences below. Corners that come out as (800, 0) and (0, 480) give x 0, y 0, width 800 and
  // height 480.
  const vec2i a = view->RotatePoint(vec2i(v.left, v.top), true), b = view->RotatePoint(vec2i(v.right, v.bottom), true);
  out.x = std::min(a.x, b.x);
  out.y = std::min(a.y, b.y);
  out.width = std::abs(b.x - a.x);
  out.height = std::abs(b.y - a.y);
  return out;
}

// Whole-number halves: an area at x 0 with width 481 has its centre at x 240.
vec2i ViewCentre(CMapService* view) {
  const tq7Api::TScreenRect area = ViewArea(view);
  return vec2i(area.x + area.width / 2, area.y + area.height / 2);
}

}  // namespace

// Gives null for a null pointer, for another implementation of the interface and for a view
// without a rendering context. Callers must test the result. The methods that only read or change
// the routes collection cast directly instead, so they also work before the view can draw.
CMapService* CTQ7CommonUiMapOperations::Engine(tq7Api::IMapService* ms) {
  CMapService* view = dynamic_cast<CMapService*>(ms);
  return view && view->HasRenderingContext() ? view : nullptr;
}

// Reports 1 for a map animation alone; camera motion and continuous zoom or rotation, which
// IsMoving also counts, leave it at 0.
int32 CTQ7CommonUiMapOperations::GetMode(tq7Api::IMapService* ms) {
  CMapService* view = Engine(ms);
  return view && view->IsMapAnimationRunning() ? 1 : 0;
}

bool CTQ7CommonUiMapOperations::IsMoving(tq7Api::IMapService* ms) {
  CMapService* view = Engine(ms);
  return view && (view->IsMapAnimationRunning() || view->IsCameraMotionRunning() ||
                  view->IsContinuousZoomRunning() || view->IsContinuousRotationRunning());
}

// Ends the same four kinds of motion that IsMoving tests; a new kind has to be added to both.
void CTQ7CommonUiMapOperations::StopMoving(tq7Api::IMapService* ms) {
  CMapService* view = Engine(ms);
  if (!view) return;
  view->StopCameraMotion();
  view->StopContinuousZoom();
  view->StopContinuousRotation();
  view->StopMapAnimation();
}

void CTQ7CommonUiMapOperations::SetCursorMode(tq7Api::IMapService* ms, bool on) {
  if (CMapService* view = Engine(ms)) view->SetCursorMode(on);
}

// On failure x and y keep the caller's values, so the result must be checked before they are used.
bool CTQ7CommonUiMapOperations::MapToScreen(tq7Api::IMapService* ms, double latitude, double longitude, int32& x,
                                            int32& y) {
  CMapService* view = Engine(ms);
  vec2i p;
  if (!view || view->WorldToScreen(p, tq7ApiImpl::TCoordinates(latitude, longitude)) != 0) return false;
  x = p.x, y = p.y;
  return true;
}

// Without a usable view this returns before the listener is handed on, so a caller must not wait
// for progress in that case.
void CTQ7CommonUiMapOperations::AnimateTo(tq7Api::IMapService* ms, double latitude, double longitude, int32 x,
                                          int32 y, tq7Api::IProgressListener* listener) {
  CMapService* view = Engine(ms);
  if (!view) return;
  // The tapped place under the point, at the zoom the map has.
  view->SetCenter(tq7ApiImpl::TCoordinates(latitude, longitude), view->GetZoomLevel(), vec2i(x, y), 1, listener);
}

void CTQ7CommonUiMapOperations::RemoveProgressListener(tq7Api::IMapService* ms) {
  if (CMapService* view = Engine(ms)) view->SetProgressListener(nullptr);
}

// Picking follows the view's cursor, so the cursor must be at the point before the picked objects
// are read. A cursor already there is left alone, which lets several queries for one tap share a
// position. Otherwise cursor mode is switched on, and it stays on afterwards. False means the
// cursor could not be placed and nothing should be read. The view must not be null.
bool CTQ7CommonUiMapOperations::PickAt(CMapService* view, int32 x, int32 y) {
  vec2i cursor;
  if (view->GetCursorScreenPosition(cursor) == 0 && cursor == vec2i(x, y)) return true;
  view->SetCursorMode(true);
  return view->SetCursorScreenPosition(vec2i(x, y), 0) == 0;
}

// Markers come first in the result, then traffic events. The output is emptied before any check,
// so a failed pick leaves an empty list and not the previous tap's items.
void CTQ7CommonUiMapOperations::GetOverlayItems(tq7Api::IMapService* ms, int32 x, int32 y,
                                                std::vector<TTapItem>& out) {
  out.clear();
  CMapService* view = Engine(ms);
  if (!view || !PickAt(view, x, y)) return;
  CMapService::TMarkerList* markers = nullptr;
  view->GetPickedMarkers(markers);
  // The list handed out belongs to this method and is freed on return, also when an early exit is
  // added later. Name and position are therefore copied into the items. The pointer may still be
  // null, which the loop condition covers.
  std::unique_ptr<CMapService::TMarkerList> ownedMarkers(markers);
  for (int32 i = 0; markers && i < markers->Count(); ++i) {
    const CMarkerOverlayWrapper* wrapper = markers->At(i);
    const tq7Api::IMarker* marker = wrapper ? wrapper->GetMarker() : nullptr;
    if (!marker) continue;
    TTapItem item = ItemAt(marker->GetName(), marker->GetCoordinates());
    recti box;
    vec2i at;
    // The marker's placed icon gives the exact box, turned into the caller's orientation like the
    // viewport. Without one, a fixed box around its place is used; if that place has no screen
    // point either, the item is still listed with its rectangle as constructed.
    if (wrapper->GetScreenRect(box)) {
      const vec2i a = view->RotatePoint(vec2i(box.left, box.top), true);
      const vec2i b = view->RotatePoint(vec2i(box.right, box.bottom), true);
      item.rect.x = std::min(a.x, b.x);
      item.rect.y = std::min(a.y, b.y);
      item.rect.width = std::abs(b.x - a.x);
      item.rect.height = std::abs(b.y - a.y);
    } else if (view->WorldToScreen(at, marker->GetCoordinates()) == 0) {
      item.rect = BoxAround(at);
    }
    out.push_back(item);
  }
  CMapService::TTrafficEventList* events = nullptr;
  view->GetPickedTrafficEvents(events);
  std::unique_ptr<CMapService::TTrafficEventList> ownedEvents(events);
  for (int32 i = 0; events && i < events->Count(); ++i) {
    const tq7Api::ITrafficEvent* event = events->GetAt(i);
    if (!event) continue;
    // An event's description serves as the item's name, and its box is the fixed one because no
    // icon rectangle is asked for here.
    TTapItem item = ItemAt(event->GetDescription(), event->GetPosition());
    vec2i at;
    if (view->WorldToScreen(at, event->GetPosition()) == 0) item.rect = BoxAround(at);
    out.push_back(item);
  }
}

void CTQ7CommonUiMapOperations::GetRoutes(tq7Api::IMapService* ms, int32 x, int32 y, std::vector<TTappedRoute>& out) {
  out.clear();
  CMapService* view = Engine(ms);
  if (!view || !PickAt(view, x, y)) return;
  tq7Api::IList<tq7Api::IRoute>* routes = nullptr;
  view->GetPickedRoutes(routes);
  std::unique_ptr<tq7Api::IList<tq7Api::IRoute>> owned(routes);
  for (int32 i = 0; routes && i < routes->Count(); ++i) {
    // The route id and the bubble anchor are read through the implementation class, so a route of
    // another class is skipped.
    const auto* route = dynamic_cast<const tq7ApiImpl::CRouteImpl*>(routes->GetAt(i));
    if (!route) continue;
    TTappedRoute tapped;
    tapped.id = int32(route->GetRouteId());
    // The picked point on the route, when the pick gave one, places the
    // route's bubble.
    int32 x = tq7ApiImpl::CRouteImpl::kNoBubble, y = tq7ApiImpl::CRouteImpl::kNoBubble;
    // Both values start as kNoBubble, so an anchor that is not filled in is recognised below.
    // These x and y hide the tapped point's parameters, which PickAt has already used.
    route->GetBubbleAnchor(x, y);
    if (x != tq7ApiImpl::CRouteImpl::kNoBubble && y != tq7ApiImpl::CRouteImpl::kNoBubble) {
      // The anchor's first value is the longitude and its second the latitude, the reverse of the
      // latitude-first order of the coordinates elsewhere here.
      tapped.labelLongitude = x;
      tapped.labelLatitude = y;
    }
    out.push_back(tapped);
  }
}

// Splits the picked landmarks between GetPois and GetLandmarks by their store. It appends to the
// output without clearing it and expects the caller to have placed the cursor with PickAt.
void CTQ7CommonUiMapOperations::PickedLandmarks(CMapService* view, bool pois, std::vector<TTapItem>& out) {
  tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> picked;
  if (view->GetPickedLandmarks(picked) != 0) return;
  CJSRServer* server = CStaticData::GetJSRServer();
  // Without a server or its client there is no store manager; the items are then still listed,
  // with category kind 0.
  tq7Api::ILandmarkStoreManager* stores =
      server && server->GetClient() ? &server->GetClient()->GetLandmarkStoreMgr() : nullptr;
  for (int32 i = 0; i < picked.Count(); ++i) {
    const CJSRLandmark* landmark = picked.At(i);
    // Keeps a landmark when "is from the map's own points" equals the flag. One from a user store
    // compares as false, so it is dropped for pois = true and kept for pois = false.
    if (!landmark || (landmark->GetStoreId() == CLandmarkStoreMgr::kMapPoiId) != pois) continue;
    TTapItem item;
    item.landmark = CNavInstructionsRenderer::FromLandmark(*landmark);
    vec2i at;
    const tq7Api::ICoordinates& where = landmark->GetQualifiedCoordinates().GetCoordinates();
    if (view->WorldToScreen(at, where) == 0) item.rect = BoxAround(at);
    // The item's category is its store: the store manager's kind of it (7
    // stores of items with web links, 12 of items the host shows), the
    // user's own landmarks those of the persistent stores.
    item.categoryKind = stores ? stores->GetStoreKind(landmark->GetStoreId()) : 0;
    item.secondCategory = item.categoryKind == CLandmarkStoreMgr::kKindPersistent;
    item.link = WebAddressOf(*landmark);
    out.push_back(item);
  }
}

// Only the landmark and its web address are carried over; box and category are dropped. Setting
// hasDetails makes GetDetailsPage succeed for these points even when they have no address.
void CTQ7CommonUiMapOperations::GetPois(tq7Api::IMapService* ms, int32 x, int32 y, std::vector<TTappedPoi>& out) {
  out.clear();
  CMapService* view = Engine(ms);
  if (!view || !PickAt(view, x, y)) return;
  std::vector<TTapItem> places;
  PickedLandmarks(view, true, places);
  for (const TTapItem& place : places) {
    TTappedPoi poi;
    poi.landmark = place.landmark;
    poi.hasDetails = true;
    poi.web = place.link;
    out.push_back(poi);
  }
}

void CTQ7CommonUiMapOperations::GetLandmarks(tq7Api::IMapService* ms, int32 x, int32 y, std::vector<TTapItem>& out) {
  out.clear();
  CMapService* view = Engine(ms);
  if (!view || !PickAt(view, x, y)) return;
  PickedLandmarks(view, false, out);
}

// The stored record is turned back into an engine landmark and passed as a list of one. If it
// cannot be added, the present highlight is left as it is.
void CTQ7CommonUiMapOperations::Highlight(tq7Api::IMapService* ms, const TStoredLandmark& place) {
  CMapService* view = Engine(ms);
  if (!view) return;
  tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> one;
  CJSRLandmark landmark;
  CNavInstructionsRenderer::ToLandmark(place, landmark);
  if (one.Add(landmark) != 0) return;
  view->HighlightLandmarks(one, true);
}

// The first web contact with a non-empty value wins; empty ones are passed over, so a later
// address can still be found.
tq7PWString CTQ7CommonUiMapOperations::WebAddressOf(const CJSRLandmark& landmark) {
  const tq7Api::IContactInfo& contacts = landmark.GetContactInfo();
  for (int32 i = 0; i < contacts.Count(); ++i) {
    const char16_t* value = contacts.GetValue(i).GetBuffer();
    if (contacts.GetType(i) == kWebContact && value && value[0]) return tq7PWString(value);
  }
  return tq7PWString();
}

bool CTQ7CommonUiMapOperations::GetDetailsPage(const TTappedPoi& poi, bool inFavourites, uint32 sections, int32 width,
                                               int32 height, tq7PWString& page) {
  // The details of a map point are its own texts; their page is the
  // point's web address, which the web view opens as it is whatever the
  // sections asked for and the page's size. A point without one has an
  // empty page (the application's default page is shown).
  (void)inFavourites, (void)sections, (void)width, (void)height;
  page = tq7PWString();
  // False means there are no details at all, while true with an empty page means details without
  // an address. The page was cleared above, so no earlier text remains in either case.
  if (!poi.hasDetails) return false;
  if (poi.web.IsEmpty()) return true;
  const std::u16string web(poi.web.GetString());
  // Text containing "://" anywhere is taken as a complete address; other text gets the http scheme
  // in front.
  page = tq7PWString((web.find(u"://") != std::u16string::npos ? web : u"http://" + web).c_str());
  return true;
}

// Turns about the middle of the viewport, so the place shown there stays put. A view that is not
// rendering gets a duration of 0.
void CTQ7CommonUiMapOperations::NorthUp(tq7Api::IMapService* ms) {
  CMapService* view = Engine(ms);
  if (view) view->SetRotationAt(ViewCentre(view), 0, view->IsRendering() ? int32(kMoveMs) : 0);
}

// Clients are kept by the interface pointer itself, without the Engine check, so one can be set
// before the view can draw. A second client for the same view replaces the first, and null removes
// the entry.
void CTQ7CommonUiMapOperations::SetScreenshotClient(tq7Api::IMapService* ms, IScreenshotHelper* client) {
  if (!ms) return;
  if (client)
    m_screenshotClients[ms] = client;
  else
    m_screenshotClients.erase(ms);
}

bool CTQ7CommonUiMapOperations::IsFreeViewAnimating(tq7Api::IMapService* ms) {
  CMapService* view = Engine(ms);
  return view && view->IsMapAnimationRunning();
}

void CTQ7CommonUiMapOperations::StopFreeViewAnimation(tq7Api::IMapService* ms) {
  if (CMapService* view = Engine(ms)) view->StopMapAnimation();
}

// Latitude and longitude are written only on success.
bool CTQ7CommonUiMapOperations::ScreenToMap(tq7Api::IMapService* ms, int32 x, int32 y, double& latitude,
                                            double& longitude) {
  CMapService* view = Engine(ms);
  tq7ApiImpl::TCoordinates at;
  if (!view || view->ScreenToWorld(at, vec2i(x, y)) != 0) return false;
  latitude = at.GetLatitude();
  longitude = at.GetLongitude();
  return true;
}

// A negative result tells the caller that there is no usable view.
double CTQ7CommonUiMapOperations::GetZoom(tq7Api::IMapService* ms) {
  CMapService* view = Engine(ms);
  return view ? double(view->GetZoomLevel()) : -1.0;
}

// The zoom is rounded to a whole level, halves away from zero: 5.4 becomes 5 and 5.5 becomes 6.
// Unlike AnimateTo, it takes the zoom from the caller and passes 0 and no listener.
void CTQ7CommonUiMapOperations::CentreAt(tq7Api::IMapService* ms, double latitude, double longitude, double zoom,
                                         int32 x, int32 y) {
  CMapService* view = Engine(ms);
  if (!view) return;
  view->SetCenter(tq7ApiImpl::TCoordinates(latitude, longitude), int32(std::lround(zoom)), vec2i(x, y), 0, nullptr);
}

// Without a usable view the result is 0.0, the same as for a map with north up.
double CTQ7CommonUiMapOperations::GetHeading(tq7Api::IMapService* ms) {
  CMapService* view = Engine(ms);
  return view ? double(view->GetRotation()) : 0.0;
}

// The heading is rounded to a whole number and not wrapped, so 359.6 is passed on as 360.
void CTQ7CommonUiMapOperations::SetHeading(tq7Api::IMapService* ms, double heading) {
  CMapService* view = Engine(ms);
  if (view) view->SetRotationAt(ViewCentre(view), int32(std::lround(heading)), 0);
}

// The route drawn in front of the others (the chosen one is brought there):
// the last of the view's shown routes.
const tq7Api::IRoute* CTQ7CommonUiMapOperations::GetRoute(tq7Api::IMapService* ms) {
  CMapService* view = dynamic_cast<CMapService*>(ms);
  return view ? view->GetRoutesCollection()->Route(view->GetRoutesCollection()->Count() - 1) : nullptr;
}

// Reads the label at the same index as GetRoute, so name and route belong together. A missing view
// or label gives an empty name.
tq7PWString CTQ7CommonUiMapOperations::GetRouteName(tq7Api::IMapService* ms) {
  CMapService* view = dynamic_cast<CMapService*>(ms);
  const tq7Api::IString* label =
      view ? view->GetRoutesCollection()->GetLabel(view->GetRoutesCollection()->Count() - 1) : nullptr;
  return label ? Text(*label) : tq7PWString();
}

void CTQ7CommonUiMapOperations::SetRoute(tq7Api::IMapService* ms, const tq7Api::IRoute* route,
                                         const tq7PWString& name) {
  CMapService* view = dynamic_cast<CMapService*>(ms);
  if (!view) return;
  // Routes are compared by address, not by content. When the view already holds this one, its
  // collection and label stay untouched and the given name is not used. A null route skips the
  // search.
  tq7ApiImpl::CRoutesCollection& shown = *view->GetRoutesCollection();
  // (A route of the view's own is shown already.)
  for (int32 k = 0; route && k < shown.Count(); ++k)
    if (shown.GetAt(k) == route) return;
  // Clearing comes before the null test, so passing null is the way to empty the view.
  shown.Clear();
  if (!route) return;
  // The route as the view that shows it draws it (its colours and mode).
  tq7ApiImpl::TRouteDisplay look;
  // Searches the other active views for the same route object and copies its display settings. The
  // search does not stop at a match, so the last view showing it decides; with no match the
  // default look is used.
  CJSRServer* server = CStaticData::GetJSRServer();
  for (uint32 i = 0; server && i < server->GetMapServiceCount(); ++i) {
    CMapService* other = server->GetActiveMapServiceAt(i);
    if (!other || other == view) continue;
    tq7ApiImpl::CRoutesCollection& theirs = *other->GetRoutesCollection();
    for (int32 k = 0; k < theirs.Count(); ++k)
      if (theirs.GetAt(k) == route)
        if (const tq7ApiImpl::TRouteDisplay* d = theirs.GetDisplay(k)) look = *d;
  }
  // The label's text comes from the caller, while its value and colours come from the look found
  // above.
  const tq7ApiImpl::TStringImpl label(name.GetString());
  shown.AddRoute(*route, look.Color1, look.Color2, look.Color3, look.DisplayMode, look.LabelValue, &label,
                 look.LabelColor1, look.LabelColor2, look.LabelColor3);
}

bool CTQ7CommonUiMapOperations::ShowsRoutes(tq7Api::IMapService* ms) {
  CMapService* view = dynamic_cast<CMapService*>(ms);
  return view && view->GetRoutesCollection()->Count() > 0;
}

// An 800 by 480 area at (0, 0) with margins top 60, bottom 40, left 0 and right 100 becomes 700 by
// 380 at (0, 60). Top and bottom margins of 300 and 200 would leave a height of -20, so the whole
// area is returned.
tq7Api::TScreenRect CTQ7CommonUiMapOperations::FreeArea(CMapService* view) {
  tq7Api::TScreenRect area = ViewArea(view);
  int32 margins[4] = {0, 0, 0, 0};  // top, bottom, left, right
  CNavInstructionsOrganizer::GetMargins(margins);
  const int32 width = area.width - margins[2] - margins[3], height = area.height - margins[0] - margins[1];
  // (margins that leave nothing free are not taken)
  if (width <= 0 || height <= 0) return area;
  area.x += margins[2];
  area.y += margins[0];
  area.width = width;
  area.height = height;
  return area;
}

// True when the view has routes and the screens are either choosing a route or showing the route
// overview. HasInstance is asked before GetInstance, so the controller is fetched only if it
// exists.
bool CTQ7CommonUiMapOperations::RoutesFit(tq7Api::IMapService* ms) {
  if (!ShowsRoutes(ms) || !CNavInstructionsRenderer::HasInstance()) return false;
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  tq7Api::ITQ7CommonUiNavigation* navigation = controller->GetNavigation();
  return controller->IsInRouteChoiceMode() || (navigation && navigation->IsRouteOverviewShown());
}

// Does not ask whether the screens want the routes fitted; Refit checks that with RoutesFit first.
void CTQ7CommonUiMapOperations::FitRoutes(tq7Api::IMapService* ms) {
  CMapService* view = Engine(ms);
  if (!view || view->GetRoutesCollection()->Count() == 0) return;
  view->CenterOnRouteList(*view->GetRoutesCollection(), FreeArea(view), 1, nullptr, 0);
}

void CTQ7CommonUiMapOperations::Refit(tq7Api::IMapService* ms) {
  CMapService* view = Engine(ms);
  if (!view) return;
  // Routes take precedence: when they are to be fitted, the place of an open bubble is not
  // considered.
  if (RoutesFit(ms)) {
    FitRoutes(ms);
    return;
  }
  if (!CNavInstructionsRenderer::HasInstance()) return;
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  const std::vector<TStoredLandmark>& shown = controller->GetBubbleItems();
  // Only the first bubble item is kept in sight, and only while bubble 0 is shown.
  if (!controller->IsBubbleShown(0) || shown.empty()) return;
  const TStoredLandmark& place = shown.front();
  const tq7ApiImpl::TCoordinates at(place.latitude, place.longitude);
  const tq7Api::TScreenRect free = FreeArea(view);
  vec2i p;
  // A place already inside the free area leaves the map where it is. The right and bottom edges
  // are exclusive: with x 0 and width 700, 699 is inside and 700 is not.
  if (view->WorldToScreen(p, at) == 0 && p.x >= free.x && p.x < free.x + free.width && p.y >= free.y &&
      p.y < free.y + free.height)
    return;
  // Moves the place to the middle of the free area, not of the whole view, and keeps the zoom. A
  // rendering view gets the same mode 1 as AnimateTo, any other gets 0 as in CentreAt.
  view->SetCenter(at, view->GetZoomLevel(), vec2i(free.x + free.width / 2, free.y + free.height / 2),
                  view->IsRendering() ? 1 : 0, nullptr);
}

}  // namespace tq7CommonUi
