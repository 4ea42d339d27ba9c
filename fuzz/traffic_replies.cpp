// The traffic service's replies as the downloader's session parses them.
//
// Input: a mode byte and a slice byte, then the reply body. Mode bit 0: a
// translations reply (else a tiles reply); bit 1: the tiles reply's
// "TFFLAGS" has bit 0 (a speed-factor block follows the validity); bit 2:
// the listener refuses the second record. The body is fed in slices of
// (slice byte + 1) bytes, then the transfer completes. Every delivered unit
// must keep within its bounds: at most 16 factors, an events length within
// the payload, a payload present when it has a size.
#include <cstring>

#include "Engine/MapOverlay/Traffic/TrafficDownloader.h"
#include "Platform/Internet/HttpEngines/HttpEngineHeader.h"
#include "wayline_fuzz.h"

namespace {

struct Listener : CTrafficDownloader::IListener {
  void ReceiveTilesComplete(int32, size_t, CTrafficDownloader::TReqTilesLits* tiles) override {
    if (tiles) FUZZ_CHECK(tiles->size() <= 3);
  }
  void ReceiveTranslationsComplete(int32, size_t) override {}
  void ReceiveSpeedFactors(const float* factors, uint32 count, float) override {
    FUZZ_CHECK(count <= CTrafficDownloader::kMaxSpeedFactors);
    float sum = 0;
    for (uint32 i = 0; i < count; ++i) sum += factors[i];
    (void)sum;
  }
  bool ReceiveTileData(uint32, const uint8* data, uint32 size, bool, bool, bool hasEvents, bool hasFlows,
                       uint32 eventsLength, const tq7PTime* expiry) override {
    FUZZ_CHECK(expiry != nullptr);
    FUZZ_CHECK(eventsLength <= size);
    FUZZ_CHECK(size == 0 || data != nullptr);
    if (!hasEvents && !hasFlows) FUZZ_CHECK(size == 0);
    uint32 sum = 0;
    for (uint32 i = 0; i < size; ++i) sum += data[i];
    (void)sum;
    return !refuseSecond || ++records < 2;
  }
  void ReceiveValidity(size_t, int32 seconds) override { FUZZ_CHECK(seconds >= 0 && seconds < 32768); }
  bool ReceiveTranslationData(const TLanguageCode* language, const uint8* data, uint32 size) override {
    FUZZ_CHECK(language != nullptr);
    uint32 sum = 0;
    for (uint32 i = 0; i < size; ++i) sum += data[i];
    (void)sum;
    return true;
  }
  void ServiceUnavailable() override {}
  void URLChanged() override {}
  bool refuseSecond = false;
  int records = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size < 2 || size > 1 << 16) return 0;
  const uint8_t mode = data[0];
  const uint32 slice = uint32(data[1]) + 1;
  data += 2;
  size -= 2;
  CTrafficDownloader downloader(nullptr, nullptr);
  CTrafficDownloader::TSession session(&downloader);
  Listener listener;
  listener.refuseSecond = (mode & 4) != 0;
  session.BeginReply(&listener, (mode & 1) ? 0 : 1);
  CTrafficDownloader::TReqTilesLits& tiles = session.GetTiles();
  for (uint32 key : {100u, 107u, 300000u}) tiles.push_back({key, 0, 0});
  HttpEngineHeader header(tq7PAString((mode & 2) ? "HTTP/1.1 200 OK\r\nTFFLAGS: 1\r\n\r\n" : "HTTP/1.1 200 OK\r\n\r\n"));
  session.HeaderRecieved(header);
  int result = 0;
  for (size_t at = 0; at < size && result == 0; at += slice) {
    const uint32 n = uint32(size - at < slice ? size - at : slice);
    result = session.DataReceived(data + at, n);
    FUZZ_CHECK(result <= 0);
  }
  session.HttRequestCompleted(result < 0 ? -6 : 0);
  return 0;
}
