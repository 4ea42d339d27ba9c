// The meeting collector of the Trellis route search: each edge reached by
// both searches is checked (its total against the best so far, the
// manoeuvres that reach back over it), kept as a candidate route and, when
// it is the best so far, lowers the searches' bounds.
#pragma once
#include "Engine/Utils/RoutingDjkAlternativeGen.h"
#include "Platform/stl/deque.h"
#include "SearchSys/inc/Common/RouteEstimates.h"

class CRoutingCostModel;
class CRoutingRestrictions;
class IRoadNetworkReader;

class CRoutingDjkMeetCollector {
 public:
  enum : uint32 { kNone = 0xFFFFFFFFu, kTraceLength = 10 };

  CRoutingDjkMeetCollector() {}
  CRoutingDjkMeetCollector(const CRoutingDjkMeetCollector&) = delete;
  CRoutingDjkMeetCollector& operator=(const CRoutingDjkMeetCollector&) = delete;

  // Binds the collector to the search's parts for one computation and asks
  // the generator whether alternatives are wanted.
  void Init(IRoadNetworkReader* reader, CRoutingDjkAlternativeGen* generator, CRoutingRestrictions* restrictions,
            const CRutCostEstimator* estimate, const CRoutingCostModel* cost);
  // False when the meeting is no usable route (not kept); a candidate list
  // that cannot grow is reported by *outOfMemory.
  bool OnMeet(SSetlEdge* entry, bool* outOfMemory);
  // False when a restriction of the links from the meeting edge towards the
  // destination forbids the step to the next, looking back over the meeting
  // into the forward chain; the answer of the last entry is kept.
  bool CheckMeetRestrictions(SSetlEdge* entry);
  // Whether the two initial edges may meet on a link both waypoints share.
  void SetSharedLinkMeeting(bool allowed) { m_bSharedLinkMeeting = allowed ? 1 : 0; }

  tq7std::deque<SMeetEdge>& GetCandidates() { return m_candidates; }
  const tq7std::deque<SMeetEdge>& GetCandidates() const { return m_candidates; }
  uint32 GetForwardBound() const { return m_nForwardBound; }
  uint32 GetBackwardBound() const { return m_nBackwardBound; }
  uint32 GetBestTotal() const { return m_nBestTotal; }
  uint32 GetTotalLimit() const { return m_nTotalLimit; }
  bool IsAlternativesWanted() const { return m_bAltWanted != 0; }

 private:
  // The route cost of the meeting, or false when it is none.
  bool CheckTotal(const SSetlEdge* entry, uint32& total, bool& best) const;
  // Up to kTraceLength parents in each direction around the entry: the
  // forward chain farthest first, the entry, the backward chain.
  uint32 GetTrace(SSetlEdge* entry, SSetlEdge** trace, uint32& at) const;
  bool CheckTraceLink(SSetlEdge* const* trace, uint32 i, uint32 n);
  bool AddCandidate(const SSetlEdge* entry, uint32 total);
  void UpdateBounds(const SSetlEdge* entry, uint32 total);
  void UpdateBoundsHeuristic(const SSetlEdge* entry);
  bool ReadLink(uint32 tile, uint32 word, TLinkRoutingData& out) const;

  uint8 m_bSharedLinkMeeting = 1;
  uint8 m_bAltWanted = 0;
  IRoadNetworkReader* m_pReader = nullptr;
  CRoutingDjkAlternativeGen* m_pGenerator = nullptr;
  CRoutingRestrictions* m_pRestrictions = nullptr;
  const CRutCostEstimator* m_pEstimate = nullptr;
  const CRoutingCostModel* m_pCost = nullptr;
  tq7std::deque<SMeetEdge> m_candidates;
  uint32 m_nForwardBound = kNone;
  uint32 m_nBackwardBound = kNone;
  uint32 m_nBestTotal = kNone;
  uint32 m_nTotalLimit = kNone;
  const SSetlEdge* m_pLastTested = nullptr;
  bool m_bLastTestResult = true;
};
