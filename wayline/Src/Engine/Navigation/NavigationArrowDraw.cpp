// The arrow's drawing through the GL renderer: its icon textures, the
// accuracy circle, the direction cone and the sprite.
#include <cmath>
#include <cstring>

#include "Engine/Graphics/Renderer.h"
#include "Engine/Navigation/NavigationArrow.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/TQ7Types.h"

namespace {
constexpr uint32 kCircleIcon = 6023, kCircleIconLarge = 24235;
int32 RoundAway(double v) { return int32(std::lround(v)); }
}  // namespace

void CIconTexture::Release(CRenderer* renderer) {
  if (m_id != kNone && renderer) renderer->DeleteTexture(m_id);
  // The id and its source are forgotten even without a renderer; the texture itself is deleted
  // only when there is one.
  m_id = kNone;
  m_source = kNone;
}

// Returns the kept texture while icon and content size are unchanged, otherwise releases it and
// builds a new one. Any failure returns kNone with no id kept, so the next call tries again.
uint32 CIconTexture::Get(CRenderer* renderer, INavigationArrowView* view, uint32 iconId) {
  if (m_id != kNone && m_source == iconId && !m_stale) return m_id;
  m_stale = false;
  Release(renderer);
  if (!renderer || !view) return kNone;
  tq7POffscreen icon, image;
  if (!view->GetIconImage(iconId, m_content[0], m_content[1], icon)) return kNone;
  if (!image.Create(m_size[0], m_size[1], 32, tq7POffscreen::clrTypeRGB, 4)) return kNone;
  const size_t line = size_t(image.GetLineSize());
  // Zero bytes leave the part around the icon fully transparent.
  std::memset(image.GetBits(), 0, line * size_t(m_size[1]));
  // The icon at the origin; a larger image than asked is cut.
  const int32 rows = icon.GetHeight() < m_size[1] ? icon.GetHeight() : m_size[1];
  // Four bytes per pixel, which is why other depths are refused before copying. The two images may
  // differ in line size, so the copy goes row by row.
  const size_t bytes = size_t(icon.GetWidth() < m_size[0] ? icon.GetWidth() : m_size[0]) * 4;
  if (icon.GetColorDepth() != 32) return kNone;
  for (int32 y = 0; y < rows; ++y)
    std::memcpy(image.GetBits() + size_t(y) * line, icon.GetBits() + size_t(y) * size_t(icon.GetLineSize()), bytes);
  m_id = renderer->LoadTextureFromOffscreen(image, CRenderer::TTextureParam(), ETO_NavArrow);
  if (m_id != kNone) m_source = iconId;
  return m_id;
}

void CNavigationArrow::ReleaseTextures(CRenderer& r) {
  m_arrowTexture.Release(&r);
  m_circleTexture.Release(&r);
}

// Works from the visibility, state and vertex counts left by Prepare, which therefore has to run
// first for the same frame.
void CNavigationArrow::Draw(CRenderer& r) {
  if (!m_pView) return;
  if (m_pView->IsAugmentedReality()) {
    if (CarShown()) m_pFollowCar->Render(r);
    return;
  }
  // With the arrow switched off, the circle and cone are not drawn either.
  if (!m_visible || !m_arrowEnabled) return;
  r.Set2DMode(false);
  // Prepare may have built both shapes in another state; they are drawn only in state 1, before
  // the sprite.
  if (ShowsCircle() && m_state == 1) {
    if (m_circleCount) DrawCircle(r);
    if (m_coneCount) DrawCone(r);
  }
  DrawSprite(r);
  r.Set2DMode(true);
}

void CNavigationArrow::DrawCircle(CRenderer& r) {
  const uint32 icon = (m_pView->GetProductCode() & 0xFFFF) == 48 ? kCircleIconLarge : kCircleIcon;
  const uint32 texture = m_circleTexture.Get(&r, m_pView, icon);
  if (texture == CIconTexture::kNone) return;
  // The used fractions may have changed with the texture: place them again.
  BuildCircle();
  // Only the layer's red, green and blue are used; its alpha gives way to the scene's: 0x80112233
  // with a scene alpha of 0xFF becomes 0xFF112233.
  const uint32 colour = (m_pView->GetLayerColor(2) & 0x00FFFFFFu) | uint32(m_pView->GetSceneAlpha()) << 24;
  r.SetColor(colour, true);
  r.SetActiveTexture(texture);
  r.Enable(PF_Texture);
  r.Enable(PF_Blend);
  r.DrawAreaOGL(m_circle, m_circleCount, 5, true, false, reinterpret_cast<const vec2*>(m_circleUV), false);
  r.Disable(PF_Texture);
  r.Disable(PF_Blend);
}

void CNavigationArrow::DrawCone(CRenderer& r) {
  const uint32 c = m_pView->GetLayerColor(4);
  uint8 colours[kConeVertices * 4];
  for (int32 i = 0; i < m_coneCount; ++i) {
    colours[4 * i] = uint8(c);
    colours[4 * i + 1] = uint8(c >> 8);
    colours[4 * i + 2] = uint8(c >> 16);
    // Only the tip keeps the layer's alpha. The rim has 0, so the cone fades out with distance.
    colours[4 * i + 3] = i == 0 ? uint8(c >> 24) : 0;
  }
  r.SetColor(0x00FFFFFFu | uint32(m_pView->GetSceneAlpha()) << 24, true);
  r.Enable(PF_Blend);
  r.Disable(PF_Texture);
  r.SetFillMode(true);
  TPolygonDesc d;
  d.nVertices = m_coneCount;
  d.pPositions = m_cone;
  d.pColors = colours;
  d.nFlags = 0x50 | 0x8 | 0x200 | 0x8000;
  r.DrawPolygon3D(d, false);
  r.Disable(PF_Blend);
}

void CNavigationArrow::DrawSprite(CRenderer& r) {
  const uint32 choice = ChooseTexture();
  if (choice == CIconTexture::kNone) return;
  uint32 iconId = choice;
  // The texture is cached by the icon's own id, not by the index, so two positions whose icons
  // share an id share the texture too.
  if (choice >= kTextureIndexBase) iconId = m_icons[choice - kTextureIndexBase]->GetId();
  const uint32 texture = m_arrowTexture.Get(&r, m_pView, iconId);
  if (texture == CIconTexture::kNone) return;
  const float U = m_arrowTexture.GetUsedU(), V = m_arrowTexture.GetUsedV();
  r.SetColor(0x00FFFFFFu | uint32(m_pView->GetSceneAlpha()) << 24, true);
  if (m_pView->Is2D() || m_pView->IsBelowAltitudeThreshold()) {
    // Corners 3 and 2 form the front edge and take v = 0, so the icon's top row points along the
    // heading.
    const vec2 uv[4] = {vec2(0, V), vec2(U, V), vec2(U, 0), vec2(0, 0)};
    const int32 corners[8] = {m_quad[0].x, m_quad[0].y, m_quad[1].x, m_quad[1].y,
                              m_quad[2].x, m_quad[2].y, m_quad[3].x, m_quad[3].y};
    r.DrawTexturedQuad(corners, texture, uv, true, false, true);
    return;
  }
  // A 2 x 2 grid from corner 3 against the perspective's distortion.
  const double s1 = m_pView->GetFirstScale(), s2 = m_pView->GetSecondScale();
  // x is multiplied by the first scale here and by the second when the vertices are written; the
  // grid is laid out in between, with both axes in one measure.
  const double c3x = m_quad[3].x * s1, c3y = m_quad[3].y;
  // Half edges from corner 3: e1 towards corner 2, e2 towards corner 0.
  const double e1x = (m_quad[2].x * s1 - c3x) / 2.0, e1y = (m_quad[2].y - c3y) / 2.0;
  const double e2x = (m_quad[0].x * s1 - c3x) / 2.0, e2y = (m_quad[0].y - c3y) / 2.0;
  const float du = U / 2.0f, dv = V / 2.0f;
  r.SetActiveTexture(texture);
  r.Enable(PF_Blend);
  r.Enable(PF_Texture);
  // Two strips of six vertices each. The row with j + k = 1 belongs to both and comes from the
  // same formula, so they meet without a gap; its middle vertex is the sprite's centre with
  // texture point (U/2, V/2).
  for (int32 j = 0; j < 2; ++j) {
    int32 strip[12];
    float uv[12];
    for (int32 c = 0; c < 3; ++c) {
      for (int32 k = 0; k < 2; ++k) {
        const double x = c3x + c * e1x + (j + k) * e2x, y = c3y + c * e1y + (j + k) * e2y;
        const int32 n = 2 * c + k;
        strip[2 * n] = RoundAway(x * s2);
        strip[2 * n + 1] = RoundAway(y);
        uv[2 * n] = float(c) * du;
        uv[2 * n + 1] = float(j + k) * dv;
      }
    }
    r.DrawAreaOGL(strip, 6, 4, true, false, reinterpret_cast<const vec2*>(uv), false);
  }
  r.Disable(PF_Blend);
  r.Disable(PF_Texture);
}

void CNavigationSys::DrawNavigationArrow(CRenderer& renderer) {
  if (m_pEngine) m_arrow.Draw(renderer);
}
