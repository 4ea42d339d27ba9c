// The favourites list on the engine started through the common UI, over the
// top-level controller's Home, Work, Car and favourites stores, read
// through the recording view: placeholders, the rows' virtual indexes and
// deletion, filtering by title words, and the selection mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/ApiImpl/PositionValues.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/mvc/search/FavouritesModel.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuController.h"
#include "support/common_ui_host.h"
#include "support/ui_views.h"
#include "support/cloud_sync_doubles.h"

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
    WriteUiStrings({{20, u"Sort"}, {39, u"Favourites"}, {84, u"Edit"}, {135, u"Delete"}, {718, u"Home"},
                    {719, u"Office"}, {722, u"Not set"}, {729, u"Car"}, {734, u"By name"}, {735, u"Newest first"},
                    {736, u"By distance"}});
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    // (The controller outlives each case's engine; this case's start names
    // the cloud folder under this case's own data root.)
    CNavInstructionsRenderer::GetInstance()->SetCloudFolder(tq7PWString());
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
  void Put(int32 store, const char16_t* name, double latitude = 42.5063, double longitude = 1.5218) {
    TStoredLandmark l;
    l.name = name;
    l.latitude = latitude;
    l.longitude = longitude;
    ASSERT_TRUE(CNavInstructionsRenderer::AddPlace(Store(store), l));
  }
  ::CTQ7CommonUiSettings& Settings() { return *CNavInstructionsRenderer::GetInstance()->GetSettings(); }
  std::vector<std::string> StoredNames() {
    std::vector<std::string> out;
    CTQ7CommonUiLandmarkStore& f = Store(CNavInstructionsRenderer::kStoreFavourites);
    for (int32 i = 0; i < CNavInstructionsRenderer::GetPlaceCount(f); ++i) {
      TStoredLandmark l;
      CNavInstructionsRenderer::GetPlaceAt(f, i, l);
      out.push_back(tq7PAString(l.name).GetString());
    }
    return out;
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
  // The folder of the application's own data (stores, settings), with its
  // trailing separator.
  std::string DataRootA() {
    tq7PWString folder;
    tq7PSystem::GetAppResBasePath(folder, tq7PSystem::ertRootA, false);
    return std::string(tq7PAString(folder).GetString());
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

// A favourite's row shows the place as the lists title landmarks: its name
// over its address, and a place without a name by its address; the filter
// reads the title the row shows.
TEST_F(FavouritesTest, ARowShowsThePlacesTitleOverItsAddress) {
  for (const char16_t* name : {u"Casa", u""}) {
    CJSRLandmark l;
    l.SetName(tq7ApiImpl::TStringImpl(name));
    l.SetPosition(42.5063, 1.5218);
    l.GetAddressInfo().SetField(5, tq7ApiImpl::TStringImpl(u"Avinguda Meritxell"));
    l.GetAddressInfo().SetField(6, tq7ApiImpl::TStringImpl(u"5"));
    ASSERT_EQ(0, Store(CNavInstructionsRenderer::kStoreFavourites).AddLandmark(l, -1));
  }
  FavouritesController* c = Open();
  std::vector<std::string> rows;
  for (const auto& r : view->chapters.at(0).rows) rows.push_back(r.text + " / " + r.detailed);
  EXPECT_EQ((std::vector<std::string>{"Home / Not set", "Office / Not set", "Avinguda Meritxell, 5 / ",
                                      "Casa / Avinguda Meritxell, 5"}),
            rows);
  // (The subtitle is not searched.)
  Filter(c, "merit");
  EXPECT_EQ(std::vector<std::string>{"Avinguda Meritxell, 5"}, Texts());
  CloseScreen();
}

// In selection mode a tapped place comes back as a new landmark and the
// screen closes; a tapped placeholder writes nothing.
TEST_F(FavouritesTest, TheSelectionModeHandsTheTappedPlaceBack) {
  {
    // A favourite with its address.
    CJSRLandmark wood;
    wood.SetName(tq7ApiImpl::TStringImpl(u"Wood Street"));
    wood.SetPosition(42.5063, 1.5218);
    wood.GetAddressInfo().SetField(5, tq7ApiImpl::TStringImpl(u"Avinguda Meritxell"));
    wood.GetAddressInfo().SetField(9, tq7ApiImpl::TStringImpl(u"Andorra la Vella"));
    ASSERT_EQ(0, Store(CNavInstructionsRenderer::kStoreFavourites).AddLandmark(wood, -1));
  }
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
  EXPECT_EQ("Avinguda Meritxell", UiText(&chosen->GetAddressInfo().GetField(5))) << "the place with its address";
  EXPECT_EQ("Andorra la Vella", UiText(&chosen->GetAddressInfo().GetField(9)));
  EXPECT_EQ(1, view->closeRequests);
  delete static_cast<CJSRLandmark*>(chosen);
  CloseScreen();
  EXPECT_EQ(nullptr, FavouritesController::getInstance());
}

// The sort menu shows the stored order checked; choosing it again writes
// and rebuilds nothing; another order is stored and sorts the favourites;
// with the distance order every full rebuild sorts again from the current
// position.
TEST_F(FavouritesTest, TheSortMenuStoresTheOrderAndTheFavouritesFollowIt) {
  Put(CNavInstructionsRenderer::kStoreFavourites, u"Wood Street", 42.5346, 1.5801);  // Encamp
  Put(CNavInstructionsRenderer::kStoreFavourites, u"casa de la Vall", 42.5065, 1.5206);
  Put(CNavInstructionsRenderer::kStoreFavourites, u"Caldea", 42.5112, 1.5383);
  // (The settings act on the start's map view, as on the map screen.)
  ASSERT_TRUE(Settings().AttachMapService(init->GetMapService()));
  ASSERT_TRUE(Settings().SetInt(63, 1));
  FavouritesController* c = Open();
  ASSERT_NE(nullptr, view);
  ASSERT_TRUE(c->hasButtons(1));
  c->onPushButton(1, 0);
  ASSERT_NE(nullptr, c->getSortMenu());
  RecordingListView* menu = scope->factory.Last();
  ASSERT_NE(view, menu);
  menu->Read();
  EXPECT_EQ("Sort", menu->title);
  std::vector<std::string> entries;
  for (const auto& r : menu->chapters.at(0).rows) entries.push_back(r.text + (r.checked ? " *" : ""));
  EXPECT_EQ((std::vector<std::string>{"By name", "Newest first *", "By distance"}), entries);
  // The stored order again: nothing written, nothing rebuilt.
  const int reads = view->reads;
  const std::vector<std::string> stored = StoredNames();
  menu->Tap(0, 1);
  scope->factory.PlayRequestedCloses();
  timer.Tick(5);
  EXPECT_EQ(nullptr, c->getSortMenu());
  EXPECT_EQ(reads, view->reads);
  EXPECT_EQ(stored, StoredNames());

  // By name, letter case aside.
  EXPECT_TRUE(c->onHardwareButtonPressed(1));
  scope->factory.Last()->Tap(0, 0);
  int32 order = -1;
  ASSERT_TRUE(Settings().GetInt(63, order));
  EXPECT_EQ(0, order);
  EXPECT_EQ((std::vector<std::string>{"Caldea", "casa de la Vall", "Wood Street"}), StoredNames());
  EXPECT_EQ((std::vector<std::string>{"Home", "Office", "Caldea", "casa de la Vall", "Wood Street"}), Texts());
  scope->factory.PlayRequestedCloses();
  timer.Tick(5);
  EXPECT_FALSE(c->onHardwareButtonPressed(0)) << "no menu open";

  // By distance from here (Encamp): the nearest first, and again after the
  // position moved (Andorra la Vella).
  // The position service the platform's start installs.
  CNavInstructionsRenderer* r = CNavInstructionsRenderer::GetInstance();
  std::unique_ptr<tq7CommonUi::CTQ7CommonUiPositionService> position(
      new tq7CommonUi::CTQ7CommonUiPositionService(Manager(), DataRoot().c_str(), nullptr));
  TNavInstructionsServices services = r->GetServices();
  services.position = position.get();
  r->SetServices(services);
  tq7ApiImpl::TPositionImpl here;
  here.SetValid(true);
  here.Coordinates().GetCoordinates().Set(42.5343, 1.5805, 0);
  position->TakePosition(here, 0);
  c->onHardwareButtonPressed(1);
  scope->factory.Last()->Tap(0, 2);
  EXPECT_EQ((std::vector<std::string>{"Home", "Office", "Wood Street", "Caldea", "casa de la Vall"}), Texts());
  // The rows tell their distance: a number and its unit.
  EXPECT_FALSE(view->chapters[0].rows[2].status.empty());
  EXPECT_FALSE(view->chapters[0].rows[2].detailedStatus.empty());
  here.Coordinates().GetCoordinates().Set(42.5063, 1.5218, 0);
  position->TakePosition(here, 0);
  c->refresh();
  EXPECT_EQ((std::vector<std::string>{"Home", "Office", "casa de la Vall", "Caldea", "Wood Street"}), Texts());
  scope->factory.PlayRequestedCloses();
  CloseScreen();
  services.position = nullptr;
  r->SetServices(services);
}

// A tapped favourite is shown on the map; the keyboard's submit acts on the
// first row only.
TEST_F(FavouritesTest, ATapShowsThePlaceOnTheMap) {
  Put(CNavInstructionsRenderer::kStoreFavourites, u"Wood Street");
  FavouritesController* c = Open();
  ASSERT_NE(nullptr, view);
  view->Tap(0, 2);
  EXPECT_EQ(1, scope->factory.popsToMap);
  // Submitting the keyboard acts on row 0 (the Home placeholder: nothing).
  c->onPushKeyboardSubmitButton();
  EXPECT_EQ(1, scope->factory.popsToMap);
  CloseScreen();
}

// The cloud's copies of the stores: one lying in the cloud folder (in a
// subfolder, its name in another case) is taken in when the stores start,
// while the cloud synchronisation is on; a file the cloud delivers later is
// merged into its store and the open list shows it at once.
TEST_F(FavouritesTest, TheCloudsCopiesReachTheStoreAndTheOpenList) {
  wayline_test::SilentCloudSync cloud;
  mvc::RegisterMenuScreens();
  CNavInstructionsRenderer* r = CNavInstructionsRenderer::GetInstance();
  const std::string folder = std::string(tq7PAString(r->GetCloudFolder()).GetString());
  ASSERT_FALSE(folder.empty()) << "the product's start names the cloud folder";
  ASSERT_EQ(0u, folder.find(DataRootA())) << folder;
  const std::string local = tq7PAString(r->StorePath(CNavInstructionsRenderer::kStoreFavourites)).GetString();
  // The other device's file: Canillo and Encamp.
  Put(CNavInstructionsRenderer::kStoreFavourites, u"Canillo", 42.5665, 1.5990);
  Put(CNavInstructionsRenderer::kStoreFavourites, u"Encamp", 42.5345, 1.5803);
  const std::string copy = folder + "phone/favourites.lmk";
  ASSERT_EQ(0, system(("mkdir -p '" + folder + "phone' && cp '" + local + "' '" + copy + "'").c_str()));
  CTQ7CommonUiLandmarkStore& favourites = Store(CNavInstructionsRenderer::kStoreFavourites);
  while (CNavInstructionsRenderer::GetPlaceCount(favourites) > 0) CNavInstructionsRenderer::DeletePlaceAt(favourites, 0);
  const auto restart = [&] {
    for (int32 i = 0; i < CNavInstructionsRenderer::kStoreCount; ++i) Store(i).Close();
    return r->InitializeStores();
  };

  // Cloud synchronisation off (no cloud, or its setting off): the copy stays.
  Settings().SetBool(CTQ7CommonUiSettings::EUCSCloudBackup, true);
  ASSERT_TRUE(restart());
  EXPECT_TRUE(StoredNames().empty()) << "no cloud";
  r->SetCloudSync(&cloud);
  Settings().SetBool(CTQ7CommonUiSettings::EUCSCloudBackup, false);
  ASSERT_TRUE(restart());
  EXPECT_TRUE(StoredNames().empty()) << "backups off";
  EXPECT_EQ(0, access(copy.c_str(), F_OK));
  Settings().SetBool(CTQ7CommonUiSettings::EUCSCloudBackup, true);
  ASSERT_TRUE(restart());
  EXPECT_EQ((std::vector<std::string>{"Canillo", "Encamp"}), StoredNames());
  EXPECT_NE(0, access(copy.c_str(), F_OK)) << "a copy taken in leaves the folder";

  // Later the cloud delivers a file with Soldeu added: the open list shows it.
  Put(CNavInstructionsRenderer::kStoreFavourites, u"Soldeu", 42.5766, 1.6676);
  const std::string delivered = root + "/download/Favourites.lmk";
  ASSERT_EQ(0, system(("mkdir -p '" + root + "/download' && cp '" + local + "' '" + delivered + "'").c_str()));
  CNavInstructionsRenderer::DeletePlaceAt(favourites, CNavInstructionsRenderer::FindPlace(favourites, tq7PWString(u"Soldeu")));
  FavouritesController* c = Open();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ((std::vector<std::string>{"Home", "Office", "Canillo", "Encamp"}), Texts());
  view->notices.clear();
  r->OnContentUpdated(tq7PWString(delivered.c_str()));
  EXPECT_EQ((std::vector<std::string>{"Canillo", "Encamp", "Soldeu"}), StoredNames());
  EXPECT_EQ((std::vector<std::string>{"all"}), view->notices) << "the open list was told";
  EXPECT_EQ((std::vector<std::string>{"Home", "Office", "Canillo", "Encamp", "Soldeu"}), Texts())
      << "the open list refreshed";
  CloseScreen();
  r->SetCloudSync(nullptr);
}

}  // namespace
