#include "Engine/MapRes/WorldMap/SquareData.h"

#include <algorithm>
#include <cstring>

#include "Engine/MapRes/WorldMap/WwmReader.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Logger.h"

void CSquareData::TArea::UpdateBounds() {
  if (points.empty()) {
    bounds = recti();
    return;
  }
  bounds = recti(points[0].x, points[0].y, points[0].x, points[0].y);
  for (const vec2i& p : points) {
    bounds.left = std::min(bounds.left, p.x);
    bounds.right = std::max(bounds.right, p.x);
    bounds.top = std::min(bounds.top, p.y);
    bounds.bottom = std::max(bounds.bottom, p.y);
  }
}

bool CSquareData::TArea::IsSmallSquare() const {
  if (points.size() != 5) return false;
  const int64 x0 = points[0].x, y0 = points[0].y, x1 = points[1].x, y1 = points[1].y, x2 = points[2].x,
              y2 = points[2].y;
  if ((x0 - x1) * (x2 - x1) != (y1 - y0) * (y2 - y1)) return false;
  int64 len = -1;
  for (uint32 i = 0; i < 4; ++i) {
    const int64 dx = int64(points[i + 1].x) - points[i].x, dy = int64(points[i + 1].y) - points[i].y;
    const int64 l = dx * dx + dy * dy;
    if (len >= 0 && l != len) return false;
    len = l;
  }
  return len <= 25000000;
}

void CSquareData::SetIndex(uint32 index, TTexture* texture) {
  m_pTexture = texture;
  m_nFlags = (m_nFlags & ~(uint32(0x7FFF) << kIndexShift | kLoaded)) | (index & 0x7FFF) << kIndexShift;
  m_nCoverId = -1;
}

void CSquareData::SetCoverId(int32 id) {
  if (IsLoaded() && id != m_nCoverId) Release(false);
  m_nCoverId = id;
}

void CSquareData::Release(bool forgetIndex, IWorldRenderer* renderer) {
  if (renderer && m_nTexId != IWorldRenderer::kNoTexture) renderer->DeleteTexture(m_nTexId);
  m_nTexId = IWorldRenderer::kNoTexture;
  if (m_pTexture) m_pTexture->m_Texture.Destroy();
  m_Borders = TAreas();
  m_Lands = TLands();
  m_CoveredLands = TLands();
  m_Waters = TAreas();
  m_Nodes = TNodes();
  // Copy count, loaded and detailed bits go; the index with forgetIndex.
  m_nFlags &= ~(uint32(3) << kCopyCountShift | kLoaded | kDetailed);
  if (forgetIndex) m_nFlags = (m_nFlags & ~(uint32(0x7FFF) << kIndexShift)) | uint32(kNoIndex) << kIndexShift;
  m_nCoverId = -1;
}

bool CSquareData::LoadBorders(CTQ7WwmReader& reader, uint32 level) {
  m_Borders.clear();
  return reader.ReadBorders(m_Borders, GetIndex(), level, m_nCoverId == -1);
}

bool CSquareData::LoadLands(CTQ7WwmReader& reader, uint32 level) {
  m_Lands.clear();
  m_CoveredLands.clear();
  if (!reader.ReadLands(m_Lands, GetIndex(), level, true)) return false;
  return m_nCoverId == -1 || reader.ReadLands(m_CoveredLands, GetIndex(), level, false);
}

bool CSquareData::LoadWaters(CTQ7WwmReader& reader, uint32 level) {
  m_Waters.clear();
  const bool main = m_nCoverId == -1;
  return reader.ReadWaters(m_Waters, GetIndex(), level, main) &&
         reader.ReadFlaggedWaters(m_Waters, GetIndex(), level, main);
}

bool CSquareData::LoadNodes(CTQ7WwmReader& reader, uint32 level) {
  m_Nodes.clear();
  return reader.ReadNodes(m_Nodes, GetIndex(), level);
}

namespace {

bool LandHolds(const CSquareData::TLandArea& land, const vec2i& p) {
  const recti& b = land.bounds;
  return p.x >= b.left && p.x < b.right && p.y > b.top && p.y <= b.bottom &&
         tq7PGeometry2D::IsPointInPolygon(land.points.data(), int32(land.points.size()), p);
}

}  // namespace

int32 CSquareData::FindLandAreaAt(const vec2i& p, int32 tolerance) const {
  for (const TLandArea& land : m_Lands) {
    if (LandHolds(land, p)) return land.country;
  }
  if (tolerance <= 0) return -1;
  for (const TLandArea& land : m_Lands) {
    const recti& b = land.bounds;
    if (p.x >= b.left - tolerance && p.x <= b.right + tolerance && p.y >= b.top - tolerance &&
        p.y <= b.bottom + tolerance &&
        tq7PGeometry2D::IsNearPolyline(land.points.data(), int32(land.points.size()), p, tolerance)) {
      return land.country;
    }
  }
  return -1;
}

bool CSquareData::TTexture::SetNumTex(uint32 numTex, uint32 tileSize) {
  m_nNumTex = numTex;
  if (numTex < 2) return true;
  // The tile size comes from the file: it is checked before a bitmap is made.
  const int32 side = tileSize <= kMaxTileSize ? int32(numTex / 4 * tileSize) : 0;
  if (m_Texture.HasBits() && m_Texture.GetWidth() == side && m_Texture.GetHeight() == side) return true;
  m_Texture.Destroy();
  if (side <= 0 || !m_Texture.Create(side, side, m_nDisplayDepth >= 24 ? 24 : 16, tq7POffscreen::clrTypeBGR, 1)) {
    TQ7_LOG(TQ7_LOG_ERROR, "TTexture::SetNumTex  - m_Texture.SetInfo(%i, %i) failed!", side, side);
    return false;
  }
  return true;
}

bool CSquareData::TTexture::LoadTile(const uint8* data, uint32 size, uint32 i) {
  const int32 depth = m_nDisplayDepth < 24 ? 16 : 24;
  if (m_nNumTex < 2) return m_Texture.LoadJPGFromMemory(data, size, tq7POffscreen::ptMemory, depth, tq7POffscreen::clrTypeBGR, 1);
  if (!m_Tile.LoadJPGFromMemory(data, size, tq7POffscreen::ptMemory, depth, tq7POffscreen::clrTypeBGR, 1)) return false;
  const int32 w = m_Tile.GetWidth(), x = w * int32(i % 4), y = w * int32(i / 4);
  // The tile must be square, of the texture's depth, and inside it.
  if (m_Tile.GetHeight() < w || m_Tile.GetColorDepth() != m_Texture.GetColorDepth() ||
      x + w > m_Texture.GetWidth() || y + w > m_Texture.GetHeight()) {
    return false;
  }
  const size_t bytes = size_t(w) * uint32(depth / 8);
  for (int32 row = 0; row < w; ++row)
    std::memcpy(m_Texture.GetBits() + size_t(y + row) * m_Texture.GetLineSize() + size_t(x) * (depth / 8),
                m_Tile.GetBits() + size_t(row) * m_Tile.GetLineSize(), bytes);
  return true;
}

bool CSquareData::LoadTexture(CTQ7WwmReader& reader, uint32 level, bool detailed) {
  if (!m_pTexture) return false;
  uint32 numTex = 1;
  std::vector<uint32> tiles;
  if (level == 1 && detailed) {
    const int32 s0 = int32(reader.Header(3)), s1 = int32(reader.Header(4));
    const uint32 r = s0 > 0 && s1 >= s0 ? uint32(s1 / s0) : 0;
    numTex = r * r;
    if (r == 0 || r > 4 || numTex > 16) {
      TQ7_LOG(TQ7_LOG_ERROR, "CSquareData::LoadTexture - nNumTex(%i) > nSizeTable(%i)!", int32(numTex), 16);
      return false;
    }
    const uint32 perRow1 = reader.SquaresPerRow(1), perRow0 = reader.SquaresPerRow(0);
    if (!perRow1) return false;
    const uint32 c1 = GetIndex() % perRow1, r1 = GetIndex() / perRow1;
    // Row by row from the north-west square under this one.
    for (uint32 j = 0; j < r; ++j)
      for (uint32 i = 0; i < r; ++i) tiles.push_back((r1 * r + r - 1 - j) * perRow0 + c1 * r + i);
  }
  if (!m_pTexture->SetNumTex(numTex, reader.Header(174))) {
    TQ7_LOG(TQ7_LOG_ERROR, "CSquareData::LoadTexture - failed!");
    return false;
  }
  if (numTex == 1) {
    uint32 size;
    const uint8* block = reader.ReadTextureSquare(level, GetIndex(), size);
    if (!block) return size == 0;
    return m_pTexture->LoadTile(block, size, 0);
  }
  for (uint32 i = 0; i < tiles.size(); ++i) {
    uint32 size;
    const uint8* block = reader.ReadTextureSquare(0, tiles[i], size);
    if (!block && size != 0) return false;
    if (block && !m_pTexture->LoadTile(block, size, i)) return false;
  }
  return true;
}

void CSquareData::AddCopy(uint32 copy) {
  const uint32 n = GetCopyCount();
  if (n >= 3) return;
  const uint32 shift = 3 + 2 * n;
  m_nFlags = (m_nFlags & ~(uint32(3) << shift | uint32(3) << kCopyCountShift)) | (copy & 3) << shift |
             (n + 1) << kCopyCountShift;
}

vec2i CSquareData::Origin(uint32 index, uint32 side) {
  // a side that gives no grid column: the grid corner
  const uint32 columns = side ? uint32(kWorldWidth) / side : 0;
  if (columns == 0) return vec2i(-18000000, -9000000);
  return vec2i(int32(-18000000 + int64(index % columns) * side), int32(-9000000 + int64(index / columns) * side));
}

void CSquareData::Culling(IWorldRenderer& r, uint32 level, uint32 side, uint32 tileSize, bool clippedLands) {
  if (level == 1 && !clippedLands && !IsDetailed() && !r.ViewLocked()) {
    const vec2i o = Origin(GetIndex(), side);
    const int32 dx = GetCopyCount() ? CopyOffset(GetCopySlot(0)) : 0;
    const vec2i corners[4] = {vec2i(o.x + dx, o.y), vec2i(int32(o.x + dx + int64(side)), o.y),
                              vec2i(int32(o.x + dx + int64(side)), int32(o.y + int64(side))),
                              vec2i(o.x + dx, int32(o.y + int64(side)))};
    vec2 s[4];
    bool projected = true;
    for (uint32 i = 0; i < 4 && projected; ++i) projected = r.ToScreen(corners[i], s[i]);
    bool large = false;
    for (uint32 i = 0; projected && i < 4; ++i) {
      const float ex = s[(i + 1) % 4].x - s[i].x, ey = s[(i + 1) % 4].y - s[i].y;
      if (ex * ex + ey * ey > 4.0f * float(tileSize) * float(tileSize)) large = true;
    }
    if (large) {
      m_nFlags |= kDetailed;
      if (m_nTexId != IWorldRenderer::kNoTexture) r.DeleteTexture(m_nTexId);
      m_nTexId = IWorldRenderer::kNoTexture;
    }
  }
  const bool shifted = GetCopyCount() != 0 && GetCopySlot(0) != 0;
  for (TArea& w : m_Waters) {
    const vec2i p = w.IsSmallSquare() ? vec2i((w.points[0].x + w.points[2].x) / 2, (w.points[0].y + w.points[2].y) / 2)
                                      : vec2i(w.anchorX, w.anchorY);
    const bool on = !shifted && r.IsPointVisible(p);
    w.flags = on ? w.flags | TArea::kLabelVisible : w.flags & ~uint32(TArea::kLabelVisible);
  }
  for (TNode& n : m_Nodes) {
    const bool on = !shifted && r.IsPointVisible(vec2i(n.x, n.y));
    n.flags = on ? n.flags | 1u : n.flags & ~1u;
  }
}

void CSquareData::DrawArea(IWorldRenderer& r, const TArea& a, int32 dx, bool filled, const std::vector<vec2>* uv,
                           std::vector<vec2i>& scratch) {
  if ((a.flags & TArea::kLabelOnly) || a.points.empty()) return;
  const vec2i* pts = a.points.data();
  if (dx != 0) {
    scratch.resize(a.points.size());
    for (size_t i = 0; i < a.points.size(); ++i) scratch[i] = vec2i(a.points[i].x + dx, a.points[i].y);
    pts = scratch.data();
  }
  const bool indexed = filled && (a.flags & TArea::kTriangulated) && !a.indexes.empty();
  r.DrawArea(pts, uint32(a.points.size()), indexed ? a.indexes.data() : nullptr, indexed ? uint32(a.indexes.size()) : 0,
             uv && uv->size() == a.points.size() ? uv->data() : nullptr, filled);
}

void CSquareData::SetLandTexCoords(uint32 side) {
  const vec2i o = Origin(GetIndex(), side);
  TLands& lands = m_nCoverId != -1 ? m_CoveredLands : m_Lands;
  for (TLandArea& land : lands) {
    land.uv.resize(land.points.size());
    for (size_t i = 0; i < land.points.size(); ++i)
      land.uv[i] = vec2(float(land.points[i].x - o.x) / float(side), float(int64(o.y) + side - land.points[i].y) / float(side));
  }
}

void CSquareData::DrawTexturedQuad(IWorldRenderer& r, uint32 side, uint32 copySlot) {
  const uint32 n = IsDetailed() ? 4 : 2;
  const int64 cell = side / n;
  const vec2i o = Origin(GetIndex(), side);
  const int64 x0 = int64(o.x) + CopyOffset(copySlot), north = int64(o.y) + side;
  vec2i pts[10];
  vec2 uv[10];
  for (uint32 row = 0; row < n; ++row) {
    for (uint32 c = 0; c <= n; ++c) {
      for (uint32 k = 0; k < 2; ++k) {
        const uint32 edge = row + k;
        pts[2 * c + k] = vec2i(int32(x0 + c * cell), int32(north - edge * cell));
        uv[2 * c + k] = vec2(float(c) / float(n), float(edge) / float(n));
      }
    }
    r.DrawStrip(pts, uv, 2 * (n + 1));
  }
}

bool CSquareData::RenderLands(IWorldRenderer& r, CTQ7WwmReader& reader, uint32 level, uint32 side, bool flat,
                              bool clippedLands, std::vector<vec2i>& scratch) {
  if (r.ImageryShown()) return false;
  TLands& lands = m_nCoverId != -1 ? m_CoveredLands : m_Lands;
  if (lands.empty() && flat) return true;
  for (uint32 k = 0; k < GetCopyCount(); ++k) {
    const uint32 slot = GetCopySlot(k);
    const int32 dx = CopyOffset(slot);
    if (flat) {
      for (const TLandArea& land : lands) DrawArea(r, land, dx, true, nullptr, scratch);
      continue;
    }
    if (!m_pTexture) {
      TQ7_LOG(TQ7_LOG_ERROR, "RenderLands: Invalid texture handler!");
      return false;
    }
    if (m_nTexId == IWorldRenderer::kNoTexture) {
      if (!LoadTexture(reader, level, IsDetailed())) {
        TQ7_LOG(TQ7_LOG_ERROR, "RenderLands: Error loading world texture for square %i!", int32(GetIndex()));
        return false;
      }
      m_nTexId = r.CreateTexture(m_pTexture->m_Texture);
      if (m_nTexId == IWorldRenderer::kNoTexture) return false;
      if (clippedLands) SetLandTexCoords(side);
    }
    r.BindTexture(m_nTexId);
    if (!clippedLands) {
      DrawTexturedQuad(r, side, slot);
      continue;
    }
    for (const TLandArea& land : lands) DrawArea(r, land, dx, true, &land.uv, scratch);
  }
  return true;
}

void CSquareData::DrawWaters(IWorldRenderer& r, std::vector<vec2i>& scratch) {
  if (r.ImageryShown()) return;
  for (uint32 k = 0; k < GetCopyCount(); ++k)
    for (const TArea& w : m_Waters) DrawArea(r, w, CopyOffset(GetCopySlot(k)), true, nullptr, scratch);
}

void CSquareData::DrawBorders(IWorldRenderer& r, std::vector<vec2i>& scratch) {
  for (uint32 k = 0; k < GetCopyCount(); ++k)
    for (const TArea& b : m_Borders) DrawArea(r, b, CopyOffset(GetCopySlot(k)), false, nullptr, scratch);
}

void CSquareData::FindNearestLandArea(const vec2i& p, int32& id, int32& distance, int32 excludeId) const {
  for (const TLandArea& land : m_Lands) {
    if (!LandHolds(land, p)) continue;
    if (land.country != -1 && land.country != excludeId) {
      id = land.country;
      distance = 0;
      return;
    }
    break;
  }
  id = -1;
  distance = 0x7FFFFFFF;
  for (const TLandArea& land : m_Lands) {
    if (land.country == excludeId || land.points.size() < 2 || land.bounds.DistanceTo(p) >= distance) continue;
    for (size_t i = 0; i + 1 < land.points.size(); ++i) {
      const vec2i& a = land.points[i];
      const vec2i& b = land.points[i + 1];
      recti box(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
      if (box.DistanceTo(p) >= distance) continue;
      const int32 d = tq7PGeometry2D::DistanceToSegment(a, b, p);
      if (d < distance) {
        distance = d;
        id = land.country;
      }
    }
  }
}

uint32* CSquareData::RecordFlags(uint32 kind, uint32 index) {
  switch (kind) {
    case 0:
    case 1:
      return index < m_Nodes.size() ? &m_Nodes[index].flags : nullptr;
    case 2:
      return index < m_Lands.size() ? &m_Lands[index].flags : nullptr;
    case 3:
      return index < m_Waters.size() ? &m_Waters[index].flags : nullptr;
  }
  return nullptr;
}

uint32 CSquareData::IsLabelCollected(uint32 kind, uint32 index) const {
  const uint32* f = const_cast<CSquareData*>(this)->RecordFlags(kind, index);
  return f ? *f & kRecordCollected : 0;
}

void CSquareData::SetLabelCollected(uint32 kind, uint32 index) {
  if (uint32* f = RecordFlags(kind, index)) *f |= kRecordCollected;
}

void CSquareData::ClearLabelCollected(uint32 kind, uint32 index) {
  if (uint32* f = RecordFlags(kind, index)) *f &= ~kRecordCollected;
}

uint32 CSquareData::IsVisible(uint32 kind, uint32 index) const {
  const uint32* f = const_cast<CSquareData*>(this)->RecordFlags(kind, index);
  return f ? *f & kRecordVisible : 0;
}

void GetSquareOrigin(vec2i& origin, const CSquareData& square, int32 size) {
  origin = CSquareData::Origin(square.GetIndex(), size > 0 ? uint32(size) : 0);
}
