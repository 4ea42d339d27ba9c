// The directions screen's timer: an emulated timer of the engine's timer
// service with one observer, told when the timer fires and when it goes.
#pragma once
#include "Platform/Timers.h"

namespace mvc {

class DirectionsTimer : public tq7PEmulTimer {
 public:
  class Observer {
   public:
    virtual ~Observer() {}
    virtual void onTimer() = 0;
    virtual void onTimerDestroyed() = 0;
  };

  DirectionsTimer() { AddObserver(&m_tick, 0); }
  ~DirectionsTimer() override {
    Stop();
    RemoveObserver(&m_tick);
    if (Observer* o = m_observer) {
      m_observer = nullptr;
      o->onTimerDestroyed();
    }
  }
  DirectionsTimer(const DirectionsTimer&) = delete;
  DirectionsTimer& operator=(const DirectionsTimer&) = delete;

  // Kept only when no observer is set yet.
  void setObserver(Observer* observer) {
    if (!m_observer) m_observer = observer;
  }
  // Cleared when it is that observer.
  void removeObserver(Observer* observer) {
    if (m_observer == observer) m_observer = nullptr;
  }
  Observer* getObserver() const { return m_observer; }

 private:
  struct Tick : tq7PTimer::PTimerObserver {
    explicit Tick(DirectionsTimer& t) : timer(t) {}
    void OnTimer() override {
      if (timer.m_observer) timer.m_observer->onTimer();
    }
    DirectionsTimer& timer;
  };
  Observer* m_observer = nullptr;
  Tick m_tick{*this};
};

}  // namespace mvc
