// CAreasVBO: the areas of one tile (filled polygons and the line types
// outlined as strips) in one vertex buffer of x, y and colour and one 16-bit
// index buffer cut into batches of at most 65532 indexes, each batch counting
// its vertices from its own base.
#pragma once
#include "Engine/MapRes/LineOutline.h"
#include "Engine/MapRes/MapVBO.h"

class CAreasVBO : public CMapVBO, public tq7Alloc, public IOpenGLStatus {
 public:
  enum { kBatch = 65532, kMaxBatches = 100, kTypes = 15, kPasses = 16, kStride = 12 };
  static int32 BuildArrayIndex(int32 set, int32 array) { return 8 + set * 2 + array; }

  CAreasVBO(IVBOScene* scene, CQTreeNode* node) : CMapVBO(scene, node, kVBO_Areas) {}
  ~CAreasVBO() override;
  void Release() override;
  bool Create() override;
  void Upload() override;
  void OnContextReset() override { Invalidate(); }

  // Pass 0 draws the tile's areas; true when it drew.
  bool DrawAreas(int32 pass);
  // The areas pass over the visible nodes, with stencil mode when a node
  // drawn in place of its children is above the two lowest levels.
  static bool RenderAreas(IVBOScene* scene, CQTreeNode* const* nodes, int32 count);

  uint32 GetVertexCount() const { return m_vertexFloats / 3; }
  uint32 GetIndexCount() const { return m_indexTotal; }
  int32 GetBatchCount() const { return m_numBatches; }
  uint32 GetBatchBase(int32 k) const { return k >= 0 && k < m_numBatches ? m_batchStarts[k] : 0; }
  uint32 GetBufferId(int32 which) const { return m_ids[which]; }
  const TVBOBuildArray* GetArray(int32 which) const { return m_pArrays[which]; }

 private:
  void ForgetIds() override;
  // Room for k more indexes in the current batch (a new batch when they
  // would reach 65533); false when the batch list is full.
  bool BeginIndexes(uint32 k);
  bool PutVertex(float x, float y, uint32 colour);
  bool PutIndex(uint32 vertex);
  bool AddStrip(const vec2i* strip, int32 n, uint32 colour);
  bool AddPolygon(const vec2i* points, int32 n, const uint16* triangles, uint32 count, uint32 colour);

  TVBOBuildArray* m_pArrays[2] = {nullptr, nullptr};
  uint32 m_vertexFloats = 0, m_indexTotal = 0, m_batchCount = 0;
  uint32 m_batchStarts[kMaxBatches] = {};
  int32 m_numBatches = 0;
  uint32 m_ids[2] = {0, 0};
  uint32 m_drawable = 0;
  int32 m_originX = 0, m_originY = 0;
  bool m_full = false;
  CLineTables m_tables;
  vec2i* m_pWork = nullptr;
  int32 m_workCapacity = 0;
};
