// The points-of-interest screens on the engine started through the common
// UI (Andorra map): the categories of setting 93, the one search object the
// screens share (the screen that searches hears the end), a category search
// finding the written map's places of that category around the centre, one
// of a category the map has no place of ending in text 520, and the
// along-route screen's
// search along the route.
#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuController.h"
#include "Engine/TQ7CommonUi/mvc/search/POIsController.h"
#include "support/ui_views.h"
#include "support/common_ui_host.h"

namespace {

using mvc::POIsController;
using tq7CommonUi::CTQ7CommonUiSearch;

class POIScreensTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    WriteUiStrings({{40, u"Points of interest"}, {520, u"Nothing found"}, {813, u"No map and no connection"}});
    const std::string folder = root + "/settings";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    const tq7ApiImpl::TStringImpl f(folder.c_str());
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(&f);
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    settings = CNavInstructionsRenderer::GetInstance()->GetSettings();
    ASSERT_NE(nullptr, settings);
    mvc::SetViewFactory(&views);
  }
  void TearDown() override {
    for (auto& v : views.views)
      if (!v->released) v->Close();
    timer.Tick(5);
    POIsController::releaseSearch();
    views.DestroyOpenDialogs();
    mvc::SetViewFactory(nullptr);
    settings = nullptr;
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
    CommonUiHost::TearDown();
  }
  // The row of a category id, -1 without one.
  static int32 RowOf(POIsController* c, int64 id) {
    for (int32 i = 0; i < c->getItemsCount(0); ++i)
      if (c->getModel()->getItemExtrasId(0, i) == id) return i;
    return -1;
  }
  bool SearchEnded() {
    return TickFor([&] {
      return views.views.size() + views.messages.size() > shownBefore &&
             POIsController::getSharedSearch()->GetCurrentSearchKind() == CTQ7CommonUiSearch::kIdle;
    });
  }

  // The controller's own settings, which the screens read.
  tq7CommonUi::CTQ7CommonUiSettings* settings = nullptr;
  wayline_test::RecordingViewFactory views;
  // Views and messages before the search.
  size_t shownBefore = 0;
};

TEST_F(POIScreensTest, TheListShowsTheCategoriesOfSetting93AndScreensShareOneSearch) {
  tq7Api::ITQ7PoiCategories* categories = nullptr;
  ASSERT_TRUE(settings->GetPoiCategories(93, categories));
  const tq7Api::IList<tq7Api::ILandmarkCategory>* list = categories->GetCategories();
  ASSERT_NE(nullptr, list);
  ASSERT_GT(list->Count(), 1);

  POIsController* first = POIsController::show(nullptr, false);
  wayline_test::RecordingListView* view = views.Last();
  ASSERT_NE(nullptr, view);
  view->Read();
  EXPECT_EQ("Points of interest", view->title);
  ASSERT_EQ(size_t(list->Count()), view->chapters.at(0).rows.size());
  for (int32 i = 0; i < list->Count(); ++i) {
    EXPECT_EQ(wayline_test::UiText(&list->GetAt(i)->GetName()), view->chapters[0].rows[size_t(i)].text) << i;
    EXPECT_EQ(int64(list->GetAt(i)->GetId()), first->getModel()->getItemExtrasId(0, i));
  }
  CTQ7CommonUiSearch* shared = POIsController::getSharedSearch();
  ASSERT_NE(nullptr, shared);
  EXPECT_TRUE(shared->IsInitialized());
  EXPECT_EQ(first, shared->GetSearchListener());

  // The second screen takes the same object and listens to it.
  POIsController* second = POIsController::show(nullptr, false);
  EXPECT_EQ(shared, POIsController::getSharedSearch());
  EXPECT_EQ(second, shared->GetSearchListener());
  // The newer screen goes while the first stays open: nothing listens to a
  // freed screen, and a tap on the first makes it the listener again.
  wayline_test::RecordingListView* secondView = views.Last();
  secondView->Close();
  ASSERT_TRUE(TickFor([&] { return !mvc::Displayable::isValidDisplayable(second); }));
  EXPECT_EQ(nullptr, shared->GetSearchListener());
  view->Tap(0, 0);
  EXPECT_EQ(first, shared->GetSearchListener());
}

TEST_F(POIScreensTest, LauncherScreen18OpensThePointsOfInterestAroundThePosition) {
  mvc::RegisterMenuScreens();
  const size_t before = views.views.size();
  EXPECT_EQ(1, mvc::ControllerLauncher::Instance().CreateController(mvc::kPOIsScreen));
  ASSERT_EQ(before + 1, views.views.size());
  wayline_test::RecordingListView* view = views.Last();
  view->Read();
  EXPECT_EQ("Points of interest", view->title);
  EXPECT_FALSE(view->chapters.at(0).rows.empty());
  CTQ7CommonUiSearch* shared = POIsController::getSharedSearch();
  ASSERT_NE(nullptr, shared);
  EXPECT_NE(nullptr, dynamic_cast<POIsController*>(shared->GetSearchListener()));
}

TEST_F(POIScreensTest, ACategorySearchFindsTheMapsPlacesOfThatCategoryAroundTheCentre) {
  ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
  CJSRLandmark centre;
  centre.GetQualifiedCoordinates().GetCoordinates().Set(42.5078, 1.5211, 0);
  POIsController* c = POIsController::show(&centre, false);
  ASSERT_NE(nullptr, c->getCentre());
  ASSERT_GT(c->getItemsCount(0), 0);
  shownBefore = views.views.size();
  // The first category of setting 93: the parkings.
  views.Last()->Tap(0, 0);
  EXPECT_EQ(CTQ7CommonUiSearch::ESTAroundLandmark, POIsController::getSharedSearch()->GetAroundSubKind());
  ASSERT_TRUE(SearchEnded());
  // The written map's parkings of Andorra (only they: the category was
  // selected), the nearest El Trilla's, some 400 m away; the results screen
  // opens, no "nothing found".
  CTQ7CommonUiSearch* shared = POIsController::getSharedSearch();
  ASSERT_GT(shared->GetAroundResultCount(0), 0);
  bool near = false;
  for (int32 i = 0; i < shared->GetAroundResultCount(0); ++i) {
    tq7Api::ILandmark* e = shared->GetAroundResultEntry(0, i);
    const std::string name = wayline_test::UiText(&e->GetName());
    const tq7Api::ICoordinates& at = e->GetQualifiedCoordinates().GetCoordinates();
    EXPECT_FALSE(name.empty()) << i;
    EXPECT_NEAR(42.51, at.GetLatitude(), 0.1) << name;
    EXPECT_NEAR(1.55, at.GetLongitude(), 0.1) << name;
    near = near || (std::fabs(at.GetLatitude() - 42.5078) < 0.01 && std::fabs(at.GetLongitude() - 1.5211) < 0.01 &&
                    name.find("Trill") != std::string::npos);
  }
  EXPECT_TRUE(near) << "the parking of El Trilla near the centre";
  EXPECT_EQ(0, shared->GetAroundResultCount(1) + shared->GetAroundResultCount(2));
  EXPECT_GT(views.views.size(), shownBefore) << "the results screen";
  EXPECT_TRUE(views.messages.empty());
}

TEST_F(POIScreensTest, ACategoryWithoutPlacesOnTheMapTellsThatNothingWasFound) {
  ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
  CJSRLandmark centre;
  centre.GetQualifiedCoordinates().GetCoordinates().Set(42.5078, 1.5211, 0);
  POIsController* c = POIsController::show(&centre, false);
  ASSERT_GT(c->getItemsCount(0), 1);
  shownBefore = views.views.size();
  // The second category of setting 93: the written map has no place of it.
  views.Last()->Tap(0, 1);
  ASSERT_TRUE(SearchEnded());
  CTQ7CommonUiSearch* shared = POIsController::getSharedSearch();
  EXPECT_EQ(0, shared->GetAroundResultCount(0) + shared->GetAroundResultCount(1) + shared->GetAroundResultCount(2));
  EXPECT_EQ(shownBefore, views.views.size()) << "no results screen";
  EXPECT_EQ(std::vector<std::string>{"Nothing found"}, views.messages);
  EXPECT_EQ(std::vector<std::string>{""}, views.titles);

  // A search of every point of interest afterwards is not held to that
  // category: the parking of El Trilla is found again.
  views.messages.clear();
  shownBefore = views.views.size();
  ASSERT_EQ(0, shared->SearchAllPOIsAround(&centre));
  ASSERT_TRUE(SearchEnded());
  bool parking = false;
  for (int32 i = 0; i < shared->GetAroundResultCount(0); ++i)
    parking = parking || wayline_test::UiText(&shared->GetAroundResultEntry(0, i)->GetName()).find("Trill") !=
                             std::string::npos;
  EXPECT_TRUE(parking) << shared->GetAroundResultCount(0) << " results";
}

TEST_F(POIScreensTest, TheAlongRouteScreenSearchesAlongTheRouteWhileItLives) {
  mvc::SearchAlongRouteController* c = mvc::SearchAlongRouteController::create();
  ASSERT_NE(nullptr, c);
  CTQ7CommonUiSearch* shared = POIsController::getSharedSearch();
  ASSERT_NE(nullptr, shared);
  EXPECT_TRUE(shared->IsSearchAlongRouteEnabled());
  views.Last()->Close();
  ASSERT_TRUE(TickFor([&] { return !mvc::Displayable::isValidDisplayable(c); }));
  EXPECT_FALSE(shared->IsSearchAlongRouteEnabled());
  // Without a view there is no screen.
  views.refuse = true;
  EXPECT_EQ(nullptr, mvc::SearchAlongRouteController::create());
  EXPECT_FALSE(shared->IsSearchAlongRouteEnabled());
}

}  // namespace
