// The bridge log: records of the bridge and of Java go to the Android log and
// the log file until the engine is up, then to the engine's own log.
#pragma once
#include <jni.h>
#include <stdarg.h>
#include <stdio.h>

#include <atomic>

#include <ApiCallLogger.h>

namespace tq7Api {
class IDebug;
}

namespace TQ7 {

// Bridge levels: 0 verbose, 1 debug, 2 info, 3 warning, 4 error, 5 fatal,
// 6 above all.
enum { kLogVerbose = 0, kLogDebug = 1, kLogInfo = 2, kLogWarning = 3, kLogError = 4, kLogFatal = 5, kLogTop = 6 };

// The Android priority and the engine level of a bridge level.
int AndroidPriority(int level);
int EngineLevel(int level);

// The log file, also the engine's logger of API calls.
class CApiLogger : public tq7Api::IApiCallLogger {
 public:
  ~CApiLogger() override;
  void Write(int level, const char* text, unsigned length) override;
  int GetMinLevel() override;
  void SetSecondFlag(bool on) { m_second = on; }
  void SetApiCallLogging(bool on) { m_apiCalls = on; }
  // Opens the path for appending; a file above 15 MiB starts again empty.
  bool Open(const char* path);
  bool IsOpen() const { return m_file != nullptr; }

 private:
  FILE* m_file = nullptr;
  bool m_apiCalls = false;
  bool m_second = false;
};

class Log {
 public:
  // A record is cut to this many bytes with its terminator.
  static constexpr int kRecordBytes = 2048;
  static constexpr long kMaxFileBytes = 15728640;

  static Log& Instance();
  void Write(int level, const char* tag, const char* format, ...) __attribute__((format(printf, 4, 5)));
  void WriteV(int level, const char* tag, const char* format, va_list args);
  // A Java text, logged under "TQ7"; env is the caller's environment.
  void WriteJava(JNIEnv* env, int level, jstring text);
  void SetLogFilePath(const char* path);
  // Engine mode: records go to the engine's log, the sink (the services
  // manager's component 20091130, see EngineLogSink); off, the sink is
  // dropped.
  void SetEngineMode(bool on, tq7Api::IDebug* sink);
  bool IsEngineMode() const { return m_engineMode; }
  CApiLogger& FileLogger() { return m_file; }
  void SwitchApiCallLogging(bool on) { m_file.SetApiCallLogging(on); }

 private:
  Log() = default;
  std::atomic<tq7Api::IDebug*> m_sink{nullptr};
  std::atomic<bool> m_engineMode{false};
  CApiLogger m_file;
};

// The engine's log of the running services manager (null: none).
tq7Api::IDebug* EngineLogSink();

}  // namespace TQ7

// The bridge's own records, tag "TQ7[JNIEngineWrapper]".
#define TQ7_JNI_TAG "TQ7[JNIEngineWrapper]"
#define JNI_LOG(level, ...) ::TQ7::Log::Instance().Write(level, TQ7_JNI_TAG, __VA_ARGS__)
