// The scene's held zoom, move and camera actions: the map controller of the
// current view and the scene's layers answer the held actions, whose bits
// go into the engine's camera-command set that every frame carries out.
#pragma once
#include "Engine/MapRes/HeldMapActions.h"
#include "Platform/TQ7MemMgr.h"

class CSceneMgr;
class CMapController;

class CSceneHeldActions : public IHeldActionHost, public tq7Alloc {
 public:
  CSceneHeldActions(CSceneMgr* scene, uint32* bits) : m_pScene(scene), m_actions(this, bits) {}
  CHeldMapActions& Actions() { return m_actions; }

  bool IsAnimating() override;
  void StopAnimation() override;
  bool AtZoomInLimit() override;
  bool AtZoomOutLimit() override;
  // The steps are made whole within a frame.
  bool IsStepFinished() override { return true; }
  float GetAltitude() override;
  float GetAltitudeThreshold() override;
  float GetTilt() override;
  float GetMinTilt() override;
  void SetTiltSetup(float tilt) override;
  void SetMotionParameters(const double values[9]) override;
  void BeginGestureZoom() override;
  void UpdateVisibility() override;
  bool HasMapAndRenderer() override;
  void RequestFullRedraw() override;
  void ViewMove(int32 mode) override;
  void ZoomStep(bool in) override;
  void CameraStep(int32 mode) override;
  void RequestRedraw() override;

 private:
  CMapController* Controller() const;
  CSceneMgr* m_pScene;
  CHeldMapActions m_actions;
};
