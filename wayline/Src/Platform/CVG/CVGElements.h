// The element objects that carry out the operations of a CVG image, and the
// table that owns one of each.
#pragma once
#include <cairo.h>

#include "Platform/CVG/CairoMgr.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class CElementsMgr;
class IGraphicsElement;

// Operation codes of the CVG operation sequence.
enum {
  CVG_OP_NONE = 0,
  CVG_OP_MATRIX = 1,
  CVG_OP_SCALE = 2,
  CVG_OP_TRANSLATE = 3,
  CVG_OP_ROTATE = 4,
  CVG_OP_SKEW_X = 5,
  CVG_OP_SKEW_Y = 6,
  CVG_OP_FIRST_PATH_COMMAND = 7,
  CVG_OP_LAST_PATH_COMMAND = 20,
  CVG_OP_RECT = 21,
  CVG_OP_CIRCLE = 22,
  CVG_OP_ELLIPSE = 23,
  CVG_OP_LINE = 24,
  CVG_OP_POLYGON = 25,
  CVG_OP_POLYLINE = 26,
  CVG_OP_LINEAR_GRADIENT = 27,
  CVG_OP_RADIAL_GRADIENT = 28,
  CVG_OP_SOLID_COLOR = 29,
  CVG_OP_PATH = 30,
  CVG_OP_EOF = 31,
  CVG_OP_COUNT = 32,
};

// Skips n bytes when they are there (a memory stream would grow instead).
bool CVGSkipBytes(tq7PBinMem& stream, uint32 n);
// Reads and drops count numbers of the stream's coding.
bool CVGSkipNumbers(tq7PBinMem& stream, uint32 count);
// Reads count numbers of the stream's coding.
bool CVGReadNumbers(tq7PBinMem& stream, float* out, uint32 count);

class IElement : public tq7Alloc {
 public:
  IElement() {}
  virtual ~IElement() {}
  IElement(const IElement&) = delete;
  IElement& operator=(const IElement&) = delete;
  // Prepares an element that is used again.
  virtual void Reset() {}
  // Carries out the operation whose code was just read; false stops the
  // rendering.
  virtual bool Handle(CCairoMgr& context, tq7PBinMem& stream) = 0;
};

class CNoneElement : public IElement {
 public:
  bool Handle(CCairoMgr&, tq7PBinMem&) override { return true; }
};

// The end of the image: false ends the renderer's loop.
class CEofElement : public IElement {
 public:
  bool Handle(CCairoMgr&, tq7PBinMem&) override { return false; }
};

class ITransformElement {
 public:
  virtual ~ITransformElement() {}
  // Reads the operands and applies the transformation to m.
  virtual bool ApplyToMatrix(CCairoMgr& context, tq7PBinMem& stream, cairo_matrix_t& m) = 0;
  // Reads and drops the operands.
  virtual bool Skip(tq7PBinMem& stream) = 0;
};

// Transformations with n number operands.
template <uint32 N>
class TTransformElement : public IElement, public ITransformElement {
 public:
  bool Skip(tq7PBinMem& stream) override { return CVGSkipNumbers(stream, N); }

 protected:
  bool ReadOperands(tq7PBinMem& stream) { return CVGReadNumbers(stream, m_v, N); }
  float m_v[N] = {};
};

class CMatrixElement : public TTransformElement<6> {
 public:
  bool Handle(CCairoMgr& context, tq7PBinMem& stream) override;
  bool ApplyToMatrix(CCairoMgr& context, tq7PBinMem& stream, cairo_matrix_t& m) override;

 private:
  void ToMatrix(cairo_matrix_t& m) const;
};

class CScaleElement : public TTransformElement<2> {
 public:
  bool Handle(CCairoMgr& context, tq7PBinMem& stream) override;
  bool ApplyToMatrix(CCairoMgr& context, tq7PBinMem& stream, cairo_matrix_t& m) override;
};

class CTranslateElement : public TTransformElement<2> {
 public:
  bool Handle(CCairoMgr& context, tq7PBinMem& stream) override;
  bool ApplyToMatrix(CCairoMgr& context, tq7PBinMem& stream, cairo_matrix_t& m) override;
};

class CRotateElement : public TTransformElement<3> {
 public:
  bool Handle(CCairoMgr& context, tq7PBinMem& stream) override;
  bool ApplyToMatrix(CCairoMgr& context, tq7PBinMem& stream, cairo_matrix_t& m) override;
};

// Skews are read and have no effect; inside a gradient's transformation list
// they fail the paint.
class CSchewElement : public TTransformElement<1> {
 public:
  bool Handle(CCairoMgr& context, tq7PBinMem& stream) override;
  bool ApplyToMatrix(CCairoMgr&, tq7PBinMem&, cairo_matrix_t&) override { return false; }
  bool Skip(tq7PBinMem&) override { return false; }
};
class CSchewXElement : public CSchewElement {};
class CSchewYElement : public CSchewElement {};

// Base of the shapes: shape flags, the paint block, fill and stroke.
class IGraphicsElement : public IElement {
 public:
  enum Phase { phDraw = 0, phFill = 1, phStroke = 2, phIdle = 3 };
  // Fill and stroke kinds of the shape flags.
  enum PaintKind { pkColor = 0, pkBlack = 1, pkNone = 2, pkReference = 3 };

  explicit IGraphicsElement(CElementsMgr& table);

  bool Handle(CCairoMgr& context, tq7PBinMem& stream) override;
  // The bounding box (left, top, right, bottom) of the operands last read.
  virtual bool GetBounds(rectf& bounds) = 0;
  // Reads the flags and the geometry and builds the shape's path.
  virtual bool Draw(CCairoMgr& context, tq7PBinMem& stream) = 0;

  // Draws with the paint defined at offset (from the image's first byte).
  bool RenderUrl(CCairoMgr& context, tq7PBinMem& stream, uint32 offset);

  uint8 GetPhase() const { return m_phase; }
  float GetFillOpacity() const { return m_fillOpacity; }
  float GetStrokeOpacity() const { return m_strokeOpacity; }
  uint16 GetFlags() const { return m_flags; }
  uint8 GetLineCap() const { return m_lineCap; }

 protected:
  bool ReadFlags(tq7PBinMem& stream) { return stream.ReadUInt16(&m_flags) != 0; }
  bool Fill(CCairoMgr& context, tq7PBinMem& stream);
  bool Stroke(CCairoMgr& context, tq7PBinMem& stream);
  // Reads the paint value of a kind; false on a failed read.
  bool ReadPaint(tq7PBinMem& stream, uint32 kind, uint32& paint);
  // The default or a number, as the flag bit says.
  bool ReadValue(tq7PBinMem& stream, uint32 bit, float defaultValue, float& value);
  // Paints the path with the current paint (kinds 0, 1 and 3).
  bool PaintPath(CCairoMgr& context, tq7PBinMem& stream, uint32 kind, uint32 paint, bool fill);

  CElementsMgr& m_table;
  uint16 m_flags;
  float m_strokeWidth;
  float m_fillOpacity;
  float m_strokeOpacity;
  uint32 m_fillPaint;
  uint32 m_strokePaint;
  uint8 m_fillRule;
  uint8 m_lineCap;
  uint8 m_lineJoin;
  uint8 m_phase;

  static const float kDefaultStrokeWidth;
  static const float kDefaultFillOpacity;
  static const float kDefaultStrokeOpacity;
  static const uint32 kDefaultFillColor = 0;
  static const uint8 kDefaultFillRule = 1;
  static const uint8 kDefaultLineCap = 0;
  static const uint8 kDefaultLineJoin = 0;
};

// Shapes whose geometry is N numbers after the flags.
template <uint32 N>
class TShapeElement : public IGraphicsElement {
 public:
  using IGraphicsElement::IGraphicsElement;
  bool Draw(CCairoMgr& context, tq7PBinMem& stream) override {
    if (!ReadFlags(stream) || !CVGReadNumbers(stream, m_v, N)) return false;
    BuildPath(context);
    return true;
  }

 protected:
  virtual void BuildPath(CCairoMgr& context) = 0;
  float m_v[N] = {};
};

// x, y, width, height.
class CRectElement : public TShapeElement<4> {
 public:
  using TShapeElement<4>::TShapeElement;
  bool GetBounds(rectf& bounds) override;

 protected:
  void BuildPath(CCairoMgr& context) override { context.Rectangle(m_v[0], m_v[1], m_v[2], m_v[3]); }
};

// cx, cy, r.
class CCircleElement : public TShapeElement<3> {
 public:
  using TShapeElement<3>::TShapeElement;
  bool GetBounds(rectf& bounds) override;

 protected:
  void BuildPath(CCairoMgr& context) override { context.Circle(m_v[0], m_v[1], m_v[2]); }
};

// cx, cy, rx, ry.
class CEllipseElement : public TShapeElement<4> {
 public:
  using TShapeElement<4>::TShapeElement;
  bool GetBounds(rectf& bounds) override;

 protected:
  void BuildPath(CCairoMgr& context) override { context.Ellipse(m_v[0], m_v[1], m_v[2], m_v[3]); }
};

// x1, y1, x2, y2.
class CLineElement : public TShapeElement<4> {
 public:
  using TShapeElement<4>::TShapeElement;
  bool GetBounds(rectf& bounds) override;

 protected:
  void BuildPath(CCairoMgr& context) override { context.Line(m_v[0], m_v[1], m_v[2], m_v[3]); }
};

// Shapes of a point list (8 raw bytes a point in every body kind).
class IPolyElement : public IGraphicsElement {
 public:
  using IGraphicsElement::IGraphicsElement;
  ~IPolyElement() override;
  bool GetBounds(rectf& bounds) override;
  bool Draw(CCairoMgr& context, tq7PBinMem& stream) override;
  virtual void DrawPoints(CCairoMgr& context, const TCVGPoint* points, uint32 count) = 0;

  uint32 GetPointCount() const { return m_count; }

 private:
  uint32 m_count = 0;
  uint32 m_allocated = 0;
  TCVGPoint* m_points = nullptr;
};

class CPolygonElement : public IPolyElement {
 public:
  using IPolyElement::IPolyElement;
  void DrawPoints(CCairoMgr& context, const TCVGPoint* points, uint32 count) override {
    context.Polygon(points, count);
  }
};

class CPolyLineElement : public IPolyElement {
 public:
  using IPolyElement::IPolyElement;
  void DrawPoints(CCairoMgr& context, const TCVGPoint* points, uint32 count) override {
    context.Polyline(points, count);
  }
};

// Base of the paints that shapes reach by reference.
class IUrlElement : public IElement {
 public:
  // Reads the paint definition at the stream position and makes it the
  // cairo source.
  virtual bool ApplyPaint(CCairoMgr& context, tq7PBinMem& stream, IGraphicsElement* shape) = 0;
};

class CSolidColorElement : public IUrlElement {
 public:
  bool Handle(CCairoMgr& context, tq7PBinMem& stream) override;
  bool ApplyPaint(CCairoMgr& context, tq7PBinMem& stream, IGraphicsElement* shape) override;
};

class IGradientElement {
 public:
  explicit IGradientElement(CElementsMgr& table) : m_table(table), m_flags(0) {}
  virtual ~IGradientElement() {}

  // Reads the transformation list into m (identity when apply is false, in
  // which case only the count is read) and inverts it.
  bool SetPatternMatrix(CElementsMgr& table, CCairoMgr& context, tq7PBinMem& stream,
                        cairo_matrix_t& m, bool apply) const;
  bool SkipGradientTransformAttribute(CElementsMgr& table, tq7PBinMem& stream) const;

 protected:
  // The whole paint once the geometry is known: stops, pattern, units.
  bool ApplyGradient(CCairoMgr& context, tq7PBinMem& stream, IGraphicsElement* shape,
                     uint32 geometryCount);
  // Skips a definition met in the operation sequence.
  bool SkipGradient(tq7PBinMem& stream, uint32 geometryCount) const;
  static bool ReadStops(tq7PBinMem& stream, TCVGGradientStops& stops);
  // One entry code of a transformation list and its element; logged and
  // null when the code has none.
  static ITransformElement* ReadTransformEntry(CElementsMgr& table, tq7PBinMem& stream);

  CElementsMgr& m_table;
  uint16 m_flags;
};

// A gradient whose geometry is N numbers (linear 4, radial 3).
template <uint32 N>
class TGradientElement : public IUrlElement, public IGradientElement {
 public:
  explicit TGradientElement(CElementsMgr& table) : IGradientElement(table) {}
  bool Handle(CCairoMgr&, tq7PBinMem& stream) override { return SkipGradient(stream, N); }
  bool ApplyPaint(CCairoMgr& context, tq7PBinMem& stream, IGraphicsElement* shape) override {
    return ApplyGradient(context, stream, shape, N);
  }
};

class CLinearGradientElement : public TGradientElement<4> {
 public:
  using TGradientElement<4>::TGradientElement;
};

class CRadialGradientElement : public TGradientElement<3> {
 public:
  using TGradientElement<3>::TGradientElement;
};

// One element per operation code, made on first request.
class CElementsMgr : public tq7Alloc {
 public:
  CElementsMgr() {}
  ~CElementsMgr();
  CElementsMgr(const CElementsMgr&) = delete;
  CElementsMgr& operator=(const CElementsMgr&) = delete;

  bool Init();
  // Codes 0-6 and 21-31 (reset when used again); null for any other code.
  IElement* GetElement(uint32 code);
  // Codes 1-6, not reset.
  ITransformElement* GetTransform(uint32 code);
  // Codes 27-29, not reset.
  IUrlElement* GetPaint(uint32 code);

 private:
  IElement* Get(uint32 code);
  IElement* Make(uint32 code);

  tq7std::vector<IElement*> m_elements;
};
