// A map reader that hands every call to another map's reader, but for one
// upper level (depth 2: level-4 tiles) whose records, parts and composed
// records a test gives.
#pragma once
#include <vector>

#include "Engine/MapRes/MapBaseValues.h"
#include "SearchSys/inc/Common/LinkDecoding.h"
#include "support/forwarding_reader.h"
#include "support/mapwriter/MapWriter.h"

namespace wayline_test {

class UpperLevelMap : public ForwardingReader {
 public:
  explicit UpperLevelMap(IReader* map) : ForwardingReader(map), base(*map->GetMapBaseVal()) {
    base.EXT_LEVEL_18 = 1;
    base.EXT_LEVEL_6 = 2;
    base.BASE_WORD_4 = 96;
    base.BASE_VALUE_17 = 4;
  }
  static constexpr uint32 kTile = (1u << 15) | (3u << 8) | 2u;  // column 2, row 3, level 4
  std::vector<TUFHeaderRec> parts;
  uint32 cursor = 0;
  mapwriter::Bytes records, composed;
  CMapBaseValues base;

  TReadMapError ReadMapData(uint8* buffer, uint32 offset, uint32 size, TMapDataTypes type, uint32 tileId,
                            bool unused) override {
    if (tileId != kTile) return m->ReadMapData(buffer, offset, size, type, tileId, unused);
    const mapwriter::Bytes& from = type == kMDT_LocalLinks ? composed : records;
    if (type == kMDT_DetailedLinks) size >>= 2;  // the upper level rides in the low bits
    if (offset >= from.size()) return kRME_Failure;
    for (uint32 i = 0; i < size; ++i) buffer[i] = offset + i < from.size() ? from[offset + i] : 0;
    return kRME_Success;
  }
  bool FindMapTableRecord(uint8, uint32 tileId, uint32 header[4]) override {
    if (tileId != kTile || cursor >= parts.size()) return false;
    Copy(header);
    return true;
  }
  int32 FindNextMapTableRecord(uint8, uint32 tileId, uint32 header[4]) override {
    if (tileId != kTile || cursor + 1 >= parts.size()) return 0;
    ++cursor;
    Copy(header);
    return 1;
  }
  void PrevMapTableRecord(uint8) override {
    if (cursor > 0) --cursor;
  }
  CMapBaseValues* GetMapBaseVal() override { return &base; }

 private:
  void Copy(uint32 header[4]) const {
    const TUFHeaderRec& p = parts[cursor];
    header[0] = p.tileId;
    header[1] = p.recordBase;
    header[2] = p.composedBase;
    header[3] = p.reserved;
  }
};

}  // namespace wayline_test
