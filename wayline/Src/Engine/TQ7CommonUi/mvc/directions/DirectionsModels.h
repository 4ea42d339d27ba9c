// The directions screen's list under its two fields: the shortcuts
// (history, home, work, the car (on foot only), favourites, contacts,
// alerts, address, points of interest, coordinates and the current
// location, each row with the action id the screen dispatches on) or the
// free-text results of the focused field, and the two flags the screen's
// buttons read (route enabled, walking).
#pragma once
#include "Engine/TQ7CommonUi/mvc/search/SearchModel.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchResultsController.h"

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

// The results of the directions search: the results screen's model.
class DirectionsResultsModel : public SearchResultsModel {
 public:
  DirectionsResultsModel() {}

 protected:
  ~DirectionsResultsModel() override {}
};

class DirectionsModel : public GenericModelImpl {
 public:
  enum : int32 { kTitleText = 22 };
  // The model over the screen's search (not owned) and the Home, Work and
  // Car stores; null when a part cannot be made or initialised.
  static DirectionsModel* create(tq7CommonUi::CTQ7CommonUiSearch* search, tq7Api::ITQ7CommonUiLandmarkStore* home,
                                 tq7Api::ITQ7CommonUiLandmarkStore* work, tq7Api::ITQ7CommonUiLandmarkStore* car,
                                 bool alerts);

  DirectionsSearchModel* getShortcutsModel() const { return m_shortcuts; }
  DirectionsResultsModel* getResultsModel() const { return m_results; }
  bool isShortcutsMode() const { return m_mode == 0; }
  bool isResultsMode() const { return m_mode == 1; }
  void showShortcuts() { m_mode = 0; }
  void showResults() { m_mode = 1; }
  // A new results list filled from the search.
  bool recreateResults();
  tq7CommonUi::CTQ7CommonUiSearch* getSearch() const { return m_search; }
  bool isRouteEnabled() const { return m_routeEnabled; }
  void setRouteEnabled(bool on) { m_routeEnabled = on; }
  bool isWalking() const { return m_walking; }
  void setWalking(bool on) { m_walking = on; }

  void release() override;
  bool initialize() override { return false; }
  bool acceptsExtrasType(tq7Api::TExtrasType) override { return false; }

  // The list read from the sub-model shown.
  int32 getChaptersCount() override { return shown()->getChaptersCount(); }
  int32 getItemsCount(int32 ch) override { return shown()->getItemsCount(ch); }
  tq7Api::IString* getChapterTitle(int32 ch) override { return shown()->getChapterTitle(ch); }
  tq7Api::IString* getSimpleText(int32 ch, int32 it) override { return shown()->getSimpleText(ch, it); }
  bool allowSimpleTextWrapping(int32 ch) override { return shown()->allowSimpleTextWrapping(ch); }
  tq7Api::IString* getDetailedText(int32 ch, int32 it) override { return shown()->getDetailedText(ch, it); }
  bool allowDetailedTextWrapping(int32 ch) override { return shown()->allowDetailedTextWrapping(ch); }
  tq7Api::IString* getSimpleStatusText(int32 ch, int32 it) override { return shown()->getSimpleStatusText(ch, it); }
  tq7Api::IString* getDetailedStatusText(int32 ch, int32 it) override {
    return shown()->getDetailedStatusText(ch, it);
  }
  bool hasRichText(int32 ch, int32 it) override { return shown()->hasRichText(ch, it); }
  uint32* getContentImage(int32 ch, int32 it, int32 w, int32 h) override {
    return shown()->getContentImage(ch, it, w, h);
  }
  float getContentImageAspectRatio(int32 ch) override { return shown()->getContentImageAspectRatio(ch); }
  uint32* getStatusImage(int32 ch, int32 it, int32 w, int32 h) override { return shown()->getStatusImage(ch, it, w, h); }
  bool itemHasProgress(int32 ch, int32 it) override { return shown()->itemHasProgress(ch, it); }
  float getProgressValue(int32 ch, int32 it) override { return shown()->getProgressValue(ch, it); }
  bool isChecked(int32 ch, int32 it) override { return shown()->isChecked(ch, it); }
  void setChecked(int32 ch, int32 it) override { shown()->setChecked(ch, it); }
  bool getItemExtraFlag(int32 ch, int32 it) override { return shown()->getItemExtraFlag(ch, it); }
  int32 getItemStyle(int32 ch, int32 it) override { return shown()->getItemStyle(ch, it); }
  // The simple and detailed texts follow the sub-model's status texts.
  bool hasSimpleText(int32 ch) override { return shown()->hasSimpleStatusText(ch); }
  bool hasDetailedText(int32 ch) override { return shown()->hasDetailedStatusText(ch); }

 protected:
  DirectionsModel() {}
  ~DirectionsModel() override;

 private:
  GenericModelImpl* shown() const;
  bool m_routeEnabled = false;
  bool m_walking = false;
  DirectionsSearchModel* m_shortcuts = nullptr;
  DirectionsResultsModel* m_results = nullptr;
  int32 m_mode = 0;
  tq7CommonUi::CTQ7CommonUiSearch* m_search = nullptr;
};

}  // namespace mvc
