// Stand-ins of the label manager and the info tool until they are built:
// the calls the engine and the scene make, recorded.
#pragma once
#include "Engine/Standins/Standins.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class CRendererStandin;
class CEngine;
struct TMapViewState;
struct TEngineViewState;

class CRoadLabeller {
 public:
  void CheckScreenSize() { standin::Record("CRoadLabeller::CheckScreenSize"); }
};

class CLabelMgr : public tq7Alloc {
 public:
  STANDIN_NEW(CLabelMgr)
  explicit CLabelMgr(CRendererStandin* renderer) : m_pRenderer(renderer) {}
  bool Init() { return standin::Call("CLabelMgr::Init"); }
  void ClearLabels() { standin::Record("CLabelMgr::ClearLabels"); }
  void CollectLabels() { standin::Record("CLabelMgr::CollectLabels"); }
  void UpdateKeptLabels() { standin::Record("CLabelMgr::UpdateKeptLabels"); }
  void SortLabels() { standin::Record("CLabelMgr::SortLabels"); }
  void DrawLabels(bool a, bool b) { standin::Record("CLabelMgr::DrawLabels %d %d", a ? 1 : 0, b ? 1 : 0); }
  void DrawOverlayMarkers() { standin::Record("CLabelMgr::DrawOverlayMarkers"); }
  void SaveLabelState(TMapViewState&) { standin::Record("CLabelMgr::SaveLabelState"); }
  void RestoreLabelState(TMapViewState&) { standin::Record("CLabelMgr::RestoreLabelState"); }
  CRendererStandin* GetRenderer() const { return m_pRenderer; }
  CRoadLabeller* GetRoadLabeller() { return &m_roadLabeller; }
  void RemarkLabels() { standin::Record("CLabelMgr::RemarkLabels"); }
  // The renderer's screen set-up.
  void SetViewRect(const recti& r) { m_viewRect = r; }
  void SetScreenParams(float a, float b, int32 c, int32 d, int32 e, int32 f) {
    m_sizes[0] = a; m_sizes[1] = b;
    m_iconLayout[0] = c; m_iconLayout[1] = d; m_iconLayout[2] = e; m_iconLayout[3] = f;
  }

  // World units of a pixel count for the world labels: the table for 0 to
  // 511 pixels, the factor beyond; world points are counted from the origin.
  float PixelToWorld(int32 p) const { return p >= 0 && p < 512 ? m_pixelTable[p] : float(p) * m_pixelFactor; }
  void SetPixelScale(float factor) {
    m_pixelFactor = factor;
    for (int32 i = 0; i < 512; ++i) m_pixelTable[i] = float(i) * factor;
  }
  const float* GetWorldOrigin() const { return m_worldOrigin; }
  // The icon batch the text batch interrupts.
  void BeginIconBatch() { standin::Record("CLabelMgr::BeginIconBatch"); }
  void EndIconBatch() { standin::Record("CLabelMgr::EndIconBatch"); }

  float m_pixelTable[512] = {};
  float m_pixelFactor = 0;
  float m_worldOrigin[2] = {0, 0};
  // The view the renderer set up last (null outside InitViewState).
  TEngineViewState* m_pView = nullptr;
  recti m_viewRect;
  float m_sizes[2] = {0, 0};
  int32 m_iconLayout[4] = {0, 0, 0, 0};

 private:
  CRendererStandin* m_pRenderer;
  CRoadLabeller m_roadLabeller;
};

class CInfoToolMgr : public tq7Alloc {
 public:
  STANDIN_NEW(CInfoToolMgr)
  explicit CInfoToolMgr(CEngine*) {}
  bool UpdateSelection() { return standin::Call("CInfoToolMgr::UpdateSelection"); }
  void DrawSelection() { standin::Record("CInfoToolMgr::DrawSelection"); }
};
