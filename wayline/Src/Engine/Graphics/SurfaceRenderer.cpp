/*
 * Keeps the sun-light settings and generates what building walls need: vertices, texture
 * coordinates and texture pixels. Vertices and coordinates live in one block arena that Init
 * creates, so an allocation before Init gives null. ResetFrame empties the arena, after which
 * pointers handed out earlier must not be used. BuildWallVertices and EnsureWallTexCoords rely on
 * the same vertex order, so they must be changed together.
 */
#include "Engine/Graphics/SurfaceRenderer.h"

#include <cmath>
#include <cstring>

#include "SearchSys/inc/Common/SunriseSunset.h"

namespace {

const double kDegToRad = 0.017453292519943295;

float BitsToFloat(uint32 bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

int32 RoundAway(double v) { return int32(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// The brightness curve of the wall and shade textures for r of n rows.
int32 Curve(int32 r, int32 n, double offset, double range) {
  // Both callers pass an offset and range that add up to 1, so log2 values from offset to 1 map to
  // 0..175. The offset is the value at r = 1, which gives 0; r = n overshoots to about 180.
  const double t = double(r) / double(n) * 1.5574077;
  const double c = std::pow((std::atan(2 * t - 1) + 1) / 2, 0.15) + 1;
  return RoundAway((std::log2(c) - offset) / range * 175);
}

}  // namespace

CSurfaceRenderer::CSurfaceRenderer(ISurfaceHost& host)
    : m_host(host),
      m_buildingLight(BitsToFloat(0xBEBFE804u), BitsToFloat(0xBF4CCCCDu), BitsToFloat(0x3EEFE1FCu)),
      m_sunDirection(m_buildingLight) {
  m_sunTime.FromFields(2010, 3, 21, 12, 0, 0, 0);
}

CSurfaceRenderer::~CSurfaceRenderer() {
  delete m_pArena;
}

bool CSurfaceRenderer::Init() {
  delete m_pArena;
  m_texCoords = nullptr;
  m_texCoordCapacity = 0;
  m_pArena = new tq7PBlockAlloc();
  return m_pArena != nullptr;
}

void CSurfaceRenderer::EnableSunLighting() {
  if (!m_sunEnabled) m_host.SetRedrawFlags(3);
  m_sunEnabled = true;
}

void CSurfaceRenderer::DisableSunLighting() {
  if (m_sunEnabled) m_host.SetRedrawFlags(3);
  m_sunEnabled = false;
}

void CSurfaceRenderer::SetSunLightingMode(int32 mode) {
  if (mode != m_sunMode) m_host.SetRedrawFlags(3);
  m_sunMode = mode;
}

void CSurfaceRenderer::SetSunLightingTime(const tq7PTime& time) {
  if (time.GetValue() != m_sunTime.GetValue()) m_host.SetRedrawFlags(3);
  m_sunTime = time;
}

// Uses the clock's current time, not m_sunTime. If the host finds no position, the last direction
// stays. The result is a unit vector pointing away from the sun: a zenith of 0 gives (0, -1, 0),
// straight down.
void CSurfaceRenderer::UpdateSunDirection(double latitude, double longitude, float altitude) {
  tq7PTime now;
  now.SetNowUTC();
  double z = 0, a = 0;
  if (!m_host.ComputeSunPosition(latitude, longitude, altitude, now.GetValue(), z, a)) return;
  z *= kDegToRad;
  a *= kDegToRad;
  m_sunDirection = vec3(float(-std::sin(z) * std::sin(a)), float(-std::cos(z)), float(-std::sin(z) * std::cos(a)));
}

bool CSurfaceRenderer::IsNight(double latitude, double longitude, float altitude, const tq7PTime& when) {
  return IsNightAt(latitude, longitude, altitude, when);
}

bool CSurfaceRenderer::IsNight(const ISunPlace& where, const tq7PTime& when) {
  return IsNightAt(where.GetLatitude(), where.GetLongitude(), where.GetElevation(), when);
}

int32* CSurfaceRenderer::BuildWallVertices(const TBuildingOutlineItem& item, const TBuildingOutline& o,
                                           uint32& vertices) {
  uint32 base = 0;
  if (m_host.Get3DDisplayFlags() & 1) {
    base = o.base;
    // Adding 14400 in unsigned arithmetic tests both ends at once: bases from -14400 to 284800
    // pass, while -14401 wraps to 0xFFFFFFFF and fails.
    if (uint32(base + 14400u) > 299200u) return nullptr;
  }
  // The point count is bounded by the points the outline holds.
  uint32 n = o.pointCount & 0x7FFF;
  if (n > o.offsets.size() / 2) n = uint32(o.offsets.size() / 2);
  vertices = 2 * n;
  // An empty outline still gets room for one point, because null means failure to the caller.
  int32* v = static_cast<int32*>(AllocFrame(uint32(sizeof(int32)) * 6 * (n ? n : 1)));
  if (!v) return nullptr;
  for (uint32 k = 0; k < n; ++k) {
    const int32 x = item.origin.x + o.offsets[2 * k], y = item.origin.y + o.offsets[2 * k + 1];
    int32* p = v + 6 * k;
    p[0] = x, p[1] = int32(base), p[2] = y;
    p[3] = x, p[4] = int32(base + o.height), p[5] = y;
  }
  return v;
}

// Even vertices are wall bottoms, odd ones tops. 1/512 is half of 1/256, the middle of the wall
// texture's first row. A larger n takes a new block; the old one stays in the arena until the
// reset.
const float* CSurfaceRenderer::EnsureWallTexCoords(uint32 n) {
  if (m_texCoords && m_texCoordCapacity >= n) return m_texCoords;
  m_texCoords = static_cast<float*>(AllocFrame(uint32(sizeof(float)) * 2 * (n ? n : 1)));
  if (!m_texCoords) {
    m_texCoordCapacity = 0;
    return nullptr;
  }
  m_texCoordCapacity = n;
  for (uint32 i = 0; i < n; ++i) {
    m_texCoords[2 * i] = 0;
    m_texCoords[2 * i + 1] = (i & 1) ? BitsToFloat(0x3B000000u) : 1.0f;
  }
  return m_texCoords;
}

uint32 CSurfaceRenderer::GetModelColour() {
  uint32 colour = 0xFFFFFFFFu;
  if (m_host.AreObjectsDimmed()) colour = 0xAAFFFFFFu;
  const uint8 a = m_host.GetObjectTransparency();
  // Transparency replaces the dimmed alpha rather than combining with it: dimmed with 128 gives
  // 0x80FFFFFF.
  if (a != 255) colour = uint32(a) << 24 | 0xFFFFFFu;
  return colour;
}

void CSurfaceRenderer::ResetFrame() {
  m_texCoords = nullptr;
  m_texCoordCapacity = 0;
  if (m_pArena) m_pArena->Reset();
}

void CSurfaceRenderer::BuildWallPixels(uint32 colour, uint8* out) {
  for (int32 i = 0; i < kWallTextureHeight; ++i) {
    // Alpha falls from about 180 in row 0 to the floor of 40; the colour word's own alpha is not
    // used. Rows after the first are darkened, so 255 becomes 214.
    const int32 a = Curve(256 - i, 256, 0.78114396, 0.21885604);
    uint8 px[4] = {uint8(colour), uint8(colour >> 8), uint8(colour >> 16), uint8(a > 40 ? a : 40)};
    if (i > 0)
      for (int c = 0; c < 3; ++c) px[c] = uint8(double(px[c]) * 0.84);
    for (int32 x = 0; x < kWallTextureWidth; ++x) std::memcpy(out + 4 * (i * kWallTextureWidth + x), px, 4);
  }
}

void CSurfaceRenderer::BuildShadePixels(uint8* out) {
  for (int32 i = 0; i < kShadeTextureHeight; ++i) {
    // r stays at 1 or more here. At 0 the curve is about -4, which & 255 would turn into 252.
    const int32 a = Curve(128 - i, 128, 0.7836517, 0.21634829) & 255;
    std::memset(out + i * kWallTextureWidth, a > 40 ? a : 40, kWallTextureWidth);
  }
}
