// Drawn artwork for the synthetic icon set: junction arms, the roundabout
// ring, side-road marks and route arrows shaped from the entry arm through
// the junction into the exit arm; lane arrows (straight, leaning, turning,
// U-turns), the stem of a lane with several arrows, separators, special and
// empty lanes. Pieces are drawn in the key colours the icons recolour.
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/Navigation/LaneIcon.h"
#include "Engine/Navigation/TurnAGIcon.h"
#include "support/synthetic_pieces.h"

namespace guidance_test {

// Key colours of the junction artwork, bytes R, G, B, A.
constexpr uint32 kArmOutlineKey = 0xFFFFFFFFu, kArmFillKey = 0x996600FFu, kArrowKey = 0x7F5B00FFu,
                 kArrowEdgeKey = 0xFFFFFFFFu, kMarkColour = 0x00FF00FFu, kClear = 0xFFFFFF00u;

// Junction artwork sizes in piece pixels: arms 8 wide and 25 long (20 narrow)
// from the centre or from the ring's radius, route arrows 6 wide reaching 16
// from the centre with a head of 5.
constexpr float kArmLength = 25.0f, kNarrowArmLength = 20.0f, kRingRadius = 9.162f;
constexpr float kArrowReach = 16.0f, kArrowHalfWidth = 3.0f, kHeadLength = 5.0f, kHeadHalfWidth = 5.5f;
constexpr float kPiF = 3.14159265358979f;

struct Point {
  float x, y;
};

// Unit vector of a clock direction (12 up, 3 right, 6 down), y downwards.
inline Point Clock(float c) { return Point{std::sin(c * kPiF / 6.0f), -std::cos(c * kPiF / 6.0f)}; }

inline float SegmentDistance(Point p, Point a, Point b) {
  const float dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  float t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0f;
  t = std::min(1.0f, std::max(0.0f, t));
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// A band along a polyline ending in an arrow head: the tip, the head's
// length and half width.
struct ArrowShape {
  std::vector<Point> path;  // the last point is where the head starts
  Point tip{0, 0};
  float halfWidth = kArrowHalfWidth, headHalfWidth = kHeadHalfWidth;

  // Signed depth of p inside the band or head (negative outside).
  float Depth(Point p) const {
    float depth = -1e9f;
    for (size_t i = 0; i + 1 < path.size(); ++i) depth = std::max(depth, halfWidth - SegmentDistance(p, path[i], path[i + 1]));
    const Point b = path.back();
    const float dx = tip.x - b.x, dy = tip.y - b.y, len = std::hypot(dx, dy);
    if (len > 0) {
      const Point u{dx / len, dy / len}, n{-u.y, u.x};
      const Point c0{b.x + n.x * headHalfWidth, b.y + n.y * headHalfWidth};
      const Point c1{b.x - n.x * headHalfWidth, b.y - n.y * headHalfWidth};
      const Point tri[3] = {c0, tip, c1};
      float head = 1e9f;
      for (int i = 0; i < 3; ++i) {
        const Point a = tri[i], e = tri[(i + 1) % 3];
        const float ex = e.x - a.x, ey = e.y - a.y, el = std::hypot(ex, ey);
        // Distance to the edge, positive on the side of the third corner.
        const Point other = tri[(i + 2) % 3];
        const float side = (ex * (other.y - a.y) - ey * (other.x - a.x)) > 0 ? 1.0f : -1.0f;
        head = std::min(head, side * (ex * (p.y - a.y) - ey * (p.x - a.x)) / el);
      }
      depth = std::max(depth, head);
    }
    return depth;
  }
};

// The route arrow from the entry arm (6) to exit clock direction e: straight
// through the centre, or (roundabout) round the ring, counter-clockwise when
// `ccw`; e = 6 at an ordinary junction is the U-turn, to the left when `ccw`.
inline ArrowShape JunctionArrow(int32 e, bool roundabout, bool ccw) {
  ArrowShape a;
  const float head = kArrowReach - kHeadLength;
  a.path.push_back(Point{0, kArrowReach});
  if (!roundabout && e == 6) {
    const float side = ccw ? -1.0f : 1.0f, r = 5.0f, cy = 2.0f;
    for (int i = 0; i <= 12; ++i) {
      const float t = float(i) * kPiF / 12.0f;
      a.path.push_back(Point{side * (r - r * std::cos(t)), cy - r * std::sin(t)});
    }
    a.path.push_back(Point{side * 2 * r, head});
    a.tip = Point{side * 2 * r, kArrowReach};
    return a;
  }
  const Point u = Clock(float(e));
  if (!roundabout) {
    a.path.push_back(Point{0, 0});
  } else {
    // Round the ring from the entry at 6 o'clock (180 degrees) to the exit.
    float from = 180.0f, to = float(e) * 30.0f;
    if (ccw && to >= from) to -= 360.0f;
    if (!ccw && to <= from) to += 360.0f;
    const int steps = 36;
    for (int i = 0; i <= steps; ++i) {
      const float deg = from + (to - from) * float(i) / float(steps);
      const Point v = Clock(deg / 30.0f);
      a.path.push_back(Point{v.x * kRingRadius, v.y * kRingRadius});
    }
  }
  a.path.push_back(Point{u.x * head, u.y * head});
  a.tip = Point{u.x * kArrowReach, u.y * kArrowReach};
  return a;
}

// A piece drawn from a shape given in junction coordinates, with the piece's
// hot spot on the junction centre; the piece's size covers the shape's
// extent right of and below the hot spot.
inline void AddJunctionPiece(SyntheticPieces& set, uint32 id, float hx, float hy, float maxX, float maxY,
                             std::function<uint32(Point)> colour) {
  const int32 w = int32(std::ceil(hx + maxX)) + 1, h = int32(std::ceil(hy + maxY)) + 1;
  set.AddShape(id, w, h, [=](float x, float y) { return colour(Point{x - hx, y - hy}); });
}

inline void AddArrowPiece(SyntheticPieces& set, uint32 id, float hx, float hy, const ArrowShape& a) {
  float maxX = a.tip.x + kHeadHalfWidth, maxY = a.tip.y + kHeadHalfWidth;
  for (const Point& p : a.path) maxX = std::max(maxX, p.x + kHeadHalfWidth), maxY = std::max(maxY, p.y + kHeadHalfWidth);
  AddJunctionPiece(set, id, hx, hy, maxX, maxY, [a](Point p) {
    const float d = a.Depth(p);
    return d < 0 ? kClear : d < 1.0f ? kArrowEdgeKey : kArrowKey;
  });
}

// The clock exit and turning sense of a route-arrow template.
struct ArrowMeaning {
  int32 exit;
  bool roundabout, ccw;
};
inline ArrowMeaning MeaningOfTemplate(int32 t) {
  if (t >= 1 && t <= 5) return {t, false, true};
  if (t == 6) return {6, false, false};
  if (t == 7) return {6, false, true};
  if (t >= 8 && t <= 13) return {t - 1, false, true};
  if (t >= 14 && t <= 25) return {t - 13, true, true};
  if (t >= 26 && t <= 37) return {t - 25, true, false};
  return {0, false, false};
}

// Hot spots of the plain arrows the artwork fixes; the others sit at the
// centre of their 32 x 32 frame.
inline Point ArrowHotSpot(int32 t, bool styled) {
  if (!styled) switch (t) {
      case 1: return {6.0f, 31.311f};
      case 3: return {6.0f, 16.0f};
      case 7: return {28.0f, 6.0f};
      case 13: return {16.0f, 26.0f};
      case 14: return {5.0f, 26.98f};
      case 19: return {16.0f, 16.0f};
      default: break;
    }
  return {16.0f, 16.0f};
}

// The whole junction set: arms of every direction and variant, the ring,
// the mark, the route arrows of templates 1..37 in the three arrow sets,
// waypoint flags and the style pieces.
inline void AddJunctionArtwork(SyntheticPieces& set) {
  for (int32 d = 0; d < 12; ++d) {
    const Point u = Clock(float(d + 1));
    for (int32 v = 0; v < 4; ++v)
      for (bool narrow : {false, true}) {
        const float from = v >= 2 ? kRingRadius : 0.0f, to = v < 2 && narrow ? kNarrowArmLength : kArmLength;
        const Point n{-u.y * 4.0f, u.x * 4.0f};
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (float r : {from, to})
          for (float s : {-1.0f, 1.0f}) {
            minX = std::min(minX, r * u.x + s * n.x), minY = std::min(minY, r * u.y + s * n.y);
            maxX = std::max(maxX, r * u.x + s * n.x), maxY = std::max(maxY, r * u.y + s * n.y);
          }
        const bool fill = v % 2 == 1;
        AddJunctionPiece(set, CTurnAGIcon::JunctionArmIconNumber(d, v, narrow), -minX, -minY, maxX, maxY,
                         [=](Point p) {
                           const float along = p.x * u.x + p.y * u.y, across = std::fabs(p.x * -u.y + p.y * u.x);
                           const float inset = fill ? 1.0f : 0.0f;
                           if (along < from + (from > 0 ? inset : 0) || along > to - inset || across > 4.0f - inset)
                             return kClear;
                           return fill ? kArmFillKey : kArmOutlineKey;
                         });
      }
  }
  for (int round = 0; round < 2; ++round)
    AddJunctionPiece(set, round == 0 ? CTurnAGIcon::kRingOutline : CTurnAGIcon::kRingFill, 15, 15, 14, 14,
                     [round](Point p) {
                       const float r = std::hypot(p.x, p.y), half = round == 0 ? 4.0f : 3.0f;
                       return std::fabs(r - kRingRadius) <= half ? (round == 0 ? kArmOutlineKey : kArmFillKey) : kClear;
                     });
  set.AddShape(CTurnAGIcon::kMark, 10, 10,
               [](float x, float y) { return std::hypot(x - 5, y - 5) <= 5 ? kMarkColour : kClear; });
  for (int32 t = 1; t <= 37; ++t) {
    const ArrowMeaning m = MeaningOfTemplate(t);
    const ArrowShape a = JunctionArrow(m.exit, m.roundabout, m.ccw);
    for (int styled = 0; styled < 2; ++styled)
      for (int alternate = 0; alternate < 2; ++alternate) {
        const Point h = ArrowHotSpot(t, styled);
        AddArrowPiece(set, CTurnAGIcon::JunctionArrowIconNumber(t, styled, alternate), h.x, h.y, a);
      }
  }
  // Waypoint pictures (hot spot at their top-left): a flag on a pole.
  for (int32 t = 62; t <= 69; ++t)
    set.AddShape(CTurnAGIcon::JunctionArrowIconNumber(t, false, false), 24, 32, [](float x, float y) {
      if (x >= 2 && x <= 5 && y >= 2) return kArrowKey;
      return x > 5 && y >= 2 && y <= 14 && x - 5 <= 16 * (1 - std::fabs(y - 8) / 6) ? kArrowKey : kClear;
    });
  for (uint32 id : {28148u, 28149u, 28150u, 28151u}) set.Add(id, 20, 20, kArrowKey);
}

// Lane artwork: white shapes (the lane icon tints them) in pieces 24 high.
constexpr uint32 kLaneWhite = 0xFFFFFFFFu;
constexpr float kStemHalfWidth = 2.0f, kLaneFork = 13.0f;

// Angle of a lane arrow kind in clock hours from straight up (0), positive
// to the right; U-turns are 6.
inline float LaneKindHours(int32 kind) {
  static const float hours[9] = {0, 1.5f, 3, 4.5f, 6, -1.5f, -3, -4.5f, -6};
  return kind >= 0 && kind <= 8 ? hours[kind] : 0.0f;
}

// A lane arrow starting at (x, kLaneFork), the stem below it when `stem`.
inline ArrowShape LaneArrow(int32 kind, float x, bool stem) {
  ArrowShape a;
  a.halfWidth = kStemHalfWidth;
  a.headHalfWidth = 4.5f;
  if (stem) a.path.push_back(Point{x, 24.0f});
  a.path.push_back(Point{x, kLaneFork});
  const float hours = LaneKindHours(kind);
  if (std::fabs(hours) == 6.0f) {
    const float side = hours > 0 ? 1.0f : -1.0f;
    for (int i = 0; i <= 8; ++i) {
      const float t = float(i) * kPiF / 8.0f;
      a.path.push_back(Point{x + side * (3.5f - 3.5f * std::cos(t)), 6.0f - 3.5f * std::sin(t)});
    }
    a.path.push_back(Point{x + side * 7.0f, 12.0f});
    a.tip = Point{x + side * 7.0f, 17.0f};
    return a;
  }
  const Point u = Clock(hours);
  const float reach = std::fabs(hours) == 3.0f ? 9.0f : 10.0f;
  a.path.push_back(Point{x + u.x * (reach - 4.5f), kLaneFork + u.y * (reach - 4.5f)});
  a.tip = Point{x + u.x * reach, kLaneFork + u.y * reach};
  return a;
}

// Where a lane's arrow starts in a piece of width w: the middle for straight
// arrows and the one-arrow tables, the middle of the lane's stem (base of
// width `base`) for the leaning arrows of a lane with several.
inline float LaneArrowStart(int32 kind, int32 w, int32 base, bool ofSeveral) {
  if (!ofSeveral || kind == 0 || kind > 8) return float(w) / 2;
  return kind <= 4 ? float(base) / 2 : float(w) - float(base) / 2;
}

inline void AddLanePiece(SyntheticPieces& set, uint32 id, int32 w, const ArrowShape& a) {
  set.AddShape(id, w, 24, [a](float x, float y) { return a.Depth(Point{x, y}) >= 0 ? kLaneWhite : kClear; });
}

// Every lane piece: arrows `arrowWidth` wide, the stem `base` wide,
// separators 4 wide (type 1 solid, the others dashed), the special lane (a
// diamond) and the empty lane (an outlined box).
inline void AddLaneArtwork(SyntheticPieces& set, int32 arrowWidth = 20, int32 base = 10) {
  for (int32 kind = 0; kind <= 13; ++kind) {
    for (bool several : {false, true}) {
      const uint32 id = CLaneIcon::SingleArrowPiece(kind, several);
      AddLanePiece(set, id, arrowWidth, LaneArrow(kind, float(arrowWidth) / 2, true));
    }
  }
  for (int32 mode = 2; mode <= 4; ++mode)
    for (int32 kind = 0; kind <= 13; ++kind) {
      const uint32 id = CLaneIcon::ArrowPiece(kind, mode);
      if (kind >= 9 || id == CLaneIcon::SingleArrowPiece(kind, true)) continue;  // shared with the one-arrow table
      AddLanePiece(set, id, arrowWidth, LaneArrow(kind, LaneArrowStart(kind, arrowWidth, base, true), false));
    }
  set.AddShape(CLaneIcon::kMultiBase, base, 24, [base](float x, float y) {
    return std::fabs(x - float(base) / 2) <= kStemHalfWidth && y >= kLaneFork - 1 ? kLaneWhite : kClear;
  });
  for (int32 type = 1; type <= 13; ++type)
    set.AddShape(CLaneIcon::SeparatorPiece(type), 4, 24, [type](float x, float y) {
      if (x < 1 || x > 3) return kClear;
      return type == 1 || int32(y) % 6 < 4 ? kLaneWhite : kClear;
    });
  set.AddShape(CLaneIcon::kSpecialLane, arrowWidth, 24, [arrowWidth](float x, float y) {
    const float d = std::fabs(x - float(arrowWidth) / 2) + std::fabs(y - 12);
    return d <= 8 && d >= 5.5f ? kLaneWhite : kClear;
  });
  set.AddShape(CLaneIcon::kEmptyLane, arrowWidth, 24, [arrowWidth](float x, float y) {
    const bool inside = x >= 3 && x <= float(arrowWidth) - 3 && y >= 4 && y <= 20;
    const bool hole = x > 5 && x < float(arrowWidth) - 5 && y > 6 && y < 18;
    return inside && !hole ? kLaneWhite : kClear;
  });
}

}  // namespace guidance_test
