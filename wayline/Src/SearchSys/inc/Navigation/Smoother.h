// Stand-in of the position smoother, in its own place: the calls the
// guidance engine makes, with the least behaviour. ProcessPosition hands
// the input back unmatched-but-accepted; tests set its answers.
#pragma once
#include "Engine/Gps/AdvancedLocation.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class tq7GpsAndNav;

// The follow-car information the smoother computes for the camera.
struct TFollowCar {
  uint8 nLookAheadKind = 0;  // 0 seconds, otherwise metres
  double dLookAhead = 0.0, dMinimum = 0.0, dMaximum = 0.0, dOffset = 0.0;
  vec2d ptPosition = {2147483647.0, 2147483647.0};
  double dHeading = 0.0, dOutputHeading = 0.0, dSpeed = 0.0, dAcceleration = 0.0;
};

class CSmoother : public tq7Alloc {
 public:
  void SetGpsAndNav(tq7GpsAndNav* engine) { m_pEngine = engine; }
  tq7GpsAndNav* GetGpsAndNav() const { return m_pEngine; }
  // The matched answer; output receives the input.
  int32 ProcessPosition(TQ7::TAdvancedLocation& output, const TQ7::TAdvancedLocation& input) {
    output = input;
    ++positions;
    return matchedAnswer;
  }
  void ResetMatch(uint32 mode) { lastResetMatchMode = int32(mode), ++resetMatches; }
  void ResetForRoute() { ++routeResets; }
  void Reset() { ++resets; }
  void UpdateEstimate() {}
  void StartValueTransition(float from, float to) {
    transitionFrom = from;
    transitionTo = to;
  }
  float NextTransitionValue() { return transitionTo; }
  bool IsFlagSet(uint32 flag) const { return flag == 1 && deadReckoning; }
  bool TakeSplineChanged() { return false; }
  bool HasSpline() const { return false; }
  bool IsRouteStraightAhead(uint32) const { return false; }
  bool HasHeadingChanged() const { return false; }
  void SetLocationSource(double value) { locationSource = value; }
  int32 GetSelectedCandidate() const { return selectedCandidate; }
  // No spline: the look-ahead is in metres.
  bool ComputeFollowCarInfo(TFollowCar* info) {
    if (info) info->nLookAheadKind = 1;
    return false;
  }
  double* SetPredictionTime(int32 ms) {
    predictionMs = double(ms);
    return &predictionMs;
  }

  int32 matchedAnswer = 1;
  double locationSource = -1.0;
  bool deadReckoning = false;
  float transitionFrom = 0.0f, transitionTo = 0.0f;
  double predictionMs = 0.0;
  int32 lastResetMatchMode = -1;
  int32 selectedCandidate = -1;
  int positions = 0, resetMatches = 0, routeResets = 0, resets = 0;

 private:
  tq7GpsAndNav* m_pEngine = nullptr;
};
