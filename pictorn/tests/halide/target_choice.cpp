/*
 * Replaces the runtime's feature check with one that counts each question and, in baseline mode,
 * answers 0. The mode is read from the environment once, during static initialisation, so setting
 * the variable later has no effect.
 */
#include "target_choice.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "HalideRuntime.h"

namespace pictorn_halide_test {
namespace {

std::atomic<long> g_queries{0};
bool g_baseline_only = false;

int CanUseTargetFeatures(int count, const uint64_t* features) {
  g_queries.fetch_add(1, std::memory_order_relaxed);
  if (g_baseline_only) return 0;
  return halide_default_can_use_target_features(count, features);
}

// Installed before main, so that the first pipeline call already goes
// through it.
const bool g_installed = [] {
  const char* v = std::getenv("PICTORN_HALIDE_BASELINE");
  // Unset, empty or starting with 0 means off; anything else turns it on.
  g_baseline_only = v != nullptr && *v != '\0' && *v != '0';
  halide_set_custom_can_use_target_features(CanUseTargetFeatures);
  return true;
}();

}  // namespace

bool BaselineOnly() { return g_installed && g_baseline_only; }

long TargetFeatureQueries() { return g_queries.load(std::memory_order_relaxed); }

}  // namespace pictorn_halide_test
