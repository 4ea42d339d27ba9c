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

class tq7PSystem : public tq7Alloc {
 public:
  tq7PSystem();
  ~tq7PSystem();
  int32 Init();

  // The platform record's system object, or null.
  static tq7PSystem* Get();

  bool IsErrorRecordingOn() const { return m_errorRecording != 0; }
  void SetErrorRecording(bool on) { m_errorRecording = on ? 1 : 0; }
  // Shift of the allocation granularity of strings and arenas.
  uint32 GetGranularityShift() const { return m_granularityShift; }
  void SetGranularityShift(uint32 shift) { m_granularityShift = shift; }
  uint32 GetByteOrder() const { return 0; }
  uint32 GetFileBlockSize() const { return 512; }
  // Releases nothing on this platform.
  uint32 CompactMemory() { return 0; }
  // seed 0 seeds from the current time.
  static void SeedRandom(uint32 seed);

 private:
  uint8 m_errorRecording;
  uint32 m_configValue;
  uint32 m_nearlyFullUnit;
  uint32 m_granularityShift;
  uint64 m_startTime;
};
