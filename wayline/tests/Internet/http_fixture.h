// Shared parts of the HTTP tests: the platform with its registries and
// libcurl, the scripted server, and an observer that records a transfer.
#pragma once
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "support/http_transfer_recorder.h"
#include "test_server.h"

namespace testing_http {

using test_server::Hex;

// The byte at offset i is i % 251, whatever from is, so Pattern(250, 252) gives the bytes 250 and
// 0. The range is half open: Pattern(0, 10) holds offsets 0 to 9, and from == to gives an empty
// string.
inline std::string Pattern(size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to; ++i) s += char(i % 251);
  return s;
}

using test_server::ClosedPort;

using Recorder = wayline_test::HttpTransferRecorder;

class HttpTest : public testing_platform::PlatformTest {
 protected:
  static void SetUpTestSuite() {
    // Runs once per suite, before the first curl handle exists; the one server is then shared by
    // the suite's tests.
    curl_global_init(CURL_GLOBAL_ALL);
    server = new TestServer();
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
    curl_global_cleanup();
  }
  void SetUp() override {
    PlatformTest::SetUp();
    ASSERT_EQ(1, tq7PRegistries::Init());
    ASSERT_NE(0, server->Port());
  }
  void TearDown() override {
    tq7PRegistries::Shutdown();
    // The authorities are set on the class, not on an engine, so they are cleared here lest one
    // test's setting reach the next.
    HttpEngine::SetCertificateAuthorities(nullptr);
    PlatformTest::TearDown();
  }
  static tq7PAString Url(const std::string& path) { return tq7PAString(server->Url(path).c_str()); }

  static inline TestServer* server = nullptr;
};


}  // namespace testing_http
