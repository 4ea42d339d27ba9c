/*
 * Builds one text line per record and sends it to the log file or to standard error, keeping a
 * copy in memory while a capture runs. The print call passes its arguments to the vprint call,
 * which formats the text and hands it to the write call, where the output happens. One mutex
 * covers the output and the capture state, so kept lines have the same order as written ones.
 */
#include <android/log.h>
#include <android/log_capture.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_log_mutex;
bool g_capturing = false;     // guarded by g_log_mutex
std::string g_captured;       // guarded by g_log_mutex

char priorityLetter(int prio) {
  switch (prio) {
    case ANDROID_LOG_VERBOSE: return 'V';
    case ANDROID_LOG_DEBUG: return 'D';
    case ANDROID_LOG_INFO: return 'I';
    case ANDROID_LOG_WARN: return 'W';
    case ANDROID_LOG_ERROR: return 'E';
    case ANDROID_LOG_FATAL: return 'F';
    case ANDROID_LOG_SILENT: return 'S';
    default: return 'D';
  }
}

}  // namespace

extern "C" int __android_log_write(int prio, const char* tag, const char* text) {
  if (!tag) tag = "";
  if (!text) text = "";
  std::string line;
  line += priorityLetter(prio);
  line += '/';
  line += tag;
  line += ": ";
  line += text;
  if (line.empty() || line.back() != '\n') line += '\n';

  std::lock_guard<std::mutex> lock(g_log_mutex);
  if (g_capturing) g_captured += line;
  const char* path = std::getenv("ANDROID_LOG_FILE");
  if (path && *path) {
    // A file that cannot be opened loses nothing: control falls through to standard error below.
    if (FILE* f = std::fopen(path, "a")) {
      std::fwrite(line.data(), 1, line.size(), f);
      std::fclose(f);
      return static_cast<int>(line.size());
    }
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  return static_cast<int>(line.size());
}

extern "C" int __android_log_vprint(int prio, const char* tag, const char* fmt, va_list ap) {
  if (!fmt) return __android_log_write(prio, tag, "");
  va_list copy;
  // The measuring pass uses up its argument list, so it gets a copy and ap stays fresh for the
  // second pass. For "%d" with 42, n is 2 and the buffer has 3 bytes.
  va_copy(copy, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n < 0) return __android_log_write(prio, tag, fmt);
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), fmt, ap);
  return __android_log_write(prio, tag, buf.data());
}

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int r = __android_log_vprint(prio, tag, fmt, ap);
  va_end(ap);
  return r;
}

extern "C" void android_log_capture_start(void) {
  std::lock_guard<std::mutex> lock(g_log_mutex);
  g_capturing = true;
  g_captured.clear();
}

extern "C" void android_log_capture_stop(void) {
  std::lock_guard<std::mutex> lock(g_log_mutex);
  g_capturing = false;
  g_captured.clear();
}

extern "C" char* android_log_capture_drain(void) {
  std::string taken;
  {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    // The swap keeps the lock short; allocating and copying then hold up no logging thread.
    taken.swap(g_captured);
  }
  char* out = static_cast<char*>(std::malloc(taken.size() + 1));
  if (!out) return nullptr;
  std::memcpy(out, taken.data(), taken.size());
  out[taken.size()] = '\0';
  return out;
}
