#include "Engine/TQ7CommonUi/UILayoutRenderer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/System.h"

namespace {

tq7PWString Text(const char* s) { return tq7PWString(s); }

tq7PWString Printf(const char* format, double v) {
  char b[48];
  std::snprintf(b, sizeof b, format, v);
  return Text(b);
}

tq7PWString Printf(const char* format, int32 v) {
  char b[48];
  std::snprintf(b, sizeof b, format, v);
  return Text(b);
}

tq7PWString Printf(const char* format, int32 a, int32 b) {
  char t[48];
  std::snprintf(t, sizeof t, format, a, b);
  return Text(t);
}

int32 RoundDown(int32 v, int32 step) { return v - v % step; }

// The host's separators: the decimal point becomes the decimal separator,
// and digits left of it are grouped in threes.
void ApplySeparators(IUILayoutHost* host, tq7PWString& value) {
  const tq7PWString decimal = host->GetDecimalSeparator();
  if (!decimal.IsEmpty()) {
    if (value.Find(u',') >= 0)
      value.ReplaceAll(u",", decimal.GetString());
    else
      value.ReplaceAll(u".", decimal.GetString());
  }
  const tq7PWString grouping = host->GetGroupingSeparator();
  if (grouping.IsEmpty()) return;
  std::u16string v(value.GetString(), value.GetLength());
  size_t p = decimal.IsEmpty() ? v.find(u'.') : v.find(std::u16string(decimal.GetString(), decimal.GetLength()));
  if (p == std::u16string::npos) p = v.size();
  const std::u16string g(grouping.GetString(), grouping.GetLength());
  for (size_t i = p; i > 3; i -= 3) v.insert(i - 3, g);
  value = tq7PWString(v.c_str());
}

}  // namespace

void FormatDistance(IUILayoutHost* host, tq7PWString& value, tq7PWString& unit, uint32 metres, bool longRange,
                    bool upperUnit) {
  value = tq7PWString();
  unit = tq7PWString();
  if (!host) return;
  const int32 system = host->GetUnitSystem();
  if (system == 0) {
    const uint32 limit = longRange ? 100000 : 20000;
    if (metres >= limit) {
      value = Printf("%d", int32(metres / 1000));
      unit = host->GetUIString(239);
    } else if (metres >= 1000) {
      value = Printf("%.1f", double((metres / 100) * 100) / 1000.0);
      unit = host->GetUIString(239);
    } else {
      const int32 d = int32(metres);
      value = Printf("%d", RoundDown(d, d >= 500 ? 50 : d >= 200 ? 25 : d >= 100 ? 10 : 5));
      unit = host->GetUIString(238);
    }
  } else {
    const double mi = metres * 0.0006214;
    const bool yards = system == 1;
    const double small = yards ? mi * 1760.0 : mi * 1609.3 * 3.2808;
    const double lower = yards ? 0.25 : 0.1, upper = longRange ? 100.0 : 20.0;
    if (mi >= upper) {
      value = Printf("%d", int32(mi));
      unit = host->GetUIString(241);
    } else if (mi >= 1.0) {
      value = Printf("%.1f", double(int64(mi / 0.1)) * 0.1);
      unit = host->GetUIString(241);
    } else if (mi >= lower) {
      value = Printf("%.2f", double(int64(mi / 0.05)) * 0.05);
      unit = host->GetUIString(241);
    } else {
      const int32 s = int32(small);
      value = Printf("%d", RoundDown(s, s >= 250 ? 25 : s >= 100 ? 10 : 5));
      unit = host->GetUIString(yards ? 240 : 242);
    }
  }
  if (upperUnit) unit.MakeUpper();
  ApplySeparators(host, value);
}

void FormatDuration(IUILayoutHost* host, tq7PWString& value, tq7PWString& unit, uint32 seconds, bool hoursFormat,
                    bool minutesOnly, bool upper) {
  value = tq7PWString();
  unit = tq7PWString();
  if (!host) return;
  if (seconds == 0) {
    value = Text("0");
    unit = host->GetUIString(290);
    unit.MakeUpper();
    return;
  }
  uint32 s = seconds;
  if (s > 600)
    s -= s % 60;
  else if (s >= 56)
    s -= s % 5;
  if (s > 600 || hoursFormat) {
    const int32 hours = int32(s / 3600);
    value = Printf("%d:%02d", hours, int32(s / 60) - 60 * hours);
    unit = host->GetUIString(699);
  } else if (s >= 56) {
    value = minutesOnly ? Printf("%d", int32(s / 60)) : Printf("%02d:%02d", int32(s / 60), int32(s % 60));
    unit = host->GetUIString(679);
  } else {
    value = Printf("%d", int32(s));
    unit = host->GetUIString(680);
  }
  if (upper) {
    value.MakeUpper();
    unit.MakeUpper();
  }
}

void CUILayoutRenderer::SetLayout(int32 layout, int32 variant) {
  if (layout < eLTNone || layout > eLTRouteDescription) layout = eLTNone;
  if (layout == eLTStepByStep) variant = 0;
  if (layout != m_layout) ClearElements();
  m_layout = layout;
  m_variant = variant;
}

void CUILayoutRenderer::SetElementRect(int32 element, int32 left, int32 top, int32 right, int32 bottom) {
  if (element < 0 || element >= kElementCount) return;
  const int32 r[4] = {left, top, right, bottom};
  std::memcpy(m_rects[element], r, sizeof r);
}

void CUILayoutRenderer::ClearElements() { std::memset(m_rects, 0, sizeof m_rects); }

int32 CUILayoutRenderer::HitTest(int32 x, int32 y) {
  // The map-screen control rectangle lies under the others.
  const vec2i p(x, y);
  for (int32 e = 0; e < kElementCount; ++e)
    if (e != kMapControl && IsSet(e) && Rect(e).Contains(p)) return e;
  return IsSet(kMapControl) && Rect(kMapControl).Contains(p) ? kMapControl : -1;
}

int32 CUILayoutRenderer::GetTopPanelHeight() {
  if (m_layout == eLTNone || !IsSet(kPanelBackground)) return 0;
  return m_rects[kPanelBackground][3];
}

bool CUILayoutRenderer::Draw() {
  if (!m_context || m_layout == eLTNone || !m_host) return false;
  bool ok = true;
  for (int32 e = 0; e < kElementCount; ++e)
    if (IsSet(e) && e != kMapControl) ok = m_host->DrawLayoutElement(m_layout, e, m_rects[e]) && ok;
  return ok;
}

void CUILayoutRenderer::GetRouteDescriptionPanelSize(int32& width, int32& height) {
  width = height = 0;
  if (m_layout != eLTRouteDescription) return;
  recti box;
  for (int32 e = 0; e < kElementCount; ++e)
    if (e != kMapControl && IsSet(e)) box.Union(Rect(e));
  width = box.Width();
  height = box.Height();
}

void CUILayoutRenderer::MoveRouteDescriptionPanel(int32 dx, int32 dy) {
  TQ7_ASSERT_TEXT(m_layout == eLTRouteDescription, "m_nCurrentLayout == eLTRouteDescription");
  if (m_layout != eLTRouteDescription) return;
  for (int32 e = 0; e < kElementCount; ++e) {
    if (e == kMapControl || !IsSet(e)) continue;
    m_rects[e][0] += dx, m_rects[e][2] += dx;
    m_rects[e][1] += dy, m_rects[e][3] += dy;
  }
}
