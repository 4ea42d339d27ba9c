/*
 * Reads road links, nodes, names and administrative areas out of map tiles for search, matching
 * and routing. A C3DFile is normally shared per map through the resource registry; Bind ties it to
 * a map reader, copies the map's base values and sizes the work buffers. A read then finds the
 * tile's block, puts bytes into the main buffer behind its used mark, lets a decoder fill the
 * caller's link or node, and puts the mark back. The main buffer's lock guards this path and the
 * link cache. The nearest-object searches run it over growing rings of tiles around a point.
 */
#include "SearchSys/inc/Common/DBReading_3D.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <vector>

#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/MapRes/LinkRecord.h"
#include "Engine/MapRes/MapFormat.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "SearchSys/inc/Navigation/MatchCandidate.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace {

// Every reader alive, so a release can tell a reader of ours from a pointer
// it does not own without touching it.
std::mutex g_liveMutex;
std::vector<const void*> g_live;

bool IsLive(const void* p) {
  std::lock_guard<std::mutex> g(g_liveMutex);
  return std::find(g_live.begin(), g_live.end(), p) != g_live.end();
}

// The map id is the low half: mapId 5 with keyHigh 1 gives 0x100000005. FindOrCreateEntry splits
// the key the same way.
uint64 KeyOf(uint32 mapId, uint32 keyHigh) { return (uint64(keyHigh) << 32) | mapId; }

// create decides whether a missing registry is set up. Once the registry exists, an unknown key
// gets a new, empty entry in either case, so a null result means that there is no registry or no
// memory.
TSearchResourcesEntry* EntryOf(uint32 mapId, uint32 keyHigh, bool create) {
  if (!TSearchResourcesRegistry::Get()) {
    if (!create || !TSearchResourcesRegistry::Create()) return nullptr;
  }
  return TSearchResourcesRegistry::Get()->FindOrCreateEntry(KeyOf(mapId, keyHigh));
}

}  // namespace

// Tells every reader alive of a map object that closes.
struct TClosingMaps : IReader::IClosingObserver {
  // The list's lock is held while ForgetReader takes a reader's main buffer lock. Code that
  // already holds a buffer lock must therefore not take g_liveMutex, or the two threads could wait
  // for each other.
  void OnReaderClosing(const IReader* reader) override {
    std::lock_guard<std::mutex> g(g_liveMutex);
    for (const void* p : g_live)
      static_cast<C3DFile*>(const_cast<IRoadNetworkReader*>(static_cast<const IRoadNetworkReader*>(p)))
          ->ForgetReader(reader);
  }
  // The observer is static because the map side keeps its address; call_once keeps many readers
  // from registering it more than once.
  static void Watch() {
    static TClosingMaps s_watch;
    static std::once_flag s_once;
    std::call_once(s_once, [] { IReader::AddClosingObserver(&s_watch); });
  }
};

// Hands out the one reader of this map and counts the user. The first call creates the reader
// without a map, so Init has to follow before it can read. The pointer goes back through Release
// with the same two ids.
IRoadNetworkReader* C3DFile::Acquire(uint32 mapId, uint32 keyHigh) {
  TSearchResourcesEntry* e = EntryOf(mapId, keyHigh, true);
  if (!e) return nullptr;
  if (!e->sharedReader) {
    e->sharedReader = new C3DFile(mapId, keyHigh);
    if (!e->sharedReader) return nullptr;
  }
  ++e->referenceCount;
  return e->sharedReader;
}

void C3DFile::Release(IRoadNetworkReader* reader, uint32 mapId, uint32 keyHigh) {
  if (!reader) return;
  TSearchResourcesEntry* e = EntryOf(mapId, keyHigh, false);
  if (!e || e->sharedReader != reader) {
    // A private reader: its own buffers go with it.
    const bool own = IsLive(static_cast<const void*>(reader));
    TQ7_ASSERT_TEXT(own, "reader released under a map id it was not acquired with");
    if (own) delete reader;
    return;
  }
  if (e->referenceCount > 0) --e->referenceCount;
  if (e->referenceCount == 0) {
    // The entry forgets the reader before the delete, and the count is 0 by now, so the destructor
    // does not report a forced delete.
    e->sharedReader = nullptr;
    delete reader;
  }
}

// Looks the entry up with keyHigh 0, so a map acquired under another high key has a different
// search buffer.
CAlgorithmsBuffer* C3DFile::GetSearchBuffer(uint32 mapId) {
  TSearchResourcesEntry* e = EntryOf(mapId, 0, true);
  return e ? &e->algorithmsBuffer : nullptr;
}

// Gives -1 when there is no registry, and 0 for a map that nobody has acquired while a registry
// exists.
int32 C3DFile::GetReferenceCount(uint32 mapId) {
  TSearchResourcesEntry* e = EntryOf(mapId, 0, false);
  return e ? int32(e->referenceCount) : -1;
}

C3DFile::TUpperLevelCache::~TUpperLevelCache() {
  for (TBlock& b : blocks) TQ7Free(b.data);
}

C3DFile::C3DFile(uint32 mapId, uint32 keyHigh) {
  m_mapKey[0] = mapId;
  m_mapKey[1] = keyHigh;
  SetWorld();
  TClosingMaps::Watch();  // never under the list's lock: a closing map takes both, the observers' lock first
  std::lock_guard<std::mutex> g(g_liveMutex);
  // Stored as the address of the IRoadNetworkReader base. IsLive compares with that address and
  // OnReaderClosing casts back through that base; with a plain this the address could differ.
  g_live.push_back(static_cast<const IRoadNetworkReader*>(this));
}

C3DFile::~C3DFile() {
  {
    // Leaves the list first, so that a map closing in another thread cannot call ForgetReader on a
    // half-destroyed object. The braces end the lock before EntryOf and the deletes run.
    std::lock_guard<std::mutex> g(g_liveMutex);
    auto it = std::find(g_live.begin(), g_live.end(), static_cast<const IRoadNetworkReader*>(this));
    if (it != g_live.end()) g_live.erase(it);
  }
  m_pReader = nullptr;
  // Shared buffers belong to the registry entry and outlive this reader, so private ones alone are
  // deleted here.
  if (m_bOwnsBuffers) delete m_pWorkBuffer;
  m_pWorkBuffer = nullptr;
  TSearchResourcesEntry* e = EntryOf(m_mapKey[0], m_mapKey[1], false);
  if (e && e->referenceCount != 0) TQ7_LOG(TQ7_LOG_ERROR, "~C3DFile() Forced delete");
  delete m_pUpperLevelCache;
  delete m_pPointsScratch;
  delete m_pBaseValues;
  TQ7Free(m_pTileWork);
}

// Stands in for a map's rectangle while none is bound: the whole world in 1/100000 degree, so 180
// degrees is 18000000. top is larger than bottom because absolute y grows to the north.
void C3DFile::SetWorld() {
  m_nMapWidth = kWorldWidth;
  m_nMapHeight = kWorldHeight;
  m_mapRect.left = -18000000;
  m_mapRect.top = 9000000;
  m_mapRect.right = 18000000;
  m_mapRect.bottom = -9000000;
}

bool C3DFile::Init(IReader* reader, IUIString* strings, bool noUpperLevelCache) {
  return Bind(reader, strings, !noUpperLevelCache, false, false);
}

// Like Init, but with buffers of its own, so its reads do not wait for the readers that share the
// registry entry's buffers.
bool C3DFile::InitPrivate(IReader* reader, IUIString* strings, bool noMainMinimum) {
  return Bind(reader, strings, true, true, noMainMinimum);
}

// routing lands in Init's noUpperLevelCache, so true binds the reader without creating an
// upper-level cache.
bool C3DFile::AttachReader(IReader* reader, IUIString* strings, bool routing) {
  return Init(reader, strings, routing);
}

// The address alone does not prove it is the same map: a new reader may be allocated where a
// closed one was. The instance number tells the two apart.
bool C3DFile::IsAttachedTo(const IReader* reader) const {
  return IsAttached() && reader && m_pReader == reader && m_readerInstance == reader->GetInstance();
}

// Drops a closing map from the bindings. If it was the current one, the reader falls back to the
// map bound most recently before it, or to no map when none is left or the older one cannot be
// bound.
void C3DFile::ForgetReader(const IReader* closing) {
  CReadingBuffersLock lock(m_pWorkBuffer, CReadingBuffers::EBUF_MAIN);  // a read under way ends first
  // Walks from the end, so an erase does not shift the entries still to be looked at.
  for (size_t i = m_bindings.size(); i-- > 0;)
    if (m_bindings[i].reader == closing && m_bindings[i].instance == closing->GetInstance())
      m_bindings.erase(m_bindings.begin() + ptrdiff_t(i));
  if (m_pReader != closing || m_readerInstance != closing->GetInstance()) return;
  if (m_bindings.empty()) {
    Bind(nullptr, nullptr, m_pUpperLevelCache != nullptr, m_bOwnsBuffers, false);
    return;
  }
  // Taken as a copy, because Bind erases and appends entries of m_bindings and would pull a
  // reference from under itself.
  const TBinding next = m_bindings.back();
  if (!Bind(next.reader, next.strings, next.makeCache, m_bOwnsBuffers, next.noMainMinimum))
    Bind(nullptr, nullptr, next.makeCache, m_bOwnsBuffers, false);
}

// Ties the object to a map reader, or detaches it when reader is null. The steps build on each
// other: the binding is noted, buffers are chosen, base values copied and checked, and then the
// buffers and the map rectangle are derived from those values. A detach clears the bindings and
// returns to the world rectangle.
bool C3DFile::Bind(IReader* reader, IUIString* strings, bool makeCache, bool ownBuffers, bool noMainMinimum) {
  if (!reader) {
    m_bindings.clear();
  } else {
    // Binding a known reader again moves it to the end instead of adding a second entry;
    // ForgetReader takes the last entry as the newest.
    for (size_t i = m_bindings.size(); i-- > 0;)
      if (m_bindings[i].reader == reader) m_bindings.erase(m_bindings.begin() + ptrdiff_t(i));
    m_bindings.push_back(TBinding{reader, reader->GetInstance(), strings, makeCache, noMainMinimum});
  }
  m_pReader = reader;
  m_readerInstance = reader ? reader->GetInstance() : 0;
  m_pStrings = strings;
  if (!m_pTileWork) {
    // Three words for each entry, allocated at the first bind and kept for later ones. The zeroing
    // happens just this once, so a new binding finds whatever is left in it.
    m_pTileWork = static_cast<uint32*>(TQ7Alloc(kTileWorkEntries * 3 * sizeof(uint32)));
    if (!m_pTileWork) return false;
    for (uint32 i = 0; i < kTileWorkEntries * 3; ++i) m_pTileWork[i] = 0;
  }
  if (reader) {
    if (ownBuffers) {
      // A reader that has private buffers keeps them on later binds, even when ownBuffers is false
      // then. The shared buffers are picked up when it has none of its own.
      if (!m_bOwnsBuffers) {
        m_pWorkBuffer = new CReadingBuffers();
        if (!m_pWorkBuffer) return false;
        m_bOwnsBuffers = true;
      }
    } else if (!m_bOwnsBuffers) {
      TSearchResourcesEntry* e = EntryOf(m_mapKey[0], m_mapKey[1], true);
      if (!e) return false;
      m_pWorkBuffer = &e->readingBuffers;
    }
    if (!m_pBaseValues && !(m_pBaseValues = new CMapBaseValues())) return false;
    // Copied by value, so reads do not go back to the map object for its limits. A reader without
    // base values leaves those already held in place.
    if (const CMapBaseValues* base = reader->GetMapBaseVal()) *m_pBaseValues = *base;
    if (!m_pBaseValues->HasValidFrame()) {
      // A damaged map: its frame (origin, extent) would not fit the reader's
      // integer coordinates. The reader stays without a map.
      TQ7_LOG(TQ7_LOG_ERROR, "C3DFile: map refused, origin (%f, %f) or extent (%d, %d, %d, %d) out of range",
              m_pBaseValues->GetOriginLongitude(), m_pBaseValues->GetOriginLatitude(), m_pBaseValues->MAP_RECT[0],
              m_pBaseValues->MAP_RECT[1], m_pBaseValues->MAP_RECT[2], m_pBaseValues->MAP_RECT[3]);
      m_pReader = nullptr;
      // Takes back the entry pushed above, so ForgetReader cannot fall back to a map that was
      // refused. The older bindings stay in the list.
      m_bindings.pop_back();
      delete m_pBaseValues;
      m_pBaseValues = nullptr;
      m_trees = IReader::TDecodeTrees();
      SetWorld();
      m_bInitialised = false;
      return false;
    }
    reader->GetDecodeTrees(m_trees);
    SizeBuffers(noMainMinimum);
    m_nMapWidth = m_pBaseValues->MAP_RECT[2] - m_pBaseValues->MAP_RECT[0];
    m_nMapHeight = m_pBaseValues->MAP_RECT[3] - m_pBaseValues->MAP_RECT[1];
    // Degrees become 1/100000 units, so an origin longitude of 13.5 gives left = 1350000. bottom
    // is top minus the height, because map-relative y grows downwards while absolute y grows to
    // the north. The conversions in this class follow from that: absolute x is left + x, absolute
    // y is top - y.
    m_mapRect.left = TQ7RoundHalfAway(m_pBaseValues->GetOriginLongitude() * 100000.0);
    m_mapRect.top = TQ7RoundHalfAway(m_pBaseValues->GetOriginLatitude() * 100000.0);
    m_mapRect.right = m_mapRect.left + m_nMapWidth;
    m_mapRect.bottom = m_mapRect.top - m_nMapHeight;
  } else {
    delete m_pBaseValues;
    m_pBaseValues = nullptr;
    m_trees = IReader::TDecodeTrees();
    SetWorld();
  }
  if (!m_pUpperLevelCache && makeCache && !(m_pUpperLevelCache = new TUpperLevelCache())) return false;
  {
    // Cached blocks and decoded links belong to the map bound before. The lock is the one
    // ReadLinkRouteData holds while it uses them, so a read under way finishes first.
    CReadingBuffersLock lock(m_pWorkBuffer, CReadingBuffers::EBUF_MAIN);
    m_linkBlocks.Clear();
  }
  m_wgs84.Init(m_pBaseValues);
  m_bInitialised = true;
  return true;
}

void C3DFile::SizeBuffers(bool noMainMinimum) {
  if (!m_pWorkBuffer || !m_pBaseValues) return;
  uint32 sizes[CReadingBuffers::kKinds];
  CReadingBuffers::SizesFor(*m_pBaseValues, noMainMinimum, sizes);
  // Returns early when the sizes have not changed, so a second reader of the same map does not
  // disturb the shared buffers.
  m_pWorkBuffer->SetBufferSizes(sizes[0], sizes[1], sizes[2], sizes[3]);
}

// Swaps the map object and returns to the shared buffers, but leaves the base values, the map
// rectangle and the decode trees as they are. Bind loads all of these; ReloadDecodeTables
// refreshes just the trees.
void C3DFile::SetReader(IReader* reader) {
  if (reader) m_bindings.push_back(TBinding{reader, reader->GetInstance(), m_pStrings, m_pUpperLevelCache != nullptr, false});
  m_pReader = reader;
  m_readerInstance = reader ? reader->GetInstance() : 0;
  if (m_bOwnsBuffers) {
    delete m_pWorkBuffer;
    m_bOwnsBuffers = false;
  }
  TSearchResourcesEntry* e = EntryOf(m_mapKey[0], m_mapKey[1], true);
  m_pWorkBuffer = e ? &e->readingBuffers : nullptr;
  SizeBuffers(false);
}

void C3DFile::ReloadDecodeTables() {
  if (m_pReader) m_pReader->GetDecodeTrees(m_trees);
}

uint16 C3DFile::GetFormatVersion() const { return m_pBaseValues ? m_pBaseValues->GetFormatVersion() : 0; }

uint32 C3DFile::GetUFComponentCapacity() const {
  return m_pBaseValues ? m_pBaseValues->GetMaxUpperLevelComponents() : 0;
}

uint8 C3DFile::GetUpperLevelCount() const { return m_pBaseValues ? m_pBaseValues->GetUpperLevelCount() : 0; }

bool C3DFile::IsTileAvailable(uint32 tileId) { return m_pReader && m_pReader->IsTileDataAvailable(tileId); }

// Two measures in one: without metric the steps between two grid cells plus one, with metric whole
// kilometres between the tiles' left top corners. Tiles of different levels cannot be compared and
// give TQ7INT_MAX.
int32 C3DFile::GetTileDistance(uint32 tileA, uint32 tileB, bool metric) {
  uint32 ca = 0, ra = 0, la = 0, cb = 0, rb = 0, lb = 0;
  TQ7DecodeTileId(tileA, ca, ra, la);
  TQ7DecodeTileId(tileB, cb, rb, lb);
  if (la != lb) return TQ7INT_MAX;
  if (!metric) {
    // The larger value is put first because the columns and rows are unsigned and would wrap.
    // Cells (3, 4) and (5, 5) give 2 + 1 + 1 = 4, a tile and itself give 1.
    const int64 d = (ca > cb ? ca - cb : cb - ca) + int64(ra > rb ? ra - rb : rb - ra) + 1;
    return d > TQ7INT_MAX ? TQ7INT_MAX : int32(d);
  }
  if (!m_pReader) return TQ7INT_MAX;
  recti a, b;
  m_pReader->GetTileBounds(tileA, a, false);
  m_pReader->GetTileBounds(tileB, b, false);
  const double km = m_wgs84.GetFlatDistMD(a.left, a.top, b.left, b.top) / 1000.0;
  return km >= double(TQ7INT_MAX) ? TQ7INT_MAX : int32(km + 0.5);
}

bool C3DFile::GetTileGridPosition(uint32 tileId, int32& column, int32& row) {
  uint32 c = 0, r = 0, level = 0;
  TQ7DecodeTileId(tileId, c, r, level);
  // A valid id carries a single marker bit above its column and row bits. At level 2 the shift is
  // 11, so ids from 0x800 to 0xFFF pass and all others give position 0, 0 and false.
  if ((tileId >> (7 + 2 * level)) != 1u) {
    column = row = 0;
    return false;
  }
  column = int32(c);
  row = int32(r);
  return true;
}

bool C3DFile::IsPositionDataAvailable(const vec2i& position) {
  return m_pReader && m_pReader->IsPositionDataAvailable(position, 0xFFFFFFFFu);
}

// ---- Nearest-object search ---------------------------------------------------------

namespace {

bool IsCJK(wchar c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF);
}

// Whether the segment a-b has a point in the rectangle (normalised, edges included).
bool SegmentMeetsRect(const vec2i& a, const vec2i& b, const recti& r) {
  // Clips the segment as a range t0..t1 against the four edges. From (0, 5) to (10, 5) against x
  // 4..6 and y 0..10 the left edge raises t0 to 0.4 and the right one lowers t1 to 0.6, so they
  // meet. A zero p means the segment runs parallel to that edge and is out as soon as it lies
  // beyond it.
  double t0 = 0, t1 = 1;
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {double(a.x) - r.left, double(r.right) - a.x, double(a.y) - r.top, double(r.bottom) - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
    } else {
      const double u = q[i] / p[i];
      if (p[i] < 0) t0 = std::max(t0, u);
      else t1 = std::min(t1, u);
    }
  }
  return t0 <= t1;
}

// Each node record of classes 0..lastClass of a node block (a count before
// each class); false, logged, when a count or a record cannot be read.
template <typename F>
bool ForEachNode(C3DFile* file, const uint8* data, uint32 size, uint8 lastClass, uint32 tile, uint32 blockOffset,
                 const char* who, const char* overflow, F f) {
  uint32 position = 0;
  for (uint8 cls = 0; cls <= lastClass; ++cls) {
    // The counts stand between the records, so a fresh byte view is opened at the current position
    // for each class and covers just what is left of the block. ReadNodeRecord then moves position
    // on, record by record.
    TQ7MapBytes counts(data + position, size - position);
    const uint32 n = counts.Short();
    if (!counts.ok) {
      TQ7_LOG(TQ7_LOG_ERROR, "%s", overflow);
      return false;
    }
    position = uint32(counts.pos - data);
    for (uint32 k = 0; k < n; ++k) {
      TNodeAllData node;
      node.nClass = cls;
      const uint32 at = position;
      if (file->ReadNodeRecord(data, size, position, &node, tile) != kRME_OK) {
        TQ7_LOG(TQ7_LOG_ERROR, "%s : Node record at offset %i could not be read! ", who, int32(blockOffset + at));
        return false;
      }
      f(node);
    }
  }
  return true;
}

// The link's name as searched: the leading part-type character dropped,
// folded for search and trimmed.
// Whether every point of the box of segment ab lies more than `distance` + 1
// from p. The foot of p on the segment lies in that box, so a segment whose
// box is that far is farther than `distance` in whole metres too.
bool BoxFartherThan(const vec2i& a, const vec2i& b, const vec2i& p, int32 distance) {
  const int64 reach = int64(distance) + 1;
  const int64 gx = std::max<int64>({0, int64(std::min(a.x, b.x)) - p.x, int64(p.x) - std::max(a.x, b.x)});
  const int64 gy = std::max<int64>({0, int64(std::min(a.y, b.y)) - p.y, int64(p.y) - std::max(a.y, b.y)});
  // Also keeps the squares within range: past this test both gaps are at most 2^31, so each square
  // is at most 2^62 and their sum fits 64 unsigned bits.
  if (gx > reach || gy > reach) return true;
  return uint64(gx * gx) + uint64(gy * gy) > uint64(reach * reach);
}

tq7PWString SearchName(const tq7PWString& name) {
  tq7PWString s(name);
  // The shortened text is built as a temporary before it is assigned, since it is read from the
  // buffer of s itself.
  if (!s.IsEmpty() && s.GetString()[0] >= u'0' && s.GetString()[0] <= u'9') s = tq7PWString(s.GetString() + 1);
  if (s.GetBuffer()) TQ7StrNormalizeForSearch(s.GetBuffer(), false);
  s.TrimLeft();
  s.TrimRight();
  return s;
}

}  // namespace

// Builds a square of half size `half` around a centre in metres and returns it in map units,
// clamped to the map. With a width of 1000, corners at -50 and 30 become 0 and 30. Corners at 1100
// and 1200 both become 1000, so a square beside the map has no width, which callers can test for.
void C3DFile::GetSearchRectForRadius(const vec2i& metres, int32 half, recti& out) const {
  vec2i a = m_wgs84.MetresToMapUnits(vec2i(metres.x - half, metres.y - half));
  vec2i b = m_wgs84.MetresToMapUnits(vec2i(metres.x + half, metres.y + half));
  const int32 w = std::abs(m_nMapWidth), h = std::abs(m_nMapHeight);
  auto clamp = [](int32 v, int32 hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
  out = recti(clamp(a.x, w), clamp(a.y, h), clamp(b.x, w), clamp(b.y, h), true);
}

void C3DFile::GetSearchRectAroundPoint(const vec2i& point, int32 half, recti& out) const {
  GetSearchRectForRadius(m_wgs84.MapUnitsToMetres(point), half, out);
}

// Step of the searches, 200 divided by the map scale and rounded half away from zero: a scale of
// 0.5 gives 400. A scale of 0 falls back to 200 instead of dividing.
int32 C3DFile::SearchStep() const {
  const double scale = m_pBaseValues ? m_pBaseValues->GetMapScale() : 1.0;
  const double v = scale != 0 ? 200.0 / scale : 200.0;
  return int32(v < 0 ? v - 0.5 : v + 0.5);
}

// Appends a whole tile block to the main buffer and returns where it starts. The caller must hold
// the EBUF_MAIN lock, note the used mark beforehand and put it back afterwards; the bytes count as
// free again from then on. A null result leaves the mark where it was.
const uint8* C3DFile::ReadTileBlock(uint32 tileId, uint32 type, TMapDataTypes kind, uint32& size, const char* who) {
  IReader::ITileData* td = m_pReader ? m_pReader->GetTileData(tileId, false) : nullptr;
  if (!td || !td->IsValid()) return nullptr;
  const uint32 offset = td->GetOffset(type);
  size = td->GetSize(type);
  CReadingBuffers* buffers = m_pWorkBuffer;
  const uint32 used = buffers ? buffers->GetUsed() : 0;
  // Summed in 64 bits, as a damaged size could wrap a 32-bit sum and pass the test.
  if (!buffers || uint64(used) + size > buffers->GetBufferSize(CReadingBuffers::EBUF_MAIN)) {
    TQ7_ASSERT_TEXT(false, "uiTileSize <= m_pWorkBuffer->GetBufferSize(CReadingBuffers::EBUF_MAIN)");
    return nullptr;
  }
  uint8* at = buffers->GetBuffer(CReadingBuffers::EBUF_MAIN) + used;
  if (m_pReader->ReadMapData(at, offset, size, kind, tileId, false) != IReader::kRME_Success) {
    TQ7_LOG(TQ7_LOG_ERROR, "%s : Tile at offset %i could not be read! ", who, int32(offset));
    return nullptr;
  }
  buffers->SetUsed(used + size);
  return at;
}

// Searches growing squares around an absolute position and takes the area of the nearest link
// segment or node; distances are in map units here, not metres. It stops after the first ring that
// finds anything. A search that finds nothing still returns true, with areaIndex and the packed
// field of admin at all ones, and cancelling returns false.
bool C3DFile::FindNearestAdmin(const vec2i point, TAdminData* admin, uint32& areaIndex, const volatile bool& cancel,
                               bool widen) {
  if (!m_pReader || !m_pBaseValues || !m_pWorkBuffer) return false;
  static const char* const kWho = "FindNearestAdmin";
  int32 step = SearchStep();
  std::set<uint32> visited;
  CReadingBuffersLock lock(m_pWorkBuffer, CReadingBuffers::EBUF_MAIN);
  const uint32 mark = m_pWorkBuffer->GetUsed();
  if (admin) admin->packed = 0xFFFFFFFFu;
  areaIndex = 0xFFFFFFFFu;
  int64 best = 0x7FFFFFFF;
  uint32 bestArea = 0xFFFFFFFFu, bestTile = 0;
  // Used on each way out below, so blocks read by the search do not stay counted in the shared
  // buffer after an error.
  auto finish = [&](bool ok) {
    m_pWorkBuffer->SetUsed(mark);
    return ok;
  };
  auto consider = [&](const vec2i& a, const vec2i& b, uint32 area, uint32 tile) {
    vec2i foot;
    tq7PGeometry2D::ProjectPointOnSegment(foot, a, b, point);
    const int64 d = tq7PGeometry2D::Distance(foot, point);
    if (d < best) {
      best = d;
      bestArea = area;
      bestTile = tile;
    }
  };
  TLinkAllData* work = m_pWorkBuffer->GetLinkBuffer();
  for (int32 m = 1;; ++m) {
    if (cancel) return finish(false);
    const recti rect(point.x - step * m, point.y - step * m, point.x + step * m, point.y + step * m, true);
    uint32 count = 0;
    // CollectVisibleTiles fills a list inside the map reader, and GetTileData with true takes an
    // index into that list. The old list is cleared first, so the indexes below belong to this
    // ring.
    m_pReader->ClearCollectedTiles();
    if (!m_pReader->CollectVisibleTiles(rect, count, false, true)) return finish(false);
    bool sawTile = false;
    for (uint32 i = 0; i < count; ++i) {
      IReader::ITileData* td = m_pReader->GetTileData(i, true);
      if (!td || !td->IsValid() || !td->IsDetailed()) continue;
      sawTile = true;
      const uint32 tile = td->GetTileId();
      // Larger rings cover the smaller ones again. A tile seen before is skipped, so its links are
      // decoded once however many rings the search takes.
      if (!visited.insert(tile).second) continue;
      TLinkBlock block;
      if (LinkBlockOf(tile, block) == kRME_OK && block.size > block.header) {
        // work is the shared link buffer, which has a lock of its own. It is taken after the main
        // lock, and other code that needs both must keep that order.
        CReadingBuffersLock records(m_pWorkBuffer, CReadingBuffers::EBUF_LINK);
        uint32 size = 0;
        const uint8* data = ReadTileBlock(tile, kTT_Links, kMDT_DetailedLinks, size, kWho);
        if (!data) return finish(false);
        TQ7MapBytes counts(data, block.header);
        uint32 total = 0;
        // The block starts with one count for each of the 11 link classes. Their sum is enough
        // here, because the records follow one another without gaps and the class does not matter
        // for the area.
        for (int k = 0; k < 11; ++k) total += counts.Short();
        uint32 offset = 0;
        for (uint32 k = 0; k < total; ++k) {
          m_pWorkBuffer->ResetLinkBuffer(work);
          uint32 recordSize = 0;
          // Offsets count from the end of the block's header. A record size of 0 is treated as an
          // error, since the loop would otherwise read the same record again and again.
          if (ReadLinkDraw(const_cast<uint8*>(data + block.header), offset, work, nullptr, recordSize, 0x2A2, tile) !=
                  kRME_OK ||
              recordSize == 0) {
            TQ7_LOG(TQ7_LOG_ERROR, "%s : Route record at offset %i could not be read! ", kWho, int32(offset));
            return finish(false);
          }
          offset += recordSize;
          for (uint32 s = 0; s + 1 < work->arrPoints.size(); ++s) {
            const vec2i &a = work->arrPoints[s], &b = work->arrPoints[s + 1];
            // Shape points are relative to the map's left top corner, while point is absolute, so
            // both ends are converted before the distance is taken.
            consider(vec2i(m_mapRect.left + a.x, m_mapRect.top - a.y), vec2i(m_mapRect.left + b.x, m_mapRect.top - b.y),
                     work->dwAdminRef, tile);
          }
        }
        m_pWorkBuffer->SetUsed(mark);
      }
      // The reader hands out one tile record per thread: the link block's
      // reading above has pointed it at other tiles since.
      td = m_pReader->GetTileData(tile, false);
      const uint32 nodesAt = td && td->IsValid() ? td->GetOffset(kTT_Nodes) : 0xFFFFFFFFu;
      if (nodesAt != 0xFFFFFFFFu) {
        CReadingBuffersLock records(m_pWorkBuffer, CReadingBuffers::EBUF_LINK);
        uint32 size = 0;
        const uint8* data = ReadTileBlock(tile, kTT_Nodes, kMDT_Nodes, size, kWho);
        if (!data) return finish(false);
        if (!ForEachNode(this, data, size, 7, tile, nodesAt, kWho,
                         "FindNearestAdmin : parsing data - buffer overflow!", [&](const TNodeAllData& node) {
                           // A node has no extent and goes through the same test as a segment
                           // whose two ends coincide.
                           const vec2i p(m_mapRect.left + node.ptPosition.x, m_mapRect.top - node.ptPosition.y);
                           consider(p, p, node.dwAdminRef, tile);
                         }))
          return finish(false);
        m_pWorkBuffer->SetUsed(mark);
      }
    }
    if (bestArea != 0xFFFFFFFFu) break;
    // Reached after 49 empty rings. Without widen the search ends here, and also when the last
    // ring had no detailed tile. Otherwise the step grows: with 200 ring 49 reaches 9800 units,
    // and ring 50 reaches 50000 with a step of 1000.
    if (m + 1 == 50) {
      if (!widen || !sawTile) break;
      step *= 5;
    }
    if (m + 1 > 999) break;
  }
  if (bestArea == 0xFFFFFFFFu || !admin) return finish(true);
  // The strings of a detailed tile may be kept in a tile above it, so the area is looked up under
  // that tile's id.
  const uint32 stringTile = GetStringTileId(bestTile, false);
  const bool ok = m_pReader->GetAdminArea(bestArea, stringTile, admin);
  // The area's own name: that of its highest named level (the one-line
  // text of one level is that name in brackets).
  admin->name[0] = 0;
  for (int32 k = kADM_LEVELS - 1; ok && k >= 0; --k) {
    tq7PWString text;
    // Goes in as a mask of the one level wanted and comes back with the levels found in its high
    // byte. For k = 2 it starts as 4, and the level has a name when bit 2 of the high byte is set.
    uint16 country = 0, levels = uint16(1u << k);
    if (!m_pReader->GetAdminAreaName(bestArea, stringTile, text, country, levels, true, false, false)) break;
    if (!((levels >> 8) & (1u << k))) continue;
    const wchar* t = text.GetString();
    uint32 from = 0, to = text.GetLength();
    // Turns "[Town]" into "Town"; a text of a single character is left alone.
    if (to >= 2 && t[0] == u'[' && t[to - 1] == u']') ++from, --to;
    const uint32 n = std::min<uint32>(to - from, TAdminData::kNameUnits - 1);
    for (uint32 i = 0; i < n; ++i) admin->name[i] = t[from + i];
    admin->name[n] = 0;
    break;
  }
  return finish(ok);
}

// Adds a candidate for each direction of each link segment close to a map-relative position.
// Entries go behind the count already in the table, so the caller sets count to 0 for a new
// search. Distance and cost are not worked out here. A position off the map adds nothing and still
// returns true.
bool C3DFile::FindNearestLinksForNavigation(const vec2i& position, TLinkMapMatchInfo* table, int32 capacity,
                                            int32& count, CRoutingEngine* routing) {
  if (!m_pReader || !m_pBaseValues || !m_pWorkBuffer || !table) return false;
  static const char* const kWho = "FindNearestLinksForNavigation";
  const int32 step = SearchStep();
  recti rect;
  GetSearchRectAroundPoint(position, step / 2, rect);
  if (rect.Width() == 0 || rect.Height() == 0) return true;
  const vec2i metres = m_wgs84.MapUnitsToMetres(position);
  const int32 margin = MatchMarginUnits(m_nMatchMargin);
  // Top and bottom change places, because relative y grows downwards and absolute y upwards. The
  // margin widens the choice of tiles but not rect, which the segments are tested against.
  recti abs(m_mapRect.left + rect.left - margin, m_mapRect.top - rect.bottom - margin,
            m_mapRect.left + rect.right + margin, m_mapRect.top - rect.top + margin, true);
  uint32 collected = 0;
  m_pReader->ClearCollectedTiles();
  if (!m_pReader->CollectVisibleTiles(abs, collected, true, true)) return false;
  std::vector<uint32> tiles;
  std::set<uint32> visited;
  for (uint32 i = 0; i < collected; ++i) {
    // The ids are taken out of the reader's collected list before any decoding starts, so the
    // later loop does not depend on that list.
    IReader::ITileData* td = m_pReader->GetTileData(i, true);
    if (td && td->IsValid() && td->IsDetailed() && visited.insert(td->GetTileId()).second)
      tiles.push_back(td->GetTileId());
  }
  const bool pedestrian = routing && routing->GetVehicleType() == 2;
  // Slots kept back: a segment is skipped once fewer than three are free.
  const int32 last = capacity < kGPS_NUM_MATCH_LINKS ? capacity : int32(kGPS_NUM_MATCH_LINKS);
  CReadingBuffersLock lock(m_pWorkBuffer, CReadingBuffers::EBUF_MAIN);
  const uint32 mark = m_pWorkBuffer->GetUsed();
  auto finish = [&](bool ok) {
    m_pWorkBuffer->SetUsed(mark);
    return ok;
  };
  for (uint32 tile : tiles) {
    TLinkBlock block;
    if (LinkBlockOf(tile, block) != kRME_OK || block.size <= block.header || !m_pReader->IsTileDataAvailable(tile))
      continue;
    uint32 size = 0;
    const uint8* data = ReadTileBlock(tile, kTT_Links, kMDT_DetailedLinks, size, kWho);
    if (!data) return finish(false);
    const uint32 stringTile = GetStringTileId(tile, false);
    // A candidate names its link's name by the name's absolute offset in the
    // string tile (none without the tile's strings).
    IReader::ITileData* strings = m_pReader->GetTileData(stringTile, false);
    const bool haveStrings = strings && strings->IsValid();
    const uint32 stringsBase = haveStrings ? strings->GetOffset(kTT_Strings) : 0;
    CReadingBuffersLock linkLock(m_pWorkBuffer, CReadingBuffers::kMatchLock);
    TLinkAllData* work = m_pWorkBuffer->GetLinkBuffer();
    const bool read = ForEachLinkRecord(data, block, tile, 0x2A2, work, "FindNearestMapObject", [&](uint8 cls, uint32 at) {
        const int32 n = int32(work->arrPoints.size());
        if (n < 2) return true;
        recti box;
        box.SetFromPoints(work->arrPoints.data(), uint32(n));
        // The box of a straight horizontal or vertical link has no height or no width; one unit on
        // each side gives it an area to intersect with.
        recti grown(box.left - 1, box.top - 1, box.right + 1, box.bottom + 1);
        if (!grown.Intersect(rect)) return true;
        for (int32 s = 0; s + 1 < n; ++s) {
          const vec2i &a = work->arrPoints[uint32(s)], &b = work->arrPoints[uint32(s + 1)];
          if (!SegmentMeetsRect(a, b, rect)) continue;
          const vec2i ma = m_wgs84.MapUnitsToMetres(a), mb = m_wgs84.MapUnitsToMetres(b);
          vec2i foot;
          tq7PGeometry2D::ProjectPointOnSegment(foot, ma, mb, metres);
          // rect is a square in map units and just a first sieve. This test is the exact one, in
          // metres, between the position and its foot on the segment.
          if (tq7PGeometry2D::Distance(foot, metres) >= step) continue;
          if (n == 2 && tq7PGeometry2D::Distance(a, b) < 3) continue;
          // A segment may add two entries. With last at 100 it is taken at a count of 97 at most,
          // and its two directions then bring the count to 99, which is still inside the table.
          if (count > last - 3) continue;
          for (int32 dir = 0; dir < 2; ++dir) {
            const bool forward = dir == 0;
            // One-way rules do not hold for pedestrians, so they get both directions. For others
            // the direction that the link's attributes forbid is left out.
            if (!pedestrian && (work->wLinkAttributes & (forward ? eLinkAttrNoTravelAlong : eLinkAttrNoTravelAgainst)))
              continue;
            const vec2i &from = forward ? ma : mb, &to = forward ? mb : ma;
            double heading;
            // Heading in degrees clockwise from north, with y growing to the south. From (0, 0) to
            // (10, -10) dx is -10 and dy is 10, so atan2 gives -45 and the heading becomes 45. The
            // two axis cases give their exact values without the arc tangent.
            const double dx = double(from.x) - to.x, dy = double(from.y) - to.y;
            if (dx == 0)
              heading = dy > 0 ? 0 : 180;
            else if (dy == 0)
              heading = dx < 0 ? 90 : 270;
            else {
              const double deg = std::atan2(dx, dy) * 180.0 / 3.141592653589793;
              heading = deg > 0 ? 360 - deg : -deg;
            }
            // Start, end and projection are stored in map units although the distance was measured
            // in metres; foot is converted back for that. Start and end are exchanged for the
            // backward direction.
            TLinkMapMatchInfo& c = table[count];
            c.nTileID = int32(tile);
            c.nLinkID = int32(at);
            c.nStringTileID = int32(stringTile);
            c.nNameRecord =
                haveStrings && work->nNameReference >= 0 ? int32(stringsBase + uint32(work->nNameReference)) : -1;
            c.ptStart = forward ? a : b;
            c.ptEnd = forward ? b : a;
            c.ptProjection = m_wgs84.MetresToMapUnits(foot);
            c.dHeading = heading;
            // Both start at the largest value, which stands for not yet rated.
            c.nDistance = c.nCost = 0x7FFFFFFF;
            c.nPathLinkID = TQ7INT_MAX;
            c.nAdminArea = int32(work->dwAdminRef);
            c.nAttributes = work->wLinkAttributes;
            c.nShapeSeg = c.nRouteStreetSegment = int16(s);
            c.nRoadClass = cls;
            c.nFlags = forward ? eMatchLinkOrder : 0;
            c.roadInfo.clear();
            if (count++ >= last - 1) {
              TQ7_LOG(TQ7_LOG_ERROR, "FillSegments: pGPSInfo->nFreeMatchLinkID(%i) > kGPS_NUM_MATCH_LINKS(%i)!",
                      int32(count), int32(kGPS_NUM_MATCH_LINKS));
              TQ7_ASSERT_TEXT(false, "pGPSInfo->nFreeMatchLinkID < kGPS_NUM_MATCH_LINKS");
              return false;
            }
          }
        }
        return true;
      });
    if (!read) return finish(false);
    m_pWorkBuffer->SetUsed(mark);
  }
  return finish(true);
}

// Walks all link records of a loaded block in class order and calls each with the class and the
// record's offset. work is overwritten by the next record, so a callback has to copy what it wants
// to keep. The result is false when a record cannot be read and also when the callback stops the
// walk.
bool C3DFile::ForEachLinkRecord(const uint8* data, const TLinkBlock& block, uint32 tile, uint16 options,
                                TLinkAllData* work, const char* who, const std::function<bool(uint8, uint32)>& each) {
  TQ7MapBytes counts(data, block.header);
  uint32 perClass[11];
  for (uint32& c : perClass) c = counts.Short();
  uint32 offset = 0;
  for (uint8 cls = 0; cls < 11; ++cls)
    for (uint32 k = 0; k < perClass[cls]; ++k) {
      m_pWorkBuffer->ResetLinkBuffer(work);
      uint32 recordSize = 0;
      if (ReadLinkDraw(const_cast<uint8*>(data + block.header), offset, work, nullptr, recordSize, options, tile) !=
              kRME_OK ||
          recordSize == 0) {
        TQ7_LOG(TQ7_LOG_ERROR, "%s : Route record at offset %i could not be read! ", who, int32(offset));
        return false;
      }
      // offset moves on before the callback runs, so the record's own start is kept apart for it.
      const uint32 at = offset;
      offset += recordSize;
      if (!each(cls, at)) return false;
    }
  return true;
}

// Finds the nearest link, the nearest node or both around a map-relative point. Bit 0 of type asks
// for both, bit 1 for a link and bit 2 for a node. With anyName false, node->wszName goes in as
// the name to look for, one ring is searched and no node is returned. The link handed out is the
// shared link buffer, so it holds until that buffer is used again. Distances of 0x7FFFFFFF mean
// nothing was found.
bool C3DFile::FindNearestMapObjects(const vec2i& point, TLinkAllData*& link, int32& linkDistance, TNodeAllData*& node,
                                    int32& nodeDistance, uint16 uiFlags, bool anyName, TMatchType type) {
  link = nullptr;
  linkDistance = nodeDistance = 0x7FFFFFFF;
  if (!m_pReader || !m_pBaseValues || !m_pWorkBuffer) return false;
  static const char* const kWho = "FindNearestMapObject";
  tq7PWString wanted;
  // Compared as it stands with names that have been folded by SearchName, so the caller has to
  // pass text that is folded already.
  if (!anyName && node) wanted = tq7PWString(node->wszName);
  const vec2i metres = m_wgs84.MapUnitsToMetres(point);
  const int32 step = SearchStep();
  CReadingBuffersLock lock(m_pWorkBuffer, CReadingBuffers::EBUF_MAIN);
  const uint32 mark = m_pWorkBuffer->GetUsed();
  const uint16 options = anyName ? 0xA2 : 0x12A2;
  const int32 rings = anyName ? 50 : 1;
  const bool wantLink = (uint32(type) & 3) != 0, wantNode = (uint32(type) & 5) != 0 && node && anyName;
  std::set<uint32> visitedLinks, visitedNodes;
  uint32 bestTile = 0, bestOffset = 0;
  int32 bestSegment = 0;
  uint8 bestClass = 0xFF;
  bool bestNamed = false;
  vec2i bestFoot;
  auto finish = [&](bool ok) {
    m_pWorkBuffer->SetUsed(mark);
    return ok;
  };
  // The detailed tiles of a map-relative rectangle not visited yet.
  auto tilesOf = [&](const recti& local, std::set<uint32>& visited, std::vector<uint32>& out) {
    out.clear();
    // The y edges change places on the way from map-relative to absolute coordinates, where y
    // grows upwards.
    recti abs(m_mapRect.left + local.left, m_mapRect.top - local.bottom, m_mapRect.left + local.right,
              m_mapRect.top - local.top, true);
    uint32 count = 0;
    m_pReader->ClearCollectedTiles();
    if (!m_pReader->CollectVisibleTiles(abs, count, false, true)) return false;
    for (uint32 i = 0; i < count; ++i) {
      IReader::ITileData* td = m_pReader->GetTileData(i, true);
      if (!td || !td->IsValid() || !td->IsDetailed()) continue;
      const uint32 id = td->GetTileId();
      if (visited.insert(id).second) out.push_back(id);
    }
    return true;
  };
  std::vector<uint32> tiles;
  TLinkAllData* work = m_pWorkBuffer->GetLinkBuffer();
  bool linkDone = !wantLink;
  // With a step of 200 the link squares reach 100, 200, 300 metres and so on. A link found 140
  // metres away in ring 1 is not final, because a nearer one may lie in a tile outside the first
  // square; ring 2 reaches 200 metres and settles it.
  for (int32 r = 1; r <= rings; ++r) {
    if (!linkDone) {
      recti rect;
      GetSearchRectForRadius(metres, r * step / 2, rect);
      if (!tilesOf(rect, visitedLinks, tiles)) return finish(false);
      for (uint32 tile : tiles) {
        TLinkBlock block;
        if (LinkBlockOf(tile, block) != kRME_OK || block.size <= block.header) continue;
        uint32 size = 0;
        const uint8* data = ReadTileBlock(tile, kTT_Links, kMDT_DetailedLinks, size, kWho);
        if (!data) return finish(false);
        const bool read = ForEachLinkRecord(data, block, tile, options, work, kWho, [&](uint8 cls, uint32 at) {
            if (!wanted.IsEmpty() && SearchName(work->wszName).FindString(wanted.GetString()) < 0) return true;
            // A tile is decoded once, so every segment of it counts (a
            // later ring does not come back to it); only the search of one
            // ring (a name) keeps to the ring's rectangle.
            recti box;
            box.SetFromPoints(work->arrPoints.data(), uint32(work->arrPoints.size()));
            recti grown(box.left - 1, box.top - 1, box.right + 1, box.bottom + 1);
            if (rings == 1 && !grown.Intersect(rect)) return true;
            const int32 n = int32(work->arrPoints.size());
            // the metres of a point grow with its map units on each axis, so
            // the box of the link's points in metres holds every segment's box
            if (n >= 2 && linkDistance != 0x7FFFFFFF &&
                BoxFartherThan(m_wgs84.MapUnitsToMetres(vec2i(box.left, box.top)),
                               m_wgs84.MapUnitsToMetres(vec2i(box.right, box.bottom)), metres, linkDistance))
              return true;
            for (int32 s = 0; s + 1 < n; ++s) {
              const vec2i &a = work->arrPoints[uint32(s)], &b = work->arrPoints[uint32(s + 1)];
              if (rings == 1 && !SegmentMeetsRect(a, b, rect)) continue;
              const vec2i ma = m_wgs84.MapUnitsToMetres(a), mb = m_wgs84.MapUnitsToMetres(b);
              if (linkDistance != 0x7FFFFFFF && BoxFartherThan(ma, mb, metres, linkDistance)) continue;
              vec2i foot;
              tq7PGeometry2D::ProjectPointOnSegment(foot, ma, mb, metres);
              const int32 d = tq7PGeometry2D::Distance(foot, metres);
              // A link of two points less than 5 map units apart cannot become the best: it is
              // skipped when it would win or tie, and a larger distance loses anyway.
              if (n == 2 && tq7PGeometry2D::Distance(a, b) < 5 && d <= linkDistance) continue;
              const bool named = !work->wszName.IsEmpty();
              // At equal distance a link replaces the best one when it has a name and its class
              // number is not higher. At a shared junction this prefers a named road over an
              // unnamed one.
              if (d < linkDistance || (d == linkDistance && cls <= bestClass && named)) {
                linkDistance = d;
                bestFoot = m_wgs84.MetresToMapUnits(foot);
                bestSegment = s;
                bestOffset = at;
                bestTile = tile;
                bestClass = cls;
                bestNamed = named;
              }
            }
            return true;
          });
        if (!read) return finish(false);
        m_pWorkBuffer->SetUsed(mark);
      }
      // every link within the ring's inner radius lies in a tile decoded by
      // now: a best link that near is the nearest
      if (bestClass != 0xFF && (linkDistance <= r * step / 2 || r == rings)) linkDone = true;
    }
    // Nodes use twice the radius of the links in the same ring, and the first ring that yields a
    // node ends their search.
    if (wantNode && nodeDistance == 0x7FFFFFFF) {
      recti rect;
      GetSearchRectForRadius(metres, r * step, rect);
      if (!tilesOf(rect, visitedNodes, tiles)) return finish(false);
      for (uint32 tile : tiles) {
        IReader::ITileData* td = m_pReader->GetTileData(tile, false);
        if (!td || td->GetOffset(kTT_Nodes) == 0xFFFFFFFFu) continue;
        uint32 size = 0;
        const uint8* data = ReadTileBlock(tile, kTT_Nodes, kMDT_Nodes, size, kWho);
        if (!data) return finish(false);
        const uint32 stringTile = GetStringTileId(tile, false);
        IReader::ITileData* st = m_pReader->GetTileData(stringTile, false);
        const uint32 stringBase = st && st->IsValid() ? st->GetOffset(kTT_Strings) : 0xFFFFFFFFu;
        tq7PWString adminName;
        const bool read = ForEachNode(this, data, size, 12, tile, 0, kWho,
                                      "FindNearestMapObjects: parsing data - buffer overflow!",
                                      [&](const TNodeAllData& found) {
          const uint8 cls = found.nClass;
          // The debug type takes classes 0 to 8 with a first value below 2, the other types just
          // classes 11 and 12. The node block is read up to class 12, so both ranges are covered.
          const bool inRange = type == eMatchDebug ? (cls <= 8 && found.nValue1 < 2) : (cls == 11 || cls == 12);
          if (!inRange || !rect.Contains(found.ptPosition, 1)) return;
          const int32 d = tq7PGeometry2D::Distance(m_wgs84.MapUnitsToMetres(found.ptPosition), metres);
          // Tested before any text is read, so names are fetched for nodes that would win and not
          // for all in the tile. At equal distance the node found first stays.
          if (d >= nodeDistance) return;
          const wchar* text = nullptr;
          uint32 len = 0;
          if (cls == 8) {
            // a class-8 place is named by its administrative area: the one-line
            // form of its named levels without the country code, brackets trimmed
            uint16 country = 0, levels = 0x0F;
            if (!m_pReader->GetAdminAreaName(found.dwAdminRef, stringTile, adminName, country, levels, true, true, false))
              return;
            text = adminName.GetString();
            auto trimmed = [](wchar c) { return c == u'[' || c == u']' || c == u' '; };
            while (*text && trimmed(*text)) ++text;
            uint32 end = TQ7StrLen(text);
            while (end > 0 && trimmed(text[end - 1])) --end;
            // Leaves room for the terminator in the node's fixed name array.
            len = std::min<uint32>(end, kNODE_NAME_CHARS - 1);
          } else {
            if (stringBase == 0xFFFFFFFFu || found.dwMainRef == 0xFFFFFFFFu) return;
            text = m_pReader->ReadString(stringBase + found.dwMainRef, false, stringTile, nullptr, nullptr);
            if (!text || !text[0]) return;
            // the name up to its first bracket or list mark
            const wchar* stops = IsCJK(text[0]) ? u" ([,;" : u"([,;";
            // Text that starts with a CJK character also ends at a blank, other text does not.
            // "Springfield (North)" therefore gives "Springfield " with the blank before the
            // bracket kept.
            while (text[len] && len + 1 < kNODE_NAME_CHARS) {
              bool stop = false;
              for (const wchar* c = stops; *c; ++c) stop = stop || text[len] == *c;
              if (stop) break;
              ++len;
            }
          }
          // A name that begins with a stop mark has no usable part. The node is passed over
          // without touching the best one found so far.
          if (len == 0) return;
          std::copy(text, text + len, node->wszName);
          node->wszName[len] = 0;
          nodeDistance = d;
          node->nClass = cls;
          node->nValue1 = found.nValue1;
          node->nValue2 = found.nValue2;
          node->ptPosition = found.ptPosition;
          // A search for a node alone also hands out its text references. The section's start is
          // added, so they can be used without it; all ones means no text and is kept as it is.
          if (uint32(type) == 4) {
            node->dwStringTile = stringTile;
            node->dwMainRef = found.dwMainRef + stringBase;
            for (int e = 0; e < 2; ++e)
              node->arrExtraRefs[e] =
                  found.arrExtraRefs[e] == 0xFFFFFFFFu ? 0xFFFFFFFFu : found.arrExtraRefs[e] + stringBase;
            node->dwAdminRef = found.dwAdminRef;
          }
        });
        if (!read) return finish(false);
        m_pWorkBuffer->SetUsed(mark);
      }
    }
    if (uint32(type) == 4 && nodeDistance != 0x7FFFFFFF) break;
    // A waypoint needs the link, so its search does not go on through further rings just to find a
    // node.
    if (type == eMatchWaypoint && linkDone) break;
    if (linkDone && (!wantNode || nodeDistance != 0x7FFFFFFF)) break;
  }
  (void)bestNamed;
  if (bestClass != 0xFF) {
    // work holds whichever record was decoded last, so the winner is read again by its tile and
    // offset, this time with the caller's own flags.
    m_pWorkBuffer->ResetLinkBuffer(work);
    uint32 size = 0;
    if (ReadLinkDraw(nullptr, bestOffset, work, nullptr, size, uiFlags, bestTile) != kRME_OK) {
      TQ7_LOG(TQ7_LOG_ERROR, "%s : Route record at offset %i and tile %i could not be read! ", kWho,
              int32(bestOffset), int32(bestTile));
      return finish(false);
    }
    work->nRoadType = bestClass;
    work->nTileId = bestTile;
    work->dwDrawOffset = bestOffset;
    if (type == eMatchWaypoint) {
      // The foot is kept in map-relative units during the search; waypoints get it in absolute
      // coordinates.
      work->ptMatchPoint = vec2i(m_mapRect.left + bestFoot.x, m_mapRect.top - bestFoot.y);
      work->nSearchTileId = bestTile;
    }
    TQ7_ASSERT_TEXT(bestSegment < work->nNumPoints, "nLowestDistSegment < pLinkAllData->nNumPoints");
    work->nLowestDistSegment = bestSegment;
    link = work;
  }
  return finish(true);
}

// The tile of the detailed level holding the point has its data on the map.
bool C3DFile::IsPointOnMap(const vec2i& mapPosition) {
  return m_pReader && m_pReader->IsPositionDataAvailable(mapPosition, 0xFFFFFFFFu);
}

bool C3DFile::IsPositionOnMap(const vec2i& mapPosition, int32) {
  return m_pReader && m_pReader->IsPositionOnMap(mapPosition);
}

// Decodes one node at position and leaves position behind it, which is how ForEachNode steps
// through a block. A tile that is not there has its own result, apart from a record that cannot be
// decoded.
TReadMapResult C3DFile::ReadNodeRecord(const uint8* block, uint32 size, uint32& position, TNodeAllData* node,
                                       uint32 tile) {
  if (!m_pReader || !node || !block) {
    TQ7_ASSERT_TEXT(false, "false");
    return kRME_FAILED;
  }
  IReader::ITileData* data = m_pReader->GetTileData(tile, false);
  if (!data || !data->IsValid()) return kRME_TILE_MISSING;
  if (data->GetOffset(kTT_Nodes) == 0xFFFFFFFFu) {
    TQ7_ASSERT_TEXT(false, "false");
    return kRME_FAILED;
  }
  const recti r = data->GetRect();
  // The last two arguments are the tile's left top corner relative to the map: a tile at 1000500
  // in a map starting at 1000000 gives 500.
  return TQ7DecodeNodeRecord(block, size, position, node, r.left - m_mapRect.left, m_mapRect.top - r.top);
}

// ---- Link records ---------------------------------------------------------------

// Records of one link block: in a block the caller loaded, or read from the
// map into the main buffer.
class C3DFile::TRecordReader : public ILinkRecordSource {
 public:
  TRecordReader(C3DFile* file, const TLinkBlock& block, uint32 tileId, const uint8* data, uint32 want)
      : m_file(file), m_block(block), m_tileId(tileId), m_data(data), m_want(want) {}
  // Returns the bytes from offset on and how many may be read. In a loaded block that is
  // everything up to the block's end; the decoder works out the record's true size.
  const uint8* RecordAt(uint32 offset, uint32& size) override {
    const uint32 records = m_block.size > m_block.header ? m_block.size - m_block.header : 0;
    if (m_data) {
      if (offset >= records) return nullptr;
      size = records - offset;
      return m_data + offset;
    }
    // Successive records stand behind one another in the main buffer, so the first stays intact
    // while the decoder asks for a second. The owner of this reader puts the used mark back
    // afterwards.
    return m_file->ReadRecordBytes(m_block, m_tileId, offset, m_want, size);
  }

 private:
  C3DFile* m_file;
  TLinkBlock m_block;
  uint32 m_tileId;
  const uint8* m_data;
  uint32 m_want;
};

// House-number format texts of a string tile.
class C3DFile::TStringFormats : public IAddressFormats {
 public:
  TStringFormats(IReader* reader, uint32 tile, uint32 base) : m_reader(reader), m_tile(tile), m_base(base) {}
  // References count from the start of the tile's string section, which is added here.
  const wchar* GetFormat(uint32 reference) override {
    return m_reader->ReadString(m_base + reference, false, m_tile, nullptr, nullptr);
  }

 private:
  IReader* m_reader;
  uint32 m_tile, m_base;
};

// Separates a tile that is not there from one that has no link block. In the second case the block
// is filled in all the same, with an offset of all ones, and ReadLinkRouteIn refuses it on that
// account.
TReadMapResult C3DFile::LinkBlockOf(uint32 tileId, TLinkBlock& block) {
  IReader::ITileData* data = m_pReader ? m_pReader->GetTileData(tileId, false) : nullptr;
  if (!data || !data->IsValid()) return kRME_TILE_MISSING;
  block.offset = data->GetOffset(kTT_Links);
  block.header = data->GetInfo(kTT_Links);
  block.size = data->GetSize(kTT_Links);
  block.rect = data->GetRect();
  return block.offset == 0xFFFFFFFFu ? kRME_FAILED : kRME_OK;
}

// Reads up to want bytes of one record behind the used mark and moves the mark past them. got may
// be smaller near the block's end. The mark stays moved on success, so the caller notes it before
// and restores it after decoding.
const uint8* C3DFile::ReadRecordBytes(const TLinkBlock& block, uint32 tileId, uint32 offset, uint32 want,
                                      uint32& got) {
  CReadingBuffers* buffers = m_pWorkBuffer;
  const uint32 records = block.size > block.header ? block.size - block.header : 0;
  if (!buffers || !buffers->GetBuffer(CReadingBuffers::EBUF_MAIN) || offset >= records) return nullptr;
  // never past the tile's link block
  got = std::min(want, records - offset);
  const uint32 used = buffers->GetUsed();
  if (uint64(used) + got > buffers->GetBufferSize(CReadingBuffers::EBUF_MAIN)) {
    buffers->SetUsed(used + got);  // reports the overflow
    buffers->SetUsed(used);
    return nullptr;
  }
  uint8* at = buffers->GetBuffer(CReadingBuffers::EBUF_MAIN) + used;
  if (m_pReader->ReadMapData(at, block.offset + block.header + offset, got, kMDT_DetailedLinks, tileId, false) !=
      IReader::kRME_Success)
    return nullptr;
  buffers->SetUsed(used + got);
  return at;
}

uint32 C3DFile::GetUpperLevelTileLevel() const {
  if (!m_pBaseValues || m_pBaseValues->GetUpperLevelCount() == 0) return 0xFFFFFFFFu;
  // With 14 levels and a depth of 3 the upper-level tiles are those of level 11.
  return uint32(int32(m_pBaseValues->QTREE_LEVELS) - m_pBaseValues->GetUpperLevelDepth());
}

bool C3DFile::IsUpperLevelTile(uint32 tileId) { return TQ7TileLevel(tileId) == GetUpperLevelTileLevel(); }

uint32 C3DFile::GetUFTileId(uint32 tileId) {
  const uint32 level = GetUpperLevelTileLevel();
  if (level == 0xFFFFFFFFu) return 0xFFFFFFFFu;
  uint32 column = 0, row = 0, own = 0;
  TQ7DecodeTileId(tileId, column, row, own);
  const uint32 depth = uint32(m_pBaseValues->GetUpperLevelDepth());
  // Halving the position once per level leads to the tile above: with a depth of 3, column 45 and
  // row 18 become column 5 and row 2.
  return TQ7MakeTileId(column >> depth, row >> depth, level);
}

bool C3DFile::ResolveUFReference(const CRoutingUFUtil*, uint32 tileId, int64& reference) {
  // Accepts a bare 32-bit reference and puts the upper tile's id into its high half. All ones
  // means no reference, and a larger value already has a tile, so both are refused and left
  // unchanged.
  if (reference < 0 || uint64(reference) >= 0xFFFFFFFFull || !m_pBaseValues) return false;
  const uint32 tile = GetUFTileId(tileId);
  if (tile == 0xFFFFFFFFu) return false;
  reference = int64((uint64(tile) << 32) | uint64(reference));
  return true;
}

uint32 C3DFile::GetStringTileId(uint32 tileId, bool gridId) {
  if (!m_pReader || !m_pBaseValues) return 0xFFFFFFFFu;
  const uint32 levels = m_pBaseValues->QTREE_LEVELS, level = TQ7TileLevel(tileId);
  TQ7_ASSERT_TEXT(!gridId || level >= levels - 1,
                  "!bTileGridId || GetLevel( nDetailedTileId ) >= MapBaseValues()->QTREE_LEVELS - 1");
  // With 14 levels a tile up to level 12 is its own string tile. Level 13 goes up one step and
  // level 14 two, so both end at level 12.
  if (level + 2 <= levels) return tileId;  // tiles this high hold their own strings
  return m_pReader->GetAncestorTileId(tileId, level + 2 - levels);
}

// The link blocks the cache holds at most (bytes): the detailed tiles of a
// region's routes.
static const uint64 kLinkBlockCacheBytes = 8u << 20;
// The decoded records held with them at most (some 150 bytes each).
static const size_t kDecodedRoutesHeld = 1u << 16;

// Must be called with the main buffer's lock held. Blocks read through another reader instance are
// thrown away at the first lookup after a change, so an offset is not applied to the wrong map's
// bytes.
const C3DFile::TLinkBlockCache::TEntry* C3DFile::CachedLinkBlock(uint32 tileId) {
  if (m_linkBlocks.readerInstance != m_readerInstance) {
    m_linkBlocks.Clear();
    m_linkBlocks.readerInstance = m_readerInstance;
  }
  auto it = m_linkBlocks.tiles.find(tileId);
  return it == m_linkBlocks.tiles.end() ? nullptr : &it->second;
}

const uint8* C3DFile::CacheLinkBlock(uint32 tileId, const TLinkBlock& block) {
  // Blocks above one eighth of the limit, 1 MiB, are not cached, so one tile cannot take most of
  // the room. The caller gets null and reads the single record from the map.
  if (block.size <= block.header || block.size > kLinkBlockCacheBytes / 8) return nullptr;
  // A full cache is emptied as a whole instead of dropping old tiles one by one. Pointers into it
  // therefore must not be kept past the lock.
  if (m_linkBlocks.bytes + block.size > kLinkBlockCacheBytes) m_linkBlocks.Clear();
  TLinkBlockCache::TEntry e;
  e.block = block;
  e.bytes.resize(block.size);
  if (m_pReader->ReadMapData(e.bytes.data(), block.offset, block.size, kMDT_DetailedLinks, tileId, false) !=
      IReader::kRME_Success)
    return nullptr;
  m_linkBlocks.bytes += block.size;
  // Points behind the header, where record offsets start to count; the same holds for a cached
  // block in ReadLinkRouteData.
  return m_linkBlocks.tiles.insert_or_assign(tileId, std::move(e)).first->second.bytes.data() + block.header;
}

TReadMapResult C3DFile::ReadLinkRoute(const uint8* data, uint32 offset, TLinkRoutingData* link, uint32& size, uint16,
                                      uint32 tileId) {
  // the lock also covers the tile data object, which the map shares between threads
  CReadingBuffersLock lock(m_pWorkBuffer, CReadingBuffers::EBUF_MAIN);
  TLinkBlock block;
  TReadMapResult r = LinkBlockOf(tileId, block);
  if (r == kRME_TILE_MISSING) return kRME_OK;  // nothing decoded; the caller tells by the tile
  return ReadLinkRouteIn(block, data, offset, link, size, tileId);
}

// Decodes one routing record, from data when the caller has the block's records in memory,
// otherwise through the main buffer. The caller holds the main lock and has loaded block. size is
// set on success alone.
TReadMapResult C3DFile::ReadLinkRouteIn(const TLinkBlock& block, const uint8* data, uint32 offset,
                                        TLinkRoutingData* link, uint32& size, uint32 tileId) {
  if (block.offset == 0xFFFFFFFFu || !link) {
    TQ7_ASSERT_TEXT(false, "false");
    return kRME_FAILED;
  }
  link->dwUFIndex = 0xFFFFFFFFu;
  link->dwRequestedWord = offset;
  link->arrRestrictions.clear();
  const uint32 mark = m_pWorkBuffer ? m_pWorkBuffer->GetUsed() : 0;
  // Routing needs less of a record than drawing, so maps that state a routing size save bytes
  // here. Without one the full record size is taken.
  uint32 want = m_pBaseValues->GetMaxRoutingRecordSize();
  if (want == 0) want = m_pBaseValues->MaxLinkRecordSize();
  uint32 got = 0;
  TRecordReader records(this, block, tileId, data, want);
  const uint8* record = records.RecordAt(offset, got);
  if (!record) {
    TQ7_LOG(TQ7_LOG_ERROR, "ReadLinkRoute: failed to read record from offset %i, tile %d",
            int32(block.offset + block.header + offset), int32(tileId));
    if (m_pWorkBuffer) m_pWorkBuffer->SetUsed(mark);
    return kRME_FAILED;
  }
  TLinkDecodeStatus st;
  const bool ok = TQ7DecodeLinkRoute(record, got, m_pBaseValues, TQ7RecordTile::Of(tileId, block.rect, m_mapRect),
                                     link, st);
  // Put back before the result is looked at, so failed and successful decodes leave the buffer
  // alike.
  if (m_pWorkBuffer) m_pWorkBuffer->SetUsed(mark);
  if (!ok) {
    switch (st.fault) {
      case kLRF_Connected:
        TQ7_LOG(TQ7_LOG_ERROR, "ReadLinkRoute: connected links count (%d) is out of range by offset %i, tile %d",
                int32(st.value), int32(offset), int32(tileId));
        break;
      case kLRF_Cdm:
        TQ7_LOG(TQ7_LOG_ERROR, "ReadLinkRoute: CDM count (%d) is out of allowed range by offset %i, tile %d",
                int32(st.value), int32(offset), int32(tileId));
        break;
      case kLRF_Dtm:
        TQ7_LOG(TQ7_LOG_ERROR, "ReadLinkRoute: CDM DTM count (%d) is out of allowed range by offset %i, tile %d",
                int32(st.value), int32(offset), int32(tileId));
        break;
      default:
        TQ7_LOG(TQ7_LOG_ERROR, "parsing data - buffer overflow! offset %i, tile %d", int32(offset), int32(tileId));
        break;
    }
    return kRME_FAILED;
  }
  size = st.size;
  return kRME_OK;
}

// Reads one upper-level record from the part of the tile that the header describes. recordOffset
// is relative to the part's record base. The main buffer's mark is the same after the call as
// before, on each way out.
TReadMapResult C3DFile::ReadUFRutData(uint8 level, uint32 recordOffset, TLinkRoutingData* link, uint16,
                                      const TUFHeaderRec& part, uint32* size) {
  if (!m_pReader || !m_pBaseValues || !m_pWorkBuffer || !link) return kRME_FAILED;
  CReadingBuffersLock lock(m_pWorkBuffer, CReadingBuffers::EBUF_MAIN);
  const uint32 mark = m_pWorkBuffer->GetUsed(), want = m_pBaseValues->GetMaxUpperLevelRecordSize();
  uint8* at = m_pWorkBuffer->GetBuffer(CReadingBuffers::EBUF_MAIN);
  // room for the size argument taken whole as well, should a source not split it
  const uint64 room = (uint64(want) << 2) | 3u;
  // With a record size of 64 the room asked for is 64 * 4 + 3 = 259 bytes, while level 2 sends 258
  // as the size argument. That covers a source that takes the argument as a plain byte count.
  if (!at || want == 0 || mark + room > m_pWorkBuffer->GetBufferSize(CReadingBuffers::EBUF_MAIN)) {
    TQ7_LOG(TQ7_LOG_ERROR, "ReadUFRutData: failed to read record from offset(%i)", int32(part.recordBase + recordOffset));
    return kRME_FAILED;
  }
  at += mark;
  m_pWorkBuffer->SetUsed(mark + want);
  // the map database takes the upper level from the size's low 2 bits
  if (m_pReader->ReadMapData(at, part.recordBase + recordOffset, (want << 2) | (level & 3u), kMDT_DetailedLinks,
                             part.tileId, false) != IReader::kRME_Success) {
    TQ7_LOG(TQ7_LOG_ERROR, "ReadUFRutData: failed to read record from offset(%i)", int32(part.recordBase + recordOffset));
    m_pWorkBuffer->SetUsed(mark);
    return kRME_FAILED;
  }
  recti bounds;
  m_pReader->GetTileBounds(part.tileId, bounds, false);
  TLinkDecodeStatus st;
  const bool ok = TQ7DecodeUpperLevelRoute(at, want, m_pBaseValues, level, part,
                                           TQ7RecordTile::Of(part.tileId, bounds, m_mapRect), link, st);
  m_pWorkBuffer->SetUsed(mark);
  if (!ok) {
    TQ7_LOG(TQ7_LOG_ERROR, "ReadUFRutData: corrupt record (%d) at offset(%i), tile %d", int32(st.fault),
            int32(part.recordBase + recordOffset), int32(part.tileId));
    return kRME_FAILED;
  }
  if (size) *size = st.size;
  return kRME_OK;
}

// Loads the routing data of a link whose id has the tile in its high half and the offset in the
// low one. True does not mean that the link was found: for a missing tile the call also succeeds,
// and dwLinkOffset stays 0x7FFFFFFF. An upper-level link that is not found leaves nTileId at all
// ones instead. Callers have to check these fields.
bool C3DFile::ReadLinkRouteData(TLinkRoutingData* link, int64 linkId, void* sizeOut) {
  if (!link) return false;
  const uint32 tile = uint32(uint64(linkId) >> 32), offset = uint32(uint64(linkId));
  link->nUFComposed = 0;
  link->nUFDiscardable = 0;
  link->bIsUFLink = 0;
  link->nAuxClass = 255;
  link->dwLinkOffset = 0x7FFFFFFFu;
  link->nTileId = 0xFFFFFFFFu;
  CReadingBuffersLock lock(m_pWorkBuffer, CReadingBuffers::EBUF_MAIN);
  if (!IsUpperLevelTile(tile)) {
    link->nTileId = tile;
    uint32 size = 0;
    TLinkBlock block;
    const uint8* records = nullptr;
    const uint64 key = uint64(linkId);
    if (const TLinkBlockCache::TEntry* cached = CachedLinkBlock(tile)) {
      // Two stages of caching: a decoded link is copied out without reading anything, and
      // otherwise the tile's cached bytes save the trip to the map. Decoded links are looked up
      // just when their tile's bytes are held as well.
      auto d = m_linkBlocks.decoded.find(key);
      if (d != m_linkBlocks.decoded.end()) {
        const TDecodedRoute& r = d->second;
        link->dwUFIndex = r.dwUFIndex;
        link->dwRequestedWord = offset;
        link->nLength = r.nLength;
        link->arrConnected = r.arrConnected;
        link->arrRestrictions = r.arrRestrictions;
        // Maps without a routing tail carry no node positions. Those of the caller's record are
        // then left as they are, as a fresh decode would do.
        if (r.nodes) link->ptFirstNode = r.ptFirstNode, link->ptLastNode = r.ptLastNode;
        link->wAttributes = r.wAttributes;
        link->nConnectedAtStart = r.nConnectedAtStart;
        link->nConnectedAtEnd = r.nConnectedAtEnd;
        link->uiLayer = r.uiLayer;
        link->nAuxClass = r.nAuxClass;
        link->nSpeedAlong = r.nSpeedAlong;
        link->nSpeedAgainst = r.nSpeedAgainst;
        link->dwLinkOffset = offset;
        return true;
      }
      block = cached->block;
      records = cached->bytes.data() + block.header;
    } else {
      const TReadMapResult r = LinkBlockOf(tile, block);
      if (r == kRME_TILE_MISSING) return true;  // the link offset tells
      // null is a valid outcome here: ReadLinkRouteIn then reads this one record from the map.
      if (r == kRME_OK) records = CacheLinkBlock(tile, block);
    }
    if (ReadLinkRouteIn(block, records, offset, link, size, tile) != kRME_OK) {
      TQ7_LOG(TQ7_LOG_ERROR, "ReadLinkRouteData: Route record at index %i and tile %i could not be read! ",
              int32(offset), int32(tile));
      return false;
    }
    link->dwLinkOffset = offset;
    // Once 65536 links are held, further ones are decoded each time until the cache is emptied. A
    // link whose tile was not cached is not kept, because the lookup above would not find it.
    if (records && m_linkBlocks.decoded.size() < kDecodedRoutesHeld && m_linkBlocks.tiles.count(tile)) {
      TDecodedRoute& r = m_linkBlocks.decoded[key];
      r.dwUFIndex = link->dwUFIndex;
      r.nLength = link->nLength;
      r.arrConnected = link->arrConnected;
      r.arrRestrictions = link->arrRestrictions;
      r.nodes = TQ7LinkCodec::HasRoutingTail(m_pBaseValues);
      r.ptFirstNode = link->ptFirstNode, r.ptLastNode = link->ptLastNode;
      r.wAttributes = link->wAttributes;
      r.nConnectedAtStart = link->nConnectedAtStart;
      r.nConnectedAtEnd = link->nConnectedAtEnd;
      r.uiLayer = link->uiLayer;
      r.nAuxClass = link->nAuxClass;
      r.nSpeedAlong = link->nSpeedAlong;
      r.nSpeedAgainst = link->nSpeedAgainst;
    }
    return true;
  }
  // Upper-level link: read from the tile's current part, followed through
  // the next parts while the record says it continues there.
  if (!m_pReader) return true;
  // The low two bits of the offset are the level and the rest is the record's place: 0x105 means
  // level 1 and record offset 0x41.
  const uint8 level = uint8(offset & 3);
  uint32 local[4];
  uint32* header = m_pUpperLevelCache ? m_pUpperLevelCache->header : local;
  // With the option off a single read is enough and the loop ends after it.
  bool probeDone = !m_bUpperLevelOption;
  uint32 advances = 0;
  uint8 lastComposed = 0, lastContinued = 0;
  // Runs in two phases. The first reads part after part while the record says it continues and a
  // next part exists. If that moved on at all, the table is stepped back and the first part is
  // read once more, so the link ends with the first part's data. A record that does not continue
  // returns after its first read.
  for (;;) {
    for (int i = 0; i < 4; ++i) header[i] = 0xFFFFFFFFu;
    if (!m_pReader->FindMapTableRecord(level, tile, header) || header[0] != tile) return true;
    const TUFHeaderRec part{header[0], header[1], header[2], header[3]};
    // Noted before each read. On the final pass these are the values of the last part, which
    // replace those of the first part after the loop.
    lastComposed = link->nUFComposed;
    lastContinued = link->nUFDiscardable;
    link->dwUFOffset = offset;
    link->nTileId = tile;
    if (ReadUFRutData(level, offset >> 2, link, 0, part, static_cast<uint32*>(sizeOut)) != kRME_OK) {
      TQ7_LOG(TQ7_LOG_ERROR, "ReadLinkRouteData: UF Route record at index %i and tile %i could not be read! ",
              int32(offset), int32(tile));
      return false;
    }
    link->dwRequestedWord = offset;
    if (probeDone) break;
    if (link->nUFDiscardable && m_pReader->FindNextMapTableRecord(level, tile, header) == 1) {
      ++advances;
      continue;
    }
    if (advances == 0) return true;
    // One step back for each step forward: a record spread over three parts advanced twice and
    // goes back twice, which makes the next lookup find the first part again.
    for (uint32 i = 0; i < advances; ++i) m_pReader->PrevMapTableRecord(level);
    probeDone = true;
  }
  if (!m_bUpperLevelOption) {
    link->nUFComposed = link->nUFDiscardable = 0;
  } else {
    link->nUFComposed = lastComposed;
    link->nUFDiscardable = lastContinued;
  }
  return true;
}

// Reads the list of links that an upper-level link is made of and returns their number, or all
// ones on failure. It works from the start of the main buffer and leaves the used mark at 0, so a
// caller must not hold data there across this call.
uint32 C3DFile::ReadUFComposedData(int64 id, int64* components, void* sizeOut) {
  if (!m_pReader || !m_pBaseValues || !m_pWorkBuffer || !components) return 0xFFFFFFFFu;
  const uint32 tile = uint32(uint64(id) >> 32), offset = uint32(uint64(id));
  CReadingBuffersLock lock(m_pWorkBuffer, CReadingBuffers::EBUF_MAIN);
  uint8* at = m_pWorkBuffer->GetBuffer(CReadingBuffers::EBUF_MAIN);
  // Eight bytes for each component. The largest possible list is read, as its real length is known
  // after decoding.
  const uint64 want = uint64(m_pBaseValues->GetMaxUpperLevelComponents()) * 8;
  if (!at || want == 0 || want > m_pWorkBuffer->GetBufferSize(CReadingBuffers::EBUF_MAIN) ||
      m_pReader->ReadMapData(at, offset, uint32(want), kMDT_LocalLinks, tile, false) != IReader::kRME_Success) {
    TQ7_LOG(TQ7_LOG_ERROR, "ReadUFComposedData: Record at offset %i could not be read! ", int32(offset));
    return 0xFFFFFFFFu;
  }
  m_pWorkBuffer->SetUsed(uint32(want));
  recti bounds;
  m_pReader->GetTileBounds(tile, bounds, false);
  TLinkDecodeStatus st;
  const uint32 n = TQ7DecodeComposed(at, uint32(want), m_pBaseValues, TQ7RecordTile::Of(tile, bounds, m_mapRect),
                                     components, st);
  m_pWorkBuffer->SetUsed(0);
  if (n == 0xFFFFFFFFu) {
    if (st.fault == kLRF_Components)
      TQ7_LOG(TQ7_LOG_ERROR, "ReadUFComposedData: Record at offset %i failed to be processed! ", int32(offset));
    else
      TQ7_LOG(TQ7_LOG_ERROR, "ReadUFComposedData: Buffer overflow! Record offset(%i)", int32(offset));
    return 0xFFFFFFFFu;
  }
  if (sizeOut) *static_cast<uint32*>(sizeOut) = st.size;
  return n;
}

// Fills in the names of a decoded link and its signs from the string tile. Without kRLT_TEXTS the
// link's texts stay as they were; with it the names are emptied first, so a tile without strings
// leaves empty names and not those of an earlier link.
void C3DFile::FetchTexts(const TLinkTextRefs& refs, uint16 flags, uint32 tileId, TLinkAllData* link) {
  if (!(flags & kRLT_TEXTS)) return;
  link->wszName.Assign(nullptr);
  link->wszSecondName.Assign(nullptr);
  if (refs.nameOffset < 0 && link->arrSigns.empty()) return;
  const uint32 stringTile = GetStringTileId(tileId, false);
  IReader::ITileData* data = m_pReader->GetTileData(stringTile, false);
  if (!data || !data->IsValid()) return;
  const uint32 base = data->GetOffset(kTT_Strings);
  // The spoken forms are read in the language of the area's country, looked
  // up once per record when first needed.
  uint8 language = 255;
  bool languageKnown = false;
  auto voiceLanguage = [&]() {
    // Set before the lookup, so a failed one is not tried again for each sign; language then stays
    // 255.
    if (!languageKnown) {
      languageKnown = true;
      uint16 country = 0, levels = 0;  // no level: the country's code
      tq7PWString iso;
      if (refs.adminReference != 0xFFFFFFFFu &&
          m_pReader->GetAdminAreaName(refs.adminReference, stringTile, iso, country, levels, false, false, false)) {
        language = uint8(country & 0xFF);
        // The lookup yields the country code anyway, so it is stored with the link on the way.
        CopyCountryCode(iso, link);
      }
    }
    return language;
  };
  if (refs.nameOffset >= 0) {
    const wchar* name = nullptr;
    if (flags & kRLT_VOICE) {
      // the spoken name, its marked part; behind its terminator the decode
      // puts the name's language tag and spoken form, kept as the name tail
      // (a failed decode leaves an empty name and nothing behind it)
      name = m_pReader->ReadVoiceString(base + uint32(refs.nameOffset), stringTile, voiceLanguage());
      TQ7_ASSERT_TEXT(name != nullptr, "pwszName != NULL");
      link->wszName.Assign(name);
      if (name && name[0]) link->wszSecondName.Assign(name + TQ7StrLen(name) + 1);
      if (link->wszName.GetBuffer()) TQ7StrKeepMarkedPrefix(link->wszName.GetBuffer());
    } else {
      name = m_pReader->ReadString(base + uint32(refs.nameOffset), false, stringTile, nullptr, nullptr);
      TQ7_ASSERT_TEXT(name != nullptr, "pwszName != NULL");
      link->wszName.Assign(name);
    }
  }
  // Signs and refs.signTexts run in parallel: entry i of one belongs to entry i of the other.
  for (uint32 i = 0; i < link->arrSigns.size(); ++i) {
    TLinkSign& sign = link->arrSigns[i];
    sign.wszDescription.Assign(nullptr);
    if (flags & kRLT_VOICE) {
      // A voice decode puts the sign's phoneme text (its language tag and
      // spoken form) behind the display text's terminator; a failed one
      // leaves an empty text and nothing behind it.
      const wchar* text = m_pReader->ReadVoiceString(base + refs.signTexts[i], stringTile, voiceLanguage());
      TQ7_ASSERT_TEXT(text != nullptr, "pwszName != NULL");
      sign.wszText.Assign(text);
      if (text && text[0]) sign.wszDescription.Assign(text + TQ7StrLen(text) + 1);
      if (sign.wszText.GetBuffer()) TQ7StrKeepMarkedPrefix(sign.wszText.GetBuffer());
    } else {
      const wchar* text = m_pReader->ReadString(base + refs.signTexts[i], false, stringTile, nullptr, nullptr);
      TQ7_ASSERT_TEXT(text != nullptr, "pwszName != NULL");
      sign.wszText.Assign(text);
    }
  }
}

// Reads a link with all that drawing and matching need. data, if given, points at the records of a
// loaded block, behind its header; null reads from the map. flags chooses which parts are decoded.
// size is the record's length, which lets a caller step to the next one, and is set on success
// alone.
int32 C3DFile::ReadLinkDraw(void* data, uint32 routeOffset, TLinkAllData* link, TLocAddressRecord* address,
                            uint32& size, uint16 flags, uint32 tileId) {
  // the lock also covers the tile data object, which the map shares between threads
  CReadingBuffersLock lock(m_pWorkBuffer, CReadingBuffers::EBUF_MAIN);
  TLinkBlock block;
  TReadMapResult r = LinkBlockOf(tileId, block);
  if (r == kRME_TILE_MISSING) return kRME_TILE_MISSING;
  if (r != kRME_OK || !link) {
    TQ7_ASSERT_TEXT(false, "false");
    return kRME_FAILED;
  }
  if ((flags & kRLT_VOICE) && !(flags & kRLT_NAME))
    TQ7_ASSERT_TEXT(false, "!(uiFlags & kRLT_VOICE) || (uiFlags & kRLT_NAME)");
  const uint32 mark = m_pWorkBuffer ? m_pWorkBuffer->GetUsed() : 0;
  TRecordReader records(this, block, tileId, static_cast<const uint8*>(data), m_pBaseValues->MaxLinkRecordSize());
  uint32 got = 0;
  const uint8* record = records.RecordAt(routeOffset, got);
  if (!record) {
    TQ7_LOG(TQ7_LOG_ERROR, "ReadLinkDraw: failed to read record from offset %i, tile %d",
            int32(block.offset + block.header + routeOffset), int32(tileId));
    if (m_pWorkBuffer) m_pWorkBuffer->SetUsed(mark);
    return kRME_FAILED;
  }
  // House-number formats come from the string tile.
  const uint32 stringTile = GetStringTileId(tileId, false);
  IReader::ITileData* strings = m_pReader->GetTileData(stringTile, false);
  const bool haveStrings = strings && strings->IsValid();
  // The base of 0 is not used for reading: without strings the decoder gets no formats object at
  // all.
  TStringFormats formats(m_pReader, stringTile, haveStrings ? strings->GetOffset(kTT_Strings) : 0);
  TLinkTextRefs texts;
  TLinkDecodeStatus st;
  // records goes along as well, because a link that shares another's shape needs a second record,
  // its master, from the same block.
  const bool ok = TQ7DecodeLinkDraw(record, got, routeOffset, m_pBaseValues, m_trees.first,
                                    TQ7RecordTile::Of(tileId, block.rect, m_mapRect), flags, &records, link, address,
                                    haveStrings ? &formats : nullptr, texts, st);
  if (m_pWorkBuffer) m_pWorkBuffer->SetUsed(mark);
  // Set to -1 on failure, so that no reference from an earlier record stays in the reused link.
  link->nNameReference = ok ? texts.nameOffset : -1;
  if (!ok) {
    const int32 o = int32(routeOffset), t = int32(tileId), v = int32(st.value);
    switch (st.fault) {
      case kLRF_Cdm:
        TQ7_LOG(TQ7_LOG_ERROR,
                st.inMaster ? "ReadRutDataFromMaster: CDM count (%d) is out of allowed range by offset %i, tile %d"
                            : "ReadLinkDraw: CDM count (%d) is out of allowed range by offset %i, tile %d",
                v, o, t);
        break;
      case kLRF_Dtm:
        TQ7_LOG(TQ7_LOG_ERROR,
                st.inMaster ? "ReadRutDataFromMaster: CDM DTM count (%d) is out of allowed range by offset %i, tile %d"
                            : "ReadLinkDraw: CDM DTM count (%d) is out of allowed range by offset %i, tile %d",
                v, o, t);
        break;
      case kLRF_MasterRead:
        TQ7_LOG(TQ7_LOG_ERROR, "ReadLinkDraw: failed to read master record from position (%i) by route record %d, tile %d",
                v, o, t);
        break;
      case kLRF_InvertedAlone:
        TQ7_LOG(TQ7_LOG_ERROR,
                "ReadLinkDraw: Strange link for offset %d, tile %d. Points are inverted and no slave links exist", o, t);
        break;
      case kLRF_MasterPosition:
        TQ7_LOG(TQ7_LOG_ERROR, "ReadLinkDraw: Corrupt master link position %d for offset %d, tile %d", v, o, t);
        break;
      case kLRF_MasterIsSlave:
      case kLRF_MasterSlaveless:
        TQ7_LOG(TQ7_LOG_ERROR,
                st.fault == kLRF_MasterIsSlave
                    ? "ReadRutDataFromMaster: Master link is marked as slave by offset %i, tile %d"
                    : "ReadRutDataFromMaster: Master link is marked as slave-less by offset %i, tile %d",
                o, t);
        TQ7_LOG(TQ7_LOG_ERROR,
                "ReadLinkDraw: Strange link for offset %d, tile %d. Points are inverted and no slave links exist", o, t);
        break;
      case kLRF_SlaveRange:
        TQ7_LOG(TQ7_LOG_ERROR, "ReadLinkDraw: slave points up to %d lie past the master's shape, offset %d, tile %d",
                v, o, t);
        break;
      case kLRF_Lanes:
        TQ7_LOG(TQ7_LOG_ERROR, "Lane count %d is oout of range (%d) for route offset %d, tile %d", v,
                int32(m_pBaseValues->GetMaxLaneCount()), o, t);
        break;
      case kLRF_Signs:
        TQ7_LOG(TQ7_LOG_ERROR, "Sign count %d is oout of range (%d) for route offset %d, tile %d", v,
                int32(m_pBaseValues->GetMaxSignCount()), o, t);
        break;
      default:
        TQ7_LOG(TQ7_LOG_ERROR, "ReadLinkDraw: parsing data - buffer overflow! offset %d, tile %d", o, t);
        break;
    }
    return kRME_FAILED;
  }
  link->dwAdminRef = texts.adminReference;
  // Done after the buffer's mark is back and just for a good record. Missing strings do not make
  // the read fail.
  FetchTexts(texts, flags, tileId, link);
  size = st.size;
  return kRME_OK;
}

// ---- Drawing data and admin areas ----------------------------------------------------

namespace {
// A grid id: not all bits and not of level 0 (0 and ids with bit 31 pass).
bool IsGridId(uint32 id) {
  if (id == 0xFFFFFFFFu) return false;
  if (id == 0 || (id & 0x80000000u)) return true;
  return TQ7TileLevel(id) != 0;
}
}  // namespace

// Copies at most three letters and ends the text in each case; a null or empty code gives an empty
// string.
void C3DFile::CopyCountryCode(const tq7PWString& iso, TLinkAllData* link) {
  const wchar* t = iso.GetString() ? iso.GetString() : u"";
  uint32 n = 0;
  for (; n < 3 && t[n]; ++n) link->wszCountryISO3[n] = t[n];
  link->wszCountryISO3[n] = 0;
}

bool C3DFile::GetAdminAreaName(uint32 admin, uint32 tileId, tq7PWString& text, uint16& country) {
  if (!m_pReader) return false;
  // The five lowest bits, so all of levels 0 to 4 are asked for.
  uint16 levels = 31;
  return m_pReader->GetAdminAreaName(admin, tileId, text, country, levels, false, false, false);
}

// Returns 0 on success, -2 when the tile is not there and -1 for other failures, so a caller can
// tell a missing tile from a bad record. Mode 0 reads the short form and leaves the country code
// alone; the other modes also look that up.
int32 C3DFile::GetLinkDrawData(uint32 linkOffset, TLinkAllData* link, int32 workBufferSize, uint8 mode,
                               uint32 tileId) {
  if (tileId == 0xFFFFFFFFu) {
    TQ7_ASSERT_TEXT(false, "false");
    TQ7_LOG(TQ7_LOG_ERROR, "GetLinkDrawData: uiTileID == TQ7UINT_MAX!");
    return -1;
  }
  if (!link || !m_pBaseValues) return -1;
  // The same sum as in CReadingBuffers::SizesFor; with 20 added it is the largest record of the
  // map.
  const uint32 x = 10 * m_pBaseValues->LINK_MAX_SHAPE_POINTS + 16 * m_pBaseValues->LANE_COUNT_A +
                   6 * m_pBaseValues->LANE_COUNT_B;
  TQ7_ASSERT_TEXT(x + 20 <= uint32(workBufferSize), "dwLinkMaxDataLength <= (uint32)nWorkBufferSize");
  if (!IsGridId(tileId)) {
    TQ7_LOG(TQ7_LOG_ERROR, "GetLinkDrawData: uiTileID have incorrect value (not a grid id)! ");
    return -1;
  }
  const uint16 options = mode == 0 ? 0x2082 : ((mode & 2) ? 0x3AD2 : 0x32D2);
  uint32 size = 0;
  const int32 r = ReadLinkDraw(nullptr, linkOffset, link, nullptr, size, options, tileId);
  if (r == kRME_TILE_MISSING) {
    TQ7_LOG(TQ7_LOG_ERROR, "GetLinkDrawData: Tile %i is not available! ", int32(tileId));
    return -2;
  }
  if (r != kRME_OK) {
    TQ7_LOG(TQ7_LOG_ERROR, "GetLinkDrawData: Route record at index %i and tile %i could not be read! ",
            int32(linkOffset), int32(tileId));
    return -1;
  }
  link->nTileId = tileId;
  if (mode == 0) return 0;
  link->wszCountryISO3[0] = 0;
  // A link without an area still counts as read, with an empty country code.
  if (link->dwAdminRef == 0xFFFFFFFFu) return 0;
  tq7PWString iso;
  uint16 country = 0, levels = 0;  // no level: the country's code
  m_pReader->GetAdminAreaName(link->dwAdminRef, GetStringTileId(tileId, false), iso, country, levels, false, false,
                              false);
  CopyCountryCode(iso, link);
  TQ7_ASSERT_TEXT(iso.GetLength() == 3, "pLinkAllData->wszCountryISO3.GetLength() == 3");
  return 0;
}

bool C3DFile::GetLinkDrawAttribute(uint32 linkOffset, TLinkAllData* link, int32, uint32 tileId) {
  if (!IsGridId(tileId)) {
    TQ7_LOG(TQ7_LOG_ERROR, "GetLinkDrawAttribute: nTileID have incorrect value (not a grid id)! ");
    return false;
  }
  uint32 size = 0;
  if (!link || ReadLinkDraw(nullptr, linkOffset, link, nullptr, size, 0x2080, tileId) != kRME_OK) {
    TQ7_LOG(TQ7_LOG_ERROR, "GetLinkDrawAttribute: Route record at offset %i and tile %i could not be read! ",
            int32(linkOffset), int32(tileId));
    return false;
  }
  return true;
}

// Copies the shape points of a link and returns their number, 0 without a map, -2 for a missing
// tile and -1 for other failures. points needs room for LINK_MAX_SHAPE_POINTS entries, as no size
// is passed in.
int32 C3DFile::GetLinkDrawPoints(uint32 linkOffset, bool, vec2i* points, uint16* roadKind, uint32 tileId,
                                 bool withOption) {
  if (!m_pReader) return 0;
  if (tileId == 0xFFFFFFFFu) {
    TQ7_ASSERT_TEXT(false, "false");
    TQ7_LOG(TQ7_LOG_ERROR, "GetLinkDrawPoints: uiTileID == TQ7UINT_MAX");
    return -1;
  }
  CReadingBuffersLock lock(m_pWorkBuffer, CReadingBuffers::EBUF_MAIN);
  // Kept between calls, so its arrays need not be allocated for each link. It is shared by all
  // callers of this object, which is why the lock is taken before it.
  if (!m_pPointsScratch) m_pPointsScratch = new TLinkAllData();
  if (!m_pPointsScratch || !points) return -1;
  TLinkAllData& scratch = *m_pPointsScratch;
  scratch.arrPoints.clear();
  uint32 size = 0;
  const int32 r = ReadLinkDraw(nullptr, linkOffset, &scratch, nullptr, size, withOption ? 0x2002 : 0x0002, tileId);
  if (r == kRME_TILE_MISSING) return -2;
  if (r != kRME_OK) {
    TQ7_LOG(TQ7_LOG_ERROR, "GetLinkDrawPoints(): Error reading record( %u )!", linkOffset);
    return -1;
  }
  const uint32 limit = m_pBaseValues ? m_pBaseValues->LINK_MAX_SHAPE_POINTS : 0;
  // A record with more points than the map's own limit is cut to that limit, which is what the
  // caller's array is sized for.
  const uint32 n = std::min<uint32>(uint32(scratch.arrPoints.size()), limit);
  std::copy(scratch.arrPoints.begin(), scratch.arrPoints.begin() + n, points);
  if (roadKind) *roadKind = scratch.nRoadType;
  return int32(n);
}

// Rates the tiles that the map reader collected last by the distance from their centre to a
// map-relative point, nearest first. The stored index refers to that collected list, so the result
// must be used before tiles are collected again.
bool C3DFile::SortCollectedTilesByDistance(const uint32& count, const vec2i& point, tq7std::vector<TTileDistance>& out) {
  out.clear();
  if (!m_pReader || !out.reserve(count)) return false;
  const vec2i abs(m_mapRect.left + point.x, m_mapRect.top - point.y);
  for (uint32 i = 0; i < count; ++i) {
    recti b;
    m_pReader->GetTileBounds(i, b, true);
    const vec2i centre((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    if (!out.push_back(TTileDistance{i, uint32(tq7PGeometry2D::Distance(centre, abs))})) return false;
  }
  std::sort(out.begin(), out.end(), [](const TTileDistance& a, const TTileDistance& b) { return a.distance < b.distance; });
  return true;
}

int32 C3DFile::ReadAdminRecord(int32 area, uint32 stringTile, CBaseWaypoint* waypoint, uint32 levelMask) {
  if (!m_pReader || !waypoint || area < 0) return 0;
  // Just the low eight bits count as levels; the reader uses the high byte to report the levels it
  // found.
  uint16 levels = uint16(levelMask & 0xFF);
  return m_pReader->GetAdminAreaName(uint32(area), stringTile, *waypoint, levels) ? 1 : 0;
}

bool C3DFile::GetAdminAreaText(int32 area, uint32 stringTile, tq7PWString& text, uint32 levelMask) {
  if (!m_pReader || area < 0) return false;
  uint16 country = 0, levels = uint16(levelMask & 0xFF);
  return m_pReader->GetAdminAreaName(uint32(area), stringTile, text, country, levels, true, true, false);
}

namespace {
// The entries of one lane pattern of the reader's tables as 16-bit values;
// the count, 0 when there are none.
uint16 ReadLanePattern(IReader* reader, int32 kind, uint16 index, tq7std::vector<uint16>* entries) {
  // Index 0 means that a lane has no pattern. Kind 0 is stored as bytes and widened here, kinds 1
  // and 2 are 16-bit already, and any other kind gives 0.
  if (!reader || index == 0) return 0;
  uint16 n = 0;
  if (kind == 0) {
    const uint8* bytes = nullptr;
    n = reader->GetLanePattern(index, bytes);
    if (!bytes) return 0;
    if (entries)
      for (uint16 i = 0; i < n; ++i) entries->push_back(bytes[i]);
  } else if (kind == 1 || kind == 2) {
    const uint16* words = nullptr;
    n = kind == 1 ? reader->GetLaneFigPattern(index, words) : reader->GetLaneConPattern(index, words);
    if (!words) return 0;
    if (entries)
      for (uint16 i = 0; i < n; ++i) entries->push_back(words[i]);
  }
  return n;
}
}  // namespace

void C3DFile::GetLanePattern(int32 kind, uint16 index, uint16& count, uint32& reference) {
  count = ReadLanePattern(m_pReader, kind, index, nullptr);
  // Packs kind and index into one value: kind 2 with index 5 gives 0x20005. Index 0 or an unknown
  // kind gives 0. It does not depend on count, so a reference can go with a count of 0.
  reference = index && kind >= 0 && kind <= 2 ? (uint32(kind) << 16) | index : 0;
}

bool C3DFile::GetLanePatternEntries(int32 kind, uint16 index, tq7std::vector<uint16>& entries) {
  entries.clear();
  // An empty pattern and one that does not exist both give false with no entries.
  return ReadLanePattern(m_pReader, kind, index, &entries) != 0;
}
