// Pure rules of the turn analysis of segment building: angle arithmetic, the
// first classification of a turn by its angle, the ranking of kinds between
// the passes of an open instruction window, and the side-road marks of a
// link. Angles are turn angles in degrees, positive to the right.
#pragma once
#include "Platform/TQ7Types.h"

namespace turnrules {

// d brought into (-180, 180] by adding or subtracting 360 once.
double Normalise(double d);

// A heading in minus a heading out (counter-clockwise degrees), normalised.
inline double TurnAngle(double headingIn, double headingOut) { return Normalise(headingIn - headingOut); }

// The turn angle at a junction from the incoming near and far end headings
// (hn, hf) and the outgoing start headings (s, and s60 at 60 m).
struct TAngleInput {
  double hn = 0, hf = 0, s = 0, s60 = 0;
  // The junction is complex.
  bool complex = false;
  // Other roads leaving the junction.
  int32 otherRoads = 0;
  // The previous link is a ramp (0x0040) or a divided road (0x4000) that the
  // current link is not.
  bool leavesRamp = false;
  bool leavesDivided = false;
  bool previousComplexInner = false;
  bool previousComplexEntry = false;
  // The link repeats the previous one (a turn back on one link).
  bool repeated = false;
  bool leftHandTraffic = false;
};
struct TAngles {
  double aNear = 0, aFar = 0, a60 = 0, a = 0;
  // The far angle was averaged with the near one (a slight turn).
  bool slight = false;
  // The mean was taken: the start heading stands in for the one at 60 m.
  bool startForSixty = false;
};
TAngles ComputeAngles(const TAngleInput& in);

struct TBasicKindInput {
  double angle = 0;
  // Reports are suppressed at the link.
  bool reportsSuppressed = false;
  // The link is a ramp (map flag 0x0040) and the previous junction was complex.
  bool rampAfterComplex = false;
};
// A near reversal a (more than 150 degrees) whose road, measured further
// on, still lies d degrees to the same side by more than 45 is a normal
// turn of 90 degrees to that side; otherwise a stays.
double ResolveNearReversal(double a, double d);

// 1000 below 30 degrees, 24/25 up to 135, 28/29 beyond; sharp turns up to 150
// degrees become 24/25 where reports are suppressed or on a ramp after a
// complex junction.
uint32 BasicKind(const TBasicKindInput& in);

// Turn-backs inside complex junctions and across a divided road: 32 where
// traffic drives on the left, 33 where it drives on the right (a made
// positive or negative), otherwise 0 and a unchanged.
struct TTurnBackInput {
  double a = 0;
  bool previousComplex = false, previousComplexInner = false;
  int32 complexDistance = 0;  // metres driven since the complex junction began (0: none)
  bool havePreviousNear = false;
  double previousNear = 0;  // the near angle at the previous junction
  bool leftHandTraffic = false;
  uint8 dataSource = 0;
  uint16 currentFlags = 0, previousFlags = 0;
};
uint32 TurnBack(const TTurnBackInput& in, double& a);

// Rank of a kind when the passes of a window are compared (higher wins);
// the order differs after a complex-inner link. 1000 for unranked kinds.
int32 KindRank(uint32 kind, bool previousComplexInner);

struct TSideRoadInput {
  // The side's best road exists and may be entered.
  bool usable = false;
  // The road's angle at its measuring distance (magnitude taken).
  double angleAtD = 0;
  // Distance driven inside a complex intersection is 0 or above 20 m.
  bool complexDistanceOk = true;
  bool junctionComplex = false;
  bool segmentBegun = false;
  // The pending first-pass kind turns to this side.
  bool pendingTurnToSide = false;
};
// The side's mark after a link without a manoeuvre: 2 for a road more than
// 30 degrees off, +1 for one at most 45 off (outside complexes), +4 with 2
// when a segment begins and no turn to that side is pending; roads 135 or
// more off leave the mark as it was.
uint8 SideRoadMark(uint8 mark, const TSideRoadInput& in);

// Two manoeuvres close together reported as one (left then right 46, right
// then left 47).
struct TMergeInput {
  uint32 previousKind = 0;  // kind of the previously reported segment
  uint32 kind = 0;
  double distance = 0;  // metres from the previous segment to this window
  bool previousComplexEntry = false;
  // The straight-on decision kept with the previous segment.
  uint32 previousStraight = 0;
  // A side road between the two manoeuvres: on the right, on the left.
  bool sideRoadRight = false;
  bool sideRoadLeft = false;
  // For two turns to one side that together turn the route back: the near
  // angles at the previous and at this junction, where the pair lies and
  // whether the nearest other road on the turn's side is more than 90
  // degrees off.
  bool havePreviousNear = false;
  double previousNear = 0, aNear = 0;
  uint8 dataSource = 0;
  bool previousComplex = false;   // the previous junction was complex
  bool junctionComplex = false;   // this junction is
  bool currentComplexEntry = false;
  bool currentDivided = false;    // map flag 0x4000 of the current link
  bool leftHandTraffic = false;
  bool rightSideClear = false, leftSideClear = false;
};
// The merged kind, or 0 when the two stay apart.
uint32 MergedKind(const TMergeInput& in);

// One side of the route at a junction for the straight-on rules: its best
// road (none: exists false).
struct TStraightSide {
  bool exists = false;
  bool forbidden = false;
  double divergence = 2147483647.0;
  double farAngle = 2147483647.0;   // magnitude of its angle at its measuring distance
  double nearAngle = 2147483647.0;  // signed
  int32 classDiff = 2147483647;
  int32 rawDiff = 2147483647;
  uint16 flags = 0;
  uint8 roadType = 0;
  // The side's second road and the larger of its far and near angles.
  bool secondExists = false;
  double secondAngle = 2147483647.0;
  bool Blocked() const { return !exists || forbidden; }
};
// The answers about the lanes around a junction, asked only where a rule
// needs them.
struct TLaneAnswers {
  bool ok = false;  // the question could be answered
  bool leadLanes = false, longStretch = false, typedNeighbours = false, signOnRoute = false, signMultiLane = false;
};
class ILaneQuestion {
 public:
  virtual ~ILaneQuestion() {}
  virtual TLaneAnswers Ask() = 0;
  // The map flag word of the next route link (0 after the last link).
  virtual uint16 NextLinkFlags() { return 0; }
};

struct TStraightInput {
  uint32 kind = 0;  // the kind before the rules
  double a = 0, aNear = 0, aFar = 0, a60 = 0;
  TStraightSide left, right;
  int32 otherRoads = 0;     // roads leaving the junction besides the route
  int32 relevantRoads = 0;  // of them, those a vehicle may take at this class
  bool leftHandTraffic = false;
  bool previousComplex = false;       // the previous junction was complex
  bool previousComplexInner = false;
  bool previousComplexEntry = false;
  bool currentComplexInner = false;
  bool currentRamp = false, previousRamp = false;  // map flag 0x0040
  bool previousDivided = false;                    // map flag 0x4000
  bool previousRoundabout = false, currentRoundabout = false;
  bool repeated = false;
  // A complex intersection's kind is pending (ComplexDecision): forks
  // inside it are bears.
  bool complexPending = false;
  // The angle of the road the route goes on to (2147483647: none known).
  double nextAngle = 2147483647.0;
  // A ramp that seemed to turn back bends on (NearReversalHolds).
  bool nearReversal = false;
  bool lesserClass = false;  // the link's road type is above the previous link's
  // Map flag words of the current and the previous link, and the current
  // link's road type.
  uint16 currentFlags = 0, previousFlags = 0;
  uint8 currentRoadType = 5, previousRoadType = 5;
  bool currentComplex = false;  // the junction itself is complex
  uint8 dataSource = 0;         // the map's data-source code
  bool forkMark = false;        // bit value 128 of the continuation's connected-link flag byte
  // The route is the road's continuation (bit value 4 of the same byte):
  // blocked sides still count.
  bool continuationFlag = false;
  // Cross roads at about 90 degrees (a permitted one, and any).
  bool crossRoad = false, perpendicular = false;
  int32 sinceLastSegment = 2147483647;  // metres from the last reported segment
  int32 driven = 0;                     // metres driven on the link
  int32 sinceSegmentStart = 0;          // metres driven since the segment began
  bool currentComplexEntry = false;
  // A segment begins here: the link record's bit 0x0020 after a link that
  // was not driven back, or map flag 0x0002 after a link without it.
  bool segmentFlagBegins = false;
  bool lastLink = false;
  // Answers the lane questions of the fork and final rules; none: the
  // questions fail.
  ILaneQuestion* lanes = nullptr;
};
struct TStraightResult {
  uint32 kind = 0;
  bool lesserRoad = false;    // the route goes on to a lesser road
  bool realOutcome = false;   // a fork, the middle road or a softened turn
  bool continuation = false;  // the lane answers make the route the road's continuation
  // The fork continues the main carriageway or the divided road (the
  // segment's continuation mark).
  bool continuationMark = false;
  // The second evaluation's kind (the route shifted beyond the road on the
  // side of the turn), read by the merge of close manoeuvres.
  uint32 secondDecision = 0;
  // A main-carriageway road of no higher class competes with a nearly
  // straight route between main carriageways.
  bool competing = false;
};
// The continuation mark of a link from the flag words of the previous, the
// current and the next route link.
bool ContinuationCore(uint16 previousFlags, uint16 currentFlags, uint16 nextFlags);
// Whether a slight turn needs an instruction (1000 when not), forks (keep
// left 48 / right 49, the middle road 41), bears softened from turns.
TStraightResult StraightOn(const TStraightInput& in);
// An exit from a main road onto a link road without a signposted exit
// number: 34 (exit right) or 38 (exit left) on the driving side, else the
// kind stays.
struct TRoadClassExitInput {
  uint32 kind = 0;  // the turn analysis's kind
  double aNear = 0, aFar = 0;
  uint16 currentFlags = 0, previousFlags = 0;
  uint8 previousRoadType = 5;
  uint8 dataSource = 0;
  int32 profileCode = 0;
  bool forkMark = false;
  bool leftHandTraffic = false;
  TStraightSide left, right;
};
uint32 RoadClassExit(const TRoadClassExitInput& in);
// The exit kinds only on the side traffic drives on (34 on the right, 38
// on the left); otherwise the analysed kind.
uint32 ExitOnDrivingSide(uint32 exitKind, uint32 analysed, bool leftHandTraffic);
// Where the lanes decided a fork, an exit to the left (38) stands only
// where the analysis bore or kept left (26, 48), one to the right (34) only
// where it bore or kept right (27, 49); otherwise the analysed kind.
uint32 ExitAfterLaneFork(uint32 exitKind, uint32 analysed);

// The road-class difference of another road of a junction against the
// route: its raw type difference and its class difference after the
// corrections for ramps, divided roads, main carriageways and one-way roads.
struct TClassInput {
  uint8 roadType = 0, currentRoadType = 0;
  uint16 roadFlags = 0, currentFlags = 0, previousFlags = 0;
  uint8 conFlags = 0;  // the road's connected-link flag byte
  bool pedestrian = false;
  uint8 dataSource = 0;
};
void ClassDifference(const TClassInput& in, int32& rawDiff, int32& classDiff);

// Roads leaving a junction at about 90 degrees to the route: the
// cross-road mark (a road that may be entered) and the perpendicular-road
// mark, for the straight-on rules.
struct TCrossRoadInput {
  double a = 0, aNear = 0, aFar = 0;
  uint8 dataSource = 0;
  uint8 previousRoadType = 5;
  uint16 currentFlags = 0, previousFlags = 0;
  bool currentComplex = false, previousComplex = false, previousRoundabout = false;
  int32 sinceReported = 2147483647;  // metres from the previous reported segment
  // The near angle at the previous junction, when there was one.
  bool havePreviousNear = false;
  double previousNear = 0;
};
struct TCrossRoad {
  double nearAngle = 0;
  uint8 roadType = 0;
  bool forbidden = false;  // by the connected-link flag byte
  uint16 flags = 0;        // its map flag word
};
struct TCrossMarks {
  bool cross = false, perpendicular = false;
};
// Adds what one other road of the junction gives to the marks.
void CrossRoadMarks(const TCrossRoadInput& in, const TCrossRoad& road, TCrossMarks& marks);

// A bear (26, 27) between two roads of a higher class, where the route is
// nearer to straight on than any other road: follow the road (41).
// smallestNear: the smallest near angle (magnitude) of the other roads;
// bothComplex: the junction and the previous one are complex.
uint32 BetweenHigherRoads(uint32 kind, double a, const TStraightSide& left, const TStraightSide& right,
                          double smallestNear, bool bothComplex, bool windowOpened);

// A main carriageway beside the route, nearly parallel to it, between two
// links of a main carriageway: the route continues the road.
bool ParallelRoad(const TCrossRoadInput& in, const TCrossRoad& road);

// The side rule of a link on a main or divided road with a ramp beside it:
// true when the link gets its side-rule bit; then a side without a road
// leaves the other side's mark 2 for a permitted road at most 45 degrees
// off, else 0.
struct TSideRuleInput {
  uint16 currentFlags = 0, previousFlags = 0;
  uint8 currentRoadType = 5, previousRoadType = 5;
  uint8 dataSource = 0;
  TStraightSide left, right;
};
bool SideRule(const TSideRuleInput& in, uint8& rightMark, uint8& leftMark);

// The kind on a lesser road without another manoeuvre, from the route's
// near angle and the near angles of the roads on the left and the right.
uint32 LesserRoadKind(double aNear, double nearLeft, double nearRight);

// A ramp that seemed to turn back but bends on (its turn made a normal
// one) counts as a near reversal for the straight-on rules when no other
// road competes on the side of the turn.
struct TNearReversalInput {
  bool bendsOn = false;  // the reversal was resolved into a turn
  double a = 0;
  TStraightSide left, right;
  bool previousComplex = false;
  uint8 currentRoadType = 5, previousRoadType = 5;
  uint16 previousFlags = 0;
};
bool NearReversalHolds(const TNearReversalInput& in);

// Forks told by the lanes: where the route is the road's continuation, or
// where nothing else was said and the lanes lead on along a signposted
// route, the lanes decide between following the road, keeping left or
// right and the kind by angle.
struct TLaneForkInput {
  uint32 kind = 0;           // the kind after the straight-on rules
  uint32 before = 0;         // the kind before them
  uint32 angleOnly = 0;      // the kind by angle alone
  double aNear = 0, aFar = 0;
  TStraightSide left, right;
  bool continuationFlag = false;
  bool nearReversal = false;
  bool forkMark = false;
  bool lastLink = false;
  bool leftHandTraffic = false;
  uint16 currentFlags = 0, previousFlags = 0;
  uint8 currentRoadType = 5;
  int32 driven = 0;          // metres driven on the link
  int32 previousLength = 0;  // the previous link's length
  // Asked only when the route is not the road's continuation and the kind
  // is 1000; gives the next route link's flag word.
  ILaneQuestion* lanes = nullptr;
};
struct TLaneForkResult {
  uint32 kind = 0;
  // The lanes decided the link (the lane-fork flag): the link and its
  // route neighbours get the lane mark.
  bool laneFork = false;
  bool continuationMark = false;
};
TLaneForkResult LaneForks(const TLaneForkInput& in);

// Inside a complex intersection the angle of the road the route goes on to
// (its heading at its measuring distance against the incoming heading,
// `nNextAngle`) decides: a road the complex leads onto at 67.5 to 90
// degrees beside a tracker road of about that angle closes the complex at
// the link; otherwise, entering a complex, a continuation 45 to 90 degrees
// to one side beside a usable road on that side makes the complex a bear
// to that side (or follow the road when the route itself is nearly straight).
struct TComplexInput {
  double nextAngle = 2147483647.0;  // none: 2147483647
  double a = 0;
  double continuationNear = 0;  // the continuation's near angle
  TStraightSide left, right;
  bool previousComplex = false;
  bool currentComplexEntry = false;
  uint16 currentFlags = 0;
};
struct TComplexDecision {
  bool closes = false;  // the junction counts as not complex
  uint32 pending = 0;   // the complex's kind (26, 27, 41), 0: none
};
TComplexDecision ComplexDecision(const TComplexInput& in);

// The manoeuvre of a short stretch split over two junctions: judged at the
// link's own junction within 40 m of the segment start, with the turn
// found at the window's junction (b), a bear or sharp turn towards the side
// of that turn; 0 when the rule gives nothing.
struct TSplitInput {
  uint32 kind = 0;  // the kind before the straight-on rules at the link
  double b = 0;     // the turn angle at the window's junction
  double aFar = 0;
  TStraightSide left, right;
  int32 sinceSegmentStart = 0;  // metres driven since the segment began
  // The kind pending for the complex intersection (20 or 1000: none).
  uint32 complexPending = 1000;
};
uint32 SplitManoeuvre(const TSplitInput& in);

// Inside a complex intersection the link's own junction is judged with
// the previous link's end headings: whether its manoeuvre is reported at
// the link (the window moves there) or the window's stands.
struct TComplexPassInput {
  double a = 0;                 // the turn at the link's own junction
  bool havePreviousNear = false;
  double previousNear = 0;      // the near angle at the previous junction
  bool previousComplex = false;
  int32 previousRoads = 0;      // other roads at the previous junction
  uint32 kind = 1000;           // the kind carried by the window
  uint32 ownKind = 1000;        // the kind at the link's own junction
};
bool ComplexPassPlacesHere(const TComplexPassInput& in);

// The limits of a complex intersection by the metres driven inside it: a
// complex longer than 60 m (40 m between undivided roads) is no longer one
// and its links are judged as ordinary junctions; within its first 20 m
// (30 m on a divided road) a manoeuvre of its own junctions is not
// reported apart from the window's.
struct TComplexLimits {
  bool closes = false;
  bool tooShortToSplit = false;
};
TComplexLimits ComplexLimits(int32 distance, bool divided);

}  // namespace turnrules
