// Doubles for route drawing: a routing engine whose path links the test
// writes, a map that hands out the stored points of road records, and a
// settable map view.
#pragma once
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "Engine/MapRes/MapVBO.h"
#include "Engine/MapRes/RouteDrawingData.h"

namespace route_fakes {

// Map origin of the fake map: longitude 1, latitude 2 (map units 100000,
// 200000); map-local (x, y) is map (100000 + x, 200000 - y).
constexpr int32 kOx = 100000, kOy = 200000;
inline vec2i Local(const vec2i& map) { return vec2i(map.x - kOx, kOy - map.y); }

class FakeMap : public IRouteMap {
 public:
  struct Road {
    std::vector<vec2i> points;  // map units, stored order; empty: no tile data
    uint32 speed = 0;
  };
  std::map<int32, Road> roads;  // by record offset
  int loads = 0;
  bool originKnown = true;
  std::vector<std::pair<int32, std::pair<uint32, uint32>>> tileRects;

  bool LoadRouteLink_Offbrd(const TLinkPathData& link, vec2i* points, uint32 capacity, uint32& count, uint8& flags,
                            vec2i& previous, uint32& speed, int32& record) override {
    ++loads;
    count = 0;
    auto it = roads.find(link.m_nLinkOffset);
    if (it == roads.end()) return false;
    if (it->second.points.empty()) {
      flags |= kRL_NoTileData | kRL_OutOfView;
      return true;
    }
    if (it->second.points.size() > capacity) return false;
    for (const vec2i& p : it->second.points) points[count++] = p;
    previous = points[count - 1];
    speed = it->second.speed;
    record = link.m_nLinkOffset;
    return true;
  }
  // Tiles are 1000 map units wide at level 0, halving per level.
  recti GetTileRect(int32 level, uint32 column, uint32 row) override {
    tileRects.push_back({level, {column, row}});
    const int32 size = 1000 >> level;
    return recti(kOx + int32(column) * size, kOy + int32(row) * size, kOx + int32(column + 1) * size,
                 kOy + int32(row + 1) * size);
  }
  bool GetOrigin(double& lon, double& lat) override {
    lon = 1.0;
    lat = 2.0;
    return originKnown;
  }
  // Online tiles: the tiles whose headers are still to be read, and the
  // load requests.
  bool online = false;
  std::vector<uint32> pendingTiles;
  std::vector<std::vector<uint32>> tileLoads;
  bool IsOnlineDataConnected() override { return online; }
  bool IsTileHeaderPending(uint32 tile) override {
    return std::find(pendingTiles.begin(), pendingTiles.end(), tile) != pendingTiles.end();
  }
  void LoadTiles(const std::vector<uint32>& tiles) override { tileLoads.push_back(tiles); }
  // Ground units a map unit in y (0: plain map units); x takes the
  // longitude scale too. The longitude scales handed over.
  double groundScale = 0;
  std::vector<double> scalesTaken;
  void GetScaleFactors(double longitudeScale, double& x, double& y) override {
    scalesTaken.push_back(longitudeScale);
    if (groundScale == 0) return IRouteMap::GetScaleFactors(longitudeScale, x, y);
    x = groundScale * longitudeScale;
    y = groundScale;
  }
};

class FakeRoute : public IRouteSource {
 public:
  CPathLinkArray links;
  std::vector<int32> segmentLengths{1000};
  struct Clip {
    vec2i start{TLinkWaypointClip::kNone, TLinkWaypointClip::kNone}, end{TLinkWaypointClip::kNone,
                                                                         TLinkWaypointClip::kNone};
    int32 s = TLinkWaypointClip::kNone, e = TLinkWaypointClip::kNone;
  };
  std::map<int32, Clip> clips;

  CPathLinkArray* GetPathLinkArray() override { return &links; }
  int32 GetPathSegmentCount() override {
    return int32(std::max(segmentLengths.size(), segments.size()));
  }
  int32 GetSegmentLength(int32 s) override {
    return s >= 0 && size_t(s) < segmentLengths.size() ? segmentLengths[size_t(s)] : 0;
  }
  bool GetWaypointClip(int32 i, vec2i& start, vec2i& end, int32& s, int32& e, int32 values[2]) override {
    values[0] = values[1] = 0;
    auto it = clips.find(i);
    if (it == clips.end()) {
      s = e = TLinkWaypointClip::kNone;
      return false;
    }
    start = it->second.start;
    end = it->second.end;
    s = it->second.s;
    e = it->second.e;
    return true;
  }
  struct Segment {
    int32 manoeuvre, kind;
    vec2d turn;
  };
  std::vector<Segment> segments;
  bool GetSegment(int32 i, int32& m, int32& kind, vec2d& turn) override {
    if (i < 0 || size_t(i) >= segments.size()) return false;
    m = segments[size_t(i)].manoeuvre;
    kind = segments[size_t(i)].kind;
    turn = segments[size_t(i)].turn;
    return true;
  }
  int32 matchDistances[2] = {40, 60};
  bool matchKnown = true;
  bool GetWaypointMatch(int32, int32 d[2]) override {
    d[0] = matchDistances[0];
    d[1] = matchDistances[1];
    return matchKnown;
  }
  std::vector<TWaypoint> waypoints;
  int32 GetWaypointCount() override { return int32(waypoints.size()); }
  bool GetWaypoint(int32 i, TWaypoint& out) override {
    if (i < 0 || size_t(i) >= waypoints.size()) return false;
    out = waypoints[size_t(i)];
    return true;
  }
  // The route spline: points per path link (1/32 map units); a link
  // listed in splineRefused refuses its request.
  std::map<int32, std::vector<vec2i>> spline;
  std::vector<int32> splineRefused;
  bool splineReady = true, splineChanged = false;
  struct SplineRequest {
    int32 link, value;
    bool fromEnd;
  };
  std::vector<SplineRequest> splineRequests;
  bool HasSplinePoints(int32 k) override { return spline.count(k) != 0; }
  bool GetSplinePoints(int32 k, const vec2i*& points, uint32& count, int32 value, bool fromEnd) override {
    splineRequests.push_back({k, value, fromEnd});
    points = nullptr;
    count = 0;
    if (std::find(splineRefused.begin(), splineRefused.end(), k) != splineRefused.end()) return false;
    auto it = spline.find(k);
    if (it == spline.end()) return false;
    if (!it->second.empty()) points = it->second.data();
    count = uint32(it->second.size());
    return true;
  }
  bool IsSplineChanged() override {
    const bool c = splineChanged;
    splineChanged = false;
    return c;
  }
  bool IsSplineReady() override { return splineReady; }
  int32 kind = 0;
  int32 GetRouteKind() override { return kind; }
  bool GetFirstWaypoint(vec2i& position, vec2i& local) override {
    position = vec2i(kOx, kOy);
    local = vec2i(0, 0);
    return true;
  }
};

class FakeView : public IRouteView {
 public:
  recti view{0, 0, 0x7fffffff, 0x7fffffff};
  float altitude = 1000;
  const void* animationOwner = nullptr;
  float progress = 1;
  int rectTests = 0, endFreeViews = 0;

  bool IsRectVisible(const recti& r) override {
    ++rectTests;
    return r.left <= view.right && view.left <= r.right && r.top <= view.bottom && view.top <= r.bottom;
  }
  bool IsPointVisible(const vec2i& p) override {
    return view.left <= p.x && p.x <= view.right && view.top <= p.y && p.y <= view.bottom;
  }
  float GetAltitude() override { return altitude; }
  bool augmentedReality = false;
  bool IsAugmentedReality() override { return augmentedReality; }
  int32 level = 0;
  float pixelScale = 1.f;
  int32 GetLevel() override { return level; }
  float GetPixelScale() override { return pixelScale; }
  bool IsRouteAnimationOf(const void* owner) override { return animationOwner && owner == animationOwner; }
  float GetRouteAnimationProgress() override { return progress; }
  void EndFreeView() override { ++endFreeViews; }
  void StartRouteAnimation(const void* owner, int32 duration) override {
    if (!animationOwner) animationOwner = owner, animationDuration = duration, progress = 0;
  }
  void StopRouteAnimation() override { animationOwner = nullptr; }
  void RequestRedraw(const void* service, uint32 reasons) override { redraws.push_back({service, reasons}); }
  int32 animationDuration = 0;
  std::vector<std::pair<const void*, uint32>> redraws;
  float GetMapDistance(const vec2i& a, const vec2i& b) override {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return float(std::sqrt(dx * dx + dy * dy));
  }
  int32 fadeLevel = 255;
  int32 GetArFadeLevel() override { return fadeLevel; }
  // A handset's display variant: the vehicle splits the route.
  int32 variant = 16;
  int32 GetDisplayVariant() override { return variant; }
};

// A route of `count` links of `length` map units going east from map
// (100000, 200000) along y = 200000 + dy; travel link t is path link
// count - 1 - t, road record offset 10 + t, with points every 25 units.
// Tiles: level 5, all links in tile column t / 2 of row 1.
inline void StraightRoute(FakeRoute& route, FakeMap& map, int32 count, int32 length = 100, int32 dy = 50) {
  const int32 step = length >= 25 ? 25 : length;
  route.links.clear();
  for (int32 t = count - 1; t >= 0; --t) {
    const int32 x0 = kOx + t * length, y = kOy + dy;
    TLinkPathData r;
    r.m_rcLinkBounds = recti(Local(vec2i(x0, y)).x, Local(vec2i(x0, y)).y, Local(vec2i(x0 + length, y)).x,
                             Local(vec2i(x0 + length, y)).y);
    r.m_ptLinkFirstPoint = Local(vec2i(x0, y));
    r.m_nLinkOffset = 10 + t;
    r.m_nLinkLength = length;
    r.m_nLinkDist = uint32(length);
    r.m_nPathTurnID = 0;
    r.m_nTileID = int32((1u << (2 * 5 + 7)) | (1u << (5 + 4)) | uint32(t / 2));
    r.m_nLinkType = 3;
    r.m_nLinkSpeed = 50;
    route.links.push_back(r);
    FakeMap::Road road;
    for (int32 x = x0; x <= x0 + length; x += step) road.points.push_back(vec2i(x, y));
    map.roads[10 + t] = road;
  }
}

}  // namespace route_fakes

namespace route_fakes {

// Records the street arrows asked for: the route links' geometries in
// order, the colour and the batches.
class RecordingStreetArrows : public IStreetArrowCanvas {
 public:
  std::vector<const CLink*> links;
  std::vector<const CRouteLink*> routeLinks;
  uint32 colour = 0;
  int begins = 0, flushes = 0;
  void SetColour(uint32 c) override { colour = c; }
  void Begin(int32) override { ++begins; }
  void DrawArrows(CLink& link, uint8) override { links.push_back(&link); }
  void DrawRouteArrows(CLink& link, const CRouteLink& route) override {
    links.push_back(&link);
    routeLinks.push_back(&route);
  }
  void Flush() override { ++flushes; }
};

// Records what route drawing hands to the renderer.
class RecordingCanvas : public IRouteCanvas {
 public:
  // What is drawn keeps the render states in effect (a mask of them).
  struct Line {
    uint32 colour;
    float width;
    bool scaled;
    std::vector<vec2i> points;
    uint32 states = 0;
  };
  std::vector<Line> lines;
  uint32 colour = 0;
  int begins = 0, flushes = 0, passes = 0;
  uint32 states = 0;
  // Every switch: +state on, -state off.
  std::vector<int32> stateLog;
  void Begin() override { ++begins; }
  void Flush() override { ++flushes; }
  void StartPass() override { ++passes; }
  void EnableState(uint32 s) override {
    states |= s;
    stateLog.push_back(int32(s));
  }
  void DisableState(uint32 s) override {
    states &= ~s;
    stateLog.push_back(-int32(s));
  }
  bool IsStateEnabled(uint32 s) override { return (states & s) != 0; }
  void SetColour(uint32 c) override { colour = c; }
  void DrawPolyline(const vec2i* p, int32 n, float width, bool scaled) override {
    lines.push_back({colour, width, scaled, std::vector<vec2i>(p, p + n), states});
  }
  int32 texture = -1;
  void SetTexture(int32 icon) override { texture = icon; }
  struct Area {
    int32 icon;
    uint32 colour;
    std::vector<vec2i> vertices;
    std::vector<float> texture;
    uint32 states = 0;
  };
  std::vector<Area> areas;
  void DrawArea(const vec2i* v, const float* t, int32 n) override {
    areas.push_back({texture, colour, std::vector<vec2i>(v, v + n),
                     t ? std::vector<float>(t, t + 2 * n) : std::vector<float>(), states});
  }
  struct Polygon {
    uint32 colour;
    int32 n;
    uint32 states;
  };
  std::vector<Polygon> polygons;
  void DrawPolygon(const vec2i*, int32 n, bool, bool filled) override {
    if (filled) polygons.push_back({colour, n, states});
  }
};

}  // namespace route_fakes
