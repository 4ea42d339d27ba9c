// Stand-in of guidance and positioning: the navigation arrow and the
// horizon.
#pragma once
#include "Engine/Standins/Graphics.h"
#include "Engine/Standins/Standins.h"
#include "Platform/TQ7Types.h"

class CSceneMgr;
struct TMapViewState;


class CNavigationArrow : public CStandinGLObserver {
 public:
  bool LateInit() { return standin::Call("CNavigationArrow::LateInit"); }
  // (INT_MAX, INT_MAX) hides the arrow.
  void SetPosition(int32 x, int32 y) {
    position[0] = x;
    position[1] = y;
  }
  int32 position[2] = {0, 0};
};

class CHorizonData {
 public:
  bool Init(CSceneMgr*) { return standin::Call("CHorizonData::Init"); }
  void Prepare(uint32 w, uint32 h) { standin::Record("CHorizonData::Prepare %u %u", w, h); }
  void Update() { standin::Record("CHorizonData::Update"); }
  void Render() { standin::Record("CHorizonData::Render"); }
  void RenderSecondPass() { standin::Record("CHorizonData::RenderSecondPass"); }
  void SaveViewState(TMapViewState&) {}
  void RestoreViewState(TMapViewState&) {}
};
