// Areas, wide lines, screen rectangles and textured quads, turned into
// polygon descriptions for DrawPolygon3D.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Engine/Graphics/Renderer.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {
// Polygon flag bits and the fill mode that each area type leaves.
struct TAreaKind {
  uint32 bits;
  int32 fill;  // 1 fill, 0 outline, -1 unchanged
};
const TAreaKind kAreaKinds[12] = {
    {0, 1},      {0x80, 0},  {0x400, 0}, {0x800, 0}, {0x100, 1}, {0x8000, 1},
    {0x1000, 0}, {0x2000, 1}, {0, 1},    {0x400, 0}, {0x100, 1}, {0x8000, 1}};

int32 RoundAway(float v) { return int32(std::lround(v)); }
}  // namespace

bool CRenderer::DrawAreaOGL(const void* points, int32 count, int32 type, bool cameraUnits, bool batched,
                            const vec2* texCoords, bool floatPoints) {
  const bool screen = type >= 8 && type <= 11;
  uint32 flags = screen ? 0x10 : 0x50;
  if (!floatPoints) flags |= 0x8;
  if (cameraUnits) flags |= 0x200;
  const bool fillType = type == 0 || type == 8;
  if (fillType && count < 3) {
    TQ7_LOG(TQ7_LOG_ERROR, "CRenderer::DrawAreaOGL() - [A] Number of points: %d", count);
    return true;
  }
  if (count < 2 || count > 65535) return true;
  if (fillType) TQ7_ASSERT_TEXT(false, "!bIsFillType");
  TPolygonDesc d;
  d.nVertices = count;
  d.pPositions = points;
  d.pTexCoords = reinterpret_cast<const float*>(texCoords);
  if (type >= 0 && type < 12) {
    d.nFlags = flags | kAreaKinds[type].bits;
    if (kAreaKinds[type].fill >= 0) SetFillMode(kAreaKinds[type].fill == 1);
  } else {
    d.nFlags = flags;
  }
  if (!DrawPolygon3D(d, batched)) {
    TQ7_LOG(TQ7_LOG_ERROR, "CRenderer::DrawAreaOGL() - DrawPolygon3D failed");
    return false;
  }
  return true;
}

void CRenderer::DrawAreaOGL(const void* points, int32 count, bool batched, const vec2* texCoords) {
  DrawAreaOGL(points, count, 4, true, batched, texCoords, false);
}

int32 CRenderer::BuildWideLineStrip(const vec2i* p, int32 m, float a, float W, vec2i* out) {
  if (m < 2 || a < 1e-5f) return 0;
  auto dirs = [a, p](int32 i, vec2& r, vec2& d) {
    vec2 e(float(p[i + 1].x) - float(p[i].x), float(p[i + 1].y) - float(p[i].y));
    r = e;
    r.Normalize();
    d = vec2(e.x, e.y / a);
    d.Normalize();
  };
  vec2 rPrev, dPrev, rNext, dNext;
  dirs(0, rPrev, dPrev);
  int32 n = 0;
  for (int32 i = 0; i < m; ++i) {
    if (i + 1 < m) dirs(i, rNext, dNext);
    // The first point joins the first segment with itself; the last point
    // keeps the last segment's directions.
    if (i == 0) { rPrev = rNext; dPrev = dNext; }
    const float dot = dPrev.x * dNext.x + dPrev.y * dNext.y;
    const float cross = dPrev.x * dNext.y - dPrev.y * dNext.x;
    const bool left = cross > 0;
    vec2 nrm;
    bool corner;
    if (dot < -0.9f) {
      nrm = vec2(dPrev.y, -dPrev.x);
      corner = true;
    } else {
      vec2 mid((dPrev.x + dNext.x) / 2, (dPrev.y + dNext.y) / 2);
      mid.Normalize();
      const float c = std::fabs(mid.x * dPrev.x + mid.y * dPrev.y);
      if (dot > 0) {
        nrm = vec2(mid.y / c, -mid.x / c);
        corner = false;
      } else {
        if (c > 0.4f) mid = mid * 1.3f;
        if (left) mid = -mid;
        nrm = mid;
        corner = true;
      }
    }
    nrm.y *= a;
    const vec2i o(RoundAway(W * nrm.x), RoundAway(W * nrm.y));
    const vec2i A = p[i] - o, B = p[i] + o;
    if (!corner) {
      out[n++] = A;
      out[n++] = B;
    } else {
      const float w7 = 0.7f * W;
      vec2i P, Q;
      if (left) {
        P = vec2i(RoundAway(-w7 * rNext.x), RoundAway(-w7 * rNext.y));
        Q = vec2i(RoundAway(w7 * rPrev.x), RoundAway(w7 * rPrev.y));
      } else {
        P = vec2i(RoundAway(w7 * rPrev.x), RoundAway(w7 * rPrev.y));
        Q = vec2i(RoundAway(-w7 * rNext.x), RoundAway(-w7 * rNext.y));
      }
      out[n++] = A;
      out[n++] = B + Q;
      out[n++] = B;
      out[n++] = A + P;
      out[n++] = B;
      out[n++] = A;
    }
    dPrev = dNext;
    rPrev = rNext;
  }
  return n;
}

bool CRenderer::DrawWideLine(const vec2i* points, int32 count, int32, bool cameraUnits, bool batched) {
  if (count < 2 || !points) return true;
  // Room for the copied points and up to 6 strip vertices each; the block
  // grows with the longest line and is kept.
  const uint64 need = uint64(count) * 7 * sizeof(vec2i);
  if (need > 0x7FFFFFFFull) return true;
  if (need > m_wideLineBytes) {
    TQ7Free(m_pWideLine);
    m_pWideLine = static_cast<vec2i*>(TQ7Alloc(uint32(need)));
    m_wideLineBytes = m_pWideLine ? uint32(need) : 0;
    if (!m_pWideLine) return true;
  }
  vec2i* pts = m_pWideLine;
  int32 m = 0;
  const int32 mul = cameraUnits ? 1 : 32;
  for (int32 i = 0; i < count; ++i) {
    vec2i q = points[i] * mul;
    if (m > 0 && q == pts[m - 1]) continue;
    pts[m++] = q;
  }
  C3DCamera* cam = Camera();
  const float s = cam ? cam->m_widthScale : 1.f, a = cam ? cam->m_aspect : 1.f;
  const float W = s * float(m_penWidth) * 32.f;
  vec2i* strip = pts + m;
  const int32 n = BuildWideLineStrip(pts, m, a, W, strip);
  if (n >= 2 * m && n >= 2 && n <= 65535) {
    TPolygonDesc d;
    d.nVertices = n;
    d.pPositions = strip;
    d.nFlags = 0x50 | 0x8 | 0x200 | 0x100;
    SetFillMode(true);
    if (!DrawPolygon3D(d, batched)) TQ7_LOG(TQ7_LOG_ERROR, "CRenderer::DrawAreaOGL() - DrawPolygon3D failed");
  }
  return true;
}

void CRenderer::DrawRectOutline(const recti& r) {
  const float pts[8] = {r.left + 0.5f, r.bottom - 0.5f, r.right - 0.5f, r.bottom - 0.5f,
                        r.right - 0.5f, r.top + 0.5f,   r.left + 0.5f,  r.top + 0.5f};
  TPolygonDesc d;
  d.nVertices = 4;
  d.pPositions = pts;
  d.nFlags = 0x10;
  SetFillMode(false);
  DrawPolygon3D(d, false);
  SetFillMode(true);
}

void CRenderer::FillRect(const recti& r) {
  const int32 pts[8] = {r.left, r.bottom, r.right, r.bottom, r.left, r.top, r.right, r.top};
  TPolygonDesc d;
  d.nVertices = 4;
  d.pPositions = pts;
  d.nFlags = 0x118;
  SetFillMode(true);
  DrawPolygon3D(d, false);
}

bool CRenderer::DrawTextureRect(const recti& r, uint32 texture, const double* scale, bool batched) {
  if (texture == 0xFFFFFFFFu) return true;
  bool blendOn = false, texOn = false;
  if (!batched) {
    SetActiveTexture(texture);
    if (!ApplyState(PF_Blend)) { Enable(PF_Blend); blendOn = true; }
    if (!ApplyState(PF_Texture)) { Enable(PF_Texture); texOn = true; }
  }
  SetFillMode(true);
  const float s = scale ? float(scale[0]) : 1.f, t = scale ? float(scale[1]) : 1.f;
  const int32 pts[8] = {r.left, r.bottom, r.right, r.bottom, r.left, r.top, r.right, r.top};
  const float tc[8] = {0, t, s, t, 0, 0, s, 0};
  TPolygonDesc d;
  d.nVertices = 4;
  d.pPositions = pts;
  d.pTexCoords = tc;
  d.nFlags = 0x118;
  bool ok = DrawPolygon3D(d, batched);
  if (texOn) Disable(PF_Texture);
  if (blendOn) Disable(PF_Blend);
  return ok;
}

void CRenderer::DrawTexturedQuad(const void* corners, uint32 texture, const vec2* texCoords, bool blend, bool batched,
                                 bool int32Corners) {
  bool texOn = false, blendOn = false;
  if (texture != 0xFFFFFFFFu && !batched) {
    SetActiveTexture(texture);
    // An alpha texture in effect (glyphs) stays; else the colour texture.
    if (!ApplyState(PF_Texture) && !ApplyState(PF_AlphaTexture)) { Enable(PF_Texture); texOn = true; }
  }
  static const vec2 kDefault[4] = {vec2(0, 1), vec2(1, 1), vec2(1, 0), vec2(0, 0)};
  const vec2* t = texCoords ? texCoords : kDefault;
  if (blend && !batched && !ApplyState(PF_Blend)) { Enable(PF_Blend); blendOn = true; }
  SetFillMode(true);
  uint32 flags = (m_renderFlags & RF_ScreenMode) ? 0x2010 : 0x2250;
  if (int32Corners) flags |= 0x8;
  // Vertices c1, c2, c0, c3.
  static const int32 kOrder[4] = {1, 2, 0, 3};
  int32 ipts[8];
  float fpts[8];
  float tc[8];
  for (int32 k = 0; k < 4; ++k) {
    const int32 c = kOrder[k];
    if (int32Corners) {
      ipts[2 * k] = static_cast<const int32*>(corners)[2 * c];
      ipts[2 * k + 1] = static_cast<const int32*>(corners)[2 * c + 1];
    } else {
      fpts[2 * k] = static_cast<const float*>(corners)[2 * c];
      fpts[2 * k + 1] = static_cast<const float*>(corners)[2 * c + 1];
    }
    tc[2 * k] = t[c].x;
    tc[2 * k + 1] = t[c].y;
  }
  static const uint16 kIndices[6] = {0, 1, 2, 2, 1, 3};
  TPolygonDesc d;
  d.nVertices = 4;
  d.nIndices = 6;
  d.pPositions = int32Corners ? static_cast<const void*>(ipts) : static_cast<const void*>(fpts);
  d.pTexCoords = tc;
  d.pIndices = kIndices;
  d.nFlags = flags;
  DrawPolygon3D(d, batched);
  if (texOn) Disable(PF_Texture);
  if (blendOn) Disable(PF_Blend);
}

void CRenderer::DrawTexture(const recti& r, uint32 texture) {
  const int32 c[8] = {r.left, r.bottom, r.right, r.bottom, r.right, r.top, r.left, r.top};
  DrawTexturedQuad(c, texture, nullptr, true, false, true);
}

void CRenderer::DrawTextureRegion(const recti& r, uint32 texture, const recti& region, bool blend, bool batched) {
  const int32 c[8] = {r.left, r.top, r.left, r.bottom, r.right, r.bottom, r.right, r.top};
  const vec2 t[4] = {vec2(float(region.left), float(region.top)), vec2(float(region.left), float(region.bottom)),
                     vec2(float(region.right), float(region.bottom)), vec2(float(region.right), float(region.top))};
  DrawTexturedQuad(c, texture, t, blend, batched, true);
}

void CRenderer::DrawTextureRegionF(const rectf& r, uint32 texture, const rectf& region, bool blend, bool batched) {
  const float c[8] = {r.left, r.top, r.left, r.bottom, r.right, r.bottom, r.right, r.top};
  const vec2 t[4] = {vec2(region.left, region.top), vec2(region.left, region.bottom), vec2(region.right, region.bottom),
                     vec2(region.right, region.top)};
  DrawTexturedQuad(c, texture, t, blend, batched, false);
}

void CRenderer::DrawRotatedTexture(const recti& r, uint32 texture, const float a[2]) {
  const int32 cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // An odd side puts the true centre half a pixel past (cx, cy): corners are
  // turned about it and mirrored through it, so that no turn gives the
  // rectangle itself and half a turn covers it (even sides: fx = fy = 0).
  const float fx = float(r.left + r.right - 2 * cx) / 2, fy = float(r.top + r.bottom - 2 * cy) / 2;
  float sn, cs;
  if (a[1] == FLT_MAX) {
    sn = std::sin(a[0]);
    cs = std::cos(a[0]);
  } else {
    sn = a[0];
    cs = a[1];
  }
  auto turn = [&](int32 x, int32 y) {
    const float dx = float(x - cx) - fx, dy = float(y - cy) - fy;
    // Rounded down after the small bias, so that no turn gives the
    // rectangle itself.
    return vec2i(cx + int32(std::floor(cs * dx + sn * dy + fx + 0.1f)),
                 cy - int32(std::floor(sn * dx - cs * dy - fy + 0.1f)));
  };
  const vec2i c0 = turn(r.left, r.bottom), c1 = turn(r.right, r.bottom);
  const int32 sx = r.left + r.right, sy = r.top + r.bottom;
  const vec2i c2(sx - c0.x, sy - c0.y), c3(sx - c1.x, sy - c1.y);
  const int32 c[8] = {c0.x, c0.y, c1.x, c1.y, c2.x, c2.y, c3.x, c3.y};
  DrawTexturedQuad(c, texture, nullptr, true, false, true);
}

void CRenderer::DrawTexturedQuad3D(const float* positions, uint32 texture, const vec2* texCoords, bool blend,
                                   bool batched, bool flat) {
  if (texture == 0xFFFFFFFFu) return;
  bool texOn = false, blendOn = false;
  if (!batched) {
    SetActiveTexture(texture);
    if (!ApplyState(PF_Texture) && !ApplyState(PF_AlphaTexture)) { Enable(PF_Texture); texOn = true; }
    if (blend && !ApplyState(PF_Blend)) { Enable(PF_Blend); blendOn = true; }
  }
  SetFillMode(true);
  Disable(PF_DepthTest);
  static const uint16 kIndices[6] = {0, 1, 2, 2, 1, 3};
  TPolygonDesc d;
  d.nVertices = 4;
  d.nIndices = 6;
  d.pPositions = positions;
  d.pTexCoords = reinterpret_cast<const float*>(texCoords);
  d.pIndices = kIndices;
  d.nFlags = flat ? 0x2252 : 0x2202;
  DrawPolygon3D(d, batched);
  if (texOn) Disable(PF_Texture);
  if (blendOn) Disable(PF_Blend);
}

bool CRenderer::DrawSimplePolygon3D(int32 nVertices, int32 nIndices, const void* positions, const uint16* indices,
                                    uint32 flags, const float* texCoords, bool batched) {
  TPolygonDesc d;
  d.nVertices = nVertices;
  d.nIndices = nIndices;
  d.pPositions = positions;
  d.pIndices = indices;
  d.pTexCoords = texCoords;
  d.nFlags = flags | 0x18;
  DrawPolygon3D(d, batched);
  return true;
}

bool CRenderer::DrawPolygon3DToBuffer(const TPolygonDesc& desc, CHWBuffer* buffer) {
  const int32 slot = m_batchSelector ? 1 : 0;
  CHWBuffer* previous = m_pHWBuffers[slot];
  m_pHWBuffers[slot] = buffer;
  bool ok = DrawPolygon3D(desc, true);
  m_pHWBuffers[slot] = previous;
  return ok;
}
