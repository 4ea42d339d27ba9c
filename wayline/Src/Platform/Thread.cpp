#include "Platform/Thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <sched.h>
#include <time.h>

#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"

namespace {

const wchar kThreadFile[] = u"Platform/Thread";

// Told each time a thread has left: a waiter sleeps on it, never on the
// leaving thread's object (which its owner may free as soon as it is gone).
// Never destroyed: a detached thread may still leave while the process runs
// its exit handlers.
std::mutex& g_exitLock = *new std::mutex;
std::condition_variable& g_exited = *new std::condition_variable;

void NotifyExit() {
  { std::lock_guard<std::mutex> hold(g_exitLock); }
  g_exited.notify_all();
}

}  // namespace

tq7PThread::tq7PThread()
    : m_threadId(0), m_priority(-1), m_suspended(0), m_running(0), m_deleteOnExit(0) {}

tq7PThread::~tq7PThread() {
  Stop(0);
  // The thread may still run after Stop's wait: the object must outlive it.
  bool reported = false;
  while (HasThread()) {
    if (!reported) {
      tq7PLogRecord::Begin(TQ7_LOG_WARNING, "virtual tq7PThread::~tq7PThread()", __FILE__, __LINE__, "E")
          .Write("Waiting for a thread that ignores its stop request");
      reported = true;
    }
    Sleep(100);
  }
}

int32 tq7PThread::OnBeforeStart() {
  m_running.store(1);
  m_priority = 0;
  return 1;
}

int32 tq7PThread::Start(bool suspended, uint32, uint8 deleteOnExit) {
  if (HasThread() || OnBeforeStart() != 1) return 0;
  m_suspended.store(suspended ? 1 : 0);
  m_deleteOnExit.store(deleteOnExit);
  // The new thread's start values live in the object, so a starting thread
  // leaves no memory behind whenever it reads them.
  m_pStartPlatform = tq7Platform::Get();
  pthread_t tid;
  int err = pthread_create(&tid, nullptr, &Entry, this);
  if (err != 0) {
    tq7PException::Raise(tq7PSystem::Get(), tq7PException::excThread, err, __LINE__, kThreadFile, nullptr);
    m_running.store(0);
    return 0;
  }
  m_threadId.store(uint64(tid));
  if (!suspended) m_start.Post();
  return 1;
}

void* tq7PThread::Entry(void* arg) {
  tq7PThread* self = static_cast<tq7PThread*>(arg);
  timespec zero{0, 0};
  while (self->m_threadId.load() == 0) nanosleep(&zero, nullptr);
  // Without its data the thread must not run engine code; it still ends as
  // a thread, so that its owner's waits and destructor see it gone.
  const bool registered = tq7Platform::RegisterThread(self->m_pStartPlatform, 0) != 0;
  if (registered) {
    self->m_start.Wait(0);
    self->m_suspended.store(0);
    if (self->m_running.load()) self->Run();
  }
  bool deleteOnExit = self->m_deleteOnExit.load() != 0;
  if (registered) self->OnExit();
  self->m_suspended.store(0);
  self->m_running.store(0);
  pthread_detach(pthread_self());
  // The thread data goes back before the id is cleared: whoever waits for
  // the end may shut the platform down right after.
  if (registered) tq7Platform::ReleaseThreadData();
  self->m_threadId.store(0);
  if (deleteOnExit) delete self;
  NotifyExit();
  return nullptr;
}

void tq7PThread::WaitUntilGone() const {
  std::unique_lock<std::mutex> hold(g_exitLock);
  g_exited.wait(hold, [this] { return !HasThread(); });
}

void tq7PThread::Stop(uint32 timeoutMs) {
  m_running.store(0);
  if (m_suspended.exchange(0)) m_start.Post();
  const uint32 rounds = timeoutMs ? timeoutMs / 100 : 50;
  std::unique_lock<std::mutex> hold(g_exitLock);
  g_exited.wait_for(hold, std::chrono::milliseconds(uint64(rounds) * 100), [this] { return !HasThread(); });
}

bool tq7PThread::WaitForEnd(uint32 timeoutMs) {
  if (timeoutMs < 100 || !HasThread()) return !HasThread();
  // At most timeoutMs / 100 steps of 100 ms, ended as soon as the thread
  // has left (it tells the waiters as it goes).
  std::unique_lock<std::mutex> hold(g_exitLock);
  g_exited.wait_for(hold, std::chrono::milliseconds(uint64(timeoutMs / 100) * 100),
                    [this] { return !HasThread(); });
  return !HasThread();
}

bool tq7PThread::Suspend() {
  TQ7_ASSERT_TEXT(HasThread(), "m_Thread != 0");
  uint8 expected = 0;
  if (!m_suspended.compare_exchange_strong(expected, 1)) return false;
  m_start.Wait(0);
  return true;
}

bool tq7PThread::Resume() {
  TQ7_ASSERT_TEXT(HasThread(), "m_Thread != 0");
  if (!m_suspended.exchange(0)) return false;
  m_start.Post();
  return true;
}

