/*
 * Turns speeds stored in metres per second into whole numbers in the unit the host asks for. The
 * factor is fetched anew at each conversion, so a changed unit system shows at the next call and
 * the stored speeds stay as they are.
 */
#include "Engine/TQ7CommonUi/TQ7TimeDistanceSpeed.h"

#include <cmath>
#include <cstdio>

#include "Platform/System.h"

const float CTQ7TimeDistanceSpeed::kKmhPerMs = 3.6f;
const float CTQ7TimeDistanceSpeed::kMphPerMs = 2.237f;
const float CTQ7TimeDistanceSpeed::kInitialFirstSpeed = 69.444443f;

namespace {

// Negative values are mirrored first: -2.5 gives -3, where floor(v + 0.5) would give -2.
float RoundHalfAway(float v) { return v < 0.0f ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f); }

}  // namespace

float CTQ7TimeDistanceSpeed::UnitFactor() const {
  // Without a host the factor is the metric one.
  return m_host && m_host->GetUnitSystem() != 0 ? kMphPerMs : kKmhPerMs;
}

bool CTQ7TimeDistanceSpeed::GetSpeeds(const ITQ7SpeedSource* source, float& current, float& first,
                                      float& second) const {
  if (!source) return false;
  const float factor = UnitFactor();
  current = RoundHalfAway(source->GetCurrentSpeed() * factor);
  first = RoundHalfAway(m_firstSpeed * factor);
  second = RoundHalfAway(m_secondSpeed * factor);
  return true;
}

void CTQ7TimeDistanceSpeed::FormatCurrentSpeed(tq7PWString& out) const {
  TQ7_ASSERT_TEXT(m_host, "m_commonUI");
  if (!m_host) return;
  const ITQ7SpeedSource* state = m_host->GetPositionState();
  if (!state) return;
  out.SetLength(0);
  const float shown = state->GetCurrentSpeed() * UnitFactor();
  // Tested before rounding: 0.1 m/s is 0.36 km/h and shows "0", while a standstill shows nothing.
  if (shown == 0.0f) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", int32(RoundHalfAway(shown)));
  out = tq7PWString(text);
}

void CTQ7TimeDistanceSpeed::FormatSpeedLimit(tq7PWString& out) const {
  out.SetLength(0);
  const float shown = RoundHalfAway(m_speedLimit * UnitFactor());
  // Written as a negation so that NaN also ends here.
  if (!(shown > 0.0f)) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", int32(shown));
  out = tq7PWString(text);
}
