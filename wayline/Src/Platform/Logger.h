// The engine logger: level filter, host hook and the Android log.
#pragma once
#include <cstdarg>

#include "Platform/ThreadSync.h"
#include "Platform/TQ7Types.h"

enum {
  TQ7_LOG_VERBOSE = 0,
  TQ7_LOG_DEBUG = 1,
  TQ7_LOG_PERF = 2,
  TQ7_LOG_INFO = 3,
  TQ7_LOG_WARNING = 4,
  TQ7_LOG_ERROR = 5,
  TQ7_LOG_FATAL = 6,
};

// Receives each finished log line and supplies the minimum level.
class tq7PLogInterface {
 public:
  virtual ~tq7PLogInterface() {}
  virtual void Write(int32 level, const char* text, uint32 length) = 0;
  virtual int32 GetMinLevel() = 0;
};

class tq7PLogger {
 public:
  tq7PLogger();
  ~tq7PLogger();
  // The logger owns the hook from here on (it deletes it when it goes away);
  // a replaced hook is not deleted.
  void SetHook(tq7PLogInterface* hook);
  tq7PLogInterface* GetHook() const { return m_pHook; }
  void Log(int32 level, const char* function, const char* file, int32 line, const char* tag,
           const char* format, va_list args) __attribute__((format(printf, 7, 0)));
  // True when the hook's minimum level is above level (nothing is written).
  bool IsSuppressed(int32 level);
  // The banner text handed to a newly attached hook; its length, 0 when it
  // does not fit.
  static int32 FormatBanner(char* out, uint32 size);

 private:
  tq7PCriticalSection m_lock;
  tq7PLogInterface* m_pHook;
};

struct tq7PLogRecord {
  int32 level;
  const char* function;
  const char* file;
  int32 line;
  const char* tag;

  static tq7PLogRecord Begin(int32 level, const char* function, const char* file, int32 line,
                             const char* tag) {
    return tq7PLogRecord{level, function, file, line, tag};
  }
  int32 Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A wide format (the engine's formatter), logged as UTF-8; a suppressed
  // level is not even formatted.
  int32 WriteW(const wchar* format, ...);
};

#define TQ7_LOG(level, ...) \
  tq7PLogRecord::Begin((level), __PRETTY_FUNCTION__, __FILE__, __LINE__, "E").Write(__VA_ARGS__)
