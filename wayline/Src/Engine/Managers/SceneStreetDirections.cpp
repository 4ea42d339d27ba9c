// The one-way arrows of the current map's roads, drawn after the labels on
// the canvas the renderer gave the scene.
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
  if (!canvas || !map) return;
  // the arrows take the colour of their layer (symbols, layer 2)
  uint32 colour = 0;
  if (m_pLayerMgr && m_pLayerMgr->GetLayerColor(CLayerMgr::eSymbols, kStreetArrowLayer, false, colour, CLayer::eColor1))
    m_mapScene.SetLayerColor(CLayerMgr::eSymbols, int32(kStreetArrowLayer), CLayer::eColor1, colour);
  map->RenderStreetDirections(canvas, 0, 10);
}
