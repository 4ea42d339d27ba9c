// One route computation on the worker thread: set-up, traffic wait, the
// search of every waypoint pair with its retries, the segments, the end.
#include <atomic>

#include "Engine/QTMap/IReader.h"
#include "Platform/System.h"
#include "SearchSys/inc/Common/LinkDecoding.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace {
const uint32 kDataBufferSize = 76604;
const uint32 kWorkBufferCap = 10485760;
const uint32 kMemoryReserve = 1048576;
}  // namespace

// Sizes the buffer as 24 bytes per entry, plus 11 percent, plus 400000. The entry count is the
// link count, raised to the floor if smaller, plus the floor once more. Without any links that is
// 190000 entries, or about 5.46 million bytes. With 50000 and 1000000 links the floor is 200000,
// which gives 400000 entries and about 11.06 million bytes.
uint32 CRoutingEngine::WorkBufferSize(uint32 linksA, uint32 linksTotal) {
  const uint32 floor = (linksTotal >= 475005 && linksTotal / 5 > linksA) ? linksTotal / 5 : 95000;
  uint32 n = linksA != 0 ? linksA : linksTotal;
  if (n < floor) n = floor;
  const uint64 entries = uint64(n) + floor;
  const uint64 bytes = entries * 24;
  return uint32(bytes + uint64(float(bytes) * 0.11f) + 400000);
}

// Reserves the search buffer and the component array; EndRun gives both up again. The new
// algorithm needs neither and returns at once.
bool CRoutingEngine::AllocWorkBuffer() {
  if (m_bNewAlgo) return true;
  if (!m_pWorkBuffer) return false;
  const TRoadNetworkSizes* base = m_pDBReader ? m_pDBReader->GetNetworkSizes() : nullptr;
  const uint32 a = base ? base->nLinksA1 + base->nLinksA2 : 0;
  const uint32 t = base ? base->nLinksTotal : 0;
  uint64 size = WorkBufferSize(a, t);
  // Free memory less the reserve; under the reserve nothing is left (a
  // negative amount must not lift the limit).
  int64 freeBytes = int64(tq7PSystem::GetFreeMemory());
  int64 room = freeBytes - int64(kMemoryReserve);
  if (room < 0) room = 0;
  // Room beyond the 32-bit range sets no limit, because the wanted size is itself a 32-bit value.
  if (room <= int64(0xFFFFFFFFu) && uint64(room) < size) size = uint64(room);
  if (size > kWorkBufferCap) size = kWorkBufferCap;
  const uint32 first = uint32(size);
  bool ok = first > 0 && m_pWorkBuffer->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, first, true);
  // Each retry asks for a tenth of the first size less: 10000000 is followed by 9000000, then
  // 8000000. It gives up once the last size tried is at most half of the first and also at most
  // the reserve. A first size of 0 fails on the first pass.
  for (int32 i = 1; !ok; ++i) {
    const uint32 current = uint32(double(first) * (1.0 - 0.1 * (i - 1)));
    if (current <= first / 2 && current <= kMemoryReserve) return false;
    const uint32 next = uint32(double(first) * (1.0 - 0.1 * i));
    if (next == 0) return false;
    ok = m_pWorkBuffer->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, next, true);
  }
  // Allocated only while the pointer is null, with at least one element and at least the capacity
  // the reader reports.
  if (!m_pUFComponents) {
    uint32 count = base && base->nUFComponents ? base->nUFComponents : 1;
    uint32 most = m_pDBReader ? m_pDBReader->GetUFComponentCapacity() : 0;
    if (most > count) count = most;
    m_pUFComponents = static_cast<int64*>(TQ7Alloc(uint32(count * sizeof(int64))));
    if (!m_pUFComponents) return false;
  }
  return true;
}

// Besides answering, this sets the run's error code. A waypoint without a link id counts as a
// missing tile if there is no map or the reader serves routing offsets. In the remaining cases,
// such as one that has an id but is not routable, the error is that there is no route.
bool CRoutingEngine::IsUnusable(const TWayPoint* w) {
  if (w && w->m_bRoutingPossible && w->GetLinkId() != -1) return false;
  IReader* reader = m_pDBReader ? m_pDBReader->GetReader() : nullptr;
  if ((!w || w->GetLinkId() == -1) && (!reader || m_pDBReader->ServesRoutingOffsets())) {
    ROUTING_LOG_E("Execute(): Waypoint is not matched (tile missing)!");
    m_RoutingInfo.nError.store(eRoutingTileMissing);
  } else {
    ROUTING_LOG_E("Execute(): Waypoint is not matched (no street nearby)!");
    m_RoutingInfo.nError.store(eRoutingNoRoute);
  }
  return true;
}

// Searches one pair in up to four attempts, each with fewer restrictions or another setting: as
// given, once more, without fixed directions, and at last with m_bAllowSimple as well. The error
// code of an attempt decides whether the next one is worth making.
bool CRoutingEngine::Execute_DoMultiSearchPath(uint32 pair, CPathLinkArray& links, TWayPoint*& w1, TWayPoint*& w2) {
  const int32 p = int32(pair);
  m_bAllowSimple = 0;
  if (DoSearchPath(p, links, w1, w2, 0)) return true;
  uint32 code = m_RoutingInfo.nError.load();
  // Code 1 switches the simple flag on for the second attempt, code 3 repeats the search
  // unchanged, and other codes end it here.
  if (code == 1) {
    m_bAllowSimple = 1;
  } else if (code != 3) {
    ROUTING_LOG_E("Execute(): DoSearchPath() failed first time!");
    return false;
  }
  // The new algorithm skips the second attempt, so the code tested below is then still that of the
  // first.
  if (!m_bNewAlgo) {
    if (DoSearchPath(p, links, w1, w2, 0)) return true;
    code = m_RoutingInfo.nError.load();
    if (code != 1 && code != 2) {
      ROUTING_LOG_E("Execute(): DoSearchPath() failed second time!");
      return false;
    }
  }
  m_bAllowSimple = 0;
  if (code != 1 && code != 2) {
    ROUTING_LOG_E("Execute(): DoSearchPath() failed second time!");
    return false;
  }
  // A direction of 0 leaves the search free. A fixed arrival direction is given up together with
  // the start direction; if both are already 0, there is nothing left to loosen. The look-ahead
  // goes with the start direction it belongs to.
  if (m_RoutingInfo.nDestDir != 0) {
    m_RoutingInfo.nDestDir = 0;
    if (m_RoutingInfo.nStartDir != 0) {
      m_RoutingInfo.nStartDir = 0;
      m_RoutingInfo.nLookAhead = 0;
    }
  } else if (m_RoutingInfo.nStartDir != 0) {
    m_RoutingInfo.nStartDir = 0;
    m_RoutingInfo.nLookAhead = 0;
  } else {
    ROUTING_LOG_E("Execute(): DoSearchPath() failed second time!");
    return false;
  }
  if (DoSearchPath(p, links, w1, w2, 0)) {
    // Records that the route was found only after the fixed directions were dropped.
    m_RoutingInfo.bBothDirections = 1;
    return true;
  }
  if (m_RoutingInfo.nError.load() == 1) {
    m_bAllowSimple = 1;
    if (DoSearchPath(p, links, w1, w2, 0)) {
      m_RoutingInfo.bBothDirections = 1;
      return true;
    }
    ROUTING_LOG_E("Execute(): DoSearchPath() failed with both directions and simple unallowed!");
    return false;
  }
  ROUTING_LOG_E("Execute(): DoSearchPath() failed with both directions!");
  return false;
}

// Sets the direction in which the next pair must leave the waypoint just reached, so that the
// route goes on the way it arrived. It needs at least one link in the route; element 0 is the last
// one driven.
void CRoutingEngine::ChooseNextStartDirection(TWayPoint* w1, TWayPoint* w2) {
  const uint32 s = m_ArrPathLinks.size();
  const TLinkPathData& l0 = m_ArrPathLinks[0];
  // A tile number of -1 is treated as 0, so both spellings count as the same tile.
  auto tile = [](int32 t) { return t == -1 ? 0 : t; };
  bool sameLink = s == 2 && m_ArrPathLinks[1].m_nLinkOffset == l0.m_nLinkOffset &&
                  tile(m_ArrPathLinks[1].m_nTileID) == tile(l0.m_nTileID);
  // With two different links the last one carries its direction of travel in its flags. A route on
  // a single link, even if stored as two entries, is judged by the matched points instead.
  if (s >= 3 || (s == 2 && !sameLink)) {
    m_RoutingInfo.nStartDir = (l0.m_nLinkFlags & 0x0002) ? 2 : 1;
  } else if (w1->m_nMatchSegment != w2->m_nMatchSegment) {
    // Leaving from shape segment 1 and arriving at segment 3 means travel along the stored points,
    // which gives 1; the reverse gives 2.
    m_RoutingInfo.nStartDir = w1->m_nMatchSegment < w2->m_nMatchSegment ? 1 : 2;
  } else {
    // One shape segment: the order of the two matched points along it.
    TLinkAllData& link = *m_pDBReader->GetReadingBuffers()->GetLinkBuffer();
    uint32 size = 0;
    if (m_pDBReader->ReadLinkDraw(nullptr, uint32(l0.m_nLinkOffset), &link, nullptr, size, kRLT_POINTS,
                                  uint32(l0.m_nTileID)) != 0) {
      // A failed read is not an error of the run; the start direction just stays as it was.
      ROUTING_LOG_E("GetLinkDrawData(%i) failed! ", l0.m_nLinkOffset);
      return;
    }
    if (w1->m_nMatchSegment < int32(link.arrPoints.size()) && w1->m_nMatchSegment >= 0) {
      vec2i p = link.arrPoints[uint32(w1->m_nMatchSegment)];
      auto sq = [&p](const vec2i& q) { return int64(q.x - p.x) * (q.x - p.x) + int64(q.y - p.y) * (q.y - p.y); };
      // Both distances are measured from the first point of the shared segment. If w2 is nearer to
      // it than w1, the travel was against the stored order and the result is 2; equal distances
      // give 1.
      m_RoutingInfo.nStartDir = sq(w2->m_vMatchPos) < sq(w1->m_vMatchPos) ? 2 : 1;
    }
  }
}

// Call this before EndRun, which reads the error code to decide how the run is reported.
void CRoutingEngine::FailRun(int32 errorType, int32 line) {
  tq7PException::Raise(tq7PSystem::Get(), errorType, int32(m_RoutingInfo.nError.load()), line, u"" __FILE__,
                       nullptr);
  ResetRoute(true, false);
  // A code set by the failing step is kept; a run without one gets a missing tile or no route,
  // depending on the preferences.
  if (m_RoutingInfo.nError.load() == 0) {
    bool tileFlag = m_pRoutePreferences && m_pRoutePreferences->bMissingTileFails;
    m_RoutingInfo.nError.store(tileFlag ? eRoutingTileMissing : eRoutingNoRoute);
  }
  ROUTING_LOG_E("Execute(): try-catch: Route computing failed!");
}

// The common end of the run, reached after success and failure alike. It restores the directions,
// releases what the run took and reports to the listener.
void CRoutingEngine::EndRun(tq7PChronometer& watch, uint8 startDir, uint8 destDir) {
  const uint32 code = m_RoutingInfo.nError.load();
  // A cancelled run neither announces a route nor touches the changed state of the waypoints.
  if (code != eRoutingCancelled) {
    if (code == eRoutingOk) {
      m_bRouteAvailable.store(1);
    } else if (m_pWaypoints) {
      m_pWaypoints->SetChanged(false);
    }
  }
  // The search changes both directions, by its retries and between pairs, so the values from the
  // start of the run are put back.
  m_RoutingInfo.nStartDir = startDir;
  m_RoutingInfo.nDestDir = destDir;
  watch.Stop();
  ROUTING_LOG_I("On board route computing finished. Time %d ms, error %d", int32(watch.GetInterval(0, 1)),
                int32(code));
  if (code == eRoutingOk) {
    uint32 footprint = 0;
    for (uint32 i = 0; i < m_ArrPathSegments.size(); ++i) footprint += m_ArrPathSegments[i].GetMemoryFootprint();
    ROUTING_LOG_I("Size path links %i * %i = %i bytes. Size path segments %i elem = %i bytes. No of link points %i",
                  int32(m_ArrPathLinks.size()), int32(sizeof(TLinkPathData)),
                  int32(m_ArrPathLinks.size() * sizeof(TLinkPathData)), int32(m_ArrPathSegments.size()),
                  int32(footprint), int32(m_nLinkPoints));
  }
  if (m_pRoutePreferences && m_pRoutePreferences->bDump) DumpRouteToFiles(0, 1, 1, 1);
  if (m_pWorkBuffer) m_pWorkBuffer->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 0, false);
  TQ7Free(m_pUFComponents);
  // The pointer must be null again, because AllocWorkBuffer allocates only then and would
  // otherwise use freed memory in the next run.
  m_pUFComponents = nullptr;
  // the file caches go back to their size between searches
  if (IReader* map = m_pDBReader ? m_pDBReader->GetReader() : nullptr) map->ResizeFileCaches(50, 10, 4096, 4096, false);
  IProgress* listener = m_pProgress ? m_pProgress->pListener : nullptr;
  if (listener) {
    // The listener gets 100 and the end signal after a failed run too, so its display does not
    // stay open.
    listener->SetProgress(100);
    listener->End();
  }
  // Cleared last and with release order, so a thread that reads 0 with acquire order also sees the
  // finished route and the error code.
  m_RoutingInfo.bComputing.store(0, std::memory_order_release);
}

void CRoutingEngine::Execute() {
  m_RoutingInfo.bComputing.store(1);
  tq7PChronometer watch;
  watch.Start();
  // Saved before anything can change them and passed to EndRun on each way out.
  const uint8 startDir = m_RoutingInfo.nStartDir, destDir = m_RoutingInfo.nDestDir;
  if (!m_pDBReader || !m_pWorkBuffer) {
    m_RoutingInfo.nError.store(eRoutingNoMemory);
    FailRun(kRunSetUpError, __LINE__);
    EndRun(watch, startDir, destDir);
    return;
  }
  m_pDBReader->SetUFVerification(true);
  // In whole-number division, version 363 gives 90 and keeps the old algorithm, while 364 gives 91
  // and selects the new one. This must be known before AllocWorkBuffer, which depends on it.
  m_bNewAlgo = (m_pDBReader->GetFormatVersion() / 4) > 90 ? 1 : 0;
  m_nNextChangeTime = 31536000000000000ll;
  m_pWorkBuffer->InitBuffer(CAlgorithmsBuffer::EBUF_DATA, kDataBufferSize, true);
  m_bAllowSimple = 0;
  // The search reads many tiles: the map's file caches grow for it, and a
  // search thread gets a tile cache of its own.
  IReader* map = m_pDBReader->GetReader();
  if (map && !map->ResizeFileCaches(1200, 10, 2048, 4096, true)) {
    ROUTING_LOG_E("Failed to set routing cache!");
    m_RoutingInfo.nError.store(eRoutingNoMemory);
    FailRun(kRunSetUpError, __LINE__);
    EndRun(watch, startDir, destDir);
    return;
  }
  if (!AllocWorkBuffer()) {
    ROUTING_LOG_E("Failed to alloc working buffer!");
    m_RoutingInfo.nError.store(eRoutingNoMemory);
    FailRun(kRunSetUpError, __LINE__);
    EndRun(watch, startDir, destDir);
    return;
  }
  m_bRouteAvailable.store(0);
  m_bTileMissing.store(0);
  m_RoutingInfo.nError.store(0);
  m_rcRoute = recti();
  tq7Api::IRoutePreferences* options = m_pRoutePreferences ? m_pRoutePreferences->pOptions : nullptr;
  // Traffic is a help and not a condition: a failed wait is only logged, and the route is computed
  // anyway.
  if (m_pTrafficHelper && options && options->GetUseTraffic() && m_nRouteType == 0) {
    tq7PChronometer wait;
    wait.Start();
    int32 result = m_pTrafficHelper->WaitForDownload(5000);
    wait.Stop();
    if (result == 0) {
      ROUTING_LOG_E("[%p] Download traffic for routing delay %.2f", static_cast<void*>(this), wait.GetInterval(0, 1));
    } else {
      ROUTING_LOG_E("[%p] Download traffic for routing failed with error %d", static_cast<void*>(this), result);
    }
  }
  const int32 count = m_pWaypoints ? m_pWaypoints->GetCount() : 0;
  const bool gps = m_RoutingInfo.bGPSMode != 0;
  if (count < 2 && !gps) {
    EndRun(watch, startDir, destDir);
    return;
  }
  IProgress* listener = m_pProgress ? m_pProgress->pListener : nullptr;
  // With GPS the own position is the start and each waypoint is a target, so three waypoints make
  // three pairs; without it they make two.
  if (m_pProgress) m_pProgress->nPairs = uint32(gps ? count : count - 1);
  if (listener) {
    listener->m_nRangeStart = 0;
    listener->m_nRangeEnd = 100;
    listener->m_nPosition = 0;
    listener->SetProgress(0);
  }
  // A radius of TQ7INT_MAX asks for a full computation, and without an old route there is nothing
  // to keep; both cases go on below.
  if (gps && m_RoutingInfo.nRecalcRadius != TQ7INT_MAX && !m_ArrPathLinks.empty()) {
    // Recalculation with a radius: the old route beyond it is kept.
    if (!ExecuteRecalculation()) FailRun(kRunError, __LINE__);
    EndRun(watch, startDir, destDir);
    return;
  }
  ResetRoute(true, false);
  TWayPoint* w1 = gps ? m_pGPSWaypoint : m_pWaypoints->GetWaypoint(0);
  if (w1) w1->m_nWaypointNum = gps ? 32767 : 0;
  // n is the next waypoint to fetch and k the number it receives; the two advance together, so
  // skipped waypoints are numbered as well.
  int32 n = gps ? 0 : 1;
  uint16 k = gps ? 0 : 1;
  bool failed = IsUnusable(w1);
  uint32 pair = 0;
  while (!failed && n < count) {
    TWayPoint* w2 = m_pWaypoints->GetWaypoint(n);
    if (IsUnusable(w2)) {
      failed = true;
      break;
    }
    w2->m_nWaypointNum = k;
    ++n;
    ++k;
    auto same = [](const TWayPoint* a, const TWayPoint* b) {
      auto tile = [](int32 t) { return t == -1 ? 0 : t; };
      return a->m_nLinkId == b->m_nLinkId && tile(a->m_nLinkTileId) == tile(b->m_nLinkTileId) &&
             a->m_vMatchPos == b->m_vMatchPos;
    };
    // Waypoints matched to the same point of the same link need no search between them. For A, a
    // second A and C, one pair from A to C is searched. The last waypoint is kept even if it is
    // the same, so that the pair has an end.
    while (same(w1, w2) && n < count) {
      w2 = m_pWaypoints->GetWaypoint(n);
      w2->m_nWaypointNum = k;
      ++n;
      ++k;
    }
    // Checked again, because the loop above may have moved on to a waypoint that has not been
    // tested.
    if (IsUnusable(w2)) {
      failed = true;
      break;
    }
    if (!Execute_DoMultiSearchPath(pair, m_ArrPathLinks, w1, w2)) {
      failed = true;
      break;
    }
    ++pair;
    // Only needed if another pair follows; it must run before w1 moves on, since it compares both
    // ends of the pair just searched.
    if (!m_ArrPathLinks.empty() && n < count) ChooseNextStartDirection(w1, w2);
    w1 = w2;
  }
  if (!failed && !m_ArrPathLinks.empty() && m_pRoutePreferences && m_pRoutePreferences->bSegments) {
    if (!BuildPathSegments(m_ArrPathLinks, m_ArrPathSegments)) {
      ROUTING_LOG_E("BuildPathSegments() failed!");
      failed = true;
    } else {
      // At most two alternatives get their segments. Their results are not checked, so a failure
      // there does not spoil the main route.
      for (uint32 i = 0; i < m_nAltFound && i < 2; ++i) {
        CRoutingEngine* alt = m_Alternatives[i].pEngine;
        if (alt) alt->BuildPathSegments(alt->m_ArrPathLinks, alt->m_ArrPathSegments);
      }
    }
  }
  // The steps that failed have only set the flag; the route is reset here, once, before the common
  // end.
  if (failed) FailRun(kRunError, __LINE__);
  EndRun(watch, startDir, destDir);
}
