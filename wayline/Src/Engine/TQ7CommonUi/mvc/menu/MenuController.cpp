/*
 * Fills the main menu and the shortcuts menu with rows, runs the action behind a tapped row, and
 * registers the makers through which the launcher opens screens. A tap goes from didTapItem()
 * through menuIdAt() to runMenuAction(), so both menus share one switch keyed by menu id, not by
 * row position. The shortcuts rows are worked out from the navigation state when the model is
 * initialised, and the actions read that state again when they run. An action that changes what a
 * row shows writes the new state first and refreshes the live shortcuts menu afterwards.
 */
#include "Engine/TQ7CommonUi/mvc/menu/MenuController.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Platform/Startup/StaticData.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/alerts/ControllerAlertsHost.h"
#include "Engine/TQ7CommonUi/mvc/alerts/LocationAlerts.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertsHost.h"
#include "Engine/TQ7CommonUi/mvc/directions/Directions.h"
#include "Engine/TQ7CommonUi/mvc/grid/GridController.h"
#include "Engine/TQ7CommonUi/mvc/list/ShowMenu.h"
#include "Engine/TQ7CommonUi/mvc/maps/model/MapsModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationDetailsForm.h"
#include "Engine/TQ7CommonUi/mvc/menu/HelpController.h"
#include "Engine/TQ7CommonUi/mvc/overlays/OverlaysControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/routedescription/RouteInfoController.h"
#include "Engine/TQ7CommonUi/mvc/search/AddressSearch.h"
#include "Engine/TQ7CommonUi/mvc/search/FavouritesModel.h"
#include "Engine/TQ7CommonUi/mvc/search/HistoryController.h"
#include "Engine/TQ7CommonUi/mvc/search/HomeAndWork.h"
#include "Engine/TQ7CommonUi/mvc/search/MultipleLandmarks.h"
#include "Engine/TQ7CommonUi/mvc/search/POIsController.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchController.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchCoordinates.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchBar.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/Toolbars.h"
#include "Engine/TQ7CommonUi/mvc/traffic/RoadblockController.h"
#include "Engine/TQ7CommonUi/mvc/traffic/TrafficInformationController.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/TQ7CommonUi/mvc/settings/OptionScreens.h"
#include "Engine/TQ7CommonUi/mvc/settings/SettingItem.h"
#include "Engine/TQ7CommonUi/mvc/settings/SettingsScreen.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace mvc {

namespace {

// Settings 30 and 49 by their names in the settings file.
const int32 kAugmentedReality = 30;  // "AugmentedReality"
const int32 kNightColors = 49;  // "NightColors"
// The texts that share the application: its subject and its message.
const int32 kShareSubject = 715, kShareMessage = 716;

// HasInstance() is asked first, so callers get null while there is no renderer and have to test
// for it.
CNavInstructionsRenderer* Renderer() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

// The cast gives null for a null renderer and for a navigation that is not the concrete class.
// Callers need that class for StopCurrent() and GetSimulationService(), which they reach through
// this pointer.
tq7Api::CTQ7CommonUiNavigation* Control(CNavInstructionsRenderer* r) {
  return r ? dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(r->GetNavigation()) : nullptr;
}

bool UsablePosition() {
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  return scene && scene->GetNavigationSys().HasUsablePosition();
}

// Whether the navigation holds a route it can work with.
bool AcceptsCurrentRoute(tq7Api::ITQ7CommonUiNavigation* navigation) {
  // Only the answer 1 counts as a route. The local route is there to receive the result and is
  // dropped on return.
  if (!navigation) return false;
  tq7ApiImpl::CRouteImpl route;
  return navigation->GetCurrentRoute(&route) == 1;
}

// The view mode of the main map: the night-colours setting it follows (0
// day, 1 night; -1 when unread).
int32 ViewMode(CNavInstructionsRenderer* r) {
  CTQ7CommonUiSettings* s = r ? r->GetSettings() : nullptr;
  int32 mode = -1;
  if (!s || !s->GetInt(kNightColors, mode)) return -1;
  return mode;
}

void BackToMap() {
  if (GenericViewFactory* factory = GetViewFactory()) factory->popToMap();
}

// A menu already waiting to be destroyed is skipped, as there is no point in rebuilding its rows.
void RefreshShortcuts() {
  ShortcutsControllerImpl* live = ShortcutsControllerImpl::live();
  if (live && !live->isDestroyPending()) live->refresh();
}

// Registers before every opening, so a menu action works even if nothing else has called
// RegisterMenuScreens() yet.
int32 OpenScreen(int32 screenId) {
  RegisterMenuScreens();
  return ControllerLauncher::Instance().CreateController(screenId);
}

// These makers report 1 for a screen that was made and 0 for none, so a null controller becomes 0.
int32 MakeRoadblock(int32) { return RoadblockController::create() ? 1 : 0; }
int32 MakeTrafficInformation(int32) { return TrafficInformationController::create() ? 1 : 0; }
int32 MakeHelp(int32) { return HelpController::create() ? 1 : 0; }
// One maker serves the four route screens, ids 10 to 13. It has to pass the id on, since that is
// the only thing that differs between the calls.
int32 MakeRouteDescription(int32 id) { return RouteInfoController::create(id) ? 1 : 0; }
int32 MakeGrid(int32) { return GridController::create() ? 1 : 0; }
// The points of interest around the current position.
int32 MakePOIs(int32) { return POIsController::show(nullptr, false) ? 1 : 0; }
int32 MakeSearchAlongRoute(int32) { return SearchAlongRouteController::create() ? 1 : 0; }
int32 MakeCoordinatesSearch(int32) { return SearchCoordinatesController::Create(); }
// The online overlays' controller exists once the engine has a map list.
void MakeOverlaysController() { OverlaysControllerImpl::Instance(); }
// Registered for two ids: the flag is true for kHomeScreen and false for kWorkScreen.
int32 MakeHomeOrWorkSearch(int32 id) {
  new SearchHomeAndWorkController(nullptr, id == SearchHomeAndWorkController::kHomeScreen);
  return 1;
}
int32 MakeDirections(int32) {
  CNavInstructionsRenderer* r = Renderer();
  return DirectionsController::open(nullptr, r ? r->GetNavigation() : nullptr) ? 1 : 0;
}

}  // namespace

static GenericControllerImpl* MakeMainMenu() { return MenuControllerImpl::create(); }
static GenericControllerImpl* MakeShortcuts() { return ShortcutsControllerImpl::create(); }
static GenericControllerImpl* MakeShow() { return ShowController::create(); }
static int32 MakeMainMenuScreen(int32) { return MenuControllerImpl::create() ? 1 : 0; }
static void OpenFeature(int32 featureId) { GenericControllerImpl::createForFeature(featureId); }

// The open screens of a store the cloud changed: the favourites for the
// places (and the directions' shortcuts for Home and Work), the alerts, the
// history; the contacts have none.
static void RefreshStoreScreens(int32 store) {
  switch (store) {
    case CNavInstructionsRenderer::kStoreFavourites:
    case CNavInstructionsRenderer::kStoreHome:
    case CNavInstructionsRenderer::kStoreWork:
    case CNavInstructionsRenderer::kStoreCar:
      // A list already waiting to be destroyed is not refreshed.
      if (FavouritesController* f = FavouritesController::getInstance())
        if (!f->isDestroyPending()) f->refresh();
      if (store == CNavInstructionsRenderer::kStoreHome || store == CNavInstructionsRenderer::kStoreWork)
        DirectionsController::refreshShortcuts();
      break;
    case CNavInstructionsRenderer::kStoreAlerts:
      RefreshAlertsList();
      break;
    case CNavInstructionsRenderer::kStoreHistory:
      HistoryController::refreshActive(true);
      break;
    default:
      break;
  }
}

// The map screen's search bar as the tool bars open it: a bar in map
// browsing or navigation mode, the open bar closed, and its key answer.
static void ShowMapSearchBar(bool navigation) { SearchBarImpl::create(navigation); }
static void HideMapSearchBar() { SearchBarImpl::closeActive(); }
static bool MapSearchBarKey(int32 button) { return SearchBarImpl::forwardHardwareButton(button); }

// Runs again with every OpenScreen(), so whatever is added here must bear being repeated. The
// setters qualify because they hand the same function to the same id each time.
void RegisterMenuScreens() {
  SetSearchBarOpener(SearchBarOpener{&ShowMapSearchBar, &HideMapSearchBar, &MapSearchBarKey});
  GenericControllerImpl::setFeatureMaker(8, &MakeMainMenu);
  GenericControllerImpl::setFeatureMaker(9, &MakeShortcuts);
  GenericControllerImpl::setFeatureMaker(ShowController::kFeature, &MakeShow);
  RegisterLocationDetailsListScreen();
  // The directions' favourites and alerts rows open these lists.
  RegisterDirectionsShortcutScreens();
  ControllerLauncher& launcher = ControllerLauncher::Instance();
  launcher.SetScreenMaker(kRoadblockScreen, &MakeRoadblock);
  launcher.SetScreenMaker(kTrafficInformationScreen, &MakeTrafficInformation);
  launcher.SetScreenMaker(kHelpScreen, &MakeHelp);
  launcher.SetFeatureOpener(&OpenFeature);
  CNavInstructionsRenderer::SetStoreScreensRefresh(&RefreshStoreScreens);
  CNavInstructionsRenderer::SetMapListHook(&MakeOverlaysController);
  // The main menu can be reached in two ways, as feature 8 above and as a screen id here; both end
  // in MenuControllerImpl::create().
  launcher.SetScreenMaker(kMainMenuScreen, &MakeMainMenuScreen);
  launcher.SetScreenMaker(kRouteDescriptionScreen, &MakeRouteDescription);
  launcher.SetScreenMaker(kRouteInstructionsScreen, &MakeRouteDescription);
  launcher.SetScreenMaker(kRouteTrafficScreen, &MakeRouteDescription);
  launcher.SetScreenMaker(kRouteLastScreen, &MakeRouteDescription);
  launcher.SetScreenMaker(kPOIsScreen, &MakePOIs);
  launcher.SetScreenMaker(kGridScreen, &MakeGrid);
  launcher.SetScreenMaker(kDirectionsScreen, &MakeDirections);
  launcher.SetScreenMaker(kSearchAlongRouteScreen, &MakeSearchAlongRoute);
  launcher.SetScreenMaker(SearchHomeAndWorkController::kHomeScreen, &MakeHomeOrWorkSearch);
  launcher.SetScreenMaker(SearchHomeAndWorkController::kWorkScreen, &MakeHomeOrWorkSearch);
  RegisterMapViewDelegate();
  launcher.SetScreenMaker(SearchCoordinatesController::kScreen, &MakeCoordinatesSearch);
  RegisterMultipleLandmarksScreen();
  RegisterAddressSearchScreen();
  RegisterHistoryScreen();
  SearchController::registerScreen();
  // The alerts talk to the top-level controller unless a host was installed;
  // the location details save and edit alerts through the alerts screens.
  UseControllerAlertsHost();
  UseLocationAlerts();
}

// ---- models ----

MenuModel::MenuModel() { setTitle(GetLocalizedString(kTitle).GetString()); }

// Adds a row to chapter 0, which initialize() must have created first. The menu id travels with
// the row and decides which action a tap runs.
void MenuModel::append(int32 textId, int32 iconId, bool enabled, int32 menuId) {
  const tq7PWString text = GetLocalizedString(textId);
  tq7ApiImpl::TStringImpl t;
  t.Assign(text.GetString(), int32(text.GetLength()));
  addItem(0, new MenuModelItem(&t, iconId, enabled, menuId), -1);
}

bool MenuModel::initialize() {
  // The constructor sets this title as well; reading it again lets a refresh pick up the text that
  // GetLocalizedString() gives now.
  setTitle(GetLocalizedString(kTitle).GetString());
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~initialize main menu model");
  // refresh() calls initialize() on a model that is already filled; without this the main menu
  // would grow from 8 rows to 16.
  clear();
  addChapter(u"", -1);
  // Each pair is a text id and an icon id, and its index becomes the menu id: {33, 22042} stands
  // at index 4, and id 4 opens the help screen. Moving a pair therefore changes the action its row
  // runs, unless the switch in runMenuAction() is changed with it.
  static const int32 rows[8][2] = {{30, 22075}, {26, 22035}, {666, 22091}, {32, 22074},
                                   {33, 22042}, {714, 22164}, {713, 22166}, {451, 22165}};
  for (int32 id = 0; id < 8; ++id) append(rows[id][0], rows[id][1], true, id);
  return true;
}

// A missing row, or one that is not a MenuModelItem, counts as disabled.
bool MenuModel::isEnabled(int32 chapter, int32 item) {
  MenuModelItem* row = dynamic_cast<MenuModelItem*>(getItem(chapter, item));
  return row && row->isEnabled();
}

// The id is read from the row because position and id differ in the shortcuts menu: its row 2
// carries id 13.
int32 MenuModel::menuIdAt(int32 chapter, int32 item) {
  MenuModelItem* row = dynamic_cast<MenuModelItem*>(getItem(chapter, item));
  return row ? row->getMenuId() : -1;
}

// The base constructor has already set title 668. Inside this class kTitle means 183, which
// replaces it.
ShortcutsMenuModel::ShortcutsMenuModel() { setTitle(GetLocalizedString(kTitle).GetString()); }

// Does not call MenuModel::initialize(), which would add the eight main menu rows.
bool ShortcutsMenuModel::initialize() {
  setTitle(GetLocalizedString(kTitle).GetString());
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~initialize shortcuts menu model");
  clear();
  addChapter(u"", -1);
  CNavInstructionsRenderer* r = Renderer();
  TQ7_ASSERT_TEXT(r, "m_commonUI");
  tq7Api::ITQ7CommonUiNavigation* navigation = r ? r->GetNavigation() : nullptr;
  TQ7_ASSERT_TEXT(navigation, "navigation");
  ::CTQ7NavLayoutMgr* layout = r ? r->GetNavLayout() : nullptr;
  TQ7_ASSERT_TEXT(layout, "navLayout");
  // Without a navigation these three flags and hasRoute are all false: the rows with ids 8, 9, 13,
  // 14 and 16 are then disabled, while those for mute and night colours stay enabled.
  const bool routing = navigation && navigation->IsRouting(false);
  const bool simulating = navigation && navigation->IsSimulating(false);
  const bool guiding = navigation && navigation->IsNavigating(false);
  const bool active = guiding || simulating, busy = active || routing;
  const bool hasRoute = AcceptsCurrentRoute(navigation);
  const bool usable = UsablePosition();

  // Routing takes precedence over guiding in the choice of text: 664 while routing, 27 while only
  // guiding, and 802 otherwise, which includes a simulation without guidance.
  append(routing ? 664 : guiding ? 27 : 802, 22090, busy, 8);
  append(21, 22059, hasRoute, 9);
  // This row is open during routing too, while the next one needs guidance or a simulation as well
  // as a usable position. With a route held and only routing under way, id 13 is enabled and id 14
  // is not.
  append(659, 22082, (active || routing) && hasRoute, 13);
  append(692, 22167, usable && hasRoute && active, 14);
  const bool muted = r && r->IsMuted();
  // Text and icon are picked by the same flag, so the refresh after menu id 11 swaps both
  // together.
  append(muted ? 184 : 185, muted ? 22073 : 22072, true, 11);
  CTQ7CommonUiSettings* settings = r ? r->GetSettings() : nullptr;
  bool ar = false;
  // This row is left out, not disabled, unless the setting is on and guidance runs. The rows
  // behind it then move up: id 10 is at index 6 with this row and at index 5 without it.
  if (settings && settings->GetBool(kAugmentedReality, ar) && ar && guiding) {
    CTQ7CommonUiAugRealController* controller = CTQ7CommonUiAugRealController::GetInstance();
    const int32 icon = controller ? controller->GetARToggleIconId() : -1;
    // The text follows the icon: 22067 gives 660, 22069 gives 662, and any other icon gives 661,
    // including the -1 used when there is no controller.
    append(icon == 22067 ? 660 : icon == 22069 ? 662 : 661, icon, usable && !(layout && layout->IsARToggleBlocked()),
           12);
  }
  // A mode that could not be read is -1 and is shown like day, with text 190.
  const bool night = ViewMode(r) == 1;
  append(night ? 189 : 190, night ? 22070 : 22071, true, 10);
  append(23, 22057, hasRoute, 16);
  return true;
}

// ---- controllers ----

MenuControllerImpl::MenuControllerImpl() : GenericControllerImpl(nullptr) {
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~create menu controller");
}

MenuControllerImpl* MenuControllerImpl::create() {
  MenuControllerImpl* controller = new MenuControllerImpl();
  // The constructor makes no model, so the controller is of use only once init() has succeeded.
  if (!controller->init(8)) {
    controller->destroyNow();
    return nullptr;
  }
  return controller;
}

bool MenuControllerImpl::init(mvc::FeatureID featureId) {
  if (featureId != 8 && featureId != 9) return GenericControllerImpl::init(featureId);
  // The two menus differ here only by their model. The model constructors set just the title; the
  // rows come from initialize().
  return initWithModel(featureId, featureId == 9 ? static_cast<GenericModelImpl*>(new ShortcutsMenuModel())
                                                 : new MenuModel());
}

// The rows are rebuilt before the view is told, so that it reads the new ones. The call is
// virtual, so the shortcuts model works out its rows from the present navigation state. Without a
// view only the model changes.
void MenuControllerImpl::refresh() {
  if (!m_model) return;
  m_model->initialize();
  if (m_view) m_view->didUpdateAllItems();
}

void MenuControllerImpl::didTapItem(int32 chapter, int32 item) {
  MenuModel* model = dynamic_cast<MenuModel*>(m_model);
  // A row that yields no id gives -1, and the tap ends here with nothing but a log line.
  const int32 id = model ? model->menuIdAt(chapter, item) : -1;
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~menu item = %d", id);
  if (id >= 0) runMenuAction(id);
}

void MenuControllerImpl::runMenuAction(int32 id) {
  CNavInstructionsRenderer* r = Renderer();
  TQ7_ASSERT_TEXT(r, "m_commonUI");
  tq7Api::ITQ7CommonUiNavigation* navigation = r ? r->GetNavigation() : nullptr;
  TQ7_ASSERT_TEXT(navigation, "navigation");
  // Ids above 16 stop here; a negative id passes and reaches the default branch, which only logs
  // it. From here on r is not null, but navigation still can be.
  if (id > 16 || !r) return;
  // The state is read again because the rows may have been built earlier, under another one.
  // Actions 12, 13, 14 and 16 open the error dialog when the state they need does not hold.
  const bool routing = navigation && navigation->IsRouting(false);
  const bool simulating = navigation && navigation->IsSimulating(false);
  const bool guiding = navigation && navigation->IsNavigating(false);
  const bool busy = routing || simulating || guiding;
  switch (id) {
    case 0:
      OpenScreen(kShowOnMapScreen);
      break;
    case 1:
      // The maps screen: the installed maps and, once the shop is usable,
      // its catalogue's maps to download.
      MapsViewController::instance();
      break;
    case 2:
      OpenScreen(kMenuScreen3);
      break;
    case 3:
      SettingsControllerImpl::open();
      break;
    case 4:
      OpenScreen(kHelpScreen);
      break;
    case 7:
      if (GenericViewFactory* factory = GetViewFactory()) factory->createUnmanagedView(0, nullptr);
      break;
    case 8:
      // Only a busy navigation is stopped; the return to the map follows in either case.
      if (busy) {
        if (tq7Api::CTQ7CommonUiNavigation* control = Control(r)) control->StopCurrent(false);
      }
      BackToMap();
      break;
    case 10: {
      const int32 mode = ViewMode(r);
      // Mode 0 becomes 1 and mode 1 becomes 0; no other value is flipped.
      const int32 next = mode == 0 ? 1 : mode == 1 ? 0 : mode;
      if (CTQ7CommonUiSettings* s = r->GetSettings()) s->SetInt(kNightColors, next);
      BackToMap();
      // Must follow the write above: the rebuilt row reads the setting again to choose between
      // texts 189 and 190.
      RefreshShortcuts();
      break;
    }
    case 11:
      r->SetMute(!r->IsMuted());
      BackToMap();
      RefreshShortcuts();
      break;
    case 12: {
      // The mode is switched only during guidance, and only if the controller reports the toggle
      // as available.
      if (guiding) {
        CTQ7CommonUiAugRealController* ar = CTQ7CommonUiAugRealController::GetInstance();
        if (ar && ar->IsARToggleAvailable()) ar->ToggleARMode();
      }
      BackToMap();
      RefreshShortcuts();
      // The dialog is opened last, so that the return to the map does not run with the dialog
      // already open. The other error paths keep the same order.
      if (!guiding) ShortcutsErrorDialog::open();
      break;
    }
    case 13:
      // Only a held route matters here; the next action asks for guidance or a simulation instead.
      if (AcceptsCurrentRoute(navigation)) {
        OpenScreen(kTrafficInformationScreen);
      } else {
        BackToMap();
        ShortcutsErrorDialog::open();
      }
      break;
    case 14:
      if (guiding || simulating) {
        OpenScreen(kRoadblockScreen);
      } else {
        BackToMap();
        ShortcutsErrorDialog::open();
      }
      break;
    // Ids 5 and 6 are passed to the host application through its listener. With no listener set,
    // the tap has no effect.
    case 5:
      if (tq7Api::ITQ7CommonUIListener* host = r->GetUiListener()) host->RateThisApp();
      break;
    case 6:
      if (tq7Api::ITQ7CommonUIListener* host = r->GetUiListener()) {
        const tq7PWString subject = GetLocalizedString(kShareSubject), message = GetLocalizedString(kShareMessage);
        host->ShareThisApp(tq7ApiImpl::TStringImpl(subject.GetString()), tq7ApiImpl::TStringImpl(message.GetString()));
      }
      break;
    case 9:
      SearchController::open(nullptr, true);
      break;
    // Neither menu model above adds a row with id 15, so this action is reached by calling
    // runMenuAction() directly.
    case 15: {
      tq7Api::CTQ7CommonUiNavigation* control = Control(r);
      tq7Api::ISimulationService* simulation = control ? control->GetSimulationService() : nullptr;
      // Either source is enough: the navigation reports a simulation, or the simulation service
      // says that one is active.
      openSimulationSpeedForm(simulating || (simulation && simulation->IsSimulationActive()));
      break;
    }
    case 16:
      if (busy) {
        OpenScreen(kRouteDescriptionScreen);
      } else {
        BackToMap();
        ShortcutsErrorDialog::open();
      }
      break;
    default:
      TQ7_LOG(TQ7_LOG_DEBUG, "~~~menu action %d not available", id);
      break;
  }
}

void MenuControllerImpl::openSimulationSpeedForm(bool simulationReady) {
  if (!simulationReady) {
    BackToMap();
    ShortcutsErrorDialog::open();
    return;
  }
  CValue value;
  // Reads the current speed before the form exists, because the constructor and setValue() both
  // take it. The form is given the same setting function.
  SimulationSpeedSetting(settings_keys::kSimulationSpeed, value, kSettingRead);
  EditOptionFormController* form =
      new EditOptionFormController(settings_keys::kSimulationSpeed, &SimulationSpeedSetting, tq7ApiImpl::TStringImpl(), value);
  form->setValue(0, 0, value);
  // The qualified name selects the setTitle() of GenericFormModelImpl and bypasses virtual
  // dispatch.
  form->GenericFormModelImpl::setTitle(u"Simulation speed");
  form->keyboardType = 2;
  ShortcutsControllerImpl* live = ShortcutsControllerImpl::live();
  // The form gets the shortcuts menu as its parent only while that menu is alive and not about to
  // be destroyed; otherwise no parent is set here.
  if (live && !live->isDestroyPending()) form->setParent(live);
  m_simulationSpeedForm = form;
  ControllerLauncher::Instance().Launch(form);
}

// The shortcuts menu constructed last. Read it through live(), which also checks that the menu is
// still the one named for refreshing.
ShortcutsControllerImpl* ShortcutsControllerImpl::s_live = nullptr;
// Counts the constructed menus. There can be two for a while, when create() makes a new one beside
// one waiting to be destroyed.
int32 ShortcutsControllerImpl::s_count = 0;

// The menu makes itself known before init() has given it a model, which is one reason why
// refresh() has to accept a null m_model.
ShortcutsControllerImpl::ShortcutsControllerImpl() {
  ++s_count;
  s_live = this;
  IMenuRefresh::Live() = this;
}

ShortcutsControllerImpl::~ShortcutsControllerImpl() {
  // An old menu must not wipe out its successor: with two alive, destroying the older one takes
  // the count from 2 to 1 and s_live is not this, so both statics stay as they are.
  if (--s_count <= 0 || s_live == this) {
    s_live = nullptr;
    // Cleared only while it still names this menu, since another one may have taken the place.
    if (IMenuRefresh::Live() == this) IMenuRefresh::Live() = nullptr;
  }
}

ShortcutsControllerImpl* ShortcutsControllerImpl::create() {
  // Keeps a single usable menu: a second request returns the existing one. A menu waiting to be
  // destroyed, or one that live() no longer reports, is passed over and a new one is made.
  if (live() && !s_live->isDestroyPending()) return s_live;
  ShortcutsControllerImpl* controller = new ShortcutsControllerImpl();
  if (!controller->init(9)) {
    controller->destroyNow();
    return nullptr;
  }
  return controller;
}

// ---- error dialog ----

ShortcutsErrorDialog::ShortcutsErrorDialog() {
  setMessage(GetLocalizedString(kMessage).GetString());
  addButton(GetLocalizedString(kButton).GetString());
}

// The constructor is private, so the dialog is shown through this call alone. Each call launches a
// new dialog, which closes itself when its button is pushed.
void ShortcutsErrorDialog::open() { ControllerLauncher::Instance().Launch(new ShortcutsErrorDialog()); }

}  // namespace mvc
