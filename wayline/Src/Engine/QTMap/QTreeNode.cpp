/*
 * Holds one tile of the map's quadtree: it reads the tile's header, loads the sections that the
 * header points to, and prepares them for drawing. Init leaves a node with an unread header,
 * ReadTileHeader fills in offsets and sizes, and only then does LoadResources_Offbrd read roads,
 * areas, points and buildings. Their objects are built inside a per-tile arena that is replaced as
 * a whole on release. Execute runs the load, culling and label steps as a job. The collecting
 * methods walk down through VisitChildren to choose tiles by rectangle or by level of detail.
 */
#include "Engine/QTMap/QTreeNode.h"

#include <algorithm>
#include <cmath>

#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/Tessellation.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/AraTileData.h"
#include "Engine/MapRes/MapVBO.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Engine/MapRes/StreetChains.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/BlockAlloc.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/QTMap/QTMap.h"
#include "Platform/BlockAlloc.h"
#include "Platform/Logger.h"
#include "Platform/Streams/Stream.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"

namespace {
const int32 kWorldX = 18000000, kWorldY = 9000000;
bool InWorld(const recti& r) { return r.right >= -kWorldX && r.left <= kWorldX && r.bottom >= -kWorldY && r.top <= kWorldY; }
// Assembles a little-endian value byte by byte, so it can read header fields at odd offsets such
// as 9 or 13.
uint32 U32(const uint8* p) { return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24; }
// Edges are inclusive: two neighbouring tiles that share a border count as overlapping.
bool Overlaps(const recti& a, const recti& b) {
  return a.right >= b.left && b.right >= a.left && a.bottom >= b.top && b.bottom >= a.top;
}
}  // namespace

// ReleaseResources replaces a present arena with a fresh one, so DropArena has to come last to
// give that one back too.
CQTreeNode::~CQTreeNode() {
  for (CMapVBO*& vbo : m_pVBO) {
    delete vbo;
    vbo = nullptr;
  }
  ReleaseResources();
  DropArena();
}

// The arena is shared by reference count, and whoever drops the last reference frees it. The
// struct was placed in TQ7Alloc memory, hence the explicit destructor call followed by TQ7Free.
void TQ7ReleaseTileArena(TTileArena* a) {
  if (!a) return;
  if (a->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete a->arena;
    a->~TTileArena();
    TQ7Free(a);
  }
}

void CQTreeNode::DropArena() {
  TQ7ReleaseTileArena(m_pArena);
  m_pArena = nullptr;
}

// Replaces the arena, so objects placed in the old one must have been destroyed before. If either
// allocation fails the tile ends up with no arena at all, and the load methods then return without
// loading.
void CQTreeNode::NewArena() {
  void* mem = TQ7Alloc(sizeof(TTileArena));
  tq7PBlockAlloc* arena = new tq7PBlockAlloc(uint8(0));
  if (!mem || !arena) {
    TQ7Free(mem);
    delete arena;
    DropArena();
    return;
  }
  TTileArena* a = new (mem) TTileArena();
  a->arena = arena;
  a->refs.store(1, std::memory_order_release);
  DropArena();
  m_pArena = a;
}

// The objects were made with placement new, so their destructors are called by hand; the arena
// takes back only the raw memory. Buildings go back through their owner instead. A tile that has
// no arena is not given one here.
void CQTreeNode::ReleaseResources() {
  // Everything lives in the arena; only the areas hold heap vectors.
  if (m_pAreas) GetAreas()->~CAraTileData();
  if (m_pRoads) GetRoads()->~CRoaTileData();
  if (m_pNodes) GetNodes()->~CNodTileData();
  ReleaseBuildings();
  m_pRoads = m_pAreas = m_pNodes = nullptr;
  if (m_pArena) NewArena();
}

namespace {
// One section of the tile into a heap buffer; false on a read error.
bool ReadSection(CQTMapMgr* map, uint32 tile, TMapDataTypes kind, uint32 size, tq7std::vector<uint8>& out,
                 uint32 offset = 0) {
  out.clear();
  if (!size) return true;
  if (!out.resize(size)) return false;
  int32 n = map->GetMapDB().ReadMapData_Offbrd(tile, out.data(), offset, size, kind, false, CQTMap::IsMainThread(),
                                               nullptr);
  if (n == 0) out.clear();
  // Zero bytes count as success with an empty buffer, whereas a partial read fails: 300 bytes for
  // a section of 500 gives false.
  return n >= 0 && (n == 0 || uint32(n) == size);
}
}  // namespace

bool CQTreeNode::LoadResources_Offbrd(CQTMapMgr* map) {
  // nodes read without the fuel stations and parkings that online overlays
  // replaced are read again, with them, once the connection is gone
  if ((m_status & kTS_OverlaySuperseded) && !(map && map->GetScene() && map->GetScene()->IsOnlineConnected())) {
    if (m_pNodes) GetNodes()->~CNodTileData();
    m_pNodes = nullptr;
    ClearStatus(kTS_OverlaySuperseded);
  }
  // A tile with an unread header, an empty record or no arena has nothing it can load, and this is
  // reported as success.
  if (!IsHeaderRead() || (m_status & kTS_Empty) || !m_pArena) return true;
  tq7std::vector<uint8> data;
  bool ok = true;
  // A tile whose points alone were read outside the frame loop reads its
  // other kinds now.
  if ((RoadSection() && !m_pRoads) || (AreaSection() && !m_pAreas) || (NodeSection() && !m_pNodes) ||
      (!m_pRoads && !m_pAreas && !m_pNodes) || RoadClassesToLoad(map))
    ok = LoadContents(map, data, false);
  // LoadBuildings stands first in the expression so that it still runs when one of the other
  // sections failed.
  return LoadBuildings(map, data) && ok;
}

// Loads the points alone, leaving roads and areas to a later LoadResources_Offbrd, which notices
// the missing sections.
bool CQTreeNode::LoadNodes(CQTMapMgr* map) {
  if (m_pNodes || !NodeSection() || !IsHeaderRead() || (m_status & kTS_Empty) || !m_pArena) return true;
  tq7std::vector<uint8> data;
  return LoadContents(map, data, true);
}

bool CQTreeNode::RoadClassesToLoad(CQTMapMgr* map) const {
  return m_pRoads && RoadSection() && map && GetRoads()->HasShownClassToLoad(map->GetScene());
}

// Tiles of level kind 2 take their roads from the detailed section, the other kinds from the plain
// road section. Both a base and a size are needed.
bool CQTreeNode::RoadSection() const {
  return (m_levelKind == 2 ? m_detailedBase : m_roadBase) != kNoTile && (m_levelKind == 2 ? m_detailedSize : m_roadSize);
}

// Level kind 2 has no areas: its header uses the same two fields for buildings.
bool CQTreeNode::AreaSection() const { return m_levelKind != 2 && m_areaBase != kNoTile && m_areaSize; }

bool CQTreeNode::NodeSection() const { return m_nodeBase != kNoTile && m_nodeSize; }

// Loads just the kinds that are still missing, plus roads whose newly shown classes were left out
// before. A failure in one kind does not stop the next; it only makes the result false. The arena
// must exist on entry.
bool CQTreeNode::LoadContents(CQTMapMgr* map, tq7std::vector<uint8>& data, bool nodesOnly) {
  tq7PBlockAlloc* arena = m_pArena->arena;
  tq7PBlockAllocScope scope(arena);
  bool ok = true;
  const bool detailed = m_levelKind == 2;
  // One kind of the tile's data: made in the arena, read, parsed; a
  // failure is logged with the kind's message and leaves its error kind.
  auto load = [&](void* mem, TMapDataTypes kind, uint32 size, const char* readFailed, auto parse,
                  const char* failed) {
    if (!mem) {
      Fail(kTE_Object);
    } else if (!ReadSection(map, m_tileId, kind, size, data)) {
      TQ7_LOG(TQ7_LOG_ERROR, "%s", readFailed);
      Fail(kTE_Read);
    } else if (const char* parseFailed = parse(mem)) {
      TQ7_LOG(TQ7_LOG_ERROR, "%s", parseFailed);
      Fail(kTE_Object);
    } else {
      return;
    }
    // The text in failed serves as the format string, so each one passed in needs exactly two
    // unsigned places, for the tile id and the tile number.
    TQ7_LOG(TQ7_LOG_ERROR, failed, m_tileId, m_tileNumber);
    ok = false;
  };
  const uint32 roadSize = detailed ? m_detailedSize : m_roadSize;
  // The roads section read into data, parsed into roads: null, or the failure's message.
  auto parseRoads = [&](CRoaTileData* roads) -> const char* {
    if (detailed)
      return roads->LoadDetailedLevelStreets(map, this, data.data(), data.size(), false)
                 ? nullptr
                 : "Parsing of the detailed level data failed!";
    return roads->LoadUpperLevelsStreets(map, this, data.data(), data.size(), false)
               ? nullptr
               : "Parsing of the upper level data failed!";
  };
  // Road data that left out classes hidden at their load read the section
  // again for the classes shown now; the label chains, made of the classes
  // held, are made afresh.
  if (!nodesOnly && RoadClassesToLoad(map)) {
    CRoaTileData* roads = GetRoads();
    if (CStreetChainSet* chains = roads->GetLabelChains()) chains->MarkAll(CStreetChain::kResetLayout);
    roads->ReleaseLabelChains();
    // The existing road object is parsed into again, so nothing is allocated for it and the lambda
    // ignores its argument.
    load(roads, detailed ? kMDT_DetailedLinks : kMDT_Roads, roadSize, "Reading of the road buffer failed!",
         [&](void*) { return parseRoads(roads); },
         "Fail loading link data for tile %u ( %u)!");
  }
  if (!nodesOnly && !m_pRoads && RoadSection()) {
    load(arena->Alloc(uint32(sizeof(CRoaTileData))), detailed ? kMDT_DetailedLinks : kMDT_Roads, roadSize,
         "Reading of the road buffer failed!",
         [&](void* mem) {
           CRoaTileData* roads = new (mem) CRoaTileData(arena);
           // Stored before parsing, so that a road object whose parse fails is still destroyed by
           // ReleaseResources. It also means that the tile counts as having roads afterwards.
           // Areas and nodes follow the same pattern.
           m_pRoads = roads;
           return parseRoads(roads);
         },
         "Fail loading link data for tile %u ( %u)!");
  }
  if (!nodesOnly && !m_pAreas && AreaSection()) {
    load(arena->Alloc(uint32(sizeof(CAraTileData))), kMDT_Areas, m_areaSize, "Reading of the area buffer failed!",
         [&](void* mem) -> const char* {
           CAraTileData* areas = new (mem) CAraTileData(arena);
           m_pAreas = areas;
           return areas->Load(map, this, data.data(), data.size()) ? nullptr : "Parsing of the ara data failed!";
         },
         "Fail loading area data for tile %u ( %u)!");
  }
  if (!m_pNodes && NodeSection()) {
    load(arena->Alloc(uint32(sizeof(CNodTileData))), kMDT_Nodes, m_nodeSize, "Reading of the node buffer failed!",
         [&](void* mem) -> const char* {
           CNodTileData* nodes = new (mem) CNodTileData(arena);
           m_pNodes = nodes;
           bool leaveOut = CNodTileData::AreTypes11And12Superseded(map->GetScene(), map, m_tileId);
           if (!nodes->Load(map, this, data.data(), data.size(), leaveOut)) return "Parsing of the node data failed!";
           // Remembers that points were left out, which lets LoadResources_Offbrd drop and reload
           // them once the scene is offline.
           if (leaveOut) m_status |= kTS_OverlaySuperseded;
           return nullptr;
         },
         "Fail loading node data for tile %u ( %u)!");
  }
  // Every vertex buffer is marked for rebuilding, even after a load of points alone or a partial
  // failure.
  for (auto& flag : m_vboBuild) flag.store(1);
  return ok;
}

// Brings the building data in line with what this frame wants: load, reload, drop outlines or
// release. Data is not released or stripped of outlines while another view shows the tile. When
// something changed, the building buffer is marked for rebuilding and changed is set; otherwise
// changed is left as it was.
bool CQTreeNode::LoadBuildings(CQTMapMgr* map, tq7std::vector<uint8>& data, bool* changed) {
  if (m_levelKind != 2 || m_buildingMarker == kNoTile || !m_buildingSize) return true;
  CMapScene* scene = map ? map->GetScene() : nullptr;
  IMapBuildingsLoader* loader = scene ? scene->GetBuildingsLoader() : nullptr;
  const bool elsewhere = scene && scene->IsTileShownElsewhere(map->GetMapId(), *this);
  bool dirty = false;
  auto release = [&] {
    if (!m_pBuildingData) return;
    ReleaseBuildings();
    dirty = true;
  };
  bool ok = true;
  if (!(m_status & kTS_LoadBuildings)) {
    // not asked for this frame: the record goes unless another view shows the tile
    if (!elsewhere) release();
  } else if (!loader || !loader->HasTileDataset(map)) {
    ok = Fail(kTE_NoBuildings);
  } else {
    recti view;
    if (m_pJobView) m_pJobView->GetFootprintRect(view);
    // Without a job view there is no footprint to test against, and the tile counts as in view.
    const bool inView = !m_pJobView || Overlaps(m_rect, view);
    if (inView && (!m_pBuildingData || loader->NeedsTileReload(map, *this))) {
      // the block lies inside the tile's record, at the building offset
      if (!ReadSection(map, m_tileId, kMDT_TileBlock, m_buildingSize, data, m_buildingOffset) || data.empty())
        ok = Fail(kTE_Read);
      else if (const int32 kind = loader->LoadTileBuildings(map, *this, data.data(), uint32(data.size())))
        ok = Fail(uint8(kind), false);  // the loader recorded its own error
      dirty = true;
    } else if (inView) {
      if (!elsewhere && loader->DropTileOutlines(map, *this)) dirty = true;
    } else if (!elsewhere) {
      release();
    }
    if (!ok) TQ7_LOG(TQ7_LOG_ERROR, "Fail loading building data for tile %u ( %u)!", m_tileId, m_tileNumber);
  }
  if (dirty) {
    m_vboBuild[kVBO_Buildings].store(1);
    if (changed) *changed = true;
  }
  return ok;
}

// Returns false in every case, so a caller can record the error and set its result in one
// statement. m_loadError keeps just the latest kind.
bool CQTreeNode::Fail(uint8 kind, bool record) {
  m_loadError = kind;
  if (record) TQ7_RAISE(kind, 0, u"" __FILE__);
  return false;
}

// The owner frees the record; the tile only forgets its pointers. The owner must therefore outlive
// the building data it gave to the tile.
void CQTreeNode::ReleaseBuildings() {
  if (m_pBuildingData && m_pBuildingsOwner) m_pBuildingsOwner->ReleaseTileBuildings(*this);
  m_pBuildingData = nullptr;
  m_pBuildingsOwner = nullptr;
  m_pBuildings = nullptr;
}

// Operation 3 collects labels, operation 2 loads and then culls, and other numbers do nothing. The
// load result is not a condition for culling: a tile whose areas failed still culls its roads and
// points. Without a job view, the work ends after loading.
void CQTreeNode::Execute(uint32 operation) {
  if (operation == 3) {
    CMapScene* scene = m_pJobMap ? m_pJobMap->GetScene() : nullptr;
    CollectLinksLabels(scene);
    CollectNodesLabels(scene);
    CollectAreasLabels(scene);
    return;
  }
  if (operation != 2 || !m_pJobMap) return;
  LoadResources_Offbrd(m_pJobMap);
  if (!m_pJobView) return;
  const uint32 status = uint32(GetTileStatus(*m_pJobView));
  if (m_pRoads) {
    if ((m_status & kTS_LoadRoads) && !GetRoads()->BuildLabelChains(m_pArena))
      TQ7_LOG(TQ7_LOG_ERROR, "Labels init failed!");
    // the chains on the route that guidance follows are marked
    CMapScene* scene = m_pJobMap->GetScene();
    CMapControllerChainView chainView(*m_pJobView, scene ? scene->GetRouteTiles() : nullptr, m_tileId,
                                      GetRoads()->GetRouteRecordBase());
    // Culling runs even when the label chains could not be built, so the roads themselves do not
    // depend on the labels.
    GetRoads()->CullLinks(*m_pJobView, 1, CRoaTileData::kCullTest, &chainView);
  }
  if (m_pNodes) GetNodes()->Culling(m_pJobMap->GetScene(), *m_pJobView, status);
  if (m_pAreas) {
    // the job's own tessellator: the tiles' jobs run on the pool's workers
    // at once, and the renderer's one serves its own thread
    CTessellator tessellator;
    TAreaView v;
    v.controller = m_pJobView;
    v.mapUnitsPerPixel = m_pJobView->GetMapUnitsPerPixel();
    v.tessellator = &tessellator;
    if (!GetAreas()->Culling(m_pJobMap->GetScene(), status, v)) TQ7_LOG(TQ7_LOG_ERROR, "Areas culling failed!");
  }
  if (m_pBuildingData && m_pBuildingsOwner && !m_pBuildingsOwner->CullTileBuildings(m_pJobMap, *this))
    TQ7_LOG(TQ7_LOG_ERROR, "Buildings culling failed!");
}

// Fills a tile with a checkerboard of translucent cells. The cell size follows the screen scale, 6
// pixels in view mode 1 and 10 otherwise, so the pattern looks alike at different zooms.
void CQTreeNode::DrawPlaceholder(IVBOScene* scene, CQTMap* map) {
  IVBORenderer* r = scene ? scene->GetVBORenderer() : nullptr;
  if (!r || scene->ArePlaceholdersSuppressed() || !m_rect.Width() || !m_rect.Height()) return;
  // only the topmost waiting tile draws
  uint32 id = m_tileId;
  // Looks at the parent and the grandparent only. A tile at column 10, row 6, level 5 checks (5,
  // 3) on level 4 and then (2, 1) on level 3. If one of them is visible with its header unread,
  // that one draws instead.
  for (int up = 0; up < 2; ++up) {
    uint32 column = 0, row = 0, level = 0;
    TQ7DecodeTileId(id, column, row, level);
    if (level == 0) break;
    id = TQ7MakeTileId(column / 2, row / 2, level - 1);
    const CQTreeNode* parent = map ? map->FindCachedNode(id, false) : nullptr;
    if (parent && (parent->m_status & kTS_Visible) && (parent->m_status & kTS_HeaderUnread)) return;
  }
  const int32 mode = scene->GetViewMode();
  const double cell = scene->GetMapUnitsPerPixel() * (mode == 1 ? 6 : 10);
  // The cell count is rounded and then made even, so the first and last cells of a row differ and
  // the pattern can continue into a neighbour of equal size. A width of 1000 with a cell of 300
  // gives 3, raised to 4.
  int64 n = cell > 0 ? std::llround(double(m_rect.Width()) / cell) : 0;
  if (n & 1) ++n;
  // a tile narrower than one cell still gets its 2 x 2 pattern (no division by 0)
  if (n < 2) n = 2;
  const double sx = double(m_rect.Width()) * 32 / double(n), sy = double(m_rect.Height()) * 32 / double(n);
  const bool testCells = !(mode == 1 && scene->IsPitchZero());
  // Camera units are map units times 32. The product is formed in 64 bits; at the world's edge it
  // is 18000000 * 32 = 576000000, which still fits the int32 vertices below.
  const int64 left = int64(m_rect.left) * 32, top = int64(m_rect.top) * 32;
  const int64 right = int64(m_rect.right) * 32, bottom = int64(m_rect.bottom) * 32;
  tq7std::vector<vec2i> tri;
  for (int64 j = 0; j < n; ++j)
    for (int64 i = j & 1; i < n; i += 2) {
      // Both edges are computed from the cell index instead of being added up, so neighbouring
      // cells share exactly the same border and rounding does not build up across the tile.
      const int64 x0 = left + int64(double(i) * sx), x1 = left + int64(double(i + 1) * sx);
      const int64 y0 = top + int64(double(j) * sy), y1 = top + int64(double(j + 1) * sy);
      if (x1 < left - 32 || x0 > right + 32 || y1 < top - 32 || y0 > bottom + 32) continue;
      if (testCells && !scene->IsRectVisible(recti(int32(x0 / 32), int32(y0 / 32), int32(x1 / 32), int32(y1 / 32))))
        continue;
      const vec2i a{int32(x0), int32(y0)}, b{int32(x1), int32(y0)}, c{int32(x1), int32(y1)}, d{int32(x0), int32(y1)};
      // Two triangles per cell. If the list cannot grow, nothing is drawn at all.
      for (const vec2i& p : {a, b, c, a, c, d})
        if (!tri.push_back(p)) return;
    }
  if (!tri.empty()) r->FillMapTriangles(tri.data(), int32(tri.size()), 0x80D8D8D8u);
}

void CQTreeNode::DrawOutline(IVBOScene* scene, uint32 colour) const {
  IVBORenderer* r = scene ? scene->GetVBORenderer() : nullptr;
  if (!r || !m_rect.Width() || !m_rect.Height()) return;
  // Camera units (map units x 32); the line lies inside the tile.
  const int64 w = std::max<int64>(32, std::llround(scene->GetMapUnitsPerPixel() * 2 * 32));
  const int64 left = int64(m_rect.left) * 32, top = int64(m_rect.top) * 32;
  const int64 right = int64(m_rect.right) * 32, bottom = int64(m_rect.bottom) * 32;
  // The edges are sorted first, so the strips come out right whichever way round the rectangle is
  // stored.
  const int64 x0 = std::min(left, right), x1 = std::max(left, right);
  const int64 y0 = std::min(top, bottom), y1 = std::max(top, bottom);
  // Top, bottom, left and right strips, each clamped to the opposite edge so that a tile narrower
  // than the line is not overdrawn beyond its border.
  const int64 strips[4][4] = {{x0, y0, x1, std::min(y1, y0 + w)},
                              {x0, std::max(y0, y1 - w), x1, y1},
                              {x0, y0, std::min(x1, x0 + w), y1},
                              {std::max(x0, x1 - w), y0, x1, y1}};
  // Four strips of two triangles make 4 * 6 = 24 vertices.
  vec2i tri[24];
  int32 n = 0;
  for (const int64* s : strips) {
    const vec2i a{int32(s[0]), int32(s[1])}, b{int32(s[2]), int32(s[1])}, c{int32(s[2]), int32(s[3])},
        d{int32(s[0]), int32(s[3])};
    for (const vec2i& p : {a, b, c, a, c, d}) tri[n++] = p;
  }
  r->FillMapTriangles(tri, n, colour);
}

// Only forgets the pointers and frees nothing. Resources the node still holds must be released
// before this runs. The tile id, the arena and the vertex buffers are left alone.
void CQTreeNode::ClearFields() {
  m_tileNumber = m_linkBase = 0;
  m_stringBase = m_stringOffset = m_stringSize = 0;
  m_areaBase = m_areaOffset = m_areaSize = 0;
  m_buildingMarker = m_buildingOffset = m_buildingSize = 0;
  m_roadBase = m_roadOffset = m_roadSize = 0;
  m_nodeBase = m_nodeOffset = m_nodeSize = 0;
  m_adminBase = m_adminOffset = m_adminSize = 0;
  m_detailedBase = m_detailedOffset = m_detailedSize = 0;
  m_linkHeaderSize = 0;
  m_pRoads = m_pAreas = m_pNodes = m_pBuildings = nullptr;
  m_pBuildingData = nullptr;
  m_pBuildingsOwner = nullptr;
  m_levelKind = m_level = 0;
  m_status = 0;
  m_rect = recti();
}

// Prepares a node for a tile id without reading any map data. Level 0 takes its rectangle from the
// map's grid, deeper levels from the tile position. The level kind becomes 0 for the top, 2 for
// the deepest level and 1 between them.
bool CQTreeNode::Init(CQTMap* map, uint32 tileId) {
  ClearFields();
  m_tileId = tileId;
  uint32 c = 0, r = 0, l = 0;
  TQ7DecodeTileId(tileId, c, r, l);
  m_level = uint8(l);
  if (l == 0) {
    m_levelKind = 0;
    map->GetGridCellRect(c, r, m_rect);
  } else {
    map->GetTileRect(c, r, l, m_rect);
    // a tile outside the world moves to a band that no view reaches
    if (!InWorld(m_rect)) {
      // The band starts at 12000000, beyond the world limit of 9000000, so InWorld keeps failing
      // for this tile and ReadTileHeader later marks it kTS_NoTile.
      m_rect.top = 12000000;
      m_rect.bottom = 12100000;
    }
    m_levelKind = l == map->GetDepth() ? 2 : 1;
  }
  m_lastViewScale = -1.0f;
  m_lastViewLevel = -1;
  m_status = kTS_HeaderUnread;
  NewArena();
  return true;
}

bool CQTreeNode::InitTopLevel(CQTMap* map, uint32 column, uint32 row) {
  // Packs the grid cell into a level 0 id: column 3, row 2 gives 0x80 | 0x20 | 0x03 = 0xA3. The
  // column must stay below 16 and the row below 8, or the bits would run into each other.
  Init(map, 0x80 | row << 4 | column);
  if (!ReadTileHeader(map)) return false;
  // Without this, the early return in ReadTileHeader would keep a top-level tile from ever being
  // tried again.
  ClearStatus(kTS_NoTile);
  return true;
}

// Returns false for a read error or a bad header only. A tile that has no data is a success, told
// apart by its status bits.
bool CQTreeNode::ReadTileHeader(CQTMap* map) {
  if (m_status & kTS_NoTile) return true;
  if (m_level != 0 && !InWorld(m_rect)) {
    SetStatus(kTS_NoTile);
    return true;
  }
  if (m_status & kTS_Pending) return true;
  uint8 header[kTileHeaderSize] = {};
  uint32 location = 0;
  int32 got = map->ReadTileBlock(m_tileId, header, kTileHeaderSize, &location);
  if (got < 0) return false;
  if (got > 0) {
    // An empty record may be shorter than a full header, so the full length is demanded only when
    // the first field is not the empty size.
    if (uint32(got) < kEmptyTileSize || (U32(header) != kEmptyTileSize && uint32(got) < kTileHeaderSize)) {
      return false;  // a header cut short
    }
    if (!ReadTileData_Offbrd(header)) return false;
    if (location == 2) SetStatus(kTS_FromOnlineCache);
    return true;
  }
  // No bytes is final only if the map cannot download tiles. Otherwise the header stays marked
  // unread and a later call can find it.
  if (!map->CanDownloadTiles()) SetStatus(kTS_NoTile);
  return true;
}

// Checks everything before storing it: a wrong id or unordered offsets return false with the
// section fields unchanged and the header still unread.
bool CQTreeNode::ReadTileData_Offbrd(const uint8* h) {
  uint32 total = U32(h);
  if (total == kEmptyTileSize) {
    // The kNoTile bases make the section tests answer false, so no load is attempted for an empty
    // tile.
    m_roadBase = m_areaBase = m_nodeBase = m_detailedBase = m_buildingMarker = kNoTile;
    m_stringBase = m_adminBase = kNoTile;
    SetStatus(kTS_Empty);
    ClearStatus(kTS_HeaderUnread);
    return true;
  }
  // The record carries its own column, row and level. Comparing them with the tile id catches a
  // block that belongs to another tile.
  uint32 x = uint32(h[4] | h[5] << 8), y = uint32(h[6] | h[7] << 8), l = h[8];
  uint32 id = l <= kMaxQTreeLevels ? TQ7MakeTileId(x, y, l) : 0;
  if (id != m_tileId) {
    TQ7_LOG(TQ7_LOG_ERROR, "Invalid grid index m_TileData.m_uiID(%i) != nTileGridId(%i)", int32(m_tileId),
            int32(U32(h + 4)));
    return false;
  }
  // The fields at 25 and 29 have two meanings. Above the deepest level they are the area offset
  // and base. On level kind 2 they are the building offset and marker, and when the buildings lie
  // behind the road offset, the second one is also their size.
  uint32 strOff = U32(h + 17), v25 = U32(h + 25), v29 = U32(h + 29), roadOff = U32(h + 33);
  uint32 nodeOff = U32(h + 41), adminOff = U32(h + 49), detOff = U32(h + 57);
  // Sizes are differences of the offsets: they must lie in order inside the
  // block, else the differences would wrap into huge reads.
  bool ordered = strOff <= roadOff && roadOff <= nodeOff && nodeOff <= adminOff && adminOff <= detOff &&
                 detOff <= total;
  if (m_levelKind != 2 || roadOff >= v25) ordered = ordered && strOff <= v25 && v25 <= roadOff;
  // Written as a subtraction because v25 + v29 could wrap around; v25 <= total is tested first, so
  // the difference cannot.
  if (m_levelKind == 2 && roadOff < v25) ordered = ordered && v25 <= total && v29 <= total - v25;
  if (!ordered) {
    TQ7_LOG(TQ7_LOG_ERROR, "Invalid tile header of tile %u: section offsets out of order", m_tileId);
    return false;
  }
  m_tileNumber = U32(h + 9);
  m_linkBase = U32(h + 13);
  m_stringOffset = strOff;
  m_stringBase = U32(h + 21);
  // Strings end where the next section starts. With strings at 100, v25 at 400 and roads at 900,
  // they take 300 bytes. On level kind 2 with v25 at 5000, behind the roads, they run up to 900
  // and take 800.
  m_stringSize = (m_levelKind != 2 || roadOff >= v25) ? v25 - strOff : roadOff - strOff;
  m_roadOffset = roadOff;
  m_roadBase = U32(h + 37);
  // Each size is the distance to the next offset, and the detailed section runs to the end of the
  // block. Roads at 900 and nodes at 1500 give a road size of 600.
  m_roadSize = nodeOff - roadOff;
  m_nodeOffset = nodeOff;
  m_nodeBase = U32(h + 45);
  m_nodeSize = adminOff - nodeOff;
  m_adminOffset = adminOff;
  m_adminBase = U32(h + 53);
  m_adminSize = detOff - adminOff;
  m_detailedOffset = detOff;
  m_detailedBase = U32(h + 61);
  m_detailedSize = total - detOff;
  m_linkHeaderSize = U32(h + kTileHeaderLinkHeaderSizeAt);
  if (m_levelKind != 2) {
    m_areaOffset = v25;
    m_areaBase = v29;
    m_areaSize = roadOff - v25;
    m_buildingMarker = kNoTile;
    m_buildingSize = 0;
  } else {
    m_buildingOffset = v25;
    m_buildingMarker = v29;
    m_areaBase = kNoTile;
    m_areaSize = 0;
    // With v25 at 5000, roads at 900 and v29 at 700, the buildings take 700 bytes from 5000. With
    // v25 at 400 they fill the gap up to the roads, 500 bytes.
    m_buildingSize = roadOff < v25 ? v29 : roadOff - v25;
  }
  ClearStatus(kTS_HeaderUnread);
  return true;
}

// The children (2x+1, 2y+1), (2x+1, 2y), (2x, 2y), (2x, 2y+1), this node pinned
// meanwhile; children the map cannot supply are skipped.
template <typename F>
bool CQTreeNode::VisitChildren(CQTMap* map, bool readHeaders, F visit) {
  SetStatus(kTS_Pinned);
  uint32 c = 0, r = 0, l = 0;
  TQ7DecodeTileId(m_tileId, c, r, l);
  static const uint32 order[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
  for (auto& o : order) {
    // Tile (3, 2) asks for (7, 5), (7, 4), (6, 4) and (6, 5) on the next level. A false from visit
    // ends the walk at once, after the pin is cleared.
    CQTreeNode* child = map->GetNode(TQ7MakeTileId(2 * c + o[0], 2 * r + o[1], l + 1), readHeaders, false);
    if (child && !visit(child)) {
      ClearStatus(kTS_Pinned);
      return false;
    }
  }
  ClearStatus(kTS_Pinned);
  return true;
}

// The level passed in has to be this node's own level, since the recursion counts from it up to
// target. False means that the list could not grow, not that nothing was found.
bool CQTreeNode::CollectTileIdsInRect(const recti& rect, uint32 level, uint32 target, TIdList& ids,
                                      bool includePending, CQTMap* map) {
  if (!Overlaps(m_rect, rect)) return true;
  if (level < target) {
    return VisitChildren(map, true, [&](CQTreeNode* child) {
      return child->CollectTileIdsInRect(rect, level + 1, target, ids, includePending, map);
    });
  }
  if (!includePending && (m_status & (kTS_HeaderUnread | kTS_Empty))) return true;
  return ids.push_back(m_tileId);
}

// Same descent as CollectTileIdsInRect, but it hands out the nodes themselves. With mark set, the
// nodes found remain pinned after the return, and the caller has to clear that.
bool CQTreeNode::CollectNodesInRect(const recti& rect, uint32 level, uint32 target, TNodeList& nodes, CQTMap* map,
                                    bool skipPending, bool mark) {
  if (!Overlaps(m_rect, rect)) return true;
  if (level < target) {
    return VisitChildren(map, true, [&](CQTreeNode* child) {
      return child->CollectNodesInRect(rect, level + 1, target, nodes, map, skipPending, mark);
    });
  }
  if (skipPending && (m_status & kTS_HeaderUnread)) return true;
  if (mark) SetStatus(kTS_Pinned);
  return nodes.push_back(this);
}

// Writes 9 bytes: the empty size, the column in the low and the row in the high half of one value,
// then the level. Column 5, row 2 gives 0x00020005. The column must fit 16 bits or it would spill
// into the row.
bool CQTreeNode::WriteEmptyTileRecord(tq7PStream* stream, uint32 tileId) {
  uint32 c = 0, r = 0, l = 0;
  TQ7DecodeTileId(tileId, c, r, l);
  return stream->WriteInt32(int32(kEmptyTileSize)) && stream->WriteUInt32(c | r << 16) &&
         stream->WriteUInt8(uint8(l));
}

// The stream must stand at the start of the header. Skipping 25 bytes reaches the pair that
// ReadTileData_Offbrd reads as v25 and v29. A value of 0 is stored as kNoTile, which marks the
// section as absent.
bool CQTreeNode::PatchTileHeader(tq7PStream* stream, uint32 offset, uint32 value) {
  return stream->Skip(25) && stream->WriteUInt32(offset) && stream->WriteUInt32(value == 0 ? kNoTile : value);
}

// Picks the tiles to draw, from this node downwards. False means only that the list could not
// grow. A tile with an unread header is still listed, and allLoaded is then cleared so that the
// parent can stand in for it.
bool CQTreeNode::CollectLODTiles(CQTMap* map, const CMapController& controller, TNodeList& list, bool* allLoaded) {
  if (controller.IsRectVisible(m_rect, 0) <= 0) return true;
  auto add = [&](CQTreeNode* n) {
    if (!list.push_back(n)) return false;
    if (!n->IsHeaderRead() && allLoaded) *allLoaded = false;
    return true;
  };
  const uint32 viewLevel = controller.GetTileLevel();
  if (m_levelKind == 2 || m_level == viewLevel) return add(this);
  // A tilted view draws the ground beyond its d-th level horizon line with
  // tiles d levels coarser (a flat view has no such lines).
  if (!controller.IsFlatView() && m_level < viewLevel) {
    // With view level 12 and this tile on level 10, d is 2, and the tile is used whole if it lies
    // beyond the second horizon line. At most three lines count, so a tile four or more levels
    // coarser is always split.
    const int32 d = int32(viewLevel - m_level);
    const int32 lines = int32(controller.GetLevelHorizonCount());
    if (d <= (lines < 3 ? lines : 3) && controller.IsRectBeyondHorizon(d, m_rect, 0, false)) return add(this);
  }
  bool childrenLoaded = true;
  // Headers are not read here, which keeps the walk from waiting on files; childrenLoaded reports
  // what is still missing.
  bool ok = VisitChildren(map, false, [&](CQTreeNode* child) {
    // a tile the map has no data for has nothing to draw
    return (child->GetStatus() & kTS_NoTile) || child->CollectLODTiles(map, controller, list, &childrenLoaded);
  });
  if (!ok) return false;
  CMapBaseValues* mbv = map->GetMapBaseVal();
  // A tile on this one level joins the list in addition to its children, and after them.
  if (mbv && mbv->QTREE_LEVELS >= 2 && m_level == mbv->QTREE_LEVELS - 2) {
    if (!list.push_back(this)) return false;
    SetStatus(kTS_WithChildren);
  }
  if (!childrenLoaded) {
    // Once this tile stands in for its missing children, allLoaded is left alone, because the
    // ground is covered. Only when its own header is unread does the gap pass up to the next
    // parent. The back() test avoids listing the tile twice after the step above.
    if (IsHeaderRead()) {
      SetStatus(kTS_InPlaceOfChildren);
      if ((list.empty() || list.back() != this) && !add(this)) return false;
    } else if (allLoaded) {
      *allLoaded = false;
    }
  }
  return true;
}

int32 CQTreeNode::GetTileStatus(const CMapController& controller) const {
  const vec2i corners[4] = {vec2i(m_rect.left, m_rect.top), vec2i(m_rect.right, m_rect.bottom),
                            vec2i(m_rect.right, m_rect.top), vec2i(m_rect.left, m_rect.bottom)};
  int32 visible = 0, beyond6 = 0, beyond4 = 0;
  for (auto& c : corners) {
    visible += controller.IsPointVisible(c) ? 1 : 0;
    beyond6 += controller.IsPointBeyondHorizon(c, 6) ? 1 : 0;
    beyond4 += controller.IsPointBeyondHorizon(c, 4) ? 1 : 0;
  }
  if (visible < 4) return 1;
  if (beyond6 == 4) return 3;
  if (beyond4 == 4) return 2;
  return beyond4 == 0 ? 0 : 1;
}
