// Points of interest of a tile's node block, as the location engine and the
// offline search read them: position, class, categories, names and value.
#pragma once
#include "Engine/MapRes/LinkRecord.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

// One point of interest; callers keep arrays of them and Reset before use.
struct TPoiStruct {
  enum : uint8 { kReadFlags = 0x0F, kFurtherNamesShift = 4, kLeftOfLink = 0x40 };
  TPoiStruct() { Reset(); }
  virtual ~TPoiStruct() {}
  virtual void Reset();
  // The number of further names (0-3) recorded in the flags.
  uint32 FurtherNames() const { return (nFlags >> kFurtherNamesShift) & 3; }

  vec2i ptPosition;        // map-relative: x east of the map's left, y south of its top
  vec2i ptSecondPosition;  // equals the position unless the record gives a second one
  int32 arrReserved[4];
  uint32 arrNameOffsets[3];  // absolute offsets of the name and up to two further names
  uint32 dwValue = 0;
  int16 nShortValue;
  uint8 nClass;
  uint8 nCategory;
  uint8 nCategory2;
  uint8 arrBytes[2];
  uint8 nFlags;
  uint16 wExtraValue;  // classes 11 and 12: a second category above 0x80, plus 0x80
};

// A point of interest found along a link.
struct TPoiStructLink : public TPoiStruct {
  TPoiStructLink() { ResetLinkFields(); }
  void Reset() override {
    TPoiStruct::Reset();
    ResetLinkFields();
  }
  void ResetLinkFields() { dwDistanceToLink = dwDistanceAlong = dwRecordPosition = dwStringTile = 0xFFFFFFFFu; }

  uint32 dwDistanceToLink;  // metres; all bits when none
  uint32 dwDistanceAlong;   // metres from the link's start
  uint32 dwRecordPosition;  // offset of the record in the map data
  uint32 dwStringTile;      // tile whose string block holds the names
};

// The polyline that GetTilePOIsAlongLink searches along.
struct TPoiSearchLinkData {
  const vec2i* pPoints = nullptr;  // map-relative
  int32 nPointCount = 0;
  int32 nWidth = 0;  // corridor half-width: map units for the segment boxes, metres as the largest distance
  int32 nReserved = 0;
  const int32* pDistances = nullptr;  // distance along the link at each point (metres)
  int32 nBaseDistance = 0;            // metres added to every distance along
};

// Decodes one point-of-interest record of class cls from in (advanced past
// it) into poi; tileX and tileY are the tile's map-relative corner and
// stringBase the offset of the names' string block. False when the record
// runs past the bytes.
bool TQ7DecodePoiRecord(TQ7MapBytes& in, uint8 cls, int32 tileX, int32 tileY, uint32 stringBase, TPoiStruct& poi);
// The longest point-of-interest record: X and Y, both categories, the name
// and three further names, S and the second position.
const uint32 kTQ7LongestPoiRecord = 2 + 2 + 1 + 1 + 4 * 4 + 2 + 2 + 2;

// TQ7SkipPoiRecord for a record that may run past the bytes: every number
// read with its own bounds check.
bool TQ7SkipPoiRecordChecked(TQ7MapBytes& in, uint8 cls, int32 tileX, int32 tileY, vec2i& position);

// The position of the point-of-interest record of class cls at p, which
// lies at least kTQ7LongestPoiRecord bytes before the end of its bytes (no
// number needs a bounds check), and where the next record starts. Always
// inlined: a tile's listing calls it for every record, and the record's
// start and position stay in registers.
__attribute__((always_inline)) inline const uint8* TQ7SkipPoiRecordAt(const uint8* p, uint8 cls, int32 tileX, int32 tileY, vec2i& position) {
  auto shortNumber = [&p]() {
    if (!(p[0] & 1)) return uint32(*p++) >> 1;
    const uint32 v = uint32(p[0] | p[1] << 8) >> 1;
    p += 2;
    return v;
  };
  const uint32 x = shortNumber(), y = shortNumber();
  position = vec2i(tileX + int32(x >> 1), tileY + int32(y >> 1));
  p += (x & 1) + (y & 1);  // the categories
  const uint32 further = (p[0] >> 2) & 3u;  // as the name's compact number & 3
  for (uint32 k = 0; k <= further; ++k) p += (p[0] & 3u) + 1;  // the names
  const uint32 s = shortNumber();
  if ((cls == 11 || cls == 12) && (s & 1)) {
    shortNumber();
    shortNumber();
  }
  return p;
}

// Reads only the position of one point-of-interest record of class cls
// from in (advanced past the record, as TQ7DecodePoiRecord advances it);
// the position as TQ7DecodePoiRecord gives it. False when the record runs
// past the bytes. Inline: a tile's listing calls it for every record.
inline bool TQ7SkipPoiRecord(TQ7MapBytes& in, uint8 cls, int32 tileX, int32 tileY, vec2i& position) {
  if (!(in.ok && uint32(in.end - in.pos) >= kTQ7LongestPoiRecord))
    return TQ7SkipPoiRecordChecked(in, cls, tileX, tileY, position);
  in.pos = TQ7SkipPoiRecordAt(in.pos, cls, tileX, tileY, position);
  return true;
}
