// The Home and Work search on the engine started through the common UI with
// the written Andorra map: the favourites of the top-level controller's
// store as the first rows, the free-text search around Andorra la Vella
// replacing them, the chosen place stored as Home or Work, and the route to
// it started at the close when the grid's go-home entry asked for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/LandmarkModelItem.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/mvc/grid/GridController.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuController.h"
#include "Engine/TQ7CommonUi/mvc/search/HomeAndWork.h"
#include "Platform/Periphery/ApiString.h"
#include "support/ui_views.h"
#include "support/common_ui_host.h"
#include "support/wwm_writer.h"

namespace {

using mvc::SearchHomeAndWorkController;
using tq7Api::CTQ7CommonUiNavigation;
using tq7ApiImpl::TStringImpl;
using wayline_test::RecordingListView;
using wayline_test::UiText;

class HomeWorkTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    WriteUiStrings({{718, u"Home"}, {719, u"Work"}, {723, u"Set Home"}, {724, u"Set Work"}, {722, u"Not set"},
                    {39, u"Favourites"}});
    const wwm_test::Bytes world = wwm_test::AndorraWorld(apiimpl_test::AndorraCountry());
    for (const std::string& base : {phone, card}) wayline_test::WriteFile(base + "Data/Res/WWM.mmd", world);
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    // (The controller readies its stores at its first frame.)
    ASSERT_TRUE(CNavInstructionsRenderer::GetInstance()->InitializeStores());
    CNavInstructionsRenderer* r = CNavInstructionsRenderer::GetInstance();
    if (!r->GetNavLayout()) r->Initialize();
    ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
    control = dynamic_cast<CTQ7CommonUiNavigation*>(r->GetNavigation());
    ASSERT_NE(nullptr, control);
    r->GetSettings()->SetBool(28, true);
    mvc::SetViewFactory(&views);
    mvc::RegisterMenuScreens();
  }
  void TearDown() override {
    views.PlayRequestedCloses();
    for (auto& v : views.views)
      if (!v->released) v->Close();
    timer.Tick(5);
    views.DestroyOpenDialogs();
    mvc::SetViewFactory(nullptr);
    if (control) control->ResetQuietly();
    CommonUiHost::TearDown();
  }
  CTQ7CommonUiLandmarkStore& Store(int32 i) { return CNavInstructionsRenderer::GetInstance()->GetStore(i); }
  void Put(int32 store, const char16_t* name, double lat, double lon) {
    TStoredLandmark l;
    l.name = name;
    l.latitude = lat;
    l.longitude = lon;
    ASSERT_TRUE(CNavInstructionsRenderer::AddPlace(Store(store), l));
  }
  std::vector<std::string> Names(int32 store) {
    std::vector<std::string> out;
    for (int32 i = 0; i < CNavInstructionsRenderer::GetPlaceCount(Store(store)); ++i) {
      TStoredLandmark l;
      CNavInstructionsRenderer::GetPlaceAt(Store(store), i, l);
      out.push_back(tq7PAString(l.name.GetString()).GetString());
    }
    return out;
  }
  TStoredLandmark Entry(int32 store) {
    TStoredLandmark l;
    CNavInstructionsRenderer::GetPlaceAt(Store(store), 0, l);
    return l;
  }
  // The screen; around: search around Andorra la Vella (the host has no
  // position fix of its own).
  SearchHomeAndWorkController* Open(bool home, bool around = false) {
    CJSRLandmark vella;
    vella.SetPosition(42.5063, 1.5218);
    auto* c = new SearchHomeAndWorkController(around ? &vella : nullptr, home);
    view = views.Last();
    if (view) view->Read();
    return c;
  }
  std::vector<std::string> Rows() {
    view->Read();
    std::vector<std::string> out;
    if (!view->chapters.empty())
      for (const auto& r : view->chapters[0].rows) out.push_back(r.text);
    return out;
  }
  // Types the text and waits for the search's end; the result rows.
  bool Search(SearchHomeAndWorkController* c, const char* text) {
    c->didChangeFilterValue(TStringImpl(text));
    return TickFor([&] { return !c->searcher()->isSearching() && !c->model()->favouritesShown(); });
  }
  int32 RowOf(const std::string& text) {
    const std::vector<std::string> rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].find(text) != std::string::npos) return int32(i);
    return -1;
  }
  // Whether a route request to the place was made after the close.
  bool RouteRequested() { return control->GetWaypointCount() > 0; }
  void CloseScreen() {
    views.PlayRequestedCloses();
    timer.Tick(5);
  }

  CTQ7CommonUiNavigation* control = nullptr;
  wayline_test::RecordingViewFactory views;
  RecordingListView* view = nullptr;
};

// The favourites are listed by name. Favourite 2 tapped on the Home screen
// becomes the only Home entry under
// the name Home and leaves the favourites; with nothing pending no route
// starts at the close.
TEST_F(HomeWorkTest, AFavouriteBecomesHomeAndLeavesTheFavourites) {
  const int32 fav = CNavInstructionsRenderer::kStoreFavourites, home = CNavInstructionsRenderer::kStoreHome;
  Put(fav, u"Vella", 42.5063, 1.5218);
  Put(fav, u"Escaldes", 42.5100, 1.5380);
  Put(fav, u"Encamp", 42.5346, 1.5801);
  Put(home, u"Home", 42.4700, 1.4900);
  SearchHomeAndWorkController* c = Open(true);
  ASSERT_NE(nullptr, view);
  EXPECT_EQ("Set Home", view->title);
  EXPECT_EQ("Set Home", UiText(c->getFilterHint()));
  EXPECT_EQ(4, c->getKeyboardType());
  EXPECT_EQ(3u, Rows().size());
  EXPECT_TRUE(c->getViewExtraFlag()) << "nothing pending";
  EXPECT_EQ(2, RowOf("Vella")) << "Encamp, Escaldes, Vella";
  view->Tap(0, 2);
  EXPECT_EQ(1, view->closeRequests);
  EXPECT_EQ(std::vector<std::string>{"Home"}, Names(home));
  EXPECT_NEAR(42.5063, Entry(home).latitude, 1e-9);
  EXPECT_EQ((std::vector<std::string>{"Encamp", "Escaldes"}), Names(fav));
  CloseScreen();
  EXPECT_FALSE(RouteRequested());
}

// The grid's go-home entry with no Home opens the Home screen with the
// choice pending; a favourite tapped there becomes Home, and once the
// screen has closed the choice is cleared and the route to it starts.
TEST_F(HomeWorkTest, TheGridsGoHomeSetsHomeAndStartsTheRouteAfterTheClose) {
  Put(CNavInstructionsRenderer::kStoreFavourites, u"Encamp", 42.5346, 1.5801);
  mvc::GridController* grid = mvc::GridController::create();
  ASSERT_NE(nullptr, grid);
  const size_t before = views.views.size();
  grid->didTapItem(0, 0);
  ASSERT_EQ(before + 1, views.views.size()) << "the Home search opened at once";
  view = views.Last();
  auto* c = dynamic_cast<SearchHomeAndWorkController*>(static_cast<GenericControllerImpl*>(view->delegate));
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(26, CNavInstructionsRenderer::GetInstance()->GetPendingLandmarkChoice());
  EXPECT_FALSE(c->getViewExtraFlag());
  view->Read();
  view->Tap(0, 0);
  EXPECT_EQ(std::vector<std::string>{"Home"}, Names(CNavInstructionsRenderer::kStoreHome));
  EXPECT_FALSE(RouteRequested()) << "not before the close";
  CloseScreen();
  EXPECT_EQ(-1, CNavInstructionsRenderer::GetInstance()->GetPendingLandmarkChoice());
  EXPECT_TRUE(RouteRequested());
  EXPECT_TRUE(TickFor([&] { return control->IsRouting(false) || control->HasRoute(); }));
}

// Work from a result of "meritxell": the favourites stay, the old Work place leaves
// the recent places; a pending choice of another screen stays pending but
// the route to the new Work still starts.
TEST_F(HomeWorkTest, WorkFromAResultReplacesTheOldWorkAndItsRecentPlace) {
  const int32 fav = CNavInstructionsRenderer::kStoreFavourites, work = CNavInstructionsRenderer::kStoreWork,
              history = CNavInstructionsRenderer::kStoreHistory;
  Put(fav, u"Vella", 42.5063, 1.5218);
  Put(work, u"Work", 42.4700, 1.4900);
  Put(history, u"Old office", 42.4700, 1.4900);
  Put(history, u"Canillo", 42.5450, 1.5960);
  CNavInstructionsRenderer::GetInstance()->SetPendingLandmarkChoice(16);
  SearchHomeAndWorkController* c = Open(false, true);
  ASSERT_NE(nullptr, view);
  EXPECT_EQ("Set Work", view->title);
  ASSERT_TRUE(Search(c, "meritxell"));
  const int32 row = RowOf("Meritxell");
  ASSERT_GE(row, 0);
  auto* result = dynamic_cast<LandmarkModelItem*>(c->getModel()->getItem(0, row));
  ASSERT_NE(nullptr, result);
  ASSERT_NE(nullptr, result->getLandmark());
  auto address = [](const tq7Api::ILandmark& l) {
    std::vector<std::string> fields;
    for (uint32 f = 0; f < 20; ++f) fields.push_back(UiText(&l.GetAddressInfo().GetField(f)));
    return fields;
  };
  const std::vector<std::string> found = address(*result->getLandmark());
  ASSERT_NE(std::vector<std::string>(20), found) << "the result has an address";
  view->Tap(0, row);
  EXPECT_EQ(std::vector<std::string>{"Work"}, Names(work));
  EXPECT_GT(std::fabs(Entry(work).latitude - 42.47), 1e-3);
  const tq7Api::ILandmark* stored = CNavInstructionsRenderer::GetStoredLandmark(Store(work), 0);
  ASSERT_NE(nullptr, stored);
  EXPECT_EQ(found, address(*stored)) << "Work keeps the place's address";
  EXPECT_EQ(std::vector<std::string>{"Vella"}, Names(fav));
  EXPECT_EQ(std::vector<std::string>{"Canillo"}, Names(history));
  CloseScreen();
  EXPECT_EQ(16, CNavInstructionsRenderer::GetInstance()->GetPendingLandmarkChoice());
  EXPECT_TRUE(RouteRequested());
}

// A tap outside the favourites chooses nothing and keeps the screen open;
// backing out then, with the go-home choice pending and a Home stored,
// starts no route to the old Home. The filter-bar button closes likewise.
TEST_F(HomeWorkTest, ATapOnNothingAndBackStoreNothingAndStartNoRoute) {
  const int32 home = CNavInstructionsRenderer::kStoreHome;
  Put(CNavInstructionsRenderer::kStoreFavourites, u"Vella", 42.5063, 1.5218);
  Put(home, u"Home", 42.4700, 1.4900);
  for (int32 way = 0; way < 2; ++way) {
    SCOPED_TRACE(way);
    CNavInstructionsRenderer::GetInstance()->SetPendingLandmarkChoice(26);
    SearchHomeAndWorkController* c = Open(true);
    ASSERT_NE(nullptr, view);
    c->didTapItem(0, 5);
    c->didTapItem(0, -1);
    EXPECT_EQ(0, view->closeRequests) << "the screen stays open";
    EXPECT_FALSE(c->isPlaceChosen());
    if (way == 0)
      view->Close();
    else
      c->onPushFilterBarButton(0);
    CloseScreen();
    EXPECT_NEAR(42.47, Entry(home).latitude, 1e-9) << "the old Home kept";
    EXPECT_FALSE(RouteRequested());
    EXPECT_EQ(26, CNavInstructionsRenderer::GetInstance()->GetPendingLandmarkChoice());
  }
}

// Typing and then deleting the text brings the favourites back with one
// refresh; the submit key with the favourites shown takes favourite 0.
TEST_F(HomeWorkTest, DeletingTheTextBringsTheFavouritesBackAndSubmitTakesTheFirst) {
  const int32 fav = CNavInstructionsRenderer::kStoreFavourites;
  Put(fav, u"Vella", 42.5063, 1.5218);
  Put(fav, u"Encamp", 42.5346, 1.5801);
  SearchHomeAndWorkController* c = Open(false, true);
  ASSERT_NE(nullptr, view);
  ASSERT_TRUE(Search(c, "meritxell"));
  EXPECT_EQ(-1, RowOf("Encamp"));
  view->notices.clear();
  c->didChangeFilterValue(TStringImpl(""));
  EXPECT_TRUE(c->model()->favouritesShown());
  EXPECT_EQ(std::vector<std::string>{"all"}, view->notices) << "one refresh";
  EXPECT_EQ(2u, Rows().size());
  c->didChangeFilterValue(TStringImpl("enc"));
  EXPECT_TRUE(c->onHardwareButtonPressed(2));
  EXPECT_EQ(1, view->closeRequests);
  EXPECT_NEAR(42.5346, Entry(CNavInstructionsRenderer::kStoreWork).latitude, 1e-9) << "favourite 0: Encamp by name";
  EXPECT_EQ(std::vector<std::string>{"Vella"}, Names(fav));
  EXPECT_FALSE(c->isPlaceChosen()) << "a submit starts no route";
}

}  // namespace
