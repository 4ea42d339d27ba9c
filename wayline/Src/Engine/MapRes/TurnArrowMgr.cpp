/*
 * Turns a route segment into the polyline and heading of its turn arrow, or into a bearing when
 * the segment is a waypoint. UpdateTurnArrow chooses between the two and hands the points from
 * GetTurnArrowPoints to an arrow slot of the current state. That method walks the path links by
 * falling index, which is driving order: link k + 1 is driven before link k. Each link's points
 * pass through one member buffer that the next link overwrites, and GetPointFromPercent finds
 * where the end links are cut. Several early exits return true with nothing built.
 */
#include "Engine/MapRes/TurnArrowMgr.h"

#include <algorithm>
#include <cmath>

#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {

int32 RoundAway(double v) { return int32(std::lround(v)); }
// Coordinates are widened to double before the subtraction, so far-apart points cannot overflow
// int32.
double Length(const vec2i& a, const vec2i& b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// Finds the segment holding the target length, then shifts the point away from that segment's
// ends. For (0,0), (100,0), (100,100), t = 25 gives (50,0) on segment 0; t = 50 falls on the
// middle vertex and, when relaxed, gives (100,30) on segment 1. With segment -1 the returned point
// means nothing.
vec2i CTurnArrowMgr::PointAtPercent(const vec2i* p, uint32 count, double t, int32& segment, bool relaxed,
                                    bool fallback) {
  segment = -1;
  if (count < 2) return vec2i();
  if (t >= 100) {
    segment = int32(count) - 2;
    return p[count - 1];
  }
  if (t <= 0) {
    segment = 0;
    return p[0];
  }
  double T = 0;
  for (uint32 i = 0; i + 1 < count; ++i) T += Length(p[i], p[i + 1]);
  const double D = T * t / 100.0;
  double A = 0;
  uint32 i = 0;
  for (; i + 1 < count; ++i) {
    const double l = Length(p[i], p[i + 1]);
    // The strict comparison puts a target lying exactly on a vertex at the start of the following
    // segment.
    if (A + l > D) break;
    A += l;
  }
  // Reached when no segment passes the target, for example when all points coincide and the total
  // length is 0.
  if (i + 1 >= count) return vec2i();
  const double S = double(int32(Length(p[i], p[i + 1])));
  double R = std::max(0.0, std::min(S, D - A));
  double d;
  // Too close to the segment's start: the point moves forward by a distance that grows with the
  // segment, or by a flat 10 in fallback mode.
  if (R < 10) {
    if (fallback) {
      d = 10;
    } else {
      if (S >= 50 && relaxed) d = 30;
      else if (S >= 30 && relaxed) d = 20;
      else if (S >= 20 && relaxed) d = 15;
      else if (S > 14) d = 10;
      else {
        d = R;
        if (i + 2 < count) {
          // A short segment is still accepted when the next one continues almost straight. The gap
          // is the distance between the two unit directions, so 0.1 is a bend of roughly 6
          // degrees.
          const double l2 = Length(p[i + 1], p[i + 2]);
          const double ux = (double(p[i + 1].x) - p[i].x) / (S > 0 ? Length(p[i], p[i + 1]) : 1),
                       uy = (double(p[i + 1].y) - p[i].y) / (S > 0 ? Length(p[i], p[i + 1]) : 1);
          const double vx = l2 > 0 ? (double(p[i + 2].x) - p[i + 1].x) / l2 : 0,
                       vy = l2 > 0 ? (double(p[i + 2].y) - p[i + 1].y) / l2 : 0;
          const double gap = std::sqrt((ux - vx) * (ux - vx) + (uy - vy) * (uy - vy));
          if (S + l2 >= 15 && gap <= 0.1) d = 10;
        }
      }
      if (d < 9.9999) return vec2i();
    }
  } else if (R <= S - 5) {
    d = R;
  } else {
    // Too close to the segment's end: the point moves back, by less on shorter segments. S = 40
    // gives 25, S = 20 gives 12.5, and below 15 the point stays where it was.
    d = S >= 35 ? S - 15 : S >= 25 ? S - 10 : S >= 20 ? S - 7.5 : S >= 15 ? S - 5 : R;
  }
  if (S <= 0) return vec2i();
  segment = int32(i);
  return vec2i(p[i].x + RoundAway(d / S * (double(p[i + 1].x) - p[i].x)),
               p[i].y + RoundAway(d / S * (double(p[i + 1].y) - p[i].y)));
}

// Searches around the wanted percentage until PointAtPercent accepts a place: first upwards in
// steps of 1, then downwards to just above 5, and last in fallback mode at the wanted value
// itself. The strict search goes up by 10 at most, so 40 tries 41 to 50 and then 40 down to 6.
vec2i CTurnArrowMgr::GetPointFromPercent(uint32 count, const vec2i* points, float percent, int32& segment,
                                         bool reverse, bool relaxed) {
  segment = -1;
  if (!points || count < 2) return vec2i();
  std::vector<vec2i> reversed;
  const vec2i* p = points;
  if (reverse) {
    reversed.assign(points, points + count);
    std::reverse(reversed.begin(), reversed.end());
    p = reversed.data();
  }
  vec2i r = PointAtPercent(p, count, percent, segment, relaxed, false);
  for (double q = percent + 1; segment == -1 && q < 95 && (relaxed || q <= percent + 10); q += 1)
    r = PointAtPercent(p, count, q, segment, relaxed, false);
  if (segment == -1 && percent > 5)
    for (double q = percent; segment == -1 && q > 5; q -= 1) r = PointAtPercent(p, count, q, segment, relaxed, false);
  if (segment == -1) r = PointAtPercent(p, count, percent, segment, relaxed, true);
  if (reverse && segment >= 0) {
    // The point needs no conversion, but the segment was counted in the reversed copy: with 5
    // points, segment 0 there is segment 3 for the caller.
    segment = int32(count) - 2 - segment;
    if (segment < 0 || segment > int32(count) - 1) {
      TQ7_LOG(TQ7_LOG_ERROR, "nPercentSegment is not valid!");
      TQ7_ASSERT_TEXT(false, "false");
    }
  }
  return r;
}

// Drops final segments shorter than 20 and halves the first one that is long enough, so a last
// segment from (0,0) to (100,0) ends at (50,0). If none is long enough the list ends up empty.
void CTurnArrowMgr::TrimHead(std::vector<vec2i>& p) {
  while (p.size() >= 2) {
    const vec2i a = p[p.size() - 2], b = p.back();
    const int32 len = vec2i::Distance(a, b);
    if (len >= 20) {
      const double l = Length(a, b);
      const double half = double(len / 2);
      p.back() = vec2i(a.x + int32((double(b.x) - a.x) / l * half), a.y + int32((double(b.y) - a.y) / l * half));
      return;
    }
    p.pop_back();
  }
  p.clear();
}

// The result points into m_buffer and holds only until the next call. A link without tile data
// gives null silently, while a null pointer from the data is logged.
const vec2i* CTurnArrowMgr::GetStreetPoints(uint32 k, uint32& count) {
  int32 flags = 0;
  const vec2i* p = m_pData->GetRouteLinkPoints(int32(k), count, flags);
  if (flags & kRL_NoTileData) return nullptr;
  if (!p) {
    TQ7_LOG(TQ7_LOG_ERROR, "Pointer to points of the route link %d is NULL!", int32(k));
    return nullptr;
  }
  // Copied at once out of the shared buffer, in 1/32 map units.
  m_buffer.resize(count);
  for (uint32 i = 0; i < count; ++i) m_buffer[i] = vec2i(int32(uint32(p[i].x) << 5), int32(uint32(p[i].y) << 5));
  return m_buffer.data();
}

// An empty list with a true result means there is no arrow to show; false means that the data
// needed was invalid or could not be had.
bool CTurnArrowMgr::GetTurnArrowPoints(int32 entry, std::vector<vec2i>& out, float& heading) {
  out.clear();
  IRouteSource* source = m_pData ? m_pData->GetSource() : nullptr;
  CPathLinkArray* links = source ? m_pData->GetPathLinks() : nullptr;
  if (!links) return false;
  const int32 segments = source->GetPathSegmentCount();
  if (entry >= segments) {
    TQ7_ASSERT_TEXT(false, "nEntryIndex < (int32)pArrPathSegments->size()");
    TQ7_LOG(TQ7_LOG_ERROR, "Invalid entry ID = %d: should be smaller than: %d", entry, segments);
    return false;
  }
  int32 M = -1, kind = 0;
  vec2d turn;
  const int32 n = int32(links->size());
  // The arrow needs link M + 1 leading into the manoeuvre, so M may not be the last index.
  if (entry < 0 || !source->GetSegment(entry, M, kind, turn) || M < 0 || M >= n - 1) return true;
  const vec2i marker(kMarker, kMarker);
  int32 E = M;
  bool ruleD = false;
  // The first pass handles the link into the manoeuvre, later ones the links out of it. E is the
  // link where the arrow may end; each time that link is taken whole, E moves on to the next one
  // driven.
  for (int32 k = M + 1; k >= 0; --k) {
    // One undrawn link discards the whole arrow, including the points already gathered.
    if (!m_pData->IsPathLinkDrawn(k)) {
      out.clear();
      break;
    }
    const TLinkPathData& r = (*links)[uint32(k)];
    const bool incoming = k == M + 1;
    bool whole = false, moved = false;
    if (!incoming) {
      if (k != E) {
        whole = true;
      } else if (k < 1 || m_pData->FindClip(k)) {
        // A marked or very short link is too little for an arrow head, so it is taken whole and
        // the arrow runs on. With lengths 20 and then 300, the first is used entirely and the
        // second is cut.
        whole = false;
      } else if ((r.m_nLinkFlags & ePathLinkTurnMark) || r.m_nLinkLength <= 29) {
        whole = moved = true;
      } else if (ruleD) {
        whole = false;
      } else if ((*links)[uint32(k - 1)].m_nPathTurnID != r.m_nPathTurnID) {
        // A link under 125 before a change of turn ID is also taken whole, but ruleD allows this
        // once: after it, a link that is neither marked nor short ends the arrow.
        if (r.m_nLinkLength < 125) whole = moved = ruleD = true;
      }
      if (moved) E = k - 1;
    }
    uint32 count = 0;
    const vec2i* pts = GetStreetPoints(uint32(k), count);
    if (!pts || count == 0) {
      out.clear();
      return false;
    }
    const bool d = (r.m_nLinkFlags & ePathLinkAgainst) != 0;
    const int32 c = int32(count);
    // Maps an index in driving order to the stored order, which runs the other way when the link
    // is driven against its direction.
    auto at = [&](int32 drivingIndex) { return d ? pts[c - 1 - drivingIndex] : pts[drivingIndex]; };
    if (whole) {
      for (int32 i = 0; i < c; ++i) out.push_back(at(i));
    } else if (r.m_nLinkLength > 0) {
      const int32 L = r.m_nLinkLength;
      int32 P = L;
      bool relaxed = true;
      const bool first = k == n - 1, last = k == 0;
      // At either end of the route only part of the link is driven, so the cut is based on half of
      // that distance, at least 10 and at most the link length.
      if (first || last) {
        if (first) {
          int32 dist[2] = {0, 0};
          const int32 wp = r.m_nWayPointNum != 32767 ? r.m_nWayPointNum : -1;
          if (!source->GetWaypointMatch(wp, dist)) {
            TQ7_LOG(TQ7_LOG_ERROR, "Getting of the match info failed!");
            out.clear();
            return false;
          }
          P = (d ? dist[0] : dist[1]) / 2;
        } else {
          P = int32(r.m_nLinkDist / 2);
        }
        P = std::max(P, 10);
        if (L <= P) P = L;
        relaxed = false;
        // There is no room for a cut here, so the points gathered so far are shortened instead; an
        // incoming link has none yet and leaves the list empty.
        if (L < 10) {
          TrimHead(out);
          break;
        }
      }
      // The cut lies at most 30 length units from the manoeuvre, as a whole percentage where
      // possible. L = 300 gives 10; L = 8000 gives 0.375, kept because rounding would make it 0; a
      // full 100 becomes 99 to stay off the last vertex.
      double q = P < 30 ? double(P) / L * 100.0 : 30.0 / L * 100.0;
      const double rounded = double(std::lround(q));
      q = rounded == 0 ? q : rounded >= 100 ? 99 : rounded;
      int32 s = -1;
      // The distance counts from the manoeuvre, which is the driven end of the incoming link and
      // the driven start of an outgoing one; a link stored against driving swaps the two.
      const bool reverse = incoming ? !d : d;
      const vec2i X = GetPointFromPercent(count, pts, float(q), s, reverse, relaxed);
      if (s >= 0) {
        // X lies on stored segment s; in driving order on segment sd.
        const int32 sd = d ? c - 2 - s : s;
        if (incoming) {
          const vec2i beyond = at(sd);
          // The vertex beyond the cut only supplies a direction. If it equals X the marker takes
          // its place, since two equal neighbours would be merged at the end and X would lose its
          // role.
          out.push_back(beyond == X ? marker : beyond);
          out.push_back(X);
          for (int32 i = sd + 1; i < c; ++i) out.push_back(at(i));
        } else {
          for (int32 i = 0; i <= sd; ++i) out.push_back(at(i));
          out.push_back(X);
          const vec2i beyond = at(sd + 1);
          out.push_back(beyond == X ? marker : beyond);
        }
      }
    }
    // The heading comes from the last two real points of the incoming link, skipping markers. With
    // dx as the first argument of atan2, 0 is north and a quarter turn east is pi / 2. With fewer
    // than two real points it stays unchanged.
    if (incoming && out.size() >= 2) {
      int32 j = int32(out.size()) - 1;
      while (j >= 0 && out[size_t(j)] == marker) --j;
      int32 i = j - 1;
      while (i >= 0 && out[size_t(i)] == marker) --i;
      if (i >= 0) {
        const float s = m_pData->GetLongitudeScale();
        const double dx = RoundAway((double(out[size_t(j)].x) - out[size_t(i)].x) * s);
        heading = float(std::atan2(dx, double(out[size_t(j)].y) - out[size_t(i)].y));
      }
    }
    if (!incoming && !moved) break;
  }
  // Adjoining links share their joint vertex, which would otherwise appear twice.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return true;
}

// True also covers the cases with nothing to build, such as no current state, an index past the
// end or index 0.
bool CTurnArrowMgr::UpdateTurnArrow(uint32 index, bool& atWaypoint, bool which, float& heading) {
  atWaypoint = false;
  IRouteSource* source = m_pData ? m_pData->GetSource() : nullptr;
  CRouteDrawingData::TMapServiceState* st = m_pData ? m_pData->GetCurrentState() : nullptr;
  if (!source || int32(index) >= source->GetPathSegmentCount() || !st) return true;
  int32 M = -1, kind = 0;
  vec2d turn;
  if (!source->GetSegment(int32(index), M, kind, turn)) return false;
  atWaypoint = kind == 21 || kind == 22;
  CRouteTurnArrow& arrow = st->arrows[which ? 1 : 0];
  if (atWaypoint) {
    arrow.Clear();
    return which ? GetWaypointOrientation(m_pData, index, heading) : true;
  }
  if (index == 0) return true;
  // The slot already holds this segment's arrow; heading is then left as the caller passed it.
  if (st->arrowIndex[which ? 1 : 0] == int32(index) && arrow.HasPoints()) return true;
  std::vector<vec2i> points;
  if (!GetTurnArrowPoints(int32(index), points, heading)) {
    if (which) m_pData->SetTurnArrowIndex(-1, 1);
    return false;
  }
  if (points.size() < 2) {
    m_pData->SetTurnArrowIndex(-1, which ? 1 : 0);
    return true;
  }
  if (!arrow.Create(vec2i(int32(turn.x), int32(turn.y)), points)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Turn arrow was not built!");
    return false;
  }
  // The index is set only after Create succeeded, so a failed build returns before this segment is
  // recorded as the slot's arrow.
  m_pData->SetTurnArrowIndex(int32(index), which ? 1 : 0);
  return true;
}

float CTurnArrowMgr::Bearing(const vec2i& a, const vec2i& b) {
  if (a == b) return 0;
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double my = a.y + dy / 2;
  // One unit of y counts as 1e-5 degree of latitude, and dx shrinks with the cosine at the middle
  // of the line. At y = 6000000 (60 degrees) the factor is 0.5, so dx = 200 and dy = 100 give
  // about pi / 4. The factor stays at 0.34 from about 70 degrees on.
  const double s = std::max(std::cos(my * 1e-5 * 3.14159265358979323846 / 180.0), 0.34);
  return float(std::atan2(dx * s, dy));
}

bool CTurnArrowMgr::GetWaypointOrientation(CRouteDrawingData* data, uint32 index, float& orientation) {
  IRouteSource* source = data ? data->GetSource() : nullptr;
  if (!source) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTurnArrowMgr::GetWaypointOrientation - scene manager not found");
    return false;
  }
  const int32 segments = source->GetPathSegmentCount();
  if (segments <= 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTurnArrowMgr::GetWaypointOrientation - path segments not found");
    return false;
  }
  int32 k = -1, kind = 0;
  vec2d turn;
  if (int32(index) >= segments || !source->GetSegment(int32(index), k, kind, turn)) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTurnArrowMgr::GetWaypointOrientation - turn id too large");
    return false;
  }
  CPathLinkArray* links = data->GetPathLinks();
  const int32 n = links ? int32(links->size()) : 0;
  if (k < 0 || k >= n) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTurnArrowMgr::GetWaypointOrientation - Index (%d) outside path link array (size %d)", k,
            n);
    return false;
  }
  // Points of link k in driving order (copied out of the shared buffer).
  auto driving = [&](int32 i, std::vector<vec2i>& out) {
    // Points are kept in the order they are delivered; the travel direction is applied below
    // through ePathLinkAgainst.
    uint32 count = 0;
    int32 flags = 0;
    const vec2i* p = data->GetRouteLinkPoints(i, count, flags);
    if (!p) {
      TQ7_LOG(TQ7_LOG_ERROR, "CTurnArrowMgr::GetWaypointOrientation - Pointer to points of the route link %d is NULL!",
              i);
      return false;
    }
    out.assign(p, p + count);
    return true;
  };
  std::vector<vec2i> pts;
  if (!driving(k, pts)) return false;
  const TLinkWaypointClip* clip = data->FindClip(k);
  if (k >= 1 && clip && clip->startIndex == TLinkWaypointClip::kNotDrawn &&
      clip->endIndex == TLinkWaypointClip::kNotDrawn) {
    clip = data->FindClip(k - 1);
    if (!clip) {
      TQ7_LOG(TQ7_LOG_ERROR, "CTurnArrowMgr::GetWaypointOrientation - failed to check next route path link");
      return false;
    }
  }
  const int32 c = int32(pts.size());
  // A single point has no direction: the call succeeds and orientation keeps its value.
  if (c < 2) return true;
  const TLinkPathData& r = (*links)[uint32(k)];
  const bool reversed = (r.m_nLinkFlags & ePathLinkAgainst) != 0;
  auto valid = [](int32 i) { return i != TLinkWaypointClip::kNone && i != TLinkWaypointClip::kNotDrawn; };
  if (clip && valid(clip->startIndex) && data->ClipToMap(clip->start) == r.m_ptLinkFirstPoint && k + 1 < n) {
    // The waypoint lies at the start of its link: the last driven segment
    // of the link before it.
    std::vector<vec2i> prev;
    if (!driving(k + 1, prev)) return false;
    const int32 m = int32(prev.size());
    if (m < 2) return true;
    const bool back = ((*links)[uint32(k + 1)].m_nLinkFlags & ePathLinkAgainst) != 0;
    // On a link stored against driving, the last driven segment is the first stored one, taken
    // from point 1 to point 0.
    orientation = back ? Bearing(prev[1], prev[0]) : Bearing(prev[size_t(m - 2)], prev[size_t(m - 1)]);
    return true;
  }
  int32 from, to;
  const int32 s = clip ? clip->startIndex : TLinkWaypointClip::kNone, e = clip ? clip->endIndex : TLinkWaypointClip::kNone;
  // Picks two neighbouring points in driving order, at a clip index if one is valid, else at the
  // link's driven start. With 5 points and no clip that is 0 to 1, or 4 to 3 when reversed.
  if (reversed) {
    if (valid(s)) from = s + 1, to = s;
    else if (valid(e)) from = e + 1, to = e;
    else from = c - 1, to = c - 2;
  } else {
    if (valid(e)) from = e, to = e + 1;
    else if (valid(s)) from = s, to = s + 1;
    else from = 0, to = 1;
  }
  // A clip index on the last point has no neighbour after it, so the pair can leave the array.
  if (from < 0 || from >= c || to < 0 || to >= c) {
    TQ7_LOG(TQ7_LOG_ERROR,
            "CTurnArrowMgr::GetWaypointOrientation - Error when calculating points indexes for turn id %d - link %d",
            int32(index), k);
    return false;
  }
  orientation = Bearing(pts[size_t(from)], pts[size_t(to)]);
  return true;
}
