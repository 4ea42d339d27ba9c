/*
 * Draws lines, outlines, filled shapes and stretched copies into an offscreen image in software,
 * under a stack of pen and brush records and a clip rectangle. A drawing call typically reads the
 * top record, tests the surface, locks it, converts the colour to the surface's form and hands
 * over to span, line or thick-line-engine routines. The clip is held twice, with inclusive and
 * with exclusive right and bottom edges, and the engine is given the inclusive one. The surface
 * must exist before ResetCommon runs, since clip, row pitch and pixel size are taken from it.
 */
#include "Platform/Imaging/SoftDrawContext.h"

#include <cstring>

#include "Platform/DString.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Imaging/ThickLineEngine.h"
#include "Platform/System.h"

// The record that SaveState pushes onto an empty stack. It holds no texture brush, so popping it
// unchanged frees nothing.
const tq7PSoftDrawContext::TDrawState tq7PSoftDrawContext::kDefaultState = {
    bsSolid, 0xFFFFFFFFu, nullptr, psSolid, 0, 1, 0, 1};


// Row pitch and pixel size stay 0 until ResetCommon reads them from a real surface.
tq7PSoftDrawContext::tq7PSoftDrawContext()
    : m_clipNone(0),
      m_renderMode(0),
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
      m_maskKey(0),
      m_pixelBytes(0),
      m_edgeCursor(0) {}

// The records hold plain pointers to their texture brushes, so clearing the vector alone would
// leak them.
tq7PSoftDrawContext::~tq7PSoftDrawContext() {
  TQ7Free(m_zBuffer);
  m_zBuffer = nullptr;
  for (uint32 i = 0; i < m_states.size(); ++i) delete m_states[i].textureBrush;
  m_states.clear();
}

// Drops the image and all pen and brush records, but leaves clip, render mode, mask and depth
// buffer alone. The next setter starts again from the default record.
void tq7PSoftDrawContext::Destroy() {
  tq7POffscreen::Destroy();
  for (uint32 i = 0; i < m_states.size(); ++i) delete m_states[i].textureBrush;
  m_states.clear();
}

// Gives the setters a record they may change, pushing the default one first if the stack is empty.
// Null means that push failed. The pointer goes into the vector, so use it before anything else is
// pushed.
tq7PSoftDrawContext::TDrawState* tq7PSoftDrawContext::TopForWrite() {
  if (m_states.empty() && !SaveState()) return nullptr;
  if (m_states.empty()) return nullptr;
  return &m_states[m_states.size() - 1];
}

// A record copied by SaveState keeps the texture style but not the brush. Such a record counts as
// bsNull here, so FillRect draws nothing until a brush is set in it.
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

// On an empty stack this pushes the defaults; otherwise it duplicates the top record. Returns 0
// when the stack cannot grow, and the old top then stays in force.
int32 tq7PSoftDrawContext::SaveState() {
  if (m_states.empty()) {
    if (m_states.capacity() == 0) m_states.reserve(10);
    return m_states.push_back(kDefaultState) ? 1 : 0;
  }
  // RestoreState deletes the brush of each record it pops. Two records sharing one pointer would
  // free it twice, hence a local copy whose pointer is cleared before the push.
  TDrawState copy = m_states[m_states.size() - 1];
  copy.textureBrush = nullptr;  // the brush stays with the record that made it
  return m_states.push_back(copy) ? 1 : 0;
}

// Stops at an empty stack, so a count of 5 with three records pops three and still returns 1. A
// zero or negative count does nothing.
int32 tq7PSoftDrawContext::RestoreState(int32 count) {
  for (int32 i = 0; i < count && !m_states.empty(); ++i) {
    delete m_states.back().textureBrush;
    m_states.pop_back();
  }
  return 1;
}

// The colour is stored as given and converted only when drawing. A texture brush already in the
// record is kept, ready for SetTextureBrushWith to use again.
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

// Dashes appear only in outlines with a width of 1 or less; DrawLine does not look at psDash.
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

// The mode is a member of the context, not of the saved records, so RestoreState does not bring
// back an earlier one. Lines take their antialiased routines in mode 1 and the AA2 ones in mode 2.
int32 tq7PSoftDrawContext::SetRenderMode(int32 mode) {
  m_renderMode = mode;
  return 1;
}

// The result tells whether the mode is non-zero, not whether the call worked: mode 0 is stored and
// returns 0.
int32 tq7PSoftDrawContext::SetStretchMode(int32 mode) {
  m_stretchMode = mode;
  return mode != 0 ? 1 : 0;
}

// Bounded by the surface, not by the clip. Returns the earlier pixel as ReadPixel gives it; 0 can
// also mean that the point was outside or the surface unusable.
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

int32 tq7PSoftDrawContext::DrawLine(int32 x1, int32 y1, int32 x2, int32 y2) {
  const TDrawState& s = Top();
  if (s.penStyle == psNull || (x1 == x2 && y1 == y2)) return 1;
  const vec2i a(x1, y1), b(x2, y2);
  if (Drawable()) {
    ScopedLock lock(*this);
    uint32 c = s.penColor;
    ConvertColor(c);
    const int32 width = s.penWidth;
    // Width 0 or less takes the one-pixel routines. Width 1 already counts as wide here, with
    // half-width 0, whereas DrawOutline draws it thin.
    if (width <= 0) {
      if (m_renderMode == 1) DrawLineAA(a, b, c); else DrawThinLine(a, b, c);
    } else if (ThickEngineDraws()) {
      const vec2i pts[2] = {a, b};
      GetThickLineEngine()->DrawPolyline(pts, 2, width, c);
    } else {
      const int32 h = width / 2;
      // A segment whose centre line lies just outside the clip can still reach into it with half
      // its width, so the walk uses a widened clip. ClampedHRun and ClampedVRun cut the runs back
      // to the real one.
      const recti clip = WidenedClip(width);
      int32 orientation = -1;
      if (m_renderMode == 1) DrawWideSegmentAA(a, b, h, c, clip, orientation);
      else DrawWideSegment(a, b, h, c, clip, orientation);
      // Width 6 gives half-width 3, the same threshold as in DrawOutline. The orientation stays -1
      // unless the segment routine sets it, and then there is no end to patch.
      if (width >= 6 && orientation != -1) FillEndPatch(b, h, c);
    }
  }
  // Reached even when the surface could not be drawn on, so a chain of LineTo calls keeps its
  // position.
  m_current = b;
  return 1;
}

// Callers ask this with the surface already locked.
bool tq7PSoftDrawContext::ThickEngineDraws() {
  return m_renderMode == 1 && m_useThickEngine && GetThickLineEngine()->CanDraw();
}

// With a width of 8, an inclusive clip of 0 to 99 becomes -8 to 107.
recti tq7PSoftDrawContext::WidenedClip(int32 width) const {
  return recti(m_clipIncl.left - width, m_clipIncl.top - width, m_clipIncl.right + width,
               m_clipIncl.bottom + width);
}

// The engine receives the whole chain in one call, while DrawOutline goes segment by segment.
// Nothing to draw still returns 1, and the current position is not moved.
int32 tq7PSoftDrawContext::Polyline(const vec2i* points, int32 count) {
  const TDrawState& s = Top();
  if (s.penStyle == psNull || !points || count < 2 || !Drawable()) return 1;
  ScopedLock lock(*this);
  if (s.penWidth >= 1 && ThickEngineDraws()) {
    uint32 c = s.penColor;
    ConvertColor(c);
    GetThickLineEngine()->DrawPolyline(points, count, s.penWidth, c);
    return 1;
  }
  DrawOutline(points, count, nullptr);
  return 1;
}

// The caller must hold the lock and have checked the surface. Depths are used by thin pens only.
// With vertexForm, a thin pen outside mode 1 reads z without a test, so z must then be given, one
// value per point.
void tq7PSoftDrawContext::DrawOutline(const vec2i* p, int32 count, const int32* z,
                                      bool vertexForm) {
  const TDrawState& s = Top();
  if (count < 2) return;
  uint32 c = s.penColor;
  ConvertColor(c);
  if (s.penWidth > 1) {
    const int32 h = s.penWidth / 2;
    const recti clip = WidenedClip(s.penWidth);
    int32 orientation = -1;
    // The AA2 segments take no orientation, so there is nothing to patch an end with in that case.
    const bool patches = m_renderMode != 2 || vertexForm;
    for (int32 i = 0; i + 1 < count; ++i) {
      if (m_renderMode == 1) DrawWideSegmentAA(p[i], p[i + 1], h, c, clip, orientation);
      else if (m_renderMode == 2 && !vertexForm) DrawWideSegmentAA2(p[i], p[i + 1], h, c);
      else DrawWideSegment(p[i], p[i + 1], h, c, clip, orientation);
    }
    if (patches && h >= 3 && orientation != -1) FillEndPatch(p[count - 1], h, c);
    return;
  }
  const bool dashed = s.penStyle == psDash;
  // Lives outside the loop so that the dash pattern runs on across the corners instead of
  // restarting at each segment.
  uint32 phase = 0;
  for (int32 i = 0; i + 1 < count; ++i) {
    if (m_renderMode == 1) {
      if (z && dashed) DrawDashedDepthLineAA(p[i], p[i + 1], c, z[i], z[i + 1], 3, 2, phase);
      else if (z) DrawDepthLineAA(p[i], p[i + 1], c, z[i], z[i + 1]);
      else if (dashed) DrawDashedLineAA(p[i], p[i + 1], c, 3, 2, phase);
      else DrawLineAA(p[i], p[i + 1], c);
    } else if (vertexForm) {
      if (dashed) DrawDashedDepthLine(p[i], p[i + 1], c, z[i], z[i + 1], 3, 2, phase);
      else DrawDepthLine(p[i], p[i + 1], c, z[i], z[i + 1]);
    } else if (m_renderMode == 2) {
      // Tested before the dash style, so a dashed pen gives a solid line in this mode.
      DrawLineAA2(p[i], p[i + 1], c);
    } else if (dashed) {
      DrawDashedLine(p[i], p[i + 1], c, 3, 2, phase);
    } else {
      DrawThinLine(p[i], p[i + 1], c);
    }
  }
}

int32 tq7PSoftDrawContext::PolylineZ(const vec2i* points, int32 count, const int32* depths) {
  if (Top().penStyle == psNull || !points || count < 2 || !Drawable()) return 1;
  ScopedLock lock(*this);
  DrawOutline(points, count, depths);
  return 1;
}

// The parts lie one after another in a single array. Counts of 3, 1 and 4 start at points 0, 3 and
// 4: the single point draws nothing but is still stepped over.
int32 tq7PSoftDrawContext::PolyPolyline(const vec2i* points, const int32* counts, int32 partCount) {
  if (!points || !counts) return 1;
  for (int32 i = 0; i < partCount; ++i) {
    Polyline(points, counts[i]);
    points += counts[i] > 0 ? counts[i] : 0;
  }
  return 1;
}

// The fill leaves out the right and bottom edges, while the outline runs through them. The outline
// comes second so that the pen lies over the fill; its fifth point closes it.
int32 tq7PSoftDrawContext::Rectangle(int32 left, int32 top, int32 right, int32 bottom) {
  FillRect(left, top, right, bottom);
  const vec2i outline[5] = {vec2i(left, top), vec2i(right, top), vec2i(right, bottom),
                            vec2i(left, bottom), vec2i(left, top)};
  return Polyline(outline, 5);
}

int32 tq7PSoftDrawContext::Ellipse(int32 left, int32 top, int32 right, int32 bottom) {
  if (m_shapesOff) return 0;
  vec2i pts[25];
  tq7PGeometry2D::EllipseToPolygon(recti(left, top, right, bottom), pts, 25);
  return Polygon(pts, 25);
}

int32 tq7PSoftDrawContext::Circle(int32 x, int32 y, int32 radius) {
  if (m_shapesOff) return 0;
  vec2i pts[25];
  tq7PGeometry2D::CircleToPolygon(vec2i(x, y), radius, pts, 25);
  return Polygon(pts, 25);
}

// Draws each edge once: the first line, then two new edges per point. Four points give 0-1, then
// 0-2-1, then 1-3-2, five edges in all.
int32 tq7PSoftDrawContext::DrawTriangleStrip(const vec2i* p, int32 count) {
  if (!p || count < 3) return 0;
  DrawLine(p[0], p[1]);
  for (int32 i = 2; i < count; ++i) {
    const vec2i tri[3] = {p[i - 2], p[i], p[i - 1]};
    if (!Polyline(tri, 3)) return 0;
  }
  return 1;
}

// As in the strip, shared edges are not repeated. Four points give 0-1, then 0-2-1, then 0-3-2: a
// new spoke and a rim edge each time.
int32 tq7PSoftDrawContext::DrawTriangleFan(const vec2i* p, int32 count) {
  if (!p || count < 3) return 0;
  DrawLine(p[0], p[1]);
  for (int32 i = 2; i < count; ++i) {
    const vec2i tri[3] = {p[0], p[i], p[i - 1]};
    if (!Polyline(tri, 3)) return 0;
  }
  return 1;
}

int32 tq7PSoftDrawContext::DrawThickSegmentPart(const vec2i& p1, const vec2i& p2, float fraction) {
  const TDrawState& s = Top();
  if (s.penStyle == psNull || m_renderMode != 1 || !m_useThickEngine || s.penWidth == 0) return 1;
  if (!Drawable()) return 1;
  ScopedLock lock(*this);
  if (!ThickEngineDraws()) {
    // The context's own wide antialiased segments, to the same end point.
    if (fraction < 0 || p1 == p2) return 1;
    // From (10, 20) to (30, 20) a fraction of 0.25 ends at (15, 20). The difference is taken in
    // double, so distant points cannot overflow int32.
    const vec2i pts[2] = {
        p1, vec2i(int32(p1.x + double(fraction) * (double(p2.x) - p1.x)),
                  int32(p1.y + double(fraction) * (double(p2.y) - p1.y)))};
    // Truncation to whole pixels can bring the end back onto the start, which leaves no segment to
    // draw.
    if (pts[1] != p1) DrawOutline(pts, 2, nullptr);
    return 1;
  }
  uint32 c = s.penColor;
  ConvertColor(c);
  GetThickLineEngine()->DrawSegmentPart(p1, p2, fraction, s.penWidth, c);
  return 1;
}

// Both ends are inclusive, hence the + 1 in the length: with a clip of 0 to 99, a run from -5 to
// 10 becomes 11 pixels from 0. A run wholly outside comes out reversed after clamping and is
// dropped.
void tq7PSoftDrawContext::ClampedHRun(int32 x1, int32 x2, int32 y, uint32 color) {
  // The row is checked too: the wide segments walk a clip widened by the pen.
  if (y < m_clipIncl.top || y > m_clipIncl.bottom) return;
  if (x1 < m_clipIncl.left) x1 = m_clipIncl.left;
  if (x2 > m_clipIncl.right) x2 = m_clipIncl.right;
  if (x1 > x2) return;
  FillHSpan(x1, y, x2 - x1 + 1, color);
}

void tq7PSoftDrawContext::ClampedVRun(int32 x, int32 y1, int32 y2, uint32 color) {
  if (x < m_clipIncl.left || x > m_clipIncl.right) return;
  if (y1 < m_clipIncl.top) y1 = m_clipIncl.top;
  if (y2 > m_clipIncl.bottom) y2 = m_clipIncl.bottom;
  if (y1 > y2) return;
  FillVSpan(x, y1, y2 - y1 + 1, color);
}

void tq7PSoftDrawContext::FillClipped(recti rect, uint32 color) {
  // Normalised before clipping, so that a reversed rectangle can never reach
  // past the clip.
  rect.Normalize();
  // Clipping comes before the surface check, so a fill with no visible area returns without
  // touching the surface.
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

// Takes its own colour and ignores the brush, even bsNull. A null rectangle fills the whole clip.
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

// Equal sizes need no scaling and go to the plain blit. Otherwise only stretch mode 1 passes 1 to
// Stretch; other modes pass 0.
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

// Right and bottom are the last pixels inside: an unclipped surface 100 wide gives right = 99.
int32 tq7PSoftDrawContext::GetClipRect(recti& out) const {
  out = m_clipIncl;
  return 1;
}

// Keeps both clip forms, the empty flag and the engine's copy in step; changing one alone would
// let lines and fills clip differently.
void tq7PSoftDrawContext::SetClipBoth(const recti& incl, const recti& excl, bool none) {
  m_clipIncl = incl;
  m_clipExcl = excl;
  m_clipNone = none ? 1 : 0;
  if (_PThickLineEngine* engine = GetThickLineEngine()) engine->SetClip(m_clipIncl);
}

// Null resets the clip to the whole surface. On a 100 x 80 surface, (50, 10, 200, 40) gets right =
// 99 in the inclusive form and 100 in the exclusive one, while bottom stays 40 in both.
int32 tq7PSoftDrawContext::SetClipRect(const recti* rect) {
  recti incl(0, 0, GetWidth() - 1, GetHeight() - 1), excl(0, 0, GetWidth(), GetHeight());
  bool none = false;
  if (rect) {
    recti a = *rect, b = *rect;
    none = !a.Intersect(incl);
    b.Intersect(excl);
    incl = a;
    excl = b;
  }
  SetClipBoth(incl, excl, none);
  return 1;
}

// A rectangle without width or height returns 0 and leaves the clip as it was. An emptied clip
// lasts until SetClipRect or ResetCommon sets a new one.
int32 tq7PSoftDrawContext::IntersectClipRect(const recti& rect) {
  if (rect.Width() == 0 || rect.Height() == 0) return 0;
  recti incl = m_clipIncl, excl = m_clipExcl;
  // Once empty the clip stays empty: its all-zero form would otherwise
  // meet a rectangle at the pixel (0, 0).
  const bool none = !incl.Intersect(rect) || m_clipNone;
  excl.Intersect(rect);
  SetClipBoth(incl, excl, none);
  return 1;
}

// Touching counts as visible: with a clip of 0 to 100, a rectangle starting at x = 100 returns 1,
// though PtVisible returns 0 for a point there.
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

// The old image and all pen and brush records are gone before the new image is made, even if that
// fails, so pens and brushes must be set afterwards.
int32 tq7PSoftDrawContext::CreateSurface(int32 width, int32 height, int32 memoryFlag, int32 depth) {
  Destroy();
  const bool ok = memoryFlag ? tq7POffscreen::Create(width, height, depth, clrTypeBGR, 1)
                             : tq7POffscreen::CreateSys(width, height, depth);
  return ok ? ResetSurface() : 0;
}

// Needs the new image in place. If the engine cannot be linked, it returns 0 before clip, pitch or
// mask are changed.
int32 tq7PSoftDrawContext::ResetCommon() {
  _PThickLineEngine* engine = GetThickLineEngine();
  if (!engine->Link(_PThickLineShared::Get())) return 0;
  m_clipExcl = recti(0, 0, GetWidth(), GetHeight());
  m_clipIncl = recti(0, 0, GetWidth() - 1, GetHeight() - 1);
  m_clipNone = 0;
  engine->SetClip(m_clipIncl);
  m_rowPitch = GetLineSize();
  m_pixelBytes = GetColorDepth() / 8;
  // A mask of the old size would be read past its rows.
  if (m_pMask && (m_pMask->GetWidth() != GetWidth() || m_pMask->GetHeight() != GetHeight())) {
    // Only the pointer is dropped; the mask itself is not freed here.
    m_pMask = nullptr;
  }
  ApplyRenderModeLocked();
  return 1;
}

// Called last in ResetCommon, when pitch, pixel size and clip already match the new surface.
void tq7PSoftDrawContext::ApplyRenderModeLocked() {
  ScopedLock lock(*this);
  SetRenderMode(m_renderMode);
}

// Refuses a texture whose colour type differs from the surface's. A brush already in the record is
// initialised again rather than replaced, so make runs at most once per record. The record owns
// the result, which RestoreState, Destroy or the destructor frees.
int32 tq7PSoftDrawContext::SetTextureBrushWith(tq7POffscreen* texture, int32 kind, int32 alpha,
                                               int32 intensity, int32 colorKeyed,
                                               PTextureBrush* (*make)(int32 kind)) {
  if (!texture || texture->GetColorType() != GetColorType()) return 0;
  if (kind != 0 && kind != 1) return 0;
  TDrawState* s = TopForWrite();
  if (!s) return 0;
  if (!s->textureBrush) {
    s->textureBrush = make(kind);
    if (!s->textureBrush) return 0;
  }
  s->textureBrush->Init(texture, alpha, intensity, colorKeyed, m_smoothTexture);
  // Set last, so that a failed make leaves the former brush style in force.
  s->brushStyle = bsTexture;
  return 1;
}
