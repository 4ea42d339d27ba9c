// Stand-in of the camera, the map controller and the augmented-reality
// view: settable values and counted calls.
#pragma once
#include "Engine/Standins/Standins.h"
#include "Platform/TQ7Types.h"

class CSceneMgr;

struct vec2i {
  int32 x = 0, y = 0;
};

class C3DCamera {
 public:
  int32 GetMode() const { return mode; }
  float GetZoomValue() const { return zoom; }
  uint32 GetPendingBits() const { return pendingBits; }
  // The ground point under a screen point (map units).
  bool TransformToWorld(const vec2i& screen, vec2i& world) const {
    world.x = screen.x * 10;
    world.y = screen.y * 10;
    return true;
  }

  int32 mode = 1;
  float zoom = 1.0f;
  uint32 pendingBits = 0;
  int32 width = 480, height = 640;
  float horizontalScale = 1.0f;  // k
  float mapScale = 1.0f;         // s
  float surfaceA = 0.0f, surfaceB = 0.0f;
  bool straightDown = false;
};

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

  bool active = false;
  int updates = 0;
};
