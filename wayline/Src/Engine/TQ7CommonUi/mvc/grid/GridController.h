// The grid main menu (feature 25): go home, go to work, directions, search,
// the map and exit. Some entries act at once; the others act once the
// grid's view has closed, so that the next screen opens over the map.
#pragma once
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"

namespace mvc {

class GridModel : public GenericModelImpl {
 public:
  bool initialize() override;
  void reload() override;
  int32 getStyleType() override { return 4; }
  bool isGrid() override { return true; }
  bool isEnabled(int32 chapter, int32 item) override;
  bool hasStatusImage(int32) override { return false; }
  bool acceptsExtrasType(tq7Api::TExtrasType) override { return false; }
  // Whether the Home (store 1) or Work (store 2) place is stored.
  static bool isStored(int32 store);

 private:
  void fill();
};

class GridController : public GenericControllerImpl {
 public:
  enum { kScreenId = 25, kHomeSearchScreen = 26, kWorkSearchScreen = 27, kDirectionsScreen = 16, kSearchScreen = 14 };
  // A new grid, launched; null when its model cannot be made.
  static GridController* create();
  void didTapItem(int32 chapter, int32 item) override;
  void notifyCloseView() override;
  bool onHardwareButtonPressed(int32) override { return true; }
  int32 getPendingEntry() const { return m_pendingEntry; }
  bool isEntryDone() const { return m_entryDone; }

  // The entry actions (also the intents' commands).
  static void goHome();
  static void goToWork();
  static void openDirections();
  static void openSearch();
  static void showMap();
  static void exitApplication();
  // Whether route calculation, guidance or simulation ran when the search
  // was last opened from here.
  static bool searchOpenedBusy() { return s_searchBusy; }

 private:
  GridController();
  static void runEntry(int32 entry);
  static void goTo(int32 store, int32 feature, int32 searchScreen);
  int32 m_pendingEntry = -1;
  bool m_entryDone = false;
  static bool s_searchBusy;
};

}  // namespace mvc
