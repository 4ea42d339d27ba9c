// Thick lines: a polyline becomes a triangle strip of a left and a right
// point per vertex, joined with miters or bevels, with pointed or flat
// ends; margin (offset) points on both sides with pointed, flat or round
// ends; and the one-way arrows laid along a link. All direction work runs
// in a locally isotropic metric (x shrunk by the view's longitude scale)
// through precomputed tables, so a vertex costs a table lookup.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

// The direction and join tables of the view, with the offsets cached for
// the two current line widths (core and full).
class CLineTables {
 public:
  enum { kSectors = 16, kTableReach = 500 };
  static constexpr int32 kNotComputed = int32(0x80000001);

  CLineTables();
  // The view's longitude scale s (x of a map distance is multiplied by s).
  void SetLongitudeScale(float s);
  float GetLongitudeScale() const { return m_s; }
  float GetInverseScale() const { return m_xs; }
  // The core width w and the full width w + b; a change empties the caches.
  void SetWidths(float core, float full);
  float GetCoreWidth() const { return m_core; }
  float GetFullWidth() const { return m_full; }
  // Turn arrows are drawn with a flat tail and a pointed head.
  void SetTurnArrowMode(bool on) { m_turnArrow = on; }
  bool IsTurnArrowMode() const { return m_turnArrow; }

  // dx in the isotropic metric: the table for |dx| <= 500, beyond it
  // (dx * round(s * 1024)) >> 10.
  int32 Metric(int32 dx) const;
  // Sector 0..15 of a direction (metric dx, dy); borders at the angles whose
  // tangents are 1/2, 1 and 2 in each quadrant.
  static int32 Sector(int32 mx, int32 dy);
  int32 SectorOf(const vec2i& from, const vec2i& to) const;

  // Per-unit tables.
  const vec2i& BaseNormal(int32 k) const { return m_N[k]; }
  const vec2i& BaseTangent(int32 k) const { return m_T[k]; }
  const vec2i& BaseJoin(int32 p, int32 n) const { return m_J[p][n]; }
  bool IsBevel(int32 p, int32 n) const { return m_bevel[p][n]; }

  // Cached values at the full (which = 0) or core (which = 1) width.
  struct TWidthCache {
    int32 width = kNotComputed;
    vec2i N[kSectors], T[kSectors], J[kSectors][kSectors], K[kSectors][kSectors];
  };
  const TWidthCache& At(int32 which) const;

 private:
  void Rebuild();
  float m_s = 0.8f, m_xs = 1.25f;
  float m_core = 0, m_full = 0;
  bool m_turnArrow = false;
  int32 m_metric[2 * kTableReach + 1];
  int32 m_factor = 0;
  vec2i m_N[kSectors], m_T[kSectors], m_J[kSectors][kSectors], m_K[kSectors][kSectors];
  bool m_bevel[kSectors][kSectors];
  mutable TWidthCache m_cache[2];
};

namespace LineOutline {
// Points a 2-D outline of n points can need: a bevel at every vertex.
inline int32 Capacity(int32 n) { return 4 * n + 7; }

// The strip of a polyline: buffer a at the full width, buffer b at the core
// width (each filled when given and its width is above 0). Points in map
// units are taken times 32 unless cameraUnits. count = points written + 1
// (the first point is repeated once more; drawers use count - 1). False
// (count 0) for fewer than 2 points; true with count 0 when no buffer is to
// be filled. Each buffer must hold Capacity(n) points.
bool Outline2D(const CLineTables& t, const vec2i* points, int32 n, int32& count, vec2i* a, vec2i* b,
               bool cameraUnits);

// Left point a, right point b and the cap point c one width behind P0 of
// the segment P0 -> P1, at the full (which 0) or core (1) width.
void EndCap(const CLineTables& t, const vec2i& p0, const vec2i& p1, int32 which, bool cameraUnits, vec2i& a,
            vec2i& b, vec2i& c);

// Both widths' end caps in one call: [a, b, c] at the full and the core width.
void EndCaps(const CLineTables& t, const vec2i& p0, const vec2i& p1, bool cameraUnits, vec2i full[3],
             vec2i core[3]);

// The strip of a 3-D polyline in camera units whose height is y: sectors
// and offsets in the x/z plane, y copied from each vertex. Pointed ends
// with cap (and the turn-arrow mode clear), else a flat start and pointed
// end. count = the points written (no repeated first point); buffers as in
// Outline2D.
bool Outline3D(const CLineTables& t, const vec3i* points, int32 n, int32& count, vec3i* a, vec3i* b, bool cap);
// End caps of a 3-D segment in the x/z plane (y of P0 copied).
void EndCap3D(const CLineTables& t, const vec3i& p0, const vec3i& p1, int32 which, vec3i& a, vec3i& b, vec3i& c);
void EndCaps3D(const CLineTables& t, const vec3i& p0, const vec3i& p1, vec3i full[3], vec3i core[3]);

// Quads along a polyline for a repeating texture: 4 vertices and texture
// coordinates a segment; the last t rounded to a whole period. count 0
// with fewer than 2 points. Sets the table widths to (0, width).
void TexturedQuads(CLineTables& t, const vec2i* points, int32 n, float width, int32& count, vec2i* vertices,
                   float* texture, bool cameraUnits);

// The points around P for the direction from Q to P at width w: tip, side A
// (right of that direction), side E (left) and, with round ends, the 45
// degree points B (between A and the tip) and D (between the tip and E).
struct TSidePoints {
  vec2i tip, A, B, D, E;
};
TSidePoints SidePoints(const vec2i& p, const vec2i& q, float w, float s, float xs, bool round);

// Margin points on both sides of a polyline (see CLink). capacity: points
// each output holds (0: the usual (3n rounded down to even) + 7).
bool MarginPoints(const CLineTables& t, const vec2i* points, int32 n, int32& count, float w1, vec2i* out1,
                  float w2, vec2i* out2, bool round, bool strip, int32 capacity = 0);
}  // namespace LineOutline

// One-way arrows along a link: how many fit and where they go.
struct TStreetArrows {
  enum { kMaxArrows = 8, kShapePoints = 7 };
  int32 count = 0;        // arrows laid out (0..8)
  int32 shaftLength = 0;  // A, H and L = A + H in map units x 2048
  int32 headLength = 0;
  int32 halfWidth = 0;    // h; the head is 3h wide on each side
  int64 total = 0;        // T, the walked length
  // Per arrow: whether it has room on its segment, its axis point (map
  // units) and its outline (camera units).
  bool placed[kMaxArrows] = {};
  vec2i axis[kMaxArrows];
  vec2i shape[kMaxArrows][kShapePoints];
};

namespace StreetArrows {
// The line width at which arrows are drawn (w / z clamped to 20 d, none
// below 3 d): 0 for no arrows.
float Width(float layerWidth, float zoomScale, float density);
// Lays out the arrows of a polyline of n map points walked forward (from
// the first point) or backward, at width w, with longitude scale s and its
// inverse xs.
void Layout(const vec2i* points, int32 n, bool forward, float w, float s, float xs, TStreetArrows& out);
}  // namespace StreetArrows
