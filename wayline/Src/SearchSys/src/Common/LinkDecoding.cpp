/*
 * Decodes packed link records into routing data, drawing data and lists of upper-level components.
 * Each decoder resets its status and reads the fields strictly in stored order, since the position
 * of a field depends on the ones before it. TQ7RecordTile supplies the tile id and frame that turn
 * relative link references and positions into full ones. A drawing record may be a slave, which
 * takes its shape and names from a second record, its master. Faults are reported through Fail,
 * and the output may then be partly filled, so it is meaningful only after success.
 */
#include "SearchSys/inc/Common/LinkDecoding.h"

#include <algorithm>

#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/MapRes/MapFormat.h"

using namespace TQ7LinkCodec;

// Orders the edges so that west <= east and south <= north whichever way round rect is given. The
// map's left and top are kept as the origin that ReadShape measures from.
TQ7RecordTile TQ7RecordTile::Of(uint32 id, const recti& rect, const recti& mapRect) {
  TQ7RecordTile t;
  t.id = id;
  TQ7DecodeTileId(id, t.column, t.row, t.level);
  t.frame.west = std::min(rect.left, rect.right);
  t.frame.east = std::max(rect.left, rect.right);
  t.frame.south = std::min(rect.top, rect.bottom);
  t.frame.north = std::max(rect.top, rect.bottom);
  t.mapLeft = mapRect.left;
  t.mapTop = mapRect.top;
  return t;
}

// Added in signed arithmetic so that -1 steps back a column or row; the level stays the same.
uint32 TQ7RecordTile::Neighbour(int32 dc, int32 dr) const {
  return TQ7MakeTileId(uint32(int32(column) + dc), uint32(int32(row) + dr), level);
}

// Bits 0 and 1 step one column forward or back, bits 2 and 3 one row. For example 6 means one
// column back and one row forward. Higher bits are ignored, so callers pass the whole value and
// shift the nibble out afterwards.
uint32 TQ7RecordTile::NibbleNeighbour(uint32 v) const {
  int32 dc = (v & 1) ? 1 : (v & 2) ? -1 : 0;
  int32 dr = (v & 4) ? 1 : (v & 8) ? -1 : 0;
  return Neighbour(dc, dr);
}

// Bit 1 is the column sign and bits 2 to 4 its distance, bit 5 the row sign and bits 6 to 8 its
// distance. 0x4F gives three columns back and one row forward. Callers test bit 0, which marks
// this form, and take the link from bit 9 up.
uint32 TQ7RecordTile::ExtendedNeighbour(uint32 v) const {
  int32 dc = int32((v >> 2) & 7), dr = int32((v >> 6) & 7);
  return Neighbour((v & 2) ? -dc : dc, (v & 0x20) ? -dr : dr);
}

namespace {

// Always returns false so that a decoder can record the fault and leave in one statement; value
// carries the number that broke the limit.
bool Fail(TLinkDecodeStatus& st, TLinkRecordFault fault, uint32 value = 0) {
  st.fault = fault;
  st.value = value;
  return false;
}

// One time entry of a manoeuvre: a flag byte, a u16 for each of bits 7..2
// that is set, then a byte for bit 1 and one for bit 0.
void ReadTimeWindow(TQ7MapBytes& in, TTimeWindow& w) {
  uint8 g = in.U8();
  uint16* words[6] = {&w.nStartMinute, &w.nEndMinute, &w.nRuleA, &w.nRuleB, &w.nFirstYear, &w.nLastYear};
  // Absent words read as 0xFFFF, and absent weekdays below as 0x7F, all seven bits set. A flag
  // byte of 0xC2 is followed by two words and the weekday byte, six bytes in total.
  for (int i = 0; i < 6; ++i) *words[i] = (g & (0x80 >> i)) ? in.U16() : uint16(0xFFFF);
  w.nWeekdays = (g & 2) ? in.U8() : uint8(0x7F);
  w.nKind = (g & 1) ? in.U8() : uint8(0);
}

// The manoeuvre list at in: checked against its limits, and decoded into out
// when given (links resolved against tile, neighbour forms by the tag).
bool ReadManoeuvres(TQ7MapBytes& in, const TQ7RecordTile& tile, uint32 tag, TLinkRoutingData* out,
                    TLinkDecodeStatus& st) {
  uint32 m = in.U8();
  // Checked before the limit, so that a record that ends too early is reported as such and not as
  // a bad count.
  if (!in.ok) return Fail(st, kLRF_Bytes);
  if (m > kLINK_MAX_CDM) return Fail(st, kLRF_Cdm, m);
  if (out) out->arrRestrictions.resize(m);
  TRestrictionEntry scratch;
  for (uint32 j = 0; j < m; ++j) {
    // Without an output the entries go through one scratch entry: the same bytes are read and the
    // same limits checked, but nothing is stored.
    TRestrictionEntry& e = out ? out->arrRestrictions[j] : scratch;
    e = TRestrictionEntry();
    e.wFlags = in.U16();
    uint32 t1 = in.Compact();
    e.dwWord1 = tile.id;
    // With these flags the value is taken as it stands, with neither the offset of one nor a
    // neighbour form.
    if (e.wFlags & 0x0600) {
      e.dwWord0 = t1;
    } else if (t1 != 0 && (tag & 3)) {
      // The nibble names the tile and the rest is the link plus one. 0x52 means link 4 in the tile
      // one column back.
      e.dwWord0 = (t1 >> 4) - 1;
      e.dwWord1 = tile.NibbleNeighbour(t1);
    } else {
      // Links are stored plus one, so a stored 0 wraps to 0xFFFFFFFF, which stands for no link.
      e.dwWord0 = t1 - 1;
    }
    e.dwWord2 = 0xFFFFFFFFu;
    e.dwWord3 = tile.id;
    // The optional second link uses bit 0 to choose its form: odd values carry an extended
    // neighbour in the low nine bits, even ones a link of this tile. A stored 0 keeps the "no
    // link" value set above.
    if (e.wFlags & 0x0040) {
      uint32 t2 = in.Compact();
      if (t2 == 0) {
      } else if (t2 & 1) {
        e.dwWord2 = (t2 >> 9) - 1;
        e.dwWord3 = tile.ExtendedNeighbour(t2);
      } else {
        e.dwWord2 = (t2 >> 1) - 1;
      }
    }
    if (e.wFlags & 0x0100) {
      uint32 k = in.U8();
      if (!in.ok) return Fail(st, kLRF_Bytes);
      // Has to come before arrWindows is indexed and before the count is narrowed to a byte.
      if (k > kLINK_MAX_DTM) return Fail(st, kLRF_Dtm, k);
      e.nWindows = uint8(k);
      for (uint32 i = 0; i < k; ++i) ReadTimeWindow(in, e.arrWindows[i]);
    }
    if (!in.ok) return Fail(st, kLRF_Bytes);
  }
  return true;
}

// Connected links: running sums that restart at each end and after a
// neighbour-tile entry (nibble form, at the ends the tag marks). Upper-level
// links (upperLevel >= 0) are stored as (link << 2) | upperLevel.
void DecodeConnected(TQ7MapBytes& c, uint32 count1, uint32 count2, uint32 tag, bool layered, uint8 layer,
                     const TQ7RecordTile& tile, int32 upperLevel, TLinkRoutingData* out) {
  const uint32 total = count1 + count2;
  out->arrConnected.resize(total);
  uint32 sum = 0;
  for (uint32 i = 0; i < total; ++i) {
    // Within an end the values are differences: 5, 3, 2 stand for 5, 8, 10.
    if (i == 0 || i == count1) sum = 0;
    sum += c.Compact();
    uint32 x = sum;
    TConnectedLink& e = out->arrConnected[i];
    e.uiLayer = layer;
    if (layered) {
      // The layer is the lowest field, then the neighbour nibble, then the link, so they must be
      // peeled off in this order. 0x2A9 gives layer 1, nibble 5 and link 5.
      e.uiLayer = uint8(x & 7);
      x >>= 3;
    }
    e.nTurnTime = 0;
    uint32 tileId = tile.id;
    // The tag marks a whole end, not single entries, so on a marked end each entry is a complete
    // value and the sum is cleared after it.
    if (i < count1 ? (tag & 1) != 0 : (tag & 2) != 0) {
      tileId = tile.NibbleNeighbour(x);
      x >>= 4;
      sum = 0;
    }
    const uint32 linkWord = upperLevel < 0 ? x : (x << 2) | uint32(upperLevel);
    e.nLinkId = int64((uint64(tileId) << 32) | linkWord);
  }
  // Both callers check the total against kLINK_MAX_CONNECTED before they get here.
  out->nConnectedAtStart = uint8(count1);
  out->nConnectedAtEnd = uint8(count2);
}

// Transition nibbles (low nibble first) of the groups that carry them: a
// group of fewer than two links carries none on a link record, and the
// group of an end the link cannot be left by none at all.
void DecodeTransitions(const TLinkRecordHead& h, const uint8* nibbles, bool upperLevel, TLinkRoutingData* out) {
  for (TConnectedLink& c : out->arrConnected) c.nTurnTime = 0;
  if (!h.routingTail || !nibbles) return;
  const uint32 count1 = h.endB, count2 = h.endA, dir = h.attributes & kA_DirectionMask;
  // For upper-level links this must agree with the nibble count in TQ7DecodeUpperLevelRoute, which
  // decides how many bytes are skipped.
  const bool group1 = (count1 >= 2 || upperLevel) && dir != 1, group2 = (count2 >= 2 || upperLevel) && dir != 2;
  uint32 n = 0;
  for (uint32 i = 0; i < count1 + count2; ++i) {
    if (i < count1 ? !group1 : !group2) continue;
    const uint8 b = nibbles[n / 2];
    // Indexed by n, not i, because links of a group without nibbles use none up. The stored value
    // is half the turn time: byte 0x53 gives 6 to the first link and 10 to the second.
    out->arrConnected[i].nTurnTime = uint8(2 * ((n & 1) ? b >> 4 : b & 15));
    ++n;
  }
}

// A link reference of the drawing side: none, the record's tile, or an
// extended neighbour form.
void ResolveReference(uint32 v, const TQ7RecordTile& tile, uint32& link, uint32& tileId) {
  tileId = tile.id;
  // This value is odd, so it has to be tested before bit 0 would take it for a neighbour form.
  // Links here are stored without the offset of one used for manoeuvres: 10 is simply link 5.
  if (v == 0x3FFFFFFFu) {
    link = 0xFFFFFFFFu;
  } else if (!(v & 1)) {
    link = v >> 1;
  } else {
    link = v >> 9;
    tileId = tile.ExtendedNeighbour(v);
  }
}

// Gathers single bits from the record's attribute word, the master byte and the display byte into
// the layout of the drawing side. A word of 0x0008 with both bytes zero gives 0x8001: bit 3 moves
// to bit 0, and bit 15 is set as shown below.
uint16 DrawAttributes(uint16 w, uint8 m1, uint8 d) {
  static const struct {
    uint8 target;
    uint8 source;  // 0: W, 1: M1, 2: D
    uint8 bit;
  } kMap[] = {{0, 0, 3},  {1, 0, 4},  {2, 0, 5},  {3, 0, 6},  {4, 1, 0},  {5, 0, 8},  {6, 1, 1},
              {7, 1, 2},  {8, 0, 0},  {9, 0, 1},  {10, 2, 6}, {11, 1, 3}, {12, 1, 4}, {13, 1, 5},
              {14, 1, 6}};
  uint16 out = 0;
  for (const auto& m : kMap) {
    uint32 src = m.source == 0 ? w : m.source == 1 ? m1 : d;
    if (src & (1u << m.bit)) out = uint16(out | (1u << m.target));
  }
  // Bit 7 is missing from the table because it is carried over inverted.
  if (!(w & 0x80)) out = uint16(out | 0x8000);
  return out;
}

}  // namespace

bool TQ7DecodeLinkRoute(const uint8* record, uint32 size, const CMapBaseValues* mbv, const TQ7RecordTile& tile,
                        TLinkRoutingData* out, TLinkDecodeStatus& st) {
  st = TLinkDecodeStatus();
  out->dwUFIndex = 0xFFFFFFFFu;
  out->arrRestrictions.clear();
  out->arrConnected.clear();
  out->nConnectedAtStart = out->nConnectedAtEnd = 0;
  TQ7MapBytes in(record, size);
  TLinkRecordHead h;
  if (!ReadHead(in, mbv, h)) return Fail(st, kLRF_Bytes);
  const uint32 count1 = h.endB, count2 = h.endA, total = count1 + count2;
  if (total > kLINK_MAX_CONNECTED) return Fail(st, kLRF_Connected, total);
  TLinkRoutingPart p;
  if (!ReadRoutingPart(in, h, p)) return Fail(st, kLRF_Bytes);
  const uint16 w = h.attributes;
  out->uiLayer = uint8((w >> 12) & 7);
  uint32 kind = p.kind;
  // A wide kind holds the class in its low four bits and an upper-level link in the next twenty.
  // That link is packed with the finest level as in DecodeConnected: 0x123 with three levels gives
  // class 3 and index 0x4A.
  if (w & kA_WideKind) {
    kind = p.kind & 15;
    const uint32 finest = mbv && mbv->GetUpperLevelCount() ? mbv->GetUpperLevelCount() - 1u : 0u;
    out->dwUFIndex = (((p.kind >> 4) & 0xFFFFF) << 2) | (finest & 3);
  }
  out->nAuxClass = uint8(kind);
  // The upper four bits held the layer and are replaced by a value derived from the class. It
  // doubles as the speed of records without a routing tail, so it must be complete before the
  // speeds are set below: class 10 then yields 11, class 9 yields 10.
  out->wAttributes = uint16(w & 0x0FFF);
  if (kind == 10) out->wAttributes |= 0xB000;
  if (kind == 9) out->wAttributes |= 0xA000;
  // The two low bits of the tag are the neighbour marks of the two ends; the length sits above
  // them.
  out->nLength = int32(p.tag >> 2);

  // Connections and manoeuvres are read by readers of their own, starting at the pointers
  // ReadRoutingPart left, each limited by the end of the record.
  TQ7MapBytes c(p.connections, uint32(in.end - p.connections));
  DecodeConnected(c, count1, count2, p.tag, h.layered, out->uiLayer, tile, -1, out);
  if (p.manoeuvres) {
    TQ7MapBytes m(p.manoeuvres, uint32(in.end - p.manoeuvres));
    if (!ReadManoeuvres(m, tile, p.tag, out, st)) return false;
  }

  DecodeTransitions(h, p.transitions, false, out);
  if (!h.routingTail) {
    out->nSpeedAlong = out->nSpeedAgainst = uint8(out->wAttributes >> 12);
  } else {
    out->nSpeedAlong = p.speedForward;
    out->nSpeedAgainst = (w & kA_BackwardSpeed) ? p.speedBackward : p.speedForward;
    // Positions are single bytes spanning the tile, and both axes use the scale of its width. In a
    // tile 25500 units wide, 10 means 1000 units from the edge. Only one position is stored, so
    // both nodes receive it.
    const double s = (tile.frame.east - tile.frame.west) / 255.0;
    out->ptFirstNode = vec2i(int32(tile.frame.west + p.posX * s), int32(tile.frame.south + p.posY * s));
    out->ptLastNode = out->ptFirstNode;
  }
  st.size = uint32(p.routingEnd - record);
  return true;
}

namespace {

// What has been read of one record so far, filled in stages: head and routing part first, then the
// shape counts. A slave is decoded with two of these, one for itself and one for its master.
struct TRecordView {
  TLinkRecordHead head;
  TLinkRoutingPart part;
  TMasterGeometry geometry;
};

// Head and routing fields of a record (manoeuvre limits checked); in is left
// at the geometry's bit stream.
bool ReadRecordStart(TQ7MapBytes& in, const CMapBaseValues* mbv, TRecordView& v, TLinkDecodeStatus& st) {
  if (!ReadHead(in, mbv, v.head) || !ReadRoutingPart(in, v.head, v.part)) return Fail(st, kLRF_Bytes);
  if (v.head.attributes & kA_Manoeuvres) {
    TQ7MapBytes m(v.part.manoeuvres, uint32(in.end - v.part.manoeuvres));
    // An empty tile and a tag of 0 are enough here: they affect only how links are resolved, not
    // how many bytes are read, and nothing is stored.
    if (!ReadManoeuvres(m, TQ7RecordTile(), 0, nullptr, st)) return false;
  }
  return true;
}

// A master's shape counts; a slave's master must be a master with slaves.
bool ReadCounts(TQ7SymbolStream& s, const CMapBaseValues* mbv, TRecordView& v, bool slavesMaster,
                TLinkDecodeStatus& st) {
  if (!v.head.master) return Fail(st, kLRF_MasterIsSlave);
  const uint32 maxPoints = mbv ? mbv->LINK_MAX_SHAPE_POINTS : 0;
  // The stream's state tells a count over the limit from a record that simply ran out.
  if (!ReadMasterCounts(s, v.geometry, maxPoints)) return Fail(st, s.ok ? kLRF_Points : kLRF_Bytes, v.geometry.total);
  if (slavesMaster && !v.geometry.extra) return Fail(st, kLRF_MasterSlaveless);
  return true;
}

// The whole shape of a master into points (map-relative frame).
bool ReadShape(TQ7SymbolStream& s, const TMasterGeometry& g, const TQ7RecordTile& tile,
               tq7std::vector<vec2i>& points) {
  // Sized before the points are read, as ReadMasterPoints writes through the bare pointer. The
  // points are then moved to the map's origin with y running down from its top: with left 1000 and
  // top 5000, (1200, 4700) becomes (200, 300).
  points.resize(g.total);
  if (!ReadMasterPoints(s, g, tile.frame, points.data())) return false;
  for (uint32 i = 0; i < g.total; ++i)
    points[i] = vec2i(points[i].x - tile.mapLeft, tile.mapTop - points[i].y);
  return true;
}

// Cuts before reversing, because first counts in stored order: keeping three of A B C D E from
// index 1, reversed, gives D C B. Callers must make sure that first + count lies within the
// points.
void KeepPoints(tq7std::vector<vec2i>& points, uint32 first, uint32 count, bool reversed) {
  if (first) std::copy(points.begin() + first, points.begin() + first + count, points.begin());
  points.resize(count);
  if (reversed) std::reverse(points.begin(), points.end());
}

// The low bit of the name and administration numbers isn't part of the offset and is shifted out.
// A negative name number becomes -1, meaning no name.
void TakeNames(const TLinkNames& names, TLinkTextRefs& texts) {
  texts.nameOffset = names.nameNumber >= 0 ? names.nameNumber >> 1 : -1;
  texts.adminReference = names.adminNumber >> 1;
  texts.speedValue = names.treeValue;
}

}  // namespace

// Reads one drawing record front to back: head and routing part, the symbol stream with shape and
// names, then the tail. offset is the record's own position, from which a slave's master is
// located. A slave whose master isn't consulted still gets its point count and basic attributes,
// but no points or names.
bool TQ7DecodeLinkDraw(const uint8* record, uint32 size, uint32 offset, const CMapBaseValues* mbv,
                       const CHuffman* table, const TQ7RecordTile& tile, uint16 flags, ILinkRecordSource* masters,
                       TLinkAllData* link, TLocAddressRecord* address, IAddressFormats* formats, TLinkTextRefs& texts,
                       TLinkDecodeStatus& st) {
  st = TLinkDecodeStatus();
  texts = TLinkTextRefs();
  // Everything the record might not supply is reset first, so a link object used before doesn't
  // keep values of its last record.
  link->dwDrawOffset = offset;
  link->dwRouteOffset = int32(offset);
  link->nTileId = tile.id;
  link->nSearchTileId = tile.id;
  link->nNumPoints = 0;
  link->arrPoints.clear();
  link->arrSigns.clear();
  link->arrLaneCons.clear();
  link->nLanes = 0;
  for (uint32 k = 0; k < 2; ++k) link->arrLanePatterns[k] = link->arrLaneFigures[k] = 0;
  link->nAddressRecord = -1;
  link->nSpeedValue = -1;
  link->bPointsInverted = false;

  TQ7MapBytes in(record, size);
  TRecordView own;
  if (!ReadRecordStart(in, mbv, own, st)) return false;
  // Shape and names lie in a symbol stream of unknown length. It runs on a reader of its own, and
  // in is moved past it later by the bytes it used.
  TQ7SymbolStream stream(table, in.pos, in.Left());
  TQ7SymbolStream* s = &stream;
  const TLinkRecordHead& h = own.head;
  link->nRoadType = uint8((h.attributes & kA_WideKind) ? own.part.kind & 15 : own.part.kind);
  const bool reversed = (h.display & kD_Reversed) != 0;
  link->bPointsInverted = reversed;
  if (h.master) {
    if (!ReadCounts(*s, mbv, own, false, st)) return false;
    const TMasterGeometry& g = own.geometry;
    // Only a master that shares its shape with slaves may be stored reversed.
    if (!g.extra && reversed) return Fail(st, kLRF_InvertedAlone);
    if (!ReadShape(*s, g, tile, link->arrPoints)) return Fail(st, kLRF_Bytes);
    // The master's own points come first in the shared shape; those after them serve the slaves.
    KeepPoints(link->arrPoints, 0, g.own, reversed);
    link->nNumPoints = int32(g.own);
    TLinkNames names;
    if (!ReadNames(*s, (h.display & kD_Named) != 0, names)) return Fail(st, kLRF_Bytes);
    TakeNames(names, texts);
    link->wLinkAttributes = DrawAttributes(h.attributes, own.part.masterByte, h.display);
  } else {
    const uint32 delta = own.part.backOffset;
    // The distance counts backwards, so a larger value than the record's own offset would wrap
    // around in the subtraction below.
    if (delta > offset) return Fail(st, kLRF_MasterPosition, delta);
    uint32 first = 0, count = 0;
    if (!ReadSlaveRange(*s, first, count)) return Fail(st, kLRF_Bytes);
    link->nNumPoints = int32(count);
    // Provisional: replaced by the full set below once the master has been read.
    link->wLinkAttributes = uint16(h.attributes & 0x0FFF);
    if ((flags & (kRLT_POINTS | kRLT_NAME | kRLT_ADMIN | kRLT_REFS)) && masters) {
      uint32 masterSize = 0;
      const uint8* m = masters->RecordAt(offset - delta, masterSize);
      if (!m) return Fail(st, kLRF_MasterRead, offset - delta);
      TQ7MapBytes min(m, masterSize);
      TRecordView master;
      if (!ReadRecordStart(min, mbv, master, st)) {
        st.inMaster = true;
        return false;
      }
      // The master gets its own stream; s goes on pointing at the slave's, which decides where the
      // slave's tail begins.
      TQ7SymbolStream masterStream(table, min.pos, min.Left());
      TQ7SymbolStream* ms = &masterStream;
      if (!ReadCounts(*ms, mbv, master, true, st)) return false;
      // Added in 64 bits so that a huge first can't wrap around and pass the test. KeepPoints
      // relies on this check.
      if (uint64(first) + count > master.geometry.total) return Fail(st, kLRF_SlaveRange, first + count);
      if (!ReadShape(*ms, master.geometry, tile, link->arrPoints)) return Fail(st, kLRF_Bytes);
      KeepPoints(link->arrPoints, first, count, reversed);
      TLinkNames names;
      if (!ReadNames(*ms, (master.head.display & kD_Named) != 0, names)) return Fail(st, kLRF_Bytes);
      TakeNames(names, texts);
      // The attribute word is the slave's own, while the other two sources are taken from the
      // master.
      link->wLinkAttributes = DrawAttributes(h.attributes, master.part.masterByte, master.head.display);
    }
  }
  if (!s->ok) return Fail(st, kLRF_Bytes);
  in.Skip(s->BytesUsed());

  TLinkTail tail;
  TLinkTail* t = &tail;
  if (!ReadTail(in, h, t)) return Fail(st, kLRF_Bytes);
  // The values of each travel direction: its lane pattern and lane-figure
  // pattern indexes (16 bits each).
  if ((h.display & kD_DirectionValues) && (flags & kRLT_LANES_SIGNS)) {
    for (uint32 k = 0; k < 2; ++k) {
      // Checked before narrowing, so an index too large for 16 bits is refused instead of being
      // cut to a different one.
      if (t->direction[k] > 0xFFFFu || t->second[k] > 0xFFFFu)
        return Fail(st, kLRF_Bytes, std::max(t->direction[k], t->second[k]));
      link->arrLanePatterns[k] = uint16(t->direction[k]);
      link->arrLaneFigures[k] = uint16(t->second[k]);
    }
  }
  if (h.display & kD_List1) {
    const uint32 most = mbv ? mbv->GetMaxLaneCount() : 0;
    // The limits hold even when the caller doesn't ask for lanes. The second one keeps the loop
    // below inside the tail's array.
    if (t->laneCount > most || t->laneCount > TLinkTail::kTailItems) return Fail(st, kLRF_Lanes, t->laneCount);
    if (flags & kRLT_LANES_SIGNS) {
      // One lane connection per item: the link it names (driven against its
      // stored order when the flag is set) and the 15-bit value, which is
      // the index of the connection's lane-connection pattern.
      link->nLanes = uint8(t->laneCount);
      link->arrLaneCons.resize(t->laneCount);
      for (uint32 i = 0; i < t->laneCount; ++i) {
        TLaneConnection& c = link->arrLaneCons[i];
        // Bit 0 is the direction flag and the value sits above it: 7 gives value 3 with the flag
        // set.
        c.wValue = uint16((t->lanes[i].value >> 1) & 0x7FFF);
        c.nPatternIndex = c.wValue;
        c.nFlags = uint8(t->lanes[i].value & 1);
        ResolveReference(t->lanes[i].reference, tile, c.nLinkOffset, c.nTileId);
      }
    }
  }
  if (h.display & kD_List2) {
    const uint32 most = std::min<uint32>(mbv ? mbv->GetMaxSignCount() : 0, kLINK_MAX_SIGNS);
    if (t->signCount > most) return Fail(st, kLRF_Signs, t->signCount);
    if (flags & kRLT_LANES_SIGNS) {
      link->arrSigns.resize(t->signCount);
      for (uint32 i = 0; i < t->signCount; ++i) {
        TLinkSign& sign = link->arrSigns[i];
        sign.nSignId = int32(t->signs[i].value);
        ResolveReference(t->signs[i].reference, tile, sign.nLinkOffset, sign.nTileId);
        texts.signTexts[i] = t->signs[i].text >> 1;
      }
    }
  }
  if (h.display & kD_Address) {
    const bool decode = (flags & kRLT_ADDRESS) && address;
    // Has to be noted before the address is decoded, because that moves the reader on.
    if (decode) link->nAddressRecord = int32(offset + uint32(in.pos - record));
    // Run even when the address isn't wanted: it advances in, and the size reported at the end
    // must include it.
    if (!TQ7DecodeAddressRecord(in, decode ? address : nullptr, decode ? formats : nullptr))
      return Fail(st, kLRF_Bytes);
  }
  link->nSpeedValue = texts.speedValue;
  // The shape may have been decoded just to reach the names that follow it in the stream.
  // nNumPoints keeps the count although the points are dropped.
  if (!(flags & kRLT_POINTS)) link->arrPoints.clear();
  st.size = uint32(in.pos - record);
  return true;
}

// Unlike a base record, this one is read in a single pass by one reader, so every step must leave
// it exactly at the next field. Links are stored as (link << 2) | level, and neighbours are
// resolved against partTile.
bool TQ7DecodeUpperLevelRoute(const uint8* record, uint32 size, const CMapBaseValues* mbv, uint8 level,
                              const TUFHeaderRec& part, const TQ7RecordTile& partTile, TLinkRoutingData* out,
                              TLinkDecodeStatus& st) {
  st = TLinkDecodeStatus();
  out->dwUFIndex = 0xFFFFFFFFu;
  out->arrRestrictions.clear();
  out->arrConnected.clear();
  out->nConnectedAtStart = out->nConnectedAtEnd = 0;
  out->uiLayer = uint8(255 - level);
  out->bIsUFLink = 1;
  out->nUFRelation = 0;
  TQ7MapBytes in(record, size);
  const uint32 composed = in.Compact();
  TLinkRecordHead h;
  if (!ReadHead(in, mbv, h, false)) return Fail(st, kLRF_Bytes);
  const uint32 count1 = h.endB, count2 = h.endA;
  if (count1 + count2 > kLINK_MAX_CONNECTED) return Fail(st, kLRF_Connected, count1 + count2);
  out->nUFDiscardable = h.layered ? 0x40 : 0;  // continued in the next part
  out->nUFComposed = h.master ? 0x80 : 0;
  // Stored relative to the part's base, which makes it usable for finding the composed record.
  out->dwLinkOffset = composed + part.composedBase;
  const uint16 w = h.attributes;
  if (w & kA_WideKind) {
    // Low four bits give the relation, the rest the parent link, which belongs to the level
    // numbered one lower. 0x53 at level 2 gives relation 3 and index 21.
    const uint32 parent = in.Compact();
    out->nUFRelation = uint8(parent & 15);
    out->dwUFIndex = ((parent >> 4) << 2) | (uint32(level - 1) & 3);
  }
  const uint32 tag = in.Compact();
  out->nLength = int32(tag >> 2);
  out->wAttributes = uint16((w & 0x0FFF) | ((w & 0x4000) ? 0xA000 : 0));
  if (w & kA_Manoeuvres) {
    const uint32 m = in.U8();
    if (!in.ok) return Fail(st, kLRF_Bytes);
    if (m > kLINK_MAX_CDM) return Fail(st, kLRF_Cdm, m);
    // Manoeuvres come in two pieces: flags and time windows here, their links only after the
    // connected links. The entries made now are completed by the second loop.
    out->arrRestrictions.resize(m);
    for (TRestrictionEntry& e : out->arrRestrictions) {
      e = TRestrictionEntry();
      e.wFlags = in.U16();
      e.dwWord2 = 0xFFFFFFFFu;
      e.dwWord3 = partTile.id;
      if (e.wFlags & 0x0100) {
        const uint32 k = in.U8();
        if (!in.ok) return Fail(st, kLRF_Bytes);
        if (k > kLINK_MAX_DTM) return Fail(st, kLRF_Dtm, k);
        e.nWindows = uint8(k);
        for (uint32 i = 0; i < k; ++i) ReadTimeWindow(in, e.arrWindows[i]);
      }
    }
  }
  if (!in.ok) return Fail(st, kLRF_Bytes);
  // Takes in itself, not a reader of its own, so that it ends up at the first manoeuvre link. The
  // layered argument is false because that bit of the head has a different meaning here.
  DecodeConnected(in, count1, count2, tag, false, out->uiLayer, partTile, level, out);
  for (TRestrictionEntry& e : out->arrRestrictions) {
    uint32 t1 = in.Compact();
    e.dwWord1 = partTile.id;
    if (e.wFlags & 0x0600) {
      e.dwWord0 = (t1 << 2) | level;
    } else if (t1 == 0) {
      e.dwWord0 = 0xFFFFFFFFu;
    } else {
      if (tag & 3) {
        e.dwWord1 = partTile.NibbleNeighbour(t1);
        t1 >>= 4;
      }
      // What remains after the nibble may be 0, which again means no link. At level 1 with a
      // marked tag, 0x52 gives link 4 in the tile one column back, stored as 17.
      e.dwWord0 = t1 == 0 ? 0xFFFFFFFFu : ((t1 - 1) << 2) | level;
    }
    if (e.wFlags & 0x0040) {
      const uint32 t2 = in.Compact();
      if (t2 != 0) {
        const uint32 id = (t2 & 1) ? t2 >> 9 : t2 >> 1;
        if (t2 & 1) e.dwWord3 = partTile.ExtendedNeighbour(t2);
        e.dwWord2 = ((id - 1) << 2) | level;
      }
    }
  }
  if (!h.routingTail) {
    out->nSpeedAlong = out->nSpeedAgainst = uint8(out->wAttributes >> 12);
  } else {
    out->nSpeedAlong = in.U8();
    out->nSpeedAgainst = (w & kA_BackwardSpeed) ? in.U8() : out->nSpeedAlong;
    const uint32 dir = w & kA_DirectionMask;
    // One nibble for each link of an end that can be left, rounded up to whole bytes below: five
    // links take three bytes.
    const uint32 nibbles = (dir != 1 ? count1 : 0) + (dir != 2 ? count2 : 0);
    const uint8* at = in.pos;
    in.Skip((nibbles + 1) / 2);
    // Tested before the nibbles are used, as DecodeTransitions reads them through a bare pointer
    // without a check of its own.
    if (!in.ok) return Fail(st, kLRF_Bytes);
    DecodeTransitions(h, at, true, out);
    // The range covers the tile's width plus 1000 units, so the highest values lie beyond its far
    // edge.
    const double s = (partTile.frame.east - partTile.frame.west + 1000) / 65535.0;
    uint32 v[4];
    for (uint32& x : v) x = in.U16();
    out->ptFirstNode = vec2i(int32(partTile.frame.west + v[0] * s), int32(partTile.frame.south + v[1] * s));
    out->ptLastNode = vec2i(int32(partTile.frame.west + v[2] * s), int32(partTile.frame.south + v[3] * s));
  }
  if (!in.ok) return Fail(st, kLRF_Bytes);
  st.size = uint32(in.pos - record);
  return true;
}

// Lists the base links an upper-level link is made of and returns their number, or 0xFFFFFFFF on a
// fault; 0 is a valid result. components must have room for the map's maximum number of
// components. It may hold unusable entries after a fault, since running out of bytes is tested
// only after the loop.
uint32 TQ7DecodeComposed(const uint8* record, uint32 size, const CMapBaseValues* mbv, const TQ7RecordTile& ufTile,
                         int64* components, TLinkDecodeStatus& st) {
  st = TLinkDecodeStatus();
  TQ7MapBytes in(record, size);
  const uint32 count = in.Compact();
  if (!in.ok) return Fail(st, kLRF_Bytes), 0xFFFFFFFFu;
  if (!mbv || count > mbv->GetMaxUpperLevelComponents()) return Fail(st, kLRF_Components, count), 0xFFFFFFFFu;
  // Masked to keep the shift below 32.
  const uint32 depth = uint32(mbv->GetUpperLevelDepth()) & 31, levels = mbv->QTREE_LEVELS;
  if (levels > 12) return Fail(st, kLRF_Components, count), 0xFFFFFFFFu;  // no tile ids that deep
  for (uint32 i = 0; i < count; ++i) {
    components[i] = 0;
    const uint32 dc = in.U8(), dr = in.U8(), t = in.Compact();
    // Shifting gives the first tile of the finer grid inside the upper tile, and the two bytes
    // count on from there: column 5 at depth 3 starts at 40, so an offset of 2 means column 42.
    const uint32 tile = TQ7MakeTileId((ufTile.column << depth) + dc, (ufTile.row << depth) + dr, levels);
    components[i] = int64((uint64(tile) << 32) | t);
  }
  if (!in.ok) return Fail(st, kLRF_Bytes), 0xFFFFFFFFu;
  st.size = uint32(in.pos - record);
  return count;
}
