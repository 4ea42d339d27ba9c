// The drawing context of the CVG elements: one cairo image surface laid over
// a bitmap's pixels and the cairo context on it.
#pragma once
#include <cairo.h>

#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

// One colour stop of a gradient.
struct TCVGGradientStop {
  float offset;
  uint32 color;
  float opacity;
};
typedef tq7std::vector<TCVGGradientStop> TCVGGradientStops;

// A point of a polygon or polyline.
struct TCVGPoint {
  float x;
  float y;
};

class CCairoMgr : public tq7Alloc {
 public:
  CCairoMgr();
  virtual ~CCairoMgr();
  CCairoMgr(const CCairoMgr&) = delete;
  CCairoMgr& operator=(const CCairoMgr&) = delete;

  // cairo takes red from bits 16-23, green 8-15 and blue 0-7; bits 24-31
  // are ignored and the opacity is the alpha.
  virtual void SetSourceColor(uint32 color, float opacity);

  // Replaces the surface and context. width, height and stride travel as
  // 16-bit signed values: larger bitmaps cannot be drawn.
  bool CreateForData(uint8* pixels, cairo_format_t format, int32 width, int32 height,
                     int32 stride);
  // Destroys the surface and context (the pixels stay the caller's).
  void Release();
  bool IsReady() const { return m_cr != nullptr; }

  // cairo keeps device coordinates in 24.8 fixed point: shapes reaching
  // beyond this many device units (or not finite) would wrap around inside
  // it. Such a shape is not drawn and marks the context out of range until
  // the next CreateForData.
  static constexpr double kMaxDeviceCoordinate = 8.0e6;
  bool IsOutOfRange() const { return m_outOfRange; }
  cairo_t* GetContext() const { return m_cr; }
  cairo_surface_t* GetSurface() const { return m_surface; }

  // Paths.
  void Rectangle(float x, float y, float width, float height);
  void Circle(float cx, float cy, float r);
  void Ellipse(float cx, float cy, float rx, float ry);
  void Line(float x1, float y1, float x2, float y2);
  void Polyline(const TCVGPoint* points, uint32 count);
  void Polygon(const TCVGPoint* points, uint32 count);
  void MoveTo(float x, float y);
  void RelativeMoveTo(float dx, float dy);
  void LineTo(float x, float y);
  void RelativeLineTo(float dx, float dy);
  void HorizontalLineTo(float x);
  void VerticalLineTo(float y);
  void CurveTo(float x1, float y1, float x2, float y2, float x, float y);
  void RelativeCurveTo(float dx1, float dy1, float dx2, float dy2, float dx, float dy);
  void ClosePath();
  void NewPath();
  // cairo's current point (0, 0 without one).
  void GetCurrentPoint(double& x, double& y);

  // Painting.
  void FillPreserve();
  void Stroke();
  void SetFillRule(uint8 rule);
  void SetLineWidth(float width);
  void SetLineCap(uint8 cap);
  void SetLineJoin(uint8 join);
  void SetSource(cairo_pattern_t* pattern);

  // The current transformation.
  void Transform(const cairo_matrix_t& m);
  void Translate(float tx, float ty);
  void Scale(float sx, float sy);
  void Rotate(float angle, float cx, float cy);

  // Matrices.
  static void InitIdentity(cairo_matrix_t& m);
  static bool Invert(cairo_matrix_t& m);
  static void MultiplyMatrix(cairo_matrix_t& a, const cairo_matrix_t& b);
  static void TranslateMatrix(float tx, float ty, cairo_matrix_t& m);
  static void ScaleMatrix(float sx, float sy, cairo_matrix_t& m);
  static void RotateMatrix(float angle, float cx, float cy, cairo_matrix_t& m);

  // Gradient patterns with their stops; null when cairo cannot make one.
  // The caller releases the pattern with cairo_pattern_destroy.
  static cairo_pattern_t* CreateLinearGradient(float x1, float y1, float x2, float y2,
                                               const TCVGGradientStops& stops);
  static cairo_pattern_t* CreateRadialGradient(float cx, float cy, float r,
                                               const TCVGGradientStops& stops);
  // The pattern's unit square covers the box.
  static void SetPatternBoundingBox(cairo_pattern_t* pattern, const rectf& box);
  // The pattern's matrix followed by b.
  static void MultiplyPatternMatrix(cairo_pattern_t* pattern, const cairo_matrix_t& b);

  // The colour conversion of sources and stops.
  static void ColorToRGB(uint32 color, double& red, double& green, double& blue);
  // cairo writes blue first; for a bitmap that puts red first the colours
  // are handed to cairo with red and blue exchanged, which gives that order.
  void SetRedFirst(bool redFirst) { m_redFirst = redFirst; }
  // A colour word as cairo is to see it.
  uint32 DeviceColor(uint32 color) const {
    return m_redFirst ? (color & 0xFF00FF00u) | (color >> 16 & 0xFFu) | (color << 16 & 0xFF0000u) : color;
  }

 private:
  // Whether the user-space point lies within the device range; extends the
  // extent of the current path.
  bool Fits(double x, double y);
  bool FitsBox(double x, double y, double width, double height);
  // The same for a point relative to the current point.
  bool FitsRelative(double dx, double dy);

  cairo_surface_t* m_surface;
  cairo_t* m_cr;
  bool m_outOfRange;
  bool m_redFirst = false;
  // Largest device coordinate of the current path.
  double m_pathExtent;
  float m_lineWidth;
};
