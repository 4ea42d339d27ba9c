// Geometry of the crop-and-straighten tool: the crop rectangle in its three
// forms (display space, stored space, zoom-free display rectangle), the
// straighten zoom of the preview and the stateless crop operations that the
// Java side calls. Pure single-precision arithmetic; no state, no failures.
//
// Display space: fractions of the frame showing the quarter-turned image,
// enlarged by the straighten zoom about the frame centre. Stored space:
// fractions of the unturned image without the zoom (what an edit list keeps).
// Angles are radians; y grows downwards.
#ifndef PICTORN_EDITING_MOBILE_EDITLIST_MAGIC_RECTANGLE_H_
#define PICTORN_EDITING_MOBILE_EDITLIST_MAGIC_RECTANGLE_H_

#include <vector>

namespace orvane_editing_mobile {

struct Point2f {
  float x = 0.0f;
  float y = 0.0f;
};

struct CropRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 1.0f;
  float bottom = 1.0f;
};

// Corners in the order top-left, top-right, bottom-right, bottom-left.
using Polygon = std::vector<Point2f>;

// |a - b| < 0.001, the tolerance of every crop rule.
bool NearlyEqual(float a, float b);
Point2f PolygonPointAt(const Polygon& polygon, int i);
// Intersection of the infinite lines p1p2 and p3p4; false (x untouched) when
// they are parallel.
bool IntersectLines(Point2f p1, Point2f p2, Point2f p3, Point2f p4, Point2f* x);
bool RelativelyEqual(float a, float b, float relative);
Point2f LerpPoint(Point2f p0, Point2f p1, float t);
// Turns (x, y) by `angle` about (cx, cy); the outputs may alias the inputs.
void RotatePoint(float x, float y, float angle, float cx, float cy, float* out_x, float* out_y);
// The enlargement that keeps a width x height image straightened by `angle`
// covering its frame: 1 at angle 0, symmetric in the sign of the angle and in
// the order of the sides.
float ComputeStraightenZoom(float width, float height, float angle);
void AppendRectCorners(Polygon* polygon, const CropRect& rect);
// Moves `from` toward `to` by the largest common fraction that keeps every
// point inside the convex `boundary`; when a point still ends outside, `to`
// becomes `fallback`.
void LimitMotionInsidePolygon(const Polygon& boundary, const Polygon& from, const Polygon& fallback,
                              Polygon* to);
// Scales the four corners toward `anchor` until they lie within the
// rectangle `image` (its corners in polygon order).
void ShrinkQuadTowardAnchor(Point2f out[4], Point2f anchor, const Point2f quad[4], const Point2f image[4]);

// Quarter turns of a rotation angle: trunc(angle / (pi/2) + 0.5) in double.
int QuarterTurns(float rotate_angle);

// Stored space to display space.
void UserFriendlyToDisplay(float left, float top, float right, float bottom, float straighten_angle,
                           float rotate_angle, float width, float height, float* out_left, float* out_top,
                           float* out_right, float* out_bottom);
// Display space to stored space.
void DisplayToUserFriendly(float left, float top, float right, float bottom, float straighten_angle,
                           float rotate_angle, float width, float height, float* out_left, float* out_top,
                           float* out_right, float* out_bottom);
// The display rectangle with the straighten zoom taken out (not turned back).
void ComputeUserFriendlyCropCoordinates(float left, float top, float right, float bottom, float straighten_angle,
                                        float rotate_angle, float width, float height, float* out_left,
                                        float* out_top, float* out_right, float* out_bottom);

// Keeps the rectangle on the same picture content when the straighten angle
// changes; updates it in place.
void FollowCrop(float rotate_angle, float old_straighten, float new_straighten, int width, int height,
                float* left, float* top, float* right, float* bottom);
// Carries the rectangle with the image to a new straighten angle and shrinks
// it about its centre into the turned image.
CropRect FitAndRotateRect(float width, float height, float old_straighten, float new_straighten,
                          const CropRect& rect);
// The rectangle of the same area and centre with the aspect ratio `ratio`
// (frame width over height); unchanged for a missing or negative aspect.
CropRect ChangeToDesiredCropRect(float image_aspect, float rotate_angle, bool flip_orientation, float ratio,
                                 const CropRect& rect);
// After one edge of a rectangle with the forced ratio was dragged, grows or
// shrinks the other dimension symmetrically inside the straightened image.
CropRect ResizeCropRectWithForcedAspectRatio(float ratio, float straighten_angle, int width, int height,
                                             const CropRect& previous, const CropRect& proposed);

// The crop tool's gestures. Rectangles in display space; the four pointers
// hold the proposed rectangle (MagicMove, MagicPinch) or the current one
// (MagicStraighten) on entry and the rectangle to show on return. width x
// height is the unturned preview size; image_scale multiplies the straighten
// zoom to give the image's extent.
//
// moving_corners: bit i set when corner i (top-left, top-right, bottom-right,
// bottom-left) follows the finger; 15 moves the whole rectangle. A forced
// ratio (frame width over height) of 0 means free.
void MagicMove(float rotate_angle, float straighten_angle, int width, int height, float zoom_scale, float image_scale,
               int moving_corners, float forced_ratio, bool snap_to_square, bool aspect_ratio_support_enabled,
               const CropRect& current, float* left, float* top, float* right, float* bottom);
void MagicPinch(float rotate_angle, float straighten_angle, int width, int height, float image_scale,
                const CropRect& current, float* left, float* top, float* right, float* bottom);
// Keeps the rectangle on the same content and size while the straighten
// angle changes from old to new, inside the image; "Image is too small." for
// a preview side below 32 sqrt(2) pixels.
void MagicStraighten(float rotate_angle, float old_straighten, float new_straighten, int width, int height,
                     float forced_ratio, float* left, float* top, float* right, float* bottom);
// Rebuilds the rectangle `rect` (display-width units) with `ratio`, anchored
// by its fixed edges (bit i: edge i = top, right, bottom, left).
void ApplyAspectRatioToRect(int fixed_edges, int fixed_edge_count, bool aspect_ratio_support_enabled, Polygon* rect,
                            float ratio, float minimum_size);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_EDITLIST_MAGIC_RECTANGLE_H_
