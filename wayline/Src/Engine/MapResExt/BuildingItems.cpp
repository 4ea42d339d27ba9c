/*
 * Loads, tests for visibility and prepares for drawing two kinds of map buildings: outlines raised
 * to a height, and textured landmarks. Create places an item in an arena, and Load then fills it
 * from a bit stream, taking its arrays from the same arena; the static Skip functions step over a
 * record without building it. Load and Skip of a kind must read the same fields in the same order,
 * or the records after it are misread. For outlines, Prepare later turns the loaded roof triangles
 * into one strip with the walls. A landmark remembers where its texture lies in the stream, so
 * that ReloadTexture can read it again.
 */
#include "Engine/MapResExt/BuildingItems.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Platform/Logger.h"
#include "Platform/Streams/Stream.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"

// Rounds to the nearest integer with halves away from zero, the same way on both sides: 10 gives
// 16.36 and so 16, and -10 gives -16.
int32 BuildingScaledHeight(int32 stored) {
  const float v = float(stored) * 1.636364f;
  return int32(v < 0 ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f));
}

namespace {
// Null stands for both an empty array and a failed allocation, so callers must look at n to tell
// them apart. The elements are constructed in place and the memory stays the arena's.
template <typename T>
T* ArenaArray(tq7PBlockAlloc* arena, uint32 n) {
  if (!n) return nullptr;
  void* p = arena->Alloc(uint32(sizeof(T)) * n);
  if (!p) return nullptr;
  T* t = static_cast<T*>(p);
  for (uint32 i = 0; i < n; ++i) new (t + i) T();
  return t;
}

bool U16(tq7PBitStream* in, uint16& v) { return in->ReadCompactUInt16(&v, false); }
// The signed readers ask the stream for the signed form with true and reinterpret the bits they
// get; the unsigned ones pass false.
bool S16(tq7PBitStream* in, int16& v) {
  uint16 u = 0;
  if (!in->ReadCompactUInt16(&u, true)) return false;
  v = int16(u);
  return true;
}
bool U32(tq7PBitStream* in, uint32& v) { return in->ReadCompactUInt32(&v, false); }
bool S32(tq7PBitStream* in, int32& v) {
  uint32 u = 0;
  if (!in->ReadCompactUInt32(&u, true)) return false;
  v = int32(u);
  return true;
}
bool U8(tq7PBitStream* in, uint8& v) { return in->ReadBytes(&v, 1); }

// The bound is 268,435,456. A doubled coordinate then stays below 2^29, which leaves room in an
// int32 for sums and for scaled heights.
const int64 kLandmarkRange = int64(1) << 28;

float CameraDistanceTo(IMapResExtScene* scene, int32 x, int32 h, int32 y) {
  return scene->GetCameraDistance(float(x), float(h), float(y));
}
}  // namespace

// The item lives in arena memory, so it must not be released with delete; a landmark's destructor
// still has to run, because its image and texture are not the arena's. Null means no arena, no
// memory or an unknown type.
CBuildingItem* CBuildingItem::Create(int32 type, tq7PBlockAlloc* arena) {
  if (!arena) return nullptr;
  void* p = nullptr;
  switch (type) {
    case kLandmark:
      p = arena->Alloc(sizeof(C3DLandmarkItem_v2));
      return p ? new (p) C3DLandmarkItem_v2() : nullptr;
    case kOutline:
      p = arena->Alloc(sizeof(CBuildingOutlineItem));
      return p ? new (p) CBuildingOutlineItem() : nullptr;
    default:
      return nullptr;
  }
}

// Edges are inclusive: rectangles that only touch count as meeting.
bool CBuildingItem::IsInRect(const recti& r) const {
  return m_rect.left <= r.right && r.left <= m_rect.right && m_rect.top <= r.bottom && r.top <= m_rect.bottom;
}

// For a rectangle in units 32 times finer than the item's: an item from 10 to 20 is tested as 320
// to 640. The products are 64-bit, since a coordinate times 32 can leave the int32 range.
bool CBuildingItem::IsInRectScaled(const recti& r) const {
  const int64 l = int64(m_rect.left) * 32, t = int64(m_rect.top) * 32, rr = int64(m_rect.right) * 32,
              b = int64(m_rect.bottom) * 32;
  return l <= r.right && r.left <= rr && t <= r.bottom && r.top <= b;
}

int32 CBuildingItem::GetDistance(IMapResExtScene* scene, int32 height) const {
  const vec2i c = Centre();
  return int32(CameraDistanceTo(scene, c.x, height, c.y));
}

// Takes the nearest of the four ground corners, which suits a large building better than its
// centre: one corner may be close while the centre is far.
int32 CBuildingItem::GetMinCornerDistance(IMapResExtScene* scene, int32 height) const {
  const int32 xs[2] = {m_rect.left, m_rect.right}, ys[2] = {m_rect.top, m_rect.bottom};
  int32 best = 0x7FFFFFFF;
  for (int32 i = 0; i < 2; ++i)
    for (int32 k = 0; k < 2; ++k) {
      int32 d = int32(CameraDistanceTo(scene, xs[i], height, ys[k]));
      if (d < best) best = d;
    }
  return best;
}

bool CBuildingItem::IsOnTerrain(IMapResExtScene* scene) const { return scene->IsOnTerrain(Centre()); }

int32 CBuildingItem::GetApproxDistance(IMapResExtScene* scene) const { return scene->GetApproxDistance(Centre()); }

// Tests the layer, then the distance, then the view, the cheaper refusals first. m_near carries
// the last answer into the next call, so this is not a pure query.
bool CBuildingItem::IsVisibleInView(IMapResExtScene* scene, int32 limit) {
  const bool wasNear = m_near != 0;
  // Cleared at once, so that each early return leaves the item marked as not near.
  m_near = 0;
  const bool outline = GetType() == kOutline;
  if (outline && !scene->IsLayerVisible("3DOL")) return false;
  if (scene->GetCameraMode() == 0 && scene->GetCameraTilt() < 60.0f &&
      (outline || scene->GetControllerLevel() < 114)) {
    int32 height = 0;
    if (scene->IsTerrainMode()) {
      // With terrain on, distances are taken at the middle of the terrain's height range; the sum
      // is 64-bit so that it cannot overflow.
      int32 low = 0, high = 0;
      scene->GetTerrainHeights(low, high);
      height = int32((int64(low) + high) / 2);
    }
    const int32 distance = outline ? GetDistance(scene, height) : GetMinCornerDistance(scene, height);
    int64 lim = limit;
    // An item that was visible last time gets an eighth more distance, 900 for a limit of 800, so
    // it does not flicker when the camera hovers around the limit.
    if (wasNear && scene->GetMarginFlag()) lim += limit >> 3;
    if (distance > lim) return false;
  }
  bool visible;
  if (scene->IsTerrainMode()) {
    // In terrain mode an outline must have its strips built before it can count as visible.
    if (outline && !Prepare()) return false;
    visible = m_ground != kUnknownGround || IsOnTerrain(scene);
  } else {
    visible = outline ? scene->ViewPolygonMeets(m_rect) : scene->IsRectVisible(m_rect, true);
  }
  if (visible && scene->GetMarginFlag()) m_near = 1;
  return visible;
}

// ---- outline buildings ------------------------------------------------------

bool CBuildingOutlineItem::Render(IMapResExtScene* scene) {
  if (scene->GetDisplayVariant() == 48 && scene->HasOutlineDrawing())
    scene->DrawOutline(this, 1);
  else
    scene->DrawModel(this, 1);
  return true;
}

// The record holds the points and height of each polygon first, then the roof indexes of each, so
// the polygons are walked twice. A count of 0 succeeds and leaves the item empty. After false the
// item is only partly filled.
bool CBuildingOutlineItem::Load(int32 id, tq7PBitStream* in, tq7PBlockAlloc* arena, const recti* ds) {
  m_id = id;
  m_pArena = arena;
  uint16 count = 0;
  if (!U16(in, count)) return false;
  if (count < 1) return true;
  m_polygons = ArenaArray<TBuildingPolygon>(arena, count);
  if (!m_polygons) return false;
  m_count = count;
  // absolute points first: the rectangle is known only at the end
  tq7std::vector<int32> absolute;
  // Where each polygon begins in absolute, counted in values and not points: polygons of 4 and 3
  // points start at 0 and 8.
  tq7std::vector<uint32> starts;
  bool haveRect = false;
  int64 left = 0, top = 0, right = 0, bottom = 0;
  for (int32 p = 0; p < m_count; ++p) {
    TBuildingPolygon& poly = m_polygons[p];
    uint16 n = 0;
    if (!U16(in, n)) return false;
    poly.pointCount = n;
    if (!starts.push_back(absolute.size())) return false;
    if (n) {
      poly.points = static_cast<int16*>(arena->Alloc(uint32(n) * 4));
      if (!poly.points) return false;
      // The first point is relative to the corner of ds; each later one is a step from the point
      // before. The sums are 64-bit, so the range test below sees the true value.
      uint32 x0 = 0, y0 = 0;
      if (!U32(in, x0) || !U32(in, y0)) return false;
      int64 x = int64(x0) + ds->left, y = int64(y0) + ds->top;
      for (uint32 k = 0; k < n; ++k) {
        if (k) {
          int16 dx = 0, dy = 0;
          if (!S16(in, dx) || !S16(in, dy)) return false;
          x += dx;
          y += dy;
        }
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return false;
        if (!absolute.push_back(int32(x)) || !absolute.push_back(int32(y))) return false;
        // A polygon of a single point does not widen the rectangle.
        if (n >= 2) {
          if (!haveRect) {
            left = right = x;
            top = bottom = y;
            haveRect = true;
          }
          left = x < left ? x : left;
          right = x > right ? x : right;
          top = y < top ? y : top;
          bottom = y > bottom ? y : bottom;
        }
      }
    }
    uint16 h = 0;
    if (!U16(in, h)) return false;
    poly.height = uint16(BuildingScaledHeight(h));
    if (poly.height > m_highest) m_highest = poly.height;
  }
  m_rect = recti(int32(left), int32(top), int32(right), int32(bottom));
  for (int32 p = 0; p < m_count; ++p) {
    TBuildingPolygon& poly = m_polygons[p];
    if (!poly.pointCount) continue;
    const int32* a = absolute.data() + starts[p];
    for (uint32 k = 0; k < poly.pointCount; ++k) {
      // points are kept as 16-bit offsets from the rectangle
      const int64 dx = int64(a[2 * k]) - left, dy = int64(a[2 * k + 1]) - top;
      // An offset from -32768 to 32767 fits, so a building more than 32767 units wide or high on
      // the map is refused.
      if (dx < INT16_MIN || dx > INT16_MAX || dy < INT16_MIN || dy > INT16_MAX) {
        TQ7_LOG(TQ7_LOG_ERROR, "Building point (%d, %d) too far from its outline's corner", int32(dx), int32(dy));
        return false;
      }
      poly.points[2 * k] = int16(dx);
      poly.points[2 * k + 1] = int16(dy);
    }
  }
  for (int32 p = 0; p < m_count; ++p) {
    TBuildingPolygon& poly = m_polygons[p];
    uint16 m = 0;
    if (!U16(in, m)) return false;
    poly.indexCount = m;
    if (!m) continue;
    // three indexes a triangle: the strip builder reads whole triangles
    if (m % 3) {
      TQ7_LOG(TQ7_LOG_ERROR, "Building roof of %d indexes, not whole triangles", int32(m));
      return false;
    }
    poly.indices = static_cast<uint16*>(arena->Alloc(uint32(m) * 2));
    if (!poly.indices) return false;
    for (uint32 i = 0; i < m; ++i) {
      uint16 k = 0;
      if (!U16(in, k)) return false;
      // a roof index names a point of its own polygon
      if (k >= poly.pointCount) {
        TQ7_LOG(TQ7_LOG_ERROR, "Building roof index %d beyond the polygon's %d points", int32(k),
                int32(poly.pointCount));
        return false;
      }
      // Each point k gives two vertices, 2k and 2k + 1; the roof uses the odd ones. Roof point 3
      // is therefore stored as 7.
      poly.indices[i] = uint16(2 * k + 1);
    }
  }
  return true;
}

// Mirrors Load field by field without keeping anything; a change to one needs the same change in
// the other.
bool CBuildingOutlineItem::Skip(tq7PBitStream* in) {
  uint16 count = 0;
  if (!U16(in, count)) return false;
  uint16 v16 = 0;
  uint32 v32 = 0;
  for (uint32 p = 0; p < count; ++p) {
    uint16 n = 0;
    if (!U16(in, n)) return false;
    if (n && (!U32(in, v32) || !U32(in, v32))) return false;
    // The first point was two 32-bit values; the remaining n - 1 are pairs of 16-bit steps, so the
    // loop starts at 1.
    for (uint32 k = 1; k < n; ++k)
      if (!U16(in, v16) || !U16(in, v16)) return false;
    if (!U16(in, v16)) return false;
  }
  for (uint32 p = 0; p < count; ++p) {
    uint16 m = 0;
    if (!U16(in, m)) return false;
    for (uint32 i = 0; i < m; ++i)
      if (!U16(in, v16)) return false;
  }
  return true;
}

namespace {
// The strip rules of a roof over walls; writes into out when given, and
// answers the length.
uint32 RoofStrip(const TBuildingPolygon& poly, uint16* out) {
  uint32 len = 0;
  auto put = [&](uint32 v) {
    if (out) out[len] = uint16(v);
    ++len;
  };
  const uint32 n = poly.pointCount;
  put(1);
  for (uint32 k = 0; k < n; ++k) {
    put(2 * k + 1);
    put(2 * k);
  }
  // Without roof triangles the strip closes the wall and zigzags between the two ends of the
  // outline: 4 points give 1, 7, 3, 5. This covers a convex outline.
  if (poly.indexCount == 0) {
    put(1);
    put(0);
    put(1);
    uint32 last = 1;
    for (uint32 m = 0; m < n; ++m) {
      last = (m % 2 == 0) ? m + 1 : 2 * n - 1 - (m - 1);
      put(last);
    }
    // The repeats bring the total to an even length: 14 for 3 points, 18 for 4.
    put(last);
    if (n % 2 == 0) put(last);
    return len;
  }
  const uint16* t = poly.indices;
  // Closes the wall at the first point and pads, so that the first roof triangle begins at an even
  // position and keeps its winding.
  put(1);
  put(0);
  put(0);
  put(0);
  put(t[0]);
  put(t[0]);
  put(t[1]);
  put(t[2]);
  // p and q are the last two vertices in the strip, the edge a following triangle can share.
  uint32 p = t[1], q = t[2];
  for (uint32 i = 3; i + 2 < poly.indexCount; i += 3) {
    const uint32 a = t[i], b = t[i + 1], c = t[i + 2];
    // The shared edge must run in the direction that the winding at this position asks for: p to q
    // at an even length, q to p at an odd one. The three tests try the triangle's three rotations,
    // and a match costs a single new vertex.
    const bool even = len % 2 == 0;
    const uint32 from = even ? p : q, to = even ? q : p;
    uint32 third = 0;
    bool continues = true;
    if (a == from && b == to)
      third = c;
    else if (b == from && c == to)
      third = a;
    else if (c == from && a == to)
      third = b;
    else
      continues = false;
    if (continues) {
      put(third);
      p = q;
      q = third;
      continue;
    }
    // No shared edge. If the triangle at least contains q, repeating q and adding the other two is
    // enough; otherwise five entries bridge the gap. Either way the number added is odd and the
    // order of the corners follows the parity, so the triangle keeps its winding.
    if (even) {
      if (a == q) {
        put(q), put(b), put(c);
        p = b, q = c;
      } else if (b == q) {
        put(q), put(c), put(a);
        p = c, q = a;
      } else {
        put(q), put(a), put(a), put(b), put(c);
        p = b, q = c;
      }
    } else {
      if (b == q) {
        put(q), put(a), put(c);
        p = a, q = c;
      } else if (c == q) {
        put(q), put(b), put(a);
        p = b, q = a;
      } else if (a == q) {
        put(q), put(c), put(b);
        p = c, q = b;
      } else {
        put(q), put(b), put(b), put(a), put(c);
        p = a, q = c;
      }
    }
  }
  put(q);
  // An even length, as in the branch without triangles, so a strip appended after this one would
  // start with the normal winding.
  if (len % 2) put(q);
  return len;
}
}  // namespace

// Must not run its loop twice: it replaces the roof triangles in indices by the finished strip,
// and a second pass would read that strip as triangles. The replaced arrays stay in the arena
// until the arena goes.
bool CBuildingOutlineItem::Prepare() {
  if (m_prepared) return true;
  m_prepared = 1;
  for (int32 i = 0; i < m_count; ++i) {
    TBuildingPolygon& poly = m_polygons[i];
    if (!poly.pointCount) continue;
    const uint32 len = RoofStrip(poly, nullptr);
    // indexCount has 16 bits. The walls alone take 2n + 1 entries, so this also keeps n at 32767
    // or less, and the vertex numbers up to 2n - 1 fit 16 bits too.
    if (len > 0xFFFF) return false;
    uint16* strip = static_cast<uint16*>(m_pArena->Alloc(len * 2));
    if (!strip) return false;
    RoofStrip(poly, strip);
    poly.indices = strip;
    poly.indexCount = uint16(len);
    if (m_edgeMode) {
      const uint32 n = poly.pointCount;
      if (4 * n > 0xFFFF) return false;
      uint16* e = static_cast<uint16*>(m_pArena->Alloc(4 * n * 2));
      if (!e) return false;
      // Two lines a point: the upright from 2k to 2k + 1, and the roof edge from 2k + 1 to the
      // next point's odd vertex. The last point wraps around: with 4 points, k = 3 gives 9 - 8 =
      // 1.
      for (uint32 k = 0; k < n; ++k) {
        uint32 next = 2 * k + 3;
        if (next >= 2 * n) next -= 2 * n;
        e[4 * k] = uint16(2 * k);
        e[4 * k + 1] = uint16(2 * k + 1);
        e[4 * k + 2] = uint16(2 * k + 1);
        e[4 * k + 3] = uint16(next);
      }
      poly.edges = e;
      poly.edgeCount = uint16(4 * n);
    }
  }
  return true;
}

// The centre and the first point of each polygon stand in for the whole building; one of them off
// the terrain is enough for false. The points are offsets, so the rectangle's corner is added
// back.
bool CBuildingOutlineItem::IsOnTerrain(IMapResExtScene* scene) const {
  if (!scene->IsOnTerrain(Centre())) return false;
  for (int32 i = 0; i < m_count; ++i)
    if (m_polygons[i].pointCount &&
        !scene->IsOnTerrain(vec2i(m_polygons[i].points[0] + m_rect.left, m_polygons[i].points[1] + m_rect.top)))
      return false;
  return true;
}

// An estimate from fixed sizes and the name; point, index and edge arrays are not counted.
uint32 CBuildingOutlineItem::GetMemorySize() const {
  return 84 + 24 * uint32(m_count) + (m_name.GetLength() + 1) * uint32(sizeof(wchar));
}

// ---- 3D landmarks -----------------------------------------------------------

C3DLandmarkItem_v2::~C3DLandmarkItem_v2() {
  if (m_texture != -1 && m_pTextures) m_pTextures->DeleteTexture(m_texture);
  m_model.image.Destroy();
}

bool C3DLandmarkItem_v2::Render(IMapResExtScene* scene) {
  scene->DrawModel(this, 1);
  return true;
}

// A table is one word with the number of entries followed by the 16-bit entries; another value of
// which gives null and a count of 0.
const uint16* C3DLandmarkItem_v2::GetFanTable(int32 which, uint32& count) const {
  const uint32* t = (which == 0 || which == 1) ? m_fans[which] : nullptr;
  count = t ? t[0] : 0;
  return t ? reinterpret_cast<const uint16*>(t + 1) : nullptr;
}

namespace {
// The 5-6-5 pixels become 5-5-5 with the mask bit as a 1-bit alpha.
void ApplyMask(tq7POffscreen& image, const uint8* mask, uint32 w, uint32 h) {
  uint8* bits = image.GetBits();
  const uint32 line = uint32(image.GetLineSize());
  uint32 p = 0;
  for (uint32 y = 0; y < h; ++y) {
    uint16* row = reinterpret_cast<uint16*>(bits + uint64(y) * line);
    // p runs on from row to row: the mask is packed without padding at line ends, low bit first,
    // while the image lines are stepped by their own byte size.
    for (uint32 x = 0; x < w; ++x, ++p) {
      const uint16 v = row[x];
      const uint16 bit = (mask[p >> 3] >> (p & 7)) & 1;
      // Red and the upper five green bits stay in place, the lowest green bit is dropped, and blue
      // moves up by one to free bit 0 for the mask. White, 0xFFFF, with a clear mask bit becomes
      // 0xFFFE.
      row[x] = uint16((v & ~63u) | ((v & 31u) << 1) | bit);
    }
  }
}
}  // namespace

// m_mask must be set before the call, because it decides whether mask bytes follow the picture.
// With apply false the data are only read past.
bool C3DLandmarkItem_v2::ReadTexture(tq7PBitStream* in, bool apply) {
  uint16 w = 0, h = 0;
  uint32 size = 0;
  if (!U16(in, w) || !U16(in, h) || !U32(in, size)) return false;
  if (!w || !h) {
    TQ7_LOG(TQ7_LOG_ERROR, "Landmark texture of %d x %d pixels", int32(w), int32(h));
    return false;
  }
  // One bit a pixel, rounded up to whole bytes: 10 x 3 pixels need 30 bits, so 4 bytes.
  const uint64 maskBytes = m_mask ? (uint64(w) * h + 7) / 8 : 0;
  const uint64 need = uint64(size) + maskBytes;
  // the data are staged in half of the thread's scratch buffer
  if (need > tq7Platform::GetScratchBufferSize(1)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Landmark texture data of %llu bytes do not fit the work buffer",
            (unsigned long long)need);
    return false;
  }
  tq7PTempBuffer buffer{uint32(need)};
  uint8* data = static_cast<uint8*>(buffer.Get());
  if (!data && need) return false;
  if (!in->ReadBytes(data, uint32(need))) return false;
  if (!apply) return true;
  if (!m_model.image.LoadJPGFromMemory(data, size, tq7POffscreen::ptMemory, 16, tq7POffscreen::clrTypeBGR, 4)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Landmark texture of %u bytes cannot be decoded", size);
    return false;
  }
  // the mask covers w x h pixels of the decoded image
  if (m_model.image.GetWidth() < int32(w) || m_model.image.GetHeight() < int32(h) ||
      m_model.image.GetColorDepth() != 16) {
    TQ7_LOG(TQ7_LOG_ERROR, "Landmark texture decoded to %d x %d, %d x %d expected", m_model.image.GetWidth(),
            m_model.image.GetHeight(), int32(w), int32(h));
    m_model.image.Destroy();
    return false;
  }
  if (m_mask) ApplyMask(m_model.image, data + size, w, h);
  return true;
}

// Reads placement, box, vertices, faces and texture in that order. Steps that need a later value
// wait for it: texture coordinates are scaled once the image is decoded, and the fan tables are
// built once the largest face is known.
bool C3DLandmarkItem_v2::Load(int32 id, tq7PBitStream* in, tq7PBlockAlloc* arena, const recti* ds) {
  m_id = id;
  m_pArena = arena;
  int32 dx = 0, dy = 0, box[6];
  if (!S32(in, dx) || !S32(in, dy)) return false;
  for (int32& v : box)
    if (!S32(in, v)) return false;
  // positions and heights are kept doubled in int32 (and summed for the
  // sphere): anything beyond 2^28 map units is not a building
  bool inRange = true;
  // The first value out of range clears inRange for good, and from then on the function gives 0,
  // so several values can be passed through before one test.
  auto fits = [&](int64 value) {
    inRange = inRange && value > -kLandmarkRange && value < kLandmarkRange;
    return int32(inRange ? value : 0);
  };
  const int32 x0 = fits(int64(dx) + ds->left), y0 = fits(int64(dy) + ds->top);
  // The box is low x, height, y and then high x, height, y. Ground values are checked with the
  // placement point added, heights as they are.
  for (int32 i = 0; i < 6; ++i) fits(int64(box[i]) + (i % 3 == 1 ? 0 : (i % 3 == 0 ? x0 : y0)));
  const int32 top = inRange ? BuildingScaledHeight(fits(box[4])) : 0;
  fits(top);
  if (!inRange) {
    TQ7_LOG(TQ7_LOG_ERROR, "Landmark box out of range");
    return false;
  }
  uint16 v = 0;
  if (!U16(in, v)) return false;
  m_vertexCount = v;
  m_vertices = static_cast<int32*>(arena->Alloc(4 + 12 * uint32(v)));
  if (!m_vertices) return false;
  // The count sits in the first word, followed by x, height and y of each vertex, all doubled.
  m_vertices[0] = v;
  for (uint32 i = 0; i < v; ++i) {
    int32 x = 0, hh = 0, y = 0;
    if (!S32(in, x) || !S32(in, hh) || !S32(in, y)) return false;
    const int32 vx = fits(int64(x) + x0), vy = fits(int64(y) + y0), vh = fits(hh);
    if (!inRange) {
      TQ7_LOG(TQ7_LOG_ERROR, "Landmark vertex out of range");
      return false;
    }
    m_vertices[1 + 3 * i] = 2 * vx;
    m_vertices[2 + 3 * i] = 2 * BuildingScaledHeight(vh);
    m_vertices[3 + 3 * i] = 2 * vy;
  }
  uint16 f = 0;
  if (!U16(in, f)) return false;
  m_model.faces = ArenaArray<CIndexedPolygon<int>>(arena, f);
  if (f && !m_model.faces) return false;
  m_model.faceCount = f;
  for (uint32 i = 0; i < f; ++i) {
    CIndexedPolygon<int>& face = m_model.faces[i];
    uint8 n = 0;
    if (!U8(in, n)) return false;
    if (n > m_largest) m_largest = n;
    // The extra bytes keep both requests above zero for a face without points.
    uint16* idx = static_cast<uint16*>(arena->Alloc(uint32(n) * 2 + 2));
    float* uv = static_cast<float*>(arena->Alloc(4 + 8 * uint32(n)));
    if (!idx || !uv) return false;
    for (uint32 k = 0; k < n; ++k) {
      if (!U16(in, idx[k])) return false;
      // a face index names a vertex of the model
      if (idx[k] >= v) {
        TQ7_LOG(TQ7_LOG_ERROR, "Landmark face index %d beyond the model's %d vertices", int32(idx[k]), int32(v));
        return false;
      }
    }
    int8 normal[3];
    if (!in->ReadBytes(reinterpret_cast<uint8*>(normal), 3)) return false;
    uint32 count = n;
    // The first float slot carries the integer count bit for bit, so the coordinates start at
    // uv[1].
    std::memcpy(uv, &count, 4);
    for (uint32 k = 0; k < 2 * uint32(n); ++k) {
      int32 c = 0;
      if (!S32(in, c)) return false;
      uv[1 + k] = float(c);
    }
    uint8 cb[2], alphaByte = 0;
    if (!in->ReadBytes(cb, 2) || !U8(in, alphaByte)) return false;
    // Two bytes, low one first, form a 5-6-5 colour, and the shifts spread its parts to the top of
    // 8-bit channels: 0x07E0, full green, gives 0xFC00.
    const int32 value = int16(uint16(cb[0] | cb[1] << 8));
    const uint32 colour = (uint32(value) & 0xFF000000u) | ((uint32(value) << 8) & 0xF80000u) |
                          ((uint32(value) << 5) & 0xFC00u) | ((uint32(value) << 3) & 0xFFu);
    // Seven bits are doubled to reach 8-bit opacity: 64 gives 128, and 127 gives 254, which is
    // raised to 255 so that full opacity is reachable. The eighth bit is kept as a separate flag
    // in bit 8.
    uint32 alpha = 2u * (alphaByte & 0x7Fu);
    if (alpha == 254) alpha = 255;
    const uint32 words[3] = {colour, uint32(-1), alpha | uint32(alphaByte >> 7) << 8 | 256u << 16};
    face.SetIndices(idx, n);
    face.SetTexCoords(uv);
    face.SetNormal(-normal[0] * 0.01f, -normal[1] * 0.01f, -normal[2] * 0.01f);
    face.SetColour(words);
  }
  if (!U8(in, m_mask)) return false;
  m_mask &= 1;
  // Noted after the mask byte, so a later reload starts at the texture's width and uses the m_mask
  // already read.
  m_texturePos = uint32(in->GetPosition());
  if (!ReadTexture(in, true)) return false;
  // Possible only now that the image's width is known. In an image 256 pixels wide a stored 2048
  // becomes 0.5. A decoded image is at least one pixel wide, so the division is defined.
  const float scale = 1.0f / (16.0f * float(m_model.image.GetWidth()));
  for (uint32 i = 0; i < f; ++i) {
    float* uv = const_cast<float*>(m_model.faces[i].texCoords);
    for (uint32 k = 0; k < 2 * m_model.faces[i].GetIndexCount(); ++k) uv[1 + k] *= scale;
  }
  // One fan serves all faces, since a smaller face needs only its beginning. For 5 points there
  // are 9 entries: 0 1 2, 0 2 3, 0 3 4. The second table swaps the last two of each triangle for
  // the opposite winding.
  const uint32 fan = m_largest >= 3 ? (uint32(m_largest) - 2) * 3 : 0;
  for (int32 t = 0; t < 2; ++t) {
    m_fans[t] = static_cast<uint32*>(arena->Alloc(4 + fan * 2));
    if (!m_fans[t]) return false;
    m_fans[t][0] = fan;
    uint16* e = reinterpret_cast<uint16*>(m_fans[t] + 1);
    for (uint32 k = 1; fan && k + 1 < m_largest; ++k) {
      e[3 * (k - 1)] = 0;
      e[3 * (k - 1) + 1] = uint16(t == 0 ? k : k + 1);
      e[3 * (k - 1) + 2] = uint16(t == 0 ? k + 1 : k);
    }
  }
  int32* b = m_model.box;
  b[0] = box[0] + x0, b[1] = box[1], b[2] = box[2] + y0, b[3] = box[3] + x0, b[4] = top, b[5] = box[5] + y0;
  // The sphere stands on the placement point at half the box's height, with half the box's
  // diagonal as radius: sides of 30, 40 and 0 give 25.
  m_model.sphere[0] = x0;
  m_model.sphere[1] = (box[1] + top) >> 1;
  m_model.sphere[2] = y0;
  const double ddx = double(box[3]) - box[0], ddh = double(top) - box[1], ddy = double(box[5]) - box[2];
  m_model.sphere[3] = int32(std::sqrt(ddx * ddx + ddh * ddh + ddy * ddy)) >> 1;
  // the box's ground bounds, in the map units of x0 and y0 (as an outline
  // building's rectangle): the view tests and distances take them so
  m_rect = recti(b[0], b[2], b[3], b[5]);
  m_position = vec2i(x0, y0);
  return true;
}

// Must follow Load field by field. The first eight values are the placement point and the box.
bool C3DLandmarkItem_v2::Skip(tq7PBitStream* in) {
  uint32 v32 = 0;
  for (int32 i = 0; i < 8; ++i)
    if (!U32(in, v32)) return false;
  uint16 v = 0, f = 0;
  if (!U16(in, v)) return false;
  for (uint32 i = 0; i < 3 * uint32(v); ++i)
    if (!U32(in, v32)) return false;
  if (!U16(in, f)) return false;
  uint16 v16 = 0;
  uint8 skip[3];
  for (uint32 i = 0; i < f; ++i) {
    uint8 n = 0;
    if (!U8(in, n)) return false;
    for (uint32 k = 0; k < n; ++k)
      if (!U16(in, v16)) return false;
    if (!in->ReadBytes(skip, 3)) return false;
    for (uint32 k = 0; k < 2 * uint32(n); ++k)
      if (!U32(in, v32)) return false;
    // Two colour bytes and the opacity byte.
    if (!in->ReadBytes(skip, 3)) return false;
  }
  uint8 mask = 0;
  uint16 w = 0, h = 0;
  if (!U8(in, mask) || !U16(in, w) || !U16(in, h) || !U32(in, v32)) return false;
  // Picture and mask are passed over in one step. The sum is 64-bit and is refused if it does not
  // fit the 32-bit argument.
  const uint64 bytes = uint64(v32) + ((mask & 1) ? (uint64(w) * h + 7) / 8 : 0);
  return bytes <= 0xFFFFFFFFull && in->SkipBytes(uint32(bytes));
}

// Reads the texture again at the position Load noted, counted from the start of the tile's block.
// Texture coordinates were already scaled by Load and are not touched. There is no return between
// locking and unlocking, so the map data are released on each path.
bool C3DLandmarkItem_v2::ReloadTexture(IMapResExtScene* scene, uint32 tileId) {
  scene->LockMapData();
  bool ok = false;
  uint64 start = 0;
  if (tq7PStream* stream = scene->OpenBuildingsBlock(tileId, start)) {
    if (stream->Seek(int64(start + m_texturePos), 0)) {
      TBuildingReadBuffer buffer;
      if (buffer.data) {
        tq7PBitStream in(stream, buffer.data, TBuildingReadBuffer::kSize);
        in.StartReading();
        // The old image goes before the new one is read, so a failed read leaves the landmark
        // without an image; if opening or seeking fails, the old one stays.
        m_model.image.Destroy();
        ok = ReadTexture(&in, true);
      }
    }
  }
  scene->UnlockMapData();
  return ok;
}
