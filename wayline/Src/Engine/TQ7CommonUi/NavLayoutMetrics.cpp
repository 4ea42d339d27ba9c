/*
 * Turns screen measures, times, levels and tap positions into the sizes, opacities, colours and
 * element numbers of the navigation screen. No function keeps state between calls: stored scales,
 * fade starts and laid-out rectangles belong to the caller and come in as arguments. RoundHalfAway
 * serves the fade, the battery icon and the arrow angle, so all three treat halves alike.
 */
#include "Engine/TQ7CommonUi/NavLayoutMetrics.h"

#include <cmath>
#include <cstdio>

namespace NavLayoutMetrics {

float PanelSizeMm(int32 widthPx, int32 dpi, bool landscape) {
  if (dpi < 96) dpi = 96;
  // The division is in integers, so the size moves by whole inches: 1199 pixels at 400 dpi count
  // as 2 inches, or 50.8 mm, which gives 4.8 in portrait.
  const double mm = double(widthPx / dpi) * 25.4;
  static const double kLandscape[4] = {102, 122, 160, 197}, kPortrait[4] = {58, 67, 120, 148};
  static const float kSizes[5] = {4.8f, 5.5f, 6.2f, 7.5f, 9.0f};
  const double* limits = landscape ? kLandscape : kPortrait;
  for (int i = 0; i < 4; ++i)
    if (mm < limits[i]) return kSizes[i];
  return kSizes[4];
}

bool ApplyScaleFactor(float factor, float& fontScale, float& panelScale) {
  if (!(factor >= 1.0f)) factor = 1.0f;  // NaN too
  if (factor > 1.75f) factor = 1.75f;
  const float panel = (factor - 1.0f) * 0.5f + 1.0f;
  const bool changed = factor != fontScale || panel != panelScale;
  fontScale = factor;
  panelScale = panel;
  return changed;
}

// Negatives are mirrored: -2.5 gives -3, where floor(v + 0.5) alone would give -2.
int32 RoundHalfAway(double v) { return int32(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

uint8 FadeAlpha(double t) {
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  return uint8(RoundHalfAway((0.5 * t + 0.5) * 255.0));
}

double FadeProgress(int64 now, int64 start, double duration) {
  if (duration <= 0) return 1.0;
  const double t = double(now - start) / duration;
  return t < 0 ? 0.0 : t > 1 ? 1.0 : t;
}

int32 HitTest(const THitTestInput& in, int32 x, int32 y) {
  if (!in.rects || !in.hasHandler) return -1;
  if (in.layout != 0 && in.layout != 1) return -1;
  // Counts down so that the higher element number wins where widened boxes overlap; element 0 is
  // not tested.
  for (int32 e = kElementCount - 1; e >= 1; --e) {
    if (!in.hasHandler[e] && !(in.mode == 2 && in.secondServiceInAR)) continue;
    if (in.mode == 1 && e != 19 && e != 20 && e != 23) continue;
    if (in.mode == 2 && e > 14) continue;
    const recti& r = in.rects[e];
    int32 widen = 2 * in.margin;
    // With margin 4 the reach is 8 pixels on each side, but 16 for elements 9 and 10, or 20 when a
    // scale below 1.4 was read.
    if ((e == 9 || e == 10) && in.hasSettings)
      widen += (in.scaleRead && in.scale < 1.4 ? 3 : 2) * in.margin;
    if (x >= r.left - widen && x < r.right + widen && y >= r.top - widen && y < r.bottom + widen) {
      if (e == 9 && in.savingBoxWidth != -1 && x - r.left < in.savingBoxWidth) return kBetterRouteBox;
      return e;
    }
  }
  return -1;
}

uint32 PanelBackground(bool night) { return night ? 0xE8000000u : 0xE8FFFFFFu; }

uint32 TextColour(bool night, uint8 alpha) { return (night ? 0x00FFFFFFu : 0u) | uint32(alpha) << 24; }

uint32 UnitColour(bool night, bool routeDescription, uint8 alpha) {
  const uint32 grey = routeDescription ? (night ? 0x2D2D2Du : 0x7D7D7Du) : (night ? 0x7D7D7Du : 0xAFAFAFu);
  return grey | uint32(alpha) << 24;
}

uint32 TrafficDelayColour(int32 minutes, bool activeRoute) {
  if (!activeRoute) return 0xFF00B837u;
  if (minutes <= 0) return 0xFF00AF32u;
  return minutes < 10 ? 0xFF1F95F7u : 0xFF0000FFu;
}

int32 BatteryIcon(int32 level) {
  static const int32 kIcons[11] = {6038, 6043, 6044, 6045, 6046, 6041, 6047, 6048, 6049, 6050, 6039};
  // 104 is the last level that rounds to index 10; 105 would give 11, past the table.
  if (level < 0 || level > 104) return -1;
  return kIcons[RoundHalfAway(level / 10.0)];
}

void FormatClock12(int32 hour, int32 minute, tq7PWString& value, tq7PWString& unit) {
  // Chosen before the hour is reduced, since 13 becomes 1 and would then read as AM.
  unit = tq7PWString(hour >= 12 && hour <= 23 ? "PM" : "AM");
  if (hour > 12) hour -= 12;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", int(hour), int(minute));
  value = tq7PWString(text);
}

int32 IconTextureSide(int32 side) {
  if (side == 0) side = 16;
  if (side < 0) side = -side;
  int64 p = 1;
  while (p < side) p <<= 1;
  const int64 half = p / 2;
  // For side 89, p is 128 and half is 64: the excess 25 is within 25.6, so 64 is taken. Side 90
  // gives 128.
  return int32(double(side - half) <= double(half * 40) / 100.0 ? half : p);
}

uint8 ElementIconAlpha(int32 id) { return id == 25 || id == 42 || id == 45 || id == 46 ? 255 : 228; }

bool IsDarkenedElementId(int32 id) {
  if (id < 9 || id > 35) return false;
  // Bit n stands for id 9 + n; the range test keeps the shift within 0 to 26.
  return (0x654328Du >> (id - 9) & 1u) != 0;
}

int32 RoundArrowAngle(double degrees) { return RoundHalfAway(degrees / 5.0) * 5; }

int32 DemoPanelAlpha(int64 e, int32 alpha) {
  if (e > kDemoFadeEndMs) return alpha;
  if (e <= 2499 && alpha >= 0) {
    alpha = int32(double(e) * 0.102);
    if (alpha < 1) alpha = 1;
  }
  // Falls from 254 to 0 at 4999 ms by time alone; an alpha already at 255 skips this and stays.
  if (e >= 2500 && alpha < 255) {
    const double down = double(e - 2500) * 0.102;
    alpha = down > 1.0 ? int32(255.0 - down) : 254;
  }
  return alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
}

double LayoutScale(int32 w, int32 h, int32* base) {
  const double r = double(w) / double(h < 2 ? 1 : h);
  int32 b;
  // The middle formula meets both ends, 480 at 0.6 and 800 at 5/3, so the scale does not jump
  // there; a square screen gets 600.
  if (r <= 0.6)
    b = 480;
  else if (r >= 1.6666666666666667)
    b = 800;
  else
    b = int32((r + 1.0) * 300.0);
  if (base) *base = b;
  return double(w) / double(b);
}

}  // namespace NavLayoutMetrics
