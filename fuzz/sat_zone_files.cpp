// Satellite zone files: the input is one zone file of a level-3 zone (an
// 85-square offset table) or, with the first byte odd, of a level-0 zone
// (21 squares). Every square of the zone is asked for, as bytes and as a
// loaded square (its image decoded); a square that reads is stored again
// through the write protocol and must read back the same.
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/MapRes/WorldMap/SatZoneFiles.h"
#include "wayline_fuzz.h"

namespace {
// Every square key of a zone, deepest level first.
std::vector<uint64> ZoneSquares(uint64 zone) {
  uint32 x, y, level;
  CSatQTreeZones::SplitKey(zone, x, y, level);
  const uint32 last = level == 0 ? 2 : 6;
  std::vector<uint64> keys;
  for (uint32 l = level; l <= last; ++l) {
    const uint32 d = l - level;
    for (uint32 j = 0; j < (1u << d); ++j)
      for (uint32 i = 0; i < (1u << d); ++i) keys.push_back(CSatQTreeZones::MakeKey((x << d) + i, (y << d) + j, l));
  }
  return keys;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const std::string dir = fuzz::WaylinePlatform();
  const uint64 zone = (data[0] & 1) ? CSatQTreeZones::MakeKey(0, 0, 0) : CSatQTreeZones::MakeKey(3, 2, 3);
  CSatQTreeZones zones;
  TSquareCache cache;
  tq7PWString folder;
  folder.AssignUTF8(dir.c_str());
  FUZZ_CHECK(cache.Init(&zones, folder.GetString()));
  tq7PWString name;
  FUZZ_CHECK(TSquareCache::FormatZoneFileName(folder, zone, name));
  const std::string path = tq7PAString(name.GetString()).GetString();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  std::vector<std::vector<uint8>> images;
  std::vector<uint64> found;
  TSquareDataProvider pool(nullptr, nullptr);
  FUZZ_CHECK(pool.Reserve());
  for (uint64 key : ZoneSquares(zone)) {
    (void)cache.IsSquareStored(key);
    TSquare square{key, 0, nullptr};
    bool known, ready;
    square.pData = pool.Acquire(key, known);
    FUZZ_CHECK(square.pData != nullptr);
    if (!cache.ReadSquare(square, ready)) FUZZ_CHECK(!ready && !square.pData->Image.HasBits());
    pool.Release(key, square.pData, true);
    std::vector<uint8> image;
    if (cache.ReadSquareBytes(key, image) == TSquareCache::kRead) {
      found.push_back(key);
      images.push_back(image);
    }
  }
  cache.Close();
  std::remove(path.c_str());
  FUZZ_CHECK(cache.Init(&zones, folder.GetString()));
  for (size_t k = 0; k < found.size() && k < 4; ++k) {
    const std::vector<uint8>& image = images[k];
    std::vector<uint8> record(12 + image.size());
    for (int i = 0; i < 8; ++i) record[i] = uint8(found[k] >> (8 * i));
    const uint32 n = uint32(image.size());
    for (int i = 0; i < 4; ++i) record[8 + i] = uint8(n >> (8 * i));
    std::copy(image.begin(), image.end(), record.begin() + 12);
    const int32 start = cache.NewSquareStart(found[k], uint32(record.size()), ISatelliteSquareCache::kImagery);
    FUZZ_CHECK(start > 0);
    uint32 left = uint32(record.size());
    FUZZ_CHECK(cache.NewSquareData(found[k], uint32(start), record.data(), left, ISatelliteSquareCache::kImagery,
                                   start));
    cache.TakeCompletions();
    std::vector<uint8> back;
    FUZZ_CHECK(cache.ReadSquareBytes(found[k], back) == TSquareCache::kRead && back == image);
  }
  cache.Close();
  std::remove(path.c_str());
  return 0;
}
