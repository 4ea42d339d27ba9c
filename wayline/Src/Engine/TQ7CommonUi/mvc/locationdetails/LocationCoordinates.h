// The place of a pair of coordinates, named by the screen controller's
// search (its coordinates and hemisphere words); null without a search or
// for coordinates out of range. Released through ReleaseCoordinatesPlace.
#pragma once
#include <LandmarkApi.h>

namespace tq7CommonUi {
class CTQ7CommonUiSearch;
}

namespace mvc {
// The screen controller's search (its owned services'), or null.
tq7CommonUi::CTQ7CommonUiSearch* ControllerMainSearch();
tq7Api::ILandmark* MakeCoordinatesPlace(double latitude, double longitude);
void ReleaseCoordinatesPlace(tq7Api::ILandmark* place);
}  // namespace mvc
