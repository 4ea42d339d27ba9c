// The engine's log record: built like an output stream, prefixed with the
// base name of the source file and the line, written to the Android log when
// it goes out of scope. A fatal record ends the process.
#ifndef PICTORN_EDITING_MOBILE_LOG_MESSAGE_H_
#define PICTORN_EDITING_MOBILE_LOG_MESSAGE_H_

#include <sstream>
#include <string>

namespace orvane_editing_mobile {

// Severities; -1 and below are debug levels.
constexpr int kLogInfo = 0;
constexpr int kLogWarning = 1;
constexpr int kLogError = 2;
constexpr int kLogFatal = 3;

// The Android priority of a severity: 3 and above fatal (7), 2 error (6),
// 1 warning (5), 0 info (4), -1 debug (3), -2 and below verbose (2).
int AndroidPriorityForSeverity(int severity);

class LogMessage {
 public:
  LogMessage(const char* file, int line, const char* tag, int severity);
  // Flushes; aborts the process when the severity is fatal (3).
  ~LogMessage();
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;

  std::ostream& stream() { return text_; }
  // Writes the text and a newline to the Android log (and, behind the tag
  // and " : ", to standard error); a fatal record adds "terminating.\n".
  void Flush();

 private:
  std::string file_;
  int line_;
  std::string tag_;
  std::ostringstream text_;
  int severity_;
};

}  // namespace orvane_editing_mobile

// The source path a record names: the compiled file, unless a source file
// names its own path by defining PICTORN_LOG_SOURCE before its first include.
#ifndef PICTORN_LOG_SOURCE
#define PICTORN_LOG_SOURCE __FILE__
#endif

// The engine logs under the tag "native".
#define PICTORN_LOG(severity) \
  ::orvane_editing_mobile::LogMessage(PICTORN_LOG_SOURCE, __LINE__, "native", (severity)).stream()
#define PICTORN_LOG_INFO PICTORN_LOG(::orvane_editing_mobile::kLogInfo)
#define PICTORN_LOG_WARNING PICTORN_LOG(::orvane_editing_mobile::kLogWarning)
#define PICTORN_LOG_ERROR PICTORN_LOG(::orvane_editing_mobile::kLogError)
#define PICTORN_LOG_FATAL PICTORN_LOG(::orvane_editing_mobile::kLogFatal)

// A broken invariant: logs "Check failed: <condition> " and aborts.
#define PICTORN_CHECK(condition)  \
  if (condition) {                \
  } else                          \
    PICTORN_LOG_FATAL << "Check failed: " #condition " "

#endif  // PICTORN_EDITING_MOBILE_LOG_MESSAGE_H_
