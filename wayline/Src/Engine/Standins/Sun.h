// Stand-in of the day-and-night test of the road-network services: it
// answers from a table of night spans (microseconds since 1970, UTC) that
// holds for every position. The sunrise and sunset computation is built
// with the map periphery.
#pragma once
#include "Platform/TQ7Time.h"
#include "Platform/TQ7Types.h"
#include <vector>

struct TNightSpan {
  int64 from;
  int64 to;  // exclusive
};

// A plain vector: the table outlives the memory manager at exit.
inline std::vector<TNightSpan>& NightTable() {
  static std::vector<TNightSpan> table;
  return table;
}

inline bool IsNightAtTime(double longitude, double latitude, int64 timeUs) {
  (void)longitude;
  (void)latitude;
  for (const TNightSpan& s : NightTable())
    if (timeUs >= s.from && timeUs < s.to) return true;
  return false;
}

inline bool IsNightNow(double longitude, double latitude) {
  tq7PTime now;
  now.SetNowUTC();
  return IsNightAtTime(longitude, latitude, now.GetValue());
}
