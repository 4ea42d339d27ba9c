/*
 * Sends wrapped solar position calls to the function held in one atomic pointer, or to the real
 * calculator while that is null.
 */
#include "support/solar_answers.h"

#include <atomic>

extern "C" int32 __real_TQ7SolarPosition(TQ7SpaData& spa);

namespace {
std::atomic<wayline_test::TSolarAnswer> g_answer{nullptr};
}  // namespace

extern "C" int32 __wrap_TQ7SolarPosition(TQ7SpaData& spa) {
  // A single load serves both the test and the call, so a concurrent reset to null cannot come
  // between them.
  if (wayline_test::TSolarAnswer answer = g_answer.load()) return answer(spa);
  return __real_TQ7SolarPosition(spa);
}

namespace wayline_test {

void AnswerSolarPositionWith(TSolarAnswer answer) { g_answer.store(answer); }

}  // namespace wayline_test
