/*
 * Passes straight to malloc and realloc, so blocks end in free.
 */
#include "Platform/TQ7Heap.h"

#include <cstdlib>

extern "C" void* TQ7HeapAlloc(size_t bytes) { return std::malloc(bytes); }

extern "C" void* TQ7HeapResize(void* raw, size_t bytes) { return std::realloc(raw, bytes); }
