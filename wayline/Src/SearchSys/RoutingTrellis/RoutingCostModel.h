// What a link costs the Trellis search (sixteenths of a second, or metres in
// distance mode) with speeds, traffic and user roadblocks, the one-way,
// access and ferry answers, and the evaluation of a link's restriction
// entries for the vehicle class and the time the vehicle passes.
#pragma once
#include "Platform/TQ7Time.h"
#include "Platform/TQ7Types.h"
#include "SearchSys/inc/Common/LinkRecords.h"
#include "SearchSys/inc/Common/RouteEstimates.h"

struct TRoutePreferences;
class ITrafficHelper;
class IUserRoadblocks;

enum : uint32 { kTrellisImpassable = 0x7FFFFF };

class CRoutingRestrictions {
 public:
  enum { kVehiclePedestrian = 2 };
  // Vehicle type, route type (1 shortest), departure time (0: now) and the
  // leg's crow-fly distance in metres.
  void Init(uint32 vehicleType, uint32 routeType, int64 departureTime, uint32 crowFlyMetres);
  void SetElapsedCost(bool forward, uint32 cost) {
    m_bForward = forward ? 1 : 0;
    (forward ? m_nForwardCost : m_nBackwardCost) = cost;
  }
  // Distance mode: the speeds of the links costed so far in a direction.
  void AddSpeed(bool forward, uint32 kmh) {
    m_arrSpeedSum[forward ? 1 : 0] += kmh;
    ++m_arrSpeedCount[forward ? 1 : 0];
  }
  // Entry pairs on the same target in opposite roles become penalties.
  void PairOpposite(TLinkRoutingData& link) const;
  // Whether the entry applies to leaving (or entering) onto the target edge;
  // a multi-link entry looks k + 1 edges back along the parent chain (in the
  // search direction `forward`) or along the trace.
  bool Matches(const TRestrictionEntry& e, uint32 targetTile, uint32 targetWord, bool leaving, const SSetlEdge* parent,
               bool forward, const SSetlEdge* const* trace, uint32 traceLength, bool includeInfo) const;
  bool IsActive(const TRestrictionEntry& e) const;
  bool IsTimeWindowActive(const TRestrictionEntry& e) const;
  bool HasAccessRestriction(const TLinkRoutingData& link) const;
  uint8 GetOneWay(const TLinkRoutingData& link) const;
  void NoteMultiLink(uint32 length) {
    if (length > m_nLongestMultiLink) m_nLongestMultiLink = length;
  }
  uint32 GetLongestMultiLink() const { return m_nLongestMultiLink; }
  uint32 GetClassMask() const { return m_nClassMask; }
  // The passing time of the current direction as calendar fields.
  void GetPassingTime(TQ7SystemTime& out) const;

 private:
  int64 m_nDeparture = 0;  // microseconds (tq7PTime)
  uint32 m_nForwardCost = 0;
  uint32 m_nBackwardCost = 0;
  uint8 m_bDistanceMode = 0;
  uint8 m_bForward = 1;
  uint64 m_arrSpeedSum[2] = {0, 0};
  uint32 m_arrSpeedCount[2] = {0, 0};
  uint32 m_nCrowFly = 0;
  uint32 m_nVehicleType = 0;
  uint32 m_nClassMask = 0x4;
  uint32 m_nLongestMultiLink = 0;
};

class CRoutingCostModel {
 public:
  struct TAccess {
    bool lacksAccess = false, restricted = false, avoided = false;
    bool Any() const { return lacksAccess || restricted || avoided; }
  };
  // Preferences (the bound options give vehicle, route type and avoids),
  // the traffic helper and roadblocks (either may be null), the map's
  // format version and the search's restriction evaluator.
  void Init(const TRoutePreferences* prefs, uint32 vehicleType, uint32 routeType, ITrafficHelper* traffic,
            IUserRoadblocks* roadblocks, uint16 formatVersion, CRoutingRestrictions* restrictions);
  uint32 GetSpeed(const TLinkRoutingData& link, bool along) const;
  // A waypoint's own link is costed without the user roadblocks
  // (`blockable` false): a block over the link the vehicle is on must not
  // leave the search without a start, the route leaves the block instead.
  uint32 GetLinkCost(const TLinkRoutingData& link, bool along, int32& trafficSpeed, bool forward,
                     bool blockable = true) const;
  uint32 GetTrafficTransitionPenalty(int32 parentTraffic, int32 trafficSpeed, bool forward, bool flag) const;
  // The traffic speed of a link (-1 without helper or data).
  int32 GetTrafficSpeed(const TLinkRoutingData& link, bool along, int32 trafficByte) const;
  uint32 GetQueueTurnCost(bool forward, const TConnectedLink& c) const;
  uint32 GetSettleTurnCost(bool forward, const TConnectedLink* c, bool parentFerry, bool thisFerry) const;
  uint32 GetFerryPenalty(bool forward, bool previousFerry, bool thisFerry) const;
  TAccess GetAccessFlags(const TLinkRoutingData& link) const;
  bool IsWrongWay(bool forward, const TLinkRoutingData& link, bool enteredAlong) const;
  void GetExpandSides(bool forward, const TLinkRoutingData& link, bool& startSide, bool& endSide) const;
  bool IsDistanceMode() const { return m_bDistanceMode != 0; }
  bool HasTraffic() const { return m_pTraffic != nullptr; }
  uint32 GetVehicleType() const { return m_nVehicleType; }
  bool AvoidsMotorways() const { return (m_nAvoidMask & 0x0200) != 0; }

  static bool IsFerry(const TLinkRoutingData& link) { return (link.wAttributes & 0xE000) == 0xA000; }
  static uint32 ClassSpeed(uint32 speedClass);

 private:
  ITrafficHelper* m_pTraffic = nullptr;
  IUserRoadblocks* m_pRoadblocks = nullptr;
  CRoutingRestrictions* m_pRestrictions = nullptr;
  uint8 m_bExplicitSpeeds = 1;
  uint32 m_nAccessMask = 0x0020;
  uint32 m_nThroughMask = 0x0080;
  uint32 m_nAvoidMask = 0;
  uint32 m_nAvoidedClasses = 0;
  uint32 m_arrAvoidedClasses[4] = {0, 0, 0, 0};
  uint8 m_bDistanceMode = 0;
  uint8 m_bIgnoreOneWay = 0;
  uint32 m_nVehicleType = 0;
  uint32 m_nPedestrianSpeed = 5;
};
