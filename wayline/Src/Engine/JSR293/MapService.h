// The map service: the engine-side object behind one map view of the public
// interface. It owns the view's per-view engine state (moved in and out of
// the engine when another map service becomes current), selects and follows
// its map, observes the map manager and the landmark stores, keeps the
// landmark display modes, lays out its on-map elements when a rendering
// context first arrives, and posts progress notifications to the listener
// of its running operation on the next timer tick.
#pragma once
#include "GeographicArea.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/JSR293/MapServiceCustomization.h"
#include "Engine/JSR293/MapServicePreferences.h"
#include "Engine/MapRes/DrawnPaths.h"
#include "Engine/MapRes/MapFormat.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Engine/Landmarks/LandmarkRes.h"
#include "Engine/JSR293/Landmarks/LandmarkStoresSelection.h"
#include <MapServiceApi.h>
#include "LandmarkDisplayApi.h"
#include "MapControlsApi.h"
#include "MapDebugApi.h"
#include "RouteAnimationApi.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Time.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"
#include <memory>
#include <vector>

struct TMapViewState;
struct TOffboardDataTransferStatistics;
class CNodData;
class CJSRLandmark;
class CQTreeNode;
class CHeldMapActions;
class CInfoToolMgr;
struct CMarkerOverlayWrapper;
class CRouteDrawingData;
class CEngine;
class CSceneMgr;
class CJSRClient;
class CLayerMgr;
class CRenderStyleMgr;
class CMapController;
struct TLayerHost;
class CMapService;
class CMapServiceMarkerOverlayCollection;
class CQTreeNode;

namespace tq7Api {
class IMarkerWrapper;
class IProgressListener;
class IMapServiceListener;
class IOpenGLContext;
class ICamera;
class ITime;
}  // namespace tq7Api

// The fade levels the application map service keeps for the scene.
struct TMapServiceFades {
  int16 showValue = 0;
  int16 showStart = 0;
  int16 showDirection = 1;
  uint32 showDuration = 0;
  bool showRunning = false;
  uint64 showStartUs = 0;
  int16 transitionValue = 0;
  uint32 transitionDuration = 0;
  bool transitionRunning = false;
  uint64 transitionStartUs = 0;
};

// Per landmark store, how its landmarks show on one map view.
class TLandmarkDisplayCustomization : public tq7Api::ILandmarkDisplayCustomization {
 public:
  struct TEntry {
    int32 storeId;
    int32 categoryId;
    TDisplayMode mode;
  };
  explicit TLandmarkDisplayCustomization(CMapService* owner) : m_pOwner(owner) {}
  TDisplayMode GetDisplayMode(int32 storeId) const override;
  // Sets the store's mode (one entry per store, sorted by store id) and
  // lets the owner redraw when it shows the store.
  void SetDisplayMode(int32 storeId, TDisplayMode mode) override;
  // Every store reads the new default; the table empties.
  void SetDefaultDisplayMode(TDisplayMode mode) override;
  const tq7std::vector<TEntry>& GetEntries() const { return m_table; }
  bool Failed() const { return m_table.failed(); }

 private:
  uint32 LowerBound(int32 storeId, int32 categoryId) const;

  tq7std::vector<TEntry> m_table;
  TDisplayMode m_default = 0;
  CMapService* m_pOwner;
};

class CMapService : public CQTMultiMapMgr::TMultiMapObserver,
                    public tq7Api::ILandmarkStoreListener,
                    public TLandmarkStoresSelection::IObserver,
                    public CPathsCollection::IOwner,
                    public tq7ApiImpl::CRoutesCollection::IRoutesObserver,
                    public tq7Api::IMapService,
                    public tq7Api::IRouteAnimation,
                    public tq7Api::IMapControls,
                    public tq7Api::IMapDebugDetails,
                    public tq7Alloc {
 public:
  enum : uint32 { kNoMapRecord = 0x7fffffffu };
  enum : int32 { kHighestZoomLevel = 95, kReselectRadius = 20000, kDataStateRadius = 5000 };
  enum : uint32 { kScaleBar = 1, kFrameRate = 2, kCompass = 4 };
  enum : uint16 { kPendingFocus = 16, kPendingZoomRange = 32, kPendingViewDepth = 64 };

  // A service of the client: registers with the client's landmark store
  // manager and the scene's map manager and shows the built-in store. The
  // default form (no client, no engine) registers nowhere.
  CMapService(CJSRClient* client, CEngine* engine, tq7Api::IMapServiceListener* listener);
  CMapService() : CMapService(nullptr, nullptr, nullptr) {}
  ~CMapService() override;
  CMapService(const CMapService&) = delete;
  CMapService& operator=(const CMapService&) = delete;

  // The per-view layer manager and the marker overlays: 0, -14 when one
  // cannot be made, -36 when the engine's resource files are missing.
  int32 InitInstance();

  // ---- The object.
  tq7Api::IMapServiceListener* SetMapServiceListener(tq7Api::IMapServiceListener* listener);
  tq7Api::IMapServiceListener* GetMapServiceListener() const { return m_pMapServiceListener; }
  int32 GetMinTiltAngle() const { return -90; }
  int32 GetMaxTiltAngle() const { return 90; }
  int32 GetHighestZoomLevel() const { return kHighestZoomLevel; }
  CMapServiceMarkerOverlayCollection* GetMarkerOverlays() const { return m_pMarkerOverlays; }
  CPathsCollection& GetPaths() { return m_DisplayedPaths; }
  TLandmarkStoresSelection& GetLandmarkStores() { return m_LandmarkStores; }
  // The map's points of interest drawn by the categories this view selects
  // of the map-POI store (every category while the store is not selected);
  // handed to the scene while the view is current, and whenever it becomes so.
  void PublishPoiFilter();
  // Hands the view's position-cursor choice to the scene's cursor while the
  // view is current.
  void ApplyCursorShown();
  TLandmarkDisplayCustomization& GetLandmarkDisplayCustomization() { return m_LandmarkDisplay; }
  CJSRClient* GetClient() const { return m_pClient; }
  CLayerMgr* GetLayerMgr() const { return m_pLayerMgr; }
  // What the view's layers read of it (null before InitInstance).
  TLayerHost* GetLayerHost() const { return m_pLayerHost; }
  CRenderStyleMgr* GetRenderStyleMgr() const { return m_pRenderStyleMgr; }
  // The view's own record (the engine state of this view while another is current).
  TMapViewState& GetViewState() { return *viewState; }

  // The public release: the labels of every service of the client go, then
  // the client removes and destroys this service.
  void Release() override;
  // The camera frame source of the augmented-reality view, stored as is.
  void SetCamera(tq7Api::ICamera* camera) override;

  // ---- The rendering area and frames.
  int32 ReservedRenderingOp1() { return 0; }
  int32 ReservedRenderingOp2() { return 0; }
  // Binds the host's surface (its drawing area gives the size): 0; -15 for
  // an area without a positive size (a previous area stays), -36 when the
  // engine's resource files are missing, -14 when the view cannot be set up
  // (the area is dropped in both cases), -1 otherwise.
  int32 AttachRenderingArea(tq7Api::IOpenGLContext* area, TSurfaceOrientation surfaceOrientation) override;
  // Saves the view for the next attach, stops rendering, lets go of the
  // view's engine state and map; the last attached area resets the
  // renderer's context.
  void DetachRenderingArea() override;
  // After the platform lost the GL context: reset now, made current again
  // by the next start.
  void ResetRenderingArea() override;
  bool HasRenderingContext() const { return m_pContext != nullptr; }
  tq7Api::IOpenGLContext* GetRenderingArea() const { return m_pContext; }
  // The scene without a context of its own takes this service's rendering
  // area (previous: the area this service had before), and lets it go again.
  void LendContext(tq7Api::IOpenGLContext* previous);
  void TakeBackContext();
  int32 SetSurfaceOrientation(TSurfaceOrientation orientation) {
    m_nSurfaceOrientation = orientation;
    return 0;
  }
  TSurfaceOrientation GetSurfaceOrientation() const { return m_nSurfaceOrientation; }
  // Frames on: 0 (also when already rendering), -15 without an area, -36 or
  // -1 when the server's rendering list cannot grow. The start
  // notification goes to the stored listener on the next tick; a false
  // flag keeps the listener stored before.
  int32 StartRendering(bool playStartUpAnimation, tq7Api::IProgressListener* listener) override;
  void RenderOneFrame();
  void StopRendering() override;
  bool IsRendering() override { return m_nRenderingState > 0; }
  int32 GetRenderingState() const { return m_nRenderingState; }
  // The renderer's viewport {x, y, width, height} in the caller's
  // orientation: 0, -15 without an area or for a zero size.
  int32 SetViewport(const int32 rect[4]);
  bool IsContextResetPending() const { return m_bContextResetPending; }
  // 255 and the time after a start, 0 and the time after a stop.
  uint8 GetActivityMarker() const { return m_nWatermarkAlpha; }

  // What a detach keeps for the next attach (zoom level -1: nothing).
  struct TSavedView {
    int32 longitude = 0, latitude = 0;  // the cursor's place, map units
    float cursorX = 0, cursorY = 0;     // the cursor, fractions of the viewport
    int32 zoomLevel = -1;
    int32 flatView = 0;
    float tilt = 0, heading = 0;  // degrees
    bool cursorMode = false;
    uint32 mapId = 0;
    uint32 satelliteMode = 0;
    // The camera controller's screen line and its two percentages.
    bool referenceLine = false;
    vec2i referencePoints[2];
    uint8 percentages[2] = {0, 0};
  };
  const TSavedView& GetSavedView() const { return m_SavedView; }
  // The percentage the controller is given beside each saved one.
  static int32 InvertedPercentage(int32 p) { return ((100 - p) * 255 + 50) / 100; }

  // ---- View operations (zoom levels 0 to 95 are the camera's less 17;
  // angles in degrees; screen points in the caller's orientation).
  enum : int32 { kLevelOffset = 17 };
  // Selects the installed map nearest the point, doubling the radius from
  // 5000 (or the given one) up to 80000; true also when none is found.
  bool SetMapId(const vec2i& point, int32 radius);
  void StopMapAnimation();
  bool IsMapAnimationRunning() const;
  // The layers and the map extensions shown are the ones of the camera's
  // altitude (after the camera was placed without an animation, whose end
  // does this itself).
  void ShowLayersOfCameraAltitude();
  int32 GetZoomLevelLimit() const { return kHighestZoomLevel; }
  int32 GetZoomLevel() const override;
  void ZoomToLevel(int32 level, int32 durationMs);
  void ZoomToLevelAt(const vec2i& anchor, int32 level, int32 durationMs);
  void ZoomToLevelAnimated(int32 level, bool animate) override;
  // The duration ZoomToLevelAnimated uses from the current level.
  int32 ZoomDurationTo(int32 level) const;
  int32 SetRotationAt(const vec2i& pivot, int32 degrees, int32 durationMs);
  int32 GetRotation() const;
  int32 GetMinimumTiltAngle() const override;
  void SetTiltAngle(double degrees) override;
  double GetTiltAngle() const override;
  void BeginDrag(bool kinetic);
  void EndDrag(tq7Api::IProgressListener* listener);
  void DragBy(int32 dx, int32 dy);
  void DragFromTo(const vec2i& from, const vec2i& to);
  // The view as text: "%d %d %d %f %f" (camera position, tilt and heading
  // in radians), zero-padded to 64 bytes.
  const tq7std::vector<uint8>& GetViewState64();
  // Applies a text of GetViewState64 (read within its size); 0, -14.
  int32 SetViewState(const uint8* data, uint32 size);
  // Centres on a place (degrees; altitude in metres) at a level (-1: the
  // altitude, or the current level with animation 2), the anchor under it;
  // heading and tilt optional.
  void SetCenterEx(const tq7Api::ICoordinates& pos, const double* heading, const double* tilt, int32 level,
                   const vec2i& anchor, TAnimation animation, tq7Api::IProgressListener* listener);
  void SetCenter(const tq7Api::ICoordinates& pos, int32 level, const vec2i& anchor, TAnimation animation,
                 tq7Api::IProgressListener* listener) {
    SetCenterEx(pos, nullptr, nullptr, level, anchor, animation, listener);
  }
  // Shows an area (degrees): at a level from 0 to 95 the camera stands over
  // its centre at that level's altitude, the anchor under the centre; at
  // any other level the area is fitted into the view around the anchor.
  void ShowArea(const tq7Api::IGeographicArea& area, int32 level, const vec2i& anchor, TAnimation animation,
                tq7Api::IProgressListener* listener);
  // The same into a screen area: at a level its centre is the anchor,
  // otherwise the area is fitted into it.
  void ShowAreaInRect(const tq7Api::IGeographicArea& area, int32 level, const tq7Api::TScreenRect& screenArea,
                      TAnimation animation, tq7Api::IProgressListener* listener);
  // The two-finger gesture from the previous to the current touch points
  // (not turned to the renderer's orientation); the flag is handed on
  // inverted. Nothing without a camera.
  void Pinch(const vec2i& previous1, const vec2i& previous2, const vec2i& current1, const vec2i& current2,
             bool keepHeading);
  // The last position the command server broadcast ({longitude, latitude}
  // in degrees; altitude 0).
  void SetLastPosition(const vec2d& position);
  const tq7Api::ICoordinates& GetLastPosition() const;
  // The scene's online data volumes (also without an area; null without
  // an engine).
  TOffboardDataTransferStatistics* GetDataTransferStatistics();
  // The service as the interface of the id (QueryInterface).
  void* GetInterface(int32 interfaceId) { return QueryInterface(interfaceId); }

  // ---- Motions held by the caller, stepped by the engine once per frame
  // (nothing, or false, without an area). A continuous zoom of kind 0 zooms
  // in, 1 out (each up to the camera's limit), 2 is the two-finger zoom; a
  // camera motion of kind 0 to 7 is the camera step of that kind (over the
  // globe kinds 2 and 3 turn it instead); a continuous rotation of kind 0
  // to 3 turns the view by the camera step of that kind.
  void StartContinuousZoom(int32 kind);
  bool IsContinuousZoomRunning() const;
  void StopContinuousZoom();
  void StartContinuousZoom2() { StartContinuousZoom(2); }
  bool IsContinuousZoom2Running() const;
  void StopContinuousZoom2() { StopContinuousZoom(); }
  void StartCameraMotion(int32 kind);
  bool IsCameraMotionRunning() const;
  void StopCameraMotion() override;
  void StartContinuousRotation(int32 kind);
  bool IsContinuousRotationRunning() const;
  void StopContinuousRotation();
  // One tilt step (degrees) up (towards the plan view) or down, within
  // the camera's range.
  static constexpr double kTiltStepDegrees = tq7Api::kTiltStepDegrees;
  void TiltStep(int32 up);
  // Whether the sun is up at the place at the time (null: now); false
  // without an area or when the solar calculator answers nothing.
  bool IsDaylight(const tq7Api::ICoordinates& pos, const tq7Api::ITime* time) const;

  // ---- Picks and routes (new lists and objects the caller owns, also on
  // a failure after they were made).
  typedef tq7ApiImpl::CListImpl<tq7Api::IMarkerWrapper, CMarkerOverlayWrapper> TMarkerList;
  typedef tq7ApiImpl::TTrafficEventList TTrafficEventList;
  // Highlight copies of the landmarks of the client's picked store.
  void HighlightLandmarks(const tq7Api::IList<tq7Api::ILandmark>& landmarks, bool flag);
  // Highlights the points of interest among the markers (the info tool's
  // marker highlights); nothing without an area.
  void HighlightMarkers(const tq7Api::IList<tq7Api::IMarkerWrapper>& markers, bool flag);
  // out null first; -17 and no list without an area.
  int32 GetPickedMarkers(TMarkerList*& out) const;
  int32 GetPickedTrafficEvents(TTrafficEventList*& out) const;
  // Handles of the picked routes: 0, -14, -17 without an area.
  int32 GetPickedRoutes(tq7Api::IList<tq7Api::IRoute>*& out) const;
  // The picked instruction of the route: 0; -11 when the pick belongs to
  // another route (the object stays empty), -17 without an area.
  int32 GetPickedRouteInstruction(tq7Api::IRouteInstruction*& out, const tq7Api::IRoute& route) const;
  // The view fitted around the route's box inside the screen area (less a
  // margin of RouteMargin on every side), on the map of its waypoints.
  void CenterOnRoute(const tq7Api::IRoute& route, const tq7Api::TScreenRect& screenArea, TAnimation animation,
                     tq7Api::IProgressListener* listener);
  // Mode 0: around the union of the routes' boxes; mode 1: around where
  // neighbouring routes differ (mode 0's box when they do not); nothing for
  // an empty list.
  void CenterOnRouteList(const tq7Api::IList<tq7Api::IRoute>& routes, const tq7Api::TScreenRect& screenArea,
                         TAnimation animation, tq7Api::IProgressListener* listener, int32 mode);
  void CenterOnRoutes(const recti& mapRect, const tq7Api::IRoute& route, const tq7Api::TScreenRect& screenArea,
                      TAnimation animation, tq7Api::IProgressListener* listener);
  // The rectangle CenterOnRouteList fits (map units; empty: none).
  recti RouteListRect(const tq7Api::IList<tq7Api::IRoute>& routes, int32 mode) const;
  static int32 RouteMargin(double rendererScale) { return int32(rendererScale * 5.0); }
  // A box in degrees as a normalised map-unit rectangle (corners rounded
  // half away from zero); false for a corner outside the world.
  static bool BoxInMapUnits(const tq7Api::IRectangleGeographicArea& box, recti& out);

  // ---- What lies at a place (a new list the caller owns, also on a
  // failure after it was made): on a shown installed map the street the
  // routing engine matches there, else the world map's place of the
  // country within 15000 map units (0 and an empty list without one). -1
  // without an area or when the country has no place, -14 when the list
  // cannot grow.
  int32 GetLandmarksAt(tq7Api::IList<tq7Api::ILandmark>*& out, const tq7Api::ICoordinates& pos);
  // The landmark of a point of a map: its name, address fields and
  // contacts, icon and place.
  static void FillLandmarkFromPoint(CJSRLandmark& landmark, const CNodData& point, CQTMapMgr& map);
  // A new list with the picked landmarks (the caller owns it whatever the
  // result); GetPickedLandmarks's result.
  int32 GetPickedLandmarkList(tq7Api::IList<tq7Api::ILandmark>*& out) const;
  // The pick's screen rectangle in the caller's orientation: its width; -1
  // without an area.
  int32 GetPickedArea(tq7Api::TScreenRect& out) const;
  // The following car model is loaded and the point (not turned) lies in
  // its screen rectangle, left and top inclusive.
  bool HitTestFollowCar(const vec2i& point) const;
  // Moves the map to a route instruction through the navigation system (a
  // level outside 0 to 95: its own choice; else clamped to the allowed
  // levels), the instruction under the anchor or inside the screen area.
  void ShowRouteInstruction(const tq7Api::IRouteInstruction& instruction, int32 level, const vec2i& anchor,
                            TAnimation animation, tq7Api::IProgressListener* listener);
  void ShowRouteInstructionInRect(const tq7Api::IRouteInstruction& instruction, int32 level,
                                  const tq7Api::TScreenRect& area, TAnimation animation,
                                  tq7Api::IProgressListener* listener);
  // Moves the map to a traffic event of a shown route through the
  // navigation system: the event under the screen area's centre, at the
  // level's altitude (a level outside 0 to 95: the altitude that fits the
  // event's extent into the area, at least 120 m). Nothing without an area
  // or for an event the navigation service did not make.
  void ShowRouteTrafficEvent(const tq7Api::IRouteTrafficEvent& event, int32 level, const tq7Api::TScreenRect& area,
                             TAnimation animation, tq7Api::IProgressListener* listener);
  void CentreOnArea(const tq7Api::IGeographicArea& area, int32 level, int32 x, int32 y, TAnimation animation) override {
    ShowArea(area, level, vec2i(x, y), animation, nullptr);
  }
  void CentreOnPosition(const tq7Api::ICoordinates& pos, int32 level, int32 x, int32 y, TAnimation animation) override {
    SetCenter(pos, level, vec2i(x, y), animation, nullptr);
  }
  // The altitude (metres) SetCenterEx puts the camera at.
  float CentringAltitude(int32 level, int32 altitude, const vec2i& point) const;
  int32 GetCursorPosition(tq7Api::ICoordinates& out) const override;
  int32 GetCursorScreenPosition(vec2i& out) const override;
  int32 GetScreenPosition(vec2i& out, const tq7Api::ICoordinates& pos) const override {
    return WorldToScreen(out, pos);
  }
  int32 SetCursorScreenPosition(const vec2i& point, int32 option) override;
  // The view's cursor mode (the scene's cursor shown), switched on or off;
  // nothing without an area.
  void SetCursorMode(bool on);
  int32 ScreenToWorld(tq7Api::ICoordinates& out, const vec2i& screen) const;
  int32 WorldToScreen(vec2i& out, const tq7Api::ICoordinates& pos) const;
  // The next frame as a picture (rectangle {x, y, width, height}); -17
  // without an area, else the renderer's answer.
  int32 SaveScreenshot(const wchar* fileName, const int32 rect[4], int32* tilesInViewStatus);
  // Stores the mode; while rendering, modes 2 and 3 take the compass feed
  // (the service is one of its consumers) and the others give it up. 1
  // while rendering, 0 otherwise.
  int32 SetViewMode(int32 mode);
  static bool UsesCompass(int32 mode) { return mode == 2 || mode == 3; }
  bool IsCompassConsumer() const { return m_bCompassConsumer; }
  int32 GetViewMode() override { return viewMode; }
  // The map's orientation: the view mode (3 and 4 turn the map with the
  // vehicle's heading).
  int32 GetOrientationMode() const { return viewMode; }
  void ShowCurrentPosition(bool animate, tq7Api::IProgressListener* listener, int32 level) override;
  // The camera flies back to the position and follows it on arrival.
  bool IsReturningToPosition() const;
  void UnlockPosition() override;
  // The camera leaves a free view it waits in to follow the position, and
  // the view no longer follows it (as UnlockPosition; a simulation's end).
  void ResetFreeView() { UnlockPosition(); }
  // The route animation, run by the navigation service owning the route
  // (the start) or the engine's (the stop) with this service current;
  // nothing without a rendering area.
  void StartRouteAnimation(const tq7Api::IRoute& route, int32 mode, tq7Api::IProgressListener* listener) override;
  void StopRouteAnimation() override;
  bool IsPositionLocked() const override { return m_pContext && m_bPositionLocked; }
  void LockOnCurrentPosition();
  // The first step of the animated operations: a running change ends, the
  // listener is stored and told of the start.
  void BeginAnimatedViewChange(tq7Api::IProgressListener* listener);
  // A screen point from the caller's orientation to the renderer's (inverse:
  // back), over the renderer's viewport W x H: 1 (y, H - x), 2 (W - x,
  // H - y), 3 (W - y, x); inverse 1 (H - y, x), 3 (y, W - x).
  vec2i RotatePoint(const vec2i& p, bool inverse) const;
  // The corners (x, y) and (x + width, y + height) of a rectangle converted
  // as RotatePoint does: as {left, top, right, bottom} in the converted
  // order, or as the first corner and the signed differences {x1, y1,
  // x2 - x1, y2 - y1}.
  void ToDeviceCorners(const tq7Api::TScreenRect& r, int32 out[4], bool inverse) const;
  void ToDeviceRect(const tq7Api::TScreenRect& r, int32 out[4], bool inverse = false) const;
  // A stored device rectangle {x, y, width, height} back to the logical screen.
  tq7Api::TScreenRect FromDeviceRect(const int32 device[4]) const;

  // ---- What the screen controller and the instruction layer ask of a map
  // view, through the view operations.
  // The camera view of the scene on or off (flag handed on): false without
  // an area, when the mode already holds, or when the scene cannot switch
  // its camera; the mode is kept whenever the scene switched.
  bool SetAugmentedRealityMode(bool on, bool flag) override;
  bool IsAugmentedRealityMode() override { return m_bAugmentedRealityMode; }
  bool IsAugmentedRealityMode() const { return m_bAugmentedRealityMode; }
  // The view's display preferences.
  tq7Api::IMapServicePreferences* GetPreferences() override { return &m_Preferences; }
  CMapServicePreferences& Preferences() { return m_Preferences; }
  // The customisation values the service keeps itself.
  CMapServiceCustomization& Customization() { return m_Customization; }
  // The camera's far drawing distance factor (kept until the view has a
  // camera controller).
  void SetViewDepthFactor(float factor) { m_Customization.SetViewDepthFactor(factor); }
  // The badge on the plates of points of interest, normal or selected: the
  // customisation's first and second custom icon styles give the text size
  // (before density scaling; not above 0 keeps the label font) and the text
  // colour, its custom icons the background (10083 while none is set), its
  // custom icon option the plate's corner (0 top-right, 1 top-left, 2
  // bottom-right, 3 bottom-left).
  uint32 GetBadgeTextColor() const { return m_Customization.GetFirstCustomIconColor(); }
  uint32 GetSelectedBadgeTextColor() const { return m_Customization.GetSecondCustomIconColor(); }
  int32 GetBadgeTextSize() const { return m_Customization.GetFirstCustomIconValue(); }
  int32 GetSelectedBadgeTextSize() const { return m_Customization.GetSecondCustomIconValue(); }
  int32 GetBadgeCorner() const { return m_Customization.GetCustomIconOption(); }
  int32 GetBadgeIcon() const { return BadgeIconId(m_Customization.GetFirstCustomIcon()); }
  int32 GetSelectedBadgeIcon() const { return BadgeIconId(m_Customization.GetSecondCustomIcon()); }
  enum { kDefaultBadgeIcon = 10083 };
  // The view's scene mode: while it is not 0 the road names are not
  // written (the road labeller answers the mode and places nothing). A
  // change asks for a full redraw.
  void SetSceneMode(uint8 mode);
  uint8 GetSceneMode() const { return m_nSceneMode; }

  // ---- The current view.
  void SetAsCurrent(int32 mode);
  void ActivateView();
  void DeactivateView();
  // The two halves of a view switch: the engine's state into this view's
  // record with the marker overlays detached; the record into the engine
  // with the overlays attached.
  void SaveViewToRecord();
  void LoadViewFromRecord();
  bool IsCurrent() const;
  // Redraw now when current, else when the record is next loaded.
  void RequestRedraw(uint32 bits);
  // A frame the instruction layer wants: a redraw with the reason bits.
  void RequestFrame(int32 reason) override { RequestRedraw(uint32(reason)); }
  // Whether a screen point lies in the attached rendering area (false
  // without one).
  bool ContainsPoint(int32 x, int32 y) override;
  // Latitude and longitude (degrees) projected by this view's camera; map
  // units are the degrees times 100000, truncated toward zero.
  static bool GeoToScreen(vec2i& out, CMapService* service, double latitude, double longitude);

  // ---- Map selection and map-data events.
  int32 SetMap(uint32 mapId);
  int32 RequestPendingMap();
  void SelectMapAtViewCentre();
  void OnMapRemoved(uint32 mapId) override;
  void ReplaceRemovedMap();
  // The label manager drops the labels of maps no longer loaded (with a
  // rendering context; the service is made current for it).
  void PurgeLabels();
  // Whether the service shows the map and that very tile object is in its
  // tile list: the scene's live list of visible tiles while the service is
  // current (a saved view keeps no tile list, so a service that is not
  // current answers false).
  bool HasTile(uint32 mapId, const CQTreeNode* tile) const;
  // A quadtree tile id: from the top, 2k zero bits, a marker bit, the row
  // (15 - k bits) and the column (16 - k bits), at level 12 - k (k up to
  // 12). False for an id without such a marker.
  static bool DecodeTileId(TTileId id, uint32& column, uint32& row, uint32& level);
  // The tile's area on the scene's quadtree map (top left at the
  // rectangle's top and left, bottom right at its bottom and right); the
  // area stays for an invalid id or without a map.
  void GetTileArea(TTileId tileId, tq7Api::IRectangleGeographicArea& area) override;
  // The English names of the countries of the scene's quadtree tile at
  // the position (at the level of the last tile of the map's list), as a
  // new list the caller owns; names is not written without a quadtree map
  // or tiles. Indexes of 255 ("none") and above are skipped and the list
  // ends at the end of the tile records even without its terminator.
  void GetCountriesAtPosition(const tq7Api::ICoordinates& position, tq7Api::IList<tq7Api::IString>** names) override;

  // ---- The debug interface (MapServiceDebug.cpp). The camera operations
  // need a rendering area (getters answer 0 without one) and act on the
  // view's map controller; the augmented-reality controller reaches the
  // same three setters through the map service interface.
  bool GetLinkDebugDetails(tq7Api::TLinkDebugRecord& record, int32 unused, uint32 tileId,
                           uint32 linkIndex) override;
  void DebugRedraw() override { ForceRedraw(); }
  void ToggleDebugDrawing() override;
  uint32 GetSatelliteMemoryUsage() override;
  void SetTripTourLogging(int32 state) override;
  void DebugSensorAction() override {}
  void GetFollowCarCamera(uint8* arMode, uint8* flag, double* first, float* second, double* third,
                          double* fourth) override;
  void SetFollowCarCamera(bool flag, double first, float second, double third, double fourth) override;
  void SetCameraHeight(float metres) override;
  float GetCameraHeight() override;
  void SetAutomaticFieldOfView(bool on) override;
  // Whether the view's camera chooses its angles itself (true while it has none).
  bool IsAutomaticFieldOfView() const;
  // The horizontal and vertical angles the view's camera was given
  // (SetFieldOfView); false, nothing written, while it has no camera.
  bool GetFieldOfViewAngles(float& horizontal, float& vertical) const;
  void SetFieldOfView(float horizontal, float vertical) override;
  float GetHorizontalFieldOfView() override;
  float GetVerticalFieldOfView() override { return GetHorizontalFieldOfView(); }
  void SetCameraFrustum(float a, float b, float c, float d) override;
  float GetFrustumValue1() override { return FrustumValue(0); }
  float GetFrustumValue2() override { return FrustumValue(1); }
  float GetFrustumValue3() override { return FrustumValue(2); }
  float GetFrustumValue4() override { return FrustumValue(3); }
  int32 CreateRouteTrafficEventList(tq7Api::IList<tq7Api::IRouteTrafficEvent>** list) override;
  void ReleaseRouteTrafficEventList(tq7Api::IList<tq7Api::IRouteTrafficEvent>** list) override;
  void DebugReserved1() override {}
  void DebugReserved2() override {}
  int32 DebugReserved3() override { return 0; }
  void DebugReserved4() override {}
  void GetSensorPosition(tq7Api::ICoordinates& position) override;
  bool GetRouteDistancesAt(const tq7Api::ICoordinates& position, int32* toEnd, int32* fromStart) override;
  // The pick tolerance of GetRouteDistancesAt (map units): twice the map
  // units of a pixel, at least 5.
  int32 GetRoutePickTolerance() const;
  // Whether the area layer 16 was visible when the view was last saved.
  bool WasLayer16Visible() const;
  int32 GetMapDataState(int32 mode);
  void NotifyMapDataState(int32 mode);
  void OnMapDataChanged(const recti* area, int32 flag, int32 mode);
  uint32 GetMapId() const { return m_nMapId; }
  // The routes the service shows on its map (attached to this service,
  // which observes its route list).
  tq7ApiImpl::CRoutesCollection* GetRoutesCollection() { return &m_DisplayedRoutes; }
  uint32 GetPendingMapId() const { return m_nPendingMapId; }
  uint32 GetRemovedMapId() const { return m_nRemovedMapId; }
  int32 GetDataNotificationState() const { return m_nDataNotificationState; }
  bool HasPendingOnlineRequest() const { return m_nPendingMapId != 0; }
  // The view shows the navigation view (with a rendering context: the
  // scene's flag while current, the saved one otherwise).
  bool IsNavigationViewShown() const;
  // The map point of the view centre; false when the view has none.
  bool GetViewCentre(vec2i& point);

  // ---- Observers and the host's calls.
  void Redraw();
  // A new language: the view is drawn again (the scene's label manager
  // drops the labels themselves).
  void ResetLanguage();
  void OnLandmarkStoreUpdated(int32 storeId);
  // The landmarks resource's item of a changed landmark, read again.
  bool RefreshLandmarkItem(int32 storeId, int32 itemId);
  void OnLandmarkAdded(int32 storeId, int32 itemId) override;
  void OnStoreItemUpdated(int32 storeId, int32 itemId) override;
  void OnStoreItemRemoved(int32 storeId, int32 itemId) override;
  void OnCategoryAdded(int32, int32) override {}
  void OnStoreAdded(int32 storeId) override;
  void OnStoreRemoved(int32 storeId) override;
  void OnCategoriesChanged() override;
  // A category left the shown ones: its labels go, the map is redrawn.
  void OnCategoryRemoved(CJSRLandmarkCategoryRecord* category) override;
  void RefreshPaths() override { Redraw(); }
  // The shown routes changed: the scene shows routes, the map is redrawn
  // (with a rendering context; the service is made current for it).
  void OnRoutesChanged();
  // The landmark-category forms of the two calls stay callable beside the routes' ones.
  using TLandmarkStoresSelection::IObserver::OnItemAdded;
  using TLandmarkStoresSelection::IObserver::OnItemRemoved;
  void OnItemAdded(tq7ApiImpl::CRouteImpl*) override { OnRoutesChanged(); }
  // A shown route's display values or place changed: as a route added.
  void OnShownRoutesUpdated() { OnRoutesChanged(); }
  // A route left the shown ones (null: all): its waypoint labels and its
  // pick go, the scene's routes flag follows the collection, the map is
  // redrawn (with a rendering context).
  void OnRouteRemoved(const tq7ApiImpl::CRouteImpl* route);
  void OnItemRemoved(tq7ApiImpl::CRouteImpl* route) override { OnRouteRemoved(route); }

  // ---- Rendering set-up and progress.
  int32 SetUpRenderingArea(int32 width, int32 height);
  // The view record set up for a surface size (the rendering set-up above):
  // false when it could not be made.
  bool SetUpViewRecord(int32 width, int32 height) { return SetUpRenderingArea(width, height) == 1; }
  // Whether the record is set up for a surface (it has a size).
  bool IsViewRecordSetUp() const;
  // The record's buffers go and it starts again from its defaults; without
  // keepMapId the service lets go of its map too.
  void ReleaseViewRecord(bool keepMapId);
  // The size of the measuring fonts: density x factor, truncated, + 2.
  static int32 FontSizeFor(double density, int32 factor);
  void ApplyPendingSettings();
  int32 RenderFrameNow();
  // A service that has an area but does not render draws one frame now (a
  // rendering one draws on its own); the after-frame notification runs
  // once either way.
  void ForceRedraw();
  // The notifications posted to progress listeners and not run yet, each
  // with its number; a posted call finds its listener here when it runs.
  // Shared with the posted calls, which may run after the service is gone.
  struct TPostedProgress {
    struct TEntry {
      uint32 number;
      tq7Api::IProgressListener* listener;
    };
    std::vector<TEntry> entries;
    uint32 lastNumber = 0;
  };
  // Stores the listener of the next move. A listener replaced or forgotten
  // (null) hears none of the notifications still on their way to it.
  void SetProgressListener(tq7Api::IProgressListener* listener);
  tq7Api::IProgressListener* GetProgressListener() const { return m_pProgressListener; }
  // A listener that goes away: the service forgets it when it is stored and
  // drops every notification posted to it that has not run yet.
  void ForgetProgressListener(const tq7Api::IProgressListener* listener);
  // Kind 1 posts NotifyStart(true) and keeps the listener; any other kind
  // posts NotifyComplete(error) and forgets it. Posted for the next tick.
  void NotifyProgressListener(int32 kind, int32 error);
  void NotifyProgress();
  // Screen element areas {x, y, width, height} by the element's flag (1
  // scale bar, 2 frame-rate text, 4 compass); zeros for another value.
  static int32 ElementIndex(uint32 flag) { return flag == 1 ? 0 : flag == 2 ? 1 : flag == 4 ? 2 : -1; }
  void GetElementArea(uint32 flag, int32 out[4]) const {
    const int32 e = ElementIndex(flag);
    for (int i = 0; i < 4; ++i) out[i] = e >= 0 ? m_ElementArea[e][i] : 0;
  }
  void SetElementArea(uint32 flag, const int32 area[4]) {
    const int32 e = ElementIndex(flag);
    for (int i = 0; e >= 0 && i < 4; ++i) m_ElementArea[e][i] = area[i];
  }
  bool IsScreenElementVisible(uint32 flag) const { return (m_nScreenElements & flag) != 0; }
  // A customisation given before the view has a camera, kept for the set-up.
  struct TPendingSettings {
    int32 focusMode = 0;
    vec2i focus[2];
    int32 zoomRange[2] = {0, 0};
    float viewDepth = 1.0f;
    uint16 mask = 0;
  };
  TPendingSettings& GetPendingSettings() { return m_PendingSettings; }

  // ---- Members the engine and the scene read (their own work names them).
  bool IsRouteAnimating() const { return routeAnimation; }
  bool GetUseMapColorSchemeDuringNavigation() const { return m_bUseMapColorSchemeDuringNavigation; }
  uint32 GetRenderingStarts() const { return renderingStarts; }
  bool WantsFollowOnStart() const { return followOnStart; }
  // The quarter turns of the logical screen against the device surface.
  int32 GetScreenRotation() const { return m_nScreenOrientation; }

  // ---- The branding watermark the scene draws over the map.
  // Full opacity from now (rendering start), none from now (rendering stop).
  void ShowWatermark();
  void HideWatermark();
  // Drawn at full opacity whenever enabled: variant 32, or 16 with 0x40 in
  // its high half.
  static bool IsWatermarkPermanent();
  // Still fading out (the engine keeps producing frames meanwhile).
  bool IsWatermarkFading() const;
  // 255 for three seconds after the last show, then fading linearly to 0
  // over the fourth; 0 while disabled or in a forced frame.
  uint8 GetWatermarkAlpha();
  bool IsWatermarkEnabled() const { return m_bWatermarkEnabled; }

  // ---- On-map controls, drawn by the engine's renderer in the logical
  // screen's coordinates.
  uint32 LoadTexture(tq7Api::IBitmap& bitmap) override;
  int32 DeleteTexture(int32 id) override;
  void DrawTexture(int32 id, const tq7Api::TScreenRect& area, double uExtent, double vExtent) override;
  void DrawText(const tq7Api::IString& text, int32 x, int32 y) override;
  void DrawRectangle(const tq7Api::TScreenRect& area, int32 mode) override;
  void SetScreenSpace(bool on) override;
  void SetColor(uint32 rgba) override;
  void SetBlending(bool on) override;
  void EnableWatermark(bool on) override { m_bWatermarkEnabled = on; }
  // Adds the surface's quarter turns to an angle (radians), once wrapped
  // below two pi.
  void AddSurfaceRotation(double& angle) const;

  // The interfaces of the service by id: 20091118 the customisation,
  // 20100113 the on-map controls,
  // 20100119 the route animation; null for any other.
  enum : int32 {
    kMapCustomizationId = 20091118,
    kMapControlsId = 20100113,
    kRouteAnimationId = 20100119,
    kMapDebugDetailsId = tq7Api::IMapDebugDetails::kInterfaceId
  };
  void* QueryInterface(int32 interfaceId) override;
  // The tiles of the view's last drawn frame: 0 all loaded, 1 not all
  // loaded or no frame of the view drawn since it was moved (SetCenterEx,
  // SetViewState).
  enum : int32 { kTilesAllLoaded = 0, kTilesNotDrawn = 1 };
  int32 GetTilesInViewStatus(bool /*flag*/) const { return tilesInViewStatus; }
  // The engine's per-frame call: the frame hook of the tests, then the
  // map-data notification.
  void OnFrameDrawn(bool allLoaded);
  // The speed sign, in the renderer's orientation {x, y, width, height}.
  struct TSpeedAlarm {
    int32 x = 0, y = 0;
    int32 width = 0, height = 0;
    tq7PWString text;
    uint32 color = 0xFFFFFFFFu;
    bool shown = false;
  };
  const TSpeedAlarm& GetSpeedAlarm() const { return speedAlarm; }
  TSpeedAlarm speedAlarm;
  // The visual alarm: an icon (its database id, or none), a text and a value.
  enum : uint32 { kNoAlarmIcon = 0xFFFFFFFFu };
  struct TVisualAlarm {
    int32 x = 0, y = 0;
    int32 width = 0, height = 0;
    uint32 icon = kNoAlarmIcon;
    tq7PWString text;
    int32 value = 0;
    bool visible = false;
  };
  const TVisualAlarm& GetVisualAlarm() const { return m_VisualAlarm; }
  // The screen alarms: 0, -17 without an area (the hides then do nothing).
  // A point is kept as given (20 x 20); a rectangle is turned to the
  // renderer's orientation. A rendering service asks the engine for a
  // redraw: 2 for a shown visual alarm (from a point only while the view
  // stands still), 3 for the rest.
  int32 ShowVisualAlarm(const vec2i& position, const tq7Api::IIcon* icon, const tq7Api::IString& text, int32 value);
  int32 ShowVisualAlarmInRect(const tq7Api::TScreenRect& rect, const tq7Api::IIcon* icon,
                              const tq7Api::IString& text, int32 value);
  void HideVisualAlarm();
  // The speed as "%d" in the sign's last place (the rectangle is not used).
  int32 ShowSpeedAlarm(const tq7Api::TScreenRect& unused, int32 speed, int32 colour);
  int32 ShowSpeedAlarmInRect(const tq7Api::TScreenRect& rect, int32 speed, int32 colour);
  void HideSpeedAlarm();

  // ---- What the info tool holds for this view: picks, highlights and the
  // selected landmark (nothing without an area).
  // Every highlight entry marked for removal.
  void ClearHighlights() override;
  // A copy of the landmark as the selected one (null clears).
  void SetSelectedLandmark(const tq7Api::ILandmark* landmark);
  void ClearSelectedLandmark() { SetSelectedLandmark(nullptr); }
  bool HasSelectedLandmark() const;
  // The picked landmarks in their order: 0, -14 when an add fails, -17
  // without an area.
  int32 GetPickedLandmarks(tq7Api::IList<tq7Api::ILandmark>& out) const;
  // Before guidance centres the view on a route item: the position lock
  // ends and a camera in its free view leaves it (the engine's end of the
  // free view, which restores the camera the controller keeps for that);
  // nothing without a rendering area.
  void ResetViewState();

  bool m_bUseMapColorSchemeDuringNavigation = false;
  bool routeAnimation = false;
  // The scene's camera view is on (SetAugmentedRealityMode).
  bool m_bAugmentedRealityMode = false;
  uint8 m_nSceneMode = 0;
  uint32 renderingStarts = 1;
  bool followOnStart = false;
  int32 m_nScreenOrientation = 0;  // 0 to 3, quarter turns
  int32 tilesInViewStatus = 0;
  int32 viewMode = 4;      // 1 and 4 follow the vehicle
  int32 settingValue = 0;  // handed to guidance as its look-ahead switch
  bool followCar = false;
  bool specialView = false;
  double shownHeading = 0.0;            // the heading handed in by guidance (radians)
  float arrowAnchor[2] = {0.5f, 0.5f};  // where a moving arrow is held (fractions)
  TMapServiceFades fades;
  int framesDrawn = 0;
  // The record the view switch moves (this service's own unless a test
  // points it at another).
  TMapViewState* viewState = nullptr;
  // Stored preferences the first set-up writes.
  int32 m_bNightColors = 0;
  int32 m_nUserOption5 = 0;
  uint32 m_nScreenElements = 0;
  // The position cursor drawn (the display preferences' switch).
  // The view's position-cursor choice (SetPositionCursorVisible): 1 drawn,
  // 0 hidden, -1 none made (the cursor renderer keeps its own default);
  // handed to the scene's cursor whenever the view becomes current.
  int8 m_nCursorShown = -1;

 private:
  friend class CMapServicePreferences;
  friend class CMapServiceCustomization;
  static int32 BadgeIconId(const tq7Api::IIcon* icon) { return icon ? int32(icon->GetId()) : kDefaultBadgeIcon; }
  CEngine* Engine() const;
  CSceneMgr* Scene() const;
  CHeldMapActions* HeldActions() const;
  CInfoToolMgr* AttachedInfoTool() const;
  void SwitchCursorModeOn();
  void StopTurn();
  bool IsOnline() const;
  void ShowAreaOn(const tq7Api::IGeographicArea& area, int32 level, const vec2i& anchor,
                  const tq7Api::TScreenRect* screenArea, TAnimation animation, tq7Api::IProgressListener* listener);
  // The internal level of an interface level clamped to the service's
  // allowed zoom range (-1 outside 0 to 95): where a centring, a shown area
  // or an instruction places the camera.
  int32 InstructionLevel(int32 level) const;
  // Whether an interface level lies in the service's allowed zoom range.
  bool IsAllowedZoomLevel(int32 level) const {
    return level >= m_Customization.GetMinZoomLevel() && level <= m_Customization.GetMaxZoomLevel();
  }
  // Leaves the current service for this one (false: already current).
  CMapService* EnterView();
  void LeaveView(CMapService* previous);
  // The drawing data of a shown route (its navigation service's), or null.
  static CRouteDrawingData* DrawingOf(const tq7Api::IRoute* route);

  CJSRClient* m_pClient;
  CEngine* m_pEngine;
  CSceneMgr* m_pSceneMgr;
  tq7Api::IMapServiceListener* m_pMapServiceListener;
  tq7Api::IProgressListener* m_pProgressListener = nullptr;
  std::shared_ptr<TPostedProgress> m_pPostedProgress = std::make_shared<TPostedProgress>();
  uint32 PostProgressCall(tq7Api::IProgressListener* listener);
  tq7Api::IOpenGLContext* m_pContext = nullptr;
  // The camera view's follow-car values (SetFollowCarCamera): a flag, a
  // distance, a factor and two limits.
  struct TFollowCarValues {
    bool flag = false;
    double first = 15.0;
    float second = 1.0f;
    double third = 5.0, fourth = 20.0;
  };
  TFollowCarValues m_followCamera;
  float FrustumValue(int32 which);
  TMapViewState* m_pOwnViewState = nullptr;
  TVisualAlarm m_VisualAlarm;
  CLayerMgr* m_pLayerMgr = nullptr;
  CRenderStyleMgr* m_pRenderStyleMgr = nullptr;
  TLayerHost* m_pLayerHost = nullptr;  // the view's display record
  CMapServiceMarkerOverlayCollection* m_pMarkerOverlays = nullptr;
  TLandmarkDisplayCustomization m_LandmarkDisplay{this};
  TLandmarkStoresSelection m_LandmarkStores;
  // The shown stores, held open while shown (the culling passes then find
  // them open).
  CHeldLandmarkStores m_heldStores;
  CPathsCollection m_DisplayedPaths{this};
  TPendingSettings m_PendingSettings;
  int32 m_ElementArea[3][4] = {};
  uint32 m_nMapId = 0;
  tq7ApiImpl::CRoutesCollection m_DisplayedRoutes;
  uint32 m_nPendingMapId = 0;
  uint32 m_nRemovedMapId = 0;
  int32 m_nRenderingState = 0;
  int32 m_nSurfaceOrientation = 0;
  int32 m_nDataNotificationState = 0;
  bool m_bNotifying = false;
  bool m_bSetUpDone = false;  // the saved view of a previous attach exists
  bool m_bContextResetPending = false;
  // The scene draws on this service's rendering area (it had no context).
  bool m_bLendsContext = false;
  bool m_bPositionLocked = false;
  bool m_bDragKinetic = false;
  bool m_bLevelKeeping = true;
  TSavedView m_SavedView;
  tq7ApiImpl::TCoordinates m_LastPosition;
  tq7std::vector<uint8> m_ViewStateBuffer;
  // The map a failed attach keeps; the view's camera controller (null
  // while none).
  CMapController* Controller() const;
  // Joins (leaves) the consumers of the engine's compass feed.
  void SetCompassConsumer(bool on);
  int32 m_nSensorUserId = 0;
  bool m_bCompassConsumer = false;
  // The attach's failure mapping: the code of the recorded error type.
  int32 FailAttach(int32 type);
  void SaveView();
  void RestoreSavedView(int32 width, int32 height);
  CMapServicePreferences m_Preferences{this};
  CMapServiceCustomization m_Customization{this};
  tq7PTime m_WatermarkShownTime;
  uint8 m_nWatermarkAlpha = 255;
  bool m_bWatermarkEnabled = true;
};

// Makes a map service the engine's current one for the scope's life and
// restores the previous one at its end.
class CMapServiceScope {
 public:
  explicit CMapServiceScope(CMapService* service);
  ~CMapServiceScope();
  CMapServiceScope(const CMapServiceScope&) = delete;
  CMapServiceScope& operator=(const CMapServiceScope&) = delete;

 private:
  CMapService* m_pService;
  CMapService* m_pPrevious;
};
