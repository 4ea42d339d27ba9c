// The traffic manager's requests: the missing-tile set and its batches, the
// expiry of shown tiles, the replies applied on the timer, the routing-data
// downloads around a point and the routing areas route calculation reads,
// and the event details addresses.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Engine/ApiImpl/Traffic.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/MapRes/MapFormat.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Engine/StringRes/CommonUiAccessors.h"
#include "Platform/Logger.h"
#include "Platform/Services/Numeric.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Streams/MemStream.h"
#include "SearchSys/src/TMC/TrafficMapData.h"

namespace {

// The square's corners with a half side in metres (a degree of latitude is
// 111132.94 m; one of longitude shrinks with the cosine of the latitude).
void SquareAround(const vec2i& p, int32 metres, recti& rect) {
  // A map unit is 1/100000 degree, so metres become degrees of latitude and then units: 40000 m
  // gives about 35993 units. At 60 degrees of latitude the cosine is 0.5 and the half width
  // doubles to about 71986.
  const double dy = double(metres) * 100000.0 / 111132.94444444444;
  double c = std::cos(double(p.y) / 100000.0 * 3.14159265358979323846 / 180.0);
  // The floor keeps the division finite at the poles; from there on the square is at most 100
  // times as wide as it is high.
  if (c < 0.01) c = 0.01;
  const double dx = dy / c;
  // The limits are applied while the value is still a double, because converting one outside the
  // int32 range is undefined. A square past the edge is cut off there instead of wrapping round.
  auto clamp = [](double v) { return int32(std::max(-2147483647.0, std::min(2147483647.0, v))); };
  rect = recti(clamp(p.x - dx), clamp(p.y - dy), clamp(p.x + dx), clamp(p.y + dy));
}

// The 64-bit parameters take the unsigned columns and rows of a decoded tile key without turning
// large ones negative. The right and bottom ends do not belong to the range.
bool InRange(const recti& r, int64 column, int64 row) {
  return column >= r.left && column < r.right && row >= r.top && row < r.bottom;
}

// Start >> s and ((end - 1) >> s) + 1 on each axis (an empty range stays empty).
recti ShiftRange(const recti& r, uint32 s) {
  if (r.right <= r.left || r.bottom <= r.top) return recti();
  // The last cell inside is shifted and the end put one behind it, so a partly covered coarse cell
  // still counts. With s = 2, columns 5 to 9 (end exclusive) become 1 to 3: 5 >> 2 is 1, and 8 >>
  // 2 is 2, plus 1. Shifting the end itself would give 2 and lose the cell holding column 8.
  return recti(r.left >> s, r.top >> s, ((r.right - 1) >> s) + 1, ((r.bottom - 1) >> s) + 1);
}

// Whether a difference fits the request's signed compact value (30 bits).
bool FitsCompact(uint32 difference) {
  // The caller subtracts unsigned values, which wraps, and the cast turns the result back into a
  // signed step: 5 - 7 arrives as 0xFFFFFFFE and is read as -2, which fits.
  const int32 d = int32(difference);
  return d >= -(1 << 29) && d < (1 << 29);
}

}  // namespace

// Values travel as differences between neighbours, so zeroing one entry also changes the
// difference to the next. For event values 500000000 and 1100000000 the step of 600000000 exceeds
// 536870911: the second entry becomes 0, and its new step of -500000000 fits.
bool CTrafficManager::FitRequestValues(CTrafficDownloader::TReqTilesLits& list) {
  bool any = false;
  // Each pass zeroes at least one entry or ends: it stops at the latest when
  // all values are 0.
  for (bool changed = true; changed;) {
    changed = false;
    uint32 events = 0, flows = 0;
    for (uint32 i = 0; i < list.size(); ++i) {
      CTrafficDownloader::TReqTileEntry& e = list[i];
      if (!FitsCompact(e.nEvtValue - events) || !FitsCompact(e.nFlowValue - flows)) {
        if (e.nEvtValue != 0 || e.nFlowValue != 0) {
          // Both values are given up together, even when just one of them was too far away. The
          // else branch cannot meet the first entry, since 0 against the starting 0 fits, so
          // list[i - 1] exists there.
          e.nEvtValue = e.nFlowValue = 0;
        } else {
          // 0 itself is too far from the entry before: that one goes as 0.
          list[i - 1].nEvtValue = list[i - 1].nFlowValue = 0;
        }
        // Another pass is needed because an entry zeroed backwards has a new difference to its own
        // predecessor, which this pass has already left behind.
        changed = any = true;
      }
      // Taken after the possible zeroing, so the next difference is measured from the value that
      // will really be sent.
      events = e.nEvtValue;
      flows = e.nFlowValue;
    }
  }
  return any;
}

bool CTrafficManager::IsOnlineMode() const {
  CEngine* engine = m_pScene ? m_pScene->GetEngine() : nullptr;
  return engine && engine->IsOffboardConnected();
}

bool CTrafficManager::IsSceneAtRest() const { return m_pScene && m_pScene->IsIdle(); }

bool CTrafficManager::MayRequestRouting() {
  // The country list doubles as the sign of an open store: it is empty when the store could not be
  // opened, and then no request is made.
  return m_active.load() && m_downloader.IsAvailable() && !m_store.GetCountries().empty() && IsOnlineMode();
}

bool CTrafficManager::MayRequestTile(uint32 tileKey, uint32 level, bool atRest) {
  if (!MayRequestRouting() || level < 6 || !m_pMap || !m_pMap->LookupTile(tileKey)) return false;
  return !atRest || IsSceneAtRest();
}

void CTrafficManager::AddMissingTile(uint32 tileKey, uint32 events, uint32 flows) {
  // An entry already in the set is left as it is. A tile whose request is under way therefore
  // keeps its kRequested mark and is not sent a second time.
  m_missing.insert(tileKey, TMissingEntry{events, flows});
}

CTrafficManager::TMissingTiles CTrafficManager::GetMissingTiles() {
  tq7PAutoLock lock(m_lock);
  return m_missing;
}

tq7PTime CTrafficManager::GetLastRoutingCheck() {
  tq7PAutoLock lock(m_lock);
  return m_lastRoutingCheck;
}

tq7PTime CTrafficManager::GetLastFullRoutingDownload() {
  tq7PAutoLock lock(m_lock);
  return m_lastFullDownload;
}

int32 CTrafficManager::GetRoutingRadius() const {
  CTraffic* prefs = m_pScene ? m_pScene->GetTraffic() : nullptr;
  return prefs ? prefs->GetDownloadRadius() : int32(kDefaultRoutingRadius);
}

uint32 CTrafficManager::GetUpdateInterval() const {
  CTraffic* prefs = m_pScene ? m_pScene->GetTraffic() : nullptr;
  return uint32(prefs ? prefs->GetUpdateInterval() : CTraffic::kMinUpdateInterval);
}

uint32 CTrafficManager::GetDataValidity() const {
  CTraffic* prefs = m_pScene ? m_pScene->GetTraffic() : nullptr;
  return uint32(prefs ? prefs->GetDataValidity() : CTraffic::kMaxDataValidity);
}

uint32 CTrafficManager::GetPositionRefreshInterval() const {
  CTraffic* prefs = m_pScene ? m_pScene->GetTraffic() : nullptr;
  return uint32(prefs ? prefs->GetPositionRefreshInterval() : CTraffic::kPositionRefreshInterval);
}

// ---------------------------------------------------------------------------
// Shown tiles and the batch of missing ones

void CTrafficManager::UpdateTile(const COverlayQuadtreeTilePtr& base) {
  // Tiles are left alone while the scene moves, so passing over the map neither queues requests
  // nor clears expired tiles.
  if (!base || !IsSceneAtRest()) return;
  COverlayTrafficTile* tile = AsTrafficTile(base.get());
  tq7PTime now;
  // Record expiries are compared with local time, here and in ReadStoredValues, while the routing
  // stamps use UTC. Mixing the two would shift the ages by the time zone offset.
  now.SetNowLocal();
  tq7PAutoLock lock(m_lock);
  if (MayRequestRouting() && m_downloader.HasServiceForMap(m_mapId)) {
    if (tile->m_ExpirationTime.GetValue() < now.GetValue() && m_pMap && m_pMap->LookupTile(tile->m_Id))
      AddMissingTile(tile->m_Id, tile->m_EventsValue, tile->m_FlowsValue);
    // With the service reachable an expired tile stays on the screen until its reply is applied;
    // the age limit below is for the case without it.
    return;
  }
  // Offline: a record expired past the tolerance is no longer shown.
  if (now.GetValue() - tile->m_ExpirationTime.GetValue() > int64(GetDataValidity()) * 1000000)
    tile->Clear(true);
}

// Entries are collected and marked under the lock, then sent without it. The mark stays until
// ApplyTileStatus erases the entry on a later timer tick, or until the request is refused below.
void CTrafficManager::RequestMissingData() {
  if (!m_downloader.IsAvailable()) return;
  OpenTranslations();
  CTrafficDownloader::TReqTilesLits list;
  bool withCountries = false;
  {
    tq7PAutoLock lock(m_lock);
    if (m_missing.empty()) return;
    const uint32 detailed = m_definition ? m_definition->m_MaxLevel : 0;
    for (TMissingTiles::iterator it = m_missing.begin(); it != m_missing.end(); ++it) {
      if (it->second.events == kRequested) continue;
      // One tile above the detailed level is enough to send the country list with the whole batch.
      if (!withCountries && m_definition && m_definition->GetTileLevel(it->first) != detailed) withCountries = true;
      list.push_back(CTrafficDownloader::TReqTileEntry{it->first, it->second.events, it->second.flows});
      // Marked in the same locked section that lists it, so another caller cannot put the same
      // tile into a second batch. The values have been copied into the list by then.
      it->second.events = kRequested;
    }
    if (list.failed()) {
      // what could not be listed goes out with the next batch
      for (uint32 i = 0; i < list.size(); ++i) m_missing.erase(list[i].nTileKey);
      return;
    }
  }
  if (list.empty()) return;
  // The set is walked in key order, which gives the ascending list this call expects.
  FitRequestValues(list);
  // The keys are kept apart from the list handed over, so the failure path does not depend on what
  // the downloader leaves in it.
  CTrafficDownloader::TReqTilesLits sent = list;
  const tq7std::vector<uint8>& countries = m_store.GetCountries();
  // The downloader is asked without the manager's lock: its transfers call
  // back into the manager, which takes the lock there.
  if (!m_downloader.RequestTiles(m_mapId, m_fileNumber, list, nullptr, nullptr, true,
                                 withCountries ? countries.data() : nullptr,
                                 withCountries ? uint32(countries.size()) : 0, this, nullptr)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Fail to request traffic tiles !");
    tq7PAutoLock lock(m_lock);
    // Without this the tiles would stay marked as requested and could not enter a batch again.
    for (uint32 i = 0; i < sent.size(); ++i) m_missing.erase(sent[i].nTileKey);
  }
}

CTrafficManager::IRouteTraffic* CTrafficManager::GetRouteTraffic() const {
  CNavigationService* nav = m_pScene ? m_pScene->GetNavigationService() : nullptr;
  return nav ? nav->GetRouteTraffic() : nullptr;
}

// Runs under the manager's lock, held by TimerEvent. Route owners are not called from here; their
// tile keys are handed back so that this can happen after the lock is released.
void CTrafficManager::ApplyTileStatus(tq7std::vector<uint32>& changedRouteTiles) {
  const uint32 detailed = m_definition ? m_definition->m_MaxLevel : 0;
  for (uint32 i = 0; i < m_statusQueue.size(); ++i) {
    const TTileStatus& s = m_statusQueue[i];
    COverlayQuadtreeTilePtr tile = m_tilesCache.Lookup(s.key);
    if (s.changed) {
      // A changed record is read again at the next culling.
      if (tile) {
        tile->Clear(true);
        // Set after Clear, so the new expiry is what remains on the emptied tile. An expiry of 0
        // means that none came with the record, and the tile's own is not overwritten with it.
        if (s.expiry.GetValue() != 0) AsTrafficTile(tile.get())->m_ExpirationTime = s.expiry;
      }
      if (m_pScene) m_pScene->SetRedrawFlags(3);
      // Routes work with detailed tile keys, so a changed overview tile causes a redraw but is not
      // reported to them.
      if (m_definition && m_definition->GetTileLevel(s.key) == detailed) changedRouteTiles.push_back(s.key);
    } else if (s.expiry.GetValue() != 0 && tile) {
      // An unchanged record just moves the expiry; the items already built stay in use.
      AsTrafficTile(tile.get())->m_ExpirationTime = s.expiry;
    }
    // Done for failed tiles too, whether or not the tile is still cached. It ends the requested
    // state, so the next UpdateTile that finds the tile expired can ask again.
    m_missing.erase(s.key);
  }
  m_statusQueue.clear();
}

// Each tick applies arrived records first, then decides on a routing refresh, and last lets the
// routes look at the new traffic. The middle part runs under the lock and just collects results;
// calls to routes, downloader and navigation service follow outside it.
void CTrafficManager::TimerEvent() {
  bool arrived = false, succeeded = false, refresh = false;
  vec2i point;
  // The routes are asked outside the lock: their owner locks its own table
  // and calls the manager under it.
  IRouteTraffic* routes = GetRouteTraffic();
  // Without a ready route this value stays. It lies outside any map rectangle, so
  // CheckRoutingRefresh declines and waits for its next interval.
  vec2i reference(kNoPosition, kNoPosition);
  if (routes && routes->HasReadyRoute(false)) reference = RoutingRefreshPosition(*routes);
  tq7std::vector<uint32> changed;
  {
    tq7PAutoLock lock(m_lock);
    ApplyTileStatus(changed);
    refresh = CheckRoutingRefresh(point, reference);
    arrived = m_replyArrived;
    succeeded = m_replySucceeded;
    // Read and reset in one locked section: a reply that comes in after this point sets the flags
    // again and is handled on the next tick.
    m_replyArrived = m_replySucceeded = false;
  }
  if (routes)
    for (uint32 i = 0; i < changed.size(); ++i) routes->OnTrafficTileChanged(this, changed[i]);
  // The download asks the downloader, which is never done under the lock.
  if (refresh) DownloadRoutingData(point, false);
  if (!arrived) return;
  // Routing records are loaded from the store once and then reused, so they are dropped before the
  // routes are checked, to make the check see the new records. They are dropped again afterwards
  // so that what the check loaded does not serve a later calculation.
  ClearRoutingData();
  if (CNavigationService* nav = m_pScene ? m_pScene->GetNavigationService() : nullptr)
    nav->CheckTrafficOnAllRoutes(this, succeeded);
  ClearRoutingData();
}

// ---------------------------------------------------------------------------
// Downloader replies (the HTTP worker's thread)

void CTrafficManager::ReceiveTilesComplete(int32 result, size_t session, CTrafficDownloader::TReqTilesLits* tiles) {
  tq7PAutoLock lock(m_lock);
  if (tiles) {
    for (uint32 i = 0; i < tiles->size(); ++i) {
      // A list of tiles comes with a failure. A status without change or expiry leaves the cached
      // tile as it is and merely makes ApplyTileStatus take the key out of the missing set.
      TTileStatus status{(*tiles)[i].nTileKey, 0, tq7PTime()};
      if (!m_statusQueue.push_back(status)) m_statusQueue.clear_failed();
    }
    TQ7_LOG(TQ7_LOG_ERROR, "Error receiving traffic tiles: %d", result);
  } else if (result != 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error receiving traffic tiles: %d", result);
  }
  // A reply is matched by session. If it belongs to the routing request it is finished now; if
  // that request's session is not known yet it is kept for DownloadRoutingData to compare;
  // otherwise it was an ordinary tile batch.
  if (session != 0 && session == m_routingRequest.load())
    FinishRoutingReply(result);
  else if (session != 0 && m_routingSessionPending)
    m_earlyRoutingReplies.emplace_back(session, result);
  // Set for tile batches as well as for routing replies, so either makes the timer check the
  // routes. The success flag is set by a routing reply alone.
  m_replyArrived = true;
}

void CTrafficManager::FinishRoutingReply(int32 result) {
  m_replySucceeded = result == 0;
  // The retry is bound to the map id and not to this object, since the manager may be gone when
  // the 5 seconds are over. A result of -3 is not retried.
  if (result != 0 && result != -3)
    tq7PEmulTimer::CallLater(kRoutingRetryMs, tq7std::procedure<void>(&CTrafficManager::RequestRoutingDataNow,
                                                                      uint32(m_mapId)));
  // Zero means no request pending, which is what WaitForRoutingData waits for. The result is
  // stored before it.
  m_routingRequest.store(0);
}

void CTrafficManager::ReceiveValidity(size_t session, int32 seconds) {
  tq7PAutoLock lock(m_lock);
  if (session != 0 && session == m_routingRequest.load())
    ApplyRoutingValidity(seconds);
  else if (session != 0 && m_routingSessionPending)
    m_earlyRoutingValidity.emplace_back(session, seconds);
}

void CTrafficManager::ApplyRoutingValidity(int32 seconds) {
  // A validity of a minute or more, or one not shorter than the update interval, leaves the normal
  // rhythm unchanged.
  if (seconds > 59 || int64(seconds) >= int64(GetUpdateInterval())) return;
  // The random part spreads the clients' next requests: a validity of 20 seconds gives a wait of
  // 25 to 75 seconds.
  const int32 wait = TQ7RandomInRange(5, 55) + seconds;
  // PostponeRouting takes the manager's lock itself, and the caller already holds it here, so the
  // stamps are moved by a deferred call.
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(this, &CTrafficManager::PostponeRouting, wait));
}

void CTrafficManager::PostponeRouting(int32 seconds) {
  tq7PAutoLock lock(m_lock);
  tq7PTime t;
  t.SetNowUTC();
  // Time values count microseconds. A stamp in the future makes the elapsed time negative, so the
  // wait adds to the interval: 40 seconds with a refresh interval of 300 makes the next check due
  // after 340.
  t.SetValue(t.GetValue() + int64(seconds) * 1000000);
  m_lastRoutingCheck = m_lastFullDownload = t;
}

void CTrafficManager::ResetRoutingTimes() {
  tq7PAutoLock lock(m_lock);
  // Zero stamps look long overdue. The next check passes its spacing test, and DownloadRoutingData
  // no longer counts the last full download as recent.
  m_lastRoutingCheck = m_lastFullDownload = tq7PTime();
}

// Looks the manager up again from the map id, and does nothing when scene, map or manager no
// longer exists. It sends no request itself: it resets the stamps, and the next timer tick acts on
// them.
void CTrafficManager::RequestRoutingDataNow(uint32 mapId) {
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  CQTMapMgr* map = scene ? scene->GetMultiMapMgr().GetMap(mapId) : nullptr;
  if (CTrafficManager* traffic = map ? map->GetTrafficManager() : nullptr) traffic->ResetRoutingTimes();
}

// ---------------------------------------------------------------------------
// Routing data

vec2i CTrafficManager::RoutingRefreshPosition(IRouteTraffic& routes) const {
  if (m_pScene) {
    const CNavigationSys& nav = m_pScene->GetNavigationSys();
    if (nav.IsNavPaused() == 1 && nav.HasGpsFix(true)) {
      // Preset to the off-map value, so a position that is not filled in is turned down by the map
      // test in CheckRoutingRefresh.
      vec2i p(kNoPosition, kNoPosition);
      nav.GetCurrentPosition(&p);
      return p;
    }
  }
  return routes.GetTrafficReferencePosition();
}

bool CTrafficManager::CheckRoutingRefresh(vec2i& p, const vec2i& reference) {
  if (!MayRequestRouting()) return false;
  tq7PTime now;
  now.SetNowUTC();
  const int64 spacing = int64(GetPositionRefreshInterval()) * 1000000;
  if (now.GetValue() - m_lastRoutingCheck.GetValue() <= spacing) return false;
  p = reference;
  // The corners are ordered with min and max because the rectangle may have its top above or below
  // its bottom in map units.
  const recti& r = *m_pMap->GetMapRect();
  if (p.x >= std::min(r.left, r.right) && p.x < std::max(r.left, r.right) && p.y >= std::min(r.top, r.bottom) &&
      p.y < std::max(r.top, r.bottom))
    return true;
  // Without this stamp an off-map point would be tested again on every 100 ms tick. For a point on
  // the map DownloadRoutingData sets it.
  m_lastRoutingCheck = now;
  return false;
}

bool CTrafficManager::ReadStoredValues(uint32 tileKey, uint32& events, uint32& flows, bool& hasRecords,
                                       bool* expired) {
  events = flows = 0;
  hasRecords = false;
  // A tile without a record counts as expired, so the caller asks for it.
  if (expired) *expired = true;
  tq7PBinMem record;
  bool found = false;
  tq7PTime expiry;
  if (!m_store.ReadTileRecord(record, tileKey, found, &expiry) || !found) return false;
  if (expired) {
    tq7PTime now;
    now.SetNowLocal();
    *expired = expiry.GetValue() < now.GetValue();
  }
  const uint8* d = static_cast<const uint8*>(record.GetData());
  const uint32 n = record.GetSize();
  // Numbers are put together from single bytes, low byte first, which works at odd offsets and on
  // any byte order.
  auto u32 = [d](uint32 at) { return uint32(d[at]) | uint32(d[at + 1]) << 8 | uint32(d[at + 2]) << 16 | uint32(d[at + 3]) << 24; };
  auto u16 = [d](uint32 at) { return uint32(d[at]) | uint32(d[at + 1]) << 8; };
  if (n < 4) return true;
  // The record starts with the length of the events section, which follows at once; the flows
  // section comes after it. Both begin with a 4-byte value and a 2-byte count. With a length of 20
  // the events value is at 4 and its count at 8, the flows value at 24 and its count at 28.
  const uint32 length = u32(0);
  if (length != 0 && n >= 10) {
    events = u32(4);
    hasRecords = u16(8) != 0;
  }
  // Computed in 64 bits, since a damaged length such as 0xFFFFFFFF plus 4 would wrap to 3 in 32
  // bits and pass as an offset inside the record.
  if (uint64(n) > uint64(length) + 4) {
    const uint64 at = uint64(length) + 4;
    if (at + 6 <= n) {
      flows = u32(uint32(at));
      hasRecords = hasRecords || u16(uint32(at) + 4) != 0;
    }
  }
  return true;
}

bool CTrafficManager::ReadStoredGridValue(uint32 recordKey, uint32& value, uint32& count) {
  value = count = 0;
  tq7PBinMem record;
  bool found = false;
  // Ten bytes cover the leading length, the value at 4 and the count at 8. Anything shorter is
  // treated like a missing record.
  if (!m_store.ReadTileRecord(record, recordKey, found, nullptr) || !found || record.GetSize() < 10) return false;
  const uint8* d = static_cast<const uint8*>(record.GetData());
  value = uint32(d[4]) | uint32(d[5]) << 8 | uint32(d[6]) << 16 | uint32(d[7]) << 24;
  count = uint32(d[8]) | uint32(d[9]) << 8;
  return true;
}

bool CTrafficManager::DownloadRoutingData(const vec2i& point, bool force) {
  CTrafficDownloader::TReqTilesLits list;
  recti range, wideRange;
  bool full = false;
  // What the routes answer, asked before the lock is taken.
  IRouteTraffic* routes = GetRouteTraffic();
  const bool routeReady = routes && routes->HasReadyRoute(true);
  tq7std::vector<uint32> keys;
  if (routes && !force) routes->CollectRouteTrafficTiles(this, keys);
  {
    tq7PAutoLock lock(m_lock);
    tq7PTime now;
    now.SetNowUTC();
    // Stamped before the tests below, so a request that is turned down also waits the full refresh
    // interval before the timer tries again.
    m_lastRoutingCheck = now;
    if (!MayRequestRouting() || !m_pMap) return false;
    const recti& r = *m_pMap->GetMapRect();
    if (point.x < std::min(r.left, r.right) || point.x >= std::max(r.left, r.right) ||
        point.y < std::min(r.top, r.bottom) || point.y >= std::max(r.top, r.bottom)) {
      TQ7_LOG(TQ7_LOG_ERROR, "Error requesting DownloadRoutingData for point (%d, %d)", point.x, point.y);
      return false;
    }
    const uint32 depth = m_definition->m_MaxLevel;
    const bool recent = now.GetValue() - m_lastFullDownload.GetValue() <= int64(GetUpdateInterval()) * 1000000;
    // A full download needs force, or a ready route together with an outdated last download. In
    // the other cases just the tiles along the routes whose records are missing or expired are
    // queued.
    if (!force && (recent || !routeReady)) {
      TQ7_LOG(TQ7_LOG_WARNING, "### Download traffic along existing routes");
      for (uint32 i = 0; i < keys.size(); ++i) {
        if (m_missing.find(keys[i]) != m_missing.end()) continue;
        uint32 events = 0, flows = 0;
        bool any = false, expired = true;
        ReadStoredValues(keys[i], events, flows, any, &expired);
        if (expired) AddMissingTile(keys[i], events, flows);
      }
    } else {
      TQ7_LOG(TQ7_LOG_WARNING, "### Download traffic for routing arround (%d, %d) and radius %d m", point.x, point.y,
              GetRoutingRadius());
      // Stamped when asked, not when answered, so a slow reply does not lead to a second full
      // download.
      m_lastFullDownload = now;
      full = true;
      SquareRange(range, point, GetRoutingRadius(), &m_routingRect);
      for (int32 y = range.top; y < range.bottom; ++y)
        for (int32 x = range.left; x < range.right; ++x) {
          const uint32 key = m_definition->GetTileId(x, y, depth);
          if (m_missing.find(key) != m_missing.end()) continue;
          uint32 events = 0, flows = 0;
          bool any = false;
          // The request carries the whole range anyway. The list names just the tiles that hold
          // records, so that the server learns which values are here already; a tile with an empty
          // record is left out.
          if (ReadStoredValues(key, events, flows, any, nullptr) && any)
            list.push_back(CTrafficDownloader::TReqTileEntry{key, events, flows});
        }
      // The wide square on the roadblock grid.
      SquareRange(wideRange, point, kWideRadius, &m_wideRoadblockRect);
      const recti rb = ShiftRange(wideRange, depth > 6 ? depth - 6 : 0);
      for (int32 y = rb.top; y < rb.bottom; ++y)
        for (int32 x = rb.left; x < rb.right; ++x) {
          const uint32 key = MakeGridTileId9(uint32(x), uint32(y));
          uint32 value = 0, count = 0;
          if (ReadStoredGridValue(key, value, count) && count != 0)
            list.push_back(CTrafficDownloader::TReqTileEntry{key, value, 0});
        }
      // The routing range on the upper routing level grid.
      if (CMapBaseValues* base = m_pMap->GetMapBaseVal()) {
        const int32 upper = base->GetUpperLevelDepth();
        // Each upper level halves the grid, so the shift is the difference in depth: detailed
        // depth 13 and upper level 6 give 7, and column 1000 falls into cell 7. An upper level at
        // or below the detailed depth gives no shift.
        const uint32 s = upper >= 0 && uint32(upper) < depth ? depth - uint32(upper) : 0;
        const recti uf = ShiftRange(range, s);
        for (int32 y = uf.top; y < uf.bottom; ++y)
          for (int32 x = uf.left; x < uf.right; ++x) {
            const uint32 key = MakeGridTileId(*base, uint32(x), uint32(y));
            uint32 value = 0, count = 0;
            if (ReadStoredGridValue(key, value, count) && count != 0)
              list.push_back(CTrafficDownloader::TReqTileEntry{key, value, 0});
          }
      }
      if (list.failed()) list.clear();  // the server then sends the areas whole
      FitRequestValues(list);
    }
  }
  if (!full) {
    // The route tiles queued above leave through the ordinary batch, together with whatever else
    // was missing. It has no routing session, so WaitForRoutingData does not wait for it.
    RequestMissingData();
    return true;
  }
  const tq7std::vector<uint8>& countries = m_store.GetCountries();
  size_t session = 0;
  {
    tq7PAutoLock lock(m_lock);
    // Raised before the request goes out, so a reply that overtakes the session number is kept.
    // The lists are emptied first so that nothing from an earlier request is compared.
    m_routingSessionPending = true;
    m_earlyRoutingReplies.clear();
    m_earlyRoutingValidity.clear();
  }
  // Without the lock, as every request: the transfers call back into the manager.
  bool asked = m_downloader.RequestTiles(m_mapId, m_fileNumber, list, &range, &wideRange, true, countries.data(),
                                         uint32(countries.size()), this, &session);
  if (!asked) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error requesting traffic for routing step 1");
    // The second attempt drops the held values and sends the two ranges alone.
    list.clear();
    asked = m_downloader.RequestTiles(m_mapId, m_fileNumber, list, &range, &wideRange, true, countries.data(),
                                      uint32(countries.size()), this, &session);
    if (!asked) TQ7_LOG(TQ7_LOG_ERROR, "Error requesting traffic for routing step 2");
  }
  tq7PAutoLock lock(m_lock);
  // Lowered under the same lock that publishes the session, so a reply is either in the early
  // lists or finds the session; there is no gap between the two.
  m_routingSessionPending = false;
  if (asked) {
    // A reply quicker than this thread is taken as if it came now.
    m_routingRequest.store(session);
    // Validity goes before the replies: FinishRoutingReply sets the request back to 0, after which
    // the session test here would fail and the validity would be lost.
    for (const std::pair<size_t, int32>& v : m_earlyRoutingValidity)
      if (v.first == session && m_routingRequest.load() == session) ApplyRoutingValidity(v.second);
    for (const std::pair<size_t, int32>& r : m_earlyRoutingReplies)
      if (r.first == session && m_routingRequest.load() == session) FinishRoutingReply(r.second);
  }
  m_earlyRoutingReplies.clear();
  m_earlyRoutingValidity.clear();
  return asked;
}

void CTrafficManager::SquareRange(recti& range, const vec2i& point, int32 metres, recti* rect) const {
  recti square;
  SquareAround(point, metres, square);
  if (rect) *rect = square;
  // Emptied first, so each early return leaves an empty range, while the square itself has already
  // been handed out.
  range = recti();
  if (!m_definition) return;
  const TQuadtreeDefinition& d = *m_definition;
  if (d.m_TileWidth <= 0 || d.m_TileHeight <= 0) return;
  const int64 columns = int64(d.m_TilesAcross) << d.m_MaxLevel, rows = int64(d.m_TilesDown) << d.m_MaxLevel;
  auto cell = [](int64 v, int64 origin, int64 size) {
    const int64 o = v - origin;
    // Rounds down for negative offsets too, where plain division rounds towards 0: with a size of
    // 10, an offset of -1 belongs to cell -1, not 0. A square left of the grid would otherwise
    // seem to touch its first column.
    return o >= 0 ? o / size : -((-o + size - 1) / size);
  };
  const int64 x0 = std::max<int64>(0, cell(square.left, d.m_OriginX, d.m_TileWidth));
  const int64 y0 = std::max<int64>(0, cell(square.top, d.m_OriginY, d.m_TileHeight));
  // The cell of the last unit inside the square, plus one. With tiles 100 wide from origin 0, a
  // right edge of 300 gives cell 2 and the end 3, so a tile that is merely touched at its border
  // stays out.
  const int64 x1 = std::min<int64>(columns, cell(int64(square.right) - 1, d.m_OriginX, d.m_TileWidth) + 1);
  const int64 y1 = std::min<int64>(rows, cell(int64(square.bottom) - 1, d.m_OriginY, d.m_TileHeight) + 1);
  if (x1 <= x0 || y1 <= y0) return;
  range = recti(int32(x0), int32(y0), int32(x1), int32(y1));
}

void CTrafficManager::GetRoutingArea(recti& range, const vec2i& point, bool wide, recti* rect) const {
  SquareRange(range, point, wide ? int32(kWideRadius) : GetRoutingRadius(), rect);
}

void CTrafficManager::SetRoutingArea(int32 x, int32 y, bool group1) {
  recti detailed, wide;
  GetRoutingArea(detailed, vec2i(x, y), false, nullptr);
  GetRoutingArea(wide, vec2i(x, y), true, nullptr);
  const uint32 depth = m_definition ? m_definition->m_MaxLevel : 0;
  CMapBaseValues* base = m_pMap ? m_pMap->GetMapBaseVal() : nullptr;
  const int32 upper = base ? base->GetUpperLevelDepth() : 6;
  if (upper != 6 && !m_warnedUpperLevel) {
    // The wide test shifts by the upper routing level but compares with
    // the roadblock grid: the two agree only at level 6.
    TQ7_LOG(TQ7_LOG_WARNING, "Traffic routing area: upper routing level %d is not 6", upper);
    m_warnedUpperLevel = true;
  }
  const uint32 s = upper >= 0 && uint32(upper) < depth ? depth - uint32(upper) : 0;
  // The upper grid range comes from the normal routing square and the roadblock range from the
  // wide one, so roadblocks are considered much farther out than speeds.
  SetRoutingAreaRanges(group1, detailed, ShiftRange(detailed, s), ShiftRange(wide, depth > 6 ? depth - 6 : 0));
}

bool CTrafficManager::IsTileInRoutingArea(uint32 tileKey, bool detailed, bool group1) {
  uint32 column = 0, row = 0, level = 0;
  TQ7DecodeTileId(tileKey, column, row, level);
  tq7PAutoLock lock(m_lock);
  const TRoutingArea& a = m_routingArea[group1 ? 1 : 0];
  if (detailed) return InRange(a.range[0], column, row);
  CMapBaseValues* base = m_pMap ? m_pMap->GetMapBaseVal() : nullptr;
  const int32 upper = base ? base->GetUpperLevelDepth() : 6;
  const uint32 depth = m_definition ? m_definition->m_MaxLevel : 0;
  // The level decoded from the key is not used: the shift assumes a key of the detailed level.
  const uint32 s = upper >= 0 && uint32(upper) < depth ? depth - uint32(upper) : 0;
  return InRange(a.range[2], column >> s, row >> s);
}

bool CTrafficManager::GetCountries(const uint8*& bytes, uint32& count, const vec2i&) const {
  const tq7std::vector<uint8>& countries = m_store.GetCountries();
  if (countries.empty()) return false;
  // The pointer leads into the store's own list, so it holds only as long as that list is not
  // changed.
  bytes = countries.data();
  count = uint32(countries.size());
  return true;
}

// ---------------------------------------------------------------------------
// Details addresses

void CTrafficManager::FormatDetails(tq7PWString& out, uint32 eventId, bool full) {
  const char* base = m_downloader.GetPrevTrafficUrl();
  char text[1024];
  int n = snprintf(text, sizeof text, "%s/?Map=%d_%d&Event=%d&Lang=%d_%d_%d_%d&Flags=%d&Tz=%d", base ? base : "",
                   int32(m_mapId), int32(m_fileNumber), int32(eventId), int32(m_language.language),
                   int32(m_language.region), int32(m_language.script), int32(m_language.variant), 2,
                   int32(tq7PTime::GetUTCOffsetMinutes()));
  // snprintf returns the length the whole text would have had. A value of 1024 or more means it
  // was cut, and then nothing is appended, as the offset would lie outside the buffer.
  if (full && n > 0 && size_t(n) < sizeof text) {
    static const char* const kUnits[3] = {"metric", "imperial-uk", "imperial-us"};
    const int32 unit = GetDistanceUnitSetting();
    CLayerMgr* layers = m_pScene ? m_pScene->GetLayerMgr() : nullptr;
    const bool night = layers && layers->IsNightColors();
    // A unit setting outside 0 to 2 falls back to metric, and without a layer manager it counts as
    // day. Setting 1 with night colours appends "&Metric=imperial-uk&Day=0".
    snprintf(text + n, sizeof text - size_t(n), "&Metric=%s&Day=%d", kUnits[unit >= 0 && unit <= 2 ? unit : 0],
             night ? 0 : 1);
  }
  out = tq7PWString(text);
}

void CTrafficManager::FormatDetailsURL(tq7PWString& out, uint32 eventId) { FormatDetails(out, eventId, false); }

void CTrafficManager::FormatFullDetailsURL(tq7PWString& out, uint32 eventId) { FormatDetails(out, eventId, true); }
