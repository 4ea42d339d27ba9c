// The traffic service's side of the tests: the scripted loopback server at
// "<base>/tr", a real connection pool and a downloader over a services list
// that names that server.
#pragma once
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/MapOverlay/Traffic/TrafficDownloader.h"
#include "platform_fixture.h"
#include "support/online_server.h"
#include "support/traffic_services_list.h"

namespace traffic_test {

// The services list of the traffic service: one URL per map, replaced by the
// test to switch servers; the number of servers it lists.
using Services = wayline_test::TrafficServicesList;

class TrafficServiceTest : public testing_platform::PlatformTest {
 protected:
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
  static void TearDownTestSuite() { curl_global_cleanup(); }
  void SetUp() override {
    PlatformTest::SetUp();
    server.reset(new wayline_test::OnlineServer());
    ASSERT_NE(0, server->Port());
    pool.reset(new HTTPConnectionPool(8));
    pool->SetLimits(8, 8, 20);
    services.url = server->Base() + "/tr";
    downloader.reset(new CTrafficDownloader(&services, pool.get()));
  }
  // Sessions go idle right after their completion calls: waits for that.
  void WaitIdle() {
    for (int i = 0; i < 2000 && downloader->GetBusySessionCount() > 0; ++i) usleep(1000);
    EXPECT_EQ(0u, downloader->GetBusySessionCount());
  }
  void TearDown() override {
    downloader.reset();
    pool.reset();
    server.reset();
    PlatformTest::TearDown();
  }

  std::unique_ptr<wayline_test::OnlineServer> server;
  std::unique_ptr<HTTPConnectionPool> pool;
  Services services;
  std::unique_ptr<CTrafficDownloader> downloader;
};

}  // namespace traffic_test
