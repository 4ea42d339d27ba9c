// Which compiled target the pipelines' dispatchers pick. Every pipeline is
// built for a wide-vector target first and a baseline target last; on its
// first call it asks the runtime which target features the processor has and
// from then on runs the first variant it can. With PICTORN_HALIDE_BASELINE set in the environment
// the test programs answer "none" to every such question, so the whole run
// goes through the baseline variants.
#ifndef PICTORN_TESTS_HALIDE_TARGET_CHOICE_H
#define PICTORN_TESTS_HALIDE_TARGET_CHOICE_H

namespace pictorn_halide_test {

// True when this run refuses every variant but the baseline.
bool BaselineOnly();

// How many times the dispatchers have asked for target features since start.
long TargetFeatureQueries();

}  // namespace pictorn_halide_test

#endif
