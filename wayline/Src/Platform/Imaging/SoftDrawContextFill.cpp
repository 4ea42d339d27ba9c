// The polygon fill of the software contexts: an active-edge scan converter
// with even-odd and winding rules, a top-left pixel rule, per-vertex depths
// interpolated with 1/z linear and perspective texture coordinates.
#include <algorithm>
#include <cstdint>

#include "Platform/Imaging/PipelineOperations.h"
#include "Platform/Imaging/SoftDrawContext.h"
#include "Platform/Imaging/VertexList.h"
#include "Platform/System.h"

// A null texture is accepted and gives zero sizes and an empty rectangle; Prepare then returns
// false. The alpha is cut to its low byte, so 256 would become 0. m_pBits stays null until Prepare
// has run, so no texel may be read before that.
void tq7PSoftDrawContext::PTextureBrush::Init(tq7POffscreen* texture, int32 alpha, int32 intensity,
                                              int32 colorKeyed, int32 smooth) {
  m_pTexture = texture;
  m_nBytesPerPixel = texture ? texture->GetColorDepth() / 8 : 0;
  m_nPitch = texture ? texture->GetLineSize() : 0;
  m_TexRect = texture ? recti(0, 0, texture->GetWidth(), texture->GetHeight()) : recti(0, 0, 0, 0);
  m_nAlpha = uint8(alpha);
  m_nIntensity = uint16(intensity);
  m_bColorKeyed = colorKeyed ? 1 : 0;
  m_bSmooth = smooth ? 1 : 0;
  m_pBits = nullptr;
}

// Locks a system texture when needed and leaves it locked, because m_pBits is read all through the
// fill; FillWithBrush unlocks it afterwards. The bits are fetched after the lock, and a texture of
// zero width or height is refused, as the brushes divide by both.
bool tq7PSoftDrawContext::PTextureBrush::Prepare(const vec2i*, int32) {
  m_pBits = nullptr;
  if (!m_pTexture) return false;
  if (m_pTexture->IsSysOffscreen() && !m_pTexture->IsLocked()) m_pTexture->Lock();
  TQ7_ASSERT_TEXT(!m_pTexture->IsSysOffscreen() || m_pTexture->IsLocked(),
                  "!IsSysOffscreen() || IsLocked()");
  m_pBits = m_pTexture->GetBits();
  return m_pBits != nullptr && m_pTexture->GetWidth() > 0 && m_pTexture->GetHeight() > 0;
}

void tq7PSoftDrawContext::CheckLocked() const {
  TQ7_ASSERT_TEXT(!IsSysOffscreen() || IsLocked(), "!IsSysOffscreen() || IsLocked()");
}

// Prepares a row for SpanDepthPass, which computes num / (base + (x - xL) * slope), so that 1/z is
// linear along the row. With zL = 100, zR = 200 and x from 0 to 10, num is 200000, base 2000 and
// slope -100: x = 0 gives 100, x = 10 gives 200, and the middle gives 200000 / 1500 = 133, not
// 150.
void tq7PSoftDrawContext::SetSpanDepth(int32 y, int32 zL, int32 zR, int32 xL, int32 xR) {
  m_zRow = m_zBuffer + int64(y) * m_zPitch;
  const int64 w = int64(xR) - xL;
  m_spanDepth.num = int64(zL) * zR * w;
  m_spanDepth.base = int64(zR) * w;
  m_spanDepth.slope = zL - zR;
  m_spanDepth.x0 = xL;
  m_spanDepth.zR = zR;
}

// Turns a depth into the 16-bit value kept in the depth buffer. Depths outside the range from
// m_depthNear up to but not including m_depthFar get the default. A larger shift makes steps
// coarser: a distance of 5 from the near end gives 5 with a shift of 16 and 2 with 17.
uint16 tq7PSoftDrawContext::Quantise(int64 depth) const {
  if (depth < m_depthNear || depth >= m_depthFar) return m_depthDefault;
  int32 v = int32(uint32(depth - m_depthNear) << 16);
  const int32 shift = m_depthShift < 0 ? 0 : m_depthShift;
  // Shifting a 32-bit value by 32 or more is undefined in C++, so that case is replaced by the
  // sign alone.
  v = shift >= 32 ? (v >> 31) : (v >> shift);
  return uint16(v);
}

// Tests and, unless the buffer is read-only, stores in one step. The comparison is strict, so a
// pixel at equal depth loses to the one already there, and a second call for the same pixel would
// fail against its own value: call it once per pixel. Without a depth row everything passes.
bool tq7PSoftDrawContext::SpanDepthPass(int32 x) {
  if (!m_zRow) return true;
  const int64 den = m_spanDepth.base + int64(x - m_spanDepth.x0) * m_spanDepth.slope;
  // The divisor is 0 for a span of one pixel, where both ends share the same x; the right depth is
  // used then.
  const int64 depth = den != 0 ? int64(uint32(m_spanDepth.num / den)) : m_spanDepth.zR;
  const uint16 q = Quantise(depth);
  if (!(q < m_zRow[x])) return false;
  if (!m_depthReadOnly) m_zRow[x] = q;
  return true;
}

bool tq7PSoftDrawContext::LineDepthPass(int32 x, int32 y, int64 depth) {
  // m_zPitch counts 16-bit entries, not bytes, as it is added to the index.
  uint16& slot = m_zBuffer[x + int64(m_zPitch) * y];
  const uint16 q = LineBias(Quantise(depth));
  if (!(q < slot)) return false;
  slot = q;
  return true;
}

int32 tq7PSoftDrawContext::LineDepthOffset() const {
  return m_renderFlags && m_renderFlags->IsEnabled(16) ? m_depthLineOffset : 0;
}

namespace {
// x in 22.10, saturated for far-off edges (only a sub-pixel hint there).
int32 Fixed(int64 x, int64 fraction = 0) {
  const int64 v = x * 1024 + fraction;
  return int32(std::clamp<int64>(v, INT32_MIN, INT32_MAX));
}

// Order of the active edges: by x, then by the exact position within the
// pixel (x + err / dy), then by slope.
bool EdgeBefore(const TActiveEdge& a, const TActiveEdge& b) {
  if (a.x != b.x) return a.x < b.x;
  // Compares err / dy of both edges by cross-multiplying, which avoids a division and its
  // rounding. This needs dy > 0, which holds because horizontal edges never become active. Errors
  // of 1 with dy 4 and 1 with dy 3 compare as 3 < 4, so the first edge comes first.
  const int64 fa = int64(a.err) * b.dy, fb = int64(b.err) * a.dy;
  if (fa != fb) return fa < fb;
  return a.slope < b.slope;
}
}  // namespace

// Clips the bounds, collects the sloping edges sorted by top row, and then walks down the rows
// with a list of active edges, filling between them. Edges run only between neighbouring points,
// so each part must repeat its first point at the end to be closed. Bad arguments, an empty clip
// or a failed allocation end the fill without a report, the last possibly after some rows are
// drawn.
void tq7PSoftDrawContext::FillPolygon(const vec2i* pts, const int32* counts, int32 parts,
                                      PlainSpanKind plain, EdgeSpanKind edgeKind, uint32 color,
                                      const int32* depths, const vec2i* tex, bool vertexForm) {
  if (!pts || !counts || parts <= 0) return;
  int32 total = 0;
  for (int32 p = 0; p < parts; ++p) total += counts[p] > 0 ? counts[p] : 0;
  if (total < 2) return;
  recti bounds(pts[0].x, pts[0].y, pts[0].x, pts[0].y);
  for (int32 i = 1; i < total; ++i) {
    bounds.left = std::min(bounds.left, pts[i].x);
    bounds.right = std::max(bounds.right, pts[i].x);
    bounds.top = std::min(bounds.top, pts[i].y);
    bounds.bottom = std::max(bounds.bottom, pts[i].y);
  }
  const recti box(std::max(bounds.left, m_clipIncl.left), std::max(bounds.top, m_clipIncl.top),
                  std::min(bounds.right, m_clipIncl.right),
                  std::min(bounds.bottom, m_clipIncl.bottom));
  // The box includes its right and bottom, so equal sides still leave one column or row to draw.
  if (box.left > box.right || box.top > box.bottom) return;

  PTextureBrush* brush = plain == kPlainTexture ? Top().textureBrush : nullptr;
  if (plain == kPlainTexture && !brush) return;
  const bool persp = m_perspectiveOn && tex;
  // Vertex lists keep depths only with the depth test on, interpolate them
  // linearly and weigh texture coordinates by the depth range.
  const int32* zs = depths;
  // zs keeps pointing to the depths, so the texture weighting below still works after depths is
  // dropped.
  if (vertexForm && !m_depthOn) depths = nullptr;
  const bool spanDepth = DepthActive() && depths;
  // Falls linearly as z goes from 0 to 65535: with a depth range of 1024 to 2048 the weight goes
  // from 131070 down to 65535.
  auto weight = [&](int64 z) {
    return (m_depthRange[1] * 65535 - (m_depthRange[1] - m_depthRange[0]) * z) / 1024;
  };

  auto plainRun = [&](int32 xl, int32 xr, int32 y) {
    xl = std::max(xl, box.left);
    xr = std::min(xr, box.right);
    if (xl > xr) return;
    if (plain == kPlainTexture) FillHSpanTextured(xl, y, xr - xl + 1, brush);
    else if (plain == kPlainMasked) FillHSpanMasked(xl, y, xr - xl + 1, color);
    else FillHSpan(xl, y, xr - xl + 1, color);
  };

  // Edge table; horizontal edges are drawn at once in render mode 0.
  m_edgeTable.clear();
  m_activeEdges.clear();
  // Room for one edge per point is more than the edges can need, so the push_back calls below are
  // not checked.
  if (m_edgeTable.capacity() < uint32(total) && !m_edgeTable.reserve(uint32(total))) return;
  int32 first = 0;
  for (int32 p = 0; p < parts; ++p) {
    const int32 n = counts[p] > 0 ? counts[p] : 0;
    for (int32 i = first; i + 1 < first + n; ++i) {
      const vec2i& a = pts[i];
      const vec2i& b = pts[i + 1];
      if (a.y != b.y) {
        // Edges wholly above or below the box are left out, as they can't touch a drawn row.
        if (std::min(a.y, b.y) <= box.bottom && std::max(a.y, b.y) >= box.top) {
          m_edgeTable.push_back(TEdgeEntry{std::min(a.y, b.y), i});
        }
      } else if (m_renderMode == 0 && box.top <= a.y && a.y < box.bottom) {
        // Orders the two points by x, so that depths and texture coordinates go with the proper
        // end of the run.
        const int32 l = a.x <= b.x ? i : i + 1, r = l == i ? i + 1 : i;
        if (spanDepth) SetSpanDepth(a.y, depths[l], depths[r], pts[l].x, pts[r].x);
        if (persp) {
          SetTextureSpan(pts[l].x, pts[r].x, zs ? zs[l] : 1, zs ? zs[r] : 1,
                         tex[l].x, tex[l].y, tex[r].x, tex[r].y);
        }
        plainRun(pts[l].x, pts[r].x, a.y);
      }
    }
    first += n;
  }
  TEdgeEntry* table = m_edgeTable.data();
  const uint32 tableSize = m_edgeTable.size();
  // Equal top rows are ordered by point index, because std::sort does not keep the order of equal
  // elements and the result would otherwise not be fixed.
  std::sort(table, table + tableSize, [](const TEdgeEntry& a, const TEdgeEntry& b) {
    return a.yTop < b.yTop || (a.yTop == b.yTop && a.nIdx < b.nIdx);
  });

  // Sets up an edge for its whole length; x and the steps are then
  // measured from (x, y) at row y.
  auto activate = [&](const TEdgeEntry& entry, int32 y, bool interpolate) -> bool {
    // The points are put in top-to-bottom order here; down remembers the direction in which the
    // outline ran, which the winding rule needs.
    const int32 i = entry.nIdx;
    const bool down = pts[i].y < pts[i + 1].y;
    const int32 ti = down ? i : i + 1, bi = down ? i + 1 : i;
    const vec2i& t = pts[ti];
    const vec2i& b = pts[bi];
    TActiveEdge e = {};
    e.down = down ? 1 : 0;
    e.yEnd = b.y;
    e.x = t.x;
    if (interpolate && y != t.y) {
      // Finds x where the edge crosses the first visible row. From (0, -4) to (8, 4) at y = 0 this
      // is (4 * 0 + 4 * 8) / 8 = 4.
      e.x = int32((float(b.y - y) * float(t.x) - float(t.y - y) * float(b.x)) / float(b.y - t.y));
    }
    e.dx = b.x - e.x;
    e.dy = b.y - y;
    e.err = 0;
    e.xFixed = Fixed(e.x);
    e.slope = int32(int64(e.dx) * 1024 / e.dy);
    // Depths and texture coordinates are interpolated over the full edge, unlike dx and dy, which
    // cover only the part from row y down. rows is how many rows were clipped away at the top.
    const int32 dyFull = b.y - t.y;
    const int32 rows = y - t.y;
    if (depths && vertexForm) {
      // Integer line stepping for the depth: zStep is added on each row and zErr decides when one
      // more is due. From 10 with dz = 7 over 4 rows, zStep is 1, zErr starts at -4, grows by 6
      // and drops by 8, giving 12, 13, 15 and 17.
      const int32 zt = depths[ti], dz = depths[bi] - zt;
      e.currentZ = zt;
      e.zStep = dz / dyFull;
      e.zSign = dz >= 1 ? 1 : -1;
      e.zErr = -dyFull;
      e.zErrInc = 2 * (std::abs(dz) - std::abs(e.zStep) * dyFull);
      e.zErrDec = 2 * dyFull;
      if (rows) e.currentZ = zt + int32(int64(dz) * rows / dyFull);
    } else if (depths) {
      TQ7_ASSERT_TEXT(depths[i] > 0, "pDepths[ eit->nIdx ] > 0");
      TQ7_ASSERT_TEXT(depths[i + 1] > 0, "pDepths[ eit->nIdx + 1 ] > 0");
      // Both depths must be positive. With c1, c2 and zNum the depth at a row is zNum / (c1 + rows
      // left * c2). From 100 to 200 over 10 rows that is 200000 / (1000 + 5 * 100) = 133 halfway,
      // and exactly 100 and 200 at the ends.
      const int32 zt = depths[ti], zb = depths[bi];
      e.c1 = int64(zt) * dyFull;
      e.zNum = e.c1 * zb;
      e.c2 = int64(zb) - zt;
      e.currentZ = zt;
      if (rows) {
        const int64 den = e.c1 + int64(e.yEnd - y) * e.c2;
        if (den != 0) e.currentZ = int32(e.zNum / den);
      }
    }
    if (persp) {
      const vec2i& ut = tex[ti];
      const vec2i& ub = tex[bi];
      if (vertexForm && zs) {
        // Coordinates are carried as a numerator and a shared denominator, both linear in y, and
        // divided once per row. At the bottom the quotient is exactly the lower point's
        // coordinate.
        const int64 wt = weight(zs[ti]), wb = weight(zs[bi]);
        e.denom = wt * dyFull;
        e.denomStep = wb - wt;
        e.uNum = int64(ut.x) * e.denom;
        e.vNum = int64(ut.y) * e.denom;
        e.uStep = int64(ub.x) * wb - int64(ut.x) * wt;
        e.vStep = int64(ub.y) * wb - int64(ut.y) * wt;
        if (!depths) e.currentZ = 1;
      } else if (depths) {
        // Each end is weighted by the other end's depth, which is in proportion to 1/z. With
        // depths 100 and 200 over 10 rows and u from 0 to 30, row 5 gives 15000 / 1500 = 10, not
        // 15.
        const int64 zt = depths[ti], zb = depths[bi];
        e.denom = zb * dyFull;
        e.denomStep = zt - zb;
        e.uNum = int64(ut.x) * e.denom;
        e.vNum = int64(ut.y) * e.denom;
        e.uStep = int64(ub.x) * zt - int64(ut.x) * zb;
        e.vStep = int64(ub.y) * zt - int64(ut.y) * zb;
      } else {
        e.denom = dyFull;
        e.denomStep = 0;
        e.uNum = int64(ut.x) * dyFull;
        e.vNum = int64(ut.y) * dyFull;
        e.uStep = int64(ub.x) - ut.x;
        e.vStep = int64(ub.y) - ut.y;
        e.currentZ = 1;
      }
      // Skips the rows above the clip in one step, so the row loop can go on adding single steps.
      e.denom += e.denomStep * rows;
      e.uNum += e.uStep * rows;
      e.vNum += e.vStep * rows;
    }
    return m_activeEdges.push_back(e);
  };
  auto sortActive = [&]() {
    TActiveEdge* a = m_activeEdges.data();
    const uint32 n = m_activeEdges.size();
    // An insertion sort, which costs little here because the list stays nearly ordered from row to
    // row.
    for (uint32 i = 1; i < n; ++i) {
      TActiveEdge v = a[i];
      uint32 j = i;
      for (; j > 0 && EdgeBefore(v, a[j - 1]); --j) a[j] = a[j - 1];
      a[j] = v;
    }
  };

  const int32 y0 = box.top;
  m_edgeCursor = 0;
  // When the polygon's top is not clipped, the first edges start exactly on y0. Otherwise edges
  // that began higher up are entered partway, and those that end at or above y0 are dropped.
  if (bounds.top >= m_clipIncl.top) {
    while (m_edgeCursor < tableSize && table[m_edgeCursor].yTop == y0) {
      if (!activate(table[m_edgeCursor++], y0, false)) return;
    }
  } else {
    for (; m_edgeCursor < tableSize && table[m_edgeCursor].yTop <= y0; ++m_edgeCursor) {
      const TEdgeEntry& entry = table[m_edgeCursor];
      const int32 yEnd = std::max(pts[entry.nIdx].y, pts[entry.nIdx + 1].y);
      if (y0 < yEnd && !activate(entry, y0, true)) return;
    }
  }
  sortActive();

  auto edgeSpan = [&](const TActiveEdge& L, const TActiveEdge& R, int32 y) {
    switch (edgeKind) {
      case kEdgeAA: FillEdgeSpanAA(L, R, y, box, color); return;
      case kEdgeAA2: FillEdgeSpanAA2(L, R, y, box, color); return;
      case kEdgeAAMasked: FillEdgeSpanAAMasked(L, R, y, box, color); return;
      case kEdgeTexture: {
        // Textured spans take in the pixels of both edges, unlike the plain spans below.
        const int32 xl = std::max(L.x, box.left), xr = std::min(R.x, box.right);
        if (xl > xr) return;
        if (spanDepth) SetSpanDepth(y, L.currentZ, R.currentZ, L.x, R.x);
        if (persp) {
          TQ7_ASSERT_TEXT(L.denom != 0, "Edge1.denom");
          TQ7_ASSERT_TEXT(R.denom != 0, "Edge2.denom");
          if (L.denom == 0 || R.denom == 0) return;
          SetTextureSpan(L.x, R.x, L.currentZ, R.currentZ, int32(L.uNum / L.denom),
                         int32(L.vNum / L.denom), int32(R.uNum / R.denom), int32(R.vNum / R.denom));
        }
        FillHSpanTextured(xl, y, xr - xl + 1, brush);
        return;
      }
      case kEdgePlain: break;
    }
    // Centres on the left edge are drawn, those on the right edge are not.
    const int32 firstX = L.err >= 1 ? L.x + 1 : L.x;
    // With the left edge at x = 2 and err 1 the first pixel is 3; with the right edge at x = 7 the
    // last is 7 if err is nonzero and 6 if it is 0. Two shapes that share an edge therefore
    // neither overlap nor leave a gap along it.
    const int32 lastX = R.err != 0 ? R.x : R.x - 1;
    const int32 xl = std::max(firstX, box.left), xr = std::min(lastX, box.right);
    if (xl > xr) return;
    if (spanDepth) {
      TQ7_ASSERT_TEXT(firstX <= lastX, "firstX <= lastX");
      SetSpanDepth(y, L.currentZ, R.currentZ, firstX, lastX);
    }
    if (plain == kPlainMasked) FillHSpanMasked(xl, y, xr - xl + 1, color);
    else FillHSpan(xl, y, xr - xl + 1, color);
  };

  const bool evenOdd = Top().polyFillMode == 0;
  for (int32 y = y0; y <= box.bottom; ++y) {
    // Read again for each row, because activate may have added edges and moved the array.
    TActiveEdge* a = m_activeEdges.data();
    const uint32 n = m_activeEdges.size();
    if (evenOdd) {
      for (uint32 k = 0; k + 1 < n; k += 2) edgeSpan(a[k], a[k + 1], y);
    } else if (n > 0) {
      // Counts the first edge's direction as +1 and the opposite as -1. For directions down, down,
      // up, up the count runs 1, 2, 1, so all three gaps are filled, where the even-odd rule would
      // leave the middle one empty.
      int32 winding = 1;
      for (uint32 k = 0; k + 1 < n; ++k) {
        if (winding != 0) edgeSpan(a[k], a[k + 1], y);
        winding += a[k + 1].down == a[0].down ? 1 : -1;
      }
    }
    if (y == box.bottom) break;

    // Advance to row y + 1.
    const int32 ny = y + 1;
    uint32 kept = 0;
    for (uint32 k = 0; k < n; ++k) {
      // An edge covers its top row but not its bottom row, so where one edge ends and the next
      // begins the outline is counted once.
      if (a[k].yEnd <= ny) continue;
      a[kept++] = a[k];
    }
    while (m_activeEdges.size() > kept) m_activeEdges.pop_back();
    bool resort = false;
    for (uint32 k = 0; k < kept; ++k) {
      TActiveEdge& e = a[k];
      // Exact stepping: the same as moving one pixel while the error is
      // beyond the edge, done with one division.
      e.err += e.dx;
      if (e.dx > 0 && e.err > e.dy) {
        // With dx = 7 and dy = 2, err 7 gives 3 steps and leaves 1, which is 3.5 pixels. An err
        // equal to dy is left as it is: x = 4 with a full err means 5 exactly, and edgeSpan picks
        // the same pixels as for x = 5 with err 0.
        const int32 steps = int32((int64(e.err) - 1) / e.dy);
        e.err -= steps * e.dy;
        e.x += steps;
      } else if (e.dx < 0 && e.err < 0) {
        // Rounds the steps up so that err ends at 0 or above: with dx = -7 and dy = 2, four steps
        // leave 1, which is -4 + 0.5.
        const int32 steps = int32((-int64(e.err) + e.dy - 1) / e.dy);
        e.err += steps * e.dy;
        e.x -= steps;
      }
      // The slope is truncated, so the sum drifts; the clamp keeps it inside the pixel that the
      // exact stepping found.
      e.xFixed = int32(std::clamp<int64>(int64(e.xFixed) + e.slope, Fixed(e.x), Fixed(e.x, 1023)));
      if (depths && vertexForm) {
        e.zErr += e.zErrInc;
        e.currentZ += e.zStep;
        if (e.zErr >= 1) {
          e.currentZ += e.zSign;
          e.zErr -= e.zErrDec;
        }
      } else if (depths) {
        // Computed afresh from the end depths, so no rounding error builds up over the rows. A
        // zero divisor keeps the previous depth.
        const int64 den = e.c1 + int64(e.yEnd - ny) * e.c2;
        if (den != 0) e.currentZ = int32(e.zNum / den);
      }
      if (persp) {
        e.denom += e.denomStep;
        e.uNum += e.uStep;
        e.vNum += e.vStep;
        if (!depths) e.currentZ = 1;
      }
      // Edges that crossed within one pixel count as out of order too.
      if (k > 0 && EdgeBefore(e, a[k - 1])) resort = true;
    }
    while (m_edgeCursor < tableSize && table[m_edgeCursor].yTop <= ny) {
      const TEdgeEntry& entry = table[m_edgeCursor++];
      if (entry.yTop == ny) {
        if (!activate(entry, ny, false)) return;
        resort = true;
      }
    }
    if (resort) sortActive();
    // An empty list alone does not end the fill, since a lower part may still be waiting in the
    // table.
    if (m_activeEdges.empty() && m_edgeCursor >= tableSize) break;
  }
}

// Chooses the span kinds from brush, mask, pen and render mode, and then runs FillPolygon.
// polygonForm allows the masked and render mode 2 edges; vertexForm selects the depth handling of
// vertex lists.
void tq7PSoftDrawContext::FillWithBrush(const vec2i* points, const int32* counts, int32 parts,
                                        const int32* depths, const vec2i* texCoords,
                                        bool polygonForm, bool vertexForm) {
  const int32 style = EffectiveBrushStyle();
  if (style == bsNull) return;
  ScopedLock lock(*this);
  if (style == bsTexture) {
    PTextureBrush* brush = Top().textureBrush;
    tq7POffscreen* texture = brush->GetTexture();
    int32 total = 0;
    for (int32 p = 0; p < parts; ++p) total += counts[p];
    // A texture without pixels has nothing to fill with.
    if (brush->Prepare(points, total)) {
      FillPolygon(points, counts, parts, kPlainTexture, kEdgeTexture, 0, depths, texCoords,
                  vertexForm);
    }
    // Done whether or not Prepare succeeded, because Prepare may have locked the texture before it
    // returned false.
    if (texture && texture->IsSysOffscreen()) texture->Unlock();
    return;
  }
  uint32 c = Top().brushColor;
  // Converts a copy, so the brush colour in the state stays in its own order and is not swapped
  // again by the next fill.
  ConvertColor(c);
  const PlainSpanKind plain = m_pMask ? kPlainMasked : kPlainColor;
  EdgeSpanKind edge = kEdgePlain;
  if (m_renderMode == 1 && Top().penStyle == psNull) {
    edge = polygonForm && m_pMask ? kEdgeAAMasked : kEdgeAA;
  }
  if (polygonForm && m_renderMode == 2) edge = kEdgeAA2;
  FillPolygon(points, counts, parts, plain, edge, c, depths, texCoords, vertexForm);
}

// The count includes the repeated closing point, so a triangle has 4. The outline is drawn after
// the fill and lies on top of it. The result is 1 even when nothing was drawn.
int32 tq7PSoftDrawContext::Polygon(const vec2i* points, int32 count) {
  if (!points || count < 2) return 1;
  TQ7_ASSERT_TEXT(points[0] == points[count - 1], "pVecs[0] == pVecs[nVecs - 1]");
  if (!Drawable()) return 1;
  ScopedLock lock(*this);
  if (m_pMask) m_pMask->Lock();
  FillWithBrush(points, &count, 1, nullptr, nullptr, true, false);
  if (m_pMask) m_pMask->Unlock();
  if (Top().penStyle != psNull) DrawOutline(points, count, nullptr);
  return 1;
}

int32 tq7PSoftDrawContext::PolyPolygon(const vec2i* points, const int32* counts, int32 polygonCount) {
  if (!points || !counts || polygonCount <= 0) return 1;
  if (!Drawable()) return 1;
  ScopedLock lock(*this);
  // All parts go through one fill, so a ring inside another is judged together with it by the fill
  // rule and can leave a hole.
  FillWithBrush(points, counts, polygonCount, nullptr, nullptr, false, false);
  if (Top().penStyle != psNull) PolyPolyline(points, counts, polygonCount);
  return 1;
}

int32 tq7PSoftDrawContext::PolygonZ(const vec2i* points, int32 count, const int32* depths,
                                    const vec2i* textureCoords) {
  if (!points || count < 2) return 1;
  TQ7_ASSERT_TEXT(points[0] == points[count - 1], "pVecs[0] == pVecs[nVecs - 1]");
  if (!Drawable()) return 1;
  // Draws no outline, whatever the pen.
  FillWithBrush(points, &count, 1, depths, textureCoords, false, false);
  return 1;
}

// Fills a diamond around p, closed by its fifth point; a radius below 3 draws nothing. It goes
// straight to FillPolygon, so the caller has to hold the lock and pass a colour that is already
// converted.
void tq7PSoftDrawContext::FillEndPatch(const vec2i& p, int32 r, uint32 color) {
  if (r < 3) return;
  const vec2i diamond[5] = {vec2i(p.x - r, p.y), vec2i(p.x, p.y - r), vec2i(p.x + r, p.y),
                            vec2i(p.x, p.y + r), vec2i(p.x - r, p.y)};
  const int32 count = 5;
  FillPolygon(diamond, &count, 1, m_pMask ? kPlainMasked : kPlainColor,
              m_renderMode == 1 ? kEdgeAA : kEdgePlain, color, nullptr, nullptr, false);
}

// Splits the vertices into the three parallel arrays that FillPolygon takes. The arrays belong to
// the context and each call overwrites them, so pointers into them last only until the next load.
bool tq7PSoftDrawContext::LoadVertices(const tq7PVertexList& list) {
  const uint32 n = list.GetCount() > 0 ? uint32(list.GetCount()) : 0;
  if (!m_vertexPoints.resize(n) || !m_vertexDepths.resize(n) || !m_vertexTex.resize(n)) return false;
  const TVertex* v = list.GetVertices();
  for (uint32 i = 0; i < n; ++i) {
    m_vertexPoints[i] = vec2i(v[i].x, v[i].y);
    m_vertexDepths[i] = v[i].z;
    m_vertexTex[i] = vec2i(v[i].u, v[i].v);
  }
  return true;
}

int32 tq7PSoftDrawContext::FillVertexParts(const tq7PVertexList& list, const int32* counts,
                                           int32 parts) {
  if (list.GetCount() < 2 || !Drawable() || !LoadVertices(list)) return 1;
  FillWithBrush(m_vertexPoints.data(), counts, parts, m_vertexDepths.data(), m_vertexTex.data(),
                false, true);
  return 1;
}

int32 tq7PSoftDrawContext::FillPolygonV(const tq7PVertexList& list) {
  const int32 count = list.GetCount();
  return FillVertexParts(list, &count, 1);
}

int32 tq7PSoftDrawContext::FillPolyPolygonV(const tq7PMultiVertexList& list) {
  return FillVertexParts(list, list.GetPartLengths(), list.GetPartCount());
}

int32 tq7PSoftDrawContext::PolylineV(const tq7PVertexList& list) {
  if (Top().penStyle == psNull || list.GetCount() < 2 || !Drawable() || !LoadVertices(list)) {
    return 1;
  }
  ScopedLock lock(*this);
  // A list with parts is found by its run-time type; any other list counts as one part of its full
  // length.
  const tq7PMultiVertexList* multi = dynamic_cast<const tq7PMultiVertexList*>(&list);
  const int32 whole = list.GetCount();
  const int32* counts = multi ? multi->GetPartLengths() : &whole;
  const int32 parts = multi ? multi->GetPartCount() : 1;
  int32 first = 0;
  for (int32 p = 0; p < parts; ++p) {
    const int32 n = counts[p] > 0 ? counts[p] : 0;
    // Stops before a part would read past the loaded vertices: lengths 4 and 4 with only 6
    // vertices draw the first part alone.
    if (first + n > whole) break;
    DrawOutline(m_vertexPoints.data() + first, n, m_vertexDepths.data() + first, true);
    first += n;
  }
  return 1;
}

int32 tq7PSoftDrawContext::PolygonV(const tq7PVertexList& list) {
  // The fill comes first so that the outline stays visible; each of the two calls loads the
  // vertices for itself.
  FillPolygonV(list);
  return PolylineV(list);
}
