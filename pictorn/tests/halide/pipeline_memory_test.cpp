// The pipelines' scratch memory: alignment, guard bytes and counters; the
// failure of one chosen request through the allocation stand-in.
#include "pictorn_halide/pipeline_memory.h"
#include "pipeline_allocations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(PipelineMemory, AlignedForEverySizeWithReadableGuards) {
  // The sizes sit on and around 8 and 32, and a request for zero bytes must also give a usable
  // pointer.
  for (size_t size : {0, 1, 7, 8, 31, 32, 33, 100, 4096, 1 << 20}) {
    // Volatile keeps the compiler from dropping the writes and guard reads below, whose results
    // are not used.
    auto* p = static_cast<volatile uint8_t*>(halide_malloc(nullptr, size));
    ASSERT_NE(p, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u) << size;
    for (size_t i = 0; i < size; ++i) p[i] = static_cast<uint8_t>(i);
    // 8 bytes before and after the block may be read.
    uint8_t sum = 0;
    // Covers p[-8] to p[-1] and p[size] to p[size + 7]; the values are not checked, only that
    // reading them works.
    for (int i = 1; i <= 8; ++i) sum = static_cast<uint8_t>(sum + p[-i] + p[size + i - 1]);
    (void)sum;
    halide_free(nullptr, const_cast<uint8_t*>(p));
  }
  halide_free(nullptr, nullptr);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

TEST(PipelineMemory, LiveAndPeakCounters) {
  // The counters are shared by the whole process, so the exact figures below hold only if earlier
  // tests freed everything.
  ASSERT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
  pictorn_halide::ResetPipelineMemoryPeak();
  void* a = halide_malloc(nullptr, 1000);
  void* b = halide_malloc(nullptr, 3000);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 4000);
  halide_free(nullptr, a);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 3000);
  void* c = halide_malloc(nullptr, 500);
  // Live memory is now 3000 + 500 = 3500, below the earlier 4000, so the peak must not move.
  EXPECT_EQ(pictorn_halide::PipelineMemoryPeak(), 4000);
  halide_free(nullptr, b);
  halide_free(nullptr, c);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
  EXPECT_EQ(pictorn_halide::PipelineMemoryPeak(), 4000);
  // A size at the top of the range must be refused, and the refused request must not be counted.
  EXPECT_EQ(halide_malloc(nullptr, SIZE_MAX), nullptr);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

TEST(PipelineMemory, FailsTheKthAllocationOnly) {
  // Counting starts at this call, so p3 is the one refused and three blocks of 16 bytes stay live.
  pictorn_halide_test::FailNthPipelineAllocation(3);
  void* p1 = halide_malloc(nullptr, 16);
  void* p2 = halide_malloc(nullptr, 16);
  void* p3 = halide_malloc(nullptr, 16);
  void* p4 = halide_malloc(nullptr, 16);
  EXPECT_NE(p1, nullptr);
  EXPECT_NE(p2, nullptr);
  EXPECT_EQ(p3, nullptr);
  EXPECT_NE(p4, nullptr);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 48);
  for (void* p : {p1, p2, p4}) halide_free(nullptr, p);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

TEST(PipelineMemory, ConcurrentUse) {
  pictorn_halide::ResetPipelineMemoryPeak();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      std::vector<void*> held;
      for (int i = 0; i < 2000; ++i) {
        held.push_back(halide_malloc(nullptr, static_cast<size_t>(16 + (i * 7 + t) % 300)));
        // Frees the oldest block once six are held, so a thread never holds more than six.
        if (held.size() > 5) {
          halide_free(nullptr, held.front());
          held.erase(held.begin());
        }
      }
      for (void* p : held) halide_free(nullptr, p);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
  EXPECT_GT(pictorn_halide::PipelineMemoryPeak(), 0);
  // The largest request is 16 + 299 = 315 bytes, so eight threads with six blocks each stay under
  // this bound.
  EXPECT_LE(pictorn_halide::PipelineMemoryPeak(), 8 * 6 * 316);
}

}  // namespace
