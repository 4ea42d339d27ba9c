#include "Engine/TQ7CommonUi/NavScreenScene.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/NavScreenLayoutRenderer.h"

IUILayoutRenderer* CTQ7CommonUiNavScene::MakeLayoutRenderer() { return new CNavScreenLayoutRenderer(&m_sceneMgr); }

CTQ7NavLayoutMgr* CTQ7CommonUiNavScene::MakeNavLayout() {
  CNavInstructionsRenderer* controller =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  return controller ? new tq7CommonUi::CTQ7NavLayoutMgr(controller) : nullptr;
}

tq7Api::IMapService* CTQ7CommonUiNavScene::GetDrawnMapService() {
  if (tq7Api::IMapService* set = CNavInstructionsSceneAdapter::GetDrawnMapService()) return set;
  CMapService* current = m_sceneMgr.GetCurrentMapService();
  return current ? static_cast<tq7Api::IMapService*>(current) : nullptr;
}
