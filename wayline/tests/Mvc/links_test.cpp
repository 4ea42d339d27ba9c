// Links handed to the engine: own-scheme recognition, the wait for the UI,
// commands and place actions (with the question before the ones that change
// stored data or guide), URL decoding, coordinates, and map requests whose
// searches run one at a time before the request is carried out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiNotifications.h"
#include "Engine/TQ7CommonUi/mvc/ApplicationController.h"
#include "Engine/TQ7CommonUi/mvc/IntentsUriController.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Text/RegExp.h"
#include "mvc_fixture.h"
#include "support/ui_views.h"
#include "support/recording_dialog_presenter.h"
#include "support/recording_intent_actions.h"

namespace {

// The returned std::string holds its own copy of the bytes, so it outlives the local a that the
// converted text belongs to. Comparing in UTF-8 lets a test write its expected text as a plain
// literal, accents included.
std::string U8(const tq7PWString& w) {
  tq7PAString a;
  a.AssignW(w.GetString());
  return a.GetString();
}

// Runs the real links controller between recording objects: the factory keeps the questions asked,
// and actions logs what the controller asks the application to do. joined() strings the log
// together in order with a semicolon after each entry, so one comparison checks what ran, in which
// order, and that nothing else ran. The log grows until a test clears it.
class LinksTest : public mvc_test::MvcTest {
 protected:
  void SetUp() override {
    mvc_test::MvcTest::SetUp();
    // A failure here leaves SetUp before the controller is fetched; GoogleTest then skips the test
    // body but still runs TearDown.
    ASSERT_TRUE(tq7PRegExp::InitLibrary());
    factory.refuse = true;  // the screens under test open no list screen
    mvc::SetViewFactory(&factory);
    mvc::SetIntentActions(&actions);
    controller = mvc::IntentsUriControllerImpl::getInstance();
  }
  // The controller goes first, while the actions and the view factory are still installed. Both of
  // these are members of the fixture, so the global pointers to them have to be cleared before the
  // fixture is destroyed. Releasing the controller also keeps a waiting link from reaching the
  // next test.
  void TearDown() override {
    mvc::IntentsUriControllerImpl::releaseInstance();
    factory.DestroyOpenDialogs();
    mvc::SetIntentActions(nullptr);
    mvc::SetViewFactory(nullptr);
    Tick(2);
    tq7PRegExp::ShutdownLibrary();
    mvc_test::MvcTest::TearDown();
  }
  // Does by hand what the end of the wait does. With no link waiting it runs nothing, but from
  // then on Handle carries a link out at once, which is why most tests begin with it.
  void Ready() { controller->doProcessPendingIntent(); }
  void Handle(const char* uri) { controller->handleIntentURI(tq7ApiImpl::TStringImpl(uri)); }
  // Pushes the yes button of the newest question.
  void SayYes() {
    // A failed assertion leaves only this helper, not the calling test. Answered questions stay in
    // the factory's list, so the newest is at the back and the tests compare counts that only
    // grow.
    ASSERT_FALSE(factory.dialogs.empty());
    factory.dialogs.back()->delegate->didPushButton(0);
  }

  wayline_test::RecordingViewFactory factory;
  wayline_test::RecordingIntentActions actions;
  // Not owned. A test that ends the controller early must fetch it again before using it.
  mvc::IntentsUriControllerImpl* controller = nullptr;
};

TEST_F(LinksTest, OwnSchemeLinksAreTheLowerCaseSchemesOnly) {
  const struct {
    const char* text;
    bool own;
  } cases[] = {{"tq7://x", true}, {"tarsel://x", true}, {"Tarsel://x", false}, {"", false},
               {"http://tarsel://", false}, {"tarsel:/", false}};
  for (const auto& c : cases)
    EXPECT_EQ(c.own, controller->isTarselURIScheme(tq7ApiImpl::TStringImpl(c.text))) << c.text;
}

// A bare pair is rewritten to the query form, so geo:52.1,4.3 can be handled like any q= link. A
// link that already has a question mark or a semicolon after its coordinates is kept as it came.
TEST_F(LinksTest, BareGeoCoordinatesBecomeAQuery) {
  const struct {
    const char* in;
    const char* kept;
  } cases[] = {{"geo:52.1,4.3", "geo:?q=52.1,4.3"}, {"geo:0,0?q=x", "geo:0,0?q=x"}, {"geo:1,2;u=3", "geo:1,2;u=3"}};
  for (const auto& c : cases) {
    Handle(c.in);
    EXPECT_EQ(c.kept, std::string(controller->uri().GetString())) << c.in;
  }
}

TEST_F(LinksTest, ALinkBeforeReadinessWaitsAndOnlyTheNewestRunsOnce) {
  controller->startWaiting();
  Handle("tarsel://?open_search");
  Handle("tarsel://?open_map");
  // 3999 and then 1 put the check on both sides of the 4000 ms limit. The later 5000 ms and the
  // online notice are two more occasions on which the link could wrongly run a second time.
  Tick(3999);
  EXPECT_EQ("", actions.joined()) << "not before 4000 ms";
  Tick(1);
  EXPECT_EQ("command 4;", actions.joined()) << "the second link only";
  Tick(5000);
  controller->OnConnectionStatusUpdate(true);
  EXPECT_EQ("command 4;", actions.joined()) << "once";
  Handle("tarsel://?open_directions");
  EXPECT_EQ("command 4;command 2;", actions.joined()) << "once ready, at once";
}

// The links controller lives as long as the application controller: a link
// still waiting when the application controller goes is dropped with it,
// and never runs in the application started next.
TEST_F(LinksTest, AWaitingLinkGoesWithTheApplicationController) {
  ApplicationController::createInstance();
  controller->startWaiting();
  Handle("tarsel://?open_map");
  ApplicationController::destroyInstance();
  // The old pointer is dead once the application controller is destroyed; this call gives the
  // controller that serves from here on.
  controller = mvc::IntentsUriControllerImpl::getInstance();
  // A std::string cannot be built from a null pointer, so a null text is read as empty.
  EXPECT_EQ("", std::string(controller->uri().GetString() ? controller->uri().GetString() : ""));
  // Longer than the 4000 ms wait, so a timer left over from the dropped controller would show
  // itself here.
  Tick(5000);
  Ready();
  EXPECT_EQ("", actions.joined()) << "the dropped link never runs";
  Handle("tarsel://?open_directions");
  EXPECT_EQ("command 2;", actions.joined()) << "the new controller takes new links";
}

TEST_F(LinksTest, GoingOnlineEndsTheWaitEarly) {
  controller->startWaiting();
  Handle("tarsel://?open_map");
  controller->OnConnectionStatusUpdate(false);
  EXPECT_EQ("", actions.joined()) << "offline changes nothing";
  controller->OnConnectionStatusUpdate(true);
  EXPECT_EQ("command 4;", actions.joined());
  EXPECT_FALSE(controller->isWaiting());
  // Reaches the moment at which the wait would have ended by itself.
  Tick(4000);
  EXPECT_EQ("command 4;", actions.joined()) << "the timer runs nothing more";
}

// Button 0 of a question is yes and button 1 is no. The log is not cleared between the steps, so
// "command 0;" after the refused exit is still the entry of the accepted navigate_home.
TEST_F(LinksTest, CommandsThatGuideOrExitAskFirst) {
  Ready();
  Handle("tarsel://?navigate_home&x=y");
  EXPECT_EQ("", actions.joined()) << "asked, not run";
  ASSERT_EQ(1u, factory.dialogs.size());
  SayYes();
  EXPECT_EQ("command 0;", actions.joined()) << "the prefix matches with more pairs after it";
  Handle("tarsel://?exit_application");
  ASSERT_EQ(2u, factory.dialogs.size());
  factory.dialogs.back()->delegate->didPushButton(1);
  EXPECT_EQ("command 0;", actions.joined()) << "no: nothing";
  Handle("tarsel://?magnetic_field_increase_detected");
  Handle("tarsel://?magnetic_field_decrease_detected");
  EXPECT_EQ("command 0;holder+;holder-;", actions.joined());
  EXPECT_EQ(2u, factory.dialogs.size()) << "car-holder events ask nothing";
}

// A plus turns into a space in name and str but stays a plus in phone and web, where only the
// escapes are decoded: %2B31+20 gives +31+20. The img_id is the largest unsigned 32-bit number and
// would not fit a signed one, while provider_id may be negative. The unknown key other does not
// disturb the rest.
TEST_F(LinksTest, APlaceActionCarriesTheDecodedPlace) {
  Ready();
  Handle("tarsel://?show_on_map&name=Caf%C3%A9+au+lait&lat=42.5063&lon=1.5218&phone=%2B31+20&str=Av.+Meritxell"
         "&no=12&ctry=Andorra&img_id=4294967295&provider_id=-7&web=http://a.ad/x+y&other=1");
  EXPECT_EQ(0u, factory.dialogs.size()) << "showing asks nothing";
  ASSERT_EQ(1u, actions.log.size());
  const mvc::UriPlace& p = actions.place;
  EXPECT_EQ("Café au lait", U8(p.name));
  EXPECT_EQ("+31+20", U8(p.phone));
  EXPECT_EQ("http://a.ad/x+y", U8(p.web));
  EXPECT_EQ("Av. Meritxell", U8(p.fields[5]));
  EXPECT_EQ("12", U8(p.fields[6]));
  EXPECT_EQ("Andorra", U8(p.fields[13]));
  EXPECT_TRUE(p.hasCoordinates);
  // The nearest float to 42.5063 is not the nearest double, so the expected value takes the same
  // detour through float and can then be compared exactly.
  EXPECT_EQ(double(42.5063f), p.latitude) << "read as a 32-bit float";
  EXPECT_EQ(double(1.5218f), p.longitude);
  EXPECT_TRUE(p.hasIcon);
  EXPECT_EQ(4294967295u, p.iconId);
  EXPECT_EQ(-7, p.providerId);
}

TEST_F(LinksTest, PlaceActionsThatStoreCallOrSendAskFirst) {
  Ready();
  for (const char* uri : {"tarsel://?add_to_favorites&name=A", "tarsel://?save_as_home&name=A",
                          "tarsel://?call&phone=1", "tarsel://?send&name=A", "tarsel://?edit_alert&name=A"}) {
    // Counted anew for each link because the questions of the earlier rounds are still in the
    // list.
    const size_t asked = factory.dialogs.size();
    Handle(uri);
    EXPECT_EQ(asked + 1, factory.dialogs.size()) << uri;
    EXPECT_TRUE(actions.log.empty()) << uri;
    SayYes();
    ASSERT_EQ(1u, actions.log.size()) << uri;
    EXPECT_EQ(std::string("action ") + uri, actions.log[0]);
    actions.log.clear();
  }
  Handle("tarsel://?drive_to&name=A&lat=1.5&lon=2.5");
  EXPECT_EQ("action tarsel://?drive_to&name=A&lat=1.5&lon=2.5;", actions.joined()) << "planning asks nothing";
}

// The flag governs only a literal plus; an escaped one is decoded either way. An escape needs two
// hex digits after the percent sign, so "abc%", "%4" and "%zz1" come out unchanged, while "100%25"
// becomes "100%".
TEST_F(LinksTest, UrlDecodingTakesOnlyWholeEscapes) {
  const struct {
    const char* in;
    bool plus;
    const char* out;
  } cases[] = {{"Caf%C3%A9+au+lait", true, "Café au lait"}, {"%2B31+20", false, "+31+20"}, {"abc%", true, "abc%"},
               {"%4", true, "%4"},   {"%zz1", true, "%zz1"},    {"100%25", true, "100%"},  {"a+b", false, "a+b"}};
  for (const auto& c : cases) EXPECT_EQ(c.out, U8(mvc::IntentsUriControllerImpl::urlDecode(tq7PAString(c.in), c.plus))) << c.in;
}

// A zero in either half refuses the whole pair, and so does a latitude beyond 90, as in 91,4.
// Spaces around the numbers are allowed. The results are compared only for accepted pairs.
TEST_F(LinksTest, CoordinatesNeedBothAwayFromZeroInTheFirstReading) {
  const struct {
    const char* text;
    bool ok;
    double lat, lon;
  } cases[] = {{"52.1,4.3", true, 52.1, 4.3},   {" 42.5063 , 1.5218 ", true, 42.5063, 1.5218},
               {"-33.9,-70.6", true, -33.9, -70.6}, {"0,4.3", false, 0, 0},  {"52.1,0", false, 0, 0},
               {"91,4", false, 0, 0},            {"Encamp", false, 0, 0}, {"52.1", false, 0, 0}};
  for (const auto& c : cases) {
    double lat = 0, lon = 0;
    EXPECT_EQ(c.ok, mvc::UriParameter::parseCoordinates(tq7PAString(c.text), lat, lon)) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(c.lat, lat) << c.text;
      EXPECT_DOUBLE_EQ(c.lon, lon) << c.text;
    }
  }
}

// The letter may stand before or after the number, and the space between them is dropped. Reading
// stops after the letter, at a space followed by another digit, or at a second point: "12.5 W x"
// gives "12.5W" and "1.2.3" gives "1.2". A point with no digit after it is left out.
TEST_F(LinksTest, TheSecondReadingKeepsALongitudeWithItsLetter) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"12.5 E", "12.5E"}, {"E 12.5", "E12.5"}, {"0.5E", ""},      {"-12.5", "-12.5"},
               {"12.5 W x", "12.5W"}, {"12 5", "12"},    {"1.2.3", "1.2"}, {"12.", "12"}};
  // Widens each char to one UTF-16 unit, which is right only for ASCII; a case with an accent
  // would need a real conversion.
  for (const auto& c : cases)
    EXPECT_EQ(c.out, U8(mvc::UriParameter::scanLongitude(tq7PWString(std::u16string(c.in, c.in + strlen(c.in)).c_str()))))
        << c.in;
}

// With no saddr the route starts from here, and an unknown mode such as flying falls back to
// driving. The search text is lower-cased, but the route shows "Encamp" because it carries the
// name of the found place.
TEST_F(LinksTest, ADestinationAlonePlansFromHereByItsMode) {
  Ready();
  const struct {
    const char* uri;
    const char* route;
  } cases[] = {{"geo:0,0?daddr=Encamp", "route here -> Encamp@42.5343,1.5805 driving;"},
               {"geo:0,0?daddr=Encamp&directionsmode=walking", "route here -> Encamp@42.5343,1.5805 walking;"},
               {"geo:0,0?daddr=Encamp&directionsmode=flying", "route here -> Encamp@42.5343,1.5805 driving;"}};
  for (const auto& c : cases) {
    actions.log.clear();
    Handle(c.uri);
    // answer() takes the finished search off the list, so each round finds exactly one again.
    ASSERT_EQ(1u, actions.searches.size()) << c.uri;
    EXPECT_EQ("search encamp;", actions.joined()) << "lower-cased";
    actions.answer("Encamp", 42.5343, 1.5805);
    EXPECT_EQ(std::string("search encamp;") + c.route, actions.joined()) << c.uri;
  }
}

TEST_F(LinksTest, MapTypeAndZoomApplyAfterTheMainActionInLinkOrder) {
  Ready();
  Handle("geo:?q=42.5063,1.5218&z=abc&t=k&q=Encamp");
  EXPECT_EQ("show @42.5063,1.5218;zoom 0;satellite on;", actions.joined())
      << "coordinates need no search; a text zoom is level 0; the second q does nothing";
  // The four are q, z, t and the second q: a repeated key still makes a parameter, but one without
  // effect.
  ASSERT_EQ(4u, controller->parameters().size());
  EXPECT_TRUE(dynamic_cast<mvc::GenericParameter*>(controller->parameters()[3])) << "a repeated q";
  EXPECT_GE(factory.popsToMap, 1);
  actions.log.clear();
  Handle("geo:?ll=42.5,1.5&mapmode=standard");
  EXPECT_EQ("show @42.5000,1.5000;satellite off;", actions.joined()) << "a centre alone";
}

// The first search for cafe runs without a place, as Encamp is not found yet. Once it is, cafe is
// searched again around it, and that result replaces Cafe Central as the place shown.
TEST_F(LinksTest, AQueryNearAPlaceIsSearchedAgainAroundIt) {
  Ready();
  Handle("geo:0,0?q=cafe&near=Encamp");
  EXPECT_EQ("search cafe;", actions.joined()) << "one search at a time";
  actions.answer("Cafe Central", 42.5063, 1.5218);
  EXPECT_EQ("search cafe;search encamp;", actions.joined()) << "then the next";
  actions.answer("Encamp", 42.5343, 1.5805);
  EXPECT_EQ("search cafe;search encamp;search cafe near Encamp@42.5343,1.5805;", actions.joined());
  actions.answer("Cafe Encamp", 42.5350, 1.5810);
  EXPECT_EQ("search cafe;search encamp;search cafe near Encamp@42.5343,1.5805;show Cafe Encamp@42.5350,1.5810;",
            actions.joined());
}

TEST_F(LinksTest, NoResultTellsTheUserAndShowsNothing) {
  Ready();
  Handle("geo:0,0?q=nowhere");
  ASSERT_EQ(1u, actions.searches.size());
  actions.network = mvc::IntentActions::kNoConnection;
  // Calls the listener directly to report a search that ended with no results, which answer() with
  // its found place cannot express.
  actions.searches.front()->onFreeTextSearchFinished(0, false, mvc::UriPlace());
  EXPECT_EQ("search nowhere;", actions.joined()) << "nothing shown";
  EXPECT_EQ(1u, factory.dialogs.size()) << "the no-result message";
  // A negative start result means that no search is running and no answer will come. The attempt
  // is still logged, and the zoom must follow without waiting for it.
  actions.startResult = -5;
  actions.log.clear();
  Handle("geo:0,0?q=a&z=3");
  EXPECT_EQ("search a;zoom 3;", actions.joined()) << "a search that does not start lets the rest run";
}

TEST_F(LinksTest, ANewLinkForgetsTheSearchesOfTheOld) {
  Ready();
  Handle("geo:0,0?q=first");
  // The running search still holds this listener after the next link has replaced the request, so
  // it must stay valid until its answer has come.
  mvc::UriSearchListener* old = actions.searches.front();
  Handle("geo:0,0?q=second");
  EXPECT_EQ("search first;", actions.joined()) << "the queue waits for the running search";
  // Taken off by hand because the listener is called directly and not through answer().
  actions.searches.erase(actions.searches.begin());
  old->onFreeTextSearchFinished(0, false, mvc::UriPlace());
  EXPECT_EQ("search first;search second;", actions.joined()) << "the old answer reaches nobody; the next starts";
}

TEST_F(LinksTest, EachKeyGivesItsKindOfParameterForItsFirstUseOnly) {
  Ready();
  actions.startResult = -1;  // (no search runs: the kinds are what is looked at)
  Handle("geo:?Q=Cafe&near=Encamp&center=42.5,1.5&sll=1,2&spn=0.1,0.1&sspn=0.2,0.2&views=satellite&zoom=7"
         "&saddr=Canillo&daddr=Ordino&directionsmode=walking&ll=1,1&hl=ca&z=3");
  using namespace mvc;
  // Lambdas without captures convert to plain function pointers, so each row carries its own type
  // check. A new key needs its row at the same position as in the link.
  const struct {
    const char* key;
    bool (*is)(UriParameter*);
    bool valid;
  } cases[] = {
      {"q", [](UriParameter* p) { return dynamic_cast<QueryParameter*>(p) != nullptr; }, false},
      {"near", [](UriParameter* p) { return dynamic_cast<QueryNearParameter*>(p) != nullptr; }, false},
      {"center", [](UriParameter* p) { return dynamic_cast<MapCenterParameter*>(p) != nullptr; }, true},
      {"sll", [](UriParameter* p) { return dynamic_cast<SearchCenterParameter*>(p) != nullptr; }, true},
      {"spn", [](UriParameter* p) { return dynamic_cast<LocationSpanParameter*>(p) != nullptr; }, true},
      {"sspn", [](UriParameter* p) { return dynamic_cast<AppleLocationSpanParameter*>(p) != nullptr; }, true},
      {"views", [](UriParameter* p) { return dynamic_cast<MapTypeParameter*>(p) != nullptr; }, true},
      {"zoom", [](UriParameter* p) { return dynamic_cast<ZoomLevelParameter*>(p) != nullptr; }, true},
      {"saddr", [](UriParameter* p) { return dynamic_cast<DepartureParameter*>(p) != nullptr; }, false},
      {"daddr", [](UriParameter* p) { return dynamic_cast<DestinationParameter*>(p) != nullptr; }, false},
      {"directionsmode", [](UriParameter* p) { return dynamic_cast<DirectionsModeParameter*>(p) != nullptr; }, true},
      {"ll", [](UriParameter* p) { return dynamic_cast<GenericParameter*>(p) != nullptr; }, true},
      {"hl", [](UriParameter* p) { return dynamic_cast<GenericParameter*>(p) != nullptr; }, true},
      {"z", [](UriParameter* p) { return dynamic_cast<GenericParameter*>(p) != nullptr; }, true},
  };
  const auto& made = controller->parameters();
  // Stops the test on a different count, since the loop below indexes the table by the parameters
  // made.
  ASSERT_EQ(sizeof cases / sizeof cases[0], made.size());
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(cases[i].key, std::string(made[i]->key().GetString())) << "link order, keys lower-cased";
    EXPECT_TRUE(cases[i].is(made[i])) << cases[i].key;
    // The four place parameters, q, near, saddr and daddr, stay invalid because no search started,
    // while coordinates, modes and levels are valid from their text alone.
    EXPECT_EQ(cases[i].valid, made[i]->isValid()) << cases[i].key << ": a place is valid once found";
  }
  EXPECT_EQ("cafe", std::string(made[0]->value().GetString())) << "map request values are lower-cased";
  EXPECT_EQ(made[2], controller->slot(UriParameter::kCenter)) << "ll after center takes no slot";
  // zoom=7 comes before z=3 and both mean the same slot, so the first one keeps it and the level
  // stays 7.
  EXPECT_EQ(7, static_cast<ZoomLevelParameter*>(controller->slot(UriParameter::kZoom))->level());
  // Searches that did not start let the request run with what it has: no
  // destination or query was found, so the centre is shown, then the map
  // type and the zoom apply.
  EXPECT_EQ("search cafe;search encamp;search canillo;search ordino;show @42.5000,1.5000;satellite on;zoom 7;",
            actions.joined());
}

TEST_F(LinksTest, ASearchErrorShowsTheSearchersMessageAndTheRequestGoesOn) {
  wayline_test::RecordingDialogPresenter messages;
  mvc::SetDialogPresenter(&messages);
  Ready();
  Handle("geo:0,0?q=encamp&t=k");
  ASSERT_EQ(1u, actions.searches.size());
  tq7PWString text;
  text.AssignUTF8("The search service answered nothing");
  // The error text goes to the dialog presenter as it is. No place was found, so there is no show
  // entry, but the map type from t=k is still applied.
  actions.searches.front()->onSearchError(-21, text);
  EXPECT_EQ(std::vector<std::string>{"The search service answered nothing"}, messages.shown);
  EXPECT_EQ("search encamp;satellite on;", actions.joined()) << "the rest of the request still runs";
  mvc::SetDialogPresenter(nullptr);
}

}  // namespace
