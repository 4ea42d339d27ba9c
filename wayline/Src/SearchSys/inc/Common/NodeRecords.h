// Node records of a tile's node block: point objects of the road network
// (junction and place points, named places, administrative centres).
#pragma once
#include "SearchSys/inc/Common/LinkRecords.h"

// Results of the record readers of a map.
enum TReadMapResult { kRME_OK = 0, kRME_FAILED = 1, kRME_TILE_MISSING = 3 };

// Decodes the node record at position of block (size bytes) into node, whose
// class the caller has set; tileX and tileY are the tile's map-relative
// corner. On success position is advanced past the record; a record that runs
// past the block fails and leaves position unchanged.
TReadMapResult TQ7DecodeNodeRecord(const uint8* block, uint32 size, uint32& position, TNodeAllData* node,
                                   int32 tileX, int32 tileY);
