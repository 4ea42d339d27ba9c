// A journal of calls that test doubles keep: every recorded call is one
// line, and a double whose operation can fail asks whether a test marked
// that operation as failing. Process-wide, so that doubles made deep inside
// a fixture and the test itself see the same journal.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Platform/TQ7MemMgr.h"

namespace wayline_test {
namespace journal {

struct State {
  std::mutex lock;
  std::vector<std::string> lines;
  std::set<std::string> failing;
};

inline State& Get() {
  static State s;
  return s;
}

// Appends one line (printf format).
inline void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void Record(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  s.lines.emplace_back(line);
}

// True when name is marked failing (not recorded).
inline bool Fails(const char* name) {
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  return s.failing.count(name) != 0;
}

// Records name and answers true unless name is marked failing.
inline bool Call(const char* name) {
  Record("%s", name);
  return !Fails(name);
}

inline void SetFailing(const char* name, bool failing) {
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  if (failing)
    s.failing.insert(name);
  else
    s.failing.erase(name);
}

// The recorded lines, oldest first.
inline const std::vector<std::string>& Journal() { return Get().lines; }

// Empties the journal and the failing set.
inline void Reset() {
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  s.lines.clear();
  s.failing.clear();
}

// The engine block for a double, or null when "new <name>" is marked
// failing.
inline void* New(const char* name, size_t size) {
  if (Fails((std::string("new ") + name).c_str())) return nullptr;
  return tq7PMemMgr::Get()->Alloc(static_cast<uint32>(size));
}

}  // namespace journal
}  // namespace wayline_test

// Class-specific allocation of a double: plain new of the class gives null
// when "new <Class>" is marked failing.
#define JOURNAL_FAILING_NEW(Class)                                                                \
  static void* operator new(size_t size) noexcept { return wayline_test::journal::New(#Class, size); } \
  static void operator delete(void* p) noexcept { tq7PMemMgr::Get()->Free(p); }
