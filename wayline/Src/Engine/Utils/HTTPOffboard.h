// The engine's one connection to the online map service: the connection
// state, the server's map list fetched on going online, and the entry point
// of every online map operation. Every transfer goes through the HTTP
// connection pool under an owner id of this object; completions arrive on
// HTTP worker threads and are carried over to the timer thread.
#pragma once
#include <atomic>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/ApiImpl/TransferStatistics.h"
#include <string>
#include <vector>

#include "Platform/TQ7MemMgr.h"
#include "Platform/DString.h"
#include "Platform/Internet/BinMemOutputStream.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/StructureEncoder.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/deque.h"
#include "Platform/stl/vector.h"
#include "Platform/stl_bind.h"

namespace tq7Api {
class IOffboardListener;
}
class COnlineDataStorage;
class HTTPOffboardInitMap;
class HTTPOffboardCalculateRoute;
class CQTreeNode;
class HTTPOffboardSearch;
class HTTPOffboardDownloadTiles;
class HTTPOffboardDownloadSatellite;
class CQTMapLoader;
class ISatelliteSquareCache;
class CAtomicSearchObj;
struct TSearchInput;
struct TRouteParams;

// The application's listener of connection changes.
class IConnectionStatusListener {
 public:
  virtual ~IConnectionStatusListener() {}
  virtual void OnConnectionStatusUpdate(int32 state) = 0;
};

namespace tq7Online {
// The edition suffix of every service path (the test server uses the same).
constexpr const char* kPathSuffix = "_terra6";
constexpr const char* kMapListPath = "%s/listmap_terra6";
constexpr const char* kInitMapPath = "%s/initmap_terra6";
constexpr const char* kRoutePath = "%s/route_terra6";
constexpr const char* kTilesPath = "%s/tilemap_terra6";
constexpr const char* kSatellitePath = "%s/satellite_terra6";
constexpr const char* kSearchPath = "%s/search_terra6";

enum : uint32 {
  kServiceMap = 1,
  kServiceSatellite = 2,
  kServiceSearch = 6,
  kServiceRoute = 7,
};
enum : uint32 {
  kOwnerMapList = 0x10000,
  kOwnerInitMap = 0x10001,
  kOwnerTiles = 0x10002,
  kOwnerSatellite = 0x20000,
  kOwnerSearch = 0x60000,
  kOwnerRoute = 0x70000,
};
// The transfer results after which a request may go to the service again.
bool IsRetryableTransferResult(int32 result);
}  // namespace tq7Online

class HTTPOffboard : public HttpEngineObserver {
 public:
  static constexpr const char* kLogPath = "Engine/Utils/HTTPOffboard";
  // Back-off of a failing map list: the first retry on the next tick, then
  // from 1 s, doubling, to at most 60 s.
  enum : uint32 { kFirstBackOffMs = 1000, kLongestBackOffMs = 60000 };
  // The map-list reply's size header is only a capacity hint up to this.
  enum : uint32 { kReplyHintCap = 16u << 20 };

  // The completion observer of online map operations, passed by value.
  struct TOperationObserver {
    tq7std::procedure<void> success;
    tq7std::procedure<void> failure;
    std::shared_ptr<int32> result;
  };

  // What the connection asks of the rest of the engine: the services list,
  // the settings, the installed-maps list, the engine's online state, the
  // map listeners, the map managers and the navigation service.
  class THost {
   public:
    virtual ~THost() {}
    // The base address of a service (for a map's country when mapId is not
    // -1); false when the services list has none.
    virtual bool GetServiceAddress(uint32 serviceId, int64 mapId, tq7PAString& out) {
      (void)serviceId;
      (void)mapId;
      (void)out;
      return false;
    }
    // How many addresses the services list knows for a service.
    virtual uint32 GetServiceAddressCount(uint32 serviceId) {
      (void)serviceId;
      return 1;
    }
    virtual uint32 GetAppVariant() { return 0; }
    virtual bool AllowsOnlineServices() { return true; }
    virtual void SetOnlineState(bool online) { (void)online; }
    // The installed-maps list rebuilt from the server's map list.
    virtual bool ReloadMapList(tq7PStream* reply) {
      (void)reply;
      return false;
    }
    // The API command server's client reloads its maps.
    virtual void ReloadClientMaps() {}
    // A map's file arrived: its list entries marked online, the client and the
    // map services refreshed, the map listeners told.
    virtual void OnMapInitialised(uint32 mapId) { (void)mapId; }
    virtual COnlineDataStorage* GetStorage() { return nullptr; }
    // The open map of an id (the multi-map manager's), null when not open.
    virtual CQTMapLoader* GetMap(uint32 mapId) {
      (void)mapId;
      return nullptr;
    }
    // The satellite data's square cache.
    virtual ISatelliteSquareCache* GetSquareCache() { return nullptr; }
    // The highest version of a map among the installed-maps entries marked
    // as having online data; -1 when none.
    virtual int64 GetOnlineMapVersion(uint32 mapId) {
      (void)mapId;
      return -1;
    }
    virtual TOffboardDataTransferStatistics* GetStatistics() { return nullptr; }
    // Whether a map manager exists or can be made for the map (made and
    // released again).
    virtual bool CanOpenMap(uint32 mapId) {
      (void)mapId;
      return false;
    }
    // The navigation service's side of an online route.
    virtual bool OnlineRouteResponseUpdated(uint32 routeId, const uint8* data, uint32 size) {
      (void)routeId;
      (void)data;
      (void)size;
      return false;
    }
    virtual void OnOnlineRouteRequestSent(uint32 routeId, uint32 mapId) {
      (void)routeId;
      (void)mapId;
    }
    virtual void OnOnlineRouteFailed(uint32 routeId, int32 code) {
      (void)routeId;
      (void)code;
    }
  };

  enum { kOffline = 0, kConnecting = 1, kConnected = 2 };

  // Registers the owner ids with the pool (the platform's when null) and
  // counts the bytes of every pooled transfer.
  explicit HTTPOffboard(HTTPConnectionPool* pool = nullptr, THost* host = nullptr);
  ~HTTPOffboard() override;
  HTTPOffboard(const HTTPOffboard&) = delete;
  HTTPOffboard& operator=(const HTTPOffboard&) = delete;

  void SetHost(THost* host) { m_pHost = host; }
  THost& Host() { return m_pHost ? *m_pHost : m_defaultHost; }
  HTTPConnectionPool* GetPool() const { return m_pPool; }

  int32 GetState() const { return state.load(); }
  bool Connect();
  bool Disconnect();
  bool InitMap(uint32 mapId, uint32 version, TOffboardDataTransferStatistics* statistics,
               const TOperationObserver& observer);
  // The map's missing tiles (list 1) and missing second blocks (list 2);
  // refused (false) unless connected.
  bool DownloadTiles(uint32 mapId, const tq7std::vector<CQTreeNode*>* tiles,
                     const tq7std::vector<CQTreeNode*>* tiles1, TOffboardDataTransferStatistics* statistics,
                     const TOperationObserver& observer);
  bool DownloadTileIds(uint32 mapId, const tq7std::vector<uint32>& tiles, const tq7std::vector<uint32>& tiles1,
                       TOffboardDataTransferStatistics* statistics, const TOperationObserver& observer);
  // Ends the map's tile transfers, queued and running, and waits until the
  // running one has stopped: the map's tile disk cache may go after it.
  void CancelTiles(uint32 mapId);
  // Satellite squares into the host's square cache; refused (false) unless
  // connected.
  bool DownloadSatellite(const tq7std::deque<uint64>& keys, TOffboardDataTransferStatistics* statistics);
  void CancelSatellite();
  int32 CalculateRoute(TRouteParams* params, TOffboardDataTransferStatistics* statistics);
  void CancelCalculateRoute(uint32 routeInstanceId);
  // Online search (whatever the connection state): 0 accepted, else the
  // failure code.
  int32 Search(const TSearchInput* input, TOffboardDataTransferStatistics* statistics);
  // Ends the owner's search transfers, waiting; the owner hears nothing.
  void CancelSearch(CAtomicSearchObj* owner);

  // On the timer thread: stores the result, calls the success or failure
  // procedure; -6 (a disk write failed) also asks the storage to clean up.
  void NotifyOperationObserver(int32 result, TOperationObserver observer);
  // Posts a route failure to the navigation service (1 ms later).
  void PostRouteFailed(uint32 routeInstanceId, int32 code);

  uint32 GetBytesSent() const { return m_bytesSent.load(); }
  uint32 GetBytesReceived() const { return m_bytesReceived.load(); }
  uint32 GetNextRetryDelay() const { return m_backOffMs; }

  // The map-list transfer.
  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  void HttRequestCompleted(int result) override;

  // The body {1: value, 2: value...} of varints in field order.
  static tq7PStreamPtr EncodeVarints(const uint64* values, uint32 count);
  // A request body: the frame bytes around what fill (TEncodeCursor&) -> bool
  // writes; null when it fails.
  template <typename Fill>
  static tq7PStreamPtr BuildBody(Fill fill, uint32 initialSize = tq7PBinMemOutputStream::kRequestStep) {
    std::shared_ptr<tq7PBinMemOutputStream> body(new tq7PBinMemOutputStream(initialSize));
    if (!body || !body->GetData()) return tq7PStreamPtr();
    StructureEncoder e(body.get());
    bool ok = e.Begin() == 1;
    TEncodeCursor* c = e.GetCursor();
    ok = ok && c && fill(*c);
    ok = ok && e.Close() == 1;
    return ok ? tq7PStreamPtr(body) : tq7PStreamPtr();
  }

  std::atomic<int32> state{kOffline};
  IConnectionStatusListener* statusListener = nullptr;
  // The application's listener of the online services and the online
  // services' detail value, both given by the common settings.
  tq7Api::IOffboardListener* offboardListener = nullptr;
  int32 offboardDetails = 0;

 private:
  void Reconnect(uint32 generation);
  void OnMapListReceived();
  void OnMapListFailed();
  void AddBytesSent(unsigned int bytes) { m_bytesSent.fetch_add(bytes); }
  void AddBytesReceived(unsigned int bytes) { m_bytesReceived.fetch_add(bytes); }
  void FireRouteFailed(uint32 routeInstanceId, int32 code);

  HTTPConnectionPool* m_pPool;
  HTTPOffboardInitMap* m_pInitMap = nullptr;
  HTTPOffboardCalculateRoute* m_pRoute = nullptr;
  HTTPOffboardSearch* m_pSearch = nullptr;
  HTTPOffboardDownloadTiles* m_pTiles = nullptr;
  HTTPOffboardDownloadSatellite* m_pSatellite = nullptr;
  tq7PBinMem m_reply;
  tq7PCriticalSection m_replyLock;
  bool m_replyFailed = false;
  std::atomic<uint32> m_bytesSent{0};
  std::atomic<uint32> m_bytesReceived{0};
  // 0 until a map list failed; the delay of the next retry after that.
  uint32 m_backOffMs = 0;
  // Counts the disconnections: a retry of an earlier connection does nothing.
  uint32 m_generation = 0;
  THost m_defaultHost;
  THost* m_pHost;
};
