// Listeners of the traffic downloader: one that takes every record and
// translation and ignores the reports (tests derive from it and keep what
// they look at), one that counts the tile records and their bytes, one
// that counts the completed tile requests, one that notes every callback
// as a line, and the traffic manager's side of a translations download.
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

// Every callback of the traffic downloader as one line, in order
// ("complete R list K..." or "complete R null", "translations R",
// "factors F... / T", "tile K HEX flags length", "validity S", "table CODE
// DATA", "unavailable", "url changed"); completions counted for waiting,
// the expiries and sessions kept; tiles taken unless the test says not.
struct TrafficDownloadLines : CTrafficDownloader::IListener {
  // Lower-case hex digits, two a byte.
  static std::string HexOf(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
      out += digits[c >> 4];
      out += digits[c & 15];
    }
    return out;
  }
  void Add(const std::string& line) {
    std::lock_guard<std::mutex> g(m);
    lines.push_back(line);
  }
  void ReceiveTilesComplete(int32 result, size_t session, CTrafficDownloader::TReqTilesLits* tiles) override {
    std::string list;
    if (tiles)
      for (uint32 i = 0; i < tiles->size(); ++i) list += " " + std::to_string((*tiles)[i].nTileKey);
    Add("complete " + std::to_string(result) + (tiles ? " list" + list : " null"));
    std::lock_guard<std::mutex> g(m);
    sessions.push_back(session);
    ++completions;
    cv.notify_all();
  }
  void ReceiveTranslationsComplete(int32 result, size_t) override {
    Add("translations " + std::to_string(result));
    std::lock_guard<std::mutex> g(m);
    ++completions;
    cv.notify_all();
  }
  void ReceiveSpeedFactors(const float* f, uint32 n, float threshold) override {
    std::string s = "factors";
    for (uint32 i = 0; i < n; ++i) s += " " + std::to_string(f[i]);
    Add(s + " / " + std::to_string(threshold));
  }
  bool ReceiveTileData(uint32 key, const uint8* data, uint32 size, bool ec, bool fc, bool he, bool hf, uint32 el,
                       const tq7PTime* expiry) override {
    Add("tile " + std::to_string(key) + " " + HexOf(std::string(reinterpret_cast<const char*>(data), size)) +
        " " + std::to_string(ec) + std::to_string(fc) + std::to_string(he) + std::to_string(hf) + " " +
        std::to_string(el));
    std::lock_guard<std::mutex> g(m);
    expiries.push_back(expiry ? expiry->GetValue() : -1);
    return acceptTiles;
  }
  void ReceiveValidity(size_t, int32 seconds) override { Add("validity " + std::to_string(seconds)); }
  bool ReceiveTranslationData(const TLanguageCode* language, const uint8* data, uint32 size) override {
    char code[24];
    language->ToString(code);
    Add(std::string("table ") + code + " " + std::string(reinterpret_cast<const char*>(data), size));
    return true;
  }
  void ServiceUnavailable() override { Add("unavailable"); }
  void URLChanged() override { Add("url changed"); }

  bool WaitCompletions(int n, int ms = 5000) {
    std::unique_lock<std::mutex> g(m);
    return cv.wait_for(g, std::chrono::milliseconds(ms), [&] { return completions >= n; });
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> g(m);
    return lines;
  }

  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> lines;
  std::vector<int64> expiries;
  std::vector<size_t> sessions;
  int completions = 0;
  bool acceptTiles = true;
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
