/*
 * Draws two overlays over the map through the GL renderer and caches the textures they need. Both
 * work the same way: a texture is made by the first draw that needs it, its id is kept in a
 * member, and 0xFFFFFFFF there means it has yet to be made. A context reset puts the ids back to
 * that value, so the next draw builds them again. The speed sign takes its text, colour, place and
 * shown flag from the current map service, while the watermark renders its own text image and
 * rebuilds it when the surface size changes.
 */
#include "Engine/Graphics/VisualAlarm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Engine/Graphics/Hardware/FontManagerOGL.h"
#include "Engine/Graphics/Renderer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Logger.h"
#include "Platform/TQ7MemMgr.h"

namespace {

const uint32 kNoTexture = 0xFFFFFFFFu;

// An icon image as a 32-bit memory image with RGBA bytes over (0, 0, w, h).
bool PlainCopy(const tq7POffscreen& icon, int32 w, int32 h, tq7POffscreen& out) {
  // Clipped to the icon's own size, so a smaller icon is not read past its edge: 96 x 96 asked for
  // at 128 x 128 gives (0, 0, 96, 96).
  const recti r(0, 0, std::min(w, icon.GetWidth()), std::min(h, icon.GetHeight()));
  return out.CopyFrom(icon, tq7POffscreen::ptMemory, 32, false, &r, tq7POffscreen::clrTypeRGB, 4);
}

bool IsPlain(const tq7POffscreen& image) {
  return !image.IsSysOffscreen() && image.GetColorDepth() == 32 && image.GetColorType() == tq7POffscreen::clrTypeRGB;
}

// Halves go away from zero, as lround does: 9.5 gives 10 and -9.5 gives -10.
int32 RoundAway(float v) { return int32(std::lround(v)); }

// Doubles p from 1 until it reaches v: 38 gives 64, 64 stays 64, and zero or less gives 1.
int32 PowerOfTwoAtLeast(int32 v) {
  int32 p = 1;
  while (p < v) p <<= 1;
  return p;
}

}  // namespace

// --- Speed alarm -------------------------------------------------------------

void CVisualAlarm::OnContextReset() {
  // The ids are only forgotten, not deleted: GL texture names belong to their context, and an old
  // id could match a texture of the new one.
  m_background = kNoTexture;
  m_sign = kNoTexture;
}

// Loads a new texture on each call and keeps no record of it, so the caller has to store the id.
// An image that is already plain is uploaded as it is; others go through PlainCopy first.
uint32 CVisualAlarm::LoadIconTexture(CRenderer* renderer, uint32 iconId, int32 width, int32 height) {
  tq7POffscreen icon;
  if (!m_pScene->GetIconImage(iconId, width, height, icon)) return kNoTexture;
  const CRenderer::TTextureParam param;
  if (IsPlain(icon)) return renderer->LoadTextureFromOffscreen(icon, param, ETO_VisualAlarm);
  tq7POffscreen plain;
  if (!PlainCopy(icon, width, height, plain)) return kNoTexture;
  return renderer->LoadTextureFromOffscreen(plain, param, ETO_VisualAlarm);
}

uint32 CVisualAlarm::GetAlarmBackgroundTextureID(CRenderer* renderer) {
  if (m_background != kNoTexture) return m_background;
  tq7POffscreen icon, plain;
  if (!m_pScene->GetIconImage(kPlateIcon, kIconSide, kIconSide, icon)) return kNoTexture;
  if (!PlainCopy(icon, kIconSide, kIconSide, plain)) return kNoTexture;
  // Black becomes white with its alpha kept, so that the plate colour tints it.
  plain.ReplaceColor(0, 0, kIconSide, kIconSide, 0x000000u, 0xFFFFFFu, true);
  // A failed load leaves kNoTexture in the member, so the next call tries again.
  m_background = renderer->LoadTextureFromOffscreen(plain, CRenderer::TTextureParam(), ETO_VisualAlarm);
  if (m_background == kNoTexture) TQ7_LOG(TQ7_LOG_ERROR, "Alarm background texture loading error");
  return m_background;
}

void CVisualAlarm::Reset() {
  // Only the flag is cleared; the textures stay loaded for the next alarm.
  if (CMapService* service = m_pScene ? m_pScene->GetCurrentMapService() : nullptr) service->speedAlarm.shown = false;
}

void CVisualAlarm::RenderSpeedAlarmH() {
  if (!m_pScene || !m_pRenderer || !m_pScene->GetLabelMgr()) return;
  const CMapService* service = m_pScene->GetCurrentMapService();
  if (!service || !service->GetSpeedAlarm().shown) return;
  const CMapService::TSpeedAlarm& alarm = service->GetSpeedAlarm();
  CRenderer& r = *m_pRenderer;
  const uint32 saved = r.GetColorWord();

  const int32 F = int32(20.f * r.GetDensityFactor()) + 2;
  r.SetFontSize(F, false);
  r.SetFontStyle(1);
  // Measured after the font size and style are set, since the sign's size is derived from this
  // width.
  const int32 w = r.GetTextWidth(alarm.text, -1, nullptr, false);
  const int32 m = int32(5.f * r.GetHorizontalScale()), n = int32(3.f * r.GetVerticalScale());
  // The sign is a square at least two font sizes wide, with 2m on either side of a longer text.
  // With density and both scales at 1 and a text 30 wide, F is 22, m is 5 and n is 3, so S is
  // max(44, 50) = 50 and the plate is 60 x 56.
  const int32 S = std::max(2 * F, w + 4 * m);
  const recti plate(alarm.x, alarm.y, alarm.x + S + 2 * m, alarm.y + S + 2 * n);
  const recti sign(alarm.x + m, alarm.y + n, alarm.x + m + S, alarm.y + n + S);

  const uint32 background = GetAlarmBackgroundTextureID(&r);
  if (m_sign == kNoTexture) {
    m_sign = LoadIconTexture(&r, kSignIcon, kIconSide, kIconSide);
    // Without the sign nothing is drawn, while a missing plate only leaves out the background. The
    // caller's colour is put back on this path too.
    if (m_sign == kNoTexture) {
      TQ7_LOG(TQ7_LOG_ERROR, "SpeedAlarm textures error");
      r.SetColor(saved, true);
      return;
    }
  }
  const double scale[2] = {1.0, 1.0};
  if (background != kNoTexture) {
    r.SetColor(alarm.color, true);
    r.DrawTextureRect(plate, background, scale, false);
  }
  // White replaces the alarm colour, so the plate's tint does not carry over to the sign.
  r.SetColor(0xFFFFFFFFu, true);
  r.DrawTextureRect(sign, m_sign, scale, false);

  r.SetTextPosition(float((plate.left + plate.right) / 2), float((plate.top + plate.bottom) / 2));
  r.SetColor(0xFF000000u, true);
  r.SetTextAlign(4, 32);
  const float k = 1.f;
  r.DrawText(alarm.text, &k, nullptr, 0, 0, false);
  r.SetColor(saved, true);
}

// --- Watermark ---------------------------------------------------------------

void CWatermarkText::OnContextReset() {
  m_texture = kNoTexture;
  m_textWidth = 0;
  m_textHeight = 0;
}

bool CWatermarkText::Render() {
  // This return leaves the renderer untouched, unlike the one for a non-zero build kind, which
  // sets the colour and switches both texture states off.
  if ((m_appVariant & 0xFFFF) == 16 || !m_pScene || !m_pRenderer) return false;
  CRenderer& r = *m_pRenderer;
  if (m_version.GetBuildKind() != 0) {
    r.SetColor(0xFF000000u, true);
    r.Disable(PF_AlphaTexture);
    r.Disable(PF_Texture);
    return false;
  }
  int32 W, H;
  m_pScene->GetGLSurfaceSize(W, H);
  // m_surface holds the size of the last build, so a rotated or resized surface forces a new one.
  // A failed build leaves kNoTexture and is tried again at the next draw.
  if ((m_texture == kNoTexture || W != m_surface[0] || H != m_surface[1]) && !GenerateTexture()) return false;
  r.SetColor(0xFF000000u, true);
  const int32 x0 = (W - m_textWidth) / 2;
  // Corners run top left, bottom left, bottom right, top right, and uv must keep that order. It
  // stops at m_u and m_v because the rest of the texture is padding.
  const int32 corners[8] = {x0, 0, x0, m_textHeight, x0 + m_textWidth, m_textHeight, x0 + m_textWidth, 0};
  const vec2 uv[4] = {vec2(0, 0), vec2(0, m_v), vec2(m_u, m_v), vec2(m_u, 0)};
  r.Enable(PF_Texture);
  r.Enable(PF_AlphaTexture);
  r.DrawTexturedQuad(corners, m_texture, uv, true, false, true);
  r.Disable(PF_AlphaTexture);
  r.Disable(PF_Texture);
  return true;
}

bool CWatermarkText::GenerateTexture() {
  CRenderer& r = *m_pRenderer;
  if (m_texture != kNoTexture) r.DeleteTexture(m_texture);
  // Dropped before anything can fail, so no early return below leaves a deleted id behind.
  m_texture = kNoTexture;
  char line[64];
  std::snprintf(line, sizeof line, "TARSEL %d.%d.%02d.%02d.%s", m_version.GetMajor(), m_version.GetMinor(),
                m_version.GetBuild(), m_version.GetRevision(), m_version.GetBuildTag());
  m_text = tq7PWString(line);
  m_pScene->GetGLSurfaceSize(m_surface[0], m_surface[1]);
  // All sizes scale with the shorter side against 240: a 480 x 800 surface gives s = 480, f = 2, R
  // = 38 and the origin (10, 36).
  const int32 s = std::min(m_surface[0], m_surface[1]);
  const float f = float(s) / 240.f;
  const int32 R = RoundAway(19.f * f);
  m_origin[0] = RoundAway(5.f * f);
  m_origin[1] = RoundAway(18.f * f);
  m_textWidth = m_textHeight = 0;
  if (s <= 0 || R <= 0) return false;

  tq7POffscreen image;
  if (!image.Create(s, R, 32, tq7POffscreen::clrTypeRGB, 4)) {
    TQ7_LOG(TQ7_LOG_ERROR, "CWatermarkText::GenerateTexture - failed allocating memory for offscreen(%i, %i)!", s, R);
    return false;
  }
  // Fully transparent black until the text is drawn.
  std::memset(image.GetBits(), 0, size_t(image.GetLineSize()) * size_t(R));
  CFontManagerHW::CFontRenderer* fonts = r.GetFontRenderer();
  if (fonts) {
    tq7PFontRenderer::PFontStateSaver keep(*fonts);
    const float d = r.GetDensityFactor();
    // The size is cut to a whole number of density units, then raised by 2: with f = 2 and density
    // 2.5, 36 / 2.5 = 14.4 becomes 14, then 35, then 37.
    fonts->SetFont(uint32(int32(float(int32(18.f * f / d)) * d) + 2), tq7PFontRenderer::fsRegular);
    const recti clip(0, 0, s, R);
    fonts->tq7PFontRenderer::DrawText(m_text.GetString(), false, m_origin[0], m_origin[1], 1.f, 0.f, image,
                                      0xFF2C2C2Cu, 1, 0xFF2C2C2Cu, clip, false);
    fonts->tq7PFontRenderer::DrawText(m_text.GetString(), false, m_origin[0], m_origin[1], 1.f, 0.f, image,
                                      0xFF181818u, 0, 0, clip, false);
  }
  // The image fills the top left of a power-of-two texture, and m_u and m_v give its share: 480 x
  // 38 in 512 x 64 gives 0.9375 and 0.59375.
  const int32 TW = std::max(16, PowerOfTwoAtLeast(s)), TH = std::max(16, PowerOfTwoAtLeast(R));
  m_u = float(s) / float(TW);
  m_v = float(R) / float(TH);
  uint8* bytes = static_cast<uint8*>(TQ7Alloc(uint32(TW) * uint32(TH)));
  if (!bytes) {
    TQ7_LOG(TQ7_LOG_ERROR, "CWatermarkText::GenerateTexture - failed allocating memory for texture image(%i, %i)!",
            TW, TH);
    return false;
  }
  std::memset(bytes, 0, size_t(TW) * size_t(TH));
  const uint8* bits = image.GetBits();
  // Keeps the first of each pixel's four bytes. The text colours are greys, so one channel carries
  // the whole picture. Source rows advance by GetLineSize, target rows by TW.
  for (int32 y = 0; y < R; ++y)
    for (int32 x = 0; x < s; ++x) bytes[size_t(y) * TW + x] = bits[size_t(y) * image.GetLineSize() + size_t(x) * 4];
  CRenderer::TTextureParam param;
  param.width = TW;
  param.height = TH;
  param.format = 0x1080;
  m_texture = r.LoadTexture(param, bytes, ETO_Watermark);
  // Freed before the result is tested, so both outcomes release it.
  TQ7Free(bytes);
  if (m_texture == kNoTexture) {
    TQ7_LOG(TQ7_LOG_ERROR, "CWatermarkText::GenerateTexture - failed creating texture(%i, %i)!", s, R);
    return false;
  }
  // Set only on success; after a failure the sizes stay 0.
  m_textWidth = s;
  m_textHeight = R;
  return true;
}
