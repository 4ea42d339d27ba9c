/*
 * Backs the journal and the failing names with one shared state. Record, Fails, SetFailing and
 * Reset each take its mutex themselves, and Call and New build on them.
 */
#include "Engine/Standins/Standins.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

namespace standin {
namespace {

struct State {
  std::mutex lock;
  std::vector<std::string> journal;
  std::set<std::string> failing;
};

State& Get() {
  static State s;
  return s;
}

}  // namespace

void Record(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 511 characters plus the terminator.
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  s.journal.emplace_back(line);
}

bool Fails(const char* name) {
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  return s.failing.count(name) != 0;
}

bool Call(const char* name) {
  // Record frees the mutex before Fails takes it; one thread must not lock a std::mutex twice.
  Record("%s", name);
  return !Fails(name);
}

void SetFailing(const char* name, bool failing) {
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  if (failing)
    s.failing.insert(name);
  else
    s.failing.erase(name);
}

const std::vector<std::string>& Journal() { return Get().journal; }

void Reset() {
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  s.journal.clear();
  s.failing.clear();
}

void* New(const char* name, size_t size) {
  // After SetFailing("new TOverlayList", true), New("TOverlayList", size) returns null without
  // allocating.
  std::string key = std::string("new ") + name;
  if (Fails(key.c_str())) return nullptr;
  return tq7PMemMgr::Get()->Alloc(static_cast<uint32>(size));
}

}  // namespace standin
