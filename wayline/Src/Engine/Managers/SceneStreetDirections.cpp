// The one-way arrows of the current map's roads, drawn after the labels on
// the canvas the renderer gave the scene.
#include "Engine/Managers/SceneMgr.h"
#include "Engine/QTMap/QTMapLoader.h"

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
