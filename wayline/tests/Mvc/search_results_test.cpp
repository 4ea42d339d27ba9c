// The search results screen on the engine started through the common UI
// (Andorra map): a real free-text search around Andorra la Vella listed in
// chapters (titled only with search along the route), the chosen result kept
// as the next search screen's text and shown on the map, lists of places,
// text 520 instead of an empty screen, and the points-of-interest screens
// opening it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationCoordinates.h"
#include "Engine/TQ7CommonUi/mvc/search/FTSSearcher.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchResultsController.h"
#include "support/ui_views.h"
#include "support/search_views.h"
#include "support/common_ui_host.h"
#include "support/held_place_list.h"
#include "support/around_search_result.h"

namespace {

using mvc::SearchResultsController;
using tq7CommonUi::CTQ7CommonUiSearch;

using PlaceList = wayline_test::HeldPlaceList;

using Finished = wayline_test::AroundSearchResult;

class SearchResultsTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    WriteUiStrings({{42, u"Results"},
                    {43, u"Along the route"},
                    {44, u"Around the destination"},
                    {45, u"Around the place"},
                    {520, u"Nothing found"}});
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    mvc::SetViewFactory(&views);
  }
  void TearDown() override {
    for (auto& v : views.views)
      if (!v->released) v->Close();
    timer.Tick(5);
    views.DestroyOpenDialogs();
    if (search) mvc::ControllerMainSearch()->ReleaseSearch(search);
    search = nullptr;
    mvc::SetOpenSearchScreen(nullptr);
    SearchResultsController::clearLastSearch();
    CTQ7CommonUiSearch::ReleaseSharedSearchState();
    mvc::SetViewFactory(nullptr);
    CommonUiHost::TearDown();
  }

  // "meritxell" around Andorra la Vella in a search object of the screen
  // controller's search.
  CTQ7CommonUiSearch* SearchMeritxell() {
    if (!apiimpl_test::WriteAndorraMap(*Manager(), true)) return nullptr;
    CTQ7CommonUiSearch* main = mvc::ControllerMainSearch();
    search = main ? main->CreateSearch() : nullptr;
    if (!search || (!search->IsInitialized() && !search->Initialize())) return nullptr;
    search->SetSearchListener(&finished);
    CJSRLandmark centre;
    centre.SetPosition(42.5063, 1.5218);
    const tq7ApiImpl::TStringImpl text("meritxell");
    if (search->SearchAround(&text, &centre) != 0) return nullptr;
    if (!TickFor([&] { return finished.result != 1; }) || finished.result != 0) return nullptr;
    search->SetSearchListener(nullptr);
    return search;
  }
  static int32 RowNamed(const wayline_test::ReadChapter& chapter, const std::string& name) {
    for (size_t i = 0; i < chapter.rows.size(); ++i)
      if (chapter.rows[i].text == name) return int32(i);
    return -1;
  }

  wayline_test::RecordingViewFactory views;
  CTQ7CommonUiSearch* search = nullptr;
  Finished finished;
};

TEST_F(SearchResultsTest, ASearchListsItsResultsAndATapKeepsTheTextAndShowsThePlace) {
  CTQ7CommonUiSearch* s = SearchMeritxell();
  ASSERT_NE(nullptr, s);
  const int32 found = s->GetAroundResultCount(0);
  ASSERT_GT(found, 0);
  EXPECT_EQ(0, s->GetAroundResultCount(1) + s->GetAroundResultCount(2));
  // A restored text of the search screen (mode 1) is emptied.
  CTQ7CommonUiSearch::SetSharedSearchText(tq7ApiImpl::TStringImpl("old text"), false, 1);

  SearchResultsController::show(s);
  EXPECT_EQ(0, CTQ7CommonUiSearch::GetSharedSearchMode());
  EXPECT_EQ("", wayline_test::UiText(CTQ7CommonUiSearch::GetSharedSearchText()));
  EXPECT_EQ(s, SearchResultsController::getLastSearch());
  ASSERT_EQ(1u, views.views.size());
  wayline_test::RecordingListView* view = views.Last();
  view->Read();
  EXPECT_EQ("Results", view->title);
  ASSERT_EQ(1u, view->chapters.size());
  EXPECT_EQ("", view->chapters[0].title) << "no titles without search along the route";
  EXPECT_EQ(size_t(found), view->chapters[0].rows.size());
  EXPECT_FALSE(view->data->isExpandable());
  EXPECT_TRUE(view->data->isChapterExpanded(0));
  const int32 avenue = RowNamed(view->chapters[0], "Avinguda Meritxell");
  ASSERT_GE(avenue, 0);

  // No search screen open: the row's text waits for the next one (mode 1),
  // the place goes onto the map.
  view->Tap(0, avenue);
  EXPECT_EQ("Avinguda Meritxell", wayline_test::UiText(CTQ7CommonUiSearch::GetSharedSearchText()));
  EXPECT_EQ(1, CTQ7CommonUiSearch::GetSharedSearchMode());
  EXPECT_EQ(1, views.popsToMap);
  EXPECT_TRUE(views.messages.empty());

  // A search object that goes is forgotten.
  SearchResultsController::forgetSearch(s);
  EXPECT_EQ(nullptr, SearchResultsController::getLastSearch());
}

TEST_F(SearchResultsTest, WithSearchAlongTheRouteTheChaptersAreTitledAndTheLastIsExpanded) {
  // Results around the place, then search along the route on (as while the
  // along-route screen is open).
  CTQ7CommonUiSearch* s = SearchMeritxell();
  ASSERT_NE(nullptr, s);
  ASSERT_GT(s->GetAroundResultCount(0), 0);
  s->EnableSearchAlongRoute(true);
  SearchResultsController::show(s);
  wayline_test::RecordingListView* view = views.Last();
  ASSERT_NE(nullptr, view);
  view->Read();
  // The around-the-place chapter, titled 45.
  ASSERT_EQ(1u, view->chapters.size());
  EXPECT_EQ("Around the place", view->chapters[0].title);
  EXPECT_TRUE(view->data->isExpandable());
  EXPECT_TRUE(view->data->isChapterExpanded(0));

  // The model's chapters for lists 0 and 2 on the same search: only the
  // last one (the along-route one) is expanded.
  mvc::SearchResultsModel* twice = new mvc::SearchResultsModel();
  ASSERT_TRUE(twice->fillAroundChapter(0, s));
  ASSERT_TRUE(twice->fillAroundChapter(1, s));  // empty: no chapter
  ASSERT_EQ(1, twice->getChaptersCount());
  ASSERT_TRUE(twice->fillAroundChapter(0, s));
  EXPECT_EQ(2, twice->getChaptersCount());
  EXPECT_FALSE(twice->isChapterExpanded(0));
  EXPECT_TRUE(twice->isChapterExpanded(1));
  EXPECT_FALSE(twice->fillAroundChapter(3, s));
  twice->release();
}

TEST_F(SearchResultsTest, AListOfPlacesOrNothingFound) {
  // A null or empty list: text 520, no screen.
  SearchResultsController::show(nullptr, false);
  PlaceList empty;
  SearchResultsController::show(&empty, true);
  EXPECT_TRUE(views.views.empty());
  EXPECT_EQ((std::vector<std::string>{"Nothing found", "Nothing found"}), views.messages);
  EXPECT_EQ((std::vector<std::string>{"", ""}), views.titles);

  PlaceList places;
  CJSRLandmark a, b;
  a.SetName(tq7ApiImpl::TStringImpl("Casa de la Vall"));
  a.SetPosition(42.5065, 1.5206);
  b.SetName(tq7ApiImpl::TStringImpl("Caldea"));
  b.SetPosition(42.5112, 1.5383);
  places.Add(a);
  places.Add(b);
  wayline_test::FilterRecordingSearchScreen screen;
  mvc::SetOpenSearchScreen(&screen);
  struct Case {
    bool takeText;
    std::vector<std::string> filters;
    std::string shared;
  } cases[] = {{true, {"Caldea refresh"}, "kept"}, {false, {}, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.takeText);
    screen.filters.clear();
    CTQ7CommonUiSearch::SetSharedSearchText(tq7ApiImpl::TStringImpl("kept"), false, 1);
    const size_t before = views.views.size();
    SearchResultsController::show(&places, c.takeText);
    ASSERT_EQ(before + 1, views.views.size());
    wayline_test::RecordingListView* view = views.Last();
    view->Read();
    ASSERT_EQ(1u, view->chapters.size());
    EXPECT_EQ("", view->chapters[0].title);
    ASSERT_EQ(2u, view->chapters[0].rows.size());
    EXPECT_EQ("Casa de la Vall", view->chapters[0].rows[0].text);
    EXPECT_FALSE(view->data->isExpandable());
    // The search screen is open: it takes the text, or the shared text is
    // emptied.
    view->Tap(0, 1);
    EXPECT_EQ(c.filters, screen.filters);
    EXPECT_EQ(c.shared, wayline_test::UiText(CTQ7CommonUiSearch::GetSharedSearchText()));
    view->Close();
  }
  EXPECT_EQ(2, views.popsToMap);
  EXPECT_EQ(nullptr, SearchResultsController::getLastSearch()) << "lists are no search";
}

TEST_F(SearchResultsTest, WithoutAViewNoScreenIsLeftBehind) {
  PlaceList places;
  CJSRLandmark a;
  a.SetName(tq7ApiImpl::TStringImpl("Caldea"));
  a.SetPosition(42.5112, 1.5383);
  places.Add(a);
  views.refuse = true;
  SearchResultsController::show(&places, false);
  EXPECT_TRUE(views.views.empty());
  EXPECT_TRUE(views.messages.empty());
}

}  // namespace
