// The search for places around a point: the map's tiles around the point,
// nearest first, their places filtered by level, category, area, distance
// and keywords, ordered by group and distance.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "Platform/Logger.h"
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

}  // namespace

void CLocationEngine::SortPOIsByDistance(TPoiStruct* pois, int32 count, const vec2i& point) {
  if (!pois || count < 2) return;
  auto manhattan = [&point](const TPoiStruct& p) {
    return std::abs(int64(p.ptPosition.x) - point.x) + std::abs(int64(p.ptPosition.y) - point.y);
  };
  // The heap sort runs on (distance, index) pairs: the same comparisons give
  // the same order as sorting the records themselves, without moving the
  // large records at every step or measuring each distance again.
  struct TKeyed {
    int64 distance;
    int32 index;
  };
  tq7std::vector<TKeyed> keyed;
  if (!keyed.resize(uint32(count))) {
    auto farther = [&](const TPoiStruct& a, const TPoiStruct& b) { return manhattan(a) < manhattan(b); };
    std::make_heap(pois, pois + count, farther);
    std::sort_heap(pois, pois + count, farther);
    return;
  }
  for (int32 i = 0; i < count; ++i) keyed[uint32(i)] = TKeyed{manhattan(pois[i]), i};
  auto farther = [](const TKeyed& a, const TKeyed& b) { return a.distance < b.distance; };
  std::make_heap(keyed.begin(), keyed.end(), farther);
  std::sort_heap(keyed.begin(), keyed.end(), farther);
  // Position i takes the record that was at keyed[i].index: each cycle of the
  // permutation is walked once, the places done marked with -1.
  for (int32 start = 0; start < count; ++start) {
    if (keyed[uint32(start)].index < 0 || keyed[uint32(start)].index == start) continue;
    const TPoiStruct first = pois[start];
    int32 at = start;
    for (;;) {
      const int32 from = keyed[uint32(at)].index;
      keyed[uint32(at)].index = -1;
      if (from == start) {
        pois[at] = first;
        break;
      }
      pois[at] = pois[from];
      at = from;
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
  IUIString* strings = m_pMapReader->GetUIString();
  if (strings && IsPlace(poi->nClass)) {
    auto appendUI = [&](uint32 id) {
      const wchar* s = strings->GetStringUI(int32(id));
      if (!s || !*s) return;
      text.Append(u"\r");
      text.Append(s);
    };
    if (poi->nCategory < kCategories) appendUI(kCategoryNames + poi->nCategory);
    if (poi->nCategory2 >= 1 && poi->nCategory2 <= 53) appendUI(kSubTypeNames + poi->nCategory2);
  }
  return true;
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
  // the administrative look-up belongs to the full-text search, which is
  // not built yet: nothing is found
  ResetResults();
  TQ7_LOG(TQ7_LOG_ERROR, "SearchAdminAroundPoint failed!");
  if (m_pWorkBuffer) m_pWorkBuffer->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 0, false);
  return false;
}

bool CLocationEngine::SearchPOIAroundPoint() {
  const TRequest& q = m_request;
  ResetResults();
  const uint32 m = q.maxResults;
  const bool variant48 = s_variantCode == 48;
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
    TPoiArea<TPoiStruct> pois(m_pWorkBuffer->GetBuffer(CAlgorithmsBuffer::EBUF_MAIN),
                  m_pWorkBuffer->GetBufferSize(CAlgorithmsBuffer::EBUF_MAIN));
    if (pois.Capacity() < 1) fail(eErrNoMemory, __LINE__);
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
    tq7PWString text;
    for (uint32 t = 0; !failed && !done && t < order.size(); ++t) {
      if (Cancelled()) {
        fail(eErrAborted, __LINE__);
        break;
      }
      if (!variant48 && order[t].distance > kFarTileUnits) level = 11;
      int32 count = pois.Capacity();
      uint32 tileId = 0;
      if (!m_pMapReader->GetTilePOIs(int32(order[t].index), pois.Records(), count, tileId, nullptr, 11, level)) {
        TQ7_LOG(TQ7_LOG_ERROR, "SearchPOIAroundPoint(): GetTilePOIs(%i) failed", int32(tileId));
        fail(eErrInternal, __LINE__);
        break;
      }
      if (count <= 0) continue;
      if (uint32(count) + n >= m) SortPOIsByDistance(pois.Records(), count, q.position);
      const uint32 stringTile = m_pMapReader->GetStringTileId(tileId, false);
      const vec2i origin(m_pMapReader->GetMapRect().left, m_pMapReader->GetMapRect().top);
      for (int32 i = 0; i < count && !done; ++i) {
        const TPoiStruct& p = pois.Records()[i];
        if (!IsPlace(p.nClass) || p.nClass > level) continue;
        if (p.nCategory >= kCategories || !m_categoryFilter[p.nCategory] || p.nCategory == kNeverShown) continue;
        if (p.ptPosition.x < area.left || p.ptPosition.x >= area.right || p.ptPosition.y < area.top ||
            p.ptPosition.y >= area.bottom)
          continue;
        const int32 metres = m_pMapReader->GetWGS84()->GetFlatDistM(q.position, p.ptPosition);
        if (metres > m_nMaxPoiDistance) continue;
        text.Empty();
        SetPOIStrings(&p, text, stringTile);
        if (keywordCount && !MatchKeywords(text, keywords, keywordCount, &p)) continue;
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
        if (!m_results.AddItem(d, false)) {
          fail(eErrNoMemory, __LINE__);
          break;
        }
        ++n;
        done = nextLevel();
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
