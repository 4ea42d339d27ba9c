/*
 * Draws panels as up to nine separate icon pieces and holds the textures those pieces need.
 * DrawPanel splits a rectangle with LayoutPieces, fetches a recoloured texture for each piece's
 * exact size and draws it with the panel's alpha. The tinted and plain lookups both end in Make,
 * which returns a cached texture or loads the icon from the scene, recolours it and uploads it.
 * The cached ids belong to the renderer, so Clear has to run while that renderer still exists;
 * once its context is gone, the cache has to be emptied without deleting.
 */
#include "Engine/TQ7CommonUi/NavPanelDrawer.h"

#include <cfloat>
#include <utility>
#include <vector>

#include "Engine/Graphics/Renderer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Imaging/Offscreen.h"

namespace NavPanel {

const uint32 kDefaultPieces[9] = {24266, 24267, 24260, 24261, 24265, 24259, 24263, 24264, 24262};

// Widening a side by r moves the inner edge of its missing pieces back onto the original
// rectangle, so the centre reaches the screen edge without a gap. With style 1, r 14 and rect (0,
// 0, 100, 50), left and top become -14; the centre is (0, 0, 86, 36), the right edge (86, 0, 100,
// 36), the bottom edge (0, 36, 86, 50) and the corner (86, 36, 100, 50).
int32 LayoutPieces(const recti& rect, int32 r, int32 style, TPiece out[9]) {
  // Sides widened (left, top, right, bottom) and pieces drawn, per style.
  struct TStyle {
    bool l, t, rr, b;
    // Bit i stands for piece i of the array built below, so the two orders must stay in step.
    uint16 pieces;
  };
  static const TStyle kStyles[10] = {
      {false, false, false, false, 0x1FF},                                  // 0
      {true, true, false, false, 1 << 3 | 1 << 5 | 1 << 7 | 1 << 8},        // 1
      {false, true, false, false, 1 << 2 | 1 << 3 | 1 << 5 | 1 << 6 | 1 << 7 | 1 << 8},  // 2
      {false, true, true, false, 1 << 2 | 1 << 5 | 1 << 6 | 1 << 8},        // 3
      {true, false, false, false, 1 << 1 | 1 << 3 | 1 << 4 | 1 << 5 | 1 << 7 | 1 << 8},  // 4
      {false, false, true, false, 1 << 0 | 1 << 2 | 1 << 4 | 1 << 5 | 1 << 6 | 1 << 8},  // 5
      {true, false, false, true, 1 << 1 | 1 << 4 | 1 << 7 | 1 << 8},        // 6
      {false, false, false, true, 1 << 0 | 1 << 1 | 1 << 4 | 1 << 6 | 1 << 7 | 1 << 8},  // 7
      {false, false, true, true, 1 << 0 | 1 << 4 | 1 << 6 | 1 << 8},        // 8
      {false, false, false, false, 1 << 8},                                 // 9
  };
  if (style < 0 || style > 9) return 0;
  const TStyle& s = kStyles[style];
  // A zero corner size makes the centre piece cover the whole rectangle.
  if (style == 9) r = 0;
  recti p = rect;
  if (s.l) p.left -= r;
  if (s.t) p.top -= r;
  if (s.rr) p.right += r;
  if (s.b) p.bottom += r;
  const int32 L = p.left, T = p.top, R = p.right, B = p.bottom;
  const recti all[9] = {recti(L, T, L + r, T + r),         recti(R - r, T, R, T + r),
                        recti(L, B - r, L + r, B),         recti(R - r, B - r, R, B),
                        recti(L + r, T, R - r, T + r),     recti(L + r, B - r, R - r, B),
                        recti(L, T + r, L + r, B - r),     recti(R - r, T + r, R, B - r),
                        recti(L + r, T + r, R - r, B - r)};
  int32 n = 0;
  for (int32 i = 0; i < 9; ++i)
    if (s.pieces >> i & 1) out[n++] = TPiece{i, all[i]};
  return n;
}

// Works in place on four bytes per texel; Make checks the colour depth before calling it. Colours
// carry red in the lowest byte and alpha in the highest, whatever the byte order of the image.
void Tint(tq7POffscreen& image, uint32 fill, uint32 border) {
  const bool bgr = image.GetColorType() == tq7POffscreen::clrTypeBGR;
  image.Lock();
  for (int32 y = 0; y < image.GetHeight(); ++y) {
    // Rows are reached through the line size, which may be larger than width times 4.
    uint8* p = image.GetBits() + size_t(y) * size_t(image.GetLineSize());
    for (int32 x = 0; x < image.GetWidth(); ++x, p += 4) {
      const int32 rr = bgr ? p[2] : p[0], g = p[1], b = bgr ? p[0] : p[2], a = p[3];
      const int32 level = (rr + g + b) / 3;
      uint8 mixed[4];
      for (int32 c = 0; c < 4; ++c) {
        const int32 f = int32(fill >> (8 * c) & 0xFF), k = int32(border >> (8 * c) & 0xFF);
        // Level 0 gives the border value exactly and level 255 the fill value. With fill 200,
        // border 100 and level 128 the channel is 100 + 100 * 128 / 255 = 150.
        mixed[c] = uint8(k + (f - k) * level / 255);
      }
      const uint8 out[4] = {mixed[0], mixed[1], mixed[2], uint8(mixed[3] * a / 255)};
      p[bgr ? 2 : 0] = out[0], p[1] = out[1], p[bgr ? 0 : 2] = out[2], p[3] = out[3];
    }
  }
  image.Unlock();
}

}  // namespace NavPanel

CNavPanelDrawer::~CNavPanelDrawer() { Clear(); }

// The ids are deleted through the renderer before the map is emptied; without a renderer they are
// just dropped.
void CNavPanelDrawer::Clear() {
  if (m_pRenderer)
    for (auto& entry : m_cache)
      if (entry.second != 0xFFFFFFFFu) m_pRenderer->DeleteTexture(entry.second);
  m_cache.clear();
}

// The last field of the key selects the processing: 0 leaves the icon as it is, 1 tints it with
// the colour pair, 2 darkens it. Returns 0xFFFFFFFF when there is no renderer, no image of the
// expected depth, or the upload fails.
uint32 CNavPanelDrawer::Make(const TKey& key) {
  auto it = m_cache.find(key);
  if (it != m_cache.end()) return it->second;
  const uint32 icon = std::get<0>(key);
  const int32 w = std::get<1>(key), h = std::get<2>(key);
  const int32 form = std::get<4>(key);
  uint32 id = 0xFFFFFFFFu;
  tq7POffscreen image;
  const bool got = w > 0 && h > 0 && m_pScene && m_pScene->GetIconImage(icon, w, h, image);
  if (m_pRenderer && got &&
      image.GetColorDepth() == tq7POffscreen::clrDepthRGBA && image.GetWidth() > 0 && image.GetHeight() > 0) {
    // The low half of the packed pair is the fill, the high half the border, matching TintKey.
    const uint64 colours = std::get<3>(key);
    if (form == 1) NavPanel::Tint(image, uint32(colours), uint32(colours >> 32));
    if (form == 2) image.Tint(0xFF000000u, 0.3f);
    const bool bgr = image.GetColorType() == tq7POffscreen::clrTypeBGR;
    // The upload buffer is tightly packed red, green, blue, alpha, so padding at the end of image
    // rows is dropped and blue-first images are swapped here.
    std::vector<uint8> texels(size_t(image.GetWidth()) * size_t(image.GetHeight()) * 4);
    image.Lock();
    for (int32 y = 0; y < image.GetHeight(); ++y) {
      const uint8* src = image.GetBits() + size_t(y) * size_t(image.GetLineSize());
      uint8* dst = &texels[size_t(y) * size_t(image.GetWidth()) * 4];
      for (int32 x = 0; x < image.GetWidth(); ++x, src += 4, dst += 4)
        dst[0] = bgr ? src[2] : src[0], dst[1] = src[1], dst[2] = bgr ? src[0] : src[2], dst[3] = src[3];
    }
    image.Unlock();
    CRenderer::TTextureParam p;
    p.width = image.GetWidth();
    p.height = image.GetHeight();
    id = m_pRenderer->LoadTexture(p, texels.data(), ETO_Engine);
  }
  // A failed icon is not remembered: a later frame asks again.
  if (id != 0xFFFFFFFFu) m_cache[key] = id;
  return id;
}

uint32 CNavPanelDrawer::GetTintedTexture(uint32 icon, int32 w, int32 h, uint32 fill, uint32 border) {
  // Form 1 in the key keeps a tint with two zero colours apart from the plain icon, whose colour
  // field is also 0.
  return Make(TKey(icon, w, h, NavPanel::TintKey(fill, border), 1));
}

uint32 CNavPanelDrawer::GetPlainTexture(uint32 icon, int32 w, int32 h, bool darkened) {
  return Make(TKey(icon, w, h, 0, darkened ? 2 : 0));
}

void CNavPanelDrawer::DrawTexture(uint32 texture, const recti& r, uint8 alpha) {
  if (!m_pRenderer || texture == 0xFFFFFFFFu) return;
  m_pRenderer->SetColor(0x00FFFFFFu | uint32(alpha) << 24, true);
  // Inside a text batch the glyphs' alpha-only texturing may be on: an icon
  // shows its own colours.
  const bool alphaTexture = m_pRenderer->ApplyState(PF_AlphaTexture);
  if (alphaTexture) m_pRenderer->Disable(PF_AlphaTexture);
  m_pRenderer->DrawTexture(r, texture);
  if (alphaTexture) m_pRenderer->Enable(PF_AlphaTexture);
}

// A given colour replaces the alpha argument entirely. When a rotation applies, the texture
// rectangle and the mirroring are not used.
void CNavPanelDrawer::DrawTintedTexture(uint32 texture, const recti& r, uint8 alpha, const float rotation[2],
                                        const rectf* texRect, const uint32* colour) {
  if (!m_pRenderer || texture == 0xFFFFFFFFu) return;
  m_pRenderer->SetColor(colour ? *colour : 0x00FFFFFFu | uint32(alpha) << 24, true);
  const bool alphaTexture = m_pRenderer->ApplyState(PF_AlphaTexture);
  if (alphaTexture) m_pRenderer->Disable(PF_AlphaTexture);
  // Both values must be FLT_MAX to mean no rotation; FLT_MAX in the second place alone is the
  // angle form and still rotates.
  if (rotation && !(rotation[0] == FLT_MAX && rotation[1] == FLT_MAX)) {
    m_pRenderer->DrawRotatedTexture(r, texture, rotation);
  } else {
    rectf region = texRect ? *texRect : rectf(0.0f, 0.0f, 1.0f, 1.0f);
    rectf at(float(r.left), float(r.top), float(r.right), float(r.bottom));
    // The quad is put back in left-to-right order and the texture sides are exchanged instead,
    // which produces the mirror image. A rect from 50 to 10 is drawn over 10 to 50 with the
    // texture running from 1 to 0.
    if (r.left >= r.right) {
      std::swap(at.left, at.right);
      std::swap(region.left, region.right);
    }
    m_pRenderer->DrawTextureRegionF(at, texture, region, true, false);
  }
  if (alphaTexture) m_pRenderer->Enable(PF_AlphaTexture);
}

void CNavPanelDrawer::DrawTextureRegion(uint32 texture, const recti& r, float sx, float sy, uint8 alpha) {
  // Unlike DrawTintedTexture, a reversed or empty rectangle draws nothing here.
  if (!m_pRenderer || texture == 0xFFFFFFFFu || r.right <= r.left || r.bottom <= r.top) return;
  m_pRenderer->SetColor(0x00FFFFFFu | uint32(alpha) << 24, true);
  const bool alphaTexture = m_pRenderer->ApplyState(PF_AlphaTexture);
  if (alphaTexture) m_pRenderer->Disable(PF_AlphaTexture);
  m_pRenderer->DrawTextureRegionF(rectf(float(r.left), float(r.top), float(r.right), float(r.bottom)), texture,
                                  rectf(0.0f, 0.0f, sx, sy), true, false);
  if (alphaTexture) m_pRenderer->Enable(PF_AlphaTexture);
}

bool CNavPanelDrawer::DrawPanel(const recti& rect, const uint32* pieces, int32 r, int32 style, uint32 fill,
                                uint32 border, uint8 alpha) {
  if (!pieces) pieces = NavPanel::kDefaultPieces;
  NavPanel::TPiece list[9];
  const int32 n = NavPanel::LayoutPieces(rect, r, style, list);
  bool ok = true;
  for (int32 i = 0; i < n; ++i) {
    const recti& p = list[i].rect;
    const int32 w = p.right - p.left, h = p.bottom - p.top;
    // A panel smaller than its corners leaves edge or centre pieces without area; they are skipped
    // and do not count as a failure.
    if (w <= 0 || h <= 0) continue;
    const uint32 tex = GetTintedTexture(pieces[list[i].index], w, h, fill, border);
    if (tex == 0xFFFFFFFFu) {
      ok = false;
      continue;
    }
    DrawTexture(tex, p, alpha);
  }
  return ok;
}
