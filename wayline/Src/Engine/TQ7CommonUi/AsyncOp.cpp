/*
 * Runs the operations of a group in order, each from its own one-shot timer. The group passes
 * itself as listener, so an operation's end arrives in the group's NotifyComplete, which either
 * schedules the next operation or tells the last one the outcome and deletes the group. Started
 * groups are linked in a global list until they are deleted, which lets DestroyStartedGroups find
 * those that never ended.
 */
#include "Engine/TQ7CommonUi/AsyncOp.h"

#include <atomic>

#include "Platform/Internet/NotificationsManager.h"
#include "Platform/Logger.h"

namespace {
// Link raises this and Unlink lowers it, so a group that was built but not started is not counted.
std::atomic<int32> g_liveGroups{0};
AsyncOpGroup* g_firstStarted = nullptr;

std::string Narrow(const wchar* text) {
  std::string out;
  for (; text && *text; ++text) out += *text < 0x80 ? char(*text) : '?';
  return out;
}
}  // namespace

AsyncOp::AsyncOp() { SetCallback(tq7std::procedure<void>(this, &AsyncOp::TimerEvent)); }

AsyncOp::~AsyncOp() {
  Stop();
  if (tq7PNotificationsManager* m = tq7PNotificationsManager::GetInstance()) m->RemoveProgress(this);
}

std::string AsyncOp::NameText() {
  const wchar* name = GetName();
  return name && *name ? Narrow(name) : std::string("Unknown");
}

void AsyncOp::Reschedule(tq7Api::IProgressListener* l, int ms) {
  listener = l;
  TQ7_LOG(TQ7_LOG_VERBOSE, "[AsyncOp] Scheduled operation [%s] in %d millis", NameText().c_str(), ms);
  Start(uint32(ms < 0 ? 0 : ms), 0, 1);
}

// The work is already done; the timer then takes the finished branch of TimerEvent and reports
// code without calling execute.
void AsyncOp::Finish(int32 code, tq7Api::IProgressListener* l) {
  finished = true;
  result = code;
  Reschedule(l, 1);
}

void AsyncOp::TimerEvent() {
  Stop();
  if (cancelled) {
    // The listener may be a group that deletes this operation in response, so nothing of the
    // object is used after the report.
    if (listener) listener->NotifyComplete(-3, nullptr);
    return;
  }
  if (finished) {
    if (listener) listener->NotifyComplete(result, nullptr);
    return;
  }
  TQ7_LOG(TQ7_LOG_VERBOSE, "[AsyncOp] executing operation [%s]", NameText().c_str());
  const int32 code = execute(listener);
  if (code != 0 && listener) listener->NotifyComplete(code, nullptr);
}

AsyncOpGroup::~AsyncOpGroup() {
  Unlink();
  // Tells a CancelCurrent still on the stack that its group is gone.
  if (deletedFlag) *deletedFlag = true;
  if (tq7PNotificationsManager* m = tq7PNotificationsManager::GetInstance()) m->RemoveProgress(this);
  for (AsyncOp* op : ops) delete op;
}

int32 AsyncOpGroup::LiveGroups() { return g_liveGroups.load(); }

void AsyncOpGroup::Link() {
  if (started) return;
  started = true;
  prevStarted = nullptr;
  nextStarted = g_firstStarted;
  if (g_firstStarted) g_firstStarted->prevStarted = this;
  g_firstStarted = this;
  ++g_liveGroups;
}

void AsyncOpGroup::Unlink() {
  if (!started) return;
  started = false;
  if (prevStarted) prevStarted->nextStarted = nextStarted;
  else g_firstStarted = nextStarted;
  if (nextStarted) nextStarted->prevStarted = prevStarted;
  prevStarted = nextStarted = nullptr;
  --g_liveGroups;
}

int32 AsyncOpGroup::DestroyStartedGroups() {
  int32 count = 0;
  // Starts again from the head each time, because deleting a group unlinks it. The listeners are
  // not told.
  while (AsyncOpGroup* group = g_firstStarted) {
    TQ7_LOG(TQ7_LOG_VERBOSE, "[AsyncOpGroup] dropping a group that did not end (%d operations left)",
            int32(group->ops.size()));
    delete group;  // unlinks itself
    ++count;
  }
  return count;
}

void AsyncOpGroup::AddOperation(AsyncOp* op) {
  if (op) ops.push_back(op);
}

void AsyncOpGroup::InsertOperation(AsyncOp* op) {
  if (op) ops.insert(ops.begin(), op);
}

// An empty group deletes itself here, so the caller must not use the pointer after Start.
void AsyncOpGroup::Start() {
  cancelRequested = false;
  if (!ops.empty()) {
    Link();
    ops.front()->Reschedule(this, 1);
    return;
  }
  // Nothing to run: the group ends at once.
  delete this;
}

int32 AsyncOpGroup::CancelCurrent() {
  if (ops.empty()) return 0;
  cancelRequested = true;
  bool deleted = false;
  // Cancel may report the end synchronously and so delete this group. The flag lives on the stack,
  // so it can be read afterwards without touching a member.
  deletedFlag = &deleted;
  const int32 code = ops.front()->Cancel(this);
  if (deleted) return code;
  deletedFlag = nullptr;
  if (code != 0) cancelRequested = false;
  return code;
}

void AsyncOpGroup::NotifyStart(bool value) {
  if (!ops.empty()) ops.front()->NotifyStart(value);
}

void AsyncOpGroup::NotifyProgress(int value) {
  if (!ops.empty()) ops.front()->NotifyProgress(value);
}

void AsyncOpGroup::NotifyStatusChanged() {
  if (!ops.empty()) ops.front()->NotifyStatusChanged();
}

void AsyncOpGroup::NotifyComplete(int code, const tq7Api::IString* text) {
  if (ops.empty()) return;
  if (cancelRequested) {
    cancelRequested = false;
    // An accepted cancellation wins over whatever the operation reports, even a success that
    // arrived first.
    code = -3;
    text = nullptr;
  }
  if (code == 0) OperationCompleted();
  else OperationFailed(code, text);
}

void AsyncOpGroup::OperationCompleted() {
  AsyncOp* op = ops.front();
  TQ7_LOG(TQ7_LOG_VERBOSE, "[AsyncOpGroup] operation [%s] completed sucessfully", op->NameText().c_str());
  // Only the last operation hears the success; earlier ones are deleted without a NotifyComplete
  // of their own.
  if (ops.size() == 1) op->NotifyComplete(0, nullptr);
  ops.erase(ops.begin());
  delete op;
  if (!ops.empty()) {
    ops.front()->Reschedule(this, 1);
    return;
  }
  delete this;
}

void AsyncOpGroup::OperationFailed(int code, const tq7Api::IString* text) {
  TQ7_LOG(TQ7_LOG_VERBOSE, "[AsyncOpGroup] operation [%s] failed %d", ops.front()->NameText().c_str(), code);
  // With operations A, B, C and B failing with -5, C receives NotifyComplete(-5) without ever
  // having run, and deleting the group then frees both.
  ops.back()->NotifyComplete(code, text);
  delete this;
}
