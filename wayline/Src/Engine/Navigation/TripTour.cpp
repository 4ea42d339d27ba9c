/*
 * Simulates a drive along a calculated route: each timer tick moves a point along the drawn links
 * and publishes it as a location fix to the navigation service. StartFly loads the waypoints and
 * starts the timer; until Init hands over the route data, TimerEvent reports the current leg's
 * starting waypoint as a standing position. After Init the tick runs UpdatePosition, which obtains
 * points from NextSegment and places the position between two of them by elapsed wall-clock time
 * in InterpolateSegment. Links are walked by descending index, so link 0 is the destination. Speed
 * changes and jumps rescale the running segment through RecomputeSegmentTime.
 */
#include "Engine/Navigation/TripTour.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/Navigation/GPSLogGenerator.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

namespace {
// One km/h in m/s (1 / 3.6): a link speed of 50 km/h becomes about 13.89 m/s.
constexpr float kKmhToMs = 0.2777778f;
constexpr float kMinRoadSpeed = 1.388889f;  // 5 km/h
constexpr double kRadToDeg = 57.29577951308232;

// Milliseconds for measuring the time between ticks; location fixes carry the microseconds of
// NowUs instead.
int64 NowMs() {
  tq7PTime t;
  t.SetNowUTC();
  return t.GetValue() / 1000;
}
int64 NowUs() {
  tq7PTime t;
  t.SetNowUTC();
  return t.GetValue();
}
}  // namespace

CTripTour::CTripTour(CSceneMgr* scene) : m_pScene(scene) {
  m_timer.AddObserver(this, 0);
  ResetLocation();
}

// The timer is stopped and unhooked before the log goes, because a tick may write to the log.
CTripTour::~CTripTour() {
  m_timer.Stop();
  m_timer.RemoveObserver(this);
  delete m_pLog;
}

// Puts the location in the state of having no fix: coordinates at FLT_MAX and fixValid 0.
// TimerEvent sets fixValid to 1 once it has real coordinates to report.
void CTripTour::ResetLocation() {
  TQ7::TAdvancedLocation& l = m_location;
  l = TQ7::TAdvancedLocation();
  l.latitude = l.longitude = double(FLT_MAX);
  l.altitude = FLT_MAX;
  l.deviceTime = l.fixTime = NowUs();
  l.satellites = 32;
  l.speed = kResetSpeed;
  l.speedValid = 1;
  l.headingValid = 1;
  l.locationKind = 3;
  l.fixQuality = 3;
  l.fixValid = 0;
  l.heading = 0.0f;
  l.accuracy = 1.0f;
}

// Index of the link where driving begins. The walk counts down to 0, so this is the array's last
// entry: 8 links give 7. An empty or absent array gives -1.
int32 CTripTour::FirstLink() const {
  IRouteSource* source = m_pRoute ? m_pRoute->GetSource() : nullptr;
  CPathLinkArray* links = source ? source->GetPathLinkArray() : nullptr;
  return links ? int32(links->size()) - 1 : -1;
}

uint32 CTripTour::RouteIndex() const { return m_pScene ? m_pScene->GetNavigationSys().GetRouteIndex() : 0; }

// Returns the walk to its state before the first segment. No link together with point index -1 is
// what NextSegment and UpdatePosition recognise as a fresh walk, so the two must be reset
// together. Deleting the log makes the next WriteLog open a new file. Waypoints and leg number are
// kept.
void CTripTour::ResetWalk() {
  m_bInit = false;
  m_bMoving = false;
  m_fSpeed = m_fNextSpeed = kResetSpeed;
  m_nPathLink = -1;
  m_bHaveLink = false;
  m_linkPoints.clear();
  m_nPointIndex = -1;
  delete m_pLog;
  m_pLog = nullptr;
}

// Replaces the private copy of the waypoints, so that ticks need not go back to the service's
// list. A null name becomes an empty string, as std::u16string cannot be built from a null
// pointer.
void CTripTour::LoadWaypoints(const CSSWaypoints& list) {
  m_waypoints.clear();
  for (int32 i = 0; i < list.GetCount(); ++i) {
    const TWayPoint* w = list.GetWaypoint(i);
    const wchar* name = w->GetText(0).GetString();
    m_waypoints.push_back(TWaypoint{w->GetPosition(), std::u16string(name ? name : u"")});
  }
  m_bHaveWaypoints = true;
}

// Begins the walk on a route. With immediate set, the waypoints already loaded are kept and the
// service's list is not consulted; otherwise that list must exist and hold at least one entry.
bool CTripTour::Init(CRouteDrawingData* route, CQTMapMgr* map, bool immediate) {
  ResetWalk();
  if (!route) {
    TQ7_ASSERT_TEXT(false, "NULL != m_pRoutDData");
    TQ7_LOG(TQ7_LOG_ERROR, "Pointer to the route data is invalid!");
    return false;
  }
  m_pRoute = route;
  m_pMap = map;
  m_nPathLink = FirstLink();
  m_bMoving = true;
  m_bRunning = false;
  m_bInit = true;
  // The largest distance keeps TimerEvent from snapping to a waypoint until a real distance is
  // set.
  m_nWaypointDistance = 0x7FFFFFFF;
  CNavigationService* service = m_pScene ? m_pScene->GetNavigationService() : nullptr;
  if (!immediate) {
    CSSWaypoints* list = service ? service->GetRouteWaypointList(RouteIndex()) : nullptr;
    if (!list || list->GetCount() == 0) {
      TQ7_LOG(TQ7_LOG_ERROR, "Init failed!");
      return false;
    }
    LoadWaypoints(*list);
  }
  // The marker is checked before the first tick, so that the first position can already be logged.
  // Calling TimerEvent directly publishes that position without waiting for the timer.
  CheckLogMarker();
  TimerEvent();
  return true;
}

// Resumes a paused drive or starts a new one. Returns 0, -10 when a drive is already under way and
// not paused, or -15 when the service's list has fewer than two waypoints, which leaves no leg to
// drive.
int32 CTripTour::StartFly(bool fromFirstLeg) {
  if (!m_bPaused && (m_bRunning || m_bMoving)) return -10;
  CNavigationSys* nav = m_pScene ? &m_pScene->GetNavigationSys() : nullptr;
  if (nav) nav->ResetMatcher(m_bPaused ? 1 : 0, false);
  if (m_bPaused) {
    m_bMoving = true;
    m_bPaused = false;
    if (m_pScene) m_pScene->SetRedrawFlags(3);
    TQ7_LOG(TQ7_LOG_ERROR, "Simulation resumed!");
  } else {
    m_bSegmentDone = false;
    m_bEndReached = false;
    m_fSegmentTime = 0.0f;
    m_fSpeed = m_fNextSpeed = kResetSpeed;
    CNavigationService* service = m_pScene ? m_pScene->GetNavigationService() : nullptr;
    if (CSSWaypoints* list = service ? service->GetRouteWaypointList(RouteIndex()) : nullptr) {
      if (list->GetCount() < 2) return -15;
      LoadWaypoints(*list);
      const float h = service->GetRouteStartHeading(RouteIndex());
      // Degrees to radians, limited to one full turn: 90 becomes about 1.571, while -5 becomes 0
      // and 400 becomes 2π.
      m_next.heading = h < 0.0f ? 0.0f : h > 360.0f ? 6.2831855f : h * 0.017453292f;
      if (fromFirstLeg) service->ResetWaypointList(RouteIndex());
    }
    if (nav) {
      nav->SetNavigationActive(true);
      nav->ResetEngineMatching(1);
    }
    ResetLocation();
    // Neither initialised nor moving: ticks report the first waypoint at speed 0 until Init
    // supplies the route.
    m_bInit = false;
    m_bMoving = false;
    m_nLeg = 0;
    m_bRunning = true;
    TQ7_LOG(TQ7_LOG_VERBOSE, "Simulation started!");
  }
  m_timer.Start(kTickMs, 0, 0);
  // Restarting the clock here keeps the length of a pause from counting as driving time in
  // InterpolateSegment.
  m_nLastTick = NowMs();
  return 0;
}

// Pauses without stopping the timer; TimerEvent returns early while the flag is set. Link, point
// and segment time stay as they are, so StartFly can continue from the same place.
void CTripTour::BreakFly() {
  m_bMoving = false;
  m_bPaused = true;
  if (m_pScene) m_pScene->GetNavigationSys().ResetMatcher(1, false);
  m_location.speed = 0.0f;
  m_location.speedValid = 1;
  TQ7_LOG(TQ7_LOG_VERBOSE, "Simulation paused!");
}

// Ends the drive and puts the walk back on its first link. The timer stops before the log is
// deleted, and the location is reset before the matcher and the service are told of the end.
void CTripTour::StopFly(bool flag) {
  (void)flag;
  m_bRunning = m_bMoving = m_bPaused = false;
  CNavigationService* service = m_pScene ? m_pScene->GetNavigationService() : nullptr;
  if (service && service->IsRouteBeingCalculated(RouteIndex())) service->StopRouteCalculation(RouteIndex());
  m_nPathLink = FirstLink();
  CNavigationSys* nav = m_pScene ? &m_pScene->GetNavigationSys() : nullptr;
  if (nav) nav->HideNavigationArrow();
  if (m_pScene) m_pScene->SetRedrawFlags(3);
  m_bHaveLink = false;
  m_linkPoints.clear();
  m_nPointIndex = -1;
  m_timer.Stop();
  delete m_pLog;  // flushes
  m_pLog = nullptr;
  ResetLocation();
  if (nav) nav->ResetMatcher(0, true);
  if (service) service->OnSimulationStopped();
  if (nav) {
    nav->SetRoutingObj(nullptr, CNavigationSys::kNoRoute, nullptr, 0xFFFFFFFFu);
    nav->ResetEngineMatching(1);
    nav->SetNavigationActive(false);
  }
  CEngine* engine = m_pScene ? m_pScene->GetEngine() : nullptr;
  if (engine) engine->GetSensorSys().SensorDataUpdate();
  TQ7_LOG(TQ7_LOG_VERBOSE, "Simulation stoped!");
}

// Moves on to the next leg, or stops after the last one. Three waypoints make two legs: the first
// arrival gives leg 1 and the drive goes on, the second gives leg 2 and ends it.
void CTripTour::OnWaypointReached(bool failed) {
  if (failed) {
    StopFly(false);
    return;
  }
  ++m_nLeg;
  m_bStoppedAtWaypoint = false;
  if (m_nLeg >= int32(m_waypoints.size()) - 1) StopFly(false);
}

// Stores a jump request that the next UpdatePosition carries out. Links ahead have lower indexes,
// so from link 7 the targets 0 to 7 are accepted and 8 is refused. The unsigned comparison also
// refuses -1 there, since it turns into a huge number.
int32 CTripTour::SetJump(int32 link, const vec2i& point) {
  if (uint32(link) > uint32(m_nPathLink)) return -15;
  m_nJumpLink = link;
  m_jumpPoint = point;
  return 0;
}

// Half a step per level: level 2 drives at the link's speed, level 4 at double. Level 0 gets a
// tiny factor instead of zero, because UpdatePosition and RecomputeSegmentTime do nothing at speed
// 0.
bool CTripTour::SetSpeedLevel(int32 level) {
  m_fSpeedFactor = float(level) * 0.5f;
  if (m_fSpeedFactor < 0.00001f) m_fSpeedFactor = 0.00001f;
  RecomputeSegmentTime();
  if (m_fSpeedFactor >= 0.5f) m_fNextDuration = m_fSegmentDuration;
  return true;
}

// Sets a speed in m/s that replaces the link speeds, or returns to them with -1. Other negative
// values give -15 and values above 1000 are cut to 1000. Zero becomes 0.0001, so that the segment
// duration, a division by the speed, stays finite.
int32 CTripTour::SetFixedSpeed(double v) {
  if (v < 0.0 && v != -1.0) return -15;
  if (v > 1000.0) v = 1000.0;
  if (v == 0.0) v = 0.0001;
  m_dFixedSpeed = v;
  RecomputeSegmentTime();
  return 0;
}

void CTripTour::SetLogEnabled(bool enabled) {
  m_bLogEnabled = enabled;
  CheckLogMarker();
}

// The marker file's presence alone turns logging on, even right after SetLogEnabled(false). A size
// of all ones means that there is no such file.
void CTripTour::CheckLogMarker() {
  if (m_bLogEnabled) return;
  tq7PWString marker;
  tq7PSystem::GetAppResBasePath(marker, tq7PSystem::ertRootA, false);
  marker.Append(u"gengpslog.txt");
  if (tq7PFiles::GetFileSize(marker.GetString()) != ~uint64(0)) m_bLogEnabled = true;
}

// The speed factor applies only to link speeds; a fixed speed is used as it stands.
float CTripTour::WalkSpeed() const {
  if (m_dFixedSpeed >= 0.0) return float(m_dFixedSpeed);
  return m_fNextSpeed * m_fSpeedFactor;
}

// Reads the points of a link into m_linkPoints and moves the caller's index to the link actually
// found. On false the old points are untouched. True can still come with an empty list when the
// link has no geometry, so callers check the size too.
bool CTripTour::LoadLink(int32& link) {
  IRouteSource* source = m_pRoute ? m_pRoute->GetSource() : nullptr;
  CPathLinkArray* links = source ? source->GetPathLinkArray() : nullptr;
  if (!links || link < 0 || link >= int32(links->size())) return false;
  m_linkPoints.clear();
  // The route data's forward simulation link: the first drawn link with a
  // length from `link` on, cut at the waypoints as the route is drawn, in
  // driving order.
  uint32 index = uint32(link) + 1;
  const CRouteLink* l = m_pRoute->GetForwardSimulationLink(index);
  link = int32(index);
  const CLink* g = l ? l->m_pGeometry : nullptr;
  if (!g) return true;
  // spline points come in 1/32 map units
  const int32 shift = (l->m_nFlags & kRL_Spline) ? 5 : 0;
  for (uint32 i = 0; i < g->GetNumPoints(); ++i) {
    const vec2i& p = g->GetPoints()[i];
    m_linkPoints.push_back(vec2i(p.x >> shift, p.y >> shift));
  }
  return true;
}

// Writes the walk's current point to m_next, with the heading and duration of the step that leaves
// it, then advances the point index. Two calls are therefore needed for a segment: the first
// yields its start and duration, the second its end and already the duration of the step after it.
void CTripTour::NextSegment() {
  TQ7_ASSERT_TEXT(m_bInit, "m_bInit");
  IRouteSource* source = m_pRoute ? m_pRoute->GetSource() : nullptr;
  CPathLinkArray* links = source ? source->GetPathLinkArray() : nullptr;
  const bool atDestination = m_nPathLink == 0;
  // On a link's last point the walk goes straight to the next link's first point, so a joint is
  // not delivered twice. Only link 0 has its last point delivered, as the destination.
  const bool exhausted = !m_bHaveLink || m_nPointIndex + 1 >= int32(m_linkPoints.size());
  if (!m_bHaveLink && m_nPointIndex < 0 && m_nPathLink >= 0) {
    // The walk begins on its current link (or the first one drawn after it).
    int32 link = m_nPathLink;
    m_bHaveLink = LoadLink(link) && !m_linkPoints.empty();
    if (m_bHaveLink) m_nPathLink = link;
    m_nPointIndex = 0;
  } else if (!atDestination && exhausted) {
    // The next link with two points or more (one point only as the last).
    m_bHaveLink = false;
    for (int32 k = m_nPathLink - 1; k >= 0; --k) {
      // LoadLink may lower k past links that are not drawn, and the loop then continues from the
      // index it found.
      if (!LoadLink(k)) break;
      if (m_linkPoints.size() >= 2 || (m_linkPoints.size() == 1 && k == 0)) {
        m_nPathLink = k;
        m_bHaveLink = true;
        break;
      }
    }
    if (m_bHaveLink) m_nPointIndex = 0;
  }
  // The speed is read once per link, on its first point. Route type 2 keeps low link speeds, while
  // other types are raised to at least 5 km/h.
  if (m_bHaveLink && (m_nPointIndex == 0)) {
    const TLinkPathData& r = (*links)[uint32(m_nPathLink)];
    CNavigationService* service = m_pScene ? m_pScene->GetNavigationService() : nullptr;
    if (service && service->GetRouteType(RouteIndex()) == 2) {
      m_fNextSpeed = float(r.m_nLinkSpeed) * 0.2777777910232544f;
    } else {
      m_fNextSpeed = float(r.m_nLinkSpeed) * kKmhToMs;
      if (m_fNextSpeed < kMinRoadSpeed) m_fNextSpeed = kMinRoadSpeed;
    }
  }
  if (!m_bHaveLink) {
    m_fNextDuration = m_fSegmentDuration = 0.0f;
    m_fCarried = 0.0f;
    if (!m_bStoppedAtWaypoint) m_bEndReached = true;
    return;
  }
  const int32 n = int32(m_linkPoints.size());
  const vec2i& p = m_linkPoints[uint32(m_nPointIndex)];
  m_next.x = float(p.x);
  m_next.y = float(p.y);
  m_next.z = 0.0f;
  if (m_nPathLink == 0 && m_nPointIndex + 1 >= n) {
    if (!m_bStoppedAtWaypoint) m_bEndReached = true;
    return;
  }
  if (m_nPointIndex + 1 >= n) {
    // The last point of a link whose successor could not be read.
    m_bEndReached = !m_bStoppedAtWaypoint;
    return;
  }
  const vec2i& q = m_linkPoints[uint32(m_nPointIndex + 1)];
  // The step on the ground: the route map's scale factors.
  const vec2i step = m_pRoute->GetScaledStep(p, q);
  float dx = float(step.x), dy = float(step.y);
  const bool zero = dx == 0.0f && dy == 0.0f;
  // Two equal points count as a step of length 1, and the previous heading is kept because such a
  // step has no direction.
  if (zero) dy = 1.0f;
  const float length = std::trunc(std::sqrt(dx * dx + dy * dy));
  const float v = WalkSpeed();
  m_fNextDuration = v > 0.0f ? length / v : 0.0f;
  if (!zero) {
    const float norm = std::sqrt(dx * dx + dy * dy);
    // With x before y, atan2 gives a compass heading: 0 is north and the angle grows clockwise. A
    // step due west gives -π/2, which the next line turns into 3π/2, or 270 degrees.
    float h = std::atan2(dx / norm, dy / norm);
    if (h < 0.0f) h += 6.283185307179586f;
    m_next.heading = h;
  }
  ++m_nPointIndex;
}

// Places the position for the time reached so far, then adds the time since the last tick for the
// following call. The published position thus trails the clock by one tick.
void CTripTour::InterpolateSegment() {
  if (m_bSegmentDone) return;
  if (m_fCarried == 0.0f && m_fSegmentTime >= m_fSegmentDuration) {
    m_bSegmentDone = true;
    m_current = m_end;
    // The end point's own heading belongs to the step after it, so the start's heading holds for
    // the whole segment.
    m_current.heading = m_start.heading;
    return;
  }
  if (!(m_fSegmentDuration > 0.0f)) TQ7_ASSERT_TEXT(false, "m_fTotalSegTime > 0");
  const float ratio = m_fSegmentDuration > 0.0f ? m_fSegmentTime / m_fSegmentDuration : 1.0f;
  if (ratio > 1.0f) TQ7_ASSERT_TEXT(false, "fSegRatio <= 1.f");
  if (ratio <= 0.0f) {
    m_current = m_start;
  } else if (ratio >= 1.0f) {
    m_current = m_end;
  } else {
    m_current.x = m_start.x + (m_end.x - m_start.x) * ratio;
    m_current.y = m_start.y + (m_end.y - m_start.y) * ratio;
    m_current.z = m_start.z + (m_end.z - m_start.z) * ratio;
  }
  m_current.heading = m_start.heading;
  const float t = m_fSegmentTime + float(NowMs() - m_nLastTick) / 1000.0f;
  if (t >= m_fSegmentDuration) {
    // Time beyond the segment's end is kept as distance, since the following segments may have
    // other speeds. At 10 m/s, with 5.3 s reached in a 5 s segment, 3 m are carried over.
    const float c = WalkSpeed() * (t - m_fSegmentDuration);
    m_fCarried = c < 0.0f ? 0.0f : c;
    if (m_bEndReached) {
      // There is no road left to carry distance into. The time rests at the segment's end, and the
      // next call sets the position exactly on the end point.
      m_fCarried = 0.0f;
      m_fSegmentTime = m_fSegmentDuration;
      return;
    }
    m_bSegmentDone = true;
  }
  m_fSegmentTime = t;
}

// Advances the walk by one tick: it first carries out a pending jump, then starts the first
// segment, replaces a finished one, or just moves within the running one.
void CTripTour::UpdatePosition() {
  const float v = WalkSpeed();
  if (v == 0.0f) return;
  if (m_nJumpLink != -1) DoJumping();
  if (!m_bHaveLink && m_nPointIndex < 0) {
    // The first segment of the walk.
    m_nLastTick = NowMs() - 1000;
    NextSegment();
    m_start = m_next;
    m_fSegmentDuration = m_fNextDuration;
    m_fSegmentTime = 0.0f;
  } else if (m_bSegmentDone) {
    m_fSegmentDuration = m_fNextDuration;
    float length = m_fNextDuration * v;
    bool first = true;
    // Skips segments shorter than the carried distance. With 7 m carried and steps of 4 m and 5 m,
    // the first is passed, 3 m remain, and the walk starts 3 m into the second.
    while ((first ? m_fCarried > length : m_fCarried >= length) && !m_bEndReached && !m_bStoppedAtWaypoint) {
      m_fCarried -= length;
      NextSegment();
      m_end = m_next;
      m_fSegmentDuration = m_fNextDuration;
      length = m_fNextDuration * v;
      first = false;
    }
    m_start = m_end;
    m_fSegmentTime = v > 0.0f ? m_fCarried / v : 0.0f;
    m_fCarried = 0.0f;
    if (!m_bEndReached && m_fSegmentTime > m_fSegmentDuration)
      TQ7_ASSERT_TEXT(false, "m_fCurrentSegTime <= m_fTotalSegTime");
    if (m_fSegmentTime > m_fSegmentDuration) m_fSegmentTime = m_fSegmentDuration;
  } else {
    InterpolateSegment();
    m_nLastTick = NowMs();
    return;
  }
  // Taken before the second NextSegment, which may already have moved to another link and its
  // speed.
  m_fSpeed = m_fNextSpeed;
  NextSegment();
  m_end = m_next;
  // A segment without duration or extent is marked done at once, so the next tick goes on to the
  // following one instead of dividing by zero.
  if (m_fSegmentDuration > 0.0f && m_end != m_start) {
    m_bSegmentDone = false;
  } else {
    m_bSegmentDone = true;
    m_current = m_end;
    m_current.heading = m_start.heading;
  }
  InterpolateSegment();
  m_nLastTick = NowMs();
}

// Fits the running segment to a new speed or position while keeping the share already driven. On a
// 100 m segment with 40 m done, a change from 10 to 5 m/s turns 4 s of 10 s into 8 s of 20 s, so
// the position does not leap.
void CTripTour::RecomputeSegmentTime() {
  if (!m_pRoute) return;
  const float v = WalkSpeed();
  if (v == 0.0f) return;
  const vec2i step = m_pRoute->GetScaledStep(vec2i(int32(std::lround(m_start.x)), int32(std::lround(m_start.y))),
                                             vec2i(int32(std::lround(m_end.x)), int32(std::lround(m_end.y))));
  const float dx = m_end.x - m_start.x, dy = m_end.y - m_start.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  m_fSegmentDuration = std::sqrt(float(step.x) * float(step.x) + float(step.y) * float(step.y)) / v;
  const float cx = m_current.x - m_start.x, cy = m_current.y - m_start.y;
  const float done = length > 0.0f ? std::sqrt(cx * cx + cy * cy) / length : 0.0f;
  m_fSegmentTime = m_fSegmentDuration * (done < 1.0f ? done : 1.0f);
}

void CTripTour::DoJumping() {
  TQ7_LOG(TQ7_LOG_DEBUG, "CTripTour::UpdateFly(): jump m_nJumpPathLinkID = %d, m_nPathLinkID = %d", m_nJumpLink,
          m_nPathLink);
  // Checked again here because the walk may have passed the target link since SetJump accepted it.
  if (uint32(m_nJumpLink) <= uint32(m_nPathLink)) {
    // The target link's point nearest to the jump point.
    std::vector<vec2i> saved;
    // LoadLink overwrites the points, so the current link's points are set aside and put back if
    // the jump is refused.
    saved.swap(m_linkPoints);
    int32 target = 0;
    int32 jumpLink = m_nJumpLink;
    bool found = LoadLink(jumpLink);
    if (found && !m_linkPoints.empty()) {
      double best = DBL_MAX;
      for (uint32 i = 0; i < m_linkPoints.size(); ++i) {
        const double dx = double(m_linkPoints[i].x) - m_jumpPoint.x, dy = double(m_linkPoints[i].y) - m_jumpPoint.y;
        const double d = dx * dx + dy * dy;
        if (d < best) {
          best = d;
          target = int32(i);
        }
      }
    }
    // Jumps go forward only: to a link with a lower index, or on the same link to a point beyond
    // the current one.
    if (found && (jumpLink < m_nPathLink || target > m_nPointIndex)) {
      m_nPathLink = jumpLink;
      m_bHaveLink = !m_linkPoints.empty();
      m_nPointIndex = target;
      TPoint p;
      if (m_bHaveLink) {
        p.x = float(m_linkPoints[uint32(target)].x);
        p.y = float(m_linkPoints[uint32(target)].y);
      }
      m_start = m_end = m_current = m_next = p;
      ResetLocation();
      if (m_pScene) m_pScene->GetNavigationSys().ResetMatching();
      m_nLastTick = NowMs() - 1000;
      NextSegment();
      m_start = m_next;
      m_fSegmentDuration = m_fNextDuration;
      m_fSegmentTime = 0.0f;
      m_fSpeed = m_fNextSpeed;
      NextSegment();
      m_end = m_next;
      m_bSegmentDone = !(m_fSegmentDuration > 0.0f && m_end != m_start);
      if (m_bHaveLink) {
        // The walk restarts at the nearest link point, but the position is set to the requested
        // point; RecomputeSegmentTime then derives the matching segment time from its distance to
        // the start.
        m_current = TPoint();
        m_current.x = float(m_jumpPoint.x);
        m_current.y = float(m_jumpPoint.y);
        m_current.heading = m_start.heading;
        RecomputeSegmentTime();
      }
    } else {
      m_linkPoints.swap(saved);
    }
  }
  // The request is cleared whether or not it was carried out, so it is not tried again on later
  // ticks.
  m_nJumpLink = -1;
  m_jumpPoint = vec2i(0x7FFFFFFF, 0x7FFFFFFF);
}

// In NMEA logs '$' opens a sentence, '*' precedes its checksum and a line break ends it, so names
// must not contain them. "A*B" becomes "A B".
std::u16string CTripTour::LogSafe(const std::u16string& text) {
  std::u16string out = text;
  for (char16_t& c : out)
    if (c == u'\r' || c == u'\n' || c == u'$' || c == u'*') c = u' ';
  return out;
}

// Creates the log at the first position to be written, then adds a GGA and an RMC sentence for
// each call. If Init fails, the generator is dropped, so the next call tries again.
void CTripTour::WriteLog() {
  const tq7PTime now(NowUs());
  if (!m_pLog) {
    tq7PWString name;
    GPSLogGenerator::MakeLogFileName(name, u"TripTour_");
    m_pLog = new GPSLogGenerator(name, 300);
    if (!m_pLog->Init()) {
      TQ7_LOG(TQ7_LOG_ERROR, "Failed to initialize GPSLogGenerator!");
      delete m_pLog;
      m_pLog = nullptr;
      return;
    }
    const std::u16string start = LogSafe(m_waypoints.empty() ? u"" : m_waypoints.front().name);
    const std::u16string end = LogSafe(m_waypoints.empty() ? u"" : m_waypoints.back().name);
    // The header names the country of the country table's first row.
    const char* row = CountryNameFromIndex(0);
    const std::u16string country = LogSafe(std::u16string(row, row + strlen(row)));
    if (!m_pLog->AddHeader(now, country.c_str(), start.c_str(), end.c_str())) {
      TQ7_LOG(TQ7_LOG_ERROR, "Failed to add header to log file!");
      return;
    }
  }
  if (!m_pLog->AddGPGGA(now, m_location)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Failed to add GPGGA sentence to file!");
    return;
  }
  if (!m_pLog->AddGPRMC(now, m_location)) TQ7_LOG(TQ7_LOG_ERROR, "Failed to add GPRMC sentence to file!");
}

// The timer's tick, also called directly by Init. While the route is being calculated it returns
// before anything moves, so the position holds still.
void CTripTour::TimerEvent() {
  if (m_bPaused) {
    m_location.speed = 0.0f;
    m_location.speedValid = 1;
    return;
  }
  CNavigationService* service = m_pScene ? m_pScene->GetNavigationService() : nullptr;
  if (service && service->IsRouteBeingCalculated(RouteIndex())) return;
  if (m_bInit && m_bMoving) {
    UpdatePosition();
    float x = m_current.x, y = m_current.y;
    const float v = m_bStoppedAtWaypoint ? 0.0f : WalkSpeed();
    m_location.fixQuality = 3;
    // Close to a waypoint, when the distance is no greater than the speed's number (12 against
    // 13.9), the fix is put exactly on the leg's end waypoint and marked with quality 1 instead of
    // 3.
    if (float(m_nWaypointDistance) <= v && !m_waypoints.empty()) {
      const uint32 leg = uint32(m_nLeg) + 1 < m_waypoints.size() ? uint32(m_nLeg) + 1 : uint32(m_nLeg);
      if (leg < m_waypoints.size()) {
        x = float(m_waypoints[leg].point.x);
        y = float(m_waypoints[leg].point.y);
        m_location.fixQuality = 1;
      }
    }
    // Map units are 1/100000 degree, with y as latitude: 5250000 becomes 52.5.
    m_location.latitude = double(y) / 100000.0;
    m_location.longitude = double(x) / 100000.0;
    m_location.altitude = m_current.z;
    m_location.heading = float(double(m_current.heading) * kRadToDeg);
    m_location.headingValid = 1;
    m_location.fixValid = 1;
    m_location.deviceTime = m_location.fixTime = NowUs();
    m_location.speed = v;
    m_location.speedValid = 1;
    if (m_bLogEnabled) WriteLog();
  } else if (!m_bInit) {
    // Before Init the fix stands on the waypoint where the current leg starts, with speed 0 and no
    // valid heading.
    if (m_nLeg < int32(m_waypoints.size())) {
      const vec2i& p = m_waypoints[uint32(m_nLeg)].point;
      m_location.latitude = double(p.y) / 100000.0;
      m_location.longitude = double(p.x) / 100000.0;
      m_location.altitude = 0.0f;
      m_location.heading = 0.0f;
      m_location.headingValid = 0;
      m_location.fixValid = 1;
      m_location.deviceTime = m_location.fixTime = NowUs();
      m_location.speed = 0.0f;
      m_location.speedValid = 1;
    } else {
      TQ7_LOG(TQ7_LOG_ERROR, "Invalid local waypoints model");
    }
  }
  if (service) service->simulatedLocation = m_location;
}
