// The traffic downloader against the scripted loopback server and a real
// connection pool: request bodies byte for byte, tiles replies parsed as
// they arrive in any pieces, statuses other than 200, bad replies, the five
// sessions, the server switch, translations and cancelling.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/MapOverlay/Traffic/TrafficDownloader.h"
#include "Platform/Internet/HttpEngines/HttpEngineHeader.h"
#include "platform_fixture.h"
#include "support/online_server.h"
#include "support/traffic_download_lines.h"
#include "support/traffic_writer.h"
#include "traffic_service_fixture.h"

namespace {

using traffic_test::Compact32;
using traffic_test::TileRecord;
using traffic_test::TilesReply;
using traffic_test::U16;
using traffic_test::U32;
typedef CTrafficDownloader::TReqTilesLits Tiles;

// Every callback as one line, in order; completions counted for waiting.
using Listener = wayline_test::TrafficDownloadLines;

// Tests build a new list for each request, because an accepted request empties the list it is
// given.
Tiles MakeTiles(const std::vector<CTrafficDownloader::TReqTileEntry>& entries) {
  Tiles t;
  for (const auto& e : entries) t.push_back(e);
  return t;
}

// The 16 bytes that open a tiles request: five letters, a byte of 1, 16 bits of flags, then the
// map id and the file as 32-bit values.
std::string Head(uint32 mapId, uint32 file, uint16 flags) {
  return std::string("tfchd") + char(1) + U16(flags) + U32(mapId) + U32(file);
}

std::string Body(tq7PBinMem& m) { return traffic_test::Bytes(m); }

// 17 bytes, the number that ends the expected line of tile 100. Tile 107 holds the text twice,
// hence its 34.
const std::string kEvents = "EVENTS-0123456789";
const std::string kFlows = "flows-abcdef";

// A reply of three records (events and flows, events compressed, flows
// only) after a validity of 300 s and two speed factors.
std::string ThreeRecords() {
  std::vector<float> factors = {0.5f, 0.75f};
  return TilesReply(300,
                    {{100, 0x0F, kEvents + kFlows, uint32(kEvents.size())},
                     {107, 0x15, kEvents + kEvents},
                     {300000, 0x0A, kFlows}},
                    &factors, 0.25f);
}

// A tile line holds the key, the payload in hex, four flags and the events length. Tile 107 is
// expected as inflated text, though it travels compressed. A payload of events alone counts whole
// as events (34), one of flows alone as 0.
std::vector<std::string> ThreeRecordLines() {
  auto hex = [](const std::string& s) { return wayline_test::Hex(s); };
  return {"validity 300",
          "factors 0.500000 0.750000 / 0.250000",
          "tile 100 " + hex(kEvents + kFlows) + " 1111 17",
          "tile 107 " + hex(kEvents + kEvents) + " 1010 34",
          "tile 300000 " + hex(kFlows) + " 0101 0"};
}

class TrafficDownloaderTest : public traffic_test::TrafficServiceTest {
 protected:
  // A tiles reply scripted at "/tr/rawtraffic".
  void ScriptTiles(const std::string& body, uint32 flags = 1, const std::string& more = "") {
    // TFFLAGS is 1 in the scripts whose body carries speed factors and 0 in those without. The
    // text in more is joined to the reply's JSON fields, for example "split": 3.
    std::string headers = "\"headers\": [[\"TFFLAGS\", \"" + std::to_string(flags) + "\"]]";
    ASSERT_TRUE(server->Script("/tr/rawtraffic", "[" + wayline_test::OnlineServer::Reply(
                                                           200, body, headers + (more.empty() ? "" : ", " + more)) +
                                                     "]"));
  }
  bool RequestTiles(Tiles& tiles, size_t* session = nullptr) {
    // The fixed arguments ask for map 12 and file 3 without ranges, the extra flag or countries,
    // so only the entries differ between calls.
    return downloader->RequestTiles(12, 3, tiles, nullptr, nullptr, false, nullptr, 0, &listener, session);
  }
  Listener listener;
};

TEST(TrafficRequestBody, FlagsRangesValuesAndCountriesAreWrittenByteForByte) {
  const recti range(1, 2, 3, 4), grid(-5, 6, 7, 8);
  const uint8 countries[] = {7, 9, 200};
  const std::string rect1 = U32(1) + U32(2) + U32(3) + U32(4);
  // The second rectangle is signed: -5 goes out as 0xFFFFFFFB. It follows the entries, while the
  // first rectangle comes before the entry count.
  const std::string rect2 = U32(uint32(-5)) + U32(6) + U32(7) + U32(8);
  struct Case {
    const char* name;
    Tiles tiles;
    bool rects, flag10, withCountries;
    // Flags start at 0x01. The bool argument adds 0x10, the countries 0x20 and the two ranges
    // together 0x48, which gives 0x49. In the three-key case 0xFFFFFFFF counts as -1: after 1 the
    // difference is -2, and shifted left by two bits that is the byte 0xF8.
    std::string expected;
  } cases[] = {
      {"no entries", Tiles(), false, false, false, Head(12, 3, 0x01) + U32(0)},
      {"flag 0x10", MakeTiles({{5, 0, 0}}), false, true, false, Head(12, 3, 0x11) + U32(1) + U32(5) + '\0' + '\0'},
      // 100, 100, 107: uint32 100, then key deltas 0 and 7 (7 << 3 = 0x38);
      // values 1 -> 4 and then their deltas as compact 30-bit.
      {"keys 100 100 107", MakeTiles({{100, 1, 2}, {100, 1, 3}, {107, 0xFFFFFFFFu, 3}}), false, false, false,
       Head(12, 3, 0x01) + U32(3) + U32(100) + '\x04' + '\x08' + '\0' + '\0' + '\x04' + '\x38' + '\xF8' + '\0'},
      {"ranges", Tiles(), true, false, false, Head(12, 3, 0x49) + rect1 + U32(0) + rect2},
      {"countries", MakeTiles({{9, 0, 0}}), false, false, true,
       Head(12, 3, 0x21) + U32(1) + U32(9) + '\0' + '\0' + '\x03' + '\x07' + '\x09' + '\xC8'},
  };
  for (Case& c : cases) {
    tq7PBinMem m;
    // The country count is 3 in every case, so it is the null pointer alone that leaves the list
    // and its flag out.
    EXPECT_TRUE(CTrafficDownloader::WriteTilesRequest(m, 12, 3, c.tiles, c.rects ? &range : nullptr,
                                                      c.rects ? &grid : nullptr, c.flag10,
                                                      c.withCountries ? countries : nullptr, 3))
        << c.name;
    EXPECT_EQ(wayline_test::Hex(c.expected), wayline_test::Hex(Body(m))) << c.name;
  }
  // A value difference of 2^29 has no compact form: the request cannot be written.
  tq7PBinMem m;
  // Signed 30-bit values end at 2^29 - 1, so this is the smallest positive difference that must be
  // refused. Callers have to check the result before they use the buffer.
  EXPECT_FALSE(CTrafficDownloader::WriteTilesRequest(m, 1, 1, MakeTiles({{1, 0, 0}, {2, 1u << 29, 0}}), nullptr,
                                                     nullptr, false, nullptr, 0));
  tq7PBinMem t;
  TLanguageCode swe("swe");
  // A translation request has the same opening as a tiles request, but its flags are 0 and the
  // four language words take the place of map id, file and entries.
  ASSERT_TRUE(CTrafficDownloader::WriteTranslationRequest(t, swe));
  EXPECT_EQ(wayline_test::Hex(std::string("tfchd") + char(1) + U16(0) + U32(swe.language) + U32(swe.region) +
                              U32(swe.script) + U32(swe.variant)),
            wayline_test::Hex(Body(t)));
}

// The session's parser fed the same reply in two pieces split at every byte
// position delivers what the whole reply delivers.
TEST_F(TrafficDownloaderTest, AReplySplitAtAnyByteGivesTheSameCallbacks) {
  const std::string reply = ThreeRecords();
  HttpEngineHeader header(tq7PAString("HTTP/1.1 200 OK\r\nTFFLAGS: 1\r\n\r\n"));
  std::vector<std::string> whole;
  // Both ends are included, so an empty first piece and an empty second piece are tried too. A
  // call with 0 bytes must return 0 and change nothing.
  for (size_t split = 0; split <= reply.size(); ++split) {
    CTrafficDownloader::TSession session(downloader.get());
    Listener l;
    // The order matters: the listener is set first, then the header with its status and TFFLAGS,
    // and only then the body, whose reading depends on them.
    session.BeginReply(&l, 1);
    session.HeaderRecieved(header);
    ASSERT_EQ(0, session.DataReceived(reply.data(), uint32(split))) << split;
    ASSERT_EQ(0, session.DataReceived(reply.data() + split, uint32(reply.size() - split))) << split;
    // The first round passes an empty piece and then the whole reply, so its lines serve as the
    // reference for every later split.
    if (split == 0) whole = l.Lines();
    EXPECT_EQ(whole, l.Lines()) << "split at " << split;
  }
  // Without this check a parser that is wrong in the same way at every split would pass. No
  // completion line is expected, since no transfer ends here.
  EXPECT_EQ(ThreeRecordLines(), whole);
}

TEST_F(TrafficDownloaderTest, TilesArriveRecordByRecordOverTheLoopbackInAnyPieces) {
  for (int split : {1, 3}) {
    // Forgets the previous round's requests, so that exactly one is counted below.
    server->Clear();
    ScriptTiles(ThreeRecords(), 1, "\"split\": " + std::to_string(split));
    Listener l;
    // Key 200 is missing from the scripted reply on purpose. The other three keys have a record
    // each.
    Tiles tiles = MakeTiles({{100, 0, 0}, {107, 4, 5}, {200, 0, 0}, {300000, 0, 0}});
    size_t session = 0;
    ASSERT_TRUE(downloader->RequestTiles(12, 3, tiles, nullptr, nullptr, false, nullptr, 0, &l, &session));
    EXPECT_NE(0u, session);
    EXPECT_EQ(0u, tiles.size());  // the session took the entries
    ASSERT_TRUE(l.WaitCompletions(1));
    // The completion call comes before the session goes idle. Waiting here keeps the local
    // listener alive until the session has finished with it.
    WaitIdle();
    std::vector<std::string> expected = ThreeRecordLines();
    // The requested tile the reply had no record of: one empty notice.
    expected.push_back("tile 200  0000 0");
    // On success the listener gets no list back (null). A failed request returns its keys, as in
    // "list 100 107".
    expected.push_back("complete 0 null");
    EXPECT_EQ(expected, l.Lines()) << "split " << split;
    EXPECT_EQ(session, l.sessions[0]);
    // All records carry the reply's expiry: now + 300 s.
    tq7PTime now;
    now.SetNowLocal();
    // Times are in microseconds: 300 s is 300,000,000, and the tolerance of 5e6 allows 5 s between
    // parsing and this check.
    for (int64 e : l.expiries) EXPECT_NEAR(double(now.GetValue() + 300000000ll), double(e), 5e6);
    std::vector<wayline_test::ServerRequest> requests = server->Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("/tr/rawtraffic", requests[0].path);
    tq7PBinMem m;
    // The entries are written out again because the request has emptied tiles.
    CTrafficDownloader::WriteTilesRequest(m, 12, 3, MakeTiles({{100, 0, 0}, {107, 4, 5}, {200, 0, 0}, {300000, 0, 0}}),
                                          nullptr, nullptr, false, nullptr, 0);
    EXPECT_EQ(wayline_test::Hex(Body(m)), wayline_test::Hex(requests[0].body));
  }
}

// Only a reply with status 200 is data: a 404 or 500 whose body looks like a
// valid reply delivers nothing and fails with the list; a 503 from the only
// server gives the tiles empty notices valid for 120 s.
TEST_F(TrafficDownloaderTest, StatusesOtherThan200CarryNoData) {
  // The body is the same valid reply in every case, so only the status can decide the outcome. A
  // 404 also gives the "unavailable" call, and the 503 completes with 0 instead of an error,
  // because its tiles were answered with empty notices.
  struct Case {
    int status;
    int servers;
    std::vector<std::string> expected;
  } cases[] = {
      {404, 1, {"unavailable", "complete -15 list 100 107"}},
      {500, 1, {"complete -15 list 100 107"}},
      {503, 1, {"tile 100  0000 0", "tile 107  0000 0", "complete 0 null"}},
  };
  for (Case& c : cases) {
    server->Clear();
    services.servers = c.servers;
    ASSERT_TRUE(server->Script("/tr/rawtraffic", "[" + wayline_test::OnlineServer::Reply(c.status, ThreeRecords(),
                                                                                      "\"headers\": [[\"TFFLAGS\", \"1\"]]") +
                                                     "]"));
    Listener l;
    Tiles tiles = MakeTiles({{100, 0, 0}, {107, 0, 0}});
    ASSERT_TRUE(downloader->RequestTiles(12, 3, tiles, nullptr, nullptr, false, nullptr, 0, &l, nullptr));
    ASSERT_TRUE(l.WaitCompletions(1)) << c.status;
    WaitIdle();
    EXPECT_EQ(c.expected, l.Lines()) << c.status;
    if (c.status == 503) {
      tq7PTime now;
      now.SetNowLocal();
      ASSERT_EQ(2u, l.expiries.size());
      // 120 s in microseconds, again within 5 s. The empty notices expire, so the tiles are not
      // marked as empty for good.
      EXPECT_NEAR(double(now.GetValue() + 120000000ll), double(l.expiries[0]), 5e6);
      // The 503 must also have been reported to the service, which the other two cases do not
      // check.
      ASSERT_FALSE(services.reported.empty());
      EXPECT_EQ(server->Base() + "/tr/5", services.reported.back());
    }
  }
}

TEST_F(TrafficDownloaderTest, BadRepliesAbortTheTransfer) {
  std::vector<float> seventeen(17, 1.f);
  struct Case {
    const char* name;
    std::string body;
    uint32 flags;
    std::string more;
    // An empty completion marks the case whose error code may vary, and the loop then checks only
    // the start of its last line. Every other case must end with -6 and both keys.
    std::string completion;
  } cases[] = {
      {"inflates short", TilesReply(60, {{100, 0x11, kEvents, 0, int64(kEvents.size() + 5)}}), 0, "",
       "complete -6 list 100 107"},
      {"inflates long", TilesReply(60, {{100, 0x11, kEvents, 0, int64(kEvents.size() - 1)}}), 0, "",
       "complete -6 list 100 107"},
      {"events length beyond the payload", TilesReply(60, {{100, 0x03, kEvents, uint32(kEvents.size() + 1)}}), 0, "",
       "complete -6 list 100 107"},
      {"seventeen factors", TilesReply(60, {}, &seventeen, 1.f), 1, "", "complete -6 list 100 107"},
      {"payload of 4 GiB", std::string(1, '\x78') + U32(100) + '\x01' + U32(0xFFFFFFF0u), 0, "",
       "complete -6 list 100 107"},
      // The body ends inside the second record: the first was delivered.
      {"cut inside a record", TilesReply(60, {{100, 0x01, kEvents}, {107, 0x01, kEvents}}), 0,
       "\"length\": 100, \"cut\": 40", ""},
  };
  // The bad sizes sit right at the limits. The 17 bytes of events are declared as 22 and as 16
  // inflated bytes, and an events length of 18 is claimed for a payload of 17. The length
  // 0xFFFFFFF0 would wrap to 0 in 32 bits if 16 were added, so it has to be refused before any
  // such sum is trusted.
  for (Case& c : cases) {
    server->Clear();
    ScriptTiles(c.body, c.flags, c.more);
    Listener l;
    Tiles tiles = MakeTiles({{100, 0, 0}, {107, 0, 0}});
    ASSERT_TRUE(downloader->RequestTiles(12, 3, tiles, nullptr, nullptr, false, nullptr, 0, &l, nullptr));
    ASSERT_TRUE(l.WaitCompletions(1)) << c.name;
    WaitIdle();
    std::vector<std::string> lines = l.Lines();
    if (c.completion.empty()) {
      // A cut body fails as a transfer error or as bytes left unparsed; the
      // first record arrived, the second never did.
      ASSERT_EQ(3u, lines.size()) << c.name;
      EXPECT_EQ(0u, lines[1].find("tile 100 ")) << c.name;
      EXPECT_EQ(0u, lines[2].find("complete -")) << c.name;
      continue;
    }
    // The "tile " test looks at position 0 only. A validity line may come before the error, but no
    // record of a bad reply may reach the listener.
    for (const std::string& line : lines) EXPECT_NE(0u, line.find("tile ")) << c.name << ": " << line;
    EXPECT_EQ(c.completion, lines.back()) << c.name;
  }
}

TEST_F(TrafficDownloaderTest, FiveSessionsAtMostAndAFreedOneIsReused) {
  // Held replies keep their sessions busy, so the limit is reached without any race against fast
  // answers.
  ASSERT_TRUE(server->Script("/tr/rawtraffic",
                             "[" + wayline_test::OnlineServer::Reply(200, TilesReply(60, {}), "\"hold\": true") + "]"));
  std::vector<size_t> handles;
  for (int i = 0; i < 5; ++i) {
    Tiles tiles = MakeTiles({{uint32(i + 1), 0, 0}});
    size_t s = 0;
    ASSERT_TRUE(RequestTiles(tiles, &s)) << i;
    handles.push_back(s);
  }
  EXPECT_EQ(5u, downloader->GetBusySessionCount());
  // Waits until all five requests have reached the server, so that the release below has replies
  // to let go.
  ASSERT_EQ(5, server->WaitHeld(5));
  Tiles sixth = MakeTiles({{9, 1, 2}});
  // Starts at 1 so that the 0 expected below must have been written by the refused call.
  size_t s = 1;
  EXPECT_FALSE(RequestTiles(sixth, &s));
  EXPECT_EQ(0u, s);
  // A refused request leaves its list untouched, and the caller can send the same list again, as
  // happens further down.
  ASSERT_EQ(1u, sixth.size());
  EXPECT_EQ(9u, sixth[0].nTileKey);
  EXPECT_EQ(1, log->Count("No more traffic sessions available"));

  // Without an argument one held reply is let go, and with true all of them. That is why exactly
  // four sessions stay busy here.
  server->Release();
  ASSERT_TRUE(listener.WaitCompletions(1));
  // The session goes idle right after its completion call.
  for (int i = 0; i < 1000 && downloader->GetBusySessionCount() > 4; ++i) usleep(1000);
  // The loop above polls every millisecond for at most 1,000 rounds, so a session that never goes
  // idle fails here instead of hanging the test.
  ASSERT_EQ(4u, downloader->GetBusySessionCount());
  // The freed session is at the front again and serves the next request.
  EXPECT_TRUE(RequestTiles(sixth, &s));
  EXPECT_EQ(listener.sessions[0], s);
  // Still five: the request was served by a session that already existed, not by a new one.
  EXPECT_EQ(5u, downloader->GetSessionCount());
  // Four replies are still held from before, and the new request makes the fifth.
  ASSERT_EQ(5, server->WaitHeld(5));
  server->Release(true);
  // Five completions from the first batch and one from the repeated request.
  ASSERT_TRUE(listener.WaitCompletions(6));
  WaitIdle();
}

TEST_F(TrafficDownloaderTest, AServerSwitchIsAnnouncedOnceBeforeTheRequest) {
  wayline_test::OnlineServer other;
  ASSERT_TRUE(other.Script("/tr2/rawtraffic", "[" + wayline_test::OnlineServer::Reply(200, TilesReply(60, {})) + "]"));
  ScriptTiles(TilesReply(60, {}), 0);
  Tiles tiles;
  ASSERT_TRUE(RequestTiles(tiles));
  ASSERT_TRUE(listener.WaitCompletions(1));
  WaitIdle();
  // The previous-traffic URL is formed from the same service base as the request that has just
  // finished.
  EXPECT_EQ(server->Base() + "/tr/prevtraffic", std::string(downloader->GetPrevTrafficUrl()));
  {
    // The service's URL is shared with other threads, so it is changed under the service's own
    // mutex.
    std::lock_guard<std::mutex> g(services.m);
    services.url = other.Base() + "/tr2";
  }
  ASSERT_TRUE(RequestTiles(tiles));
  ASSERT_TRUE(listener.WaitCompletions(2));
  WaitIdle();
  // A second request to the new server shows that the announcement is tied to the change and not
  // made for each request.
  ASSERT_TRUE(RequestTiles(tiles));
  ASSERT_TRUE(listener.WaitCompletions(3));
  std::vector<std::string> lines = listener.Lines();
  EXPECT_EQ(1, int(std::count(lines.begin(), lines.end(), "url changed")));
  EXPECT_EQ("validity 60", lines[0]);
  EXPECT_EQ("url changed", lines[2]);
  EXPECT_EQ(2, other.WaitRequests(2));
  EXPECT_EQ(other.Base() + "/tr2/rawtraffic", std::string(downloader->GetRawTrafficUrl(12, &listener)));
}

TEST_F(TrafficDownloaderTest, TranslationsArriveInflatedAndACutReplyFails) {
  TLanguageCode swe("swe");
  const uint32 code[4] = {swe.language, swe.region, swe.script, swe.variant};
  // The length of 11 is given because the table contains zero bytes. Without it the string would
  // end after the first byte.
  const std::string table = std::string("\x01\0\0\0\x65\0\x04Jam!", 11);
  const std::string reply = traffic_test::TranslationReply(code, table);
  // The two replies are served in turn: the whole one first, then one that lacks its last two
  // bytes. The second request waits for the first to finish, so each gets the reply meant for it.
  ASSERT_TRUE(server->Script("/tr/rawtraffic", "[" + wayline_test::OnlineServer::Reply(200, reply, "\"split\": 3") +
                                                   ", " + wayline_test::OnlineServer::Reply(200, reply.substr(0, reply.size() - 2)) + "]"));
  ASSERT_TRUE(downloader->RequestTranslation(12, swe, &listener));
  ASSERT_TRUE(listener.WaitCompletions(1));
  WaitIdle();
  ASSERT_TRUE(downloader->RequestTranslation(12, swe, &listener));
  ASSERT_TRUE(listener.WaitCompletions(2));
  char text[24];
  swe.ToString(text);
  // The cut reply must not deliver a partial table. Only its completion arrives, with the same -6
  // that bad tiles replies give.
  EXPECT_EQ((std::vector<std::string>{std::string("table ") + text + " " + table, "translations 0", "translations -6"}),
            listener.Lines());
  std::vector<wayline_test::ServerRequest> requests = server->Requests();
  ASSERT_EQ(2u, requests.size());
  tq7PBinMem m;
  CTrafficDownloader::WriteTranslationRequest(m, swe);
  EXPECT_EQ(wayline_test::Hex(Body(m)), wayline_test::Hex(requests[0].body));
}

TEST_F(TrafficDownloaderTest, CancelAllEndsTheRequestsInFlight) {
  downloader->CancelAll();  // nothing in flight: returns at once
  // The replies are held, so neither request can end by itself and both completions must come from
  // the cancelling.
  ASSERT_TRUE(server->Script("/tr/rawtraffic",
                             "[" + wayline_test::OnlineServer::Reply(200, TilesReply(60, {}), "\"hold\": true") + "]"));
  Tiles a = MakeTiles({{1, 0, 0}}), b = MakeTiles({{2, 0, 0}});
  ASSERT_TRUE(RequestTiles(a));
  ASSERT_TRUE(RequestTiles(b));
  ASSERT_EQ(2, server->WaitHeld(2));
  downloader->CancelAll();
  // Checked without waiting: CancelAll may return only when the sessions are idle and their
  // completion calls have been made.
  EXPECT_EQ(0u, downloader->GetBusySessionCount());
  std::vector<std::string> lines = listener.Lines();
  ASSERT_EQ(2u, lines.size());
  // Only the start of each line is compared, because the two sessions may end in either order.
  // Each gives its list back with -3.
  for (const std::string& l : lines) EXPECT_EQ(0u, l.find("complete -3 list ")) << l;
  server->Release(true);
}

TEST_F(TrafficDownloaderTest, NoServiceUrlFailsAndKeepsTheList) {
  services.url.clear();
  Tiles tiles = MakeTiles({{4, 0, 0}});
  // A value other than 0, so that the check below proves the failed call has cleared it.
  size_t s = 7;
  EXPECT_FALSE(RequestTiles(tiles, &s));
  EXPECT_EQ(0u, s);
  EXPECT_EQ(1u, tiles.size());
  EXPECT_EQ(1, log->Count("Traffic service unavailable ( no URL )"));
  // The failure comes before a session is taken. One left busy here would count against the limit
  // of five.
  EXPECT_EQ(0u, downloader->GetBusySessionCount());
}

}  // namespace
