/*
 * Builds and tears down the single platform record that holds the engine's shared services, and
 * gives each registered thread its own data through a pthread key. Init publishes the record early
 * because the later steps find the memory manager and thread data through it; each step runs only
 * if the ones before it succeeded, and a failure goes through Shutdown. Some members are made and
 * destroyed through hooks installed beforehand, so this code needs no knowledge of their types.
 * Scratch buffers, error records and text conversion all hang on the thread data.
 */
#include "Platform/TQ7Platform.h"

#include <mutex>

#include <dlfcn.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Platform/BlockAlloc.h"
#include "Platform/DString.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/ThreadsPool.h"
#include "Platform/Timers.h"

tq7Platform* tq7Platform::s_pPlatform = nullptr;
pthread_key_t tq7Platform::s_key;
uint32 tq7Platform::s_useCount = 0;
void* tq7Platform::s_pCaseLibrary = nullptr;
uint16 tq7Platform::s_productCode = 0;

void tq7Platform::BindCaseMapping() {
  TQ7SetCaseMapping(nullptr, nullptr);
  void* lib = dlopen("libicuuc.so", RTLD_LAZY);
  if (!lib) return;
  // The library stays open because the mapping functions bound below live inside it.
  s_pCaseLibrary = lib;
  // The library's symbols carry its version: u_toupper_40 ... u_toupper_59.
  char name[32];
  for (int n = 40; n <= 59; ++n) {
    std::snprintf(name, sizeof name, "u_toupper_%d", n);
    void* upper = dlsym(lib, name);
    // The lowest version found wins: if u_toupper_44 is the first symbol present, u_tolower_44 is
    // looked up with it and the search ends.
    if (!upper) continue;
    std::snprintf(name, sizeof name, "u_tolower_%d", n);
    void* lower = dlsym(lib, name);
    TQ7SetCaseMapping(reinterpret_cast<TQ7CaseMapFn>(upper), reinterpret_cast<TQ7CaseMapFn>(lower));
    return;
  }
}

void tq7Platform::UnbindCaseMapping() {
  // The mapping is dropped before dlclose, since its functions would point into unloaded code
  // afterwards.
  TQ7SetCaseMapping(nullptr, nullptr);
  if (s_pCaseLibrary) dlclose(s_pCaseLibrary);
  s_pCaseLibrary = nullptr;
}

tq7Platform::tq7Platform() {}
tq7Platform::~tq7Platform() {}

tq7PThreadData* tq7Platform::MakeThreadData(tq7Platform* platform, uint8 kind) {
  // Taken from malloc and not from the engine manager, because Init makes the main thread's data
  // before that manager exists. The zero fill means no scratch buffer, no halves taken and no
  // error record.
  void* raw = std::malloc(sizeof(tq7PThreadData));
  if (!raw) return nullptr;
  std::memset(raw, 0, sizeof(tq7PThreadData));
  tq7PThreadData* data = static_cast<tq7PThreadData*>(raw);
  data->platform = platform;
  data->kind = kind;
  return data;
}

// The attached blocks go back to the engine manager but the record itself to free, matching how
// each was obtained. The thread's key still holds the old pointer, so the caller must clear it.
void tq7Platform::FreeThreadData(tq7PThreadData* data) {
  if (!data) return;
  if (data->scratch) {
    TQ7Free(data->scratch->buffer);
    TQ7Free(data->scratch);
  }
  TQ7Free(data->errorRecord);
  std::free(data);
}

tq7PMemberHooks tq7Platform::s_memberHooks[TQ7_MEMBER_COUNT] = {};

void tq7Platform::SetMemberHooks(uint32 member, const tq7PMemberHooks& hooks) {
  if (member < TQ7_MEMBER_COUNT) s_memberHooks[member] = hooks;
}

void* tq7Platform::GetMember(uint32 member) {
  return (s_pPlatform && member < TQ7_MEMBER_COUNT) ? s_pPlatform->m_members[member] : nullptr;
}

bool tq7Platform::MakeMember(uint32 member) {
  const tq7PMemberHooks hooks = s_memberHooks[member];
  // A member without a make hook counts as success but is not marked as made, so DestroyMember
  // passes over it.
  if (!hooks.make) return true;
  void* object = nullptr;
  if (hooks.make(&object) != 1) return false;
  m_members[member] = object;
  // The destroy function is stored with the object, so replacing the hooks later does not change
  // how this object is destroyed.
  m_memberDestroy[member] = hooks.destroy;
  m_memberMade[member] = true;
  return true;
}

void tq7Platform::DestroyMember(uint32 member) {
  if (!m_memberMade[member]) return;
  void* object = m_members[member];
  void (*destroy)(void*) = m_memberDestroy[member];
  // The slot is emptied before destroy runs: code that asks for the member meanwhile gets null,
  // and a second call does nothing.
  m_members[member] = nullptr;
  m_memberDestroy[member] = nullptr;
  m_memberMade[member] = false;
  if (destroy) destroy(object);
}

tq7PDownloadManager* tq7Platform::GetDownloadManager() {
  tq7Platform* p = s_pPlatform;
  if (!p) return nullptr;
  // Made at first request and not in Init. If making it fails, the result is null and the next
  // request tries again.
  if (!p->m_memberMade[TQ7_MEMBER_DOWNLOAD_MANAGER]) p->MakeMember(TQ7_MEMBER_DOWNLOAD_MANAGER);
  return static_cast<tq7PDownloadManager*>(p->m_members[TQ7_MEMBER_DOWNLOAD_MANAGER]);
}

int32 tq7Platform::Init(uint32 shared) {
  // A repeated call builds nothing; it only adds to the use count when shared is 1.
  if (s_pPlatform) {
    if (shared == 1) ++s_useCount;
    return 1;
  }
  tq7Platform* p = new (std::nothrow) tq7Platform();
  if (!p) return 0;
  // The key has no destructor, so a thread's data is not freed when the thread ends;
  // ReleaseThreadData has to do it.
  if (pthread_key_create(&s_key, nullptr) != 0) {
    delete p;
    return 0;
  }
  // Published before the rest is made, as GetThreadData, EnsureScratchBuffer and TQ7Alloc below
  // all look at this pointer.
  s_pPlatform = p;
  p->m_mainThread = pthread_self();
  p->m_pMainData = MakeThreadData(p, 1);
  bool ok = p->m_pMainData && pthread_setspecific(s_key, p->m_pMainData) == 0;
  // One record lent to threads the engine does not know, one at a time, by tq7PForeignThreadScope.
  p->m_pForeignData = MakeThreadData(p, 0);
  ok = ok && p->m_pForeignData;
  if (ok) {
    // at the manager's own alignment: its counters sit on cache lines of
    // their own (the size is a multiple of the alignment)
    void* mm = std::aligned_alloc(alignof(tq7PMemMgr), sizeof(tq7PMemMgr));
    // From here TQ7Alloc uses this manager and no longer the fallback.
    if (mm) p->m_pMemMgr = new (mm) tq7PMemMgr();
    ok = p->m_pMemMgr && p->m_pMemMgr->SetMemoryLimit(30485760) == 1;
  }
  // The thick-line engine needs no more than the 512 KiB every main thread
  // gets.
  ok = ok && EnsureScratchBuffer(kMainScratchSize) == 1;
  ok = ok && p->MakeMember(TQ7_MEMBER_REGISTRIES);
  if (ok) {
    p->m_workBuffer.buffer = TQ7Alloc(kWorkBufferSize);
    p->m_workBuffer.size = p->m_workBuffer.buffer ? kWorkBufferSize : 0;
    ok = p->m_workBuffer.buffer != nullptr;
  }
  if (ok) {
    p->m_pSystem = new tq7PSystem();
    ok = p->m_pSystem && p->m_pSystem->Init() == 1;
  }
  if (ok) {
    void* raw = TQ7Alloc(sizeof(tq7PLogger));
    // Built inside an engine block, so Shutdown must call the destructor itself and then free the
    // block.
    p->m_pLogger = raw ? new (raw) tq7PLogger() : nullptr;
    ok = p->m_pLogger != nullptr;
  }
  if (ok) {
    p->m_pBlockAllocMgr = new tq7PBlockAllocMgr(nullptr, 0, kArenaBlockSize, 0);
    ok = p->m_pBlockAllocMgr != nullptr;
  }
  ok = ok && p->MakeMember(TQ7_MEMBER_THICK_LINE);
  ok = ok && p->MakeMember(TQ7_MEMBER_CVG_RENDERER);
  if (ok) {
    p->m_pEmptyWString = new tq7PWString();
    ok = p->m_pEmptyWString != nullptr;
  }
  if (ok) {
    p->m_pTimerService = new tq7PMultiTimer();
    ok = p->m_pTimerService != nullptr && p->m_pTimerService->IsValid();
  }
  if (ok) {
    p->m_pMainData = GetThreadData();
    std::memset(p->m_staticSlots, 0, sizeof p->m_staticSlots);
  }
  ok = ok && p->MakeMember(TQ7_MEMBER_REGEXP);
  // The shared DNS-cache list and the network-clients set came with the
  // registries.
  ok = ok && p->MakeMember(TQ7_MEMBER_CURL);
  ok = ok && p->MakeMember(TQ7_MEMBER_CONNECTION_POOL);
  if (ok) {
    p->m_pThreadsPool = new tq7PThreadsPool();
    // Starting fewer workers than asked for fails the whole start-up.
    ok = p->m_pThreadsPool != nullptr && p->m_pThreadsPool->StartThreads(kPoolWorkers) == kPoolWorkers;
  }
  ok = ok && p->MakeMember(TQ7_MEMBER_NOTIFICATIONS);
  if (!ok) {
    // Never leave a half-made record published.
    Shutdown(0);
    return 0;
  }
  BindCaseMapping();  // optional: nothing here fails the start-up
  return 1;
}

// Takes apart whatever exists, so it also serves an Init that stopped halfway: null pointers and
// unmade members are passed over. With shared other than 1 the use count is ignored.
void tq7Platform::Shutdown(uint32 shared) {
  if (shared == 1) {
    --s_useCount;
    if (s_useCount != 0) return;
  }
  tq7Platform* p = s_pPlatform;
  // The regular-expression layer's empty error string goes even without a
  // record.
  if (p) {
    p->DestroyMember(TQ7_MEMBER_REGEXP);
  } else if (s_memberHooks[TQ7_MEMBER_REGEXP].destroy) {
    s_memberHooks[TQ7_MEMBER_REGEXP].destroy(nullptr);
  }
  if (!p) return;
  // The workers go first: they may still use everything below.
  delete p->m_pThreadsPool;
  p->m_pThreadsPool = nullptr;
  p->DestroyMember(TQ7_MEMBER_CONNECTION_POOL);
  // The DNS shares are libcurl objects: they go before libcurl's clean-up.
  p->DestroyMember(TQ7_MEMBER_REGISTRIES);
  p->DestroyMember(TQ7_MEMBER_CURL);
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  // Blocks the signal for the calling thread only, and the mask stays in force after the return.
  pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
  delete p->m_pEmptyWString;
  p->m_pEmptyWString = nullptr;
  p->DestroyMember(TQ7_MEMBER_DOWNLOAD_MANAGER);
  p->DestroyMember(TQ7_MEMBER_NOTIFICATIONS);
  p->DestroyMember(TQ7_MEMBER_THICK_LINE);
  p->DestroyMember(TQ7_MEMBER_CVG_RENDERER);
  delete p->m_pBlockAllocMgr;
  p->m_pBlockAllocMgr = nullptr;
  // Detached first: timers destroyed with the service must not restart it.
  tq7PMultiTimer* service = p->m_pTimerService;
  p->m_pTimerService = nullptr;
  delete service;
  TQ7Free(p->m_workBuffer.buffer);
  p->m_workBuffer = {nullptr, 0};
  if (tq7PThreadData* own = GetThreadData()) {
    if (own->scratch) {
      TQ7Free(own->scratch->buffer);
      // Only the buffer goes here. The small structure stays with a null buffer until
      // FreeThreadData releases it.
      own->scratch->buffer = nullptr;
      own->scratch->size = 0;
    }
  }
  // Needs the thread data still in place, because the system's destructor frees this thread's
  // error record through it.
  delete p->m_pSystem;
  p->m_pSystem = nullptr;
  if (p->m_pLogger) {
    p->m_pLogger->~tq7PLogger();
    TQ7Free(p->m_pLogger);
    p->m_pLogger = nullptr;
  }
  FreeThreadData(p->m_pForeignData);
  p->m_pForeignData = nullptr;
  tq7PThreadData* own = GetThreadData();
  // Shutdown may run on a thread other than the one that called Init, and then both have data to
  // free. The comparison avoids freeing the same record twice.
  if (own && own != p->m_pMainData) FreeThreadData(own);
  FreeThreadData(p->m_pMainData);
  p->m_pMainData = nullptr;
  pthread_setspecific(s_key, nullptr);
  pthread_key_delete(s_key);
  // Goes after the last TQ7Free above. The memory came from aligned_alloc, hence the direct
  // destructor call and std::free.
  if (p->m_pMemMgr) {
    p->m_pMemMgr->~tq7PMemMgr();
    std::free(p->m_pMemMgr);
  }
  s_pPlatform = nullptr;
  delete p;
  UnbindCaseMapping();
}


// Null before Init and on threads that were not registered, so callers have to test the result.
tq7PThreadData* tq7Platform::GetThreadData() {
  if (!s_pPlatform) return nullptr;
  return static_cast<tq7PThreadData*>(pthread_getspecific(s_key));
}

int32 tq7Platform::RegisterThread(tq7Platform* platform, uint8 kind) {
  tq7PThreadData* data = MakeThreadData(platform, kind);
  if (!data) return 0;
  if (pthread_setspecific(s_key, data) != 0) {
    // Plain free is enough, since a fresh record has nothing attached yet.
    std::free(data);
    return 0;
  }
  if (kind == 0) tq7PSystem::SeedRandom(0);
  return 1;
}

// For a registered thread to call before it ends. The key is cleared last so that no freed pointer
// stays behind.
void tq7Platform::ReleaseThreadData() {
  tq7PThreadData* data = GetThreadData();
  if (!data) return;
  FreeThreadData(data);
  pthread_setspecific(s_key, nullptr);
}

// Only swaps the pointer: the previous record is not freed and stays the caller's concern.
bool tq7Platform::SetThreadData(tq7PThreadData* data, uint32 createKey) {
  if (createKey == 1 && pthread_key_create(&s_key, nullptr) != 0) return false;
  return pthread_setspecific(s_key, data) == 0;
}

// Brings the calling thread's buffer to exactly size, so it can shrink as well as grow. Pointers
// handed out by AcquireScratchBuffer may be stale afterwards. Size 0 drops the buffer but keeps
// the structure.
int32 tq7Platform::EnsureScratchBuffer(uint32 size) {
  tq7PThreadData* data = GetThreadData();
  if (!data) return 0;
  if (!data->scratch) {
    data->scratch = static_cast<tq7PScratchBuffer*>(TQ7Alloc(sizeof(tq7PScratchBuffer)));
    if (!data->scratch) return 0;
    data->scratch->buffer = nullptr;
    data->scratch->size = 0;
  }
  tq7PScratchBuffer* s = data->scratch;
  if (s->size == size && (size == 0 || s->buffer)) return 1;
  if (size == 0) {
    TQ7Free(s->buffer);
    s->buffer = nullptr;
    s->size = 0;
    return 1;
  }
  void* grown = TQ7Realloc(s->buffer, size);
  if (!grown) {
    // A failed TQ7Realloc leaves the old buffer alive, so it is freed here. With scratch null, a
    // later acquire starts again with the default size.
    TQ7Free(s->buffer);
    TQ7Free(s);
    data->scratch = nullptr;
    return 0;
  }
  s->buffer = grown;
  s->size = size;
  return 1;
}

// Lends the thread's buffer whole or in halves, tracked by two mask bits: 1 for the first half, 2
// for the second, 3 for both. Mode 1 takes the first free half; other modes need the whole buffer
// unused. If nothing is free, the handle is TQ7_SCRATCH_NONE and ptr is null.
void tq7Platform::AcquireScratchBuffer(tq7PScratchHandle& handle, void*& ptr, int32 mode) {
  handle = TQ7_SCRATCH_NONE;
  ptr = nullptr;
  tq7PThreadData* data = GetThreadData();
  if (!data) return;
  if (!data->scratch && EnsureScratchBuffer(kThreadScratchSize) != 1) return;
  tq7PScratchBuffer* s = data->scratch;
  // True after EnsureScratchBuffer(0): the structure exists, so no new buffer is made and the
  // request fails.
  if (!s->buffer) return;
  if (mode == 1) {
    if (!(data->scratchMask & 1)) {
      data->scratchMask |= 1;
      handle = TQ7_SCRATCH_FIRST_HALF;
      ptr = s->buffer;
    } else if (!(data->scratchMask & 2)) {
      data->scratchMask |= 2;
      handle = TQ7_SCRATCH_SECOND_HALF;
      // In a buffer of 1024 bytes the second half starts at offset 512.
      ptr = static_cast<char*>(s->buffer) + s->size / 2;
    }
  } else if (data->scratchMask == 0) {
    data->scratchMask = 3;
    handle = TQ7_SCRATCH_WHOLE;
    ptr = s->buffer;
  }
}

void tq7Platform::ReleaseScratchBuffer(tq7PScratchHandle handle) {
  tq7PThreadData* data = GetThreadData();
  // Relies on the handle's low two bits being the mask bits it took, and on running on the thread
  // that acquired it.
  if (data) data->scratchMask &= ~(handle & 3u);
}

uint32 tq7Platform::GetScratchBufferSize(uint8 shift) {
  // Shifting a 32-bit value by 32 or more is undefined in C++. For a buffer of 1024 bytes, shift 1
  // gives the 512 of one half.
  if (shift >= 32) return 0;
  tq7PThreadData* data = GetThreadData();
  uint32 size = (data && data->scratch) ? data->scratch->size : uint32(kThreadScratchSize);
  return size >> shift;
}

void tq7Platform::SetExternalFunctions(tq7PExternalFunctions* functions) {
  // The pointer is only borrowed; Shutdown does not delete it.
  if (s_pPlatform) s_pPlatform->m_pExternal = functions;
}

tq7PExternalFunctions* tq7Platform::GetExternalFunctions() {
  return s_pPlatform ? s_pPlatform->m_pExternal : nullptr;
}

tq7PMultiTimer* tq7Platform::GetTimerService() {
  if (!s_pPlatform || !s_pPlatform->m_pTimerService) return nullptr;
  tq7PMultiTimer* service = s_pPlatform->m_pTimerService;
  // The tick starts at the first request, not in Init. This first test spares later callers the
  // lock.
  if (!service->IsRunning()) {
    // threads asking at once start the tick once
    static std::mutex starting;
    std::lock_guard<std::mutex> guard(starting);
    // Tested again because another thread may have started the tick while this one waited for the
    // lock.
    if (!service->IsRunning()) {
      tq7PExternalFunctions* hook = s_pPlatform->m_pExternal;
      bool host = hook && hook->IsHostTimerAvailable() != 0;
      service->StartTick(5, host);
    }
  }
  return service;
}

void* tq7Platform::ThreadArenaAlloc(uint32 size) {
  tq7PThreadData* data = GetThreadData();
  if (!data || !data->currentArena) {
    TQ7_ASSERT_TEXT(false, "pAlloc != NULL");
    return nullptr;
  }
  return data->currentArena->Alloc(size);
}

void tq7Platform::SetStaticDataSlot(uint32 index, void* ptr) {
  // The slot keeps a bare pointer that Shutdown does not free. An index out of range is ignored.
  if (s_pPlatform && index < kStaticSlots) s_pPlatform->m_staticSlots[index] = ptr;
}

void* tq7Platform::GetStaticDataSlot(uint32 index) {
  return (s_pPlatform && index < kStaticSlots) ? s_pPlatform->m_staticSlots[index] : nullptr;
}

// The result stays valid only until the next call that uses the same buffer, so copy it to keep
// it. A null text gives an empty string.
const wchar* tq7Platform::Utf8ToStaticWide(const char* text) {
  tq7PThreadData* data = GetThreadData();
  // Each thread converts into its own buffer; only threads unknown to the
  // engine share the record's.
  wchar* buffer = data ? data->conversion : (s_pPlatform ? s_pPlatform->m_conversion : nullptr);
  if (!buffer) return u"";
  buffer[0] = 0;
  if (!text) return buffer;
  int32 n = 0;
  while (n < tq7PThreadData::kConversionUnits - 1 && text[n]) ++n;
  // Well-formed UTF-8 gives at most one wide unit per byte (four bytes make two units), so
  // limiting n to the buffer's units is enough.
  TQ7UTF8ToWide(text, n, buffer, tq7PThreadData::kConversionUnits - 1);
  return buffer;
}

tq7PForeignThreadScope::tq7PForeignThreadScope() : m_pPlatform(tq7Platform::Get()), m_pSaved(nullptr) {
  if (!m_pPlatform) return;
  // Held for the whole life of the scope, because all foreign threads share one data record and
  // must take turns. Without a platform the scope does nothing.
  m_pPlatform->m_lock.Lock(1);
  m_pSaved = tq7Platform::GetThreadData();
  tq7Platform::SetThreadData(m_pPlatform->m_pForeignData, 0);
}

tq7PForeignThreadScope::~tq7PForeignThreadScope() {
  if (!m_pPlatform) return;
  // The thread gets its own data back before the unlock; otherwise the next thread could take the
  // shared record while this one still pointed at it.
  tq7Platform::SetThreadData(m_pSaved, 0);
  m_pPlatform->m_lock.Unlock();
}
