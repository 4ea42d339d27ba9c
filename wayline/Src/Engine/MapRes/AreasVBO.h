// CAreasVBO: the areas of one tile (filled polygons and the line types
// outlined as strips) in one vertex buffer of x, y and colour and one 16-bit
// index buffer cut into batches of at most 65532 indexes, each batch counting
// its vertices from its own base.
#pragma once
#include "Engine/MapRes/LineOutline.h"
#include "Engine/MapRes/MapVBO.h"

class CAreasVBO : public CMapVBO, public tq7Alloc, public IOpenGLStatus {
 public:
  enum { kBatch = TVBOIndexBatches::kBatch, kTypes = 15, kPasses = 16, kStride = 12 };
  static int32 BuildArrayIndex(int32 set, int32 array) { return 8 + set * 2 + array; }

  CAreasVBO(IVBOScene* scene, CQTreeNode* node) : CMapVBO(scene, node, kVBO_Areas) {}
  ~CAreasVBO() override;
  void Release() override;
  bool Create() override;
  void Upload() override;
  void OnContextReset() override { Invalidate(); }
  // The area types shown (bit t: type t of the areas' layer group).
  uint32 ShownLayers() override;

  // Pass 0 draws the tile's areas; true when it drew.
  bool DrawAreas(int32 pass);
  // The areas pass over the visible nodes, with stencil mode when a node
  // drawn in place of its children is above the two lowest levels.
  static bool RenderAreas(IVBOScene* scene, CQTreeNode* const* nodes, int32 count);

  uint32 GetVertexCount() const { return m_vertexFloats / 3; }
  uint32 GetIndexCount() const { return m_indexes.total; }
  int32 GetBatchCount() const { return m_indexes.count; }
  uint32 GetBatchBase(int32 k) const { return m_indexes.Base(k); }
  uint32 GetBufferId(int32 which) const { return m_ids[which]; }
  const TVBOBuildArray* GetArray(int32 which) const { return m_pArrays[which]; }

 private:
  void ForgetIds() override;
  bool BeginIndexes(uint32 k) { return m_indexes.Begin(k, m_vertexFloats / 3, int32(TileId())); }
  uint32 TileId() const;
  bool PutVertex(float x, float y, uint32 colour);
  bool PutIndex(uint32 vertex) { return m_indexes.Put(vertex); }
  bool AddStrip(const vec2i* strip, int32 n, uint32 colour);
  bool AddPolygon(const vec2i* points, int32 n, const uint16* triangles, uint32 count, uint32 colour);

  TVBOBuildArray* m_pArrays[2] = {nullptr, nullptr};
  uint32 m_vertexFloats = 0;
  TVBOIndexBatches m_indexes;
  uint32 m_ids[2] = {0, 0};
  uint32 m_drawable = 0;
  int32 m_originX = 0, m_originY = 0;
  CLineTables m_tables;
  vec2i* m_pWork = nullptr;
  int32 m_workCapacity = 0;
};
