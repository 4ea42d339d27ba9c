/*
 * Offers the view's settings as an interface and carries them out on the map service it belongs
 * to, reaching the scene, camera controller and engine through m_service. Some values are kept in
 * the service, where its other code can use them, and a few, such as the user options 1 and 3, in
 * this object. Methods that need a running view check HasContext first and then hold a
 * CMapServiceScope while they work. Changes to the picture, such as night colours, the cursor or
 * screen elements, finish with a redraw request. Where a call reports a number, 0 is success and a
 * negative value is a failure.
 */
#include "Engine/JSR293/MapServicePreferences.h"

#include <cmath>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/Graphics/IScreenOverlays.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/AugReal.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/NavigationArrow.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Platform.h"

namespace {

int32 RoundHalfAway(double v) { return int32(v < 0 ? v - 0.5 : v + 0.5); }

}  // namespace

bool CMapServicePreferences::HasContext() const { return m_service.HasRenderingContext(); }

// ---- Night colours and the colour scheme.

void CMapServicePreferences::SetNightColors(bool night, int32 transitionMs) {
  if (!HasContext()) return;
  CMapServiceScope scope(&m_service);
  m_nNightTransitionMs = transitionMs;
  if (CSceneMgr* scene = m_service.Scene()) scene->StartNightColorTransition(night, transitionMs);
  m_service.m_bNightColors = night ? 1 : 0;
  m_service.Customization().PublishStyle();
  m_service.RequestRedraw(3);
  if (CSceneMgr* scene = m_service.Scene())
    if (auto* map = scene->GetCurrentMap()) map->RequestRefresh();
}

bool CMapServicePreferences::GetNightColors() { return HasContext() && m_service.m_bNightColors != 0; }

tq7Api::IColorScheme* CMapServicePreferences::GetColorScheme() {
  CLayerMgr* layers = m_service.GetLayerMgr();
  return layers ? &layers->GetColorScheme() : nullptr;
}

// Leaves name as it was when there is no context or layer manager; otherwise it receives the
// display title, not the file name.
void CMapServicePreferences::GetColorSchemeName(tq7Api::IString& name) {
  if (!HasContext()) return;
  CMapServiceScope scope(&m_service);
  CSceneMgr* scene = m_service.Scene();
  CLayerMgr* layers = scene ? scene->GetLayerMgr() : nullptr;
  if (!layers) return;
  const tq7PWString title = GetColorSchemeTitle(layers->GetColorScheme().GetName().GetBuffer(), *scene);
  name.Assign(title.GetString(), int(title.GetLength()));
}

namespace {

// The file name without its folder and its extension.
void GetFileTitle(tq7PWString& path) {
  tq7PFiles::StripFolder(path);
  tq7PFiles::RemoveExtension(path);
}

}  // namespace

// Turns a scheme's file name into the title to show. An empty or null name takes UI string 3
// instead, or an empty text if that string is missing too.
tq7PWString CMapServicePreferences::GetColorSchemeTitle(const wchar* fileName, CSceneMgr& scene) {
  tq7PWString title(fileName ? fileName : u"");
  if (title.GetLength() == 0) {
    const wchar* text = scene.GetUIStrings().GetString(3);
    return tq7PWString(text ? text : u"");
  }
  // One more extension goes: "Day.night.lgd" is "Day".
  GetFileTitle(title);
  // GetFileTitle has already taken one extension, so two go in all. A name with further dots keeps
  // its front part: "A.b.c.lgd" becomes "A.b".
  tq7PFiles::RemoveExtension(title);
  return title;
}

void CMapServicePreferences::GetColorSchemes(tq7Api::IList<tq7Api::IString>& names) {
  if (!HasContext()) return;
  CMapServiceScope scope(&m_service);
  CSceneMgr* scene = m_service.Scene();
  CInstalledColorSchemesList* installed = scene ? scene->GetInstalledColorSchemes() : nullptr;
  if (!installed) return;
  // The list is read anew on each call, before its count is used. The caller's names are cleared
  // only once the list is known to exist.
  installed->Reload();
  names.Clear();
  for (int i = 0; i < installed->Count(); ++i) {
    tq7ApiImpl::TStringImpl scheme;
    installed->CopyAt(scheme, i);
    names.Add(scheme);
  }
}

bool CMapServicePreferences::SetColorScheme(const tq7Api::IString& name) {
  if (!HasContext()) return false;
  CMapServiceScope scope(&m_service);
  CLayerMgr* layers = m_service.GetLayerMgr();
  if (!layers) return false;
  const int32 result = layers->GetColorScheme().Load(name);
  // The redraw is set before the result is looked at, so it happens after a failed load as well.
  if (CEngine* engine = m_service.Engine()) engine->SetRedraw();
  if (result != 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "CMapService::SetColorScheme - loading the scheme failed (%d)", result);
    return false;
  }
  return true;
}

void CMapServicePreferences::SetUseMapColorSchemeDuringNavigation(bool on) { m_service.m_bUseMapColorSchemeDuringNavigation = on; }
bool CMapServicePreferences::GetUseMapColorSchemeDuringNavigation() { return m_service.m_bUseMapColorSchemeDuringNavigation; }

// ---- Stored switches and the car model.

void CMapServicePreferences::SetUserOption1(int32 value) {
  // Any number can be stored, but the getter only tells zero from non-zero.
  if (HasContext()) m_nUserOption1 = value;
}
bool CMapServicePreferences::GetUserOption1() { return HasContext() && m_nUserOption1 != 0; }

// The result is 0 in every case, also when there is no context or car, so it does not tell whether
// a model was set. An empty name passes an empty path to the car.
int32 CMapServicePreferences::SetCarModel(const tq7Api::IString& name) {
  if (!HasContext()) return 0;
  CMapServiceScope scope(&m_service);
  CSceneMgr* scene = m_service.Scene();
  CNavigationArrow* arrow = scene ? scene->GetNavigationSys().GetArrow() : nullptr;
  IArrowFollowCar* car = arrow ? arrow->GetFollowCar() : nullptr;
  if (!car) return 0;
  tq7PWString path;
  if (name.GetLength() > 0) path.AssignN(name.GetBuffer(), uint32(name.GetLength()));
  // (the same archive again asks for no reload)
  car->SetModelPath(path);
  return 0;
}

void CMapServicePreferences::SetUserOption3(bool on) {
  if (!HasContext()) return;
  m_bUserOption3 = on;
  m_service.RequestRedraw(3);
}

int32 CMapServicePreferences::GetUserOption5() { return m_service.m_nUserOption5; }

// ---- Perspective and tilt.

void CMapServicePreferences::SetMapViewPerspective(int32 perspective, bool animate,
                                                   tq7Api::IProgressListener* listener) {
  if (!HasContext()) return;
  CMapServiceScope scope(&m_service);
  // The running animation is stopped before the new listener is installed, so what the stop
  // reports during this call goes to the earlier listener.
  m_service.StopMapAnimation();
  if (animate) {
    m_service.SetProgressListener(listener);
    // Reports the start as (1, 0). The matching (0, 0) is sent at the end of this method only when
    // no animation was started.
    m_service.NotifyProgressListener(1, 0);
  }
  CMapController* mc = m_service.Controller();
  if (mc) {
    const bool flat = mc->GetCamera().IsFlatMode();
    const bool above = mc->IsAboveAltitudeThreshold();
    const bool rendering = m_service.GetRenderingState() == 1;
    if (perspective == EMVP_2D) {
      if (!flat) {
        // An animated change needs a service that is rendering, since frames have to be drawn for
        // it. This path returns without the closing notification because the change is still under
        // way; otherwise the view switches at once.
        if (rendering && animate) {
          mc->SetViewMode(false, true, false);
          m_service.RequestRedraw(3);
          return;
        }
        mc->SetFlatView(false);
      } else if (above) {
        // Above the threshold an already flat camera needs no switch; only the wish for 2D at this
        // height is recorded with the scene.
        if (CSceneMgr* scene = m_service.Scene()) scene->Set2DAboveThreshold(true);
      }
    } else {
      if (flat && !above) {
        if (rendering && animate) {
          mc->SetViewMode(true, true, false);
          m_service.RequestRedraw(3);
          return;
        }
        mc->SetViewMode(true, false, false);
      } else if (flat) {
        // The opposite case: the camera is not switched here, but the scene learns that 2D is not
        // wanted above the threshold. GetMapViewPerspective reads this setting at that height.
        if (CSceneMgr* scene = m_service.Scene()) scene->Set2DAboveThreshold(false);
      }
    }
  }
  if (animate) m_service.NotifyProgressListener(0, 0);
  m_service.RequestRedraw(3);
}

int32 CMapServicePreferences::GetMapViewPerspective() {
  if (!HasContext()) return EMVP_2D;
  CMapController* mc = m_service.Controller();
  if (!mc) return EMVP_2D;
  CSceneMgr* scene = m_service.Scene();
  // Above the threshold the scene's stored wish decides, below it the controller's mode setting,
  // where 1 means flat. The camera's momentary state is not asked, so the answer is the chosen
  // perspective and may differ from the picture.
  const bool flat = mc->IsAboveAltitudeThreshold() ? scene && scene->Is2DAboveThreshold() : mc->GetViewModeSetting() == 1;
  return flat ? EMVP_2D : EMVP_3D;
}

int32 CMapServicePreferences::GetTiltAngle() {
  if (!HasContext()) return 0;
  CMapController* mc = m_service.Controller();
  return mc ? RoundHalfAway(mc->GetTiltAngle()) : 0;
}

// Values outside the limits are moved to the nearer one instead of being refused: with limits of
// 20 and 70, 85 becomes 70.
void CMapServicePreferences::SetTiltAngle(int32 degrees) {
  if (!HasContext()) return;
  const int32 low = GetMinTiltAngle(), high = GetMaxTiltAngle();
  const int32 tilt = degrees < low ? low : degrees > high ? high : degrees;
  // (The view's own tilt operation changes nothing within 0.001 degree.)
  m_service.SetTiltAngle(double(tilt));
}

// ---- What the view shows.

tq7Api::IMapLayers* CMapServicePreferences::GetMapLayers() { return m_service.GetLayerMgr(); }

tq7Api::ILandmarkDisplayCustomization* CMapServicePreferences::GetLandmarkDisplayCustomization() {
  return &m_service.GetLandmarkDisplayCustomization();
}

tq7Api::ILandmarkStoresSelection* CMapServicePreferences::GetLandmarkStoresSelection() {
  return &m_service.GetLandmarkStores();
}

tq7Api::IRoutesCollection* CMapServicePreferences::GetRoutesCollection() { return m_service.GetRoutesCollection(); }

tq7Api::IList<tq7Api::IRoute>* CMapServicePreferences::GetRouteList() { return m_service.GetRoutesCollection(); }
CPathsCollection* CMapServicePreferences::GetPaths() { return &m_service.GetPaths(); }
CMapServiceMarkerOverlayCollection* CMapServicePreferences::GetMarkerOverlays() {
  return m_service.GetMarkerOverlays();
}

// Needs both the switch and a traffic object in the scene, so the result can be false although
// traffic is switched on.
bool CMapServicePreferences::IsTrafficVisible() {
  CSceneMgr* scene = m_service.Scene();
  return m_bShowTraffic && scene && scene->GetTraffic() != nullptr;
}

void CMapServicePreferences::SetFollowGps(bool follow) {
  if (!HasContext()) return;
  if (follow)
    m_service.LockOnCurrentPosition();
  else
    m_service.UnlockPosition();
}

bool CMapServicePreferences::IsFollowGps() { return HasContext() && m_service.IsPositionLocked(); }

void CMapServicePreferences::SetPositionCursorVisible(bool on) {
  if (!HasContext()) return;
  CMapServiceScope scope(&m_service);
  // From here on the field is 0 or 1 and no longer negative, which makes IsPositionCursorVisible
  // answer from it directly.
  m_service.m_nCursorShown = on ? 1 : 0;
  m_service.ApplyCursorShown();
  m_service.RequestRedraw(3);
}
// A negative m_nCursorShown means that no choice was made yet. Then the screen overlays are asked,
// and without them the default is worked out from the application kind.
bool CMapServicePreferences::IsPositionCursorVisible() {
  if (!HasContext()) return false;
  if (m_service.m_nCursorShown >= 0) return m_service.m_nCursorShown != 0;
  CSceneMgr* scene = m_service.Scene();
  IScreenOverlays* overlays = scene ? scene->GetScreenOverlays() : nullptr;
  // Without a cursor renderer yet: the default it starts with (hidden only
  // in application kind 48).
  if (!overlays) return (tq7Platform::GetAppVariant() & 0xFFFF) != 48;
  return overlays->IsCursorShown();
}

void CMapServicePreferences::SetNoLabelsRectangles(const tq7Api::TRect* rects, int32 count) {
  if (!HasContext()) return;
  CMapServiceScope scope(&m_service);
  CSceneMgr* scene = m_service.Scene();
  if (CLabelMgr* labels = scene ? scene->GetLabelMgr() : nullptr) labels->SetNoLabelsRectangles(rects, count);
}

int32 CMapServicePreferences::SetMapViewArea(const tq7Api::TScreenRect& area) {
  if (!HasContext()) return -15;
  // An area without width or height is refused with the same -15 as a missing context, before the
  // viewport is touched.
  if (area.width == 0 || area.height == 0) return -15;
  CMapServiceScope scope(&m_service);
  const int32 rect[4] = {area.x, area.y, area.width, area.height};
  return m_service.SetViewport(rect);
}

// ---- Screen elements (flags 1 scale bar, 2 frame-rate text, 4 compass).

void CMapServicePreferences::SetScreenElementVisible(uint32 elements, bool visible) {
  if (!HasContext()) return;
  // For a single element that is already in the wanted state, nothing changes and no redraw is
  // requested. Hiding element 4 while 5 is stored leaves 1.
  if (((m_service.m_nScreenElements & elements) != 0) == visible) return;
  if (visible)
    m_service.m_nScreenElements |= elements;
  else
    m_service.m_nScreenElements &= ~elements;
  m_service.RequestRedraw(3);
}

// With several flags at once, one visible element is enough for true.
bool CMapServicePreferences::IsScreenElementVisible(uint32 elements) {
  return HasContext() && (m_service.m_nScreenElements & elements) != 0;
}

void CMapServicePreferences::SetScreenElementPosition(uint32 element, const tq7Api::TXy& position) {
  // Only the three elements have a rectangle.
  if (!HasContext() || CMapService::ElementIndex(element) < 0) return;
  CMapServiceScope scope(&m_service);
  int32 area[4];
  // The present rectangle is read first because only its corner is replaced; width and height are
  // written back as they were.
  m_service.GetElementArea(element, area);
  // The position comes in the caller's orientation, while the rectangles are kept in device
  // coordinates.
  const vec2i p = m_service.RotatePoint(vec2i(position.x, position.y), false);
  area[0] = p.x;
  area[1] = p.y;
  m_service.SetElementArea(element, area);
  m_service.RequestRedraw(3);
}

// Sets corner and size together, unlike SetScreenElementPosition. A missing context gives -4 and
// an element without a rectangle gives -15.
int32 CMapServicePreferences::SetScreenElementArea(uint32 element, const tq7Api::TScreenRect& area) {
  if (!HasContext()) return -4;
  if (CMapService::ElementIndex(element) < 0) return -15;
  CMapServiceScope scope(&m_service);
  int32 device[4];
  m_service.ToDeviceRect(area, device);
  m_service.SetElementArea(element, device);
  m_service.RequestRedraw(3);
  return 0;
}

tq7Api::TScreenRect CMapServicePreferences::GetScreenElementArea(uint32 element) {
  int32 area[4];
  m_service.GetElementArea(element, area);
  tq7Api::TScreenRect out;
  out.x = area[0];
  out.y = area[1];
  out.width = area[2];
  out.height = area[3];
  // Without a context the rectangle is returned as stored, in device coordinates; otherwise
  // FromDeviceRect converts it to the caller's orientation.
  if (!HasContext() || CMapService::ElementIndex(element) < 0) return out;
  CMapServiceScope scope(&m_service);
  return m_service.FromDeviceRect(area);
}

// ---- Satellite mode and orientation.

int32 CMapServicePreferences::SetSatelliteMode(int32 mode) {
  if (!HasContext()) return -17;
  CMapServiceScope scope(&m_service);
  CSceneMgr* scene = m_service.Scene();
  if (!scene) return -17;
  // The interface and the scene order the mode's bits differently. The same exchange is used in
  // both directions, so it has to be its own inverse, or GetSatelliteMode would not return what
  // was set.
  const uint32 stored = ExchangeSatelliteBits(uint32(mode));
  scene->SetSatelliteMode(stored);
  // The scene's setter gives no result here, so the mode is read back: if it differs from the
  // request, the scene did not take it. The log names the mode still in force in the interface's
  // bit order.
  if (scene->GetSatelliteMode() != stored) {
    TQ7_LOG(TQ7_LOG_ERROR, "CMapService::SetSatelliteMode - satellite data not available (mode %d kept)",
            int32(ExchangeSatelliteBits(scene->GetSatelliteMode())));
    return -14;
  }
  return 0;
}

int32 CMapServicePreferences::GetSatelliteMode() {
  if (!HasContext()) return 0;
  CMapServiceScope scope(&m_service);
  CSceneMgr* scene = m_service.Scene();
  return scene ? int32(ExchangeSatelliteBits(scene->GetSatelliteMode())) : 0;
}

void* CMapServicePreferences::QueryMapInterface(int32 interfaceId) { return m_service.QueryInterface(interfaceId); }

// Depends on the rendering area, not on HasContext. Without an area of non-zero width and height
// the result is -15 and the old orientation stays.
int32 CMapServicePreferences::SetScreenOrientation(int32 orientation) {
  tq7Api::IOpenGLContext* context = m_service.GetRenderingArea();
  if (!context) return -15;
  const int* area = context->GetDrawingArea();
  if (!area || area[2] == 0 || area[3] == 0) return -15;
  CMapServiceScope scope(&m_service);
  m_service.m_nScreenOrientation = orientation;
  // Odd orientations are the quarter turns, which exchange width and height: an area of 480 by 800
  // becomes a viewport of 800 by 480. The sizes come from the context's area and not from the
  // present viewport, so repeating a call does not exchange them twice.
  const bool swap = (orientation & 1) != 0;
  if (CEngine* engine = m_service.Engine())
    engine->SetViewport(area[0], area[1], swap ? area[3] : area[2], swap ? area[2] : area[3]);
  if (CSceneMgr* scene = m_service.Scene())
    if (CAugReal* ar = scene->GetAugReal()) ar->ResetVanishingPoint(0);
  return 0;
}

int32 CMapServicePreferences::GetScreenOrientation() { return m_service.m_nScreenOrientation; }
