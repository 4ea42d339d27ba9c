/*
 * Fills the guidance panel's facts from the live guidance info, formatting the numbers with the
 * texts of the given source. The options choose between speed and destination distance, and
 * between arrival clock and travel time. Icon, battery and night values pass through unchanged.
 */
#include "Engine/TQ7CommonUi/NavGuidanceFacts.h"

#include <cstdio>

#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "Platform/TQ7Time.h"

TGuidanceFacts GuidanceFactsOf(IUITextSource* source, CNavigationInfo& info, const TGuidanceOptions& o) {
  TGuidanceFacts f;
  const double turn = info.GetDistanceToNextTurn();
  // Rounded half up, with zero and negative distances shown as 0: 149.5 gives 150.
  FormatDistance(source, f.distanceValue, f.distanceUnit, turn > 0 ? uint32(turn + 0.5) : 0u, true, true);
  if (source && source->HasTexts()) f.columnUnit = source->GetUIString(kColumnUnitText);
  f.nextStreet = info.GetNextStreet();
  f.currentStreet = info.GetCurrentStreet();
  f.showDistanceToDestination = o.showDistanceToDestination;
  if (o.showDistanceToDestination) {
    const double d = info.GetDistanceToDestination();
    FormatDistance(source, f.speedValue, f.speedUnit, d > 0 ? uint32(d + 0.5) : 0u, true, true);
  } else {
    FormatSpeed(source, f.speedValue, f.speedUnit, &info);
  }
  f.speedLimit = o.speedLimit;
  f.showTravelTime = o.showTravelTime;
  if (o.showTravelTime) {
    FormatDuration(source, f.arrivalValue, f.arrivalUnit, uint32(GetRemainingTravelTime(&info)), true, false, true);
    f.arrivalUnit = tq7PWString();
  } else {
    tq7PTime at;
    FormatArrivalTime(&info, f.arrivalValue, at);
    if (!o.clock24) {
      int hour = 0, minute = 0;
      // The formatted clock is parsed back; unless both hour and minute can be read, the text
      // stays as it is.
      if (std::sscanf(tq7PAString(f.arrivalValue).GetString(), "%d:%d", &hour, &minute) == 2)
        NavLayoutMetrics::FormatClock12(hour, minute, f.arrivalValue, f.arrivalUnit);
    }
  }
  f.turnIcon = o.turnIcon;
  f.batteryLevel = o.batteryLevel;
  f.charging = o.charging;
  f.night = o.night;
  return f;
}
