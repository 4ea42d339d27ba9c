// CMapController steers the camera of one map view: the zoom-level and
// display-level tables, altitude questions, the saved camera text, the
// viewport projection, the per-frame view update (ground footprint, view
// centre, level, horizon, wrap, motion) and the visibility tests of map
// rectangles and points.
#pragma once
#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/CameraAnimation.h"
#include "Engine/Camera/ValueSmoother.h"
#include "Engine/QTMap/QTLevel.h"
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
  enum { kZoomLevels = 122, kMinLevel = 17, kMaxLevel = 112, kDisplayLevels = 22 };
  static constexpr int32 kUnset = 0x7FFFFFFF;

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
    // Moves the footprint by a fraction of the way from one camera-unit
    // point to another: the camera-unit corners by the rounded scaled
    // difference, the map-unit corners by that difference in map units.
    void Pan(const vec2i& from, const vec2i& to, double fraction);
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

  // A ground point (camera units, unset allowed) held under a screen point
  // while the camera turns or zooms.
  struct TPivot {
    vec2i world = vec2i(kUnset, kUnset);
    vec2i screen;
    bool bGlobe = false;
  };

  // The camera and the controller's view state, for trying a view and
  // undoing it.
  struct TCameraSnapshot {
    int32 animating = 0;
    bool pivotStale = false;
    bool mode3D = false;
    vec3i position;
    float tilt = 0, heading = 0, roll = 0;
    uint32 flags = 0;
    int32 level = 0;
    int32 saved3D = int32(0x80000000), saved2D = int32(0x80000000);
  };

  enum THorizonType { eHorizonVariable = 0, eHorizonNear = 1, eHorizonMax = 8 };

  // Lines across a tilted view at chosen distances from its near edge: map
  // tiles, labels and objects beyond them are drawn with less detail.
  class TTileDisplayController {
   public:
    // Six points forming the directed lines S1 -> S0, S3 -> S2 (the cross
    // line) and S5 -> S4, in map units; unset when S0, S2 or S4 has x unset.
    struct TSegment {
      vec2i S[6];
      TSegment();
      bool IsUnset() const { return S[0].x == kUnset || S[2].x == kUnset || S[4].x == kUnset; }
    };
    // The distances (map units from the near edge) of the fixed segments for
    // a view D deep, h above the ground, tilted t degrees.
    struct TDistances {
      int32 near[3];
      int32 type2, type3, type4, type5, type6, type7, type8;
    };
    static TDistances Distances(double D, double h, double t, bool horizonVisible);

    explicit TTileDisplayController(CMapController* owner);
    ~TTileDisplayController();
    TTileDisplayController(const TTileDisplayController&) = delete;
    TTileDisplayController& operator=(const TTileDisplayController&) = delete;
    void Update();
    const TSegment& GetSegment(THorizonType eType, int32 iIndex) const;
    bool IsRectBeyond(int32 iIndex, const recti& r, THorizonType eType, bool bCrossOnly) const;
    bool IsPointBeyond(const vec2i& p, THorizonType eType) const;
    bool IsBeyondHorizon(const vec2i& p, int32 type) const { return IsPointBeyond(p, THorizonType(type)); }
    int32 GetSegmentCount() const { return int32(m_iCount); }
    // The first line-set of the view: the first variable segment, else the
    // first near segment (null when unset).
    const TSegment* FirstSegment() const;
    CMapController* GetOwner() const { return m_pController; }

   private:
    struct TFrame {
      vec2d c[4];  // corners, x scaled by the longitude scale
      vec2d m03, dir;
      double D;
    };
    void Build(TSegment& out, const TFrame& f, double d, bool force) const;
    bool Append(const TSegment& s);
    bool Reserve(uint32 count);
    const TSegment* Fixed(THorizonType eType) const;

    TSegment* m_tSegments = nullptr;
    uint32 m_iCount = 0, m_iCapacity = 0;
    bool m_bAllocFailed = false;
    TSegment m_aNear[3];
    TSegment m_tType3, m_tType4, m_tType5, m_tType6, m_tType2, m_tType7, m_tType8;
    CMapController* m_pController;
  };



  // The altitude glide of the following camera: an attenuating curve over
  // the logarithm of the altitude.
  struct TAltitudeSmoother : RealSmooth::CAttenuationSmoother<float, float> {
    tq7PChronometer watch;
    float fTarget = 0, fDurationMs = 0, fStartMs = 0;
    bool RetargetKeepingSpeed(float end, float duration, float t);
    // Sets the wanted altitude w from the current altitude c.
    void SetTarget(float w, float c);
    // The smoothed altitude, 0 when not gliding.
    float GetAltitude() const;
    bool IsRunning() const { return watch.IsRunning(); }
    float Now() const { return float(watch.GetCurrent(1)); }
  };

  // The pan keep point: a ground point (camera units) held at an offset
  // from the screen centre.
  struct TKeepPoint {
    vec2i world = vec2i(kUnset, kUnset);
    vec2i offset;
    bool pending = false;
  };

  // The base map of the quadtree maps: centre in degrees and the four offsets
  // (map units) of its start rectangle.
  struct TBaseMap {
    double lon = 0, lat = 0;
    int32 o1 = 0, o2 = 0, o3 = 0, o4 = 0;
    int32 qtDepth = 0;  // depth of the base map's quadtree
    // Tile size (map units) of each quadtree level 0..qtDepth; null = none.
    const uint32* tileSizes = nullptr;
    bool noHorizonSegments = false;
    uint32 TileSize(int32 level) const {
      return tileSizes && level >= 0 && level <= qtDepth ? tileSizes[level] : 0;
    }
  };

  CMapController();
  ~CMapController();
  CMapController(const CMapController&) = delete;
  CMapController& operator=(const CMapController&) = delete;

  // Fills the display levels, sets the camera up and makes the animation on
  // first use, and with placeOnBaseMap takes the base map of the host's
  // current map (none without one; a controller without a host keeps the
  // base map it was given) and measures the level limit over it; false
  // when memory runs out.
  bool Init(bool placeOnBaseMap);
  void SetBaseMap(const TBaseMap* base) { m_bHasBase = base != nullptr; if (base) m_tBase = *base; }
  // What the controller asks of and tells the engine it belongs to: the
  // scene, the renderer, the current map service and the navigation system.
  // Without a host the controller stands alone: no map service, no scene
  // (the screen is the camera's viewport at 160 dpi).
  class IHost {
   public:
    // The engine's screen in pixels and its vertical dots per inch.
    virtual void GetScreen(int32& width, int32& height, float& dpi) = 0;
    // Scene.
    virtual vec2i GetPivotPoint() = 0;  // unset: x or y kUnset
    virtual bool IsGlobeLocked() = 0;
    virtual bool HasActiveMap() = 0;
    // The base map of the scene's current map; false without a current map.
    virtual bool GetBaseMap(TBaseMap& base) = 0;
    virtual int32 GetCullMarginPx() = 0;
    virtual bool IsTerrainEnabled() = 0;
    virtual bool WorldDrawsGlobe() = 0;
    // The map point (map units) on the world sphere under a screen point,
    // its view taken from the camera; false below the globe altitude or
    // when the ray misses the globe.
    virtual bool GlobePointUnder(const vec2i& screen, vec2i& world) = 0;
    // The scene's cached longitude scale (0: none) and the refresh of its
    // scale tables for a new one.
    virtual float GetCachedLonScale() = 0;
    virtual void UpdateScale(float lonScale) = 0;
    virtual bool IsViewUpdateNeeded() = 0;
    virtual void RestartInfoToolTimer() = 0;
    virtual void SetRedrawFlags(uint32 flags) = 0;
    virtual void UpdateRenderStyles(CMapController& controller) = 0;
    // Rows of the scene's route display element, -1 without one.
    virtual int32 GetRouteRows() = 0;
    // Renderer.
    virtual float GetDisplayScale() = 0;
    virtual void OnHorizonChanged() = 0;
    // Current map service.
    virtual bool HasMapService() = 0;
    virtual uint32 GetAppVariant() = 0;
    virtual bool IsFollowingPosition() = 0;
    virtual bool IsAugmentedRealityView() = 0;
    virtual void GetZoomRange(int32& minLevel, int32& maxLevel) = 0;
    virtual int32 GetOrientationMode() = 0;
    virtual int32 GetAutoZoomFlag() = 0;
    virtual bool SelectMapAtPosition() = 0;
    // The installed map (its index in the installed-maps list) for the
    // current view, under the vehicle while following it (followOrAR), -1
    // when none or while the world map shows the globe; the current map
    // service shows the installed map of that index.
    virtual int32 PickMapAtView(bool followOrAR) = 0;
    virtual void ActivateMap(int32 index) = 0;
    // The label node lists of every registered map service are emptied.
    virtual void ClearLabelNodes() = 0;
    // The follow step changed the zoom level.
    virtual void ZoomLevelChanged(int32 level) = 0;
    // The running view change ended: 0 finished, -34 cut short.
    virtual void AnimationEnded(int32 result) = 0;
    // The map service follows the vehicle from now on, at this zoom level
    // (-1 keeps the level): after an animation that asked for it, or when
    // the controller starts its follow mode.
    virtual void StartFollowPosition(int32 level) = 0;
    // An animation starts or ends at this camera altitude: the layers and
    // map extensions shown there (flatMode: the camera draws the map).
    virtual void LayersAtAltitude(float altitude, bool flatMode) = 0;
    // The globe-or-map decision of the view update, told to the scene: the
    // world map's globe state, entered or left; the globe shown (the maps'
    // layers hidden) or the maps shown; the scene choosing between them
    // itself; whether the maps cover the view.
    virtual bool IsGlobeState() = 0;
    virtual void SetGlobeState(bool on) = 0;
    virtual void ShowGlobe() = 0;
    virtual void ShowMaps() = 0;
    virtual void ChooseMapView() = 0;
    virtual bool MapsCoverView() = 0;
    // Navigation system.
    virtual float GetSpeed() = 0;  // km/h
    virtual bool IsSpeedKnown() = 0;
    virtual bool IsPositionLost() = 0;
    virtual float GetSpeedAltitude() = 0;
    virtual int32 GetDistanceToManoeuvre() = 0;

   protected:
    ~IHost() = default;
  };
  void SetHost(IHost* host) { m_pHost = host; }
  IHost* GetHost() const { return m_pHost; }
  // The application variant number of the current map service (the low
  // half of the host's value; 0 without one) and the scene's terrain display.
  uint32 GetAppVariant() const { return m_pHost ? m_pHost->GetAppVariant() & 0xFFFF : 0; }
  bool IsTerrainEnabled() const { return m_pHost && m_pHost->IsTerrainEnabled(); }
  // The world map is in its globe state (false without a host).
  bool IsGlobeState() const { return m_pHost && m_pHost->IsGlobeState(); }
  const TBaseMap* BaseMap() const { return m_bHasBase ? &m_tBase : nullptr; }

  // Zoom levels.
  int GetLevelFromAltitude(float altitude) const;
  int GetLevelOfAltitude(float altitude) const { return GetLevelFromAltitude(altitude); }
  float GetLevelValue(int level) const;
  int GetCurrentLevel() const;
  bool IsAtLevelLimit() const;
  int32 GetLevelLimit() const { return m_iLevelLimit; }
  // The close zoom of the augmented-reality view: the closest level's
  // altitude becomes 1.0 while on (the camera comes down to eye height) and
  // gets its own back when off; asking for the state it is in changes
  // nothing.
  void SetCloseZoom(bool on);
  const float* GetZoomAltitudes() const { return m_fZoomAltitudes; }
  // The level of an altitude without the raise to the first usable level.
  int LevelIndexOf(float altitude) const;

  // Altitude questions.
  float GetAltitude() const { return m_pCamera ? m_pCamera->GetAltitude() : 0.f; }
  bool IsAboveAltitudeThreshold() const { return GetAltitude() >= m_fGlobeAltitude; }
  bool IsGlobeAltitude(float a) const { return m_fGlobeAltitude <= a; }
  // Compared in camera units: a camera put at a limit altitude holds it
  // rounded to 1/32.
  bool IsAtZoomInLimit() const;
  bool IsAtZoomOutLimit() const;
  bool IsMapDetailAltitude() const;
  bool IsFarAltitude() const { return GetAltitude() >= m_fFarAltitude; }
  float FarAltitude() const { return m_fFarAltitude; }
  float WorldDetailAltitude() const { return m_fWorldDetailAltitude; }
  bool IsBelowWorldDetailAltitude() const { return GetAltitude() < m_fWorldDetailAltitude; }
  bool IsLabelDetailAltitude() const { return GetAltitude() <= m_fLabelDetailAltitude; }
  // The camera at or below the low-altitude threshold (the street altitude
  // until set).
  bool IsBelowLowAltitude() const { return GetAltitude() <= m_fLowAltitude; }
  void SetLowAltitude(float altitude) { m_fLowAltitude = altitude; }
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

  // Pivot, rotation and tilt.
  TPivot MakePivot();
  void RestorePivot(const TPivot& p);
  void KeepWorldPointAt(int x, int z, int sx, int sy);
  // The ground point (camera units) under a screen point: on the world
  // sphere at the globe's altitudes, else on the camera's ground.
  bool GroundPointUnder(const vec2i& screen, vec2i& out) const;
  TCameraSnapshot TakeSnapshot() const;
  void TakeSnapshot(TCameraSnapshot& s) const { s = TakeSnapshot(); }
  void RestoreSnapshot(const TCameraSnapshot& s);
  void RotationAround(C3DCamera::TAxe eAxe, float fAngle);
  bool ApplyOrientation(const float* pAngles, bool bAnimate, bool bRecordTilt, bool bForce);
  void SetTiltSetting(float fDegrees, bool bAnimate, bool bApply, bool bForce);
  bool SetTilt(float fDegrees, bool bAnimate, bool bRestorePivot);
  void SwitchToFlatMode();
  bool SetViewMode(bool b3D, bool bAnimate, bool bNorthUp);
  bool SetFlatView(bool bAnimate);
  void AutoTilt();
  bool IsAutoTilt() const { return m_bAutoTilt; }
  bool IsUserTiltHigh() const { return m_bUserTiltHigh; }
  float GetUserTiltAltitude() const { return m_fUserTiltAltitude; }
  float GetUserTiltLimit() const { return m_fUserTiltLimit; }
  float GetTargetPitch() const { return m_fTargetPitch; }
  int32 GetSavedAltitude3D() const { return m_iSavedAltitude3D; }
  int32 GetSavedAltitude2D() const { return m_iSavedAltitude2D; }
  void SetHeading(const vec2i& ptScreen, float fDegrees, int iDurationMs);
  bool SetHeadingDegrees(float fDegrees, bool bAnimate, bool bAroundPivot);
  bool ResetHeading(bool bAnimate);
  bool RotateToNorth(bool bAnimate);
  void SetTiltByGesture(float fDegrees);
  void TiltUpStep();
  void TiltDownStep();
  void TiltUpBy(float a);
  void TiltDownBy(float a);
  void HeadingLeftStep() { HeadingStep(-1); }
  void HeadingRightStep() { HeadingStep(1); }
  void TiltAroundPivotUpStep();
  void TiltAroundPivotDownStep();
  void HeadingAroundPivotLeftStep() { HeadingAroundPivotStep(-1); }
  void HeadingAroundPivotRightStep() { HeadingAroundPivotStep(1); }
  int InitView(const vec2i& pos, float fTiltDegrees, float fHeadingDegrees);
  bool IsViewInitialised() const { return m_bViewInitialised; }
  const TStepAccel& GetRotateStep() const { return m_tRotateStep; }
  void ResetRotateStep() { m_tRotateStep.fCurrent = 1; }
  bool IsPivotStale() const { return m_bPivotStale; }
  // The ground point under the pivot is looked up again at the next turn.
  void MarkPivotStale() { m_bPivotStale = true; }
  void SetForcedPivot(const vec2i* pt) {
    m_bForcedPivot = pt != nullptr;
    if (pt) m_tForcedPivot = *pt;
  }
  void SetGlobeAltitude(float a) { m_fGlobeAltitude = a; }
  float GetGlobeAltitude() const { return m_fGlobeAltitude; }
  void SetTiltAngle(float deg) { m_fTiltAngle = deg; }
  void SetCameraPosition(const vec3i& cameraUnits);
  float GetAltitudeForRect(const recti& r) const;
  void ZoomToRect(const recti& r, float fMaxAltitude) { ZoomToRect(r, fMaxAltitude, nullptr); }
  bool IsAnimating() const { return m_iAnimating != 0; }
  // Animation control: at most one camera animation runs; UpdateView steps
  // it once per frame. Starts return 1 (true) when the animation runs.
  int StepAnimation(bool bFinish);
  void LeaveFreeViewMode();
  int StartFlyTo(const double* target, const float* pAngles, bool bFollow, bool bShort);
  int StartUpFlight(const float* from, const float* to);
  int StartRouteAnimation(int iRouteId, int iDurationMs, int iMinFrames);
  // Flies along n route points (x, z pairs in map units) of length L down
  // to an altitude and the angles (tilt, heading, roll); 1 when the flight
  // runs.
  int FlyAlongPoints(const double* pts, int n, double length, float fAltitude, const float* pAngles);
  void Fling(int dx, int dy);
  int AnimateTiltForRoute(bool bClose);
  int AnimateTiltTo(float fDegrees);
  bool IsStartUpFlight() const { return IsTag(0); }
  bool IsViewModeAnimation() const { return IsTag(1); }
  bool IsFling() const { return IsTag(2); }
  bool IsHeadingAnimation() const { return IsTag(3); }
  bool IsFlyOverAnimation() const { return IsTag(4); }
  bool IsRouteAnimation(int id) const { return IsTag(5) && m_iRouteAnimationId == id; }
  void SetFlyOverArea(bool bOn, const recti& rect, const vec2i& screenPt);
  void SetFollowAfterAnimation(bool on, int32 level) { m_bFollowAfterAnim = on, m_iFollowLevel = level; }
  bool IsFollowAfterAnimation() const { return m_bFollowAfterAnim; }
  void SetAnimationEndsAutoZoom(bool on) { m_bAnimEndsAutoZoom = on; }
  const TKeepPoint& GetKeepPoint() const { return m_tKeepPoint; }
  const vec3d& GetAnimationFrom() const { return m_tAnimFrom; }
  const vec3d& GetAnimationTo() const { return m_tAnimTo; }

  // Zoom and positioning.
  int SetCameraPosition(const vec3i& target, const vec2i& screenPt, int iAnimate, const float* pAngles,
                        bool bForceAnim, bool bUpdateMode);
  int SetCameraPosition(const vec2i& mapPoint, float fAltitude, const vec2i& screenPt, int iAnimate,
                        const float* pAngles, bool bForceAnim, bool bUpdateMode);
  // The scene shows the layers of the camera's altitude: for a view placed
  // at once (an animation tells them at its start and its end itself).
  void ShowLayersOfAltitude() { NotifyLayers(); }
  void CentreAtPivot(const vec2i& pt, int iAnimate);
  // Puts the camera over a map point at an altitude (map units) with the
  // current angles, the heading turned to north when asked, without an
  // animation, and asks the scene to redraw.
  void MoveCameraTo(const vec2i& mapPoint, float fAltitude, bool bNorthUp);
  void ZoomToAltitude(const vec2i& pos, float fAltitude, const float* pAngles, int iAnimate, bool bUserZoom);
  void ZoomToAltitude(double x, double z, float fAltitude, const float* pAngles, int iAnimate, bool bUserZoom);
  void SetHeightAboveGround(float fHeight, bool bAlongView);
  void ZoomInStep(float fDistance);
  void ZoomOutStep(float fDistance);
  void ZoomToLevel(int iLevel, int iDurationMs);
  void ZoomToLevelAt(const vec2i& screenPt, int iLevel, int iDurationMs);
  void PanStep(int iDirection);
  void PinchZoom(const vec2i& old1, const vec2i& old2, const vec2i& new1, const vec2i& new2, bool bRotate);
  float GetAltitudeForRect(const recti& mapRect, const recti& screenRect, float fHeading) const;
  void ZoomToRect(const recti& mapRect, float fMaxAltitude, const vec2i* pScreenPt);
  void CenterOnRect(const recti& mapRect, const recti& screenRect, float fMaxAltitude);
  const TStepAccel& GetZoomStep() const { return m_tZoomStep; }
  const TStepAccel& GetPanStep() const { return m_tPanStep; }

  // The following camera of navigation.
  void FollowPosition(const double* pos, float fHeadingRad, float fSpeedAltitude);
  float GetFollowAltitude(float fSpeedAltitude) const;
  float GetTiltFactor() const;
  void StopAutoZoom();
  void ResetAutoZoom();
  void ResetRouteTiltTimer() { m_uRouteTiltTimeMs = 0; }
  float GetRouteTilt(int iRows, float fMaxAltitude);
  int GetRowsAtTilt(float fDegrees);
  const TAltitudeSmoother& GetAltitudeSmoother() const { return m_tAltitudeSmoother; }
  TAltitudeSmoother& AltitudeSmoother() { return m_tAltitudeSmoother; }
  const vec3i& GetFollowTarget() const { return m_tFollowTarget; }
  bool IsRouteTiltClose() const { return m_bRouteTiltClose; }
  void SetAutoZoom(bool on) { m_bAutoZoom = on; }
  void SetFollowHeight(float h) { m_fFollowHeight = h; }

  // Projection, view update and visibility.
  void SetViewport(int iWidth, int iHeight, const float* pAngles);
  void SetForcedFovAngle(float angle);
  void UpdateView(bool recordMotion);
  void SetScreenLine(const vec2i& p1, const vec2i& p2);
  void GetScreenLine(vec2i& p1, vec2i& p2) const { p1 = m_tScreenLine.p1; p2 = m_tScreenLine.p2; }
  // Whether the line was given (false: the default one of the screen height).
  bool IsScreenLineSet() const { return m_bScreenLineSet; }
  // The map fades along the screen line while on (a new controller: on,
  // 85 % and 25 %); each percentage comes with its opacity.
  void SetFadeEnabled(bool on) { m_bFadeEnabled = on; }
  bool IsFadeEnabled() const { return m_bFadeEnabled; }
  void SetFadeTransparency(uint32 fromPercent, uint32 toPercent) {
    m_uFadePercent[0] = fromPercent;
    m_uFadePercent[1] = toPercent;
    for (int i = 0; i < 2; ++i) m_iFadeOpacity[i] = (int32(100 - m_uFadePercent[i]) * 255 + 50) / 100;
  }
  void GetFadeTransparency(uint32& fromPercent, uint32& toPercent) const {
    fromPercent = m_uFadePercent[0];
    toPercent = m_uFadePercent[1];
  }
  int32 GetFadeOpacity(int32 end) const { return m_iFadeOpacity[end ? 1 : 0]; }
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
  bool IsRectBeyondHorizon(int32 index, const recti& r, int32 type, bool crossOnly) const {
    return m_tTileDisplay.IsRectBeyond(index, r, THorizonType(type), crossOnly);
  }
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
  // The quadtree level whose tiles the view shows: with a base map the
  // level of the current display level (the first quadtree level finer than
  // it, counted from the base map's depth); without one the display level
  // itself, as after SetView (tile walks name the level directly).
  uint32 GetTileLevel() const;
  bool IsPointBeyondHorizon(const vec2i& p, int32 type) const { return m_tTileDisplay.IsBeyondHorizon(p, type); }
  // The level horizon lines of the view (the variable horizon segments).
  uint32 GetLevelHorizonCount() const { return uint32(m_tTileDisplay.GetSegmentCount()); }
  bool IsFlatView() const { return m_bFlatMode; }
  // The view mode of the camera: 1 the flat (2D) camera, 0 the 3D one.
  int32 GetViewModeSetting() const { return camera.IsFlatMode() ? 1 : 0; }
  // A north-up flat view of a map rectangle at a display level, without a
  // camera (for tile walks driven directly: the level is the tiles' level,
  // and unitsPerPixel keeps what the caller gives until the camera's
  // display level changes).
  void SetView(const recti& view, uint32 displayLevel);

  C3DCamera& GetCamera() { return camera; }
  const C3DCamera& GetCamera() const { return camera; }

  // Free view: an animation other than the route animation runs.
  bool IsFreeViewMode() const { return m_iAnimating && m_pAnimation && m_pAnimation->m_iTag != 5; }
  // A position is still to be restored: the pan keep point a fling left
  // pending for the next view update.
  bool HasPendingRestore() const { return m_tKeepPoint.pending; }
  // Stops the running animation and marks the view for recomputing.
  void EndFreeView() {
    m_uViewFlags |= 1;
    LeaveFreeViewMode();
  }
  // Ends the free view as EndFreeView does and, while the map service
  // follows the vehicle, puts the followed position back under the screen
  // pivot at once (at the altitude of the last follow step).
  void ReturnToFollowed();
  // The running animation ends at or above the globe altitude (in the
  // globe's range), or below it (in the map view).
  bool IsInGlobeRange() const;
  bool IsAnimatingToMapView() const;
  // The camera is at or above the globe altitude.
  bool IsAtGlobeThreshold() const { return IsAboveAltitudeThreshold(); }
  // The camera was placed (at a position or from a state text) since the
  // last set-up.
  bool IsPositioned() const { return m_bPositioned; }
  // The camera's ground position (map units).
  vec2i GetPosition() const;
  double GetMapUnitsPerPixel() const { return unitsPerPixel; }
  void MarkViewUpdate() { m_uViewFlags |= 1; }
  // The view is to be recomputed at the next view update.
  bool IsViewUpdatePending() const { return (m_uViewFlags & 1) != 0; }
  // Whether the view follows the map service's position or its
  // augmented-reality view (recomputed by each view update).
  bool IsFollowMode() const { return m_bFollowMode; }
  // The globe or the map view is chosen again for the camera as it is now
  // (after the maps changed): UpdateGlobeMode forced.
  void DecideGlobeOrMap() { UpdateGlobeMode(false, true); }
  // The follow mode: the camera is put at once with the followed vehicle
  // position (the last one handed to FollowPosition) under the screen
  // pivot, and the map service follows the vehicle from now on.
  void StartFollow();
  // What the scene's view modes ask: the start-up target (map x, z: the
  // followed vehicle's position when there is one, else the view centre),
  // whether the map's detail shows (the level of the camera altitude at or
  // above the detail threshold level, the level at which the base map fits
  // the screen: never without a base map), the augmented-reality camera
  // altitude and the default altitude (that of the same level; 0 without a
  // base map).
  bool HasTargetPosition() const { return m_tFollowTarget.x != kUnset && m_tFollowTarget.z != kUnset; }
  vec2i GetTargetPosition() const;
  bool IsDetailLevelReached() const { return IsAtLevelLimit(); }
  // The flight to the globe view: from where the camera is, up to the globe
  // altitude over the view centre, looking straight down with north up; 1
  // when the flight runs.
  int StartGlobeFlight();
  bool IsCloseZoom() const { return m_bCloseZoom; }
  float GetARAltitude() const { return arAltitude; }
  float GetDefaultAltitude() const { return m_iLevelLimit == kUnset ? 0.f : GetLevelValue(m_iLevelLimit); }
  float arAltitude = 1.7f;
  // The camera's scale: the camera goes to this altitude (map units) at
  // once, over the same ground point, with its angles kept.
  void SetZoomValue(float altitude);
  // The steps of held keys, once per frame: a move in direction 0-3 (the
  // pan step), a zoom step in or out, and camera step 0-7 with the engine's
  // growing step factor: 0 and 1 tilt down and up about the view's pivot, 2
  // and 3 turn left and right about it, 4 and 5 tilt the camera in place, 6
  // and 7 turn it in place.
  void KeyMove(int32 direction);
  void ZoomStep(bool in);
  void RotateStep(int32 kind, float step);
  // The pan, zoom and rotate step records (scale, current, limit each).
  void SetStepParameters(const double values[9]);
  // The pan, zoom and rotate steps back to their defaults.
  void ResetStepAccel();
  // A held key has grown one of the steps.
  bool IsStepAccelerating() const {
    return m_tPanStep.fCurrent != 1 || m_tZoomStep.fCurrent != 1 || m_tRotateStep.fCurrent != 1;
  }

  C3DCamera camera;
  double unitsPerPixel = 0.0;  // the camera's, from the last UpdateView

 private:
  struct TScreenLine {
    vec2i p1, p2;
    float a = 0, b = 0, c = 0;
    bool degenerate = true;
  };
  bool FillDisplayLevels();
  void MeasureLevelLimit();
  void ComputeCornerIndex(const TViewFootprint& f, int32* out) const;
  void RecordUserTilt(float t);
  void SetModeFromTilt();
  bool IsOtherAnimationRunning() const;
  bool StartFlyTo(const vec3i& to, const float* angles);
  // A zoom move still running when another zoom is asked ends where it is.
  void YieldZoomMove();
  bool IsTag(int32 tag) const { return m_iAnimating && m_pAnimation && m_pAnimation->m_iTag == tag; }
  bool BeginAnimation(int32 tag, int32 easing, uint32 flags, float threshold, int32 keys, int32 minFrames,
                      uint32 minMs, uint32 maxMs);
  void CommonStart(bool orientation);
  vec3d EyeMap() const;
  vec3d Angles() const;
  void StepOrientationOnly(const double* pos, const vec4& q);
  void NotifyLayers() {
    if (m_pHost) m_pHost->LayersAtAltitude(GetAltitude(), m_pCamera && m_pCamera->GetMode() == 1);
  }
  void ReportProgress(int32 v) {
    if (m_pHost) m_pHost->AnimationEnded(v);
  }
  // The host's answers, or those of a controller standing alone.
  bool HasMapService() const { return m_pHost && m_pHost->HasMapService(); }
  bool IsServiceFollowing() const {
    return HasMapService() && (m_pHost->IsFollowingPosition() || m_pHost->IsAugmentedRealityView());
  }
  bool IsARView() const { return HasMapService() && m_pHost->IsAugmentedRealityView(); }
  vec2i ScenePivot() const;
  void GetScreen(int32& width, int32& height, float& dpi) const;
  void SetRedrawFlags(uint32 flags) {
    if (m_pHost) m_pHost->SetRedrawFlags(flags);
  }
  float ClampToZoomRange(float a) const;
  bool GroundUnderS(const vec2i& screen, vec2i& out) const;
  bool StartViewModeAnimation(int32 altitude, double pitch, double heading);
  bool StartNorthAnimation(double turn);
  bool StartHeadingAnimation(const vec2i& ptScreen, const float* angles, int iDurationMs);
  bool StartZoomMove(const vec3i& from, bool keepPivot, int iDurationMs);
  float LevelBelowGlobeAltitude() const;
  float ZoomDistance(float d);
  void FitRect(const recti& mapRect, const recti* screenRect, float fMaxAltitude, const vec2i* pScreenPt);
  void HeadingStep(int sign);
  void HeadingAroundPivotStep(int sign);
  void TiltInPlace(float a, bool accelerate);
  float RotateStepAngle() const { return m_tRotateStep.fScale * m_tRotateStep.fCurrent; }
  void Accelerate();
  float Heading() const { return m_pCamera->GetAngle(C3DCamera::eAxeY); }
  float TiltRad() const { return m_pCamera->GetAngle(C3DCamera::eAxeX); }
  void RecordMotion();
  float HorizonAngle() const;
  void ComputePixelFactors();
  bool GroundUnder(float sx, float sy, vec2i& out) const;

  C3DCamera* m_pCamera;
  CCameraAnimation* m_pAnimation;
  IHost* m_pHost = nullptr;
  // A screen point standing in for the scene's pivot during a turn.
  const vec2i* m_pPivotOverride = nullptr;
  TBaseMap m_tBase;
  bool m_bHasBase = false;
  bool m_bBasePlaced = false;
  bool m_bPositioned = false;
  // SetView's view holds (its level names the tiles, its scale is kept)
  // until the camera's display level changes
  bool m_bDirectView = false;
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
  float m_fLowAltitude = 70000;
  float m_fAutoTiltTopAltitude = 3000000, m_fAutoTiltBaseAltitude = 100000;
  vec2i m_tViewCentre = vec2i(kUnset, kUnset), m_tViewCentreCam = vec2i(kUnset, kUnset);
  int32 m_iLevel = 0;
  int32 m_iLevelLimit = kUnset;
  TTileDisplayController m_tTileDisplay;
  float m_fMinTiltAngle = 15;
  float m_fMinAltitude;
  bool m_bCloseZoom = false;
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
  bool m_bFadeEnabled = true;
  uint32 m_uFadePercent[2] = {85, 25};
  int32 m_iFadeOpacity[2] = {38, 191};
  bool m_bPivotStale = false;
  // pivot and tilt state
  vec2i m_tPivotWorld = vec2i(kUnset, kUnset);
  vec2i m_tForcedPivot;
  bool m_bForcedPivot = false;
  bool m_bAutoTilt = false;
  bool m_bUserTiltHigh = false;
  float m_fUserTiltAltitude = 0, m_fUserTiltLimit = 0;
  float m_fTargetPitch = 1.5707964f;
  bool m_bViewInitialised = false;
  // animation control state
  bool m_bAnimOrientation = false;
  bool m_bAnimEndsAutoZoom = false;
  bool m_bFollowAfterAnim = false;
  int32 m_iFollowLevel = -1;
  vec3d m_tAnimFrom, m_tAnimTo;
  vec3 m_tAnimFromAngles, m_tAnimToAngles;
  vec2i m_tAnimKeepPoint = vec2i(kUnset, kUnset), m_tAnimKeepScreenPoint;
  bool m_bFlyOverArea = false;
  recti m_tFlyOverRect;
  vec2i m_tFlyOverScreenPoint;
  TKeepPoint m_tKeepPoint;
  int32 m_iRouteAnimationId = -1;
  // following camera
  TAltitudeSmoother m_tAltitudeSmoother;
  uint64 m_uLastManualZoomMs = 0;
  vec3i m_tFollowTarget = vec3i(kUnset, kUnset, kUnset);
  vec3 m_tFollowAngles;
  uint64 m_uRouteTiltTimeMs = 0;
  bool m_bRouteTiltClose = false;
};
