// The process-wide pool of HTTP channels: reuses a channel whose last request
// went to the same host, limits the channels one owner occupies, queues what
// cannot start at once, forwards every callback to the request's observer,
// counts traffic and cancels by owner and request id.
#pragma once
#include <pthread.h>

#include <atomic>

#include "Platform/DString.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/deque.h"
#include "Platform/stl/tree.h"
#include "Platform/stl_bind.h"

class HTTPConnectionPoolEngine;

class HTTPConnectionPool : public tq7Alloc {
 public:
  // Statistics of one logical operation.
  class ITransfer {
   public:
    virtual ~ITransfer() {}
    virtual void RequestStarted() = 0;
    virtual void AddSentBytes(uint32 bytes) = 0;
    virtual void RequestFinished() = 0;
    virtual void AddReceivedBytes(uint32 bytes) = 0;
  };
  enum : uint32 { kUnlimited = 0xFFFFFFFFu, kDefaultOperationTimeout = 10, kConnectTimeout = 10 };

  explicit HTTPConnectionPool(uint32 maxChannels);
  virtual ~HTTPConnectionPool();

  void SetLimits(uint32 maxChannels, uint32 maxPerOwner, uint32 maxQueue);
  // 1 started or queued, 0 refused.
  int Request(const tq7PAString& url, const tq7PStreamPtr& body, HttpEngineObserver* observer, uint32 ownerId,
              uint32 requestId, bool deleteObserver, ITransfer* transfer, uint32 operationTimeout,
              uint64 resumeOffset, const int* tag);
  void Cancel(uint32 ownerId, bool allOwners, uint32 requestId, bool allRequests, bool wait);

  // Owner ids of the services (service number << 16 | sub-channel).
  void RegisterOwner(uint32 ownerId);
  void UnregisterOwner(uint32 ownerId);

  void SetBytesSentCallback(const tq7std::function<void, unsigned int>& f);
  void SetBytesReceivedCallback(const tq7std::function<void, unsigned int>& f);
  void SetRequestFinishedCallback(const tq7std::function<void, char const*, int, unsigned int, unsigned int>& f);


  // The host part of url: after "://" (or from the start) up to the next '/'.
  static tq7PAString HostOf(const tq7PAString& url);

 private:
  friend class HTTPConnectionPoolEngine;
  struct Record : public tq7Alloc {
    tq7PAString url;
    tq7PStreamPtr body;
    HttpEngineObserver* observer;
    uint32 ownerId;
    uint32 tag;
    uint32 requestId;
    bool deleteObserver;
    ITransfer* transfer;
    uint32 operationTimeout;
    uint64 resumeOffset;
  };
  typedef tq7std::deque<HTTPConnectionPoolEngine*> Channels;
  typedef tq7std::deque<Record*> Queue;

  HTTPConnectionPoolEngine* MakeChannel();
  uint32 BusyChannelsOf(uint32 ownerId);
  bool OwnerAtLimit(uint32 ownerId);
  int32 IndexOf(HTTPConnectionPoolEngine* channel);
  void MoveToBack(uint32 index);
  bool StartOn(HTTPConnectionPoolEngine* channel, const Record& r);
  bool Enqueue(const Record& r);
  void ChannelFinished(HTTPConnectionPoolEngine* channel);
  // Deletes the surplus channels whose completion has ended.
  void PurgeRetired();
  static void CompleteRecords(Queue& records, int result);

  tq7PCriticalSection m_lock;
  Channels m_engines;
  Channels m_retired;
  tq7std::set<uint32> m_owners;
  Queue m_queue;
  uint32 m_maxChannels;
  uint32 m_maxPerOwner;
  uint32 m_maxQueue;
  tq7std::function<void, unsigned int> m_bytesSent;
  tq7std::function<void, unsigned int> m_bytesReceived;
  tq7std::function<void, char const*, int, unsigned int, unsigned int> m_requestFinished;
};

// One channel: an observer that owns one engine and forwards to the
// observer of its current request.
class HTTPConnectionPoolEngine : public HttpEngineObserver {
 public:
  explicit HTTPConnectionPoolEngine(HTTPConnectionPool* pool);
  ~HTTPConnectionPoolEngine() override;

  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  void HttRequestCompleted(int result) override;
  bool HandlesServiceUnavailable() override;
  void ChunkStarted(uint32 size) override;
  int ChunkDataReceived(const void* data, uint32& size) override;
  void ChunkCompleted(const void* rest, uint32 size) override;
  uint32 GetRequestHeaderCount() override;
  const char* GetRequestHeader(uint32 i) override;

  bool IsBusy() const { return m_pObserver != nullptr; }
  HttpEngine* GetEngine() const { return m_pEngine; }

 private:
  friend class HTTPConnectionPool;
  void CountReceived(uint32 size);
  bool CompletingOnThisThread() const {
    return m_hasCompletionThread.load() && pthread_equal(m_completionThread, pthread_self());
  }

  tq7PCriticalSection m_lock;
  pthread_t m_completionThread{};
  std::atomic<bool> m_hasCompletionThread{false};
  std::atomic<bool> m_inCompletion{false};
  std::atomic<int> m_users{0};
  std::atomic<HttpEngineObserver*> m_pObserver{nullptr};  // null: idle
  uint32 m_ownerId = 0;
  uint32 m_tag = 0;
  uint32 m_requestId = 0;
  bool m_deleteObserver = false;
  HTTPConnectionPool::ITransfer* m_pTransfer = nullptr;
  bool m_serviceUnavailable = false;
  tq7PAString m_host;
  HTTPConnectionPool* m_pPool;
  HttpEngine* m_pEngine;
};
