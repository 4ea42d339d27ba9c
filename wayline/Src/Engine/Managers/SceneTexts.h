// The distance, duration and map-scale texts of the scene: distances in
// metres, miles with yards or miles with feet, durations in hours and
// minutes or minutes and seconds, and the scale bar's value, length and
// ratio. Unit words are UI strings.
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

class IUIString;
namespace tq7Api {
class ITQ7UICustomization;
}

namespace scene_texts {

// UI string ids of the unit words.
enum : uint32 {
  kMetres = 285,
  kKilometres = 286,
  kYards = 287,
  kMiles = 288,
  kFeet = 289,
  kHours = 706,
  kMinutes = 707,
  kSeconds = 708,
};

// Unit systems.
enum : int32 { kMetric = 0, kMilesYards = 1, kMilesFeet = 2 };

// "<value> <unit>"; a registered navigation-instructions renderer that
// formats distances has the say. Yards rounding to 0 give the empty text.
void FormatDistance(IUIString& ui, tq7Api::ITQ7UICustomization* nav, tq7PWString& out, uint32 metres,
                    int32 unitSystem);
// The empty text for 0 seconds.
void FormatDuration(IUIString& ui, tq7PWString& out, uint32 seconds);

// The scale bar for a map scale (1 / map units per pixel) and the renderer's
// density value: appends "<value> <unit>" and, unless noRatio, the ratio
// "  (1 : n)" to out and gives the bar length in pixels, at most
// maxBarPixels and at most 255. False, with nothing appended, for a map
// scale or dpi that cannot give a bar.
bool GetScaleBarText(double mapScale, double density, int32 dpi, int32 unitSystem, bool noRatio, tq7PAString& out,
                     uint8& barPixels, int32 maxBarPixels);
// The ratio number with its group separators, r rounded to two significant
// figures ("25,000", "2,500,000", "100").
void AppendRatioNumber(tq7PAString& out, int32 r);

}  // namespace scene_texts
