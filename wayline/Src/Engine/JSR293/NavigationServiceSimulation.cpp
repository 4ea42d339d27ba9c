// The simulated drive through the navigation service: the public
// simulation interface over the route fly-over (start on a calculated
// route, stop, pause and resume, speed and speed factor) and the drive
// along landmarks, which calculates its route first.
#include <cmath>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/JSR293/NavigationServiceCalls.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/JSR293/MapService.h"
#include "Platform/Logger.h"
#include "Platform/Timers.h"
#include "Platform/Periphery/RouteInstances.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

using navservice::PollSensors;
using navservice::Scene;
using navservice::TCallOut;

namespace {

// Runs from the timer call that StartSimulation posts, so it takes plain numbers and no pointer.
// It can run after the route has gone; the id is all it has to find the route again.
void PostedRouteTrafficEvents(uint32 id, uint32 delay) {
  CNavigationService::NotifyRouteTrafficEvents(id, int32(delay));
}

}  // namespace

// A paused fly-over counts as active, so GetSimulatedRoute still answers during a pause. The
// calculation that comes before a drive along landmarks does not count, because only the fly-over
// is asked.
bool CNavigationService::IsSimulationActive() {
  return m_tripTour.IsRunning() || m_tripTour.IsMoving() || m_tripTour.IsPaused();
}

// The caller's route must be a CRouteImpl, since the cast is unchecked. On -11 it is left
// untouched.
int CNavigationService::GetSimulatedRoute(tq7Api::IRoute& route) {
  if (!IsSimulationActive() || !m_pGuidedRoute) return -11;
  CRoutingEngine* engine = GetRouteInstanceData(m_pGuidedRoute->GetRouteId());
  if (!engine || !engine->IsRouteAvailable(true)) return -11;
  static_cast<tq7ApiImpl::CRouteImpl&>(route) = *m_pGuidedRoute;
  return 0;
}

// A result of 0 means that the calculation was accepted. The drive itself starts later, from
// CWaypointSimulation::NotifyComplete, which calls the overload for a calculated route.
int CNavigationService::StartSimulation(const tq7Api::ILandmarkList& waypoints,
                                        const tq7Api::IRoutePreferences& preferences,
                                        tq7Api::INavigationListener* navigationListener,
                                        tq7Api::IProgressListener* progressListener) {
  return m_waypointSimulation.Start(waypoints, preferences, navigationListener, progressListener);
}

// Refusals come first, then the route is bound to guidance, and only then does the fly-over start.
// A failing StartFly takes the binding back and returns its own code.
int CNavigationService::StartSimulation(const tq7Api::IRoute& route, tq7Api::INavigationListener* navigationListener,
                                        tq7Api::IProgressListener* progressListener, bool stopRunning) {
  CSceneMgr* scene = Scene();
  if (!scene || !m_pRouteInstances) return -14;
  CNavigationSys& nav = scene->GetNavigationSys();
  // The stop comes before the route is checked, so a start refused further down has still ended
  // the earlier drive. Without stopRunning, active guidance refuses the start with -10 and goes
  // on.
  if (stopRunning) {
    StopSimulation();
  } else if (nav.IsNavigationActive()) {
    return -10;
  }
  const uint32 id = static_cast<const tq7ApiImpl::CRouteImpl&>(route).GetRouteId();
  TQ7_LOG(TQ7_LOG_INFO, "CNavigationService::StartSimulation - route id %d", int32(id));
  CRoutingEngine* engine = nullptr;
  // RunnableRoute answers non-zero for a refusal and otherwise fills in engine, which the rest of
  // the method uses without a further null check.
  if (const int32 refused = RunnableRoute(id, engine)) return refused;
  if (m_pRouteInstances->GetRouteCalculationMode(id) == 1) return -15;
  // Mode 2 is set only after the last refusal, so a refused route keeps its mode. The undo branch
  // below puts it to 0.
  m_pRouteInstances->SetRouteCalculationMode(id, 2);
  const int32 mapId = m_pRouteInstances->GetRouteMapId(id);
  nav.SetRoutingObj(engine, id, m_pClient, uint32(mapId));
  PollSensors();
  SetGuidedRoute(&static_cast<const tq7ApiImpl::CRouteImpl&>(route));
  m_pNavigationListener = navigationListener;
  m_bOffRoute = true;
  BecomeVoiceOutput();
  m_pRouteInstances->SetRouteListener(id, progressListener);
  // The fly-over drives through the route's waypoints.
  const int32 started = m_tripTour.StartFly(false);
  if (started != 0) {
    // The caller's route stays: only what this start did is undone.
    ClearNavigationRoute();
    m_pNavigationListener = nullptr;
    SetGuidedRoute(nullptr);
    m_pRouteInstances->SetRouteCalculationMode(id, 0);
    return started;
  }
  // The sign is tested before the cast, which would turn -1 into 4294967295. A route without a map
  // gives the fly-over a null map.
  CQTMapMgr* map = mapId >= 0 ? scene->GetMultiMapMgr().GetMap(uint32(mapId)) : nullptr;
  m_tripTour.Init(GetRoute(id), map, false);
  // The total delay is read now, not when the timer fires, and counts as 0 if the table has no
  // entry for the route.
  tq7PEmulTimer::CallLater(1000, tq7std::procedure<void>(&PostedRouteTrafficEvents, id, uint32(m_pRouteInstances->Get(id)
                                                                  ? m_pRouteInstances->Get(id)->totalDelay
                                                                  : 0)));
  TakeRouteStart(id, engine);
  PollSensors();
  nav.ResetEngineMatching(1);
  // The traffic around the route's start.
  CSSWaypoints* list = engine->GetWaypoints();
  const vec2i start = list && list->GetCount() > 0 ? list->GetWaypoint(0)->GetPosition() : vec2i(0, 0);
  // With an empty waypoint list a null pointer goes in instead of the point (0, 0).
  // RequestRunTraffic then skips the download but still informs the route's listener.
  RequestRunTraffic(id, list && list->GetCount() > 0 ? &start : nullptr);
  TQ7_LOG(TQ7_LOG_INFO, "CNavigationService::StartSimulation - end");
  return 0;
}

// Cancel always writes notCalculating. If it ended a calculation, the method returns at once and
// leaves guidance and the map view as they are; otherwise the fly-over is stopped through
// StopNavigation.
void CNavigationService::StopSimulation() {
  bool notCalculating = true;
  m_waypointSimulation.Cancel(notCalculating);
  if (!notCalculating) return;
  // The fly-over stops with guidance on its route.
  StopNavigation();
  CSceneMgr* scene = Scene();
  CJSRServer* server = scene ? scene->GetJSRServer() : nullptr;
  if (CMapService* current = server ? server->GetCurrentMapService() : nullptr) current->ResetFreeView();
}

// Does nothing unless the route is in the table, has preferences with car type 0 or 1, and its map
// has traffic. The listener hears a change of 0 even when no position was given and nothing was
// requested.
void CNavigationService::RequestRunTraffic(uint32 id, const vec2i* position) {
  const bool known = m_pRouteInstances && m_pRouteInstances->Find(id);
  tq7Api::IRoutePreferences* preferences = known ? m_pRouteInstances->GetRouteInstanceObject(id) : nullptr;
  CTrafficManager* traffic = known ? navservice::OpenMapTraffic(m_pRouteInstances->GetRouteMapId(id)) : nullptr;
  if (!traffic || !preferences || (preferences->GetCarType() != 0 && preferences->GetCarType() != 1)) return;
  if (position) traffic->DownloadRoutingData(*position, preferences->GetUseTraffic());
  if (tq7Api::IRouteListener* listener = GetRouteListener(id)) {
    TCallOut call;
    listener->RouteTrafficEventsUpdated(0);
  }
}

// The one negative speed let through is -1.0; -0.5, for example, gives -15.
int CNavigationService::SetSimulationSpeed(double speed) {
  if (speed < 0.0 && speed != -1.0) return -15;
  // Zero is kept as the smallest speed of the single-precision setting.
  if (speed == 0.0) speed = double(0.0001f);
  return m_tripTour.SetFixedSpeed(speed);
}

int CNavigationService::SetSimulationSpeedFactor(int factor) {
  m_tripTour.SetSpeedLevel(factor);
  return 0;
}

int CNavigationService::PauseSimulation() {
  if (!m_tripTour.IsMoving() && !m_tripTour.IsRunning()) return -1;
  m_tripTour.BreakFly();
  return 0;
}

// StartFly(true) continues the fly-over, where StartSimulation passes false for a new one. Success
// is read from IsMoving afterwards and not from StartFly's result, so a fly-over that does not
// move gives -4.
int CNavigationService::ResumeSimulation() {
  if (m_tripTour.IsMoving()) return -1;
  m_tripTour.StartFly(true);
  return m_tripTour.IsMoving() ? 0 : -4;
}

// ---------------------------------------------------------------------------
// What the fly-over asks of its route

CSSWaypoints* CNavigationService::GetRouteWaypointList(uint32 route) const {
  CRoutingEngine* engine = GetRouteInstanceData(route);
  return engine ? engine->GetWaypoints() : nullptr;
}

// The heading is in degrees clockwise from north, which is why atan2 gets dx before dy. From (100,
// 100) to (50, 100), dx is -50 and dy 0, so the angle is -90 and becomes 270. A missing drawing,
// or one whose points all coincide, also gives 0, which reads the same as north.
float CNavigationService::GetRouteStartHeading(uint32 route) const {
  CRouteDrawingData* drawing = GetRoute(route);
  vec2i first, next;
  int32 link = 0;
  if (!drawing || !drawing->GetRoutePoint(0, first, link)) return 0.0f;
  // The first drawn point that differs from the start.
  for (uint32 i = 1; drawing->GetRoutePoint(i, next, link); ++i) {
    // Equal points have no direction: atan2(0, 0) would give 0 and pass for north.
    if (next == first) continue;
    // The conversion to double comes before the subtraction, so far-apart coordinates cannot
    // overflow the integer range.
    const double dx = double(next.x) - first.x, dy = double(next.y) - first.y;
    double degrees = std::atan2(dx, dy) * 57.29577951308232;
    if (degrees < 0.0) degrees += 360.0;
    return float(degrees);
  }
  return 0.0f;
}

void CNavigationService::ResetWaypointList(uint32 route) {
  if (CRoutingEngine* engine = GetRouteInstanceData(route)) engine->ResetGuidance();
}

void CNavigationService::StopRouteCalculation(uint32 route) {
  if (!m_pRouteInstances || m_pRouteInstances->GetRouteState(route) != 2) return;
  StopRouteInstance(route, 5, m_pRouteInstances->GetRouteListener(route), true);
}

void CNavigationService::OnSimulationStopped() {
  RefreshAllRouteDrawings();
  if (CSceneMgr* scene = Scene()) scene->SetRedrawFlags(3);
}

// ---------------------------------------------------------------------------
// The drive along landmarks

CNavigationService::CWaypointSimulation::~CWaypointSimulation() {
  // The route list is the only thing owned here. The listeners belong to the caller and are
  // dropped without a call, unlike in Cancel, which reports an interrupted calculation.
  m_pOwner = nullptr;
  delete m_pRoutes;
  m_pRoutes = nullptr;
  m_pNavigationListener = nullptr;
  m_pProgressListener = nullptr;
  m_nState = 0;
}

void CNavigationService::CWaypointSimulation::ClearRoutes() {
  if (m_pRoutes) m_pRoutes->Clear();
}

// State 0 is idle, 1 is the calculation and 2 is the fly-over phase. Start accepts only state 0
// with no active guidance. On failure everything set here is reset and the code is returned
// without calling either listener.
int CNavigationService::CWaypointSimulation::Start(const tq7Api::ILandmarkList& landmarks,
                                                   const tq7Api::IRoutePreferences& preferences,
                                                   tq7Api::INavigationListener* navigationListener,
                                                   tq7Api::IProgressListener* progressListener) {
  if (!m_pOwner) return -1;
  CSceneMgr* scene = Scene();
  if ((scene && scene->GetNavigationSys().IsNavigationActive()) || m_nState != 0) return -10;
  if (m_pRoutes) {
    m_pRoutes->Clear();
  } else {
    m_pRoutes = new tq7ApiImpl::CRouteListImpl();
  }
  if (!m_pRoutes) return -14;
  m_pNavigationListener = navigationListener;
  m_pProgressListener = progressListener;
  // The state must be set before CalculateRoute, which gets this object as its progress listener.
  // A completion arriving in state 0 would just be passed on and would never start the drive.
  m_nState = 1;
  const int32 result = m_pOwner->CalculateRoute(*m_pRoutes, landmarks, preferences, this, 1, false);
  if (result == 0) return 0;
  ClearRoutes();
  m_pNavigationListener = nullptr;
  m_pProgressListener = nullptr;
  m_nState = 0;
  return result;
}

void CNavigationService::CWaypointSimulation::Cancel(bool& notCalculating) {
  notCalculating = m_nState != 1;
  if (m_nState == 1) {
    // The state is still 1 during this call. Should the cancelled calculation report a non-zero
    // code from inside it, NotifyComplete sends -18 and clears the listener; the test after the
    // call then keeps -3 from being sent as well.
    if (m_pOwner) m_pOwner->CancelRouteCalculation(this);
    if (m_pNavigationListener) {
      TCallOut call;
      m_pNavigationListener->NavigationError(-3);
    }
  }
  ClearRoutes();
  m_pNavigationListener = nullptr;
  m_pProgressListener = nullptr;
  m_nState = 0;
}

// In state 2 the start is swallowed, so the application does not hear a second start when the
// fly-over follows the calculation.
void CNavigationService::CWaypointSimulation::NotifyStart(bool value) {
  if ((m_nState == 0 || m_nState == 1) && m_pProgressListener) {
    TCallOut call;
    m_pProgressListener->NotifyStart(value);
  }
}

// Calculation and fly-over each fill half of the scale, meeting at 50: a value of 40 becomes 20 in
// state 1 and 70 in state 2. Halves round away from zero, so 25 in state 1 gives 12.5 and is
// reported as 13.
void CNavigationService::CWaypointSimulation::NotifyProgress(int value) {
  if (!m_pProgressListener) return;
  double percent = 0;
  switch (m_nState) {
    case 0: percent = value; break;
    case 1: percent = value * 0.5; break;
    case 2: percent = value * 0.5 + 50.0; break;
    default: return;
  }
  TCallOut call;
  m_pProgressListener->NotifyProgress(int(std::lround(percent)));
}

void CNavigationService::CWaypointSimulation::NotifyStatusChanged() {
  if (!m_pProgressListener) return;
  TCallOut call;
  m_pProgressListener->NotifyStatusChanged();
}

void CNavigationService::CWaypointSimulation::NotifyComplete(int code, const tq7Api::IString* message) {
  if (m_nState == 2) {
    if (m_pProgressListener) {
      TCallOut call;
      m_pProgressListener->NotifyComplete(code, message);
    }
    // After a success the progress listener stays, and later reports reach it unscaled because the
    // state is 0 from here on.
    if (code != 0) m_pProgressListener = nullptr;
    m_nState = 0;
    return;
  }
  if (m_nState == 0) {
    if (m_pProgressListener) {
      TCallOut call;
      m_pProgressListener->NotifyComplete(code, message);
    }
    return;
  }
  if (m_nState != 1) return;
  // The preset -1 covers a calculation that reports success but leaves no route in the list.
  int32 outcome = code != 0 ? code : -1;
  const tq7Api::IRoute* first = m_pRoutes && m_pRoutes->GetCount() > 0 ? m_pRoutes->GetAt(0) : nullptr;
  if (code == 0 && m_pOwner && first) {
    m_nState = 2;
    // The run holds the route: the list's copy may go.
    const tq7ApiImpl::CRouteImpl route(*static_cast<const tq7ApiImpl::CRouteImpl*>(first));
    // stopRunning must be false: StopSimulation would call Cancel on this same object and wipe its
    // state and listeners in the middle of the start.
    outcome = m_pOwner->StartSimulation(route, m_pNavigationListener, this, false);
    // The service now has the navigation listener, or has dropped it after a failed start.
    // NavigationError(-18) below is therefore sent only when no start was attempted.
    m_pNavigationListener = nullptr;
  }
  ClearRoutes();
  if (outcome == 0) return;
  if (m_pProgressListener) {
    TCallOut call;
    // The message belongs to the calculation, so a failed fly-over start reports its code without
    // it.
    m_pProgressListener->NotifyComplete(outcome, code != 0 ? message : nullptr);
  }
  if (m_pNavigationListener) {
    TCallOut call;
    m_pNavigationListener->NavigationError(-18);
  }
  m_pNavigationListener = nullptr;
  m_pProgressListener = nullptr;
  m_nState = 0;
}
