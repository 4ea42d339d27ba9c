// The search screen on the engine started through the common UI with the
// written Andorra map: opened by the launcher as screen 14 with its menu,
// typing runs the free-text search through the top-level controller's
// search, a tapped result is shown on the map (its bubble), the text and
// results outlive the screen unless it is left with back, the debug word,
// the menu around a place with the stored places near it, and the screen
// without maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearchHost.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuController.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchController.h"
#include "Platform/Periphery/ApiString.h"
#include "support/ui_views.h"
#include "search_controller_details.h"
#include "support/common_ui_host.h"
#include "support/headless_map_screen.h"
#include "support/run_command.h"
#include "support/wwm_writer.h"
#include "testing/egl_headless.h"
#include "support/nav_renderer_listeners.h"

namespace {

using MapScreen = wayline_test::HeadlessMapScreen;

using mvc::SearchController;
using tq7CommonUi::CTQ7CommonUiSearch;
using tq7ApiImpl::TStringImpl;
using wayline_test::RecordingListView;
using wayline_test::UiText;

class SearchControllerTest : public wayline_test::CommonUiHost {
 protected:
  // The searches around a place that reached the engine's search service.
  int Searches() { return log().Count("~~~. CTQ7CommonUiSearch::StartSearch - ESTAround"); }
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    if (!WithMaps())
      for (const std::string& base : {phone, card})
        wayline_test::RunCommand("rm -f '" + base + "Data/Maps/'*.cmap '" + base + "Data/Temporary/Tiles/'*.*");
    WriteUiStrings({{21, u"Search"}, {67, u"Search around"}, {41, u"History"}, {39, u"Favourites"},
                    {38, u"Contacts"}, {750, u"Alerts"}, {37, u"Address"}, {40, u"Places"}, {530, u"Coordinates"},
                    {520, u"Nothing found"}, {813, u"No map"}, {139, u"Cancel"}, {238, u"m"}, {239, u"km"},
                    {240, u"yd"}, {241, u"mi"}, {242, u"ft"}});
    const wwm_test::Bytes world = wwm_test::AndorraWorld(apiimpl_test::AndorraCountry());
    for (const std::string& base : {phone, card}) wayline_test::WriteFile(base + "Data/Res/WWM.mmd", world);
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    CNavInstructionsRenderer* r = CNavInstructionsRenderer::GetInstance();
    if (!r->GetNavLayout()) r->Initialize();
    // (The controller readies its stores at its first frame.)
    ASSERT_TRUE(r->InitializeStores());
    mvc::SetViewFactory(&views);
    mvc::RegisterMenuScreens();
    // The Andorra map with its keyword index, before the map view opens.
    if (WithMaps()) {
      ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
    }
    ASSERT_TRUE(gl.ok()) << gl.error();
    CTQ7CommonUiAugRealController::GetInstance()->SetScreen(&screen);
    timer.Tick(5);
    tq7Api::IMapService* main = CTQ7CommonUiAugRealController::GetInstance()->GetMapService();
    ASSERT_NE(nullptr, main);
    // The map shows Andorra la Vella under its position point: the current
    // position.
    int32 x = 0, y = 0;
    ASSERT_TRUE(r->GetPositionScreenPoint(main, x, y));
    main->CentreOnPosition(tq7ApiImpl::TCoordinates(42.5063, 1.5218, 0), 88, x, y, 0);
  }
  void TearDown() override {
    views.PlayRequestedCloses();
    for (auto& v : views.views)
      if (!v->released) v->Close();
    timer.Tick(5);
    views.DestroyOpenDialogs();
    mvc::SetViewFactory(nullptr);
    CTQ7CommonUiAugRealController::DestroyInstance();
    if (::CTQ7CommonUiUtil* util = ::CTQ7CommonUiUtil::Get()) util->SetDebugFlag(false);
    CommonUiHost::TearDown();
  }
  // Whether the product root keeps its installed map.
  virtual bool WithMaps() { return true; }
  CNavInstructionsRenderer* Controller() { return CNavInstructionsRenderer::GetInstance(); }
  void Put(int32 store, const char16_t* name, double lat, double lon) {
    TStoredLandmark l;
    l.name = name;
    l.latitude = lat;
    l.longitude = lon;
    ASSERT_TRUE(CNavInstructionsRenderer::AddPlace(Controller()->GetStore(store), l));
  }
  // The screen 14 of the launcher and its view.
  SearchController* OpenScreen() {
    const size_t before = views.views.size();
    EXPECT_EQ(1, mvc::ControllerLauncher::Instance().CreateController(SearchController::kScreen));
    if (views.views.size() != before + 1) return nullptr;
    view = views.Last();
    view->Read();
    return dynamic_cast<SearchController*>(static_cast<GenericControllerImpl*>(view->delegate));
  }
  std::vector<std::string> Rows(size_t chapter = 0) {
    view->Read();
    std::vector<std::string> out;
    if (view->chapters.size() > chapter)
      for (const auto& r : view->chapters[chapter].rows) out.push_back(r.text);
    return out;
  }
  std::vector<int32> Icons(SearchController* c) {
    std::vector<int32> out;
    for (int32 i = 0; i < c->model()->getItemsCount(0); ++i)
      out.push_back(static_cast<SimpleModelItem*>(c->model()->getItem(0, i))->getIconId());
    return out;
  }
  int32 RowOf(const std::string& text) {
    const std::vector<std::string> rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == text) return int32(i);
    return -1;
  }
  // Types as the Java field reports it and waits for the search's end.
  bool Type(SearchController* c, const char* text) {
    view->delegate->didChangeFilterValue(TStringImpl(text));
    return TickFor([&] { return !c->searcher()->isSearching(); });
  }
  // The Java side closes the screen; the controller goes on the next tick.
  void CloseScreen() {
    views.PlayRequestedCloses();
    if (!view->released) view->Close();
    timer.Tick(5);
  }
  std::string SharedText() {
    const tq7Api::IString* t = CTQ7CommonUiSearch::GetSharedSearchText();
    return t ? UiText(t) : "<none>";
  }
  int32 SharedResults() { return CTQ7CommonUiSearch::GetSharedSearchResults()->Count(); }
  bool BubbleShows(const std::string& name) {
    for (const TStoredLandmark& l : Controller()->GetBubbleItems())
      if (std::string(tq7PAString(l.name.GetString()).GetString()) == name) return true;
    return false;
  }

  testing_support::HeadlessGL gl{32, 32};
  MapScreen screen{&gl};
  wayline_test::RecordingViewFactory views;
  RecordingListView* view = nullptr;
  // The place the screens search around (the host has no map view whose
  // position point would give the current position).
  CJSRLandmark vella = [] {
    CJSRLandmark l;
    l.SetName(u"Casa de la Vall");
    l.SetPosition(42.5063, 1.5218);
    return l;
  }();
};

// The launcher's screen 14 opens once with its whole menu; "meritxell"
// typed into the field replaces the menu by the places found around the
// current position, with their distances; the tapped avenue is shown on
// the map; the text and results stay for the next screen, which shows them
// again without searching; back empties them.
TEST_F(SearchControllerTest, TypingFindsTheAvenueATapShowsItAndTheNextScreenStartsFromIt) {
  SearchController* c = OpenScreen();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(c, SearchController::getInstance());
  EXPECT_EQ("Search", view->title);
  EXPECT_EQ("Search", UiText(c->getFilterHint()));
  EXPECT_EQ(4, c->getKeyboardType());
  EXPECT_TRUE(c->getViewExtraFlag()) << "no destination choice pending";
  if (Controller()->AreAlertsSupported())
    EXPECT_EQ((std::vector<std::string>{"History", "Favourites", "Contacts", "Alerts", "Address", "Places",
                                        "Coordinates"}),
              Rows());
  else
    EXPECT_EQ((std::vector<std::string>{"History", "Favourites", "Contacts", "Address", "Places", "Coordinates"}),
              Rows());
  const std::vector<int32> icons = Icons(c);
  ASSERT_GE(icons.size(), 6u);
  EXPECT_EQ(22066, icons.front()) << "history";
  EXPECT_EQ(22064, icons.back()) << "coordinates";
  // Opening it again answers the open screen.
  const size_t viewsBefore = views.views.size();
  EXPECT_EQ(c, SearchController::open(nullptr, true));
  EXPECT_EQ(viewsBefore, views.views.size());
  EXPECT_FALSE(c->isAlongRoute());

  ASSERT_TRUE(Type(c, "meritxell"));
  EXPECT_FALSE(c->model()->isMenuShown());
  EXPECT_FALSE(view->busy);
  const int32 avenue = RowOf("Avinguda Meritxell");
  ASSERT_GE(avenue, 0) << (Rows().empty() ? "no rows" : Rows().front());
  // Its distance from the current position (the town's centre).
  TStringImpl value, unit;
  ASSERT_TRUE(c->searcher()->getSearch()->GetAroundResultDistance(value, unit, 0, avenue));
  EXPECT_EQ("m", UiText(&unit)) << UiText(&value);
  EXPECT_FALSE(UiText(&value).empty());
  const size_t found = Rows().size();
  EXPECT_EQ(int32(found), SharedResults());
  for (size_t i = 0; getenv("SEARCH_DEMO") && i < found; ++i) {
    TStringImpl v, u;
    c->searcher()->getSearch()->GetAroundResultDistance(v, u, 0, int32(i));
    printf("common ui search screen 14 \"meritxell\": row %zu %s, %s %s\n", i, Rows()[i].c_str(), UiText(&v).c_str(),
           UiText(&u).c_str());
  }

  const int popsBefore = views.popsToMap;
  view->Tap(0, avenue);
  EXPECT_EQ(popsBefore + 1, views.popsToMap);
  EXPECT_TRUE(BubbleShows("Avinguda Meritxell"));
  CloseScreen();
  EXPECT_EQ(nullptr, SearchController::getInstance());
  EXPECT_EQ("meritxell", SharedText());
  EXPECT_EQ(int32(found), SharedResults());

  // The next screen shows the text and the rows again; nothing is searched,
  // nor when the same text comes again with a blank after it.
  const int searchesBefore = Searches();
  SearchController* next = OpenScreen();
  ASSERT_NE(nullptr, next);
  EXPECT_EQ("meritxell", UiText(next->getFilter()));
  EXPECT_FALSE(next->model()->isMenuShown());
  EXPECT_EQ(found, Rows().size());
  EXPECT_GE(RowOf("Avinguda Meritxell"), 0);
  EXPECT_EQ(searchesBefore, Searches());
  // Back leaves the screen and empties the shared text and results.
  next->didChangeFilterValue(TStringImpl("meritxell"));
  EXPECT_FALSE(next->onHardwareButtonPressed(0));
  CloseScreen();
  EXPECT_EQ("", SharedText());
  EXPECT_EQ(0, SharedResults());
}

// Around a place (as from its details page) the search runs around it: the
// avenue's distance is the one from the place.
TEST_F(SearchControllerTest, AroundAPlaceTheSearchRunsAroundIt) {
  SearchController* c = SearchController::open(&vella, false);
  ASSERT_NE(nullptr, c);
  view = views.Last();
  view->Read();
  EXPECT_EQ("Search around", view->title);
  ASSERT_TRUE(Type(c, "meritxell"));
  const int32 avenue = RowOf("Avinguda Meritxell");
  ASSERT_GE(avenue, 0);
  TStringImpl value, unit;
  ASSERT_TRUE(c->searcher()->getSearch()->GetAroundResultDistance(value, unit, 0, avenue));
  EXPECT_FALSE(UiText(&value).empty());
  EXPECT_EQ(1, Searches());
}

// The distances of the places found around the position are in the units
// of the engine's unit setting: metres and kilometres, miles and yards,
// miles and feet.
TEST_F(SearchControllerTest, FoundPlacesDistancesAreInTheUnitsSetting) {
  const struct {
    int32 system;
    std::vector<std::string> units;
  } cases[] = {{0, {"m", "km"}}, {1, {"yd", "mi"}}, {2, {"ft", "mi"}}};
  for (const auto& k : cases) {
    SCOPED_TRACE("unit system " + std::to_string(k.system));
    Manager()->GetCommonSettings()->SetUnitSystem(k.system);
    SearchController* c = OpenScreen();
    ASSERT_NE(nullptr, c);
    ASSERT_TRUE(Type(c, "meritxell"));
    const std::vector<std::string> rows = Rows();
    ASSERT_FALSE(rows.empty());
    for (size_t i = 0; i < rows.size(); ++i) {
      TStringImpl value, unit;
      ASSERT_TRUE(c->searcher()->getSearch()->GetAroundResultDistance(value, unit, 0, int32(i)));
      EXPECT_FALSE(UiText(&value).empty()) << rows[i];
      EXPECT_TRUE(std::find(k.units.begin(), k.units.end(), UiText(&unit)) != k.units.end())
          << rows[i] << ": " << UiText(&value) << " " << UiText(&unit);
    }
    // Back: the next screen starts from the menu and searches again.
    EXPECT_FALSE(c->onHardwareButtonPressed(0));
    CloseScreen();
  }
}

// Typed key by key as the Java field reports each change, some keys
// arriving before the last search reached the map, some while it ran: the
// searches of the shorter texts give way, the list ends with the rows of
// the whole word, as many as typing it at once gives, and no search of an
// older text follows later.
TEST_F(SearchControllerTest, KeysTypedWhileASearchRunsEndWithTheWholeWordsRows) {
  SearchController* c = OpenScreen();
  ASSERT_NE(nullptr, c);
  const std::string word = "meritxell";
  for (size_t k = 1; k <= word.size(); ++k) {
    if (k == word.size()) view->notices.clear();
    view->delegate->didChangeFilterValue(TStringImpl(word.substr(0, k).c_str()));
    if (k % 3 == 1) timer.Tick(5);
  }
  ASSERT_TRUE(TickFor([&] { return !view->notices.empty() && !c->searcher()->isSearching(); }))
      << "the rows changed after the last key";
  EXPECT_EQ(word, UiText(c->getFilter()));
  EXPECT_FALSE(c->model()->isMenuShown());
  const std::vector<std::string> keyed = Rows();
  EXPECT_GE(RowOf("Avinguda Meritxell"), 0) << (keyed.empty() ? "no rows" : keyed.front());
  EXPECT_EQ(int32(keyed.size()), SharedResults());
  const int32 searches = Searches();
  EXPECT_GE(searches, 2) << "the first key's search, then the newest text's";
  timer.Tick(50);
  EXPECT_EQ(searches, Searches()) << "nothing searched after the newest text";
  EXPECT_FALSE(c->searcher()->isSearching());

  // The word typed at once gives the same rows.
  view->delegate->didChangeFilterValue(TStringImpl(""));
  ASSERT_TRUE(c->model()->isMenuShown());
  ASSERT_TRUE(Type(c, word.c_str()));
  EXPECT_EQ(keyed, Rows());
}

// Emptying the field brings the menu back with one refresh; submit with
// results shown takes the first row; the filter-bar button closes and
// forgets the text.
TEST_F(SearchControllerTest, EmptyingBringsTheMenuBackSubmitTakesTheFirstRowTheBarButtonForgets) {
  SearchController* c = OpenScreen();
  ASSERT_NE(nullptr, c);
  ASSERT_TRUE(Type(c, "meritxell"));
  ASSERT_FALSE(Rows().empty());
  const std::string first = Rows().front();
  view->notices.clear();
  view->delegate->didChangeFilterValue(TStringImpl(""));
  EXPECT_TRUE(c->model()->isMenuShown());
  EXPECT_EQ(std::vector<std::string>{"all"}, view->notices) << "one refresh";
  EXPECT_EQ("History", Rows().front());
  ASSERT_TRUE(Type(c, "meritxell"));
  EXPECT_EQ(2, Searches());
  const int popsBefore = views.popsToMap;
  EXPECT_TRUE(c->onHardwareButtonPressed(2)) << "the keyboard's submit";
  EXPECT_EQ(popsBefore + 1, views.popsToMap);
  EXPECT_TRUE(BubbleShows(first));
  c->onPushFilterBarButton(0);
  EXPECT_EQ(1, view->closeRequests);
  CloseScreen();
  EXPECT_EQ("", SharedText());
  EXPECT_EQ(0, SharedResults());
}

// The menu's rows open their screens: the favourites list, the telephone's
// contact picker (the screen listens to the picked contact), the places of
// interest and the alerts list as list screens; a tap while a search runs
// ends that search first.
TEST_F(SearchControllerTest, TheMenuRowsOpenTheirScreens) {
  SearchController* c = OpenScreen();
  ASSERT_NE(nullptr, c);
  struct Row {
    int32 action;
    const char* title;  // of the list screen it opens; null: none
  };
  const Row rows[] = {{mvc::SearchModel::kFavourites, "Favourites"},
                      {mvc::SearchModel::kPointsOfInterest, "Places"},
                      {mvc::SearchModel::kAlerts, "Alerts"},
                      {mvc::SearchModel::kContacts, nullptr}};
  for (const Row& r : rows) {
    if (r.action == mvc::SearchModel::kAlerts && !Controller()->AreAlertsSupported()) continue;
    int32 item = -1;
    for (int32 i = 0; i < c->model()->getItemsCount(0); ++i)
      if (c->model()->getActionId(0, i) == r.action) item = i;
    ASSERT_GE(item, 0) << r.action;
    const size_t before = views.views.size();
    const size_t unmanaged = views.unmanaged.size();
    c->didTapItem(0, item);
    if (r.title) {
      ASSERT_EQ(before + 1, views.views.size()) << r.action;
      views.Last()->Read();
      EXPECT_EQ(r.title, views.Last()->title);
      views.Last()->Close();
      timer.Tick(5);
    } else {
      ASSERT_EQ(unmanaged + 1, views.unmanaged.size());
      EXPECT_EQ(SearchController::kContactPicker, views.unmanaged.back().first);
    }
  }
  // A search still running when a menu row is tapped ends first: its
  // results never replace the menu.
  view->delegate->didChangeFilterValue(TStringImpl("meritxell"));
  ASSERT_TRUE(c->searcher()->isSearching());
  c->didTapItem(0, 1);
  EXPECT_FALSE(c->searcher()->isSearching());
  EXPECT_FALSE(view->busy);
  for (int i = 0; i < 20; ++i) timer.Tick(5);
  EXPECT_TRUE(c->model()->isMenuShown());
}

// A located contact is shown on the map; a contact with several places
// opens the results screen of those places, which hands its text back.
TEST_F(SearchControllerTest, PickedContactsAreShownOrListed) {
  SearchController* c = OpenScreen();
  ASSERT_NE(nullptr, c);
  CJSRLandmark office;
  office.SetName(u"Office of Anna");
  office.SetPosition(42.5078, 1.5211);
  const int popsBefore = views.popsToMap;
  c->OnContactLocated(&office);
  EXPECT_EQ(popsBefore + 1, views.popsToMap);
  EXPECT_TRUE(BubbleShows("Office of Anna"));
  tq7ApiImpl::CLandmarkListImpl places;
  places.Add(office);
  CJSRLandmark home;
  home.SetName(u"Home of Anna");
  home.SetPosition(42.4630, 1.4900);
  places.Add(home);
  const size_t before = views.views.size();
  c->OnContactSearchCompleted(&places);
  ASSERT_EQ(before + 1, views.views.size());
  RecordingListView* results = views.Last();
  results->Read();
  ASSERT_EQ(1u, results->chapters.size());
  std::vector<std::string> names;
  for (const auto& r : results->chapters[0].rows) names.push_back(r.text);
  EXPECT_EQ((std::vector<std::string>{"Office of Anna", "Home of Anna"}), names);
  // The results screen puts the tapped row's text into the search screen.
  results->Tap(0, 1);
  EXPECT_EQ("Home of Anna", UiText(c->getFilter()));
  EXPECT_TRUE(c->isEdited());
}

// Without a map (and offline) typing searches nothing; submit shows the
// no-map message (titles 520 and 813).
class SearchControllerNoMapTest : public SearchControllerTest {
 protected:
  bool WithMaps() override { return false; }
};

TEST_F(SearchControllerNoMapTest, WithoutAMapTypingSearchesNothingAndSubmitSaysSo) {
  SearchController* c = OpenScreen();
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(0, tq7CommonUi::CControllerSearchHost().GetInstalledMapCount());
  view->delegate->didChangeFilterValue(TStringImpl("meritxell"));
  timer.Tick(5);
  EXPECT_EQ(0, Searches());
  EXPECT_TRUE(c->model()->isMenuShown());
  c->onPushKeyboardSubmitButton();
  ASSERT_EQ(1u, views.titles.size());
  EXPECT_EQ("Nothing found", views.titles[0]);
  EXPECT_EQ("No map", views.messages[0]);
}

// The debug word in any letter case switches the utility's debug mode,
// empties the field and goes back to the map; the hint then ends with
// "(debug)"; typed again it switches back.
TEST_F(SearchControllerTest, TheDebugWordSwitchesTheDebugModeAndReturnsToTheMap) {
  SearchController* c = OpenScreen();
  ASSERT_NE(nullptr, c);
  ::CTQ7CommonUiUtil* util = ::CTQ7CommonUiUtil::Get();
  ASSERT_NE(nullptr, util);
  ASSERT_FALSE(util->GetDebugFlag());
  std::vector<std::string> heard;
  wayline_test::LoggingListener logging(&heard, "logging");
  Controller()->AddLoggingListener(&logging);
  const int popsBefore = views.popsToMap;
  view->delegate->didChangeFilterValue(TStringImpl("PloVit"));
  EXPECT_TRUE(util->GetDebugFlag());
  EXPECT_EQ("", UiText(c->getFilter()));
  EXPECT_EQ(popsBefore + 1, views.popsToMap);
  EXPECT_EQ("Search(debug)", UiText(c->getFilterHint()));
  EXPECT_EQ(0, Searches());
  view->delegate->didChangeFilterValue(TStringImpl("plovit"));
  EXPECT_FALSE(util->GetDebugFlag());
  EXPECT_EQ("Search", UiText(c->getFilterHint()));
  EXPECT_EQ((std::vector<std::string>{"logging:on", "logging:off"}), heard)
      << "the controller's logging listeners heard both";
  Controller()->RemoveLoggingListener(&logging);
}

// Around a place the menu has the favourites and places rows (alerts only
// with the controller's alerts flag) with their own icons and hint; the
// screen chosen for a destination says so through its view flag, and its
// close clears the pending choice.
TEST_F(SearchControllerTest, AroundAPlaceTheMenuIsShortAndTheClosePendingChoiceIsCleared) {
  Controller()->SetPendingLandmarkChoice(SearchController::kScreen);
  // The details page's "search around" opens it.
  search_controller_test::OpenSearchAroundFromDetails(vella);
  SearchController* c = SearchController::getInstance();
  ASSERT_NE(nullptr, c);
  view = views.Last();
  const std::vector<int32> icons = Icons(c);
  if (Controller()->AreAlertsSupported())
    EXPECT_EQ((std::vector<int32>{22182, 22195, 22183}), icons);
  else
    EXPECT_EQ((std::vector<int32>{22182, 22183}), icons);
  EXPECT_EQ("Search around", UiText(c->getFilterHint()));
  EXPECT_FALSE(c->getViewExtraFlag()) << "choosing a destination";
  ASSERT_NE(nullptr, c->getReferenceLandmark());
  EXPECT_EQ("Casa de la Vall", UiText(&c->getReferenceLandmark()->GetName()));
  // The search runs around the place.
  ASSERT_TRUE(Type(c, "meritxell"));
  EXPECT_GE(RowOf("Avinguda Meritxell"), 0);
  CloseScreen();
  EXPECT_EQ(-1, Controller()->GetPendingLandmarkChoice());
}

// The favourites row around a place lists the Home place and the favourites
// within 250 km of it, nearest to the current position first; one 300 km
// away is left out. With nothing near, text 520 shows.
TEST_F(SearchControllerTest, FavouritesAroundAPlaceListOnlyThoseNearIt) {
  tq7ApiImpl::TCoordinates here;
  ASSERT_EQ(0, ::CTQ7CommonUiUtil::Get()->GetCurrentCoordinates(here));
  ASSERT_TRUE(here.IsValid());
  CJSRLandmark reference;
  reference.SetName(u"Reference");
  reference.SetPosition(42.5063, 1.5218);
  const int32 fav = CNavInstructionsRenderer::kStoreFavourites;
  // 10 km east and west of the reference, and 300 km north.
  Put(fav, u"East", 42.5063, 1.6438);
  Put(fav, u"Far", 45.2, 1.5218);
  Put(fav, u"West", 42.5063, 1.3998);
  Put(CNavInstructionsRenderer::kStoreHome, u"Home", 42.5100, 1.5300);
  SearchController* c = SearchController::open(&reference, false);
  ASSERT_NE(nullptr, c);
  view = views.Last();
  const size_t before = views.views.size();
  c->didTapItem(0, 0);
  ASSERT_EQ(before + 1, views.views.size()) << "the results screen";
  RecordingListView* results = views.Last();
  results->Read();
  ASSERT_EQ(1u, results->chapters.size());
  std::vector<std::string> names;
  std::vector<double> distances;
  for (const auto& r : results->chapters[0].rows) names.push_back(r.text);
  ASSERT_EQ(3u, names.size());
  EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "Far"));
  // Nearest to the current position first.
  auto distanceOf = [&](const std::string& n) {
    const double lon = n == "East" ? 1.6438 : n == "West" ? 1.3998 : 1.5300;
    const double lat = n == "Home" ? 42.5100 : 42.5063;
    return tq7ApiImpl::TCoordinates(lat, lon, 0).DistanceTo(here);
  };
  for (size_t i = 1; i < names.size(); ++i) EXPECT_LE(distanceOf(names[i - 1]), distanceOf(names[i])) << names[i];
  results->Close();
  timer.Tick(5);
  // Only the far one left: nothing near.
  CTQ7CommonUiLandmarkStore& favourites = Controller()->GetStore(fav);
  for (int32 i = CNavInstructionsRenderer::GetPlaceCount(favourites) - 1; i >= 0; --i) {
    TStoredLandmark l;
    ASSERT_TRUE(CNavInstructionsRenderer::GetPlaceAt(favourites, i, l));
    if (std::u16string(l.name.GetString()) != u"Far") {
      ASSERT_TRUE(CNavInstructionsRenderer::DeletePlaceAt(favourites, i));
    }
  }
  ASSERT_TRUE(CNavInstructionsRenderer::DeletePlaceAt(Controller()->GetStore(CNavInstructionsRenderer::kStoreHome), 0));
  c->didTapItem(0, 0);
  ASSERT_EQ(1u, views.messages.size());
  EXPECT_EQ("Nothing found", views.messages[0]);
}

}  // namespace
