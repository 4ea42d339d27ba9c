// The bidirectional link search of one leg: a forward search from the
// start waypoint's link and a backward search from the destination's link
// in strict alternation, with layer pruning, a corridor and a second pass.
#include <cmath>
#include <new>

#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/TQ7MemMgr.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/PRRoutingSearch.h"
#include "SearchSys/src/Routing/RoutingLog.h"

using namespace routing_search;

namespace {
const int64 kNoUFLink = TQ7INT64_MAX;
// Links followed behind a link by the restriction and second-entry rules.
const int32 kChainLimit = 6;

uint32 SaturatedPriority(int64 p) { return p < 0 ? 0 : p > int64(kLINK_PRIORITY_MASK) ? kLINK_PRIORITY_MASK : uint32(p); }
int32 LayerGroup(uint8 layer) { return (layer == 0 || layer == 255) ? 0 : layer == 1 ? 1 : layer == 2 ? 2 : 3; }
bool IsFerry(const TLinkRoutingData& r) { return r.GetSpeedClass() == 10 || r.GetSpeedClass() == 11; }

TLinkRoutingData* NewLinkRecords() {
  void* block = tq7PMemMgr::Get()->Alloc(uint32(4 * sizeof(TLinkRoutingData)));
  if (!block) return nullptr;
  TLinkRoutingData* r = static_cast<TLinkRoutingData*>(block);
  for (int i = 0; i < 4; ++i) new (r + i) TLinkRoutingData();
  return r;
}

void FreeLinkRecords(TLinkRoutingData* r) {
  if (!r) return;
  for (int i = 0; i < 4; ++i) r[i].~TLinkRoutingData();
  tq7PMemMgr::Get()->Free(r);
}
}  // namespace

bool CRoutingEngine::ReadSearchLink(TLinkRoutingData& out, int64 id, int32 position, bool& missing) {
  missing = false;
  id = Plain(id);
  const uint32 tile = uint32(uint64(id) >> 32), index = uint32(id);
  if (!m_pDBReader->ReadLinkRouteData(&out, id, nullptr)) {
    if (!m_pDBReader->IsTileAvailable(tile)) {
      ROUTING_LOG_E("Error position %i.Tile missing (%i) to complete route calculation", position, int32(tile));
    } else {
      ROUTING_LOG_E("Error position %i.ReadLinkRouteData() failed reading record(%i) from tile (%i)", position,
                    int32(index), int32(tile));
    }
    return false;
  }
  if (out.dwLinkOffset == TQ7INT_MAX) {
    missing = true;
    m_bTileMissing.store(1);
    if (m_pRoutePreferences && m_pRoutePreferences->bMissingTileFails) {
      ROUTING_LOG_E("Error position %i.Tile missing (%i) to complete route calculation", position, int32(tile));
      return false;
    }
  }
  return true;
}

void CRoutingEngine::TSearch::TSide::RememberChain(int64 first, int64 entryLink, int64 target, int32 chain) {
  for (uint32 i = 0; i < nChains; ++i) {
    const TChain& c = chains[i];
    if (c.first == first && c.entryLink == entryLink && c.target == target && c.links == chain) return;
  }
  if (nChains == kSEARCH_MAX_CHAINS) {
    ROUTING_LOG_E("More than %u manoeuvres of several links ahead; link %lld not followed", kSEARCH_MAX_CHAINS,
                  (long long)entryLink);
    return;
  }
  chains[nChains++] = TChain{first, entryLink, target, chain};
}

// The link `depth` parents behind the entry `at` of side k's table (depth 1:
// its parent), plain id; -1 when the chain ends before.
int64 CRoutingEngine::ParentBehind(TSearch& s, int32 k, const TLinkInfo* at, int32 depth) {
  if (!at) return -1;
  int64 ref = at->nParent;
  for (int32 i = 1; i < depth; ++i) {
    if (Plain(ref) == s.wpId[k]) return -1;  // the waypoint's link has no parent
    TLinkInfo* p = s.side[k].table.Lookup(ref, false);
    if (!p || p->nIndex != ref) return -1;
    ref = p->nParent;
  }
  return Plain(ref);
}

bool CRoutingEngine::IsTurnProhibited(TSearch& s, const TLinkRoutingData& from, const TLinkRoutingData& to,
                                      int32 side, bool mainLoop, bool& failed, TLinkInfo* fromInfo) {
  failed = false;
  if (!(from.wAttributes & eRouteAttrRestrictions)) return mainLoop && ChainAhead(s, side, from, to, fromInfo);
  const int32 direction = side == 0 ? 1 : 0;
  const uint16 cls = VehicleClassMask();
  const int64 target = IdOf(to);
  // Roles of an entry as this side sees it: ahead names the turn from
  // `from` onto `to`, behind the turn by which `from` was reached.
  const uint16 ahead = side == 0 ? eRestrLeaving : eRestrEntering;
  const uint16 behind = side == 0 ? eRestrEntering : eRestrLeaving;
  bool singleDecided = false;
  for (uint32 i = 0; i < from.arrRestrictions.size(); ++i) {
    const TRestrictionEntry& e = from.arrRestrictions[i];
    if (e.wFlags & (eRestrAccess | eRestrOneWay)) continue;
    uint8 suppressed = 0;
    if (!IsRestrictionSuppressed(from, s.rec[2], &suppressed, direction, int32(i), VehicleAccessBit(), cls,
                                 m_bMapKind2)) {
      failed = true;
      return true;
    }
    if (suppressed) continue;
    if ((e.wFlags & eRestrTimed) && !IsTimeConditionActive(e, direction, 0)) continue;
    const int64 named = (int64(e.dwWord1) << 32) | e.dwWord0;
    const bool names = named == target;
    if (!mainLoop) {
      const uint16 mask = side == 0 ? 0x00D0 : 0x00E0;
      if (names && (e.wFlags & mask) == ahead) return (e.wFlags & cls) != 0;
      continue;
    }
    if (e.wFlags & eRestrInfoOnly) continue;
    const bool multi = (e.wFlags & eRestrMultiLink) != 0;
    // A manoeuvre of several links: the entry names the link after `from`
    // and the first link, chain links (bits 12-15) before it, `from` counted.
    const int64 first = (int64(e.dwWord3) << 32) | e.dwWord2;
    int32 chain = int32(e.wFlags >> 12);
    if (chain < 2) chain = 2;
    if (multi && chain > kChainLimit) continue;  // longer manoeuvres are not followed
    if (!(e.wFlags & behind)) {
      if (!names) continue;
      if (!multi) {
        // The first single-link entry naming `to` decides the turn itself.
        if (singleDecided) continue;
        if (e.wFlags & cls) return true;
        singleDecided = true;
        continue;
      }
      if ((e.wFlags & cls) && e.dwWord2 != 0xFFFFFFFFu && ParentBehind(s, side, fromInfo, chain - 1) == first) {
        if (fromInfo && fromInfo->IsSecondEntry()) fromInfo->dwWord &= ~uint32(kLINK_SECOND_ENTRY);
        return true;
      }
      continue;
    }
    if ((e.wFlags & ahead) || !(e.wFlags & cls)) continue;
    // The path behind `from`: the named link is the one it was reached from.
    if (ParentBehind(s, side, fromInfo, 1) != named) continue;
    if (!multi) return true;
    // The rest of the manoeuvre lies ahead: it is remembered and checked
    // when this side reaches its first link.
    if (e.dwWord2 != 0xFFFFFFFFu) s.side[side].RememberChain(first, IdOf(from), named, chain);
  }
  return ChainAhead(s, side, from, to, fromInfo);
}

bool CRoutingEngine::ChainAhead(TSearch& s, int32 side, const TLinkRoutingData& from, const TLinkRoutingData& to,
                                const TLinkInfo* fromInfo) {
  const TSearch::TSide& d = s.side[side];
  if (!d.nChains) return false;
  const int64 toId = IdOf(to);
  for (uint32 i = 0; i < d.nChains; ++i) {
    const TSearch::TChain& c = d.chains[i];
    if (c.first != toId) continue;
    // `to`, `from` and the links behind it must be the manoeuvre.
    const int64 entry = c.links == 2 ? IdOf(from) : ParentBehind(s, side, fromInfo, c.links - 2);
    if (entry == c.entryLink && ParentBehind(s, side, fromInfo, c.links - 1) == c.target) return true;
  }
  return false;
}

bool CRoutingEngine::MeetingBreaksChain(TSearch& s, int64 meeting, const TLinkInfo* fwd, const TLinkInfo* bwd) {
  if (!s.side[0].nChains && !s.side[1].nChains) return false;
  // The route around the meeting link in driving order: at[kChainLimit] is
  // the meeting link, lower indexes the forward half, higher the backward.
  int64 at[2 * kChainLimit + 1];
  at[kChainLimit] = Plain(meeting);
  for (int32 i = 1; i <= kChainLimit; ++i) {
    at[kChainLimit - i] = ParentBehind(s, 0, fwd, i);
    at[kChainLimit + i] = ParentBehind(s, 1, bwd, i);
  }
  for (int32 k = 0; k < 2; ++k) {
    const TSearch::TSide& d = s.side[k];
    const int32 toward = k == 0 ? 1 : -1;  // where the first link lies, seen from the entry link
    for (uint32 c = 0; c < d.nChains; ++c) {
      const TSearch::TChain& ch = d.chains[c];
      for (int32 j = 1; j <= kChainLimit; ++j) {
        const int32 e = kChainLimit - toward * j;  // the entry link in this side's half
        const int32 t = e - toward, f = e + toward * (ch.links - 1);
        if (t < 0 || t > 2 * kChainLimit || f < 0 || f > 2 * kChainLimit) continue;
        if (at[e] == ch.entryLink && at[t] == ch.target && at[f] == ch.first) return true;
      }
    }
  }
  return false;
}

bool CRoutingEngine::LoopBehind(TSearch& s, int32 k, const TLinkRoutingData& from, TLinkInfo* fromInfo, int64 n,
                                bool& failed) {
  failed = false;
  const TLinkRoutingData* x = &from;
  TLinkInfo* xInfo = fromInfo;
  n = Plain(n);
  for (int32 i = 0; i < kChainLimit && xInfo; ++i) {
    if (x->nLength > 49 || GetOneWay(*x, k == 0 ? 1 : 0) == 0) return false;
    const int64 parent = xInfo->nParent;
    if (Plain(parent) == n) return true;
    if (Plain(parent) == s.wpId[k]) return false;
    xInfo = s.side[k].table.Lookup(parent, false);
    if (!xInfo || xInfo->nIndex != parent) return false;
    bool missing = false;
    if (!ReadSearchLink(s.rec[2], parent, 18, missing)) {
      failed = true;
      return true;
    }
    if (missing) return false;
    x = &s.rec[2];
  }
  return false;
}

void CRoutingEngine::ReportSearchProgress(TSearch& s, int32 priority) {
  TRoutingProgress* pr = m_pProgress;
  if (!pr || !pr->pListener || !pr->nPairs || !pr->nSearchShare) return;
  if (m_nLegDistance == 0 || m_nMeanCostFactor == 0) return;
  int32 p = TQ7RoundHalfAway((double(priority) / m_nMeanCostFactor) / (m_nLegDistance * 1.2 * 0.5) * 100);
  if (p > 100) p = 100;
  if (p > s.maxProgress) s.maxProgress = p;
  p = s.maxProgress;
  if (s.pass == 1) p += 75;
  float share = float(TQ7RoundHalfAway(float(pr->nSearchShare) / float(pr->nPairs)));
  int32 value = int32(share) * s.leg + TQ7RoundHalfAway(share * pr->nPass1Share / 100.0f * p / 100.0f);
  int32 cap = int32(share) * (s.leg + 1);
  pr->pListener->SetProgress(value < cap ? value : cap);
}

bool CRoutingEngine::DoSearchPath(int32 nIndex, CPathLinkArray& arrPathLinks, TWayPoint* pWayPoint1,
                                  TWayPoint* pWayPoint2, uint32) {
  tq7PChronometer watch;
  watch.Start();
  bool ok = m_bNewAlgo ? DoSearchPath_Trellis(nIndex, arrPathLinks, pWayPoint1, pWayPoint2)
                       : DoSearchPath_Original(nIndex, arrPathLinks, pWayPoint1, pWayPoint2);
  watch.Stop();
  ROUTING_LOG_I("DoSearchPath Finish: NewAlgo(%d) Success(%d) Time(%.2lfms)", int32(m_bNewAlgo), int32(ok),
                watch.GetInterval(0, 1));
  return ok;
}

bool CRoutingEngine::DoSearchPath_Original(int32 nIndex, CPathLinkArray& arrPathLinks, TWayPoint* pWayPoint1,
                                           TWayPoint* pWayPoint2) {
  if (!m_pDBReader || !m_pWorkBuffer || !pWayPoint1 || !pWayPoint2) {
    m_RoutingInfo.nError.store(eRoutingNoMemory);
    return false;
  }
  // The work buffer holds both queues and both tables; below the size they
  // need the run fails instead of carving them past the block.
  const uint32 queueBytes = 2 * kMAX_PQ_ELEMENTS * uint32(sizeof(TPqElementLink));
  const uint32 size = m_pWorkBuffer->GetSize(CAlgorithmsBuffer::EBUF_MAIN);
  // A search that ended on this block left its tables empty and said so.
  const uint32 cleanStamp = m_pWorkBuffer->GetCleanStamp(CAlgorithmsBuffer::EBUF_MAIN);
  uint8* block = static_cast<uint8*>(m_pWorkBuffer->GetBuffer(CAlgorithmsBuffer::EBUF_MAIN));
  TQ7_ASSERT_TEXT(size > queueBytes + 10000, "nWorkBufferSize > 2 * kMAX_PQ_ELEMENTS * sizeof(TPqElementLink) + 10000");
  uint32 slots = size > queueBytes ? ((size - queueBytes) / 2) / uint32(sizeof(TLinkInfo)) : 0;
  uint32 capacity = slots > 1 ? CRoutingHashTable::CapacityFor(slots - 1) : 0;
  if (!block || size <= queueBytes + 10000 || capacity < 3) {
    ROUTING_LOG_E("Work buffer of %u bytes is too small for the link search", size);
    m_RoutingInfo.nError.store(eRoutingNoMemory);
    return false;
  }
  // The four link records: one block of the memory manager for the call.
  TLinkRoutingData* records = NewLinkRecords();
  if (!records) {
    m_RoutingInfo.nError.store(eRoutingNoMemory);
    return false;
  }
  // The search holds the reading buffers' first lock for its whole run.
  CReadingBuffersLock readLock(m_pDBReader->GetReadingBuffers(), CReadingBuffers::EBUF_MAIN);
  TSearch s;
  // The slots each table fills are listed, so that the tables are emptied
  // by those alone between the passes and after the search (without a list,
  // or past its room, every slot is).
  const uint32 fillRoom = capacity < kSEARCH_FILLED_ROOM ? capacity : kSEARCH_FILLED_ROOM;
  uint32* filled = static_cast<uint32*>(tq7PMemMgr::Get()->Alloc(uint32(2 * fillRoom * sizeof(uint32))));
  struct TTablesAfterSearch {
    TSearch& s;
    CAlgorithmsBuffer* buffer;
    uint32* filled;
    uint32 stamp;
    ~TTablesAfterSearch() {
      if (filled && s.tablesEmptied) {
        for (int k = 0; k < 2; ++k) s.side[k].table.EmptyFilled();
        buffer->SetCleanStamp(CAlgorithmsBuffer::EBUF_MAIN, stamp);
      }
      if (filled) tq7PMemMgr::Get()->Free(filled);
    }
  } after{s, m_pWorkBuffer, filled, slots};
  s.rec = records;
  s.wp[0] = pWayPoint1;
  s.wp[1] = pWayPoint2;
  s.leg = nIndex;
  for (int k = 0; k < 2; ++k) {
    TWayPoint* w = s.wp[k];
    uint32 tile = w->m_nLinkTileId == -1 ? 0 : uint32(w->m_nLinkTileId);
    s.wpId[k] = int64(w->m_nLinkId) | (int64(tile) << 32);
    s.wpTile[k] = tile;
  }
  s.side[0].pq.Bind(reinterpret_cast<TPqElementLink*>(block));
  s.side[1].pq.Bind(reinterpret_cast<TPqElementLink*>(block) + kMAX_PQ_ELEMENTS);
  TLinkInfo* tables = reinterpret_cast<TLinkInfo*>(block + queueBytes);
  for (int k = 0; k < 2; ++k) {
    s.side[k].table.SetCapacity(capacity);
    s.side[k].table.SetSlots(tables + size_t(k) * slots);
    s.side[k].table.TrackFilled(filled ? filled + size_t(k) * fillRoom : nullptr, fillRoom);
  }
  s.tablesEmptied = cleanStamp == slots;
  s.nUFLev = 0;
  if (m_RoutingInfo.nRecalcRadius != TQ7INT_MAX) {
    m_nLegDistance = m_RoutingInfo.nRecalcRadius;
  } else {
    CWGS84Utils* geo = m_pDBReader->GetWGS84();
    m_nLegDistance = geo ? int32(geo->GetFlatDistM(pWayPoint1->m_vLocalPos, pWayPoint2->m_vLocalPos)) : 0;
  }
  bool ok = false;
  // Both waypoints on one link, the destination ahead in a direction the
  // link allows: the leg is that link.
  if (s.wpId[0] == s.wpId[1]) {
    TLinkRoutingData& r = records[0];
    bool missing = false;
    if (!ReadSearchLink(r, s.wpId[0], 3, missing) || missing) {
      FreeLinkRecords(records);
      return false;
    }
    uint8 oneWay = GetOneWay(r, 1);
    int8 pref = int8(m_RoutingInfo.nStartDir);
    bool along = pWayPoint1->m_nDistFromStart <= pWayPoint2->m_nDistFromStart;
    uint8 dir = along ? 1 : 2;
    if ((oneWay == 0 || oneWay == dir) && (pref <= 0 || oneWay != 0 || pref == dir)) {
      tq7std::vector<int64> leg;
      leg.push_back(s.wpId[0]);
      leg.push_back(s.wpId[1]);
      ok = !leg.failed() && PlaceLeg(leg, pWayPoint1, pWayPoint2, nIndex, arrPathLinks);
      if (leg.failed()) m_RoutingInfo.nError.store(eRoutingNoMemory);
      FreeLinkRecords(records);
      return ok;
    }
  }
  for (s.pass = 0; s.pass < 2; ++s.pass) {
    if (s.pass == 0) {
      s.longRoute = m_nRouteType == 0 && m_nVehicleType < 2 && m_nLegDistance > 50000;
    }
    int32 verdict = RunSearchPass(s, s.pass) ? 1 : 0;
    if (!verdict) break;
    if (!s.met && !s.reached) {
      int32 last0 = s.side[0].pq.GetLast(), last1 = s.side[1].pq.GetLast();
      ROUTING_LOG_E("Links priority que empty! pq1 (%d), pq2 (%d)", last0, last1);
      bool sameTexts = TQ7StrCmp(pWayPoint1->GetText(9).GetString(), pWayPoint2->GetText(9).GetString()) == 0 &&
                       TQ7StrCmp(pWayPoint1->GetText(17).GetString(), pWayPoint2->GetText(17).GetString()) == 0;
      bool tileFlag = m_pRoutePreferences && m_pRoutePreferences->bMissingTileFails;
      m_RoutingInfo.nError.store((sameTexts || !tileFlag) ? eRoutingNoRoute : eRoutingTileMissing);
      break;
    }
    if (s.pass == 1) {
      ok = true;
      break;
    }
    // Density of the upper-level links seen by both sides decides whether
    // the first pass stands.
    const uint32 uf = s.side[0].ufCount, ub = s.side[1].ufCount;
    const int64 sf = s.side[0].ufLength, sb = s.side[1].ufLength;
    if (uf >= 5000 && ub >= 5000) {
      ok = true;
      break;
    }
    double df = (uf && sf) ? uf / (sf / 1000.0) : 0, db = (ub && sb) ? ub / (sb / 1000.0) : 0;
    double q = (uf && ub) ? double(uf > ub ? uf : ub) / double(uf < ub ? uf : ub) : 0;
    if (df >= 1 && db >= 1 && q <= 2) {
      ok = true;
      break;
    }
    if (s.longRoute) {
      s.longRoute = false;
    } else if ((df == 0 && db > 0) || (df > 0 && db == 0) || q > 2) {
      s.longRoute = m_nLegDistance > 50000;
    } else {
      ok = true;
      break;
    }
    if (m_pProgress) {
      m_pProgress->nPass1Share = 80;
      m_pProgress->nPass2Share = 10;
    }
  }
  if (ok) ok = TracePath(s, arrPathLinks);
  FreeLinkRecords(records);
  return ok;
}

bool CRoutingEngine::RunSearchPass(TSearch& s, int32 pass) {
  TSearch::TSide* side = s.side;
  // Limits of the pass.
  if (s.longRoute) {
    s.limit3 = 500;
    s.limit2 = 3000;
    s.limit1 = 1000;
    s.ufDensityCount = 400;
    s.longDivisor = 3;
  } else {
    s.limit3 = 10000;
    s.limit2 = pass == 0 ? 22500 : 10500;
    s.limit1 = pass == 0 ? 20000 : 10000;
    s.ufDensityCount = 800;
    s.longDivisor = 1;
  }
  m_nAccessCounter[0] = m_nAccessCounter[1] = 1;
  m_nThroughCounter[0] = m_nThroughCounter[1] = 20;
  m_nMeanCostFactor = 1;
  m_RoutingInfo.nError.store(0);
  const uint32 capacity = side[0].table.GetCapacity();
  for (int k = 0; k < 2; ++k) {
    TSearch::TSide& d = side[k];
    if (s.tablesEmptied) {
      d.table.EmptyFilled();
    } else {
      CRoutingHashTable::Clear(d.table.GetSlots(), capacity);
      d.table.SetSlots(d.table.GetSlots());
    }
    d.pq.Clear();
    for (uint32& c : d.popped) c = 0;
    d.cut3 = d.cut2 = d.cut1 = false;
    d.ufCount = 0;
    d.ufLength = 0;
    d.minDist = d.minUFDist = TQ7INT_MAX - 100;
    d.nChains = 0;
  }
  s.tablesEmptied = true;
  s.mu = TQ7INT_MAX;
  s.met = s.reached = false;
  s.meetFwd = s.meetBwd = 0;
  s.reachedSide = -1;
  s.maxProgress = 0;
  s.destAdjacentBlocked = false;
  s.expandedInfo = nullptr;
  tq7Api::IRoutePreferences* o = m_pRoutePreferences ? m_pRoutePreferences->pOptions : nullptr;
  int32 tileKm = m_pDBReader->GetTileDistance(s.wpTile[0], s.wpTile[1], true);
  s.tileKm = tileKm;
  int32 c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  s.rectValid = m_pDBReader->GetTileGridPosition(s.wpTile[0], c0, r0) &&
                m_pDBReader->GetTileGridPosition(s.wpTile[1], c1, r1);
  s.rectLeft = (c0 < c1 ? c0 : c1) - 1;
  s.rectRight = (c0 < c1 ? c1 : c0) + 1;
  s.rectTop = (r0 < r1 ? r0 : r1) - 1;
  s.rectBottom = (r0 < r1 ? r1 : r0) + 1;
  s.corridor = (o && o->GetAvoidFerries()) ? TQ7INT_MAX : (tileKm < 20 ? 10 : tileKm / 2);
  s.corridorOn = pass == 0 && s.corridor != TQ7INT_MAX && !s.longRoute && !m_bAllowSimple;
  const bool pedestrian = m_nVehicleType == 2;
  const bool turnCosts = m_nRouteType == 0 && m_nVehicleType < 2;

  // Partial costs and the flags of the two waypoint links.
  for (int k = 0; k < 2; ++k) {
    bool missing = false;
    TLinkRoutingData& r = s.rec[k == 0 ? 0 : 1];
    if (!ReadSearchLink(r, s.wpId[k], k == 0 ? 3 : 4, missing) || missing) return false;
    TWayPoint* w = s.wp[k];
    float before = 0, after = 0;
    if (w->m_nDistTotal == 0) {
      if (k == 0) {
        ROUTING_LOG_E("DoSearchPath_Original(): Divide by 0! pWayPoint1->m_nDistTotal == 0");
      } else {
        ROUTING_LOG_E("DoSearchPath_Original(): Divide by 0! pWayPoint2->m_nDistTotal == 0");
      }
    } else {
      before = float(TQ7RoundHalfAway(float(w->m_nDistFromStart / w->m_nDistTotal) * float(r.nLength)));
      after = float(TQ7RoundHalfAway(float(w->m_nDistToEnd / w->m_nDistTotal) * float(r.nLength)));
    }
    float f = GetLinkCostFactor(r, 1, VehicleClassMask(), nullptr, k == 0 ? 1 : 0);
    s.toPrio[k] = int32(SaturatedPriority(TQ7RoundHalfAway(after * f)));
    s.fromPrio[k] = int32(SaturatedPriority(TQ7RoundHalfAway(before * f)));
    uint8& restricted = k == 0 ? m_RoutingInfo.bStartRestricted : m_RoutingInfo.bDestRestricted;
    if (!IsLinkOpen(r, k == 0 ? 1 : 0)) {
      restricted = 1;
      m_nAccessCounter[k] = 0;
    }
    if (!pedestrian && !HasThroughTraffic(r, k == 0 ? 1 : 0)) {
      restricted = 1;
      m_nThroughCounter[k] = 0;
    }
    if (k == 0 && (r.wAttributes & 0x0010)) m_RoutingInfo.bStartLinkBit4 = 1;
    s.allowed[k] = GetOneWay(r, k == 0 ? 1 : 0);
    // A waypoint at a junction is at every link meeting there: a one-way
    // link does not bind it to leave (or arrive) along that link.
    s.atNode[k][0] = w->m_nDistTotal != 0 && before == 0;
    s.atNode[k][1] = w->m_nDistTotal != 0 && after == 0;
  }
  s.startRule = false;
  s.destRule = false;
  if (s.allowed[0] == 0 && int8(m_RoutingInfo.nStartDir) >= 0) {
    s.allowed[0] = m_RoutingInfo.nStartDir & 3;
    s.startRule = true;
    s.atNode[0][0] = s.atNode[0][1] = false;
  }
  if (s.allowed[1] == 0 && m_RoutingInfo.nDestDir != 0 && s.wp[1]->m_nWaypointNum == 0x7FFF) {
    s.allowed[1] = m_RoutingInfo.nDestDir & 3;
    s.destRule = true;
    s.atNode[1][0] = s.atNode[1][1] = false;
  }

  // The turn between link l, reached first by side k, and its neighbour n, in
  // the order the car drives them: l then n from the start, n then l towards
  // the destination.
  auto sideTurnCost = [&](int32 k, const TLinkRoutingData& l, const TLinkRoutingData& n) -> int32 {
    return k == 0 ? GetTurnCost(n, IdOf(l), l.uiLayer, 1, 1) : GetTurnCost(l, IdOf(n), n.uiLayer, 1, 1);
  };

  // Admission, cost and queueing of a neighbour n reached from link l (its
  // record in rl) at l's node exitNode on side k. Returns false on a failure
  // that ends the search.
  auto consider = [&](int32 k, const TLinkRoutingData& rl, int64 lSeek, int32 exitNode, int64 nRef, uint32 lPriority,
                      bool seeding, bool rule, bool turnBack, bool lSecond) -> bool {
    TSearch::TSide& d = side[k];
    TSearch::TSide& other = side[1 - k];
    TLinkRoutingData& rn = turnBack ? const_cast<TLinkRoutingData&>(rl) : s.rec[1];
    const int64 nId = Plain(nRef);
    const bool otherWaypoint = nId == s.wpId[1 - k];
    bool failed = false;
    bool missing = false;
    if (!turnBack) {
      if (!ReadSearchLink(rn, nId, seeding ? (k == 0 ? 6 : 8) : 15, missing)) return false;
      if (missing) return true;
    }
    if (!turnBack && IsTurnProhibited(s, rl, rn, k, !seeding, failed, seeding ? nullptr : s.expandedInfo)) {
      if (failed) return false;
      if (otherWaypoint) s.destAdjacentBlocked = true;
      return true;
    }
    const uint16 attr = rn.wAttributes;
    if (((attr & 0x0108) == 0x0108 && !(attr & 0x0020)) || rn.nUFDiscardable) return true;
    if (rn.nUFComposed && m_pUFComponents) {
      uint32 n = m_pDBReader->ReadUFComposedData(TQ7ComposedRecordId(rn), m_pUFComponents, nullptr);
      if (n == 0xFFFFFFFF) return true;
      for (uint32 i = 0; i < n; ++i)
        if (!m_pDBReader->IsTileAvailable(uint32(uint64(m_pUFComponents[i]) >> 32))) return true;
    }
    // The node of n at which l connects.
    int32 nSide = turnBack ? (exitNode == 0 ? 0 : 1) : ConnectedSide(rn, IdOf(rl));
    if (nSide < 0) return true;
    const uint8 oneWay = otherWaypoint && s.atNode[1 - k][nSide] ? 0 : GetOneWay(rn, k == 0 ? 1 : 0);
    if (oneWay == 1 && nSide != (k == 0 ? 0 : 1)) return true;
    if (oneWay == 2 && nSide != (k == 0 ? 1 : 0)) return true;
    const bool open = IsLinkOpen(rn, k == 0 ? 1 : 0);
    if (!open) {
      if (seeding && rule) return true;
      if (m_nAccessCounter[k] != 0 && (m_nLegDistance > 500 || m_nAccessCounter[1 - k] != 0) && !otherWaypoint)
        return true;
    } else if (!seeding && m_nAccessCounter[k] < 2) {
      ++m_nAccessCounter[k];
    }
    if (!m_bAllowSimple && !pedestrian) {
      const bool through = HasThroughTraffic(rn, k == 0 ? 1 : 0);
      if (!through) {
        if (seeding && rule) return true;
        if (m_nThroughCounter[k] > 19 && (m_nLegDistance > 500 || m_nThroughCounter[1 - k] > 19)) return true;
      } else if (m_nThroughCounter[k] < 21) {
        ++m_nThroughCounter[k];
      }
    }
    // Corridor around the two waypoints.
    if (s.corridorOn && !pedestrian && !IsFerry(rl)) {
      // Each side keeps to the links that do not lead much farther from the
      // waypoint it heads for than the closest it has come. An upper-level
      // link is measured against the upper-level tile over that waypoint; a
      // distance the reader cannot give prunes nothing.
      const bool uf = rn.uiLayer == 255;
      uint32 target = s.wpTile[1 - k];
      if (uf) {
        const uint32 above = m_pDBReader->GetUFTileId(target);
        if (above != 0xFFFFFFFFu) target = above;
      }
      const int32 dist = m_pDBReader->GetTileDistance(rn.nTileId, target, false);
      if (dist != TQ7INT_MAX && uf) {
        if (dist > d.minUFDist + 3) return true;
        // Inside the waypoints' rectangle an upper-level link must not lead
        // far off the line between them.
        int32 col = 0, row = 0;
        if (s.rectValid && m_pDBReader->GetTileGridPosition(rn.nTileId, col, row) && col >= s.rectLeft &&
            col <= s.rectRight && row >= s.rectTop && row <= s.rectBottom) {
          const int32 fromStart = m_pDBReader->GetTileDistance(rn.nTileId, s.wpTile[0], true);
          const int32 fromDest = m_pDBReader->GetTileDistance(rn.nTileId, s.wpTile[1], true);
          if (fromStart != TQ7INT_MAX && fromDest != TQ7INT_MAX && int64(fromStart) + fromDest - 2 > s.tileKm)
            return true;
        }
        if (dist < d.minUFDist) d.minUFDist = dist;
      } else if (dist != TQ7INT_MAX) {
        int32 r = rn.uiLayer < 3 ? 30 : 10;
        if (r > s.corridor) r = s.corridor;
        if (dist > d.minDist + r) return true;
        if (dist < d.minDist) d.minDist = dist;
      }
    }
    // Cost and priority.
    const float f = GetLinkCostFactor(rn, 1, VehicleClassMask(), nullptr, k == 0 ? 1 : 0);
    int64 cost = TQ7RoundHalfAway(double(rn.nLength) * f);
    if (turnCosts) cost += sideTurnCost(k, rl, rn);
    if (m_nRouteType == 0 && IsFerry(rn) && !IsFerry(rl) && !rl.bIsUFLink) cost += 240000;
    int64 base = lPriority;
    if (seeding) base = exitNode == 0 ? s.fromPrio[k] : s.toPrio[k];
    int64 priority = base + cost;
    if (otherWaypoint) {
      // The other waypoint's link counts up to the waypoint only, so that
      // its two ends compete by their real cost.
      priority = base + (nSide == 0 ? s.fromPrio[1 - k] : s.toPrio[1 - k]);
      if (!seeding && turnCosts) priority += sideTurnCost(k, rl, rn);
      if (uint32(priority) < s.mu) s.mu = uint32(priority);
    }
    TQ7_ASSERT_TEXT(priority <= int64(kLINK_PRIORITY_MASK), "nPriorityForPQ <= kLINK_PRIORITY_MASK");
    const uint32 p = SaturatedPriority(priority);
    // Entry of n: a second entry when n was already expanded by this side.
    int64 key = nId;
    // A key new to the side's table is not in its queue either.
    const uint32 known = d.table.GetCount();
    TLinkInfo* info = d.table.Lookup(key, true);
    if (!info) {
      ROUTING_LOG_E("The hash table insertion operation failed: (pLinkInfo == NULL), position %d",
                    seeding ? (k == 0 ? 1 : 2) : 6);
      m_RoutingInfo.nError.store(s.longRoute ? eRoutingTableFull : eRoutingTableFull2);
      return false;
    }
    if (info->IsClosed()) {
      if (seeding) return true;
      const bool allowed = !info->IsSecondEntry() && (!d.cut3 || (rl.wAttributes & eRouteAttrRestrictions)) &&
                           rn.uiLayer != 255 && Plain(info->nParent) != Plain(lSeek) && !(turnBack && lSecond);
      if (!allowed) return true;
      if (rl.wAttributes & eRouteAttrRestrictions) {
        if (LoopBehind(s, k, rl, s.expandedInfo, nId, failed)) return !failed;
      }
      key = ~nId;
      info = d.table.Lookup(key, true);
      if (!info) {
        ROUTING_LOG_E("The hash table insertion operation failed: (pLinkInfo == NULL), position %d", 7);
        m_RoutingInfo.nError.store(s.longRoute ? eRoutingTableFull : eRoutingTableFull2);
        return false;
      }
      if (info->IsClosed()) return true;
      info->dwWord |= kLINK_SECOND_ENTRY;
    }
    const bool fresh = d.table.GetCount() != known;
    TPqElementLink el;
    el.nKey = key;
    el.nSeekPosition = key;
    el.nUFLink = (attr & eRouteAttrUFMember) ? ((int64(m_pDBReader->GetUFTileId(rn.nTileId)) << 32) | rn.dwUFIndex)
                                             : kNoUFLink;
    el.nPriority = int32(p);
    el.nReach = int32(SaturatedPriority(base));
    el.fCostFactor = f;
    el.uiLayer = rn.uiLayer;
    CLinkPQ::TPushResult pushed = fresh ? d.pq.Append(el) : d.pq.Push(el);
    if (pushed == CLinkPQ::ePushFull) {
      // A full queue ends the search instead of losing the link.
      ROUTING_LOG_E("The hash table insertion operation failed: (pLinkInfo == NULL), position %d", 8);
      m_RoutingInfo.nError.store(s.longRoute ? eRoutingTableFull : eRoutingTableFull2);
      return false;
    }
    if (pushed != CLinkPQ::ePushUnchanged) {
      info->nParent = lSeek;
      info->dwWord = (info->dwWord & (kLINK_CLOSED | kLINK_SECOND_ENTRY)) | (nSide == 0 ? uint32(kLINK_FROM_START) : 0u) | p;
    }
    // Only a link of the other side's table that it has not popped can be in its queue.
    const TLinkInfo* there = other.table.Lookup(nId, false);
    int32 q = there && there->nIndex == nId && !there->IsClosed() ? other.pq.Find(nId) : -1;
    if (q >= 0) {
      int64 total = int64(p) + std::abs(int64(other.pq.PriorityAt(q)));
      if (total < int64(s.mu)) s.mu = uint32(total);
    }
    return true;
  };

  // Seeding of one side from its waypoint's link.
  auto seed = [&](int32 k, bool rule) -> bool {
    TLinkRoutingData& rw = s.rec[3];
    bool missing = false;
    if (!ReadSearchLink(rw, s.wpId[k], k == 0 ? 3 : 4, missing) || missing) return false;
    const uint8 dir = s.allowed[k];
    for (int32 node = 0; node < 2; ++node) {
      // Forward: along leaves by the end node; backward: along arrives at the start node.
      if (dir == 1 && node != (k == 0 ? 1 : 0) && !s.atNode[k][node]) continue;
      if (dir == 2 && node != (k == 0 ? 0 : 1) && !s.atNode[k][node]) continue;
      uint32 from = node == 0 ? 0 : rw.nConnectedAtStart;
      uint32 to = node == 0 ? rw.nConnectedAtStart : uint32(rw.arrConnected.size());
      for (uint32 i = from; i < to; ++i) {
        // A dead end names the link itself: where both nodes may be left,
        // turning back there is never cheaper than leaving by the other.
        if (dir == 0 && Plain(rw.arrConnected[i].nLinkId) == s.wpId[k] && s.wpId[0] != s.wpId[1]) continue;
        if (!consider(k, rw, s.wpId[k], node, rw.arrConnected[i].nLinkId, 0, true, rule, false, false))
          return false;
      }
    }
    return true;
  };
  if (!seed(0, s.startRule)) return false;
  if (side[0].pq.IsEmpty() && s.startRule) {
    if (m_RoutingInfo.bRetrySeeding) {
      m_RoutingInfo.bRetrySeeding = 0;
      if (!seed(0, true)) return false;
    }
    if (side[0].pq.IsEmpty()) {
      if (!seed(0, false)) return false;
      m_RoutingInfo.bBothDirections = 1;
    }
  }
  if (!seed(1, false)) return false;

  // Main loop.
  if (m_pProgress) {
    m_pProgress->nPeriod = 100;
    m_pProgress->nCounter = 0;
  }
  uint32 iteration = 0;
  // The first meeting is not always the cheapest: the cheapest one met so
  // far is kept, and the search ends once the two queues' smallest reach
  // priorities together pass its total. A cheaper route would run through a
  // link queued by one side whose neighbour on it the other side has
  // queued or closed, and the two reach priorities of such links add up to
  // no more than the route's cost.
  int64 best = TQ7INT64_MAX, bestFwd = 0, bestBwd = 0;
  while (!side[0].pq.IsEmpty() && !side[1].pq.IsEmpty()) {
    if (best != TQ7INT64_MAX && int64(side[0].pq.LeastReach()) + side[1].pq.LeastReach() > best) break;
    if (m_RoutingInfo.bUserExit.load()) {
      ROUTING_LOG_E("User exit");
      m_RoutingInfo.nError.store(eRoutingCancelled);
      return false;
    }
    const int32 k = int32(iteration++ & 1);
    TSearch::TSide& d = side[k];
    TSearch::TSide& other = side[1 - k];
    TPqElementLink el;
    d.pq.PopMin(el);
    if (m_pProgress) {
      if (m_pProgress->nCounter < m_pProgress->nPeriod) {
        ++m_pProgress->nCounter;
      } else {
        m_pProgress->nCounter = 0;
        ReportSearchProgress(s, el.nPriority);
      }
    }
    TLinkInfo* info = d.table.Lookup(el.nKey, false);
    if (!info || info->nIndex != el.nKey) {
      ROUTING_LOG_E("The hash table insertion operation failed: (pLinkInfo == NULL), position %d", 3);
      m_RoutingInfo.nError.store(s.longRoute ? eRoutingTableFull : eRoutingTableFull2);
      return false;
    }
    info->dwWord |= kLINK_CLOSED;
    TLinkRoutingData& rl = s.rec[0];
    bool missing = false;
    if (!ReadSearchLink(rl, el.nSeekPosition, k == 0 ? 9 : 10, missing)) return false;
    if (missing) continue;
    const int64 lId = IdOf(rl);
    const bool second = info->IsSecondEntry();
    if (rl.bIsUFLink) {
      ++d.ufCount;
      d.ufLength += rl.nLength;
    }
    // The other waypoint's link reached by this side.
    bool reached = false;
    if (lId == s.wpId[1 - k] && !second) {
      const int32 want = k == 0 ? (s.destRule ? s.allowed[1] : -1) : (s.startRule ? s.allowed[0] : -1);
      if (want < 0) {
        reached = true;
      } else if (k == 0) {
        reached = (want == 1 && info->IsFromStart()) || (want == 2 && !info->IsFromStart());
      } else {
        reached = (want == 1 && !info->IsFromStart()) || (want == 2 && info->IsFromStart());
      }
      if (reached) {
        bool failedRead = false;
        TLinkRoutingData& parent = s.rec[1];
        bool pm = false;
        if (!ReadSearchLink(parent, info->nParent, 11, pm)) return false;
        const TLinkRoutingData& from = k == 0 ? parent : rl;
        const TLinkRoutingData& to = k == 0 ? rl : parent;
        // The turn as either link's entries name it: leaving the first,
        // entering the second.
        if (!pm && (IsTurnProhibited(s, from, to, 0, false, failedRead) ||
                    (!failedRead && IsTurnProhibited(s, to, from, 1, false, failedRead)))) {
          if (failedRead) return false;
          info->dwWord = 0;
          reached = false;
          continue;
        }
      }
    }
    // A cheaper meeting already kept wins over the waypoint reached.
    if (reached && best <= int64(el.nPriority)) break;
    if (reached) {
      s.reached = true;
      s.reachedSide = k;
      s.meetFwd = k == 0 ? info->nParent : el.nSeekPosition;
      s.meetBwd = k == 0 ? el.nSeekPosition : info->nParent;
      break;
    }
    // Meeting with the other side.
    if (!second && s.mu != uint32(TQ7INT_MAX)) {
      TLinkInfo* o = other.table.Lookup(el.nKey, false);
      if (o && o->nIndex == el.nKey && o->IsClosed() && o->IsFromStart() != info->IsFromStart()) {
        int64 c = TQ7RoundHalfAway(double(rl.nLength) * el.fCostFactor);
        // The route's cost through L: each side's priority holds L's own cost
        // (and the turn at its own end of L).
        const int64 through = int64(el.nPriority) - c + int64(o->Priority());
        if (turnCosts) {
          TLinkRoutingData& parent = s.rec[1];
          bool pm = false;
          if (!ReadSearchLink(parent, info->nParent, 2, pm)) return false;
          if (!pm && (parent.bIsUFLink != 0) == (rl.bIsUFLink != 0))
            c += sideTurnCost(k, parent, rl);
        }
        const uint32 total = uint32(int64(el.nPriority) - c + int64(o->Priority()));
        bool take = total <= s.mu;
        if (take && (rl.wAttributes & eRouteAttrRestrictions)) {
          for (const TRestrictionEntry& e : rl.arrRestrictions)
            if ((e.wFlags & VehicleClassMask()) && !(e.wFlags & (eRestrAccess | eRestrOneWay | eRestrInfoOnly)))
              take = false;
        }
        if (take && rl.nLength <= 49 && (rl.wAttributes & eRouteAttrOneWayMask) && !rl.bIsUFLink) take = false;
        // A manoeuvre of several links that the two halves complete.
        if (take && MeetingBreaksChain(s, el.nKey, k == 0 ? info : o, k == 0 ? o : info)) take = false;
        if (take && through < best) {
          best = through;
          bestFwd = el.nKey;
          bestBwd = k == 0 ? o->nParent : info->nParent;
        }
      }
    }
    // Layer pruning.
    const bool always = pedestrian || IsFerry(rl);
    const int32 g = LayerGroup(el.uiLayer);
    if (!always) {
      if (d.cut3 && g == 3) continue;
      if (d.cut3 && d.cut2 && g >= 2) continue;
      if (d.cut3 && d.cut2 && d.cut1 && g >= 1) continue;
    }
    ++d.popped[g];
    const uint32* a = d.popped;
    const uint32* b = other.popped;
    if ((a[3] > s.limit3 && a[2] > 10 && b[2] > 10) || a[3] > 7500 ||
        (s.longRoute && a[2] > 200 && b[2] > 200 / s.longDivisor))
      d.cut3 = true;
    if ((a[2] > s.limit2 && a[1] > 10 && b[1] > 10) || (!s.longRoute && a[1] > s.limit1 && a[0] > 10 && b[0] > 10))
      d.cut2 = true;
    if (a[1] > s.limit1 && a[0] > 10 && b[0] > 10) d.cut1 = true;
    if (pedestrian && (side[0].popped[3] > 15000 || side[1].popped[3] > 15000)) {
      m_RoutingInfo.nError.store(eRoutingGaveUp);
      return false;
    }
    // Expansion at the exit node.
    s.expandedInfo = info;
    const int32 exitNode = info->IsFromStart() ? 1 : 0;
    const uint32 from = exitNode == 0 ? 0 : rl.nConnectedAtStart;
    const uint32 to = exitNode == 0 ? rl.nConnectedAtStart : uint32(rl.arrConnected.size());
    const TLinkRoutingData& expanded = rl;
    if (from == to) {
      if (!d.cut3 && !(second && Plain(info->nParent) == lId)) {
        // A dead end: turn back on the link itself.
        if (!consider(k, expanded, el.nSeekPosition, exitNode, lId, el.nPriority, false, false, true, second))
          return false;
      }
      continue;
    }
    for (uint32 i = from; i < to; ++i)
      if (!consider(k, expanded, el.nSeekPosition, exitNode, expanded.arrConnected[i].nLinkId, uint32(el.nPriority),
                    false, false, false, second))
        return false;
  }
  if (!s.reached && best != TQ7INT64_MAX) {
    s.met = true;
    s.meetFwd = bestFwd;
    s.meetBwd = bestBwd;
  }
  return true;
}
