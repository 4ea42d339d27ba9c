/*
 * Turns positions in map units into what the renderer draws: a rotated quad, an accuracy circle
 * and a direction cone, in render units of 32 per map unit. SetPosition and SetMapPosition store
 * the place and rebuild the quad, while Prepare decides visibility and builds circle and cone for
 * the Draw that follows. The accuracy runs through GetShownAccuracy, which advances the animation
 * and refreshes the circle's radii, so it has to be called before those radii are read. In the
 * augmented-reality view Prepare passes the work to the following car instead.
 */
#include "Engine/Navigation/NavigationArrow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <IconApi.h>

#include "Engine/Navigation/FollowCar.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Types.h"

namespace {
constexpr double kDegree = 0.017453292519943295;
constexpr double kHalfSqrt2 = 0.7071067811865476;

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. The result has to fit in
// 32 bits.
int32 RoundAway(double v) { return int32(std::lround(v)); }

// Textures are allocated in powers of two (at most 4096).
int32 TextureSide(int32 v) {
  // 212 gives 256, 256 stays 256, and anything above 4096 gives 4096.
  int32 p = 1;
  while (p < v && p < 4096) p <<= 1;
  return p;
}
}  // namespace

void CIconTexture::SetContentSize(int32 width, int32 height) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  // BuildQuad calls this for each new position; without the early return every one of them would
  // have the texture made again.
  if (width == m_content[0] && height == m_content[1]) return;
  m_stale = true;
  m_content[0] = width;
  m_content[1] = height;
  m_size[0] = TextureSide(width);
  m_size[1] = TextureSide(height);
}

CNavigationArrow::CNavigationArrow() {
  for (vec2i& p : m_quad) p = vec2i(0, 0);
  for (vec2i& p : m_circle) p = vec2i(0, 0);
  for (vec2i& p : m_cone) p = vec2i(0, 0);
  std::memset(m_circleUV, 0, sizeof(m_circleUV));
}

CNavigationArrow::~CNavigationArrow() {
  delete m_pFollowCar;
  for (tq7Api::IIcon*& icon : m_icons) {
    delete icon;
    icon = nullptr;
  }
}

void CNavigationArrow::OnContextReset() {
  // The ids are dropped without deleting, since the textures went with the old context. The next
  // Get finds no id and makes the texture again.
  m_arrowTexture.Forget();
  m_circleTexture.Forget();
  if (m_pFollowCar) m_pFollowCar->OnContextReset();
}

bool CNavigationArrow::LateInit(IFollowCarSource* source) {
  // A repeated call keeps the first car together with its source; the new source is ignored.
  if (m_pFollowCar) return true;
  // The model comes with the GL side's renderer and the archive path.
  CFollowCar* car = new CFollowCar(nullptr);
  IArrowFollowCar* follow = car ? new CArrowFollowCar(car, source) : nullptr;
  if (!follow) {
    delete car;
    TQ7_LOG(TQ7_LOG_ERROR, "Allocation for m_pFollowCar failed!");
    return false;
  }
  m_pFollowCar = follow;
  return true;
}

void CNavigationArrow::SaveState(vec2i* nextTurn, TFollowCarState* car) const {
  *nextTurn = m_nextTurn;
  // Without a following car the caller's state record stays untouched.
  if (m_pFollowCar && car) m_pFollowCar->SaveState(car);
}

void CNavigationArrow::RestoreState(const vec2i& nextTurn, const TFollowCarState* car) {
  m_nextTurn = nextTurn;
  if (!m_pFollowCar) return;
  const TFollowCarState fresh;
  m_pFollowCar->RestoreState(car ? *car : fresh);
}

void CNavigationArrow::SetGpsTexture(const tq7Api::IIcon* const icons[8]) {
  TQ7_LOG(TQ7_LOG_DEBUG, "UI called set GPS texture");
  for (int32 i = 0; i < 8; ++i) {
    delete m_icons[i];
    // A null array or a null entry empties the slot. ChooseTexture turns to these icons only when
    // all eight are set, so one gap brings back the built-in icon ids.
    m_icons[i] = icons && icons[i] ? icons[i]->Clone() : nullptr;
  }
}

void CNavigationArrow::SetMapPosition(int32 x, int32 y) {
  if (x == kNone && y == kNone) {
    m_visible = false;
    m_position = vec2i(kNone, kNone);
    m_render = vec2d(double(kNone), double(kNone));
    m_renderInt = vec2i(kNone, kNone);
    // A hidden arrow forgets its accuracy: the first one after it shows at
    // once.
    m_target = -1.0;
    m_hasAccuracy = false;
    m_animating = false;
    m_shown = 0.0;
    return;
  }
  // A position without an accuracy: the circle keeps what it shows (and a
  // running change goes on), so that the accuracy given with the next
  // position is compared with it and a change animates.
  m_position = vec2i(x, y);
  // 32 render units make one map unit: x = 100 becomes 3200.
  m_render = vec2d(double(x) * 32.0, double(y) * 32.0);
  m_renderInt = vec2i(RoundAway(m_render.x), RoundAway(m_render.y));
  BuildQuad();
}

void CNavigationArrow::SetPosition(const vec2d& p, double heading, double accuracy, double coneDegrees, bool mode,
                                   float speed) {
  // The fraction survives only in the render position: p.x = 10.3 gives 329.6 here, 330 in
  // m_renderInt and 10 in m_position.
  m_render = vec2d(p.x * 32.0, p.y * 32.0);
  m_renderInt = vec2i(RoundAway(m_render.x), RoundAway(m_render.y));
  m_position = vec2i(RoundAway(p.x), RoundAway(p.y));
  UpdateAccuracy(accuracy < 0.0 ? 0.0 : accuracy);
  // m_headingSet stays false until a real heading arrives, and GetHeading reports nothing before
  // that.
  if (heading != 2147483647.0) {
    m_heading = heading;
    m_headingSet = true;
  }
  // The angle is held between 5 and 60 degrees: 2 becomes 5 and 90 becomes 60. It counts to each
  // side of the heading, so 30 opens a cone 60 degrees wide.
  double half = coneDegrees > 5.0 ? coneDegrees * kDegree : 5.0 * kDegree;
  if (half > 3.141592653589793 / 3.0) half = 3.141592653589793 / 3.0;
  m_coneHalf = half;
  m_mode = mode;
  m_speed = speed;
  // Comes after heading, mode and speed are stored, because the quad's rotation and its anchor
  // (through IsMoving) depend on them.
  BuildQuad();
  recti rect;
  GetMapRect(rect);
  if (m_pView && m_pView->HasController() && m_pView->IsRectVisible(rect)) m_pView->RequestRedraw();
}

bool CNavigationArrow::SetCustomSize(int32 width, int32 height) {
  if (!m_pView) return false;
  int32 w = 0, h = 0;
  m_pView->GetScreenSize(&w, &h);
  if (width < 0 || height < 0 || width > w / 2 || height > h / 2) return false;
  m_custom[0] = width;
  m_custom[1] = height;
  // The quad keeps its old size until it is built again, by UpdateQuad or by a new position.
  m_hasCustom = true;
  return true;
}

void CNavigationArrow::GetSize(int32* width, int32* height) {
  if (m_hasCustom) {
    *width = m_custom[0];
    *height = m_custom[1];
    return;
  }
  if (m_pView && (m_pView->GetProductCode() & 0xFFFF) == 48) {
    *width = *height = 100;
    return;
  }
  // On an 800 x 480 screen this gives 2 x 0.08485 x 480 = 81.456, so 81 each way. Without a view
  // both sides are 0.
  int32 w = 0, h = 0;
  if (m_pView) m_pView->GetScreenSize(&w, &h);
  *width = *height = RoundAway(2.0 * 0.08485 * double(w < h ? w : h));
}

bool CNavigationArrow::GetHeading(double* out) const {
  // On false the caller's value is left as it was.
  if (!m_mode || !m_headingSet) return false;
  *out = m_heading;
  return true;
}

// Finds how many render units the sprite's pixel size covers at the reference point, then rotates,
// stretches and shifts the four corners around the position. The fifth point repeats the first to
// close the outline.
void CNavigationArrow::BuildQuad() {
  int32 w = 0, h = 0;
  GetSize(&w, &h);
  const double aspect = w == 0 ? 1.0 : double(h) / double(w);
  // Half the diagonal of a square as wide as the sprite: a width of 100 gives about 70.7 pixels.
  m_r0 = double(w) * 0.70710677;
  m_radius = 0.0;
  if (m_pView) {
    const vec2i ref = m_pView->GetReferencePoint();
    const int32 d = RoundAway(m_r0);
    vec2d a, b;
    // Two screen points m_r0 pixels left and right of the reference point are taken to the map,
    // and half their distance is the radius there. If either misses the map the radius stays 0 and
    // the quad shrinks to a point.
    if (m_pView->Unproject(vec2i(ref.x - d, ref.y), &a) && m_pView->Unproject(vec2i(ref.x + d, ref.y), &b)) {
      const double dx = (b.x - a.x) * m_pView->GetFirstScale(), dy = b.y - a.y;
      m_radius = std::sqrt(dx * dx + dy * dy) / 2.0;
    }
  }
  // Back from half diagonal to half sides: the factors 0.7071 in m_r0 and here multiply to one
  // half, so a spans about half the sprite's width.
  const double a = m_radius * kHalfSqrt2, b = m_radius * kHalfSqrt2 * aspect;
  const double c = std::cos(m_heading), s = std::sin(m_heading);
  const double s2 = m_pView ? m_pView->GetSecondScale() : 1.0;
  const double offsets[4][2] = {{-a, -b}, {a, -b}, {a, b}, {-a, b}};
  double corner[4][2];
  for (int32 i = 0; i < 4; ++i) {
    const double dx = offsets[i][0], dy = offsets[i][1];
    // Heading 0 points along +y and a quarter turn along +x. The horizontal scale is applied after
    // the rotation, so the rectangle turns undistorted.
    corner[i][0] = (dx * c + dy * s) * s2;
    corner[i][1] = dy * c - dx * s;
  }
  double ax = 0.0, ay = 0.0;
  float f = 0.5f, g = 0.5f;
  if (IsMoving()) {
    m_pView->GetAnchor(&f, &g);
    // Bilinear weights that add up to 1. With f = g = 0.5 the position is the sprite's centre;
    // with f = 0.5 and g = 1 it is the middle of the rear edge, between corners 0 and 1.
    const double w4[4] = {(1.0 - f) * g, double(f) * g, f * (1.0 - g), (1.0 - f) * (1.0 - g)};
    for (int32 i = 0; i < 4; ++i) {
      ax += w4[i] * corner[i][0];
      ay += w4[i] * corner[i][1];
    }
  }
  for (int32 i = 0; i < 4; ++i)
    m_quad[i] = vec2i(RoundAway(m_render.x - ax + corner[i][0]), RoundAway(m_render.y - ay + corner[i][1]));
  m_quad[4] = m_quad[0];
  // For a width of 100 the content is 212 pixels wide, inside a texture of 256.
  m_arrowTexture.SetContentSize(RoundAway(3.0 * m_r0), RoundAway(3.0 * m_r0 * aspect));
}

bool CNavigationArrow::IsMoving() {
  // A missing view gives false, and BuildQuad relies on that when it uses m_pView after a true
  // result.
  if (!m_pView || !m_mode || m_pView->IsFollowingRoute()) return false;
  const int32 mode = m_pView->GetViewMode();
  return (m_pView->IsGuidanceOrRouteActive() || m_speed > 5.0f) && (mode == 1 || mode == 4);
}

bool CNavigationArrow::ShowsCircle() {
  // Prepare, GetMapRect and Draw share this test, so the circle is built, measured and drawn under
  // the same condition.
  return m_circleEnabled && m_pView && !m_pView->HasRouteActivity() && !m_pView->IsTopView();
}

void CNavigationArrow::GetMapRect(recti& out) {
  int32 hx = 30, hy = 30;
  if (m_arrowEnabled) {
    int32 minX = m_quad[0].x, maxX = minX, minY = m_quad[0].y, maxY = minY;
    for (int32 i = 1; i < 4; ++i) {
      if (m_quad[i].x < minX) minX = m_quad[i].x;
      if (m_quad[i].x > maxX) maxX = m_quad[i].x;
      if (m_quad[i].y < minY) minY = m_quad[i].y;
      if (m_quad[i].y > maxY) maxY = m_quad[i].y;
    }
    // The quad is in render units, so 64 both halves the width and converts it to map units: 6400
    // gives 100. The radii below are halves already and need only 32.
    if ((maxX - minX) / 64 > hx) hx = (maxX - minX) / 64;
    if ((maxY - minY) / 64 > hy) hy = (maxY - minY) / 64;
  }
  // The call also refreshes m_rx and m_ry, so it must stay ahead of their use.
  if (ShowsCircle() && GetShownAccuracy() > 0.0) {
    if (m_rx / 32 > hx) hx = m_rx / 32;
    if (m_ry / 32 > hy) hy = m_ry / 32;
  }
  // A position at the ends of the range (a hidden arrow) keeps its rectangle
  // inside the range instead of overflowing.
  auto held = [](int64 v) { return int32(std::clamp<int64>(v, INT32_MIN, INT32_MAX)); };
  out = recti(held(int64(m_position.x) - hx), held(int64(m_position.y) - hy), held(int64(m_position.x) + hx),
              held(int64(m_position.y) + hy));
}

void CNavigationArrow::UpdateAccuracy(double value) {
  // Read before the target changes, since a new animation starts from the value on screen.
  const double shown = GetShownAccuracy();
  if (!m_hasAccuracy) {
    m_hasAccuracy = true;
    m_start = m_target = m_shown = value;
    m_animating = false;
  } else if (value != m_target) {
    // While going from 10 to 50 with 30 shown, a new 40 lies on the way and only moves the target;
    // the clock runs on. A new 20 lies behind and starts a fresh change from 30.
    const bool between = m_animating && ((value >= shown && value <= m_target) || (value <= shown && value >= m_target));
    if (between) {
      m_target = value;
    } else {
      m_start = shown;
      m_target = value;
      m_animating = true;
      m_clock.Reset();
      m_clock.Start();
    }
  }
  // Brings the shown value and the radii in line with the new target.
  GetShownAccuracy();
}

double CNavigationArrow::GetShownAccuracy() {
  if (!m_hasAccuracy) return 0.0;
  if (m_animating) {
    // Linear over 900 ms: from 10 to 50, 30 is shown after 450 ms.
    double t = m_clock.GetCurrent(1) / double(kAnimationMs);
    if (t >= 1.0) {
      t = 1.0;
      m_animating = false;
    }
    m_shown = m_start + t * (m_target - m_start);
    // Each step of a running change asks for the next frame, which keeps the animation going.
    if (m_pView) m_pView->RequestRedraw();
  } else {
    m_shown = m_target;
  }
  const double s2 = m_pView ? m_pView->GetSecondScale() : 1.0;
  // An accuracy of 30 gives a vertical radius of 600 render units; the horizontal one takes the
  // map's scale as well.
  m_rx = RoundAway(20.0 * m_shown * s2);
  m_ry = RoundAway(20.0 * m_shown);
  return m_shown;
}

uint32 CNavigationArrow::ChooseTexture() {
  if (!m_pView) return CIconTexture::kNone;
  const int32 mode = m_pView->GetViewMode();
  const bool moving = IsMoving();
  const bool tilted = !m_pView->Is2D() && m_pView->GetTilt() < 60.0f;
  bool all = true;
  for (tq7Api::IIcon* icon : m_icons) all = all && icon;
  // Bit 2 marks tilted, bit 1 is set when standing, and the state fills the lowest bit: state 1
  // moving in a flat view gives 1, state 1 standing in a tilted view gives 7. States 0 and 1 keep
  // the index below 8, as DrawSprite needs to index m_icons.
  if (all) return kTextureIndexBase + uint32((m_state | (tilted ? 4 : 0) | (moving ? 2 : 0)) ^ 2);
  if ((m_pView->GetProductCode() & 0xFFFF) == 48) {
    if (mode < 0) return CIconTexture::kNone;
    return mode == 3 || (mode == 4 && m_pView->GetSpeedKmh() > 1.0f) ? 24229u : 24227u;
  }
  if (m_state == 1) return moving ? 6019u : 6021u;
  return moving ? 6020u : 6022u;
}

void CNavigationArrow::BuildCircle() {
  const int32 x = m_renderInt.x, y = m_renderInt.y, rx = m_rx, ry = m_ry;
  // A fan from the centre around the eight border points of a rectangle; the last vertex repeats
  // the first border point to close it.
  const vec2i p[kCircleVertices] = {vec2i(x, y),           vec2i(x - rx, y - ry), vec2i(x, y - ry), vec2i(x + rx, y - ry),
                                    vec2i(x + rx, y),      vec2i(x + rx, y + ry), vec2i(x, y + ry), vec2i(x - rx, y + ry),
                                    vec2i(x - rx, y),      vec2i(x - rx, y - ry)};
  const float u = m_circleTexture.GetUsedU(), v = m_circleTexture.GetUsedV();
  // The icon holds one quarter of the disc, its centre in the (1, 1)
  // corner; the fan mirrors it into the four quarters.
  const float uv[kCircleVertices][2] = {{u, v}, {0, 0}, {u, 0}, {0, 0}, {0, v}, {0, 0}, {u, 0}, {0, 0}, {0, v}, {0, 0}};
  for (int32 i = 0; i < kCircleVertices; ++i) {
    m_circle[i] = p[i];
    m_circleUV[2 * i] = uv[i][0];
    m_circleUV[2 * i + 1] = uv[i][1];
  }
  m_circleCount = kCircleVertices;
}

void CNavigationArrow::BuildCone() {
  const double R = 128.0 * 32.0 * double(m_pView->GetScaleValue());
  const double s2 = m_pView->GetSecondScale();
  m_cone[0] = m_renderInt;
  for (int32 i = 0; i < kConeVertices - 1; ++i) {
    // The 64 rim points run in 63 equal steps from heading plus half angle down to heading minus
    // half angle, so both edges are hit exactly.
    const double angle = m_heading + m_coneHalf - 2.0 * m_coneHalf * double(i) / double(kConeVertices - 2);
    m_cone[i + 1] = vec2i(m_renderInt.x + RoundAway(s2 * R * std::sin(angle)), m_renderInt.y + RoundAway(R * std::cos(angle)));
  }
  m_coneCount = kConeVertices;
}

bool CNavigationArrow::CarShown() const {
  // Uses the view without a test; Prepare and Draw have checked it before they call.
  return m_pFollowCar && m_pView->IsAugmentedRealityReady() && m_pView->IsGuidanceRunning();
}

void CNavigationArrow::Prepare(int32 positionState, bool cone) {
  if (!m_pView || !m_pView->HasController()) return;
  if (m_position.x == kNone || m_position.y == kNone) {
    m_visible = false;
    return;
  }
  // The augmented-reality view hands the drawing to the following car.
  if (m_pView->IsAugmentedReality()) {
    if (CarShown()) m_pFollowCar->Update(m_nextTurn);
    return;
  }
  recti rect;
  GetMapRect(rect);
  m_visible = m_pView->IsRectVisible(rect);
  if (!m_visible) return;
  m_state = positionState;
  // Cleared for each visible frame, so that Draw does not repeat a circle or cone that is no
  // longer wanted.
  m_circleCount = m_coneCount = 0;
  if (ShowsCircle()) {
    if (GetShownAccuracy() > 0.0) BuildCircle();
    if (cone && (m_pView->GetProductCode() & 0xFFFF) != 48) BuildCone();
  }
}

