// Shared fixture of the platform tests: a fresh platform record per test, a
// log hook that keeps the lines, a heap that fails on request and a host
// hook double with a fake host timer.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Logger.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Timers.h"

namespace testing_platform {

class CaptureLog : public tq7PLogInterface {
 public:
  void Write(int32 level, const char* text, uint32 length) override {
    std::lock_guard<std::mutex> g(m_mutex);
    lines.emplace_back(level, std::string(text, length));
  }
  int32 GetMinLevel() override { return minLevel; }
  // Lines that contain needle.
  int Count(const std::string& needle) {
    std::lock_guard<std::mutex> g(m_mutex);
    int n = 0;
    for (auto& l : lines) n += l.second.find(needle) != std::string::npos;
    return n;
  }
  int CountLevel(int32 level, const std::string& needle) {
    std::lock_guard<std::mutex> g(m_mutex);
    int n = 0;
    for (auto& l : lines) n += (l.first == level && l.second.find(needle) != std::string::npos);
    return n;
  }
  std::vector<std::pair<int32, std::string>> lines;
  int32 minLevel = 0;

 private:
  std::mutex m_mutex;
};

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
  static bool ShouldFail() {
    ++Calls();
    if (Skip().load() > 0 && Skip().fetch_sub(1) > 0) return false;
    return FailLeft().load() > 0 && FailLeft().fetch_sub(1) > 0;
  }
  static void* Malloc(size_t n) { return ShouldFail() ? nullptr : std::malloc(n); }
  static void* Realloc(void* p, size_t n) { return ShouldFail() ? nullptr : std::realloc(p, n); }
  static void Install(int failures) {
    Calls() = 0;
    Skip() = 0;
    FailLeft() = failures;
    tq7PMemMgr::SetHeapFunctions(&Malloc, &Realloc);
  }
  static void Remove() {
    FailLeft() = 0;
    tq7PMemMgr::SetHeapFunctions(nullptr, nullptr);
  }
};

// The host side: out-of-memory answers and a host timer the test ticks.
class FakeHost : public tq7PExternalFunctions {
 public:
  int64 GetCurrentTime(bool) override { return 0; }
  int32 OnOutOfMemory() override {
    ++oomCalls;
    return retryAnswers > 0 ? (--retryAnswers, 1) : 0;
  }
  bool GetRendererFlag() override { return false; }
  void GetLanguage(TLanguageCode&) override {}
  void EnterCallback() override {}
  void LeaveCallback() override {}
  int32 StartHostTimer(uint32 intervalMs, tq7PMultiTimer* l) override {
    ++starts;
    if (listener || !hasTimer) return 0;
    listener = l;
    interval = intervalMs;
    return 1;
  }
  void StopHostTimer(tq7PMultiTimer* l) override {
    if (listener == l) listener = nullptr;
  }
  int32 IsHostTimerAvailable() override { return hasTimer && !listener ? 1 : 0; }
  // One host tick.
  void Tick() {
    if (listener) listener->OnTimer();
  }

  int oomCalls = 0;
  int retryAnswers = 0;
  bool hasTimer = true;
  tq7PMultiTimer* listener = nullptr;
  uint32 interval = 0;
  int starts = 0;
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
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::SetExternalFunctions(nullptr);
    tq7Platform::Shutdown(0);
    delete log;
  }
  tq7PMemMgr* mm() { return tq7Platform::Get()->GetMemMgr(); }

  CaptureLog* log = nullptr;
};

}  // namespace testing_platform
