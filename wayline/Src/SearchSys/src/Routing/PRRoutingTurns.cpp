#include <algorithm>
#include <cmath>

#include "SearchSys/inc/Routing/PathArrays.h"
#include "SearchSys/inc/Routing/TurnRules.h"

namespace turnrules {

double Normalise(double d) {
  if (d <= -180.0) return d + 360.0;
  if (d > 180.0) return d - 360.0;
  return d;
}

namespace {
bool ExactlyOne(bool a, bool b) { return a != b; }
bool OppositeSigns(double a, double b) { return (a < 0 && b > 0) || (a > 0 && b < 0); }
}  // namespace

TAngles ComputeAngles(const TAngleInput& in) {
  TAngles r;
  if (in.repeated) {
    r.a = r.aNear = r.aFar = r.a60 = in.leftHandTraffic ? -180.0 : 180.0;
    return r;
  }
  r.aNear = Normalise(in.hn - in.s);
  r.aFar = Normalise(in.hf - in.s);
  if (ExactlyOne(std::fabs(r.aNear) < 45, std::fabs(r.aFar) < 45)) {
    r.aFar = (r.aNear + r.aFar) / 2;
    r.slight = true;
    if (ExactlyOne(std::fabs(r.aNear) < 30, std::fabs(r.aFar) < 30)) r.slight = false;
  }
  r.a60 = in.complex || in.otherRoads >= 1 ? Normalise(in.hf - in.s60) : r.aFar;
  const bool keep = in.leavesRamp || in.leavesDivided || (in.otherRoads < 2 && (in.previousComplexInner || r.slight));
  if (!keep) {
    r.a60 = Normalise(in.hn - in.s60);
    if (OppositeSigns(r.a60, r.aFar)) r.a60 = r.aFar;
  }
  const double f = std::fabs(r.aFar), g = std::fabs(r.a60);
  const bool mean = ExactlyOne(g < 45, f < 45) || in.previousComplexEntry || (g > 22.5 && g < 30 && f >= 30);
  if (mean) {
    r.a = (r.aFar + r.a60) / 2;
    if (g > 45 && std::fabs(r.aNear) > 10 && std::fabs(r.a) < 45) r.a = r.a < 0 ? -45.0 : 45.0;
    r.startForSixty = true;
  } else {
    r.a = r.a60;
  }
  return r;
}

double ResolveNearReversal(double a, double d) {
  const bool same = (a > 0 && d > 0) || (a < 0 && d < 0);
  if (!same || !(std::fabs(d) - std::fabs(a) > 45 || (std::fabs(a) > 22.5 && std::fabs(d) > 45))) return a;
  const double turn = std::fabs(a) < 56 ? 56 : 90;
  return a > 0 ? turn : -turn;
}

uint32 BasicKind(const TBasicKindInput& in) {
  const double a = in.angle;
  uint32 kind;
  if (a >= 0)
    kind = a < 30 ? eTurnNone : a < 135 ? eTurnRight : eTurnSharpRight;
  else
    kind = a > -30 ? eTurnNone : a > -135 ? eTurnLeft : eTurnSharpLeft;
  if (std::fabs(a) <= 150 && (in.reportsSuppressed || in.rampAfterComplex)) {
    if (kind == eTurnSharpRight) kind = eTurnRight;
    if (kind == eTurnSharpLeft) kind = eTurnLeft;
  }
  return kind;
}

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

uint8 SideRoadMark(uint8 mark, const TSideRoadInput& in) {
  const double x = std::fabs(in.angleAtD);
  if (!in.usable || x >= 135) return mark;
  if (x > 30) mark = 2;
  if (x <= 45 && in.complexDistanceOk && !in.junctionComplex) mark |= 1;
  if ((mark & 2) && in.segmentBegun && !in.pendingTurnToSide) mark |= 4;
  return mark;
}

uint32 MergedKind(const TMergeInput& in) {
  if (in.distance >= 30 || in.kind == eTurnNone || in.previousKind == eTurnStart) return 0;
  auto left = [](uint32 k) { return k == eTurnLeft || k == eTurnSharpLeft; };
  auto right = [](uint32 k) { return k == eTurnRight || k == eTurnSharpRight; };
  uint32 merged = 0;
  if (left(in.previousKind) && right(in.kind)) {
    if (in.sideRoadRight) return 0;
    merged = eTurnLeftRight;
  } else if (right(in.previousKind) && left(in.kind)) {
    if (in.sideRoadLeft) return 0;
    merged = eTurnRightLeft;
  } else {
    return 0;
  }
  if (in.distance < 11 && in.previousComplexEntry &&
      (in.previousStraight == eTurnFollow || in.previousStraight == eTurnNone))
    merged = eTurnFollow;
  return merged;
}

TStraightResult StraightOn(const TStraightInput& in) {
  TStraightResult out;
  uint32 q = in.kind;
  const uint32 p = in.kind;
  const double theta = in.previousComplexInner ? 67.5 : 45.0;
  const double fa = std::fabs(in.a);
  double aFar = in.aFar;
  TStraightSide L = in.left, R = in.right;
  // A blocked side of a higher class, or on a slight turn, does not count.
  if (L.Blocked() && L.exists && (L.classDiff > 0 || fa < theta)) L = TStraightSide();
  if (R.Blocked() && R.exists && (R.classDiff > 0 || fa < theta)) R = TStraightSide();
  auto maxOf = [](const TStraightSide& s) { return std::max(s.farAngle, std::fabs(s.nearAngle)); };
  double maxL = maxOf(L), maxR = maxOf(R);
  const double gnL = L.farAngle - std::fabs(in.aNear), gnR = R.farAngle - std::fabs(in.aNear);
  if (p == eTurnNone && !in.previousComplex) {
    if (gnR < 40 && !L.exists && R.classDiff < 1) maxR = 44;
    if (L.classDiff < 1 && !R.exists && gnL < 40 && maxL >= 45) maxL = 44;
  }
  if (p != eTurnNone && !(std::fabs(L.nearAngle) >= 56.25 && std::fabs(R.nearAngle) >= 56.25) &&
      std::fabs(aFar) < 56.25 && std::fabs(in.aNear) < 56.25)
    aFar = in.aNear;
  const double gfL = L.farAngle - std::fabs(aFar), gfR = R.farAngle - std::fabs(aFar);
  const double faf = std::fabs(aFar), fan = std::fabs(in.aNear);
  bool fork = false, soften = true;
  [&] {
    if (in.otherRoads < 1 && !in.previousComplex && !in.repeated) {
      q = eTurnNone;
      return;
    }
    if (in.relevantRoads < 1 && !in.previousComplex && fan < 67.5) {
      q = eTurnNone;
      return;
    }
    if (in.previousRamp && in.currentRamp && L.Blocked() && R.Blocked()) {
      q = eTurnNone;
      return;
    }
    if (fa < 45) {
      // Forks.
      if ((faf < 22.5 || in.relevantRoads < 3) && std::fabs(L.nearAngle) < 45 && std::fabs(R.nearAngle) < 45 &&
          (maxL < 45 || maxR < 45) && L.nearAngle < in.aNear && in.aNear < R.nearAngle) {
        q = eTurnFollow;
        return;
      }
      const bool k = in.currentRamp || in.previousRamp || L.rawDiff < 0 || R.rawDiff < 0 || in.currentComplexInner ||
                     fan > 10;
      if (maxL < 45 || maxR < 45) {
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
        fork = q == eTurnKeepLeft || q == eTurnKeepRight;
        soften = !fork;
        return;
      }
    }
    // An obvious continuation needs no instruction.
    if (fa >= 67.5 || faf >= 67.5 || in.previousComplexInner) return;
    if (fa < 56.25 && gfR > 15 && gfL > 15 && R.divergence > 67.5 && L.divergence > 67.5 && R.classDiff > 0 &&
        L.classDiff > 0 && faf < 56.25) {
      q = eTurnNone;
      return;
    }
    const bool far4 = gfR > 45 && gfL > 45 && R.divergence > 67.5 && L.divergence > 67.5;
    if (faf >= 45 || fa >= 45 ? (far4 && fa < 30) : far4) {
      q = eTurnNone;
      return;
    }
    auto alternative = [&](double divLimit) {
      return (!L.Blocked() && (L.divergence <= divLimit || gfL <= 22.5)) ||
             (!R.Blocked() && (R.divergence <= divLimit || gfR <= 22.5));
    };
    bool alt = alternative(112.5);
    if (faf < 56.25 && fa < 56.25 && !in.previousDivided)
      alt = alternative(90) || (std::fabs(in.a60) >= theta && alt);
    if (!alt) q = eTurnNone;
  }();
  if (soften && fa < 45 && std::fabs(aFar) < 22.5) {
    if (q == eTurnLeft) q = eTurnBearLeft;
    if (q == eTurnRight) q = eTurnBearRight;
  }
  // Final checks: a straight road whose other roads leave well away.
  const double y = std::fabs(fa <= faf ? in.a : aFar);
  if (y < 10 && R.classDiff >= 0 && L.classDiff >= 0 && gfR > 30 && gfL > 30 && R.divergence > 30 &&
      L.divergence > 30)
    q = eTurnNone;
  if (y < 22.5 && R.classDiff >= 0 && L.classDiff >= 0 && gfR > 15 && gfL > 15 && R.divergence > 30 &&
      L.divergence > 30)
    q = eTurnNone;
  if (in.previousRoundabout && in.currentRoundabout) q = eTurnNone;
  // The route goes on to a lesser road.
  if (in.lesserClass && !in.previousComplex && !in.previousComplexEntry && !in.currentRamp &&
      !in.currentComplexInner && q == eTurnNone && (!L.exists || L.divergence < 112.5) &&
      (!R.exists || R.divergence < 112.5) && !(L.Blocked() && R.Blocked()) && faf < 22.5)
    out.lesserRoad = true;
  out.kind = q;
  return out;
}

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

}  // namespace turnrules
