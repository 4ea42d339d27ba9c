// The Trellis route search: a bidirectional Dijkstra search over directed
// link traversals (edges) with an estimate, the level control, a meeting
// collector and the stop rule; the meeting edges become edge lists of the
// best route and of alternatives. Helpers of the link-labelling searches
// (CdmChains) see it through the relax operation and the extension store.
#pragma once
#include "Platform/stl/deque.h"
#include "Platform/stl/vector.h"
#include "Engine/Utils/RoutingDjkAlternativeGen.h"
#include "SearchSys/RoutingTrellis/RoutingCostModel.h"
#include "SearchSys/RoutingTrellis/RoutingDjkMeetCollector.h"
#include "SearchSys/RoutingTrellis/RoutingLevelSwitch.h"
#include "SearchSys/RoutingTrellis/RoutingUFUtil.h"
#include "SearchSys/RoutingTrellis/RutHashTable.h"
#include "SearchSys/RoutingTrellis/SearchEdges.h"
#include "SearchSys/inc/Common/CdmChains.h"
#include "SearchSys/inc/Common/RouteEstimates.h"

class IRoadNetworkReader;
class ITrafficHelper;
class IUserRoadblocks;
class TWayPoint;
struct TRoutePreferences;
struct TRoutingInfo;
struct TRoutingProgress;

// One step of a route's edge list, in driving order.
struct SPathEdgeInf {
  uint32 nTileId = 0;
  uint32 nLink = 0;  // bit 31: driven in the digitised direction
  uint32 nCostStep = 0;
};

class CRoutingDijkstra {
 public:
  enum : uint32 {
    kNone = 0xFFFFFFFFu,
    kUTurnCost = 4800,
    kUTurnSeconds = 20,
    kPenaltyCost = 2880,
    kMaxPendingChains = 1024
  };
  struct TSetup {
    const TWayPoint* start = nullptr;
    const TWayPoint* destination = nullptr;
    const TRoutePreferences* prefs = nullptr;
    uint32 vehicleType = 0;
    uint32 routeType = 0;
    TRoutingInfo* info = nullptr;
    ITrafficHelper* traffic = nullptr;
    IUserRoadblocks* roadblocks = nullptr;
    int64 departureTime = 0;  // tq7PTime value, 0: now
    IRoadNetworkReader* reader = nullptr;
    int32 leg = 0;
    TRoutingProgress* progress = nullptr;
    uint32 alternatives = 1;
    bool missingTileFails = false;
    // The settled-edge table to search in (its slots kept from the owner's
    // earlier searches); null: one of the search's own.
    CRutHashTable* table = nullptr;
  };

  CRoutingDijkstra() {}
  virtual ~CRoutingDijkstra() {}
  CRoutingDijkstra(const CRoutingDijkstra&) = delete;
  CRoutingDijkstra& operator=(const CRoutingDijkstra&) = delete;

  // Checks the transition (layer, turn restrictions of its from-link's
  // record), prices the to-link from the from edge and queues it: the way in
  // of the conditional-manoeuvre chains. False when refused.
  virtual bool Relax(int32 direction, const SEdgeTransition& t, uint32 extraCost);
  // Extended edge records; nothing is freed before the search ends.
  tq7std::deque<SSetlEdgeExt>& GetExtPool() { return m_extPool; }

  bool Init(const TSetup& setup);
  // True when a best meeting edge exists; the reason of a failure is in
  // the routing info's nError.
  bool ComputeRoute();
  // The edge list of the best route (best) or of the next acceptable
  // alternative; false when there is none.
  bool GetRouteEdges(bool best, tq7std::deque<SPathEdgeInf>& out);
  // Marks the route of the meeting edge given last as handed out.
  void MarkRouteUsed();
  // How much an alternative of a route of this length must differ.
  uint32 GetDiffThreshold(uint32 routeLength) const { return m_AltGen.GetDiffThreshold(routeLength); }

  // What a finished search leaves for inspection.
  uint32 GetSettledCount() const { return m_Levels.GetSettleCount(); }
  uint32 GetBestTotal() const { return m_Meet.GetBestTotal(); }
  uint32 GetRejectedCount() const { return m_nRejected; }
  // Upper-level links queued by climbing from their components.
  uint32 GetUFClimbs() const { return m_nUFClimbs; }
  uint32 GetCandidateCount() const { return m_Meet.GetCandidates().size(); }
  const CRutHashTable& GetTable() const { return *m_pTable; }
  CRutHashTable& GetTable() { return *m_pTable; }
  const CRoutingLevelSwitch& GetLevels() const { return m_Levels; }
  const CRoutingCostModel& GetCostModel() const { return m_Cost; }
  CRoutingRestrictions& GetRestrictions() { return m_Restrictions; }
  uint32 GetPeakQueue() const { return m_nPeakQueue; }
  const CRoutingDjkAlternativeGen& GetAlternatives() const { return m_AltGen; }
  const CRoutingDjkMeetCollector& GetMeetCollector() const { return m_Meet; }
  // The meeting edge of the route handed out last (null when none).
  const SSetlEdge* GetLastRouteEdge() const { return m_pLastGiven; }
  uint32 GetLinkCostCutoff() const { return m_nLinkCostCutoff; }
  const TLinkRoutingData& GetCurLinkData() const { return m_Link; }

  // Queue primitives (a binary min-heap, root 0, children 2i and 2i + 1).
  static bool HeapPush(tq7std::vector<SQueuedEdge>& q, const SQueuedEdge& e);
  static SQueuedEdge HeapPop(tq7std::vector<SQueuedEdge>& q);

 private:
  bool Fail(uint32 code);
  bool InitMembers();
  bool InsertInitialEdges();
  bool CheckSameLinkWaypoints();
  bool ReadWaypointLink(const TWayPoint& wp, uint16& flags);
  bool InsertInitialEdge(bool forward, const TWayPoint& wp, bool along, uint16 flags);
  void QueueWaypoint(bool forward, const TWayPoint& wp, uint8 dir, uint16 flags);
  bool DoDijkstra();
  bool DoDijkstra_SettleLink(bool forward, const SQueuedEdge& q, SSetlEdge*& settled);
  bool DoDijkstra_SettleLink_CreateSetlEdge(bool forward, const SQueuedEdge& q, SSetlEdge*& entry, uint32 cost);
  void DoDijkstra_ExpandLink(bool forward, const SQueuedEdge& q, SSetlEdge* entry, bool enteredAlong, uint16 flags,
                             uint32 settleTurn);
  // Queues the link n connected to the settled edge's link `from` (its
  // record; the current link for the search's own expansion).
  bool DoDijkstra_QueueLink(bool forward, const TLinkRoutingData& from, SSetlEdge* entry, uint16 flags,
                            const TConnectedLink& n, bool atStart, uint32 extra);
  // The climb from the current link onto its UF link (the UF link of the
  // next coarser level for a UF link).
  bool DoDijkstra_QueueUFLink(bool forward, const SQueuedEdge& q, bool enteredAlong, uint32 extra);
  bool DoDijkstra_CheckTurnRestrictions(bool forward, const TLinkRoutingData& from, SSetlEdge* entry, uint16 flags,
                                        const TConnectedLink& n, uint32& extra);
  // A chain met by a refused or penalised transition; recorded at once, or
  // after the chain work under way (whose reads it would overwrite).
  void AddChain(int32 direction, const TRestrictionEntry& e, const SEdgeTransition& t);
  void RunPendingChains();
  bool Push(bool forward, const SQueuedEdge& e);
  void ReportProgress(uint32 cost);
  bool ReadLink(uint32 tile, uint32 word, TLinkRoutingData& out) const;
  bool Compose(SSetlEdge* meet, tq7std::deque<SPathEdgeInf>& out);

  bool IsPedestrian() const { return m_bUFUsable == 0; }

  tq7std::deque<SSetlEdgeExt> m_extPool;
  // Label copies along the chains of multi-link manoeuvres (bound per
  // search); chains met while it works wait in the pending list.
  CRutCdmChains m_Chains;
  struct TPendingChain {
    int32 direction;
    TRestrictionEntry entry;
    SEdgeTransition transition;
  };
  tq7std::vector<TPendingChain> m_arrPendingChains;
  uint32 m_nChainDepth = 0;
  uint8 m_bToggle = 1;
  uint8 m_bUFUsable = 1;
  IRoadNetworkReader* m_pReader = nullptr;
  const TWayPoint* m_pStart = nullptr;
  const TWayPoint* m_pDest = nullptr;
  const TRoutePreferences* m_pPrefs = nullptr;
  TRoutingInfo* m_pInfo = nullptr;
  uint8 m_bMissingTile = 0;
  uint32 m_nRejected = 0;
  uint32 m_nUFClimbs = 0;
  uint32 m_nOwnCost = 0;
  CRutCostEstimator m_Estimate;
  CRoutingDjkMeetCollector m_Meet;
  CRoutingDjkAlternativeGen m_AltGen;
  SSetlEdge* m_pLastGiven = nullptr;
  CRoutingLevelSwitch m_Levels;
  CRutHashTable m_OwnTable;
  CRutHashTable* m_pTable = &m_OwnTable;
  tq7std::vector<SQueuedEdge> m_arrQueue[2];  // [1] forward, [0] backward
  TLinkRoutingData m_Link;
  int32 m_nLeg = 0;
  uint32 m_nExpectedCost = 1;
  uint32 m_nLargestCost = 0;
  TRoutingProgress* m_pProgress = nullptr;
  CRoutingCostModel m_Cost;
  CRoutingRestrictions m_Restrictions;
  CRoutingUFUtil m_UF;
  uint32 m_nPeakQueue = 0;
  uint32 m_nLinkCostCutoff = 0x7FFFFE;
  ITrafficHelper* m_pTraffic = nullptr;
};
