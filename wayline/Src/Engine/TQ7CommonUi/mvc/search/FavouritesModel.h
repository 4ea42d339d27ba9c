// The favourites screen: the Home and Work places (a placeholder row while
// one is not set), the parked car's place while one is stored, then the
// favourite places, each row referring back to its entry in the top-level
// controller's stores. Typing filters by the words of the titles.
#pragma once
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStoreHost.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/list/SortMenu.h"

class CJSRLandmark;

namespace mvc {

class FavouritesModel : public GenericModelImpl {
 public:
  enum { kHomeText = 718, kWorkText = 719, kNotSetText = 722, kCarText = 729, kTitleText = 39, kFilterHint = 21,
         kEditLabel = 84, kDeleteLabel = 135 };
  enum { kHome = 0, kWork = 1, kCar = 2 };

  class FavouritesModelItem : public ModelItem {
   public:
    // A row of a stored place (with the edit and delete actions when
    // asked), or a placeholder of two texts without actions.
    FavouritesModelItem(const tq7Api::ILandmark* landmark, const TStoredLandmark& place, bool actions);
    FavouritesModelItem(const tq7PWString& text, const tq7PWString& detailed);
    int32 getActionsCount() override { return int32(m_actions.size()); }
    int32 getAction(int32 index) override;
    tq7Api::IString* getActionLabel(int32 index) override;
    tq7Api::IString* getSortText() override { return &m_simpleText; }

   private:
    std::vector<int32> m_actions;
    std::vector<tq7ApiImpl::TStringImpl> m_labels;
  };

  explicit FavouritesModel(bool actions);
  bool initialize() override;
  bool hasDetailedText(int32) override { return true; }
  bool hasSimpleStatusText(int32) override { return true; }
  bool hasDetailedStatusText(int32) override { return true; }
  bool supportsFiltering() override { return true; }
  bool hasContentImage(int32) override { return false; }
  tq7Api::IString* getFilterHint() override;
  int32 getItemActionsCount(int32 chapter, int32 item) override;

  // The virtual index a row shows (0 Home, 1 Work, 2 Car while one is
  // stored, then the favourites after the offset); -1 outside the rows.
  int32 virtualIndexAt(int32 row) const;
  // The place a row shows, copied into out; false for a placeholder or a
  // row outside the list.
  bool landmarkAt(int32 row, TStoredLandmark& out) const;
  // The store's own landmark of a row, with its address and texts (null for
  // a placeholder row or a missing entry).
  const tq7Api::ILandmark* storedLandmarkAt(int32 row) const;
  void rebuildAll();
  void filterRows(const tq7PWString& filter);
  void rebuildFromRowMap();
  // Deletes the entry of the row from its store, then rebuilds.
  void deleteRow(int32 row);
  // Rebuilds as the list shows now (full or filtered).
  void refresh();
  // The store entry as a landmark (name and position).
  static void ToLandmark(const TStoredLandmark& place, CJSRLandmark& out);
  bool isFullMode() const { return m_fullMode; }
  int32 offset() const;

 private:
  tq7CommonUi::CTQ7CommonUiLandmarkStore* storeOf(int32 virtualIndex, int32& index) const;
  ModelItem* rowFor(int32 virtualIndex) const;
  tq7CommonUi::CTQ7CommonUiLandmarkStore* m_favourites = nullptr;
  tq7CommonUi::CTQ7CommonUiLandmarkStore* m_home = nullptr;
  tq7CommonUi::CTQ7CommonUiLandmarkStore* m_work = nullptr;
  tq7CommonUi::CTQ7CommonUiLandmarkStore* m_car = nullptr;
  tq7PWString m_filterText;
  std::vector<int32> m_rowMap;
  bool m_fullMode = true;
  bool m_actions;
};

// Setting 63 ("SortFavouritesType"): 0 name, description, distance
// ascending; 1 newest first; 2 distance, name, time ascending. False when
// the settings cannot be read.
bool GetFavouritesSortType(int32& out);
// Writes the setting and puts the favourites store into that order.
void SetFavouritesSortType(int32 type);
// The favourites store put into the order of a sort type (the places keep
// no description or time: those keys keep the order they meet).
void SortFavourites(tq7CommonUi::CTQ7CommonUiLandmarkStore& store, int32 type);

class FavouritesController : public GenericControllerImpl {
 public:
  // The screens of the launcher that search a new Home or Work address; the
  // origin code of the favourites on the details; the sort button's row.
  enum { kHomeSearchScreen = 26, kWorkSearchScreen = 27, kOrigin = 5, kSortButtonChapter = 1 };

  // The three orders of setting 63 under title 20, the stored one checked.
  class SortMenuModel : public SortMenuModelImpl {
   public:
    enum { kTitle = 20, kFirstText = 734, kOrders = 3 };
    SortMenuModel();
    bool initialize() override;
    int32 getSelectedIndex() const { return m_selectedIndex; }

   private:
    int32 m_selectedIndex = 0;
  };

  // In selection mode a tapped place is written into *result (a new
  // landmark the caller owns) and the screen closes.
  FavouritesController(mvc::Displayable* parent, bool selectionMode, tq7Api::ILandmark** result);
  ~FavouritesController() override;
  static FavouritesController* getInstance();

  void didTapItem(int32 chapter, int32 item) override;
  void didChooseAction(int32 chapter, int32 item, int32 actionId) override;
  void didChangeFilterValue(const tq7Api::IString& text) override;
  void didUpdateAllItems() override;
  void notifyCloseView() override;
  void childDestroyed(mvc::Displayable* child) override;
  void onPushKeyboardSubmitButton() override;
  void onPushButton(int32 chapter, int32 button) override;
  bool onHardwareButtonPressed(int32 button) override;
  void openSortMenu() override;
  void onSortMenuItemChosen(int32 chapter, int32 item, SortMenuModelImpl* menu) override;
  void onSortMenuClosed() override { m_sortMenu = nullptr; }
  SortMenuControllerImpl* getSortMenu() const { return m_sortMenu; }
  void refresh();

 private:
  // A place shown on the map (or handed to the open directions screen).
  void showPlace(const TStoredLandmark& place);
  SortMenuControllerImpl* m_sortMenu = nullptr;
  FavouritesModel* model() const { return static_cast<FavouritesModel*>(m_model); }
  bool m_selectionMode;
  tq7Api::ILandmark** m_result;
};

}  // namespace mvc
