// A stand-in for the C library heap under the memory manager.
//
// A test program that links the shared test support has the memory
// manager's heap calls (TQ7HeapAlloc, TQ7HeapResize) routed through this
// stand-in by the linker (--wrap): a function a test gave answers in the
// heap's place; without one the C library's heap answers.
#pragma once
#include <cstddef>

#include "Platform/TQ7Heap.h"

namespace wayline_test {

typedef void* (*THeapAlloc)(size_t bytes);
typedef void* (*THeapResize)(void* raw, size_t bytes);
// Either null gives that call back to the C library's heap.
void ReplaceHeap(THeapAlloc alloc, THeapResize resize);

}  // namespace wayline_test
