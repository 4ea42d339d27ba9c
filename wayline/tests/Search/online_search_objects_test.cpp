// The online search objects over the service host: the engine's online
// connection pointed at the scripted loopback server, the search object
// queued on the command server, its search input sent by the online client,
// the reply streamed into the object's online model on the HTTP worker and
// published on the tick thread.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <map>
#include <memory>
#include <string>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/ApiImpl/Values/ISOCode.h"
#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/JSR293/Geocoding/AdminArea.h"
#include "Engine/JSR293/Geocoding/APISearchImpl.h"
#include "Engine/JSR293/Geocoding/AtomicSearch.h"
#include "Engine/JSR293/Geocoding/ComposedSearch.h"
#include "Engine/JSR293/Geocoding/GeocodingPreferences.h"
#include "Engine/JSR293/Geocoding/GeocodingService.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "ApiImpl/product_root.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Startup/StaticData.h"
#include "ServicesManager.h"
#include "support/service_host.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/StrOps.h"
#include "online_replies.pb.h"
#include "support/andorra_route_instance.h"
#include "support/online_server.h"
#include "support/services_list_reply.h"
#include "support/wire_fields.h"
#include "support/world_cities.h"
#include "Engine/ApiImpl/Routes.h"
#include "support/clock_calls.h"
#include "support/opened_online_search_obj.h"

namespace online_search_objects_test {
namespace {

using wayline_test::OnlineServer;
using wayline_test::ServerRequest;

const double kLat = 42.5063, kLon = 1.5218;  // Andorra la Vella

std::string Utf8(const tq7Api::IString& s) {
  std::string out(size_t(s.GetLength()) * 3 + 1, '\0');
  const int32 n = TQ7WideToUTF8(s.GetBuffer(), s.GetLength(), &out[0], int32(out.size()) - 1);
  out.resize(n > 0 ? size_t(n) : 0);
  return out;
}

std::string Framed(const std::string& body) { return std::string("\x03", 1) + body + std::string("\x04", 1); }

class OnlineSearchObjectsTest : public wayline_test::ProductHost {
 protected:
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
  static void TearDownTestSuite() { curl_global_cleanup(); }

  void SetUp() override {
    ProductHost::SetUp();
    ASSERT_TRUE(apiimpl_test::FillProductRoot(phone));
    ASSERT_TRUE(apiimpl_test::FillProductRoot(card));
    // The world map of the seven cities around Andorra.
    ASSERT_TRUE(wwm_test::WriteCitiesAroundAndorra({phone, card}));
    ASSERT_EQ(0, StartProduct(wayline_test::ProductOptions()));
    engine = Manager()->GetEngine();
    online.reset(new OnlineServer());
    ASSERT_NE(0, online->Port());
    engine->GetCommonSettings().SetServicesDirectory(online->Base().c_str());
    geocoding = Manager()->GetJSRServer()->GetClient()->GetGeocodingService();
    ASSERT_NE(nullptr, geocoding);
    api = geocoding->GetSearchApi();
    prefs.reset(new tq7ApiImpl::TGeocodingPreferencesImpl(nullptr));
    const tq7ApiImpl::TCoordinates reference(kLat, kLon, 0);
    prefs->SetReferencePosition(&reference);
    prefs->SetMaxResults(10);
    prefs->SetOption6(false);  // online when the engine is
    prefs->SetOption2(true);   // addresses too
  }
  void TearDown() override {
    if (list) list->Release();
    list = nullptr;
    if (areas) areas->Release();
    areas = nullptr;
    if (engine) engine->GetCommonSettings().SetAllowConnection(false);
    prefs.reset();
    ProductHost::TearDown();
    online.reset();
    wayline_test::SetNowFunction(nullptr);
  }
  // The engine's connection opened against the loopback server, which the
  // services list names for the map, search and route services.
  void Connect() {
    // The written Andorra map (id 20, of Andorra's country) listed, so that
    // the device keeps it; an empty maps list would fail the online mode.
    const osmmap::Options o;
    const std::string maps = online->MapsList("[{\"id\": 20, \"version\": " + std::to_string(o.version) +
                                              ", \"kind\": 4, \"name\": \"OpenStreetMap extract\", \"countries\": [[" +
                                              std::to_string(unsigned(apiimpl_test::AndorraCountry())) + ", 0]]}]");
    ASSERT_TRUE(online->Script("/listmap_terra6", "[" + OnlineServer::Reply(200, maps) + "]"));
    const std::string services = wayline_test::Record(1, online->Base()) + wayline_test::Record(6, online->Base()) +
                                 wayline_test::Record(7, online->Base());
    ASSERT_TRUE(online->Script("/services_list", "[" + OnlineServer::Reply(200, services) + "]"));
    engine->GetCommonSettings().SetAllowConnection(true);
    ASSERT_TRUE(TickUntil([&] { return engine->IsOffboardConnected(); }, 20000));
    online->Clear();
  }
  // A route over the written Andorra map (with its area records), through
  // the navigation service's own calculation.
  void CalculateAndorraRoute(uint32& id) {
    ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
    CNavigationService& nav = *Manager()->GetJSRServer()->GetClient()->GetNavigationService(true);
    ASSERT_NO_FATAL_FAILURE(wayline_test::PlanAndorraRoute(nav, *engine->GetSceneMgr(), &routeListener, id));
    ASSERT_EQ(0, nav.RouteCalculation(id, 0, 1, false, false));
    ASSERT_TRUE(TickUntil([&] { return routeListener.Count("NotifyComplete") == 1; }));
    ASSERT_TRUE(nav.GetRouteInstanceData(id)->IsRouteAvailable(false));
  }
  bool Completed() const { return listener.Count("NotifyComplete") > 0; }
  int32 CompletionCode() const {
    for (const wayline_test::ListenerCall& c : listener.Calls())
      if (c.name == "NotifyComplete") return c.a;
    return 1;
  }
  std::vector<ServerRequest> SearchRequests() const {
    std::vector<ServerRequest> out;
    for (const ServerRequest& r : online->Requests())
      if (r.path.find("/search_terra6") == 0) out.push_back(r);
    return out;
  }
  static std::string TwoStreets() { return Streets(2); }
  // The first count of two streets of Andorra la Vella.
  static std::string Streets(int count) {
    online_test::SearchReply reply;
    reply.set_status(0);
    reply.set_hint(19);
    const int32 at[2][2] = {{152180, 4250630}, {30, -20}};  // the second as a difference
    const char* names[2] = {"Avinguda Meritxell [Andorra la Vella;Andorra]", "Carrer Major [Andorra la Vella;Andorra]"};
    for (int i = 0; i < count && i < 2; ++i) {
      online_test::Location* l = reply.add_locations();
      l->set_x(at[i][0]);
      l->set_y(at[i][1]);
      l->set_name(names[i]);
    }
    return Framed(reply.SerializeAsString());
  }
  const tq7Api::ILandmark* Find(const std::string& name) const {
    for (int i = 0; list && i < list->Count(); ++i)
      if (Utf8(list->GetAt(i)->GetName()) == name) return list->GetAt(i);
    return nullptr;
  }

  CEngine* engine = nullptr;
  std::unique_ptr<OnlineServer> online;
  CGeocodingService* geocoding = nullptr;
  CAPISearchImpl* api = nullptr;
  std::unique_ptr<tq7ApiImpl::TGeocodingPreferencesImpl> prefs;
  tq7Api::ILandmarkList* list = nullptr;
  tq7Api::IAdminAreaList* areas = nullptr;
  wayline_test::ProgressRecorder listener, routeListener;
};

TEST_F(OnlineSearchObjectsTest, AnOnlineTextSearchSendsItsInputAndPublishesTheReply) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  ASSERT_TRUE(online->Script("/search_terra6", "[" + OnlineServer::Reply(200, TwoStreets(), "\"split\": 7") + "]"));
  const tq7ApiImpl::TCircleGeographicArea area(tq7ApiImpl::TCoordinates(kLat, kLon, 0), 5000);
  const tq7ApiImpl::TStringImpl text("avinguda meritxell");
  ASSERT_EQ(0, api->SearchInArea(&list, &listener, &text, &area, prefs.get(), 1));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode());
  const std::vector<wayline_test::ListenerCall> calls = listener.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ("NotifyStart", calls.front().name);
  for (const wayline_test::ListenerCall& c : calls) EXPECT_TRUE(c.inCallback) << c.name;
  // One request, carrying the typed text; the reply's streets come back.
  const std::vector<ServerRequest> requests = SearchRequests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_NE(std::string::npos, requests[0].body.find("avinguda meritxell"));
  ASSERT_NE(nullptr, list);
  ASSERT_EQ(2, list->Count());
  const tq7Api::ILandmark* street = Find("Avinguda Meritxell");
  ASSERT_NE(nullptr, street);
  EXPECT_EQ("Andorra", Utf8(street->GetAddressInfo().GetField(13)));
  // A street's description is the loaded language's word for it, its icon
  // the icon service's street icon.
  ASSERT_NE(nullptr, CStaticData::GetSceneMgr());
  const wchar* word = CStaticData::GetSceneMgr()->GetUIStrings().GetString(129);
  ASSERT_NE(nullptr, word);
  const tq7Api::IString& description = street->GetDescription();
  EXPECT_EQ(std::u16string(word), std::u16string(description.GetBuffer() ? description.GetBuffer() : u"",
                                                 size_t(description.GetLength())));
  EXPECT_GT(description.GetLength(), 0);
  EXPECT_EQ(6008, dynamic_cast<const CJSRLandmark&>(*street).GetIconId());
  const tq7Api::ICoordinates& c = street->GetQualifiedCoordinates().GetCoordinates();
  EXPECT_NEAR(42.5063, c.GetLatitude(), 1e-9);
  EXPECT_NEAR(1.5218, c.GetLongitude(), 1e-9);
  EXPECT_NE(nullptr, Find("Carrer Major"));
}

// An online search along a route calculated on the written Andorra map
// sends one route-link record a path link, from the route's start (the
// highest index) to its destination: the link's offset, its tile and class
// (left out where they repeat the record before), its against-direction
// flag and waypoint index packed, and for each link a waypoint cuts the
// index of its detail record, which follows with the cut points and
// segments. The reply's places come back.
TEST_F(OnlineSearchObjectsTest, AnOnlineSearchAlongARouteSendsTheRoutesLinks) {
  uint32 id = 0;
  ASSERT_NO_FATAL_FAILURE(CalculateAndorraRoute(id));
  CNavigationService& nav = *Manager()->GetJSRServer()->GetClient()->GetNavigationService(false);
  CRoutingEngine* routing = nav.GetRouteInstanceData(id);
  ASSERT_NO_FATAL_FAILURE(Connect());
  ASSERT_TRUE(online->Script("/search_terra6", "[" + OnlineServer::Reply(200, TwoStreets()) + "]"));
  const tq7ApiImpl::CRouteImpl route(&nav, id);
  const tq7ApiImpl::TStringImpl text("meritxell");
  ASSERT_EQ(0, api->SearchAlongRoute(&list, &listener, &route, &text, prefs.get(), 1));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode());
  ASSERT_NE(nullptr, list);
  EXPECT_NE(nullptr, Find("Avinguda Meritxell"));

  const std::vector<ServerRequest> requests = SearchRequests();
  ASSERT_EQ(1u, requests.size());
  std::vector<std::vector<wayline_test::Field>> records, details;
  uint64 type = 0;
  for (const wayline_test::Field& f : wayline_test::Fields(requests[0].body)) {
    if (f.tag >> 3 == 3) type = f.value;
    if (f.tag >> 3 == 8) records.push_back(wayline_test::NestedFields(f.bytes));
    if (f.tag >> 3 == 9) details.push_back(wayline_test::NestedFields(f.bytes));
  }
  EXPECT_EQ(2u, type);
  const CPathLinkArray& links = routing->GetPathLinkArray();
  ASSERT_EQ(links.size(), records.size());
  auto value = [](const std::vector<wayline_test::Field>& r, uint32 number, uint64& v) {
    for (const wayline_test::Field& f : r)
      if (f.tag >> 3 == number) return v = f.value, true;
    return false;
  };
  uint32 cut = 0;
  for (uint32 i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    const int32 k = int32(links.size()) - 1 - int32(i);
    const TLinkPathData& l = links[uint32(k)];
    const TLinkPathData* before = i ? &links[uint32(k + 1)] : nullptr;
    uint64 v = 0;
    ASSERT_TRUE(value(records[i], 1, v));
    EXPECT_EQ(uint32(l.m_nLinkOffset), v);
    // a field left out where it repeats the record before
    auto changing = [&](uint32 number, bool changed, uint64 want) {
      uint64 got = 0;
      const bool present = value(records[i], number, got);
      EXPECT_EQ(changed, present) << "field " << number;
      if (present) {
        EXPECT_EQ(want, got) << "field " << number;
      }
    };
    changing(2, !before || before->m_nTileID != l.m_nTileID, uint32(l.m_nTileID));
    const uint8 linkClass = uint8(l.m_nLinkType & 0x0F);
    changing(3, !before || uint8(before->m_nLinkType & 0x0F) != linkClass, linkClass);
    ASSERT_TRUE(value(records[i], 4, v));
    const bool against = (l.m_nLinkFlags & ePathLinkAgainst) != 0;
    EXPECT_EQ(uint16((uint32(int32(l.m_nWayPointNum)) << 1) | (against ? 1u : 0u)), v);
    const bool cutByWaypoint = l.m_nWayPointNum != 32767;
    EXPECT_EQ(cutByWaypoint, value(records[i], 5, v));
    if (!cutByWaypoint) continue;
    EXPECT_EQ(cut, v) << "detail records in the order of their links";
    ASSERT_LT(cut, details.size());
    int32 words[6];
    ASSERT_TRUE(routing->GetPathLinkDetails(k, words));
    ASSERT_EQ(6u, details[cut].size());
    for (uint32 w = 0; w < 6; ++w) {
      const uint32 z = uint32(details[cut][w].value);
      EXPECT_EQ(words[w], int32((z >> 1) ^ (0u - (z & 1u)))) << "word " << w;
    }
    ++cut;
  }
  EXPECT_EQ(details.size(), cut);
  EXPECT_GE(cut, 2u) << "the start's and the destination's links are cut";
}

// The route-link records run from the input's last link index (-1: the
// route's start) down to the start link the route finds for the start
// argument; an index outside the route sends nothing and the search is
// refused.
TEST_F(OnlineSearchObjectsTest, TheRouteLinkRecordsRunFromTheLastLinkToTheStartLink) {
  uint32 id = 0;
  ASSERT_NO_FATAL_FAILURE(CalculateAndorraRoute(id));
  CRoutingEngine* routing = Manager()->GetJSRServer()->GetClient()->GetNavigationService(false)->GetRouteInstanceData(id);
  const int32 n = int32(routing->GetPathLinkSize());
  ASSERT_GT(n, 4);
  struct Case {
    int32 last, startArgument;
    bool ok;
    int32 first, count;  // the first record's link and the record count
  } cases[] = {
      {-1, -1, true, n - 1, n},          // the whole route
      {n / 2, -1, true, n / 2, n / 2 + 1},  // from guidance's link on
      {n - 1, 1, true, n - 1, 2},         // one metre: the link and the next
      {n, -1, false, 0, 0},
      {-5, -1, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.last << " " << c.startArgument);
    wayline_test::OpenedOnlineSearchObj o(engine);
    o.SetRoute(routing);
    o.Input().lastLinkIndex = c.last;
    o.Input().startArgument = c.startArgument;
    o.Input().routeLinks.push_back(TSearchLinkRecord());  // a record of an earlier search goes
    EXPECT_EQ(c.ok, o.AddLinks());
    if (!c.ok) continue;
    ASSERT_EQ(uint32(c.count), o.Input().routeLinks.size());
    EXPECT_EQ(routing->GetPathLinkArray()[uint32(c.first)].m_nLinkOffset, o.Input().routeLinks[0].wordA);
    const TLinkPathData& last = routing->GetPathLinkArray()[uint32(c.first - c.count + 1)];
    EXPECT_EQ(last.m_nLinkOffset, o.Input().routeLinks[uint32(c.count - 1)].wordA);
    EXPECT_EQ(last.m_nTileID, o.Input().routeLinks[uint32(c.count - 1)].wordB);
  }
}

// An along-route search sends the links from the one guidance is matched
// to; with no matched link it sends the whole route.
TEST_F(OnlineSearchObjectsTest, AnAlongRouteSearchStartsAtTheLinkGuidanceIsMatchedTo) {
  uint32 id = 0;
  ASSERT_NO_FATAL_FAILURE(CalculateAndorraRoute(id));
  CRoutingEngine* routing = Manager()->GetJSRServer()->GetClient()->GetNavigationService(false)->GetRouteInstanceData(id);
  const int32 n = int32(routing->GetPathLinkSize());
  ASSERT_GT(n, 4);
  CGpsAndNavEng* guidance = engine->GetSceneMgr()->GetNavigationSys().GetGpsAndNav();
  ASSERT_NE(nullptr, guidance);
  int32& matched = guidance->GetEngine()->GetProgress().match.nPathLinkID;
  const int32 before = matched;
  for (int32 link : {n / 2, int32(0x7FFFFFFF)}) {
    SCOPED_TRACE(link);
    matched = link;
    wayline_test::OpenedOnlineSearchObj o(engine);
    ASSERT_TRUE(o.Init());
    o.SetRoute(routing);
    o.SetPreferences(prefs.get(), nullptr);
    ASSERT_TRUE(o.BuildAlongRoute());
    const int32 first = link == n / 2 ? n / 2 : n - 1;
    ASSERT_EQ(uint32(first + 1), o.Input().routeLinks.size());
    EXPECT_EQ(routing->GetPathLinkArray()[uint32(first)].m_nLinkOffset, o.Input().routeLinks[0].wordA);
  }
  matched = before;
}

// With the world cities asked for, the world map's cities run beside the
// online locations in one combined search. Every online location is of
// class 0: no location lets the cities merge by class and name (all seven
// match "e", closest to the reference first), one leading location lets
// one city in front of it, two leave the cities out; cities outside the
// search area are skipped and counted.
TEST_F(OnlineSearchObjectsTest, TheWorldMapsCitiesLeadTheOnlineLocationsByTheMergeRule) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  prefs->SetOption3(true);
  const tq7ApiImpl::TCircleGeographicArea near(tq7ApiImpl::TCoordinates(kLat, kLon, 0), 5000);
  struct Case {
    int locations;
    const tq7Api::IGeographicArea* area;
    std::vector<std::string> names;
    int excluded;
  } cases[] = {
      {0, nullptr,
       {"Andorra la Vella [Andorra]", "Escaldes-Engordany [Andorra]", "Sant Julià de Lòria [Andorra]",
        "Encamp [Andorra]", "La Seu d'Urgell [Spain]", "Toulouse [France]", "Barcelona [Spain]"},
       0},
      {0, &near, {"Andorra la Vella [Andorra]", "Escaldes-Engordany [Andorra]"}, 5},
      {1, nullptr, {"Andorra la Vella [Andorra]", "Avinguda Meritxell"}, 0},
      {2, nullptr, {"Avinguda Meritxell", "Carrer Major"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.locations) + (c.area ? " in the area" : ""));
    online->Clear();
    ASSERT_TRUE(online->Script("/search_terra6", "[" + OnlineServer::Reply(200, Streets(c.locations)) + "]"));
    if (list) list->Release();
    list = nullptr;
    listener.calls.clear();
    const size_t from = log().lines.size();
    const tq7ApiImpl::TStringImpl text("e");
    ASSERT_EQ(0, api->SearchInArea(&list, &listener, &text, c.area, prefs.get(), 1));
    ASSERT_TRUE(TickUntil([this] { return Completed(); }));
    EXPECT_EQ(0, CompletionCode());
    EXPECT_EQ(1u, SearchRequests().size());
    ASSERT_NE(nullptr, list);
    std::vector<std::string> names;
    for (int i = 0; i < list->Count(); ++i) names.push_back(Utf8(list->GetAt(i)->GetName()));
    EXPECT_EQ(c.names, names);
    // the cities, in front of the locations
    for (int i = 0; i + c.locations < list->Count(); ++i)
      EXPECT_EQ(6028, dynamic_cast<const CJSRLandmark&>(*list->GetAt(i)).GetIconId()) << names[i];
    const std::string warning =
        "Found " + std::to_string(c.excluded) + " locations which are not included in provided geographical area !";
    EXPECT_EQ(c.excluded ? 1 : 0, log().CountSince(from, warning));
  }
}

TEST_F(OnlineSearchObjectsTest, AFailedTransferEndsTheSearchAsAFailure) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  ASSERT_TRUE(online->Script("/search_terra6", "[" + OnlineServer::Reply(503, "<html>busy</html>") + "]"));
  const tq7ApiImpl::TStringImpl text("meritxell");
  ASSERT_EQ(0, api->SearchInArea(&list, &listener, &text, nullptr, prefs.get(), 1));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  // Not "nothing found": the transfer failed.
  EXPECT_EQ(-1, CompletionCode());
  EXPECT_EQ(nullptr, list);
  EXPECT_EQ(1u, SearchRequests().size());
  EXPECT_EQ(1u, listener.Count("NotifyComplete"));
}

TEST_F(OnlineSearchObjectsTest, OnlineCountriesAtAPositionArriveAsAdministrativeAreas) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  online_test::SearchReply reply;
  reply.set_status(0);
  reply.set_hint(19);
  online_test::Admin* a = reply.add_admins();
  a->set_area(7);
  a->set_signed1(152180);
  a->set_signed2(4250630);
  a->set_name("[AND]Andorra\aPrincipat\a");
  ASSERT_TRUE(online->Script("/search_terra6",
                             "[" + OnlineServer::Reply(200, Framed(reply.SerializeAsString())) + "]"));
  const tq7ApiImpl::TCoordinates here(kLat, kLon, 0);
  ASSERT_EQ(0, api->SearchCountriesAt(&areas, &here, &listener, 0));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode());
  ASSERT_EQ(1u, SearchRequests().size());
  ASSERT_NE(nullptr, areas);
  ASSERT_EQ(1, areas->Count());
  const tq7Api::IAdminArea* andorra = areas->GetAt(0);
  EXPECT_EQ("Andorra", Utf8(andorra->GetName()));
  EXPECT_STREQ("AND", andorra->GetCountryCode().GetStringA());
  EXPECT_NEAR(kLat, andorra->GetCentre().GetLatitude(), 1e-6);
  EXPECT_NEAR(kLon, andorra->GetCentre().GetLongitude(), 1e-6);
}

// The top-level varint fields of a search request body (the last of each;
// the body is framed by 03 and 04).
std::map<uint32_t, uint64_t> Varints(const std::string& framed, std::map<uint32_t, std::string>* bytes = nullptr) {
  std::map<uint32_t, uint64_t> out;
  EXPECT_GE(framed.size(), 2u);
  if (framed.size() < 2) return out;
  EXPECT_EQ('\x03', framed.front());
  EXPECT_EQ('\x04', framed.back());
  const std::string body = framed.substr(1, framed.size() - 2);
  size_t at = 0;
  auto varint = [&](uint64_t& v) {
    v = 0;
    for (int shift = 0; at < body.size() && shift < 64; shift += 7) {
      const uint8_t b = uint8_t(body[at++]);
      v |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;
  };
  uint64_t tag = 0;
  while (at < body.size() && varint(tag)) {
    uint64_t v = 0;
    if ((tag & 7) == 0) {
      if (!varint(v)) break;
      out[uint32_t(tag >> 3)] = v;
    } else if ((tag & 7) == 2) {
      if (!varint(v) || v > body.size() - at) break;
      if (bytes) (*bytes)[uint32_t(tag >> 3)] = body.substr(at, size_t(v));
      at += size_t(v);
    } else {
      break;
    }
  }
  return out;
}

// An online city step in a country of a map id (768: map 3) and an area
// value sends no location code: the country is found by its code.
TEST_F(OnlineSearchObjectsTest, AnOnlineCityStepSendsTheStepWithoutTheCountrysLocationCode) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  ASSERT_TRUE(online->Script("/search_terra6", "[" + OnlineServer::Reply(200, TwoStreets()) + "]"));
  tq7ApiImpl::TAdminAreaImpl country{tq7ApiImpl::CISOCodeImpl("AND")};
  country.SetLocationId(768);
  country.SetAreaValue(3);
  const tq7ApiImpl::TStringImpl town("andorra la vella");
  ASSERT_EQ(0, api->SearchCity(&list, &country, &town, &listener, prefs.get()));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode());
  const std::vector<ServerRequest> requests = SearchRequests();
  ASSERT_EQ(1u, requests.size());
  std::map<uint32_t, std::string> texts;
  std::map<uint32_t, uint64_t> fields = Varints(requests[0].body, &texts);
  EXPECT_EQ(6u, fields[3]);                // the guided type
  EXPECT_EQ(8486u, fields[11]);            // the step's scenario, unchanged
  EXPECT_EQ(0xFFFFFFFFu, fields[16]);      // location code -1
  EXPECT_EQ("andorra la vella", texts[6]);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(2, list->Count());
}

// A country known by its location code alone (no area value, no country
// code) names the map of the step: the request asks for that map and its
// newest file, though the reference position lies on no map.
TEST_F(OnlineSearchObjectsTest, AnOnlineCityStepInACountryOfAMapAsksForThatMapsNewestFile) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
  CInstalledMapsList* installed = engine->GetSceneMgr()->GetInstalledMaps();
  ASSERT_NE(nullptr, installed);
  const int32 file = installed->GetMaxFileNumber(20, false);
  ASSERT_GE(file, 0);
  ASSERT_TRUE(online->Script("/search_terra6", "[" + OnlineServer::Reply(200, TwoStreets()) + "]"));
  const tq7ApiImpl::TCoordinates atSea(-30.0, -40.0, 0);
  prefs->SetReferencePosition(&atSea);
  tq7ApiImpl::TAdminAreaImpl country;
  country.SetLocationId(20 << 8);
  country.SetAreaValue(-2);
  const tq7ApiImpl::TStringImpl town("andorra la vella");
  ASSERT_EQ(0, api->SearchCity(&list, &country, &town, &listener, prefs.get()));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  const std::vector<ServerRequest> requests = SearchRequests();
  ASSERT_EQ(1u, requests.size());
  std::map<uint32_t, uint64_t> fields = Varints(requests[0].body, nullptr);
  EXPECT_EQ(20u, fields[1]);
  EXPECT_EQ(uint64_t(file), fields[2]);
  EXPECT_EQ(uint64_t(20 << 8), fields[16]);  // the country's location code
}

// A whole address online: the country step's areas, then the city step
// below the country named like the address's; the cities come back.
TEST_F(OnlineSearchObjectsTest, AWholeAddressOnlineGoesFromTheCountryToItsCities) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  online_test::SearchReply countries;
  countries.set_status(0);
  countries.set_hint(19);
  online_test::Admin* a = countries.add_admins();
  a->set_signed1(152180);
  a->set_signed2(4250630);
  a->set_name("[AND]Andorra");
  online_test::SearchReply cities;
  cities.set_status(0);
  cities.set_hint(19);
  online_test::Location* l = cities.add_locations();
  l->set_x(152180);
  l->set_y(4250630);
  l->set_name("Andorra la Vella [Andorra]");
  ASSERT_TRUE(online->Script("/search_terra6", "[" + OnlineServer::Reply(200, Framed(countries.SerializeAsString())) +
                                                   ", " + OnlineServer::Reply(200, Framed(cities.SerializeAsString())) +
                                                   "]"));
  tq7ApiImpl::TAddressInfoImpl address;
  address.SetField(14, tq7ApiImpl::TStringImpl("and"));
  address.SetField(9, tq7ApiImpl::TStringImpl("andorra la vella"));
  ASSERT_EQ(0, api->SearchAddress(&list, &listener, &address, nullptr, prefs.get(), 1));
  ASSERT_TRUE(TickUntil([this] { return Completed(); }));
  EXPECT_EQ(0, CompletionCode());
  EXPECT_EQ(1u, listener.Count("NotifyComplete"));
  const std::vector<ServerRequest> requests = SearchRequests();
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(8197u, Varints(requests[0].body)[11]);  // the country step
  EXPECT_EQ(294u, Varints(requests[1].body)[11]);   // the city step
  ASSERT_NE(nullptr, list);
  EXPECT_NE(nullptr, Find("Andorra la Vella"));
}

TEST_F(OnlineSearchObjectsTest, TheServiceMakesOnlineObjectsOnlyWhileConnected) {
  // Offline engine: the offline forms.
  std::unique_ptr<IAtomicSearchObj> composed(geocoding->CreateComposedSearchObject(1, false, false));
  EXPECT_NE(nullptr, dynamic_cast<CComposedOfflineSearchObj*>(composed.get()));
  std::unique_ptr<IAtomicSearchObj> atomic(geocoding->CreateSearchObject(1, false, false));
  EXPECT_NE(nullptr, dynamic_cast<CAtomicOfflineSearchObj*>(atomic.get()));
  ASSERT_NO_FATAL_FAILURE(Connect());
  composed.reset(geocoding->CreateComposedSearchObject(1, false, false));
  EXPECT_NE(nullptr, dynamic_cast<CComposedOnlineSearchObj*>(composed.get()));
  atomic.reset(geocoding->CreateSearchObject(1, false, false));
  EXPECT_NE(nullptr, dynamic_cast<CAtomicOnlineSearchObj*>(atomic.get()));
  CGuidedSearchObj* guided = nullptr;
  IAtomicSearchObj* object = nullptr;
  ASSERT_TRUE(geocoding->CreateGuidedSearchObjectByMode(guided, object, 0, 1));
  EXPECT_NE(nullptr, dynamic_cast<CAtomicGuidedSearchOnlineObj*>(object));
  delete object;
  // Mode 1 stays offline.
  ASSERT_TRUE(geocoding->CreateGuidedSearchObjectByMode(guided, object, 1, 1));
  EXPECT_NE(nullptr, dynamic_cast<CAtomicGuidedSearchOffObj*>(object));
  delete object;
}

}  // namespace
}  // namespace online_search_objects_test
