// The route information screen: one button row of three tabs (summary,
// instructions, traffic) over the route the common UI's navigation control
// holds. The summary rows are a better-route offer, the route's title (from
// where to where, with distance and time) and its warnings; the
// instructions and the traffic events are the lists of their own models,
// shown through one collection list. Taps show an instruction or a traffic
// event on the map, accept the better route or show the whole route. The
// screen follows the navigation control's route description.
#pragma once
#include <vector>

#include "Engine/TQ7CommonUi/RouteDescriptionListener.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericModelImpl.h"

// The better route's offer: the minutes it saves.
class BetterRouteItem : public ModelItem {
 public:
  enum { kAction = 3, kStyle = 2, kUnderAMinuteText = 701, kMinutesText = 702 };
  BetterRouteItem();
  uint32* getContentImage(tq7Api::IBitmap&) override { return nullptr; }
};

// From where to where, with the route's distance and time.
class RouteTitleItem : public ModelItem {
 public:
  enum { kAction = 4, kStyle = 1, kIcon = 22058, kTitleText = 112 };
  RouteTitleItem();
  bool hasRichText() override { return true; }
  int32 getContentImageId() override { return kIcon; }
  uint32* getContentImage(tq7Api::IBitmap& bitmap) override { return drawIconById(bitmap, kIcon); }
};

// A warning of the route: kind 1 a ferry, 2 a flagged road, 3 several
// countries.
class RouteWarningInfoItem : public ModelItem {
 public:
  enum { kAction = 5, kStyle = 5 };
  explicit RouteWarningInfoItem(int32 kind);
  bool hasRichText() override { return true; }
  int32 getContentImageId() override { return m_icon; }
  uint32* getContentImage(tq7Api::IBitmap& bitmap) override { return drawIconById(bitmap, m_icon); }
  int32 getKind() const { return m_kind; }

 private:
  int32 m_kind;
  int32 m_icon = -1;
};

class RouteInfoModel : public CollectionListModel {
 public:
  // The instructions and traffic events models made and initialised, the
  // collection of both and the three tabs; null when a model fails.
  static RouteInfoModel* create();
  bool fill(bool attach, bool reloadSources) override;
  // A row that changed: the controller hears of the row that shows it.
  void onItemChanged(ModelItem* item) override;

 protected:
  ~RouteInfoModel() override;

 private:
  explicit RouteInfoModel(std::vector<GenericModelImpl*>* collection) : CollectionListModel(collection), m_models(collection) {}
  void addSummaryRow(ModelItem* row);
  void deleteWarnings();
  ModelItem* m_title = nullptr;
  ModelItem* m_warnings[3] = {nullptr, nullptr, nullptr};
  ModelItem* m_betterRoute = nullptr;
  std::vector<GenericModelImpl*>* m_models;
};

namespace mvc {

class RouteInfoController : public GenericControllerImpl, public tq7Api::ITQ7RouteDescriptionListener {
 public:
  // Screen ids of the launcher: 10 summary, 11 instructions, 12 traffic
  // (13 gives a fourth tab that selects nothing).
  enum { kSummaryScreen = 10, kInstructionsScreen = 11, kTrafficScreen = 12, kLastScreen = 13 };
  // Setting 51, the map's angle, turned to 90 degrees for the whole route.
  static constexpr int32 kAngleSettingName = 51;  // "3DAngle"
  enum { kWholeRouteAngle = 90 };
  // The screen opened on the tab of the screen id, anchored at (x, y) of
  // the map (-1, -1: not opened from the map); null when it cannot open.
  static RouteInfoController* create(int32 screenId, int32 x = -1, int32 y = -1);

  void didTapItem(int32 chapter, int32 item) override;
  void onPushButton(int32 row, int32 index) override;
  int32 getChapterItemSize(int32) override { return 1; }
  void closeView(bool animated) override;
  void notifyCloseView() override;
  // The point the screen is anchored at: below the on-map route box when
  // the renderer draws one, else the point it was opened at; (-1, -1)
  // without one.
  void getViewExtraValue(int32& x, int32& y);

  // tq7Api::ITQ7RouteDescriptionListener
  void descriptionUpdating() override;
  void descriptionUpdated() override;
  void descriptionRemoved() override;

 protected:
  RouteInfoController(int32 x, int32 y);
  ~RouteInfoController() override;

 private:
  bool initialize(int32 screenId);
  void leaveDescriptionListeners();
  void setTabsEnabled(bool enabled);
  RouteInfoModel* model() const { return static_cast<RouteInfoModel*>(m_model); }
  int32 m_anchorX, m_anchorY;
  bool m_listening = false;
};

}  // namespace mvc
