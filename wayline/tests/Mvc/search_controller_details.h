// The details page's "search around" through the details' services over the
// running screen controller.
#pragma once
#include <LandmarkApi.h>

namespace search_controller_test {
void OpenSearchAroundFromDetails(const tq7Api::ILandmark& place);
}
