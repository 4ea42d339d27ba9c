/*
 * Reads the alert settings out of a landmark's extra texts and turns a radius in metres into map
 * half-sizes. Nothing is cached: each question searches and parses the texts again through
 * GetSettingText, and GetViewRadius builds on IsEnabled and GetRadius.
 */
#include "Engine/Landmarks/LandmarkAlerts.h"

#include <math.h>

#include "Platform/StrOps.h"

const wchar CLandmarkAlerts::kStoreName[] = u"Alerts";
const wchar CLandmarkAlerts::kEnabledKey[] = u"alert_enabled = ";
const wchar CLandmarkAlerts::kRadiusKey[] = u"alert_radius = ";

bool CLandmarkAlerts::IsAlertStore(const tq7Api::IString& name) { return TQ7StrCmp(name.GetBuffer(), kStoreName) == 0; }

tq7PWString CLandmarkAlerts::GetSettingText(const CJSRLandmark& landmark, const wchar* key) {
  const auto& texts = landmark.GetExtraTextList();
  const int32 keyLength = int32(TQ7StrLen(key));
  for (uint32 i = 0; i < texts.GetCount(); ++i) {
    const tq7Api::IString* t = texts.GetAt(i);
    if (!t || t->GetLength() == 0 || t->GetLength() < keyLength) continue;
    const wchar* text = t->GetBuffer();
    if (TQ7StrNCmp(text, key, uint32(keyLength)) == 0) return tq7PWString(text + keyLength);
  }
  return tq7PWString(u"");
}

bool CLandmarkAlerts::IsEnabled(const CJSRLandmark& landmark) {
  return GetSettingText(landmark, kEnabledKey).ToInt() != 0;
}

int32 CLandmarkAlerts::GetRadius(const CJSRLandmark& landmark) {
  const double r = GetSettingText(landmark, kRadiusKey).ToDouble();
  // Tested before the cast, because converting NaN or an infinite double to int32 is undefined.
  // 0.7 passes and truncates to 0, while 250000 becomes 100000.
  if (!isfinite(r) || r <= 0) return 0;
  return r >= double(kMaxRadius) ? int32(kMaxRadius) : int32(r);
}

int32 CLandmarkAlerts::GetViewRadius(const CJSRLandmark& landmark) {
  if (!IsEnabled(landmark)) return 1;
  const int32 r = GetRadius(landmark);
  return r < 1 ? 1 : r;
}

void CLandmarkAlerts::HalfSizes(int32 r, float stretch, int32& eastWest, int32& northSouth) {
  // For r = 100 and stretch 1.5, s is about 2879.43: northSouth becomes 2879 and eastWest rounds
  // 4319.15 to 4319.
  const float s = float(r) * kHalfSizePerMetre;
  northSouth = int32(s);
  eastWest = int32(lroundf(s * stretch));
}
