// The screens of the directions' shortcut rows that the directions' library
// cannot make itself (1 the favourites, 3 the alerts): the library that
// makes them sets an opener for each (null forgets one).
#pragma once
#include "Platform/TQ7Types.h"

namespace mvc {

typedef void (*DirectionsShortcutOpener)();
void SetDirectionsShortcutOpener(int32 action, DirectionsShortcutOpener opener);

}  // namespace mvc
