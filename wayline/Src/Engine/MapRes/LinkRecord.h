// The byte and bit codecs of the tile sections, and the detailed link record
// decoder shared by every reader of link records (the drawing loader, the
// route links and the road network).
//
// A detailed link record, in order:
//   head        H0 [H1] [count extensions]   TLinkRecordHead
//   display     byte D                       TLinkRecordHead::display
//   attributes  u16, or a preset of the base values (selector != 0)
//   routing     kind byte(s), connection tag, connected links, manoeuvre
//               list, speed byte(s), transition nibbles + 2 position bytes,
//               master byte or slave back offset       TLinkRoutingPart
//   geometry    bit stream of Huffman symbols (master: bits e r f, counts,
//               first point, deltas, name, admin area [+ tree value];
//               slave: its range of the master's points), then byte aligned
//   tail        per-direction values, lists L1 / L2, address record
//
// Every read is bounded by the end of the section: a read past it leaves the
// reader failed (ok == false) and returns 0; nothing is read beyond the end.
#pragma once
#include "Engine/MapRes/Huffman.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class CMapBaseValues;

// Little-endian numbers of a map section, bounded by its end.
struct TQ7MapBytes {
  const uint8* pos = nullptr;
  const uint8* end = nullptr;
  bool ok = true;

  TQ7MapBytes() {}
  TQ7MapBytes(const uint8* data, uint32 size) : pos(data), end(data + size) {}
  uint32 Left() const { return ok ? uint32(end - pos) : 0; }
  bool Need(uint32 n) {
    if (!ok || uint32(end - pos) < n) ok = false;
    return ok;
  }
  void Skip(uint32 n) {
    if (Need(n)) pos += n;
  }
  uint8 U8() { return Need(1) ? *pos++ : 0; }
  uint16 U16() {
    if (!Need(2)) return 0;
    uint16 v = uint16(pos[0] | pos[1] << 8);
    pos += 2;
    return v;
  }
  // 1 or 2 bytes, bit 0 of the first saying that a second follows; >> 1.
  uint32 Short();
  // The same bytes as a signed 8- or 16-bit value, shifted arithmetically.
  int32 SignedShort();
  // 1 to 4 bytes, (length - 1) in bits 0-1 of the first; >> 2.
  uint32 Compact() {
    uint32 length = 0;
    return Tagged(length) >> 2;
  }
  // Those bytes unshifted, and their number.
  uint32 Tagged(uint32& length) {
    if (!Need(1)) return 0;
    length = (pos[0] & 3u) + 1;
    if (!Need(length)) return 0;
    uint32 v = pos[0];
    if (length > 1) v |= uint32(pos[1]) << 8;
    if (length > 2) v |= uint32(pos[2]) << 16;
    if (length > 3) v |= uint32(pos[3]) << 24;
    pos += length;
    return v;
  }
  // The same, sign-extended from its length before the shift.
  int32 CompactS();
  // Base-128, low group first (at most 5 bytes).
  uint32 Varint();
};

// Huffman symbols of a bit stream (least significant bit first).
struct TQ7SymbolStream {
  const CHuffman* table = nullptr;
  TQ7BitReader bits;
  bool ok = true;

  TQ7SymbolStream(const CHuffman* t, const uint8* data, uint32 size) : table(t), bits(data, size) {}
  uint32 Bit() {
    uint32 b = bits.Bit();
    if (!bits.ok) ok = false;
    return b;
  }
  uint32 Bits(uint32 n) {
    uint32 v = bits.Bits(n);
    if (!bits.ok) ok = false;
    return v;
  }
  uint32 Symbol();
  // s1 even: s1 >> 1; odd: (s1 >> 1) | (s2 << 14).
  uint32 Long();
  // Bytes taken so far, the last partial byte included.
  uint32 BytesUsed() const { return (bits.pos + 7) >> 3; }
};

namespace TQ7LinkCodec {

// Rectangle of a tile in map units, y growing northwards.
struct TFrame {
  int32 west = 0, south = 0, east = 0, north = 0;
  static TFrame Of(const recti& r) {
    TFrame f;
    f.west = r.left;
    f.south = r.top;
    f.east = r.right;
    f.north = r.bottom;
    return f;
  }
};

enum : uint8 {
  kD_DirectionValues = 0x01,
  kD_List1 = 0x02,
  kD_Address = 0x10,
  kD_Named = 0x20,
  kD_List2 = 0x40,
  kD_Reversed = 0x80,
};
enum : uint16 {
  kA_DirectionMask = 0x0003,  // 1: only in the direction of the points, 2: only against it
  kA_Manoeuvres = 0x0004,     // list L3 present
  kA_Tunnel = 0x0100,
  kA_Style = 0x0400,
  kA_WideKind = 0x0800,       // kind field of 3 bytes
  kA_BackwardSpeed = 0x8000,  // speed field of 2 bytes
};

struct TLinkRecordHead {
  uint8 scheme = 0;  // 0..7, 8 for the long head
  uint16 endA = 0, endB = 0;
  uint8 selector = 0;
  bool master = false;
  bool layered = false;  // connected-link values carry the link's layer in bits 0-2
  uint8 display = 0;  // D byte
  uint16 attributes = 0;
  // Speed bytes, transition nibbles and position bytes follow the manoeuvre
  // list only in maps whose format version >> 2 is above 90.
  bool routingTail = true;
};
// Whether the records of a map carry the routing tail (true without base values).
bool HasRoutingTail(const CMapBaseValues* mbv);
// Head, display byte and attribute word; false when the bytes end. Records of
// the upper levels have no display byte (display false). There, flag bit 6
// (layered) says that the record continues in the next part of its tile and
// bit 7 (master) that the link has a composed record.
bool ReadHead(TQ7MapBytes& in, const CMapBaseValues* mbv, TLinkRecordHead& head, bool display = true);

// The fields between the attribute word and the geometry. Positions point
// into the section for the readers that decode the lists.
struct TLinkRoutingPart {
  uint32 kind = 0;             // 1 byte, or 3 bytes with kA_WideKind
  uint32 tag = 0;              // connection tag (compact number)
  const uint8* connections = nullptr;  // endA + endB compact numbers
  const uint8* manoeuvres = nullptr;   // list L3 (count byte first) or null
  uint8 speedForward = 0, speedBackward = 0;
  const uint8* transitions = nullptr;  // K nibbles
  uint32 transitionCount = 0;          // K
  uint8 posX = 0, posY = 0;
  const uint8* routingEnd = nullptr;  // the first byte after the routing fields
  uint8 masterByte = 0;   // masters only (M1)
  uint32 backOffset = 0;  // slaves only
};
// Number of turn nibbles K of a record.
uint32 TransitionCount(const TLinkRecordHead& head);
bool ReadRoutingPart(TQ7MapBytes& in, const TLinkRecordHead& head, TLinkRoutingPart& part);
// Steps over one list L3 entry list (count byte first).
bool SkipManoeuvres(TQ7MapBytes& in);

// Geometry of a master record.
struct TMasterGeometry {
  bool extra = false, raw = false, coarse = false;  // bits e, r, f
  uint32 total = 0;  // N
  uint32 own = 0;    // n
};
// Reads bits e r f and the counts. maxPoints bounds N (0: no bound).
bool ReadMasterCounts(TQ7SymbolStream& s, TMasterGeometry& g, uint32 maxPoints);
// Reads the first point and the N - 1 deltas into out[0..N-1] (stream order).
bool ReadMasterPoints(TQ7SymbolStream& s, const TMasterGeometry& g, const TFrame& frame, vec2i* out);
// Name and admin area numbers after the points. A name number of 0x2000000
// or more is refused (false, named set). treeValue is -1 without one.
struct TLinkNames {
  int64 nameNumber = -1;  // (offset << 1) | flag
  uint32 adminNumber = 0;
  int32 treeValue = -1;
  bool nameTooLarge = false;
};
bool ReadNames(TQ7SymbolStream& s, bool named, TLinkNames& names);
// A slave's range of its master's points: start and count.
bool ReadSlaveRange(TQ7SymbolStream& s, uint32& start, uint32& count);

// The fields after the geometry, up to the address record: the values of
// each travel direction the attribute word allows (a first value, and a
// second one when the first is not 0: the direction's lane pattern and
// lane-figure pattern indexes), list L1 (lanes: a link reference and a
// value each) and list L2 (signs: a text number whose bit 0 says that a
// value follows, and a link reference). The lists keep at most kTailItems
// entries each; their counts are the record's own.
struct TLinkTail {
  enum { kTailItems = 255 };
  struct TItem {
    uint32 reference = 0;  // link reference as stored
    uint32 value = 0;
    uint32 text = 0;  // signs: the text number
  };
  uint32 direction[2] = {0, 0};  // first values: along, against
  uint32 second[2] = {0, 0};     // second values: along, against (0 when the first is 0)
  uint32 laneCount = 0, signCount = 0;
  TItem lanes[kTailItems], signs[kTailItems];
};
bool ReadTail(TQ7MapBytes& in, const TLinkRecordHead& head, TLinkTail* out);
bool SkipTail(TQ7MapBytes& in, const TLinkRecordHead& head);

// House numbers of the two sides (index 0: side 1, 1: side 2).
struct TLinkAddress {
  int32 first[2] = {-1, -1}, last[2] = {-1, -1};
  int32 format[2] = {-1, -1};  // string offsets of the format texts
  uint8 scheme[2] = {0, 0};    // 1 odd, 2 even, other: all numbers
  bool descending[2] = {false, false};
};
bool ReadAddress(TQ7MapBytes& in, TLinkAddress* out);

// Steps over one whole record (head to address).
bool SkipRecord(TQ7MapBytes& in, const CMapBaseValues* mbv, const CHuffman* table, uint32 maxPoints);

}  // namespace TQ7LinkCodec
