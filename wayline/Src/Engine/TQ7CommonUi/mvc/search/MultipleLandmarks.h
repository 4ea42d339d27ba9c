// The list of several places the application was asked to show at once:
// one row per place (each keeping its own copy), ordered by name; a tap
// shows that place on the map with its details.
#pragma once
#include <LandmarkApi.h>

#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchModel.h"

namespace mvc {

class MultipleLandmarksModel : public SearchModel {
 public:
  enum { kTitle = 40 };
  MultipleLandmarksModel() : SearchModel(false) {}
  // The search menu is never shown here.
  bool initialize() override { return false; }
  bool supportsFiltering() override { return false; }
  // The places as the rows, null entries skipped; true.
  bool fill(const tq7Api::IList<tq7Api::ILandmark>* landmarks);
};

class MultipleLandmarksController : public GenericControllerImpl {
 public:
  // The screen over the places, launched; null when no view could be made
  // (nothing stays behind then).
  static MultipleLandmarksController* create(const tq7Api::IList<tq7Api::ILandmark>* landmarks);
  void didTapItem(int32 chapter, int32 item) override;

 private:
  MultipleLandmarksController() : GenericControllerImpl(nullptr) {}
  bool setUp(const tq7Api::IList<tq7Api::ILandmark>* landmarks);
};

// What the common UI's notifications open for ShowMultipleLandmarks (set by
// RegisterMenuScreens).
void ShowMultipleLandmarksScreen(const tq7Api::IList<tq7Api::ILandmark>* landmarks);
void RegisterMultipleLandmarksScreen();

}  // namespace mvc
