// The search screen's list and its full-text searcher on the engine started
// through the common UI over the written Andorra map: the menu rows, typed
// text turned into one search at a time (the newest text last), the results
// replacing the menu and shared with the next screen, the menu back when
// the text is emptied.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearchHost.h"
#include "Engine/TQ7CommonUi/mvc/search/FTSSearcher.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchModel.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "support/common_ui_host.h"
#include "support/search_controller_side.h"
#include "support/search_screen_listeners.h"

namespace search_screen_test {
namespace {

using tq7CommonUi::CTQ7CommonUiSearch;

std::string Utf8(const tq7Api::IString& s) { return std::string(tq7PAString(s.GetBuffer(), s.GetLength()).GetString()); }

// What the search needs of the screen controller: Andorra as the country.
struct ControllerSide : wayline_test::SearchControllerSide {
  ControllerSide() { country = u"AND"; }
};

using Screen = wayline_test::TypingSearchScreen;

std::vector<int32> Icons(mvc::SearchModel& m) {
  std::vector<int32> out;
  for (int32 i = 0; i < m.getItemsCount(0); ++i)
    out.push_back(static_cast<SimpleModelItem*>(m.getItem(0, i))->getIconId());
  return out;
}
std::vector<int32> Actions(mvc::SearchModel& m) {
  std::vector<int32> out;
  for (int32 i = 0; i < m.getItemsCount(0); ++i) out.push_back(m.getActionId(0, i));
  return out;
}

class SearchScreenTest : public wayline_test::CommonUiHost {
 protected:
  void TearDown() override {
    if (searcher) searcher->release();
    searcher = nullptr;
    if (model) model->release();
    model = nullptr;
    main.reset();
    CTQ7CommonUiSearch::ReleaseSharedSearchState();
    CommonUiHost::TearDown();
  }
  void Start() {
    ASSERT_EQ(0, StartCommonUi());
    ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
    main.reset(new CTQ7CommonUiSearch(Manager(), &side));
    ASSERT_TRUE(main->Initialize());
    MakeScreen();
  }
  // The list, the screen and its searcher over the main search object.
  void MakeScreen() {
    model = new mvc::SearchModel(false);
    ASSERT_TRUE(model->initialize());
    screen.reset(new Screen(model));
    searcher = new mvc::FTSSearcher(main.get());
    ASSERT_TRUE(searcher->setListener(screen.get()));
    screen->searcher = searcher;
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (int32 i = 0; i < model->getItemsCount(0); ++i) out.push_back(Utf8(*model->getSimpleText(0, i)));
    return out;
  }
  // The searches around a place that reached the engine's search service.
  int Searches() { return log().Count("~~~. CTQ7CommonUiSearch::StartSearch - ESTAround"); }

  ControllerSide side;
  std::unique_ptr<CTQ7CommonUiSearch> main;
  mvc::SearchModel* model = nullptr;
  mvc::FTSSearcher* searcher = nullptr;
  std::unique_ptr<Screen> screen;
};

TEST_F(SearchScreenTest, TheMenuRowsFollowTheModeAndTheAlertsFlag) {
  ASSERT_EQ(0, StartCommonUi());
  struct Case {
    bool around, alerts;
    std::vector<int32> icons, actions;
  };
  const Case cases[] = {
      {false, false, {22066, 22063, 22062, 22061, 22065, 22064}, {0, 1, 2, 4, 5, 6}},
      {false, true, {22066, 22063, 22062, 22190, 22061, 22065, 22064}, {0, 1, 2, 3, 4, 5, 6}},
      {true, false, {22182, 22183}, {1, 5}},
      {true, true, {22182, 22195, 22183}, {1, 3, 5}},
  };
  for (const Case& c : cases) {
    mvc::SearchModel* m = new mvc::SearchModel(c.around, c.alerts);
    ASSERT_TRUE(m->initialize());
    EXPECT_TRUE(m->isMenuShown());
    EXPECT_EQ(c.icons, Icons(*m)) << c.around << c.alerts;
    EXPECT_EQ(c.actions, Actions(*m)) << c.around << c.alerts;
    EXPECT_TRUE(m->supportsFiltering());
    EXPECT_EQ(4, m->getKeyboardType());
    m->release();
  }
}

TEST_F(SearchScreenTest, TypedTextBecomesResultRowsSharedWithTheNextScreen) {
  Start();
  screen->Type("meritxell");
  EXPECT_TRUE(screen->busy);
  ASSERT_TRUE(TickUntil([&] { return !screen->reasons.empty(); }));
  EXPECT_EQ(std::vector<int>{0}, screen->reasons);
  EXPECT_FALSE(screen->busy);
  EXPECT_FALSE(model->isMenuShown());
  const std::vector<std::string> rows = Rows();
  ASSERT_FALSE(rows.empty());
  bool avenue = false;
  for (const std::string& r : rows) avenue |= r == "Avinguda Meritxell";
  EXPECT_TRUE(avenue) << rows.front();
  auto* shared = CTQ7CommonUiSearch::GetSharedSearchResults();
  EXPECT_EQ(int(rows.size()), shared->Count());
  // The same text again, with blanks around it: no new search.
  screen->Type("  meritxell ");
  for (int i = 0; i < 10; ++i) timer.Tick();
  EXPECT_EQ(1, Searches());
  // Emptying the field brings the menu back.
  screen->Type("");
  EXPECT_TRUE(model->isMenuShown());
  EXPECT_TRUE(model->isChanged());
  EXPECT_EQ(6, model->getItemsCount(0));
}

TEST_F(SearchScreenTest, ANewerTextCancelsTheRunningSearchAndExactlyOneMoreRuns) {
  Start();
  screen->Type("meri");
  ASSERT_TRUE(TickUntil([&] { return main && searcher->getSearch()->GetCurrentSearchKind() == 0 &&
                                     !searcher->getSearch()->GetTimer().IsActive(); }));
  const size_t mark = log().lines.size();
  screen->Type("merit");
  screen->Type("meritxell");  // read when the restart runs
  ASSERT_TRUE(TickUntil([&] { return !screen->reasons.empty(); }));
  for (int i = 0; i < 20; ++i) timer.Tick();
  EXPECT_EQ(2, Searches());
  EXPECT_EQ(1, log().CountSince(mark, "~~~CANCEL SEARCH"));
  EXPECT_EQ(std::vector<int>{0}, screen->reasons) << "the cancelled search is not reported";
  EXPECT_FALSE(model->isMenuShown());
  EXPECT_FALSE(Rows().empty());
}

TEST_F(SearchScreenTest, ATextTypedBeforeTheFirstSearchLeftTheTimerStillEndsWithItsSearch) {
  Start();
  screen->Type("meri");
  screen->Type("meritxell");  // the first has not reached the engine yet
  ASSERT_TRUE(TickUntil([&] { return !screen->reasons.empty(); }));
  EXPECT_EQ(std::vector<int>{0}, screen->reasons);
  // The engine searched the newer text only.
  EXPECT_EQ(1, Searches());
  const char* started = "Free text search started for string meri";
  EXPECT_EQ(1, log().Count(started));
  EXPECT_EQ(1, log().Count("Free text search started for string meritxell"));
  EXPECT_FALSE(Rows().empty());
}

TEST_F(SearchScreenTest, WithoutMapsAndOfflineTypingSearchesNothing) {
  Start();
  side.maps = 0;
  screen->Type("meritxell");
  for (int i = 0; i < 10; ++i) timer.Tick();
  EXPECT_EQ(0, Searches());
  EXPECT_TRUE(model->isMenuShown());
}

TEST(CollectNearby, PlacesNearTheReferenceComeNearestToThePositionFirstAnEqualOneBefore) {
  CJSRLandmark reference;
  reference.SetPosition(42.5063, 1.5218);
  auto place = [](const char16_t* name, double lat, double lon) {
    CJSRLandmark l;
    l.SetName(name);
    if (lat < 90) l.SetPosition(lat, lon);
    return l;
  };
  // The position lies 10 km north of the reference: the two places 10 km
  // east and west of it are equally far from it.
  const tq7ApiImpl::TCoordinates here(42.5963, 1.5218, 0);
  tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> list;
  std::vector<double> distances;
  const CJSRLandmark places[] = {place(u"east", 42.5063, 1.6438), place(u"far", 45.2, 1.5218),
                                 place(u"west", 42.5063, 1.3998), place(u"here", 42.5963, 1.5218),
                                 place(u"nowhere", 99, 0)};
  for (const CJSRLandmark& p : places) mvc::collectNearby(p, list, distances, reference, here);
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(Utf8(list.GetAt(i)->GetName()));
  EXPECT_EQ((std::vector<std::string>{"here", "west", "east"}), names) << "300 km away and without a position: left out";
  ASSERT_EQ(3u, distances.size());
  EXPECT_TRUE(std::is_sorted(distances.begin(), distances.end()));
  // Without a current position nothing can be ordered: nothing is added.
  tq7ApiImpl::TCoordinates unknown;
  mvc::collectNearby(places[0], list, distances, reference, unknown);
  EXPECT_EQ(3, list.Count());
}

// The search over the started controller's own services: its settings keep
// the country, its navigation control answers the state, formats the
// distances and the screen's list shows the avenue.
TEST_F(SearchScreenTest, OverTheControllersServicesTheAvenueReachesTheList) {
  ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());  // made by the bridge before the start
  WriteUiStrings({{238, u"m"}, {239, u"km"}});
  ASSERT_EQ(0, StartCommonUi());
  ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
  ASSERT_TRUE(CNavInstructionsRenderer::HasInstance());
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  ASSERT_NE(nullptr, controller->GetSettings());
  controller->GetSettings()->SetText(87, "AND");
  tq7CommonUi::CControllerSearchHost host;
  EXPECT_TRUE(host.HasNavigation());
  EXPECT_FALSE(host.IsRouting());
  EXPECT_GE(host.GetInstalledMapCount(), 1);
  main.reset(new CTQ7CommonUiSearch(Manager(), &host));
  ASSERT_TRUE(main->Initialize());
  tq7ApiImpl::TStringImpl country;
  ASSERT_TRUE(main->GetSelectedCountry(country));
  EXPECT_EQ("Andorra", Utf8(country));
  EXPECT_EQ("AND", controller->GetSettings()->GetText(87));
  MakeScreen();
  // The engine has no position yet: the search goes around a shown place
  // (as from its location details page).
  CJSRLandmark place;
  place.SetName(u"Casa de la Vall");
  place.SetPosition(42.5063, 1.5218);
  screen->reference = &place;
  screen->Type("meritxell");
  ASSERT_TRUE(TickUntil([&] { return !screen->reasons.empty(); }));
  ASSERT_EQ(std::vector<int>{0}, screen->reasons);
  int32 avenue = -1;
  const std::vector<std::string> rows = Rows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == "Avinguda Meritxell") avenue = int32(i);
  ASSERT_GE(avenue, 0) << (rows.empty() ? "" : rows.front());
  tq7ApiImpl::TStringImpl value, unit;
  ASSERT_TRUE(searcher->getSearch()->GetAroundResultDistance(value, unit, 0, avenue));
  EXPECT_TRUE(Utf8(unit) == "m" || Utf8(unit) == "km") << Utf8(unit);
  EXPECT_FALSE(Utf8(value).empty());
  for (size_t i = 0; getenv("SEARCH_DEMO") && i < rows.size(); ++i) {
    searcher->getSearch()->GetAroundResultDistance(value, unit, 0, int32(i));
    printf("common ui search screen \"meritxell\": row %zu %s, %s %s\n", i, rows[i].c_str(), Utf8(value).c_str(),
           Utf8(unit).c_str());
  }
}

}  // namespace
}  // namespace search_screen_test
