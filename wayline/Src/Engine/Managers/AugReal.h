// The augmented-reality view of the map: finds the road's vanishing point in
// the camera frames (on the analysis thread), moves the map camera's
// projection so that the map's own vanishing point lands there, gives the
// map camera the camera's field of view and tells the camera source which
// part of each frame to show. Runs on the timer thread, once per drawn
// frame; the scene owns it.
#pragma once
#include "Engine/Camera/MapController.h"
#include "Engine/Managers/AugRealGeometry.h"
#include "Engine/Managers/VanishingPointAnalysis.h"
#include <CameraApi.h>
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"

class CSceneMgr;

class CAugReal : public tq7Alloc {
 public:
  enum EnumResetReason { eResetSurfaceOrientation = 0, eResetNewRoute = 1, eResetViewport = 2, eResetARStart = 3 };

  // What the view needs of its scene: the map controller and the vehicle's motion.
  class IHost {
   public:
    virtual ~IHost() {}
    virtual CMapController* GetMapController() = 0;
    virtual float GetSpeedKmh() = 0;
    virtual bool IsTurning() = 0;
    virtual bool IsRouteStraightAhead(uint32 metres) = 0;
  };

  explicit CAugReal(CSceneMgr* scene);
  ~CAugReal();
  CAugReal(const CAugReal&) = delete;
  CAugReal& operator=(const CAugReal&) = delete;

  // Makes the analysis; false when it cannot be allocated.
  bool Init();
  // Stops the analysis thread, gives a held frame back and deletes the analysis.
  void Destroy();
  void Update();
  void ResetVanishingPoint(int32 reason);
  recti ComputeCropRectangle(const vec2i& point);
  bool HasVanishingPoint() const;
  void SetCamera(tq7Api::ICamera* camera) { m_pCamera = camera; }
  tq7Api::ICamera* GetCamera() const { return m_pCamera; }
  bool IsCameraRunning() const { return m_pCamera && m_pCamera->IsRunning(); }
  void EnableCameraPreview(bool on) {
    if (m_pCamera) m_pCamera->EnablePreview(on);
  }
  bool IsCameraPreviewEnabled() const { return m_pCamera && m_pCamera->IsPreviewEnabled(); }

  // The engine's mark that the AR view is shown (set while the map service is in AR).
  bool IsActive() const { return m_bActive; }
  void SetActive(bool on) { m_bActive = on; }

  // The scene's answers by default; tests give their own.
  void SetHost(IHost* host) { m_pHost = host; }
  CVanishingPointAnalysis* GetAnalysis() const { return m_pAnalysis; }
  int32 GetAnalysisMode() const { return m_analysisMode; }
  const augreal::TPointGlide& GetGlide() const { return m_glide; }
  // The crop last handed to the camera source (left, top, right, bottom).
  const recti& GetCrop() const { return m_crop; }

 private:
  class CSceneHost;
  void FeedAnalysis();
  void MoveVanishingPoint(const vec2i& point);
  void UpdateFieldOfView();
  void UpdateProjection(const vec2i& point);
  void ResetProjection(CMapController* mc);

  CSceneMgr* m_pScene;
  IHost* m_pHost = nullptr;
  CSceneHost* m_pSceneHost = nullptr;
  int32 m_analysisMode = 0;
  CVanishingPointAnalysis* m_pAnalysis = nullptr;
  tq7Api::ICamera* m_pCamera = nullptr;
  augreal::TPointGlide m_glide;
  recti m_crop;
  bool m_bActive = false;
};
