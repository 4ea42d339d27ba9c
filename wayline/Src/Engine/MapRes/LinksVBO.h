// CLinksVBO: the roads of one tile as degenerate-joined triangle strips in
// three vertex buffers (casings, fills, marked casings), classes appended
// from 10 down to 0 after the tunnels, drawn so that major roads lie on top.
#pragma once
#include "Engine/MapRes/LineOutline.h"
#include "Engine/MapRes/MapVBO.h"

class CLink;

class CLinksVBO : public CMapVBO, public tq7Alloc, public IOpenGLStatus {
 public:
  enum { kArrays = 3, kClasses = 11, kTunnelLayer = 11, kChunk = 65536 };
  enum { kCasings = 0, kFills = 1, kMarked = 2 };
  // Index of a build array of the renderer's pools: set 0 or 1, array 0..2.
  static int32 BuildArrayIndex(int32 set, int32 array) { return set * 3 + array; }

  CLinksVBO(IVBOScene* scene, CQTreeNode* node) : CMapVBO(scene, node, kVBO_Roads) {}
  ~CLinksVBO() override;
  void Release() override;
  bool Create() override;
  void Upload() override;
  void OnContextReset() override { Invalidate(); }
  // The road classes and the tunnel layer shown (bits 0 to 11), the marked
  // casings' layer (bit 12).
  uint32 ShownLayers() override;

  // One pass of one class group (pass 0 tunnels, 1 casings, 2 fills; groups
  // 0 = classes 10..3, 1 = 2, 2 = 1, 3 = 0).
  void DrawLinks(int32 pass, int32 group);
  // The road pass over the visible nodes: hand-overs, then the draw order.
  static bool RenderLinks(IVBOScene* scene, CQTreeNode* const* nodes, int32 count);

  // Built state.
  bool IsCompact() const { return m_compact; }
  int32 GetStride() const { return m_compact ? 4 : 8; }
  uint32 GetTotal(int32 array) const { return m_total[array]; }
  // Class c occupies [GetOffset(a, c + 1), GetOffset(a, c)); index 11 ends the tunnels.
  uint32 GetOffset(int32 array, int32 index) const { return m_offset[array][index]; }
  uint32 GetBufferId(int32 array) const { return m_ids[array]; }
  const TVBOBuildArray* GetArray(int32 array) const { return m_pArrays[array]; }

 private:
  bool CreateNormal();
  bool CreateElevation();
  void ForgetIds() override;
  bool AddLink(const CLink& link, int32 cls, bool detailed, bool marked);
  bool AppendStrip(int32 array, const vec2i* p, int32 n);
  bool PutVertex(int32 array, const vec2i& p);
  void DrawRange(int32 array, uint32 start, uint32 end);

  TVBOBuildArray* m_pArrays[kArrays] = {nullptr, nullptr, nullptr};
  uint32 m_total[kArrays] = {0, 0, 0};
  uint32 m_offset[kArrays][kClasses + 1] = {};
  uint32 m_ids[kArrays] = {0, 0, 0};
  bool m_compact = false;
  int32 m_originX = 0, m_originY = 0;  // tile corner x 32 (+ 31744 when compact)
  CLineTables m_tables;
  vec2i* m_pWork[2] = {nullptr, nullptr};
  int32 m_workCapacity = 0;
};
