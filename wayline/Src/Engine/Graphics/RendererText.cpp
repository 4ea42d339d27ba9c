// Text through the renderer: font state with the display density, text
// boxes aligned on the text position, texts wholly off the screen rejected
// before any glyph is looked up, the rest handed to the font manager.
#include <cmath>
#include <cstring>

#include "Engine/Graphics/Hardware/FontManagerOGL.h"
#include "Engine/Graphics/Renderer.h"
#include "Platform/DString.h"

namespace {
// Offsets of the text box from the text position.
void AlignOffsets(int32 horizontal, int32 vertical, float w, float h, float& dx, float& dy) {
  // Horizontally 4 centres and 2 puts the text to the left of its position; other values start at
  // it. A width of 100 gives -50 and -100.
  dx = horizontal == 4 ? -w / 2 : horizontal == 2 ? -w : 0.f;
  // Screen y grows downwards, so 8 moves the baseline a full h below the position, making it the
  // text's top, and 32 moves it half as far. Other values leave the baseline on the position.
  dy = vertical == 32 ? h / 2 : vertical == 8 ? h : 0.f;
}
}  // namespace

CFontManagerHW::CFontRenderer* CRenderer::GetFontRenderer() {
  return m_pFontMgr ? &m_pFontMgr->GetFontRenderer() : nullptr;
}

// An absolute size is taken as it is; otherwise it is scaled by the density and 2 is added, so 10
// at density 2 becomes 22. The font renderer learns of it only in ApplyFont.
void CRenderer::SetFontSize(int32 size, bool absolute) {
  const int32 s = absolute ? size : int32(float(size) * m_density) + 2;
  if (s != m_fontRecord[1]) m_fontDirty = true;
  m_fontRecord[1] = s;
}

void CRenderer::SetFontStyle(int32 style) {
  if (style != m_fontRecord[2]) m_fontDirty = true;
  m_fontRecord[2] = style;
}

// Takes over a whole record, with the size used as it is, without the density. The slots of
// m_fontRecord are 1 size, 2 style, 3 and 4 horizontal and vertical alignment, 5 outline colour.
void CRenderer::SetFont(const TFontRecord& f) {
  if (f.size != m_fontRecord[1] || f.style != m_fontRecord[2]) m_fontDirty = true;
  m_fontRecord[1] = f.size;
  m_fontRecord[2] = f.style;
  // Packs the bytes with color[0] lowest and color[3] highest.
  SetColor(uint32(f.color[0]) | uint32(f.color[1]) << 8 | uint32(f.color[2]) << 16 | uint32(f.color[3]) << 24, false);
  // The outline's bytes are copied raw, and GetOutlineColor copies them back the same way, so
  // their order is kept on any platform.
  std::memcpy(&m_fontRecord[5], f.outline, 4);
  m_fontRecord[3] = f.horizontal;
  m_fontRecord[4] = f.vertical;
}

void CRenderer::GetOutlineColor(uint8 out[4]) const { std::memcpy(out, &m_fontRecord[5], 4); }

// Hands size and style to the font renderer, whether or not the dirty flag is set. The measuring
// and drawing methods call it first, so that they work with the record's current font.
void CRenderer::ApplyFont() {
  if (!m_pFontMgr) return;
  m_pFontMgr->GetFontRenderer().SetFont(
      uint32(m_fontRecord[1]),
      tq7PFontRenderer::PFontStyle(CFontManagerHW::GetFontStyle(uint32(m_fontRecord[2]))));
  m_fontDirty = false;
}

// This is the ascent alone; GetLineHeight adds the descent. Without a font manager the result is
// 0, without metrics -1, so callers must not take it to be positive.
int32 CRenderer::GetFontHeight() {
  if (!m_pFontMgr) return 0;
  ApplyFont();
  const tq7PFontRenderer::TFontMetrics* m = m_pFontMgr->GetFontRenderer().GetCurrentMetrics();
  return m ? m->ascent : -1;
}

int32 CRenderer::GetFontDescent() {
  if (!m_pFontMgr) return 0;
  ApplyFont();
  const tq7PFontRenderer::TFontMetrics* m = m_pFontMgr->GetFontRenderer().GetCurrentMetrics();
  return m ? m->descent : -1;
}

int32 CRenderer::GetLineHeight() {
  if (!m_pFontMgr) return 0;
  return GetFontHeight() + GetFontDescent();
}

// With logical set, the whole string is measured: length is ignored and advances is not written.
// Otherwise 0x7FFFFFFF stands for no width limit.
int32 CRenderer::GetTextWidth(const wchar* text, int32 length, int32* advances, bool logical) {
  if (!m_pFontMgr || !text) return 0;
  ApplyFont();
  CFontManagerHW::CFontRenderer& f = m_pFontMgr->GetFontRenderer();
  if (logical) return f.GetStringWidth(text);
  return f.GetTextWidth(text, length, false, 0x7FFFFFFF, nullptr, advances);
}

int32 CRenderer::GetTextWidthUTF8(const char* text) {
  if (!m_pFontMgr || !text) return 0;
  ApplyFont();
  return m_pFontMgr->GetFontRenderer().GetTextWidth(text, -1, true, 0x7FFFFFFF, nullptr, nullptr);
}

int32 CRenderer::GetTextFit(const wchar* text, int32 maxWidth, int32* fitCount) {
  if (!m_pFontMgr || !text) {
    // Set here so that callers such as DrawInfoBubble have a defined count without a font manager
    // too.
    if (fitCount) *fitCount = 0;
    return 0;
  }
  ApplyFont();
  return m_pFontMgr->GetFontRenderer().GetTextWidth(text, -1, false, maxWidth, fitCount, nullptr);
}

// k and a act as the cosine and sine parts of a rotation, both including the scale: an offset (u,
// v) lands at (u * K - v * A, v * K + u * A) from the text position. Without a, the text is only
// scaled. The alignment offsets are turned along with the text.
void CRenderer::DrawText(const wchar* text, const float* k, const float* a, int32 outlineWidth,
                         uint32 outlineColour, bool logical) {
  if (!m_pFontMgr || !text || !k) return;
  ApplyFont();
  CFontManagerHW::CFontRenderer& f = m_pFontMgr->GetFontRenderer();
  const float w = float(logical ? f.GetStringWidth(text) : f.GetTextWidth(text, -1, false, 0x7FFFFFFF, nullptr, nullptr));
  const tq7PFontRenderer::TFontMetrics* m = f.GetCurrentMetrics();
  const float h = m ? float(m->ascent) : -1.f;
  float dx, dy;
  AlignOffsets(m_fontRecord[3], m_fontRecord[4], w, h, dx, dy);
  const float X = m_textPos[0], Y = m_textPos[1];
  const float K = *k, A = a ? *a : 0.f;
  const float vw = float(m_viewportSize[0]), vh = float(m_viewportSize[1]);
  float sx, sy;
  if (A == 0.f) {
    sx = X + dx * K;
    sy = Y + dy * K;
    // The box tested reaches from the baseline up by the scaled ascent. With a view 600 high, h =
    // 20 and K = 1, text is dropped once its baseline lies below 620 or above 0.
    if (sy < 0 || sx > vw || sy - h * K > vh || sx + w * K < 0) return;
  } else {
    // Turned text is tested by the upright rectangle around its four turned corners. That can be
    // larger than the text, so some text outside the view is still drawn, but no box that reaches
    // into it is rejected.
    const float us[4] = {dx, dx, dx + w, dx + w}, vs[4] = {dy, dy - h, dy, dy - h};
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int32 i = 0; i < 4; ++i) {
      const float px = X + us[i] * K - vs[i] * A, py = Y + vs[i] * K + us[i] * A;
      if (i == 0 || px < minX) minX = px;
      if (i == 0 || px > maxX) maxX = px;
      if (i == 0 || py < minY) minY = py;
      if (i == 0 || py > maxY) maxY = py;
    }
    if (maxX < 0 || minX > vw || maxY < 0 || minY > vh) return;
    sx = X + dx * K - dy * A;
    sy = Y + dy * K + dx * A;
  }
  if (logical) {
    tq7PAString utf8;
    tq7PWString wide(text);
    // DrawLogicalText is given UTF-8, so the wide text is converted first; utf8 has to live until
    // the call returns.
    utf8.AssignW(wide.GetString());
    // The font renderer gets the sine part with the opposite sign to the one used for the offsets
    // above. DrawTextRotated does the same, and the two signs belong together.
    f.DrawLogicalText(utf8.GetString(), sx, sy, K, -A, float(outlineWidth), outlineColour);
  } else {
    f.DrawText(text, 0, sx, sy, K, -A, float(outlineWidth), outlineColour, 0);
  }
}

// Takes UTF-8 text, needs both cosine and sine, and does no test against the view. With cosine 0,
// sine 1, width 100, ascent 20 and centring both ways, the offsets -50 and 10 become -10 in x and
// -50 in y.
void CRenderer::DrawTextRotated(const char* text, const float* cosine, const float* sine, float outlineWidth,
                                uint32 outlineColour) {
  if (!m_pFontMgr || !text || !cosine || !sine) return;
  ApplyFont();
  CFontManagerHW::CFontRenderer& f = m_pFontMgr->GetFontRenderer();
  const float w = float(f.GetTextWidth(text, -1, true, 0x7FFFFFFF, nullptr, nullptr));
  const tq7PFontRenderer::TFontMetrics* m = f.GetCurrentMetrics();
  // Without metrics the ascent counts as -1 (-0.5 to the middle).
  const float h = m ? float(m->ascent) : -1.f;
  float dx, dy;
  AlignOffsets(m_fontRecord[3], m_fontRecord[4], w, h, dx, dy);
  const float c = *cosine, s = *sine;
  const float X = m_textPos[0], Y = m_textPos[1];
  f.DrawText(text, 1, X + dx * c - dy * s, Y + dy * c + dx * s, c, -s, outlineWidth, outlineColour, 0);
}

// Position and alignment from the font record are not applied here; the record supplies just the
// font, through ApplyFont.
void CRenderer::DrawScreenLabel(const TPlacedText& t, float outlineWidth, uint32 outlineColour) {
  if (!m_pFontMgr) return;
  ApplyFont();
  m_pFontMgr->GetFontRenderer().DrawScreenLabel(t, outlineWidth, outlineColour);
}

// A view selects the tilted drawing; null selects the plain one.
void CRenderer::DrawWorldLabel(const TPlacedText& t, float outlineWidth, uint32 outlineColour, const float* view) {
  if (!m_pFontMgr) return;
  ApplyFont();
  if (view) m_pFontMgr->GetFontRenderer().DrawTiltedWorldLabel(t, outlineWidth, outlineColour, view);
  else m_pFontMgr->GetFontRenderer().DrawWorldLabel(t, outlineWidth, outlineColour);
}
