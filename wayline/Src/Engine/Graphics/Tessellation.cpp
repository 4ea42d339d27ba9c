#include "Engine/Graphics/Tessellation.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Engine/Graphics/Renderer.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {
const wchar kSource[] = u"Engine/Graphics/Tessellation";

int32 Sign(float v) { return v > 1e-12f ? 1 : (v < -1e-12f ? -1 : 0); }

// Side of p relative to the directed line q -> r.
int32 Side(const vec2i& p, const vec2i& q, const vec2i& r) {
  const float a = float(r.y - q.y), b = float(p.x - q.x), c = float(r.x - q.x), d = float(p.y - q.y);
  return Sign(a * b - c * d);
}

// Twice the signed area that the edge v -> w adds to a ring, exactly.
__int128 Cross(const vec2i& v, const vec2i& w) {
  return __int128(int64(v.x) * w.y) - __int128(int64(v.y) * w.x);
}

// The size of the two products of Cross, as an upper bound for rounding.
double Products(const vec2i& v, const vec2i& w) {
  return std::fabs(double(v.x) * double(w.y)) + std::fabs(double(v.y) * double(w.x));
}

double Length(const vec2i& v, const vec2i& w) {
  return std::hypot(double(w.x) - double(v.x), double(w.y) - double(v.y));
}

// The area test sums the ring's edges in single precision, which takes
// time proportional to the ring on every cut. This keeps the ring's exact
// twice area and bounds of what that single-precision sum can be off by;
// while the exact area is far beyond them the sum cannot fall under the
// degenerate-area limit and need not be formed.
//
// Rounding bound (u = 2^-24): each edge term is off by at most
// 4.02 u (|x_v y_w| + |y_v x_w|), which sums to 4.02 u S; each of the N
// additions by u times its partial sum, and every partial sum is at most
// R L (farthest point from the origin times the ring's perimeter) plus the
// errors so far.
class RingArea {
 public:
  void Start(const vec2i* P, const uint32* rnext, uint32 head, uint32 size) {
    m_twice = 0;
    m_products = m_perimeter = 0;
    double r2 = 0;
    uint32 v = head;
    for (uint32 k = 0; k < size; ++k, v = rnext[v]) {
      const vec2i& p = P[v];
      const vec2i& q = P[rnext[v]];
      m_twice += Cross(p, q);
      m_products += Products(p, q);
      m_perimeter += Length(p, q);
      r2 = std::fmax(r2, double(p.x) * double(p.x) + double(p.y) * double(p.y));
    }
    m_radius = std::sqrt(r2) * (1 + 1e-12) + 1;
  }
  // b between a and c has left the ring.
  void Cut(const vec2i& a, const vec2i& b, const vec2i& c) {
    m_twice += Cross(a, c) - Cross(a, b) - Cross(b, c);
    m_products += Products(a, c) - Products(a, b) - Products(b, c);
    m_perimeter += Length(a, c) - Length(a, b) - Length(b, c);
  }
  // True when the single-precision area of a ring of size nodes is surely
  // not below the limit.
  bool SurelyNotDegenerate(uint32 size) const {
    const double u = 1.0 / 16777216.0, nu = double(size) * u;
    if (nu >= 0.25) return false;
    // Slack for the rounding of the running sums kept here.
    const double products = std::fmax(m_products, 0.0) * (1 + 1e-9) + 1;
    const double perimeter = std::fmax(m_perimeter, 0.0) * (1 + 1e-9) + 1;
    const double terms = 4.02 * u * products;
    const double partial = (m_radius * perimeter + terms) / (1 - nu);
    const double error = terms + nu * partial;
    return std::fabs(double(m_twice)) > 1.01 * error + 1e-3;
  }

 private:
  __int128 m_twice = 0;
  double m_products = 0, m_perimeter = 0, m_radius = 0;
};

// The ear test over the ring's points, kept in one packed list (the order
// does not matter: the question is whether any point lies in the triangle).
// The list is padded to whole blocks with a copy of a corner, which the test
// skips.
const uint32 kBlock = 64;

bool AnyPointInside(const int32* xs, const int32* ys, uint32 count, const vec2i& A, const vec2i& B, const vec2i& C) {
  const int32 o1 = Side(C, A, B), o2 = Side(A, B, C), o3 = Side(B, C, A);
  // A side value v passes when Sign(v) is 0 or the corner's sign.
  const int32 notPlus1 = o1 != 1, notMinus1 = o1 != -1;
  const int32 notPlus2 = o2 != 1, notMinus2 = o2 != -1;
  const int32 notPlus3 = o3 != 1, notMinus3 = o3 != -1;
  const float ay1 = float(B.y - A.y), ax1 = float(B.x - A.x);
  const float ay2 = float(C.y - B.y), ax2 = float(C.x - B.x);
  const float ay3 = float(A.y - C.y), ax3 = float(A.x - C.x);
  const float eps = 1e-12f;
  for (uint32 start = 0; start < count; start += kBlock) {
    const int32* bx = xs + start;
    const int32* by = ys + start;
    int32 hit = 0;
    for (uint32 j = 0; j < kBlock; ++j) {
      const int32 qx = bx[j], qy = by[j];
      const float v1 = ay1 * float(qx - A.x) - ax1 * float(qy - A.y);
      const float v2 = ay2 * float(qx - B.x) - ax2 * float(qy - B.y);
      const float v3 = ay3 * float(qx - C.x) - ax3 * float(qy - C.y);
      const int32 out = ((v1 > eps) & notPlus1) | ((v1 < -eps) & notMinus1) | ((v2 > eps) & notPlus2) |
                        ((v2 < -eps) & notMinus2) | ((v3 > eps) & notPlus3) | ((v3 < -eps) & notMinus3);
      const int32 corner = ((qx == A.x) & (qy == A.y)) | ((qx == B.x) & (qy == B.y)) | ((qx == C.x) & (qy == C.y));
      hit |= (out | corner) ^ 1;
    }
    if (hit) return true;
  }
  return false;
}
}  // namespace

// ---- CSectionTrg --------------------------------------------------------------------

CSectionTrg::~CSectionTrg() {
  if (m_pVertices) {
    for (uint32 i = 0; i < max_num_vertices; ++i) m_pVertices[i].~TVertex();
    TQ7Free(m_pVertices);
  }
  TQ7Free(m_pFaces);
}

bool CSectionTrg::Init(uint32 maxVertices, uint32 maxFaces) {
  if (!m_pVertices || max_num_vertices < maxVertices) {
    if (m_pVertices) {
      for (uint32 i = 0; i < max_num_vertices; ++i) m_pVertices[i].~TVertex();
      TQ7Free(m_pVertices);
    }
    max_num_vertices = 0;
    m_pVertices = static_cast<TVertex*>(TQ7Alloc(uint32(maxVertices * sizeof(TVertex))));
    if (!m_pVertices && maxVertices) return false;
    for (uint32 i = 0; i < maxVertices; ++i) new (&m_pVertices[i]) TVertex();
    max_num_vertices = maxVertices;
  }
  if (!m_pFaces || max_num_faces < maxFaces) {
    TQ7Free(m_pFaces);
    max_num_faces = 0;
    m_pFaces = static_cast<TFace*>(TQ7Alloc(uint32(maxFaces * sizeof(TFace))));
    if (!m_pFaces && maxFaces) return false;
    max_num_faces = maxFaces;
  }
  num_vertices = num_faces = 0;
  for (uint32 i = 0; i < max_num_vertices; ++i) {
    m_pVertices[i].pos = vec2i(0, 0);
    m_pVertices[i].prev = m_pVertices[i].next = TQ7UINT_MAX;
    m_pVertices[i].faces.clear();
  }
  if (m_pFaces) std::memset(m_pFaces, 0, sizeof(TFace) * max_num_faces);
  return true;
}

uint32 CSectionTrg::AddVertex(const vec2i& point, uint32 prev, uint32 next) {
  TQ7_ASSERT_TEXT(max_num_vertices > num_vertices, "max_num_vertices>num_vertices");
  if (num_vertices >= max_num_vertices) return TQ7UINT_MAX;
  TVertex& v = m_pVertices[num_vertices];
  v.pos = point;
  v.prev = prev;
  v.next = next;
  return num_vertices++;
}

uint32 CSectionTrg::AddFace(uint32 v1, uint32 v2, uint32 v3) {
  TQ7_ASSERT_TEXT(max_num_faces > num_faces, "max_num_faces>num_faces");
  TQ7_ASSERT_TEXT(v1 != v2 && v2 != v3, "v1!=v2&&v2!=v3");
  if (num_faces >= max_num_faces) return TQ7UINT_MAX;
  TFace& f = m_pFaces[num_faces];
  f.v[0] = v1;
  f.v[1] = v2;
  f.v[2] = v3;
  m_pVertices[v1].faces.insert(num_faces);
  m_pVertices[v2].faces.insert(num_faces);
  m_pVertices[v3].faces.insert(num_faces);
  return num_faces++;
}

// ---- CTessellator -------------------------------------------------------------------

CTessellator::~CTessellator() {
  if (m_pEdges) {
    m_pEdges->~vector();
    TQ7Free(m_pEdges);
  }
}

bool CTessellator::Init(uint32 maxVertices, uint32 maxFaces) {
  if (m_disabled == 1) return true;
  if (!CSectionTrg::Init(maxVertices, maxFaces)) return false;
  if (m_pEdges) {
    m_pEdges->clear();
  } else {
    void* mem = TQ7Alloc(sizeof(*m_pEdges));
    if (!mem) return false;
    m_pEdges = new (mem) std::vector<Edge, TQ7StdAllocator<Edge>>();
  }
  return true;
}

bool CTessellator::IsOutlineEdge(uint32 a, uint32 b) const {
  const TVertex& va = m_pVertices[a];
  const TVertex& vb = m_pVertices[b];
  return (va.next == b && vb.prev == a) || (va.prev == b && vb.next == a);
}

int32 CTessellator::SharedFaces(uint32 a, uint32 b, uint32 out[2]) const {
  const bool useA = m_pVertices[a].faces.size() < m_pVertices[b].faces.size();
  const uint32 other = useA ? b : a;
  const auto& set = m_pVertices[useA ? a : b].faces;
  int32 n = 0;
  for (uint32 f : set) {
    const TFace& face = m_pFaces[f];
    if (face.v[0] == other || face.v[1] == other || face.v[2] == other) {
      out[n++] = f;
      if (n == 2) break;
    }
  }
  return n;
}

void CTessellator::Legalize(uint32 a, uint32 b) {
  uint32 f[2];
  if (SharedFaces(a, b, f) < 2) return;
  if (IsOutlineEdge(a, b)) return;
  auto third = [this, a, b](uint32 fi) {
    const TFace& face = m_pFaces[fi];
    for (int32 k = 0; k < 2; ++k)
      if (face.v[k] != a && face.v[k] != b) return face.v[k];
    return face.v[2];
  };
  const uint32 c = third(f[0]), d = third(f[1]);
  m_scratch[0] = c;
  m_scratch[1] = d;
  m_scratch[2] = f[0];
  m_scratch[3] = f[1];
  const vec2i A = m_pVertices[a].pos, B = m_pVertices[b].pos, C = m_pVertices[c].pos, D = m_pVertices[d].pos;
  auto turn = [](const vec2i& p, const vec2i& q, const vec2i& r) {
    // sign of (q.y - p.y)(r.x - p.x) - (q.x - p.x)(r.y - p.y)
    return Sign(float(q.y - p.y) * float(r.x - p.x) - float(q.x - p.x) * float(r.y - p.y));
  };
  const int32 k1 = turn(A, B, C), k2 = turn(B, A, D), k3 = turn(C, D, A), k4 = turn(D, C, B);
  if (!(k3 == k4 && (k1 == 0 || k2 == 0 || k1 == k2))) return;
  const float bx = float(B.x) - float(A.x), by = float(B.y) - float(A.y);
  const float cx = float(C.x) - float(A.x), cy = float(C.y) - float(A.y);
  const float dx = float(D.x) - float(A.x), dy = float(D.y) - float(A.y);
  const float e1 = bx * cy - by * cx, e2 = bx * dy - by * dx, e3 = cx * dy - cy * dx;
  const float lhs = std::fabs((bx * bx + by * by) * e3 * (e2 - e1 - e3));
  const float rhs = std::fabs(e1 * e2 * ((dx - cx) * (dx - cx) + (dy - cy) * (dy - cy)));
  if (lhs <= rhs) return;
  TFace& f0 = m_pFaces[f[0]];
  TFace& f1 = m_pFaces[f[1]];
  for (int32 k = 0; k < 3; ++k)
    if (f0.v[k] == b) f0.v[k] = d;
  for (int32 k = 0; k < 3; ++k)
    if (f1.v[k] == a) f1.v[k] = c;
  m_pVertices[a].faces.erase(f[1]);
  m_pVertices[b].faces.erase(f[0]);
  m_pVertices[c].faces.insert(f[1]);
  m_pVertices[d].faces.insert(f[0]);
  m_pEdges->push_back(Edge(a, d));
  m_pEdges->push_back(Edge(d, b));
  m_pEdges->push_back(Edge(b, c));
  m_pEdges->push_back(Edge(c, a));
}

bool CTessellator::Triangulate(const int32* pointCount, const vec2i* points, uint16* outIndices, uint16* outIndexCount) {
  if (m_disabled) return true;
  const int32 n = *pointCount;
  // Indices and their count are 16 bits: a polygon whose n - 2 triangles need more than
  // 65535 indices cannot be described (its count would wrap).
  if (n < 3 || n > kMaxPolygonPoints || !m_pEdges || uint32(n) > max_num_vertices) return false;
  for (uint32& s : m_scratch) s = TQ7UINT_MAX;
  // The working ring's prev/next links over vertex ids, and the packed point list of the ear test
  // (positions of the ring's vertices in it, their ids and coordinates).
  const uint32 padded = (uint32(n) + kBlock - 1) / kBlock * kBlock;
  uint32* ring = static_cast<uint32*>(TQ7Alloc((uint32(n) * 4 + padded * 2) * sizeof(uint32)));
  if (!ring) return false;
  bool ok = false;
  try {
    ok = TriangulateRing(n, points, ring, outIndices, outIndexCount);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  TQ7Free(ring);
  return ok;
}

bool CTessellator::TriangulateRing(int32 n, const vec2i* points, uint32* ring, uint16* outIndices,
                                   uint16* outIndexCount) {
  uint32* rprev = ring;
  uint32* rnext = ring + n;
  uint32 first = TQ7UINT_MAX, last = TQ7UINT_MAX;
  for (int32 i = 0; i < n; ++i) {
    uint32 id = AddVertex(points[i], TQ7UINT_MAX, TQ7UINT_MAX);
    TQ7_ASSERT_TEXT(id != TQ7UINT_MAX, "vid_new!=TQ7UINT_MAX");
    if (id == TQ7UINT_MAX) return false;
    if (i > 0) {
      m_pVertices[id].prev = last;
      m_pVertices[last].next = id;
    } else {
      first = id;
    }
    last = id;
  }
  TQ7_ASSERT_TEXT(first != TQ7UINT_MAX, "vid_first!=TQ7UINT_MAX");
  TQ7_ASSERT_TEXT(last != TQ7UINT_MAX, "vid_first0!=TQ7UINT_MAX");
  m_pVertices[last].next = first;
  m_pVertices[first].prev = last;
  uint32* slot = ring + 2 * n;
  uint32* ids = ring + 3 * n;
  const uint32 padded = (uint32(n) + kBlock - 1) / kBlock * kBlock;
  int32* xs = reinterpret_cast<int32*>(ring + 4 * n);
  int32* ys = xs + padded;
  for (int32 i = 0; i < n; ++i) {
    rprev[i] = uint32(i == 0 ? n - 1 : i - 1);
    rnext[i] = uint32(i == n - 1 ? 0 : i + 1);
    slot[i] = ids[i] = uint32(i);
    xs[i] = points[i].x;
    ys[i] = points[i].y;
  }
  uint32 ringSize = uint32(n);
  uint32 ringHead = 0;
  const vec2i* P = points;
  int64 iterations = 0;
  uint32 cursor = ringHead;
  RingArea exact;
  exact.Start(P, rnext, ringHead, ringSize);
  // The area test's value only changes when an ear is cut.
  bool areaKnown = false;
  while (ringSize > 2) {
    if (!areaKnown) {
      areaKnown = true;
      if (!exact.SurelyNotDegenerate(ringSize)) {
        float area = 0;
        uint32 v = ringHead;
        for (uint32 k = 0; k < ringSize; ++k, v = rnext[v]) {
          const uint32 w = rnext[v];
          area += float(P[v].x) * float(P[w].y) - float(P[v].y) * float(P[w].x);
        }
        area *= 0.5f;
        if (std::fabs(area) < 1e-6f) {
          if (num_faces == 0) return false;
          break;
        }
      }
    }
    const uint32 a = cursor, b = rnext[a], c = rnext[b];
    const int32 turn = Sign(float(P[c].y - P[a].y) * float(P[b].x - P[a].x) - float(P[c].x - P[a].x) * float(P[b].y - P[a].y));
    if (iterations >= int64(100) * n) return false;
    ++iterations;
    if (ringSize > 3) {
      bool reject = turn != 1;
      if (!reject && num_vertices != 3) {
        // Pad the packed list to a whole block with a corner, which the test skips.
        const uint32 end = (ringSize + kBlock - 1) / kBlock * kBlock;
        for (uint32 k = ringSize; k < end; ++k) {
          xs[k] = P[a].x;
          ys[k] = P[a].y;
        }
        reject = AnyPointInside(xs, ys, ringSize, P[a], P[b], P[c]);
      }
      if (reject) {
        cursor = b;
        continue;
      }
    }
    AddFace(a, b, c);
    m_pEdges->push_back(Edge(a, b));
    m_pEdges->push_back(Edge(b, c));
    m_pEdges->push_back(Edge(c, a));
    // Unlink b, and move the last packed point into its place.
    rnext[a] = c;
    rprev[c] = a;
    if (ringHead == b) ringHead = c;
    --ringSize;
    const uint32 at = slot[b], moved = ids[ringSize];
    ids[at] = moved;
    slot[moved] = at;
    xs[at] = xs[ringSize];
    ys[at] = ys[ringSize];
    exact.Cut(P[a], P[b], P[c]);
    areaKnown = false;
    cursor = c;
  }
  while (!m_pEdges->empty()) {
    Edge e = m_pEdges->back();
    m_pEdges->pop_back();
    Legalize(e.first, e.second);
  }
  uint16 count = 0;
  for (uint32 f = 0; f < num_faces; ++f) {
    for (int32 k = 0; k < 3; ++k) outIndices[count + k] = uint16(m_pFaces[f].v[k]);
    count = uint16(count + 3);
  }
  *outIndexCount = count;
  return true;
}

// ---- TesselationVector ----------------------------------------------------------

void TesselationVector::resize(uint32 n, uint16 fill) {
  const uint32 size = this->size(), cap = uint32(m_capEnd - m_begin);
  if (n > cap) {
    uint32 newCap = cap + (cap < 1000 ? cap : 1000);
    if (newCap < n) newCap = n;
    uint16* p = static_cast<uint16*>(TQ7Alloc(newCap * 2));
    if (!p) {
      m_failed = true;
      return;
    }
    if (size) std::memcpy(p, m_begin, size * 2);
    TQ7Free(m_begin);
    m_begin = p;
    m_end = p + size;
    m_capEnd = p + newCap;
  }
  for (uint32 i = size; i < n; ++i) m_begin[i] = fill;
  m_end = m_begin + n;
}

// ---- CRenderer::Tesselate ---------------------------------------------------------

bool CRenderer::Tesselate(const vec2i* points, int32 count, TesselationVector& indices) {
  if (!indices.empty()) return true;
  if (!m_pTessellator || count < 0) return false;
  indices.resize(uint32(3 * count + 3), 0);
  if (indices.failed()) {
    indices.clear();
    return false;
  }
  uint16 indexCount = 0;
  int32 n = count;
  if (!m_pTessellator->Init(uint32(count), uint32(2 * count)) ||
      !m_pTessellator->Triangulate(&n, points, indices.data(), &indexCount)) {
    TQ7_RAISE(31, 0, kSource);
    indices.clear();
    return false;
  }
  bool ok = true;
  if (indexCount > indices.size()) {
    TQ7_LOG(TQ7_LOG_ERROR, "Vector overflow");
    indices.clear();
    ok = false;
  } else {
    indices.resize(indexCount);
  }
  if (n != count) {
    TQ7_LOG(TQ7_LOG_ERROR, "Tesselation error");
    return false;
  }
  return ok;
}
