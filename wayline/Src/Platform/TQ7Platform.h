// The process-wide platform record and the per-thread data records.
#pragma once
#include <pthread.h>

#include "Platform/ThreadSync.h"
#include "Platform/TQ7Types.h"

class tq7PMemMgr;
class tq7PSystem;
class tq7PLogger;
class tq7PException;
class tq7PMultiTimer;
class tq7PThreadsPool;
class tq7PWString;
class tq7PBlockAlloc;
class tq7PBlockAllocMgr;
class tq7PDownloadManager;
class HTTPConnectionPool;
struct TLanguageCode;

// The members of the record that higher layers of the engine define. The
// start-up layer installs how each is made and destroyed before the first
// Init; Init and Shutdown run them at their places of the fixed order, and a
// member without hooks is left out.
enum tq7PPlatformMember : uint32 {
  TQ7_MEMBER_REGISTRIES = 0,     // active-file list, DNS list, clients, proxy, traffic counter
  TQ7_MEMBER_THICK_LINE,         // the thick-line engine's shared area
  TQ7_MEMBER_CVG_RENDERER,       // the process-wide CVG renderer
  TQ7_MEMBER_REGEXP,             // the regular-expression library's hooks and empty error string
  TQ7_MEMBER_CURL,               // libcurl's global state
  TQ7_MEMBER_CONNECTION_POOL,    // the HTTP connection pool
  TQ7_MEMBER_NOTIFICATIONS,      // the notifications manager
  TQ7_MEMBER_DOWNLOAD_MANAGER,   // made on first use (GetDownloadManager)
  TQ7_MEMBER_COUNT
};

struct tq7PMemberHooks {
  // Makes the member; 1 on success, with its object (or null for a member
  // that is global state only).
  int32 (*make)(void** object);
  // Destroys what make made.
  void (*destroy)(void* object);
};

// Version of the engine (printed by the log banner).
struct TVersionInfo {
  int32 GetMajor() const { return 6; }
  int32 GetMinor() const { return 66; }
  int32 GetBuild() const { return 15; }
  int32 GetRevision() const { return 48; }
  const char* GetBuildTag() const { return "97CA016"; }
  // The build kind this engine is configured with (the last number of the
  // banner's version line); not 0: no version watermark on the map.
  int32 GetBuildKind() const { return 1; }
};

// What a user of the scratch buffer holds.
typedef uint32 tq7PScratchHandle;
enum : uint32 {
  TQ7_SCRATCH_NONE = 0,
  TQ7_SCRATCH_FIRST_HALF = 1,
  TQ7_SCRATCH_SECOND_HALF = 2,
  TQ7_SCRATCH_WHOLE = 3,
};

struct tq7PScratchBuffer {
  void* buffer;
  uint32 size;
};

// One per engine thread, from malloc (it outlives the memory manager).
struct tq7PThreadData {
  enum { kConversionUnits = 256 };
  class tq7Platform* platform;
  tq7PException* errorRecord;
  uint32 reserved;
  tq7PScratchBuffer* scratch;
  uint32 scratchMask;
  tq7PBlockAlloc* currentArena;
  uint8 kind;  // 1 main thread, 0 threads started by the engine
  // The thread's own buffer of Utf8ToStaticWide.
  wchar conversion[kConversionUnits];
};

// The host layer's answers to what only it knows; installed by the services
// manager.
class tq7PExternalFunctions {
 public:
  virtual ~tq7PExternalFunctions() {}
  // Current local time in microseconds.
  virtual int64 GetCurrentTime(bool gpsOnly) = 0;
  // Whether the memory manager should retry a failed allocation (1 = retry).
  virtual int32 OnOutOfMemory() = 0;
  virtual bool GetRendererFlag() = 0;
  virtual void GetLanguage(TLanguageCode& out) = 0;
  virtual int32 Reserved() { return 0; }
  virtual void EnterCallback() = 0;
  virtual void LeaveCallback() = 0;
  // The host timer: 1 when the host accepted the start.
  virtual int32 StartHostTimer(uint32 intervalMs, tq7PMultiTimer* listener) = 0;
  virtual void StopHostTimer(tq7PMultiTimer* listener) = 0;
  virtual int32 IsHostTimerAvailable() = 0;
};

class tq7Platform {
 public:
  enum { kStaticSlots = 16, kMainScratchSize = 524288, kThreadScratchSize = 131072,
         kWorkBufferSize = 3073, kPoolWorkers = 5, kArenaBlockSize = 65536 };

  // Start-up and shutdown of the record and the members made so far.
  static int32 Init(uint32 shared);
  static void Shutdown(uint32 shared);

  static bool IsInitialized() { return s_pPlatform != nullptr; }
  static tq7Platform* Get() { return s_pPlatform; }

  static tq7PThreadData* GetThreadData();
  static int32 RegisterThread(tq7Platform* platform, uint8 kind);
  static void ReleaseThreadData();
  static bool SetThreadData(tq7PThreadData* data, uint32 createKey);

  static int32 EnsureScratchBuffer(uint32 size);
  static void AcquireScratchBuffer(tq7PScratchHandle& handle, void*& ptr, int32 mode);
  static void ReleaseScratchBuffer(tq7PScratchHandle handle);
  static uint32 GetScratchBufferSize(uint8 shift);

  static void SetExternalFunctions(tq7PExternalFunctions* functions);
  static tq7PExternalFunctions* GetExternalFunctions();

  static tq7PBlockAllocMgr* GetBlockAllocMgr() { return s_pPlatform ? s_pPlatform->m_pBlockAllocMgr : nullptr; }
  // From the calling thread's current arena (a tq7PBlockAllocScope); null
  // without one.
  static void* ThreadArenaAlloc(uint32 size);
  // Arena memory is given back as a whole.
  static void ThreadArenaFree(void*) {}

  // The timer service, started on first use.
  static tq7PMultiTimer* GetTimerService();

  // Installs (or with null functions removes) how a member is made and
  // destroyed; takes effect at the next Init.
  static void SetMemberHooks(uint32 member, const tq7PMemberHooks& hooks);
  // The member's object; null without a record or before it was made.
  static void* GetMember(uint32 member);
  static HTTPConnectionPool* GetConnectionPool() {
    return static_cast<HTTPConnectionPool*>(GetMember(TQ7_MEMBER_CONNECTION_POOL));
  }
  // Made on first use; null without a record, without a way to make it, or
  // when it cannot be made (the next call tries again).
  static tq7PDownloadManager* GetDownloadManager();

  // The open-file list (defined with the registries, Platform/Streams):
  // closes the first open stream of path (before the file there is deleted
  // or replaced).
  static void CloseActiveFile(const wchar* path);
  // Moves the file at path to newPath with every stream open on it: move
  // renames it; without move the whole copy at newPath is there already and
  // path is deleted. The streams re-open at newPath; 1 on success. Without
  // the registries only the file moves.
  static int32 MoveActiveFile(const wchar* path, const wchar* newPath, bool move);

  // The case-mapping library bound at start-up ("libicuuc.so", found
  // through the dynamic loader's search path): whether it was loaded.

  // The 16-bit application identifier the host gives at start-up (16, 32
  // and 48 occur); it selects product variants of guidance and the map.
  static void SetProductCode(uint16 code) { s_productCode = code; }
  static uint16 GetProductCode() { return s_productCode; }

  // The application variant the host gives at start-up (the services
  // manager stores it; 0 until then).
  static void SetAppVariant(uint32 variant) { AppVariant() = variant; }
  static uint32 GetAppVariant() { return AppVariant(); }

  static void SetStaticDataSlot(uint32 index, void* ptr);
  static void* GetStaticDataSlot(uint32 index);

  // Converts at most the first 255 bytes of text into the calling thread's
  // conversion buffer; valid until the thread's next call.
  static const wchar* Utf8ToStaticWide(const char* text);

  tq7PMemMgr* GetMemMgr() const { return m_pMemMgr; }
  tq7PSystem* GetSystem() const { return m_pSystem; }
  tq7PLogger* GetLogger() const { return m_pLogger; }
  tq7PThreadsPool* GetThreadsPool() const { return m_pThreadsPool; }
  // The timer service without starting it.
  tq7PMultiTimer* PeekTimerService() const { return m_pTimerService; }
  pthread_t GetMainThreadId() const { return m_mainThread; }
  const TVersionInfo& GetVersionInfo() const { return m_version; }
  const tq7PWString* GetEmptyWString() const { return m_pEmptyWString; }
  // The shared empty text of empty wide strings.

 private:
  friend class tq7PForeignThreadScope;
  tq7Platform();
  ~tq7Platform();
  static tq7PThreadData* MakeThreadData(tq7Platform* platform, uint8 kind);
  static void FreeThreadData(tq7PThreadData* data);

  static uint32& AppVariant() {
    static uint32 variant = 0;
    return variant;
  }
  static tq7Platform* s_pPlatform;
  static pthread_key_t s_key;
  static uint32 s_useCount;
  static void* s_pCaseLibrary;
  static uint16 s_productCode;
  static void BindCaseMapping();
  static void UnbindCaseMapping();
  static tq7PMemberHooks s_memberHooks[TQ7_MEMBER_COUNT];
  // Runs the member's make hook; true when made or when it has no hooks.
  bool MakeMember(uint32 member);
  void DestroyMember(uint32 member);

  tq7PMemMgr* m_pMemMgr = nullptr;
  tq7PSystem* m_pSystem = nullptr;
  tq7PLogger* m_pLogger = nullptr;
  pthread_t m_mainThread{};
  tq7PThreadData* m_pMainData = nullptr;
  tq7PThreadData* m_pForeignData = nullptr;
  tq7PCriticalSection m_lock;
  tq7PExternalFunctions* m_pExternal = nullptr;
  tq7PWString* m_pEmptyWString = nullptr;
  tq7PMultiTimer* m_pTimerService = nullptr;
  tq7PThreadsPool* m_pThreadsPool = nullptr;
  tq7PBlockAllocMgr* m_pBlockAllocMgr = nullptr;
  tq7PScratchBuffer m_workBuffer{nullptr, 0};
  void* m_staticSlots[kStaticSlots] = {};
  TVersionInfo m_version;
  void* m_members[TQ7_MEMBER_COUNT] = {};
  void (*m_memberDestroy[TQ7_MEMBER_COUNT])(void*) = {};
  bool m_memberMade[TQ7_MEMBER_COUNT] = {};
  wchar m_conversion[tq7PThreadData::kConversionUnits] = {};
};

// A host thread inside the engine: holds the platform lock and uses the
// shared foreign-thread data record for the scope's lifetime.
class tq7PForeignThreadScope {
 public:
  tq7PForeignThreadScope();
  ~tq7PForeignThreadScope();
  tq7PForeignThreadScope(const tq7PForeignThreadScope&) = delete;
  tq7PForeignThreadScope& operator=(const tq7PForeignThreadScope&) = delete;

 private:
  tq7Platform* m_pPlatform;
  tq7PThreadData* m_pSaved;
};
