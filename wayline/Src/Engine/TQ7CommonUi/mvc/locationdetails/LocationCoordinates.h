// The details' search side: the screen controller's search, the place of a
// pair of coordinates it names, and the details' own search of the places
// around a place (on their own: the search's list templates and the
// landmark stores' do not meet in one file).
#pragma once
#include <LandmarkApi.h>

#include "Platform/TQ7Types.h"

namespace tq7CommonUi {
class CTQ7CommonUiSearch;
}

namespace mvc {
// The search screen around a place that the details' "search around" opens
// (set by the search screen; null: none).
typedef void (*SearchAroundOpener)(const tq7Api::ILandmark& place);
void SetSearchAroundOpener(SearchAroundOpener opener);
// The screen controller's search (its owned services'), or null.
tq7CommonUi::CTQ7CommonUiSearch* ControllerMainSearch();
// The place of a pair of coordinates (its coordinates and hemisphere
// words); null without a search or for coordinates out of range. Released
// through ReleaseCoordinatesPlace.
tq7Api::ILandmark* MakeCoordinatesPlace(double latitude, double longitude);
void ReleaseCoordinatesPlace(tq7Api::ILandmark* place);

// A search of its own made from the controller's search; while one of its
// searches runs a progress dialog (text 128) shows; its results go to the
// handler, an error is logged. Null without the controller's search.
class DetailsOwnSearch;
typedef void (*DetailsResultsHandler)(tq7CommonUi::CTQ7CommonUiSearch& results);
DetailsOwnSearch* MakeDetailsOwnSearch(DetailsResultsHandler handler);
// Cancelled, its dialog closed, given back to the controller's search.
void ReleaseDetailsOwnSearch(DetailsOwnSearch* search);
// Every place of interest around the centre; false when it did not start.
bool SearchPlacesAround(DetailsOwnSearch& search, const tq7Api::ILandmark& centre);
bool IsProgressShown(const DetailsOwnSearch& search);
// The places found around the centre.
int32 AroundResultCount(tq7CommonUi::CTQ7CommonUiSearch& results);
}  // namespace mvc
