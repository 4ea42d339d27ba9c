// Scratch memory of the generated image pipelines and of their runtime.
//
// halide_malloc returns a block of at least `size` bytes whose address is a
// multiple of 32 (for every size, 0 included), or null when the C heap is
// exhausted. At least 8 readable bytes lie before and after every block.
// halide_free releases a block of halide_malloc; a null pointer is ignored.
// Both are safe from any thread; the user context is not used.
#ifndef PICTORN_HALIDE_PIPELINE_MEMORY_H
#define PICTORN_HALIDE_PIPELINE_MEMORY_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void* halide_malloc(void* user_context, size_t size);
void halide_free(void* user_context, void* pointer);

#ifdef __cplusplus
}  // extern "C"

namespace pictorn_halide {

// Bytes currently held through halide_malloc (sum of the requested sizes).
int64_t PipelineMemoryLive();
// Highest value PipelineMemoryLive has reached since start or the last reset.
int64_t PipelineMemoryPeak();
// Sets the peak back to the current live total.
void ResetPipelineMemoryPeak();

}  // namespace pictorn_halide
#endif

#endif  // PICTORN_HALIDE_PIPELINE_MEMORY_H
