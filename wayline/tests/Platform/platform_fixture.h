// Shared fixture of the platform tests: a fresh platform record per test, a
// log hook that keeps the lines, a heap that fails on request; the host
// double with its fake host timer is the shared one.
#pragma once
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Platform.h"
#include "support/capture_log.h"
#include "support/fake_host.h"
#include "support/heap_calls.h"

namespace testing_platform {

using wayline_test::CaptureLog;
using wayline_test::FakeHost;

// The heap of the memory manager, made to fail the next n calls.
struct FailingHeap {
  static std::atomic<int>& FailLeft() {
    static std::atomic<int> n{0};
    return n;
  }
  static std::atomic<int>& Calls() {
    static std::atomic<int> n{0};
    return n;
  }
  // Calls let through before the failures begin.
  static std::atomic<int>& Skip() {
    static std::atomic<int> n{0};
    return n;
  }
  // With a block size set, only blocks of that size asked for on the
  // installing thread fail (0: every call counts).
  static std::atomic<size_t>& BlockSize() {
    static std::atomic<size_t> n{0};
    return n;
  }
  static std::atomic<pthread_t>& Thread() {
    static std::atomic<pthread_t> t{};
    return t;
  }
  static bool ShouldFail(size_t bytes) {
    const size_t only = BlockSize().load();
    if (only != 0 && (bytes != only || !pthread_equal(pthread_self(), Thread().load()))) return false;
    ++Calls();
    if (Skip().load() > 0 && Skip().fetch_sub(1) > 0) return false;
    return FailLeft().load() > 0 && FailLeft().fetch_sub(1) > 0;
  }
  static void* Malloc(size_t n) { return ShouldFail(n) ? nullptr : std::malloc(n); }
  static void* Realloc(void* p, size_t n) { return ShouldFail(n) ? nullptr : std::realloc(p, n); }
  static void Install(int failures) {
    Calls() = 0;
    Skip() = 0;
    BlockSize() = 0;
    FailLeft() = failures;
    wayline_test::ReplaceHeap(&Malloc, &Realloc);
  }
  // The memory manager's next engine block of this size (an object of a
  // class: its sizeof) asked for on this thread, after skip blocks of that
  // size were given, fails as when memory runs out: its first try and the
  // try after the engine compacted its memory. The manager's blocks carry a
  // prefix as wide as the strictest alignment.
  static void InstallForBlock(size_t size, int skip = 0) {
    Calls() = 0;
    Skip() = skip;
    Thread() = pthread_self();
    BlockSize() = size + alignof(std::max_align_t);
    FailLeft() = 2;
    wayline_test::ReplaceHeap(&Malloc, &Realloc);
  }
  // Counts (in Calls) the engine blocks of this size asked for on this
  // thread; none fails.
  static void CountBlocks(size_t size) {
    InstallForBlock(size);
    FailLeft() = 0;
  }
  static void Remove() {
    FailLeft() = 0;
    BlockSize() = 0;
    wayline_test::ReplaceHeap(nullptr, nullptr);
  }
};

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    log = new CaptureLog();
    tq7Platform::Get()->GetLogger()->SetHook(log);
  }
  void TearDown() override {
    FailingHeap::Remove();
    // (The logger deletes the hook it holds when the platform goes.)
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    BeforeShutdown();
    // (BeforeShutdown may have shut the platform down with the static data.)
    if (tq7Platform::IsInitialized()) {
      tq7Platform::SetExternalFunctions(nullptr);
      tq7Platform::Shutdown(0);
    }
    delete log;
  }
  // What a fixture releases while the platform still runs.
  virtual void BeforeShutdown() {}
  tq7PMemMgr* mm() { return tq7Platform::Get()->GetMemMgr(); }

  CaptureLog* log = nullptr;
};

}  // namespace testing_platform
