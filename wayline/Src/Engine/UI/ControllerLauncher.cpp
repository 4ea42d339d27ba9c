#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"

namespace mvc {

int32 ControllerLauncher::CreateController(int32 screenId) {
  if (ScreenMaker maker = GetScreenMaker(screenId)) return maker(screenId);
  // Any other screen is the list screen of that feature (the main menu is
  // feature 8), made when the feature has one.
  OpenFeature(screenId);
  return 0;
}

}  // namespace mvc
