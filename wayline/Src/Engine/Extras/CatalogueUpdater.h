// The update check of installed content: the keys of the installed items go
// to the shop, which answers with one text line per item it has a newer
// version of ("id=12 major=2 minor=2 parents_shop_id=3:x;5"). The lines are
// read while they arrive; at the end every installed item with an update,
// and every catalogue folder above it, has its update counter raised in the
// item registry.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "Engine/Extras/ContentStoreItem.h"
#include "Platform/DString.h"
#include "Platform/Internet/HttpEngines/HttpEngineObserver.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CContentStore;
class HTTPConnectionPool;

// The reply's text split into lines and applied to the set of installed
// items and the folders above them. It knows nothing of HTTP.
class UpdateReplyReader {
 public:
  struct Entry {
    int32 count = 0;
    uint16 major = 0;
    uint16 minor = 0;
    // An installed item's entry (folders are added while reading).
    bool installed = false;
  };
  // A line longer than this is dropped whole.
  enum : size_t { kMaxLine = 4096 };

  // Starts over with the installed items' versions.
  void Start(const std::map<int64, CContentStoreItem::TVersion>& installed);
  // Applies every complete line of the block; a partial line waits for the
  // rest.
  void Feed(const void* data, uint32 size);
  // Applies the last line (which may lack its line feed).
  void Finish();
  // The counts by key (installed items and folders).
  std::map<int64, int32> Counts() const;
  const std::map<int64, Entry>& Entries() const { return m_entries; }
  void Clear();
  // Builds the request body: session as field 1 (left out when empty), one
  // field 2 {1 high half, 2 low half} per key in key order.
  static std::shared_ptr<tq7PBinMemOutputStream> MakeRequest(const tq7PAString& session,
                                                             const std::map<int64, CContentStoreItem::TVersion>& keys);

 private:
  void ApplyLine(const char* text, size_t length);

  std::map<int64, Entry> m_entries;
  std::string m_text;
  // The current line grew past kMaxLine: skip it up to its line feed.
  bool m_dropping = false;
};

// One update check at a time, for the content store that owns it. The HTTP
// callbacks run on the pool's worker thread; the listener hears of start,
// progress and completion through the notifications manager.
class AsyncUpdater : public HttpEngineObserver {
 public:
  enum : uint32 { kOwnerId = 0x40003 };

  AsyncUpdater(CContentStore* owner, HTTPConnectionPool* pool);
  ~AsyncUpdater() override;
  AsyncUpdater(const AsyncUpdater&) = delete;
  AsyncUpdater& operator=(const AsyncUpdater&) = delete;

  // 0 queued (or nothing installed: start and completion 0 are posted);
  // -33 nobody signed in; -15 no listener; -24 no shop address; -1 the pool
  // refused the request.
  int32 Update(tq7Api::IProgressListener* listener);
  // 0 the transfers were cancelled (the completion is -3); -15 listener is
  // null or not the one of the last update.
  int32 Cancel(tq7Api::IProgressListener* listener);

  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  void HttRequestCompleted(int result) override;

 private:
  CContentStore* m_pOwner;
  HTTPConnectionPool* m_pPool;
  tq7PCriticalSection m_lock;
  tq7Api::IProgressListener* m_pListener = nullptr;
  uint32 m_received = 0;
  uint32 m_length = 0;
  int32 m_httpStatus = 0;
  UpdateReplyReader m_reader;
};
