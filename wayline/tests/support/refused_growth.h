// A stand-in for a C library heap that has no room left to grow a block.
//
// A test program that links wayline_test_refused_growth has its calls of
// realloc routed through this stand-in by the linker (--wrap): while a test
// has turned the refusal on, a request for more bytes than the block holds
// answers null and leaves the block as it was, as realloc does when the heap
// is exhausted; shrinking and every other call go to the C library.
#pragma once

namespace wayline_test {

void RefuseHeapGrowth(bool refuse);

}  // namespace wayline_test
