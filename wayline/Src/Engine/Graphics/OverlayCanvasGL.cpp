/*
 * Draws overlay items by passing batches, states, colours and textures on to the renderer, and
 * does nothing when there is none. BindTexture() must come before DrawArea(), which remembers from
 * it whether a texture is wanted.
 */
#include "Engine/Graphics/OverlayCanvasGL.h"

#include "Engine/Graphics/Hardware/HWBuffer.h"
#include "Engine/Graphics/Renderer.h"

void COverlayCanvasGL::BeginBatch(int32 mode, int32 flag) {
  (void)flag;
  // The buffer is fetched at each call, so the current one must not change between BeginBatch()
  // and FlushBatch().
  if (CHWBuffer* b = m_pRenderer ? m_pRenderer->GetCurrentHWBuffer() : nullptr) b->Begin(mode);
}

void COverlayCanvasGL::FlushBatch() {
  if (CHWBuffer* b = m_pRenderer ? m_pRenderer->GetCurrentHWBuffer() : nullptr) b->Flush();
}

bool COverlayCanvasGL::IsStateEnabled(uint32 state) { return m_pRenderer && m_pRenderer->ApplyState(state); }

void COverlayCanvasGL::EnableState(uint32 state) {
  if (m_pRenderer) m_pRenderer->Enable(state);
}

void COverlayCanvasGL::DisableState(uint32 state) {
  if (m_pRenderer) m_pRenderer->Disable(state);
}

void COverlayCanvasGL::BindTexture(int32 texture) {
  // A negative index means no texture: the renderer's active texture stays, but later areas are
  // drawn plain.
  m_textured = texture >= 0;
  if (m_pRenderer && m_textured) m_pRenderer->SetActiveTexture(uint32(texture));
}

void COverlayCanvasGL::SetColour(uint32 colour, bool apply) {
  if (m_pRenderer) m_pRenderer->SetColor(colour, apply);
}

bool COverlayCanvasGL::DrawArea(const vec2i* vertices, const float* texture, int32 n) {
  if (!m_pRenderer || !vertices || n < 3) return false;
  TPolygonDesc d;
  d.nVertices = n;
  d.pPositions = vertices;
  const bool textured = texture && m_textured && m_pRenderer->ApplyState(PF_Texture);
  d.pTexCoords = textured ? texture : nullptr;
  // a strip of 2-D int32 points in absolute camera units (the camera's
  // grid offset taken off), drawn at once
  d.nFlags = 0x158 | 0x200;
  // Counted before drawing, so an area the renderer turns down is included.
  ++m_areas;
  return m_pRenderer->DrawPolygon3D(d, false);
}
