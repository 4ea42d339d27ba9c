/*
 * Passes a chosen result on to the location details screen, with the caller's origin number
 * unchanged.
 */
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationDetails.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchResultsController.h"

namespace mvc {

void ShowResultOnMap(const tq7Api::ILandmark* place, int32 origin) {
  LocationDetailsController::showLocationDetails(place, true, nullptr, origin);
}

}  // namespace mvc
