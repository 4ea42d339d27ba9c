// The callback of long operations, implemented by the callers; called on the
// thread that ticks the engine.
#pragma once

namespace tq7Api {

class IString;

class IProgressListener {
 public:
  virtual ~IProgressListener() {}
  virtual void NotifyStart(bool value) = 0;
  // Percent between two progress deliveries.
  virtual int GetProgressStep() { return 100; }
  // Milliseconds between two progress deliveries.
  virtual int GetProgressInterval() { return 200; }
  virtual void NotifyProgress(int value) = 0;
  virtual void NotifyStatusChanged() = 0;
  virtual void NotifyComplete(int code, const IString* message) = 0;
};

}  // namespace tq7Api
