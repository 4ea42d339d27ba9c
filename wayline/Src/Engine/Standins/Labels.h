// Stand-ins of the road labeller and the info tool until they are built:
// the calls the engine and the scene make, recorded.
#pragma once
#include "Engine/Standins/Standins.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class CRendererStandin;
class CEngine;
struct TMapViewState;
struct TEngineViewState;

class CLabelMgr;
class CMapController;

class CRoadLabeller : public tq7Alloc {
 public:
  CRoadLabeller(CLabelMgr*, CMapController*) {}
  void CheckScreenSize() { standin::Record("CRoadLabeller::CheckScreenSize"); }
};

class CInfoToolMgr : public tq7Alloc {
 public:
  STANDIN_NEW(CInfoToolMgr)
  explicit CInfoToolMgr(CEngine*) {}
  bool UpdateSelection() { return standin::Call("CInfoToolMgr::UpdateSelection"); }
  void DrawSelection() { standin::Record("CInfoToolMgr::DrawSelection"); }
};
