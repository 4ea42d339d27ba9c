// The map service's rendering side: the view's first set-up (its camera
// controller, starting camera and on-map element areas), the replay of
// customisations given before it, one forced frame, and the progress
// notifications posted to the listener of the running map operation.
#include <stdio.h>

#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/CameraAnimation.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/Graphics/Renderer.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/MapService.h"

#include <utility>
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Managers/ViewState.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Platform/Internet/ProgressListener.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Timers.h"

namespace {

// The notifications run on a later tick, and only when the listener they
// were posted to has not been replaced or forgotten since.
tq7Api::IProgressListener* TakePosted(CMapService::TPostedProgress& posted, uint32 number) {
  for (auto it = posted.entries.begin(); it != posted.entries.end(); ++it) {
    if (it->number != number) continue;
    tq7Api::IProgressListener* listener = it->listener;
    posted.entries.erase(it);
    return listener;
  }
  return nullptr;
}
void PostStart(std::shared_ptr<CMapService::TPostedProgress> posted, uint32 number, bool offline) {
  if (tq7Api::IProgressListener* listener = TakePosted(*posted, number)) listener->NotifyStart(offline);
}
void PostComplete(std::shared_ptr<CMapService::TPostedProgress> posted, uint32 number, int32 error,
                  const tq7Api::IString* message) {
  if (tq7Api::IProgressListener* listener = TakePosted(*posted, number)) listener->NotifyComplete(error, message);
}
void PostProgress(std::shared_ptr<CMapService::TPostedProgress> posted, uint32 number, int32 value) {
  if (tq7Api::IProgressListener* listener = TakePosted(*posted, number)) listener->NotifyProgress(value);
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
  // The names placed so far go, in the engine and in every view of the
  // client: each view places its labels anew.
  if (CLabelMgr* labels = m_pSceneMgr ? m_pSceneMgr->GetLabelMgr() : nullptr) {
    labels->ClearNameIndex();
    for (uint32 i = 0; CMapService* s = m_pClient ? m_pClient->GetMapServiceAt(i) : nullptr; ++i) {
      if (!s->viewState) continue;
      s->viewState->labels.names.Clear();
      s->viewState->labels.maskDirty = 1;
    }
  }
  CJSRServer* server = CStaticData::GetJSRServer();
  CMapService* current = server ? server->GetCurrentMapService() : nullptr;
  if (current && current->viewState) engine->SaveViewState(*current->viewState, false);
  ReleaseViewRecord(true);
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
  // The scope below loads a view that was not current; a view that is
  // current already has its new record loaded here, or the engine would go
  // on with the old record's controller (and the next save would drop the
  // new one).
  if (IsCurrent()) engine->LoadViewState(v, m_nMapId);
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
      // The display scale: the renderer's horizontal scale factor.
      double scale = double(renderer->GetSizeUnitX());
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
  if (m_PendingSettings.mask & kPendingFocus) {
    CMapServiceScope scope(this);
    m_Customization.ApplyFadeLine(m_PendingSettings.focusMode, m_PendingSettings.focus[0], m_PendingSettings.focus[1]);
  }
  if (m_PendingSettings.mask & kPendingZoomRange) {
    CMapServiceScope scope(this);
    m_Customization.ApplyFadeTransparency(uint32(m_PendingSettings.zoomRange[0]),
                                          uint32(m_PendingSettings.zoomRange[1]));
  }
  if (m_PendingSettings.mask & kPendingViewDepth) {
    CMapServiceScope scope(this);
    m_Customization.SetViewDepthFactor(m_PendingSettings.viewDepth);
  }
  m_PendingSettings.mask = 0;
}

int32 CMapService::RenderFrameNow() {
  const int32 state = m_nRenderingState;
  m_nRenderingState = 2;
  RequestRedraw(3);
  if (m_pEngine) {
    m_pEngine->SetRedrawLevel(1);
    // Drawn now, even right after the last frame (the pacing would skip it
    // and leave the scene of the view before).
    m_pEngine->ForceNextFrame();
    // This view's frame: the server does not move on to the next one.
    m_pEngine->UpdateFrame(false);
  }
  m_nRenderingState = state;
  return 1;
}

void CMapService::ForceRedraw() {
  const int drawn = framesDrawn;
  if (m_pContext && !IsRendering()) {
    CMapServiceScope scope(this);
    // The engine's frame updates on for this frame only.
    const bool active = !m_pEngine || m_pEngine->IsRenderingActive();
    if (!active) m_pEngine->StartRendering(0);
    RenderFrameNow();
    if (!active) m_pEngine->StopRendering();
  }
  // A drawn frame ran the after-frame notification itself.
  if (framesDrawn == drawn) NotifyMapDataState(1);
}

uint32 CMapService::PostProgressCall(tq7Api::IProgressListener* listener) {
  TPostedProgress& posted = *m_pPostedProgress;
  const uint32 number = ++posted.lastNumber;
  posted.entries.push_back(TPostedProgress::TEntry{number, listener});
  return number;
}

void CMapService::SetProgressListener(tq7Api::IProgressListener* listener) {
  if (m_pProgressListener && m_pProgressListener != listener) ForgetProgressListener(m_pProgressListener);
  m_pProgressListener = listener;
}

void CMapService::ForgetProgressListener(const tq7Api::IProgressListener* listener) {
  if (!listener) return;
  if (m_pProgressListener == listener) m_pProgressListener = nullptr;
  std::vector<TPostedProgress::TEntry>& entries = m_pPostedProgress->entries;
  for (auto it = entries.begin(); it != entries.end();)
    it = it->listener == listener ? entries.erase(it) : it + 1;
}

void CMapService::NotifyProgressListener(int32 kind, int32 error) {
  tq7Api::IProgressListener* listener = m_pProgressListener;
  if (!listener) return;
  if (kind == 1) {
    tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&PostStart, m_pPostedProgress, PostProgressCall(listener), true));
    return;
  }
  m_pProgressListener = nullptr;
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&PostComplete, m_pPostedProgress, PostProgressCall(listener),
                                                      error, static_cast<const tq7Api::IString*>(nullptr)));
}

void CMapService::NotifyProgress() {
  tq7Api::IProgressListener* listener = m_pProgressListener;
  CMapController* mc = m_pEngine ? m_pEngine->GetMapController() : nullptr;
  if (!listener || !mc) return;
  CCameraAnimation* animation = mc->GetAnimation();
  const int32 value = animation ? animation->GetProgressPercent() : 0;
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&PostProgress, m_pPostedProgress, PostProgressCall(listener), value));
}

void CMapService::OnFrameDrawn(bool allLoaded) {
  ++framesDrawn;
  // What a screenshot reports of the view's tiles: 0 all loaded.
  tilesInViewStatus = allLoaded ? 0 : 1;
  NotifyMapDataState(1);
}

// ---------------------------------------------------------------------------
// On-map controls

namespace {

constexpr uint32 kNoTexture = 0xFFFFFFFFu;
constexpr uint32 kStateTexture = 32, kStateBlend = 256;

// The texture format of a bitmap's pixel format (bits per pixel in bits 4
// to 11), and false for a format the renderer has none for.
bool TextureFormatOf(int32 pixelFormat, int32& format) {
  switch (pixelFormat) {
    case 0: format = 0x3180; return true;
    case 1: format = 0x3100; return true;
    case 2: format = 0x4200; return true;
    default: format = 0x3100; return false;
  }
}

}  // namespace

uint32 CMapService::LoadTexture(tq7Api::IBitmap& bitmap) {
  IEngineRenderer* renderer = m_pEngine ? m_pEngine->GetRenderer() : nullptr;
  if (!renderer) return kNoTexture;
  int32 format = 0;
  if (!TextureFormatOf(bitmap.GetFormat(), format)) TQ7_ASSERT_TEXT(false, "false");
  const int32 width = bitmap.GetWidth(), height = bitmap.GetHeight();
  const int64 bytesPerPixel = (format >> 4 & 0xFF) / 8;
  // The renderer reads width x height pixels of the format from the bits:
  // a bitmap whose rows hold fewer is refused.
  if (width <= 0 || height <= 0 || !bitmap.GetBits() || int64(bitmap.GetRowLength()) < int64(width) * bytesPerPixel) {
    TQ7_LOG(TQ7_LOG_ERROR, "LoadTexture: the bitmap does not hold %d x %d pixels of format %d", width, height,
            bitmap.GetFormat());
    return kNoTexture;
  }
  ITextureAtlasHost::TTextureParam param;
  param.width = width;
  param.height = height;
  param.format = format;
  return renderer->GetAtlasHost()->LoadTexture(param, bitmap.GetBits(), ETO_MapControls);
}

int32 CMapService::DeleteTexture(int32 id) {
  IEngineRenderer* renderer = m_pEngine ? m_pEngine->GetRenderer() : nullptr;
  if (!renderer || uint32(id) == kNoTexture) return 0;
  uint32 name = uint32(id);
  renderer->GetAtlasHost()->DeleteTexture(name);
  return 1;
}

void CMapService::DrawTexture(int32 id, const tq7Api::TScreenRect& area, double uExtent, double vExtent) {
  IEngineRenderer* renderer = m_pEngine ? m_pEngine->GetRenderer() : nullptr;
  if (!renderer || uint32(id) == kNoTexture) return;
  int32 c[4];
  ToDeviceCorners(area, c, false);
  const bool blendOff = !renderer->IsStateEnabled(kStateBlend);
  const bool textureOff = !renderer->IsStateEnabled(kStateTexture);
  if (blendOff) renderer->EnableState(kStateBlend);
  if (textureOff) renderer->EnableState(kStateTexture);
  // A turned screen can give the corners in reverse order on an axis: the
  // quad then goes the other way round and is culled. Its corners are put
  // in order with the texture coordinates along, so the same pixels get
  // the same texels.
  float u[2] = {0.0f, float(uExtent)}, v[2] = {0.0f, float(vExtent)};
  if (c[0] > c[2]) std::swap(c[0], c[2]), std::swap(u[0], u[1]);
  if (c[1] > c[3]) std::swap(c[1], c[3]), std::swap(v[0], v[1]);
  renderer->DrawTexturedRect(rectf(float(c[0]), float(c[1]), float(c[2]), float(c[3])), rectf(u[0], v[0], u[1], v[1]),
                             uint32(id));
  if (textureOff) renderer->DisableState(kStateTexture);
  if (blendOff) renderer->DisableState(kStateBlend);
}

void CMapService::DrawText(const tq7Api::IString& text, int32 x, int32 y) {
  IEngineRenderer* renderer = m_pEngine ? m_pEngine->GetRenderer() : nullptr;
  if (!renderer) return;
  const uint32 colour = renderer->GetColor();
  const int32 penWidth = renderer->GetPenWidth();
  const vec2i p = RotatePoint(vec2i(x, y), false);
  renderer->SetTextPosition(p.x, p.y);
  IEngineRenderer::TFont font;
  font.size = FontSizeFor(renderer->GetDensityFactor(), 16);
  font.face = 1;
  font.hAlign = 4;
  font.vAlign = 32;
  const uint8 black[4] = {0, 0, 0, 255}, red[4] = {255, 0, 0, 255};
  for (int i = 0; i < 4; ++i) {
    font.text[i] = black[i];
    font.outline[i] = red[i];
  }
  renderer->SetFont(font);
  renderer->DrawText(reinterpret_cast<const wchar*>(text.GetBuffer()), 1.0f, 0xFF0000FFu, 2.0f);
  renderer->SetColor(colour, 1);
  renderer->SetPenWidth(penWidth);
}

void CMapService::DrawRectangle(const tq7Api::TScreenRect& area, int32 mode) {
  IEngineRenderer* renderer = m_pEngine ? m_pEngine->GetRenderer() : nullptr;
  if (!renderer) return;
  int32 c[4];
  ToDeviceCorners(area, c, false);
  // The corners in either order, as the device rectangle they span.
  const float left = float(c[0] < c[2] ? c[0] : c[2]), right = float(c[0] < c[2] ? c[2] : c[0]);
  const float top = float(c[1] < c[3] ? c[1] : c[3]), bottom = float(c[1] < c[3] ? c[3] : c[1]);
  renderer->DisableState(kStateTexture);
  if (mode == 1 || right - left <= 2 || bottom - top <= 2) {
    // (an outline of a rectangle this thin is the rectangle)
    renderer->FillRect(rectf(left, top, right, bottom));
    if (mode != 1) renderer->SetFillMode(1);
  } else {
    // A one-pixel outline along the inside of the rectangle.
    renderer->FillRect(rectf(left, top, right, top + 1));
    renderer->FillRect(rectf(left, bottom - 1, right, bottom));
    renderer->FillRect(rectf(left, top + 1, left + 1, bottom - 1));
    renderer->FillRect(rectf(right - 1, top + 1, right, bottom - 1));
    renderer->SetFillMode(1);
  }
  renderer->EnableState(kStateTexture);
}

void CMapService::SetScreenSpace(bool on) {
  IEngineRenderer* renderer = m_pEngine ? m_pEngine->GetRenderer() : nullptr;
  if (!renderer) return;
  renderer->SetScreenProjection(on ? 1 : 0);
  if (on) renderer->ResetModelTransform();
}

void CMapService::SetColor(uint32 rgba) {
  if (IEngineRenderer* renderer = m_pEngine ? m_pEngine->GetRenderer() : nullptr) renderer->SetColor(rgba, 1);
}

void CMapService::SetBlending(bool on) {
  IEngineRenderer* renderer = m_pEngine ? m_pEngine->GetRenderer() : nullptr;
  if (!renderer) return;
  if (on)
    renderer->EnableState(kStateBlend);
  else
    renderer->DisableState(kStateBlend);
}

void CMapService::AddSurfaceRotation(double& angle) const {
  angle += m_nSurfaceOrientation * 1.5707963267948966;
  if (angle >= 6.283185307179586) angle -= 6.283185307179586;
}

// ---------------------------------------------------------------------------
// The branding watermark

void CMapService::ShowWatermark() {
  m_nWatermarkAlpha = 255;
  m_WatermarkShownTime.SetNowUTC();
}

void CMapService::HideWatermark() {
  m_nWatermarkAlpha = 0;
  m_WatermarkShownTime.SetNowUTC();
}

bool CMapService::IsWatermarkPermanent() {
  const uint32 variant = tq7Platform::GetAppVariant();
  const uint32 low = variant & 0xFFFF, high = variant >> 16;
  return low == 32 || (low == 16 && high == 0x40);
}

bool CMapService::IsWatermarkFading() const {
  if (!m_bWatermarkEnabled) return false;
  const uint32 low = tq7Platform::GetAppVariant() & 0xFFFF;
  if (low == 16 || low == 32) return false;
  return m_nWatermarkAlpha != 0;
}

uint8 CMapService::GetWatermarkAlpha() {
  if (!m_bWatermarkEnabled || m_nRenderingState == 2) return 0;
  if (IsWatermarkPermanent()) return 255;
  tq7PTime now;
  now.SetNowUTC();
  const int64 ms = (now.GetValue() - m_WatermarkShownTime.GetValue()) / 1000;
  if (ms < 3001) return 255;
  const double a = double(4000 - ms) * 255.0 / 1000.0;
  m_nWatermarkAlpha = a < 0 ? 0 : uint8(int32(a));
  return m_nWatermarkAlpha;
}
