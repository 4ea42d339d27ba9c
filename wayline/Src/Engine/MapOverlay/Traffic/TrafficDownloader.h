// The client of the online traffic service of one map: tiles requests (tile
// keys with the values the caller holds, optional grid ranges and a country
// list) and translations requests, each in one of at most five sessions of
// the HTTP connection pool. Replies are parsed on the HTTP worker as their
// bytes arrive and every record goes straight to the requesting listener.
#pragma once
#include <cstddef>
#include <memory>
#include <mutex>

#include "Engine/ApiImpl/TransferStatistics.h"

#include "Platform/DString.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/Internet/HttpEngines/HttpEngineObserver.h"
#include "Platform/LanguageCode.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/Streams/Compression.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/TQ7Time.h"
#include "Platform/ThreadSync.h"
#include "Platform/stl/deque.h"
#include "Platform/stl/vector.h"

// The services list as the traffic downloader asks it.
class ITrafficServices {
 public:
  virtual ~ITrafficServices() {}
  // The service's base URL for a map (refresh: the list may be asked anew);
  // false when there is none.
  virtual bool GetServiceUrl(uint32 kind, bool refresh, uint32 mapId, tq7PAString& out) = 0;
  // Whether url is (still) listed for the service and map.
  virtual bool HasServiceUrl(uint32 kind, const char* url, uint32 mapId) = 0;
  // A server answered "unavailable"; false when the list has no other one
  // (onlyIfAlternative: only then is it set aside).
  virtual bool ReportUnavailable(const char* url, uint32 kind, int32 country, bool onlyIfAlternative) = 0;
  // Whether the engine is connected to the online services.
  virtual bool IsConnected() = 0;
  // The counters the traffic transfers count into (the traffic object's);
  // null: the transfers count nowhere.
  virtual std::shared_ptr<TOffboardDataTransferStatistics> GetTrafficStatistics() { return nullptr; }
};

class CTrafficDownloader : public tq7Alloc {
 public:
  enum : uint32 {
    kOwnerId = 0x50000,
    kMaxSessions = 5,
    kMaxSpeedFactors = 16,
    kRetryAfter503Sec = 120,
    kServiceKind = 5,
    // Sizes a reply may announce for one payload (plain, compressed,
    // inflated); larger ones fail the reply.
    kMaxPayloadBytes = 16u << 20,
  };

  struct TReqTileEntry {
    uint32 nTileKey;
    uint32 nEvtValue;
    uint32 nFlowValue;
  };
  // Ascending tile keys.
  typedef tq7std::deque<TReqTileEntry> TReqTilesLits;

  class IListener {
   public:
    virtual void ReceiveTilesComplete(int32 result, size_t session, TReqTilesLits* tiles) = 0;
    virtual void ReceiveTranslationsComplete(int32 result, size_t session) = 0;
    virtual void ReceiveSpeedFactors(const float* factors, uint32 count, float threshold) = 0;
    // data null, size 0 and all flags false: a requested tile the reply had
    // no record of.
    virtual bool ReceiveTileData(uint32 tileKey, const uint8* data, uint32 size, bool eventsChanged,
                                 bool flowsChanged, bool hasEvents, bool hasFlows, uint32 eventsLength,
                                 const tq7PTime* expiry) = 0;
    virtual void ReceiveValidity(size_t session, int32 seconds) = 0;
    virtual bool ReceiveTranslationData(const TLanguageCode* language, const uint8* data, uint32 size) = 0;
    virtual void ServiceUnavailable() = 0;
    virtual void URLChanged() = 0;

   protected:
    ~IListener() {}
  };

  class TSession;

  // pool: null takes the platform's connection pool.
  explicit CTrafficDownloader(ITrafficServices* services, HTTPConnectionPool* pool = nullptr);
  ~CTrafficDownloader();
  CTrafficDownloader(const CTrafficDownloader&) = delete;
  CTrafficDownloader& operator=(const CTrafficDownloader&) = delete;

  tq7PCriticalSection& GetCriticalSection() { return m_lock; }
  // The counters the last request counts into (null: none).
  std::shared_ptr<TOffboardDataTransferStatistics> GetTransferStatistics() {
    tq7PAutoLock lock(m_lock);
    return m_TransferStatistics;
  }

  bool RequestTranslation(uint32 mapId, const TLanguageCode& language, IListener* listener);
  // On success the session holds the entries (the lists are exchanged);
  // tileRange and pGridRectRB come together or not at all.
  bool RequestTiles(uint32 mapId, uint32 mapFileNumber, TReqTilesLits& tiles, const recti* tileRange,
                    const recti* pGridRectRB, bool setFlag10, const uint8* countries, uint32 countryCount,
                    IListener* listener, size_t* session);
  // Cancels every request in flight; returns when all sessions are idle.
  void CancelAll();

  const char* GetRawTrafficUrl(uint32 mapId, IListener* listener);
  void SetBaseUrl(const char* url);
  const char* GetBaseUrl();
  bool HasServiceForMap(uint32 mapId);
  bool IsAvailable();
  const char* GetPrevTrafficUrl() { return m_PrevTrafficUrl.GetString(); }

  // Diagnostics for the tests: sessions made, and busy ones.
  uint32 GetSessionCount();
  uint32 GetBusySessionCount();

  // The request bodies (fuzzed and pinned by the tests); false when a value
  // cannot be written.
  static bool WriteTilesRequest(tq7PStream& out, uint32 mapId, uint32 mapFileNumber, const TReqTilesLits& tiles,
                                const recti* tileRange, const recti* pGridRectRB, bool setFlag10,
                                const uint8* countries, uint32 countryCount);
  static bool WriteTranslationRequest(tq7PStream& out, const TLanguageCode& language);

 private:
  friend class TSession;
  TSession* GetFreeSession(IListener* listener);
  void MoveToBack(TSession* s);
  void MoveToFront(TSession* s);
  void SessionDone(TSession* s);
  bool Post(TSession* s, uint32 mapId, IListener* listener, const char* what, TReqTilesLits* tiles);

  ITrafficServices* m_pServices;
  HTTPConnectionPool* m_pPool;
  // The counters of the last request, taken anew at every request.
  std::shared_ptr<TOffboardDataTransferStatistics> m_TransferStatistics;
  tq7PAString m_BaseUrl;
  // Guards m_BaseUrl's changes for GetBaseUrl, which the tile store asks
  // while it holds its own lock: a leaf lock, under which nothing else is
  // locked (the downloader's lock is held while it calls the pool).
  std::mutex m_baseUrlLock;
  tq7PAString m_RawTrafficUrl;
  tq7PAString m_PrevTrafficUrl;
  tq7std::vector<TSession*> m_Sessions;  // idle at the front, busy at the back
  tq7PCriticalSection m_lock;
  uint32 m_nextRequestId = 1;
};

// One request at a time: the observer of its transfer and the parser of its
// reply. The handle given to listeners is the session's address.
class CTrafficDownloader::TSession : public HttpEngineObserver {
 public:
  explicit TSession(CTrafficDownloader* owner);
  ~TSession() override;

  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  // The transfer's end (the observer's completion slot runs it).
  void RequestCompleted(int result);
  void HttRequestCompleted(int result) override { RequestCompleted(result); }
  bool HandlesServiceUnavailable() override { return true; }

  size_t Handle() const { return reinterpret_cast<size_t>(this); }
  bool IsIdle() const { return m_pListener == nullptr; }

  // The tiles reply in [data, data + size): every complete unit delivered,
  // consumed the bytes they took. 0 or a negative code. Fuzzed.
  int32 ParseTiles(const uint8* data, uint32 size, uint32& consumed);
  int32 ParseTranslation(const uint8* data, uint32 size);

  // Reply state, set as a request starts (the tests parse without a transfer).
  // kind: 0 translations, 1 tiles.
  void BeginReply(IListener* listener, uint32 kind);
  const tq7PTime& GetExpiry() const { return m_Expiry; }
  TReqTilesLits& GetTiles() { return m_Tiles; }

 private:
  friend class CTrafficDownloader;
  // Inflates raw deflate data of exactly expected bytes into m_Inflated.
  bool Inflate(const uint8* src, uint32 srcSize, uint32 expected);

  IListener* m_pListener = nullptr;
  CTrafficDownloader* m_pOwner;
  TReqTilesLits m_Tiles;
  // The counters its transfer counts into, held while it may run.
  std::shared_ptr<TOffboardDataTransferStatistics> m_Statistics;
  tq7PStreamPtr m_RequestBody;
  tq7PBinMem m_Reply;
  tq7std::vector<uint8> m_Inflated;
  tq7PZStream m_pInflate = nullptr;
  uint32 m_RequestKind = 0;  // 0 translations, 1 tiles
  uint32 m_RequestId = 0;
  uint32 m_LastTileKey = 0;
  bool m_Delivered = false;
  tq7PTime m_Expiry;
  uint32 m_ReplyFlags = 0;
  int m_Status = 0;
  int32 m_ParseError = 0;
};
