// The manoeuvre at the start of a route link: headings, the other roads of
// the junction, the kind by angle with its refinements, the special road
// kinds and the roundabouts (entry with its exit number, silence on the
// ring, the exit).
#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "SearchSys/inc/Common/HelperFunctions.h"
#include "SearchSys/inc/Routing/TurnRules.h"
#include "SearchSys/src/Routing/Manoeuvres.h"
#include "SearchSys/src/Routing/JunctionWalks.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace manoeuvres {

namespace {

// Stands for "no next angle". It lies far outside the range of an angle in degrees and a double
// holds it exactly, so testing it with == is reliable.
const double kNone = 2147483647.0;

// Point k counted in driving direction: on a link of 5 points driven against its stored order, k =
// 0 gives point 4. k must lie in 0..nNumPoints-1. The result refers into the link's own array, so
// for the spare record it lasts no longer than the next read.
const vec2i& DrivenPoint(const TLinkAllData& link, bool against, int32 k) {
  return link.arrPoints[uint32(against ? link.nNumPoints - 1 - k : k)];
}

// Heading from a to b in degrees. Without a geodesy object a flat reckoning is used: 0 points
// towards smaller y, and from (0,0) to (10,0) it gives -90. Two equal points have no direction and
// yield 0 there.
double Bearing(CWGS84Utils* geo, const vec2i& a, const vec2i& b) {
  if (geo) return geo->GetAngleDeg(a.x, a.y, b.x, b.y, 0);
  if (a.x == b.x && a.y == b.y) return 0;
  return -std::atan2(double(b.x - a.x), double(a.y - b.y)) * 180.0 / 3.14159265358979323846;
}

// Whole metres between two points. Without a geodesy object it is the plain distance in coordinate
// units, cut down to an integer.
int32 Metres(CWGS84Utils* geo, const vec2i& a, const vec2i& b) {
  return geo ? geo->GetFlatDistM(a, b) : int32(std::hypot(double(a.x - b.x), double(a.y - b.y)));
}

bool Same(const vec2i& a, const vec2i& b) { return a.x == b.x && a.y == b.y; }

// Heading from the first driven point to the first later point more than
// 4 m away (the last point when none is).
double FirstPieceHeading(CWGS84Utils* geo, const TLinkAllData& link, bool against) {
  const int32 n = link.nNumPoints;
  if (n < 2) return 0;
  const vec2i& p0 = DrivenPoint(link, against, 0);
  // k stops at n - 1 at the latest, so the point read after the loop exists even when the whole
  // link lies within 4 m.
  int32 k = 1;
  while (k < n - 1 && Metres(geo, p0, DrivenPoint(link, against, k)) <= 4) ++k;
  return Bearing(geo, p0, DrivenPoint(link, against, k));
}

// Length of the drawn shape, at least 1 when it would be 0, because PointAlong divides by it.
// Without a geodesy object it is 1, so PointAlong then ends on the last point for distances of 1 m
// or more.
int32 ShapeLength(CWGS84Utils* geo, const TLinkAllData& link) {
  int32 length = geo ? geo->GetPolylineLengthM(link.arrPoints.data(), link.nNumPoints) : 0;
  if (length == 0) {
    ROUTING_LOG_E("BuildPathSegments(): Divide by 0!");
    length = 1;
  }
  return length;
}

// A road is closed to the route either by its junction entry (bits 0x03) or by its own map
// attributes (bit 0x0800).
bool Forbidden(uint32 conFlags, uint16 mapFlags) { return (conFlags & 0x03) != 0 || (mapFlags & 0x0800) != 0; }

}  // namespace

// The point a given distance along the link in driving direction, found through a whole percentage
// of the length. 60 m on a link of 240 m is 25 percent; driven against the stored order it is
// looked up at 75, since the helper counts from the stored start.
vec2i PointAlong(CWGS84Utils* geo, const TLinkAllData& link, bool against, int32 length, double metres) {
  const int32 n = link.nNumPoints;
  int32 p = TQ7RoundHalfAway(double(float(metres / double(length > 0 ? length : 1) * 100.0)));
  // At least 1 percent keeps the point off the link's start, where a heading could not be formed.
  // The step is coarse on long links: 10 m on 2000 m ends up at 1 percent, which is 20 m.
  if (p <= 0) p = 1;
  if (p >= 100) return DrivenPoint(link, against, n - 1);
  const int32 percent = against ? 100 - p : p;
  return CHelperFunctions::_GetPointFromPercent(geo, link.arrPoints.data(), n, percent, false, false, nullptr, false);
}

// Headings at both ends of a link in driving direction. The near values come from the pieces next
// to the junctions, start60 and endFar from points further away, so that a small kink at a node
// can be told from the road's real direction. A link with fewer than two points keeps the default
// headings.
THeadings LinkHeadings(CWGS84Utils* geo, const TLinkAllData& link, bool against, int32 length, bool previousDivided) {
  THeadings h;
  const int32 n = link.nNumPoints;
  if (n < 2) return h;
  const vec2i& first = DrivenPoint(link, against, 0);
  h.start = FirstPieceHeading(geo, link, against);
  h.start60 = Bearing(geo, first, PointAlong(geo, link, against, length, 60));
  const vec2i& last = DrivenPoint(link, against, n - 1);
  const vec2i& beforeLast = DrivenPoint(link, against, n - 2);
  h.endNear = Bearing(geo, beforeLast, last);
  const int32 lastPiece = Metres(geo, beforeLast, last);
  if (n < 3) {
    h.endFar = Bearing(geo, first, last);
  } else {
    // After a short last piece the view back is longer, so that the piece weighs less. With a
    // length of 200 m and a last piece of 12 m, endFar runs from the point at 120 m (60 percent)
    // to the end.
    const double d = lastPiece < 20 ? 80 : 30;
    h.endFar = Bearing(geo, d >= length ? first : PointAlong(geo, link, against, length, length - d), last);
  }
  const bool divided = (link.wLinkAttributes & eLinkAttrDivided) != 0;
  const bool shortEnd = lastPiece < 5 || (divided && (previousDivided || lastPiece <= 4));
  // A very short last piece says little about the direction of arrival, so both end headings are
  // taken from the piece before it. On a divided road after a divided road this reaches up to
  // pieces below 20 m. The two points must differ, or the bearing would have no direction.
  if (shortEnd && n >= 3 && lastPiece < 20 && !Same(DrivenPoint(link, against, n - 3), beforeLast)) {
    h.endNear = h.endFar = Bearing(geo, DrivenPoint(link, against, n - 3), beforeLast);
  }
  return h;
}

// The spare record is borrowed and shared by all the reads below. The geodesy object may be
// missing, and the helpers above cope with that; the engine must have a map reader by the time a
// road is read.
CManoeuvreState::CManoeuvreState(CRoutingEngine& engine, CPathLinkArray& links, CPathSegmentArray& segments,
                                 TLinkAllData* spare)
    : m_engine(engine),
      m_links(links),
      m_segments(segments),
      m_spare(spare),
      m_reader(engine.GetMapReader()),
      m_geo(engine.GetMapReader() ? engine.GetMapReader()->GetWGS84() : nullptr) {}

// Reads a road into the one spare record and so overwrites what it held. References to *m_spare
// taken earlier then show the new road: copy what is still needed before the next call. False
// means a failed read or a missing shape, and the callers here pass it up and give up the link.
bool CManoeuvreState::ReadOther(int32 offset, int32 tile) {
  m_spare->Reset();
  uint32 size = 0;
  if (m_reader->ReadLinkDraw(nullptr, uint32(offset), m_spare, nullptr, size, kReadNeighbour, uint32(tile)) != 0 ||
      !HasShape(*m_spare, 2)) {
    ROUTING_LOG_E("BuildPathSegments(): GetLinkDrawData(%i) failed! ", offset);
    return false;
  }
  return true;
}

// Heading of the road in the spare record away from the junction, and its
// heading at the given distance.
double CManoeuvreState::OtherRoadHeading(const vec2i& junction, double metres, bool& reversed, double& atD) {
  const TLinkAllData& r = *m_spare;
  // The road may be stored in either direction. The end nearer to the junction is taken as its
  // start; at equal distances the stored first point is.
  reversed = Metres(m_geo, r.arrPoints[uint32(r.nNumPoints - 1)], junction) < Metres(m_geo, r.arrPoints[0], junction);
  const int32 length = ShapeLength(m_geo, r);
  atD = Bearing(m_geo, DrivenPoint(r, reversed, 0), PointAlong(m_geo, r, reversed, length, metres));
  return FirstPieceHeading(m_geo, r, reversed);
}

// Collects the other roads at the start of link at into m_junction and keeps for each side the
// road closest to the route. Angles are measured from m_hn, so the caller sets that heading first.
// The earlier contents of m_junction and the coincident angle are lost; Decide saves them when it
// needs them again. Returns false when a road cannot be read.
bool CManoeuvreState::Compare(const TLinkStep& step, double aNear, int32 at) {
  m_junction = TJunction();
  m_haveCoincidentFar = false;
  // Links are stored from the destination back, so index + 1 is the link driven before. The first
  // link driven has none, and its junction counts as empty.
  if (at + 1 >= int32(m_links.size())) return true;
  const TLinkPathData& before = m_links[uint32(at + 1)];
  const TLinkPathData& cur = m_links[uint32(at)];
  // step.link holds the shape of the step's own link alone. For the window's start, another link,
  // the stored first point has to serve.
  const vec2i junction =
      at == step.index ? DrivenPoint(*step.link, (cur.m_nLinkFlags & 0x0002) != 0, 0) : cur.m_ptLinkFirstPoint;
  const uint16 curFlags = step.link->wLinkAttributes;
  CConLinkInfoArray& cons = m_engine.GetConLinkInfoArray();
  // The route's own continuation entry first: its flag byte widens the roads compared.
  for (uint32 c = 0; c < before.m_nNumConLinks && before.m_nConLinkInfoIndex + c < cons.size(); ++c) {
    // This needs a pass of its own: bit 0x04 decides below which roads are compared, and the
    // route's entry may stand anywhere in the list.
    const TConLinkInfo& info = cons[before.m_nConLinkInfoIndex + c];
    if (info.m_nLinkOffset == cur.m_nLinkOffset && info.m_nTileID == cur.m_nTileID)
      m_junction.routeFlags = uint8(info.m_nFlags);
  }
  for (uint32 c = 0; c < before.m_nNumConLinks; ++c) {
    const uint32 at = before.m_nConLinkInfoIndex + c;
    if (at >= cons.size()) break;
    const TConLinkInfo& info = cons[at];
    if (info.m_nLinkOffset == int32(TQ7INT_MAX)) continue;
    if (info.m_nLinkOffset == cur.m_nLinkOffset && info.m_nTileID == cur.m_nTileID) continue;
    // Counted before the filters below, so roads also includes those that are not compared.
    // relevant is the narrower count.
    ++m_junction.roads;
    if (!ReadOther(info.m_nLinkOffset, info.m_nTileID)) return false;
    const TLinkAllData& r = *m_spare;
    const bool pedestrian = m_engine.GetVehicleType() == 2;
    if (((r.wLinkAttributes & eLinkAttrVehicle) && r.nRoadType != 6) || r.nRoadType <= step.previousRoadType ||
        r.nRoadType == 8 || pedestrian)
      ++m_junction.relevant;
    // Roads of a lower class that vehicles may not use (or of a minor type)
    // are not compared.
    const bool vehicleRoad = (r.wLinkAttributes & eLinkAttrVehicle) &&
                             (r.nRoadType <= 5 || (r.nRoadType == 6 && step.previousRoadType >= 4));
    // Example: coming from type 3, a vehicle road of type 6 is skipped, while coming from type 4
    // it is compared. Bit 0x04 of the route's entry, type 8 or the pedestrian mode let such roads
    // through.
    if (!vehicleRoad && r.nRoadType > step.previousRoadType && r.nRoadType != 8 && !pedestrian &&
        !(m_junction.routeFlags & 0x04))
      continue;
    // Ramps and roads of types up to 2 are judged 120 m out instead of 60 m. NextAngle uses the
    // same distances, which keeps the angles comparable.
    const double dPrime = !(r.wLinkAttributes & eLinkAttrRamp) && r.nRoadType > 2 ? 60 : 120;
    bool reversed = false;
    double headingAtD = 0;
    const double h = OtherRoadHeading(junction, dPrime, reversed, headingAtD);
    TRoad road;
    road.exists = true;
    // Relative to the direction of arrival: 0 is straight on, and larger values lie further to the
    // right.
    road.nearAngle = turnrules::Normalise(m_hn - h);
    double angleAtD = turnrules::Normalise(m_hn - headingAtD);
    // A road that leaves at a wide angle and then straightens counts as something between: 80
    // degrees at the node and 20 further on gives 50. The sign matters here, so the absolute value
    // is taken afterwards.
    if (std::fabs(angleAtD) < 45 && std::fabs(road.nearAngle) >= 45) angleAtD = (angleAtD + road.nearAngle) / 2;
    road.angleAtD = std::fabs(angleAtD);
    double hh = h;
    if (step.h.start < 0 && hh > 0) hh -= 360;
    // The angle between this road and the route's link, folded into 0..180. With the route at -170
    // and the road at 170, hh becomes -190, the sum is 200, and the result is 20 and not 340.
    road.divergence = std::fabs(std::fmod(std::fabs(step.h.start - hh + 180), 360.0) - 180);
    // A road leaving with the route's own heading is told apart by where
    // the two turn next.
    double routeSide = aNear;
    if (road.nearAngle == aNear) {
      double sibling = road.nearAngle, route = aNear;
      if (junctions::ResolveCoincidentClippingGeometry(m_engine, sibling, route, m_links, at)) {
        road.nearAngle = sibling;
        road.divergence = std::fabs(turnrules::Normalise(route - sibling));
        // The route's own angle may have moved as well, and the choice of side below must use the
        // same pair of angles. Decide takes this value over as aFar.
        routeSide = route;
        m_coincidentFar = route;
        m_haveCoincidentFar = true;
      } else {
        // When the two cannot be told apart, the route's entry loses bit 0x04. That also narrows
        // the filter for the roads still to come in this loop and the continuation flag read later
        // from routeFlags.
        m_junction.routeFlags = uint8(m_junction.routeFlags & ~0x04);
      }
    }
    road.flags = r.wLinkAttributes;
    road.roadType = r.nRoadType;
    road.forbidden = Forbidden(info.m_nFlags, r.wLinkAttributes);
    turnrules::TClassInput ci;
    ci.roadType = r.nRoadType;
    ci.currentRoadType = step.link->nRoadType;
    ci.roadFlags = r.wLinkAttributes;
    ci.currentFlags = curFlags;
    ci.previousFlags = step.previousFlags;
    ci.conFlags = uint8(info.m_nFlags);
    ci.pedestrian = pedestrian;
    ci.dataSource = m_reader->GetDataSourceCode();
    turnrules::ClassDifference(ci, road.rawDiff, road.classDiff);
    // Roads beyond the table's size are left out of the cross-road and parallel-road rules, but
    // they still compete for the two sides below.
    if (m_junction.comparedCount < TJunction::kMaxCompared) {
      turnrules::TCrossRoad& x = m_junction.compared[m_junction.comparedCount++];
      x.nearAngle = road.nearAngle;
      x.roadType = r.nRoadType;
      // Narrower than road.forbidden: the map attribute 0x0800 is not included here, though it can
      // still be read from x.flags.
      x.forbidden = (info.m_nFlags & 0x03) != 0;
      x.flags = r.wLinkAttributes;
    }
    // A road at exactly the route's angle counts as lying on the right.
    TRoad& side = road.nearAngle >= routeSide ? m_junction.right : m_junction.left;
    const double larger = std::max(road.angleAtD, std::fabs(road.nearAngle));
    // The smallest divergence wins a side, and of two equal roads the first one read stays.
    // Forbidden roads may win too, so users of a side must test forbidden themselves.
    if (!side.exists || road.divergence < side.divergence) {
      // The first usable road to take the side also opens the second slot with its own values.
      // With usable roads at 60, 20 and 40 degrees the slot starts at 60, survives the change of
      // the side to 20, and then becomes 40.
      const bool second = !side.secondExists && !road.forbidden;
      const TRoad kept = side;
      side = road;
      // Assigning road has wiped the second slot, so it is put back from the copy.
      side.secondExists = kept.secondExists;
      side.secondDivergence = kept.secondDivergence;
      side.secondAngle = kept.secondAngle;
      if (second) {
        side.secondExists = true;
        side.secondDivergence = road.divergence;
        side.secondAngle = larger;
      }
    } else if (side.secondExists && road.divergence > side.divergence && road.divergence < side.secondDivergence) {
      side.secondDivergence = road.divergence;
      side.secondAngle = larger;
    }
  }
  return true;
}

namespace {

// The lane answers of a route link, asked of the engine when a rule needs them.
class CLaneQuestion : public turnrules::ILaneQuestion {
 public:
  // The work record passed in is the shared spare record, so asking a question may replace the
  // road it held. Nothing read from *m_spare should be relied on after a rule that can ask.
  CLaneQuestion(CRoutingEngine& engine, const CPathLinkArray& links, int32 index, TLinkAllData* work)
      : m_engine(engine), m_links(links), m_index(index), m_work(work) {}
  turnrules::TLaneAnswers Ask() override {
    turnrules::TLaneAnswers a;
    a.ok = m_engine.ProcessLinkLaneInstruction(a.leadLanes, a.longStretch, a.typedNeighbours, a.signOnRoute,
                                               a.signMultiLane, m_links, m_index, m_work, 0);
    return a;
  }
  uint16 NextLinkFlags() override {
    // Index 0 is the last link of the route and has nothing after it. No attributes are also
    // reported when the next link cannot be read.
    if (m_index <= 0) return 0;
    const TLinkPathData& next = m_links[uint32(m_index - 1)];
    m_work->Reset();
    uint32 size = 0;
    if (m_engine.GetMapReader()->ReadLinkDraw(nullptr, uint32(next.m_nLinkOffset), m_work, nullptr, size,
                                           kReadOtherRoad, uint32(next.m_nTileID)) != 0)
      return 0;
    return m_work->wLinkAttributes;
  }

 private:
  CRoutingEngine& m_engine;
  const CPathLinkArray& m_links;
  int32 m_index;
  TLinkAllData* m_work;
};

}  // namespace

// Carries a side over to the rules' own type; a missing road leaves the defaults. farAngle is a
// magnitude while nearAngle keeps its sign, so the two should not be subtracted from each other.
turnrules::TStraightSide StraightSide(const TRoad& r) {
  turnrules::TStraightSide s;
  if (!r.exists) return s;
  s.exists = true;
  s.forbidden = r.forbidden;
  s.divergence = r.divergence;
  s.farAngle = r.angleAtD;
  s.nearAngle = r.nearAngle;
  s.classDiff = r.classDiff;
  s.rawDiff = r.rawDiff;
  s.flags = r.flags;
  s.roadType = r.roadType;
  s.secondExists = r.secondExists;
  s.secondAngle = r.secondAngle;
  return s;
}

// Bear left, sharp, bear right and small turns by the best roads of the
// two sides of the junction compared last.
uint32 CManoeuvreState::RefineTurn(uint32 kind, double a, bool prevComplexInner, uint16 cur) const {
  // Each test looks at kind as the tests before have left it, so the order counts: on the left the
  // bear test comes before the sharp one, on the right after it. Once one has matched, the other
  // no longer applies.
  const TRoad& l = m_junction.left;
  const TRoad& r = m_junction.right;
  const bool lOk = l.exists && !l.forbidden, rOk = r.exists && !r.forbidden;
  const double fa = std::fabs(a);
  // Bear left, sharp, bear right and small turns.
  if (kind == eTurnLeft && lOk && l.divergence < 90 && (l.angleAtD < 157.5 || std::fabs(l.nearAngle) < 157.5) &&
      (l.divergence < 45 || fa < 90))
    kind = eTurnBearLeft;
  // A turn beyond 90 degrees is called sharp when a gentler road close beside it could be mistaken
  // for it: the route turns 120 to the left and another road 80, which makes a divergence of 40,
  // below 56.25, and an angle of 80, above it.
  if (kind == eTurnLeft && rOk && !(r.flags & 0x1000) && !prevComplexInner && r.divergence < 56.25 &&
      r.angleAtD > 56.25 && fa > 90)
    kind = eTurnSharpLeft;
  if (kind == eTurnRight && lOk && !(l.flags & 0x1000) && !prevComplexInner && l.divergence < 56.25 &&
      l.angleAtD > 56.25 && fa > 90)
    kind = eTurnSharpRight;
  // The same limits as for bearing left, written as negations.
  if (kind == eTurnRight && rOk && r.divergence < 90 && !(r.angleAtD >= 157.5 && std::fabs(r.nearAngle) >= 157.5) &&
      !(r.divergence >= 45 && fa >= 90))
    kind = eTurnBearRight;
  // Small turns use a wider window of 112.5 degrees, and forbidden roads count too: the driver
  // still sees them. Roads with a bit of 0x3000 are left out while the route's link is divided.
  if (fa < 56.25) {
    if (kind == eTurnRight && r.exists && r.divergence < 112.5 &&
        (!(r.flags & 0x3000) || !(cur & eLinkAttrDivided)) &&
        (r.angleAtD < 157.5 || std::fabs(r.nearAngle) < 157.5))
      kind = eTurnBearRight;
    if (kind == eTurnLeft && l.exists && l.divergence < 112.5 &&
        (!(l.flags & 0x3000) || !(cur & eLinkAttrDivided)) &&
        (l.angleAtD < 157.5 || std::fabs(l.nearAngle) < 157.5))
      kind = eTurnBearLeft;
  }
  return kind;
}

// Finds the manoeuvre at the start of the step's link. The stages run one after another and each
// may replace the kind of the one before. m_hn and m_hf must hold the headings of arrival. Near
// angles, the distance in a complex junction and the exit counter carry over from call to call, so
// links must come in driving order. False means that a road could not be read, and kind is then
// not to be used.
bool CManoeuvreState::Decide(const TLinkStep& step, uint32& kind) {
  m_lesserRoad = false;
  m_continuationMark = false;
  m_continuation = false;
  m_straightDecision = 0;
  // Appended sets m_reportedLast when a segment was made for the link, so at this point it still
  // tells about the link before. FinishRoundabout needs that answer, which is why it is moved
  // along before being cleared.
  m_reportedPrevious = m_reportedLast;
  m_reportedLast = false;
  const TLinkAllData& link = *step.link;
  const uint16 cur = link.wLinkAttributes, prev = step.previousFlags;
  const bool lht = link.bLeftHandTraffic != 0 || (link.nAttrByte2 & 0x80) != 0;
  // Bit 0x2000 marks an entry, except together with 0x1000 unless 0x0010 is set too. So 0x2000 and
  // 0x3010 are entries, 0x1000 alone is inner, and 0x3000 is neither.
  const bool prevComplexEntry = (prev & 0x2000) && (!(prev & 0x1000) || (prev & 0x0010));
  const bool prevComplexInner = (prev & 0x1000) && !(prev & (0x0010 | 0x2000));
  m_previousComplexEntry = prevComplexEntry;
  const double aNear = turnrules::Normalise(m_hn - step.h.start);
  if (!Compare(step, aNear, step.index)) return false;
  turnrules::TAngleInput in;
  in.hn = m_hn;
  in.hf = m_hf;
  in.s = step.h.start;
  in.s60 = step.h.start60;
  // The junction is complex when the link leaving it is complex-entry
  // (0x2000 without 0x1000) or complex-inner (0x1000 without 0x0010 and
  // 0x2000).
  in.complex = !step.previousRoundabout && (((cur & 0x2000) && !(cur & 0x1000)) ||
                                            ((cur & 0x1000) && !(cur & (0x0010 | 0x2000))));
  in.otherRoads = m_junction.roads;
  in.leavesRamp = (prev & eLinkAttrRamp) && !(cur & eLinkAttrRamp);
  in.leavesDivided = (prev & eLinkAttrDivided) && !(cur & eLinkAttrDivided);
  in.previousComplexInner = prevComplexInner;
  in.previousComplexEntry = prevComplexEntry;
  in.repeated = step.repeated;
  in.leftHandTraffic = lht;
  turnrules::TAngles angles = turnrules::ComputeAngles(in);
  // Where another road left with the same heading, the angle found further on by Compare replaces
  // the computed far angle.
  if (m_haveCoincidentFar) angles.aFar = m_coincidentFar;
  // (angles and a are those of the window, unless the pass at the link's
  // own junction below finds the manoeuvre there.)
  double a = angles.a;
  m_bendsOn = false;
  m_laneFork = false;
  m_placedHere = false;
  m_junctionComplex = false;
  uint32 angleOnly = eTurnNone;
  uint32 turnKind = eTurnNone;  // the kind by angle and turn-backs, before the refinements
  // May change the size or side of a, so it has to run before the kind is taken from the angle.
  if (!step.repeated && !NearReversal(step, prevComplexInner, a)) return false;
  // A repeated link is driven back, and the turn goes across the oncoming side: to the right in
  // left-hand traffic, otherwise to the left. The angle rules below are skipped for it.
  if (step.repeated) {
    kind = lht ? eTurnBackRight : eTurnBackLeft;
  } else {
    turnrules::TBasicKindInput k;
    k.angle = a;
    k.rampAfterComplex = (cur & eLinkAttrRamp) && (prevComplexEntry || prevComplexInner);
    kind = turnrules::BasicKind(k);
    angleOnly = kind;
    // Turning back inside a complex junction or across a divided road.
    turnrules::TTurnBackInput u;
    u.a = a;
    u.previousComplex = prevComplexEntry || prevComplexInner;
    u.previousComplexInner = prevComplexInner;
    u.complexDistance = m_complexDistance;
    u.havePreviousNear = m_havePreviousNear;
    u.previousNear = m_previousNear;
    u.leftHandTraffic = lht;
    u.dataSource = m_reader->GetDataSourceCode();
    u.currentFlags = cur;
    u.previousFlags = prev;
    if (const uint32 back = turnrules::TurnBack(u, a)) kind = back;
    // Kept without the refinements, because those depend on the roads of one junction. The pass at
    // the window's start refines this value anew with its own roads.
    turnKind = kind;
    kind = RefineTurn(kind, a, prevComplexInner, cur);
  }
  // The road the route goes on to, and what it says inside a complex
  // intersection.
  double nextAngle = kNone, nextNear = 0;
  uint16 nextFlags = 0;
  // For the last link and for a repeated one nextAngle stays kNone and nextFlags 0. The call
  // reuses the spare record but leaves m_junction as it is.
  if (!step.last && !step.repeated && !NextAngle(step, nextAngle, nextNear, nextFlags)) return false;
  bool complexJunction = in.complex;
  bool curEntry = !step.previousRoundabout && (cur & 0x2000) && !(cur & 0x1000);
  bool curInner = !step.previousRoundabout && (cur & 0x1000) && !(cur & (0x0010 | 0x2000));
  // A short inner link between roads of which one is divided enters the complex.
  if (curInner && step.driven < 30 && !step.last && ((prev ^ nextFlags) & eLinkAttrDivided) &&
      std::fabs(angles.aFar) > std::fabs(nextNear)) {
    curInner = false;
    curEntry = true;
  }
  // Outside a complex junction nothing may stay pending. Inside, a kind once pending is kept until
  // the rules close the junction, the limit is overrun or a new one replaces it.
  if (!complexJunction) {
    m_complexPending = 0;
  } else if (nextAngle != kNone && !step.repeated) {
    turnrules::TComplexInput ci;
    ci.nextAngle = nextAngle;
    ci.a = a;
    ci.continuationNear = nextNear;
    ci.left = StraightSide(m_junction.left);
    ci.right = StraightSide(m_junction.right);
    ci.previousComplex = prevComplexEntry || prevComplexInner;
    ci.currentComplexEntry = curEntry;
    ci.currentFlags = cur;
    const turnrules::TComplexDecision d = turnrules::ComplexDecision(ci);
    if (d.closes) {
      complexJunction = false;
      m_complexPending = 0;
    } else if (d.pending) {
      m_complexPending = d.pending;
    }
  }
  // A complex intersection driven too far is no longer one.
  const turnrules::TComplexLimits limits =
      turnrules::ComplexLimits(m_complexDistance, (cur & eLinkAttrDivided) != 0);
  // Remembered apart from complexJunction so that the distance goes on growing below. If it fell
  // back to 0 here, the next link would look like the beginning of a new complex junction.
  const bool overrun = complexJunction && limits.closes;
  if (overrun) {
    complexJunction = false;
    m_complexPending = 0;
  }
  // Straight on and forks.
  {
    CLaneQuestion lanes(m_engine, m_links, step.index, m_spare);
    // The straight-on rules' view of the junction compared last, for a kind k.
    auto straightInput = [&](uint32 k, turnrules::TStraightInput& f) {
      // With no road compared the huge start value remains, and no road appears to be near the
      // straight line.
      double smallestNear = 2147483647.0;
      for (int32 k = 0; k < m_junction.comparedCount; ++k)
        smallestNear = std::min(smallestNear, std::fabs(m_junction.compared[k].nearAngle));
      if (!step.repeated)
        k = turnrules::BetweenHigherRoads(k, a, StraightSide(m_junction.left), StraightSide(m_junction.right),
                                             smallestNear, complexJunction && (prevComplexEntry || prevComplexInner),
                                             step.opened);
      // Starting from a fresh object keeps answers of an earlier pass from leaking into this one.
      f = turnrules::TStraightInput();
      f.kind = k;
      f.a = a;
      f.aNear = angles.aNear;
      f.aFar = angles.aFar;
      f.a60 = angles.a60;
      f.left = StraightSide(m_junction.left);
      f.right = StraightSide(m_junction.right);
      f.otherRoads = m_junction.roads;
      f.relevantRoads = m_junction.relevant;
      f.leftHandTraffic = lht;
      f.previousComplex = prevComplexEntry || prevComplexInner;
      f.previousComplexInner = prevComplexInner;
      f.previousComplexEntry = prevComplexEntry;
      f.currentComplexInner = curInner;
      f.currentRamp = (cur & eLinkAttrRamp) != 0;
      f.previousRamp = (prev & eLinkAttrRamp) != 0;
      f.previousDivided = (prev & eLinkAttrDivided) != 0;
      f.previousRoundabout = step.previousRoundabout;
      f.currentRoundabout = (cur & eLinkAttrRoundabout) != 0;
      f.repeated = step.repeated;
      {
        turnrules::TNearReversalInput nr;
        nr.bendsOn = m_bendsOn;
        nr.a = a;
        nr.left = f.left;
        nr.right = f.right;
        nr.previousComplex = prevComplexEntry || prevComplexInner;
        nr.currentRoadType = link.nRoadType;
        nr.previousRoadType = step.previousRoadType;
        nr.previousFlags = prev;
        f.nearReversal = turnrules::NearReversalHolds(nr);
      }
      f.lesserClass = link.nRoadType > step.previousRoadType;
      f.currentFlags = cur;
      f.previousFlags = prev;
      f.currentRoadType = link.nRoadType;
      f.previousRoadType = step.previousRoadType;
      f.currentComplex = complexJunction;
      f.complexPending = m_complexPending != 0;
      f.nextAngle = nextAngle;
      f.dataSource = m_reader->GetDataSourceCode();
      f.lastLink = step.last;
      f.forkMark = (m_junction.routeFlags & 0x80) != 0;
      f.continuationFlag = (m_junction.routeFlags & 0x04) != 0;
      f.sinceLastSegment = step.sinceReported;
      f.driven = step.driven;
      f.sinceSegmentStart = step.sinceWindow;
      // Where either segment flag begins (read as a change of the flag from the link before).
      const bool closedBegins = (m_links[uint32(step.index)].m_nLinkFlags & 0x0020) &&
                                step.index + 1 < int32(m_links.size()) &&
                                !(m_links[uint32(step.index + 1)].m_nLinkFlags & 0x0020) && !step.previousRepeated;
      // True just on the link where a flag appears, not on those that go on carrying it. The first
      // link driven has no link before it, so the record flag 0x0020 cannot begin there.
      f.segmentFlagBegins = closedBegins || ((cur & 0x0002) && !(prev & 0x0002));
      f.currentComplexEntry = curEntry;
      {
        turnrules::TCrossRoadInput x;
        x.a = a;
        x.aNear = angles.aNear;
        x.aFar = angles.aFar;
        x.dataSource = f.dataSource;
        x.previousRoadType = step.previousRoadType;
        x.currentFlags = cur;
        x.previousFlags = prev;
        x.currentComplex = complexJunction;
        x.previousComplex = f.previousComplex;
        x.previousRoundabout = step.previousRoundabout;
        x.sinceReported = step.sinceReported;
        x.havePreviousNear = m_havePreviousNear;
        x.previousNear = m_previousNear;
        turnrules::TCrossMarks marks;
        bool parallel = false;
        for (int32 k = 0; k < m_junction.comparedCount; ++k) {
          turnrules::CrossRoadMarks(x, m_junction.compared[k], marks);
          // One parallel road among those compared is enough; a later one that is not parallel
          // does not take it back.
          parallel = parallel || turnrules::ParallelRoad(x, m_junction.compared[k]);
        }
        // A parallel main carriageway makes the route the road's continuation
        // while both sides' roads may be entered and are of about its class.
        const TRoad& l = m_junction.left;
        const TRoad& r = m_junction.right;
        if (!f.continuationFlag && !f.currentComplexInner && f.dataSource != 2 && parallel && l.exists &&
            !l.forbidden && l.classDiff < 2 && r.exists && !r.forbidden && r.classDiff < 2)
          f.continuationFlag = true;
        // The cross-road mark counts only away from complex junctions.
        f.crossRoad = marks.cross && !complexJunction && !f.previousComplex;
        f.perpendicular = marks.perpendicular;
      }
      // The input keeps the address of a local object and is valid within this block alone.
      f.lanes = &lanes;
    };
    turnrules::TStraightInput f;
    straightInput(kind, f);
    kind = f.kind;
    const turnrules::TStraightResult r = turnrules::StraightOn(f);
    // A repeated link keeps its turn back whatever the straight-on rules say, yet they still run
    // because their other answers are used below.
    if (!step.repeated) kind = r.kind;
    m_continuationMark = !step.repeated && r.continuationMark;
    m_continuation = f.continuationFlag || r.continuation;
    m_straightDecision = r.secondDecision;
    // A side road's kind is added where nothing else is to be said or the two roads compete, and
    // not where the route is simply the road's continuation.
    if (r.lesserRoad && (kind == eTurnNone || r.competing) && !m_continuation) {
      const uint32 lesser = turnrules::LesserRoadKind(angles.aNear, m_junction.left.nearAngle, m_junction.right.nearAngle);
      if (lesser != eTurnNone) {
        kind = lesser;
        m_lesserRoad = true;
      }
    }
    // Inside an open window the chain of short links is also judged at the
    // window start's junction, with its roads; the kind that ranks higher
    // stands.
    if (!step.repeated && !step.opened && step.windowStart > step.index &&
        step.windowStart < int32(m_links.size())) {
      // Compare overwrites these three. They are put back right after the pass, because the stages
      // below mean the link's own junction.
      const TJunction own = m_junction;
      const bool ownCoincident = m_haveCoincidentFar;
      const double ownFar = m_coincidentFar;
      if (!Compare(step, aNear, step.windowStart)) return false;
      turnrules::TStraightInput f0;
      // Begins from turnKind and not from kind, which has already been refined with the roads of
      // the other junction.
      straightInput(RefineTurn(turnKind, a, prevComplexInner, cur), f0);
      const turnrules::TStraightResult r0 = turnrules::StraightOn(f0);
      m_junction = own;
      m_haveCoincidentFar = ownCoincident;
      m_coincidentFar = ownFar;
      // The rank must be strictly higher, so on a tie the finding at the link's own junction
      // stays.
      if (turnrules::KindRank(r0.kind, prevComplexInner) > turnrules::KindRank(kind, prevComplexInner)) {
        kind = r0.kind;
        m_continuationMark = r0.continuationMark;
        m_straightDecision = r0.secondDecision;
        m_lesserRoad = false;
      }
    }
    // The link's own junction with the previous link's end headings: a
    // real manoeuvre there that ranks lower than the window's (after a
    // complex-inner link's order) is the manoeuvre, at this link.
    // Inside a complex intersection the turn there against the near angle at
    // the junction before decides instead (not within its first metres).
    if (complexJunction && nextAngle == kNone && !step.last)
      TQ7_ASSERT_TEXT(false, "!bIsComplexIS || nNextAngle != TQ7INT_MAX");
    // Bearing and sharp turns are definite enough and are not looked at again. Neither are links
    // with both bits of 0x1010.
    if (!step.repeated && !step.opened && step.windowStart > step.index &&
        (!complexJunction || !limits.tooShortToSplit) && !((cur & 0x1010) == 0x1010) && kind != eTurnBearLeft &&
        kind != eTurnBearRight && kind != eTurnSharpLeft && kind != eTurnSharpRight) {
      // Everything this trial changes is saved first: the headings, the compared roads, the
      // coincident angle and the angles. The branch that rejects the trial restores all of it.
      const double hn = m_hn, hf = m_hf;
      const TJunction own = m_junction;
      const bool ownCoincident = m_haveCoincidentFar;
      const double ownFar = m_coincidentFar;
      const turnrules::TAngles windowAngles = angles;
      const double windowA = a;
      // Up to here the headings were those of the window; now the link is judged by the end of the
      // link directly before it.
      m_hn = step.previousEndNear;
      m_hf = step.previousEndFar;
      const double near2 = turnrules::Normalise(m_hn - step.h.start);
      bool read = Compare(step, near2, step.index);
      uint32 k2 = eTurnNone;
      turnrules::TStraightResult r2;
      if (read) {
        // Headings and road count change with the pass, the other inputs belong to the link and
        // stay.
        turnrules::TAngleInput in2 = in;
        in2.hn = m_hn;
        in2.hf = m_hf;
        in2.otherRoads = m_junction.roads;
        angles = turnrules::ComputeAngles(in2);
        if (m_haveCoincidentFar) angles.aFar = m_coincidentFar;
        a = angles.a;
        turnrules::TBasicKindInput b2;
        b2.angle = a;
        b2.rampAfterComplex = (cur & eLinkAttrRamp) && (prevComplexEntry || prevComplexInner);
        turnrules::TStraightInput f2;
        const uint32 p2 = RefineTurn(turnrules::BasicKind(b2), a, prevComplexInner, cur);
        straightInput(p2, f2);
        r2 = turnrules::StraightOn(f2);
        k2 = r2.kind;
        // A turn split over the window's junction and this one.
        turnrules::TSplitInput sp;
        sp.kind = p2;
        sp.b = windowA;
        sp.aFar = angles.aFar;
        sp.left = f2.left;
        sp.right = f2.right;
        sp.sinceSegmentStart = step.sinceWindow;
        sp.complexPending = m_complexPending != 0 ? m_complexPending : uint32(eTurnNone);
        // A split turn takes precedence over the kind just found; an answer of 0 leaves that kind
        // alone.
        if (const uint32 split = turnrules::SplitManoeuvre(sp)) k2 = split;
      }
      if (!read) return false;
      // Nothing, a pending kind and silence in a roundabout are no manoeuvres and cannot displace
      // the window's.
      const bool real = k2 != eTurnNone && k2 != eTurnPending && k2 != eTurnInRoundabout;
      bool placeHere = real && turnrules::KindRank(k2, true) < turnrules::KindRank(kind, true);
      // Inside a complex junction the order of ranks is not used, and the angles and the roads
      // passed decide in its place.
      if (complexJunction) {
        turnrules::TComplexPassInput cp;
        cp.a = a;
        cp.havePreviousNear = m_havePreviousNear;
        cp.previousNear = m_previousNear;
        cp.previousComplex = prevComplexEntry || prevComplexInner;
        cp.previousRoads = m_previousRoads;
        cp.kind = kind;
        cp.ownKind = k2;
        placeHere = real && turnrules::ComplexPassPlacesHere(cp);
      }
      if (placeHere) {
        // The window's manoeuvre is dropped; this link's is reported here.
        kind = k2;
        m_continuationMark = r2.continuationMark;
        m_straightDecision = r2.secondDecision;
        m_lesserRoad = false;
        // The headings, angles and junction of this pass stay in force here, so the signposts and
        // the next link build on what is really reported.
        m_placedHere = true;
      } else {
        angles = windowAngles;
        a = windowA;
        m_hn = hn;
        m_hf = hf;
        m_junction = own;
        m_haveCoincidentFar = ownCoincident;
        m_coincidentFar = ownFar;
      }
    }
    // Forks told by the lanes.
    if (!step.repeated && !m_lesserRoad) {
      // before is the kind that went into the straight-on rules and angleOnly the one from the
      // bare angle, so the lane rules can see what the stages between have changed.
      turnrules::TLaneForkInput t;
      t.kind = kind;
      t.before = f.kind;
      t.angleOnly = angleOnly;
      t.aNear = angles.aNear;
      t.aFar = angles.aFar;
      t.left = f.left;
      t.right = f.right;
      t.continuationFlag = m_continuation;
      t.nearReversal = f.nearReversal;
      t.forkMark = f.forkMark;
      t.lastLink = step.last;
      t.leftHandTraffic = lht;
      t.currentFlags = cur;
      t.previousFlags = prev;
      t.currentRoadType = link.nRoadType;
      t.driven = step.driven;
      t.previousLength = step.index + 1 < int32(m_links.size()) ? m_links[uint32(step.index + 1)].m_nLinkLength : 0;
      t.lanes = &lanes;
      const turnrules::TLaneForkResult lf = turnrules::LaneForks(t);
      if (lf.laneFork) {
        m_laneFork = true;
        kind = lf.kind;
        m_continuationMark = lf.continuationMark;
        // The links on both sides of the fork are marked too, as far as the route has them: the
        // first link has no link before it, the last none after.
        m_links[uint32(step.index)].m_nLinkFlags |= 0x0010;
        if (step.index + 1 < int32(m_links.size())) m_links[uint32(step.index + 1)].m_nLinkFlags |= 0x0010;
        if (step.index > 0) m_links[uint32(step.index - 1)].m_nLinkFlags |= 0x0010;
      }
    }
  }
  // The older value has to be moved on before the new one overwrites it.
  m_haveNearBefore = m_havePreviousNear;
  m_nearBefore = m_previousNear;
  // The angle of a repeated link describes a turn back and would mislead the comparison at the
  // next junction, so it is marked as absent.
  m_havePreviousNear = !step.repeated;
  m_previousNear = angles.aNear;
  m_previousComplex = prevComplexEntry || prevComplexInner;
  m_currentComplexEntry = curEntry;
  // Adds up the metres driven inside the complex junction: 40 before and a link of 25 make 65 for
  // the next call. The first link outside sets it back to 0.
  m_complexDistance = (complexJunction || overrun) ? m_complexDistance + step.driven : 0;
  m_previousRoads = m_junction.roads;
  m_junctionComplex = complexJunction;
  // The special road kinds 9 and 10.
  const uint8 type = link.nRoadType, prevType = step.previousRoadType;
  if (!step.first && !step.waypointLink) {
    if (type == 9) kind = eTurnEnterKind9;
    if (type == 10) kind = eTurnEnterKind10;
  }
  // The order of these two tests matters. Going from type 9 to type 9, kind is first the entering
  // kind, passes this line, and is cleared by the next. Swapped, the cleared kind would turn into
  // a follow instruction in the middle of the road.
  if ((prevType == 9 || prevType == 10) && kind == eTurnNone) kind = eTurnFollow;
  if ((prevType == 9 || prevType == 10) && !step.first && (kind == eTurnEnterKind9 || kind == eTurnEnterKind10))
    kind = eTurnNone;

  // Roundabouts.
  const TLinkPathData& rec = m_links[uint32(step.index)];
  const bool ring = (cur & eLinkAttrRoundabout) != 0;
  bool entered = false;
  // A counter of -1 means that no roundabout is being driven. RingExits refills the set of exits
  // as it answers, so it must come before the questions about exits here and below.
  if (m_exitCounter == -1 && ring && RingExits(rec) && !step.last &&
      !InExitSet(rec.m_nLinkOffset, rec.m_nTileID)) {
    // The route must leave the ring by one of its exits.
    int32 j = step.index - 1;
    // Goes forward along the route to the first exit or waypoint, or to the last link when there
    // is neither.
    for (; j > 0; --j) {
      const TLinkPathData& l = m_links[uint32(j)];
      if (InExitSet(l.m_nLinkOffset, l.m_nTileID) || l.m_nWayPointNum != TQ7SHORT_MAX) break;
    }
    const TLinkPathData& out = m_links[uint32(j)];
    if (!ReadOther(out.m_nLinkOffset, out.m_nTileID)) return false;
    // If the walk ended on the ring itself, for instance at a waypoint, no entry is announced and
    // the counter stays at -1.
    if (!(m_spare->wLinkAttributes & eLinkAttrRoundabout) || InExitSet(out.m_nLinkOffset, out.m_nTileID)) {
      // A route that begins, or begins again at a waypoint, on the ring has no entry to announce,
      // yet its exits are counted.
      if (step.first || step.waypointLink)
        kind = eTurnInRoundabout;
      else if (!(cur & 0x1000))
        kind = eTurnEnterRoundabout;
      else if (kind == eTurnNone || (!(m_junction.left.exists && !m_junction.left.forbidden) &&
                                     m_junction.right.exists && m_junction.right.forbidden))
        kind = eTurnEnterRoundabout;
      // Counting starts at 0. The segment of the entry is not known before it is made; Appended
      // fills it in.
      m_exitCounter = 0;
      m_entrySegment = -1;
      m_raText.Empty();
      entered = true;
    }
  }
  // The link that has just entered also comes through here, because an exit may already lie at its
  // end.
  if (m_exitCounter >= 0) {
    // An exit may itself carry the roundabout attribute, so leaving the ring is recognised by the
    // set of exits as well.
    const bool exitLink = !ring || InExitSet(rec.m_nLinkOffset, rec.m_nTileID);
    if (exitLink) {
      FinishRoundabout(step, kind);
    } else {
      if (!entered) kind = step.last ? uint32(eTurnNone) : uint32(eTurnInRoundabout);
      if (!CountExit(step)) return false;
    }
  }
  // Last of all, because an exit kind replaces a finished manoeuvre and silent links must stay
  // silent.
  return Signposts(step, kind, angles.aNear, angles.aFar, prevComplexEntry || prevComplexInner, entered);
}

// Angle of the link after this one against the direction of arrival, so both junctions are taken
// together. The step must not be the last link, since index - 1 is read.
bool CManoeuvreState::NextAngle(const TLinkStep& step, double& nextAngle, double& nextNear, uint16& nextFlags) {
  const TLinkPathData& next = m_links[uint32(step.index - 1)];
  if (!ReadOther(next.m_nLinkOffset, next.m_nTileID)) return false;
  const TLinkAllData& r = *m_spare;
  const bool against = (next.m_nLinkFlags & 0x0002) != 0;
  const double dPrime = !(r.wLinkAttributes & eLinkAttrRamp) && r.nRoadType > 2 ? 60 : 120;
  const vec2i& first = DrivenPoint(r, against, 0);
  nextAngle = turnrules::Normalise(m_hn - Bearing(m_geo, first, PointAlong(m_geo, r, against, ShapeLength(m_geo, r), dPrime)));
  nextNear = turnrules::Normalise(m_hn - FirstPieceHeading(m_geo, r, against));
  nextFlags = r.wLinkAttributes;
  // A continuation that turns back across a gap takes its side from the gap.
  if (180 - std::fabs(nextAngle) < 30) {
    const TLinkPathData& rec = m_links[uint32(step.index)];
    const vec2i end = DrivenPoint(*step.link, (rec.m_nLinkFlags & 0x0002) != 0, step.link->nNumPoints - 1);
    if (!Same(end, first)) {
      const double d = turnrules::Normalise(m_hn - Bearing(m_geo, end, first));
      nextAngle = d < 0 ? -std::fabs(nextAngle) : std::fabs(nextAngle);
    }
  }
  return true;
}

// A ramp that seems to turn back is a normal turn when its road still bends
// the same way further on; across a gap between the two links (a divided
// road) the side of the reversal follows from the gap.
bool CManoeuvreState::NearReversal(const TLinkStep& step, bool previousComplexInner, double& a) {
  const uint16 cur = step.link->wLinkAttributes;
  m_bendsOn = false;
  // Angles up to 150 degrees are no reversal and stay untouched.
  if (180 - std::fabs(a) >= 30) return true;
  const TLinkPathData& rec = m_links[uint32(step.index)];
  const vec2i first = DrivenPoint(*step.link, (rec.m_nLinkFlags & 0x0002) != 0, 0);
  if ((cur & eLinkAttrRamp) && !previousComplexInner) {
    // A link of 180 m or more, or the last one, shows by itself how the road goes on. A shorter
    // ramp is judged by the link after it, which exists because the last link is excluded.
    const bool own = step.last || step.driven > 179;
    const TLinkPathData& read = own ? rec : m_links[uint32(step.index - 1)];
    if (!ReadOther(read.m_nLinkOffset, read.m_nTileID)) return false;
    const TLinkAllData& r = *m_spare;
    if (!(r.wLinkAttributes & eLinkAttrMainCarriageway) && (step.driven < 60 || (r.wLinkAttributes & eLinkAttrRamp))) {
      const bool against = (read.m_nLinkFlags & 0x0002) != 0;
      const int32 length = read.m_nLinkLength > 0 ? read.m_nLinkLength : ShapeLength(m_geo, r);
      const vec2i& start = DrivenPoint(r, against, 0);
      double d = turnrules::Normalise(m_hn - Bearing(m_geo, start, PointAlong(m_geo, r, against, length, 180)));
      // When the point 180 m out lies on the other side than the turn, the middle of the link is
      // tried before deciding: a long ramp may have swung round by then.
      if ((d < 0) != (a < 0))
        d = turnrules::Normalise(m_hn - Bearing(m_geo, start, PointAlong(m_geo, r, against, length, length * 0.5)));
      const double before = a;
      a = turnrules::ResolveNearReversal(a, d);
      // Tells the straight-on rules that the angle was corrected by the bend and not measured at
      // the junction.
      m_bendsOn = a != before;
    }
  }
  // Tested on the corrected angle. A gap exists just where the previous link's end is known and
  // differs from this link's start.
  if (180 - std::fabs(a) < 30 && m_hasPreviousEnd && !Same(m_previousEnd, first)) {
    const double g = Bearing(m_geo, m_previousEnd, first);
    const double d = turnrules::Normalise(m_hn - g);
    a = d < 0 ? -std::fabs(a) : std::fabs(a);
  }
  return true;
}

// Calls f for each sign that points to the given link, going back over the links driven before it.
// While f runs the spare record holds link k, which UseSign relies on; f must therefore not read
// another road. False means a failed read, possibly after f has already been called.
template <typename F>
bool CManoeuvreState::ForEachSign(int32 index, F f) {
  const TLinkPathData& cur = m_links[uint32(index)];
  int32 examined = 0;
  for (int32 k = index + 1; k < int32(m_links.size()); ++k) {
    const TLinkPathData& source = m_links[uint32(k)];
    if (!ReadOther(source.m_nLinkOffset, source.m_nTileID)) return false;
    for (uint32 s = 0; s < m_spare->arrSigns.size(); ++s) {
      const TLinkSign& sign = m_spare->arrSigns[s];
      if (sign.nLinkOffset == uint32(cur.m_nLinkOffset) && sign.nTileId == uint32(cur.m_nTileID)) f(k, sign);
    }
    examined += source.m_nLinkLength;
    // Tested after the link has been looked through, so the link that crosses the limit still
    // counts: with 600 m and 500 m both are read, and the walk ends at 1100.
    if (examined > 1000) break;
  }
  return true;
}

// Takes the texts of a sign seen from link k (read into the spare record)
// for the link cur; used tells whether a sign of the link made a signpost.
void CManoeuvreState::UseSign(const TLinkPathData& cur, int32 k, const TLinkSign& sign, bool& used) {
  const TLinkPathData& source = m_links[uint32(k)];
  if (sign.wszText.IsEmpty()) {
    ROUTING_LOG_E("Invalid signpost for link (%i)! ", cur.m_nLinkOffset);
    if (!used) SignsUsed();
    return;
  }
  m_signText = sign.wszText;
  m_signVoice = sign.wszDescription;
  // Cleared for each sign, so that an exit text from an earlier one cannot make an exit for this
  // one.
  m_exitText.Empty();
  m_engine.AppendSignColours(m_signText, sign.nColourIndex);
  // The route numbers of the road the sign stands on (only the parts are
  // kept, not the display name).
  m_routeNumbers.clear();
  if (!m_spare->wszName.IsEmpty()) {
    tq7PWString name(m_spare->wszName);
    CRoadInfoRecord::list parts;
    // The key holds the tile in the upper 32 bits and the offset in the lower. The offset goes
    // through uint32 because a negative one would otherwise spread its sign over the tile.
    CHelperFunctions::_ProcessLinkName(name, m_reader, m_spare->nRoadType,
                                       (int64(source.m_nTileID) << 32) | uint32(source.m_nLinkOffset),
                                       m_spare->wLinkAttributes, nullptr, &parts);
    for (uint32 p = 0; p < parts.size(); ++p) m_routeNumbers.push_back(parts[p]);
  }
  if (!m_engine.ParseSignpostInformation(m_signVoice, m_signText, m_sign)) {
    // A sign that cannot be parsed leaves neither text nor voice behind. used stays as it was.
    m_signText.Empty();
    m_signVoice.Empty();
    return;
  }
  m_engine.ComposeSignRouteFlags(m_signText, m_exitText, m_sign, m_routeNumbers);
  used = true;
}

bool CManoeuvreState::Signposts(const TLinkStep& step, uint32& kind, double aNear, double aFar,
                                bool previousComplex, bool entered) {
  // Texts found inside a complex intersection or around a roundabout wait
  // for the link where the manoeuvre is reported.
  if (!m_junctionComplex && !previousComplex && !step.previousRoundabout && !entered) {
    SignsUsed();
    m_raText.Empty();
  }
  // The signs are read on every link: those of a link without a manoeuvre
  // inside a complex intersection or a roundabout go with the manoeuvre
  // reported further on. Exits are made only of a manoeuvre.
  const bool exitKinds = kind != eTurnNone && kind != eTurnInRoundabout && kind != eTurnPending && !entered;
  // The signposts that point to this link, seen from the links driven
  // before it within 1000 m. Of those that make a signpost, the one seen
  // from nearest to the manoeuvre is used (of equally near ones the last):
  // a nearer sign that makes none (empty, or exit numbers only) leaves the
  // farther one in force.
  const TLinkPathData& cur = m_links[uint32(step.index)];
  // 255 stands for no sign that makes a signpost.
  uint32 nearest = 255;
  bool seen = false;
  // The first of two passes finds out which link counts, the second takes the texts. A single pass
  // could not tell whether a sign further on would make a signpost.
  if (!ForEachSign(step.index, [&](int32 k, const TLinkSign& sign) {
        seen = true;
        const tq7PWString text(sign.wszText), voice(sign.wszDescription);
        const uint32 d = uint8(k - step.index);
        if (m_engine.ParseSignpostInformation(voice, text, m_sign) && d <= nearest) nearest = d;
      }))
    return false;
  bool used = false;
  if (seen && !ForEachSign(step.index, [&](int32 k, const TLinkSign& sign) {
        // If no sign could be parsed, all of them still go through UseSign, which then clears or
        // drops the held texts.
        if (nearest == 255 || uint8(k - step.index) == nearest) UseSign(cur, k, sign, used);
      }))
    return false;
  // A signposted exit.
  const bool lht = step.link->bLeftHandTraffic != 0 || (step.link->nAttrByte2 & 0x80) != 0;
  const int32 profile = tq7PSystem::Get() ? tq7PSystem::Get()->GetProfileCode() : 0;
  if (!exitKinds) return true;
  if (!m_exitText.IsEmpty() && !previousComplex && !step.previousRoundabout && std::fabs(aFar) < 45 &&
      profile != 48) {
    const uint32 analysed = kind;
    const TRoad& l = m_junction.left;
    const TRoad& r = m_junction.right;
    // The left road is the reference where there is one, otherwise the right. With the route at
    // -30 and the left road at -5 the route is further left, an exit to the left. At 10 it is an
    // exit to the right, unless the left road is itself a ramp.
    if (l.exists || !r.exists) {
      if (l.exists && aFar < l.nearAngle)
        kind = eTurnExitLeft;
      else if (!(l.flags & eLinkAttrRamp))
        kind = eTurnExitRight;
    } else {
      if (aFar > r.nearAngle)
        kind = eTurnExitRight;
      else if (!(r.flags & eLinkAttrRamp))
        kind = eTurnExitLeft;
    }
    // Both corrections also receive the kind from before the signpost, so they can go back to it.
    // The driving side is applied to what the lane fork has left.
    if (m_laneFork) kind = turnrules::ExitAfterLaneFork(kind, analysed);
    kind = turnrules::ExitOnDrivingSide(kind, analysed, lht);
  } else if (m_exitText.IsEmpty() && !previousComplex && !step.previousRoundabout) {
    // An exit from a main road onto a link road.
    turnrules::TRoadClassExitInput x;
    x.kind = kind;
    x.aNear = aNear;
    x.aFar = aFar;
    x.currentFlags = step.link->wLinkAttributes;
    x.previousFlags = step.previousFlags;
    x.previousRoadType = step.previousRoadType;
    x.dataSource = m_reader->GetDataSourceCode();
    x.profileCode = profile;
    x.leftHandTraffic = lht;
    x.left = StraightSide(m_junction.left);
    x.right = StraightSide(m_junction.right);
    kind = turnrules::RoadClassExit(x);
  }
  return true;
}

// Prepares the count for a route that starts on a ring. Any earlier roundabout is dropped first,
// then the end of this link is counted at once. A link off the ring, the last link or a ring
// without known exits is no error and gives true.
bool CManoeuvreState::StartInRing(const TLinkStep& step) {
  LeaveRoundabout();
  if (!(step.link->wLinkAttributes & eLinkAttrRoundabout) || step.last || !HasShape(*step.link, 2)) return true;
  if (!RingExits(m_links[uint32(step.index)])) return true;
  m_exitCounter = 0;
  m_entrySegment = -1;
  m_raText.Empty();
  return CountExit(step);
}

// The exits of a ring are the roads that may be left onto on its outer
// side, walking round from where the route entered it; the entrance road
// itself is none.
bool CManoeuvreState::RingExits(const TLinkPathData& entry) {
  m_exits.clear();
  std::vector<junctions::TAGLinkInfo> arms;
  junctions::TAGLinkInfo entrance;
  // A distance of 0 means that the ring could not be followed round. The set of exits was emptied
  // before, so none from an earlier ring remain.
  if (junctions::GetAGRoundaboutLinksAndDistance(m_engine, arms, entry, entrance) == 0.0 || arms.empty()) {
    ROUTING_LOG_E("BuildPathSegments(): the ring of link (%i) does not close", entry.m_nLinkOffset);
    return false;
  }
  for (const junctions::TAGLinkInfo& arm : arms)
    if (!arm.bNoExit && arm.dValue > 0) m_exits.insert({arm.nTileID == -1 ? 0 : arm.nTileID, arm.nLinkOffset});
  return true;
}

// Looks at the junction at the end of a ring link and adds one when an exit is passed there. False
// means that a road could not be read.
bool CManoeuvreState::CountExit(const TLinkStep& step) {
  if (step.index == 0) return true;
  const TLinkPathData& next = m_links[uint32(step.index - 1)];
  if (!ReadOther(next.m_nLinkOffset, next.m_nTileID)) return false;
  // The route leaves the ring here. The exit taken is not counted, as FinishRoundabout adds it.
  if (!(m_spare->wLinkAttributes & eLinkAttrRoundabout)) return true;
  const double h = step.h.endNear;
  // Worked out before the loop, because the loop reads the other roads into the same spare record.
  const double continuation = turnrules::Normalise(h - FirstPieceHeading(m_geo, *m_spare, (next.m_nLinkFlags & 0x0002) != 0));
  const bool lht = step.link->bLeftHandTraffic != 0 || (step.link->nAttrByte2 & 0x80) != 0;
  const TLinkPathData& rec = m_links[uint32(step.index)];
  const vec2i node = DrivenPoint(*step.link, (rec.m_nLinkFlags & 0x0002) != 0, step.link->nNumPoints - 1);
  CConLinkInfoArray& cons = m_engine.GetConLinkInfoArray();
  for (uint32 c = 0; c < rec.m_nNumConLinks; ++c) {
    const uint32 at = rec.m_nConLinkInfoIndex + c;
    if (at >= cons.size()) break;
    const TConLinkInfo& info = cons[at];
    if (info.m_nLinkOffset == int32(TQ7INT_MAX)) continue;
    if (info.m_nLinkOffset == next.m_nLinkOffset && info.m_nTileID == next.m_nTileID) continue;
    if (!ReadOther(info.m_nLinkOffset, info.m_nTileID)) return false;
    const TLinkAllData& r = *m_spare;
    if (!(r.wLinkAttributes & eLinkAttrVehicle) && m_engine.GetVehicleType() != 2 && r.nRoadType > step.previousRoadType)
      continue;
    if (info.m_nFlags & (0x01 | 0x02 | 0x08)) continue;
    if (r.wLinkAttributes & eLinkAttrClosed) continue;
    bool reversed = false;
    double atD = 0;
    const double angle = turnrules::Normalise(h - OtherRoadHeading(node, 10, reversed, atD));
    // Exits lie on the outer side of the ring, to the right in right-hand traffic. With the ring
    // going on at -20 a road at 60 can be an exit, while one at -70 leads inwards and is skipped.
    if (lht ? angle > continuation : angle < continuation) continue;
    if (!(r.wLinkAttributes & eLinkAttrRoundabout) || InExitSet(info.m_nLinkOffset, info.m_nTileID)) {
      ++m_exitCounter;
      // One exit per junction at most, even if several roads leave there.
      break;
    }
  }
  return true;
}

// Ends the roundabout: works out the exit number, picks the kind for the leaving link and writes
// the number back into the entry's segment, which was made before the number could be known.
void CManoeuvreState::FinishRoundabout(const TLinkStep& step, uint32& kind) {
  const TLinkAllData& link = *step.link;
  const bool lht = link.bLeftHandTraffic != 0 || (link.nAttrByte2 & 0x80) != 0;
  // The counter holds the exits passed, so the one taken is the next: after two passed exits it is
  // the third.
  int32 n = m_exitCounter + 1;
  int32 roads = m_junction.roads;
  const TRoad& side = lht ? m_junction.left : m_junction.right;
  if (side.exists && (side.flags & eLinkAttrRoundabout)) {
    // With another ring road on the outer side the count has no clear meaning and the number is
    // dropped, unless no exit was passed and the link before was reported. Setting roads to 3
    // keeps the plain leaving kind below from being chosen.
    if (!(m_exitCounter == 0 && m_reportedPrevious)) n = TQ7INT_MAX;
    roads = 3;
  }
  if (link.wLinkAttributes & eLinkAttrClosed) n = TQ7INT_MAX;
  auto unusable = [](const TRoad& r) { return !r.exists || (r.flags & eLinkAttrRoundabout) || r.forbidden; };
  // With no other usable road at the exit, leaving is all there is to say. Otherwise keeping to
  // the outer side or no kind at all becomes a follow instruction, and a real turn stays.
  if (roads <= 1 || (roads == 2 && unusable(m_junction.left) && unusable(m_junction.right))) {
    kind = lht ? eTurnLeaveRoundaboutLeft : eTurnLeaveRoundaboutRight;
  } else if (kind == eTurnNone || (!lht && kind == eTurnKeepRight) || (lht && kind == eTurnKeepLeft)) {
    kind = eTurnFollow;
  }
  tq7PWString ordinal;
  if (n != TQ7INT_MAX) {
    // Numbers 1 to 8 have words of their own, the strings 57 to 64. From 9 on, string 65 is
    // formatted with the number.
    if (n < 9 && n >= 1)
      ordinal.Assign(m_reader->GetStringUI(56 + n));
    else
      ordinal.Format(m_reader->GetStringUI(65), n);
  }
  const wchar* entryText = m_reader->GetStringUI(40);
  TQ7_ASSERT_TEXT(TQ7StrLen(entryText) < 298,
                  "wcslen(m_pDBReader->GetStringUI(eStringTurnIntoRoundabout)) < ((kLINK_SIGN_EXIT_NR_MAX_LEN + 2) * "
                  "kLINK_MAX_SIGNS) - 2");
  // Without a segment for the entry, as when the route began on the ring, the text is held in
  // m_raText instead of being written back.
  if (m_entrySegment < 0 || m_entrySegment >= int32(m_segments.size())) {
    m_raText.Format(entryText, ordinal.GetString());
  } else {
    m_raText.Empty();
    TPathSegmentData& entry = m_segments[uint32(m_entrySegment)];
    if (n == TQ7INT_MAX) {
      entry.m_wszName.Assign(m_reader->GetStringUI(31));
      // -1 marks a roundabout whose exit has no usable number; its name then comes from string 31
      // without an ordinal.
      entry.m_nRAExitNumber = -1;
    } else {
      TQ7_ASSERT_TEXT(n > 0, "nRoundAboutExitNR > 0");
      entry.m_nRAExitNumber = n;
      entry.m_wszName.Format(entryText, ordinal.GetString());
    }
    const TLinkPathData& rec = m_links[uint32(step.index)];
    // Replaces just the two lowest bits, with the flags of the link that leaves the ring, and
    // keeps the others.
    entry.m_nFlags = int8((entry.m_nFlags & ~0x03) | ((rec.m_nLinkFlags & 0x0020) ? 1 : 0) |
                          ((link.wLinkAttributes & 0x0002) ? 2 : 0));
  }
  // Comes last, since the counter and the entry's segment are needed up to here.
  LeaveRoundabout();
}

// To be called after Decide when a segment was added for its link, with k as the index of that
// segment. Without the call a roundabout's entry would not get its exit number, and the next
// Decide would take this link for a silent one.
void CManoeuvreState::Appended(int32 k, uint32 kind, const TLinkStep& step) {
  m_reportedLast = true;
  m_appendedStraight = m_straightDecision;
  const uint16 cur = step.link->wLinkAttributes;
  // Besides an announced entry, the first link with both bits of 0x1010 counts as the entry, so
  // the exit number has a segment to go to even when another kind was reported there.
  if (kind == eTurnEnterRoundabout || ((cur & 0x1010) == 0x1010 && (step.previousFlags & 0x1010) != 0x1010))
    m_entrySegment = k;
}

}  // namespace manoeuvres
