// A map reader that hands every call to another map's reader, with faults a
// test sets: other base values, another current location file, a location
// index entry (by its offset) that cannot be read.
#pragma once
#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/MapRes/IMultiFileLocations.h"
#include "support/forwarding_reader.h"

namespace wayline_test {

class FaultyLocationMap : public ForwardingReader {
 public:
  explicit FaultyLocationMap(IReader* map) : ForwardingReader(map), base(*map->GetMapBaseVal()) {}
  TReadMapError ReadMapData(uint8* buffer, uint32 offset, uint32 size, TMapDataTypes type, uint32 tileId,
                            bool unused) override {
    if (type == kMDT_Location9 && int64(offset) == failingEntryOffset) return kRME_Failure;
    return m->ReadMapData(buffer, offset, size, type, tileId, unused);
  }
  CMapBaseValues* GetMapBaseVal() override { return &base; }
  IMultiFileLocations* GetMultiFileLocations() override {
    return locations ? locations : m->GetMultiFileLocations();
  }
  CMapBaseValues base;
  IMultiFileLocations* locations = nullptr;
  int64 failingEntryOffset = -1;
};

}  // namespace wayline_test
