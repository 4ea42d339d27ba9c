// A map controller's engine side held in plain values: the screen, the
// scene, the current map service and the navigation system answer what a
// test puts here, and what the controller tells them is kept for the test
// to read.
#pragma once
#include "Engine/Camera/MapController.h"

namespace wayline_test {

// Answers the controller's queries straight from public fields and turns its notifications into
// counters, last values or flags. A test fills the fields, runs the controller, then reads what
// was kept; no method here puts a counter back to zero, so a second phase has to compare against
// earlier values. Two fields work in both directions: the longitude scale and the globe state are
// written by the controller's calls and change later answers.
class ControllerHost : public CMapController::IHost {
 public:
  // screen
  int32 screenWidth = 480, screenHeight = 640;
  float screenDpi = 160;
  // scene
  vec2i pivot = vec2i(CMapController::kUnset, CMapController::kUnset);
  bool globeLock = false;
  bool activeMap = false;
  // Borrowed, not owned: the struct pointed to has to stay alive while the controller may ask,
  // since it is read afresh on each query.
  const CMapController::TBaseMap* baseMap = nullptr;  // the current map's; none
  int32 cullMarginPx = 0;
  bool terrain = false;
  bool worldDrawsGlobe = false;
  float cachedLonScale = 0;  // 0 = none
  int32 scaleRefreshes = 0;
  bool viewUpdateNeeded = false;
  int32 infoToolRestarts = 0;
  // Flags pile up over calls: 1 followed by 4 leaves 5. Clear it before a step whose own flags
  // matter.
  uint32 redrawFlags = 0;
  int32 styleUpdates = 0;
  int32 routeRows = -1;  // -1: no route display
  bool globeState = false;
  // renderer
  float displayScale = 1.0f;
  int32 horizonChanges = 0;
  // map service
  bool hasMapService = false;
  uint32 appVariant = 0;
  // Both count only while hasMapService is true; set alone they change no answer.
  bool follow = false, augmentedReality = false;
  int32 zoomMin = 0, zoomMax = 95;
  int32 orientationMode = 0;
  int32 autoZoomFlag = 0;
  bool selectsMapAtPosition = false;
  int32 mapAtView = -1;  // the installed map's index for the view
  int32 activatedMap = -1;
  int32 labelClears = 0;
  int32 zoomLevelNotifications = 0, lastZoomLevel = -1;
  // The starting 1 differs from both listed results, so it shows that no animation has ended yet.
  int32 progressReports = 0, lastProgress = 1;  // 0 done, -34 cut short
  int32 followStarts = 0, followLevel = -2;
  int32 layerUpdates = 0;
  // navigation system
  float speedKmh = 0;
  bool speedKnown = false;
  bool positionLost = false;
  float speedAltitude = 0;
  int32 distanceToManoeuvre = 0;

  void GetScreen(int32& width, int32& height, float& dpi) override {
    width = screenWidth;
    height = screenHeight;
    dpi = screenDpi;
  }
  vec2i GetPivotPoint() override { return pivot; }
  bool IsGlobeLocked() override { return globeLock; }
  bool HasActiveMap() override { return activeMap; }
  // With no base map set, the result is false and the caller's struct is left untouched.
  bool GetBaseMap(CMapController::TBaseMap& base) override {
    if (!baseMap) return false;
    base = *baseMap;
    return true;
  }
  int32 GetCullMarginPx() override { return cullMarginPx; }
  bool IsTerrainEnabled() override { return terrain; }
  // No world sphere stands behind the host: no globe point.
  bool GlobePointUnder(const vec2i&, vec2i&) override { return false; }
  bool WorldDrawsGlobe() override { return worldDrawsGlobe; }
  float GetCachedLonScale() override { return cachedLonScale; }
  // The stored value is what the next GetCachedLonScale returns; passing 0 brings back the "none"
  // state yet still counts as a refresh.
  void UpdateScale(float lonScale) override {
    cachedLonScale = lonScale;
    ++scaleRefreshes;
  }
  bool IsViewUpdateNeeded() override { return viewUpdateNeeded; }
  void RestartInfoToolTimer() override { ++infoToolRestarts; }
  void SetRedrawFlags(uint32 flags) override { redrawFlags |= flags; }
  void UpdateRenderStyles(CMapController&) override { ++styleUpdates; }
  int32 GetRouteRows() override { return routeRows; }
  float GetDisplayScale() override { return displayScale; }
  void OnHorizonChanged() override { ++horizonChanges; }
  bool HasMapService() override { return hasMapService; }
  uint32 GetAppVariant() override { return appVariant; }
  bool IsFollowingPosition() override { return hasMapService && follow; }
  bool IsAugmentedRealityView() override { return hasMapService && augmentedReality; }
  void GetZoomRange(int32& minLevel, int32& maxLevel) override {
    minLevel = zoomMin;
    maxLevel = zoomMax;
  }
  int32 GetOrientationMode() override { return orientationMode; }
  int32 GetAutoZoomFlag() override { return autoZoomFlag; }
  bool SelectMapAtPosition() override { return selectsMapAtPosition; }
  // The globe state hides the map: with mapAtView 2 the answer is 2, then -1 once
  // SetGlobeState(true) has been called, and 2 again after false.
  int32 PickMapAtView(bool) override { return globeState ? -1 : mapAtView; }
  // Records the index only; HasActiveMap goes on answering from activeMap, which the test sets.
  void ActivateMap(int32 index) override { activatedMap = index; }
  void ClearLabelNodes() override { ++labelClears; }
  void ZoomLevelChanged(int32 level) override {
    ++zoomLevelNotifications;
    lastZoomLevel = level;
  }
  void AnimationEnded(int32 result) override {
    ++progressReports;
    lastProgress = result;
  }
  // Leaves follow as it is, so IsFollowingPosition does not turn true through this call.
  void StartFollowPosition(int32 level) override {
    ++followStarts;
    followLevel = level;
  }
  // Calls made without an active map leave no trace.
  void LayersAtAltitude(float, bool) override {
    if (activeMap) ++layerUpdates;
  }
  bool IsGlobeState() override { return globeState; }
  void SetGlobeState(bool on) override { globeState = on; }
  // Does not touch globeState; that changes through SetGlobeState or the test.
  void ShowGlobe() override {}
  void ShowMaps() override {}
  void ChooseMapView() override {}
  bool MapsCoverView() override { return true; }
  // Returned even while speedKnown is false; the two are set independently.
  float GetSpeed() override { return speedKmh; }
  bool IsSpeedKnown() override { return speedKnown; }
  bool IsPositionLost() override { return positionLost; }
  float GetSpeedAltitude() override { return speedAltitude; }
  int32 GetDistanceToManoeuvre() override { return distanceToManoeuvre; }
};

}  // namespace wayline_test
