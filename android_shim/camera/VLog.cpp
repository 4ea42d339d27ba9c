#include <vistra/vlog.h>

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>

namespace {

constexpr size_t kSinkLimit = 20000;
std::mutex gSinkLock;
std::deque<vlog::Record> gSink;

}  // namespace

extern "C" int __vlog_buf_printf(int prio, const char* tag, const char* fmt, ...) {
  if (!fmt) return 0;
  va_list ap;
  va_start(ap, fmt);
  va_list copy;
  va_copy(copy, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string text;
  if (n > 0) {
    text.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(&text[0], text.size(), fmt, ap);
    text.resize(static_cast<size_t>(n));
  }
  va_end(ap);
  {
    std::lock_guard<std::mutex> l(gSinkLock);
    gSink.push_back({prio, tag ? tag : "", text});
    if (gSink.size() > kSinkLimit) gSink.pop_front();
  }
  return __android_log_write(prio, tag, text.c_str());
}

namespace vlog {

std::vector<Record> records() {
  std::lock_guard<std::mutex> l(gSinkLock);
  return std::vector<Record>(gSink.begin(), gSink.end());
}

void clear() {
  std::lock_guard<std::mutex> l(gSinkLock);
  gSink.clear();
}

size_t count(const std::string& fragment) {
  std::lock_guard<std::mutex> l(gSinkLock);
  size_t c = 0;
  for (auto const& r : gSink)
    if (r.text.find(fragment) != std::string::npos) ++c;
  return c;
}

}  // namespace vlog
