// The C library heap under the memory manager's blocks.
#pragma once
#include <cstddef>

extern "C" void* TQ7HeapAlloc(size_t bytes);
extern "C" void* TQ7HeapResize(void* raw, size_t bytes);
