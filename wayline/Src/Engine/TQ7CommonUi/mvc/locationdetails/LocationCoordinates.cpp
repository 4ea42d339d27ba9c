// The coordinates' place shown as every other place (on its own: the
// search's list templates and the landmark stores' do not meet in one file).
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationCoordinates.h"
#include "Platform/Startup/StaticData.h"

namespace mvc {

tq7CommonUi::CTQ7CommonUiSearch* ControllerMainSearch() {
  CNavInstructionsRenderer* controller =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  tq7CommonUi::CTQ7CommonUiOwnedServices* owned = tq7CommonUi::CTQ7CommonUiOwnedServices::Of(controller);
  return owned ? owned->GetSearch() : nullptr;
}

tq7Api::ILandmark* MakeCoordinatesPlace(double latitude, double longitude) {
  // The screen controller's search names the place.
  tq7CommonUi::CTQ7CommonUiSearch* search = ControllerMainSearch();
  tq7Api::CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  tq7Api::ILandmark* place = nullptr;
  if (!search || !manager || manager->Produce(place) != 0 || !place) return nullptr;
  if (search->MakeCoordinatesLandmark(latitude, longitude, *place)) return place;
  ReleaseCoordinatesPlace(place);
  return nullptr;
}

void ReleaseCoordinatesPlace(tq7Api::ILandmark* place) {
  tq7Api::CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  if (manager && place) manager->Release(place);
}

}  // namespace mvc
