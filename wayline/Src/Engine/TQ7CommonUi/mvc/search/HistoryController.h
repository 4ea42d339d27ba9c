// The history (screen 19): the recent places of the top-level controller's
// History store and the saved trips of the navigation control, newest first,
// narrowed by a filter menu to kinds of places or to the trips. A tap shows
// a place on the map or starts the trip; a trip can be edited; a row's place
// or trip can be deleted.
#pragma once
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/list/SortMenu.h"

namespace mvc {

class HistoryModelItem : public SimpleModelItem {
 public:
  enum { kPlace = 0, kTrip = 1 };
  enum { kEditLabel = 84, kDeleteLabel = 135, kAlertIcon = 6060, kAlertOffIcon = 6061 };
  enum { kFlaggedTripIcon = 22105, kTripIcon = 22039 };
  // A recent place (copied) at its store index.
  HistoryModelItem(const tq7Api::ILandmark& place, int32 index);
  // A saved trip by its index (read when first shown).
  explicit HistoryModelItem(int32 tripIndex);
  ~HistoryModelItem() override;

  tq7Api::IString* getSimpleText() override;
  uint32* getContentImage(tq7Api::IBitmap& bitmap) override;
  tq7Api::IString* getSortText() override { return getSimpleText(); }
  // A place on the map, or the trip loaded and started.
  void handleTap() const;
  // The place leaves the store or the trip is deleted; whether it went.
  bool deleteData() const;
  bool isTrip() const { return m_kind != kPlace; }
  int32 getIndex() const { return m_index; }
  // The place's time stamp, or the trip's file time.
  int64 getTime() const;
  const tq7Api::ILandmark* getLandmark() const { return m_landmark; }

 private:
  void load();
  int32 m_kind;
  tq7Api::ILandmark* m_landmark = nullptr;
  int32 m_index;
  bool m_loaded = false;
};

class HistoryModel : public GenericModelImpl {
 public:
  enum { kTitle = 41, kMaxTrips = 50 };
  // 0 all, 1 favourite-like places, 2 other places, 3 alerts, 4 points of
  // interest, 5 trips only.
  explicit HistoryModel(int32 filter);
  bool initialize() override;
  void reload() override;
  bool allowSimpleTextWrapping(int32) override { return true; }
  int32 getItemActionsCount(int32 chapter, int32 item) override;
  bool deleteItem(int32 chapter, int32 item) override;
  void setFilterKind(int32 filter) { m_filter = filter; }
  int32 getFilterKind() const { return m_filter; }
  // Whether a place of that icon is listed under the filter.
  static bool PassesFilter(int32 filter, int32 iconId);
  // The history order: the later time first.
  static bool Later(ModelItem* a, ModelItem* b);

 private:
  int32 m_filter;
};

class HistoryController : public GenericControllerImpl {
 public:
  enum { kScreen = 19, kFilterButtonChapter = 1, kOrigin = 4 };

  class SortMenuModel : public SortMenuModelImpl {
   public:
    enum { kTitle = 20, kFilters = 6 };
    SortMenuModel();
    bool initialize() override;
  };

  // The open history, or a new one showing the filter (null when it cannot
  // be made).
  static HistoryController* open(int32 filter);
  static HistoryController* getInstance();
  // The open history's rows read again (with reload) and shown again.
  static void refreshActive(bool reload);
  ~HistoryController() override;

  void didTapItem(int32 chapter, int32 item) override;
  void didChooseAction(int32 chapter, int32 item, int32 action) override;
  void onPushButton(int32 chapter, int32 button) override;
  bool onHardwareButtonPressed(int32 button) override;
  void childDestroyed(mvc::Displayable* child) override;
  void openSortMenu() override;
  void onSortMenuItemChosen(int32 chapter, int32 item, SortMenuModelImpl* menu) override;
  void onSortMenuClosed() override { m_filterMenu = nullptr; }

  int32 getCurrentFilter() const { return m_currentFilter; }
  SortMenuControllerImpl* getFilterMenu() const { return m_filterMenu; }
  HistoryModel* model() const { return static_cast<HistoryModel*>(m_model); }

 private:
  explicit HistoryController(int32 filter);
  HistoryModelItem* rowAt(int32 chapter, int32 item) const;

  int32 m_filterButtonChapter = kFilterButtonChapter;
  int32 m_currentFilter;
  SortMenuControllerImpl* m_filterMenu = nullptr;
};

// Registers screen 19 with the controller launcher.
void RegisterHistoryScreen();

}  // namespace mvc
