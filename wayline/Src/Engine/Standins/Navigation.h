// Stand-in of guidance and positioning: the navigation system with its
// arrow, and the horizon. The sensor system is the real one.
#pragma once
#include "Engine/Gps/GpsSys.h"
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
  // What the sensor system hands on each frame.
  void GpsDataUpdated(const TQ7::TAdvancedLocation& location, bool bindMap) {
    locations.push_back(location);
    bindMapFlags.push_back(bindMap ? 1 : 0);
  }
  void SetEngineLocationSource(int32 value) { locationSource = value; }
  void ResetMatcher(uint32 mode, bool forgetPosition) {
    standin::Record("CNavigationSys::ResetMatcher %u %d", mode, forgetPosition ? 1 : 0);
  }

  bool navigating = false;
  bool gpsFix = false;
  int32 gpsPosition[2] = {0, 0};
  CNavigationArrow arrow;
  tq7std::vector<TQ7::TAdvancedLocation> locations;
  tq7std::vector<uint8> bindMapFlags;
  int32 locationSource = -1;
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
