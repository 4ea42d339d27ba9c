/*
 * Passes halide_malloc requests on, counts the blocks handed out and can refuse a chosen one. Each
 * successful request is also offered to NotePipelineEvent, which keeps it only between
 * StartPipelineEvents and StopPipelineEvents. The two counters are atomic, while the event list
 * and its recording flag share one mutex.
 */
#include "pipeline_allocations.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "pipeline_events.h"

extern "C" void* __real_halide_malloc(void* user_context, size_t size);

namespace {

std::atomic<int64_t> g_allocations{0};
std::atomic<int64_t> g_fail_countdown{0};

std::mutex g_events_mutex;
std::vector<pictorn_halide_test::PipelineEvent> g_events;
bool g_recording = false;

bool ShouldFailThisAllocation() {
  int64_t left = g_fail_countdown.load(std::memory_order_relaxed);
  while (left > 0) {
    if (g_fail_countdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
      // Only the call that takes the countdown from 1 to 0 fails: with k = 3 two requests pass and
      // the third returns null.
      return left == 1;
    }
  }
  return false;
}

}  // namespace

extern "C" void* __wrap_halide_malloc(void* user_context, size_t size) {
  if (ShouldFailThisAllocation()) return nullptr;
  void* block = __real_halide_malloc(user_context, size);
  // Neither a refused request nor a null from the real allocator is counted or recorded.
  if (block) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    pictorn_halide_test::NotePipelineEvent(
        {pictorn_halide_test::PipelineEvent::kAllocated, size, block, 0});
  }
  return block;
}

namespace pictorn_halide_test {

int64_t PipelineMemoryAllocations() { return g_allocations.load(std::memory_order_relaxed); }

void FailNthPipelineAllocation(int64_t k) {
  // Replaces a countdown still running; zero or a negative k disarms it.
  g_fail_countdown.store(k > 0 ? k : 0, std::memory_order_relaxed);
}

void NotePipelineEvent(const PipelineEvent& event) {
  std::lock_guard<std::mutex> lock(g_events_mutex);
  if (g_recording) g_events.push_back(event);
}

void StartPipelineEvents() {
  std::lock_guard<std::mutex> lock(g_events_mutex);
  g_events.clear();
  g_recording = true;
}

std::vector<PipelineEvent> StopPipelineEvents() {
  std::lock_guard<std::mutex> lock(g_events_mutex);
  g_recording = false;
  std::vector<PipelineEvent> events;
  // The swap hands over the events without copying and leaves the shared list empty.
  events.swap(g_events);
  return events;
}

}  // namespace pictorn_halide_test
