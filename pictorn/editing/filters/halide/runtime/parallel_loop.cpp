// The pipelines' parallel loop: the runtime's worker pool, except that every
// task of a launch runs even after one has failed; the launch then returns
// the first failure. (The pool on its own may skip tasks that had not
// started yet.)
//
// The launch orders its tasks with its own atomics as well: everything the
// caller wrote before the launch happens before each task starts, and
// everything each task did happens before the launch returns, so the caller
// may free what the tasks read as soon as it returns. The pool waits for its
// tasks too, but with locks of its own that code built with a thread checker
// cannot see.
#include <atomic>

#include "HalideRuntime.h"

namespace {

struct Launch {
  halide_task_t task = nullptr;
  uint8_t* closure = nullptr;
  std::atomic<int> result{0};
  std::atomic<bool> published{false};
  std::atomic<int> finished{0};
};

int RunTask(void* user_context, int index, uint8_t* closure) {
  Launch* launch = reinterpret_cast<Launch*>(closure);
  launch->published.load(std::memory_order_acquire);
  int result = launch->task(user_context, index, launch->closure);
  if (result != 0) {
    int none = 0;
    launch->result.compare_exchange_strong(none, result);
  }
  launch->finished.fetch_add(1, std::memory_order_release);
  return 0;
}

}  // namespace

extern "C" int halide_do_par_for(void* user_context, halide_task_t task, int min, int size,
                                 uint8_t* closure) {
  Launch launch;
  launch.task = task;
  launch.closure = closure;
  launch.published.store(true, std::memory_order_release);
  int result = halide_default_do_par_for(user_context, RunTask, min, size,
                                         reinterpret_cast<uint8_t*>(&launch));
  launch.finished.load(std::memory_order_acquire);
  return result != 0 ? result : launch.result.load();
}
