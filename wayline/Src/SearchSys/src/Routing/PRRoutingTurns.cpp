/*
 * Decides which manoeuvre, if any, is announced where a route passes from one link to the next,
 * judging by angles, road classes and link flags. Angles are in degrees with right positive, left
 * negative and 0 straight on, while the farAngle of a side road is a plain magnitude. Each rule
 * takes a filled input struct or plain values and keeps nothing between calls, so the caller
 * carries results from one rule to the next. The largest rule, StraightOn, runs one evaluation
 * twice and shares the map answers between both runs. Lane data is reached through the
 * ILaneQuestion pointer of the input, which may be null.
 */
#include <algorithm>
#include <cmath>

#include "SearchSys/inc/Routing/PathArrays.h"
#include "SearchSys/inc/Routing/TurnRules.h"

namespace turnrules {

// Brings a difference of two headings into the range above -180 up to and including 180. It
// corrects by one full turn at most, so both headings must come from the same 360 degree range: 10
// - 350 = -340 becomes 20.
double Normalise(double d) {
  if (d <= -180.0) return d + 360.0;
  if (d > 180.0) return d - 360.0;
  return d;
}

namespace {
bool ExactlyOne(bool a, bool b) { return a != b; }
// Zero has no sign here, so a straight angle is not opposite to anything.
bool OppositeSigns(double a, double b) { return (a < 0 && b > 0) || (a > 0 && b < 0); }
}  // namespace

// Derives the near and far angle first, then a60, and last the deciding angle a from aFar and a60.
// The order matters, because aFar may be averaged before a60 and a are built on it.
TAngles ComputeAngles(const TAngleInput& in) {
  TAngles r;
  // A repeated link counts as a full reversal, signed by the side of traffic: -180 when driving on
  // the left, 180 on the right.
  if (in.repeated) {
    r.a = r.aNear = r.aFar = r.a60 = in.leftHandTraffic ? -180.0 : 180.0;
    return r;
  }
  r.aNear = Normalise(in.hn - in.s);
  r.aFar = Normalise(in.hf - in.s);
  // When 45 lies between the two angles, neither is trusted alone and aFar becomes their mean.
  // Near 40 and far 50 give 45 and stay slight; near 20 and far 60 give 40, and since 30 now lies
  // between 20 and 40, slight is taken back.
  if (ExactlyOne(std::fabs(r.aNear) < 45, std::fabs(r.aFar) < 45)) {
    r.aFar = (r.aNear + r.aFar) / 2;
    r.slight = true;
    if (ExactlyOne(std::fabs(r.aNear) < 30, std::fabs(r.aFar) < 30)) r.slight = false;
  }
  r.a60 = in.complex || in.otherRoads >= 1 ? Normalise(in.hf - in.s60) : r.aFar;
  // Unless one of these cases holds, a60 is measured anew with hn in place of hf. If that lands on
  // the other side of straight from aFar, aFar wins, so the two do not disagree about left and
  // right.
  const bool keep = in.leavesRamp || in.leavesDivided || (in.otherRoads < 2 && (in.previousComplexInner || r.slight));
  if (!keep) {
    r.a60 = Normalise(in.hn - in.s60);
    if (OppositeSigns(r.a60, r.aFar)) r.a60 = r.aFar;
  }
  const double f = std::fabs(r.aFar), g = std::fabs(r.a60);
  // The mean is taken when 45 lies between aFar and a60, after a complex entry, or when a60 is
  // just under 30 while aFar has reached it.
  const bool mean = ExactlyOne(g < 45, f < 45) || in.previousComplexEntry || (g > 22.5 && g < 30 && f >= 30);
  if (mean) {
    r.a = (r.aFar + r.a60) / 2;
    // Averaging must not turn a clear turn into a slight one: a60 of 50 and aFar of 20 give 35,
    // which is lifted to 45 if the near angle exceeds 10.
    if (g > 45 && std::fabs(r.aNear) > 10 && std::fabs(r.a) < 45) r.a = r.a < 0 ? -45.0 : 45.0;
    r.startForSixty = true;
  } else {
    r.a = r.a60;
  }
  return r;
}

// Enlarges a when d bends the same way and clearly counts as a turn. The result is 56 or 90 with
// the sign of a: a = 25 and d = 50 give 56, a = -60 and d = -50 give -90. If either is zero or the
// signs differ, a is returned unchanged.
double ResolveNearReversal(double a, double d) {
  const bool same = (a > 0 && d > 0) || (a < 0 && d < 0);
  if (!same || !(std::fabs(d) - std::fabs(a) > 45 || (std::fabs(a) > 22.5 && std::fabs(d) > 45))) return a;
  const double turn = std::fabs(a) < 56 ? 56 : 90;
  return a > 0 ? turn : -turn;
}

// The limits belong to the stronger kind on both sides: 30 and -30 are already turns, 135 and -135
// already sharp.
uint32 BasicKind(const TBasicKindInput& in) {
  const double a = in.angle;
  uint32 kind;
  if (a >= 0)
    kind = a < 30 ? eTurnNone : a < 135 ? eTurnRight : eTurnSharpRight;
  else
    kind = a > -30 ? eTurnNone : a > -135 ? eTurnLeft : eTurnSharpLeft;
  // Up to 150 a sharp turn is reported as a plain one in these two cases, so 140 becomes
  // eTurnRight.
  if (std::fabs(a) <= 150 && (in.reportsSuppressed || in.rampAfterComplex)) {
    if (kind == eTurnSharpRight) kind = eTurnRight;
    if (kind == eTurnSharpLeft) kind = eTurnLeft;
  }
  return kind;
}

// Gives an order for comparing kinds. After an inner complex link the plain turn moves from rank 1
// to 4, and follow, keep and bear each move down by one; the other ranks are fixed. Kinds without
// a rank get 1000, above all the others.
int32 KindRank(uint32 kind, bool previousComplexInner) {
  switch (kind) {
    case eTurnNone: return 0;
    case eTurnRight: case eTurnLeft: return previousComplexInner ? 4 : 1;
    case eTurnFollow: return previousComplexInner ? 1 : 2;
    case eTurnKeepLeft: case eTurnKeepRight: return previousComplexInner ? 2 : 3;
    case eTurnBearLeft: case eTurnBearRight: return previousComplexInner ? 3 : 4;
    case eTurnSharpRight: case eTurnSharpLeft: return 5;
    case eTurnBackRight: case eTurnBackLeft: return 6;
    case eTurnLeftRight: case eTurnRightLeft: return 7;
    default: return 1000;
  }
}

// Builds a bit mask. An angle of 40 with complexDistanceOk outside a junction complex gives 2,
// then 3, and with a segment begun and no pending turn to that side 7. An unusable road, or one at
// 135 or more, leaves the mark as it came.
uint8 SideRoadMark(uint8 mark, const TSideRoadInput& in) {
  const double x = std::fabs(in.angleAtD);
  if (!in.usable || x >= 135) return mark;
  // This assigns rather than adds, so bits from an earlier call are dropped. At 30 or less they
  // survive, and an old bit 2 can still lead to bit 4 below.
  if (x > 30) mark = 2;
  if (x <= 45 && in.complexDistanceOk && !in.junctionComplex) mark |= 1;
  if ((mark & 2) && in.segmentBegun && !in.pendingTurnToSide) mark |= 4;
  return mark;
}

// Returns the single kind that replaces two manoeuvres less than 30 apart, or 0 when they stay
// separate.
uint32 MergedKind(const TMergeInput& in) {
  if (in.distance >= 30 || in.kind == eTurnNone || in.previousKind == eTurnStart) return 0;
  auto left = [](uint32 k) { return k == eTurnLeft || k == eTurnSharpLeft; };
  auto right = [](uint32 k) { return k == eTurnRight || k == eTurnSharpRight; };
  uint32 merged = 0;
  if (left(in.previousKind) && right(in.kind)) {
    // A side road on the side of the second turn would make the combined instruction ambiguous, so
    // the pair is not merged.
    if (in.sideRoadRight) return 0;
    merged = eTurnLeftRight;
  } else if (right(in.previousKind) && left(in.kind)) {
    if (in.sideRoadLeft) return 0;
    merged = eTurnRightLeft;
  } else {
    // Two turns to the same side that together turn back: a turn back,
    // inside a complex entry (source 3) or across a divided road.
    if (!in.havePreviousNear || std::fabs(in.previousNear + in.aNear) < 167.5) return 0;
    const bool where = in.dataSource == 3 ? in.previousComplexEntry && !in.currentComplexEntry
                                          : !in.previousComplex && in.currentDivided && !in.junctionComplex;
    if (!where) return 0;
    // A turn back runs towards the side of oncoming traffic, so two rights count only when driving
    // on the left and two lefts only when driving on the right.
    if (right(in.previousKind) && right(in.kind) && in.rightSideClear && in.leftHandTraffic) return eTurnBackRight;
    if (left(in.previousKind) && left(in.kind) && in.leftSideClear && !in.leftHandTraffic) return eTurnBackLeft;
    return 0;
  }
  // Only the left-right and right-left pairs get here, since same-side turns have returned above.
  // At under 11 within a complex entry they are a mere shift of the road, so the driver just
  // follows it.
  if (in.distance < 11 && in.previousComplexEntry &&
      (in.previousStraight == eTurnFollow || in.previousStraight == eTurnNone))
    merged = eTurnFollow;
  return merged;
}

namespace {

// Start kind of the second evaluation. If no rule replaces it, the end of Evaluate turns it into
// eTurnFollow.
const uint32 kSecondStart = 23;

// What the two evaluations of one link asked of the map, asked once.
struct TAsked {
  // Both evaluations hold this by reference. The have flags are set even when lanes is null, so
  // the default answers or zero flags are then handed out, and users of the answers test ok first.
  ILaneQuestion* lanes = nullptr;
  bool haveAnswers = false, haveNext = false;
  TLaneAnswers answers;
  uint16 next = 0;
  const TLaneAnswers& Answers() {
    if (!haveAnswers && lanes) answers = lanes->Ask();
    haveAnswers = true;
    return answers;
  }
  uint16 NextFlags() {
    if (!haveNext && lanes) next = lanes->NextLinkFlags();
    haveNext = true;
    return next;
  }
};

// One evaluation of the straight-on rules with the kind starting at
// startKind; softening only when allowed (the second evaluation softens
// only when the first did not reach the fork refinements).
TStraightResult Evaluate(const TStraightInput& in, uint32 startKind, bool softenAllowed, bool& refined,
                         TAsked& asked) {
  // The kind q passes through stages: side roads are filtered, the lambda picks a kind, forks are
  // refined, and the final checks may overrule it. Later stages win, so moving a rule changes
  // which one has the last word.
  TStraightResult out;
  uint32 q = startKind;
  const uint32 p = in.kind;
  // After an inner complex link a bend must be larger before it counts as a turn.
  const double theta = in.previousComplexInner ? 67.5 : 45.0;
  const double fa = std::fabs(in.a);
  // A copy, because for slight turns it is replaced by the near angle further down; the margins
  // gfL and gfR are taken only after that.
  double aFar = in.aFar;
  TStraightSide L = in.left, R = in.right;
  // The best road away from the turn may not be entered but a second one
  // close to the route may.
  bool secondRoad = false;
  // The side away from the turn is looked at: right when aFar is negative, otherwise left. Links
  // that enter a divided road from an undivided one are left out.
  if (L.exists && R.exists && !(!(in.previousFlags & 0x4000) && (in.currentFlags & 0x4000)) && in.aFar != 0) {
    const TStraightSide& away = in.aFar < 0 ? R : L;
    secondRoad = away.forbidden && away.secondExists && away.secondAngle < 45 &&
                 away.secondAngle != std::fabs(away.nearAngle);
  }
  // A blocked side of a higher class, or on a slight turn, does not count.
  if (!in.continuationFlag && !secondRoad) {
    if (L.Blocked() && L.exists && (L.classDiff > 0 || fa < theta)) L = TStraightSide();
    if (R.Blocked() && R.exists && (R.classDiff > 0 || fa < theta)) R = TStraightSide();
  }
  auto maxOf = [secondRoad](const TStraightSide& s) {
    return secondRoad ? std::fabs(s.nearAngle) : std::max(s.farAngle, std::fabs(s.nearAngle));
  };
  double maxL = maxOf(L), maxR = maxOf(R);
  // The margins tell how much further a side road bends than the route: farAngle 80 beside a near
  // angle of -20 gives 60. A negative margin means that the side road is the straighter one.
  const double gnL = L.farAngle - std::fabs(in.aNear), gnR = R.farAngle - std::fabs(in.aNear);
  if (p == eTurnNone && !in.crossRoad && !in.previousComplex && !in.perpendicular) {
    // The value 44 puts a lone side road just inside the 45 limit of the fork rules. A road at 60
    // beside a route at 25 has a margin of 35, so it is still examined as a fork.
    if (gnR < 40 && !L.exists && R.classDiff < 1) maxR = 44;
    if (L.classDiff < 1 && !R.exists && gnL < 40 && maxL >= 45) maxL = 44;
  }
  if (p != eTurnNone && !(std::fabs(L.nearAngle) >= 56.25 && std::fabs(R.nearAngle) >= 56.25) &&
      std::fabs(aFar) < 56.25 && std::fabs(in.aNear) < 56.25)
    aFar = in.aNear;
  const double gfL = L.farAngle - std::fabs(aFar), gfR = R.farAngle - std::fabs(aFar);
  const double faf = std::fabs(aFar), fan = std::fabs(in.aNear);
  const uint16 cur = in.currentFlags, prev = in.previousFlags;
  const bool curMain = (cur & 0x0080) != 0, prevMain = (prev & 0x0080) != 0;
  const bool curDivided = (cur & 0x4000) != 0;
  // fork sends q to the refinements, soften lets a plain turn become a bear, real opens the final
  // checks for data source 2, and cross can still be raised or dropped by the rules below.
  bool fork = false, soften = true, real = false, cross = in.crossRoad;
  auto ask = [&]() -> const TLaneAnswers& { return asked.Answers(); };
  // The choice sits in a lambda so that a return ends only the choice; the fork refinements and
  // final checks after it still run.
  [&] {
    if (in.otherRoads < 1 && !in.previousComplex && !in.repeated && !in.nearReversal) {
      q = eTurnNone;
      return;
    }
    if (in.relevantRoads < 1 && !in.previousComplex && !in.nearReversal && fan < 67.5) {
      q = eTurnNone;
      return;
    }
    if (in.previousRamp && in.currentRamp && L.Blocked() && R.Blocked()) {
      q = eTurnNone;
      return;
    }
    if (fa < 45 && !in.forkMark &&
        (in.dataSource != 2 || in.previousComplexEntry || in.previousRamp || in.currentRamp || L.rawDiff < 1 ||
         R.rawDiff < 1 || in.otherRoads > 1)) {
      // Forks.
      if ((faf < 22.5 || in.relevantRoads < 3) && std::fabs(L.nearAngle) < 45 && std::fabs(R.nearAngle) < 45 &&
          (maxL < 45 || maxR < 45) && L.nearAngle < in.aNear && in.aNear < R.nearAngle) {
        // The route runs between two close roads, for example 0 between -20 and 25. Left or right
        // would not single it out, so the instruction is to follow the road.
        q = eTurnFollow;
        real = true;
        return;
      }
      if (maxL < 45 || maxR < 45) {
        // With k set, a keep instruction is given whichever side the route takes. Without it, only
        // keeping to the side away from the driving side is announced; otherwise q stays at its
        // start kind.
        bool k = in.currentRamp || in.previousRamp || L.rawDiff < 0 || R.rawDiff < 0 || in.currentComplexInner;
        if (!k) {
          k = fan > 10;
          // A straight fork between main carriageways: the lanes decide.
          if (!k && ((L.flags | R.flags) & 0x0080)) {
            // The lanes are asked only when the angles and ramps have not settled it, which avoids
            // a map query for most of the conditions above.
            const TLaneAnswers& la = ask();
            k = la.ok && !la.typedNeighbours;
          }
        }
        // The left road is out of fork range, so the route is compared with the right one alone;
        // the other branch mirrors this.
        if (maxL >= 45) {
          if (in.aNear <= R.nearAngle) {
            if (k || !in.leftHandTraffic) q = eTurnKeepLeft;
          } else if (k || in.leftHandTraffic) {
            q = eTurnKeepRight;
          }
        } else {
          if (in.aNear >= L.nearAngle) {
            if (k || in.leftHandTraffic) q = eTurnKeepRight;
          } else if (k || !in.leftHandTraffic) {
            q = eTurnKeepLeft;
          }
        }
        // Only a keep result counts as a fork. Softening is then switched off, since the
        // refinements decide between keep, bear and turn themselves.
        fork = q == eTurnKeepLeft || q == eTurnKeepRight;
        real = fork;
        soften = !fork;
        return;
      }
    }
    // An obvious continuation needs no instruction.
    if (fa >= 67.5 || faf >= 67.5 || in.previousComplexInner) return;
    bool u = false;
    // Both sides blocked.
    if (L.Blocked() && R.Blocked()) {
      if (!in.perpendicular) {
        if (fa < 45 || (gnL > 45 && gnR > 45)) q = eTurnNone;
      } else if (!(in.sinceLastSegment < 81 && !in.lastLink)) {
        // On a perpendicular crossing with both sides blocked the turn is kept, unless the last
        // segment was less than 81 ago and this is not the last link.
        return;
      }
    }
    // A cross road of the same class.
    const bool crossSameClass = (!R.Blocked() && R.classDiff == 0) || (!L.Blocked() && L.classDiff == 0);
    // Stands in for jumps between rule blocks. kStep3 is resolved into kStep3a or kStep5 at once,
    // and a kStep3a whose test fails carries on like kStep5.
    enum { kStep3, kStep3a, kStep5 } next = kStep5;
    if (fa >= 30 && fan >= 30 && !in.currentRamp && !in.previousRamp && !in.currentComplex && !in.previousComplex &&
        crossSameClass && (fan >= 45 || (in.previousRoadType >= 5 && in.currentRoadType >= 5))) {
      cross = true;
      u = false;
      next = kStep3;
    } else {
      u = !cross;
      if (fa >= theta || faf >= theta || cross) {
        next = kStep3;
      } else {
        u = true;
        next = L.classDiff >= 0 && R.classDiff >= 0 && (L.divergence > 45 || (L.flags & 0x1000)) ? kStep3a : kStep5;
      }
    }
    if (next == kStep3)
      next = (L.divergence <= 45 && !(L.flags & 0x1000)) || L.classDiff < 0 || R.classDiff < 0 || fa >= 30 ? kStep5
                                                                                                              : kStep3a;
    // Both side roads leave the route clearly, by divergence or as inner links (0x1000), and bend
    // over 25 further than it, so nothing need be said.
    if (next == kStep3a && gnL > 25 && (R.divergence > 45 || (R.flags & 0x1000)) && gnR > 25) {
      q = eTurnNone;
      return;
    }
    // Roads that bend well away from the route.
    if (fa < 56.25 && u && gfR > 15 && gfL > 15 && R.divergence > 67.5 && L.divergence > 67.5 && R.classDiff > 0 &&
        L.classDiff > 0 && faf < 56.25) {
      q = eTurnNone;
      return;
    }
    const bool away = gnR > 0 && gnL > 0 && R.divergence > 45 && L.divergence > 45 && R.classDiff > 1 &&
                      L.classDiff > 1;
    // At a crossing, a larger bend or data source 13, well separated side roads are not enough:
    // the route itself must also be under 30.
    if (in.dataSource == 13 || cross || fa >= theta + 1 || faf >= theta + 1) {
      if (away && fa < 30) {
        q = eTurnNone;
        return;
      }
    } else if (away) {
      q = eTurnNone;
      cross = false;
      return;
    }
    const bool far4 = gfR > 45 && gfL > 45 && R.divergence > 67.5 && L.divergence > 67.5;
    // The whole chain of || forms the condition of the ?: operator. So a bend of 45 or a crossing
    // demands fa under 30 as well, and other cases need far4 alone.
    if (faf >= 45 || fa >= 45 || cross ? (far4 && fa < 30) : far4) {
      q = eTurnNone;
      return;
    }
    // Tells whether an open side road could be mistaken for the route, because it diverges little
    // or bends at most 22.5 further.
    auto alternative = [&](double divLimit) {
      return (!L.Blocked() && (L.divergence <= divLimit || gfL <= 22.5)) ||
             (!R.Blocked() && (R.divergence <= divLimit || gfR <= 22.5));
    };
    bool alt = alternative(112.5);
    // For slight bends the divergence limit tightens to 90, unless a60 still shows a turn. A lone
    // open road diverging by 100 with a wide margin passes 112.5 but not 90, and the instruction
    // is dropped.
    if (faf < 56.25 && fa < 56.25 && !in.previousDivided && !cross)
      alt = alternative(90) || (std::fabs(in.a60) >= theta && alt);
    if (!alt) {
      q = eTurnNone;
      return;
    }
    if (!cross && R.classDiff > 0 && L.classDiff > 0 && !in.previousDivided && faf < 67.5 && L.divergence > 90 &&
        R.divergence > 90 && (gfL > 22.5 || L.Blocked()) && !(gfR <= 22.5 && !R.Blocked())) {
      q = eTurnNone;
      return;
    }
    if (fa < 56.25 && faf < 56.25 && in.previousDivided && curDivided) {
      if (!in.leftHandTraffic && gfL > 0 && L.classDiff > 0 && gfR > 22.5 && (L.flags & 0x3000)) q = eTurnNone;
      if (in.leftHandTraffic && gfR > 0 && R.classDiff > 0 && gfL > 22.5 && (R.flags & 0x3000)) q = eTurnNone;
    }
  }();
  // Reported to StraightOn, which lets the second evaluation soften only if this one found no
  // fork.
  refined = fork;
  if (fork) {
    // Fork refinements: a fork that is really a turn or a bear.
    const uint16 next = in.lastLink ? 0 : asked.NextFlags();
    // A zero for the next link's flags stands for the last link, so lastLink is tested separately
    // here. The mark also needs the segment to have begun no more than 20 ago.
    out.continuationMark = !in.lastLink && ContinuationCore(prev, cur, next) &&
                           !(in.currentRoadType == 0 && L.exists && R.exists && L.roadType != 0 && R.roadType != 0) &&
                           in.sinceSegmentStart <= 20;
    const bool skip = (in.a != in.aNear && in.previousComplex) || secondRoad;
    const bool nextDivided = (next & 0x4000) != 0;
    if (!skip && (in.driven > 60 || in.currentComplexEntry ||
                  ((curDivided || !nextDivided) && (curDivided || !in.previousDivided)))) {
      const bool allDivided = curDivided && in.previousDivided && nextDivided;
      // Keep left becomes a bear when the right road diverges enough or the near angle is large,
      // and a full turn if the basic kind was already left and the roads part by more than 45.
      if (q == eTurnKeepLeft &&
          ((fa > 22.5 && R.divergence > 30 && fan > 30) || fan > 45)) {
        q = eTurnBearLeft;
        if (p == eTurnLeft && (R.divergence > 45 || (R.flags & 0x1000))) q = eTurnLeft;
      }
      if (in.relevantRoads > 2 && q == eTurnKeepLeft && p == eTurnLeft) q = eTurnLeft;
      auto bearRight = [&] {
        if (q == eTurnKeepRight &&
            ((fa <= 22.5 && fan > 45) || (fa > 22.5 && ((L.divergence > 30 && fan > 30) || fan > 45)))) {
          q = eTurnBearRight;
          if (p == eTurnRight && (L.divergence > 45 || (L.flags & 0x1000))) q = eTurnRight;
        }
      };
      if (!in.currentRamp) bearRight();
      // On entering a ramp a basic turn is restored before bearRight runs. bearRight acts only on
      // a keep, so for ramps it has to come after this step, while other roads have had it before.
      if (in.currentRamp && !in.previousRamp) {
        if (q == eTurnKeepLeft && p == eTurnLeft) q = eTurnLeft;
        if (q == eTurnKeepRight && p == eTurnRight) q = eTurnRight;
      }
      if (in.currentRamp) bearRight();
      // More than two relevant roads, a lone large a60 or a fully divided setting raises the keep
      // to a turn. What remains a keep after this becomes a bear on the next test.
      if (q == eTurnKeepRight && p == eTurnRight &&
          (in.relevantRoads > 2 || (!R.exists && std::fabs(in.a60) > 45) || (allDivided && (L.flags & 0x4000))))
        q = eTurnRight;
      if (q == eTurnKeepRight && (p == eTurnRight || p == eTurnBearRight)) q = eTurnBearRight;
      if (q == eTurnKeepLeft && p == eTurnLeft &&
          (in.relevantRoads > 2 || (!L.exists && std::fabs(in.a60) > 45) || (allDivided && (R.flags & 0x4000))))
        q = eTurnLeft;
      if (q == eTurnKeepLeft && (p == eTurnLeft || p == eTurnBearLeft)) q = eTurnBearLeft;
    }
    // A pending complex manoeuvre calls for a bear in place of a keep, and it cancels the
    // continuation mark set above.
    if (!skip && in.complexPending) {
      if (q == eTurnKeepLeft) q = eTurnBearLeft;
      if (q == eTurnKeepRight) q = eTurnBearRight;
      out.continuationMark = false;
    }
  }
  // A turn whose far angle is under 22.5 is announced as a bear. Setting real here also lets data
  // source 2 through the group of final checks below.
  if (soften && softenAllowed && fa < 45 && std::fabs(aFar) < 22.5) {
    real = true;
    if (q == eTurnLeft) q = eTurnBearLeft;
    if (q == eTurnRight) q = eTurnBearRight;
  }
  // Final checks: a straight road whose other roads leave well away.
  const double y = std::fabs(fa <= faf || in.nearReversal ? in.a : aFar);
  // A main road beside the route of the same or a smaller class number competes with it, which
  // blocks many of the rules that would drop the instruction.
  const bool competing = curMain && prevMain && y < 22.5 &&
                         ((L.exists && (L.flags & 0x0080) && L.classDiff < 1) ||
                          (R.exists && (R.flags & 0x0080) && R.classDiff < 1));
  const bool noRamps = !in.currentRamp && !in.previousRamp;
  const TStraightSide& nearer = std::fabs(L.nearAngle) < std::fabs(R.nearAngle) ? L : R;
  auto lesserOrMinor = [&](const TStraightSide& s) {
    return !(s.flags & 0x0080) || s.classDiff > 2 || (s.classDiff > 0 && in.currentRoadType == 0);
  };
  auto both = [&](auto test) { return test(L) && test(R); };
  if (in.dataSource != 2 || real) {
    // These rules trade margin against class: beside roads of equal class the margin must exceed
    // 30, with a difference above 2 it need only be positive, and above 3 it is not asked for at
    // all.
    if (y < 10 && R.classDiff >= 0 && L.classDiff >= 0 && gfR > 30 && gfL > 30 && R.divergence > 30 &&
        L.divergence > 30 && !competing)
      q = eTurnNone;
    if (y < 10 && R.classDiff > 2 && L.classDiff > 2 && gfR > 0 && gfL > 0 && R.divergence > 0 && L.divergence > 0)
      q = eTurnNone;
    if (y < 10 && R.classDiff > 3 && L.classDiff > 3 && R.divergence > 0 && L.divergence > 0) q = eTurnNone;
    if (y < 22.5 && R.classDiff >= 0 && L.classDiff >= 0 && gfR > 15 && gfL > 15 && R.divergence > 30 &&
        L.divergence > 30 && !competing)
      q = eTurnNone;
    // A ramp close to the route beside a road that is none.
    const bool rampBeside = ((L.exists && (L.flags & 0x0040) && std::fabs(L.nearAngle) < 45) ||
                             (R.exists && (R.flags & 0x0040) && std::fabs(R.nearAngle) < 45));
    if (rampBeside && noRamps &&
        ((y < 9 && R.classDiff > 0 && L.classDiff > 0 && gfR > 0 && gfL > 0 && !competing) ||
         (y < 22.5 && R.classDiff > 0 && L.classDiff > 0 && gfR > 10 && gfL > 10 && !competing) ||
         (y < 22.5 && R.classDiff > 1 && L.classDiff > 1 && gfR > 0 && gfL > 0 && !competing) ||
         (in.dataSource == 3 && y < 9 && gfR > 5 && gfL > 5)))
      q = eTurnNone;
    // Only the road nearer to straight on is weighed here. Being no main road and over one class
    // number greater is enough to ignore it.
    if (y < 30 && !nearer.Blocked()) {
      const double gn = nearer.farAngle - std::fabs(in.aNear);
      if ((!(nearer.flags & 0x0080) && nearer.classDiff > 1) ||
          (std::fabs(nearer.nearAngle) >= 30 && nearer.classDiff >= 1 && nearer.divergence > 45 && gn > 0))
        q = eTurnNone;
    }
    if (fa < 45 && faf < 45 && (!curMain || !prevMain) && !nearer.Blocked() && nearer.classDiff > 2) q = eTurnNone;
    const bool noMainBeside = !(L.flags & 0x0080) && !(R.flags & 0x0080);
    if ((faf < std::fabs(R.nearAngle) || R.classDiff > 3) && (faf < std::fabs(L.nearAngle) || L.classDiff > 3) &&
        fa < 45 && noMainBeside && curMain && !in.currentRamp && (prevMain || in.previousComplexEntry) &&
        !in.previousRamp)
      q = eTurnNone;
    const bool dividedOn = (in.previousDivided || in.previousComplexEntry) && curDivided && noRamps;
    if (in.dataSource == 3) {
      if (fa < 45 && (faf < std::fabs(L.nearAngle) || L.classDiff > 1) &&
          (faf < std::fabs(R.nearAngle) || R.classDiff > 1) && R.classDiff > 0 && L.classDiff > 0 &&
          !(L.flags & 0x4000) && !(R.flags & 0x4000) && dividedOn)
        q = eTurnNone;
    } else if (fa < 45 && faf < std::fabs(L.nearAngle) && faf < std::fabs(R.nearAngle) && R.classDiff > 0 &&
               L.classDiff > 0 && noMainBeside && dividedOn) {
      q = eTurnNone;
    }
  }
  // Side roads that only lead off or on (one-way against or along).
  auto oneWayAway = [&](const TStraightSide& s) {
    // A road that is one-way by 0x0200 cannot be mistaken for the way on; one by 0x0100 must also
    // bend over 15 further and be of no smaller class number.
    return (s.flags & 0x0200) || ((s.flags & 0x0100) && (s.farAngle - std::fabs(aFar)) > 15 && s.classDiff >= 0);
  };
  if (faf < std::fabs(R.nearAngle) && faf < std::fabs(L.nearAngle) && fa < 45 && !cross &&
      !(cur & (0x0040 | 0x0100 | 0x0200)) && !in.previousRamp && both(oneWayAway))
    q = eTurnNone;
  // Ramps beside a main or divided road.
  if (fa < 45 && ((L.flags | R.flags) & 0x0040) && !in.previousRamp && both(lesserOrMinor) &&
      ((curMain && prevMain && !in.currentRamp) ||
       (in.previousDivided && curDivided && !in.currentRamp && L.classDiff >= 2 && R.classDiff >= 2))) {
    if (in.dataSource == 2 && real) {
      const TLaneAnswers& la = ask();
      // This tests q before the next line can reset it to eTurnNone, so swapping the two would
      // raise the continuation where an instruction was just dropped.
      if (la.ok && la.signOnRoute && !la.typedNeighbours && q == eTurnNone) out.continuation = true;
      if (!la.ok || !la.longStretch) q = eTurnNone;
    } else {
      q = eTurnNone;
    }
  }
  // Inner junction links beside a main road.
  const bool innerBeside = (L.exists && (L.flags & 0x3000) == 0x1000) || (R.exists && (R.flags & 0x3000) == 0x1000);
  if (fa < 45 && curMain && !in.currentRamp && prevMain && !in.previousRamp && innerBeside && both(lesserOrMinor))
    q = eTurnNone;
  if (L.Blocked() && R.Blocked() && in.previousRamp && (fa < 45 || (gnL > 45 && gnR > 45 && faf < 67.5)))
    q = eTurnNone;
  out.realOutcome = real;
  // The route goes on to a lesser road.
  out.competing = competing;
  const bool closedBeside = (L.exists && (L.flags & 0x0800)) || (R.exists && (R.flags & 0x0800));
  const bool innerOfClass = (L.exists && (L.flags & 0x1000) && L.classDiff > -3) ||
                            (R.exists && (R.flags & 0x1000) && R.classDiff > -3);
  const bool bothLower = L.classDiff < 0 && R.classDiff < 0;
  const bool classesOk =
      bothLower || !((L.exists && R.exists) || (R.classDiff > 0 && L.classDiff > 0));
  // Applies when no instruction is left or a main road competes, and the route passes to a lesser
  // road. A next angle of 2147483647.0 passes without being compared with 22.5.
  if (in.lesserClass && !in.previousComplex && !in.previousComplexEntry && !in.currentRamp && !closedBeside &&
      (q == eTurnNone || competing) && !innerOfClass && !in.currentComplexInner && !(curMain && prevMain) &&
      classesOk && (in.nextAngle == 2147483647.0 || std::fabs(in.nextAngle) < 22.5) &&
      (!L.exists || L.divergence < 112.5) && (!R.exists || R.divergence < 112.5)) {
    const bool bothBlocked = L.Blocked() && R.Blocked();
    bool turnKept = false;
    // The basic turn is kept if both sides are blocked or the far angle reaches 22.5; a flatter
    // route with an open side is reported as a lesser road instead.
    if (fa < 45 || q == eTurnNone) {
      if (p != eTurnNone && (bothBlocked || faf >= 22.5))
        turnKept = true;
      else if (!bothBlocked && faf < 22.5)
        out.lesserRoad = true;
    } else if (p != eTurnNone) {
      turnKept = true;
    }
    if (turnKept) {
      if (in.a >= 45)
        q = p;
      else
        out.lesserRoad = true;
    }
  }
  // Inside a roundabout, whatever the lesser road kept.
  if (in.previousRoundabout && in.currentRoundabout) q = eTurnNone;
  // Where a segment flag begins, a segment begins.
  if (q == kSecondStart) q = eTurnFollow;
  // This comes after the roundabout rule, so a segment flag that begins inside a roundabout still
  // yields eTurnFollow.
  if (q == eTurnNone && in.segmentFlagBegins) q = eTurnFollow;
  out.kind = q;
  return out;
}

}  // namespace

// Evaluates the input as given, then once more with a shifted angle, and returns the first result
// with the second run's kind in secondDecision. The shared TAsked keeps each lane query to one
// call.
TStraightResult StraightOn(const TStraightInput& in) {
  bool refined = false;
  TAsked asked;
  asked.lanes = in.lanes;
  TStraightResult out = Evaluate(in, in.kind, true, refined, asked);
  // The second evaluation: the route shifted just beyond the road on the
  // side of the turn, kept for the merge of close manoeuvres.
  TStraightInput second = in;
  double a2 = 0;
  // With a = 60 and a right road at 50 the shifted angle is 51; on the left, -60 and 50 give -51.
  // It stays 0 when there is no road on that side or the route does not reach its far angle.
  if (in.a >= 0 && in.right.exists && in.a >= in.right.farAngle) a2 = in.right.farAngle + 1;
  if (in.a < 0 && in.left.exists && in.a <= -in.left.farAngle) a2 = -1 - in.left.farAngle;
  second.a = a2;
  // The divergences must follow the shifted angle. With a2 = 51, a right road at 50 gets 1 and a
  // left road at 30 gets 81.
  if (second.left.exists) second.left.divergence = std::fabs(in.left.farAngle + a2);
  if (second.right.exists) second.right.divergence = std::fabs(a2 - in.right.farAngle);
  bool refinedAgain = false;
  out.secondDecision = Evaluate(second, kSecondStart, !refined, refinedAgain, asked).kind;
  return out;
}

// For a link that is no ramp, the first two tests together hold when the main bit 0x0080 is not
// the same on all three links. Otherwise it takes previous and current links that are both main
// and divided; the next link is then not looked at.
bool ContinuationCore(uint16 previousFlags, uint16 currentFlags, uint16 nextFlags) {
  const bool curRamp = (currentFlags & 0x0040) != 0;
  const bool curMain = (currentFlags & 0x0080) != 0, prevMain = (previousFlags & 0x0080) != 0;
  const bool nextMain = (nextFlags & 0x0080) != 0;
  if (!curRamp && !nextMain && (curMain || prevMain)) return true;
  if (!curRamp && nextMain && (!curMain || !prevMain)) return true;
  return curMain && prevMain && (currentFlags & 0x4000) && (previousFlags & 0x4000);
}

// An exit towards the middle of the road, left when driving on the right or right when driving on
// the left, falls back to the analysed kind.
uint32 ExitOnDrivingSide(uint32 exitKind, uint32 analysed, bool leftHandTraffic) {
  if ((exitKind == eTurnExitLeft && !leftHandTraffic) || (exitKind == eTurnExitRight && leftHandTraffic))
    return analysed;
  return exitKind;
}

// An exit is kept only if the analysis also saw a bear or keep to the same side; otherwise the
// analysis wins.
uint32 ExitAfterLaneFork(uint32 exitKind, uint32 analysed) {
  if (exitKind == eTurnExitLeft && analysed != eTurnBearLeft && analysed != eTurnKeepLeft) return analysed;
  if (exitKind == eTurnExitRight && analysed != eTurnBearRight && analysed != eTurnKeepRight) return analysed;
  return exitKind;
}

// Turns a manoeuvre under 45 into an exit in two steps: the road classes decide whether the rule
// applies, then the single main road beside the route decides the side. In all other cases the
// given kind comes back.
uint32 RoadClassExit(const TRoadClassExitInput& in) {
  if (in.kind == eTurnNone || std::fabs(in.aFar) >= 45) return in.kind;
  const uint16 pf = in.previousFlags, cf = in.currentFlags;
  const uint8 t = in.previousRoadType;
  bool applies;
  // Going from no ramp onto a ramp admits classes up to 2 if the main or divided road is left
  // behind; otherwise class 0 is needed.
  if (!(pf & 0x0040) && (cf & 0x0040)) {
    if ((pf & 0x0080) && !(cf & 0x0080))
      applies = t < 3;
    else
      applies = t == 0 || (t < 3 && (pf & 0x4000) && !(cf & 0x4000));
  } else {
    applies = t == 0;
  }
  if (!applies && in.dataSource == 3 && (pf & 0x4000))
    applies = t <= 3 && !(cf & 0x4000) && std::fabs(in.aNear) < 45;
  if (in.profileCode == 48 && t != 0) applies = false;
  if (!applies) return in.kind;
  auto mainRoad = [&](const TStraightSide& r) {
    return (r.flags & 0x4080) && !(r.flags & 0x0040) && (r.classDiff <= 0 || in.forkMark);
  };
  uint32 kind = in.kind;
  // The exit lies on the side where the route passes the other road: with a left road at -5 and a
  // far angle of 20 it is an exit to the right. If both sides have roads, the kind is left alone.
  if (!in.left.exists && in.right.exists && mainRoad(in.right))
    kind = in.aFar > in.right.nearAngle ? eTurnExitRight : eTurnExitLeft;
  else if (in.left.exists && !in.right.exists && mainRoad(in.left))
    kind = in.aFar < in.left.nearAngle ? eTurnExitLeft : eTurnExitRight;
  return ExitOnDrivingSide(kind, in.kind, in.leftHandTraffic);
}

// Only sets marks and does not clear them, so the caller can collect them over several roads in
// one struct.
void CrossRoadMarks(const TCrossRoadInput& in, const TCrossRoad& road, TCrossMarks& marks) {
  if (in.currentComplex) return;
  const double fa = std::fabs(in.a), fan = std::fabs(in.aNear), faf = std::fabs(in.aFar);
  // Measures how far the mean of the road's near angle and the route's far angle lies from 90: 100
  // and 70 give 85, so 5, which counts as crossing since it is under 22.5.
  const double m = std::fabs((std::fabs(road.nearAngle) + faf) / 2 - 90);
  const int32 k = fa <= 45 && faf <= 45 ? 1 : 3;
  if (m >= 22.5 || road.roadType == 0 || int32(road.roadType) > int32(in.previousRoadType) + k) return;
  // Two bends that nearly cancel out shortly after a report, such as 30 then -25, are a shift of
  // the road and not a crossing.
  if (in.sinceReported < 61 && in.havePreviousNear && std::fabs(in.previousNear + in.aNear) <= 22.5) return;
  const bool sharp = in.dataSource == 3 ? (fa > 45 && fan > 45) || fan > 67.5 : (fa > 30 && fan > 30) || fan > 45;
  if (sharp) {
    if (!road.forbidden) marks.cross = true;
    if (!((in.previousFlags & 0x4000) && !(in.currentFlags & 0x4000))) marks.perpendicular = true;
    return;
  }
  if (in.dataSource != 3 && !(in.previousFlags & (0x4000 | 0x0040)) && !in.previousComplex &&
      !in.previousRoundabout && fan > 22.5 && fa > 30 && fa < 45 && m < 10 && in.sinceReported > 80)
    marks.cross = true;
}

// A bear becomes a follow when both neighbours have a smaller class number and the route is
// straighter than either of them.
uint32 BetweenHigherRoads(uint32 kind, double a, const TStraightSide& left, const TStraightSide& right,
                          double smallestNear, bool bothComplex, bool windowOpened) {
  if ((kind != eTurnBearLeft && kind != eTurnBearRight) || bothComplex || !windowOpened) return kind;
  if (!left.exists || !right.exists || left.classDiff >= 0 || right.classDiff >= 0) return kind;
  const double fa = std::fabs(a);
  if (fa < smallestNear && fa < std::fabs(right.nearAngle) && fa < std::fabs(left.nearAngle)) return eTurnFollow;
  return kind;
}

// Requires an angle within 22.5 of a half turn, so above 157.5. On success a gets the sign of the
// returned kind, positive for right; when 0 is returned, a is untouched.
uint32 TurnBack(const TTurnBackInput& in, double& a) {
  if (180 - std::fabs(in.a) >= 22.5) return 0;
  if (in.previousComplex && (in.complexDistance < 40 || in.previousComplexInner) && in.havePreviousNear) {
    if (in.previousNear > 0 && in.leftHandTraffic) {
      a = std::fabs(in.a);
      return eTurnBackRight;
    }
    if (in.previousNear < 0 && !in.leftHandTraffic) {
      a = -std::fabs(in.a);
      return eTurnBackLeft;
    }
  }
  const uint16 c = in.currentFlags, p = in.previousFlags;
  if (in.dataSource == 3 && in.complexDistance == 0 && in.havePreviousNear && in.previousNear == 0 && (c & 0x4000) &&
      (p & 0x4000) && (c & 0x0300) && (p & 0x0300)) {
    a = in.leftHandTraffic ? std::fabs(in.a) : -std::fabs(in.a);
    return in.leftHandTraffic ? eTurnBackRight : eTurnBackLeft;
  }
  return 0;
}

// rawDiff is the side road's class number less the current one, and classDiff is that figure
// corrected for how the road would appear to a driver. A one-way road of type 3 beside a two-way
// type 1 route, with no other flags, gives 3 for both instead of 2.
void ClassDifference(const TClassInput& in, int32& rawDiff, int32& classDiff) {
  const uint16 r = in.roadFlags, c = in.currentFlags, p = in.previousFlags;
  rawDiff = int32(in.roadType) - int32(in.currentRoadType);
  classDiff = rawDiff;
  if ((c & 0x0040) && !(c & 0x0080) && in.currentRoadType == 0) classDiff -= 2;
  if ((r & 0x40c0) == 0x0040 && in.roadType != 0 && !(p & 0x0040) && !(c & 0x0040)) classDiff += 1;
  const uint16 oneWay = 0x0100 | 0x0200;
  if ((!(c & 0x4000) || !(p & 0x4000) || (r & 0x4000)) && (!(p & 0x0080) || (r & 0x0080) || !(c & 0x0080))) {
    if (!(r & oneWay) || ((p | c) & oneWay)) {
      if (in.conFlags & 0x08)
        classDiff += 2;
      else if ((r & 0x8000) && !(p & 0x8000) && (in.pedestrian || !(c & 0x8000)))
        classDiff += 1;
    }
    if ((r & oneWay) && !((p | c) & oneWay)) {
      // This correction goes into both results, unlike the others, which alter classDiff alone.
      classDiff += 1;
      rawDiff += 1;
    }
  } else {
    classDiff += 1;
  }
  if ((!(c & 0x4000) && (r & 0x4000) && (p & 0x4000)) || ((p & 0x0080) && (r & 0x0080) && !(c & 0x0080))) {
    classDiff -= 1;
  } else if (in.dataSource != 13 && !(r & oneWay) && !(p & oneWay) && (c & oneWay) &&
             ((p & 0x4000) || !(c & 0x4000))) {
    classDiff -= 1;
  }
}

// The mask demands a main road (0x0080) that is not an inner link (0x1000), leading nearly
// straight on and with a class number no greater than the previous link's.
bool ParallelRoad(const TCrossRoadInput& in, const TCrossRoad& road) {
  if (std::fabs(road.nearAngle) >= 22.5 || std::fabs(in.aNear) >= 45) return false;
  if ((road.flags & 0x1080) != 0x0080 || road.roadType > in.previousRoadType) return false;
  if (in.dataSource == 3 && (road.flags & 0x0040)) return false;
  return (in.previousFlags & 0x0080) && (in.currentFlags & 0x0080) && in.havePreviousNear &&
         std::fabs(in.previousNear) <= 45;
}

// True means that the rule applies, not that a mark was set. A mark is written only if the
// opposite side has no road, so with roads on both sides the caller's marks keep their values.
bool SideRule(const TSideRuleInput& in, uint8& rightMark, uint8& leftMark) {
  const uint16 cf = in.currentFlags, pf = in.previousFlags;
  if ((cf | pf) & 0x0040) return false;
  const bool main = (cf & 0x0080) && (pf & 0x0080);
  const bool divided = in.currentRoadType < 3 && in.previousRoadType < 3 && (cf & 0x4000) && (pf & 0x4000);
  if (!main && !divided) return false;
  const bool rampBeside = (in.left.exists && (in.left.flags & 0x4040) == 0x0040) ||
                          (in.right.exists && (in.right.flags & 0x4040) == 0x0040);
  if (!rampBeside && !(in.dataSource == 3 && !(in.right.flags & 0x4000))) return false;
  auto mark = [](const TStraightSide& s) -> uint8 {
    return !s.Blocked() && std::fabs(s.nearAngle) <= 45 ? 2 : 0;
  };
  if (!in.left.exists) rightMark = mark(in.right);
  if (!in.right.exists) leftMark = mark(in.left);
  return true;
}

// A bear is given only between 30 and 45 and only if the road on the other side is within 67.5:
// aNear 35 gives a bear right beside a left road at -50, but a follow beside one at -80.
uint32 LesserRoadKind(double aNear, double nearLeft, double nearRight) {
  if (aNear >= 0) {
    if (aNear < 30) return eTurnFollow;
    if (aNear < 45) return std::fabs(nearLeft) < 67.5 ? eTurnBearRight : eTurnFollow;
    return eTurnNone;
  }
  if (aNear > -30) return eTurnFollow;
  if (aNear > -45) return std::fabs(nearRight) < 67.5 ? eTurnBearLeft : eTurnFollow;
  return eTurnNone;
}

// Holds only without a road on the inside of the bend or roads on both sides. Where the route does
// not go on to a greater class number, it also takes a ramp beside it or an angle above 56.
bool NearReversalHolds(const TNearReversalInput& in) {
  if (!in.bendsOn || (in.left.exists && in.right.exists) || in.previousComplex) return false;
  if ((in.a > 0 && in.right.exists) || (in.a < 0 && in.left.exists)) return false;
  const bool ramps = ((in.left.exists && (in.left.flags & 0x0040)) || (in.right.exists && (in.right.flags & 0x0040)));
  if ((in.currentRoadType <= in.previousRoadType && !(in.previousFlags & 0x0080)) || (in.previousFlags & 0x0040))
    return ramps || std::fabs(in.a) > 56;
  return true;
}

TLaneForkResult LaneForks(const TLaneForkInput& in) {
  TLaneForkResult out;
  out.kind = in.kind;
  const TStraightSide& L = in.left;
  const TStraightSide& R = in.right;
  // The current link's main-carriageway mark: what the lanes say of a
  // signposted route over several lanes once they were asked.
  bool mainMark = (in.currentFlags & 0x0080) != 0;
  // With continuationFlag set the lane fork is taken as given. Without it the lanes must confirm a
  // signposted long stretch and a ramp must lie beside the route, or the input kind is returned.
  if (!in.continuationFlag) {
    if (in.kind != eTurnNone || !in.lanes) return out;
    const TLaneAnswers a = in.lanes->Ask();
    if (!a.ok || a.typedNeighbours || !a.longStretch || !a.signOnRoute) return out;
    mainMark = a.signMultiLane;
    auto rampBeside = [&](const TStraightSide& s) {
      return s.exists && (s.flags & 0x0040) && (s.rawDiff <= 1 || mainMark);
    };
    if (!rampBeside(L) && !rampBeside(R)) return out;
  }
  out.laneFork = true;
  const uint16 next = in.lastLink || !in.lanes ? 0 : in.lanes->NextLinkFlags();
  out.continuationMark = !in.lastLink && ContinuationCore(in.previousFlags, in.currentFlags, next);
  // On class 0 roads that are no ramps, distance alone decides the mark and replaces the flag
  // comparison: over 200 driven and a previous link longer than 200.
  if (in.currentRoadType == 0 && !(in.currentFlags & 0x0040))
    out.continuationMark = in.driven > 200 && in.previousLength > 200;
  if (in.kind != eTurnNone && !in.nearReversal) return out;
  uint32 q = in.kind;
  // The route between two lanes' roads: follow the road.
  if (!L.Blocked() && !R.Blocked() && std::fabs(L.nearAngle) < 45 && std::fabs(R.nearAngle) < 45 &&
      L.nearAngle < in.aNear && in.aNear < R.nearAngle) {
    out.kind = eTurnFollow;
    return out;
  }
  // The right road is tested last and overrides the left: with a left road at -30, the route at 10
  // and a right road at 50, keep right is replaced by keep left.
  if (!L.Blocked() && std::fabs(L.nearAngle) < 67.5) q = in.aNear < L.nearAngle ? eTurnKeepLeft : eTurnKeepRight;
  if (!R.Blocked() && std::fabs(R.nearAngle) < 67.5) q = in.aNear > R.nearAngle ? eTurnKeepRight : eTurnKeepLeft;
  auto byAngle = [&] {
    if (q != eTurnNone) return;
    q = in.angleOnly;
    if (std::fabs(in.aFar) < 45) {
      if (in.aFar > -30 && in.aFar < 30)
        q = eTurnNone;
      else
        q = in.aFar > 0 ? eTurnBearRight : eTurnBearLeft;
    }
  };
  byAngle();
  const bool plain = !(in.currentFlags & 0x0040) && !in.forkMark && in.before == eTurnNone && mainMark;
  if (plain) {
    if (q == eTurnKeepRight && in.leftHandTraffic && !R.exists && L.exists && in.currentRoadType < L.roadType)
      q = eTurnFollow;
    if (q == eTurnKeepLeft && !in.leftHandTraffic && !L.exists && R.exists && R.roadType > in.currentRoadType)
      q = eTurnFollow;
  }
  // From here on a lane fork gets an instruction in every case, at least to follow the road.
  if (q == eTurnNone) q = eTurnFollow;
  out.kind = q;
  return out;
}

// Either closes the complex, because the next angle matches a road here, or leaves a pending
// manoeuvre for it; the two exclude each other.
TComplexDecision ComplexDecision(const TComplexInput& in) {
  TComplexDecision out;
  const double n = in.nextAngle;
  if (n == 2147483647.0) return out;
  const double fn = std::fabs(n);
  if (fn > 67.5 && fn < 90) {
    const bool rightSide = n > 0;
    const TStraightSide& side = rightSide ? in.right : in.left;
    const bool sideAllowed =
        side.exists && (!rightSide || (in.previousComplex && in.currentComplexEntry && !side.forbidden));
    // The next bend must point along the side road to within 30: a next angle of 80 and a road at
    // 60 differ by 20 and close it. The right side carries extra conditions that the left does
    // not.
    if (sideAllowed && std::fabs(fn - side.farAngle) < 30) {
      out.closes = true;
      return out;
    }
  }
  if (in.previousComplex || fn >= 90) return out;
  auto usable = [&](const TStraightSide& s) {
    return !s.Blocked() && std::fabs(s.nearAngle - in.continuationNear) <= 90 &&
           (s.farAngle < 135 || std::fabs(s.nearAngle) < 112.5) &&
           (!(in.currentFlags & 0x4000) || !(s.flags & 0x3000));
  };
  const bool straight = std::fabs(in.a) < 22.5;
  // Angles of 90 and more have returned above, so a pending manoeuvre arises from 45 up to just
  // under 90. A route that is straight here is told to follow, others to bear.
  if (n > -135 && n <= -45 && usable(in.left)) out.pending = straight ? eTurnFollow : eTurnBearLeft;
  if (n >= 45 && n < 135 && usable(in.right)) out.pending = straight ? eTurnFollow : eTurnBearRight;
  return out;
}

// Returns 0 for no split. The sign and size of b let at most one of the four tests succeed, since
// 22.5 to 90 and above 112.5 do not overlap. With b = -60, an open left road at -50 and aFar 0,
// the sum is 110 and the result 26.
uint32 SplitManoeuvre(const TSplitInput& in) {
  if (in.sinceSegmentStart >= 40) return 0;
  switch (in.complexPending) {
    case 20: case 1000: case 32: case 33: case 48: case 49: return 0;
    default: break;
  }
  if (in.kind == 32 || in.kind == 33) return 0;
  const double b = in.b, fb = std::fabs(b);
  const TStraightSide& l = in.left;
  const TStraightSide& r = in.right;
  uint32 kind = 0;
  if (b < 0 && !l.Blocked() && l.farAngle < 135 && std::fabs(b + l.nearAngle - in.aFar) < 135 && fb > 22.5 &&
      fb < 90)
    kind = 26;
  if (!(r.flags & 0x1000) && b < 0 && !r.Blocked() && r.divergence < 90 && r.farAngle > 56.25 && fb > 112.5)
    kind = 29;
  if (b > 0 && !r.Blocked() && r.farAngle < 135 && std::fabs(b + r.nearAngle - in.aFar) < 135 && fb > 22.5 &&
      fb < 90)
    kind = 27;
  if (!(l.flags & 0x1000) && b > 0 && !l.Blocked() && l.divergence < 90 && l.farAngle > 56.25 && fb > 112.5)
    kind = 28;
  return kind;
}

// Two bends in opposite directions, one of them under 5, such as 3 after -40, place nothing here.
// An angle of exactly 0 has no direction and skips this test.
bool ComplexPassPlacesHere(const TComplexPassInput& in) {
  if (in.havePreviousNear && ((in.a < 0) != (in.previousNear < 0)) && in.a != 0 && in.previousNear != 0 &&
      (std::fabs(in.a) < 5 || std::fabs(in.previousNear) < 5))
    return false;
  if (in.previousComplex && in.previousRoads == 0) return false;
  if (in.kind == in.ownKind) return false;
  return true;
}

// Both limits are exclusive, so between them neither flag is set: 20 to 40 on an undivided road,
// 30 to 60 on a divided one.
TComplexLimits ComplexLimits(int32 distance, bool divided) {
  TComplexLimits out;
  out.closes = distance > (divided ? 60 : 40);
  out.tooShortToSplit = distance < (divided ? 30 : 20);
  return out;
}

}  // namespace turnrules

