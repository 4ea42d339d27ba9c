/*
 * Two stateless functions: one turns a reason and the route state into a guidance number, the
 * other weighs such a number against the mode to pick the host call.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiBacklight.h"

namespace tq7CommonUi {

const char kBacklightOnLog[] = "~~~CTQ7CommonUiSettings Switch backlight ON";
const char kBacklightOffLog[] = "~~~CTQ7CommonUiSettings Switch backlight OFF";

namespace {
bool Explicit(int32 mode) { return (mode >= 0 && mode <= 3) || mode == 7; }
}  // namespace

int32 BacklightGuidanceState(int32 reason, bool guidingOrSimulating, bool carRoute) {
  if (reason == 4) return -1;
  if (reason == 3 || guidingOrSimulating) return carRoute ? 1 : 0;
  return -1;
}

BacklightCall DecideBacklight(int32 reason, int32 mode, int32 storedMode, int32 g) {
  const int32 effective = Explicit(mode) ? mode : storedMode;
  // Mode 3 with g 0 wants light, yet reason 5 still ends in Off; mode 4 with stored mode 6 matches
  // no term.
  const bool wanted = effective == 7 || (effective == 3 && g >= 0) || (effective == 1 && g == 1) ||
                      (effective == 2 && g == 0);
  if (wanted && reason != 5 && reason != 7) return BacklightCall::On;
  if (!wanted && reason == 0) return BacklightCall::None;
  return BacklightCall::Off;
}

}  // namespace tq7CommonUi
