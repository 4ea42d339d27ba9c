#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"

namespace mvc {

int32 ControllerLauncher::CreateController(int32 screenId) {
  if (ScreenMaker maker = GetScreenMaker(screenId)) return maker(screenId);
  return 0;
}

}  // namespace mvc
