// The fixture of the satellite zone-file and square tests: a platform, a
// zone cache on a fresh folder, and squares stored the way the download
// stores them.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/MapRes/WorldMap/SatZoneFiles.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "support/capture_log.h"

namespace sat_test {

using Bytes = std::vector<uint8_t>;
typedef ISatelliteSquareCache::TDataType TKindArg;
const TKindArg kImage = ISatelliteSquareCache::kImagery;

inline uint64 Key(uint32 x, uint32 y, uint32 level) { return CSatQTreeZones::MakeKey(x, y, level); }

// The record as the service sends it: key, size, image.
inline Bytes SquareRecord(uint64 key, const Bytes& image) {
  Bytes r;
  for (int i = 0; i < 8; ++i) r.push_back(uint8(key >> (8 * i)));
  const uint32 n = uint32(image.size());
  for (int i = 0; i < 4; ++i) r.push_back(uint8(n >> (8 * i)));
  r.insert(r.end(), image.begin(), image.end());
  return r;
}

// Stores a square into the zone cache the way the download does: start,
// whole blocks, rest. The square's start, or the failure.
inline int32 StoreSquare(TSquareCache& cache, uint64 key, const Bytes& image, uint32 chunk = 700) {
  const Bytes r = SquareRecord(key, image);
  const int32 start = cache.NewSquareStart(key, uint32(r.size()), kImage);
  if (start < 0) return start;
  uint32 at = 0;
  while (r.size() - at > chunk) {
    uint32 n = chunk;
    if (!cache.NewSquareData(key, uint32(start) + at, r.data() + at, n, kImage, -1)) return -2;
    at += n;
  }
  uint32 n = uint32(r.size() - at);
  if (!cache.NewSquareData(key, uint32(start) + at, r.data() + at, n, kImage, start)) return -2;
  return start;
}

class SatZoneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    tq7Platform::Get()->GetLogger()->SetHook(&log);
    char tmpl[] = "/tmp/wayline_zones_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir = std::string(tmpl) + "/";
    folder.AssignUTF8(dir.c_str());
    ASSERT_TRUE(cache.Init(&zones, folder.GetString()));
  }
  void TearDown() override {
    cache.Close();
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(0, std::system(cmd.c_str()));
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::Shutdown(0);
  }

  std::string PathOf(uint64 zone) {
    tq7PWString name;
    TSquareCache::FormatZoneFileName(folder, zone, name);
    return tq7PAString(name.GetString()).GetString();
  }
  static Bytes FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  static uint32 LE32(const Bytes& b, size_t at) {
    return uint32(b[at]) | uint32(b[at + 1]) << 8 | uint32(b[at + 2]) << 16 | uint32(b[at + 3]) << 24;
  }
  static Bytes Record(uint64 key, const Bytes& image) { return SquareRecord(key, image); }
  static Bytes Image(size_t n, uint8 seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8(seed + i * 7);
    return b;
  }
  // Stores a square the way the download does.
  int32 Store(uint64 key, const Bytes& image, uint32 chunk = 700) { return StoreSquare(cache, key, image, chunk); }
  static void ClearError() {
    if (tq7PException* e = tq7PException::GetLast()) e->type = e->code = 0;
  }
  int32 LastType() {
    tq7PException* e = tq7PException::GetLast();
    return e ? e->type : 0;
  }
  int32 LastCode() {
    tq7PException* e = tq7PException::GetLast();
    return e ? e->code : 0;
  }

  wayline_test::CaptureLog log;
  CSatQTreeZones zones;
  TSquareCache cache;
  std::string dir;
  tq7PWString folder;
};

}  // namespace sat_test
