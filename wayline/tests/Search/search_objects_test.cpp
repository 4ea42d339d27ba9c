// Searches of the public search service on the started product over the
// written Andorra map with its keyword index: the search object is queued
// on the command server, the location engine runs on its worker thread,
// and the listener hears the outcome on the tick thread with the engine's
// callback flag set; the results arrive as landmarks in the caller's list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/ApiImpl/MapLocationsSearchModel.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/JSR293/Geocoding/APISearchImpl.h"
#include "Engine/JSR293/Geocoding/AtomicSearch.h"
#include "Engine/JSR293/Geocoding/GeocodingPreferences.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/JSR293/Landmarks/VirtualLandmarkStore.h"
#include "LandmarkSelectionApi.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/StrOps.h"
#include "SearchPreferences.h"
#include "SearchSys/inc/Location/SearchResults.h"
#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/NavigationService.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "Engine/ZembraSearch/ZembraLocalSearch.h"
#include "Engine/JSR293/Geocoding/AdminArea.h"
#include "Engine/JSR293/Geocoding/ComposedSearch.h"
#include "Engine/ApiImpl/LandmarkValues.h"
#include "ISOCode.h"
#include "support/andorra_route_instance.h"
#include "support/online_server.h"
#include "support/world_cities.h"
#include "support/clock_calls.h"
#include "support/langz_writer.h"
#include "support/keeping_search_container.h"
#include "support/scripted_search_dataset.h"

namespace search_objects_test {
namespace {

const double kLat = 42.5063, kLon = 1.5218;  // Andorra la Vella

// Three bytes for each UTF-16 unit are enough for UTF-8, since a surrogate pair needs four bytes
// for its two units. The conversion is told of one byte less than the buffer holds, and a result
// of zero or below becomes an empty string.
std::string Utf8(const tq7Api::IString& s) {
  std::string out(size_t(s.GetLength()) * 3 + 1, '\0');
  const int32 n = TQ7WideToUTF8(s.GetBuffer(), s.GetLength(), &out[0], int32(out.size()) - 1);
  out.resize(n > 0 ? size_t(n) : 0);
  return out;
}

using wayline_test::KeepingContainer;

// Runs the product for each test. A test calls Start, begins a search with listener and list,
// ticks until the listener has heard NotifyComplete, and then reads the code and the list. The
// completion test looks at the recorded calls, so a test that searches again with the same
// listener has to clear them first, or the wait ends at once on the older notice.
class SearchObjectsTest : public wayline_test::ProductHost {
 protected:
  void SetUp() override {
    ProductHost::SetUp();
    // Both roots are filled before any test can call Start, because the product is started over
    // these directories.
    ASSERT_TRUE(apiimpl_test::FillProductRoot(phone));
    ASSERT_TRUE(apiimpl_test::FillProductRoot(card));
  }
  void TearDown() override {
    // The list and the preferences go back while the manager still exists; ProductHost::TearDown
    // comes after them. The checks for null cover tests that never called Start or stopped early.
    if (list) list->Release();
    list = nullptr;
    if (prefs && Manager()) Manager()->Release(prefs);
    prefs = nullptr;
    ProductHost::TearDown();
    // Takes back the clock that the time-out test installs, so that the next test does not run on
    // it. It comes after the product is down, which keeps one clock for the product's whole life.
    wayline_test::SetNowFunction(nullptr);
  }
  // Starts the product with the keyword map and makes the service's
  // interfaces and a set of preferences centred on Andorra la Vella.
  void Start(const wayline_test::ProductOptions& o = wayline_test::ProductOptions()) {
    // The order matters: the map is written through the manager of the started product, and the
    // service and the preferences are produced from that same manager. The limit of 10 results set
    // below is what later tests count against.
    ASSERT_EQ(0, StartProduct(o));
    ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
    ASSERT_EQ(0, Manager()->Produce(search));
    ASSERT_EQ(0, Manager()->Produce(prefs));
    const tq7ApiImpl::TCoordinates reference(kLat, kLon, 0);
    prefs->SetReferencePosition(&reference);
    prefs->SetMaxResults(10);
    prefs->SetOption2(true);  // addresses too
    api = Manager()->GetJSRServer()->GetClient()->GetGeocodingService()->GetSearchApi();
  }
  // The world map of the seven cities around Andorra on both storages.
  void WriteWorldCities() { ASSERT_TRUE(wwm_test::WriteCitiesAroundAndorra({phone, card})); }
  // Without a search service nothing could report, so the wait ends at once.
  bool Completed() { return search ? listener.Count("NotifyComplete") > 0 : true; }
  // Gives the code of the first NotifyComplete. Before any completion it gives 1, which no test
  // here expects as an outcome: they look for 0 or a negative code.
  int32 CompletionCode() {
    for (const wayline_test::ListenerCall& c : listener.Calls())
      if (c.name == "NotifyComplete") return c.a;
    return 1;
  }
  // The first result of the name (and of the city when given).
  const CJSRLandmark* Find(const std::string& name, const std::string& city = std::string()) {
    // Looks through the fixture's own list, and a null list simply finds nothing. Address field 9
    // is the city, compared only when one is given. The landmark found belongs to the list and is
    // gone once the list is released.
    for (int i = 0; list && i < list->Count(); ++i) {
      const tq7Api::ILandmark* l = list->GetAt(i);
      if (Utf8(l->GetName()) == name && (city.empty() || Utf8(l->GetAddressInfo().GetField(9)) == city))
        return dynamic_cast<const CJSRLandmark*>(l);
    }
    return nullptr;
  }

  tq7Api::ISearchService* search = nullptr;
  tq7Api::ISearchPreferences* prefs = nullptr;
  CAPISearchImpl* api = nullptr;
  // Owned by the test: the search fills the pointer, and TearDown or a test that searches again
  // releases it.
  tq7Api::ILandmarkList* list = nullptr;
  wayline_test::ProgressRecorder listener;
};

TEST_F(SearchObjectsTest, AFreeTextSearchInAnAreaFindsTheStreetOnTheMap) {
  Start();
  const tq7ApiImpl::TCircleGeographicArea area(tq7ApiImpl::TCoordinates(kLat, kLon, 0), 5000);
  const tq7ApiImpl::TStringImpl text("avinguda meritxell");
  // Passing the address of the pointer selects the form in which the search makes the list itself;
  // the next test passes the list and has it filled.
  ASSERT_EQ(0, search->SearchInArea(&list, &listener, &text, &area, prefs, 1));
  EXPECT_EQ(nullptr, list);  // made when the results are published
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode());
  const std::vector<wayline_test::ListenerCall> calls = listener.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ("NotifyStart", calls.front().name);
  EXPECT_EQ("NotifyComplete", calls.back().name);
  // The -1 stands for a listener that heard no percentage, so that back() is not called on an
  // empty vector.
  EXPECT_EQ(100, listener.Percentages().empty() ? -1 : listener.Percentages().back());
  // TickUntil runs on the test's thread. A notice sent straight from the location engine's worker
  // thread would show another thread id here.
  for (const wayline_test::ListenerCall& c : calls) {
    EXPECT_TRUE(c.inCallback) << c.name;
    EXPECT_EQ(std::this_thread::get_id(), c.thread) << c.name;
  }
  ASSERT_NE(nullptr, list);
  ASSERT_GT(list->Count(), 0);
  EXPECT_LE(list->Count(), 10);
  const CJSRLandmark* street = Find("Avinguda Meritxell", "Andorra la Vella");
  ASSERT_NE(nullptr, street);
  const wchar key[] = u"TQ7_ESD";
  // Index 4 of the level table is level 8, which the next line reads back through GetMatchLevel.
  EXPECT_EQ(4, street->GetTaggedValue(key, u"_ML"));  // a street
  EXPECT_EQ(tq7Api::IGuidedAddressSearch::eLevel8, api->GetMatchLevel(street));
  // The map number stands above the low byte: 20 << 8 is 5120. A street leaves the low byte at 0,
  // where the cities in the tests below carry their country number, as in 5 | 20 << 8, which is
  // 5125.
  EXPECT_EQ(20 << 8, street->GetTaggedValue(key, u"_MC"));
  // Bit 4 of the result flags is the one that GetAvailableLevels turns into level 12.
  EXPECT_NE(0, street->resultFlags & 0x10);  // refines to its house numbers
  EXPECT_EQ("Avinguda Meritxell", Utf8(street->GetAddressInfo().GetField(5)));
  EXPECT_EQ("AND", Utf8(street->GetAddressInfo().GetField(13)));
  // Every published result lies in the area and has a position.
  for (int i = 0; i < list->Count(); ++i) {
    const tq7Api::ICoordinates& c = list->GetAt(i)->GetQualifiedCoordinates().GetCoordinates();
    ASSERT_TRUE(c.IsValid()) << i;
    EXPECT_TRUE(area.Contains(c)) << Utf8(list->GetAt(i)->GetName());
  }
  // The service's own copy of the preferences carries the caller's values.
  ASSERT_NE(nullptr, api->GetOwnPreferences());
  EXPECT_EQ(10, api->GetOwnPreferences()->GetMaxResults());
  EXPECT_DOUBLE_EQ(kLat, api->GetOwnPreferences()->GetReferencePosition().GetLatitude());
}

TEST_F(SearchObjectsTest, TheCallersListKeepsItsEntriesAndGetsTheResultsAppended) {
  Start();
  // The list exists before the search and is handed over by itself, so the results go into this
  // object and the test keeps owning it.
  list = new tq7ApiImpl::CLandmarkListImpl();
  CJSRLandmark earlier;
  earlier.SetName(u"earlier");
  earlier.GetQualifiedCoordinates().GetCoordinates().Set(kLat, kLon, 0);
  ASSERT_EQ(0, list->Add(earlier));
  const tq7ApiImpl::TStringImpl text("meritxell");
  // With no area the search falls back on the reference position of the preferences, which Start
  // has set; without a valid one the call is refused.
  ASSERT_EQ(0, search->SearchInArea(list, &listener, &text, nullptr, prefs, 1));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode());
  // More than one entry means that at least one result joined the earlier entry, which has to stay
  // at index 0.
  ASSERT_GT(list->Count(), 1);
  EXPECT_EQ("earlier", Utf8(list->GetAt(0)->GetName()));
  EXPECT_NE(nullptr, Find("Avinguda Meritxell"));
}

// Three places separate the two filters. The first has the searched word and lies in the circle,
// the second has the word but lies more than one degree of latitude to the north, and the third
// lies in the circle under another name. Only the first may come back, beside the map's own
// street.
TEST_F(SearchObjectsTest, ASelectedFavouritesStoreIsSearchedInTheSameRun) {
  Start();
  CLandmarkStoreMgr& stores = Manager()->GetJSRServer()->GetClient()->GetLandmarkStoreMgr();
  const int32 fav = stores.CreateLandmarkStore(tq7ApiImpl::TStringImpl(u"Favourites"),
                                               tq7Api::ILandmarkStoreManager::EPublic, -1, nullptr);
  ASSERT_EQ(0x1000000, fav);
  {
    tq7Api::ILandmarkStore* store = stores.OpenLandmarkStore(fav);
    ASSERT_NE(nullptr, store);
    struct Place {
      const char16_t* name;
      double lat, lon;
    };
    for (const Place& p : {Place{u"Meritxell Favourite", 42.5070, 1.5230}, Place{u"Meritxell Far", 43.6, 1.44},
                           Place{u"Somewhere Else", 42.5065, 1.5220}}) {
      CJSRLandmark l;
      l.SetName(p.name);
      l.SetPosition(p.lat, p.lon);
      ASSERT_EQ(0, store->AddLandmark(l, 3));  // a built-in category, selected with the store
    }
    // The test's own hold on the store ends before the search, so whether the store can be deleted
    // at the end depends on the search alone.
    stores.ReleaseLandmarkStore(store);
  }
  ASSERT_EQ(0, prefs->GetStoresSelection().AddStore(fav));
  const tq7ApiImpl::TCircleGeographicArea area(tq7ApiImpl::TCoordinates(kLat, kLon, 0), 5000);
  const tq7ApiImpl::TStringImpl text("meritxell");
  ASSERT_EQ(0, search->SearchInArea(&list, &listener, &text, &area, prefs, 1));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode());
  const CJSRLandmark* favourite = Find("Meritxell Favourite");
  ASSERT_NE(nullptr, favourite);
  // The store id shows that the landmark came from the favourites and not from a place of the same
  // name on the map.
  EXPECT_EQ(fav, favourite->GetStoreId());
  EXPECT_EQ(nullptr, Find("Meritxell Far"));   // outside the area
  EXPECT_EQ(nullptr, Find("Somewhere Else"));  // another name
  EXPECT_NE(nullptr, Find("Avinguda Meritxell"));
  // The store was given back when the search ended: it can be deleted.
  EXPECT_EQ(0, stores.DeleteLandmarkStore(fav));
}

TEST_F(SearchObjectsTest, TheSelectedLocalSearchAsksTheServiceTheSettingsNameAndItsRecordsComeBack) {
  // A second interface language beside English.
  for (const std::string& base : {phone, card})
    wayline_test::WriteFile(base + "Data/StringRes/deu.langz",
                            wayline_test::Numbered("deu", u"Deutsch", 4, "deutsch").Build());
  Start();
  wayline_test::OnlineServer server;
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  auto* settings = static_cast<CCommonSettingsImpl*>(Manager()->GetCommonSettings());
  ASSERT_NE(nullptr, settings);
  EXPECT_EQ("", settings->GetLocalSearchAddress()) << "no service until one is set";
  settings->SetLocalSearchAddress(host.c_str());
  // One record in the service's reply: a key and a value on each line with a tab between them, and
  // an empty line at the end. The street_address value is expected back in address field 5.
  const std::string reply = "lat\t42.507200\nlng\t1.523100\ntitle\tMeritxell Cafe\nstreet_address\tAvinguda Meritxell 5\n"
                            "city\tAndorra la Vella\ncountry\tAndorra\n\n";
  ASSERT_TRUE(server.Script("/zls/get.php", "[" + wayline_test::OnlineServer::Reply(200, reply) + "]"));
  // Selecting this store id is what brings the local search into the run; the text, the area and
  // the other preferences are as for a search on the map alone.
  ASSERT_EQ(0, prefs->GetStoresSelection().AddStore(0xD000000));
  const tq7ApiImpl::TCircleGeographicArea area(tq7ApiImpl::TCoordinates(kLat, kLon, 0), 5000);
  const tq7ApiImpl::TStringImpl text("meritxell");
  ASSERT_EQ(0, search->SearchInArea(&list, &listener, &text, &area, prefs, 1));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode());
  const std::vector<wayline_test::ServerRequest> requests = server.Requests();
  ASSERT_EQ(1u, requests.size());
  // A find result of 0 means that the path begins with this text.
  EXPECT_EQ(0u, requests[0].path.find("/zls/get.php?ver=1&format=m2&")) << requests[0].path;
  EXPECT_NE(std::string::npos, requests[0].path.find("&q=meritxell&")) << requests[0].path;
  // "&lang=eng" has nine characters, so a last match at size minus nine means that the path ends
  // with it.
  EXPECT_EQ(requests[0].path.size() - 9, requests[0].path.rfind("&lang=eng")) << "the interface's language";
  const CJSRLandmark* cafe = Find("Meritxell Cafe");
  ASSERT_NE(nullptr, cafe);
  EXPECT_EQ("Avinguda Meritxell 5", Utf8(cafe->GetAddressInfo().GetField(5)));
  EXPECT_NE(nullptr, Find("Avinguda Meritxell"));  // the map's street in the same list

  // The next search asks the service the setting names by then, in the
  // interface's language of then.
  wayline_test::OnlineServer other;
  ASSERT_TRUE(other.Script("/zls/get.php", "[" + wayline_test::OnlineServer::Reply(200, reply) + "]"));
  settings->SetLocalSearchAddress(("127.0.0.1:" + std::to_string(other.Port())).c_str());
  // The language is chosen by the name in its own string file, which was written before the
  // product started.
  ASSERT_EQ(0, settings->SetLanguage(tq7ApiImpl::TStringImpl("Deutsch")));
  // Dropping the first list means that the cafe found at the end can only come from the second
  // search.
  list->Release();
  list = nullptr;
  // A new recorder is needed because the fixture's listener already holds a NotifyComplete, and
  // waiting on Completed would return before the second search had run.
  wayline_test::ProgressRecorder again;
  ASSERT_EQ(0, search->SearchInArea(&list, &again, &text, &area, prefs, 1));
  ASSERT_TRUE(TickUntil([&again] { return again.Count("NotifyComplete") > 0; }));
  const std::vector<wayline_test::ServerRequest> asked = other.Requests();
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ(asked[0].path.size() - 9, asked[0].path.rfind("&lang=deu")) << asked[0].path;
  EXPECT_EQ(std::string::npos, requests[0].path.find("&lang=deu")) << requests[0].path;
  EXPECT_EQ(1u, server.Requests().size()) << "the first service is not asked again";
  EXPECT_NE(nullptr, Find("Meritxell Cafe"));
}

// The refusals come first, on the same route that is searched later. A route index that names no
// route gives -15, a planned route that is not calculated gives -7, and the route search accepts
// the route only after the calculation has finished.
TEST_F(SearchObjectsTest, ASearchAlongACalculatedRouteFindsPlacesOnIt) {
  Start();
  CNavigationService& nav = *Manager()->GetJSRServer()->GetClient()->GetNavigationService(true);
  const tq7ApiImpl::TStringImpl text("meritxell");
  // A route index with no route, then a route not calculated yet.
  const tq7ApiImpl::CRouteImpl missing(&nav, 77);
  EXPECT_EQ(-15, search->SearchAlongRoute(&list, &listener, &missing, &text, prefs, 1));
  // The route has its own recorder, so its NotifyComplete cannot be taken for the end of the
  // search by Completed.
  wayline_test::ProgressRecorder routeListener;
  uint32 id = 0;
  // The planning helper checks with ASSERTs of its own, which would end only the helper; the
  // wrapper ends this test as well.
  ASSERT_NO_FATAL_FAILURE(wayline_test::PlanAndorraRoute(nav, *Manager()->GetEngine()->GetSceneMgr(), &routeListener, id));
  CRoutingEngine* engine = nav.GetRouteInstanceData(id);
  const tq7ApiImpl::CRouteImpl route(&nav, id);
  EXPECT_EQ(-7, search->SearchAlongRoute(&list, &listener, &route, &text, prefs, 1));
  // The route is still not calculated here, yet the answer is -1 and not -7, so the preferences
  // are checked before the state of the route.
  EXPECT_EQ(-1, search->SearchAlongRoute(&list, &listener, &route, &text, nullptr, 1));
  ASSERT_EQ(0, nav.RouteCalculation(id, 0, 1, false, false));
  ASSERT_TRUE(TickUntil([&] { return routeListener.Count("NotifyComplete") == 1; }));
  ASSERT_TRUE(engine->IsRouteAvailable(false));
  // The matched waypoints name their parishes as the map names them,
  // without the plain-name mark of the map's strings ("0Encamp").
  ASSERT_EQ(2, engine->GetWaypoints()->GetCount());
  // The texts are joined with a bar after each, so that "|Encamp|" matches a whole text only. A
  // text that still had its mark would read "|0Encamp|" and not match.
  std::string parishes;
  for (int32 i = 0; i < 2; ++i) {
    const TWayPoint* w = engine->GetWaypoints()->GetWaypoint(i);
    ASSERT_NE(nullptr, w);
    for (int32 field = 0; field < CBaseWaypoint::kTexts; ++field) {
      const std::string t = tq7PAString(w->GetText(field)).GetString();
      // The length check lets a text that is just "0" pass, since there the digit is the text
      // itself.
      EXPECT_FALSE(t.size() > 1 && t[0] == '0') << "field " << field << ": " << t;
      parishes += t + "|";
    }
  }
  EXPECT_NE(std::string::npos, parishes.find("|Andorra la Vella|")) << parishes;
  EXPECT_NE(std::string::npos, parishes.find("|Encamp|")) << parishes;

  prefs->SetOption5(true);
  ASSERT_EQ(0, prefs->GetStoresSelection().AddStore(0x6000000));  // every POI category
  // No text is given: the POI store selected above decides what is looked for, and the route
  // decides where.
  ASSERT_EQ(0, search->SearchAlongRoute(&list, &listener, &route, nullptr, prefs, 1));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode()) << CompletionCode();
  ASSERT_NE(nullptr, list);
  EXPECT_GT(list->Count(), 0);
  // Places along the way from Andorra la Vella to Encamp, each named by its
  // first line without the map string's part-type digit, inside the box
  // round the route's ends.
  EXPECT_NE(nullptr, Find("Oficina Nacional de Turisme"));
  for (int i = 0; i < list->Count(); ++i) {
    const std::string name = Utf8(list->GetAt(i)->GetName());
    EXPECT_FALSE(name.empty());
    // A carriage return in the name would mean that more than the first line of the map's string
    // was taken over.
    EXPECT_EQ(std::string::npos, name.find('\r')) << name;
    EXPECT_FALSE(name[0] >= '0' && name[0] <= '9') << name;
    const tq7Api::ICoordinates& c = list->GetAt(i)->GetQualifiedCoordinates().GetCoordinates();
    EXPECT_TRUE(c.GetLatitude() > 42.49 && c.GetLatitude() < 42.55 && c.GetLongitude() > 1.50 && c.GetLongitude() < 1.60)
        << name;
  }
}

TEST_F(SearchObjectsTest, RefusedSearchesAnswerAtOnce) {
  Start();
  const tq7ApiImpl::TStringImpl empty, text("meritxell");
  // No area and no valid reference position.
  EXPECT_EQ(-15, search->SearchInArea(&list, &listener, &text, nullptr, nullptr, 1));
  // Preferences exist here but hold no reference position, which is refused with the same code as
  // no preferences at all.
  tq7ApiImpl::TGeocodingPreferencesImpl nowhere(nullptr);
  EXPECT_EQ(-15, search->SearchInArea(&list, &listener, &text, nullptr, &nowhere, 1));
  // An address search needs a text.
  EXPECT_EQ(-15, search->SearchInArea(&list, &listener, &empty, nullptr, prefs, 1));
  // An area whose centre is not valid is refused.
  const tq7ApiImpl::TCircleGeographicArea bad(tq7ApiImpl::TCoordinates(), 100);
  EXPECT_EQ(-1, search->SearchInArea(&list, &listener, &text, &bad, prefs, 1));
  // A refused search must not have been queued. The ticks give a queued one the chance to report,
  // so silence afterwards shows that nothing was left behind.
  for (int i = 0; i < 5; ++i) timer.Tick();
  EXPECT_TRUE(listener.Calls().empty());
  EXPECT_EQ(nullptr, list);
}

// The cancel comes before the first tick, while the search is still waiting in the queue. It is
// not dropped silently: the listener hears exactly one completion, with -3, and no list is made.
TEST_F(SearchObjectsTest, ACancelledSearchEndsWithTheCancelErrorAndNoResults) {
  Start();
  const tq7ApiImpl::TStringImpl text("meritxell");
  ASSERT_EQ(0, search->SearchInArea(&list, &listener, &text, nullptr, prefs, 1));
  search->CancelSearches();
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(-3, CompletionCode());
  EXPECT_EQ(1u, listener.Count("NotifyComplete"));
  EXPECT_EQ(nullptr, list);
}

TEST_F(SearchObjectsTest, ASearchPastItsTimeoutEndsWithTheTimeoutError) {
  // Installed before Start, so that the product runs on this clock from its beginning and the jump
  // below is the passing time it sees.
  wayline_test::FakeClock::InstallForStopwatches();  // the time-out reads the harness clock
  Start();
  prefs->SetNumber1(3600);
  const tq7ApiImpl::TStringImpl text("meritxell");
  ASSERT_EQ(0, search->SearchInArea(&list, &listener, &text, nullptr, prefs, 1));
  timer.Tick();  // the search starts
  // The limit of 3600 is in seconds and the tick is in milliseconds: 3,601,000 is one second past
  // the limit. The tick before it matters, because the jump counts only for a search that has
  // already started.
  timer.Tick(3601000);
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(-37, CompletionCode());
}

// The last step is left out of the check, because the way to 100 may be shorter than five: after
// 5, 10 and 98 the step to 100 is only 2. Writing i + 1 < size also keeps the bound from wrapping
// round for an empty vector.
TEST_F(SearchObjectsTest, UnderApplicationVariant32ProgressComesInStepsOfFive) {
  wayline_test::ProductOptions o;
  o.appVariant = 32;
  Start(o);
  const tq7ApiImpl::TStringImpl text("carrer");
  ASSERT_EQ(0, search->SearchInArea(&list, &listener, &text, nullptr, prefs, 1));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  const std::vector<int32> p = listener.Percentages();
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(100, p.back());
  for (size_t i = 1; i + 1 < p.size(); ++i) EXPECT_GE(p[i] - p[i - 1], 5) << i;
}

TEST_F(SearchObjectsTest, FreshPreferencesSelectTheMapPoiStoreAndThePoiSearch) {
  Start();
  const tq7ApiImpl::TCoordinates there(52.1, 4.3, 0);
  // No preferences are passed, so the service has to fill its own set, and the position of the
  // call becomes its reference position. The values are read before the first tick, which shows
  // that they are set when the search is accepted.
  ASSERT_EQ(0, search->SearchAround(&list, &listener, &there, nullptr, 1));
  const tq7Api::ISearchPreferences* own = api->GetOwnPreferences();
  ASSERT_NE(nullptr, own);
  EXPECT_TRUE(own->GetOption5());
  EXPECT_EQ(1, own->GetStoresSelection().IsStoreSelected(0x6000000));
  EXPECT_TRUE(own->GetReferencePosition().IsValid());
  // The search is run to its end so that none is under way when the product is torn down.
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
}

// Builds the search object directly and looks at the input it prepared, without running it.
// Positions are in hundred-thousandths of a degree with the longitude as x: 4.3 degrees become
// 430000 and the latitude 52.1 becomes 5210000. Swapping the two would still be accepted as
// numbers but would search another place.
TEST_F(SearchObjectsTest, ThePositionOfASearchAroundIsLongitudeFirstAndTruncated) {
  Start();
  KeepingContainer container;
  CAtomicOfflineSearchObj* o = new CAtomicOfflineSearchObj(Manager()->GetEngine(), &container, 7);
  ASSERT_TRUE(o->Init());
  o->SetPreferences(prefs, nullptr);
  const tq7ApiImpl::TStringImpl empty;
  ASSERT_TRUE(o->SearchAtPosition(int32(4.3 * 100000), int32(52.1 * 100000), &empty, false));
  ASSERT_EQ(1u, container.kept.size());
  EXPECT_EQ(1, container.starting);
  // The third constructor argument is the priority.
  EXPECT_EQ(7, o->GetPriority());
  EXPECT_EQ(430000, o->GetInput().position.x);
  EXPECT_EQ(5210000, o->GetInput().position.y);
  EXPECT_EQ(5, o->GetInput().type);
  // The value follows from the preferences given above: Start switched on option 2, the one for
  // addresses.
  EXPECT_EQ(2, o->GetInput().reverseOptions);  // addresses searched
  EXPECT_EQ(o, o->GetInput().owner);
}

// A refused search returns false and leaves the reason in GetError; both refusals here give -15.
// The same object is used again after them, and the valid search still goes through, so a refusal
// does not spoil the object.
TEST_F(SearchObjectsTest, DetailLevelSearchesCheckTheirLevelAndTheCountry) {
  Start();
  KeepingContainer container;
  std::unique_ptr<CAtomicOfflineSearchObj> o(new CAtomicOfflineSearchObj(Manager()->GetEngine(), &container, 1));
  ASSERT_TRUE(o->Init());
  o->SetPreferences(prefs, nullptr);
  const tq7ApiImpl::TStringImpl text("andorra");
  tq7Api::IGuidedAddressSearch::TAddressDetailLevel seven = tq7Api::IGuidedAddressSearch::eLevel7;
  EXPECT_FALSE(o->Search(&text, nullptr, seven));
  EXPECT_EQ(-15, o->GetError());
  const tq7ApiImpl::TStringImpl unknown("QQQ");
  std::unique_ptr<tq7Api::ILandmark> nowhere(api->CreateCountryLandmark(&unknown));
  tq7Api::IGuidedAddressSearch::TAddressDetailLevel city = tq7Api::IGuidedAddressSearch::eLevel5;
  EXPECT_FALSE(o->Search(&text, dynamic_cast<const CJSRLandmark*>(nowhere.get()), city));
  EXPECT_EQ(-15, o->GetError());
  // A known country: the query is limited to it, searched from its centre.
  const tq7ApiImpl::TStringImpl code("AND");
  std::unique_ptr<tq7Api::ILandmark> andorra(api->CreateCountryLandmark(&code));
  ASSERT_TRUE(o->Search(&text, dynamic_cast<const CJSRLandmark*>(andorra.get()), city));
  // The country's code is appended to the typed text between its own marks; the doubled backslash
  // is a single one in the query.
  EXPECT_EQ(u"andorra<ISO>AND<\\ISO>", std::u16string(o->GetInput().query.GetString()));
  EXPECT_EQ(5, o->GetInput().scenario);
  EXPECT_EQ(7, o->GetInput().type);
  // Locals are destroyed in reverse order, so the unique_ptr deletes the object before the
  // container goes. The container must not list it any more by then.
  container.kept.clear();  // o owns itself here
}

// With error 0 the hint decides: 20 and 22 give -16, while 19 and 21 give 0. An error outside the
// table, such as 99, gives -1. This is only the translation of the codes; whether results were
// found can still change what the listener hears, as TheAlgorithmsOutcomeDecidesWhatIsPublished
// shows for errors 10 and 17.
TEST(SearchErrorTable, TheAlgorithmsErrorAndHintBecomeTheSearchError) {
  struct Row {
    int32 error, hint, expected;
  };
  const Row rows[] = {{0, 19, 0},    {0, 20, -16},  {0, 22, -16},  {0, 21, 0},    {10, 19, -11}, {11, 19, -3},
                      {13, 19, -14}, {14, 19, -37}, {15, 19, 0},   {16, 19, -23}, {17, 19, -24}, {12, 19, -1},
                      {99, 19, -1}};
  for (const Row& r : rows)
    EXPECT_EQ(r.expected, CAtomicSearchObj::MapAlgorithmError(r.error, r.hint)) << r.error << "/" << r.hint;
}

TEST_F(SearchObjectsTest, AWholeAddressResolvesCountryAndCityInOneSearch) {
  Start();
  // The country by its code in lower case; a city and no street: every
  // city found is delivered.
  tq7ApiImpl::TAddressInfoImpl address;
  address.SetField(14, tq7ApiImpl::TStringImpl("and"));
  address.SetField(9, tq7ApiImpl::TStringImpl("andorra la vella"));
  ASSERT_EQ(0, search->SearchAddress(&list, &listener, &address, nullptr, prefs, 1));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode());
  EXPECT_EQ("NotifyStart", listener.Calls().front().name);
  // Country and city are resolved one after the other, but the listener hears a single completion
  // for the whole address.
  EXPECT_EQ(1u, listener.Count("NotifyComplete"));
  ASSERT_NE(nullptr, list);
  const CJSRLandmark* city = Find("Andorra la Vella");
  ASSERT_NE(nullptr, city);
  // 5 is the number of the country and 20 that of the map, together 5125. The shift binds tighter
  // than the or.
  EXPECT_EQ(5 | 20 << 8, city->GetTaggedValue(u"TQ7_ESD", u"_MC"));
}

// A country that cannot be resolved is not an error here: the search is accepted, completes with 0
// and publishes no list. A detail-level search below the same unknown country is refused with -15
// instead.
TEST_F(SearchObjectsTest, AWholeAddressOfAnUnknownCountryCodeEndsWithoutResults) {
  Start();
  tq7ApiImpl::TAddressInfoImpl address;
  address.SetField(14, tq7ApiImpl::TStringImpl("QQQ"));
  address.SetField(9, tq7ApiImpl::TStringImpl("andorra la vella"));
  ASSERT_EQ(0, search->SearchAddress(&list, &listener, &address, nullptr, prefs, 1));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode());
  EXPECT_EQ(nullptr, list);
}

TEST_F(SearchObjectsTest, AWholeAddressKeepsTheCallersEntriesOnlyWithAnAreaFilter) {
  Start();
  tq7ApiImpl::TAddressInfoImpl address;
  address.SetField(13, tq7ApiImpl::TStringImpl("Andorra"));
  address.SetField(9, tq7ApiImpl::TStringImpl("Andorra la Vella"));
  // The caller's list form needs a street too.
  tq7ApiImpl::CLandmarkListImpl own;
  // The address of a list object selects the overload for the caller's own list; &list below is
  // the address of a pointer and selects the other one.
  EXPECT_EQ(-15, search->SearchAddress(&own, &listener, &address, nullptr, prefs, 1));
  const tq7ApiImpl::TCircleGeographicArea area(tq7ApiImpl::TCoordinates(kLat, kLon, 0), 20000);
  const tq7ApiImpl::TCircleGeographicArea elsewhere(tq7ApiImpl::TCoordinates(48.85, 2.35, 0), 20000);
  struct Case {
    const tq7Api::IGeographicArea* filter;
    bool keepsEarlier, findsCity;
  };
  // Without a filter the earlier entry is gone and the city is there. With a filter the earlier
  // entry stays, whatever is found: the circle round the city adds the city, and the one elsewhere
  // adds nothing but still completes with 0.
  for (const Case& c : {Case{nullptr, false, true}, Case{&area, true, true}, Case{&elsewhere, true, false}}) {
    SCOPED_TRACE(c.filter == &area ? "round the city" : c.filter ? "elsewhere" : "no filter");
    // Each case starts with a new list that holds just the earlier entry, so one case cannot find
    // what another has left.
    if (list) list->Release();
    list = new tq7ApiImpl::CLandmarkListImpl();
    CJSRLandmark earlier;
    earlier.SetName(u"earlier");
    ASSERT_EQ(0, list->Add(earlier));
    // Without this the completion of the case before would end the wait at once.
    listener.calls.clear();
    ASSERT_EQ(0, search->SearchAddress(&list, &listener, &address, c.filter, prefs, 1));
    ASSERT_TRUE(TickUntil([this] { return Completed(); }));
    EXPECT_EQ(0, CompletionCode());
    EXPECT_EQ(c.keepsEarlier, Find("earlier") != nullptr);
    EXPECT_EQ(c.findsCity, Find("Andorra la Vella") != nullptr);
  }
}

// One tick gets the address search going before the cancel, unlike the plain cancel test, where
// nothing has run yet. The error and the absent list are the same in both.
TEST_F(SearchObjectsTest, ACancelledWholeAddressSearchEndsWithTheCancelError) {
  Start();
  tq7ApiImpl::TAddressInfoImpl address;
  address.SetField(13, tq7ApiImpl::TStringImpl("Andorra"));
  address.SetField(9, tq7ApiImpl::TStringImpl("Andorra la Vella"));
  ASSERT_EQ(0, search->SearchAddress(&list, &listener, &address, nullptr, prefs, 1));
  timer.Tick();  // the country step runs
  search->CancelSearches();
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(-3, CompletionCode());
  EXPECT_EQ(nullptr, list);
}

using wayline_test::ScriptedDataset;

using wayline_test::ScriptedSearchObj;

// Drives one search object by hand over a scripted dataset, without the command server. A
// published value of -1 means that no list may be made. Error 17 counts as success when there are
// results and as -24 when there are none; error 10 with results is also reported as 0. Hint 22
// reports -16 and still publishes, and a cancel, error 11, publishes nothing although results were
// there.
TEST_F(SearchObjectsTest, TheAlgorithmsOutcomeDecidesWhatIsPublished) {
  Start();
  auto place = [](const char16_t* name, bool valid) {
    CJSRLandmark l;
    l.SetName(name);
    if (valid) l.SetPosition(kLat, kLon);
    return l;
  };
  struct Case {
    int32 error, hint;
    bool withResults;
    int32 reported;
    int published;
  };
  const Case cases[] = {{17, 19, true, 0, 2}, {17, 19, false, -24, -1}, {0, 22, true, -16, 2}, {0, 19, true, 0, 2},
                        {11, 19, true, -3, -1}, {10, 19, true, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.error) + "/" + std::to_string(c.hint));
    // Declared before the container and the search object, which is given its address, so that it
    // is destroyed after the container.
    ScriptedDataset d;
    d.error = c.error;
    d.hint = c.hint;
    // One entry without a position stands between two good ones and one stands last, so both
    // dropping from the middle and dropping from the end are tried. Two of the four remain.
    if (c.withResults)
      d.results = {place(u"first", true), place(u"no position", false), place(u"second", true), place(u"last", false)};
    KeepingContainer container;
    ScriptedSearchObj* o = new ScriptedSearchObj(Manager()->GetEngine(), &container, &d);
    ASSERT_TRUE(o->Init());
    o->SetPreferences(prefs, nullptr);
    tq7Api::ILandmarkList* results = nullptr;
    o->SetResultListHolder(&results);
    wayline_test::ProgressRecorder heard;
    o->SetProgressListener(&heard);
    const tq7ApiImpl::TStringImpl text("meritxell");
    // The order is fixed: the text prepares the input, Execute starts the search, Step carries it
    // on, and Finish ends it. The completion and the published list are checked after Finish.
    ASSERT_TRUE(o->SearchText(&text));
    ASSERT_TRUE(o->Execute(1));
    o->Step();
    ASSERT_EQ(1, o->IsFinished());
    o->Finish();
    ASSERT_EQ(1u, heard.Count("NotifyComplete"));
    EXPECT_EQ(c.reported, heard.Calls().back().a);
    if (c.published < 0) {
      EXPECT_EQ(nullptr, results);
    } else {
      ASSERT_NE(nullptr, results);
      ASSERT_EQ(c.published, results->Count());  // entries without a position dropped, none left at the end
      EXPECT_EQ("first", Utf8(results->GetAt(0)->GetName()));
      EXPECT_EQ("second", Utf8(results->GetAt(1)->GetName()));
      results->Release();
    }
  }
}

// The second argument is the index to begin at, so a caller can go on behind a match: from 0 the
// answer is 1, from 2 it is 2, and from 3, the end of the list, it is -1. A single candidate is
// taken whatever its name, but among several an empty wanted name matches none.
TEST(ComposedSearch, ACandidateIsChosenByItsNameIgnoringCase) {
  const tq7ApiImpl::TStringImpl a("Sant Julia"), b("ANDORRA LA VELLA"), c("Andorra la Vella");
  const std::vector<const tq7Api::IString*> names{&a, &b, &c};
  const tq7PWString wanted(u"andorra la vella");
  EXPECT_EQ(1, CComposedSearchObj::FindNextMatch(names, 0, wanted));
  EXPECT_EQ(2, CComposedSearchObj::FindNextMatch(names, 2, wanted));  // the next of the same name
  EXPECT_EQ(-1, CComposedSearchObj::FindNextMatch(names, 3, wanted));
  EXPECT_EQ(-1, CComposedSearchObj::FindNextMatch(names, 0, tq7PWString(u"Encamp")));
  EXPECT_EQ(0, CComposedSearchObj::FindNextMatch({&a}, 0, tq7PWString(u"Encamp")));  // one is taken as it is
  EXPECT_EQ(-1, CComposedSearchObj::FindNextMatch(names, 0, tq7PWString(u"")));
}

// The code stands in brackets at the front, then comes the name, then further texts that each end
// with \a. A last piece without its \a, such as "Left over", is dropped. The space after the
// bracket is removed, while the one at the end of the name stays, as in "North Area ".
TEST(SearchAdminAreas, AnAreaResultsNameGivesCodeNameAndFurtherTexts) {
  struct Row {
    const char16_t* text;
    const char* code;
    const char* name;
    std::vector<std::string> texts;
  };
  const Row rows[] = {
      {u"[ABC]North Area\aFirst\aSecond\a", "ABC", "North Area", {"First", "Second"}},
      {u"[ABC] North Area \aFirst\aSecond\aLeft over", "ABC", "North Area ", {"First", "Second"}},
      {u"[ABC North Area", "", "[ABC North Area", {}},            // no "]": the whole text is the name
      {u"North\a1\a2\a3\a4\a5\a6\a7\a", "", "North", {"1", "2", "3", "4", "5"}},  // five at most
      {u"[AND]", "AND", "", {}},
      {u"", "", "", {}},
  };
  for (const Row& r : rows) {
    tq7ApiImpl::TAdminAreaResult item;
    // Hundred-thousandths of a degree with x as the longitude: 4250630 becomes the latitude
    // 42.5063 checked below.
    item.x = 152180;
    item.y = 4250630;
    // This value becomes the location id. 0x1405 holds 0x14, which is 20, above the low byte and 5
    // in it, the same packing as the _MC tag of the cities.
    item.values[1] = 0x1405;
    item.name = r.text;
    item.level = 2;
    tq7ApiImpl::TAdminAreaImpl area;
    tq7ApiImpl::FillAdminArea(item, area);
    SCOPED_TRACE(Utf8(tq7ApiImpl::TStringImpl(r.text)));
    EXPECT_STREQ(r.code, area.GetCountryCode().GetStringA());
    EXPECT_EQ(r.name, Utf8(area.GetName()));
    // Goes over all text slots and not just the expected ones, so a slot that should have stayed
    // empty is noticed too.
    for (int32 i = 0; i < tq7Api::IAdminArea::kTexts; ++i)
      EXPECT_EQ(size_t(i) < r.texts.size() ? r.texts[size_t(i)] : std::string(), Utf8(area.GetText(i))) << i;
    EXPECT_EQ(0x1405, area.GetLocationId());
    EXPECT_EQ(2, area.GetLevel());
    EXPECT_DOUBLE_EQ(42.5063, area.GetCentre().GetLatitude());
  }
}

// The name carries the city and the country in brackets with a semicolon between them. Filling the
// landmark cuts the brackets off the name and puts the parts into address fields 9 and 13, while
// the street's name goes into field 5 as well.
TEST(SearchResultLandmarks, AStreetsAdministrativeTextFillsCityAndCountry) {
  TLocationData d = TLocationData::Blank();
  d.name.Assign(u"Carrer Major [Escaldes-Engordany; Andorra]");
  d.SetType(TLocationData::kTypeStreet);
  d.SetSubType(1);
  d.SetPosition(153000, 4250800);
  CJSRLandmark l;
  search_results::FillLandmark(d, 20, l, 255);
  EXPECT_EQ("Carrer Major", Utf8(l.GetName()));
  EXPECT_EQ("Carrer Major", Utf8(l.GetAddressInfo().GetField(5)));
  EXPECT_EQ("Escaldes-Engordany", Utf8(l.GetAddressInfo().GetField(9)));
  EXPECT_EQ("Andorra", Utf8(l.GetAddressInfo().GetField(13)));
  EXPECT_DOUBLE_EQ(42.508, l.GetQualifiedCoordinates().GetCoordinates().GetLatitude());
  EXPECT_DOUBLE_EQ(1.53, l.GetQualifiedCoordinates().GetCoordinates().GetLongitude());
  // 48 is 0x30, bits 4 and 5 of the result flags, which GetAvailableLevels gives as the levels 12
  // and 13.
  EXPECT_EQ(48, l.resultFlags);  // house numbers and crossings
  // Flags 0 fill nothing.
  CJSRLandmark none;
  search_results::FillLandmark(d, 20, none, 0);
  EXPECT_EQ(0, none.GetName().GetLength());
  // -1 is what a tag that was never set reads as, so it can be told apart from level index 0, the
  // one a country result carries.
  EXPECT_EQ(-1, none.GetTaggedValue(u"TQ7_ESD", u"_ML"));
}

}  // namespace
}  // namespace search_objects_test

namespace search_objects_test {
namespace {

TEST_F(SearchObjectsTest, TheDetailLevelSearchBelowACountryFindsItsCities) {
  Start();
  tq7Api::IGuidedAddressSearch* guided = nullptr;
  ASSERT_EQ(0, Manager()->Produce(guided));
  // The guided preferences start as online, and this search has to run on the map written by
  // Start.
  guided->GetPreferences().SetOfflineSearch(true);
  const tq7ApiImpl::TStringImpl code("AND");
  std::unique_ptr<tq7Api::ILandmark> andorra(guided->CreateCountryLandmark(&code));
  const tq7ApiImpl::TStringImpl text("andorra la vella");
  // The guided search takes no preferences argument; it uses the ones set on the service itself.
  // The limit of 40 checked at the end is the guided default and not the 10 of the fixture's
  // preferences.
  ASSERT_EQ(0, guided->Search(&list, andorra.get(), &text, tq7Api::IGuidedAddressSearch::eLevel5, &listener));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode());
  // The town of the name, annotated for the next step: a city of country
  // 5 (Andorra) on map 20 that refines to its streets.
  const CJSRLandmark* town = Find("Andorra la Vella");
  ASSERT_NE(nullptr, town);
  EXPECT_EQ(tq7Api::IGuidedAddressSearch::eLevel5, guided->GetMatchLevel(town));
  EXPECT_EQ(5 | 20 << 8, town->GetTaggedValue(u"TQ7_ESD", u"_MC"));
  std::unique_ptr<tq7Api::IList<int>> levels(guided->GetAvailableLevels(town));
  ASSERT_NE(nullptr, levels);
  // One level only: from a city the next step is its streets. House numbers and crossings are
  // offered by a street.
  ASSERT_EQ(1, levels->Count());
  EXPECT_EQ(8, *levels->GetAt(0));
  // The guided preferences became the search's: addresses only, offline.
  const tq7Api::ISearchPreferences* own = api->GetOwnPreferences();
  ASSERT_NE(nullptr, own);
  EXPECT_TRUE(own->GetOption2());
  EXPECT_FALSE(own->GetOption5());
  EXPECT_TRUE(own->GetOption6());
  EXPECT_EQ(40, own->GetMaxResults());
}

}  // namespace
}  // namespace search_objects_test
namespace search_objects_test {
namespace {
TEST_F(SearchObjectsTest, TheAddressStepsGoFromTheCountryToItsCities) {
  Start();
  tq7Api::IAddressSearchService* address = nullptr;
  ASSERT_EQ(0, Manager()->Produce(address));
  prefs->SetOption6(true);  // offline
  // The country step needs no position.
  tq7ApiImpl::TGeocodingPreferencesImpl noPosition(nullptr);
  noPosition.SetOption6(true);
  tq7Api::IAdminAreaList* countries = nullptr;
  const tq7ApiImpl::TStringImpl andorra("andorra");
  ASSERT_EQ(0, address->SearchCountry(&countries, &andorra, &listener, &noPosition));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode());
  ASSERT_NE(nullptr, countries);
  ASSERT_EQ(1, countries->Count());
  const tq7Api::IAdminArea* country = countries->GetAt(0);
  EXPECT_EQ("Andorra", Utf8(country->GetName()));
  EXPECT_STREQ("AND", country->GetCountryCode().GetStringA());
  // The id packs two numbers: 5125 & 0xFF is 5, and 5125 >> 8 is 20.
  EXPECT_EQ(5, country->GetLocationId() & 0xFF);  // the country table's Andorra
  EXPECT_EQ(20, country->GetLocationId() >> 8);   // on map 20
  EXPECT_EQ(nullptr, list);  // landmarks are not where countries go

  listener.calls.clear();
  const tq7ApiImpl::TStringImpl town("andorra la vella");
  ASSERT_EQ(0, address->SearchCity(&list, country, &town, &listener, prefs));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode());
  const CJSRLandmark* region = Find("Andorra la Vella");
  ASSERT_NE(nullptr, region);
  EXPECT_EQ(5 | 20 << 8, region->GetTaggedValue(u"TQ7_ESD", u"_MC"));
  // Released only after the city search has finished, because country points into this list and
  // was passed to that search.
  countries->Release();

  // A result pointer that is not null is refused and logged.
  tq7Api::ILandmarkList* notNull = list;
  EXPECT_EQ(-15, address->SearchStreet(&notNull, region, &town, &listener, prefs));
  bool logged = false;
  for (const auto& l : log().lines)
    logged |= l.second.find("CAPISearchImpl::SearchStreet - the provided list for search result has to be NULL!") !=
              std::string::npos;
  EXPECT_TRUE(logged);
}

// With the world cities asked for, the world map's cities are searched in
// the same run: a city far off the installed map is found by its name.
TEST_F(SearchObjectsTest, TheWorldMapsCitiesAreSearchedWhenAskedFor) {
  // Written before Start, so that the world map is in place on both storages when the product
  // comes up.
  WriteWorldCities();
  Start();
  const tq7ApiImpl::TStringImpl text("toulouse");
  ASSERT_EQ(0, search->SearchInArea(&list, &listener, &text, nullptr, prefs, 1));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(nullptr, Find("Toulouse [France]"));  // not without the world cities
  // The first search may have made a list without the city. It is released and the recorder
  // cleared, so that the second run is judged by its own results and its own completion.
  if (list) list->Release();
  list = nullptr;
  listener.calls.clear();

  prefs->SetOption3(true);
  ASSERT_EQ(0, search->SearchInArea(&list, &listener, &text, nullptr, prefs, 1));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode());
  // Named with its country.
  const CJSRLandmark* city = Find("Toulouse [France]");
  ASSERT_NE(nullptr, city);
  EXPECT_EQ(6028, city->GetIconId());
  EXPECT_NEAR(43.6, city->GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 0.1);
}

// The countries at a position, offline: the country of the map there. A
// list handed in is emptied (its first area is the search's country, kept
// as a copy) and receives the areas found.
// The world map's cities and the offline map's locations in one combined
// search: every map location is of class 0, so a city leads only while
// fewer than two of them do (one location: one city in front of it; two or
// more: no city), and alone the cities are the list.
TEST_F(SearchObjectsTest, TheWorldMapsCitiesLeadTheMapsLocationsByTheMergeRule) {
  WriteWorldCities();
  Start();
  prefs->SetOption3(true);
  // More than the fixture's 10, so that the cities are counted over a longer list.
  prefs->SetMaxResults(40);
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, bool>> first;  // name, a world city
    int cities;
  } cases[] = {
      {"toulouse", {{"Toulouse [France]", true}}, 1},
      {"encamp", {{"Encamp [Andorra]", true}, {"Encamp", false}}, 1},
      {"sant julia", {{"Sant Julià de Lòria [Andorra]", true}, {"Sant Julià de Lòria", false}}, 1},
      {"andorra", {{"Andorra la Vella", false}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (list) list->Release();
    list = nullptr;
    listener.calls.clear();
    const tq7ApiImpl::TStringImpl text(c.text);
    ASSERT_EQ(0, search->SearchInArea(&list, &listener, &text, nullptr, prefs, 1));
    ASSERT_TRUE(TickUntil([this] { return Completed(); }));
    EXPECT_EQ(0, CompletionCode());
    ASSERT_NE(nullptr, list);
    // Fatal, because the first entries are compared by index below and an absent one would
    // otherwise go unnoticed.
    ASSERT_GE(list->Count(), int(c.first.size()));
    int cities = 0;
    for (int i = 0; i < list->Count(); ++i) {
      const CJSRLandmark& l = dynamic_cast<const CJSRLandmark&>(*list->GetAt(i));
      // A world city is named with its country (a map's town carries the
      // city icon too).
      const bool city = Utf8(l.GetName()).find(" [") != std::string::npos;
      cities += city ? 1 : 0;
      if (i < int(c.first.size())) {
        EXPECT_EQ(c.first[size_t(i)].first, Utf8(l.GetName()));
        EXPECT_EQ(c.first[size_t(i)].second, city) << i;
      }
      // Each entry, city or map location, has class 0, so the class alone does not put one ahead
      // of the other.
      EXPECT_EQ(0, l.resultClass);
    }
    EXPECT_EQ(c.cities, cities);
  }
}

// One combined search over the world map's cities, the offline map's
// locations and an in-memory store of two favourites selected through its
// category 0: the city leads (one map location of class 0 leads), then
// the rest by class and folded name, each dataset's results in their own
// order (the store's in the order added); the store stays with the client.
TEST_F(SearchObjectsTest, CitiesMapLocationsAndFavouritesMergeInOneSearch) {
  WriteWorldCities();
  Start();
  CLandmarkStoreMgr& stores = Manager()->GetJSRServer()->GetClient()->GetLandmarkStoreMgr();
  const int32 id = stores.CreateVirtualLandmarkStore(tq7ApiImpl::TStringImpl(u"Favourites"), -1);
  ASSERT_GT(id, 0);
  auto* favourites = dynamic_cast<CVirtualLandmarkStore*>(stores.OpenLandmarkStore(id));
  ASSERT_NE(nullptr, favourites);
  // "Caldea" does not contain the searched word and must stay away. The other two are added with F
  // before C, so a list sorted by name would show them the other way round.
  for (const char* name : {"Funicamp encamp", "Casa Cristo (encamp)", "Caldea"}) {
    CJSRLandmark l;
    tq7PWString w;
    w.AssignUTF8(name);
    l.SetName(w.GetString());
    l.SetPosition(42.5347, 1.5801);
    ASSERT_EQ(0, favourites->AddLandmark(l, -1));
  }
  prefs->SetOption3(true);
  const tq7ApiImpl::TStringImpl text("encamp");
  // The first round runs before the store is selected and must not show its places; the second
  // adds the selection and expects both of them behind the map's result.
  for (bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "selected" : "not selected");
    if (selected) {
      ASSERT_EQ(0, prefs->GetStoresSelection().AddCategory(id, 0));
    }
    if (list) list->Release();
    list = nullptr;
    listener.calls.clear();
    ASSERT_EQ(0, search->SearchInArea(&list, &listener, &text, nullptr, prefs, 1));
    ASSERT_TRUE(TickUntil([this] { return Completed(); }));
    EXPECT_EQ(0, CompletionCode());
    ASSERT_NE(nullptr, list);
    std::vector<std::string> names;
    for (int i = 0; i < list->Count(); ++i) names.push_back(Utf8(list->GetAt(i)->GetName()));
    const std::vector<std::string> expected =
        selected ? std::vector<std::string>{"Encamp [Andorra]", "Encamp", "Funicamp encamp", "Casa Cristo (encamp)"}
                 : std::vector<std::string>{"Encamp [Andorra]", "Encamp"};
    // Compares the whole list, so an extra entry or another order fails as well as an absent one.
    EXPECT_EQ(expected, names);
    EXPECT_EQ(6028, dynamic_cast<const CJSRLandmark&>(*list->GetAt(0)).GetIconId());
  }
  // The store is still known to the manager after two searches, and only then does the test give
  // back its own hold.
  EXPECT_NE(nullptr, stores.FindInfo(id));
  stores.ReleaseLandmarkStore(favourites);
}

// The cities of the countries the search's map covers are left out of a
// search for world cities alone (the map's own places are not searched);
// the others stay.
TEST_F(SearchObjectsTest, ACitiesOnlySearchLeavesOutTheCitiesOfTheMapsCountries) {
  WriteWorldCities();
  Start();
  prefs->SetOption3(true);
  prefs->SetOption2(false);
  for (const char* text : {"encamp", "toulouse"}) {
    SCOPED_TRACE(text);
    if (list) list->Release();
    list = nullptr;
    listener.calls.clear();
    const tq7ApiImpl::TStringImpl query(text);
    ASSERT_EQ(0, search->SearchInArea(&list, &listener, &query, nullptr, prefs, 1));
    ASSERT_TRUE(TickUntil([this] { return Completed(); }));
    EXPECT_EQ(0, CompletionCode());
    if (std::string(text) == "encamp") {
      EXPECT_EQ(nullptr, list);  // nothing found, nothing published
    } else {
      ASSERT_NE(nullptr, list);
      ASSERT_EQ(1, list->Count());
      EXPECT_EQ("Toulouse [France]", Utf8(list->GetAt(0)->GetName()));
    }
  }
}

TEST_F(SearchObjectsTest, TheCountriesAtAPositionAreTheMapsCountry) {
  Start();
  EXPECT_EQ(-15, api->SearchCountriesAt(nullptr, nullptr, &listener, 1));
  const tq7ApiImpl::TCoordinates invalid;
  EXPECT_EQ(-15, api->SearchCountriesAt(nullptr, &invalid, &listener, 1));
  // Refused calls are silent: the listener does not even hear a start.
  EXPECT_EQ(0u, listener.Count("NotifyStart"));

  tq7Api::IAdminAreaList* areas = nullptr;
  ASSERT_EQ(0, api->CreateAdminAreaList(areas));
  ASSERT_NE(nullptr, areas);
  EXPECT_EQ(0, areas->Count());
  // An area that does not belong to the answer is put into the list first, so that the emptying
  // can be seen.
  tq7Api::IAdminArea* stale = nullptr;
  ASSERT_EQ(0, api->CreateAdminArea(stale));
  ASSERT_NE(nullptr, stale);
  EXPECT_EQ(0, stale->GetName().GetLength());
  stale->SetName(tq7ApiImpl::TStringImpl("Elsewhere"));
  ASSERT_EQ(0, areas->Add(*stale));
  delete stale;

  const tq7ApiImpl::TCoordinates here(kLat, kLon, 0);
  ASSERT_EQ(0, api->SearchCountriesAt(&areas, &here, &listener, 1));
  // Checked before any tick: the list is emptied by the call itself and not when the results
  // arrive.
  EXPECT_EQ(0, areas->Count());  // emptied at the start
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode());
  for (const wayline_test::ListenerCall& c : listener.Calls()) EXPECT_TRUE(c.inCallback) << c.name;
  ASSERT_EQ(1, areas->Count());
  const tq7Api::IAdminArea* country = areas->GetAt(0);
  EXPECT_EQ("Andorra", Utf8(country->GetName()));
  EXPECT_STREQ("AND", country->GetCountryCode().GetStringA());
  EXPECT_EQ(20, country->GetLocationId() >> 8);  // on map 20
  // The areas go to their own list; the fixture's landmark list is not touched.
  EXPECT_EQ(nullptr, list);
  areas->Release();
}

}  // namespace
}  // namespace search_objects_test
namespace search_objects_test {
namespace {

// The house numbers the writer gave the records of a street: each side's
// numbers from its smallest to its largest, odd and even apart.
std::set<uint32> WrittenHouseNumbers(const std::string& street) {
  const osmmap::OsmMap& w = apiimpl_test::AndorraKeywordMap();
  std::set<uint32> numbers;
  for (const osmmap::Record& r : w.records) {
    // Records without house numbers are passed over first. The map's names start with a part-type
    // digit, which substr(1) takes off before the comparison.
    if (r.houseNumbers.empty() || Utf8(tq7ApiImpl::TStringImpl(r.name.substr(1))) != street) continue;
    for (uint32 parity : {1u, 0u}) {
      std::vector<uint32> side;
      for (uint32 n : r.houseNumbers)
        if (n % 2 == parity) side.push_back(n);
      // Fills a side in steps of two between its first and last number, which relies on the
      // record's numbers being in ascending order. From 3, 9 and 4 the odd side gives 3, 5, 7 and
      // 9 and the even side 4. For an empty side the condition fails at once. The set sorts the
      // numbers and merges those of several records of the street.
      for (uint32 n = side.empty() ? 1 : side.front(); !side.empty() && n <= side.back(); n += 2) numbers.insert(n);
    }
  }
  return numbers;
}

// Gives the city number of the first location of group 1 with this name, or 0 when there is none.
uint32 WrittenCity(const std::string& name) {
  for (const osmmap::SearchLocation& l : apiimpl_test::AndorraKeywordMap().searchLocations)
    if (l.group == 1 && l.name == name) return l.city;
  return 0;
}

// Takes over the list that GetAvailableLevels hands out and deletes it; a null list gives an empty
// vector.
std::vector<int> Levels(tq7Api::IGuidedAddressSearch& guided, const tq7Api::ILandmark* l) {
  std::unique_ptr<tq7Api::IList<int>> levels(guided.GetAvailableLevels(l));
  std::vector<int> out;
  for (int i = 0; levels && i < levels->Count(); ++i) out.push_back(*levels->GetAt(i));
  return out;
}

// Country, city, street and house number, each step taking the result of
// the one before: the city is a city of its streets, the street one of its
// house numbers, and the house numbers those the map gives the street.
TEST_F(SearchObjectsTest, AGuidedAddressGoesFromTheCountryToAHouseNumber) {
  Start();
  tq7Api::IAddressSearchService* address = nullptr;
  ASSERT_EQ(0, Manager()->Produce(address));
  prefs->SetOption6(true);  // offline
  // The search call is the argument, so it has already been made when the recorded calls are
  // cleared. Nothing is lost by that, because the listener is heard on the ticks, which begin only
  // with TickUntil. The EXPECTs do not stop the test; the ASSERTs on each step's results do.
  auto step = [this](int32 started) {
    listener.calls.clear();
    EXPECT_EQ(0, started);
    EXPECT_TRUE(TickUntil([this] { return Completed(); }));
    EXPECT_EQ(0, CompletionCode());
  };
  tq7Api::IAdminAreaList* countries = nullptr;
  const tq7ApiImpl::TStringImpl andorra("andorra");
  step(address->SearchCountry(&countries, &andorra, &listener, prefs));
  ASSERT_NE(nullptr, countries);
  ASSERT_EQ(1, countries->Count());
  EXPECT_EQ("Andorra", Utf8(countries->GetAt(0)->GetName()));

  listener.calls.clear();
  const tq7ApiImpl::TStringImpl town("andorra la vella");
  step(address->SearchCity(&list, countries->GetAt(0), &town, &listener, prefs));
  // The country handed to the city step lives in this list, so the release has to wait until that
  // step has ended.
  countries->Release();
  const CJSRLandmark* city = Find("Andorra la Vella");
  ASSERT_NE(nullptr, city);
  EXPECT_EQ(tq7Api::IGuidedAddressSearch::eLevel5, api->GetMatchLevel(city));
  EXPECT_EQ(std::vector<int>{8}, Levels(*api, city));  // refines to its streets
  EXPECT_EQ(WrittenCity("Andorra la Vella"), uint32(city->GetTaggedValue(u"TQ7_ESD", u"_MA")));
  EXPECT_EQ(5 | 20 << 8, city->GetTaggedValue(u"TQ7_ESD", u"_MC"));

  tq7Api::ILandmarkList* streets = nullptr;
  const tq7ApiImpl::TStringImpl typedStreet("meritxell");
  step(address->SearchStreet(&streets, city, &typedStreet, &listener, prefs));
  ASSERT_NE(nullptr, streets);
  const tq7Api::ILandmark* street = nullptr;
  for (int i = 0; i < streets->Count(); ++i) {
    const CJSRLandmark* l = dynamic_cast<const CJSRLandmark*>(streets->GetAt(i));
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(tq7Api::IGuidedAddressSearch::eLevel8, api->GetMatchLevel(l)) << Utf8(l->GetName());
    // The _MA tag ties the steps together: each street found has to carry the number of the city
    // it was searched in.
    EXPECT_EQ(city->GetTaggedValue(u"TQ7_ESD", u"_MA"), l->GetTaggedValue(u"TQ7_ESD", u"_MA"));  // of that city
    // The street is borrowed from streets, which is therefore released only at the end, after the
    // house number step has used it.
    if (Utf8(l->GetName()) == "Avinguda Meritxell") street = l;
  }
  ASSERT_NE(nullptr, street);
  EXPECT_EQ((std::vector<int>{12, 13}), Levels(*api, street));  // house numbers and crossings

  // the first digit of the street's smallest number typed (the extract
  // numbers few houses of the street)
  const std::set<uint32> written = WrittenHouseNumbers("Avinguda Meritxell");
  ASSERT_FALSE(written.empty());
  // The set is sorted, so its first element is the smallest number, and the first character of
  // that is what gets typed.
  const char digit = std::to_string(*written.begin())[0];
  std::vector<std::string> want;
  // Collects in ascending order the numbers that begin with the digit, ten at most, as the
  // preferences allow 10 results. From 8, 10, 80 and 82 the digit is 8 and the list 8, 80 and 82.
  for (uint32 n : written)
    if (std::to_string(n)[0] == digit && want.size() < 10) want.push_back(std::to_string(n));
  tq7Api::ILandmarkList* numbers = nullptr;
  const tq7ApiImpl::TStringImpl typed(std::string(1, digit).c_str());
  step(address->SearchHouseNumber(&numbers, street, &typed, &listener, prefs));
  ASSERT_NE(nullptr, numbers);
  std::vector<std::string> got;
  for (int i = 0; i < numbers->Count(); ++i) {
    const CJSRLandmark* l = dynamic_cast<const CJSRLandmark*>(numbers->GetAt(i));
    ASSERT_NE(nullptr, l);
    got.push_back(Utf8(l->GetAddressInfo().GetField(6)));
    EXPECT_EQ("Avinguda Meritxell", Utf8(l->GetAddressInfo().GetField(5)));
    EXPECT_EQ(tq7Api::IGuidedAddressSearch::eLevelHouseNumber, api->GetMatchLevel(l));
    // on the street, near Andorra la Vella
    const tq7Api::ICoordinates& c = l->GetQualifiedCoordinates().GetCoordinates();
    ASSERT_TRUE(c.IsValid());
    EXPECT_NEAR(kLat, c.GetLatitude(), 0.05);
    EXPECT_NEAR(kLon, c.GetLongitude(), 0.05);
  }
  // The order counts too: the house numbers have to arrive in ascending order.
  EXPECT_EQ(want, got);
  std::printf("guided address: Andorra > Andorra la Vella > %d streets of \"meritxell\" > house numbers \"%c\":",
              streets->Count(), digit);
  for (const std::string& n : got) std::printf(" %s", n.c_str());
  std::printf("\n");
  numbers->Release();
  streets->Release();
}

// A whole address down to its house number: the one copy of that number.
TEST_F(SearchObjectsTest, AWholeAddressWithAHouseNumberEndsAtThatNumber) {
  Start();
  const std::set<uint32> written = WrittenHouseNumbers("Avinguda Meritxell");
  ASSERT_FALSE(written.empty());
  // The largest number is the last one of its side, so it is one the map was given and not one
  // filled in between.
  const std::string number = std::to_string(*written.rbegin());
  tq7ApiImpl::TAddressInfoImpl address;
  address.SetField(14, tq7ApiImpl::TStringImpl("AND"));
  address.SetField(9, tq7ApiImpl::TStringImpl("Andorra la Vella"));
  address.SetField(5, tq7ApiImpl::TStringImpl("Avinguda Meritxell"));
  address.SetField(6, tq7ApiImpl::TStringImpl(number.c_str()));
  ASSERT_EQ(0, search->SearchAddress(&list, &listener, &address, nullptr, prefs, 1));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode());
  ASSERT_NE(nullptr, list);
  // A list of one shows that the search went on to the number itself and did not stop with the
  // street or the numbers beside it.
  ASSERT_EQ(1, list->Count());
  EXPECT_EQ(number, Utf8(list->GetAt(0)->GetAddressInfo().GetField(6)));
  EXPECT_EQ("Avinguda Meritxell", Utf8(list->GetAt(0)->GetAddressInfo().GetField(5)));
}

}  // namespace
}  // namespace search_objects_test
