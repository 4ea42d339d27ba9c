// CBuildingsVBO: the 3D blocks of a tile's buildings (vertical faces
// extruded from footprints) in one vertex buffer of x, height, y and a
// shading attribute, with a face index set and an edge index set.
#pragma once
#include "Engine/MapRes/MapVBO.h"

// One footprint of a building: points relative to the building's origin
// and indexes of its vertices (two per point: bottom 2i, top 2i + 1).
struct TBuildingFootprint {
  const int16* points = nullptr;  // x, y pairs
  const uint16* faces = nullptr;
  const uint16* edges = nullptr;
  uint16 pointCount = 0;  // low 15 bits
  uint16 faceCount = 0, edgeCount = 0;
  uint16 height = 0;
  int32 ground = 0;
};
struct TBuildingObject {
  int32 kind = 0;  // kind 3 is not built into blocks
  bool loaded = false;
  vec2i origin;
  const TBuildingFootprint* footprints = nullptr;
  uint32 footprintCount = 0;
};
// The buildings a tile node holds (its buildings data).
struct TBuildingList {
  const TBuildingObject* items = nullptr;
  uint32 count = 0;
};

class CBuildingsVBO : public CMapVBO, public tq7Alloc, public IOpenGLStatus {
 public:
  enum { kStride = 16, kEdgesVariant = 48, kSkippedKind = 3 };
  enum : uint32 { kBottom = 0x7FFF0000u, kTop = 0x00200000u };
  static int32 BuildArrayIndex(int32 set, int32 array) { return 12 + set * 3 + array; }

  CBuildingsVBO(IVBOScene* scene, CQTreeNode* node) : CMapVBO(scene, node, kVBO_Buildings) {}
  ~CBuildingsVBO() override;
  void Release() override;
  bool Create() override;
  void Upload() override;
  void OnContextReset() override { Invalidate(); }
  // Pass 0 the faces, 1 the edges, in chunks from their batch bases.
  void DrawBuildings(int32 pass);
  // The buildings pass over the visible nodes: hand-overs, the faces in
  // white (the global map alpha), then in outline mode, one pixel wide, the
  // edges in the opaque colour of area layer 17 (with edges the faces lie
  // a little deeper so that the edges over them show).
  static bool RenderBuildings(IVBOScene* scene, CQTreeNode* const* nodes, int32 count);

  uint32 GetVertexCount() const { return m_vertices; }
  const TVBOIndexBatches& GetIndexes(int32 pass) const { return m_indexes[pass]; }
  uint32 GetBufferId(int32 which) const { return m_ids[which]; }

 private:
  void ForgetIds() override;
  bool AddFootprint(const TBuildingObject& b, const TBuildingFootprint& f, int32 ground, bool edges);

  TVBOBuildArray* m_pArrays[3] = {nullptr, nullptr, nullptr};
  TVBOIndexBatches m_indexes[2];
  uint32 m_vertices = 0;
  uint32 m_ids[3] = {0, 0, 0};
  uint32 m_drawable[2] = {0, 0};
};
