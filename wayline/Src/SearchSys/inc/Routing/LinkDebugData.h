// Everything the map holds about one link, for the map's debugging interface.
#pragma once
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"

// Plain record that a link description is written into; most scalar fields start at a marker such
// as -1, 0xFFFF or 0x7FFFFFFF, so a value nobody filled in stands out from a real one.
struct TLinkDebugData {
  enum { kMaxEntries = 30 };
  struct TPattern {
    uint16 nCount = 0;
    uint32 nReference = 0;
  };
  struct TSign {
    int32 nSignId = 0;
    tq7PWString wszText;
  };
  struct TLaneCon {
    int32 nValue = 0;
    uint16 nCount = 0;
    uint32 nReference = 0;
    uint8 nFlag = 0;
  };
  struct TConn {
    int32 nValue1 = 0;
    int32 nValue2 = 0;
    uint32 nHighNibble = 0;
    uint32 nFlags = 0;
  };

  tq7PWString wszName{u"No name"};
  tq7PWString wszAreaName{u"No name"};
  int32 nTileId = -1;
  int32 nDrawOffset = -1;
  int32 nRouteOffset = -1;
  int32 nSecondRecord = -1;
  int32 nNumPoints = -1;
  vec2i vFirstPoint{-1, -1};
  vec2i vLastPoint{-1, -1};
  vec2i vMidPoint{-1, -1};
  TPattern arrLanePatterns[2];
  TPattern arrLaneFigures[2];
  // An untouched count reads 65535, so a loop over arrSigns must stop at kMaxEntries as well as at
  // the count.
  uint16 nSignCount = 0xFFFF;  // the link's count; at most kMaxEntries are described
  TSign arrSigns[kMaxEntries];
  uint16 nLaneConCount = 0xFFFF;
  TLaneCon arrLaneCons[kMaxEntries];
  int32 nUFOffset = 0x7FFFFFFF;
  int32 nUFTile = -1;
  int32 nRoutingValue = 0x7FFFFFFF;
  int32 nConnCount = 0x7FFFFFFF;
  TConn arrConns[kMaxEntries];
  uint16 nRoutingFlags = 0xFFFF;
  uint16 nLinkFlags = 0xFFFF;
  uint8 arrClassBytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  // These start at 0 rather than at a marker, so an unfilled entry looks the same as a stored
  // zero.
  int32 arrRefValues[kMaxEntries] = {};
  int32 arrRefBytes[kMaxEntries] = {};
  uint8 arrCountBytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  // Not a plain boolean: until filled it holds 0xFF, which tests as true.
  uint8 bExtByte2 = 0xFF;
  uint8 bExtByte3 = 0xFF;
  uint8 nDrawAttrByte = 0xFF;

  // Assigns a freshly built object, so a field added with a default initialiser is reset too.
  void Reset() { *this = TLinkDebugData(); }
};
