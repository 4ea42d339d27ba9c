// A map reader over another map that serves a location index of the
// test's names and, for one tile, a points-of-interest block of the test's
// bytes.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "Engine/MapRes/Huffman.h"
#include "Engine/MapRes/IMultiFileLocations.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "forwarding_reader.h"
#include "support/mapwriter/MapWriter.h"

namespace wayline_test {

using mapwriter::Bytes;

// Requests for the two location data types, the second decode tree and the tile poiTile are
// answered from this object's own members; what it does not override goes on to the wrapped map.
// Tests change the public fields between calls, and the next call sees the new value.
class IndexedMap : public wayline_test::ForwardingReader {
 public:
  // The base values are copied, so raising a limit or a size here leaves the wrapped map's own
  // values alone. map is dereferenced at once and must not be null.
  explicit IndexedMap(IReader* map) : ForwardingReader(map), base(*map->GetMapBaseVal()) {
    base.LINK_MAX_SHAPE_POINTS = std::max<uint32>(base.LINK_MAX_SHAPE_POINTS, 200);  // room for long records
  }

  // The index of names (sorted by the writer, byte order); false when the
  // writer's table cannot be loaded.
  bool SetNames(const std::vector<std::string>& list) { return Serve(mapwriter::MakeLocationIndex(list)); }
  // Serves an index the writer made.
  bool Serve(const mapwriter::LocationIndex& made) {
    names = made.names;
    offsets = made.offsets;
    index = made.index;
    records = made.records;
    // The table is loaded from its serialized bytes, with the end pointer as the bound, so
    // decoding uses the same form a map would deliver.
    const uint8* cursor = made.table.data();
    if (!tree.Load(cursor, made.table.data() + made.table.size())) return false;
    // An index without records may have a largest record of 0; the value is kept at 1 or more.
    base.EXT_19_LOW = std::max<uint32>(made.largest, 1);
    // Entries 9 and 10 carry the byte sizes of the two blocks that ReadMapData serves as
    // kMDT_Location9 and kMDT_Location10, so they have to change together with the blocks.
    base.PAIRS[9].first = index.size();
    base.PAIRS[10].first = records.size();
    return true;
  }

  TReadMapError ReadMapData(uint8* buffer, uint32 offset, uint32 size, TMapDataTypes type, uint32 tileId,
                            bool unused) override {
    if (type == kMDT_Location9 || type == kMDT_Location10) {
      const Bytes& from = type == kMDT_Location9 ? index : records;
      // One chosen index entry can be made to fail. The offset is widened to int64 before the
      // comparison, so the default of -1 matches no offset.
      if (type == kMDT_Location9 && int64(offset) == failingEntryOffset) return kRME_Failure;
      // A read that starts at or past the end fails, but one that starts inside and runs over is
      // filled up with zeros: in a block of 10 bytes, offset 8 and size 4 give two bytes and two
      // zeros.
      if (offset >= from.size() && size != 0) return kRME_Failure;
      for (uint32 i = 0; i < size; ++i) buffer[i] = offset + i < from.size() ? from[offset + i] : 0;
      return kRME_Success;
    }
    if (type == kMDT_Nodes && tileId == poiTile) {
      // The block can be read from its start only, in full or in part; an offset inside it is
      // refused.
      if (offset != kPoiOffset || size > poiBlock.size()) return kRME_Failure;
      std::copy(poiBlock.begin(), poiBlock.begin() + size, buffer);
      return kRME_Success;
    }
    return m->ReadMapData(buffer, offset, size, type, tileId, unused);
  }
  CMapBaseValues* GetMapBaseVal() override { return &base; }
  IMultiFileLocations* GetMultiFileLocations() override { return locations; }
  // The wrapped map fills the trees first; in the other order it could overwrite the second one
  // set here.
  void GetDecodeTrees(TDecodeTrees& t) override {
    m->GetDecodeTrees(t);
    t.second = &tree;
  }
  uint32 GetMapId() override { return mapId ? mapId : m->GetMapId(); }
  uint16 GetMapInfoValue2() override { return infoValue ? infoValue : m->GetMapInfoValue2(); }
  // There is one wrapper object, so a later call for the tile rewrites what an earlier returned
  // pointer shows. A null tile is passed on as null.
  ITileData* GetTileData(uint32 id, bool byIndex) override {
    ITileData* td = m->GetTileData(id, byIndex);
    if (!td || td->GetTileId() != poiTile) return td;
    wrapped.inner = td;
    wrapped.size = uint32(poiBlock.size());
    wrapped.levelShift = poiLevelShift;
    return &wrapped;
  }

  // An offset that GetOffset reports for the tile's nodes and ReadMapData recognises when it comes
  // back; the wrapped map is not read there.
  static constexpr uint32 kPoiOffset = 5000;
  // Only the node block's place and size and the tile level differ from the inner tile.
  // GetTileData sets inner before it hands the wrapper out; until then no method may be called.
  struct PoiTile : ITileData {
    ITileData* inner = nullptr;
    uint32 size = 0;
    uint8 levelShift = 0;
    bool IsValid() const override { return inner->IsValid(); }
    bool IsDetailed() const override { return inner->IsDetailed(); }
    uint32 GetTileId() const override { return inner->GetTileId(); }
    uint32 GetAuxTileId() const override { return inner->GetAuxTileId(); }
    recti GetRect() const override { return inner->GetRect(); }
    uint32 GetOffset(uint32 type) const override { return type == kTT_Nodes ? kPoiOffset : inner->GetOffset(type); }
    uint32 GetSize(uint32 type) const override { return type == kTT_Nodes ? size : inner->GetSize(type); }
    uint32 GetInfo(uint32 type) const override { return inner->GetInfo(type); }
    // The shift is subtracted: a level 6 tile with a shift of 2 reports level 4. It must not
    // exceed the inner level, as the result is unsigned.
    uint8 GetTileLevel() const override { return uint8(inner->GetTileLevel() - levelShift); }
  } wrapped;

  CMapBaseValues base;
  CHuffman tree;
  std::vector<std::string> names;
  std::vector<uint32> offsets;
  Bytes index, records;
  int64 failingEntryOffset = -1;
  IMultiFileLocations* locations = nullptr;
  // For mapId and infoValue, 0 stands for not set and lets the wrapped map's value through.
  uint32 mapId = 0;
  uint16 infoValue = 0;
  uint32 poiTile = 0;
  uint8 poiLevelShift = 0;
  Bytes poiBlock;
};

}  // namespace wayline_test
