/*
 * Prices links and turns for a route search that can run forward from the start or backward from
 * the destination, and decides which road restrictions hold for the vehicle at the estimated time
 * of passing. In time mode costs are sixteenths of a second; in distance mode they are link
 * lengths. The cost model asks the restrictions object for access and one-way rules and, in
 * distance mode, feeds it link speeds. From those speeds and the running costs the restrictions
 * object estimates the clock time against which timed entries are tested. Both Init methods must
 * run first, with the same vehicle and route type, or the two would read costs in different units.
 */
#include "SearchSys/RoutingTrellis/RoutingCostModel.h"

#include "SearchSys/inc/Common/RoutePreferences.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/RoutingServices.h"

namespace {
// Speeds in km/h by speed class, for links that carry a class instead of explicit speeds.
const uint32 kClassSpeeds[12] = {110, 90, 80, 60, 40, 30, 20, 8, 5, 5, 20, 30};
// In sixteenths of a second: 900 x 16 = 14400.
const uint32 kFerryBoarding = 14400;  // 900 s

bool IsPedestrianType(uint32 vehicle) { return vehicle == 2 || vehicle == 3; }
}  // namespace

// ---- restrictions -------------------------------------------------------------------

void CRoutingRestrictions::Init(uint32 vehicleType, uint32 routeType, int64 departureTime, uint32 crowFlyMetres) {
  m_nVehicleType = vehicleType;
  // An entry applies to this vehicle when its flags contain this bit.
  m_nClassMask = IsPedestrianType(vehicleType) ? 0x1 : vehicleType == 1 ? 0x8 : 0x4;
  // Must stay the same rule as in CRoutingCostModel::Init, since GetPassingTime interprets the
  // costs by it.
  m_bDistanceMode = (IsPedestrianType(vehicleType) || routeType == 1) ? 1 : 0;
  // A departure of zero means now, in local time.
  if (departureTime) {
    m_nDeparture = departureTime;
  } else {
    tq7PTime now;
    now.SetNowLocal();
    m_nDeparture = now.GetValue();
  }
  m_nCrowFly = crowFlyMetres;
  m_nForwardCost = m_nBackwardCost = 0;
  m_arrSpeedSum[0] = m_arrSpeedSum[1] = 0;
  m_arrSpeedCount[0] = m_arrSpeedCount[1] = 0;
  m_nLongestMultiLink = 0;
}

void CRoutingRestrictions::PairOpposite(TLinkRoutingData& link) const {
  const uint32 n = link.arrRestrictions.size();
  if (n < 2) return;
  for (uint32 i = 0; i < n; ++i) {
    TRestrictionEntry& a = link.arrRestrictions[i];
    for (uint32 j = i + 1; j < n; ++j) {
      // Tested inside the loop so that an entry stops searching once it is paired, whether by an
      // earlier entry or in this pass.
      if (a.wFlags & eRestrPenalty) break;
      TRestrictionEntry& b = link.arrRestrictions[j];
      if (a.dwWord0 != b.dwWord0 || a.dwWord1 != b.dwWord1) continue;
      // Both bits must differ: 0x0010 and 0x0020 give 0x0030 and pair up, while 0x0010 and 0x0030
      // give 0x0020 and do not.
      if (((a.wFlags ^ b.wFlags) & 0x0030) != 0x0030) continue;
      a.wFlags |= eRestrPenalty;
      b.wFlags |= eRestrPenalty;
    }
  }
}

bool CRoutingRestrictions::Matches(const TRestrictionEntry& e, uint32 targetTile, uint32 targetWord, bool leaving,
                                   const SSetlEdge* parent, bool forward, const SSetlEdge* const* trace,
                                   uint32 traceLength, bool includeInfo) const {
  // These two kinds are handled by HasAccessRestriction and GetOneWay, not as turns.
  if (e.wFlags & (eRestrAccess | eRestrOneWay)) return false;
  if ((e.wFlags & eRestrInfoOnly) && !includeInfo) return false;
  // Bit 31 of the link word is left out of the comparison.
  if ((e.dwWord0 & 0x7FFFFFFFu) != (targetWord & 0x7FFFFFFFu) || e.dwWord1 != targetTile) return false;
  if (!(e.wFlags & (leaving ? eRestrLeaving : eRestrEntering))) return false;
  if (!(e.wFlags & eRestrMultiLink)) return true;
  // The bits from 12 up say how far back the first link of a multi-link restriction lies. With a
  // trace this is a direct index.
  const uint32 k = uint32(e.wFlags >> 12);
  const SSetlEdge* at = nullptr;
  if (trace) {
    if (k >= traceLength) return false;
    at = trace[k];
  } else {
    // The parent is one step back; k + 1 steps back is the first link.
    at = parent;
    // With k = 1 this takes two steps, from the parent to its predecessor and on to the one
    // before.
    for (uint32 step = 0; at && step < k + 1; ++step) {
      TEdgeLink p = kEdgeNone;
      uint32 cost = 0;
      // The link value is either a marker or an edge address, so both markers must be ruled out
      // before the cast. A chain that ends early cannot match.
      if (!at->GetState(forward ? 1 : 0, p, cost) || p == kEdgeRoot || p == kEdgeNone) return false;
      at = reinterpret_cast<const SSetlEdge*>(p);
    }
  }
  return at && (at->nLink & 0x7FFFFFFFu) == e.dwWord2 && at->nTileId == e.dwWord3;
}

void CRoutingRestrictions::GetPassingTime(TQ7SystemTime& out) const {
  const bool fwd = m_bForward != 0;
  auto seconds = [this](bool f, uint32 cost) -> double {
    if (!m_bDistanceMode) return cost / 16.0;
    const uint32 n = m_arrSpeedCount[f ? 1 : 0];
    // In distance mode the cost is a length, so time comes from the average speed seen in that
    // direction, or 50 km/h before any sample: 1000 m gives 72 s.
    const double avg = n ? double(m_arrSpeedSum[f ? 1 : 0]) / n : 50.0;
    return double(TQ7RoundHalfAway(cost / (avg / 3.6)));
  };
  double elapsed = 0;
  if (fwd) {
    elapsed = seconds(true, m_nForwardCost);
  } else {
    // A backward search knows only the cost to the destination, so the whole trip is estimated
    // from the straight-line distance at about 50 km/h (distance mode) or 70 km/h. For 70 km that
    // is 3600 s; a backward cost of 9600, or 600 s, puts the link 3000 s after departure.
    const double trip = double(TQ7RoundHalfAway(m_nCrowFly / (m_bDistanceMode ? 13.889 : 19.444)));
    elapsed = trip - seconds(false, m_nBackwardCost);
  }
  tq7PTime when;
  // Time values count microseconds; fractions of a second are dropped.
  when.SetValue(m_nDeparture + int64(elapsed) * 1000000);
  when.ToSystemTime(out);
}

bool CRoutingRestrictions::IsTimeWindowActive(const TRestrictionEntry& e) const {
  TQ7SystemTime t;
  GetPassingTime(t);
  // One window that holds is enough, and a timed entry without windows is inactive.
  for (uint8 i = 0; i < e.nWindows && i < kLINK_MAX_WINDOWS; ++i)
    if (TQ7TimeWindowHolds(e.arrWindows[i], t, nullptr)) return true;
  return false;
}

bool CRoutingRestrictions::IsActive(const TRestrictionEntry& e) const {
  if ((e.wFlags & eRestrTimed) && !IsTimeWindowActive(e)) return false;
  return (e.wFlags & m_nClassMask) != 0;
}

bool CRoutingRestrictions::HasAccessRestriction(const TLinkRoutingData& link) const {
  for (const TRestrictionEntry& e : link.arrRestrictions) {
    if (!(e.wFlags & eRestrAccess) || !(e.wFlags & m_nClassMask)) continue;
    if ((e.wFlags & eRestrTimed) && !IsTimeWindowActive(e)) continue;
    // An entry with none of these three bits set does not restrict access, and the search goes on.
    if (e.dwWord0 & 7) return true;
  }
  return false;
}

uint8 CRoutingRestrictions::GetOneWay(const TLinkRoutingData& link) const {
  // The first entry that applies decides, even over the link's own attribute, so entry order
  // matters. IsWrongWay reads 1 as digitised direction only and 2 as the reverse.
  for (const TRestrictionEntry& e : link.arrRestrictions) {
    if (!(e.wFlags & eRestrOneWay) || !(e.wFlags & m_nClassMask)) continue;
    if ((e.wFlags & eRestrTimed) && !IsTimeWindowActive(e)) continue;
    return uint8(e.dwWord0 & 0xFFFF);
  }
  return uint8(link.wAttributes & 3);
}

// ---- cost model ---------------------------------------------------------------------

uint32 CRoutingCostModel::ClassSpeed(uint32 speedClass) { return speedClass < 12 ? kClassSpeeds[speedClass] : 60; }

void CRoutingCostModel::Init(const TRoutePreferences* prefs, uint32 vehicleType, uint32 routeType,
                             ITrafficHelper* traffic, IUserRoadblocks* roadblocks, uint16 formatVersion,
                             CRoutingRestrictions* restrictions) {
  const tq7Api::IRoutePreferences* o = prefs ? prefs->pOptions : nullptr;
  m_nVehicleType = vehicleType;
  m_bDistanceMode = (IsPedestrianType(vehicleType) || routeType == 1) ? 1 : 0;
  m_bIgnoreOneWay = IsPedestrianType(vehicleType) ? 1 : 0;
  // A null helper switches off all traffic steps below, so the conditions are tested just here.
  m_pTraffic = (!m_bDistanceMode && vehicleType <= 1 && o && o->GetUseTraffic()) ? traffic : nullptr;
  m_pRoadblocks = roadblocks;
  m_pRestrictions = restrictions;
  // Holds from format 364 on (364 / 4 = 91). Below that, nSpeedAlong is a class index for both
  // directions.
  m_bExplicitSpeeds = formatVersion / 4 >= 91 ? 1 : 0;
  m_nAccessMask = IsPedestrianType(vehicleType) ? 0x0008 : vehicleType == 1 ? 0x0040 : 0x0020;
  // Zero turns off the through-traffic test in GetAccessFlags.
  m_nThroughMask = vehicleType <= 1 ? 0x0080 : 0;
  m_nAvoidMask = (o && o->GetAvoidMotorways() ? 0x0200 : 0) | (o && o->GetAvoidTollRoads() ? 0x0400 : 0);
  m_nAvoidedClasses = 0;
  if (o && o->GetAvoidFerries()) {
    m_arrAvoidedClasses[m_nAvoidedClasses++] = 10;
    m_arrAvoidedClasses[m_nAvoidedClasses++] = 11;
  }
  m_nPedestrianSpeed = prefs ? uint32(prefs->GetSpeed(TRoutePreferences::kWalkingSpeed)) : 5;
}

uint32 CRoutingCostModel::GetSpeed(const TLinkRoutingData& link, bool along) const {
  if (m_nVehicleType == 2 && !IsFerry(link)) return m_nPedestrianSpeed;
  // A link closed to the vehicle is priced at walking speed rather than refused; GetAccessFlags
  // reports the missing access.
  if (!(link.wAttributes & m_nAccessMask)) return m_nPedestrianSpeed;
  if (m_bExplicitSpeeds) return along ? link.nSpeedAlong : link.nSpeedAgainst;
  return ClassSpeed(link.nSpeedAlong);
}

int32 CRoutingCostModel::GetTrafficSpeed(const TLinkRoutingData& link, bool along, int32 trafficByte) const {
  // -1 means no traffic speed is known; GetLinkCost treats 0 as closed.
  if (!m_pTraffic) return -1;
  // Group 1: the routing area the route calculation set.
  return m_pTraffic->GetSpeed(link.dwRequestedWord, link.nTileId, along, uint8(trafficByte), 1);
}

uint32 CRoutingCostModel::GetLinkCost(const TLinkRoutingData& link, bool along, int32& trafficSpeed, bool forward,
                                      bool blockable) const {
  trafficSpeed = -1;
  const uint32 v = GetSpeed(link, along);
  const bool blocked = blockable && m_pRoadblocks && m_pRoadblocks->IsBlocked(link.dwRequestedWord, link.nTileId, along);
  if (m_bDistanceMode) {
    // These samples feed the average in GetPassingTime; a zero speed counts as 50 so that it does
    // not drag the average down.
    if (m_pRestrictions) m_pRestrictions->AddSpeed(forward, v == 0 ? 50 : v);
    if (blocked)
      return link.nTraffic == 255 ? uint32(kTrellisImpassable) : uint32(m_pRoadblocks->GetBlockedCost(1));
    return uint32(link.nLength);
  }
  if (v == 0) return kTrellisImpassable;
  if (blocked)
    return link.nTraffic == 255 ? uint32(kTrellisImpassable) : uint32(m_pRoadblocks->GetBlockedCost(0)) * 16u;
  uint32 speed = v;
  if (m_pTraffic) {
    const int32 t = GetTrafficSpeed(link, along, link.nTraffic);
    trafficSpeed = t;
    if (t == 0) return kTrellisImpassable;
    // Traffic can slow a link but not raise it above its normal speed.
    if (t != -1 && uint32(t) < v) speed = uint32(t);
  }
  // 100 m at 50 km/h gives 1600 / 13.89 = 115, about 7.2 s.
  const int32 sixteenths = int32(link.nLength * 16);
  return uint32(double(sixteenths) / (double(speed) / 3.6));
}

uint32 CRoutingCostModel::GetTrafficTransitionPenalty(int32 parentTraffic, int32 trafficSpeed, bool forward,
                                                      bool flag) const {
  if (!m_pTraffic) return 0;
  // Charges the step from a link without traffic data onto one with it. Backward, the parent is
  // driven after this link, so the roles swap. The charge is 10 s, or 20 s with flag.
  if (forward ? !(trafficSpeed >= 1 && parentTraffic == -1) : !(trafficSpeed == -1 && parentTraffic >= 1)) return 0;
  return flag ? 320 : 160;
}

uint32 CRoutingCostModel::GetQueueTurnCost(bool forward, const TConnectedLink& c) const {
  // Forward turn time is charged here and backward turn time in GetSettleTurnCost, so each search
  // counts it in one place.
  if (m_bDistanceMode || !forward) return 0;
  return uint32(c.nTurnTime) * 16;
}

uint32 CRoutingCostModel::GetSettleTurnCost(bool forward, const TConnectedLink* c, bool parentFerry,
                                            bool thisFerry) const {
  if (m_bDistanceMode) return 0;
  uint32 cost = GetFerryPenalty(forward, parentFerry, thisFerry);
  if (!forward && c) cost += uint32(c->nTurnTime) * 16;
  return cost;
}

uint32 CRoutingCostModel::GetFerryPenalty(bool forward, bool previousFerry, bool thisFerry) const {
  // Forward: from a road onto the ferry; backward: the parent is driven next.
  const bool boarding = forward ? (!previousFerry && thisFerry) : (!thisFerry && previousFerry);
  return boarding ? kFerryBoarding : 0;
}

CRoutingCostModel::TAccess CRoutingCostModel::GetAccessFlags(const TLinkRoutingData& link) const {
  TAccess a;
  a.lacksAccess = (link.wAttributes & m_nAccessMask) != m_nAccessMask;
  // A missing through bit is enough to mark the link restricted; the entries are consulted only
  // otherwise.
  if (m_nThroughMask && (link.wAttributes & m_nThroughMask) != m_nThroughMask) {
    a.restricted = true;
  } else {
    a.restricted = m_pRestrictions && m_pRestrictions->HasAccessRestriction(link);
  }
  const uint32 cls = uint32(link.wAttributes >> 12);
  a.avoided = (link.wAttributes & m_nAvoidMask) != 0;
  for (uint32 i = 0; i < m_nAvoidedClasses; ++i) a.avoided = a.avoided || m_arrAvoidedClasses[i] == cls;
  return a;
}

bool CRoutingCostModel::IsWrongWay(bool forward, const TLinkRoutingData& link, bool enteredAlong) const {
  if (m_bIgnoreOneWay) return false;
  const uint8 w = m_pRestrictions ? m_pRestrictions->GetOneWay(link) : uint8(link.wAttributes & 3);
  // A backward search enters a link against the driving direction, so the flag is flipped.
  // Entering along a link with value 1 is right going forward and wrong going backward.
  const bool digitised = enteredAlong == forward;
  if (w == 1) return !digitised;
  if (w == 2) return digitised;
  return false;
}

void CRoutingCostModel::GetExpandSides(bool forward, const TLinkRoutingData& link, bool& startSide,
                                       bool& endSide) const {
  startSide = endSide = true;
  if (m_bIgnoreOneWay) return;
  const uint8 w = m_pRestrictions ? m_pRestrictions->GetOneWay(link) : uint8(link.wAttributes & 3);
  // Forward on a reverse one-way, or backward on a digitised one, the search can continue only
  // past the start node. The other one-way cases use the end node, and other values leave both
  // open.
  if ((forward && w == 2) || (!forward && w == 1)) {
    endSide = false;
  } else if (w == 1 || w == 2) {
    startSide = false;
  }
}
