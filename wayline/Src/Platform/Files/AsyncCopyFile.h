// tq7PAsyncCopyFile: a file copy on a thread of its own that reports start,
// progress and completion to a progress listener on the thread that ticks
// the timer service.
#pragma once
#include <atomic>

#include "Platform/DString.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Internet/ProgressListener.h"
#include "Platform/Thread.h"
#include "Platform/Timers.h"

class tq7PAsyncCopyFile : public tq7PThread,
                          public tq7PTimer::PTimerObserver,
                          public tq7PFiles::PCopyFileListener {
 public:
  enum { kTimerIntervalMs = 200, kResultFailed = -3 };

  tq7PAsyncCopyFile();
  // A running copy is cancelled and waited for.
  ~tq7PAsyncCopyFile() override;

  // False while a copy runs (until its completion was reported).
  bool Start(tq7Api::IProgressListener* listener, const wchar* source, const wchar* target,
             bool replace);
  // Whether a copy runs; when it does, it is asked to stop.
  bool Cancel();
  bool IsBusy() const { return m_busy.load() != 0; }

  void Run() override;
  void OnTimer() override;
  bool OnCopyProgress(uint32 copied, uint32 total) override;

 private:
  void StopTimer();

  tq7Api::IProgressListener* m_pListener = nullptr;
  tq7PWString m_source;
  tq7PWString m_target;
  bool m_replace = false;
  std::atomic<int32> m_percent{-1};
  std::atomic<uint8> m_done{0};
  // Set by Cancel; after the copy it holds "failed" (the copy's negation).
  std::atomic<uint8> m_cancel{0};
  std::atomic<uint8> m_busy{0};
  std::atomic<uint8> m_timerRegistered{0};
  tq7PEmulTimer m_timer;
};
