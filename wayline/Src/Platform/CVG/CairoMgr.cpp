/*
 * Puts a cairo surface over a caller's pixel memory and feeds it shapes, paint and
 * transformations. CreateForData has to succeed before anything is drawn, since the drawing
 * methods use m_cr without testing it. Shape coordinates pass through Fits in device units; the
 * first one out of range sets m_outOfRange, after which shapes, fills and strokes are dropped
 * until the next CreateForData. The largest extent seen is kept for Stroke, which must allow for
 * the line width as well.
 */
#include "Platform/CVG/CairoMgr.h"

#include <cmath>

namespace {

const double kTwoPi = 6.283185307179586;
// Sizes reach cairo as 16-bit signed values.
const int32 kMaxDimension = 32767;

bool FitsInt16(int32 v) { return v >= 0 && v <= kMaxDimension; }

void AddStops(cairo_pattern_t* pattern, const TCVGGradientStops& stops) {
  for (uint32 i = 0; i < stops.size(); ++i) {
    double r, g, b;
    CCairoMgr::ColorToRGB(stops[i].color, r, g, b);
    cairo_pattern_add_color_stop_rgba(pattern, stops[i].offset, r, g, b, stops[i].opacity);
  }
}

cairo_pattern_t* Checked(cairo_pattern_t* pattern) {
  // cairo's constructors return an error object rather than null, so the status is turned into the
  // null that the callers test for.
  if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
    cairo_pattern_destroy(pattern);
    return nullptr;
  }
  return pattern;
}

}  // namespace

CCairoMgr::CCairoMgr()
    : m_surface(nullptr), m_cr(nullptr), m_outOfRange(false), m_pathExtent(0), m_lineWidth(1) {}

bool CCairoMgr::Fits(double x, double y) {
  if (m_outOfRange) return false;
  // The limit concerns device units, so the point is tested under the current transformation: with
  // a scale of 100, x = 50 counts as 5000.
  cairo_user_to_device(m_cr, &x, &y);
  const double extent = std::fmax(std::fabs(x), std::fabs(y));
  // NaN fails the comparison as well.
  if (!(extent <= kMaxDeviceCoordinate)) {
    m_outOfRange = true;
    return false;
  }
  m_pathExtent = std::fmax(m_pathExtent, extent);
  return true;
}

bool CCairoMgr::FitsBox(double x, double y, double width, double height) {
  // Under rotation or skew any corner may end up farthest out, so all four are tested; the
  // transformed box lies between them.
  return Fits(x, y) && Fits(x + width, y) && Fits(x, y + height) && Fits(x + width, y + height);
}

CCairoMgr::~CCairoMgr() { Release(); }

void CCairoMgr::Release() {
  // The context holds its own reference to the surface, so the order of the two calls does not
  // matter. The pixels belong to the caller and are not freed.
  if (m_surface) cairo_surface_destroy(m_surface);
  m_surface = nullptr;
  if (m_cr) cairo_destroy(m_cr);
  m_cr = nullptr;
}

void CCairoMgr::ColorToRGB(uint32 color, double& red, double& green, double& blue) {
  red = ((color >> 16) & 255) / 255.0;
  green = ((color >> 8) & 255) / 255.0;
  blue = (color & 255) / 255.0;
}

void CCairoMgr::SetSourceColor(uint32 color, float opacity) {
  double r, g, b;
  ColorToRGB(DeviceColor(color), r, g, b);
  cairo_set_source_rgba(m_cr, r, g, b, double(opacity));
}

bool CCairoMgr::CreateForData(uint8* pixels, cairo_format_t format, int32 width, int32 height,
                              int32 stride) {
  Release();
  m_outOfRange = false;
  m_pathExtent = 0;
  // The stride is the tighter limit: at four bytes a pixel, 8191 pixels take 32764 bytes and fit,
  // while 8192 take 32768 and do not. A negative stride is refused too.
  if (!FitsInt16(width) || !FitsInt16(height) || !FitsInt16(stride)) return false;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, format, width, height,
                                                                 stride);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  m_surface = surface;
  cairo_t* cr = cairo_create(surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return false;
  }
  m_cr = cr;
  return true;
}

void CCairoMgr::Rectangle(float x, float y, float width, float height) {
  if (!FitsBox(x, y, width, height)) return;
  cairo_rectangle(m_cr, x, y, width, height);
}

void CCairoMgr::Circle(float cx, float cy, float r) {
  // The box around the circle bounds it under any transformation.
  if (!FitsBox(double(cx) - r, double(cy) - r, 2.0 * r, 2.0 * r)) return;
  // Starts a subpath at the arc's first point; otherwise cairo would draw a line to it from the
  // current point.
  cairo_move_to(m_cr, cx + r, cy);
  cairo_arc(m_cr, cx, cy, r, 0, kTwoPi);
}

void CCairoMgr::Ellipse(float cx, float cy, float rx, float ry) {
  if (!FitsBox(double(cx) - rx, double(cy) - ry, 2.0 * rx, 2.0 * ry)) return;
  // A unit circle is stretched to the radii. Restoring drops the stretch but keeps the path, whose
  // points were transformed as they were added, so a later stroke is not stretched with it.
  cairo_save(m_cr);
  cairo_translate(m_cr, cx, cy);
  cairo_scale(m_cr, rx, ry);
  cairo_arc(m_cr, 0, 0, 1, 0, kTwoPi);
  cairo_restore(m_cr);
}

void CCairoMgr::Line(float x1, float y1, float x2, float y2) {
  if (!Fits(x1, y1) || !Fits(x2, y2)) return;
  cairo_move_to(m_cr, x1, y1);
  cairo_line_to(m_cr, x2, y2);
}

void CCairoMgr::Polyline(const TCVGPoint* points, uint32 count) {
  if (count == 0) return;
  // Every point is tested before the first is added, so the path gets the whole line or nothing of
  // it.
  for (uint32 i = 0; i < count; ++i) {
    if (!Fits(points[i].x, points[i].y)) return;
  }
  cairo_move_to(m_cr, points[0].x, points[0].y);
  for (uint32 i = 1; i < count; ++i) cairo_line_to(m_cr, points[i].x, points[i].y);
}

void CCairoMgr::Polygon(const TCVGPoint* points, uint32 count) {
  Polyline(points, count);
  if (!m_outOfRange) cairo_close_path(m_cr);
}

void CCairoMgr::MoveTo(float x, float y) {
  if (Fits(x, y)) cairo_move_to(m_cr, x, y);
}

// Needs a current point: cairo reports (0, 0) when there is none, and its relative calls then put
// the context into an error state.
bool CCairoMgr::FitsRelative(double dx, double dy) {
  double x, y;
  cairo_get_current_point(m_cr, &x, &y);
  return Fits(x + dx, y + dy);
}

void CCairoMgr::RelativeMoveTo(float dx, float dy) {
  if (FitsRelative(dx, dy)) cairo_rel_move_to(m_cr, dx, dy);
}

void CCairoMgr::LineTo(float x, float y) {
  if (Fits(x, y)) cairo_line_to(m_cr, x, y);
}

void CCairoMgr::RelativeLineTo(float dx, float dy) {
  if (FitsRelative(dx, dy)) cairo_rel_line_to(m_cr, dx, dy);
}

void CCairoMgr::HorizontalLineTo(float x) {
  double cx, cy;
  cairo_get_current_point(m_cr, &cx, &cy);
  if (Fits(x, float(cy))) cairo_line_to(m_cr, x, float(cy));
}

void CCairoMgr::VerticalLineTo(float y) {
  double cx, cy;
  cairo_get_current_point(m_cr, &cx, &cy);
  if (Fits(float(cx), y)) cairo_line_to(m_cr, float(cx), y);
}

void CCairoMgr::CurveTo(float x1, float y1, float x2, float y2, float x, float y) {
  // The curve stays within the hull of its control points.
  if (!Fits(x1, y1) || !Fits(x2, y2) || !Fits(x, y)) return;
  cairo_curve_to(m_cr, x1, y1, x2, y2, x, y);
}

void CCairoMgr::RelativeCurveTo(float dx1, float dy1, float dx2, float dy2, float dx, float dy) {
  // All three offsets count from the point where the curve starts, not from one another, and the
  // tests do not move that point.
  if (!FitsRelative(dx1, dy1) || !FitsRelative(dx2, dy2) || !FitsRelative(dx, dy)) return;
  cairo_rel_curve_to(m_cr, dx1, dy1, dx2, dy2, dx, dy);
}

void CCairoMgr::ClosePath() {
  if (!m_outOfRange) cairo_close_path(m_cr);
}

void CCairoMgr::NewPath() {
  cairo_new_path(m_cr);
  // m_outOfRange stays set, so a refused shape still fails the rendering after a new path begins.
  m_pathExtent = 0;
}

void CCairoMgr::GetCurrentPoint(double& x, double& y) { cairo_get_current_point(m_cr, &x, &y); }

// The path is kept for a Stroke that may follow. Filling does not reach beyond the extent already
// tested, so there is no further check.
void CCairoMgr::FillPreserve() {
  if (!m_outOfRange) cairo_fill_preserve(m_cr);
}

void CCairoMgr::Stroke() {
  if (m_outOfRange) return;
  // The outline reaches half the width beyond the path, and a miter join
  // up to half the miter limit times the width.
  double wx = m_lineWidth, wy = 0, hx = 0, hy = m_lineWidth;
  // The width is measured along both axes, as the transformation may stretch them unequally. A
  // width of 2 under a scale of 3 becomes 6; with a miter limit of 10 the reach is 6 * 10 / 2 =
  // 30.
  cairo_user_to_device_distance(m_cr, &wx, &wy);
  cairo_user_to_device_distance(m_cr, &hx, &hy);
  const double width = std::fmax(std::hypot(wx, wy), std::hypot(hx, hy));
  const double reach = width * std::fmax(1.0, cairo_get_miter_limit(m_cr)) / 2;
  if (!(m_pathExtent + reach <= kMaxDeviceCoordinate)) {
    m_outOfRange = true;
    return;
  }
  cairo_stroke(m_cr);
}

void CCairoMgr::SetFillRule(uint8 rule) {
  cairo_set_fill_rule(m_cr, rule == 0 ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

void CCairoMgr::SetLineWidth(float width) {
  // Kept beside cairo's own copy for the range check in Stroke. A NaN width passes here and is
  // refused there.
  m_lineWidth = width < 0 ? 0.0f : width;
  cairo_set_line_width(m_cr, m_lineWidth);
}

// An unknown code keeps the cap set before; SetLineJoin treats its codes the same way.
void CCairoMgr::SetLineCap(uint8 cap) {
  switch (cap) {
    case 0: cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT); break;
    case 1: cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND); break;
    case 2: cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_SQUARE); break;
    default: break;
  }
}

void CCairoMgr::SetLineJoin(uint8 join) {
  switch (join) {
    case 0: cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER); break;
    case 1: cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND); break;
    case 2: cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_BEVEL); break;
    default: break;
  }
}

void CCairoMgr::SetSource(cairo_pattern_t* pattern) { cairo_set_source(m_cr, pattern); }

void CCairoMgr::Transform(const cairo_matrix_t& m) { cairo_transform(m_cr, &m); }
void CCairoMgr::Translate(float tx, float ty) { cairo_translate(m_cr, tx, ty); }
void CCairoMgr::Scale(float sx, float sy) { cairo_scale(m_cr, sx, sy); }

void CCairoMgr::Rotate(float angle, float cx, float cy) {
  if (cx == 0 && cy == 0) {
    cairo_rotate(m_cr, angle);
    return;
  }
  // A point meets these calls in reverse: the centre goes to the origin, the turn follows, then
  // the centre goes back. About (10, 10), a quarter turn takes (20, 10) to (10, 0), then (0, 10),
  // then (10, 20). The angle is in radians.
  cairo_translate(m_cr, cx, cy);
  cairo_rotate(m_cr, angle);
  cairo_translate(m_cr, -double(cx), -double(cy));
}

void CCairoMgr::InitIdentity(cairo_matrix_t& m) { cairo_matrix_init_identity(&m); }

bool CCairoMgr::Invert(cairo_matrix_t& m) {
  return cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS;
}

// The result applies a first and then b. TranslateMatrix, ScaleMatrix and RotateMatrix work the
// other way: their step comes before what m already holds.
void CCairoMgr::MultiplyMatrix(cairo_matrix_t& a, const cairo_matrix_t& b) {
  cairo_matrix_multiply(&a, &a, &b);
}

void CCairoMgr::TranslateMatrix(float tx, float ty, cairo_matrix_t& m) {
  cairo_matrix_translate(&m, tx, ty);
}

void CCairoMgr::ScaleMatrix(float sx, float sy, cairo_matrix_t& m) {
  cairo_matrix_scale(&m, sx, sy);
}

void CCairoMgr::RotateMatrix(float angle, float cx, float cy, cairo_matrix_t& m) {
  if (cx == 0 && cy == 0) {
    cairo_matrix_rotate(&m, angle);
    return;
  }
  cairo_matrix_translate(&m, cx, cy);
  cairo_matrix_rotate(&m, angle);
  cairo_matrix_translate(&m, -double(cx), -double(cy));
}

// The caller owns the returned pattern, as SetSource makes cairo take a reference of its own. Null
// means that cairo could not create it.
cairo_pattern_t* CCairoMgr::CreateLinearGradient(float x1, float y1, float x2, float y2,
                                                 const TCVGGradientStops& stops) {
  cairo_pattern_t* pattern = Checked(cairo_pattern_create_linear(x1, y1, x2, y2));
  if (pattern) AddStops(pattern, stops);
  return pattern;
}

cairo_pattern_t* CCairoMgr::CreateRadialGradient(float cx, float cy, float r,
                                                 const TCVGGradientStops& stops) {
  cairo_pattern_t* pattern = Checked(cairo_pattern_create_radial(cx, cy, 0, cx, cy, r));
  if (pattern) AddStops(pattern, stops);
  return pattern;
}

// A pattern matrix leads from user space to the pattern, so the mapping of the unit square onto
// the box is built first and then inverted. Starting from an identity matrix, a box from (10, 5)
// to (30, 15) takes the user point (20, 10) to (0.5, 0.5). A matrix already set is inverted along
// with it, and so counts as leading from pattern to user space.
void CCairoMgr::SetPatternBoundingBox(cairo_pattern_t* pattern, const rectf& box) {
  cairo_matrix_t m;
  cairo_pattern_get_matrix(pattern, &m);
  cairo_matrix_translate(&m, box.left, box.top);
  cairo_matrix_scale(&m, std::fabs(double(box.right) - double(box.left)),
                     std::fabs(double(box.bottom) - double(box.top)));
  cairo_matrix_invert(&m);  // a singular box leaves m for cairo to reject
  cairo_pattern_set_matrix(pattern, &m);
}

// b acts after the matrix the pattern already has and is not inverted here, so it must be given in
// the user-to-pattern direction.
void CCairoMgr::MultiplyPatternMatrix(cairo_pattern_t* pattern, const cairo_matrix_t& b) {
  cairo_matrix_t m;
  cairo_pattern_get_matrix(pattern, &m);
  cairo_matrix_multiply(&m, &m, &b);
  cairo_pattern_set_matrix(pattern, &m);
}
