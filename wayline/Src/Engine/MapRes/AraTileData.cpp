/*
 * Decodes the area records of one map tile into polygon and border objects, marks which of them a
 * view shows, and prepares what drawing them needs. Load reads the byte stream into one list per
 * type; types below 10 become polygons, the others borders. The tile's Culling then visits each
 * area of the visible layers, sets its flags, and derives triangles or dashes when they are
 * lacking or out of date. Objects, lists and points lie in arena memory, so destructors are called
 * by hand and nothing is freed singly.
 */
#include "Engine/MapRes/AraTileData.h"

#include <cmath>
#include <new>

#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/Tessellation.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/LinkRecord.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/BlockAlloc.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {
// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor(v + 0.5)
// alone would give -2.
int32 RoundHalfAway(double v) { return int32(v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5)); }
// Takes 64 bits so that a sum beyond the 32-bit range is limited before it is narrowed.
int32 Clamp(int64 v, int32 lo, int32 hi) { return int32(v < lo ? lo : (v > hi ? hi : v)); }
}  // namespace

// ---- One area ------------------------------------------------------------------------------

void CSMPAraData::ApplyVerdict(bool visible) {
  if (visible) {
    if (!(m_flags & kAF_HiddenWhileLabelled)) m_flags |= kAF_Visible;
    return;
  }
  // An area that loses visibility while its label is on screen is latched as hidden. A later
  // visible verdict does not show it again while that flag stands, and this method never clears
  // it.
  if ((m_flags & kAF_Visible) && (m_flags & kAF_LabelOnScreen)) m_flags |= kAF_HiddenWhileLabelled;
  m_flags &= uint16(~kAF_Visible);
}

bool CSMPAraData::Culling(CMapScene*, uint32, uint32 status, const TAreaView& view) {
  // Status 3 hides the area outright. Status 1 and 2 need the test of the area's own rectangle,
  // which fails without a controller; other values count as visible untested.
  bool visible = status != 3;
  // In a tilted view an area is dropped only when its whole rectangle lies
  // beyond the far horizon line: the corner nearest the viewer decides, not
  // a fixed one, so a wood seen from the north is not lost while it still
  // reaches in front of the line.
  if (status == 1 || status == 2)
    visible = view.controller && view.controller->IsRectVisible(m_bounds, 0) &&
              !(!view.controller->IsFlatView() && view.controller->IsRectBeyondHorizon(0, m_bounds, 6, false));
  ApplyVerdict(visible);
  return true;
}

// Reads the name on first use and keeps the copy in the arena, so the pointer handed out lives no
// longer than that arena's memory. Without a database the result is an empty string and still
// true; false means no name id or no memory.
bool CSMPAraData::GetName(CMapDB* db, tq7PBlockAlloc* arena, wchar*& name) {
  if (m_nameId == 0xFFFFFFFFu) {
    TQ7_ASSERT_TEXT(false, "uint32( ~0) != m_uiNameID");
    TQ7_LOG(TQ7_LOG_ERROR, "Invalid name ID!");
    return false;
  }
  if (!m_pName || !m_pName[0]) {
    wchar text[512];
    uint32 n = db ? db->ReadStringCopy(m_nameId, m_tileId, false, text, 512) : 0;
    wchar* copy = arena ? static_cast<wchar*>(arena->Alloc((n + 1) * uint32(sizeof(wchar)))) : nullptr;
    if (!copy) return false;
    for (uint32 i = 0; i < n; ++i) copy[i] = text[i];
    copy[n] = 0;
    m_pName = copy;
  }
  name = m_pName;
  return true;
}

// Triangles are made even when the verdict was hidden, and those already present, from the tile or
// an earlier call, are kept.
bool CTESAraData::Culling(CMapScene* scene, uint32, uint32 status, const TAreaView& view) {
  CSMPAraData::Culling(scene, 0, status, view);
  if (!m_triangles.empty()) return true;
  if (!(m_flags & kAF_Fan)) {
    // A polygon that failed once is marked, so that it is neither tried nor logged again on each
    // later call.
    if (view.tessellator && !m_untriangulable &&
        !Triangulate(*view.tessellator, m_pPoints, int32(m_numPoints), m_triangles)) {
      m_untriangulable = true;
      TQ7_LOG(TQ7_LOG_ERROR, "Tesselation error");
    }
  } else if (m_numPoints >= 4) {
    // The last point repeats the first, so n points give n - 3 triangles around point 0. The five
    // points of a rectangle give (0,1,2) and (0,2,3). The check for four points keeps the unsigned
    // subtraction from wrapping.
    m_triangles.reserve(3u * (m_numPoints - 3u));
    for (uint32 i = 0; i + 4 <= m_numPoints; ++i) {
      m_triangles.push_back(0);
      m_triangles.push_back(uint16(i + 1));
      m_triangles.push_back(uint16(i + 2));
    }
  }
  return true;
}

bool CTESAraData::Triangulate(CTessellator& t, const vec2i* points, int32 count, tq7std::vector<uint16>& out) {
  out.clear();
  int32 n = count;
  // Dropping the closing point leaves the other positions alone, so the resulting indices still
  // fit the caller's array.
  if (points && n > 1 && points[n - 1] == points[0]) --n;
  if (!points || n < 3 || n > CTessellator::kMaxPolygonPoints) return false;
  // the tessellator cuts ears of a ring of positive area only: a ring of
  // the other winding is handed over backwards
  int64 twice = 0;
  // Sums cross products relative to the first point, giving twice the signed area: (0,0), (4,0),
  // (4,3) yields 12. The sign tells the winding, and zero means there is no surface to fill.
  for (int32 i = 0; i < n; ++i) {
    const int64 px = int64(points[i].x) - points[0].x, py = int64(points[i].y) - points[0].y;
    const int64 qx = int64(points[(i + 1) % n].x) - points[0].x, qy = int64(points[(i + 1) % n].y) - points[0].y;
    twice += px * qy - py * qx;
  }
  if (twice == 0) return false;
  // the ring near the origin, in the winding the tessellator takes: its
  // area tests sum products of coordinates in single precision, which map
  // units far from the origin would drown
  tq7std::vector<vec2i> ring;
  if (!ring.reserve(uint32(n))) return false;
  const vec2i origin = points[0];
  for (int32 i = 0; i < n; ++i) ring.push_back(points[twice < 0 ? n - 1 - i : i] - origin);
  tq7std::vector<uint16> indices;
  if (!indices.resize(uint32(3 * n + 3), 0)) return false;
  t.SetDisabled(0);
  uint16 produced = 0;
  int32 points32 = n;
  // A changed point count is refused because the indices would no longer match the caller's
  // points. The output is filled only after these checks, so it stays empty on failure.
  if (!t.Init(uint32(n), uint32(2 * n)) || !t.Triangulate(&points32, ring.data(), indices.data(), &produced) ||
      points32 != n || produced == 0 || produced > indices.size())
    return false;
  if (!out.reserve(produced)) return false;
  // Undoes the reversal of the ring: with n = 5, ring index 0 is the caller's point 4.
  for (uint32 i = 0; i < produced; ++i) out.push_back(twice < 0 ? uint16(n - 1 - indices[i]) : indices[i]);
  return true;
}

bool CBORAraData::Culling(CMapScene* scene, uint32 type, uint32 status, const TAreaView& view) {
  CSMPAraData::Culling(scene, 0, status, view);
  // Dashes are made for type 11 and for type 13 at border level 0; other borders keep just the
  // verdict.
  if (type != 11 && !(type == 13 && m_borderLevel == 0)) return true;
  // The dash follows the zoom in whole map units, at least 10: a unit of 8 at 2.5 map units per
  // pixel gives 20. Type 11 has a fixed 30, so zooming does not recompute it.
  int32 dash = RoundHalfAway(double(int32(view.dashUnit)) * view.mapUnitsPerPixel);
  if (dash < 10) dash = 10;
  if (type == 11) dash = 30;
  // The points are rebuilt only when the length has moved by a whole unit. The new length is
  // stored even if no dashes came out, so a line that cannot be dashed is not retried at the same
  // length.
  if (int32(std::fabs(m_dashLength - float(dash))) >= 1) {
    ComputeStippleLineSegments(m_pPoints, int32(m_numPoints), float(dash), m_dashes);
    m_dashLength = float(dash);
  }
  return true;
}

// Works in 1/32 of a map unit and leaves the output in that scale. The points come in pairs, start
// and end of one stroke.
bool CBORAraData::ComputeStippleLineSegments(const vec2i* points, int32 n, float dash, tq7std::vector<vec2i>& out) {
  out.clear();
  if (!points || n < 2 || 32.0f * dash < 3.0f) return false;
  double total = 0;
  for (int32 i = 0; i + 1 < n; ++i) {
    double dx = double(points[i + 1].x) - points[i].x, dy = double(points[i + 1].y) - points[i].y;
    total += std::sqrt(dx * dx + dy * dy);
  }
  total *= 32.0;
  // a line without length has nothing to dash (the step would be 0)
  if (total < 1e-8) return false;
  // The step is stretched so that a whole number of parts fits, that number being 2 or 3k + 2. A
  // line of 100 with dash 10 gives m = 10, then 3 * 3 + 2 = 11 parts of about 291 thirty-seconds.
  int32 m = RoundHalfAway(total / (32.0 * dash));
  int32 parts = m < 2 ? 2 : 3 * RoundHalfAway(double(m - 2) / 3.0) + 2;
  float step = float(total / parts);
  uint32 reserved = uint32(double(total) / step) + 2u * uint32(n) + 4u;
  out.reserve(reserved);
  bool on = false;
  // The line opens with a gap of half a step. Both this rest and the on state carry over from
  // segment to segment, so the pattern runs on around corners.
  float remaining = step / 2;
  uint32 appended = 0;
  auto append = [&](const vec2i& p) {
    ++appended;
    out.push_back(p);
  };
  for (int32 i = 0; i + 1 < n; ++i) {
    vec2i a = points[i] * 32, b = points[i + 1] * 32;
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    float len = float(std::sqrt(dx * dx + dy * dy));
    if (len < 1e-8f) continue;
    // A segment of 4000 steps or more becomes one solid stroke, which bounds the number of points;
    // the pattern state is left as it was.
    if (len / step >= 4000.0f) {
      append(a);
      append(b);
      continue;
    }
    float left = len;
    vec2i current = a;
    while (left >= 3.0f) {
      if (on) append(current);
      float consumed;
      if (remaining < left) {
        // The position is measured from the segment's start, not from the previous point, so
        // rounding errors do not add up. With len 100, left 60 and remaining 20, t is 0.6.
        double t = double(len - (left - remaining)) / len;
        current = vec2i(a.x + RoundHalfAway(t * dx), a.y + RoundHalfAway(t * dy));
        consumed = remaining;
        left -= remaining;
      } else {
        current = b;
        consumed = left;
        left = 0;
      }
      remaining -= consumed;
      if (on) append(current);
      // A rest below 3 thirty-seconds counts as used up, which avoids tiny strokes.
      if (remaining < 3.0f) {
        on = !on;
        remaining = step;
      }
    }
  }
  if (appended > reserved)
    TQ7_LOG(TQ7_LOG_ERROR, "ComputeStippleLineSegments() - Vector overflow (%d,%d)", int32(reserved),
            int32(appended));
  return true;
}

// ---- The tile's areas ------------------------------------------------------------------------

void CAraTileData::Clear() {
  for (uint32 t = 0; t < kAREA_NUM_TYPES; ++t) {
    // The arena does not run destructors, yet the areas own vectors. Each count covers only
    // constructed entries, so this also holds after a load that stopped halfway.
    for (uint32 i = 0; i < m_counts[t]; ++i)
      if (m_pAraPLists[t][i]) m_pAraPLists[t][i]->~CSMPAraData();
    m_counts[t] = 0;
    m_pAraPLists[t] = nullptr;
  }
}

CSMPAraData** CAraTileData::NewAreas(uint32 type, uint32 count) {
  if (type >= kAREA_NUM_TYPES || !count || count > 0xFFFF || !m_pArena) return nullptr;
  CSMPAraData** list = static_cast<CSMPAraData**>(m_pArena->Alloc(count * uint32(sizeof(CSMPAraData*))));
  if (!list) return nullptr;
  // The old areas are destroyed only once the new list is allocated; if that allocation fails they
  // stay in place. A later failure returns null but leaves the areas built so far counted.
  for (uint32 i = 0; i < m_counts[type]; ++i) m_pAraPLists[type][i]->~CSMPAraData();
  m_counts[type] = 0;
  m_pAraPLists[type] = list;
  const bool polygon = type < 10;
  for (uint32 i = 0; i < count; ++i) {
    void* mem = m_pArena->Alloc(polygon ? uint32(sizeof(CTESAraData)) : uint32(sizeof(CBORAraData)));
    if (!mem) return nullptr;
    list[i] = polygon ? static_cast<CSMPAraData*>(new (mem) CTESAraData()) : new (mem) CBORAraData();
    ++m_counts[type];
  }
  return list;
}

// Drops the pointers without freeing the text, which belongs to the arena given to GetName. The
// next GetName reads the string again.
void CAraTileData::ForgetNames() {
  for (uint32 t = 0; t < kAREA_NUM_TYPES; ++t)
    for (uint32 i = 0; i < m_counts[t]; ++i) m_pAraPLists[t][i]->m_pName = nullptr;
}

bool CAraTileData::Fail(uint32 tileId) {
  TQ7_LOG(TQ7_LOG_ERROR, "Error parsing area for tile : %d", int32(tileId));
  return false;
}

// The fields must be read in exactly this order, as each record starts where the last one ended.
// On failure the areas built so far stay counted, for Clear to destroy.
bool CAraTileData::Load(CQTMapMgr* map, CQTreeNode* node, const uint8* data, uint32 size) {
  Clear();
  m_cleared = 0;
  CMapBaseValues* mbv = map->GetMapBaseVal();
  const int32 levels = int32(mbv ? mbv->QTREE_LEVELS : map->GetDepth());
  // Scale of the 16-bit deltas: with 16 levels and a node at level 10 the shift is 4, so a delta
  // of 3 means 48 map units.
  const int32 shift = levels - 2 - int32(node->GetLevel());
  const uint32 tileId = node->GetTileId();
  // deltas of tiles less than two levels above the deepest have no scale
  if (shift < 0) return Fail(tileId);
  const uint32 limit = mbv ? mbv->LINK_MAX_SHAPE_POINTS : 0xFFFF;
  const recti& r = node->GetRect();
  const int32 x0 = r.left, y0 = r.top, x1 = r.right, y1 = r.bottom;
  TQ7MapBytes in(data, size);
  uint32 all = 0;
  for (uint32 type = 0; type < kAREA_NUM_TYPES; ++type) {
    uint32 count = in.Short();
    if (!in.ok) return Fail(tileId);
    if (count == 0) continue;
    all += count;
    CSMPAraData** list = static_cast<CSMPAraData**>(m_pArena->Alloc(count * uint32(sizeof(CSMPAraData*))));
    if (!list) {
      TQ7_LOG(TQ7_LOG_ERROR, "Memory allocation error!");
      return false;
    }
    m_pAraPLists[type] = list;
    const bool polygon = type < 10;
    for (uint32 i = 0; i < count; ++i) {
      void* mem = m_pArena->Alloc(polygon ? uint32(sizeof(CTESAraData)) : uint32(sizeof(CBORAraData)));
      if (!mem) {
        TQ7_LOG(TQ7_LOG_ERROR, "Memory allocation error!");
        return false;
      }
      CSMPAraData* a = polygon ? static_cast<CSMPAraData*>(new (mem) CTESAraData())
                               : static_cast<CSMPAraData*>(new (mem) CBORAraData());
      list[i] = a;
      ++m_counts[type];
      a->m_tileId = tileId;
      if (type == 13) a->m_borderLevel = in.U8();
      uint8 b = in.U8();
      bool named = false, byteDeltas = (b & 4) != 0;
      uint32 stored = 0;
      // With bit 0 clear, one byte holds everything: the area is named and the upper five bits are
      // the point count.
      if (!(b & 1)) {
        named = true;
        stored = b >> 3;
      } else {
        // The second byte is consumed even when a 16-bit count follows. Otherwise it extends the
        // top three bits of the first: 0x61 and 0x02 give 0x0261 >> 5 = 19.
        uint8 b2 = in.U8();
        named = (b & 8) != 0;
        stored = (b & 0x10) ? uint32(in.U16()) : (uint32(b) | uint32(b2) << 8) >> 5;
      }
      if (!(b & 2)) a->m_flags |= kAF_Fan;
      if (named) {
        a->m_flags |= kAF_Named | kAF_Named2;
        a->m_nameId = in.Compact() + node->m_stringBase;
      }
      if (!in.ok) return Fail(tileId);
      if (stored > limit) return Fail(tileId);
      // A polygon with count 0 covers the whole tile. Neither points nor triangles follow in the
      // stream, so the closed rectangle is made from the tile's corners.
      if (stored == 0 && polygon) {
        vec2i* pts = static_cast<vec2i*>(m_pArena->Alloc(5 * uint32(sizeof(vec2i))));
        if (!pts) {
          TQ7_LOG(TQ7_LOG_ERROR, "Memory allocation error!");
          return false;
        }
        pts[0] = vec2i(x0, y1);
        pts[1] = vec2i(x0, y0);
        pts[2] = vec2i(x1, y0);
        pts[3] = vec2i(x1, y1);
        pts[4] = vec2i(x0, y1);
        a->m_pPoints = pts;
        a->m_numPoints = 5;
        a->m_bounds = recti(x0, y0, x1, y1);
        continue;
      }
      // The stored count leaves out two points: a border with 0 has two. Polygons get room for one
      // more, the closing copy of the first point.
      uint32 n = stored + 2;
      uint32 room = polygon ? n + 1 : n;
      vec2i* pts = static_cast<vec2i*>(m_pArena->Alloc(room * uint32(sizeof(vec2i))));
      if (!pts) {
        TQ7_LOG(TQ7_LOG_ERROR, "Memory allocation error!");
        return false;
      }
      // The first point is an offset from the left edge and from y1, with y subtracted; later y
      // deltas are added.
      int64 x = int64(x0) + in.CompactS(), y = int64(y1) - in.CompactS();
      for (uint32 k = 0; k < n && in.ok; ++k) {
        if (k > 0) {
          // Byte deltas are plain map units and are not scaled by the shift.
          int64 dx = byteDeltas ? int64(int8(in.U8())) : int64(in.SignedShort()) * (int64(1) << shift);
          int64 dy = byteDeltas ? int64(int8(in.U8())) : int64(in.SignedShort()) * (int64(1) << shift);
          x += dx;
          y += dy;
        }
        // The clamped position is also the base for the next delta, so a point cut at the tile's
        // edge shifts those after it.
        x = Clamp(x, x0, x1);
        y = Clamp(y, y0, y1);
        pts[k] = vec2i(int32(x), int32(y));
        if (k == 0)
          a->m_bounds = recti(pts[0].x, pts[0].y, pts[0].x, pts[0].y);
        else
          a->m_bounds.ExtendByPoint(pts[k]);
      }
      if (!in.ok) return Fail(tileId);
      if (polygon) pts[n] = pts[0];
      a->m_pPoints = pts;
      a->m_numPoints = uint16(room);
      if (polygon && !(a->m_flags & kAF_Fan)) {
        uint32 k = in.Short();
        bool byteIndices = room < 256;
        bool bad = false;
        if (k && !a->m_triangles.reserve(3 * k)) {
          TQ7_LOG(TQ7_LOG_ERROR, "Memory allocation error!");
          return false;
        }
        for (uint32 j = 0; j < 3 * k && in.ok; ++j) {
          uint32 index = byteIndices ? in.U8() : in.Short();
          // Byte indices may name the closing point n, wide ones must stay below n. After a bad
          // index reading goes on, so that the next record is still found.
          if (byteIndices ? index > n : index >= n) {
            if (byteIndices)
              TQ7_ASSERT_TEXT(false, "uByte <= nVerticesCount");
            else
              TQ7_ASSERT_TEXT(false, "nWord >= 0 && nWord < nVerticesCount");
            bad = true;
          }
          a->m_triangles.push_back(uint16(index));
        }
        if (!in.ok) return Fail(tileId);
        if (bad) {
          // the engine triangulates the polygon itself rather than drawing wrong indices
          TQ7_LOG(TQ7_LOG_ERROR, "Triangle index out of range in area %d of tile %d, triangles dropped", int32(i),
                  int32(tileId));
          a->m_triangles.clear();
        }
      }
    }
  }
  // A tile must hold at least one area and be consumed to its last byte.
  if (all == 0 || uint32(in.pos - data) != size) return Fail(tileId);
  return true;
}

bool CAraTileData::Culling(CMapScene* scene, uint32 status, const TAreaView& view) {
  for (uint32 type = 0; type < kAREA_NUM_TYPES; ++type) {
    // Without a scene each layer counts as on. Areas of a hidden layer get just the verdict, which
    // spares the work on triangles and dashes.
    bool layer = !scene || scene->GetLayerVisibility(kAreasLayerGroup, int32(type));
    for (uint32 i = 0; i < m_counts[type]; ++i) {
      CSMPAraData* a = m_pAraPLists[type][i];
      if (!layer) {
        a->ApplyVerdict(false);
      } else if (!a->Culling(scene, type, status, view)) {
        TQ7_LOG(TQ7_LOG_ERROR, "Culling of area %d with type %d failed!", int32(i), int32(type));
        return false;
      }
    }
  }
  return true;
}
