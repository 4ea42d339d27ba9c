/*
 * Turns the road links of one map tile into vertex buffers and draws them in a fixed order over
 * the visible tiles. Create takes build arrays from the renderer, outlines the links into them as
 * strips and notes where each class ends; Upload then makes buffers of the filled arrays, and
 * DrawLinks draws the ranges between two noted offsets. Create has to run before Upload, and
 * drawing skips an array that has no buffer id. Layer visibility and line widths are baked in by
 * the build, while colours are looked up at each draw.
 */
#include "Engine/MapRes/LinksVBO.h"

#include <cstring>

#include "Engine/MapRes/LineOutline.h"
#include "Engine/MapRes/Link.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/Logger.h"

namespace {
// Layer groups and indexes of the scene.
const int32 kRoadGroup = 0, kMarkedGroup = 5, kMarkedLayer = 3;
// Below a width of 2000 the horizontal offsets, which are 32 times the tile's units, fit a signed
// 16-bit number: at width 1999 they run from -31744 to 1999 * 32 - 31744 = 32224, which leaves a
// little room for points beyond the edges.
const int32 kCompactLimit = 2000, kCompactBias = 31744;
// Top class of each draw group (each group ends at class 3 - group).
const int32 kTopClass[4] = {10, 2, 1, 0};
}  // namespace

CLinksVBO::~CLinksVBO() {
  Release();
  TQ7Free(m_pWork[0]);
  TQ7Free(m_pWork[1]);
}

// The build arrays stay untouched because they belong to the renderer's pools; what goes is the
// buffers and the offsets into them.
void CLinksVBO::Release() {
  for (int32 a = 0; a < kArrays; ++a) {
    if (m_ids[a] && m_pRenderer) m_pRenderer->DeleteBuffer(m_ids[a]);
    m_ids[a] = 0;
    m_total[a] = 0;
    for (uint32& o : m_offset[a]) o = 0;
  }
}

// CreateNormal adds no vertices for a hidden class, so buffers built under one mask do not suit
// another; Create records the mask it built with.
uint32 CLinksVBO::ShownLayers() {
  if (!m_pScene) return 0;
  uint32 mask = 0;
  for (int32 c = 0; c <= kTunnelLayer; ++c)
    if (m_pScene->IsLayerVisible(kRoadGroup, c)) mask |= 1u << c;
  if (m_pScene->IsLayerVisible(kMarkedGroup, kMarkedLayer)) mask |= 1u << (kTunnelLayer + 1);
  return mask;
}

// Unlike Release, this leaves the buffers undeleted and keeps totals and offsets.
void CLinksVBO::ForgetIds() {
  for (uint32& id : m_ids) id = 0;
}

bool CLinksVBO::Create() {
  RegisterOnce(this);
  if (!m_pRenderer || !m_pNode) return false;
  SetBuiltLayers(ShownLayers());
  return m_pScene->IsElevationMode() ? CreateElevation() : CreateNormal();
}

bool CLinksVBO::CreateElevation() {
  const int32 set = ChooseSet();
  for (int32 a = 0; a < kArrays; ++a) {
    m_pArrays[a] = m_pRenderer->GetBuildArray(BuildArrayIndex(set, a));
    if (m_pArrays[a]) m_pArrays[a]->nSpare = 0;
    m_total[a] = 0;
    for (uint32& o : m_offset[a]) o = 0;
  }
  TQ7_LOG(TQ7_LOG_ERROR, "Failed to find elevation tile for %d", int32(m_pNode->GetTileId()));
  return true;
}

bool CLinksVBO::PutVertex(int32 a, const vec2i& p) {
  TVBOBuildArray* arr = m_pArrays[a];
  const uint32 stride = uint32(GetStride());
  if (!VBOArrayReserve(*arr, stride)) return false;
  uint8* at = static_cast<uint8*>(arr->pData) + arr->nSpare;
  if (m_compact) {
    // Negative offsets wrap into 16 bits: the tile's left edge gives -31744, stored as 0x8400. x
    // takes the low half, y the high half.
    const uint32 w = (uint32(p.x - m_originX) & 0xFFFFu) | (uint32(p.y - m_originY) & 0xFFFFu) << 16;
    std::memcpy(at, &w, 4);
  } else {
    const float f[2] = {float(p.x - m_originX), float(p.y - m_originY)};
    std::memcpy(at, f, 8);
  }
  arr->nSpare += stride;
  return true;
}

// Consecutive strips are joined by repeating the last vertex of one and the first of the next,
// which yields triangles without area. At the start of a chunk no joining copy is needed, as
// DrawRange begins a new strip there.
bool CLinksVBO::AppendStrip(int32 a, const vec2i* p, int32 m) {
  TVBOBuildArray* arr = m_pArrays[a];
  const uint32 stride = uint32(GetStride());
  // the strip, its joining copies and the repeats of every chunk it crosses
  if (!VBOArrayReserve(*arr, uint32(m + 4 + 2 * (m / (kChunk - 2) + 1)) * stride)) return false;
  auto count = [&]() { return arr->nSpare / stride; };
  if (count() % kChunk) PutVertex(a, p[0]);
  for (int32 i = 0; i < m; ++i) {
    if (i > 0 && count() % kChunk == 0) {
      // a new chunk inside the strip starts a valid strip of its own
      if (i > 1) PutVertex(a, p[i - 2]);
      PutVertex(a, p[i - 1]);
    }
    PutVertex(a, p[i]);
  }
  if (count() % kChunk) PutVertex(a, p[m - 1]);
  return true;
}

bool CLinksVBO::AddLink(const CLink& link, int32 cls, bool detailed, bool marked) {
  const uint16 ext = link.m_extFlags;
  // A master carries the whole chain of points, so drawing the other links of a detailed tile as
  // well would lay the same road down twice.
  if (detailed && !(ext & kLX_Master)) return true;
  const vec2i* pts = link.m_pPoints;
  int32 n = link.m_uiNumPoints;
  if (ext & kLX_Master) {
    const int32 whole = ext >> 5;
    if (whole >= n) {
      // The point pointer of a reversed link stands at the end part of the chain. With 7 points in
      // the chain and 3 of its own it moves back by 4 to reach the first one.
      if (ext & kLX_Reversed) pts -= whole - n;
      n = whole;
    }
  }
  const float casing = m_pScene->GetLineWidth(kRoadGroup, cls, 1);
  const float fill = m_pScene->GetLineWidth(kRoadGroup, cls, 0);
  if (casing <= 0 && fill <= 0) return true;
  if (LineOutline::Capacity(n) > m_workCapacity) {
    for (vec2i*& w : m_pWork) {
      TQ7Free(w);
      w = static_cast<vec2i*>(TQ7Alloc(uint32(LineOutline::Capacity(n)) * uint32(sizeof(vec2i))));
    }
    // Both work buffers share one capacity. If either allocation fails it becomes 0, so the next
    // link tries again instead of writing through a null pointer.
    m_workCapacity = m_pWork[0] && m_pWork[1] ? LineOutline::Capacity(n) : 0;
    if (!m_workCapacity) return false;
  }
  m_tables.SetWidths(fill > 0 ? fill : 0, casing > 0 ? casing : 0);
  int32 count = 0;
  if (!LineOutline::Outline2D(m_tables, pts, n, count, casing > 0 ? m_pWork[0] : nullptr,
                              fill > 0 ? m_pWork[1] : nullptr, false)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Compute margine points failed!");
    return false;
  }
  if (count < 2) return true;
  if (casing > 0 && !AppendStrip(marked ? kMarked : kCasings, m_pWork[0], count - 1)) return false;
  return fill <= 0 || AppendStrip(kFills, m_pWork[1], count - 1);
}

bool CLinksVBO::CreateNormal() {
  const int32 set = ChooseSet();
  for (int32 a = 0; a < kArrays; ++a) {
    m_pArrays[a] = m_pRenderer->GetBuildArray(BuildArrayIndex(set, a));
    if (!m_pArrays[a]) return false;
    m_pArrays[a]->nSpare = 0;
    m_total[a] = 0;
    for (uint32& o : m_offset[a]) o = 0;
  }
  const recti& r = m_pNode->GetRect();
  m_compact = r.Width() < kCompactLimit;
  m_originX = r.left * 32 + (m_compact ? kCompactBias : 0);
  m_originY = r.top * 32 + (m_compact ? kCompactBias : 0);
  CRoaTileData* roads = m_pNode->GetRoads();
  if (!roads) return true;
  // the worker's own copy of the view's outline tables
  m_tables = m_pScene->GetLineTables();
  const bool detailed = m_pNode->GetLevelKind() == 2;
  const bool markedShown = m_pScene->IsLayerVisible(kMarkedGroup, kMarkedLayer);
  const bool tunnels = m_pScene->IsLayerVisible(kRoadGroup, kTunnelLayer);
  const uint32 stride = uint32(GetStride());
  // Offsets count vertices, not bytes, so they can be passed to DrawRange as they are.
  auto store = [&](int32 index) {
    for (int32 a = 0; a < kArrays; ++a) m_offset[a][index] = m_pArrays[a]->nSpare / stride;
  };
  // roads of classes 10 down to 0; wantTunnel picks the tunnel links or the others
  auto pass = [&](bool tunnelPass) {
    for (int32 c = kClasses - 1; c >= 0; --c) {
      if (m_pScene->IsLayerVisible(kRoadGroup, c)) {
        const CLink* links = roads->GetLinks(uint32(c));
        const uint32 n = roads->GetLinkCount(uint32(c));
        for (uint32 i = 0; i < n; ++i) {
          const CLink& l = links[i];
          const bool tunnel = (l.m_flags & kLF_Tunnel) != 0;
          // With the tunnel layer hidden nothing is filtered here, and tunnel links are built
          // among the ordinary roads of their class.
          if (tunnels && tunnel != tunnelPass) continue;
          const bool marked = markedShown && (l.m_flags & kLF_Style);
          if (!AddLink(l, c, detailed, marked)) return false;
        }
      }
      // Stored for hidden classes too: their range is then empty, and the start of the next class
      // stays right.
      if (!tunnelPass) store(c);
    }
    return true;
  };
  bool ok = true;
  if (tunnels) ok = pass(true);
  if (ok) store(kTunnelLayer);
  if (ok) ok = pass(false);
  for (int32 a = 0; a < kArrays; ++a) m_total[a] = m_pArrays[a]->nSpare / stride;
  return ok;
}

void CLinksVBO::Upload() {
  // An empty array keeps id 0, which DrawLinks and DrawRange take as nothing to draw.
  for (int32 a = 0; a < kArrays; ++a)
    if (m_total[a] && m_pArrays[a] && m_pArrays[a]->pData)
      m_ids[a] = m_pRenderer->CreateBuffer(kVBO_VertexData, m_pArrays[a]->pData, m_pArrays[a]->nSpare);
}

void CLinksVBO::DrawRange(int32 a, uint32 start, uint32 end) {
  if (!m_ids[a]) return;
  // pieces that stay inside one 65536-vertex chunk: each chunk is a strip
  for (uint32 x = start; x < end;) {
    // For the range 65000 to 70000 this draws 536 vertices up to 65536 and then the remaining 4464
    // as a new strip.
    const uint32 stop = (x / kChunk + 1) * kChunk < end ? (x / kChunk + 1) * kChunk : end;
    m_pRenderer->DrawStripRange(m_ids[a], GetStride(), int32(x), int32(stop - x));
    x = stop;
  }
}

void CLinksVBO::DrawLinks(int32 pass, int32 group) {
  if (!m_pRenderer || !m_pNode || group < 0 || group > 3) return;
  IVBORenderer* r = m_pRenderer;
  const bool plane = !m_pScene->IsElevationMode();
  const uint8 alpha = m_pScene->GetGlobalMapAlpha();
  auto colour = [&](int32 kind, int32 cls) { r->SetColour(VBOApplyMapAlpha(m_pScene->GetRoadColour(kind, cls), alpha)); };
  r->SetState(kVBO_StateBlend, true);
  r->SetTileOrigin(m_pNode->GetRect(), m_compact);
  if (plane) r->SetMapPlane(true);
  if (pass == 0) {
    if (group == 0) {
      colour(2, 0);
      DrawRange(kCasings, 0, m_offset[kCasings][kTunnelLayer]);
      if (m_ids[kMarked]) {
        colour(3, 0);
        DrawRange(kMarked, 0, m_offset[kMarked][kTunnelLayer]);
      }
    } else if (group == 1) {
      colour(2, 0);
      DrawRange(kFills, 0, m_offset[kFills][kTunnelLayer]);
    }
  } else {
    // Group 0 walks classes 10 to 3, and groups 1, 2 and 3 draw just class 2, 1 and 0. Class 10
    // starts at offset 11, where the tunnels end.
    for (int32 c = kTopClass[group]; c >= 3 - group; --c) {
      if (pass == 1) {
        colour(0, c);
        DrawRange(kCasings, m_offset[kCasings][c + 1], m_offset[kCasings][c]);
        if (m_ids[kMarked]) {
          colour(3, c);
          DrawRange(kMarked, m_offset[kMarked][c + 1], m_offset[kMarked][c]);
        }
      } else {
        colour(1, c);
        DrawRange(kFills, m_offset[kFills][c + 1], m_offset[kFills][c]);
      }
    }
  }
  if (plane) r->SetMapPlane(false);
  r->SetState(kVBO_StateBlend, false);
}

bool CLinksVBO::RenderLinks(IVBOScene* scene, CQTreeNode* const* nodes, int32 count) {
  VBOBuildPass(scene, nodes, count, kVBO_Roads);
  if (!scene->IsElevationMode()) {
    auto drawAll = [&](int32 pass, int32 group) {
      for (int32 i = 0; i < count; ++i) {
        CQTreeNode* node = nodes[i];
        CMapVBO* vbo = node->GetVBO(kVBO_Roads);
        if (!vbo || !VBONodeHasData(*node, kVBO_Roads) || !scene->IsRectVisible(node->GetRect())) continue;
        static_cast<CLinksVBO*>(vbo)->DrawLinks(pass, group);
      }
    };
    // Each step runs over all tiles before the next begins. Casings of a group thus lie below the
    // fills of the same group even across tile borders, and roads meet without a line between
    // them.
    drawAll(0, 0);
    drawAll(0, 1);
    for (int32 g = 0; g < 4; ++g) {
      drawAll(1, g);
      drawAll(2, g);
    }
  }
  scene->GetVBORenderer()->ResetModelView();
  return true;
}
