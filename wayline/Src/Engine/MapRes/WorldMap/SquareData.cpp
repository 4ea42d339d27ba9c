#include "Engine/MapRes/WorldMap/SquareData.h"

#include <algorithm>

#include "Engine/MapRes/WorldMap/WwmReader.h"
#include "Platform/Imaging/Geometry2D.h"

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

void CSquareData::SetIndex(uint32 index) {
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

int32 CSquareData::GetCountryAt(const vec2i& p, int32 tolerance) const {
  for (const TLandArea& land : m_Lands) {
    const recti& b = land.bounds;
    if (p.x >= b.left && p.x < b.right && p.y > b.top && p.y <= b.bottom &&
        tq7PGeometry2D::IsPointInPolygon(land.points.data(), int32(land.points.size()), p)) {
      return land.country;
    }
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
