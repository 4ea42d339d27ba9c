/*
 * Converts crop rectangles between stored and display fractions, and carries, reshapes or confines
 * them. Before measuring or tilting a rectangle, the functions bring both axes to one length unit,
 * by scaling y with the frame's height over width or x with the image's width over height, and
 * they divide that factor out at the end. The straighten zoom is multiplied in on the way to
 * display space and divided out on the way back, so a round trip needs the same angles and size in
 * both calls. Two helpers confine shapes: one shortens a motion between two polygons, the other
 * scales a quad toward a fixed point. Both find edge crossings with IntersectLines.
 */
#include "editing/mobile/editlist/magic_rectangle.h"

#include <algorithm>
#include <cmath>

namespace orvane_editing_mobile {

namespace {

constexpr float kQuarterPi = 0.7853982f;
constexpr float kHalfPi = 1.5707964f;
constexpr double kHalfPiDouble = 1.5707963267948966;

float Hypot(Point2f a, Point2f b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Frame height over frame width: the image's own ratio, or its inverse when
// a quarter turn shows it sideways.
float FrameRatio(float rotate_angle, float width, float height) {
  const int k = QuarterTurns(rotate_angle);
  const bool sideways = k == 1 || k == 3;
  return sideways ? width / height : height / width;
}

// (E1 - E0) x (P - E0): >= 0 on the inner side of the edge.
float EdgeCross(Point2f e0, Point2f e1, Point2f p) {
  // The sign relies on boundary corners running top-left, top-right, bottom-right, bottom-left
  // with y downwards. For the top edge (0,0) to (1,0), the point (0.5, 0.5) gives +0.5. The value
  // also scales with the edge's length.
  return (e1.x - e0.x) * (p.y - e0.y) - (e1.y - e0.y) * (p.x - e0.x);
}

}  // namespace

bool NearlyEqual(float a, float b) { return std::fabs(a - b) < 0.001f; }

Point2f PolygonPointAt(const Polygon& polygon, int i) {
  const int n = static_cast<int>(polygon.size());
  // The second modulo handles negative indices: with four points, -1 gives 3 and 4 gives 0. The
  // polygon must not be empty, since n is the divisor.
  return polygon[((i % n) + n) % n];
}

bool IntersectLines(Point2f p1, Point2f p2, Point2f p3, Point2f p4, Point2f* x) {
  // The cross product of the two directions, so it depends on both segment lengths as well as the
  // angle: 0.5 and 0.4 at right angles give 0.2 in magnitude.
  const float den = (p1.x - p2.x) * (p3.y - p4.y) - (p1.y - p2.y) * (p3.x - p4.x);
  if (NearlyEqual(den, 0.0f)) return false;
  const float e12 = p1.x * p2.y - p1.y * p2.x;
  const float e34 = p3.x * p4.y - p3.y * p4.x;
  x->x = (e12 * (p3.x - p4.x) - (p1.x - p2.x) * e34) / den;
  x->y = (e12 * (p3.y - p4.y) - (p1.y - p2.y) * e34) / den;
  return true;
}

// Both values must lie strictly within the band around their mean. For 0.50 and 0.53 at 0.04 the
// band is 0.4944 to 0.5356, so they match. Two zeros have an empty band and match only through the
// absolute test for a tiny `relative`.
bool RelativelyEqual(float a, float b, float relative) {
  if (NearlyEqual(relative, 0.0f)) return NearlyEqual(a, b);
  const float m = (a + b) / 2.0f;
  const float hi = m * (1.0f + relative);
  const float lo = m * (1.0f - relative);
  return lo < a && a < hi && lo < b && b < hi;
}

Point2f LerpPoint(Point2f p0, Point2f p1, float t) {
  return {p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t};
}

// With y downwards a positive angle turns clockwise on screen: a quarter turn takes a point right
// of the centre to below it.
void RotatePoint(float x, float y, float angle, float cx, float cy, float* out_x, float* out_y) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float dx = x - cx;
  const float dy = y - cy;
  *out_x = cx + dx * c - dy * s;
  *out_y = cy + dx * s + dy * c;
}

float ComputeStraightenZoom(float width, float height, float angle) {
  const float a = std::fabs(angle);
  const float r = std::max(height / width, width / height);
  // Past 45 degrees the curve is mirrored about its value f at 45 degrees, so it stays continuous
  // and keeps growing. For a 4:3 image, 0.1 radians gives about 0.995 + 1.333 * 0.0998 = 1.128;
  // for sides 3:2, 90 degrees gives 2f - 1, about 2.54.
  const float x = a > kQuarterPi ? kHalfPi - a : a;
  const float v = std::cos(x) + r * std::sin(x);
  if (a <= kQuarterPi) return v;
  const float f = static_cast<float>((static_cast<double>(r) + 1.0) * std::sqrt(2.0) * 0.5);
  return 2.0f * f - v;
}

// Appends without clearing, so a polygon meant to hold one rectangle must start empty. Edge tests
// and corner lookups elsewhere depend on this order.
void AppendRectCorners(Polygon* polygon, const CropRect& rect) {
  polygon->push_back({rect.left, rect.top});
  polygon->push_back({rect.right, rect.top});
  polygon->push_back({rect.right, rect.bottom});
  polygon->push_back({rect.left, rect.bottom});
}

void LimitMotionInsidePolygon(const Polygon& boundary, const Polygon& from, const Polygon& fallback,
                              Polygon* to) {
  const int m = static_cast<int>(boundary.size());
  // Points are paired by index; any beyond the shortest of the three polygons stay untouched in
  // `to`.
  const size_t n = std::min({from.size(), fallback.size(), to->size()});
  float t = 1.0f;
  for (int i = 0; i < m; ++i) {
    const Point2f e0 = boundary[i];
    const Point2f e1 = PolygonPointAt(boundary, i + 1);
    for (size_t j = 0; j < n; ++j) {
      const Point2f p = from[j];
      const Point2f q = (*to)[j];
      const float len = Hypot(p, q);
      // A point that doesn't move can't leave, and its length would be a zero divisor.
      if (NearlyEqual(len, 0.0f)) continue;
      Point2f x;
      if (!IntersectLines(e0, e1, p, q, &x)) continue;
      const float len1 = Hypot(p, x);
      // A point starting on the edge would give t = 0 and freeze motion along or away from that
      // edge. It is skipped here and judged by the final check.
      if (NearlyEqual(len1, 0.0f)) continue;
      const float len2 = Hypot(x, q);
      // The crossing counts only if it lies between start and target, where the partial lengths
      // add up to the whole. From x = 0.5 to 1.5 with an edge at 1.1, t becomes 0.6. One t serves
      // all points, so the polygon moves as a unit.
      if (NearlyEqual(len, len1 + len2) && len1 / len < t) t = len1 / len;
    }
  }
  // `to` is overwritten before `fallback` is read, so the two must be separate polygons.
  for (size_t j = 0; j < n; ++j) {
    (*to)[j] = {(1.0f - t) * from[j].x + t * (*to)[j].x, (1.0f - t) * from[j].y + t * (*to)[j].y};
  }
  for (int i = 0; i < m; ++i) {
    const Point2f e0 = boundary[i];
    const Point2f e1 = PolygonPointAt(boundary, i + 1);
    for (size_t j = 0; j < n; ++j) {
      const float cross = EdgeCross(e0, e1, (*to)[j]);
      // A single point outside by more than the tolerance discards the whole motion. The fallback
      // is copied without a check of its own, so the caller must supply an acceptable one.
      if (!NearlyEqual(cross, 0.0f) && cross < 0.0f) {
        for (size_t k = 0; k < n; ++k) (*to)[k] = fallback[k];
        return;
      }
    }
  }
}

void ShrinkQuadTowardAnchor(Point2f out[4], Point2f anchor, const Point2f quad[4], const Point2f image[4]) {
  float t = 1.0f;
  for (int i = 0; i < 4; ++i) {
    const Point2f q = quad[i];
    // A corner on the anchor stays there at any scale, and its distance would be a zero divisor
    // below.
    if (NearlyEqual(q.x, anchor.x) && NearlyEqual(q.y, anchor.y)) continue;
    for (int j = 0; j < 4; ++j) {
      const Point2f e0 = image[j];
      const Point2f e1 = image[(j + 1) % 4];
      const Point2f before = image[(j + 3) % 4];
      // In a rectangle the side leading into e0 is perpendicular to the edge e0e1 and points
      // outward, so it serves as the normal. Edges that the corner moves away from are skipped, as
      // their lines are crossed behind the anchor.
      const float nx = e0.x - before.x;
      const float ny = e0.y - before.y;
      if (nx * (q.x - anchor.x) + ny * (q.y - anchor.y) <= 0.0f) continue;
      Point2f x;
      if (!IntersectLines(anchor, q, e0, e1, &x)) continue;
      // With the edge 0.6 from the anchor along a path 0.8 long, f is 0.75. The smallest f applies
      // to all four corners, which keeps the quad's proportions; starting at 1 means it never
      // grows.
      const float f = Hypot(anchor, x) / Hypot(anchor, q);
      if (f < t) t = f;
    }
  }
  for (int i = 0; i < 4; ++i) out[i] = LerpPoint(anchor, quad[i], t);
}

int QuarterTurns(float rotate_angle) {
  // The cast truncates after adding half a turn: 0.7 radians gives 0.95 and so 0, while 0.8 gives
  // 1.01 and so 1.
  return static_cast<int>(static_cast<double>(rotate_angle) / kHalfPiDouble + 0.5);
}

void UserFriendlyToDisplay(float left, float top, float right, float bottom, float straighten_angle,
                           float rotate_angle, float width, float height, float* out_left, float* out_top,
                           float* out_right, float* out_bottom) {
  const float q = FrameRatio(rotate_angle, width, height);
  const float z = ComputeStraightenZoom(width, height, straighten_angle);
  Point2f c[2] = {{left, top}, {right, bottom}};
  for (Point2f& p : c) {
    // Turned while still in plain fractions, where a quarter turn maps the unit square onto
    // itself; after scaling by q it would not. The turn can swap corners, hence the min and max
    // below: (0.1, 0.2, 0.5, 0.6) turned by 90 degrees becomes (0.4, 0.1, 0.8, 0.5) before the
    // zoom.
    RotatePoint(p.x, p.y, rotate_angle, 0.5f, 0.5f, &p.x, &p.y);
    p.y *= q;
    p.x = 0.5f + (p.x - 0.5f) * z;
    p.y = q / 2.0f + (p.y - q / 2.0f) * z;
  }
  *out_left = std::min(c[0].x, c[1].x);
  *out_top = std::min(c[0].y, c[1].y) / q;
  *out_right = std::max(c[0].x, c[1].x);
  *out_bottom = std::max(c[0].y, c[1].y) / q;
}

namespace {

// Display corners (left, top) and (right, bottom) without the zoom, as
// fractions of the frame; turned back by -rotate_angle when `turn_back`.
void RemoveZoom(float left, float top, float right, float bottom, float straighten_angle, float rotate_angle,
                float width, float height, bool turn_back, float* out_left, float* out_top, float* out_right,
                float* out_bottom) {
  const float q = FrameRatio(rotate_angle, width, height);
  const float z = ComputeStraightenZoom(width, height, straighten_angle);
  Point2f c[2] = {{left, top * q}, {right, bottom * q}};
  for (Point2f& p : c) {
    // Undoes UserFriendlyToDisplay in reverse order: the zoom first, then the scaling by q, and
    // last the turn about the middle of the unit square.
    p.x = (p.x - 0.5f) / z + 0.5f;
    p.y = ((p.y - q / 2.0f) / z + q / 2.0f) / q;
    if (turn_back) RotatePoint(p.x, p.y, -rotate_angle, 0.5f, 0.5f, &p.x, &p.y);
  }
  *out_left = std::min(c[0].x, c[1].x);
  *out_top = std::min(c[0].y, c[1].y);
  *out_right = std::max(c[0].x, c[1].x);
  *out_bottom = std::max(c[0].y, c[1].y);
}

}  // namespace

void DisplayToUserFriendly(float left, float top, float right, float bottom, float straighten_angle,
                           float rotate_angle, float width, float height, float* out_left, float* out_top,
                           float* out_right, float* out_bottom) {
  // Turning back makes the result independent of how the image is currently rotated.
  RemoveZoom(left, top, right, bottom, straighten_angle, rotate_angle, width, height, true, out_left, out_top,
             out_right, out_bottom);
}

void ComputeUserFriendlyCropCoordinates(float left, float top, float right, float bottom, float straighten_angle,
                                        float rotate_angle, float width, float height, float* out_left,
                                        float* out_top, float* out_right, float* out_bottom) {
  RemoveZoom(left, top, right, bottom, straighten_angle, rotate_angle, width, height, false, out_left, out_top,
             out_right, out_bottom);
}

void FollowCrop(float rotate_angle, float old_straighten, float new_straighten, int width, int height,
                float* left, float* top, float* right, float* bottom) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float q = FrameRatio(rotate_angle, w, h);
  const float z_old = ComputeStraightenZoom(w, h, old_straighten);
  const float z_new = ComputeStraightenZoom(w, h, new_straighten);
  Polygon corners;
  AppendRectCorners(&corners, {*left, *top * q, *right, *bottom * q});
  const float d = new_straighten - old_straighten;
  const Point2f c = {(*left + *right) / 2.0f, (*top * q + *bottom * q) / 2.0f};
  for (Point2f& p : corners) {
    // The two turns cancel, so the rectangle stays upright and corners 0 and 2 describe it fully.
    // Unlike in MagicStraighten the zoom change is not offset: going from zoom 1 to 1.128 makes a
    // width of 0.5 into 0.564. Nothing here confines the result to the image.
    RotatePoint(p.x, p.y, -d, c.x, c.y, &p.x, &p.y);
    RotatePoint(p.x, p.y, d, 0.5f, q / 2.0f, &p.x, &p.y);
    p.x = 0.5f + (p.x - 0.5f) * z_new / z_old;
    p.y = q / 2.0f + (p.y - q / 2.0f) * z_new / z_old;
  }
  *left = corners[0].x;
  *top = corners[0].y / q;
  *right = corners[2].x;
  *bottom = corners[2].y / q;
}

CropRect FitAndRotateRect(float width, float height, float old_straighten, float new_straighten,
                          const CropRect& rect) {
  // From here lengths are in image heights with the origin at the image centre, so turns keep
  // shapes. The straighten zoom plays no part.
  const float a = width / height;
  Point2f image[4] = {{-0.5f * a, -0.5f}, {0.5f * a, -0.5f}, {0.5f * a, 0.5f}, {-0.5f * a, 0.5f}};
  for (Point2f& p : image) RotatePoint(p.x, p.y, new_straighten, 0.0f, 0.0f, &p.x, &p.y);

  float left = (rect.left - 0.5f) * a;
  float right = (rect.right - 0.5f) * a;
  float top = rect.top - 0.5f;
  float bottom = rect.bottom - 0.5f;
  const float cx = (left + right) / 2.0f;
  const float cy = (top + bottom) / 2.0f;
  float ncx, ncy;
  // Only the centre is turned; the rectangle is then translated by the difference and stays
  // upright.
  RotatePoint(cx, cy, new_straighten - old_straighten, 0.0f, 0.0f, &ncx, &ncy);
  left += ncx - cx;
  right += ncx - cx;
  top += ncy - cy;
  bottom += ncy - cy;

  // Each pass takes one diagonal and looks for image edges that cross it inside the rectangle,
  // which would leave a corner outside.
  for (int pass = 0; pass < 2; ++pass) {
    const Point2f d0 = pass == 0 ? Point2f{left, top} : Point2f{left, bottom};
    const Point2f d1 = pass == 0 ? Point2f{right, bottom} : Point2f{right, top};
    for (int j = 0; j < 4; ++j) {
      Point2f x;
      if (!IntersectLines(d0, d1, image[j], image[(j + 1) % 4], &x)) continue;
      const float dx = x.x < left ? x.x - left : (x.x > right ? x.x - right : 0.0f);
      const float dy = x.y < top ? x.y - top : (x.y > bottom ? x.y - bottom : 0.0f);
      const double dist = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
      if (dist > 0.0) continue;
      // On a diagonal the two distances are in the ratio of the sides, so trimming all four sides
      // keeps centre and proportions. A crossing 0.1 from the right side of a 0.8 x 0.4 rectangle
      // is 0.05 from the top or bottom and leaves 0.6 x 0.3. The diagonal's line therefore also
      // stays valid for the next edge.
      const double mx = std::min(static_cast<double>(x.x) - left, static_cast<double>(right) - x.x);
      const double my = std::min(static_cast<double>(x.y) - top, static_cast<double>(bottom) - x.y);
      left = static_cast<float>(left + mx);
      right = static_cast<float>(right - mx);
      top = static_cast<float>(top + my);
      bottom = static_cast<float>(bottom - my);
    }
  }
  return {left / a + 0.5f, top + 0.5f, right / a + 0.5f, bottom + 0.5f};
}

CropRect ChangeToDesiredCropRect(float image_aspect, float rotate_angle, bool flip_orientation, float ratio,
                                 const CropRect& rect) {
  // Nearly zero, negative, or not a number (no preview image yet: 0 / 0).
  if (!(image_aspect >= 0.001f) || !(ratio >= 0.001f)) return rect;
  // Rounding with floor and wrapping accepts negative angles: minus a quarter turn gives k = -1
  // and 270 degrees.
  const int k = static_cast<int>(std::floor(static_cast<double>(rotate_angle) / kHalfPiDouble + 0.5));
  const int deg = (((90 * k) % 360) + 360) % 360;
  const bool upright = deg == 0 || deg == 180;
  const bool portrait = upright ? image_aspect < 1.0f : image_aspect > 1.0f;
  // Without flip_orientation the ratio is made to follow the shown image's orientation, with it
  // the opposite one. An upright image of aspect 0.75 turns ratio 1.5 into 0.667, or keeps 1.5
  // when flipped. A square ratio has no orientation to mismatch.
  const bool mismatch = !NearlyEqual(ratio, 1.0f) && (ratio > 1.0f) == portrait;
  if (flip_orientation != mismatch) ratio = 1.0f / ratio;
  const float a = upright ? image_aspect : 1.0f / image_aspect;
  const float w = rect.right - rect.left;
  const float h = rect.bottom - rect.top;
  if (NearlyEqual(w * a / h, ratio)) return rect;
  const float area = w * h * a;
  // The product of the two new sides is the area and their quotient the ratio. The result isn't
  // clipped, so a large rectangle can come out beyond the 0 to 1 range.
  const float new_w = std::sqrt(area * ratio);
  const float new_h = std::sqrt(area / ratio);
  const float cx = rect.left + w / 2.0f;
  const float cy = rect.top + h / 2.0f;
  return {cx - new_w / (2.0f * a), cy - new_h / 2.0f, cx + new_w / (2.0f * a), cy + new_h / 2.0f};
}

CropRect ResizeCropRectWithForcedAspectRatio(float ratio, float straighten_angle, int width, int height,
                                             const CropRect& previous, const CropRect& proposed) {
  const bool same[4] = {NearlyEqual(proposed.top, previous.top), NearlyEqual(proposed.left, previous.left),
                        NearlyEqual(proposed.bottom, previous.bottom),
                        NearlyEqual(proposed.right, previous.right)};
  if (same[0] && same[1] && same[2] && same[3]) return previous;

  const float w_img = static_cast<float>(width);
  const float h_img = static_cast<float>(height);
  const float a = w_img / h_img;
  const float z = ComputeStraightenZoom(w_img, h_img, straighten_angle);
  Point2f image[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  for (Point2f& p : image) {
    p.x *= a * z;
    p.y *= z;
    RotatePoint(p.x, p.y, straighten_angle, 0.0f, 0.0f, &p.x, &p.y);
  }
  auto centred = [a](const CropRect& r) {
    return CropRect{(r.left - 0.5f) * a, r.top - 0.5f, (r.right - 0.5f) * a, r.bottom - 0.5f};
  };
  const CropRect prev = centred(previous);
  const CropRect prop = centred(proposed);
  // Growth is computed from the change alone, which gives the right ratio only if the previous
  // rectangle already had it.
  if (!NearlyEqual((prev.right - prev.left) / (prev.bottom - prev.top), ratio)) return previous;
  int changed = 0;
  for (bool s : same) changed += s ? 0 : 1;
  if (changed != 1) return previous;

  // Edges are numbered top, left, bottom, right here, unlike the bits of ApplyAspectRatioToRect.
  // The anchor is the midpoint of the edge opposite the dragged one.
  const int e = !same[0] ? 0 : (!same[1] ? 1 : (!same[2] ? 2 : 3));
  const float w = prev.right - prev.left;
  const float h = prev.bottom - prev.top;
  const Point2f anchors[4] = {{prev.left + w / 2.0f, prev.bottom},
                              {prev.right, prev.top + h / 2.0f},
                              {prev.left + w / 2.0f, prev.top},
                              {prev.left, prev.top + h / 2.0f}};
  const float d_w = e == 1 ? prev.left - prop.left : prop.right - prev.right;
  const float d_h = e == 0 ? prev.top - prop.top : prop.bottom - prev.bottom;
  // The change in one dimension is split evenly over both sides of the other. At ratio 1.5,
  // pulling the bottom of a 0.6 x 0.4 rectangle down by 0.1 adds 0.075 left and right, giving 0.75
  // x 0.5.
  const CropRect grown = {prop.left - d_h * ratio / 2.0f, prop.top - d_w / (2.0f * ratio),
                          prop.right + d_h * ratio / 2.0f, prop.bottom + d_w / (2.0f * ratio)};
  Point2f quad[4];
  quad[e] = {grown.left, grown.top};
  quad[(e + 1) % 4] = {grown.right, grown.top};
  quad[(e + 2) % 4] = {grown.right, grown.bottom};
  quad[(e + 3) % 4] = {grown.left, grown.bottom};
  Point2f out[4];
  // Scaling toward the opposite edge's midpoint leaves that edge on its line and keeps both the
  // ratio and the symmetry.
  ShrinkQuadTowardAnchor(out, anchors[e], quad, image);
  const Point2f tl = out[e];
  const Point2f br = out[(e + 2) % 4];
  return {tl.x / a + 0.5f, tl.y + 0.5f, br.x / a + 0.5f, br.y + 0.5f};
}

}  // namespace orvane_editing_mobile
