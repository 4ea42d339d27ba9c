// One leg of a route with the Trellis search: the search, the best route's
// path links, the alternatives into the alternative engines, the reference
// route, and the retry with upper-level links checked.
#include <new>

#include "Platform/TQ7Time.h"
#include "SearchSys/RoutingTrellis/RoutingDijkstra.h"
#include "SearchSys/RoutingTrellis/RoutingPathArrayGen.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace {
// The id carries the tile in its upper 32 bits and, in its lower 32, the link offset doubled plus
// one when the link is driven against its direction. Offset 5 driven against in tile 7 therefore
// matches low 11 and high 7, while the same link driven along gives low 10 and is another id.
bool HoldsLink(const CPathLinkArray& links, uint64 id) {
  const uint32 low = uint32(id), high = uint32(id >> 32);
  for (uint32 i = 0; i < links.size(); ++i) {
    const TLinkPathData& r = links[i];
    const uint32 rl = uint32(r.m_nLinkOffset) * 2 + ((r.m_nLinkFlags & ePathLinkAgainst) ? 1 : 0);
    if (rl == low && uint32(r.m_nTileID) == high) return true;
  }
  return false;
}
}  // namespace

// Runs the leg up to twice. The first pass leaves the reader's UF verification off, and a failure
// leads to a second pass only when the error left in m_RoutingInfo is eRoutingUFFailed. Other
// failures end the leg at once.
bool CRoutingEngine::DoSearchPath_Trellis(int32 nIndex, CPathLinkArray& arrPathLinks, TWayPoint* pWayPoint1,
                                          TWayPoint* pWayPoint2) {
  m_bAllowSimple = 1;
  // The search holds the reading buffers' first lock for its whole run.
  CReadingBuffersLock readLock(m_pDBReader ? m_pDBReader->GetReadingBuffers() : nullptr, CReadingBuffers::EBUF_MAIN);
  if (m_pDBReader) m_pDBReader->SetUFVerification(false);
  if (DoSearchPath_Trellis_DoDijkstra(nIndex, arrPathLinks, pWayPoint1, pWayPoint2)) return true;
  if (m_RoutingInfo.nError.load() != eRoutingUFFailed) return false;
  ROUTING_LOG_E("Trellis Routing : Path finding failed because of unckecked UF - retying with UF check");
  // Verification stays on after the retry; the next call of this method switches it off again
  // before its first pass.
  if (m_pDBReader) m_pDBReader->SetUFVerification(true);
  return DoSearchPath_Trellis_DoDijkstra(nIndex, arrPathLinks, pWayPoint1, pWayPoint2);
}

// One search serves two modes. Without a reference route id it fills arrPathLinks with the best
// route and the alternative engines with further ones. With an id it looks for the route holding
// that link, which is done on the first leg alone; later legs, and id 0, take the best route.
bool CRoutingEngine::DoSearchPath_Trellis_DoDijkstra(int32 nIndex, CPathLinkArray& arrPathLinks,
                                                     TWayPoint* pWayPoint1, TWayPoint* pWayPoint2) {
  if (!m_pDBReader || !pWayPoint1 || !pWayPoint2) {
    m_RoutingInfo.nError.store(eRoutingNoMemory);
    return false;
  }
  // All ones means that no reference route is asked for; 0 is a valid id and stands for the best
  // route, as m_nRouteId does below.
  const bool reproduce = m_nRefRouteId != ~uint64(0);
  CRoutingDijkstra search;
  CRoutingDijkstra::TSetup setup;
  setup.start = pWayPoint1;
  setup.destination = pWayPoint2;
  setup.prefs = m_pRoutePreferences;
  setup.vehicleType = m_nVehicleType;
  setup.routeType = m_nRouteType;
  setup.info = &m_RoutingInfo;
  setup.traffic = m_pTrafficHelper;
  setup.roadblocks = m_pUserRoadblocks;
  setup.reader = m_pDBReader;
  setup.leg = nIndex;
  setup.progress = m_pProgress;
  // Reproducing needs the best route and two alternatives, matching the three tries of the loop
  // further down. Otherwise the best route comes on top of the wanted alternatives, so 2 wanted
  // gives 3.
  setup.alternatives = reproduce ? 3 : m_nAltWanted + 1;
  setup.missingTileFails = m_pRoutePreferences && m_pRoutePreferences->bMissingTileFails;
  // The table is created on first use and stays with the engine, so later searches are given the
  // same one.
  if (!m_pTrellisTable) m_pTrellisTable = new (std::nothrow) CRutHashTable();
  setup.table = m_pTrellisTable;
  search.Init(setup);
  if (!search.ComputeRoute()) {
    ROUTING_LOG_E("Trellis Routing : Path finding failed");
    return false;
  }
  tq7PChronometer watch;
  watch.Start();
  tq7std::deque<SPathEdgeInf> edges;
  // The routes of one leg share their upper-level links: one cache of
  // decompositions when more than one route is generated.
  CRoutingUFCache cache(m_pDBReader);
  CRoutingUFCache* shared = (reproduce || m_nAltWanted != 0) ? &cache : nullptr;
  auto hitPercent = [shared]() { return shared ? int32(shared->GetHitPercent()) : 0; };
  auto memory = [shared]() { return shared ? int32(shared->GetMemory()) : 0; };
  // Converts whatever edges currently holds, so GetRouteEdges has to run before it. Errors go to
  // the owner's m_RoutingInfo, which keeps a failing alternative from marking this engine's leg as
  // failed.
  auto generate = [&](CRoutingEngine* owner, CPathLinkArray& links, CConLinkInfoArray& infos, uint32& length) {
    CRoutingPathArrayGen gen;
    gen.Init(pWayPoint1, pWayPoint2, owner->m_pRoutePreferences ? owner->m_pRoutePreferences : m_pRoutePreferences,
             m_nVehicleType, m_nRouteType, &owner->m_RoutingInfo, m_pDBReader, 0, shared);
    return gen.GenPathLinkArray(edges, links, infos, length);
  };
  uint32 bestLength = 0, tries = 0;
  if (!reproduce || nIndex != 0 || m_nRefRouteId == 0) {
    if (!search.GetRouteEdges(true, edges)) {
      ROUTING_LOG_E("Trellis Routing : Error getting optimal route");
      return false;
    }
    if (!generate(this, arrPathLinks, m_ArrConLinkInfo, bestLength)) {
      ROUTING_LOG_E("Trellis Routing : Path Link array generation failed");
      return false;
    }
    if (reproduce) {
      m_nRouteId = 0;
      watch.Stop();
      ROUTING_LOG_E("Trellis Routing : Single path gen %.2f ms, UFcache hit %d%% & mem %d, tries: %d",
                    watch.GetInterval(0, 1), hitPercent(), memory(), 0);
      return true;
    }
    // Mode A: the alternatives, each into its engine.
    search.MarkRouteUsed();
    m_nAltFound = 0;
    const uint32 threshold = search.GetDiffThreshold(bestLength);
    // m_nAltFound grows only when a candidate is accepted, so a rejected or failed one has its
    // arrays cleared and the same engine receives the next try. The loop ends when enough are
    // found, an engine is missing or the search yields no more edges.
    while (m_nAltFound < m_nAltWanted && m_nAltFound < kAltRoutes) {
      CRoutingEngine* alt = m_Alternatives[m_nAltFound].pEngine;
      if (!alt || !search.GetRouteEdges(false, edges)) break;
      ++tries;
      uint32 length = 0;
      alt->m_ArrPathLinks.clear();
      alt->m_ArrConLinkInfo.clear();
      if (!generate(alt, alt->m_ArrPathLinks, alt->m_ArrConLinkInfo, length)) {
        ROUTING_LOG_E("Trellis Routing : Alternative route path link array generation failed");
        alt->m_ArrPathLinks.clear();
        alt->m_ArrConLinkInfo.clear();
        continue;
      }
      // The second alternative must also differ from the first, not just from the best route.
      const CPathLinkArray* other =
          m_nAltFound >= 1 && m_Alternatives[0].pEngine ? &m_Alternatives[0].pEngine->m_ArrPathLinks : nullptr;
      if (ComparePathLinks(0, alt->m_ArrPathLinks, int32(bestLength), m_ArrPathLinks, other, int32(threshold))) {
        alt->m_bRouteAvailable.store(1);
        ++m_nAltFound;
        // A route is marked used only once it is kept; rejected candidates are left unmarked, here
        // and in the reference loop below.
        search.MarkRouteUsed();
      } else {
        alt->m_ArrPathLinks.clear();
        alt->m_ArrConLinkInfo.clear();
      }
    }
    MarkAlternativeDivergence();
    watch.Stop();
    ROUTING_LOG_E("Trellis Routing : Alt path gen %.2f ms, UFcache hit %d%% & mem %d, tries: %d",
                  watch.GetInterval(0, 1), hitPercent(), memory(), int32(tries));
    return true;
  }
  // Mode B, first leg: the best route or one of two alternatives holding
  // the reference link.
  CPathLinkArray kept[2];
  CConLinkInfoArray keptInfos;
  for (uint32 k = 0; k < 3; ++k) {
    if (!search.GetRouteEdges(k == 0, edges)) {
      if (k == 0) {
        ROUTING_LOG_E("Trellis Routing : Error getting optimal route");
        return false;
      }
      break;
    }
    ++tries;
    CPathLinkArray route;
    CConLinkInfoArray infos;
    uint32 length = 0;
    if (!generate(this, route, infos, length)) {
      ROUTING_LOG_E("Trellis Routing : Path Link array generation failed");
      return false;
    }
    // The best route's length is the base for the difference threshold of both later tries, so it
    // has to be set at k = 0, before the comparison.
    if (k == 0) bestLength = length;
    if (k >= 1 && !ComparePathLinks(0, route, int32(bestLength), kept[0], k >= 2 ? &kept[1] : nullptr,
                                    int32(search.GetDiffThreshold(bestLength))))
      continue;
    if (HoldsLink(route, m_nRefRouteId)) {
      // Going backwards with push_front keeps the driving order: for links A, B, C it pushes C, B,
      // A. Links already in the array end up behind the route.
      for (uint32 i = route.size(); i-- > 0;)
        if (!arrPathLinks.push_front(route[i])) {
          arrPathLinks.clear_failed();
          m_RoutingInfo.nError.store(eRoutingNoMemory);
          return false;
        }
      for (uint32 i = 0; i < infos.size(); ++i) m_ArrConLinkInfo.push_back(infos[i]);
      m_nRouteId = m_nRefRouteId;
      watch.Stop();
      ROUTING_LOG_E("Trellis Routing : Single path gen %.2f ms, UFcache hit %d%% & mem %d, tries: %d",
                    watch.GetInterval(0, 1), hitPercent(), memory(), int32(tries));
      return true;
    }
    // Two slots are enough, because the third try is the last and nothing is compared with it.
    if (k < 2) kept[k] = route;
    search.MarkRouteUsed();
  }
  // No try holds the reference link: the best route alone.
  if (!search.GetRouteEdges(true, edges) || !generate(this, arrPathLinks, m_ArrConLinkInfo, bestLength)) {
    ROUTING_LOG_E("Trellis Routing : Path Link array generation failed");
    return false;
  }
  m_nRouteId = 0;
  watch.Stop();
  ROUTING_LOG_E("Trellis Routing : Single path gen %.2f ms, UFcache hit %d%% & mem %d, tries: %d",
                watch.GetInterval(0, 1), hitPercent(), memory(), int32(tries));
  return true;
}
