// The overlay quadtrees' items on the GL renderer: the batch of its current
// hardware buffer, its pipeline states, the label manager's icon textures
// and textured strips given in map units.
#pragma once

#include "Engine/MapOverlay/OverlayCanvas.h"

class CRenderer;

class COverlayCanvasGL : public IOverlayCanvas {
 public:
  explicit COverlayCanvasGL(CRenderer* renderer) : m_pRenderer(renderer) {}
  void BeginBatch(int32 mode, int32 flag) override;
  void FlushBatch() override;
  bool IsStateEnabled(uint32 state) override;
  void EnableState(uint32 state) override;
  void DisableState(uint32 state) override;
  void BindTexture(int32 texture) override;
  void SetColour(uint32 colour, bool apply) override;
  bool DrawArea(const vec2i* vertices, const float* texture, int32 n) override;
  int32 GetAreaCount() const { return m_areas; }

 private:
  CRenderer* m_pRenderer;
  bool m_textured = false;
  int32 m_areas = 0;
};
