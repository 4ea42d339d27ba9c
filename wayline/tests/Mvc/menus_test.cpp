// The main and shortcuts menus, the roadblock screen and the traffic
// information setting on the engine started through the common UI with the
// written Andorra map: the common UI's navigation control calculates the
// route from Andorra la Vella up the valley and simulates it; the screens
// are read and tapped through the recording views the way the Java list
// does, and their closes are played as the Java side reports them.
#include <gtest/gtest.h>

#include <CommonSettings.h>
#include <ServicesManager.h>

#include <set>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/mvc/grid/GridController.h"
#include "Engine/TQ7CommonUi/mvc/maps/model/MapsModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/ApplicationController.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuController.h"
#include "Engine/TQ7CommonUi/mvc/search/POIsController.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchBar.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchController.h"
#include "Engine/TQ7CommonUi/mvc/settings/OptionScreens.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/traffic/RoadblockController.h"
#include "Engine/TQ7CommonUi/mvc/traffic/TrafficInformationController.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Platform/System.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "support/common_ui_host.h"
#include "support/host_ui_listener.h"
#include "support/generated_icons.h"
#include "support/navigation_questions_recorder.h"
#include "support/roadblock_links.h"
#include "support/search_views.h"
#include "support/ui_views.h"
#include "support/wwm_writer.h"
#include "settings_views.h"

namespace {

using tq7Api::CTQ7CommonUiNavigation;
using tq7ApiImpl::TStringImpl;
using wayline_test::ListScreensScope;
using wayline_test::RecordingListView;

// The rows of a menu as "menu id:text:enabled" and their icons.
struct MenuRow {
  int32 id, icon;
  std::string text;
  bool enabled;
};

class MenusTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    WriteUiStrings({{21, u"Search"},      {23, u"Route"},        {26, u"Maps"},         {27, u"Stop guidance"},
                    {30, u"Show on map"}, {32, u"Settings"},     {33, u"Help"},         {115, u"Not now"},
                    {178, u"OK"},         {183, u"Shortcuts"},   {184, u"Sound on"},    {185, u"Sound off"},
                    {189, u"Day view"},   {190, u"Night view"},  {238, u"m"},           {239, u"km"},
                    {241, u"mi"},         {421, u"No traffic"},  {429, u"Traffic"},     {432, u"Traffic online"},
                    {451, u"More"},       {659, u"Traffic info"}, {718, u"Home"}, {719, u"Work"}, {722, u"Set"}, {22, u"Directions"}, {121, u"Map"},
                    {36, u"Exit"}, {664, u"Stop routing"}, {666, u"Extras"},
                    {668, u"Menu"},       {692, u"Roadblock"},   {713, u"Share"},       {714, u"Rate"},
                    {715, u"A way to go"}, {716, u"It finds the way"},
                    {802, u"Stop"}});
    const wwm_test::Bytes world = wwm_test::AndorraWorld(apiimpl_test::AndorraCountry());
    for (const std::string& base : {phone, card}) wayline_test::WriteFile(base + "Data/Res/WWM.mmd", world);
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    // (The controller readies its stores at its first frame.)
    ASSERT_TRUE(CNavInstructionsRenderer::GetInstance()->InitializeStores());
    // The controller's own initialisation, which the start through the
    // common UI does not run yet: it makes the navigation layout.
    CNavInstructionsRenderer* renderer = CNavInstructionsRenderer::GetInstance();
    if (!renderer->GetNavLayout()) renderer->Initialize();
    map = apiimpl_test::WriteAndorraMap(*Manager(), true);
    ASSERT_NE(nullptr, map);
    control = dynamic_cast<CTQ7CommonUiNavigation*>(CNavInstructionsRenderer::GetInstance()->GetNavigation());
    ASSERT_NE(nullptr, control);
    Settings()->SetInt(54, 0);
    Settings()->SetBool(28, true);
    scope.reset(new ListScreensScope());
    mvc::RegisterMenuScreens();
  }
  void TearDown() override {
    CloseAll();
    if (control) control->ResetQuietly();
    if (places) Manager()->Release(places);
    places = nullptr;
    scope.reset();
    CommonUiHost::TearDown();
  }
  CTQ7CommonUiSettings* Settings() { return CNavInstructionsRenderer::GetInstance()->GetSettings(); }
  void Add(const char* name, double lat, double lon) {
    tq7Api::ILandmark* l = places->AddNew();
    ASSERT_NE(nullptr, l);
    l->SetName(TStringImpl(name));
    l->GetQualifiedCoordinates().GetCoordinates().Set(lat, lon, 0);
  }
  // The route from Andorra la Vella to Canillo calculated.
  void Route() {
    ASSERT_EQ(0, Manager()->Produce(places));
    Add("Andorra la Vella", 42.5063, 1.5218);
    Add("Canillo", 42.5343, 1.5805);
    ASSERT_EQ(1, control->SetRouteWaypoints(places, true));
    control->StartRouting(false, true);
    ASSERT_TRUE(TickFor([&] { return !control->IsRouting(false) && control->HasRoute(); }));
  }
  // The route calculated, then simulated.
  void Simulate() {
    Route();
    ASSERT_FALSE(HasFatalFailure());
    control->StartSimulation();
    ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }));
    // A few seconds along the route, so that the position is a usable one.
    timer.Tick(3000);
  }
  int32 RouteLength() {
    int32 length = 0;
    return control->GetRouteTotals(&length, nullptr, nullptr, nullptr) == 1 ? length : -1;
  }
  // The current route's length and its links as the roadblocks key them
  // (tile, link offset, direction).
  struct RouteSnapshot {
    int32 length = -1;
    std::set<uint64> links;
  };
  RouteSnapshot Snapshot() {
    RouteSnapshot s;
    tq7ApiImpl::CRouteImpl route;
    if (control->GetCurrentRoute(&route) != 1 || !route.GetNavService()) return s;
    s.length = route.GetLength();
    CRoutingEngine* engine = route.GetNavService()->GetRouteInstanceData(route.GetRouteId());
    if (!engine || engine->IsComputing()) return s;
    const CPathLinkArray& links = engine->GetPathLinkArray();
    for (uint32 i = 0; i < links.size(); ++i) s.links.insert(wayline_test::PathLinkKey(links[i]));
    return s;
  }
  static std::set<uint64> BlockedLinks(CNavigationService& nav) {
    return wayline_test::RoadblockLinkKeys(nav.GetUserRoadblocks());
  }
  CNavigationService* NavService() {
    tq7ApiImpl::CRouteImpl route;
    if (control->GetCurrentRoute(&route) != 1) return nullptr;
    return route.GetNavService();
  }
  RecordingListView* LastView() {
    RecordingListView* v = scope->factory.Last();
    if (v) v->Read();
    return v;
  }
  std::vector<MenuRow> Rows(mvc::MenuControllerImpl* c) {
    std::vector<MenuRow> out;
    mvc::MenuModel* m = dynamic_cast<mvc::MenuModel*>(c->getModel());
    if (!m) return out;
    for (int32 i = 0; i < m->getItemsCount(0); ++i) {
      auto* item = dynamic_cast<mvc::MenuModel::MenuModelItem*>(m->getItem(0, i));
      out.push_back({m->menuIdAt(0, i), item ? item->getIconId() : -2, wayline_test::UiText(m->getSimpleText(0, i)),
                     m->isEnabled(0, i)});
    }
    return out;
  }
  const MenuRow* Row(const std::vector<MenuRow>& rows, int32 id) {
    for (const MenuRow& r : rows)
      if (r.id == id) return &r;
    return nullptr;
  }
  // The index of a menu id's row.
  int32 IndexOf(mvc::MenuControllerImpl* c, int32 id) {
    const std::vector<MenuRow> rows = Rows(c);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].id == id) return int32(i);
    return -1;
  }
  // Plays the Java closes of every requested view and of the views still
  // open, then the ticks that destroy their controllers.
  void CloseAll() {
    if (!scope) return;
    scope->factory.PlayRequestedCloses();
    scope->CloseOpenViews();
    timer.Tick(5);
  }
  void PlayCloses() {
    scope->factory.PlayRequestedCloses();
    timer.Tick(5);
  }

  tq7Api::IList<tq7Api::ILandmark>* places = nullptr;
  CTQ7CommonUiNavigation* control = nullptr;
  CQTMapMgr* map = nullptr;
  std::unique_ptr<ListScreensScope> scope;
};

// The shortcuts rows follow the navigation state: idle, everything that
// needs a route is disabled and there is no augmented-reality row; in a
// simulation of the Andorra route they are enabled. A second request
// while the menu is open answers the same controller without a rebuild.
TEST_F(MenusTest, TheShortcutsRowsFollowTheNavigationState) {
  GenericControllerImpl* made = GenericControllerImpl::createForFeature(9);
  auto* c = dynamic_cast<mvc::ShortcutsControllerImpl*>(made);
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(c, mvc::IMenuRefresh::Live());
  EXPECT_EQ(0, c->getStyleType());
  EXPECT_EQ(1, c->opensInBackground());
  EXPECT_EQ(1, scope->factory.backgroundViews);
  EXPECT_EQ("Shortcuts", wayline_test::UiText(c->getTitle()));
  std::vector<MenuRow> idle = Rows(c);
  std::vector<int32> ids;
  for (const MenuRow& r : idle) ids.push_back(r.id);
  EXPECT_EQ((std::vector<int32>{8, 9, 13, 14, 11, 10, 16}), ids) << "no row 12 without guidance";
  for (int32 id : {8, 9, 13, 14, 16}) EXPECT_FALSE(Row(idle, id)->enabled) << id;
  for (int32 id : {11, 10}) EXPECT_TRUE(Row(idle, id)->enabled) << id;
  EXPECT_EQ("Stop", Row(idle, 8)->text);
  EXPECT_EQ(22090, Row(idle, 8)->icon);
  EXPECT_EQ(22167, Row(idle, 14)->icon);

  const int logged = log().Count("~~~create menu controller");
  ASSERT_EQ(1, logged);
  const int built = log().Count("~~~initialize shortcuts menu model");
  EXPECT_EQ(made, GenericControllerImpl::createForFeature(9));
  EXPECT_EQ(logged, log().Count("~~~create menu controller"));
  EXPECT_EQ(built, log().Count("~~~initialize shortcuts menu model")) << "not initialised again";

  Simulate();
  ASSERT_FALSE(HasFatalFailure());
  // The renderer refreshes the live menu through its face.
  mvc::IMenuRefresh::Live()->refresh();
  const std::vector<MenuRow> running = Rows(c);
  for (int32 id : {8, 9, 13, 14, 16}) EXPECT_TRUE(Row(running, id)->enabled) << id;
  EXPECT_EQ("Stop", Row(running, 8)->text) << "a simulation, not guidance";
  ASSERT_FALSE(scope->factory.Last()->notices.empty());
  EXPECT_EQ("all", scope->factory.Last()->notices.back()) << "the view told of the new rows";

  // Closed and destroyed: the next request makes a new one.
  scope->factory.Last()->Close();
  timer.Tick(5);
  EXPECT_EQ(nullptr, mvc::IMenuRefresh::Live());
  EXPECT_EQ(nullptr, mvc::ShortcutsControllerImpl::live());
}

// A shortcuts menu still open when the UI shuts down belongs to that UI:
// it is no longer the menu the engine refreshes, and the next UI's request
// makes a menu of its own (the engine started again in the same process
// refreshed the old one on its way out and crashed).
TEST_F(MenusTest, AMenuLeftOpenWhenTheUiShutsDownIsNeitherRefreshedNorHandedOutAgain) {
  auto* old = dynamic_cast<mvc::ShortcutsControllerImpl*>(GenericControllerImpl::createForFeature(9));
  ASSERT_NE(nullptr, old);
  ASSERT_EQ(old, mvc::ShortcutsControllerImpl::live());
  control->ResetQuietly();
  control = nullptr;
  CNavInstructionsRenderer::GetInstance()->Release(true);
  EXPECT_EQ(nullptr, mvc::IMenuRefresh::Live());
  EXPECT_EQ(nullptr, mvc::ShortcutsControllerImpl::live());
  old->destroyNow();
}

// Shortcut 11 mutes and unmutes through the renderer, going back to the
// map and rebuilding the rows each time; shortcut 10 writes the inverted
// view mode, and leaves a value other than 0 and 1 as it is.
TEST_F(MenusTest, TheMuteAndViewModeShortcutsToggleAndRebuildTheRows) {
  auto* c = dynamic_cast<mvc::ShortcutsControllerImpl*>(GenericControllerImpl::createForFeature(9));
  ASSERT_NE(nullptr, c);
  CNavInstructionsRenderer* r = CNavInstructionsRenderer::GetInstance();
  const bool muted = r->IsMuted();
  const std::string first = Row(Rows(c), 11)->text;
  EXPECT_EQ(muted ? "Sound on" : "Sound off", first);
  c->didTapItem(0, IndexOf(c, 11));
  EXPECT_NE(muted, r->IsMuted());
  EXPECT_NE(first, Row(Rows(c), 11)->text);
  EXPECT_EQ(r->IsMuted() ? 22073 : 22072, Row(Rows(c), 11)->icon);
  c->didTapItem(0, IndexOf(c, 11));
  EXPECT_EQ(muted, r->IsMuted());
  EXPECT_EQ(first, Row(Rows(c), 11)->text);
  EXPECT_EQ(2, scope->factory.popsToMap);

  struct Case {
    int32 before, after;
    const char* text;
  } cases[] = {{0, 1, "Day view"}, {1, 0, "Night view"}, {2, 2, "Night view"}};
  // (The colours are the start's map view's, which the settings act on.)
  ASSERT_TRUE(Settings()->AttachMapService(init->GetMapService()));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.before);
    ASSERT_TRUE(Settings()->SetInt(49, k.before));
    c->didTapItem(0, IndexOf(c, 10));
    int32 now = -1;
    ASSERT_TRUE(Settings()->GetInt(49, now));
    EXPECT_EQ(k.after, now);
    EXPECT_EQ(k.text, Row(Rows(c), 10)->text);
  }
}

// The main menu: eight rows with their texts and icons, all enabled, the
// list style 1 and the background view; menu id 8 stops the running
// simulation and goes back to the map.
TEST_F(MenusTest, TheMainMenuListsItsRowsAndItsStopEndsTheSimulation) {
  auto* c = dynamic_cast<mvc::MenuControllerImpl*>(GenericControllerImpl::createForFeature(8));
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(nullptr, mvc::IMenuRefresh::Live()) << "the main menu is not the live shortcuts menu";
  EXPECT_EQ(1, c->getStyleType());
  EXPECT_EQ("Menu", wayline_test::UiText(c->getTitle()));
  const std::vector<MenuRow> rows = Rows(c);
  const std::vector<std::pair<std::string, int32>> want = {
      {"Show on map", 22075}, {"Maps", 22035}, {"Extras", 22091}, {"Settings", 22074},
      {"Help", 22042},        {"Rate", 22164}, {"Share", 22166},  {"More", 22165}};
  ASSERT_EQ(want.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(int32(i), rows[i].id);
    EXPECT_EQ(want[i].first, rows[i].text) << i;
    EXPECT_EQ(want[i].second, rows[i].icon) << i;
    EXPECT_TRUE(rows[i].enabled) << i;
  }
  // Help (4) opens the help menu through the launcher.
  const size_t views = scope->factory.views.size();
  c->didTapItem(0, 4);
  EXPECT_EQ(views + 1, scope->factory.views.size());
  // Maps (1) opens the maps screen.
  ASSERT_EQ(nullptr, mvc::MapsViewController::existing());
  c->didTapItem(0, 1);
  mvc::MapsViewController* maps = mvc::MapsViewController::existing();
  ASSERT_NE(nullptr, maps);
  EXPECT_EQ(views + 2, scope->factory.views.size());
  maps->destroyNow();
  // More (7): the host's own screen.
  c->didTapItem(0, 7);
  ASSERT_EQ(1u, scope->factory.unmanaged.size());
  EXPECT_EQ(0, scope->factory.unmanaged[0].first);

  Simulate();
  ASSERT_FALSE(HasFatalFailure());
  c->runMenuAction(8);
  EXPECT_FALSE(control->GetSimulationService()->IsSimulationActive());
  EXPECT_FALSE(control->IsSimulating(false));
  EXPECT_EQ(1, scope->factory.popsToMap);
}

// Rate (5) and Share (6) reach the host, Search (9) opens the search screen,
// and the simulation speed (15) is a one-value form of setting 65 while a
// simulation runs, else the shortcuts' error.
TEST_F(MenusTest, RatingSharingSearchAndSimulationSpeedReachTheHostAndTheirScreens) {
  CNavInstructionsRenderer* r = CNavInstructionsRenderer::GetInstance();
  auto* c = dynamic_cast<mvc::MenuControllerImpl*>(GenericControllerImpl::createForFeature(8));
  ASSERT_NE(nullptr, c);
  wayline_test::HostUiListener host;
  tq7Api::ITQ7CommonUIListener* before = r->GetUiListener();
  r->SetUiListener(&host);
  c->didTapItem(0, IndexOf(c, 5));
  c->didTapItem(0, IndexOf(c, 6));
  r->SetUiListener(before);
  EXPECT_EQ((std::vector<std::string>{"rate", "share A way to go / It finds the way"}), host.appCalls);

  ASSERT_EQ(nullptr, mvc::SearchController::getInstance());
  c->runMenuAction(9);
  EXPECT_NE(nullptr, mvc::SearchController::getInstance());
  CloseAll();
  // (Closing the open screens closed the menu too: it is opened again.)
  c = dynamic_cast<mvc::MenuControllerImpl*>(GenericControllerImpl::createForFeature(8));
  ASSERT_NE(nullptr, c);

  // No simulation: back to the map, nothing to edit.
  mvc_test::SettingsScreensScope forms;
  c->runMenuAction(15);
  EXPECT_EQ(nullptr, c->getSimulationSpeedForm());
  EXPECT_TRUE(forms.factory.forms.empty());
  Simulate();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Settings()->SetInt(65, 3));
  c->runMenuAction(15);
  ASSERT_NE(nullptr, c->getSimulationSpeedForm());
  wayline_test::RecordingFormView* view = forms.factory.LastForm();
  ASSERT_NE(nullptr, view);
  EXPECT_EQ("Simulation speed", wayline_test::UiText(view->data->getTitle()));
  EXPECT_EQ("3", mvc_test::Shown(view->data->getValue(0, 0)));
  mvc::CValue faster(7);
  view->delegate->didChangeValue(0, 0, &faster);
  view->delegate->notifyButtonPressed(0);
  int32 speed = 0;
  ASSERT_TRUE(Settings()->GetInt(65, speed));
  EXPECT_EQ(7, speed);
  forms.factory.CloseAll();
  timer.Tick(5);
}

// In a simulation of the Andorra route shortcut 14 opens the roadblock
// screen; its second row ("1 km") closes it, and once the view has closed
// the navigation blocks the kilometre of the route ahead and asks the
// routing engine for a new route, which goes round what it can of the
// blocked stretch.
TEST_F(MenusTest, TheRoadblockShortcutBlocksAKilometreAheadAndTheNewRouteAvoidsIt) {
  Simulate();
  ASSERT_FALSE(HasFatalFailure());
  CNavigationService* nav = NavService();
  ASSERT_NE(nullptr, nav);
  const RouteSnapshot before = Snapshot();
  ASSERT_GT(before.length, 2000);
  auto* menu = dynamic_cast<mvc::ShortcutsControllerImpl*>(GenericControllerImpl::createForFeature(9));
  ASSERT_NE(nullptr, menu);
  ASSERT_TRUE(Row(Rows(menu), 14)->enabled);
  menu->didTapItem(0, IndexOf(menu, 14));
  RecordingListView* v = LastView();
  ASSERT_NE(nullptr, v);
  EXPECT_EQ("Roadblock", v->title);
  ASSERT_EQ(1u, v->chapters.size());
  std::vector<std::string> texts;
  for (const auto& row : v->chapters[0].rows) {
    texts.push_back(row.text);
    EXPECT_FALSE(row.checked);
    EXPECT_FALSE(row.hasContentImage);
  }
  EXPECT_EQ((std::vector<std::string>{"250 m", "1 km", "5 km"}), texts);
  auto* roadblock = dynamic_cast<mvc::RoadblockController*>(static_cast<GenericControllerImpl*>(v->delegate));
  ASSERT_NE(nullptr, roadblock);
  EXPECT_TRUE(roadblock->getItemExtraFlag(0, 1));

  v->Tap(0, 1);
  EXPECT_EQ(1, v->closeRequests) << "the choice closes the screen";
  EXPECT_TRUE(roadblock->isChecked(0, 1));
  {
    wayline_test::GeneratedIcons icons({22014});
    ASSERT_TRUE(icons.ok);
    const uint32* mark = roadblock->getStatusImage(0, 1, 64, 64);
    ASSERT_NE(nullptr, mark) << "the check mark on the chosen row only";
    EXPECT_EQ(wayline_test::GeneratedIcons::PixelOf(22014), mark[100]);
    EXPECT_EQ(nullptr, roadblock->getStatusImage(0, 0, 64, 64));
  }
  EXPECT_EQ(0u, nav->GetUserRoadblocks().GetRoadblockCount()) << "nothing before the view has closed";
  const int starts = log().Count("CNavigationService::RouteCalculation start");
  PlayCloses();
  EXPECT_TRUE(v->released);
  EXPECT_EQ(1u, nav->GetUserRoadblocks().GetRoadblockCount());
  auto* layout = dynamic_cast<tq7CommonUi::CTQ7NavLayoutMgr*>(CNavInstructionsRenderer::GetInstance()->GetNavLayout());
  ASSERT_NE(nullptr, layout);
  EXPECT_TRUE(layout->IsDetourMarked());
  // The block lies on the route followed, about a kilometre of it.
  const std::set<uint64> blocked = BlockedLinks(*nav);
  ASSERT_FALSE(blocked.empty());
  size_t onBefore = 0;
  for (uint64 k : before.links) onBefore += blocked.count(k);
  EXPECT_GT(onBefore, 0u) << "the block lies on the route followed";
  EXPECT_GE(nav->GetUserRoadblocks().GetRoadblockValue(1), 1000u);
  // The routing engine is asked for a new route from the current position
  // under the block.
  EXPECT_TRUE(TickFor([&] { return log().Count("CNavigationService::RouteCalculation start") > starts; }));
  // The new route leaves the block: of its links only the one the vehicle
  // is on may lie under it.
  std::vector<uint64> after;
  ASSERT_TRUE(TickFor([&] {
    after.clear();
    tq7ApiImpl::CRouteImpl route;
    if (control->IsRouting(false) || control->GetCurrentRoute(&route) != 1 || !route.GetNavService()) return false;
    CRoutingEngine* engine = route.GetNavService()->GetRouteInstanceData(route.GetRouteId());
    if (!engine || engine->IsComputing()) return false;
    const CPathLinkArray& links = engine->GetPathLinkArray();
    for (uint32 i = 0; i < links.size(); ++i) after.push_back(wayline_test::PathLinkKey(links[i]));
    return !after.empty() && std::set<uint64>(after.begin(), after.end()) != before.links;
  })) << "a detour route";
  // The valley road has no way round the whole kilometre: the new route
  // leaves the blocked links it can go round and keeps fewer of them.
  size_t blockedAfter = 0;
  for (size_t i = 1; i < after.size(); ++i) blockedAfter += blocked.count(after[i]);
  EXPECT_LT(blockedAfter, onBefore) << "the detour goes round part of the blocked stretch";
  printf("route before the roadblock %d m, %zu of its links blocked; detour of %zu links, %zu blocked\n",
         int(before.length), onBefore, after.size(), blockedAfter);
}

// The rows and lengths of both unit systems; a tap on the checked row
// neither closes nor blocks; back before a choice blocks nothing and
// releases the controller and its model.
TEST_F(MenusTest, TheRoadblockRowsFollowTheUnitSystemAndBackBlocksNothing) {
  tq7Api::ICommonSettings* common = tq7Api::IServicesManager::ServicesManager(true)->GetCommonSettings();
  ASSERT_NE(nullptr, common);
  const int32 units = common->GetUnitSystem();
  common->SetUnitSystem(2);
  Simulate();
  ASSERT_FALSE(HasFatalFailure());
  mvc::RoadblockController::create();
  RecordingListView* v = LastView();
  ASSERT_NE(nullptr, v);
  std::vector<std::string> texts;
  for (const auto& row : v->chapters[0].rows) texts.push_back(row.text);
  EXPECT_EQ((std::vector<std::string>{"1/4 mi", "1 mi", "5 mi"}), texts);
  const int32 metric[3] = {250, 1000, 5000}, miles[3] = {402, 1609, 8046};
  for (int32 row = 0; row < 3; ++row) {
    EXPECT_EQ(metric[row], mvc::RoadblockModel::lengthOf(row, 0));
    EXPECT_EQ(miles[row], mvc::RoadblockModel::lengthOf(row, 2));
  }
  CNavigationService* nav = NavService();
  ASSERT_NE(nullptr, nav);
  v->Tap(0, 0);
  EXPECT_EQ(1, v->closeRequests);
  v->Tap(0, 0);
  EXPECT_EQ(1, v->closeRequests) << "the checked row again: nothing";
  EXPECT_EQ((std::vector<std::string>{"item 0,0", "item 0,1", "item 0,2"}), v->notices);
  // Back before a choice: a second screen closed by the user.
  mvc::RoadblockController::create();
  RecordingListView* back = LastView();
  ASSERT_NE(back, v);
  back->Close();
  timer.Tick(5);
  EXPECT_TRUE(back->released);
  EXPECT_EQ(0u, nav->GetUserRoadblocks().GetRoadblockCount());
  common->SetUnitSystem(units);
}

// The traffic information choice: the navigation's traffic flag follows
// it (on for 0 and 1, off for 2) and only a change of the flag plans the
// route again; the checked row stays open; a stored value outside 0 to 2
// is reported and overwritten.
TEST_F(MenusTest, TheTrafficSettingSwitchesTheFlagAndPlansAgainOnlyOnAChange) {
  Simulate();
  ASSERT_FALSE(HasFatalFailure());
  struct Case {
    int32 stored;
    bool flag;
    int32 tapped;
    bool flagAfter, replans, closes;
    int32 storedAfter;
  } cases[] = {
      {0, true, 1, true, false, true, 1},    // on stays on
      {2, false, 2, false, false, false, 2},  // the checked row
      {0, false, 2, false, false, true, 2},  // off already
      {1, true, 2, false, true, true, 2},    // on to off
      {2, false, 0, true, true, true, 0},    // off to on
      {7, true, 2, true, false, true, 2},    // outside: reported, overwritten
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.stored << " -> " << k.tapped);
    ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }, 5, 60000));
    Settings()->SetInt(61, k.stored);
    control->SetUseTraffic(k.flag);
    const int asserts = log().Count("Assert - \"false\"");
    mvc::TrafficInformationController::create();
    RecordingListView* v = LastView();
    ASSERT_NE(nullptr, v);
    EXPECT_EQ("Traffic info", v->title);
    ASSERT_EQ(3u, v->chapters[0].rows.size());
    EXPECT_EQ("Traffic", v->chapters[0].rows[0].text);
    EXPECT_EQ("No traffic", v->chapters[0].rows[2].text);
    for (int32 row = 0; row < 3; ++row) EXPECT_EQ(row == k.stored, v->chapters[0].rows[size_t(row)].checked) << row;
    v->Tap(0, k.tapped);
    EXPECT_EQ(k.flagAfter, control->GetUseTraffic());
    EXPECT_EQ(k.replans, control->IsProceeding() || control->IsStopPending()) << "a new route request";
    int32 now = -1;
    ASSERT_TRUE(Settings()->GetInt(61, now));
    EXPECT_EQ(k.storedAfter, now);
    EXPECT_EQ(k.closes ? 1 : 0, v->closeRequests);
    EXPECT_EQ(asserts + (k.stored == 7 ? 1 : 0), log().Count("Assert - \"false\""));
    CloseAll();
  }
}

// The grid: with Home stored its first entry closes the grid and the route
// to Home is asked for only once the view has closed; without Home the
// Home search is asked for at once (a choice for Home pending) and nothing
// runs at the close. Every hardware key stays with the grid.
TEST_F(MenusTest, TheGridGoesHomeAfterItClosedOrAsksForHomeAtOnce) {
  CNavInstructionsRenderer* r = CNavInstructionsRenderer::GetInstance();
  struct Case {
    bool homeStored;
    const char* text;
  } cases[] = {{false, "Set"}, {true, "Home"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.homeStored);
    if (k.homeStored) {
      TStoredLandmark home;
      home.name = tq7PWString(u"Canillo");
      home.latitude = 42.5343;
      home.longitude = 1.5805;
      ASSERT_TRUE(CNavInstructionsRenderer::AddPlace(r->GetStore(CNavInstructionsRenderer::kStoreHome), home));
    }
    r->SetPendingLandmarkChoice(-1);
    const int pops = scope->factory.popsToMap;
    ASSERT_EQ(1, mvc::ControllerLauncher::Instance().CreateController(mvc::GridController::kScreenId));
    RecordingListView* v = LastView();
    ASSERT_NE(nullptr, v);
    auto* grid = dynamic_cast<mvc::GridController*>(static_cast<GenericControllerImpl*>(v->delegate));
    ASSERT_NE(nullptr, grid);
    EXPECT_TRUE(grid->isGrid());
    EXPECT_EQ(4, grid->getStyleType());
    ASSERT_EQ(6u, v->chapters[0].rows.size());
    EXPECT_EQ(k.text, v->chapters[0].rows[0].text);
    EXPECT_EQ("Directions", v->chapters[0].rows[2].text);
    for (int32 key : {0, 1, 4, 82}) EXPECT_TRUE(grid->onHardwareButtonPressed(key)) << key;
    v->Tap(0, 0);
    EXPECT_EQ(1, v->closeRequests) << "a tap always closes the grid";
    tq7ApiImpl::TStringImpl destination;
    if (k.homeStored) {
      EXPECT_EQ(pops, scope->factory.popsToMap);
      EXPECT_EQ(-1, r->GetPendingLandmarkChoice());
      EXPECT_FALSE(control->GetDestinationText(&destination)) << "nothing before the close";
      PlayCloses();
      ASSERT_TRUE(control->GetDestinationText(&destination)) << "the route to Home asked for";
      EXPECT_EQ("Canillo", wayline_test::UiText(&destination));
    } else {
      EXPECT_EQ(pops + 1, scope->factory.popsToMap) << "the Home search over the map";
      EXPECT_EQ(mvc::GridController::kHomeSearchScreen, r->GetPendingLandmarkChoice());
      EXPECT_TRUE(grid->isEntryDone());
      PlayCloses();
      EXPECT_EQ(pops + 1, scope->factory.popsToMap) << "nothing at the close";
      EXPECT_FALSE(control->GetDestinationText(&destination));
    }
    EXPECT_TRUE(v->released);
  }
}

// The grid's search entry opens the search at once; while a route is
// simulated that search offers the points of interest along the route,
// idle it does not.
TEST_F(MenusTest, TheGridsSearchEntrySearchesAlongTheRouteOnlyWhileOneRuns) {
  for (bool simulating : {false, true}) {
    SCOPED_TRACE(simulating);
    if (simulating) {
      Simulate();
      ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_EQ(nullptr, mvc::SearchController::getInstance());
    ASSERT_EQ(1, mvc::ControllerLauncher::Instance().CreateController(mvc::GridController::kScreenId));
    RecordingListView* v = LastView();
    ASSERT_NE(nullptr, v);
    v->Tap(0, 3);
    mvc::SearchController* search = mvc::SearchController::getInstance();
    ASSERT_NE(nullptr, search);
    EXPECT_EQ(simulating, search->isAlongRoute());
    EXPECT_EQ(mvc::GridController::kSearchScreen, CNavInstructionsRenderer::GetInstance()->GetPendingLandmarkChoice());
    CloseAll();
  }
}

// Put into its car holder while nothing is guided, the phone returns to
// the map and the grid main menu opens over it on the next tick.
TEST_F(MenusTest, AttachedToTheCarHolderWhileIdleTheGridMenuOpensOverTheMap) {
  CNavInstructionsRenderer* r = CNavInstructionsRenderer::GetInstance();
  ASSERT_NE(nullptr, r);
  r->StartCarKitListener();
  const int pops = scope->factory.popsToMap;
  RecordingListView* before = LastView();
  r->SetCarKitIndicator(true, true);
  EXPECT_EQ(pops + 1, scope->factory.popsToMap) << "back to the map first";
  EXPECT_EQ(before, LastView()) << "the grid waits for the next tick";
  timer.Tick(5);
  RecordingListView* v = LastView();
  ASSERT_NE(before, v);
  auto* grid = dynamic_cast<mvc::GridController*>(static_cast<GenericControllerImpl*>(v->delegate));
  ASSERT_NE(nullptr, grid) << "the grid main menu";
  grid->closeView(true);
  PlayCloses();
  r->StopCarKitListener();
}

// The map layout's screen hooks of the scene side: the menu button opens
// the menus by feature id, the other screens come by screen id through the
// controller launcher.
TEST_F(MenusTest, TheScenesScreenHooksOpenTheMenusAndScreens) {
  INavInstructionsScene* scene = CNavInstructionsRenderer::GetInstance()->GetScene();
  ASSERT_NE(nullptr, scene);
  scene->CreateMenuController(9);
  ASSERT_NE(nullptr, mvc::ShortcutsControllerImpl::live());
  EXPECT_EQ("Shortcuts", LastView()->title);
  scene->CreateMenuController(8);
  EXPECT_EQ("Menu", LastView()->title);
  scene->LaunchScreen(2, 10, 20);
  EXPECT_EQ("Menu", LastView()->title);
  scene->LaunchScreen(22, -1, -1);
  EXPECT_EQ("Roadblock", LastView()->title);
  scene->LaunchScreen(25, -1, -1);
  ASSERT_NE(nullptr, LastView());
  EXPECT_TRUE(LastView()->data->isGrid());
  const size_t views = scope->factory.views.size();
  scene->LaunchScreen(63, -1, -1);
  EXPECT_EQ(views, scope->factory.views.size()) << "no screen of that id";
}

}  // namespace

namespace {

// The search bar's view as the Java bar reads it: the texts and whether
// each button has a picture, and the notices it was told.
// The screens the bar and the map keys open, counted on the way to their
// makers (the search screen has none of its own yet: it is only counted).
std::vector<int32> g_opened;
mvc::ControllerLauncher::ScreenMaker g_directions = nullptr, g_alongRoute = nullptr;
int32 CountSearch(int32 id) {
  g_opened.push_back(id);
  return 1;
}
int32 CountDirections(int32 id) {
  g_opened.push_back(id);
  return g_directions ? g_directions(id) : 0;
}
int32 CountAlongRoute(int32 id) {
  g_opened.push_back(id);
  return g_alongRoute ? g_alongRoute(id) : 0;
}

class SearchBarTest : public MenusTest {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    if (HasFatalFailure()) return;
    mvc::SetViewFactory(&bars);
    mvc::ControllerLauncher& launcher = mvc::ControllerLauncher::Instance();
    g_opened.clear();
    g_directions = launcher.GetScreenMaker(mvc::SearchBarImpl::kDirectionsScreen);
    g_alongRoute = launcher.GetScreenMaker(mvc::SearchBarImpl::kAlongRouteScreen);
    ASSERT_NE(nullptr, g_directions);
    ASSERT_NE(nullptr, g_alongRoute);
    launcher.SetScreenMaker(mvc::SearchBarImpl::kSearchScreen, &CountSearch);
    launcher.SetScreenMaker(mvc::SearchBarImpl::kDirectionsScreen, &CountDirections);
    launcher.SetScreenMaker(mvc::SearchBarImpl::kAlongRouteScreen, &CountAlongRoute);
    ApplicationController::createInstance();
  }
  void TearDown() override {
    for (auto& b : bars.searchBars)
      if (!b->released) b->Close();
    bars.PlayRequestedCloses();
    for (auto& v : bars.views)
      if (!v->released) v->Close();
    timer.Tick(5);
    mvc::SetViewFactory(scope ? &scope->factory : nullptr);
    mvc::ControllerLauncher::Instance().SetScreenMaker(mvc::SearchBarImpl::kSearchScreen, nullptr);
    ApplicationController::destroyInstance();
    ViewNavigationController::destroyInstance();
    MenusTest::TearDown();
  }
  CNavInstructionsRenderer* R() { return CNavInstructionsRenderer::GetInstance(); }
  mvc::IViewDelegate* MapKeys() { return R()->GetMapViewDelegate(); }
  wayline_test::RecordingSearchViewFactory bars;
};

// The bar's answers in its two modes, with and without the debug mode: the
// hint, the button labels and pictures; a debug toggle told to the view.
TEST_F(SearchBarTest, TheBarAnswersItsModeWithHintLabelsAndIcons) {
  wayline_test::GeneratedIcons icons({22059, 22025, 22023});
  ASSERT_TRUE(icons.ok);
  struct Case {
    bool navigation, debug;
    const char *hint, *left, *right;
    bool icons;
  } cases[] = {{false, false, "Search", "", "", true},
               {false, true, "Search(debug)", "", "", true},
               {true, false, "text 43", "text 139", "text 568", false},
               {true, true, "text 43(debug)", "text 139", "text 568", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.hint));
    CTQ7CommonUiUtil::Get()->SetDebugFlag(k.debug);
    mvc::SearchBarImpl* bar = mvc::SearchBarImpl::create(k.navigation);
    ASSERT_EQ(bar, mvc::SearchBarImpl::active());
    wayline_test::RecordingSearchBarView* v = bars.searchBars.back().get();
    ASSERT_EQ(static_cast<mvc::SearchBarViewDelegate*>(bar), v->delegate);
    mvc::SearchBarViewData* d = v->data;
    EXPECT_EQ(k.hint, wayline_test::UiText(d->getFilterHint()));
    EXPECT_EQ(k.left, wayline_test::UiText(d->getLeftButtonLabel()));
    EXPECT_EQ(k.right, wayline_test::UiText(d->getRightButtonLabel()));
    const uint32* left = d->getLeftButtonIcon(64, 64);
    if (k.icons) {
      ASSERT_NE(nullptr, left);
      EXPECT_EQ(wayline_test::GeneratedIcons::PixelOf(22025), left[100]);
      const uint32* right = d->getRightButtonIcon(64, 64);
      ASSERT_NE(nullptr, right);
      EXPECT_EQ(wayline_test::GeneratedIcons::PixelOf(22023), right[100]);
    } else {
      EXPECT_EQ(nullptr, left);
      EXPECT_EQ(nullptr, d->getRightButtonIcon(64, 64));
    }
    const uint32* filter = d->getFilterIcon(64, 64);
    ASSERT_NE(nullptr, filter);
    EXPECT_EQ(wayline_test::GeneratedIcons::PixelOf(22059), filter[100]);
    EXPECT_FALSE(d->hasActionsPopup());
    EXPECT_EQ(nullptr, d->getPopupActionsData());
    mvc::SearchBarImpl::refreshHint();
    EXPECT_EQ(std::vector<std::string>{"hint"}, v->notices);
    // Closed by the tool bars: the view goes, the bar with it.
    mvc::SearchBarImpl::closeActive();
    EXPECT_EQ(1, v->closeRequests);
    v->Close();
    EXPECT_TRUE(v->released);
    EXPECT_EQ(nullptr, mvc::SearchBarImpl::active());
    timer.Tick(5);
  }
  CTQ7CommonUiUtil::Get()->SetDebugFlag(false);
  // Without a search bar view there is no bar.
  mvc::SetViewFactory(&scope->factory);
  EXPECT_EQ(nullptr, mvc::SearchBarImpl::create(false));
  EXPECT_EQ(nullptr, mvc::SearchBarImpl::active());
  timer.Tick(5);
  mvc::SetViewFactory(&bars);
  // Without an open bar nothing is forwarded.
  EXPECT_FALSE(mvc::SearchBarImpl::forwardHardwareButton(2));
  mvc::SearchBarImpl::refreshHint();
  mvc::SearchBarImpl::closeActive();
}

// The field shows the shared search text; editing it empties the shared
// text and results, and the view is told the value changed. The field and
// the search key open the search screen on the map and the search along
// the route in navigation; the right button opens directions on the map.
TEST_F(SearchBarTest, TheFieldKeepsTheSharedTextAndOpensTheSearchOfItsMode) {
  const TStringImpl text("meritxell");
  tq7CommonUi::CTQ7CommonUiSearch::SetSharedSearchText(text, false, 1);
  const CJSRLandmark found;
  ASSERT_EQ(0, tq7CommonUi::CTQ7CommonUiSearch::GetSharedSearchResults()->Add(found));
  mvc::SearchBarImpl::create(false);
  wayline_test::RecordingSearchBarView* v = bars.searchBars.back().get();
  EXPECT_EQ("meritxell", wayline_test::UiText(v->data->getFilterValue()));
  v->delegate->didChangeFilterValue(TStringImpl("meritxel"));
  EXPECT_EQ("", wayline_test::UiText(v->data->getFilterValue()));
  EXPECT_EQ(0, tq7CommonUi::CTQ7CommonUiSearch::GetSharedSearchResults()->Count());
  EXPECT_EQ(0, tq7CommonUi::CTQ7CommonUiSearch::GetSharedSearchMode());
  EXPECT_EQ(std::vector<std::string>{"value"}, v->notices);

  v->delegate->didTapFilter();
  EXPECT_TRUE(mvc::SearchBarImpl::forwardHardwareButton(2));
  EXPECT_FALSE(mvc::SearchBarImpl::forwardHardwareButton(0));
  EXPECT_FALSE(mvc::SearchBarImpl::forwardHardwareButton(1));
  EXPECT_EQ((std::vector<int32>{14, 14}), g_opened);
  v->delegate->didPushRightButton();
  EXPECT_EQ((std::vector<int32>{14, 14, 16}), g_opened);

  // In navigation the field searches along the running route: its list
  // screen opens over the Andorra route.
  Simulate();
  ASSERT_FALSE(HasFatalFailure());
  g_opened.clear();
  mvc::SearchBarImpl::create(true);
  const size_t before = bars.views.size();
  EXPECT_TRUE(mvc::SearchBarImpl::forwardHardwareButton(2));
  EXPECT_EQ(std::vector<int32>{20}, g_opened);
  EXPECT_EQ(before + 1, bars.views.size()) << "the along-route list opened";
}

// The navigation bar's buttons: the right one returns the map view to the
// guidance layout's first page; the left one stops the running route.
TEST_F(SearchBarTest, TheNavigationButtonsShowTheGuidanceLayoutAndStopTheRoute) {
  Simulate();
  ASSERT_FALSE(HasFatalFailure());
  auto* layout = dynamic_cast<tq7CommonUi::CTQ7NavLayoutMgr*>(R()->GetNavLayout());
  ASSERT_NE(nullptr, layout);
  layout->SetLayoutMode(3);
  mvc::SearchBarImpl::create(true);
  wayline_test::RecordingSearchBarView* v = bars.searchBars.back().get();
  v->delegate->didPushRightButton();
  EXPECT_EQ(2, layout->GetRequestedMode());
  EXPECT_EQ(0, layout->GetPage());
  EXPECT_TRUE(control->IsSimulating(false));
  v->delegate->didPushLeftButton();
  EXPECT_FALSE(control->GetSimulationService()->IsSimulationActive());
  EXPECT_FALSE(control->IsSimulating(false));
}

// The map keys: the menu key shows the menu behind the map (the live
// shortcuts refreshed first), and while it shows, back and menu hide it and
// the search key is swallowed; keys taken by a part over the map answer
// true; back closes an open bubble first, then stops the simulation, and
// with nothing running is not handled.
TEST_F(SearchBarTest, TheMapKeysToggleTheMenuCloseTheBubbleAndStopTheSimulation) {
  mvc::IViewDelegate* keys = MapKeys();
  ASSERT_NE(nullptr, keys);
  auto* menu = dynamic_cast<mvc::ShortcutsControllerImpl*>(GenericControllerImpl::createForFeature(9));
  ASSERT_NE(nullptr, menu);
  wayline_test::RecordingListView* shortcuts = bars.Last();
  ASSERT_NE(nullptr, shortcuts);
  const size_t notices = shortcuts->notices.size();
  EXPECT_TRUE(keys->onHardwareButtonPressed(1));
  EXPECT_TRUE(R()->IsBackgroundViewShown());
  EXPECT_EQ(1, bars.backgroundShown);
  EXPECT_EQ(notices + 1, shortcuts->notices.size()) << "the menu refreshed before it shows";
  EXPECT_TRUE(keys->onHardwareButtonPressed(2));
  EXPECT_TRUE(R()->IsBackgroundViewShown()) << "the search key swallowed";
  EXPECT_TRUE(g_opened.empty());
  for (int32 key : {0, 1}) {
    SCOPED_TRACE(key);
    R()->SetBackgroundViewShown(true);
    const int hidden = bars.backgroundHidden;
    EXPECT_TRUE(keys->onHardwareButtonPressed(key));
    EXPECT_FALSE(R()->IsBackgroundViewShown());
    EXPECT_EQ(hidden + 1, bars.backgroundHidden);
  }
  // The map bar's menu button does the same.
  mvc::SearchBarImpl::create(false);
  bars.searchBars.back()->delegate->didPushLeftButton();
  EXPECT_TRUE(R()->IsBackgroundViewShown());
  bars.searchBars.back()->delegate->didPushLeftButton();
  EXPECT_FALSE(R()->IsBackgroundViewShown());

  // Nothing runs: back is not handled; the search key goes to the bar.
  EXPECT_FALSE(keys->onHardwareButtonPressed(0));
  EXPECT_FALSE(keys->onHardwareButtonPressed(3));

  Simulate();
  ASSERT_FALSE(HasFatalFailure());
  TStoredLandmark place;
  place.name = tq7PWString(u"Canillo");
  place.latitude = 42.5343;
  place.longitude = 1.5805;
  R()->ShowItemBubble(place);
  ASSERT_TRUE(R()->IsBubbleShown(0));
  EXPECT_TRUE(keys->onHardwareButtonPressed(0));
  EXPECT_FALSE(R()->IsBubbleShown(0));
  EXPECT_TRUE(control->IsSimulating(false)) << "the bubble closed first";
  EXPECT_TRUE(keys->onHardwareButtonPressed(0));
  EXPECT_FALSE(control->GetSimulationService()->IsSimulationActive());
  EXPECT_FALSE(keys->onHardwareButtonPressed(0));
}

// Back in a simulation that took guidance's place gives guidance back,
// along the same route and without a question; back in a simulation asked
// for without guidance stops it.
TEST_F(SearchBarTest, BackFromASimulationReturnsToTheGuidanceThatRanBefore) {
  mvc::IViewDelegate* keys = MapKeys();
  ASSERT_NE(nullptr, keys);
  wayline_test::NavigationQuestionsRecorder questions;
  questions.answers["stop2"] = 1;
  control->SetQuestions(&questions);
  struct Unset {
    CTQ7CommonUiNavigation* control;
    ~Unset() { control->SetQuestions(nullptr); }
  } unset{control};
  Route();
  ASSERT_FALSE(HasFatalFailure());
  control->StartNavigation();
  ASSERT_TRUE(TickFor([&] { return control->GetNavigationService()->IsNavigationActive(); }));
  ASSERT_GT(RouteLength(), 0);

  // The simulation of the guided route stops guidance (asked, answered yes).
  control->StartSimulation();
  ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }));
  EXPECT_EQ(1, questions.Count("stop2"));
  EXPECT_FALSE(control->GetNavigationService()->IsNavigationActive());
  EXPECT_TRUE(control->IsSimulationAfterGuidance());

  questions.asked.clear();
  EXPECT_TRUE(keys->onHardwareButtonPressed(0));
  ASSERT_TRUE(TickFor([&] { return control->GetNavigationService()->IsNavigationActive(); }));
  EXPECT_FALSE(control->GetSimulationService()->IsSimulationActive());
  EXPECT_TRUE(control->IsNavigating(false));
  EXPECT_FALSE(control->IsSimulationAfterGuidance());
  EXPECT_TRUE(TickFor([&] { return control->HasRoute(); })) << "guidance has its route in the list";
  EXPECT_GT(RouteLength(), 0);
  EXPECT_EQ(0, questions.Count("stop1") + questions.Count("stop2")) << "no stop question on the way back";
  timer.Tick(2000);
  EXPECT_TRUE(control->GetNavigationService()->IsNavigationActive()) << "guidance goes on";

  // Guidance stopped, then a simulation alone: back ends it.
  questions.answers["stop1"] = 1;
  control->StopNavigation(false);
  ASSERT_TRUE(TickFor([&] { return !control->IsNavigating(false); }));
  control->StartSimulation();
  ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }));
  EXPECT_FALSE(control->IsSimulationAfterGuidance());
  EXPECT_TRUE(keys->onHardwareButtonPressed(0));
  ASSERT_TRUE(TickFor([&] { return !control->GetSimulationService()->IsSimulationActive(); }));
  timer.Tick(1000);
  EXPECT_FALSE(control->IsNavigating(false));
  EXPECT_FALSE(control->GetNavigationService()->IsNavigationActive());
}

}  // namespace
