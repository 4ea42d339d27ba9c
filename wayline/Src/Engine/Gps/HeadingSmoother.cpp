// The compass heading smoother: accepted measurements start a decelerating
// rotation in whole degrees, one step at most every 101 ms.
#include "Engine/Gps/HeadingSmoother.h"

#include <cstdlib>

#include "Platform/System.h"

namespace TQ7 {
namespace GSensor {

namespace {
int64 NowUs() {
  tq7PTime now;
  now.SetNowUTC();
  return now.GetValue();
}
int32 Trunc(float v) { return int32(v); }
}  // namespace

// Brings a difference of two headings to the short way round: from 350 to 10 the raw -340 becomes
// 20. One correction is enough for differences within -540..540.
int16 HeadingSmoother::Normalise(int32 d) {
  int16 v = int16(d);
  if (v < -180) v = int16(v + 360);
  if (v > 180) v = int16(v - 360);
  return v;
}

HeadingSmoother::HeadingSmoother(IHeadingSmootherObserver* observer, int16 initial)
    : m_pObserver(observer), m_nTarget(initial), m_nShown(initial) {
  m_timer.AddObserver(this, 0);
}

HeadingSmoother::~HeadingSmoother() {
  m_timer.Stop();
  m_timer.RemoveObserver(this);
}

void HeadingSmoother::Reset(int16 heading) {
  m_nTarget = m_nShown = heading;
  m_timer.Stop();
}

// The first measurement after kNone is adopted as target and shown heading without a rotation.
// Later ones are compared with the target, not the shown heading, so jitter of up to 10 degrees
// does not restart a running rotation.
bool HeadingSmoother::SetHeading(int16 m) {
  if (m_nTarget == kNone) m_nTarget = m;
  if (m_nShown == kNone) m_nShown = m;
  const int16 d = Normalise(int32(m) - m_nTarget);
  if (std::abs(int32(d)) <= m_nThreshold) return false;
  const int16 e = Normalise(int32(m) - m_nShown);
  m_nDifference = e;
  if (e != 0) {
    m_fStep = float(e) * 0.22222222f;
    if (std::abs(Trunc(m_fStep)) < 2) m_fStep = e > 0 ? 2.0f : -2.0f;
    // For a difference of 100 the step is about 22.2 and the deceleration (22 * 10 - 20) / 100 = 2
    // degrees per step.
    const int32 magnitude = (std::abs(Trunc(m_fStep)) * 10 - 20) / std::abs(int32(e));
    m_fDeceleration = float(e > 0 ? magnitude : -magnitude);
    m_timer.Start(20, 0, 0);
    // Zero lets the next timer event step at once instead of waiting out the 101 ms.
    m_nLastStep = 0;
  } else {
    m_fStep = 0.0f;
  }
  m_nTarget = m;
  return e != 0;
}

void HeadingSmoother::TimerEvent() {
  const int64 now = NowUs();
  if (now - m_nLastStep < 101000) return;
  m_nLastStep = now;
  int32 shown = Trunc(float(m_nShown) + m_fStep);
  if (shown < 0) shown += 360;
  if (shown >= 361) shown -= 360;
  m_nShown = int16(shown);
  if (std::abs(Trunc(m_fStep - m_fDeceleration)) >= 3) m_fStep -= m_fDeceleration;
  const int16 r = Normalise(int32(m_nTarget) - m_nShown);
  // Less than one step remains, so the shown heading lands exactly on the target instead of
  // overshooting.
  if (std::abs(int32(r)) < std::abs(Trunc(m_fStep))) {
    m_timer.Stop();
    m_nShown = m_nTarget;
  }
  TQ7_ASSERT_TEXT(m_pObserver != nullptr, "iObserver");
  if (m_pObserver) m_pObserver->OnShownHeading(m_nShown);
}

}  // namespace GSensor
}  // namespace TQ7
