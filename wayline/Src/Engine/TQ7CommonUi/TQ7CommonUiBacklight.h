// The screen backlight rule of the common UI. Modes (setting "BacklightOn"):
// 0 never, 1 while guiding a car route, 2 while guiding a route of the other
// vehicle kind, 3 while guiding or simulating, 7 always; 4, 5 and 6 as never.
// Reasons: 0 start-up, 1 listener set, 2 the setting changed, 3 an operation
// started or failed, 4 an operation stopped a while ago, 5 entering the
// background, 6 entering the foreground.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7CommonUi {

enum class BacklightCall { None, On, Off };

extern const char kBacklightOnLog[];   // "~~~CTQ7CommonUiSettings Switch backlight ON"
extern const char kBacklightOffLog[];  // "~~~CTQ7CommonUiSettings Switch backlight OFF"

// The guidance state: -1 when neither navigating nor simulating, else 1 for a
// route planned for a car and 0 for the other kind. Reason 3 takes the car
// flag whatever the state; reason 4 answers -1.
int32 BacklightGuidanceState(int32 reason, bool guidingOrSimulating, bool carRoute);
// What the host is told: modes outside 0-3 and 7 (negatives included) use the
// stored mode. Wanted and the reason not 5 or 7: on; not wanted at start-up:
// nothing; otherwise off.
BacklightCall DecideBacklight(int32 reason, int32 mode, int32 storedMode, int32 guidanceState);

}  // namespace tq7CommonUi
