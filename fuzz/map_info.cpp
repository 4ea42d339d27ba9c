// Map information: the first byte picks the form (bit 0: the versioned
// record of region files, else the map information block; bit 1: a whole
// load of the record), the rest is the block or the record (u32 length
// first). Whatever loads is queried through every accessor.
#include <vector>

#include "Engine/MapRes/MapInfo.h"
#include "Platform/Streams/MemStream.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 18) return 0;
  fuzz::WaylinePlatform();
  const uint8_t mode = data[0];
  std::vector<uint8_t> bytes(data + 1, data + size);
  tq7PBinMem stream(bytes.data(), uint32(bytes.size()));
  CTQ7MapInfo info;
  const bool whole = (mode & 2) != 0;
  const bool loaded = (mode & 1) ? info.LoadFromStream(stream, whole) : info.FillOffboardInfo(stream);
  (void)loaded;
  uint32 sum = info.GetCountryCount() + info.GetKind() + info.GetValueC();
  for (uint32 k = 0; k < info.GetCountryCount(); ++k) sum += info.HasCountry(info.GetCountry(k));
  for (uint32 l = 0; l < info.GetSquareLevelCount(); ++l) {
    const uint16* squares = info.GetSquares(l);
    for (uint32 i = 0; squares && i < info.GetSquareCount(l); ++i) sum += squares[i];
  }
  std::vector<vec2i> points;
  for (uint32 c = 0; c < info.GetOutlineCountryCount(); ++c)
    for (uint32 level = 0; level < 2; ++level)
      for (uint32 r = 0; r < info.GetRingCount(c, level); ++r) {
        points.resize(info.GetRingPointCount(c, level, r) + 1);
        FUZZ_CHECK(info.GetRingPoints(c, level, r, points.data()) + 1 == points.size());
        sum += uint32(points[0].x);
      }
  for (uint32 k = 1; k <= 8; ++k) {
    const wchar* t = info.GetText(k);
    sum += t ? t[0] : 0;
  }
  (void)sum;
  return 0;
}
