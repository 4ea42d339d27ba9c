/*
 * Accumulates trip distance, time and speeds from successive samples, with separate totals for
 * guided travel. Each interval is charged at the speed of the sample that ends it.
 */
#include "Platform/Periphery/NavRecords.h"

#include <cmath>

void TTravelStatistics::Update(const TTravelSample& sample, bool guided) {
  if (!enabled || !sample.valid) return;
  if (sample.speed > maxSpeed) maxSpeed = sample.speed;
  if (firstSample) {
    lastSampleTime = sample.time;
    firstSample = false;
    return;
  }
  // Restarts the interval at this sample, so the gap before it adds neither time nor distance.
  if (resync) {
    lastSampleTime = sample.time;
    resync = 0;
    return;
  }
  const int32 dt = int32((sample.time.GetValue() - lastSampleTime.GetValue()) / 1000);
  // lastSampleTime stays put here, so short steps add up: differences of 400 and then 1100 give 0
  // and then 1.
  if (dt == 0) return;
  const float d = sample.speed * float(dt) / 1000.0f;
  totalDistance += d;
  totalTimeMs += dt;
  averageSpeed = totalDistance / float(totalTimeMs) / 1000.0f;
  if (guided) {
    guidedDistance += d;
    guidedTimeMs += dt;
    guidedAverageSpeed = guidedDistance / float(guidedTimeMs);
  }
  lastSampleTime = sample.time;
}

int32 TTravelStatistics::GetGuidedDistance() const { return int32(std::round(guidedDistance)); }
