// The map service's content operations on routes and picks: the picked
// markers, traffic events, routes and route instruction as new objects the
// caller owns, highlighted landmarks, and the view fitted around one route
// or a list of routes (their boxes, or where two routes differ).
#include <cmath>
#include <cstdlib>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Managers/ViewState.h"
#include "Platform/Logger.h"

#include <cfloat>

namespace {

// A route's box in map units, normalised; false when the route has none.
bool RouteBox(const tq7Api::IRoute& route, recti& out) {
  // The all-zero test catches a route whose box converts without error but holds nothing. Taken as
  // real, it would stretch a union to the map's origin.
  tq7ApiImpl::TRectangleGeographicArea box;
  route.GetBoundingBox(box);
  return CMapService::BoxInMapUnits(box, out) && !(out.left == 0 && out.top == 0 && out.right == 0 && out.bottom == 0);
}

// A new list of what the info tool picked (none without a tool).
template <class TList, class TCopy>
int32 NewPickList(const CInfoToolMgr* tool, TList*& out, TCopy copy) {
  // Clearing out first means that without a tool the caller gets null along with -17. From the
  // assignment on, the list belongs to the caller even when the copy fails with -14, so it must be
  // deleted on that path too.
  out = nullptr;
  if (!tool) return -17;
  auto* list = new TList();
  if (!list) return -14;
  out = list;
  return (tool->*copy)(*list) ? 0 : -14;
}

}  // namespace

// The context is tested before the view state is read. Null means there is nothing to pick from or
// highlight in, so callers test the result before using it.
CInfoToolMgr* CMapService::AttachedInfoTool() const {
  return m_pContext && viewState ? viewState->infoTool : nullptr;
}

void CMapService::HighlightLandmarks(const tq7Api::IList<tq7Api::ILandmark>& landmarks, bool flag) {
  CInfoToolMgr* tool = AttachedInfoTool();
  if (!tool) return;
  // The tool is handed the engine's own landmark type, so the caller's landmarks are first copied
  // into a local list. Null entries are left out, which means the positions in the copy can differ
  // from those in the argument.
  tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> copies;
  for (int32 i = 0; i < landmarks.Count(); ++i)
    if (const tq7Api::ILandmark* landmark = landmarks.GetAt(i)) copies.Add(*landmark);
  CMapServiceScope scope(this);
  tool->SetHighlightedLandmarks(copies, flag ? 1 : 0);
  RequestRedraw(3);
}

void CMapService::HighlightMarkers(const tq7Api::IList<tq7Api::IMarkerWrapper>& markers, bool flag) {
  CInfoToolMgr* tool = AttachedInfoTool();
  if (!tool) return;
  CMapServiceScope scope(this);
  // Unlike the landmarks, the markers go to the tool as the caller's own list, with no conversion.
  tool->SetHighlightedObjects(markers, flag ? 1 : 0);
  RequestRedraw(3);
}

int32 CMapService::GetPickedMarkers(TMarkerList*& out) const {
  return NewPickList(AttachedInfoTool(), out, &CInfoToolMgr::GetMarkers);
}

int32 CMapService::GetPickedTrafficEvents(TTrafficEventList*& out) const {
  return NewPickList(AttachedInfoTool(), out, &CInfoToolMgr::GetTrafficEvents);
}

// Builds the list by hand rather than through NewPickList, because each picked route has to become
// a handle bound to the navigation service. The list is in out before the tool is looked up, so
// here -17 comes with an empty list that the caller still has to delete.
int32 CMapService::GetPickedRoutes(tq7Api::IList<tq7Api::IRoute>*& out) const {
  auto* list = new tq7ApiImpl::CListImpl<tq7Api::IRoute, tq7ApiImpl::CRouteImpl>();
  out = list;
  if (!list) return -14;
  const CInfoToolMgr* tool = AttachedInfoTool();
  if (!tool) return -17;
  CNavigationService* navigation = m_pSceneMgr ? m_pSceneMgr->GetNavigationService() : nullptr;
  const auto& picked = tool->Routes();
  for (int32 i = 0; i < picked.Count(); ++i) {
    const ::CRouteImpl* route = picked.GetAt(i);
    if (!route) continue;
    // A handle of the shown route the pick names (it holds the route),
    // with the picked point in map units and its route position.
    tq7ApiImpl::CRouteImpl handle(navigation, uint32(route->index));
    // The picked point is in units 32 times finer than the map's. Adding 16 before the shift
    // rounds to the nearest unit instead of down: 100 gives 116 >> 5 = 3, and 112 gives 128 >> 5 =
    // 4. A pick without a point leaves the handle's anchor and value untouched.
    if (route->hasPoint) {
      handle.SetBubbleAnchor((route->point.x + 16) >> 5, (route->point.y + 16) >> 5);
      handle.SetBubbleValue(route->position);
    }
    // The routes added before a failure stay in the list, which the caller still owns.
    if (list->Add(handle) != 0) return -14;
  }
  return 0;
}

// The new instruction is in out before the checks, so on -17 or -11 the caller owns one that was
// not filled in.
int32 CMapService::GetPickedRouteInstruction(tq7Api::IRouteInstruction*& out, const tq7Api::IRoute& route) const {
  auto* instruction = new tq7ApiImpl::CRouteInstructionImpl();
  out = instruction;
  if (!instruction) return -14;
  const CInfoToolMgr* tool = AttachedInfoTool();
  if (!tool) return -17;
  // Only a route of the navigation service can own the pick (no pick
  // names route -1).
  const auto* handle = dynamic_cast<const tq7ApiImpl::CRouteImpl*>(&route);
  if (!handle || handle->GetRouteIndex() == tq7ApiImpl::CRouteImpl::kNoRoute) return -11;
  ::CRouteInstructionImpl picked;
  if (tool->GetPickedInstruction(int32(handle->GetRouteIndex()), picked) != 0) return -11;
  // The result stores the navigation service with the route and instruction numbers, not the
  // instruction's data.
  instruction->Set(handle->GetNavService(), uint32(picked.route), uint32(picked.instruction));
  return 0;
}

void CMapService::CenterOnRoute(const tq7Api::IRoute& route, const tq7Api::TScreenRect& screenArea, int32 animation,
                                tq7Api::IProgressListener* listener) {
  recti box;
  // RouteBox may have written to the box before it failed, so it is reset. The call still goes on,
  // since the map is chosen from the route's waypoints and not from the rectangle.
  if (!RouteBox(route, box)) box = recti();
  CenterOnRoutes(box, route, screenArea, animation, listener);
}

// Mode 1 gives the area where neighbouring routes differ, and falls back to mode 0 when there is
// none. Mode 0 gives the union of the routes' boxes, and other modes an empty rectangle.
recti CMapService::RouteListRect(const tq7Api::IList<tq7Api::IRoute>& routes, int32 mode) const {
  recti result;
  if (mode == 1) {
    const CNavigationService* navigation = m_pSceneMgr ? m_pSceneMgr->GetNavigationService() : nullptr;
    bool missing = routes.Count() < 2 || !navigation;
    // Each route is compared with the next one only: three routes give the pairs 0-1 and 1-2,
    // never 0-2. One failing pair rejects the whole result, because a partial union would hide
    // some of the differences.
    for (int32 i = 0; !missing && i + 1 < routes.Count(); ++i) {
      const auto* a = dynamic_cast<const tq7ApiImpl::CRouteImpl*>(routes.GetAt(i));
      const auto* b = dynamic_cast<const tq7ApiImpl::CRouteImpl*>(routes.GetAt(i + 1));
      recti part;
      if (!a || !b || navigation->GetRouteDifferenceBounds(a->GetRouteIndex(), b->GetRouteIndex(), part) != 0) {
        missing = true;
        break;
      }
      result.Union(part);
    }
    if (missing) result = recti();
    // Both the width and the height must be non-zero. An area from 500 to 500 across has nothing
    // to fit a view to, so the full boxes are used instead.
    if (result.right - result.left != 0 && result.bottom - result.top != 0) return result;
    mode = 0;
  }
  if (mode != 0) return recti();
  // Drops what the mode 1 pass may have left, so the union starts empty.
  result = recti();
  for (int32 i = 0; i < routes.Count(); ++i) {
    recti box;
    if (const tq7Api::IRoute* route = routes.GetAt(i))
      if (RouteBox(*route, box)) result.Union(box);
  }
  return result;
}

void CMapService::CenterOnRouteList(const tq7Api::IList<tq7Api::IRoute>& routes,
                                    const tq7Api::TScreenRect& screenArea, int32 animation,
                                    tq7Api::IProgressListener* listener, int32 mode) {
  // Without a first route there is nothing to centre on.
  const tq7Api::IRoute* first = routes.GetAt(0);
  if (!first) return;
  // The first route alone decides which map is shown, through its waypoints. The others only widen
  // the rectangle.
  CenterOnRoutes(RouteListRect(routes, mode), *first, screenArea, animation, listener);
}

void CMapService::CenterOnRoutes(const recti& mapRect, const tq7Api::IRoute& route,
                                 const tq7Api::TScreenRect& screenArea, int32 animation,
                                 tq7Api::IProgressListener* listener) {
  if (!m_pContext || !m_pSceneMgr) return;
  CMapServiceScope scope(this);
  // Read once before the map is switched, so that starting the animation and notifying the
  // listener below rest on the same answer.
  const bool rendering = IsRendering();
  const auto* handle = dynamic_cast<const tq7ApiImpl::CRouteImpl*>(&route);
  CNavigationService* navigation = handle ? handle->GetNavService() : nullptr;
  tq7Api::ILandmarkList* waypoints = nullptr;
  route.GetWaypoints(waypoints);
  const uint32 mapId =
      navigation && waypoints ? navigation->GetMapForWaypoints(*waypoints) : uint32(CNavigationService::kNoWaypointMap);
  if (mapId == CNavigationService::kNoWaypointMap) {
    TQ7_LOG(TQ7_LOG_ERROR, "CMapService::CenterOnRoutes - unable to determine a map for waypoints list");
    // The sums are made in 64 bits because two large 32-bit edges could overflow. The rectangle's
    // centre is only the fallback for when there is no first waypoint.
    vec2i point(int32((int64(mapRect.left) + mapRect.right) / 2), int32((int64(mapRect.top) + mapRect.bottom) / 2));
    if (const tq7Api::ILandmark* start = waypoints ? waypoints->GetAt(0) : nullptr) {
      const tq7Api::ICoordinates& at = start->GetQualifiedCoordinates().GetCoordinates();
      // Map units are degrees times 100000 with longitude as x, so longitude 4.5 becomes 450000.
      point = vec2i(int32(at.GetLongitude() * 100000.0), int32(at.GetLatitude() * 100000.0));
    }
    // Half the extent on each axis, of which the larger is passed on: a box from 100 to 500 across
    // and 0 to 200 down gives 200 and 100, so 200 is used.
    const int32 halfWidth = int32(std::llabs(int64(mapRect.right) - mapRect.left) / 2);
    const int32 halfHeight = int32(std::llabs(int64(mapRect.bottom) - mapRect.top) / 2);
    SetMapId(point, std::max(halfWidth, halfHeight));
  } else {
    SetMap(mapId);
  }
  // GetWaypoints leaves the list to this method. The start landmark points into it, so it can go
  // only after the map has been chosen.
  delete waypoints;
  if (animation != 0 && rendering)
    BeginAnimatedViewChange(listener);
  else
    StopMapAnimation();
  CMapController* mc = Controller();
  if (!mc) return;
  int32 corners[4];
  ToDeviceCorners(screenArea, corners, false);
  recti screen(corners[0], corners[1], corners[2], corners[3], true);
  const IEngineRenderer* renderer = m_pEngine ? m_pEngine->GetRenderer() : nullptr;
  // The margin follows the screen density, or a factor of 1.0 without a renderer, and is taken off
  // all four sides to keep the route clear of the edges.
  const int32 margin = RouteMargin(renderer ? renderer->GetDensityFactor() : 1.0);
  screen.left += margin;
  screen.top += margin;
  screen.right -= margin;
  screen.bottom -= margin;
  // The camera fits a rectangle at once: an animated call hears its end
  // on the next tick too.
  mc->CenterOnRect(mapRect, screen, FLT_MAX);
  // The camera is at its place: the layers of its altitude are shown.
  ShowLayersOfCameraAltitude();
  m_pSceneMgr->SetRedrawFlags(3);
  if (animation != 0 && rendering) NotifyProgressListener(0, 0);
}
