/*
 * Ties the screen overlays and one horizon to a renderer. The constructor registers the overlays
 * as observers, and the destructor undoes this before the members are destroyed, so the renderer
 * must outlive this object. Without a renderer nothing is registered.
 */
#include "Engine/Graphics/ScreenOverlays.h"

#include "Engine/Navigation/HorizonData.h"

#include "Engine/Graphics/Renderer.h"

CScreenOverlays::CScreenOverlays(CSceneMgr* scene, CRenderer* renderer, uint32 appVariant)
    : m_pScene(scene),
      m_pRenderer(renderer),
      m_alarm(scene, renderer),
      m_compass(renderer),
      m_cursor(renderer, appVariant),
      m_watermark(scene, renderer, appVariant) {
  if (!m_pRenderer) return;
  m_pRenderer->RegisterObserver(&m_alarm);
  m_pRenderer->RegisterObserver(&m_compass);
  m_pRenderer->RegisterObserver(&m_cursor);
  m_pRenderer->RegisterObserver(&m_watermark);
  m_cursor.SetScale(m_pRenderer->GetHorizontalScale(), m_pRenderer->GetVerticalScale());
}

CScreenOverlays::~CScreenOverlays() {
  // the sky draws no more once its renderer goes
  if (m_pHorizon) {
    if (m_pRenderer) {
      // Textures are released through the renderer before Init(nullptr) takes that renderer away
      // from the horizon.
      m_pHorizon->ReleaseTextures(*m_pRenderer);
      m_pRenderer->UnregisterObserver(m_pHorizon);
    }
    m_pHorizon->Init(nullptr);
  }
  if (!m_pRenderer) return;
  m_pRenderer->UnregisterObserver(&m_alarm);
  m_pRenderer->UnregisterObserver(&m_compass);
  m_pRenderer->UnregisterObserver(&m_cursor);
  m_pRenderer->UnregisterObserver(&m_watermark);
}

void CScreenOverlays::InitHorizon(CHorizonData& horizon) {
  m_pHorizon = &horizon;
  horizon.Init(m_pRenderer);
}

void CScreenOverlays::RenderHorizon(CHorizonData& horizon) {
  // A horizon other than the one last passed to InitHorizon is ignored.
  if (!m_pRenderer || &horizon != m_pHorizon) return;
  horizon.DrawSky(*m_pRenderer);
  // The band comes second, so it lies over the sky.
  horizon.DrawBand(*m_pRenderer);
}
