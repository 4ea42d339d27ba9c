// The per-link manoeuvre decision of segment building: headings of the
// roads at a junction, the other roads compared with the route, the turn
// kind with its refinements, roundabouts and the special road kinds.
#pragma once
#include <set>
#include <vector>
#include <utility>

#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/TurnRules.h"

namespace manoeuvres {

// What a link read decodes: the route link of a step (points, texts,
// lanes and signs, country), a neighbouring route link or a signpost's
// source (points, lanes and signs), another road of a junction (points).
enum : uint16 { kReadRouteLink = 0x3AD2, kReadNeighbour = 0x32D2, kReadOtherRoad = 0x2082 };

// A read link whose points can be used.
inline bool HasShape(const TLinkAllData& link, int32 least) {
  return link.nNumPoints >= least && uint32(link.nNumPoints) <= link.arrPoints.size();
}

// Headings of a link in its driving direction (degrees, counter-clockwise).
struct THeadings {
  double start = 0, start60 = 0, endNear = 0, endFar = 0;
};
THeadings LinkHeadings(CWGS84Utils* geo, const TLinkAllData& link, bool against, int32 length, bool previousDivided);

// The point of a link at x metres along its driving direction.
vec2i PointAlong(CWGS84Utils* geo, const TLinkAllData& link, bool against, int32 length, double metres);

// The best other road of one side of the route at a junction.
struct TRoad {
  bool exists = false;
  bool forbidden = false;
  double divergence = 2147483647.0;
  double nearAngle = 2147483647.0;
  double angleAtD = 2147483647.0;  // magnitude
  uint16 flags = 0;
  uint8 roadType = 0;
  int32 classDiff = 2147483647;  // road class against the current link's
  int32 rawDiff = 2147483647;    // road type minus the current link's
  // The side's second road: its divergence and the larger of its angle at
  // its measuring distance and its near angle (magnitudes).
  bool secondExists = false;
  double secondDivergence = 2147483647.0;
  double secondAngle = 2147483647.0;
};
struct TJunction {
  enum { kMaxCompared = 64 };
  TRoad left, right;
  int32 roads = 0;     // other roads leaving the junction
  int32 relevant = 0;  // of them, those that may be taken at this class
  // The connected-link flag byte of the route's own continuation.
  uint8 routeFlags = 0;
  // Every compared road, for the cross-road marks.
  turnrules::TCrossRoad compared[kMaxCompared];
  int32 comparedCount = 0;
};

// A tracker's road as the straight-on, exit and side rules take it.
turnrules::TStraightSide StraightSide(const TRoad& r);

// The per-link data the decision needs.
struct TLinkStep {
  int32 index = 0;            // path link index
  bool first = false, last = false;
  bool waypointLink = false;  // carries a waypoint
  bool repeated = false;      // the previous link driven back
  const TLinkAllData* link = nullptr;
  THeadings h;
  uint16 previousFlags = 0;
  uint8 previousRoadType = 5;
  bool previousRoundabout = false;
  int32 driven = 0;
  int32 sinceReported = 2147483647;  // metres from the previous reported segment
  bool opened = false;               // the link opened the instruction window
  int32 windowStart = -1;            // path link index of the window start
  double previousEndNear = 0, previousEndFar = 0;  // end headings of the link before
  int32 sinceWindow = 0;             // metres driven since the window opened
  bool previousRepeated = false;     // the previous link was driven back
};

// Roundabout and turn state carried from link to link through one build.
class CManoeuvreState {
 public:
  CManoeuvreState(CRoutingEngine& engine, CPathLinkArray& links, CPathSegmentArray& segments, TLinkAllData* spare);

  // The incoming headings of the window, set where a window opens.
  void OpenWindow(double hn, double hf) {
    m_hn = hn;
    m_hf = hf;
  }
  // Where the link before the current one ended (driving direction).
  void SetPreviousEnd(const vec2i& end) {
    m_previousEnd = end;
    m_hasPreviousEnd = true;
  }
  double WindowHeading() const { return m_hn; }
  // The kind at the link of step; false after a failed link read.
  bool Decide(const TLinkStep& step, uint32& kind);
  // The junction compared by the last decision.
  const TJunction& Junction() const { return m_junction; }
  // A segment was appended at index k with kind.
  void Appended(int32 k, uint32 kind, const TLinkStep& step);
  // A leg that starts on a roundabout link: the ring is driven without an
  // entry segment; false after a failed read.
  bool StartInRing(const TLinkStep& step);
  // An arrival at a waypoint ends any roundabout.
  void Arrived() { LeaveRoundabout(); }
  // The name of an exit segment whose roundabout had no entry segment.
  const tq7PWString& RoundaboutText() const { return m_raText; }
  // Signpost texts gathered for the next reported segment, and the exit
  // number they carry.
  const tq7PWString& SignText() const { return m_signText; }
  const tq7PWString& SignVoice() const { return m_signVoice; }
  const tq7PWString& ExitText() const { return m_exitText; }
  void SignsUsed() {
    m_signText.Empty();
    m_signVoice.Empty();
    m_exitText.Empty();
  }
  // The last decision followed the route onto a lesser road.
  bool LesserRoad() const { return m_lesserRoad; }
  // The last decision's fork continues the main or divided road.
  bool ContinuationMark() const { return m_continuationMark; }
  // The last decision found the route to be the road's continuation.
  bool Continuation() const { return m_continuation; }
  // The lanes decided the last decision's fork.
  bool LaneFork() const { return m_laneFork; }
  // The last decision, inside an open window, found the manoeuvre at the
  // link's own junction: the window moves to the link.
  bool PlacedHere() const { return m_placedHere; }
  // The junction of the last decision was complex, and the metres driven
  // inside the complex intersection up to the end of the link.
  bool JunctionComplex() const { return m_junctionComplex; }
  int32 ComplexDistance() const { return m_complexDistance; }
  // The kind decided for the complex intersection being driven (0: none yet).
  uint32 ComplexPendingKind() const { return m_complexPending; }
  // For the merge of close manoeuvres: the second straight-on decision kept
  // with the last appended segment, and whether the link before the one
  // decided last is a complex-junction entry.
  uint32 AppendedStraightDecision() const { return m_appendedStraight; }
  bool PreviousComplexEntry() const { return m_previousComplexEntry; }
  // The near angles of the junction decided before the last one and of the
  // last one (false: none before), whether the last decision's previous
  // junction was complex and its link enters a complex.
  bool NearAngles(double& before, double& last) const {
    before = m_nearBefore;
    last = m_previousNear;
    return m_haveNearBefore;
  }
  bool PreviousComplex() const { return m_previousComplex; }
  bool CurrentComplexEntry() const { return m_currentComplexEntry; }

 private:
  // Compares the roads at the junction where path link at begins (the
  // current link's, or the window start's) with the route.
  bool Compare(const TLinkStep& step, double aNear, int32 at);
  bool ReadOther(int32 offset, int32 tile);
  double OtherRoadHeading(const vec2i& junction, double metres, bool& reversed, double& atD);
  bool RingExits(const TLinkPathData& entry);
  bool InExitSet(int32 offset, int32 tile) const { return m_exits.count({tile == -1 ? 0 : tile, offset}) != 0; }
  bool CountExit(const TLinkStep& step);
  void LeaveRoundabout() {
    m_exitCounter = -1;
    m_exits.clear();
  }
  void FinishRoundabout(const TLinkStep& step, uint32& kind);
  bool Signposts(const TLinkStep& step, uint32& kind, double aNear, double aFar, bool previousComplex, bool entered);
  // Calls f(k, sign) for every sign that points to link index, seen from
  // link k, walking back from the link before it until more than 1000 m
  // lie between; false when a link cannot be read.
  template <typename F>
  bool ForEachSign(int32 index, F f);
  void UseSign(const TLinkPathData& cur, int32 k, const TLinkSign& sign, bool& used);
  bool NearReversal(const TLinkStep& step, bool previousComplexInner, double& a);
  uint32 RefineTurn(uint32 kind, double a, bool prevComplexInner, uint16 cur) const;
  // The angle and near angle of the next route link against the incoming
  // heading, and its flag word; false after a failed read.
  bool NextAngle(const TLinkStep& step, double& nextAngle, double& nextNear, uint16& nextFlags);

  CRoutingEngine& m_engine;
  CPathLinkArray& m_links;
  CPathSegmentArray& m_segments;
  TLinkAllData* m_spare;
  IRoadNetworkReader* m_reader;
  CWGS84Utils* m_geo;
  double m_hn = 2147483647.0, m_hf = 2147483647.0;
  vec2i m_previousEnd;
  bool m_hasPreviousEnd = false;
  TJunction m_junction;
  int32 m_exitCounter = -1;
  int32 m_entrySegment = -1;
  bool m_reportedPrevious = false;  // the link before the one decided reported
  bool m_reportedLast = false;
  bool m_lesserRoad = false;
  bool m_continuationMark = false;
  bool m_continuation = false;
  // The ramp's reversal was resolved into a turn (it bends on).
  bool m_bendsOn = false;
  // The lanes decided the link's fork.
  bool m_laneFork = false;
  bool m_placedHere = false;
  bool m_junctionComplex = false;
  // The kind decided for the complex intersection being driven (0: none).
  uint32 m_complexPending = 0;
  // The route's turn where it parts from a road that left the junction
  // with its heading (replaces the far angle).
  bool m_haveCoincidentFar = false;
  double m_coincidentFar = 0;
  uint32 m_straightDecision = 0, m_appendedStraight = 0;
  bool m_previousComplexEntry = false;
  // The near angle at the junction decided before.
  bool m_havePreviousNear = false;
  double m_previousNear = 0;
  bool m_haveNearBefore = false;
  double m_nearBefore = 0;
  bool m_previousComplex = false, m_currentComplexEntry = false;
  // Metres driven on the complex-junction links before the current one.
  int32 m_complexDistance = 0;
  // Other roads at the junction decided before.
  int32 m_previousRoads = 0;
  std::set<std::pair<int32, int32>> m_exits;
  tq7PWString m_raText;
  tq7PWString m_signText, m_signVoice, m_exitText;
  CSignDetailRecord m_sign;
  tq7std::vector<CRoadInfoRecord> m_routeNumbers;
};

}  // namespace manoeuvres
