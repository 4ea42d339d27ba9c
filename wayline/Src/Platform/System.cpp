#include "Platform/System.h"

#include <sys/time.h>

#include <cstdlib>
#include <new>

#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Platform.h"

namespace {

uint64 NowMicros() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return uint64(tv.tv_sec) * 1000000u + uint64(tv.tv_usec);
}

// Copies at most max units and always terminates.
void CopyField(wchar* dst, const wchar* src, uint32 max) {
  uint32 i = 0;
  if (src) {
    for (; i < max && src[i]; ++i) dst[i] = src[i];
  }
  dst[i] = 0;
}

void WriteAssertRecord(const wchar* expression, const wchar* file, int32 line) {
  char fileUtf8[1024];
  char exprUtf8[1024];
  fileUtf8[0] = exprUtf8[0] = 0;
  if (file) TQ7WideToUTF8Sized(file, -1, fileUtf8, sizeof fileUtf8);
  if (expression) TQ7WideToUTF8Sized(expression, -1, exprUtf8, sizeof exprUtf8);
  tq7PLogRecord::Begin(TQ7_LOG_ERROR, "", file ? fileUtf8 : nullptr, line, "E")
      .Write("Assert - \"%s\"", exprUtf8);
}

void RaiseImpl(tq7PSystem* system, bool checkType, int32 type, int32 code, int32 line,
               const wchar* file, const wchar* message) {
  if (system && !system->IsErrorRecordingOn()) return;
  if (checkType && type == tq7PException::excInvalid) {
    WriteAssertRecord(u"Type != tq7PException::excInvalid", u"Platform/System", __LINE__);
  }
  tq7PThreadData* data = tq7Platform::GetThreadData();
  if (!data) return;
  if (!data->errorRecord) {
    void* block = TQ7Alloc(sizeof(tq7PException));
    if (!block) return;
    data->errorRecord = static_cast<tq7PException*>(block);
  }
  tq7PException* rec = data->errorRecord;
  rec->type = type;
  rec->code = code;
  rec->line = line;
  CopyField(rec->file, file, tq7PException::kFileUnits);
  CopyField(rec->message, message, tq7PException::kMessageUnits);
}

}  // namespace

int32 Assert(bool ok, const wchar* expression, const wchar* file, int32 line) {
  if (!ok) WriteAssertRecord(expression, file, line);
  return 1;
}

void tq7PException::Raise(tq7PSystem* system, int32 type, int32 code, int32 line,
                          const wchar* file, const wchar* message) {
  RaiseImpl(system, true, type, code, line, file, message);
}

void tq7PException::RaiseUnchecked(tq7PSystem* system, int32 type, int32 code, int32 line,
                                   const wchar* file, const wchar* message) {
  RaiseImpl(system, false, type, code, line, file, message);
}

tq7PException* tq7PException::GetLast() {
  tq7PThreadData* data = tq7Platform::GetThreadData();
  return data ? data->errorRecord : nullptr;
}

tq7PSystem::tq7PSystem()
    : m_errorRecording(1), m_configValue(0), m_nearlyFullUnit(0), m_granularityShift(0),
      m_startTime(0) {}

tq7PSystem::~tq7PSystem() {
  tq7PThreadData* data = tq7Platform::GetThreadData();
  if (data && data->errorRecord) {
    TQ7Free(data->errorRecord);
    data->errorRecord = nullptr;
  }
}

int32 tq7PSystem::Init() {
  m_startTime = NowMicros();
  m_configValue = 12;
  m_nearlyFullUnit = 4;
  m_granularityShift = 2;
  SeedRandom(0);
  return 1;
}

tq7PSystem* tq7PSystem::Get() {
  tq7Platform* platform = tq7Platform::Get();
  return platform ? platform->GetSystem() : nullptr;
}

void tq7PSystem::SeedRandom(uint32 seed) {
  srand48(seed ? long(seed) : long(uint32(NowMicros())));
}
