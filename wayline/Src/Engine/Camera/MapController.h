// CMapController steers the camera of one map view: the zoom-level and
// display-level tables, altitude questions, the saved camera text, the
// viewport projection, the per-frame view update (ground footprint, view
// centre, level, horizon, wrap, motion) and the visibility tests of map
// rectangles and points.
#pragma once
#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/CameraAnimation.h"
#include "Engine/QTMap/QTLevel.h"
#include "Engine/Standins/Standins.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class CMapController;

// The view's mapping between display levels and the quadtree levels of the
// base map: a quadtree level is six display levels finer; a display level
// counts down from the base map's quadtree depth.
class CMapQTLevel : public CQTLevel {
 public:
  explicit CMapQTLevel(const CMapController* owner) : m_pOwner(owner) {}
  int32 QTLevelToDisplayLevel(int32 level) const override { return level + 6; }
  int32 DisplayLevelToQTLevel(int32 level) const override;

 private:
  const CMapController* m_pOwner;
};

class CMapController : public tq7Alloc {
 public:
  STANDIN_NEW(CMapController)
  enum { kZoomLevels = 122, kMinLevel = 17, kMaxLevel = 112, kDisplayLevels = 22 };
  static const int32 kUnset = 0x7FFFFFFF;

  // The trapezium where the frustum meets the ground: c0..c3 then c0 again,
  // in map units and in camera units.
  struct TViewFootprint {
    vec2i pts[5];
    recti rect;
    vec2i nearEdge[2];
    vec2i ptsS[5];
    recti rectS;
    vec2i nearEdgeS[2];
    TViewFootprint();
    // Fills everything from four camera-unit corners.
    void SetFromCamera(const vec2i* c);
  };

  struct TStepAccel {
    float fScale, fCurrent, fLimit;
  };

  struct TDisplayLevels {
    int32 iMaxIndex = 21;
    float fMarginScale = 1.0f;
    float* m_fLevelAltitudes = nullptr;
    uint32 capacity = 0;
    float fLastHeight = -1;
    int32 iCurrent = -1;
  };

  struct TMotionSample {
    uint64 time;
    float x, altitude, z;
  };

  // The camera as it was, for measurements that move it and put it back.
  struct TCameraSnapshot {
    vec3i position;
    vec4 orientation;
    int32 flatMode;
    uint32 flags;
  };

  // Horizon segments of the tile display: none are built yet, so no point
  // lies beyond a horizon line.
  class TTileDisplayController {
   public:
    explicit TTileDisplayController(CMapController* owner) : m_pOwner(owner) {}
    void Update() {}
    bool IsBeyondHorizon(const vec2i&, int32) const { return false; }
    int32 GetSegmentCount() const { return 0; }
    CMapController* GetOwner() const { return m_pOwner; }

   private:
    CMapController* m_pOwner;
  };

  // What the controller reads of and tells the scene, the renderer and the
  // current map service; the engine wiring fills it.
  struct TLinks {
    // scene
    vec2i pivot = vec2i(kUnset, kUnset);
    bool globeLock = false;
    void* activeMap = nullptr;
    bool mapsShown = true;
    bool mapsCoverView = true;
    int32 cullMarginPx = 0;
    float cachedLonScale = 0;  // 0 = none
    bool terrain = false;
    bool viewUpdateNeeded = false;
    bool worldGlobeState = false;
    bool worldDrawsGlobe = false;
    float screenDpi = 160;
    int32 screenWidth = 480, screenHeight = 640;
    uint32 redrawFlags = 0;
    int32 scaleRefreshes = 0;
    int32 styleUpdates = 0;
    int32 globeStateChanges = 0;
    // renderer
    float displayScale = 1.0f;
    int32 freePointBuffers = 2;
    int32 horizonChanges = 0;
    // map service
    bool hasMapService = false;
    int32 zoomMin = 0, zoomMax = 95;
    bool follow = false, augmentedReality = false;
    int32 labelClears = 0;
  };

  // The base map of the quadtree maps: centre in degrees and the four offsets
  // (map units) of its start rectangle.
  struct TBaseMap {
    double lon = 0, lat = 0;
    int32 o1 = 0, o2 = 0, o3 = 0, o4 = 0;
    int32 qtDepth = 0;  // depth of the base map's quadtree
  };

  CMapController();
  ~CMapController();
  CMapController(const CMapController&) = delete;
  CMapController& operator=(const CMapController&) = delete;

  // The engine's set-up call (counted, and failing on request in engine
  // tests) around the controller's own initialisation.
  bool Init(bool placeOnBaseMap) {
    standin::Record("CMapController::Init %d", placeOnBaseMap ? 1 : 0);
    ++inits;
    return !standin::Fails("CMapController::Init") && Setup(placeOnBaseMap);
  }
  bool Setup(bool placeOnBaseMap);
  void SetBaseMap(const TBaseMap* base) { m_bHasBase = base != nullptr; if (base) m_tBase = *base; }
  TLinks& Links() { return m_tLinks; }

  // Zoom levels.
  int GetLevelFromAltitude(float altitude) const;
  int GetLevelOfAltitude(float altitude) const { return GetLevelFromAltitude(altitude); }
  float GetLevelValue(int level) const;
  int GetCurrentLevel() const;
  bool IsAtLevelLimit() const;
  int32 GetLevelLimit() const { return m_iLevelLimit; }
  void SetCloseZoom(bool on);
  const float* GetZoomAltitudes() const { return m_fZoomAltitudes; }
  // The level of an altitude without the raise to the first usable level.
  int LevelIndexOf(float altitude) const;

  // Altitude questions.
  float GetAltitude() const { return m_pCamera ? m_pCamera->GetAltitude() : 0.f; }
  bool IsAboveAltitudeThreshold() const { return GetAltitude() >= m_fGlobeAltitude; }
  bool IsGlobeAltitude(float a) const { return m_fGlobeAltitude <= a; }
  bool IsAtZoomInLimit() const { return GetAltitude() <= ZoomInLimitAltitude(); }
  bool IsAtZoomOutLimit() const { return GetAltitude() >= ZoomOutLimitAltitude(); }
  bool IsMapDetailAltitude() const;
  bool IsFarAltitude() const { return GetAltitude() >= m_fFarAltitude; }
  bool IsBelowWorldDetailAltitude() const { return GetAltitude() < m_fWorldDetailAltitude; }
  bool IsLabelDetailAltitude() const { return GetAltitude() <= m_fLabelDetailAltitude; }
  bool IsAboveStreetAltitude() const { return GetAltitude() >= m_fStreetAltitude; }
  float ZoomInLimitAltitude() const;
  float ZoomOutLimitAltitude() const;

  // Display levels (-1 / false: no level table).
  bool UpdateDisplayLevel(float height, bool hysteresis);
  float GetDisplayLevelAltitude(int i) const;
  int32 GetDisplayLevelIndex() const { return m_tDisplayLevels.iCurrent; }
  // The first quadtree level finer than the current display level, and its
  // display level counterpart; the altitude where that quadtree level's
  // tiles begin to be shown.
  void GetQTLevelRange(int32& qtLevel, int32& displayQTLevel) const;
  float GetQTLevelAltitude() const;
  const CMapQTLevel& GetQTLevel() const { return m_tQTLevel; }
  // Base map quadtree depth, or -1 without a base map.
  int32 GetBaseMapDepth() const { return m_bHasBase ? m_tBase.qtDepth : -1; }

  // Accessors.
  float GetTiltAngle() const { return m_fTiltAngle; }
  float GetMinTiltAngle() const { return m_fMinTiltAngle; }
  void SetMinTiltAngle(float a) { m_fMinTiltAngle = a; }
  float GetForcedFovAngle() const { return m_fForcedFovAngle; }
  float GetVerticalFovAngle() const;
  float GetVisibleWidthMeters() const;
  float GetMapDistance(const vec2i& a, const vec2i& b) const;
  void ResetFollowAngles() { m_fFollowPitch = m_fFollowHeadingOffset = 0; }
  void SetPerspective(bool on) { m_bPerspective = on; }
  bool IsAutoZoom() const { return m_bAutoZoom; }
  float GetAutoZoomAltitude() const { return m_fAutoZoomAltitude; }
  float GetAutoTiltTopAltitude() const { return m_fAutoTiltTopAltitude; }
  float GetAutoTiltBaseAltitude() const { return m_fAutoTiltBaseAltitude; }
  float GetFollowHeight() const { return m_fFollowHeight; }
  // The camera field of view the map service takes from the common settings.
  bool IsAutomaticCameraAngle() const { return m_bAutomaticCameraAngle; }
  void SetAutomaticCameraAngle(bool on) { m_bAutomaticCameraAngle = on; }
  float GetCameraHorizontalAngle() const { return m_fCameraHorizontalAngle; }
  float GetCameraVerticalAngle() const { return m_fCameraVerticalAngle; }
  void SetCameraAngles(float horizontal, float vertical) {
    m_fCameraHorizontalAngle = horizontal;
    m_fCameraVerticalAngle = vertical;
  }

  // Camera text "%d %d %d %f %f".
  unsigned GetStateStringSize() const { return 64; }
  void GetStateString(char* out) const;
  void SetStateString(const char* text);

  // Camera moves without animation (the animated forms come with the pivot
  // and zoom work).
  void TakeSnapshot(TCameraSnapshot& s) const;
  void RestoreSnapshot(const TCameraSnapshot& s);
  void ApplyOrientation(float tilt, float heading);
  void SetCameraPosition(const vec3i& cameraUnits);
  float GetAltitudeForRect(const recti& r) const;
  void ZoomToRect(const recti& r, bool capAltitude);
  bool IsAnimating() const { return m_iAnimating != 0; }

  // Projection, view update and visibility.
  void SetViewport(int iWidth, int iHeight, const float* pAngles);
  void SetForcedFovAngle(float angle);
  void UpdateView(bool recordMotion);
  void SetScreenLine(const vec2i& p1, const vec2i& p2);
  void GetScreenLine(vec2i& p1, vec2i& p2) const { p1 = m_tScreenLine.p1; p2 = m_tScreenLine.p2; }
  void SetScreenPivot(const vec2i& pt) { m_tScreenPivot = pt; }
  const vec2i& GetScreenPivot() const { return m_tScreenPivot; }
  bool IsRectVisible(const recti& r, bool exact) const;
  bool IsPointVisible(const vec2i& p) const;
  bool IsRectInFootprintPolygon(const recti& r) const;
  int AdjustRectForWrap(const recti& ref, recti& r) const;
  void GetFootprintRect(recti& out) const { out = m_tFootprint.rect; }
  const recti* GetFootprintPolygonRect() const;
  void GetVisibleRect(recti& out, bool withMargin);
  void GetViewCentre(vec2i& out) const;
  void GetViewCenter(vec2i& out) const { GetViewCentre(out); }
  void UpdateViewCentre();
  int GetFarDistance() const;
  int GetFootprintSegmentCount() const { return m_tTileDisplay.GetSegmentCount(); }
  void UpdateGlobeMode(bool zoomIn, bool force);
  int SelectMapAtView();
  const TViewFootprint& GetFootprint() const { return m_tFootprint; }
  const TViewFootprint& GetFootprintExact() const { return m_tFootprintExact; }
  const int32* GetCornerIndex() const { return m_aCornerIndex; }
  bool HasGroundHit() const { return m_bGroundHit; }
  bool IsWrapAround() const { return m_bWrapAround; }
  bool IsFastMotion() const { return m_bFastMotion; }
  bool IsHorizonVisible() const { return m_bHorizonVisible; }
  int32 GetHorizonRow() const { return m_iHorizonRow; }
  float GetHorizonTiltAngle() const { return m_fHorizonTiltAngle; }
  float GetPixelFactorNear() const { return m_fPixelFactorNear; }
  float GetPixelFactorFar() const { return m_fPixelFactorFar; }
  int32 GetLookDistance() const { return m_iLookDistance; }
  int32 GetLevel() const { return m_iLevel; }
  CCameraAnimation* GetAnimation() { return m_pAnimation; }
  TTileDisplayController& GetTileDisplay() { return m_tTileDisplay; }

  // Tile walks.
  uint32 GetDisplayLevel() const { return uint32(m_tDisplayLevels.iCurrent); }
  bool IsPointBeyondHorizon(const vec2i& p, int32 type) const { return m_tTileDisplay.IsBeyondHorizon(p, type); }
  uint32 GetLevelHorizonCount() const { return 0; }
  bool IsFlatView() const { return m_bFlatMode; }
  // A north-up flat view of a map rectangle at a display level, without a
  // camera (for tile walks driven directly).
  void SetView(const recti& view, uint32 displayLevel);

  C3DCamera& GetCamera() { return camera; }
  const C3DCamera& GetCamera() const { return camera; }

  // The engine's view commands, recorded until the pivot, follow, animation
  // and zoom work builds them.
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
  bool IsInGlobeRange() const { return inGlobeRange; }
  bool IsAtGlobeThreshold() const { return atGlobeThreshold; }
  bool IsPositioned() const { return positioned; }
  const vec2i& GetPosition() const { return position; }
  double GetMapUnitsPerPixel() const { return unitsPerPixel; }
  void MarkViewUpdate() {
    ++viewUpdateMarks;
    m_uViewFlags |= 1;
  }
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
  double unitsPerPixel = 0.0;
  vec2i position;
  int inits = 0;
  int updateViews = 0;
  int viewUpdateMarks = 0;

 private:
  struct TScreenLine {
    vec2i p1, p2;
    float a = 0, b = 0, c = 0;
    bool degenerate = true;
  };
  bool FillDisplayLevels();
  void MeasureLevelLimit();
  void ComputeCornerIndex(const TViewFootprint& f, int32* out) const;
  void RecordMotion();
  float HorizonAngle() const;
  void ComputePixelFactors();
  bool GroundUnder(float sx, float sy, vec2i& out) const;

  C3DCamera* m_pCamera;
  CCameraAnimation* m_pAnimation;
  TLinks m_tLinks;
  TBaseMap m_tBase;
  bool m_bHasBase = false;
  bool m_bBasePlaced = false;
  TStepAccel m_tPanStep, m_tZoomStep, m_tRotateStep;
  bool m_bPerspective = true;
  TViewFootprint m_tFootprint, m_tFootprintExact, m_tFootprintSpare;
  int32 m_iHorizonRow = 0;
  int32 m_iAnimating = 0;
  uint32 m_uViewFlags = 0;
  bool m_bFollowMode = false, m_bAutoZoom = false;
  float m_fAutoZoomAltitude = 0;
  float m_fTiltAngle = 30;
  bool m_bHorizonVisible = false;
  float m_fHorizonTiltAngle = 35;
  float m_fZoomAltitudes[kZoomLevels];
  float m_fGlobeAltitude = 6000000, m_fMapDetailAltitude = 2000000, m_fFarAltitude = 6000000;
  float m_fWorldDetailAltitude = 800500, m_fLabelDetailAltitude = 187500, m_fStreetAltitude = 70000;
  float m_fAutoTiltTopAltitude = 3000000, m_fAutoTiltBaseAltitude = 100000;
  vec2i m_tViewCentre = vec2i(kUnset, kUnset), m_tViewCentreCam = vec2i(kUnset, kUnset);
  int32 m_iLevel = 0;
  int32 m_iLevelLimit = kUnset;
  TTileDisplayController m_tTileDisplay;
  float m_fMinTiltAngle = 15;
  float m_fMinAltitude;
  float m_fFollowPitch = 0, m_fFollowHeadingOffset = 0, m_fFollowHeight = 1.2f;
  float m_fForcedFovAngle = 0;
  bool m_bAutomaticCameraAngle = true;
  float m_fCameraHorizontalAngle = 52.0f, m_fCameraVerticalAngle = 40.0f;
  int32 m_iSavedAltitude3D = int32(0x80000000), m_iSavedAltitude2D = int32(0x80000000);
  TDisplayLevels m_tDisplayLevels;
  CMapQTLevel m_tQTLevel{this};
  bool m_bFastMotion = false;
  tq7std::vector<TMotionSample> m_tMotionHistory;
  // view update state
  bool m_bGroundHit = false;
  bool m_bFootprintHasCamera = false;
  vec2i m_tFootprintWithCamera[6];
  recti m_tFootprintWithCameraRect;
  int32 m_iLookDistance = 0;
  int32 m_aCornerIndex[7] = {0, 0, 0, 0, 0, 0, 0};
  int32 m_aCornerIndexExact[7] = {0, 0, 0, 0, 0, 0, 0};
  bool m_bWrapAround = false;
  bool m_bPolygonTest = false;
  bool m_bFlatMode = true;
  bool m_bTiltAnimation = false;
  float m_fPixelFactorNear = 0, m_fPixelFactorFar = 0;
  vec2i m_tScreenPivot;
  bool m_bKeepScreenPivot = false;
  TScreenLine m_tScreenLine;
  bool m_bScreenLineSet = false;
  bool m_bPivotStale = false;
};
