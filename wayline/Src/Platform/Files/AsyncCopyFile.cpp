/*
 * Runs one copy at a time on a worker thread and leaves the reporting to timer ticks. Start
 * launches Run, which arms the timer and copies; OnCopyProgress only stores a percentage during
 * the copy, and OnTimer turns it into listener calls. m_busy stays set until OnTimer has reported
 * completion, so ticks must keep coming before another Start can succeed.
 */
#include "Platform/Files/AsyncCopyFile.h"

tq7PAsyncCopyFile::tq7PAsyncCopyFile() {}

tq7PAsyncCopyFile::~tq7PAsyncCopyFile() {
  if (m_busy.load() || HasThread()) {
    StopTimer();
    m_cancel.store(1);
    while (HasThread()) WaitForEnd(100);
  }
  StopTimer();
}

void tq7PAsyncCopyFile::StopTimer() {
  m_timer.Stop();
  if (m_timerRegistered.exchange(0)) m_timer.RemoveObserver(this);
}

bool tq7PAsyncCopyFile::Start(tq7Api::IProgressListener* listener, const wchar* source,
                              const wchar* target, bool replace) {
  if (m_busy.load() || !source || !target) return false;
  // The thread of an earlier copy may still be on its way out.
  while (HasThread()) WaitForEnd(100);
  m_pListener = listener;
  if (!m_source.Assign(source) || !m_target.Assign(target)) return false;
  m_replace = replace;
  m_done.store(0);
  m_cancel.store(0);
  m_percent.store(-1);
  m_busy.store(1);
  if (!tq7PThread::Start(false, 0, 0)) {
    m_busy.store(0);
    return false;
  }
  return true;
}

bool tq7PAsyncCopyFile::Cancel() {
  if (!m_busy.load() || m_done.load()) return false;
  m_cancel.store(1);
  return true;
}

void tq7PAsyncCopyFile::Run() {
  if (!m_timerRegistered.exchange(1)) m_timer.AddObserver(this, 0);
  m_timer.Start(kTimerIntervalMs, 0, 0);
  bool ok = tq7PFiles::CopyFileWithProgress(this, m_source.GetString(), m_target.GetString(),
                                            m_replace);
  // The outcome is stored before m_done, because OnTimer reads m_cancel as the result once it sees
  // m_done set.
  m_cancel.store(ok ? 0 : 1);
  m_done.store(1);
}

bool tq7PAsyncCopyFile::OnCopyProgress(uint32 copied, uint32 total) {
  if (m_cancel.load()) return false;
  // The -1 stays until OnTimer has announced the start, so NotifyStart comes before the first
  // percentage.
  if (m_percent.load() == -1) return true;
  m_percent.store(total ? int32(uint64(copied) * 100 / total) : 100);
  return true;
}

void tq7PAsyncCopyFile::OnTimer() {
  if (m_done.load()) {
    if (m_pListener) m_pListener->NotifyComplete(m_cancel.load() ? kResultFailed : 0, nullptr);
    StopTimer();
    // Cleared last: from here on a new Start may take over the timer and the flags.
    m_busy.store(0);
    return;
  }
  if (!m_pListener) return;
  if (m_percent.load() == -1) {
    m_pListener->NotifyStart(true);
    m_percent.store(0);
  } else {
    m_pListener->NotifyProgress(m_percent.load());
  }
}
