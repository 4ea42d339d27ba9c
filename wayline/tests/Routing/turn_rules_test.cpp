// The pure rules of the turn analysis: angle arithmetic, the kind by angle,
// the ranking of kinds between passes and the side-road marks.
#include <cmath>
#include <gtest/gtest.h>

#include "SearchSys/inc/Routing/PathArrays.h"
#include "SearchSys/inc/Routing/TurnRules.h"
#include "support/fixed_lane_answers.h"

namespace {

// Normalise maps an angle into the range above -180 up to and including 180, so -180 itself comes
// back as 180 while -179.5 stays. TurnAngle takes the first heading minus the second and brings
// the result into the same range, which is why both are tested together.
TEST(TurnRules, AnglesAreBroughtIntoTheHalfOpenCircle) {
  struct Case {
    // The rows for 180 and -180 pin which end of the range is closed. Both must give 180, so a
    // route that reverses exactly has one value and not two that compare unequal.
    double in, out;
  } cases[] = {{-190, 170}, {190, -170}, {180, 180}, {-180, 180}, {0, 0}, {-179.5, -179.5}};
  // The input is streamed into the message because each row runs through the same assertion, and
  // without it a failure would not tell which row broke.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.out, turnrules::Normalise(c.in)) << c.in;
  // Headings grow counter-clockwise: a heading that falls is a right turn.
  EXPECT_DOUBLE_EQ(30, turnrules::TurnAngle(10, -20));
  // 170 minus -170 is 340, which is brought down to -20. Two headings either side of the 180
  // degree seam therefore give a small left turn, not a nearly full circle.
  EXPECT_DOUBLE_EQ(-20, turnrules::TurnAngle(170, -170));
}

// Each row feeds ComputeAngles with near, far and 60 m headings and checks three results: the
// angle, the slight mark and startForSixty. The order of the table follows the rules: plain cases
// first, then the ramp, then the rows where two angles are averaged.
TEST(TurnRules, TurnAngleFromNearFarAndSixtyMetreHeadings) {
  struct Case {
    const char* what;
    double hn, hf, s, s60;
    int32 otherRoads;
    bool leavesRamp, entry;
    // The averaged rows can be worked by hand. For "held at 45", 12 minus -60 is 72, and the mean
    // of 12 and 72 is 42, which is raised to 45. For "mean over 45", 12 minus -70 is 82, and the
    // mean is 47, which stands. For "complex entry" the mean of 20 and 40 is 30, and it is not
    // raised.
    double a;
    bool slight, startForSixty;
  } cases[] = {
      // A clean right angle: every heading agrees.
      {"right angle", 90, 90, 0, 0, 1, false, false, 90, false, false},
      // The road bends before the junction: near 60, far 20 -> the far angle
      // is averaged (40) as a slight turn, and with one other road the 60 m
      // angle stays the far heading's (20).
      {"bend before", 60, 20, 0, 0, 1, false, false, 20, true, false},
      // The 60 m heading turns on further: the later bend counts.
      {"bend after", 50, 50, 0, -50, 2, false, false, 100, false, false},
      // Leaving a ramp: a60 stays the far heading's angle at 60 m.
      {"leaving a ramp", 50, 50, 0, -10, 2, true, false, 60, false, false},
      // After a complex entry the mean is taken; a wide a60 with a
      // near angle over 10 is held at 45.
      {"complex entry", 20, 20, 0, -20, 0, false, true, 30, false, true},
      {"held at 45", 12, 12, 0, -60, 1, false, false, 45, false, true},
      {"mean over 45", 12, 12, 0, -70, 1, false, false, 47, false, true},
  };
  for (const Case& c : cases) {
    // A new input is built for each row, so the fields the table does not name keep the defaults
    // of the struct and nothing leaks from the row before.
    turnrules::TAngleInput in;
    in.hn = c.hn, in.hf = c.hf, in.s = c.s, in.s60 = c.s60;
    in.otherRoads = c.otherRoads;
    in.leavesRamp = c.leavesRamp;
    in.previousComplexEntry = c.entry;
    turnrules::TAngles r = turnrules::ComputeAngles(in);
    // The comparison allows for the rounding of floating-point averages. It also means the
    // expected value has to be the exact mean, not a rounded one.
    EXPECT_DOUBLE_EQ(c.a, r.a) << c.what;
    EXPECT_EQ(c.slight, r.slight) << c.what;
    EXPECT_EQ(c.startForSixty, r.startForSixty) << c.what;
  }
  // A repeated link is a turn straight back, and its angle is fixed by the flag: no heading is set
  // here. The first check reads a and the second aNear. The -180 for left-hand traffic lies
  // outside what Normalise returns, so a change that normalises this result last would turn it
  // into 180 and fail here.
  turnrules::TAngleInput back;
  back.repeated = true;
  EXPECT_DOUBLE_EQ(180, turnrules::ComputeAngles(back).a);
  back.leftHandTraffic = true;
  EXPECT_DOUBLE_EQ(-180, turnrules::ComputeAngles(back).aNear);
}

// BasicKind looks at the size of the angle for the kind and at its sign for the side. A turn
// begins at exactly 30 and a sharp turn at exactly 135, while 29.99 and 134.99 still belong to the
// lower kind. Positive angles are right turns, and 180 counts as positive.
TEST(TurnRules, KindByAngle) {
  struct Case {
    double angle;
    // With gentle set, the limit of the sharp turn moves from 135 to 150, and it changes from
    // inclusive to exclusive: 135 is already sharp without it, but 150 is still a plain turn with
    // it and 150.01 is sharp. The lower limit of a turn is not lifted by it, as 20 stays
    // eTurnNone.
    bool gentle;  // reports suppressed or a ramp after a complex junction
    uint32 kind;
  } cases[] = {
      {0, false, eTurnNone},          {29.99, false, eTurnNone},     {30, false, eTurnRight},
      {-30, false, eTurnLeft},        {-29.99, false, eTurnNone},    {134.99, false, eTurnRight},
      {135, false, eTurnSharpRight},  {140, false, eTurnSharpRight}, {-135, false, eTurnSharpLeft},
      {-134.99, false, eTurnLeft},    {180, false, eTurnSharpRight}, {140, true, eTurnRight},
      {150, true, eTurnRight},        {150.01, true, eTurnSharpRight}, {160, true, eTurnSharpRight},
      {-150, true, eTurnLeft},        {-160, true, eTurnSharpLeft},  {20, true, eTurnNone},
  };
  for (const Case& c : cases) {
    turnrules::TBasicKindInput in;
    in.angle = c.angle;
    // The row is run twice, with one of the two flags set at a time, because either flag alone
    // must have the same effect. Setting both together would hide a rule that listens to only one
    // of them.
    in.rampAfterComplex = c.gentle;
    EXPECT_EQ(c.kind, turnrules::BasicKind(in)) << c.angle << " " << c.gentle;
    // This flag has to be cleared before the second run, or a pass there could still come from the
    // first flag.
    in.rampAfterComplex = false;
    in.reportsSuppressed = c.gentle;
    EXPECT_EQ(c.kind, turnrules::BasicKind(in)) << c.angle << " suppressed";
  }
}

// KindRank gives a kind's weight when two passes disagree, and its second argument selects the
// order. The main difference is the plain turn: it ranks below eTurnFollow in the ordinary order,
// but above the bears after an inner link, where eTurnFollow drops to just above eTurnNone.
TEST(TurnRules, KindsRankDifferentlyAfterAComplexInnerLink) {
  // Lowest to highest in each order.
  const uint32 plain[] = {eTurnNone, eTurnRight, eTurnFollow, eTurnKeepLeft, eTurnBearRight, eTurnSharpLeft,
                          eTurnBackRight, eTurnLeftRight, eTurnStart};
  // Both lists must keep the same length, since one loop walks them with a bound taken from the
  // first. A kind added to one needs a partner in the other.
  const uint32 inner[] = {eTurnNone, eTurnFollow, eTurnKeepRight, eTurnBearLeft, eTurnLeft, eTurnSharpRight,
                          eTurnBackLeft, eTurnRightLeft, eTurnPending};
  // Comparing neighbours is enough to prove the whole order: if each kind ranks strictly above the
  // one before it, it ranks above all earlier ones too. The loop starts at 1 because it looks back
  // one entry.
  for (size_t i = 1; i < sizeof plain / sizeof plain[0]; ++i) {
    EXPECT_LT(turnrules::KindRank(plain[i - 1], false), turnrules::KindRank(plain[i], false)) << plain[i];
    EXPECT_LT(turnrules::KindRank(inner[i - 1], true), turnrules::KindRank(inner[i], true)) << inner[i];
  }
  // A left and a right turn must tie, so the side a turn goes to cannot decide which pass wins.
  EXPECT_EQ(turnrules::KindRank(eTurnRight, false), turnrules::KindRank(eTurnLeft, false));
}

// The mark is a set of bits, and the table shows when each one appears. At 20 or 30 degrees only
// bit 1 is set, at 40 and 45 bits 1 and 2 (3), at 100 only bit 2, and from 135 none. The sign does
// not matter, as -40 gives the same 3 as 40.
TEST(TurnRules, SideRoadMarksByTheRoadsAngle) {
  struct Case {
    double angle;
    // A complex junction takes bit 1 away, so 40 degrees gives 2 instead of 3. A begun segment
    // adds bit 4, giving 7, unless a turn to that side is pending. At 20 degrees a begun segment
    // adds nothing, because the road lies too close to the route.
    bool complex, begun, pendingToSide;
    uint8 mark;
  } cases[] = {
      {40, false, false, false, 3},  {100, false, false, false, 2}, {20, false, false, false, 1},
      {140, false, false, false, 0}, {-40, false, false, false, 3}, {40, true, false, false, 2},
      {40, false, true, false, 7},   {40, false, true, true, 3},    {20, false, true, false, 1},
      {30, false, false, false, 1},  {45, false, false, false, 3},  {135, false, false, false, 0},
  };
  for (const Case& c : cases) {
    turnrules::TSideRoadInput in;
    // The flag has to be set in each row. Without it SideRoadMark hands back the mark it was
    // given, as the check after the loop shows, and the angle would not be looked at.
    in.usable = true;
    in.angleAtD = c.angle;
    in.junctionComplex = c.complex;
    in.segmentBegun = c.begun;
    in.pendingTurnToSide = c.pendingToSide;
    // The first argument is the mark the side had before. It is 0 here, so the bits in the result
    // come from this road alone.
    EXPECT_EQ(c.mark, turnrules::SideRoadMark(0, in)) << c.angle << " " << c.complex << c.begun << c.pendingToSide;
  }
  // Only the angle is set and usable keeps its default. The old mark of 5 is used because 40
  // degrees could otherwise produce 3, 7 or 2 but not 5, so the result shows that nothing was
  // recomputed.
  turnrules::TSideRoadInput blocked;
  blocked.angleAtD = 40;
  EXPECT_EQ(5, turnrules::SideRoadMark(5, blocked)) << "a blocked side keeps its mark";
  turnrules::TSideRoadInput inside;
  inside.usable = true;
  inside.angleAtD = 40;
  // Failing the distance condition has the same effect as a complex junction in the table above:
  // bit 1 is left out and 40 degrees gives 2 instead of 3.
  inside.complexDistanceOk = false;
  EXPECT_EQ(2, turnrules::SideRoadMark(0, inside));
}

// MergedKind joins two opposite turns into one kind named after their order, so left then right
// becomes eTurnLeftRight. A sharp turn counts as a turn to its side. Two turns to the same side
// are not joined here, as the left-left row shows.
TEST(TurnRules, CloseManoeuvresMergeUnlessASideRoadLiesBetween) {
  struct Case {
    uint32 previous, kind;
    // The distance must be below 30: 29.9 merges and 30 does not. After a complex entry a second
    // limit applies, where 10 gives eTurnFollow in place of the pair and 11 falls back to the
    // ordinary merge.
    double distance;
    // The side road that prevents a merge is the one on the side of the second turn, since a
    // driver told to turn there could take it by mistake. Left then right is stopped by a road on
    // the right, and right then left by one on the left.
    bool entry, right, left;
    // A value of 0 means that the two manoeuvres stay separate.
    uint32 merged;
  } cases[] = {
      {eTurnLeft, eTurnRight, 25, false, false, false, eTurnLeftRight},
      {eTurnSharpLeft, eTurnSharpRight, 5, false, false, false, eTurnLeftRight},
      {eTurnRight, eTurnLeft, 29.9, false, false, false, eTurnRightLeft},
      {eTurnLeft, eTurnRight, 30, false, false, false, 0},         // too far apart
      {eTurnLeft, eTurnRight, 25, false, true, false, 0},          // a side road on the right between
      {eTurnLeft, eTurnRight, 25, false, false, true, eTurnLeftRight},  // one on the left does not matter
      {eTurnRight, eTurnLeft, 25, false, false, true, 0},
      {eTurnLeft, eTurnLeft, 10, false, false, false, 0},
      {eTurnStart, eTurnRight, 10, false, false, false, 0},        // a leg start is never merged
      {eTurnLeft, eTurnRight, 10, true, false, false, eTurnFollow},  // inside a complex entry
      {eTurnLeft, eTurnRight, 11, true, false, false, eTurnLeftRight},
  };
  for (const Case& c : cases) {
    turnrules::TMergeInput in;
    in.previousKind = c.previous;
    in.kind = c.kind;
    in.distance = c.distance;
    in.previousComplexEntry = c.entry;
    // The field is held at one value for each row, so the differences between the results come
    // from the kinds, the distance, the complex entry and the side roads.
    in.previousStraight = eTurnNone;
    in.sideRoadRight = c.right;
    in.sideRoadLeft = c.left;
    EXPECT_EQ(c.merged, turnrules::MergedKind(in)) << c.previous << " " << c.kind << " " << c.distance;
  }
}


// Two close turns to the same side that together turn the route round are
// one turn back: across a divided road (or, in source 3 data, out of a
// complex entry), when no other road lies within 90 degrees on that side.
TEST(TurnRules, TwoCloseTurnsThatTurnRoundAreATurnBack) {
  // The two near angles are added to see whether the route has come round. -90 and -85 make 175
  // degrees and -100 and -70 make 170, both enough, while -90 and -77 make 167, which is not. The
  // side must also fit the traffic: left turns where traffic keeps right, right turns where it
  // keeps left.
  struct Case {
    const char* what;
    uint32 previous, kind;
    double previousNear, aNear;
    uint8 source;
    // A divided road is one way to qualify, and a complex entry in source 3 data is the other, as
    // the last row passes with divided false. The remaining conditions apply on top: a complex
    // junction before, or a road near on the turning side, makes the answer 0 again.
    bool divided, previousComplex, entry, lht, sideClear;
    uint32 merged;
  } cases[] = {
      {"left, left across a divided road", eTurnLeft, eTurnLeft, -90, -85, 0, true, false, false, false, true,
       eTurnBackLeft},
      {"sharp left, left", eTurnSharpLeft, eTurnLeft, -100, -70, 0, true, false, false, false, true, eTurnBackLeft},
      {"right, right, left-hand traffic", eTurnRight, eTurnRight, 90, 80, 0, true, false, false, true, true,
       eTurnBackRight},
      {"right, right, right-hand traffic", eTurnRight, eTurnRight, 90, 80, 0, true, false, false, false, true, 0},
      {"not round enough", eTurnLeft, eTurnLeft, -90, -77, 0, true, false, false, false, true, 0},
      {"not a divided road", eTurnLeft, eTurnLeft, -90, -85, 0, false, false, false, false, true, 0},
      {"after a complex junction", eTurnLeft, eTurnLeft, -90, -85, 0, true, true, false, false, true, 0},
      {"a road near on that side", eTurnLeft, eTurnLeft, -90, -85, 0, true, false, false, false, false, 0},
      {"source 3 out of a complex entry", eTurnLeft, eTurnLeft, -90, -85, 3, false, false, true, false, true,
       eTurnBackLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    turnrules::TMergeInput in;
    in.previousKind = c.previous;
    in.kind = c.kind;
    // 20 lies below the 30 limit for merging, so the distance cannot be the reason why a row gives
    // 0.
    in.distance = 20;
    // This flag tells the rule that previousNear holds a real angle. It has to be set together
    // with the value on the next line.
    in.havePreviousNear = true;
    in.previousNear = c.previousNear;
    in.aNear = c.aNear;
    in.dataSource = c.source;
    in.currentDivided = c.divided;
    in.previousComplex = c.previousComplex;
    in.previousComplexEntry = c.entry;
    in.leftHandTraffic = c.lht;
    // Both sides get the same value, so a row need not say which side the rule consults. That side
    // depends on whether the two turns go left or right.
    in.rightSideClear = in.leftSideClear = c.sideClear;
    EXPECT_EQ(c.merged, turnrules::MergedKind(in));
  }
}

// Builds the nearest other road on one side for the tests below. The near angle is signed,
// negative to the left, while the far angle and the divergence are passed as sizes. The divergence
// is given separately and not worked out from the angles: a road at 20 beside a route at -15 is
// passed with 30, not 35. The tests after the unnamed namespace can use it too, since its names
// stay visible to the end of the file.
turnrules::TStraightSide Road(double nearAngle, double farAngle, double divergence, int32 classDiff = 0) {
  turnrules::TStraightSide s;
  s.exists = true;
  s.nearAngle = nearAngle;
  s.farAngle = farAngle;
  s.divergence = divergence;
  // Both differences get the same number. A test that needs them apart must overwrite rawDiff
  // after the call. A negative number stands for a road of a higher class than the one the route
  // takes.
  s.classDiff = s.rawDiff = classDiff;
  return s;
}

// Slight turns, forks and obvious continuations.
TEST(StraightOnRules, ForksBearsAndContinuations) {
  struct Case {
    const char* what;
    uint32 kind;
    double a, aNear, aFar;
    // Empty braces stand for a side without a road. The loop below derives the number of roads
    // from these two entries, so a row cannot name a road and forget to count it.
    turnrules::TStraightSide left, right;
    // The flags act on the fork rows. A fork to the left is told by default where traffic keeps
    // right but needs a ramp or the lanes' permission where it keeps left. For a fork to the
    // right, keeping left is what makes it told.
    bool lht, ramp;
    uint32 expected;
  } cases[] = {
      // The other road of the same class 20 to the right, the route 15 to the left.
      {"fork, right-hand traffic", eTurnNone, -15, -8, -15, {}, Road(20, 20, 30), false, false, eTurnKeepLeft},
      {"fork, left-hand traffic without lane permission", eTurnNone, -15, -8, -15, {}, Road(20, 20, 30), true, false,
       eTurnNone},
      {"fork, left-hand traffic on a ramp", eTurnNone, -15, -8, -15, {}, Road(20, 20, 30), true, true, eTurnKeepLeft},
      {"fork to the right", eTurnNone, 15, 8, 15, Road(-20, 20, 30), {}, false, false, eTurnNone},
      {"fork to the right, left-hand traffic", eTurnNone, 15, 8, 15, Road(-20, 20, 30), {}, true, false,
       eTurnKeepRight},
      {"the middle one of three roads", eTurnNone, 0, 0, 0, Road(-30, 30, 30), Road(30, 30, 30), false, false,
       eTurnFollow},
      // 35 to the left, the far angle below 22.5, a road of a higher class 60 to the right.
      {"left turn softened", eTurnLeft, -35, -35, -20, {}, Road(60, 60, 85, -1), false, false, eTurnBearLeft},
      {"left turn removed by the final checks", eTurnLeft, -35, -35, -20, {}, Road(60, 60, 85, 0), false, false,
       eTurnNone},
      // Both other roads bend away far beyond the route and leave well off.
      {"obvious continuation", eTurnRight, 25, 25, 25, Road(-70, 90, 130), Road(120, 120, 80), false, false,
       eTurnNone},
      // At 40 degrees a cross road of the same class keeps the turn.
      {"same-class cross road", eTurnRight, 40, 40, 40, Road(-70, 90, 130), Road(120, 120, 80), false, false,
       eTurnRight},
      {"a road close to the route keeps the turn", eTurnRight, 40, 40, 40, Road(-70, 90, 130), Road(70, 70, 30),
       false, false, eTurnRight},
      {"a turn at a junction-less bend", eTurnRight, 40, 40, 40, {}, {}, false, false, eTurnNone},
      {"a clear right turn stays", eTurnRight, 90, 90, 90, Road(-90, 90, 180), Road(0, 0, 90), false, false,
       eTurnRight},
  };
  for (const Case& c : cases) {
    turnrules::TStraightInput in;
    in.kind = c.kind;
    in.a = c.a;
    in.aNear = c.aNear;
    in.aFar = c.aFar;
    // The 60 m angle follows the far angle, so a bend further on does not enter into these rows.
    in.a60 = c.aFar;
    in.left = c.left;
    in.right = c.right;
    in.otherRoads = in.relevantRoads = int32(c.left.exists) + int32(c.right.exists);
    in.leftHandTraffic = c.lht;
    // Both links get the same flag because the table describes one state for the whole junction.
    // Leaving or joining a ramp is a different case and is not covered by this column.
    in.currentRamp = in.previousRamp = c.ramp;
    EXPECT_EQ(c.expected, turnrules::StraightOn(in).kind) << c.what;
  }
}

// A lone road that bends away less than 40 beyond the route counts as
// nearly straight, and the route forks from it, unless a cross road meets
// the junction or the junction before was complex.
TEST(StraightOnRules, ALoneRoadCountsAsNearlyStraightOnlyAwayFromCrossRoads) {
  struct Case {
    const char* what;
    bool cross, perpendicular, previousComplex;
    uint32 expected;
  } cases[] = {
      {"alone", false, false, false, eTurnKeepLeft},
      {"beside a cross road", true, false, false, eTurnNone},
      {"beside a road at 90 degrees", false, true, false, eTurnNone},
      {"after a complex junction", false, false, true, eTurnNone},
  };
  for (const Case& c : cases) {
    turnrules::TStraightInput in;
    in.kind = eTurnNone;
    in.a = in.aFar = in.a60 = -15;
    in.aNear = -8;
    in.right = Road(20, 45, 30);
    in.otherRoads = in.relevantRoads = 1;
    in.crossRoad = c.cross;
    in.perpendicular = c.perpendicular;
    in.previousComplex = c.previousComplex;
    EXPECT_EQ(c.expected, turnrules::StraightOn(in).kind) << c.what;
  }
}

// A turn onto a lesser road inside a roundabout: the lesser road keeps the
// turn, and the roundabout then takes it away.
TEST(StraightOnRules, InsideARoundaboutNoTurnIsKeptForALesserRoad) {
  for (bool roundabout : {false, true}) {
    SCOPED_TRACE(roundabout ? "in a roundabout" : "outside");
    turnrules::TStraightInput in;
    in.kind = eTurnRight;
    in.a = in.aNear = in.aFar = in.a60 = 50;
    in.left = Road(-90, 90, 100, -1);
    in.otherRoads = in.relevantRoads = 1;
    in.lesserClass = true;
    // The previous and the current link are both inside the roundabout, so this is travel along it
    // and not the way in or out.
    in.previousRoundabout = in.currentRoundabout = roundabout;
    EXPECT_EQ(roundabout ? eTurnNone : eTurnRight, turnrules::StraightOn(in).kind);
  }
}

// Answers the lane questions with fixed answers and counts them.
using wayline_test::FixedLanes;

// Makes a set of answers for FixedLanes. The sign fields stay at their defaults; tests that need
// them fill the struct themselves. With ok false the lanes are unknown, and the rules then refuse
// to draw on the other answers.
turnrules::TLaneAnswers LaneAnswers(bool ok, bool longStretch, bool typed) {
  turnrules::TLaneAnswers a;
  a.ok = ok;
  a.longStretch = longStretch;
  a.typedNeighbours = typed;
  return a;
}

// Rules that read the map's data source, the link flags and the lanes.
TEST(StraightOnRules, DataSourceFlagsAndLaneAnswers) {
  // Used in rows where the lanes should not be consulted, together with an expected count of 0.
  const turnrules::TLaneAnswers noQuestion = LaneAnswers(false, false, false);
  struct Case {
    const char* what;
    uint8 dataSource;
    uint16 roadFlags;     // of the other road, on the right
    // In ordinary data a difference of 1 still leaves a fork, giving eTurnKeepLeft. With data
    // source 2 the same road gives eTurnNone, without the lanes being asked in either case.
    int32 rawDiff;        // of the other road
    uint16 linkFlags;     // of the current and the previous link
    bool lht;
    turnrules::TLaneAnswers lanes;
    int32 asked;
    uint32 expected;
  } cases[] = {
      // A straight fork beside a main carriageway where traffic keeps left:
      // the lanes decide whether keeping left is worth saying.
      {"lanes permit", 0, 0x0080, 0, 0, true, LaneAnswers(true, false, false), 1, eTurnKeepLeft},
      {"typed lanes beside", 0, 0x0080, 0, 0, true, LaneAnswers(true, false, true), 1, eTurnNone},
      {"lanes unknown", 0, 0x0080, 0, 0, true, LaneAnswers(false, false, false), 1, eTurnNone},
      {"not beside a main road", 0, 0, 0, 0, true, noQuestion, 0, eTurnNone},
      // Forks where the other road is of a higher type: data source 2 does not split.
      {"higher type", 0, 0, 1, 0, false, noQuestion, 0, eTurnKeepLeft},
      {"higher type, source 2", 2, 0, 1, 0, false, noQuestion, 0, eTurnNone},
      // A ramp leaving a main road: no instruction, unless (source 2) the lanes
      // lead off over a long stretch.
      {"ramp beside", 0, 0x0040, 0, 0x0080, false, noQuestion, 0, eTurnNone},
      {"ramp beside, source 2, long stretch", 2, 0x0040, 0, 0x0080, false, LaneAnswers(true, true, false), 1,
       eTurnKeepLeft},
      {"ramp beside, source 2, short", 2, 0x0040, 0, 0x0080, false, LaneAnswers(true, false, false), 1, eTurnNone},
  };
  for (const Case& c : cases) {
    turnrules::TStraightInput in;
    in.kind = eTurnNone;
    in.a = in.aFar = in.a60 = -15;
    in.aNear = -8;
    // The ramp rows place the road at 12 degrees and the others at 20. The far angle and the
    // divergence stay the same, and only rawDiff is varied, so the class difference set by Road
    // follows it.
    in.right = Road(c.roadFlags == 0x0040 ? 12 : 20, 20, 30, c.rawDiff);
    in.right.flags = c.roadFlags;
    in.otherRoads = in.relevantRoads = 1;
    in.leftHandTraffic = c.lht;
    in.dataSource = c.dataSource;
    in.currentFlags = in.previousFlags = c.linkFlags;
    // The object is created inside the loop so that its counter starts at zero for each row. The
    // input holds only a pointer to it, so it has to live until StraightOn has returned.
    FixedLanes lanes(c.lanes);
    in.lanes = &lanes;
    EXPECT_EQ(c.expected, turnrules::StraightOn(in).kind) << c.what;
    // Checked after the call, since the count is a side effect of the evaluation. Rows with the
    // same kind but a different count, such as "lanes unknown" and "not beside a main road", can
    // be told apart only by this line.
    EXPECT_EQ(c.asked, lanes.asked) << c.what;
  }
}

// A fork whose route turns clearly is reported as the turn or a bear.
TEST(StraightOnRules, ForksThatAreReallyTurnsOrBears) {
  struct Case {
    const char* what;
    // The kind is given directly and need not match the angle. A left turn at -15 could not come
    // from BasicKind, which starts turns at 30, but an earlier step may have settled it, and the
    // rules must cope with that.
    uint32 kind;
    double a, aNear;
    double divergence;  // of the other road
    int32 roads;
    // A short drive of 30 together with a divided next link keeps the fork, where the same road
    // with 100 and no flags gives the left turn. The two columns belong together, and the table
    // changes both at once.
    int32 driven;
    uint16 nextFlags;
    uint32 expected;
  } cases[] = {
      {"left turn past a road well off", eTurnLeft, -35, -35, 50, 1, 100, 0, eTurnLeft},
      {"left turn past a road close by", eTurnLeft, -35, -35, 40, 1, 100, 0, eTurnBearLeft},
      {"right turn past a road well off", eTurnRight, 35, 35, 50, 1, 100, 0, eTurnRight},
      {"right turn past a road close by", eTurnRight, 35, 35, 40, 1, 100, 0, eTurnBearRight},
      // Short, onto a divided road: the fork stands.
      {"short link before a divided road", eTurnLeft, -35, -35, 50, 1, 30, 0x4000, eTurnKeepLeft},
      {"a slight left turn with more roads", eTurnLeft, -15, -8, 30, 3, 100, 0, eTurnLeft},
      {"a slight left turn", eTurnLeft, -15, -8, 30, 1, 100, 0, eTurnBearLeft},
      {"a fork stays a fork", eTurnNone, -15, -8, 30, 1, 100, 0, eTurnKeepLeft},
  };
  for (const Case& c : cases) {
    turnrules::TStraightInput in;
    in.kind = c.kind;
    in.a = in.aFar = in.a60 = c.a;
    in.aNear = c.aNear;
    // A left turn gets the other road on the right and the other way round. The sign is applied to
    // the near angle only, as the far angle is a size, and the next line picks the matching side
    // of the input.
    const double side = c.a < 0 ? 1 : -1;  // the other road on the far side of the turn
    (c.a < 0 ? in.right : in.left) = Road(20 * side, 20, c.divergence);
    // The count may be higher than the one road described. That is how the row with 3 roads says
    // that the junction is busier, and it is what turns the slight bear into a plain left turn.
    in.otherRoads = in.relevantRoads = c.roads;
    in.driven = c.driven;
    FixedLanes lanes(LaneAnswers(false, false, false));
    lanes.nextFlags = c.nextFlags;
    in.lanes = &lanes;
    EXPECT_EQ(c.expected, turnrules::StraightOn(in).kind) << c.what;
    // None of these roads carries a flag, so the decision must come from the geometry without a
    // lane question. Reading the flags of the next link is counted separately and does not raise
    // this number.
    EXPECT_EQ(0, lanes.asked) << c.what;
  }
}

// A bear between two roads of a higher class is following the road when
// the route is the straightest of them.
TEST(TurnRefinements, ABearBetweenHigherRoadsFollowsTheRoad) {
  struct Case {
    const char* what;
    uint32 kind;
    double a;
    int32 leftClass, rightClass;
    // This is compared with the size of the route's angle, which is 30 to either side. At 40 the
    // route is the straightest, at 25 another road is straighter.
    double smallestNear;
    bool bothComplex, opened;
    uint32 expected;
  } cases[] = {
      {"bear right, both higher", eTurnBearRight, 30, -1, -1, 40, false, true, eTurnFollow},
      {"bear left, both higher", eTurnBearLeft, -30, -1, -1, 40, false, true, eTurnFollow},
      {"one side of the same class", eTurnBearRight, 30, 0, -1, 40, false, true, eTurnBearRight},
      {"another road straighter", eTurnBearRight, 30, -1, -1, 25, false, true, eTurnBearRight},
      {"inside a complex junction", eTurnBearRight, 30, -1, -1, 40, true, true, eTurnBearRight},
      {"the window was open before", eTurnBearRight, 30, -1, -1, 40, false, false, eTurnBearRight},
      {"a right turn is no bear", eTurnRight, 30, -1, -1, 40, false, true, eTurnRight},
  };
  for (const Case& c : cases) {
    const turnrules::TStraightSide left = Road(-60, 60, 90, c.leftClass), right = Road(60, 60, 30, c.rightClass);
    EXPECT_EQ(c.expected, turnrules::BetweenHigherRoads(c.kind, c.a, left, right, c.smallestNear, c.bothComplex,
                                                        c.opened))
        << c.what;
  }
}

// The first half tests ContinuationCore on bare link flags, and the second half tests when
// StraightOn applies it. The mark stands for a change of carriageway, so both leaving and joining
// one set it, while staying on it or being on a ramp does not.
TEST(StraightOnRules, AForkLeavingOrJoiningTheMainCarriagewayIsMarked) {
  struct Case {
    uint16 previous, current, next;
    bool mark;
  } core[] = {
      {0x0080, 0x0080, 0, true},            // the main carriageway ends after the link
      {0, 0, 0x0080, true},                 // onto a main carriageway
      {0x0080, 0x0080, 0x0080, false},      // along it
      {0x4080, 0x4080, 0x0080, true},       // along a divided one
      {0x0080, 0x00C0, 0, false},           // on a ramp
      {0, 0, 0, false},
  };
  for (const Case& c : core)
    EXPECT_EQ(c.mark, turnrules::ContinuationCore(c.previous, c.current, c.next))
        << c.previous << " " << c.current << " " << c.next;
  // A fork onto a main carriageway: marked while within 20 m of the segment start.
  turnrules::TStraightInput in;
  in.kind = eTurnNone;
  in.a = in.aFar = in.a60 = -15;
  in.aNear = -8;
  in.right = Road(20, 20, 30);
  in.otherRoads = in.relevantRoads = 1;
  // The lanes give no answer here. The object is needed for its next-link flags, which StraightOn
  // reads to see where the route goes on.
  FixedLanes lanes(LaneAnswers(false, false, false));
  lanes.nextFlags = 0x0080;
  in.lanes = &lanes;
  turnrules::TStraightResult r = turnrules::StraightOn(in);
  EXPECT_EQ(uint32(eTurnKeepLeft), r.kind);
  EXPECT_TRUE(r.continuationMark);
  // One read for one evaluation. The counter runs on through the steps below because the same
  // object is used for them all, so the later numbers are totals.
  EXPECT_EQ(1, lanes.nextReads);
  // At 25 the mark is dropped, but the next link is still read, which brings the total to 2. The
  // distance limit therefore holds back the mark and not the read.
  in.sinceSegmentStart = 25;
  EXPECT_FALSE(turnrules::StraightOn(in).continuationMark);
  // Reset so that the last-link flag is the only thing left that can suppress the mark in the next
  // check.
  in.sinceSegmentStart = 0;
  in.lastLink = true;  // no next link is read
  EXPECT_FALSE(turnrules::StraightOn(in).continuationMark);
  // Still 2: the last link of a route has no successor, so trying to read one here would go past
  // the end.
  EXPECT_EQ(2, lanes.nextReads);
  // Not a fork: nothing read.
  in.lastLink = false;
  // Two roads at right angles replace the one at 20 degrees, so no fork arises from the same route
  // angle. The total staying at 2 shows that the next link is read only once a fork has been
  // found.
  in.right = Road(90, 90, 90);
  in.left = Road(-90, 90, 90);
  in.otherRoads = in.relevantRoads = 2;
  EXPECT_FALSE(turnrules::StraightOn(in).continuationMark);
  EXPECT_EQ(2, lanes.nextReads);
}

// A road that may not be entered is left out of a slight turn's
// junction, unless the route is marked as the road's continuation.
TEST(StraightOnRules, OnTheRoadsContinuationBlockedRoadsStillCount) {
  turnrules::TStraightInput in;
  in.kind = eTurnNone;
  in.a = in.aFar = in.a60 = -15;
  in.aNear = -8;
  in.right = Road(20, 20, 30);
  in.right.forbidden = true;
  in.otherRoads = in.relevantRoads = 1;
  EXPECT_EQ(uint32(eTurnNone), turnrules::StraightOn(in).kind);
  in.continuationFlag = true;
  EXPECT_EQ(uint32(eTurnKeepLeft), turnrules::StraightOn(in).kind);
  // The fork mark stops the fork rules.
  in.forkMark = true;
  // Only the absence of the fork is required. What takes its place is left open, so other rules
  // may change it without breaking this test.
  EXPECT_NE(uint32(eTurnKeepLeft), turnrules::StraightOn(in).kind);
}

// Away from the turn the nearest road may not be entered, but a second
// road on that side leaves close to the route: the fork is still told.
TEST(StraightOnRules, ASecondRoadBesideAForbiddenOneKeepsTheFork) {
  struct Case {
    bool second;
    double secondAngle;
    // In the last row the second angle equals the near angle of the forbidden road, so it must not
    // count as another road. Without that check a single blocked road would give a fork with
    // itself.
    uint32 expected;
  } cases[] = {{false, 0, eTurnNone}, {true, 30, eTurnKeepLeft}, {true, 50, eTurnNone}, {true, 20, eTurnNone}};
  for (const Case& c : cases) {
    turnrules::TStraightInput in;
    in.kind = eTurnNone;
    in.a = in.aFar = in.a60 = -15;
    in.aNear = -8;
    in.left = Road(-90, 90, 90);
    in.right = Road(20, 60, 30);
    in.right.forbidden = true;
    in.right.secondExists = c.second;
    in.right.secondAngle = c.secondAngle;  // 20: the forbidden road itself
    in.otherRoads = in.relevantRoads = 3;
    EXPECT_EQ(c.expected, turnrules::StraightOn(in).kind) << c.second << " " << c.secondAngle;
  }
}

// The second evaluation, kept for the merge of two close manoeuvres,
// judges the route as if it ran just beyond the road on the turn's side.
TEST(StraightOnRules, TheSecondEvaluationOfAClearTurnIsFollowTheRoad) {
  turnrules::TStraightInput in;
  in.kind = eTurnRight;
  in.a = in.aNear = in.aFar = in.a60 = 90;
  in.left = Road(-90, 90, 180);
  in.otherRoads = in.relevantRoads = 1;
  turnrules::TStraightResult r = turnrules::StraightOn(in);
  EXPECT_EQ(uint32(eTurnRight), r.kind);
  EXPECT_EQ(uint32(eTurnFollow), r.secondDecision);
  // A fork stays a fork, and the lanes are asked once for both evaluations.
  in = turnrules::TStraightInput();
  in.kind = eTurnNone;
  in.a = in.aFar = in.a60 = -15;
  in.aNear = -8;
  in.right = Road(20, 20, 30);
  in.right.flags = 0x0080;
  in.otherRoads = in.relevantRoads = 1;
  FixedLanes lanes(LaneAnswers(true, false, false));
  in.lanes = &lanes;
  r = turnrules::StraightOn(in);
  EXPECT_EQ(uint32(eTurnKeepLeft), r.kind);
  EXPECT_EQ(uint32(eTurnKeepLeft), r.secondDecision);
  // Two evaluations but one question: the answer has to be kept between them. The same holds for
  // the next link below, so the cost does not double when the second evaluation runs.
  EXPECT_EQ(1, lanes.asked);
  EXPECT_EQ(1, lanes.nextReads);
}

// The flag lifts only eTurnNone, and it lifts it to eTurnFollow, so that something is said where
// the segment starts. The last step keeps the flag on and shows that a real turn is not
// overwritten.
TEST(StraightOnRules, WhereASegmentFlagBeginsASegmentBegins) {
  turnrules::TStraightInput in;
  in.kind = eTurnNone;
  in.left = Road(-90, 90, 90);
  in.right = Road(90, 90, 90);
  in.otherRoads = in.relevantRoads = 2;
  EXPECT_EQ(uint32(eTurnNone), turnrules::StraightOn(in).kind);
  in.segmentFlagBegins = true;
  EXPECT_EQ(uint32(eTurnFollow), turnrules::StraightOn(in).kind);
  in.kind = eTurnRight;  // a manoeuvre stays what it is
  in.a = in.aNear = in.aFar = in.a60 = 90;
  EXPECT_EQ(uint32(eTurnRight), turnrules::StraightOn(in).kind);
}

// Each step keeps the changes made before it. The turn of 40 degrees stands first, vanishes once
// both links are main carriageways, and comes back when the road on the right is one as well,
// since a driver could then confuse the two.
TEST(StraightOnRules, ATurnBetweenMainCarriagewaysBesideLesserRoadsIsNoManoeuvre) {
  turnrules::TStraightInput in;
  in.kind = eTurnRight;
  in.a = in.aNear = in.aFar = in.a60 = 40;
  in.left = Road(-70, 90, 130);
  in.right = Road(70, 70, 30);
  in.otherRoads = in.relevantRoads = 2;
  EXPECT_EQ(uint32(eTurnRight), turnrules::StraightOn(in).kind);
  in.currentFlags = in.previousFlags = 0x0080;
  EXPECT_EQ(uint32(eTurnNone), turnrules::StraightOn(in).kind);
  in.right.flags = 0x0080;  // a main road beside
  EXPECT_EQ(uint32(eTurnRight), turnrules::StraightOn(in).kind);
}

// A slip road leaving a main road to the right, the main road going on
// 20 degrees to the left of it.
TEST(ExitRules, ALinkRoadLeavingAMainRoadIsAnExit) {
  struct Case {
    const char* what;
    uint8 previousType;
    uint16 previousFlags, currentFlags;
    bool lht;
    // Code 48 narrows the rule to type 0 roads. The type 1 row that gives an exit with code 0
    // stays a bear with 48, although its flags are the same.
    int32 profile;
    uint8 dataSource;
    bool mirrored;  // the slip road leaves to the left
    uint32 expected;
  } cases[] = {
      {"main road type 1 to a ramp", 1, 0x0080, 0x0040, false, 0, 0, false, eTurnExitRight},
      {"main road type 3", 3, 0x0080, 0x0040, false, 0, 0, false, eTurnBearRight},
      {"motorway (type 0) without flags", 0, 0, 0, false, 0, 0, false, eTurnExitRight},
      {"type 2 divided road to a ramp", 2, 0x4000, 0x0040, false, 0, 0, false, eTurnExitRight},
      {"type 2 without flags", 2, 0, 0, false, 0, 0, false, eTurnBearRight},
      {"source 3, type 3 divided road", 3, 0x4000, 0, false, 0, 3, false, eTurnExitRight},
      {"profile 48 keeps the motorway's", 0, 0, 0, false, 48, 0, false, eTurnExitRight},
      {"profile 48 on a type 1 road", 1, 0x0080, 0x0040, false, 48, 0, false, eTurnBearRight},
      {"left-hand traffic: not on its side", 1, 0x0080, 0x0040, true, 0, 0, false, eTurnBearRight},
      {"to the left, left-hand traffic", 1, 0x0080, 0x0040, true, 0, 0, true, eTurnExitLeft},
      {"to the left, right-hand traffic", 1, 0x0080, 0x0040, false, 0, 0, true, eTurnBearLeft},
  };
  for (const Case& c : cases) {
    turnrules::TRoadClassExitInput in;
    // Mirroring flips the signs of the angles and swaps the sides, and the rest of the row stays.
    // Both directions can then share one table.
    const double sign = c.mirrored ? -1 : 1;
    in.kind = c.mirrored ? eTurnBearLeft : eTurnBearRight;
    in.aNear = in.aFar = 20 * sign;
    in.previousRoadType = c.previousType;
    in.previousFlags = c.previousFlags;
    in.currentFlags = c.currentFlags;
    in.leftHandTraffic = c.lht;
    in.profileCode = c.profile;
    in.dataSource = c.dataSource;
    // The main road lies 20 degrees on the other side of the straight line, opposite to the slip
    // road. The next lines give it the main carriageway flag and put it on the matching side.
    turnrules::TStraightSide main = Road(-20 * sign, 20, 40);
    main.flags = 0x0080;
    (c.mirrored ? in.right : in.left) = main;
    EXPECT_EQ(c.expected, turnrules::RoadClassExit(in)) << c.what;
  }
  // The other road must be a main road of no higher class.
  turnrules::TRoadClassExitInput in;
  in.kind = eTurnBearRight;
  in.aNear = in.aFar = 20;
  in.previousRoadType = 1;
  in.previousFlags = 0x0080;
  in.currentFlags = 0x0040;
  in.left = Road(-20, 20, 40, 1);
  in.left.flags = 0x0080;
  EXPECT_EQ(uint32(eTurnBearRight), turnrules::RoadClassExit(in));
  // With the fork mark the class difference no longer prevents the exit, though nothing else has
  // changed since the check before.
  in.forkMark = true;
  EXPECT_EQ(uint32(eTurnExitRight), turnrules::RoadClassExit(in));
  // 0x00C0 is the main carriageway flag plus the ramp flag. The fork mark is still set, so this
  // shows that it does not help when the other road is a ramp too.
  in.left.flags = 0x00C0;  // itself a ramp
  EXPECT_EQ(uint32(eTurnBearRight), turnrules::RoadClassExit(in));
}

// CrossRoadMarks sets two separate marks, and the rows show that neither implies the other. A
// forbidden road still counts as perpendicular but not as a cross road, and on leaving a divided
// road it is the other way round.
TEST(CrossRoadRules, RoadsAtRightAnglesToTheRouteMarkTheJunction) {
  struct Case {
    const char* what;
    double a, aNear, nearAngle;
    // Type 5 is the ordinary case. The rows with 0 and 9 keep the same geometry and lose both
    // marks, so the road's type is limited at both ends.
    uint8 roadType, dataSource;
    bool forbidden;
    uint16 previousFlags;
    bool complex;
    // The largest int32 puts the last report further away than any limit, so it cannot hold a mark
    // back. The rows with 50 and 70 are the ones that test a recent report.
    int32 sinceReported;
    // It matters only shortly after a report. With 50 since then, a turn of -60 before one of 60
    // suppresses both marks, while 0 leaves them. The sign tells that the route is swinging back.
    double previousNear;
    bool cross, perpendicular;
  } cases[] = {
      {"a 60 degree turn, a road across", 60, 60, -120, 5, 0, false, 0, false, 2147483647, 0, true, true},
      {"the road may not be entered", 60, 60, -120, 5, 0, true, 0, false, 2147483647, 0, false, true},
      {"leaving a divided road", 60, 60, -120, 5, 0, false, 0x4000, false, 2147483647, 0, true, false},
      {"15 degrees off square", 60, 60, 150, 5, 0, false, 0, false, 2147483647, 0, true, true},
      {"25 degrees off square", 60, 60, 170, 5, 0, false, 0, false, 2147483647, 0, false, false},
      {"a motorway across", 60, 60, -120, 0, 0, false, 0, false, 2147483647, 0, false, false},
      {"a road of a much lower class", 60, 60, -120, 9, 0, false, 0, false, 2147483647, 0, false, false},
      {"a complex junction", 60, 60, -120, 5, 0, false, 0, true, 2147483647, 0, false, false},
      {"just after a turn back the other way", 60, 60, -120, 5, 0, false, 0, false, 50, -60, false, false},
      {"just after another turn", 60, 60, -120, 5, 0, false, 0, false, 50, 0, true, true},
      // A shallow turn: only the cross-road mark, far enough from the last segment.
      {"shallow turn", 35, 25, 145, 5, 0, false, 0, false, 2147483647, 0, true, false},
      {"shallow turn close to the last segment", 35, 25, 145, 5, 0, false, 0, false, 70, 0, false, false},
      {"source 3, a 60 degree turn", 60, 60, -120, 5, 3, false, 0, false, 2147483647, 0, true, true},
      {"source 3, a 40 degree turn", 40, 40, -140, 5, 3, false, 0, false, 2147483647, 0, false, false},
  };
  for (const Case& c : cases) {
    turnrules::TCrossRoadInput in;
    in.a = in.aFar = c.a;
    // The near angle is separate from the other two because the shallow rows need 35 and 25
    // together. In the remaining rows the three are equal.
    in.aNear = c.aNear;
    in.dataSource = c.dataSource;
    in.previousFlags = c.previousFlags;
    in.currentComplex = c.complex;
    in.sinceReported = c.sinceReported;
    in.havePreviousNear = true;
    in.previousNear = c.previousNear;
    turnrules::TCrossRoad road;
    road.nearAngle = c.nearAngle;
    road.roadType = c.roadType;
    road.forbidden = c.forbidden;
    // The marks are filled in by reference, so a new object is needed for each row, or a mark set
    // by one road would still be there for the next.
    turnrules::TCrossMarks marks;
    turnrules::CrossRoadMarks(in, road, marks);
    EXPECT_EQ(c.cross, marks.cross) << c.what;
    EXPECT_EQ(c.perpendicular, marks.perpendicular) << c.what;
  }
}

// TurnBack returns the kind, or 0 when the route does not turn back, and corrects the angle it
// gets by reference. An angle of 170 reads as a right turn, so when the result is eTurnBackLeft it
// becomes -170. Where the sign already fits the side, it stays.
TEST(TurnAngles, TurnBacksInsideComplexJunctionsAndAcrossDividedRoads) {
  struct Case {
    const char* what;
    double a;
    // The distance into the complex limits the rule: 20 passes and 40 does not. Coming from an
    // inner link lifts the limit, so 40 passes there.
    bool previousComplex, previousInner;
    int32 complexDistance;
    // The earlier turn has to go to the side on which traffic turns back: negative where it keeps
    // right, positive where it keeps left. The third row keeps the positive angle but changes the
    // traffic side, and it finds nothing.
    double previousNear;
    bool lht;
    uint8 dataSource;
    // 0x4100 is the divided mark 0x4000 with the one-way mark 0x0100. The last row drops the
    // second and the turn back is lost, so both are required.
    uint16 flags;  // of both links
    uint32 kind;
    double after;
  } cases[] = {
      {"left turn into a complex, back to the left", 170, true, false, 20, -60, false, 0, 0, eTurnBackLeft, -170},
      {"the same where traffic keeps left", -170, true, false, 20, 60, true, 0, 0, eTurnBackRight, 170},
      {"entered to the right in right-hand traffic", 170, true, false, 20, 60, false, 0, 0, 0, 170},
      {"40 m into the complex", 170, true, false, 40, -60, false, 0, 0, 0, 170},
      {"40 m, from an inner link", 170, true, true, 40, -60, false, 0, 0, eTurnBackLeft, -170},
      {"not quite back", 155, true, false, 20, -60, false, 0, 0, 0, 155},
      {"no complex", 170, false, false, 0, -60, false, 0, 0, 0, 170},
      // Across a divided one-way road on a data source 3 map.
      {"divided one-way, source 3", 170, false, false, 0, 0, false, 3, 0x4100, eTurnBackLeft, -170},
      {"divided one-way, source 3, left-hand", 170, false, false, 0, 0, true, 3, 0x4100, eTurnBackRight, 170},
      {"divided one-way, other source", 170, false, false, 0, 0, false, 0, 0x4100, 0, 170},
      {"divided two-way, source 3", 170, false, false, 0, 0, false, 3, 0x4000, 0, 170},
  };
  for (const Case& c : cases) {
    turnrules::TTurnBackInput in;
    in.a = c.a;
    in.previousComplex = c.previousComplex;
    in.previousComplexInner = c.previousInner;
    in.complexDistance = c.complexDistance;
    in.havePreviousNear = true;
    in.previousNear = c.previousNear;
    in.leftHandTraffic = c.lht;
    in.dataSource = c.dataSource;
    in.currentFlags = in.previousFlags = c.flags;
    // A copy is passed because the call may change it. The row keeps the angle that went in, and
    // the input struct holds the same starting value.
    double a = c.a;
    EXPECT_EQ(c.kind, turnrules::TurnBack(in, a)) << c.what;
    EXPECT_EQ(c.after, a) << c.what;
  }
}

// ClassDifference gives two numbers. The raw one is mainly the difference of the type numbers, so
// 6 against 5 gives 1. The other adds what the flags say, and the two can even differ in sign: a
// road of type 1 beside type 0 has raw 1, but -1 when the route runs on ramps.
TEST(ClassRules, TheClassDifferenceOfAnotherRoad) {
  struct Case {
    const char* what;
    uint8 roadType, currentType;
    // The three flag sets belong to the other road, the link the route takes and the link it comes
    // from. The last rows depend on all three: a divided road beside gives -1 only because the
    // route was on one and leaves it.
    uint16 road, current, previous;
    uint8 conFlags;
    int32 raw, cls;
  } cases[] = {
      {"same type, no flags", 5, 5, 0, 0, 0, 0, 0, 0},
      {"a higher type", 6, 5, 0, 0, 0, 0, 1, 1},
      {"a ramp off a motorway ramp", 1, 0, 0, 0x0040, 0x0040, 0, 1, -1},
      {"a ramp beside", 5, 5, 0x0040, 0, 0, 0, 0, 1},
      {"a short dead end", 5, 5, 0, 0, 0, 0x08, 0, 2},
      {"a road of the 0x8000 kind", 5, 5, 0x8000, 0, 0, 0, 0, 1},
      {"a one-way road off two-way links", 5, 5, 0x0100, 0, 0, 0, 1, 1},
      {"onto a divided road", 5, 5, 0, 0x4000, 0x4000, 0, 0, 1},
      {"off a divided road beside it", 5, 5, 0x4000, 0, 0x4000, 0, 0, -1},
      {"off a main carriageway beside it", 5, 5, 0x0080, 0, 0x0080, 0, 0, -1},
      {"onto a one-way road", 5, 5, 0, 0x0100, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    turnrules::TClassInput in;
    in.roadType = c.roadType;
    in.currentRoadType = c.currentType;
    in.roadFlags = c.road;
    in.currentFlags = c.current;
    in.previousFlags = c.previous;
    in.conFlags = c.conFlags;
    int32 raw = 0, cls = 0;
    turnrules::ClassDifference(in, raw, cls);
    EXPECT_EQ(c.raw, raw) << c.what;
    EXPECT_EQ(c.cls, cls) << c.what;
  }
}

// ParallelRoad is true only when the road, the current and the previous link are all main
// carriageways and run in nearly one direction. At 10 degrees beside a route at 5 the road passes,
// at 25 it does not. A route that turns by 50, or turned by 60 just before, fails even though the
// road itself is unchanged.
TEST(CrossRoadRules, AParallelMainCarriagewayBetweenMainCarriageways) {
  struct Case {
    const char* what;
    double nearAngle, aNear;
    // 0x00C0 is a main carriageway on a ramp and is accepted, except on a source 3 map. 0x1080
    // carries the inner link mark as well and is refused.
    uint16 roadFlags, linkFlags;
    uint8 roadType, dataSource;
    double previousNear;
    bool parallel;
  } cases[] = {
      {"parallel", 10, 5, 0x0080, 0x0080, 5, 0, 0, true},
      {"parallel ramp carriageway", 10, 5, 0x00C0, 0x0080, 5, 0, 0, true},
      {"the same on a source 3 map", 10, 5, 0x00C0, 0x0080, 5, 3, 0, false},
      {"25 degrees off", 25, 5, 0x0080, 0x0080, 5, 0, 0, false},
      {"the route turns", 10, 50, 0x0080, 0x0080, 5, 0, 0, false},
      {"an inner junction link", 10, 5, 0x1080, 0x0080, 5, 0, 0, false},
      {"a lesser road", 10, 5, 0x0080, 0x0080, 6, 0, 0, false},
      {"off a main carriageway", 10, 5, 0x0080, 0, 5, 0, 0, false},
      {"after a turn", 10, 5, 0x0080, 0x0080, 5, 0, 60, false},
  };
  for (const Case& c : cases) {
    turnrules::TCrossRoadInput in;
    in.aNear = c.aNear;
    in.dataSource = c.dataSource;
    in.currentFlags = in.previousFlags = c.linkFlags;
    in.havePreviousNear = true;
    in.previousNear = c.previousNear;
    turnrules::TCrossRoad road;
    road.nearAngle = c.nearAngle;
    road.roadType = c.roadType;
    road.flags = c.roadFlags;
    EXPECT_EQ(c.parallel, turnrules::ParallelRoad(in, road)) << c.what;
  }
}

// SideRule changes only the mark on the side where the ramp lies. It keeps at most bit 2 of the
// old mark, so 7 becomes 2 when the ramp is near. With the ramp at -60 nothing remains. Its return
// value says whether the rule applied.
TEST(SideRules, AMainRoadWithARampBesideKeepsOnlyTheRampsMark) {
  struct Case {
    const char* what;
    uint16 flags;  // of the current and the previous link
    // The type matters for roads that are only divided: type 1 passes and type 3 does not. With
    // the main carriageway flag, type 5 passes.
    uint8 roadType;
    uint8 dataSource;
    bool rightSide;  // the other road lies on the right
    uint16 roadFlags;
    double nearAngle;
    bool bit;
    uint8 right, left;  // marks after the rule (both 7 before)
  } cases[] = {
      {"ramp on the left", 0x0080, 5, 0, false, 0x0040, -30, true, 7, 2},
      {"ramp on the left, far off", 0x0080, 5, 0, false, 0x0040, -60, true, 7, 0},
      {"ramp on the right of a divided road", 0x4000, 1, 0, true, 0x0040, 20, true, 2, 7},
      {"divided road of type 3", 0x4000, 3, 0, true, 0x0040, 20, false, 7, 7},
      {"the route itself on a ramp", 0x00C0, 5, 0, true, 0x0040, 20, false, 7, 7},
      {"a divided ramp beside", 0x0080, 5, 0, true, 0x4040, 20, false, 7, 7},
      {"no ramp beside", 0x0080, 5, 0, true, 0, 20, false, 7, 7},
      {"no ramp beside, source 3", 0x0080, 5, 3, true, 0, 20, true, 2, 7},
  };
  for (const Case& c : cases) {
    turnrules::TSideRuleInput in;
    in.currentFlags = in.previousFlags = c.flags;
    in.currentRoadType = in.previousRoadType = c.roadType;
    in.dataSource = c.dataSource;
    // The sign belongs to the near angle alone, so the far angle and the divergence are passed as
    // sizes.
    turnrules::TStraightSide road = Road(c.nearAngle, std::fabs(c.nearAngle), std::fabs(c.nearAngle));
    road.flags = c.roadFlags;
    (c.rightSide ? in.right : in.left) = road;
    // Starting from 7 sets all three bits on both sides, so each bit the rule takes away is
    // visible, and a mark that it should not touch still reads 7.
    uint8 right = 7, left = 7;
    EXPECT_EQ(c.bit, turnrules::SideRule(in, right, left)) << c.what;
    EXPECT_EQ(c.right, right) << c.what;
    EXPECT_EQ(c.left, left) << c.what;
  }
}

// LesserRoadKind chooses between following and bearing. A route at 20 degrees is followed in any
// case shown. At 40 it becomes a bear when the road on the opposite side is near, as with one at
// -60, and is followed when that road is at -80.
TEST(StraightOnRules, TheRouteOntoALesserRoadIsFollowed) {
  struct Case {
    // 2147483647.0 stands for a side without a road. It is larger than any angle, so such a side
    // cannot count as near.
    double aNear, nearLeft, nearRight;
    uint32 kind;
  } cases[] = {
      {20, -90, 2147483647.0, eTurnFollow},  {40, -60, 2147483647.0, eTurnBearRight},
      {40, -80, 2147483647.0, eTurnFollow},  {-20, 2147483647.0, 90, eTurnFollow},
      {-40, 2147483647.0, 50, eTurnBearLeft}, {-40, 2147483647.0, 70, eTurnFollow},
      {0, -90, 90, eTurnFollow},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.kind, turnrules::LesserRoadKind(c.aNear, c.nearLeft, c.nearRight)) << c.aNear << " " << c.nearLeft;
  // A straight road going on as a lesser road is marked for it.
  turnrules::TStraightInput in;
  in.kind = eTurnNone;
  in.left = Road(-90, 90, 90, -2);
  // Both roads have a class difference of -2, so the route is the one that goes on as the lesser
  // road. StraightOn leaves the kind at eTurnNone and sets only the lesserRoad mark, so the two
  // results have to be read together.
  in.right = Road(90, 90, 90, -2);
  in.otherRoads = in.relevantRoads = 2;
  in.lesserClass = true;
  const turnrules::TStraightResult r = turnrules::StraightOn(in);
  EXPECT_EQ(uint32(eTurnNone), r.kind);
  EXPECT_TRUE(r.lesserRoad);
  in.lesserClass = false;
  EXPECT_FALSE(turnrules::StraightOn(in).lesserRoad);
  // Not between two main carriageways, nor beside a closed road or an inner
  // junction link of about the route's class.
  struct FlagCase {
    const char* what;
    uint16 linkFlags, roadFlags;
    bool lesser;
  } flagCases[] = {
      {"plain", 0, 0, true},
      {"between main carriageways", 0x0080, 0, false},
      {"beside a closed road", 0, 0x0800, false},
      {"beside an inner junction link", 0, 0x1000, false},
  };
  for (const FlagCase& c : flagCases) {
    // The check before the loop cleared this flag. Without setting it again, each row would give
    // false for the wrong reason.
    in.lesserClass = true;
    in.currentFlags = in.previousFlags = c.linkFlags;
    // Only the left road receives flags. One closed road or inner link is therefore enough to drop
    // the mark, although the right road stays plain.
    in.left.flags = c.roadFlags;
    EXPECT_EQ(c.lesser, turnrules::StraightOn(in).lesserRoad) << c.what;
  }
}

// A near reversal becomes a right-angled turn when the second value has the same sign and is over
// 45 in size: 46 turns 170 into 90, 45 leaves it alone. With the opposite sign, as for 170 and
// -120, the angle stays what it was.
TEST(TurnAngles, NearReversalsThatBendOnBecomeTurns) {
  struct Case {
    double a, d, result;
  } cases[] = {
      {170, 120, 90},  {170, 46, 90},     {170, 45, 170},   {170, -120, 170},
      {-165, -60, -90}, {-165, 60, -165}, {-165, -30, -165},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, turnrules::ResolveNearReversal(c.a, c.d)) << c.a << " " << c.d;
}

// Whether a ramp bent on counts as a near reversal for the straight-on rules.
TEST(TurnAngles, ARampThatBendsOnIsANearReversalOnlyWithoutARoadOnItsSide) {
  // The ramp is placed on the left, while the turns in the table go to the right. On the other
  // side it would count as a road in the way and not as support.
  turnrules::TStraightSide ramp = Road(-120, 120, 150);
  ramp.flags = 0x0040;
  struct Case {
    const char* what;
    bool bendsOn;
    double a;
    turnrules::TStraightSide left, right;
    bool previousComplex;
    uint8 currentType, previousType;
    uint16 previousFlags;
    bool holds;
  } cases[] = {
      {"bent on, onto a lesser road", true, 90, {}, {}, false, 6, 5, 0, true},
      {"not bent on", false, 90, {}, {}, false, 6, 5, 0, false},
      {"roads on both sides", true, 90, Road(-90, 90, 180), Road(90, 90, 0), false, 6, 5, 0, false},
      {"a road on the side of the turn", true, 90, {}, Road(120, 120, 30), false, 6, 5, 0, false},
      {"a road on the other side", true, 90, Road(-120, 120, 150), {}, false, 6, 5, 0, true},
      {"after a complex junction", true, 90, {}, {}, true, 6, 5, 0, false},
      // On a road of no lesser type (or after a ramp) the turn must be wide
      // or a ramp must lie beside.
      {"same type, 56", true, 56, {}, {}, false, 5, 5, 0, false},
      {"same type, 90", true, 90, {}, {}, false, 5, 5, 0, true},
      {"same type, ramp beside", true, 56, ramp, {}, false, 5, 5, 0, true},
      {"same type after a main carriageway", true, 56, {}, {}, false, 5, 5, 0x0080, true},
      {"after a ramp", true, 56, {}, {}, false, 6, 5, 0x0040, false},
  };
  for (const Case& c : cases) {
    turnrules::TNearReversalInput in;
    in.bendsOn = c.bendsOn;
    in.a = c.a;
    in.left = c.left;
    in.right = c.right;
    in.previousComplex = c.previousComplex;
    in.currentRoadType = c.currentType;
    in.previousRoadType = c.previousType;
    in.previousFlags = c.previousFlags;
    EXPECT_EQ(c.holds, turnrules::NearReversalHolds(in)) << c.what;
  }
  // Without other roads a bend needs no instruction, but a ramp that bent
  // on out of a reversal is turned onto.
  turnrules::TStraightInput s;
  s.kind = eTurnRight;
  s.a = s.aNear = s.aFar = s.a60 = 90;
  EXPECT_EQ(uint32(eTurnNone), turnrules::StraightOn(s).kind);
  // The rest of the input is untouched, so this flag alone keeps the turn at a place where no
  // other road is counted.
  s.nearReversal = true;
  EXPECT_EQ(uint32(eTurnRight), turnrules::StraightOn(s).kind);
}

// Forks the lanes tell: on the road's continuation, or where nothing else
// was said and the lanes lead on along a signposted route.
TEST(LaneForkRules, TheLanesDecideBetweenFollowingKeepingAndTheAngle) {
  turnrules::TStraightSide rampLeft = Road(-20, 20, 20, 1), rampRight = Road(20, 20, 20, 1);
  rampLeft.flags = rampRight.flags = 0x0040;
  rampLeft.roadType = rampRight.roadType = 6;
  // A forbidden road at 15 degrees would be near enough for a fork. In its row the far angle
  // decides nevertheless, so the road is passed over.
  turnrules::TStraightSide forbidden = Road(15, 15, 15);
  forbidden.forbidden = true;
  const turnrules::TStraightSide none;
  struct Case {
    const char* what;
    bool continuation;
    uint32 kind;
    double aNear, aFar;
    // The kind the angle alone would give. It comes through only where the far angle is wide, as
    // in the row with 50 degrees; at 35 the same eTurnRight is replaced by a bear.
    uint32 angleOnly;
    turnrules::TStraightSide left, right;
    uint16 currentFlags;
    bool lht;
    uint32 expected;
  } cases[] = {
      {"between the two roads", true, eTurnNone, 0, 0, eTurnNone, rampLeft, rampRight, 0x0080, false, eTurnFollow},
      {"a road on the left: keep right", true, eTurnNone, 0, 0, eTurnNone, rampLeft, none, 0x0080, false,
       eTurnKeepRight},
      {"a road on the right: keep left", true, eTurnNone, 0, 0, eTurnNone, none, rampRight, 0x0080, true,
       eTurnKeepLeft},
      {"the right road decides last", true, eTurnNone, -10, -10, eTurnNone, Road(-50, 50, 40), Road(20, 20, 30),
       0x0080, false, eTurnKeepLeft},
      {"roads far off: by the far angle", true, eTurnNone, 35, 35, eTurnRight, Road(-80, 80, 115),
       Road(90, 90, 55), 0x0080, false, eTurnBearRight},
      {"straight, roads far off: follow", true, eTurnNone, 5, 5, eTurnNone, Road(-80, 80, 85), Road(90, 90, 85),
       0x0080, false, eTurnFollow},
      {"a wide far angle keeps the angle's kind", true, eTurnNone, 50, 50, eTurnRight, none, forbidden, 0x0080,
       false, eTurnRight},
      {"a kind already given stays", true, eTurnBearLeft, 0, 0, eTurnNone, rampLeft, rampRight, 0x0080, false,
       eTurnBearLeft},
      // Keep right where traffic drives on the left, no road on the right and
      // the left road of a lesser type: follow the road.
      {"keep right onto the through road", true, eTurnNone, 0, 0, eTurnNone, rampLeft, none, 0x0080, true,
       eTurnFollow},
      {"keep left onto the through road", true, eTurnNone, 0, 0, eTurnNone, none, rampRight, 0x0080, false,
       eTurnFollow},
      {"without the main mark the fork stays", true, eTurnNone, 0, 0, eTurnNone, rampLeft, none, 0, true,
       eTurnKeepRight},
  };
  for (const Case& c : cases) {
    turnrules::TLaneForkInput in;
    in.continuationFlag = c.continuation;
    in.kind = c.kind;
    in.before = eTurnNone;
    in.aNear = c.aNear;
    in.aFar = c.aFar;
    in.angleOnly = c.angleOnly;
    in.left = c.left;
    in.right = c.right;
    in.currentFlags = in.previousFlags = c.currentFlags;
    // The ramps above are of type 6, one step below this, which makes them roads of a lesser type.
    // The rows that change a fork into following the road depend on it.
    in.currentRoadType = 5;
    in.leftHandTraffic = c.lht;
    // No lane object is given in this test. Calling the link the last one keeps LaneForks from
    // reading a next link through it.
    in.lastLink = true;
    const turnrules::TLaneForkResult r = turnrules::LaneForks(in);
    EXPECT_EQ(c.expected, r.kind) << c.what;
    // The flag tells that the lane path was taken, not that the kind changed. It is therefore
    // expected even in the row where a bear already given stays as it is.
    EXPECT_TRUE(r.laneFork) << c.what;
  }
}

// Without the continuation flag, the lane path needs a known answer, a long stretch, a sign on the
// route, no typed lanes beside, and a ramp as the neighbour. On top of that comes either a sign
// over several lanes or a raw difference of at most 1; the second and third rows separate these
// two.
TEST(LaneForkRules, OffTheContinuationOnlySignpostedLanesBesideARampTakeTheLanePath) {
  turnrules::TStraightSide ramp = Road(20, 20, 20, 2);
  ramp.flags = 0x0040;
  // The order of the arguments is not that of LaneAnswers above: typed comes before longStretch
  // here. The calls pass bare true and false, so mixing the two up would compile and test the
  // wrong thing.
  auto answers = [](bool ok, bool typed, bool longStretch, bool sign, bool multi) {
    turnrules::TLaneAnswers a;
    a.ok = ok;
    a.typedNeighbours = typed;
    a.longStretch = longStretch;
    a.signOnRoute = sign;
    a.signMultiLane = multi;
    return a;
  };
  struct Case {
    const char* what;
    uint32 kind;
    turnrules::TLaneAnswers lanes;
    int32 rawDiff;
    uint16 roadFlags;
    int32 asked;
    bool laneFork;
    uint32 expected;
  } cases[] = {
      {"signposted lanes over several lanes", eTurnNone, answers(true, false, true, true, true), 2, 0x0040, 1, true,
       eTurnKeepLeft},
      {"a ramp of about the class", eTurnNone, answers(true, false, true, true, false), 1, 0x0040, 1, true,
       eTurnKeepLeft},
      {"a ramp of a lower class, one lane", eTurnNone, answers(true, false, true, true, false), 2, 0x0040, 1, false,
       eTurnNone},
      {"not beside a ramp", eTurnNone, answers(true, false, true, true, true), 2, 0, 1, false, eTurnNone},
      {"typed lanes beside", eTurnNone, answers(true, true, true, true, true), 2, 0x0040, 1, false, eTurnNone},
      {"a short stretch", eTurnNone, answers(true, false, false, true, true), 2, 0x0040, 1, false, eTurnNone},
      {"no sign on the route", eTurnNone, answers(true, false, true, false, true), 2, 0x0040, 1, false, eTurnNone},
      {"the lanes unknown", eTurnNone, answers(false, false, true, true, true), 2, 0x0040, 1, false, eTurnNone},
      {"a manoeuvre already: not asked", eTurnRight, answers(true, false, true, true, true), 2, 0x0040, 0, false,
       eTurnRight},
  };
  for (const Case& c : cases) {
    turnrules::TLaneForkInput in;
    in.kind = c.kind;
    in.before = eTurnNone;
    in.right = ramp;
    // Only the raw difference is replaced. The class difference stays at the 2 given to Road, so
    // the change between the rows comes from the raw value.
    in.right.rawDiff = c.rawDiff;
    in.right.flags = c.roadFlags;
    in.currentFlags = in.previousFlags = 0x0080;
    FixedLanes lanes(c.lanes);
    lanes.nextFlags = 0x0080;
    in.lanes = &lanes;
    const turnrules::TLaneForkResult r = turnrules::LaneForks(in);
    EXPECT_EQ(c.expected, r.kind) << c.what;
    EXPECT_EQ(c.laneFork, r.laneFork) << c.what;
    // The lanes are asked once in all rows but the last. There the kind is already a manoeuvre,
    // and the question is spared.
    EXPECT_EQ(c.asked, lanes.asked) << c.what;
    EXPECT_EQ(c.laneFork ? 1 : 0, lanes.nextReads) << c.what << ": the next link read only on the lane path";
  }
}

// Off a motorway the mark follows the core test on the three flag sets. On type 0 both link
// lengths must be over 200 instead: 201 and 201 set the mark even though the next link stays on
// the carriageway, and 200 prevents it even though the carriageway ends. A motorway ramp goes back
// to the core test.
TEST(LaneForkRules, TheContinuationMarkOnTheLanePath) {
  struct Case {
    const char* what;
    uint16 previous, current, next;
    uint8 type;
    int32 driven, previousLength;
    bool last;
    bool mark;
  } cases[] = {
      {"leaving the main carriageway", 0x0080, 0x0080, 0, 5, 10, 10, false, true},
      {"staying on it", 0x0080, 0x0080, 0x0080, 5, 10, 10, false, false},
      {"the last link reads no next link", 0x0080, 0x0080, 0, 5, 10, 10, true, false},
      {"a motorway: long links on both sides", 0x0080, 0x0080, 0x0080, 0, 201, 201, false, true},
      {"a motorway: a short link before", 0x0080, 0x0080, 0, 0, 201, 200, false, false},
      {"a motorway ramp keeps the core test", 0x0080, 0x00C0, 0x0080, 0, 201, 201, false, false},
  };
  for (const Case& c : cases) {
    turnrules::TLaneForkInput in;
    in.continuationFlag = true;
    in.kind = eTurnKeepLeft;
    in.previousFlags = c.previous;
    in.currentFlags = c.current;
    in.currentRoadType = c.type;
    in.driven = c.driven;
    in.previousLength = c.previousLength;
    in.lastLink = c.last;
    FixedLanes lanes(turnrules::TLaneAnswers{});
    lanes.nextFlags = c.next;
    in.lanes = &lanes;
    // The kind is already given as a fork, so the call decides only about the mark. The count
    // below then shows that the next link is read once, or not at all on the last link, whether or
    // not its flags affect the result.
    EXPECT_EQ(c.mark, turnrules::LaneForks(in).continuationMark) << c.what;
    EXPECT_EQ(c.last ? 0 : 1, lanes.nextReads) << c.what;
  }
  // Where the lanes decided, an exit stands only on the side the fork kept to.
  struct ExitCase {
    // An exit survives when the lanes chose a keep or a bear to the same side. Otherwise the
    // analysed kind replaces it, so an exit to the left with eTurnKeepRight becomes
    // eTurnKeepRight, and the driver is not sent to the opposite side.
    uint32 exit, analysed, result;
  } exits[] = {
      {eTurnExitLeft, eTurnKeepLeft, eTurnExitLeft},   {eTurnExitLeft, eTurnBearLeft, eTurnExitLeft},
      {eTurnExitLeft, eTurnKeepRight, eTurnKeepRight}, {eTurnExitRight, eTurnKeepRight, eTurnExitRight},
      {eTurnExitRight, eTurnBearRight, eTurnExitRight}, {eTurnExitRight, eTurnFollow, eTurnFollow},
  };
  for (const ExitCase& c : exits)
    EXPECT_EQ(c.result, turnrules::ExitAfterLaneFork(c.exit, c.analysed)) << c.exit << " " << c.analysed;
}

// Inside a complex intersection the road the route goes on to decides.
TEST(ComplexRules, TheNextAngleClosesTheComplexOrMakesItABear) {
  const double none = 2147483647.0;
  turnrules::TStraightSide inner = Road(-80, 75, 30);
  inner.flags = 0x1000;
  turnrules::TStraightSide forbiddenRight = Road(80, 75, 30);
  forbiddenRight.forbidden = true;
  struct Case {
    const char* what;
    // For a pending kind the next angle must be at least 45 and below 90 in size: 45 passes, 44
    // and 90 do not. The value of the link itself then chooses between bear and follow, where 30
    // gives a bear and 10 gives follow.
    double nextAngle, a, continuationNear;
    turnrules::TStraightSide left, right;
    bool previousComplex, entry;
    uint16 currentFlags;
    bool closes;
    uint32 pending;
  } cases[] = {
      {"no next angle", none, 10, -60, Road(-60, 60, 30), {}, false, true, 0, false, 0},
      // On to a road at 80 degrees beside a tracker road at 75: the complex ends.
      {"closed on the left", -80, -10, -80, Road(-80, 75, 30), {}, false, true, 0, true, 0},
      {"the tracker road too far off", -80, -30, -80, Road(-50, 40, 30), {}, false, true, 0, false, eTurnBearLeft},
      {"the right side only inside the complex", 80, 30, 80, {}, Road(80, 75, 30), false, true, 0, false,
       eTurnBearRight},
      {"closed on the right inside the complex", 80, 10, 80, {}, Road(80, 75, 30), true, true, 0, true, 0},
      {"not when the right road is forbidden", 80, 10, 80, {}, forbiddenRight, true, true, 0, false, 0},
      // Entering: a continuation 45 to 90 to one side with a usable road there.
      {"bear left", -60, -30, -60, Road(-50, 60, 30), {}, false, true, 0, false, eTurnBearLeft},
      {"nearly straight: follow", -60, -10, -60, Road(-50, 60, 30), {}, false, true, 0, false, eTurnFollow},
      {"bear right", 50, 30, 50, {}, Road(40, 60, 30), false, true, 0, false, eTurnBearRight},
      {"at 45 to the right", 45, 30, 45, {}, Road(40, 60, 30), false, true, 0, false, eTurnBearRight},
      {"at -45 to the left", -45, -30, -45, Road(-40, 60, 30), {}, false, true, 0, false, eTurnBearLeft},
      {"below 45", -44, -30, -44, Road(-40, 60, 30), {}, false, true, 0, false, 0},
      {"at 90", -90, -30, -90, Road(-40, 60, 30), {}, false, true, 0, false, 0},
      {"no road on that side", -60, -30, -60, {}, Road(40, 60, 30), false, true, 0, false, 0},
      {"inside the complex already", -60, -30, -60, Road(-50, 60, 30), {}, true, false, 0, false, 0},
      {"the road far from the continuation", -60, -30, 40, Road(-60, 60, 30), {}, false, true, 0, false, 0},
      {"an inner link beside a divided road", -60, -30, -60, inner, {}, false, true, 0x4000, false, 0},
      {"an inner link beside a single road", -60, -30, -60, inner, {}, false, true, 0, false, eTurnBearLeft},
  };
  for (const Case& c : cases) {
    turnrules::TComplexInput in;
    in.nextAngle = c.nextAngle;
    in.a = c.a;
    in.continuationNear = c.continuationNear;
    in.left = c.left;
    in.right = c.right;
    in.previousComplex = c.previousComplex;
    in.currentComplexEntry = c.entry;
    in.currentFlags = c.currentFlags;
    const turnrules::TComplexDecision d = turnrules::ComplexDecision(in);
    EXPECT_EQ(c.closes, d.closes) << c.what;
    EXPECT_EQ(c.pending, d.pending) << c.what;
  }
}

// While the complex's kind is pending a fork inside it is a bear, and the
// route on to a lesser road is followed only where the next road goes on
// nearly straight.
TEST(ComplexRules, APendingComplexKindMakesForksBearsAndTheNextAngleLimitsTheLesserRoad) {
  turnrules::TStraightInput in;
  in.kind = eTurnNone;
  in.a = in.aFar = in.a60 = -15;
  in.aNear = -8;
  in.right = Road(20, 20, 30);
  in.otherRoads = in.relevantRoads = 1;
  in.driven = 100;
  // This is the baseline. It uses ASSERT because the check after it proves nothing unless the fork
  // exists before the flag is set.
  ASSERT_EQ(uint32(eTurnKeepLeft), turnrules::StraightOn(in).kind);
  in.complexPending = true;
  EXPECT_EQ(uint32(eTurnBearLeft), turnrules::StraightOn(in).kind);
  in.left = Road(-20, 20, 30);
  in.right = Road(60, 20, 70);
  in.a = in.aNear = in.aFar = in.a60 = 15;
  in.complexPending = false;
  ASSERT_EQ(uint32(eTurnKeepRight), turnrules::StraightOn(in).kind);
  in.complexPending = true;
  EXPECT_EQ(uint32(eTurnBearRight), turnrules::StraightOn(in).kind);

  turnrules::TStraightInput lesser;
  lesser.kind = eTurnNone;
  lesser.left = Road(-90, 90, 90, -2);
  lesser.right = Road(90, 90, 90, -2);
  lesser.otherRoads = lesser.relevantRoads = 2;
  lesser.lesserClass = true;
  struct Case {
    // The limit is 22.5 and applies to the size of the angle, so 22 and -22 pass and 22.5 does
    // not. The first row has no next angle, which must not be taken for a wide one.
    double nextAngle;
    bool lesserRoad;
  } cases[] = {{2147483647.0, true}, {22, true}, {-22, true}, {22.5, false}, {-60, false}};
  for (const Case& c : cases) {
    lesser.nextAngle = c.nextAngle;
    EXPECT_EQ(c.lesserRoad, turnrules::StraightOn(lesser).lesserRoad) << c.nextAngle;
  }
}

}  // namespace


// A turn split over two close junctions: the turn at the window's junction
// makes the link's own junction a bear or a sharp turn to that side.
TEST(ComplexRules, ATurnSplitOverTwoJunctionsIsABearOrASharpTurn) {
  turnrules::TStraightSide forbiddenRight = Road(60, 60, 40);
  forbiddenRight.forbidden = true;
  turnrules::TStraightSide innerLeft = Road(-60, 60, 40);
  innerLeft.flags = 0x1000;
  struct Case {
    const char* what;
    uint32 kind;
    double b, aFar;
    turnrules::TStraightSide left, right;
    // The limit is 40 and is exclusive: the same junction gives a bear at 39 and nothing at 40.
    int32 since;
    // Only a pending bear or follow lets the split go ahead in these rows. With eTurnNone or a
    // pending fork the answer is 0, although the angles and the roads would suit.
    uint32 pending;
    uint32 expected;
  } cases[] = {
      {"bear left", eTurnNone, -45, -10, Road(-30, 60, 40), {}, 10, eTurnBearLeft, eTurnBearLeft},
      {"bear left at 22.5 is nothing", eTurnNone, -22.5, -10, Road(-30, 60, 40), {}, 10, eTurnBearLeft, 0},
      {"bear left at 90 is nothing", eTurnNone, -90, -10, Road(-30, 60, 40), {}, 10, eTurnBearLeft, 0},
      {"the left road bends away too far", eTurnNone, -45, -10, Road(-30, 140, 40), {}, 10, eTurnBearLeft, 0},
      {"the left road across the turn", eTurnNone, -80, 10, Road(-60, 60, 40), {}, 10, eTurnFollow, 0},
      {"bear right", eTurnNone, 45, 10, {}, Road(30, 60, 40), 10, eTurnFollow, eTurnBearRight},
      {"the right road forbidden", eTurnNone, 45, 10, {}, forbiddenRight, 10, eTurnFollow, 0},
      {"sharp left past a right road", eTurnLeft, -120, -10, {}, Road(60, 60, 40), 10, eTurnBearLeft,
       eTurnSharpLeft},
      {"sharp left needs more than 112.5", eTurnLeft, -112.5, -10, {}, Road(60, 60, 40), 10, eTurnBearLeft, 0},
      {"sharp right past a left road", eTurnRight, 120, 10, Road(-60, 60, 40), {}, 10, eTurnBearRight,
       eTurnSharpRight},
      {"not past an inner link", eTurnRight, 120, 10, innerLeft, {}, 10, eTurnBearRight, 0},
      {"40 m on", eTurnNone, -45, -10, Road(-30, 60, 40), {}, 40, eTurnBearLeft, 0},
      {"39 m on", eTurnNone, -45, -10, Road(-30, 60, 40), {}, 39, eTurnBearLeft, eTurnBearLeft},
      {"nothing pending", eTurnNone, -45, -10, Road(-30, 60, 40), {}, 10, eTurnNone, 0},
      {"a pending fork", eTurnNone, -45, -10, Road(-30, 60, 40), {}, 10, eTurnKeepLeft, 0},
      {"a turn back at the link", eTurnBackLeft, -45, -10, Road(-30, 60, 40), {}, 10, eTurnBearLeft, 0},
  };
  for (const Case& c : cases) {
    turnrules::TSplitInput in;
    in.kind = c.kind;
    in.b = c.b;
    in.aFar = c.aFar;
    in.left = c.left;
    in.right = c.right;
    in.sinceSegmentStart = c.since;
    // The field takes a kind here, while the field of the same name in the straight-on input is
    // simply set to true.
    in.complexPending = c.pending;
    EXPECT_EQ(c.expected, turnrules::SplitManoeuvre(in)) << c.what;
  }
}

// Inside a complex intersection the link's own turn is reported there unless
// it is a wobble against the turn before, the junction before was a bare
// complex link, or both junctions say the same.
TEST(ComplexRules, TheOwnJunctionOfAComplexLinkAgainstTheTurnBefore) {
  struct Case {
    const char* what;
    double a;
    bool haveNear;
    double previousNear;
    bool previousComplex;
    // This matters only after a complex link. With 0 roads that link was no real junction and the
    // turn is not placed here; with 2 roads it is.
    int32 previousRoads;
    // When both kinds are the same the turn would be told twice, so the own junction stays silent.
    uint32 kind, own;
    bool placed;
  } cases[] = {
      {"a turn after a turn", 60, true, 50, false, 1, eTurnNone, eTurnRight, true},
      {"a wobble back below 5", -4, true, 40, false, 1, eTurnNone, eTurnBearLeft, false},
      {"a slight turn after a wobble", 40, true, -3, false, 1, eTurnNone, eTurnRight, false},
      {"opposite but both clear", -40, true, 30, false, 1, eTurnNone, eTurnLeft, true},
      {"no junction before", -4, false, 0, false, 1, eTurnNone, eTurnLeft, true},
      {"a bare complex link before", 60, true, 50, true, 0, eTurnNone, eTurnRight, false},
      {"a complex junction with roads before", 60, true, 50, true, 2, eTurnNone, eTurnRight, true},
      {"both junctions agree", 60, true, 50, false, 1, eTurnRight, eTurnRight, false},
  };
  for (const Case& c : cases) {
    turnrules::TComplexPassInput in;
    in.a = c.a;
    in.havePreviousNear = c.haveNear;
    in.previousNear = c.previousNear;
    in.previousComplex = c.previousComplex;
    in.previousRoads = c.previousRoads;
    in.kind = c.kind;
    in.ownKind = c.own;
    EXPECT_EQ(c.placed, turnrules::ComplexPassPlacesHere(in)) << c.what;
  }
}

// Both limits are exclusive. A single road is too short to split below 20 and closes above 40, so
// 20 and 40 themselves do neither. On a divided road the limits are 30 and 60, which leaves room
// for crossing both carriageways.
TEST(ComplexRules, DistanceLimitsOfAComplexIntersection) {
  struct Case {
    int32 distance;
    bool divided, closes, tooShort;
  } cases[] = {
      {0, false, false, true},   {19, false, false, true}, {20, false, false, false}, {40, false, false, false},
      {41, false, true, false},  {29, true, false, true},  {30, true, false, false},  {60, true, false, false},
      {61, true, true, false},
  };
  for (const Case& c : cases) {
    const turnrules::TComplexLimits l = turnrules::ComplexLimits(c.distance, c.divided);
    EXPECT_EQ(c.closes, l.closes) << c.distance << " " << c.divided;
    EXPECT_EQ(c.tooShort, l.tooShortToSplit) << c.distance << " " << c.divided;
  }
}
