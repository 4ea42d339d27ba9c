// The common UI's search service on the started product over the written
// Andorra map with its keyword index and places: the guided walk from the
// country to the street (the engine asked 1 ms after the last keystroke,
// narrower texts answered from a complete list), the free-text search
// around the position, the failures told through the listener, and the
// pieces that need no engine (coordinates landmarks, road sides, distances
// carried by results, the shared free-text state).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/MapDetails.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearchHost.h"
#include "Platform/Periphery/ApiString.h"
#include "support/common_ui_host.h"
#include "support/search_controller_side.h"
#include "support/search_listener_recorder.h"
#include "support/landmark_list_clear_counter.h"

namespace common_ui_search_test {
namespace {

using tq7CommonUi::CTQ7CommonUiSearch;

// The std::string takes its own copy of the bytes, because the temporary tq7PAString is gone at
// the end of the statement.
std::string Utf8(const tq7Api::IString& s) { return std::string(tq7PAString(s.GetBuffer(), s.GetLength()).GetString()); }

const double kLat = 42.5063, kLon = 1.5218;  // Andorra la Vella

// The screen controller's side as the search sees it.
using ControllerSide = wayline_test::SearchControllerSide;

using Screen = wayline_test::SearchListenerRecorder;

// Start is not part of SetUp because Initialize picks the country from side: a test fills in side
// first and then calls Start. Tests that need a search of their own call StartCommonUi alone.
class CommonUiSearchTest : public wayline_test::CommonUiHost {
 protected:
  // The search goes first, since it was built on the engine's manager, which the base class takes
  // down last. The shared free-text state is static and would otherwise carry over into the next
  // test.
  void TearDown() override {
    search.reset();
    CTQ7CommonUiSearch::ReleaseSharedSearchState();
    CommonUiHost::TearDown();
  }
  void Start() {
    ASSERT_EQ(0, StartCommonUi());
    ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
    search.reset(new CTQ7CommonUiSearch(Manager(), &side));
    ASSERT_TRUE(search->Initialize());
    search->SetSearchListener(&screen);
  }
  // Callers take log().lines.size() before a step and pass it as from, so messages of earlier
  // steps do not count.
  int LogSince(size_t from, const std::string& needle) { return log().CountSince(from, needle); }
  // Errors count as ends too, so a failed search stops the wait at once; callers then look at the
  // last call to see which end it was. n is a total since the test began, not a number of new
  // ends.
  bool WaitFor(const std::string& name, int n = 1) {
    return TickUntil([&] { return screen.Count(name) + screen.Count("error") >= n; });
  }
  // Takes the list's name getter as a member pointer, so one loop serves different lists. Gives
  // the first matching row, or -1 if there is none; a row whose getter fails is passed over.
  int32 Find(bool (CTQ7CommonUiSearch::*name)(tq7Api::IString&, int32), int32 count, const std::string& wanted) {
    for (int32 i = 0; i < count; ++i) {
      tq7ApiImpl::TStringImpl s;
      if ((search.get()->*name)(s, i) && Utf8(s) == wanted) return i;
    }
    return -1;
  }
  std::vector<std::string> Streets() {
    std::vector<std::string> out;
    for (int32 i = 0; i < search->GetStreetCount(); ++i) {
      tq7ApiImpl::TStringImpl s;
      search->GetStreetName(s, i);
      out.push_back(Utf8(s));
    }
    return out;
  }
  // side and screen are declared before search because it is given pointers to both; members are
  // destroyed in reverse order, so they outlive it.
  ControllerSide side;
  Screen screen;
  std::unique_ptr<CTQ7CommonUiSearch> search;
};

// Walks the levels in the order a user does, each needing the choice made above it: country, city,
// then street. In between it separates texts answered from the loaded list from those that need
// the engine.
TEST_F(CommonUiSearchTest, TheGuidedWalkFindsTheCityAndTheStreetAndNarrowsFromTheLoadedList) {
  side.country = u"AND";
  Start();
  // The country list of the installed maps.
  ASSERT_EQ(0, search->SearchCountry(nullptr));
  ASSERT_TRUE(WaitFor("country"));
  ASSERT_EQ("country 0", screen.calls.back());
  ASSERT_GE(search->GetCountryCount(), 1);
  tq7ApiImpl::TStringImpl name;
  ASSERT_TRUE(search->GetCountry(0, name));
  EXPECT_EQ("Andorra", Utf8(name));
  ASSERT_TRUE(search->SelectCountry(0));
  EXPECT_EQ(u"AND", side.country);
  // The postal-code country level shares the list and the selection.
  EXPECT_EQ(search->GetCountryCount(), search->GetPostalCodeCountryCount());
  tq7Api::CIconContainer icon;
  tq7ApiImpl::TStringImpl postal;
  ASSERT_TRUE(search->GetSelectedPostalCodeCountry(icon, postal));
  EXPECT_EQ("Andorra", Utf8(postal));
  // The countries show the flag of their ISO code, in the list and as the
  // selection; a row past the list leaves no icon.
  const uint32 flag = tq7ApiImpl::CMapDetails::FlagIconId("AND");
  ASSERT_NE(0u, flag);
  EXPECT_EQ(flag, icon.GetId());
  tq7Api::CIconContainer row;
  ASSERT_TRUE(search->GetCountry(0, row, postal));
  EXPECT_EQ(flag, row.GetId());
  // icon still holds the flag from above, so the next check shows that a refused row resets it
  // rather than leaving the old flag in place.
  EXPECT_FALSE(search->GetPostalCodeCountry(search->GetCountryCount(), icon, postal));
  EXPECT_EQ(0xFFFFFFFFu, icon.GetId());

  // The city: nothing reaches the engine within the call; the request goes
  // out on the first tick after 1 ms.
  tq7ApiImpl::TStringImpl city("andorra l");
  const size_t before = log().lines.size();
  ASSERT_EQ(0, search->SearchCity(&city));
  EXPECT_EQ(1, LogSince(before, "~~~CTQ7CommonUiSearch::SearchCity DELEGATE SEARCH TO ENGINE"));
  // The country search has already been counted as started, so the number is kept here and the
  // city search must add exactly one to it.
  const int started = screen.Count("started");
  EXPECT_TRUE(search->GetTimer().IsActive());
  ASSERT_TRUE(WaitFor("city"));
  EXPECT_EQ(started + 1, screen.Count("started"));
  EXPECT_EQ("city 0", screen.calls.back());
  // The row is looked up by name, as the test does not rely on the order of the engine's results.
  const int32 at = Find(&CTQ7CommonUiSearch::GetCityName, search->GetCityCount(), "Andorra la Vella");
  ASSERT_GE(at, 0);
  EXPECT_TRUE(search->GetCityIcon(icon, at));
  EXPECT_FALSE(search->GetCityIcon(icon, search->GetCityCount()));
  EXPECT_EQ("andorra l", Utf8(*search->GetCityFilter()));
  ASSERT_TRUE(search->SelectCity(at));
  tq7ApiImpl::TStringImpl selected;
  EXPECT_FALSE(search->GetSelectedStateName(selected)) << "no state chosen";
  ASSERT_TRUE(search->GetSelectedCityName(selected));
  EXPECT_EQ("Andorra la Vella", Utf8(selected));

  // A longer text is answered from the complete list at once, a text that
  // is not narrower goes to the engine again.
  ASSERT_TRUE(search->IsListComplete(CTQ7CommonUiSearch::kCity));
  const size_t calls = screen.calls.size();
  tq7ApiImpl::TStringImpl longer("andorra la v"), other("sant");
  // -35 is no failure here: it says that the list was narrowed on the spot. "andorra la v" extends
  // "andorra l", so the loaded rows are filtered down to one and neither the timer nor the
  // listener is used.
  EXPECT_EQ(-35, search->SearchCity(&longer));
  EXPECT_EQ(calls, screen.calls.size()) << "no engine request, no completion";
  EXPECT_FALSE(search->GetTimer().IsActive());
  EXPECT_EQ(1, search->GetCityCount());
  EXPECT_EQ("andorra la v", Utf8(*search->GetCityFilter()));
  // "sant" does not extend the current filter, so the loaded rows cannot contain its matches. The
  // call returns 0 and the timer holds a new engine request.
  EXPECT_EQ(0, search->SearchCity(&other));
  EXPECT_TRUE(search->GetTimer().IsActive());
  ASSERT_TRUE(WaitFor("city", 2));
  EXPECT_GE(Find(&CTQ7CommonUiSearch::GetCityName, search->GetCityCount(), "Sant Julià de Lòria"), 0);
  EXPECT_FALSE(search->GetSelectedCity(*std::unique_ptr<CJSRLandmark>(new CJSRLandmark())))
      << "a new city search drops the chosen city";

  // The street level below the chosen town asks the engine.
  ASSERT_EQ(0, search->SearchCity(&city));
  ASSERT_TRUE(WaitFor("city", 3));
  ASSERT_TRUE(search->SelectCity(0));
  tq7ApiImpl::TStringImpl meri("meri");
  const size_t mark = log().lines.size();
  ASSERT_EQ(0, search->SearchStreet(&meri));
  EXPECT_EQ(1, LogSince(mark, "~~~CTQ7CommonUiSearch::SearchStreet DELEGATE SEARCH TO ENGINE"));
  ASSERT_TRUE(WaitFor("street"));
  EXPECT_EQ("street 0", screen.calls.back());
  // Prints a summary on request only; no check depends on it.
  if (getenv("SEARCH_DEMO")) {
    printf("common ui search guided: country list -> %s (engine)\n", Utf8(name).c_str());
    printf("common ui search guided: city \"andorra l\" -> Andorra la Vella (engine, 1 ms after the call)\n");
    printf("common ui search guided: city \"andorra la v\" -> -35, answered from the loaded list\n");
    printf("common ui search guided: city \"sant\" -> Sant Julia de Loria and others (engine again)\n");
    printf("common ui search guided: street \"meri\" below the town -> %d streets (engine)\n",
           search->GetStreetCount());
  }
}

// Typing must not flood the engine: a newer text takes the place of the one still waiting for the
// timer.
TEST_F(CommonUiSearchTest, AKeystrokeBurstReachesTheEngineOnceWithTheLastText) {
  side.country = u"AND";
  Start();
  const char* texts[] = {"a", "an", "and", "ando", "andorra l"};
  for (const char* t : texts) {
    tq7ApiImpl::TStringImpl text(t);
    // There is no tick between these calls, so the timer cannot fire until the last text is in.
    ASSERT_EQ(0, search->SearchCity(&text));
  }
  ASSERT_TRUE(WaitFor("city"));
  // More ticks after the first end give a leftover request of an earlier text the time to show up;
  // it would raise the counts below to 2.
  for (int i = 0; i < 20; ++i) timer.Tick();
  EXPECT_EQ(1, screen.Count("started"));
  EXPECT_EQ(1, screen.Count("city"));
  EXPECT_EQ("andorra l", Utf8(*search->GetCityFilter()));
  EXPECT_GE(Find(&CTQ7CommonUiSearch::GetCityName, search->GetCityCount(), "Andorra la Vella"), 0);
}

TEST_F(CommonUiSearchTest, ACitySearchDuringTheCountrySearchReplacesItWithoutAnError) {
  side.country = u"AND";
  Start();
  ASSERT_EQ(0, search->SearchCountry(nullptr));
  // Waits until the engine has really begun, so that the next calls meet a running search and not
  // one still held by the timer.
  ASSERT_TRUE(TickUntil([&] { return screen.Count("started") == 1; }));
  EXPECT_EQ(0, search->SearchCountry(nullptr)) << "the running country search goes on";
  EXPECT_FALSE(search->GetTimer().IsActive());
  tq7ApiImpl::TStringImpl city("andorra l");
  // Unlike the repeated country search, another kind takes over. The replaced search must end
  // unheard, with neither "country" nor "error" reaching the screen.
  ASSERT_EQ(0, search->SearchCity(&city));
  ASSERT_TRUE(WaitFor("city"));
  for (int i = 0; i < 20; ++i) timer.Tick();
  EXPECT_EQ(0, screen.Count("error"));
  EXPECT_EQ(0, screen.Count("country"));
  EXPECT_EQ("city 0", screen.calls.back());
}

// A town chosen while offline, then the installed maps change under the
// online mode: the street search first reloads the town as an address,
// silently (no completion of its own reaches the screen), takes the town
// from its results and then lists the town's streets.
TEST_F(CommonUiSearchTest, AfterAnOperatingModeChangeTheStreetSearchReloadsItsTownFirst) {
  side.country = u"AND";
  Start();
  tq7ApiImpl::TStringImpl city("andorra l");
  ASSERT_EQ(0, search->SearchCity(&city));
  ASSERT_TRUE(WaitFor("city"));
  const int32 at = Find(&CTQ7CommonUiSearch::GetCityName, search->GetCityCount(), "Andorra la Vella");
  ASSERT_GE(at, 0);
  ASSERT_TRUE(search->SelectCity(at));
  // Both steps are needed: the mode makes the chosen town one of another mode, and the notice
  // tells the search that the maps have changed. The chosen city survives this, or the street
  // search below would be refused with -15.
  side.mode = 1;
  search->MapListChanged();
  const size_t mark = log().lines.size();
  const size_t calls = screen.calls.size();
  tq7ApiImpl::TStringImpl meri("meri");
  ASSERT_EQ(0, search->SearchStreet(&meri));
  // SearchStreet only sets the search going; the reload begins on a later tick, so the test ticks
  // until it is under way.
  ASSERT_TRUE(TickUntil([&] { return search->IsReloadingAdminArea(); }));
  EXPECT_EQ(1, LogSince(mark, "~~~. CTQ7CommonUiSearch Operating mode for admin area changed. Try to reload (currentSearchType = 4)"));
  ASSERT_TRUE(WaitFor("street"));
  EXPECT_FALSE(search->IsReloadingAdminArea());
  EXPECT_EQ(0, screen.Count("error"));
  EXPECT_EQ(0, screen.Count("address")) << "the reload is silent";
  // Only calls after the mark are compared, and as a whole list, so an additional start or end
  // coming from the reload would fail here.
  EXPECT_EQ((std::vector<std::string>{"started 0", "street 0"}),
            std::vector<std::string>(screen.calls.begin() + long(calls), screen.calls.end()))
      << "the street step's start and end only";
  tq7ApiImpl::TStringImpl town;
  ASSERT_TRUE(search->GetSelectedCityName(town));
  // The town now comes from an address result, so its name only has to contain the town's and need
  // not equal it.
  EXPECT_NE(std::string::npos, Utf8(town).find("Andorra la Vella")) << Utf8(town);
  std::vector<std::string> streets = Streets();
  EXPECT_NE(streets.end(), std::find_if(streets.begin(), streets.end(), [](const std::string& n) {
              return n.find("Meritxell") != std::string::npos;
            }));
  // The next keystroke of the same mode needs no reload.
  const size_t again = log().lines.size();
  tq7ApiImpl::TStringImpl sant("sant");
  ASSERT_EQ(0, search->SearchStreet(&sant));
  ASSERT_TRUE(WaitFor("street", 2));
  EXPECT_EQ(0, LogSince(again, "Try to reload"));
  // A kind without a larger area is refused.
  int32 result = 0;
  // result starts at 0, so the -15 checked below must have been written by the refused call.
  EXPECT_FALSE(search->ReloadLargerAdminArea(result));
  EXPECT_EQ(-15, result);
}

// A newer street text while the town is being reloaded withdraws the
// reload's address search from the search service and goes on as a street
// search with the newer text; the screen hears only that search's end.
TEST_F(CommonUiSearchTest, ANewerTextDuringTheReloadWithdrawsItAndSearchesTheNewText) {
  side.country = u"AND";
  Start();
  tq7ApiImpl::TStringImpl city("andorra l");
  ASSERT_EQ(0, search->SearchCity(&city));
  ASSERT_TRUE(WaitFor("city"));
  const int32 at = Find(&CTQ7CommonUiSearch::GetCityName, search->GetCityCount(), "Andorra la Vella");
  ASSERT_GE(at, 0);
  ASSERT_TRUE(search->SelectCity(at));
  side.mode = 1;
  search->MapListChanged();
  tq7ApiImpl::TStringImpl meri("meri"), merit("merit");
  ASSERT_EQ(0, search->SearchStreet(&meri));
  // The newer text has to arrive in the middle of the reload; before that tick it would merely
  // replace a waiting text.
  ASSERT_TRUE(TickUntil([&] { return search->IsReloadingAdminArea(); }));
  const size_t mark = log().lines.size();
  const size_t calls = screen.calls.size();
  ASSERT_EQ(0, search->SearchStreet(&merit));
  // No tick has passed since the call, so the withdrawal happens inside SearchStreet itself and
  // does not wait for the timer.
  EXPECT_EQ(1, LogSince(mark, "~~~CANCEL SEARCH"));
  EXPECT_FALSE(search->IsReloadingAdminArea());
  ASSERT_TRUE(WaitFor("street"));
  // Gives the withdrawn search time to report a late end, which the counts below would show.
  for (int i = 0; i < 20; ++i) timer.Tick();
  EXPECT_EQ(0, screen.Count("error"));
  EXPECT_EQ(0, screen.Count("address"));
  EXPECT_EQ("street 0", screen.calls.back());
  EXPECT_EQ(1, screen.Count("street")) << "one end, of the newer text";
  EXPECT_EQ("merit", Utf8(*search->GetCurrentFilter()));
  EXPECT_GT(screen.calls.size(), calls);
}

// A missing parent is refused in the call itself with -15, and no request is left on the timer.
// The screen is therefore not told, and the caller has to look at the return value.
TEST_F(CommonUiSearchTest, LevelsWithoutTheirParentAreRefused) {
  Start();
  const size_t before = log().lines.size();
  tq7ApiImpl::TStringImpl text("meri");
  EXPECT_EQ(-15, search->SearchStreet(&text));
  EXPECT_EQ(1, LogSince(before, "CTQ7CommonUiSearch::SearchStreet - city is not selected yet!"));
  EXPECT_EQ(-15, search->SearchHouseNumber(&text));
  EXPECT_EQ(-15, search->SearchCrossing(&text));
  EXPECT_EQ(1, LogSince(before, "CTQ7CommonUiSearch::SearchCrossing - street is not selected yet!"));
  EXPECT_FALSE(search->GetTimer().IsActive());
}

TEST_F(CommonUiSearchTest, TheDefaultCountryComesFromTheSettingElseRomaniaAndIsStored) {
  struct Case {
    const char16_t* setting;
    bool fix;
    const char16_t* expected;
  };
  // (The fix lies in Andorra la Vella, on the world map's land of Andorra.)
  ASSERT_EQ(0, StartCommonUi());
  ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
  // The three rows show the order of choice: a stored "AND" is kept without a fix, an empty
  // setting without a fix gives "ROU", and an empty setting with a fix gives the country the fix
  // lies in, "AND".
  for (const Case& c : {Case{u"AND", false, u"AND"}, Case{u"", false, u"ROU"}, Case{u"", true, u"AND"}}) {
    side.country = c.setting;
    side.hasFix = c.fix;
    CTQ7CommonUiSearch s(Manager(), &side);
    ASSERT_TRUE(s.Initialize());
    // Reads the setting and not the search, because Initialize must write the country it chose
    // back to it.
    EXPECT_EQ(std::u16string(c.expected), side.country) << "fix " << c.fix;
  }
  side.settingsReadable = false;
  side.country = u"";
  // hasFix is still true from the last row, so this also shows that a fix gives no country when
  // the settings cannot be read. Initialize succeeds all the same.
  CTQ7CommonUiSearch none(Manager(), &side);
  ASSERT_TRUE(none.Initialize());
  tq7ApiImpl::TStringImpl name;
  EXPECT_FALSE(none.GetSelectedCountry(name)) << "no country without the settings";
}

TEST_F(CommonUiSearchTest, WithoutACountryTheCitySearchTellsTheScreen) {
  Start();
  // Switched off only after Start, so the search is set up normally and loses its country
  // afterwards.
  side.settingsReadable = false;
  search->MapListChanged();  // forgets the country; none can be chosen now
  tq7ApiImpl::TStringImpl city("andorra");
  // The call itself returns 0; the failure arrives later through the listener. The wait for "city"
  // still ends, because WaitFor counts the error.
  ASSERT_EQ(0, search->SearchCity(&city));
  ASSERT_TRUE(WaitFor("city"));
  EXPECT_EQ("error -24 text 490", screen.calls.back());
  EXPECT_EQ(CTQ7CommonUiSearch::kIdle, search->GetCurrentSearchKind());
}

// The waits add up over the test. The postal codes give error 1; "reverse" waits for 2, which is
// that error plus its own end; the last wait for 2 is met by the second error, as no "country" end
// comes.
TEST_F(CommonUiSearchTest, SearchesWithoutTheirServiceEndWithAnError) {
  Start();
  tq7ApiImpl::TStringImpl code("AD500");
  EXPECT_EQ(0, search->SearchPostalCodes(&code));
  ASSERT_TRUE(WaitFor("postalcodes"));
  EXPECT_EQ("error -21", screen.calls.back());
  // A reverse geocoding ends through its own completion, failed or not.
  EXPECT_EQ(0, search->ReverseGeocode(tq7ApiImpl::TCoordinates(kLat, kLon, 0), 100));
  ASSERT_TRUE(WaitFor("reverse", 2));
  EXPECT_EQ("reverse -21", screen.calls.back());
  EXPECT_EQ(0, search->SearchPostalCodeCountry(nullptr));
  ASSERT_TRUE(WaitFor("country", 2));
  EXPECT_EQ("error -28", screen.calls.back());
  EXPECT_EQ(CTQ7CommonUiSearch::kIdle, search->GetCurrentSearchKind());
}

// Without a route the chain has a single link, so only list 0 is filled and list 1 stays empty.
TEST_F(CommonUiSearchTest, AFreeTextSearchAroundThePositionFindsTheAvenueWithItsDistance) {
  Start();
  tq7ApiImpl::TStringImpl text("meritxell");
  ASSERT_EQ(0, search->SearchAround(&text, nullptr));
  EXPECT_EQ(CTQ7CommonUiSearch::ESTAroundLandmark, search->GetAroundSubKind());
  ASSERT_TRUE(TickUntil([&] { return screen.Count("started") == 1; }));
  // A running free-text search refuses a new one with -4, whereas a newer city or street text
  // replaces the search before it.
  EXPECT_EQ(-4, search->SearchAround(&text, nullptr)) << "while the engine searches";
  ASSERT_TRUE(WaitFor("freetext"));
  EXPECT_EQ("freetext 0", screen.calls.back());
  ASSERT_GT(search->GetAroundResultCount(0), 0);
  EXPECT_EQ(0, search->GetAroundResultCount(1));
  int32 avenue = -1;
  for (int32 i = 0; i < search->GetAroundResultCount(0) && avenue < 0; ++i)
    if (Utf8(search->GetAroundResultEntry(0, i)->GetName()) == "Avinguda Meritxell") avenue = i;
  ASSERT_GE(avenue, 0);
  tq7ApiImpl::TStringImpl value, unit;
  ASSERT_TRUE(search->GetAroundResultDistance(value, unit, 0, avenue));
  // The unit is checked first, since the number below can only be read as metres if the unit is
  // "m".
  EXPECT_EQ("m", Utf8(unit));
  EXPECT_LT(std::stoi(Utf8(value)), 3000) << "the avenue runs through the town";
  CJSRLandmark copy;
  EXPECT_TRUE(search->GetAroundResult(copy, 0, avenue));
  // Rows count from 0, so the count itself is the first index outside the list.
  EXPECT_FALSE(search->GetAroundResult(copy, 0, search->GetAroundResultCount(0)));
  EXPECT_EQ(nullptr, search->GetAroundResultEntry(4, 0));
}

TEST_F(CommonUiSearchTest, WithARouteTheSearchGoesOnAroundTheDestinationAndAlongTheRoute) {
  Start();
  side.navigating = true;
  side.activeRoute = true;
  search->EnableSearchAlongRoute(true);
  tq7ApiImpl::TStringImpl text("meritxell");
  ASSERT_EQ(0, search->SearchAround(&text, nullptr));
  // The screen hears "freetext" once, after the last link of the chain and not after each, so a
  // single wait covers all three.
  ASSERT_TRUE(WaitFor("freetext"));
  // The route object of this host is empty: the along-route link ends with
  // the engine's answer for it, after the two links around the places.
  EXPECT_EQ(CTQ7CommonUiSearch::ESTAlongRoute, search->GetAroundSubKind());
  // Counted over the whole log: each link must have been started exactly once.
  EXPECT_EQ(1, LogSince(0, "CTQ7CommonUiSearch::StartSearch - ESTAroundLandmark"));
  EXPECT_EQ(1, LogSince(0, "CTQ7CommonUiSearch::StartSearch - ESTAroundDestination"));
  EXPECT_EQ(1, LogSince(0, "CTQ7CommonUiSearch::StartSearch - ESTAlongRoute"));
  EXPECT_GT(search->GetAroundResultCount(1), 0);
}

// The route is taken away between the second and the third link, so the last one finds a
// calculation running but no route to search along.
TEST_F(CommonUiSearchTest, TheAlongRouteLinkWaitsForTheRouteWhileItIsCalculated) {
  Start();
  side.routing = true;
  side.activeRoute = true;
  search->EnableSearchAlongRoute(true);
  tq7ApiImpl::TStringImpl text("meritxell");
  ASSERT_EQ(0, search->SearchAround(&text, nullptr));
  // The route is calculated again as the along-route link comes due: the
  // link waits, one retry a tick.
  ASSERT_TRUE(TickUntil([&] { return LogSince(0, "NotifyComplete - ESTAroundDestination") == 1; }));
  side.activeRoute = false;
  ASSERT_TRUE(TickUntil([&] { return LogSince(0, "Search along route is waiting for a valid route") >= 1; }));
  // The wait above may have seen more than one retry, so the count is taken as it stands and two
  // ticks must add exactly two.
  const int waited = LogSince(0, "Search along route is waiting for a valid route");
  timer.Tick();
  timer.Tick();
  EXPECT_EQ(waited + 2, LogSince(0, "Search along route is waiting for a valid route"));
  EXPECT_EQ(0, screen.Count("freetext")) << "the chain waits";
  // The calculation ended without a route: the link ends with no results.
  side.routing = false;
  ASSERT_TRUE(WaitFor("freetext"));
  EXPECT_EQ("freetext 0", screen.calls.back());
  EXPECT_EQ(1, LogSince(0, "No active route to perfom search along it. Skiping search along route"));
  // The skipped link leaves list 2 empty, but the results of the links before it are kept.
  EXPECT_EQ(0, search->GetAroundResultCount(2));
  EXPECT_GT(search->GetAroundResultCount(0), 0);
}

TEST_F(CommonUiSearchTest, TitlesOfTheAroundLists) {
  Start();
  struct Row {
    int32 list;
    bool along, route;
    int32 mapState;
    const char* title;
  };
  // Only list 0 changes its title: "text 45" needs the along-route search switched on, an active
  // route and map state 1. With map state 2 it falls back to "text 46", the title it has without a
  // route.
  const Row rows[] = {{0, false, false, 1, "text 46"}, {0, true, true, 1, "text 45"}, {0, true, true, 2, "text 46"},
                      {1, false, false, 1, "text 44"}, {2, false, false, 1, "text 43"}, {3, false, false, 1, "text 39"}};
  for (const Row& r : rows) {
    search->EnableSearchAlongRoute(r.along);
    side.activeRoute = r.route;
    side.mapState = r.mapState;
    tq7ApiImpl::TStringImpl out;
    ASSERT_TRUE(search->GetAroundResultTitle(r.list, out));
    EXPECT_EQ(r.title, Utf8(out)) << r.list;
  }
  tq7ApiImpl::TStringImpl out;
  EXPECT_FALSE(search->GetAroundResultTitle(4, out));
}

// Typed coordinates become a place through the common UI's parser; texts
// that do not parse whole, or out of range, give none.
TEST_F(CommonUiSearchTest, TypedCoordinatesBecomeAPlace) {
  ASSERT_EQ(0, StartCommonUi());
  // Uses the product's own host and not the recorded side, as the coordinate parser is reached
  // through the host.
  tq7CommonUi::CControllerSearchHost host;
  CTQ7CommonUiSearch s(Manager(), &host);
  struct Row {
    const char *lat, *lon;
    bool ok;
    double latitude, longitude;
  };
  // A comma is taken as the decimal sign, so "-33,5" gives -33.5. Latitude 91 and longitude 181
  // are just out of range, and "42." fails because digits must follow the point.
  const Row rows[] = {{"42.5063", "1.5218", true, 42.5063, 1.5218},
                      {"-33,5", "151.25", true, -33.5, 151.25},
                      {"91", "1.5", false, 0, 0},
                      {"42.5", "181", false, 0, 0},
                      {"north", "1.5", false, 0, 0},
                      {"42.", "1.5", false, 0, 0}};
  for (const Row& r : rows) {
    CJSRLandmark out;
    // A name set beforehand shows that a refused text leaves the caller's landmark as it was.
    out.SetName(u"unchanged");
    EXPECT_EQ(r.ok, s.MakeLandmarkFromCoordinateTexts(tq7ApiImpl::TStringImpl(r.lat), tq7ApiImpl::TStringImpl(r.lon), out))
        << r.lat << " " << r.lon;
    if (!r.ok) {
      EXPECT_EQ("unchanged", Utf8(out.GetName()));
      continue;
    }
    EXPECT_NEAR(r.latitude, out.GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-9) << r.lat;
    EXPECT_NEAR(r.longitude, out.GetQualifiedCoordinates().GetCoordinates().GetLongitude(), 1e-9) << r.lon;
    EXPECT_EQ(22064, out.GetIconId());
  }
  // A host without a coordinate parser makes none.
  ControllerSide side;
  // No manager is needed: making a landmark from coordinates does not touch the engine.
  CTQ7CommonUiSearch bare(nullptr, &side);
  CJSRLandmark out;
  EXPECT_FALSE(bare.MakeLandmarkFromCoordinateTexts(tq7ApiImpl::TStringImpl("42.5"), tq7ApiImpl::TStringImpl("1.5"), out));
}

TEST(CommonUiSearchPieces, CoordinatesLandmarksNameTheirDegreesAndHemispheres) {
  ControllerSide side;
  CTQ7CommonUiSearch s(nullptr, &side);
  struct Row {
    double lat, lon;
    bool ok;
    const char* name;
  };
  // The sign moves into the hemisphere's text and the number is shown without it: -3.0 becomes "3
  // text 283", where 1.25 has "text 281". Zero counts as positive. The limits 90 and -180 are
  // still valid, while 90.000001 is not.
  const Row rows[] = {{45.5, 1.25, true, "45.5 text 280, 1.25 text 281"},
                      {45.0, -3.0, true, "45 text 280, 3 text 283"},
                      {-12.345678, 0.0, true, "12.345678 text 282, 0 text 281"},
                      {90.0, -180.0, true, "90 text 280, 180 text 283"},
                      {90.000001, 0.0, false, ""},
                      {0.0, 180.5, false, ""}};
  for (const Row& r : rows) {
    CJSRLandmark out;
    out.SetName(u"unchanged");
    EXPECT_EQ(r.ok, s.MakeCoordinatesLandmark(r.lat, r.lon, out)) << r.lat;
    if (!r.ok) {
      EXPECT_EQ("unchanged", Utf8(out.GetName()));
      continue;
    }
    EXPECT_EQ(r.name, Utf8(out.GetName()));
    EXPECT_EQ(22064, out.GetIconId());
    EXPECT_DOUBLE_EQ(r.lat, out.GetQualifiedCoordinates().GetCoordinates().GetLatitude());
  }
}

TEST(CommonUiSearchPieces, RoadSidesAndCarriedDistancesComeFromTheExtraTexts) {
  // Builds a landmark with icon 0x123 and the texts in the given order, which matters because the
  // last road-side marker wins.
  auto make = [](std::vector<const char*> texts) {
    CJSRLandmark l;
    l.SetIconId(0x123);
    for (const char* t : texts) l.GetExtraTextList().Add(tq7ApiImpl::TStringImpl(t));
    return l;
  };
  CJSRLandmark right = make({"x", ">>Right side"}), left = make({">>Right side", ">>Left side"}), none = make({"x"});
  EXPECT_TRUE(CTQ7CommonUiSearch::MarkRoadSide(right));
  // The side goes into the high bits, 0x20000000 for right and 0x10000000 for left, and the icon
  // number 0x123 below them is kept.
  EXPECT_EQ(int32(0x20000123), right.GetIconId());
  EXPECT_TRUE(CTQ7CommonUiSearch::MarkRoadSide(left)) << "the last marker counts";
  EXPECT_EQ(int32(0x10000123), left.GetIconId());
  EXPECT_FALSE(CTQ7CommonUiSearch::MarkRoadSide(none));
  EXPECT_EQ(0x123, none.GetIconId());
  int32 metres = 0;
  EXPECT_TRUE(CTQ7CommonUiSearch::ExtraTextDistance(make({"a", "~~1500"}), metres));
  EXPECT_EQ(1500, metres);
  // 99999999999 does not fit into an int32, whose largest value is 2147483647 or 0x7FFFFFFF, so
  // the result stops there instead of wrapping round.
  EXPECT_TRUE(CTQ7CommonUiSearch::ExtraTextDistance(make({"~~99999999999"}), metres));
  EXPECT_EQ(0x7FFFFFFF, metres) << "a long number stops at the largest distance";
  // The marker is two tildes; with only one the text is not taken as a distance.
  EXPECT_FALSE(CTQ7CommonUiSearch::ExtraTextDistance(make({"~1500"}), metres));
}

TEST(CommonUiSearchPieces, AnEmptySharedTextEmptiesTheSharedResultsAndTellsTheirObserver) {
  wayline_test::LandmarkListClearCounter observer;
  auto* shared = CTQ7CommonUiSearch::GetSharedSearchResults();
  shared->SetObserver(&observer);
  CJSRLandmark l;
  l.SetName(u"Avinguda Meritxell");
  ASSERT_EQ(0, shared->Add(l));
  // A text that is not empty only stores the text and the mode; the results stay and the observer
  // hears nothing.
  CTQ7CommonUiSearch::SetSharedSearchText(tq7ApiImpl::TStringImpl("meritxell"), false, 1);
  EXPECT_EQ(1, shared->Count());
  EXPECT_EQ(1, CTQ7CommonUiSearch::GetSharedSearchMode());
  EXPECT_EQ(0, observer.cleared);
  CTQ7CommonUiSearch::SetSharedSearchText(tq7ApiImpl::TStringImpl(""), false, 0);
  EXPECT_EQ(0, shared->Count());
  EXPECT_EQ(1, observer.cleared);
  // The observer is a local object while the list is shared, so it is taken off before it goes out
  // of scope. This test has no fixture to release the shared state, so it does that itself.
  shared->SetObserver(nullptr);
  CTQ7CommonUiSearch::ReleaseSharedSearchState();
}

}  // namespace
}  // namespace common_ui_search_test
