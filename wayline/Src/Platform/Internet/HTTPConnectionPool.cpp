/*
 * Runs HTTP requests on a bounded set of reusable channels and queues those that find no channel.
 * Request picks or makes a channel and StartOn hands it the request; the channel then passes
 * engine callbacks on to the request's observer. On completion ChannelFinished gives the same
 * channel the next eligible queued record or puts it at the front of m_engines, where idle
 * channels are looked for. The pool's m_lock guards the lists, and each channel's m_lock its
 * current request; where both are held, the pool's is taken first. Observers of queued records are
 * completed outside the pool lock.
 */
#include "Platform/Internet/HTTPConnectionPool.h"

#include <cstring>

#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/Thread.h"

// ---- HTTPConnectionPoolEngine ----

HTTPConnectionPoolEngine::HTTPConnectionPoolEngine(HTTPConnectionPool* pool)
    : m_pPool(pool), m_pEngine(new HttpEngine()) {
  if (m_pEngine) m_pEngine->SetConnectTimeout(HTTPConnectionPool::kConnectTimeout);
}

HTTPConnectionPoolEngine::~HTTPConnectionPoolEngine() { delete m_pEngine; }

void HTTPConnectionPoolEngine::HeaderRecieved(const HttpEngineHeader& header) {
  HttpEngineObserver* observer = m_pObserver;
  if (!observer) return;
  if (header.GetStatus() == 503 && !observer->HandlesServiceUnavailable()) {
    TQ7_LOG(TQ7_LOG_ERROR, "!!! HTTP Service Unavailable detected: headers count %d, status %d",
            int(header.GetCount()), header.GetStatus());
    // The header still reaches the observer; the flag makes HttRequestCompleted report an
    // otherwise successful request as HTTP_CANNOT_CONNECT.
    m_serviceUnavailable = true;
  }
  observer->HeaderRecieved(header);
}

void HTTPConnectionPoolEngine::CountReceived(uint32 size) {
  if (m_pPool->m_bytesReceived) m_pPool->m_bytesReceived(size);
  if (m_pTransfer) m_pTransfer->AddReceivedBytes(size);
}

int HTTPConnectionPoolEngine::DataReceived(const void* data, uint32 size) {
  // Without an observer nobody can take the data, so the engine is told to stop.
  if (!m_pObserver) return HTTP_CANCELLED;
  CountReceived(size);
  return m_pObserver.load()->DataReceived(data, size);
}

int HTTPConnectionPoolEngine::ChunkDataReceived(const void* data, uint32& size) {
  if (!m_pObserver) return HTTP_CANCELLED;
  // Counted before forwarding, because size is passed by reference and the observer may change it.
  CountReceived(size);
  return m_pObserver.load()->ChunkDataReceived(data, size);
}

void HTTPConnectionPoolEngine::ChunkStarted(uint32 size) {
  if (m_pObserver) m_pObserver.load()->ChunkStarted(size);
}

void HTTPConnectionPoolEngine::ChunkCompleted(const void* rest, uint32 size) {
  if (m_pObserver) m_pObserver.load()->ChunkCompleted(rest, size);
}

bool HTTPConnectionPoolEngine::HandlesServiceUnavailable() {
  return m_pObserver && m_pObserver.load()->HandlesServiceUnavailable();
}

uint32 HTTPConnectionPoolEngine::GetRequestHeaderCount() {
  return m_pObserver ? m_pObserver.load()->GetRequestHeaderCount() : 0;
}

const char* HTTPConnectionPoolEngine::GetRequestHeader(uint32 i) {
  return m_pObserver ? m_pObserver.load()->GetRequestHeader(i) : nullptr;
}

void HTTPConnectionPoolEngine::HttRequestCompleted(int result) {
  // Set first and cleared last: while it is true, SetLimits and PurgeRetired leave this channel
  // alone, even if its engine is no longer busy.
  m_inCompletion.store(true);
  if (result == 0 && m_serviceUnavailable) result = HTTP_CANNOT_CONNECT;
  if (m_pTransfer) m_pTransfer->RequestFinished();
  if (m_pPool->m_requestFinished) m_pPool->m_requestFinished(m_host.GetString(), result, m_ownerId, m_tag);
  // The thread is stored before its flag, so a reader that sees the flag finds a valid id. It lets
  // a waiting Cancel called from the observer recognise this channel and not wait for itself.
  m_completionThread = pthread_self();
  m_hasCompletionThread.store(true);
  HttpEngineObserver* observer = m_pObserver;
  bool deleteObserver = m_deleteObserver;
  if (observer) {
    observer->HttRequestCompleted(result);
    if (deleteObserver) delete observer;
  }
  {
    tq7PAutoLock lock(m_lock);
    // Must come before ChannelFinished, which may start a queued request here and set a new
    // observer; clearing afterwards would wipe that one out.
    m_pObserver = nullptr;
  }
  m_pPool->ChannelFinished(this);
  m_inCompletion.store(false);  // nothing of this object is used after this
}

// ---- HTTPConnectionPool ----

HTTPConnectionPool::HTTPConnectionPool(uint32 maxChannels)
    : m_maxChannels(maxChannels ? maxChannels : 1), m_maxPerOwner(kUnlimited), m_maxQueue(kUnlimited) {
  // One channel is made up front. If that fails the pool still works, since Request makes channels
  // on demand.
  HTTPConnectionPoolEngine* channel = MakeChannel();
  if (channel && !m_engines.push_back(channel)) delete channel;
}

HTTPConnectionPool::~HTTPConnectionPool() {
  Cancel(0, true, 0, true, true);
  Channels all;
  {
    tq7PAutoLock lock(m_lock);
    all = m_engines;
    m_engines.clear();
    for (uint32 i = 0; i < m_retired.size(); ++i) all.push_back(m_retired[i]);
    m_retired.clear();
  }
  for (uint32 i = 0; i < all.size(); ++i) {
    HTTPConnectionPoolEngine* c = all[i];
    // Cancel waits on IsBusy, but a completion callback or another Cancel may still be using the
    // channel. The wait runs without m_lock, because a completion needs that lock in
    // ChannelFinished.
    for (int k = 0; k < 5000 && (c->m_inCompletion.load() || c->m_users.load()); ++k) tq7PThread::Sleep(1);
    delete c;
  }
  for (uint32 i = 0; i < m_queue.size(); ++i) delete m_queue[i];
  m_queue.clear();
  m_owners.clear();
}

HTTPConnectionPoolEngine* HTTPConnectionPool::MakeChannel() {
  HTTPConnectionPoolEngine* c = new HTTPConnectionPoolEngine(this);
  if (c && !c->GetEngine()) {
    delete c;
    c = nullptr;
  }
  return c;
}

void HTTPConnectionPool::SetLimits(uint32 maxChannels, uint32 maxPerOwner, uint32 maxQueue) {
  PurgeRetired();
  Channels dropped;
  {
    tq7PAutoLock lock(m_lock);
    m_maxChannels = maxChannels ? maxChannels : 1;
    m_maxPerOwner = maxPerOwner ? maxPerOwner : 1;
    // A maximum of 0 turns queueing off, whereas 0 for the other two limits is raised to 1.
    m_maxQueue = maxQueue;
    while (m_engines.size() > m_maxChannels) {
      HTTPConnectionPoolEngine* c = m_engines[0];
      // Idle channels gather at the front, so the scan stops at the first one in use. Surplus
      // channels left over are retired by ChannelFinished when their request ends.
      if (c->IsBusy() || c->m_inCompletion.load() || c->m_users.load()) break;
      m_engines.pop_front();
      dropped.push_back(c);
    }
  }
  for (uint32 i = 0; i < dropped.size(); ++i) delete dropped[i];
}

void HTTPConnectionPool::RegisterOwner(uint32 ownerId) {
  tq7PAutoLock lock(m_lock);
  m_owners.insert(ownerId);
}

void HTTPConnectionPool::UnregisterOwner(uint32 ownerId) {
  tq7PAutoLock lock(m_lock);
  m_owners.erase(ownerId);
}

void HTTPConnectionPool::SetBytesSentCallback(const tq7std::function<void, unsigned int>& f) {
  tq7PAutoLock lock(m_lock);
  m_bytesSent = f;
}

void HTTPConnectionPool::SetBytesReceivedCallback(const tq7std::function<void, unsigned int>& f) {
  tq7PAutoLock lock(m_lock);
  m_bytesReceived = f;
}

void HTTPConnectionPool::SetRequestFinishedCallback(
    const tq7std::function<void, char const*, int, unsigned int, unsigned int>& f) {
  tq7PAutoLock lock(m_lock);
  m_requestFinished = f;
}

// Cuts off the scheme and everything from the first slash after it. A port stays in the result, so
// two ports on one machine count as different hosts.
tq7PAString HTTPConnectionPool::HostOf(const tq7PAString& url) {
  const char* s = url.GetString();
  const char* scheme = strstr(s, "://");
  const char* start = scheme ? scheme + 3 : s;
  const char* slash = strchr(start, '/');
  return slash ? tq7PAString(start, uint32(slash - start)) : tq7PAString(start);
}

// Walks m_engines, so the caller must hold m_lock.
uint32 HTTPConnectionPool::BusyChannelsOf(uint32 ownerId) {
  uint32 n = 0;
  for (uint32 i = 0; i < m_engines.size(); ++i)
    n += (m_engines[i]->IsBusy() && m_engines[i]->m_ownerId == ownerId) ? 1 : 0;
  return n;
}

bool HTTPConnectionPool::OwnerAtLimit(uint32 ownerId) {
  // The first test saves the count: with fewer channels than the limit, an owner cannot have
  // reached it. With a limit of 2 and three channels, an owner with two busy ones is at the limit.
  return m_maxPerOwner <= m_engines.size() && BusyChannelsOf(ownerId) >= m_maxPerOwner;
}

int32 HTTPConnectionPool::IndexOf(HTTPConnectionPoolEngine* channel) {
  for (uint32 i = 0; i < m_engines.size(); ++i)
    if (m_engines[i] == channel) return int32(i);
  return -1;
}

void HTTPConnectionPool::MoveToBack(uint32 index) {
  HTTPConnectionPoolEngine* c = m_engines[index];
  m_engines.erase(index);
  m_engines.push_back(c);
}

// Called with the pool's m_lock held. On false the observer has been detached without being
// completed or deleted; that is left to the caller.
bool HTTPConnectionPool::StartOn(HTTPConnectionPoolEngine* c, const Record& r) {
  // The host is the channel's before its engine starts: a request that ends
  // at once reports it from the engine's thread.
  const tq7PAString previousHost = c->m_host;
  c->m_host = HostOf(r.url);
  {
    // The channel's lock makes the request's fields change together, so a Cancel comparing owner
    // and request id does not see a mixture of two requests.
    tq7PAutoLock lock(c->m_lock);
    c->m_pObserver = r.observer;
    c->m_ownerId = r.ownerId;
    c->m_tag = r.tag;
    c->m_requestId = r.requestId;
    c->m_deleteObserver = r.deleteObserver;
    c->m_pTransfer = r.transfer;
    c->m_serviceUnavailable = false;
    c->m_hasCompletionThread.store(false);
  }
  HttpEngine* engine = c->GetEngine();
  engine->SetOperationTimeout(int(r.operationTimeout ? r.operationTimeout : kDefaultOperationTimeout));
  // A null or empty body turns the request into a GET.
  bool withBody = r.body && r.body->GetSize() > 0;
  int started = withBody ? engine->Request(r.url, r.body, c, r.resumeOffset) : engine->Get(r.url, c, r.resumeOffset);
  if (started != HTTP_OK) {
    tq7PAutoLock lock(c->m_lock);
    c->m_pObserver = nullptr;
    c->m_host = previousHost;
    return false;
  }
  // An estimate of the traffic: the body's size, or the URL's length for a GET. Request headers
  // are not counted.
  uint32 sent = withBody ? uint32(r.body->GetSize()) : r.url.GetLength();
  if (m_bytesSent) m_bytesSent(sent);
  if (r.transfer) {
    r.transfer->RequestStarted();
    r.transfer->AddSentBytes(sent);
  }
  return true;
}

bool HTTPConnectionPool::Enqueue(const Record& r) {
  if (m_queue.size() >= m_maxQueue) return false;
  // The queue owns this heap copy until ChannelFinished, Cancel or the destructor takes it out.
  Record* copy = new Record(r);
  if (!copy) return false;
  if (!m_queue.push_back(copy)) {
    delete copy;
    return false;
  }
  return true;
}

// Returns 1 when the request was started or queued, 0 when it was refused. After 0 the observer is
// neither called nor deleted here, even with deleteObserver set, so it remains the caller's.
int HTTPConnectionPool::Request(const tq7PAString& url, const tq7PStreamPtr& body, HttpEngineObserver* observer,
                                uint32 ownerId, uint32 requestId, bool deleteObserver, ITransfer* transfer,
                                uint32 operationTimeout, uint64 resumeOffset, const int* tag) {
  TQ7_ASSERT_TEXT(observer != nullptr, "observer");
  if (!observer) return 0;
  PurgeRetired();
  Record r{{}, url, body, observer, ownerId, tag ? uint32(*tag) : 0u, requestId, deleteObserver, transfer,
           operationTimeout, resumeOffset};
  tq7PAString host = HostOf(url);
  tq7PAutoLock lock(m_lock);
  // Owner 0 needs no registration.
  if (ownerId != 0 && !m_owners.contains(ownerId)) return 0;
  // An owner at its limit queues even if channels are idle, which leaves those to other owners.
  if (OwnerAtLimit(ownerId)) return Enqueue(r) ? 1 : 0;
  HTTPConnectionPoolEngine* channel = nullptr;
  if (!m_engines.empty() && !m_engines[0]->IsBusy()) {
    for (uint32 i = 0; i < m_engines.size() && !m_engines[i]->IsBusy(); ++i) {
      const tq7PAString& last = m_engines[i]->m_host;
      // Prefers an idle channel that last served this host or has served none.
      if (last.IsEmpty() || strcmp(last.GetString(), host.GetString()) == 0) {
        channel = m_engines[i];
        MoveToBack(i);
        break;
      }
    }
    // A channel of another host is taken over only when no more may be made. With a maximum of 4
    // and two channels, an idle one for host A is left alone and a request for host B gets a
    // third.
    if (!channel && m_engines.size() >= m_maxChannels) {
      channel = m_engines[0];
      MoveToBack(0);
    }
  } else if (m_engines.size() >= m_maxChannels) {
    return Enqueue(r) ? 1 : 0;
  }
  if (!channel) {
    channel = MakeChannel();
    if (!channel) return 0;
    // Goes to the back, with the busy channels, as it is about to be started.
    if (!m_engines.push_back(channel)) {
      delete channel;
      return 0;
    }
  }
  return StartOn(channel, r) ? 1 : 0;
}

// Runs on the thread that completed the request, as the last step before the channel clears
// m_inCompletion.
void HTTPConnectionPool::ChannelFinished(HTTPConnectionPoolEngine* channel) {
  Queue failed;
  {
    tq7PAutoLock lock(m_lock);
    int32 index = IndexOf(channel);
    TQ7_ASSERT_TEXT(index >= 0, "it!=m_engines.end()");
    if (index < 0) return;
    if (m_engines.size() <= m_maxChannels) {
      // Takes records in queue order but passes over owners at their limit, so one owner's backlog
      // does not hold up the rest. It goes on after a failed start until the channel is busy or
      // the queue has been walked.
      for (uint32 i = 0; i < m_queue.size() && !channel->IsBusy();) {
        Record* r = m_queue[i];
        if (OwnerAtLimit(r->ownerId)) {
          ++i;
          continue;
        }
        m_queue.erase(i);
        if (StartOn(channel, *r)) {
          delete r;
        } else {
          failed.push_back(r);
        }
      }
      if (!channel->IsBusy()) {
        m_engines.erase(uint32(IndexOf(channel)));
        m_engines.push_front(channel);
      }
    } else {
      // A surplus channel cannot delete itself on its own thread: it is
      // deleted by the next caller once its completion has returned.
      m_engines.erase(uint32(index));
      m_retired.push_back(channel);
    }
  }
  // Request already answered 1 for these records, so their observers are owed a completion. It
  // happens after m_lock is released, because an observer may call back into the pool.
  CompleteRecords(failed, HTTP_BAD_DATA);
}

// Takes ownership of the records: each observer is told the result, deleted if asked for, and then
// the record itself is freed.
void HTTPConnectionPool::CompleteRecords(Queue& records, int result) {
  for (uint32 i = 0; i < records.size(); ++i) {
    Record* r = records[i];
    r->observer->HttRequestCompleted(result);
    if (r->deleteObserver) delete r->observer;
    delete r;
  }
  records.clear();
}

void HTTPConnectionPool::PurgeRetired() {
  Channels done;
  {
    tq7PAutoLock lock(m_lock);
    for (uint32 i = 0; i < m_retired.size();) {
      HTTPConnectionPoolEngine* c = m_retired[i];
      // A channel that is still completing, or that a waiting Cancel has pinned through m_users,
      // stays in the list for a later call.
      if (!c->m_inCompletion.load() && !c->m_users.load() && !c->CompletingOnThisThread()) {
        m_retired.erase(i);
        done.push_back(c);
      } else {
        ++i;
      }
    }
  }
  for (uint32 i = 0; i < done.size(); ++i) delete done[i];
}

// Drops matching queued records and stops matching running requests. With wait it returns after
// those have ended, apart from one completing on the calling thread; without wait it just asks the
// engines to stop.
void HTTPConnectionPool::Cancel(uint32 ownerId, bool allOwners, uint32 requestId, bool allRequests, bool wait) {
  auto matches = [&](uint32 owner, uint32 request) {
    return (allOwners || owner == ownerId) && (allRequests || request == requestId);
  };
  Queue removed;
  {
    tq7PAutoLock lock(m_lock);
    for (uint32 i = 0; i < m_queue.size();) {
      if (matches(m_queue[i]->ownerId, m_queue[i]->requestId)) {
        removed.push_back(m_queue[i]);
        m_queue.erase(i);
      } else {
        ++i;
      }
    }
    if (!wait) {
      for (uint32 i = 0; i < m_engines.size(); ++i) {
        HTTPConnectionPoolEngine* c = m_engines[i];
        tq7PAutoLock channelLock(c->m_lock);
        if (c->IsBusy() && matches(c->m_ownerId, c->m_requestId)) c->GetEngine()->Cancel(0, HTTP_CANCELLED);
      }
    }
  }
  if (wait) {
    for (;;) {
      HTTPConnectionPoolEngine* found = nullptr;
      {
        tq7PAutoLock lock(m_lock);
        for (uint32 i = 0; i < m_engines.size() && !found; ++i) {
          HTTPConnectionPoolEngine* c = m_engines[i];
          // Skipping a channel that is completing on this thread avoids a deadlock: its request
          // cannot finish until this call returns.
          if (c->IsBusy() && matches(c->m_ownerId, c->m_requestId) && !c->CompletingOnThisThread()) found = c;
        }
        // Pins the channel, so that it is not purged or dropped once m_lock is released. The wait
        // needs the lock free, since the completion takes it in ChannelFinished.
        if (found) found->m_users.fetch_add(1);
      }
      if (!found) break;
      // Cancel only the request that matched (the channel may have moved on),
      // then wait until it has completed.
      for (bool first = true;; first = false) {
        {
          tq7PAutoLock lock(found->m_lock);
          // Checked again on each round, because the channel may have finished and taken on
          // another request, which must not be cancelled in place of the one that matched.
          if (!found->IsBusy() || !matches(found->m_ownerId, found->m_requestId)) break;
          if (first) found->GetEngine()->Cancel(0, HTTP_CANCELLED);
        }
        tq7PThread::Sleep(1);
      }
      // After unpinning, the scan starts over from the first channel, as the list may have changed
      // while it was unlocked.
      found->m_users.fetch_sub(1);
    }
  }
  CompleteRecords(removed, HTTP_CANCELLED);
}
