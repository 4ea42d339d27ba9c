// Online search: the search record on the wire for every search type, the
// reply streamed into the search object, retries, and the failures the
// search object hears.
#include <gtest/gtest.h>

#include <cstdio>

#include "Engine/Utils/HTTPOffboardSearch.h"
#include "Platform/TQ7Platform.h"
#include "online_fixture.h"
#include "support/capture_log.h"
#include "support/run_command.h"
#include "support/online_reply_search_obj.h"

namespace {

using namespace online_test;

uint32 IdentifierHash() { return StringHash(tq7PSystem::GetFixedIdentifier()); }

// The engine's log lines while it lives.
struct LogTap {
  // The destructor sets the hook to null and does not put an earlier one back, so taps must not
  // overlap. It does so before the log member is destroyed, so no line can reach a dead log.
  LogTap() { tq7Platform::Get()->GetLogger()->SetHook(&log); }
  ~LogTap() { tq7Platform::Get()->GetLogger()->SetHook(nullptr); }
  bool Contains(const std::string& s) { return log.Count(s) > 0; }
  wayline_test::CaptureLog log;
};

std::vector<uint32> Numbers(const std::vector<Field>& fields) {
  std::vector<uint32> out;
  // The low three bits of a protobuf tag are the wire type and the rest is the field number: tag
  // 0x12 is field 2 with wire type 2.
  for (const Field& f : fields) out.push_back(f.tag >> 3);
  return out;
}

// The result points into the given vector, so that vector must outlive it. Of a repeated field the
// first is returned, and a missing one gives null, which the callers here dereference unchecked:
// ask for fields the search type sends.
const Field* Find(const std::vector<Field>& fields, uint32 number) {
  for (const Field& f : fields)
    if (f.tag >> 3 == number) return &f;
  return nullptr;
}

// The fields of a nested message (no frame bytes).
std::vector<Field> Nested(const std::string& bytes) { return Fields("\x03" + bytes + "\x04"); }

using Owner = wayline_test::OnlineReplySearchObj;

TSearchInput Input(uint32 type, Owner* owner) {
  TSearchInput in;
  in.type = int32(type);
  in.owner = owner;
  in.mapId = 31;
  in.mapFileNumber = 4;
  // The first coordinate is negative so that the wire test can see how it is widened.
  in.position = vec2i(-150, 4300000);
  in.datasetLimit = 9;
  in.maxResults = 0x1234;
  in.options = 0x22;  // bits 1 and 5 are always set by the search objects
  return in;
}

TEST(SearchWireTest, EachSearchTypeSendsItsFields) {
  static uint8 categories[11] = {};
  // The categories 256 to 343 are 88 values and fill 11 bytes of 8 bits. 256 is bit 0 of byte 0,
  // hence the 0x01 expected below; 343 is 87 further on, bit 7 of byte 10, hence the 0x80. The
  // neighbours 255 and 344 must be refused, as they have no bit in the array.
  ASSERT_TRUE(TSearchInput::SetCategory(categories, 256));
  ASSERT_TRUE(TSearchInput::SetCategory(categories, 343));
  EXPECT_FALSE(TSearchInput::SetCategory(categories, 255));
  EXPECT_FALSE(TSearchInput::SetCategory(categories, 344));
  const std::vector<uint32> common = {17, 18, 19, 20, 21, 22, 23};
  struct Case {
    const char* name;
    uint32 type;
    std::vector<uint32> between;  // numbers after 1-5 and before 17
  } cases[] = {
      {"text search, empty text", 0, {6, 7}},
      {"text search", 1, {6, 7}},
      {"along a route", 2, {6, 7, 8, 8, 8, 9, 9}},
      {"type 5", 5, {10}},
      {"guided 6", 6, {6, 7, 11, 12, 13, 14, 15, 16}},
      {"guided 7", 7, {6, 7, 11, 12, 13, 14, 15, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For type 0 this sets 0x80, which leaves the low four bits at 0. The fields sent are still
    // those of type 0, while field 3 carries the whole value.
    TSearchInput in = Input(c.type | (c.type == 0 ? 8u << 4 : 0u), nullptr);
    if (c.type == 1) in.query = tq7PWString("Straße");
    in.poiCategories = categories;
    in.reverseOptions = 0x104;
    in.scenario = 16;
    const int parentWords[5] = {1, 2, 3, 4, 6};
    // Index 5 is passed over, so the steps become 100, -1, 102, 103 and 104 at the indexes 1, 2,
    // 3, 4 and 6. Field 13 below shows the -1 and field 16 the 104.
    for (int k = 0; k < 5; ++k) in.addressStep[parentWords[k]] = k == 1 ? -1 : 100 + k;
    // The first link has nothing to repeat and sends the fields 1 to 4. The second shares 50 and 3
    // with it and sends 1, 4 and 5; the third changes 50 to 51 but keeps the 3, so it sends 1, 2
    // and 4.
    in.routeLinks.push_back({1, 50, 3, 255, 7});
    in.routeLinks.push_back({2, 50, 3, 9, 8});    // same value and kind as before
    in.routeLinks.push_back({3, 51, 3, 255, 9});  // a new value
    TSearchGeometryRecord g;
    // The values are -1, 1, -200000, -300000 and so on, mixing signs because they travel zigzag
    // coded: n becomes 2n, and a negative n becomes -2n - 1. So -200000 is sent as 399999.
    for (int k = 0; k < 6; ++k) g.values[k] = k == 0 ? -1 : k == 1 ? 1 : -100000 * k;
    in.linkDetails.push_back(g);
    // A second, default record makes field 9 appear twice for type 2; Find still returns the one
    // filled above.
    in.linkDetails.push_back(TSearchGeometryRecord());
    if (c.type == 6) in.languageA = TLanguageCode("deu");
    std::vector<Field> f = Fields(Body(HTTPOffboardSearch::Encode(in)));
    std::vector<uint32> want = {1, 2, 3, 4, 5};
    want.insert(want.end(), c.between.begin(), c.between.end());
    want.insert(want.end(), common.begin(), common.end());
    // Comparing the whole list checks the order of the fields and that no extra one was sent,
    // which looking them up singly would not show.
    EXPECT_EQ(want, Numbers(f));
    EXPECT_EQ(31u, Find(f, 1)->value);
    EXPECT_EQ(4u, Find(f, 2)->value);
    EXPECT_EQ(c.type == 0 ? 0x80u : c.type, Find(f, 3)->value);
    // The negative coordinate is widened from 32 bits without its sign: -150 travels as
    // 4294967146, not as a 64-bit negative number.
    EXPECT_EQ(uint64(uint32(-150)), Find(f, 4)->value);
    EXPECT_EQ(9u, Find(f, 17)->value);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(categories), 11), Find(f, 18)->bytes);
    EXPECT_EQ('\x01', Find(f, 18)->bytes[0]);
    EXPECT_EQ('\x80', Find(f, 18)->bytes[10]);
    EXPECT_EQ(0x22u, Find(f, 19)->value);
    char deu[24] = {};
    TLanguageCode("deu").ToString(deu);
    EXPECT_EQ(c.type == 6 ? deu : "", Find(f, 20)->bytes);
    // Guards the comparison above against an empty result of ToString. For the other types the
    // field is empty, find gives npos, and both sides are false.
    EXPECT_EQ(c.type == 6, Find(f, 20)->bytes.find("deu") == 0);
    // Empty strings are still sent, so the fields 17 to 23 are the same for each type.
    EXPECT_EQ("", Find(f, 21)->bytes);
    EXPECT_EQ(0x1234u, Find(f, 22)->value);
    EXPECT_EQ(IdentifierHash(), Find(f, 23)->value);
    if (c.type <= 2) {
      // The literal is split before the last letter because "\x9Fe" would be read as one longer
      // hex escape.
      EXPECT_EQ(c.type == 1 ? "Stra\xC3\x9F" "e" : "", Find(f, 6)->bytes);
    }
    if (c.type == 5) {
      EXPECT_EQ(4u, Find(f, 10)->value);
    }
    if (c.type == 6) {
      EXPECT_EQ(16u, Find(f, 11)->value);
      EXPECT_EQ(0xFFFFFFFFu, Find(f, 13)->value);
      EXPECT_EQ(104u, Find(f, 16)->value);
    }
    // The link and geometry records are sent for type 2 alone; for another type Find would return
    // null for field 9.
    if (c.type != 2) continue;
    std::vector<std::vector<uint32>> linkFields;
    for (const Field& x : f)
      if (x.tag >> 3 == 8) linkFields.push_back(Numbers(Nested(x.bytes)));
    // The first record carries 2 and 3; repeats leave them out; 255 has no 5.
    EXPECT_EQ((std::vector<std::vector<uint32>>{{1, 2, 3, 4}, {1, 4, 5}, {1, 2, 4}}), linkFields);
    const Field* geometry = Find(f, 9);
    std::vector<Field> gv = Nested(geometry->bytes);
    ASSERT_EQ(6u, gv.size());
    EXPECT_EQ(1u, gv[0].value);  // -1
    EXPECT_EQ(2u, gv[1].value);  // 1
    EXPECT_EQ(399999u, gv[2].value);
  }
}

// An independent decoder reads one body of each search type.
TEST(SearchWireTest, ProtocReadsEveryBody) {
  for (uint32 type : {0u, 1u, 2u, 5u, 6u, 7u}) {
    SCOPED_TRACE(type);
    TSearchInput in = Input(type, nullptr);
    in.query = tq7PWString("Main");
    in.routeLinks.push_back({5, 6, 7, 8, 9});
    in.linkDetails.push_back(TSearchGeometryRecord());
    std::string body = Body(HTTPOffboardSearch::Encode(in));
    char path[] = "/tmp/searchbodyXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The body is enclosed in the bytes 0x03 and 0x04. protoc would take 0x03 for a tag with field
    // number 0, which is not valid, so both are dropped.
    std::string inner = body.substr(1, body.size() - 2);
    ASSERT_EQ(ssize_t(inner.size()), write(fd, inner.data(), inner.size()));
    close(fd);
    // The command's output is what the test gets to see, so a non-zero exit, or a shell that finds
    // no protoc, is turned into the word "failed".
    std::string text = wayline_test::RunCommand(std::string("protoc --decode_raw < ") + path + " || echo failed");
    unlink(path);
    EXPECT_EQ(std::string::npos, text.find("failed")) << text;
    // protoc prints numbers in decimal: 4660 is the 0x1234 given as maxResults.
    for (const char* line : {"1: 31\n", "2: 4\n", "5: 4300000\n", "17: 9\n", "22: 4660\n"})
      EXPECT_NE(std::string::npos, text.find(line)) << line << text;
    // Unlike the wire test above, the query is set for each type here, so field 6 must show it for
    // all but type 5.
    EXPECT_EQ(type != 5, text.find("6: \"Main\"") != std::string::npos) << text;
    EXPECT_EQ(type == 2, text.find("8 {") != std::string::npos) << text;
  }
}

class SearchTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    MakeOffboard();
    host.addresses[6] = {server->Base()};
  }
  std::string refused() { return "http://127.0.0.1:" + std::to_string(RefusedPort()); }
  bool Ended(Owner& o) {
    return TickUntil([&] { return o.Ends() > 0; });
  }
};

TEST_F(SearchTest, TheReplyStreamsIntoTheSearchObject) {
  std::string reply;
  // The reply is binary and contains zero bytes, so it arrives whole only if lengths are kept and
  // it is not handled as a C string.
  for (int i = 0; i < 3000; ++i) reply += char(i * 13);
  ASSERT_TRUE(server->Script("/search_terra6", "[" + OnlineServer::Reply(200, reply, "\"split\": 700") + "]"));
  Owner owner;
  TSearchInput in = Input(1, &owner);
  in.query = tq7PWString("x");
  // The connection state is not looked at.
  ASSERT_EQ(HTTPOffboard::kOffline, offboard->GetState());
  // 0 means that the search was accepted; its outcome comes later through the owner, while the
  // test ticks. The input and the owner therefore have to live until then.
  ASSERT_EQ(0, offboard->Search(&in, &host.statistics));
  ASSERT_TRUE(Ended(owner));
  EXPECT_EQ(reply, owner.reply);
  EXPECT_TRUE(owner.errors.empty());
  std::vector<ServerRequest> r = server->Requests();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ("POST", r[0].method);
  EXPECT_EQ(Body(HTTPOffboardSearch::Encode(in)), r[0].body);
  // The address was looked up for service 6 with the mapId of the input.
  EXPECT_EQ(6u, host.lookups.back().first);
  EXPECT_EQ(31, host.lookups.back().second);
}

TEST_F(SearchTest, FailuresReachTheSearchObject) {
  struct Case {
    const char* name;
    std::deque<std::string> addresses;  // "" none, "refused", "server"
    std::string reply;
    bool acceptBlocks;
    int32 code;      // 0: success
    size_t requests;  // reaching the server
  } cases[] = {
      {"conflict", {"server"}, OnlineServer::Reply(409, "busy"), true, -10, 1},
      {"unavailable", {"server"}, OnlineServer::Reply(503, "down"), true, -15, 1},
      {"server error", {"server"}, OnlineServer::Reply(500, "page"), true, -15, 1},
      {"rejected block", {"server"}, OnlineServer::Reply(200, "reply"), false, HTTP_IO_ERROR, 1},
      {"refused, then served", {"refused", "server"}, OnlineServer::Reply(200, "reply"), true, 0, 1},
      {"refused, then no address", {"refused", ""}, "", true, HTTP_CANNOT_CONNECT, 0},
      {"refused every time", {"refused"}, "", true, HTTP_CANNOT_CONNECT, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the requests and the script of the case before, so that the request count at the end
    // belongs to this case.
    server->Clear();
    if (!c.reply.empty()) {
      ASSERT_TRUE(server->Script("/search_terra6", "[" + c.reply + "]"));
    }
    std::deque<std::string> list;
    for (const std::string& a : c.addresses) list.push_back(a == "server" ? server->Base() : a == "refused" ? refused() : a);
    // With the extra entry {"refused", "server"} becomes refused, refused, server: the first goes
    // to the look-up made by the request, the second to the attempt that fails, and the third to
    // the one that is served.
    list.push_front(list.front());  // the first look-up is the request's own
    host.addresses[6] = list;
    host.lookups.clear();
    Owner owner;
    owner.acceptBlocks = c.acceptBlocks;
    TSearchInput in = Input(0, &owner);
    ASSERT_EQ(0, offboard->Search(&in, nullptr));
    ASSERT_TRUE(Ended(owner));
    // Ticking on after the end gives a second end or error the chance to show up before the counts
    // are checked.
    TickFor(20);
    EXPECT_EQ(1, owner.Ends());
    if (c.code == 0) {
      EXPECT_TRUE(owner.errors.empty());
      EXPECT_EQ("reply", owner.reply);
    } else {
      EXPECT_EQ(std::vector<int32>{c.code}, owner.errors);
    }
    EXPECT_EQ(c.requests, server->Requests().size());
    // Attempts are capped: two when the services list knows one address.
    if (std::string(c.name) == "refused every time") {
      // One look-up by the request itself and one for each of the two attempts.
      EXPECT_EQ(3u, host.lookups.size());
    }
  }
}

TEST_F(SearchTest, RefusedSearchesSendNothing) {
  Owner owner;
  // None of these values is a type the wire test encodes. The search is refused in the call
  // itself, so the owner hears nothing and the caller has to act on the return value.
  for (uint32 type : {3u, 4u, 8u, 15u}) {
    TSearchInput in = Input(type, &owner);
    EXPECT_EQ(HTTP_SEND_ERROR, offboard->Search(&in, nullptr)) << type;
  }
  host.addresses[6] = {""};
  TSearchInput in = Input(1, &owner);
  {
    LogTap log;
    EXPECT_EQ(HTTP_CANNOT_CONNECT, offboard->Search(&in, nullptr));
    EXPECT_TRUE(log.Contains("Search service unavailable"));
  }
  TickFor(20);
  EXPECT_EQ(0u, server->Requests().size());
  EXPECT_EQ(0, owner.Ends());
}

// The owner's own cancel ends the search silently; a search cut by going
// offline hears -3, so its owner does not wait for ever.
TEST_F(SearchTest, OnlyTheOwnersOwnCancelIsSilent) {
  ASSERT_TRUE(server->Script("/search_terra6", "[" + OnlineServer::Reply(200, "late", "\"hold\": true") + "]"));
  Owner own, cut;
  TSearchInput a = Input(0, &own), b = Input(0, &cut);
  ASSERT_EQ(0, offboard->Search(&a, nullptr));
  ASSERT_EQ(0, offboard->Search(&b, nullptr));
  // Both requests must have reached the server before the cancel, so that it and the disconnect
  // cut searches that are under way.
  ASSERT_EQ(2, server->WaitHeld(2));
  // Two searches are open and the owner is what tells them apart; the other one must go on until
  // the disconnect.
  offboard->CancelSearch(&own);
  TickFor(30);
  EXPECT_EQ(0, own.Ends());
  EXPECT_TRUE(own.errors.empty());
  offboard->Disconnect();
  ASSERT_TRUE(Ended(cut));
  EXPECT_EQ(std::vector<int32>{HTTP_CANCELLED}, cut.errors);
  EXPECT_EQ(0, own.Ends());
  // The replies are held up to here: one let go earlier could end the second search with success
  // in place of HTTP_CANCELLED.
  server->Release(true);
}

TEST_F(SearchTest, ARejectedEndIsLogged) {
  ASSERT_TRUE(server->Script("/search_terra6", "[" + OnlineServer::Reply(200, "r") + "]"));
  Owner owner;
  // The reply is received in full and the owner then refuses its end. That is logged but not
  // reported back to the owner as an error, so it still counts one end and no failure.
  owner.acceptEnd = false;
  TSearchInput in = Input(2, &owner);
  LogTap log;
  ASSERT_EQ(0, offboard->Search(&in, nullptr));
  ASSERT_TRUE(Ended(owner));
  EXPECT_TRUE(TickUntil([&] { return log.Contains("Failed to process search command"); }, 1000));
  TickFor(20);
  EXPECT_EQ(1, owner.Ends());
  EXPECT_TRUE(owner.errors.empty());
}

}  // namespace
