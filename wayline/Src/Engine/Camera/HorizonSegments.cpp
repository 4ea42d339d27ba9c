// Horizon segments of a tilted view: lines across the ground footprint at
// chosen distances from its near edge, rebuilt by every view update and
// asked by every tile, label and object candidate of a frame.
#include <cmath>
#include <cstring>

#include "Engine/Camera/MapController.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {
int32 RoundHalfAway(double v) { return int32(v > 0 ? v + 0.5 : v - 0.5); }

// The point of segment a-b nearest p (clamped to the segment).
vec2d Nearest(const vec2d& a, const vec2d& b, const vec2d& p) {
  vec2d out;
  tq7PGeometry2D::ProjectPointOnSegment(out, a, b, p);
  return out;
}

// A segment nobody built: every test treats it as "not beyond".
const CMapController::TTileDisplayController::TSegment& UnsetSegment() {
  // One shared object serves all failed lookups, so GetSegment can return a reference in every
  // case.
  static const CMapController::TTileDisplayController::TSegment s;
  return s;
}
}  // namespace

using TTDC = CMapController::TTileDisplayController;

TTDC::TSegment::TSegment() {
  // The marker in all six points tells a segment that was not built from one at position 0.
  for (vec2i& p : S) p = vec2i(CMapController::kUnset, CMapController::kUnset);
}

TTDC::TTileDisplayController(CMapController* owner) : m_pController(owner) {}

TTDC::~TTileDisplayController() { TQ7Free(m_tSegments); }

// Doubles the array while it is below 48,000 bytes and then adds 1,000 entries at a time; single
// appends give capacities of 1, 2 and 4. On failure the old array and its capacity stay in use.
bool TTDC::Reserve(uint32 count) {
  if (m_iCount + count <= m_iCapacity) return true;
  const uint32 bytes = m_iCount * uint32(sizeof(TSegment));
  const uint32 extra = bytes < 48000 ? m_iCount : 1000;
  const uint32 capacity = m_iCount + (count > extra ? count : extra);
  void* p = TQ7Realloc(m_tSegments, capacity * uint32(sizeof(TSegment)));
  if (!p) {
    m_bAllocFailed = true;
    return false;
  }
  m_tSegments = static_cast<TSegment*>(p);
  m_iCapacity = capacity;
  return true;
}

bool TTDC::Append(const TSegment& s) {
  if (!Reserve(1)) return false;
  // The slot is raw memory from TQ7Realloc that no constructor has run on, so the bytes are copied
  // instead of assigned.
  std::memcpy(static_cast<void*>(&m_tSegments[m_iCount++]), &s, sizeof s);
  return true;
}

// Turns the footprint depth D, the height h over the ground and the tilt t in degrees into
// distances from the near edge. With D 10000, h 1000, t 45 and a visible horizon: near 7000, 2000
// and 4000; type 4 is 6250, cut from 8000 by B; types 6 and 8 are 8000, and type 2 is 3000. Types
// 3, 5 and 7 lie at 95 percent of types 4, 6 and 8.
TTDC::TDistances TTDC::Distances(double D, double h, double t, bool horizonVisible) {
  TDistances out;
  double a = 0.7, b = 0.2, c = 0.4;
  if (t >= 60) a = b = c = 1;
  else if (h < 200) a = 0.6, b = 0.01, c = 0.2;
  out.near[0] = int32(D * a);
  out.near[1] = int32(D * b);
  out.near[2] = int32(D * c);
  const double e = horizonVisible ? ((h < 200 && t < 30) ? 0.5 : 0.8) : 1.0;
  const double g = horizonVisible ? 0.8 : 1.0;
  int32 A = RoundHalfAway(D * e);
  // The slope meets the constant at 30 degrees, 1 - 30 * 0.025 = 0.25, and reaches 1 at 60, so the
  // line does not jump while the view tilts.
  const double k = t < 30 ? 0.25 : 1 + (t - 60) * 0.025;
  // Low cameras push the line outwards: at a height of 200 the factor is 1 + 300 / 300 = 2.
  const double w = h < 500 ? 1 + (500 - h) / 300 : 1;
  const int32 B = int32(k * D * w);
  if (B < A) A = B;
  out.type3 = int32(0.95 * A);
  out.type4 = A;
  int32 C = RoundHalfAway(D * g);
  if (C > int32(2.0 * B)) C = int32(2.0 * B);
  out.type5 = int32(0.95 * C);
  out.type6 = C;
  out.type2 = int32(D * (h < 100 ? 0.1 : h < 150 ? 0.2 : 0.3));
  const double r = D != 0 ? 1.4 * h / D : 0;
  const double tc = t < 50 ? 50 : (t > 60 ? 60 : t);
  // Between 50 and 60 degrees this blends from 1.4 times the height to the full depth; at 55 with
  // r 0.14 it gives 0.57 * D.
  double E = std::trunc(D * (r + (1 - r) * (tc - 50) / 10));
  if (E < 8000) E = 8000;
  // The cap must follow the minimum of 8000, otherwise a footprint shallower than that would get a
  // line behind its far edge.
  if (E > D) E = std::trunc(D);
  out.type7 = int32(0.95 * E);
  out.type8 = int32(E);
  return out;
}

// Moves the near corners c[0] and c[3] by d along the view direction and projects them onto the
// side edges. The six points form three lines: S[2]-S[3] across the view, S[0]-S[1] and S[4]-S[5]
// from its ends to the sides. The frame has scaled longitudes, so x is scaled back at the end.
void TTDC::Build(TSegment& out, const TFrame& f, double d, bool force) const {
  out = TSegment();
  const C3DCamera& cam = m_pController->GetCamera();
  // From 60 degrees on the segment stays unset, and the tests then report nothing as beyond.
  if (!force && cam.GetTiltAngle() >= 60) return;
  const vec2d q0(std::round(f.c[0].x + f.dir.x * d), std::round(f.c[0].y + f.dir.y * d));
  const vec2d q3(std::round(f.c[3].x + f.dir.x * d), std::round(f.c[3].y + f.dir.y * d));
  const vec2d r3 = Nearest(f.c[3], f.c[2], q3), r0 = Nearest(f.c[0], f.c[1], q0);
  const vec2d pts[6] = {q3, r3, q0, q3, r0, q0};
  const double inv = cam.GetInverseLongitudeScale();
  for (int32 i = 0; i < 6; ++i) out.S[i] = vec2i(RoundHalfAway(pts[i].x * inv), RoundHalfAway(pts[i].y));
}

void TTDC::Update() {
  m_iCount = 0;
  CMapController& mc = *m_pController;
  const C3DCamera& cam = mc.GetCamera();
  const int32 depth = mc.GetBaseMapDepth();
  int32 l0 = 0, q = 0;
  mc.GetQTLevelRange(l0, q);
  const CMapController::TBaseMap* base = mc.BaseMap();
  if (!base || q <= 1 || cam.IsFlatMode() || base->noHorizonSegments) return;
  const bool terrain = mc.IsTerrainEnabled();
  if (q > depth) {
    TQ7_ASSERT_TEXT(false, "uiLevel <= m_uiQTreeDepth");
    q = depth;
  }
  const double lon = cam.GetLongitudeScale();
  const CMapController::TViewFootprint& fp = mc.GetFootprint();
  TFrame f;
  for (int32 i = 0; i < 4; ++i) f.c[i] = vec2d(fp.pts[i].x * lon, fp.pts[i].y);
  // Corners 0 and 3 are the near edge, 1 and 2 the far one. D runs between the middles of the two;
  // with no depth the direction is zero, which avoids a division by 0.
  auto frameFrom = [](TFrame& fr) {
    fr.m03 = vec2d(std::trunc((fr.c[0].x + fr.c[3].x) / 2), std::trunc((fr.c[0].y + fr.c[3].y) / 2));
    const vec2d m12(std::trunc((fr.c[1].x + fr.c[2].x) / 2), std::trunc((fr.c[1].y + fr.c[2].y) / 2));
    const double dx = m12.x - fr.m03.x, dy = m12.y - fr.m03.y;
    fr.D = std::sqrt(dx * dx + dy * dy);
    fr.dir = fr.D != 0 ? vec2d(dx / fr.D, dy / fr.D) : vec2d(0, 0);
  };
  frameFrom(f);
  const double D = f.D;
  const double t = cam.GetTiltAngle(), h = cam.GetHeightAboveGround();
  const int32 n = terrain ? (h < 650 ? 3 : 1) : (h < 1300 ? 2 : 1);
  const TDistances dist = Distances(D, h, t, mc.IsHorizonVisible());
  for (int32 i = 0; i < 3; ++i) Build(m_aNear[i], f, dist.near[i], false);
  Build(m_tType3, f, dist.type3, false);
  Build(m_tType4, f, dist.type4, false);
  Build(m_tType5, f, dist.type5, false);
  Build(m_tType6, f, dist.type6, false);
  Build(m_tType2, f, dist.type2, false);
  Build(m_tType7, f, dist.type7, false);
  Build(m_tType8, f, dist.type8, false);

  // Variable segments at growing tile sizes; with terrain, on the footprint
  // at the ground height under the camera.
  TFrame vf = f;
  if (terrain) {
    // The ground height is used in steps of 5, so small changes do not shift the lines. An
    // altitude of 1000 and a height of 803 give 800 - 1000 = -200, the plane 200 above zero.
    const double ground = 5 * std::floor(h / 5) - cam.GetAltitude();
    planed pl;
    pl.n = vec3d(0, 1, 0);
    pl.d = ground;
    vec2i hits[CViewFrustum::kMaxCrossings];
    int32 count = 0;
    cam.GetFrustum()->GetGroundFootprintS(pl, count, hits);
    if (count != 4) {
      TQ7_ASSERT_TEXT(false, "nPtsInt == 4");
    } else {
      for (int32 i = 0; i < 4; ++i) vf.c[i] = vec2d((hits[i].x / 32.0) * lon, hits[i].y / 32.0);
      frameFrom(vf);
      vf.D = D;
    }
  }
  // The first line lies n tiles from the near edge. The following ones add the tile size of the
  // next lower level, up to three lines and none at or behind the far edge.
  double s = double(n) * base->TileSize(q);
  if (s >= D) return;
  for (int32 round = 0; round < 3; ++round) {
    --q;
    TSegment seg;
    Build(seg, vf, s, false);
    Append(seg);
    // Stops before a tile size would be asked for at level 0.
    if (q <= 0) break;
    s += base->TileSize(q);
    if (s >= D) break;
  }
}

const TTDC::TSegment* TTDC::Fixed(THorizonType eType) const {
  switch (int32(eType)) {
    case 2: return &m_tType2;
    case 3: return &m_tType3;
    case 4: return &m_tType4;
    case 5: return &m_tType5;
    case 6: return &m_tType6;
    case 7: return &m_tType7;
    case 8: return &m_tType8;
    default: return nullptr;
  }
}

// Variable segments count from 1, near ones from 0. A reference to a variable segment holds only
// until the next Update, which refills and may move the array.
const TTDC::TSegment& TTDC::GetSegment(THorizonType eType, int32 iIndex) const {
  // Indexes outside the built segments give the unset segment.
  if (eType == eHorizonVariable)
    return iIndex >= 1 && uint32(iIndex) <= m_iCount ? m_tSegments[iIndex - 1] : UnsetSegment();
  if (eType == eHorizonNear) return iIndex >= 0 && iIndex < 3 ? m_aNear[iIndex] : UnsetSegment();
  if (const TSegment* s = Fixed(eType)) return *s;
  TQ7_LOG(5, "Wrong horizon type ( %d )", int(eType));
  return UnsetSegment();
}

// Supplies the line directions from which ComputeCornerIndex picks the corners that IsRectBeyond
// uses.
const TTDC::TSegment* TTDC::FirstSegment() const {
  const TSegment& s = m_iCount > 0 ? m_tSegments[0] : m_aNear[0];
  return s.IsUnset() ? nullptr : &s;
}

bool TTDC::IsPointBeyond(const vec2i& p, THorizonType eType) const {
  // Variable segments need an index, which a point test does not have.
  if (eType == eHorizonVariable) return false;
  const TSegment& s = GetSegment(eType, 0);
  if (s.IsUnset()) return false;
  static const int32 kLines[3][2] = {{3, 2}, {1, 0}, {5, 4}};
  for (const auto& l : kLines) {
    // The points are read in reverse order of how Build stored them, so side 1 is the far side. A
    // line without length has no side and is skipped.
    const vec2i &a = s.S[l[0]], &b = s.S[l[1]];
    if (a != b && tq7PGeometry2D::GetSide(a, b, p) == 1) return true;
  }
  return false;
}

// Tests one corner per line instead of four. The corner index must come from the same view update
// as the segments. With bCrossOnly just the line across the view counts, and the loop ends in its
// first round.
bool TTDC::IsRectBeyond(int32 iIndex, const recti& r, THorizonType eType, bool bCrossOnly) const {
  if (eType == eHorizonVariable && (iIndex < 1 || uint32(iIndex) > m_iCount)) return false;
  const TSegment& s = GetSegment(eType, iIndex);
  if (s.IsUnset()) return false;
  const int32* corner = m_pController->GetCornerIndex();
  const int32 rv[4] = {r.left, r.top, r.right, r.bottom};
  static const int32 kLines[3][2] = {{3, 2}, {1, 0}, {5, 4}};
  for (int32 i = 0; i < 3; ++i) {
    const vec2i &a = s.S[kLines[i][0]], &b = s.S[kLines[i][1]];
    if (a == b) {
      if (bCrossOnly) return false;
      continue;
    }
    const int32 k = corner[4 + i];
    // The low half of k picks x and the high half y from left, top, right, bottom: 0x30000 is the
    // left bottom corner, 0x10002 the right top one.
    if (tq7PGeometry2D::GetSide(a, b, vec2i(rv[k & 0xFFFF], rv[k >> 16])) == 1) return true;
    if (bCrossOnly) return false;
  }
  return false;
}
