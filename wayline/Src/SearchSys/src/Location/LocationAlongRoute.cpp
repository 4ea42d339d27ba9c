// The search for places along the route: the route's links from the start
// link towards the destination, each cut to the part the route drives, the
// places of the map's tiles within a corridor around it, each place kept
// once at its occurrence nearest to the route, in route order.
#include <algorithm>
#include <cmath>
#include <new>

#include "Engine/MapRes/MapBaseValues.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Logger.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/tree.h"
#include "SearchSys/inc/Common/BufferMgr.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Location/LocationEngine.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Location/PoiArea.h"

namespace {

const wchar kFile[] = u"SearchSys/Location/LocationAlongRoute";

const uint8 kNeverShown = 82;
const uint32 kNameLimit = 511;
// Marks a result replaced by a nearer occurrence. It is removed only after the search, because the
// map of seen places stores result indexes that an earlier removal would shift.
const int32 kRemoved = 0x7FFFFFFF;

// The reader's metric plane is in metres: one metric unit is one metre.
int32 MetricToMetres(int64 units) { return int32(units); }

uint32 Align16(uint32 bytes) { return (bytes + 15u) & ~15u; }

// Such a link has no length to search along. Only a two-point line is compared for equal ends;
// longer lines pass even if their points coincide.
bool Degenerate(const CLocationEngine::TLinkGeometry& g) {
  return g.count < 2 || (g.count == 2 && g.points[0] == g.points[1]);
}

// The copies were built with placement new in TQ7Alloc memory, so each needs its destructor and
// TQ7Free. Null entries are those MergePendingPOIs has already released.
void FreePending(tq7std::vector<TPoiStructLink*>& pending) {
  for (TPoiStructLink* p : pending) {
    if (!p) continue;
    p->~TPoiStructLink();
    TQ7Free(p);
  }
  pending.clear();
}

}  // namespace

// Copies what the search needs of each route link, so that SearchPOIAlongRoute works without the
// routing object. The path array is ordered from the destination, so m_routeStart is the higher
// index and m_routeEnd the lower one.
uint32 CLocationEngine::CopyRouteLinks() {
  m_routeLinks.clear();
  m_routeStart = m_routeEnd = -1;
  if (!m_pRouting || !m_pRouting->IsRouteAvailable(false)) return eErrInvalidSearch;
  CPathLinkArray& links = m_pRouting->GetPathLinkArray();
  const int32 n = int32(links.size());
  // Both -1 and an index past the end select the highest link. An empty path leaves s at -1 and is
  // refused below.
  int32 s = m_request.lastLinkIndex;
  if (s == -1 || s >= n) s = n - 1;
  int32 e = -1;
  if (s < 0 || !m_pRouting->FindLinkBackwards(uint32(s), m_request.startArgument, e) || e > s)
    return eErrInvalidSearch;
  // a walk that ends on the destination link answers -1: the search runs to
  // the destination instead of reading before the first link
  if (e < 0) e = 0;
  // Both ends are included: s = 9 and e = 4 give 6 entries, with path link k stored at k - e.
  if (!m_routeLinks.resize(uint32(s - e + 1))) return eErrNoMemory;
  for (int32 k = e; k <= s; ++k) {
    const TLinkPathData& l = links[uint32(k)];
    TRouteLink& r = m_routeLinks[uint32(k - e)];
    r.offset = l.m_nLinkOffset;
    r.tileId = l.m_nTileID;
    r.coveredLength = l.m_nLinkLength;
    r.waypoint = l.m_nWayPointNum;
    r.flags = l.m_nLinkFlags;
    r.roadClass = uint8(l.m_nLinkType & 0x0F);
    m_pRouting->GetWaypointSplitOnLink(k, &r.entryPoint, &r.exitPoint, &r.entryIndex, &r.exitIndex, nullptr, nullptr);
  }
  m_routeStart = s;
  m_routeEnd = e;
  return eNoError;
}

// Cuts the shape in place to the driven part, whose ends are the entry and exit points from
// CopyRouteLinks. False means the route's shape indexes do not fit the points read.
bool CLocationEngine::ClipLinkToRoute(int32 pathLink, TLinkGeometry& g, bool reverse) {
  if (pathLink < m_routeEnd || pathLink > m_routeStart) return false;
  const TRouteLink& r = m_routeLinks[uint32(pathLink - m_routeEnd)];
  // The route does not use this link at all; a count of 0 makes the caller treat it as degenerate
  // and skip it.
  if (r.entryIndex == kUnused) {
    g.count = 0;
    return true;
  }
  const int32 n = g.count;
  const bool entry = r.entryIndex != int32(kNotGiven), exit = r.exitIndex != int32(kNotGiven);
  // shape indexes from the route are held to the points read
  if ((entry && (r.entryIndex < 0 || r.entryIndex >= n)) || (exit && (r.exitIndex < 0 || r.exitIndex >= n)))
    return false;
  int32 count = n;
  if (entry && exit) {
    // Entry index 2 and exit index 5 keep points 3, 4 and 5 between the two new ends, 5 in all. If
    // both lie on the same segment, only the two ends remain.
    count = r.exitIndex > r.entryIndex ? r.exitIndex - r.entryIndex + 2 : 2;
  } else if (entry) {
    count = n - r.entryIndex;
  } else if (exit) {
    count = r.exitIndex + 2;
  }
  // An exit index on the last point can ask for one point more than was read, and the write of the
  // exit point would then land past them.
  if (count > n) return false;
  if (entry) {
    const int32 first = r.entryIndex + 1, last = exit ? r.exitIndex : n - 1;
    // The target index is never above the source index, so copying upwards loses no point. The
    // exit point is written after this loop, since its slot may still hold a point to be moved.
    for (int32 i = first; i <= last; ++i) g.points[i - first + 1] = g.points[i];
    g.points[0] = r.entryPoint;
  }
  if (exit) g.points[count - 1] = r.exitPoint;
  g.count = count;
  // The indexes refer to the stored direction, so the line may be turned only after the cut. From
  // then on it runs the way the route drives it.
  if (reverse && g.count >= 2) std::reverse(g.points, g.points + g.count);
  return true;
}

// Fills the distance table and finds the box to search. It needs at least one point, which the
// caller ensures by skipping degenerate links.
bool CLocationEngine::GetLinkCorridor(recti& out, TLinkGeometry& g) {
  CWGS84Utils* wgs = m_pMapReader->GetWGS84();
  int32 left = g.points[0].x, right = left, top = g.points[0].y, bottom = top;
  vec2i previous = wgs->MapUnitsToMetres(g.points[0]);
  int32 total = 0;
  g.lengths[0] = 0;
  for (int32 i = 1; i < g.count; ++i) {
    const vec2i& p = g.points[i];
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
    const vec2i metric = wgs->MapUnitsToMetres(p);
    total += vec2i::Distance(previous, metric);
    // The table holds the distance at the start of each segment; the end of the last one goes to
    // cutLength instead.
    if (i + 1 < g.count) g.lengths[i] = total;
    previous = metric;
  }
  g.cutLength = total;
  // the box grown by the corridor in the metric plane
  const vec2i a = wgs->MapUnitsToMetres(vec2i(left, top)), b = wgs->MapUnitsToMetres(vec2i(right, bottom));
  // The corridor is in metres, so the box is widened on the metric plane and then converted back.
  const int32 c = g.corridor;
  const vec2i lo = wgs->MetresToMapUnits(vec2i(std::min(a.x, b.x) - c, std::min(a.y, b.y) - c));
  const vec2i hi = wgs->MetresToMapUnits(vec2i(std::max(a.x, b.x) + c, std::max(a.y, b.y) + c));
  const int32 w = std::abs(m_pMapReader->GetMapWidth()), h = std::abs(m_pMapReader->GetMapHeight());
  auto clamp = [](int32 v, int32 hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
  // The corners are ordered again after the conversion and held to the map's extent, so a corridor
  // over the map's edge yields no coordinates outside it.
  out = recti(clamp(std::min(lo.x, hi.x), w), clamp(std::min(lo.y, hi.y), h), clamp(std::max(lo.x, hi.x), w),
              clamp(std::max(lo.y, hi.y), h), true);
  return true;
}

bool CLocationEngine::PassesAlongRouteChecks(const TPoiStructLink& poi, int32 corridorMetres) const {
  if (poi.nClass != TLocationData::kTypePlace && poi.nClass != TLocationData::kTypePlace2) return false;
  if (poi.nCategory >= kCategories || !m_categoryFilter[poi.nCategory]) return false;
  // The value 0xFFFFFFFF turns into -1 as an int32 and would pass the corridor comparison, so it
  // has to be excluded separately.
  return MetricToMetres(poi.dwDistanceToLink) <= corridorMetres && poi.dwDistanceToLink != 0xFFFFFFFFu;
}

// Decides the places that lay exactly at the end of an earlier link. A copy is dropped when this
// link has the same place as near or nearer, so on a tie the new record wins; the others join this
// link's records while there is room. The pending list is empty afterwards in every case.
void CLocationEngine::MergePendingPOIs(tq7std::vector<TPoiStructLink*>& pending, TPoiStructLink* records,
                                       int32& count, int32 capacity) {
  for (int32 i = 0; i < count; ++i) {
    const TPoiStructLink& r = records[i];
    // The plain limit applies here, not the doubled corridor, so a record found only in the wider
    // corridor does not displace a pending copy.
    if (!PassesAlongRouteChecks(r, m_request.datasetLimit)) continue;
    for (TPoiStructLink*& p : pending) {
      if (!p || p->dwRecordPosition != r.dwRecordPosition || p->dwDistanceToLink < r.dwDistanceToLink) continue;
      p->~TPoiStructLink();
      TQ7Free(p);
      p = nullptr;
    }
  }
  for (TPoiStructLink* p : pending)
    if (p && count < capacity) records[count++] = *p;
  FreePending(pending);
}

// The result says nothing about whether the place fits: that is reported in accepted, and for a
// refused place out holds little more than blank values.
bool CLocationEngine::SetResultPoiData(const TPoiStructLink& poi, bool& accepted, TLocationData& out,
                                       tq7PWString& text, const TLocationKeyword* keywords, uint32 keywordCount) {
  text.Empty();
  SetPOIStrings(&poi, text, poi.dwStringTile);
  accepted = (keywordCount == 0 || MatchKeywordsAlongRoute(text, keywords, keywordCount)) &&
             poi.nCategory != kNeverShown;
  out = TLocationData::Blank();
  out.values[2] = 0;
  // The side of the road: 1 for left of the link, 2 for everything else.
  out.value1 = (poi.nFlags & TPoiStruct::kLeftOfLink) ? 1 : 2;
  if (accepted) {
    out.order = MetricToMetres(poi.dwDistanceAlong);
    out.SetType(poi.nClass);
    out.SetCategory(poi.nCategory);
    out.SetSubType(poi.nCategory2);
    const recti& m = m_pMapReader->GetMapRect();
    // Record positions are relative to the map's top left corner with y growing downwards, hence
    // the addition for x and the subtraction for y.
    out.SetPosition(m.left + poi.ptPosition.x, m.top - poi.ptPosition.y);
    out.value4 = uint8(poi.wExtraValue);
    out.name.AssignN(text.GetString(), std::min(text.GetLength(), kNameLimit));
  }
  return true;
}

// Returns true even when the search fails; errors go through FailSearch and the outcome through
// the status. Failures only set a flag and leave the loop, so the cleanup at the end runs on every
// path past the dataset check.
bool CLocationEngine::SearchPOIAlongRoute() {
  const TRequest& q = m_request;
  if (!(q.datasetFlags & kPoiMask)) {
    SetStatus(eStatusNothing);
    return true;
  }
  uint32 distinct = 0;
  bool failed = false, limited = false;
  auto fail = [&](uint32 code, int32 line) {
    FailSearch(code, line, kFile);
    failed = true;
  };
  tq7std::vector<TPoiStructLink*> pending;
  tq7std::map<uint32, std::pair<uint32, uint32>> seen;  // place id -> (result index, distance from the route)
  tq7std::vector<C3DFile::TTileDistance> order;
  if (m_routeError || q.datasetLimit < 0) {
    fail(m_routeError ? m_routeError : uint32(eErrInvalidSearch), __LINE__);
  } else {
    ResetResults();
    ReportProgress(10);
    const CMapBaseValues* base = m_pMapReader ? m_pMapReader->MapBaseValues() : nullptr;
    const uint32 maxPoints = base ? base->LINK_MAX_SHAPE_POINTS : 0;
    if (!m_pMapReader || !m_pMapReader->GetReader() || !maxPoints || !InitBufferData() ||
        !m_pWorkBuffer->IsValid(CAlgorithmsBuffer::EBUF_MAIN) ||
        m_pWorkBuffer->GetBufferSize(CAlgorithmsBuffer::EBUF_MAIN) == 0)
      fail(eErrNoMemory, __LINE__);
  }
  if (!failed) {
    IReader* reader = m_pMapReader->GetReader();
    const uint32 maxPoints = m_pMapReader->MapBaseValues()->LINK_MAX_SHAPE_POINTS;
    uint8* area = static_cast<uint8*>(m_pWorkBuffer->GetBuffer(CAlgorithmsBuffer::EBUF_MAIN));
    const uint32 areaSize = m_pWorkBuffer->GetBufferSize(CAlgorithmsBuffer::EBUF_MAIN);
    // The main buffer is shared out as shape points, then one length per point, then the place
    // records from the next multiple of 16. With 101 points and an 8-byte vec2i, 1212 bytes are
    // rounded up to 1216.
    const uint32 geometryBytes = Align16(uint32(maxPoints * (sizeof(vec2i) + sizeof(int32))));
    TLinkGeometry g;
    g.points = reinterpret_cast<vec2i*>(area);
    g.lengths = reinterpret_cast<int32*>(area + maxPoints * sizeof(vec2i));
    g.capacity = int32(maxPoints);
    // If the geometry uses up the buffer, the record area is empty, which the capacity check in
    // the loop turns into an error.
    TPoiArea<TPoiStructLink> records(geometryBytes < areaSize ? area + geometryBytes : nullptr,
                                     geometryBytes < areaSize ? areaSize - geometryBytes : 0);
    TLocationKeyword keywords[TLocationKeyword::kMaxKeywords];
    uint32 keywordCount = 0;
    ParseKeywords(keywords, keywordCount);
    // in the buffers' order: the shape and tile reads take the main buffer too
    CReadingBuffersLock mainLock(m_pMapReader->GetReadingBuffers(), CReadingBuffers::EBUF_MAIN);
    CReadingBuffersLock lock(m_pMapReader->GetReadingBuffers(), CReadingBuffers::EBUF_RECORD);
    const int32 s = m_routeStart, e = m_routeEnd, m = q.maxResults;
    double progress = 10;
    // The 90 percent left after the first report are shared equally among the links: s = 12 and e
    // = 4 are 9 links of 10 percent each.
    const double step = 90.0 / double(s + 1 - e);
    int64 offset = 0;  // route length from the start link to the current link (metres)
    tq7PWString text;
    const vec2i origin(m_pMapReader->GetMapRect().left, m_pMapReader->GetMapRect().top);
    bool stop = false;
    // Counting down follows the drive from start to destination, which keeps offset growing.
    for (int32 k = s; !failed && !stop && k >= e; --k) {
      if (Cancelled()) {
        fail(eErrAborted, __LINE__);
        break;
      }
      const TRouteLink& link = m_routeLinks[uint32(k - e)];
      uint16 roadKind = 0;
      g.count = m_pMapReader->GetLinkDrawPoints(uint32(link.offset), false, g.points, &roadKind,
                                                uint32(link.tileId), false);
      g.cutLength = 0;
      if (g.count == -1) {
        fail(eErrInternal, __LINE__);
        break;
      }
      // This link is passed over without a search, but its length still counts, so that the places
      // after it keep their distance along the route.
      if (g.count == -2) {
        offset += link.coveredLength;
        continue;
      }
      if (g.count < 0 || g.count > g.capacity) {
        fail(eErrNoMemory, __LINE__);
        break;
      }
      bool degenerate = Degenerate(g);
      if (!degenerate) {
        if (!ClipLinkToRoute(k, g, (link.flags & ePathLinkAgainst) != 0)) {
          fail(eErrInternal, __LINE__);
          break;
        }
        degenerate = Degenerate(g);
      }
      // If the last link has no length, places still waiting from an earlier link would be lost.
      // It therefore runs on without reading tiles, just to emit them.
      const bool flushing = degenerate && k == e && !pending.empty();
      if (degenerate && !flushing) continue;
      const int32 capacity = records.Capacity();
      if (capacity < 1) {
        fail(eErrNoMemory, __LINE__);
        break;
      }
      // Road classes 0 and 1 get a corridor twice as wide: a limit of 200 metres becomes 400.
      const int32 corridor = link.roadClass <= 1 ? 2 * q.datasetLimit : q.datasetLimit;
      g.corridor = corridor;
      int32 count = 0;
      if (!flushing) {
        recti box;
        GetLinkCorridor(box, g);
        const recti& map = m_pMapReader->GetMapRect();
        // The box has y growing downwards and world coordinates have it growing upwards, so the
        // box's bottom becomes the lower world value.
        const recti world(map.left + box.left, map.top - box.bottom, map.left + box.right, map.top - box.top, true);
        uint32 collected = 0;
        reader->ClearCollectedTiles();
        if (!reader->CollectVisibleTiles(world, collected, false, true)) {
          TQ7_LOG(TQ7_LOG_ERROR, "SearchPOIAlongRoute(): GetVisibleTiles() failed!");
          fail(eErrInternal, __LINE__);
          break;
        }
        if (collected == 0) {
          // This error ends the loop but is the one kind that keeps the results found so far, as
          // decided after the loop.
          fail(eErrInvalidSearch, __LINE__);
          break;
        }
        const vec2i centre((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        // Tiles nearest the middle of the box come first, so if the record area fills up, it is
        // the far tiles that go unread.
        if (!m_pMapReader->SortCollectedTilesByDistance(collected, centre, order)) {
          TQ7_LOG(TQ7_LOG_ERROR, "SearchPOIAlongRoute(): SortVisibleTiles() failed!");
          fail(eErrInternal, __LINE__);
          break;
        }
        TPoiSearchLinkData along;
        along.pPoints = g.points;
        along.nPointCount = g.count;
        along.nWidth = corridor;
        along.pDistances = g.lengths;
        // Starting from the length already driven makes dwDistanceAlong count from the start of
        // the route, so results of different links can be compared.
        along.nBaseDistance = int32(offset);
        for (uint32 t = 0; t < order.size() && count < capacity; ++t) {
          // On the way in, room is the number of free slots; on return it is the number of records
          // added.
          int32 room = capacity - count;
          if (!m_pMapReader->GetTilePOIsAlongLink(int32(order[t].index), records.Records() + count, room, along)) {
            IReader::ITileData* td = reader->GetTileData(order[t].index, true);
            TQ7_LOG(TQ7_LOG_ERROR, "SearchPOIAlongRoute(): GetTilePOIs(%i) failed",
                    td ? int32(td->GetTileId()) : int32(order[t].index));
            fail(eErrInternal, __LINE__);
            break;
          }
          count += room;
        }
        if (failed) break;
      }
      // Merging has to come before sorting, so that the places carried over take their position
      // among this link's places.
      MergePendingPOIs(pending, records.Records(), count, capacity);
      TPoiStructLink* recs = records.Records();
      auto before = [](const TPoiStructLink& a, const TPoiStructLink& b) { return a.dwDistanceAlong < b.dwDistanceAlong; };
      // Heap sorting works in place within the record area, without further memory. Places at
      // equal distance may come out in any order.
      std::make_heap(recs, recs + count, before);
      std::sort_heap(recs, recs + count, before);
      const int64 linkEnd = offset + g.cutLength;
      for (int32 i = 0; i < count; ++i) {
        const TPoiStructLink& r = recs[i];
        if (!PassesAlongRouteChecks(r, corridor)) continue;
        // A place at the joint may lie nearer to the next link, so it waits. With offset 1000 and
        // a cut length of 250, that is a place at 1250. The last link has no successor and takes
        // it at once.
        if (k != e && int64(r.dwDistanceAlong) == linkEnd) {
          // exactly at the link's end: decided with the next link's places
          void* memory = TQ7Alloc(sizeof(TPoiStructLink));
          if (!memory) continue;
          TPoiStructLink* copy = new (memory) TPoiStructLink(r);
          if (!pending.push_back(copy)) {
            copy->~TPoiStructLink();
            TQ7Free(copy);
          }
          continue;
        }
        std::pair<uint32, uint32>* earlier = seen.lookup(r.dwRecordPosition);
        // At equal distance the earlier occurrence stays.
        if (earlier && earlier->second <= r.dwDistanceToLink) continue;
        TLocationData d;
        bool accepted = false;
        SetResultPoiData(r, accepted, d, text, keywords, keywordCount);
        if (!accepted) continue;
        // The old result is given up only once the new occurrence has been accepted, so a refused
        // one cannot cost the place its entry.
        if (earlier) m_results.results[earlier->first].order = kRemoved;
        if (!m_results.AddItem(d, false)) {
          fail(eErrNoMemory, __LINE__);
          break;
        }
        const uint32 index = m_results.GetPOICount() - 1;
        if (earlier) {
          *earlier = std::make_pair(index, r.dwDistanceToLink);
        } else {
          if (seen.insert(r.dwRecordPosition, std::make_pair(index, r.dwDistanceToLink)).first.is_null()) {
            fail(eErrNoMemory, __LINE__);
            break;
          }
          // Counts places, not results: replacing an occurrence adds a result but no place, so the
          // maximum is not reached too early.
          ++distinct;
        }
        if (int32(distinct) >= m) {
          limited = m >= int32(kLimitedResults);
          stop = true;
          break;
        }
      }
      if (failed || stop) break;
      // A link driven in full adds the length from the route. The start link and links with a
      // waypoint may be cut, so they add the length measured on the cut shape.
      offset += (k != s && link.waypoint == kNoWaypoint) ? int64(link.coveredLength) : int64(g.cutLength);
      progress += step;
      ReportProgress(std::min(100, int32(std::lround(progress))));
    }
  }
  const bool keep = !failed || GetErrorCode() == eErrInvalidSearch;
  if (keep) {
    // Going backwards, a removal shifts only entries that have been visited already. It comes
    // before the truncation, so that marked results do not take the place of valid ones.
    for (uint32 i = m_results.GetPOICount(); i-- > 0;)
      if (m_results.results[i].order == kRemoved) m_results.RemovePOI(i);
    m_results.TruncatePOIs(q.maxResults);
  } else {
    ResetResults();
    TQ7_LOG(TQ7_LOG_ERROR, "SearchPOIAlongRoute(): try-catch: Location searching failed!");
  }
  if (m_pWorkBuffer) m_pWorkBuffer->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 0, false);
  ReportProgress(100);
  SetStatus(limited ? eStatusLimited : (distinct >= 1 ? eStatusFound : eStatusNothing));
  // Places may still be waiting when the loop ended early, by an error or on reaching the maximum.
  FreePending(pending);
  return true;
}
