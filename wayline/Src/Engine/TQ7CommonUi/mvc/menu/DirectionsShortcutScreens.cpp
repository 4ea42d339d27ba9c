// The favourites and alerts lists opened from the directions' shortcut rows
// (on their own: the alerts' views and the directions' screen views do not
// meet in one file).
#include "Engine/TQ7CommonUi/mvc/alerts/AlertsModel.h"
#include "Engine/TQ7CommonUi/mvc/directions/DirectionsShortcuts.h"
#include "Engine/TQ7CommonUi/mvc/search/FavouritesModel.h"

namespace mvc {

void RegisterDirectionsShortcutScreens() {
  SetDirectionsShortcutOpener(1, [] { new FavouritesController(nullptr, false, nullptr); });
  SetDirectionsShortcutOpener(3, [] { new AlertsViewController(); });
}

}  // namespace mvc
