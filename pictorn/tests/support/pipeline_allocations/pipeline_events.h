// A recorder between the image pipelines and the engine's halide_malloc,
// halide_free and halide_do_par_for.
//
// A test program that links the target pictorn_pipeline_events (together
// with pictorn_pipeline_allocations, whose stand-in of halide_malloc notes
// the blocks) has those three calls routed through this recorder by the
// linker (--wrap). While recording is on it notes, in
// order, every block handed out with its size, every block given back, and
// the task count of every launch made while no other launch runs (launches
// made from inside a task are nested and not noted); every call then goes on
// to the engine's function unchanged.
#ifndef PICTORN_TESTS_SUPPORT_PIPELINE_EVENTS_H
#define PICTORN_TESTS_SUPPORT_PIPELINE_EVENTS_H

#include <cstddef>
#include <vector>

namespace pictorn_halide_test {

struct PipelineEvent {
  enum Kind { kAllocated, kReleased, kLaunched } kind;
  size_t bytes;       // kAllocated: the size requested
  const void* block;  // kAllocated, kReleased
  int tasks;          // kLaunched: the task count
};

// Starts recording, dropping whatever was noted before.
void StartPipelineEvents();
// Stops recording and returns what was noted.
std::vector<PipelineEvent> StopPipelineEvents();
// Notes one event while recording is on (called by the wrappers).
void NotePipelineEvent(const PipelineEvent& event);

}  // namespace pictorn_halide_test

#endif  // PICTORN_TESTS_SUPPORT_PIPELINE_EVENTS_H
