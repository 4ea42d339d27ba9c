/*
 * Supplies the 565 pixel work behind the software draw context: texture lookups, colour
 * conversion, spans, and thin, depth-tested, dashed and anti-aliased lines. Many of the drawing
 * hooks only hand their arguments to a shared template core with TPixel16 as the pixel type; the
 * longer bodies here are the cases with their own stepping. Colours reach the writers already
 * converted by ConvertColor, with the pixel in the low 16 bits and alpha still in the top byte.
 * Dashed calls share one phase word, read into a TDash before drawing and stored back afterwards,
 * so that a pattern runs on through consecutive segments. Pixel access expects the surface to be
 * locked.
 */
#include "Platform/Imaging/SoftDrawContext16.h"

#include <algorithm>
#include <cstring>

#include "Platform/Imaging/SoftRaster.h"
#include "Platform/System.h"

using softraster::TPixel16;

namespace {
// The second modulo is there because % keeps the sign of c: Wrap(-1, 8) gives (-1 + 8) % 8 = 7, so
// tiling continues left of and above the origin. n must not be 0.
int32 Wrap(int32 c, int32 n) { return (c % n + n) % n; }
}  // namespace

void tq7PSoftDrawContext16::PSimpleTextureBrush::Init(tq7POffscreen* texture, int32 alpha,
                                                      int32 intensity, int32 colorKeyed,
                                                      int32 smooth) {
  PTextureBrush::Init(texture, alpha, intensity, colorKeyed, smooth);
  // Halved once here, so every address below has to scale the whole index by 2 again: with a pitch
  // of 64 bytes, texel (3, 2) lies at (2 * 32 + 3) * 2 = 134 bytes.
  m_nPitch /= 2;  // in 16-bit units
}

// Writes four bytes, so out must have room for an int32 although the texel has 16 bits. The value
// is sign-extended, 0x8000 becoming 0xFFFF8000; SpanTexel cuts it back to 16 bits.
int32 tq7PSoftDrawContext16::PSimpleTextureBrush::GetTexel(int32 x, int32 y, void* out) {
  const uint8* p = m_pBits + (int64(Wrap(y, m_pTexture->GetHeight())) * m_nPitch +
                              Wrap(x, m_pTexture->GetWidth())) * 2;
  const int32 v = int16(TQ7LoadPixel16(p));
  std::memcpy(out, &v, 4);
  return 1;
}

uint32 tq7PSoftDrawContext16::PSimpleTextureBrush::GetTexelPair(int32 x, int32 y) const {
  const int64 i = int64(Wrap(y, m_pTexture->GetHeight())) * m_nPitch +
                  2 * int64(Wrap(x, m_pTexture->GetWidth()));
  // The doubled column can carry the index beyond the last row, and such positions give 0 instead
  // of a read past the pixels.
  if (i * 2 + 2 > int64(m_pTexture->GetLineSize()) * m_pTexture->GetHeight()) return 0;
  return TQ7LoadPixel16(m_pBits + i * 2);
}

uint16 tq7PSoftDrawContext16::PSimpleTextureBrush::SpanTexel(int32 x, int32 y) {
  int32 t = 0;
  GetTexel(x, y, &t);
  return uint16(t);
}

bool tq7PSoftDrawContext16::PPerspectiveTextureBrush::Prepare(const vec2i* points, int32 count) {
  const bool ok = PSimpleTextureBrush::Prepare(points, count);
  // The subdivision state belongs to one fill, so it is restarted for each Prepare, even when the
  // base reports that there are no pixels; the caller gets the base's answer.
  m_span.StartSubdivision();
  return ok;
}

// The row is not used: u and v come from the span set up for the current row, so SetSpan has to
// run before the first texel of each span. Both are in sixteenths of a texel, which is why they
// wrap at 16 times the texture size. A u of 37 means texel 2 with a fraction of 5/16; the
// unsmoothed path drops the fraction by shifting.
int32 tq7PSoftDrawContext16::PPerspectiveTextureBrush::GetPerspectiveTexel16(int32 x, int32,
                                                                              uint16& out) {
  int32 u, v;
  m_span.GetUV(x, u, v);
  u = TQ7WrapTexel(u, 16 * m_pTexture->GetWidth());
  v = TQ7WrapTexel(v, 16 * m_pTexture->GetHeight());
  const uint16* bits = reinterpret_cast<const uint16*>(m_pBits);
  if (m_bSmooth) {
    // Keyed textures hold 5551 texels with the visibility flag in bit 0, so blending them as 565
    // would mix that flag into the lowest colour field.
    out = m_bColorKeyed ? SampleBilinear5551(*m_pTexture, bits, u, v, m_nPitch, m_nBytesPerPixel)
                        : SampleBilinear565(*m_pTexture, bits, u, v, m_nPitch, m_nBytesPerPixel);
  } else {
    out = TQ7LoadPixel16(m_pBits + (int64(v >> 4) * m_nPitch + (u >> 4)) * 2);
  }
  return 1;
}

uint16 tq7PSoftDrawContext16::PPerspectiveTextureBrush::SpanTexel(int32 x, int32 y) {
  uint16 t = 0;
  GetPerspectiveTexel16(x, y, t);
  return t;
}

tq7PSoftDrawContext16::tq7PSoftDrawContext16() : m_engine(this) {}
tq7PSoftDrawContext16::~tq7PSoftDrawContext16() {}

int32 tq7PSoftDrawContext16::Create(int32 width, int32 height, int32 memoryFlag) {
  return CreateSurface(width, height, memoryFlag, 16);
}

int32 tq7PSoftDrawContext16::ResetSurface() { return ResetCommon(); }

void tq7PSoftDrawContext16::ApplyRenderMode() { ApplyRenderModeLocked(); }

namespace {
// Kind 0 is the tiled brush and any other value the perspective one. The brush is allocated here
// and ends up owned by the state record that holds it.
tq7PSoftDrawContext::PTextureBrush* MakeBrush16(int32 kind) {
  if (kind == 0) return new tq7PSoftDrawContext16::PSimpleTextureBrush();
  return new tq7PSoftDrawContext16::PPerspectiveTextureBrush();
}
}  // namespace

int32 tq7PSoftDrawContext16::SetTextureBrush(tq7POffscreen* texture, int32 kind, int32 alpha,
                                             int32 intensity, int32 colorKeyed) {
  return SetTextureBrushWith(texture, kind, alpha, intensity, colorKeyed, MakeBrush16);
}

void tq7PSoftDrawContext16::SetTextureSpan(int32 xL, int32 xR, int32 zL, int32 zR, int32 uL,
                                           int32 vL, int32 uR, int32 vR) {
  // Without a texture brush in the current state there is nothing to set up, and the call does
  // nothing.
  if (PTextureBrush* b = Top().textureBrush) b->SetSpan(xL, xR, zL, zR, uL, vL, uR, vR);
}

// Converts in place and also returns the result, so it must run only once per colour. Input has
// red in the low byte; the surface's colour type decides whether red or blue takes the top five
// bits. For clrTypeBGR, 0xFF0000FF becomes 0xFF00F800. The top byte is kept because the span
// writers take their alpha from it.
uint32 tq7PSoftDrawContext16::ConvertColor(uint32& c) {
  const uint32 r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255;
  const uint32 hi = GetColorType() == clrTypeBGR ? r : b, lo = GetColorType() == clrTypeBGR ? b : r;
  c = (c & 0xFF000000u) | ((hi >> 3) << 11) | ((g >> 2) << 5) | (lo >> 3);
  return c;
}

void tq7PSoftDrawContext16::PutPixel(int32 x, int32 y, uint32 c) {
  CheckLocked();
  TPixel16::Store(PixelAddress(x, y), c);
}

// Undoes the packing of ConvertColor by shifting only, so the lost low bits come back as 0: a
// white pixel reads as 0xFFF8FCF8, not 0xFFFFFFFF. Alpha is reported as 255 since the pixel stores
// none.
uint32 tq7PSoftDrawContext16::ReadPixel(int32 x, int32 y) {
  CheckLocked();
  const uint32 p = TQ7LoadPixel16(PixelAddress(x, y));
  const uint32 lo = (p & 31) << 3, g = ((p >> 5) & 63) << 2, hi = (p >> 11) << 3;
  const uint32 r = GetColorType() == clrTypeBGR ? hi : lo, b = GetColorType() == clrTypeBGR ? lo : hi;
  return 0xFF000000u | r | (g << 8) | (b << 16);
}

void tq7PSoftDrawContext16::FillHSpan(int32 x, int32 y, int32 count, uint32 c) {
  // Needed by the direct path below, which would otherwise store an alignment pixel even for an
  // empty run.
  if (count <= 0) return;
  // A depth test or blending needs a decision per pixel, so only opaque runs without depth take
  // the direct path. Neither this test nor that path clips; the run must already lie on the
  // surface.
  if (DepthActive() || !softraster::Opaque(softraster::Alpha(c))) {
    RunH<TPixel16>(x, y, count, c, false);
    return;
  }
  CheckLocked();
  // Opaque runs store two pixels per aligned 32-bit word.
  uint8* p = PixelAddress(x, y);
  const uint16 px = uint16(c);
  // One single store brings p to a 4-byte boundary. A run of 6 starting off the boundary is
  // written as 1 pixel, two pairs and 1 last pixel.
  if ((reinterpret_cast<uintptr_t>(p) & 3) != 0) {
    TQ7StorePixel16(p, px);
    p += 2;
    --count;
  }
  uint32 pair;
  const uint16 two[2] = {px, px};
  std::memcpy(&pair, two, 4);
  for (; count >= 2; count -= 2, p += 4) std::memcpy(p, &pair, 4);
  if (count) TQ7StorePixel16(p, px);
}

void tq7PSoftDrawContext16::FillHSpanMasked(int32 x, int32 y, int32 count, uint32 c) {
  // The run also reads the mask's pixels, so a mask must be set and, when it is a system
  // offscreen, be locked as well as the surface.
  TQ7_ASSERT_TEXT(!m_pMask->IsSysOffscreen() || m_pMask->IsLocked(), "!IsSysOffscreen() || IsLocked()");
  RunH<TPixel16>(x, y, count, c, true);
}

void tq7PSoftDrawContext16::FillHSpanTextured(int32 x, int32 y, int32 count, PTextureBrush* brush) {
  CheckLocked();
  // Both brush kinds made by MakeBrush16 can be viewed as a PSimpleTextureBrush; a brush of
  // another pixel depth must not be passed in.
  PSimpleTextureBrush* b = static_cast<PSimpleTextureBrush*>(brush);
  const bool depth = DepthActive();
  const uint32 a = b->m_nAlpha, f = b->m_nIntensity;
  uint8* p = PixelAddress(x, y);
  for (int32 i = 0; i < count; ++i, p += 2) {
    // Tested before the lookup, so hidden pixels cost no texel fetch. Skipping is harmless to the
    // addressing because p advances in the loop header.
    if (depth && !SpanDepthPass(x + i)) continue;
    uint32 t = b->SpanTexel(x + i, y);
    if (b->m_bColorKeyed) {
      if (!(t & 1)) continue;
      // Turns 5551 into 565: the lowest colour field moves down over the flag bit, the upper two
      // stay in place, and the new lowest green bit is 0. 0xFFFF becomes 0xFFDF.
      t = ((t >> 1) & 31) | (t & 0xFFC0);
    }
    if (f != 256) {
      uint32 ch[3];
      TPixel16::Split(t, ch[0], ch[1], ch[2]);
      // Intensity is in 1/256 steps, so 256 leaves the texel alone and is skipped above. The limit
      // 65280 is 255 * 256: at intensity 512 a channel of 100 gives 200, while 200 is held at 255
      // instead of overflowing its field.
      for (uint32& v : ch) v = v * f >= 65280 ? 255 : (v * f) >> 8;
      t = TPixel16::Pack8(ch[0], ch[1], ch[2]);
    }
    if (softraster::Opaque(a)) TPixel16::Store(p, t); else TPixel16::Blend(p, t, a);
  }
}

void tq7PSoftDrawContext16::FillVSpan(int32 x, int32 y, int32 count, uint32 c) {
  RunV<TPixel16>(x, y, count, c);
}

void tq7PSoftDrawContext16::FillRectSpans(const recti& r, uint32 c) { RunRect<TPixel16>(r, c); }

// The three edge-span hooks run the same core and differ only in its last two arguments: the
// shift, 1 for FillEdgeSpanAA2 and 0 otherwise, and whether the mask is consulted.
void tq7PSoftDrawContext16::FillEdgeSpanAA(const TActiveEdge& l, const TActiveEdge& r, int32 y,
                                           const recti& box, uint32 c) {
  EdgeSpanAA<TPixel16>(l, r, y, box, c, 0, false);
}

void tq7PSoftDrawContext16::FillEdgeSpanAA2(const TActiveEdge& l, const TActiveEdge& r, int32 y,
                                            const recti& box, uint32 c) {
  EdgeSpanAA<TPixel16>(l, r, y, box, c, 1, false);
}

void tq7PSoftDrawContext16::FillEdgeSpanAAMasked(const TActiveEdge& l, const TActiveEdge& r,
                                                 int32 y, const recti& box, uint32 c) {
  EdgeSpanAA<TPixel16>(l, r, y, box, c, 0, true);
}

void tq7PSoftDrawContext16::DrawThinLine(const vec2i& p1, const vec2i& p2, uint32 c) {
  ThinLine<TPixel16>(p1, p2, c, nullptr);
}

void tq7PSoftDrawContext16::DrawDashedLine(const vec2i& p1, const vec2i& p2, uint32 c, int32 on,
                                           int32 off, uint32& phase) {
  TDash dash(phase, on, off);
  ThinLine<TPixel16>(p1, p2, c, &dash);
  // The stored phase counts the last pixel again because the next segment starts on it. With 4 on
  // and 2 off, a fresh line of 3 pixels leaves 1 on and stores 2. A line that passed no pixel
  // leaves the phase as it was.
  dash.Store(phase);
}

// Vertical run with depth running from zTop to zBottom, solid when dash is null. Rows are checked
// here but the column is not, so x must already be inside the surface.
void tq7PSoftDrawContext16::DepthVRun(int32 x, int32 y, int32 count, uint32 c, int32 zTop,
                                      int32 zBottom, TDash* dash) {
  CheckLocked();
  const bool depth = DepthActive();
  const int64 n1 = count - 1;
  int64 z = zTop;
  uint8* p = PixelAddress(x, y);
  for (int32 k = 0; k < count; ++k, p += m_rowPitch) {
    const int32 row = y + k;
    if (row < 0 || row > m_clipIncl.bottom) {
      // Rows that are not drawn still use up the pattern, otherwise the dashes would shift with
      // the position of the clip.
      if (dash) dash->Next();
      continue;
    }
    bool pass = true;
    if (depth) {
      // Interpolates 1/z linearly, as perspective needs, rather than z. From 100 to 300 over 3
      // rows the middle one gets 100 * 300 * 2 / 400 = 150, not 200. A run of one pixel has a zero
      // divisor and keeps zTop.
      const int64 den = int64(zBottom) * n1 + int64(k) * (int64(zTop) - zBottom);
      if (den != 0) z = int64(zTop) * zBottom * n1 / den;
      pass = LineDepthPass(x, row, z);
    }
    // Stepped whether or not the depth test passed, so hidden pixels do not move the dashes that
    // follow.
    const bool drawn = !dash || dash->Next();
    if (pass && drawn) softraster::Put<TPixel16>(p, c);
  }
}

// Neither clips nor tests depth: the whole run must lie on the surface, as the one LineAAWith
// passes does.
void tq7PSoftDrawContext16::FillDashedVSpan(int32 x, int32 y, int32 count, uint32 c, int32 on,
                                            int32 off, uint32& phase) {
  CheckLocked();
  TDash dash(phase, on, off);
  uint8* p = PixelAddress(x, y);
  for (int32 k = 0; k < count; ++k, p += m_rowPitch) {
    if (dash.Next()) softraster::Put<TPixel16>(p, c);
  }
  dash.Store(phase);
}

void tq7PSoftDrawContext16::FillDashedDepthVSpan(int32 x, int32 y, int32 count, uint32 c,
                                                 int32 zTop, int32 zBottom, int32 on, int32 off,
                                                 uint32& phase) {
  TDash dash(phase, on, off);
  DepthVRun(x, y, count, c, zTop, zBottom, &dash);
  dash.Store(phase);
}

void tq7PSoftDrawContext16::FillDepthVSpan(int32 x, int32 y, int32 count, uint32 c, int32 zTop,
                                           int32 zBottom) {
  DepthVRun(x, y, count, c, zTop, zBottom, nullptr);
}

void tq7PSoftDrawContext16::DepthLine(vec2i a, vec2i b, uint32 c, int32 za, int32 zb, TDash* dash) {
  // Clipped first, with the depths interpolated at the clipped ends, so that
  // ends far off the surface cost nothing.
  const vec2i o1 = a, o2 = b;
  if (!softraster::ClipSegment(m_clipIncl, a, b)) return;
  const bool xMajor0 = std::abs(o2.x - o1.x) >= std::abs(o2.y - o1.y);
  const int64 len0 = xMajor0 ? o2.x - o1.x : o2.y - o1.y;
  // Linear depth along the longer axis of the unclipped line. For x from 0 to 100 and depths 0 to
  // 1000, an end clipped to x = 25 gets 250. The length and the distance carry the same sign, so
  // lines running backwards work too; a single point has length 0 and takes za.
  auto depthAt = [&](const vec2i& q) -> int32 {
    if (len0 == 0) return za;
    const int64 t = xMajor0 ? q.x - o1.x : q.y - o1.y;
    return int32(za + (int64(zb) - za) * t / len0);
  };
  const int32 z1 = depthAt(a), z2 = depthAt(b);
  CheckLocked();
  // Chosen again from the clipped ends, since their whole-pixel coordinates can make the other
  // axis the longer one.
  const bool xMajor = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
  int32 zs = z1, ze = z2;
  // The walk always goes upwards along the major axis; the depths have to be swapped with the ends
  // or they would run the wrong way.
  if (xMajor ? a.x > b.x : a.y > b.y) {
    std::swap(a, b);
    std::swap(zs, ze);
  }
  const int32 dx = b.x - a.x, dy = b.y - a.y;
  const int32 ax = std::abs(dx), ay = std::abs(dy);
  const int32 major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
  const int32 sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const bool depth = DepthActive();
  const int32 offset = LineDepthOffset();
  int64 z = zs;
  const int64 dz = int64(ze) - zs;
  // Depth steps in whole numbers with an error term, like the pixel position. For dz = -7 over 4
  // steps, q is -1 and r is 3, and the steps come out as -2, -1, -2, -2, which reach -7 exactly. A
  // single point has major 0, so the divisions are guarded.
  const int64 q = major ? dz / major : 0, r = major ? (dz < 0 ? -dz : dz) % major : 0;
  const int32 zSign = dz < 0 ? -1 : 1;
  int64 zErr = -major;
  int32 x = a.x, y = a.y, err = 2 * minor - major;
  for (int32 i = 0; i <= major; ++i) {
    if (x >= 0 && x <= m_clipIncl.right && y >= 0 && y <= m_clipIncl.bottom) {
      // The offset is taken off only the tested value; z itself keeps running along the true line.
      const bool pass = !depth || LineDepthPass(x, y, z - offset);
      const bool drawn = !dash || dash->Next();
      if (pass && drawn) softraster::Put<TPixel16>(PixelAddress(x, y), c);
    } else if (dash) {
      dash->Next();
    }
    if (major) {
      z += q;
      zErr += 2 * r;
      if (zErr >= 1) {
        zErr -= 2 * major;
        z += zSign;
      }
    }
    if (err >= 0) {
      if (xMajor) y += sy; else x += sx;
      err -= 2 * major;
    }
    if (xMajor) x += sx; else y += sy;
    err += 2 * minor;
  }
}

void tq7PSoftDrawContext16::DrawDepthLine(const vec2i& p1, const vec2i& p2, uint32 c, int32 z1,
                                          int32 z2) {
  DepthLine(p1, p2, c, z1, z2, nullptr);
}

void tq7PSoftDrawContext16::DrawDashedDepthLine(const vec2i& p1, const vec2i& p2, uint32 c,
                                                int32 z1, int32 z2, int32 on, int32 off,
                                                uint32& phase) {
  TDash dash(phase, on, off);
  DepthLine(p1, p2, c, z1, z2, &dash);
  dash.Store(phase);
}

// A null phase means a solid line and null depths mean no depth test. Lines that LineAA draws
// itself store their phase at the end; a vertical one comes back as a run and goes to the matching
// span writer instead.
void tq7PSoftDrawContext16::LineAAWith(const vec2i& p1, const vec2i& p2, uint32 c, int32 on,
                                       int32 off, uint32* phase, const int32* depths) {
  TDash dash(phase ? *phase : 0, on, off);
  TRun run;
  if (LineAA<TPixel16>(p1, p2, c, phase ? &dash : nullptr, depths, run)) {
    // A vertical line: one run; its depth is the line's depth at that column.
    int32 z = 0xFFFF;
    if (depths) {
      // Perspective depth at the run's column. With x from 0 to 10, depths 100 and 300 and the run
      // at x = 5, a is 1000, the divisor 2000 and the depth 150. A zero divisor leaves 0xFFFF.
      const int64 a = int64(p2.x - p1.x) * depths[0];
      const int64 den = int64(p2.x - run.x) * (int64(depths[1]) - depths[0]) + a;
      if (den != 0) z = int32(a * depths[1] / den);
    }
    // The phase goes on untouched, because the dashed writers build their own TDash from it and
    // store it. That is why this branch returns before the local dash is stored.
    if (depths && phase) FillDashedDepthVSpan(run.x, run.y, run.count, c, z, z, on, off, *phase);
    else if (depths) FillDepthVSpan(run.x, run.y, run.count, c, z, z);
    else if (phase) FillDashedVSpan(run.x, run.y, run.count, c, on, off, *phase);
    else FillVSpan(run.x, run.y, run.count, c);
    return;
  }
  if (phase) dash.Store(*phase);
}

// The four anti-aliased hooks differ in which of phase and depths they leave null. The zero dash
// lengths given with a null phase have no effect, as no dash is then handed on.
void tq7PSoftDrawContext16::DrawLineAA(const vec2i& p1, const vec2i& p2, uint32 c) {
  LineAAWith(p1, p2, c, 0, 0, nullptr, nullptr);
}

void tq7PSoftDrawContext16::DrawDashedLineAA(const vec2i& p1, const vec2i& p2, uint32 c, int32 on,
                                             int32 off, uint32& phase) {
  LineAAWith(p1, p2, c, on, off, &phase, nullptr);
}

void tq7PSoftDrawContext16::DrawDepthLineAA(const vec2i& p1, const vec2i& p2, uint32 c, int32 z1,
                                            int32 z2) {
  const int32 z[2] = {z1, z2};
  LineAAWith(p1, p2, c, 0, 0, nullptr, z);
}

void tq7PSoftDrawContext16::DrawDashedDepthLineAA(const vec2i& p1, const vec2i& p2, uint32 c,
                                                  int32 z1, int32 z2, int32 on, int32 off,
                                                  uint32& phase) {
  const int32 z[2] = {z1, z2};
  LineAAWith(p1, p2, c, on, off, &phase, z);
}

void tq7PSoftDrawContext16::DrawLineAA2(const vec2i& q1, const vec2i& q2, uint32 c) {
  const recti& k = m_clipIncl;
  if (q1.x == q2.x) {
    if (q1.x < k.left || q1.x > k.right) return;
    const int32 t = std::max(std::min(q1.y, q2.y), k.top), b = std::min(std::max(q1.y, q2.y), k.bottom);
    if (t <= b) FillVSpan(q1.x, t, b - t + 1, c);
    return;
  }
  // Walked from the first end to the second whatever their order, each
  // pixel tested against the clip; only the part near the clip is walked.
  vec2i p1 = q1, p2 = q2;
  // One pixel wider than the clip, because each step also colours the neighbour at the next minor
  // position, so a line just outside can still touch the clip. Clipping first also keeps the
  // coordinates small enough for the multiplication by 1024 below.
  const recti reach(k.left - 1, k.top - 1, k.right + 1, k.bottom + 1);
  if (!softraster::ClipSegment(reach, p1, p2)) return;
  CheckLocked();
  const bool steep = std::abs(p2.x - p1.x) < std::abs(p2.y - p1.y);
  const int32 m1 = steep ? p1.y : p1.x, m2 = steep ? p2.y : p2.x;
  const int32 n1 = steep ? p1.x : p1.y, n2 = steep ? p2.x : p2.y;
  const int32 dir = m2 >= m1 ? 1 : -1, len = std::abs(m2 - m1);
  // Minor step per major pixel in 1/1024. The major axis is the longer one, so the slope stays
  // within one pixel per step; a single point has length 0 and gets slope 0.
  const int32 g = len ? int32(int64(n2 - n1) * 1024 / len) : 0;
  auto plot = [&](int32 m, int32 i, int32 w) {
    const int32 x = steep ? i : m, y = steep ? m : i;
    if (x >= k.left && x <= k.right && y >= k.top && y <= k.bottom) {
      softraster::Cover<TPixel16>(PixelAddress(x, y), c, w);
    }
  };
  int32 Y = n1 * 1024;
  for (int32 s = 0, m = m1; s <= len; ++s, m += dir, Y += g) {
    // The two weights add up to 1024, so the line keeps an even strength. At a minor position of
    // 5.25, pixel 5 gets 768 and pixel 6 gets 256. Shift and mask also agree for negative
    // positions, where the shift rounds down.
    plot(m, Y >> 10, 1024 - (Y & 1023));
    plot(m, (Y >> 10) + 1, Y & 1023);
  }
}

void tq7PSoftDrawContext16::DrawWideSegment(const vec2i& p1, const vec2i& p2, int32 h, uint32 c,
                                            const recti& clip, int32& orientation) {
  WideSegment<TPixel16>(p1, p2, h, c, clip, orientation);
}

void tq7PSoftDrawContext16::DrawWideSegmentAA(const vec2i& p1, const vec2i& p2, int32 h, uint32 c,
                                              const recti& clip, int32& orientation) {
  WideSegmentAA<TPixel16>(p1, p2, h, c, clip, orientation);
}

void tq7PSoftDrawContext16::DrawWideSegmentAA2(const vec2i& q1, const vec2i& q2, int32 h,
                                               uint32 c) {
  const recti& k = m_clipIncl;
  vec2i p1 = q1, p2 = q2;
  if (p1.x == p2.x) {
    const int32 l = std::max(p1.x - h, k.left), r = std::min(p1.x + h, k.right);
    const int32 t = std::max(std::min(p1.y, p2.y), k.top);
    const int32 b = std::min(std::max(p1.y, p2.y), k.bottom);
    // The rectangle's right and bottom are exclusive, hence the + 1: h = 2 at x = 10 covers
    // columns 8 to 12.
    if (l <= r && t <= b) FillRectSpans(recti(l, t, r + 1, b + 1), c);
    return;
  }
  // Only the part within reach of the clip is walked.
  const recti reach(k.left - h - 1, k.top - h - 1, k.right + h + 1, k.bottom + h + 1);
  if (!softraster::ClipSegment(reach, p1, p2) || p1.x == p2.x) return;
  CheckLocked();
  const softraster::TMajorWalk w(p1, p2, k);
  int32 Y = w.a.y * 1024;
  for (int32 m = w.a.x; m <= w.b.x; ++m, Y += w.g) {
    // Skipped columns still advance Y in the loop header, so the slope stays in step.
    if (m < w.majorLo || m > w.majorHi) continue;
    const int32 i = Y >> 10, f = Y & 1023;
    // Each major step covers 2h + 1 pixels along the minor axis: 2h full ones plus two edges whose
    // weights add up to one. For h = 2 at position 10.25, row 8 gets 768/1024, rows 9 to 12 are
    // full and row 13 gets 256/1024. The width is measured along that axis, not across the line,
    // so slanted segments look thinner.
    for (int32 j = i - h; j <= i + h + 1; ++j) {
      if (!w.Inside(m, j)) continue;
      uint8* p = PixelAddress(w.X(m, j), w.Y(m, j));
      if (j == i - h) softraster::Cover<TPixel16>(p, c, 1024 - f);
      else if (j == i + h + 1) softraster::Cover<TPixel16>(p, c, f);
      else softraster::Put<TPixel16>(p, c);
    }
  }
}
