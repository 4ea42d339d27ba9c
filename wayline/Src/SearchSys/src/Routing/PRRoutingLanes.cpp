// Lane arrows of a place on the route: the lanes' selected arrows narrowed
// by the lanes that are not selected and by what the lanes share, one arrow
// kept per lane for the turn's side, and the arrow lists built from the
// lanes' figures.
#include "SearchSys/inc/Routing/PRRouting.h"

namespace {

const uint16 kArrows = 0x3FFF;
const uint16 kFlags = 0xC000;
const uint16 kStraightOrRight = 0x1C1F;
const uint16 kStraightOrLeft = 0x2BE1;
// Arrow codes from the leftmost to the rightmost.
const int32 kLeftToRight[9] = {8, 7, 6, 5, 0, 1, 2, 3, 4};

uint16& Selected(CLaneItemRecord& l) { return l.m_arrArrowSets[CLaneItemRecord::eSelected]; }
uint16 Reachable(const CLaneItemRecord& l) { return l.m_arrArrowSets[CLaneItemRecord::eReachable]; }
uint16 Figure(const CLaneItemRecord& l) { return l.m_arrArrowSets[CLaneItemRecord::eFigure]; }

bool Touches(uint16 v, uint16 group) { return (v & group & kArrows) != 0; }

// Keeps only the arrows of c in every selected lane that shares some.
void KeepShared(CLaneDetailsRecord& lanes, uint16 c) {
  if (!(c & kArrows)) return;
  for (uint32 i = 0; i < lanes.m_arrItems.size(); ++i) {
    uint16& s1 = Selected(lanes.m_arrItems[i]);
    if (s1 && (s1 & c & kArrows)) s1 = uint16((s1 & c & kArrows) | (s1 & kFlags));
  }
}

void SelectedPass(CLaneDetailsRecord& lanes) {
  uint16 u = 0;
  for (uint32 i = 0; i < lanes.m_arrItems.size(); ++i)
    if (!Selected(lanes.m_arrItems[i])) u |= Figure(lanes.m_arrItems[i]);
  if (u & kArrows) {
    for (uint32 i = 0; i < lanes.m_arrItems.size(); ++i) {
      uint16& s1 = Selected(lanes.m_arrItems[i]);
      if (s1 && (s1 & ~u & kArrows)) s1 = uint16(s1 & ~(u & kArrows));
    }
  }
  uint16 c = 0xFFFF;
  for (uint32 i = 0; i < lanes.m_arrItems.size(); ++i)
    if (Selected(lanes.m_arrItems[i])) c &= Selected(lanes.m_arrItems[i]);
  KeepShared(lanes, c);
}

void ReachablePass(CLaneDetailsRecord& lanes) {
  uint16 c = 0xFFFF;
  for (uint32 i = 0; i < lanes.m_arrItems.size(); ++i)
    if (Reachable(lanes.m_arrItems[i])) c &= Reachable(lanes.m_arrItems[i]);
  KeepShared(lanes, c);
}

bool ReachableFirst(const CLaneDetailsRecord& lanes, const tq7std::vector<CLaneDetailsRecord>& previous) {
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
      q &= s2;
      ++selected;
    }
  }
  if ((q & kArrows) == (r & kArrows) || selected == reachable) return false;
  if (unreachableLane && (Touches(q, kStraightOrRight) != Touches(q, kStraightOrLeft) ||
                          (Touches(n, kStraightOrRight) == Touches(q, kStraightOrRight) &&
                           Touches(n, kStraightOrLeft) == Touches(q, kStraightOrLeft))))
    return false;
  if (previous.empty()) return true;
  uint16 p = 0xFFFF;
  const CLaneDetailsRecord& last = previous[previous.size() - 1];
  for (uint32 i = 0; i < last.m_arrItems.size(); ++i) {
    const uint16 s1 = last.m_arrItems[i].m_arrArrowSets[CLaneItemRecord::eSelected];
    if (s1) p &= s1;
  }
  const uint16 m = q & r & kArrows;
  return m == 0 || (m & ~p) != 0;
}

// One selected arrow for the turn's side when a lane has several.
void KeepOneForTheTurn(uint16& s1, bool leftTurn, bool rightTurn) {
  uint16 arrows = s1 & kArrows;
  if (!arrows || !(arrows & (arrows - 1))) return;
  int32 leftmost = -1, rightmost = -1;
  for (int32 i = 0; i < 9 && leftmost < 0; ++i)
    if (arrows & (1u << kLeftToRight[i])) leftmost = kLeftToRight[i];
  for (int32 i = 8; i >= 0 && rightmost < 0; --i)
    if (arrows & (1u << kLeftToRight[i])) rightmost = kLeftToRight[i];
  if (leftmost < 0 || leftmost == rightmost) return;
  const uint16 flags = s1 & kFlags;
  if (leftTurn && !rightTurn)
    s1 = uint16((1u << leftmost) | flags);
  else if (rightTurn && !leftTurn)
    s1 = uint16((1u << rightmost) | flags);
  else if (!leftTurn && !rightTurn && (leftmost == 0 || rightmost == 0))
    s1 = uint16(1u | flags);
}

}  // namespace

int32 CRoutingEngine::BuildLaneArrows(CLaneDetailsRecord& rLanes, bool bLeftTurn, bool bRightTurn,
                                      const tq7std::vector<CLaneDetailsRecord>& rPrevious) {
  if (rLanes.m_arrItems.empty()) return 0;
  rLanes.m_bAllFollowed = true;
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
