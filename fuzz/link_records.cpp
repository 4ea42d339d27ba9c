// Link records of a tile's link block over fuzzed bytes, as the road-network
// reader decodes them. The first byte: bit 0 set reads the block as a map
// without routing tails; the rest is a detailed street section (eleven
// short-number counts, then the records back to back), decoded record by
// record as routing and as drawing records (slaves through their masters in
// the same block) with the test town's symbol table. Each decoded record
// must end inside the bytes, the routing view no later than the drawing one.
// Bit 1 set: the rest is upper-level records back to back (upper level =
// bits 2-3), then the same bytes as one composed record.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Engine/MapRes/Huffman.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "MapWriter.h"
#include "SearchSys/inc/Common/LinkDecoding.h"

namespace {

struct Tables {
  CHuffman table;
  CMapBaseValues base;
  TQ7RecordTile tile;
  Tables() {
    const mapwriter::Town town;
    const uint8* p = town.streetTable.data();
    if (!table.Load(p, p + town.streetTable.size())) __builtin_trap();
    base.LINK_MAX_SHAPE_POINTS = 256;
    base.LANE_COUNT_A = 8;
    base.LANE_COUNT_B = 8;
    base.QTREE_LEVELS = 6;
    base.EXT_LEVEL_18 = 4;
    base.EXT_LEVEL_6 = 2;
    base.BASE_VALUE_17 = 64;
    tile = TQ7RecordTile::Of(TQ7MakeTileId(42, 20, 6), recti(1067200, 4934400, 1068800, 4932800),
                             recti(1000000, 5002400, 1102400, 4900000));
  }
};

struct Block : ILinkRecordSource {
  const uint8* records;
  uint32 size;
  const uint8* RecordAt(uint32 offset, uint32& left) override {
    if (offset >= size) return nullptr;
    left = size - offset;
    return records + offset;
  }
};

struct Formats : IAddressFormats {
  const wchar* GetFormat(uint32 reference) override { return (reference & 1) ? u"%d%s" : u"%05d"; }
};

}  // namespace

int UpperLevel(Tables& t, uint8 level, const uint8_t* data, uint32 size) {
  static TLinkRoutingData route;
  TUFHeaderRec part{t.tile.id, 0, 100, 0};
  uint32 at = 0;
  while (at < size) {
    TLinkDecodeStatus st;
    if (!TQ7DecodeUpperLevelRoute(data + at, size - at, &t.base, level, part, t.tile, &route, st)) break;
    if (st.size == 0 || st.size > size - at) __builtin_trap();
    if (route.arrConnected.size() != uint32(route.nConnectedAtStart) + route.nConnectedAtEnd) __builtin_trap();
    at += st.size;
  }
  int64 components[64];
  TLinkDecodeStatus st;
  const uint32 n = TQ7DecodeComposed(data, size, &t.base, t.tile, components, st);
  if (n != 0xFFFFFFFFu && (n > 64 || st.size > size)) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Tables t;
  if (size < 1) return 0;
  t.base.FORMAT_VALUE_A = (data[0] & 1) ? 360 : 400;
  if (data[0] & 2) return UpperLevel(t, uint8((data[0] >> 2) & 3), data + 1, uint32(size - 1));
  TQ7MapBytes counts(data + 1, uint32(size - 1));
  uint32 records = 0;
  for (int c = 0; c < 11; ++c) records += counts.Short();
  if (!counts.ok) return 0;
  Block block;
  block.records = counts.pos;
  block.size = counts.Left();
  static TLinkRoutingData route;
  static TLinkAllData draw;
  static TLocAddressRecord address;
  Formats formats;
  const uint16 flags = kRLT_POINTS | kRLT_LANES_SIGNS | kRLT_ADDRESS | kRLT_NAME | kRLT_REFS;
  uint32 offset = 0;
  for (uint32 i = 0; i < records && offset < block.size; ++i) {
    const uint8* record = block.records + offset;
    const uint32 left = block.size - offset;
    TLinkDecodeStatus routed, drawn;
    const bool routeOk = TQ7DecodeLinkRoute(record, left, &t.base, t.tile, &route, routed);
    if (routeOk && (routed.size == 0 || routed.size > left)) __builtin_trap();
    if (routeOk && route.arrConnected.size() != uint32(route.nConnectedAtStart) + route.nConnectedAtEnd)
      __builtin_trap();
    TLinkTextRefs texts;
    if (!TQ7DecodeLinkDraw(record, left, offset, &t.base, &t.table, t.tile, flags, &block, &draw, &address, &formats,
                           texts, drawn))
      break;
    if (drawn.size == 0 || drawn.size > left) __builtin_trap();
    if (routeOk && routed.size > drawn.size) __builtin_trap();
    if (draw.nNumPoints > 0 && !draw.arrPoints.empty() && draw.arrPoints.size() != uint32(draw.nNumPoints))
      __builtin_trap();
    offset += drawn.size;
  }
  return 0;
}
