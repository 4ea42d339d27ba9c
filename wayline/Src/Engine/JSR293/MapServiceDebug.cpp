// The map service's debug interface: the routing engine's data of the link
// at the view centre, the camera of the camera view, empty route traffic
// event lists, the sensor position and the distances of a point along a
// shown route.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Gps/GpsSys.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/Traffic/RouteTraffic.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Platform/Startup/StaticData.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace {

// A text into an area of kTextUnits: at most kTextUnits - 1 units and the
// terminator.
void CopyText(char16_t* out, const tq7PWString& text) {
  const uint32 n = std::min<uint32>(text.GetLength(), tq7Api::TLinkDebugRecord::kTextUnits - 1);
  for (uint32 i = 0; i < n; ++i) out[i] = char16_t(text.GetString()[i]);
  out[n] = 0;
}

// The cast to V sets the width of the count in the record, so a count wider than V is cut to it.
// The reference is assigned as it is.
template <class V, class P>
void CopyAttribute(tq7Api::TLinkDebugRecord::TAttribute<V>& out, const P& pattern) {
  out.value = V(pattern.nCount);
  out.extra = pattern.nReference;
}

// Copies the raw bytes of in, so the record's block has the memory layout of the engine's own
// structure. A structure that outgrows its block stops the build here. When the structure is
// smaller, the bytes after it keep what the block held before.
template <class T, size_t N>
void CopyBlock(uint8 (&out)[N], const T& in) {
  static_assert(sizeof(T) <= N, "the block holds the data");
  std::memcpy(out, &in, sizeof(T));
}

// Maps the engine's link data field by field onto the record. The record is an interface layout
// with neutral names, so the order of the indices is the contract with its readers: moving a value
// to another index changes what they read without any build error.
void FillRecord(tq7Api::TLinkDebugRecord& r, const TLinkDebugData& d) {
  CopyText(r.name, d.wszName);
  CopyText(r.secondName, d.wszAreaName);
  r.tileId = d.nTileId;
  r.linkIndex = d.nRouteOffset;
  r.geometry[0] = d.nDrawOffset;
  r.geometry[1] = d.nSecondRecord;
  r.geometry[2] = d.nNumPoints;
  r.geometry[3] = d.vFirstPoint.x;
  r.geometry[4] = d.vFirstPoint.y;
  r.geometry[5] = d.vLastPoint.x;
  r.geometry[6] = d.vLastPoint.y;
  r.geometry[7] = d.vMidPoint.x;
  r.geometry[8] = d.vMidPoint.y;
  CopyAttribute(r.attribute1, d.arrLanePatterns[0]);
  CopyAttribute(r.attribute2, d.arrLanePatterns[1]);
  CopyAttribute(r.attribute3, d.arrLaneFigures[0]);
  CopyAttribute(r.attribute4, d.arrLaneFigures[1]);
  r.firstTableCount = d.nLaneConCount;
  r.secondTableCount = d.nSignCount;
  // A count of 0xFFFF means that there is no table: the count is passed on, but no entry is
  // copied. Otherwise at most kEntries entries go over while secondTableCount keeps the full
  // count, so a reader has to limit its own loop to kEntries.
  if (d.nSignCount != 0xFFFF) {
    const uint32 n = std::min<uint32>(d.nSignCount, tq7Api::TLinkDebugRecord::kEntries);
    for (uint32 i = 0; i < n; ++i) {
      r.secondTable[i].value = d.arrSigns[i].nSignId;
      CopyText(r.secondTable[i].text, d.arrSigns[i].wszText);
    }
  }
  r.values[0] = d.nUFOffset;
  r.values[1] = d.nUFTile;
  r.values[2] = d.nRoutingValue;
  r.values[3] = d.nConnCount;
  CopyBlock(r.blockA, d.arrConns);
  CopyBlock(r.firstTable, d.arrLaneCons);
  r.halves[0] = d.nRoutingFlags;
  r.halves[1] = d.nLinkFlags;
  std::memcpy(r.bytes, d.arrClassBytes, 4);
  r.flag0 = d.arrCountBytes[0];
  CopyBlock(r.blockB, d.arrRefValues);
  CopyBlock(r.blockC, d.arrRefBytes);
  r.flags[0] = d.arrCountBytes[1];
  r.flags[1] = d.arrCountBytes[2];
  r.flags[2] = d.arrCountBytes[3];
  r.flags[3] = d.bExtByte2;
  r.flags[4] = d.bExtByte3;
  r.flags[5] = d.nDrawAttrByte;
}

}  // namespace

// The record is filled whether or not a link matches, and the return value tells the two cases
// apart. A match supplies the engine's data. Without one, the record carries the caller's tile id
// and, if that id decodes and a map is there, the middle of the tile.
bool CMapService::GetLinkDebugDetails(tq7Api::TLinkDebugRecord& record, int32, TTileId tileId, uint32 linkIndex) {
  TLinkDebugData data;
  // The point the view's centre shows ((0, 0) without a view).
  vec2i centre(0, 0);
  if (CMapController* mc = m_pEngine ? m_pEngine->GetMapController() : nullptr) mc->GetViewCentre(centre);
  CNavigationService* navigation = m_pSceneMgr ? m_pSceneMgr->GetNavigationService() : nullptr;
  const bool found = navigation && navigation->MatchLinkDebug(centre, data, tileId, linkIndex);
  CQTMapMgr* map = m_pSceneMgr ? m_pSceneMgr->GetCurrentMap() : nullptr;
  if (!found) {
    // The caller's tile and its centre (an id without a marker names no
    // tile: the matched point stays unset).
    data.nTileId = int32(tileId);
    uint32 column = 0, row = 0, level = 0;
    if (map && DecodeTileId(tileId, column, row, level)) {
      recti r;
      map->GetTileRect(column, row, level, r);
      // The middle is taken in whole map units: edges at 100 and 301 give 200.
      data.vMidPoint = vec2i((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
  }
  FillRecord(record, data);
  // -1 stands for an unknown number and stays when there is no tile, no map or no node. Otherwise
  // the number is the tile's base plus the index in the tile: base 5000 and index 12 give 5012.
  record.globalLinkNumber = -1;
  if (record.tileId != -1 && map) {
    // The tile's first link in the map's numbering when its header is read.
    if (CQTreeNode* node = map->GetNode(uint32(record.tileId), false, false))
      record.globalLinkNumber = int32(node->m_linkBase) + record.linkIndex;
  }
  return found;
}

// The world map and the current map each flip their own state. The redraw is requested even
// without a scene.
void CMapService::ToggleDebugDrawing() {
  if (m_pSceneMgr) {
    m_pSceneMgr->GetWorldMap().ToggleDebugDrawing();
    if (CQTMapMgr* map = m_pSceneMgr->GetCurrentMap()) map->ToggleDebugDrawing();
  }
  // What the map draws changed: a rendering view draws it in its next frame.
  RequestRedraw(3);
  ForceRedraw();
}

uint32 CMapService::GetSatelliteMemoryUsage() {
  if (!m_pSceneMgr || !m_pSceneMgr->GetWorldMap().satellite) return 0;
  return m_pSceneMgr->GetWorldMap().satellite->GetMemoryUsed();
}

void CMapService::SetTripTourLogging(int32 state) {
  CNavigationService* navigation = m_pSceneMgr ? m_pSceneMgr->GetNavigationService() : nullptr;
  // 0 starts the fly-over's log (it opens its file when it next flies).
  if (navigation && state == 0) navigation->GetTripTour().SetLogEnabled(true);
}

// Each output pointer may be null and is then skipped. Without a context nothing is written, so
// the caller's variables keep their values.
void CMapService::GetFollowCarCamera(uint8* arMode, uint8* flag, double* first, float* second, double* third,
                                     double* fourth) {
  if (!m_pContext) return;
  CMapServiceScope scope(this);
  // The augmented reality state comes from the service registered in the static data, which need
  // not be this object. The remaining values are this object's own, as SetFollowCarCamera stored
  // them.
  CMapService* current = CStaticData::Exists() ? CStaticData::GetMapService() : nullptr;
  if (arMode) *arMode = current && current->IsAugmentedRealityMode() ? 1 : 0;
  if (flag) *flag = m_followCamera.flag ? 1 : 0;
  if (first) *first = m_followCamera.first;
  if (second) *second = m_followCamera.second;
  if (third) *third = m_followCamera.third;
  if (fourth) *fourth = m_followCamera.fourth;
}

// Only stores the values for GetFollowCarCamera to hand back; no redraw is requested here. Without
// a context the call is dropped and the earlier values stay.
void CMapService::SetFollowCarCamera(bool flag, double first, float second, double third, double fourth) {
  if (!m_pContext) return;
  CMapServiceScope scope(this);
  m_followCamera.flag = flag;
  m_followCamera.first = first;
  m_followCamera.second = second;
  m_followCamera.third = third;
  m_followCamera.fourth = fourth;
}

void CMapService::SetCameraHeight(float metres) {
  if (!m_pContext) return;
  CMapServiceScope scope(this);
  if (CMapController* mc = Controller()) mc->SetFollowHeight(metres);
}

// 0 is also the answer when there is no context or controller, so a caller cannot tell that case
// from a height of 0.
float CMapService::GetCameraHeight() {
  if (!m_pContext) return 0;
  CMapServiceScope scope(this);
  CMapController* mc = Controller();
  return mc ? mc->GetFollowHeight() : 0.f;
}

void CMapService::SetAutomaticFieldOfView(bool on) {
  if (!m_pContext) return;
  CMapServiceScope scope(this);
  if (CMapController* mc = Controller()) mc->SetAutomaticCameraAngle(on);
}

// Without a context or a controller the answer is true, so automatic is what a caller sees until a
// view can say otherwise.
bool CMapService::IsAutomaticFieldOfView() const {
  if (!m_pContext) return true;
  CMapController* mc = Controller();
  return mc ? mc->IsAutomaticCameraAngle() : true;
}

// Both angles are written only when the result is true; on false they keep the caller's values.
bool CMapService::GetFieldOfViewAngles(float& horizontal, float& vertical) const {
  if (!m_pContext) return false;
  CMapController* mc = Controller();
  if (!mc) return false;
  horizontal = mc->GetCameraHorizontalAngle();
  vertical = mc->GetCameraVerticalAngle();
  return true;
}

void CMapService::SetFieldOfView(float horizontal, float vertical) {
  if (!m_pContext) return;
  CMapServiceScope scope(this);
  if (CMapController* mc = Controller()) mc->SetCameraAngles(horizontal, vertical);
}

float CMapService::GetHorizontalFieldOfView() {
  if (!m_pContext) return 0;
  CMapServiceScope scope(this);
  CMapController* mc = Controller();
  if (!mc) return 0;
  // A forced angle counts only from 1 upwards; a smaller one is treated as not set.
  if (mc->GetForcedFovAngle() >= 1.0f) return mc->GetForcedFovAngle();
  return FrustumValue(0) + FrustumValue(1);
}

// Takes four extents measured outwards from the view's axis, in the order up, down, left, right
// that FrustumValue uses for 0 to 3. The screen size is passed on unchanged, so only the window
// moves.
void CMapService::SetCameraFrustum(float a, float b, float c, float d) {
  if (!m_pContext) return;
  CMapServiceScope scope(this);
  CMapController* mc = Controller();
  if (!mc) return;
  // The window as a rectangle: left -c, top -a, right d, bottom b.
  const float window[4] = {-c, -a, d, b};
  const C3DCamera& camera = mc->GetCamera();
  mc->SetViewport(camera.GetScreenWidth(), camera.GetScreenHeight(), window);
}

// Any index other than 0, 1 and 2 reads the right extent. The result is 0 without a context, a
// controller or a frustum.
float CMapService::FrustumValue(int32 which) {
  CMapController* mc = m_pContext ? Controller() : nullptr;
  const CViewFrustum* f = mc ? mc->GetCamera().GetFrustum() : nullptr;
  if (!f) return 0;
  switch (which) {
    case 0:
      return f->GetUp();
    case 1:
      return f->GetDown();
    case 2:
      return f->GetLeft();
    default:
      return f->GetRight();
  }
}

// The new list belongs to the caller, who gives it back through ReleaseRouteTrafficEventList. A
// null argument gives -15.
int32 CMapService::CreateRouteTrafficEventList(tq7Api::IList<tq7Api::IRouteTrafficEvent>** list) {
  if (!list) return -15;
  TRouteInstance::TTrafficEvents* made = new TRouteInstance::TTrafficEvents();
  *list = made;
  return made ? 0 : -14;
}

void CMapService::ReleaseRouteTrafficEventList(tq7Api::IList<tq7Api::IRouteTrafficEvent>** list) {
  // A null argument and an empty pointer are both accepted. The caller's pointer is not reset, so
  // it must not be used as a sign that the list still exists.
  if (list && *list) (*list)->Release();
}

// Without an engine the position is left as the caller passed it.
void CMapService::GetSensorPosition(tq7Api::ICoordinates& position) {
  if (!m_pEngine) return;
  const TQ7::TAdvancedLocation& l = m_pEngine->GetSensorSys().GetLocation();
  position.SetLatitude(l.latitude);
  position.SetLongitude(l.longitude);
}

// Two screen pixels in map units, but at least 5, so that a point can still hit a route when
// zoomed in closely. At 4.2 units per pixel the result is 8; at 2.0 it is 5, as it is without a
// controller.
int32 CMapService::GetRoutePickTolerance() const {
  CMapController* mc = m_pContext ? Controller() : nullptr;
  const double units = mc ? mc->GetMapUnitsPerPixel() : 0.0;
  return std::max(int32(2.0 * units), 5);
}

// Finds the shown route next to the position, then the link on it, and splits that link at the
// nearest point to get both distances. Either output may be null. On a false result fromStart is
// untouched, while toEnd may already hold the distance from the link's far end.
bool CMapService::GetRouteDistancesAt(const tq7Api::ICoordinates& position, int32* toEnd, int32* fromStart) {
  tq7ApiImpl::CRoutesCollection& routes = m_DisplayedRoutes;
  if (routes.Count() == 0) return false;
  CNavigationService* navigation = m_pSceneMgr ? m_pSceneMgr->GetNavigationService() : nullptr;
  if (!navigation) return false;
  // Map units are 1/100000 degree with longitude as x: longitude 8.5 becomes 850000. The cast
  // drops the rest towards zero.
  const vec2i p(int32(position.GetLongitude() * 100000.0), int32(position.GetLatitude() * 100000.0));
  const int32 tolerance = GetRoutePickTolerance();
  // The nearest shown route within the tolerance, the later one on ties.
  uint32 best = CNavigationService::kNoRoute;
  // The search starts with the tolerance as the distance to beat, and the comparison is strict, so
  // a route exactly at the tolerance is not picked.
  int32 bestDistance = tolerance, bestElement = -1;
  for (int32 i = routes.Count() - 1; i >= 0; --i) {
    const tq7ApiImpl::CRouteImpl* route = dynamic_cast<const tq7ApiImpl::CRouteImpl*>(routes.GetAt(i));
    // The collection's position is not the route's index in the navigation service, so the index
    // is taken from the route itself. Entries of another type or without drawing data are passed
    // over.
    CRouteDrawingData* drawing = route ? navigation->GetRoute(route->GetRouteIndex()) : nullptr;
    if (!drawing) continue;
    int32 element = -1;
    const int32 d = drawing->GetDistanceToPoint(p, element);
    if (d >= 0 && d < bestDistance) {
      bestDistance = d;
      bestElement = element;
      best = route->GetRouteIndex();
    }
  }
  if (best == CNavigationService::kNoRoute) return false;
  CRoutingEngine* engine = navigation->GetRouteInstanceData(best);
  CRouteDrawingData* drawing = navigation->GetRoute(best);
  if (!engine || !drawing) return false;
  // Path elements run from the destination (element 0) to the start.
  uint32 remaining = bestElement == 0 ? 0u : GetPathElementDistanceToDestination(engine, drawing, bestElement - 1);
  if (toEnd) *toEnd = int32(remaining);
  uint32 count = 0;
  int32 flags = 0;
  const vec2i* points = drawing->GetRouteLinkPoints(bestElement, count, flags);
  if (!points) return false;
  vec2i nearest;
  int32 segment = 0;
  tq7PGeometry2D::FindNearestPointOnPolyline(nearest, points, int32(count), p, &segment, false);
  uint64 before = 0, total = 0;
  for (uint32 s = 1; s < count; ++s) {
    const uint32 length = uint32(tq7PGeometry2D::Distance(points[s - 1], points[s]));
    // Counts the whole segments ahead of the one that holds the nearest point: for segment 2 these
    // are segments 0 and 1.
    if (int32(s) - 1 < segment) before += length;
    total += length;
  }
  // The distance from the link's first point to the nearest point, measured along the line. The
  // lower bound of 0 keeps a negative segment from becoming an index.
  const uint64 p0 = before + uint64(tq7PGeometry2D::Distance(points[std::max(segment, 0)], nearest));
  const bool against = (engine->GetPathLinkArray()[uint32(bestElement)].m_nLinkFlags & ePathLinkAgainst) != 0;
  // A link without length adds nothing (no division by its length).
  const uint64 along = total == 0 ? 0 : (against ? p0 : total - std::min(p0, total));
  // Scales the drawn part to the link's own length: with total 200, p0 50 and a length of 100, a
  // forward link adds 150 * 100 / 200 = 75 and one driven against its points adds 25. The product
  // is formed in 64 bits before the division.
  if (total != 0) remaining += uint32(along * drawing->GetPathElementLength(bestElement) / total);
  if (toEnd) *toEnd = int32(remaining);
  if (fromStart) *fromStart = int32(navigation->GetRemainingDistance(best)) - int32(remaining);
  return true;
}
