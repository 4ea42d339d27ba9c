// Stand-in of the road labeller until it is built:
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

