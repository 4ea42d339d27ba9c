// Assertion reports, the per-thread soft error record and the system object.
#pragma once
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class tq7PSystem;

// Logs the failed check as a level-E record and always returns 1; the
// program goes on.
int32 Assert(bool ok, const wchar* expression, const wchar* file, int32 line);

#define TQ7_ASSERT(expr) Assert(static_cast<bool>(expr), u"" #expr, u"" __FILE__, __LINE__)
#define TQ7_ASSERT_TEXT(ok, text) Assert(static_cast<bool>(ok), u"" text, u"" __FILE__, __LINE__)

// The calling thread's record of the last operating-system failure.
class tq7PException {
 public:
  enum Type {
    excInvalid = 0,
    excBuffer = 1,
    excLock = 17,
    excThread = 18,
    excSemaphore = 24,
  };
  enum { kFileUnits = 1024, kMessageUnits = 512 };

  int32 type;
  int32 code;
  int32 line;
  wchar file[kFileUnits + 1];
  wchar message[kMessageUnits + 1];

  static void Raise(tq7PSystem* system, int32 type, int32 code, int32 line, const wchar* file,
                    const wchar* message);
  static void RaiseUnchecked(tq7PSystem* system, int32 type, int32 code, int32 line,
                             const wchar* file, const wchar* message);
  // The calling thread's record, null when nothing was raised on it.
  static tq7PException* GetLast();
};

// Raises on the process-wide system object.
#define TQ7_RAISE(type, code, file) \
  tq7PException::Raise(tq7PSystem::Get(), (type), (code), __LINE__, (file), nullptr)

class tq7PWString;
class tq7PAString;
struct TLanguageCode;

// The system object: storage roots, device identifier, configuration values,
// disk-space and free-memory queries, the last-failure flag.
class tq7PSystem : public tq7Alloc {
 public:
  // Storage roots as resource types: 0 root A (phone), 1 root B (card).
  // (A fixed type: callers hand any number in, which is checked.)
  enum EResourceType : int32 { ertRootA = 0, ertRootB = 1, ertNone = -1 };
  // Storage kinds of GetStoragePath and IsPathFlagSet.
  enum { kStorageRootA = 1, kStorageRootB = 3 };
  enum { kDeviceIdLength = 16 };

  tq7PSystem();
  ~tq7PSystem();
  // 0 when a string cannot be made.
  int32 Init();

  // The platform record's system object, or null.
  static tq7PSystem* Get();

  bool IsErrorRecordingOn() const { return m_errorRecording != 0; }
  // Shift of the allocation granularity of strings and arenas.
  uint32 GetGranularityShift() const { return m_granularityShift; }
  uint32 GetNearlyFullUnit() const { return m_nearlyFullUnit; }
  uint32 GetConfigValue() const { return m_configValue; }
  uint32 GetByteOrder() const { return m_byteOrder; }
  uint32 GetFileBlockSize() const { return 512; }
  uint64 GetStartTime() const { return m_startTime; }
  // The system's profile code: this platform has no device profiles, 0.
  int16 GetProfileCode() const { return m_profileCode; }

  // The disk-full flag: set by short writes and out-of-space file failures.
  uint8 GetLastFailure() const { return m_lastFailure; }
  void SetLastFailure(uint8 value) { m_lastFailure = value; }

  // Copies each non-null root (lengths in units) with a trailing '/'.
  int32 SetPaths(const wchar* rootA, uint32 lenA, bool flagA, const wchar* rootB, uint32 lenB,
                 bool flagB);
  EResourceType GetAppResBasePathNS(tq7PWString& out, EResourceType type, bool flagged);
  static EResourceType GetAppResBasePath(tq7PWString& out, EResourceType type, bool flagged);
  EResourceType GetResourceTypeOfPath(const tq7PWString& path) const;
  int32 GetStoragePath(int32 kind, tq7PWString& out) const;
  bool IsPathFlagSet(int32 kind) const;

  // Lists folderInOut with pattern (sorted); when something matches, the
  // string becomes the first entry's path and the result is 1, else 0.
  int32 FindFile(tq7PWString& folderInOut, const wchar* pattern);
  // The folder listing FindFile uses, installed by the start-up layer (which
  // links the file layer); without one FindFile finds nothing.
  typedef int32 (*FindFileFn)(tq7PWString& folderInOut, const wchar* pattern);
  static void SetFindFileHandler(FindFileFn handler);

  // kind 0: bytes available to the application, 1: total bytes, on the
  // volume of path (or of its nearest existing parent); all bits set on
  // failure.
  uint64 GetDiskSpace(const wchar* path, int32 kind);
  uint64 GetFreeDiskSpace(const wchar* path) { return GetDiskSpace(path, 0); }
  uint64 GetFreeSpaceOfResourceType(EResourceType type);

  // Free plus inactive memory from the kernel's memory summary, in bytes.
  static uint64 GetFreeMemory();

  static int32 GetElapsedMs(uint64 startUs);
  // seed 0 seeds from the current time.
  static void SeedRandom(uint32 seed);
  // Releases nothing on this platform.
  uint32 CompactMemory() { return 0; }

  // From the host hook; "eng" (no region, script or variant) without one.
  static void GetCurrentLanguage(TLanguageCode& out);

  const char* GetDeviceId() const;
  // The system's 16-character identifier that online requests (search,
  // local search, account login, push registration) carry: the device
  // identifier, the built-in default until the services manager stores the
  // host's; empty while there is no system object.
  static const char* GetFixedIdentifier();
  // Upper-cases ASCII letters and pads with leading '0' to 16 characters.
  void SetDeviceId(const wchar* id, uint32 length);

 private:
  bool AssignDeviceId(const wchar* id, uint32 length);

  tq7PWString* m_pRootA;
  bool m_flagA;
  tq7PWString* m_pRootB;
  bool m_flagB;
  uint8 m_lastFailure;
  uint8 m_errorRecording;
  uint32 m_byteOrder;
  uint32 m_configValue;
  uint32 m_nearlyFullUnit;
  uint32 m_granularityShift;
  int16 m_profileCode = 0;
  uint64 m_freeMemoryAtStart;
  uint64 m_startTime;
  tq7PAString* m_pDeviceId;
  tq7PAString* m_pDeviceIdCopy;
};
