// CAraTileData: the areas of one quadtree tile in fifteen area types:
// polygons (types 0-9, CTESAraData) and lines (types 10-14, CBORAraData, with
// dash segments for railways and level-0 borders), decoded from the tile's
// area section into the tile's arena.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class CQTMapMgr;
class CQTreeNode;
class CMapScene;
class CMapController;
class CMapDB;
class tq7PBlockAlloc;
class CTessellator;

enum : uint16 {
  kAF_Visible = 0x0001,
  kAF_Labelled = 0x0002,
  kAF_LabelOnScreen = 0x0004,
  kAF_HiddenWhileLabelled = 0x0008,
  kAF_Fan = 0x0800,
  kAF_Named2 = 0x2000,
  kAF_Named = 0x4000,
};

// The view an area culling needs: the camera's rectangle test, the dash
// settings and the tessellator that triangulates the polygons the map gave
// no triangles (one per thread: tile jobs cull in parallel; none leaves
// them without triangles).
struct TAreaView {
  const CMapController* controller = nullptr;
  float dashUnit = 1.0f;           // the renderer's dash unit
  double mapUnitsPerPixel = 1.0;   // the camera's
  CTessellator* tessellator = nullptr;
};

class CSMPAraData {
 public:
  CSMPAraData() {}
  virtual ~CSMPAraData() {}
  CSMPAraData(const CSMPAraData&) = delete;
  CSMPAraData& operator=(const CSMPAraData&) = delete;
  virtual bool Culling(CMapScene* scene, uint32 type, uint32 status, const TAreaView& view);
  // The cached name, read on first use; false without a name.
  bool GetName(CMapDB* db, tq7PBlockAlloc* arena, wchar*& name);

  uint16 m_flags = 0;
  uint16 m_numPoints = 0;
  uint32 m_nameId = 0xFFFFFFFFu;
  vec2i* m_pPoints = nullptr;
  tq7std::vector<uint16> m_triangles;
  recti m_bounds;
  wchar* m_pName = nullptr;
  uint32 m_tileId = 0xFFFFFFFFu;
  uint8 m_borderLevel = 0;

  // Visible: 0x0001 unless 0x0008 holds it back; hidden: 0x0001 cleared,
  // 0x0008 set when the label was on screen.
  void ApplyVerdict(bool visible);
};

class CTESAraData : public CSMPAraData {
 public:
  bool Culling(CMapScene* scene, uint32 type, uint32 status, const TAreaView& view) override;
  // The triangles (3 indices each, below the ring's distinct point count)
  // of a closed ring whose last point repeats its first, of either winding;
  // false when the tessellator finds none (a ring without area, one that
  // crosses itself).
  static bool Triangulate(CTessellator& tessellator, const vec2i* points, int32 count, tq7std::vector<uint16>& out);
  // The tessellator failed on the ring: it is not asked again.
  bool m_untriangulable = false;
};

class CBORAraData : public CSMPAraData {
 public:
  bool Culling(CMapScene* scene, uint32 type, uint32 status, const TAreaView& view) override;
  // Dash pieces (start, end pairs in map units x 32) of a polyline.
  static bool ComputeStippleLineSegments(const vec2i* points, int32 count, float dash, tq7std::vector<vec2i>& out);
  tq7std::vector<vec2i> m_dashes;
  float m_dashLength = -1.0f;
};

class CAraTileData {
 public:
  enum { kAREA_NUM_TYPES = 15, kAreasLayerGroup = 3 };
  explicit CAraTileData(tq7PBlockAlloc* arena) : m_pArena(arena) {}
  ~CAraTileData() { Clear(); }
  CAraTileData(const CAraTileData&) = delete;
  CAraTileData& operator=(const CAraTileData&) = delete;

  bool Load(CQTMapMgr* map, CQTreeNode* node, const uint8* data, uint32 size);
  bool Culling(CMapScene* scene, uint32 status, const TAreaView& view);
  void ForgetNames();

  // count new areas of the type in the arena (polygons below type 10, lines
  // from 10) for the caller to set up (replaces what the type held); their
  // list, null without memory.
  CSMPAraData** NewAreas(uint32 type, uint32 count);
  uint32 GetCount(uint32 type) const { return type < kAREA_NUM_TYPES ? m_counts[type] : 0; }
  CSMPAraData* GetArea(uint32 type, uint32 i) const {
    return type < kAREA_NUM_TYPES && i < m_counts[type] ? m_pAraPLists[type][i] : nullptr;
  }

 private:
  void Clear();
  bool Fail(uint32 tileId);
  tq7PBlockAlloc* m_pArena;
  uint8 m_cleared = 0;
  uint16 m_counts[kAREA_NUM_TYPES] = {};
  CSMPAraData** m_pAraPLists[kAREA_NUM_TYPES] = {};
};
