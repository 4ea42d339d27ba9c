// The search for places around a point: the map's tiles around the point,
// nearest first, their places filtered by level, category, area, distance
// and keywords, ordered by group and distance.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

#include "Platform/Logger.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Platform.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Common/BufferMgr.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Location/LocationEngine.h"
#include "SearchSys/src/Location/PoiArea.h"

namespace {

const wchar kFile[] = u"SearchSys/Location/LocationAroundPoint";

const uint32 kCategoryNames = 197, kSubTypeNames = 73, kNeverShown = 82, kFarTileUnits = 20000;
const uint32 kNameLimit = 511;

bool IsPlace(uint8 type) { return type == TLocationData::kTypePlace || type == TLocationData::kTypePlace2; }

// The places of a tile in order of their Manhattan distance to a point,
// nearest first, places at equal distances in the tile's order. Each place's
// key (its distance, then its index) is formed in one pass over the
// positions and counted into one of up to 1024 rings of equal width around
// the point; the walk then takes the places ring by ring, a few rings at a
// time (at least 16 places, twice as many at each further step), by one
// pass over the keys that keeps those of the rings taken, and sorts only
// those, so the search that takes the nearest few places reads every
// position once and sorts a few dozen keys.
class CNearestWalk {
 public:
  // The positions: count of them, stride bytes apart from the first.
  CNearestWalk(const vec2i* positions, size_t stride, int32 count, const vec2i& point)
      : m_positionsAt(reinterpret_cast<const uint8*>(positions)), m_stride(stride), m_count(count), m_point(point) {
    m_ready = count > 0 && uint32(count) < kIndexLimit && MakeRings();
  }
  // The distances of count places already measured (the largest: farthest):
  // the keys are formed in their place, so the walk keeps its own room for
  // the keys of the rings taken only.
  CNearestWalk(uint64* distances, int32 count, uint64 farthest)
      : m_positionsAt(nullptr), m_stride(0), m_count(count), m_point(0, 0) {
    m_ready = count > 0 && uint32(count) < kIndexLimit && distances && KeysInPlace(distances, farthest);
  }
  CNearestWalk(const CNearestWalk&) = delete;
  CNearestWalk& operator=(const CNearestWalk&) = delete;

  // False when there was no room for the keys (and Next is not to be used).
  bool Ready() const { return m_ready; }
  // The index of the next place, -1 after the last.
  int32 Next() {
    if (!m_ready) return -1;
    if (m_next == m_taken && !TakeRings()) return -1;
    return int32(m_batch[m_next++] & (kIndexLimit - 1));
  }

 private:
  enum : uint32 { kIndexBits = 29, kRings = 1024, kFirstBatch = 256 };
  enum : uint64 { kIndexLimit = uint64(1) << kIndexBits };

  bool MakeRings() {
    const uint32 n = uint32(m_count);
    // the keys, then room for the keys of the rings taken
    m_block.block = TQ7Alloc(2 * n * uint32(sizeof(uint64)));
    if (!m_block.block) return false;
    uint64* keys = static_cast<uint64*>(m_block.block);
    const uint8* positions = m_positionsAt;
    const size_t stride = m_stride;
    const int64 px = m_point.x, py = m_point.y;
    uint64 farthest = 0;
    for (uint32 i = 0; i < n; ++i) {
      const vec2i p = *reinterpret_cast<const vec2i*>(positions + i * stride);
      const uint64 d = uint64(std::abs(int64(p.x) - px) + std::abs(int64(p.y) - py));
      farthest = std::max(farthest, d);
      keys[i] = d << kIndexBits | i;
    }
    SetShift(farthest);
    std::fill(m_counts, m_counts + kRings, 0u);
    for (uint32 i = 0; i < n; ++i) ++m_counts[keys[i] >> m_shift];
    m_keys = keys;
    m_batch = keys + n;
    return true;
  }

  bool KeysInPlace(uint64* distances, uint64 farthest) {
    const uint32 n = uint32(m_count);
    // room for the keys of the rings taken
    m_block.block = TQ7Alloc(n * uint32(sizeof(uint64)));
    if (!m_block.block) return false;
    SetShift(farthest);
    std::fill(m_counts, m_counts + kRings, 0u);
    const uint32 ringShift = m_shift - kIndexBits;
    for (uint32 i = 0; i < n; ++i) {
      const uint64 d = distances[i];
      if (d > farthest) return false;  // no ring for it
      distances[i] = d << kIndexBits | i;
      ++m_counts[d >> ringShift];
    }
    m_keys = distances;
    m_batch = static_cast<uint64*>(m_block.block);
    return true;
  }

  // The rings' width: up to kRings rings reach the farthest place.
  void SetShift(uint64 farthest) {
    uint32 shift = 0;
    while ((farthest >> shift) >= kRings) ++shift;
    m_shift = shift + kIndexBits;
  }

  // The keys of the next rings, sorted; false when every ring was taken.
  bool TakeRings() {
    uint32 from = m_ring, to = m_ring, taken = 0;
    while (to < kRings && taken < m_wanted) taken += m_counts[to++];
    if (!taken) return false;
    const uint64 lo = uint64(from) << m_shift;
    const uint64 span = uint64(to - from) << m_shift;
    uint32 size = 0;
    for (uint32 i = 0; i < uint32(m_count); ++i) {
      const uint64 key = m_keys[i];
      m_batch[size] = key;
      size += uint32(key - lo < span);
    }
    std::sort(m_batch, m_batch + size);
    m_ring = to;
    m_next = 0;
    m_taken = size;
    m_wanted = m_wanted < (1u << 27) ? m_wanted * 8 : m_wanted;
    return size > 0;
  }

  const uint8* m_positionsAt;
  size_t m_stride;
  int32 m_count;
  vec2i m_point;
  bool m_ready = false;
  struct TBlock {
    void* block = nullptr;
    ~TBlock() { TQ7Free(block); }
  } m_block;
  const uint64* m_keys = nullptr;
  uint64* m_batch = nullptr;
  uint32 m_shift = 0;
  uint32 m_counts[kRings];
  uint32 m_ring = 0;
  uint32 m_wanted = kFirstBatch;
  uint32 m_next = 0, m_taken = 0;
};

// The records (or places) themselves put in the walk's order, without
// memory of the engine (the stable sort falls back to merging in place).
template <typename Record, typename Position>
void SortInWalkOrder(Record* records, int32 count, const vec2i& point, Position position) {
  auto manhattan = [&](const Record& r) {
    const vec2i& p = position(r);
    return std::abs(int64(p.x) - point.x) + std::abs(int64(p.y) - point.y);
  };
  std::stable_sort(records, records + count,
                   [&](const Record& a, const Record& b) { return manhattan(a) < manhattan(b); });
}
const vec2i& PoiPosition(const TPoiStruct& p) { return p.ptPosition; }
const vec2i& PlacePosition(const C3DFile::TPoiPlace& p) { return p.position; }

}  // namespace

void CLocationEngine::SortPOIsByDistance(TPoiStruct* pois, int32 count, const vec2i& point) {
  if (!pois || count < 2) return;
  // The order of the nearest-first walk; the records are then moved once.
  tq7std::vector<int32> from;
  if (!from.resize(uint32(count))) return SortInWalkOrder(pois, count, point, PoiPosition);
  {
    CNearestWalk walk(&pois[0].ptPosition, sizeof(TPoiStruct), count, point);
    if (!walk.Ready()) return SortInWalkOrder(pois, count, point, PoiPosition);
    for (int32 i = 0; i < count; ++i) from[uint32(i)] = walk.Next();
  }
  // Position i takes the record that was at from[i]: each cycle of the
  // permutation is walked once, the places done marked with -1.
  for (int32 start = 0; start < count; ++start) {
    if (from[uint32(start)] < 0 || from[uint32(start)] == start) continue;
    const TPoiStruct first = pois[start];
    int32 at = start;
    for (;;) {
      const int32 source = from[uint32(at)];
      from[uint32(at)] = -1;
      if (source == start) {
        pois[at] = first;
        break;
      }
      pois[at] = pois[source];
      at = source;
    }
  }
}

bool CLocationEngine::SetPOIStrings(const TPoiStruct* poi, tq7PWString& text, uint32 tileId) {
  IReader* reader = m_pMapReader ? m_pMapReader->GetReader() : nullptr;
  if (!reader || !poi) return false;
  auto append = [&](uint32 offset, const wchar* joiner) {
    const wchar* s = reader->ReadString(offset, false, tileId, nullptr, nullptr);
    if (!s || !*s) return;
    if (joiner && !text.IsEmpty()) text.Append(joiner);
    text.Append(s);
  };
  append(poi->arrNameOffsets[0], nullptr);
  const uint32 further = poi->FurtherNames();
  if (further == 1 || further == 2) {
    const wchar* second = reader->ReadString(poi->arrNameOffsets[1], false, tileId, nullptr, nullptr);
    if (second && *second && second[0] != u'[') {
      const uint32 n = text.GetLength();
      const bool afterBracket = further == 1 && n && text[n - 1] == u']';
      if (!text.IsEmpty()) text.Append(afterBracket ? u"\r" : u" ");
      text.Append(second);
    }
  }
  if (further == 2) append(poi->arrNameOffsets[2], u"\r");
  if (IsPlace(poi->nClass)) AppendCategoryTexts(poi->nCategory, poi->nCategory2, text);
  return true;
}

void CLocationEngine::AppendCategoryTexts(uint32 category, uint32 subType, tq7PWString& text) {
  IUIString* strings = m_pMapReader ? m_pMapReader->GetUIString() : nullptr;
  if (!strings) return;
  auto appendUI = [&](uint32 id) {
    const wchar* s = strings->GetStringUI(int32(id));
    if (!s || !*s) return;
    text.Append(u"\r");
    text.Append(s);
  };
  if (category < kCategories) appendUI(kCategoryNames + category);
  if (subType >= 1 && subType <= 53) appendUI(kSubTypeNames + subType);
}

bool CLocationEngine::GetSearchRect(recti& out) {
  const TRequest& q = m_request;
  const recti& r = q.areaBox;
  if (r.left != r.right && r.top != r.bottom) {
    out = r;
  } else if (q.position.x != int32(kNotGiven) && q.position.y != int32(kNotGiven)) {
    m_pMapReader->GetSearchRectAroundPoint(q.position, m_nMaxPoiDistance, out);
  } else {
    return false;
  }
  const int32 w = std::abs(m_pMapReader->GetMapWidth()), h = std::abs(m_pMapReader->GetMapHeight());
  auto clamp = [](int32 v, int32 hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
  out = recti(clamp(out.left, w), clamp(out.top, h), clamp(out.right, w), clamp(out.bottom, h), true);
  return true;
}

bool CLocationEngine::SearchAdminAroundPoint() {
  ResetResults();
  // The area of the map nearest to the request's point (in world map units):
  // that of the nearest street or place, named by its own (highest named)
  // level; the rings widen past the first fifty while they still meet tiles.
  bool found = false;
  const TRequest& q = m_request;
  if (m_pMapReader && q.position.x != int32(kNotGiven) && q.position.y != int32(kNotGiven)) {
    TAdminData area;
    area.name[0] = 0;
    area.levelNames[0] = 0;
    area.level = 0;
    uint32 index = 0;
    const volatile bool never = false;
    found = m_pMapReader->FindNearestAdmin(q.reservedPair, &area, index, never, true) && area.name[0] != 0;
    if (found && (!m_results.admins.push_back(area) || m_results.admins.failed())) {
      m_results.admins.clear_failed();
      TQ7_LOG(TQ7_LOG_ERROR, "Stl library push_back() failed! Memory allocation error!");
      found = false;
    }
  }
  IReader* map = MapReader();
  if (IMultiFileLocations* locations = map ? map->GetMultiFileLocations() : nullptr) locations->Clear();
  if (!found) {
    FailSearch(0, __LINE__, kFile);
    TQ7_LOG(TQ7_LOG_ERROR, "SearchAdminAroundPoint failed!");
  }
  if (m_pWorkBuffer) m_pWorkBuffer->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 0, false);
  return found;
}

bool CLocationEngine::SearchPOIAroundPoint() {
  const TRequest& q = m_request;
  ResetResults();
  const uint32 m = q.maxResults;
  // The application 48 (the host's application identifier) keeps no
  // reserve for the upper level and no far-tile level rule.
  const bool variant48 = tq7Platform::GetProductCode() == 48;
  uint32 reserve = variant48 ? 0 : std::max<uint32>(1, uint32(std::floor(m * 0.1 + 0.5)));
  uint32 n = 0;
  bool failed = false;
  auto fail = [&](uint32 code, int32 line) {
    FailSearch(code, line, kFile);
    failed = true;
  };
  if (!m_pMapReader || !m_pMapReader->GetReader() || !InitBufferData() ||
      !m_pWorkBuffer->IsValid(CAlgorithmsBuffer::EBUF_MAIN) ||
      m_pWorkBuffer->GetBufferSize(CAlgorithmsBuffer::EBUF_MAIN) == 0) {
    fail(eErrNoMemory, __LINE__);
  }
  TLocationKeyword keywords[TLocationKeyword::kMaxKeywords];
  uint32 keywordCount = 0;
  recti area;
  IReader* reader = m_pMapReader ? m_pMapReader->GetReader() : nullptr;
  tq7std::vector<C3DFile::TTileDistance> order;
  uint32 collected = 0;
  if (!failed) {
    ParseKeywords(keywords, keywordCount);
    const bool haveArea = GetSearchRect(area);
    ReportProgress(10);
    reader->ClearCollectedTiles();
    const recti& map = m_pMapReader->GetMapRect();
    const recti world(map.left + area.left, map.top - area.bottom, map.left + area.right, map.top - area.top, true);
    if (!haveArea || area.Width() == 0 || area.Height() == 0 ||
        !reader->CollectVisibleTiles(world, collected, false, true)) {
      TQ7_LOG(TQ7_LOG_ERROR, "SearchPOIAroundPoint(): GetVisibleTiles(Rect(%i,%i,%i,%i)) failed!", area.left,
              area.top, area.right, area.bottom);
      // an empty area finds nothing: reported as an internal error, not as success
      fail(eErrInternal, __LINE__);
    } else if (Cancelled()) {
      fail(eErrAborted, __LINE__);
    } else if (collected == 0) {
      fail(eErrInvalidSearch, __LINE__);
    } else {
      ReportProgress(20);
      if (!m_pMapReader->SortCollectedTilesByDistance(collected, q.position, order)) {
        TQ7_LOG(TQ7_LOG_ERROR, "SearchPOIAroundPoint(): SortVisibleTiles() failed!");
        fail(eErrInternal, __LINE__);
      }
    }
  }
  if (!failed) {
    // The main area: room for the records of one tile. A tile's records
    // are first only listed (position, class, where the record starts),
    // with the block's bytes after the list, and decoded in full as the
    // walk reaches them; a block that does not fit there is read as whole
    // records into the area.
    uint8* mainArea = static_cast<uint8*>(m_pWorkBuffer->GetBuffer(CAlgorithmsBuffer::EBUF_MAIN));
    const uint32 areaBytes = m_pWorkBuffer->GetBufferSize(CAlgorithmsBuffer::EBUF_MAIN);
    const int32 capacity = mainArea ? int32(areaBytes / sizeof(TPoiStruct)) : 0;
    if (capacity < 1) fail(eErrNoMemory, __LINE__);
    const uint32 placesBytes = uint32(capacity) * uint32(sizeof(C3DFile::TPoiPlace));
    // (each entry's fields are all written when the tile's records are
    // listed, before any is read: the list is not cleared first)
    C3DFile::TPoiPlace* places = reinterpret_cast<C3DFile::TPoiPlace*>(mainArea);
    uint8* bytes = mainArea + placesBytes;
    const uint32 bytesCapacity = areaBytes > placesBytes ? areaBytes - placesBytes : 0;
    ReportProgress(40);
    uint8 level = 12;
    bool done = false;
    auto nextLevel = [&]() {
      if (level == 12) {
        if (n >= m) return true;
        level = n + reserve < m ? 12 : 11;
      } else if (n >= 4 * m) {
        return true;
      }
      return false;
    };
    // The places' distances to the point, measured as a tile's places are
    // listed (without memory for them the walk measures them itself).
    struct TDistances {
      uint64* block;
      ~TDistances() { TQ7Free(block); }
    } measured{capacity > 0 ? static_cast<uint64*>(TQ7Alloc(uint32(capacity) * uint32(sizeof(uint64)))) : nullptr};
    tq7PWString text;
    const vec2i origin(m_pMapReader->GetMapRect().left, m_pMapReader->GetMapRect().top);
    uint32 stringTile = 0;
    // One record of the tile, in the walk's order: taken when it passes.
    auto consider = [&](const TPoiStruct& p) {
      if (!IsPlace(p.nClass) || p.nClass > level) return;
      if (p.nCategory >= kCategories || !m_categoryFilter[p.nCategory] || p.nCategory == kNeverShown) return;
      if (p.ptPosition.x < area.left || p.ptPosition.x >= area.right || p.ptPosition.y < area.top ||
          p.ptPosition.y >= area.bottom)
        return;
      const int32 metres = m_pMapReader->GetWGS84()->GetFlatDistM(q.position, p.ptPosition);
      if (metres > m_nMaxPoiDistance) return;
      text.Empty();
      SetPOIStrings(&p, text, stringTile);
      if (keywordCount && !MatchKeywords(text, keywords, keywordCount, &p)) return;
      TLocationData d = TLocationData::Blank();
      d.SetPosition(origin.x + p.ptPosition.x, origin.y - p.ptPosition.y);
      d.values[2] = 0;
      d.order = metres;
      d.value1 = 0;
      d.value2 = 0;
      d.SetType(p.nClass);
      d.SetCategory(p.nCategory);
      d.SetSubType(p.nCategory2);
      d.value4 = uint8(p.wExtraValue);
      d.SetGroup(3);
      d.name.AssignN(text.GetString(), std::min(text.GetLength(), kNameLimit));
      if (!m_results.AddItem(std::move(d), false)) {
        fail(eErrNoMemory, __LINE__);
        return;
      }
      ++n;
      done = nextLevel();
    };
    TPoiStruct record;
    for (uint32 t = 0; !failed && !done && t < order.size(); ++t) {
      if (Cancelled()) {
        fail(eErrAborted, __LINE__);
        break;
      }
      if (!variant48 && order[t].distance > kFarTileUnits) level = 11;
      const int32 tileIndex = int32(order[t].index);
      int32 count = capacity;
      uint32 tileId = 0;
      bool fits = true;
      C3DFile::TPlaceDistances distances;
      distances.around = q.position;
      distances.distances = measured.block;
      if (!m_pMapReader->GetTilePOIPlaces(tileIndex, bytes, bytesCapacity, places, count, tileId, nullptr, 11, level,
                                          fits, measured.block ? &distances : nullptr) ||
          !fits) {
        TPoiArea<TPoiStruct> pois(mainArea, areaBytes);
        count = capacity;
        if (fits || !m_pMapReader->GetTilePOIs(tileIndex, pois.Records(), count, tileId, nullptr, 11, level)) {
          TQ7_LOG(TQ7_LOG_ERROR, "SearchPOIAroundPoint(): GetTilePOIs(%i) failed", int32(tileId));
          fail(eErrInternal, __LINE__);
          break;
        }
        if (count <= 0) continue;
        stringTile = m_pMapReader->GetStringTileId(tileId, false);
        // the nearest first once the tile can fill the results
        bool nearestFirst = uint32(count) + n >= m;
        CNearestWalk walk(&pois.Records()[0].ptPosition, sizeof(TPoiStruct), nearestFirst ? count : 0, q.position);
        if (nearestFirst && !walk.Ready()) {
          // without room for the walk the records are put in its order
          SortInWalkOrder(pois.Records(), count, q.position, PoiPosition);
          nearestFirst = false;
        }
        for (int32 k = 0; k < count && !done && !failed; ++k) consider(pois.Records()[nearestFirst ? walk.Next() : k]);
      } else {
        if (count <= 0) continue;
        stringTile = m_pMapReader->GetStringTileId(tileId, false);
        bool nearestFirst = uint32(count) + n >= m;
        CNearestWalk walk = measured.block
                                ? CNearestWalk(measured.block, nearestFirst ? count : 0, distances.farthest)
                                : CNearestWalk(&places[0].position, sizeof(C3DFile::TPoiPlace),
                                               nearestFirst ? count : 0, q.position);
        if (nearestFirst && !walk.Ready()) {
          SortInWalkOrder(places, count, q.position, PlacePosition);
          nearestFirst = false;
        }
        for (int32 k = 0; k < count && !done && !failed; ++k) {
          const C3DFile::TPoiPlace& place = places[nearestFirst ? walk.Next() : k];
          // the class first: the others are not decoded
          if (!IsPlace(place.cls) || place.cls > level) continue;
          if (!m_pMapReader->DecodeTilePOI(tileIndex, bytes, place, record)) {
            TQ7_LOG(TQ7_LOG_ERROR, "SearchPOIAroundPoint(): GetTilePOIs(%i) failed", int32(tileId));
            fail(eErrInternal, __LINE__);
            break;
          }
          consider(record);
        }
      }
      if (!failed && !done) done = nextLevel();
      ReportProgress(int32(40 + t * 50 / order.size()));
    }
    if (!failed && n >= 1) m_results.SortPOIs();
  }
  if (failed && GetErrorCode() != eErrInvalidSearch) {
    ResetResults();
    TQ7_LOG(TQ7_LOG_ERROR, "SearchPOIAroundPoint(): try-catch: Location searching failed!");
  }
  ReportProgress(100);
  SetStatus(n >= kLimitedResults ? eStatusLimited : (n >= 1 ? eStatusFound : eStatusNothing));
  if (m_pWorkBuffer) m_pWorkBuffer->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 0, false);
  return true;
}
