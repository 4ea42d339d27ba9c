/*
 * Runs queued calls one at a time. Adding a call starts it if nothing is active; Start takes the
 * front call and arms a one-shot step, which executes it on a later tick. A call ends through its
 * own NotifyComplete, which tells its listener and then hands the call to CallFinished, where it
 * is deleted and the next one started. Whoever holds a call pointer must therefore not use it
 * after its end has been reported.
 */
#include "Engine/TQ7CommonUi/AsyncCallRunner.h"

#include <algorithm>

#include "Engine/Extras/ContentStore.h"
#include "Platform/Internet/NotificationsManager.h"
#include "Platform/Logger.h"

namespace {
AsyncCallRunner* g_runner = nullptr;
CContentStore* g_store = nullptr;

void Assert(bool ok, const char* what) {
  if (!ok) TQ7_LOG(TQ7_LOG_ERROR, "Assertion failed: %s (%s:%d)", what, __FILE__, __LINE__);
}

// The runner's one execution step (a timer of its own: restarting it for
// the next active call withdraws a step still pending for an earlier one).
class ExecuteStep : public tq7PEmulTimer {
 public:
  static ExecuteStep& Get() {
    static ExecuteStep step;
    return step;
  }
};
}  // namespace

AsyncCall::AsyncCall(tq7Api::IProgressListener* l) : listener(l) {
  SetCallback(tq7std::procedure<void>(this, &AsyncCall::TimerEvent));
}

AsyncCall::~AsyncCall() {
  Stop();
  if (tq7PNotificationsManager* m = tq7PNotificationsManager::GetInstance()) m->RemoveProgress(this);
}

std::string AsyncCall::NameText() {
  std::string out;
  // Units from 0x80 up become '?', so the log line stays plain ASCII; a null or empty name gives
  // "UNKNOWN".
  for (const wchar* n = GetName(); n && *n; ++n) out += *n < 0x80 ? char(*n) : '?';
  return out.empty() ? std::string("UNKNOWN") : out;
}

void AsyncCall::NotifyStart(bool value) {
  if (listener) listener->NotifyStart(value);
}

void AsyncCall::NotifyProgress(int value) {
  if (listener) listener->NotifyProgress(value);
}

void AsyncCall::NotifyComplete(int code, const tq7Api::IString* text) {
  TQ7_LOG(TQ7_LOG_VERBOSE, "[AsyncCall] NotifyComplete [%s] reason=%d", NameText().c_str(), code);
  result = code;
  // Withdraws a tick that EndOnNextTick may still have pending, so the call cannot report its end
  // twice.
  Stop();
  // The listener hears the end while this call is still the active one, so a call it adds now only
  // joins the queue and is started by CallFinished.
  if (listener) listener->NotifyComplete(code, text);
  if (runner) {
    runner->CallFinished(this);
    return;
  }
  // A call the runner left behind when it went (its request was cancelled):
  // its report ends it.
  if (started) delete this;
}

void AsyncCall::TimerEvent() { NotifyComplete(result, nullptr); }

void AsyncCall::EndOnNextTick(int32 code) {
  result = code;
  Start(1, 0, 1);
}

// Without a start there is no request to cancel, and the call may be deleted before this returns.
// A started call stays active until its request reports.
void AsyncCall::Abort() {
  if (!started) {
    NotifyComplete(-3, nullptr);
    return;
  }
  CancelCall(this);
}

AsyncCallRunner* AsyncCallRunner::Instance() {
  if (!g_runner) g_runner = new AsyncCallRunner();
  return g_runner;
}

void AsyncCallRunner::Destroy() {
  if (!g_runner) return;
  AsyncCallRunner* runner = g_runner;
  // Cleared before the delete, so a listener that asks for Instance() while the queue is being
  // ended gets a new runner and not the dying one.
  g_runner = nullptr;
  delete runner;
}

AsyncCallRunner::~AsyncCallRunner() {
  destroying = true;
  ExecuteStep::Get().Stop();
  scheduled = nullptr;
  if (AsyncCall* call = active) {
    active = nullptr;
    call->runner = nullptr;
    if (call->started && call->CancelCall(call) == 0) {
      // Its report of the cancelled request frees it; nobody hears it.
      call->listener = nullptr;
    } else {
      // With started cleared and no runner, NotifyComplete only tells the listener; otherwise it
      // would delete the call itself and the delete below would be a second one.
      call->started = false;
      call->NotifyComplete(-3, nullptr);
      delete call;
    }
  }
  while (!queue.empty()) {
    AsyncCall* call = queue.front();
    queue.pop_front();
    // Queued calls have never been started, so without a runner NotifyComplete does not free them
    // and the delete here is the only one.
    call->runner = nullptr;
    call->NotifyComplete(-3, nullptr);
    delete call;
  }
}

void AsyncCallRunner::SetContentStore(CContentStore* store) { g_store = store; }

CContentStore* AsyncCallRunner::ContentStore() { return g_store; }

void AsyncCallRunner::AddCall(AsyncCall* call) {
  if (!call) return;
  call->runner = this;
  queue.push_front(call);
  if (!active) Start();
}

void AsyncCallRunner::AppendCall(AsyncCall* call) {
  if (!call) return;
  call->runner = this;
  queue.push_back(call);
  if (!active) Start();
}

void AsyncCallRunner::Start() {
  Assert(active == nullptr, "m_activeCall == 0");
  if (queue.empty()) return;
  active = queue.front();
  queue.pop_front();
  TQ7_LOG(TQ7_LOG_VERBOSE, "[AsyncCallRunner] Starting call %s", active->NameText().c_str());
  scheduled = active;
  ExecuteStep& step = ExecuteStep::Get();
  // The step object is static and outlives a runner, so its callback is pointed at the current
  // runner each time.
  step.SetCallback(tq7std::procedure<void>(this, &AsyncCallRunner::ExecuteActiveCall));
  step.Start(1, 0, 1);
}

void AsyncCallRunner::ExecuteActiveCall() {
  ExecuteStep::Get().Stop();
  AsyncCall* call = scheduled;
  scheduled = nullptr;
  // Guards against a step whose call has ended or been replaced since it was scheduled.
  if (!call || call != active || call->started) return;
  const int32 code = call->ExecuteCall(call);
  if (code == 0) {
    call->started = true;
    return;
  }
  // A refused request also ends on a later tick. The call stays active and not started until then,
  // so Abort can still end it with -3.
  call->EndOnNextTick(code);
}

void AsyncCallRunner::CallFinished(AsyncCall* call) {
  if (!call) return;
  if (call == active) {
    TQ7_LOG(TQ7_LOG_VERBOSE, "[AsyncCallRunner] Active call finished %s", call->NameText().c_str());
    active = nullptr;
    if (scheduled == call) scheduled = nullptr;
  } else {
    TQ7_LOG(TQ7_LOG_VERBOSE, "[AsyncCallRunner] Inactive call finished %s", call->NameText().c_str());
    // A call aborted while waiting is taken out of the queue here, otherwise Start would later
    // pick up a deleted pointer.
    queue.erase(std::remove(queue.begin(), queue.end(), call), queue.end());
  }
  call->runner = nullptr;
  delete call;
  if (!destroying && !active && !queue.empty()) Start();
}

int32 OpenContentStoreCall::ExecuteCall(tq7Api::IProgressListener*) {
  Assert(AsyncCallRunner::ContentStore() != nullptr, "contentStore");
  // Nothing is requested, so the call's own timer supplies the end report that a started call
  // needs to leave the active slot.
  EndOnNextTick(0);
  return 0;
}

int32 OpenContentStoreCall::CancelCall(tq7Api::IProgressListener*) {
  Assert(AsyncCallRunner::ContentStore() != nullptr, "contentStore");
  return 0;
}

int32 AsyncOpenCatalogCall::ExecuteCall(tq7Api::IProgressListener* l) {
  CContentStore* store = AsyncCallRunner::ContentStore();
  Assert(store != nullptr, "contentStore");
  if (!store) return -21;
  CContentStoreBrowser* browser = store->GetBrowser();
  switch (operation) {
    case 0: {
      (void)flag;
      return browser->OpenRootCatalog(id, l);
    }
    case 1:
      return browser->OpenChildCatalog(index, l);
    case 3:
      return browser->OpenOverlayCatalog(id, l);
    default:
      TQ7_LOG(TQ7_LOG_ERROR, "[AsyncOpenCatalogCall] invalid operation type");
      return -21;
  }
}

int32 AsyncOpenCatalogCall::CancelCall(tq7Api::IProgressListener* l) {
  CContentStore* store = AsyncCallRunner::ContentStore();
  Assert(store != nullptr, "contentStore");
  return store ? store->GetBrowser()->Cancel(l) : -21;
}
