/*
 * Draws the map cursor at the scene's cursor position, as a line cross-hair or as a textured icon.
 * SetScale turns the fixed arm table into scaled points and their bounds, which Render and
 * GetScreenRect then shift to the cursor. With an icon set, Render goes through DrawIcon to
 * GetIconTexture, which builds the texture on first use and keeps it until the icon's id or size
 * changes or the GL context is reset. SetScale has to run before the cross-hair has any extent,
 * since its points start at zero.
 */
#include "Engine/Graphics/CursorRenderer.h"

#include <cmath>
#include <cstring>

#include "Engine/Graphics/Renderer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Imaging/Offscreen.h"

namespace {

// The cross-hair's arms (left, right, top, bottom), each a closed outline
// of 8 points: a 4-pixel stub from 5 to 7 pixels out, a 2-pixel bar to 20.
const int8 kCrossHair[CCursorRenderer::kPoints][2] = {
    {-5, -2}, {-7, -2}, {-7, -1}, {-20, -1}, {-20, 1}, {-7, 1}, {-7, 2}, {-5, 2},
    {5, -2},  {7, -2},  {7, -1},  {20, -1},  {20, 1},  {7, 1},  {7, 2},  {5, 2},
    {2, -5},  {2, -7},  {1, -7},  {1, -20},  {-1, -20}, {-1, -7}, {-2, -7}, {-2, -5},
    {2, 5},   {2, 7},   {1, 7},   {1, 20},   {-1, 20},  {-1, 7},  {-2, 7},  {-2, 5},
};

}  // namespace

// Just the low 16 bits of appVariant count: 0x10030 hides the cursor as 48 does.
CCursorRenderer::CCursorRenderer(CRenderer* renderer, uint32 appVariant)
    : m_pRenderer(renderer), m_shown((appVariant & 0xFFFF) != 48) {
  for (vec2i& p : m_points) p = vec2i(0, 0);
  CRenderer::RoundTextureSize(m_iconSize[0], m_iconSize[1], m_textureSize[0], m_textureSize[1]);
}

CCursorRenderer::~CCursorRenderer() { delete m_pIcon; }

// Scales from the table each time, so repeated calls don't pile up rounding. lround takes halves
// away from zero, which keeps opposite arms symmetric: at 1.5, -5 becomes -8 and 5 becomes 8.
void CCursorRenderer::SetScale(float hScale, float vScale) {
  recti b(0, 0, 0, 0);
  for (int32 i = 0; i < kPoints; ++i) {
    m_points[i] = vec2i(int32(std::lround(kCrossHair[i][0] * hScale)), int32(std::lround(kCrossHair[i][1] * vScale)));
    const vec2i& p = m_points[i];
    if (i == 0) {
      b = recti(p.x, p.y, p.x, p.y);
    } else {
      if (p.x < b.left) b.left = p.x;
      if (p.x > b.right) b.right = p.x;
      if (p.y < b.top) b.top = p.y;
      if (p.y > b.bottom) b.bottom = p.y;
    }
  }
  m_bounds = b;
}

bool CCursorRenderer::SetIcon(const tq7Api::IIcon* icon, const int32 size[2]) {
  // Checked before anything is released, so a refused size leaves the current icon in place. It
  // applies to a null icon too.
  if (!size || size[0] <= 0 || size[1] <= 0) return false;
  delete m_pIcon;
  m_pIcon = icon ? icon->Clone() : nullptr;
  // With the size unchanged the texture stays for now; GetIconTexture replaces it if the new icon
  // has another id.
  if (size[0] == m_iconSize[0] && size[1] == m_iconSize[1]) return true;
  if (m_texture != 0xFFFFFFFFu && m_pRenderer) m_pRenderer->DeleteTexture(m_texture);
  m_texture = m_textureIcon = 0xFFFFFFFFu;
  m_iconSize[0] = size[0];
  m_iconSize[1] = size[1];
  CRenderer::RoundTextureSize(m_iconSize[0], m_iconSize[1], m_textureSize[0], m_textureSize[1]);
  return true;
}

// With the cursor at (100, 200) and a scale of 1 the result is (80, 180, 120, 220).
void CCursorRenderer::GetScreenRect(const CSceneMgr* scene, recti& out) const {
  const vec2i& c = scene->GetCursorPosition();
  out = recti(m_bounds.left + c.x, m_bounds.top + c.y, m_bounds.right + c.x, m_bounds.bottom + c.y);
}

bool CCursorRenderer::Render(CSceneMgr* scene) {
  if (!m_shown || !scene || !m_pRenderer) return true;
  CRenderer& r = *m_pRenderer;
  const vec2i c = scene->GetCursorPosition();
  if (!m_pIcon) {
    r.SetColor(0xFF000000u, true);
    r.SetPenWidth(1);
    r.Disable(PF_Blend);
    r.Disable(PF_Texture);
    const float ox = float(c.x + r.GetViewportRect().left) + 0.5f, oy = float(c.y + r.GetViewportRect().top) + 0.5f;
    // Arms in the order left, top, right, bottom.
    static const int32 kOrder[4] = {0, 2, 1, 3};
    float vertices[kPoints * 3];
    uint16 indices[kPoints * 2];
    for (int32 a = 0; a < 4; ++a) {
      const int32 b = a * 8;
      for (int32 k = 0; k < 8; ++k) {
        const vec2i& p = m_points[kOrder[a] * 8 + k];
        vertices[(b + k) * 3] = ox + float(p.x);
        vertices[(b + k) * 3 + 1] = oy + float(p.y);
        vertices[(b + k) * 3 + 2] = 0.f;
        indices[(b + k) * 2] = uint16(b + k);
        // The modulo closes each arm on its own first point: in the second arm, point 15 joins
        // back to 8.
        indices[(b + k) * 2 + 1] = uint16(b + (k + 1) % 8);
      }
    }
    r.SetFillMode(false);
    TPolygonDesc d;
    d.nVertices = kPoints;
    d.nIndices = kPoints * 2;
    d.pPositions = vertices;
    d.pIndices = indices;
    d.nFlags = 0x800;
    r.DrawPolygon3D(d, false);
    return true;
  }
  // Must be set before DrawIcon, because GetIconTexture asks this scene for the image.
  m_pScene = scene;
  const int32 corners[8] = {c.x - kIconHalf, c.y + kIconHalf, c.x + kIconHalf, c.y + kIconHalf,
                            c.x + kIconHalf, c.y - kIconHalf, c.x - kIconHalf, c.y - kIconHalf};
  DrawIcon(m_pIcon, corners);
  return true;
}

uint32 CCursorRenderer::GetIconTexture(const tq7Api::IIcon* icon) {
  if (m_texture != 0xFFFFFFFFu && m_textureIcon == icon->GetId()) return m_texture;
  if (m_texture != 0xFFFFFFFFu) m_pRenderer->DeleteTexture(m_texture);
  // Forgotten before the rebuild, so a failure below leaves nothing cached and the next call tries
  // again.
  m_texture = m_textureIcon = 0xFFFFFFFFu;
  tq7POffscreen image, plain, texture;
  if (!m_pScene || !m_pScene->GetIconImage(icon->GetId(), m_iconSize[0], m_iconSize[1], image)) return 0xFFFFFFFFu;
  // The icon in the top-left corner of a cleared texture-sized image.
  const recti all(0, 0, image.GetWidth(), image.GetHeight());
  if (!plain.CopyFrom(image, tq7POffscreen::ptMemory, 32, false, &all, tq7POffscreen::clrTypeRGB, 4) ||
      !texture.Create(m_textureSize[0], m_textureSize[1], 32, tq7POffscreen::clrTypeRGB, 4)) {
    return 0xFFFFFFFFu;
  }
  std::memset(texture.GetBits(), 0, size_t(texture.GetLineSize()) * size_t(m_textureSize[1]));
  const int32 w = image.GetWidth() < m_textureSize[0] ? image.GetWidth() : m_textureSize[0];
  const int32 h = image.GetHeight() < m_textureSize[1] ? image.GetHeight() : m_textureSize[1];
  // Copied row by row because the two images can differ in line size; both hold 4 bytes a pixel.
  for (int32 y = 0; y < h; ++y)
    std::memcpy(texture.GetBits() + size_t(y) * texture.GetLineSize(), plain.GetBits() + size_t(y) * plain.GetLineSize(),
                size_t(w) * 4);
  m_texture = m_pRenderer->LoadTextureFromOffscreen(texture, CRenderer::TTextureParam(), ETO_Cursor);
  m_textureIcon = icon->GetId();
  return m_texture;
}

void CCursorRenderer::DrawIcon(const tq7Api::IIcon* icon, const int32 corners[8]) {
  const uint32 t = GetIconTexture(icon);
  if (t == 0xFFFFFFFFu) return;
  // The icon's share of the texture, leaving out the padding: 48 pixels in a 64-pixel texture give
  // 0.75.
  const float su = float(m_iconSize[0]) / float(m_textureSize[0]), sv = float(m_iconSize[1]) / float(m_textureSize[1]);
  // In the order of Render's corners, from bottom left to bottom right, top right and top left.
  const vec2 uv[4] = {vec2(0, sv), vec2(su, sv), vec2(su, 0), vec2(0, 0)};
  CRenderer& r = *m_pRenderer;
  const uint32 saved = r.GetColorWord();
  r.SetColor(0xFFFFFFFFu, true);
  r.DrawTexturedQuad(corners, t, uv, true, false, true);
  r.SetColor(saved, true);
}
