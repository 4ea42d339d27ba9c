// Stand-ins of the label manager and the info tool until they are built:
// the calls the engine and the scene make, recorded.
#pragma once
#include "Engine/Standins/Standins.h"
#include "Platform/TQ7Types.h"

class CRenderer;
class CEngine;
struct TMapViewState;

class CRoadLabeller {
 public:
  void CheckScreenSize() { standin::Record("CRoadLabeller::CheckScreenSize"); }
};

class CLabelMgr : public tq7Alloc {
 public:
  STANDIN_NEW(CLabelMgr)
  explicit CLabelMgr(CRenderer* renderer) : m_pRenderer(renderer) {}
  bool Init() { return standin::Call("CLabelMgr::Init"); }
  void ClearLabels() { standin::Record("CLabelMgr::ClearLabels"); }
  void CollectLabels() { standin::Record("CLabelMgr::CollectLabels"); }
  void UpdateKeptLabels() { standin::Record("CLabelMgr::UpdateKeptLabels"); }
  void SortLabels() { standin::Record("CLabelMgr::SortLabels"); }
  void DrawLabels(bool a, bool b) { standin::Record("CLabelMgr::DrawLabels %d %d", a ? 1 : 0, b ? 1 : 0); }
  void DrawOverlayMarkers() { standin::Record("CLabelMgr::DrawOverlayMarkers"); }
  void SaveLabelState(TMapViewState&) { standin::Record("CLabelMgr::SaveLabelState"); }
  void RestoreLabelState(TMapViewState&) { standin::Record("CLabelMgr::RestoreLabelState"); }
  CRenderer* GetRenderer() const { return m_pRenderer; }
  CRoadLabeller* GetRoadLabeller() { return &m_roadLabeller; }
  void RemarkLabels() { standin::Record("CLabelMgr::RemarkLabels"); }

 private:
  CRenderer* m_pRenderer;
  CRoadLabeller m_roadLabeller;
};

class CInfoToolMgr : public tq7Alloc {
 public:
  STANDIN_NEW(CInfoToolMgr)
  explicit CInfoToolMgr(CEngine*) {}
  bool UpdateSelection() { return standin::Call("CInfoToolMgr::UpdateSelection"); }
  void DrawSelection() { standin::Record("CInfoToolMgr::DrawSelection"); }
};
