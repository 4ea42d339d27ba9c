// A stand-in for the free space of the volumes.
//
// A test program that links the shared test support has every call of
// TQ7VolumeSpace routed through this stand-in by the linker (--wrap): while a
// test has given it a function, that function answers the bytes available on
// the volume of a path (files and the system object ask the same query);
// totals and every other case go to the volume unchanged.
#pragma once
#include "Platform/VolumeSpace.h"

namespace wayline_test {

typedef uint64 (*TFreeSpace)(const wchar* path);
// null gives the answers back to the volumes.
void ReplaceFreeSpace(TFreeSpace freeSpace);

}  // namespace wayline_test
