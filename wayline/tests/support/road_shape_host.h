// A label pass host that gives road-number labels their road: one road for
// every label, or a road of its own for the labels a test names; the camera
// altitude, a view that clips points off the front of a road, and the badge
// look of the map service.
#pragma once
#include <map>
#include <vector>

#include "Engine/Managers/LabelMgr.h"

namespace wayline_test {

struct RoadShapeHost : ILabelPassHost {
  struct Road {
    int32 country = -1;
    int32 roadClass = 0;
    std::vector<vec2i> points;
  };
  float altitude = 500;
  // The road of any label not in roads.
  std::vector<vec2i> road;
  int32 country = -1, roadClass = 1;
  std::map<const TLabelItemBase*, Road> roads;
  size_t clipFront = 0;  // points the view clips off the front of the road
  TBadgeStyle badge;

  float GetAltitude() override { return altitude; }
  bool GetRoadShape(const TLabelItemBase& l, TRoadShape& s) override {
    auto it = roads.find(&l);
    const bool own = it != roads.end();
    s.country = own ? it->second.country : country;
    s.roadClass = own ? it->second.roadClass : roadClass;
    const std::vector<vec2i>& pts = own ? it->second.points : road;
    s.points = pts.data();
    s.count = int32(pts.size());
    return true;
  }
  int32 ClipToView(vec2i* pts, int32 count) override {
    const int32 drop = int32(clipFront) < count ? int32(clipFront) : count;
    for (int32 i = drop; i < count; ++i) pts[i - drop] = pts[i];
    return count - drop;
  }
  TBadgeStyle GetBadgeStyle(bool) override { return badge; }
};

}  // namespace wayline_test
