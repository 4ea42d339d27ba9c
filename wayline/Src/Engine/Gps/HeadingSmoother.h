// Turns the jumpy headings of the compass into a rotation that steps
// towards the newest accepted measurement, on its own 20 ms timer, and
// tells an observer every shown heading.
#pragma once
#include "Platform/TQ7Time.h"
#include "Platform/TQ7Types.h"
#include "Platform/Timers.h"

namespace TQ7 {
namespace GSensor {

class IHeadingSmootherObserver {
 public:
  virtual ~IHeadingSmootherObserver() {}
  virtual void OnShownHeading(int16 heading) = 0;
};

class HeadingSmoother : public tq7PTimer::PTimerObserver {
 public:
  static constexpr int16 kNone = 32767;

  HeadingSmoother(IHeadingSmootherObserver* observer, int16 initial);
  ~HeadingSmoother() override;
  HeadingSmoother(const HeadingSmoother&) = delete;
  HeadingSmoother& operator=(const HeadingSmoother&) = delete;

  void Reset(int16 heading);
  // True when a rotation was started.
  bool SetHeading(int16 measured);
  void TimerEvent();
  void OnTimer() override { TimerEvent(); }

  int16 GetShown() const { return m_nShown; }

 private:
  static int16 Normalise(int32 d);

  tq7PEmulTimer m_timer;
  IHeadingSmootherObserver* m_pObserver;
  int16 m_nTarget;
  int16 m_nDifference = 0;
  int16 m_nShown;
  int32 m_nThreshold = 10;
  float m_fStep = 0.0f;
  float m_fDeceleration = 0.0f;
  int64 m_nLastStep = 0;  // microseconds of the platform clock
};

}  // namespace GSensor
}  // namespace TQ7
