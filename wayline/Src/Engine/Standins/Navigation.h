// Stand-in of the horizon and sky band.
#pragma once
#include "Engine/Standins/Graphics.h"
#include "Engine/Standins/Standins.h"
#include "Platform/TQ7Types.h"

// Journals the calls made on the horizon by name and draws nothing itself. Init returns what
// standin::Call answers, while saving and restoring the view state leave it untouched and write no
// journal entry.
class CSceneMgr;
struct TMapViewState;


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
