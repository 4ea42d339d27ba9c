/*
 * Turns one tile's areas into triangles, loads them into two buffers and draws them. Create writes
 * vertices and indexes into build arrays borrowed from the renderer, Upload copies these into the
 * buffers, and DrawAreas replays the index batches. The arrays are picked by set number and
 * emptied at each Create, so Upload has to run before another build takes the same set. Positions
 * are map units times 32, relative to the tile's left and top. RenderAreas runs the build pass
 * over the nodes and then draws them, masking with the stencil where tiles of different levels may
 * overlap.
 */
#include "Engine/MapRes/AreasVBO.h"

#include <cstring>

#include "Engine/MapRes/AraTileData.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/Logger.h"

namespace {
const int32 kAreaGroup = 3, kRailways = 11, kBorders = 13, kFirstLineType = 10;
const uint32 kGreyBorder = 0xFFC0C0C0u;
}  // namespace

CAreasVBO::~CAreasVBO() {
  Release();
  TQ7Free(m_pWork);
}

// Frees the buffers and zeroes the counts, so that a draw before the next Upload finds nothing.
// The build arrays are the renderer's and are left alone; the outline work buffer stays for the
// next Create.
void CAreasVBO::Release() {
  for (uint32& id : m_ids)
    if (id && m_pRenderer) m_pRenderer->DeleteBuffer(id);
  m_ids[0] = m_ids[1] = 0;
  m_vertexFloats = m_drawable = 0;
  m_indexes = TVBOIndexBatches();
  m_indexes.count = 0;
}

// Drops the ids without deleting the buffers, where Release deletes them. m_drawable keeps its
// value, so DrawAreas tests m_ids[0] as well.
void CAreasVBO::ForgetIds() { m_ids[0] = m_ids[1] = 0; }

bool CAreasVBO::PutVertex(float x, float y, uint32 colour) {
  TVBOBuildArray& a = *m_pArrays[0];
  if (!VBOArrayReserve(a, kStride)) return false;
  uint8* at = static_cast<uint8*>(a.pData) + a.nSpare;
  const float xy[2] = {x, y};
  std::memcpy(at, xy, 8);
  std::memcpy(at + 8, &colour, 4);
  a.nSpare += kStride;
  // Counts 4-byte units, the colour included: three to a vertex, hence the divisions by 3
  // elsewhere.
  m_vertexFloats += 3;
  return true;
}

uint32 CAreasVBO::TileId() const { return m_pNode ? m_pNode->GetTileId() : 0; }

// Strip points already carry the factor 32, unlike polygon points, which AddPolygon scales itself.
// The last of the n points is not used.
bool CAreasVBO::AddStrip(const vec2i* s, int32 n, uint32 colour) {
  // n - 1 vertices, 3 (n - 3) indexes
  if (n < 4) return true;
  const uint32 k = 3u * uint32(n - 3);
  if (k > kBatch) return true;  // more than one batch holds
  // A full batch list is reported as success: Create's loops see the flag, stop, and keep what was
  // built so far. Any other refusal fails the build.
  if (!BeginIndexes(k)) return m_indexes.full;
  const uint32 v = m_vertexFloats / 3;
  // The origin is subtracted as an integer before the conversion, because a float would lose the
  // low bits of a full map coordinate.
  for (int32 i = 0; i < n - 1; ++i)
    if (!PutVertex(float(s[i].x - m_originX), float(s[i].y - m_originY), colour)) return false;
  for (uint32 t = 0; t + 3 < uint32(n); ++t) {
    // Every second triangle swaps its last two corners so that all of them wind the same way. With
    // n = 5 there are 4 vertices and the triangles 0 1 2 and 1 3 2.
    const bool even = (t & 1) == 0;
    if (!PutIndex(v + t) || !PutIndex(v + t + (even ? 1 : 2)) || !PutIndex(v + t + (even ? 2 : 1))) return false;
  }
  return true;
}

bool CAreasVBO::AddPolygon(const vec2i* p, int32 n, const uint16* tri, uint32 count, uint32 colour) {
  // the ring's points without the closing one; an index of the closing
  // point is its first
  const int32 nv = n - 1;
  // A polygon without triangles is skipped rather than failed, so one ring that could not be
  // triangulated does not cost the tile its other areas.
  if (nv < 3 || !count || !tri) return true;
  if (count > kBatch) return true;
  if (!BeginIndexes(count)) return m_indexes.full;
  const uint32 v = m_vertexFloats / 3;
  for (int32 i = 0; i < nv; ++i)
    if (!PutVertex(float(p[i].x * 32 - m_originX), float(p[i].y * 32 - m_originY), colour)) return false;
  // A square ring has 5 points and nv = 4, so index 4 turns into 0 and no index reaches past the
  // vertices just written.
  for (uint32 i = 0; i < count; ++i)
    if (!PutIndex(v + (tri[i] >= uint32(nv) ? 0u : tri[i]))) return false;
  return true;
}

uint32 CAreasVBO::ShownLayers() {
  if (!m_pScene) return 0;
  uint32 mask = 0;
  for (int32 type = 0; type < kTypes; ++type)
    if (m_pScene->IsLayerVisible(kAreaGroup, type)) mask |= 1u << type;
  return mask;
}

bool CAreasVBO::Create() {
  RegisterOnce(this);
  if (!m_pRenderer || !m_pNode) return false;
  // Recorded ahead of the early returns below, so that an empty build also carries the layer mask
  // it was made for.
  SetBuiltLayers(ShownLayers());
  const int32 set = ChooseSet();
  for (int32 a = 0; a < 2; ++a) {
    m_pArrays[a] = m_pRenderer->GetBuildArray(BuildArrayIndex(set, a));
    if (!m_pArrays[a]) return false;
    m_pArrays[a]->nSpare = 0;
  }
  m_vertexFloats = 0;
  m_indexes.Reset(m_pArrays[1]);
  if (m_pScene->IsElevationMode()) {
    TQ7_LOG(TQ7_LOG_ERROR, "Failed to find elevation tile for %d", int32(m_pNode->GetTileId()));
    m_indexes.count = 0;
    return true;
  }
  const recti& r = m_pNode->GetRect();
  m_originX = r.left * 32;
  m_originY = r.top * 32;
  CAraTileData* areas = m_pNode->GetAreas();
  if (!areas || m_pScene->IsSatelliteShown()) return true;
  m_tables = m_pScene->GetLineTables();
  const uint8 alpha = m_pScene->GetGlobalMapAlpha();
  // Passes 0 to 14 are the area types in order. Pass 15 takes the railways (type 11) again with
  // its own colour and the dash pieces, which land over the solid line of pass 11.
  for (int32 pass = 0; pass < kPasses && !m_indexes.full; ++pass) {
    const int32 type = pass < kTypes ? pass : kRailways;
    if (!m_pScene->IsLayerVisible(kAreaGroup, type)) continue;
    const uint32 colour = VBOApplyMapAlpha(m_pScene->GetAreaColour(pass), alpha);
    const bool line = type >= kFirstLineType;
    if (line) {
      const float w = m_pScene->GetLineWidth(kAreaGroup, type, 0);
      // Only the second width is used: the outline below passes null for the other margin. A
      // negative width becomes 0.
      m_tables.SetWidths(0, w > 0 ? w : 0);
    }
    for (uint32 i = 0; i < areas->GetCount(uint32(type)) && !m_indexes.full; ++i) {
      CSMPAraData* area = areas->GetArea(uint32(type), uint32(i));
      if (!line) {
        if (!AddPolygon(area->m_pPoints, area->m_numPoints, area->m_triangles.data(),
                        uint32(area->m_triangles.size()), colour))
          return false;
        continue;
      }
      // Borders of level 1 are solid grey and those of level 0 dashed in the layer's colour; other
      // levels are solid in the layer's colour.
      const uint32 c = type == kBorders && area->m_borderLevel == 1 ? kGreyBorder : colour;
      const bool dashed = pass == kPasses - 1 || (type == kBorders && area->m_borderLevel == 0);
      // one strip per dash piece, or one of the whole ring
      const tq7std::vector<vec2i>& dashes = static_cast<CBORAraData*>(area)->m_dashes;
      // Dashes are stored as start and end pairs: 6 points give 3 pieces, and piece 1 starts at
      // entry 2. A dashed line whose dashes were not computed gives no pieces.
      const uint32 pieces = dashed ? uint32(dashes.size() / 2) : 1;
      for (uint32 d = 0; d < pieces; ++d) {
        const vec2i* pts = dashed ? &dashes[2 * d] : area->m_pPoints;
        const int32 n = dashed ? 2 : area->m_numPoints;
        // The work buffer only grows and its old contents are not needed, so it is freed before
        // the larger one is requested. A failed request sets the capacity to 0, which makes the
        // next line try again.
        if (LineOutline::Capacity(n) > m_workCapacity) {
          TQ7Free(m_pWork);
          m_pWork = static_cast<vec2i*>(TQ7Alloc(uint32(LineOutline::Capacity(n)) * uint32(sizeof(vec2i))));
          m_workCapacity = m_pWork ? LineOutline::Capacity(n) : 0;
          if (!m_pWork) return false;
        }
        int32 count = 0;
        if (!LineOutline::Outline2D(m_tables, pts, n, count, m_pWork, nullptr, dashed)) {
          TQ7_LOG(TQ7_LOG_ERROR, "Compute area margin points failed!");
          return false;
        }
        if (!AddStrip(m_pWork, count, c)) return false;
      }
    }
  }
  return true;
}

void CAreasVBO::Upload() {
  if (m_vertexFloats && m_pArrays[0])
    m_ids[0] = m_pRenderer->CreateBuffer(kVBO_VertexData, m_pArrays[0]->pData, m_pArrays[0]->nSpare);
  if (m_indexes.total && m_pArrays[1])
    m_ids[1] = m_pRenderer->CreateBuffer(kVBO_IndexData, m_pArrays[1]->pData, m_pArrays[1]->nSpare);
  // Without an index buffer the count is 0, and DrawAreas then skips the tile.
  m_drawable = m_ids[1] ? m_indexes.total : 0;
}

// The result matters to RenderAreas: only a tile that drew marks its rectangle in the stencil.
bool CAreasVBO::DrawAreas(int32 pass) {
  if (pass != 0 || !m_pNode || !m_pRenderer) return false;
  if (!VBONodeHasData(*m_pNode, kVBO_Areas) || !m_pScene->IsRectVisible(m_pNode->GetRect())) return false;
  if (!m_drawable || !m_ids[0]) return false;
  IVBORenderer* r = m_pRenderer;
  const bool plane = !m_pScene->IsElevationMode();
  r->SetTileOrigin(m_pNode->GetRect(), false);
  const int32 chunks = m_indexes.Draw(m_drawable, [&](uint32 first, uint32 n, uint32 base) {
    r->SetState(kVBO_StateBlend, true);
    if (plane) r->SetMapPlane(true);
    r->DrawIndexedRange(m_ids[0], m_ids[1], kStride, int32(first), int32(n), int32(base));
    if (plane) r->SetMapPlane(false);
    r->SetState(kVBO_StateBlend, false);
  });
  if (chunks != m_indexes.count) TQ7_LOG(TQ7_LOG_ERROR, "Assertion failed: m_nCurrentOffsetLQ == m_nNumOffsetsLQ");
  return true;
}

bool CAreasVBO::RenderAreas(IVBOScene* scene, CQTreeNode* const* nodes, int32 count) {
  VBOBuildPass(scene, nodes, count, kVBO_Areas);
  IVBORenderer* r = scene->GetVBORenderer();
  bool stencil = false;
  for (int32 i = 0; i < count && !stencil; ++i)
    stencil = (nodes[i]->GetStatus() & kTS_InPlaceOfChildren) && nodes[i]->GetLevel() < scene->GetQTreeLevels() - 2;
  if (stencil) r->BeginStencil();
  const bool alpha = scene->GetGlobalMapAlpha() != 255;
  // Runs from the last node to the first, so with the stencil on, nodes late in the list claim
  // their ground before earlier ones.
  for (int32 i = count - 1; i >= 0; --i) {
    CAreasVBO* vbo = static_cast<CAreasVBO*>(nodes[i]->GetVBO(kVBO_Areas));
    if (!vbo) continue;
    if (stencil) r->SetStencil(1, 1, 1);
    if (vbo->DrawAreas(0) && stencil) {
      // the tile's rectangle holds 2 from now on: later tiles stay outside it
      const recti& rect = nodes[i]->GetRect();
      // Colour writes are off, so the fill changes the stencil alone. The quad has a size but no
      // position: it relies on the tile origin DrawAreas has just set, and on the same factor 32
      // as the vertices.
      r->SetStencil(0, 2, 1);
      r->SetColourWrites(false, false);
      r->FillQuad(float(rect.Width()) * 32, float(rect.Height()) * 32);
      r->SetColourWrites(true, alpha);
    }
  }
  if (stencil) {
    r->SetStencil(0, 0, 0);
    r->EndStencil();
  }
  r->ResetModelView();
  return true;
}
