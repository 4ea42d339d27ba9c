// The details' side of the search screen tests, on its own: the details'
// headers and the search's list templates do not meet in one file.
#include "search_controller_details.h"

#include "Engine/TQ7CommonUi/mvc/locationdetails/ControllerDetailsServices.h"

namespace search_controller_test {

void OpenSearchAroundFromDetails(const tq7Api::ILandmark& place) {
  mvc::ControllerDetailsServices services;
  static_cast<mvc::LocationDetailsServices&>(services).OpenSearchAround(place);
}

}  // namespace search_controller_test
