// The traffic downloader's listener that notes every callback as a line
// (the tile payloads in hex, as the loopback server scripts them).
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/MapOverlay/Traffic/TrafficDownloader.h"
#include "support/online_server.h"

namespace wayline_test {

// Every callback of the traffic downloader as one line, in order
// ("complete R list K..." or "complete R null", "translations R",
// "factors F... / T", "tile K HEX flags length", "validity S", "table CODE
// DATA", "unavailable", "url changed"); completions counted for waiting,
// the expiries and sessions kept; tiles taken unless the test says not.
struct TrafficDownloadLines : CTrafficDownloader::IListener {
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
    Add("tile " + std::to_string(key) + " " + Hex(std::string(reinterpret_cast<const char*>(data), size)) +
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

}  // namespace wayline_test
