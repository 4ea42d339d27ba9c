/*
 * Keeps the edge chains that restrictions over several links force the route search to revisit.
 * AddChain stores a restricted transition, marks the edges before it and offers the inner ones to
 * the search again from their other neighbours. OnSettledAgain takes a marked edge reached by a
 * new way, copies the chain from that edge to its head, hangs the copy on the new predecessor and
 * relaxes the stored transition from the copied head. Edges are linked by raw addresses, so edges,
 * copies and pool extensions must stay where they are. Direction d is 1 for forward and 0 for
 * backward.
 */
#include "SearchSys/inc/Common/CdmChains.h"

#include "SearchSys/RoutingTrellis/RoutingDijkstra.h"

namespace {

TEdgeLink LinkOf(const SSetlEdge* e) { return reinterpret_cast<TEdgeLink>(e); }
SSetlEdge* EdgeOf(TEdgeLink l) { return reinterpret_cast<SSetlEdge*>(l); }

// The tile of a connected-link entry (all bits read as 0) and its link bits.
uint32 EntryTile(const TConnectedLink& c) {
  uint32 t = uint32(uint64(c.nLinkId) >> 32);
  return t == 0xFFFFFFFFu ? 0 : t;
}
uint32 EntryLink(const TConnectedLink& c) { return uint32(c.nLinkId) & 0x7FFFFFFFu; }

// The predecessor of e in d; false when e has no state in d or none.
bool Follow(const SSetlEdge& e, int32 d, TEdgeLink& predecessor) {
  uint32 cost;
  return e.GetState(d, predecessor, cost) && predecessor != kEdgeNone;
}

// Walks are bounded: a settled path never holds more edges than this.
constexpr uint32 kMaxWalk = 1u << 24;

}  // namespace

CRutCdmChains::CRutCdmChains() {
  m_work.ptFirstNode = vec2i(0, 0);
  m_work.ptLastNode = vec2i(0, 0);
}

CRutCdmChains::~CRutCdmChains() {
  m_copies.clear();
  m_chains.clear();
}

void CRutCdmChains::Bind(IRoadNetworkReader* reader, CRoutingDijkstra* router, void* settings, CRutHashTable* table,
                         void* forwardQueue, void* backwardQueue, CRoutingDijkstra* poolOwner) {
  m_pReader = reader;
  m_pRouter = router;
  m_pSettings = settings;
  m_pTable = table;
  m_pForwardQueue = forwardQueue;
  m_pBackwardQueue = backwardQueue;
  m_pPoolOwner = poolOwner;
}

// Moves the one-direction inline state into a pool record that holds both directions. Both are
// read before edge.state is overwritten, because the inline predecessor lives in that same field.
bool CRutCdmChains::ExtendEdge(SSetlEdge& edge) {
  if (edge.IsExtended()) return true;
  if (!m_pPoolOwner) return false;
  tq7std::deque<SSetlEdgeExt>& pool = m_pPoolOwner->GetExtPool();
  SSetlEdgeExt x;
  uint32 cost;
  if (!edge.GetState(1, x.forwardPredecessor, cost)) x.forwardPredecessor = kEdgeNone;
  x.forwardCost = edge.GetCost(1);
  if (!edge.GetState(0, x.backwardPredecessor, cost)) x.backwardPredecessor = kEdgeNone;
  x.backwardCost = edge.GetCost(0);
  if (!pool.push_back(x)) return false;
  edge.state = reinterpret_cast<TEdgeLink>(&pool.back());
  edge.nFlags = (edge.nFlags & SSetlEdge::kOwnFlags) | SSetlEdge::kExtended;
  return true;
}

bool CRutCdmChains::SetLabelState(SSetlEdge& edge, int32 d, uint32 cost, TEdgeLink predecessor) {
  // The inline form has room for one direction: state holds the predecessor and the flag word the
  // cost. An edge with a backward cost of 500 that now gets a forward cost is extended first,
  // which keeps the 500.
  const uint32 other = d ? SSetlEdge::kBackwardInline : SSetlEdge::kForwardInline;
  // Costs of 2^24 and more do not fit the inline form either.
  if ((edge.nFlags & other) || cost > SSetlEdge::kCostMask) {
    if (!ExtendEdge(edge)) return false;
  }
  if (SSetlEdgeExt* x = edge.Ext()) {
    (d ? x->forwardPredecessor : x->backwardPredecessor) = predecessor;
    (d ? x->forwardCost : x->backwardCost) = cost;
    return true;
  }
  edge.state = predecessor;
  edge.nFlags = (edge.nFlags & SSetlEdge::kOwnFlags) | cost | (d ? SSetlEdge::kForwardInline : SSetlEdge::kBackwardInline);
  return true;
}

bool CRutCdmChains::MarkLabel(SSetlEdge& edge, uint16 k) {
  if (!ExtendEdge(edge)) return false;
  edge.Ext()->chainIndex = k;
  return true;
}

bool CRutCdmChains::ReadLink(const SSetlEdge& edge, TLinkRoutingData& out) {
  return m_pReader && m_pReader->ReadLinkRouteData(&out, edge.LinkId(), nullptr);
}

bool CRutCdmChains::AddChain(int32 d, const TRestrictionEntry& entry, const SEdgeTransition& t) {
  // The top four bits give the number of predecessors to walk: wFlags 0x3005 gives n = 3.
  const uint32 n = uint32(entry.wFlags) >> 12;
  SCdmChain r;
  r.direction = uint8(d);
  r.transition = t;
  // Not kept, since both refer to the link record the caller has loaded now; OnSettledAgain reads
  // the head's link again and finds the connection anew.
  r.transition.fromLink = nullptr;
  r.transition.connection = nullptr;
  r.head = t.from;
  r.bound = n + 1;
  if (!m_chains.push_back(r)) return false;
  SCdmChain& chain = m_chains.back();
  // The tail: n predecessors before the head, or the search root.
  SSetlEdge* cur = t.from;
  if (!cur) return false;
  for (uint32 i = 0; i < n; ++i) {
    TEdgeLink p;
    if (!Follow(*cur, d, p)) {
      chain.tail = kEdgeNone;
      return false;
    }
    if (p == kEdgeRoot) break;
    cur = EdgeOf(p);
  }
  chain.tail = LinkOf(cur);
  // The mark is the 1-based place in m_chains, so 0 can mean no chain.
  if (!MarkChain(d, t.from, n, uint16(m_chains.size()))) return false;
  if (n < 2) return true;
  return ReopenChain(d, t.from, n);
}

bool CRutCdmChains::MarkChain(int32 d, SSetlEdge* head, uint32 n, uint16 k) {
  // n - 1 edges from the head; n = 0 marks up to the search root.
  int64 left = int64(n) - 1;
  SSetlEdge* cur = head;
  // n = 3 marks the head and one predecessor, n = 1 marks nothing. With n = 0 left starts at -1
  // and moves away from 0, so the walk runs on to the root, with kMaxWalk as its limit.
  for (uint32 guard = 0; left != 0 && guard < kMaxWalk; ++guard) {
    if (!MarkLabel(*cur, k)) return false;
    --left;
    TEdgeLink p;
    if (!Follow(*cur, d, p)) return false;
    if (p == kEdgeRoot) return true;
    if (left == 0) break;
    cur = EdgeOf(p);
  }
  return true;
}

bool CRutCdmChains::ReopenChain(int32 d, SSetlEdge* head, uint32 n) {
  SSetlEdge* cur = head;
  // The head is left out: with n = 3 its first two predecessors are reopened.
  for (uint32 i = 1; i < n; ++i) {
    TEdgeLink p;
    if (!Follow(*cur, d, p)) return false;
    if (p == kEdgeRoot) return true;
    cur = EdgeOf(p);
    ReopenLabel(d, *cur, cur->DirectionBit());
  }
  return true;
}

// Looks for other ways into x than its present predecessor: goes through the links at one end of
// x, finds those that already have a label in search d, and relaxes the step from each into x.
// Whether the new way is better is left to Relax.
bool CRutCdmChains::ReopenLabel(int32 d, SSetlEdge& x, bool endBit) {
  if (!ReadLink(x, m_work)) return false;
  TEdgeLink p;
  if (!Follow(x, d, p)) return false;
  if (p == kEdgeRoot) return true;
  const SSetlEdge& pred = *EdgeOf(p);
  const uint32 first = endBit ? 0 : m_work.nConnectedAtStart;
  const uint32 last = endBit ? m_work.nConnectedAtStart : uint32(m_work.nConnectedAtStart) + m_work.nConnectedAtEnd;
  const uint32 xLink = x.nLink & 0x7FFFFFFFu;
  TLinkRoutingData c;  // each neighbour's record (the work record holds x's)
  for (uint32 i = first; i < last && i < m_work.arrConnected.size(); ++i) {
    const uint32 cTile = uint32(uint64(m_work.arrConnected[i].nLinkId) >> 32);
    const uint32 cLink = uint32(m_work.arrConnected[i].nLinkId) & 0x7FFFFFFFu;
    if (cTile == pred.nTileId && cLink == (pred.nLink & 0x7FFFFFFFu)) continue;
    if (!m_pReader->ReadLinkRouteData(&c, int64(uint64(cTile) << 32 | cLink), nullptr) || c.arrConnected.empty())
      continue;
    const TConnectedLink* entry = nullptr;
    uint32 bit = 0;
    for (uint32 j = 0; j < c.arrConnected.size(); ++j) {
      if (EntryLink(c.arrConnected[j]) == xLink && EntryTile(c.arrConnected[j]) == x.nTileId) {
        entry = &c.arrConnected[j];
        // The side of the neighbour's list on which x stands gives the direction bit of the table
        // key: neighbour link 0x40, with x found at j = 2 and two entries at the start, is looked
        // up as 0x80000040.
        bit = j >= c.nConnectedAtStart ? 1 : 0;
        break;
      }
    }
    if (!entry || !m_pTable) continue;
    SSetlEdge* neighbour = m_pTable->Find(cTile, cLink | bit << 31);
    if (!neighbour) continue;
    TEdgeLink np;
    if (!Follow(*neighbour, d, np)) continue;
    SEdgeTransition t;
    t.from = neighbour;
    t.fromLink = &c;
    t.connection = entry;
    t.toTileId = x.nTileId;
    t.toLink = x.nLink;
    if (m_pRouter) m_pRouter->Relax(d, t, 0);
  }
  return true;
}

// Collects the edges from head to x, both included; false when the search root comes before x, as
// the chain then does not run through it.
bool CRutCdmChains::CopyChain(int32 d, const SCdmChain& r, SSetlEdge* x, tq7std::vector<SSetlEdge*>& path) {
  SSetlEdge* cur = r.head;
  for (uint32 guard = 0; cur && guard < kMaxWalk; ++guard) {
    if (!path.push_back(cur)) return false;
    if (cur == x) return true;
    TEdgeLink p;
    if (!Follow(*cur, d, p) || p == kEdgeRoot) return false;
    cur = EdgeOf(p);
  }
  return false;
}

bool CRutCdmChains::OnSettledAgain(int32 d, const SQueuedEdge& q, SSetlEdge* x, uint32 k) {
  if (k == 0 || k > m_chains.size() || !x) return false;
  const SCdmChain& r = m_chains[k - 1];
  // An edge holds one mark for both searches: a chain the other search met
  // there is not this search's to offer again (its last transition leaves
  // the head at the node this search enters it by).
  if (int32(r.direction) != d) return false;
  tq7std::vector<SSetlEdge*> path;  // head ... x
  if (!CopyChain(d, r, x, path)) return false;
  const uint32 m = path.size();
  // Copies in path order: x first, the head last.
  const uint32 at = m_copies.size();
  for (uint32 i = 0; i < m; ++i) {
    SSetlEdge copy = *path[m - 1 - i];
    if (const SSetlEdgeExt* ext = copy.Ext()) {
      // The copy needs its own extension, or changing its costs would change the original edge
      // too.
      if (!m_pPoolOwner || !m_pPoolOwner->GetExtPool().push_back(*ext)) return false;
      copy.state = reinterpret_cast<TEdgeLink>(&m_pPoolOwner->GetExtPool().back());
    }
    if (!m_copies.push_back(copy)) return false;
    if (i == 0) {
      TEdgeLink p;
      if (!Follow(*x, d, p)) return false;
    }
  }
  // Rebase on x's old predecessor.
  TEdgeLink oldPred;
  if (!Follow(*x, d, oldPred) || oldPred == kEdgeRoot) return false;
  // If the old predecessor costs 100 and the chain 130 and 150, the copies are rebased to 30 and
  // 50; with a new predecessor at 170 the attach loop makes them 200 and 220.
  const uint32 base = EdgeOf(oldPred)->GetCost(d);
  for (uint32 i = 0; i < m; ++i) {
    SSetlEdge& c = m_copies[at + i];
    if (!SetLabelState(c, d, c.GetCost(d) - base, i ? LinkOf(&m_copies[at + i - 1]) : kEdgeRoot)) return false;
  }
  SSetlEdge& firstCopy = m_copies[at];
  const TEdgeLink qPred = LinkOf(q.predecessor);
  // Done before the attach loop, which walks back from the head's copy and stops when it meets
  // this predecessor.
  if (!SetLabelState(firstCopy, d, firstCopy.GetCost(d), qPred)) return false;
  // Attach: the costs of the new way added.
  const uint32 add = q.predecessor ? q.predecessor->GetCost(d) : 0;
  SSetlEdge* cur = &m_copies[at + m - 1];
  for (uint32 guard = 0; LinkOf(cur) != qPred && guard <= m; ++guard) {
    TEdgeLink p;
    if (!Follow(*cur, d, p)) return false;
    if (!SetLabelState(*cur, d, cur->GetCost(d) + add, p)) return false;
    if (p == kEdgeRoot && qPred != kEdgeRoot) return false;
    cur = EdgeOf(p);
  }
  // The chain's last transition from the copy of the head.
  SEdgeTransition t = r.transition;
  t.from = &m_copies[at + m - 1];
  if (!ReadLink(*r.head, m_work)) return false;
  // m_work must stay unchanged until Relax returns, since t points at it and at one of its
  // connections.
  t.fromLink = &m_work;
  t.connection = nullptr;
  for (uint32 j = 0; j < m_work.arrConnected.size(); ++j) {
    const TConnectedLink& c = m_work.arrConnected[j];
    if (EntryLink(c) == (t.toLink & 0x7FFFFFFFu) && EntryTile(c) == t.toTileId) {
      t.connection = &c;
      break;
    }
  }
  if (!t.connection) return false;
  return m_pRouter && m_pRouter->Relax(d, t, 0);
}
