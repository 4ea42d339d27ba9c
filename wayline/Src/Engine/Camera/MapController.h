// CMapController: the map camera's controller. Built so far: the part the
// tile walks rely on (the current display level and whether a map rectangle
// is in view: here it meets the view rectangle; horizon lines are switched
// off and the view is flat), and the engine's settable, recorded calls of the
// view (free view, follow, zoom and rotation steps, globe range), which the
// camera work replaces.
#pragma once
#include "Engine/Camera/3DCamera.h"
#include "Engine/Standins/Standins.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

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

  // Tile walks.
  int32 IsRectVisible(const recti& r, int32) const {
    return r.right >= m_view.left && m_view.right >= r.left && r.bottom >= m_view.top && m_view.bottom >= r.top;
  }
  bool IsPointVisible(const vec2i& p) const {
    return p.x >= m_view.left && p.x <= m_view.right && p.y >= m_view.top && p.y <= m_view.bottom;
  }
  // Horizon lines are off: no point lies beyond one.
  bool IsPointBeyondHorizon(const vec2i&, int32) const { return false; }
  uint32 GetDisplayLevel() const { return m_level; }
  uint32 GetLevelHorizonCount() const { return 0; }
  bool IsFlatView() const { return true; }
  void SetView(const recti& view, uint32 displayLevel) {
    m_view = view;
    m_view.Normalize();
    m_level = displayLevel;
  }

 private:
  recti m_view;
  uint32 m_level = 0;
};
