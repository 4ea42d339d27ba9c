/*
 * Derives the grid sizes that tiles and square meshes share, and manages the buffers of one
 * square's mesh record. The manager computes its sizes once, and the record uses them to know how
 * many heights it holds. Copying and assignment both go through CopyContent, which expects an
 * emptied record, and Reset is what empties it.
 */
#include "Engine/MapRes/WorldMap/ElevationMesh.h"

#include <algorithm>

#include "Platform/System.h"

namespace {
// The position of the single set bit; asserts when there is not one.
uint32 Log2Exact(uint32 v) {
  TQ7_ASSERT_TEXT(v != 0 && (v & (v - 1)) == 0, "power of two plus one");
  uint32 n = 0;
  while (v > 1) {
    v >>= 1;
    ++n;
  }
  return n;
}
}  // namespace

// For example, 129 samples and 17 vertices give 128 tile cells (log2 7), 16 mesh cells (log2 4)
// and 8 tile cells per mesh cell.
tq7PElevationMeshMgr::tq7PElevationMeshMgr(uint32 tileSamples, uint32 meshVertices)
    : m_nTileSamples(tileSamples),
      m_nTileCells(tileSamples - 1),
      m_nMeshVertices(meshVertices),
      m_nMeshCells(meshVertices - 1),
      m_nTileCellsLog2(Log2Exact(tileSamples - 1)),
      m_nCellsPerMeshCell(meshVertices > 1 ? (tileSamples - 1) / (meshVertices - 1) : 0),
      m_nMeshCellsLog2(Log2Exact(meshVertices - 1)) {
  TQ7_ASSERT_TEXT(m_nMeshCells && m_nTileCells % m_nMeshCells == 0, "mesh cells divide tile cells");
}

TElvSquareMesh::TElvSquareMesh(tq7PElevationMeshMgr* meshMgr) : m_pMeshMgr(meshMgr) {}

TElvSquareMesh::TElvSquareMesh(const TElvSquareMesh& other) : m_pMeshMgr(other.m_pMeshMgr) { CopyContent(other); }

TElvSquareMesh& TElvSquareMesh::operator=(const TElvSquareMesh& other) {
  if (this != &other) {
    // Reset must come first because CopyContent overwrites the pointers without freeing them; the
    // self-check keeps it from wiping the source.
    Reset();
    m_pMeshMgr = other.m_pMeshMgr;
    CopyContent(other);
  }
  return *this;
}

TElvSquareMesh::~TElvSquareMesh() { Reset(); }

void TElvSquareMesh::CopyContent(const TElvSquareMesh& other) {
  m_nState = other.m_nState;
  m_rcBounds = other.m_rcBounds;
  m_nLowValue = other.m_nLowValue;
  m_nHighValue = other.m_nHighValue;
  m_nValue = other.m_nValue;
  m_aItems = other.m_aItems;
  // The buffer size is taken from this record's manager, so m_pMeshMgr must be set before the
  // copy.
  if (other.m_pHeights && m_pMeshMgr) {
    const uint32 n = m_pMeshMgr->m_nTileSamples * m_pMeshMgr->m_nTileSamples;
    m_pHeights = new uint16[n];
    std::copy(other.m_pHeights, other.m_pHeights + n, m_pHeights);
  }
  if (other.m_nVertices) {
    m_pVertices = new TVertex[other.m_nVertices];
    std::copy(other.m_pVertices, other.m_pVertices + other.m_nVertices, m_pVertices);
    m_nVertices = other.m_nVertices;
  }
  if (other.m_nIndices) {
    m_pIndices = new uint32[other.m_nIndices];
    std::copy(other.m_pIndices, other.m_pIndices + other.m_nIndices, m_pIndices);
    m_nIndices = other.m_nIndices;
  }
}

void TElvSquareMesh::Reset() {
  m_nState = 0;
  m_nValue = 0;
  m_rcBounds = recti();
  m_nLowValue = 0;
  m_nHighValue = 0;
  delete[] m_pHeights;
  m_pHeights = nullptr;
  // Swapping with an empty vector gives the slots' memory back, whereas clear() would keep the
  // capacity.
  std::vector<TElvMeshItem>().swap(m_aItems);
  // The count decides whether the buffer is freed, so pointer and count must be set together.
  if (m_nVertices) {
    delete[] m_pVertices;
    m_pVertices = nullptr;
    m_nVertices = 0;
  }
  if (m_pAlloc) {
    delete m_pAlloc;
    m_pAlloc = nullptr;
  }
  if (m_nIndices) {
    delete[] m_pIndices;
    m_pIndices = nullptr;
    m_nIndices = 0;
  }
}

uint32 TElvSquareMesh::GetMemorySize() const {
  uint32 size = 0;
  if (m_pHeights && m_pMeshMgr) size += 2 * m_pMeshMgr->m_nTileSamples * m_pMeshMgr->m_nTileSamples;
  size += m_nVertices * uint32(sizeof(TVertex));
  size += uint32(m_aItems.capacity() * sizeof(TElvMeshItem));
  return size;
}
