/*
 * Keeps the list of satellite squares covering the current view and draws them. UpdateLevel picks
 * the grid level from the visible area; UpdateSquares lists the squares of that level, loads them
 * from the pool or the zone files, queues downloads for the rest and puts coarser ancestors in
 * their place; Render draws the list. m_Squares and m_Pending stay sorted by key, and as the level
 * fills a key's top bits, coarser squares come first. An entry with data holds one pool reference,
 * given back when the entry goes.
 */
#include "Engine/MapRes/WorldMap/SatelliteData.h"

#include <algorithm>
#include <new>

#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/Timers.h"

namespace {
constexpr int64 kWest = CSatQTreeZones::kWorldLeft;
constexpr int64 kSouth = CSatQTreeZones::kWorldTop;
constexpr int64 kWorldW = CSatQTreeZones::kWorldWidth;
constexpr uint32 kSoftErrorMemory = 1, kSoftErrorFallback = 10;

void Raise(int32 type, int32 code) { TQ7_RAISE(type, code, u"Engine/MapRes/WorldMap/SatelliteData"); }

int32 LastCode() {
  tq7PException* e = tq7PException::GetLast();
  return e ? e->code : -1;
}

// b must be positive. C++ division truncates toward zero, so negative values are rounded by hand:
// FloorDiv(-1, 4) = -((1 + 3) / 4) = -1, where plain division gives 0.
int64 FloorDiv(int64 a, int64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64 CeilDiv(int64 a, int64 b) { return -FloorDiv(-a, b); }

bool KeyLess(const TSquare& s, uint64 key) { return s.nKey < key; }

// The key of the parent square one level up.
uint64 Parent(uint64 key) {
  uint32 x, y, level;
  CSatQTreeZones::SplitKey(key, x, y, level);
  return CSatQTreeZones::MakeKey(x >> 1, y >> 1, level - 1);
}

// The side bits copied from a child to its substitute: west wins.
uint32 SideBits(uint32 flags) {
  if (flags & TSquare::kWestCopy) return TSquare::kWestCopy;
  return flags & TSquare::kEastCopy;
}
}  // namespace

CSatelliteData::CSatelliteData(IScene* scene, const wchar* folder)
    : tq7PElevationMeshMgr(129, 33), m_pScene(scene), m_Provider(this, this), m_Folder(folder) {
  m_Cache.SetHost(this);
}

// Posted completion calls would reach this object through the host pointer, so they are cancelled
// first. The squares give back their pool references before the pool is emptied.
CSatelliteData::~CSatelliteData() {
  tq7PEmulTimer::CancelCalls(&m_Cache);
  ReleaseSquares(m_Squares);
  m_Cache.Close();
  m_Provider.Empty();
}

uint64 CSatelliteData::GetCameraDistanceSq(const int32 point[3]) const {
  const vec3 eye = m_pScene->CameraEye();
  const int32 e[3] = {int32(eye.x), int32(eye.y), int32(eye.z)};
  uint64 d = 0;
  for (int i = 0; i < 3; ++i) {
    int64 v = int64(e[i]) - point[i];
    d += uint64(v * v);
  }
  return d;
}

bool CSatelliteData::Fail(int32 code) {
  Raise(kSoftErrorMemory, code);
  ReleaseSquares(m_Squares);
  return false;
}

// Calls are counted: each successful Init(true) needs one Init(false), and the last of these
// closes the cache. A failed start leaves the count at 0, where a further Init(false) does
// nothing.
bool CSatelliteData::Init(bool on) {
  if (!on) {
    if (m_nInitCount == 0) return true;
    if (--m_nInitCount == 0 && m_Cache.IsOpen()) {
      if (m_pScene->OnlineState() != IScene::kNoService) m_pScene->CancelSatelliteTransfers();
      tq7PEmulTimer::CancelCalls(&m_Cache);
      m_Cache.Close();
      ReleaseSquares(m_Squares);
      // No completion call is left to clear these keys; if kept, the next start would take the
      // squares for requested and not ask for them again.
      m_Pending.clear();
      m_Provider.Empty();
      m_bDrawable = 0;
    }
    return true;
  }
  if (m_nInitCount > 0 || m_Cache.IsOpen()) {
    ++m_nInitCount;
    return true;
  }
  m_Zones.ComputeZoneSizes();
  const wchar* folder = m_Folder.GetString();
  if (folder && !folder[0]) folder = nullptr;  // no data folder: nothing to open
  bool ok = m_Cache.Init(&m_Zones, folder);
  if (!ok) {
    Raise(kSoftErrorMemory, 0);
  } else if (!m_Provider.Reserve()) {
    Raise(kSoftErrorMemory, 1);
    ok = false;
  }
  if (!ok) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error initializing satellite data manager ( %d )", LastCode());
    m_Provider.Empty();
    m_Cache.Close();
    m_nLevel = -1;
    return false;
  }
  UpdateLevel();
  RequestBaseSquares();
  TQ7_LOG(TQ7_LOG_ERROR, "Memory used by satellite data manager: %d", int32(GetMemoryUsed()));
  ++m_nInitCount;
  return true;
}

bool CSatelliteData::UpdateLevel() {
  if (!m_Cache.IsOpen()) return m_nLevel != -1;
  if (!m_pScene->HasController()) return false;
  if (m_bFrozen) return true;
  if (m_bWaitFreeView) {
    // The level chosen when the free view operation was first seen is held until that ends, so it
    // is lowered once and not at each call.
    if (m_pScene->FreeViewOperation() == 1) return m_nLevel != -1;
    m_bWaitFreeView = false;
  }
  int32 old = m_nLevel;
  uint32 mode = GetModeBits();
  m_nLevel = -1;
  if (mode != 0) {
    recti view = m_pScene->ViewRect();
    int64 area;
    if (m_pScene->FlatView()) {
      int64 w = int64(view.right) - view.left, h = int64(view.bottom) - view.top;
      area = (w < 0 ? -w : w) * (h < 0 ? -h : h);
    } else {
      vec2i pts[5];
      m_pScene->Footprint(pts);
      area = int64(tq7PGeometry2D::PolygonArea(pts, 5));
    }
    int64 d = std::max(m_pScene->ViewportWidth(), m_pScene->ViewportHeight());
    if (d != 0 && area != 0) {
      // Takes the coarsest level whose squares are small enough against the visible area. With a
      // viewport side of 1024, t = 102; for an area of 8 * 10^11 and shift 12, level 5 (side
      // 187520) gives r = 180 and level 6 (side 93760) gives 45, so level 6 is taken. With
      // terrain, level 13 is accepted whatever r is; without it, a view too close for level 10
      // gets no level.
      int64 t = 104832 / d;
      int32 shift = m_pScene->OrientationAngle() > 60.0f ? 10 : 12;
      bool terrain = (mode & kTerrain) != 0;
      int32 maxLevel = terrain ? 13 : 10;
      int32 level = -1;
      for (int32 l = 0; l <= maxLevel; ++l) {
        int64 side = kWorldW / (int64(6) << l);
        int64 r = ((side * side) << shift) / area;
        if ((terrain && l == 13) || r < t) {
          level = l;
          break;
        }
      }
      if (level >= 1 && m_pScene->FreeViewOperation() == 1) {
        --level;
        m_bWaitFreeView = true;
      }
      m_nLevel = level;
      m_nSquareSize = level < 0 ? -1 : CSatQTreeZones::SquareSize(uint32(level));
    }
    if (m_nLevel == -1) ReleaseSquares(m_Squares);
  }
  // With both mode bits set, crossing between levels 10 and 11 reloads the held squares; 11 to 13
  // does not, and -1 counts as below. Passing false keeps ReloadSquares from calling UpdateLevel
  // again.
  if (mode == 3 && old != m_nLevel && ((old < 11) != (m_nLevel < 11))) ReloadSquares(false);
  return m_nLevel != -1;
}

CSatelliteData::TSquares::iterator CSatelliteData::FindSquare(TSquares& list, uint64 key) {
  auto it = std::lower_bound(list.begin(), list.end(), key, KeyLess);
  return it != list.end() && it->nKey == key ? it : list.end();
}

bool CSatelliteData::IsPending(uint64 key) const {
  return std::binary_search(m_Pending.begin(), m_Pending.end(), key);
}

void CSatelliteData::InsertPending(uint64 key) {
  auto it = std::lower_bound(m_Pending.begin(), m_Pending.end(), key);
  if (it == m_Pending.end() || *it != key) m_Pending.insert(it, key);
}

// Inserts at the sorted place, or marks the entry already there and so keeps its loaded data. A
// square the main pass needs gets no side bit from the copies. False means that memory ran out.
bool CSatelliteData::AddSquare(uint64 key, bool isFar, TPass pass) {
  uint32 side = pass == kWestPass ? uint32(TSquare::kWestCopy) : pass == kEastPass ? uint32(TSquare::kEastCopy) : 0u;
  uint32 farBit = isFar ? uint32(TSquare::kFar) : 0u;
  auto it = std::lower_bound(m_Squares.begin(), m_Squares.end(), key, KeyLess);
  if (it != m_Squares.end() && it->nKey == key) {
    // A square already needed by an earlier pass keeps its place.
    if (pass == kMainPass || !(it->nFlags & TSquare::kNeeded)) it->nFlags |= TSquare::kNeeded | side | farBit;
    return true;
  }
  try {
    m_Squares.insert(it, TSquare{key, TSquare::kNeeded | side | farBit, nullptr});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CSatelliteData::ListPass(const recti& view, int64 offset, TPass pass, bool cull, bool far) {
  // The view moved onto the world (offset: how far the copy is drawn east).
  // The west copy scans only what lies west of the world, the east copy
  // only what lies east of it.
  int64 vl = view.left, vr = view.right;
  if (pass == kWestPass) vr = std::min<int64>(vr, kWest);
  if (pass == kEastPass) vl = std::max<int64>(vl, CSatQTreeZones::kWorldRight);
  // Example for the west copy: a view from -19,000,000 to -17,000,000 is cut at -18,000,000, and
  // minus the offset of -36,003,840 it becomes 17,003,840 to 18,003,840, the world's east edge.
  int64 left = std::max<int64>(vl - offset, kWest);
  int64 right = std::min<int64>(vr - offset, CSatQTreeZones::kWorldRight);
  int64 top = std::max<int64>(view.top, kSouth);
  int64 bottom = std::min<int64>(view.bottom, CSatQTreeZones::kWorldBottom);
  if (left >= right || top >= bottom) return true;
  int64 s = m_nSquareSize;
  // Floor and ceiling take in squares that are only partly in view; x1 and y1 are exclusive. The
  // factor 65536 matches the 16.16 square size.
  int64 x0 = FloorDiv((left - kWest) * 65536, s), x1 = CeilDiv((right - kWest) * 65536, s);
  int64 y0 = FloorDiv((top - kSouth) * 65536, s), y1 = CeilDiv((bottom - kSouth) * 65536, s);
  uint32 level = uint32(m_nLevel);
  for (int64 y = y0; y < y1; ++y) {
    for (int64 x = x0; x < x1; ++x) {
      uint64 key = CSatQTreeZones::MakeKey(uint32(x), uint32(y), level);
      recti rect = CSatQTreeZones::SquareRect(key, offset);
      if (cull && !m_pScene->IsRectVisible(rect)) continue;
      bool isFar = false;
      if (far) {
        // Beyond the horizon an ancestor two levels up, or else one level up, stands in.
        // Neighbours then yield the same key, which AddSquare merges. Near level 0 the own key is
        // used, as the unsigned level would wrap.
        uint64 up2 = level < 2 ? key : CSatQTreeZones::MakeKey(uint32(x) >> 2, uint32(y) >> 2, level - 2);
        uint64 up1 = level < 1 ? key : CSatQTreeZones::MakeKey(uint32(x) >> 1, uint32(y) >> 1, level - 1);
        if (m_pScene->BeyondHorizon(CSatQTreeZones::SquareRect(up2, offset), 2)) {
          key = up2, isFar = true;
        } else if (m_pScene->BeyondHorizon(CSatQTreeZones::SquareRect(up1, offset), 1)) {
          key = up1, isFar = true;
        }
      }
      if (!AddSquare(key, isFar, pass)) return false;
    }
  }
  return true;
}

// Clears the marks of the last view, lists what this one needs, trims, loads and prunes, in that
// order. False means a failure that emptied the list; allReady turns false once a square is not
// ready.
bool CSatelliteData::UpdateSquares(const recti& view, bool& allReady) {
  allReady = true;
  if (m_bFrozen) return true;
  uint32 mode = GetModeBits();
  bool flat = m_pScene->FlatView();
  if (m_nLevel == -1 || mode == 0 || (m_pScene->ZoomLevelIndex() <= 19 && !flat)) {
    m_bDrawable = 0;
    return true;
  }
  bool cull = !(flat && m_pScene->Pitch() == 0.0f);
  bool far = !flat && !m_pScene->HorizonTestOff();
  m_bDrawable = 0;
  const uint32 cleared = TSquare::kNeeded | TSquare::kWestCopy | TSquare::kEastCopy | TSquare::kSubstitute | TSquare::kFar;
  for (TSquare& s : m_Squares) s.nFlags &= ~cleared;

  if (!ListPass(view, 0, kMainPass, cull, far) || !ListPass(view, -kWorldW, kWestPass, cull, far) ||
      !ListPass(view, kWorldW, kEastPass, cull, far))
    return Fail(1);

  // Trim what the view no longer needs.
  bool terrain = (mode & kTerrain) != 0;
  size_t kept = 0;
  for (size_t i = 0; i < m_Squares.size(); ++i) {
    TSquare s = m_Squares[i];
    // Coarser squares stay for now even when the view does not need them, because FindFallback can
    // use their loaded data. Those left without a mark are removed by the pruning below.
    if (int32(CSatQTreeZones::LevelOf(s.nKey)) < m_nLevel || (s.nFlags & TSquare::kNeeded)) {
      if (terrain) s.nFlags |= TSquare::kTerrainBits;
      m_Squares[kept++] = s;
    } else if (s.pData) {
      m_Provider.Release(s.nKey, s.pData, false);
    }
  }
  m_Squares.resize(kept);

  // Load.
  TReqTilesList downloads;
  // Runs by index because FindFallback may insert into m_Squares; the reference s must not be used
  // after that call.
  for (size_t i = 0; i < m_Squares.size(); ++i) {
    TSquare& s = m_Squares[i];
    if (s.pData) {
      m_bDrawable = 1;
      continue;
    }
    bool fallback = (s.nFlags & TSquare::kPending) || IsPending(s.nKey);
    if (!fallback) {
      bool found = false;
      s.pData = m_Provider.Acquire(s.nKey, found);
      if (!s.pData) return Fail(0);
      bool ready = found;
      if (!found) m_Cache.ReadSquare(s, ready);
      if (ready) {
        m_bDrawable = 1;
        continue;
      }
      if (m_pScene->DownloadsAllowed()) {
        downloads.push_back(s.nKey);
        // The flag is lost when the entry is trimmed, while m_Pending still remembers the request,
        // so a square that leaves the view and returns is not requested twice.
        InsertPending(s.nKey);
        s.nFlags |= TSquare::kPending;
      } else if (m_pScene->OnlineState() != IScene::kConnected) {
        // Without a connection the flag alone is set: it saves trying the square again at each
        // update, and with no request made the key stays out of m_Pending.
        s.nFlags |= TSquare::kPending;
      }
      m_Provider.Release(s.nKey, s.pData, true);
      s.pData = nullptr;
    }
    bool failed = false;
    if (FindFallback(i, failed)) {
      m_bDrawable = 1;
      // The substitute went in before this square, which now stands at i + 1; without the extra
      // step it would be handled twice.
      ++i;
    }
    allReady = false;
  }

  // Prune the substitutes at the front (coarser levels sort first).
  bool connected = m_pScene->OnlineState() == IScene::kConnected;
  size_t i = 0;
  while (i < m_Squares.size() && int32(CSatQTreeZones::LevelOf(m_Squares[i].nKey)) != m_nLevel) {
    TSquare& s = m_Squares[i];
    if (s.nFlags & TSquare::kFar) {
      ++i;
    } else if (s.nFlags & TSquare::kSubstitute) {
      // Without a connection, a substitute more than 8 levels coarser clears m_bDrawable for the
      // whole view: at level 12 a level 4 square still serves, a level 3 square does not.
      if (!connected && m_nLevel - int32(CSatQTreeZones::LevelOf(s.nKey)) > 8) m_bDrawable = 0;
      ++i;
    } else {
      if (s.pData) m_Provider.Release(s.nKey, s.pData, true);
      m_Squares.erase(m_Squares.begin() + long(i));
    }
  }
  if (!downloads.empty()) RequestDownload(downloads);
  m_Provider.EmptyUnused();
  return true;
}

// Climbs toward level 0 until an ancestor can be drawn. True means that a substitute was inserted
// in front of the child, which shifts the caller's index; false also covers an ancestor that was
// already in the list and needed no insertion. failed reports lack of memory.
bool CSatelliteData::FindFallback(size_t i, bool& failed) {
  failed = false;
  const TSquare child = m_Squares[i];
  if (int32(CSatQTreeZones::LevelOf(child.nKey)) != m_nLevel && !(child.nFlags & TSquare::kFar)) return false;
  uint64 key = child.nKey;
  TSquareData* data = nullptr;
  uint64 dataKey = 0;
  TSquare parent;
  bool stopped = false;
  while (CSatQTreeZones::LevelOf(key) >= 1) {
    key = Parent(key);
    if (data) m_Provider.Release(dataKey, data, true);
    bool found = false;
    data = m_Provider.Acquire(key, found);
    dataKey = key;
    if (!data) {
      Raise(kSoftErrorMemory, 0);
      failed = true;
      return false;
    }
    auto it = FindSquare(m_Squares, key);
    // An ancestor without image counts too, because DrawSquare paints it as a plain quad. The
    // reference just acquired is given back, as no new entry will hold it.
    if (it != m_Squares.end() && (it->pData || (it->nFlags & TSquare::kNoImage))) {
      if (!(it->nFlags & TSquare::kNeeded)) it->nFlags |= TSquare::kNeeded | TSquare::kSubstitute | SideBits(child.nFlags);
      Raise(kSoftErrorFallback, 0);
      m_Provider.Release(key, data, true);
      return false;
    }
    parent = TSquare{key, TSquare::kNeeded | TSquare::kSubstitute | SideBits(child.nFlags) | TSquare::kTerrainBits, data};
    bool ready = found;
    if (!found) m_Cache.ReadSquare(parent, ready);
    if (ready) {
      stopped = true;
      break;
    }
  }
  if (!stopped) {
    if (data) m_Provider.Release(dataKey, data, true);
    return false;
  }
  auto at = std::lower_bound(m_Squares.begin(), m_Squares.end(), parent.nKey, KeyLess);
  try {
    m_Squares.insert(at, parent);
  } catch (const std::bad_alloc&) {
    Raise(kSoftErrorMemory, 0);
    m_Provider.Release(parent.nKey, data, true);
    failed = true;
    return false;
  }
  Raise(kSoftErrorFallback, 0);
  // The substitute sorts before the child: the child moved one place on.
  return true;
}

// Adds each square's zone square, at the group's first level, unless it is stored, pending or
// already listed. Column 21, row 9 at level 15 has d = 2, so column 5, row 2 at level 13 is
// requested too.
void CSatelliteData::RequestDownload(TReqTilesList& list) {
  std::vector<uint64> keys;
  for (uint32 i = 0; i < list.size(); ++i) keys.push_back(list[i]);
  std::sort(keys.begin(), keys.end());
  for (size_t i = 0; i < keys.size(); ++i) {
    uint64 zone;
    uint32 index;
    if (!m_Zones.GetZoneKey(keys[i], zone, index) || zone == keys[i]) continue;
    if (m_Cache.IsSquareStored(zone) || IsPending(zone) || std::binary_search(keys.begin(), keys.end(), zone)) continue;
    auto at = std::lower_bound(keys.begin(), keys.end(), zone);
    size_t pos = size_t(at - keys.begin());
    keys.insert(at, zone);
    InsertPending(zone);
    if (pos <= i) ++i;  // the list moved on by one before us
  }
  TReqTilesList request;
  for (uint64 k : keys) request.push_back(k);
  // When the request is refused, the pending marks set beforehand are taken back; otherwise the
  // squares would wait for an answer and not be requested again.
  if (!m_pScene->DownloadSquares(request))
    for (uint64 k : keys) ClearPending(k);
}

// Requests the squares of levels 0 and 1 that are not stored, at most 18 + 72 = 90, which gives
// the climb in FindFallback a coarse ancestor to end at. The keys become pending once the request
// is accepted.
void CSatelliteData::RequestBaseSquares() {
  if (!m_Cache.IsOpen() || m_pScene->OnlineState() != IScene::kConnected || !m_pScene->OnlineSwitchOn()) return;
  TReqTilesList list;
  std::vector<uint64> keys;
  for (uint32 y = 0; y < 3; ++y) {
    for (uint32 x = 0; x < 6; ++x) {
      uint64 family[5] = {CSatQTreeZones::MakeKey(x, y, 0), CSatQTreeZones::MakeKey(2 * x, 2 * y, 1),
                          CSatQTreeZones::MakeKey(2 * x + 1, 2 * y, 1), CSatQTreeZones::MakeKey(2 * x, 2 * y + 1, 1),
                          CSatQTreeZones::MakeKey(2 * x + 1, 2 * y + 1, 1)};
      for (uint64 k : family)
        if (!m_Cache.IsSquareStored(k)) {
          list.push_back(k);
          keys.push_back(k);
        }
    }
  }
  if (!keys.empty() && m_pScene->DownloadSquares(list))
    for (uint64 k : keys) InsertPending(k);
}

void CSatelliteData::ClearPending(uint64 key) {
  auto it = FindSquare(m_Squares, key);
  if (it != m_Squares.end()) it->nFlags &= ~uint32(TSquare::kPending);
  auto p = std::lower_bound(m_Pending.begin(), m_Pending.end(), key);
  if (p != m_Pending.end() && *p == key) m_Pending.erase(p);
}

void CSatelliteData::ClearAllPending() {
  for (TSquare& s : m_Squares) s.nFlags &= ~uint32(TSquare::kPending);
  m_Pending.clear();
}

void CSatelliteData::ReleaseSquares(TSquares& list) {
  for (TSquare& s : list)
    if (s.pData) m_Provider.Release(s.nKey, s.pData, true);
  list.clear();
}

// Saved views hold pool references of their own, so releasing the current list alone would leave
// shared data in use. The saved lists stay allocated but empty.
void CSatelliteData::ReleaseAllSquares(const std::vector<TViewState*>& saved) {
  for (TViewState* state : saved)
    if (state && state->squares) ReleaseSquares(*state->squares);
  ReleaseSquares(m_Squares);
}

bool CSatelliteData::OnContextReset() {
  ReleaseSquares(m_Squares);
  m_Provider.ForgetTextures();
  return true;
}

// Reads the held squares again into the same data, keeping the list and its references. The first
// failure ends the loop with false, and the squares after it keep their old contents.
bool CSatelliteData::ReloadSquares(bool updateLevel) {
  if (updateLevel) UpdateLevel();
  if (!m_Cache.IsOpen()) return false;
  for (TSquare& s : m_Squares) {
    if (!s.pData || (s.nFlags & TSquare::kNoImage)) continue;
    s.pData->Image.Destroy();
    if (s.pData->nTexIndex != ISatTextures::kNoTexture) {
      DeleteTexture(s.pData->nTexIndex);
      s.pData->nTexIndex = ISatTextures::kNoTexture;
    }
    s.pData->Mesh.Reset();
    bool ready = false;
    if (!m_Cache.ReadSquare(s, ready)) return false;
  }
  return true;
}

// Takes a pool reference for each pointer it keeps, so both lists can be released independently.
// The target is overwritten without a release, so callers empty it first.
void CSatelliteData::CopyHeld(const TSquares& from, TSquares& to) {
  to = from;
  for (TSquare& s : to) {
    if (!s.pData) continue;
    bool found = false;
    TSquareData* e = m_Provider.Acquire(s.nKey, found);
    if (e != s.pData) {
      // not in the pool any more: the copy loads it again
      if (e) m_Provider.Release(s.nKey, e, true);
      s.pData = nullptr;
    }
  }
}

void CSatelliteData::SaveViewState(TViewState& state) {
  if (!state.squares) state.squares = new TSquares();
  ReleaseSquares(*state.squares);
  CopyHeld(m_Squares, *state.squares);
  state.level = m_nLevel;
  state.squareSize = m_nSquareSize;
  state.drawable = m_bDrawable;
}

void CSatelliteData::RestoreViewState(const TViewState& state) {
  ReleaseSquares(m_Squares);
  if (state.squares) CopyHeld(*state.squares, m_Squares);
  m_nLevel = state.level;
  m_nSquareSize = state.squareSize;
  m_bDrawable = state.drawable;
  // Requests may have ended while the view was saved; a pending flag left over from one would keep
  // the square from being loaded.
  for (TSquare& s : m_Squares)
    if (!IsPending(s.nKey)) s.nFlags &= ~uint32(TSquare::kPending);
}

// With release false the list is deleted without giving its pool references back. The pointer is
// nulled, so a second call does nothing.
void CSatelliteData::ReleaseViewState(TViewState*& state, bool release) {
  if (!state) return;
  if (state->squares) {
    if (release) ReleaseSquares(*state->squares);
    delete state->squares;
  }
  delete state;
  state = nullptr;
}

bool CSatelliteData::AreSquaresStored() {
  for (const TSquare& s : m_Squares)
    if (!s.pData && !m_Cache.IsSquareStored(s.nKey)) return false;
  return true;
}

uint32 CSatelliteData::GetMemoryUsed() const {
  uint64 total = 2080;
  for (const TSquare& s : m_Squares) {
    if (!s.pData) continue;
    // Image and texture are not added together, as DrawSquare destroys the image once the texture
    // exists; a texture counts 128 * 128 * 2 = 32,768 bytes.
    const tq7POffscreen& img = s.pData->Image;
    if (img.GetHeight() > 0)
      total += uint64(img.GetLineSize()) * uint64(img.GetHeight());
    else if (s.pData->nTexIndex != ISatTextures::kNoTexture)
      total += 128 * 128 * 2;
    total += s.pData->Mesh.GetMemorySize();
  }
  return uint32(std::min<uint64>(total, 0xFFFFFFFFu));
}

recti CSatelliteData::DrawRect(const TSquare& s) {
  int64 offset = (s.nFlags & TSquare::kWestCopy) ? -kWorldW : (s.nFlags & TSquare::kEastCopy) ? kWorldW : 0;
  return CSatQTreeZones::SquareRect(s.nKey, offset);
}

bool CSatelliteData::Render() {
  bool images = (GetModeBits() & kImages) && m_pScene->ImageryGateOpen() && m_bDrawable;
  if (!images && !(GetModeBits() & kTerrain)) return true;
  m_pScene->SetFilledTriangles();
  m_pScene->SetTexturing(true);
  // Key order draws coarse substitutes before the finer squares of the same area.
  for (TSquare& s : m_Squares) DrawSquare(s);
  m_pScene->SetTexturing(false);
  return true;
}

void CSatelliteData::DrawSquare(TSquare& s) {
  if (!(s.nFlags & TSquare::kNoImage) && !s.pData) return;
  const recti r = DrawRect(s);
  const vec3 quad[4] = {vec3(float(r.left), 0, float(r.top)), vec3(float(r.right), 0, float(r.top)),
                        vec3(float(r.right), 0, float(r.bottom)), vec3(float(r.left), 0, float(r.bottom))};
  if (s.nFlags & TSquare::kNoImage) {
    m_pScene->SetTexturing(false);
    m_pScene->DrawQuad(quad, nullptr, 0);
    m_pScene->SetTexturing(true);
    return;
  }
  TSquareData& d = *s.pData;
  if (d.nWidth == 0 || d.nHeight == 0) return;
  // Inset by 0.4 texel so that the edges do not take the neighbour's colour.
  const float du = 0.4f / float(d.nWidth), dv = 0.4f / float(d.nHeight);
  // r.top is the southern edge, so v falls from the south to the north. For a side of 128 texels
  // the inset is 0.4 / 128 = 0.003125.
  const vec2 uv[4] = {vec2(du, 1 - dv), vec2(1 - du, 1 - dv), vec2(1 - du, dv), vec2(du, dv)};
  // The texture is made at the first draw. If loading fails, the image is kept and the next draw
  // tries again.
  if (d.nTexIndex == ISatTextures::kNoTexture) {
    if (!d.Image.HasBits()) return;
    d.nTexIndex = m_pScene->LoadTexture(d.Image, d.nWidth, d.nHeight);
    if (d.nTexIndex == ISatTextures::kNoTexture) return;
    d.Image.Destroy();  // only the texture is kept
  }
  m_pScene->SetActiveTexture(d.nTexIndex);
  m_pScene->DrawQuad(quad, uv, 0xFFFFFFFFu);
}
