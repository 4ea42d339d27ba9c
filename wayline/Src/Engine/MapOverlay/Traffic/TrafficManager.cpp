/*
 * Runs the live traffic of one map: it lays a quadtree of traffic tiles over the map's own tiles,
 * keeps downloaded records in a tile store and answers both drawing and route calculation. For
 * drawing, CollectVisibleTiles turns the visible map nodes into tiles that GetTile takes from a
 * cache or makes. For routing, GetLinkTraffic finds the record that covers a link's tile, has it
 * read from the store on first use and then looks the link up. Downloader callbacks feed the store
 * and queue a status per tile. m_lock guards the state these threads share. Managers are made by
 * Create and given up through Destroy.
 */
#include "Engine/MapOverlay/Traffic/TrafficManager.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/MapOverlay/Traffic/UserRoadblocks.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/MapOverlay/OverlaySelection.h"
#include "Engine/MapOverlay/Traffic/TrafficDetailsDownloader.h"
#include "Engine/MapOverlay/Traffic/TrafficIcon.h"
#include "Engine/MapOverlay/OverlayQuadtreesManager.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Engine/Utils/OnlineDataStorage.h"
#include "Engine/MapRes/MapFormat.h"
#include "Platform/Logger.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/Thread.h"
#include "SearchSys/src/TMC/OpenLR_ClientTraffic.h"
#include "SearchSys/src/TMC/TrafficMapData.h"
#include "Platform/Startup/StaticData.h"

namespace {

// The process-wide translations database: made by the first manager, freed
// when the last one goes.
std::mutex g_translationsLock;
std::shared_ptr<CTrafficManager::TTranslations> g_translations;

}  // namespace

// The caller gets a reference of its own. While it is held, Destroy sees a use count above 1 and
// leaves the database in place.
std::shared_ptr<CTrafficManager::TTranslations> CTrafficManager::GetSharedTranslations() {
  std::lock_guard<std::mutex> g(g_translationsLock);
  return g_translations;
}

namespace {
// Source of m_serial, by which saved view states tell managers apart. A number serves better than
// the address, which a later manager may be given again.
std::atomic<uint32> g_managerSerial{0};
}  // namespace

// Sets up members only: the grid, the store's file, the quadtree and the timer come from Init. The
// store is given the manager's own lock.
CTrafficManager::CTrafficManager(CSceneMgr* scene)
    : m_tilesCache(kCacheTiles, 0.5f, TOverlayTilesCache::eTrafficRule),
      m_pScene(scene),
      m_store(this, &m_lock),
      m_downloader(scene ? scene->GetTrafficServices() : nullptr) {
  m_language.language = TLanguageCode::Letters("eng");
  // When the 32-bit counter wraps round to 0, the loop takes the next number, so 0 is not used as
  // a serial.
  do m_serial = ++g_managerSerial; while (m_serial == 0);
}

// The order matters. The timer and the queued calls run methods of this object, so they are
// stopped first. The downloader's callbacks write into m_store and m_translations, so it is
// cancelled before either of those is closed or released.
CTrafficManager::~CTrafficManager() {
  m_timer.Stop();
  m_timer.ClearCallback();
  tq7PEmulTimer::CancelCalls(this);
  m_downloader.CancelAll();
  if (m_pClient) m_pClient->Release();
  m_pClient = nullptr;
  m_store.Close();
  m_translations.reset();
  m_tilesCache.Clear();
}

// The manager owns itself through m_self, so the returned plain pointer stays valid until Destroy
// is called. Null means that Init refused the map or could not set something up.
CTrafficManager* CTrafficManager::Create(CQTMapMgr* map, CSceneMgr* scene) {
  if (!scene) scene = CStaticData::GetSceneMgr();
  // The events this manager fills read their ends' places from the maps.
  CTrafficDetailsDownloader::InstallEventLocations();
  CTrafficManager* raw = new CTrafficManager(scene);
  if (!raw) return nullptr;
  std::shared_ptr<CTrafficManager> self(raw);
  // Must be set before Init, which hands m_self to the quadtree as its customization.
  raw->m_self = self;
  if (!raw->Init(map, scene)) {
    // The quadtree was given a reference to the manager, so both are dropped here; otherwise the
    // manager could be kept alive by its own member.
    raw->m_quadtree.reset();
    raw->m_self.reset();
    return nullptr;  // the last reference goes with self
  }
  // Done only after Init has succeeded, so the scene's overlays are not given a half-built
  // quadtree.
  raw->AttachQuadtree();
  return raw;
}

void CTrafficManager::Destroy(CTrafficManager* manager) {
  if (!manager) return;
  // Holds the manager alive while its own m_self is reset. Without it that reset could destroy the
  // object whose member is being changed. If others still hold references, the destructor runs
  // when the last of them goes.
  std::shared_ptr<CTrafficManager> keep = manager->m_self;
  manager->DetachQuadtree();
  manager->m_quadtree.reset();
  manager->m_self.reset();
  keep.reset();  // the manager goes with its last reference
  std::lock_guard<std::mutex> g(g_translationsLock);
  // Comes after the manager's release, since its destructor gives up m_translations. A count of 1
  // then means that only the global pointer is left, and the database can go.
  if (g_translations && g_translations.use_count() == 1) g_translations.reset();
}

// Sets everything up in the order the parts depend on each other. It may return false halfway,
// with some members already filled; Create then discards the whole manager.
bool CTrafficManager::Init(CQTMapMgr* map, CSceneMgr* scene) {
  if (!map || !map->GetMapRect()) return false;
  // 1. The map's grid.
  const recti& r = *map->GetMapRect();
  // The rectangle's sides are sorted first, so a map whose top is larger than its bottom gives the
  // same grid.
  const int32 minX = std::min(r.left, r.right), maxX = std::max(r.left, r.right);
  const int32 minY = std::min(r.top, r.bottom), maxY = std::max(r.top, r.bottom);
  const uint32 depth = map->GetDepth();
  const int32 across = int32(map->GetColumns()), down = int32(map->GetRows());
  if (across <= 0 || down <= 0 || depth > 12) return false;
  // 3. The traffic tiles coincide with the map's tiles.
  m_definition = MakeOverlayPtr<TQuadtreeDefinition>();
  if (!m_definition) return false;
  const tq7PWString name("Traffic quadtree");
  // The size of a tile at the deepest level, as each level halves the tiles of the one above. A
  // span of 1638400 with depth 4 and 10 columns gives 1638400 / 16 / 10 = 10240. Both divisions
  // drop their remainder.
  const int32 width = ((maxX - minX) / (1 << depth)) / across;
  const int32 height = ((maxY - minY) / (1 << depth)) / down;
  if (!m_definition->Init(name.GetString(), minX, minY, across, down, width, height, depth, 0)) return false;
  // 4. The map, its id and file number.
  m_pMap = map;
  m_mapId = map->GetMapId();
  CInstalledMapsList* installed = scene ? scene->GetInstalledMaps() : nullptr;
  const int32 file = installed ? installed->GetMaxFileNumber(m_mapId, true) : 0;
  // A missing list or a negative answer both become file number 0.
  m_fileNumber = file > 0 ? uint32(file) : 0;
  // 5. The map's countries, ascending.
  tq7std::vector<uint8> countries;
  if (!installed || !installed->GetMapCountries(m_mapId, countries)) {
    // A map the list does not name: the countries its own information lists
    // (what the list takes from it when it finds the map).
    countries.clear();
    if (CTQ7MapInfo* info = map->GetMapDB().GetMapInfo())
      for (uint32 i = 0; i < info->GetCountryCount(); ++i) countries.push_back(uint8(info->GetCountry(i) & 0xFF));
  }
  std::sort(countries.begin(), countries.end());
  // 6. The tile store in the online data folder.
  const wchar* folder = scene ? scene->GetMapScene().GetOnlineDataFolder().GetString() : nullptr;
  // File and countries are set before OpenTileStore, because opening already runs the header
  // callbacks.
  m_store.SetFile(folder, int32(m_mapId), int32(m_fileNumber));
  m_store.SetCountries(countries);
  OpenTileStore(false);
  // The road network's answers for the links the traffic names.
  m_pClient = COpenLR_ClientTraffic::Create(map, nullptr);
  // 7. The quadtree with the manager as its customization.
  m_quadtree = MakeOverlayPtr<COverlayQuadtree>();
  if (!m_quadtree || !m_quadtree->Init(m_definition, m_self)) return false;
  // 8. The tile cache was sized at construction.
  if (m_tilesCache.EntryCount() == 0) return false;
  // 11. Active.
  m_active.store(true);
  // 12. The shared translations database.
  {
    std::lock_guard<std::mutex> g(g_translationsLock);
    // Checked and made under the global lock, so two managers starting together end up with the
    // same database.
    if (!g_translations) g_translations.reset(new TTranslations());
    m_translations = g_translations;
  }
  if (!m_translations) return false;
  m_translations->SetFolder(folder);
  m_translations->SetCleanUp(&CTrafficManager::CleanUpLater, this);
  OpenTranslations();
  // 13. The manager's own timer.
  m_timer.SetCallback(tq7std::procedure<void>(this, &CTrafficManager::TimerEvent));
  // Started last, so that a TimerEvent finds the store, the quadtree and the translations in
  // place. Any result other than 1 makes Init fail.
  return m_timer.Start(kTimerMs, 0, 0) == 1;
}

void CTrafficManager::AttachQuadtree() {
  COverlayQuadtreesManager* overlays = m_pScene ? m_pScene->GetMapOverlays() : nullptr;
  if (!overlays || !m_quadtree || m_attached) return;
  // Remembers whether the overlays took the quadtree: a second call then does nothing, and
  // DetachQuadtree removes only what was added.
  m_attached = overlays->AddQuadtree(m_quadtree);
}

void CTrafficManager::DetachQuadtree() {
  COverlayQuadtreesManager* overlays = m_pScene ? m_pScene->GetMapOverlays() : nullptr;
  if (!overlays || !m_quadtree || !m_attached) return;
  overlays->RemoveQuadtree(m_quadtree);
  m_attached = false;
}

// Forgets the missing tiles together with the quadtree's content, under one lock. Emptying
// m_tilesCache is left to ClearCachedTiles.
void CTrafficManager::ResetTiles() {
  tq7PAutoLock lock(m_lock);
  m_missing.clear();
  if (m_quadtree) m_quadtree->Clear();
}

void CTrafficManager::ReloadOverviewTiles() {
  tq7PAutoLock lock(m_lock);
  const uint32 detailed = m_definition ? m_definition->m_MaxLevel : 0;
  m_tilesCache.ForEach([detailed](COverlayQuadtreeTilePtr& tile) {
    // Tiles are emptied in place and stay in the cache, so pointers held elsewhere remain valid.
    // With m_MaxLevel 4, levels 0 to 3 are cleared and level 4 keeps its traffic.
    if (tile && uint32(tile->m_Level) != detailed) tile->Clear(true);
  });
}

// Looks at the visible tiles only and returns how many it cleared. A redraw is requested even when
// that is 0, but not when there is no quadtree.
uint32 CTrafficManager::ResetRoadblockTiles() {
  tq7PAutoLock lock(m_lock);
  if (!m_quadtree) return 0;
  uint32 cleared = 0;
  const TOverlayTileVector& shown = m_quadtree->GetVisibleTiles();
  for (uint32 i = 0; i < shown.size(); ++i) {
    COverlayQuadtreeTile* tile = shown[i].get();
    // A stamp of 0 marks a tile that has no user roadblocks drawn into it, so it can stay as it
    // is.
    if (!tile || AsTrafficTile(tile)->m_UserRoadblocksStamp == 0) continue;
    tile->Clear(true);
    ++cleared;
  }
  if (m_pScene) m_pScene->SetRedrawFlags(3);
  return cleared;
}

// Saving and restoring pay off only from two map services on, when several views take turns with
// the one quadtree. With a single view its culling simply stays where it is.
bool CTrafficManager::KeepsViewStates() const {
  CJSRServer* server = m_pScene ? m_pScene->GetJSRServer() : nullptr;
  return m_quadtree && server && server->GetMapServiceCount() >= 2;
}

// With copy the quadtree keeps its culling and the snapshot gets a duplicate, which can fail.
// Without it the two change places, so the quadtree continues with whatever the snapshot held.
// True is also returned when there is nothing to keep.
bool CTrafficManager::SaveViewState(TOverlayCullingSlot& snapshot, bool copy) {
  if (!KeepsViewStates()) return true;
  // A snapshot filled by another manager belongs to that manager's quadtree, so its content is
  // dropped before this one uses it.
  if (snapshot.owner != m_serial) snapshot.Drop();
  snapshot.owner = m_serial;
  if (copy) return m_quadtree->CopyCulling(snapshot);
  m_quadtree->SwapCulling(snapshot);
  return true;
}

// Counterpart of SaveViewState: the saved culling goes back into the quadtree, and the snapshot
// receives what the quadtree held until now.
void CTrafficManager::RestoreViewState(TOverlayCullingSlot& snapshot) {
  if (!KeepsViewStates()) return;
  if (snapshot.owner != m_serial) snapshot.Drop();
  snapshot.owner = m_serial;
  m_quadtree->SwapCulling(snapshot);
}

const tq7PAString& CTrafficManager::GetTranslation(uint32 code) {
  return m_translations ? m_translations->GetText(code) : TTranslations::NotAvailable();
}

void CTrafficManager::OpenTranslations() {
  // The texts of the user's current language: asked anew at every request.
  if (m_pScene) {
    TLanguageCode language;
    m_pScene->GetInterfaceLanguage(language);
    // An empty answer keeps the language used last, at first the "eng" set by the constructor.
    if (language.language) m_language = language;
  }
  if (m_translations) m_translations->Open(m_mapId, m_language, &m_downloader, this, m_downloader.IsAvailable());
}

void CTrafficManager::ClearRoutingData() {
  tq7PAutoLock lock(m_lock);
  Clear();
}

void CTrafficManager::SetRoutingArea(const vec2i& reference) {
  {
    // The point and its flag change together, as GetRoutingArea reads them together. The block
    // ends before the overload below is called, so this lock is not held across that call.
    tq7PAutoLock lock(m_lock);
    m_routingReference = reference;
    m_hasRoutingArea = true;
  }
  // Route calculation reads the traffic of the squares around the point.
  SetRoutingArea(reference.x, reference.y, true);
}

bool CTrafficManager::GetRoutingArea(vec2i& reference) const {
  tq7PAutoLock lock(m_lock);
  if (!m_hasRoutingArea) return false;
  reference = m_routingReference;
  return true;
}

bool CTrafficManager::GetRoutingTrafficBlock(const vec2i&, recti&, recti&, const uint8*&, uint32&,
                                             tq7PAString&) const {
  return false;
}

uint32 CTrafficManager::GetPendingStatusCount() {
  tq7PAutoLock lock(m_lock);
  return m_statusQueue.size();
}

// ---------------------------------------------------------------------------
// Tiles

COverlayQuadtreeTilePtr CTrafficManager::GetTile(const TQuadtreeDefinitionPtr& definition, int32 x, int32 y,
                                                 uint32 level) {
  if (!definition) return COverlayQuadtreeTilePtr();
  // The tile's id is the cache key, so repeated requests for the same place share one tile object
  // while it is cached.
  const uint32 key = definition->GetTileId(x, y, level);
  COverlayQuadtreeTilePtr tile = m_tilesCache.Lookup(key);
  if (tile) return tile;
  tile = CreateTile(*definition, x, y, level);
  if (!tile) return tile;
  if (!m_tilesCache.Insert(tile)) {
    // A tile that the cache cannot take is not handed out either. It goes with its last reference,
    // and CollectVisibleTiles passes the null on as a failure.
    m_tilesCache.ClearFull();
    TQ7_LOG(TQ7_LOG_ERROR, "false");
    return COverlayQuadtreeTilePtr();
  }
  return tile;
}

bool CTrafficManager::CollectVisibleTiles(TOverlayTileVector& out, const TQuadtreeView& view,
                                          const IQuadtreeCustomizationPtr&) {
  // Without a map nothing is visible, which counts as success with no tiles.
  if (!m_pMap) return true;
  const CQTMap::TQTNodeVector& nodes = m_pMap->GetVisibleTiles();
  for (uint32 i = 0; i < nodes.size(); ++i) {
    CQTreeNode* node = nodes[i];
    // Traffic shows on the map tiles whose roads are loaded and that are visible.
    if (!node || !node->GetRoads() || !(node->GetStatus() & kTS_Visible)) continue;
    int32 x, y;
    uint32 level;
    // A map node's id can be decoded with the traffic definition because Init made both grids
    // coincide.
    view.definition->DecodeTileId(node->GetTileId(), x, y, level);
    COverlayQuadtreeTilePtr tile = GetTile(view.definition, x, y, level);
    if (!tile) return false;
    ++tile->m_VisibleRefs;
    out.push_back(tile);
    if (out.failed()) {
      out.clear_failed();
      return false;
    }
  }
  return true;
}

// Only the content is dropped. The object may still be in the cache, where GetTile finds it again.
void CTrafficManager::ReleaseTile(const COverlayQuadtreeTilePtr& tile, bool) {
  if (tile) tile->Clear(true);
}

bool CTrafficManager::IsVisible() {
  if (!m_pScene || !m_pScene->IsTrafficDisplayed()) return false;
  // The current map view shows its traffic layer (the user's traffic switch).
  CMapService* view = m_pScene->GetCurrentMapService();
  return view && view->Preferences().GetTrafficSwitch();
}

uint32 CTrafficManager::GetPickRadius() {
  IEngineRenderer* renderer = CStaticData::GetRenderer();
  const double scale = renderer ? renderer->GetDensityFactor() : 1.0;
  // The fraction is cut off: a density factor of 1.5 gives 4.5 and so a radius of 4. Without a
  // renderer the radius is 3.
  return uint32(3.0 * scale);
}

bool CTrafficManager::AddPickedIcon(IOverlaySelection* selection, const IOverlayIconPtr& picked, bool primary) {
  // The cast is not checked at run time, so picked must be an icon made by the traffic overlay.
  const CTrafficIcon* icon = static_cast<const CTrafficIcon*>(picked.get());
  tq7ApiImpl::CTrafficEventImpl* e = selection && icon ? selection->NewTrafficEvent(primary) : nullptr;
  if (!e) return false;
  e->SetCategory(int32(icon->m_EventType & 0xFF));
  e->SetCode(int32(icon->m_EventCode));
  tq7PWString text;
  text.AssignUTF8(static_cast<const char*>(GetTranslation(icon->m_EventCode)));
  e->SetDescription(text);
  e->m_ValueA = icon->m_ValueA;
  e->m_ValueB = icon->m_ValueB;
  e->m_EventId = icon->m_EventId;
  e->SetPoint(vec2i(icon->m_X, icon->m_Y));
  e->SetIconId(GetTrafficIconId(icon->m_EventType, icon->m_EventCode));
  e->m_SpeedClass = icon->m_SpeedClass;
  // A user roadblock has no details page.
  if (icon->m_EventType != CTrafficIcon::kUserRoadblockType) FormatFullDetailsURL(e->m_DetailsUrl, icon->m_EventId);
  else e->m_DetailsUrl.Empty();
  icon->GetCameraPosition(e->m_Anchor.x, e->m_Anchor.y);
  // Where it lies, for its details (the ends' streets and addresses).
  const tq7ApiImpl::TCoordinates start(icon->m_StartPoint.y / 100000.0, icon->m_StartPoint.x / 100000.0);
  const tq7ApiImpl::TCoordinates end(icon->m_EndPoint.y / 100000.0, icon->m_EndPoint.x / 100000.0);
  tq7ApiImpl::CTrafficEventImpl::TLocation first, last;
  first.element = icon->m_StartLink.linkId;
  first.tile = icon->m_StartLink.tileId;
  last.element = icon->m_EndLink.linkId;
  last.tile = icon->m_EndLink.tileId;
  e->SetStretch(m_mapId, start, first, end, last);
  // The area that shows a picked icon is its point's.
  e->SetExtent((int64(icon->m_X) - 100) / 100000.0, (int64(icon->m_X) + 100) / 100000.0,
               (int64(icon->m_Y) + 100) / 100000.0, (int64(icon->m_Y) - 100) / 100000.0);
  return true;
}

COverlayQuadtreeTilePtr CTrafficManager::CreateTile(const TQuadtreeDefinition& definition, int32 x, int32 y,
                                                    uint32 level) {
  return COverlayQuadtreeTilePtr(new COverlayTrafficTile(definition, x, y, level));
}

void CTrafficManager::SetStoreHeaderCallbacks() {
  m_store.SetHeaderCallbacks(CStreamsCache::TCallback(this, &CTrafficManager::CheckStoreHeader),
                             CStreamsCache::TCallback(this, &CTrafficManager::WriteStoreHeader));
}

// The header callbacks must be in place before Open, which may find a service address in the
// store's header.
bool CTrafficManager::OpenTileStore(bool discard) {
  SetStoreHeaderCallbacks();
  // Lowered first, so that only an address found during this open is passed on to the downloader,
  // and only after Open has returned.
  m_hasStoredBaseUrl = false;
  const bool opened = m_store.Open(discard);
  if (m_hasStoredBaseUrl) {
    m_hasStoredBaseUrl = false;
    m_downloader.SetBaseUrl(m_storedBaseUrl.GetString());
  }
  return opened;
}

void CTrafficManager::ClearCachedTiles() {
  tq7PAutoLock lock(m_lock);
  m_tilesCache.Clear();
}

void CTrafficManager::CleanUpLater(void* manager) { static_cast<CTrafficManager*>(manager)->CleanUpStorage(); }

void CTrafficManager::CleanUpStorage() {
  // Deferred rather than run at once, because the request comes from inside the translations
  // database. The destructor cancels a call that is still waiting.
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(this, &CTrafficManager::RunCleanUp));
}

void CTrafficManager::RunCleanUp() {
  if (m_pScene) m_pScene->GetOnlineDataStorage().CleanUp();
}

// ---------------------------------------------------------------------------
// Timer


// ---------------------------------------------------------------------------
// Downloader callbacks (the HTTP worker's thread)

void CTrafficManager::ReceiveTranslationsComplete(int32 result, size_t) {
  // 0 means success; the texts themselves arrive through ReceiveTranslationData, so there is
  // nothing left to do.
  if (result == 0) return;
  // Logged before the request is cleared: whoever sees it cleared finds the
  // error already reported.
  TQ7_LOG(TQ7_LOG_ERROR, "Error receiving traffic translations: %d", result);
  if (m_translations) m_translations->ClearPending();
}

void CTrafficManager::ReceiveSpeedFactors(const float* factors, uint32 count, float threshold) {
  tq7PAutoLock lock(m_lock);
  SetSpeedFactors(factors, count, threshold);
}

// Stores the record and queues its outcome under a single lock, so a reader of the queue finds the
// store already up to date. A status is queued even when storing failed.
bool CTrafficManager::ReceiveTileData(uint32 tileKey, const uint8* data, uint32 size, bool eventsChanged,
                                      bool flowsChanged, bool hasEvents, bool hasFlows, uint32 eventsLength,
                                      const tq7PTime* expiry) {
  tq7PAutoLock lock(m_lock);
  bool changed = false;
  const bool ok = m_store.ReceiveTileData(tileKey, data, size, eventsChanged, flowsChanged, hasEvents, hasFlows,
                                          eventsLength, expiry, &changed);
  TTileStatus status{tileKey, uint8(changed ? 1 : 0), expiry ? *expiry : tq7PTime()};
  // A status that finds no memory is dropped and the failure mark lowered, so that later ones can
  // still be queued. The result remains the store's.
  if (!m_statusQueue.push_back(status)) m_statusQueue.clear_failed();
  return ok;
}

bool CTrafficManager::ReceiveTranslationData(const TLanguageCode* language, const uint8* data, uint32 size) {
  return m_translations && m_translations->Store(language, data, size);
}

// Traffic stays inactive until URLChanged raises the flag again.
void CTrafficManager::ServiceUnavailable() { m_active.store(false); }

void CTrafficManager::URLChanged() {
  m_store.URLChanged();
  m_active.store(true);
}

// ---------------------------------------------------------------------------
// Route calculation (the routing worker's thread)

int32 CTrafficManager::WaitForDownload(int32 timeoutMs) { return WaitForRoutingData(timeoutMs); }

// Returns 0 once no routing request is pending and -29 on timeout; a timeout below 1 gives -29
// straight away. Waiting goes in whole steps of 100 ms: 250 leads to three sleeps, about 300 ms,
// with the request looked at before the first and after the first two.
int32 CTrafficManager::WaitForRoutingData(int32 t) {
  if (t < 1) return -29;
  if (m_routingRequest.load() == 0) return 0;
  for (;;) {
    // the lock is not held: the timer and the downloader end the request
    tq7PThread::Sleep(100);
    if (t <= 100) return -29;
    if (m_routingRequest.load() == 0) return 0;
    t -= 100;
  }
}

void CTrafficManager::SetRoutingAreaRanges(bool group1, const recti& detailed, const recti& upper,
                                           const recti& roadblocks) {
  tq7PAutoLock lock(m_lock);
  // Two independent sets of ranges are kept, chosen by group1. Each holds column and row ranges
  // for detailed tiles, upper tiles and roadblock squares, in the order that GetLinkTraffic
  // indexes them.
  TRoutingArea& a = m_routingArea[group1 ? 1 : 0];
  a.range[0] = detailed;
  a.range[1] = upper;
  a.range[2] = roadblocks;
}

CTrafficManager::TRoutingArea CTrafficManager::GetRoutingAreaRanges(bool group1) {
  tq7PAutoLock lock(m_lock);
  return m_routingArea[group1 ? 1 : 0];
}

namespace {

// The right and bottom edges lie outside, so a range with left equal to right holds nothing.
// Widening to int64 keeps a column above the int32 range from turning negative.
bool InRange(const recti& r, uint32 column, uint32 row) {
  return int64(column) >= r.left && int64(column) < r.right && int64(row) >= r.top && int64(row) < r.bottom;
}

}  // namespace

// Reads one record into the routing tables and notes the outcome in m_loaded. Failure is noted
// too, so a missing or outdated record is not read again for each link. The caller holds m_lock.
bool CTrafficManager::LoadRoutingRecord(ERecordKind kind, uint32 recordKey, uint32 setKey, uint32 tileKey) {
  tq7PBinMem record;
  bool found = false;
  tq7PTime expiry, now;
  bool use = m_store.ReadTileRecord(record, recordKey, found, &expiry) && found && record.GetSize() > 0;
  if (use) {
    // Expiry times are local; a record serves a while past its expiry.
    now.SetNowLocal();
    // While the service can be reached, a record may be overdue by one update interval; otherwise
    // the longer-term data validity decides.
    const int64 limit = m_downloader.IsAvailable() ? GetUpdateInterval() : GetDataValidity();
    // The difference is cut to whole units of 1000000: with a limit of 180, a record overdue by
    // 180900000 still passes and one overdue by 181000000 does not. A record that has not expired
    // gives a negative value or 0.
    use = (now.GetValue() - expiry.GetValue()) / 1000000 <= limit;
  }
  if (use) {
    record.SeekToBegin();
    switch (kind) {
      case eTileRecord:
        use = LoadTileRoutingData(tileKey, recti(), record, -1, true);
        break;
      case eUpperRecord:
        use = LoadUFTileRoutingData(tileKey, record, -1);
        break;
      case eRoadblockRecord:
        // Takes the record's own key rather than the tile's, since one roadblock record covers a
        // square of many tiles.
        use = LoadRBTileRoutingData(recordKey, record, -1, true);
        break;
    }
  }
  // a set that cannot take the key reads the record again next time
  if (m_loaded.insert(setKey, uint8(use ? 1 : 0)).first.is_null()) return false;
  return use;
}

// Returns -1, with eventId 0, when no range covers the tile or its record cannot be used.
// Otherwise the answer is that of FindLinkTraffic.
int32 CTrafficManager::GetLinkTraffic(uint32 linkId, uint32 tileKey, bool direction, uint32& eventId,
                                      uint32 factorIndex, bool group1, uint32* info) {
  tq7PAutoLock lock(m_lock);
  // 1. The tile.
  eventId = 0;
  uint32 column = 0, row = 0, level = 0;
  TQ7DecodeTileId(tileKey, column, row, level);
  const TRoutingArea& area = m_routingArea[group1 ? 1 : 0];
  const uint32 detailed = m_pMap ? m_pMap->GetDepth() : 0;
  // 2. The record that covers it.
  ERecordKind kind = eTileRecord;
  // recordKey finds the record in the store and setKey its entry in m_loaded. They differ for
  // upper records, which are noted by tile. Roadblock records use the grid id for both, so the
  // tiles of one square share a single load.
  uint32 recordKey = tileKey, setKey = tileKey;
  if (level == detailed && InRange(area.range[0], column, row)) {
    kind = eTileRecord;
  } else if (level == detailed) {
    // Brings a detailed tile to the roadblock grid of level 6. At level 10 the shift is 4, so
    // column 1605, row 803 falls into square 100, 50. At level 6 or above it in the tree nothing
    // is shifted.
    const uint32 shift = level > 6 ? level - 6 : 0;
    if (!InRange(area.range[2], column >> shift, row >> shift)) return -1;
    kind = eRoadblockRecord;
    recordKey = setKey = MakeGridTileId9(column >> shift, row >> shift);
  } else if (InRange(area.range[1], column, row)) {
    CMapBaseValues* base = m_pMap ? m_pMap->GetMapBaseVal() : nullptr;
    if (!base) return -1;
    kind = eUpperRecord;
    recordKey = MakeGridTileId(*base, column, row);
  } else if (InRange(area.range[2], column, row)) {
    kind = eRoadblockRecord;
    recordKey = setKey = MakeGridTileId9(column, row);
  } else {
    return -1;
  }
  // 3. and 4. Read once per routing use.
  if (const uint8* loaded = m_loaded.lookup(setKey)) {
    // A stored 0 marks a record that was tried and could not be used.
    if (!*loaded) return -1;
  } else if (!LoadRoutingRecord(kind, recordKey, setKey, tileKey)) {
    return -1;
  }
  // 5. The link.
  return FindLinkTraffic(tileKey, linkId * 2 + (direction ? 1 : 0), eventId, factorIndex, info);
}

int32 CTrafficManager::GetTrafficSpeed(uint32 linkId, uint32 tileKey, bool direction, uint32 factorIndex,
                                       bool group1) {
  uint32 eventId = 0;
  return GetLinkTraffic(linkId, tileKey, direction, eventId, factorIndex, group1, nullptr);
}

void CTrafficManager::SetUserRoadblocks(CUserRoadblocks* roadblocks) {
  tq7PAutoLock lock(m_lock);
  // Only the pointer is kept, and the destructor does not delete it. The object must stay alive
  // while it is set here; null switches the user's roadblocks off for later fills.
  m_pUserRoadblocks = roadblocks;
}

// Fills the table on first need. A table with entries counts as complete and is left alone, so
// changed roadblocks show up only after it has been emptied. The caller holds m_lock.
void CTrafficManager::FillUserRoadblocks() {
  if (!m_roadblocks.empty() || !m_pUserRoadblocks || m_pUserRoadblocks->GetRoadblockCount() == 0) return;
  if (!m_pUserRoadblocks->FillRoutingData(m_roadblocks, m_events))
    TQ7_LOG(TQ7_LOG_ERROR, "Error filling the user roadblocks");
}

bool CTrafficManager::GetLinkRoadblock(uint32 linkId, uint32 tileKey, bool direction, uint32& value, uint32* info) {
  tq7PAutoLock lock(m_lock);
  FillUserRoadblocks();
  // Link and direction share one number: link 1234 is looked up as 2469 along its direction and as
  // 2468 against it.
  const TTrafficLinkValue* v = m_roadblocks.lookup(TTrafficLinkKey{tileKey, linkId * 2 + (direction ? 1 : 0)});
  if (!v) return false;
  value = v->value;
  if (info) {
    // info is written only when the roadblock's event is known, and value only when the link is
    // found, so callers should set both beforehand.
    if (const uint32* e = m_events.lookup(v->id)) *info = *e;
  }
  return true;
}

// The mere presence of an entry blocks the link, whatever its value.
bool CTrafficManager::IsLinkBlocked(uint32 linkId, uint32 tileKey, bool direction) {
  uint32 value = 0;
  return GetLinkRoadblock(linkId, tileKey, direction, value, nullptr);
}

uint32 CTrafficManager::GetRoadblockPenalty(int32 mode) {
  tq7PAutoLock lock(m_lock);
  // The penalty depends on the table's size, so the table is filled first. That size counts
  // blocked link entries, not the roadblocks the user has set.
  FillUserRoadblocks();
  return RoadblockPenalty(mode, m_roadblocks.size());
}

// traffic is passed on as the speed factor's index, and any group1 other than 0 selects the second
// set of ranges.
int32 CTrafficManager::GetSpeed(uint32 linkWord, uint32 tileId, bool along, uint8 traffic, int32 group1) {
  return GetTrafficSpeed(linkWord, tileId, along, traffic, group1 != 0);
}

int32 CTrafficManager::IsBlocked(uint32 linkWord, uint32 tileId, bool along) {
  return IsLinkBlocked(linkWord, tileId, along) ? 1 : 0;
}

int32 CTrafficManager::GetBlockedCost(int32 distanceMode) { return int32(GetRoadblockPenalty(distanceMode)); }
