// What a traffic tile reader reports to its sink: a recorder keeping every
// record, link group (kind, road class, whether first, the links with their
// directions), polyline and point icon; and a sink that only counts the
// polyline points and keeps the last one (for timing the reader).
#pragma once
#include <utility>
#include <vector>

#include "Engine/MapOverlay/Traffic/TrafficTileReader.h"

namespace wayline_test {

struct TrafficLinkGroup {
  int32 kind;
  uint8 roadClass;
  bool first;
  std::vector<std::pair<int32, uint8>> links;
};

class TrafficTileRecorder : public ITrafficTileSink {
 public:
  bool OnLinkGroup(const TTrafficRecordInfo& r, int32 kind, const TTrafficDecodedLink* links, uint32 count,
                   uint8 roadClass, uint32 base, bool first) override {
    records.push_back(r);
    linkBase = base;
    TrafficLinkGroup g{kind, roadClass, first, {}};
    for (uint32 i = 0; i < count; ++i) g.links.push_back({links[i].id, links[i].direction});
    groups.push_back(g);
    return true;
  }
  bool OnPolyline(const TTrafficRecordInfo& r, int32 kind, const vec2i* p, uint32 n) override {
    records.push_back(r);
    kinds.push_back(kind);
    polylines.push_back(std::vector<vec2i>(p, p + n));
    return true;
  }
  bool OnPointIcon(const TTrafficRecordInfo& r) override {
    icons.push_back(r);
    return true;
  }
  std::vector<TTrafficRecordInfo> records, icons;
  std::vector<TrafficLinkGroup> groups;
  std::vector<int32> kinds;
  std::vector<std::vector<vec2i>> polylines;
  uint32 linkBase = 0;
};

class PolylinePointCounter : public ITrafficTileSink {
 public:
  bool OnLinkGroup(const TTrafficRecordInfo&, int32, const TTrafficDecodedLink*, uint32, uint8, uint32,
                   bool) override {
    return true;
  }
  bool OnPolyline(const TTrafficRecordInfo&, int32, const vec2i* p, uint32 n) override {
    points += n;
    last = n ? p[n - 1] : vec2i();
    return true;
  }
  bool OnPointIcon(const TTrafficRecordInfo&) override { return true; }
  uint64 points = 0;
  vec2i last;
};

}  // namespace wayline_test
