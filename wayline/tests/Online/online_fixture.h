// Shared parts of the online connection tests: the platform with libcurl, a
// real connection pool, the scripted loopback server, an online data folder
// in a temporary root, and a host that records what the connection tells
// the engine and the navigation service.
#pragma once
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/Utils/SatelliteSquareCache.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Engine/Utils/OnlineDataStorage.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"
#include "Platform/ThreadsPool.h"
#include "platform_fixture.h"
#include "support/fake_clock.h"
#include "support/offboard_connection_host.h"
#include "support/online_server.h"
#include "support/wire_fields.h"
#include "support/volume_space.h"

namespace online_test {

using wayline_test::OnlineServer;
using wayline_test::ServerRequest;

using wayline_test::Field;
using wayline_test::Fields;
using wayline_test::ReadVarint;

// The bytes of a request body.
inline std::string Body(const tq7PStreamPtr& s) {
  std::string out(size_t(s->GetSize()), '\0');
  s->SeekToBegin();
  if (!out.empty()) s->Read(&out[0], uint32(out.size()));
  return out;
}

// The platform's string hash (h * 31 + signed character), computed here.
inline uint32 StringHash(const char* p) {
  uint32 h = 0;
  for (; *p; ++p) h = h * 31 + uint32(int32(static_cast<signed char>(*p)));
  return h;
}

// A port the test bound and closed: connections to it are refused.
inline int RefusedPort() { return test_server::ClosedPort(); }

using Host = wayline_test::OffboardConnectionHost;

class OnlineTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  static void CountCall(int* n) { ++*n; }
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
  static void TearDownTestSuite() { curl_global_cleanup(); }

  void SetUp() override {
    FakeClockTest::SetUp();
    server.reset(new OnlineServer(ServerArgs()));
    ASSERT_NE(0, server->Port());
    pool.reset(new HTTPConnectionPool(5));
    pool->SetLimits(5, 3, 20);
  }
  void TearDown() override {
    offboard.reset();
    pool.reset();
    if (storage) {
      storage.reset();
      wayline_test::ReplaceFreeSpace(nullptr);
      std::string cmd = "rm -rf '" + root + "'";
      EXPECT_EQ(0, std::system(cmd.c_str()));
    }
    server.reset();
    HttpEngine::SetCertificateAuthorities(nullptr);
    FakeClockTest::TearDown();
  }
  virtual std::vector<std::string> ServerArgs() { return {}; }
  virtual const char* Scheme() { return "http"; }

  void MakeOffboard() {
    offboard.reset(new HTTPOffboard(pool.get(), &host));
    std::string base = server->Base(Scheme());
    for (uint32 s : {1u, 7u}) host.addresses[s] = {base};
  }
  static uint64 PlentyOfSpace(const wchar*) { return 2048ull << 20; }
  // An online data folder in read/write mode.
  void MakeStorage() {
    char dir[] = "/tmp/onlineXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    root = std::string(dir) + "/";
    wayline_test::ReplaceFreeSpace(&PlentyOfSpace);
    tq7PWString a(root.c_str());
    ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(a.GetString(), a.GetLength(), false, a.GetString(), a.GetLength(),
                                             false));
    storage.reset(new COnlineDataStorage());
    ASSERT_TRUE(storage->Init());
    ASSERT_EQ(COnlineDataStorage::kReadWrite, storage->GetState());
    folder = tq7PAString(storage->GetPath()).GetString();
    host.storage = storage.get();
  }
  // Ticks the timer service (1 ms of the fake clock each) until done holds,
  // at most about ms of real time.
  bool TickUntil(const std::function<bool()>& done, int ms = 5000) {
    for (int i = 0; i < ms; ++i) {
      TickAfter(1);
      if (done()) return true;
      usleep(1000);
    }
    return false;
  }
  // Ticks for a while without waiting for anything.
  void TickFor(int ms) {
    for (int i = 0; i < ms; ++i) {
      TickAfter(1);
      usleep(1000);
    }
  }
  bool Connected() {
    return TickUntil([this] { return offboard->GetState() == HTTPOffboard::kConnected; });
  }
  // Online with a writable storage; the server forgets the map-list request.
  void GoOnline() {
    ASSERT_TRUE(server->Script("/listmap_terra6", "[" + OnlineServer::Reply(200, "list") + "]"));
    MakeOffboard();
    MakeStorage();
    ASSERT_TRUE(offboard->Connect());
    ASSERT_TRUE(Connected());
    server->Clear();
  }
  // An operation observer counting its calls into succeeded and failed.
  HTTPOffboard::TOperationObserver Observer() {
    return HTTPOffboard::TOperationObserver{tq7std::procedure<void>(&CountCall, &succeeded),
                                            tq7std::procedure<void>(&CountCall, &failed), result};
  }
  bool Done() {
    return TickUntil([this] { return succeeded + failed > 0; });
  }
  static bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::unique_ptr<OnlineServer> server;
  std::unique_ptr<HTTPConnectionPool> pool;
  std::unique_ptr<COnlineDataStorage> storage;
  std::unique_ptr<HTTPOffboard> offboard;
  Host host;
  std::string root, folder;
  int succeeded = 0, failed = 0;
  std::shared_ptr<int32> result = std::make_shared<int32>(1);
};

}  // namespace online_test
