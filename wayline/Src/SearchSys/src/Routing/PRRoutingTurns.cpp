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

}  // namespace turnrules
