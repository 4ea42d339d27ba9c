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
#include "test_server.h"

namespace testing_http {

using test_server::Hex;

inline std::string Pattern(size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to; ++i) s += char(i % 251);
  return s;
}

using test_server::ClosedPort;

class Recorder : public HttpEngineObserver {
 public:
  void HeaderRecieved(const HttpEngineHeader& h) override {
    std::lock_guard<std::mutex> g(m);
    events.push_back("header");
    status = h.GetStatus();
    contentSize = h.GetContentSize();
    encoding = h.GetEncoding().GetString();
  }
  int DataReceived(const void* data, uint32 size) override {
    std::lock_guard<std::mutex> g(m);
    if (events.empty() || events.back() != "data") events.push_back("data");
    body.append(static_cast<const char*>(data), size);
    return dataResult;
  }
  void ChunkStarted(uint32 size) override {
    std::lock_guard<std::mutex> g(m);
    events.push_back("start:" + std::to_string(size));
  }
  int ChunkDataReceived(const void* data, uint32& size) override {
    std::lock_guard<std::mutex> g(m);
    uint32 take = consumeLimit >= 0 && size > uint32(consumeLimit) ? uint32(consumeLimit) : size;
    chunkData.append(static_cast<const char*>(data), take);
    offered.push_back(std::string(static_cast<const char*>(data), size));
    size = take;
    return 0;
  }
  void ChunkCompleted(const void* rest, uint32 size) override {
    std::lock_guard<std::mutex> g(m);
    events.push_back("end:" + std::string(static_cast<const char*>(rest ? rest : ""), size));
    chunks.push_back(chunkData);
    chunkData.clear();
  }
  uint32 GetRequestHeaderCount() override { return uint32(requestHeaders.size()); }
  const char* GetRequestHeader(uint32 i) override { return requestHeaders[i].c_str(); }
  void HttRequestCompleted(int r) override {
    std::lock_guard<std::mutex> g(m);
    events.push_back("complete");
    result = r;
    done = true;
    cv.notify_all();
  }
  bool Wait(int ms = 5000) {
    std::unique_lock<std::mutex> g(m);
    return cv.wait_for(g, std::chrono::milliseconds(ms), [this] { return done; });
  }
  bool WaitData(int ms = 5000) {
    for (int i = 0; i < ms; ++i) {
      {
        std::lock_guard<std::mutex> g(m);
        if (!body.empty() || done) return !body.empty();
      }
      usleep(1000);
    }
    return false;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m);
    events.clear();
    body.clear();
    chunks.clear();
    offered.clear();
    done = false;
    result = 1;
  }

  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> events;
  std::string body, chunkData, encoding;
  std::vector<std::string> chunks, offered;
  std::vector<std::string> requestHeaders;
  int status = 0;
  int64 contentSize = -1;
  int result = 1;
  bool done = false;
  int dataResult = 0;
  int consumeLimit = -1;
};

class HttpTest : public testing_platform::PlatformTest {
 protected:
  static void SetUpTestSuite() {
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
    HttpEngine::SetCertificateAuthorities(nullptr);
    PlatformTest::TearDown();
  }
  static tq7PAString Url(const std::string& path) { return tq7PAString(server->Url(path).c_str()); }

  static inline TestServer* server = nullptr;
};


}  // namespace testing_http
