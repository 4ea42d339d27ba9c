// The navigation information record: distances and times to the next turn,
// the following turn, the next waypoint and the destination, the names of
// the current road and of the next turn, the turn counts, and the
// waypoint reached or passed, from the current match and the route.
#include <cmath>

#include "Engine/QTMap/IReader.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "SearchSys/inc/Common/LinkDecoding.h"
#include "SearchSys/inc/Common/RoadNetwork.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Navigation/Smoother.h"
#include "SearchSys/inc/Navigation/SpeakTurns.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace {
const uint16 kBit13 = 0x2000;
const int64 kWalkLength = 500;  // metres walked before the first exit-count link
// The current link as the link-data read of mode 1 gives it: shape, lanes and
// signs, the name (a slave's from its master) with its text, admin reference.
const uint16 kCurrentLinkRead = 0x2000 | kRLT_TEXTS | kRLT_REFS | kRLT_ADMIN | kRLT_NAME | kRLT_LANES_SIGNS | kRLT_POINTS;

// Two counts share one byte, the first in the low half and the second in the high half: 0x32 gives
// 2 and 3. Neither can exceed 15.
uint8 FirstCount(const TLinkPathData& l) { return l.m_nSideRoadCounts & 0x0F; }
uint8 SecondCount(const TLinkPathData& l) { return uint8(l.m_nSideRoadCounts >> 4); }
// Takes 64 bits so that callers can subtract from unsigned distances without wrapping: 30 - 45
// arrives as -15 and becomes 0.
int32 ClampZero(int64 v) { return v < 0 ? 0 : int32(v); }
// The length of a route event, 0 when it gives none.
double RouteEventLength(const TNavRouteEvent& e) {
  return e.arrValues[0] == TQ7INT_MAX || e.arrValues[0] < 0 ? 0.0 : double(e.arrValues[0]);
}
}  // namespace

// The partial reset clears what describes the turns and keeps the route event. The full one drops
// the event too, and its distance of -1 then means that there is none. Distances and times in the
// record are not touched.
void tq7GpsAndNav::ResetNavInfo(bool full) {
  TNavInfo& r = m_navInfo;
  r.signpost.Clear();
  r.nextJunction.Clear();
  r.followingJunction.Clear();
  r.next = TNavTurnValues();
  r.following = TNavTurnValues();
  r.wszNextCountry.Empty();
  r.wszNextStreet.Empty();
  r.arrNextNames.clear();
  r.wszNextText3.Empty();
  r.lanes = CLaneDetailsRecord();
  r.nLaneByte = 0;
  r.nLaneWord = 0;
  r.nLaneValue = -1;
  r.wszNextInstruction.Empty();
  r.wszNextDestination.Empty();
  r.wszRouteEvent.Empty();
  if (full) {
    r.routeEvent = TNavRouteEvent();
    m_fRouteEventDist = -1.0f;
  }
}

// Matches the position to the route (FillNextTurn), fills the record for the next and following
// turns or for the straight way without a route, and ends with the prediction. False means no
// routing engine, no work buffer or a link that could not be read. A detached reader returns true,
// with bFillFailed left at 1.
bool tq7GpsAndNav::FillNavInfo() {
  CGPSInfo& g = m_gpsInfo;
  TNavInfo& r = m_navInfo;
  r.bFillFailed = 1;
  if (!m_pRouting) return false;
  if (!m_pReader || !m_pReader->IsAttached()) return true;
  TQ7_ASSERT(m_pWorkBuffer != NULL);
  TQ7_ASSERT(m_nBufferSize > 0);
  if (!m_pWorkBuffer || !m_nBufferSize) return false;
  CReadingBuffers* buffers = m_pReader->GetReadingBuffers();
  TLinkAllData* link = buffers ? buffers->GetLinkBuffer() : nullptr;

  // FillNextTurn overwrites both, and UpdateFrozenNextTurn needs the values of the previous fill
  // to notice that a turn has just been passed.
  const int32 storedNext = g.nNextTurnSegID, storedDist = g.nDistToNextTurn;
  g.nNextNextTurnSegID = -1;
  g.nDistNextToFollowing = TQ7INT_MAX;
  g.bFastRoadB = 0;
  g.nPathLinkBit2 = 0;
  // A link gives a class from 0 to 15, so 127 cannot be taken for a real one.
  g.nRoadClassAfterTurn = 127;
  g.bNextRoadFlag1 = g.bNextRoadFlag2 = 0;

  CPathLinkArray& links = m_pRouting->GetPathLinkArray();
  CPathSegmentArray& segments = m_pRouting->GetPathSegmentArray();
  const int32 nLinks = int32(links.size()), nSegments = int32(segments.size());
  int32 nearest = g.match.nPathLinkID;
  bool onRoute = true;
  // TQ7INT_MAX is the ordinary sign for no match on the route and passes without a message. Any
  // other index outside the path links is logged, and both are handled as off the route.
  if (nearest == TQ7INT_MAX || nearest < 0 || nearest >= nLinks) {
    if (nearest != TQ7INT_MAX)
      TQ7_LOG(5, "FillNavInfo: nNearestPathLinkID(%i) >= m_pRouting->GetPathLinkSize(%i)!", nearest, nLinks);
    UpdateOffRouteState(TQ7INT_MAX);
    onRoute = false;
    if (g.arrRoadFlags[4]) RestartProgressTimer();
  } else {
    UpdateOffRouteState(nearest);
  }

  int32 next = TQ7INT_MAX;
  double fromStart = 0, toEnd = 0, total = 0;
  if (g.match.nLinkID != -1 && link) {
    uint32 size = 0;
    int32 res = m_pReader->ReadLinkDraw(nullptr, uint32(g.match.nLinkID), link, nullptr, size, kCurrentLinkRead,
                                        uint32(g.match.nTileID));
    if (res == 3) {
      TQ7_LOG(5, "FillNavInfo(): GetLinkDrawData(%i) failed because tile is not present(%i)!", g.match.nLinkID,
              g.match.nTileID);
      return false;
    }
    if (res != 0) {
      TQ7_LOG(5, "FillNavInfo(): GetLinkDrawData(%i) failed!", g.match.nLinkID);
      return false;
    }
    r.wszCurrentCountry = tq7PWString(link->wszCountryISO3);
    r.bFillFailed = 0;
    r.bLinkData = 1;
    // Position on the link, in the reader's metric frame.
    const CWGS84Utils* geo = m_pReader->GetWGS84();
    const int32 matched = g.match.nShapeSeg;
    vec2i pm = geo->MapUnitsToMetres(g.match.ptProjection);
    for (int32 i = 0; i + 1 < link->nNumPoints; ++i) {
      vec2i a = geo->MapUnitsToMetres(link->arrPoints[uint32(i)]);
      vec2i b = geo->MapUnitsToMetres(link->arrPoints[uint32(i + 1)]);
      // Shape pieces of 30, 50 and 20 m with the foot 10 m into the second give fromStart 40,
      // toEnd 60 and total 100. FillNextTurn uses only their ratios, so the rounding of the pieces
      // need not agree with the link's stored length.
      double len = std::round(std::sqrt(double(b.x - a.x) * (b.x - a.x) + double(b.y - a.y) * (b.y - a.y)));
      if (i < matched) {
        fromStart += len;
      } else if (i == matched) {
        vec2i foot;
        tq7PGeometry2D::ProjectPointOnSegment(foot, a, b, pm);
        fromStart += std::sqrt(double(foot.x - a.x) * (foot.x - a.x) + double(foot.y - a.y) * (foot.y - a.y));
        toEnd += std::sqrt(double(b.x - foot.x) * (b.x - foot.x) + double(b.y - foot.y) * (b.y - foot.y));
      } else {
        toEnd += len;
      }
      total += len;
    }
    if (onRoute) FillNextTurn(nearest, next, fromStart, toEnd, total);
  }
  // FillNextTurn gets next by value and leaves its result in the shared field, which is TQ7INT_MAX
  // when the link names no valid segment.
  next = g.nNextTurnSegID;
  if (!onRoute || g.match.nLinkID == -1) next = TQ7INT_MAX;

  r.bNoPositionSource = m_nSatellites == 0 && m_nFixStatus == 0;
  r.wszCurrentStreet = g.arrAddress[1];
  r.pCurrentAddress = g.arrAddress;
  const bool poorGps = m_nFixStatus == 0 || m_nFixQuality < 2 || !m_bFixValid;
  if (next == TQ7INT_MAX) {
    g.nNextTurnSegID = TQ7INT_MAX;
    g.nDistToNextTurn = g.nTimeToNextTurn = 0;
    r.bNoRoute = 1;
    r.bPoorGps = poorGps;
    r.routeEvent = TNavRouteEvent();
  } else {
    const TPathSegmentData& n = segments[uint32(next)];
    // Comes before the turn items are filled, because it still reads the type of the previous next
    // turn from the record.
    UpdateFrozenNextTurn(next, storedNext, storedDist);
    const bool frozen = g.bNextTurnFrozen != 0;
    // While the turn is frozen or the signal is lost, the last turn data stay in the record
    // instead of being blanked.
    if (!frozen && !g.bSignalLost) ResetNavInfo(false);
    r.bNoRoute = !m_pRouting->IsRouteAvailable(true);
    r.bPoorGps = poorGps;
    FillLanes(next, nearest);
    if (!frozen) FillSignposts(next);
    if (m_fRouteEventDist >= 0) {
      r.wszRouteEvent = m_routeEvent.text;
      r.routeEvent = m_routeEvent.event;
    }
    // Distances to the next waypoint and to the destination.
    const TPathSegmentData& last = segments[uint32(nSegments - 1)];
    // A segment without a valid next waypoint is measured to the last segment, so waypoint and
    // destination then give the same figures.
    int32 wp = n.m_nNextWpSeg >= 0 && n.m_nNextWpSeg < nSegments ? n.m_nNextWpSeg : nSegments - 1;
    const TPathSegmentData& w = segments[uint32(wp)];
    // Running totals are subtracted from turn to turn, then the way to the next turn is added.
    // With the next turn at 2000, the waypoint at 5000, the end at 9000 and 300 m to go to the
    // turn, this gives 3300 to the waypoint and 7300 to the destination.
    g.nDistToWaypoint = int32(w.m_nCumulateDist - n.m_nCumulateDist) + g.nDistToNextTurn;
    g.nTimeToWaypoint = int32(w.m_nCumulateTime - n.m_nCumulateTime) + g.nTimeToNextTurn;
    int32 destDist = int32(last.m_nCumulateDist - n.m_nCumulateDist) + g.nDistToNextTurn;
    int32 destTime = int32(last.m_nCumulateTime - n.m_nCumulateTime) + g.nTimeToNextTurn;
    // Keeps the smallest values shrinking along the way; EvaluateNewRoute measures a recalculated
    // route against them.
    if (destDist < g.nSmallestDist) g.nSmallestDist = destDist;
    if (destTime < g.nSmallestTime) g.nSmallestTime = destTime;
    // Only while the route is being followed: in other states the figures of the earlier route
    // must survive until a new one has been weighed against them.
    if (g.nGuidanceState == 7) {
      g.nRemainingDist = destDist;
      g.nRemainingTime = destTime;
    }
    r.nDistToWaypoint = uint32(ClampZero(g.nDistToWaypoint));
    r.nTimeToWaypoint = uint32(ClampZero(g.nTimeToWaypoint));
    r.nDistToDestination = uint32(ClampZero(destDist));
    r.nTimeToDestination = uint32(ClampZero(destTime));
    // The emulator needs no further proof. Any other position counts as at the waypoint only with
    // a smoother whose match cost is within its limit.
    bool costOk = m_nLocationKind == TQ7::kLocationEmulator || (m_pSmoother && !m_pSmoother->IsCostOverLimit());
    if (g.nGuidanceState == 7 && !g.bWaypointReached && g.nDistToWaypoint < 20 && costOk) g.bWaypointReached = 1;
    g.bNextRamp = (n.m_nFlags & 4) != 0;
    g.bNoFollowingTurn = 0;
    g.nDistD = TQ7INT_MAX;
    // Next-turn texts (the following segment's for entering a roundabout).
    const TPathSegmentData& named = n.m_nTurnID == 40 && next + 1 < nSegments ? segments[uint32(next + 1)] : n;
    r.wszNextCountry = named.m_wszCountryISO3;
    // The street after the turn is the map's name the route description
    // found for it.
    r.wszNextStreet = named.m_wszRoad;
    for (const CRoadInfoRecord& e : named.m_arrRoadInfo) r.arrNextNames.push_back(e);
    // The road's spoken form: its route numbers, tab-separated, with their
    // language marks (read by the spoken turns).
    r.wszNextText3 = named.m_wszRoadVoice;
    // For turn 40 this is the number of the following segment, whereas FillTurnItems stores the
    // turn's own number in arrSegmentWords[0].
    r.nNextExitNumber = named.m_nRAExitNumber;
    if (r.wszCurrentCountry.IsEmpty()) r.wszCurrentCountry = n.m_wszCountryISO3;
    // The following turn.
    int32 following = g.nNextNextTurnSegID;
    // Segments are numbered in driving order, so a following turn must have a higher index than
    // the next one. FillTurnItems relies on this test when it uses the index unchecked.
    if (following >= 0 && following < nSegments && following > next) {
      g.nDistNextToFollowing = int32(segments[uint32(following)].m_nCumulateDist - n.m_nCumulateDist);
    } else {
      g.bNoFollowingTurn = 1;
    }
    // Runs after the distance to the following turn is set, because it decides by that distance
    // whether the road after the turn is looked at.
    WalkLinksForSpokenTurns(nearest, poorGps);
    // The record (kept for a frozen next turn).
    if (!frozen) FillTurnItems(next, following);
    LeaveRouteStartState();
    RefreshRouteEvent(nearest, destDist);
    // Has to follow FillTurnItems, which would otherwise write the counts removed here back into
    // the record.
    ApplyProductCodeCounts();
    g.nNextTurnSegID = next;
  }
  FillWithoutRoute(poorGps);
  // The routing engine learns where guidance stands on the route.
  if (next != TQ7INT_MAX) {
    nCurrentLink = nearest;
    nNextTurnLink = g.nNextTurnPathLink;
  }
  FinishNavInfo(onRoute);
  // Whether the route event comes before the next turn.
  g.bEventBeforeTurn = next != TQ7INT_MAX && m_fRouteEventDist >= 0 &&
                       double(r.nDistToDestination) - m_fRouteEventDist < double(r.nDistToNextTurn);
  return true;
}

// Picks the lane pattern that applies at the present distance from the turn. P is the index of the
// current path link. A turn of kind 22 returns before the lanes in the record are cleared.
void tq7GpsAndNav::FillLanes(int32 next, int32 P) {
  CGPSInfo& g = m_gpsInfo;
  TNavInfo& r = m_navInfo;
  CPathSegmentArray& segments = m_pRouting->GetPathSegmentArray();
  CPathLinkArray& links = m_pRouting->GetPathLinkArray();
  g.bLaneFlag1 = 0;
  if (next < 0 || next >= int32(segments.size())) return;
  const TPathSegmentData& n = segments[uint32(next)];
  if (n.m_nTurnID == 22) return;
  r.lanes = CLaneDetailsRecord();
  r.nLaneByte = 0;
  r.nLaneWord = 0;
  r.nLaneValue = -1;
  if (n.m_arrLaneDetails.empty()) return;
  if (P >= 0 && P < int32(links.size())) g.bLaneFlag1 = (links[uint32(P)].m_nLinkFlags & kBit13) != 0;
  // Without the link flag, lanes are shown only when less than 150 m of unflagged road are left
  // before the turn.
  if (!g.bLaneFlag1 && g.nDistC >= 150) return;
  // Lane patterns the vehicle has already reached (with two seconds of
  // travel to spare) are passed over, from the last one.
  const int32 limit = g.nDistToNextTurn - TQ7RoundHalfAway(2.0 * m_dSpeed / 3.6);
  int32 k = int32(n.m_arrLaneDetails.size()) - 1;
  while (k >= 0 && n.m_arrLaneDetails[uint32(k)].m_nDistance != 0 && n.m_arrLaneDetails[uint32(k)].m_nDistance >= limit)
    --k;
  if (k >= 0) {
    const CLaneDetailsRecord& e = n.m_arrLaneDetails[uint32(k)];
    r.lanes = e;
    r.nLaneByte = uint8(n.m_arrLaneDetails.size());
    r.nLaneWord = int16(e.m_nDistance);
    r.nLaneValue = k;
  }
  m_pRouting->GetInstructionText(r.wszNextInstruction, 3, next, nullptr, nullptr);
}

// A turn without a sign that is not of kind 40 leaves the signpost in the record as it is;
// FillNavInfo has usually cleared it just before.
void tq7GpsAndNav::FillSignposts(int32 next) {
  CPathSegmentArray& segments = m_pRouting->GetPathSegmentArray();
  const int32 nSegments = int32(segments.size());
  if (next < 0 || next >= nSegments) return;
  const TPathSegmentData& n = segments[uint32(next)];
  if (n.m_wszSign.IsEmpty() && n.m_nTurnID != 40) return;
  // Entering a roundabout without a sign: the sign at its exit.
  const TPathSegmentData& s = n.m_wszSign.IsEmpty() && next + 1 < nSegments ? segments[uint32(next + 1)] : n;
  m_pRouting->ParseSignpostInformation(s.m_wszSignVoice, s.m_wszSign, m_navInfo.signpost);
}

// For product code 48 the counts are kept for four turn kinds only. They are removed from the
// guidance fields as well as from the record, because DecideSpokenTurns takes its counts from the
// former.
void tq7GpsAndNav::ApplyProductCodeCounts() {
  if (tq7Platform::GetProductCode() != 48) return;
  CGPSInfo& g = m_gpsInfo;
  TNavInfo& r = m_navInfo;
  auto counted = [](int32 type) { return type == 30 || type == 34 || type == 38 || type == 39; };
  if (!counted(r.nNextType)) {
    g.arrTurnCounts[0] = g.arrTurnCounts[1] = 0;
    r.next.nCountA = r.next.nCountB = 0;
    r.nNextCount = 0;
  }
  if (!counted(r.nFollowingType)) {
    g.arrTurnCounts[2] = g.arrTurnCounts[3] = 0;
    r.following.nCountA = r.following.nCountB = 0;
    r.nFollowingCount = 0;
  }
}

// Looks for a new event when the present one lies behind or a refresh was asked for. With an event
// at 5000 and a length of 300, it is behind once less than 4700 remain, so its whole length is
// driven first.
void tq7GpsAndNav::RefreshRouteEvent(int32 nearest, int32 destDist) {
  CGPSInfo& g = m_gpsInfo;
  const bool behind = m_fRouteEventDist >= 0 &&
                      double(destDist) < double(m_fRouteEventDist) - RouteEventLength(m_routeEvent.event);
  if (!behind && !g.bRouteEventRefresh) return;
  g.bRouteEventRefresh = 0;
  // Everything is cleared before the query, so that a failed one leaves no event. A found one is
  // copied into the record by the next FillNavInfo, as that copy is made before this call.
  m_navInfo.routeEvent = TNavRouteEvent();
  m_navInfo.wszRouteEvent.Empty();
  m_routeEvent.event = TNavRouteEvent();
  m_routeEvent.text.Empty();
  m_fRouteEventDist = -1.0f;
  if (!m_pNavSys || nearest < 0 || nearest == TQ7INT_MAX) return;
  float d = -1.0f;
  // Written as a negation so that a distance that is not a number is refused along with a negative
  // one.
  if (!m_pNavSys->QueryRouteInstance(uint32(nearest), &d, &m_routeEvent) || !(d >= 0)) {
    m_routeEvent.event = TNavRouteEvent();
    m_routeEvent.text.Empty();
    return;
  }
  m_fRouteEventDist = d;
}

// Fills the record for the next turn and, if there is one, the following turn. Some counts are
// blanked here in the record alone, so the spoken turns may still have a count that is not
// displayed.
void tq7GpsAndNav::FillTurnItems(int32 next, int32 following) {
  CGPSInfo& g = m_gpsInfo;
  TNavInfo& r = m_navInfo;
  CPathSegmentArray& segments = m_pRouting->GetPathSegmentArray();
  const int32 nSegments = int32(segments.size());
  const TPathSegmentData& n = segments[uint32(next)];
  // A turn's values with its two turn counts: the exit count (the second
  // one for the ramps 48 and 49) as count A or B by the kind of the turn.
  auto turnValues = [](TNavTurnValues& v, const TPathSegmentData& s, uint8 first, uint8 second) {
    const int32 type = int32(s.m_nTurnID);
    v.nValue = s.m_nLinkArrayID;
    v.nCountA = v.nCountB = 0;
    // The counts are used only for a segment whose m_nLinkArrayID is 0. The two sets are tested
    // separately, so a kind found in both fills both counts.
    if ((first || second) && v.nValue == 0) {
      const uint8 c = type == 48 || type == 49 ? second : first;
      if (CSpeakTurns::InSetA(type)) v.nCountA = c;
      if (CSpeakTurns::InSetB(type)) v.nCountB = c;
    }
  };
  {
    r.nNextType = int32(n.m_nTurnID);
    uint8 c1 = g.arrTurnCounts[0];
    turnValues(r.next, n, c1, g.arrTurnCounts[1]);
    r.nDistToNextTurn = g.nDistToNextTurn;
    r.nTimeToNextTurn = g.nTimeToNextTurn;
    bool allNoticeA = true;
    // The notice in the record needs bit 0 on every segment from here to the destination, while
    // the pending flag below looks at the next turn alone.
    for (int32 k = next; k < nSegments; ++k) allNoticeA = allNoticeA && (segments[uint32(k)].m_nFlags & 1);
    r.bNoticeA = allNoticeA;
    g.bNoticeAPending = (n.m_nFlags & 1) == 0;
    r.bNoticeB = (n.m_nFlags & 2) != 0;
    g.bNoticeBPending = !r.bNoticeB;
    r.wszNextDestination = n.m_wszName;
    // The turn's segment word: the exit to take when it enters a roundabout.
    r.arrSegmentWords[0] = n.m_nRAExitNumber;
    // The junction pictures of the two turns come from their segments.
    r.nextJunction = n.m_AbstractGeometry;
    r.followingJunction.Clear();
    r.arrSegmentWords[1] = -1;
    r.nNextCount = c1;
    // Above 15 km/h and within the last 25 m of nDistB the count drops by one, for example from 2
    // to 1. r.next was filled before and keeps the undiminished count.
    if (c1 && m_dSpeed > 15.0 && g.nDistB <= 25) r.nNextCount = g.arrTurnCounts[0] = uint8(c1 - 1);
    if (!g.bNoFollowingTurn) {
      const TPathSegmentData& f = segments[uint32(following)];
      r.nFollowingType = int32(f.m_nTurnID);
      turnValues(r.following, f, g.arrTurnCounts[2], g.arrTurnCounts[3]);
      r.followingJunction = f.m_AbstractGeometry;
      r.arrSegmentWords[1] = f.m_nRAExitNumber;
      g.bFollowingRamp = (f.m_nFlags & 4) != 0;
      int32 d = g.nDistNextToFollowing;
      // These kinds are shown 50 m earlier: 180 becomes 130. If that falls below 0, half the real
      // distance is shown, so 40 gives 20.
      if (r.nFollowingType == 34 || r.nFollowingType == 38 ||
          ((r.nFollowingType == 48 || r.nFollowingType == 49) && g.bFollowingRamp))
        d -= 50;
      r.nDistNextToFollowing = d < 0 ? g.nDistNextToFollowing / 2 : d;
      r.nFollowingCount = g.arrTurnCounts[2];
    }
    if (g.nDistB > 1000 ||
        (r.nNextType != 34 && r.nNextType != 38 && m_gpsInfo.nRoadClass != 0 && g.nDistA > 500))
      r.nNextCount = 0;
    // The count of the following turn is shown from at most 1000 m for kinds 34 and 38 or on road
    // class 0, and otherwise from at most 500 m.
    if (g.nDistNextToFollowing != TQ7INT_MAX &&
        g.nDistNextToFollowing > (r.nFollowingType == 34 || r.nFollowingType == 38 || g.nRoadClass == 0 ? 1000 : 500))
      r.nFollowingCount = 0;
  }
}

// Gives the straight distance and the bearing to the first waypoint, and an estimate to the
// destination. FillNavInfo calls it in every case; it does nothing while bNoRoute is 0 or there
// are no waypoints.
void tq7GpsAndNav::FillWithoutRoute(bool poorGps) {
  CGPSInfo& g = m_gpsInfo;
  TNavInfo& r = m_navInfo;
  // Not guided along a route (none yet, or off it) but with waypoints:
  // straight towards the first one.
  CSSWaypoints* wps = m_pRouting->GetWaypoints();
  if (r.bNoRoute && wps && wps->GetCount() > 0) {
    ResetNavInfo(false);
    r.bNoPositionSource = m_nSatellites == 0 && m_nFixStatus == 0;
    r.bPoorGps = poorGps;
    // Positions are whole numbers of 1/100000 degree, so 8.5 becomes 850000.
    vec2i here(TQ7RoundHalfAway(m_dLongitude * 100000.0), TQ7RoundHalfAway(m_dLatitude * 100000.0));
    const CWGS84Utils* geo = m_pReader->GetWGS84();
    const TWayPoint* first = wps->GetWaypoint(0);
    // A missing waypoint is replaced by the own position, which makes the straight distance 0.
    vec2i target = first ? first->GetPosition() : here;
    r.nStraightDistance = int32(std::lround(CWGS84Utils::GetSphereDistM(here, target)));
    double bearing = -geo->GetAngleDeg(here.x - TQ7RoundHalfAway(geo->GetOriginX()),
                                        TQ7RoundHalfAway(geo->GetOriginY()) - here.y,
                                        target.x - TQ7RoundHalfAway(geo->GetOriginX()),
                                        TQ7RoundHalfAway(geo->GetOriginY()) - target.y, 0);
    r.nBearingToWaypoint = TQ7RoundHalfAway(bearing);
    double dist = r.nStraightDistance;
    // The estimate adds the straight legs from waypoint to waypoint to the straight way to the
    // first one; a leg with a missing end is left out.
    for (int32 i = 0; i + 1 < wps->GetCount(); ++i) {
      const TWayPoint* a = wps->GetWaypoint(i);
      const TWayPoint* b = wps->GetWaypoint(i + 1);
      if (a && b) dist += CWGS84Utils::GetSphereDistM(a->GetPosition(), b->GetPosition());
    }
    CPathSegmentArray& segments = m_pRouting->GetPathSegmentArray();
    if (m_pRouting->IsRouteAvailable(true) && segments.size() > 0) {
      // A complete route still gives the way to the destination.
      const TPathSegmentData& last = segments[uint32(segments.size() - 1)];
      r.nDistToDestination = last.m_nCumulateDist;
      r.nTimeToDestination = last.m_nCumulateTime;
    } else {
      double v = m_dSpeed / 3.6;
      // The speed in metres per second is held between this floor and 40, so a standing vehicle
      // causes no division by zero. For 3000 m at standstill the time is 200 s with a floor of 15
      // and 6000 s with 0.5.
      double low = m_pNavSys && m_pNavSys->IsMapServiceInViewMode1or4() ? 15.0 : 0.5;
      if (v < low) v = low;
      if (v > 40.0) v = 40.0;
      r.nDistToDestination = uint32(std::lround(dist));
      r.nTimeToDestination = uint32(std::lround(dist / v));
    }
    r.nDistNextToFollowing = g.nDistNextToFollowing = r.nStraightDistance;
    r.nFollowingType = 21;
  }
}

// Moves the record forward by the distance the smoother looks ahead. The guidance fields keep the
// unpredicted values, so decisions made from them are not affected.
void tq7GpsAndNav::FinishNavInfo(bool onRoute) {
  TNavInfo& r = m_navInfo;
  // Prediction: distances and times as they will be when shown.
  if (onRoute && m_pSmoother && m_pSmoother->GetPredictionTime() != 0.0) {
    int32 d = int32(m_pSmoother->GetLookAheadDistance());
    if (d != 0) {
      // The time comes in milliseconds and is cut to whole seconds: 1500 takes off 1. With a
      // look-ahead of 60 m, 400 m to the turn become 340, and 40 m become 0.
      int32 t = int32(m_pSmoother->GetPredictionTime() * 0.001);
      r.nDistToNextTurn = ClampZero(int64(r.nDistToNextTurn) - d);
      r.nDistToWaypoint = uint32(ClampZero(int64(r.nDistToWaypoint) - d));
      r.nDistToDestination = uint32(ClampZero(int64(r.nDistToDestination) - d));
      r.nTimeToNextTurn = ClampZero(int64(r.nTimeToNextTurn) - t);
      r.nTimeToWaypoint = uint32(ClampZero(int64(r.nTimeToWaypoint) - t));
      r.nTimeToDestination = uint32(ClampZero(int64(r.nTimeToDestination) - t));
    }
  }
  // Counts the fills that got this far, with or without a route; the early returns of FillNavInfo
  // leave it unchanged.
  ++r.nFills;
}

// Holds on to the turn just reached until the vehicle is surely past it. While it is held,
// FillNavInfo does not fill the turn items, so the record keeps showing that turn.
void tq7GpsAndNav::UpdateFrozenNextTurn(int32 next, int32 storedNext, int32 storedDist) {
  CGPSInfo& g = m_gpsInfo;
  const TNavInfo& r = m_navInfo;
  if (g.nGuidanceState == 7 && g.nAnnounceState == 5 && !g.bNextTurnFrozen) {
    const bool slow = g.arrSpeeds[0] <= g.nMovingThreshold || g.arrSpeeds[1] <= g.nMovingThreshold;
    // Either the next turn has moved on, or the vehicle is slow within 20 m of it. The test
    // against TQ7INT_MAX keeps a missing turn from being frozen.
    if (next > storedNext || (slow && storedDist < 20 && storedNext != TQ7INT_MAX)) {
      g.bNextTurnFrozen = 1;
      g.nFrozenNextTurnSegID = storedNext;
    }
  }
  if (!g.bNextTurnFrozen) return;
  const bool rampNear = (r.nNextType == 48 || r.nNextType == 49) && storedDist < 80;
  // This can release a freeze made just above: with turn 4 stored and 5 now next, a reliable match
  // on a link without bit 2 ends it in the same call. Otherwise the turn stays held until a later
  // fill meets the conditions.
  if (g.nFrozenNextTurnSegID < next && (g.nPathLinkBit2 == 0 || rampNear) && g.IsMatchingReliable()) {
    // The turn is behind: the next one is announced afresh.
    g.bNextTurnFrozen = 0;
    RestartProgressTimer();
  } else if (!g.bSignalLost) {
    // The counts belong to the turn after the held one and must not be spoken for it.
    for (uint8& c : g.arrTurnCounts) c = 0;
  }
}

// Finds nDistD, the way left from the last link flagged 0x80 to the turn, and bFastRoadB for the
// road after the turn. Both keep the defaults set by FillNavInfo when the walks do not run.
void tq7GpsAndNav::WalkLinksForSpokenTurns(int32 nearest, bool poorGps) {
  CGPSInfo& g = m_gpsInfo;
  CPathLinkArray& links = m_pRouting->GetPathLinkArray();
  const int32 nLinks = int32(links.size());
  const int32 turnLink = g.nNextTurnPathLink;
  const bool restricted = g.arrRoadFlags[0] != 0;
  // Links are stored from the destination back: driving order runs to
  // lower indexes.
  if ((restricted || poorGps || (turnLink >= -1 && m_nSatellites == 0 && nearest >= 0 && nearest < nLinks)) &&
      turnLink >= 0 && turnLink < nearest && nearest < nLinks) {
    bool summing = false;
    int64 before = 0;
    for (int32 i = nearest - 1; i > turnLink; --i) {
      const TLinkPathData& l = links[uint32(i)];
      if (l.m_nLinkFlags & 0x80) {
        // Each flagged link starts the sum again, and its own length is left out. Links of 200, 50
        // (flagged), 100 and 80 m in driving order give 180. Without a flagged link nDistD stays
        // at TQ7INT_MAX.
        g.nDistD = 0;
        summing = true;
      } else if (summing) {
        g.nDistD += int32(l.m_nLinkDist);
      } else {
        before += l.m_nLinkDist;
        if (before > kWalkLength && !restricted) break;
      }
    }
  }
  if ((g.nDistNextToFollowing < 700 || g.nDistToNextTurn < 350) && turnLink >= 0 && turnLink < nLinks) {
    const int32 stretch = links[uint32(turnLink)].m_nPathTurnID;
    for (int32 i = turnLink; i >= 0 && links[uint32(i)].m_nPathTurnID == stretch; --i) {
      const uint16 f = links[uint32(i)].m_nLinkFlags;
      // Links with either of these flags have no say. All the others in the stretch must carry
      // 0x800; the first one without it puts the result back to 0.
      if (f & (0x200 | 0x400)) continue;
      if (!(f & 0x800)) {
        g.bFastRoadB = 0;
        break;
      }
      g.bFastRoadB = 1;
    }
  }
}

// Moves state 5 on to 6, after which DoGPSNavigation weighs the route. It takes two speeds above
// the threshold, a stable heading and a reliable match with bit 0 set and link bit 2 clear.
void tq7GpsAndNav::LeaveRouteStartState() {
  CGPSInfo& g = m_gpsInfo;
  if (g.nGuidanceState != 5) return;
  const double threshold = g.nMovingThreshold;
  if (!(g.arrSpeeds[0] != CGPSInfo::kNoValue && g.arrSpeeds[1] != CGPSInfo::kNoValue &&
        g.arrSpeeds[0] > threshold && g.arrSpeeds[1] > threshold && g.IsMatchingReliable() && g.bHeadingStable &&
        (g.match.nFlags & 1) && g.nPathLinkBit2 == 0))
    return;
  const double ms = m_dSpeed / 3.6;
  // The way covered in 2 seconds, or in 5 from 50 km/h or on a road with flag 2: 36 km/h gives 20
  // m and 72 km/h gives 100 m. If the next turn is nearer than that while moving, the state stays
  // at 5, except for location kind 3.
  const int32 v = TQ7RoundHalfAway(ms * (m_dSpeed >= 50.0 || g.arrRoadFlags[2] ? 5.0 : 2.0));
  if (m_nLocationKind != 3 && g.nDistToNextTurn < v && m_dSpeed > threshold) return;
  g.nGuidanceState = 6;
}

// Steps on the route: the remaining distance on the current path link, the
// waypoint reached or passed, the next turn and the sums up to it.
void tq7GpsAndNav::FillNextTurn(int32 P, int32 next, double fromStart, double toEnd, double total) {
  CGPSInfo& g = m_gpsInfo;
  CPathLinkArray& links = m_pRouting->GetPathLinkArray();
  CPathSegmentArray& segments = m_pRouting->GetPathSegmentArray();
  const int32 nSegments = int32(segments.size());
  TLinkPathData& pl = links[uint32(P)];
  // On a link driven against its stored shape, the part still ahead is the one from the shape's
  // start, so the two lengths change places.
  const bool against = (pl.m_nLinkFlags & ePathLinkAgainst) != 0;
  if (pl.m_nLinkDist == uint32(TQ7INT_MAX)) {
    TQ7_LOG(5, "FillNavInfo: m_nLinkDist == TQ7LONG_MAX");
    TQ7_ASSERT(pl.m_nLinkDist != uint32(TQ7INT_MAX));
  }
  int32 remaining = 0, remainingTime = 0;
  if (total == 0) {
    TQ7_LOG(5, "FillNavInfo: (nDistTotalPts == 0) => divide by 0! Link offset(%i)", pl.m_nLinkOffset);
  } else {
    double a = against ? fromStart : toEnd;
    // With 60 of 100 m of shape still ahead, a link of 250 m has 150 m remaining.
    remaining = TQ7RoundHalfAway(a / total * pl.m_nLinkDist);
    remainingTime = TQ7RoundHalfAway(a / total * pl.m_nLinkTime);
  }
  const bool hasWaypoint = pl.m_nWayPointNum != TQ7SHORT_MAX;
  // When the driven distance differs from the link's length, or a waypoint lies on it, the part
  // already covered is taken from the full length. For a length of 400 and a distance of 250, a
  // quarter covered leaves 150, and three quarters leave -50, which is 50 m past the point.
  if (hasWaypoint || uint32(pl.m_nLinkLength) != pl.m_nLinkDist) {
    double b = against ? toEnd : fromStart;
    int32 c = total == 0 ? 0 : TQ7RoundHalfAway(b / total * pl.m_nLinkLength);
    remaining = int32(pl.m_nLinkDist) - c;
    if (pl.m_nLinkDist == 0) {
      TQ7_LOG(5, "FillNavInfo: (pathLink.m_nLinkDist == 0) => divide by 0! Link offset(%i)", pl.m_nLinkOffset);
      remainingTime = 0;
    } else {
      remainingTime = TQ7RoundHalfAway(double(remaining) / pl.m_nLinkDist * pl.m_nLinkTime);
    }
    // The waypoint a route's first link carries is the start of the route
    // (its other end is the link's end, not a waypoint): it is not reached
    // there, unless the route ends on that same link.
    const bool startOnly = P == int32(links.size()) - 1 && links.size() > 1;
    if (hasWaypoint && !startOnly) {
      bool costOk = m_nLocationKind == TQ7::kLocationEmulator || (m_pSmoother && !m_pSmoother->IsCostOverLimit());
      // From 19 down to -19 m the waypoint counts as reached if the match cost allows it. From -20
      // on it counts as passed: the emulator is held at 0, while a real position loses the mark
      // and goes to state 4 or 3 according to the U-turn preference.
      if (remaining < 20 && costOk) g.bWaypointReached = 1;
      if (remaining <= -20) {
        if (m_nLocationKind == TQ7::kLocationEmulator) {
          remaining = 0;
        } else {
          g.bWaypointReached = 0;
          tq7Api::IRoutePreferences* prefs = GetRoutePreferences();
          g.nGuidanceState = prefs && prefs->GetUTurnValue() == 1 ? 4 : 3;
        }
      }
    }
  }
  g.nLinkRemaining = remaining;
  g.nPathLinkBit0 = pl.m_nLinkFlags & 1;
  g.nPathLinkBit2 = (pl.m_nLinkFlags >> 2) & 1;
  // The next turn.
  next = pl.m_nPathTurnID;
  if (next < 0 || next >= nSegments) {
    TQ7_LOG(5, "FillNavInfo: nNextTurnSegID(%i) > m_pRouting->GetPathSegmentSize(%i)!", next, nSegments);
    g.nNextTurnSegID = TQ7INT_MAX;  // an index out of range is no next turn
    return;
  }
  // The sums below take the links of both next and boundary. A turn of kind 22 at index 5 makes
  // the boundary 6, so its distance runs on through the links of segment 6.
  int32 boundary = next;
  if (next > 0 && segments[uint32(next)].m_nTurnID == 21 && segments[uint32(next - 1)].m_nTurnID != 21)
    next = next - 1, boundary = next;
  if (segments[uint32(next)].m_nTurnID == 22 && next + 1 < nSegments) boundary = next + 1;
  // All sums except nDistA start with what is left of the current link; nDistC starts at 0 when
  // that link carries bit 13.
  g.nDistToNextTurn = remaining;
  g.nTimeToNextTurn = remainingTime;
  g.nDistA = 0;
  g.nDistB = remaining;
  g.nDistC = (pl.m_nLinkFlags & kBit13) ? 0 : remaining;
  int32 z = P - 1;
  for (; z >= 0; --z) {
    const TLinkPathData& l = links[uint32(z)];
    if (l.m_nPathTurnID != next && l.m_nPathTurnID != boundary) break;
    TQ7_ASSERT(l.m_nLinkDist != uint32(TQ7INT_MAX));
    g.nDistToNextTurn += int32(l.m_nLinkDist);
    g.nTimeToNextTurn += int32(l.m_nLinkTime);
    // nDistA adds the links whose first count is 0, nDistB those with the same first count as the
    // current link. With 120 m left on a link of count 0, then 80 m of count 0 and 60 m of count
    // 2, the turn is 260 m away, nDistA is 80 and nDistB is 200.
    if (FirstCount(l) == 0) g.nDistA += int32(l.m_nLinkDist);
    if (FirstCount(l) == FirstCount(pl)) g.nDistB += int32(l.m_nLinkDist);
    if (!(l.m_nLinkFlags & kBit13)) g.nDistC += int32(l.m_nLinkDist);
  }
  // z is the first link beyond the turn, from which the counts, the road class and the flags after
  // the turn are read. When the route ends first, link 0, the last one driven, stands in for it.
  g.nNextTurnPathLink = z < 0 ? 0 : z;
  const TLinkPathData& first = links[uint32(z < 0 ? 0 : z)];
  g.arrTurnCounts[0] = FirstCount(first);
  g.arrTurnCounts[1] = SecondCount(first);
  g.nRoadClassAfterTurn = int8(first.m_nLinkType & 0x0F);
  g.bNextRoadFlag1 = (first.m_nLinkFlags >> 8) & 1;
  g.bNextRoadFlag2 = (first.m_nLinkFlags >> 11) & 1;
  // The last segment has nothing after it, so nNextNextTurnSegID keeps the -1 that FillNavInfo
  // gave it.
  if (next < nSegments - 1) {
    g.nNextNextTurnSegID = first.m_nPathTurnID;
    g.arrTurnCounts[2] = FirstCount(first);
    g.arrTurnCounts[3] = SecondCount(first);
  }
  int32 type = int32(segments[uint32(next)].m_nTurnID);
  // FillTurnItems shows the second count for kinds 48 and 49, so an empty one takes over the
  // first.
  if (g.arrTurnCounts[0] && !g.arrTurnCounts[1] && (type == 48 || type == 49)) g.arrTurnCounts[1] = g.arrTurnCounts[0];
  g.nNextTurnSegID = next;
}
