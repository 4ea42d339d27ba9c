// An observer of one HTTP transfer that records what the engine reports:
// the events in order, the header's status, size and encoding, the body,
// the chunks and the bytes offered in each, and the result; a test can wait
// for the completion or the first data. A test may set what its answers
// are: the data and chunk results, how many bytes of each chunk it takes,
// the request headers, whether it reads replies of status 503, a step that
// runs on completion and a reader of the chunk bytes.
#pragma once
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/Internet/HttpEngines/HttpEngineObserver.h"

namespace wayline_test {

class HttpTransferRecorder : public HttpEngineObserver {
 public:
  HttpTransferRecorder() {}
  // Counts itself out in *deaths when it is deleted (by the transfer's
  // owner, when the request says so).
  explicit HttpTransferRecorder(std::atomic<int>* deaths) : m_deaths(deaths) {}
  ~HttpTransferRecorder() override {
    if (m_deaths) ++*m_deaths;
  }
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
    if (chunkReader) return chunkReader(data, size);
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
  bool HandlesServiceUnavailable() override { return handlesUnavailable; }
  void HttRequestCompleted(int r) override {
    if (beforeCompleted) beforeCompleted();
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
  // Whether the transfer has completed (without waiting).
  bool Completed() {
    std::lock_guard<std::mutex> g(m);
    return done;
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
  // Whether a reply of status 503 is the transfer's to read.
  bool handlesUnavailable = false;
  // When set: runs on the transfer's completion before it is recorded.
  std::function<void()> beforeCompleted;
  // When set: reads the bytes of each chunk instead of the recording.
  std::function<int(const void* data, uint32& size)> chunkReader;

 private:
  std::atomic<int>* m_deaths = nullptr;
};

}  // namespace wayline_test
