// Display units of the common UI's settings. The settings file keeps metres
// and km/h; the screens show metres, yards or feet and km/h or mph after the
// engine's unit system (0 metric, 1 miles and yards, 2 miles and feet). The
// factors are the common UI's own rounded ones, not the exact ones, so a
// value shown, set and shown again stays what the user saw.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7CommonUi {

extern const double kFeetPerMetre;      // 3.2808
extern const double kYardsPerMetre;     // 1.0936
extern const double kMetresPerFoot;     // 0.3048
extern const double kMetresPerYard;     // 0.9144
extern const double kMilesPerKm;        // 0.6214
extern const double kKmPerMile;         // 1.6093

// Half away from zero.
double RoundHalfAway(double v);

// Safety-camera warning distance: display units in, metres (50..1000) stored;
// read back as a whole number of display units.
double SafetyDistanceToMetres(int32 unitSystem, double shown);
double SafetyDistanceForDisplay(int32 unitSystem, double metres);
// Camera height: display units in, metres (0.5..4.0) stored; read back not rounded.
double CameraHeightToMetres(int32 unitSystem, double shown);
double CameraHeightForDisplay(int32 unitSystem, double metres);
// Speed warning tolerance: km/h or mph in, km/h (-5..20) stored; read back
// as a whole number of the shown unit.
double SpeedToleranceToKmh(int32 unitSystem, double shown);
double SpeedToleranceForDisplay(int32 unitSystem, double kmh);

// The bounds the settings screens offer, in display units.
int32 MinSafetyDistance(int32 unitSystem);    // 50, 55, 164
int32 MaxSafetyDistance(int32 unitSystem);    // 1000, 1094, 3281
double MinCameraHeight(int32 unitSystem);     // 0.5, 0.5468, 1.6404
double MaxCameraHeight(int32 unitSystem);     // 4.0, 4.3744, 13.1232

}  // namespace tq7CommonUi
