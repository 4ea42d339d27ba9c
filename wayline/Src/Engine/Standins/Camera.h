// Stand-in of the map controller and the augmented-reality view: settable
// values and counted calls. The camera itself is Engine/Camera/3DCamera.h.
#pragma once
#include "Engine/Camera/3DCamera.h"
#include "Engine/Standins/Standins.h"
#include "Platform/TQ7Types.h"

class CSceneMgr;

class CMapController : public tq7Alloc {
 public:
  STANDIN_NEW(CMapController)
  CMapController() {}

  bool Init(int32 arg) {
    standin::Record("CMapController::Init %d", arg);
    ++inits;
    return !standin::Fails("CMapController::Init");
  }
  bool IsFreeViewMode() const { return freeView; }
  bool HasPendingRestore() const { return pendingRestore; }
  void EndFreeView() {
    standin::Record("CMapController::EndFreeView");
    freeView = false;
  }
  void ReturnToFollowed() {
    standin::Record("CMapController::ReturnToFollowed");
    freeView = false;
  }
  void UpdateView(bool) { ++updateViews; }
  C3DCamera& GetCamera() { return camera; }
  float GetAltitude() const { return altitude; }
  bool IsInGlobeRange() const { return inGlobeRange; }
  bool IsAtGlobeThreshold() const { return atGlobeThreshold; }
  bool IsPositioned() const { return positioned; }
  const vec2i& GetPosition() const { return position; }
  double GetMapUnitsPerPixel() const { return unitsPerPixel; }
  void MarkViewUpdate() { ++viewUpdateMarks; }
  void TurnNorth(bool atOnce) { standin::Record("CMapController::TurnNorth %d", atOnce ? 1 : 0); }
  void DecideGlobeOrMap() { standin::Record("CMapController::DecideGlobeOrMap"); }
  void StartFollow() { standin::Record("CMapController::StartFollow"); }
  void SetZoomValue(float value) { standin::Record("CMapController::SetZoomValue %.0f", value); }
  void KeyMove(int32 direction) { standin::Record("CMapController::KeyMove %d", direction); }
  bool AtZoomInLimit() const { return zoomInLimit; }
  bool AtZoomOutLimit() const { return zoomOutLimit; }
  void ZoomStep(bool in) { standin::Record("CMapController::ZoomStep %d", in ? 1 : 0); }
  void RotateStep(int32 kind, float step) { standin::Record("CMapController::RotateStep %d %.3f", kind, step); }

  C3DCamera camera;
  bool freeView = false;
  bool pendingRestore = false;
  bool inGlobeRange = false;
  bool atGlobeThreshold = false;
  bool positioned = true;
  bool zoomInLimit = false;
  bool zoomOutLimit = false;
  float altitude = 1000.0f;
  double unitsPerPixel = 0.0;
  vec2i position;
  int inits = 0;
  int updateViews = 0;
  int viewUpdateMarks = 0;
};

class CAugReal : public tq7Alloc {
 public:
  STANDIN_NEW(CAugReal)
  explicit CAugReal(CSceneMgr*) {}
  bool Init() { return standin::Call("CAugReal::Init"); }
  void Update() { ++updates; }
  bool IsActive() const { return active; }
  void SetActive(bool on) { active = on; }
  void ResetVanishingPoint(int32 reason) { standin::Record("CAugReal::ResetVanishingPoint %d", reason); }
  // A camera picture is there to show behind the map.
  bool HasPicture() const { return hasPicture; }

  bool active = false;
  bool hasPicture = false;
  int updates = 0;
};
