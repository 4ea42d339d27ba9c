// Callout bubbles: rounded, half-transparent boxes with a pointer towards a
// map point, their outline and their text lines, drawn in screen mode.
#include <algorithm>
#include <cmath>

#include "Engine/Graphics/Hardware/FontManagerOGL.h"
#include "Engine/Graphics/Renderer.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"

namespace {
const float kHalfPi = 1.57079632679f;
const int32 kBubblePoints = 4 * 8 + 3 + 1;

bool HasPointer(const vec2* p) { return p && (p[0].x != p[1].x || p[0].y != p[1].y); }
}  // namespace

int32 CRenderer::BuildRoundedRect(const float rect[4], vec2 out[], int32 n, int32 radius, int32 side,
                                  const vec2 pointer[3]) {
  if (n < 1) return 0;
  const float R = float(radius);
  const float d = n != 1 ? R : 0.f;
  const float cx[4] = {rect[0] + d, rect[0] + d, rect[2] - d, rect[2] - d};
  const float cy[4] = {rect[1] + d, rect[3] - d, rect[3] - d, rect[1] + d};
  const bool usePointer = HasPointer(pointer);
  int32 k = 0;
  for (int32 c = 0; c < 4; ++c) {
    const float a = kHalfPi * float(c + 1 == 4 ? 0 : c + 1);
    for (int32 i = 0; i < n; ++i) {
      const float t = n == 1 ? a : a + float(i) * kHalfPi / float(n - 1);
      out[k++] = vec2(cx[c] + R * std::cos(t), cy[c] - R * std::sin(t));
    }
    if (usePointer && c == side)
      for (int32 j = 0; j < 3; ++j) out[k++] = pointer[j];
  }
  out[k] = out[0];
  return k + 1;
}

void CRenderer::DrawBubble(const float rect[4], int32 px, int32 py, const vec2 pointer[3], int32 side,
                           const tq7PWString* lines, int32 lineCount, int32 gap, int32 band, bool light) {
  const int32 pen = m_penWidth;
  const uint32 colour = GetColorWord();
  PushState();
  Enable(PF_Blend);
  Disable(PF_Texture);
  Disable(PF_AlphaTexture);
  vec2 pts[kBubblePoints];
  auto draw = [this](const vec2* p, int32 count, uint32 flags, bool fill) {
    if (count < 2 || count > 65535) return;
    SetFillMode(fill);
    TPolygonDesc d;
    d.nVertices = count;
    d.pPositions = p;
    d.nFlags = flags;
    if (!DrawPolygon3D(d, false)) TQ7_LOG(TQ7_LOG_ERROR, "CRenderer::DrawAreaOGL() - DrawPolygon3D failed");
  };
  const uint32 body = light ? 0xE1BEBEBEu : 0xE1404040u;
  SetColor(body, true);
  draw(pts, BuildRoundedRect(rect, pts, 8, 8, 0, nullptr), 0x8010, true);
  if (HasPointer(pointer)) draw(pointer, 3, 0x110, true);
  if (!light) {
    SetColor(0xE1808080u, true);
    const float title[4] = {rect[0], rect[1], rect[2], rect[1] + float(band)};
    draw(pts, BuildRoundedRect(title, pts, 8, 8, 0, nullptr), 0x8010, true);
  }
  SetColor(light ? 0x70222222u : 0x70C0C0C0u, true);
  draw(pts, BuildRoundedRect(rect, pts, 8, 8, side, pointer), 0x410, false);
  SetFillMode(true);
  if (!light) {
    SetColor(0xFFF0F0F0u, true);
    DrawBubbleText(rect, px, py, lines, lineCount, gap);
  }
  PopState();
  SetColor(colour, true);
  SetPenWidth(pen);
}

void CRenderer::DrawBubbleText(const float rect[4], int32 px, int32 top, const tq7PWString* lines, int32 lineCount,
                               int32 gap) {
  if (!lines || lineCount <= 0) return;
  float y = float(int32(float(top) + rect[1]));
  float step = 0;
  const float one = 1.f;
  for (int32 k = 0; k < lineCount; ++k) {
    if (k == 0 || k == 1) {
      SetFontSize(int32(m_density * (k == 0 ? 13.f : 10.f)) + 2, true);
      step = float(GetFontHeight() + GetFontDescent() + gap);
      if (k == 1) y += float(gap + GetFontDescent());
    }
    const wchar* s = lines[k].GetString();
    const bool rtl = TQ7StrHasRightToLeft(s);
    int32 w = 0;
    if (k == 0) {
      // The title is measured in what fits of the bubble's width.
      int32 fit = 0;
      const int32 avail = int32(std::fabs(rect[2] - rect[0])) - px;
      const int32 all = GetTextFit(s, avail, &fit);
      w = all <= avail ? all : avail;
    } else if (rtl) {
      w = GetTextWidth(s, -1, nullptr, true);
    }
    const float x = rtl ? rect[2] - float(w) : rect[0] + float(px);
    SetTextPosition(x, y);
    DrawText(s, &one, nullptr, 0, 0, true);
    y += step;
  }
}

bool CRenderer::DrawMapBubble(const float p[2], bool hasIcon, float iconScale, int32 count, const wchar* caption,
                              float out[4]) {
  if (count < 1) return false;
  const float I = hasIcon ? 64.f : 0.f;
  const float I2 = float(int32(I * iconScale + (I * iconScale < 0 ? -0.5f : 0.5f)));
  const float Isz = std::max(I, I2), g = hasIcon ? 4.f : 0.f;
  const float Fw = 6.f * m_hScale, Fh = 6.f * m_vScale;
  SetFontSize(int32(m_density * 20.f) + 2, true);
  SetFontStyle(0);
  SetColor(0xFF000000u, false);
  m_fontRecord[5] = -1;
  SetTextAlign(1, 32);
  const float w = m_pFontMgr && caption ? float(GetTextWidth(caption, -1, nullptr, false)) : 0.f;
  const float Wd = 2.f * (Fw + I + g) + w + g, H = 2.f * Fh + Isz + g;
  const float m = Fw > 1.f ? 2.f * Fw : 2.f;
  const float pw = float(std::min(int32(10.f * m_hScale), int32(std::max(Wd + m, float(int32(20.f * m_vScale))) / 3.f)));
  const float rect[4] = {p[0] - Wd / 2, p[1] - 1.5f * H, p[0] + Wd / 2, p[1] - 0.5f * H};
  vec2 pointer[3];
  if (p[0] >= rect[0] && p[0] < rect[2] && p[1] >= rect[1] && p[1] < rect[3]) {
    pointer[0] = pointer[1] = pointer[2] = vec2(rect[0], rect[1]);
  } else {
    vec2 proj;
    tq7PGeometry2D::ProjectPointOnSegment(proj, vec2(rect[0], rect[3]), vec2(rect[2], rect[3]), vec2(p[0], p[1]));
    const float b = proj.x < rect[0] + 8 ? rect[0] + 8 : std::min(proj.x, rect[2] - 8 - pw);
    pointer[0] = vec2(b, rect[3]);
    pointer[1] = vec2(p[0], p[1]);
    pointer[2] = vec2(b + pw, rect[3]);
  }
  DrawBubble(rect, int32(Fw), int32(Fh), pointer, 1, nullptr, 0, 0, 0, true);
  if (caption && m_pFontMgr) {
    SetTextPosition(rect[0] + (std::fabs(rect[2] - rect[0]) - w - Fw), (rect[1] + rect[3]) / 2);
    SetColor(0xFF050505u, true);
    const float one = 1.f;
    DrawText(caption, &one, nullptr, 0, 0, false);
  }
  if (out)
    for (int32 i = 0; i < 4; ++i) out[i] = rect[i];
  return true;
}
