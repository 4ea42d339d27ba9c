// Path segment building: the path link array becomes the route's segment
// list: a leg start and an arrival per leg and a segment for every
// manoeuvre in between (turns, roundabouts, the special road kinds), with
// distances, times, side-road marks and counts, and the junction picture of
// every segment.
#include <cmath>

#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/TurnRules.h"
#include "SearchSys/src/Routing/Manoeuvres.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace {
// Stands in for a heading on start and arrival segments whose link has fewer than two points,
// where no direction can be computed.
const double kNoAngle = 2147483647.0;
// The value passes through float before rounding, so above 2^24 neighbouring integers merge:
// 16777217 comes out as 16777216.
int32 Round(double v) { return TQ7RoundHalfAway(double(float(v))); }
// The three kinds excluded here never become a segment; while one of them is the decision, the
// instruction window stays open and the drive goes on.
bool Reported(uint32 kind) { return kind != eTurnPending && kind != eTurnInRoundabout && kind != eTurnNone; }
// Selects m_nSideRoadFlags1 in the side-road count at the end of the build. Exit kinds are left
// out because that count treats them by a rule of its own.
bool RightSideKind(uint32 k) {
  return k == eTurnRight || k == eTurnBearRight || k == eTurnSharpRight || k == eTurnLeaveRoundaboutRight ||
         k == eTurnRightLeft || k == eTurnKeepRight;
}
bool LeftSideKind(uint32 k) {
  return k == eTurnLeft || k == eTurnBearLeft || k == eTurnSharpLeft || k == eTurnLeaveRoundaboutLeft ||
         k == eTurnLeftRight || k == eTurnKeepLeft;
}
}  // namespace

// Walks the array from its last index down to 0, which is the driving order, so i + 1 is the link
// driven before and i - 1 the one driven next. On failure it returns false and may leave segments
// already appended in the output; nError is set here only for missing buffers, user exit and a
// failed append.
bool CRoutingEngine::BuildPathSegments(CPathLinkArray& arrPathLinks, CPathSegmentArray& arrPathSegments) {
  if (!m_pWorkBuffer || !m_pDBReader) {
    ROUTING_LOG_E("BuildPathSegments: failed to reallocate data buffer!");
    m_RoutingInfo.nError.store(eRoutingNoMemory);
    return false;
  }
  m_nLinkPoints = 0;
  recti route;
  const int32 n = int32(arrPathLinks.size());
  // One buffer owned by the reader serves every link, so at the top of an iteration it still holds
  // the link driven before.
  TLinkAllData* link = m_pDBReader->GetReadingBuffers()->GetLinkBuffer();
  // Both work objects are freed at the single exit at the bottom, so a failure inside the loop has
  // to clear ok and break, not return.
  TPathSegmentData* work = new TPathSegmentData();
  TLinkAllData* spare = new TLinkAllData();
  CWGS84Utils* geo = m_pDBReader->GetWGS84();
  manoeuvres::CManoeuvreState state(*this, arrPathLinks, arrPathSegments, spare);
  // lastDist and lastTime hold the cumulative values of the latest segment kept in the list. A
  // segment's own length is known only when the next one is appended, as the difference to these.
  uint32 cumDist = 0, cumTime = 0, lastDist = 0, lastTime = 0;
  // Links carrying a waypoint alternate between leg start and arrival; this tells which of the two
  // the next one is.
  bool expectStart = true;
  TWayPoint* legStart = nullptr;
  // The open instruction window: its start link, first point and the
  // distance and time driven since it began.
  int32 windowStart = -1;
  vec2i windowPos;
  uint32 sinceDist = 0, sinceTime = 0;
  // True from the moment a segment is appended until the next junction is examined; that junction
  // then opens a new window whatever the distance driven.
  bool begun = true;
  // The link driven before the current one.
  manoeuvres::THeadings before;
  bool hasBefore = false;
  uint16 prevFlags = 0;
  uint8 prevType = 5;
  int32 prevOffset = -1, prevTile = -1;
  vec2i prevEnd;
  wchar prevCountry[4] = {0, 0, 0, 0};
  tq7PWString prevName;
  auto waypoint = [this](int16 number) -> TWayPoint* {
    if (number == int16(32767) && m_RoutingInfo.bGPSMode) return m_pGPSWaypoint;
    if (!m_pWaypoints) return nullptr;
    for (int32 i = 0; i < m_pWaypoints->GetCount(); ++i)
      if (m_pWaypoints->GetWaypoint(i)->m_nWaypointNum == uint16(number)) return m_pWaypoints->GetWaypoint(i);
    return nullptr;
  };
  // Resets seg after storing it, so callers that need the values afterwards must read them from
  // the array, as the manoeuvre branch does for lastDist and lastTime.
  auto append = [&](TPathSegmentData& seg) -> bool {
    if (!arrPathSegments.push_back(seg)) {
      arrPathSegments.clear_failed();
      ROUTING_LOG_E("arrPathSegments.push_back() failed! STL allocation error!");
      m_RoutingInfo.nError.store(eRoutingNoMemory);
      return false;
    }
    seg.Reset();
    return true;
  };
  bool ok = true;
  TRoutingProgress* pr = m_pProgress;
  for (int32 i = n - 1; i >= 0 && ok; --i) {
    TLinkPathData& rec = arrPathLinks[uint32(i)];
    if (m_RoutingInfo.bUserExit.load()) {
      ROUTING_LOG_E("User exit");
      m_RoutingInfo.nError.store(eRoutingCancelled);
      ok = false;
      break;
    }
    if (rec.m_nLinkLength == 0) {
      ROUTING_LOG_E("BuildPathSegments(): Divide by 0!");
      rec.m_nLinkLength = 1;
    }
    if (pr && pr->pListener) {
      // The share of links done is scaled into the build's part of the bar. With n = 10 and i = 4
      // it is 50 percent; with a search share of 80 and a build share of 20 the listener gets 80 +
      // 10 = 90.
      int32 p = TQ7RoundHalfAway(float(n - 1 - i) / float(n) * 100.0f);
      int32 value = pr->nSearchShare + TQ7RoundHalfAway(float(p) / 100.0f * float(pr->nBuildShare));
      pr->pListener->SetProgress(value >= 100 ? 100 : value);
    }
    rec.m_nLinkDist = TQ7INT_MAX;
    rec.m_nSideRoadFlags1 = rec.m_nSideRoadFlags2 = 0;
    // Clears marks left from an earlier pass before this one sets them. The direction bit 0x0002
    // is kept because the code below reads it.
    rec.m_nLinkFlags &= uint16(~(0x0001 | 0x0004 | 0x0010 | 0x2000));
    // The low four bits hold 0x0F until the link has been read and its road type replaces them;
    // the high four bits are preserved.
    rec.m_nLinkType = uint8((rec.m_nLinkType & 0xF0) | 0x0F);
    // Everything needed from the previous link must be copied here, before Reset empties the
    // shared buffer.
    if (i < n - 1) {
      prevFlags = link->wLinkAttributes;
      prevType = link->nRoadType;
      prevOffset = arrPathLinks[uint32(i + 1)].m_nLinkOffset;
      prevTile = arrPathLinks[uint32(i + 1)].m_nTileID;
      for (int32 c = 0; c < 4; ++c) prevCountry[c] = link->wszCountryISO3[c];
      prevName = link->wszName;
      const bool prevAgainst = (arrPathLinks[uint32(i + 1)].m_nLinkFlags & 0x0002) != 0;
      if (link->nNumPoints > 0) {
        // The end in driving direction: the first stored point when the link was driven against
        // its direction, otherwise the last.
        prevEnd = link->arrPoints[uint32(prevAgainst ? 0 : link->nNumPoints - 1)];
        state.SetPreviousEnd(prevEnd);
      }
    }
    link->Reset();
    uint32 size = 0;
    if (m_pDBReader->ReadLinkDraw(nullptr, uint32(rec.m_nLinkOffset), link, nullptr, size, manoeuvres::kReadRouteLink,
                                  uint32(rec.m_nTileID)) != 0 ||
        !manoeuvres::HasShape(*link, 0)) {
      ROUTING_LOG_E("BuildPathSegments(): GetLinkDrawData(%i) failed! ", rec.m_nLinkOffset);
      ok = false;
      break;
    }
    // A lane link: lane connections, or lanes in its driving direction.
    if (link->nLanes || ReadLinkLanes(link, (rec.m_nLinkFlags & 0x0002) != 0, nullptr) != 0)
      rec.m_nLinkFlags |= 0x2000 | 0x0010;
    // A link driven straight back: its direction follows from where the
    // previous one ended.
    const bool repeated = i < n - 1 && rec.m_nLinkOffset == prevOffset && rec.m_nTileID == prevTile &&
                          rec.m_nWayPointNum == TQ7SHORT_MAX && link->nNumPoints > 0;
    // Must run before against is derived from the flag. If the link was first driven along its
    // points, prevEnd is its last point, differs from point 0, and the way back gets 0x0002;
    // driven against first, prevEnd equals point 0 and the bit is cleared.
    if (repeated) {
      if (link->arrPoints[0].x == prevEnd.x && link->arrPoints[0].y == prevEnd.y)
        rec.m_nLinkFlags &= uint16(~0x0002);
      else
        rec.m_nLinkFlags |= 0x0002;
    }
    rec.m_nTileID = int32(link->nTileId);
    rec.m_nLinkType = uint8((rec.m_nLinkType & 0xF0) | (link->nRoadType & 0x0F));
    const uint16 mapFlags = link->wLinkAttributes;
    // Map attributes become path flags, some of which exclude each other. A link with both 0x1000
    // and 0x2000, for example, gets neither 0x0200 nor 0x0400 but still receives 0x0010 from the
    // last test.
    if ((mapFlags & 0x0020) && (!(mapFlags & 0x0001) || (mapFlags & 0x0004))) rec.m_nLinkFlags |= 0x0080;
    if (mapFlags & 0x0040) rec.m_nLinkFlags |= 0x0100;
    if ((mapFlags & 0x2000) && !(mapFlags & 0x1000)) rec.m_nLinkFlags |= 0x0200;
    if ((mapFlags & 0x1000) && !(mapFlags & (0x0010 | 0x2000))) rec.m_nLinkFlags |= 0x0400;
    if (mapFlags & 0x0080) rec.m_nLinkFlags |= 0x0800;
    if (mapFlags & (0x1000 | 0x2000 | 0x0010 | 0x0040)) rec.m_nLinkFlags |= 0x0010;
    m_nLinkPoints += uint32(link->nNumPoints);
    const bool against = (rec.m_nLinkFlags & 0x0002) != 0;
    // Converts km/h to metres per second, 36 giving 10. A missing speed becomes 1, which keeps the
    // divisions below defined.
    const double speed = rec.m_nLinkSpeed ? rec.m_nLinkSpeed * 1000.0 / 3600.0 : 1.0;
    // The driven part of the link.
    int32 driven = rec.m_nLinkLength;
    bool start = false, arrival = false, sameLinkLeg = false;
    TWayPoint* w = nullptr;
    double waypointDist = -1;
    if (rec.m_nWayPointNum != TQ7SHORT_MAX || i == n - 1) {
      // The route's first link without a leg start yet: the GPS waypoint
      // (number 32767) in GPS mode.
      w = rec.m_nWayPointNum != TQ7SHORT_MAX ? waypoint(rec.m_nWayPointNum)
                                             : (legStart ? legStart : waypoint(int16(TQ7SHORT_MAX)));
      TQ7_ASSERT_TEXT(w != nullptr, "pWayPoint1 != NULL");
      if (!w) {
        ok = false;
        break;
      }
      const double total = w->m_nDistTotal != 0 ? w->m_nDistTotal : 1.0;
      // Waypoint distances are measured against m_nDistTotal, so they are rescaled to the link's
      // own length: 50 of a total of 200 on a link of length 120 gives 30. A total of 0 is
      // replaced by 1 above.
      auto partial = [&](double d) { return Round(d / total * rec.m_nLinkLength); };
      if (expectStart) {
        start = true;
        legStart = w;
        expectStart = false;
        const TLinkPathData* next = i > 0 ? &arrPathLinks[uint32(i - 1)] : nullptr;
        if (next && next->m_nWayPointNum != TQ7SHORT_MAX && next->m_nLinkOffset == rec.m_nLinkOffset &&
            next->m_nTileID == rec.m_nTileID) {
          // The leg ends on its start link.
          TWayPoint* w2 = waypoint(next->m_nWayPointNum);
          // The whole stretch between the two waypoints is booked on this record; the arrival
          // record that follows sees the same link and drives 0, so the distance counts once.
          sameLinkLeg = true;
          rec.m_nNumConLinks = 0;
          double d = w2 ? std::abs(w->m_nDistFromStart - w2->m_nDistFromStart) : 0;
          driven = partial(d);
        } else {
          // A leg start drives from the waypoint to the end it leaves by, which is the link's
          // start node when driven against its direction. The arrival below uses the opposite
          // distances.
          driven = partial(against ? w->m_nDistFromStart : w->m_nDistToEnd);
        }
      } else {
        arrival = true;
        expectStart = true;
        // Index i + 1 exists here, because the first waypoint link met is taken as a leg start and
        // an arrival can only follow one.
        const TLinkPathData& prev = arrPathLinks[uint32(i + 1)];
        bool repeat = prev.m_nLinkOffset == rec.m_nLinkOffset && prev.m_nTileID == rec.m_nTileID;
        waypointDist = against ? w->m_nDistToEnd : w->m_nDistFromStart;
        driven = repeat ? 0 : partial(waypointDist);
        if (repeat) sameLinkLeg = true;
      }
    }
    // Driven points and rectangle.
    recti bounds;
    for (int32 pt = 0; pt < link->nNumPoints; ++pt) bounds.ExtendByPoint(link->arrPoints[uint32(pt)]);
    bounds.Normalize();
    // The margin of one unit gives even a link running exactly along an axis a rectangle with some
    // area.
    bounds.left -= 1;
    bounds.top -= 1;
    bounds.right += 1;
    bounds.bottom += 1;
    rec.m_rcLinkBounds = bounds;
    route.Union(bounds);
    if (link->nNumPoints > 0)
      rec.m_ptLinkFirstPoint = against ? link->arrPoints[uint32(link->nNumPoints - 1)] : link->arrPoints[0];
    const manoeuvres::THeadings headings = manoeuvres::LinkHeadings(
        geo, *link, against, rec.m_nLinkLength, (prevFlags & eLinkAttrDivided) != 0 && i < n - 1);
    const uint32 t = uint32(TQ7RoundHalfAway(driven / speed));
    if (start) {
      work->Reset();
      work->m_wszName = *w->GetValueAddress() == TWayPoint::kGPSIcon ? tq7PWString() : w->GetText(0);
      work->m_nTurnID = eTurnStart;
      work->m_ptLocalPos = w->m_vMatchPos;
      work->m_dTurnAngle = link->nNumPoints >= 2 ? headings.start : kNoAngle;
      // Segments refer to the path array by index, so along a route these indices fall while the
      // segment index rises.
      work->m_nLinkArrayID = i;
      work->m_nCumulateDist = cumDist;
      work->m_nCumulateTime = cumTime;
      work->m_nLinkKindIn = int8(i == n - 1 ? 5 : prevType);
      work->m_nLinkKindOut = int8(link->nRoadType);
      if (!append(*work)) {
        ok = false;
        break;
      }
      lastDist = cumDist;
      lastTime = cumTime;
      begun = true;
      manoeuvres::TLinkStep step;
      step.index = i;
      step.first = i == n - 1;
      step.last = i == 0;
      step.link = link;
      step.h = headings;
      step.previousRoadType = prevType;
      if (!state.StartInRing(step)) {
        ok = false;
        break;
      }
    } else if (hasBefore && link->nNumPoints >= 2 && !(arrival && (waypointDist == 0 || sameLinkLeg))) {
      // The manoeuvre at the junction where the link begins.
      if (begun || sinceDist > 30) {
        // A window opens at the first junction after a segment, and again once more than 30 has
        // been driven without anything reported. A manoeuvre recognised later is placed where its
        // window opened, not at the link that revealed it.
        windowStart = i;
        windowPos = rec.m_ptLinkFirstPoint;
        sinceDist = sinceTime = 0;
        state.OpenWindow(before.endNear, before.endFar);
      }
      // begun has to be read before it is cleared on the next line.
      bool opened = begun || windowStart == i;
      begun = false;
      manoeuvres::TLinkStep step;
      step.index = i;
      step.first = i == n - 1;
      step.last = i == 0;
      step.waypointLink = rec.m_nWayPointNum != TQ7SHORT_MAX;
      step.repeated = repeated;
      step.link = link;
      step.h = headings;
      step.previousFlags = prevFlags;
      step.previousRoadType = prevType;
      step.previousRoundabout = (prevFlags & eLinkAttrRoundabout) != 0;
      step.driven = driven;
      step.opened = opened;
      step.windowStart = windowStart;
      step.previousEndNear = before.endNear;
      step.previousEndFar = before.endFar;
      step.sinceWindow = int32(sinceDist);
      if (i + 2 < n) {
        const TLinkPathData& p1 = arrPathLinks[uint32(i + 1)];
        const TLinkPathData& p2 = arrPathLinks[uint32(i + 2)];
        step.previousRepeated = p1.m_nLinkOffset == p2.m_nLinkOffset && p1.m_nTileID == p2.m_nTileID &&
                                p1.m_nWayPointNum == TQ7SHORT_MAX;
      }
      // Distance back to the last segment in the list, which can be longer than the distance since
      // the window opened.
      if (arrPathSegments.size() > 0)
        step.sinceReported = int32(cumDist - arrPathSegments[arrPathSegments.size() - 1].m_nCumulateDist);
      uint32 kind = eTurnNone;
      if (!state.Decide(step, kind)) {
        ok = false;
        break;
      }
      if (state.PlacedHere()) {
        // The manoeuvre lies at this link's own junction: the window opens here.
        windowStart = i;
        windowPos = rec.m_ptLinkFirstPoint;
        // With these at zero, the cumulative distance computed for the segment equals cumDist, so
        // it is placed at this junction and not set back.
        sinceDist = sinceTime = 0;
        state.OpenWindow(before.endNear, before.endFar);
        opened = true;
      }
      const manoeuvres::TJunction& junction = state.Junction();
      bool takenBack = false;
      // Two turns close together are one manoeuvre.
      const uint32 lastKind = arrPathSegments.empty() ? 0 : arrPathSegments[arrPathSegments.size() - 1].m_nTurnID;
      // Requiring more than one segment guarantees that one is left after the pop_back below,
      // which lastDist and lastTime are then taken from.
      if (opened && Reported(kind) && kind != eTurnEnterRoundabout && !(mapFlags & eLinkAttrRoundabout) &&
          (!state.Continuation() || lastKind == eTurnKeepLeft || lastKind == eTurnKeepRight) &&
          arrPathSegments.size() > 1) {
        const TPathSegmentData& last = arrPathSegments[arrPathSegments.size() - 1];
        turnrules::TMergeInput m;
        m.previousKind = last.m_nTurnID;
        m.kind = kind;
        m.distance = double(cumDist) - double(last.m_nCumulateDist);
        m.previousComplexEntry = state.PreviousComplexEntry();
        m.previousStraight = state.AppendedStraightDecision();
        m.havePreviousNear = state.NearAngles(m.previousNear, m.aNear);
        m.dataSource = uint8(m_pDBReader->GetDataSourceCode());
        m.previousComplex = state.PreviousComplex();
        m.junctionComplex = state.JunctionComplex();
        m.currentComplexEntry = state.CurrentComplexEntry();
        m.currentDivided = (mapFlags & eLinkAttrDivided) != 0;
        m.leftHandTraffic = link->bLeftHandTraffic != 0 || (link->nAttrByte2 & 0x80) != 0;
        m.rightSideClear = !junction.right.exists || junction.right.divergence > 90;
        m.leftSideClear = !junction.left.exists || junction.left.divergence > 90;
        // Looks at the links strictly between the two turns. Their side-road flags are final
        // already, since those links were handled in earlier iterations.
        for (int32 k = last.m_nLinkArrayID - 1; k > i; --k) {
          m.sideRoadRight |= arrPathLinks[uint32(k)].m_nSideRoadFlags1 != 0;
          m.sideRoadLeft |= arrPathLinks[uint32(k)].m_nSideRoadFlags2 != 0;
        }
        const uint32 merged = last.m_nTurnID == eTurnWaypoint ? 0 : turnrules::MergedKind(m);
        if (merged) {
          *work = last;
          // Copied before pop_back, after which the reference last may no longer be used; work
          // likewise already holds a full copy of the segment.
          const int32 from = last.m_nLinkArrayID;
          arrPathSegments.pop_back();
          const TPathSegmentData& kept = arrPathSegments[arrPathSegments.size() - 1];
          // The totals step back to the segment before the removed one, so its length is later
          // measured to the merged manoeuvre.
          lastDist = kept.m_nCumulateDist;
          lastTime = kept.m_nCumulateTime;
          for (int32 k = from; k > i; --k) arrPathLinks[uint32(k)].m_nLinkFlags |= 0x0004;
          windowStart = from;
          windowPos = work->m_ptLocalPos;
          // Moves the window back to the removed turn. If that turn lay at 500 and cumDist is 512,
          // sinceDist becomes 12 and the new segment again gets 512 - 12 = 500.
          sinceDist = cumDist - work->m_nCumulateDist;
          sinceTime = cumTime - work->m_nCumulateTime;
          kind = merged;
          takenBack = true;
        }
      }
      if (kind == eTurnNone) {
        // Side roads passed without a manoeuvre.
        auto mark = [&](const manoeuvres::TRoad& road, uint8 current, bool turnToSide) {
          turnrules::TSideRoadInput s;
          s.usable = road.exists && !road.forbidden;
          s.angleAtD = road.angleAtD;
          s.segmentBegun = opened;
          s.pendingTurnToSide = turnToSide;
          s.junctionComplex = state.JunctionComplex();
          // A distance of 0 counts as acceptable, as does one above 20; 1 to 20 does not.
          s.complexDistanceOk = state.ComplexDistance() == 0 || state.ComplexDistance() > 20;
          return turnrules::SideRoadMark(current, s);
        };
        // A complex intersection's pending turn to a side keeps that side's road from the value-4 bit.
        const uint32 pending = state.ComplexPendingKind();
        rec.m_nSideRoadFlags1 =
            mark(junction.right, rec.m_nSideRoadFlags1, pending == eTurnRight || pending == eTurnSharpRight);
        rec.m_nSideRoadFlags2 =
            mark(junction.left, rec.m_nSideRoadFlags2, pending == eTurnLeft || pending == eTurnSharpLeft);
      }
      // A main or divided road with a ramp beside it.
      if (!step.first) {
        turnrules::TSideRuleInput sr;
        sr.currentFlags = mapFlags;
        sr.previousFlags = prevFlags;
        sr.currentRoadType = link->nRoadType;
        sr.previousRoadType = prevType;
        sr.dataSource = m_pDBReader->GetDataSourceCode();
        sr.left = manoeuvres::StraightSide(junction.left);
        sr.right = manoeuvres::StraightSide(junction.right);
        // Runs after the marks above because it takes the side-road flags as they stand at this
        // point.
        if (turnrules::SideRule(sr, rec.m_nSideRoadFlags1, rec.m_nSideRoadFlags2)) rec.m_nLinkFlags |= ePathLinkSideRule;
      }
      // The turn mark: a link of a complex intersection, or the first link
      // into a roundabout of the intersection kind, unless the manoeuvre
      // was placed here or is reported after a complex junction.
      {
        const uint16 ring = 0x1000 | eLinkAttrRoundabout;
        // Both bits must be present now and not both before, so coming from a link with just one
        // of them still counts as entering.
        const bool intoRing = (mapFlags & ring) == ring && (prevFlags & ring) != ring;
        const bool marked = (state.JunctionComplex() || intoRing) && !state.PlacedHere() &&
                            !(Reported(kind) && state.PreviousComplex());
        if (marked)
          rec.m_nLinkFlags |= ePathLinkTurnMark;
        else
          rec.m_nLinkFlags &= uint16(~ePathLinkTurnMark);
      }
      // Pedestrians hear every change of street name.
      if (kind == eTurnNone && m_nVehicleType == 2 && link->wszName.GetLength() > 1 &&
          TQ7StrCmp(link->wszName.GetString(), prevName.GetString()) != 0)
        kind = eTurnFollow;
      if (Reported(kind)) {
        // A merged manoeuvre keeps the position, angle, link index and flags of the turn taken
        // back; only its kind, texts and distances are renewed below.
        if (!takenBack) {
          work->Reset();
          work->m_nLinkArrayID = windowStart;
          work->m_ptLocalPos = windowPos;
          work->m_dTurnAngle = state.WindowHeading();
          work->m_nLinkKindIn = int8(prevType);
          work->m_nLinkKindOut = int8(link->nRoadType);
          work->m_wszCountryISO3.Assign(prevCountry);
          // Packs three marks into one value: 1 from path flag 0x0020, 2 from map attribute 0x0002
          // and 4 from the continuation mark.
          work->m_nFlags = int8(((rec.m_nLinkFlags & 0x0020) ? 1 : 0) | ((mapFlags & 0x0002) ? 2 : 0) |
                                (state.ContinuationMark() ? 4 : 0));
          rec.m_nLinkFlags |= 0x0010;
          if (i + 1 < n) arrPathLinks[uint32(i + 1)].m_nLinkFlags |= 0x0010;
          if (i > 0) arrPathLinks[uint32(i - 1)].m_nLinkFlags |= 0x0010;
        }
        work->m_nTurnID = kind;
        // Sets the segment back to the window's start: a window opened at 500 and a turn
        // recognised after a link of 12 give 512 - 12 = 500.
        work->m_nCumulateDist = cumDist - sinceDist;
        work->m_nCumulateTime = cumTime - sinceTime;
        // Stays 0 until the next segment is appended, which fills in the length of the one before
        // it.
        work->m_nDist = work->m_nTime = 0;
        if ((kind == eTurnExitRight || kind == eTurnExitLeft) && !state.ExitText().IsEmpty())
          work->m_wszName.Format(UIText(37), state.ExitText().GetString());
        else if ((kind == eTurnLeaveRoundaboutRight || kind == eTurnLeaveRoundaboutLeft) &&
                 !state.RoundaboutText().IsEmpty())
          work->m_wszName = state.RoundaboutText();
        else
          work->m_wszName.Assign(UIText(int32(kind)));
        if (!state.SignText().IsEmpty()) {
          work->m_wszSign = state.SignText();
          work->m_wszSignVoice = state.SignVoice();
        }
        state.SignsUsed();
        if (!arrPathSegments.empty()) {
          TPathSegmentData& previous = arrPathSegments[arrPathSegments.size() - 1];
          previous.m_nDist = work->m_nCumulateDist - lastDist;
          previous.m_nTime = work->m_nCumulateTime - lastTime;
        }
        if (!append(*work)) {
          ok = false;
          break;
        }
        state.Appended(int32(arrPathSegments.size()) - 1, kind, step);
        // Read from the array because append has just reset work.
        const TPathSegmentData& added = arrPathSegments[arrPathSegments.size() - 1];
        lastDist = added.m_nCumulateDist;
        lastTime = added.m_nCumulateTime;
        begun = true;
      }
    }
    before = headings;
    hasBefore = link->nNumPoints >= 2;
    if (arrival) {
      // Kept before t is added to the record. When the leg ends on the link already driven, this
      // extra time is left out of the total, as the previous record of the same link has
      // contributed its own.
      const uint32 linkTime = rec.m_nLinkTime;
      cumDist += uint32(driven);
      cumTime += t + (sameLinkLeg ? 0 : linkTime);
      rec.m_nLinkTime += t;
      rec.m_nLinkDist = uint32(driven);
      if (!arrPathSegments.empty()) {
        TPathSegmentData& previous = arrPathSegments[arrPathSegments.size() - 1];
        previous.m_nDist = cumDist - lastDist;
        previous.m_nTime = cumTime - lastTime;
      }
      work->Reset();
      work->m_wszName = w->GetText(0);
      work->m_nTurnID = eTurnWaypoint;
      work->m_ptLocalPos = w->m_vMatchPos;
      work->m_nCumulateDist = cumDist;
      work->m_nCumulateTime = cumTime;
      work->m_nLinkArrayID = i;
      work->m_dTurnAngle = link->nNumPoints >= 2 ? headings.endNear : kNoAngle;
      if (!append(*work)) {
        ok = false;
        break;
      }
      state.Arrived();
      lastDist = cumDist;
      lastTime = cumTime;
      begun = true;
      // The arrival has booked its distance and time itself, so the general accumulation below
      // must be skipped or the link would count twice.
      continue;
    }
    // Accumulate the link.
    cumDist += uint32(driven);
    cumTime += t + rec.m_nLinkTime;
    rec.m_nLinkTime += uint32(TQ7RoundHalfAway(rec.m_nLinkLength / speed));
    rec.m_nLinkDist = uint32(rec.m_nLinkLength);
    // What is driven right after a segment belongs to no window, so the counters stay at zero
    // until the next junction opens one.
    if (begun) {
      sinceDist = sinceTime = 0;
    } else {
      sinceDist += uint32(driven);
      sinceTime += t;
    }
  }
  if (ok) {
    const int32 segments = int32(arrPathSegments.size());
    for (int32 s = 0; s < segments; ++s)
      TQ7_ASSERT_TEXT(arrPathSegments[uint32(s)].m_nLinkArrayID >= 0, "arrPathSegments[n].m_nLinkArrayID >= 0");
    LinkSegmentReferences(arrPathLinks, arrPathSegments, 0);
    // The side roads on the manoeuvre's side between each link and its
    // manoeuvre.
    for (int32 i = 0; i < n; ++i) arrPathLinks[uint32(i)].m_nSideRoadCounts = 0;
    if (segments > 0) {
      for (int32 k = 1; k < segments; ++k) {
        const int32 from = arrPathSegments[uint32(k - 1)].m_nLinkArrayID, to = arrPathSegments[uint32(k)].m_nLinkArrayID;
        const uint32 kind = arrPathSegments[uint32(k)].m_nTurnID;
        uint32 low = 0, high = 0;
        // Runs against the driving direction, from the link before the manoeuvre back to the
        // previous segment. Each link stores the count before its own mark is added, so it holds
        // only side roads still ahead. For a right turn with to = 4, from = 8 and marks 1 on link
        // 6 and 4 on link 7, links 5 to 8 store 0x00, 0x00, 0x11 and 0x12.
        for (int32 i = to + 1; i <= from; ++i) {
          if (i < 0 || i >= n) continue;
          TLinkPathData& l = arrPathLinks[uint32(i)];
          l.m_nSideRoadCounts = uint8(low | (high << 4));
          const uint8 mark = RightSideKind(kind) ? l.m_nSideRoadFlags1 : LeftSideKind(kind) ? l.m_nSideRoadFlags2 : 0;
          if (mark) {
            // Each count has four bits of one byte, so both stop at 15 and cannot spill into each
            // other. The low one counts all marks, the high one those with bit 1.
            if (low < 15) ++low;
            if ((mark & 1) && high < 15) ++high;
          } else if ((kind == eTurnExitRight && l.m_nSideRoadFlags1) || (kind == eTurnExitLeft && l.m_nSideRoadFlags2)) {
            // For exits a side road counts only on links flagged 0x0001, and only in the low half.
            if ((l.m_nLinkFlags & 0x0001) && low < 15) ++low;
          }
        }
      }
    }
    // The three steps run in this order and the first failure skips the rest. The first two are
    // handed the shared link buffer, so its contents from the loop should not be relied on
    // afterwards.
    if (!ProcessLinkLaneSelection(arrPathLinks, arrPathSegments, link, 0)) {
      ROUTING_LOG_E("ProcessLinkLaneSelection failed!");
      ok = false;
    } else if (!ProcessNextStreetName(arrPathLinks, arrPathSegments, link, 0)) {
      ROUTING_LOG_E("ProcessNextStreetName failed!");
      ok = false;
    } else if (!CreateAbstractGeometry(arrPathLinks, arrPathSegments)) {
      ROUTING_LOG_E("CreateAbstractGeometry failed!");
      ok = false;
    }
  }
  if (ok) {
    for (int32 i = 0; m_pWaypoints && i < m_pWaypoints->GetCount(); ++i) {
      TWayPoint* w = m_pWaypoints->GetWaypoint(i);
      // Waypoints that cannot be routed do not widen the route's rectangle; for the others both
      // the given and the matched position must lie inside it.
      if (!w->m_bRoutingPossible) continue;
      route.ExtendByPoint(w->m_vLocalPos);
      route.ExtendByPoint(w->m_vMatchPos);
    }
    route.Normalize();
    // Written only on success, so a failed build leaves the previous rectangle and current turn in
    // place here, although m_nLinkPoints has already been reset.
    m_rcRoute = route;
    m_nCurrentTurn = 0;
  }
  delete spare;
  delete work;
  return ok;
}
