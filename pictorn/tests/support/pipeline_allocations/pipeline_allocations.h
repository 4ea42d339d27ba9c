// A stand-in between the image pipelines and the engine's halide_malloc.
//
// A test program that links the target pictorn_pipeline_allocations has every
// call of halide_malloc made from another object (the generated pipelines, the
// runtime, the tests themselves) routed through this stand-in by the linker
// (--wrap): it counts the blocks handed out and can make one chosen request
// come back null, as an exhausted heap would; every other request goes to the
// engine's halide_malloc unchanged.
#ifndef PICTORN_TESTS_SUPPORT_PIPELINE_ALLOCATIONS_H
#define PICTORN_TESTS_SUPPORT_PIPELINE_ALLOCATIONS_H

#include <cstdint>

namespace pictorn_halide_test {

// Number of successful halide_malloc calls so far.
int64_t PipelineMemoryAllocations();

// The k-th halide_malloc call from now (k >= 1) returns null; later calls
// succeed again. 0 disarms it.
void FailNthPipelineAllocation(int64_t k);

}  // namespace pictorn_halide_test

#endif  // PICTORN_TESTS_SUPPORT_PIPELINE_ALLOCATIONS_H
