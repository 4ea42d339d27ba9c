// The sky's drawing through the GL renderer: the panorama panels and the
// gradient band, with their textures.
#include <cstring>

#include "Engine/Graphics/Renderer.h"
#include "Engine/Navigation/HorizonData.h"
#include "Platform/Imaging/Offscreen.h"

namespace {
// Resetting the id makes a second call do nothing and lets the next draw create the texture again.
void Forget(CRenderer& r, int32& id) {
  if (id == CHorizonData::kNone) return;
  uint32 name = uint32(id);
  r.DeleteTexture(name);
  id = CHorizonData::kNone;
}

// Turns the renderer's failure value into kNone, so the drawing passes have one value to test.
int32 Upload(CRenderer& r, const tq7POffscreen& image) {
  const uint32 id = r.LoadTextureFromOffscreen(image, CRenderer::TTextureParam(), ETO_Sky);
  return id == 0xFFFFFFFFu ? CHorizonData::kNone : int32(id);
}
}  // namespace

void CHorizonData::Init(CRenderer* renderer) {
  // A null renderer is accepted; Update then switches the sky off.
  m_pRenderer = renderer;
  if (renderer) renderer->RegisterObserver(this);
  m_horizonLine = m_bandHeight = 0;
}

// Deletes through the renderer, so it needs a live GL context, unlike OnContextReset, which only
// drops the ids.
void CHorizonData::ReleaseTextures(CRenderer& r) {
  Forget(r, m_daySky);
  Forget(r, m_nightSky);
  Forget(r, m_dayGradient);
  Forget(r, m_nightGradient);
}

void CHorizonData::DrawBand(CRenderer& r) {
  if (!m_bandVisible || !m_pView) return;
  const bool night = IsNight();
  // References, so that the code below works on the day or the night texture and flag without
  // repeating itself.
  int32& texture = night ? m_nightGradient : m_dayGradient;
  bool& stale = night ? m_nightGradientStale : m_dayGradientStale;
  // The old gradient is deleted here and not in the colour setters, which have no need of a
  // renderer. If making the new one fails, the id stays kNone and the next draw tries again even
  // though the flag is already cleared.
  if (stale) Forget(r, texture);
  stale = false;
  if (texture == kNone) {
    tq7POffscreen image;
    if (!image.Create(kGradientWidth, kGradientHeight, 32, tq7POffscreen::clrTypeRGB, 4)) return;
    uint8 pixels[kGradientWidth * kGradientHeight * 4];
    MakeGradient(night ? m_night : m_day, pixels);
    const size_t line = size_t(image.GetLineSize());
    // Copied row by row because the image's lines may be longer than the packed rows of the
    // gradient.
    for (int32 y = 0; y < kGradientHeight; ++y)
      std::memcpy(image.GetBits() + size_t(y) * line, pixels + y * kGradientWidth * 4, kGradientWidth * 4);
    texture = Upload(r, image);
    if (texture == kNone) return;
  }
  r.Set2DMode(false);
  // Seen from either side.
  r.Disable(PF_CullFace);
  r.Enable(PF_DepthTest);
  r.Enable(PF_Texture);
  r.Enable(PF_Blend);
  // White leaves the texture's colours alone, while the alpha in the high byte fades the whole
  // band with the phase.
  r.SetColor(0x00FFFFFFu | uint32(GetScaledAlpha()) << 24, true);
  r.DrawTexturedQuad3D(&m_band.xyz[0][0], uint32(texture), m_band.uv, true, false, false);
  r.Disable(PF_DepthTest);
  r.Disable(PF_Texture);
  r.Disable(PF_Blend);
  r.Set2DMode(true);
}

void CHorizonData::DrawSky(CRenderer& r) {
  if (!m_active || !m_pView) return;
  const bool night = IsNight();
  int32& texture = night ? m_nightSky : m_daySky;
  if (texture == kNone) {
    tq7POffscreen image;
    // Day and night pictures are each loaded when first needed. A failed load skips the sky for
    // this frame and is tried again at the next.
    if (!m_pView->LoadSkyImage(night ? "horz_n.stx" : "horz_d.stx", image)) return;
    texture = Upload(r, image);
    if (texture == kNone) return;
  }
  const int32 alpha = GetScaledAlpha();
  r.Set2DMode(false);
  // Seen from either side.
  r.Disable(PF_CullFace);
  r.Enable(PF_DepthTest);
  r.Enable(PF_Texture);
  // A fully opaque sky is drawn without blending; the same test sets the blend argument of the
  // quads.
  if (alpha < 255) r.Enable(PF_Blend);
  r.SetColor(0x00FFFFFFu | uint32(alpha) << 24, true);
  for (const THorizonQuad& q : m_panels)
    r.DrawTexturedQuad3D(&q.xyz[0][0], uint32(texture), q.uv, alpha < 255, false, false);
  r.Disable(PF_DepthTest);
  r.Disable(PF_Texture);
  r.Disable(PF_Blend);
  r.Set2DMode(true);
}
