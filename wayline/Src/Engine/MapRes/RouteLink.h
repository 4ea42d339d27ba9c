// A route link: the drawable polyline of one path link of a calculated
// route, in travel order, cut at the waypoints and shortened where a route
// animation ran out of length.
#pragma once
#include "Engine/MapRes/Link.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "SearchSys/inc/Routing/PathArrays.h"

class CRouteDrawingData;
class IRouteSource;

// Flag bits of a route link.
enum : uint8 {
  kRL_NoTileData = 0x01,  // two-point stand-in: the tile has no data
  kRL_Partial = 0x02,     // cut where the animation budget ran out
  kRL_OutOfView = 0x04,   // the tile is not in view (or there is no view)
  kRL_Complete = 0x08,    // may be drawn
  kRL_Class8 = 0x10,
  kRL_AttrClear = 0x20,   // the road record's attribute bit 0x80 is clear
  kRL_Spline = 0x40,      // points in 1/32 map units, from the route spline
};

// Reads the points of the road link that a path link names, in stored
// order. count 0 with kRL_NoTileData in flags: the tile has no data.
class IRouteLinkLoader {
 public:
  virtual ~IRouteLinkLoader() {}
  // points: room for capacity points (the owner's shared buffer, used at
  // once by the caller before the next load). speed: the map's speed for
  // the direction of travel, 0 when the record has none. record: the road
  // record's position, -1 when unknown. previous: the last point kept of
  // the link loaded before (a repeated first point is dropped).
  virtual bool LoadRouteLink_Offbrd(const TLinkPathData& link, vec2i* points, uint32 capacity, uint32& count,
                                    uint8& flags, vec2i& previous, uint32& speed, int32& record) = 0;
};

// The map's speed (km/h) of a road record for the direction of travel, from
// the record's speed value w (-1 none: 0): (w & 31) * 5 along the stored
// points, ((w >> 5) & 31) * 5 against them. A record whose points are stored
// inverted swaps the two.
uint32 RouteLinkSpeed(int32 speedValue, bool againstStoredOrder, bool pointsInverted);

class CRouteLink {
 public:
  static constexpr int32 kNoClip = 0x7fffffff;
  CRouteLink() {}
  ~CRouteLink();
  CRouteLink(const CRouteLink&) = delete;
  CRouteLink& operator=(const CRouteLink&) = delete;

  // Builds the link for path link `id` of the owner's route. remaining < 0:
  // no animation budget; else the length left, reduced by this link.
  bool Create(IRouteLinkLoader* loader, CPathLinkArray* links, CRouteDrawingData* owner, int32 id,
              int32& remaining, bool complete);
  // Builds the link from the route spline's points of path link `id` (1/32
  // map units); an empty answer gives a link without geometry.
  bool CreateFromSpline(IRouteSource* spline, CPathLinkArray* links, int32 id);
  // 3 when the id is past the path links, else the inverted top two bits of
  // the path link's flag word.
  uint32 GetDirection(CPathLinkArray* links) const;
  void Destroy();

  CLink* m_pGeometry = nullptr;
  int32 m_nLength = 0;
  uint8 m_nFlags = 0;
  uint8 m_nClass = 0;
  uint16 m_nSpeed = 0;
  vec2i m_StartClip{kNoClip, kNoClip};  // 1/32 map units
  vec2i m_EndClip{kNoClip, kNoClip};
  int32 m_nFirstPointIndex = 0;
  int32 m_nRouteLinkId = -1;
};
