// The map service's view operations: the map under a point, zoom levels,
// rotation and tilt, dragging, the view as text, centring on a place, the
// cursor, conversions between the screen and geographic positions,
// screenshots, the view mode and the lock on the current position. Each
// runs with its own service current and does nothing (or answers -17)
// without a rendering area.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/MapController.h"
#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/LanguageCode.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Managers/ViewState.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "LandmarkApi.h"

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// A degree is 100000 map units, and the camera works in 32nds of a map unit, hence 100000 x 32 =
// 3200000.
constexpr double kCameraUnitsPerDegree = 3200000.0;

// Halves go away from zero, because the cast cuts towards zero after the half is added: 2.5 gives
// 3 and -2.5 gives -3. The value has to fit int32, so callers check coordinates before they get
// here.
int32 RoundHalfAway(double v) { return int32(v < 0 ? v - 0.5 : v + 0.5); }

// The right and bottom edges lie outside: in a viewport 800 wide starting at 0, x = 799 is inside
// and x = 800 is not.
bool Inside(const recti& r, const vec2i& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

// Turns a point from the interface's screen into the device's, or back with inverse. W and H are
// the device's viewport size in both directions. With orientation 1 and H = 480, (100, 50) becomes
// (50, 380), and the inverse gives (480 - 380, 50) = (100, 50) again. A half turn is its own
// inverse, so case 2 ignores the flag. Without a renderer the point comes back unchanged.
vec2i CMapService::RotatePoint(const vec2i& p, bool inverse) const {
  const IEngineRenderer* renderer = m_pEngine ? m_pEngine->GetRenderer() : nullptr;
  if (!renderer) return p;
  const recti& v = renderer->GetViewportRect();
  const int32 W = v.right - v.left, H = v.bottom - v.top;
  switch (m_nScreenOrientation) {
    case 1:
      return inverse ? vec2i(H - p.y, p.x) : vec2i(p.y, H - p.x);
    case 2:
      return vec2i(W - p.x, H - p.y);
    case 3:
      return inverse ? vec2i(p.y, W - p.x) : vec2i(W - p.y, p.x);
    default:
      return p;
  }
}

// Turns two opposite corners and leaves them unsorted, so a turned screen can give out[0] > out[2]
// or out[1] > out[3]. With orientation 1 and H = 480, the area at (10, 20) of size 100 x 50 gives
// 20, 470, 70, 370. Callers that need an ordered rectangle must sort the corners themselves.
void CMapService::ToDeviceCorners(const tq7Api::TScreenRect& r, int32 out[4], bool inverse) const {
  const vec2i a = RotatePoint(vec2i(r.x, r.y), inverse);
  const vec2i b = RotatePoint(vec2i(r.x + r.width, r.y + r.height), inverse);
  out[0] = a.x;
  out[1] = a.y;
  out[2] = b.x;
  out[3] = b.y;
}

// The extents keep their sign: the corners 20, 470, 70, 370 become position (20, 470) with width
// 50 and height -100. FromDeviceRect relies on that sign to find the same two corners again.
void CMapService::ToDeviceRect(const tq7Api::TScreenRect& r, int32 out[4], bool inverse) const {
  ToDeviceCorners(r, out, inverse);
  out[2] -= out[0];
  out[3] -= out[1];
}

// Undoes ToDeviceRect, given its signed extents. With orientation 1 and H = 480, {20, 470, 50,
// -100} spans the corners (20, 470) and (70, 370), which turn back into (10, 20) and (110, 70):
// the area at (10, 20) of size 100 x 50. Extents made positive beforehand would come back with a
// negative side.
tq7Api::TScreenRect CMapService::FromDeviceRect(const int32 device[4]) const {
  tq7Api::TScreenRect r;
  r.x = device[0];
  r.y = device[1];
  r.width = device[2];
  r.height = device[3];
  int32 back[4];
  ToDeviceRect(r, back, true);
  r.x = back[0];
  r.y = back[1];
  r.width = back[2];
  r.height = back[3];
  return r;
}

// Switches to an installed map near the point. False means only that a map was found and could not
// be loaded; having no list of maps or finding none nearby answers true and keeps the map as it
// is.
bool CMapService::SetMapId(const vec2i& point, int32 radius) {
  CInstalledMapsList* installed = m_pSceneMgr ? m_pSceneMgr->GetInstalledMaps() : nullptr;
  if (!installed) return true;
  // The search widens by doubling until a map is found or a radius of at least 80000 has been
  // tried. From the default that makes 5000, 10000, 20000, 40000 and 80000; a starting radius
  // above 79999 is tried once.
  int32 r = radius < 1 ? 5000 : radius;
  int32 index = -1;
  for (;;) {
    index = installed->FindMapAtPosition(point, r);
    if (index >= 0 || r > 79999) break;
    r *= 2;
  }
  if (index < 0) return true;
  // An index beyond the list is passed on as kNoMapRecord instead of being read from it.
  const uint32 id = uint32(index) < installed->GetCount() ? installed->GetMapId(index) : kNoMapRecord;
  if (!SetMap(id)) {
    TQ7_LOG(TQ7_LOG_PERF, "CMapService::SetMapId: Error loading map nMapId(%i) - pos(%i,%i)", int32(id), point.x,
            point.y);
    return false;
  }
  return true;
}

// Acts only while the camera is in free view mode, so callers may use it without asking whether an
// animation runs. The completion report also clears m_pProgressListener, so NotifyProgressListener
// has nobody left to tell when the flight itself ends.
void CMapService::StopMapAnimation() {
  if (!m_pContext) return;
  CMapServiceScope scope(this);
  CMapController* mc = Controller();
  if (!mc || !mc->IsFreeViewMode()) return;
  // The listener hears -3 before the camera's own end report (-34) of the
  // animation cut short here.
  NotifyProgressListener(0, -3);
  if (m_pEngine) m_pEngine->EndFreeView();
}

bool CMapService::IsMapAnimationRunning() const {
  CMapController* mc = m_pContext ? Controller() : nullptr;
  return mc && mc->IsFreeViewMode();
}

// The order matters. Stopping first sends -3 to the listener of the old animation; with the new
// listener set earlier, that one would be told of a failure before its start. The stop also leaves
// m_pProgressListener null, so SetProgressListener does not drop the -3 still waiting for its
// tick. Call this before moving the camera, since it ends any flight under way.
void CMapService::BeginAnimatedViewChange(tq7Api::IProgressListener* listener) {
  if (!m_pContext) return;
  StopMapAnimation();
  SetProgressListener(listener);
  NotifyProgressListener(1, 0);
}

namespace {
// The internal level of the table altitude nearest the camera's, so that a
// view placed at a level reads that level back.
int32 CameraLevel(const CMapController& mc) { return mc.GetLevelFromAltitude(mc.GetAltitude()); }
}  // namespace

// Interface levels are the camera's internal levels less kLevelOffset; -1 stands for no controller
// to ask.
int32 CMapService::GetZoomLevel() const {
  CMapController* mc = m_pContext ? Controller() : nullptr;
  return mc ? CameraLevel(*mc) - kLevelOffset : -1;
}

// Zooms about the cursor. The scene keeps the cursor in device coordinates, so it is used as it
// is, whereas ZoomToLevelAt has to turn its anchor first. A level out of range or not allowed
// leaves the view alone.
void CMapService::ZoomToLevel(int32 level, int32 durationMs) {
  if (level < 0 || level > kHighestZoomLevel || !m_pContext) return;
  CMapServiceScope scope(this);
  CMapController* mc = Controller();
  if (!mc || !m_pSceneMgr || !IsAllowedZoomLevel(level)) return;
  const int32 L = level + kLevelOffset;
  const vec2i cursor = m_pSceneMgr->GetCursorPosition();
  // Going to a higher level than the camera's, the map under the cursor is looked up first, so
  // that the zoom ends on the map of that place. If the cursor meets no ground, the current map
  // stays.
  if (CameraLevel(*mc) < L) {
    vec2i world;
    if (mc->GetCamera().TransformToWorld(cursor, world)) SetMapId(world, 0);
  }
  mc->ZoomToLevelAt(cursor, L, durationMs);
  // With no flight running the camera is already at its new altitude, so the layers can follow at
  // once. During a flight the altitude read here would not be the final one.
  if (!IsMapAnimationRunning()) ShowLayersOfCameraAltitude();
  if (m_nMapId) RequestRedraw(3);
  mc->UpdateView(false);
}

void CMapService::ZoomToLevelAt(const vec2i& anchor, int32 level, int32 durationMs) {
  if (level < 0 || level > kHighestZoomLevel || !m_pContext) return;
  CMapServiceScope scope(this);
  CMapController* mc = Controller();
  if (!mc || !IsAllowedZoomLevel(level)) return;
  // From here on the anchor is in device coordinates, as the camera and the controller expect.
  const vec2i p = RotatePoint(anchor, false);
  const int32 L = level + kLevelOffset;
  if (CameraLevel(*mc) < L) {
    vec2i world;
    if (mc->GetCamera().TransformToWorld(p, world)) SetMapId(world, 0);
  }
  mc->ZoomToLevelAt(p, L, durationMs);
  if (!IsMapAnimationRunning()) ShowLayersOfCameraAltitude();
  if (m_nMapId) RequestRedraw(3);
  mc->UpdateView(false);
}

// 170 ms for each level crossed, so from level 5 to 8 takes 510 ms. The floor of 100 ms only comes
// into play when the level stays the same.
int32 CMapService::ZoomDurationTo(int32 level) const {
  const int32 d = std::abs(level - GetZoomLevel()) * 170;
  return d < 100 ? 100 : d;
}

void CMapService::ZoomToLevelAnimated(int32 level, bool animate) {
  ZoomToLevel(level, animate ? ZoomDurationTo(level) : 0);
}

// Answers -1 when the pivot, once turned to the device, lies outside the viewport. The remainder
// keeps the sign of the angle: 725 becomes 5 and -450 becomes -90.
int32 CMapService::SetRotationAt(const vec2i& pivot, int32 degrees, int32 durationMs) {
  if (!m_pContext) return -17;
  CMapServiceScope scope(this);
  CMapController* mc = Controller();
  IEngineRenderer* renderer = m_pEngine ? m_pEngine->GetRenderer() : nullptr;
  if (!mc || !renderer) return -17;
  const vec2i p = RotatePoint(pivot, false);
  if (!Inside(renderer->GetViewportRect(), p)) return -1;
  mc->SetHeading(p, float(degrees % 360), durationMs);
  return 0;
}

int32 CMapService::GetRotation() const {
  CMapController* mc = m_pContext ? Controller() : nullptr;
  if (!mc) return 0;
  // The remainder is taken after rounding, so that 359.6 reads as 0 and not as 360. A negative
  // camera angle stays negative.
  return RoundHalfAway(mc->GetCamera().GetAngleDegrees(C3DCamera::eAxeY)) % 360;
}

int32 CMapService::GetMinimumTiltAngle() const {
  CMapController* mc = m_pContext ? Controller() : nullptr;
  return mc ? RoundHalfAway(mc->GetMinTiltAngle()) : 15;
}

double CMapService::GetTiltAngle() const {
  CMapController* mc = m_pContext ? Controller() : nullptr;
  return mc ? double(mc->GetCamera().GetAngleDegrees(C3DCamera::eAxeX)) : 90.0;
}

// A change of 0.001 degrees or less counts as none, which spares a redraw when a caller sets the
// angle it has just read.
void CMapService::SetTiltAngle(double degrees) {
  if (!m_pContext || std::fabs(degrees - GetTiltAngle()) <= 0.001) return;
  CMapServiceScope scope(this);
  if (CMapController* mc = Controller()) mc->SetTilt(float(degrees), false, true);
  RequestRedraw(3);
}

// Brings the layers and the map extensions in line with the camera's altitude. Whatever places the
// camera at once calls it afterwards; called before the move, it would choose by the old altitude.
void CMapService::ShowLayersOfCameraAltitude() {
  // The controller is asked for only when there is a scene, so the test of mc below also covers
  // m_pSceneMgr.
  CMapController* mc = m_pSceneMgr ? Controller() : nullptr;
  // (only while the scene has a map and shows its layers: the world view
  // keeps its own)
  if (!mc || !m_pSceneMgr->GetCurrentMap() || !m_pSceneMgr->ShowsMapLayers()) return;
  const float altitude = mc->GetAltitude();
  if (CLayerMgr* layers = m_pSceneMgr->GetLayerMgr()) layers->UpdateVisibility(altitude, mc->GetCamera().GetMode() == 1);
  m_pSceneMgr->GetMapResExtMgr().UpdateVisibility(altitude);
}

void CMapService::BeginDrag(bool kinetic) {
  // Kept even when no drag starts below, because DragBy, DragFromTo and EndDrag choose by this
  // flag without asking whether a drag is on.
  m_bDragKinetic = kinetic;
  if (!m_pContext || !m_pSceneMgr) return;
  CMapServiceScope scope(this);
  if (IsMapAnimationRunning() || IsContinuousZoomRunning()) return;
  if (!m_pSceneMgr->IsCursorVisible()) m_pSceneMgr->ShowCursor(true);
  m_pSceneMgr->BeginDrag();
}

void CMapService::EndDrag(tq7Api::IProgressListener* listener) {
  if (!m_pContext || !m_pSceneMgr) return;
  CMapServiceScope scope(this);
  // Only a drag that really began is ended here. The fling step below runs in either case, as
  // BeginDrag may have been turned down by a running animation.
  if (m_pSceneMgr->IsDragging()) {
    m_pSceneMgr->EndDrag();
    // The layers and the map extensions shown at the altitude the drag
    // left the camera at.
    ShowLayersOfCameraAltitude();
    m_pSceneMgr->SetRedrawFlags(3);
  }
  // The listener goes to the fling alone; without one it is not used, and the vector is zeroed so
  // that no earlier movement is left for a later fling.
  if (m_bDragKinetic)
    m_pSceneMgr->StartFling(listener);
  else
    m_pSceneMgr->SetFlingVector(0, 0);
}

// The offsets reach the scene as given, without the turn for the screen orientation that
// DragFromTo applies to its points.
void CMapService::DragBy(int32 dx, int32 dy) {
  if ((dx == 0 && dy == 0) || !m_pContext || !m_pSceneMgr) return;
  CMapServiceScope scope(this);
  if (IsMapAnimationRunning()) return;
  if (m_bDragKinetic) m_pSceneMgr->SetFlingVector(dx, dy);
  m_pSceneMgr->DragBy(dx, dy);
}

void CMapService::DragFromTo(const vec2i& from, const vec2i& to) {
  if (from == to || !m_pContext || !m_pSceneMgr) return;
  CMapServiceScope scope(this);
  if (IsMapAnimationRunning()) return;
  // Both ends are turned before the difference is taken, so the fling vector is in device
  // directions. With orientation 1 and H = 480, a move from (100, 50) to (110, 50) runs from (50,
  // 380) to (50, 370), a vector of (0, -10).
  const vec2i a = RotatePoint(from, false), b = RotatePoint(to, false);
  if (m_bDragKinetic) m_pSceneMgr->SetFlingVector(b.x - a.x, b.y - a.y);
  m_pSceneMgr->DragTo(a, b);
}

// The result refers to the member buffer that SetViewState also fills, so it holds only until the
// next call of either. Without a context or controller the buffer comes back as it last was, which
// may be the bytes a caller stored.
const tq7std::vector<uint8>& CMapService::GetViewState64() {
  if (!m_pContext) return m_ViewStateBuffer;
  CMapServiceScope scope(this);
  CMapController* mc = Controller();
  if (!mc) return m_ViewStateBuffer;
  // SetViewState leaves the buffer at its caller's size, so the 64 bytes copied below need this
  // check first. If memory runs out, the failure mark is cleared and the buffer is returned
  // without the new state.
  if (m_ViewStateBuffer.size() != 64) {
    m_ViewStateBuffer.clear();
    m_ViewStateBuffer.resize(64);
    if (m_ViewStateBuffer.failed()) {
      m_ViewStateBuffer.clear_failed();
      return m_ViewStateBuffer;
    }
  }
  char text[64];
  mc->GetStateString(text);
  std::memcpy(m_ViewStateBuffer.begin(), text, 64);
  return m_ViewStateBuffer;
}

// Applies at most 64 bytes to the camera but stores all of them in the buffer. Without a context
// the bytes are only stored, and GetViewState64 hands them back. On -14 the storing failed, while
// the camera may already have moved.
int32 CMapService::SetViewState(const uint8* data, uint32 size) {
  if (!data) size = 0;
  if (m_pContext) {
    CMapServiceScope scope(this);
    if (CMapController* mc = Controller()) {
      // The caller's bytes need not end in a terminator: the text is read
      // within their size (the record is at most 64 bytes).
      char text[65];
      const uint32 n = size < 64 ? size : 64;
      if (n) std::memcpy(text, data, n);
      text[n] = 0;
      mc->SetStateString(text);
      ShowLayersOfCameraAltitude();
      RequestRedraw(3);
      // The tiles of the view before say nothing of this one's.
      tilesInViewStatus = kTilesNotDrawn;
    }
  }
  m_ViewStateBuffer.clear();
  m_ViewStateBuffer.resize(size);
  if (m_ViewStateBuffer.failed()) {
    m_ViewStateBuffer.clear_failed();
    return -14;
  }
  if (size) std::memcpy(m_ViewStateBuffer.begin(), data, size);
  return 0;
}

// Chooses the camera height in metres for SetCenterEx. A valid level takes its table value. Level
// -1 takes the caller's altitude if it is above 0, so 2500 gives 2500, and otherwise the value of
// internal level 105. Any other level gives 1000 over a map and the value of internal level 58
// elsewhere.
float CMapService::CentringAltitude(int32 level, int32 altitude, const vec2i& point) const {
  CMapController* mc = Controller();
  if (!mc) return 0;
  if (level >= 0 && level <= kHighestZoomLevel) return mc->GetLevelValue(InstructionLevel(level));
  if (level == -1) return altitude > 0 ? float(altitude) : mc->GetLevelValue(105);
  if (m_pSceneMgr && m_pSceneMgr->IsPositionOnMap(nullptr, point)) return 1000.0f;
  return mc->GetLevelValue(58);
}

void CMapService::SetCenterEx(const tq7Api::ICoordinates& pos, const double* heading, const double* tilt,
                              int32 level, const vec2i& anchor, int32 animation,
                              tq7Api::IProgressListener* listener) {
  if (!m_pContext) return;
  const double latitude = pos.GetLatitude(), longitude = pos.GetLongitude(), alt = pos.GetAltitude();
  // An altitude that is not a number or outside int32 counts as 0.
  const int32 altitude = std::isfinite(alt) && std::fabs(alt) < 2147483647.0 ? int32(alt) : 0;
  const double y = latitude * 100000.0, x = longitude * 100000.0;
  // Written as a negated comparison so that a latitude or longitude that is not a number is
  // refused too. The limits also keep the later multiplication by 32 inside int32: 18000000 x 32 =
  // 576000000. A refused call ends before the listener is taken over, so it gets no report.
  if (!(std::fabs(y) <= 9000000.0) || !(std::fabs(x) <= 18000000.0)) return;
  const vec2i point(RoundHalfAway(x), RoundHalfAway(y));
  CMapServiceScope scope(this);
  CMapController* mc = Controller();
  if (!mc) return;
  // Animation 2 without a level keeps the present zoom. The level has to be read here, before the
  // map changes or the camera moves.
  if (level == -1 && animation == 2) level = CameraLevel(*mc) - kLevelOffset;
  const vec2i screen = RotatePoint(anchor, false);
  // Without rendering there are no frames to fly through, so the camera is then placed at once and
  // the listener is not used.
  const bool animate = animation != 0 && IsRendering();
  SetMapId(point, 0);
  // SetMapId may have loaded another map, so the controller is fetched again and the earlier
  // pointer is not relied on.
  mc = Controller();
  if (!mc) return;
  if (animate)
    BeginAnimatedViewChange(listener);
  else
    StopMapAnimation();
  // The view is leaving for another place, so the lock on the current position is given up,
  // whether or not the move is animated.
  if (m_bPositionLocked) UnlockPosition();
  const float metres = CentringAltitude(level, altitude, point);
  // Camera axes are x for longitude, y for height and z for latitude, all in 32nds. Longitude
  // 13.4, latitude 52.5 and 1000 metres give (42880000, 32000, 168000000).
  const vec3i target(RoundHalfAway(x * 32.0), RoundHalfAway(double(metres) * 32.0), RoundHalfAway(y * 32.0));
  C3DCamera& camera = mc->GetCamera();
  // Starts from the camera's own angles, so a heading or tilt passed as null stays as it is. Given
  // values are in degrees and become radians.
  float angles[3] = {camera.GetAngle(C3DCamera::eAxeX), camera.GetAngle(C3DCamera::eAxeY),
                     camera.GetAngle(C3DCamera::eAxeZ)};
  if (heading) angles[1] = float(*heading * kDegToRad);
  if (tilt) angles[0] = float(*tilt * kDegToRad);
  mc->SetCameraPosition(target, screen, animate ? 1 : 0, angles, tilt != nullptr, false);
  if (!animate && m_pSceneMgr) {
    ShowLayersOfCameraAltitude();
    m_pSceneMgr->SetRedrawFlags(3);
  }
  // Incomplete until a frame of the new place is drawn: the tiles of the
  // place before say nothing of this one's.
  tilesInViewStatus = kTilesNotDrawn;
}

void CMapService::ShowArea(const tq7Api::IGeographicArea& area, int32 level, const vec2i& anchor, int32 animation,
                           tq7Api::IProgressListener* listener) {
  ShowAreaOn(area, level, anchor, nullptr, animation, listener);
}

void CMapService::ShowAreaInRect(const tq7Api::IGeographicArea& area, int32 level,
                                 const tq7Api::TScreenRect& screenArea, int32 animation,
                                 tq7Api::IProgressListener* listener) {
  ShowAreaOn(area, level, vec2i(0, 0), &screenArea, animation, listener);
}

// Converts the box's corners to map units. One limit of 180 degrees serves latitudes and
// longitudes alike, and a value that is not a number fails it. On false, out is left unwritten.
bool CMapService::BoxInMapUnits(const tq7Api::IRectangleGeographicArea& box, recti& out) {
  tq7ApiImpl::TCoordinates topLeft(0, 0), bottomRight(0, 0);
  box.GetTopLeft(topLeft);
  box.GetBottomRight(bottomRight);
  const double corners[4] = {topLeft.GetLongitude() * 100000.0, topLeft.GetLatitude() * 100000.0,
                             bottomRight.GetLongitude() * 100000.0, bottomRight.GetLatitude() * 100000.0};
  for (double c : corners)
    if (!(std::fabs(c) <= 18000000.0)) return false;
  out = recti(RoundHalfAway(corners[0]), RoundHalfAway(corners[1]), RoundHalfAway(corners[2]),
              RoundHalfAway(corners[3]), true);
  return true;
}

// Frames an area in one of three ways: a valid level centres the box at that level without fitting
// it, a screen area has the box fitted into it, and otherwise the box is fitted about the anchor.
// An invalid box returns before the listener is taken over.
void CMapService::ShowAreaOn(const tq7Api::IGeographicArea& area, int32 level, const vec2i& anchor,
                             const tq7Api::TScreenRect* screenArea, int32 animation,
                             tq7Api::IProgressListener* listener) {
  if (!m_pContext) return;
  tq7ApiImpl::TRectangleGeographicArea box;
  area.GetBoundingRectangle(box);
  recti rect;
  if (!BoxInMapUnits(box, rect)) return;
  const vec2i centre(int32((int64(rect.left) + rect.right) / 2), int32((int64(rect.top) + rect.bottom) / 2));
  CMapServiceScope scope(this);
  const int32 halfWidth = int32((int64(rect.right) - rect.left) / 2);
  const int32 halfHeight = int32((int64(rect.bottom) - rect.top) / 2);
  // The larger half side is the search radius, so a box from longitude 10 to 12 searches 100000
  // units around its centre. A box shrunk to a point gives 0, and SetMapId then starts at its
  // default.
  SetMapId(centre, std::max(halfWidth, halfHeight));
  CMapController* mc = Controller();
  if (!mc) return;
  const bool animate = animation != 0 && IsRendering();
  if (animate)
    BeginAnimatedViewChange(listener);
  else
    StopMapAnimation();
  // In a screen area: its centre is the anchor, and the area is fitted
  // into it.
  recti screenRect;
  vec2i screen = RotatePoint(anchor, false);
  if (screenArea) {
    int32 corners[4];
    ToDeviceCorners(*screenArea, corners, false);
    screenRect = recti(corners[0], corners[1], corners[2], corners[3], true);
    // With a level given as well, the screen area still matters, as its centre is where the middle
    // of the box is put.
    screen = vec2i(int32((int64(screenRect.left) + screenRect.right) / 2),
                   int32((int64(screenRect.top) + screenRect.bottom) / 2));
  }
  if (level >= 0 && level <= kHighestZoomLevel) {
    // The present tilt is kept, while the heading goes to 0.
    const float angles[3] = {mc->GetCamera().GetAngle(C3DCamera::eAxeX), 0.0f, 0.0f};
    mc->SetCameraPosition(centre, mc->GetLevelValue(InstructionLevel(level)), screen, animate ? 1 : 0, angles,
                          false, false);
  } else if (screenArea) {
    mc->CenterOnRect(rect, screenRect, FLT_MAX);
  } else {
    mc->ZoomToRect(rect, FLT_MAX, &screen);
  }
  // A fit places the camera at once: an animated one has ended here, and
  // its listener hears so (a flight tells it when it lands).
  const bool flying = animate && mc->IsFreeViewMode();
  if (!flying && m_pSceneMgr) {
    ShowLayersOfCameraAltitude();
    m_pSceneMgr->SetRedrawFlags(3);
  }
  if (animate && !flying) NotifyProgressListener(0, 0);
}

int32 CMapService::GetCursorPosition(tq7Api::ICoordinates& out) const {
  CMapController* mc = m_pContext ? Controller() : nullptr;
  if (!mc || !m_pSceneMgr) return -17;
  vec2i world;
  // When the cursor points at no ground, for instance above the horizon, the place beneath the
  // camera is reported. The camera's position is divided by 32 to get map units.
  if (!mc->GetCamera().TransformToWorld(m_pSceneMgr->GetCursorPosition(), world)) {
    const vec3i& eye = mc->GetCamera().GetPosition();
    world = vec2i(eye.x / 32, eye.z / 32);
  }
  out.SetLatitude(world.y / 100000.0);
  out.SetLongitude(world.x / 100000.0);
  out.SetAltitude(0);
  return 0;
}

// The position is written even for a hidden cursor; the answer of -17 then tells the caller that
// it is not shown.
int32 CMapService::GetCursorScreenPosition(vec2i& out) const {
  if (!m_pContext || !m_pSceneMgr) return -17;
  out = RotatePoint(m_pSceneMgr->GetCursorPosition(), true);
  return m_pSceneMgr->IsCursorVisible() ? 0 : -17;
}

// Only a visible cursor can be moved, and only within the viewport; both refusals answer -17.
// Setting the position it already has succeeds without a redraw.
int32 CMapService::SetCursorScreenPosition(const vec2i& point, int32 option) {
  (void)option;
  if (!m_pContext || !m_pSceneMgr) return -17;
  CMapServiceScope scope(this);
  if (!m_pSceneMgr->IsCursorVisible()) return -17;
  const vec2i p = RotatePoint(point, false);
  if (p == m_pSceneMgr->GetCursorPosition()) return 0;
  IEngineRenderer* renderer = m_pEngine ? m_pEngine->GetRenderer() : nullptr;
  if (!renderer || !Inside(renderer->GetViewportRect(), p)) return -17;
  m_pSceneMgr->SetCursorPosition(p);
  m_pSceneMgr->CursorMove();
  if (IsRendering() && m_pEngine) m_pEngine->RequestRedraw(3);
  return 0;
}

void CMapService::SetCursorMode(bool on) {
  if (!m_pContext || !m_pSceneMgr) return;
  CMapServiceScope scope(this);
  if (m_pSceneMgr->IsCursorVisible() != on) m_pSceneMgr->ShowCursor(on);
}

// A point that meets no ground also answers 0 and leaves out as it was, so a caller should fill it
// beforehand to notice this.
int32 CMapService::ScreenToWorld(tq7Api::ICoordinates& out, const vec2i& screen) const {
  if (!m_pContext) return -17;
  CMapServiceScope scope(const_cast<CMapService*>(this));
  CMapController* mc = Controller();
  if (!mc) return -17;
  const vec2i p = RotatePoint(screen, false);
  vec2i world;
  if (!mc->GetCamera().TransformToWorldS(vec2(float(p.x), float(p.y)), world, 0)) return 0;
  // TransformToWorldS answers in camera units, not in the map units of TransformToWorld, hence the
  // other divisor. A view across the 180 degree meridian can give 181.5, which one turn brings to
  // -178.5; latitudes are cut at the poles.
  double longitude = world.x / kCameraUnitsPerDegree, latitude = world.y / kCameraUnitsPerDegree;
  if (longitude > 180.0)
    longitude -= 360.0;
  else if (longitude < -180.0)
    longitude += 360.0;
  if (latitude > 90.0) latitude = 90.0;
  if (latitude < -90.0) latitude = -90.0;
  out.SetLatitude(latitude);
  out.SetLongitude(longitude);
  out.SetAltitude(0);
  return 0;
}

int32 CMapService::WorldToScreen(vec2i& out, const tq7Api::ICoordinates& pos) const {
  if (!m_pContext) return -17;
  CMapServiceScope scope(const_cast<CMapService*>(this));
  CMapController* mc = Controller();
  if (!mc) return -17;
  const double lon = pos.GetLongitude(), lat = pos.GetLatitude();
  // Longitudes up to a full turn are accepted, and 360 degrees make 1152000000 camera units, which
  // still fits int32. Anything beyond, or not a number, answers 0 with out unwritten.
  if (!(std::fabs(lon) <= 360.0) || !(std::fabs(lat) <= 90.0)) return 0;
  int32 x = RoundHalfAway(lon * 100000.0 * 32.0);
  const int32 z = RoundHalfAway(lat * 100000.0 * 32.0);
  // The copy of the world the view shows across the 180 degree meridian.
  recti visible;
  mc->GetVisibleRect(visible, false);
  const int32 world = 36000000 * 32;
  // The visible rectangle is in map units and x in camera units, and only the sign of x is needed.
  // If the view reaches past -180, a place at 179 degrees moves from 572800000 to -579200000,
  // which is -181 degrees and next to what is shown.
  if (visible.left < -18000000 && x > 0)
    x -= world;
  else if (visible.right > 18000000 && x < 0)
    x += world;
  vec2i screen;
  mc->GetCamera().TransformToScreenS(vec2i(x, z), screen);
  out = RotatePoint(screen, true);
  return 0;
}

// The rectangle is x, y, width and height; null passes an empty one at the origin to the renderer.
// The parameter tilesInViewStatus hides the member of the same name, so the status goes to the
// caller's variable.
int32 CMapService::SaveScreenshot(const wchar* fileName, const int32 rect[4], int32* tilesInViewStatus) {
  if (!m_pContext) return -17;
  CMapServiceScope scope(this);
  IEngineRenderer* renderer = m_pEngine ? m_pEngine->GetRenderer() : nullptr;
  if (!renderer) return -17;
  if (!m_pEngine->IsRenderingActive()) m_pEngine->StartRendering(0);
  // The view is brought up to date and marked for redrawing before the capture, so that it does
  // not show an earlier state.
  if (CMapController* mc = Controller()) mc->UpdateView(false);
  if (m_pSceneMgr) m_pSceneMgr->SetRedrawFlags(3);
  const int32 x = rect ? rect[0] : 0, y = rect ? rect[1] : 0;
  const recti r(x, y, x + (rect ? rect[2] : 0), y + (rect ? rect[3] : 0));
  return renderer->SaveScreenshot(fileName, r, false, tilesInViewStatus);
}

// The mode is stored in any case, but without rendering the compass is left alone and the answer
// is 0.
int32 CMapService::SetViewMode(int32 mode) {
  viewMode = mode;
  if (!IsRendering()) return 0;
  // The compass feeds the views that turn with the device.
  if (UsesCompass(mode) != m_bCompassConsumer) SetCompassConsumer(UsesCompass(mode));
  return 1;
}

bool CMapService::IsReturningToPosition() const {
  CMapController* mc = m_pContext ? Controller() : nullptr;
  return mc && mc->IsFollowAfterAnimation();
}

// Does nothing while the position is locked. At once, the lock is set here and the listener is not
// used; animated, the lock stays off and the controller is told to follow when the flight ends.
// Level -1 passes through without the offset, as it names no level.
void CMapService::ShowCurrentPosition(bool animate, tq7Api::IProgressListener* listener, int32 level) {
  if (!m_pContext || m_bPositionLocked || !m_pSceneMgr) return;
  CMapServiceScope scope(this);
  const int32 target = level == -1 ? -1 : level + kLevelOffset;
  if (animate) {
    BeginAnimatedViewChange(listener);
    if (CMapController* mc = Controller()) mc->SetFollowAfterAnimation(true, m_bLevelKeeping ? -1 : target);
  } else {
    m_bPositionLocked = true;
    m_pSceneMgr->ShowCursor(false);
  }
  m_pSceneMgr->GetNavigationSys().CenterOnCurrentPosition(animate ? 1 : 0, target, true, nullptr, -1);
}

void CMapService::UnlockPosition() {
  if (!m_pContext) return;
  if (CMapController* mc = Controller()) {
    // Only a flight that is to end in following is stopped; other animations go on. The request to
    // follow is withdrawn first, so that it no longer stands when the flight ends.
    if (mc->IsFollowAfterAnimation() && mc->IsFreeViewMode()) {
      mc->SetFollowAfterAnimation(false, -1);
      if (m_pEngine) m_pEngine->EndFreeView();
    }
  }
  m_bPositionLocked = false;
}

// Unlike UnlockPosition, this ends the free view whatever its purpose.
void CMapService::ResetViewState() {
  if (!m_pContext) return;
  m_bPositionLocked = false;
  if (m_pEngine) m_pEngine->EndFreeView();
}

// The lock is cleared first because ShowCurrentPosition returns at once while it is set. The
// animated form does not set it again, so it is set here, already during the flight.
void CMapService::LockOnCurrentPosition() {
  m_bPositionLocked = false;
  ShowCurrentPosition(true, nullptr, -1);
  m_bPositionLocked = true;
}

void CMapService::StartRouteAnimation(const tq7Api::IRoute& route, int32 mode, tq7Api::IProgressListener* listener) {
  if (!m_pContext) return;
  CMapServiceScope scope(this);
  // Only the engine's own route class knows its navigation service and index. Any other
  // implementation gives a null pointer, which ends in the log entry below, and the listener is
  // not called.
  const auto* impl = dynamic_cast<const tq7ApiImpl::CRouteImpl*>(&route);
  CNavigationService* navigation = impl ? impl->GetNavService() : nullptr;
  const uint32 index = impl ? impl->GetRouteIndex() : CNavigationService::kNoRoute;
  if (!navigation) {
    TQ7_LOG(TQ7_LOG_ERROR, "CMapService::StartRouteAnimation - nav service pointer null for route index %d",
            int32(index));
    return;
  }
  navigation->StartRouteAnimation(index, mode, listener);
}

void CMapService::StopRouteAnimation() {
  if (!m_pContext) return;
  CMapServiceScope scope(this);
  CNavigationService* navigation = m_pSceneMgr ? m_pSceneMgr->GetNavigationService() : nullptr;
  if (navigation) navigation->StopRouteAnimation();
}

// The highest marker bit found, at 31, 29 and so on down to 7, gives the level from 12 to 0. Below
// it lie the row and then the column, each one bit shorter per level down. 0x80030005 is level 12,
// row 3, column 5; 0x20018007 is level 11, row 3, column 7. Without a marker, as for 0, the answer
// is false and the outputs stay unwritten.
bool CMapService::DecodeTileId(TTileId id, uint32& column, uint32& row, uint32& level) {
  for (uint32 k = 0; k <= 12; ++k) {
    if (!(id & (0x80000000u >> (2 * k)))) continue;
    column = id & (0xFFFFFFFFu >> (k + 16));
    row = (id & (0xFFFFFFFFu >> (2 * k + 1))) >> (16 - k);
    level = 12 - k;
    return true;
  }
  return false;
}

// The area stays untouched when no map is loaded or the id cannot be decoded.
void CMapService::GetTileArea(TTileId tileId, tq7Api::IRectangleGeographicArea& area) {
  uint32 column = 0, row = 0, level = 0;
  CQTMapMgr* map = m_pSceneMgr ? m_pSceneMgr->GetCurrentMap() : nullptr;
  if (!map || !DecodeTileId(tileId, column, row, level)) return;
  recti r;
  map->GetTileRect(column, row, level, r);
  area.Set(r.bottom / 100000.0, r.top / 100000.0, r.left / 100000.0, r.right / 100000.0);
}

// Lists the countries recorded for the tile that holds the position. The new list is handed to the
// caller, and *names is written only when a list was made, so it should be null beforehand. A tile
// without a record gives an empty list.
void CMapService::GetCountriesAtPosition(const tq7Api::ICoordinates& position,
                                         tq7Api::IList<tq7Api::IString>** names) {
  CQTMapMgr* map = m_pSceneMgr ? m_pSceneMgr->GetCurrentMap() : nullptr;
  if (!map || !names || map->GetVisibleTiles().empty()) return;
  // The last visible tile is used only for its level; the tile looked up is the one at the
  // position on that level.
  const uint32 last = map->GetVisibleTiles().back()->GetTileId();
  uint32 column = 0, row = 0, level = 0;
  if (!DecodeTileId(last, column, row, level)) return;
  const vec2i p(int32(position.GetLongitude() * 100000.0), int32(position.GetLatitude() * 100000.0));
  uint32 available = 0;
  const uint8* record = map->LookupTile(map->GetTileId(p, level), available);
  typedef tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> TNames;
  TNames* list = new TNames();
  if (!list) return;
  // The record holds one country index per byte and ends at a 0 or after the available bytes,
  // whichever comes first. An index without a name adds nothing.
  for (uint32 i = 0; record && i < available && record[i] != 0; ++i) {
    if (record[i] >= 255) continue;  // no country
    const char* name = CountryNameFromIndex(record[i]);
    tq7Api::IString* item = name ? list->AddNew() : nullptr;
    if (item) item->SetUTF8(name);
  }
  *names = list;
}
