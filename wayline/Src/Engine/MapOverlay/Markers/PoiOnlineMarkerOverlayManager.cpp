/*
 * Ties the online points of interest to the map on screen. Loading the init data hands its version
 * and countries to the overlay quadtrees manager; IsVisible then compares that version with the
 * map's data stamp, and CollectVisibleTiles uses the countries to pick among the map's visible
 * tiles. Map tile ids are decoded straight into quadtree columns, rows and levels, so the quadtree
 * has to be laid out on the current map's grid. Icons that are not suppressed then pass the map's
 * category and size tests before the base class prepares them.
 */
#include "Engine/MapOverlay/Markers/PoiOnlineMarkerOverlayManager.h"

#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Camera/3DCamera.h"
#include "Engine/Managers/RenderStyleMgr.h"
#include "Engine/MapOverlay/OverlayQuadtree.h"
#include "Engine/MapOverlay/OverlayQuadtreesManager.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"

namespace {
const int32 kWorldX = -18000000, kWorldY = -9000000, kWorldTile = 1465;
const uint32 kWorldLevel = 12;
}  // namespace

// The scene manager is looked up once, here; without static data it stays null, so the methods
// test it before use.
CPOIOnlineMarkerOverlayManager::CPOIOnlineMarkerOverlayManager(const OverlaysOffboard::OverlayInfo& info)
    : COnlineMarkerOverlayManager(info), m_SceneMgr(CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr) {}

CPOIOnlineMarkerOverlayManager::~CPOIOnlineMarkerOverlayManager() {
  // The stored countries stay; the map's own points show again.
  if (COverlayQuadtreesManager* overlays = m_SceneMgr ? m_SceneMgr->GetMapOverlays() : nullptr)
    overlays->SetOnlinePoiCountries(0, nullptr, 0);
}

// The marker's position gives the level and the split between column and row: two bits lower means
// one level and one column bit less. For 0x80030005 the marker is bit 31, so k is 0, the level 12
// and the column 16 bits wide, giving column 5 and row 3. The outputs are untouched on false.
bool CPOIOnlineMarkerOverlayManager::DecodeMapTileId(uint32 id, uint32& level, int32& column, int32& row) {
  for (int32 marker = 31; marker >= 7; marker -= 2) {
    if (!(id & (1u << marker))) continue;
    const uint32 k = uint32(31 - marker) / 2;
    level = kWorldLevel - k;
    const uint32 columnBits = level + 4;
    column = int32(id & ((1u << columnBits) - 1));
    row = int32((id & ~(1u << marker)) >> columnBits);
    return true;
  }
  return false;
}

TQuadtreeDefinitionPtr CPOIOnlineMarkerOverlayManager::CreateQuadtreeDefinition() {
  TQuadtreeDefinitionPtr definition(new TQuadtreeDefinition());
  if (!definition) return definition;
  CQTMapMgr* map = m_SceneMgr ? m_SceneMgr->GetCurrentMap() : nullptr;
  bool ok;
  if (map && map->GetMapRect() && map->GetColumns() && map->GetRows()) {
    const recti& r = *map->GetMapRect();
    const uint32 depth = map->GetDepth();
    // The tile size at the deepest level: the map's extent divided by 2^depth, then by the columns
    // or rows, dropping remainders.
    const int32 w = ((r.right - r.left) / (1 << depth)) / int32(map->GetColumns());
    const int32 h = ((r.bottom - r.top) / (1 << depth)) / int32(map->GetRows());
    ok = definition->Init(u"POI quadtree", r.left, r.top, int32(map->GetColumns()), int32(map->GetRows()), w, h,
                          depth, 0);
  } else {
    // Without a usable map grid, 6 by 3 root tiles cover the world: 1465 * 2^12 is 6000640, and
    // six of these span 36003840, just over the 36000000 needed; 1464 would fall short.
    ok = definition->Init(u"POI quadtree", kWorldX, kWorldY, 6, 3, kWorldTile, kWorldTile, kWorldLevel, 0);
  }
  return ok ? definition : TQuadtreeDefinitionPtr();
}

// False means a tile could not be obtained or stored; having no map is a success that adds
// nothing.
bool CPOIOnlineMarkerOverlayManager::CollectVisibleTiles(TOverlayTileVector& out, const TQuadtreeView& view,
                                                         const IQuadtreeCustomizationPtr&) {
  CQTMapMgr* map = m_SceneMgr ? m_SceneMgr->GetCurrentMap() : nullptr;
  if (!map) return true;
  COverlayQuadtreesManager* overlays = m_SceneMgr->GetMapOverlays();
  // 255 in the description reads -1: as unsigned numbers a minimum of -1
  // admits no level, a maximum of -1 sets no bound.
  const uint32 minLevel = uint32(m_Info.GetMinLevel()), maxLevel = uint32(m_Info.GetMaxLevel());
  const CQTMap::TQTNodeVector& tiles = map->GetVisibleTiles();
  for (uint32 i = 0; i < tiles.size(); ++i) {
    const CQTreeNode* node = tiles[i];
    if (!node) continue;
    const uint8* countries = map->LookupTile(node->GetTileId());
    if (!countries || !overlays || !overlays->IsOnlinePoiCountry(countries)) continue;
    uint32 level = 0;
    int32 column = 0, row = 0;
    if (!DecodeMapTileId(node->GetTileId(), level, column, row)) continue;
    if (level < minLevel || level > maxLevel) continue;
    COverlayQuadtreeTilePtr tile = GetTile(view.definition, column, row, level);
    if (!tile) return false;
    ++tile->m_VisibleRefs;
    if (!out.push_back(tile)) return false;
  }
  return true;
}

bool CPOIOnlineMarkerOverlayManager::IsVisible() {
  // More than a test: this also loads or requests the init data, so behind the other checks a
  // hidden overlay would not ask for it here.
  if (!EnsureOverlayInit()) return false;
  if (!IsOnline()) return false;
  CQTMapMgr* map = m_SceneMgr ? m_SceneMgr->GetCurrentMap() : nullptr;
  CLayerMgr* layers = m_SceneMgr ? m_SceneMgr->GetLayerMgr() : nullptr;
  if (!map || !layers) return false;
  bool shown = false;
  for (uint32 layer = 0; layer < 256 && !shown; ++layer) shown = layers->IsVisible(CLayerMgr::ePois, layer);
  if (!shown) return false;
  COverlayQuadtreesManager* overlays = m_SceneMgr->GetMapOverlays();
  // The online data must be strictly newer; on equal numbers the overlay stays hidden.
  return overlays && overlays->GetOnlinePoiVersion() > map->GetDataStamp();
}

IOverlayIconPtr CPOIOnlineMarkerOverlayManager::CreateMarkerIcon(tq7Api::IMarker* marker) {
  if (!marker) return IOverlayIconPtr();
  return IOverlayIconPtr(new CPOIOverlayIcon(marker, m_Self));
}

void CPOIOnlineMarkerOverlayManager::OnInitLoaded() {
  COnlineMarkerOverlayManager::OnInitLoaded();
  tq7std::vector<uint32> countries;
  m_Info.GetOverlayInfo().GetCountries(countries);
  // IsVisible and CollectVisibleTiles depend on these values, which the destructor resets to
  // version 0 and no countries.
  if (COverlayQuadtreesManager* overlays = m_SceneMgr ? m_SceneMgr->GetMapOverlays() : nullptr)
    overlays->SetOnlinePoiCountries(m_Info.GetOverlayInfo().initVersion, countries.data(), countries.size());
  if (m_SceneMgr) m_SceneMgr->SetRedrawFlags(3);
}

int32 CPOIOverlayIcon::GetCategory() const {
  tq7Api::IMarkerIcon* icon = GetMarker() ? GetMarker()->GetIcon() : nullptr;
  return icon ? int32(icon->GetIconId()) : -1;
}

uint32 CPOIOverlayIcon::GetIconId() const {
  const int32 category = GetCategory();
  return category >= 0 ? uint32(CStaticData::GetPoiCategoryResId(category)) : uint32(kNoIcon);
}

bool CPOIOverlayIcon::Prepare() {
  if (m_Flags & kSuppressed) return true;
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  if (scene) {
    // The map's own filter of categories (those past its table show).
    const int32 category = GetCategory();
    // The range check must precede the cast: category 300 would wrap to 44 and be filtered as that
    // one.
    if (category >= 0 && category < 256 && !scene->GetMapScene().IsPoiCategoryVisible(uint8(category))) return false;
    CRenderStyleMgr* styles = scene->GetRenderStyleMgr();
    C3DCamera* camera = scene->GetCamera();
    int32 x = 0, y = 0;
    GetCameraPosition(x, y);
    vec2 screen;
    // The size test needs the projected row, so it is skipped when the projection fails.
    if (styles && camera && camera->TransformToScreenS(vec2i(x, y), screen) &&
        !styles->IsPoiIconLargeEnough(screen.y, PoiLayerOfItemValue(GetMarker() ? GetMarker()->GetShortValue() : 0),
                                      (m_Flags & kSecondHorizon) != 0))
      return false;
  }
  return CMarkerOverlayIcon::Prepare();
}

int32 CPOIOverlayIcon::GetIdIconSize() const {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  const CRenderStyleMgr* styles = scene ? scene->GetRenderStyleMgr() : nullptr;
  return styles ? styles->GetPoiIconSize(PoiLayerOfItemValue(GetMarker() ? GetMarker()->GetShortValue() : 0)) : 0;
}

// Category 5 is asked for as layer 261; without the sign check, -1 would become layer 255, below
// the first category layer.
bool CPOIOverlayIcon::MatchesAlarm(IOverlayAlarmQuery& query) {
  const int32 category = GetCategory();
  return category >= 0 && query.AcceptsLayer(kPoiLayerGroup, category + kFirstCategoryLayer);
}
