/*
 * Keeps the platform's shared state in one RegistryState behind g_state, which Init publishes and
 * Shutdown takes away. Files, clients, DNS shares, proxy settings and the counter's creation each
 * have their own lock, so work on one group does not block another. DNS shares are counted by
 * their holders and move to a separate orphan list if they are still held at Shutdown. Traffic
 * amounts are added from the transfer side, which marks a report as due, and Report later passes
 * the totals to the listener.
 */
#include "Platform/Streams/PlatformRegistries.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Platform/stl/deque.h"
#include "Platform/stl/tree.h"
#include "Platform/stl/vector.h"

namespace {

// One shared DNS cache in a newest-first list. A new entry is added only when the head is missing
// or retired, so at most the head is valid. The curl handle keeps a pointer to the lock member, so
// an entry must stay at its address until its handle is cleaned up.
struct DnsEntry {
  CURLSH* handle;
  tq7PCriticalSection lock;
  // Number of holders; an entry is not destroyed while this is above 0.
  uint32 uses;
  // Becomes 0 when the entry is retired: it is no longer handed out, and its last release destroys
  // it.
  uint8 valid;
  DnsEntry* next;
};

struct RegistryState : public tq7Alloc {
  tq7std::deque<tq7PBinFile*> files;
  tq7PCriticalSection filesLock;
  tq7std::set<tq7PNetworkClient*> clients;
  tq7PCriticalSection clientsLock;
  DnsEntry* dns = nullptr;
  tq7PCriticalSection dnsLock;
  char* proxyHost = nullptr;  // room for kProxyHostUnits + 1, made on first use
  bool hasProxyHost = false;
  int32 proxyPort = 0;
  int32 proxyType = 0;
  tq7PCriticalSection proxyLock;
  // 0 means not set yet.
  int32 networkValue = 0;
  tq7PTrafficCounter* counter = nullptr;
  tq7PCriticalSection counterLock;
};

RegistryState* g_state = nullptr;

// DNS shares still held by HTTP engines when the platform shut down: they
// stay (with the lock their handles call) until the last holder lets go.
std::mutex g_orphansLock;
DnsEntry* g_orphans = nullptr;

// One lock serves every kind of data curl asks to protect, so the data and access arguments are
// ignored. The user pointer is the lock of the entry that owns the share.
void DnsLock(CURL*, curl_lock_data, curl_lock_access, void* user) {
  static_cast<tq7PCriticalSection*>(user)->Lock(1);
}

void DnsUnlock(CURL*, curl_lock_data, void* user) { static_cast<tq7PCriticalSection*>(user)->Unlock(); }

void DropDnsEntry(RegistryState* s, DnsEntry* e) {
  // Walking the links rather than the entries lets the head be unlinked like any other entry.
  for (DnsEntry** p = &s->dns; *p; p = &(*p)->next) {
    if (*p == e) {
      *p = e->next;
      break;
    }
  }
  // The handle must go first, because curl_share_cleanup still calls the lock callbacks, which use
  // the lock inside the entry.
  curl_share_cleanup(e->handle);
  delete e;
}

// Lets go of a share the platform no longer lists; false when it is not an
// orphan either.
bool ReleaseOrphanDnsShare(CURLSH* share) {
  // This is a plain standard mutex because orphans are released when the registry state and its
  // locks may be gone.
  std::lock_guard<std::mutex> guard(g_orphansLock);
  for (DnsEntry** p = &g_orphans; *p; p = &(*p)->next) {
    DnsEntry* e = *p;
    if (e->handle != share) continue;
    if (e->uses > 0 && --e->uses == 0) {
      *p = e->next;
      curl_share_cleanup(e->handle);
      delete e;
    }
    return true;
  }
  return false;
}

DnsEntry* FindDnsEntry(RegistryState* s, CURLSH* share) {
  for (DnsEntry* e = s->dns; e; e = e->next) {
    if (e->handle == share) return e;
  }
  return nullptr;
}

// The comparison is textual, so a stream opened under another spelling of the same file's path is
// not found.
bool SamePath(tq7PBinFile* f, const wchar* path) { return TQ7StrCmp(f->GetPath().GetString(), path) == 0; }

// rename replaces an existing file at newPath but cannot cross file systems; a move of that kind
// needs a copy followed by kModeCopied.
bool PlainMove(const wchar* path, const wchar* newPath) {
  if (!path || !newPath) return false;
  tq7PAString from(path);
  tq7PAString to(newPath);
  return std::rename(from.GetString(), to.GetString()) == 0;
}

}  // namespace

int32 tq7PRegistries::Init() {
  if (g_state) return 1;
  RegistryState* s = new RegistryState();
  if (!s) return 0;
  if (s->files.failed() || s->clients.failed()) {
    delete s;
    return 0;
  }
  // The state is published only once its containers are known to be good, so other calls never see
  // a half-made one.
  g_state = s;
  return 1;
}

// Must not overlap other registry calls, because they keep using the state pointer they fetched at
// their start.
void tq7PRegistries::Shutdown() {
  RegistryState* s = g_state;
  if (!s) return;
  // Clearing the pointer first makes later calls take their path for missing registries, and sends
  // later DNS releases to the orphan list.
  g_state = nullptr;
  while (DnsEntry* e = s->dns) {
    if (e->uses == 0) {
      DropDnsEntry(s, e);
      continue;
    }
    // A running engine's handle still points at it: cleaning it up now
    // would fail (the share is in use) and leave the handle a freed lock.
    s->dns = e->next;
    e->valid = 0;
    std::lock_guard<std::mutex> guard(g_orphansLock);
    e->next = g_orphans;
    g_orphans = e;
  }
  TQ7Free(s->proxyHost);
  delete s->counter;
  delete s;
}

bool tq7PRegistries::IsActive() { return g_state != nullptr; }

void tq7PRegistries::RegisterFile(tq7PBinFile* file) {
  RegistryState* s = g_state;
  if (!s || !file) return;
  tq7PAutoLock lock(s->filesLock);
  s->files.push_back(file);
}

// Removes one occurrence only, so a file registered twice has to be unregistered twice.
void tq7PRegistries::UnregisterFile(tq7PBinFile* file) {
  RegistryState* s = g_state;
  if (!s) return;
  tq7PAutoLock lock(s->filesLock);
  for (uint32 i = 0; i < s->files.size(); ++i) {
    if (s->files[i] == file) {
      s->files.erase(i);
      return;
    }
  }
}

// Stops at the first file that cannot be suspended; the ones suspended before it stay that way.
// Without registries there is nothing to suspend, which counts as success.
bool tq7PRegistries::SuspendActiveFiles() {
  RegistryState* s = g_state;
  if (!s) return true;
  tq7PAutoLock lock(s->filesLock);
  for (uint32 i = 0; i < s->files.size(); ++i) {
    tq7PBinFile* f = s->files[i];
    if (!f->IsOnSecondaryStorage()) continue;
    if (!f->Suspend()) {
      tq7PAString path(f->GetPath());
      tq7PLogRecord::Begin(TQ7_LOG_ERROR, "static bool tq7Platform::SuspendActiveFiles()", __FILE__,
                           __LINE__, "E")
          .Write("SuspendActiveFiles - Failed to suspend %s", path.GetString());
      return false;
    }
  }
  return true;
}

// Closes only the first stream found for the path, unlike MoveOrDeleteOpenFile, which handles all
// of them.
void tq7PRegistries::CloseFileByPath(const wchar* path) {
  RegistryState* s = g_state;
  if (!s || !path) return;
  tq7PAutoLock lock(s->filesLock);
  for (uint32 i = 0; i < s->files.size(); ++i) {
    if (SamePath(s->files[i], path)) {
      s->files[i]->Close();
      return;
    }
  }
}

void tq7Platform::CloseActiveFile(const wchar* path) { tq7PRegistries::CloseFileByPath(path); }

// A false move does not mean a plain delete: it selects kModeCopied, which removes path and points
// its streams at newPath.
int32 tq7Platform::MoveActiveFile(const wchar* path, const wchar* newPath, bool move) {
  return tq7PRegistries::MoveOrDeleteOpenFile(path, newPath,
                                              move ? tq7PRegistries::kModeMove : tq7PRegistries::kModeCopied);
}

// Works in three steps under filesLock: suspend every stream open on path, change the file on
// disk, then resume or close those streams according to the result. The lock keeps streams from
// being registered or unregistered by other threads in between.
int32 tq7PRegistries::MoveOrDeleteOpenFile(const wchar* path, const wchar* newPath, int32 mode) {
  RegistryState* s = g_state;
  // Without registries there are no streams to redirect, so only the source file is removed.
  if (!s && mode == kModeCopied) return path && newPath && ::unlink(tq7PAString(path).GetString()) == 0 ? 1 : 0;
  if (!s) return PlainMove(path, newPath) ? 1 : 0;
  if (!path) return 0;
  tq7PAutoLock lock(s->filesLock);
  tq7std::vector<tq7PBinFile*> open;
  // Room for the largest possible result is reserved before any stream is suspended, so running
  // out of memory here leaves the streams untouched.
  if (!s->files.empty() && !open.reserve(s->files.size())) {
    TQ7_RAISE(tq7PException::excBuffer, 0, u"" __FILE__);
    return 0;
  }
  for (uint32 i = 0; i < s->files.size(); ++i) {
    tq7PBinFile* f = s->files[i];
    if (SamePath(f, path)) {
      open.push_back(f);
      f->Suspend();
    }
  }
  if (mode == kModeCopied) {
    tq7PAString narrow(path);
    // newPath is tested before unlink, so the source is not deleted when there is no copy to
    // switch to. If the delete fails, the streams resume without a new path.
    const bool deleted = newPath && ::unlink(narrow.GetString()) == 0;
    for (uint32 i = 0; i < open.size(); ++i) open[i]->Resume(deleted ? newPath : nullptr);
    return deleted ? 1 : 0;
  }
  if (mode == kModeMove) {
    if (!PlainMove(path, newPath)) {
      // The streams stay suspended and re-open on their next access.
      TQ7_RAISE(tq7PException::excBuffer, 0, u"" __FILE__);
      return 0;
    }
    for (uint32 i = 0; i < open.size(); ++i) open[i]->Resume(newPath);
    return 1;
  }
  tq7PAString narrow(path);
  bool deleted = ::unlink(narrow.GetString()) == 0;
  for (uint32 i = 0; i < open.size(); ++i) {
    // Re-opening a deleted file would create it anew (or fail on every
    // access): its streams are closed instead.
    if (deleted) {
      open[i]->Close();
    } else {
      open[i]->Resume(nullptr);
    }
  }
  return 1;
}

void tq7PRegistries::RegisterNetworkClient(tq7PNetworkClient* client) {
  RegistryState* s = g_state;
  if (!s || !client) return;
  tq7PAutoLock lock(s->clientsLock);
  s->clients.insert(client);
}

void tq7PRegistries::UnregisterNetworkClient(tq7PNetworkClient* client) {
  RegistryState* s = g_state;
  if (!s) return;
  tq7PAutoLock lock(s->clientsLock);
  s->clients.erase(client);
}

void tq7PRegistries::NotifyNetworkClients(int32 state, int32 code) {
  RegistryState* s = g_state;
  if (!s) return;
  {
    // The calls run with clientsLock held, so another thread's unregistering waits until the loop
    // is done. The inner scope then releases it before dnsLock is taken.
    tq7PAutoLock lock(s->clientsLock);
    for (auto it = s->clients.begin(); it != s->clients.end(); ++it) {
      (*it)->ResetConnection();
      if (state == 1) (*it)->Cancel(true, code);
    }
  }
  tq7PAutoLock lock(s->dnsLock);
  // Only the head can be valid, so retiring it is enough to make the next AcquireDnsShare build a
  // fresh share. An idle head is destroyed at once; one in use is left to its last
  // ReleaseDnsShare.
  DnsEntry* first = s->dns;
  if (!first) return;
  if (first->valid && first->uses == 0) {
    DropDnsEntry(s, first);
  } else {
    first->valid = 0;
  }
}

CURLSH* tq7PRegistries::AcquireHeldDnsShare() {
  RegistryState* s = g_state;
  if (!s) return nullptr;
  tq7PAutoLock lock(s->dnsLock);
  // AcquireDnsShare takes dnsLock again on this thread, so this relies on tq7PCriticalSection
  // being re-entrant.
  CURLSH* share = AcquireDnsShare();
  if (DnsEntry* e = share ? FindDnsEntry(s, share) : nullptr) ++e->uses;
  return share;
}

// Returns the current share, or makes one, without counting the caller as a holder. Until a use is
// added, a network change may destroy it.
CURLSH* tq7PRegistries::AcquireDnsShare() {
  RegistryState* s = g_state;
  if (!s) return nullptr;
  tq7PAutoLock lock(s->dnsLock);
  if (s->dns && s->dns->valid) return s->dns->handle;
  // Plain heap: an entry may outlive the platform and its memory manager.
  DnsEntry* e = new (std::nothrow) DnsEntry();
  if (!e) return nullptr;
  e->uses = 0;
  e->valid = 1;
  e->next = nullptr;
  e->handle = curl_share_init();
  // The chain stops at the first failure, and a share that lacks any of these settings is
  // discarded whole.
  bool ok = e->handle != nullptr &&
            curl_share_setopt(e->handle, CURLSHOPT_LOCKFUNC, &DnsLock) == CURLSHE_OK &&
            curl_share_setopt(e->handle, CURLSHOPT_UNLOCKFUNC, &DnsUnlock) == CURLSHE_OK &&
            curl_share_setopt(e->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK &&
            curl_share_setopt(e->handle, CURLSHOPT_USERDATA, &e->lock) == CURLSHE_OK;
  if (!ok) {
    if (e->handle) curl_share_cleanup(e->handle);
    delete e;
    return nullptr;
  }
  e->next = s->dns;
  s->dns = e;
  return e->handle;
}

void tq7PRegistries::AddRefDnsShare(CURLSH* share) {
  RegistryState* s = g_state;
  if (!s) return;
  tq7PAutoLock lock(s->dnsLock);
  DnsEntry* e = FindDnsEntry(s, share);
  if (e) ++e->uses;
}

void tq7PRegistries::ReleaseDnsShare(CURLSH* share) {
  if (!share) return;
  RegistryState* s = g_state;
  if (!s) {
    ReleaseOrphanDnsShare(share);
    return;
  }
  tq7PAutoLock lock(s->dnsLock);
  DnsEntry* e = FindDnsEntry(s, share);
  if (!e) {
    // A share made before an earlier Shutdown can still be released after a new Init, so the
    // orphan list is searched as well.
    ReleaseOrphanDnsShare(share);
    return;
  }
  if (e->uses == 0) return;
  // A valid share that falls to 0 uses stays listed for the next caller; only a retired one is
  // destroyed here.
  if (--e->uses == 0 && !e->valid) DropDnsEntry(s, e);
}

// A null or empty host clears the proxy but keeps the buffer for later use. If the buffer cannot
// be allocated, nothing changes.
void tq7PRegistries::SetProxy(const char* host, int32 port, int32 type) {
  RegistryState* s = g_state;
  if (!s) return;
  tq7PAutoLock lock(s->proxyLock);
  if (!host || !host[0]) {
    s->hasProxyHost = false;
    s->proxyPort = 0;
    s->proxyType = 0;
    return;
  }
  if (!s->proxyHost) {
    s->proxyHost = static_cast<char*>(TQ7Alloc(kProxyHostUnits + 1));
    if (!s->proxyHost) return;
  }
  size_t n = std::strlen(host);
  // Longer names are cut: of a 300-byte host the first 254 bytes are kept, and the terminator
  // takes the last byte of the buffer.
  if (n > kProxyHostUnits) n = kProxyHostUnits;
  std::memcpy(s->proxyHost, host, n);
  s->proxyHost[n] = 0;
  s->hasProxyHost = true;
  s->proxyPort = port;
  s->proxyType = type;
}

void tq7PRegistries::GetProxy(tq7PAString& host, int32& port, int32& type) {
  RegistryState* s = g_state;
  // The outputs are reset before any early return, so having no proxy always reads as an empty
  // host with port and type 0.
  host.Empty();
  port = 0;
  type = 0;
  if (!s) return;
  tq7PAutoLock lock(s->proxyLock);
  if (!s->hasProxyHost) return;
  host.Assign(s->proxyHost);
  port = s->proxyPort;
  type = s->proxyType;
}

void tq7PRegistries::SetNetworkValue(int32 value) {
  RegistryState* s = g_state;
  // The first non-zero value stays until Shutdown; later calls have no effect.
  if (s && s->networkValue == 0) s->networkValue = value;
}

int32 tq7PRegistries::GetNetworkValue() { return g_state ? g_state->networkValue : 0; }

// The counter belongs to the registry state, so the returned pointer must not be used after
// Shutdown.
tq7PTrafficCounter* tq7PRegistries::GetTrafficCounter() {
  RegistryState* s = g_state;
  if (!s) return nullptr;
  tq7PAutoLock lock(s->counterLock);
  if (!s->counter) s->counter = new tq7PTrafficCounter();
  return s->counter;
}

tq7PTrafficCounter::tq7PTrafficCounter()
    : m_pListener(nullptr), m_sentSnapshot(0), m_receivedSnapshot(0), m_sent(0), m_received(0), m_due(0) {
  m_lastReport.SetNowUTC();
}

// Expects m_lock to be held. A report is due when either direction has grown by more than 1024
// bytes since the last one: 1024 is not enough, 1025 is. Without a listener nothing is due.
void tq7PTrafficCounter::Evaluate() {
  m_due = (m_pListener && (m_sent - m_sentSnapshot > kReportThreshold ||
                           m_received - m_receivedSnapshot > kReportThreshold))
              ? 1
              : 0;
}

void tq7PTrafficCounter::SetListener(HttpEngineCounterListener* listener) {
  tq7PAutoLock lock(m_lock);
  m_pListener = listener;
  // Bytes are counted even while nobody listens, so a new listener may find a report due
  // immediately.
  Evaluate();
}

void tq7PTrafficCounter::RemoveListener(HttpEngineCounterListener* listener) {
  tq7PAutoLock lock(m_lock);
  if (m_pListener != listener) return;
  m_pListener = nullptr;
  Evaluate();
}

void tq7PTrafficCounter::AddSent(int32 bytes) {
  tq7PAutoLock lock(m_lock);
  m_sent += bytes;
  Evaluate();
}

void tq7PTrafficCounter::AddReceived(int32 bytes) {
  tq7PAutoLock lock(m_lock);
  m_received += bytes;
  Evaluate();
}

void tq7PTrafficCounter::Report() {
  // The HTTP threads add to the counts while the engine's thread reports.
  tq7PAutoLock lock(m_lock);
  if (!m_due) return;
  tq7PTime now;
  now.SetNowUTC();
  // Returning here leaves m_due set, so a later call delivers the report once the interval has
  // passed.
  if (now.GetValue() - m_lastReport.GetValue() < kReportIntervalUs) return;
  m_lastReport = now;
  m_sentSnapshot = m_sent;
  m_receivedSnapshot = m_received;
  // The totals are rounded down, so 5000 bytes are reported as 4. The listener runs with m_lock
  // held, which makes a RemoveListener call from another thread wait until this callback has
  // returned.
  if (m_pListener) m_pListener->OnCountersChanged(int32(m_sent / 1024), int32(m_received / 1024));
  m_due = 0;
}
