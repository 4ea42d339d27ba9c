// The alert settings a landmark of the store named "Alerts" carries as
// extra texts: "alert_enabled = <integer>" (0 off, anything else on) and
// "alert_radius = <number>" (metres). A setting's value is the text after
// the key in the first non-empty extra text that begins with the key
// (case-sensitive); a missing setting reads as empty, whose value is 0.
// Imports may set these texts to anything: a radius that is not a finite
// number reads as 0, and radii are kept within 100 km.
#pragma once
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Platform/DString.h"

class CLandmarkAlerts {
 public:
  enum : int32 { kMaxRadius = 100000, kMinHalfSize = 30 };
  // The alert landmark's icon, drawn as kAlertOffIcon while switched off;
  // the circle's texture and its colour (opacity added on top).
  enum : int32 { kAlertIcon = 6060, kAlertOffIcon = 6061, kCircleTexture = 6062 };
  enum : uint32 { kCircleColour = 0x5FD9 };
  static const wchar kStoreName[];
  static const wchar kEnabledKey[];
  static const wchar kRadiusKey[];
  // Map units (1/32) per metre of a north-south half-size.
  static constexpr float kHalfSizePerMetre = 28.794341911814332f;

  // Is a store named exactly "Alerts" (any other character or letter case
  // is another store).
  static bool IsAlertStore(const tq7Api::IString& name);
  // The value text of a setting (empty when missing).
  static tq7PWString GetSettingText(const CJSRLandmark& landmark, const wchar* key);
  static bool IsEnabled(const CJSRLandmark& landmark);
  // The radius in whole metres, 0 to kMaxRadius.
  static int32 GetRadius(const CJSRLandmark& landmark);
  // The radius a view is widened by: max(radius, 1) when enabled, else 1.
  static int32 GetViewRadius(const CJSRLandmark& landmark);
  // The half-sizes of a circle of r metres in 1/32 map units: north-south
  // r x kHalfSizePerMetre in single precision (truncated), east-west that
  // times the stretch factor, rounded.
  static void HalfSizes(int32 r, float stretch, int32& eastWest, int32& northSouth);
};
