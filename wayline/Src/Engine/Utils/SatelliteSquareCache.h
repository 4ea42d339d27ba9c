// What the satellite square download writes into: the satellite data's
// square cache (the satellite data forwards to it). The download runs on
// the HTTP thread; a cache locks its own state.
#pragma once
#include "Platform/TQ7Types.h"
#include "Platform/stl/deque.h"

// The square keys a satellite request asks for, in request order.
typedef tq7std::deque<uint64> TReqTilesList;

class ISatelliteSquareCache {
 public:
  // (A fixed type: stored kinds other than imagery are read and refused.)
  enum TDataType : int32 { kImagery = 0 };
  virtual ~ISatelliteSquareCache() {}
  // The position of the square's record, -1 on failure.
  virtual int32 NewSquareStart(uint64 key, uint32 size, TDataType kind) = 0;
  // final -1: more data follows (whole blocks are written, size gives back
  // how much); else the position NewSquareStart gave, with the square's
  // last piece. False on failure.
  virtual bool NewSquareData(uint64 key, uint32 position, const uint8* data, uint32& size, TDataType kind,
                             int32 final) = 0;
  // The square cannot be stored (failed 0) or its request failed.
  virtual void CancelSquare(uint64 key, uint32 failed) = 0;
  // A square was stored, or a request ended: the finished squares are
  // applied on the thread that ticks the engine.
  virtual void SquaresCompleted() = 0;
};
