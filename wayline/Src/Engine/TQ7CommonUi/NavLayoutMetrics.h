// Sizes, colours and small rules of the navigation screen's instruction
// layer: the panel size picked from the screen's physical width, the scale
// factors of the size setting, the panel fade, the touch margins of the
// elements, the traffic and battery pictures, the 12-hour clock texts, the
// icon texture sizes, the direction arrow's angle steps, the demo panel's
// fade and the layout scale of the bubble and status pieces. Colours are
// renderer colours: red in the lowest byte, alpha in the highest.
#pragma once
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

namespace NavLayoutMetrics {

enum { kElementCount = 24, kBetterRouteBox = 22 };

// The panel's size in millimetres for a screen side of widthPx pixels (the
// long side in landscape, the short one in portrait): the side in whole
// inches (dpi taken at least 96) times 25.4 against the size table.
float PanelSizeMm(int32 widthPx, int32 dpi, bool landscape);

// The size setting's factor clamped to 1.0 .. 1.75: the bottom boxes' font
// scale and the panel's scale (growing half as much). True when either
// stored value changed.
bool ApplyScaleFactor(float factor, float& fontScale, float& panelScale);

// Rounded to the nearest integer, halves away from zero.
int32 RoundHalfAway(double v);

// The panel's alpha at fade progress t (0 .. 1): from half to full opacity.
uint8 FadeAlpha(double t);
// Fade progress of a fade that began at start (ms) at now over duration ms,
// clamped to 0 .. 1.
double FadeProgress(int64 now, int64 start, double duration);

// What hit testing reads of the laid-out elements.
struct THitTestInput {
  const recti* rects = nullptr;      // kElementCount rectangles of the mode
  const bool* hasHandler = nullptr;  // kElementCount draw-handler flags
  int32 layout = -1;                 // -1 none, 0 navigation, 1 step by step, 2 route description
  int32 mode = 0;                    // augmented-reality mode index 0 .. 2
  bool secondServiceInAR = false;    // the second map service is in augmented-reality mode
  int32 margin = 0;                  // round(ppmm x 0.8)
  bool hasSettings = false;          // the top-level controller has a settings store
  bool scaleRead = false;            // "NavLayoutScaleFactor" was read
  double scale = 1.25;               // its value
  int32 savingBoxWidth = -1;         // width of the better-route box drawn, -1 none
};
// The element under (x, y), -1 for none; the better-route part of the
// arrival box reports kBetterRouteBox.
int32 HitTest(const THitTestInput& in, int32 x, int32 y);

// Panel colours by day and at night.
uint32 PanelBackground(bool night);
uint32 TextColour(bool night, uint8 alpha);
// The unit's grey (routeDescription: the strip's darker pair) with an alpha.
uint32 UnitColour(bool night, bool routeDescription, uint8 alpha);
// The traffic box's colour for a delay in minutes; without an active route
// the plain green.
uint32 TrafficDelayColour(int32 minutes, bool activeRoute);
enum : uint32 { kLimitBorder = 0xFF0000FFu, kBetterRouteBorder = 0xFF00AF32u };

// The battery icon for a level 0 .. 104 (by round(level / 10)), -1 outside.
int32 BatteryIcon(int32 level);
enum { kChargingIcon = 6059 };

// The arrival clock in 12-hour form: "%d:%02d" and "AM" / "PM".
void FormatClock12(int32 hour, int32 minute, tq7PWString& value, tq7PWString& unit);

// Side of an icon texture for a target side (0 counts as 16): the power of
// two at or above it, or half of it when the side is at most 40 % above
// that half.
int32 IconTextureSide(int32 side);

// Alpha of an element's stored icon: 255 for the mute, menu and the two
// bar icons (25, 42, 45, 46), 228 for the others.
uint8 ElementIconAlpha(int32 id);
// Elements whose icons are taken darkened while the map shows night colours.
bool IsDarkenedElementId(int32 id);

// A direction in degrees rounded to 5-degree steps, halves away from zero.
int32 RoundArrowAngle(double degrees);

// The demo panel's alpha e ms after the street and demo panel switched,
// from the alpha it had; unchanged after kDemoFadeEndMs.
constexpr int64 kDemoFadeEndMs = 4999;
int32 DemoPanelAlpha(int64 e, int32 alpha);

// The layout scale of a w x h screen (base 480 in portrait, 800 in
// landscape, in between by the aspect); base receives the base when given.
double LayoutScale(int32 w, int32 h, int32* base = nullptr);

}  // namespace NavLayoutMetrics
