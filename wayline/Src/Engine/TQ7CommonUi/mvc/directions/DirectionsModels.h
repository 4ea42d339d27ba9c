// The directions screen's list of shortcuts under its two fields: history,
// home, work, the car (on foot only), favourites, contacts, alerts,
// address, points of interest, coordinates and the current location, each
// row with the action id the screen dispatches on.
#pragma once
#include "Engine/TQ7CommonUi/mvc/search/SearchModel.h"

namespace tq7Api {
class ITQ7CommonUiLandmarkStore;
}

namespace mvc {

class DirectionsSearchModel : public SearchModel {
 public:
  enum : int32 { kHome = 7, kWork = 8, kCar = 9, kCurrentLocation = 10 };
  // The stores are not owned (null: not stored).
  DirectionsSearchModel(tq7Api::ITQ7CommonUiLandmarkStore* home, tq7Api::ITQ7CommonUiLandmarkStore* work,
                        tq7Api::ITQ7CommonUiLandmarkStore* car, bool alerts);
  // The first entry of the store, or null.
  const tq7Api::ILandmark* getHomeLocation() const;
  const tq7Api::ILandmark* getWorkLocation() const;
  const tq7Api::ILandmark* getCarLocation() const;
  // A new mode; changed is set when the car row comes or goes.
  void setWalkingMode(bool walking, bool& changed);
  bool isWalkingMode() const { return m_walking; }
  // The shortcut rows.
  void update() override;
  using SearchModel::update;

 protected:
  ~DirectionsSearchModel() override {}

 private:
  tq7Api::ITQ7CommonUiLandmarkStore* m_home;
  tq7Api::ITQ7CommonUiLandmarkStore* m_work;
  tq7Api::ITQ7CommonUiLandmarkStore* m_car;
  bool m_alerts;
  bool m_walking = false;
};

}  // namespace mvc
