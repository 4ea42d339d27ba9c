// The online connection over the loopback server: the map list on going
// online, retries with back-off, going offline, and the owners it registers.
#include <gtest/gtest.h>

#include <atomic>

#include "online_fixture.h"
#include "support/http_transfer_recorder.h"
#include "support/online_folder_host.h"

namespace {

using namespace online_test;

// A pooled transfer of some other service.
using OtherTransfer = wayline_test::HttpTransferRecorder;

void Count(int* n) { ++*n; }

typedef OnlineTest ConnectionTest;

TEST_F(ConnectionTest, GoingOnlineLoadsTheMapList) {
  ASSERT_TRUE(server->Script("/listmap_terra6", "[" + OnlineServer::Reply(200, "the list") + "]"));
  MakeOffboard();
  EXPECT_TRUE(offboard->Connect());
  EXPECT_EQ(HTTPOffboard::kConnecting, offboard->GetState());
  EXPECT_TRUE(offboard->Connect());  // connecting: nothing more
  ASSERT_TRUE(Connected());
  EXPECT_EQ(std::vector<std::string>{"the list"}, host.mapLists);
  EXPECT_EQ(std::vector<bool>{true}, host.onlineStates);
  EXPECT_EQ(1, host.clientReloads);

  EXPECT_TRUE(offboard->Connect());  // connected: announced again, not fetched
  EXPECT_EQ((std::vector<bool>{true, true}), host.onlineStates);
  std::vector<ServerRequest> r = server->Requests();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ("POST", r[0].method);
  EXPECT_EQ("/listmap_terra6", r[0].path);
  EXPECT_EQ(std::string("\x03\x08\x30\x04", 4), r[0].body);  // variant 48
  // Counted in the caller's record and in the connection's totals.
  EXPECT_EQ(1u, host.statistics.counters[1].load());
  EXPECT_EQ(1u, host.statistics.counters[3].load());
  EXPECT_EQ(8u, host.statistics.counters[2].load());
  EXPECT_GE(offboard->GetBytesReceived(), 8u);

  EXPECT_TRUE(offboard->Disconnect());
  EXPECT_EQ(HTTPOffboard::kOffline, offboard->GetState());
  EXPECT_EQ((std::vector<bool>{true, true, false}), host.onlineStates);
}

TEST_F(ConnectionTest, WithoutAnAddressNothingIsRequested) {
  MakeOffboard();
  host.addresses.clear();
  EXPECT_FALSE(offboard->Connect());
  EXPECT_EQ(HTTPOffboard::kOffline, offboard->GetState());
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "List map service unavailable"));
  EXPECT_EQ(0, server->WaitRequests(1, 100));
}

// Every failure is retried: the first time on the next tick, then after 1 s,
// 2 s... A list that the installed-maps list rejects counts as a failure.
TEST_F(ConnectionTest, FailedMapListsAreRetriedWithBackOff) {
  struct Case {
    const char* name;
    std::string reply;
    bool refused;
    bool rejected;
  } cases[] = {
      {"503", OnlineServer::Reply(503, "busy"), false, false},
      {"500", OnlineServer::Reply(500, "oops"), false, false},
      {"no headers", "{\"no_headers\": true}", false, false},
      {"body cut short", OnlineServer::Reply(200, "0123456789", "\"cut\": 4"), false, false},
      {"refused port", "", true, false},
      {"rejected list", OnlineServer::Reply(200, "bad list"), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.lookups.clear();
    host.mapLists.clear();
    host.reloadResult = !c.rejected;
    MakeOffboard();
    if (c.refused)
      host.addresses[1] = {"http://127.0.0.1:" + std::to_string(RefusedPort())};
    else
      ASSERT_TRUE(server->Script("/listmap_terra6", "[" + c.reply + "]"));
    auto lookups = [this] {
      std::lock_guard<std::mutex> g(host.m);
      return host.lookups.size();
    };
    ASSERT_TRUE(offboard->Connect());
    // The first retry comes on the next tick, the second one 1 s later.
    for (int i = 0; i < 5000 && offboard->GetNextRetryDelay() < 2000; ++i) {
      TickAfter(0);
      usleep(1000);
    }
    ASSERT_EQ(2000u, offboard->GetNextRetryDelay());
    EXPECT_EQ(2u, lookups());
    EXPECT_EQ(HTTPOffboard::kConnecting, offboard->GetState());
    TickAfter(999);
    EXPECT_EQ(2u, lookups());
    TickAfter(1);
    EXPECT_EQ(3u, lookups());
    for (int i = 0; i < 5000 && offboard->GetNextRetryDelay() < 4000; ++i) {
      TickAfter(0);
      usleep(1000);
    }
    ASSERT_EQ(4000u, offboard->GetNextRetryDelay());
    EXPECT_TRUE(host.onlineStates.empty());
    EXPECT_EQ(c.rejected ? 3u : 0u, host.mapLists.size());

    // Once the service answers, the back-off starts again from nothing.
    host.reloadResult = true;
    host.addresses[1] = {server->Base()};
    ASSERT_TRUE(server->Script("/listmap_terra6", "[" + OnlineServer::Reply(200, "good") + "]"));
    TickAfter(2000);
    EXPECT_EQ(4u, lookups());
    ASSERT_TRUE(Connected());
    EXPECT_EQ("good", host.mapLists.back());
    EXPECT_EQ(0u, offboard->GetNextRetryDelay());
    EXPECT_EQ(std::vector<bool>{true}, host.onlineStates);
    offboard.reset();
    host.onlineStates.clear();
    server->Clear();
  }
}

// The size headers are hints at most: the list is exactly the bytes that
// came, however large the size announced (and whatever came before).
TEST_F(ConnectionTest, TheMapListIsExactlyTheBytesReceived) {
  const std::string big = "\"headers\": [[\"X-TQ7-UNCOMPRESSED-SIZE\", \"4000000000\"]]";
  struct Case {
    const char* name;
    std::string reply;
    std::string list;
  } cases[] = {
      {"long list", OnlineServer::Reply(200, std::string(5000, 'L')), std::string(5000, 'L')},
      {"short list after it", OnlineServer::Reply(200, "abc"), "abc"},
      {"compressed", OnlineServer::Reply(200, std::string(3000, 'z'), "\"gzip\": true"), std::string(3000, 'z')},
      {"a size far too large", OnlineServer::Reply(200, "small", big), "small"},
  };
  MakeOffboard();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(server->Script("/listmap_terra6", "[" + c.reply + "]"));
    ASSERT_TRUE(offboard->Connect());
    ASSERT_TRUE(Connected());
    EXPECT_EQ(c.list, host.mapLists.back());
    offboard->Disconnect();
  }
  EXPECT_EQ(4u, host.mapLists.size());
}

// Going offline cancels the transfers of every owner of the pool without
// waiting; the map list that arrives afterwards is ignored.
TEST_F(ConnectionTest, AListArrivingAfterDisconnectIsIgnored) {
  ASSERT_TRUE(server->Script("/listmap_terra6", "[" + OnlineServer::Reply(200, "late", "\"hold\": true") + "]"));
  ASSERT_TRUE(server->Script("/other", "[" + OnlineServer::Reply(200, "x", "\"hold\": true") + "]"));
  MakeOffboard();
  pool->RegisterOwner(0x30001);
  OtherTransfer other;
  ASSERT_EQ(1, pool->Request(tq7PAString((server->Base() + "/other").c_str()), tq7PStreamPtr(), &other, 0x30001, 1,
                             false, nullptr, 0, 0, nullptr));
  ASSERT_TRUE(offboard->Connect());
  ASSERT_EQ(2, server->WaitHeld(2));
  EXPECT_TRUE(offboard->Disconnect());
  EXPECT_EQ(HTTPOffboard::kOffline, offboard->GetState());
  server->Release(true);
  ASSERT_TRUE(TickUntil([&] { return other.Completed(); }));
  EXPECT_EQ(HTTP_CANCELLED, other.result);
  TickFor(50);
  EXPECT_TRUE(host.mapLists.empty());
  EXPECT_TRUE(host.onlineStates.empty());  // never was online
  EXPECT_EQ(HTTPOffboard::kOffline, offboard->GetState());
  EXPECT_EQ(2, server->WaitRequests(3, 100));  // and not asked again
}

TEST_F(ConnectionTest, OnlineRequestsNeedTheConnection) {
  ASSERT_TRUE(server->Script("/listmap_terra6", "[" + OnlineServer::Reply(200, "x", "\"hold\": true") + "]"));
  MakeOffboard();
  MakeStorage();
  int calls = 0;
  HTTPOffboard::TOperationObserver observer{tq7std::procedure<void>(&Count, &calls),
                                            tq7std::procedure<void>(&Count, &calls), nullptr};
  tq7std::vector<uint32> tiles, none;
  tiles.push_back(128);
  EXPECT_FALSE(offboard->InitMap(5, 3, nullptr, observer));  // offline
  EXPECT_FALSE(offboard->DownloadTileIds(5, tiles, none, nullptr, observer));
  ASSERT_TRUE(offboard->Connect());
  ASSERT_EQ(1, server->WaitHeld(1));
  EXPECT_FALSE(offboard->InitMap(5, 3, nullptr, observer));  // connecting
  EXPECT_FALSE(offboard->DownloadTileIds(5, tiles, none, nullptr, observer));
  server->Release(true);
  ASSERT_TRUE(Connected());
  TickFor(20);
  EXPECT_EQ(0, calls);
  EXPECT_EQ(1, server->WaitRequests(2, 100));
  EXPECT_FALSE(Exists(folder + "5_3.map.part"));
}

// The six owners are registered with the pool, which refuses any other.
TEST_F(ConnectionTest, RegistersItsOwnersWithThePool) {
  MakeOffboard();
  ASSERT_TRUE(server->Script("/nothing", "[" + OnlineServer::Reply(404, "not found") + "]"));
  std::vector<std::unique_ptr<OtherTransfer>> transfers;
  tq7PAString url((server->Base() + "/nothing").c_str());
  for (uint32 owner : {0x10000u, 0x10001u, 0x10002u, 0x20000u, 0x60000u, 0x70000u, 0x30000u, 0x10003u}) {
    SCOPED_TRACE(owner);
    transfers.emplace_back(new OtherTransfer());
    bool known = owner != 0x30000u && owner != 0x10003u;
    EXPECT_EQ(known ? 1 : 0,
              pool->Request(url, tq7PStreamPtr(), transfers.back().get(), owner, 1, false, nullptr, 0, 0, nullptr));
    if (!known) transfers.pop_back();
  }
  for (auto& t : transfers) ASSERT_TRUE(TickUntil([&] { return t->Completed(); }));
  // Both totals count every owner's transfers.
  EXPECT_GE(offboard->GetBytesReceived(), 6u * 9u);  // "not found" replies at least
}

// A failure notification of a disk write also asks the storage to clean up.
TEST_F(ConnectionTest, AFailedDiskWriteCleansTheStorageUp) {
  MakeOffboard();
  MakeStorage();
  struct Case {
    int32 result;
    bool cleanUp;
  } cases[] = {{0, false}, {-29, false}, {-6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    int ok = 0, failed = 0;
    HTTPOffboard::TOperationObserver observer{tq7std::procedure<void>(&Count, &ok),
                                              tq7std::procedure<void>(&Count, &failed), std::make_shared<int32>(1)};
    offboard->NotifyOperationObserver(c.result, observer);
    EXPECT_EQ(c.result, *observer.result);
    EXPECT_EQ(c.result == 0 ? 1 : 0, ok);
    EXPECT_EQ(c.result == 0 ? 0 : 1, failed);
    EXPECT_EQ(c.cleanUp ? COnlineDataStorage::kReadOnly : COnlineDataStorage::kReadWrite, storage->GetState());
  }
  tq7Platform::Get()->GetThreadsPool()->Wait(storage.get());
}

// The server's own encoder writes the maps list; the real installed-maps
// list takes it from the connection and keeps it as its backup.

TEST_F(ConnectionTest, TheInstalledMapsListTakesTheServersList) {
  MakeOffboard();
  MakeStorage();
  ASSERT_EQ(0, std::system(("mkdir -p '" + folder + "' '" + root + "maps'").c_str()));
  wayline_test::OnlineFolderHost listHost;
  listHost.folder = std::u16string(folder.begin(), folder.end());
  CInstalledMapsList* list = CInstalledMapsList::Create(&listHost, tq7PWString((root + "maps").c_str()));
  ASSERT_NE(nullptr, list);
  host.list = list;
  std::string maps = server->MapsList(
      "[{\"id\": 5, \"version\": 3, \"kind\": 1, \"name\": \"Town\", \"countries\": [[12, 0]], \"codes\": \"07\"},"
      " {\"id\": 6, \"version\": 1, \"name\": \"Village\"}]");
  ASSERT_EQ(8u + 21 + 8 + 2 + 1 + 21 + 14, maps.size());
  ASSERT_TRUE(server->Script("/listmap_terra6", "[" + OnlineServer::Reply(200, maps, "\"split\": 5") + "]"));
  ASSERT_TRUE(offboard->Connect());
  ASSERT_TRUE(Connected());
  ASSERT_EQ(2u, list->GetCount());
  int32 town = list->FindEntry(5, 3);
  ASSERT_NE(-1, town);
  EXPECT_STREQ("Town", tq7PAString(list->GetEntry(uint32(town))->name).GetString());
  EXPECT_NE(-1, list->FindEntry(6, 1));
  // Kept in the list's own order, the same bytes otherwise.
  EXPECT_EQ(maps.size(), ReadFile(folder + "MapsListBackup.txt").size());
  offboard->Disconnect();
  CInstalledMapsList::Destroy(list);
}

// The same connection over HTTPS, with a certificate made for the test.
class HttpsTest : public OnlineTest {
 protected:
  static void SetUpTestSuite() {
    OnlineTest::SetUpTestSuite();
    char dir[] = "/tmp/onlinetlsXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    certDir = dir;
    ASSERT_TRUE(test_server::MakeTestCertificate(certDir));
  }
  static void TearDownTestSuite() {
    EXPECT_EQ(0, std::system(("rm -rf '" + certDir + "'").c_str()));
    OnlineTest::TearDownTestSuite();
  }
  std::vector<std::string> ServerArgs() override {
    return {"--cert", certDir + "/cert.pem", "--key", certDir + "/key.pem"};
  }
  const char* Scheme() override { return "https"; }
  static inline std::string certDir;
};

TEST_F(HttpsTest, GoesOnlineAndDownloadsOverHttps) {
  ASSERT_TRUE(server->Script("/listmap_terra6", "[" + OnlineServer::Reply(200, "list") + "]"));
  ASSERT_TRUE(server->Script("/initmap_terra6", "[" + OnlineServer::Reply(200, "map bytes") + "]"));
  MakeOffboard();
  MakeStorage();
  // An unknown authority is refused (and retried).
  ASSERT_TRUE(offboard->Connect());
  ASSERT_TRUE(TickUntil([this] { return offboard->GetNextRetryDelay() != 0; }));
  EXPECT_TRUE(host.mapLists.empty());
  offboard->Disconnect();

  HttpEngine::SetCertificateAuthorities((certDir + "/cert.pem").c_str());
  ASSERT_TRUE(offboard->Connect());
  ASSERT_TRUE(Connected());
  EXPECT_EQ(std::vector<std::string>{"list"}, host.mapLists);
  int done = 0;
  HTTPOffboard::TOperationObserver observer{tq7std::procedure<void>(&Count, &done), tq7std::procedure<void>(),
                                            nullptr};
  ASSERT_TRUE(offboard->InitMap(5, 3, nullptr, observer));
  ASSERT_TRUE(TickUntil([&] { return done == 1; }));
  EXPECT_EQ("map bytes", ReadFile(folder + "5_3.map"));
}

}  // namespace
