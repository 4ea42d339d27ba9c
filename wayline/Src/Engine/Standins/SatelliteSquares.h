// The satellite data's square cache as the satellite download writes into
// it, until the satellite squares and their zone files are built.
#pragma once
#include "Platform/TQ7Types.h"
#include "Platform/stl/deque.h"

// The square keys a satellite request asks for, in request order.
typedef tq7std::deque<uint64> TReqTilesList;

class ISatelliteSquareCache {
 public:
  enum TDataType { kImagery = 0 };
  virtual ~ISatelliteSquareCache() {}
  // The start offset of the square's data, -1 on failure.
  virtual int32 NewSquareStart(uint64 key, uint32 length, TDataType type) = 0;
  // squareStart -1: more data follows (whole blocks are written, length
  // gives back how much); else the square's last piece. False on failure.
  virtual bool NewSquareData(uint64 key, uint32 offset, const uint8* data, uint32& length, TDataType type,
                             int32 squareStart) = 0;
  virtual void SquareFailed(uint64 key, TDataType type) = 0;
  // The end of a batch: the satellite data reloads the changed squares.
  virtual void EndBatch() = 0;
};
