/*
 * Builds the layout renderer and layout manager as new objects and keeps no pointer to either.
 */
#include "Engine/TQ7CommonUi/NavScreenScene.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/NavScreenLayoutRenderer.h"

IUILayoutRenderer* CTQ7CommonUiNavScene::MakeLayoutRenderer() { return new CNavScreenLayoutRenderer(&m_sceneMgr); }

CTQ7NavLayoutMgr* CTQ7CommonUiNavScene::MakeNavLayout() {
  // HasInstance is asked first, so without a renderer instance GetInstance isn't called and the
  // caller gets null.
  CNavInstructionsRenderer* controller =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  return controller ? new tq7CommonUi::CTQ7NavLayoutMgr(controller) : nullptr;
}

