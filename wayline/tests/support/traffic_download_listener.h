// Listeners of the traffic downloader: one that takes every record and
// translation and ignores the reports (tests derive from it and keep what
// they look at), and one that counts the tile records and their bytes.
#pragma once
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

}  // namespace wayline_test
