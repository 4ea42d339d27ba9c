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

void CSquareData::Release(bool forgetIndex) {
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

int32 CSquareData::GetCountryAt(const vec2i& p, int32 tolerance) const {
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
  const int32 columns = size > 0 ? 36000000 / size : 0;
  const int32 s = int32(square.GetIndex());
  if (columns <= 0) {
    origin = vec2i(-18000000, -9000000);
    return;
  }
  origin = vec2i(-18000000 + s % columns * size, -9000000 + s / columns * size);
}
