// Online route calculation: the route record on the wire, the reply streamed
// into the navigation service, retries and the failure codes it hears.
#include <gtest/gtest.h>

#include <cstdio>

#include "Engine/Utils/HTTPOffboardCalculateRoute.h"
#include "Platform/TQ7Time.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "online_fixture.h"
#include "support/run_command.h"
#include "support/offboard_route_parts.h"

namespace {

using namespace online_test;

using Preferences = wayline_test::FixedRoutePreferences;

using RouteState = wayline_test::RouteStateBytes;

// Reads the device id at the time of the call, so a test that sets the id must do so before
// comparing field 20 with this.
uint32 IdentifierHash() { return StringHash(tq7PSystem::Get()->GetDeviceId()); }

// The route record with every optional part filled.
struct FullRoute {
  // The parameters keep the addresses of prefs and state, members of this same object. A copied
  // FullRoute would still point into its source, so tests use it in place or through a unique_ptr.
  FullRoute() : state(std::string("\x01\x02\x03", 3)) {
    p.preferences = &prefs;
    // The negative x is deliberate: as the high half of a 64-bit value it forces the longest
    // varint, which the wire test checks.
    p.waypoints.push_back({-1, 5});
    p.waypoints.push_back({200000, 4300000});
    p.currentPosition = {100, 200};
    p.interfaceLanguage = "eng-GB";
    p.textLanguage = "fra";
    p.mode = TRouteParams::kModeFromPosition;
    p.mapId = 77;
    p.mapFileNumber = 0xFFFFFFFFu;
    p.routeInstanceId = 9;
    p.route = &state;
    // Static because the parameters are given a pointer and a length, and the bytes must outlive
    // this constructor.
    static const uint8 traffic[] = {1, 2, 3, 4};
    p.trafficData = traffic;
    p.trafficDataLength = 4;
    p.trafficText = "jam";
    // Eight different values, so a swapped pair shows: A becomes 10 to 13 and B 20 to 23, sent two
    // to a field in 14, 15, 24 and 25.
    for (int i = 0; i < 4; ++i) p.trafficA[i] = 10 + i, p.trafficB[i] = 20 + i;
    p.remainingValue = 1000;
    p.trafficValue = 2000;
    p.listenerValue = 3;
    p.routeValue = 42;
    p.routeValue64 = 1ull << 40;
    p.linkValueA = 7;
    p.linkValueB = -2;
    p.linkKind = 2;
    p.roadblocks.Write("\x11\x22\x33\x44\x55\x66\x77\x88", 8);
  }
  Preferences prefs;
  RouteState state;
  TRouteParams p;
};

// Writes each tag back as its varint in hex, in wire order, so one string comparison checks
// presence, order and wire type together. Field 24 as a varint is 24 x 8 + 0 = 192, hence "C0 01";
// field 28 as bytes is 28 x 8 + 2 = 226, hence "E2 01".
std::string Tags(const std::vector<Field>& fields) {
  std::string s;
  char buf[8];
  for (const Field& f : fields) {
    uint32 t = f.tag;
    do {
      snprintf(buf, sizeof buf, "%02X", (t & 0x7F) | (t > 0x7F ? 0x80 : 0));
      s += s.empty() ? "" : " ";
      s += buf;
      t >>= 7;
    } while (t);
  }
  return s;
}

// Gives the first field with this number, whatever its wire type, or null. The pointer goes into
// the caller's vector, which must stay alive and unchanged while it is used.
const Field* Find(const std::vector<Field>& fields, uint32 number) {
  for (const Field& f : fields)
    if (f.tag >> 3 == number) return &f;
  return nullptr;
}

typedef testing_platform::PlatformTest RouteRequest;

TEST_F(RouteRequest, FieldsGoOnTheWireInTheServicesOrder) {
  tq7PWString id("a1b2c3");
  // Must precede the encoding, because field 20 carries the hash of this id. The platform hands it
  // back in upper case, padded with zeros to 16 digits.
  tq7PSystem::Get()->SetDeviceId(id.GetString(), id.GetLength());
  ASSERT_STREQ("0000000000A1B2C3", tq7PSystem::Get()->GetDeviceId());
  FullRoute full;
  TRouteParams bare, emptyState;
  // Two sparse routes: bare leaves the mode at its default, while emptyState asks for a
  // recalculation but has no route state to send.
  bare.mapId = emptyState.mapId = 77;
  bare.routeInstanceId = emptyState.routeInstanceId = 9;
  emptyState.mode = TRouteParams::kModeRecalculate;
  // The expected order is not numerical: 24 and 25 follow 15, and 26 and 27 come between 19 and
  // 20. Sorting the fields by number would break these strings.
  struct Case {
    const char* name;
    const TRouteParams* params;
    const char* tags;
  } cases[] = {
      {"everything", &full.p,
       "08 10 18 20 28 30 3A 48 52 5A 62 68 70 78 C0 01 C8 01 82 01 8A 01 90 01 98 01 D0 01 D8 01 A0 01 A8 01 "
       "B0 01 B8 01 E2 01"},
      {"mode 0, nothing optional", &bare, "08 10 18 20 28 48 68 70 78 C0 01 C8 01 90 01 A0 01"},
      {"recalculation without a snapshot", &emptyState, "08 10 18 20 28 30 48 62 68 70 78 C0 01 C8 01 90 01 A0 01"},
  };
  // Taken before encoding; field 9 holds the seconds at encoding time, so the comparison below
  // allows a difference of 5.
  tq7PTime now;
  now.SetNowLocal();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tq7PStreamPtr body = HTTPOffboardCalculateRoute::Encode(*c.params);
    ASSERT_TRUE(body);
    std::vector<Field> f = Fields(Body(body));
    EXPECT_EQ(c.tags, Tags(f));
    EXPECT_EQ(77u, Find(f, 1)->value);
    EXPECT_EQ(0xFFFFFFFFu, Find(f, 2)->value);
    EXPECT_EQ(IdentifierHash(), Find(f, 20)->value);
    EXPECT_NEAR(double(uint32(now.GetSeconds())), double(Find(f, 9)->value), 5.0);
    // The snapshot field is still sent for a recalculation, with length zero, rather than being
    // left out.
    if (c.params == &emptyState) {
      EXPECT_EQ("", Find(f, 12)->bytes);
    }
  }
  std::vector<Field> f = Fields(Body(HTTPOffboardCalculateRoute::Encode(full.p)));
  EXPECT_EQ(11u, Find(f, 3)->value);
  EXPECT_EQ(0x5A5u, Find(f, 4)->value);
  EXPECT_EQ(1u, Find(f, 5)->value);
  // Positions travel as one 64-bit value, the first coordinate in the high half and the second in
  // the low half.
  EXPECT_EQ(uint64(100) << 32 | 200, Find(f, 6)->value);
  // A negative x fills the top bits: a 10-byte varint.
  std::string packed = Find(f, 7)->bytes;
  // ReadVarint moves this offset forward. Ending at packed.size() after two reads shows that the
  // field holds exactly two waypoints and nothing else.
  size_t i = 0;
  uint64 v;
  int length = 0;
  ASSERT_TRUE(ReadVarint(packed, i, v, &length));
  // -1 becomes FFFFFFFF in the high half and 5 stays in the low half. With bit 63 set, the value
  // needs ten groups of 7 bits.
  EXPECT_EQ(0xFFFFFFFF00000005ull, v);
  EXPECT_EQ(10, length);
  ASSERT_TRUE(ReadVarint(packed, i, v));
  EXPECT_EQ(uint64(200000) << 32 | 4300000, v);
  EXPECT_EQ(packed.size(), i);
  EXPECT_EQ("eng-GB", Find(f, 10)->bytes);
  EXPECT_EQ("fra", Find(f, 11)->bytes);
  EXPECT_EQ(std::string("\x01\x02\x03", 3), Find(f, 12)->bytes);
  EXPECT_EQ(42u, Find(f, 13)->value);
  EXPECT_EQ(uint64(10) << 32 | 11, Find(f, 14)->value);
  EXPECT_EQ(uint64(12) << 32 | 13, Find(f, 15)->value);
  EXPECT_EQ(uint64(20) << 32 | 21, Find(f, 24)->value);
  EXPECT_EQ(uint64(22) << 32 | 23, Find(f, 25)->value);
  EXPECT_EQ(std::string("\x01\x02\x03\x04", 4), Find(f, 16)->bytes);
  EXPECT_EQ("jam", Find(f, 17)->bytes);
  // A value above 32 bits, so cutting it to uint32 anywhere on the way would give 0.
  EXPECT_EQ(1ull << 40, Find(f, 18)->value);
  EXPECT_EQ(1000u, Find(f, 19)->value);
  EXPECT_EQ(2000u, Find(f, 26)->value);
  EXPECT_EQ(3u, Find(f, 27)->value);
  EXPECT_EQ(7u, Find(f, 21)->value);
  EXPECT_EQ(0xFFFFFFFEu, Find(f, 22)->value);  // as uint32
  EXPECT_EQ(2u, Find(f, 23)->value);
  EXPECT_EQ(std::string("\x11\x22\x33\x44\x55\x66\x77\x88", 8), Find(f, 28)->bytes);
  // Number 8 stays absent even when every optional part is filled.
  EXPECT_EQ(nullptr, Find(f, 8));
}

// An independent reader agrees: protoc reads the body without its frame.
TEST_F(RouteRequest, ProtocReadsTheBody) {
  if (std::system("command -v protoc >/dev/null 2>&1") != 0) GTEST_SKIP() << "protoc is not installed";
  std::string body;
  {
    FullRoute full;
    body = Body(HTTPOffboardCalculateRoute::Encode(full.p));
  }
  char path[] = "/tmp/routebodyXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Drops the leading 03 and trailing 04. They are group tags with field number 0, which protobuf
  // does not allow, so protoc would refuse the framed body.
  std::string inner = body.substr(1, body.size() - 2);
  ASSERT_EQ(ssize_t(inner.size()), write(fd, inner.data(), inner.size()));
  close(fd);
  // RunCommand hands back output, so a failing protoc is made visible as a word in the text.
  std::string text = wayline_test::RunCommand(std::string("protoc --decode_raw < ") + path + " || echo failed");
  unlink(path);
  EXPECT_EQ(std::string::npos, text.find("failed"));
  for (const char* line : {"1: 77\n", "2: 4294967295\n", "3: 11\n", "13: 42\n", "17: \"jam\"\n", "23: 2\n"})
    EXPECT_NE(std::string::npos, text.find(line)) << line << text;
}

class RouteTest : public OnlineTest {
 protected:
  // Map 77 is marked openable so that a route goes out at once, without Connect or a map
  // initialisation. RouteAfterInitTest takes this mark away again.
  void SetUp() override {
    OnlineTest::SetUp();
    MakeOffboard();
    host.openable[77] = true;
    full.reset(new FullRoute());
  }
  void TearDown() override {
    // The connection goes before the parameters whose address CalculateRoute was given, so no
    // request can outlive them. The base class's own reset then finds it already empty.
    offboard.reset();
    full.reset();
    OnlineTest::TearDown();
  }
  // Returns a copy made under the host's mutex, so callers compare it without holding the lock.
  std::vector<std::pair<uint32, int32>> Failures() {
    std::lock_guard<std::mutex> g(host.m);
    return host.routeFailures;
  }
  size_t Sent() {
    std::lock_guard<std::mutex> g(host.m);
    return host.routesSent.size();
  }
  // True once the navigation service has heard either a failure or an end. The lock is taken for
  // each check and released before the next tick, so the host can record in between. Records of an
  // earlier route must be cleared first, or this returns at once.
  bool Ended() {
    return TickUntil([this] {
      std::lock_guard<std::mutex> g(host.m);
      return !host.routeFailures.empty() || !host.routeEnds.empty();
    });
  }
  // The route is cancelled while the reply of path is held: code 5.
  void CancelWhileHeld(const std::string& path, const std::string& replies) {
    ASSERT_TRUE(server->Script(path, replies));
    ASSERT_EQ(0, offboard->CalculateRoute(&full->p, nullptr));
    // Waits until the server holds the request, so the cancellation meets a reply in flight and
    // not a request still queued.
    ASSERT_EQ(1, server->WaitHeld(1));
    offboard->CancelCalculateRoute(8);  // another route instance
    TickFor(20);
    EXPECT_TRUE(Failures().empty());
    EXPECT_EQ(1, server->WaitHeld(1));
    // Cancelled before the release; the other way round, the reply could finish first and the
    // route would end normally.
    offboard->CancelCalculateRoute(9);
    server->Release(true);
    ASSERT_TRUE(Ended());
    EXPECT_EQ((std::vector<std::pair<uint32, int32>>{{9, 5}}), Failures());
  }
  std::unique_ptr<FullRoute> full;
};

TEST_F(RouteTest, TheReplyIsStreamedIntoTheNavigationService) {
  // 3003 bytes scripted with a split of 100, so the reply should reach the service in several
  // blocks. The test asks for more than one and no exact count, since the network may join pieces.
  std::string reply = std::string(3000, 'r') + "end";
  ASSERT_TRUE(server->Script("/route_terra6", "[" + OnlineServer::Reply(200, reply, "\"split\": 100") + "]"));
  EXPECT_EQ(0, offboard->CalculateRoute(&full->p, &host.statistics));
  ASSERT_TRUE(Ended());
  EXPECT_EQ(reply, host.routeReply);
  EXPECT_GT(host.routeBlocks, 1);
  EXPECT_EQ(std::vector<uint32>{9}, host.routeEnds);
  EXPECT_EQ((std::vector<std::pair<uint32, uint32>>{{9, 77}}), host.routesSent);
  EXPECT_TRUE(Failures().empty());
  std::vector<ServerRequest> r = server->Requests();
  // A single request: with the map openable, neither a map list nor a map initialisation is asked
  // for.
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ("/route_terra6", r[0].path);
  EXPECT_EQ("08 10 18 20 28 30 3A 48 52 5A 62 68 70 78 C0 01 C8 01 82 01 8A 01 90 01 98 01 D0 01 D8 01 A0 01 A8 "
            "01 B0 01 B8 01 E2 01",
            Tags(Fields(r[0].body)));
  EXPECT_EQ(1u, host.statistics.counters[1].load());
}

// Each outcome reaches the navigation service as one code, 1 ms later on
// the timer thread; connection failures are retried a limited number of
// times, with the address read anew each time.
TEST_F(RouteTest, FailuresArriveAsRoutingCodes) {
  std::string refused = "http://127.0.0.1:" + std::to_string(RefusedPort());
  struct Case {
    const char* name;
    std::string reply;
    // "S" stands for the server's address and "" for none. The first entry is read by
    // CalculateRoute itself, and each attempt then reads the next, with the last one repeating. So
    // {"S", refused, "S"} fails once and succeeds on its second attempt.
    std::deque<std::string> addresses;  // empty: the server only
    // Bounds the attempts: with every connection refused, 1 address still gives two attempts, 3
    // give three, and 9 also give three.
    uint32 addressCount;
    bool rejectBlocks;
    // 0 marks a route that succeeds: an end is expected and no failure.
    int32 code;
    size_t sent;
  } cases[] = {
      {"conflict", OnlineServer::Reply(409, "no"), {}, 1, false, 18, 1},
      {"server error", OnlineServer::Reply(500, "no"), {}, 1, false, 8, 1},
      {"block rejected", OnlineServer::Reply(200, "route"), {}, 1, true, 16, 1},
      {"unavailable", OnlineServer::Reply(503, "busy"), {}, 1, false, 8, 1},
      {"refused, then no address", "", {"S", refused, ""}, 2, false, 16, 1},
      {"refused, then the server", OnlineServer::Reply(200, "route"), {"S", refused, "S"}, 2, false, 0, 2},
      {"refused every time: two attempts", "", {"S", refused}, 1, false, 16, 2},
      {"refused every time: three attempts", "", {"S", refused}, 3, false, 16, 3},
      {"refused every time: at most three", "", {"S", refused}, 9, false, 16, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard<std::mutex> g(host.m);
      // All cases share one connection and route instance 9, so the last case's records must go
      // before Ended() is asked again.
      host.routeFailures.clear();
      host.routesSent.clear();
      host.routeEnds.clear();
      host.addresses[7].clear();
      for (const std::string& a : c.addresses) host.addresses[7].push_back(a == "S" ? server->Base() : a);
      if (c.addresses.empty()) host.addresses[7] = {server->Base()};
      host.addressCount[7] = c.addressCount;
      host.acceptBlocks = !c.rejectBlocks;
    }
    // Cases without a reply never reach the server, so nothing is scripted that a later case might
    // pick up.
    if (!c.reply.empty()) {
      ASSERT_TRUE(server->Script("/route_terra6", "[" + c.reply + "]"));
    }
    ASSERT_EQ(0, offboard->CalculateRoute(&full->p, nullptr));
    ASSERT_TRUE(Ended());
    TickFor(30);  // nothing more comes
    EXPECT_EQ(c.sent, Sent());
    if (c.code) {
      EXPECT_EQ((std::vector<std::pair<uint32, int32>>{{9, c.code}}), Failures());
      EXPECT_TRUE(host.routeEnds.empty());
    } else {
      EXPECT_TRUE(Failures().empty());
      EXPECT_EQ(std::vector<uint32>{9}, host.routeEnds);
    }
  }
  // Counted over all nine cases: the message appears once although code 8 comes up twice, for 500
  // and for 503.
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "Routing service unavailable"));
}

TEST_F(RouteTest, AnEndTheServiceRejectsIsOnlyLogged) {
  ASSERT_TRUE(server->Script("/route_terra6", "[" + OnlineServer::Reply(200, "route") + "]"));
  // The blocks are accepted and only the closing call is turned down. The host still records that
  // end, which is what lets Ended() return.
  host.acceptEnd = false;
  ASSERT_EQ(0, offboard->CalculateRoute(&full->p, nullptr));
  ASSERT_TRUE(Ended());
  TickFor(20);
  EXPECT_TRUE(Failures().empty());
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "Failed to process route command"));
}

// A retry the pool refuses ends the request with "cancelled"; so does
// cancelling the request, also while it waits for its map.
TEST_F(RouteTest, CancelledAndRefusedRequestsReportCancelled) {
  // The retry after a refused connection is refused by the pool.
  host.addresses[7] = {server->Base(), "http://127.0.0.1:" + std::to_string(RefusedPort()), server->Base()};
  // Three attempts would be allowed, so it is the pool's refusal that stops the request, not the
  // retry limit.
  host.addressCount[7] = 3;
  int lookups = 0;
  host.onLookup = [&](uint32 service) {
    // The third lookup belongs to the retry, after those of CalculateRoute and the first attempt.
    // Unregistering the owner inside it makes the pool refuse the send that follows.
    if (service == 7 && ++lookups == 3) pool->UnregisterOwner(0x70000);
  };
  ASSERT_EQ(0, offboard->CalculateRoute(&full->p, nullptr));
  ASSERT_TRUE(Ended());
  EXPECT_EQ(3, lookups);
  EXPECT_EQ((std::vector<std::pair<uint32, int32>>{{9, 5}}), Failures());
  // Without this the pool would also refuse the route that CancelWhileHeld starts on the same
  // connection.
  pool->RegisterOwner(0x70000);
  host.onLookup = nullptr;
  host.addresses[7] = {server->Base()};

  host.routeFailures.clear();
  CancelWhileHeld("/route_terra6", "[{\"status\": 200, \"hold\": true}]");
}

// Without a map manager for its map the request waits for the map's
// initialisation and goes out from its completion.
class RouteAfterInitTest : public RouteTest {
 protected:
  // Goes online as GoOnline does, but with the connection RouteTest has already made. The map list
  // is scripted before Connect asks for it, and Clear drops that request so the tests count from
  // zero.
  void SetUp() override {
    RouteTest::SetUp();
    host.openable.clear();
    MakeStorage();
    ASSERT_TRUE(server->Script("/listmap_terra6", "[" + OnlineServer::Reply(200, "list") + "]"));
    ASSERT_TRUE(offboard->Connect());
    ASSERT_TRUE(Connected());
    server->Clear();
  }
};

TEST_F(RouteAfterInitTest, TheRequestWaitsForTheMap) {
  ASSERT_TRUE(server->Script("/initmap_terra6", "[" + OnlineServer::Reply(200, "map file") + "]"));
  ASSERT_TRUE(server->Script("/route_terra6", "[" + OnlineServer::Reply(200, "route") + "]"));
  ASSERT_EQ(0, offboard->CalculateRoute(&full->p, nullptr));
  // CalculateRoute has returned 0, meaning accepted, yet no route has been sent: it waits for the
  // map.
  EXPECT_EQ(0u, Sent());
  ASSERT_TRUE(Ended());
  EXPECT_EQ(std::vector<uint32>{9}, host.routeEnds);
  EXPECT_EQ("route", host.routeReply);
  std::vector<ServerRequest> r = server->Requests();
  ASSERT_EQ(2u, r.size());
  EXPECT_EQ("/initmap_terra6", r[0].path);
  // Between the frame bytes, 08 4D is field 1 = 77, and 10 FF FF FF FF 0F is field 2 = 4294967295
  // as a five-byte varint. The same two numbers name the stored file below.
  EXPECT_EQ(std::string("\x03\x08\x4D\x10\xFF\xFF\xFF\xFF\x0F\x04", 10), r[0].body);
  EXPECT_EQ("/route_terra6", r[1].path);
  EXPECT_EQ("map file", ReadFile(folder + "77_4294967295.map"));
}

TEST_F(RouteAfterInitTest, AMapThatCannotBeInitialisedFailsTheRoute) {
  // Failed initialisation: code 16.
  ASSERT_TRUE(server->Script("/initmap_terra6", "[" + OnlineServer::Reply(500, "no") + "]"));
  // Accepted at first; the failed initialisation is reported later, through the navigation
  // service.
  ASSERT_EQ(0, offboard->CalculateRoute(&full->p, nullptr));
  ASSERT_TRUE(Ended());
  EXPECT_EQ((std::vector<std::pair<uint32, int32>>{{9, 16}}), Failures());
  // Not even started: refused at once.
  host.routeFailures.clear();
  // Without storage the initialisation cannot start, so the caller gets the error as the return
  // value and the navigation service hears nothing. One failure is thus not reported twice.
  host.storage = nullptr;
  EXPECT_EQ(HTTP_SEND_ERROR, offboard->CalculateRoute(&full->p, nullptr));
  TickFor(20);
  EXPECT_TRUE(Failures().empty());
  host.storage = storage.get();
  // Cancelled while it waits: the route is not sent.
  CancelWhileHeld("/initmap_terra6", "[" + OnlineServer::Reply(200, "map", "\"hold\": true") + "]");
  // Holds for all three parts of this test, as the list of sent routes is never cleared in it.
  EXPECT_EQ(0u, Sent());
  for (const ServerRequest& q : server->Requests()) EXPECT_NE("/route_terra6", q.path);
}

}  // namespace
