// Navigation-side records with their initial states: the travel statistics
// and the head of the spoken-turn decision.
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7Time.h"

// One location sample as the statistics see it.
struct TTravelSample {
  bool valid = false;
  float speed = 0;  // per second
  tq7PTime time;    // microseconds
};

struct TTravelStatistics {
  float totalDistance = 0;
  float guidedDistance = 0;
  int32 totalTimeMs = 0;
  int32 guidedTimeMs = 0;
  float averageSpeed = 0;
  float guidedAverageSpeed = 0;
  float maxSpeed = 0;
  bool firstSample = true;
  tq7PTime lastSampleTime;
  int32 enabled = 0;
  int32 resync = 0;

  void Enable() { enabled = 1; }
  void ResetGuided() {
    guidedDistance = 0;
    guidedTimeMs = 0;
    guidedAverageSpeed = 0;
  }
  // Ignored until enabled and for invalid samples; the first sample (and
  // the one after a resync) only records its time.
  void Update(const TTravelSample& sample, bool guided);
  int32 GetGuidedDistance() const;
  int32 GetGuidedSeconds() const { return guidedTimeMs / 1000; }
};

class tq7GpsAndNav;

class CSpeakTurns {
 public:
  explicit CSpeakTurns(tq7GpsAndNav* engine) : m_pGpsAndNav(engine) {}

  tq7GpsAndNav* m_pGpsAndNav;
  tq7PWString promptText;
  tq7PWString promptText2;
};
