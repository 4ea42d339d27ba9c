#include "Platform/Imaging/SoftDrawContext.h"

#include <cstring>

#include "Platform/DString.h"
#include "Platform/Imaging/ThickLineEngine.h"
#include "Platform/System.h"

const tq7PSoftDrawContext::TDrawState tq7PSoftDrawContext::kDefaultState = {
    bsSolid, 0xFFFFFFFFu, nullptr, psSolid, 0, 1, 0, 1};


tq7PSoftDrawContext::tq7PSoftDrawContext()
    : m_renderMode(0),
      m_stretchMode(0),
      m_useThickEngine(1),
      m_rowPitch(0),
      m_renderFlags(nullptr),
      m_depthOn(0),
      m_perspectiveOn(0),
      m_smoothTexture(0),
      m_depthReadOnly(0),
      m_zBuffer(nullptr),
      m_zRow(nullptr),
      m_zPitch(0),
      m_depthNear(0),
      m_depthFar(0x7fffffff),
      m_depthShift(0),
      m_depthDefault(0xffff),
      m_spanDepth{0, 0, 0, 0, 0},
      m_depthLineOffset(0),
      m_depthRange{0, 0},
      m_shapesOff(0),
      m_pMask(nullptr),
      m_maskPitch(0),
      m_maskKey(0) {}

tq7PSoftDrawContext::~tq7PSoftDrawContext() {
  TQ7Free(m_zBuffer);
  m_zBuffer = nullptr;
  for (uint32 i = 0; i < m_states.size(); ++i) delete m_states[i].textureBrush;
  m_states.clear();
}

void tq7PSoftDrawContext::Destroy() {
  tq7POffscreen::Destroy();
  for (uint32 i = 0; i < m_states.size(); ++i) delete m_states[i].textureBrush;
  m_states.clear();
}

tq7PSoftDrawContext::TDrawState* tq7PSoftDrawContext::TopForWrite() {
  if (m_states.empty() && !SaveState()) return nullptr;
  if (m_states.empty()) return nullptr;
  return &m_states[m_states.size() - 1];
}

int32 tq7PSoftDrawContext::EffectiveBrushStyle() const {
  const TDrawState& s = Top();
  if (s.brushStyle == bsTexture && !s.textureBrush) return bsNull;
  return s.brushStyle;
}

bool tq7PSoftDrawContext::CheckSurface() const {
  const int32 d = GetColorDepth();
  bool ok = HasBits() && (d == 16 || d == 8 || d >= 24);
  TQ7_ASSERT_TEXT(ok, "IsValid() && ( Is64kColor() || Is256Color() || IsTrueColor() )");
  return ok;
}

int32 tq7PSoftDrawContext::SaveState() {
  if (m_states.empty()) {
    if (m_states.capacity() == 0) m_states.reserve(10);
    return m_states.push_back(kDefaultState) ? 1 : 0;
  }
  TDrawState copy = m_states[m_states.size() - 1];
  copy.textureBrush = nullptr;  // the brush stays with the record that made it
  return m_states.push_back(copy) ? 1 : 0;
}

int32 tq7PSoftDrawContext::RestoreState(int32 count) {
  for (int32 i = 0; i < count && !m_states.empty(); ++i) {
    delete m_states.back().textureBrush;
    m_states.pop_back();
  }
  return 1;
}

int32 tq7PSoftDrawContext::SetBrush(int32 style, uint32 color) {
  TQ7_ASSERT_TEXT(style == bsSolid || style == bsNull, "Style == bsSolid || Style == bsNull");
  TDrawState* s = TopForWrite();
  if (!s) return 0;
  s->brushStyle = style;
  s->brushColor = color;
  return 1;
}

int32 tq7PSoftDrawContext::SetBrushBitmap(tq7POffscreen* texture) {
  return SetTextureBrush(texture, 0, 0, 256, 0);
}

int32 tq7PSoftDrawContext::SetPen(int32 style, int32 width, uint32 color) {
  TQ7_ASSERT_TEXT(style == psSolid || style == psDash || style == psNull,
                  "Style == psSolid || Style == psDash || Style == psNull");
  TDrawState* s = TopForWrite();
  if (!s) return 0;
  s->penStyle = style;
  s->penWidth = width;
  s->penColor = color;
  return 1;
}

int32 tq7PSoftDrawContext::Reserved12() {
  TQ7_ASSERT(false);
  return 0;
}

int32 tq7PSoftDrawContext::SetAuxValue(uint32 value) {
  TDrawState* s = TopForWrite();
  if (s) s->auxValue = value;
  return 1;
}

int32 tq7PSoftDrawContext::SetPolyFillMode(int32 mode) {
  TDrawState* s = TopForWrite();
  if (s) s->polyFillMode = mode;
  return 1;
}

int32 tq7PSoftDrawContext::SetRenderMode(int32 mode) {
  m_renderMode = mode;
  return 1;
}

int32 tq7PSoftDrawContext::SetStretchMode(int32 mode) {
  m_stretchMode = mode;
  return mode != 0 ? 1 : 0;
}

uint32 tq7PSoftDrawContext::SetPixel(int32 x, int32 y, uint32 color) {
  if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return 0;
  if (!CheckSurface()) return 0;
  ScopedLock lock(*this);
  uint32 old = ReadPixel(x, y);
  uint32 c = color;
  ConvertColor(c);
  PutPixel(x, y, c);
  return old;
}

uint32 tq7PSoftDrawContext::GetPixel(int32 x, int32 y) {
  if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return 0;
  if (!CheckSurface()) return 0;
  ScopedLock lock(*this);
  return ReadPixel(x, y);
}

int32 tq7PSoftDrawContext::MoveTo(int32 x, int32 y) {
  m_current = vec2i(x, y);
  return 1;
}

int32 tq7PSoftDrawContext::LineTo(int32 x, int32 y) { return DrawLine(m_current.x, m_current.y, x, y); }

int32 tq7PSoftDrawContext::DrawLine(int32, int32, int32 x2, int32 y2) {
  m_current = vec2i(x2, y2);
  return 1;
}

int32 tq7PSoftDrawContext::Polyline(const vec2i*, int32) { return 1; }
int32 tq7PSoftDrawContext::PolyPolyline(const vec2i*, const int32*, int32) { return 1; }
int32 tq7PSoftDrawContext::Rectangle(int32, int32, int32, int32) { return 1; }
int32 tq7PSoftDrawContext::Ellipse(int32, int32, int32, int32) { return m_shapesOff ? 0 : 1; }
int32 tq7PSoftDrawContext::Circle(int32, int32, int32) { return m_shapesOff ? 0 : 1; }
int32 tq7PSoftDrawContext::Polygon(const vec2i*, int32) { return 1; }
int32 tq7PSoftDrawContext::PolyPolygon(const vec2i*, const int32*, int32) { return 1; }
int32 tq7PSoftDrawContext::DrawTriangleStrip(const vec2i*, int32 count) { return count < 3 ? 0 : 1; }
int32 tq7PSoftDrawContext::DrawTriangleFan(const vec2i*, int32 count) { return count < 3 ? 0 : 1; }
int32 tq7PSoftDrawContext::DrawThickSegmentPart(const vec2i&, const vec2i&, float) { return 1; }

void tq7PSoftDrawContext::FillClipped(recti rect, uint32 color) {
  // Normalised before clipping, so that a reversed rectangle can never reach
  // past the clip.
  rect.Normalize();
  if (!rect.Intersect(m_clipExcl) || rect.Width() <= 0 || rect.Height() <= 0) return;
  if (!CheckSurface()) return;
  ScopedLock lock(*this);
  uint32 c = color;
  ConvertColor(c);
  FillRectSpans(rect, c);
}

int32 tq7PSoftDrawContext::FillRect(int32 left, int32 top, int32 right, int32 bottom) {
  if (EffectiveBrushStyle() == bsNull) return 1;
  FillClipped(recti(left, top, right, bottom), Top().brushColor);
  return 1;
}

int32 tq7PSoftDrawContext::FillSolidRect(const recti* rect, uint32 color) {
  FillClipped(rect ? *rect : m_clipExcl, color);
  return 1;
}

int32 tq7PSoftDrawContext::TextOut(int32 x, int32 y, const tq7PAStringBase& text) {
  return TextOut(x, y, text.GetString(), int32(text.GetLength()));
}
int32 tq7PSoftDrawContext::TextOut(int32 x, int32 y, const tq7PWStringBase& text) {
  return TextOut(x, y, text.GetString(), int32(text.GetLength()));
}
int32 tq7PSoftDrawContext::DrawText(const recti& rect, const tq7PAStringBase& text, uint32 flags) {
  return DrawText(rect, text.GetString(), int32(text.GetLength()), flags);
}
int32 tq7PSoftDrawContext::DrawText(const recti& rect, const tq7PWStringBase& text, uint32 flags) {
  return DrawText(rect, text.GetString(), int32(text.GetLength()), flags);
}
int32 tq7PSoftDrawContext::GetTextExtent(const tq7PAStringBase& text, vec2i& size) {
  return GetTextExtent(text.GetString(), int32(text.GetLength()), size);
}
int32 tq7PSoftDrawContext::GetTextExtent(const tq7PWStringBase& text, vec2i& size) {
  return GetTextExtent(text.GetString(), int32(text.GetLength()), size);
}
int32 tq7PSoftDrawContext::GetCharWidths(const tq7PAStringBase& text, int32* widths) {
  return GetCharWidths(text.GetString(), int32(text.GetLength()), widths);
}
int32 tq7PSoftDrawContext::GetCharWidths(const tq7PWStringBase& text, int32* widths) {
  return GetCharWidths(text.GetString(), int32(text.GetLength()), widths);
}

int32 tq7PSoftDrawContext::StretchBlit(int32 x, int32 y, int32 width, int32 height,
                                       const tq7POffscreen& source, int32 sx, int32 sy, int32 sw,
                                       int32 sh) {
  if (width == sw && height == sh) return Blit(x, y, width, height, source, sx, sy, 0) ? 1 : 0;
  return Stretch(x, y, width, height, source, sx, sy, sw, sh, m_stretchMode == 1 ? 1 : 0) ? 1 : 0;
}

int32 tq7PSoftDrawContext::StretchBlit(const vec2i& dest, const vec2i& destSize,
                                       const tq7POffscreen& source, const vec2i& src,
                                       const vec2i& srcSize) {
  return StretchBlit(dest.x, dest.y, destSize.x, destSize.y, source, src.x, src.y, srcSize.x,
                     srcSize.y);
}

int32 tq7PSoftDrawContext::StretchBlit(const recti& dest, const tq7POffscreen& source,
                                       const recti& src) {
  auto absDiff = [](int32 a, int32 b) { return a > b ? a - b : b - a; };
  return StretchBlit(dest.left, dest.top, absDiff(dest.right, dest.left),
                     absDiff(dest.bottom, dest.top), source, src.left, src.top,
                     absDiff(src.right, src.left), absDiff(src.bottom, src.top));
}

int32 tq7PSoftDrawContext::GetClipRect(recti& out) const {
  out = m_clipIncl;
  return 1;
}

void tq7PSoftDrawContext::SetClipBoth(const recti& incl, const recti& excl) {
  m_clipIncl = incl;
  m_clipExcl = excl;
  if (_PThickLineEngine* engine = GetThickLineEngine()) engine->SetClip(m_clipIncl);
}

int32 tq7PSoftDrawContext::SetClipRect(const recti* rect) {
  recti incl(0, 0, GetWidth() - 1, GetHeight() - 1), excl(0, 0, GetWidth(), GetHeight());
  if (rect) {
    recti a = *rect, b = *rect;
    a.Intersect(incl);
    b.Intersect(excl);
    incl = a;
    excl = b;
  }
  SetClipBoth(incl, excl);
  return 1;
}

int32 tq7PSoftDrawContext::IntersectClipRect(const recti& rect) {
  if (rect.Width() == 0 || rect.Height() == 0) return 0;
  recti incl = m_clipIncl, excl = m_clipExcl;
  incl.Intersect(rect);
  excl.Intersect(rect);
  SetClipBoth(incl, excl);
  return 1;
}

int32 tq7PSoftDrawContext::RectVisible(const recti& r) const {
  if (r.Width() == 0 || r.Height() == 0) return 0;
  return (r.left <= m_clipExcl.right && r.right >= m_clipExcl.left && r.top <= m_clipExcl.bottom &&
          r.bottom >= m_clipExcl.top)
             ? 1
             : 0;
}

int32 tq7PSoftDrawContext::PtVisible(const vec2i& p) const {
  return (m_clipExcl.left <= p.x && p.x < m_clipExcl.right && m_clipExcl.top <= p.y &&
          p.y < m_clipExcl.bottom)
             ? 1
             : 0;
}

TSysBitmap* tq7PSoftDrawContext::GetSysBitmap() {
  TQ7_ASSERT(m_hBitmap != NULL);
  return m_hBitmap;
}

void tq7PSoftDrawContext::Reserved109() { TQ7_ASSERT(false); }
void tq7PSoftDrawContext::Reserved111() { TQ7_ASSERT(false); }
