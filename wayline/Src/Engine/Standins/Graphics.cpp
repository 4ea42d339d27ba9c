/*
 * Draws the scene's screen layer at frame end, removes observers and stores the viewport.
 */
#include "Engine/Standins/Graphics.h"

#include "Engine/Managers/SceneMgr.h"

void CRendererStandin::EndFrame() {
  if (m_pScene) m_pScene->DrawScreenLayer(false);
  standin::Record("CRenderer::EndFrame");
}

void CRendererStandin::UnregisterObserver(IOpenGLStatus* observer) {
  for (uint32 i = 0; i < m_observers.size(); ++i) {
    if (m_observers[i] == observer) {
      // Returning right after the erase avoids walking shifted entries; an observer registered
      // twice keeps its later entry.
      m_observers.erase(&m_observers[i]);
      return;
    }
  }
}

void CRendererStandin::SetViewport(int32 x, int32 y, int32 w, int32 h, int32 pw, int32 ph) {
  // Stored as edges: x = 10 with w = 100 gives right = 110.
  m_viewport.left = x;
  m_viewport.top = y;
  m_viewport.right = x + w;
  m_viewport.bottom = y + h;
  standin::Record("CRenderer::SetViewport %d %d %d %d %d %d", x, y, w, h, pw, ph);
}
