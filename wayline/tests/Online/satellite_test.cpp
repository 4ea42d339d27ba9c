// The satellite square download: the request of square keys, the chunked
// reply written square by square into the square cache, squares omitted or
// failed, and lengths that do not fit their square.
#include <gtest/gtest.h>

#include <map>

#include "Engine/Utils/HTTPOffboardDownloadSatellite.h"
#include "online_fixture.h"
#include "support/satellite_square_recorder.h"

namespace {

using namespace online_test;

std::string U32(uint32 v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string U64(uint64 v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

// One square chunk: its whole length, the key, the data.
std::string Square(uint64 key, const std::string& data) { return U32(uint32(12 + data.size())) + U64(key) + data; }

using wayline_test::SquareRecorder;

std::string Json(const std::vector<std::string>& chunks, const std::string& more = "") {
  std::string list;
  for (const std::string& c : chunks) list += (list.empty() ? "" : ", ") + std::string("[\"p\", \"") + wayline_test::Hex(c) + "\"]";
  return "[{\"status\": 200, \"chunks\": [" + list + "]" + (more.empty() ? "" : ", " + more) + "}]";
}

class SatelliteTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    GoOnline();
    host.squares = &squares;
    host.addresses[2] = {server->Base()};
  }
  // The transfer ended: the square cache saw its last batch.
  bool Ended(int batches) {
    return TickUntil([&] {
      std::lock_guard<std::mutex> g(squares.m);
      return squares.batches >= batches;
    });
  }
  SquareRecorder squares;
};

TEST_F(SatelliteTest, SquaresArriveIntoTheSquareCache) {
  const uint64 a = 0x0102030405060708ull, b = 77, missing = 1ull << 40;
  std::string big(1500, 'i');
  ASSERT_TRUE(server->Script("/satellite_terra6", Json({Square(a, big), Square(b, "tiny")}, "\"split\": 5")));
  TReqTilesList keys;
  for (uint64 k : {a, b, a, missing}) keys.push_back(k);
  ASSERT_TRUE(offboard->DownloadSatellite(keys, &host.statistics));
  ASSERT_TRUE(Ended(3));
  // a key asked twice is sent twice
  std::vector<ServerRequest> r = server->Requests();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ("/satellite_terra6", r[0].path);
  std::string packed;
  for (uint64 k : {a, b, a, missing}) {
    for (; k >= 0x80; k >>= 7) packed += char(k | 0x80);
    packed += char(k);
  }
  EXPECT_EQ(std::string("\x03\x08\x30\x12", 4) + char(packed.size()) + packed + "\x04", r[0].body);
  // L - 4 bytes stored from the key on; the one omitted stored empty
  std::lock_guard<std::mutex> g(squares.m);
  EXPECT_EQ(1508u, squares.starts[a]);
  EXPECT_EQ(U64(a) + big, squares.data[a]);
  EXPECT_EQ(U64(b) + "tiny", squares.data[b]);
  EXPECT_EQ(0u, squares.starts[missing]);
  EXPECT_EQ("", squares.data[missing]);
  EXPECT_EQ(3u, squares.done.size());
  EXPECT_TRUE(squares.failed.empty());
}

// Lengths from the network that do not fit the square, and a square the
// cache refuses, end the transfer; the squares not received are failed.
TEST_F(SatelliteTest, BadSquaresEndTheTransfer) {
  struct Case {
    const char* name;
    std::string chunk;
    bool refuse;
  } cases[] = {
      {"length below its header", U32(8) + U64(5) + "abcd", false},
      {"length past the chunk", U32(5000) + U64(5) + "abcd", false},
      {"length past any sane size", U32(0x7FFFFFFFu) + U64(5) + "abcd", false},
      {"the cache refuses", Square(5, "abcd"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    squares.starts.clear();
    squares.failed.clear();
    squares.batches = 0;
    squares.refuseStart.clear();
    if (c.refuse) squares.refuseStart.insert(5);
    ASSERT_TRUE(server->Script("/satellite_terra6", Json({Square(1, "first"), c.chunk, Square(9, "later")})));
    TReqTilesList keys;
    for (uint64 k : {1ull, 5ull, 9ull}) keys.push_back(k);
    ASSERT_TRUE(offboard->DownloadSatellite(keys, nullptr));
    ASSERT_TRUE(Ended(2));
    TickFor(5);
    std::lock_guard<std::mutex> g(squares.m);
    EXPECT_EQ(U64(1) + "first", squares.data[1]);
    EXPECT_EQ(0u, squares.starts.count(9));
    EXPECT_EQ((std::vector<uint64>{5, 9}), squares.failed);
  }
}

TEST_F(SatelliteTest, NothingIsAskedWithoutKeysOrAddress) {
  TReqTilesList none;
  EXPECT_FALSE(offboard->DownloadSatellite(none, nullptr));
  TReqTilesList keys;
  keys.push_back(3);
  host.addresses[2] = {""};
  EXPECT_FALSE(offboard->DownloadSatellite(keys, nullptr));
  EXPECT_GE(log->Count("Satellite tiles service unavailable"), 1);
  host.addresses[2] = {server->Base()};
  offboard->Disconnect();
  EXPECT_FALSE(offboard->DownloadSatellite(keys, nullptr));
  TickFor(10);
  EXPECT_TRUE(server->Requests().empty());
  EXPECT_EQ(0, squares.batches);
}

}  // namespace
