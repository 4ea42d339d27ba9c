/*
 * Turns the traffic on a route's links into events, delays and link colours, and offers the
 * measuring and matching helpers this needs. Path arrays run backwards: index 0 is the last link
 * of the route and the highest index the first, so travelling forward means counting down.
 * CollectRouteTrafficEvents walks the path that way, gathers neighbouring links with the same
 * event into a run, and reports each run that delays enough. The other functions measure what is
 * left of a route, place points on it, or find where two routes share or part from each other.
 * Delays are summed in 1/32 s, with separate marks for blocked roads.
 */
#include "Engine/MapOverlay/Traffic/RouteTraffic.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/Traffic/TrafficIcon.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/MapOverlay/Traffic/TrafficRoutingTypes.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Platform/Startup/StaticData.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace {

const vec2i kInvalidPoint(-1, -1);

// The level, 0 to 3, is stored inverted: level 0 is written as 3 and level 3 as 0, the same bits a
// link has after its traffic mask was cleared. A level above 3 would spill into other flags.
void SetTrafficLevel(TLinkPathData& link, int32 level) {
  link.m_nLinkFlags = uint16((link.m_nLinkFlags & ~kPathLinkTrafficMask) |
                             (uint16(3 - level) << kPathLinkTrafficShift));
}

// Prefers the length the drawing holds and falls back on the link's own, so that positions found
// by length fit the drawn line once there is one. In the fallback an index outside the path counts
// as 0.
uint32 DrawnLength(CRouteDrawingData* drawing, CPathLinkArray& path, int32 k) {
  if (drawing && drawing->IsCreated()) return drawing->GetPathLinkLength(k);
  return k >= 0 && k < int32(path.size()) ? uint32(path[uint32(k)].m_nLinkLength) : 0;
}

// The loaded points of path link k in travel order (copied); empty without
// drawn geometry.
void LinkPoints(CRouteDrawingData* drawing, CPathLinkArray& path, int32 k, tq7std::vector<vec2i>& out) {
  out.clear();
  if (!drawing || !drawing->IsCreated()) return;
  uint32 count = 0;
  int32 flags = 0;
  const vec2i* p = drawing->GetRouteLinkPoints(k, count, flags);
  if (!p) return;
  // Links driven against their stored direction have their points copied last to first.
  const bool against = (path[uint32(k)].m_nLinkFlags & ePathLinkAgainst) != 0;
  for (uint32 i = 0; i < count; ++i) out.push_back(p[against ? count - 1 - i : i]);
}

// Where the route ends: its last waypoint as the drawing places it, else the
// reference point of its last link.
vec2i RouteEndPoint(CRouteDrawingData* drawing, CPathLinkArray& path) {
  // The path must not be empty, as the fallback reads its element 0.
  vec2i point;
  const uint32 n = drawing ? drawing->GetWaypointCount() : 0;
  if (n && drawing->GetWaypointPos(n - 1, point)) return point;
  return path[0].m_ptLinkFirstPoint;
}

// Whole degrees clockwise from +y: a step along +x gives 90. The final modulo is for rounding up
// to a full turn, such as -0.3, which becomes 359.7, then 360, then 0.
int32 Heading(const vec2i& a, const vec2i& b) {
  const double deg = std::atan2(double(b.x - a.x), double(b.y - a.y)) * 180.0 / M_PI;
  return int32(std::lround(deg < 0 ? deg + 360.0 : deg)) % 360;
}

// The metres of a map-unit segment (1e-5 degree units, x scaled by latitude).
double SegmentMetres(const vec2i& a, const vec2i& b) {
  // The cosine is taken at the segment's mean latitude. At 60 degrees, 100 units of x count as 50,
  // about 55.7 m.
  const double lat = (double(a.y) + double(b.y)) * 0.5e-5 * M_PI / 180.0;
  const double dx = double(b.x - a.x) * std::cos(lat), dy = double(b.y - a.y);
  return std::sqrt(dx * dx + dy * dy) * 1.11319;
}

// An open run of consecutive links with the same event.
struct TRun {
  bool open = false;
  uint32 eventId = 0;
  int32 first = -1, last = -1;
  int64 length = 0;
  int64 delay = 0;  // 1/32 s, -1 blocked
  recti area;
  bool hasArea = false;
  size_t delayMark = 0;
  TRouteTrafficEvent event;
};

}  // namespace

// Grows the caller's area to take in point, then gives the event that area widened by a tenth on
// each side: 0 to 1000 becomes -100 to 1100. An area with left beyond right counts as empty and
// starts at the point. event.delay must be set before the call, because a blocked event gets speed
// class 0 whatever is passed.
void SetTrafficEventArea(TRouteTrafficEvent& event, const vec2i& point, recti& area, int32 speedClass) {
  if (area.left > area.right) area = recti(point.x, point.y, point.x, point.y);
  area.left = std::min(area.left, point.x);
  area.right = std::max(area.right, point.x);
  area.top = std::min(area.top, point.y);
  area.bottom = std::max(area.bottom, point.y);
  const int32 wx = (area.right - area.left) / 10, wy = (area.bottom - area.top) / 10;
  const recti wide(area.left - wx, area.top - wy, area.right + wx, area.bottom + wy);
  event.area = wide;
  event.box[0] = wide.left / 100000.0;
  event.box[1] = wide.top / 100000.0;
  event.box[2] = wide.right / 100000.0;
  event.box[3] = wide.bottom / 100000.0;
  event.latitude = point.y / 100000.0;
  event.longitude = point.x / 100000.0;
  event.altitude = 0;
  event.speedClass = event.delay == -1 ? 0 : speedClass;
}

// Walks distance metres from the start of link index towards the route's end. With links of 100 m
// and 80 m, 150 m ends 50 m into the second. A bad index or a distance past the end gives (-1, -1)
// and foundIndex -1. heading is written only when the link found has drawn points.
vec2i GetPointAlongRoute(CPathLinkArray& path, int32 index, int32 distance, CRouteDrawingData* drawing,
                         int32& foundIndex, int32* heading) {
  foundIndex = -1;
  if (index < 0 || index >= int32(path.size())) return kInvalidPoint;
  int32 k = index;
  int64 left = distance;
  // A remainder equal to the link's length stays on this link, at its far end.
  while (left > int64(DrawnLength(drawing, path, k))) {
    left -= DrawnLength(drawing, path, k);
    if (--k < 0) return kInvalidPoint;
  }
  foundIndex = k;
  tq7std::vector<vec2i> points;
  LinkPoints(drawing, path, k, points);
  const TLinkPathData& link = path[uint32(k)];
  if (points.size() >= 2) {
    double rest = double(left);
    for (size_t i = 1; i < points.size(); ++i) {
      const double m = SegmentMetres(points[i - 1], points[i]);
      if (heading) *heading = Heading(points[i - 1], points[i]);
      // The segments may add up to less than the link's length, so the last one takes any
      // remainder and t is held at 1.
      if (rest <= m || i + 1 == points.size()) {
        const double t = m > 0 ? std::min(1.0, rest / m) : 0.0;
        return vec2i(points[i - 1].x + int32(std::lround((points[i].x - points[i - 1].x) * t)),
                     points[i - 1].y + int32(std::lround((points[i].y - points[i - 1].y) * t)));
      }
      rest -= m;
    }
  }
  // Without a drawn line the nearer end of the link is used: from half its length on, that is the
  // start of the next link, or the route's end on link 0.
  if (left * 2 >= int64(DrawnLength(drawing, path, k)))
    return k > 0 ? path[uint32(k - 1)].m_ptLinkFirstPoint : RouteEndPoint(drawing, path);
  return link.m_ptLinkFirstPoint;
}

namespace {

// What is left of the route from a path link on: the later segments' part
// from the cumulative figures, the link's own segment link by link.
template <typename Cumulate, typename PerLink>
uint32 AmountToEnd(CRoutingEngine* route, int32 index, Cumulate cumulate, PerLink perLink) {
  if (!route) return 0;
  CPathLinkArray& path = route->GetPathLinkArray();
  CPathSegmentArray& segments = route->GetPathSegmentArray();
  if (index < 0 || index >= int32(path.size()) || segments.empty()) return 0;
  // With cumulative figures of 500, 1200 and 2000 and a link in segment 0, the later segments give
  // 2000 - 500 = 1500. The loop then adds this link and those after it in the same segment, the
  // whole of the given link included.
  const int32 segment = path[uint32(index)].m_nPathTurnID;
  uint32 out = 0;
  if (segment >= 0 && segment < int32(segments.size()))
    out = cumulate(segments.back()) - cumulate(segments[uint32(segment)]);
  for (int32 k = index; k >= 0 && path[uint32(k)].m_nPathTurnID == segment; --k) out += perLink(path, k);
  return out;
}

}  // namespace

// Mixes two sources: the route's cumulative distance for later segments and drawn lengths within
// the link's own segment. The result can therefore differ slightly from a sum of drawn lengths.
uint32 GetRouteDistanceToEnd(CRoutingEngine* route, CRouteDrawingData* drawing, int32 index) {
  return AmountToEnd(
      route, index, [](const auto& s) { return s.m_nCumulateDist; },
      [drawing](CPathLinkArray& path, int32 k) { return DrawnLength(drawing, path, k); });
}

uint32 GetRouteTimeToEnd(CRoutingEngine* route, int32 index) {
  return AmountToEnd(
      route, index, [](const auto& s) { return s.m_nCumulateTime; },
      [](CPathLinkArray& path, int32 k) { return path[uint32(k)].m_nLinkTime; });
}

// index is both input and output: it moves to the link the point lies on, but stays as it was when
// the fallback is returned. The speed is in km/h, so 60 for 30 s looks 500 m ahead, and at least
// 100 m is used. The current link counts in full, and the search stops on link 0 if the route is
// shorter.
vec2i GetPointAheadOnRoute(CPathLinkArray& path, CRouteDrawingData* drawing, const vec2i& fallback, float speed,
                           uint32 seconds, int32& index) {
  if (index <= 0 || index >= int32(path.size())) return fallback;
  const double want = std::max(double(seconds) * double(speed) / 3.6, 100.0);
  double covered = 0;
  while (covered < want && index > 0) {
    covered += path[uint32(index)].m_nLinkDist;
    --index;
  }
  tq7std::vector<vec2i> points;
  LinkPoints(drawing, path, index, points);
  // With two points the middle element would be the far end of the link, so the midpoint is
  // computed instead.
  if (points.size() == 2)
    return vec2i(points[0].x + (points[1].x - points[0].x) / 2, points[0].y + (points[1].y - points[0].y) / 2);
  if (points.size() > 2) return points[points.size() / 2];
  return path[uint32(index)].m_ptLinkFirstPoint;
}

// Positive when a has the smaller delay, in whole seconds: sums of 640 and 1600 give (1600 - 640)
// / 32 = 30. Entries with a higher index lie behind the given link and are skipped. One blocked
// route loses outright, with INT_MIN for a and INT_MAX for b, and two blocked routes are equal.
int32 CompareRouteDelays(const TRouteDelays& a, const TRouteDelays& b, uint32 index) {
  auto sum = [index](const TRouteDelays& d, bool& infinite) {
    int64 s = 0;
    infinite = false;
    for (uint32 i = 0; i < d.size(); ++i) {
      const TRouteDelayEntry& e = d[i];
      if (e.index > index) continue;
      if (e.delay == kBlockedDelay) infinite = true;
      else s += e.delay;
    }
    return s;
  };
  bool infA = false, infB = false;
  const int64 sa = sum(a, infA), sb = sum(b, infB);
  if (infA == infB && (infA || sa == sb)) return 0;
  if (infA) return INT_MIN;
  if (infB) return INT_MAX;
  return int32((sb - sa) / 32);
}

// Returns -1 on missing input, leaving totalDelay untouched, and 0 otherwise. totalDelay is in
// seconds, or -1 when a reported run is blocked. events, tiles and delays may each be null, and
// the flags of the path links are changed only when events is given.
int32 CollectRouteTrafficEvents(TRouteTrafficEvents* events, CRoutingEngine* route, CTrafficManager* traffic,
                                CRouteDrawingData* drawing, int32& totalDelay, int32 minDelay,
                                tq7std::set<uint32>* tiles, TRouteDelays* delays, int32 startIndex) {
  // 1. The input.
  if (!route || !traffic || !drawing || !route->IsRouteAvailable(false)) return -1;
  CPathLinkArray& path = route->GetPathLinkArray();
  CPathSegmentArray& segments = route->GetPathSegmentArray();
  if (segments.empty() || path.empty()) return -1;
  // 2. The start.
  int32 s = startIndex < 0 || startIndex >= int32(path.size()) ? int32(path.size()) - 1 : startIndex;
  // A lower index is further along, so the start moves forward to the first segment's link if that
  // lies ahead.
  if (segments[0].m_nLinkArrayID >= 0 && segments[0].m_nLinkArrayID < s) s = segments[0].m_nLinkArrayID;
  if (events)
    for (int32 k = s + 1; k < int32(path.size()); ++k) path[uint32(k)].m_nLinkFlags &= uint16(~kPathLinkTrafficMask);
  // 3. The routing area around the start.
  const vec2i reference = path[uint32(s)].m_ptLinkFirstPoint;
  traffic->SetRoutingArea(reference.x, reference.y, false);
  int64 total = 0;
  // The threshold is a 16.16 fraction of the link's own speed. A value of 1.0 or more would count
  // free-flowing links as slow, so 0x9998, just under 0.6, replaces it: at an own speed of 50, 29
  // is slow and 30 is not.
  const int32 threshold = traffic->GetSlowFlowThreshold() >= 0x10000 ? 0x9998 : traffic->GetSlowFlowThreshold();
  // -2 matches no path index, so the first run cannot be taken as touching an earlier event.
  int32 lastReportedEnd = -2;  // path index of the link after the last reported event
  bool collectTiles = tiles != nullptr;
  TRun run;

  // Ends the open run and reports it or drops it. after is the index of the link following the
  // run, or -1 at the route's end.
  auto close = [&](int32 after) -> int32 {
    if (!run.open) return 0;
    run.open = false;
    const int32 seconds = run.delay == -1 ? -1 : int32(run.delay / 32);
    // A run below minDelay leaves no trace: its delay entries are cut off, its links stay
    // uncoloured and the total does not count it. A blocked run passes whatever the minimum.
    if (seconds != -1 && seconds < minDelay) {
      if (delays) delays->resize(run.delayMark);
      return 0;
    }
    const vec2i endPoint = after >= 0 ? path[uint32(after)].m_ptLinkFirstPoint : RouteEndPoint(drawing, path);
    if (events) {
      // Runs touch when the new one starts on the very link where the last reported one ended. A
      // link without traffic, or a dropped run, between them breaks this and starts a separate
      // event.
      const bool touches = !events->empty() && lastReportedEnd == run.first;
      TRouteTrafficEvent* e = nullptr;
      if (touches) {
        e = &events->back();
        e->length += int32(run.length);
        e->delay = (e->delay == -1 || seconds == -1) ? -1 : e->delay + seconds;
        // The first run with a text names a merged event; until then the later run's details
        // replace the earlier ones.
        if (e->text.IsEmpty()) {
          e->iconId = run.event.iconId;
          e->text = run.event.text;
          e->type = run.event.type;
          e->code = run.event.code;
          e->eventId = run.event.eventId;
          e->detailsUrl = run.event.detailsUrl;
        }
        recti area = e->area;
        if (run.hasArea) {
          area.left = std::min(area.left, run.area.left);
          area.right = std::max(area.right, run.area.right);
          area.top = std::min(area.top, run.area.top);
          area.bottom = std::max(area.bottom, run.area.bottom);
        }
        e->end = endPoint;
        // This comes after the new delay is stored, which decides the speed class.
        SetTrafficEventArea(*e, endPoint, area, e->speedClass);
      } else {
        events->push_back(run.event);
        e = &events->back();
        e->length = int32(run.length);
        e->delay = seconds;
        e->end = endPoint;
        recti area = run.area;
        SetTrafficEventArea(*e, endPoint, area, run.event.speedClass);
        // Needed for new events only, as merging keeps firstIndex.
        e->distanceToEnd = GetRouteDistanceToEnd(route, drawing, e->firstIndex);
      }
      // The event's position is halfway along its length, so it is found anew after each merge.
      e->position = GetPointAlongRoute(path, e->firstIndex, e->length / 2, drawing, e->positionIndex, &e->heading);
      // When no position is found, the latitude and longitude set from the end point above remain.
      if (e->position.x != -1 || e->position.y != -1) {
        e->latitude = e->position.y / 100000.0;
        e->longitude = e->position.x / 100000.0;
      }
      if (e->distanceToEnd < uint32(e->length)) e->distanceToEnd = uint32(e->length);
      e->lastLinkId = path[uint32(run.last)].m_nLinkOffset;
      e->lastTileId = path[uint32(run.last)].m_nTileID;
      // Each run colours its own links with its own level, even when merged into an event of
      // another level.
      for (int32 k = run.first; k >= run.last; --k) SetTrafficLevel(path[uint32(k)], run.event.level);
    }
    lastReportedEnd = after;
    // The total keeps the 1/32 s that single events lose in rounding: two runs of 48 are 1 s each
    // but 3 s together. Once blocked it stays -1.
    total = (total == -1 || run.delay == -1) ? -1 : total + run.delay;
    return 0;
  };

  // 4. The walk.
  for (int32 k = s; k >= 0; --k) {
    TLinkPathData& link = path[uint32(k)];
    const uint32 tile = uint32(link.m_nTileID), linkId = uint32(link.m_nLinkOffset);
    // Tiles are tested between runs, not inside one, so a run that began in the routing area is
    // followed to its end.
    if (!run.open || k == s) {
      if (!traffic->IsTileInRoutingArea(tile, false, false)) {
        // the open run is dropped with its delay entries
        if (run.open && delays) delays->resize(run.delayMark);
        run.open = false;
        break;
      }
      // The first tile to fail this stricter test ends the collecting for the rest of the walk.
      if (collectTiles && !traffic->IsTileInRoutingArea(tile, true, false)) collectTiles = false;
    }
    if (collectTiles) tiles->insert(tile);
    if (events) link.m_nLinkFlags &= uint16(~kPathLinkTrafficMask);
    // 5. The link's traffic.
    const bool along = (link.m_nLinkFlags & ePathLinkAgainst) == 0;
    // A roadblock leaves eventId at 0, so neighbouring roadblock links form one run.
    uint32 eventId = 0, info = 0, value = 0;
    int32 speed = -1;
    bool blocked = false;
    if (traffic->GetLinkRoadblock(linkId, tile, along, value, &info)) {
      blocked = true;
      speed = 0;
    } else {
      speed = traffic->GetLinkTraffic(linkId, tile, along, eventId, 0xFFFFFFFFu, false, &info);
    }
    // 6. Runs.
    if (speed < 0) {
      // A negative speed means no traffic for this link, which ends the run here.
      if (const int32 r = close(k)) return r;
      continue;
    }
    if (!run.open || run.eventId != eventId) {
      // The old run must be closed before it is reset, since close reads it.
      if (const int32 r = close(k)) return r;
      run = TRun();
      run.open = true;
      run.eventId = eventId;
      run.first = k;
      // Taken before this run adds any entry, so cutting back to it removes exactly the run's own.
      run.delayMark = delays ? delays->size() : 0;
      TRouteTrafficEvent& e = run.event;
      e.type = TrafficEventType(info);
      e.code = TrafficEventCode(info);
      e.eventId = eventId;
      e.iconId = GetTrafficIconId(uint16(e.type), int32(e.code));
      const tq7PAString& text = traffic->GetTranslation(e.code);
      if (!text.IsEmpty()) e.text = tq7PWString(static_cast<const char*>(text));
      if ((TrafficEventClass(info) & 0x08) && e.type != 100) traffic->FormatDetailsURL(e.detailsUrl, eventId);
      e.start = link.m_ptLinkFirstPoint;
      e.speedClass = int32(TrafficEventClass(info) & 7);
      // SetTrafficLevel takes no level above 3, while the speed class can reach 7.
      e.level = std::min(e.speedClass, 3);
      e.route = route;
      e.mapId = traffic->GetMapId();
      e.firstLinkId = link.m_nLinkOffset;
      e.firstTileId = link.m_nTileID;
      e.firstIndex = k;
    }
    run.last = k;
    // 7. Length, area and delay.
    const uint32 drawn = DrawnLength(drawing, path, k);
    run.length += drawn;
    // The area is built from the links' reference points; close adds the end point of the last
    // link.
    if (!run.hasArea) {
      run.area = recti(link.m_ptLinkFirstPoint.x, link.m_ptLinkFirstPoint.y, link.m_ptLinkFirstPoint.x,
                       link.m_ptLinkFirstPoint.y);
      run.hasArea = true;
    } else {
      run.area.left = std::min(run.area.left, link.m_ptLinkFirstPoint.x);
      run.area.right = std::max(run.area.right, link.m_ptLinkFirstPoint.x);
      run.area.top = std::min(run.area.top, link.m_ptLinkFirstPoint.y);
      run.area.bottom = std::max(run.area.bottom, link.m_ptLinkFirstPoint.y);
    }
    // A traffic speed of 0 is a closed road: blocked, never a division.
    if (blocked || speed == 0) {
      // Blocked is final for the run: slower links after it add neither delay nor entries.
      run.delay = -1;
      if (delays) delays->push_back({uint32(k), kBlockedDelay});
      continue;
    }
    if (run.delay == -1) continue;
    const int32 own = link.m_nLinkSpeed;
    bool slowed = false;
    // An event with a text counts any speed below the link's own, while one without must fall to
    // the threshold.
    if (run.event.text.IsEmpty())
      slowed = own != 0 && int64(int64(speed) << 16) / own <= threshold;
    else
      slowed = speed < own;
    if (slowed && own != 0) {
      // Time at the traffic speed less time at the link's own, in 1/32 s: 500 m at 25 instead of
      // 50 km/h gives 500 * 25 * 32 * 3.6 / 1250 = 1152, or 36 s.
      const double d = double(drawn) * double(own - speed) * 32.0 * 3.6 / (double(own) * double(speed));
      const int64 add = int64(std::llround(d));
      run.delay += add;
      if (delays) delays->push_back({uint32(k), uint32(add)});
    }
  }
  // 9. The open run at the route's end.
  if (run.open) {
    if (const int32 r = close(-1)) return r;
  }
  // The drawing's index of coloured links follows the new traffic bits.
  if (events && drawing) drawing->RebuildLinkIdIndex();
  totalDelay = total == -1 ? -1 : int32(total / 32);
  return 0;
}

namespace {

// Direction is part of the identity, so the two directions of one road do not match.
bool SameLink(const TLinkPathData& a, const TLinkPathData& b) {
  return a.m_nTileID == b.m_nTileID && a.m_nLinkOffset == b.m_nLinkOffset &&
         (a.m_nLinkFlags & ePathLinkAgainst) == (b.m_nLinkFlags & ePathLinkAgainst);
}

// Searches from index from towards the route's end, so of a link that occurs twice the one met
// first in travel is found. A negative from gives -1.
int32 FindLink(const CPathLinkArray& path, const TLinkPathData& link, int32 from) {
  for (int32 k = std::min(from, int32(path.size()) - 1); k >= 0; --k)
    if (SameLink(path[uint32(k)], link)) return k;
  return -1;
}

}  // namespace

// Finds a common link for two routes. If a's link is not on b, b may begin further on: with indexA
// 7 and b starting on a's link 4, foundA is 4 and foundB is b's highest index. Both are -1 on
// failure.
bool MatchRouteLink(const CPathLinkArray& a, const CPathLinkArray& b, int32 indexA, int32& foundA, int32& foundB) {
  foundA = foundB = -1;
  if (indexA < 0 || indexA >= int32(a.size()) || b.size() == 0) return false;
  const int32 inB = FindLink(b, a[uint32(indexA)], int32(b.size()) - 1);
  if (inB >= 0) {
    foundA = indexA;
    foundB = inB;
    return true;
  }
  // B starts further on: its first link ahead on A.
  const int32 inA = FindLink(a, b[b.size() - 1], indexA - 1);
  if (inA < 0) return false;
  foundA = inA;
  foundB = int32(b.size()) - 1;
  return inA <= indexA;
}

// Steps along both routes in parallel while their links agree, so the two indices should start on
// the same link. out gets the first differing links with the distance and time left from each.
bool FindRouteDivergence(CRoutingEngine* a, CRoutingEngine* b, CRouteDrawingData* drawingA,
                         CRouteDrawingData* drawingB, int32 indexA, int32 indexB, TRouteDivergence& out) {
  if (!a || !b) return false;
  const CPathLinkArray& pa = a->GetPathLinkArray();
  const CPathLinkArray& pb = b->GetPathLinkArray();
  if (indexA >= int32(pa.size()) || indexB >= int32(pb.size())) return false;
  while (indexA >= 0 && indexB >= 0 && SameLink(pa[uint32(indexA)], pb[uint32(indexB)])) {
    --indexA;
    --indexB;
  }
  // One route ended before they parted, so there is no divergence and out stays unwritten.
  if (indexA < 0 || indexB < 0) return false;
  out.indexA = indexA;
  out.indexB = indexB;
  out.distanceA = GetRouteDistanceToEnd(a, drawingA, indexA);
  out.timeA = GetRouteTimeToEnd(a, indexA);
  out.distanceB = GetRouteDistanceToEnd(b, drawingB, indexB);
  out.timeB = GetRouteTimeToEnd(b, indexB);
  return true;
}

// Carries a position on the current route over to path by finding the same link there. Without a
// match it falls back to the start of path, its highest index, which is -1 for an empty path.
int32 FindCurrentRouteIndex(const CPathLinkArray& path, const CPathLinkArray* current, int32 currentIndex) {
  const int32 last = int32(path.size()) - 1;
  if (!current || currentIndex < 0 || currentIndex >= int32(current->size())) return last;
  const int32 k = FindLink(path, (*current)[uint32(currentIndex)], last);
  return k < 0 ? last : k;
}

// Uses the guided route's nearest link while navigation is active, and otherwise the start of
// path.
int32 FindCurrentRouteIndex(const CPathLinkArray& path) {
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  CSceneMgr* scene = engine ? engine->GetSceneMgr() : nullptr;
  CNavigationService* service = scene ? scene->GetNavigationService() : nullptr;
  // A service implies a scene, so the scene can be used here without a test of its own.
  if (!service || !scene->GetNavigationSys().IsNavigationActive())
    return FindCurrentRouteIndex(path, nullptr, -1);
  CNavigationSys& nav = scene->GetNavigationSys();
  CRoutingEngine* guided = service->GetRouteInstanceData(nav.GetRouteIndex());
  return FindCurrentRouteIndex(path, guided ? &guided->GetPathLinkArray() : nullptr, nav.GetNearestPathLinkIndex());
}
