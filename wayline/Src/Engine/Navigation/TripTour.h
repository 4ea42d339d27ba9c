// The simulated journey along a calculated route: on a 950 ms timer a
// virtual vehicle moves along the route's polyline at road speeds (or a
// fixed speed) scaled by the user's speed factor, and its location (kind 3,
// emulator) takes the normal road into guidance through the navigation
// service. The journey can be paused, resumed, stopped, sped up and made to
// jump ahead; optionally it is written as an NMEA log.
#pragma once
#include <string>
#include <vector>

#include "Engine/Gps/AdvancedLocation.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "Platform/Timers.h"

class CRouteDrawingData;
class CQTMapMgr;
class CSceneMgr;
class GPSLogGenerator;
class CSSWaypoints;

class CTripTour : public tq7PTimer::PTimerObserver {
 public:
  static constexpr float kResetSpeed = 8.333334f;  // 30 km/h
  static constexpr uint32 kTickMs = 950;

  // A point of the walk in map units with the heading (radians) of the
  // step that leaves it.
  struct TPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float heading = 0.0f;
    bool operator==(const TPoint& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const TPoint& o) const { return !(*this == o); }
  };
  // One waypoint of the fly-over's own copy of the route's waypoints.
  struct TWaypoint {
    vec2i point;  // map units
    std::u16string name;
  };

  explicit CTripTour(CSceneMgr* scene);
  CSceneMgr* GetScene() const { return m_pScene; }
  ~CTripTour() override;
  CTripTour(const CTripTour&) = delete;
  CTripTour& operator=(const CTripTour&) = delete;

  bool Init(CRouteDrawingData* route, CQTMapMgr* map, bool immediate);
  // 0, or -10 already running, -15 fewer than two waypoints.
  int32 StartFly(bool fromFirstLeg);
  void BreakFly();
  void StopFly(bool flag);
  void TimerEvent();
  void OnTimer() override { TimerEvent(); }
  void OnWaypointReached(bool failed);
  // -15 for a link behind the vehicle (a larger id).
  int32 SetJump(int32 link, const vec2i& point);
  int32 GetMaxSpeedLevel() const { return 20; }
  int32 GetSpeedLevel() const { return int32(m_fSpeedFactor * 2.0f); }
  bool SetSpeedLevel(int32 level);
  // -1 selects road speeds; other negative values give -15.
  int32 SetFixedSpeed(double metresPerSecond);
  double GetFixedSpeed() const { return m_dFixedSpeed; }
  CRouteDrawingData* GetRouteDrawingData() const { return m_pRoute; }
  // The route's drawing is going: the tour stops using it (a new Init
  // gives it a route again).
  void ForgetRoute(const CRouteDrawingData* route) {
    if (!route || route != m_pRoute) return;
    m_pRoute = nullptr;
    m_bInit = m_bMoving = m_bRunning = false;
  }
  void SetLogEnabled(bool enabled);
  // Guidance's remaining distance to the next waypoint (metres).
  void SetWaypointDistance(int32 metres) { m_nWaypointDistance = metres; }

  const TQ7::TAdvancedLocation& GetLocation() const { return m_location; }
  bool IsRunning() const { return m_bRunning; }
  bool IsMoving() const { return m_bMoving; }
  bool IsPaused() const { return m_bPaused; }
  bool IsEndReached() const { return m_bEndReached; }
  bool IsTimerActive() { return m_timer.IsActive(); }
  int32 GetPathLink() const { return m_nPathLink; }
  float GetSpeed() const { return m_fSpeed; }
  float GetNextSpeed() const { return m_fNextSpeed; }
  float GetCarriedDistance() const { return m_fCarried; }
  const TPoint& GetCurrentPoint() const { return m_current; }

  // The walk's steps (public for the navigation service and tests).
  void UpdatePosition();
  void NextSegment();
  void InterpolateSegment();
  void RecomputeSegmentTime();
  void DoJumping();
  void CheckLogMarker();

  // A header field of the simulation log: characters that would end the
  // line or start or close a sentence (CR, LF, '$', '*') become spaces.
  static std::u16string LogSafe(const std::u16string& text);

 private:
  void ResetLocation();
  void ResetWalk();
  // Speed of the walk: the fixed one when set, else the next link's speed
  // times the speed factor.
  float WalkSpeed() const;
  // The points of path link `link`, or of the first drawn link after it
  // (written back); false only outside the route.
  bool LoadLink(int32& link);
  void WriteLog();
  int32 FirstLink() const;
  uint32 RouteIndex() const;
  // The fly-over's copy taken from the route's waypoint list.
  void LoadWaypoints(const CSSWaypoints& list);

  CSceneMgr* m_pScene;
  bool m_bInit = false;
  CRouteDrawingData* m_pRoute = nullptr;
  CQTMapMgr* m_pMap = nullptr;
  TPoint m_start, m_current, m_end, m_next;
  int32 m_nPathLink = -1;
  bool m_bHaveLink = false;
  std::vector<vec2i> m_linkPoints;  // driving order, map units
  int32 m_nPointIndex = -1;
  float m_fNextDuration = 0.0f;
  float m_fSegmentDuration = 0.0f;
  float m_fSegmentTime = 0.0f;
  float m_fCarried = 0.0f;
  float m_fSpeed = kResetSpeed;
  float m_fNextSpeed = kResetSpeed;
  double m_dFixedSpeed = -1.0;
  bool m_bRunning = false;
  bool m_bMoving = false;
  bool m_bPaused = false;
  bool m_bSegmentDone = false;
  bool m_bEndReached = false;
  TQ7::TAdvancedLocation m_location;
  int64 m_nLastTick = 0;  // ms
  bool m_bHaveWaypoints = false;
  std::vector<TWaypoint> m_waypoints;
  int32 m_nLeg = 0;
  float m_fSpeedFactor = 1.0f;
  tq7PEmulTimer m_timer;
  int32 m_nWaypointDistance = 0x7FFFFFFF;
  bool m_bStoppedAtWaypoint = false;
  GPSLogGenerator* m_pLog = nullptr;
  bool m_bLogEnabled = false;
  int32 m_nJumpLink = -1;
  vec2i m_jumpPoint{0x7FFFFFFF, 0x7FFFFFFF};
};
