/*
 * Keeps the world-map squares a view needs, loads and draws them, and tells which country lies at
 * a position. Culling turns the view into grid indexes, takes squares from a reference-counted
 * pool into m_Visible, gives back those out of view and reads new ones; Render and CollectLabels
 * then work from that list. The pool finds a square by index, level and cover id, so it must be
 * released at the level it was taken at. Country queries use a square of their own, m_Probe, under
 * the scene's lock. Init comes first, as it sets the scene and opens the reader.
 */
#include "Engine/MapRes/WorldMap/WorldData.h"

#include <algorithm>
#include <climits>

#include "Platform/Files/FileUtils.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"

namespace {

// Indexed by copy number as in CSquareData::CopyOffset: central, one world west, one world east.
// The lower y edge is passed second and CollectVisible reads it as top, so top is the smaller y.
const recti kCopies[3] = {
    recti(CWorldData::kWorldLeft, CWorldData::kWorldBottom, CWorldData::kWorldRight, CWorldData::kWorldTop),
    recti(-54000000, CWorldData::kWorldBottom, CWorldData::kWorldLeft, CWorldData::kWorldTop),
    recti(CWorldData::kWorldRight, CWorldData::kWorldBottom, 54000000, CWorldData::kWorldTop),
};

uint32 WithAlpha(uint32 rgba, uint8 alpha) { return alpha < 255 ? (rgba & 0x00FFFFFFu) | uint32(alpha) << 24 : rgba; }

}  // namespace

// ---------------------------------------------------------------- the pool

CWorldData::TSquareProvider::TSquareProvider(CWorldData* owner) : m_pOwner(owner) { m_Entries.reserve(20); }

// The nodes form a ring from m_pHead, the most recent, to the sentinel, which is the last element
// of m_Nodes and holds no square. Growing a ring of nodes 0 to 2 by three makes the old sentinel 2
// an ordinary free node and 5 the new sentinel. Links and entries keep node addresses, so the
// container must leave its elements in place on emplace_back, as std::deque does.
bool CWorldData::TSquareProvider::Grow(uint32 count) {
  TNode* oldSentinel = m_Nodes.empty() ? nullptr : &m_Nodes.back();
  for (uint32 i = 0; i < count; ++i) m_Nodes.emplace_back();
  // The new nodes go between the old sentinel and the head; the last of
  // them is the new sentinel.
  TNode* first = oldSentinel ? oldSentinel + 0 : nullptr;
  const size_t start = m_Nodes.size() - count;
  for (size_t i = start; i < m_Nodes.size(); ++i) {
    TNode* n = &m_Nodes[i];
    TNode* before = i == start ? first : &m_Nodes[i - 1];
    n->prev = before;
    if (before) before->next = n;
  }
  TNode* sentinel = &m_Nodes.back();
  if (!m_pHead) {
    // A fresh ring: the first node is the head.
    m_pHead = &m_Nodes[start];
    m_pHead->prev = sentinel;
  } else {
    m_pHead->prev = sentinel;
  }
  sentinel->next = m_pHead;
  return true;
}

// The sentinel cannot hold a square, so room for 20 squares takes 21 nodes.
bool CWorldData::TSquareProvider::Reserve(uint32 count) {
  if (m_Nodes.size() >= count + 1) return true;
  return Grow(uint32(count + 1 - m_Nodes.size()));
}

// The node keeps its old links, so InsertBefore has to follow.
void CWorldData::TSquareProvider::Unlink(TNode* n) {
  if (m_pHead == n) m_pHead = n->next;
  n->prev->next = n->next;
  n->next->prev = n->prev;
}

void CWorldData::TSquareProvider::InsertBefore(TNode* n, TNode* at) {
  n->prev = at->prev;
  n->next = at;
  at->prev->next = n;
  at->prev = n;
}

// Released nodes go to the tail and used ones to the head, so the search for a free node starts
// just before the sentinel. A square in use is never taken over: if the nodes looked at all hold
// an index, the pool grows.
CWorldData::TSquareProvider::TNode* CWorldData::TSquareProvider::FreeNode() {
  if (m_Nodes.size() < 2) {
    if (!Grow(m_Nodes.empty() ? kGrowStep + 1 : kGrowStep)) return nullptr;
  }
  TNode* sentinel = &m_Nodes.back();
  TNode* n = sentinel->prev;
  for (uint32 i = 0; i < kSearchNodes && n != sentinel; ++i, n = n->prev)
    if (n->value.GetIndex() == CSquareData::kNoIndex) return n;
  if (!Grow(kGrowStep)) return nullptr;
  return m_Nodes.back().prev;
}

// Entries are sorted by cover id as unsigned, then by key, so cover id -1 comes last. Without a
// match, the result is the place where a new entry keeps that order.
std::vector<CWorldData::TSquareProvider::TEntry>::iterator CWorldData::TSquareProvider::Find(int32 coverId, uint32 key,
                                                                                          bool& found) {
  auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), std::make_pair(uint32(coverId), key),
                             [](const TEntry& e, const std::pair<uint32, uint32>& k) {
                               return std::make_pair(uint32(e.coverId), e.key) < k;
                             });
  found = it != m_Entries.end() && it->coverId == coverId && it->key == key;
  return it;
}

// Each successful call counts one reference that needs its own Release. A square already known
// comes back with its content and keeps its place in the ring.
CSquareData* CWorldData::TSquareProvider::Get(uint32 index, uint32 level, int32 coverId) {
  const uint32 key = Key(index, level);
  bool found;
  auto it = Find(coverId, key, found);
  if (found) {
    ++it->references;
    return it->square;
  }
  const size_t at = size_t(it - m_Entries.begin());
  TNode* n = FreeNode();
  if (!n) return nullptr;
  // SetIndex leaves the square not covered, so the cover id is set after it.
  n->value.SetIndex(index, &m_pOwner->m_SharedTexture);
  n->value.SetCoverId(coverId);
  m_Entries.insert(m_Entries.begin() + std::ptrdiff_t(at), TEntry{key, coverId, &n->value, 1, n});
  // The most recent: between the sentinel and the head.
  TNode* head = m_pHead;
  if (n != head) {
    Unlink(n);
    InsertBefore(n, head);
  }
  m_pHead = n;
  return &n->value;
}

// The entry is looked up by the square's own index and cover id and the level passed in. At
// another level than the one given to Get, the square is not found and its reference stays
// counted.
void CWorldData::TSquareProvider::Release(CSquareData* square, uint32 level) {
  if (!square) return;
  bool found;
  auto it = Find(square->GetCoverId(), Key(square->GetIndex(), level), found);
  if (!found || it->square != square) return;
  if (--it->references > 0) return;
  TNode* n = it->node;
  m_Entries.erase(it);
  // This clears the index, by which FreeNode knows a free node, so the lookup has to come before
  // it.
  n->value.Release(true, m_pOwner->m_pScene);
  // The least recent place: just before the sentinel.
  TNode* sentinel = &m_Nodes.back();
  if (n->next != sentinel) {
    Unlink(n);
    InsertBefore(n, sentinel);
  }
}

std::vector<const CSquareData*> CWorldData::TSquareProvider::Order() const {
  std::vector<const CSquareData*> out;
  if (m_Nodes.empty()) return out;
  const TNode* sentinel = &m_Nodes.back();
  for (const TNode* n = m_pHead; n && n != sentinel && out.size() < m_Nodes.size(); n = n->next) out.push_back(&n->value);
  return out;
}

// ---------------------------------------------------------------- the world data

CWorldData::CWorldData() : m_Provider(this) {}

CWorldData::~CWorldData() { m_Visible.clear(); }

// Needs m_pScene. A failed try without report keeps the reader for the next file; with report the
// reader is dropped and SquareSide gives 0.
bool CWorldData::OpenFile(const tq7PWString& path, bool report) {
  if (!m_pReader) m_pReader.reset(new CTQ7WwmReader());
  if (m_pReader->Open(path.GetString())) {
    if (tq7PStream* second = m_pScene->SecondaryWorldStream()) m_pReader->OpenSecondaryStream(second);
    return true;
  }
  if (report) {
    m_pReader->ReportError(true);
    m_pReader.reset();
  }
  return false;
}

bool CWorldData::Init(IScene* scene) {
  if (!scene) return false;
  scene->DropWorldLabels();
  m_pScene = scene;
  m_bClippedLands = (scene->AppVariant() & 0xFFFF) == 48;
  m_pReader.reset(new CTQ7WwmReader());
  tq7PWString folder;
  scene->GetResourceBase(folder);
  folder.Append(u"Data/Res/");
  // "Data/Res/" alone has nine characters, so this length means an empty resource base. It is only
  // logged, and the relative path is still tried.
  if (folder.GetLength() == 9) TQ7_LOG(TQ7_LOG_ERROR, "Path to world map is empty!");
  tq7PWString full = folder, reduced = folder;
  full.Append(u"WWM.mmd");
  reduced.Append(u"WWM_LQ.mmd");
  const bool hasFull = tq7PFiles::Exists(full.GetString()), hasReduced = tq7PFiles::Exists(reduced.GetString());
  if (!hasFull && !hasReduced) {
    TQ7_LOG(TQ7_LOG_ERROR, "Opening world map file failed!");
    m_pReader.reset();
    return false;
  }
  bool open;
  // With both files present the full map is tried silently, and an error is reported only if the
  // reduced one fails too.
  if (hasFull && hasReduced)
    open = OpenFile(full, false) || OpenFile(reduced, true);
  else
    open = OpenFile(hasFull ? full : reduced, true);
  if (!open) return false;
  m_nColumns = SquareSide() ? uint32(CSquareData::kWorldWidth) / SquareSide() : 1;
  return m_Provider.Reserve(kPoolStart);
}

uint32 CWorldData::SquareSide() const {
  if (!m_pReader) return 0;
  const int32 side = m_pReader->GetSquareSize(m_nLevel);
  return side > 0 ? uint32(side) : 0;
}

// The release comes before the change because the pool finds squares by m_nLevel. While flag 4 of
// header value 173 is set, the level stays as it is.
void CWorldData::SetLevel(uint32 level, bool releaseFirst) {
  if (!m_pReader || (m_pReader->Header(173) & 4) || level == m_nLevel || level > 2) return;
  if (releaseFirst) ReleaseAll();
  ApplyLevel(level);
}

// Releases nothing: the squares in m_Visible must be gone or already belong to the new level. A
// side of 1000000 gives 36 columns; an unknown side gives 1.
void CWorldData::ApplyLevel(uint32 level) {
  m_nLevel = level;
  m_nColumns = SquareSide() ? uint32(CSquareData::kWorldWidth) / SquareSide() : 1;
  if (m_pScene) m_pScene->DropWorldLabels();
  RebuildCoveredSquares();
}

void CWorldData::RebuildCoveredSquares() {
  m_pCovered = nullptr;
  m_nCovered = 0;
  if (!m_pScene) return;
  m_pScene->DropWorldLabels();
  if (!m_pScene->HasDetailedMap()) return;
  const uint32 level = m_nLevel + (m_pReader && (m_pReader->Header(173) & 4) ? 1 : 0);
  uint32 count = 0;
  uint16* list = m_pScene->CoveredSquares(level, count);
  if (!list) return;
  // The scene's array is sorted in place and m_pCovered points to it, so it has to stay valid
  // until the next rebuild. CoverIdOf needs the ascending order for its binary search.
  std::make_heap(list, list + count);
  std::sort_heap(list, list + count);
  m_pCovered = list;
  m_nCovered = count;
}

int32 CWorldData::CoverIdOf(uint32 index) {
  if (!m_pScene) return -1;
  const int32 id = m_pScene->CoveringMapId();
  if (id == -1) return -1;
  return std::binary_search(m_pCovered, m_pCovered + m_nCovered, uint16(index)) ? id : -1;
}

std::deque<CSquareData*>::iterator CWorldData::LowerBound(uint32 index) {
  return std::lower_bound(m_Visible.begin(), m_Visible.end(), index,
                          [](const CSquareData* s, uint32 i) { return s->GetIndex() < i; });
}

CSquareData* CWorldData::FindVisible(uint32 index) {
  auto it = LowerBound(index);
  return it != m_Visible.end() && (*it)->GetIndex() == index ? *it : nullptr;
}

// A square already in m_Visible is returned without a new reference, so the list holds one per
// entry. With addToVisible false, the caller has to release a newly taken square. Inserting at the
// lower bound keeps the list sorted by index, as FindVisible needs.
CSquareData* CWorldData::GetSquare(uint32 index, bool& loaded, bool addToVisible) {
  auto it = LowerBound(index);
  if (it != m_Visible.end() && (*it)->GetIndex() == index) {
    loaded = (*it)->IsLoaded();
    return *it;
  }
  loaded = false;
  CSquareData* s = m_Provider.Get(index, m_nLevel, CoverIdOf(index));
  if (!s) {
    TQ7_LOG(TQ7_LOG_ERROR, "World map cache full!");
    return nullptr;
  }
  if (addToVisible) m_Visible.insert(it, s);
  loaded = s->IsLoaded();
  return s;
}

void CWorldData::ReleaseAll() {
  for (CSquareData* s : m_Visible) m_Provider.Release(s, m_nLevel);
  m_Visible.clear();
  m_Probe.Release(true, m_pScene);
}

// Runs once per world copy the view touches. With a side of 1000000, x = -20000000 in the western
// copy gives column 34, the same as x = 16000000 in the central one; with both in view the square
// is taken once and gets two sightings.
bool CWorldData::CollectVisible(const recti& view) {
  const uint32 side = SquareSide();
  if (!side) return false;
  const uint32 rows = uint32(kWorldTop - kWorldBottom) / side;
  for (uint32 i = 0; i < 3; ++i) {
    const recti& c = kCopies[i];
    const int32 l = std::max(view.left, c.left), r = std::min(view.right, c.right);
    const int32 t = std::max(view.top, c.top), b = std::min(view.bottom, c.bottom);
    if (l >= r || t >= b) continue;
    const uint32 c0 = uint32(l - c.left) / side, r0 = uint32(t - c.top) / side;
    // One unit is taken off at the world's right edge, where 36000000 / 1000000 would give column
    // 36 although the last is 35.
    const uint32 c1 = std::min(m_nColumns - 1, uint32((r == c.right ? r - 1 : r) - c.left) / side);
    const uint32 r1 = std::min(rows ? rows - 1 : 0, uint32((b == c.bottom ? b - 1 : b) - c.top) / side);
    for (uint32 row = r0; row <= r1; ++row) {
      for (uint32 col = c0; col <= c1; ++col) {
        bool loaded;
        CSquareData* s = GetSquare(col + row * m_nColumns, loaded, true);
        if (!s) return false;
        s->AddCopy(i);
        s->SetVisible(true);
      }
    }
  }
  return true;
}

// The loaded mark comes last, so a square whose read failed partway does not count as loaded.
bool CWorldData::LoadSquare(CSquareData& s, bool waters) {
  CTQ7WwmReader& reader = *m_pReader;
  if ((m_bClippedLands || m_nLevel == 0 || m_bFlatColour) && !s.LoadLands(reader, m_nLevel)) return false;
  if (waters && !s.LoadWaters(reader, m_nLevel)) return false;
  if (!s.LoadBorders(reader, m_nLevel) || !s.LoadNodes(reader, m_nLevel)) return false;
  s.SetLoaded();
  return true;
}

bool CWorldData::Culling(const recti& view) {
  if (!IsOpen() || !m_pScene) return true;
  // The exchange clears the request as it reads it, so one made later in this pass is kept for the
  // next.
  if (m_bReload.exchange(false)) {
    // The view's squares are taken again below; the probe of the point
    // queries (under the scene's lock) holds no texts and stays.
    for (CSquareData* s : m_Visible) m_Provider.Release(s, m_nLevel);
    m_Visible.clear();
    m_pScene->DropWorldLabels();
  }
  // Settled before any square is read: LoadSquare decides by it whether to read the lands, and
  // Render uses the same value.
  m_bFlatColour = m_pScene->BelowFlatColourAltitude() || (m_pReader->Header(173) & 2) != 0;
  const bool waters = !m_pScene->ImageryShown();
  for (auto it = m_Visible.begin(); it != m_Visible.end();) {
    CSquareData* s = *it;
    // The cover id is part of the pool's key, so a square whose cover changed is given back and
    // CollectVisible takes its index anew.
    if (CoverIdOf(s->GetIndex()) != s->GetCoverId()) {
      m_Provider.Release(s, m_nLevel);
      it = m_Visible.erase(it);
      continue;
    }
    s->SetVisible(false);
    s->ClearCopies();
    ++it;
  }
  if (!CollectVisible(view)) TQ7_LOG(TQ7_LOG_ERROR, "Error processing world visible tiles");
  // Squares out of view go only after the new view is collected, so those seen in both keep their
  // content and are not read again.
  for (auto it = m_Visible.begin(); it != m_Visible.end();) {
    if ((*it)->IsVisible()) {
      ++it;
      continue;
    }
    m_Provider.Release(*it, m_nLevel);
    it = m_Visible.erase(it);
  }
  // A square can arrive loaded, for instance when a saved state still holds it. After a failed
  // read all squares are given back and the scene records the error, yet the result is true.
  for (CSquareData* s : m_Visible) {
    if (s->IsLoaded()) continue;
    if (!LoadSquare(*s, waters)) {
      m_pScene->RecordEngineError(kReadErrorType, __FILE__);
      ReleaseAll();
      return true;
    }
  }
  const uint32 side = SquareSide(), tile = m_pReader->Header(174);
  for (CSquareData* s : m_Visible) s->Culling(*m_pScene, m_nLevel, side, tile, m_bClippedLands);
  return true;
}

bool CWorldData::Render() {
  if (!IsOpen() || !m_pScene) return true;
  IScene& r = *m_pScene;
  const bool flat = m_bFlatColour;
  const uint8 alpha = r.Transparency();
  const bool translucent = alpha < 255;
  const uint32 side = SquareSide();
  r.SetBlending(translucent);
  if (flat) {
    r.SetColour(WithAlpha(r.LayerColour("BGND"), alpha));
    r.BeginBatch(false);
  } else {
    r.SetColour(0x00FFFFFFu | uint32(alpha) << 24);
    r.SetTexturing(true);
  }
  // Squares know their own sightings in the world copies, so the renderer's wrap is off while they
  // are drawn and gets its setting back at the end.
  r.SetLongitudeWrap(false);
  for (CSquareData* s : m_Visible)
    if (s->IsVisible()) s->RenderLands(r, *m_pReader, m_nLevel, side, flat, m_bClippedLands, m_Scratch);
  if (flat)
    r.FlushBatch();
  else
    r.SetTexturing(false);
  // Waters are blended even in an opaque view, borders only in a translucent one; blending is off
  // on leaving in both cases.
  r.SetBlending(true);
  r.SetColour(WithAlpha(r.LayerColour("W030"), alpha));
  r.BeginBatch(false);
  for (CSquareData* s : m_Visible)
    if (s->IsVisible()) s->DrawWaters(r, m_Scratch);
  r.FlushBatch();
  r.SetColour(WithAlpha(r.LayerColour("BRD3"), alpha));
  if (!translucent) r.SetBlending(false);
  r.BeginBatch(true);
  for (CSquareData* s : m_Visible)
    if (s->IsVisible()) s->DrawBorders(r, m_Scratch);
  r.FlushBatch();
  if (translucent) r.SetBlending(false);
  r.SetLongitudeWrap(r.LongitudeWrapSetting());
  return true;
}

void CWorldData::CollectLabels() {
  if (!IsOpen() || !m_pScene) return;
  m_pReader->m_PreferredLanguage = m_pScene->MapLanguage();
  if (m_pScene->AtGlobeAltitude()) return;
  // 255 means unknown. Starting afresh, each collection asks about a country at most once and
  // notices maps installed since the last one.
  std::fill(std::begin(m_pReader->m_CountryCache), std::end(m_pReader->m_CountryCache), uint8(255));
  for (CSquareData* s : m_Visible)
    if (s->IsVisible()) m_pScene->CollectSquareLabels(*s, *m_pReader);
}

// The index belongs to the level-0 grid, whatever level is shown. With a side of 1000000, (0, 0)
// is column 18, row 9, index 18 + 9 * 36 = 342. The far edges count to the last column and row, so
// x = 18000000 gives column 35.
bool CWorldData::SquareIndexAt(const vec2i& position, uint32& index) const {
  if (position.x < kWorldLeft || position.x > kWorldRight || position.y < kWorldBottom || position.y > kWorldTop)
    return false;
  if (!m_pReader) return false;
  const int32 side = m_pReader->GetSquareSize(0);
  if (side <= 0) return false;
  const int32 x = position.x, y = position.y;
  uint32 col = uint32(x - kWorldLeft) / uint32(side), row = uint32(y - kWorldBottom) / uint32(side);
  if (x == kWorldRight && col > 0) --col;
  if (y == kWorldTop && row > 0) --row;
  index = col + row * (uint32(CSquareData::kWorldWidth) / uint32(side));
  return true;
}

// m_Probe is neither in the pool nor in m_Visible, so a query leaves the shown squares alone. It
// keeps the last square read, and further positions in that square need no read. After a failed
// read it stays unloaded, the result is -1 and the next query tries again.
int32 CWorldData::GetCountryAt(const vec2i& position, int32 tolerance) {
  uint32 index;
  if (!IsOpen() || !SquareIndexAt(position, index)) return -1;
  if (m_pScene) m_pScene->Lock();
  int32 country = -1;
  if (m_Probe.GetIndex() != index || !m_Probe.IsLoaded()) {
    m_Probe.Release(true, m_pScene);
    m_Probe.SetIndex(index, &m_SharedTexture);
    if (m_Probe.LoadLands(*m_pReader, 0)) m_Probe.SetLoaded();
  }
  if (m_Probe.IsLoaded()) country = m_Probe.FindLandAreaAt(position, tolerance);
  if (m_pScene) m_pScene->Unlock();
  return country;
}

int32 CWorldData::GetNearestCountry(const vec2i& position, int32& distance, uint32 limit) {
  distance = 0x7FFFFFFF;
  uint32 index;
  if (!IsOpen() || !SquareIndexAt(position, index)) return -1;
  if (m_pScene) m_pScene->Lock();
  if (m_Probe.GetIndex() != index || !m_Probe.IsLoaded()) {
    m_Probe.Release(true, m_pScene);
    m_Probe.SetIndex(index, &m_SharedTexture);
    if (m_Probe.LoadLands(*m_pReader, 0)) m_Probe.SetLoaded();
  }
  // the square's nearest land (none excluded), within the limit
  int32 country = -1;
  if (m_Probe.IsLoaded()) m_Probe.FindNearestLandArea(position, country, distance, -1);
  // The limit is inclusive: with a limit of 500, a distance of 500 counts, while 501 gives the
  // same result as no land at all.
  if (country != -1 && uint32(distance) > limit) {
    country = -1;
    distance = 0x7FFFFFFF;
  }
  if (m_pScene) m_pScene->Unlock();
  return country;
}

// With tolerance 0 the position has to lie inside a land. The range test keeps the index within
// the country table.
bool CWorldData::GetCountryNameAt(const vec2i& position, tq7PWString& name) {
  const int32 country = GetCountryAt(position, 0);
  if (country < 0 || country >= kCountryRows) return false;
  CountryLocalizedNameFromIndex(country, name);
  return true;
}

bool CWorldData::GetCountryCodeAt(const vec2i& position, tq7PWString& code, int32 tolerance) {
  const int32 country = GetCountryAt(position, tolerance);
  if (country < 0 || country >= kCountryRows) return false;
  code.AssignUTF8(CountryIso3FromIndex(country));
  return true;
}

bool CWorldData::GetGlobeNodes(CSquareData::TNodes& list) {
  if (!IsOpen()) return false;
  if (m_pScene) m_pReader->m_PreferredLanguage = m_pScene->MapLanguage();
  return m_pReader->ReadGlobeNodes(list);
}

void CWorldData::SaveState(TState& state) {
  if (!state.squares) {
    state.squares = new std::deque<CSquareData*>();
  } else {
    // The old list is released at the level it was saved at. Squares still in view keep their
    // content, since m_Visible has references of its own.
    DiscardState(state, state.level, true);
    state.squares = new std::deque<CSquareData*>();
    // The saved list holds references of its own.
    for (CSquareData* s : m_Visible) {
      CSquareData* held = m_Provider.Get(s->GetIndex(), m_nLevel, s->GetCoverId());
      if (held) state.squares->push_back(held);
    }
  }
  state.level = m_nLevel;
}

void CWorldData::RestoreState(TState& state) {
  if (!state.squares) {
    // A view never saved: the visible squares are of the current level, so
    // they go before another level is taken (kept, they would be released
    // later at the new level and never found again).
    SetLevel(state.level, true);
    return;
  }
  // These go while m_nLevel is still their level, which is why ApplyLevel comes last. Squares that
  // are also in the saved list survive through its references.
  for (CSquareData* s : m_Visible) m_Provider.Release(s, m_nLevel);
  m_Visible.clear();
  // The saved list keeps its references and m_Visible takes new ones, so the state can be restored
  // again. It was filled in the order of m_Visible, so appending keeps the indexes sorted.
  for (CSquareData* s : *state.squares) {
    CSquareData* held = m_Provider.Get(s->GetIndex(), state.level, s->GetCoverId());
    if (held) m_Visible.push_back(held);
  }
  if (state.level != m_nLevel && state.level <= 2) ApplyLevel(state.level);
}

// The level has to be the one the squares were taken at. Clearing the pointer makes a second call
// do nothing.
void CWorldData::DiscardState(TState& state, uint32 level, bool release) {
  if (!state.squares) return;
  if (release)
    for (CSquareData* s : *state.squares) m_Provider.Release(s, level);
  delete state.squares;
  state.squares = nullptr;
}

// Reaches only squares in m_Visible. Null stands for an unknown square, kind or item, and the
// callers turn it into false.
uint32* CWorldData::ItemFlags(uint32 index, uint32 kind, uint32 item) {
  CSquareData* s = FindVisible(index);
  if (!s) return nullptr;
  if (kind <= 1) return item < s->m_Nodes.size() ? &s->m_Nodes[item].flags : nullptr;
  if (kind == 2) return item < s->m_Lands.size() ? &s->m_Lands[item].flags : nullptr;
  if (kind == 3) return item < s->m_Waters.size() ? &s->m_Waters[item].flags : nullptr;
  return nullptr;
}

bool CWorldData::IsSquareVisible(uint32 index) {
  CSquareData* s = FindVisible(index);
  return s && s->IsVisible();
}

bool CWorldData::SetItemLabelled(uint32 index, uint32 kind, uint32 item) {
  uint32* f = ItemFlags(index, kind, item);
  if (f) *f |= CSquareData::TArea::kLabelled;
  return f != nullptr;
}

// kLabelled is the same bit as kRecordCollected, so clearing it lets CollectLabels hand out the
// item's label again.
bool CWorldData::ClearItemLabelled(uint32 index, uint32 kind, uint32 item) {
  uint32* f = ItemFlags(index, kind, item);
  if (f) *f &= ~uint32(CSquareData::TArea::kLabelled);
  return f != nullptr;
}

bool CWorldData::IsItemVisible(uint32 index, uint32 kind, uint32 item) {
  uint32* f = ItemFlags(index, kind, item);
  return f && (*f & CSquareData::TArea::kLabelVisible);
}

// The ids are forgotten without a call to DeleteTexture, because after a reset they no longer name
// these squares' textures.
void CWorldData::OnContextReset() {
  for (CSquareData* s : m_Visible) s->ForgetTexture();
  m_Probe.ForgetTexture();
}
