// The satellite square cache of the online download: records the squares
// started (each at offset 1000 of its file), their data and which ended or
// failed, and the batches completed; it refuses the starts a test names and
// takes whole 512-byte blocks until a square's last piece.
#pragma once
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Engine/Utils/SatelliteSquareCache.h"

namespace wayline_test {

class SquareRecorder : public ISatelliteSquareCache {
 public:
  int32 NewSquareStart(uint64 key, uint32 length, TDataType) override {
    std::lock_guard<std::mutex> g(m);
    if (refuseStart.count(key)) return -1;
    starts[key] = length;
    data[key].clear();
    return 1000;
  }
  bool NewSquareData(uint64 key, uint32 offset, const uint8* bytes, uint32& length, TDataType,
                     int32 start) override {
    std::lock_guard<std::mutex> g(m);
    if (start == -1) length = length / 512 * 512;  // whole blocks until the last piece
    std::string& d = data[key];
    if (offset != 1000 + d.size()) return false;
    d.append(reinterpret_cast<const char*>(bytes), length);
    if (start != -1) done.push_back(key);
    return true;
  }
  void CancelSquare(uint64 key, uint32) override {
    std::lock_guard<std::mutex> g(m);
    failed.push_back(key);
  }
  void SquaresCompleted() override {
    std::lock_guard<std::mutex> g(m);
    ++batches;
  }
  std::mutex m;
  std::map<uint64, uint32> starts;
  std::map<uint64, std::string> data;
  std::vector<uint64> done, failed;
  std::set<uint64> refuseStart;
  int batches = 0;
};

}  // namespace wayline_test
