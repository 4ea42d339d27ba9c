// CMapController, the part the tile walks rely on: the current display level
// and whether a map rectangle is in view (here: it meets the view
// rectangle). Horizon lines are switched off and the view is flat.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class CMapController {
 public:
  int32 IsRectVisible(const recti& r, int32) const {
    return r.right >= m_view.left && m_view.right >= r.left && r.bottom >= m_view.top && m_view.bottom >= r.top;
  }
  bool IsPointVisible(const vec2i& p) const {
    return p.x >= m_view.left && p.x <= m_view.right && p.y >= m_view.top && p.y <= m_view.bottom;
  }
  // Horizon lines are off: no point lies beyond one.
  bool IsPointBeyondHorizon(const vec2i&, int32) const { return false; }
  uint32 GetDisplayLevel() const { return m_level; }
  uint32 GetLevelHorizonCount() const { return 0; }
  bool IsFlatView() const { return true; }
  void SetView(const recti& view, uint32 displayLevel) {
    m_view = view;
    m_view.Normalize();
    m_level = displayLevel;
  }

 private:
  recti m_view;
  uint32 m_level = 0;
};
