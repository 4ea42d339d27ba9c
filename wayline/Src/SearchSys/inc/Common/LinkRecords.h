// The records the road-network reader fills for route calculation and
// guidance: the drawing record of a link, its routing record and a node.
#pragma once
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/stl/vector.h"

// Bits of TLinkAllData::wLinkAttributes.
enum : uint16 {
  eLinkAttrVehicle = 0x0004,       // usable by a non-pedestrian vehicle
  eLinkAttrRoundabout = 0x0010,
  eLinkAttrRamp = 0x0040,
  eLinkAttrMainCarriageway = 0x0080,
  eLinkAttrNoTravelAgainst = 0x0100,
  eLinkAttrNoTravelAlong = 0x0200,
  eLinkAttrClosed = 0x0800,
  eLinkAttrInnerJunctionA = 0x1000,
  eLinkAttrInnerJunctionB = 0x2000,
  eLinkAttrDivided = 0x4000,
};

// Bits of TLinkRoutingData::wAttributes.
enum : uint16 {
  eRouteAttrOneWayMask = 0x0003,
  eRouteAttrRestrictions = 0x0004,
  eRouteAttrPedestrian = 0x0008,
  eRouteAttrCar = 0x0020,
  eRouteAttrSecondVehicle = 0x0040,
  eRouteAttrThroughTraffic = 0x0080,
  eRouteAttrMotorway = 0x0200,
  eRouteAttrToll = 0x0400,
  eRouteAttrUFMember = 0x0800,
  eRouteAttrSpeedClassShift = 12,
};

// Flags of a restriction entry: vehicle classes (pedestrian, car, second
// road vehicle), penalty, roles and kinds.
enum : uint16 {
  eRestrClassPedestrian = 0x0001,
  eRestrPenalty = 0x0002,
  eRestrClassCar = 0x0004,
  eRestrClassSecondVehicle = 0x0008,
  eRestrLeaving = 0x0010,
  eRestrEntering = 0x0020,
  eRestrMultiLink = 0x0040,
  eRestrInfoOnly = 0x0080,
  eRestrTimed = 0x0100,
  eRestrAccess = 0x0200,
  eRestrOneWay = 0x0400,
};

enum { kLINK_MAX_SIGNS = 30, kLINK_MAX_WINDOWS = 8, kNODE_NAME_CHARS = 576 };

struct TLinkSign {
  int32 nSignId = 0;
  uint32 nLinkOffset = 0;  // the link the signpost points to
  uint32 nTileId = 0;
  uint16 nColourIndex = 0;
  tq7PWString wszText;         // display text
  tq7PWString wszDescription;  // description text (parsed by the signpost reader)
};

struct TLaneConnection {
  uint16 wValue = 0;
  uint16 nPatternIndex = 0;
  uint8 nFlags = 0;          // non-zero: the connected link is driven against its stored order
  uint32 nLinkOffset = 0;    // routing-record offset of the connected link
  uint32 nTileId = 0;        // its tile
};

// The drawing record of a link, as the reader fills it.
struct TLinkAllData {
  uint32 dwDrawOffset = 0;
  uint32 dwSecondRecord = 0;
  int32 nAddressRecord = -1;  // -1: none
  uint32 nTileId = 0;
  int32 dwRouteOffset = -1;   // routing-record offset (-1: none)
  int32 nLowestDistSegment = 0;
  int32 nNumPoints = 0;
  tq7std::vector<vec2i> arrPoints;        // local frame, stored order
  tq7std::vector<int16> arrPointValues;   // one per point, or empty
  tq7std::vector<TLinkSign> arrSigns;     // at most kLINK_MAX_SIGNS
  tq7PWString wszName;
  tq7PWString wszSecondName;  // the name tail: the voice read's language tag and spoken form
  uint8 nRoadType = 0;  // 0-15
  uint8 nAttrByte1 = 0;
  uint8 nAttrByte2 = 0;  // 0x80: left-hand traffic
  uint16 wLinkAttributes = 0;
  uint8 nLanes = 0;
  int32 bLeftHandTraffic = 0;
  uint16 arrLanePatterns[2] = {0, 0};
  uint16 arrLaneFigures[2] = {0, 0};
  tq7std::vector<TLaneConnection> arrLaneCons;
  wchar wszCountryISO3[4] = {0, 0, 0, 0};
  uint32 dwAdminRef = 0xFFFFFFFFu;  // admin area (offset in the string tile's admin section), all bits: none
  uint32 nSearchTileId = 0;  // tile id recorded by the search
  vec2i ptMatchPoint;        // the search's foot point on the link (absolute map units)
  // The drawing reader's: the speed value after an odd admin area number
  // (forward km/h / 5 in bits 0-4, backward in bits 5-9; -1 none), and
  // whether the record's points are stored against the link's direction.
  int32 nSpeedValue = -1;
  bool bPointsInverted = false;
  // The name's number in the string tile's string table (-1: no name).
  int64 nNameReference = -1;

  void Reset() { *this = TLinkAllData(); }
};

struct TConnectedLink {
  int64 nLinkId = 0;  // low word: link word, high word: tile id
  uint8 uiLayer = 0;
  uint8 nTurnTime = 0;  // seconds
};

struct TTimeWindow {
  uint16 nStartMinute = 0xFFFF;  // 0xFFFF: whole day
  uint16 nEndMinute = 0xFFFF;
  uint16 nRuleA = 0xFFFF;
  uint16 nRuleB = 0xFFFF;
  uint16 nFirstYear = 0xFFFF;  // 0xFFFF: any year
  uint16 nLastYear = 0xFFFF;
  uint8 nWeekdays = 0;  // bit d: day of week d, 0 = Sunday
  uint8 nKind = 0;      // low nibble kind, 0x10 negate, 0x20 from the end
};

struct TRestrictionEntry {
  uint32 dwWord0 = 0;  // target link offset, access kind (bit 2: closed) or one-way state
  uint32 dwWord1 = 0;  // target tile id
  uint32 dwWord2 = 0;  // first link of a multi-link manoeuvre
  uint32 dwWord3 = 0;
  uint16 wFlags = 0;
  uint8 nWindows = 0;
  TTimeWindow arrWindows[kLINK_MAX_WINDOWS];
};

struct TRoutingConnEntry {
  int32 nValue1 = 0;
  int32 nValue2 = 0;
  uint16 wFlags = 0;
};

struct TRoutingRefEntry {
  int32 nValue = 0;
  uint8 nByte = 0;
};

// The routing record of a link.
struct TLinkRoutingData {
  uint32 dwLinkOffset = TQ7INT_MAX;  // TQ7INT_MAX: missing or invalid
  uint32 nTileId = 0;
  vec2i ptFirstNode;
  vec2i ptLastNode;
  uint32 dwUFOffset = 0xFFFFFFFF;  // an upper-level link's own id (low word)
  uint32 dwUFIndex = 0;            // parent link: the upper-level link containing this one, 0xFFFFFFFF none
  uint32 dwRequestedWord = 0;
  int32 nLength = 0;  // metres
  tq7std::vector<TConnectedLink> arrConnected;  // start node first, then end node
  uint8 nConnectedAtStart = 0;
  uint8 nConnectedAtEnd = 0;
  tq7std::vector<TRestrictionEntry> arrRestrictions;
  uint16 wAttributes = 0;
  uint8 uiLayer = 0;
  uint8 nAuxClass = 255;
  uint8 nSpeedAlong = 0;
  uint8 nSpeedAgainst = 0;
  uint8 nTraffic = 255;
  uint8 nUFComposed = 0;
  uint8 nUFDiscardable = 0;
  uint8 bIsUFLink = 0;
  uint8 bUFLinkInvalid = 0;
  uint8 nUFRelation = 0;
  // Passed on unchanged to the debug description.
  int32 nUFRecordRef = -1;
  int32 nRoutingValue = 0;
  tq7std::vector<TRoutingConnEntry> arrConns;
  uint32 dwPackedCounts = 0;  // bytes 0 and 1 count arrRefs
  tq7std::vector<TRoutingRefEntry> arrRefs;
  uint32 dwExtended = 0;

  uint8 GetSpeedClass() const { return uint8(wAttributes >> eRouteAttrSpeedClassShift); }
};

// A node record; its name is also the name filter of the nearest-link search.
// Coordinates are map-relative (x east of the map's left edge, y south of its
// top edge).
struct TNodeAllData {
  vec2i ptPosition;
  vec2i ptLabel;
  uint8 nClass = 0;  // set by the caller before decoding
  uint8 nValue1 = 0;
  uint8 nValue2 = 0;
  uint8 nFlags = 0;
  uint16 wFlags = 0;
  uint32 dwStringTile = 0;
  uint32 dwNodeRef = 0xFFFFFFFFu;
  uint32 dwMainRef = 0xFFFFFFFFu;
  uint32 arrExtraRefs[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  uint32 dwAdminRef = 0xFFFFFFFFu;
  wchar wszName[kNODE_NAME_CHARS] = {0};
};

// The address record of a link (administrative areas by level).
struct TLocAddressRecord {
  enum { kNumberChars = 11, kLetterChars = 2, kFormatChars = 22 };
  struct TSide {
    wchar wszFirst[kNumberChars] = {0};
    uint32 nFirst = 0;
    wchar wszLast[kNumberChars] = {0};
    uint32 nLast = 0;
    wchar wszScheme[kLetterChars] = {0};  // "O" odd, "E" even, "M" all
    wchar wszKind[kLetterChars] = {0};    // "%" format from the map, "N" plain number
    wchar wszFormat[kFormatChars] = {0};
  };
  int32 nRecord = -1;
  TSide side[2];
  wchar wszExtra[kNumberChars] = {0};
  uint32 dwExtra1 = 0, dwExtra2 = 0;

  // Leading word all bits, every text empty, every number 0.
  static void Reset(TLocAddressRecord* record);
};

// Bits of what a search wants (callers combine them).
enum TMatchType : uint32 { eMatchAny = 0, eMatchDebug = 1, eMatchWaypoint = 2 };

// The id of an upper-level link's composed record (its tile, the composed
// offset its record names), which the map reader's component read takes.
inline int64 TQ7ComposedRecordId(const TLinkRoutingData& upper) {
  return int64(uint64(upper.nTileId) << 32 | (upper.dwLinkOffset & 0x7FFFFFFFu));
}
