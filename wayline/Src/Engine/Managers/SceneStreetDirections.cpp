// The one-way arrows of the current map's roads, drawn after the labels on
// the canvas the renderer gave the scene; the map data's colours of the
// layers they and the route lines take.
#include "Engine/Managers/SceneMgr.h"

#include "Engine/Managers/LayerMgr.h"
#include "Engine/QTMap/QTMapLoader.h"

namespace {
const uint32 kStreetArrowLayer = 2;
}  // namespace

void CSceneMgr::SetStreetArrowCanvas(IStreetArrowCanvas* canvas) {
  CSceneVBOScene::TParts parts = m_vboScene.GetParts();
  parts.arrows = canvas;
  m_vboScene.SetParts(parts);
}

void CSceneMgr::DrawStreetDirections() {
  IStreetArrowCanvas* canvas = m_vboScene.GetParts().arrows;
  CQTMapMgr* map = GetCurrentMap();
  if (canvas && map) map->RenderStreetDirections(canvas, 0, 10);
}

void CSceneMgr::SyncMapLayerColours() {
  if (!m_pLayerMgr) return;
  // the one-way arrows' colour (symbols, layer 2) and the route lines'
  // colours of the four properties (routes, layer 4)
  uint32 colour = 0;
  if (m_pLayerMgr->GetLayerColor(CLayerMgr::eSymbols, kStreetArrowLayer, false, colour, CLayer::eColor1))
    m_mapScene.SetLayerColor(CLayerMgr::eSymbols, int32(kStreetArrowLayer), CLayer::eColor1, colour);
  for (uint32 p = CLayer::eColor0; p <= CLayer::eColor3; ++p)
    if (m_pLayerMgr->GetLayerColor(CLayerMgr::eRoutes, CLayerMgr::eRouteRoadBlock, false, colour, CLayer::EProperty(p)))
      m_mapScene.SetLayerColor(CLayerMgr::eRoutes, int32(CLayerMgr::eRouteRoadBlock), p, colour);
}
