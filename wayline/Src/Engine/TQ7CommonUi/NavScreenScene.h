// The screen controller's scene side in the running product: the engine's
// scene manager (CNavInstructionsSceneAdapter), which also makes the common
// UI's layout renderer and navigation layout manager for the controller and
// names the map service the scene draws.
#pragma once
#include "Engine/Graphics/NavInstructions/Scene/SceneAdapter.h"

class CTQ7CommonUiNavScene : public CNavInstructionsSceneAdapter {
 public:
  explicit CTQ7CommonUiNavScene(CSceneMgr& scene) : CNavInstructionsSceneAdapter(scene), m_sceneMgr(scene) {}
  IUILayoutRenderer* MakeLayoutRenderer() override;
  CTQ7NavLayoutMgr* MakeNavLayout() override;
  bool EndsWithEngine() override { return true; }

 private:
  CSceneMgr& m_sceneMgr;
};
