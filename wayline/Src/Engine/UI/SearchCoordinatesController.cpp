/*
 * Creates the coordinate search form and routes screen ids to their makers. CreateController picks
 * the maker, Create hands a heap object to the launcher, and display passes the form view's result
 * back through SetLaunchResult.
 */
#include "Engine/UI/SearchCoordinatesController.h"

namespace mvc {

SearchCoordinatesController::SearchCoordinatesController()
    : m_groups{{"E.g. 24.42505, 24d25.500', N24d25'30''", kLatitudeText, kRowKind},
               {"E.g. 122.64457, 122d38.666', E122d38'40''", kLongitudeText, kRowKind}} {}

int32 SearchCoordinatesController::Create() {
  ControllerLauncher& launcher = ControllerLauncher::Instance();
  // listed among the active views from here on, which decide its end
  SearchCoordinatesController* controller = new SearchCoordinatesController();
  return controller ? launcher.Launch(controller) : 0;
}

void SearchCoordinatesController::display() {
  ControllerLauncher& launcher = ControllerLauncher::Instance();
  IFormViewFactory* factory = launcher.GetFormViewFactory();
  launcher.SetLaunchResult(factory ? factory->CreateFormView(*this) : 0);
}

// A maker found for the id takes precedence, even for kSearchCoordinates, and its result stands
// even when it is 0.
int32 ControllerLauncher::CreateController(int32 screenId) {
  if (ScreenMaker maker = GetScreenMaker(screenId)) return maker(screenId);
  return screenId == kSearchCoordinates ? SearchCoordinatesController::Create() : 0;
}

}  // namespace mvc
