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

bool TQ7DecodePoiRecord(TQ7MapBytes& in, uint8 cls, int32 tileX, int32 tileY, uint32 stringBase, TPoiStruct& poi) {
  const bool place = cls == 11 || cls == 12;
  const uint32 x = in.Short(), y = in.Short();
  poi.ptPosition = vec2i(tileX + int32(x >> 1), tileY + int32(y >> 1));
  poi.ptSecondPosition = poi.ptPosition;
  poi.nCategory = (x & 1) ? in.U8() : 0;
  poi.nCategory2 = (y & 1) ? in.U8() : 0;
  poi.wExtraValue = 0;
  if (place) {
    if (!(x & 1) && (y & 1)) poi.nCategory = 6;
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
    poi.ptSecondPosition.x = poi.ptPosition.x + ((a & 1) ? dx : -dx);
    poi.ptSecondPosition.y = poi.ptPosition.y + ((b & 1) ? -dy : dy);
  }
  poi.nShortValue = 0;
  poi.nClass = cls;
  poi.nFlags = uint8(TPoiStruct::kReadFlags | (further << TPoiStruct::kFurtherNamesShift));
  return in.ok;
}
