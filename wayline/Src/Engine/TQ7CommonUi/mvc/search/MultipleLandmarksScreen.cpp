// The notifications' ShowMultipleLandmarks opens the multiple-landmarks list,
// whose taps show the place's details (kept apart: the stores' and the
// search's list templates do not meet in one file).
#include "Engine/TQ7CommonUi/TQ7CommonUiNotifications.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationDetails.h"

namespace mvc {

void ShowMultipleLandmarksScreen(const tq7Api::IList<tq7Api::ILandmark>* landmarks);

void ShowPlaceDetails(const tq7Api::ILandmark* place) {
  LocationDetailsController::showLocationDetails(place, true, nullptr, 0);
}

void RegisterMultipleLandmarksScreen() {
  CTQ7CommonUiNotifications::SetMultipleLandmarksScreen(&ShowMultipleLandmarksScreen);
}

}  // namespace mvc
