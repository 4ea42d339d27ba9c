/*
 * Collects one record in a string stream and writes it to the Android log and standard error on
 * destruction, so a temporary LogMessage is written at the end of its statement, after the last
 * streamed value.
 */
#include "editing/mobile/log_message.h"

#include <android/log.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvane_editing_mobile {

int AndroidPriorityForSeverity(int severity) {
  if (severity >= kLogFatal) return ANDROID_LOG_FATAL;
  switch (severity) {
    case kLogError: return ANDROID_LOG_ERROR;
    case kLogWarning: return ANDROID_LOG_WARN;
    case kLogInfo: return ANDROID_LOG_INFO;
    case -1: return ANDROID_LOG_DEBUG;
    default: return ANDROID_LOG_VERBOSE;
  }
}

LogMessage::LogMessage(const char* file, int line, const char* tag, int severity)
    : file_(file ? file : ""), line_(line), tag_(tag ? tag : ""), severity_(severity) {
  const char* slash = file ? std::strrchr(file, '/') : nullptr;
  text_ << (slash ? slash + 1 : file_.c_str()) << ":" << line_ << " ";
}

LogMessage::~LogMessage() {
  Flush();
  if (severity_ == kLogFatal) std::abort();
}

void LogMessage::Flush() {
  text_ << "\n";
  const std::string text = text_.str();
  const int priority = AndroidPriorityForSeverity(severity_);
  __android_log_write(priority, tag_.c_str(), text.c_str());
  std::fprintf(stderr, "%s : %s", tag_.c_str(), text.c_str());
  if (severity_ == kLogFatal) {
    __android_log_write(ANDROID_LOG_FATAL, tag_.c_str(), "terminating.\n");
    // The destructor aborts next, and abort need not flush open streams.
    std::fflush(stderr);
  }
}

}  // namespace orvane_editing_mobile
