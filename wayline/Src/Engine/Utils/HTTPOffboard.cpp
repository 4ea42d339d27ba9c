/*
 * Connect asks the service for the map list, the observer methods gather the reply in a buffer
 * shared under m_replyLock, and a posted timer call then has the host rebuild its list, which
 * makes the state connected. A failed transfer or an unusable list leaves the state at connecting
 * and schedules another attempt after a growing delay. Map, tile and satellite requests are
 * refused unless connected, while routes and searches are not checked here. Each kind of operation
 * is passed to a helper created on first use and deleted in the destructor, after the pool's
 * transfers and the pending timer calls have been cancelled.
 */
#include "Engine/Utils/HTTPOffboard.h"

#include "Engine/QTMap/QTMapLoader.h"

#include "Engine/Utils/HTTPOffboardCalculateRoute.h"
#include "Engine/Utils/HTTPOffboardDownloadSatellite.h"
#include "Engine/Utils/HTTPOffboardDownloadTiles.h"
#include "Engine/Utils/HTTPOffboardInitMap.h"
#include "Engine/Utils/HTTPOffboardSearch.h"
#include "Engine/Utils/OnlineDataStorage.h"
#include "Engine/Utils/TilesDiskCache.h"
#include "Platform/Internet/BinMemOutputStream.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Timers.h"

namespace tq7Online {
// Covers failures to resolve, to connect or to finish in time. Any other result, such as a
// cancellation, a send error or a failed disk write, ends the request.
bool IsRetryableTransferResult(int32 result) {
  return result == HTTP_PROXY_NOT_RESOLVED || result == HTTP_HOST_NOT_RESOLVED || result == HTTP_TIMED_OUT ||
         result == HTTP_CANNOT_CONNECT || result == HTTP_TRY_AGAIN;
}
}  // namespace tq7Online

using namespace tq7Online;

namespace {
// The constructor registers these ids and the destructor cancels by them, so an owner id left out
// here could have transfers running on after this object.
const uint32 kOwners[] = {kOwnerMapList, kOwnerInitMap, kOwnerTiles, kOwnerSatellite, kOwnerRoute, kOwnerSearch};
}

HTTPOffboard::HTTPOffboard(HTTPConnectionPool* pool, THost* host)
    : m_pPool(pool ? pool : tq7Platform::GetConnectionPool()), m_pHost(host) {
  if (!m_pPool) return;
  for (uint32 owner : kOwners) m_pPool->RegisterOwner(owner);
  m_pPool->SetBytesSentCallback(tq7std::function<void, unsigned int>(this, &HTTPOffboard::AddBytesSent));
  m_pPool->SetBytesReceivedCallback(tq7std::function<void, unsigned int>(this, &HTTPOffboard::AddBytesReceived));
}

HTTPOffboard::~HTTPOffboard() {
  // The observers of running transfers point here: they end before this goes.
  if (m_pPool) {
    for (uint32 owner : kOwners) {
      m_pPool->Cancel(owner, false, 0, true, true);
      m_pPool->UnregisterOwner(owner);
    }
    // The pool may outlive this object, so callbacks bound to it are replaced with empty ones.
    m_pPool->SetBytesSentCallback(tq7std::function<void, unsigned int>());
    m_pPool->SetBytesReceivedCallback(tq7std::function<void, unsigned int>());
  }
  // Runs after the pool has been cancelled, because a transfer that is ending can still post a
  // timer call to this object.
  tq7PEmulTimer::CancelCalls(this);
  // The helpers go last, since transfer observers reach them through plain pointers.
  delete m_pInitMap;
  delete m_pRoute;
  delete m_pSearch;
  delete m_pTiles;
  delete m_pSatellite;
}

tq7PStreamPtr HTTPOffboard::EncodeVarints(const uint64* values, uint32 count) {
  return BuildBody([&](TEncodeCursor& c) {
    bool ok = true;
    // The field number is the index plus one and its key is that number shifted left by three,
    // with wire type 0. Two values thus get the keys 8 and 16, and a zero value is written too.
    for (uint32 i = 0; ok && i < count; ++i) ok = c.PutVarint(uint64(i + 1) << 3) && c.PutVarint(values[i]);
    return ok;
  });
}

bool HTTPOffboard::Connect() {
  if (state == kConnected) {
    Host().SetOnlineState(true);
    return true;
  }
  if (state == kConnecting) return true;
  tq7PAString base;
  // The map id -1 asks for the service without naming a map. A failure before the pool accepts the
  // request returns false and schedules no retry.
  if (!Host().GetServiceAddress(kServiceMap, -1, base) || base.GetLength() == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "List map service unavailable");
    return false;
  }
  uint64 variant = Host().GetAppVariant();
  tq7PStreamPtr body = EncodeVarints(&variant, 1);
  if (!body || !m_pPool) return false;
  tq7PAString url;
  url.Format(kMapListPath, base.GetString());
  {
    tq7PAutoLock g(m_replyLock);
    m_reply.SetSize(0);
    m_replyFailed = false;
  }
  // The state changes before the pool may complete on a worker.
  state = kConnecting;
  // The pool answers 1 when it has accepted the request. Otherwise the state has to return to
  // offline, because a later Connect would take kConnecting for a request in progress and send
  // nothing.
  if (m_pPool->Request(url, body, this, kOwnerMapList, 0, false, Host().GetStatistics(), 0, 0, nullptr) != 1) {
    state = kOffline;
    return false;
  }
  return true;
}

bool HTTPOffboard::Disconnect() {
  if (state == kConnected) Host().SetOnlineState(false);
  // Set before the cancel below, so that a completion the cancel brings about finds the state no
  // longer connecting and neither retries nor loads a list.
  state = kOffline;
  m_backOffMs = 0;
  // A retry still pending belongs to the connection just closed.
  ++m_generation;
  if (m_pPool) m_pPool->Cancel(0, true, 0, true, false);
  return true;
}

void HTTPOffboard::Reconnect(uint32 generation) {
  // The state alone is not enough: after a Disconnect and a new Connect it is kConnecting again. A
  // retry stamped with generation 0 then meets generation 1 and is dropped.
  if (generation != m_generation || state != kConnecting) return;  // went offline meanwhile
  // Connect returns at once while the state is kConnecting, so the state is reset for the request
  // to go out.
  state = kOffline;
  Connect();
}

void HTTPOffboard::HeaderRecieved(const HttpEngineHeader& header) {
  int64 expected = header.GetUncompressedSize();
  // The content size stands in when the header gives no positive uncompressed size.
  if (expected <= 0) expected = header.GetContentSize();
  tq7PAutoLock g(m_replyLock);
  m_reply.SetSize(0);
  // An error page is no map list.
  m_replyFailed = header.GetStatus() != 200;
  // Only a hint for the capacity: the data decides the size.
  if (expected > 0 && uint64(expected) > m_reply.GetCapacity()) {
    // An announced size of 100 MB reserves only 16 MB; the writes that follow can still grow the
    // buffer past that.
    uint32 hint = expected > int64(kReplyHintCap) ? uint32(kReplyHintCap) : uint32(expected);
    m_reply.SetSize(hint);
    m_reply.SetSize(0);
  }
  m_reply.SeekToBegin();
}

int HTTPOffboard::DataReceived(const void* data, uint32 size) {
  tq7PAutoLock g(m_replyLock);
  // The body of an error reply is swallowed without an error, and HttRequestCompleted turns the
  // finished transfer into a failure.
  if (m_replyFailed) return 0;
  if (m_reply.Write(data, size) != size) return HTTP_NO_MEMORY;
  return 0;
}

void HTTPOffboard::HttRequestCompleted(int result) {
  {
    tq7PAutoLock g(m_replyLock);
    // A transfer can complete with 0 although the status was not 200, so the flag set by the
    // header decides.
    if (result == 0 && m_replyFailed) result = HTTP_FAILED;
  }
  if (result != 0) {
    {
      tq7PAutoLock g(m_replyLock);
      m_reply.SetSize(0);
    }
    // This runs on a pool worker, so the state and the back-off are left to the timer thread.
    tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(this, &HTTPOffboard::OnMapListFailed));
    return;
  }
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(this, &HTTPOffboard::OnMapListReceived));
}

// The state stays kConnecting during the wait, so a Connect call in the meantime starts no second
// request.
void HTTPOffboard::OnMapListFailed() {
  if (state != kConnecting) return;
  uint32 delay = m_backOffMs;
  // The delay used now is the stored one, and the next is stored here. Successive failures wait 0,
  // 1, 2, 4, 8, 16, 32 and then 60 seconds: 32000 is at least half of the limit, so it goes to
  // 60000 and not to 64000.
  m_backOffMs = delay == 0 ? uint32(kFirstBackOffMs) : delay >= kLongestBackOffMs / 2 ? uint32(kLongestBackOffMs)
                                                                                        : delay * 2;
  TQ7_LOG(TQ7_LOG_WARNING, "Map list transfer failed, next attempt in %u ms", delay);
  tq7PEmulTimer::CallLater(delay, tq7std::procedure<void>(this, &HTTPOffboard::Reconnect, m_generation));
}

void HTTPOffboard::OnMapListReceived() {
  if (state != kConnecting) {
    tq7PAutoLock g(m_replyLock);
    m_reply.Close();
    return;
  }
  // The bytes received are taken out under the reply's lock and the list is
  // reloaded after it is released: the reload may close the connection,
  // whose cancel takes the pool's lock, and the pool's workers take the
  // reply's lock while they hold their engine's.
  tq7PBinMem exact;
  bool copied;
  {
    tq7PAutoLock g(m_replyLock);
    uint32 size = uint32(m_reply.GetSize());
    // An empty reply counts as not copied; the host is then not asked to reload, and the attempt
    // is retried like a failed transfer.
    copied = size > 0 && exact.Write(m_reply.GetData(), size) == size;
    m_reply.Close();
  }
  // A reader sees exactly the bytes received.
  exact.SeekToBegin();
  bool loaded = copied && Host().ReloadMapList(&exact);
  // The reload itself closed the connection (an empty server list, a region
  // newer than the online map): it stays closed.
  if (state != kConnecting) return;
  if (loaded && Host().AllowsOnlineServices()) {
    m_backOffMs = 0;
    // The state changes before the host is told, because map and tile requests made in response
    // would be refused in any other state.
    state = kConnected;
    Host().SetOnlineState(true);
    Host().ReloadClientMaps();
    return;
  }
  // Neither loaded nor allowed: not left connecting for ever.
  TQ7_LOG(TQ7_LOG_ERROR, loaded ? "Online services not allowed" : "Map list not loaded");
  // Only a list that did not load is tried again. When the settings forbid online services the
  // state goes offline and no retry is scheduled.
  if (!loaded) {
    OnMapListFailed();
  } else {
    state = kOffline;
  }
}

bool HTTPOffboard::InitMap(uint32 mapId, uint32 version, TOffboardDataTransferStatistics* statistics,
                           const TOperationObserver& observer) {
  if (state != kConnected) return false;
  // The helper is kept for later calls and lives until the destructor.
  if (!m_pInitMap && !(m_pInitMap = new HTTPOffboardInitMap(this))) return false;
  return m_pInitMap->InitMap(mapId, version, statistics, observer);
}

bool HTTPOffboard::DownloadTiles(uint32 mapId, const tq7std::vector<CQTreeNode*>* tiles,
                                 const tq7std::vector<CQTreeNode*>* tiles1, TOffboardDataTransferStatistics* statistics,
                                 const TOperationObserver& observer) {
  if (state != kConnected) return false;
  if (!m_pTiles && !(m_pTiles = new HTTPOffboardDownloadTiles(this))) return false;
  return m_pTiles->DownloadTiles(mapId, tiles, tiles1, statistics, observer);
}

bool HTTPOffboard::DownloadTileIds(uint32 mapId, const tq7std::vector<uint32>& tiles,
                                   const tq7std::vector<uint32>& tiles1, TOffboardDataTransferStatistics* statistics,
                                   const TOperationObserver& observer) {
  if (state != kConnected) return false;
  // Shares its helper with DownloadTiles, so whichever of the two is called first creates it.
  if (!m_pTiles && !(m_pTiles = new HTTPOffboardDownloadTiles(this))) return false;
  return m_pTiles->DownloadTileIds(mapId, tiles, tiles1, statistics, observer);
}

void HTTPOffboard::CancelTiles(uint32 mapId) {
  if (!m_pPool) return;
  // The caller may hold the map's lock, which a running transfer takes to
  // link a second block: the map's writes stop for the wait.
  CQTMapLoader* map = Host().GetMap(mapId);
  // A map that is not open has no cache to hold back, and the cancel then runs alone.
  TTilesDiskCache* cache = map ? map->GetMapDB().GetDiskCache() : nullptr;
  if (cache) cache->SetWritesStopped(true);
  m_pPool->Cancel(kOwnerTiles, false, mapId, false, true);
  // Writes may resume only after the cancel has returned, since it waits for the running transfer.
  if (cache) cache->SetWritesStopped(false);
}

bool HTTPOffboard::DownloadSatellite(const tq7std::deque<uint64>& keys, TOffboardDataTransferStatistics* statistics) {
  if (state != kConnected) return false;
  if (!m_pSatellite && !(m_pSatellite = new HTTPOffboardDownloadSatellite(this))) return false;
  return m_pSatellite->DownloadTiles(keys, statistics, Host().GetSquareCache());
}

void HTTPOffboard::CancelSatellite() {
  if (m_pPool) m_pPool->Cancel(kOwnerSatellite, false, 0, true, true);
}

// The connection state is not checked, but a map that cannot be opened is first fetched through
// InitMap, which does need a connection.
int32 HTTPOffboard::CalculateRoute(TRouteParams* params, TOffboardDataTransferStatistics* statistics) {
  if (!m_pRoute && !(m_pRoute = new HTTPOffboardCalculateRoute(this))) {
    TQ7_LOG(TQ7_LOG_ERROR, "Http route processor allocation failed");
    return HTTP_NO_MEMORY;
  }
  return m_pRoute->CalculateRoute(params, statistics);
}

void HTTPOffboard::CancelCalculateRoute(uint32 routeInstanceId) {
  // The mark comes before the pool's cancel: in the other order, an attempt failing in between
  // could send a retry that the cancel no longer sees. It also stops a request that is still
  // waiting for its map and is not in the pool under this owner.
  if (m_pRoute) m_pRoute->Cancel(routeInstanceId);
  if (m_pPool) m_pPool->Cancel(kOwnerRoute, false, routeInstanceId, false, true);
}

int32 HTTPOffboard::Search(const TSearchInput* input, TOffboardDataTransferStatistics* statistics) {
  if (!m_pSearch && !(m_pSearch = new HTTPOffboardSearch(this))) {
    TQ7_LOG(TQ7_LOG_ERROR, "Http search processor allocation failed");
    return HTTP_NO_MEMORY;
  }
  return m_pSearch->Search(input, statistics);
}

void HTTPOffboard::CancelSearch(CAtomicSearchObj* owner) {
  if (m_pSearch) {
    m_pSearch->CancelSearch(owner);
  } else if (m_pPool) {
    // The request id is computed by a static function, so this works without a search helper.
    m_pPool->Cancel(kOwnerSearch, false, HTTPOffboardSearch::RequestIdOf(owner), false, true);
  }
}

void HTTPOffboard::NotifyOperationObserver(int32 result, TOperationObserver observer) {
  // Stored before either procedure runs, so that both can read it.
  if (observer.result) *observer.result = result;
  if (result == 0)
    observer.success();
  else
    observer.failure();
  if (result == HTTP_IO_ERROR) {
    if (COnlineDataStorage* storage = Host().GetStorage()) storage->CleanUp();
  }
}

void HTTPOffboard::PostRouteFailed(uint32 routeInstanceId, int32 code) {
  // Only the id and the code are carried, so the observer that reports the failure may be deleted
  // before the call fires.
  tq7PEmulTimer::CallLater(1, tq7std::procedure<void>(this, &HTTPOffboard::FireRouteFailed, routeInstanceId, code));
}

void HTTPOffboard::FireRouteFailed(uint32 routeInstanceId, int32 code) {
  Host().OnOnlineRouteFailed(routeInstanceId, code);
}
