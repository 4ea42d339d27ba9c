// Online search: a search object's record encoded into one request for the
// search service, the reply streamed into the search object as it arrives,
// connection failures retried a few times, and failures reported to the
// search object.
#pragma once
#include <atomic>
#include <memory>

#include "Engine/JSR293/Geocoding/AtomicSearch.h"
#include "SearchSys/Search/SearchInput.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Platform/ThreadSync.h"
#include "Platform/stl/tree.h"

class HTTPOffboardSearch;

// One search: the body every attempt sends and how many were made.
struct TOnlineSearchRequest {
  tq7PStreamPtr body;
  std::atomic<uint32> attempts{0};
  uint32 maxAttempts = 2;
};

// One attempt of a search; its reply goes to the search object.
class Search_Observer : public HttpEngineObserver {
 public:
  Search_Observer(HTTPOffboardSearch* processor, CAtomicSearchObj* owner, uint32 mapId,
                  const std::shared_ptr<TOnlineSearchRequest>& request, TOffboardDataTransferStatistics* statistics);
  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  void HttRequestCompleted(int result) override;
  // On the timer thread: the owner drops its results, keeps the code and
  // hears the end of data.
  static void ReportFailure(CAtomicSearchObj* owner, int32 code);

 private:
  HTTPOffboardSearch* m_pProcessor;
  CAtomicSearchObj* m_pOwner;
  uint32 m_mapId;
  std::shared_ptr<TOnlineSearchRequest> m_request;
  TOffboardDataTransferStatistics* m_pStatistics;
  bool m_statusError = false;
  bool m_conflict = false;
};

class HTTPOffboardSearch : public tq7Alloc {
 public:
  enum : uint32 { kMinAttempts = 2, kMaxAttempts = 3, kBodyStart = 4096 };

  explicit HTTPOffboardSearch(HTTPOffboard* owner) : m_pOwner(owner) {}

  // 0 accepted; -24 no search address, -14 no memory, -26 a type that is
  // not sent or a refused request.
  int32 Search(const TSearchInput* input, TOffboardDataTransferStatistics* statistics);
  // Ends the owner's transfers (waiting); the owner hears nothing of them.
  void CancelSearch(CAtomicSearchObj* owner);
  bool IsBeingCancelled(CAtomicSearchObj* owner);

  // The request body of a search record; null for a type that is not sent.
  static tq7PStreamPtr Encode(const TSearchInput& input);
  static bool IsSentType(uint32 type) { return type <= 7 && type != 3 && type != 4; }
  static uint32 RequestIdOf(const CAtomicSearchObj* owner) { return uint32(uintptr_t(owner)); }

  // One attempt handed to the pool: 0, -24 no address, -14, -26 refused.
  int32 Send(CAtomicSearchObj* owner, uint32 mapId, const std::shared_ptr<TOnlineSearchRequest>& request,
             TOffboardDataTransferStatistics* statistics);
  HTTPOffboard* GetOwner() const { return m_pOwner; }

 private:
  static bool Write(const TSearchInput& input, uint32 type, TEncodeCursor& cursor);

  HTTPOffboard* m_pOwner;
  tq7PCriticalSection m_lock;
  tq7std::set<uintptr_t> m_cancelling;
};
