// Lane arrows of a place on the route: the lanes' selected arrows narrowed
// by the lanes that are not selected and by what the lanes share, one arrow
// kept per lane for the turn's side, and the arrow lists built from the
// lanes' figures.
#include <algorithm>
#include <memory>
#include "Platform/System.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/Manoeuvres.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace {

// Bits 0 to 13 of an arrow set are arrow codes; the two bits above them are flags. The narrowing
// code masks with this value and puts the flags back, so a flag can neither count as an arrow nor
// get lost.
const uint16 kArrows = 0x3FFF;
const uint16 kFlags = 0xC000;
// This group and the next overlap in bits 0 and 11 and together cover all 14 arrow bits, so a set
// with any arrow touches at least one of them.
const uint16 kStraightOrRight = 0x1C1F;
const uint16 kStraightOrLeft = 0x2BE1;
// Arrow codes from the leftmost to the rightmost.
const int32 kLeftToRight[9] = {8, 7, 6, 5, 0, 1, 2, 3, 4};

// Returns a reference, so assignments through it change the lane; the two getters below return
// copies.
uint16& Selected(CLaneItemRecord& l) { return l.m_arrArrowSets[CLaneItemRecord::eSelected]; }
uint16 Reachable(const CLaneItemRecord& l) { return l.m_arrArrowSets[CLaneItemRecord::eReachable]; }
uint16 Figure(const CLaneItemRecord& l) { return l.m_arrArrowSets[CLaneItemRecord::eFigure]; }

bool Touches(uint16 v, uint16 group) { return (v & group & kArrows) != 0; }

// Keeps only the arrows of c in every selected lane that shares some.
void KeepShared(CLaneDetailsRecord& lanes, uint16 c) {
  // Without a common arrow nothing is narrowed; masking anyway would strip the lanes of all their
  // arrows.
  if (!(c & kArrows)) return;
  for (uint32 i = 0; i < lanes.m_arrItems.size(); ++i) {
    uint16& s1 = Selected(lanes.m_arrItems[i]);
    // A lane that shares nothing with c stays whole, so narrowing never leaves a selected lane
    // without arrows. With s1 = 0x4003 and c = 0x0002 the result is 0x4002.
    if (s1 && (s1 & c & kArrows)) s1 = uint16((s1 & c & kArrows) | (s1 & kFlags));
  }
}

// Takes away from the selected lanes the arrows that unselected lanes also show, then keeps what
// the selected lanes have in common. A lane counts as selected when its selected set is not zero.
void SelectedPass(CLaneDetailsRecord& lanes) {
  uint16 u = 0;
  for (uint32 i = 0; i < lanes.m_arrItems.size(); ++i)
    if (!Selected(lanes.m_arrItems[i])) u |= Figure(lanes.m_arrItems[i]);
  if (u & kArrows) {
    for (uint32 i = 0; i < lanes.m_arrItems.size(); ++i) {
      uint16& s1 = Selected(lanes.m_arrItems[i]);
      // Only a lane with an arrow outside u is reduced: with u = 0x0001, a set of 0x0003 becomes
      // 0x0002, while a set of 0x0001 is kept because nothing would remain.
      if (s1 && (s1 & ~u & kArrows)) s1 = uint16(s1 & ~(u & kArrows));
    }
  }
  // Starts with all bits set as the neutral value for the intersection. It has to be built after
  // the loop above, since it must see the reduced sets.
  uint16 c = 0xFFFF;
  for (uint32 i = 0; i < lanes.m_arrItems.size(); ++i)
    if (Selected(lanes.m_arrItems[i])) c &= Selected(lanes.m_arrItems[i]);
  KeepShared(lanes, c);
}

// Narrows the selected sets, not the reachable ones, by the arrows common to all lanes with a
// reachable set.
void ReachablePass(CLaneDetailsRecord& lanes) {
  uint16 c = 0xFFFF;
  for (uint32 i = 0; i < lanes.m_arrItems.size(); ++i)
    if (Reachable(lanes.m_arrItems[i])) c &= Reachable(lanes.m_arrItems[i]);
  KeepShared(lanes, c);
}

// Decides which pass BuildLaneArrows runs first. True needs a difference between what the selected
// lanes share and what all reachable lanes share, and then depends on the unreachable lanes'
// figures and on the record stored last.
bool ReachableFirst(const CLaneDetailsRecord& lanes, const tq7std::vector<CLaneDetailsRecord>& previous) {
  // Intersections of arrow sets: r over the reachable lanes, n over the figures of the unreachable
  // lanes, q over the selected lanes. A group without lanes keeps 0xFFFF.
  uint16 r = 0xFFFF, n = 0xFFFF, q = 0xFFFF;
  uint32 selected = 0, reachable = 0;
  bool unreachableLane = false;
  for (uint32 i = 0; i < lanes.m_arrItems.size(); ++i) {
    const CLaneItemRecord& l = lanes.m_arrItems[i];
    const uint16 s1 = l.m_arrArrowSets[CLaneItemRecord::eSelected], s2 = Reachable(l);
    if (s2) {
      r &= s2;
      ++reachable;
    } else {
      n &= Figure(l);
      unreachableLane = true;
    }
    if (s1) {
      // The reachable set goes in here, not the selected one, so that q and r compare like with
      // like.
      q &= s2;
      ++selected;
    }
  }
  // Equal intersections or equal lane counts mean the reachable lanes add nothing that sets the
  // selected ones apart, so the selected pass goes first. This also covers a record with no
  // selected and no reachable lanes.
  if ((q & kArrows) == (r & kArrows) || selected == reachable) return false;
  // With an unreachable lane present, the reachable pass loses its precedence when q touches just
  // one of the two side groups, or when n touches the same groups as q.
  if (unreachableLane && (Touches(q, kStraightOrRight) != Touches(q, kStraightOrLeft) ||
                          (Touches(n, kStraightOrRight) == Touches(q, kStraightOrRight) &&
                           Touches(n, kStraightOrLeft) == Touches(q, kStraightOrLeft))))
    return false;
  if (previous.empty()) return true;
  uint16 p = 0xFFFF;
  // The caller appends records while walking away from the manoeuvre, so the last one is the
  // neighbour on the manoeuvre's side.
  const CLaneDetailsRecord& last = previous[previous.size() - 1];
  for (uint32 i = 0; i < last.m_arrItems.size(); ++i) {
    const uint16 s1 = last.m_arrItems[i].m_arrArrowSets[CLaneItemRecord::eSelected];
    if (s1) p &= s1;
  }
  const uint16 m = q & r & kArrows;
  // True when the shared arrows are none, or include one that the selected lanes of the last
  // record do not all have.
  return m == 0 || (m & ~p) != 0;
}

// One selected arrow for the turn's side when a lane has several.
void KeepOneForTheTurn(uint16& s1, bool leftTurn, bool rightTurn) {
  uint16 arrows = s1 & kArrows;
  // Clearing the lowest set bit leaves zero for a single arrow, so sets with no arrow or one arrow
  // return unchanged.
  if (!arrows || !(arrows & (arrows - 1))) return;
  int32 leftmost = -1, rightmost = -1;
  for (int32 i = 0; i < 9 && leftmost < 0; ++i)
    if (arrows & (1u << kLeftToRight[i])) leftmost = kLeftToRight[i];
  for (int32 i = 8; i >= 0 && rightmost < 0; --i)
    if (arrows & (1u << kLeftToRight[i])) rightmost = kLeftToRight[i];
  // Happens when none or just one of the arrows has a place in kLeftToRight; the set then stays as
  // it is.
  if (leftmost < 0 || leftmost == rightmost) return;
  const uint16 flags = s1 & kFlags;
  // For arrows 0x0003 (codes 0 and 1) a left turn keeps 0x0001 and a right turn 0x0002. With
  // neither turn, code 0 is kept only if it is the leftmost or rightmost arrow, so 0x0023 (codes
  // 5, 0, 1) stays unchanged. Both turns at once change nothing.
  if (leftTurn && !rightTurn)
    s1 = uint16((1u << leftmost) | flags);
  else if (rightTurn && !leftTurn)
    s1 = uint16((1u << rightmost) | flags);
  else if (!leftTurn && !rightTurn && (leftmost == 0 || rightmost == 0))
    s1 = uint16(1u | flags);
}

// This list and the next share no number, so a turn gives at most one side; a kind in neither list
// counts as no side turn.
bool LeftTurnKind(uint32 k) {
  return k == 25 || k == 26 || k == 29 || k == 33 || k == 38 || k == 39 || k == 46 || k == 48;
}
bool RightTurnKind(uint32 k) {
  return k == 24 || k == 27 || k == 28 || k == 30 || k == 32 || k == 34 || k == 47 || k == 49;
}

// Stands for "no value" in the 8-bit fields below. Lane numbers come from 5 bits and reach 31 at
// most, so it cannot be mistaken for one.
const uint8 kNone = 255;

// The state of the walk that gives the segments their lane guidance.
struct TSelection {
  // Lane count of the record stored last; a marked link keeps its mark only while its own count
  // equals this.
  uint8 previousCount = kNone;
  // Index of the segment that receives the records. It is set when the walk passes into another
  // segment, and while it is -1 nothing is stored.
  int32 pendingSegment = -1;
  // Lane numbers, from 1, selected on the link met before. hi is meaningful only when lo is not
  // kNone, which is why Forget resets lo alone.
  uint8 lo = kNone, hi = 0;
  int32 target = -1;  // index of the link whose lanes are read next
  uint16 pattern = 0;
  // Set while the target lies in another segment than the link naming it. Unmarked links on the
  // way then do not reset the state, and the distance stands still.
  bool crossing = false;
  int32 distance = 0;
  void Forget() {
    previousCount = kNone;
    pendingSegment = -1;
    lo = kNone;
  }
};

bool Matches(const TLinkPathData& link, const TLaneConnection& c) {
  // The direction has to agree too: the link's 0x0002 flag must be set exactly when the
  // connection's flags are not zero.
  return uint32(link.m_nLinkOffset) == c.nLinkOffset && uint32(link.m_nTileID) == c.nTileId &&
         ((link.m_nLinkFlags & 0x0002) != 0) == (c.nFlags != 0);
}

// Index of the link a connection of the link at index names, among the
// links driven before it; -1 after more than 10 unmarked links.
int32 FindConnected(const CPathLinkArray& links, int32 index, const TLaneConnection& c) {
  int32 passed = 0;
  for (int32 j = index + 1; j < int32(links.size()); ++j) {
    const TLinkPathData& l = links[uint32(j)];
    if (Matches(l, c)) return j;
    // Links with either flag are passed for free. The match is tested first, so the eleventh
    // unmarked link can still be returned; the search ends after it.
    if (!(l.m_nLinkFlags & (0x0200 | 0x0400)) && ++passed > 10) break;
  }
  return -1;
}

// Reads a route link for the lane passes; false (logged) when it fails.
bool ReadLaneLink(IRoadNetworkReader* reader, const TLinkPathData& l, TLinkAllData* pWork, int32 nWorkSize) {
  // The one work record is overwritten by each read, so callers must copy whatever they still need
  // of the previous link.
  pWork->Reset();
  uint32 size = uint32(std::max(nWorkSize, 0));
  if (reader->ReadLinkDraw(nullptr, uint32(l.m_nLinkOffset), pWork, nullptr, size, manoeuvres::kReadRouteLink,
                           uint32(l.m_nTileID)) != 0) {
    ROUTING_LOG_E("ProcessLinkLaneSelection(): GetLinkDrawData(%i) failed! ", l.m_nLinkOffset);
    return false;
  }
  return true;
}

const char kStructuralProblem[] = "Lane information structural problem: invalid number of lanes in relationship";

// Selection of the working record's lanes by the connection entries and the
// selection range carried from the lanes met before (closer to the manoeuvre).
void SelectByEntries(CLaneDetailsRecord& lanes, const tq7std::vector<uint16>& entries, TSelection& st) {
  // No relationship to follow: the range is dropped and the lanes' sets stay untouched.
  if (entries.empty()) {
    st.lo = kNone;
    return;
  }
  const bool range = st.lo != kNone;
  const uint32 count = uint32(lanes.m_arrItems.size());
  uint32 valid = 0;
  uint8 lo = kNone, hi = 0;
  for (; valid < entries.size(); ++valid) {
    // Bits 5 to 9 hold the lane of this link, from 1, and bits 0 to 4 the lane it leads to on the
    // link met before. Entry 0x0043 joins lane 2 here to lane 3 there.
    const uint8 lane = uint8((entries[valid] >> 5) & 31), value = uint8(entries[valid] & 31);
    // Reading stops at the first bad entry. valid then counts the good ones, so the second loop
    // below can index the lanes without checking again.
    if (lane == 0 || uint32(lane - 1) >= count) {
      ROUTING_LOG_D(kStructuralProblem);
      break;
    }
    uint16* sets = lanes.m_arrItems[uint32(lane - 1)].m_arrArrowSets;
    sets[CLaneItemRecord::eReachable] = sets[CLaneItemRecord::eFigure];
    if (!range || (value >= st.lo && value <= st.hi)) sets[CLaneItemRecord::eSelected] = sets[CLaneItemRecord::eFigure];
    // The new range is built from two one-sided tests. With range 2 to 2 and entries 2 to 1 and 3
    // to 2, lane 3 is selected, lo becomes 3 and hi 3.
    if (!range || value >= st.lo) lo = std::min(lo, lane);
    if (!range || value <= st.hi) hi = std::max(hi, lane);
  }
  // The range falls between the entries' values: with range 2 to 2 and entries 1 to 1 and 2 to 3,
  // lo is 2 and hi is 1. The range is then widened to all lanes of the valid entries, here 1 to 2,
  // so the walk can go on.
  if (lo > hi) {
    lo = kNone;
    hi = 0;
    for (uint32 e = 0; e < valid; ++e) {
      const uint8 lane = uint8((entries[e] >> 5) & 31);
      uint16* sets = lanes.m_arrItems[uint32(lane - 1)].m_arrArrowSets;
      if (!range) sets[CLaneItemRecord::eSelected] = sets[CLaneItemRecord::eReachable] = sets[CLaneItemRecord::eFigure];
      lo = std::min(lo, lane);
      hi = std::max(hi, lane);
    }
  }
  st.lo = lo > hi ? kNone : lo;
  st.hi = hi;
}

// The lanes of a link in pattern direction k: one per figure the reader gives.
void FillLanes(IRoadNetworkReader* reader, const TLinkAllData& link, uint32 k, uint16 figures, CLaneDetailsRecord& out) {
  tq7std::vector<uint16> bytes, arrows;
  reader->GetLanePatternEntries(0, link.arrLanePatterns[k], bytes);
  reader->GetLanePatternEntries(1, link.arrLaneFigures[k], arrows);
  out.m_arrItems.clear();
  out.m_nTrafficSide = link.bLeftHandTraffic != 0 ? 1 : 0;
  out.m_nDistance = 0;
  out.m_nPathLinkIndex = -1;
  // The counts come from the map: only lanes whose figure is present.
  const uint32 n = std::min<uint32>(figures, uint32(arrows.size()));
  for (uint32 i = 0; i < n; ++i) {
    CLaneItemRecord lane;
    // The byte is stored plus one. 0x26 gives 0x25, which is kind 2 in the high half and
    // attributes 0 and 2 in the low half.
    const uint8 v = uint8((i < bytes.size() ? bytes[i] : 0) - 1);
    lane.m_nKind = (v >> 4) & 15;
    if (lane.m_nKind >= 14) {
      TQ7_ASSERT_TEXT(false, "false");
      lane.m_nKind = 0;
    }
    for (int32 a = 0; a < 4; ++a)
      if (v & (1u << a)) lane.m_arrAttributes.push_back(a);
    lane.m_arrArrowSets[CLaneItemRecord::eFigure] = arrows[i];
    out.m_arrItems.push_back(lane);
  }
}

// The lanes of a route link in its driven direction, without reporting
// counts that differ (the caller's lane count did).
void DrivenLanes(IRoadNetworkReader* reader, const TLinkAllData& link, bool against, CLaneDetailsRecord& out) {
  const uint32 k = against ? 1 : 0;
  uint16 figures = 0;
  uint32 reference = 0;
  reader->GetLanePattern(1, link.arrLaneFigures[k], figures, reference);
  // Cleared before the test, so a link without figures gives an empty list and not the lanes of
  // the link read before.
  out.m_arrItems.clear();
  if (figures) FillLanes(reader, link, k, figures, out);
}

int32 KindOfLane(const CLaneDetailsRecord& lanes, int32 number) {
  return number >= 1 && number <= int32(lanes.m_arrItems.size()) ? lanes.m_arrItems[uint32(number - 1)].m_nKind : 0;
}

// Whether the lane beside the connected range [a, b] on its open side is
// of a typed kind (2 or more); true when the range spans the road.
bool TypedBeside(const CLaneDetailsRecord& lanes, int32 n, int32 a, int32 b) {
  const bool left = lanes.m_nTrafficSide != 0;
  // The upper side is looked at first, and the lower one only when the range ends at the last
  // lane. For range 1 to 2 of 3 lanes, left-hand traffic reads the kind of lane 2, otherwise that
  // of lane 3.
  if (b < n) return KindOfLane(lanes, left ? b : b + 1) >= 2;
  if (a > 1) return KindOfLane(lanes, left ? a - 1 : a) >= 2;
  return true;
}

// Lanes from the driving-side edge that carry attribute 0, up to the
// first one without it.
int32 EdgeLanesWithAttribute(const CLaneDetailsRecord& lanes) {
  const int32 n = int32(lanes.m_arrItems.size());
  const bool left = lanes.m_nTrafficSide != 0;
  int32 c = 0;
  // Counts from the first lane in left-hand traffic and from the last one otherwise. If lanes 1, 3
  // and 4 of four carry the attribute, right-hand traffic gives 2, because lane 2 ends the run.
  for (int32 i = 0; i < n; ++i) {
    const CLaneItemRecord& l = lanes.m_arrItems[uint32(left ? i : n - 1 - i)];
    if (std::find(l.m_arrAttributes.begin(), l.m_arrAttributes.end(), 0) == l.m_arrAttributes.end()) break;
    ++c;
  }
  return c;
}

// The counts of edge lanes along a lane chain.
struct TEdgeStretch {
  // Both stay -1 until a link has edge lanes; reference is then fixed to that first count. Counts
  // 2, 1, 2 over lengths 200, 150, 100 give smallest 1, reference 2, referenceStretch 300 and
  // total 450.
  int32 smallest = -1, reference = -1;
  int32 referenceStretch = 0, total = 0;
  // Counts the link's edge lanes; the count.
  int32 Add(const CLaneDetailsRecord& lanes, int32 length) {
    const int32 c = EdgeLanesWithAttribute(lanes);
    if (!c) return 0;
    smallest = smallest < 0 ? c : std::min(smallest, c);
    if (reference < 0) reference = c;
    if (c == reference) referenceStretch += length;
    total += length;
    return c;
  }
};

// Index of the link a connection names among the links driven before the
// one at index, within metres of their lengths; -1 when none.
int32 FindConnectedWithin(const CPathLinkArray& links, int32 index, const TLaneConnection& c, int32 metres) {
  int32 passed = 0;
  for (int32 j = index + 1; j < int32(links.size()); ++j) {
    const TLinkPathData& l = links[uint32(j)];
    if (Matches(l, c)) return j;
    // Added after the match test, so a link's own length does not count against itself.
    passed += l.m_nLinkLength;
    if (passed > metres) break;
  }
  return -1;
}

}  // namespace

// With pLanes null, or when the link has no figures, returns the lane count and leaves pLanes
// alone; otherwise fills pLanes and returns 1. Callers that want the count must pass null.
int32 CRoutingEngine::ReadLinkLanes(const TLinkAllData* pLink, bool bSecondPattern, CLaneDetailsRecord* pLanes) {
  if (!pLink || !m_pDBReader) return 0;
  const uint32 k = bSecondPattern ? 1 : 0;
  uint16 lanes = 0, figures = 0;
  uint32 reference = 0;
  m_pDBReader->GetLanePattern(0, pLink->arrLanePatterns[k], lanes, reference);
  m_pDBReader->GetLanePattern(1, pLink->arrLaneFigures[k], figures, reference);
  TQ7_ASSERT_TEXT(figures == 0 || lanes == 0 || lanes == figures,
                  "unLaneFigures == 0 || unLanes == 0 || unLanes == unLaneFigures");
  // Either pattern may be missing and read as 0, so the larger one is the count.
  if (!pLanes || figures == 0) return std::max(lanes, figures);
  FillLanes(m_pDBReader, *pLink, k, figures, *pLanes);
  return 1;
}


// Walks the links from the route's end towards its start and stores lane records in the segments
// whose manoeuvre lies ahead. Link flag 0x2000 is the input mark and, on return, the output mark.
// A failed read returns false with links and segments already partly changed.
bool CRoutingEngine::ProcessLinkLaneSelection(CPathLinkArray& arrLinks, CPathSegmentArray& arrSegments,
                                              TLinkAllData* pWork, int32 nWorkSize) {
  if (!pWork || !m_pDBReader) return false;
  const int32 n = int32(arrLinks.size());
  TSelection st;
  CLaneDetailsRecord work;
  auto read = [&](const TLinkPathData& l) { return ReadLaneLink(m_pDBReader, l, pWork, nWorkSize); };
  for (int32 i = 0; i < n; ++i) {
    TLinkPathData& link = arrLinks[uint32(i)];
    if (!(link.m_nLinkFlags & 0x2000)) {
      if (!st.crossing) st.Forget();
    } else {
      // The mark is taken off first and set again below only if the lane count matches the last
      // stored record.
      link.m_nLinkFlags &= uint16(~0x2000);
      if (!read(link)) return false;
      for (uint32 c = 0; c < pWork->arrLaneCons.size(); ++c) {
        // The first connection whose link is found on the route wins; the rest are ignored.
        const int32 j = FindConnected(arrLinks, i, pWork->arrLaneCons[c]);
        if (j < 0) continue;
        st.target = j;
        st.pattern = pWork->arrLaneCons[c].nPatternIndex;
        if (arrLinks[uint32(j)].m_nPathTurnID != link.m_nPathTurnID) st.crossing = true;
        break;
      }
      const int32 count = ReadLinkLanes(pWork, (link.m_nLinkFlags & 0x0002) != 0, nullptr);
      if (count == st.previousCount)
        link.m_nLinkFlags |= 0x2000;
      else
        st.previousCount = kNone;
    }
    if (i + 1 >= n) break;
    const TLinkPathData& next = arrLinks[uint32(i + 1)];
    const bool otherSegment = next.m_nPathTurnID != link.m_nPathTurnID;
    if (otherSegment || st.crossing) {
      if (otherSegment) {
        st.pendingSegment = next.m_nPathTurnID;
        st.distance = 0;
      }
    } else {
      st.distance += int32(link.m_nLinkDist);
    }
    if (i + 1 == st.target) {
      // This test relies on the target's mark being still in place, since the walk clears it one
      // step later. A missing mark ends the walk, but the clean-up below still runs and the result
      // is true.
      if (!(next.m_nLinkFlags & 0x2000)) {
        ROUTING_LOG_D(kStructuralProblem);
        break;
      }
      if (!read(next)) return false;
      ReadLinkLanes(pWork, (next.m_nLinkFlags & 0x0002) != 0, &work);
    }
    // work has lanes only in the step that reaches the target, because it is emptied at the end of
    // that step; so each target gives at most one record.
    if (st.pendingSegment >= 0 && st.pendingSegment < int32(arrSegments.size()) && !work.m_arrItems.empty()) {
      tq7std::vector<uint16> entries;
      m_pDBReader->GetLanePatternEntries(2, st.pattern, entries);
      SelectByEntries(work, entries, st);
      TPathSegmentData& seg = arrSegments[uint32(st.pendingSegment)];
      // The segment's list is passed before the new record is appended, so ReachableFirst compares
      // with the earlier record. A result of 0, no followed arrow, ends the guidance until the
      // next segment change.
      if (!BuildLaneArrows(work, LeftTurnKind(seg.m_nTurnID), RightTurnKind(seg.m_nTurnID), seg.m_arrLaneDetails)) {
        st.Forget();
      } else {
        work.m_nDistance = st.distance;
        work.m_nPathLinkIndex = i + 1;
        seg.m_arrLaneDetails.push_back(work);
        st.previousCount = uint8(work.m_arrItems.size());
      }
    } else if (otherSegment) {
      st.previousCount = kNone;
    }
    if (i + 1 == st.target) {
      work = CLaneDetailsRecord();
      st.crossing = false;
      st.target = -1;
    }
  }
  // Trailing records whose every arrow is followed tell the driver nothing.
  for (uint32 s = 0; s < arrSegments.size(); ++s) {
    tq7std::vector<CLaneDetailsRecord>& details = arrSegments[s].m_arrLaneDetails;
    int32 first = -1;
    // The list runs away from the manoeuvre, so popping from the back removes the farthest records
    // first and stops at the first one with an arrow not followed.
    while (!details.empty() && details[details.size() - 1].m_bAllFollowed) {
      first = details[details.size() - 1].m_nPathLinkIndex;
      details.pop_back();
    }
    if (first < 0 || first >= n) continue;
    const int32 segment = arrLinks[uint32(first)].m_nPathTurnID;
    // first is the popped record nearest the manoeuvre; from there on, the marks are cleared as
    // far as the same segment reaches.
    for (int32 j = first; j < n && arrLinks[uint32(j)].m_nPathTurnID == segment; ++j)
      arrLinks[uint32(j)].m_nLinkFlags &= uint16(~0x2000);
  }
  return true;
}

bool CRoutingEngine::ProcessNextStreetName(const CPathLinkArray& arrLinks, CPathSegmentArray& arrSegments,
                                           TLinkAllData* pWork, int32 nWorkSize) {
  if (!pWork || !m_pDBReader) return false;
  const int32 n = int32(arrLinks.size());
  for (uint32 s = 0; s < arrSegments.size(); ++s) {
    TPathSegmentData& seg = arrSegments[s];
    const int32 first = seg.m_nLinkArrayID;
    // Skipped segments keep their present names; the others are emptied first and stay empty if no
    // name is found.
    if (seg.m_nTurnID == eTurnWaypoint || first < 0 || first >= n) continue;
    seg.m_wszRoad.Empty();
    seg.m_wszRoadVoice.Empty();
    seg.m_arrRoadInfo.clear();
    const int32 firstSegment = arrLinks[uint32(first)].m_nPathTurnID;
    int32 skipped = 0;
    bool named = false, havePrevious = false;
    uint8 previousType = 0;
    uint16 previousFlags = 0;
    // Descending indices go forward in driving direction, so this takes the first usable name
    // after the manoeuvre. Leaving the loop at that link keeps its data in pWork for the code
    // below.
    for (int32 j = first; j >= 0 && !named; --j) {
      const TLinkPathData& l = arrLinks[uint32(j)];
      pWork->Reset();
      uint32 size = uint32(std::max(nWorkSize, 0));
      const int32 rc = m_pDBReader->ReadLinkDraw(nullptr, uint32(l.m_nLinkOffset), pWork, nullptr, size,
                                                 manoeuvres::kReadRouteLink, uint32(l.m_nTileID));
      if (rc == -2) {
        ROUTING_LOG_E("FillNavInfo(): GetLinkDrawData(%i) failed because tile is not present(%i)!", l.m_nLinkOffset,
                      l.m_nTileID);
        return false;
      }
      if (rc != 0) {
        ROUTING_LOG_E("FillNavInfo(): GetLinkDrawData(%i) failed!", l.m_nLinkOffset);
        return false;
      }
      const uint16 flags = pWork->wLinkAttributes;
      const bool complex = (flags & 0x2000) || ((flags & 0x1000) && !(flags & 0x0010));
      // Tested before the name, so a name that lies behind more than 2000 of skipped length is not
      // used.
      if (skipped > 2000) break;
      if (havePrevious && previousType >= 2 && l.m_nPathTurnID != firstSegment && !(previousFlags & (0x0010 | 0x0040)) &&
          !(flags & 0x0040))
        break;
      if (!complex && !pWork->wszName.IsEmpty()) {
        named = true;
        break;
      }
      skipped += l.m_nLinkLength;
      havePrevious = true;
      previousType = pWork->nRoadType;
      previousFlags = flags;
    }
    if (!named) continue;
    CRoadInfoRecord::list parts;
    tq7PWString name(pWork->wszName);
    const int32 cut = CHelperFunctions::_ProcessLinkName(name, m_pDBReader, pWork->nRoadType,
                                                         (int64(pWork->nTileId) << 32) | pWork->dwDrawOffset, pWork->wLinkAttributes,
                                                         pWork->wszCountryISO3, &parts);
    seg.m_wszRoad = name;
    if (!parts.empty()) {
      // Applies only if the name was split into parts: a positive cut removes that many leading
      // characters, limited to the name's length, a negative one drops the text, and 0 keeps it
      // whole.
      if (cut > 0)
        seg.m_wszRoad.Delete(0, uint32(std::min<int32>(cut, int32(seg.m_wszRoad.GetLength()))));
      else if (cut < 0)
        seg.m_wszRoad.Empty();
    }
    // Route numbers the segment's sign gives for the branch taken stand
    // for the road's name parts (the shield type as their order).
    if (!seg.m_wszSign.IsEmpty()) {
      CSignDetailRecord sign;
      ParseSignpostInformation(seg.m_wszSignVoice, seg.m_wszSign, sign);
      CRoadInfoRecord::list numbers;
      for (uint32 k = 0; k < sign.arrItems.size(); ++k) {
        const TSignDetailItem& item = sign.arrItems[k];
        if (item.nType != TSignDetailItem::eRouteNumber || item.nConnection != TSignDetailItem::eBranch) continue;
        CRoadInfoRecord number;
        number.m_wszText = item.wszText;
        number.m_nOrder = int32(item.nShieldType);
        numbers.push_back(number);
      }
      // Must precede the voice text and the choice of parts, which both read parts. Without a
      // matching number on the sign, the name's own parts remain.
      if (!numbers.empty()) parts.swap(numbers);
    }
    ComposeLinkNameText(seg.m_wszRoadVoice, cut, pWork, &parts);
    tq7std::vector<const CRoadInfoRecord*> chosen;
    ChooseNameParts(*pWork, &parts, chosen);
    // chosen holds pointers only, so the records are copied into the segment while parts is still
    // alive.
    for (uint32 k = 0; k < chosen.size(); ++k) seg.m_arrRoadInfo.push_back(*chosen[k]);
  }
  return true;
}

bool CRoutingEngine::RereadStreetNames() {
  if (IsComputing() || !m_bRouteAvailable.load() || !m_pDBReader) return false;
  if (m_ArrPathSegments.empty()) return true;
  // Read into a copy: a link that cannot be read leaves the names as they were.
  CPathSegmentArray segments(m_ArrPathSegments);
  std::unique_ptr<TLinkAllData> work(new TLinkAllData());
  if (!ProcessNextStreetName(m_ArrPathLinks, segments, work.get(), 0)) return false;
  // ProcessNextStreetName neither adds nor removes segments, so one index fits both arrays. Just
  // the three name fields are taken over.
  for (uint32 s = 0; s < segments.size(); ++s) {
    TPathSegmentData& seg = m_ArrPathSegments[s];
    seg.m_wszRoad = segments[s].m_wszRoad;
    seg.m_wszRoadVoice = segments[s].m_wszRoadVoice;
    seg.m_arrRoadInfo.swap(segments[s].m_arrRoadInfo);
  }
  return true;
}

// Narrows the selected sets, then lists each figure arrow with whether it is followed. Returns 1
// if any arrow is followed, otherwise 0.
int32 CRoutingEngine::BuildLaneArrows(CLaneDetailsRecord& rLanes, bool bLeftTurn, bool bRightTurn,
                                      const tq7std::vector<CLaneDetailsRecord>& rPrevious) {
  if (rLanes.m_arrItems.empty()) return 0;
  rLanes.m_bAllFollowed = true;
  // The order matters because both passes change the same sets. Take lane A with selected and
  // reachable 0x0003, and unselected lane B with reachable and figure 0x0001: the reachable pass
  // first leaves A with 0x0001, the selected pass first leaves it with 0x0002.
  if (ReachableFirst(rLanes, rPrevious)) {
    ReachablePass(rLanes);
    SelectedPass(rLanes);
  } else {
    SelectedPass(rLanes);
    ReachablePass(rLanes);
  }
  int32 result = 0;
  for (uint32 i = 0; i < rLanes.m_arrItems.size(); ++i) {
    CLaneItemRecord& lane = rLanes.m_arrItems[i];
    uint16& s1 = Selected(lane);
    KeepOneForTheTurn(s1, bLeftTurn, bRightTurn);
    lane.m_arrDirections.clear();
    lane.m_bFollowed = false;
    // Directions come from the figure, so arrows removed by the narrowing are still listed, as not
    // followed.
    const uint16 f = Figure(lane);
    for (int32 k = 0; k < 14; ++k) {
      if (!(f & (1u << k))) continue;
      CLaneDirectionRecord d;
      d.m_eType = k;
      d.m_bFollowed = (s1 & (1u << k)) != 0;
      d.m_bFigure = (f & 0x4000) != 0;
      lane.m_arrDirections.push_back(d);
      if (d.m_bFollowed) {
        lane.m_bFollowed = true;
        result = 1;
      } else {
        rLanes.m_bAllFollowed = false;
      }
    }
  }
  return result;
}

// Sets its flags from signposts and from the lanes connected back along the route. bSignMultiLane
// is written only when a sign is found, so read it only together with bSignOnRoute.
bool CRoutingEngine::ProcessLinkLaneInstruction(bool& bLeadLanes, bool& bLongStretch, bool& bTypedNeighbours,
                                                bool& bSignOnRoute, bool& bSignMultiLane, const CPathLinkArray& arrLinks,
                                                int32 nLinkIndex, TLinkAllData* pWork, int32 nWorkSize) {
  bLeadLanes = bLongStretch = bTypedNeighbours = bSignOnRoute = false;
  const int32 count = int32(arrLinks.size());
  if (!pWork || !m_pDBReader || nLinkIndex < 0 || nLinkIndex >= count) return false;
  const TLinkPathData& link = arrLinks[uint32(nLinkIndex)];
  if (!ReadLaneLink(m_pDBReader, link, pWork, nWorkSize)) return false;
  const bool against = (link.m_nLinkFlags & ePathLinkAgainst) != 0;
  // Counted now, because the sign search below overwrites pWork.
  const int32 lanes = ReadLinkLanes(pWork, against, nullptr);
  // Signposts that point to this link from a link driven less than 1001 m
  // before it: a map link carries the signposts seen on it, each naming the
  // link it points to.
  int32 behind = 0;
  bool readOthers = false;
  for (int32 j = nLinkIndex + 1; j < count && behind < 1001 && !bSignOnRoute; ++j) {
    const TLinkPathData& l = arrLinks[uint32(j)];
    readOthers = true;
    if (!ReadLaneLink(m_pDBReader, l, pWork, nWorkSize)) return false;
    for (uint32 s = 0; s < pWork->arrSigns.size() && !bSignOnRoute; ++s) {
      const TLinkSign& sign = pWork->arrSigns[s];
      if (sign.nLinkOffset == uint32(link.m_nLinkOffset) && sign.nTileId == uint32(link.m_nTileID)) {
        bSignOnRoute = true;
        bSignMultiLane = lanes > 1;
      }
    }
    behind += l.m_nLinkLength;
  }
  // Brings the starting link back into pWork, as its connections begin the chain.
  if (readOthers && !ReadLaneLink(m_pDBReader, link, pWork, nWorkSize)) return false;
  if (pWork->arrLaneCons.empty()) return true;

  // The chain of lane connections back from the link.
  bTypedNeighbours = true;
  // From the first connection: a to b is the connected lane range, used its width and untouched
  // the lanes outside it. lastUsed is the width at the later link that ends the chain; -1 means
  // not determined.
  int32 untouched = -1, used = -1, lastUsed = -1, a = 0, b = 0;
  bool edge = false, firstStage = true;
  TEdgeStretch stretch;
  CLaneDetailsRecord laneRecord;
  tq7std::vector<uint16> entries;
  int32 at = nLinkIndex;
  for (;;) {
    int32 g = -1;
    TLaneConnection con;
    // Later rounds look at entry 0 alone; the loop only comes back here with exactly one
    // connection in pWork.
    for (uint32 c = 0; c < (firstStage ? pWork->arrLaneCons.size() : 1) && g < 0; ++c) {
      // Copied, because reading the connected link replaces pWork while the pattern index is still
      // needed.
      con = pWork->arrLaneCons[c];
      g = FindConnectedWithin(arrLinks, at, con, 2000);
    }
    if (g < 0) break;
    const TLinkPathData& gl = arrLinks[uint32(g)];
    if (!ReadLaneLink(m_pDBReader, gl, pWork, nWorkSize)) return false;
    const bool gAgainst = (gl.m_nLinkFlags & ePathLinkAgainst) != 0;
    const int32 n = ReadLinkLanes(pWork, gAgainst, nullptr);
    DrivenLanes(m_pDBReader, *pWork, gAgainst, laneRecord);
    if (firstStage || gl.m_nNumConLinks != 1) {
      m_pDBReader->GetLanePatternEntries(2, con.nPatternIndex, entries);
      if (entries.empty()) break;  // nothing connected: the chain ends
      int32 lo = 31, hi = 0;
      for (uint32 e = 0; e < entries.size(); ++e) {
        const int32 lane = (entries[e] >> 5) & 31;
        if (lane < 1 || lane - 1 >= int32(laneRecord.m_arrItems.size())) {
          ROUTING_LOG_D("Lane information structural problem: invalid number of lanes in relationship or missing "
                        "lane patterns!");
          return false;
        }
        lo = std::min(lo, lane);
        hi = std::max(hi, lane);
      }
      // The width spans gaps: entries for lanes 2 and 4 give 3, which leaves 1 untouched on a road
      // of 4 lanes.
      const int32 u = hi - lo + 1;
      if (firstStage) {
        a = lo;
        b = hi;
        untouched = n - u;
        used = u;
        edge = laneRecord.m_nTrafficSide != 0 ? a == 1 : b == n;
        if (u != n && !TypedBeside(laneRecord, n, a, b)) bTypedNeighbours = false;
      } else {
        lastUsed = u;
      }
    }
    stretch.Add(laneRecord, gl.m_nLinkLength);
    if (!firstStage && gl.m_nNumConLinks != 1) break;
    firstStage = false;
    at = g;
    if (!pWork->arrLaneCons.empty()) {
      if (pWork->arrLaneCons.size() != 1) break;
      continue;
    }
    // Links without connections: followed one by one while they keep edge lanes.
    bool goOn = false;
    for (int32 h = g + 1; h < count; ++h) {
      const TLinkPathData& hl = arrLinks[uint32(h)];
      if (!ReadLaneLink(m_pDBReader, hl, pWork, nWorkSize)) return false;
      const bool hAgainst = (hl.m_nLinkFlags & ePathLinkAgainst) != 0;
      const int32 hn = ReadLinkLanes(pWork, hAgainst, nullptr);
      DrivenLanes(m_pDBReader, *pWork, hAgainst, laneRecord);
      // a and b are still the range of the first connected link, applied here to each link
      // followed.
      if (hn != used && !TypedBeside(laneRecord, hn, a, b)) bTypedNeighbours = false;
      if (!stretch.Add(laneRecord, hl.m_nLinkLength)) break;
      if (!pWork->arrLaneCons.empty()) {
        // pWork stays on link h, so the next round continues from its single connection.
        goOn = pWork->arrLaneCons.size() == 1 && hl.m_nNumConLinks == 1;
        at = h;
        break;
      }
    }
    if (!goOn) break;
  }

  const bool counted = stretch.smallest >= 0;
  // Edge lanes must differ from the untouched ones somewhere. With 2 untouched, a steady count of
  // 1 over 300 or more gives true; a count starting at 2 and falling to 1 gives true only with a
  // sign.
  bLeadLanes = counted && stretch.smallest != untouched;
  if (counted && stretch.reference == untouched && !bSignOnRoute) bLeadLanes = false;
  if (stretch.referenceStretch < 300) bLeadLanes = false;
  // Has to follow the length test: without counted edge lanes referenceStretch is 0, and that test
  // would clear the flag again.
  if (bSignOnRoute && !counted) bLeadLanes = true;
  bLongStretch = stretch.total >= 701 && untouched > 1;
  // Second way to the flag, for chains without edge lanes: a single inner lane used beside one
  // untouched lane with no typed neighbour, or a range narrower than at the chain's end.
  if (!bLongStretch)
    bLongStretch = (used == 1 && !edge && stretch.reference < 0 && untouched == 1 && !bTypedNeighbours) ||
                   (used < lastUsed && stretch.reference < 0 && !edge);
  if (counted && stretch.smallest < untouched) bTypedNeighbours = false;
  return true;
}
