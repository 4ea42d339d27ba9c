// Junction pictures of the route's segments: the route's way through the
// junction and the other arms on a clock face whose 6 o'clock is where the
// route comes from and whose 12 o'clock is straight ahead; waypoints get a
// line and a marker for the side of the road they lie on.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "Platform/Imaging/Geometry2D.h"
#include "Platform/System.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/Manoeuvres.h"
#include "SearchSys/src/Routing/JunctionWalks.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace {

typedef CAbstractGeometryItemRecord TItem;

using junctions::TAGLinkInfo;

// An entry of the arm search: a link, its direction away from the
// junction and the metres driven to its far end.
struct TAGIsLink {
  int32 nLinkOffset = 0;
  int32 nTileID = 0;
  bool bAgainst = false;
  uint32 nDist = 0;
  // The queue of the arm search, a binary min-heap on nDist.
  typedef std::vector<TAGIsLink> PQ;
};
struct TByDist {
  // The standard heap functions keep the largest element in front. Comparing with ">" turns this
  // round, so the entry with the shortest distance is taken first.
  bool operator()(const TAGIsLink& a, const TAGIsLink& b) const { return a.nDist > b.nDist; }
};

double Normalise(double d) {
  // One full turn is added or taken off, which is enough for the difference of two headings
  // between 0 and 360: 350 - 10 = 340 becomes -20. Both -180 and 180 are left as they are.
  if (d < -180) d += 360;
  if (d > 180) d -= 360;
  return d;
}

int32 ClockOf(double a) {
  // Angles count from 12 o'clock, positive to the right. 90 gives 3, -90 becomes 270 and gives 9,
  // and 5 rounds to 0, which is shown as 12. For the range that Normalise returns the result is 1
  // to 12.
  if (a < 0) a += 360;
  int32 c = TQ7RoundHalfAway(a / 30.0);
  return c == 0 ? 12 : c;
}

TItem Item(int32 shape, int32 kind, int32 style, int32 noExit, int32 from, int32 to, bool left) {
  // A clock of -1 stands for "no position". m_nCount starts at 1 and is raised by MergeAGItem when
  // another road falls on the same clock.
  TItem it;
  it.m_nShapeForm = shape;
  it.m_nItemKind = kind;
  it.m_nLineStyle = style;
  it.m_bNoExit = noExit;
  it.m_nFromClock = from;
  it.m_nToClock = to;
  it.m_nCount = 1;
  it.m_bLeftOfAhead = left ? 1 : 0;
  return it;
}

int32& From(TItem& it) { return it.m_nFromClock; }
int32& To(TItem& it) { return it.m_nToClock; }

// The key used to compare links and remember visited ones. Tile -1 counts as tile 0, as in Draw,
// so both spellings of a link give one key. Driving direction is not part of it.
uint64 LinkValue(int32 offset, int32 tile) { return (uint64(uint32(tile == -1 ? 0 : tile)) << 32) | uint32(offset); }

// Reads and measures the links of a junction picture.
class CJunctionReader {
 public:
  // One reader serves a whole picture and holds a single link, the one drawn last. Draw therefore
  // has to come before FillAGLinkInfo, GetLinkEndHeading and Link.
  explicit CJunctionReader(CRoutingEngine& engine)
      : m_engine(engine), m_reader(engine.GetMapReader()), m_geo(m_reader ? m_reader->GetWGS84() : nullptr) {}

  bool Draw(int32 offset, int32 tile, const char* caller = "GetAbstractGeometry") {
    // Reset first, so a failed read cannot leave the previous link's data behind. caller only
    // names the function in the log line.
    m_link.Reset();
    uint32 size = 0;
    if (!m_reader ||
        m_reader->ReadLinkDraw(nullptr, uint32(offset), &m_link, nullptr, size, manoeuvres::kReadOtherRoad,
                               uint32(tile == -1 ? 0 : tile)) != 0 ||
        !manoeuvres::HasShape(m_link, 0)) {
      ROUTING_LOG_E("%s(): GetLinkDrawData(%llu) failed! ", caller, (unsigned long long)LinkValue(offset, tile));
      return false;
    }
    return true;
  }
  bool Route(int32 offset, int32 tile, TLinkRoutingData& out) {
    // m_reader is used without a test here: a successful Draw must have come before, which proves
    // that it exists. A record whose offset is TQ7INT_MAX counts as not read.
    if (!m_reader->ReadLinkRouteData(&out, int64(LinkValue(offset, tile)), nullptr) ||
        out.dwLinkOffset == TQ7INT_MAX) {
      ROUTING_LOG_E("GetAbstractGeometry(): ReadLinkRouteData(%llu) failed! ", (unsigned long long)LinkValue(offset, tile));
      return false;
    }
    return true;
  }
  void FillAGLinkInfo(TAGLinkInfo& info, bool against, int32 offset, int32 tile) const {
    // The flags come from the link drawn last, while offset and tile are merely copied, so the
    // caller must pass those of that same link.
    const uint16 f = m_link.wLinkAttributes;
    info.nLinkOffset = offset;
    info.nTileID = tile;
    info.bCarriageway = (f & 0x4000) != 0;
    info.bInnerLinkA = (f & 0x2000) != 0;
    // Bit 0x1000 counts as an inner link only off a roundabout; a ring link with this bit is
    // therefore not made inner by it.
    info.bInnerLinkB = (f & 0x1000) && !(f & 0x0010);
    info.bRoundabout = (f & 0x0010) != 0;
    info.bOneWay = (f & 0x0300) != 0;
    // The driving direction picks the bit. With only 0x0200 set, a link driven along its points
    // has no exit, but the same link driven against them has. Either bit makes it one-way.
    info.bNoExit = (f & (against ? 0x0100 : 0x0200)) != 0;
    // Without bit 0x0004 a link is closed to every vehicle type but 2; bit 0x0800 closes it for
    // all of them.
    info.bClosed = (!(f & 0x0004) && m_engine.GetVehicleType() != 2) || (f & 0x0800);
  }
  // Heading at the end where a traversal begins (departure) or finishes.
  double GetLinkEndHeading(bool departure, bool against) const {
    const int32 n = m_link.nNumPoints;
    if (n < 2) return 0.0;
    // Departure along the points and arrival against them both happen at the first stored point;
    // the other two cases happen at the last. The heading returned points in the driving direction
    // in all four.
    const bool first = departure != against;
    const int32 e = first ? 0 : n - 1, step = first ? 1 : -1;
    int32 s = e + step;
    // If the piece at the end is at most 19 long, the point after the next is used, so that a tiny
    // kink at the node does not decide the heading. This needs a third point.
    if (n >= 3 && Metres(m_link.arrPoints[uint32(e)], m_link.arrPoints[uint32(s)]) <= 19) s += step;
    const vec2i& end = m_link.arrPoints[uint32(e)];
    const vec2i& second = m_link.arrPoints[uint32(s)];
    return departure ? Bearing(end, second) : Bearing(second, end);
  }
  // The reference shows whatever was drawn last. Values needed beyond the next Draw must be copied
  // out first, as the walks below do with the node position.
  const TLinkAllData& Link() const { return m_link; }

 private:
  int32 Metres(const vec2i& a, const vec2i& b) const {
    return m_geo ? m_geo->GetFlatDistM(a, b) : int32(std::hypot(double(a.x - b.x), double(a.y - b.y)));
  }
  double Bearing(const vec2i& a, const vec2i& b) const {
    return m_geo ? m_geo->GetAngleDeg(a.x, a.y, b.x, b.y, 0) : 0.0;
  }
  CRoutingEngine& m_engine;
  IRoadNetworkReader* m_reader;
  CWGS84Utils* m_geo;
  TLinkAllData m_link;
};

bool Against(const TLinkPathData& l) { return (l.m_nLinkFlags & 0x0002) != 0; }

// Whether the links between the previous manoeuvre and this one (inbound)
// and between this one and the next (outbound) are all inner links.
bool GetAGTurnIsEnvironment(CJunctionReader& r, int32 i, bool& in, bool& out, const CPathLinkArray& links,
                            const CPathSegmentArray& segs) {
  in = out = false;
  // Smaller indices lie further along the route, so the previous manoeuvre has the larger link
  // index and the next one the smaller. A false return means a failed read; the answers themselves
  // are in and out.
  const int32 n = int32(links.size()), c = segs[uint32(i)].m_nLinkArrayID;
  TAGLinkInfo info;
  if (i >= 1) {
    in = true;
    // With c = 4 and the previous segment at 6, links 5 and 6 are tested; at 4 the range is empty
    // and in stays true. After a start the range is one link longer, and running past the last
    // path link makes in false.
    int32 p = segs[uint32(i - 1)].m_nLinkArrayID + (segs[uint32(i - 1)].m_nTurnID == eTurnStart ? 1 : 0);
    for (int32 k = c + 1; k <= p && in; ++k) {
      if (k >= n) {
        in = false;
        break;
      }
      if (!r.Draw(links[uint32(k)].m_nLinkOffset, links[uint32(k)].m_nTileID)) return false;
      const TLinkPathData& l = links[uint32(k)];
      r.FillAGLinkInfo(info, Against(l), l.m_nLinkOffset, l.m_nTileID);
      if (!info.Inner()) in = false;
    }
  }
  if (i + 1 < int32(segs.size())) {
    out = true;
    // With c = 4 and the next segment at 2, links 3 and 4 are tested. If that segment is a
    // waypoint its own link 2 is included.
    int32 q = segs[uint32(i + 1)].m_nLinkArrayID - (segs[uint32(i + 1)].m_nTurnID == eTurnWaypoint ? 1 : 0);
    for (int32 k = q + 1; k <= c && out; ++k) {
      if (k < 0 || k >= n) {
        out = false;
        break;
      }
      if (!r.Draw(links[uint32(k)].m_nLinkOffset, links[uint32(k)].m_nTileID)) return false;
      const TLinkPathData& l = links[uint32(k)];
      r.FillAGLinkInfo(info, Against(l), l.m_nLinkOffset, l.m_nTileID);
      if (!info.Inner()) out = false;
    }
  }
  return true;
}

// The arms reached from the queue through inner links.
bool GetAGOutboundLinks(CJunctionReader& r, std::vector<TAGLinkInfo>& list, TAGIsLink::PQ& pq, bool noInner,
                        bool secondPass) {
  // Expands the nearest queued link first. At its far node, links that are not inner become arms
  // in list, while inner ones are queued and followed further. list is not cleared, so a second
  // pass adds to what the first one found.
  std::set<uint64> visited;
  TLinkRoutingData route, other;
  while (!pq.empty()) {
    std::pop_heap(pq.begin(), pq.end(), TByDist());
    const TAGIsLink e = pq.back();
    pq.pop_back();
    visited.insert(LinkValue(e.nLinkOffset, e.nTileID));
    if (!r.Draw(e.nLinkOffset, e.nTileID) || !r.Route(e.nLinkOffset, e.nTileID, route)) return false;
    const TLinkAllData& d = r.Link();
    if (d.nNumPoints < 1) continue;
    // Copied by value, because drawing the connected links below replaces the record that d refers
    // to.
    const vec2i node = e.bAgainst ? d.arrPoints[0] : d.arrPoints[uint32(d.nNumPoints - 1)];
    // The first nConnectedAtStart entries join the link's first point and the rest its last. With
    // 5 entries and 2 at the start, a link driven along its points looks at 2 to 4, one driven
    // against them at 0 and 1.
    const uint32 from = e.bAgainst ? 0 : route.nConnectedAtStart;
    const uint32 to = e.bAgainst ? route.nConnectedAtStart : uint32(route.arrConnected.size());
    for (uint32 c = from; c < to; ++c) {
      int64 id = route.arrConnected[c].nLinkId;
      // A negative entry is the complement of the link id. The sign is not used for the direction,
      // which follows from comparing the link's first point with the node.
      if (id < 0) id = ~id;
      const int32 o = int32(uint32(id)), t = int32(uint32(uint64(id) >> 32));
      if (visited.count(LinkValue(o, t))) continue;
      if (!r.Draw(o, t) || !r.Route(o, t, other)) return false;
      const TLinkAllData& cd = r.Link();
      if (cd.nNumPoints < 1) continue;
      const bool leavesAgainst = !(cd.arrPoints[0].x == node.x && cd.arrPoints[0].y == node.y);
      TAGLinkInfo info;
      r.FillAGLinkInfo(info, leavesAgainst, o, t);
      if (!info.Inner()) {
        info.dValue = r.GetLinkEndHeading(true, leavesAgainst);
        bool listed = false;
        for (const TAGLinkInfo& l : list) listed |= l.SameLink(info);
        if (!listed) list.push_back(info);
      } else {
        bool queued = false;
        for (const TAGIsLink& q : pq) queued |= q.nLinkOffset == o && q.nTileID == t;
        // An inner link is not followed if just the first node is wanted or if it is already
        // queued. Inner links without an exit in this direction are left to the second pass.
        if (noInner || (info.bNoExit && !secondPass) || queued) continue;
        TAGIsLink next;
        next.nLinkOffset = o;
        next.nTileID = t;
        next.bAgainst = leavesAgainst;
        next.nDist = e.nDist + uint32(other.nLength > 0 ? other.nLength : 0);
        pq.push_back(next);
        std::push_heap(pq.begin(), pq.end(), TByDist());
      }
    }
  }
  return true;
}

void AddAGArms(CAbstractGeometryRecord& rec, const std::vector<TAGLinkInfo>& list, const TAGLinkInfo& inbound,
               const TAGLinkInfo& routeOut) {
  for (const TAGLinkInfo& e : list) {
    // The link by which the route leaves is not an arm, since CreateAbstractGeometry draws it as
    // the route's own item.
    if ((e.Inner() && e.bNoExit) || e.SameLink(routeOut)) continue;
    const double a = Normalise(inbound.dValue - e.dValue);
    // Above 135 degrees an arm points back to where the route comes from. A link that cannot be
    // entered there is left out, as it would crowd the 6 o'clock position.
    if (e.bNoExit && std::fabs(a) > 135) continue;
    const double b = Normalise(routeOut.dValue - e.dValue);
    // Likewise, a link without exit less than 45 degrees from the route's way out is left out
    // beside it.
    if (e.bNoExit && std::fabs(b) < 45) continue;
    // Two carriageways, or two one-way links in the next test, are taken as the two directions of
    // the approach road when the arm points back, so the opposite one is not drawn.
    if (e.bCarriageway && inbound.bCarriageway && std::fabs(a) > 135) continue;
    if (e.bOneWay && inbound.bOneWay && std::fabs(a) > 135) continue;
    const TItem item = Item(0, 1, 0, e.bNoExit ? 1 : 0, ClockOf(a), -1, a < 0);
    // MergeAGItem returns true when the item still has to be appended, and false when an existing
    // item has taken it in or stands for it.
    if (CRoutingEngine::MergeAGItem(rec, item, false)) rec.m_arrItems.push_back(item);
  }
  // Counting down keeps the indices of the items still to be tested valid while others are erased.
  for (uint32 k = rec.m_arrItems.size(); k-- > 0;)
    if (From(rec.m_arrItems[k]) == -1) rec.m_arrItems.erase(rec.m_arrItems.begin() + k);
}

// Bound of the walks round a roundabout: a ring that has not closed after
// this many links is none.
const int32 kMaxRingLinks = 64;

// A link joining a roundabout node: how it leaves the node, and its angle
// against the heading the walk arrives with (positive to the right).
struct TRingCandidate {
  TAGLinkInfo info;
  bool against = false;
  double angle = 0;
};

void SetAgainst(TLinkPathData& l, bool against) {
  // Touches only the bit that Against reads; the other link flags are kept.
  l.m_nLinkFlags = uint16(against ? (l.m_nLinkFlags | 0x0002) : (l.m_nLinkFlags & ~0x0002));
}

// The links joined at the node of the link last drawn by r (driven as
// against says) where it ends (atEnd) or begins, with their angles against
// the heading h.
bool RingCandidates(CJunctionReader& r, int32 offset, int32 tile, bool against, bool atEnd, double h,
                    std::vector<TRingCandidate>& out) {
  // The link given by offset and tile must be the one r drew last. Afterwards r holds the last
  // candidate instead, so callers take headings and traffic side from their link before calling
  // this.
  out.clear();
  const TLinkAllData& d = r.Link();
  if (d.nNumPoints < 1) return false;
  // The node is the link's first stored point when the walk leaves the link
  // there: its end driven against, its start driven along.
  const bool firstPoint = atEnd == against;
  const vec2i node = firstPoint ? d.arrPoints[0] : d.arrPoints[uint32(d.nNumPoints - 1)];
  TLinkRoutingData route;
  if (!r.Route(offset, tile, route)) return false;
  const uint32 from = firstPoint ? 0 : route.nConnectedAtStart;
  const uint32 to = firstPoint ? route.nConnectedAtStart : uint32(route.arrConnected.size());
  for (uint32 c = from; c < to && c < route.arrConnected.size(); ++c) {
    int64 id = route.arrConnected[c].nLinkId;
    if (id < 0) id = ~id;
    const int32 o = int32(uint32(id)), t = int32(uint32(uint64(id) >> 32));
    // A link that begins and ends at this node can appear in its own list; it is not a way on from
    // itself.
    if (LinkValue(o, t) == LinkValue(offset, tile)) continue;
    if (!r.Draw(o, t)) return false;
    const TLinkAllData& cd = r.Link();
    if (cd.nNumPoints < 1) continue;
    TRingCandidate k;
    k.against = !(cd.arrPoints[0].x == node.x && cd.arrPoints[0].y == node.y);
    r.FillAGLinkInfo(k.info, k.against, o, t);
    k.angle = Normalise(h - r.GetLinkEndHeading(true, k.against));
    out.push_back(k);
  }
  return true;
}

// The choice among the roundabout candidates that pass: each later one is
// compared with the first, replacing the link taken when its angle is at
// most (greatest: at least) the first one's. The other link is the last
// candidate that did not replace, or the first.
struct TRingChoice {
  // The numbers are indices into the candidate list, with -1 for none.
  int32 taken = -1, other = -1, count = 0;
};
template <typename Pass>
TRingChoice ChooseRingLink(const std::vector<TRingCandidate>& cands, Pass pass, bool least) {
  TRingChoice ch;
  // With least set and angles 10, 40 and -20: 10 is first, 40 is kept, -20 replaces 10, so taken
  // is 2 and other is 1. A single candidate ends up as both taken and other, which is why the
  // callers drop other when count is below 2.
  int32 first = -1, kept = -1;
  for (int32 i = 0; i < int32(cands.size()); ++i) {
    const TRingCandidate& c = cands[uint32(i)];
    if (!pass(c) || !c.info.bRoundabout) continue;
    ++ch.count;
    if (first < 0) {
      first = ch.taken = i;
      continue;
    }
    const double a0 = cands[uint32(first)].angle;
    if (least ? c.angle <= a0 : c.angle >= a0)
      ch.taken = i;
    else
      kept = i;
  }
  ch.other = kept >= 0 ? kept : first;
  return ch;
}

bool RoundaboutCheck(CJunctionReader& r, int32 offset, int32 tile) {
  // Tests the link drawn last; offset and tile serve the log message.
  if (r.Link().wLinkAttributes & eLinkAttrRoundabout) return true;
  ROUTING_LOG_E("GetAbstractGeometry(): Roundabout check(%llu) failed! ", (unsigned long long)LinkValue(offset, tile));
  return false;
}

// GetAGRoundaboutEntrance with the picture's reader.
bool RoundaboutEntrance(CJunctionReader& r, TLinkPathData& link, TAGLinkInfo& entrance) {
  // Works in two walks. The first follows the ring in driving direction and must return to the
  // start link. The second goes backwards from there to find the road that enters the ring. On
  // success link is the ring link where that road joins and entrance.dValue half the gap between
  // its carriageways.
  entrance = TAGLinkInfo();
  const TLinkPathData saved = link;
  const uint64 start = LinkValue(saved.m_nLinkOffset, saved.m_nTileID);
  std::vector<TRingCandidate> cands;
  bool left = false;
  {
    std::set<uint64> visited;
    int32 offset = saved.m_nLinkOffset, tile = saved.m_nTileID;
    bool against = Against(saved);
    for (int32 walked = 0;; ++walked) {
      if (walked > 0 && LinkValue(offset, tile) == start) break;
      // Reaching a link twice before coming back to the start means the start is not on a closed
      // loop, so there is no ring to draw.
      if (walked >= kMaxRingLinks || !visited.insert(LinkValue(offset, tile)).second) return false;
      if (!r.Draw(offset, tile) || !RoundaboutCheck(r, offset, tile)) return false;
      // Read while the start link is still the one drawn; RingCandidates replaces it.
      if (walked == 0) left = r.Link().bLeftHandTraffic != 0;
      const double h = r.GetLinkEndHeading(false, against);
      if (!RingCandidates(r, offset, tile, against, true, h, cands)) return false;
      // With right-hand traffic the ring turns left, so the smaller angle is followed; with
      // left-hand traffic the larger. Links that are closed or cannot be entered in this direction
      // are not followed.
      const TRingChoice ch =
          ChooseRingLink(cands, [](const TRingCandidate& c) { return !c.info.bNoExit && !c.info.bClosed; }, !left);
      if (ch.taken < 0) return false;
      const TRingCandidate& next = cands[uint32(ch.taken)];
      offset = next.info.nLinkOffset;
      tile = next.info.nTileID;
      against = next.against;
    }
  }
  int32 offset = saved.m_nLinkOffset, tile = saved.m_nTileID;
  bool against = Against(saved);
  double d = 0, reference = 0;
  bool found = false;
  for (int32 walked = 0; walked < kMaxRingLinks; ++walked) {
    if (!r.Draw(offset, tile)) return false;
    // link moves back together with the walk until an entry road is found and then stays at that
    // ring link, while offset and tile go on.
    if (!found) {
      link.m_nLinkOffset = offset;
      link.m_nTileID = tile;
      SetAgainst(link, against);
    }
    if (!RoundaboutCheck(r, offset, tile)) return false;
    TLinkRoutingData route;
    if (!r.Route(offset, tile, route)) return false;
    // Once an entry carriageway is found, d sums the ring links between it and the next road
    // further back.
    if (found) d += route.nLength;
    // Driven backwards the link arrives at the node where it begins.
    const double hB = r.GetLinkEndHeading(false, !against);
    if (!RingCandidates(r, offset, tile, against, false, hB, cands)) return false;
    // Seen from the node, a link that brings traffic to it cannot be entered, hence the test for
    // bNoExit. The previous ring link is found among these.
    auto feeds = [](const TRingCandidate& c) { return c.info.bNoExit && !c.info.bClosed; };
    // Walking backwards mirrors the sides, so the angle rule is the reverse of the one in the
    // first walk.
    const TRingChoice ch = ChooseRingLink(cands, feeds, left);
    bool otherFeeds = false;
    for (const TRingCandidate& c : cands) {
      if (!feeds(c)) continue;
      reference = c.angle;
      otherFeeds |= !c.info.bRoundabout;
    }
    int32 other = ch.other;
    // A second ring link may stand for an entry road, but only when at least two ring links feed
    // the node and no ordinary road does.
    if (ch.count < 2 || cands.size() < 2 || otherFeeds) other = -1;
    int32 prevOffset = offset, prevTile = tile;
    bool prevAgainst = against;
    if (ch.taken >= 0) {
      const TRingCandidate& p = cands[uint32(ch.taken)];
      prevOffset = p.info.nLinkOffset;
      prevTile = p.info.nTileID;
      // The candidate's direction is the one away from the node, which is backwards here. It is
      // inverted so that against keeps meaning the real driving direction.
      prevAgainst = !p.against;
    }
    bool end = false;
    for (int32 i = 0; i < int32(cands.size()); ++i) {
      const TRingCandidate& c = cands[uint32(i)];
      if ((i != other && c.info.bRoundabout) || c.info.bClosed) continue;
      // Roads on the inner side of the feeding link's angle are passed over; the entry road is
      // looked for on the outer side.
      if (left ? c.angle < reference : c.angle > reference) continue;
      if (found) {
        end = true;
      } else {
        // A road usable both ways ends the search with d = 0. An entry-only carriageway sets
        // found, and the walk goes on to the next road back. If that is 20 along the ring, the
        // road's middle lies 10 before its entry and dValue becomes 10.
        entrance = c.info;
        found = c.info.bNoExit;
        end = !found;
      }
      break;
    }
    if (LinkValue(prevOffset, prevTile) == start) {
      // Once round: the ring is entered where the route joined it.
      link = saved;
      d = 0;
      entrance.dValue = 0;
      return true;
    }
    if (end) {
      entrance.dValue = d * 0.5;
      return true;
    }
    // No way on from a link whose node feeds nothing.
    if (prevOffset == offset && prevTile == tile) return false;
    offset = prevOffset;
    tile = prevTile;
    against = prevAgainst;
  }
  return false;
}

// GetAGRoundaboutLinksAndDistance with the picture's reader.
double RoundaboutLinksAndDistance(CJunctionReader& r, std::vector<TAGLinkInfo>& list, const TLinkPathData& link,
                                  TAGLinkInfo& entrance) {
  // Goes once round the ring and lists the roads at its nodes with their distance from the middle
  // of the entry road. The result is the ring's length, negative for left-hand traffic; 0.0 means
  // that no ring could be walked.
  list.clear();
  // RoundaboutEntrance moves the link it is given back to the entry, so it works on a copy and the
  // caller's link stays unchanged.
  TLinkPathData copy = link;
  if (!RoundaboutEntrance(r, copy, entrance)) {
    ROUTING_LOG_E("GetAbstractGeometry(): GetAGRoundaboutLinksAndDistance(%llu) failed! ",
                  (unsigned long long)LinkValue(link.m_nLinkOffset, link.m_nTileID));
    return 0.0;
  }
  double p0 = entrance.dValue, t = 0;
  int32 n = 1;
  int32 offset = copy.m_nLinkOffset, tile = copy.m_nTileID;
  bool against = Against(copy);
  uint64 first = LinkValue(offset, tile);
  bool left = false, firstLink = true;
  std::set<uint64> visited;
  std::vector<TRingCandidate> cands;
  // Twice the bound, because the walk may start anew on another loop after having used links on
  // the way to it.
  for (int32 walked = 0; walked < 2 * kMaxRingLinks; ++walked) {
    const uint64 at = LinkValue(offset, tile);
    if (visited.count(at)) {
      if (at == first) return left ? -t : t;
      // The walk came round onto another loop: start again from here.
      list.clear();
      first = at;
      firstLink = true;
      p0 = t = 0;
      n = 1;
      visited.clear();
    }
    visited.insert(at);
    if (!r.Draw(offset, tile) || !RoundaboutCheck(r, offset, tile)) return 0.0;
    if (firstLink) left = r.Link().bLeftHandTraffic != 0;
    firstLink = false;
    const double h = r.GetLinkEndHeading(false, against);
    TLinkRoutingData route;
    if (!r.Route(offset, tile, route)) return 0.0;
    if (!RingCandidates(r, offset, tile, against, true, h, cands) || cands.empty()) return 0.0;
    t += route.nLength;
    auto leaves = [](const TRingCandidate& c) { return !c.info.bNoExit && !c.info.bClosed; };
    const TRingChoice ch = ChooseRingLink(cands, leaves, !left);
    if (ch.taken < 0) return 0.0;
    // reference becomes the angle of the ring's continuation. It decides below on which side of
    // the ring a road lies, and exits tells whether an ordinary road leaves here.
    double reference = 0;
    bool exits = false;
    for (const TRingCandidate& c : cands) {
      if (!leaves(c)) continue;
      if (c.info.bRoundabout)
        reference = c.angle;
      else
        exits = true;
    }
    int32 other = ch.other;
    if (ch.count < 2 || cands.size() < 2 || exits) other = -1;
    for (int32 i = 0; i < int32(cands.size()); ++i) {
      TAGLinkInfo c = cands[uint32(i)].info;
      if ((i != other && c.bRoundabout) || c.SameLink(entrance) || c.bClosed) continue;
      const double a = cands[uint32(i)].angle;
      const double p = p0 + t;
      double v = p;
      if (c.bNoExit && !list.empty()) {
        // An entry carriageway: the exit carriageways at this node move
        // halfway towards it, and it sits that far before its node.
        const int32 step = list.back().nStep;
        double half = 0;
        bool moved = false;
        for (uint32 k = list.size(); k-- > 0 && list[k].nStep == step;) {
          if (list[k].bNoExit) continue;
          half = (p - list[k].dValue) * 0.5;
          list[k].dValue += half;
          moved = true;
        }
        if (moved) v = p - half;
      }
      // A negative distance marks a road on the inner side of the ring; RoundaboutPicture puts its
      // clock into the "to" end instead of the "from" end.
      if (left ? a > reference : a < reference) v = -v;
      c.nStep = n;
      // The second ring link is passed on as an ordinary exit. RoundaboutPicture copies this to
      // the route's link, so a route leaving by it ends its arc there.
      if (i == other) c.bRoundabout = false;
      c.dValue = v;
      list.push_back(c);
    }
    ++n;
    const TRingCandidate& next = cands[uint32(ch.taken)];
    offset = next.info.nLinkOffset;
    tile = next.info.nTileID;
    against = next.against;
  }
  return 0.0;
}

// The picture of a roundabout whose ring begins at path link S (entered by
// entrance): the route as an arc from 6 round to its exit, the other exits
// placed by their distance along the ring. False when the ring cannot be
// walked (the ordinary picture is drawn instead); failed tells a failed
// read of the route's way out.
bool RoundaboutPicture(CJunctionReader& r, const CPathLinkArray& links, int32 S, uint32 turn,
                       CAbstractGeometryRecord& rec, bool& failed) {
  failed = false;
  std::vector<TAGLinkInfo> list;
  TAGLinkInfo entrance;
  const double D = RoundaboutLinksAndDistance(r, list, links[uint32(S)], entrance);
  // 0.0 is the literal failure result, so comparing for equality is exact.
  if (D == 0.0 || list.empty()) return false;
  const bool cw = D < 0;
  // The route's way along the ring to its exit.
  TAGLinkInfo out;
  double along = 0;
  TLinkRoutingData route;
  // Follows the route down the link indices until it leaves the ring, adding up the ring links
  // driven. out ends as the exit link, or as the last ring link if the path ends on the ring.
  for (int32 k = S; k >= 0; --k) {
    const TLinkPathData& l = links[uint32(k)];
    if (!r.Draw(l.m_nLinkOffset, l.m_nTileID)) {
      failed = true;
      return false;
    }
    r.FillAGLinkInfo(out, Against(l), l.m_nLinkOffset, l.m_nTileID);
    out.dValue = along;
    if (!out.bRoundabout) break;
    for (const TAGLinkInfo& e : list)
      if (e.SameLink(out)) out.bRoundabout = e.bRoundabout;
    if (!out.bRoundabout) break;
    if (!r.Route(l.m_nLinkOffset, l.m_nTileID, route)) {
      failed = true;
      return false;
    }
    along += route.nLength;
    out.dValue = along;
  }
  // The sum began at the ring link of the entry; adding the entry's offset gives it the same zero
  // point as the distances in list.
  out.dValue += entrance.dValue;
  if (entrance.bNoExit) {
    // Leaving by the entry road itself adds the offset once more. On a ring of 200 whose exit lies
    // 20 before the entry, the offset is 10 and the route drives 180: 180 + 10 + 10 = 200, the
    // full ring, which is 6 o'clock.
    if (list.back().SameLink(out))
      out.dValue += entrance.dValue;
    else if (!list.back().bNoExit)
      list.pop_back();  // the other carriageway of the entry road
  }
  rec.Clear();
  rec.m_bClockwise = cw;
  rec.m_nGeometryKind = CAbstractGeometryRecord::eRoundabout;
  auto clockAt = [&](double v, bool* left) {
    // The share of the ring driven becomes an angle counted from 6 o'clock. A quarter, 100 of 400,
    // is 90 degrees: 180 - 90 = 90 is 3 o'clock with right-hand traffic, 90 - 180 = -90 is 9
    // o'clock with left-hand traffic.
    double a = std::fabs(v) / std::fabs(D) * 360.0;
    a = cw ? a - 180 : 180 - a;
    if (left) *left = a < 0;
    return ClockOf(a);
  };
  int32 x = 0;
  for (const TAGLinkInfo& e : list) {
    if (e.bNoExit) continue;
    const bool routeExit = e.SameLink(out);
    const double v = routeExit ? out.dValue : e.dValue;
    bool left = false;
    const int32 c = clockAt(v, &left);
    TItem item = v < 0 ? Item(0, 1, 0, 0, -1, c, left) : Item(0, 1, 0, 0, c, -1, left);
    item.m_bRouteExit = routeExit ? 1 : 0;
    const bool appended = CRoutingEngine::MergeAGItem(rec, item, true);
    if (appended) rec.m_arrItems.push_back(item);
    // x keeps the clock of the route's exit, negated when that exit was merged into a road already
    // standing there.
    if (routeExit) x = appended ? From(item) : -From(item);
  }
  // Crowded positions: two roads at one clock are spread in the driving
  // direction; the route's own exit gives way.
  for (uint32 k = 0; k < rec.m_arrItems.size(); ++k) {
    TItem& f = rec.m_arrItems[k];
    const bool isExit = f.m_bRouteExit != 0;
    if (f.m_nCount >= 2 && To(f) == -1) {
      // The neighbouring clock in driving direction, wrapped so that 13 becomes 1 and 0 becomes
      // 12.
      int32 n = From(f) + (cw ? 1 : -1);
      if (n > 12) n -= 12;
      if (n < 1) n += 12;
      // The mark -1 has the loop below remove this item, as the route's own line already shows the
      // exit.
      if (isExit) From(f) = -1;
      bool taken = false;
      for (uint32 j = 0; j < rec.m_arrItems.size(); ++j) taken |= From(rec.m_arrItems[j]) == n;
      if (taken) continue;
      // The route's exit shares this clock with another road: the road keeps its place and the
      // route moves to the free neighbour n.
      if (x < 0 && !isExit) {
        f.m_nCount = 1;
        x = n;
      } else {
        TItem copy = f;
        From(copy) = n;
        copy.m_nCount = 1;
        copy.m_bRouteExit = 0;
        f.m_nCount = 1;
        // Inserting can move the items, so f must not be used after this line. The copy is visited
        // next, but with a count of 1 and no exit mark it is left alone.
        rec.m_arrItems.insert(rec.m_arrItems.begin() + k + 1, copy);
      }
    } else if (isExit) {
      From(f) = -1;
    }
  }
  for (uint32 k = rec.m_arrItems.size(); k-- > 0;)
    if (From(rec.m_arrItems[k]) == -1) rec.m_arrItems.erase(rec.m_arrItems.begin() + k);
  // Falls back to the position computed from the distance when no exit was placed or the exit link
  // is closed.
  int32 c = std::abs(x);
  if (out.bClosed || c == 0) c = clockAt(out.dValue, nullptr);
  rec.m_arrItems.push_back(Item(1, 0, turn == eTurnEnterRoundabout ? 1 : 2, 0, 6, c, false));
  return true;
}

// Serves for a route that returns to 6 o'clock, where the angle alone does not tell the turning
// side: these ids draw it counter-clockwise, those of IsRightKind clockwise. No id is in both
// lists.
bool IsLeftKind(uint32 k) {
  return k == 25 || k == 26 || k == 29 || k == 33 || k == 38 || k == 39 || k == 46 || k == 48;
}
bool IsRightKind(uint32 k) {
  return k == 24 || k == 27 || k == 28 || k == 30 || k == 32 || k == 34 || k == 47 || k == 49;
}

// The picture of a leg start or an arrival: a line and a marker for the
// side of the road the waypoint lies on (also kept with the waypoint).
// False when the link cannot be read; other segments get no items.
bool GetAGForWaypoints(CJunctionReader& r, CAbstractGeometryRecord& rec, const int32 i, const CPathLinkArray& links,
                       const CPathSegmentArray& segs, CSSWaypoints* waypoints) {
  const TPathSegmentData& seg = segs[uint32(i)];
  const int32 n = int32(links.size());
  const int32 J = seg.m_nLinkArrayID;
  // True without items tells CreateAbstractGeometry to go on with the roundabout or junction
  // picture.
  if (seg.m_nTurnID != eTurnStart && seg.m_nTurnID != eTurnWaypoint) return true;
  int32 side = 0;
  if (J >= 0 && J < n && links[uint32(J)].m_nWayPointNum != TQ7SHORT_MAX && waypoints) {
    TWayPoint* w = nullptr;
    for (int32 k = 0; k < waypoints->GetCount(); ++k)
      if (waypoints->GetWaypoint(k)->m_nWaypointNum == uint16(links[uint32(J)].m_nWayPointNum))
        w = waypoints->GetWaypoint(k);
    if (w) {
      if (!r.Draw(links[uint32(J)].m_nLinkOffset, links[uint32(J)].m_nTileID)) return false;
      const TLinkAllData& d = r.Link();
      rec.m_bClockwise = d.bLeftHandTraffic != 0;
      const int32 s = w->m_nMatchSegment;
      // The match segment s runs from point s to s + 1, so both must exist. Otherwise side stays 0
      // and no marker is drawn.
      if (s >= 0 && s + 1 < d.nNumPoints) {
        const vec2i& a = d.arrPoints[uint32(s)];
        const vec2i& b = d.arrPoints[uint32(s + 1)];
        // The two points are swapped with the driving direction, so side refers to the traveller
        // and not to the stored order of the points.
        side = Against(links[uint32(J)]) ? tq7PGeometry2D::GetSide(a, b, w->m_vLocalPos)
                                         : tq7PGeometry2D::GetSide(b, a, w->m_vLocalPos);
      }
      w->m_nUserData = side;
    }
  }
  rec.m_nGeometryKind = CAbstractGeometryRecord::eWaypoint;
  const bool last = i == int32(segs.size()) - 1;
  // The final waypoint ends the line with -1 instead of running it on to 12, and the first start
  // has no incoming part at 6. Waypoints on the way show the line straight through.
  if (seg.m_nTurnID == eTurnWaypoint)
    rec.m_arrItems.push_back(Item(0, 0, 1, 0, 6, last ? -1 : 12, false));
  else
    rec.m_arrItems.push_back(Item(0, 0, 2, 0, i == 0 ? -1 : 6, 12, false));
  // Side 1 places the marker at 9 o'clock and side 2 at 3 o'clock.
  if (side == 1) rec.m_arrItems.push_back(Item(2, 0, 0, 0, 9, -1, false));
  if (side == 2) rec.m_arrItems.push_back(Item(2, 0, 0, 0, 3, -1, false));
  return true;
}

// The link by which the route leaves the junction of link J: the first
// one after the inner links of the junction (only link J with firstOnly),
// with its heading as it is begun. False when a link cannot be read.
bool GetAGRouteOutboundLink(CJunctionReader& r, TAGLinkInfo& out, const int32 J, const bool firstOnly,
                            const CPathLinkArray& links) {
  // J must be a valid index. If every link down to 0 is an inner one, out describes link 0.
  for (int32 k = J; k >= 0; --k) {
    const TLinkPathData& l = links[uint32(k)];
    if (!r.Draw(l.m_nLinkOffset, l.m_nTileID)) return false;
    r.FillAGLinkInfo(out, Against(l), l.m_nLinkOffset, l.m_nTileID);
    out.dValue = r.GetLinkEndHeading(true, Against(l));
    if (firstOnly || !out.Inner()) break;
  }
  return true;
}

}  // namespace

bool CRoutingEngine::MergeAGItem(CAbstractGeometryRecord& rec, const CAbstractGeometryItemRecord& item,
                                 bool roundabout) {
  // True asks the caller to append the item; false means an existing item was changed or already
  // covers it.
  const int32 from = item.m_nFromClock, to = item.m_nToClock;
  if (from == -1) {
    for (uint32 k = 0; k < rec.m_arrItems.size(); ++k) {
      // An item without a "from" clock gives its "to" clock to the first item that still lacks
      // one.
      if (From(rec.m_arrItems[k]) == -1) {
        From(rec.m_arrItems[k]) = to;
        return false;
      }
    }
    return true;
  }
  auto clockDistance = [](int32 x, int32 y) {
    int32 d = std::abs(x - y);
    // Goes the short way round the clock: 11 and 1 differ by 10, which gives 2.
    return d > 6 ? 12 - d : d;
  };
  for (uint32 k = 0; k < rec.m_arrItems.size(); ++k) {
    TItem& e = rec.m_arrItems[k];
    const bool eNoExit = e.m_bNoExit != 0, newNoExit = item.m_bNoExit != 0;
    // Off a roundabout, an exit and a link without exit at most one clock apart are shown as one
    // road at the exit's position: no exit at 3 and an exit at 4 leave a single arm at 4.
    if (!roundabout && eNoExit != newNoExit && clockDistance(From(e), from) < 2 && clockDistance(To(e), to) < 2) {
      if (eNoExit) {
        From(e) = from;
        To(e) = to;
        e.m_bNoExit = 0;
      }
      return false;
    }
    if (From(e) == from && To(e) == to) {
      // The count lets RoundaboutPicture see that several roads share a clock and spread them.
      if (e.m_nItemKind == item.m_nItemKind) ++e.m_nCount;
      return false;
    }
  }
  return true;
}

bool CRoutingEngine::AdjustAGItemsToTurn(CAbstractGeometryRecord& rec, uint32 turnId) {
  TItem* routeItem = nullptr;
  int32 arm = -1;
  for (uint32 k = 0; k < rec.m_arrItems.size(); ++k) {
    TItem& it = rec.m_arrItems[k];
    const int32 kind = it.m_nItemKind;
    if (kind == 0) {
      routeItem = &it;
    } else if (kind == 1) {
      arm = int32(k);
    } else {
      TQ7_ASSERT_TEXT(false, "false");
      return false;
    }
  }
  // Except for ids 32 and 33, only a picture of the route and one arm is adjusted, since moving
  // lines among several arms would misplace them. True is returned when something was changed.
  if (!routeItem || !(turnId == 32 || turnId == 33 || rec.m_arrItems.size() == 2)) return false;
  const int32 R = To(*routeItem), A = arm >= 0 ? From(rec.m_arrItems[uint32(arm)]) : -1;
  auto route = [&](int32 to) {
    From(*routeItem) = 6;
    To(*routeItem) = to;
  };
  auto arms = [&](bool byside) {
    for (uint32 k = 0; k < rec.m_arrItems.size(); ++k) {
      TItem& it = rec.m_arrItems[k];
      if (it.m_nItemKind != 1) continue;
      From(it) = byside ? (it.m_bLeftOfAhead ? 11 : 1) : 12;
    }
  };
  switch (turnId) {
    case 24: case 27:
      // Route and arm both point straight ahead and would cover each other, so the route is bent
      // to 2 o'clock, or to 10 in the mirrored case below. Other positions are left as measured.
      if (R != 12 || A != 12) return false;
      route(2);
      arms(false);
      return true;
    case 25: case 26:
      if (R != 12 || A != 12) return false;
      route(10);
      arms(false);
      return true;
    case 32: case 33:
      // Returning routes measured at 5 or 7 are straightened to 6.
      if (R != 5 && R != 7) return false;
      route(6);
      return true;
    case 34: case 49:
      route(1);
      arms(false);
      return true;
    case 38: case 48:
      route(11);
      arms(false);
      return true;
    case 41:
      route(12);
      // Here the route goes straight on and the arms stand beside it, at 11 or 1 depending on the
      // side they were measured on.
      arms(true);
      return true;
    default:
      return false;
  }
}

bool CRoutingEngine::CreateAbstractGeometry(const CPathLinkArray& links, CPathSegmentArray& segs) {
  // Each segment gets the first picture that fits: waypoint, roundabout, then ordinary junction. A
  // failed read clears the segment's record and ends the whole run, so later segments keep what
  // they had.
  CJunctionReader r(*this);
  const int32 n = int32(links.size());
  for (int32 i = 0; i < int32(segs.size()); ++i) {
    TPathSegmentData& seg = segs[uint32(i)];
    CAbstractGeometryRecord& rec = seg.m_AbstractGeometry;
    rec.Clear();
    const int32 J = seg.m_nLinkArrayID;
    if (!GetAGForWaypoints(r, rec, i, links, segs, m_pWaypoints)) {
      rec.Clear();
      return false;
    }
    if (!rec.m_arrItems.empty()) continue;
    // Link J + 1 is the one the route arrives by, so the last index is excluded along with invalid
    // ones.
    if (J < 0 || J >= n - 1) continue;
    // Entering or leaving a roundabout.
    const uint32 turn = seg.m_nTurnID;
    const bool leaving = turn == eTurnLeaveRoundaboutRight || turn == eTurnLeaveRoundaboutLeft;
    if ((seg.m_nRAExitNumber >= 0 || leaving || turn == eTurnEnterRoundabout) && i + 1 < int32(segs.size()) &&
        (!leaving || i >= 1)) {
      // The links searched for the ring run from s down to e + 1. For a leaving manoeuvre the ring
      // lies between the previous segment and this one, otherwise between this one and the next.
      const int32 s = leaving ? segs[uint32(i - 1)].m_nLinkArrayID : J;
      const int32 e = leaving ? J : segs[uint32(i + 1)].m_nLinkArrayID;
      int32 ring = -1;
      for (int32 k = s; k > e && k >= 0 && k < n; --k) {
        if (!r.Draw(links[uint32(k)].m_nLinkOffset, links[uint32(k)].m_nTileID)) {
          rec.Clear();
          return false;
        }
        if (r.Link().wLinkAttributes & eLinkAttrRoundabout) {
          // RoundaboutEntrance is a trial here and may change the link even when it fails, so it
          // gets a copy. The first ring link from which the ring closes is used.
          TLinkPathData copy = links[uint32(k)];
          TAGLinkInfo entrance;
          if (RoundaboutEntrance(r, copy, entrance)) {
            ring = k;
            break;
          }
        }
      }
      bool failed = false;
      if (ring >= 0 && RoundaboutPicture(r, links, ring, turn, rec, failed)) continue;
      if (failed) {
        rec.Clear();
        return false;
      }
      // A ring that could not be drawn may have left items behind; they must go before the
      // junction picture is built.
      rec.Clear();
    }
    // The ordinary junction.
    bool inEnv = false, outEnv = false;
    if (!GetAGTurnIsEnvironment(r, i, inEnv, outEnv, links, segs)) {
      ROUTING_LOG_E("GetAbstractGeometry(): GetAGTurnIsEnvironment(%d) failed! ", i);
      rec.Clear();
      return false;
    }
    rec.m_nGeometryKind = CAbstractGeometryRecord::eJunction;
    TAGLinkInfo inbound, routeOut;
    TAGIsLink startEntry;
    // Goes back along the route over inner links to the first ordinary one, or stops at J + 1 when
    // the approach is all inner links. The arm search starts from the same link, so arms and
    // headings share one reference.
    for (int32 k = J + 1; k < n; ++k) {
      const TLinkPathData& l = links[uint32(k)];
      if (!r.Draw(l.m_nLinkOffset, l.m_nTileID)) {
        rec.Clear();
        return false;
      }
      rec.m_bClockwise = r.Link().bLeftHandTraffic != 0;
      r.FillAGLinkInfo(inbound, Against(l), l.m_nLinkOffset, l.m_nTileID);
      inbound.dValue = r.GetLinkEndHeading(false, Against(l));
      startEntry.nLinkOffset = l.m_nLinkOffset;
      startEntry.nTileID = l.m_nTileID;
      startEntry.bAgainst = Against(l);
      startEntry.nDist = 0;
      if (inEnv || !inbound.Inner()) break;
    }
    if (!GetAGRouteOutboundLink(r, routeOut, J, outEnv, links)) {
      rec.Clear();
      return false;
    }
    std::vector<TAGLinkInfo> list;
    TAGIsLink::PQ pq;
    // The second pass runs only if the first left no arm, and also follows inner links against
    // their permitted direction.
    for (int32 pass = 0; pass < 2; ++pass) {
      pq.clear();
      pq.push_back(startEntry);
      if (!GetAGOutboundLinks(r, list, pq, outEnv, pass == 1)) {
        rec.Clear();
        return false;
      }
      AddAGArms(rec, list, inbound, routeOut);
      if (!rec.m_arrItems.empty()) break;
      // Clear would also lose the traffic side set from the inbound link, so it is carried over.
      const bool clockwise = rec.m_bClockwise;
      rec.Clear();
      rec.m_bClockwise = clockwise;
    }
    const double a = Normalise(inbound.dValue - routeOut.dValue);
    const int32 c = ClockOf(a);
    if (c == 6) {
      if (IsLeftKind(seg.m_nTurnID))
        rec.m_bClockwise = false;
      else if (IsRightKind(seg.m_nTurnID))
        rec.m_bClockwise = true;
    }
    // The route's item is added after the passes, whose test for an empty record must see arms
    // alone. AdjustAGItemsToTurn needs it and so comes last.
    rec.m_arrItems.push_back(Item(0, 0, 2, 0, 6, c, a < 0));
    AdjustAGItemsToTurn(rec, seg.m_nTurnID);
  }
  return true;
}

namespace junctions {

bool GetAGRoundaboutEntrance(CRoutingEngine& engine, TLinkPathData& link, TAGLinkInfo& entrance) {
  // A false result can come after link was already moved back along the ring; callers that still
  // need the old link pass a copy.
  CJunctionReader r(engine);
  return RoundaboutEntrance(r, link, entrance);
}

double GetAGRoundaboutLinksAndDistance(CRoutingEngine& engine, std::vector<TAGLinkInfo>& list,
                                       const TLinkPathData& link, TAGLinkInfo& entrance) {
  CJunctionReader r(engine);
  return RoundaboutLinksAndDistance(r, list, link, entrance);
}

bool ResolveCoincidentClippingGeometry(CRoutingEngine& engine, double& angleSibling, double& angleRoute,
                                       const CPathLinkArray& links, int32 L) {
  const int32 n = int32(links.size());
  // Both neighbours are read below: L - 1, where the route goes on, and L + 1, by which it
  // arrives.
  if (L < 1 || L > n - 2) return false;
  IRoadNetworkReader* reader = engine.GetMapReader();
  if (!reader) return false;
  CJunctionReader r(engine);
  auto draw = [&](const TLinkPathData& l) {
    return r.Draw(l.m_nLinkOffset, l.m_nTileID, "ResolveCoincidentClippingGeometry");
  };
  const TLinkPathData& link = links[uint32(L)];
  if (!draw(link)) return false;
  const bool along = !Against(link);
  const double hL = r.GetLinkEndHeading(false, !along);
  const TLinkAllData& d = r.Link();
  if (d.nNumPoints < 1) return false;
  // The node where the route enters link L. Copied before the next Draw replaces the record behind
  // d.
  vec2i node = along ? d.arrPoints[0] : d.arrPoints[uint32(d.nNumPoints - 1)];
  const TLinkPathData& next = links[uint32(L - 1)];
  if (!draw(next)) return false;
  const double route = Normalise(hL - r.GetLinkEndHeading(true, Against(next)));
  const TLinkPathData& inbound = links[uint32(L + 1)];
  int32 offset = link.m_nLinkOffset, tile = link.m_nTileID;
  bool atStart = along;
  double h0 = 0, sibling = 0;
  // The first round finds the one other link at the start of link L and the heading at its far
  // end. The second finds the single link going on from there and takes the angle between the two,
  // to be compared with the route's own angle.
  for (int32 round = 0; round < 2; ++round) {
    TLinkRoutingData data;
    if (!reader->ReadLinkRouteData(&data, int64(LinkValue(offset, tile)), nullptr) || data.dwLinkOffset == TQ7INT_MAX) {
      ROUTING_LOG_E("ResolveCoincidentClippingGeometry(): ReadLinkRouteData(%llu) failed! ",
                    (unsigned long long)LinkValue(offset, tile));
      return false;
    }
    const uint32 from = atStart ? 0 : data.nConnectedAtStart;
    const uint32 to = atStart ? data.nConnectedAtStart : uint32(data.arrConnected.size());
    if (from >= to) return false;
    int32 count = 0, nextOffset = offset, nextTile = tile;
    bool nextAtStart = atStart;
    vec2i far = node;
    for (uint32 c = from; c < to && c < data.arrConnected.size(); ++c) {
      int64 id = data.arrConnected[c].nLinkId;
      if (id < 0) id = ~id;
      const int32 o = int32(uint32(id)), t = int32(uint32(uint64(id) >> 32));
      if (LinkValue(o, t) == LinkValue(inbound.m_nLinkOffset, inbound.m_nTileID)) continue;
      if (!r.Draw(o, t)) return false;
      const TLinkAllData& cd = r.Link();
      if (cd.nNumPoints < 1) return false;
      ++count;
      // Driven away from the node: against its stored order when the node is its last point.
      const vec2i& last = cd.arrPoints[uint32(cd.nNumPoints - 1)];
      const bool against = last.x == node.x && last.y == node.y;
      far = against ? cd.arrPoints[0] : last;
      nextOffset = o;
      nextTile = t;
      // The next round looks at the far end of this link, which is its first point when it was
      // driven against its stored order.
      nextAtStart = against;
      if (round == 0)
        h0 = r.GetLinkEndHeading(false, against);
      else
        sibling = Normalise(h0 - r.GetLinkEndHeading(true, against));
    }
    // With none or several links to choose from there is no clear sibling.
    if (count != 1) return false;
    node = far;
    offset = nextOffset;
    tile = nextTile;
    atStart = nextAtStart;
  }
  // Written on success alone, so after false both angles hold what the caller put there.
  angleRoute = route;
  angleSibling = sibling;
  return true;
}

}  // namespace junctions

