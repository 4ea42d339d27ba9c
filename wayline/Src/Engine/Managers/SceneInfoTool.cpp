// What the scene gives its info tool from the map data: the points of
// interest of the current map's visible tiles, the map nodes behind point
// labels, the addresses at the map centre, the current position, the info
// bubble and the selection-changed notification.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <MapServiceApi.h>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/IScreenOverlays.h"
#include "Engine/JSR293/LandmarkTexts.h"
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/Managers/MapNodeLayers.h"
#include "Engine/Managers/OverlayLabel.h"
#include "Engine/Managers/RenderStyleMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/MapRes/Link.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/MapRes/RouteLabel.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/Periphery/ApiList.h"
#include "SearchSys/inc/Routing/PathArrays.h"
#include "Platform/TQ7Platform.h"

namespace {

// The point-of-interest node types of the map's tiles.
enum : uint32 { kFirstPoiType = 11, kLastPoiType = 13 };

// All four edges count as inside, so a rectangle of zero size still holds the one point it lies
// on.
bool Inside(const recti& r, const vec2i& p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

// The kind of a point of interest in words: its category's name (categories
// below 81) and the name of its value (values 1 to 52) after a space.
tq7PWString PoiKindText(CSceneMgr& scene, const CNodData& node) {
  tq7PWString text;
  auto append = [&](uint32 id) {
    const wchar* s = scene.GetUIString(id);
    if (s) text.Append(s);
  };
  // Category 0 reads string 197 and category 80 reads string 277; higher categories add no text.
  if (node.category < 81) append(197u + node.category);
  // The cast to uint8 turns a value of 0 into 255, so one comparison rejects both 0 and anything
  // above 52. Value 1 reads string 74 and value 52 reads string 125.
  if (uint8(node.value - 1) < 52) {
    text.Append(u" ");
    append(73u + node.value);
  }
  return text;
}

// The landmark of a map point with the map-POI store and the icon name that
// names its node type for the pick's icon size. The point's kind in words
// names a point without a name of its own and describes one with a name.
void MakePoiLandmark(CJSRLandmark& landmark, const CNodData& node, uint32 type, CQTMapMgr& map, CSceneMgr& scene) {
  // The fill comes first because the test below looks at the name it may have set, which decides
  // whether the kind becomes the name or the description.
  CMapService::FillLandmarkFromPoint(landmark, node, map);
  const tq7PWString kind = PoiKindText(scene, node);
  if (!kind.IsEmpty()) {
    if (landmark.GetName().GetLength() == 0)
      landmark.SetName(kind.GetString());
    else
      landmark.SetDescription(kind.GetString());
  }
  // GetRegistryAnswer gives 1 for this store id and 0 for others, so landmarks made here are the
  // ones it accepts.
  landmark.SetStoreId(CLandmarkStoreMgr::kMapPoiId);
  landmark.poiType = node.category;
  char name[40];
  // Type 11 gives "TQ7IFT__11__0__". Even a ten-digit type needs only 23 characters and the
  // terminator, so the 40-character buffer cannot cut the name.
  std::snprintf(name, sizeof name, "TQ7IFT__%u__%d__", type, 0);
  tq7PWString icon(name);
  landmark.SetIconFile(icon.GetString());
}

}  // namespace

int32 CSceneMgr::TInfoToolHost::GetDeviceKind() { return int32(tq7Platform::GetAppVariant() & 0xFFFF); }

// The map's points of interest at a tap: the nearest drawn point inside the
// pick rectangle is the main result and comes first; then every point of a
// shown category in the search square, the pick rectangle grown by half its
// size on each side. Without a main result nothing is listed.
int32 CSceneMgr::TInfoToolHost::CollectMapPois(const vec2i& pointWorld, const recti& searchArea, const recti& pickRect,
                                               CInfoToolMgr& tool, tq7std::vector<const TLabelItemBase*>& used) {
  // Returns 0 without a map or map service and when the tool refuses a landmark; otherwise returns
  // 1, also when nothing was found. The labels that stand for listed points are added to used.
  CQTMapMgr* map = m_pScene->GetCurrentMap();
  if (!map || !m_pScene->GetCurrentMapService()) return 0;
  const CMapScene& shown = m_pScene->GetMapScene();
  const int32 halfW = (pickRect.right - pickRect.left) / 2, halfH = (pickRect.bottom - pickRect.top) / 2;
  // A pick rectangle from 100 to 140 has a half width of 20, so the square runs from 80 to 160,
  // twice the width around the same centre.
  const recti square(pickRect.left - halfW, pickRect.top - halfH, pickRect.right + halfW, pickRect.bottom + halfH);
  struct TFound {
    const CNodData* node;
    uint32 type;
  };
  std::vector<TFound> inSquare;
  const CNodData* main = nullptr;
  uint32 mainType = 0;
  int64 mainDistance = 0;
  for (CQTreeNode* tile : map->GetVisibleTiles()) {
    CNodTileData* nodes = tile ? tile->GetNodes() : nullptr;
    if (!nodes) continue;
    // The tile's rectangle is copied because the intersection below works on the object itself.
    // Tiles that miss the search area are skipped with all their points.
    recti area = tile->GetRect();
    if (!area.Intersect(searchArea)) continue;
    for (uint32 type = kFirstPoiType; type <= kLastPoiType; ++type) {
      uint32 group = 0, layer = 0;
      // A type without a label layer cannot supply the main result, but its points can still be
      // listed from the square.
      const bool hasLayer = TQ7MapNodeLayer(type, group, layer, 0) == 1;
      const CNodData* list = nodes->GetNodes(type);
      for (uint32 i = 0; list && i < nodes->GetNodeCount(type); ++i) {
        const CNodData& node = list[i];
        // The category test comes before both uses, so a hidden category yields neither a main
        // result nor a listed point.
        if (!shown.IsPoiCategoryVisible(node.category)) continue;
        // Nodes store map units; the tap and the rectangles use world units, which are 32 times
        // finer.
        const vec2i at(node.x * 32, node.y * 32);
        if (Inside(square, at)) inSquare.push_back(TFound{&node, type});
        // Being listed takes only a shown category and a place in the square, while the main
        // result must also have a layer, carry the visible flag and lie in the pick rectangle.
        if (!hasLayer || !(node.flags & kNF_Visible) || !Inside(pickRect, at)) continue;
        // The squares are formed in 64 bits because a difference above 46340 would already
        // overflow 32 bits. The root is not needed, as only the order of distances matters.
        const int64 dx = int64(at.x) - pointWorld.x, dy = int64(at.y) - pointWorld.y;
        const int64 d = dx * dx + dy * dy;
        // The strict comparison keeps the first point found when two are equally near.
        if (!main || d < mainDistance) main = &node, mainType = type, mainDistance = d;
      }
    }
  }
  // Finding no main point is a normal outcome, hence 1 and not 0, and the points gathered in the
  // square are dropped.
  if (!main) return 1;
  std::vector<TFound> listed{TFound{main, mainType}};
  // The main point normally lies in the square as well, so it is skipped by address here to keep
  // it from being listed twice.
  for (const TFound& f : inSquare)
    if (f.node != main) listed.push_back(f);
  CLabelMgr* labels = m_pScene->m_pLabelMgr;
  for (const TFound& f : listed) {
    CJSRLandmark landmark;
    MakePoiLandmark(landmark, *f.node, f.type, *map, *m_pScene);
    // A refusal ends the listing at once; landmarks added before it stay with the tool.
    if (!tool.AddLandmark(landmark)) return 0;
    // Labels are matched by the address of their node, and every label that shows the node is
    // added, not just the first.
    if (labels)
      for (TLabelItemBase* l : labels->GetLabels())
        if (l && l->GetMapObject() == f.node) used.push_back(l);
  }
  return 1;
}

int32 CSceneMgr::TInfoToolHost::GetRegistryAnswer(int32 storeId) {
  return storeId == CLandmarkStoreMgr::kMapPoiId ? 1 : 0;
}

float CSceneMgr::TInfoToolHost::GetLongitudeScale() {
  C3DCamera* camera = m_pScene->GetCamera();
  return camera ? camera->GetLongitudeScale() : 1.0f;
}

bool CSceneMgr::TInfoToolHost::GetNodeLandmark(const TLabelItemBase& label, CJSRLandmark& out) {
  TLabelNode* node = const_cast<TLabelItemBase&>(label).AsNode();
  CQTMapMgr* map = m_pScene->GetCurrentMap();
  // The label's map must be the current one, since the node's texts are read through that map. On
  // any false return the landmark is left as it was.
  if (!node || !node->m_pNode || !map || int32(map->GetMapId()) != label.m_nMapId) return false;
  uint32 group = 0, layer = 0;
  const uint32 type = uint32(label.m_nSubType);
  if (TQ7MapNodeLayer(type, group, layer, 0) != 1) return false;
  MakePoiLandmark(out, *node->m_pNode, type, *map, *m_pScene);
  return true;
}

// The marker of an overlay label whose icon is a marker overlay's icon.
bool CSceneMgr::TInfoToolHost::GetLabelMarker(const TLabelItemBase& label, CMarkerOverlayWrapper& out) {
  const TOverlayLabel* overlay = dynamic_cast<const TOverlayLabel*>(&label);
  // The cast of an empty icon pointer also gives null, so a label without an icon takes the same
  // way out as one with another kind of icon.
  if (!overlay || !dynamic_cast<const CMarkerOverlayIcon*>(overlay->GetIcon().get())) return false;
  out = CMarkerOverlayWrapper(overlay->GetIcon().StaticCast<CMarkerOverlayIcon>());
  return true;
}

bool CSceneMgr::TInfoToolHost::CanPickStreet() {
  CQTMapMgr* map = m_pScene->GetCurrentMap();
  const int32 read = m_pScene->GetNavigationSys().GetEngineMapId();
  // Streets can be picked only in the navigation view and only while the navigation system reads
  // the very map being shown; -1 means it reads none.
  if (!m_pScene->IsNavigationView() || !map || read == -1 || int32(map->GetMapId()) != read) return false;
  const vec2i c = GetMapCentre();
  // Adding 16 before the shift rounds world units to the nearest map unit: 47 gives 1 and 48 gives
  // 2. A plain shift would always round down.
  return map->IsPositionOnMap(vec2i((c.x + 16) >> 5, (c.y + 16) >> 5));
}

bool CSceneMgr::TInfoToolHost::FindNearestLink(const vec2i& centreMap, int32 radius, TStreetHit& hit) {
  CQTMapMgr* map = m_pScene->GetCurrentMap();
  if (!map || radius <= 0) return false;
  // The caller gives centre and radius in map units, while the search takes both in world units,
  // so both are multiplied by 32.
  const vec2i centre = centreMap * 32;
  CLink* link = nullptr;
  int32 distance = 0;
  uint8 roadClass = 0;
  vec2i foot;
  uint16 segment = 0;
  CQTreeNode* tile = nullptr;
  map->FindNearestLink(centre, uint32(radius) * 32, &link, &distance, &roadClass, &foot, &segment, &tile);
  // The hit is written only after this test, so a failed search leaves it unchanged.
  if (!link) return false;
  hit.link = link;
  hit.foot = foot;
  hit.segment = segment;
  hit.distance = distance;
  hit.roadClass = roadClass;
  CRoaTileData* roads = tile ? tile->GetRoads() : nullptr;
  // Names can be filled only from the roads of the link's own tile; without them the hit still
  // carries the link, foot point and distance. Empty names are passed over.
  if (roads && link->FillValidNames(roads))
    if (const TLinkNameList* names = link->GetNames())
      for (uint32 i = 0; i < names->count; ++i)
        if (names->items[i].text && names->items[i].text[0]) hit.names.push_back(tq7PWString(names->items[i].text));
  // the names of the link's administrative area, as the address fields a
  // landmark of a matched place gets
  if (roads && link->m_adminOffset != CLink::kNone) {
    CBaseWaypoint area;
    uint16 levels = 0x1F;
    CJSRLandmark named;
    // The order matters: the first call fills the waypoint that the second turns into a landmark.
    // Only when both succeed are the fields copied and hasCity set.
    if (map->GetAdminAreaName(link->m_adminOffset, roads->GetStringTileId(), area, levels) &&
        FillLandmarkFromWaypoint(named, area, false)) {
      for (uint32 f = 0; f < tq7Api::IAddressInfo::kFieldCount; ++f)
        hit.cityFields[f] = tq7PWString(named.GetAddressInfo().GetField(f).GetBuffer());
      hit.hasCity = 1;
    }
  }
  int32 side = 0;
  // The foot point is in world units and is rounded back to map units, to match centreMap in the
  // house-number lookup.
  const vec2i footMap((foot.x + 16) >> 5, (foot.y + 16) >> 5);
  if (!roads || !link->GetLinkHouseNo(roads, centreMap, footMap, segment, hit.houseNumber, sizeof hit.houseNumber, side))
    hit.houseNumber[0] = 0;
  // The side is still 0 when the tile has no roads and the lookup was never made, so left is then
  // 0 too.
  hit.left = side == 1 ? 1 : 0;
  return true;
}

IInfoToolHost::TPickScale CSceneMgr::TInfoToolHost::GetPickScale() {
  TPickScale s;
  CMapController* mc = m_pScene->GetMapController();
  // Without a controller the caller gets the structure with its default values.
  if (!mc) return s;
  s.altitude = mc->GetAltitude();
  s.level103 = mc->GetLevelValue(103);
  s.camera3D = !mc->IsFlatView();
  // The pick radius is the width of the scene's point-of-interest icon.
  s.pickRadius = float(m_pScene->m_szPoiIcon.x);
  IEngineRenderer* r = m_pScene->GetRenderer();
  s.rendererScale = r ? r->GetDisplayScale() : 1.0f;
  s.sceneScale = 1.0f;
  return s;
}

float CSceneMgr::TInfoToolHost::GetScaledLineWidth(int32 roadClass) {
  CLayerMgr* layers = m_pScene->GetLayerMgr();
  return layers ? layers->GetScaledLineWidth(CLayerMgr::eRoads, uint32(roadClass), true) : 0.0f;
}

bool CSceneMgr::TInfoToolHost::AllowsAddressPicking() {
  CMapService* service = m_pScene->GetCurrentMapService();
  return service && m_pScene->IsNavigationView();
}

void CSceneMgr::TInfoToolHost::ReverseGeocode(const vec2i& centreWorld, CInfoToolMgr& tool) {
  CMapService* service = m_pScene->GetCurrentMapService();
  if (!service) return;
  // World units are rounded to map units, of which 100000 make a degree, and latitude goes first.
  // For example, a world x of 43200000 is 1350000 map units, or 13.5 degrees.
  const tq7ApiImpl::TCoordinates at(((centreWorld.y + 16) >> 5) / 100000.0, ((centreWorld.x + 16) >> 5) / 100000.0);
  tq7Api::IList<tq7Api::ILandmark>* found = nullptr;
  if (service->GetLandmarksAt(found, at) == 0 && found)
    for (int32 i = 0; i < found->Count(); ++i)
      if (const CJSRLandmark* landmark = static_cast<const CJSRLandmark*>(found->GetAt(i))) tool.AddLandmark(*landmark);
  // The list belongs to this method and is freed whether or not the call succeeded; deleting null
  // does nothing.
  delete found;
}

bool CSceneMgr::TInfoToolHost::GetGpsPosition(double& latitude, double& longitude) {
  CNavigationSys& nav = m_pScene->GetNavigationSys();
  // Without a fix both outputs keep the values the caller put in.
  if (!nav.HasGpsFix(false)) return false;
  vec2i p;
  nav.GetCurrentPosition(&p);
  latitude = p.y / 100000.0;
  longitude = p.x / 100000.0;
  return true;
}

bool CSceneMgr::TInfoToolHost::IsPointVisible(const vec2i& world) {
  CMapController* mc = m_pScene->GetMapController();
  return mc && mc->IsPointVisible(vec2i((world.x + 16) >> 5, (world.y + 16) >> 5));
}

int32 CSceneMgr::TInfoToolHost::GetNodeIconSize(int32 group, int32 type, float screenY) {
  (void)type;
  CLayerMgr* layers = m_pScene->GetLayerMgr();
  CLayerMgr::ELayerGroup g = CLayerMgr::eRoads;
  uint32 layer = 0xFFFFFFFFu;
  // The tests run from left to right, so the group and layer are filled in before they are
  // compared. Any node group that does not lead to a point-of-interest layer gives -1.
  if (!layers || group < 0 || !layers->GetLayerFromMapNode(uint32(group), g, layer, 0) || g != CLayerMgr::ePois ||
      layer == 0xFFFFFFFFu)
    return -1;
  return GetPointLayerIconSize(int32(layer), screenY);
}

int32 CSceneMgr::TInfoToolHost::GetPointLayerIconSize(int32 layer, float screenY) {
  const CRenderStyleMgr* styles = m_pScene->GetRenderStyleMgr();
  if (!styles) return IInfoToolHost::GetPointLayerIconSize(layer, screenY);
  // The icon's base size is adjusted for its height on the screen; without a style manager the
  // base class answers instead.
  return int32(styles->GetPerspectiveSize(screenY, styles->GetPoiIconSize(layer), 0));
}

bool CSceneMgr::TInfoToolHost::GetAvoidRects(tq7std::vector<recti>& rects) {
  CMapService* service = m_pScene->GetCurrentMapService();
  // Having no map service is not a failure: there is simply nothing to avoid. False is kept for a
  // list that could not grow.
  if (!service) return true;
  for (uint32 element : {1u, 2u, 4u}) {
    if (!service->IsScreenElementVisible(element)) continue;
    int32 a[4];
    service->GetElementArea(element, a);
    // The area arrives as x, y, width and height and is stored as edges: 10, 20, 100, 50 becomes
    // 10, 20, 110, 70. Elements without width or height are left out.
    if (a[2] > 0 && a[3] > 0 && !rects.push_back(recti(a[0], a[1], a[0] + a[2], a[1] + a[3]))) return false;
  }
  // the position cursor, while the service draws it and the scene is in
  // cursor mode: its middle half first, then the whole of it
  IScreenOverlays* overlays = m_pScene->GetScreenOverlays();
  if (overlays && overlays->IsCursorShown() && m_pScene->IsCursorVisible()) {
    recti cursor;
    overlays->GetCursorScreenRect(m_pScene, cursor);
    // A quarter is taken off each side, so a cursor from 100 to 140 gives an inner rectangle from
    // 110 to 130.
    const int32 qw = (cursor.right - cursor.left) / 4, qh = (cursor.bottom - cursor.top) / 4;
    if (!rects.push_back(recti(cursor.left + qw, cursor.top + qh, cursor.right - qw, cursor.bottom - qh)) ||
        !rects.push_back(cursor))
      return false;
  }
  return true;
}

void CSceneMgr::TInfoToolHost::DrawBubble(const tq7std::vector<tq7PWString>& lines, const vec2i& at,
                                          const tq7std::vector<recti>& avoid, recti& outRect) {
  IEngineRenderer* r = m_pScene->GetRenderer();
  if (!r || lines.empty()) return;
  // The renderer gets a copy, so the caller's list stays as it was. If the copy cannot be
  // completed, no bubble is drawn.
  tq7std::vector<recti> keepOff;
  for (const recti& rc : avoid)
    if (!keepOff.push_back(rc)) return;
  recti drawn;
  // The output rectangle changes only when a bubble was really drawn.
  if (r->DrawInfoBubble(at, lines.data(), int32(lines.size()), keepOff, drawn)) outRect = drawn;
}

void CSceneMgr::TInfoToolHost::NotifySelectionChanged() {
  CMapService* service = m_pScene->GetCurrentMapService();
  tq7Api::IMapServiceListener* listener = service ? service->GetMapServiceListener() : nullptr;
  if (listener) listener->OnSelectionChanged(service);
}

void CSceneMgr::TInfoToolHost::GetShownRoutes(const vec2i& pointWorld, tq7std::vector<TPickRoute>& out) {
  CNavigationService* navigation = m_pScene->GetNavigationService();
  CMapService* view = m_pScene->GetCurrentMapService();
  tq7ApiImpl::CRoutesCollection* shown = view ? view->GetRoutesCollection() : nullptr;
  if (!navigation || !shown) return;
  // Route geometry is measured in map units, so the tap is rounded to them once, before the loop.
  const vec2i point((pointWorld.x + 16) >> 5, (pointWorld.y + 16) >> 5);
  for (int32 i = 0; i < shown->GetCount(); ++i) {
    const tq7ApiImpl::CRouteImpl* route = shown->Route(i);
    const uint32 id = route ? route->GetRouteIndex() : tq7ApiImpl::CRouteImpl::kNoRoute;
    CRouteDrawingData* drawing = route ? navigation->GetRoute(id) : nullptr;
    // a route drawn in this view only (another map's routes have no state here)
    if (!drawing || !drawing->HasCurrentState()) continue;
    TPickRoute r;
    r.index = int32(id);
    // the route's label where the label pass placed it last
    if (const CRouteLabel* label = navigation->FindRouteLabel(id)) {
      rectf box;
      // The anchor is an index into the label's own list; a negative or outdated index must not
      // reach the access below.
      if (label->m_active && label->m_anchor >= 0 && size_t(label->m_anchor) < label->m_anchors.size()) {
        const vec2i& a = label->m_anchors[size_t(label->m_anchor)];
        if (label->GetScreenRect(box, vec2(float(a.x), float(a.y)), label->m_kind)) {
          r.labelShown = 1;
          r.labelBox = recti(int32(box.left), int32(box.top), int32(box.right), int32(box.bottom));
        }
      }
    }
    int32 element = -1;
    vec2i foot;
    r.distance = drawing->GetDistanceToPoint(point, element, &foot);
    // A negative distance means no nearest place was found, so the foot point and position keep
    // their defaults. The route is still listed, since its label may be what was tapped.
    if (r.distance >= 0) {
      r.foot = foot * 32;
      r.position = element;
      CPathLinkArray* links = drawing->GetPathLinks();
      // The element number is checked against the link array before use, because it comes from the
      // drawing and not from the array itself.
      if (links && element >= 0 && element < int32(links->size())) r.instruction = (*links)[uint32(element)].m_nPathTurnID;
    }
    if (!out.push_back(r)) return;
  }
}

IInfoToolHost::TRouteScale CSceneMgr::TInfoToolHost::GetRouteScale() {
  TRouteScale s;
  if (CMapController* mc = m_pScene->GetMapController()) s.unitsPerPixel = float(mc->GetMapUnitsPerPixel());
  // the route lines as the route pass draws them: the fill with its border
  if (const CRenderStyleMgr* styles = m_pScene->GetRenderStyleMgr())
    s.routeLineWidth = styles->GetLineWidth(CRenderStyleMgr::eRoutes, 0, CRenderStyleMgr::eFillAndOutline);
  // the map service has no detail setting: the finer pick margin holds
  s.detail = 0;
  s.navState = m_pScene->GetNavigationSys().GetNavState();
  return s;
}

bool CSceneMgr::TInfoToolHost::HasView() {
  // A view needs the renderer, the camera and the map controller together; if one is missing the
  // answer is false.
  return m_pScene->GetRenderer() && m_pScene->GetCamera() && m_pScene->GetMapController();
}
