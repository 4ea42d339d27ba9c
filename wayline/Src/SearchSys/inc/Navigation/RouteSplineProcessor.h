// The route side of the position smoother: gathers the route's geometry
// near the vehicle into a point buffer of streets (the part of one path
// link) and chains (runs of connected streets), offers the nearby route
// segments as match candidates, fits the smoothing spline through the chain
// of the current match, records matches on it and finds points further
// along it for the shown position, the look-ahead and the follow car.
#pragma once
#include <map>
#include "Platform/stl_bind.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "SearchSys/inc/Navigation/MatchCandidate.h"
#include "SearchSys/inc/Navigation/SmoothSpline.h"
#include "SearchSys/inc/Navigation/SmootherVisualInfo.h"

class CRoutingEngine;
class IRoadNetworkReader;
struct CGPSInfo;
struct TLinkAllData;

// A street: points [first, end) of the buffer, its path link and chain.
struct TGeometryStreet {
  uint32 first = 0;
  uint32 end = 0;
  uint32 pathLink = 0;
  uint32 m_nChain = 0;
};

// A link's clipped geometry for the repeated-geometry test.
struct TCompLink {
  int32 count = 0;
  vec2i first, last;
  bool operator==(const TCompLink& o) const {
    return count == o.count && first.x == o.first.x && first.y == o.first.y && last.x == o.last.x &&
           last.y == o.last.y;
  }
};

// Where a path link meets a waypoint: the waypoint's points on it and the
// link segments they lie on (2147483647: none). A start segment of
// 0x80000001 marks a link that is not used; base counts the segments cut
// off the link's start.
struct TWaypointRouteLink {
  static constexpr int32 kNone = 2147483647;
  static constexpr int32 kUnused = int32(0x80000001u);
  vec2i start, end;
  int32 startSegment = kUnused;
  int32 endSegment = kNone;
  int32 base = 0;
};

// The points of one chain in the buffer.
struct TRSPBuffPoints {
  const TSplineInputPoint* points = nullptr;
  uint32 count = 0;
};

class CRouteSplineProcessor : public tq7Alloc {
 public:
  enum : uint32 {
    eToFit = 0x1,
    eSplineValid = 0x2,
    eSplineChanged = 0x4,
    eNoWaypointMap = 0x8,
  };
  // Ids of route points: vertex v of path link k is k x 100000 - v.
  static constexpr uint32 kIdsPerLink = 100000;
  // A segment adds candidates only while fewer than this many are in the
  // table (the table holds kGPS_NUM_MATCH_LINKS).
  static constexpr int32 kCandidateLimit = 598;
  static constexpr double kStraightCosine = 0.9659258262890683;  // cos 15 degrees

  struct TMatchSlot {
    TLinkMapMatchInfo match;
    double fraction = 4294967295.0;
    int32 chainPoint = -1;
    void Clear() {
      match.Clear();
      fraction = 4294967295.0;
      chainPoint = -1;
    }
  };

  CRouteSplineProcessor();
  ~CRouteSplineProcessor();
  CRouteSplineProcessor(const CRouteSplineProcessor&) = delete;
  CRouteSplineProcessor& operator=(const CRouteSplineProcessor&) = delete;

  bool SetSources(CRoutingEngine* routing, IRoadNetworkReader* reader) {
    m_pRouting = routing;
    m_pReader = reader;
    return true;
  }
  void Reset(bool full);
  void InvalidateSpline();
  bool HasState(uint32 mask) const { return (m_nState & mask) != 0; }
  bool HasSpline() const { return HasState(eSplineValid); }

  // Fills the buffer, streets and candidates around frame point p; the
  // search starts three path links past the previous match's.
  bool FindNearestRoutesSegments(const vec2i& p, CGPSInfo& info, int32 previousPathLink);
  bool ComputeBufferSize(uint32 links);
  bool AllocateBuff(uint32 points);
  bool CheckDuplicateLink(uint32 pathLink, TCompLink& previous, const TCompLink& current);
  bool FillSegments(uint32 pathLink, const vec2i& p, const recti& box, const TLinkAllData& link, CGPSInfo& info,
                    int32 base = 0);
  // Trims the link's points to the part of the route between the waypoint
  // points entered for path link k; false when the link is not used. A
  // path link without an entry keeps its points (record: the default).
  bool ClipAtWaypoint(uint32 pathLink, TLinkAllData& link, TWaypointRouteLink& record);
  bool PopulateBuffer(uint32 pathLink, const TLinkAllData& link);

  bool UpdateSpline(const TLinkMapMatchInfo& match);
  uint32 GetChainSegment(const TLinkMapMatchInfo& match, uint32& chain) const;
  bool GetChainPts(uint32 chain, TRSPBuffPoints& points) const;
  // match is in frame units; fix likewise.
  bool MatchOnSpline(const TLinkMapMatchInfo& match, const vec2d& fix);
  // The point (degrees: longitude, latitude) and heading delta metres from
  // the estimate; move keeps the estimate there.
  bool GetEstimatedGPSPointOnSpline(double delta, vec2d& point, double& heading, bool move, bool extrapolate);
  double GetSlotOffset(uint32 slot) const;
  bool HasSlot(uint32 slot) const { return slot < 3 && m_slots[slot].match.nPathLinkID != TQ7INT_MAX; }
  bool UpdateEstimate();
  bool TakeSplineChanged() {
    const bool changed = HasState(eSplineChanged);
    m_nState &= ~uint32(eSplineChanged);
    return changed;
  }
  bool IsRouteStraightAhead(uint32 metres) const;
  uint32 GetChainCount() const { return uint32(m_chains.size()); }

  // The overlay: route chains (type 0: their number; type 1: 1 when any
  // exists), a chain's points or the whole spline sampled every metre, the
  // spline along one path link's street, and whether a path link is a
  // street of the current chain. Points in camera units.
  uint32 GetChainCount(ISmootherVisualInfo::TChainType type) const;
  bool GetChainPts(ISmootherVisualInfo::TChainType type, uint32 chain, ISmootherVisualInfo::TBuffPoints* points);
  bool GetSplinePts(uint32 pathLink, ISmootherVisualInfo::TBuffPoints* points);
  bool IsPathLinkInChain(uint32 pathLink) const;

  // What the overlay and the tests read.
  uint32 GetPointCount() const { return m_nPoints; }
  const TSplineInputPoint* GetPoints() const { return m_pPoints; }
  const tq7std::vector<TGeometryStreet>& GetStreets() const { return m_streets; }
  const TMatchSlot& GetSlot(uint32 slot) const { return m_slots[slot]; }
  const CSmoothSpline& GetSpline() const { return m_spline; }
  int32 GetCurrentChain() const { return m_nCurrentChain; }
  // Path links the last search collected, in the order visited.
  const tq7std::vector<uint32>& GetCollected() const { return m_collected; }

 private:
  bool IsAgainst(uint32 pathLink) const;
  // The street of the current chain that carries a path link; null without
  // a spline, a current chain or such a street.
  const TGeometryStreet* CurrentChainStreet(uint32 pathLink) const;
  double LongitudeScale() const;
  // Frame points (doubles) into the overlay's buffer as camera units.
  bool HandOut(const std::vector<vec2d>& frame, ISmootherVisualInfo::TBuffPoints* points);

  TSplineWorkspace m_work;
  CSmoothSpline m_spline;
  TSplineInputPoint* m_pPoints = nullptr;
  uint32 m_nCapacity = 0;
  tq7std::vector<uint32> m_chains;
  uint32 m_nPoints = 0;
  uint32 m_nState = 0;
  tq7std::vector<TGeometryStreet> m_streets;
  CRoutingEngine* m_pRouting = nullptr;
  IRoadNetworkReader* m_pReader = nullptr;
  TMatchSlot m_slots[3];
  int32 m_nCurrentChain = -1;
  uint32 m_nFitTime = 0;
  TSplineCursor m_savedCursor;
  tq7std::vector<uint32> m_collected;
  TLinkAllData* m_pLink;  // read buffer of the search, reused
  std::map<uint32, TWaypointRouteLink> m_waypoints;
  tq7std::vector<vec2i> m_clipped;
  tq7std::vector<vec2i> m_visual;  // the overlay's points
};
