// The one queue through which catalogue requests reach the content-store
// browser, which serves one request at a time: calls run strictly one after
// another, each started on the next tick, the next only when the active one
// has reported its end. Everything runs on the thread that ticks the
// engine's timer service.
#pragma once
#include <ProgressListener.h>

#include <deque>
#include <string>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/Timers.h"

class AsyncCallRunner;
class CContentStore;

class AsyncCall : public tq7Api::IProgressListener, public tq7PEmulTimer {
 public:
  explicit AsyncCall(tq7Api::IProgressListener* listener);
  ~AsyncCall() override;
  AsyncCall(const AsyncCall&) = delete;
  AsyncCall& operator=(const AsyncCall&) = delete;

  void NotifyStart(bool value) override;
  int GetProgressStep() override { return 100; }
  int GetProgressInterval() override { return 200; }
  void NotifyProgress(int value) override;
  void NotifyStatusChanged() override {}
  // The end of the call: the listener is told, then the runner (which
  // deletes the call).
  void NotifyComplete(int code, const tq7Api::IString* text) override;

  // Makes the request: 0 under way, else an error code.
  virtual int32 ExecuteCall(tq7Api::IProgressListener* listener) = 0;
  virtual int32 CancelCall(tq7Api::IProgressListener* listener) = 0;
  virtual const wchar* GetName() = 0;
  // Ends the call with result.
  virtual void TimerEvent();

  // A call not started yet ends at once with -3; a started one has its
  // request cancelled and ends with the request's report.
  void Abort();

  bool IsStarted() const { return started; }
  std::string NameText();

 protected:
  // Reports result on the next tick.
  void EndOnNextTick(int32 code);

  friend class AsyncCallRunner;
  AsyncCallRunner* runner = nullptr;
  tq7Api::IProgressListener* listener;
  bool started = false;
  int32 result = 0;
};

class AsyncCallRunner : public tq7Alloc {
 public:
  static AsyncCallRunner* Instance();
  // Cancels the active call's request, ends every queued call with -3 and
  // deletes the runner.
  static void Destroy();

  // At the head of the queue (runs next).
  void AddCall(AsyncCall* call);
  // At the tail.
  void AppendCall(AsyncCall* call);
  void CallFinished(AsyncCall* call);

  AsyncCall* ActiveCall() { return active; }
  size_t QueuedCount() const { return queue.size(); }

  // The content store the calls use (the running engine's when not set).
  static void SetContentStore(CContentStore* store);
  static CContentStore* ContentStore();

 private:
  AsyncCallRunner() {}
  ~AsyncCallRunner();
  void Start();
  void ExecuteActiveCall();

  std::deque<AsyncCall*> queue;
  AsyncCall* active = nullptr;
  // The call a scheduled execution step is for: one step executes at most
  // one call, once.
  AsyncCall* scheduled = nullptr;
  bool destroying = false;
};

// Confirms that the content store exists: ends with 0 on the next tick.
class OpenContentStoreCall : public AsyncCall {
 public:
  explicit OpenContentStoreCall(tq7Api::IProgressListener* listener) : AsyncCall(listener) {}
  int32 ExecuteCall(tq7Api::IProgressListener* listener) override;
  int32 CancelCall(tq7Api::IProgressListener* listener) override;
  const wchar* GetName() override { return u"OpenContentStoreCall"; }
};

// Opens a catalogue in the browser: operation 0 the root of kind id (with
// flag), 1 the sub-catalogue at index, 3 the overlay catalogue id.
class AsyncOpenCatalogCall : public AsyncCall {
 public:
  AsyncOpenCatalogCall(tq7Api::IProgressListener* listener, int32 operation)
      : AsyncCall(listener), operation(operation) {}
  int32 ExecuteCall(tq7Api::IProgressListener* listener) override;
  int32 CancelCall(tq7Api::IProgressListener* listener) override;
  const wchar* GetName() override { return u"AsyncOpenCatalogCall"; }

  int32 operation;
  int32 index = 0;
  int32 id = 100000;
  int32 flag = 0;
};
