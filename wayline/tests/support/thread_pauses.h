// A stand-in for the pause of the engine's threads.
//
// A test program that links wayline_test_thread_pauses has every call of
// tq7PThread::Sleep routed through this stand-in by the linker (--wrap):
// while a test has given it a function, that function makes the pause in
// its place; otherwise the threads pause as always.
#pragma once
#include "Platform/Thread.h"

namespace wayline_test {

typedef void (*TPause)(uint32 ms);
// null gives the pauses back to tq7PThread::Sleep.
void ReplaceThreadPauses(TPause pause);

}  // namespace wayline_test
