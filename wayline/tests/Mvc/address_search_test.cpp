// The address form (screen 5) and its country selector on the engine started
// through the common UI over the written Andorra map: the guided walk from
// the country to a house number over the real search service, the shortened
// retries of a text without results, the selector's list with its flags and
// filter, the country chosen there, the search service's listener given back
// however the selector closes, and the form's rules for dependent fields.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/StringRes/LanguageFile.h"
#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/MapDetails.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearchHost.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationCoordinates.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuController.h"
#include "Engine/TQ7CommonUi/mvc/search/AddressSearch.h"
#include "Engine/TQ7CommonUi/mvc/search/CountrySelector.h"
#include "support/search_views.h"
#include "support/ui_views.h"
#include "support/common_ui_host.h"
#include "support/generated_icons.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "support/country_selector_list.h"

namespace {

using mvc::AddressSearchController;
using mvc::SearchCollection;
using tq7CommonUi::CTQ7CommonUiSearch;
using wayline_test::RecordingAddressView;
using wayline_test::UiText;

class AddressSearchTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    // (Andorra's name in the country table's string ids, behind the
    // engine's own strings.)
    WriteUiStrings({{37, u"Address"}, {49, u"City"}, {50, u"Street"}, {89, u"State"}, {53, u"Country"}, {520, u"Nothing found"},
                    {813, u"No map"}, {TQ7::TTS::kEngineStringCount + 312, u"Andorra"}});
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    mvc::SetViewFactory(&views);
    mvc::RegisterMenuScreens();
  }
  void TearDown() override {
    for (auto& f : views.addressForms) f->Close();
    for (auto& v : views.views)
      if (!v->released) v->Close();
    timer.Tick(5);
    views.DestroyOpenDialogs();
    CTQ7CommonUiSearch::ReleaseSharedSearchState();
    mvc::SetViewFactory(nullptr);
    CommonUiHost::TearDown();
  }
  // The map written and the search's country list loaded; iso: the
  // country of that list chosen for the search (null: none chosen, the
  // search starts on its default country).
  CTQ7CommonUiSearch* Search(const char* iso = "AND") {
    if (!apiimpl_test::WriteAndorraMap(*Manager(), true)) return nullptr;
    CTQ7CommonUiSearch* search = mvc::ControllerMainSearch();
    if (!search || (!search->IsInitialized() && !search->Initialize())) return nullptr;
    if (!iso) return search;
    using Countries = wayline_test::HeldCountryList;
    // The list loaded as the selector loads it.
    Countries* list = new Countries();
    list->reload();
    const bool loaded = TickFor([&] { return search->GetSearchListener() == nullptr && search->GetCountryCount() > 0; });
    delete list;
    if (!loaded) return nullptr;
    for (int32 i = 0; i < search->GetCountryCount(); ++i) {
      const tq7Api::ILandmark* e = search->GetCountryEntry(i);
      if (e && UiText(&e->GetAddressInfo().GetField(14)) == iso) return search->SelectCountry(i) ? search : nullptr;
    }
    return nullptr;
  }
  // Screen 5 through the launcher; its view.
  RecordingAddressView* Open() {
    if (mvc::ControllerLauncher::Instance().CreateController(AddressSearchController::kScreen) != 1) return nullptr;
    return views.addressForms.empty() ? nullptr : views.addressForms.back().get();
  }
  AddressSearchController* Form() { return AddressSearchController::getInstance(); }
  // Ticks until the form's field has its results and the form stopped
  // waiting for them.
  bool ResultsOf(int32 field) {
    return TickFor([&] {
      AddressSearchController* f = Form();
      return f && f->getSelectedField() == field && !f->busyIndicator()->isShowRequested();
    });
  }
  std::string Value(int32 field) { return UiText(Form()->getValue(field)); }
  void Type(RecordingAddressView* v, int32 field, const char* text) {
    v->delegate->didChangeFieldValue(field, tq7ApiImpl::TStringImpl(text));
  }

  wayline_test::RecordingSearchViewFactory views;
};

TEST_F(AddressSearchTest, TheFormWalksFromTheCountryToAHouseNumberAndShowsIt) {
  CTQ7CommonUiSearch* search = Search();
  ASSERT_NE(nullptr, search);
  RecordingAddressView* v = Open();
  ASSERT_NE(nullptr, v);
  AddressSearchController* form = Form();
  ASSERT_NE(nullptr, form);
  EXPECT_EQ(form, search->GetSearchListener());
  EXPECT_EQ("Address", UiText(form->getTitle()));
  EXPECT_EQ("City", UiText(form->getHint(SearchCollection::kCity)));

  // Andorra has no states: the form starts on City, State hidden and off.
  EXPECT_FALSE(form->isVisible(SearchCollection::kState));
  EXPECT_FALSE(form->isEnabled(SearchCollection::kState));
  EXPECT_TRUE(form->isEnabled(SearchCollection::kCity));
  EXPECT_FALSE(form->isEnabled(SearchCollection::kStreet));
  EXPECT_EQ(SearchCollection::kCity, form->getSelectedField());
  EXPECT_FALSE(form->isSearchButtonEnabled());
  // Waiting shows the busy indicator only after its delay of 1000 ms, and
  // only while the search has not answered yet.
  EXPECT_TRUE(form->busyIndicator()->isShowRequested());
  timer.Tick(999);
  EXPECT_FALSE(v->busy);
  timer.Tick(1);
  EXPECT_EQ(form->busyIndicator()->isShowRequested(), v->busy);

  // The cities of the country: the first is chosen, the button enabled,
  // the street can be searched.
  ASSERT_TRUE(ResultsOf(SearchCollection::kCity));
  EXPECT_FALSE(v->busy);
  EXPECT_GT(form->getItemsCount(), 1);
  EXPECT_TRUE(form->isSearchButtonEnabled());
  EXPECT_TRUE(form->isEnabled(SearchCollection::kStreet));
  EXPECT_FALSE(form->isEnabled(SearchCollection::kNumber));
  EXPECT_TRUE(form->hasContentImage(0));
  {
    // A city's picture is its kind's icon, drawn.
    tq7Api::CIconContainer icon;
    ASSERT_TRUE(search->GetCityIcon(icon, 0));
    ASSERT_NE(0xFFFFFFFFu, icon.GetId());
    wayline_test::GeneratedIcons icons({icon.GetId()});
    const uint32* pixels = form->getContentImage(0, mvc::TImageSize{64, 64});
    ASSERT_NE(nullptr, pixels);
    EXPECT_EQ(wayline_test::GeneratedIcons::PixelOf(icon.GetId()), pixels[64 * 32 + 32]) << "the picture is drawn";
  }

  // The town typed, chosen: its streets are listed.
  Type(v, SearchCollection::kCity, "andorra la");
  ASSERT_TRUE(ResultsOf(SearchCollection::kCity));
  const int32 town = v->RowNamed("Andorra la Vella");
  ASSERT_GE(town, 0) << ::testing::PrintToString(v->Rows());
  v->delegate->didTapItem(town);
  EXPECT_EQ("Andorra la Vella", Value(SearchCollection::kCity));
  ASSERT_TRUE(ResultsOf(SearchCollection::kStreet));
  EXPECT_GT(form->getItemsCount(), 0);

  // The avenue typed and chosen: its house numbers, none chosen for the user.
  Type(v, SearchCollection::kStreet, "meritxell");
  ASSERT_TRUE(ResultsOf(SearchCollection::kStreet));
  const std::vector<std::string> streets = v->Rows();
  int32 avenue = -1;
  for (size_t i = 0; i < streets.size(); ++i)
    if (streets[i].rfind("Avinguda Meritxell", 0) == 0) avenue = int32(i);
  ASSERT_GE(avenue, 0) << ::testing::PrintToString(streets);
  v->delegate->didTapItem(avenue);
  ASSERT_TRUE(ResultsOf(SearchCollection::kNumber));
  const std::vector<std::string> numbers = v->Rows();
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(-1, form->fields().field(SearchCollection::kNumber).getLandmarkIndex());
  EXPECT_TRUE(form->isEnabled(SearchCollection::kNumber));
  EXPECT_TRUE(form->isEnabled(SearchCollection::kIntersection));

  // A house number tapped: the place goes onto the map.
  const int popped = views.popsToMap;
  v->delegate->didTapItem(0);
  EXPECT_EQ(numbers[0], Value(SearchCollection::kNumber));
  EXPECT_EQ(popped + 1, views.popsToMap);
  EXPECT_TRUE(views.messages.empty());
  std::printf("address form: Andorra > Andorra la Vella > %s > %s\n", streets[size_t(avenue)].c_str(),
              numbers[0].c_str());

  // Closed: the form goes on the next tick and the service's listener is
  // the one it had before.
  v->Close();
  timer.Tick(5);
  EXPECT_EQ(nullptr, Form());
  EXPECT_EQ(nullptr, search->GetSearchListener());
  EXPECT_TRUE(v->released);
}

TEST_F(AddressSearchTest, ATextWithoutResultsIsShortenedUntilItFindsSome) {
  ASSERT_NE(nullptr, Search());
  RecordingAddressView* v = Open();
  ASSERT_NE(nullptr, v);
  ASSERT_TRUE(ResultsOf(SearchCollection::kCity));
  const size_t mark = log().lines.size();
  Type(v, SearchCollection::kCity, "andorra laqx");
  ASSERT_TRUE(ResultsOf(SearchCollection::kCity));
  AddressSearchController* form = Form();
  // "andorra laqx", "andorra laq" find nothing; "andorra la" does, and the
  // field shows the text that found them.
  EXPECT_EQ("andorra la", UiText(&form->fields().field(SearchCollection::kCity).getQuery()));
  EXPECT_EQ("andorra la", Value(SearchCollection::kCity));
  EXPECT_GE(v->RowNamed("Andorra la Vella"), 0);
  EXPECT_EQ(1, log().CountSince(mark, "[ADDRESS SEARCH] setText 2, andorra laqx, 0"));
  EXPECT_EQ(1, log().CountSince(mark, "[ADDRESS SEARCH] setText 2, andorra la, 0"));
  EXPECT_EQ(0, form->fields().field(SearchCollection::kCity).getLandmarkIndex()) << "the first city is chosen";

  // Tapping the selected field, or one that is closed, does nothing.
  const size_t before = log().lines.size();
  const int updates = v->updates;
  ASSERT_FALSE(form->isEnabled(SearchCollection::kNumber));
  v->delegate->didTapField(SearchCollection::kCity);
  v->delegate->didTapField(SearchCollection::kNumber);
  EXPECT_EQ(SearchCollection::kCity, form->getSelectedField());
  EXPECT_EQ(updates, v->updates);
  EXPECT_EQ(0, log().CountSince(before, "DELEGATE SEARCH TO ENGINE"));
  EXPECT_EQ(0, log().CountSince(before, "SEARCH IN PREVIOUS RESULT LIST"));
}

TEST_F(AddressSearchTest, AStreetWithoutHouseNumbersGoesOnToItsCrossings) {
  ASSERT_NE(nullptr, Search());
  RecordingAddressView* v = Open();
  ASSERT_NE(nullptr, v);
  AddressSearchController* form = Form();
  ASSERT_TRUE(ResultsOf(SearchCollection::kCity));
  Type(v, SearchCollection::kCity, "andorra la");
  ASSERT_TRUE(ResultsOf(SearchCollection::kCity));
  const int32 town = v->RowNamed("Andorra la Vella");
  ASSERT_GE(town, 0);
  v->delegate->didTapItem(town);
  ASSERT_TRUE(ResultsOf(SearchCollection::kStreet));
  const int32 streets = form->getItemsCount();
  ASSERT_GT(streets, 0);
  // The town's streets one after the other until one has no house numbers
  // (the extract numbers few houses): the form lists its crossings.
  int32 tried = 0;
  for (int32 i = 0; i < streets && i < 20; ++i, ++tried) {
    v->delegate->didTapField(SearchCollection::kStreet);
    ASSERT_TRUE(ResultsOf(SearchCollection::kStreet));
    v->delegate->didTapItem(i);
    ASSERT_TRUE(TickFor([&] {
      const int32 f = form->getSelectedField();
      return (f == SearchCollection::kNumber || f == SearchCollection::kIntersection) &&
             !form->busyIndicator()->isShowRequested();
    }));
    if (form->getSelectedField() == SearchCollection::kIntersection) break;
  }
  ASSERT_EQ(SearchCollection::kIntersection, form->getSelectedField()) << tried << " streets with house numbers";
  EXPECT_EQ(0, form->fields().field(SearchCollection::kNumber).getResultCount());
  EXPECT_TRUE(form->isEnabled(SearchCollection::kIntersection));
  ASSERT_GT(form->getItemsCount(), 0);
  // The first crossing is chosen for the user; tapping one shows it.
  EXPECT_EQ(0, form->fields().field(SearchCollection::kIntersection).getLandmarkIndex());
  const std::string crossing = UiText(form->getText(0));
  const int popped = views.popsToMap;
  v->delegate->didTapItem(0);
  EXPECT_EQ(crossing, Value(SearchCollection::kIntersection));
  EXPECT_EQ(popped + 1, views.popsToMap);
  // The search button shows the crossing as well.
  ASSERT_TRUE(form->isSearchButtonEnabled());
  v->delegate->didTapSearchButton();
  EXPECT_EQ(popped + 2, views.popsToMap);
}

TEST_F(AddressSearchTest, NothingToSearchInShowsTheMessageAndNoForm) {
  // No map installed and no connection.
  ASSERT_NE(nullptr, Scene()->GetInstalledMaps());
  Scene()->GetInstalledMaps()->Clear(true);
  const auto* provider = CNavInstructionsRenderer::GetInstance()->GetNetworkProvider();
  ASSERT_FALSE(provider && provider->IsConnected());
  EXPECT_EQ(0, mvc::ControllerLauncher::Instance().CreateController(AddressSearchController::kScreen));
  EXPECT_TRUE(views.addressForms.empty());
  EXPECT_EQ(nullptr, Form());
  EXPECT_EQ(std::vector<std::string>{"Nothing found"}, views.titles);
  EXPECT_EQ(std::vector<std::string>{"No map"}, views.messages);
}

TEST_F(AddressSearchTest, TheSelectorListsTheCountriesWithFlagsAndTheChosenOneRestartsTheForm) {
  // The search starts on a country without a map here (its stored country
  // read again as after a change of the installed maps).
  CTQ7CommonUiSearch* search = Search();
  ASSERT_NE(nullptr, search);
  CNavInstructionsRenderer::GetInstance()->GetSettings()->SetText(87, "ROU");
  search->MapListChanged();
  RecordingAddressView* v = Open();
  ASSERT_NE(nullptr, v);
  AddressSearchController* form = Form();
  ASSERT_TRUE(TickFor([&] { return !form->busyIndicator()->isShowRequested(); }));
  EXPECT_FALSE(form->isSearchButtonEnabled());
  const uint32 andorraFlag = tq7ApiImpl::CMapDetails::FlagIconId("AND");
  ASSERT_NE(0u, andorraFlag);

  v->delegate->didTapCountryButton();
  ASSERT_NE(nullptr, form->countrySelector());
  wayline_test::RecordingListView* list = views.Last();
  ASSERT_NE(nullptr, list);
  ASSERT_TRUE(TickFor([&] {
    list->Read();
    return !list->chapters.empty() && !list->chapters[0].rows.empty();
  }));
  EXPECT_EQ("Country", list->title);
  EXPECT_EQ(form, search->GetSearchListener()) << "the selector gave the listener back when its search ended";
  int32 andorra = -1;
  for (size_t i = 0; i < list->chapters[0].rows.size(); ++i)
    if (list->chapters[0].rows[i].text == "Andorra") andorra = int32(i);
  ASSERT_GE(andorra, 0);
  EXPECT_TRUE(list->chapters[0].rows[size_t(andorra)].hasContentImage);
  EXPECT_FLOAT_EQ(1.0f, list->data->getContentImageAspectRatio(0));
  EXPECT_EQ(andorraFlag, mvc::CountrySelectorModel::FlagIconOf(search->GetCountryEntry(andorra)));

  // A filter matching nothing keeps the last list that matched and its text.
  const size_t shown = list->chapters[0].rows.size();
  list->delegate->didChangeFilterValue(tq7ApiImpl::TStringImpl("andq"));
  TickFor([&] { return search->GetSearchListener() == form; });
  list->Read();
  EXPECT_EQ(shown, list->chapters[0].rows.size());
  EXPECT_EQ(UiText(search->GetCountryFilter()), UiText(list->data->getFilter()));
  EXPECT_NE("andq", UiText(list->data->getFilter()));

  // Andorra tapped: selected, the list closes, the form starts again on the
  // city with the button off.
  v->notices.clear();
  list->Tap(0, andorra);
  EXPECT_EQ(1, list->closeRequests);
  EXPECT_EQ(nullptr, form->countrySelector());
  EXPECT_EQ((std::vector<std::string>{"country", "value 2", "button"}),
            std::vector<std::string>(v->notices.begin(), v->notices.begin() + std::min<size_t>(3, v->notices.size())));
  EXPECT_FALSE(form->isSearchButtonEnabled());
  views.PlayRequestedCloses();
  ASSERT_TRUE(ResultsOf(SearchCollection::kCity));
  EXPECT_TRUE(form->isSearchButtonEnabled());
  EXPECT_GE(v->RowNamed("Andorra la Vella"), 0);
  EXPECT_EQ(form, search->GetSearchListener());

  // The same country again: nothing changes.
  v->delegate->didTapCountryButton();
  list = views.Last();
  ASSERT_TRUE(TickFor([&] { return search->GetSearchListener() == form; }));
  v->notices.clear();
  list->Read();
  list->Tap(0, 0);
  views.PlayRequestedCloses();
  EXPECT_TRUE(v->notices.empty()) << ::testing::PrintToString(v->notices);
  EXPECT_TRUE(form->isSearchButtonEnabled());
}

TEST_F(AddressSearchTest, ASelectorClosedDuringItsSearchGivesTheListenerBackToTheForm) {
  CTQ7CommonUiSearch* search = Search();
  ASSERT_NE(nullptr, search);
  RecordingAddressView* v = Open();
  ASSERT_NE(nullptr, v);
  AddressSearchController* form = Form();
  ASSERT_TRUE(ResultsOf(SearchCollection::kCity));
  // The country list is to be loaded again (the installed maps changed):
  // the selector's search goes to the engine.
  search->MapListChanged();
  // The selector's first search is still running while two letters are
  // typed, then the list is closed without a tap.
  v->delegate->didTapCountryButton();
  wayline_test::RecordingListView* list = views.Last();
  ASSERT_NE(nullptr, list);
  auto* model = dynamic_cast<mvc::CountrySelectorModel*>(
      static_cast<GenericControllerImpl*>(form->countrySelector())->getModel());
  ASSERT_NE(nullptr, model);
  EXPECT_EQ(model, search->GetSearchListener());
  list->delegate->didChangeFilterValue(tq7ApiImpl::TStringImpl("a"));
  list->delegate->didChangeFilterValue(tq7ApiImpl::TStringImpl("an"));
  EXPECT_EQ(form, model->previousListener());
  const int32 cityIndex = form->fields().field(SearchCollection::kCity).getLandmarkIndex();
  list->Close();
  EXPECT_EQ(form, search->GetSearchListener());
  EXPECT_EQ(nullptr, form->countrySelector());
  timer.Tick(5);
  // The country did not change: the form keeps its fields and hears the
  // next search.
  EXPECT_EQ(cityIndex, form->fields().field(SearchCollection::kCity).getLandmarkIndex());
  Type(v, SearchCollection::kCity, "sant");
  ASSERT_TRUE(ResultsOf(SearchCollection::kCity));
  EXPECT_EQ("sant", UiText(&form->fields().field(SearchCollection::kCity).getQuery()));
}

TEST_F(AddressSearchTest, AFormClosedBeforeItsSelectorIsNotTheListenerTheSelectorGivesBack) {
  CTQ7CommonUiSearch* search = Search();
  ASSERT_NE(nullptr, search);
  RecordingAddressView* v = Open();
  ASSERT_NE(nullptr, v);
  ASSERT_TRUE(ResultsOf(SearchCollection::kCity));
  search->MapListChanged();
  v->delegate->didTapCountryButton();
  wayline_test::RecordingListView* list = views.Last();
  ASSERT_NE(nullptr, list);
  // Both screens go back to the map: the form first, while the selector's
  // search still runs.
  v->Close();
  timer.Tick(5);
  EXPECT_EQ(nullptr, Form());
  list->Close();
  timer.Tick(5);
  EXPECT_EQ(nullptr, search->GetSearchListener()) << "the listener the form had replaced";
}

// A country whose search answers with a state level: the form opens on
// State, lists the states first and keeps City closed until a state is
// chosen. The country's own entry is made from its stored code; without
// a level list it has states when the code is that of a federal country.
TEST_F(AddressSearchTest, ACountryWithStatesStartsTheFormOnTheState) {
  tq7CommonUi::CControllerSearchHost().WriteSearchCountry(tq7PWString(u"USA"));
  CTQ7CommonUiSearch* search = Search(nullptr);
  ASSERT_NE(nullptr, search);
  ASSERT_TRUE(search->HasStates());
  RecordingAddressView* v = Open();
  ASSERT_NE(nullptr, v);
  AddressSearchController* form = Form();
  ASSERT_NE(nullptr, form);
  EXPECT_TRUE(form->isVisible(SearchCollection::kState));
  EXPECT_TRUE(form->isEnabled(SearchCollection::kState));
  EXPECT_FALSE(form->isEnabled(SearchCollection::kCity)) << "no state chosen yet";
  EXPECT_FALSE(form->isEnabled(SearchCollection::kStreet));
  EXPECT_EQ(SearchCollection::kState, form->getSelectedField());
  EXPECT_EQ("State", UiText(form->getHint(SearchCollection::kState)));
  ASSERT_FALSE(v->notices.empty());
  EXPECT_EQ("focus 1", v->notices.back()) << "the form is focused on State";
  // The engine's search of the state level answers (this map has no
  // states of that country): the form stays on State, City closed.
  ASSERT_TRUE(ResultsOf(SearchCollection::kState));
  EXPECT_FALSE(form->isEnabled(SearchCollection::kCity));
}

// The fields' rules without a search service: which fields a new choice
// empties, what the view is told, and which fields are open.
TEST(SearchCollectionTest, ANewChoiceEmptiesTheDependentFieldsButKeepsTypedTextWithoutAChoice) {
  wayline_test::RecordingAddressView view(nullptr);
  SearchCollection c;
  // At the start: City selected and open, Street, House number and
  // Intersection closed, State hidden.
  EXPECT_EQ(SearchCollection::kCity, c.getSelectedField().getId());
  EXPECT_FALSE(c.field(SearchCollection::kStreet).isEnabled());
  EXPECT_FALSE(c.field(SearchCollection::kState).isVisible());
  EXPECT_EQ(&c.field(-1), &c.field(6));
  c.updateEnabledStates();
  EXPECT_FALSE(c.field(SearchCollection::kState).isEnabled()) << "a hidden state is closed";
  c.setView(&view);

  CJSRLandmark place;
  place.SetName(tq7ApiImpl::TStringImpl("x"));
  c.field(SearchCollection::kCity).setLandmark(place, 0, false);
  c.updateEnabledStates();
  EXPECT_TRUE(c.field(SearchCollection::kStreet).isEnabled());
  EXPECT_FALSE(c.field(SearchCollection::kNumber).isEnabled());
  EXPECT_EQ(std::vector<std::string>{"state 3"}, view.notices);
  // Street chosen, a house number typed but not chosen, a crossing chosen.
  c.field(SearchCollection::kStreet).setLandmark(place, 2, false);
  c.updateEnabledStates();
  c.field(SearchCollection::kNumber).setText(tq7ApiImpl::TStringImpl("12"), false);
  c.field(SearchCollection::kIntersection).setText(tq7ApiImpl::TStringImpl("Carrer"), false);
  c.field(SearchCollection::kIntersection).setLandmark(place, 1, false);
  view.notices.clear();
  c.clearDependentFields(SearchCollection::kCity);
  EXPECT_FALSE(c.field(SearchCollection::kStreet).hasValue());
  EXPECT_EQ("12", UiText(&c.field(SearchCollection::kNumber).getText())) << "typed, nothing chosen: kept";
  EXPECT_EQ("", UiText(&c.field(SearchCollection::kIntersection).getText()));
  EXPECT_FALSE(c.field(SearchCollection::kIntersection).hasValue());
  // Only the fields without typed text are told.
  EXPECT_EQ((std::vector<std::string>{"value 3"}), view.notices);
  view.notices.clear();
  c.updateEnabledStates();
  EXPECT_FALSE(c.field(SearchCollection::kNumber).isEnabled());
  EXPECT_EQ("", UiText(&c.field(SearchCollection::kNumber).getText())) << "a closed field is emptied";
  EXPECT_EQ((std::vector<std::string>{"state 4", "state 5"}), view.notices);
  // Selecting moves the flag and asks for the focus; again does nothing.
  view.notices.clear();
  c.selectField(SearchCollection::kStreet, true);
  c.selectField(SearchCollection::kStreet, true);
  EXPECT_EQ(SearchCollection::kStreet, c.getSelectedField().getId());
  EXPECT_FALSE(c.field(SearchCollection::kCity).isSelected());
  EXPECT_EQ(std::vector<std::string>{"focus 3"}, view.notices);
  c.setView(nullptr);
}

}  // namespace
