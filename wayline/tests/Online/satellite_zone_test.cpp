// Satellite squares from the loopback service stored in the zone files of
// the satellite square cache, and read back from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Engine/MapRes/WorldMap/SatZoneFiles.h"
#include "Engine/Utils/HTTPOffboardDownloadSatellite.h"
#include "online_fixture.h"
#include "support/sat_layer.h"

namespace {

using namespace online_test;

// The bytes are copied in the host's own order, so the scripted reply is little-endian on a
// little-endian host.
std::string LE32(uint32 v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string LE64(uint64 v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

// A reply chunk: its whole length, the key, then the stored record's size
// and image.
std::string SquareChunk(uint64 key, const std::string& image) {
  const std::string data = LE32(uint32(image.size())) + image;
  // The 12 counts the length word itself and the 8-byte key. For "tiny" the data is 4 + 4 = 8
  // bytes, so the length word says 20.
  return LE32(uint32(12 + data.size())) + LE64(key) + data;
}

class SatelliteZoneTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/wayline_satzones_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir = std::string(tmpl) + "/";
    tq7PWString folder;
    folder.AssignUTF8(dir.c_str());
    ASSERT_TRUE(cache.Init(&zones, folder.GetString()));
    cache.SetHost(&layer);
    GoOnline();
    host.squares = &cache;
    host.addresses[2] = {server->Base()};
  }
  void TearDown() override {
    // The cache is closed before its folder is removed, so that it does not work on zone files
    // that are gone.
    cache.Close();
    ASSERT_EQ(0, std::system(("rm -rf '" + dir + "'").c_str()));
    OnlineTest::TearDown();
  }
  std::string dir;
  CSatQTreeZones zones;
  wayline_test::RecordingLayer layer;
  TSquareCache cache;
};

TEST_F(SatelliteZoneTest, DownloadedSquaresAreReadFromTheirZoneFile) {
  const uint64 a = CSatQTreeZones::MakeKey(100 * 32 + 3, 7 * 32 + 4, 18);
  const uint64 b = CSatQTreeZones::MakeKey(100 * 32 + 4, 7 * 32 + 4, 18);
  // 32 is 2 to the power 18 - 13, and 3203 / 32 = 100 and 228 / 32 = 7, so this key takes the
  // position of a and b five levels up.
  const uint64 missing = CSatQTreeZones::MakeKey(100, 7, 13);
  std::string big(1500, '\0');
  // 13 is odd, so the pattern runs through all 256 byte values, zeros included; an image cut at a
  // zero or put together in the wrong order would differ.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 13);
  ASSERT_TRUE(server->Script("/satellite_terra6",
                             "[{\"status\": 200, \"chunks\": [[\"p\", \"" + wayline_test::Hex(SquareChunk(a, big)) +
                                 "\"], [\"p\", \"" + wayline_test::Hex(SquareChunk(b, "tiny")) +
                                 "\"]], \"split\": 5}]"));
  TReqTilesList keys;
  for (uint64 k : {a, b, missing}) keys.push_back(k);
  ASSERT_TRUE(offboard->DownloadSatellite(keys, &host.statistics));
  // The stored squares' completions reach the ticking thread.
  auto cleared = [&](uint64 k) { return std::find(layer.cleared.begin(), layer.cleared.end(), k) != layer.cleared.end(); };
  // Storing goes on after the request returns, so the reads below wait until no write handle is
  // left and the layer has heard of both keys.
  ASSERT_TRUE(TickUntil([&] { return cache.WriteHandles() == 0 && cleared(a) && cleared(b); }));
  EXPECT_FALSE(layer.broadcasts.empty());
  ASSERT_TRUE(TickUntil([&] { return cache.IsSquareStored(missing); }));

  std::vector<uint8> bytes;
  ASSERT_EQ(TSquareCache::kRead, cache.ReadSquareBytes(a, bytes));
  // The 1500 image bytes come back without the 4-byte size that preceded them in the reply.
  EXPECT_EQ(big, std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(TSquareCache::kRead, cache.ReadSquareBytes(b, bytes));
  EXPECT_EQ("tiny", std::string(bytes.begin(), bytes.end()));
  // the square the reply left out is stored empty
  EXPECT_EQ(TSquareCache::kEmpty, cache.ReadSquareBytes(missing, bytes));
}

}  // namespace
