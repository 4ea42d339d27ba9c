// Label copies along conditional-manoeuvre chains for the link-labelling
// Dijkstra search. A link has one label per search direction, so a chain of
// links that a multi-link manoeuvre refuses keeps the labels it was entered
// by; the chain is recorded and marked, its labels offered again from their
// settled neighbours, and when a marked label is reached another way the
// chain's labels are copied, re-rooted on the new way and the chain's last
// transition offered from the copy of its head.
#pragma once
#include "Platform/stl/deque.h"
#include "Platform/stl/vector.h"
#include "SearchSys/RoutingTrellis/RutHashTable.h"
#include "SearchSys/RoutingTrellis/SearchEdges.h"
#include "SearchSys/inc/Common/RouteEstimates.h"

class CRoutingDijkstra;
class IRoadNetworkReader;

struct SCdmChain {
  uint8 direction = 0;  // 1 forward, 0 backward
  SEdgeTransition transition;  // its link data and connection pointers null
  SSetlEdge* head = nullptr;
  TEdgeLink tail = kEdgeNone;  // n predecessors before the head (root 0)
  uint32 bound = 0;            // n + 1
  uint32 reserved[3] = {0, 0, 0};
};

class CRutCdmChains {
 public:
  CRutCdmChains();
  ~CRutCdmChains();
  CRutCdmChains(const CRutCdmChains&) = delete;
  CRutCdmChains& operator=(const CRutCdmChains&) = delete;

  void Bind(IRoadNetworkReader* reader, CRoutingDijkstra* router, void* settings, CRutHashTable* table,
            void* forwardQueue, void* backwardQueue, CRoutingDijkstra* poolOwner);
  // A CDM entry with a chain (flags bit 6, length flags >> 12) met at t.
  bool AddChain(int32 direction, const TRestrictionEntry& entry, const SEdgeTransition& t);
  // q reached x (marked by chain k) another way.
  bool OnSettledAgain(int32 direction, const SQueuedEdge& q, SSetlEdge* x, uint32 k);

  // The state of an edge in direction d; extends it when the other direction
  // is held inline (or the cost does not fit inline). False when no record
  // can be had.
  bool SetLabelState(SSetlEdge& edge, int32 d, uint32 cost, TEdgeLink predecessor);
  bool ExtendEdge(SSetlEdge& edge);

  const tq7std::deque<SCdmChain>& GetChains() const { return m_chains; }
  const tq7std::deque<SSetlEdge>& GetCopies() const { return m_copies; }

 private:
  bool MarkLabel(SSetlEdge& edge, uint16 k);
  bool MarkChain(int32 d, SSetlEdge* head, uint32 n, uint16 k);
  bool ReopenChain(int32 d, SSetlEdge* head, uint32 n);
  bool ReopenLabel(int32 d, SSetlEdge& x, bool endBit);
  bool CopyChain(int32 d, const SCdmChain& r, SSetlEdge* x, tq7std::vector<SSetlEdge*>& path);
  bool ReadLink(const SSetlEdge& edge, TLinkRoutingData& out);

  CRoutingDijkstra* m_pRouter = nullptr;
  IRoadNetworkReader* m_pReader = nullptr;
  void* m_pSettings = nullptr;
  CRutHashTable* m_pTable = nullptr;
  void* m_pForwardQueue = nullptr;
  void* m_pBackwardQueue = nullptr;
  CRoutingDijkstra* m_pPoolOwner = nullptr;
  tq7std::deque<SCdmChain> m_chains;
  tq7std::deque<SSetlEdge> m_copies;
  TLinkRoutingData m_work;
};
