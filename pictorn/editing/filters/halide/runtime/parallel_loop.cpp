// The pipelines' parallel loop: the runtime's worker pool, except that every
// task of a launch runs even after one has failed; the launch then returns
// the first failure. (The pool on its own may skip tasks that had not
// started yet.)
#include <atomic>

#include "HalideRuntime.h"

namespace {

struct Launch {
  halide_task_t task;
  uint8_t* closure;
  std::atomic<int> result{0};
};

int RunTask(void* user_context, int index, uint8_t* closure) {
  Launch* launch = reinterpret_cast<Launch*>(closure);
  int result = launch->task(user_context, index, launch->closure);
  if (result != 0) {
    int none = 0;
    launch->result.compare_exchange_strong(none, result);
  }
  return 0;
}

}  // namespace

extern "C" int halide_do_par_for(void* user_context, halide_task_t task, int min, int size,
                                 uint8_t* closure) {
  Launch launch;
  launch.task = task;
  launch.closure = closure;
  int result = halide_default_do_par_for(user_context, RunTask, min, size,
                                         reinterpret_cast<uint8_t*>(&launch));
  return result != 0 ? result : launch.result.load();
}
