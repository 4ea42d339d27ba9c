// The host's clock: one listener, started and stopped with an interval in
// milliseconds; every engine timer runs on the thread that ticks it.
#pragma once

namespace tq7Api {

class ITimerListener {
 public:
  virtual ~ITimerListener() {}
  virtual void OnTimer() = 0;
};

class ITimerService {
 public:
  virtual ~ITimerService() {}
  virtual void RegisterListener(ITimerListener* listener) = 0;
  virtual void UnregisterListener(ITimerListener* listener) = 0;
  // 0 when the timer was started.
  virtual int StartTimer(int intervalMs) = 0;
  virtual void StopTimer() = 0;
};

}  // namespace tq7Api
