// The route result: path links (stored destination first), path segments
// (in driving order) and the connected links of every path link.
#pragma once
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/stl/deque.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Common/HelperFunctions.h"

// Turn kinds of a segment (also the ids of the texts that name them).
enum TTurnKind : uint32 {
  eTurnPending = 20,
  eTurnStart = 21,
  eTurnWaypoint = 22,
  eTurnReset = 23,
  eTurnRight = 24,
  eTurnLeft = 25,
  eTurnBearLeft = 26,
  eTurnBearRight = 27,
  eTurnSharpRight = 28,
  eTurnSharpLeft = 29,
  eTurnLeaveRoundaboutRight = 30,
  eTurnInRoundabout = 31,
  eTurnBackRight = 32,
  eTurnBackLeft = 33,
  eTurnExitRight = 34,
  eTurnExitLeft = 38,
  eTurnLeaveRoundaboutLeft = 39,
  eTurnEnterRoundabout = 40,
  eTurnFollow = 41,
  eTurnEnterKind9 = 42,
  eTurnEnterKind10 = 43,
  eTurnLeftRight = 46,
  eTurnRightLeft = 47,
  eTurnKeepLeft = 48,
  eTurnKeepRight = 49,
  eTurnNone = 1000,
};

// Bits of TLinkPathData::m_nLinkFlags.
enum : uint16 {
  ePathLinkSideRule = 0x0001,
  ePathLinkAgainst = 0x0002,
  ePathLinkTurnMark = 0x0004,
  ePathLinkManoeuvre = 0x0010,
  ePathLinkClosed = 0x0020,
  ePathLinkWalkable = 0x0040,
  ePathLinkToll = 0x1000,
  ePathLinkLanes = 0x2000,
};

struct TLinkPathData {
  recti m_rcLinkBounds;
  vec2i m_ptLinkFirstPoint{TQ7INT_MAX, TQ7INT_MAX};
  int32 m_nLinkOffset = -1;
  int32 m_nLinkLength = 0;
  uint32 m_nLinkDist = 0;
  uint32 m_nLinkTime = 0;
  int32 m_nPathTurnID = -1;
  int32 m_nTileID = TQ7INT_MAX;
  uint32 m_nConLinkInfoIndex = 0;
  uint8 m_nNumConLinks = 0;
  int16 m_nWayPointNum = TQ7SHORT_MAX;
  uint16 m_nLinkFlags = 0;
  uint8 m_nSideRoadFlags1 = 0;
  uint8 m_nSideRoadFlags2 = 0;
  uint8 m_nLinkType = 127;
  uint8 m_nLinkSpeed = 127;
  uint8 m_nSideRoadCounts = 0;
  // m_ptLinkFirstPoint is in map units: the route drawing converted it from
  // the map reader's local frame (route building stores it local).
  bool m_bFirstPointMapUnits = false;
};

struct TConLinkInfo {
  int32 m_nLinkOffset = 0;
  int32 m_nTileID = 0;
  uint32 m_nFlags = 0;
};

struct CLaneDirectionRecord {
  int32 m_eType = 0;  // arrow code 0-13
  bool m_bFollowed = false;
  bool m_bFigure = false;
};

// One lane: its arrows, kind, attributes, followed flag and three arrow
// sets (14 arrow bits and two flag bits each): the lane's figure, the
// arrows selected for the route, the arrows from which the route is reached.
struct CLaneItemRecord {
  enum { eFigure = 0, eSelected = 1, eReachable = 2 };
  tq7std::vector<CLaneDirectionRecord> m_arrDirections;
  int32 m_nKind = 0;
  tq7std::vector<int32> m_arrAttributes;
  bool m_bFollowed = false;
  uint16 m_arrArrowSets[3] = {0, 0, 0};
};

struct CLaneDetailsRecord {
  tq7std::vector<CLaneItemRecord> m_arrItems;
  int32 m_nTrafficSide = 0;
  int32 m_nDistance = 0;
  bool m_bAllFollowed = false;
  int32 m_nPathLinkIndex = -1;
};

// One item of a junction picture: its shape (0 straight line, 1 roundabout
// arc, 2 waypoint marker), its kind (0 the route's own way, 1 another arm),
// line style, no-exit mark (0/1: the arm is one-way towards the junction),
// the clock positions 1-12 where it starts and ends at the rim (-1 none),
// the number of arms merged into it, the roundabout route exit mark and
// whether it lies to the left of straight ahead.
struct CAbstractGeometryItemRecord {
  int32 m_nShapeForm = 0;
  int32 m_nItemKind = 0;
  int32 m_nLineStyle = 0;
  int32 m_bNoExit = 0;
  int32 m_nFromClock = 0;
  int32 m_nToClock = 0;
  int32 m_nCount = 0;
  uint8 m_bRouteExit = 0;
  uint8 m_bLeftOfAhead = 0;
};

// A junction picture: its items, the geometry kind (0 junction, 1
// roundabout, 2 waypoint), the clockwise sense and two values of the
// online route replies.
struct CAbstractGeometryRecord {
  enum { eJunction = 0, eRoundabout = 1, eWaypoint = 2 };
  tq7std::vector<CAbstractGeometryItemRecord> m_arrItems;
  int32 m_nGeometryKind = 0;
  bool m_bClockwise = false;
  int32 m_nGeometryAux1 = 0;
  int32 m_nGeometryAux2 = 0;
  void Clear() { *this = CAbstractGeometryRecord(); }
};

struct TPathSegmentData {
  double m_dTurnAngle = 0.0;
  vec2i m_ptLocalPos{-1, -1};
  tq7PWString m_wszName;
  tq7PWString m_wszRoad;
  tq7std::vector<CRoadInfoRecord> m_arrRoadInfo;
  tq7PWString m_wszRoadVoice;
  tq7std::vector<CLaneDetailsRecord> m_arrLaneDetails;
  tq7PWString m_wszSign;
  tq7PWString m_wszSignVoice;
  int32 m_nNextWpSeg = -1;
  int32 m_nRAExitNumber = -1;
  int32 m_nLinkArrayID = -1;
  uint32 m_nDist = 0;
  uint32 m_nCumulateDist = 0;
  uint32 m_nTime = 0;
  uint32 m_nCumulateTime = 0;
  uint32 m_nTurnID = eTurnReset;
  int8 m_nFlags = 0;
  int8 m_nLinkKindIn = -1;
  int8 m_nLinkKindOut = -1;
  tq7PWString m_wszCountryISO3;
  CAbstractGeometryRecord m_AbstractGeometry;

  // Every field back to its value after a reset.
  void Reset() { *this = TPathSegmentData(); }
  // The record's size plus the byte capacities of its texts and name parts.
  uint32 GetMemoryFootprint() const;
};

typedef tq7std::deque<TLinkPathData> CPathLinkArray;
typedef tq7std::deque<TPathSegmentData> CPathSegmentArray;
typedef tq7std::deque<TConLinkInfo> CConLinkInfoArray;

static_assert(CPathLinkArray::kBlockElements == 10, "ten path links per block");
static_assert(CPathSegmentArray::kBlockElements == 10, "ten path segments per block");
static_assert(CConLinkInfoArray::kBlockElements == 42, "42 connected links per block");
