// What the user sees of guidance outside the instruction object: the arrow
// and the camera moved after each processed location, the arrow kept placed
// on every frame, the map rotation and the centring on the vehicle.
#include <cfloat>
#include <climits>
#include <cmath>

#include "Engine/Camera/MapController.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/AugReal.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/MapRes/TurnArrowMgr.h"
#include "Engine/Navigation/FollowCar.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Platform/Logger.h"
#include "Platform/Services/Numeric.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/TQ7Platform.h"

namespace {
int32 RoundAway(double v) { return TQ7SaturateToInt32(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }
// Radians in one degree. The controller's tilt and the caller's tilt arrive in degrees and are
// multiplied by this before they go into the camera angles.
constexpr double kDegree = 0.017453292519943295;

// The arrow's view of the scene: its camera and controller, the map and
// navigation services, icons and layer colours.
class CSceneArrowView : public INavigationArrowView {
 public:
  // Both pointers are borrowed. The scene may be null and is tested wherever it is used; nav is
  // dereferenced without a test, so it must outlive the view.
  CSceneArrowView(CSceneMgr* scene, CNavigationSys* nav) : m_pScene(scene), m_pNav(nav) {}
  // Looked up again on each call, so no controller pointer is kept between calls. Null means there
  // is no scene or no controller, and the callers below then answer with a neutral value.
  CMapController* Controller() { return m_pScene ? m_pScene->GetMapController() : nullptr; }
  bool HasController() override { return Controller() != nullptr; }
  void GetScreenSize(int32* w, int32* h) override {
    CMapController* c = Controller();
    *w = c ? c->GetCamera().GetScreenWidth() : 0;
    *h = c ? c->GetCamera().GetScreenHeight() : 0;
  }
  vec2i GetReferencePoint() override {
    CMapController* c = Controller();
    if (!c) return vec2i(0, 0);
    // One unset coordinate is enough to drop the pivot and use the middle of the screen. The
    // halves are whole pixels, so a width of 1081 gives 540.
    const vec2i& p = c->GetScreenPivot();
    if (p.x != CMapController::kUnset && p.y != CMapController::kUnset) return p;
    return vec2i(c->GetCamera().GetScreenWidth() / 2, c->GetCamera().GetScreenHeight() / 2);
  }
  // The ground under a screen point near the arrow: the projection at the
  // arrow's position inverted over two steps of 1024 render units.
  bool Unproject(const vec2i& screen, vec2d* out) override {
    CMapController* c = Controller();
    if (!c) return false;
    const C3DCamera& cam = c->GetCamera();
    // The projection is linearised around this point, so the result is most accurate close to it.
    // Without an arrow position the camera's own ground position serves instead.
    vec2d base = m_pNav->GetArrow()->GetRenderPosition();
    if (base.x == double(CNavigationArrow::kNone)) {
      const vec3i& p = cam.GetPosition();
      base = vec2d(p.x, p.z);
    }
    const vec2i b(RoundAway(base.x), RoundAway(base.y));
    vec2 s0, sx, sy;
    // If any of the three points can't be projected there is no usable matrix; the method returns
    // false and leaves out untouched.
    if (!cam.TransformToScreenS(b, s0) || !cam.TransformToScreenS(vec2i(b.x + 1024, b.y), sx) ||
        !cam.TransformToScreenS(vec2i(b.x, b.y + 1024), sy)) {
      return false;
    }
    // Screen pixels per render unit: a and cc are the x and y change for a step along ground x, bb
    // and d the same for a step along ground y.
    const double a = (sx.x - s0.x) / 1024.0, bb = (sy.x - s0.x) / 1024.0;
    const double cc = (sx.y - s0.y) / 1024.0, d = (sy.y - s0.y) / 1024.0;
    const double det = a * d - bb * cc;
    // A determinant near zero means both ground axes fall on one screen line or shrink to a point,
    // so no single ground position belongs to a pixel and the division below would blow up.
    if (std::fabs(det) < 1e-12) return false;
    // The 2x2 system is solved with the inverse matrix. With a = d = 0.5 and bb = cc = 0, det is
    // 0.25, and a point 10 pixels to the right of s0 lies 0.5 * 10 / 0.25 = 20 units from b in x.
    const double ex = screen.x - s0.x, ey = screen.y - s0.y;
    *out = vec2d(b.x + (d * ex - bb * ey) / det, b.y + (a * ey - cc * ex) / det);
    return true;
  }
  bool Is2D() override {
    CMapController* c = Controller();
    // Without a controller the view counts as flat.
    return !c || c->IsFlatView();
  }
  float GetTilt() override {
    CMapController* c = Controller();
    return c ? c->GetCamera().GetTiltAngle() : 0.0f;
  }
  bool IsBelowAltitudeThreshold() override {
    CMapController* c = Controller();
    return c && c->IsLabelDetailAltitude();
  }
  float GetFirstScale() override {
    CMapController* c = Controller();
    return c ? c->GetCamera().GetLongitudeScale() : 1.0f;
  }
  float GetSecondScale() override {
    CMapController* c = Controller();
    return c ? c->GetCamera().GetInverseLongitudeScale() : 1.0f;
  }
  float GetScaleValue() override {
    CMapController* c = Controller();
    return c ? c->GetCamera().mapScale : 1.0f;
  }
  bool IsTopView() override {
    CMapController* c = Controller();
    return c && c->IsAboveAltitudeThreshold();
  }
  bool IsRectVisible(const recti& r) override {
    CMapController* c = Controller();
    return c && c->IsRectVisible(r, false);
  }
  int32 GetViewMode() override {
    CMapService* m = CStaticData::GetMapService();
    return m ? m->viewMode : -1;
  }
  bool IsAugmentedReality() override {
    CMapService* m = CStaticData::GetMapService();
    return m && m->IsAugmentedRealityMode();
  }
  void GetAnchor(float* f, float* g) override {
    CMapService* m = CStaticData::GetMapService();
    *f = m ? m->arrowAnchor[0] : 0.5f;
    *g = m ? m->arrowAnchor[1] : 0.5f;
  }
  bool IsGuidanceOrRouteActive() override {
    CNavigationService* s = m_pScene ? m_pScene->GetNavigationService() : nullptr;
    // Wider than HasRouteActivity below: running guidance is enough even when the service reports
    // no route activity.
    return s && (s->IsGuidanceActive() || s->HasRouteActivity());
  }
  bool HasRouteActivity() override {
    CNavigationService* s = m_pScene ? m_pScene->GetNavigationService() : nullptr;
    return s && s->HasRouteActivity();
  }
  bool IsFollowingRoute() override { return m_pNav->IsFollowingRoute(); }
  float GetSpeedKmh() override { return m_pNav->GetGpsAndNav() ? m_pNav->GetSpeed() : 0.0f; }
  // The application identifier the host started the engine with.
  uint32 GetProductCode() override { return tq7Platform::GetProductCode(); }
  bool GetIconImage(uint32 id, int32 w, int32 h, tq7POffscreen& out) override {
    return m_pScene && m_pScene->GetIconImage(id, w, h, out);
  }
  uint32 GetLayerColor(int32 layer) override {
    return m_pScene ? m_pScene->GetMapScene().GetLayerColor(2, layer, 1) : 0xFFFFFFFFu;
  }
  // The scene's fade (the camera view's), which the sky and the map take too.
  uint8 GetSceneAlpha() override {
    CEngine* engine = m_pScene ? m_pScene->GetEngine() : nullptr;
    return engine ? engine->GetCameraFade() : 255;
  }
  void RequestRedraw() override {
    if (m_pScene) m_pScene->SetRedrawFlags(6);
  }
  bool IsAugmentedRealityReady() override {
    CAugReal* ar = m_pScene ? m_pScene->GetAugReal() : nullptr;
    return ar && ar->IsActive();
  }
  bool IsGuidanceRunning() override { return m_pNav->IsGuidanceRunning(); }

 private:
  CSceneMgr* m_pScene;
  CNavigationSys* m_pNav;
};
}  // namespace

void CNavigationSys::AttachArrowView() {
  delete m_pArrowView;
  // A further call replaces the earlier view. Without a scene the arrow is given null, so code
  // using the arrow's view has to cope with having none.
  m_pArrowView = m_pScene ? new CSceneArrowView(m_pScene, this) : nullptr;
  m_arrow.SetView(m_pArrowView);
}

void CNavigationSys::ReleaseArrowView() {
  // The arrow lets go of the view before it is deleted, so it never holds a pointer to freed
  // memory. Since the member is then null, a second call does nothing harmful.
  m_arrow.SetView(nullptr);
  delete m_pArrowView;
  m_pArrowView = nullptr;
}

void CNavigationSys::RequestDisplayRedraw(uint32 reason) {
  // Needs a scene: the pointer isn't tested here. UpdateNavigationDisplay returns early without
  // one, before its first call.
  m_pScene->SetRedrawFlags(reason);
}

void CNavigationSys::UpdateNavigationDisplay() {
  if (!m_pEngine) return;
  // Copied before the checks on scene and renderer, so the turn data that GetFollowCar hands out
  // stays current even while nothing can be drawn.
  m_navInfo = m_pEngine->GetEngine()->GetNavInfo();
  CEngine* engine = m_pScene ? m_pScene->GetEngine() : nullptr;
  CMapController* controller = m_pScene ? m_pScene->GetMapController() : nullptr;
  if (!m_pScene || !m_pScene->GetRenderer() || (engine && engine->IsSuspended()) || !controller) return;
  CMapService* landmark = CStaticData::GetMapService();
  CJSRServer* server = m_pScene->GetJSRServer();
  CMapService* main = server ? server->GetAppMapService() : nullptr;
  // The application's map service decides alone when there is one, even if its flag is false;
  // followCar of the static service counts only when it is missing. The result selects redraw
  // flags 7 instead of 6.
  const bool viewFlag = main ? main->specialView : (landmark && landmark->followCar);
  if (m_pEngine->HasNoRecentFix()) {
    m_pScene->ResetSpeedAlarm();
    // Only the change from having a fix to having none asks for a redraw. Later calls without a
    // fix just reset the speed alarm, until a new fix sets the flag again.
    if (m_bDisplayActive) {
      RequestDisplayRedraw(viewFlag ? 7 : 6);
      m_bDisplayActive = false;
    }
    return;
  }
  m_bDisplayActive = true;
  const vec2d P = m_pEngine->GetCurrentPosition();
  const vec2i Pi(RoundAway(P.x), RoundAway(P.y));
  const bool headingMode = landmark && (landmark->viewMode == 2 || landmark->viewMode == 3);
  double h = 0.0;
  m_pEngine->GetHeading(&h, headingMode);
  AdjustHeadingForProjection(&h);
  // Stored after the projection correction, so it matches the heading given to the arrow below.
  // headingMode is true only with a map service, which makes the dereference valid.
  if (headingMode && m_pEngine->HasSensorHeading()) landmark->shownHeading = h;
  const float s = m_pEngine->GetLookAheadDistance();
  const bool f = m_pEngine->HasSpeedOrHeading();
  // Below 1 km/h, and when not in followCar mode, a location that changes nothing ends here
  // without moving the camera or arrow or asking for a redraw. The position is compared after
  // rounding, so shifts smaller than a map unit don't count; heading and look-ahead distance must
  // match exactly.
  if (!(landmark && landmark->followCar) && m_pEngine->GetSpeedKmh() < 1.0f) {
    if (h == m_dCachedHeading && Pi.x == m_ptCachedPosition.x && Pi.y == m_ptCachedPosition.y &&
        s == m_fCachedLookAhead && f == m_bCachedFlag) {
      return;
    }
    m_dCachedHeading = h;
    m_ptCachedPosition = Pi;
    m_fCachedLookAhead = s;
    m_bCachedFlag = f;
  }
  m_arrow.SetMapPosition(Pi.x, Pi.y);
  // The camera stays where a screen over the run put it until the scene
  // follows the vehicle again.
  if (m_pScene->IsFollowingVehicle()) {
    // The camera gets the unrounded position, while the arrow's map position above takes the
    // rounded one.
    const double p[2] = {P.x, P.y};
    controller->FollowPosition(p, GetViewRotation(), s);
  }
  m_arrow.SetPosition(P, h, m_pEngine->GetPositionAccuracy(), m_pEngine->GetHeadingAccuracy(),
                      m_pEngine->IsHeadingValid(), m_pEngine->GetSpeedKmh());
  // The attached views keep the shown vehicle position as their last one.
  if (server) server->BroadcastLastPosition(P.x / 100000.0, P.y / 100000.0);
  // Called before the visibility test and not inside it, because the call also updates the turn
  // arrow, which has to happen even when the vehicle is off screen.
  const bool arrowChanged = UpdateNextTurnArrow();
  // No redraw for the vehicle while the world map is shown alone.
  if (controller->IsPointVisible(Pi) && !m_pScene->GetWorldMap().worldView)
    RequestDisplayRedraw(viewFlag || arrowChanged ? 7 : 6);
}

// Returns true only if the first turn arrow now has another index or another box. Without active
// navigation, an available route or a drawing state it changes nothing and returns false.
bool CNavigationSys::UpdateNextTurnArrow() {
  tq7GpsAndNav* guidance = m_pEngine ? m_pEngine->GetEngine() : nullptr;
  if (!guidance || !guidance->IsNavigationActive() || !guidance->IsRouteAvailable(false)) return false;
  CRouteDrawingData* drawing = GetRouteDrawingData();
  CRouteDrawingData::TMapServiceState* st = drawing ? drawing->GetCurrentState() : nullptr;
  if (!st) return false;
  // Index and box are copied before the update, since the same state object is read again
  // afterwards for the comparison.
  const int32 index = st->arrowIndex[0];
  const recti box = st->arrows[0].m_box;
  CTurnArrowMgr arrows(drawing);
  bool atWaypoint = false;
  float heading = 0.0f;
  arrows.UpdateTurnArrow(uint32(guidance->GetNextTurnSegmentIndex()), atWaypoint, false, heading);
  return st->arrowIndex[0] != index || !(st->arrows[0].m_box == box);
}

void CNavigationSys::UpdateFrame() {
  // Runs before the engine test, so a pending centring is handled on frames without an engine too.
  UpdatePendingCentring();
  if (!m_pEngine) return;
  CMapService* landmark = CStaticData::GetMapService();
  const bool headingFlag =
      m_pEngine->HasSensorHeading() && landmark && (landmark->viewMode == 2 || landmark->viewMode == 3);
  int32 state = 1;
  const bool hidden = m_arrow.GetMapPosition().x == CNavigationArrow::kNone;
  CEngine* engine = m_pScene ? m_pScene->GetEngine() : nullptr;
  auto takeEnginePosition = [&] {
    const vec2d P = m_pEngine->GetCurrentPosition();
    const int32 x = RoundAway(P.x);
    // A coordinate at the integer maximum stands for no position, so the arrow keeps the place it
    // had.
    if (x != TQ7INT_MAX) m_arrow.SetMapPosition(x, RoundAway(P.y));
  };
  // Without a recent fix the arrow goes to the sensor system's last fix, or to the engine's
  // position if there is none, and is prepared with state 0. The stored fix kind changes only when
  // a kind is reported.
  if (m_pEngine->HasNoRecentFix()) {
    state = 0;
    vec2i last;
    if (engine && engine->GetSensorSys().GetLastFixPosition(&last)) {
      m_arrow.SetMapPosition(last.x, last.y);
      int32 kind = 0;
      if (engine->GetSensorSys().GetLastFixKind(&kind)) m_nArrowFixKind = kind;
    } else {
      takeEnginePosition();
    }
  } else if (hidden) {
    // With a recent fix, this places only an arrow that has no position yet; after that
    // UpdateNavigationDisplay moves it with each location.
    takeEnginePosition();
  }
  m_arrow.Prepare(state, headingFlag);
}

bool CNavigationSys::GetHeading(double* out, bool preferSensor, bool correct) {
  if (!m_pEngine) return false;
  // The correction below reads the value whatever this returns, so callers should initialise it,
  // as GetViewRotation does with 0.0. The return value reports only whether the engine had a
  // heading.
  const bool has = m_pEngine->GetHeading(out, preferSensor);
  if (correct) AdjustHeadingForProjection(out);
  CMapService* landmark = CStaticData::GetMapService();
  if (preferSensor && landmark && m_pEngine->HasSensorHeading()) landmark->shownHeading = *out;
  return has;
}

void CNavigationSys::AdjustHeadingForProjection(double* heading) {
  // A bearing on the ground drawn in the view: the route's map units shrink
  // east-west by the route's longitude scale, the camera's by its own.
  CMapController* controller = m_pScene ? m_pScene->GetMapController() : nullptr;
  // Without an active route on a spline, a valid route index and a client, the heading is left as
  // it is. The same goes for a route that isn't ready.
  if (!heading || !controller || !IsNavigationActive() || !m_pEngine->HasSpline() || m_nRouteIndex == kNoRoute ||
      !m_pClient)
    return;
  CNavigationService* service = ClientNavigationService(1);
  if (!service || !service->IsRouteInstanceReady(m_nRouteIndex, true)) return;
  const CRouteDrawingData* route = service->GetRouteDrawingData(m_nRouteIndex);
  const double q = route ? route->GetLongitudeScale() : 0.0;
  // Written as a negated comparison so that NaN is refused along with zero and negative scales,
  // before q is used as a divisor.
  if (!(q > 0.0)) return;
  const double k = controller->GetCamera().GetLongitudeScale();
  // Only the east-west part is rescaled, so due north stays put and equal scales change nothing.
  // With k = 1 and q = 0.5, a heading of 45 degrees becomes atan2(2, 1), about 63.4 degrees.
  double h = std::atan2(k * std::sin(*heading) / q, std::cos(*heading));
  // atan2 returns values from -pi to pi; a negative one gets a full turn added, so -pi/2 becomes
  // 3pi/2.
  if (h < 0) h += 6.283185307179586;
  *heading = h;
}

bool CNavigationSys::GetFollowCar(TFollowCar* info, TFollowCarTurn* turn, TFollowCarCamera* camera) {
  CMapController* controller = m_pScene ? m_pScene->GetMapController() : nullptr;
  // On false none of the three output structures has been written.
  if (!m_pEngine || !controller) return false;
  m_pEngine->ComputeFollowCarInfo(info);
  AdjustHeadingForProjection(&info->dHeading);
  AdjustHeadingForProjection(&info->dOutputHeading);
  // Taken from the copy made by the last UpdateNavigationDisplay, not asked from the engine again.
  turn->kind = m_navInfo.nNextType;
  turn->distance = m_navInfo.nDistToNextTurn;
  turn->noIndicator = m_navInfo.bNoRoute != 0;
  // The model is placed in the space the frame is drawn in: from the
  // camera's origin, less its grid offset (camera units), with its
  // longitude scales.
  const C3DCamera& cam = controller->GetCamera();
  // The origin is held in steps of 1/32. Converting to double before dividing keeps the fraction:
  // 48 gives 1.5.
  camera->origin = vec2d(double(cam.m_origin.x) / 32.0, double(cam.m_origin.y) / 32.0);
  camera->firstScale = cam.GetLongitudeScale();
  camera->secondScale = cam.GetInverseLongitudeScale();
  camera->offsetX = float(cam.m_gridOffset.x);
  camera->offsetZ = float(cam.m_gridOffset.y);
  return true;
}

float CNavigationSys::GetViewRotation() {
  CMapController* controller = m_pScene ? m_pScene->GetMapController() : nullptr;
  if (!controller) return 0.0f;
  CJSRServer* server = m_pScene->GetJSRServer();
  CMapService* main = server ? server->GetAppMapService() : nullptr;
  // Only these modes, with the scene following the heading, turn the map with the vehicle. The
  // engine's corrected heading comes first, then the arrow's, then 0.
  if (main && (main->viewMode == 3 || main->viewMode == 4) && m_pScene->IsFollowingHeading()) {
    double h = 0.0;
    if (m_pEngine && GetHeading(&h, true, true)) return float(h);
    if (m_arrow.GetHeading(&h)) return float(h);
    return 0.0f;
  }
  // Handing back the camera's present angle means a caller that passes it on leaves the rotation
  // unchanged.
  return controller->GetCamera().GetAngle(C3DCamera::eAxeY);
}

bool CNavigationSys::CenterOnCurrentPosition(int32 animation, int32 levelIndex, bool useInstalledMap, float* tilt,
                                             int32 tiltIndex) {
  // Each path returns true, so the result doesn't tell whether the map was moved.
  if (!m_pEngine) return true;
  // The integer maximum marks an unknown position. A double holds it exactly, so the equality test
  // below is reliable, and it survives when no last fix is found.
  vec2d P(2147483647.0, 2147483647.0);
  CEngine* engine = m_pScene ? m_pScene->GetEngine() : nullptr;
  if (m_pEngine->HasNoRecentFix()) {
    if (engine) engine->GetSensorSys().GetLastFixPositionExact(&P);
  } else {
    P = m_pEngine->GetCurrentPosition();
  }
  if (P.x == 2147483647.0 || P.y == 2147483647.0) return true;
  CenterMapOnPosition(P, animation, levelIndex, useInstalledMap, tilt, tiltIndex);
  return true;
}

void CNavigationSys::CenterMapOnPosition(const vec2d& P, int32 animation, int32 levelIndex, bool useInstalledMap,
                                         float* tilt, int32 tiltIndex) {
  if (!m_pEngine) {
    TQ7_ASSERT_TEXT(false, "m_pGpsAndNav != NULL");
    return;
  }
  const vec2i Pi(RoundAway(P.x), RoundAway(P.y));
  // Map units are 1/100000 degree, so the limits are 180 degrees of longitude and 90 of latitude;
  // 13.5 degrees is 1350000. Anything outside leaves the map where it is.
  if (Pi.x < -18000000 || Pi.x > 18000000 || Pi.y < -9000000 || Pi.y > 9000000) return;
  CMapController* controller = m_pScene ? m_pScene->GetMapController() : nullptr;
  if (!controller) return;
  bool onMap = m_pEngine->GetMapId() != -1 && m_pScene->IsPositionOnMap(m_pScene->GetCurrentMap(), Pi);
  if (useInstalledMap) {
    CInstalledMapsList* maps = m_pScene->GetInstalledMaps();
    const int32 index = maps ? maps->FindMapAtPosition(Pi, 0) : -1;
    if (index >= 0) {
      maps->SelectMap(index);
      // Selecting an installed map under the position counts as being on the map, which affects
      // the altitude chosen next.
      onMap = true;
    }
  }
  float A;
  // An explicit level wins. Otherwise, on the map, the look-ahead distance sets the altitude if it
  // is above 0.001, and the fixed levels are the fallback.
  if (levelIndex != -1) {
    A = controller->GetLevelValue(levelIndex);
  } else if (onMap && m_pEngine->GetLookAheadDistance() > 0.001f) {
    A = controller->GetFollowAltitude(m_pEngine->GetLookAheadDistance());
  } else {
    A = controller->GetLevelValue(onMap ? 105 : 58);
  }
  float t;
  // Tilt is settled in order: an index of 0 or more takes the controller's tilt, then the caller's
  // value in degrees, then the view mode. The flat view is always 1.5707964, a quarter turn in
  // radians.
  if (tiltIndex >= 0) {
    t = controller->IsFlatView() ? 1.5707964f : controller->GetTiltAngle() * float(kDegree);
  } else if (tilt) {
    t = *tilt * float(kDegree);
  } else {
    // Below the globe, or towards an altitude in the globe's range, the
    // camera's view mode decides; from the globe down into the map the 2D
    // view asked for while up there does.
    const bool flat = !controller->IsAboveAltitudeThreshold() || controller->IsGlobeAltitude(A)
                          ? controller->GetViewModeSetting() != 0
                          : m_pScene->Is2DAboveThreshold();
    t = flat ? 1.5707964f : controller->GetTiltAngle() * float(kDegree);
  }
  const float angles[3] = {t, GetViewRotation(), 0.0f};
  // The position is put under the pivot, or under the screen centre if either coordinate is unset,
  // the same rule as GetReferencePoint.
  vec2i screen = controller->GetScreenPivot();
  if (screen.x == CMapController::kUnset || screen.y == CMapController::kUnset)
    screen = vec2i(controller->GetCamera().GetScreenWidth() / 2, controller->GetCamera().GetScreenHeight() / 2);
  controller->SetCameraPosition(Pi, A, screen, animation, angles, false, true);
  // Placed at once at another altitude: the road classes and the areas of
  // that altitude are drawn, not those of the view before (a fitted route
  // list far out left the car's view without its streets).
  if (animation == 0) controller->ShowLayersOfAltitude();
}
