// Chunked replies: the body of a reply with the chunked encoding header fed
// to the reply dispatcher in blocks (1 + low 6 bits of the first byte); the
// chunks may be plain or LZMA frames. With bit 7 of the first byte set, the
// reply header itself comes first in the input, up to its empty line.
#include <cstring>
#include <string>

#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "wayline_fuzz.h"

namespace {

class Observer : public HttpEngineObserver {
 public:
  void HeaderRecieved(const HttpEngineHeader&) override {}
  int DataReceived(const void*, uint32 size) override {
    total += size;
    return total > (64u << 20) ? 1 : 0;
  }
  void HttRequestCompleted(int) override {}
  void ChunkStarted(uint32) override { inChunk = true; }
  int ChunkDataReceived(const void* data, uint32& size) override {
    // Takes at most `limit` bytes a call: the dispatcher must offer the rest again.
    if (size > limit) size = limit;
    return DataReceived(data, size);
  }
  void ChunkCompleted(const void*, uint32) override { inChunk = false; }
  uint64 total = 0;
  uint32 limit = 1u << 20;
  bool inChunk = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size < 2 || size > 1 << 16) return 0;
  const size_t block = 1 + (data[0] & 63);
  Observer observer;
  observer.limit = 1 + data[1] * 64u;
  const char* body = reinterpret_cast<const char*>(data + 2);
  size_t n = size - 2;
  std::string header = "HTTP/1.1 200 OK\r\nX-TQ7-ENCODING: Chunked\r\n\r\n";
  if (data[0] & 0x80) {
    const std::string all(body, n);
    const size_t end = all.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    header = all.substr(0, end + 4);
    body += end + 4;
    n -= end + 4;
  }
  HttpEngineHeader parsed(header.c_str());
  observer.DispatchHeader(parsed);
  for (size_t at = 0; at < n; at += block) {
    if (observer.DispatchData(body + at, uint32(std::min(block, n - at))) != 0) break;
  }
  observer.DispatchCompleted(0);
  return 0;
}
