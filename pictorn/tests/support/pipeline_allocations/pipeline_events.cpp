// The wrappers of halide_free and halide_do_par_for (see pipeline_events.h);
// the record itself and the wrapper of halide_malloc are in
// pipeline_allocations.cpp.
#include "pipeline_events.h"

#include <atomic>
#include <cstdint>

// The linker binds the __real_ names to the engine's own functions; the plain names would lead
// back into the wrappers.
extern "C" void __real_halide_free(void* user_context, void* pointer);
extern "C" int __real_halide_do_par_for(void* user_context, int (*task)(void*, int, uint8_t*),
                                        int min, int size, uint8_t* closure);

namespace {

using pictorn_halide_test::NotePipelineEvent;
using pictorn_halide_test::PipelineEvent;

std::atomic<int> g_launches_running{0};

}  // namespace

extern "C" void __wrap_halide_free(void* user_context, void* pointer) {
  // Noted before the block goes back: once freed, its address can be handed out again, and that
  // kAllocated could then precede this release.
  if (pointer) NotePipelineEvent({PipelineEvent::kReleased, 0, pointer, 0});
  __real_halide_free(user_context, pointer);
}

extern "C" int __wrap_halide_do_par_for(void* user_context, int (*task)(void*, int, uint8_t*),
                                        int min, int size, uint8_t* closure) {
  // fetch_add returns the count before this launch, so just a launch that finds 0 is noted; nested
  // ones find 1 or more.
  if (g_launches_running.fetch_add(1) == 0) {
    NotePipelineEvent({PipelineEvent::kLaunched, 0, nullptr, size});
  }
  const int result = __real_halide_do_par_for(user_context, task, min, size, closure);
  g_launches_running.fetch_sub(1);
  return result;
}
