/*
 * Keeps the state of the map view and answers what is visible. UpdateView drives the per-frame
 * work: it steps a running animation, updates the camera, intersects its frustum with the ground
 * and derives from that footprint the display level, the horizon segments, the corner indexes and
 * the wrap state. The visibility tests read these results, so they are valid for the last update
 * or the last SetView. Camera positions and the points ending in S are in 1/32 map units, the
 * others in whole map units. The zoom table falls with its index: a higher level is closer to the
 * ground.
 */
#include "Engine/Camera/MapController.h"

#include "Engine/Camera/ZoomAltitudes.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Imaging/Plane.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/Timers.h"

namespace {
const double kPi = 3.14159265358979323846;
const double kDegToRad = kPi / 180;

int32 RoundHalfAway(double v) { return int32(v > 0 ? v + 0.5 : v - 0.5); }
// Rounds 1/32 units to the nearest map unit with halves going up: 48 gives 2, -48 gives -1. The
// 64-bit sum keeps values near the int32 limit from overflowing.
int32 ToMap(int32 v) { return int32((int64(v) + 16) >> 5); }

recti BoundsOf(const vec2i* p, int32 n) {
  recti r;
  r.SetFromPoints(p, uint32(n));
  return r;
}

bool Overlaps(const recti& a, const recti& b) {
  // Rectangles that merely touch count as overlapping.
  return a.right >= b.left && b.right >= a.left && a.bottom >= b.top && b.bottom >= a.top;
}

// The display-level heights: 0, 80, 200, 550, 1,250, 2,500, 3,500, then doubling.
float DisplayLevelHeight(int32 i) {
  static const float kFirst[7] = {0, 80, 200, 550, 1250, 2500, 3500};
  if (i < 7) return kFirst[i];
  float v = 3500;
  // Index 7 gives 7,000 and index 8 gives 14,000.
  for (int32 k = 7; k <= i; ++k) v *= 2;
  return v;
}

// The pieces meet at their borders (100 at 1,000, 200 at 3,000, 340 at 10,000), so the margin has
// no jumps.
float HysteresisMargin(float h) {
  if (h < 1000) return h / 10;
  if (h < 3000) return (h - 1000) / 20 + 100;
  if (h < 10000) return (h - 3000) / 50 + 200;
  return 340;
}
}  // namespace

// ---------------------------------------------------------------------------
// Footprint

CMapController::TViewFootprint::TViewFootprint() {
  // Pan and GetVisibleRect recognise a footprint that was not set yet by this marker.
  for (auto& p : pts) p = vec2i(kUnset, kUnset);
  for (auto& p : ptsS) p = vec2i(kUnset, kUnset);
  nearEdge[0] = nearEdge[1] = nearEdgeS[0] = nearEdgeS[1] = vec2i(kUnset, kUnset);
  rect = rectS = recti(kUnset, kUnset, kUnset, kUnset);
}

// Expects the corners in the order near, far, far, near: points 0 and 3 become the near edge. The
// fifth point repeats the first, so loops can take edge i to i + 1 without wrapping the index.
void CMapController::TViewFootprint::SetFromCamera(const vec2i* c) {
  for (int32 i = 0; i < 4; ++i) {
    ptsS[i] = c[i];
    pts[i] = vec2i(ToMap(c[i].x), ToMap(c[i].y));
  }
  ptsS[4] = ptsS[0];
  pts[4] = pts[0];
  rectS = BoundsOf(ptsS, 4);
  rect = BoundsOf(pts, 4);
  nearEdgeS[0] = ptsS[0];
  nearEdgeS[1] = ptsS[3];
  nearEdge[0] = pts[0];
  nearEdge[1] = pts[3];
}

void CMapController::TViewFootprint::Pan(const vec2i& from, const vec2i& to, double fraction) {
  // Shifting the marker would turn it into an ordinary position.
  if (ptsS[0].x == kUnset && ptsS[0].y == kUnset) return;  // no footprint yet
  const int32 dx = RoundHalfAway((double(to.x) - from.x) * fraction);
  const int32 dy = RoundHalfAway((double(to.y) - from.y) * fraction);
  auto shift = [](int32 v, int32 d) {
    // The sum is limited to the int32 range instead of wrapping to the other side of the world.
    const int64 r = int64(v) + d;
    return int32(r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : r);
  };
  vec2i c[4];
  for (int32 i = 0; i < 4; ++i) c[i] = vec2i(shift(ptsS[i].x, dx), shift(ptsS[i].y, dy));
  SetFromCamera(c);
}

// ---------------------------------------------------------------------------
// Construction

CMapController::CMapController() : m_pCamera(&camera), m_pAnimation(nullptr), m_tTileDisplay(this) {
  ResetStepAccel();
  static_assert(int32(kZoomLevels) == zoom_altitudes::kCount, "one altitude per zoom level");
  zoom_altitudes::Fill(m_fZoomAltitudes, kZoomLevels);
  // The closest altitude is kept aside because SetCloseZoom overwrites its table entry.
  m_fMinAltitude = m_fZoomAltitudes[kZoomLevels - 1];
}

CMapController::~CMapController() {
  delete m_pAnimation;
  TQ7Free(m_tDisplayLevels.m_fLevelAltitudes);
}

bool CMapController::FillDisplayLevels() {
  TDisplayLevels& d = m_tDisplayLevels;
  // The array is allocated once and refilled by later calls, so iMaxIndex must not grow after the
  // first one.
  if (!d.m_fLevelAltitudes) {
    const uint32 n = uint32(d.iMaxIndex + 1);
    d.m_fLevelAltitudes = static_cast<float*>(TQ7Alloc(n * sizeof(float)));
    if (!d.m_fLevelAltitudes) return false;
    d.capacity = n;
  }
  for (int32 i = 0; i <= d.iMaxIndex; ++i) d.m_fLevelAltitudes[i] = DisplayLevelHeight(i);
  return true;
}

// May be called again: the level array and the animation are reused, and the camera is set up only
// while it lacks the kWrapX flag. False means that memory or the camera failed.
bool CMapController::Init(bool placeOnBaseMap) {
  if (!FillDisplayLevels()) {
    TQ7_LOG(TQ7_LOG_ERROR, "no memory for the display levels");
    return false;
  }
  if (!(m_pCamera->GetFlags() & C3DCamera::kWrapX)) {
    const float minHeight = IsARView() ? 1.f : 2.f;
    // Lowest x, height and z, then the highest, in map units. At 100,000 units per degree
    // 18,000,000 is 180 degrees of longitude and 9,000,000 is 90 degrees of latitude.
    const float pos[6] = {-18000000.f, minHeight, -9000000.f, 18000000.f, 60000000.f, 9000000.f};
    const float ang[6] = {-90.f, -360.f, -360.f, 90.f, 360.f, 360.f};
    m_pCamera->SetPositionLimits(pos);
    m_pCamera->SetAngleLimits(ang);
    if (!m_pCamera->Init()) return false;
  }
  if (!m_pAnimation) {
    m_pAnimation = new CCameraAnimation();
    if (!m_pAnimation) return false;
  }
  if (placeOnBaseMap && m_pHost) {
    TBaseMap base;
    SetBaseMap(m_pHost->GetBaseMap(base) ? &base : nullptr);
  }
  // Must be set before MeasureLevelLimit, which gives no limit unless a base map is placed.
  m_bBasePlaced = placeOnBaseMap && m_bHasBase;
  MeasureLevelLimit();
  m_fFollowPitch = m_fFollowHeadingOffset = 0;
  m_bPositioned = false;
  return true;
}

// Finds the level at which the base map's start rectangle fits the screen by really zooming there
// in flat mode, reading the altitude and restoring the camera. The result depends on the screen
// and its angles, hence SetViewport measures again.
void CMapController::MeasureLevelLimit() {
  if (!m_bBasePlaced) {
    m_iLevelLimit = kUnset;
    return;
  }
  const TCameraSnapshot snap = TakeSnapshot();
  m_pCamera->SetFlatMode();
  const float closest = m_fZoomAltitudes[kMaxLevel];
  if (m_pCamera->GetHeightAboveGround() != closest) {
    const vec3i& p = m_pCamera->GetPosition();
    m_pCamera->SetPositionS(p.x, RoundHalfAway(double(closest) * 32), p.z, nullptr, true);
    m_iSavedAltitude3D = m_iSavedAltitude2D = int32(0x80000000);
  }
  m_iAnimating = 0;
  // Degrees become map units; the o values are offsets around that centre.
  const int32 cx = RoundHalfAway(m_tBase.lon * 100000), cy = RoundHalfAway(m_tBase.lat * 100000);
  const recti start(cx + m_tBase.o1, cy - m_tBase.o4, cx + m_tBase.o3, cy - m_tBase.o2, true);
  ZoomToRect(start, FLT_MAX, nullptr);
  const float a = m_pCamera->GetAltitude();
  // An altitude of 0 is replaced by the height above ground, as in IsAtLevelLimit, so both compare
  // the same quantity.
  m_iLevelLimit = GetLevelFromAltitude(a != 0 ? a : m_pCamera->GetHeightAboveGround());
  RestoreSnapshot(snap);
  const int32 globe = GetLevelFromAltitude(m_fGlobeAltitude);
  // Keeps the limit at least one level closer to the ground than the globe view.
  if (globe >= m_iLevelLimit) m_iLevelLimit = globe + 1;
}

// ---------------------------------------------------------------------------
// Zoom levels

int CMapController::LevelIndexOf(float altitude) const {
  // 0 stands for the current height above ground.
  if (altitude == 0) altitude = m_pCamera->GetHeightAboveGround();
  int32 lo = 0, hi = kZoomLevels;  // first entry that is not greater
  while (lo < hi) {
    const int32 mid = (lo + hi) / 2;
    const float e = m_fZoomAltitudes[mid];
    // The table falls, so the search goes right while entries are above the altitude. The
    // tolerance lets an entry that differs just by float rounding count as reached.
    if (e > altitude && e - altitude >= 0.0001f) lo = mid + 1;
    else hi = mid;
  }
  int32 i = lo;
  if (i == 0) return 0;
  if (i >= kMaxLevel) i = kMaxLevel;
  // Picks the nearer neighbour: between entries of 1000 and 500 an altitude of 800 is 200 from the
  // first and 300 from the second and takes the first. A tie stays with the closer level.
  if (m_fZoomAltitudes[i - 1] - altitude < altitude - m_fZoomAltitudes[i]) --i;
  return i;
}

int CMapController::GetLevelFromAltitude(float altitude) const {
  const int32 i = LevelIndexOf(altitude);
  // Does not go below kMinLevel, while LevelIndexOf can return smaller indexes for very high
  // cameras.
  return i < kMinLevel ? kMinLevel : i;
}

float CMapController::GetLevelValue(int level) const {
  // A negative level asks for the level of the last view update.
  if (level < 0) level = m_iLevel;
  if (level > kMaxLevel) level = kMaxLevel;
  return m_fZoomAltitudes[level];
}

int CMapController::GetCurrentLevel() const {
  // Scanning from the closest level outwards: the first level whose table
  // value lies above the current altitude.
  const float a = GetAltitude();
  // This is not the nearest level: between entries of 1000 and 500 an altitude of 600 gives the
  // level of 1000, where LevelIndexOf gives that of 500.
  for (int32 i = kZoomLevels - 1; i >= 0; --i)
    if (m_fZoomAltitudes[i] > a) return i;
  return 0;
}

bool CMapController::IsAtLevelLimit() const {
  if (m_iLevelLimit == kUnset) return false;
  const float a = m_pCamera->GetAltitude();
  return GetLevelFromAltitude(a != 0 ? a : m_pCamera->GetHeightAboveGround()) >= m_iLevelLimit;
}

void CMapController::SetCloseZoom(bool on) {
  // A repeated call must stop here: switching on twice would save the 1.0 as the altitude to
  // restore.
  if (on == m_bCloseZoom) return;
  m_bCloseZoom = on;
  if (on) {
    m_fMinAltitude = m_fZoomAltitudes[kZoomLevels - 1];
    m_fZoomAltitudes[kZoomLevels - 1] = 1.0f;
  } else {
    m_fZoomAltitudes[kZoomLevels - 1] = m_fMinAltitude;
  }
}

float CMapController::ZoomOutLimitAltitude() const {
  if (!HasMapService()) return m_fZoomAltitudes[kMinLevel];
  int32 lo = 0, hi = 0;
  m_pHost->GetZoomRange(lo, hi);
  // The host counts its zoom range from kMinLevel. The index is clamped because the range comes
  // from outside and may not fit the table.
  const int32 i = lo + kMinLevel;
  return m_fZoomAltitudes[i < 0 ? 0 : (i >= kZoomLevels ? kZoomLevels - 1 : i)];
}

bool CMapController::IsAtZoomInLimit() const {
  // Compared in the camera's own 1/32 units with the rounding used to place it, so a camera set
  // exactly to the limit counts as being there.
  return m_pCamera->GetPosition().y <= RoundHalfAway(double(ZoomInLimitAltitude()) * 32);
}

bool CMapController::IsAtZoomOutLimit() const {
  return m_pCamera->GetPosition().y >= RoundHalfAway(double(ZoomOutLimitAltitude()) * 32);
}

float CMapController::ZoomInLimitAltitude() const {
  if (!HasMapService()) return m_fZoomAltitudes[kMaxLevel];
  int32 lo = 0, hi = 0;
  m_pHost->GetZoomRange(lo, hi);
  const int32 i = hi + kMinLevel;
  return m_fZoomAltitudes[i < 0 ? 0 : (i >= kZoomLevels ? kZoomLevels - 1 : i)];
}

bool CMapController::IsMapDetailAltitude() const {
  // A tilted view sees further, so it must come down to 60 percent of the altitude.
  return GetAltitude() <= m_fMapDetailAltitude * (m_pCamera->IsFlatMode() ? 1.0f : 0.6f);
}

// ---------------------------------------------------------------------------
// Display levels

bool CMapController::UpdateDisplayLevel(float h, bool hysteresis) {
  // Returns true when the level changed or was set for the first time. With hysteresis the level
  // switches only after the height has passed a border by a margin.
  TDisplayLevels& d = m_tDisplayLevels;
  if (!d.m_fLevelAltitudes) {
    TQ7_ASSERT_TEXT(false, "!m_fLevelAltitudes.empty()");
    return false;
  }
  const float* e = d.m_fLevelAltitudes;
  // A change of up to 1 is ignored without storing the height, so slow drifting adds up and is
  // noticed once it exceeds 1. The -1 marks that no height has been seen.
  if (d.fLastHeight != -1 && std::fabs(h - d.fLastHeight) <= 1) return false;
  const int32 before = d.iCurrent;
  auto count = [&]() {
    int32 n = 0;
    while (n <= d.iMaxIndex && e[n] <= h) ++n;
    n -= 1;
    return n < 0 ? 0 : (n > d.iMaxIndex ? d.iMaxIndex : n);
  };
  if (d.fLastHeight == -1) {
    d.iCurrent = count();
    d.fLastHeight = h;
    m_bDirectView = false;
    return true;
  }
  if (!hysteresis) {
    d.iCurrent = count();
  } else {
    int32 i = d.iCurrent < 0 ? 0 : d.iCurrent;
    // At the border of 1,250 and a margin scale of 1, a rising camera changes level at about 1,368
    // and a sinking one at about 1,143. Between them the level stays, so uneven ground does not
    // make it flicker.
    const float m = HysteresisMargin(h) * d.fMarginScale;
    if (h > d.fLastHeight) {
      while (i < d.iMaxIndex && h >= e[i + 1] + m) ++i;
    } else {
      while (i > 0 && h < e[i] - m) --i;
    }
    d.iCurrent = i < 0 ? 0 : (i > d.iMaxIndex ? d.iMaxIndex : i);
  }
  d.fLastHeight = h;
  if (d.iCurrent != before) m_bDirectView = false;  // the camera's level again
  return d.iCurrent != before;
}

int32 CMapQTLevel::DisplayLevelToQTLevel(int32 level) const {
  const int32 depth = m_pOwner ? m_pOwner->GetBaseMapDepth() : -1;
  if (depth < 0 || level > depth) return 0;
  // The two numberings run in opposite directions: with a depth of 6, level 2 gives 4 and 4 gives
  // 2 again. Levels beyond the depth, or a missing base map, give 0.
  return depth - (level > 0 ? level : 0);
}

void CMapController::GetQTLevelRange(int32& qtLevel, int32& displayQTLevel) const {
  int32 l = 0;
  while (m_tQTLevel.QTLevelToDisplayLevel(l) <= m_tDisplayLevels.iCurrent) ++l;
  // The first quadtree step whose display level lies above the current one. The loop relies on
  // QTLevelToDisplayLevel growing past any current level.
  qtLevel = l;
  displayQTLevel = m_tQTLevel.DisplayLevelToQTLevel(l);
}

uint32 CMapController::GetTileLevel() const {
  // A view set directly brings its display level with it, which is then used without conversion.
  if (!m_bHasBase || m_bDirectView) return GetDisplayLevel();
  int32 l0 = 0, q = 0;
  GetQTLevelRange(l0, q);
  return uint32(q);
}

float CMapController::GetQTLevelAltitude() const {
  int32 l0 = 0, unused = 0;
  GetQTLevelRange(l0, unused);
  // Converting twice returns the same level within the depth and limits a larger one to the depth:
  // with a depth of 6, 8 gives 0 and then 6.
  const int32 q = m_tQTLevel.DisplayLevelToQTLevel(m_tQTLevel.DisplayLevelToQTLevel(l0));
  return q > 0 ? GetDisplayLevelAltitude(m_tQTLevel.QTLevelToDisplayLevel(q) - 1) : GetDisplayLevelAltitude(0);
}

float CMapController::GetDisplayLevelAltitude(int i) const {
  const TDisplayLevels& d = m_tDisplayLevels;
  if (!d.m_fLevelAltitudes) {
    TQ7_ASSERT_TEXT(false, "!m_fLevelAltitudes.empty()");
    return -1;
  }
  // Indexes outside the table take its nearest end; -1 means that there is no table.
  if (i < 0) return d.m_fLevelAltitudes[0];
  return d.m_fLevelAltitudes[i > d.iMaxIndex ? d.iMaxIndex : i];
}

// ---------------------------------------------------------------------------
// Accessors

float CMapController::GetVerticalFovAngle() const {
  const CViewFrustum* f = m_pCamera->GetFrustum();
  return f ? f->GetUp() + f->GetDown() : 0.f;
}

float CMapController::GetVisibleWidthMeters() const {
  const CViewFrustum* f = m_pCamera->GetFrustum();
  if (!f) return 0;
  return float(GetAltitude() * (double(f->GetTanLeft()) + f->GetTanRight()) * 1.1113294444444444);
}

float CMapController::GetMapDistance(const vec2i& a, const vec2i& b) const {
  // A degree of longitude is shorter away from the equator, so x is scaled before the two axes are
  // combined.
  const double dx = (double(b.x) - a.x) * m_pCamera->GetLongitudeScale(), dy = double(b.y) - a.y;
  return float(std::sqrt(dx * dx + dy * dy));
}

// ---------------------------------------------------------------------------
// Camera text

void CMapController::GetStateString(char* out) const {
  // The buffer must hold 64 bytes. The text has the position in 1/32 units, then tilt and heading
  // in radians.
  std::memset(out, 0, 64);
  const vec3i& p = m_pCamera->GetPosition();
  std::snprintf(out, 64, "%d %d %d %f %f", int(p.x), int(p.y), int(p.z), double(m_pCamera->GetAngle(C3DCamera::eAxeX)),
                double(m_pCamera->GetAngle(C3DCamera::eAxeY)));
}

// Reads what GetStateString writes. The checks come before the first camera call, so a refused
// text leaves the camera where it was. Three or four values set just the position; five also set
// the angles.
void CMapController::SetStateString(const char* text) {
  m_bPivotStale = true;
  if (!text) return;
  int32 x = 0, h = 0, z = 0;
  float tilt = 0, heading = 0;
  const int32 n = TQ7SScanfA(text, "%d %d %d %f %f", &x, &h, &z, &tilt, &heading);
  if (n < 3) return;
  // Angles that are there but are not numbers ("nan", "inf"): a damaged text.
  // Every angle token must be a plain number in full (no exponent the
  // scanner would stop at).
  int32 tokens = 0;
  bool plain = true;
  for (const char* c = text; *c;) {
    while (*c == ' ' || *c == '\t') ++c;
    if (!*c) break;
    ++tokens;
    const char* start = c;
    while (*c && *c != ' ' && *c != '\t') ++c;
    if (tokens > 3)
      for (const char* d = start; d < c; ++d)
        if (!((*d >= '0' && *d <= '9') || *d == '.' || *d == '-' || *d == '+')) plain = false;
  }
  // A count that differs from the scanned one means that the scanner stopped early or that values
  // are left over.
  if (tokens != n || !plain) {
    TQ7_LOG(TQ7_LOG_ERROR, "camera state ignored: %s", text);
    return;
  }
  // A damaged stored state must not move the camera out of the world.
  const int64 maxX = C3DCamera::kHalfWorld, maxZ = int64(9000000) * 32 * 2;
  // The height must be above 0 and at most the upper limit from Init; z may reach twice the
  // latitude range.
  if (x < -maxX || x > maxX || h <= 0 || int64(h) > int64(60000000) * 32 || z < -maxZ || z > maxZ) {
    TQ7_LOG(TQ7_LOG_ERROR, "camera state ignored: %s", text);
    return;
  }
  if (n == 5 && (!std::isfinite(tilt) || !std::isfinite(heading) || std::fabs(tilt) > kPi / 2 + 1e-3 ||
                 std::fabs(heading) > 4 * kPi)) {
    TQ7_LOG(TQ7_LOG_ERROR, "camera state ignored: %s", text);
    return;
  }
  m_pCamera->SetPositionS(x, h, z, nullptr, true);
  m_bPositioned = true;
  if (n < 5) return;
  // Rotate turns by a difference, so the current angle is subtracted to reach the stored one.
  m_pCamera->Rotate(heading - m_pCamera->GetAngle(C3DCamera::eAxeY), C3DCamera::eAxeY);
  m_pCamera->Rotate(tilt - m_pCamera->GetAngle(C3DCamera::eAxeX), C3DCamera::eAxeX);
  // The text has no field for the mode; looking straight down, within 0.001 degrees, stands for
  // the flat one.
  if (std::fabs(m_pCamera->GetTiltAngle() - 90.f) <= 0.001f) m_pCamera->SetFlatMode();
  else m_pCamera->Set3DMode();
}

// ---------------------------------------------------------------------------
// Camera moves

// ---------------------------------------------------------------------------
// Viewport

void CMapController::SetViewport(int iWidth, int iHeight, const float* pAngles) {
  // pAngles holds left, up, right and down in degrees, with left and up negative. Without it the
  // angles come from the forced angle or from the physical screen height.
  int32 w = iWidth, h = iHeight;
  // A size without area becomes 1 x 1, so the divisions by h below are defined.
  if (w < 1 || h < 1) w = h = 1;
  if (!m_bScreenLineSet) {
    m_tScreenLine.p1 = vec2i(0, h);
    m_tScreenLine.p2 = vec2i(0, 2 * h / 3);
  }
  if (!m_bKeepScreenPivot) m_tScreenPivot = vec2i(w / 2, 3 * h / 4);
  if (HasMapService()) m_pHost->ClearLabelNodes();
  float up, down, left, right;
  if (!pAngles) {
    double v;
    if (m_fForcedFovAngle >= 0.001f) {
      v = m_fForcedFovAngle / 2;
    } else {
      int32 sw = 0, sh = 0;
      float sdpi = 0;
      GetScreen(sw, sh, sdpi);
      const double dpi = sdpi < 1 ? 1 : sdpi;
      // Half the vertical angle from the screen height in inches: 1920 pixels at 320 dpi are 6
      // inches, and atan(0.41421357) is 22.5 degrees, a full angle of 45. Taller screens get a
      // wider angle, up to 45 degrees for the half.
      v = std::atan(std::pow((h / dpi) / 6, 0.6) * 0.41421357) / kDegToRad;
      if (v > 45) v = 45;
    }
    // The horizontal angle follows from the aspect ratio of the tangents, which keeps the pixels
    // square.
    const double hz = std::atan(w * std::tan(v * kDegToRad) / h) / kDegToRad;
    up = down = float(v);
    left = right = float(hz);
  } else {
    up = -pAngles[1];
    down = pAngles[3];
    left = -pAngles[0];
    right = pAngles[2];
  }
  CViewFrustum* f = m_pCamera->GetFrustum();
  float n = f ? f->GetNear() : 0, fa = f ? f->GetFar() : 0;
  // Existing clip distances are kept; a frustum without them gets 1 and 1000.
  if (n == 0 || fa == 0) {
    n = 1.0f;
    fa = 1000.0f;
  }
  m_pCamera->SetScreenSize(w, h);
  if (m_bPerspective) m_pCamera->SetPerspective(up, down, left, right, n, fa);
  else m_pCamera->SetOrthographic(rectf(-w / 20.f, h / 20.f, w / 20.f, -h / 20.f), n, fa);
  // Both results depend on the new screen size and angles, so they come after the projection is
  // set.
  MeasureLevelLimit();
  m_fHorizonTiltAngle = HorizonAngle();
}

void CMapController::SetForcedFovAngle(float angle) {
  TQ7_LOG(TQ7_LOG_INFO, "forced fov angle: %f", double(angle));
  // A value below 0.001 returns to the automatic angle in SetViewport.
  m_fForcedFovAngle = angle;
  SetViewport(m_pCamera->GetScreenWidth(), m_pCamera->GetScreenHeight(), nullptr);
}

void CMapController::SetScreenLine(const vec2i& p1, const vec2i& p2) {
  // Two equal points ask for the default line along the left border.
  if (p1 == p2) {
    m_bScreenLineSet = false;
    const int32 h = m_pCamera->GetScreenHeight();
    m_tScreenLine.p1 = vec2i(0, h);
    m_tScreenLine.p2 = vec2i(0, 2 * h / 3);
  } else {
    m_bScreenLineSet = true;
    m_tScreenLine.p1 = p1;
    m_tScreenLine.p2 = p2;
  }
  const TScreenLine& l = m_tScreenLine;
  const float dx = float(l.p2.x - l.p1.x), dy = float(l.p2.y - l.p1.y), L2 = dx * dx + dy * dy;
  m_tScreenLine.degenerate = L2 == 0;
  // Makes a * x + b * y + c equal 0 at p1 and -1 at p2. For a height of 900 the default line runs
  // from y 900 to 600, and y 750 gives 750 / 300 - 3 = -0.5.
  m_tScreenLine.a = L2 != 0 ? -dx / L2 : 0;
  m_tScreenLine.b = L2 != 0 ? -dy / L2 : 0;
  m_tScreenLine.c = -(m_tScreenLine.a * l.p1.x + m_tScreenLine.b * l.p1.y);
}

// The tilt below which the horizon comes into view: half the upward angle plus the dip at which
// the top ray meets the ground at the far plane. With 22.5 degrees up, altitude 100 and far 1000
// it is 22.5 + 5.3 = 27.8 degrees.
float CMapController::HorizonAngle() const {
  const CViewFrustum* f = m_pCamera->GetFrustum();
  if (!f) return m_fHorizonTiltAngle;
  const double a = f->GetUp() * kDegToRad, alt = m_pCamera->GetAltitude();
  if (alt <= 0 || f->GetFar() <= 0) return float(a / kDegToRad);
  double ratio = std::cos(a) / (f->GetFar() / alt);
  // A camera higher than the far distance could give a ratio outside the range of asin.
  ratio = ratio > 1 ? 1 : (ratio < -1 ? -1 : ratio);
  return float((a + std::asin(ratio)) / kDegToRad);
}

// ---------------------------------------------------------------------------
// View update

bool CMapController::GroundUnder(float sx, float sy, vec2i& out) const {
  return m_pCamera->TransformToWorld(vec2(sx, sy), out, 0.f);
}

void CMapController::ComputeCornerIndex(const TViewFootprint& f, int32* out) const {
  // For the footprint edges the rectangle corner furthest to the left of the
  // edge (inside), for the three horizon lines the one furthest to the right
  // (a rectangle is beyond a line only when that corner is).
  auto pick = [](const vec2i& a, const vec2i& b) {
    // The result packs two indexes into left, top, right, bottom: the low half for x, the high
    // half for y. An edge with dx 10 and dy 0 gives 0x30002, right and bottom.
    const int64 dx = int64(b.x) - a.x, dy = int64(b.y) - a.y;
    if (dx < 1) return dy < 1 ? 0x10002 : 0x10000;
    return dy >= 1 ? 0x30000 : 0x30002;
  };
  for (int32 i = 0; i < 4; ++i) out[i] = pick(f.pts[i], f.pts[i + 1]);
  if (const TTileDisplayController::TSegment* s = m_tTileDisplay.FirstSegment()) {
    out[4] = pick(s->S[2], s->S[3]);
    out[5] = pick(s->S[0], s->S[1]);
    out[6] = pick(s->S[4], s->S[5]);
  }
}

// Brings the derived view state up to date with the camera. The order matters, since later steps
// read what earlier ones have stored. recordMotion is false for trial placements such as those of
// GetRowsAtTilt, which must not count as motion.
void CMapController::UpdateView(bool recordMotion) {
  C3DCamera& cam = *m_pCamera;
  if (!cam.GetFrustum()) return;
  // Comes before cam.Update(), so this frame already shows the new animation position.
  if (m_iAnimating && m_pAnimation && m_pAnimation->m_iTag != 5) StepAnimation(false);
  if (cam.GetPendingBits() & C3DCamera::kChangedHeight) UpdateGlobeMode(false, false);
  // the camera measures its height over the ground while the scene shows terrain
  cam.SetTerrain(IsTerrainEnabled());
  cam.Update();
  // the camera's map units per pixel, for the scale, the labels and the tiles
  // (a view set directly keeps the scale given with it)
  if (!m_bDirectView) unitsPerPixel = cam.GetCachedPixelSize();
  const float lon = cam.GetLongitudeScale();
  if (m_pHost) {
    const float cached = m_pHost->GetCachedLonScale();
    if (cached == 0 || std::fabs(lon - cached) > 0.001f) m_pHost->UpdateScale(lon);
  }
  m_bFollowMode = IsServiceFollowing();
  if (recordMotion) RecordMotion();
  const bool sceneWants = m_pHost && m_pHost->IsViewUpdateNeeded();
  // With an unchanged camera and no flags the footprint and what follows from it are still valid
  // and are not computed again.
  if (m_uViewFlags == 0 && cam.GetLastChangeMask() == 0) {
    if (sceneWants) m_pHost->UpdateRenderStyles(*this);
  } else {
    if (m_pHost) m_pHost->RestartInfoToolTimer();
    m_uViewFlags = 0;
    SetRedrawFlags(3);
    // The frustum can cross a plane in up to six points: intersect into a
    // buffer of that size and take only a four-point result.
    planed ground;
    ground.n = vec3d(0, 1, 0);
    ground.d = 0;
    vec2i hits[CViewFrustum::kMaxCrossings];
    int32 count = 0;
    const CViewFrustum& f = *cam.GetFrustum();
    f.GetGroundFootprintS(ground, count, hits);
    m_bGroundHit = true;
    // A camera that looks up may miss the ground; a plane just below the far upper corners then
    // takes its place, at 0.98 of their mean height.
    if (count < 4 && cam.GetTiltAngle() < 0) {
      planed sky;
      sky.n = vec3d(0, -1, 0);
      sky.d = 0.49 * (f.GetCorner(4).y + f.GetCorner(6).y);
      f.GetGroundFootprintS(sky, count, hits);
      if (count == 4) {
        // This plane is seen from below, which mirrors the order of its points. Swapping the pairs
        // restores the order near, far, far, near.
        vec2i t = hits[0]; hits[0] = hits[1]; hits[1] = t;
        t = hits[2]; hits[2] = hits[3]; hits[3] = t;
      } else {
        const int32 idx[4] = {0, 6, 7, 1};
        for (int32 i = 0; i < 4; ++i)
          hits[i] = vec2i(RoundHalfAway(f.GetCorner(idx[i]).x * 32), RoundHalfAway(f.GetCorner(idx[i]).z * 32));
        count = 4;
      }
      // The footprint then lies in the sky, so the visibility tests must report nothing on the
      // ground.
      m_bGroundHit = false;
    }
    if (count != 4) {
      TQ7_LOG(5, "Invalid trapezium (intersection between frustum and plane 0) - num points %i!", int(count));
      m_bGroundHit = false;
      // The previous footprint stays stored, but m_bGroundHit keeps the visibility tests from
      // using it.
      return;
    }
    const vec2i camPt(ToMap(cam.GetPosition().x) * 32, ToMap(cam.GetPosition().z) * 32);
    // The near edge is passed against the direction of the ring, so side 1 is outside. If the
    // camera stands there, a second polygon with the camera as fifth corner also covers the ground
    // between it and the near edge.
    if (tq7PGeometry2D::GetSide(hits[0], hits[3], camPt) == 1) {
      for (int32 i = 0; i < 4; ++i) m_tFootprintWithCamera[i] = vec2i(ToMap(hits[i].x), ToMap(hits[i].y));
      m_tFootprintWithCamera[4] = vec2i(camPt.x / 32, camPt.y / 32);
      m_tFootprintWithCamera[5] = m_tFootprintWithCamera[0];
      m_tFootprintWithCameraRect = BoundsOf(m_tFootprintWithCamera, 5);
      m_bFootprintHasCamera = true;
    } else {
      m_bFootprintHasCamera = false;
    }
    m_tFootprint.SetFromCamera(hits);
    // Copied before the widening, for tests that ask for the exact view.
    m_tFootprintExact = m_tFootprint;
    // Widen by the culling margin along both diagonals.
    const double margin =
        m_pHost ? double(int32(m_pHost->GetCullMarginPx() * m_pHost->GetDisplayScale())) * cam.GetCachedPixelSize() * 32
                : 0.0;
    if (margin != 0) {
      auto widen = [&](vec2i& a, vec2i& b) {
        // The direction is taken with scaled longitude, and the x offset is scaled back, so the
        // margin is equally wide on the ground both ways.
        const double dx = (double(b.x) - a.x) * lon, dy = double(b.y) - a.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        if (len == 0) return;
        const double ox = dx / len * margin / lon, oy = dy / len * margin;
        a = vec2i(RoundHalfAway(a.x - ox), RoundHalfAway(a.y - oy));
        b = vec2i(RoundHalfAway(b.x + ox), RoundHalfAway(b.y + oy));
      };
      vec2i c[4] = {hits[0], hits[1], hits[2], hits[3]};
      widen(c[0], c[2]);
      widen(c[3], c[1]);
      m_tFootprint.SetFromCamera(c);
    }
    // The order is fixed: the tile display reads the display level, and the corner index reads the
    // first horizon segment, which Update has just built.
    UpdateDisplayLevel(cam.GetHeightAboveGround(), IsTerrainEnabled());
    m_tTileDisplay.Update();
    ComputeCornerIndex(m_tFootprint, m_aCornerIndex);
    ComputeCornerIndex(m_tFootprintExact, m_aCornerIndexExact);
    UpdateViewCentre();
    m_iLevel = GetLevelFromAltitude(cam.GetHeightAboveGround());
    const int32 idx = LevelIndexOf(cam.GetHeightAboveGround());
    vec2i look;
    int32 sw = 0, sh = 0;
    float dpi = 0;
    GetScreen(sw, sh, dpi);
    // Looks below the screen centre, at 70 percent of the height or 65 percent from index 107 on.
    // If no ground is there, the last distance stays.
    if (GroundUnder(sw / 2.f, sh * (idx < 107 ? 0.7f : 0.65f), look)) {
      const double dx = (double(look.x) - cam.GetPosition().x / 32.0) * lon, dz = double(look.y) - cam.GetPosition().z / 32.0;
      m_iLookDistance = RoundHalfAway(std::sqrt(dx * dx + dz * dz));
    }
    const bool visible = cam.GetTiltAngle() < HorizonAngle();
    if (visible != m_bHorizonVisible) {
      m_bHorizonVisible = visible;
      if (m_pHost) m_pHost->OnHorizonChanged();
    }
    if (!visible) {
      m_iHorizonRow = 0;
    } else if (!m_bGroundHit) {
      m_iHorizonRow = cam.GetScreenHeight();
    } else {
      // One row below the far edge of the footprint. Above, 0 stands for no horizon and the full
      // height for no ground in view.
      vec2i s;
      m_iHorizonRow = cam.TransformToScreenS(m_tFootprint.ptsS[1], s) ? s.y + 1 : 0;
    }
    if (m_pHost) m_pHost->UpdateRenderStyles(*this);
  }
  // Wrap state, polygon test, flags and pixel factors.
  m_bWrapAround = m_iLevel < 90 && !(m_pHost && m_pHost->WorldDrawsGlobe());
  recti vis;
  GetVisibleRect(vis, true);
  if (std::abs(vis.left - 18000000) < 2000000 || std::abs(vis.left + 18000000) < 2000000 ||
      std::abs(vis.right - 18000000) < 2000000 || std::abs(vis.right + 18000000) < 2000000)
    m_bWrapAround = true;
  cam.m_wraps = m_bWrapAround;
  m_bFlatMode = cam.IsFlatMode();
  // Only a flat view to the north has a footprint equal to its bounding rectangle; otherwise the
  // edges must be tested too.
  m_bPolygonTest = !m_bFlatMode || !cam.IsNorthUp();
  m_bTiltAnimation = m_pAnimation && m_pAnimation->IsRunning() && m_pAnimation->m_iTag == 1;
  ComputePixelFactors();
}

// Measures the ground covered by a few pixel rows at the bottom and at the top of the screen. Both
// modes divide alike, 1024 / 32 and 512 / 16, so the factor is 64 divided by the map units per
// row: 4 units give 16. Rows without ground give 2.
void CMapController::ComputePixelFactors() {
  C3DCamera& cam = *m_pCamera;
  int32 sw = 0, sh = 0;
  float dpi = 0;
  GetScreen(sw, sh, dpi);
  const float W = float(sw), H = float(sh);
  const float n = m_bFlatMode ? 1024.f : 512.f, r = m_bFlatMode ? 32.f : 16.f;
  const float lon = cam.GetLongitudeScale();
  auto factor = [&](float y0, float y1, vec2i* first) {
    vec2i a, b;
    if (!GroundUnder(W / 2, y0, a) || !GroundUnder(W / 2, y1, b)) return 2.0f;
    if (first) *first = a;
    const double dx = (double(b.x) - a.x) * lon, dy = double(b.y) - a.y;
    const double f = std::sqrt(dx * dx + dy * dy) / n;
    return f == 0 ? 2.0f : float(2 / f);
  };
  m_fPixelFactorNear = factor(H, H - r, nullptr);
  if (m_bFlatMode) {
    m_fPixelFactorFar = m_fPixelFactorNear;
    return;
  }
  vec2i top;
  m_fPixelFactorFar = factor(0, r, &top);
  vec2i s;
  // If the topmost ground point does not come back near the top of the screen, the far factor is
  // set to 0.
  if (cam.TransformToScreen(top, s) && s.y > r) m_fPixelFactorFar = 0;
}

// Decides whether the view moves too fast for detailed work by comparing the camera with its
// samples of the last 150 ms.
void CMapController::RecordMotion() {
  m_bFastMotion = false;
  const uint64 now = tq7PEmulTimer::Now() / 1000;
  const C3DCamera& cam = *m_pCamera;
  const TMotionSample cur{now, float(cam.GetPosition().x / 32.0 * cam.GetLongitudeScale()), cam.GetAltitude(),
                          float(cam.GetPosition().z / 32.0)};
  // At such heights motion is not judged. Clearing the history keeps old samples from being
  // compared after a descent.
  if (cur.altitude > 6000000) {
    m_tMotionHistory.clear();
    return;
  }
  if (!m_tMotionHistory.empty()) {
    // A longer gap since the last sample counts as fast, because nothing is known about the time
    // between.
    if (now - m_tMotionHistory.back().time > 150) {
      m_bFastMotion = true;
    } else {
      // Recent samples move to the front within the same array, and the rest is popped from the
      // end.
      uint32 keep = 0;
      for (uint32 i = 0; i < m_tMotionHistory.size(); ++i)
        if (now - m_tMotionHistory[i].time <= 150) m_tMotionHistory[keep++] = m_tMotionHistory[i];
      while (m_tMotionHistory.size() > keep) m_tMotionHistory.pop_back();
    }
  }
  const float ups = cam.GetCachedPixelSize() > 0 ? cam.GetCachedPixelSize() : 1.f;
  for (uint32 i = 0; i < m_tMotionHistory.size() && !m_bFastMotion; ++i) {
    const TMotionSample& s = m_tMotionHistory[i];
    float ratio = cur.altitude != 0 ? s.altitude / cur.altitude : 1;
    // Zooming in and out are treated alike: 0.5 and 2 both become 0.5. A change by 30 percent from
    // an altitude of 50,000 on, or by 40 percent below it, is fast.
    if (ratio > 1) ratio = 1 / ratio;
    if ((s.altitude >= 50000 && ratio <= 0.7f) || (s.altitude < 50000 && ratio <= 0.6f)) {
      m_bFastMotion = true;
      break;
    }
    const double dx = double(cur.x) - s.x, dz = double(cur.z) - s.z;
    const double p = std::sqrt(dx * dx + dz * dz) / ups;
    // The distance in pixels, free of the display scale. At an altitude of 1,000 a pan of 50
    // pixels at scale 1 exceeds the limit of 40.
    const double value = ratio * p / (m_pHost ? m_pHost->GetDisplayScale() : 1.0f);
    const double limit = cur.altitude < 100 ? 175 : cur.altitude < 200 ? 150 : cur.altitude < 400 ? 100
                         : cur.altitude < 10000 ? 40 : 30;
    if (value > limit) m_bFastMotion = true;
  }
  m_tMotionHistory.push_back(cur);
}

void CMapController::UpdateViewCentre() {
  vec2i c;
  vec3i p;
  // If the screen centre shows no ground, the last centre stays.
  if (!m_pCamera->TransformToWorldS(vec2(m_pCamera->GetScreenWidth() / 2.f, m_pCamera->GetScreenHeight() / 2.f), p, 0))
    return;
  c = vec2i(p.x, p.z);
  m_tViewCentreCam = c;
  m_tViewCentre = vec2i(ToMap(c.x), ToMap(c.y));
}

// A tilted view asks the camera for its present state, while a flat one uses the centre stored by
// UpdateView.
void CMapController::GetViewCentre(vec2i& out) const {
  if (m_pCamera->IsFlatMode()) {
    out = m_tViewCentre;
    return;
  }
  vec2i c;
  if (GroundUnder(m_pCamera->GetScreenWidth() / 2.f, m_pCamera->GetScreenHeight() / 2.f, c)) out = c;
  else out = m_tViewCentre;
}

// ---------------------------------------------------------------------------
// Visibility

bool CMapController::IsRectVisible(const recti& rIn, bool exact) const {
  if (!m_bGroundHit) return false;
  const TViewFootprint& f = exact ? m_tFootprintExact : m_tFootprint;
  const int32* corner = exact ? m_aCornerIndexExact : m_aCornerIndex;
  recti r = rIn;
  const recti& fr = f.rect;
  // Moves the rectangle by a full turn of 36,000,000 units when it lies on the other side of the
  // date line from the footprint.
  if (m_bWrapAround) {
    if (int64(r.right) - fr.left >= 36000001 && fr.right < r.left) {
      r.left -= 36000000;
      r.right -= 36000000;
    } else if (int64(fr.right) - r.left >= 36000001 && r.right < fr.left) {
      r.left += 36000000;
      r.right += 36000000;
    }
  }
  if (!Overlaps(r, fr)) return false;
  if (m_bPolygonTest) {
    const int32 rv[4] = {r.left, r.top, r.right, r.bottom};
    for (int32 i = 0; i < 4; ++i) {
      // The corner furthest inside this edge. If even it is outside (side 2), so are the other
      // three, and one test per edge is enough.
      const vec2i c(rv[corner[i] & 0xFFFF], rv[corner[i] >> 16]);
      if (tq7PGeometry2D::GetSide(f.pts[i], f.pts[i + 1], c) == 2) return false;
    }
  }
  return true;
}

bool CMapController::IsPointVisible(const vec2i& p) const {
  if (!m_bGroundHit) return false;
  const TViewFootprint& f = m_tFootprint;
  if (m_bFlatMode && !m_bPolygonTest) return f.rect.Contains(p);
  for (int32 i = 0; i < 4; ++i) {
    // An edge without length has no inside, so a collapsed footprint contains no point.
    if (f.pts[i] == f.pts[i + 1]) return false;
    if (tq7PGeometry2D::GetSide(f.pts[i], f.pts[i + 1], p) == 2) return false;
  }
  return true;
}

// For a convex polygon the bounds and the edge tests together are complete: two shapes that do not
// meet are separated along a rectangle side or a polygon edge. The vertex test is a quick way to a
// yes.
bool CMapController::IsRectInFootprintPolygon(const recti& r) const {
  const vec2i* poly = m_bFootprintHasCamera ? m_tFootprintWithCamera : m_tFootprint.pts;
  const int32 edges = m_bFootprintHasCamera ? 5 : 4;
  const recti& bounds = m_bFootprintHasCamera ? m_tFootprintWithCameraRect : m_tFootprint.rect;
  if (!Overlaps(r, bounds)) return false;
  for (int32 i = 0; i < edges; ++i)
    if (r.Contains(poly[i])) return true;
  const vec2i corners[4] = {vec2i(r.left, r.top), vec2i(r.right, r.top), vec2i(r.right, r.bottom),
                            vec2i(r.left, r.bottom)};
  for (int32 i = 0; i < edges; ++i) {
    bool allOut = true;
    for (const vec2i& c : corners) allOut = allOut && tq7PGeometry2D::GetSide(poly[i], poly[i + 1], c) == 2;
    if (allOut) return false;
  }
  return true;
}

// Returns the shift applied to x, so the caller can move what belongs to the rectangle by the same
// amount. With ref from -19,000,000 to -17,000,000, a rectangle from 17,500,000 to 17,800,000
// moves to -18,500,000 to -18,200,000.
int CMapController::AdjustRectForWrap(const recti& ref, recti& r) const {
  if (int64(r.right) - ref.left >= 36000001 && r.left > ref.right) {
    r.left -= 36000000;
    r.right -= 36000000;
    return -36000000;
  }
  if (int64(ref.right) - r.left >= 36000001 && r.right < ref.left) {
    r.left += 36000000;
    r.right += 36000000;
    return 36000000;
  }
  return 0;
}

const recti* CMapController::GetFootprintPolygonRect() const {
  return m_bFootprintHasCamera ? &m_tFootprintWithCameraRect : &m_tFootprint.rect;
}

void CMapController::GetVisibleRect(recti& out, bool withMargin) {
  // Two full turns to each side, so a view across the date line is not cut; the latitudes end at
  // the poles. It is also the answer before a first footprint exists.
  const recti world(-72000000, -9000000, 72000000, 9000000);
  out = world;
  const TViewFootprint& f = withMargin ? m_tFootprint : m_tFootprintExact;
  if (f.pts[0].x == kUnset) return;
  vec2i a[10], b[10];  // two 80-byte point buffers
  const vec2i* result = nullptr;
  const int32 n = tq7PGeometry2D::ClipPolygonToRect(f.pts, 5, f.rect, a, b, 10, world, &result, true);
  // Fewer than three points left means that clipping gave no area, so the unclipped bounds are
  // used.
  out = n < 3 || !result ? f.rect : BoundsOf(result, n);
}

int CMapController::GetFarDistance() const {
  const TViewFootprint& f = m_tFootprint;
  if (m_bHorizonVisible) {
    // With the horizon in view the far edge is very distant, so a point at 80 percent of the way
    // along the side edge is taken instead.
    const vec3 p(float(0.8 * f.pts[1].x + 0.2 * f.pts[0].x), 0, float(0.8 * f.pts[1].y + 0.2 * f.pts[0].y));
    return RoundHalfAway(m_pCamera->GetDepth(p));
  }
  return RoundHalfAway(1.01 * m_pCamera->GetDepthS(vec3i(f.ptsS[1].x, 0, f.ptsS[1].y)));
}

void CMapController::GetScreen(int32& width, int32& height, float& dpi) const {
  if (m_pHost) {
    m_pHost->GetScreen(width, height, dpi);
    return;
  }
  width = m_pCamera->GetScreenWidth();
  height = m_pCamera->GetScreenHeight();
  dpi = 160;
}

vec2i CMapController::ScenePivot() const {
  if (m_pPivotOverride) return *m_pPivotOverride;
  return m_pHost ? m_pHost->GetPivotPoint() : vec2i(kUnset, kUnset);
}

void CMapController::UpdateGlobeMode(bool zoomIn, bool force) {
  IHost* h = m_pHost;
  if (!h) return;
  // At globe height the globe is shown unless zooming in, and a forced call leaves the globe state
  // again. Below it the globe state ends, and the host shows the maps only if they cover the view.
  if (GetAltitude() >= m_fGlobeAltitude) {
    if (!zoomIn && !force && !h->IsGlobeState()) {
      h->SetGlobeState(true);
      h->ShowGlobe();
    } else if (force && h->IsGlobeState()) {
      h->SetGlobeState(false);
      h->ChooseMapView();
    }
    return;
  }
  if (h->IsGlobeState()) h->SetGlobeState(false);
  if (h->MapsCoverView())
    h->ShowMaps();
  else
    h->ShowGlobe();
}

vec2i CMapController::GetPosition() const {
  const vec3i& eye = m_pCamera->GetPosition();
  return vec2i((eye.x + 16) >> 5, (eye.z + 16) >> 5);
}

int CMapController::SelectMapAtView() {
  if (!HasMapService()) return -1;
  const int32 index = m_pHost->PickMapAtView(IsServiceFollowing());
  // -1 tells the caller that no map was activated, either for lack of a service or because none
  // fits the view.
  if (index < 0) return -1;
  m_pHost->ActivateMap(index);
  return index;
}

namespace {
// The altitude the built flight ends at (map units), -1 without keyframes.
double EndAltitude(const CCameraAnimation& a) {
  const int32 n = a.GetKeyframeCount();
  return n > 0 ? a.GetKeyframe(n - 1).position.y : -1.0;
}
}  // namespace

bool CMapController::IsInGlobeRange() const {
  return m_iAnimating && m_pAnimation && EndAltitude(*m_pAnimation) >= double(m_fGlobeAltitude);
}

bool CMapController::IsAnimatingToMapView() const {
  if (!m_iAnimating || !m_pAnimation) return false;
  const double end = EndAltitude(*m_pAnimation);
  // The first test excludes the -1 of an animation without keyframes, such as a pause, which would
  // otherwise pass as below the globe.
  return end >= 0 && end < double(m_fGlobeAltitude);
}

vec2i CMapController::GetTargetPosition() const {
  // The followed place comes first; without one the centre of the last view update is the target.
  if (HasTargetPosition()) return vec2i(RoundHalfAway(m_tFollowTarget.x / 32.0), RoundHalfAway(m_tFollowTarget.z / 32.0));
  return m_tViewCentre;
}

// Sets a flat, north-up view from a rectangle in map units without using the camera, filling the
// state that the visibility tests read. The coordinates are multiplied by 32 and must still fit
// into int32.
void CMapController::SetView(const recti& view, uint32 displayLevel) {
  recti r = view;
  r.Normalize();
  // The same order as the camera's footprint, near, far, far, near, with the bottom side as the
  // near edge.
  const vec2i c[4] = {vec2i(r.left * 32, r.bottom * 32), vec2i(r.left * 32, r.top * 32),
                      vec2i(r.right * 32, r.top * 32), vec2i(r.right * 32, r.bottom * 32)};
  m_tFootprint.SetFromCamera(c);
  m_tFootprintExact = m_tFootprint;
  ComputeCornerIndex(m_tFootprint, m_aCornerIndex);
  ComputeCornerIndex(m_tFootprintExact, m_aCornerIndexExact);
  m_bGroundHit = true;
  m_bFlatMode = true;
  m_bPolygonTest = false;
  m_bWrapAround = false;
  m_tDisplayLevels.iCurrent = int32(displayLevel);
  // Makes GetTileLevel and the pixel scale use the given values until UpdateDisplayLevel finds a
  // changed level.
  m_bDirectView = true;
}
