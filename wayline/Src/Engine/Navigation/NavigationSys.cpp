#include "Engine/Navigation/NavigationSys.h"

#include <cmath>
#include <ctime>

#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/FixValidity.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/Standins/Sun.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "SearchSys/inc/Navigation/Smoother.h"

CNavigationSys::CNavigationSys() {}

CNavigationSys::~CNavigationSys() {
  ReleaseEngine();
  DestroyRouting();
}

void CNavigationSys::ReleaseEngine() {
  if (!m_pEngine) return;
  int32 mapId = m_pEngine->GetMapId();
  delete m_pEngine;
  m_pEngine = nullptr;
  if (m_pScene && mapId != -1) m_pScene->GetMultiMapMgr().ReleaseMap(uint32(mapId));
}

bool CNavigationSys::Init(CSceneMgr* scene, tq7Api::Audio::IPrompt* prompt) {
  ReleaseEngine();
  m_pScene = scene;
  m_pPrompt = prompt;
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
  m_nRouteIndex = kNoRoute;
  m_pClient = nullptr;
  return true;
}

bool CNavigationSys::InitGpsAndNav(uint32 mapId) {
  if (!m_pEngine) return false;
  int32 previous = m_pEngine->GetMapId();
  if (previous == int32(mapId)) return true;
  if (!MakeRoutingEngine("CNavigationSys: m_pGpsRoutingEngine initialization failed! ")) return false;
  CQTMapMgr* map = nullptr;
  if (m_pScene && mapId != 0xFFFFFFFFu) map = m_pScene->GetMultiMapMgr().CreateMap(mapId);
  IReader* reader = map;
  if (!m_pEngine->Init(reader, nullptr, this, m_pRouting, m_pPrompt)) {
    TQ7_LOG(TQ7_LOG_ERROR, "CNavigationSys: m_pGpsAndNav initialization failed! ");
    // The engine does not use the map: its reference goes, or the map would
    // stay open for good.
    if (map) m_pScene->GetMultiMapMgr().ReleaseMap(mapId);
    return false;
  }
  if (m_pScene && previous != -1) m_pScene->GetMultiMapMgr().ReleaseMap(uint32(previous));
  return true;
}

void CNavigationSys::SetRoutingObj(CRoutingEngine* routing, uint32 routeIndex, CJSRClient* client,
                                   uint32 mapId) {
  if (routing && client && routeIndex != kNoRoute && routeIndex != 0xFFFFFFFEu && mapId != 0xFFFFFFFFu)
    m_trip.Enable();
  m_nRouteIndex = routeIndex;
  m_pClient = client;
  if (mapId != 0xFFFFFFFFu) InitGpsAndNav(mapId);
  if (m_pEngine) m_pEngine->SetRoutingObj(routing ? routing : m_pRouting);
  TQ7_LOG(TQ7_LOG_ERROR, "CNavigationSys::SetRoutingObj - route index %d, route draw data pointer %p",
          int32(routeIndex), static_cast<void*>(nullptr));
}

void CNavigationSys::SetNavigationActive(bool active) {
  if (m_pEngine) m_pEngine->GetEngine()->SetNavigationActive(active);
  if (!active) m_trip.ResetGuided();
}

bool CNavigationSys::HasGpsFix(bool requireOnMap) const {
  if (!m_pEngine || m_pEngine->HasNoRecentFix()) return false;
  return !requireOnMap || !m_pEngine->IsPositionOffMap();
}

bool CNavigationSys::HasUsablePosition() const {
  return HasGpsFix(true) && m_pEngine->GetEngine()->HasSpeedOrHeading();
}

int32 CNavigationSys::GetNearestPathLinkIndex() const {
  return m_pEngine ? m_pEngine->GetEngine()->GetNearestPathLinkIndex() : -1;
}

void CNavigationSys::GetCurrentPositionExact(vec2d* out) const {
  if (m_pEngine) {
    *out = m_pEngine->GetCurrentPosition();
    return;
  }
  double x = m_arrow.position[0], y = m_arrow.position[1];
  if (x != 2147483647.0 && y != 2147483647.0) *out = vec2d(x * 0.03125, y * 0.03125);
}

void CNavigationSys::GetCurrentPosition(vec2i* out) const {
  vec2d p(double(out->x), double(out->y));
  if (!m_pEngine && (m_arrow.position[0] == TQ7INT_MAX || m_arrow.position[1] == TQ7INT_MAX)) return;
  GetCurrentPositionExact(&p);
  out->x = int32(p.x < 0 ? -std::floor(-p.x + 0.5) : std::floor(p.x + 0.5));
  out->y = int32(p.y < 0 ? -std::floor(-p.y + 0.5) : std::floor(p.y + 0.5));
}

void CNavigationSys::ResetEngineMatching(int32 keepPosition) {
  if (!m_pEngine) return;
  m_pEngine->Reset(keepPosition != 0);
  m_arrow.SetPosition(TQ7INT_MAX, TQ7INT_MAX);
}

void CNavigationSys::ResetMatcher(uint32 mode, bool forgetPosition) {
  if (m_pEngine) m_pEngine->RestartSmoothing(mode, forgetPosition);
}

void CNavigationSys::SetEngineLocationSource(int32 value) {
  if (m_pEngine) m_pEngine->SetLocationSource(value);
}

bool CNavigationSys::IsFollowingRoute() const {
  CNavigationService* service = SceneNavigationService();
  if (!service) return false;
  bool simulating = service->IsSimulating();
  if (!simulating && !IsNavigationActive()) return false;
  return m_nRouteIndex != kNoRoute && service->GetRouteType(m_nRouteIndex) == 2;
}

bool CNavigationSys::TakeSplineChanged() { return GetSmoother()->TakeSplineChanged(); }
bool CNavigationSys::HasSpline() const { return GetSmoother()->HasSpline(); }
bool CNavigationSys::IsRouteStraightAhead(uint32 metres) const { return GetSmoother()->IsRouteStraightAhead(metres); }
bool CNavigationSys::HasHeadingChanged() const { return GetSmoother()->HasHeadingChanged(); }

namespace {
// (v + 512) >> 10 with a negative sum rounded as the negated magnitude.
int64 Shift10(int64 v) { return v < 0 ? -((-v + 512) >> 10) : (v + 512) >> 10; }
}  // namespace

bool CNavigationSys::IsRotatedPointAbove(const vec2i& centre, int32 x, int32 y, float sinA, float cosA) {
  int64 s = int64(sinA * 1024.0f), c = int64(cosA * 1024.0f);
  int64 dx = int64(x) - centre.x, dy = int64(y) - centre.y;
  int64 ry = centre.y + Shift10(dx * s + dy * c);
  return ry > centre.y;
}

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

CNavigationService* CNavigationSys::ClientNavigationService(uint32 index) const {
  return m_pClient ? m_pClient->GetNavigationServiceAt(index) : nullptr;
}

bool CNavigationSys::ComputeRoute(int32 mode, bool flag1, bool recalculation) {
  (void)flag1;
  CNavigationService* service = m_nRouteIndex != kNoRoute ? ClientNavigationService(0) : nullptr;
  if (!service) {
    TQ7_LOG(TQ7_LOG_ERROR,
            "CNavigationSys::ComputeRoute - route calculation failed because navigation route index is not set");
    return false;
  }
  int32 result = service->RouteCalculation(m_nRouteIndex, mode, 1, recalculation, false);
  if (result == 0) return true;
  service->OnRouteCalculationFailed(result, m_nRouteIndex);
  return false;
}

int32 CNavigationSys::GetRouteCalculationState() {
  CNavigationService* service = ClientNavigationService(0);
  return service ? service->GetCalculationStatus(m_nRouteIndex) : 0;
}

bool CNavigationSys::IsRouteCalculationIdle() {
  CNavigationService* service = m_nRouteIndex != kNoRoute ? ClientNavigationService(0) : nullptr;
  return !service || service->GetCalculationStatus(m_nRouteIndex) != 2;
}

void CNavigationSys::OnRouteCalculated(int32 result) {
  int32 code = 0;
  CNavigationService* bound = m_nRouteIndex != kNoRoute ? ClientNavigationService(1) : nullptr;
  if (result > 0) {
    if (bound) {
      vec2i p;
      GetCurrentPosition(&p);
      bound->OnRouteUpdated(m_nRouteIndex, p.x, p.y);
    }
  } else if (result == 0) {
    if (bound) bound->OnRouteFinished(m_nRouteIndex);
  } else {
    switch (result) {
      case -1: code = -20; break;
      case -2: code = -19; break;
      case -3: code = -3; break;
      case -4: code = -21; break;
      default: code = -1; break;
    }
  }
  if (CNavigationService* service = SceneNavigationService()) service->OnRouteCalculationDone(code, result == 0);
}

// ---------------------------------------------------------------------------
// Alarm services

enum { kTellGps, kTellRoad, kTellNight };

void CNavigationSys::TellAlarmServices(int32 what, bool value) {
  CJSRServer* server = m_pScene ? m_pScene->GetJSRServer() : nullptr;
  if (!server) return;
  for (CAlarmService* a : server->GetClient()->alarms) {
    if (what == kTellGps) a->SetGpsAvailable(value);
    else if (what == kTellRoad) a->RoadAlarm(value);
    else a->DayNight(value);
  }
}

void CNavigationSys::OnRoadAlarmStarted() {
  m_bRoadAlarm = true;
  TellAlarmServices(kTellRoad, true);
}

void CNavigationSys::OnRoadAlarmEnded() {
  m_bRoadAlarm = false;
  TellAlarmServices(kTellRoad, false);
}

void CNavigationSys::OnSunrise() { TellAlarmServices(kTellNight, false); }

void CNavigationSys::OnSunset() { TellAlarmServices(kTellNight, true); }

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
  if (c.locationKind != TQ7::kLocationSatellite || m_pEngine->IsPositionOffMap()) return 2;
  int32 status;
  if (m_pEngine->IsSmootherStateFlagSet() && c.fixValid) {
    status = 3;
  } else if (m_pEngine->HasLostFix()) {
    status = 3;
    c.fixQuality = 1;
    c.fixValid = 1;
    c.satellites = 0;
  } else {
    status = m_pEngine->HasNoRecentFix() ? 4 : m_navInfo.bFillFailed;
  }
  CheckSpeedAlarms();
  return status;
}

namespace {
void FormatTime(int64 us, char* out, size_t size) {
  time_t seconds = time_t(us / 1000000);
  struct tm t;
  gmtime_r(&seconds, &t);
  strftime(out, size, "%Y-%m-%d %H:%M:%S", &t);
}
}  // namespace

void CNavigationSys::CheckDayAndNight(const TQ7::TAdvancedLocation& c) {
  if (!m_sunClock.IsRunning()) {
    m_nNight = IsNightNow(c.longitude, c.latitude) ? 1 : 0;
    m_sunClock.Reset();
    m_sunClock.Start();
    return;
  }
  if (m_sunClock.GetCurrent(1) < 60000.0) return;
  int32 night = IsNightAtTime(c.longitude, c.latitude, c.fixTime) ? 1 : 0;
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

void CNavigationSys::GpsDataUpdated(const TQ7::TAdvancedLocation& location, bool bindMap) {
  if (m_observer) m_observer(m_observerArg, location, bindMap);
  if (!m_pEngine) return;
  m_ptCurrent = vec2i(int32(location.longitude * 100000.0), int32(location.latitude * 100000.0));

  // The engine follows the enabled map under the vehicle.
  if (bindMap && TQ7::IsValidFix(location)) {
    const vec2i& p = m_ptCurrent;
    if (m_ptLastMapCheck.x == TQ7INT_MAX || vec2i::Distance(m_ptLastMapCheck, p) >= 1001) {
      CNavigationService* service = SceneNavigationService();
      int32 id = service ? service->FindMapIdAtPosition(p.x, p.y, 50000) : -1;
      CInstalledMapsList* maps = m_pScene->GetInstalledMaps();
      if (id != -1 && maps && maps->IsEnabled(uint32(id)) && !InitGpsAndNav(uint32(id)))
        TQ7_LOG(TQ7_LOG_ERROR, "Error initialising gps and nav with map id %d", id);
      m_ptLastMapCheck = p;
    }
  }

  TQ7::TAdvancedLocation c = location;
  int32 r = m_pEngine->ProcessLocation(&c);
  bool guiding = IsGuidanceRunning();
  if (r != 1) return;
  m_navInfo = m_pEngine->GetEngine()->GetNavInfo();

  int32 status = PositionStatus(c);
  TTripSample sample;
  sample.bValid = c.fixValid != 0;
  sample.fSpeed = c.speed;
  sample.tTime.SetValue(c.fixTime);
  m_trip.AddSample(sample, IsGuidanceRunning());

  CNavigationService* service = SceneNavigationService();
  if (IsRouteCalculationIdle() && guiding && service)
    service->SetRouteDrawingLink(m_nRouteIndex, GetNearestPathLinkIndex());

  m_position.location = c;
  m_position.status = status;
  if (service) service->OffRoute(m_navInfo.bNoRoute != 0);

  bool usable;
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
