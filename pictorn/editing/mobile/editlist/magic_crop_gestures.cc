// The crop tool's gestures: dragging, pinching and straightening keep the
// crop rectangle inside the straightened image, at least 32 preview pixels
// on each side and, when one is forced, of the aspect ratio.
#include <algorithm>
#include <cmath>

#include "editing/mobile/editlist/magic_rectangle.h"
#include "editing/mobile/log_message.h"

namespace orvane_editing_mobile {

namespace {

// Measured on the displayed preview, so each gesture divides it by the displayed width before
// comparing it with a rectangle.
constexpr float kMinimumPixels = 32.0f;

// An odd number of quarter turns swaps the preview's sides on screen, so width and height trade
// places in the frame ratio and the minimum size.
bool Sideways(float rotate_angle) {
  const int k = QuarterTurns(rotate_angle);
  return k == 1 || k == 3;
}

// Frame height over frame width.
float FrameQ(bool sideways, float width, float height) { return sideways ? width / height : height / width; }

Polygon RectPolygon(float left, float top, float right, float bottom) {
  Polygon p;
  AppendRectCorners(&p, {left, top, right, bottom});
  return p;
}

Polygon Centred(float cx, float cy, float width, float height) {
  return RectPolygon(cx - width / 2.0f, cy - height / 2.0f, cx + width / 2.0f, cy + height / 2.0f);
}

void Turn(Polygon* polygon, float angle, float cx, float cy) {
  // Writing back into the same point works because RotatePoint takes x and y by value and computes
  // both offsets before it stores a result.
  for (Point2f& p : *polygon) RotatePoint(p.x, p.y, angle, cx, cy, &p.x, &p.y);
}

// Width and Height read neighbouring corners, so they give side lengths only for an upright
// polygon whose corners start at the top left and run through top right.
float Width(const Polygon& p) { return p[1].x - p[0].x; }
float Height(const Polygon& p) { return p[3].y - p[0].y; }

// Corners 0 and 2 of `p` as the result, top and bottom back over q.
void Store(const Polygon& p, float q, float* left, float* top, float* right, float* bottom) {
  *left = p[0].x;
  *top = p[0].y / q;
  *right = p[2].x;
  *bottom = p[2].y / q;
}

// What every gesture derives from the preview: whether the image is
// sideways, the frame's height over width q, the straighten zoom z and the
// minimum size m in display-width units.
struct GestureFrame {
  // Dividing by the displayed width puts the 32 pixels in the same unit as x and as y times q. A
  // 400 x 800 preview gives q = 2 and m = 0.08 upright, q = 0.5 and m = 0.04 sideways. The zoom
  // takes the unturned sides because their order doesn't affect it.
  GestureFrame(float rotate_angle, float straighten_angle, int width, int height)
      : sideways(Sideways(rotate_angle)),
        q(FrameQ(sideways, static_cast<float>(width), static_cast<float>(height))),
        z(ComputeStraightenZoom(static_cast<float>(width), static_cast<float>(height), straighten_angle)),
        m(kMinimumPixels / static_cast<float>(sideways ? height : width)) {}
  // Must stay declared before q and m: members are initialised in declaration order and both of
  // those read it.
  bool sideways;
  float q, z, m;
};

struct Box {
  float left, top, right, bottom;
};

// The enlarged image of scale s, centred on the frame, in display-width units.
Box ImageBox(float s, float z, float q) {
  // Scaling about the centre of a frame q high makes top and bottom simply left and right times q.
  // With s = 1 and z = 1.2, x runs from -0.1 to 1.1 and y from -0.1q to 1.1q.
  const float left = 0.5f - s * z / 2.0f, right = 0.5f + s * z / 2.0f;
  return {left, left * q, right, right * q};
}

// Moves the rectangle, in the image's own axes, by its largest overflow on
// each axis.
void ShiftIntoImage(Polygon* rect, const Box& image, float straighten, float q) {
  // Turned back by the straighten angle, the image is an upright box and overflow can be read per
  // axis. The closing turn makes the shifted rectangle upright again.
  Turn(rect, -straighten, 0.5f, q / 2.0f);
  float dx = 0.0f, dy = 0.0f;
  // Keeps the signed overflow of greatest magnitude: corners 0.03 and 0.05 past the left side give
  // dx = 0.05, which brings both in. This changes position, not size; MagicPinch limits the size
  // afterwards.
  auto take = [](float* d, float e) {
    if (std::fabs(*d) < std::fabs(e)) *d = e;
  };
  for (const Point2f& p : *rect) {
    if (float e = image.left - p.x; e > 0.0f) take(&dx, e);
    if (float e = image.top - p.y; e > 0.0f) take(&dy, e);
    if (float e = image.right - p.x; e < 0.0f) take(&dx, e);
    if (float e = image.bottom - p.y; e < 0.0f) take(&dy, e);
  }
  for (Point2f& p : *rect) {
    p.x += dx;
    p.y += dy;
  }
  Turn(rect, straighten, 0.5f, q / 2.0f);
}

// A turn keeps the corner order, which the inside test of LimitMotionInsidePolygon depends on.
Polygon TurnedImage(const Box& image, float straighten, float q) {
  Polygon p = RectPolygon(image.left, image.top, image.right, image.bottom);
  Turn(&p, straighten, 0.5f, q / 2.0f);
  return p;
}

}  // namespace

void ApplyAspectRatioToRect(int fixed_edges, int fixed_edge_count, bool aspect_ratio_support_enabled, Polygon* rect,
                            float ratio, float minimum_size) {
  const float w = Width(*rect), h = Height(*rect);
  float cx = ((*rect)[0].x + (*rect)[2].x) / 2.0f, cy = ((*rect)[0].y + (*rect)[2].y) / 2.0f;
  float nw = w, nh = h;
  // The side that is too long for the ratio is cut. If the cut side falls below minimum_size, both
  // sides are rebuilt from the minimum, so the rectangle may grow instead.
  if (fixed_edge_count == 1) {
    if (w / h > ratio) {
      nw = h * ratio;
      nh = h;
      if (h * ratio < minimum_size) nw = minimum_size, nh = minimum_size / ratio;
    } else {
      nw = w;
      nh = w / ratio;
      if (w / ratio < minimum_size) nw = minimum_size * ratio, nh = minimum_size;
    }
    // The masks make fixed edge i hold corner i. For the left edge (bit 8) that is the bottom-left
    // corner: 0.6 x 0.3 at ratio 1 becomes 0.3 x 0.3 and cx moves left by 0.15, so the left side
    // stays where it was.
    cx += ((fixed_edges & 6) ? 1.0f : -1.0f) * (w - nw) / 2.0f;
    cy += ((fixed_edges & 12) ? 1.0f : -1.0f) * (h - nh) / 2.0f;
  } else if (!aspect_ratio_support_enabled) {
    if (!NearlyEqual(ratio, 1.0f)) {
      PICTORN_LOG_ERROR << "Dragging edge is forbidden for non square aspect ratio.";
      return;
    }
    // Here the width is kept and the top or bottom held. Otherwise the height is kept, with the
    // left side held when the top is fixed and the right side when it is not.
    if (((fixed_edges & 3) == 3) || ((fixed_edges & 12) == 12)) {
      nw = nh = w;
      cy += ((fixed_edges & 1) ? 1.0f : -1.0f) * (w - h) / 2.0f;
    } else {
      nw = nh = h;
      cx += ((fixed_edges & 1) ? 1.0f : -1.0f) * (h - w) / 2.0f;
    }
  }
  *rect = Centred(cx, cy, nw, nh);
}

void MagicMove(float rotate_angle, float straighten_angle, int width, int height, float zoom_scale, float image_scale,
               int moving_corners, float forced_ratio, bool snap_to_square, bool aspect_ratio_support_enabled,
               const CropRect& current, float* left, float* top, float* right, float* bottom) {
  const GestureFrame f(rotate_angle, straighten_angle, width, height);
  const bool sideways = f.sideways;
  const float q = f.q, z = f.z, m = f.m;
  // Zero means free and must skip the division, or its infinite reciprocal would count as a forced
  // ratio below.
  if (sideways && !NearlyEqual(forced_ratio, 0.0f)) forced_ratio = 1.0f / forced_ratio;
  float pl = *left, pt = *top * q, pr = *right, pb = *bottom * q;
  const Box image = ImageBox(image_scale, z, q);

  if (moving_corners == 15) {
    Polygon moved = RectPolygon(pl, pt, pr, pb);
    ShiftIntoImage(&moved, image, straighten_angle, q);
    Store(moved, q, left, top, right, bottom);
    return;
  }
  Polygon now = RectPolygon(current.left, current.top * q, current.right, current.bottom * q);
  // Copied before `now` is reshaped, so a motion that can't be kept inside gives back exactly the
  // current rectangle.
  const Polygon fallback = now;
  const int fixed_corners = ~moving_corners & 15;
  int fixed_edges = 0, n = 0;
  // Edge i joins corners i and i + 1 and is fixed when both are. moving_corners 6 leaves corners 0
  // and 3, hence edge 3 alone and n = 1; moving_corners 4 leaves three corners and edges 0 and 3,
  // hence n = 2.
  for (int i = 0; i < 4; ++i) {
    if ((fixed_corners >> i & 1) && (fixed_corners >> ((i + 1) % 4) & 1)) {
      fixed_edges |= 1 << i;
      ++n;
    }
  }
  const bool corner0 = fixed_corners & 1, corner1 = fixed_corners & 2;
  const Polygon turned = TurnedImage(image, straighten_angle, q);
  // Bounds of the upright and the turned image together: a coarse limit for the single-edge case,
  // with the exact one applied at the end.
  Box box = image;
  for (const Point2f& p : turned) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  if (n == 1) {
    auto clamp = [](float v, float lo, float hi) { return std::max(std::min(v, hi), lo); };
    pl = clamp(pl, box.left, box.right);
    pr = clamp(pr, box.left, box.right);
    pt = clamp(pt, box.top, box.bottom);
    pb = clamp(pb, box.top, box.bottom);
  }
  // A rectangle dragged inside out has a negative side and is caught here too. With m = 0.08, left
  // 0.5 held and right 0.53, right becomes 0.58.
  if (n == 1 || n == 2) {
    if (pr - pl < m) {
      if (corner0) {
        pr = pl + m;
      } else {
        pl = pr - m;
      }
    }
    if (pb - pt < m) {
      if (corner1) {
        pb = pt + m;
      } else {
        pt = pb - m;
      }
    }
  }
  Polygon proposed = RectPolygon(pl, pt, pr, pb);
  // Both ends of the motion get the ratio, because a blend of two rectangles of one ratio has that
  // ratio as well.
  if (!NearlyEqual(forced_ratio, 0.0f)) {
    ApplyAspectRatioToRect(fixed_edges, n, aspect_ratio_support_enabled, &now, forced_ratio, m);
    ApplyAspectRatioToRect(fixed_edges, n, aspect_ratio_support_enabled, &proposed, forced_ratio, m);
  } else if (snap_to_square && (n == 1 || n == 2)) {
    const bool square = NearlyEqual(Width(now), Height(now));
    // An already square rectangle gets the wider tolerance, so it takes a larger drag to leave the
    // square than to enter it. At zoom_scale 2 the two values are 0.035 and 0.02.
    const float tolerance = (square ? 0.07f : 0.04f) / zoom_scale;
    if (RelativelyEqual(Width(proposed), Height(proposed), tolerance)) {
      ApplyAspectRatioToRect(fixed_edges, n, aspect_ratio_support_enabled, &now, 1.0f, m);
      ApplyAspectRatioToRect(fixed_edges, n, aspect_ratio_support_enabled, &proposed, 1.0f, m);
    }
  }
  if (n == 1) {
    // Grow from the smallest rectangle of the proposed shape on the fixed side.
    const float w = Width(proposed), h = Height(proposed);
    // The short side becomes m and the proportions stay: 0.6 x 0.3 with m = 0.08 starts from 0.16
    // x 0.08. Start and proposal share the held corner, so only the others travel.
    const float sw = w > h ? m * w / h : m, sh = w > h ? m : m * h / w;
    const float x0 = corner0 ? pl : pr - sw, y0 = corner1 ? pt : pb - sh;
    now = RectPolygon(x0, y0, x0 + sw, y0 + sh);
  }
  LimitMotionInsidePolygon(turned, now, fallback, &proposed);
  Store(proposed, q, left, top, right, bottom);
}

void MagicPinch(float rotate_angle, float straighten_angle, int width, int height, float image_scale,
                const CropRect& current, float* left, float* top, float* right, float* bottom) {
  const GestureFrame f(rotate_angle, straighten_angle, width, height);
  const float q = f.q, z = f.z, m = f.m;
  const Box image = ImageBox(image_scale, z, q);
  const Polygon now = RectPolygon(current.left, current.top * q, current.right, current.bottom * q);
  float pl = *left, pt = *top * q, pr = *right, pb = *bottom * q;
  float w = pr - pl, h = pb - pt;
  const float r = w / h;
  // Raising the short side to m and deriving the other from r keeps the proportions: 0.09 x 0.06
  // with m = 0.08 becomes 0.12 x 0.08.
  if (r > 1.0f && h < m) {
    h = m;
    w = m * r;
  } else if (r <= 1.0f && w < m) {
    w = m;
    h = m / r;
  }
  Polygon proposed = Centred((pl + pr) / 2.0f, (pt + pb) / 2.0f, w, h);
  // Shifting comes first so that a rectangle merely hanging over an edge keeps its size; the limit
  // then handles one too large to fit.
  ShiftIntoImage(&proposed, image, straighten_angle, q);
  LimitMotionInsidePolygon(TurnedImage(image, straighten_angle, q), now, now, &proposed);
  Store(proposed, q, left, top, right, bottom);
}

void MagicStraighten(float rotate_angle, float old_straighten, float new_straighten, int width, int height,
                     float forced_ratio, float* left, float* top, float* right, float* bottom) {
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  // The limit is the diagonal of a 32-pixel square, so that square fits about the image centre at
  // any angle. On this return the rectangle is left as it was.
  if (W < 45.254833f || H < 45.254833f) {
    PICTORN_LOG_ERROR << "Image is too small.";
    return;
  }
  const bool sideways = Sideways(rotate_angle);
  const float q = FrameQ(sideways, W, H);
  const float m = kMinimumPixels / (sideways ? H : W);
  const float z_old = ComputeStraightenZoom(W, H, old_straighten);
  const float z_new = ComputeStraightenZoom(W, H, new_straighten);
  const float d = new_straighten - old_straighten;
  Polygon moved = RectPolygon(*left, *top * q, *right, *bottom * q);
  const float rcx = (moved[0].x + moved[2].x) / 2.0f, rcy = (moved[0].y + moved[2].y) / 2.0f;
  const float fcx = 0.5f, fcy = q / 2.0f;
  // The turns by -d and d cancel, as do the two scalings, so size and orientation survive. What
  // remains is a translation that carries the rectangle's centre with the picture.
  for (Point2f& p : moved) {
    RotatePoint(p.x, p.y, -d, rcx, rcy, &p.x, &p.y);
    p.x = rcx + (p.x - rcx) * (z_old / z_new);
    p.y = rcy + (p.y - rcy) * (z_old / z_new);
    RotatePoint(p.x, p.y, d, fcx, fcy, &p.x, &p.y);
    p.x = fcx + (p.x - fcx) * (z_new / z_old);
    p.y = fcy + (p.y - fcy) * (z_new / z_old);
  }
  float mx0 = moved[0].x, my0 = moved[0].y, mx1 = moved[0].x, my1 = moved[0].y;
  for (const Point2f& p : moved) {
    mx0 = std::min(mx0, p.x), my0 = std::min(my0, p.y), mx1 = std::max(mx1, p.x), my1 = std::max(my1, p.y);
  }
  float w = mx1 - mx0, h = my1 - my0;
  if (std::min(w, h) < m) {
    const float grow = m / std::min(w, h);
    w *= grow;
    h *= grow;
  }
  const Polygon minimum = Centred(fcx, fcy, m, m);
  // Size is settled about the frame centre before position. The image is convex and symmetric
  // about that point, so a rectangle that fits anywhere in it also fits there.
  Polygon shape = Centred(fcx, fcy, w, h);
  const Polygon turned = TurnedImage({0.5f - z_new / 2.0f, q / 2.0f - z_new * q / 2.0f, 0.5f + z_new / 2.0f,
                                      q / 2.0f + z_new * q / 2.0f},
                                     new_straighten, q);
  Polygon smallest = minimum;
  if (!NearlyEqual(forced_ratio, 0.0f)) {
    // The short side is m: with m = 0.08, ratio 1.5 gives 0.12 x 0.08 and ratio 0.5 gives 0.08 x
    // 0.16.
    smallest = forced_ratio > 1.0f ? Centred(fcx, fcy, m * forced_ratio, m) : Centred(fcx, fcy, m, m / forced_ratio);
    const Polygon wanted = smallest;
    LimitMotionInsidePolygon(turned, minimum, minimum, &smallest);
    for (size_t i = 0; i < smallest.size(); ++i) {
      // Exact comparison is intended: an unshortened motion has t = 1 and returns the target's own
      // values, so a difference means it was cut short.
      if (smallest[i].x != wanted[i].x || smallest[i].y != wanted[i].y) {
        PICTORN_LOG_ERROR << "Minimum size rectangle doesn't fit into rotated image!";
        return;
      }
    }
  }
  LimitMotionInsidePolygon(turned, smallest, smallest, &shape);
  Polygon placed = Centred((mx0 + mx1) / 2.0f, (my0 + my1) / 2.0f, Width(shape), Height(shape));
  // Only the position differs between these two rectangles, so shortening the motion stops the
  // slide at the image edge without resizing.
  LimitMotionInsidePolygon(turned, shape, shape, &placed);
  Store(placed, q, left, top, right, bottom);
}

}  // namespace orvane_editing_mobile
