// The map service's rendering side: the view's first set-up (its camera
// controller, starting camera and on-map element areas), the replay of
// customisations given before it, one forced frame, and the progress
// notifications posted to the listener of the running map operation.
#include <stdio.h>

#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/CameraAnimation.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Managers/ViewState.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Platform/Internet/ProgressListener.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Timers.h"

namespace {

// The notifications run on a later tick; a null listener is skipped.
void PostStart(tq7Api::IProgressListener* listener, bool offline) {
  if (listener) listener->NotifyStart(offline);
}
void PostComplete(tq7Api::IProgressListener* listener, int32 error, const tq7Api::IString* message) {
  if (listener) listener->NotifyComplete(error, message);
}
void PostProgress(tq7Api::IProgressListener* listener, int32 value) {
  if (listener) listener->NotifyProgress(value);
}

int32 TextWidth(IEngineRenderer& renderer, const char* text) {
  tq7PWString wide(text);
  return renderer.GetTextWidth(wide.GetString(), int32(wide.GetLength()), nullptr, 0);
}

// The measuring font: size = density x factor (truncated) + 2, style 0,
// left and top aligned, black text on a white outline.
IEngineRenderer::TFont MeasuringFont(double density, int32 factor) {
  IEngineRenderer::TFont f;
  f.size = int32(density * factor) + 2;
  f.face = 0;
  f.hAlign = 1;
  f.vAlign = 8;
  return f;
}

}  // namespace

int32 CMapService::FontSizeFor(double density, int32 factor) { return MeasuringFont(density, factor).size; }

int32 CMapService::SetUpRenderingArea(int32 width, int32 height) {
  CEngine* engine = m_pEngine;
  if (!engine || !viewState || !m_pOwnViewState) return 0;
  CJSRServer* server = CStaticData::GetJSRServer();
  CMapService* current = server ? server->GetCurrentMapService() : nullptr;
  if (current && current->viewState) engine->SaveViewState(*current->viewState, false);
  ReleaseViewState();
  m_Customization.ResetScaleBarText();
  TMapViewState& v = *m_pOwnViewState;
  engine->SaveViewState(v, true);
  // The capture names the objects of the view that was current: this view
  // owns its own.
  v.mapController = nullptr;
  v.layerMgr = m_pLayerMgr;
  if (!engine->CreateViewState(v, 0, 0, width, height)) return 0;
  v.width = width;
  v.height = height;
  {
    CMapServiceScope scope(this);
    if (!m_bSetUpDone) {
      m_bNightColors = 0;
      m_nUserOption5 = 400;
      m_nScreenElements |= kCompass;
      m_bSetUpDone = true;
    }
    // The renderer's drawing buffers, made once, and its rendering set-up.
    if (engine->GetRenderer() && !engine->GetRenderer()->InitRenderingAPI()) return 0;
    if (CMapController* mc = engine->GetMapController()) {
      mc->SetTiltAngle(90.0f);
      mc->MoveCameraTo(vec2i(234345, 4885460), 1000000.0f, true);
      mc->UpdateView(false);
    }
    IEngineRenderer* renderer = engine->GetRenderer();
    if (renderer) {
      const double density = renderer->GetDensityFactor();
      char text[40];
      snprintf(text, sizeof text, "Frame rate %6.2lf", 1000.0);
      renderer->SetFont(MeasuringFont(density, 11));
      int32* rate = m_ElementArea[1];
      rate[0] = 10;
      rate[1] = 100;
      rate[2] = TextWidth(*renderer, text);
      rate[3] = renderer->GetLineHeight();
      renderer->SetFont(MeasuringFont(density, 9));
      int32* bar = m_ElementArea[0];
      bar[0] = 10;
      bar[1] = rate[1] + rate[3] + 10;
      bar[2] = TextWidth(*renderer, "9999 km");
      bar[3] = int32(double(renderer->GetLineHeight()) * 1.5);
      const bool variant48 = (tq7Platform::GetAppVariant() & 0xFFFF) == 48;
      const double imageSize = variant48 ? 64.0 : 50.0;
      // The power of two nearest to the image size.
      double base = 1.0;
      while (base * 2.0 <= imageSize) base *= 2.0;
      if (imageSize - base > base * 2.0 - imageSize) base *= 2.0;
      double scale = density;
      if (scale > 1.0 && variant48) scale = 1.25;
      int32* compass = m_ElementArea[2];
      compass[0] = 10;
      compass[1] = bar[1] + bar[3] + 10;
      compass[2] = compass[3] = int32(base * scale);
    }
  }
  return 1;
}

void CMapService::ApplyPendingSettings() {
  if (m_PendingSettings.mask & kPendingFocus) replayedSettings.push_back(kPendingFocus);
  if (m_PendingSettings.mask & kPendingZoomRange) replayedSettings.push_back(kPendingZoomRange);
  if (m_PendingSettings.mask & kPendingTilt) {
    replayedSettings.push_back(kPendingTilt);
    if (CMapController* mc = m_pEngine && IsCurrent() ? m_pEngine->GetMapController() : nullptr)
      mc->SetTiltAngle(m_PendingSettings.tilt);
  }
  m_PendingSettings.mask = 0;
}

int32 CMapService::RenderFrameNow() {
  const int32 state = m_nRenderingState;
  m_nRenderingState = 2;
  RequestRedraw(3);
  if (m_pEngine) {
    m_pEngine->SetRedrawLevel(1);
    // This view's frame: the server does not move on to the next one.
    m_pEngine->UpdateFrame(false);
  }
  m_nRenderingState = state;
  return 1;
}

void CMapService::NotifyProgressListener(int32 kind, int32 error) {
  tq7Api::IProgressListener* listener = m_pProgressListener;
  if (!listener) return;
  if (kind == 1) {
    tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&PostStart, listener, true));
    return;
  }
  m_pProgressListener = nullptr;
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&PostComplete, listener, error,
                                                      static_cast<const tq7Api::IString*>(nullptr)));
}

void CMapService::NotifyProgress() {
  tq7Api::IProgressListener* listener = m_pProgressListener;
  CMapController* mc = m_pEngine ? m_pEngine->GetMapController() : nullptr;
  if (!listener || !mc) return;
  CCameraAnimation* animation = mc->GetAnimation();
  const int32 value = animation ? animation->GetProgressPercent() : 0;
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&PostProgress, listener, value));
}

void CMapService::OnFrameDrawn(bool allLoaded) {
  ++framesDrawn;
  standin::Record("CMapService::OnFrameDrawn %d", allLoaded ? 1 : 0);
  if (frameHook) frameHook(frameHookArg);
  NotifyMapDataState(1);
}
