// Online map initialisation: the map file downloaded into the online data
// folder under its part name, renamed when complete, and every failure
// leaving no part file behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include "Engine/Managers/MapScene.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Engine/Utils/HTTPOffboardInitMap.h"
#include "MapWriter.h"
#include "online_fixture.h"

namespace {

using namespace online_test;

class InitMapTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    GoOnline();
  }
  std::string Map(uint32 id, uint32 version, bool part = false) {
    return folder + std::to_string(id) + "_" + std::to_string(version) + (part ? ".map.part" : ".map");
  }
};

std::string Bytes(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += char(i * 7 % 253);
  return s;
}

TEST_F(InitMapTest, TheDownloadedFileBecomesTheMapFile) {
  struct Case {
    const char* name;
    uint32 version;
    std::string more;
    std::string body;
    std::string wire;  // after the map id
  } cases[] = {
      {"one write", 3, "", Bytes(3000), std::string("\x10\x03", 2)},
      {"no installed version", 0xFFFFFFFFu, "", Bytes(10), std::string("\x10\xFF\xFF\xFF\xFF\x0F", 6)},
      {"many small writes", 4, "\"split\": 7", Bytes(2000), std::string("\x10\x04", 2)},
      {"compressed", 5, "\"gzip\": true", Bytes(5000), std::string("\x10\x05", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    succeeded = failed = 0;
    server->Clear();
    ASSERT_TRUE(server->Script("/initmap_terra6", "[" + OnlineServer::Reply(200, c.body, c.more) + "]"));
    ASSERT_TRUE(offboard->InitMap(5, c.version, &host.statistics, Observer()));
    ASSERT_TRUE(Done());
    EXPECT_EQ(1, succeeded);
    EXPECT_EQ(0, *result);
    EXPECT_EQ(c.body, ReadFile(Map(5, c.version)));
    EXPECT_FALSE(Exists(Map(5, c.version, true)));
    EXPECT_EQ(5u, host.initialised.back());
    std::vector<ServerRequest> r = server->Requests();
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ("/initmap_terra6", r[0].path);
    EXPECT_EQ(std::string("\x03\x08\x05", 3) + c.wire + "\x04", r[0].body);
  }
  EXPECT_TRUE(Exists(folder + "5_4294967295.map"));
}

// A second call while the download runs sends nothing and is told with the
// first; a finished map answers at once while its file is there, and a
// newer version is a download of its own.
TEST_F(InitMapTest, AMapIsDownloadedOncePerVersion) {
  ASSERT_TRUE(server->Script("/initmap_terra6", "[" + OnlineServer::Reply(200, "map", "\"hold\": true") + "]"));
  ASSERT_TRUE(offboard->InitMap(7, 1, nullptr, Observer()));
  ASSERT_EQ(1, server->WaitHeld(1));
  ASSERT_TRUE(offboard->InitMap(7, 1, nullptr, Observer()));
  EXPECT_EQ(1, server->WaitRequests(2, 100));
  server->Release(true);
  ASSERT_TRUE(TickUntil([this] { return succeeded == 2; }));
  EXPECT_EQ(std::vector<uint32>{7}, host.initialised);

  ASSERT_TRUE(server->Script("/initmap_terra6", "[" + OnlineServer::Reply(200, "map") + "]"));
  ASSERT_TRUE(offboard->InitMap(7, 1, nullptr, Observer()));
  ASSERT_TRUE(TickUntil([this] { return succeeded == 3; }));
  EXPECT_EQ(1, server->WaitRequests(2, 100));
  ASSERT_TRUE(offboard->InitMap(7, 2, nullptr, Observer()));  // newer version
  ASSERT_TRUE(TickUntil([this] { return succeeded == 4; }));
  EXPECT_EQ(2, server->WaitRequests(2));
  ASSERT_EQ(0, unlink(Map(7, 1).c_str()));  // the file went away
  ASSERT_TRUE(offboard->InitMap(7, 1, nullptr, Observer()));
  ASSERT_TRUE(TickUntil([this] { return succeeded == 5; }));
  EXPECT_EQ(3, server->WaitRequests(3));
  EXPECT_EQ("map", ReadFile(Map(7, 1)));
  EXPECT_EQ(0, failed);
}

// Failed transfers delete the part file and call the failure procedure; a
// file that cannot be written (a real short write on a full device) also
// starts the storage clean-up.
TEST_F(InitMapTest, FailuresLeaveNoPartFile) {
  struct Case {
    const char* name;
    std::string reply;
    bool fullDisk;
    int32 result;
  } cases[] = {
      {"server error", OnlineServer::Reply(500, "error page"), false, HTTP_FAILED},
      {"unavailable", OnlineServer::Reply(503, "busy"), false, HTTP_CANNOT_CONNECT},
      {"cut short", OnlineServer::Reply(200, Bytes(100), "\"cut\": 10"), false, 0},
      {"disk full", OnlineServer::Reply(200, Bytes(20000)), true, HTTP_IO_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    succeeded = failed = 0;
    ASSERT_TRUE(server->Script("/initmap_terra6", "[" + c.reply + "]"));
    if (c.fullDisk) {
      ASSERT_EQ(0, symlink("/dev/full", Map(9, 2, true).c_str()));
    }
    ASSERT_TRUE(offboard->InitMap(9, 2, nullptr, Observer()));
    ASSERT_TRUE(Done());
    EXPECT_EQ(1, failed);
    if (c.result != 0) {
      EXPECT_EQ(c.result, *result);
    }
    EXPECT_NE(0, *result);
    EXPECT_FALSE(Exists(Map(9, 2, true)));
    EXPECT_FALSE(Exists(Map(9, 2)));
    EXPECT_TRUE(host.initialised.empty());
    // A full disk starts the clean-up: read-only, then waiting for space.
    EXPECT_EQ(c.fullDisk, storage->GetState() != COnlineDataStorage::kReadWrite);
  }
  tq7Platform::Get()->GetThreadsPool()->Wait(storage.get());
}

// A part file that cannot be renamed is a failure, not a map.
TEST_F(InitMapTest, AFailedRenameIsReportedAsAFailure) {
  ASSERT_TRUE(server->Script("/initmap_terra6", "[" + OnlineServer::Reply(200, "map") + "]"));
  std::string blocker = Map(4, 1) + "/inside";
  ASSERT_EQ(0, std::system(("mkdir -p '" + blocker + "'").c_str()));
  ASSERT_TRUE(offboard->InitMap(4, 1, nullptr, Observer()));
  ASSERT_TRUE(Done());
  EXPECT_EQ(1, failed);
  EXPECT_EQ(HTTP_IO_ERROR, *result);
  EXPECT_FALSE(Exists(Map(4, 1, true)));
  EXPECT_TRUE(host.initialised.empty());
  // The storage cleaned up and reopened, and the map not remembered as
  // done: the next call downloads again.
  tq7Platform::Get()->GetThreadsPool()->Wait(storage.get());
  for (int i = 0; i < 5 && storage->GetState() != COnlineDataStorage::kReadWrite; ++i)
    TickAfter(COnlineDataStorage::kTimerPeriodMs);
  ASSERT_EQ(COnlineDataStorage::kReadWrite, storage->GetState());
  ASSERT_EQ(0, std::system(("rm -rf '" + Map(4, 1) + "'").c_str()));
  failed = 0;
  ASSERT_TRUE(offboard->InitMap(4, 1, nullptr, Observer()));
  ASSERT_TRUE(Done());
  EXPECT_EQ(1, succeeded);
  EXPECT_EQ("map", ReadFile(Map(4, 1)));
  tq7Platform::Get()->GetThreadsPool()->Wait(storage.get());
}

// The downloaded file of the test town is a map the engine opens.
TEST_F(InitMapTest, TheDownloadedTownOpens) {
  mapwriter::Town town;
  town.WriteTo(root);
  char written[64];
  std::snprintf(written, sizeof written, "%u_%u.map", town.options.mapId, town.options.version);
  ASSERT_EQ(0, unlink((folder + written).c_str()));  // only the download has it
  std::string bytes(town.mapFile.begin(), town.mapFile.end());
  ASSERT_TRUE(server->Script("/initmap_terra6", "[" + OnlineServer::Reply(200, bytes, "\"split\": 1000") + "]"));
  {
    CMapScene scene(tq7PWString(root.c_str()).GetString());
    EXPECT_EQ(nullptr, scene.GetMultiMapMgr().CreateMap(town.options.mapId));
  }
  ASSERT_TRUE(offboard->InitMap(town.options.mapId, town.options.version, nullptr, Observer()));
  ASSERT_TRUE(Done());
  ASSERT_EQ(1, succeeded);
  EXPECT_EQ(bytes, ReadFile(Map(town.options.mapId, town.options.version)));
  CMapScene scene(tq7PWString(root.c_str()).GetString());
  CQTMapMgr* map = scene.GetMultiMapMgr().CreateMap(town.options.mapId);
  ASSERT_NE(nullptr, map);
  EXPECT_EQ(town.options.mapId, map->GetMapId());
  scene.GetMultiMapMgr().ReleaseMap(town.options.mapId);
}

TEST_F(InitMapTest, RefusedRequestsStartNothing) {
  struct Case {
    const char* name;
    bool noAddress;
    bool readOnly;
  } cases[] = {{"no address", true, false}, {"storage not writable", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.noAddress) host.addresses[1] = {""};
    if (c.readOnly) host.storage = nullptr;
    EXPECT_FALSE(offboard->InitMap(3, 1, nullptr, Observer()));
    TickFor(20);
    EXPECT_EQ(0, succeeded + failed);
    EXPECT_FALSE(Exists(Map(3, 1, true)));
    host.addresses[1] = {server->Base()};
    host.storage = storage.get();
  }
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "Init map service unavailable"));
  EXPECT_EQ(0, server->WaitRequests(1, 100));
}

}  // namespace
