// A stand-in for the free memory of the device.
//
// A test program that links the shared test support has the calls of
// tq7PSystem::GetFreeMemory made from other objects (the router's work
// buffer, the engine's start) routed through this stand-in by the linker
// (--wrap): a function a test gave answers the bytes; without one the
// kernel's memory summary does.
#pragma once
#include "Platform/System.h"

namespace wayline_test {

typedef int64 (*TFreeMemory)();
// null gives the answer back to the kernel's summary.
void ReplaceFreeMemory(TFreeMemory freeMemory);

}  // namespace wayline_test
