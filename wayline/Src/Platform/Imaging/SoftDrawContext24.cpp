/*
 * Draws into surfaces that keep three colour bytes per pixel. Most drawing methods only choose the
 * TPixel24 form of a shared template such as RunH, ThinLine or WideSegment, and pass on a flag for
 * masking; textured spans are drawn here, one texel at a time through the brush. Colours are
 * stored as given, so they must have been through ConvertColor before they reach a fill or
 * PutPixel, while ReadPixel converts on the way out. The 32-bit context shares all of this and
 * differs in the depth it asks CreateSurface for.
 */
#include "Platform/Imaging/SoftDrawContext24.h"

#include <cstring>

#include "Platform/Imaging/SoftRaster.h"
#include "Platform/System.h"

using softraster::TPixel24;

// Wraps the coordinates so that the texture repeats in all directions. The remainder is taken
// twice because % keeps the sign in C++: for x = -1 and w = 8 the first gives -1, adding 8 gives
// 7, and the second leaves 7. Width and height must not be 0, which Prepare checks.
int32 tq7PSoftDrawContext24::PSimpleTextureBrush::GetTexel(int32 x, int32 y, void* out) {
  const tq7POffscreen* t = m_pTexture;
  const int32 w = t->GetWidth(), h = t->GetHeight();
  const uint8* p = m_pBits + int64((y % h + h) % h) * m_nPitch + int64((x % w + w) % w) * m_nBytesPerPixel;
  // Copies three bytes whatever the texel size, so the fourth byte of a 32-bit texel is left out
  // and the buffer needs room for three.
  std::memcpy(out, p, 3);
  return 1;
}

bool tq7PSoftDrawContext24::PPerspectiveTextureBrush::Prepare(const vec2i* points, int32 count) {
  const bool ok = PSimpleTextureBrush::Prepare(points, count);
  m_span.StartSubdivision();
  return ok;
}

int32 tq7PSoftDrawContext24::PPerspectiveTextureBrush::GetPerspectiveTexel(int32 x, int32,
                                                                            uint8* out) {
  int32 u, v;
  m_span.GetUV(x, u, v);
  u = TQ7WrapTexel(u, m_pTexture->GetWidth());
  v = TQ7WrapTexel(v, m_pTexture->GetHeight());
  // Init sets m_TexRect to the whole texture, with right and bottom exclusive. When the texel is
  // refused, out is not written, so the caller must look at the result.
  if (u < m_TexRect.left || v < m_TexRect.top || u >= m_TexRect.right || v >= m_TexRect.bottom) {
    return 0;
  }
  std::memcpy(out, m_pBits + int64(v) * m_nPitch + int64(u) * m_nBytesPerPixel, 3);
  return 1;
}

tq7PSoftDrawContext24::tq7PSoftDrawContext24() : m_engine(this) {}
tq7PSoftDrawContext24::~tq7PSoftDrawContext24() {}

int32 tq7PSoftDrawContext24::Create(int32 width, int32 height, int32 memoryFlag) {
  return CreateSurface(width, height, memoryFlag, 24);
}

int32 tq7PSoftDrawContext32::Create(int32 width, int32 height, int32 memoryFlag) {
  return CreateSurface(width, height, memoryFlag, 32);
}

int32 tq7PSoftDrawContext24::ResetSurface() { return ResetCommon(); }

void tq7PSoftDrawContext24::ApplyRenderMode() { ApplyRenderModeLocked(); }

namespace {
// Handed to SetTextureBrushWith as the factory for this pixel format. Kind 0 gives the repeating
// brush and any other value the perspective one; the new object belongs to the caller.
tq7PSoftDrawContext::PTextureBrush* MakeBrush24(int32 kind) {
  if (kind == 0) return new tq7PSoftDrawContext24::PSimpleTextureBrush();
  return new tq7PSoftDrawContext24::PPerspectiveTextureBrush();
}
}  // namespace

int32 tq7PSoftDrawContext24::SetTextureBrush(tq7POffscreen* texture, int32 kind, int32 alpha,
                                             int32 intensity, int32 colorKeyed) {
  return SetTextureBrushWith(texture, kind, alpha, intensity, colorKeyed, MakeBrush24);
}

void tq7PSoftDrawContext24::SetTextureSpan(int32 xL, int32 xR, int32 zL, int32 zR, int32 uL,
                                           int32 vL, int32 uR, int32 vR) {
  if (PTextureBrush* b = Top().textureBrush) b->SetSpan(xL, xR, zL, zR, uL, vL, uR, vR);
}

void tq7PSoftDrawContext24::SetTextureSpanF(int32 xL, int32 xR, int32 zL, int32 zR, float uL,
                                            float vL, float uR, float vR) {
  PTextureBrush* b = Top().textureBrush;
  // The check makes the cast below valid: a simple brush has no m_span to write to. With no brush,
  // or a simple one, the call does nothing.
  if (b && b->IsPerspective()) {
    static_cast<PPerspectiveTextureBrush*>(b)->SetSpanF(xL, xR, zL, zR, uL, vL, uR, vR);
  }
}

uint32 tq7PSoftDrawContext24::ConvertColor(uint32& c) {
  // Swaps the lowest and third bytes and keeps the other two: 0x00112233 becomes 0x00332211. The
  // swap is its own inverse, so ReadPixel can use it for the way back.
  if (GetColorType() == clrTypeBGR) c = (c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF);
  return c;
}

void tq7PSoftDrawContext24::PutPixel(int32 x, int32 y, uint32 c) {
  CheckLocked();
  TPixel24::Store(PixelAddress(x, y), c);
}

uint32 tq7PSoftDrawContext24::ReadPixel(int32 x, int32 y) {
  CheckLocked();
  const uint8* p = PixelAddress(x, y);
  // The top byte is set to 0xFF and not read from the surface. Bytes 0x10, 0x20, 0x30 give
  // 0xFF302010, or 0xFF102030 after conversion on a BGR surface.
  const uint32 v = 0xFF000000u | p[0] | (uint32(p[1]) << 8) | (uint32(p[2]) << 16);
  uint32 c = v;
  return ConvertColor(c);
}

void tq7PSoftDrawContext24::FillHSpan(int32 x, int32 y, int32 count, uint32 c) {
  RunH<TPixel24>(x, y, count, c, false);
}

void tq7PSoftDrawContext24::FillHSpanMasked(int32 x, int32 y, int32 count, uint32 c) {
  // The mask is read during the run, so a system mask has to be locked beforehand, as Polygon does
  // around its fill.
  TQ7_ASSERT_TEXT(!m_pMask->IsSysOffscreen() || m_pMask->IsLocked(), "!IsSysOffscreen() || IsLocked()");
  RunH<TPixel24>(x, y, count, c, true);
}

void tq7PSoftDrawContext24::FillHSpanTextured(int32 x, int32 y, int32 count, PTextureBrush* brush) {
  CheckLocked();
  const bool depth = DepthActive();
  const uint32 a = brush->GetAlpha();
  uint8* p = PixelAddress(x, y);
  // Steps by the surface's pixel size and not by 3, so that the loop also fits 32-bit pixels. A
  // pixel that fails the depth test still moves p on, because continue runs the loop's increment.
  for (int32 i = 0; i < count; ++i, p += m_pixelBytes) {
    if (depth && !SpanDepthPass(x + i)) continue;
    // Cleared for each pixel, so a brush that writes nothing gives 0 and not the texel before.
    uint8 t[4] = {0, 0, 0, 0};
    brush->GetTexel(x + i, y, t);
    const uint32 c = t[0] | (uint32(t[1]) << 8) | (uint32(t[2]) << 16);
    if (softraster::Opaque(a)) TPixel24::Store(p, c); else TPixel24::Blend(p, c, a);
  }
}

void tq7PSoftDrawContext24::FillVSpan(int32 x, int32 y, int32 count, uint32 c) {
  RunV<TPixel24>(x, y, count, c);
}

void tq7PSoftDrawContext24::FillRectSpans(const recti& r, uint32 c) { RunRect<TPixel24>(r, c); }

void tq7PSoftDrawContext24::FillEdgeSpanAA(const TActiveEdge& l, const TActiveEdge& r, int32 y,
                                           const recti& box, uint32 c) {
  EdgeSpanAA<TPixel24>(l, r, y, box, c, 0, false);
}

void tq7PSoftDrawContext24::FillEdgeSpanAA2(const TActiveEdge&, const TActiveEdge&, int32,
                                            const recti&, uint32) {
  TQ7_ASSERT(false);
}

void tq7PSoftDrawContext24::FillEdgeSpanAAMasked(const TActiveEdge& l, const TActiveEdge& r,
                                                 int32 y, const recti& box, uint32 c) {
  EdgeSpanAA<TPixel24>(l, r, y, box, c, 0, true);
}

void tq7PSoftDrawContext24::DrawThinLine(const vec2i& p1, const vec2i& p2, uint32 c) {
  ThinLine<TPixel24>(p1, p2, c, nullptr);
}

void tq7PSoftDrawContext24::DrawLineAA(const vec2i& p1, const vec2i& p2, uint32 c) {
  TRun run;
  // A true result means that LineAA has left a vertical run in run for the caller to draw, which
  // goes through the virtual FillVSpan.
  if (LineAA<TPixel24>(p1, p2, c, nullptr, nullptr, run)) FillVSpan(run.x, run.y, run.count, c);
}

void tq7PSoftDrawContext24::DrawLineAA2(const vec2i&, const vec2i&, uint32) { TQ7_ASSERT(false); }

void tq7PSoftDrawContext24::DrawWideSegment(const vec2i& p1, const vec2i& p2, int32 h, uint32 c,
                                            const recti& clip, int32& orientation) {
  WideSegment<TPixel24>(p1, p2, h, c, clip, orientation);
}

void tq7PSoftDrawContext24::DrawWideSegmentAA(const vec2i& p1, const vec2i& p2, int32 h, uint32 c,
                                              const recti& clip, int32& orientation) {
  WideSegmentAA<TPixel24>(p1, p2, h, c, clip, orientation);
}

void tq7PSoftDrawContext24::DrawWideSegmentAA2(const vec2i&, const vec2i&, int32, uint32) {
  TQ7_ASSERT(false);
}
