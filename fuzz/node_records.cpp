// Road-network records over fuzzed bytes. First byte bit 7 clear: a node
// block, classes 0 to 14 in turn, each a short-number count and that many
// node records (classes up to 12 also read as points of interest, which
// must take the same bytes, and stepped over for their positions alone,
// which must end at the same byte with the same position), decoded until the block ends or a record runs past it (the
// first two bytes are the tile's corner offsets). Bit 7 set: address parts
// back to back, decoded with format texts (some with conversions of every
// kind) and stepped over, both ending at the same byte.
#include <cstddef>
#include <cstdint>

#include "Engine/MapRes/LinkRecord.h"
#include "SearchSys/inc/Common/AddressRecord.h"
#include "SearchSys/inc/Common/NodeRecords.h"
#include "SearchSys/inc/Common/PoiRecords.h"

namespace {
struct Formats : IAddressFormats {
  const wchar* GetFormat(uint32 reference) override {
    static const wchar* const kTexts[4] = {u"%d", u"%s%n%x %d", u"%-11d%%", nullptr};
    return kTexts[reference & 3];
  }
};

int Addresses(const uint8_t* data, size_t size) {
  static TLocAddressRecord record;
  Formats formats;
  TQ7MapBytes in(data, uint32(size)), skip(data, uint32(size));
  while (in.Left() > 0) {
    const bool decoded = TQ7DecodeAddressRecord(in, &record, &formats);
    const bool stepped = TQ7DecodeAddressRecord(skip, nullptr, nullptr);
    if (decoded != stepped || in.pos != skip.pos) __builtin_trap();
    if (!decoded) break;
  }
  return 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  if (data[0] & 0x80) return Addresses(data + 1, size - 1);
  const int32 tileX = int32(data[0]) * 1000, tileY = int32(data[1]) * 1000;
  const uint8* block = data + 2;
  const uint32 length = uint32(size - 2);
  static TNodeAllData node;
  uint32 position = 0;
  for (uint8 cls = 0; cls <= 14 && position < length; ++cls) {
    TQ7MapBytes count(block + position, length - position);
    uint32 n = count.Short();
    if (!count.ok) return 0;
    position = uint32(count.pos - block);
    while (n-- > 0) {
      node.nClass = cls;
      const uint32 before = position;
      // classes up to 12 are points of interest too, of the same length
      static TPoiStruct poi;
      TQ7MapBytes poiBytes(block + position, length - position);
      const bool poiRead = cls > 12 || TQ7DecodePoiRecord(poiBytes, cls, tileX, tileY, 100, poi);
      // stepping over a point of interest for its position alone ends at
      // the same byte with the same position
      if (cls <= 12) {
        TQ7MapBytes skipBytes(block + position, length - position);
        vec2i at;
        const bool skipped = TQ7SkipPoiRecord(skipBytes, cls, tileX, tileY, at);
        if (skipped != poiRead || (poiRead && (skipBytes.pos != poiBytes.pos || at != poi.ptPosition)))
          __builtin_trap();
      }
      if (TQ7DecodeNodeRecord(block, length, position, &node, tileX, tileY) != kRME_OK) {
        if (position != before || (cls <= 12 && poiRead)) __builtin_trap();
        return 0;
      }
      if (position <= before || position > length) __builtin_trap();
      if (!poiRead || (cls <= 12 && poiBytes.pos != block + position)) __builtin_trap();
    }
  }
  return 0;
}
