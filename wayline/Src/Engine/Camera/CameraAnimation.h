// Timed camera moves: a builder turns a requested change of view into up to
// 40 keyframes (eye position in map units, orientation quaternion, time in
// ms), and Step plays them back by elapsed time with a guaranteed minimum
// number of frames. Angle triples are (tilt, heading, roll) in radians.
#pragma once
#include "Platform/Imaging/Matrix.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Time.h"

// A planar cardinal spline (x longitude, y latitude in map units) whose first
// and last control points are end tangent slots.
struct TCameraSpline {
  vec2d* points = nullptr;
  int32 count = 0;
  double* lengths = nullptr;
  double tension = 0.5;
  float xScale = 1.0f;

  ~TCameraSpline() { Free(); }
  void Free();
  bool Allocate(int32 n);
  bool ComputeLengths();
  void SetEndTangents(const vec2d& startDir, const vec2d& endDir);
  int32 Evaluate(double u, vec2d& out) const;
};

class CCameraAnimation : public tq7Alloc {
 public:
  enum { kMaxKeyframes = 40 };
  enum { kFlagCurved = 16, kFlagKeepPath = 32, kFlagFlyOver = 64 };

  struct TKeyframe {
    vec3d position;
    vec4 orientation;
    int32 time;
  };

  CCameraAnimation();
  ~CCameraAnimation();
  CCameraAnimation(const CCameraAnimation&) = delete;
  CCameraAnimation& operator=(const CCameraAnimation&) = delete;

  // Tuning, set before every build.
  int32 m_iTag = 7;
  int32 m_iEasing = 0;
  uint32 m_uFlags = 0;
  float m_fHeightThreshold;
  int32 m_iKeyframes = 2;
  int32 m_iMinFrames = 0;
  uint32 m_uMinDuration = 0, m_uMaxDuration = 0;
  void SetLongitudeScale(float s) { m_fLonScale = s; m_fInvLonScale = s != 0 ? 1 / s : 1; }

  void Start();
  void Reset();
  bool IsRunning() const { return m_watch.IsRunning(); }
  // A pause: a duration without keyframes.
  void SetPause(uint32 durationMs);

  bool BuildFlight(const vec3d& from, const vec3d& fromAngles, const vec3d& fromDir, const vec3d& to,
                   const vec3d& toAngles, const vec3d& toDir);
  bool BuildFlyTo(const vec3d& from, const vec3d& fromAngles, const vec3d& to, const vec3d& toAngles);
  bool BuildDescendingFlight(const vec3d& from, const vec3d& fromAngles, const vec3d& to, const vec3d& toAngles);
  bool BuildMove(const vec3d& from, const vec3d& to, const vec3d& fromAngles, const vec3d& toAngles);
  bool BuildOrbit(const vec3d& eye, const vec3d& angles, double angle, bool decelerating);
  bool BuildTiltAndTurn(const vec3d& eye, const vec3d& angles, double targetTilt, double targetHeading);
  bool BuildFling(const vec3d& start, const float* direction, const vec3d& angles, double speed, double accel,
                  double jerk);
  bool BuildRouteFlyOver(const vec2d* route, int32 count, double length, double startHeight, double endHeight,
                         const vec3d& startAngles, const vec3d& endAngles);
  bool ResampleRoute(const vec2d* route, int32 count, vec2d* out, int32 outCount, double length, bool forceSimple);

  bool Step(double* position, vec4& orientation, bool& finished, float xScale, bool finishNow);
  int32 GetProgressPercent() const;
  float GetProgress() const;

  int32 GetKeyframeCount() const { return m_iBuilt; }
  uint32 GetDuration() const { return m_uDuration; }
  const TKeyframe& GetKeyframe(int32 i) const { return m_pKeys[i]; }
  int32 GetFramesShown() const { return m_iFramesShown; }
  // The camera orientation of an angle triple (roll about z, then tilt about
  // x, then heading about y).
  static void OrientationOf(const vec3d& angles, vec4& out);
  // Keyframe parameters 0..1 of the easing for n keyframes.
  void Spacing(int32 n, double fromHeight, double toHeight, double* t) const;
  static uint32 FlightDuration(double angleDistance, double distance, uint32 mn, uint32 mx);

 private:
  bool Prepare();
  bool ReserveKeyframes(uint32 count);
  void Finish(int32 built, uint32 duration);
  int32 Keys() const;
  void FlyOverView(const vec3d& lerped, const vec4& q, float xScale, double* position, vec4& orientation) const;

  TKeyframe* m_pKeys = nullptr;
  uint32 m_uCapacity = 0;
  bool m_bAllocFailed = false;
  TCameraSpline m_tPath, m_tLook;
  bool m_bReady = false;
  int32 m_iBuilt = 0;
  uint32 m_uDuration = 0;
  tq7PChronometer m_watch;
  int32 m_iSegment = 0;
  int32 m_iLastTime = 0;
  int32 m_iFramesShown = 0;
  float m_fLonScale = 1.0f, m_fInvLonScale = 1.0f;
};
