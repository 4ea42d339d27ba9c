/*
 * Serves an online marker overlay from its cache files and fetches what is missing or outdated.
 * Tiles are requested only once the init data is loaded; RequestTile reads the cache file first
 * and downloads when that gives no usable result. m_PendingTiles knows the current request of a
 * tile by number and pointer, so that the late completion of a cancelled or replaced one is
 * recognised and dropped. Outdated tiles are gathered and fetched again from the timer. The
 * completion callbacks are static and carry a shared pointer to the manager, which keeps it alive
 * while they run.
 */
#include "Engine/MapOverlay/Markers/OnlineMarkerOverlayManager.h"
#include "Engine/MapOverlay/Markers/PoiOnlineMarkerOverlayManager.h"

#include <cstdio>
#include <cstring>

#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/Utils/OverlaysOffboard.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/LanguageCode.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/Timers.h"

namespace {

// Gives an empty pointer when the path cannot be made, so callers check it before use. Formats
// with a single number ignore b. The longest name, a request part file with two ten-digit numbers,
// takes 47 characters and fits the buffer.
TSharedPath CachePath(const char* format, uint32 a, uint32 b) {
  char name[64];
  std::snprintf(name, sizeof(name), format, unsigned(a), unsigned(b));
  TSharedPath path(new tq7PWString());
  if (!path || !OverlaysOffboard::MakePath(*path, name)) return TSharedPath();
  return path;
}

// Null while the static data or the engine does not exist; the callers then report that the
// request could not be made.
OverlaysOffboard* Client() {
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  return engine ? engine->GetOverlaysOffboard() : nullptr;
}

}  // namespace

COnlineMarkerOverlayManager::COnlineMarkerOverlayManager(const OverlaysOffboard::OverlayInfo& info) : m_Info(info) {
  m_Timer.SetCallback(tq7std::procedure<void>(this, &COnlineMarkerOverlayManager::OnTimer));
}

// The overlay id selects the class. After a successful Init the caller gets m_Self, the shared
// pointer that the later callbacks carry; after a failed one the object is deleted here and the
// result is empty.
CMarkerOverlayManagerPtr COnlineMarkerOverlayManager::Create(const OverlaysOffboard::OverlayInfo& info) {
  COnlineMarkerOverlayManager* manager = info.id == kPoiOverlayId ? new CPOIOnlineMarkerOverlayManager(info)
                                                                  : new COnlineMarkerOverlayManager(info);
  if (!manager) return CMarkerOverlayManagerPtr();
  if (!manager->Init(static_cast<tq7Api::IMarkerOverlay*>(manager))) {
    delete manager;
    return CMarkerOverlayManagerPtr();
  }
  return manager->m_Self;
}

COnlineMarkerOverlayManager::~COnlineMarkerOverlayManager() {
  TQ7_ASSERT_TEXT(m_pAPIMarker == static_cast<tq7Api::IMarkerOverlay*>(this),
                  "m_pAPIMarker == static_cast<tq7Api::IMarkerOverlay*>(this)");
  // The base must not call back into the part of this object already gone.
  m_pAPIMarker = nullptr;
  // The callback holds a plain pointer to this object, so it must be gone before the members it
  // uses are destroyed.
  m_Timer.Stop();
  m_Timer.ClearCallback();
  // A read still queued ends before its loader goes.
  for (auto it = m_TileLoaders.begin(); it != m_TileLoaders.end(); ++it) delete it->second;
  m_TileLoaders.clear();
}

TSharedPath COnlineMarkerOverlayManager::GetInfoPath(uint32 overlayId) {
  return CachePath("overlay.%u.info", overlayId, 0);
}
TSharedPath COnlineMarkerOverlayManager::GetInfoPartPath(uint32 overlayId) {
  return CachePath("overlay.%u.info.part", overlayId, 0);
}
TSharedPath COnlineMarkerOverlayManager::GetTilePath(uint32 overlayId, uint32 tileId) {
  return CachePath("overlay.%u.%u.tile", overlayId, tileId);
}
// A download goes to this name first, and OnTileDownloaded moves it over the tile's path on
// success, so that a failed download leaves the previous tile in place.
TSharedPath COnlineMarkerOverlayManager::GetTilePartPath(uint32 overlayId, uint32 tileId) {
  return CachePath("overlay.%u.%u.tile.part", overlayId, tileId);
}
// Named by the request number instead of a tile id: overlay 7 and request 12 give
// "overlay.7.request.12.tile.part".
TSharedPath COnlineMarkerOverlayManager::GetRequestTilePartPath(uint32 overlayId, uint32 requestNumber) {
  return CachePath("overlay.%u.request.%u.tile.part", overlayId, requestNumber);
}

// ---------------------------------------------------------------------------
// Init data

bool COnlineMarkerOverlayManager::LoadOverlayInit() {
  TQ7_ASSERT_TEXT(!m_OverlayInit, "m_OverlayInit.get() == NULL");
  TSharedPath path = GetInfoPath(m_Info.GetId());
  std::shared_ptr<OverlayInitFileStorage> storage(path ? new OverlayInitFileStorage(path) : nullptr);
  // The member is set before OnInitLoaded runs, so the storage is already in place there. A failed
  // load empties it again, which the assertion above expects at the next attempt.
  m_OverlayInit = storage;
  if (storage && storage->Load()) {
    OnInitLoaded();
    return true;
  }
  m_OverlayInit.reset();
  return false;
}

// Tries the cheapest source first: data in memory, then the cache file, then a download. False
// means "not yet": the caller has to come back once the download has ended.
bool COnlineMarkerOverlayManager::EnsureOverlayInit() {
  if (m_InitLoaded) return true;
  if (m_InitRequestPending) return false;
  if (LoadOverlayInit()) return true;
  RequestInit(0);
  return false;
}

void COnlineMarkerOverlayManager::RequestInit(uint32 minimumVersion) {
  if (m_InitRequestPending) return;
  // A minimum of 0 accepts whatever version is loaded. With version 5 loaded, a minimum of 5
  // returns here and a minimum of 6 starts a download.
  if (m_InitLoaded && m_OverlayInit && m_OverlayInit->GetVersion() >= minimumVersion) return;
  OverlaysOffboard* client = Client();
  // The flag is set only when the client accepts the request, so after a refusal the next call
  // tries again. The manager passes itself as the listener and gets the result in NotifyComplete.
  if (client &&
      client->RequestOverlayInit(m_Self, OverlaysInit::TDone(&COnlineMarkerOverlayManager::OnInitRequestDone),
                                 m_Info.GetId(), GetInfoPartPath(m_Info.GetId()), this) > 0)
    m_InitRequestPending = true;
}

void COnlineMarkerOverlayManager::OnInitRequestDone(CMarkerOverlayManagerPtr self, int result,
                                                    tq7Api::IProgressListener* listener) {
  TQ7_ASSERT_TEXT(self.get() != nullptr, "ownPtr.get() != NULL");
  // The listener is the manager itself, as RequestInit passed it; self keeps it alive during the
  // call.
  if (self && listener) listener->NotifyComplete(result, nullptr);
}

void COnlineMarkerOverlayManager::RunMissingData(CMarkerOverlayManagerPtr self) {
  TQ7_ASSERT_TEXT(self.get() != nullptr, "ownPtr.get() != NULL");
  if (self) self->RequestMissingData();
}

void COnlineMarkerOverlayManager::NotifyComplete(int error, const tq7Api::IString*) {
  // An error skips all of this, so init data loaded earlier stays in use.
  if (error == 0) {
    m_InitLoaded = false;
    TSharedPath infoPath = GetInfoPath(m_Info.GetId());
    TSharedPath partPath = GetInfoPartPath(m_Info.GetId());
    // The cast requires that m_OverlayInit holds an OverlayInitFileStorage, the type that both
    // this method and LoadOverlayInit create.
    OverlayInitFileStorage* storage = static_cast<OverlayInitFileStorage*>(m_OverlayInit.get());
    if (!storage) {
      std::shared_ptr<OverlayInitFileStorage> made(infoPath ? new OverlayInitFileStorage(infoPath) : nullptr);
      m_OverlayInit = made;
      storage = made.get();
    } else {
      // Reset closes the old init file before the new one is moved over it. The object itself is
      // kept, so others that share it go on with the same storage.
      storage->Reset();
    }
    // The order matters: the file is moved first, so a manager that is stopping still leaves the
    // new init file for the next run, but does not load it.
    if (storage && infoPath && partPath &&
        tq7PFiles::MoveFile(partPath->GetString(), infoPath->GetString(), true) && !m_Stopping && storage->Load()) {
      OnInitLoaded();
      // Posted instead of called, because m_InitRequestPending is still set here and would make
      // RequestInit and the tile requests return at once.
      tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&COnlineMarkerOverlayManager::RunMissingData,
                                                          CMarkerOverlayManagerPtr(m_Self)));
    }
    // After a failed move or load the storage has been reset and holds nothing, so it is dropped
    // and the next attempt starts from an empty pointer.
    if (!m_InitLoaded) m_OverlayInit.reset();
  }
  m_InitRequestPending = false;
}

void COnlineMarkerOverlayManager::UpdateOverlayInfo(const CMarkerOverlayInfo& info) {
  // Information with the same or a lower init version is ignored as a whole, its other fields
  // included.
  if (m_Info.GetOverlayInfo().initVersion >= info.GetOverlayInfo().initVersion) return;
  // The cache file is loaded first so that the next call has a version to compare. With 4 in the
  // file and 5 announced a download starts; with 5 in the file nothing is fetched. If
  // RequestInit(0) has just started a download, the next call returns at once.
  if (!m_InitLoaded && !m_InitRequestPending && !LoadOverlayInit()) RequestInit(0);
  RequestInit(info.GetOverlayInfo().initVersion);
  m_Info = info;
}

// ---------------------------------------------------------------------------
// Tiles

void COnlineMarkerOverlayManager::Reset() {
  if (!m_Quadtree) return;
  m_Quadtree->Clear();
  ReleaseAllTiles();
}

bool COnlineMarkerOverlayManager::InitReadyForTiles() {
  if (m_InitLoaded) return true;
  if (m_InitRequestPending) return false;
  if (!LoadOverlayInit()) {
    RequestInit(0);
    return false;
  }
  return m_InitLoaded;
}

int COnlineMarkerOverlayManager::RequestTile(TReqTile* request, tq7PTime* expiration) {
  TQ7_ASSERT_TEXT(request, "tile");
  if (!request) return -28;
  // A tile asked for too early is not queued here: it gets -28, and RunMissingData is posted once
  // the init data has arrived.
  if (!InitReadyForTiles()) return -28;
  return StartTileLoad(request, expiration);
}

int COnlineMarkerOverlayManager::StartTileLoad(TReqTile* request, tq7PTime* expiration) {
  // A tile has at most one pending request; a second one gets -5 and leaves the first untouched.
  if (m_PendingTiles.find(request->m_TileId) != m_PendingTiles.end()) return -5;
  OverlayTileLoader* loader = new OverlayTileLoaderImpl(request);
  if (!loader) return -28;
  // The map is keyed by the request and owns the loader until OnTileLoaded or CancelRequest takes
  // it out.
  if (!m_TileLoaders.insert(request, loader).second) {
    TQ7_ASSERT_TEXT(false, "insertResult.second");
    delete loader;
    return -28;
  }
  OverlayTileLoader::TInputs in;
  in.init = m_OverlayInit;
  in.minimumVersion = m_Info.GetOverlayInfo().initVersion;
  in.path = GetTilePath(m_Info.GetId(), request->m_TileId);
  in.preview = m_Info.GetDetailsTemplate();
  in.defaultWidth = m_Info.GetIconWidth();
  in.defaultHeight = m_Info.GetIconHeight();
  in.tileId = request->m_TileId;
  in.markerSink = &request->m_Markers;
  in.expiration = expiration;
  // The id and number travel by value, so OnTileLoaded can tell whether the request is still
  // current without reading through its pointer, which may be stale by then.
  const TTileRequestInfoParam param = {request->m_TileId, request->m_Number};
  const tq7std::procedure<void> done(&COnlineMarkerOverlayManager::OnTileLoaded, CMarkerOverlayManagerPtr(m_Self),
                                     param, request, expiration, loader);
  // The pending entry is added only after a successful start. This relies on the completion being
  // posted: one called from within Start would find no entry and count as cancelled.
  if (loader->Start(in, done) == 1) {
    if (!m_PendingTiles.insert(request->m_TileId, std::make_pair(request->m_Number, request)).second)
      TQ7_ASSERT_TEXT(false, "insertResult.second");
    return 0;
  }
  // Nothing was started, so no completion will come to delete the loader.
  m_TileLoaders.erase(request);
  delete loader;
  return -28;
}

void COnlineMarkerOverlayManager::OnTileLoaded(CMarkerOverlayManagerPtr self, TTileRequestInfoParam param,
                                               TReqTile* request, tq7PTime* expiration, OverlayTileLoader* loader) {
  COnlineMarkerOverlayManager* me = static_cast<COnlineMarkerOverlayManager*>(self.get());
  if (!request || !loader || !me) {
    TQ7_ASSERT_TEXT(false, "false");
    delete loader;
    return;
  }
  TPendingTiles::iterator it = me->m_PendingTiles.find(param.tileId);
  auto owned = me->m_TileLoaders.find(request);
  // All parts must match. If request 8 of a tile was cancelled and request 9 is now pending for
  // it, the completion of 8 finds number 9 and is dropped. The request pointer is only compared up
  // to here, not read.
  const bool current = it != me->m_PendingTiles.end() && it->second.first == param.requestNumber &&
                       it->second.second == request && owned != me->m_TileLoaders.end() && owned->second == loader;
  if (!current) {
    // Cancelled or replaced: the loader is no longer in the map.
    if (owned == me->m_TileLoaders.end() || owned->second != loader) delete loader;
    return;
  }
  // Both values are taken before the loader is deleted below.
  const int32 result = loader->GetResult();
  const uint32 version = loader->GetVersion();
  me->m_TileLoaders.erase(owned);
  delete loader;
  // These three results end the request here, and FinishTileRequest starts what -39 and -17 still
  // need. After any other result the pending entry stays, because the download continues under the
  // same number and OnTileDownloaded looks for it.
  if (result == 0 || result == -39 || result == -17) {
    me->FinishTileRequest(result, param.tileId, param.requestNumber, version, request);
    return;
  }
  // No usable cache file: the tile is fetched.
  const int32 download = me->DownloadTile(request, expiration);
  // A download that could not start brings no completion, so the request is ended here; otherwise
  // it would stay pending and block the tile with -5.
  if (download != 0) me->FinishTileRequest(download, param.tileId, param.requestNumber, 0, request);
}

// Passes over the cache file. OnTimer uses it for queued tiles, where reading the cache again
// would only return the outdated data.
int COnlineMarkerOverlayManager::RequestTileOnline(TReqTile* request, tq7PTime* expiration) {
  TQ7_ASSERT_TEXT(request, "tile");
  if (!request) return -28;
  if (!InitReadyForTiles()) return -28;
  const int32 result = DownloadTile(request, expiration);
  if (result != 0) return result;
  if (!m_PendingTiles.insert(request->m_TileId, std::make_pair(request->m_Number, request)).second)
    TQ7_ASSERT_TEXT(false, "insertResult.second");
  return 0;
}

// Leaves m_PendingTiles alone: OnTileLoaded already has an entry when it calls this, and
// RequestTileOnline adds one afterwards.
int COnlineMarkerOverlayManager::DownloadTile(TReqTile* request, tq7PTime* expiration) {
  OverlaysOffboard* client = Client();
  if (!client || !m_OverlayInit) return -28;
  OverlaysTiles::TInputs in;
  in.init = m_OverlayInit;
  in.preview = m_Info.GetDetailsTemplate();
  in.defaultWidth = m_Info.GetIconWidth();
  in.defaultHeight = m_Info.GetIconHeight();
  in.tileId = request->m_TileId;
  in.requestId = request->m_Number;
  in.markerSink = &request->m_Markers;
  in.expiration = expiration;
  // OnTileDownloaded builds the same name from the id in m_Info, so that id and the one in the
  // init data must agree, or the move finds no file.
  in.partPath = GetTilePartPath(m_OverlayInit->GetOverlayId(), request->m_TileId);
  // The request serves as the key: it comes back as m_Key in the completion, and CancelRequest
  // names the download by it.
  in.key = request;
  return client->RequestOverlayTile(m_Self, OverlaysTiles::TDone(&COnlineMarkerOverlayManager::OnTileDownloaded),
                                    in) == 1
             ? 0
             : -28;
}

void COnlineMarkerOverlayManager::OnTileDownloaded(CMarkerOverlayManagerPtr self, int result,
                                                   TTileRequestParameter parameter) {
  TQ7_ASSERT_TEXT(self.get() != nullptr, "ownPtr.get() != NULL");
  if (!self) return;
  COnlineMarkerOverlayManager* me = static_cast<COnlineMarkerOverlayManager*>(self.get());
  TPendingTiles::iterator it = me->m_PendingTiles.find(parameter.m_TileId);
  // A downloaded tile replaces the cache file; only here: after a cache
  // read an old part file of a failed download must not replace a good
  // tile.
  if ((result == 0 || result == -17) && it != me->m_PendingTiles.end() &&
      it->second.first == parameter.m_RequestId && it->second.second == parameter.m_Key) {
    // A tile with -17 is kept as well, since what follows is a request for newer init data and not
    // for the tile again. If the move fails, the old cache file stays and the request still ends
    // with its own result.
    const uint16 id = me->m_Info.GetId();
    TSharedPath from = GetTilePartPath(id, parameter.m_TileId), to = GetTilePath(id, parameter.m_TileId);
    if (from && to) tq7PFiles::MoveFile(from->GetString(), to->GetString(), true);
  }
  me->FinishTileRequest(result, parameter.m_TileId, parameter.m_RequestId, parameter.m_DataVersion,
                          static_cast<TReqTile*>(parameter.m_Key));
}

void COnlineMarkerOverlayManager::FinishTileRequest(int result, uint32 tileId, uint32 requestNumber, uint32 version,
                                                    TReqTile* request) {
  TPendingTiles::iterator it = m_PendingTiles.find(tileId);
  // A completion that no longer matches the pending entry ends here without touching the request.
  if (it == m_PendingTiles.end() || it->second.first != requestNumber || it->second.second != request) return;
  // The entry goes before the request is notified, so that a new request for the same tile can be
  // made from within the notification.
  if (!RemovePendingTile(tileId, requestNumber, request)) TQ7_ASSERT_TEXT(false, "false");
  // From here on only the arguments passed by value are used, so the request may be destroyed
  // during this call.
  request->NotifyComplete(result, nullptr);
  if (result == -17) {
    // The tile's version becomes the minimum: if it is 6 and the loaded init data is 5, new init
    // data is downloaded.
    RequestInit(version);
  } else if (result == -39) {
    QueueRefresh(tileId);
  }
}

bool COnlineMarkerOverlayManager::RemovePendingTile(uint32 tileId, uint32 requestNumber, TReqTile* request) {
  TPendingTiles::iterator it = m_PendingTiles.find(tileId);
  if (it == m_PendingTiles.end() || it->second.first != requestNumber) return false;
  TQ7_ASSERT_TEXT(it->second.second == request, "tileIt->second.second == listener");
  m_PendingTiles.erase(it);
  return true;
}

void COnlineMarkerOverlayManager::QueueRefresh(uint32 tileId) {
  m_TilesToRefresh.insert(tileId);
  // A running timer is not started again, so a steady flow of tiles cannot keep pushing the
  // refresh back.
  if (!m_Timer.IsActive()) m_Timer.Start(kRefreshIntervalMs, 0, 0);
}

int COnlineMarkerOverlayManager::CancelRequest(TReqTile* request) {
  // The entry is removed first, which makes any completion still on its way count as outdated. A
  // request that is not pending gets -11.
  if (!request || !RemovePendingTile(request->m_TileId, request->m_Number, request)) {
    TQ7_ASSERT_TEXT(false, "false");
    return -11;
  }
  auto loader = m_TileLoaders.find(request);
  if (loader != m_TileLoaders.end()) {
    OverlayTileLoader* reading = loader->second;
    m_TileLoaders.erase(loader);
    // The read ends before this returns; its posted completion then finds
    // no pending entry and deletes the loader.
    reading->Cancel();
    return 1;
  }
  // Without a loader the request must be at the download stage. The result tells the two apart: 1
  // for a stopped cache read, 0 for a cancelled download.
  OverlaysOffboard* client = Client();
  return client && client->CancelTileRequest(request) == 1 ? 0 : -11;
}

void COnlineMarkerOverlayManager::UpdateTile(const COverlayQuadtreeTilePtr& tile) {
  TQ7_ASSERT_TEXT(tile.get() != nullptr, "false");
  if (!tile) return;
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  // Nothing is remembered about a tile passed over during an animation or while offline; a later
  // call has to check it again.
  if (scene && scene->IsMapAnimating()) return;
  if (!IsOnline()) return;
  tq7PTime now;
  now.SetNowUTC();
  // The comparison is strict, so a tile that expires exactly now is still good.
  if (static_cast<COverlayMarkerTile*>(tile.get())->m_ExpirationTime.GetValue() < now.GetValue()) QueueRefresh(tile->m_Id);
}

void COnlineMarkerOverlayManager::OnTimer() {
  if (m_Stopping) {
    m_TilesToRefresh.clear();
    return;
  }
  // While offline the queue is kept and the timer tries again after the longer of waits is not
  // assumed here: it uses its own interval, kTimerIntervalMs.
  if (!IsOnline()) {
    m_Timer.Start(kTimerIntervalMs, 0, 0);
    return;
  }
  for (auto it = m_TilesToRefresh.begin(); it != m_TilesToRefresh.end(); ++it) {
    const uint32 tileId = *it;
    // The number grows for each attempt, also a failed one, so an old completion cannot match a
    // newer request of the same tile.
    ++m_RequestCounter;
    TReqTile* request = new TReqTile(this, tileId, m_RequestCounter);
    if (!request) continue;
    // A tile that already has an entry in m_Requests keeps it, and the new request is discarded
    // before it starts.
    if (!m_Requests.insert(tileId, request).second) {
      delete request;
      continue;
    }
    request->m_Started = true;
    // A request that could not start stays in m_Requests, marked as not started; it is not deleted
    // here.
    if (RequestTileOnline(request, &request->m_Expiration) != 0) request->m_Started = false;
  }
  m_TilesToRefresh.clear();
}

// ---------------------------------------------------------------------------
// Country tiles

int COnlineMarkerOverlayManager::RequestTilesForCountries(const tq7Api::IList<tq7Api::IString>* countries,
                                                          tq7Api::IProgressListener* listener) {
  tq7std::vector<uint32> codes;
  for (int i = 0; countries && i < countries->Count(); ++i) {
    const tq7Api::IString* code = countries->GetAt(i);
    const int n = code ? code->GetLength() : 0;
    const char16_t* text = code ? code->GetBuffer() : nullptr;
    // Only three non-zero ASCII characters pass, so each letter fits into its own byte of the
    // packed code. Other entries are skipped and do not fail the call.
    bool ascii = n == 3 && text;
    for (int k = 0; ascii && k < 3; ++k) ascii = text[k] > 0 && text[k] < 0x80;
    TQ7_ASSERT_TEXT(ascii, "isoUtf8.GetLength() == 3");
    if (!ascii) continue;
    // The first letter takes the lowest byte: "DEU" becomes 0x554544. When the vector cannot grow,
    // the codes gathered so far are still requested.
    if (!codes.push_back(uint32(text[0]) | uint32(text[1]) << 8 | uint32(text[2]) << 16)) break;
  }
  // An empty list, or one whose codes were all skipped, requests nothing.
  return RequestCountryTiles(codes, listener);
}

int COnlineMarkerOverlayManager::RequestTilesForInstalledCountries(tq7Api::IProgressListener* listener) {
  tq7std::vector<uint32> codes;
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  CInstalledMapsList* maps = scene ? scene->GetInstalledMaps() : nullptr;
  bool full = false;
  for (uint32 i = 0; maps && !full && i < maps->GetCount(); ++i) {
    const CInstalledMapsList::TMapEntry* entry = maps->GetEntry(i);
    for (uint32 k = 0; entry && !full && k < entry->pairs.size(); ++k) {
      // The low byte of a pair is the country index; its other bits are not used here.
      const char* iso = CountryIso3FromIndex(int32(entry->pairs[k] & 0xFF));
      const bool three = iso && std::strlen(iso) == 3;
      TQ7_ASSERT_TEXT(three, "isoUtf8.GetLength() == 3");
      if (!three) continue;
      // A vector that cannot grow ends both loops through this flag, and the codes gathered so far
      // are requested.
      full = !codes.push_back(uint32(uint8(iso[0])) | uint32(uint8(iso[1])) << 8 | uint32(uint8(iso[2])) << 16);
    }
  }
  return RequestCountryTiles(codes, listener);
}

int COnlineMarkerOverlayManager::RequestCountryTiles(const tq7std::vector<uint32>& codes,
                                                     tq7Api::IProgressListener* listener) {
  if (codes.empty()) return -11;
  // Countries already requested by the running batch are left out: with DEU under way, a request
  // for DEU and FRA passes on FRA alone.
  tq7std::vector<uint32> fresh;
  for (uint32 i = 0; i < codes.size(); ++i)
    if (!m_RequestedIsos.contains(codes[i]) && !fresh.push_back(codes[i])) return -14;
  // Created at the first country request and then shared by all later ones, so that their update
  // times end up in one file.
  if (!m_UpdateInfo) m_UpdateInfo = OverlayUpdateInfoStorage::Create(CachePath("overlay.%u.update", m_Info.GetId(), 0));
  OverlaysOffboard* client = Client();
  if (!client || !m_UpdateInfo) return -28;
  if (client->RequestCountryTiles(m_Self,
                                  COverlayTilesForIsoDownloader::TDone(&COnlineMarkerOverlayManager::OnCountryTilesDone),
                                  m_Info.GetId(), fresh, m_UpdateInfo, listener) != 1)
    return -28;
  // The listener hears of the start only after the client has accepted, so a negative return comes
  // without any call to it.
  if (listener) listener->NotifyStart(false);
  ++m_ActiveIsoRequests;
  // The codes are marked after acceptance, so a refused request can be repeated. A code that could
  // not be stored for lack of memory would merely be requested again.
  for (uint32 i = 0; i < fresh.size(); ++i)
    if (!m_RequestedIsos.insert(fresh[i]).second && m_RequestedIsos.failed()) break;
  return 0;
}

void COnlineMarkerOverlayManager::OnCountryTilesDone(CMarkerOverlayManagerPtr self, uint32 version, int result,
                                                     tq7Api::IProgressListener* listener) {
  TQ7_ASSERT_TEXT(self.get() != nullptr, "ownPtr.get() != NULL");
  COnlineMarkerOverlayManager* me = static_cast<COnlineMarkerOverlayManager*>(self.get());
  if (!me) return;
  if (result == 0) {
    // The cached init data is loaded first, so that the next line can compare its version with the
    // one the country tiles came with.
    if (!me->m_InitLoaded && !me->m_InitRequestPending && !me->LoadOverlayInit()) me->RequestInit(0);
    me->RequestInit(version);
  }
  if (listener) listener->NotifyComplete(result, nullptr);
  TQ7_ASSERT_TEXT(me->m_ActiveIsoRequests > 0, "m_ActiveIsoRequests > 0");
  // Failed requests count down too. With two running, the first completion goes from 2 to 1 and
  // saves nothing; the second reaches 0, writes the update times once and clears the codes, so
  // that these countries can be requested again.
  if (--me->m_ActiveIsoRequests <= 0) {
    me->m_ActiveIsoRequests = 0;
    if (!me->m_UpdateInfo || !me->m_UpdateInfo->Save()) TQ7_ASSERT_TEXT(false, "NO_DISK_SPACE_OR_CODE_ERROR");
    me->m_RequestedIsos.clear();
  }
}

// ---------------------------------------------------------------------------
// The public overlay

tq7Api::IMarkerOverlayListener* COnlineMarkerOverlayManager::SetListener(tq7Api::IMarkerOverlayListener* listener) {
  // The replaced listener is returned, so the caller can put it back later.
  tq7Api::IMarkerOverlayListener* previous = m_Listener;
  m_Listener = listener;
  return previous;
}

int COnlineMarkerOverlayManager::GetMarkers(tq7Api::IList<tq7Api::IMarker*>&, int32_t, double, double, double, double,
                                            tq7Api::IProgressListener*) {
  // An online overlay takes its markers from tiles, so this call is not supported: it returns -4
  // and leaves the list as it was.
  TQ7_ASSERT_TEXT(false, "false");
  return -4;
}

int COnlineMarkerOverlayManager::CancelGetMarkers(tq7Api::IProgressListener*) {
  // GetMarkers starts nothing here, so there is nothing to cancel.
  TQ7_ASSERT_TEXT(false, "false");
  return -4;
}
