// Triangulation of one simple polygon (a closed ring of integer points) by
// ear cutting, improved with Delaunay edge flips that never touch the
// outline; the result is 16-bit indices into the input points.
#pragma once
#include <vector>
#include <set>
#include <utility>

#include "Engine/Graphics/Hardware/TextureManager.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"

#define TQ7UINT_MAX 0xFFFFFFFFu

// A small triangle-mesh store with fixed capacities.
class CSectionTrg : public tq7Alloc {
 public:
  struct TVertex {
    vec2i pos;
    uint32 prev;
    uint32 next;
    std::set<uint32, std::less<uint32>, TQ7StdAllocator<uint32>> faces;
  };
  struct TFace {
    uint32 v[3];
  };

  CSectionTrg() = default;
  virtual ~CSectionTrg();
  virtual bool Init(uint32 maxVertices, uint32 maxFaces);
  virtual uint32 AddVertex(const vec2i& point, uint32 prev, uint32 next);
  virtual uint32 AddFace(uint32 v1, uint32 v2, uint32 v3);

  uint32 GetVertexCount() const { return num_vertices; }
  uint32 GetFaceCount() const { return num_faces; }
  const TFace& GetFace(uint32 i) const { return m_pFaces[i]; }

 protected:
  TVertex* m_pVertices = nullptr;
  TFace* m_pFaces = nullptr;
  uint32 max_num_vertices = 0;
  uint32 max_num_faces = 0;
  uint32 num_vertices = 0;
  uint32 num_faces = 0;
};

class CTessellator : public CSectionTrg {
 public:
  CTessellator() = default;
  ~CTessellator() override;
  bool Init(uint32 maxVertices, uint32 maxFaces) override;
  // The largest outline whose n - 2 triangles' indices a 16-bit count holds.
  static constexpr int32 kMaxPolygonPoints = 65535 / 3 + 2;
  // pointCount points of one closed outline; writes 3 indices a triangle and
  // their count. Larger outlines than kMaxPolygonPoints are refused.
  virtual bool Triangulate(const int32* pointCount, const vec2i* points, uint16* outIndices, uint16* outIndexCount);

 protected:
  bool TriangulateRing(int32 n, const vec2i* points, uint32* ring, uint16* outIndices, uint16* outIndexCount);

 public:
  void SetDisabled(int32 disabled) { m_disabled = disabled; }
  int32 IsDisabled() const { return m_disabled; }

 private:
  typedef std::pair<uint32, uint32> Edge;
  void Legalize(uint32 a, uint32 b);
  int32 SharedFaces(uint32 a, uint32 b, uint32 out[2]) const;
  bool IsOutlineEdge(uint32 a, uint32 b) const;

  std::vector<Edge, TQ7StdAllocator<Edge>>* m_pEdges = nullptr;
  uint32 m_scratch[4] = {TQ7UINT_MAX, TQ7UINT_MAX, TQ7UINT_MAX, TQ7UINT_MAX};
  int32 m_disabled = 1;
};

// A growable list of 16-bit indices; a failed growth sets the flag and keeps
// the contents.
class TesselationVector {
 public:
  TesselationVector() = default;
  ~TesselationVector() { TQ7Free(m_begin); }
  TesselationVector(const TesselationVector&) = delete;
  TesselationVector& operator=(const TesselationVector&) = delete;
  uint32 size() const { return uint32(m_end - m_begin); }
  bool empty() const { return m_end == m_begin; }
  uint16* data() { return m_begin; }
  uint16 operator[](uint32 i) const { return m_begin[i]; }
  bool failed() const { return m_failed; }
  void clear() { m_end = m_begin; }
  void resize(uint32 n, uint16 fill = 0);
  void push_back(uint16 v) { resize(size() + 1, v); }

 private:
  uint16* m_begin = nullptr;
  uint16* m_end = nullptr;
  uint16* m_capEnd = nullptr;
  bool m_failed = false;
};
