// What guidance and the navigation service read of a computed route: the
// current turn index, turn positions and the instruction texts (summary,
// turn, follow road, lane advice, signpost).
#include "Platform/LanguageCode.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "SearchSys/inc/Common/HelperFunctions.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace {

// Answers queries on a finished route from two arrays: path segments give turn positions and
// instruction texts, path links give the places where waypoints cut a link. One entry point picks
// the text by type and hands summary, lane and sign texts to their own methods, with wording taken
// from numbered UI strings. The link array runs against the driving direction, from the
// destination at index 0 to the start at the end, which the waypoint split depends on.
bool IsLeftKind(uint32 t) {
  switch (t) {
    case 25: case 26: case 29: case 33: case 38: case 39: case 46: case 48: return true;
    default: return false;
  }
}

// No number is in both the left and the right list. A turn in neither leaves the choice of side in
// GetLaneAdviceText to the traffic side.
bool IsRightKind(uint32 t) {
  switch (t) {
    case 24: case 27: case 28: case 30: case 32: case 34: case 47: case 49: return true;
    default: return false;
  }
}

void UpperFirst(tq7PWString& s) {
  if (s.GetLength() > 0) s.MakeUpper(0, 1);
}

}  // namespace

bool CRoutingEngine::IsWaypointSegment(int32 index) const {
  if (index < 0 || index >= GetPathSegmentSize()) return false;
  uint32 t = m_ArrPathSegments[uint32(index)].m_nTurnID;
  return t == eTurnStart || t == eTurnWaypoint;
}

// Steps back over start and waypoint segments if asked: with start, turn, waypoint, index 2
// becomes 1. From index 0 it runs off the front, returns -1 and leaves the remembered turn as it
// was.
int32 CRoutingEngine::ComputeTurnIndex(int32 index, bool skipWaypoints) {
  const int32 n = GetPathSegmentSize();
  if (skipWaypoints)
    while (index >= 0 && index < n && IsWaypointSegment(index)) --index;
  if (index >= 0 && index < n) {
    m_nCurrentTurnIndex = index;
    m_nCurrentTurnLink = m_ArrPathSegments[uint32(index)].m_nLinkArrayID;
    return index;
  }
  ROUTING_LOG_E("Index %d should be smaller than the array size %d", index, n);
  return -1;
}

bool CRoutingEngine::GetTurnPosition(int32 index, vec3* pos, bool* isWaypoint, int32* linkIndex) const {
  if (index < 0 || index >= GetPathSegmentSize()) return false;
  const TPathSegmentData& s = m_ArrPathSegments[uint32(index)];
  vec2i p = s.m_ptLocalPos;
  if (m_pDBReader) {
    p = m_pDBReader->ToMap(p);
  } else if (m_pWaypoints && m_pWaypoints->GetCount() > 0) {
    // The map origin recovered from the first waypoint's two positions.
    const TWayPoint* w = m_pWaypoints->GetWaypoint(0);
    // Local y runs opposite to map y, so x is shifted and y mirrored. If the first waypoint is
    // local (10, 20) and map (1010, 480), local (15, 25) becomes (1015, 475).
    p = vec2i(p.x + (w->m_vPosition.x - w->m_vLocalPos.x), (w->m_vLocalPos.y + w->m_vPosition.y) - p.y);
  }
  if (pos) *pos = vec3(float(p.x), 0.0f, float(p.y));
  if (isWaypoint) *isWaypoint = IsWaypointSegment(index);
  if (linkIndex) *linkIndex = s.m_nLinkArrayID;
  return true;
}

// Never returns null, so callers can pass the result straight on; a missing string becomes an
// empty one.
const wchar* CRoutingEngine::UIText(int32 id) const {
  const wchar* t = m_pDBReader ? m_pDBReader->GetStringUI(id) : nullptr;
  return t ? t : u"";
}

void CRoutingEngine::DistanceText(tq7PWString& out, uint32 metres, const wchar* unitText1, const wchar* unitText2) {
  TLanguageCode language;
  tq7PSystem::GetCurrentLanguage(language);
  const int32 units = m_pRoutePreferences ? m_pRoutePreferences->GetUnitSystem() : 0;
  CHelperFunctions::FormatDistance(out, metres, units, m_pDBReader, false, language, unitText1, unitText2);
}

// When this returns false, out is empty. True can also come with an empty text, as for the turn
// text of the start segment. Type 0 is served before the index test because it accepts -1 for the
// whole route.
bool CRoutingEngine::GetInstructionText(tq7PWString& out, uint32 type, int32 index, const wchar* unitText1,
                                        const wchar* unitText2) {
  out.Empty();
  const int32 n = GetPathSegmentSize();
  if (type > 4) return false;
  if (type == 0) return GetSummaryText(out, index, unitText1, unitText2);
  if (index < 0 || index >= n) return false;
  const TPathSegmentData& s = m_ArrPathSegments[uint32(index)];
  switch (type) {
    case 1: {
      if (s.m_nTurnID == eTurnStart) return true;
      if (s.m_nTurnID == eTurnWaypoint) {
        out.Assign(UIText(index == n - 1 ? 996 : 995));
        UpperFirst(out);
        // The UI text is cut at its first full stop so that the colon can follow.
        int32 dot = out.Find(u'.');
        if (dot >= 0) out.SetLength(uint32(dot));
        out.Append(u": ");
        return true;
      }
      tq7PWString numbers;
      for (uint32 i = 0; i < s.m_arrRoadInfo.size(); ++i) {
        numbers.Append(s.m_arrRoadInfo[i].m_wszText);
        numbers.Append(u", ");
      }
      // With a road name, the numbers are kept in front of it: "7, 12, Main Street". Without one,
      // the text is cut at the first comma, which leaves "7" and also removes the trailing
      // separator.
      if (!s.m_wszRoad.IsEmpty()) {
        numbers.Append(s.m_wszRoad);
      } else {
        int32 comma = numbers.Find(u',');
        if (comma >= 0) numbers.SetLength(uint32(comma));
      }
      tq7PWString name(s.m_wszName);
      if (s.m_nTurnID == eTurnLeftRight) name.Assign(UIText(25));
      if (s.m_nTurnID == eTurnRightLeft) name.Assign(UIText(24));
      if (!numbers.IsEmpty())
        out.Format(UIText(1097), name.GetString(), numbers.GetString());
      else
        out = name;
      out.Append(u".");
      return true;
    }
    case 2: {
      if (s.m_nTurnID == eTurnWaypoint) return true;
      tq7PWString d;
      DistanceText(d, s.m_nDist, unitText1, unitText2);
      if (s.m_nTurnID == eTurnStart && !s.m_wszRoad.IsEmpty())
        out.Format(UIText(1096), s.m_wszRoad.GetString(), d.GetString());
      else
        out.Format(UIText(1098), d.GetString());
      out.Append(u".");
      return true;
    }
    case 3:
      if (!m_pGpsAndNav || s.m_arrLaneDetails.empty()) return false;
      GetLaneAdviceText(out, s.m_arrLaneDetails[0], int32(s.m_nTurnID));
      return true;
    default:
      // Signposts: the sign text of the segment.
      if (s.m_wszSign.IsEmpty()) return false;
      return GetSignpostText(out, s);
  }
}

bool CRoutingEngine::GetSummaryText(tq7PWString& out, int32 index, const wchar* unitText1, const wchar* unitText2) {
  const int32 n = GetPathSegmentSize();
  if (n == 0 || index < -1 || index >= n) return false;
  uint32 dist, time;
  if (index == -1) {
    dist = m_ArrPathSegments[uint32(n - 1)].m_nCumulateDist;
    time = m_ArrPathSegments[uint32(n - 1)].m_nCumulateTime;
  } else {
    // To the next waypoint, or to the end of the route without one.
    int32 j = index;
    while (j < n - 1 && m_ArrPathSegments[uint32(j)].m_nTurnID != eTurnWaypoint) ++j;
    // Cumulated values are subtracted to get the stretch: with 0, 500, 1200 and 3000 and a
    // waypoint at segment 2, index 0 gives 1200. The last segment gives 0.
    dist = m_ArrPathSegments[uint32(j)].m_nCumulateDist - m_ArrPathSegments[uint32(index)].m_nCumulateDist;
    time = m_ArrPathSegments[uint32(j)].m_nCumulateTime - m_ArrPathSegments[uint32(index)].m_nCumulateTime;
  }
  int32 prefix;
  if (m_nVehicleType == 2)
    prefix = 54;
  else if (m_nVehicleType == 1)
    prefix = m_nRouteType ? 53 : 52;
  else if (m_nVehicleType == 0)
    prefix = m_nRouteType ? 51 : 50;
  else
    return false;
  tq7PWString d, t, both;
  DistanceText(d, dist, unitText1, unitText2);
  TLanguageCode language;
  tq7PSystem::GetCurrentLanguage(language);
  CHelperFunctions::FormatDuration(t, time, m_pDBReader, language);
  both.Format(u"%s (%s)", d.GetString(), t.GetString());
  out.Assign(UIText(prefix));
  out.Append(u" ");
  out.Append(both);
  return true;
}

// Picks one followed lane, the first or the last by traffic side, and describes its place by r
// lanes before it and q lanes after it. If no lane is followed, the text stays empty.
void CRoutingEngine::GetLaneAdviceText(tq7PWString& out, const CLaneDetailsRecord& lanes, int32 turnId) {
  out.Empty();
  const int32 n = int32(lanes.m_arrItems.size());
  const bool firstSide = lanes.m_nTrafficSide != 0;
  int32 k = 0, first = -1, last = -1;
  for (int32 i = 0; i < n; ++i) {
    if (!lanes.m_arrItems[uint32(i)].m_bFollowed) continue;
    ++k;
    if (first < 0) first = i;
    last = i;
  }
  if (k == 0) return;
  const int32 r = firstSide ? first : last;
  const int32 q = n - 1 - r;
  int32 id = 291;
  bool a = false, b = false;
  // Within one lane of the middle neither end is clearly nearer, so the turn kind chooses the end
  // to count from, or else the traffic side.
  if (q - r <= 1 && r - q <= 1) {
    if (IsLeftKind(uint32(turnId)) || IsRightKind(uint32(turnId))) {
      a = IsLeftKind(uint32(turnId));
      b = IsRightKind(uint32(turnId));
    } else {
      a = firstSide;
      b = !firstSide;
    }
  }
  if (q == r && r >= 4) {
    id = 297;
  } else {
    // Up to three lanes from an end the text names the exact lane; further in, it depends on
    // whether several lanes are followed. With five lanes, 0 and 1 followed and traffic side 0, r
    // is 1 and q is 3, giving 299. If both tests hold, the second one stands.
    if (a || q > r) id = r <= 3 ? 298 + r : k >= 2 ? 295 : 292;
    if (b || q < r) id = q <= 3 ? 302 + q : k >= 2 ? 296 : 293;
  }
  out.Assign(UIText(id));
}

namespace {

// Without a waypoint only the segment is written, so the caller must have preset the point and the
// value.
void TakeSide(const TWayPoint* w, vec2i* pt, int32* seg, int16* value) {
  if (!w) {
    if (seg) *seg = TQ7INT_MAX;
    return;
  }
  if (pt) *pt = w->m_vMatchPos;
  if (seg) *seg = w->m_nMatchSegment;
  if (value) *value = w->m_nPointValue;
}

bool SameMapLink(const TLinkPathData& a, const TLinkPathData& b) {
  return a.m_nLinkOffset == b.m_nLinkOffset && a.m_nTileID == b.m_nTileID;
}

}  // namespace

const TWayPoint* CRoutingEngine::WaypointOfLink(int32 k) const {
  const int16 num = m_ArrPathLinks[uint32(k)].m_nWayPointNum;
  if (num == TQ7SHORT_MAX || !m_pWaypoints) return nullptr;
  // A number the list does not hold counts as no waypoint.
  return m_pWaypoints->GetWaypoint(num);
}

bool CRoutingEngine::GetPathLinkDetails(int32 link, int32 values[6]) const {
  if (link < 0 || link >= GetPathLinkSize()) return false;
  vec2i first, second;
  int32 segFirst = 0, segSecond = 0;
  GetWaypointSplitOnLink(link, &first, &second, &segFirst, &segSecond, nullptr, nullptr);
  const int32 words[6] = {first.x, first.y, second.x, second.y, segFirst, segSecond};
  for (int32 i = 0; i < 6; ++i) values[i] = words[i];
  return true;
}

// First and second follow the link's stored direction, not the driving direction. A segment of
// TQ7INT_MAX means no waypoint on that side; -TQ7INT_MAX stays for a link out of range or one
// whose split is given by its neighbour. The two values are not written for a link out of range.
void CRoutingEngine::GetWaypointSplitOnLink(int32 link, vec2i* ptFirst, vec2i* ptSecond, int32* segFirst,
                                            int32* segSecond, int16* valueFirst, int16* valueSecond) const {
  const int32 whole = -TQ7INT_MAX;
  if (segFirst) *segFirst = whole;
  if (segSecond) *segSecond = whole;
  if (ptFirst) *ptFirst = vec2i(TQ7INT_MAX, TQ7INT_MAX);
  if (ptSecond) *ptSecond = vec2i(TQ7INT_MAX, TQ7INT_MAX);
  const int32 n = GetPathLinkSize();
  if (link < 0 || link >= n) return;
  if (valueFirst) *valueFirst = TQ7SHORT_MAX;
  if (valueSecond) *valueSecond = TQ7SHORT_MAX;
  const int32 k = link;
  bool start = k == n - 1;
  if (m_pGpsAndNav && m_pGpsAndNav->bFollowsRoute == 1 && m_pGpsAndNav->nCurrentLink != TQ7INT_MAX)
    start = start && k == m_pGpsAndNav->nCurrentLink;
  const TLinkPathData& l = m_ArrPathLinks[uint32(k)];
  const TWayPoint* w = WaypointOfLink(k);
  // A link without a waypoint number can still be cut by the GPS waypoint, but only the start
  // link, and while the route is followed only if it is also the current link.
  if (l.m_nWayPointNum == TQ7SHORT_MAX) w = start ? m_pGPSWaypoint : nullptr;
  if (!w) {
    if (segFirst) *segFirst = TQ7INT_MAX;
    if (segSecond) *segSecond = TQ7INT_MAX;
    return;
  }
  const bool forward = (l.m_nLinkFlags & ePathLinkAgainst) == 0;
  auto assign = [&](const TWayPoint* first, const TWayPoint* second) {
    TakeSide(first, ptFirst, segFirst, valueFirst);
    TakeSide(second, ptSecond, segSecond, valueSecond);
  };
  if (k >= 1) {
    const TWayPoint* v = WaypointOfLink(k - 1);
    // Link k - 1 is driven after k. If it has a different waypoint or none, the route leaves w on
    // this link; if both lie on one map link, the leg starts and ends there and both sides are
    // filled.
    if (v != w) {
      if (v && SameMapLink(m_ArrPathLinks[uint32(k - 1)], l)) {
        forward ? assign(w, v) : assign(v, w);
      } else {
        forward ? assign(w, nullptr) : assign(nullptr, w);
      }
      return;
    }
  }
  if (k + 1 >= n) {
    forward ? assign(nullptr, w) : assign(w, nullptr);
    return;
  }
  // Here the route arrives at w. If the link driven before is the same map link, the call for k +
  // 1 reports both ends, so this one keeps its presets.
  if (SameMapLink(m_ArrPathLinks[uint32(k + 1)], l)) return;
  forward ? assign(nullptr, w) : assign(w, nullptr);
}
