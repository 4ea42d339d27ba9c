// Vertex lists handed to the draw contexts' vertex-list polygons: records of
// position, depth and texture coordinates, one closed outline or several.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

struct TVertex {
  int32 x, y, z, u, v;
};

class tq7PVertexList {
 public:
  tq7PVertexList(const TVertex* vertices, int32 count) : m_vertices(vertices), m_count(count) {}
  virtual ~tq7PVertexList() {}
  // Bounding rectangle of the points (inclusive).
  recti GetBounds() const {
    if (m_count <= 0) return recti(0, 0, 0, 0);
    recti r(m_vertices[0].x, m_vertices[0].y, m_vertices[0].x, m_vertices[0].y);
    for (int32 i = 1; i < m_count; ++i) {
      const TVertex& v = m_vertices[i];
      if (v.x < r.left) r.left = v.x;
      if (v.x > r.right) r.right = v.x;
      if (v.y < r.top) r.top = v.y;
      if (v.y > r.bottom) r.bottom = v.y;
    }
    return r;
  }
  vec2i GetPoint(int32 i) const { return vec2i(m_vertices[i].x, m_vertices[i].y); }
  int32 GetCount() const { return m_count; }
  const TVertex* GetVertices() const { return m_vertices; }

 private:
  const TVertex* m_vertices;
  int32 m_count;
};

// Several closed outlines following each other in one record array.
class tq7PMultiVertexList : public tq7PVertexList {
 public:
  tq7PMultiVertexList(const TVertex* vertices, const int32* partLengths, int32 partCount)
      : tq7PVertexList(vertices, Sum(partLengths, partCount)),
        m_parts(partLengths),
        m_partCount(partCount) {}
  const int32* GetPartLengths() const { return m_parts; }
  int32 GetPartCount() const { return m_partCount; }

 private:
  static int32 Sum(const int32* n, int32 parts) {
    int32 s = 0;
    for (int32 i = 0; i < parts; ++i) s += n[i] > 0 ? n[i] : 0;
    return s;
  }
  const int32* m_parts;
  int32 m_partCount;
};
