// Matching of a fix: the candidate table of the route-progress block is
// filled from the route or the road network, every candidate is costed
// by distance, heading, place on the route and relation to the previous
// match, the cheapest becomes the current match, and post-match
// processing snaps the fix and picks the heading shown.
#include <cmath>
#include <cstdlib>

#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"
#include "SearchSys/inc/Common/HelperFunctions.h"
#include "SearchSys/inc/Common/LinkDecoding.h"
#include "SearchSys/inc/Common/RoadNetwork.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Navigation/MatchInfo.h"
#include "SearchSys/inc/Navigation/Smoother.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace {
// The absolute difference of two headings in [0, 180].
double AngleDiff(double a, double b) {
  // The remainder folds at 180, so headings 350 and 10 give 340 and then 20.
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}
}  // namespace

// Speed times 3.6 is compared with 70, so 19.4 fails and 19.5 passes. An emulated fix never counts
// as fast. Match() uses the answer to change its continuity weights and to charge minor roads.
bool CSmoother::Fast(const TGpsPositionEx& fix) const {
  return fix.locationKind != TQ7::kLocationEmulator && fix.speed * 3.6 >= 70.0;
}

// Mode 0 is the full pass: it trims the route, searches it first and ends in
// ProcessSplinedRoute(). Mode 1 searches the road network only, and mode 2 may use the route
// again. ProcessSplinedRoute() calls back with modes 1 and 2, which return before reaching it, so
// the recursion is one level deep. On return m_nSelected indexes the candidate table for
// PostMatchProcess(), or is TQ7INT_MAX when no candidate was accepted.
bool CSmoother::Match(const TGpsPositionEx& fix, double heading, uint32 mode) {
  if (!IsValid(fix) || !m_pEngine) return false;
  CGPSInfo& g = m_pEngine->GetProgress();
  // Saved before g.match is overwritten, because the continuity costs below compare each candidate
  // with it. In a nested call this is the match of the pass before, not that of the last fix.
  m_previousMatch = g.match;
  if (!m_pReader || !m_pReader->IsAttached()) {
    m_nSelected = 0;
    g.arrCandidates[0].nFlags &= uint8(~eMatchNotGood);
    return true;
  }
  vec2i p = ToFrame(fix.latitude, fix.longitude);
  // The largest double is replaced by 0, which keeps it out of the angle arithmetic.
  g.dFixHeading = heading == 1.7976931348623157e308 ? 0.0 : heading;
  bool hadPoint = m_ptMatched.x != TQ7INT_MAX;
  // m_ptMatched is the fix of the last candidate search, not a snapped point. Without one, 1e18
  // forces a search. Otherwise the table is reused until the fix is at least 101 away, and only
  // projections and costs are renewed.
  double d = hadPoint ? double(TQ7RoundHalfAway(FrameDistanceD(m_ptMatched, p))) : 1e18;
  if (d >= 101.0) {
    // Trimming comes before the search, so the candidates' path link indices refer to the
    // shortened route.
    if (mode == 0) DeleteBehindStreets();
    for (TLinkMapMatchInfo& c : g.arrCandidates) c.Clear();
    g.nFreeMatchLinkID = 0;
    g.ClearAddress();
    if ((mode == 0 || mode == 2) && m_pRouting && m_pRouting->IsRouteAvailable(true)) {
      if (!m_processor.FindNearestRoutesSegments(p, g, m_previousMatch.nPathLinkID)) {
        TQ7_LOG(5, "Match(): Function FindNearestRoutesSegments(...) failed!");
        return false;
      }
      m_nFlags |= eRouteSegments;
    }
    // An empty route result falls through to the whole network. Clearing eRouteSegments there
    // makes ProcessSplinedRoute() leave this match alone.
    if (g.nFreeMatchLinkID == 0) {
      if (!m_pReader->FindNearestLinksForNavigation(p, g.arrCandidates, kGPS_NUM_MATCH_LINKS, g.nFreeMatchLinkID,
                                                     m_pRouting)) {
        TQ7_LOG(5, "Match(): Function FindNearestLinksForNavigation(...) failed!");
        return false;
      }
      m_nFlags &= ~uint32(eRouteSegments);
    }
    if (g.nFreeMatchLinkID > kGPS_NUM_MATCH_LINKS) g.nFreeMatchLinkID = kGPS_NUM_MATCH_LINKS;
    if (d > 1000.0 && hadPoint) m_bJump = 1;
    // Set only after a successful search. A failure returns earlier and keeps the old point, so a
    // fix still 101 or more from it searches again.
    m_ptMatched = p;
    if (m_pEngine->GetMatchView()) m_pEngine->GetMatchView()->Publish(g.nFreeMatchLinkID, g.arrCandidates);
  }
  // Longitude units are scaled before projecting, so that x and y are comparable and the
  // perpendicular is true; the projection's x is divided back into frame units.
  const double sc = LongitudeScale();
  for (int32 i = 0; i < g.nFreeMatchLinkID; ++i) {
    TLinkMapMatchInfo& c = g.arrCandidates[i];
    double ax = c.ptStart.x * sc, ay = c.ptStart.y, bx = c.ptEnd.x * sc, by = c.ptEnd.y;
    double px = p.x * sc, py = p.y, dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
    // The projection stays on the segment. With a scale of 1, a segment from (0,0) to (100,0) and
    // a fix at (130,40), t is 1.3, is cut to 1 and gives (100,0) at distance 50. A segment of no
    // length yields its start point.
    double t = len > 0 ? ((px - ax) * dx + (py - ay) * dy) / len : 0.0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    c.ptProjection = vec2i(TQ7RoundHalfAway((ax + t * dx) / sc), TQ7RoundHalfAway(ay + t * dy));
    c.nDistance = TQ7RoundHalfAway(FrameDistanceD(p, c.ptProjection));
    // Candidates outside the radius or skipped in the loop below keep this value as the sign of
    // having no cost.
    c.nCost = TQ7INT_MAX;
  }
  int32 n = 0;
  SelectCandidates(g, n, IsFlagSet(ePoorAccuracy));
  m_nScored = n;
  m_nSelected = TQ7INT_MAX;
  const bool fast = Fast(fix), transport = IsFlagSet(eTransportMode);
  // b is the bonus or penalty for continuity with the previous match, s the number of shape
  // segments that still counts as close on the same link.
  const int32 b = fast ? 20 : 30, s = fast ? 5 : 3;
  const bool moving = BothMoving(5.0);
  const bool offRouteSkips = (fix.locationKind == TQ7::kLocationEmulator || IsFlagSet(eDeadReckoning)) &&
                             m_pRouting && m_pRouting->IsRouteAvailable(true) && g.nGuidanceState > 2;
  const TLinkMapMatchInfo& prev = m_previousMatch;
  int32 best = TQ7INT_MAX;
  // Runs from the farthest candidate to the nearest. The comparison with best is strict, so on
  // equal cost the one seen first, with the higher index, stays selected.
  for (int32 i = n - 1; i >= 0; --i) {
    TLinkMapMatchInfo& c = g.arrCandidates[i];
    int32 k = c.nDistance;
    if (UpdateOffsetStatistics()) {
      vec2i o(c.ptProjection.x - p.x, c.ptProjection.y - p.y);
      // The offset from fix to projection should resemble recent ones. With mean 4 and deviation 3
      // the x range is above -2 up to 10; a candidate outside the box in x or y pays half its
      // distance again.
      bool inside = m_dMeanX - 2 * m_dDevX < o.x && o.x <= m_dMeanX + 2 * m_dDevX && m_dMeanY - 2 * m_dDevY < o.y &&
                    o.y <= m_dMeanY + 2 * m_dDevY;
      if (!inside) k += c.nDistance / 2;
    }
    double delta = AngleDiff(g.dFixHeading, c.dHeading);
    // Near-opposite direction excludes a candidate outright while moving. At rest it only pays the
    // heading cost below.
    if (moving && delta > 167.5) continue;
    // The cost grows with the square of the angle: 12 degrees add 1, 60 add 25 and 90 add 56.
    k += TQ7RoundHalfAway((delta / 12.0) * (delta / 12.0));
    if (fast && c.nRoadClass > 3) k += 20;
    if (c.nPathLinkID == TQ7INT_MAX) {
      if (offRouteSkips) continue;
    } else {
      if (!(c.nFlags & eMatchOnRouteForward)) k += 40;
      if (prev.nPathLinkID != TQ7INT_MAX) {
        int32 P = prev.nPathLinkID;
        // Links are charged by their distance along the route from the previous match. One index
        // lower is free and two lower cost 20, while one higher costs 20 and two higher 40.
        if (c.nPathLinkID < P)
          k += (P - c.nPathLinkID) * 20 - 20;
        else if (c.nPathLinkID > P)
          k += (c.nPathLinkID - P) * 20;
      }
    }
    if (prev.nLinkID != -1 && !transport) {
      // Sharing an end point with the previous segment, which includes being that segment, earns
      // the bonus even across links.
      if (c.ptStart == prev.ptStart || c.ptStart == prev.ptEnd || c.ptEnd == prev.ptStart || c.ptEnd == prev.ptEnd) {
        k -= b;
      } else if (c.SameLink(prev)) {
        // On the same link a near segment earns the bonus and a far one pays in integer steps of
        // four: at normal speed 3 segments add 0, and 9 add 2 * 30 = 60.
        int32 dSeg = std::abs(int32(c.nShapeSeg) - int32(prev.nShapeSeg));
        if (dSeg < s)
          k -= b;
        else
          k += (dSeg / 4) * b;
      } else if (delta < 22.5 && !fast && c.nDistance < 50) {
        // Ends that nearly touch also count as connected, but only at lower speed, with a similar
        // heading and a close candidate.
        if (FrameDistanceD(c.ptStart, prev.ptStart) < 20 || FrameDistanceD(c.ptEnd, prev.ptStart) < 20 ||
            FrameDistanceD(c.ptStart, prev.ptEnd) < 20 || FrameDistanceD(c.ptEnd, prev.ptEnd) < 20)
          k -= 30;
      }
    }
    c.nCost = k;
    if (k < best) {
      best = k;
      m_nSelected = i;
    }
  }
  // Matters when nothing was selected: the earlier match then stays in place, marked as not good.
  // A selected candidate overwrites it, flags included.
  g.match.nFlags |= eMatchNotGood;
  // The limit for a good match is 100, doubled to 200 in transport mode or with poor accuracy.
  int32 e = transport || IsFlagSet(ePoorAccuracy) ? 1 : 0;
  if (best < (100 << e))
    m_nFlags |= eGoodMatch;
  else
    m_nFlags &= ~uint32(eGoodMatch);
  if (m_nSelected != TQ7INT_MAX) {
    g.match = g.arrCandidates[m_nSelected];
    // The history keeps the four latest costs, oldest first; ProcessSplinedRoute() needs all four
    // before it distrusts the route.
    if (g.nMatchCosts == 4) {
      for (int32 j = 0; j < 3; ++j) g.arrMatchCosts[j] = g.arrMatchCosts[j + 1];
      g.nMatchCosts = 3;
    }
    g.arrMatchCosts[g.nMatchCosts++] = best;
  }
  if (mode != 0) return true;
  return ProcessSplinedRoute(best, fix, heading);
}

// Counts the candidates below the radius, then a partial selection sort brings that many nearest
// ones to the front. The first count entries are therefore exactly those in range, in ascending
// distance. The table is reordered in place, so indices taken before the call no longer hold.
void CSmoother::SelectCandidates(CGPSInfo& info, int32& count, bool poorAccuracy) {
  const int32 r = poorAccuracy ? 200 : 100;
  const int32 total = info.nFreeMatchLinkID;
  count = 0;
  for (int32 i = 0; i < total; ++i)
    if (info.arrCandidates[i].nDistance < r) ++count;
  for (int32 k = 0; k < count; ++k) {
    int32 m = k;
    for (int32 j = k + 1; j < total; ++j)
      if (info.arrCandidates[j].nDistance < info.arrCandidates[m].nDistance) m = j;
    if (m != k) info.arrCandidates[k].SwapWith(info.arrCandidates[m]);
  }
}

// Deviations that are not negative mean the statistics are current. PushOffset() sets them to -1,
// so they are computed again at the next query. False means too few offsets, and Match() then
// skips the offset test.
bool CSmoother::UpdateOffsetStatistics() {
  if (m_dDevX >= 0 && m_dDevY >= 0) return true;
  if (m_nOffsets < 4) {
    m_dMeanX = m_dMeanY = m_dDevX = m_dDevY = -1.0;
    return false;
  }
  double sx = 0, sy = 0;
  for (const vec2i& o : m_arrOffsets) sx += o.x, sy += o.y;
  m_dMeanX = sx / 5.0;
  m_dMeanY = sy / 5.0;
  double vx = 0, vy = 0;
  for (const vec2i& o : m_arrOffsets) {
    vx += (o.x - m_dMeanX) * (o.x - m_dMeanX);
    vy += (o.y - m_dMeanY) * (o.y - m_dMeanY);
  }
  m_dDevX = std::sqrt(vx / 5.0);
  m_dDevY = std::sqrt(vy / 5.0);
  return true;
}

void CSmoother::PushOffset(const vec2i& offset) {
  if (m_nOffsets < 4) {
    m_arrOffsets[m_nOffsets++] = offset;
  } else {
    // The oldest leaves: the window holds the latest five.
    for (int32 i = 0; i < 4; ++i) m_arrOffsets[i] = m_arrOffsets[i + 1];
    m_arrOffsets[4] = offset;
  }
  m_dDevX = m_dDevY = -1.0;
}

// Call after Match(), whose selection and eGoodMatch it relies on. The fix is changed in place:
// position outside transport mode, heading by the rules below. It returns false only when the
// address record cannot be read; a missing match still returns true.
bool CSmoother::PostMatchProcess(TGpsPositionEx& fix, double heading) {
  if (!m_pEngine || !m_pReader || !m_pReader->IsAttached()) return true;
  CGPSInfo& g = m_pEngine->GetProgress();
  if (m_nSelected == TQ7INT_MAX || m_nSelected < 0 || m_nSelected >= g.nFreeMatchLinkID) {
    HandleNoMatch(fix);
    m_nFlags &= ~uint32(eRestrictedFix);
    return true;
  }
  TLinkMapMatchInfo& sel = g.arrCandidates[m_nSelected];
  g.match = sel;
  g.match.roadInfo.clear();
  TLinkMapMatchInfo& m = g.match;
  const uint16 a = m.nAttributes;
  const bool good = IsFlagSet(eGoodMatch);
  // Bit 0x20 restricts the link unless, of bits 1 and 4, only bit 1 is set: 0x21 is unrestricted,
  // while 0x20, 0x24 and 0x25 are restricted.
  const bool restrictedLink = (a & 0x20) && (a & 5) != 1;
  // The table entry and its copy in g.match both carry the flag, so they are kept in step.
  if (!good) {
    m.nFlags |= eMatchNotGood;
    sel.nFlags |= eMatchNotGood;
    m_nFlags &= ~uint32(eRestrictedFix);
  } else {
    m.nFlags &= uint8(~eMatchNotGood);
    sel.nFlags &= uint8(~eMatchNotGood);
    SetFlag(eRestrictedFix, restrictedLink);
  }
  const bool transport = IsFlagSet(eTransportMode);
  int64 now = NowUs();
  if (transport) {
    // Times are in microseconds, so the forward flag is held for just under ten seconds after the
    // last stamp. A flag set here renews the stamp too.
    if (!(m.nFlags & eMatchOnRouteForward) && now - m_nTransportStart <= 9999999) m.nFlags |= eMatchOnRouteForward;
    if (m.nFlags & eMatchOnRouteForward) m_nTransportStart = now;
  }
  if (fix.locationKind == TQ7::kLocationEmulator) m.nFlags |= eMatchOnRouteForward;
  g.nRoadClass = int8(m.nRoadClass);
  // Cleared first, so a poor match, or a valid fix with neither speed nor heading, reports no road
  // flags. The U-turn flag is not reset and keeps its earlier value in that case.
  for (int32& f : g.arrRoadFlags) f = 0;
  if (good && !(IsValid(fix) && !fix.speedValid && !fix.headingValid)) {
    g.arrRoadFlags[0] = restrictedLink ? 1 : 0;
    g.arrRoadFlags[1] = (a & 0x40) ? 1 : 0;
    g.arrRoadFlags[2] = (a & 0x80) ? 1 : 0;
    g.arrRoadFlags[3] = (a & 0x4000) ? 1 : 0;
    g.arrRoadFlags[4] = (a & 0x10) ? 1 : 0;
    g.arrRoadFlags[5] = (a & 2) ? 0 : 1;
    // The engine's U-turn flag: the preferences' U-turn value, raised where
    // the link allows no turning back (a ramp, a one-way link).
    const tq7Api::IRoutePreferences* prefs = m_pEngine->GetRoutePreferences();
    g.nUTurnFlag = prefs ? prefs->GetUTurnValue() : 0;
    if (((a & 0x340) || restrictedLink) && !HasTransportPreference()) g.nUTurnFlag = 1;
    if ((m.nFlags & eMatchLinkOrder) && (m.nFlags & eMatchLinkForward)) g.nUTurnFlag = 1;
    if ((m.nFlags & eMatchLinkBackward) && !(m.nFlags & eMatchLinkOrder)) g.nUTurnFlag = 1;
  }
  // Taken before the fix is snapped, because the offset pushed below needs the received position.
  vec2i p = ToFrame(fix.latitude, fix.longitude);
  if (!transport) {
    // Frame units are 0.00001 degree from the reader's origin, with y growing southwards, hence
    // the reversed subtraction for latitude.
    fix.longitude = (m.ptProjection.x + m_pReader->GetOriginX()) * 0.00001;
    fix.latitude = (m_pReader->GetOriginY() - m.ptProjection.y) * 0.00001;
  }
  PushOffset(vec2i(sel.ptProjection.x - p.x, sel.ptProjection.y - p.y));
  if (m_dRememberedHeading == -1.0) m_dRememberedHeading = m.dHeading;
  const bool M = BothMoving(2.0);
  if (!transport) {
    // T holds once ten seconds have passed since the m_nThreeSatellites stamp, and R when the last
    // output was turning. Only when both hold may the fix keep its own heading. Otherwise a moving
    // fix takes the link's heading and a resting one the remembered heading, which also replaces
    // an emulated heading set just before.
    const bool T = (now - m_nThreeSatellites) / 1000 > 10000;
    const bool R = std::fabs(m_lastOutput.turnRate) >= 3.0f;
    if (fix.locationKind == TQ7::kLocationEmulator || IsFlagSet(eDeadReckoning) || (M && !(T && R)))
      fix.heading = float(m.dHeading);
    if (!M && !(T && R)) fix.heading = float(m_dRememberedHeading);
    // Above 30 km/h a turning fix takes the link's heading even when T and R would have kept its
    // own.
    if (M && m_lastOutput.speed * 3.6 > 30.0 && std::fabs(m_lastOutput.turnRate) > 3.0f)
      fix.heading = float(m.dHeading);
  } else if (AngleDiff(heading, m.dHeading) < 30.0) {
    fix.heading = float(m.dHeading);
  }
  if (transport ? (IsValid(m_previous) && IsValid(m_current)) : M) {
    bool stable = true;
    // The heading is remembered only when it lies within 22.5 of every entry in arrHeadings, so a
    // stop shows the last steady heading rather than one from the middle of a turn.
    for (double h : g.arrHeadings) stable = stable && std::fabs(double(fix.heading) - h) <= 22.5;
    if (stable) {
      g.bHeadingStable = 1;
      m_dRememberedHeading = fix.heading;
    }
  }
  // ReadAddress() leaves text 1 alone, and ReadStreetName() runs only for a good match with a
  // name. Without this the previous street would stay.
  g.arrAddress[1].Empty();
  if (m.nLinkID != -1 && m.nTileID != -1 && !ReadAddress(m)) return false;
  if (good && m.nNameRecord != -1 && m.nLinkID != -1) ReadStreetName(m);
  return true;
}

// Answers from a small cache keyed by admin area and string tile. Missing ids are logged and count
// as success, with the address texts left as they were.
bool CSmoother::ReadAddress(const TLinkMapMatchInfo& m) {
  if (m.nStringTileID == -1 || m.nAdminArea == -1) {
    TQ7_LOG(5, "CSmoother::PostMatchProcess - string tile %d, admin area offset %d", m.nStringTileID, m.nAdminArea);
    return true;
  }
  CGPSInfo& g = m_pEngine->GetProgress();
  // Keys have meaning only within one reader, so a change of reader voids them all.
  if (m_pAddressReader != m_pReader) {
    for (uint32 i = 0; i < kAddressCache; ++i) m_arrAddressAreas[i] = m_arrAddressStringTiles[i] = -1;
    m_pAddressReader = m_pReader;
  }
  int32 found = -1;
  for (uint32 i = 0; i < kAddressCache && found < 0; ++i)
    if (m_arrAddressAreas[i] == m.nAdminArea && m_arrAddressStringTiles[i] == m.nStringTileID) found = int32(i);
  if (found < 0) {
    // A record not read lately takes the oldest entry.
    const uint32 slot = m_nAddressNext;
    CBaseWaypoint& record = m_arrAddressRecords[slot];
    // The keys are voided before the read. If it fails, the half-filled slot cannot be found under
    // its old area, and the slot index does not advance, so the next read uses it again.
    m_arrAddressAreas[slot] = m_arrAddressStringTiles[slot] = -1;
    for (int32 i = 0; i < CBaseWaypoint::kTexts; ++i) record.SetText(i, tq7PWString());
    if (!m_pReader->ReadAdminRecord(m.nAdminArea, uint32(m.nStringTileID), &record, 0x1F)) {
      TQ7_LOG(5, "CSmoother::PostMatchProcess: ReadAdminRecord(%i) failed! ", m.nAdminArea);
      return false;
    }
    m_arrAddressAreas[slot] = m.nAdminArea;
    m_arrAddressStringTiles[slot] = m.nStringTileID;
    m_nAddressNext = (slot + 1) % kAddressCache;
    found = int32(slot);
  }
  // (Text 1, the street, is the link's own.)
  const CBaseWaypoint& record = m_arrAddressRecords[found];
  for (int32 i = 0; i < CBaseWaypoint::kTexts; ++i)
    if (i != 1) g.arrAddress[i] = record.GetText(i);
  return true;
}

void CSmoother::ReadStreetName(TLinkMapMatchInfo& m) {
  tq7PWString& name = m_pEngine->GetProgress().arrAddress[1];
  // The tile fills the upper 32 bits and the link the lower: tile 2, link 5 gives 0x200000005. The
  // unsigned casts keep a negative link from spilling into the tile half. The caller excludes link
  // -1, so no key equals the empty mark -1.
  const int64 key = int64(uint64(uint32(m.nTileID)) << 32 | uint32(m.nLinkID));
  // The names of the links driven last are kept: a link's name is read
  // once while it stays among them.
  if (m_pReader != m_pStreetReader) {
    for (int64& k : m_arrStreetKeys) k = -1;
    m_pStreetReader = m_pReader;
  }
  for (uint32 i = 0; i < kStreetCache; ++i)
    if (m_arrStreetKeys[i] == key) {
      name = m_arrStreets[i];
      return;
    }
  CReadingBuffers* buffers = m_pReader->GetReadingBuffers();
  TLinkAllData* link = buffers ? buffers->GetLinkBuffer() : nullptr;
  if (!link) return;
  uint32 size = 0;
  // the name (a slave's from its master) and its text
  const uint16 flags = kRLT_NAME | kRLT_TEXTS;
  if (m_pReader->ReadLinkDraw(nullptr, uint32(m.nLinkID), link, nullptr, size, flags, uint32(m.nTileID)) != 0) return;
  name = link->wszName;
  if (name.GetLength() > 1023) name.SetLength(1023);
  const int32 start = CHelperFunctions::_ProcessLinkName(name, m_pReader, m.nRoadClass, key, m.nAttributes,
                                                         link->wszCountryISO3, &m.roadInfo);
  // With road info extracted, start says how much of the name remains: negative removes it all, 0
  // keeps it, and a positive value cuts that many characters from the front.
  if (!m.roadInfo.empty()) {
    if (start < 0)
      name.Empty();
    else if (start >= 1)
      name.Delete(0, uint32(start));
  }
  // The name is stored after cutting, so a hit needs no further processing.
  m_arrStreets[m_nStreetNext] = name;
  m_arrStreetKeys[m_nStreetNext] = key;
  m_nStreetNext = (m_nStreetNext + 1) % kStreetCache;
}

// Without a match the address is reduced to the name of one admin area. If none is found, or its
// level is out of range, the address stays empty.
void CSmoother::HandleNoMatch(const TGpsPositionEx& fix) {
  if (!m_pEngine || !m_pReader || !m_pReader->IsAttached()) return;
  CGPSInfo& g = m_pEngine->GetProgress();
  g.ClearAddress();
  const vec2i at = m_pReader->ToMap(ToFrame(fix.latitude, fix.longitude));
  // The nearest area of the fix (the search is never cancelled).
  TAdminData admin;
  admin.name[0] = 0;
  admin.level = 0;
  uint32 index = 0;
  const volatile bool never = false;
  if (!m_pReader->FindNearestAdmin(at, &admin, index, never, false) || admin.name[0] == 0) return;
  // The address text that takes the name of an area of each level.
  static const int32 kTextOfLevel[kADM_LEVELS] = {17, 15, 14, 2, 13};
  if (admin.level < uint32(kADM_LEVELS)) g.arrAddress[kTextOfLevel[admin.level]] = admin.name;
}

// Checks whether a match on the route can be trusted, and rematches if not, before placing it on
// the spline. Matches from the network pass through untouched.
bool CSmoother::ProcessSplinedRoute(int32 best, const TGpsPositionEx& fix, double heading) {
  if (!IsFlagSet(eRouteSegments)) return true;
  CGPSInfo& g = m_pEngine->GetProgress();
  // True only when four costs are stored and each reaches the limit, so a single bad fix does not
  // leave the route.
  bool allKnownOver = g.nMatchCosts >= 4;
  for (int32 c : g.arrMatchCosts) allKnownOver = allKnownOver && c != TQ7INT_MAX && c >= m_nCostLimit;
  if (best == TQ7INT_MAX || (best > m_nCostLimit && IsMovingReliably() && allKnownOver)) {
    g.ClearHeadings();
    // Match() searches again only if its search point is unset or far away, so the point is
    // dropped before each nested call.
    ForgetMatchedPoint();
    m_nFlags &= ~uint32(eRouteSegments);
    // Copied because the nested Match() overwrites g.match; m2 below is a reference and sees the
    // new result.
    m_fallbackMatch = g.match;
    const TLinkMapMatchInfo& m1 = m_fallbackMatch;
    Match(fix, heading, 1);
    const TLinkMapMatchInfo& m2 = g.match;
    // The network search landing on the same link, within two shape segments, confirms the route.
    // It is then matched again in mode 2 under a relaxed cost limit. Any other result stands as
    // the match, and the processor is reset.
    if (m2.SameLink(m1) && std::abs(int32(m2.nShapeSeg) - int32(m1.nShapeSeg)) <= 2) {
      ForgetMatchedPoint();
      m_nFlags &= ~uint32(eRouteSegments);
      if (m_processor.HasState(8)) m_processor.Reset(1);
      Match(fix, heading, 2);
      m_nFlags |= eRelaxedLimit;
      m_nCostLimit = IsFlagSet(eTransportMode) ? 120 : 60;
    } else {
      m_processor.Reset(1);
      return true;
    }
  }
  if (IsFlagSet(eTransportMode)) {
    m_processor.InvalidateSpline();
    return true;
  }
  if (!m_processor.UpdateSpline(g.match)) {
    TQ7_LOG(5, "Match() - UpdateSpline failed!");
    return false;
  }
  double ox = m_pReader->GetOriginX(), oy = m_pReader->GetOriginY();
  // The fix is converted to frame units in doubles, so the fractions that whole units would lose
  // reach the spline.
  if (!m_processor.MatchOnSpline(g.match, vec2d(fix.longitude * 100000.0 - ox, oy - fix.latitude * 100000.0))) {
    TQ7_LOG(5, "Match() - MatchOnSpline failed!");
    return false;
  }
  return true;
}

// Shortens the route at the high-index end, keeping three links beyond the matched one. Dead
// reckoning, a guidance state other than 7, a frozen next turn or a match without a valid path
// index leave it as it is.
bool CSmoother::DeleteBehindStreets() {
  if (!m_pEngine || !m_pRouting || !m_pRouting->IsRouteAvailable(true)) return true;
  CPathLinkArray& links = m_pRouting->GetPathLinkArray();
  if (links.empty() || IsFlagSet(eDeadReckoning)) return true;
  const CGPSInfo& g = m_pEngine->GetProgress();
  int32 j = g.match.nPathLinkID;
  int32 count = int32(links.size());
  if (j == TQ7INT_MAX || g.nGuidanceState != 7 || g.bNextTurnFrozen || j < 0 || j >= count) return true;
  // With 20 links and the match at index 10, r is 9: six links go, and indices 0 to 13 remain.
  int32 r = count - 1 - j;
  if (r <= 3) return true;
  for (int32 i = 0; i < r - 3; ++i) m_pRouting->RemoveLastPathLink();
  TQ7_LOG(5, "CSmoother::DeleteBehindStreets() - %d links", r - 3);
  CPathSegmentArray& segments = m_pRouting->GetPathSegmentArray();
  int32 S = int32(segments.size());
  int32 last = int32(links.size()) - 1;
  int32 k = 0;
  // Finds the highest segment whose link index lies past the new end of the link array. 0 means
  // that none does.
  if (S >= 2)
    for (int32 i = 1; i < S; ++i)
      if (segments[uint32(i)].m_nLinkArrayID > last) k = i;
  m_pRouting->DropPassedSegments(k);
  return true;
}
