// A map reader that hands every call to another map's reader but can give
// another map id and map information value, and report the map's detailed
// tiles some levels up.
#pragma once
#include "support/forwarding_reader.h"
#include "Engine/QTMap/IReader.h"

namespace wayline_test {

class LevelShiftedMap : public ForwardingReader {
 public:
  using ForwardingReader::ForwardingReader;
  uint32 GetMapId() override { return mapId ? mapId : m->GetMapId(); }
  uint16 GetMapInfoValue2() override { return infoValue ? infoValue : m->GetMapInfoValue2(); }
  ITileData* GetTileData(uint32 id, bool byIndex) override {
    ITileData* td = m->GetTileData(id, byIndex);
    if (!td || levelShift == 0) return td;
    shifted.inner = td;
    shifted.levelShift = levelShift;
    return &shifted;
  }
  struct ShiftedTile : ITileData {
    ITileData* inner = nullptr;
    uint8 levelShift = 0;
    bool IsValid() const override { return inner->IsValid(); }
    bool IsDetailed() const override { return inner->IsDetailed(); }
    uint32 GetTileId() const override { return inner->GetTileId(); }
    uint32 GetAuxTileId() const override { return inner->GetAuxTileId(); }
    recti GetRect() const override { return inner->GetRect(); }
    uint32 GetOffset(uint32 type) const override { return inner->GetOffset(type); }
    uint32 GetSize(uint32 type) const override { return inner->GetSize(type); }
    uint32 GetInfo(uint32 type) const override { return inner->GetInfo(type); }
    uint8 GetTileLevel() const override { return uint8(inner->GetTileLevel() - levelShift); }
  } shifted;
  uint32 mapId = 0;
  uint16 infoValue = 0;
  uint8 levelShift = 0;
};

}  // namespace wayline_test
