/*
 * Manages the tile quadtree of one open map: a grid of level 0 nodes, plus two node caches for
 * deeper levels, one of them for threads other than the main one. InitMap sets the geometry and
 * must succeed before tiles can be looked up. Rectangle queries walk the grid into a list of tile
 * ids, GetNode turns an id into a node with its header read, and GetTileData wraps that node in a
 * view. Tiles without data can be marked pending and requested from the online connection. Node
 * lookups take the scene's map-data lock where there is a scene.
 */
#include "Engine/QTMap/QTMap.h"

#include <atomic>
#include <mutex>
#include <cmath>
#include <pthread.h>

#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Platform/stl/heap_sort.h"
#include "Platform/stl/vector.h"

namespace {
// Edges are inclusive, so rectangles that only touch count as overlapping. Both must be
// normalized, with left not above right and top not above bottom.
bool Overlaps(const recti& a, const recti& b) {
  return a.right >= b.left && b.right >= a.left && a.bottom >= b.top && b.bottom >= a.top;
}
}  // namespace

// A node may be given to another tile only when it is not pinned, awaits no download of either
// kind and holds no resources. Otherwise a holder or an arriving tile would meet a node that now
// stands for something else.
bool CQTMap::TTilesCache::CanReuse(const CQTreeNode& n) {
  return !(n.GetStatus() & (kTS_Pinned | kTS_Pending | kTS_SecondaryPending)) && !n.HasResources();
}

recti CQTMap::TSearchSysTileData::GetRect() const {
  if (!m_pNode) return recti();
  const recti& r = m_pNode->GetRect();
  return recti(r.left, r.bottom, r.right, r.top);
}

uint32 CQTMap::TSearchSysTileData::GetOffset(uint32 type) const {
  if (!m_pNode) return kNoTile;
  switch (type) {
    case kTT_Roads: return m_pNode->m_roadBase;
    case kTT_Nodes: return m_pNode->m_nodeBase;
    case kTT_Links:
      // Detailed links are handed out for nodes of level kind 2 alone; other kinds answer kNoTile
      // even if a base is set.
      return (m_pNode->GetLevelKind() == 2 && m_pNode->m_detailedBase != kNoTile) ? m_pNode->m_detailedBase : kNoTile;
    case kTT_Strings: return m_pNode->m_stringBase;
    case kTT_Admin: return m_pNode->m_adminBase;
    default:
      TQ7_LOG(TQ7_LOG_ERROR, "Resource type %d is not processed!", int32(type));
      return kNoTile;
  }
}

uint32 CQTMap::TSearchSysTileData::GetSize(uint32 type) const {
  if (!m_pNode) return kNoTile;
  switch (type) {
    case kTT_Roads: return m_pNode->m_roadSize;
    case kTT_Nodes: return m_pNode->m_nodeSize;
    case kTT_Links: return m_pNode->m_detailedSize;
    case kTT_Strings: return m_pNode->m_stringSize;
    case kTT_Admin: return m_pNode->m_adminSize;
    default:
      TQ7_LOG(TQ7_LOG_ERROR, "Resource type %d is not processed!", int32(type));
      return kNoTile;
  }
}

uint32 CQTMap::TSearchSysTileData::GetInfo(uint32 type) const {
  if (!m_pNode) return kNoTile;
  if (type == kTT_Links) return m_pNode->m_linkHeaderSize;
  TQ7_LOG(TQ7_LOG_ERROR, "Resource type %d is not processed!", int32(type));
  return kNoTile;
}

uint64 IReader::NextInstance() {
  static std::atomic<uint64> s_next{0};
  // The value after the increment is returned, so the first reader gets 1. The atomic counter
  // keeps numbers distinct when readers are created on several threads.
  return ++s_next;
}

namespace {
std::mutex g_closingMutex;
// Kept for the whole process: a map may close while statics are destroyed.
tq7std::vector<IReader::IClosingObserver*>& ClosingObservers() {
  static tq7std::vector<IReader::IClosingObserver*>* s_observers = new tq7std::vector<IReader::IClosingObserver*>();
  return *s_observers;
}
}  // namespace

// Registering the same observer again has no effect, so it is told once per closing. The list
// keeps plain pointers and nothing here removes them, so an observer must outlive the readers.
void IReader::AddClosingObserver(IClosingObserver* observer) {
  std::lock_guard<std::mutex> g(g_closingMutex);
  tq7std::vector<IClosingObserver*>& all = ClosingObservers();
  for (uint32 i = 0; i < all.size(); ++i)
    if (all[i] == observer) return;
  all.push_back(observer);
}

void IReader::TellClosing() {
  if (m_closing) return;
  m_closing = true;
  // The mutex stays held during the callbacks and is not recursive: an observer must not register
  // another observer or close another reader from OnReaderClosing, or the thread would deadlock.
  std::lock_guard<std::mutex> g(g_closingMutex);
  tq7std::vector<IClosingObserver*>& all = ClosingObservers();
  for (uint32 i = 0; i < all.size(); ++i) all[i]->OnReaderClosing(this);
}

CQTMap::CQTMap() {}

CQTMap::~CQTMap() {
  // Comes before ResetCache because observers may still read through the map. A derived class has
  // to call it in its own destructor, since its overrides are already gone here; this call then
  // does nothing.
  TellClosing();
  ResetCache();
}

bool CQTMap::IsMainThread() {
  tq7Platform* p = tq7Platform::Get();
  return p && pthread_equal(p->GetMainThreadId(), pthread_self());
}

bool CQTMap::IsOnlineConnected() { return false; }
bool CQTMap::CanDownloadTiles() { return false; }

// Null without a scene, in which case the lookups run unlocked.
tq7PCriticalSection* CQTMap::MapDataLock() const { return m_pScene ? &m_pScene->GetMapDataLock() : nullptr; }

// Deletes the grid nodes using the current column and row counts, so these must not change before
// it has run. The recent pairs, both tile views and the download list hold plain node pointers and
// are cleared along with the nodes. Safe to repeat, as freed pointers become null.
void CQTMap::ResetCache() {
  if (m_ppQTree) {
    for (uint32 i = 0; i < m_columns * m_rows; ++i) delete m_ppQTree[i];
    TQ7Free(m_ppQTree);
    m_ppQTree = nullptr;
  }
  TQ7Free(m_pSizes);
  m_pSizes = nullptr;
  m_mainCache.Resize(0, 1.0f);
  m_otherCache.Resize(0, 1.0f);
  m_recentMain[0] = m_recentMain[1] = m_recentOther[0] = m_recentOther[1] = nullptr;
  m_tileDataMain.Set(nullptr);
  m_tileDataOther.Set(nullptr);
  m_downloads.clear();
}

bool CQTMap::InitMap(const int32* rect, uint32 columns, uint32 rows, uint32 depth) {
  // Runs before the new counts are stored, because it walks the old grid with the old ones.
  ResetCache();
  m_rect = recti(rect[0], rect[1], rect[2], rect[3]);
  m_columns = columns;
  m_rows = rows;
  m_depth = depth;
  if (columns == 0 || rows == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "Domain is too small!");
    return false;
  }
  m_ppQTree = static_cast<CQTreeNode**>(TQ7Alloc(columns * rows * sizeof(CQTreeNode*)));
  m_pSizes = static_cast<uint32*>(TQ7Alloc((depth + 1) * 4));
  if (!m_ppQTree || !m_pSizes || !ResizeTileCache(true, false)) {
    TQ7_RAISE(1, 0, u"" __FILE__);
    TQ7_LOG(TQ7_LOG_ERROR, "Error initializing QTMap !");
    // The fresh array is still uninitialized here; without the nulls ResetCache would delete
    // garbage pointers.
    if (m_ppQTree) {
      for (uint32 i = 0; i < columns * rows; ++i) m_ppQTree[i] = nullptr;
    }
    ResetCache();
    return false;
  }
  for (uint32 i = 0; i < columns * rows; ++i) m_ppQTree[i] = nullptr;
  // Tiles are square, with the side taken from the map's width alone, and each level halves it: a
  // level 0 side of 1024 gives 128 at level 3.
  uint32 side = uint32(m_rect.right - m_rect.left) / columns;
  for (uint32 l = 0; l <= depth; ++l) m_pSizes[l] = side >> l;
  return true;
}

bool CQTMap::ResizeTileCache(bool mainCache, bool release) {
  TTilesCache& cache = mainCache ? m_mainCache : m_otherCache;
  CQTreeNode** recent = mainCache ? m_recentMain : m_recentOther;
  recent[0] = recent[1] = nullptr;
  if (release) return cache.Resize(0, 1.0f);
  // The estimate only decides whether to log: depth 22 gives 986 and stays quiet, depth 23 gives
  // 1030 and logs. The cache gets its fixed size either way.
  double estimate = double(m_depth) * 32 * 1.4;
  int32 elements = int32(estimate + 0.5);
  if (elements > 1000) TQ7_LOG(TQ7_LOG_ERROR, "Tile cache elements(%i) > 1000", elements);
  return cache.Resize(kCacheNodes, kCacheLoad);
}

void CQTMap::GetGridCellRect(uint32 c, uint32 r, recti& rect) const {
  int64 cols = m_columns ? m_columns : 1, rows = m_rows ? m_rows : 1;
  // Weights the two map edges in 64 bits, so the products do not overflow. A cell's right edge
  // uses the same formula as its neighbour's left edge and leaves no gap: a width of 10 from 0 in
  // three columns gives 0-3, 3-6 and 6-10.
  rect.left = int32((int64(m_rect.left) * (cols - c) + int64(m_rect.right) * c) / cols);
  rect.right = int32((int64(m_rect.left) * (cols - c - 1) + int64(m_rect.right) * (c + 1)) / cols);
  rect.top = int32((int64(m_rect.top) * (rows - r) + int64(m_rect.bottom) * r) / rows);
  rect.bottom = int32((int64(m_rect.top) * (rows - r - 1) + int64(m_rect.bottom) * (r + 1)) / rows);
}

void CQTMap::GetTileRect(uint32 column, uint32 row, uint32 level, recti& rect) const {
  if (level > m_depth || !m_pSizes) {
    TQ7_ASSERT_TEXT(false, "uiLevel <= m_uiQTreeDepth");
    rect = recti();
    return;
  }
  uint32 s = m_pSizes[level];
  rect.left = int32(int64(m_rect.left) + int64(s) * column);
  rect.top = int32(int64(m_rect.top) + int64(s) * row);
  rect.right = int32(int64(rect.left) + s);
  rect.bottom = int32(int64(rect.top) + s);
}

CQTreeNode* CQTMap::GetGridNode(uint32 column, uint32 row) const {
  if (!m_ppQTree || column >= m_columns || row >= m_rows) return nullptr;
  return m_ppQTree[column + m_columns * row];
}

// The second cache serves only threads other than the main one, and only once it has been given
// entries. A tile below level 0 may then exist as two separate nodes, one in each cache.
bool CQTMap::UseOtherCache(bool mainCacheOnly) const {
  return !mainCacheOnly && m_otherCache.EntryCount() != 0 && !IsMainThread();
}

CQTreeNode* CQTMap::GetNode(uint32 tileId, bool readHeader, bool mainCacheOnly) {
  if (tileId == kNoTile) return nullptr;
  // tile jobs of the pool look nodes up too: the caches and recent pairs
  // change under the (recursive) map-data lock
  tq7PCriticalSection* lock = MapDataLock();
  if (lock) lock->Lock(1);
  CQTreeNode* found = GetNodeLocked(tileId, readHeader, mainCacheOnly);
  if (lock) lock->Unlock();
  return found;
}

// Tries the two most recent nodes first, then the grid for level 0 or the cache for deeper levels.
// The caller must hold the map-data lock if there is one.
CQTreeNode* CQTMap::GetNodeLocked(uint32 tileId, bool readHeader, bool mainCacheOnly) {
  bool other = UseOtherCache(mainCacheOnly);
  TTilesCache& cache = other ? m_otherCache : m_mainCache;
  CQTreeNode** recent = other ? m_recentOther : m_recentMain;
  CQTreeNode* node = nullptr;
  if (recent[0] && recent[0]->GetTileId() == tileId)
    node = recent[0];
  else if (recent[1] && recent[1]->GetTileId() == tileId)
    node = recent[1];
  if (!node) {
    if (TQ7TileLevel(tileId) == 0) {
      // A level 0 id keeps the column in its low four bits and the row in the next three: low bits
      // 0x25 mean column 5, row 2.
      uint32 c = tileId & 15, r = (tileId & 0x7F) >> 4;
      node = GetGridNode(c, r);
      if (!node) return nullptr;
    } else {
      bool isNew = false;
      node = cache.Get(tileId, isNew);
      if (!node) return nullptr;
      // A node new to this tile may have served another one, so its old resources go before Init
      // binds it.
      if (isNew) {
        node->ReleaseResources();
        node->Init(this, tileId);
      }
    }
  }
  // A failed header read still returns the node, so callers that need the header check
  // IsHeaderRead, as GetTileData does.
  if (readHeader && !node->IsHeaderRead()) node->ReadTileHeader(this);
  // Keeps the latest node in front: with A, B held, asking for B gives B, A, and asking for C
  // gives C, A.
  if (recent[0] != node) {
    recent[1] = recent[0];
    recent[0] = node;
  }
  return node;
}

CQTreeNode* CQTMap::FindCachedNode(uint32 tileId, bool mainCacheOnly) {
  if (tileId == kNoTile) return nullptr;
  tq7PCriticalSection* lock = MapDataLock();
  if (lock) lock->Lock(1);
  CQTreeNode* n = FindCachedNodeLocked(tileId, mainCacheOnly);
  if (lock) lock->Unlock();
  return n;
}

// Looks only at what is already there: unlike GetNodeLocked it initializes no node, reads no
// header and leaves the recent pair alone.
CQTreeNode* CQTMap::FindCachedNodeLocked(uint32 tileId, bool mainCacheOnly) {
  if (TQ7TileLevel(tileId) == 0) return GetGridNode(tileId & 15, (tileId & 0x7F) >> 4);
  TTilesCache& cache = UseOtherCache(mainCacheOnly) ? m_otherCache : m_mainCache;
  return cache.Find(tileId, true);
}

bool CQTMap::GetIntRectNodes_Offbrd(const recti& rect, const uint32 level, TQTNodeIDVector* ids, bool online) {
  // A rectangle off the map, or a map without a grid, is a success that adds nothing.
  if (!Overlaps(rect, m_rect) || !m_ppQTree) return true;
  for (uint32 r = 0; r < m_rows; ++r)
    for (uint32 c = 0; c < m_columns; ++c) {
      CQTreeNode* n = m_ppQTree[c + m_columns * r];
      if (n && !n->CollectTileIdsInRect(rect, 0, level, *ids, online, this)) {
        TQ7_LOG(TQ7_LOG_ERROR, "Findinding of visible nodes failed!");
        return false;
      }
    }
  return true;
}

bool CQTMap::GetIntRectNodes_Offbrd(const recti& rect, uint32 level, TQTNodeVector* nodes, bool skipUnread,
                                    bool pin) {
  if (!Overlaps(rect, m_rect) || !m_ppQTree) return true;
  for (uint32 r = 0; r < m_rows; ++r)
    for (uint32 c = 0; c < m_columns; ++c) {
      CQTreeNode* n = m_ppQTree[c + m_columns * r];
      if (n && !n->CollectNodesInRect(rect, 0, level, *nodes, this, skipUnread, pin)) {
        TQ7_LOG(TQ7_LOG_ERROR, "Findinding of visible nodes failed!");
        return false;
      }
    }
  return true;
}

void CQTMap::ClearCollectedTiles() { CollectedTiles().clear(); }

int32 CQTMap::CollectVisibleTiles(const recti& rectIn, uint32& count, bool download, bool detailedOnly) {
  recti rect = rectIn;
  rect.Normalize();
  TQTNodeIDVector& list = CollectedTiles();
  if (!list.empty()) {
    recti bounds;
    for (uint32 i = 0; i < list.size(); ++i) {
      recti b;
      GetTileBounds(list[i], b, false);
      b.Normalize();
      if (i == 0)
        bounds = b;
      else
        bounds.Union(b);
    }
    // If the bounding box of the previous list covers the new rectangle, the list is only trimmed:
    // tiles spanning 0 to 100 serve a view of 20 to 60. This path walks no tree and starts no
    // download; ClearCollectedTiles forces a new walk.
    if (bounds.left <= rect.left && bounds.top <= rect.top && bounds.right >= rect.right &&
        bounds.bottom >= rect.bottom) {
      // Runs backwards so that erasing an entry does not shift those still to be visited.
      for (uint32 i = list.size(); i-- > 0;) {
        recti b;
        GetTileBounds(list[i], b, false);
        b.Normalize();
        if (!Overlaps(b, rect)) list.erase(i);
      }
      count = list.size();
      return 1;
    }
  }
  list.clear();
  count = 0;
  bool online = download && CanDownloadTiles();
  if (!GetIntRectNodes_Offbrd(rect, m_depth, &list, online)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Computing of tiles inside of a given georect failed!");
    return 0;
  }
  CMapBaseValues* mbv = GetMapBaseVal();
  if (!detailedOnly && IsOnlineConnected() && mbv && m_depth == mbv->QTREE_LEVELS) {
    // MAP_STRING_LEVEL counts levels up from the deepest one: with a depth of 13 and a value of 4,
    // this adds the tiles of level 9.
    if (!GetIntRectNodes_Offbrd(rect, m_depth - mbv->MAP_STRING_LEVEL, &list, online)) {
      TQ7_LOG(TQ7_LOG_ERROR, "Computing of tiles inside of a given georect failed!");
      return 0;
    }
  }
  if (online) {
    // Tiles to fetch leave the list for the download list, which is asked
    // of the online connection.
    m_downloads.clear();
    for (uint32 i = list.size(); i-- > 0;) {
      CQTreeNode* n = GetNode(list[i], true, false);
      if (!n) continue;
      // Already on its way: it leaves the list but is not requested a second time.
      if (n->GetStatus() & kTS_Pending) {
        list.erase(i);
      } else if (!IsTileDataAvailable(list[i])) {
        m_downloads.push_back(n);
        list.erase(i);
      }
    }
    if (!m_downloads.empty()) RequestDownload(&m_downloads, nullptr);
  }
  // After an online pass the count covers just the tiles left in the list, and a refused download
  // does not make the call fail.
  count = list.size();
  return 1;
}

int32 CQTMap::CollectDetailedTiles(const recti& rect, uint32& count, bool checkTiles) {
  TQTNodeIDVector& list = CollectedTiles();
  uint32 s = GetTileSize(m_depth);
  if (s == 0) return 0;
  // The right and bottom edges are exclusive: with tiles of 100, a span of 0 to 200 gives columns
  // 0 and 1. The rectangle must not start left of or above the map, as the unsigned conversion
  // would turn a negative distance into a huge one. Ids are appended to whatever the list already
  // holds.
  uint32 c0 = uint32(rect.left - m_rect.left) / s, c1 = uint32(rect.right - 1 - m_rect.left) / s + 1;
  uint32 r0 = uint32(rect.top - m_rect.top) / s, r1 = uint32(rect.bottom - 1 - m_rect.top) / s + 1;
  for (uint32 r = r0; r < r1; ++r)
    for (uint32 c = c0; c < c1; ++c) {
      uint32 id = MakeTileId(c, r, m_depth);
      if (checkTiles) {
        CQTreeNode* n = GetNode(id, true, false);
        if (!n) {
          TQ7_LOG(TQ7_LOG_ERROR, "Reading of tile %d failed!", int32(id));
          count = list.size();
          return 0;
        }
        // A tile that is empty or whose header could not be read is passed over without failing
        // the call.
        if (n->GetStatus() & (kTS_HeaderUnread | kTS_Empty)) continue;
      }
      if (!list.push_back(id)) return 0;
    }
  count = list.size();
  return 1;
}

// Returns one of two shared views, for the main thread or for the others, and never null; a bad
// index or unread header leaves it unbound. The next call from the same side rebinds it, so finish
// with one tile before asking for another.
IReader::ITileData* CQTMap::GetTileData(uint32 idOrIndex, bool byIndex) {
  bool main = IsMainThread();
  TSearchSysTileData& data = main ? m_tileDataMain : m_tileDataOther;
  TQTNodeIDVector& list = CollectedTiles();
  uint32 id = idOrIndex;
  if (byIndex) {
    if (idOrIndex >= list.size()) {
      data.Set(nullptr);
      return &data;
    }
    id = list[idOrIndex];
  }
  CQTreeNode* n = GetNode(id, true, false);
  data.Set(n && n->IsHeaderRead() ? n : nullptr);
  return &data;
}

void CQTMap::GetTileBounds(uint32 idOrIndex, recti& rect, bool byIndex) {
  uint32 id = idOrIndex;
  if (byIndex) {
    TQTNodeIDVector& list = CollectedTiles();
    if (idOrIndex >= list.size()) {
      rect = recti();
      return;
    }
    id = list[idOrIndex];
  }
  uint32 c = 0, r = 0, l = 0;
  DecodeTileId(id, c, r, l);
  if (l > m_depth) {
    TQ7_ASSERT_TEXT(false, "uiLevel <= m_uiQTreeDepth");
    rect = recti();
    return;
  }
  GetTileRect(c, r, l, rect);
}

// The scene tells which map holds the position.
bool CQTMap::IsPositionOnMap(const vec2i& pos) { return m_pScene && m_pScene->IsPositionOnMap(GetMapId(), pos); }

uint32 CQTMap::GetTileId(const vec2i& pos, uint32 level) {
  CMapBaseValues* mbv = GetMapBaseVal();
  // All ones asks for the deepest level.
  if (level == 0xFFFFFFFFu) level = mbv ? mbv->QTREE_LEVELS : m_depth;
  uint32 s = GetTileSize(level);
  if (s == 0) return kNoTile;
  // Tiles are counted from the map's left and top edges: with left at -1000 and a side of 500, x =
  // 250 falls in column 2. The position must not lie before those edges.
  return MakeTileId(uint32(pos.x - m_rect.left) / s, uint32(pos.y - m_rect.top) / s, level);
}

uint32 CQTMap::GetAncestorTileId(uint32 tileId, uint32 n) {
  CMapBaseValues* mbv = GetMapBaseVal();
  uint32 depth = mbv ? mbv->QTREE_LEVELS : m_depth;
  uint32 c = 0, r = 0, l = 0;
  DecodeTileId(tileId, c, r, l);
  // Each level up halves column and row: column 13, row 6, two levels up becomes column 3, row 1.
  // The result's level is counted from the full depth, not from the tile's own level, so tileId
  // must be of the deepest level and n no larger than the depth. GetStringLevelTileId checks the
  // level before calling.
  return MakeTileId(c >> n, r >> n, depth - n);
}

uint32 CQTMap::GetStringLevelTileId(uint32 tileId) {
  CMapBaseValues* mbv = GetMapBaseVal();
  if (!mbv || GetLevel(tileId) != mbv->QTREE_LEVELS) return kNoTile;
  return GetAncestorTileId(tileId, mbv->MAP_STRING_LEVEL);
}

uint32 CQTMap::DecodeTileId(uint32 tileId, uint32& column, uint32& row, uint32& level) {
  TQ7DecodeTileId(tileId, column, row, level);
  return level;
}

uint32 CQTMap::MakeTileId(uint32 column, uint32 row, uint32 level) { return TQ7MakeTileId(column, row, level); }

uint32 CQTMap::GetLevel(uint32 tileId) { return TQ7TileLevel(tileId); }

const uint8* CQTMap::LookupTile(uint32 tileId) const {
  uint32 c = 0, r = 0, l = 0;
  TQ7DecodeTileId(tileId, c, r, l);
  if (l >= m_countryLevels.size()) return nullptr;
  const tq7std::vector<TCountryRun>& runs = m_countryLevels[l];
  // Runs are ordered by row, then column, and each covers the tiles up to the next run's key. With
  // runs at 0x10000 and 0x10005, row 1, column 3 has key 0x10003 and belongs to the first. A tile
  // before the first run has no entry and gives null.
  uint32 key = (r << 16) | (c & 0xFFFF);
  uint32 lo = 0, hi = runs.size();
  while (lo < hi) {  // first run with a greater key
    uint32 mid = (lo + hi) / 2;
    if (runs[mid].key <= key)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == 0) return nullptr;
  uint32 index = runs[lo - 1].index;
  if (index >= m_countryStrings.size()) return nullptr;
  return m_countryPool.data() + m_countryStrings[index];
}

// Forgets download marks and missing-tile marks so that tiles can be tried again. With unload, the
// main cache's nodes also lose their resources and count as unread; grid nodes only have the marks
// cleared, and the other cache is left alone.
void CQTMap::ResetTileStates(bool unload) {
  m_mainCache.ForEachBound([&](CQTreeNode& n) {
    n.ClearStatus(kTS_Pending | kTS_SecondaryPending | kTS_NoTile);
    if (unload) {
      n.ReleaseResources();
      n.SetStatus(kTS_HeaderUnread);
    }
  });
  if (m_ppQTree)
    for (uint32 i = 0; i < m_columns * m_rows; ++i)
      if (m_ppQTree[i]) m_ppQTree[i]->ClearStatus(kTS_Pending | kTS_SecondaryPending | kTS_NoTile);
  m_recentMain[0] = m_recentMain[1] = nullptr;
  ClearTrafficOverlay();
}

namespace {
// The approximate camera distance of a tile's centre (no square root).
int32 CameraDistance(const CQTreeNode* n, int32 camX, int32 camY, float k) {
  const recti& r = n->GetRect();
  int32 a = int32(k * float(camX - (r.left + r.right) / 2));
  int32 b = camY - (r.top + r.bottom) / 2;
  a = a < 0 ? -a : a;
  b = b < 0 ? -b : b;
  // Approximates the hypotenuse from the longer and shorter side. For 400 and 300 it takes 400 +
  // 150 - 50 = 500; when the shorter is at most a third of the longer, as with 400 and 100, it
  // takes 400 + 12 = 412.
  if (a >= b) return 3 * b > a ? a + (b >> 1) - (a >> 3) : a + (b >> 3);
  return 3 * a > b ? b + (a >> 1) - (b >> 3) : b + (a >> 3);
}
}  // namespace

// Sorts the caller's vector in place: lower levels first, and within a level the tiles nearest the
// camera. Without a scene the camera is taken to be at (0, 0) with scale 1.
void CQTMap::SortByCameraDistance(TQTNodeVector& nodes) {
  int32 camX = 0, camY = 0;
  float k = 1.0f;
  if (m_pScene) m_pScene->GetCamera(camX, camY, k);
  auto before = [&](CQTreeNode* a, CQTreeNode* b) {
    if (a->GetLevel() != b->GetLevel()) return a->GetLevel() < b->GetLevel();
    return CameraDistance(a, camX, camY, k) < CameraDistance(b, camX, camY, k);
  };
  tq7std::heap_sort(nodes, before);
}

bool CQTMap::RequestDownload(TQTNodeVector* nodes, TQTNodeVector* secondary) {
  // Empty lists are treated as absent, and having nothing to request counts as success.
  if (nodes && nodes->empty()) nodes = nullptr;
  if (secondary && secondary->empty()) secondary = nullptr;
  if (!nodes && !secondary) return true;
  if (nodes) SortByCameraDistance(*nodes);
  if (secondary) SortByCameraDistance(*secondary);
  // Marked before the request goes: its first tiles may be stored (and
  // their marks cleared) on the connection's thread before it returns. A
  // refusal takes back only the marks set here.
  struct TMark {
    CQTreeNode* node;
    uint16 bit;
  };
  tq7std::vector<TMark> marked;
  auto mark = [&](TQTNodeVector* list, uint16 bit) {
    for (uint32 i = 0; list && i < list->size(); ++i) {
      CQTreeNode* n = (*list)[i];
      if (n->GetStatus() & bit) continue;
      // (without room to remember it, the node is asked for unmarked)
      if (marked.push_back(TMark{n, bit})) n->SetStatus(bit);
    }
  };
  mark(nodes, kTS_Pending);
  mark(secondary, kTS_SecondaryPending);
  HTTPOffboard* online = m_pScene ? m_pScene->GetOffboard() : nullptr;
  // A missing scene or connection ends like a refusal: the new marks are taken back and false is
  // returned. PruneFinishedDownloads then drops those nodes as no longer pending.
  if (online && online->DownloadTiles(GetMapId(), nodes, secondary, online->Host().GetStatistics(),
                                      HTTPOffboard::TOperationObserver()))
    return true;
  for (uint32 i = 0; i < marked.size(); ++i) marked[i].node->ClearStatus(marked[i].bit);
  if (m_pScene) m_pScene->SetRedrawFlagsLater(50, 3);
  return false;
}

bool CQTMap::PruneFinishedDownloads() {
  bool removed = false;
  // A cleared pending mark means the request is over, whether the tile arrived or was refused.
  // Going backwards keeps the remaining indexes valid while erasing.
  for (uint32 i = m_downloads.size(); i-- > 0;)
    if (!(m_downloads[i]->GetStatus() & kTS_Pending)) {
      m_downloads.erase(m_downloads.begin() + i);
      removed = true;
    }
  return removed;
}
