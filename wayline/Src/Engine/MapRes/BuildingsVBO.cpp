/*
 * Extrudes the building footprints of a tile into wall faces and, in one display variant, edge
 * lines. Create checks each footprint and writes its vertices and indexes into build arrays
 * borrowed from the renderer; Upload then makes one vertex buffer and up to two index buffers from
 * them. Faces and edges share the vertices, so both index sets count from the same m_vertices.
 * RenderBuildings draws the faces of all nodes before the edges of any, and sets and resets the
 * render states around both.
 */
#include "Engine/MapRes/BuildingsVBO.h"

#include <cstring>

#include "Engine/QTMap/QTreeNode.h"
#include "Platform/Logger.h"

namespace {
const int32 kLowestGround = -14400, kHighestGround = 284800;
}  // namespace

CBuildingsVBO::~CBuildingsVBO() { Release(); }

// Zeroing m_drawable is what stops DrawBuildings; the totals in m_indexes keep their values until
// the next Create resets them.
void CBuildingsVBO::Release() {
  for (uint32& id : m_ids)
    if (id && m_pRenderer) m_pRenderer->DeleteBuffer(id);
  m_ids[0] = m_ids[1] = m_ids[2] = 0;
  m_vertices = 0;
  m_drawable[0] = m_drawable[1] = 0;
}

void CBuildingsVBO::ForgetIds() { m_ids[0] = m_ids[1] = m_ids[2] = 0; }

// All indexes are checked before anything is written, so a bad footprint leaves no partial data
// behind. It is logged and skipped with true, and the rest of the tile is still built; false means
// that the build failed.
bool CBuildingsVBO::AddFootprint(const TBuildingObject& b, const TBuildingFootprint& f, int32 ground, bool edges) {
  // The top bit of pointCount is not part of the count. At most 32767 points remain, so the 2n
  // vertices can still be named by 16-bit indexes.
  const uint32 n = f.pointCount & 0x7FFFu;
  if (!n || !f.points) return true;
  // indexes name this footprint's 2n vertices
  for (uint32 i = 0; i < f.faceCount; ++i)
    if (f.faces[i] >= 2 * n) {
      TQ7_LOG(TQ7_LOG_ERROR, "Building face index %d beyond the footprint's %d vertices", int32(f.faces[i]),
              int32(2 * n));
      return true;
    }
  for (uint32 i = 0; edges && i < f.edgeCount; ++i)
    if (f.edges[i] >= 2 * n) {
      TQ7_LOG(TQ7_LOG_ERROR, "Building edge index %d beyond the footprint's %d vertices", int32(f.edges[i]),
              int32(2 * n));
      return true;
    }
  const int32 tile = int32(m_pNode->GetTileId());
  // Room for both index sets is claimed before the first index is put. When a set is full the
  // result is true, and the building loop in Create ends with what fits.
  if (!m_indexes[0].Begin(f.faceCount, m_vertices, tile)) return m_indexes[0].full;
  if (edges && !m_indexes[1].Begin(f.edgeCount, m_vertices, tile)) return m_indexes[1].full;
  // Indexes go in ahead of their vertices, so m_vertices must still be the number of this
  // footprint's first vertex. It moves on by 2n at the very end.
  for (uint32 i = 0; i < f.faceCount; ++i)
    if (!m_indexes[0].Put(m_vertices + f.faces[i])) return false;
  for (uint32 i = 0; edges && i < f.edgeCount; ++i)
    if (!m_indexes[1].Put(m_vertices + f.edges[i])) return false;
  TVBOBuildArray& a = *m_pArrays[0];
  // Reserves the whole footprint at once, so the copies below need no further check: 4 points take
  // 8 vertices, or 128 bytes.
  if (!VBOArrayReserve(a, 2 * n * kStride)) return false;
  const recti& r = m_pNode->GetRect();
  for (uint32 i = 0; i < n; ++i) {
    const float x = float((f.points[2 * i] + b.origin.x - r.left) * 32);
    const float y = float((f.points[2 * i + 1] + b.origin.y - r.top) * 32);
    // The height is the second coordinate. With ground 5 and height 10 the bottom lies at 160 and
    // the top at 480. The pair is written bottom first because the footprint's indexes expect 2i
    // and 2i + 1 in that order.
    const float bottom[3] = {x, float(ground * 32), y}, top[3] = {x, float((f.height + ground) * 32), y};
    // The low half is u and the high half v: kBottom holds u 0 and v 32767, kTop u 0 and v 32.
    const uint32 attributes[2] = {kBottom, kTop};
    uint8* at = static_cast<uint8*>(a.pData) + a.nSpare;
    std::memcpy(at, bottom, 12);
    std::memcpy(at + 12, &attributes[0], 4);
    std::memcpy(at + 16, top, 12);
    std::memcpy(at + 28, &attributes[1], 4);
    a.nSpare += 2 * kStride;
  }
  m_vertices += 2 * n;
  return true;
}

bool CBuildingsVBO::Create() {
  RegisterOnce(this);
  if (!m_pRenderer || !m_pNode) return false;
  const int32 set = ChooseSet();
  for (int32 a = 0; a < 3; ++a) {
    m_pArrays[a] = m_pRenderer->GetBuildArray(BuildArrayIndex(set, a));
    if (!m_pArrays[a]) return false;
  }
  m_pArrays[0]->nSpare = 0;
  m_indexes[0].Reset(m_pArrays[1]);
  m_indexes[1].Reset(m_pArrays[2]);
  m_vertices = 0;
  const TBuildingList* list = static_cast<const TBuildingList*>(m_pNode->GetBuildings());
  // A tile without buildings is a successful, empty build.
  if (!list) return true;
  const bool elevation = m_pScene->IsElevationMode();
  // Edge indexes are made in this variant alone; otherwise the second set stays empty and pass 1
  // has nothing to draw.
  const bool edges = m_pScene->GetDisplayVariant() == kEdgesVariant;
  for (uint32 i = 0; i < list->count && !m_indexes[0].full && !m_indexes[1].full; ++i) {
    const TBuildingObject& b = list->items[i];
    if (b.kind == kSkippedKind || !b.loaded) continue;
    for (uint32 k = 0; k < b.footprintCount; ++k) {
      const TBuildingFootprint& f = b.footprints[k];
      int32 ground = 0;
      // On the flat map the blocks stand on 0, and the footprint's own ground is ignored.
      if (elevation) {
        ground = f.ground;
        // Leaves the footprint loop, not just this footprint: the building's remaining ones are
        // dropped, while those already added stay.
        if (ground < kLowestGround || ground > kHighestGround) break;
      }
      if (!AddFootprint(b, f, ground, edges)) return false;
    }
  }
  return true;
}

void CBuildingsVBO::Upload() {
  if (m_vertices && m_pArrays[0])
    m_ids[0] = m_pRenderer->CreateBuffer(kVBO_VertexData, m_pArrays[0]->pData, m_pArrays[0]->nSpare);
  // Set p goes into buffer 1 + p, as buffer 0 holds the vertices. An empty set, or one whose
  // buffer could not be made, gets a drawable count of 0.
  for (int32 p = 0; p < 2; ++p) {
    if (m_indexes[p].total && m_pArrays[1 + p])
      m_ids[1 + p] = m_pRenderer->CreateBuffer(kVBO_IndexData, m_pArrays[1 + p]->pData, m_pArrays[1 + p]->nSpare);
    m_drawable[p] = m_ids[1 + p] ? m_indexes[p].total : 0;
  }
}

void CBuildingsVBO::DrawBuildings(int32 pass) {
  // (a tile without edges has no edge index buffer: pass 1 draws nothing)
  if (pass < 0 || pass > 1 || !m_pNode || !m_pRenderer || !m_ids[0] || !m_drawable[pass]) return;
  if (!VBONodeHasData(*m_pNode, kVBO_Buildings) || !m_pScene->IsRectVisible(m_pNode->GetRect())) return;
  IVBORenderer* r = m_pRenderer;
  r->SetTileOrigin(m_pNode->GetRect(), false);
  m_indexes[pass].Draw(m_drawable[pass], [&](uint32 first, uint32 n, uint32 base) {
    r->DrawIndexedRange(m_ids[0], m_ids[1 + pass], kStride, int32(first), int32(n), int32(base));
  });
}

bool CBuildingsVBO::RenderBuildings(IVBOScene* scene, CQTreeNode* const* nodes, int32 count) {
  // Has to come first: the loops below draw the buffers that nodes already hold and build none.
  VBOBuildPass(scene, nodes, count, kVBO_Buildings);
  IVBORenderer* r = scene->GetVBORenderer();
  const uint32 kDepth = 1, kBlend = kVBO_StateBlend, kTexture = 32, kShadeTexture = 64, kLighting = 2048,
               kAlphaTest = 4096;
  // the attribute of each vertex is its (u, v) on the wall texture, 32767
  // standing for 1.0: v 1.0 at the foot, near 0 at the top
  r->SetTexCoordScale16(true);
  r->SetState(kDepth, true);
  r->SetState(kBlend, true);
  // the blocks carry no normals: unlit, whatever the landmarks before them
  r->SetState(kAlphaTest, false);
  r->SetState(kLighting, false);
  // Nodes without a buildings object are passed over.
  auto drawAll = [&](int32 pass) {
    for (int32 i = 0; i < count; ++i)
      if (CMapVBO* v = nodes[i]->GetVBO(kVBO_Buildings)) static_cast<CBuildingsVBO*>(v)->DrawBuildings(pass);
  };
  IBuildingTextures* textures = scene->GetBuildingTextures();
  const bool edges = scene->GetDisplayVariant() == kEdgesVariant;
  r->SetFillMode(true);
  // The offset is set for the faces alone and taken back before the edges, so the two do not
  // compete at equal depth.
  if (edges) r->SetDepthOffset(true);
  // texturing only over a bound texture: an unbound one would draw black
  const bool walls = textures && textures->BindWalls();
  if (walls) r->SetState(kTexture, true);
  r->SetColour(VBOApplyMapAlpha(0xFFFFFFFFu, scene->GetGlobalMapAlpha()));
  drawAll(0);
  if (walls) r->SetState(kTexture, false);
  if (edges) r->SetDepthOffset(false);
  const bool shades = textures && textures->BindShades();
  r->SetFillMode(false);
  r->SetPenWidth(1);
  if (shades) r->SetState(kShadeTexture, true);
  r->SetColour(scene->GetAreaColour(17) | 0xFF000000u);
  drawAll(1);
  if (shades) r->SetState(kShadeTexture, false);
  // From here the states go back to what later passes expect: filled, unblended, no depth test,
  // unscaled texture coordinates.
  r->SetFillMode(true);
  r->SetState(kBlend, false);
  r->SetState(kDepth, false);
  r->SetTexCoordScale16(false);
  r->ResetModelView();
  return true;
}
