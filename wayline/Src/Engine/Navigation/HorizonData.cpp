/*
 * Computes the sky geometry of a tilted view and the colours that go with it. Update cuts the
 * camera frustum with the ground plane, takes the far edge of the visible ground from the hits,
 * stacks the sky panels on it through BuildPanels and lays the fading band before it. It also
 * tells the view which part of the screen is left for the map. The day/night phase selects the
 * colour set and fades the sky, and the colour setters only mark a gradient as stale, leaving the
 * texture to the next band draw.
 */
#include "Engine/Navigation/HorizonData.h"

#include <cmath>

namespace {
constexpr uint32 Rgba(uint32 r, uint32 g, uint32 b, uint32 a) { return r | g << 8 | b << 16 | a << 24; }
uint32 Channel(uint32 c, int32 shift) { return (c >> shift) & 0xFFu; }

// Ground hit of the edge a-b (plane y = 0); false when the edge stays on one side.
bool HitGround(const double a[3], const double b[3], double out[3]) {
  // A point exactly on the ground counts as below it. Past this test the two heights differ, so
  // the division is never by zero: heights 10 and -30 give t = 10 / 40 = 0.25.
  if ((a[1] <= 0.0) == (b[1] <= 0.0)) return false;
  const double t = a[1] / (a[1] - b[1]);
  for (int32 k = 0; k < 3; ++k) out[k] = a[k] + (b[k] - a[k]) * t;
  out[1] = 0.0;
  return true;
}

void Copy(const double in[3], double out[3]) {
  for (int32 k = 0; k < 3; ++k) out[k] = in[k];
}

// The scale applies to x alone; y and z pass through unchanged.
void StoreVertex(const double p[3], float scale, float out[3]) {
  out[0] = float(p[0] * scale);
  out[1] = float(p[1]);
  out[2] = float(p[2]);
}
}  // namespace

CHorizonData::CHorizonData() {
  m_day[0] = Rgba(147, 203, 255, 255);
  m_day[1] = Rgba(147, 203, 255, 0);
  m_night[0] = Rgba(2, 14, 21, 255);
  m_night[1] = Rgba(2, 14, 21, 0);
  // The band's corners come as two near ones, then two far ones, so u runs from the map towards
  // the sky. The far end thus shows the opaque first colour and the near end the transparent
  // second one.
  static const vec2 kBandUV[4] = {vec2(0.01f, 0.99f), vec2(0.01f, 0.01f), vec2(0.99f, 0.99f), vec2(0.99f, 0.01f)};
  for (int32 i = 0; i < 4; ++i) m_band.uv[i] = kBandUV[i];
}

void CHorizonData::OnContextReset() {
  // The textures are gone with their GL context, so the ids are dropped without deleting anything.
  // The next draw finds kNone and makes them again.
  m_daySky = m_nightSky = kNone;
  m_dayGradient = m_nightGradient = kNone;
}

// Converts to render units of 1/32, so 1.5 becomes 48. The callers have already checked m_pView.
int32 CHorizonData::ScreenY(const double p[3]) const {
  const int32 units[3] = {int32(std::lround(p[0] * 32.0)), int32(std::lround(p[1] * 32.0)),
                          int32(std::lround(p[2] * 32.0))};
  return int32(m_pView->ProjectScreenY(units));
}

void CHorizonData::Update() {
  // Leaves everything as the last frame set it, including the map rectangle.
  if (m_pView && m_pView->IsHorizonForbidden()) return;
  int32 width = 0, height = 0;
  if (m_pView) m_pView->GetScreenSize(&width, &height);
  if (!m_pRenderer || !m_pView || !m_pView->IsController3D() || !m_enabled) {
    m_active = m_bandVisible = false;
    m_horizonLine = m_bandHeight = 0;
    if (m_pView) m_pView->SetMapRect(recti(0, 0, width, height));
    return;
  }
  m_active = true;
  double f[8][3], farDistance = 0.0;
  m_pView->GetFrustum(f, &farDistance);
  double a[3], b[3], c[3], d[3], p[4][3];
  Copy(f[4], a);
  Copy(f[5], b);
  // The first three edges run along one side of the frustum, the last three along the other. With
  // the near corners above ground, a side is crossed twice or not at all, so four hits come in the
  // order near, far, far, near around the visible ground.
  static const int32 kEdges[6][2] = {{2, 6}, {4, 6}, {4, 0}, {1, 5}, {5, 7}, {3, 7}};
  int32 hits = 0;
  for (const auto& e : kEdges) {
    double q[3];
    if (!HitGround(f[e[0]], f[e[1]], q)) continue;
    if (hits < 4) Copy(q, p[hits]);
    // Hits past the fourth are counted but not stored, so that only exactly four pass the test
    // below.
    ++hits;
  }
  if (hits == 4) {
    m_bandVisible = !m_pView->IsBandSuppressed();
    Copy(p[1], c);
    Copy(p[2], d);
  } else {
    m_bandVisible = false;
    Copy(f[6], c);
    Copy(f[7], d);
  }
  // The distance on screen from the top of the far plane to the far edge of the ground. It must be
  // taken here, before the points are scaled and pushed back.
  m_horizonLine = ScreenY(d) - ScreenY(b);
  const double s1 = m_pView->GetFirstScale();
  a[0] *= s1;
  b[0] *= s1;
  c[0] *= s1;
  d[0] *= s1;
  for (int32 i = 0; i < hits && i < 4; ++i) p[i][0] *= s1;
  // Push the far edge back along the view.
  const int32 level = m_pView->GetLevel();
  // The fraction of the far distance to push by. It is fixed below level 160; from there, without
  // the display option, it shrinks as the level grows: 160 gives 0.4 / sqrt(0.5), about 0.57, 320
  // gives 0.4, and it never drops below 0.02.
  double k = 0.0275;
  if (level >= 160)
    k = m_pView->GetDisplayOption() ? 0.01 : std::fmax(0.02, 0.4 / std::sqrt(0.1 * level / 32.0));
  const double push = k * farDistance;
  double axis[3];
  m_pView->GetThirdAxis(axis);
  for (int32 j = 0; j < 3; ++j) {
    a[j] -= axis[j] * push;
    b[j] -= axis[j] * push;
    // The lower points keep their height, so ground hits stay on y = 0; only the upper ones follow
    // the axis vertically.
    if (j == 1) continue;
    c[j] -= axis[j] * push;
    d[j] -= axis[j] * push;
  }
  // The length of the far plane's second side, with x scaled like the points above. Each panel
  // gets 0.34 of it, so three stacked panels reach 1.02 times that length.
  const double dx = (f[5][0] - f[7][0]) * s1, dy = f[5][1] - f[7][1], dz = f[5][2] - f[7][2];
  BuildPanels(b, c, d, 0.34 * std::sqrt(dx * dx + dy * dy + dz * dz));
  if (!m_bandVisible) {
    m_pView->SetMapRect(recti(0, 0, width, height));
    return;
  }
  const float s2 = m_pView->GetSecondScale();
  // The near edge of the band lies 15 % of the way from the far hits to the near ones: with far at
  // 100 and near at 0 it is at 85.
  double near2[3] = {0.85 * p[2][0] + 0.15 * p[3][0], 0.0, 0.85 * p[2][2] + 0.15 * p[3][2]};
  double near1[3] = {0.85 * p[1][0] + 0.15 * p[0][0], 0.0, 0.85 * p[1][2] + 0.15 * p[0][2]};
  const double* corners[4] = {near2, near1, d, c};
  double scaled[4][3];
  for (int32 i = 0; i < 4; ++i) {
    StoreVertex(corners[i], s2, m_band.xyz[i]);
    Copy(corners[i], scaled[i]);
    scaled[i][0] *= s2;
  }
  m_bandHeight = ScreenY(scaled[0]) - ScreenY(scaled[2]);
  // The map starts a fifth of the way down the band, so it runs on beneath the rest. A horizon at
  // 200 with a band of 50 gives a top of 210.
  m_pView->SetMapRect(recti(0, m_horizonLine + m_bandHeight / 5, width, height));
}

// b is the top of the far edge and d its foot, so dir points down and subtracting it climbs. Each
// panel stands on the top edge of the one before, starting from c and d.
void CHorizonData::BuildPanels(const double b[3], const double c[3], const double d[3], double h) {
  double dir[3] = {d[0] - b[0], d[1] - b[1], d[2] - b[2]};
  const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
  // When b and d coincide the direction is zero and the panels collapse to a line, which avoids
  // dividing by zero.
  for (double& v : dir) v = len > 0.0 ? v / len : 0.0;
  const float w = m_pView->GetViewWidth() / (2.0f * kSkyWidth);
  const float s2 = m_pView->GetSecondScale();
  const float heading = m_pView->GetHeadingDegrees();
  double e0[3], e1[3];
  Copy(c, e0);
  Copy(d, e1);
  for (int32 i = 0; i < 3; ++i) {
    double v[4][3];
    for (int32 j = 0; j < 3; ++j) {
      v[0][j] = e0[j] - h * dir[j];
      v[1][j] = e1[j] - h * dir[j];
      v[2][j] = e0[j];
      v[3][j] = e1[j];
    }
    Copy(v[0], e0);
    Copy(v[1], e1);
    THorizonQuad& q = m_panels[i];
    for (int32 n = 0; n < 4; ++n) StoreVertex(v[n], s2, q.xyz[n]);
    // Each higher panel shows the panorama a quarter turn further on. Heading 300 gives 390 for
    // the second panel, wrapped to 30 and u0 = 0.083.
    float deg = heading + 90.0f * float(i);
    if (deg > 360.0f) deg -= 360.0f;
    const float u0 = std::fmin(1.0f, std::fmax(0.0f, deg / 360.0f));
    // The middle panel is upside down in v, so that v has the same value on both sides of each
    // seam.
    const float ta = i == 1 ? 1.0f : 0.0f, tb = i == 1 ? 0.0f : 1.0f;
    q.uv[0] = vec2(u0 + w, ta);
    q.uv[1] = vec2(u0, ta);
    q.uv[2] = vec2(u0 + w, tb);
    q.uv[3] = vec2(u0, tb);
  }
}

void CHorizonData::SetDayColor(uint32 c) {
  uint32 light = 0;
  for (int32 shift = 0; shift < 24; shift += 8) {
    const uint32 ch = Channel(c, shift);
    // Moves each channel 15 % towards white: 147 becomes 147 + 16 = 163. The loop stops before the
    // alpha byte, which leaves this colour transparent.
    const uint32 v = ch + uint32(std::lround((255.0 - ch) * 0.15));
    light |= (v > 255 ? 255 : v) << shift;
  }
  m_day[0] = (c & 0x00FFFFFFu) | 0xFF000000u;
  m_day[1] = light;
  m_dayGradientStale = true;
}

void CHorizonData::SetNightColor(uint32 c) {
  m_night[0] = (c & 0x00FFFFFFu) | 0xFF000000u;
  m_night[1] = c & 0x00FFFFFFu;
  m_nightGradientStale = true;
}

bool CHorizonData::IsNight() const {
  const int32 p = m_pView ? m_pView->GetDayNightPhase() : 0;
  // An unknown phase, 0xFFFF, counts as day, and so does a missing view.
  return p != 0xFFFF && p > 127;
}

int32 CHorizonData::GetScaledAlpha() const {
  if (!m_pView) return 0;
  const int32 a = m_pView->GetSkyAlpha();
  const int32 p = m_pView->GetDayNightPhase();
  // The sky fades out towards the change of picture and in again after it. Alpha 255 gives 127 at
  // phase 64, 1 at 127 and 0 at 128, which hides the switch made by IsNight. Phase 0 and an
  // unknown phase keep the full alpha.
  if (p >= 1 && p <= 127) return a * (128 - p) / 128;
  if (p >= 128 && p <= 255) return a * (p - 128) / 128;
  return a;
}

// Column 0 takes the second colour of the pair and column 127 the first; all rows are alike. The
// buffer must hold 128 * 16 * 4 = 8192 bytes.
void CHorizonData::MakeGradient(const uint32 pair[2], uint8* rgba) {
  for (int32 col = 0; col < kGradientWidth; ++col) {
    const double t = col / double(kGradientWidth - 1);
    for (int32 shift = 0, k = 0; shift < 32; shift += 8, ++k) {
      const double v = t * Channel(pair[0], shift) + (1.0 - t) * Channel(pair[1], shift);
      const int32 iv = int32(v);
      rgba[col * 4 + k] = uint8(iv > 255 ? 255 : iv);
    }
  }
  for (int32 row = 1; row < kGradientHeight; ++row)
    for (int32 i = 0; i < kGradientWidth * 4; ++i) rgba[row * kGradientWidth * 4 + i] = rgba[i];
}

void CHorizonData::Save(THorizonState& s, bool flagsOnly) const {
  s.enabled = m_enabled;
  s.active = m_active;
  s.bandVisible = m_bandVisible;
  // With flagsOnly the geometry already in s stays untouched. Restore copies all of it back
  // regardless, so such a state brings back whatever geometry it held before.
  if (flagsOnly) return;
  s.horizonLine = m_horizonLine;
  s.bandHeight = m_bandHeight;
  for (int32 i = 0; i < 3; ++i) s.panels[i] = m_panels[i];
  s.band = m_band;
}

void CHorizonData::Restore(const THorizonState& s) {
  m_enabled = s.enabled;
  m_active = s.active;
  m_bandVisible = s.bandVisible;
  m_horizonLine = s.horizonLine;
  m_bandHeight = s.bandHeight;
  for (int32 i = 0; i < 3; ++i) m_panels[i] = s.panels[i];
  m_band = s.band;
}
