// The terrain geometry shared by elevation tiles and satellite squares: an
// elevation tile has N x N height samples, the mesh of one satellite square
// M x M vertices (both a power of two plus one), and one mesh cell spans
// (N - 1) / (M - 1) tile cells per side.
#pragma once
#include <vector>

#include "Platform/BlockAlloc.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class tq7PElevationMeshMgr : public tq7Alloc {
 public:
  // Each argument must be a power of two plus one, and the mesh cells must
  // divide the tile cells.
  tq7PElevationMeshMgr(uint32 tileSamples, uint32 meshVertices);

  // Squared distance from the camera eye to a point in map units.
  virtual uint64 GetCameraDistanceSq(const int32 point[3]) const = 0;
  virtual uint32 GetTerrainValueA() const = 0;
  virtual uint32 GetTerrainValueB() const = 0;
  virtual uint64 GetTerrainValueC() const = 0;
  virtual uint32 GetTerrainValueD() const = 0;

  uint32 m_nTileSamples;
  uint32 m_nTileCells;
  uint32 m_nMeshVertices;
  uint32 m_nMeshCells;
  uint32 m_nTileCellsLog2;
  uint32 m_nCellsPerMeshCell;
  uint32 m_nMeshCellsLog2;

 protected:
  // Owners are never deleted through this base.
  ~tq7PElevationMeshMgr() {}
};

struct TElvMeshItem {
  typedef std::vector<std::pair<int32, int32>> TPairs;
  uint32 m_nValue = 0;
  uint8 m_nKind = 0;
  TPairs m_aLists[4];
  uint16 m_nFlags = 0;
};

// The mesh record of one satellite square. It owns every buffer it points
// to; a copy duplicates the heights, vertices, indices and items and gets
// no arena of its own, so nothing is owned twice.
struct TElvSquareMesh {
  struct TVertex {
    int32 x, y, z;
  };

  explicit TElvSquareMesh(tq7PElevationMeshMgr* meshMgr);
  TElvSquareMesh(const TElvSquareMesh& other);
  TElvSquareMesh& operator=(const TElvSquareMesh& other);
  ~TElvSquareMesh();

  // Releases the content and clears the state; keeps the mesh manager.
  void Reset();
  // Bytes held: the heights copy, the vertices and the item slots.
  uint32 GetMemorySize() const;

  uint8 m_nState = 0;
  uint16* m_pHeights = nullptr;
  std::vector<TElvMeshItem> m_aItems;
  TVertex* m_pVertices = nullptr;
  uint32 m_nVertices = 0;
  recti m_rcBounds;
  int16 m_nLowValue = 0;
  int16 m_nHighValue = -32768;
  uint32 m_nValue = 0;
  tq7PElevationMeshMgr* m_pMeshMgr;
  tq7PBlockAlloc* m_pAlloc = nullptr;
  uint32* m_pIndices = nullptr;
  uint32 m_nIndices = 0;

 private:
  void CopyContent(const TElvSquareMesh& other);
};
