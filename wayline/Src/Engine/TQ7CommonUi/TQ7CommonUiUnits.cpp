/*
 * Converts settings between stored metres or km/h and the displayed unit, with no state between
 * calls. The inbound functions scale and then clamp to the stored range; the outbound ones scale
 * back and, except for camera height, round to a whole number.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiUnits.h"

#include <cmath>

namespace tq7CommonUi {

const double kFeetPerMetre = 3.2808;
const double kYardsPerMetre = 1.0936;
const double kMetresPerFoot = 0.3048;
const double kMetresPerYard = 0.9144;
const double kMilesPerKm = 0.6214;
const double kKmPerMile = 1.6093;

namespace {

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

double ToMetres(int32 u, double shown) {
  if (u == 2) return shown * kMetresPerFoot;
  if (u == 1) return shown * kMetresPerYard;
  return shown;
}

double FromMetres(int32 u, double metres) {
  if (u == 2) return metres * kFeetPerMetre;
  if (u == 1) return metres * kYardsPerMetre;
  return metres;
}

bool Metric(int32 u) { return u != 1 && u != 2; }

}  // namespace

double RoundHalfAway(double v) { return std::round(v); }

// The clamp follows the conversion because its limits are metres: 164 ft becomes 49.9872 m, is
// raised to 50, and reads back as 164.04, shown as 164.
double SafetyDistanceToMetres(int32 u, double shown) { return Clamp(ToMetres(u, shown), 50.0, 1000.0); }

double SafetyDistanceForDisplay(int32 u, double metres) { return RoundHalfAway(FromMetres(u, metres)); }

double CameraHeightToMetres(int32 u, double shown) { return Clamp(ToMetres(u, shown), 0.5, 4.0); }

double CameraHeightForDisplay(int32 u, double metres) { return FromMetres(u, metres); }

// The limits are km/h here: 15 mph becomes 24.1395, is stored as 20 and reads back as 12.
double SpeedToleranceToKmh(int32 u, double shown) { return Clamp(Metric(u) ? shown : shown * kKmPerMile, -5.0, 20.0); }

double SpeedToleranceForDisplay(int32 u, double kmh) { return RoundHalfAway(Metric(u) ? kmh : kmh * kMilesPerKm); }

int32 MinSafetyDistance(int32 u) { return u == 2 ? 164 : (u == 1 ? 55 : 50); }
int32 MaxSafetyDistance(int32 u) { return u == 2 ? 3281 : (u == 1 ? 1094 : 1000); }
double MinCameraHeight(int32 u) { return u == 2 ? 1.6404 : (u == 1 ? 0.5468 : 0.5); }
double MaxCameraHeight(int32 u) { return u == 2 ? 13.1232 : (u == 1 ? 4.3744 : 4.0); }

}  // namespace tq7CommonUi
