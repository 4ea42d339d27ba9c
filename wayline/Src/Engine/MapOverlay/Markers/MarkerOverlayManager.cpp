/*
 * Runs one marker overlay on the map: it picks the visible quadtree tiles, asks the application's
 * overlay for their markers and turns the answers into icons that are placed through the label
 * manager. A tile without data queues a request in LoadTileData, RequestMissingData starts it, and
 * OnTileMarkers receives the answer and loads the tile again with the markers at hand. A marker
 * belongs first to its request and then to its icon, and whichever holds it releases it. The
 * manager keeps itself alive through m_Self until Shutdown, while icons refer to it weakly and
 * must lock that reference before use.
 */
#include "Engine/MapOverlay/Markers/MarkerOverlayManager.h"

#include "Coordinates.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/OverlayLabel.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayInfo.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayWrapper.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/OverlayQuadtreesManager.h"
#include "Engine/MapOverlay/OverlaySelection.h"
#include "MarkerApi.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"

#include <new>

namespace {

const float kLevelZeroAltitude = 2129920.0f;

CSceneMgr* Scene() { return CStaticData::GetSceneMgr(); }

CMapController* Controller() {
  CEngine* engine = CStaticData::GetEngine();
  return engine ? engine->GetMapController() : nullptr;
}

void Redraw() {
  if (CSceneMgr* scene = Scene()) scene->SetRedrawFlags(3);
}

}  // namespace

// ---------------------------------------------------------------------------
// Marker icons

CMarkerOverlayIcon::CMarkerOverlayIcon(tq7Api::IMarker* marker, const CMarkerOverlayManagerPtr& manager)
    : m_Marker(marker), m_Manager(manager) {
  // The icon takes over the caller's reference to the marker: no count is added here, and the
  // destructor releases it.
  if (marker) {
    const tq7Api::ICoordinates& c = marker->GetCoordinates();
    m_X = ToMapUnits(c.GetLongitude());
    m_Y = ToMapUnits(c.GetLatitude());
  }
  // The box stays null when the pool cannot grow; Prepare then tries again.
  if (manager) m_pScreenBox = manager->GetIconBoxPool().Take();
}

CMarkerOverlayIcon::~CMarkerOverlayIcon() {
  // A manager already gone freed its boxes with its pool.
  if (CMarkerOverlayManagerPtr manager = m_Manager.lock()) manager->GetIconBoxPool().Give(m_pScreenBox);
  if (m_Marker) m_Marker->Release();
}

// The cast cuts toward zero, so half a unit is added away from zero first: -0.000016 degrees gives
// -1.6, then -2.1, then -2. Longitudes up to 180 degrees give at most 18000000, well inside int32.
int32 CMarkerOverlayIcon::ToMapUnits(double degrees) {
  const double v = degrees * 100000.0;
  return int32(v < 0 ? v - 0.5 : v + 0.5);
}

// Fits the picture into a square of side b and keeps its proportion: b = 48 with a 30 x 40 marker
// gives 36 x 48. The product is formed in 64 bits so that it cannot overflow.
void CMarkerOverlayIcon::ImageSize(uint32 b, uint32 w, uint32 h, uint32& width, uint32& height) {
  width = height = 0;
  // A marker without a size has no picture (and no proportion to keep).
  if (w == 0 || h == 0) return;
  if (w < h) {
    width = uint32(uint64(b) * w / h);
    height = b;
  } else {
    width = b;
    height = uint32(uint64(b) * h / w);
  }
  // Both sides are rounded down to even numbers, so 45 becomes 44. A very flat marker can end at
  // zero: b = 48 with 100 x 3 gives a height of 1, then 0, and callers must treat that as no
  // picture.
  width &= ~1u;
  height &= ~1u;
}

bool CMarkerOverlayIcon::Prepare() {
  CMarkerOverlayManagerPtr manager = m_Manager.lock();
  if (!m_pScreenBox && manager) m_pScreenBox = manager->GetIconBoxPool().Take();
  if (!m_pScreenBox) {
    Hide();
    return false;
  }
  // The box ranks by the drawing priority of the overlay's description (an
  // overlay described by the application has none).
  tq7Api::IMarkerOverlay* overlay = manager ? manager->GetOverlay() : nullptr;
  const CMarkerOverlayInfo* info = overlay ? dynamic_cast<const CMarkerOverlayInfo*>(overlay->GetInfo()) : nullptr;
  m_pScreenBox->priority = info ? info->GetPriority() : 0;
  // The bit is set on a prepared icon and taken away by Hide, so go by these two methods rather
  // than by its name. A suppressed icon does not gain it.
  if (!(m_Flags & kSuppressed)) m_Flags |= kHidden;
  return true;
}

// Must run before the icon is measured or placed in a pass, so that no box or drawn mark of the
// last pass remains. The fades, the name's position and kSecondHorizon are kept, because they
// carry over from pass to pass.
void CMarkerOverlayIcon::BeginPass() {
  if (m_pScreenBox) m_pScreenBox->x0 = m_pScreenBox->y0 = m_pScreenBox->x1 = m_pScreenBox->y1 = 0;
  m_Flags &= ~uint32(kDrawn | kOverlapping);
}

void CMarkerOverlayIcon::Hide() {
  // A marker icon leaves at once: it does not fade out (which would keep it
  // prepared without its tests until its fade ended).
  m_Flags &= ~uint32(kHidden | kGroupHead);
}

uint32 CMarkerOverlayIcon::GetIconId() const {
  tq7Api::IMarkerIcon* icon = m_Marker ? m_Marker->GetIcon() : nullptr;
  CMarkerOverlayManagerPtr manager = m_Manager.lock();
  const uint32 overlay = manager ? manager->GetOverlayId() : 0;
  // The icon id takes the low 16 bits and the overlay id the bits above, so equal icon ids of two
  // overlays stay apart: icon 5 of overlay 2 gives 0x20005. The icon id must fit 16 bits.
  return (icon ? uint32(icon->GetIconId()) : uint32(kNoIcon)) | overlay << 16;
}

// Draws the picture on the first call and returns a pointer to the icon's own member. m_Drawn
// records the attempt, not its success, so a failed drawing answers null from then on without
// being repeated.
tq7POffscreen* CMarkerOverlayIcon::GetImage() {
  if (!m_Drawn) {
    m_Drawn = true;
    CMarkerOverlayManagerPtr manager = m_Manager.lock();
    const tq7Api::IMarker::TSize* size = m_Marker ? m_Marker->GetIconSize() : nullptr;
    TQ7_ASSERT_TEXT(size && size->width != 0 && size->height != 0, "szIcon.width != 0 && szIcon.height != 0");
    tq7Api::IMarkerOverlay* overlay = manager ? manager->GetOverlay() : nullptr;
    CMarkerOverlayInfo* info = overlay ? dynamic_cast<CMarkerOverlayInfo*>(overlay->GetInfo()) : nullptr;
    IEngineRenderer* renderer = CStaticData::GetRenderer();
    const double density = renderer ? renderer->GetDensityFactor() : 1.0;
    uint32 width = 0, height = 0;
    if (size && info && info->GetIconSize()) {
      // An icon size of 24 at density 1.5 gives a square of 36, so a 40 x 20 marker is drawn at 36
      // x 18.
      ImageSize(uint32(double(info->GetIconSize()) * density), size->width, size->height, width, height);
    } else if (size) {
      // An overlay without an icon size shows the marker's own size.
      width = size->width & ~1u;
      height = size->height & ~1u;
    }
    if (width && height && m_Marker && !m_Marker->GetIcon()) {
      // A marker without an icon shows the no-icon picture.
      m_Drawn = false;
      // SceneIconImage does nothing while m_Drawn is set, hence the reset before this call; it
      // sets the mark again itself.
      return SceneIconImage(kNoIcon, int32(width), int32(height));
    }
    // The info was reached through the manager, so the manager is known to exist in this branch;
    // the other branch has to test it.
    if (size && info && info->GetIconSize())
      m_Ready = width && height && manager->DrawMarkerImage(m_Marker, m_Image, width, height);
    else if (size && size->width && size->height)
      m_Ready = manager && manager->DrawMarkerImage(m_Marker, m_Image);
  }
  return m_Ready ? &m_Image : nullptr;
}

// Shares m_Drawn and m_Image with GetImage: once either has made its attempt, the arguments are
// ignored and that result is returned.
tq7POffscreen* CMarkerOverlayIcon::SceneIconImage(uint32 iconId, int32 width, int32 height) {
  if (!m_Drawn) {
    m_Drawn = true;
    CSceneMgr* scene = CStaticData::Exists() ? Scene() : nullptr;
    m_Ready = scene && width > 0 && height > 0 && scene->GetIconImage(iconId, width, height, m_Image);
  }
  return m_Ready ? &m_Image : nullptr;
}

// With place false this only refreshes the icon's screen box and leaves fades and flags alone;
// with place true it draws the icon and its name. It returns false before changing anything when
// the manager, the box or a needed picture is missing.
bool CMarkerOverlayIcon::PlaceInLabelManager(CLabelMgr& labels, TLabelItemBase* label, bool place) {
  CMarkerOverlayManagerPtr manager = m_Manager.lock();
  const bool byId = IsDrawnById();
  tq7POffscreen* image = byId ? nullptr : GetImage();
  if (!manager || (!image && !byId) || !m_pScreenBox) return false;
  CLabelMgr::PoiDrawStructure s;
  GetCameraPosition(s.m_x, s.m_y);
  s.m_iconId = int32(GetIconId());
  s.m_pImage = image;
  // The label manager gets a height and a width factor: a 36 x 18 picture gives 18 and 2.0. An
  // icon drawn by id has no picture here and is taken as square.
  s.m_fixedSize = image ? image->GetHeight() : GetIdIconSize();
  s.m_widthFactor = image ? float(image->GetWidth()) / float(image->GetHeight()) : 1.0f;
  s.m_layer = kLayerOVR0;
  if (!place) {
    rectf box;
    if (!labels.DrawPoi(s, &box, false, true)) return false;
    // The box is widened by one pixel on each side, so an icon from 10 to 42 occupies 9 to 43.
    m_pScreenBox->x0 = box.left - 1;
    m_pScreenBox->y0 = box.top - 1;
    m_pScreenBox->x1 = box.right + 1;
    m_pScreenBox->y1 = box.bottom + 1;
    return true;
  }
  // One icon per group with grouping on.
  if (manager->IsGroupingEnabled() && !manager->MarkGroupDrawn(m_pScreenBox->group)) return false;
  // The pass makes its labels anew: the fades and the name's position live
  // in the icon. The icon is drawn at its one size, so its name is asked for.
  s.m_fadeOutStart = m_FadeOutStart;
  s.m_fadeInStart = m_FadeInStart;
  s.m_bWasShown = m_WasShown;
  s.m_bNoCollision = (m_Flags & kOverlapping) ? 1 : 0;
  s.m_sizeState = 2;
  rectf drawn;
  const bool placed = labels.DrawPoi(s, &drawn, true, false);
  // DrawPoi works on the local structure, so the fade times must be copied back or the next pass
  // would start from the old ones.
  m_FadeOutStart = s.m_fadeOutStart;
  m_FadeInStart = s.m_fadeInStart;
  m_WasShown = placed;
  // The marker's name beside the drawn icon, or beside the fading one that
  // showed its name; the label's text box is where the name was put.
  rectf text;
  int32 position = 0;
  const tq7Api::IString* name = m_Marker ? &m_Marker->GetName() : nullptr;
  const wchar* chars = name ? name->GetBuffer() : nullptr;
  if ((placed || (s.m_fadeOutStart != -1 && m_TextPos != 0)) && (s.m_sizeState == 2 || m_TextPos != 0) && chars &&
      *chars)
    position = labels.DrawPoiText(chars, s, m_TextPos, GetNameTextStyle(), drawn, &text, 0, false);
  // The cast also gives null for a null label or one of another type, and then the text box is not
  // recorded.
  if (TLabelText* record = dynamic_cast<TLabelText*>(label)) {
    record->m_rcText[0] = text.left, record->m_rcText[1] = text.top;
    record->m_rcText[2] = text.right, record->m_rcText[3] = text.bottom;
    record->m_nTextState = uint8(position);
  }
  // While a fade-out runs the old position is kept, since the condition above needs it to go on
  // showing the name. Without a fade, an icon that was not placed forgets it.
  if (s.m_fadeOutStart == -1) m_TextPos = placed ? uint8(position) : 0;
  if (placed)
    m_Flags |= kDrawn | kSecondHorizon;
  else
    m_Flags &= ~uint32(kSecondHorizon);
  return placed;
}

// ---------------------------------------------------------------------------
// Icon boxes

TIconBoxPool::~TIconBoxPool() {
  // Boxes handed out point into these arrays, so none may be used once the pool is gone.
  for (uint32 i = 0; i < m_Blocks.size(); ++i) delete[] m_Blocks[i];
}

bool TIconBoxPool::Grow(uint32 count) {
  if (count == 0) return true;
  // The room in the free list comes first, so that listing the new boxes below needs no further
  // allocation. A failure at any step adds no box and leaves the capacity count as it was.
  if (!m_Free.reserve(m_Free.size() + count)) return false;
  TBox* block = new (std::nothrow) TBox[count];
  if (!block) return false;
  if (!m_Blocks.push_back(block)) {
    delete[] block;
    return false;
  }
  for (uint32 i = 0; i < count; ++i) m_Free.push_back(&block[i]);
  m_Capacity += count;
  return true;
}

// Returns null only when the pool is empty and cannot grow. A box given back still carries its
// last user's values, so it is reset before it is handed out.
TIconBoxPool::TBox* TIconBoxPool::Take() {
  if (m_Free.empty() && !Grow(kGrowStep)) return nullptr;
  TBox* box = m_Free.back();
  m_Free.pop_back();
  *box = TBox();
  return box;
}

void TIconBoxPool::Give(TBox* box) {
  // Room for every record was reserved when its block was added.
  if (box) m_Free.push_back(box);
}

// ---------------------------------------------------------------------------
// Requests

CMarkerOverlayManager::TReqTile::~TReqTile() {
  // Releases the markers that no icon took over, as after a cancelled or failed request. A null
  // slot asserts, which is why OnTileMarkers empties the list before it drops the request.
  for (int i = 0; i < m_Markers.Count(); ++i) {
    tq7Api::IMarker** item = m_Markers.GetAt(i);
    TQ7_ASSERT_TEXT(item && *item, "pItem");
    if (item && *item) (*item)->Release();
  }
  m_Markers.Clear();
}

void CMarkerOverlayManager::TReqTile::NotifyComplete(int status, const tq7Api::IString*) {
  // The manager drops this request during the call, so no member may be touched afterwards.
  m_pManager->OnTileMarkers(this, status);
}

// ---------------------------------------------------------------------------
// Life

CMarkerOverlayManager::CMarkerOverlayManager()
    : m_TilesCache(kCacheTiles, 0.5f, TOverlayTilesCache::eMarkerRule) {}

CMarkerOverlayManagerPtr CMarkerOverlayManager::Create(tq7Api::IMarkerOverlay* overlay) {
  CMarkerOverlayManager* manager = new CMarkerOverlayManager();
  if (!manager) return CMarkerOverlayManagerPtr();
  if (!manager->Init(overlay)) {
    delete manager;
    return CMarkerOverlayManagerPtr();
  }
  // This is a copy of m_Self: the manager lives on when the caller lets go of it, until Shutdown
  // gives up the inner reference.
  return manager->m_Self;
}

bool CMarkerOverlayManager::Init(tq7Api::IMarkerOverlay* overlay) {
  m_pAPIMarker = overlay;
  m_Self = CMarkerOverlayManagerPtr(this, [](CMarkerOverlayManager* p) { delete p; });
  if (m_pAPIMarker) m_pAPIMarker->SetListener(this);
  return true;
}

CMarkerOverlayManager::~CMarkerOverlayManager() {
  for (TRequests::iterator it = m_Requests.begin(); it != m_Requests.end(); ++it) delete it->second;
  m_Requests.clear();
  if (m_pAPIMarker) {
    // The listener is taken away first, so that the overlay no longer calls a manager that is
    // being destroyed.
    m_pAPIMarker->SetListener(nullptr);
    m_pAPIMarker->OnManagerDestroyed();
  }
  m_TilesCache.Clear();
}

uint32 CMarkerOverlayManager::GetOverlayId() const {
  tq7Api::IMarkerOverlayInfo* info = m_pAPIMarker ? m_pAPIMarker->GetInfo() : nullptr;
  return info ? info->GetId() : 0;
}

// Counts how often the level-zero altitude must be halved until it is no longer above the given
// one, up to the cap. For 600000 the steps are 2129920, 1064960 and 532480, which gives level 2.
// An altitude of 0 always ends at the cap.
uint32 CMarkerOverlayManager::AltitudeLevel(float altitude, uint32 cap) {
  float f = kLevelZeroAltitude;
  uint32 level = 0;
  while (level < cap && altitude < f) {
    f *= 0.5f;
    ++level;
  }
  return level;
}

TQuadtreeDefinitionPtr CMarkerOverlayManager::CreateQuadtreeDefinition() {
  tq7Api::IMarkerOverlayInfo* info = m_pAPIMarker ? m_pAPIMarker->GetInfo() : nullptr;
  if (!info) return TQuadtreeDefinitionPtr();
  int32 minLevel = info->GetMinLevel(), maxLevel = info->GetMaxLevel();
  // Half a range counts as none: if either end is missing, both are replaced by the single level.
  if (minLevel == -1 || maxLevel == -1) minLevel = maxLevel = info->GetLevel();
  if (minLevel == -1) {
    // The level at which the overlay becomes visible.
    CMapController* controller = Controller();
    // The same level value is the visibility limit in IsVisible, so change both together. Without
    // a controller the threshold is 0, which leads to the deepest level.
    const float threshold = controller ? controller->GetLevelValue(info->GetZoomLevel() + 17) : 0.f;
    minLevel = maxLevel = int32(AltitudeLevel(threshold, kDeepestLevel));
  }
  if (minLevel < 0 || maxLevel < minLevel || maxLevel > int32(kDeepestLevel)) return TQuadtreeDefinitionPtr();
  TQuadtreeDefinitionPtr definition(new TMarkersQTDef());
  if (!definition) return definition;
  // The tile size is given for the deepest level used and doubles with each level left out: two
  // levels short of kDeepestLevel, 1100 x 550 becomes 4400 x 2200. The origin is -180 and -90
  // degrees in map units.
  const int32 shift = int32(kDeepestLevel) - maxLevel;
  if (!definition->Init(u"Marker quadtree", -18000000, -9000000, 1, 1, 1100 << shift, 550 << shift, uint32(maxLevel),
                        uint32(minLevel)))
    return TQuadtreeDefinitionPtr();
  return definition;
}

bool CMarkerOverlayManager::EnsureQuadtree() {
  // The definition doubles as the mark of a finished set-up, so a failure further down must reset
  // it together with the quadtree; the next call then starts again.
  if (m_QuadtreeDefinition) return true;
  m_QuadtreeDefinition = CreateQuadtreeDefinition();
  if (m_QuadtreeDefinition) {
    m_Quadtree = COverlayQuadtreePtr(new COverlayQuadtree());
    // The capacity test keeps a repeated attempt from adding the initial boxes twice.
    if (m_Quadtree && m_Quadtree->Init(m_QuadtreeDefinition, m_Self) &&
        (m_IconBoxPool.GetCapacity() || m_IconBoxPool.Grow(kInitialIconBoxes))) {
      tq7Api::IMarkerOverlayInfo* info = m_pAPIMarker->GetInfo();
      IEngineRenderer* renderer = CStaticData::GetRenderer();
      const double density = renderer ? renderer->GetDensityFactor() : 1.0;
      m_IconWidth = uint32(double(info->GetIconWidth()) * density);
      m_IconHeight = uint32(double(info->GetIconHeight()) * density);
      return true;
    }
  }
  m_Quadtree.reset();
  m_QuadtreeDefinition.reset();
  return false;
}

void CMarkerOverlayManager::Shutdown() {
  // Set before anything is torn down: from here on LoadTileData queues nothing, RequestMissingData
  // starts nothing and a late answer creates no tile.
  m_Stopping = true;
  for (TRequests::iterator it = m_Requests.begin(); it != m_Requests.end(); ++it) {
    // The overlay knows only the started requests; one still waiting is simply deleted.
    if (it->second->m_Started) CancelRequest(it->second);
    delete it->second;
  }
  m_Requests.clear();
  if (m_Quadtree) m_Quadtree->Clear();
  m_Quadtree.reset();
  ReleaseAllTiles();
  // The last reference may be this one: nothing of the manager after it.
  CMarkerOverlayManagerPtr self;
  self.swap(m_Self);
}

void CMarkerOverlayManager::DetachFromScene(bool currentService) {
  CSceneMgr* scene = Scene();
  if (!scene) return;
  if (currentService && m_Quadtree && scene->GetMapOverlays()) scene->GetMapOverlays()->RemoveQuadtree(m_Quadtree);
  // No overlay label and no picked object may outlive the overlay's tiles.
  if (CLabelMgr* labels = scene->GetLabelMgr()) labels->RemoveOverlayLabels();
  if (CInfoToolMgr* tool = scene->GetInfoTool()) tool->DeletePickedObjects();
}

void CMarkerOverlayManager::CollectAreaTiles(IOverlayAlarmQuery& query, IOverlayAlarmContext& context) {
  if (m_Quadtree) m_Quadtree->CollectAreaTiles(query, context);
}

// ---------------------------------------------------------------------------
// The quadtree's questions

bool CMarkerOverlayManager::CollectVisibleTiles(TOverlayTileVector& out, const TQuadtreeView& view,
                                                const IQuadtreeCustomizationPtr&) {
  if (!view.definition || !view.visibility) return false;
  CMapController* controller = Controller();
  const float altitude = controller ? controller->GetAltitude() : 0.f;
  const TQuadtreeDefinition& d = *view.definition;
  // The target level is capped by the definition, and a missing controller counts as altitude 0
  // and so asks for the deepest tiles. The walk then starts from the root tiles at level 0 and
  // stops at the first one that reports failure.
  const uint32 target = AltitudeLevel(altitude, d.m_MaxLevel);
  TQ7_ASSERT_TEXT(target >= d.GetMinLevel(), "maximumQuadtreeLevel >= quadTreeDef->GetMinLevel()");
  for (int32 y = 0; y < d.m_TilesDown; ++y)
    for (int32 x = 0; x < d.m_TilesAcross; ++x)
      if (!COverlayQuadtreeTile::CollectVisibleTiles(*view.visibility, view.definition, *this, out, x, y, 0, target))
        return false;
  return true;
}

bool CMarkerOverlayManager::CollectTilesInArea(TOverlayTileVector& out, const TQuadtreeDefinitionPtr& definition,
                                               const recti& area) {
  if (!definition) return false;
  for (int32 y = 0; y < definition->m_TilesDown; ++y)
    for (int32 x = 0; x < definition->m_TilesAcross; ++x)
      if (!COverlayQuadtreeTile::CollectTilesInArea(out, definition, *this, area, x, y, 0)) return false;
  return true;
}

bool CMarkerOverlayManager::IsVisible() {
  CMapController* controller = Controller();
  TQ7_ASSERT_TEXT(controller, "mapController");
  if (!controller || !m_QuadtreeDefinition) return false;
  tq7Api::IMarkerOverlayInfo* info = m_pAPIMarker ? m_pAPIMarker->GetInfo() : nullptr;
  if (!info) return false;
  const float altitude = controller->GetAltitude();
  if (altitude > controller->GetLevelValue(info->GetZoomLevel() + 17)) return false;
  // Being below the altitude limit is not enough: at 600000 the level is 2, so a definition whose
  // smallest level is 3 is not shown yet.
  return AltitudeLevel(altitude, m_QuadtreeDefinition->m_MaxLevel) >= m_QuadtreeDefinition->m_MinLevel;
}

COverlayQuadtreeTilePtr CMarkerOverlayManager::CreateTile(const TQuadtreeDefinition& definition, int32 x, int32 y,
                                                          uint32 level) {
  return COverlayQuadtreeTilePtr(new COverlayMarkerTile(definition, x, y, level));
}

// The cache is asked first, so that callers share one tile object per id as long as it is cached.
COverlayQuadtreeTilePtr CMarkerOverlayManager::GetTile(const TQuadtreeDefinitionPtr& definition, int32 x, int32 y,
                                                       uint32 level) {
  if (!definition) return COverlayQuadtreeTilePtr();
  const uint32 id = definition->GetTileId(x, y, level);
  COverlayQuadtreeTilePtr tile = m_TilesCache.Lookup(id);
  if (tile) return tile;
  tile = CreateTile(*definition, x, y, level);
  if (!tile) return tile;
  // With every cached tile in use the new one lives uncached.
  if (!m_TilesCache.Insert(tile)) m_TilesCache.ClearFull();
  return tile;
}

COverlayQuadtreeTilePtr CMarkerOverlayManager::GetTileById(uint32 id) {
  if (!m_QuadtreeDefinition) return COverlayQuadtreeTilePtr();
  int32 x, y;
  uint32 level;
  m_QuadtreeDefinition->DecodeTileId(id, x, y, level);
  return GetTile(m_QuadtreeDefinition, x, y, level);
}

IOverlayIconPtr CMarkerOverlayManager::CreateMarkerIcon(tq7Api::IMarker* marker) {
  if (!marker) return IOverlayIconPtr();
  return IOverlayIconPtr(new CMarkerOverlayIcon(marker, m_Self));
}

// Has two modes. With m_LoadingMarkers set by OnTileMarkers it turns those markers into icons and
// reports the tile as loaded; otherwise it queues a request, at most one per tile, and returns
// false because the data comes later.
bool CMarkerOverlayManager::LoadTileData(TOverlayItemList&, TOverlayIconList& icons, COverlayQuadtreeTile* tile) {
  if (m_LoadingMarkers) {
    for (int i = 0; i < m_LoadingMarkers->Count(); ++i) {
      tq7Api::IMarker** marker = m_LoadingMarkers->GetAt(i);
      if (!marker || !*marker) continue;
      IOverlayIconPtr icon = CreateMarkerIcon(*marker);
      // The icon holds the marker now (also when it could not be kept).
      *marker = nullptr;
      if (icon) icons.push_back(icon);
    }
    return true;
  }
  if (!tile || m_Stopping) return false;
  CSceneMgr* scene = Scene();
  // Nothing is queued while the map is animating; the tile stays without data until it is loaded
  // again.
  if (scene && scene->IsMapAnimating()) return false;
  if (m_Requests.find(tile->m_Id) != m_Requests.end()) return false;
  TReqTile* request = new TReqTile(this, tile->m_Id, m_RequestCounter++);
  if (!request) return false;
  if (!m_Requests.insert(tile->m_Id, request).second) delete request;
  return false;
}

void CMarkerOverlayManager::RequestMissingData() {
  if (m_Stopping) return;
  for (TRequests::iterator it = m_Requests.begin(); it != m_Requests.end(); ++it) {
    TReqTile* request = it->second;
    if (request->m_Started) continue;
    // Marked as started, and the id copied, before the overlay is called: it may answer inside
    // RequestTile, and the request would then already be deleted on return.
    request->m_Started = true;
    const uint32 id = request->m_TileId;
    if (RequestTile(request, &request->m_Expiration) != 0) {
      // Retried at the next call; the later ones wait behind it.
      TRequests::iterator again = m_Requests.find(id);
      if (again != m_Requests.end()) again->second->m_Started = false;
      return;
    }
    // An answer given at once removed the request: start over.
    it = m_Requests.find(id);
    if (it == m_Requests.end()) {
      RequestMissingData();
      return;
    }
  }
}

int CMarkerOverlayManager::RequestTile(TReqTile* request, tq7PTime* expiration) {
  TQ7_ASSERT_TEXT(request != nullptr, "tile != NULL");
  if (!request || !m_pAPIMarker || !m_QuadtreeDefinition) return -1;
  int32 x, y;
  uint32 level;
  m_QuadtreeDefinition->DecodeTileId(request->m_TileId, x, y, level);
  recti r;
  m_QuadtreeDefinition->GetTileRect(x, y, level, r);
  TQ7_ASSERT_TEXT(expiration != nullptr, "expirationTimestamp != NULL");
  // The expiry must be written before GetMarkers, since an answer given inside that call already
  // copies it to the tile.
  if (expiration) {
    expiration->SetNowUTC();
    expiration->SetValue(expiration->GetValue() + kExpiryMicros);
  }
  // Map units go back to degrees here, the reverse of ToMapUnits: 1340495 becomes 13.40495. The
  // result 0 means that the overlay took the request.
  return m_pAPIMarker->GetMarkers(request->m_Markers, int32(kMaxMarkers), r.left / 100000.0, r.right / 100000.0,
                                  r.top / 100000.0, r.bottom / 100000.0, request);
}

int CMarkerOverlayManager::CancelRequest(TReqTile* request) {
  return m_pAPIMarker && request ? m_pAPIMarker->CancelGetMarkers(request) : -1;
}

void CMarkerOverlayManager::DropRequest(uint32 tileId) {
  TRequests::iterator it = m_Requests.find(tileId);
  if (it == m_Requests.end()) return;
  TReqTile* request = it->second;
  m_Requests.erase(it);
  delete request;
}

void CMarkerOverlayManager::OnTileMarkers(TReqTile* request, int status) {
  const uint32 id = request->m_TileId;
  // Status -39 passes only when m_AcceptPartialReply is set. Any other failure drops the request,
  // so a later load of the tile can queue a new one.
  if (status != 0 && !(status == -39 && m_AcceptPartialReply)) {
    DropRequest(id);
    return;
  }
  // A complete answer replaces the icons of a loaded tile, which must be cleared or EnsureLoaded
  // would keep them. With -39 the loaded tile keeps its icons and the new markers are released
  // below.
  if (status == 0) {
    COverlayQuadtreeTilePtr cached = m_TilesCache.Lookup(id);
    if (cached && cached->m_Loaded) {
      if (cached->m_VisibleRefs) Redraw();
      cached->Clear(true);
    }
  }
  COverlayQuadtreeTilePtr tile = m_Stopping ? COverlayQuadtreeTilePtr() : GetTileById(id);
  if (tile) {
    static_cast<COverlayMarkerTile*>(tile.get())->m_ExpirationTime = request->m_Expiration;
    // EnsureLoaded reaches LoadTileData, which reads the markers through this pointer. It is reset
    // right after, because it points into a request that is about to be deleted.
    m_LoadingMarkers = &request->m_Markers;
    COverlayQuadtreeTile::EnsureLoaded(tile, m_Self);
    m_LoadingMarkers = nullptr;
  }
  // Markers not taken by icons (a loaded tile keeps its icons) go back to
  // the overlay.
  for (int i = 0; i < request->m_Markers.Count(); ++i) {
    tq7Api::IMarker** marker = request->m_Markers.GetAt(i);
    if (marker && *marker) (*marker)->Release();
  }
  // The markers were just released or taken by icons; left in the list, they would be released a
  // second time by the request's destructor.
  request->m_Markers.Clear();
  DropRequest(id);
  if (tile) Redraw();
}

void CMarkerOverlayManager::ReleaseTile(const COverlayQuadtreeTilePtr& tile, bool discard) {
  if (!tile) return;
  TRequests::iterator it = m_Requests.find(tile->m_Id);
  if (it != m_Requests.end()) {
    if (it->second->m_Started) CancelRequest(it->second);
    DropRequest(tile->m_Id);
  }
  if (!discard) {
    // Without discard the tile is cleared but keeps its place in the cache.
    if (tile->m_Loaded) tile->Clear(false);
    return;
  }
  tile->Clear(true);
  // A tile made while the cache was full lives outside it, so the entry is erased only if it is
  // this very tile.
  if (m_TilesCache.Lookup(tile->m_Id) == tile) m_TilesCache.Erase(tile->m_Id);
}

void CMarkerOverlayManager::ReleaseAllTiles() {
  // Others may still hold a tile, so each one is cleared before the cache lets go of it; dropping
  // the pointers alone would leave its icons alive.
  m_TilesCache.ForEach([](COverlayQuadtreeTilePtr& tile) {
    if (tile) tile->Clear(true);
  });
  m_TilesCache.Clear();
}

void CMarkerOverlayManager::BeginIconsPass() {
  // Must run before the icons of a pass are placed, or groups drawn in the last pass would stay
  // blocked.
  if (m_GroupIcons) m_DrawnGroups.clear();
}

bool CMarkerOverlayManager::MarkGroupDrawn(uint32 group) {
  if (!m_GroupIcons) return true;
  return m_DrawnGroups.insert(group).second;
}

bool CMarkerOverlayManager::IsOnline() {
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  CSceneMgr* scene = Scene();
  return engine && scene && engine->IsOffboardConnected() &&
         scene->GetOnlineDataStorage().GetState() == COnlineDataStorage::kReadWrite;
}

bool CMarkerOverlayManager::DrawMarkerImage(tq7Api::IMarker* marker, tq7POffscreen& image, uint32 width,
                                            uint32 height) {
  tq7Api::IMarkerIcon* icon = marker ? marker->GetIcon() : nullptr;
  if (!icon) return false;
  const tq7Api::IMarker::TSize* size = marker->GetIconSize();
  // Each side falls back on its own to the overlay's default size. A size passed in overrides
  // both, but only when neither side is zero.
  int32 w = size && size->width > 0 ? int32(size->width) : int32(m_IconWidth);
  int32 h = size && size->height > 0 ? int32(size->height) : int32(m_IconHeight);
  if (width && height) w = int32(width), h = int32(height);
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
  // The bitmap is a work surface shared by all markers of the overlay and is made anew only when
  // the size changes.
  if (m_Bitmap.GetWidth() != w || m_Bitmap.GetHeight() != h || !m_Bitmap.HasBits()) {
    m_Bitmap.Destroy();
    if (!m_Bitmap.Create(w, h, 32, tq7POffscreen::clrTypeRGB, 4)) return false;
  }
  const int status = icon->Draw(m_Bitmap);
  // Drawing may have locked the bitmap through GetBits, so it is unlocked before the status is
  // looked at, on failure too.
  m_Bitmap.Unlock();
  if (status != 0) return false;
  image.Destroy();
  // The icon gets a copy of its own, because the next marker draws over the shared bitmap.
  return image.Duplicate(m_Bitmap, nullptr, true, tq7POffscreen::clrTypeRGB, 4);
}

bool CMarkerOverlayManager::AddPickedIcon(IOverlaySelection* selection, const IOverlayIconPtr& icon, bool primary) {
  const CMarkerOverlayIcon* marker = dynamic_cast<const CMarkerOverlayIcon*>(icon.get());
  if (!selection || !marker) return false;
  const CMarkerOverlayWrapper picked(icon.StaticCast<CMarkerOverlayIcon>());
  return selection->AddMarker(picked, primary);
}

// The result points at a member that each call rewrites, so it is valid only as long as the
// manager.
const uint32* CMarkerOverlayManager::GetLabelStyle() {
  m_LabelStyle[0] = GetOverlayId() == kPoiOverlayId ? kPoiLabelStyle : kLabelStyle;
  m_LabelStyle[1] = 0;
  return m_LabelStyle;
}

void CMarkerOverlayManager::RefreshOverlay() {
  if (m_Quadtree) m_Quadtree->Clear();
  Redraw();
}
