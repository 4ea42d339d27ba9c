// The services list: the directory's reply read record by record, the
// lookups with their current addresses, failures dropping addresses, and
// the fetch over a real connection pool from the loopback server.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Engine/ApiImpl/ServicesList.h"
#include "Platform/LanguageCode.h"
#include "platform_fixture.h"
#include "support/fake_clock.h"
#include "support/online_server.h"
#include "support/services_list_owner.h"
#include "support/services_list_reply.h"

namespace {

using wayline_test::OnlineServer;

using wayline_test::Record;
using wayline_test::Text;
using wayline_test::Varint;

using Owner = wayline_test::ServicesListOwner;

// Most tests drive the service by hand through Feed, playing the part of the transfer, and move
// its timers with the fake clock. The fetch test makes a server, a pool and a list of its own
// instead. The list is given raw pointers to the owner and the pool, so both have to outlive it.
class ServicesListTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
  static void TearDownTestSuite() { curl_global_cleanup(); }
  // The list goes first because it was given the pool's raw pointer, then the pool, then the
  // server its connections lead to. The base class tears down last, when none of the three is left
  // to use what it set up.
  void TearDown() override {
    list.reset();
    pool.reset();
    server.reset();
    FakeClockTest::TearDown();
  }
  // A list (without a pool) that took the reply bytes as one transfer.
  int Feed(const std::string& reply, int result = 0) {
    // The list is made on first use and kept, so a second Feed in one test hands a new reply to
    // the same list. Names under .invalid are reserved and do not resolve, so this endpoint cannot
    // lead to a real host.
    if (!list) list.reset(new ServicesListService(&owner, pool.get(), "http://directory.invalid"));
    list->HeaderRecieved(HttpEngineHeader());
    // The result of the parsing is what Feed returns; the completion is reported even when the
    // data was refused, with the result the test chose.
    int r = list->DataReceived(reply.data(), uint32(reply.size()));
    list->HttRequestCompleted(result);
    return r;
  }
  // Asking for an address can also choose the current one among several, so a call here may fix
  // what later lookups return. "(none)" stands for an empty result, which keeps a failed
  // comparison readable.
  std::string Url(uint32 id, const char* country = nullptr) {
    TServiceUrl u = list->GetServiceUrl(id, false, country);
    return u ? *u : "(none)";
  }

  Owner owner;
  std::unique_ptr<OnlineServer> server;
  std::unique_ptr<HTTPConnectionPool> pool;
  std::unique_ptr<ServicesListService> list;
};

TEST_F(ServicesListTest, RecordsMakeTheAddressLists) {
  // The arguments of Record are the service id, the general addresses, the addresses for certain
  // countries and those countries' codes, with tabs between several values. Service 6 comes in two
  // records to show that their addresses are joined.
  const std::string reply = Record(2, "http://a.test/\thttp://b.test//") + Record(6, "http://s1.test") +
                            Record(6, "\t\thttp://s2.test") +
                            Record(7, "http://r.test", "http://r-de.test/", "DEU\tAUT");
  EXPECT_EQ(0, Feed(reply));
  EXPECT_TRUE(list->IsLoaded());
  EXPECT_EQ(2, list->GetServiceUrlCount(2, nullptr));
  EXPECT_TRUE(list->IsServiceUrlInCountry(2, "http://a.test", nullptr)) << "the trailing slash is gone";
  // The lookup just before made a.test the current address, so this result does not depend on
  // which of the two would be picked first. The next pair shows the same for b.test.
  EXPECT_EQ("http://a.test", Url(2));
  EXPECT_TRUE(list->IsServiceUrlInCountry(2, "HTTP://B.TEST", nullptr)) << "both slashes are gone, case ignored";
  EXPECT_EQ("http://b.test", Url(2)) << "a found address becomes the current one";
  EXPECT_EQ(2, list->GetServiceUrlCount(6, nullptr)) << "two records of one service, empty pieces skipped";
  EXPECT_EQ("http://r-de.test", Url(7, "DEU"));
  EXPECT_EQ("http://r-de.test", Url(7, "AUT"));
  EXPECT_EQ("http://r.test", Url(7, "FRA"));
  EXPECT_EQ("http://r.test", Url(7));
  EXPECT_EQ(1, list->GetServiceUrlCount(7, "DEU"));
  // An address lookup for FRA falls back to the general list, as seen above, but the count looks
  // at the country's own list and finds none.
  EXPECT_EQ(0, list->GetServiceUrlCount(7, "FRA")) << "no fallback for the count";
  EXPECT_EQ(0, list->GetServiceUrlCount(5, nullptr));
  EXPECT_EQ("(none)", Url(5));
  EXPECT_EQ(1, log->Count("### HTTP Service 6: http://s2.test"));
  EXPECT_EQ(1, log->Count("### HTTP exc service 7: http://r-de.test"));

  EXPECT_EQ("https://h", ServicesListService::Secure("http://h"));
  EXPECT_EQ("https://h", ServicesListService::Secure("https://h"));
  EXPECT_EQ("https://h", ServicesListService::Secure("h"));
  EXPECT_EQ("https://r.test", *list->GetSecureServiceUrl(7, false, nullptr));
  // The first letter lands in the lowest byte: 'e' is 0x65, 'n' is 0x6E and 'g' is 0x67, which
  // gives 0x00676E65. A code of two letters packs to 0, as checked below.
  EXPECT_EQ(0x00676E65u, ServicesListService::PackCountry("eng"));
  EXPECT_EQ(0, std::string(ServicesListService::GetDefaultEndpoint()).compare(0, 8, "https://"))
      << "the directory's reply decides where every request goes: it comes over https";
  EXPECT_EQ(ServicesListService::GetDefaultEndpoint(), ServicesListService(&owner, nullptr).GetEndpoint());
  EXPECT_EQ(0u, ServicesListService::PackCountry("en"));
}

TEST_F(ServicesListTest, BrokenRepliesStoreNothingAndAreFetchedAgain) {
  struct Case {
    const char* name;
    std::string reply;
    int dataResult;
    int completion;
  };
  const std::string whole = Record(1, "http://m.test");
  // The cases fail at different points. The reply without its last byte and the empty one pass
  // DataReceived and are turned down at completion; wire type 7 is refused by DataReceived with
  // -21; the last is a complete reply whose transfer ends with -24, so good data alone does not
  // make the list loaded.
  for (const Case& c : {Case{"no end marker", whole.substr(0, whole.size() - 1), 0, 0},
                        Case{"empty body", "", 0, 0},
                        Case{"wire type 7", "\x03\x07", -21, 0},
                        Case{"a failed transfer", whole, 0, -24}}) {
    // A fresh list for each case keeps one case's state from deciding the next one's result.
    list.reset();
    EXPECT_EQ(c.dataResult, Feed(c.reply, c.completion)) << c.name;
    EXPECT_FALSE(list->IsLoaded()) << c.name;
    EXPECT_EQ("(none)", Url(1)) << c.name;
  }
  // The owner was told nothing in any of the four cases: neither an online state nor a network
  // kind.
  EXPECT_TRUE(owner.online.empty());
  EXPECT_TRUE(owner.kinds.empty());
}

TEST_F(ServicesListTest, PicksAreKeptUntilTheAddressFails) {
  Feed(Record(1, "http://one.test") + Record(8, "http://a.test\thttp://b.test\thttp://c.test"));
  for (int i = 0; i < 5; ++i) EXPECT_EQ("http://one.test", Url(1));
  // Which of the three addresses is picked first is not assumed; the rest of the test works from
  // whatever came back.
  const std::string first = Url(8);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(first, Url(8)) << "kept until it fails";
  // This has to be an address that is listed but not current: if a.test was picked it is b.test,
  // and if b.test or c.test was picked it is a.test.
  const std::string other = first == "http://a.test" ? "http://b.test" : "http://a.test";
  list->ReportUrlFailure(8, other.c_str(), 0);
  EXPECT_EQ(3, list->GetServiceUrlCount(8, nullptr)) << "not the current address: nothing removed";
  // The reported address carries a path, yet it still matches the current one, because the host
  // decides.
  list->ReportUrlFailure(8, (first + "/some/path").c_str(), 0);
  EXPECT_EQ(2, list->GetServiceUrlCount(8, nullptr)) << "the same host";
  const std::string second = Url(8);
  EXPECT_NE(first, second);

  // The last argument asks to keep a service's last address. With true the call is refused and the
  // count stays 1; with false the same call empties the list.
  EXPECT_FALSE(list->DropServiceUrl("http://one.test", 1, nullptr, true)) << "the last address is kept";
  EXPECT_EQ(1, list->GetServiceUrlCount(1, nullptr));
  EXPECT_TRUE(list->DropServiceUrl("http://one.test", 1, nullptr, false));
  EXPECT_EQ(0, list->GetServiceUrlCount(1, nullptr));
  EXPECT_TRUE(list->IsLoaded());
  // The clock is moved by 9999 ms and then by 1 ms, so the check pins the limit at exactly 10000
  // ms after the drop.
  TickAfter(9999);
  EXPECT_TRUE(list->IsLoaded());
  TickAfter(1);
  EXPECT_FALSE(list->IsLoaded()) << "a service without addresses reloads the list 10 s later";
}

// A map's service addresses are those of its countries' lists (the general
// list for a map that names none); a server that is unavailable gives way
// to the next address, unless it is the last and an alternative was asked.
TEST_F(ServicesListTest, AMapsAddressesAreThoseOfItsCountriesAndAnUnavailableOneGivesWay) {
  const int32 andorra = 5;
  // The test names the country both by its table row, for ReportUnavailable, and by its code, for
  // the lists. If row 5 were another country, the two would speak of different lists, so the test
  // stops here.
  ASSERT_STREQ("AND", CountryRow(andorra)->iso3);
  owner.mapCountries[20] = {"AND"};
  // (a country without a list of its own is served by the general one)
  owner.mapCountries[22] = {"FRA", "AND"};
  // The general list holds g.test and Andorra's own list holds and1.test and and2.test. Map 21 is
  // not entered with the owner, so it is served by the general list; map 22 gets g.test through
  // FRA and the other two through AND.
  Feed(Record(5, "http://g.test", "http://and1.test\thttp://and2.test", "AND"));
  struct Case {
    // A null address asks whether the service has an address at all for the map.
    const char* address;
    int64 map;
    bool listed;
  } cases[] = {{"http://and2.test", 20, true}, {"http://g.test", 20, false}, {"http://g.test", 21, true},
               {"http://and1.test", 21, false}, {nullptr, 20, true}, {nullptr, 21, true},
               {"http://g.test", 22, true}, {"http://and1.test", 22, true}};
  for (const Case& c : cases)
    EXPECT_EQ(c.listed, list->HasServiceUrl(5, c.address, c.map)) << (c.address ? c.address : "any") << " " << c.map;
  EXPECT_FALSE(list->HasServiceUrl(9, nullptr, 20)) << "a service without addresses";
  // This lookup is needed for its effect: it makes and2.test current in Andorra's list, whatever
  // the loop above left there, before that address is reported unavailable.
  EXPECT_TRUE(list->HasServiceUrl(5, "http://and2.test", 20));
  EXPECT_EQ("http://and2.test", Url(5, "AND")) << "a listed address becomes its list's current one";

  EXPECT_TRUE(list->ReportUnavailable("http://and2.test", 5, andorra, true));
  EXPECT_EQ(1, list->GetServiceUrlCount(5, "AND"));
  EXPECT_EQ("http://and1.test", Url(5, "AND"));
  EXPECT_FALSE(list->ReportUnavailable("http://and1.test", 5, andorra, true)) << "no alternative is left";
  EXPECT_EQ(1, list->GetServiceUrlCount(5, "AND"));
  // No alternative is asked for here, so even the last address of the general list is removed.
  // Andorra's list is separate and keeps and1.test.
  EXPECT_TRUE(list->ReportUnavailable("http://g.test", 5, -1, false)) << "no country: the general list";
  EXPECT_EQ(0, list->GetServiceUrlCount(5, nullptr));
  EXPECT_EQ("http://and1.test", Url(5, "AND"));
}

TEST_F(ServicesListTest, PoolFailuresDropTheAddressOfTheirService) {
  Feed(Record(7, "http://r1.test", "http://r-and.test\thttp://r-and2.test", "AND"));
  const std::string current = *list->GetServiceUrl(7, false, "AND");
  EXPECT_EQ("http://r1.test", Url(7));
  // The pool reports a bare host, a result, an owner id and a request id. The owner id carries the
  // service in its upper 16 bits: 7 shifted left by 16 is 0x70000.
  list->OnPoolTransferCompleted("r1.test", -24, ServicesListService::kOwnerId, 0);
  list->OnPoolTransferCompleted("r1.test", -3, 0x70000, 0);
  EXPECT_EQ(1, list->GetServiceUrlCount(7, nullptr)) << "the list's own owner id and other results are ignored";
  const uint32 and_ = ServicesListService::PackCountry("AND");
  list->OnPoolTransferCompleted(current.substr(7).c_str(), -29, 0x70000, and_);
  EXPECT_EQ(1, list->GetServiceUrlCount(7, "AND")) << "the request id names the country";
  list->OnPoolTransferCompleted("r1.test", -23, 0x70000, 12345);
  EXPECT_EQ(0, list->GetServiceUrlCount(7, nullptr)) << "a route id selects the default list";
}

TEST_F(ServicesListTest, FetchedFromTheDirectoryOverThePool) {
  server.reset(new OnlineServer());
  pool.reset(new HTTPConnectionPool(5));
  pool->SetLimits(5, 3, 20);
  list.reset(new ServicesListService(&owner, pool.get(), server->Base().c_str()));
  const std::string reply = Record(7, server->Base() + "/") + Record(1, "http://m1.test\thttp://m2.test");
  // The replies are scripted in order: the first request gets the 404, the second the list. The
  // first record ends in a slash that the service strips, so the address read later equals the
  // server's base.
  ASSERT_TRUE(server->Script("/services_list", "[" + OnlineServer::Reply(404) + ", " +
                                                   OnlineServer::Reply(200, reply) + "]"));
  owner.connected = false;
  list->Connect();
  EXPECT_EQ(0, server->WaitRequests(1, 200)) << "not while disconnected";
  owner.connected = true;
  list->SetNetworkType(0);
  list->Connect();
  ASSERT_EQ(1, server->WaitRequests(1));
  // The transfer runs in real time on another thread, so the loop polls for up to about 10 s. The
  // fake clock stands still meanwhile, and the 10 s until the next request are counted by the
  // ticks below.
  for (int i = 0; i < 10000 && list->IsRequestRunning(); ++i) usleep(1000);
  EXPECT_FALSE(list->IsLoaded()) << "a 404";
  EXPECT_EQ(1, log->Count("### Request services list"));
  TickAfter(9999);
  EXPECT_EQ(1, server->WaitRequests(2, 100));
  TickAfter(1);
  ASSERT_EQ(2, server->WaitRequests(2)) << "asked again 10 s later";
  // Both conditions are awaited, as the list may be loaded a moment before the request counts as
  // ended.
  for (int i = 0; i < 10000 && !(list->IsLoaded() && !list->IsRequestRunning()); ++i) usleep(1000);
  ASSERT_TRUE(list->IsLoaded());
  for (const auto& r : server->Requests()) EXPECT_EQ("GET /services_list", r.method + " " + r.path);
  EXPECT_EQ(server->Base(), Url(7));
  EXPECT_EQ(std::vector<int32>{1}, owner.kinds) << "Wi-Fi";
  EXPECT_GE(owner.transfers.started.load(), 2);
  // Being loaded is not yet reported to the owner; that takes one more tick. Going offline further
  // down reaches the owner within the call itself.
  EXPECT_TRUE(owner.online.empty());
  TickAfter(1);
  EXPECT_EQ(std::vector<bool>{true}, owner.online) << "online one tick later";
  EXPECT_EQ(1, log->Count("Go online"));
  owner.offboard = false;
  list->SetOffboardConnection();
  EXPECT_EQ((std::vector<bool>{true, false}), owner.online);
  EXPECT_EQ(1, log->Count("Go offline"));
}

// Lookups on several threads while replies arrive and failures are
// reported.
TEST_F(ServicesListTest, LookupsFromThreadsWhileRepliesArrive) {
  Feed(Record(8, "http://a.test\thttp://b.test\thttp://c.test"));
  std::atomic<bool> stop{false};
  std::atomic<int> found{0}, rounds{0};
  // The threads use the list and the counters by reference and must be joined before the test
  // returns. A fatal assertion before the join would leave joinable threads, whose destructors end
  // the process.
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      while (!stop.load()) {
        // The result is counted when it is there, not required, because a failure reported by the
        // main thread may be changing the list at that moment.
        if (list->GetServiceUrl(8, false, nullptr)) ++found;
        list->GetServiceUrlCount(8, "DEU");
        list->IsServiceUrlInCountry(8, "http://b.test", nullptr);
        ++rounds;
      }
    });
  const std::string reply = Record(8, "http://a.test\thttp://b.test\thttp://c.test");
  for (int i = 0; i < 200; ++i) {
    list->HeaderRecieved(HttpEngineHeader());
    list->DataReceived(reply.data(), uint32(reply.size()));
    list->HttRequestCompleted(0);
    // Owner id 0x80000 means service 8, so a.test is dropped whenever it is current, and the next
    // round's reply brings it back.
    list->OnPoolTransferCompleted("a.test", -24, 0x80000, 0);
  }
  // (On a loaded machine the readers may not have run yet: each gets a few
  // rounds over the last reply.)
  const int before = rounds.load();
  while (rounds.load() < before + 16) std::this_thread::yield();
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_GT(found.load(), 0);
}

}  // namespace
