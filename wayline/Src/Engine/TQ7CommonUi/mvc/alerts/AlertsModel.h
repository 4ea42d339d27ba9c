// The alerts list: one row per alert of the Alerts store (its titles, its
// distance from the current position, its icon or the switched-off icon
// 6061), edit and delete actions, typing keeps the alerts whose title
// contains the text anywhere, and a sort menu of three orders (the UI
// setting "SortAlertsType").
#pragma once
#include <memory>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/alerts/AlertController.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/list/SortMenu.h"

namespace tq7CommonUi {
class CTQ7CommonUiLandmarkStore;
}

namespace mvc {

class AlertsModel : public GenericModelImpl {
 public:
  enum { kTitleText = 750, kFilterHint = 21, kEditLabel = 84, kDeleteLabel = 135, kOffIcon = 6061 };

  class AlertsModelItem : public ModelItem {
   public:
    explicit AlertsModelItem(const tq7Api::ILandmark& alert);
    int32 getContentImageId() override { return m_icon; }
    int32 getActionsCount() override { return 2; }
    int32 getAction(int32 index) override { return index == 0 || index == 1 ? index : 5; }
    tq7Api::IString* getActionLabel(int32 index) override;

   private:
    int32 m_icon;
    tq7ApiImpl::TStringImpl m_labels[2];
  };

  AlertsModel();
  bool initialize() override;
  bool hasDetailedText(int32) override { return true; }
  bool hasSimpleStatusText(int32) override { return true; }
  bool hasDetailedStatusText(int32) override { return true; }
  bool hasContentImage(int32) override { return true; }
  bool supportsFiltering() override { return true; }
  tq7Api::IString* getFilterHint() override;
  int32 getItemActionsCount(int32 chapter, int32 item) override;

  // The Alerts store's index of a row; -1 outside the rows.
  int32 storeIndexAt(int32 row) const;
  void rebuildAll();
  void filterRows(const tq7PWString& filter);
  // Deletes the row's place and alert (its watched area removed), then rebuilds.
  void deleteRow(int32 row);
  void refresh();
  bool isFullMode() const { return m_fullMode; }

 private:
  tq7PWString m_filterText;
  tq7ApiImpl::TStringImpl m_hint;
  std::vector<int32> m_rowMap;
  bool m_fullMode = true;
};

class AlertsViewController : public GenericControllerImpl {
 public:
  // The origin code of the alerts list on the location details; the button
  // row of the sort button.
  enum { kAlertsOrigin = 7, kSortButtonChapter = 1 };

  // Name, description, distance ascending (0); newest first (1); distance,
  // name, time ascending (2). The checked row is the setting's value.
  class SortMenuModel : public SortMenuModelImpl {
   public:
    enum { kTitle = 20, kFirstText = 734, kOrders = 3 };
    explicit SortMenuModel(int32 selected);
    bool initialize() override;
    int32 getSelectedIndex() const { return m_selectedIndex; }

   private:
    int32 m_selectedIndex;
  };

  AlertsViewController();
  ~AlertsViewController() override;
  static AlertsViewController* getInstance();

  // Button 0 of the button row opens the sort menu; the hardware menu key
  // (1) opens it, the back key (0) closes an open one.
  void onPushButton(int32 chapter, int32 button) override;
  bool onHardwareButtonPressed(int32 button) override;
  void openSortMenu() override;
  void onSortMenuItemChosen(int32 chapter, int32 item, SortMenuModelImpl* menu) override;
  void onSortMenuClosed() override { m_sortMenu = nullptr; }
  SortMenuControllerImpl* getSortMenu() const { return m_sortMenu; }

  void didTapItem(int32 chapter, int32 item) override;
  void didChooseAction(int32 chapter, int32 item, int32 actionId) override;
  void didChangeFilterValue(const tq7Api::IString& text) override;
  void didUpdateAllItems() override;
  void childDestroyed(mvc::Displayable* child) override;
  void refresh();
  // The editor opened from a row while it lives (until its view closes, the
  // next one opens or the list goes).
  AlertController* GetEditor() const;
  AlertsModel* model() const { return static_cast<AlertsModel*>(m_model); }

 private:
  void DropEditor();
  AlertController* m_editor = nullptr;
  SortMenuControllerImpl* m_sortMenu = nullptr;
};

// Refreshes the alerts list while one exists.
void RefreshAlertsList();

// Setting 64 ("SortAlertsType"), 0 when it cannot be read; writing it gives
// the Alerts store that order's keys.
int32 GetAlertsSortType();
void SetAlertsSortType(int32 type);
// The store's keys of the sort order (0 to 2; others change nothing).
void ApplyAlertsSortOrder(tq7CommonUi::CTQ7CommonUiLandmarkStore& store, int32 type);

}  // namespace mvc
