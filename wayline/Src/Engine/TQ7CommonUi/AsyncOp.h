// Timer-driven asynchronous operations: an AsyncOp is one step, started on a
// 1 ms one-shot timer of the engine's timer service and ended by the work it
// starts (or at once through Finish); an AsyncOpGroup runs its steps one
// after the other. The last step of a group doubles as the group's end
// handler: it hears the group's success as NotifyComplete(0) and any
// failure with the failing step's code and text.
#pragma once
#include <ProgressListener.h>

#include <string>
#include <vector>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/Timers.h"

class AsyncOp : public tq7Api::IProgressListener, public tq7PEmulTimer {
 public:
  AsyncOp();
  ~AsyncOp() override;
  AsyncOp(const AsyncOp&) = delete;
  AsyncOp& operator=(const AsyncOp&) = delete;

  // tq7Api::IProgressListener: empty here.
  void NotifyStart(bool) override {}
  int GetProgressStep() override { return 100; }
  int GetProgressInterval() override { return 200; }
  void NotifyProgress(int) override {}
  void NotifyStatusChanged() override {}
  void NotifyComplete(int, const tq7Api::IString*) override {}

  // Starts the work: 0 when it goes on asynchronously (its end reaches
  // listener later), else an error code.
  virtual int32 execute(tq7Api::IProgressListener* listener) = 0;
  // Asks the work to stop: 0 or an error code (the work then ends normally).
  virtual int32 Cancel(tq7Api::IProgressListener* listener) = 0;
  // For log lines only.
  virtual const wchar* GetName() = 0;
  // The timer's expiry: a cancellation (-3), a finished result, or execute.
  virtual void TimerEvent();

  // Stores listener and arms the one-shot timer for ms.
  void Reschedule(tq7Api::IProgressListener* listener, int ms);
  // The result is reported on the next tick (operations ending at once).
  void Finish(int32 result, tq7Api::IProgressListener* listener);

  std::string NameText();

 protected:
  tq7Api::IProgressListener* listener = nullptr;
  bool cancelled = false;
  bool finished = false;
  int32 result = 0;
};

class AsyncOpGroup : public tq7Api::IProgressListener, public tq7Alloc {
 public:
  AsyncOpGroup() {}
  // A group deleted by its builder (never started, or ended) deletes its
  // operations.
  ~AsyncOpGroup() override;
  AsyncOpGroup(const AsyncOpGroup&) = delete;
  AsyncOpGroup& operator=(const AsyncOpGroup&) = delete;

  // Appends op; the group owns it.
  void AddOperation(AsyncOp* op);
  // Puts op in front (builders that walk a tree upwards).
  void InsertOperation(AsyncOp* op);
  void Start();
  // Asks the running operation to stop: its Cancel's result (0 when it
  // accepted; then the group ends with -3). Nothing to stop: 0.
  int32 CancelCurrent();
  size_t OperationCount() const { return ops.size(); }
  AsyncOp* Current() { return ops.empty() ? nullptr : ops.front(); }
  AsyncOp* Last() { return ops.empty() ? nullptr : ops.back(); }
  bool IsCancelRequested() const { return cancelRequested; }

  // tq7Api::IProgressListener: progress goes to the running operation.
  void NotifyStart(bool value) override;
  void NotifyProgress(int value) override;
  void NotifyStatusChanged() override;
  // The running operation ended: 0 the next runs, else the group fails.
  void NotifyComplete(int code, const tq7Api::IString* text) override;

  // Groups alive in this process (a test's leak check).
  static int32 LiveGroups();
  // Deletes every started group that has not ended (the owner's shutdown:
  // a group still waiting for its next step would outlive everything it
  // works on); the number deleted.
  static int32 DestroyStartedGroups();

 private:
  void OperationCompleted();
  void OperationFailed(int code, const tq7Api::IString* text);

  // In execution order; the first is the running one (ended ones go).
  std::vector<AsyncOp*> ops;
  // Set while an operation is called that may end (and delete) the group.
  bool* deletedFlag = nullptr;
  bool cancelRequested = false;
  // The started groups that have not ended, linked through themselves.
  void Link();
  void Unlink();
  AsyncOpGroup* prevStarted = nullptr;
  AsyncOpGroup* nextStarted = nullptr;
  bool started = false;
};
