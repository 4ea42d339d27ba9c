/*
 * Downloads the map tiles of given areas into the installed maps they touch, as one asynchronous
 * operation at a time. DownloadMaps matches areas to maps, has maps without online data
 * initialised one after another, then PrepareTiles collects the missing tiles and batches go out
 * singly. Tile notices drive the counters, the refilling and the progress, while transfer
 * callbacks start the next batch or end the operation. Every end leads through StartCleanUp, and
 * CleanUp then releases maps and registrations. Callbacks carry a shared cell and a generation
 * number, so late ones find out that their operation is over.
 */
#include "Engine/ApiImpl/MapDownloaderService.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Engine/QTMap/WGS84Transf.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Engine/Utils/QTreeZones.h"
#include "Engine/Utils/TilesDiskCache.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"

namespace tq7ApiImpl {

namespace {

const wchar kLogFile[] = u"Engine/ApiImpl/MapDownloaderService";

// Degrees to map units, halves away from zero.
int32 MapUnits(double degrees) { return int32(std::lround(degrees * 100000.0)); }

}  // namespace

// The cell outlives this object if a callback still holds it, so callbacks reach the object
// through the cell's pointer and never directly.
CMapDownloaderServiceImpl::CMapDownloaderServiceImpl() : m_cell(std::make_shared<TCell>(TCell{this})) {}

CMapDownloaderServiceImpl::~CMapDownloaderServiceImpl() {
  Stop();
  // Cleared before CleanUp, so a callback set off by cancelling the transfer finds no object and
  // returns.
  m_cell->self = nullptr;
  CleanUp();
}

int64 CMapDownloaderServiceImpl::AreaSize(const recti& r) {
  const double width = CWGS84Transf::GetDistanceStatic(r.left, r.top, r.right, r.top) / 1000.0;
  const double height = CWGS84Transf::GetDistanceStatic(r.left, r.top, r.left, r.bottom) / 1000.0;
  return int64(width * height);
}

// Needs m_pEngine and m_pScene to be set. The flag also marks the object as busy, which
// DownloadMaps tests before it starts anything.
void CMapDownloaderServiceImpl::Enrol() {
  m_pEngine->AddListener(this);
  m_pScene->GetMultiMapMgr().AddObserver(this);
  m_enrolled = true;
}

void CMapDownloaderServiceImpl::Leave() {
  if (!m_enrolled) return;
  m_enrolled = false;
  // The engine and its scene may have gone before this object.
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  // The remembered pointer is only compared, not followed, so an engine that has been destroyed or
  // replaced is not touched.
  if (engine != m_pEngine || !engine) return;
  engine->RemoveListener(this);
  if (CSceneMgr* scene = engine->GetSceneMgr()) scene->GetMultiMapMgr().RemoveObserver(this);
}

void CMapDownloaderServiceImpl::CleanUp() {
  Stop();
  // Makes the generation held by outstanding callbacks stale; they compare it and return, even if
  // a new download has begun by then.
  ++m_generation;
  m_pending.clear();
  m_areas.clear();
  m_toInit.clear();
  m_batches.clear();
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  // A batch still in flight counts its bytes here: it ends before this
  // object may go.
  if (m_sending && engine == m_pEngine && engine)
    if (HTTPOffboard* offboard = engine->GetOffboard()) offboard->CancelTiles(m_sendingMapId);
  m_sending = false;
  CSceneMgr* scene = engine == m_pEngine && engine ? engine->GetSceneMgr() : nullptr;
  // Gives back one use for each CreateMap made in PrepareTiles.
  for (uint32 id : m_inUse)
    if (scene) scene->GetMultiMapMgr().ReleaseMap(id);
  m_inUse.clear();
  // Comes after the releases because it clears the busy flag; until then a new DownloadMaps is
  // turned away with -10.
  Leave();
  m_finished = false;
}

// Finish is also reached from inside observer calls such as OnTileLoaded, so the registrations and
// maps are not given up here but in CleanUp. Setting m_finished first makes a second Finish do
// nothing, and emptying the queue keeps waiting batches from being sent.
void CMapDownloaderServiceImpl::StartCleanUp() {
  m_finished = true;
  m_batches.clear();
  Start(1, 0, 1);
}

// Errors found before the operation starts are returned and do not reach the listener; after
// NotifyStart the outcome comes through NotifyComplete. Both listener and fileNames are used after
// this call has returned, while tiles arrive.
int CMapDownloaderServiceImpl::DownloadMaps(const tq7Api::IList<tq7Api::IGeographicArea>* areas,
                                            tq7Api::IProgressListener* listener, tq7Api::IStringList* fileNames) {
  // One operation at a time: a running one (or its pending clean-up) keeps
  // the object.
  if (m_enrolled) return -10;
  m_total = 0;
  m_pListener = listener;
  m_pFiles = fileNames;
  m_pEngine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  m_pScene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  if (!m_pEngine || !m_pScene) return -1;
  HTTPOffboard* offboard = m_pEngine->GetOffboard();
  if (!offboard || offboard->GetState() != HTTPOffboard::kConnected) return -25;
  if (m_pScene->GetOnlineDataMode() != 1) return -9;
  Enrol();
  int32 result;
  try {
    result = Analyse(areas);
  } catch (const std::bad_alloc&) {
    result = -14;
  }
  // From Enrol on a plain return is not enough: CleanUp must undo the registration and drop what
  // Analyse had gathered before it failed.
  if (result != 0) {
    CleanUp();
    return result;
  }
  m_cancelled = false;
  m_inFlight = 0;
  if (m_pListener) m_pListener->NotifyStart(true);
  // No installed map covers any area: the operation still starts and completes for the listener,
  // with result 0 and no progress notice.
  if (m_areas.empty()) {
    Finish(0, false);
    return 0;
  }
  if (m_toInit.empty())
    PrepareTiles();
  else
    InitNextMap();
  return 0;
}

int32 CMapDownloaderServiceImpl::Analyse(const tq7Api::IList<tq7Api::IGeographicArea>* areas) {
  CInstalledMapsList* installed = m_pScene->GetInstalledMaps();
  int64 sum = 0;
  const int count = areas ? areas->Count() : 0;
  for (int i = 0; i < count; ++i) {
    const tq7Api::IGeographicArea* area = areas->GetAt(i);
    if (!area) continue;
    TRectangleGeographicArea box;
    area->GetBoundingRectangle(box);
    TCoordinates topLeft, bottomRight;
    box.GetTopLeft(topLeft);
    box.GetBottomRight(bottomRight);
    recti rect;
    rect.left = MapUnits(topLeft.GetLongitude());
    rect.top = MapUnits(topLeft.GetLatitude());
    rect.right = MapUnits(bottomRight.GetLongitude());
    rect.bottom = MapUnits(bottomRight.GetLatitude());
    // Added before any map is looked at, so areas without a map and overlaps between areas count
    // towards the limit as well. A sum equal to the limit is still allowed.
    sum += std::llabs(AreaSize(rect));
    if (sum > m_maxArea) return -12;
    for (uint32 m = 0; installed && m < installed->GetCount(); ++m) {
      bool covered = false;
      // Samples a grid from the left top corner; with ten steps over a width of 1000 the offsets
      // would be 0 to 900, so the right and bottom edges are not tested. The steps may be
      // negative, which lets the walk go from a higher top to a lower bottom.
      const int32 dx = (rect.right - rect.left) / kGridSteps, dy = (rect.bottom - rect.top) / kGridSteps;
      for (int32 a = 0; a < kGridSteps && !covered; ++a)
        for (int32 b = 0; b < kGridSteps && !covered; ++b)
          covered = installed->IsMapAtPosition(vec2i(rect.left + a * dx, rect.top + b * dy), m, 5000);
      if (!covered) continue;
      const uint32 mapId = installed->GetMapId(int32(m));
      // One area may belong to several maps and is then kept under each of them.
      m_areas[mapId].push_back(rect);
      if (installed->GetMaxFileNumber(mapId, true) == -1) m_toInit.insert(mapId);
    }
  }
  return 0;
}

// Takes the first map of m_toInit, which must not be empty. Only failure has a callback; success
// arrives through OnMapInitialized, which removes the map and moves on.
void CMapDownloaderServiceImpl::InitNextMap() {
  HTTPOffboard::TOperationObserver observer;
  observer.failure = tq7std::procedure<void>(&CMapDownloaderServiceImpl::MapInitFailed, m_cell, m_generation);
  const uint32 mapId = *m_toInit.begin();
  if (!m_pScene->InitOnlineMap(mapId, observer)) {
    // Not even asked: the download cannot go on.
    TQ7_LOG(TQ7_LOG_ERROR, "CMapDownloaderServiceImpl: the online initialisation of map %u did not start", mapId);
    // The failure callback may already have ended the operation during the call, so it is failed
    // here only while active.
    if (Active()) Fail();
  }
}

void CMapDownloaderServiceImpl::MapInitFailed(TCellPtr cell, uint32 generation) {
  CMapDownloaderServiceImpl* self = cell->self;
  if (!self || generation != self->m_generation || !self->Active() || self->m_toInit.empty()) return;
  TQ7_LOG(TQ7_LOG_ERROR, "CMapDownloaderServiceImpl: the online initialisation of map %u failed",
          *self->m_toInit.begin());
  self->Fail();
}

void CMapDownloaderServiceImpl::OnMapInitialized(uint32 mapId) {
  if (!Active() || m_toInit.empty()) return;
  m_toInit.erase(mapId);
  if (m_toInit.empty())
    PrepareTiles();
  else
    InitNextMap();
}

void CMapDownloaderServiceImpl::Fail() {
  m_cancelled = true;
  Finish(-1, false);
}

void CMapDownloaderServiceImpl::PrepareTiles() {
  // A cancellation during the initialisation phase takes effect here, before any tile is asked
  // for.
  if (m_cancelled && m_inFlight == 0) {
    Finish(-3, false);
    return;
  }
  CQTMultiMapMgr& maps = m_pScene->GetMultiMapMgr();
  CInstalledMapsList* installed = m_pScene->GetInstalledMaps();
  try {
    for (auto& entry : m_areas) {
      const uint32 mapId = entry.first;
      CQTMapMgr* map = maps.CreateMap(mapId);
      if (!map) {
        TQ7_RAISE(3, 0, kLogFile);
        Fail();
        return;
      }
      // Released by the clean-up from here on.
      m_inUse.push_back(mapId);
      if (m_pFiles && installed) {
        tq7PWString path;
        installed->GetNewestMapFilePath(mapId, path);
        if (path.GetLength() > 0) AddFileName(path.GetString());
      }
      TPending& pending = m_pending[mapId];
      for (const recti& area : entry.second) {
        recti rect = area;
        // Works on a copy, because the areas keep top above bottom in latitude and the node search
        // is given an ordered rectangle.
        rect.Normalize();
        CQTMap::TQTNodeIDVector ids;
        // Collects nodes from level 0 down to the full depth inclusive, so the coarser tiles above
        // the area are fetched along with the detailed ones.
        for (uint32 level = 0; level <= map->GetDepth(); ++level)
          if (!map->GetIntRectNodes_Offbrd(rect, level, &ids, true)) {
            TQ7_RAISE(5, 0, kLogFile);
            Fail();
            return;
          }
        for (uint32 i = 0; i < ids.size(); ++i) {
          const uint32 id = ids[i];
          CQTreeNode* node = map->GetNode(id, true, false);
          if (!node) continue;
          // True only with the unread bit set and the pending bit clear. A tile already read or
          // already pending is not waited for; its zone file is just noted.
          if ((node->GetStatus() & (kTS_HeaderUnread | kTS_Pending)) == kTS_HeaderUnread) {
            // Overlapping areas yield the same tile again; the set lets it into the order, and so
            // into the total, once.
            if (pending.waiting.insert(id).second) pending.order.push_back(id);
          } else {
            RecordZone(map, id);
          }
        }
      }
      m_total += uint32(pending.waiting.size());
    }
  } catch (const std::bad_alloc&) {
    TQ7_RAISE(1, 0, kLogFile);
    Fail();
    return;
  }
  m_areas.clear();
  m_remaining = m_total;
  m_inFlight = 0;
  for (auto it = m_pending.begin(); it != m_pending.end();)
    it = it->second.waiting.empty() ? m_pending.erase(it) : ++it;
  // Every tile was there already, which is a success with progress 100.
  if (m_pending.empty()) {
    Finish(0, true);
    return;
  }
  NextBatch();
}

void CMapDownloaderServiceImpl::NextBatch() {
  if (m_pending.empty()) return;
  const uint32 mapId = m_pending.begin()->first;
  TPending& pending = m_pending.begin()->second;
  if (!m_pScene->GetMultiMapMgr().GetMap(mapId)) {
    TQ7_RAISE(3, 0, kLogFile);
    Fail();
    return;
  }
  TBatch batch;
  batch.mapId = mapId;
  while (!pending.order.empty() && batch.ids.size() < uint32(kBatchSize)) {
    const uint32 id = pending.order.front();
    pending.order.pop_front();
    // Tiles that arrived meanwhile are gone from the waiting set.
    if (!pending.waiting.count(id) || pending.requested.count(id)) continue;
    if (!batch.ids.push_back(id)) break;
    pending.requested.insert(id);
  }
  // This map's remaining tiles have all been asked for. The next map gets its turn when
  // OnTileLoaded erases this one's entry.
  if (batch.ids.empty()) return;
  // Counted when queued, not when sent, so the refill test in OnTileLoaded also sees batches still
  // waiting.
  m_inFlight += batch.ids.size();
  m_batches.push_back(batch);
  SendBatches();
}

// The map service takes one tile transfer at a time: batches wait here
// until the one before (or a map view's own) is done.
void CMapDownloaderServiceImpl::SendBatches() {
  if (m_sending || m_batches.empty() || !Active()) return;
  HTTPOffboard* offboard = m_pEngine->GetOffboard();
  if (!offboard) return;
  const TBatch& batch = m_batches.front();
  HTTPOffboard::TOperationObserver observer;
  observer.result = std::make_shared<int32>(0);
  observer.success = tq7std::procedure<void>(&CMapDownloaderServiceImpl::BatchDone, m_cell, m_generation, observer.result);
  observer.failure = observer.success;
  // A refusal may call BatchDone from within DownloadTileIds. The flag makes it return, leaving
  // the queue and this batch reference intact for the handling below.
  m_starting = true;
  const tq7std::vector<uint32> none;
  const bool started = offboard->DownloadTileIds(batch.mapId, batch.ids, none, this, observer);
  m_starting = false;
  if (started) {
    m_sending = true;
    // Copied before pop_front, which destroys the batch the reference points to.
    m_sendingMapId = batch.mapId;
    m_batches.pop_front();
    return;
  }
  // The refused batch stays at the head of the queue, so the retry sends the same one and the
  // counters need no correction.
  if (*observer.result == -10) {
    // Another tile transfer runs: asked again a little later.
    tq7PEmulTimer::CallLater(kBusyRetryMs, tq7std::procedure<void>(&CMapDownloaderServiceImpl::RetrySend, m_cell,
                                                                   m_generation));
    return;
  }
  // Offline: the online state's notice ends the operation.
  if (offboard->GetState() != HTTPOffboard::kConnected) return;
  TQ7_LOG(TQ7_LOG_ERROR, "CMapDownloaderServiceImpl: the tiles of map %u cannot be asked for (%d)", batch.mapId,
          *observer.result);
  Fail();
}

void CMapDownloaderServiceImpl::RetrySend(TCellPtr cell, uint32 generation) {
  CMapDownloaderServiceImpl* self = cell->self;
  if (self && generation == self->m_generation) self->SendBatches();
}

void CMapDownloaderServiceImpl::BatchDone(TCellPtr cell, uint32 generation, std::shared_ptr<int32> result) {
  CMapDownloaderServiceImpl* self = cell->self;
  // A refusal at the start is handled where the transfer was asked for.
  if (!self || generation != self->m_generation || self->m_starting || !self->Active()) return;
  // Must be cleared before SendBatches, which returns at once while a transfer is marked as
  // running.
  self->m_sending = false;
  if (*result != 0) {
    // The batch's tiles that did not arrive never will.
    TQ7_LOG(TQ7_LOG_ERROR, "CMapDownloaderServiceImpl: a tile transfer failed (%d)", *result);
    self->Fail();
    return;
  }
  self->SendBatches();
}

void CMapDownloaderServiceImpl::OnTileLoaded(uint32 mapId, uint32 tileId, const wchar*) {
  if (!Active() || !m_toInit.empty() || m_total == 0) return;
  auto it = m_pending.find(mapId);
  // erase reports a hit just once per tile, so a repeated notice cannot lower the counter twice.
  // Tiles loaded for someone else count as well if they were waited for.
  if (it != m_pending.end() && it->second.waiting.erase(tileId)) {
    if (m_remaining > 0) --m_remaining;
    // Only the tiles of this object's batches were counted in flight.
    if (it->second.requested.erase(tileId) && m_inFlight > 0) --m_inFlight;
    if (CQTMapMgr* map = m_pScene->GetMultiMapMgr().GetMap(mapId)) RecordZone(map, tileId);
    if (it->second.waiting.empty()) m_pending.erase(it);
  }
  if (m_remaining == 0) {
    Finish(0, true);
    return;
  }
  if (!m_cancelled) {
    // Refills early to keep the transfers busy. With 5 tiles in flight and 5 remaining, everything
    // has been asked for and no batch is needed.
    if (m_inFlight < uint32(kRefillBelow) && m_inFlight < m_remaining) NextBatch();
    // NextBatch may have failed and completed the operation; progress after completion would
    // confuse the listener.
    if (Active()) ReportProgress();
    return;
  }
  // After a cancellation no new batch is made, but the tiles in flight are awaited before -3 is
  // reported.
  if (m_inFlight > 0)
    ReportProgress();
  else
    Finish(-3, false);
}

void CMapDownloaderServiceImpl::OnOnlineStateChanged(bool online) {
  if (online || !Active()) return;
  m_inFlight = 0;
  if (m_pListener) m_pListener->NotifyComplete(-25, nullptr);
  StartCleanUp();
}

void CMapDownloaderServiceImpl::ReportProgress() {
  if (!m_pListener || m_total == 0) return;
  // With 200 tiles in total and 50 remaining this reports 75; fractions are cut, so 2 of 3
  // remaining gives 33.
  m_pListener->NotifyProgress(int(100.0 - double(m_remaining) * 100.0 / double(m_total)));
}

void CMapDownloaderServiceImpl::Finish(int32 result, bool withProgress) {
  // The first result stands; later calls cannot complete the operation again.
  if (m_finished) return;
  if (m_pListener) {
    if (withProgress) m_pListener->NotifyProgress(100);
    m_pListener->NotifyComplete(result, nullptr);
  }
  StartCleanUp();
}

void CMapDownloaderServiceImpl::RecordZone(CQTMapMgr* map, uint32 tileId) {
  if (!m_pFiles || !map) return;
  TTilesDiskCache* cache = map->GetMapDB().GetDiskCache();
  if (!cache) return;
  uint32 index = 0;
  // Many tiles share one zone file, so this runs far more often than names are added; AddFileName
  // drops the repeats.
  const uint32 zone = map->GetMapDB().GetZones().GetZone(tileId, &index);
  tq7PWString path;
  cache->ZoneFilePath(zone, path);
  AddFileName(path.GetString());
}

// Needs m_pFiles, which callers test. Names the caller had already put in the list are compared
// too and not added twice.
void CMapDownloaderServiceImpl::AddFileName(const wchar* path) {
  const TStringImpl text(path ? path : u"");
  for (int i = 0; i < m_pFiles->Count(); ++i) {
    const tq7Api::IString* s = m_pFiles->GetAt(i);
    if (s && s->Compare(text) == 0) return;
  }
  m_pFiles->Add(text);
}

}  // namespace tq7ApiImpl
