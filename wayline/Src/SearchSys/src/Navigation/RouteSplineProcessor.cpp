// The route spline processor: the route's geometry near the vehicle as
// streets and chains, its segments as match candidates, the spline through
// the chain of the current match and the points further along it.
#include "SearchSys/inc/Navigation/RouteSplineProcessor.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"
#include "SearchSys/inc/Common/LinkDecoding.h"
#include "SearchSys/inc/Common/RoadNetwork.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace {
const double kPi = 3.14159265358979323846;

bool SamePoint(const vec2i& a, const vec2i& b) { return a.x == b.x && a.y == b.y; }

// Whether segment ab touches the box (left <= x < right, top <= y < bottom).
bool Inside(const recti& box, const vec2i& p) {
  // Half-open, so a point on the right or bottom edge is outside: with left 0 and right 10, x = 0
  // is in and x = 10 is not.
  return p.x >= box.left && p.x < box.right && p.y >= box.top && p.y < box.bottom;
}
// Segments ab and cd cross when the ends of each lie on different sides of the other. A cross
// product of 0 counts with the negative side, so two segments on one straight line give false. The
// products are formed in double, since those of large coordinates would not fit an int32.
bool SegmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  auto cross = [](double ox, double oy, double px, double py, double qx, double qy) {
    return (px - ox) * (qy - oy) - (py - oy) * (qx - ox);
  };
  const double d1 = cross(cx, cy, dx, dy, ax, ay), d2 = cross(cx, cy, dx, dy, bx, by);
  const double d3 = cross(ax, ay, bx, by, cx, cy), d4 = cross(ax, ay, bx, by, dx, dy);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}
bool SegmentTouchesBox(const recti& box, const vec2i& a, const vec2i& b) {
  // The cheap test first. With both ends outside, the segment can still pass through the box, and
  // then it crosses at least one edge.
  if (Inside(box, a) || Inside(box, b)) return true;
  const double l = box.left, t = box.top, r = box.right, btm = box.bottom;
  return SegmentsCross(a.x, a.y, b.x, b.y, l, t, r, t) || SegmentsCross(a.x, a.y, b.x, b.y, r, t, r, btm) ||
         SegmentsCross(a.x, a.y, b.x, b.y, r, btm, l, btm) || SegmentsCross(a.x, a.y, b.x, b.y, l, btm, l, t);
}
}  // namespace

// The link record is allocated once and reused as the decoding buffer of every link a search
// reads, so its content lasts until the next read.
CRouteSplineProcessor::CRouteSplineProcessor() : m_pLink(new TLinkAllData()) { Reset(true); }

// The point buffer and the link record are owned here; the reader and the routing object are not
// released.
CRouteSplineProcessor::~CRouteSplineProcessor() {
  delete[] m_pPoints;
  delete m_pLink;
}

// Drops the geometry of the last search but keeps the point buffer's capacity. Without full, the
// spline cursor, the match slots and the waypoint map survive, which lets matching run on from one
// search to the next. A new route needs full, because the map is keyed by path link index.
void CRouteSplineProcessor::Reset(bool full) {
  m_streets.clear();
  m_chains.clear();
  m_nPoints = 0;
  m_nCurrentChain = -1;
  // Clears both bits, then sets eToFit again: the next UpdateSpline has to fit, and the old spline
  // does not count as valid until it has. Other state bits stay as they are.
  m_nState = (m_nState & ~uint32(eToFit | eSplineValid)) | eToFit;
  m_nFitTime = 0;
  if (full) {
    InvalidateSpline();
    m_waypoints.clear();
  }
}

// The cursors and the slots go together: slots hold point numbers counted along a chain and mean
// nothing without the spline they were matched on.
void CRouteSplineProcessor::InvalidateSpline() {
  m_spline.DropCursor();
  m_savedCursor = TSplineCursor();
  for (TMatchSlot& s : m_slots) s.Clear();
}

// Factor for x differences that makes them comparable with y differences, since a step in
// longitude is shorter on the ground than the same step in latitude. Without reference data it is
// 1.0, which leaves x as it is.
double CRouteSplineProcessor::LongitudeScale() const {
  if (m_pReader && m_pReader->GetWGS84()) return m_pReader->GetWGS84()->GetReferenceCosine();
  return 1.0;
}

bool CRouteSplineProcessor::IsAgainst(uint32 pathLink) const {
  if (!m_pRouting) return false;
  CPathLinkArray& links = m_pRouting->GetPathLinkArray();
  return pathLink < links.size() && (links[pathLink].m_nLinkFlags & ePathLinkAgainst) != 0;
}

// Grows the buffer to hold at least n points and never shrinks it. Growing moves the points, so
// pointers into the old buffer become invalid. On failure the old buffer is released too and the
// count set to 0, so street ranges recorded before no longer refer to any points and the caller
// has to give up the search.
bool CRouteSplineProcessor::AllocateBuff(uint32 n) {
  if (m_nCapacity >= n) return true;
  TSplineInputPoint* grown = new (std::nothrow) TSplineInputPoint[n];
  if (!grown) {
    delete[] m_pPoints;
    m_pPoints = nullptr;
    m_nCapacity = 0;
    m_nPoints = 0;
    TQ7_LOG(5, "AllocateBuff - failed to allocate memory for %i points!", int32(n));
    return false;
  }
  for (uint32 i = 0; i < m_nPoints; ++i) grown[i] = m_pPoints[i];
  delete[] m_pPoints;
  m_pPoints = grown;
  m_nCapacity = n;
  return true;
}

bool CRouteSplineProcessor::ComputeBufferSize(uint32 n) {
  // Nothing near the vehicle is a valid outcome, not a failure.
  if (n == 0) return true;
  if (!m_pRouting) return false;
  CPathLinkArray& links = m_pRouting->GetPathLinkArray();
  if (links.empty()) return false;
  // A link of the route holds a few points; the estimate only sizes the
  // buffer (appending grows it as needed).
  const float perLink = 8.0f;
  // For 3 links this is 3 * 8 * 1.2 = 28.8, rounded to 29 points.
  const uint32 e = uint32(TQ7RoundHalfAway(double(float(n) * perLink * 1.2f)));
  if (!AllocateBuff(e)) {
    TQ7_LOG(5, "ComputeBufferSize - failed!");
    return false;
  }
  return true;
}

// Detects a path link that repeats the road link of the last street, in the same direction and
// with the same shape. It then gets a street of its own that shares the last one's points and
// chain, and true tells the caller to add neither candidates nor points. Otherwise the shape is
// remembered for the next comparison.
bool CRouteSplineProcessor::CheckDuplicateLink(uint32 k, TCompLink& previous, const TCompLink& current) {
  if (m_streets.empty() || m_streets.back().pathLink == uint32(-1) || !m_pRouting) return false;
  CPathLinkArray& links = m_pRouting->GetPathLinkArray();
  const TGeometryStreet& last = m_streets.back();
  if (k < links.size() && last.pathLink < links.size()) {
    const TLinkPathData& a = links[k];
    const TLinkPathData& b = links[last.pathLink];
    const bool sameLink = a.m_nLinkOffset == b.m_nLinkOffset && a.m_nTileID == b.m_nTileID;
    const bool sameDirection = (a.m_nLinkFlags & ePathLinkAgainst) == (b.m_nLinkFlags & ePathLinkAgainst);
    if (sameLink && sameDirection && previous == current) {
      // The copy keeps the point range and the chain number; just the path link differs, so a
      // lookup by either index finds the same points.
      TGeometryStreet repeat = last;
      repeat.pathLink = k;
      try {
        m_streets.push_back(repeat);
      } catch (const std::bad_alloc&) {
        TQ7_LOG(5, "PopulateBuffer: m_GeometryStreetList.push_back() failed! STL allocation error!");
        return false;
      }
      return true;
    }
  }
  previous = current;
  return false;
}

// Reduces the link to the part its route leg uses, writing the shortened shape back into link.
// True means the link has a usable shape, whole if the map has no entry for k; false means it
// contributes no points of its own. The record's base then maps segments of the shortened shape
// back to those of the full link.
bool CRouteSplineProcessor::ClipAtWaypoint(uint32 k, TLinkAllData& link, TWaypointRouteLink& record) {
  record = TWaypointRouteLink();
  auto it = m_waypoints.find(k);
  if (it == m_waypoints.end()) {
    record.startSegment = TWaypointRouteLink::kNone;
    return true;
  }
  record = it->second;
  const int32 n = link.nNumPoints < int32(link.arrPoints.size()) ? link.nNumPoints : int32(link.arrPoints.size());
  const int32 s = record.startSegment, e = record.endSegment;
  if (s == TWaypointRouteLink::kUnused) return false;
  // Segment numbers beyond the link's points do not come from it.
  if ((s != TWaypointRouteLink::kNone && (s < 0 || s + 1 >= n)) ||
      (e != TWaypointRouteLink::kNone && (e < 0 || e >= n)))
    return false;
  // Built in a separate buffer because the link's own points are still being read while the new
  // list grows.
  m_clipped.clear();
  bool ok = true;
  auto add = [this, &ok](const vec2i& q) { ok = ok && m_clipped.push_back(q); };
  // The cut point is left out when it coincides with the last point added, which would make a
  // segment of length zero.
  auto addEnd = [&] {
    if (m_clipped.empty() || !(m_clipped[m_clipped.size() - 1] == record.end)) add(record.end);
  };
  if (s == TWaypointRouteLink::kNone) {
    if (e == TWaypointRouteLink::kNone) return false;
    for (int32 j = 0; j <= e; ++j) add(link.arrPoints[uint32(j)]);
    addEnd();
  } else {
    // With 6 points, start segment 1 and end segment 3 the result is start, p2, p3, end. Its
    // segment 0 is link segment 1 and its segment 2 is link segment 3, so adding base 1 gives the
    // link's number.
    record.base = s;
    add(record.start);
    int32 from = s + 1;
    // A cut exactly on the next point leaves nothing of segment s. The shape then begins one
    // segment later: with s = 1 and start equal to p2, base is 2 and copying goes on from p3.
    if (record.start == link.arrPoints[uint32(s + 1)]) {
      record.base = s + 1;
      from = s + 2;
    }
    const int32 last = e == TWaypointRouteLink::kNone ? n - 1 : e;
    for (int32 j = from; j <= last; ++j) add(link.arrPoints[uint32(j)]);
    if (e != TWaypointRouteLink::kNone) addEnd();
  }
  // One point makes no segment, so a part of fewer than 2 points counts as unused.
  if (!ok || m_clipped.size() < 2 || !link.arrPoints.assign(m_clipped.begin(), m_clipped.end())) return false;
  link.nNumPoints = int32(m_clipped.size());
  return true;
}

// Turns the segments of one link that lie near p into match candidates, appended to those already
// in info. Distances and headings are computed with x scaled, while the stored end points keep the
// reader's coordinates. A full candidate list is no error: further segments are left out.
bool CRouteSplineProcessor::FillSegments(uint32 k, const vec2i& p, const recti& box, const TLinkAllData& link,
                                         CGPSInfo& info, int32 base) {
  const double sc = LongitudeScale();
  const double px = p.x * sc, py = p.y;
  const int32 h = (box.right - box.left) / 2;
  const bool against = IsAgainst(k);
  const uint16 attributes = link.wLinkAttributes;
  const bool noAgainst = (attributes & 0x100) != 0, noAlong = (attributes & 0x200) != 0;
  CPathLinkArray& links = m_pRouting->GetPathLinkArray();
  const TLinkPathData& pl = links[k];
  const int32 stringTile = m_pReader ? int32(m_pReader->GetStringTileId(link.nTileId)) : -1;
  for (int32 j = 0; j + 1 < link.nNumPoints; ++j) {
    const vec2i& pa = link.arrPoints[uint32(j)];
    const vec2i& pb = link.arrPoints[uint32(j + 1)];
    if (!SegmentTouchesBox(box, pa, pb)) continue;
    const double ax = pa.x * sc, ay = pa.y, bx = pb.x * sc, by = pb.y;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    // Position of the foot of the perpendicular from p along the segment, held to 0..1 so that the
    // distance beyond an end is measured to that end. A segment of length zero gives 0 and so the
    // distance to its first point.
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const int32 dist = int32(std::hypot(ax + t * dx - px, ay + t * dy - py));
    if (dist >= h) continue;
    // On a link that is a single segment this short, whole-number coordinates give too coarse a
    // heading. Short segments within longer links are kept.
    if (link.nNumPoints == 2 && std::hypot(double(pb.x - pa.x), double(pb.y - pa.y)) < 3.0) continue;
    // This limit is tested once per segment, and a segment can add two candidates, so the array
    // bound is tested again for each direction below.
    if (info.nFreeMatchLinkID >= kCandidateLimit) continue;
    for (int32 dir = 0; dir < 2; ++dir) {
      const bool alongOrder = dir == 0;
      bool allowed;
      if (!noAgainst && !noAlong) {
        // On a link travelled against its point order, against is true, so direction 0 is refused
        // and direction 1 allowed.
        allowed = alongOrder != against;  // only the route's direction
      } else {
        // With either attribute bit set, the bits alone decide. The candidate may then run
        // opposite to the route, and it lacks eMatchOnRouteForward below.
        allowed = alongOrder ? !noAlong : !noAgainst;
      }
      if (!allowed || info.nFreeMatchLinkID >= kGPS_NUM_MATCH_LINKS) continue;
      TLinkMapMatchInfo& c = info.arrCandidates[info.nFreeMatchLinkID++];
      c.Clear();
      c.nPathLinkID = int32(k);
      c.nCost = TQ7INT_MAX;
      c.ptStart = alongOrder ? pa : pb;
      c.ptEnd = alongOrder ? pb : pa;
      // Clockwise from north in degrees. The frame's y grows southwards, hence start minus end:
      // going from (0,0) to (10,0) gives 90, to (0,10) gives 180, and to (-10,0) gives -90, made
      // 270 below.
      double hd = std::atan2((c.ptEnd.x - c.ptStart.x) * sc, double(c.ptStart.y - c.ptEnd.y)) * 180.0 / kPi;
      if (hd < 0) hd += 360.0;
      // A tiny negative angle plus 360 can round to exactly 360.0, which is outside the range 0 to
      // below 360.
      if (hd >= 360.0) hd -= 360.0;
      c.dHeading = hd;
      c.nFlags = eMatchNotGood;
      if (alongOrder != against) c.nFlags |= eMatchOnRouteForward;
      if (alongOrder) c.nFlags |= eMatchLinkOrder;
      // Two numberings: nShapeSeg counts along the full link, nRouteStreetSegment along the
      // possibly shortened shape. GetChainSegment needs the second one to find the segment among
      // the buffered points.
      c.nShapeSeg = int16(base + j);
      c.nRouteStreetSegment = int16(j);
      c.nLinkID = pl.m_nLinkOffset;
      c.nTileID = pl.m_nTileID;
      c.nStringTileID = stringTile;
      c.nNameRecord = link.wszName.IsEmpty() ? -1 : int32(link.dwDrawOffset);
      c.nAdminArea = link.nAddressRecord == -1 ? -1 : int32(link.dwAdminRef);
      c.nAttributes = attributes;
      c.nRoadClass = link.nRoadType;
      c.nByteA = link.nAttrByte1;
      c.nByteB = link.nAttrByte2;
    }
  }
  return true;
}

// Appends the link's points in the direction of travel and records them as a street. If the street
// before belongs to path link k + 1 and ends where this one begins, the two share that point and
// the chain goes on; otherwise a new chain starts.
bool CRouteSplineProcessor::PopulateBuffer(uint32 k, const TLinkAllData& link) {
  const uint32 n = uint32(link.nNumPoints);
  if (n == 0) return true;
  // Has to come before the last point is looked at below, because growing the buffer moves it.
  if (!AllocateBuff(m_nPoints + n)) {
    TQ7_LOG(5, "PopulateBuffer - failed!");
    return false;
  }
  const bool against = IsAgainst(k);
  auto travel = [&](uint32 v) { return link.arrPoints[against ? n - 1 - v : v]; };
  uint32 connected = 0;
  if (!m_streets.empty() && m_streets.back().pathLink == k + 1 && m_nPoints > 0) {
    const TSplineInputPoint& last = m_pPoints[m_nPoints - 1];
    if (SamePoint(travel(0), vec2i(last.x, last.y))) connected = 1;
  }
  for (uint32 v = connected; v < n; ++v) {
    const vec2i q = travel(v);
    TSplineInputPoint& out = m_pPoints[m_nPoints + v - connected];
    out.x = q.x;
    out.y = q.y;
    // Ids depend on the path link and the vertex, not on the place in the buffer. The last vertex
    // takes the id of the next link's first: with k = 7 and 3 points the ids are 7K, 7K - 1 and
    // 6K, K being kIdsPerLink, and link 6 starts at 6K. A shared point thus has one id whichever
    // link supplies it.
    out.id = (v + 1 == n && k != 0) ? (k - 1) * kIdsPerLink : k * kIdsPerLink - v;
  }
  TGeometryStreet street;
  // A connected street starts on the shared point, so end - first is n in both cases. With 10
  // points buffered and n = 4, a connected street covers 9 up to but not including 13, and 3
  // points are added.
  street.first = m_nPoints - connected;
  street.end = m_nPoints + n - connected;
  street.pathLink = k;
  street.m_nChain = connected ? m_streets.back().m_nChain : (m_streets.empty() ? 0 : m_streets.back().m_nChain + 1);
  try {
    m_streets.push_back(street);
    // Holds the index of the chain's first street. Chain numbers count up from 0 with each entry,
    // so a chain's number is also its place in this list.
    if (!connected) m_chains.push_back(uint32(m_streets.size() - 1));
  } catch (const std::bad_alloc&) {
    TQ7_LOG(5, "PopulateBuffer: m_GeometryStreetList.push_back() failed! STL allocation error!");
    return false;
  }
  // Counted last, so a failed append leaves the number of points unchanged.
  m_nPoints += n - connected;
  return true;
}

// Collects the route's path links near p, reads and shortens their shapes, and fills both the
// candidates in info and the street and chain lists. Indexes fall towards the destination, so
// walking them downwards follows the direction of travel. UpdateSpline and MatchOnSpline work on
// what this leaves. On a false return the lists may be empty or partly filled.
bool CRouteSplineProcessor::FindNearestRoutesSegments(const vec2i& p, CGPSInfo& info, int32 previous) {
  Reset(false);
  if (!m_pRouting || !m_pReader || !m_pRouting->IsRouteAvailable(false)) return false;
  const double unit = m_pReader->GetMetresPerUnit();
  const int32 r = TQ7RoundHalfAway(300.0 / (unit > 0 ? unit : 1.0));
  const double sc = LongitudeScale();
  // Widened so that the box reaches as far on the ground in x as in y: with a scale of 0.5, r =
  // 300 gives rx = 600.
  const int32 rx = TQ7RoundHalfAway(r / (sc > 0 ? sc : 1.0));
  recti box(p.x - rx, p.y - r, p.x + rx, p.y + r);
  if (box.right <= box.left || box.bottom <= box.top) {
    TQ7_LOG(5, "FindNearestRoutesSegments failed - invalid input rectangle around vPt(%i, %i)!", p.x, p.y);
    return false;
  }
  CPathLinkArray& links = m_pRouting->GetPathLinkArray();
  int32 n = int32(links.size());
  // Starts two path links behind the previous match: for previous = 10, n becomes 13 and the walk
  // begins at 12. Without a usable previous match the whole route is walked.
  if (previous != TQ7INT_MAX && previous >= 0 && previous + 3 <= n) n = previous + 3;
  // The waypoint map is filled once per route, at the first search.
  const bool fill = m_waypoints.empty();
  if (fill) {
    m_nState |= eNoWaypointMap;
  } else {
    m_nState &= ~uint32(eNoWaypointMap);
  }
  // A route shown on a map has its path link rectangles in map units (the
  // route drawing converts them in place, the legs read them so); the same
  // box in map units finds them there. The link shapes read below are in
  // the reader's frame either way.
  const int32 ox = int32(std::lround(m_pReader->GetOriginX())), oy = int32(std::lround(m_pReader->GetOriginY()));
  // The y axes point in opposite ways, so top and bottom change places: with oy = 5000, a box from
  // 100 to 700 becomes 4300 to 4900.
  const recti mapBox(ox + box.left, oy - box.bottom, ox + box.right, oy - box.top);
  auto meets = [](const recti& a, const recti& b) {
    return b.left <= a.right && a.left <= b.right && b.top <= a.bottom && a.top <= b.bottom;
  };
  m_collected.clear();
  uint32 visited = 0;
  const int32 kNone = TWaypointRouteLink::kNone, kUnused = TWaypointRouteLink::kUnused;
  auto cut = [&](int32 i) {
    TWaypointRouteLink r;
    m_pRouting->GetWaypointSplitOnLink(i, &r.start, &r.end, &r.startSegment, &r.endSegment, nullptr, nullptr);
    return r;
  };
  // Tile numbers -1 and 0 are treated as the same tile in the comparison.
  auto tile = [](int32 t) { return t == -1 ? 0 : t; };
  // The destination link (path link 0) keeps all its points: guidance sees
  // the destination passed only from a match beyond it. Both sides at the
  // whole-link answer leave the link whole.
  auto enter = [&](uint32 key, const TWaypointRouteLink& r) {
    if (key == 0 || (r.startSegment == kUnused && r.endSegment == kUnused)) return;
    m_waypoints.insert({key, r});
  };
  const int32 last = int32(links.size()) - 1;
  for (int32 i = n - 1; i >= 0; --i) {
    const TLinkPathData& pl = links[uint32(i)];
    const recti& b = pl.m_rcLinkBounds;
    // Done before the waypoint test, so the link that ends the collection is itself still part of
    // it.
    if (meets(box, b) || meets(mapBox, b)) m_collected.push_back(uint32(i));
    // Only a path link at a waypoint, or the route's start link, has a cut.
    if (pl.m_nWayPointNum == TQ7SHORT_MAX && i != last) {
      ++visited;
      continue;
    }
    const TWaypointRouteLink r = cut(i);
    if (r.startSegment != kNone || r.endSegment != kNone) {
      if (fill) {
        enter(uint32(i), r);
        // The next path link runs on from the waypoint on the same road
        // link: it gets its own part of the link now, since the collection
        // ends here until the waypoint is passed. Each leg keeps its part.
        const TLinkPathData* before = i > 0 ? &links[uint32(i - 1)] : nullptr;
        if (before && before->m_nLinkOffset == pl.m_nLinkOffset && tile(before->m_nTileID) == tile(pl.m_nTileID))
          enter(uint32(i - 1), cut(i - 1));
      }
      // A path link at a waypoint ends the collection from the second
      // visited path link on.
      if (visited > 0) break;
    }
    ++visited;
  }
  // Sizing up front avoids repeated growing while the links are appended.
  if (!ComputeBufferSize(uint32(m_collected.size()))) {
    TQ7_LOG(5, "FindNearestRoutesSegments(): ComputeBufferSize(%i) failed! ", int32(m_collected.size()));
    return false;
  }
  TLinkAllData& link = *m_pLink;
  TCompLink previousLink;
  for (uint32 k : m_collected) {
    const TLinkPathData& pl = links[k];
    uint32 size = 0;
    // shape, name and admin reference (a slave's from its master)
    const int32 res = m_pReader->ReadLinkDraw(nullptr, uint32(pl.m_nLinkOffset), &link, nullptr, size,
                                              kRLT_POINTS | kRLT_NAME | kRLT_ADMIN | kRLT_TEXTS,
                                              uint32(pl.m_nTileID));
    if (res == 3 || res == -2) {
      TQ7_LOG(4, "FindNearestRoutesSegments(): GetLinkDrawData(%i) failed because tile is not present(%i)! ",
              pl.m_nLinkOffset, pl.m_nTileID);
      // The missing link leaves a gap in the path link indexes, so the next street cannot connect
      // and starts a new chain. Any other read error ends the search.
      continue;
    }
    if (res != 0) {
      TQ7_LOG(5, "FindNearestRoutesSegments(): GetLinkDrawData(%i) failed! ", pl.m_nLinkOffset);
      return false;
    }
    // The loops over the shape run to nNumPoints, so it must not exceed the points actually held.
    if (link.nNumPoints > int32(link.arrPoints.size())) link.nNumPoints = int32(link.arrPoints.size());
    TWaypointRouteLink record;
    const bool used = ClipAtWaypoint(k, link, record);
    TCompLink current;
    current.count = link.nNumPoints;
    if (link.nNumPoints > 0) {
      current.first = link.arrPoints[0];
      current.last = link.arrPoints[uint32(link.nNumPoints - 1)];
    }
    if (!used) {
      // Setting previous to current makes the shape comparison hold, so the road link and
      // direction alone decide. A path link with no part of its own then still gets a street,
      // sharing the neighbour's points, if it lies on the same road link; otherwise it gets none.
      previousLink = current;
      CheckDuplicateLink(k, previousLink, current);
      continue;
    }
    // The points and candidates of a repeated link are already in, and adding them again would
    // double them.
    if (CheckDuplicateLink(k, previousLink, current)) continue;
    if (!FillSegments(k, p, box, link, info, record.base)) {
      TQ7_LOG(5, "FindNearestRoutesSegments(): FillSegments(%i) failed! ", int32(k));
      return false;
    }
    if (!PopulateBuffer(k, link)) {
      TQ7_LOG(5, "PopulateBuffer() failed! ");
      return false;
    }
  }
  return true;
}

// Finds the buffer index of the first point of the match's segment in travel order, and its chain.
// Both are uint32(-1) on failure, as when the match comes from a search whose streets have since
// been replaced.
uint32 CRouteSplineProcessor::GetChainSegment(const TLinkMapMatchInfo& match, uint32& chain) const {
  chain = uint32(-1);
  const int32 nLinks = m_pRouting ? int32(m_pRouting->GetPathLinkArray().size()) : 0;
  if (match.nPathLinkID < 0 || match.nPathLinkID >= nLinks) {
    TQ7_LOG(5, "GetChainSegment() ! mmi.nPathLinkID(%i) >= nLinks(%i)", match.nPathLinkID, nLinks);
    return uint32(-1);
  }
  // Path-link indexes fall along the street list.
  int32 lo = 0, hi = int32(m_streets.size()) - 1, found = -1;
  const uint32 k = uint32(match.nPathLinkID);
  while (lo <= hi) {
    const int32 mid = (lo + hi) / 2;
    const uint32 v = m_streets[uint32(mid)].pathLink;
    if (v == k) {
      found = mid;
      break;
    }
    // The list is sorted downwards, so a larger index than the one sought means going on to the
    // right.
    if (v > k) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  if (found < 0) {
    TQ7_LOG(5, "GetChainSegment() ! mmi.nPathLinkID(%i) not found!", match.nPathLinkID);
    return uint32(-1);
  }
  const TGeometryStreet& st = m_streets[uint32(found)];
  const int32 m = int32(st.end - st.first);
  const int32 s = match.nRouteStreetSegment;
  if (s < 0 || s >= m - 1) {
    TQ7_LOG(5, "GetChainSegment() ! nRouteStreetSegment(%i) >= nStreetPts(%i) not found!", s, m);
    return uint32(-1);
  }
  chain = st.m_nChain;
  // Points of a link travelled against its order are buffered in reverse, so segments count from
  // the other end: with 5 points, segment 0 lies at first + 5 - 2 - 0 = first + 3.
  return IsAgainst(k) ? st.first + uint32(m - 2 - s) : st.first + uint32(s);
}

// Gives a view into the point buffer, not a copy; it holds until the next search.
bool CRouteSplineProcessor::GetChainPts(uint32 chain, TRSPBuffPoints& points) const {
  points = TRSPBuffPoints();
  if (chain >= m_chains.size() || m_streets.empty()) return false;
  const uint32 firstStreet = m_chains[chain];
  if (firstStreet >= m_streets.size() || m_streets[firstStreet].m_nChain != chain) return false;
  const uint32 first = m_streets[firstStreet].first;
  // Streets of a chain lie next to each other in the buffer, so a chain ends where the next one
  // begins, and the last chain ends with the last street.
  const uint32 end = chain + 1 < m_chains.size() ? m_streets[m_chains[chain + 1]].first : m_streets.back().end;
  if (end > m_nPoints || end < first) {
    TQ7_LOG(5, "GetChainPts: Invalid number of points(%i)", int32(end - first));
    return false;
  }
  points.points = m_pPoints + first;
  points.count = end - first;
  return true;
}

// Fits the spline through the whole chain of the match, once per search: eToFit is set by Reset
// and taken here. With no streets it returns true yet leaves no valid spline, so a true result
// alone does not mean there is one.
bool CRouteSplineProcessor::UpdateSpline(const TLinkMapMatchInfo& match) {
  if (!HasState(eToFit)) return true;
  // Cleared before the attempt, so a failed fit is not tried again until the next Reset.
  m_nState &= ~uint32(eToFit | eSplineValid);
  if (m_streets.empty()) return true;
  uint32 chain;
  const uint32 s = GetChainSegment(match, chain);
  if (s == uint32(-1) || chain == uint32(-1)) {
    TQ7_LOG(5, "UpdateSpline() ! GetChainSegment(mmi.nPathLinkID(%i)) failed!", match.nPathLinkID);
    return false;
  }
  m_nCurrentChain = int32(chain);
  auto is = [&](uint32 i, const vec2i& q) { return i < m_nPoints && m_pPoints[i].x == q.x && m_pPoints[i].y == q.y; };
  // Makes sure the indexes found really belong to this match: one end of the buffered segment must
  // coincide with an end of the match. Either end will do, because the match may run against the
  // buffered direction.
  if (!(is(s, match.ptStart) || is(s, match.ptEnd) || is(s + 1, match.ptEnd) || is(s + 1, match.ptStart))) {
    TQ7_LOG(5, "UpdateSpline() ! nBufSegInx(%i) not found!", int32(s));
    return false;
  }
  TRSPBuffPoints pts;
  if (!GetChainPts(chain, pts) || pts.count == 0) {
    TQ7_LOG(5, "UpdateSpline() ! GetChainPts failed!");
    return false;
  }
  if (!m_pReader || !m_pReader->GetWGS84() ||
      !CSmoothSpline::ComputeSpline(m_work, pts.points, pts.count, *m_pReader->GetWGS84(), m_spline)) {
    TQ7_LOG(5, "UpdateSpline() ! ComputeSpline failed!");
    return false;
  }
  // If the cursor did not survive the new fit, the earlier matches have no position on it and go
  // as well.
  if (!m_spline.HasCursor())
    for (TMatchSlot& slot : m_slots) slot.Clear();
  tq7PTime now;
  now.SetNowUTC();
  m_nFitTime = uint32(now.GetValue() / 1000000);
  m_nState |= eSplineValid | eSplineChanged;
  return true;
}

// Records the match as the newest one, with its place on the chain. The first match after the
// slots were cleared also puts the spline's cursor there; later ones leave the cursor alone, which
// then moves through GetEstimatedGPSPointOnSpline.
bool CRouteSplineProcessor::MatchOnSpline(const TLinkMapMatchInfo& match, const vec2d& fix) {
  uint32 chain;
  const uint32 s = GetChainSegment(match, chain);
  if (s == uint32(-1)) {
    TQ7_LOG(5, "MatchOnSpline() ! GetChainSegment(mmi.nPathLinkID(%i)) failed!", match.nPathLinkID);
    return false;
  }
  if (chain >= m_chains.size()) return false;
  const uint32 f = m_chains[chain];
  if (f >= m_streets.size()) {
    TQ7_LOG(5, "MatchOnSpline() ! nInx(%i) > m_GeometryStreetList.size(%i)!", int32(f), int32(m_streets.size()));
    return false;
  }
  if (m_streets[f].m_nChain != chain) {
    TQ7_LOG(5, "MatchOnSpline() ! gliStart.m_nChain(%i) != nChain(%i)!", int32(m_streets[f].m_nChain), int32(chain));
    return false;
  }
  const double sc = LongitudeScale();
  const double ax = match.ptStart.x * sc, ay = match.ptStart.y, bx = match.ptEnd.x * sc, by = match.ptEnd.y;
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((fix.x * sc - ax) * dx + (fix.y - ay) * dy) / len2 : 0.0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  // Read before slot 0 is overwritten, as is the copy to slot 1, which keeps the previous match.
  const bool wasNone = m_slots[0].chainPoint == -1;
  m_slots[1] = m_slots[0];
  m_slots[0].match = match;
  m_slots[0].fraction = t;
  // Counted from the chain's first point, as the spline's knots are: with the chain starting at
  // buffer index 20 and s = 23, this is 3.
  m_slots[0].chainPoint = int32(s - m_streets[f].first);
  if (wasNone) {
    // A cursor that cannot be placed is logged, but the match still stands and the result is true.
    if (!m_spline.MatchPointOnSpline(uint32(m_slots[0].chainPoint), t)) {
      TQ7_LOG(4, "MatchOnSpline() MatchPointOnSpline failed for current fix (%i,%.4f)!", m_slots[0].chainPoint, t);
    } else {
      m_savedCursor = m_spline.Cursor();
    }
  }
  return true;
}

// Evaluates the spline delta further along from the cursor and converts the result to absolute
// coordinates. With move the cursor stays at the new place and is saved for UpdateEstimate;
// without it this is a look ahead.
bool CRouteSplineProcessor::GetEstimatedGPSPointOnSpline(double delta, vec2d& point, double& heading, bool move,
                                                         bool extrapolate) {
  vec2d p;
  double h = 0;
  const bool ok = m_spline.MoveCursor(delta, p, h, move, extrapolate);
  // If the step fails, point and heading are still filled, from the cursor's own position, and the
  // false result tells the caller so.
  if (!ok) m_spline.EvaluateAtCursor(p, h);
  if (move) m_savedCursor = m_spline.Cursor();
  const double ox = m_pReader ? m_pReader->GetOriginX() : 0.0, oy = m_pReader ? m_pReader->GetOriginY() : 0.0;
  point.x = (p.x + ox) / 100000.0;
  // The frame's y runs opposite to the absolute one: with an origin of 5000000 and p.y = 1000, the
  // result is 4999000 / 100000 = 49.99.
  point.y = (oy - p.y) / 100000.0;
  heading = h;
  return ok;
}

// An empty slot or a bad number also gives 0.0, so a caller that must tell these from a real
// offset of 0 has to check the slot itself.
double CRouteSplineProcessor::GetSlotOffset(uint32 slot) const {
  if (slot >= 3 || m_slots[slot].chainPoint == -1) return 0.0;
  return m_spline.GetDistanceToVertex(uint32(m_slots[slot].chainPoint), m_slots[slot].fraction);
}

// Writes the place of the saved cursor into slot 2, in the same chain numbering as the matches in
// slots 0 and 1. The slot's match is not touched.
bool CRouteSplineProcessor::UpdateEstimate() {
  if (!HasSpline()) return false;
  uint32 index = 0;
  double fraction = 0;
  if (!m_spline.GetCursorVertex(m_savedCursor, index, fraction)) return false;
  m_slots[2].fraction = fraction;
  m_slots[2].chainPoint = int32(index);
  return true;
}

// Walks the buffered points from the projected position until the distance is reached or a bend
// ends the walk. False also stands for not known: no points, no current match, no reader, or too
// little route ahead.
bool CRouteSplineProcessor::IsRouteStraightAhead(uint32 metres) const {
  if (m_nPoints == 0 || !HasSlot(0) || m_nCurrentChain < 0 || uint32(m_nCurrentChain) >= m_chains.size()) return false;
  const uint32 j0 = m_streets[m_chains[uint32(m_nCurrentChain)]].first + uint32(m_slots[0].chainPoint);
  if (j0 + 1 >= m_nPoints) return false;
  const CWGS84Utils* wgs = m_pReader ? m_pReader->GetWGS84() : nullptr;
  if (!wgs) return false;
  const double sc = LongitudeScale();
  auto pt = [&](uint32 i) { return vec2i(m_pPoints[i].x, m_pPoints[i].y); };
  const vec2i& ps = m_slots[0].match.ptProjection;
  // The first stretch runs from the vehicle's projection, not from the start of its segment, so
  // road already passed is not counted.
  double d = wgs->GetApproxDistMFromWGS84D(ps, pt(j0 + 1));
  uint32 j = j0 + 1;
  while (d < metres && j + 1 < m_nPoints) {
    const double ax = (pt(j).x - pt(j - 1).x) * sc, ay = pt(j).y - pt(j - 1).y;
    const double bx = (pt(j + 1).x - pt(j).x) * sc, by = pt(j + 1).y - pt(j).y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    // The cosine of the turn between neighbouring segments: 1 means straight on, and smaller
    // values mean a sharper bend. A segment of length zero has no direction and ends the walk too.
    if (la <= 0 || lb <= 0 || (ax * bx + ay * by) / (la * lb) <= kStraightCosine) break;
    d += wgs->GetApproxDistMFromWGS84D(pt(j), pt(j + 1));
    ++j;
  }
  if (d < metres || d <= 0) return false;
  // Many small bends can each pass the test above and still add up to a curve. The direct distance
  // against the distance along the road catches that: 310 m direct for 320 m of road gives 0.97,
  // which must exceed the same limit.
  return wgs->GetApproxDistMFromWGS84D(ps, pt(j)) / d > kStraightCosine;
}

uint32 CRouteSplineProcessor::GetChainCount(ISmootherVisualInfo::TChainType type) const {
  if (type == ISmootherVisualInfo::eRouteChains) return uint32(m_chains.size());
  // One spline is reported as soon as there is a chain, even before it has been fitted.
  if (type == ISmootherVisualInfo::eSpline) return m_chains.empty() ? 0 : 1;
  return 0;
}

// Converts to absolute coordinates in steps of 1/32 unit: x = 10.5 with an origin of 1000 becomes
// 1010.5 * 32 = 32336. The caller gets a pointer into m_visual, which the next call overwrites.
bool CRouteSplineProcessor::HandOut(const std::vector<vec2d>& frame, ISmootherVisualInfo::TBuffPoints* points) {
  const double ox = m_pReader ? m_pReader->GetOriginX() : 0.0, oy = m_pReader ? m_pReader->GetOriginY() : 0.0;
  try {
    m_visual.resize(frame.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (size_t i = 0; i < frame.size(); ++i)
    m_visual[i] = vec2i(TQ7RoundHalfAway((frame[i].x + ox) * 32.0), TQ7RoundHalfAway((oy - frame[i].y) * 32.0));
  points->points = m_visual.empty() ? nullptr : m_visual.data();
  points->count = uint32(m_visual.size());
  return true;
}

bool CRouteSplineProcessor::GetChainPts(ISmootherVisualInfo::TChainType type, uint32 chain,
                                        ISmootherVisualInfo::TBuffPoints* points) {
  if (!points) return false;
  *points = ISmootherVisualInfo::TBuffPoints();
  std::vector<vec2d> frame;
  try {
    if (type == ISmootherVisualInfo::eRouteChains) {
      TRSPBuffPoints pts;
      if (!GetChainPts(chain, pts)) return false;
      for (uint32 i = 0; i < pts.count; ++i) frame.push_back(vec2d(pts.points[i].x, pts.points[i].y));
    } else if (type == ISmootherVisualInfo::eSpline) {
      // The whole spline (the chain argument is not read).
      const std::vector<TSplineKnot>& knots = m_spline.Knots();
      // With fewer than two knots there is nothing to sample, and the result is true with an empty
      // list.
      if (knots.size() >= 2 && !m_spline.ExportSmoothGPSPoints(0, knots.back().index, 1e30, frame)) return false;
    } else {
      return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return HandOut(frame, points);
}

// Hands out the stretch of the spline that belongs to one path link, which must lie in the chain
// the spline was fitted through.
bool CRouteSplineProcessor::GetSplinePts(uint32 pathLink, ISmootherVisualInfo::TBuffPoints* points) {
  if (!points) return false;
  *points = ISmootherVisualInfo::TBuffPoints();
  if (!HasSpline() || m_streets.empty() || m_nCurrentChain < 0 || uint32(m_nCurrentChain) >= m_chains.size()) {
    TQ7_LOG(5, "GetSplinePts() ! No valid spline available!");
    return false;
  }
  const uint32 links = m_pRouting ? m_pRouting->GetPathLinkArray().size() : 0;
  if (pathLink >= links) {
    TQ7_LOG(5, "GetSplinePts() ! nPathID(%i) >= nLinks(%i)", int32(pathLink), int32(links));
    return false;
  }
  const uint32 chainFirst = m_streets[m_chains[uint32(m_nCurrentChain)]].first;
  const TGeometryStreet* street = CurrentChainStreet(pathLink);
  if (!street || street->end == 0 || street->first < chainFirst) {
    TQ7_LOG(5, "GetSplinePts() ! nPathID(%i) not found!", int32(pathLink));
    return false;
  }
  // The spline's knots count the chain's points from its first.
  const uint32 first = street->first - chainFirst, last = street->end - 1 - chainFirst;
  std::vector<vec2d> frame;
  bool sampled = false;
  try {
    sampled = m_spline.ExportSmoothGPSPoints(first, last, 1e30, frame);
  } catch (const std::bad_alloc&) {
  }
  // Running out of memory leaves sampled false as well, so both failures end here.
  if (!sampled) {
    TQ7_LOG(5, "GetSplinePts() ExportSmoothGPSPoints failed to get points between [%i,%i]! ", int32(first),
            int32(last));
    return false;
  }
  if (!HandOut(frame, points)) {
    TQ7_LOG(5, "GetSplinePts() ! Points buffer allocation (%i) failed !", int32(frame.size()));
    return false;
  }
  return true;
}

// Looks just at the streets of the fitted chain, which follow one another from its first. Without
// a valid spline the answer is null, even if the path link has a street. The pointer holds until
// the street list changes.
const TGeometryStreet* CRouteSplineProcessor::CurrentChainStreet(uint32 pathLink) const {
  if (!HasSpline() || m_nCurrentChain < 0 || uint32(m_nCurrentChain) >= m_chains.size()) return nullptr;
  const uint32 chain = uint32(m_nCurrentChain);
  for (uint32 s = m_chains[chain]; s < m_streets.size() && m_streets[s].m_nChain == chain; ++s)
    if (m_streets[s].pathLink == pathLink) return &m_streets[s];
  return nullptr;
}

bool CRouteSplineProcessor::IsPathLinkInChain(uint32 pathLink) const { return CurrentChainStreet(pathLink) != nullptr; }
