// Stand-in of guidance and positioning: the sensor feeds, the navigation
// system with its arrow, and the horizon.
#pragma once
#include "Engine/Standins/Graphics.h"
#include "Engine/Standins/Standins.h"
#include "Platform/TQ7Types.h"

class CSceneMgr;
struct TMapViewState;

class CSensorSys {
 public:
  bool Init(CSceneMgr*) { return standin::Call("CSensorSys::Init"); }
  void SetSensorFeed(int32 kind, bool on, int32 arg) {
    standin::Record("CSensorSys::SetSensorFeed %d %d %d", kind, on ? 1 : 0, arg);
    feedOn = on;
  }
  void SensorDataUpdate() { ++polls; }
  bool feedOn = false;
  int polls = 0;
};

class CNavigationArrow : public CStandinGLObserver {
 public:
  bool LateInit() { return standin::Call("CNavigationArrow::LateInit"); }
};

class CNavigationSys {
 public:
  bool Init(CSceneMgr*, void* prompt) {
    (void)prompt;
    return standin::Call("CNavigationSys::Init");
  }
  bool IsNavigating() const { return navigating; }
  bool HasGpsFix(int32) const { return gpsFix; }
  const int32* GetGpsPosition() const { return gpsPosition; }
  void UpdateDisplay() { standin::Record("CNavigationSys::UpdateDisplay"); }
  void DrawSymbols() { standin::Record("CNavigationSys::DrawSymbols"); }
  void SaveViewState(TMapViewState&) {}
  void RestoreViewState(TMapViewState&) {}
  CNavigationArrow* GetArrow() { return &arrow; }

  bool navigating = false;
  bool gpsFix = false;
  int32 gpsPosition[2] = {0, 0};
  CNavigationArrow arrow;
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
