// Links only the pipeline runtime: the engine's allocator, error handler and
// reporters must replace the runtime's own definitions.
#include <gtest/gtest.h>

#include <cstdint>

#include "HalideRuntime.h"
#include "pictorn_halide/pipeline_memory.h"
#include "test_support.h"

namespace {

using pictorn_halide_test::ErrorLine;
using pictorn_halide_test::LogCapture;

// The error functions must return their code as well as log the text. The pipelines pass that code
// on, as with -12 for a null buffer.
TEST(RuntimeLink, ReportersUseTheEngineTexts) {
  LogCapture log;
  EXPECT_EQ(halide_error_buffer_argument_is_null(nullptr, "copy_input"), -12);
  EXPECT_EQ(log.Take(), ErrorLine("Buffer argument copy_input is NULL"));
  EXPECT_EQ(halide_error_constraints_make_required_region_smaller(nullptr, "Input buffer lut", 0, 0,
                                                                  7, -3, 4),
            -7);
  EXPECT_EQ(log.Take(), ErrorLine("Applying the constraints on Input buffer lut to the required "
                                  "region made it smaller. Required size: -3 to 4. Constrained "
                                  "size: 0 to 4."));
  EXPECT_EQ(halide_error_out_of_memory(nullptr), -11);
  EXPECT_EQ(log.Take(), ErrorLine("Out of memory (halide_malloc returned NULL)"));
}

TEST(RuntimeLink, ErrorHandlerLogsAndReturns) {
  LogCapture log;
  // The message may end in a newline or not; both forms give one log line of the same shape. The
  // second call is reached only because the handler returns, whereas Halide's default handler ends
  // the process.
  halide_error(nullptr, "first\n");
  halide_error(nullptr, "second");
  EXPECT_EQ(log.Take(), ErrorLine("first") + ErrorLine("second"));
}

TEST(RuntimeLink, AllocatorIsTheEngines) {
  void* p = halide_malloc(nullptr, 10);
  // The engine's counter sees the block, which shows that halide_malloc is its own. It counts the
  // 10 bytes asked for, without padding.
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 10);
  halide_free(nullptr, p);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

// The runtime's worker pool runs every task, also after one has failed, and
// reports the failure.
int Task(void*, int index, uint8_t* closure) {
  // The closure is the caller's int array passed as bytes. Each index writes its own slot, so
  // tasks running at once need no lock. Storing index + 1 tells a finished task 0 from an
  // untouched slot.
  reinterpret_cast<int*>(closure)[index] = index + 1;
  return index == 3 ? -11 : 0;
}

TEST(RuntimeLink, ParallelLoopRunsEveryIndex) {
  int done[16] = {};
  EXPECT_EQ(halide_do_par_for(nullptr, Task, 0, 16, reinterpret_cast<uint8_t*>(done)), -11);
  int ran = 0;
  for (int i = 0; i < 16; ++i) ran += done[i] == i + 1;
  EXPECT_EQ(ran, 16);
}

}  // namespace
