// The scene's render-style and route answers to the map tiles.
#include "Engine/Managers/SceneLabelStyles.h"

#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/MapNodeLayers.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/Link.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/MapRes/RouteLink.h"
#include "Platform/Imaging/Geometry2D.h"

// Without a render style manager the answer is true, so tiles keep their house numbers until a
// style can say otherwise; area names and layers below fall back the same way.
bool CSceneLabelStyles::AreHouseNumbersShown() {
  CRenderStyleMgr* styles = m_pScene->GetRenderStyleMgr();
  return !styles || styles->AreHouseNumbersShown();
}

bool CSceneLabelStyles::IsAreaLabelAllowed(int32 level, int32 areaType) {
  CRenderStyleMgr* styles = m_pScene->GetRenderStyleMgr();
  return !styles || styles->IsAreaLabelAllowed(level, areaType);
}

// A node type the style cannot judge counts as shown: no style manager, no camera controller, a
// negative type or one without a POI layer. The sign is tested before the cast, since -1 would
// otherwise be looked up as 4294967295.
bool CSceneLabelStyles::IsPoiLayerShown(int32 nodeType) {
  CRenderStyleMgr* styles = m_pScene->GetRenderStyleMgr();
  CMapController* controller = m_pScene->GetMapController();
  uint32 group = 0, layer = 0;
  if (!styles || !controller || nodeType < 0 || TQ7MapNodeLayer(uint32(nodeType), group, layer, 0) != 1) return true;
  return styles->IsPoiIconLargeEnough(controller->GetAltitude(), int32(layer), false);
}

// The same size test as above, but with the caller's row value in place of the camera's altitude,
// so no map controller is needed here.
bool CSceneLabelStyles::IsPoiIconShownAtRow(float row, int32 nodeType, bool placed) {
  CRenderStyleMgr* styles = m_pScene->GetRenderStyleMgr();
  uint32 group = 0, layer = 0;
  if (!styles || nodeType < 0 || TQ7MapNodeLayer(uint32(nodeType), group, layer, 0) != 1) return true;
  return styles->IsPoiIconLargeEnough(row, int32(layer), placed);
}

float CSceneLabelStyles::GetLineWidth(uint32 group, int32 layer, int32 selection) {
  CRenderStyleMgr* styles = m_pScene->GetRenderStyleMgr();
  // A selection outside 0 to 2 gets the neutral width 1.0 and is not cast to the enumeration.
  if (!styles || selection < 0 || selection > 2) return 1.0f;
  return styles->GetLineWidth(int32(group), layer, CRenderStyleMgr::ESelection(selection));
}

bool CSceneLabelStyles::IsLayerShown(uint32 group, int32 layer) {
  CRenderStyleMgr* styles = m_pScene->GetRenderStyleMgr();
  return !styles || styles->GetVisibility(int32(group), layer, 0);
}

namespace {

// Yields the route's state for the current view only while guidance runs and that state is
// visible, else null. Both route tests below rely on this one condition.
const CRouteDrawingData::TMapServiceState* ShownRoute(CSceneMgr* scene) {
  if (!scene->GetNavigationService() || !scene->GetNavigationSys().IsGuidanceRunning()) return nullptr;
  CRouteDrawingData* route = scene->GetNavigationSys().GetRouteDrawingData();
  const CRouteDrawingData::TMapServiceState* state = route ? route->GetCurrentState() : nullptr;
  return state && state->visible ? state : nullptr;
}

}  // namespace

bool CSceneNodeServices::IsRouteShown() {
  CMapService* view = m_pScene->GetCurrentMapService();
  return view && view->GetPreferences()->GetShowPoisAlongRouteOnly() && ShownRoute(m_pScene) != nullptr;
}

const wchar* CSceneNodeServices::GetPoiNameFilter() {
  CMapService* view = m_pScene->GetCurrentMapService();
  // An empty filter is reported as null, so callers have one "no filter" case.
  tq7Api::IString* filter = view ? view->GetPreferences()->GetPoiNameFilter() : nullptr;
  return filter && filter->GetLength() > 0 ? filter->GetBuffer() : nullptr;
}

bool CSceneNodeServices::IsNearRoute(const vec2i& p, int32 distance) {
  const CRouteDrawingData::TMapServiceState* state = ShownRoute(m_pScene);
  return state && IsNearLinks(*state, p, distance);
}

bool CSceneNodeServices::IsNearLinks(const CRouteDrawingData::TMapServiceState& state, const vec2i& p,
                                     int32 distance) {
  for (const auto& entry : state.routeLinks) {
    const CRouteLink* link = entry.second;
    const CLink* geometry = link ? link->m_pGeometry : nullptr;
    if (!geometry || geometry->GetNumPoints() == 0) continue;
    // spline links keep their points in 1/32 map units
    const int32 scale = (link->m_nFlags & kRL_Spline) ? 32 : 1;
    // The point and the limit are scaled together to the link's units: for a spline link, point
    // (100, 200) with distance 10 becomes (3200, 6400) with limit 320.
    const vec2i q(p.x * scale, p.y * scale);
    const int32 n = int32(geometry->GetNumPoints());
    for (int32 i = 0; i < n; ++i) {
      const vec2i& a = geometry->GetPoint(i);
      // The last point is paired with itself, so a link of one point is still measured, as a
      // segment of zero length. Three points give 0-1, 1-2 and 2-2.
      const vec2i& b = geometry->GetPoint(i + 1 < n ? i + 1 : i);
      if (tq7PGeometry2D::DistanceToSegment(a, b, q) <= distance * scale) return true;
    }
  }
  return false;
}

// The map scene receives pointers to members of this scene manager and must not use them after it
// is gone.
void CSceneMgr::InstallMapServices() {
  m_mapScene.SetLabelStyles(&m_labelStyles);
  m_mapScene.SetNodeServices(&m_nodeServices);
}

uint32 CSceneNodeServices::GetOverlayDataStamp() {
  COverlayQuadtreesManager* overlays = m_pScene ? m_pScene->GetMapOverlays() : nullptr;
  // Without overlays the stamp is 0.
  return overlays ? overlays->GetOnlinePoiVersion() : 0;
}

bool CSceneNodeServices::CoversCountry(const uint8* countries) {
  COverlayQuadtreesManager* overlays = m_pScene ? m_pScene->GetMapOverlays() : nullptr;
  return overlays && overlays->IsOnlinePoiCountry(countries);
}
