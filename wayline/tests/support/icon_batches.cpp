/*
 * Notes each wrapped batch call as one letter in a mutex-guarded string, then passes the call on.
 * Tests read a copy of the string and clear it between checks.
 */
#include "support/icon_batches.h"

#include <mutex>

class CLabelMgr;

extern "C" void __real__ZN9CLabelMgr12EndIconBatchEv(CLabelMgr* labels);
extern "C" void __real__ZN9CLabelMgr14BeginIconBatchEv(CLabelMgr* labels);

namespace {
std::mutex g_mutex;
std::string g_calls;

void Note(char call) {
  std::lock_guard<std::mutex> g(g_mutex);
  g_calls += call;
}
}  // namespace

// The note comes first, so a batch call made inside the real one is listed after it.
extern "C" void __wrap__ZN9CLabelMgr12EndIconBatchEv(CLabelMgr* labels) {
  Note('E');
  __real__ZN9CLabelMgr12EndIconBatchEv(labels);
}

extern "C" void __wrap__ZN9CLabelMgr14BeginIconBatchEv(CLabelMgr* labels) {
  Note('B');
  __real__ZN9CLabelMgr14BeginIconBatchEv(labels);
}

namespace wayline_test {

std::string IconBatchCalls() {
  std::lock_guard<std::mutex> g(g_mutex);
  return g_calls;
}

void ClearIconBatchCalls() {
  std::lock_guard<std::mutex> g(g_mutex);
  g_calls.clear();
}

}  // namespace wayline_test
