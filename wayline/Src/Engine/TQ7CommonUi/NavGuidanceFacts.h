// What the guidance panel shows, taken from the engine's live guidance
// instruction: the distance to the turn, the next and the current street,
// the speed (or the distance to the destination), the arrival clock (12- or
// 24-hour) or the remaining travel time, in the texts of the screens.
#pragma once
#include "Engine/TQ7CommonUi/NavGuidancePanel.h"

class CNavigationInfo;

// The UI text of the kilometre unit.
constexpr int32 kColumnUnitText = 239;

struct TGuidanceOptions {
  bool showDistanceToDestination = false;
  bool showTravelTime = false;
  bool clock24 = true;
  tq7PWString speedLimit;  // the limit's text, empty when unknown
  int32 turnIcon = -1;
  int32 batteryLevel = -1;
  bool charging = false;
  bool night = false;
};

TGuidanceFacts GuidanceFactsOf(IUITextSource* source, CNavigationInfo& info, const TGuidanceOptions& options);
