// A caller's progress listener that records what an asynchronous operation
// tells it: the starts (and the value each carried), the percentages, the
// status changes, the completion codes with their messages ("<none>" for
// none), and the calls but the percentages in order as text: "start",
// "status", "complete N" (the calls may come from another thread: Calls()
// copies them under the listener's lock). It counts itself out in *deleted
// (when set) as it goes. The same recorder serves the listeners that are
// progress listeners by another name (the online overlays list's).
#pragma once
#include <ApiString.h>
#include <ProgressListener.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/DString.h"

namespace wayline_test {

template <class Listener>
struct BasicRecordingProgress : Listener {
  ~BasicRecordingProgress() override {
    if (deleted) ++*deleted;
  }
  void NotifyStart(bool value) override {
    std::lock_guard<std::mutex> lock(m_lock.m);
    ++starts;
    startValues.push_back(value);
    calls.push_back("start");
  }
  void NotifyProgress(int value) override {
    std::lock_guard<std::mutex> lock(m_lock.m);
    progress.push_back(value);
  }
  void NotifyStatusChanged() override {
    std::lock_guard<std::mutex> lock(m_lock.m);
    ++statusChanges;
    calls.push_back("status");
  }
  void NotifyComplete(int code, const tq7Api::IString* text) override {
    std::lock_guard<std::mutex> lock(m_lock.m);
    codes.push_back(code);
    texts.push_back(text ? tq7PAString(tq7PWString(text->GetBuffer())).GetString() : std::string("<none>"));
    calls.push_back("complete " + std::to_string(code));
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(m_lock.m);
    return calls;
  }
  int starts = 0, statusChanges = 0;
  std::vector<bool> startValues;
  std::vector<int> progress, codes;
  std::vector<std::string> texts, calls;
  int* deleted = nullptr;

 private:
  // A listener is copied or reset by assignment with a lock of its own.
  struct Lock {
    Lock() {}
    Lock(const Lock&) {}
    Lock& operator=(const Lock&) { return *this; }
    std::mutex m;
  } m_lock;
};

using RecordingProgress = BasicRecordingProgress<tq7Api::IProgressListener>;

// A progress listener that another thread may ask whether, and with which
// code, the operation completed (1 until it does).
struct CompletionFlag : tq7Api::IProgressListener {
  void NotifyStart(bool) override {}
  void NotifyProgress(int) override {}
  void NotifyStatusChanged() override {}
  void NotifyComplete(int c, const tq7Api::IString*) override {
    code = c;
    told = true;
  }
  std::atomic<int> code{1};
  std::atomic<bool> told{false};
};

}  // namespace wayline_test
