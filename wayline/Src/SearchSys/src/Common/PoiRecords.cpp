/*
 * Decodes packed points of interest from map bytes into TPoiStruct. One template, DecodePoi, holds
 * the record layout and runs over either of two byte readers: the bounds-checked TQ7MapBytes, or a
 * plain pointer when enough bytes remain for the longest record. After a successful call to either
 * entry point the reader stands just past the record, so records can be walked in sequence; the
 * skip variant hands back only the position.
 */
#include "SearchSys/inc/Common/PoiRecords.h"

void TPoiStruct::Reset() {
  ptPosition = vec2i(0x7FFFFFFF, 0x7FFFFFFF);
  for (int32& v : arrReserved) v = 0x7FFFFFFF;
  for (uint32& v : arrNameOffsets) v = 0;
  nShortValue = 32767;
  nClass = nCategory = nCategory2 = 0xFF;
  arrBytes[0] = arrBytes[1] = 0x7F;
  nFlags = 0;
  wExtraValue = 0;
}

namespace {

const uint32 kLongestRecord = kTQ7LongestPoiRecord;

// The map's numbers read where the bytes are known to hold a whole record.
struct TUncheckedBytes {
  const uint8* pos;
  uint8 U8() { return *pos++; }
  // The low bit selects the length: byte 0x0A gives 5, while 0x03 0x01 gives 0x0103 >> 1 = 129, so
  // values stay below 32768.
  uint32 Short() {
    if (!(pos[0] & 1)) return uint32(*pos++) >> 1;
    const uint32 v = uint32(pos[0] | pos[1] << 8) >> 1;
    pos += 2;
    return v;
  }
  // The low two bits hold the byte count less one: 0x05 0x01 is two bytes, 0x0105 >> 2 = 65.
  uint32 Compact() {
    const uint32 length = (pos[0] & 3u) + 1;
    uint32 v = 0;
    for (uint32 i = 0; i < length; ++i) v |= uint32(pos[i]) << (8 * i);
    pos += length;
    return v >> 2;
  }
};

template <typename Bytes>
void DecodePoi(Bytes& in, uint8 cls, int32 tileX, int32 tileY, uint32 stringBase, TPoiStruct& poi) {
  const bool place = cls == 11 || cls == 12;
  const uint32 x = in.Short(), y = in.Short();
  // both positions from a local: reading the record's position back would
  // wait for its two halves to be stored
  const vec2i at(tileX + int32(x >> 1), tileY + int32(y >> 1));
  poi.ptPosition = at;
  poi.ptSecondPosition = at;
  poi.nCategory = (x & 1) ? in.U8() : 0;
  poi.nCategory2 = (y & 1) ? in.U8() : 0;
  poi.wExtraValue = 0;
  if (place) {
    if (!(x & 1) && (y & 1)) poi.nCategory = 6;
    // For places a byte above 0x80 carries an extra value instead of a category: 0x85 becomes
    // 0x105 = 261.
    if (poi.nCategory2 > 0x80) {
      poi.wExtraValue = uint16(poi.nCategory2 + 0x80);
      poi.nCategory2 = 0;
    }
  }
  const uint32 t = in.Compact();
  const uint32 further = t & 3;
  poi.arrNameOffsets[0] = stringBase + (t >> 2);
  poi.arrNameOffsets[1] = poi.arrNameOffsets[2] = 0;
  for (uint32 k = 0; k < further; ++k) {
    const uint32 v = in.Compact();
    if (k < 2) poi.arrNameOffsets[k + 1] = stringBase + v;  // a third further name is read past
  }
  const uint32 s = in.Short();
  poi.dwValue = place ? s >> 1 : s;
  if (place && (s & 1)) {
    const uint32 a = in.Short(), b = in.Short();
    const int32 dx = int32(a >> 1), dy = int32(b >> 1);
    // The low sign bits work in opposite ways: a set bit adds in x but subtracts in y.
    poi.ptSecondPosition.x = at.x + ((a & 1) ? dx : -dx);
    poi.ptSecondPosition.y = at.y + ((b & 1) ? -dy : dy);
  }
  poi.nShortValue = 0;
  poi.nClass = cls;
  poi.nFlags = uint8(TPoiStruct::kReadFlags | (further << TPoiStruct::kFurtherNamesShift));
}

}  // namespace

bool TQ7DecodePoiRecord(TQ7MapBytes& in, uint8 cls, int32 tileX, int32 tileY, uint32 stringBase, TPoiStruct& poi) {
  // away from the end of the bytes no number needs its own bounds check
  if (in.ok && uint32(in.end - in.pos) >= kLongestRecord) {
    TUncheckedBytes fast{in.pos};
    DecodePoi(fast, cls, tileX, tileY, stringBase, poi);
    in.pos = fast.pos;
    return true;
  }
  DecodePoi(in, cls, tileX, tileY, stringBase, poi);
  // poi has been written to even when this returns false.
  return in.ok;
}

bool TQ7SkipPoiRecordChecked(TQ7MapBytes& in, uint8 cls, int32 tileX, int32 tileY, vec2i& position) {
  TPoiStruct poi;
  DecodePoi(in, cls, tileX, tileY, 0, poi);
  position = poi.ptPosition;
  return in.ok;
}
