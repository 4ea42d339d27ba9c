/*
 * Carries out the operations of a CVG image by reading operands from a binary stream and passing
 * them to the cairo context. The stream position is shared by all elements, so each one has to
 * consume exactly its own operands or the next operation code is read from the wrong place. A
 * shape draws its path, then fills, then strokes; a paint given by reference makes the stream jump
 * to the definition and come back. Gradients in turn ask the shape for its phase, opacity and
 * bounds. The table makes an element on first request and reuses it, so members hold the values of
 * the last use.
 */
#include "Platform/CVG/CVGElements.h"

#include <cstring>

#include "Platform/CVG/CVGLog.h"
#include "Platform/CVG/PathElement.h"

bool CVGSkipBytes(tq7PBinMem& stream, uint32 n) {
  // With 10 bytes in the stream and the position at 8, a skip of 3 fails because only 2 are left.
  if (stream.GetSize() - stream.GetPosition() < n) return false;
  return stream.Seek(int64(n), 1) != 0;
}

bool CVGReadNumbers(tq7PBinMem& stream, float* out, uint32 count) {
  for (uint32 i = 0; i < count; ++i) {
    if (!stream.ReadFloat(&out[i])) return false;
  }
  return true;
}

// The numbers are decoded, not stepped over by a byte count, because ReadFloat decides how many
// bytes one takes.
bool CVGSkipNumbers(tq7PBinMem& stream, uint32 count) {
  float v;
  for (uint32 i = 0; i < count; ++i) {
    if (!stream.ReadFloat(&v)) return false;
  }
  return true;
}

// ---- transformations ----

void CMatrixElement::ToMatrix(cairo_matrix_t& m) const {
  // Operands come in cairo's order xx, yx, xy, yy, x0, y0: the values 2, 0, 0, 2, 10, 5 map the
  // point (1, 1) to (12, 7).
  cairo_matrix_init(&m, m_v[0], m_v[1], m_v[2], m_v[3], m_v[4], m_v[5]);
}

bool CMatrixElement::Handle(CCairoMgr& context, tq7PBinMem& stream) {
  if (!ReadOperands(stream)) return false;
  cairo_matrix_t m;
  ToMatrix(m);
  context.Transform(m);
  return true;
}

// Same operands as Handle, but they go into the caller's matrix and leave the context alone;
// gradients use this for their transformation lists.
bool CMatrixElement::ApplyToMatrix(CCairoMgr&, tq7PBinMem& stream, cairo_matrix_t& m) {
  if (!ReadOperands(stream)) return false;
  cairo_matrix_t own;
  ToMatrix(own);
  CCairoMgr::MultiplyMatrix(m, own);
  return true;
}

bool CScaleElement::Handle(CCairoMgr& context, tq7PBinMem& stream) {
  if (!ReadOperands(stream)) return false;
  context.Scale(m_v[0], m_v[1]);
  return true;
}

bool CScaleElement::ApplyToMatrix(CCairoMgr&, tq7PBinMem& stream, cairo_matrix_t& m) {
  if (!ReadOperands(stream)) return false;
  CCairoMgr::ScaleMatrix(m_v[0], m_v[1], m);
  return true;
}

bool CTranslateElement::Handle(CCairoMgr& context, tq7PBinMem& stream) {
  if (!ReadOperands(stream)) return false;
  context.Translate(m_v[0], m_v[1]);
  return true;
}

bool CTranslateElement::ApplyToMatrix(CCairoMgr&, tq7PBinMem& stream, cairo_matrix_t& m) {
  if (!ReadOperands(stream)) return false;
  CCairoMgr::TranslateMatrix(m_v[0], m_v[1], m);
  return true;
}

bool CRotateElement::Handle(CCairoMgr& context, tq7PBinMem& stream) {
  if (!ReadOperands(stream)) return false;
  context.Rotate(m_v[0], m_v[1], m_v[2]);
  return true;
}

bool CRotateElement::ApplyToMatrix(CCairoMgr&, tq7PBinMem& stream, cairo_matrix_t& m) {
  if (!ReadOperands(stream)) return false;
  CCairoMgr::RotateMatrix(m_v[0], m_v[1], m_v[2], m);
  return true;
}

// The operand is still read so that the stream stands at the next operation code.
bool CSchewElement::Handle(CCairoMgr&, tq7PBinMem& stream) { return ReadOperands(stream); }

// ---- shapes ----

const float IGraphicsElement::kDefaultStrokeWidth = 1.0f;
const float IGraphicsElement::kDefaultFillOpacity = 1.0f;
const float IGraphicsElement::kDefaultStrokeOpacity = 1.0f;

IGraphicsElement::IGraphicsElement(CElementsMgr& table)
    : m_table(table),
      m_flags(0),
      m_strokeWidth(1.0f),
      m_fillOpacity(1.0f),
      m_strokeOpacity(1.0f),
      m_fillPaint(0),
      m_strokePaint(0),
      m_fillRule(kDefaultFillRule),
      m_lineCap(kDefaultLineCap),
      m_lineJoin(kDefaultLineJoin),
      m_phase(phIdle) {}

// The phase is set before each step because a gradient reached from Fill or Stroke reads it to
// pick the matching opacity. The closing NewPath drops a path that is still there, for instance
// after a fill without a stroke, which would otherwise join the next shape.
bool IGraphicsElement::Handle(CCairoMgr& context, tq7PBinMem& stream) {
  m_phase = phDraw;
  if (!Draw(context, stream)) return false;
  m_phase = phFill;
  if (!Fill(context, stream)) return false;
  m_phase = phStroke;
  if (!Stroke(context, stream)) return false;
  m_phase = phIdle;
  context.NewPath();
  return true;
}

// For pkColor the value is a color, for pkReference the offset of a paint definition. The other
// kinds take no bytes from the stream.
bool IGraphicsElement::ReadPaint(tq7PBinMem& stream, uint32 kind, uint32& paint) {
  switch (kind) {
    case pkColor:
    case pkReference:
      return stream.ReadUInt32(&paint) != 0;
    case pkBlack:
      paint = kDefaultFillColor;
      return true;
    default:
      return true;  // no paint: the value stays
  }
}

// A set bit means that the value is absent from the stream, so nothing may be read for it.
bool IGraphicsElement::ReadValue(tq7PBinMem& stream, uint32 bit, float defaultValue,
                                 float& value) {
  if (m_flags & (1u << bit)) {
    value = defaultValue;
    return true;
  }
  return stream.ReadFloat(&value) != 0;
}

bool IGraphicsElement::PaintPath(CCairoMgr& context, tq7PBinMem& stream, uint32 kind,
                                 uint32 paint, bool fill) {
  if (kind == pkNone) return true;
  uint64 resume = 0;
  if (kind == pkReference) {
    // RenderUrl leaves the stream inside the paint definition. The position saved here is where
    // the shape's own data goes on: the stroke block after a fill, the next operation after a
    // stroke.
    resume = stream.GetPosition();
    if (!RenderUrl(context, stream, paint)) return false;
  }
  if (fill) {
    // The path must survive the fill because Stroke uses it again.
    context.FillPreserve();
  } else {
    context.Stroke();
  }
  if (kind == pkReference && !stream.Seek(int64(resume), 0)) return false;
  return true;
}

// Flag bits 0-1 hold the fill kind, bit 2 selects the default rule and bit 3 the default opacity.
// Flags of 0x000D give kind 1 (black) with both defaults, so the fill reads no bytes at all.
bool IGraphicsElement::Fill(CCairoMgr& context, tq7PBinMem& stream) {
  const uint32 kind = m_flags & 3u;
  if (!ReadPaint(stream, kind, m_fillPaint)) return false;
  if (m_flags & (1u << 2)) {
    m_fillRule = kDefaultFillRule;
  } else if (!stream.ReadUInt8(&m_fillRule)) {
    return false;
  }
  context.SetFillRule(m_fillRule);
  if (!ReadValue(stream, 3, kDefaultFillOpacity, m_fillOpacity)) return false;
  // For a reference m_fillPaint is an offset and no color; the paint found in PaintPath replaces
  // this source before the path is filled.
  context.SetSourceColor(m_fillPaint, m_fillOpacity);
  return PaintPath(context, stream, kind, m_fillPaint, true);
}

// Bits 4-5 hold the stroke kind; bits 6, 7, 8 and 9 select the default width, opacity, cap and
// join. The stream order differs from the bit order: paint, width, cap, join, opacity. Flags of
// 0x03D0 mean black with every default, so nothing is read.
bool IGraphicsElement::Stroke(CCairoMgr& context, tq7PBinMem& stream) {
  const uint32 kind = (m_flags >> 4) & 3u;
  if (!ReadPaint(stream, kind, m_strokePaint)) return false;
  if (!ReadValue(stream, 6, kDefaultStrokeWidth, m_strokeWidth)) return false;
  context.SetLineWidth(m_strokeWidth);
  uint8 cap = kDefaultLineCap;
  if (!(m_flags & (1u << 8)) && !stream.ReadUInt8(&cap)) return false;
  context.SetLineCap(cap);
  // The context gets the value as read, but only 0 to 2 is remembered; with another value
  // GetLineCap still reports the earlier one.
  if (cap <= 2) m_lineCap = cap;
  uint8 join = kDefaultLineJoin;
  if (!(m_flags & (1u << 9)) && !stream.ReadUInt8(&join)) return false;
  context.SetLineJoin(join);
  if (join <= 2) m_lineJoin = join;
  if (!ReadValue(stream, 7, kDefaultStrokeOpacity, m_strokeOpacity)) return false;
  context.SetSourceColor(m_strokePaint, m_strokeOpacity);
  return PaintPath(context, stream, kind, m_strokePaint, false);
}

bool IGraphicsElement::RenderUrl(CCairoMgr& context, tq7PBinMem& stream, uint32 offset) {
  // A memory stream positioned past its end would grow: refuse such offsets.
  if (uint64(offset) >= stream.GetSize() || !stream.Seek(int64(offset), 0)) return false;
  uint8 code = 0;
  if (!stream.ReadUInt8(&code)) return false;
  // Only the gradient and solid color codes give a paint; an offset that leads to another code
  // ends in the error below.
  IUrlElement* paint = m_table.GetPaint(code);
  if (!paint) {
    CVG_LOG_ERROR("Platform/IGraphicsElement", CVG_MSG_HANDLING, int32(code));
    return false;
  }
  return paint->ApplyPaint(context, stream, this);
}

bool CRectElement::GetBounds(rectf& b) {
  // Operands 10, 20, 30, 40 give the box 10, 20, 40, 60. They are those of the last Draw, which
  // Handle runs before a paint can ask for bounds.
  b = rectf(m_v[0], m_v[1], m_v[0] + m_v[2], m_v[1] + m_v[3]);
  return true;
}

bool CCircleElement::GetBounds(rectf& b) {
  const float cx = m_v[0], cy = m_v[1], r = m_v[2];
  b = rectf(cx - r, cy - r, cx + r, cy + r);
  return true;
}

bool CEllipseElement::GetBounds(rectf& b) {
  const float cx = m_v[0], cy = m_v[1], rx = m_v[2], ry = m_v[3];
  b = rectf(cx - rx, cy - ry, cx + rx, cy + ry);
  return true;
}

bool CLineElement::GetBounds(rectf& b) {
  const float x1 = m_v[0], y1 = m_v[1], x2 = m_v[2], y2 = m_v[3];
  // The end points may come in either order: a line from (5, 9) to (1, 2) gives the box 1, 2, 5,
  // 9. The stroke width is not part of it.
  b = rectf(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 > x2 ? x1 : x2, y1 > y2 ? y1 : y2);
  return true;
}

IPolyElement::~IPolyElement() {
  if (m_points) TQ7Free(m_points);
}

bool IPolyElement::Draw(CCairoMgr& context, tq7PBinMem& stream) {
  uint32 count = 0;
  if (!ReadFlags(stream) || !stream.ReadUInt32(&count)) return false;
  // The points must be in the image before they size anything.
  uint64 left = stream.GetSize() - stream.GetPosition();
  // The product is formed in 64 bits: 0x20000000 points of 8 bytes would wrap to 0 in 32 bits and
  // pass the test.
  if (uint64(count) * sizeof(TCVGPoint) > left) return false;
  // The buffer is kept when the count is the same as last time. Otherwise pointer and counts are
  // cleared before the new allocation, so that a failure leaves an empty element and the
  // destructor does not free the old buffer twice.
  if (count != m_allocated) {
    if (m_points) TQ7Free(m_points);
    m_points = nullptr;
    m_allocated = 0;
    m_count = 0;
    if (count > 0) {
      m_points = static_cast<TCVGPoint*>(TQ7Alloc(count * uint32(sizeof(TCVGPoint))));
      if (!m_points) return false;
      m_allocated = count;
    }
  }
  m_count = count;
  const uint32 bytes = count * uint32(sizeof(TCVGPoint));
  if (bytes > 0 && stream.Read(m_points, bytes) != bytes) return false;
  DrawPoints(context, m_points, m_count);
  return true;
}

bool IPolyElement::GetBounds(rectf& b) {
  // Without points b stays as the caller passed it, and the result is still true.
  if (m_count == 0) return true;
  b.left = b.right = m_points[0].x;
  b.top = b.bottom = m_points[0].y;
  for (uint32 i = 1; i < m_count; ++i) {
    const TCVGPoint& p = m_points[i];
    if (p.x < b.left) b.left = p.x;
    if (p.x > b.right) b.right = p.x;
    if (p.y < b.top) b.top = p.y;
    if (p.y > b.bottom) b.bottom = p.y;
  }
  return true;
}

// ---- paints ----

bool CSolidColorElement::Handle(CCairoMgr&, tq7PBinMem& stream) {
  return CVGSkipBytes(stream, 4) && CVGSkipNumbers(stream, 1);
}

// The opacity stored with the paint replaces the one the shape has set, whereas a gradient
// multiplies the two.
bool CSolidColorElement::ApplyPaint(CCairoMgr& context, tq7PBinMem& stream, IGraphicsElement*) {
  uint32 color = 0;
  float opacity = 0;
  if (!stream.ReadUInt32(&color) || !stream.ReadFloat(&opacity)) return false;
  context.SetSourceColor(color, opacity);
  return true;
}

ITransformElement* IGradientElement::ReadTransformEntry(CElementsMgr& table,
                                                       tq7PBinMem& stream) {
  uint8 code = 0;
  if (!stream.ReadUInt8(&code)) return nullptr;
  // A code outside the table is logged as a reading error, a known code that is no transformation
  // as a handling error.
  if (code >= CVG_OP_COUNT) {
    CVG_LOG_ERROR("Platform/IGradientElement", CVG_MSG_READING, int32(code));
    return nullptr;
  }
  ITransformElement* transform = table.GetTransform(code);
  if (!transform) CVG_LOG_ERROR("Platform/IGradientElement", CVG_MSG_HANDLING, int32(code));
  return transform;
}

bool IGradientElement::SetPatternMatrix(CElementsMgr& table, CCairoMgr& context,
                                        tq7PBinMem& stream, cairo_matrix_t& m,
                                        bool apply) const {
  CCairoMgr::InitIdentity(m);
  uint8 count = 0;
  if (!stream.ReadUInt8(&count)) return false;
  if (!apply) return true;
  for (uint32 i = 0; i < count; ++i) {
    ITransformElement* transform = ReadTransformEntry(table, stream);
    if (!transform || !transform->ApplyToMatrix(context, stream, m)) return false;
  }
  // A cairo pattern matrix maps user space to pattern space, the opposite direction of the listed
  // transformations. A list that scales by 2 therefore ends as a scale by 0.5.
  return CCairoMgr::Invert(m);
}

bool IGradientElement::SkipGradientTransformAttribute(CElementsMgr& table,
                                                      tq7PBinMem& stream) const {
  uint8 count = 0;
  if (!stream.ReadUInt8(&count)) return false;
  for (uint32 i = 0; i < count; ++i) {
    ITransformElement* transform = ReadTransformEntry(table, stream);
    if (!transform || !transform->Skip(stream)) return false;
  }
  return true;
}

bool IGradientElement::ReadStops(tq7PBinMem& stream, TCVGGradientStops& stops) {
  uint8 count = 0;
  if (!stream.ReadUInt8(&count)) return false;
  // Room for all stops is made here, so the push_back calls below need no memory and their result
  // is not checked.
  if (!stops.reserve(count)) return false;
  for (uint32 i = 0; i < count; ++i) {
    TCVGGradientStop stop;
    if (!stream.ReadFloat(&stop.offset) || !stream.ReadUInt32(&stop.color) ||
        !stream.ReadFloat(&stop.opacity)) {
      return false;
    }
    stops.push_back(stop);
  }
  return true;
}

bool IGradientElement::SkipGradient(tq7PBinMem& stream, uint32 geometryCount) const {
  // The 3 bytes are the 16-bit flags and the units byte. This method has to follow the field order
  // of ApplyGradient, so a change to one needs the same change in the other.
  if (!CVGSkipBytes(stream, 3) || !CVGSkipNumbers(stream, geometryCount)) return false;
  if (!SkipGradientTransformAttribute(m_table, stream)) return false;
  uint8 count = 0;
  if (!stream.ReadUInt8(&count)) return false;
  for (uint32 i = 0; i < count; ++i) {
    // One stop: offset, 4 bytes of color, opacity.
    if (!CVGSkipNumbers(stream, 1) || !CVGSkipBytes(stream, 4) || !CVGSkipNumbers(stream, 1)) {
      return false;
    }
  }
  return true;
}

bool IGradientElement::ApplyGradient(CCairoMgr& context, tq7PBinMem& stream,
                                     IGraphicsElement* shape, uint32 geometryCount) {
  uint8 units = 0;
  if (!stream.ReadUInt16(&m_flags) || !stream.ReadUInt8(&units)) return false;
  // Room for the larger geometry, so geometryCount must not exceed 4.
  float g[4] = {};
  if (!CVGReadNumbers(stream, g, geometryCount)) return false;
  cairo_matrix_t m;
  if (!SetPatternMatrix(m_table, context, stream, m, (m_flags & 1u) != 0)) return false;
  TCVGGradientStops stops;
  if (!ReadStops(stream, stops)) return false;
  for (uint32 i = 0; i < stops.size(); ++i) stops[i].color = context.DeviceColor(stops[i].color);
  // Setting the pattern replaces the color source that carried the shape's opacity, so it is
  // worked into the stops: a stop of 0.5 in a shape filled at 0.8 becomes 0.4. Fill and Stroke
  // read their opacity before they paint, so the value is current here.
  if (shape && shape->GetPhase() == IGraphicsElement::phFill) {
    for (uint32 i = 0; i < stops.size(); ++i) stops[i].opacity *= shape->GetFillOpacity();
  } else if (shape && shape->GetPhase() == IGraphicsElement::phStroke) {
    for (uint32 i = 0; i < stops.size(); ++i) stops[i].opacity *= shape->GetStrokeOpacity();
  }
  // The number of geometry values selects the type: 4 is linear, anything else radial with cx, cy
  // and r in the first three.
  cairo_pattern_t* pattern = geometryCount == 4
                                 ? CCairoMgr::CreateLinearGradient(g[0], g[1], g[2], g[3], stops)
                                 : CCairoMgr::CreateRadialGradient(g[0], g[1], g[2], stops);
  if (!pattern) return false;
  // Units of 0 tie the gradient to the shape's bounding box, so this case fails without a shape
  // that can give its bounds. The pattern exists by now and must be destroyed on this exit too.
  if (units == 0) {
    rectf bounds;
    if (!shape || !shape->GetBounds(bounds)) {
      cairo_pattern_destroy(pattern);
      return false;
    }
    CCairoMgr::SetPatternBoundingBox(pattern, bounds);
  }
  CCairoMgr::MultiplyPatternMatrix(pattern, m);
  context.SetSource(pattern);
  cairo_pattern_destroy(pattern);
  return true;
}

// ---- table ----

CElementsMgr::~CElementsMgr() {
  // Slots whose code was never requested are null, which delete accepts.
  for (uint32 i = 0; i < m_elements.size(); ++i) delete m_elements[i];
}

// Creates the empty slots; until this has run the table has size 0 and every lookup gives null. A
// further call keeps the elements already made.
bool CElementsMgr::Init() {
  if (!m_elements.empty()) return true;
  return m_elements.resize(CVG_OP_COUNT, nullptr);
}

// Shapes and gradients are given the table because they look up paints and transformations in it
// while they run. Path command codes end in the default case.
IElement* CElementsMgr::Make(uint32 code) {
  switch (code) {
    case CVG_OP_NONE: return new CNoneElement();
    case CVG_OP_MATRIX: return new CMatrixElement();
    case CVG_OP_SCALE: return new CScaleElement();
    case CVG_OP_TRANSLATE: return new CTranslateElement();
    case CVG_OP_ROTATE: return new CRotateElement();
    case CVG_OP_SKEW_X: return new CSchewXElement();
    case CVG_OP_SKEW_Y: return new CSchewYElement();
    case CVG_OP_RECT: return new CRectElement(*this);
    case CVG_OP_CIRCLE: return new CCircleElement(*this);
    case CVG_OP_ELLIPSE: return new CEllipseElement(*this);
    case CVG_OP_LINE: return new CLineElement(*this);
    case CVG_OP_POLYGON: return new CPolygonElement(*this);
    case CVG_OP_POLYLINE: return new CPolyLineElement(*this);
    case CVG_OP_LINEAR_GRADIENT: return new CLinearGradientElement(*this);
    case CVG_OP_RADIAL_GRADIENT: return new CRadialGradientElement(*this);
    case CVG_OP_SOLID_COLOR: return new CSolidColorElement();
    case CVG_OP_PATH: return new CPathElement(*this);
    case CVG_OP_EOF: return new CEofElement();
    default: return nullptr;
  }
}

// The table keeps ownership, so callers must not delete the result. All users of a code share one
// object, and its operands last only until its next use.
IElement* CElementsMgr::Get(uint32 code) {
  if (code >= m_elements.size()) return nullptr;
  if (!m_elements[code]) m_elements[code] = Make(code);
  return m_elements[code];
}

IElement* CElementsMgr::GetElement(uint32 code) {
  if (code >= CVG_OP_FIRST_PATH_COMMAND && code <= CVG_OP_LAST_PATH_COMMAND) return nullptr;
  // Has to be noted before Get, which fills an empty slot; a newly made element needs no Reset.
  bool existed = code < m_elements.size() && m_elements[code] != nullptr;
  IElement* element = Get(code);
  if (element && existed) element->Reset();
  return element;
}

ITransformElement* CElementsMgr::GetTransform(uint32 code) {
  if (code < CVG_OP_MATRIX || code > CVG_OP_SKEW_Y) return nullptr;
  // ITransformElement is a second base beside IElement, so going from one to the other takes a
  // dynamic_cast.
  return dynamic_cast<ITransformElement*>(Get(code));
}

IUrlElement* CElementsMgr::GetPaint(uint32 code) {
  if (code < CVG_OP_LINEAR_GRADIENT || code > CVG_OP_SOLID_COLOR) return nullptr;
  // Here a static_cast is enough: IUrlElement derives from IElement, and the range check admits
  // only codes for which Make builds a paint.
  return static_cast<IUrlElement*>(Get(code));
}
