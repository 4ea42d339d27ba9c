// The favourites list on the engine started through the common UI, over the
// top-level controller's Home, Work, Car and favourites stores, read
// through the recording view: placeholders, the rows' virtual indexes and
// deletion, filtering by title words, and the selection mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/mvc/search/FavouritesModel.h"
#include "support/common_ui_host.h"
#include "support/ui_views.h"

namespace {

using mvc::FavouritesController;
using wayline_test::ListScreensScope;
using wayline_test::RecordingListView;
using wayline_test::UiText;

class FavouritesTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    WriteUiStrings({{39, u"Favourites"}, {84, u"Edit"}, {135, u"Delete"}, {718, u"Home"}, {719, u"Office"},
                    {722, u"Not set"}, {729, u"Car"}});
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    // (The controller readies its stores at its first frame.)
    ASSERT_TRUE(CNavInstructionsRenderer::GetInstance()->InitializeStores());
    scope.reset(new ListScreensScope());
  }
  void TearDown() override {
    scope.reset();
    CommonUiHost::TearDown();
  }
  CTQ7CommonUiLandmarkStore& Store(int32 i) { return CNavInstructionsRenderer::GetInstance()->GetStore(i); }
  void Put(int32 store, const char16_t* name) {
    TStoredLandmark l;
    l.name = name;
    l.latitude = 42.5063;
    l.longitude = 1.5218;
    ASSERT_TRUE(CNavInstructionsRenderer::AddPlace(Store(store), l));
  }
  FavouritesController* Open(bool selection = false, tq7Api::ILandmark** result = nullptr) {
    FavouritesController* c = new FavouritesController(nullptr, selection, result);
    view = scope->factory.Last();
    EXPECT_NE(nullptr, view);
    if (view) view->Read();
    return c;
  }
  std::vector<std::string> Texts() {
    view->Read();
    std::vector<std::string> out;
    for (const auto& r : view->chapters.at(0).rows) out.push_back(r.text);
    return out;
  }
  void Filter(FavouritesController* c, const char* text) {
    tq7ApiImpl::TStringImpl t(text);
    c->didChangeFilterValue(t);
  }
  void CloseScreen() {
    scope->factory.PlayRequestedCloses();
    if (view && !view->released) view->Close();
    timer.Tick(5);
  }

  std::unique_ptr<ListScreensScope> scope;
  RecordingListView* view = nullptr;
};

TEST_F(FavouritesTest, EmptyStoresShowTwoPlaceholdersWithoutActions) {
  Open();
  ASSERT_NE(nullptr, view);
  EXPECT_EQ("Favourites", view->title);
  const auto& rows = view->chapters.at(0).rows;
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ("Home", rows[0].text);
  EXPECT_EQ("Office", rows[1].text);
  for (const auto& r : rows) {
    EXPECT_EQ("Not set", r.detailed);
    EXPECT_TRUE(r.actions.empty());
  }
  CloseScreen();
}

// With a Car entry the favourites start at row 3, without one at row 2.
TEST_F(FavouritesTest, ADeletedRowDeletesTheEntryItShows) {
  Put(CNavInstructionsRenderer::kStoreHome, u"My house");
  struct Case {
    bool car;
    std::vector<std::string> before, after;
  } cases[] = {
      // (The favourites are listed by name.)
      {true,
       {"My house", "Office", "Parked", "Fav one", "Fav two", "Fav zero"},
       {"My house", "Office", "Parked", "Fav one", "Fav zero"}},
      {false, {"My house", "Office", "Fav one", "Fav two", "Fav zero"}, {"My house", "Office", "Fav one", "Fav two"}},
  };
  for (const Case& k : cases) {
    CTQ7CommonUiLandmarkStore& car = Store(CNavInstructionsRenderer::kStoreCar);
    while (CNavInstructionsRenderer::GetPlaceCount(car) > 0) CNavInstructionsRenderer::DeletePlaceAt(car, 0);
    if (k.car) Put(CNavInstructionsRenderer::kStoreCar, u"Parked");
    CTQ7CommonUiLandmarkStore& favourites = Store(CNavInstructionsRenderer::kStoreFavourites);
    while (CNavInstructionsRenderer::GetPlaceCount(favourites) > 0)
      CNavInstructionsRenderer::DeletePlaceAt(favourites, 0);
    for (const char16_t* f : {u"Fav zero", u"Fav one", u"Fav two"}) Put(CNavInstructionsRenderer::kStoreFavourites, f);
    FavouritesController* c = Open();
    ASSERT_EQ(k.before, Texts()) << k.car;
    // The home row and favourites rows offer edit and delete; the car none.
    EXPECT_EQ((std::vector<int32>{0, 1}), view->chapters[0].rows[0].actions);
    EXPECT_EQ((std::vector<std::string>{"Edit", "Delete"}), view->chapters[0].rows[0].actionLabels);
    if (k.car) {
      EXPECT_TRUE(view->chapters[0].rows[2].actions.empty());
    }
    c->didChooseAction(0, 4, 1);
    EXPECT_EQ(k.after, Texts()) << k.car;
    EXPECT_EQ("all", view->notices.back());
    CloseScreen();
  }
  // Deleting the Home row empties the Home store: its placeholder is back.
  FavouritesController* c = Open();
  c->didChooseAction(0, 0, 1);
  EXPECT_EQ(0, CNavInstructionsRenderer::GetPlaceCount(Store(CNavInstructionsRenderer::kStoreHome)));
  EXPECT_EQ("Home", Texts().at(0));
  CloseScreen();
}

// Typing filters by the words of the titles (split at blanks and hyphens),
// accents folded on both sides.
TEST_F(FavouritesTest, TheFilterMatchesTheStartOfATitlesWords) {
  for (const char16_t* f : {u"Wood Street", u"Two-Way", u"Église Sant Esteve"})
    Put(CNavInstructionsRenderer::kStoreFavourites, f);
  FavouritesController* c = Open();
  struct Case {
    const char* filter;
    std::vector<std::string> rows;
  } cases[] = {
      {"wo", {"Wood Street"}},
      {"way", {"Two-Way"}},
      {"ood", {}},
      {"STR", {"Wood Street"}},
      {"ho", {"Home"}},
      {"egl", {"\xc3\x89glise Sant Esteve"}},
      {"\xc3\xa9gl", {"\xc3\x89glise Sant Esteve"}},
      {"", {"Home", "Office", "\xc3\x89glise Sant Esteve", "Two-Way", "Wood Street"}},
  };
  for (const Case& k : cases) {
    Filter(c, k.filter);
    EXPECT_EQ(k.rows, Texts()) << k.filter;
  }
  // A delete in the filtered list deletes the entry the row shows.
  Filter(c, "way");
  c->didChooseAction(0, 0, 1);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(2, CNavInstructionsRenderer::GetPlaceCount(Store(CNavInstructionsRenderer::kStoreFavourites)));
  CloseScreen();
}

// In selection mode a tapped place comes back as a new landmark and the
// screen closes; a tapped placeholder writes nothing.
TEST_F(FavouritesTest, TheSelectionModeHandsTheTappedPlaceBack) {
  Put(CNavInstructionsRenderer::kStoreFavourites, u"Wood Street");
  tq7Api::ILandmark* chosen = nullptr;
  Open(true, &chosen);
  ASSERT_NE(nullptr, view);
  EXPECT_TRUE(view->chapters.at(0).rows.at(2).actions.empty()) << "no actions while choosing";
  view->Tap(0, 0);
  EXPECT_EQ(nullptr, chosen) << "the Home placeholder";
  EXPECT_EQ(0, view->closeRequests);
  view->Tap(0, 2);
  ASSERT_NE(nullptr, chosen);
  EXPECT_EQ("Wood Street", UiText(&chosen->GetName()));
  EXPECT_NEAR(42.5063, chosen->GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-9);
  EXPECT_EQ(1, view->closeRequests);
  delete static_cast<CJSRLandmark*>(chosen);
  CloseScreen();
  EXPECT_EQ(nullptr, FavouritesController::getInstance());
}

}  // namespace
