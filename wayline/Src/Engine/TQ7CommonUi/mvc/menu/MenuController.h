// The main menu (feature 8) and the shortcuts menu (feature 9): one chapter
// of entries with a text, an icon, an enabled flag and the menu id whose
// action a tap runs. Both open as the background view. The shortcuts rows
// follow the navigation state and are built again on every refresh; the
// live shortcuts controller names itself as IMenuRefresh::Live().
#pragma once
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/dialog/GenericDialog.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuRefresh.h"

namespace mvc {

// The screen ids the menus open through the controller launcher, and the
// launcher's makers of the screens of this library, with the map view's
// delegate handed to the top-level controller (safe to call again).
enum MenuScreen {
  kShowOnMapScreen = 7,
  kHelpScreen = 6,
  kMenuScreen3 = 3,
  kMainMenuScreen = 2,
  kRouteDescriptionScreen = 10,
  kRouteInstructionsScreen = 11,
  kRouteTrafficScreen = 12,
  kRouteLastScreen = 13,
  kPOIsScreen = 18,
  kTrafficInformationScreen = 21,
  kRoadblockScreen = 22,
  kGridScreen = 25,
  kDirectionsScreen = 16,
  kSearchAlongRouteScreen = 20,
};
void RegisterMenuScreens();
// The favourites and alerts lists of the directions' shortcut rows.
void RegisterDirectionsShortcutScreens();

class MenuModel : public GenericModelImpl {
 public:
  class MenuModelItem : public SimpleModelItem {
   public:
    MenuModelItem(const tq7Api::IString* text, int32 iconId, bool enabled, int32 menuId)
        : SimpleModelItem(text, iconId), m_menuId(menuId) {
      setEnabled(enabled);
    }
    int32 getMenuId() const { return m_menuId; }

   private:
    int32 m_menuId;
  };
  enum { kTitle = 668 };

  MenuModel();
  bool initialize() override;
  bool isBackgroundView() override { return true; }
  bool isEnabled(int32 chapter, int32 item) override;
  bool hasStatusImage(int32) override { return false; }
  bool acceptsExtrasType(tq7Api::TExtrasType) override { return false; }
  // The menu id of a shown row; -1 outside.
  int32 menuIdAt(int32 chapter, int32 item);

 protected:
  void append(int32 textId, int32 iconId, bool enabled, int32 menuId);
};

class ShortcutsMenuModel : public MenuModel {
 public:
  enum { kTitle = 183 };
  ShortcutsMenuModel();
  bool initialize() override;
};

class MenuControllerImpl : public GenericControllerImpl, public IMenuRefresh {
 public:
  // The main menu, initialised; null when its model cannot be made.
  static MenuControllerImpl* create();
  int32 getStyleType() override { return 1; }
  void didTapItem(int32 chapter, int32 item) override;
  // Rebuilds the rows and tells the view.
  void refresh() override;
  int32 GetState() override { return isDestroyPending() ? 1 : 0; }
  // The menu action of a menu id (also used by screens that list one).
  void runMenuAction(int32 menuId);
  // Features 8 (main menu) and 9 (shortcuts) make their own models.
  bool init(mvc::FeatureID featureId) override;
  // The simulation-speed form this menu opened last (null before; not
  // owned: the form is a screen of its own).
  Displayable* getSimulationSpeedForm() const { return m_simulationSpeedForm; }

 protected:
  MenuControllerImpl();

 private:
  // Menu id 15: the simulation speed while a simulation can take it.
  void openSimulationSpeedForm(bool simulationReady);
  Displayable* m_simulationSpeedForm = nullptr;
};

class ShortcutsControllerImpl : public MenuControllerImpl {
 public:
  // The live shortcuts menu when there is one not being destroyed, else a
  // new one, initialised; null when that fails.
  static ShortcutsControllerImpl* create();
  // The live shortcuts menu; none once the UI that made it was shut down
  // (it no longer names itself the menu to refresh).
  static ShortcutsControllerImpl* live() { return s_live && IMenuRefresh::Live() == s_live ? s_live : nullptr; }
  int32 getStyleType() override { return 0; }

 private:
  ShortcutsControllerImpl();
  ~ShortcutsControllerImpl() override;
  static ShortcutsControllerImpl* s_live;
  static int32 s_count;
};

// "Not possible now": a message with one button that closes it.
class ShortcutsErrorDialog : public GenericDialogImpl {
 public:
  enum { kMessage = 115, kButton = 178 };
  static void open();
  void didPushButton(int32) override { closeView(true); }

 private:
  ShortcutsErrorDialog();
};

}  // namespace mvc
