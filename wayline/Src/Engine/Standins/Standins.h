// Shared plumbing of the engine's stand-ins for subsystems that are not
// built yet: every stand-in operation writes one line into a process-wide
// journal, and operations that can fail answer from a set of names that a
// caller marks as failing. Each owning subsystem replaces its own stand-in
// file; this journal goes when the last one is gone.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "Platform/TQ7MemMgr.h"

namespace standin {

// Appends one line (printf format).
void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Records name and answers true unless name is marked failing.
bool Call(const char* name);
// True when name is marked failing (not recorded).
bool Fails(const char* name);
void SetFailing(const char* name, bool failing);
// The recorded lines, oldest first.
const std::vector<std::string>& Journal();
// Empties the journal and the failing set.
void Reset();
// The engine block for a stand-in object, or null when "new <name>" is
// marked failing.
void* New(const char* name, size_t size);

}  // namespace standin

// Class-specific allocation of a stand-in: plain new of the class fails
// (gives null) when "new <Class>" is marked failing.
#define STANDIN_NEW(Class)                                                        \
  static void* operator new(size_t size) noexcept { return standin::New(#Class, size); } \
  static void operator delete(void* p) noexcept { tq7PMemMgr::Get()->Free(p); }
