#include "Engine/Graphics/SurfaceRenderer.h"

#include <cmath>
#include <cstring>

#include "Engine/Graphics/Hardware/HWBuffer.h"
#include "Engine/Graphics/Renderer.h"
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
  const double t = double(r) / double(n) * 1.5574077;
  const double c = std::pow((std::atan(2 * t - 1) + 1) / 2, 0.15) + 1;
  return RoundAway((std::log2(c) - offset) / range * 175);
}

// A texture of the buildings from its pixels; -1 when it cannot be made.
int32 LoadBuildingTexture(CRenderer& renderer, int32 width, int32 height, int32 format, const uint8* pixels) {
  CRenderer::TTextureParam p;
  p.width = width;
  p.height = height;
  p.format = format;
  const uint32 id = renderer.LoadTexture(p, pixels, ETO_Buildings);
  return id == 0xFFFFFFFFu ? -1 : int32(id);
}

}  // namespace

CSurfaceRenderer::CSurfaceRenderer(ISurfaceHost& host)
    : m_host(host),
      m_buildingLight(BitsToFloat(0xBEBFE804u), BitsToFloat(0xBF4CCCCDu), BitsToFloat(0x3EEFE1FCu)),
      m_sunDirection(m_buildingLight) {
  m_sunTime.FromFields(2010, 3, 21, 12, 0, 0, 0);
}

bool CSurfaceRenderer::Init() {
  m_arena.Reset();
  m_texCoords = nullptr;
  m_texCoordCapacity = 0;
  return true;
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

int32* CSurfaceRenderer::BuildWallVertices(const TBuildingOutlineItem& item, const TBuildingOutline& o,
                                           uint32& vertices) {
  uint32 base = 0;
  if (m_host.Get3DDisplayFlags() & 1) {
    base = o.base;
    if (uint32(base + 14400u) > 299200u) return nullptr;
  }
  // The point count is bounded by the points the outline holds.
  uint32 n = o.pointCount & 0x7FFF;
  if (n > o.offsets.size() / 2) n = uint32(o.offsets.size() / 2);
  vertices = 2 * n;
  int32* v = static_cast<int32*>(m_arena.Alloc(uint32(sizeof(int32)) * 6 * (n ? n : 1)));
  if (!v) return nullptr;
  for (uint32 k = 0; k < n; ++k) {
    const int32 x = item.origin.x + o.offsets[2 * k], y = item.origin.y + o.offsets[2 * k + 1];
    int32* p = v + 6 * k;
    p[0] = x, p[1] = int32(base), p[2] = y;
    p[3] = x, p[4] = int32(base + o.height), p[5] = y;
  }
  return v;
}

const float* CSurfaceRenderer::EnsureWallTexCoords(uint32 n) {
  if (m_texCoords && m_texCoordCapacity >= n) return m_texCoords;
  m_texCoords = static_cast<float*>(m_arena.Alloc(uint32(sizeof(float)) * 2 * (n ? n : 1)));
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

namespace {

// The outline's walls with that polygon flag word; false when its vertices
// cannot be made. Index lists naming a vertex the outline does not have
// are not drawn.
bool DrawWalls(CSurfaceRenderer& s, CRenderer& renderer, const TBuildingOutlineItem& item, uint32 flags) {
  for (uint32 i = 0; i < item.outlines.size(); ++i) {
    const TBuildingOutline& o = item.outlines[i];
    uint32 n = 0;
    const int32* v = s.BuildWallVertices(item, o, n);
    if (!v) return false;
    const float* uv = s.EnsureWallTexCoords(n);
    if (!uv) return false;
    bool valid = !o.indices.empty();
    for (uint32 k = 0; k < o.indices.size(); ++k) valid = valid && o.indices[k] < n;
    if (!valid) continue;
    TPolygonDesc d;
    d.nVertices = int32(n);
    d.nIndices = int32(o.indices.size());
    d.pPositions = v;
    d.pTexCoords = uv;
    d.pIndices = o.indices.data();
    d.nFlags = flags;
    renderer.DrawPolygon3D(d, false);
  }
  return true;
}

}  // namespace

bool CSurfaceRenderer::DrawOutlineWalls(CRenderer& renderer, const TBuildingOutlineItem& item) {
  return DrawWalls(*this, renderer, item, 0x808);
}

bool CSurfaceRenderer::DrawItemWalls(CRenderer& renderer, const TBuildingOutlineItem& item) {
  return DrawWalls(*this, renderer, item, 0x108);
}

uint32 CSurfaceRenderer::GetModelColour() {
  uint32 colour = 0xFFFFFFFFu;
  if (m_host.AreObjectsDimmed()) colour = 0xAAFFFFFFu;
  const uint8 a = m_host.GetObjectTransparency();
  if (a != 255) colour = uint32(a) << 24 | 0xFFFFFFu;
  return colour;
}

bool CSurfaceRenderer::DrawLandmarkModel(CRenderer& renderer, TLandmarkModel& model) {
  int32 base = 0;
  if (m_host.Get3DDisplayFlags() & 1) {
    if (uint32(model.base + 14400u) > 299200u) return false;
    base = int32(model.base);
  }
  if (model.textureId == -1 && !model.image.empty() && model.imageWidth > 0 && model.imageHeight > 0 &&
      model.image.size() >= size_t(model.imageWidth) * size_t(model.imageHeight)) {
    CRenderer::TTextureParam p;
    p.width = model.imageWidth;
    p.height = model.imageHeight;
    p.format = model.alpha ? 0x4101 : 0x3100;
    const uint32 id = renderer.LoadTexture(p, reinterpret_cast<const uint8*>(model.image.data()), ETO_Buildings);
    model.textureId = id == 0xFFFFFFFFu ? -1 : int32(id);
    model.image.clear();
  }
  const bool textured = model.textureId != -1;
  CHWBuffer* batch = textured ? renderer.GetHWBuffer(0) : nullptr;
  const uint32 colour = GetModelColour();
  if (textured) {
    renderer.SetColor(colour, false);
    renderer.Enable(PF_Texture);
    renderer.SetActiveTexture(uint32(model.textureId));
    if (batch) batch->Begin(4);
  }
  // The fan order shared by every face: 0 1 2, 0 2 3, ...
  std::vector<uint16> fan;
  const uint32 vertexCount = uint32(model.vertices.size() / 3);
  for (uint32 f = 0; f < model.faces.size(); ++f) {
    const TModelFace& face = model.faces[f];
    const uint32 n = uint32(face.indices.size());
    if (n < 3) continue;
    bool valid = true;
    for (uint32 k = 0; k < n; ++k) valid = valid && face.indices[k] < vertexCount;
    if (!valid) continue;
    while (fan.size() < size_t(3) * (n - 2)) {
      const uint16 k = uint16(fan.size() / 3 + 1);
      fan.push_back(0);
      fan.push_back(k);
      fan.push_back(uint16(k + 1));
    }
    int32* v = static_cast<int32*>(m_arena.Alloc(uint32(sizeof(int32)) * 3 * n));
    float* normals = static_cast<float*>(m_arena.Alloc(uint32(sizeof(float)) * 3 * n));
    if (!v || !normals) {
      if (textured && batch) batch->Flush();
      if (textured) renderer.Disable(PF_Texture);
      return false;
    }
    for (uint32 k = 0; k < n; ++k) {
      const int32* src = &model.vertices[size_t(face.indices[k]) * 3];
      v[3 * k] = src[0], v[3 * k + 1] = src[1] + base, v[3 * k + 2] = src[2];
      normals[3 * k] = -face.normal[0], normals[3 * k + 1] = face.normal[1], normals[3 * k + 2] = face.normal[2];
    }
    TPolygonDesc d;
    d.nVertices = int32(n);
    d.nIndices = int32(3 * (n - 2));
    d.pPositions = v;
    d.pNormals = normals;
    d.pIndices = fan.data();
    d.nFlags = 0x208;
    if (textured) {
      d.pTexCoords = face.texCoords.size() >= size_t(2) * n ? face.texCoords.data() : nullptr;
      // The hardware batch holds no normals: the batched faces go without.
      if (batch) d.pNormals = nullptr;
      renderer.DrawPolygon3D(d, batch != nullptr);
    } else {
      renderer.SetColor(face.colour, true);
      renderer.DrawPolygon3D(d, false);
    }
  }
  if (textured) {
    if (batch) batch->Flush();
    renderer.Disable(PF_Texture);
  }
  return true;
}

bool CSurfaceRenderer::EndFrame() {
  m_texCoords = nullptr;
  m_texCoordCapacity = 0;
  m_arena.Reset();
  return true;
}

void CSurfaceRenderer::BuildWallPixels(uint32 colour, uint8* out) {
  for (int32 i = 0; i < kWallTextureHeight; ++i) {
    const int32 a = Curve(256 - i, 256, 0.78114396, 0.21885604);
    uint8 px[4] = {uint8(colour), uint8(colour >> 8), uint8(colour >> 16), uint8(a > 40 ? a : 40)};
    if (i > 0)
      for (int c = 0; c < 3; ++c) px[c] = uint8(double(px[c]) * 0.84);
    for (int32 x = 0; x < kWallTextureWidth; ++x) std::memcpy(out + 4 * (i * kWallTextureWidth + x), px, 4);
  }
}

void CSurfaceRenderer::BuildShadePixels(uint8* out) {
  for (int32 i = 0; i < kShadeTextureHeight; ++i) {
    const int32 a = Curve(128 - i, 128, 0.7836517, 0.21634829) & 255;
    std::memset(out + i * kWallTextureWidth, a > 40 ? a : 40, kWallTextureWidth);
  }
}

bool CSurfaceRenderer::BindWallTexture(CRenderer& renderer) {
  const uint32 colour = (m_host.GetWallLayerColour() & 0x00FFFFFFu) | 0xAF000000u;
  if (m_wallTexture != -1) {
    if (m_wallColour == colour) {
      renderer.SetActiveTexture(uint32(m_wallTexture));
      return true;
    }
    uint32 id = uint32(m_wallTexture);
    renderer.DeleteTexture(id);
    m_wallTexture = -1;
  }
  tq7std::vector<uint8> pixels;
  pixels.resize(4 * kWallTextureWidth * kWallTextureHeight);
  BuildWallPixels(colour, pixels.data());
  m_wallTexture = LoadBuildingTexture(renderer, kWallTextureWidth, kWallTextureHeight, 0x4200, pixels.data());
  if (m_wallTexture == -1) return false;
  m_wallColour = colour;
  return true;
}

bool CSurfaceRenderer::BindShadeTexture(CRenderer& renderer) {
  if (m_shadeTexture != -1) {
    renderer.SetActiveTexture(uint32(m_shadeTexture));
    return true;
  }
  tq7std::vector<uint8> pixels;
  pixels.resize(kWallTextureWidth * kShadeTextureHeight);
  BuildShadePixels(pixels.data());
  m_shadeTexture = LoadBuildingTexture(renderer, kWallTextureWidth, kShadeTextureHeight, 0x1080, pixels.data());
  return m_shadeTexture != -1;
}
