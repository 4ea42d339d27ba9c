// Listeners of the traffic downloader: one that takes every record and
// translation and ignores the reports (tests derive from it and keep what
// they look at), one that counts the tile records and their bytes, one
// that counts the completed tile requests, and the traffic manager's side
// of a translations download.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/MapOverlay/Traffic/TrafficDownloader.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/MapOverlay/Traffic/TrafficTranslations.h"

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

// The traffic manager's side of a translations download: payloads go into
// the translations, a failed download lets the language be asked again;
// the results are kept.
struct TranslationStoreListener : QuietTrafficListener {
  explicit TranslationStoreListener(CTrafficManager::TTranslations* t) : translations(t) {}
  void ReceiveTranslationsComplete(int32 result, size_t) override {
    if (result != 0) translations->ClearPending();
    std::lock_guard<std::mutex> g(m);
    results.push_back(result);
  }
  bool ReceiveTranslationData(const TLanguageCode* l, const uint8* data, uint32 size) override {
    return translations->Store(l, data, size);
  }
  size_t Completions() {
    std::lock_guard<std::mutex> g(m);
    return results.size();
  }
  CTrafficManager::TTranslations* translations;
  std::mutex m;
  std::vector<int32> results;
};

}  // namespace wayline_test
