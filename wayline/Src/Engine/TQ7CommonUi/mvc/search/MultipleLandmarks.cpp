/*
 * Builds and launches a list screen over a set of landmarks. The create method makes the
 * controller, setUp fills the model and launches, and a failed launch takes the controller down
 * again. A tap then goes from the row to its landmark and on to the details.
 */
#include "Engine/TQ7CommonUi/mvc/search/MultipleLandmarks.h"

#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/LandmarkModelItem.h"

namespace mvc {

// The place on the map with its details (beside the notifications' hook).
void ShowPlaceDetails(const tq7Api::ILandmark* place);

bool MultipleLandmarksModel::fill(const tq7Api::IList<tq7Api::ILandmark>* landmarks) {
  setTitle(GetLocalizedString(kTitle).GetString());
  // The results mode with one empty chapter.
  update(static_cast<const tq7Api::ILandmarkList*>(nullptr));
  // A null list adds no rows and still counts as success, so the screen opens empty.
  for (int32 i = 0; landmarks && i < landmarks->Count(); ++i) {
    const tq7Api::ILandmark* place = landmarks->GetAt(i);
    if (!place) continue;
    if (LandmarkModelItem* row = LandmarkModelItem::create(*place)) addItem(0, row);
  }
  // After sorting, a row's index no longer matches the caller's list, which is why didTapItem
  // reads the place from the row itself.
  sortItems(0, nullptr);
  return true;
}

MultipleLandmarksController* MultipleLandmarksController::create(const tq7Api::IList<tq7Api::ILandmark>* landmarks) {
  auto* controller = new MultipleLandmarksController();
  if (!controller->setUp(landmarks)) {
    controller->destroyNow();
    return nullptr;
  }
  return controller;
}

bool MultipleLandmarksController::setUp(const tq7Api::IList<tq7Api::ILandmark>* landmarks) {
  auto* model = new MultipleLandmarksModel();
  model->fill(landmarks);
  setModel(model);
  ControllerLauncher::Instance().Launch(this);
  // The launch is what gives the controller its view, so m_view can only be tested here.
  if (!m_view) return false;
  m_view->setDelegate(this);
  return true;
}

void MultipleLandmarksController::didTapItem(int32 chapter, int32 item) {
  auto* row = m_model ? dynamic_cast<LandmarkModelItem*>(m_model->getItem(chapter, item)) : nullptr;
  if (row && row->getLandmark()) ShowPlaceDetails(row->getLandmark());
}

}  // namespace mvc

namespace mvc {
void ShowMultipleLandmarksScreen(const tq7Api::IList<tq7Api::ILandmark>* landmarks) {
  MultipleLandmarksController::create(landmarks);
}
}  // namespace mvc
