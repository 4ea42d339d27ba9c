// Collects what a landmark spatial index query hands over: the ids, the
// position of each, how often each id came, and the ids whose position lies
// inside the query rectangle. Takes every record (answers 1, never stops).
#pragma once
#include <map>
#include <set>

#include "Engine/Landmarks/LandmarkSpatialIndex.h"

namespace wayline_test {

struct SpatialHits : ISpatialResultSink {
  int32 AddResult(const TLmkSpatialRecord& r, const recti& q, bool&) override {
    ids.insert(r.id);
    ++times[r.id];
    points[r.id] = vec2i(r.x, r.y);
    if (q.left <= r.x && r.x <= q.right && q.top <= r.y && r.y <= q.bottom) within.insert(r.id);
    return 1;
  }
  std::set<uint32> ids;
  std::set<uint32> within;
  std::map<uint32, int> times;
  std::map<uint32, vec2i> points;
};

}  // namespace wayline_test
