#include "Engine/Graphics/RouteCanvasGL.h"

#include "Engine/Graphics/Hardware/HWBuffer.h"
#include "Engine/Graphics/Renderer.h"

CHWBuffer* CRouteCanvasGL::Buffer() const { return m_pRenderer ? m_pRenderer->GetCurrentHWBuffer() : nullptr; }

void CRouteCanvasGL::Begin() {
  if (CHWBuffer* b = Buffer()) b->Begin(4);
}

void CRouteCanvasGL::Flush() {
  if (CHWBuffer* b = Buffer()) b->Flush();
}

void CRouteCanvasGL::SetColour(uint32 colour) {
  if (m_pRenderer) m_pRenderer->SetColor(colour, true);
}

void CRouteCanvasGL::DrawPolyline(const vec2i* points, int32 n, float width, bool scaled) {
  if (!m_pRenderer || !m_pTables || n < 2) return;
  m_pTables->SetWidths(0, width);
  m_strip.resize(size_t(LineOutline::Capacity(n)));
  int32 count = 0;
  if (!LineOutline::Outline2D(*m_pTables, points, n, count, m_strip.data(), nullptr, scaled) || count < 4) return;
  TPolygonDesc d;
  d.nVertices = count - 1;
  d.pPositions = m_strip.data();
  // A strip of 2-D int32 points already in camera units.
  d.nFlags = 0x158 | 0x200 | 0x2;
  CHWBuffer* b = Buffer();
  m_pRenderer->DrawPolygon3D(d, b && b->IsOpen());
}

void CRouteCanvasGL::DrawPolygon(const vec2i* points, int32 n, bool scaled, bool filled) {
  if (!m_pRenderer || !filled || n < 3) return;
  m_strip.assign(points, points + n);
  if (!scaled)
    for (vec2i& p : m_strip) p = p * 32;
  TPolygonDesc d;
  d.nVertices = n;
  d.pPositions = m_strip.data();
  // A fan of 2-D int32 points in camera units, drawn at once.
  d.nFlags = 0x8158 | 0x200 | 0x2;
  m_pRenderer->DrawPolygon3D(d, false);
}

void CRouteCanvasGL::DrawArea(const vec2i* vertices, const float* texture, int32 n) {
  if (!m_pRenderer || !vertices || n < 3) return;
  TPolygonDesc d;
  d.nVertices = n;
  d.pPositions = vertices;
  d.pTexCoords = texture;
  // A strip of 2-D int32 points in camera units; textured areas are drawn
  // at once, plain ones join the batch.
  d.nFlags = 0x158 | 0x200 | 0x2;
  CHWBuffer* b = Buffer();
  m_pRenderer->DrawPolygon3D(d, !texture && b && b->IsOpen());
}
