/*
 * Sends each record one of two ways. Outside engine mode it goes to the Android log and, behind
 * one mutex, to the log file; in engine mode it goes only to the sink, and is dropped if there is
 * none. The bridge level is translated for each target on the way.
 */
#include "Log.h"

#include <android/log.h>
#include <string.h>

#include <mutex>

#include <ApiServices.h>

namespace TQ7 {
namespace {

std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

// Shifts by two onto Android's priorities: 0 verbose becomes 2, 4 error becomes 6. A level out of
// range counts as verbose.
int AndroidPriority(int level) { return level >= 0 && level <= 6 ? level + 2 : 2; }

int EngineLevel(int level) {
  // The engine scale has a step at 2 that no bridge level maps to, so info (2) becomes 3 and error
  // (4) becomes 5.
  static const int kEngine[7] = {0, 1, 3, 4, 5, 6, 7};
  return level >= 0 && level <= 6 ? kEngine[level] : 0;
}

CApiLogger::~CApiLogger() {
  if (m_file) fclose(m_file);
}

void CApiLogger::Write(int, const char* text, unsigned length) {
  if (!m_file) return;
  fwrite(text, 1, length, m_file);
  fputc('\n', m_file);
  fflush(m_file);
}

int CApiLogger::GetMinLevel() { return m_apiCalls ? 0 : m_second ? 7 : 4; }

bool CApiLogger::Open(const char* path) {
  if (m_file) fclose(m_file);
  m_file = fopen(path, "a");
  if (m_file && ftell(m_file) >= 0) {
    // The position of a file opened for appending is not reliably its end until a seek, and the
    // size check needs the end.
    fseek(m_file, 0, SEEK_END);
    if (ftell(m_file) > Log::kMaxFileBytes) {
      fclose(m_file);
      m_file = fopen(path, "w");
    }
  }
  return m_file != nullptr;
}

Log& Log::Instance() {
  static Log* log = new Log();  // lives until the process ends
  return *log;
}

void Log::Write(int level, const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteV(level, tag, format, args);
  va_end(args);
}

void Log::WriteV(int level, const char* tag, const char* format, va_list args) {
  // Each record has a buffer of its own: engine-mode records come from the
  // routing, download and drawing threads as well.
  char text[kRecordBytes];
  if (m_engineMode) {
    vsnprintf(text, sizeof text, format, args);
    // The sink is read once into a local, so a switch-off on another thread cannot turn it null
    // between test and call.
    if (tq7Api::IDebug* sink = m_sink) sink->Log(EngineLevel(level), "%s", text);
    return;
  }
  std::lock_guard<std::mutex> lock(LogMutex());
  vsnprintf(text, sizeof text, format, args);
  __android_log_print(AndroidPriority(level), tag, "%s", text);
  m_file.Write(EngineLevel(level), text, unsigned(strlen(text)));
}

void Log::WriteJava(JNIEnv* env, int level, jstring text) {
  if (!env || !text) return;
  const char* chars = env->GetStringUTFChars(text, nullptr);
  if (!chars) {
    if (env->ExceptionCheck()) env->ExceptionClear();
    return;
  }
  const unsigned length = unsigned(env->GetStringUTFLength(text));
  if (m_engineMode) {
    if (tq7Api::IDebug* sink = m_sink) sink->Log(EngineLevel(level), "%.*s", int(length), chars);
  } else {
    __android_log_print(AndroidPriority(level), "TQ7", "%s", chars);
    std::lock_guard<std::mutex> lock(LogMutex());
    m_file.Write(EngineLevel(level), chars, length);
  }
  env->ReleaseStringUTFChars(text, chars);
}

void Log::SetLogFilePath(const char* path) {
  if (!path) return;
  bool open;
  {
    // The lock ends with this block because Write below takes the same mutex, which is not
    // recursive; holding it would deadlock.
    std::lock_guard<std::mutex> lock(LogMutex());
    open = m_file.Open(path);
  }
  if (open)
    Write(kLogDebug, "TQ7Log - AndroidUI", "Opened log file [%s]", path);
  else
    Write(kLogError, "TQ7Log - AndroidUI", "Could not open log file [%s]", path);
}

void Log::SetEngineMode(bool on, tq7Api::IDebug* sink) {
  // The sink is stored before the mode, so a thread that sees the mode switched on also finds the
  // sink. During a switch-off, a record falling between the two lines is dropped.
  m_sink = on ? sink : nullptr;
  m_engineMode = on;
}

}  // namespace TQ7
