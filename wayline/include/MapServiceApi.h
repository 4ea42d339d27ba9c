// The public interface of a map service: its display preferences, its
// listener and the service itself (rendering area, frames, view operations).
#pragma once
#include "ApiList.h"
#include "ApiString.h"
#include "CameraApi.h"
#include "Coordinates.h"
#include "GeographicArea.h"
#include "OpenGLContext.h"
#include "ProgressListener.h"
#include "RouteApi.h"
#include "BitmapApi.h"
#include "ColorSchemeApi.h"
#include "MapLayersApi.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {

class IMapService;

// An area of the screen in pixels: x, y, width, height.
struct TScreenRect {
  int32 x = 0, y = 0, width = 0, height = 0;
  bool operator==(const TScreenRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

class IMapServiceListener {
 public:
  virtual ~IMapServiceListener() {}
  virtual void OnRedrawRequested(IMapService* service) = 0;
  virtual void OnMapServiceEvent1(IMapService*) {}
  virtual void OnMapServiceEvent2(IMapService*) {}
  virtual void OnMapServiceEvent3(IMapService*) {}
  virtual void OnMapServiceEvent4(IMapService*) {}
  // The map service's frame and map-data notifications, in this order: the
  // data state after each frame (0 nothing missing, 2 outside the shown
  // map) and the map-data status (0 nothing missing, 1 loading online, 2
  // missing offline).
  virtual void OnFrameRendered(int32 state) { (void)state; }
  virtual void OnMapDataStatus(int32 status) { (void)status; }
  // What lies under the map's cursor changed (the picked landmarks,
  // markers, traffic events or routes).
  virtual void OnSelectionChanged(IMapService* service) { (void)service; }
};

// A point of the logical screen.
struct TXy {
  int32 x = 0, y = 0;
};

class ILandmarkStoresSelection;
class ILandmarkDisplayCustomization;

}  // namespace tq7Api

class CPathsCollection;
class CMapServiceMarkerOverlayCollection;

namespace tq7Api {

// The display preferences of one map view, in slot order. Operations that
// drive the view's engine objects need an attached rendering context and
// otherwise answer at once (the value named beside them); rectangles are
// {x, y, width, height} of the logical screen.
class IMapServicePreferences {
 public:
  virtual ~IMapServicePreferences() {}
  virtual void SetNightColors(bool night, int32 transitionMs) = 0;                // 1
  virtual bool GetNightColors() = 0;                                              // 2 (false)
  virtual IColorScheme* GetColorScheme() = 0;                                     // 3
  virtual void GetColorSchemeName(IString& name) = 0;                             // 4
  virtual void GetColorSchemes(IList<IString>& names) = 0;                        // 5
  // False also when the scheme could not be loaded.
  virtual bool SetColorScheme(const IString& name) = 0;                           // 6 (false)
  virtual void SetUseMapColorSchemeDuringNavigation(bool on) = 0;                 // 7
  virtual bool GetUseMapColorSchemeDuringNavigation() = 0;                        // 8
  // The automatic zoom switch.
  virtual void SetUserOption1(int32 value) = 0;                                   // 9
  virtual int32 SetCarModel(const IString& name) = 0;                             // 10 (0)
  virtual bool GetUserOption1() = 0;                                              // 11 (false)
  virtual void SetMapViewPerspective(int32 perspective, bool animate, IProgressListener* listener) = 0;  // 12
  virtual int32 GetMapViewPerspective() = 0;                                      // 13 (0)
  virtual int32 GetTiltAngle() = 0;                                               // 14 (0)
  virtual int32 GetMinTiltAngle() = 0;                                            // 15
  virtual int32 GetMaxTiltAngle() = 0;                                            // 16
  virtual void SetTiltAngle(int32 degrees) = 0;                                   // 17
  virtual IMapLayers* GetMapLayers() = 0;                                         // 18
  virtual void SetUserOption2(bool on) = 0;                                       // 19
  virtual bool GetUserOption2() = 0;                                              // 20
  virtual ILandmarkDisplayCustomization* GetLandmarkDisplayCustomization() = 0;  // 21
  virtual ILandmarkStoresSelection* GetLandmarkStoresSelection() = 0;             // 22
  virtual IString* GetPoiNameFilter() = 0;                                        // 23
  virtual void SetShowPoisAlongRouteOnly(bool on) = 0;                            // 24
  virtual bool GetShowPoisAlongRouteOnly() = 0;                                   // 25
  virtual IList<IRoute>* GetRouteList() = 0;                                      // 26
  virtual IRoutesCollection* GetRoutesCollection() = 0;                           // 27
  virtual CPathsCollection* GetPaths() = 0;                                       // 28
  virtual CMapServiceMarkerOverlayCollection* GetMarkerOverlays() = 0;            // 29
  virtual void SetTrafficVisible(bool on) = 0;                                    // 30
  virtual bool IsTrafficVisible() = 0;                                            // 31
  virtual void SetFollowGps(bool follow) = 0;                                     // 32
  virtual bool IsFollowGps() = 0;                                                 // 33 (false)
  virtual void SetPositionCursorVisible(bool on) = 0;                             // 34
  virtual bool IsPositionCursorVisible() = 0;                                     // 35 (false)
  virtual void SetUserOption3(bool on) = 0;                                       // 36
  virtual bool GetUserOption3() = 0;                                              // 37
  virtual void SetUserOption4(bool on) = 0;                                       // 38
  virtual bool GetUserOption4() = 0;                                              // 39
  virtual int32 GetUserOption5() = 0;                                             // 40
  virtual void SetUserOption5(int32 value) = 0;                                   // 41
  // Rectangles {left, top, right, bottom} of the screen kept free of labels.
  virtual void SetNoLabelsRectangles(const TRect* rects, int32 count) = 0;        // 42
  virtual int32 SetMapViewArea(const TScreenRect& area) = 0;                      // 43 (-15)
  // Elements: 1 scale bar, 2 frame-rate text, 4 compass.
  virtual void SetScreenElementVisible(uint32 elements, bool visible) = 0;        // 44
  virtual bool IsScreenElementVisible(uint32 elements) = 0;                       // 45 (false)
  virtual void SetScreenElementPosition(uint32 element, const TXy& position) = 0;  // 46
  virtual int32 SetScreenElementArea(uint32 element, const TScreenRect& area) = 0;  // 47 (-4)
  virtual TScreenRect GetScreenElementArea(uint32 element) = 0;                   // 48
  virtual int32 SetSatelliteMode(int32 mode) = 0;                                 // 49 (-17)
  virtual int32 GetSatelliteMode() = 0;                                           // 50 (0)
  virtual void* QueryMapInterface(int32 interfaceId) = 0;                         // 51
  virtual int32 SetScreenOrientation(int32 orientation) = 0;                      // 52 (-15)
  virtual int32 GetScreenOrientation() = 0;                                       // 53
};

class IMapService {
 public:
  // How a view change is carried out: 0 at once, any other value animated
  // while the service renders.
  typedef int32 TAnimation;
  // The quarter turns of the caller's surface.
  typedef int32 TSurfaceOrientation;
  virtual ~IMapService() {}
  virtual int32 AttachRenderingArea(IOpenGLContext* area, int32 surfaceOrientation) = 0;
  virtual void DetachRenderingArea() = 0;
  virtual void ResetRenderingArea() = 0;
  virtual int32 StartRendering(bool wait, IProgressListener* listener) = 0;
  virtual void StopRendering() = 0;
  virtual bool IsRendering() = 0;
  virtual void Release() = 0;
  virtual void SetCamera(ICamera* camera) = 0;
  // Switches the augmented-reality view; false when the switch failed.
  virtual bool SetAugmentedRealityMode(bool on, bool flag) = 0;
  virtual bool IsAugmentedRealityMode() = 0;
  // The view follows the current position (animated, told to the
  // listener; level -1 keeps the zoom), lets go of it, and whether it
  // follows it.
  virtual void ShowCurrentPosition(bool animate, IProgressListener* listener, int32 level) = 0;
  virtual void UnlockPosition() = 0;
  virtual bool IsPositionLocked() const = 0;
  virtual IMapServicePreferences* GetPreferences() = 0;
  // The further interfaces of the service by their ids (null: not offered).
  virtual void* QueryInterface(int32 interfaceId) {
    (void)interfaceId;
    return nullptr;
  }

  // What the instruction layer and the top-level screen controller ask of
  // a map service beyond its preferences; a service that does not take part
  // leaves these as they are (the engine's map service so far leaves
  // ResetView, IsViewSetUp, SetViewSetting, SetPositionPoint, SetViewCentre
  // and SetPositionArrowSize).
  // 1 while the map follows the position in its navigation view.
  virtual int32 GetViewMode() { return 0; }
  // Back to the view defaults (0, 0, -1), or the rotation reset (0, 0, 0).
  virtual void ResetView(int32 a, int32 b, int32 c) { (void)a, (void)b, (void)c; }
  virtual bool IsViewSetUp() { return true; }
  virtual void SetViewSetting(int32 layer, int32 which, int32 value, int32 arg) {
    (void)layer, (void)which, (void)value, (void)arg;
  }
  virtual void SetCameraHeight(float metres) { (void)metres; }
  virtual void SetAutomaticFieldOfView(bool on) { (void)on; }
  virtual void SetFieldOfView(float horizontal, float vertical) { (void)horizontal, (void)vertical; }
  virtual void SetPositionPoint(int32 x, int32 y) { (void)x, (void)y; }
  virtual void SetViewCentre(float x, float y) { (void)x, (void)y; }
  virtual void SetPositionArrowSize(int32 width, int32 height) { (void)width, (void)height; }
  // A frame is wanted, with the reason bits of the request.
  virtual void RequestFrame(int32 reason) { (void)reason; }
  // Whether a point of the screen lies in this service's rendering area.
  virtual bool ContainsPoint(int32 x, int32 y) {
    (void)x, (void)y;
    return false;
  }
  // The view operations the instruction layer and the screen controller
  // use, answering as a service without a rendering area: the running
  // camera motion stopped; the zoom level (0 to 95, -1 without an area) and
  // a zoom to a level; the tilt in degrees (90 without an area), its
  // lowest value (15) and a new tilt.
  virtual void StopCameraMotion() {}
  virtual int32 GetZoomLevel() const { return -1; }
  virtual void ZoomToLevelAnimated(int32 level, bool animate) { (void)level, (void)animate; }
  virtual double GetTiltAngle() const { return 90.0; }
  virtual int32 GetMinimumTiltAngle() const { return 15; }
  virtual void SetTiltAngle(double degrees) { (void)degrees; }
  // The cursor's screen point (0 in cursor mode, else -17), its placing
  // (0, or -17 outside the viewport or out of cursor mode; a non-zero
  // option restarts the pick timer) and its map position in degrees (0,
  // -17 without an area).
  virtual int32 GetCursorScreenPosition(vec2i& out) const {
    out = vec2i(0, 0);
    return -17;
  }
  virtual int32 SetCursorScreenPosition(const vec2i& point, int32 option) {
    (void)point, (void)option;
    return -17;
  }
  virtual int32 GetCursorPosition(ICoordinates& out) const {
    (void)out;
    return -17;
  }
  // The screen point of a position (degrees) on the current view: 0 with
  // out set, another answer (-17) when the view cannot place it.
  virtual int32 GetScreenPosition(vec2i& out, const ICoordinates& pos) const {
    (void)pos;
    out = vec2i(0, 0);
    return -17;
  }
  // Every highlight marked for removal.
  virtual void ClearHighlights() {}
  // The view centred on an area or a place (degrees) at a zoom level, the
  // screen point (x, y) under the centre; animation 0 moves at once.
  virtual void CentreOnArea(const IGeographicArea& area, int32 level, int32 x, int32 y, int32 animation) {
    (void)area, (void)level, (void)x, (void)y, (void)animation;
  }
  virtual void CentreOnPosition(const ICoordinates& pos, int32 level, int32 x, int32 y, int32 animation) {
    (void)pos, (void)level, (void)x, (void)y, (void)animation;
  }
};

// The degrees one tilt step moves the view.
constexpr double kTiltStepDegrees = 5.0;
// One tilt step up (towards the plan view) or down, kept between the
// view's lowest tilt and 90 degrees.
inline void StepTiltAngle(IMapService& service, bool up) {
  const double tilt = service.GetTiltAngle() + (up ? kTiltStepDegrees : -kTiltStepDegrees);
  const double lowest = service.GetMinimumTiltAngle();
  service.SetTiltAngle(tilt > 90.0 ? 90.0 : tilt < lowest ? lowest : tilt);
}
// One zoom level nearer (in) or farther.
inline void StepZoomLevel(IMapService& service, bool in) {
  service.ZoomToLevelAnimated(service.GetZoomLevel() + (in ? 1 : -1), true);
}

// The map view perspectives of the preferences (13) and the screen
// elements (44 to 48).
enum : int32 { kMapViewPerspective2D = 0, kMapViewPerspective3D = 1 };
enum : uint32 { kScreenElementScaleBar = 1, kScreenElementFrameRate = 2, kScreenElementCompass = 4 };

// What the view's preferences say of the compass and the perspective (no
// preferences: no compass, not the plan view), and the compass switched
// off, without a rectangle, at (-1, -1).
inline bool IsCompassShown(IMapService& service) {
  IMapServicePreferences* p = service.GetPreferences();
  return p && p->IsScreenElementVisible(kScreenElementCompass);
}
inline bool Is2DView(IMapService& service) {
  IMapServicePreferences* p = service.GetPreferences();
  return p && p->GetMapViewPerspective() == kMapViewPerspective2D;
}
inline void HideCompass(IMapService& service) {
  IMapServicePreferences* p = service.GetPreferences();
  if (!p) return;
  p->SetScreenElementVisible(kScreenElementCompass, false);
  p->SetScreenElementArea(kScreenElementCompass, TScreenRect());
  TXy nowhere;
  nowhere.x = nowhere.y = -1;
  p->SetScreenElementPosition(kScreenElementCompass, nowhere);
}

}  // namespace tq7Api
