// The picture of the guided route for the application: the snapshot
// renderer of the followed route's drawing, its preferences and the draw
// into the application's surface.
#include "Engine/JSR293/NavigationService.h"
#include "Engine/JSR293/NavigationServiceCalls.h"
#include "Engine/MapRes/RouteSnapshot.h"
#include "Platform/Periphery/RouteInstances.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

namespace {

// The renderer of the route guidance follows; null without one.
CRouteSnapshot* FollowedSnapshot() {
  // The renderer is looked up again for each request and is not owned here. It belongs to the
  // drawing of the route that guidance follows at that moment, so the pointer should not be kept
  // between calls.
  CSceneMgr* scene = navservice::Scene();
  CRouteDrawingData* drawing = scene ? scene->GetNavigationSys().GetRouteDrawingData() : nullptr;
  return drawing ? drawing->GetSnapshot() : nullptr;
}

// A getter's answer: the followed route's renderer, or a new renderer's
// defaults.
template <typename F>
int Read(F get) {
  // The getters capture the caller's output variables by reference, so the values are copied out
  // before the temporary renderer is destroyed.
  if (CRouteSnapshot* s = FollowedSnapshot()) return get(*s);
  CRouteSnapshot defaults(nullptr);
  return get(defaults);
}

// Without a followed route the value is dropped and 0 is still returned. A setting made before
// guidance starts is thus not remembered, and a getter called then reports the defaults.
template <typename F>
int Write(F set) {
  if (CRouteSnapshot* s = FollowedSnapshot()) set(*s);
  return 0;
}

}  // namespace

// Returns 0 whether or not anything was drawn, so the result does not tell the application that a
// route was there.
int CNavigationService::DrawRouteSnapshot(tq7Api::IRenderContext& target) {
  CRouteSnapshot* snapshot = FollowedSnapshot();
  // There is no early return after the lock, so Unlock runs even when the snapshot, the pixels or
  // the area is missing. The surface is written as 16-bit pixels.
  void* pixels = target.Lock();
  const int32* area = target.GetDrawingArea();
  int width = 0, height = 0, unused = 0;
  target.GetSize(width, unused);
  target.GetSize(unused, height);
  // The renderer keeps to the target's pixels whatever the area says.
  if (snapshot && pixels && area)
    snapshot->Draw(static_cast<uint16*>(pixels), area[0], area[1], area[2], area[3], width, height);
  target.Unlock();
  return 0;
}

int CNavigationService::SetSnapshotLineWidth(int32 width) {
  return Write([&](CRouteSnapshot& s) { s.SetLineWidth(width); });
}
int CNavigationService::GetSnapshotLineWidth(int32& width) {
  return Read([&](CRouteSnapshot& s) { return s.GetLineWidth(width); });
}
// The border of the public interface is the renderer's outline, here and in the getter.
int CNavigationService::SetSnapshotBorderWidth(int32 width) {
  return Write([&](CRouteSnapshot& s) { s.SetOutlineWidth(width); });
}
int CNavigationService::GetSnapshotBorderWidth(int32& width) {
  return Read([&](CRouteSnapshot& s) { return s.GetOutlineWidth(width); });
}
int CNavigationService::SetSnapshotRouteColors(uint32 lineColor, uint32 borderColor) {
  return Write([&](CRouteSnapshot& s) { s.SetRouteColours(lineColor, borderColor); });
}
int CNavigationService::GetSnapshotRouteColors(uint32& lineColor, uint32& borderColor) {
  return Read([&](CRouteSnapshot& s) { return s.GetRouteColours(lineColor, borderColor); });
}
int CNavigationService::SetSnapshotTrackColors(uint32 lineColor, uint32 borderColor) {
  return Write([&](CRouteSnapshot& s) { s.SetTrackColours(lineColor, borderColor); });
}
int CNavigationService::GetSnapshotTrackColors(uint32& lineColor, uint32& borderColor) {
  return Read([&](CRouteSnapshot& s) { return s.GetTrackColours(lineColor, borderColor); });
}
int CNavigationService::SetSnapshotBackground(bool transparent, uint32 color) {
  return Write([&](CRouteSnapshot& s) { s.SetBackground(transparent, color); });
}
int CNavigationService::GetSnapshotBackground(bool& transparent, uint32& color) {
  return Read([&](CRouteSnapshot& s) { return s.GetBackground(transparent, color); });
}

// The listener is fetched when the update arrives, not when UpdateRoute hands over the relay. One
// that was replaced or cleared in between is therefore handled correctly.
void CNavigationService::CRouteUpdateRelay::RouteUpdated() {
  tq7Api::INavigationListener* l = m_pOwner->GetNavigationListener();
  if (!l) return;
  navservice::TCallOut call;
  l->RouteUpdated();
}

// Engines without a table entry or a drawing are ignored. The drawing is updated for every kind;
// the GPS waypoint is moved only for kinds other than 3 and only when the path has links.
void CNavigationService::UpdateRoute(CRoutingEngine* engine, int32 kind) {
  const uint32 id = m_pRouteInstances && engine ? m_pRouteInstances->FindByEngine(engine) : kNoRoute;
  CRouteDrawingData* drawing = id != kNoRoute ? GetRoute(id) : nullptr;
  if (!drawing) return;
  drawing->UpdateRouteDrawing(kind, m_pNavigationListener ? &m_routeUpdateRelay : nullptr);
  if (kind == 3 || engine->GetPathLinkSize() == 0) return;
  CSSWaypoints* list = engine->GetWaypoints();
  TWayPoint* current = list ? list->GetGPSWaypoint() : nullptr;
  if (!current) return;
  // The path array runs from the destination back to the start, so the last element is the first
  // link to drive: with 120 links it is index 119.
  const TLinkPathData& first = engine->GetPathLinkArray()[uint32(engine->GetPathLinkSize() - 1)];
  current->m_nLinkId = first.m_nLinkOffset;
  current->m_nLinkTileId = first.m_nTileID;
  // Both ids have to be in the waypoint before the list is told to update it.
  list->UpdateGPSWaypoint(true);
}

// Answers whether AppendDrivenTrack would have anywhere to put a position: the track is kept by
// the snapshot renderer of the route's drawing.
bool CNavigationService::HasDrivenTrackRecorder(uint32 route) const {
  const CRouteDrawingData* drawing = GetRoute(route);
  return drawing && drawing->GetSnapshot();
}

// The range test is written as a negated "inside" so that NaN is rejected too, since each
// comparison with NaN is false. Without a drawing or renderer the position is dropped silently.
void CNavigationService::AppendDrivenTrack(uint32 route, double latitude, double longitude) {
  // A position guidance does not know yet is no point of the track. (The
  // degrees go on as they are: map units turned back into degrees would
  // truncate to the unit below for some positions.)
  if (!(longitude >= -180.0 && longitude <= 180.0 && latitude >= -90.0 && latitude <= 90.0)) return;
  if (CRouteDrawingData* drawing = GetRoute(route))
    if (CRouteSnapshot* snapshot = drawing->GetSnapshot()) snapshot->AddTrackPosition(latitude, longitude);
}

// Moves the vehicle mark on one route's drawing, or removes the link from it by passing -1 when
// guidance is not following this route.
void CNavigationService::SetRouteDrawingLink(uint32 route, int32 link, int32 segment) {
  CRouteDrawingData* drawing = GetRoute(route);
  CSceneMgr* scene = navservice::Scene();
  if (!drawing || !scene) return;
  CNavigationSys& nav = scene->GetNavigationSys();
  // The link has to lie inside the drawing's own path: with 50 links, 49 is accepted and 50 counts
  // as not following. A drawing without links has size 0 and so accepts none.
  const bool following = nav.IsNavigationActive() && nav.GetRouteIndex() == route && link >= 0 &&
                         link < int32(drawing->GetPathLinks() ? drawing->GetPathLinks()->size() : 0);
  vec2i position(0, 0);
  if (following) nav.GetCurrentPosition(&position);
  // A negative segment on a valid link falls back to segment 0. When not following, the position
  // stays (0, 0) and goes with link -1.
  drawing->SetVehicle(following ? link : -1, following && segment >= 0 ? segment : 0, position);
}
