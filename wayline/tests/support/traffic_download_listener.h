// Listeners of the traffic downloader: one that takes every record and
// translation and ignores the reports (tests derive from it and keep what
// they look at), one that counts the tile records and their bytes, and
// one that counts the completed tile requests.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "Engine/MapOverlay/Traffic/TrafficDownloader.h"

namespace wayline_test {

struct QuietTrafficListener : CTrafficDownloader::IListener {
  void ReceiveTilesComplete(int32, size_t, CTrafficDownloader::TReqTilesLits*) override {}
  void ReceiveTranslationsComplete(int32, size_t) override {}
  void ReceiveSpeedFactors(const float*, uint32, float) override {}
  bool ReceiveTileData(uint32, const uint8*, uint32, bool, bool, bool, bool, uint32, const tq7PTime*) override {
    return true;
  }
  void ReceiveValidity(size_t, int32) override {}
  bool ReceiveTranslationData(const TLanguageCode*, const uint8*, uint32) override { return true; }
  void ServiceUnavailable() override {}
  void URLChanged() override {}
};

struct CountingTrafficListener : QuietTrafficListener {
  bool ReceiveTileData(uint32, const uint8*, uint32 size, bool, bool, bool, bool, uint32, const tq7PTime*) override {
    bytes += size;
    ++records;
    return true;
  }
  uint64 bytes = 0;
  uint32 records = 0;
};

// Counts the traffic downloader's completed tile requests; a test can wait
// for a number of them.
struct TileCompletions : QuietTrafficListener {
  void ReceiveTilesComplete(int32, size_t, CTrafficDownloader::TReqTilesLits*) override {
    std::lock_guard<std::mutex> g(m);
    ++count;
    cv.notify_all();
  }
  bool Wait(int n) {
    std::unique_lock<std::mutex> g(m);
    return cv.wait_for(g, std::chrono::seconds(10), [&] { return count >= n; });
  }
  std::mutex m;
  std::condition_variable cv;
  int count = 0;
};

}  // namespace wayline_test
