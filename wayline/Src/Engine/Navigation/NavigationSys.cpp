/*
 * Runs guidance from incoming positions: GpsDataUpdated passes each location through the guidance
 * engine, copies the engine's record into m_navInfo and spreads it over the live instruction, the
 * route display, the position service and the alarm services. Init must have succeeded first,
 * since it makes both the engine and the instruction that this path dereferences. SetRoutingObj
 * then binds the route index and client that the calculation calls work on. While bound to a map,
 * the engine holds one reference to it in the scene's map manager, and every rebinding or release
 * here has to keep that count balanced.
 */
#include "Engine/Navigation/NavigationSys.h"

#include <cmath>
#include <ctime>
#include <memory>

#include "Engine/Camera/MapController.h"
#include "Engine/JSR293/AlarmService.h"
#include "Engine/JSR293/LandmarkTexts.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Managers/ViewState.h"
#include "Engine/Navigation/FixValidity.h"
#include "Engine/Navigation/FollowCar.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/MapRes/MapPOIAlarm.h"
#include "Platform/Services/Numeric.h"
#include "Platform/LanguageCode.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "SearchSys/inc/Common/SunriseSunset.h"
#include "SearchSys/inc/Navigation/MatchInfo.h"
#include "SearchSys/inc/Navigation/Smoother.h"

CNavigationSys::CNavigationSys() { ResetCenteringInfo(m_lastTraffic); }

// The engine goes before the routing objects because it was initialised with m_pRouting.
// ReleaseEngine may also give a map back through m_pScene, so a scene that is still set must
// outlive this object.
CNavigationSys::~CNavigationSys() {
  ReleaseArrowView();
  ReleaseEngine();
  delete m_pInstruction;
  m_pInstruction = nullptr;
  DestroyRouting();
}

// Hands over a pointer to the live object, not a copy; ownership stays here and later updates
// change the same instance. Without a scene or service nothing happens.
void CNavigationSys::HandInstruction() {
  if (CNavigationService* service = SceneNavigationService()) service->NotifyNavigationInfo(m_pInstruction);
}

void CNavigationSys::ReleaseEngine() {
  if (!m_pEngine) return;
  // The record's address points into the engine's progress block.
  m_navInfo.pCurrentAddress = nullptr;
  // Read before the delete, as only the engine knows which map it holds. The reference is given
  // back after the engine is gone, so the map is not released under a live reader.
  int32 mapId = m_pEngine->GetMapId();
  delete m_pEngine;
  m_pEngine = nullptr;
  if (m_pScene && mapId != -1) m_pScene->GetMultiMapMgr().ReleaseMap(uint32(mapId));
}

// Starts over with a fresh engine that is bound to no map; InitGpsAndNav binds one later. The
// steps build on each other: the engine's Init needs the routing object, and the instruction is
// made or reset only after both succeeded.
bool CNavigationSys::Init(CSceneMgr* scene, tq7Api::Audio::IPrompt* prompt) {
  ReleaseEngine();
  m_pScene = scene;
  m_pPrompt = prompt;
  AttachArrowView();
  m_pEngine = CGpsAndNavEng::Make();
  if (!m_pEngine) {
    TQ7_ASSERT(false);
    return false;
  }
  if (!MakeRoutingEngine(nullptr)) return false;
  if (!m_pEngine->Init(nullptr, nullptr, this, m_pRouting, prompt)) {
    TQ7_LOG(TQ7_LOG_ERROR, "CNavigationSys: m_pGpsAndNav initialization failed! ");
    return false;
  }
  // A restart drops the route binding, so SetRoutingObj has to be called again before ComputeRoute
  // can work.
  m_nRouteIndex = kNoRoute;
  m_pClient = nullptr;
  // A repeated Init keeps the existing instruction object, so pointers handed out earlier stay
  // valid; it is emptied and handed over again.
  if (m_pInstruction) {
    m_pInstruction->Reset();
    HandInstruction();
  } else {
    m_pInstruction = new CNavigationInfo();
  }
  return true;
}

// Moves the engine to another map and reports whether it is bound as asked. Asking for the map
// already in use returns early without touching any reference. The id 0xFFFFFFFF means no map:
// cast to int32 it is -1, which is also what an unbound engine answers, so that case returns true
// at once.
bool CNavigationSys::InitGpsAndNav(uint32 mapId) {
  if (!m_pEngine) return false;
  int32 previous = m_pEngine->GetMapId();
  if (previous == int32(mapId)) return true;
  if (!MakeRoutingEngine("CNavigationSys: m_pGpsRoutingEngine initialization failed! ")) return false;
  CQTMapMgr* map = nullptr;
  // Takes the engine's reference to the new map. It is matched by one release: here if the engine
  // refuses the map, otherwise at the next rebinding or release.
  if (m_pScene && mapId != 0xFFFFFFFFu) map = m_pScene->GetMultiMapMgr().CreateMap(mapId);
  IReader* reader = map;
  if (!m_pEngine->Init(reader, m_pScene, this, m_pRouting, m_pPrompt)) {
    TQ7_LOG(TQ7_LOG_ERROR, "CNavigationSys: m_pGpsAndNav initialization failed! ");
    // The engine does not use the map: its reference goes, or the map would
    // stay open for good.
    if (map) m_pScene->GetMultiMapMgr().ReleaseMap(mapId);
    return false;
  }
  // The old map is let go only once the engine has switched to the new one; earlier, the engine
  // could still be reading from it.
  if (m_pScene && previous != -1) m_pScene->GetMultiMapMgr().ReleaseMap(uint32(previous));
  return true;
}

void CNavigationSys::ReleaseEngineMap() {
  // Back to the "never checked" mark, so the next valid fix that may bind a map looks one up
  // again, however little the vehicle has moved.
  m_ptLastMapCheck = vec2i(TQ7INT_MAX, TQ7INT_MAX);
  if (!m_pEngine) return;
  const int32 previous = m_pEngine->GetMapId();
  if (previous == -1) return;
  // Bound to no map, the engine keeps no reader of the map.
  m_pEngine->Init(nullptr, nullptr, this, m_pRouting, m_pPrompt);
  if (m_pScene) m_pScene->GetMultiMapMgr().ReleaseMap(uint32(previous));
}

void CNavigationSys::SetRoutingObj(CRoutingEngine* routing, uint32 routeIndex, CJSRClient* client,
                                   uint32 mapId) {
  // Trip recording is enabled only for a complete binding: a routing object, a client, a map and a
  // route index that is neither kNoRoute nor 0xFFFFFFFE. Calls that undo a binding leave the trip
  // as it is.
  if (routing && client && routeIndex != kNoRoute && routeIndex != 0xFFFFFFFEu && mapId != 0xFFFFFFFFu)
    m_trip.Enable();
  m_nRouteIndex = routeIndex;
  m_pClient = client;
  if (mapId != 0xFFFFFFFFu) InitGpsAndNav(mapId);
  // Must follow InitGpsAndNav, whose engine Init passes m_pRouting again and would replace the
  // route's own object. A null argument puts m_pRouting back in place.
  if (m_pEngine) m_pEngine->SetRoutingObj(routing ? routing : m_pRouting);
  TQ7_LOG(TQ7_LOG_ERROR, "CNavigationSys::SetRoutingObj - route index %d, route draw data pointer %p",
          int32(routeIndex), static_cast<void*>(GetRouteDrawingData()));
}

// Switching off also clears the guided part of the trip and empties the instruction.
// GpsDataUpdated hands the instruction over only while guidance runs, so the emptied one has to be
// handed over here.
void CNavigationSys::SetNavigationActive(bool active) {
  if (m_pEngine) m_pEngine->SetNavigationActive(active);
  if (active) return;
  m_trip.ResetGuided();
  if (m_pInstruction) {
    m_pInstruction->Reset();
    HandInstruction();
  }
}

CRouteDrawingData* CNavigationSys::GetRouteDrawingData() const {
  CNavigationService* service = ClientNavigationService(0);
  return service ? service->GetRouteDrawingData(m_nRouteIndex) : nullptr;
}

void CNavigationSys::SaveState(TMapViewState* record) const {
  record->navArrow[0] = m_arrow.GetMapPosition().x;
  record->navArrow[1] = m_arrow.GetMapPosition().y;
  // The navigation part is created on the first save, and its absence is how RestoreState
  // recognises a view that was never saved into.
  if (!record->navigation) record->navigation = std::make_shared<TNavigationViewState>();
  if (!record->navigation) return;
  TNavigationViewState& n = *record->navigation;
  n.centring = m_centring;
  n.lastTraffic = m_lastTraffic;
  n.cachedHeading = m_dCachedHeading;
  n.cachedPosition = m_ptCachedPosition;
  n.cachedLookAhead = m_fCachedLookAhead;
  n.cachedFlag = m_bCachedFlag;
  n.displayActive = m_bDisplayActive;
  // The follow car's state is allocated only when the arrow has a follow car; otherwise the arrow
  // may be given a null pointer for it, both here and on restoring.
  if (m_arrow.GetFollowCar() && !n.followCar) n.followCar = std::make_shared<TFollowCarState>();
  m_arrow.SaveState(&n.arrowNextTurn, n.followCar.get());
}

void CNavigationSys::RestoreState(const TMapViewState* record) {
  m_arrow.SetMapPosition(record->navArrow[0], record->navArrow[1]);
  // A view never saved into starts as guidance starts: nothing pending, no
  // camera move made.
  const TNavigationViewState fresh;
  const TNavigationViewState& n = record->navigation ? *record->navigation : fresh;
  m_centring = n.centring;
  m_lastTraffic = n.lastTraffic;
  m_dCachedHeading = n.cachedHeading;
  m_ptCachedPosition = n.cachedPosition;
  m_fCachedLookAhead = n.cachedLookAhead;
  m_bCachedFlag = n.cachedFlag;
  m_bDisplayActive = n.displayActive;
  m_arrow.RestoreState(n.arrowNextTurn, n.followCar.get());
}

// Needs an engine. On false both outputs keep what the caller put there, so they may be read only
// after true.
bool CNavigationSys::GetSelectedMatch(int32* pathLink, int32* segment) const {
  IMatchInfo* view = m_pEngine->GetMatchInfo();
  int32 count = view ? view->GetCount() : 0;
  if (count <= 0) return false;
  int32 selected = view->GetSelectedIndex();
  if (selected < 0 || selected >= count || selected == TQ7INT_MAX) return false;
  IMatchInfo::IItemMatch* item = view->GetItem(selected);
  *pathLink = item->GetPathLinkIndex();
  *segment = item->GetSegmentIndex();
  return true;
}

bool CNavigationSys::SpeakCurrentInstruction() {
  // Restarted ahead of the checks, so the timer starts over even when nothing can be spoken.
  m_pEngine->RestartProgressTimer();
  if (!IsNavigationActive()) return false;
  if (!IsBoundRouteAvailable()) return false;
  return m_pEngine->SpeakTurnsNow();
}

// Turns a road limit in km/h into metres per second. The unknown limit -1 passes through as -1,
// which CNavigationInfo::GetSpeedLimit answers as 0. The country comes from m_navInfo, so the
// record of the current location must be stored before this is called.
float CNavigationSys::GetRoadSpeedLimitMs(int32 kmh) const {
  if (kmh == -1) return -1.0f;
  if (m_pEngine && m_pEngine->GetMapId() != -1) {
    tq7PAString iso3(m_navInfo.wszCurrentCountry.GetString());
    int32 country = CountryIndexFromIso3(iso3.GetString());
    if (country == 174 || country == 226 || country == 227 || country == 236) {
      // For these countries the limit is snapped to the nearest multiple of 5 mph: 80 km/h gives
      // 49.71 mph, which rounds to 50 and returns about 22.35 m/s, where the plain conversion
      // would give 22.22.
      double mph = kmh * 0.6214;
      double rounded = std::floor(mph / 5.0 + 0.5) * 5.0;
      return float(rounded * 0.44702778961997003);
    }
  }
  return float(kmh / 3.6);
}

bool CNavigationSys::IsMapServiceInViewMode1or4() {
  CMapService* m = CStaticData::GetMapService();
  return m && (m->viewMode == 1 || m->viewMode == 4);
}

int32 CNavigationSys::GetMapServiceSetting() {
  CMapService* m = CStaticData::GetMapService();
  return m ? m->settingValue : 0;
}

bool CNavigationSys::IsMapControllerFlagSet() {
  CMapController* controller = m_pScene ? m_pScene->GetMapController() : nullptr;
  return controller && controller->GetViewModeSetting() == 1;
}

bool CNavigationSys::IsMapServiceFlagSet() {
  CMapService* m = CStaticData::GetMapService();
  return m && m->followCar;
}

bool CNavigationSys::QueryRouteInstance(uint32 id, float* value, void* pair) {
  CNavigationService* service = SceneNavigationService();
  return service && service->QueryRouteInstance(id, value, pair);
}

bool CNavigationSys::HasGpsFix(bool requireOnMap) const {
  if (!m_pEngine || m_pEngine->HasNoRecentFix()) return false;
  return !requireOnMap || !m_pEngine->IsPositionOffMap();
}

bool CNavigationSys::HasUsablePosition() const {
  // HasGpsFix is false without an engine, so it has to stay the first operand; the second one
  // dereferences the engine.
  return HasGpsFix(true) && m_pEngine->GetEngine()->HasSpeedOrHeading();
}

int32 CNavigationSys::GetNearestPathLinkIndex() const {
  return m_pEngine ? m_pEngine->GetEngine()->GetNearestPathLinkIndex() : -1;
}

int32 CNavigationSys::GetNearestPathLinkSegment() const {
  return m_pEngine ? m_pEngine->GetEngine()->GetNearestPathLinkSegment() : -1;
}

// Without an engine the arrow's render position stands in. It is kept in steps of 1/32, so 3200
// comes out as 100. A coordinate of 2147483647 marks a position not set, and then the output is
// left alone.
void CNavigationSys::GetCurrentPositionExact(vec2d* out) const {
  if (m_pEngine) {
    *out = m_pEngine->GetCurrentPosition();
    return;
  }
  const vec2d& r = m_arrow.GetRenderPosition();
  if (r.x != 2147483647.0 && r.y != 2147483647.0) *out = vec2d(r.x * 0.03125, r.y * 0.03125);
}

void CNavigationSys::GetCurrentPosition(vec2i* out) const {
  // Preloaded with the caller's value, so that value survives when no position is known.
  vec2d p(double(out->x), double(out->y));
  if (!m_pEngine && (m_arrow.GetMapPosition().x == TQ7INT_MAX || m_arrow.GetMapPosition().y == TQ7INT_MAX)) return;
  GetCurrentPositionExact(&p);
  // Rounds halves away from zero on both sides, 2.5 to 3 and -2.5 to -3, and limits the result to
  // the int32 range.
  out->x = TQ7SaturateToInt32(p.x < 0 ? -std::floor(-p.x + 0.5) : std::floor(p.x + 0.5));
  out->y = TQ7SaturateToInt32(p.y < 0 ? -std::floor(-p.y + 0.5) : std::floor(p.y + 0.5));
}

void CNavigationSys::ResetEngineMatching(int32 keepPosition) {
  if (!m_pEngine) return;
  m_pEngine->Reset(keepPosition != 0);
  HideNavigationArrow();
  if (m_pScene) m_pScene->ResetSpeedAlarm();
}

void CNavigationSys::ResetMatcher(uint32 mode, bool forgetPosition) {
  if (m_pEngine) m_pEngine->RestartSmoothing(mode, forgetPosition);
}

void CNavigationSys::SetEngineLocationSource(int32 value) {
  if (m_pEngine) m_pEngine->SetLocationSource(value);
}

// A simulated drive counts even while navigation is inactive. In both cases a route must be bound
// and be of type 2.
bool CNavigationSys::IsFollowingRoute() const {
  CNavigationService* service = SceneNavigationService();
  if (!service) return false;
  bool simulating = service->IsSimulating();
  if (!simulating && !IsNavigationActive()) return false;
  return m_nRouteIndex != kNoRoute && service->GetRouteType(m_nRouteIndex) == 2;
}

// This and the next three calls go straight to the engine, so they may be used only after Init has
// made it.
bool CNavigationSys::TakeSplineChanged() { return m_pEngine->TakeSplineChanged(); }
bool CNavigationSys::HasSpline() const { return m_pEngine->HasSpline(); }
bool CNavigationSys::IsRouteStraightAhead(uint32 metres) const { return m_pEngine->IsRouteStraightAhead(metres); }
bool CNavigationSys::HasHeadingChanged() const { return m_pEngine->HasHeadingChanged(); }

namespace {
// (v + 512) >> 10 with a negative sum rounded as the negated magnitude.
int64 Shift10(int64 v) { return v < 0 ? -((-v + 512) >> 10) : (v + 512) >> 10; }
}  // namespace

// Rotates the point about the centre and tells whether its y ends up greater than the centre's.
// Sine and cosine are scaled by 1024 and the products kept in 64 bits. With sinA 0.5 (512), dx 10
// and dy 0 the offset is 5120, rounded to 5, so the answer is true. An offset that rounds to 0
// answers false.
bool CNavigationSys::IsRotatedPointAbove(const vec2i& centre, int32 x, int32 y, float sinA, float cosA) {
  int64 s = int64(sinA * 1024.0f), c = int64(cosA * 1024.0f);
  int64 dx = int64(x) - centre.x, dy = int64(y) - centre.y;
  int64 ry = centre.y + Shift10(dx * s + dy * c);
  return ry > centre.y;
}

bool CNavigationSys::IsPointAhead(const vec2i& reference, const vec2i& point, float c, float s) {
  return CMapPoiAlarm::IsAhead(vec2i(point.x - reference.x, point.y - reference.y), c, s);
}

// Gives the direction in degrees from 0 to 360. Heading 90 degrees and bearing 45 make -90 + 180 -
// 45 = 45, returned as 225; heading 270 and bearing 300 make -390, wrapped to -30, returned as
// 150. One turn of correction is enough only while heading and bearing both lie between 0 and 360.
float CNavigationSys::WaypointDirection(double headingRadians, float bearing) {
  float a = float(headingRadians * -57.29577951308232) + 180.0f - bearing;
  if (a < -180.0f) a += 360.0f;
  if (a > 180.0f) a -= 360.0f;
  return a + 180.0f;
}

// ---------------------------------------------------------------------------
// Route calculation

CNavigationService* CNavigationSys::SceneNavigationService() const {
  return m_pScene ? m_pScene->GetNavigationService() : nullptr;
}

// Asks the client bound by SetRoutingObj, while SceneNavigationService asks the scene given to
// Init. It is null until a client is bound. The index has no effect: calls with 0 and 1 reach the
// same service.
CNavigationService* CNavigationSys::ClientNavigationService(uint32 index) const {
  (void)index;
  return m_pClient ? m_pClient->GetNavigationService(false) : nullptr;
}

bool CNavigationSys::ComputeRoute(int32 mode, bool flag1, bool recalculation) {
  (void)flag1;
  CNavigationService* service = m_nRouteIndex != kNoRoute ? ClientNavigationService(0) : nullptr;
  if (!service) {
    TQ7_LOG(TQ7_LOG_ERROR,
            "CNavigationSys::ComputeRoute - route calculation failed because navigation route index is not set");
    return false;
  }
  // Zero is success. Any other result is reported to the service under the same route index before
  // false is returned; a missing route or client is only logged.
  int32 result = service->RouteCalculation(m_nRouteIndex, mode, 1, recalculation, false);
  if (result == 0) return true;
  service->ReportRouteFailure(m_nRouteIndex, result);
  return false;
}

int32 CNavigationSys::GetRouteCalculationState() {
  CNavigationService* service = ClientNavigationService(0);
  return service ? service->GetStatus(m_nRouteIndex) : 0;
}

// Only status 2 counts as busy; having no route or client counts as idle. GpsDataUpdated relies on
// this to leave the route display and the driven track alone during a calculation.
bool CNavigationSys::IsRouteCalculationIdle() {
  CNavigationService* service = m_nRouteIndex != kNoRoute ? ClientNavigationService(0) : nullptr;
  return !service || service->GetStatus(m_nRouteIndex) != 2;
}

// The sign of the result selects the case: positive reports a waypoint reached, zero the
// destination reached, and a negative value is translated into the service's error code, for
// example -2 into -19. The bound client's service is notified first; then the scene's service is
// told to stop, with code 0 for results that are not negative and the flag true only for the
// destination.
void CNavigationSys::OnRouteCalculated(int32 result) {
  int32 code = 0;
  CNavigationService* bound = m_nRouteIndex != kNoRoute ? ClientNavigationService(1) : nullptr;
  if (result > 0) {
    if (bound) bound->NotifyWaypointReached(m_nRouteIndex);
  } else if (result == 0) {
    if (bound) bound->NotifyDestinationReached(m_nRouteIndex);
  } else {
    switch (result) {
      case -1: code = -20; break;
      case -2: code = -19; break;
      case -3: code = -3; break;
      case -4: code = -21; break;
      default: code = -1; break;
    }
  }
  if (CNavigationService* service = SceneNavigationService()) service->StopNavigationWithError(code, result == 0);
}

// ---------------------------------------------------------------------------
// Alarm services

// Guidance's notices as the alarm services relay them: the fix state, the
// road alarm's start and end (the listener's first guidance pair) and
// sunrise and sunset (its two further notices).
enum { kTellGps, kTellRoadStarted, kTellRoadEnded, kTellSunrise, kTellSunset };

// Reaches the services in index order up to the first null one. The value matters only for
// kTellGps; the other notices ignore it, and kTellSunset is handled by the default branch.
void CNavigationSys::TellAlarmServices(int32 what, bool value) {
  CJSRServer* server = m_pScene ? m_pScene->GetJSRServer() : nullptr;
  CJSRClient* client = server ? server->GetClient() : nullptr;
  if (!client) return;
  for (uint32 i = 0; CAlarmService* a = client->GetAlarmServiceAt(i); ++i) {
    switch (what) {
      case kTellGps: a->NotifyPositionStatus(value ? 1 : 0); break;
      case kTellRoadStarted: a->NotifyUTurnWaitingStarted(); break;
      case kTellRoadEnded: a->NotifyUTurnWaitingEnded(); break;
      case kTellSunrise: a->NotifyGuidanceNotice1(); break;
      default: a->NotifyGuidanceNotice2(); break;
    }
  }
}

// Compares the rounded speed in km/h with the limits of each alarm service. A service's own
// maximum (zero or more, in m/s) takes precedence over the road limit, which is used only when it
// is known. The normal notice goes out only if neither the maximum nor the minimum was violated.
void CNavigationSys::CheckSpeedAlarms() {
  if (!m_pEngine) return;
  CJSRServer* server = m_pScene ? m_pScene->GetJSRServer() : nullptr;
  if (!server) return;
  const double kmh = m_pEngine->GetSpeedKmh();
  const int32 v = int32(kmh < 0 ? -std::floor(-kmh + 0.5) : std::floor(kmh + 0.5));
  const int32 roadLimit = m_pEngine->GetSpeedLimit();
  CJSRClient* client = server->GetClient();
  for (uint32 i = 0; CAlarmService* a = client ? client->GetAlarmServiceAt(i) : nullptr; ++i) {
    bool ok = true;
    const double d = a->GetMaxSpeed();
    if (d >= 0) {
      if (v > d * 3.6) {
        a->NotifySpeedAboveMaximum(d);
        ok = false;
      }
    } else if (roadLimit != -1) {
      const float f = GetRoadSpeedLimitMs(roadLimit);
      const double ft = f * 3.6;
      // Rounding removes the float error of going to m/s and back, so a plain limit of 50 is
      // compared as 50 again. Where limits are snapped to mph, 100 km/h becomes 60 mph and is
      // compared as 97.
      const int32 t = int32(ft < 0 ? -std::floor(-ft + 0.5) : std::floor(ft + 0.5));
      // The tolerance depends on the limit: the service is asked with 1 up to and including 60
      // km/h and with 0 above. With a tolerance of 5, a limit of 50 is exceeded from 56 on.
      if (v > t + a->GetSpeedTolerance(t <= 60 ? 1 : 0)) {
        a->NotifySpeedAboveMaximum(f);
        ok = false;
      }
    }
    const double w = a->GetMinSpeed();
    if (w >= 0 && v < w * 3.6) {
      a->NotifySpeedBelowMinimum(w);
    } else if (ok) {
      a->NotifySpeedNormal();
    }
  }
}

void CNavigationSys::OnRoadAlarmStarted() {
  m_bRoadAlarm = true;
  TellAlarmServices(kTellRoadStarted, true);
}

void CNavigationSys::OnRoadAlarmEnded() {
  m_bRoadAlarm = false;
  TellAlarmServices(kTellRoadEnded, false);
}

void CNavigationSys::OnSunrise() { TellAlarmServices(kTellSunrise, false); }

void CNavigationSys::OnSunset() { TellAlarmServices(kTellSunset, true); }

tq7Api::ICommonSettings* CNavigationSys::EngineCommonSettings() const {
  CEngine* engine = m_pScene ? m_pScene->GetEngine() : nullptr;
  return engine ? &engine->GetCommonSettings() : nullptr;
}

bool CNavigationSys::GetLastFixTime(uint64* out) {
  CEngine* engine = m_pScene ? m_pScene->GetEngine() : nullptr;
  return engine && engine->GetSensorSys().GetLastFixTime(out);
}

bool CNavigationSys::GetLastFixPosition(vec2i* out) {
  CEngine* engine = m_pScene ? m_pScene->GetEngine() : nullptr;
  return engine && engine->GetSensorSys().GetLastFixPosition(out);
}

// ---------------------------------------------------------------------------
// One location

int32 CNavigationSys::PositionStatus(TQ7::TAdvancedLocation& c) {
  // Anything but a satellite location on the map ends here with 2: no speed alarms are checked,
  // and the source state stays at the 0 that GpsDataUpdated has just set.
  if (c.locationKind != TQ7::kLocationSatellite || m_pEngine->IsPositionOffMap()) return 2;
  int32 status;
  if (m_pEngine->IsSmootherStateFlagSet() && c.fixValid) {
    status = 3;
  } else if (m_pEngine->HasLostFix()) {
    status = 3;
    // Written into the caller's copy, so the trip sample and the published position afterwards see
    // a valid fix without satellites. With the smoother flag set, the usable test in
    // GpsDataUpdated sees it too.
    c.fixQuality = 1;
    c.fixValid = 1;
    c.satellites = 0;
  } else {
    status = m_pEngine->HasNoRecentFix() ? 4 : m_navInfo.bFillFailed;
  }
  CEngine* engine = m_pScene ? m_pScene->GetEngine() : nullptr;
  if (engine) m_pInstruction->SetPositionSourceState(engine->GetSensorSys().GetPositionSourceState());
  CheckSpeedAlarms();
  return status;
}

namespace {
// Takes microseconds since 1970 and writes UTC. The text needs 20 bytes with its terminator.
void FormatTime(int64 us, char* out, size_t size) {
  time_t seconds = time_t(us / 1000000);
  struct tm t;
  gmtime_r(&seconds, &t);
  strftime(out, size, "%Y-%m-%d %H:%M:%S", &t);
}
// The fix's height in metres; 0 when the fix has none.
float SunElevation(const TQ7::TAdvancedLocation& c) {
  // A height of 100000 or beyond in either direction counts as absent, and so does NaN, for which
  // the comparison is false.
  return std::fabs(c.altitude) < 100000.0f ? c.altitude : 0.0f;
}
}  // namespace

void CNavigationSys::CheckDayAndNight(const TQ7::TAdvancedLocation& c) {
  // The first call only records whether it is night, so starting up after dark raises no sunset
  // notice.
  if (!m_sunClock.IsRunning()) {
    m_nNight = IsNightNow(c.latitude, c.longitude, SunElevation(c)) ? 1 : 0;
    m_sunClock.Reset();
    m_sunClock.Start();
    return;
  }
  // Later checks wait until the clock reads 60000. They use the time of the fix rather than the
  // system time, and the clock restarts after each check whether or not anything changed.
  if (m_sunClock.GetCurrent(1) < 60000.0) return;
  int32 night = IsNightAt(c.latitude, c.longitude, SunElevation(c), tq7PTime(c.fixTime)) ? 1 : 0;
  if (night != m_nNight) {
    char satellite[32], system[32];
    tq7PTime now;
    now.SetNowUTC();
    FormatTime(c.fixTime, satellite, sizeof satellite);
    FormatTime(now.GetValue(), system, sizeof system);
    if (night) OnSunset();
    else OnSunrise();
    TQ7_LOG(TQ7_LOG_PERF, night ? "Sunset at position (%.5lf,%.5lf); Satellite time: %s; System time: %s"
                                : "Sunrise at position (%.5lf,%.5lf); Satellite time: %s; System time: %s",
            c.longitude, c.latitude, satellite, system);
  }
  m_nNight = night;
  m_sunClock.Reset();
  m_sunClock.Start();
}

// Takes one location through the whole chain. The order matters: map binding, then the engine,
// then the copied record, then the instruction, and the services last, since each step reads what
// the one before it left.
void CNavigationSys::GpsDataUpdated(const TQ7::TAdvancedLocation& location, bool bindMap) {
  if (!m_pEngine) return;
  // Degrees times 100000, so longitude 8.5 becomes 850000. Stored before any validity check; the
  // map lookup and the on-map test in UpdateNextInstruction both use it.
  m_ptCurrent = vec2i(TQ7SaturateToInt32(location.longitude * 100000.0), TQ7SaturateToInt32(location.latitude * 100000.0));

  // The engine follows the enabled map under the vehicle.
  if (bindMap && TQ7::IsValidFix(location)) {
    const vec2i& p = m_ptCurrent;
    // The TQ7INT_MAX test comes first to keep the "never checked" mark out of the distance
    // calculation. After that the lookup is repeated only once the position is at least 1001 away
    // from the last one checked.
    if (m_ptLastMapCheck.x == TQ7INT_MAX || vec2i::Distance(m_ptLastMapCheck, p) >= 1001) {
      CNavigationService* service = SceneNavigationService();
      int32 id = service ? service->FindMapIdAtPosition(p.x, p.y, 50000) : -1;
      CInstalledMapsList* maps = m_pScene->GetInstalledMaps();
      if (id != -1 && maps && maps->IsEnabled(uint32(id)) && !InitGpsAndNav(uint32(id)))
        TQ7_LOG(TQ7_LOG_ERROR, "Error initialising gps and nav with map id %d", id);
      // Remembered even when no map was found or the binding failed, so the next try waits for the
      // vehicle to move on instead of repeating with every fix.
      m_ptLastMapCheck = p;
    }
  }

  // Tiles of the current map that arrived since the last position bring
  // new road data: the matching starts afresh.
  if (CQTMapMgr* map = m_pScene ? m_pScene->GetCurrentMap() : nullptr)
    if (map->PruneFinishedDownloads()) m_pEngine->ResetMatching();

  // The engine works on a copy because the unprocessed location is still needed below for its kind
  // and coordinates.
  TQ7::TAdvancedLocation c = location;
  int32 r = m_pEngine->ProcessLocation(&c);
  bool guiding = IsGuidanceRunning();
  // Only result 1 carries on; with any other the instruction, the trip and the services keep their
  // last state.
  if (r != 1) return;
  // Copied before PositionStatus, since the speed alarms it checks look up the country in this
  // record.
  m_navInfo = m_pEngine->GetEngine()->GetNavInfo();
  m_pInstruction->SetPositionSourceState(0);

  int32 status = PositionStatus(c);
  // While guidance runs, UpdateNextInstruction sets the limit instead.
  if (c.locationKind == TQ7::kLocationSatellite && !guiding)
    m_pInstruction->SetSpeedLimit(GetRoadSpeedLimitMs(m_pEngine->GetSpeedLimit()));
  TTripSample sample;
  sample.bValid = c.fixValid != 0;
  sample.fSpeed = c.speed;
  sample.tTime.SetValue(c.fixTime);
  m_trip.AddSample(sample, IsGuidanceRunning());

  CNavigationService* service = SceneNavigationService();
  if (IsRouteCalculationIdle()) {
    if (guiding && service) service->SetRouteDrawingLink(m_nRouteIndex, GetNearestPathLinkIndex(), GetNearestPathLinkSegment());
    CNavigationService* calculating = ClientNavigationService(0);
    if (calculating && calculating->HasDrivenTrackRecorder(m_nRouteIndex))
      calculating->AppendDrivenTrack(m_nRouteIndex, c.latitude, c.longitude);
    CNavigationService* shown = ClientNavigationService(1);
    if (shown && shown->HasRouteDisplayListener(m_nRouteIndex)) shown->RefreshRouteDisplay(m_nRouteIndex);
  }

  // Without guidance only the current road is updated; guiding on the route updates the road and
  // the next instruction; guiding off the route updates neither, so the last known texts remain.
  bool offRouteWhileGuiding = guiding && m_navInfo.bNoRoute;
  if (!offRouteWhileGuiding) UpdateCurrentRoad();
  if (guiding && !m_navInfo.bNoRoute) UpdateNextInstruction(location, c);

  m_position.FillFromLocation(c, status);
  // The address has to be filled in before the position goes to the instruction and the position
  // service.
  FillAddressFromWaypointTexts(m_position.Address(), m_navInfo.pCurrentAddress);
  m_pInstruction->SetPosition(m_position);
  CJSRServer* server = m_pScene ? m_pScene->GetJSRServer() : nullptr;
  CPositionService* positions = server && server->GetClient() ? server->GetClient()->GetPositionService(false) : nullptr;
  // Positions of an emulated source (method 1) change only the current
  // position and the statistics.
  if (positions) positions->UpdatePositionAndState(m_position, status, m_position.GetMethod() == 1);
  if (m_pInstruction->IsChanged()) {
    // Cleared without guidance as well, so changes made outside guidance do not cause a hand-over
    // once it starts.
    m_pInstruction->ClearChanged();
    if (guiding) HandInstruction();
  }
  if (service) service->OffRoute(m_navInfo.bNoRoute != 0);
  if (location.locationKind == TQ7::kLocationEmulator && m_pEngine->IsGuiding() && service)
    service->SetFlyOverWaypointDistance(m_pEngine->GetNavInfo()->nDistToWaypoint);

  bool usable;
  // With the smoother flag set, the fix's own valid mark decides, including the one PositionStatus
  // may have set; otherwise a lost or outdated fix makes the position unusable.
  if (m_pEngine->IsSmootherStateFlagSet())
    usable = c.fixValid != 0;
  else
    usable = !m_pEngine->HasLostFix() && !m_pEngine->HasNoRecentFix();
  if (usable) {
    CheckDayAndNight(c);
    if (IsNavigationActive() && IsGuidanceRunning() && service) service->CheckBetterRouteValidity();
  }
  TellAlarmServices(kTellGps, usable);
}

void CNavigationSys::UpdateCurrentRoad() {
  const TNavInfo& r = m_navInfo;
  CNavigationInfo& info = *m_pInstruction;
  info.SetCountryCode(r.wszCurrentCountry, CNavigationInfo::kCurrentRoad);
  info.SetCurrentStreet(r.wszCurrentStreet);
  info.SetRoadNumbers(r.arrCurrentNames, CNavigationInfo::kCurrentRoad);
  info.SetCurrentRoadClass(r.nCurrentRoadClass);
  info.SetLinkDataFlag(r.bLinkData != 0);
}

void CNavigationSys::UpdateRouteProgress() {
  int32 c = 0, passed = 0, first = 0;
  m_pEngine->GetNextTurnSegmentIndex(&c);
  vec2i point;
  bool inside = SegmentProgress(c, &passed, &first, &point);
  m_pInstruction->SetPassedInstructions(passed);
  // With c at 7 and first at 4 the link index is 2. A negative result, as for 4 and 4, keeps the
  // previous index, or sets 0 if there was none yet.
  int32 link = c - first - 1;
  if (link >= 0)
    m_pInstruction->SetLinkIndex(link);
  else if (m_pInstruction->GetLinkIndex() < 0)
    m_pInstruction->SetLinkIndex(0);
  CQTMapMgr* map = m_pScene ? m_pScene->GetCurrentMap() : nullptr;
  CMapBaseValues* base = map ? map->GetMapBaseVal() : nullptr;
  // The turn's point is an offset from the map's origin with y counted downwards, hence the minus.
  // An origin at longitude 8, latitude 50 and the point (1200, 300) give 801200 and 4999700.
  if (base && inside)
    m_arrow.SetNextTurnPosition(int32(base->GetOriginLongitude() * 100000.0) + point.x,
                                int32(base->GetOriginLatitude() * 100000.0) - point.y);
}

void CNavigationSys::UpdateNextInstruction(const TQ7::TAdvancedLocation& location, const TQ7::TAdvancedLocation& c) {
  const TNavInfo& r = m_navInfo;
  CNavigationInfo& info = *m_pInstruction;
  info.SetCountryCode(r.wszNextCountry, CNavigationInfo::kNextRoad);
  info.SetNextStreet(r.wszNextStreet);
  info.SetRoadNumbers(r.arrNextNames, CNavigationInfo::kNextRoad);
  info.SetNextTurnExitNumber(r.nNextExitNumber);
  // Types 21 and 22 count as a waypoint only while the destination and the next waypoint are at
  // different distances. With 12000 and 3000 this is true; with 3000 for both, the next waypoint
  // is the destination itself and it is false.
  bool waypoint = (r.nNextType == 21 || r.nNextType == 22) && r.nDistToDestination != r.nDistToWaypoint;
  info.SetTurnIcon(r.nNextType, r.nNextCount, waypoint, CNavigationInfo::kNextTurn);
  info.SetDistanceToNextTurn(double(r.nDistToNextTurn));
  info.SetTimeToNextTurn(uint32(r.nTimeToNextTurn));
  waypoint = (r.nFollowingType == 21 || r.nFollowingType == 22) && r.nDistToDestination != r.nDistToWaypoint;
  info.SetTurnIcon(r.nFollowingType, r.nFollowingCount, waypoint, CNavigationInfo::kSecondTurn);
  info.SetDistanceToSecondTurn(double(r.nDistNextToFollowing));
  {
    // Temporaries are enough here because UpdateTurns copies the geometries it keeps.
    CAbstractGeometry next, following;
    next.SetFromRecord(r.nextJunction);
    following.SetFromRecord(r.followingJunction);
    info.UpdateTurns(r.arrSegmentWords[0], next, r.arrSegmentWords[1], following);
  }
  CNavigationService* service = SceneNavigationService();
  if (r.HasLanes() && service && service->GetRouteType(m_nRouteIndex) != 2 && m_nRouteIndex != kNoRoute) {
    info.SetLanes(r.lanes);
    info.SetNextInstructionText(r.wszNextInstruction);
  } else {
    // The lanes' signature is forgotten too, so the same lanes are taken again when they return.
    // The instruction text keeps its last value.
    info.ClearLanes();
  }
  // Uses the next country stored at the top of this method, so it must stay after SetCountryCode.
  info.SetSignpost(r.signpost, info.nextCountry);
  info.SetSignpostText(r.signpost.wszText);
  info.SetDestinationText(r.wszNextDestination);
  UpdateRouteProgress();
  info.SetTimeToDestination(r.nTimeToDestination);
  info.SetTimeToNextWaypoint(r.nTimeToWaypoint);
  info.SetDistanceToDestination(double(r.nDistToDestination));
  info.SetDistanceToNextWaypoint(double(r.nDistToWaypoint));
  info.SetTripDistance(double(m_trip.GetGuidedDistance()));
  info.SetTripTime(int32(m_trip.GetGuidedTimeSeconds()));
  info.SetSpeed(c.speed);
  info.SetSpeedLimit(GetRoadSpeedLimitMs(m_pEngine->GetSpeedLimit()));
  double heading = 0.0;
  GetHeading(&heading, true, false);
  info.SetWaypointDirection(WaypointDirection(heading, float(r.nBearingToWaypoint)));
  info.SetStraightDistance(double(r.nStraightDistance));
  int32 state = 0;
  // The status is -17 only if the location has valid coordinates, the engine is bound to a map
  // that can be found and the position lies outside it. If one of these cannot be established, it
  // stays 0.
  if (TQ7::HasValidCoordinates(location) && m_pEngine->GetMapId() != -1) {
    CQTMapMgr* map = m_pScene ? m_pScene->GetMultiMapMgr().GetMap(uint32(m_pEngine->GetMapId())) : nullptr;
    if (map && !m_pScene->IsPositionOnMap(map, m_ptCurrent)) state = -17;
  }
  info.SetStatus(state);
}
