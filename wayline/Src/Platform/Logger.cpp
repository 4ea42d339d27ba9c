#include "Platform/Logger.h"

#include <android/log.h>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "Platform/TQ7Platform.h"

namespace {

const char kLevelLetters[] = "VDPIWEF";
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

tq7PLogger::tq7PLogger() : m_pHook(nullptr) {}

tq7PLogger::~tq7PLogger() {
  if (m_pHook) {
    std::string closing(78, '+');
    m_pHook->Write(TQ7_LOG_INFO, closing.c_str(), static_cast<uint32>(closing.size()));
    delete m_pHook;
    m_pHook = nullptr;
  }
}

void tq7PLogger::SetHook(tq7PLogInterface* hook) {
  tq7PAutoLock lock(m_lock);
  m_pHook = hook;
}

void tq7PLogger::Log(int32 level, const char* function, const char* file, int32 line,
                     const char* tag, const char* format, va_list args) {
  if (m_pHook && m_pHook->GetMinLevel() > level) return;
  tq7PAutoLock lock(m_lock);

  char small[512];
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return;
  std::string message;
  if (size_t(needed) < sizeof small) {
    message.assign(small, size_t(needed));
  } else {
    message.resize(size_t(needed) + 1);
    std::vsnprintf(&message[0], message.size(), format, args);
    message.resize(size_t(needed));
  }

  timeval tv;
  gettimeofday(&tv, nullptr);
  time_t secs = tv.tv_sec;
  tm local;
  localtime_r(&secs, &local);
  char letter = (level >= 0 && level <= 6) ? kLevelLetters[level] : '?';
  char prefix[96];
  std::snprintf(prefix, sizeof prefix, "%c/%s %s %02d %02d:%02d:%02d.%03d ", letter, tag ? tag : "",
                kMonths[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                int(tv.tv_usec / 1000));
  std::string suffix;
  if (file && line != 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, ":%d ", int(line));
    suffix = std::string(" [") + file + buf + (function ? function : "") + "]";
  }

  size_t pos = 0;
  while (pos <= message.size()) {
    size_t end = message.find('\n', pos);
    if (end == std::string::npos) end = message.size();
    size_t b = pos, e = end;
    while (b < e && IsSpace(message[b])) ++b;
    while (e > b && IsSpace(message[e - 1])) --e;
    if (end > pos) {
      std::string piece = message.substr(b, e - b);
      __android_log_print(ANDROID_LOG_INFO, "TQ7Log", "%s", piece.c_str());
      if (m_pHook) {
        std::string full = prefix + piece + suffix;
        m_pHook->Write(level, full.c_str(), static_cast<uint32>(full.size()));
      }
    }
    pos = end + 1;
  }
}

int32 tq7PLogRecord::Write(const char* format, ...) {
  tq7Platform* platform = tq7Platform::Get();
  if (!platform || !platform->GetLogger()) return 0;
  va_list args;
  va_start(args, format);
  platform->GetLogger()->Log(level, function, file, line, tag, format, args);
  va_end(args);
  return 1;
}
