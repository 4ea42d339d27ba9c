/*
 * Turns a route's edge list into the link records of the path. Upper-level links are first
 * replaced by their components, then each link is read in driving order and given its flags, time
 * and waypoint number, together with the links that branch off where the route leaves it. Records
 * are pushed to the front, so the finished array runs from destination to start. Init must come
 * first, with a reader and an info object that are not null, since the later steps use both
 * unchecked.
 */
#include "SearchSys/RoutingTrellis/RoutingPathArrayGen.h"

#include "SearchSys/inc/Common/RoadNetwork.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace {
const uint32 kBit31 = 0x80000000u;
// The tile fills the upper 32 bits and the direction bit is dropped: tile 5 with word 0x80000007
// gives 0x0000000500000007.
int64 LinkIdOf(uint32 tile, uint32 word) { return int64(uint64(tile) << 32 | (word & 0x7FFFFFFFu)); }
// Direction is ignored on both sides, so a link matches itself whichever way it is driven.
bool SameLink(int64 id, uint32 tile, uint32 word) {
  return uint32(uint64(id) >> 32) == tile && (uint32(id) & 0x7FFFFFFFu) == (word & 0x7FFFFFFFu);
}
}  // namespace

void CRoutingPathArrayGen::Init(const TWayPoint* start, const TWayPoint* destination, const TRoutePreferences* prefs,
                                uint32 vehicleType, uint32 routeType, TRoutingInfo* info, IRoadNetworkReader* reader,
                                int64 departureTime, CRoutingUFCache* cache) {
  m_pCache = cache;
  m_pStart = start;
  m_pDest = destination;
  m_pInfo = info;
  m_pReader = reader;
  m_bPedestrian = vehicleType == 2;
  m_Restrictions.Init(vehicleType, routeType, departureTime, 0);
  m_Cost.Init(prefs, vehicleType, routeType, nullptr, nullptr, reader ? reader->GetFormatVersion() : 0,
              &m_Restrictions);
}

// Sets the code only while no error is recorded, so an earlier reason survives. The result is
// always false, so callers can return it directly.
bool CRoutingPathArrayGen::FailRead() {
  uint32 none = eRoutingOk;
  m_pInfo->nError.compare_exchange_strong(none, eRoutingUFFailed);
  return false;
}

bool CRoutingPathArrayGen::ExpandUFLinks(const tq7std::deque<SPathEdgeInf>& edges, tq7std::deque<SPathEdgeInf>& out) {
  CRoutingUFUtil util;
  util.SetInfo(m_pReader);
  CRoutingUFCache* cache = m_pCache;
  // The cache only saves work. If it cannot be prepared, the components come from the local util
  // instead and the route still succeeds.
  if (cache && !cache->IsPrepared() && !cache->Prepare(edges.size())) {
    ROUTING_LOG_E("Trellis Routing : not enough memory to initialize UF cache");
    cache = nullptr;
  }
  auto add = [&out](const SPathEdgeInf& e) {
    if (out.push_back(e)) return true;
    out.clear_failed();
    ROUTING_LOG_E("Trellis Routing : Out of memory @Line %d", int32(__LINE__));
    return false;
  };
  for (uint32 i = 0; i < edges.size(); ++i) {
    if (!m_pReader->IsUpperLevelTile(edges[i].nTileId)) {
      if (!add(edges[i])) return false;
      continue;
    }
    // An upper-level link: its components, joined to the link before.
    SEdgeDirID previous;
    // Taken from the output, not from the edge before: after an upper-level link this is its last
    // component, the link the next one really joins. For the first edge it stays
    // default-constructed.
    if (out.size() > 0) previous = SEdgeDirID(out.back().nTileId, out.back().nLink & 0x7FFFFFFFu);
    const SEdgeDirID uf(edges[i].nTileId, edges[i].nLink);
    const SEdgeDirID* begin = nullptr;
    const SEdgeDirID* end = nullptr;
    if (cache) {
      if (const CRoutingUFCache::TRange* r = cache->GetComponents(previous, uf)) {
        begin = r->begin;
        end = r->end;
      }
    } else if (const tq7std::vector<SEdgeDirID>* v = util.GetUFComponents(previous, uf)) {
      begin = v->begin();
      end = v->end();
    }
    // The range is borrowed from the cache or the util, so it is copied out below before the next
    // request. A null begin means no components were found, and the whole route fails.
    if (!begin) {
      uint32 none = eRoutingOk;
      m_pInfo->nError.compare_exchange_strong(none, eRoutingUFFailed);
      ROUTING_LOG_E("Trellis Routing : UF Link Decomposition failed");
      return false;
    }
    for (const SEdgeDirID* c = begin; c != end; ++c) {
      // Only the tile and the link word are carried over; the cost step of a component stays 0.
      SPathEdgeInf e;
      e.nTileId = c->nTileId;
      e.nLink = c->nLink;
      if (!add(e)) return false;
    }
  }
  return true;
}

void CRoutingPathArrayGen::AddConnectedLinkInfo(const TConnectedLink& c, bool along, CConLinkInfoArray& infos) {
  // Reads into m_Other because the caller is still walking the connections of m_Link. An
  // unreadable link adds no entry.
  if (!m_pReader->ReadLinkRouteData(&m_Other, c.nLinkId, nullptr)) return;
  // Finds the end at which the other link is entered: if the current link is among its start
  // connections, it would be driven along its digitised direction, and the wrong-way test needs
  // that.
  bool a = false;
  for (uint32 k = 0; k < m_Other.nConnectedAtStart && k < m_Other.arrConnected.size(); ++k)
    if (SameLink(m_Other.arrConnected[k].nLinkId, m_Link.nTileId, m_Link.dwLinkOffset)) a = true;
  uint32 flags = 0;
  if (m_Cost.IsWrongWay(true, m_Other, a)) flags |= 2;
  // Matches gets the id's low word with bit 31 inverted, whereas GenPathLinkArray passes the words
  // of route steps as they stand.
  const uint32 tile = uint32(uint64(c.nLinkId) >> 32), word = uint32(c.nLinkId) ^ kBit31;
  for (const TRestrictionEntry& e : m_Link.arrRestrictions) {
    if (!m_Restrictions.Matches(e, tile, word, true, nullptr, true, nullptr, 0, true)) continue;
    // Informational entries add up: bits 12-14 of their flags move to bits 5-7, so 0x3000 yields
    // 0x60. The first active restriction ends the loop, and informational entries after it are not
    // collected.
    if (e.wFlags & eRestrInfoOnly) {
      flags |= 4;
      flags |= uint32((e.wFlags >> 12) & 7) << 5;
    } else if (m_Restrictions.IsActive(e)) {
      flags |= 1;
      break;
    }
  }
  if (m_Other.nLength <= 19) {
    const uint32 nStart = m_Other.nConnectedAtStart, nEnd = m_Other.nConnectedAtEnd;
    bool b = false;
    for (uint32 k = 0; k < nStart && k < m_Other.arrConnected.size(); ++k)
      if (SameLink(m_Other.arrConnected[k].nLinkId, m_Link.nTileId, m_Link.dwLinkOffset)) b = true;
    // Flag 16 also needs exactly two restrictions, the first for cars, and a single connection at
    // the far end: the end side when the link is entered at its start, otherwise the start side.
    if ((m_Other.wAttributes & 0x0004) && m_Other.arrRestrictions.size() == 2 &&
        (m_Other.arrRestrictions[0].wFlags & eRestrClassCar) && ((b && nEnd == 1) || (!b && nStart == 1)))
      flags |= 16;
    if (nStart == 0 || nEnd == 0) flags |= 8;
  }
  (void)along;
  TConLinkInfo info;
  info.m_nLinkOffset = int32(uint32(c.nLinkId) & 0x7FFFFFFFu);
  info.m_nTileID = int32(uint32(uint64(c.nLinkId) >> 32));
  info.m_nFlags = flags;
  // A failed push loses only this entry; the path itself goes on.
  if (!infos.push_back(info)) infos.clear_failed();
}

// Index values count from the start of infos, so entries already in it stay valid. The total is
// reset on each call, and a failure midway leaves the records added so far in the arrays.
bool CRoutingPathArrayGen::GenPathLinkArray(const tq7std::deque<SPathEdgeInf>& edges, CPathLinkArray& links,
                                            CConLinkInfoArray& infos, uint32& total) {
  total = 0;
  tq7std::deque<SPathEdgeInf> seq;
  if (!ExpandUFLinks(edges, seq)) {
    ROUTING_LOG_E("Trellis Routing : Could Not expand UF Links");
    return false;
  }
  // Both carry a finding from one link to the next, which is why the links must be visited in
  // driving order.
  bool restrictedNext = false, previousFerry = false;
  TLinkPathData* previous = nullptr;
  const uint32 n = seq.size();
  for (uint32 k = 0; k < n; ++k) {
    TLinkPathData rec;
    const uint32 word = seq[k].nLink;
    const bool along = (word & kBit31) != 0;
    if (!m_pReader->ReadLinkRouteData(&m_Link, LinkIdOf(seq[k].nTileId, word), nullptr)) return FailRead();
    // The record.
    rec.m_nLinkOffset = int32(m_Link.dwLinkOffset);
    rec.m_nTileID = int32(m_Link.nTileId);
    rec.m_nLinkLength = m_Link.nLength;
    rec.m_nLinkSpeed = uint8(m_Cost.GetSpeed(m_Link, along));
    rec.m_nLinkDist = 0;
    if (!along) rec.m_nLinkFlags |= ePathLinkAgainst;
    // Uses what the link before found about the step onto this one, so it has to run before
    // restrictedNext is cleared further down.
    if (restrictedNext || m_Cost.GetAccessFlags(m_Link).Any()) rec.m_nLinkFlags |= ePathLinkClosed;
    if (m_Link.wAttributes & 0x0400) rec.m_nLinkFlags |= ePathLinkToll;
    if (k == 0 && m_pStart) rec.m_nWayPointNum = int16(m_pStart->m_nWaypointNum);
    // On a route of a single link both conditions hold, and the destination's number replaces the
    // start's.
    if (k + 1 == n && m_pDest) rec.m_nWayPointNum = int16(m_pDest->m_nWaypointNum);
    // Time: the turn onto the next link; ferry boarding on the link before.
    rec.m_nLinkTime = 0;
    const bool ferry = CRoutingCostModel::IsFerry(m_Link);
    // For pedestrians every link time stays 0. For others the last link has no turn to make, so it
    // starts at 0 too.
    if (!m_bPedestrian) {
      if (k + 1 < n)
        for (const TConnectedLink& c : m_Link.arrConnected)
          if (SameLink(c.nLinkId, seq[k + 1].nTileId, seq[k + 1].nLink)) rec.m_nLinkTime = c.nTurnTime;
      // Boarding shows only once this link is known, so the time goes to the record already
      // stored. The penalty is a cost, and dividing by 16 turns it into time: 960 adds 60.
      if (previous) previous->m_nLinkTime += m_Cost.GetFerryPenalty(true, previousFerry, ferry) / 16;
      previousFerry = ferry;
    }
    // An active restriction on the way to the next link marks that link.
    restrictedNext = false;
    if (k + 1 < n)
      for (const TRestrictionEntry& e : m_Link.arrRestrictions)
        if (m_Restrictions.Matches(e, seq[k + 1].nTileId, seq[k + 1].nLink, true, nullptr, true, nullptr, 0, true) &&
            m_Restrictions.IsActive(e))
          restrictedNext = true;
    // Connected links where the route leaves this link.
    rec.m_nConLinkInfoIndex = infos.size();
    rec.m_nNumConLinks = 0;
    if (k + 1 < n) {
      const uint32 nStart = m_Link.nConnectedAtStart, all = m_Link.arrConnected.size();
      // Connections at the start come first in the list. With 2 at the start and 5 in all, a link
      // driven along is left through entries 2-4, one driven against through 0-1. The route's own
      // next link is not filtered out.
      const uint32 from = along ? nStart : 0, to = along ? all : nStart;
      for (uint32 i = from; i < to && i < all; ++i) {
        const TConnectedLink c = m_Link.arrConnected[i];
        const uint32 before = infos.size();
        AddConnectedLinkInfo(c, along, infos);
        // The helper reports no result, so growth of the array tells whether an entry was stored
        // and keeps the count in step with it.
        if (infos.size() > before) ++rec.m_nNumConLinks;
      }
    }
    if (!links.push_front(rec)) {
      links.clear_failed();
      ROUTING_LOG_E("arrPathLinks.push_front() failed! STL allocation error!");
      m_pInfo->nError.store(eRoutingNoMemory);
      return false;
    }
    // Points at the stored record, not the local copy, because the next round may still add ferry
    // time to it.
    previous = &links[0];
    total += uint32(m_Link.nLength);
  }
  return true;
}
