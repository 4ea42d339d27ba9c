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
// Sized for the eight points per corner that DrawBubble asks for: 32 arc points, 3 pointer points
// and the repeated first point, 36 in all. Asking BuildRoundedRect for more points per corner
// needs a larger count here.
const int32 kBubblePoints = 4 * 8 + 3 + 1;

// Only the first two points are compared. Callers say "no pointer" by setting all three points
// equal, and a null array means the same.
bool HasPointer(const vec2* p) { return p && (p[0].x != p[1].x || p[0].y != p[1].y); }
// An icon takes room in a bubble when it names one (its id is not -1).
bool HasId(const tq7Api::IIcon* icon) { return icon && icon->GetId() != 0xFFFFFFFFu; }
}  // namespace

// Draws the icon into quad, given as left, top, right, bottom. The texture is made for this one
// call and deleted again, so nothing is cached. False means nothing was drawn: no icon id, no
// scene, an empty cell, no image or no texture.
bool CRenderer::DrawBubbleIcon(const tq7Api::IIcon* icon, int32 cellW, int32 cellH, const float quad[4]) {
  tq7POffscreen image, plain;
  if (!HasId(icon) || !m_pScene || cellW <= 0 || cellH <= 0 ||
      !m_pScene->GetIconImage(icon->GetIndex(), cellW, cellH, image))
    return false;
  const recti all(0, 0, image.GetWidth(), image.GetHeight());
  if (!plain.CopyFrom(image, tq7POffscreen::ptMemory, 32, false, &all, tq7POffscreen::clrTypeRGB, 4)) return false;
  uint32 texture = LoadTextureFromOffscreen(plain, TTextureParam(), ETO_LabelMgr);
  if (texture == 0xFFFFFFFFu) return false;
  // The corners run left-top, left-bottom, right-bottom, right-top. The texture coordinates below
  // follow the same order and must change together with it.
  const float corners[8] = {quad[0], quad[1], quad[0], quad[3], quad[2], quad[3], quad[2], quad[1]};
  const vec2 uv[4] = {vec2(0, 0), vec2(0, 1), vec2(1, 1), vec2(1, 0)};
  // The icon is drawn in opaque white instead of the colour in use, which is put back after the
  // quad.
  const uint32 saved = GetColorWord();
  SetColor(0xFFFFFFFFu, true);
  DrawTexturedQuad(corners, texture, uv, true, false, false);
  SetColor(saved, true);
  DeleteTexture(texture);
  return true;
}

// Walks the corners top-left, bottom-left, bottom-right, top-right, with n points on each arc, and
// repeats the first point to close the outline. After corner c comes edge c: 0 left, 1 bottom, 2
// right, 3 top, and the pointer is spliced in there. out must hold 4 * n + 4 points; n = 8 with a
// pointer gives 32 + 3 + 1 = 36.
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
    // Start angles are 90, 180, 270 and 0 degrees. Screen y grows downwards, hence the minus
    // before the sine: corner 0 starts at the top edge and ends at the left one.
    const float a = kHalfPi * float(c + 1 == 4 ? 0 : c + 1);
    for (int32 i = 0; i < n; ++i) {
      // A single point per corner takes the start angle itself, which also avoids dividing by n -
      // 1 = 0.
      const float t = n == 1 ? a : a + float(i) * kHalfPi / float(n - 1);
      out[k++] = vec2(cx[c] + R * std::cos(t), cy[c] - R * std::sin(t));
    }
    if (usePointer && c == side)
      for (int32 j = 0; j < 3; ++j) out[k++] = pointer[j];
  }
  out[k] = out[0];
  return k + 1;
}

// Paints back to front: body, pointer triangle, title band, outline, text. The light style has
// neither band nor text, so DrawMapBubble passes no lines and draws its caption itself. px and py
// are the text's offsets from the left and top edges, and band is the height of the title strip.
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
    // The callers pass BuildRoundedRect's return value straight in, so an outline without points
    // ends here.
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
  // The body is filled without the pointer, which follows as a triangle of its own; the two
  // together need not form a convex shape. Only the outline further down is built with the pointer
  // in it.
  draw(pts, BuildRoundedRect(rect, pts, 8, 8, 0, nullptr), 0x8010, true);
  if (HasPointer(pointer)) draw(pointer, 3, 0x110, true);
  if (!light) {
    SetColor(0xE1808080u, true);
    const float title[4] = {rect[0], rect[1], rect[2], rect[1] + float(band)};
    draw(pts, BuildRoundedRect(title, pts, 8, 8, 0, nullptr), 0x8010, true);
  }
  SetColor(light ? 0x70222222u : 0x70C0C0C0u, true);
  // pts is filled anew for each shape. This time side and pointer are passed, so the line runs out
  // to the point and back instead of crossing the pointer's base.
  draw(pts, BuildRoundedRect(rect, pts, 8, 8, side, pointer), 0x410, false);
  SetFillMode(true);
  if (!light) {
    SetColor(0xFFF0F0F0u, true);
    DrawBubbleText(rect, px, py, lines, lineCount, gap);
  }
  PopState();
  // Colour and pen width were read before PushState and are put back by hand after PopState.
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
      // Extra space between the title and the first body line, on top of the title's own step.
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
    // Right-to-left lines end at the right edge, others start px from the left, so w matters only
    // for the former. In a box 200 wide with px 40, a right-to-left title 100 wide starts 100 from
    // the left edge; one wider than 160 is counted as 160.
    const float x = rtl ? rect[2] - float(w) : rect[0] + float(px);
    SetTextPosition(x, y);
    DrawText(s, &one, nullptr, 0, 0, true);
    y += step;
  }
}

// Draws a light bubble above the point p, with up to two icons and a caption, and writes its
// rectangle to out if given. With scales of 1, an icon and a caption 50 wide, the width is 2 * (6
// + 64 + 4) + 50 + 4 = 202 and the height 12 + 64 + 4 = 80.
bool CRenderer::DrawMapBubble(const float p[2], const tq7Api::IIcon* icon, const tq7Api::IIcon* icon2,
                              float iconScale, int32 count, const wchar* caption, float out[4]) {
  if (count < 1) return false;
  const bool hasIcon = HasId(icon);
  const float I = hasIcon ? 64.f : 0.f;
  // Height of the second icon, rounded to the nearest whole number with halves away from zero; a
  // scale of 0.5 gives 32.
  const float I2 = float(int32(I * iconScale + (I * iconScale < 0 ? -0.5f : 0.5f)));
  const float Isz = std::max(I, I2), g = hasIcon ? 4.f : 0.f;
  const float Fw = 6.f * m_hScale, Fh = 6.f * m_vScale;
  SetFontSize(int32(m_density * 20.f) + 2, true);
  SetFontStyle(0);
  SetColor(0xFF000000u, false);
  // Slot 5 holds the outline colour that GetOutlineColor returns; -1 sets all four of its bytes to
  // 255.
  m_fontRecord[5] = -1;
  // The vertical value 32 centres the text on its position, which is why the caption is later
  // placed at the middle of the box. The font must be set before the width is measured.
  SetTextAlign(1, 32);
  const float w = m_pFontMgr && caption ? float(GetTextWidth(caption, -1, nullptr, false)) : 0.f;
  const float Wd = 2.f * (Fw + I + g) + w + g, H = 2.f * Fh + Isz + g;
  const float m = Fw > 1.f ? 2.f * Fw : 2.f;
  const float pw = float(std::min(int32(10.f * m_hScale), int32(std::max(Wd + m, float(int32(20.f * m_vScale))) / 3.f)));
  // The bottom edge lies half a bubble height above the point: with a height of 80 the box spans
  // from 120 to 40 above it.
  const float rect[4] = {p[0] - Wd / 2, p[1] - 1.5f * H, p[0] + Wd / 2, p[1] - 0.5f * H};
  vec2 pointer[3];
  if (p[0] >= rect[0] && p[0] < rect[2] && p[1] >= rect[1] && p[1] < rect[3]) {
    // Three equal points tell HasPointer that there is no pointer.
    pointer[0] = pointer[1] = pointer[2] = vec2(rect[0], rect[1]);
  } else {
    vec2 proj;
    tq7PGeometry2D::ProjectPointOnSegment(proj, vec2(rect[0], rect[3]), vec2(rect[2], rect[3]), vec2(p[0], p[1]));
    // b is the left end of the pointer's base. It stays 8, the corner radius, away from both ends
    // so that the base does not cut into an arc. In a box from 0 to 202 with pw 10, a point at 101
    // gives a base from 101 to 111, and b is at most 184.
    const float b = proj.x < rect[0] + 8 ? rect[0] + 8 : std::min(proj.x, rect[2] - 8 - pw);
    pointer[0] = vec2(b, rect[3]);
    pointer[1] = vec2(p[0], p[1]);
    pointer[2] = vec2(b + pw, rect[3]);
  }
  DrawBubble(rect, int32(Fw), int32(Fh), pointer, 1, nullptr, 0, 0, 0, true);
  if (caption && m_pFontMgr) {
    // Places the caption so that it ends Fw before the right edge.
    SetTextPosition(rect[0] + (std::fabs(rect[2] - rect[0]) - w - Fw), (rect[1] + rect[3]) / 2);
    SetColor(0xFF050505u, true);
    const float one = 1.f;
    DrawText(caption, &one, nullptr, 0, 0, false);
  }
  if (hasIcon) {
    const float cy = (rect[1] + rect[3]) / 2, x0 = rect[0] + float(int32(Fw) / 2) + g, x1 = x0 + I;
    const float halfI = float(int32(I) / 2), halfI2 = float(int32(I2) / 2);
    const float first[4] = {x0, cy - halfI, x1, cy - halfI + I};
    DrawBubbleIcon(icon, int32(I), int32(I), first);
    // The second icon is as wide as the first but I2 high, centred on the same line. If icon2 has
    // no id, DrawBubbleIcon draws nothing and its room stays blank.
    const float second[4] = {x1 + g, cy - halfI2, x1 + g + I, cy - halfI2 + I2};
    DrawBubbleIcon(icon2, int32(I), int32(I2), second);
  }
  if (out)
    for (int32 i = 0; i < 4; ++i) out[i] = rect[i];
  return true;
}

// Lists possible bubble centres: a grid inside the margins, the middle column once more in each
// row, and last the point itself. The return value is the full count even when out is null or too
// small, so a first call can size the array. A view of 800 x 600 gives 57 rows of 48 + 1 centres
// plus the point, 2794.
int32 CRenderer::InfoBubbleCandidates(int32 W, int32 H, const vec2i& p, vec2i* out, int32 capacity) {
  const int32 dy = H / 60, dx = W / 50;
  // Views under 50 wide or 60 high have a zero step; stopping here avoids the division by it.
  if (dy <= 0 || dx <= 0) return 0;
  const int32 rows = (H - 15) / dy - 1, cols = (W - 10) / dx - 1;
  int32 n = 0;
  auto add = [&](int32 x, int32 y) {
    if (out && n < capacity) out[n] = vec2i(x, y);
    ++n;
  };
  for (int32 r = 1; r <= rows; ++r) {
    const int32 y = 5 + r * dy;
    for (int32 k = 1; k <= cols; ++k) add(5 + k * dx, y);
    add(W / 2, y);
  }
  add(p.x, p.y);
  return n;
}

// Measures and wraps the lines, sizes the box, places it, aims the pointer and then draws.
// protectedRects may come back shorter, as entries are given up during placement. On false, result
// is the empty rectangle and m_infoBubbleSide keeps its former value, though the font settings may
// have changed.
bool CRenderer::DrawInfoBubble(const vec2i& p, const tq7Api::IIcon* icon, const tq7PWString* inLines,
                               int32 lineCount, tq7std::vector<recti>& protectedRects, bool larger, recti& result) {
  const bool hasIcon = HasId(icon);
  using namespace tq7PGeometry2D;
  const int32 W = m_viewportSize[0], H = m_viewportSize[1];
  result = recti(0, 0, 0, 0);
  if (!inLines || lineCount <= 0) return false;
  const recti work(5, 5, W - 5, H - 10);
  const int32 Ww = W - 10, Hw = H - 15;
  int32 m = m_vScale > 1.f ? int32(2.f * m_vScale) : 2;
  const int32 c = hasIcon ? 32 : 0, g = hasIcon ? 4 : 0;
  const int32 Fw = int32(6.f * m_hScale);
  int32 Fh = int32(6.f * m_vScale);
  // Fonts: the line size (larger for complex scripts when asked), the title
  // size, then the size the lines are drawn in.
  bool needsLayout = false;
  for (int32 i = 0; i < lineCount; ++i) needsLayout = needsLayout || TQ7StrNeedsComplexLayout(inLines[i].GetString());
  SetFontSize(larger && needsLayout ? int32(10.f * m_vScale) : 10, true);
  SetFontStyle(0);
  SetColor(0xFF000000u, false);
  m_fontRecord[5] = -1;
  // The vertical value 8 makes the text position the top of a line, which DrawBubbleText relies
  // on.
  SetTextAlign(1, 8);
  // Height and descent are those of the font size set last, so L and T each have to be read before
  // the next SetFontSize.
  int32 L = GetFontHeight() + m + GetFontDescent();
  const int32 titleSize = int32(m_density * 13.f) + 2, lineSize = int32(m_density * 10.f) + 2;
  SetFontSize(titleSize, true);
  const int32 T = GetFontHeight() + m + GetFontDescent();
  SetFontSize(lineSize, true);

  // Lines: trimmed, fitted to the width; what does not fit goes on in a
  // new line after it.
  tq7std::vector<tq7PWString> lines;
  lines.reserve(uint32(2 * lineCount));
  for (int32 i = 0; i < lineCount; ++i) lines.push_back(inLines[i]);
  // Leaves out the room that the box width adds again further down, so a line that fits here also
  // fits the widest box.
  const int32 avail = Ww - 5 - Fw - c - 2 * g;
  int32 textWidth = 0;
  bool complex = false;
  // lines grows while the loop runs: a remainder inserted after line i is trimmed, measured and if
  // need be split again in the next round.
  for (uint32 i = 0; i < lines.size(); ++i) {
    lines[i].TrimLeft();
    lines[i].TrimRight();
    const wchar* s = lines[i].GetString();
    if (TQ7StrHasRightToLeft(s)) {
      complex = true;
    } else {
      for (const wchar* q = s; *q && !complex; ++q) complex = TQ7IsCJKChar(*q);
    }
    if (i == 0) SetFontSize(titleSize, true);
    int32 fit = 0;
    int32 width = GetTextFit(s, avail, &fit);
    const int32 length = int32(lines[i].GetLength());
    if (fit < length) {
      if (i > 0) {
        // At least one character stays, so that the split ends.
        const int32 keep = fit > 0 ? fit : 1;
        // The remainder is copied before Truncate and insert, because s points into the string
        // that they change or move.
        tq7PWString rest(s + keep);
        lines[i].Truncate(uint32(keep));
        lines.insert(lines.begin() + (i + 1), rest);
        fit = keep;
      }
      // The title is never split; only the width of its fitting part counts towards the box.
      width = GetTextWidth(lines[i].GetString(), fit, nullptr, false);
    }
    if (i == 0) SetFontSize(lineSize, true);
    if (width > textWidth) textWidth = width;
  }
  int32 q = 0;
  if (complex) {
    // Right-to-left or CJK text gets a quarter of a line more room: with L = 20, the padding, the
    // line step and the gap each grow by 5.
    q = L / 4;
    Fh += q;
    L += q;
    m += q;
  }
  // Height; a bubble taller than the work area keeps the lines that fit.
  int32 n = int32(lines.size());
  // E is the height of the title band. With m = 2, Fh = 6, T = 20, L = 16 and q = 0, B is 18 and E
  // is 26, so three lines need 32 + 18 + 26 = 76. With an icon the minimum is 32 + 8 + 26 + 6 =
  // 72.
  const int32 B = m + 2 * Fh + T - L, E = Fh + q + T;
  int32 h = (n - 1) * L + B + E;
  if (hasIcon && h < c + 2 * g + E + Fh) h = c + 2 * g + E + Fh;
  if (h > Hw) {
    // L can reach 0 when the font has no metrics: -1 for height, -1 for descent and a gap of 2. It
    // is the divisor below.
    if (L <= 0) return false;
    // Rounding down keeps n * L + B within Hw: for 585, 18 and 16 it gives 35 lines and a height
    // of 578. Lines beyond that are dropped from the end.
    const int32 kept = (Hw - B) / L;
    if (kept < 1) return false;
    n = kept;
    h = n * L + B;
  }
  const int32 content = c + Fw + 2 * g + textWidth;
  const int32 w = content <= Ww - 5 ? content + 5 : Ww - 5;
  const int32 pw = std::min(int32(10.f * m_hScale), std::max(w + (Fw > 1 ? 2 * Fw : 2), int32(20.f * m_vScale)) / 3);

  // Placement: the candidate nearest to the point whose rectangle lies in
  // the work area and clear of every protected rectangle; when none is,
  // protected rectangles are given up from the end of the list.
  const int32 hw = w / 2, hh = h / 2;
  const float S = float(std::max(W - 5, H - 10));
  // With nothing to protect, the box is centred on the point itself and covers it, so it gets no
  // pointer.
  vec2i centre = p;
  if (!protectedRects.empty()) {
    const int32 count = InfoBubbleCandidates(W, H, p, nullptr, 0);
    if (count == 0) return false;  // a view too small for the grid
    // Every way out of the loop below is a break, so that TQ7Free is reached; a return inside it
    // would leak the array.
    vec2i* cands = static_cast<vec2i*>(TQ7Alloc(uint32(count) * uint32(sizeof(vec2i))));
    if (!cands) return false;
    InfoBubbleCandidates(W, H, p, cands, count);
    // Ends because each round without a place removes one protected rectangle, and an empty list
    // settles on the point.
    for (;;) {
      if (protectedRects.empty()) {
        centre = p;
        break;
      }
      bool found = false;
      float best = 0;
      for (int32 i = 0; i < count; ++i) {
        const recti b(cands[i].x - hw, cands[i].y - hh, cands[i].x + hw, cands[i].y + hh);
        if (b.left < work.left || b.top < work.top || b.right > work.right || b.bottom > work.bottom) continue;
        bool clear = true;
        for (uint32 k = 0; k < protectedRects.size() && clear; ++k) {
          const recti& o = protectedRects[k];
          // Comparisons are strict, so rectangles that merely touch count as overlapping.
          clear = b.right < o.left || o.right < b.left || b.bottom < o.top || o.bottom < b.top;
        }
        if (!clear) continue;
        const float score = float(Distance(cands[i], p)) / S;
        // S is the same for all candidates and does not alter their ranking. On equal scores the
        // earlier candidate stays.
        if (!found || score < best) {
          found = true;
          best = score;
          centre = cands[i];
        }
      }
      if (found) break;
      protectedRects.pop_back();
    }
    TQ7Free(cands);
  }
  const recti rect(centre.x - hw, centre.y - hh, centre.x + hw, centre.y + hh);

  // Pointer towards the point from the nearest side.
  int32 side = 4;
  vec2 pointer[3];
  pointer[0] = pointer[1] = pointer[2] = vec2(float(rect.left), float(rect.top));
  if (!(p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom)) {
    // Same corner order as in BuildRoundedRect, so that edge s here is the edge that draws the
    // pointer for side s.
    const vec2i corner[4] = {vec2i(rect.left, rect.top), vec2i(rect.left, rect.bottom), vec2i(rect.right, rect.bottom),
                             vec2i(rect.right, rect.top)};
    int32 bestDistance = 0;
    for (int32 s = 0; s < 4; ++s) {
      const vec2i a = corner[s], b = corner[(s + 1) % 4];
      const vec2i mid((a.x + b.x) / 2, (a.y + b.y) / 2);
      // Distances are taken to the middle 85 % of each edge, as neighbouring edges share a corner
      // and would tie there. An edge from 0 to 200 counts from 15 to 185.
      const vec2i a2(mid.x + int32(0.85f * float(a.x - mid.x)), mid.y + int32(0.85f * float(a.y - mid.y)));
      const vec2i b2(mid.x + int32(0.85f * float(b.x - mid.x)), mid.y + int32(0.85f * float(b.y - mid.y)));
      const int32 dist = DistanceToSegment(a2, b2, p);
      if (s == 0 || dist < bestDistance) {
        bestDistance = dist;
        side = s;
      }
    }
    vec2i proj;
    ProjectPointOnSegment(proj, corner[side], corner[(side + 1) % 4], p);
    const bool vertical = side == 0 || side == 2;
    const int32 lower = vertical ? rect.top : rect.left, upper = vertical ? rect.bottom : rect.right;
    int32 f = vertical ? proj.y : proj.x;
    // In the far half of the edge the base extends back towards the middle, then it is kept 8
    // clear of the corners. On an edge from 100 to 300 with pw 10, a projection at 250 gives 240
    // to 250, and one at 299 gives 282 to 292.
    if (f >= lower + (upper - lower) / 2) f -= pw;
    f = f < lower + 8 ? lower + 8 : std::min(f, upper - 8 - pw);
    const vec2 pp(float(p.x), float(p.y));
    const float F = float(f), FP = float(f + pw);
    // The outline runs down the left edge, right along the bottom, up the right edge and left
    // along the top. The base points must come in that direction, so FP leads on sides 2 and 3;
    // otherwise the outline would cross itself.
    switch (side) {
      case 0: pointer[0] = vec2(float(rect.left), F); pointer[1] = pp; pointer[2] = vec2(float(rect.left), FP); break;
      case 1: pointer[0] = vec2(F, float(rect.bottom)); pointer[1] = pp; pointer[2] = vec2(FP, float(rect.bottom)); break;
      case 2: pointer[0] = vec2(float(rect.right), FP); pointer[1] = pp; pointer[2] = vec2(float(rect.right), F); break;
      default: pointer[0] = vec2(FP, float(rect.top)); pointer[1] = pp; pointer[2] = vec2(F, float(rect.top)); break;
    }
  }
  const float r4[4] = {float(rect.left), float(rect.top), float(rect.right), float(rect.bottom)};
  // n may be smaller than lines.size(), which is how lines that do not fit are left out.
  DrawBubble(r4, c + Fw + 2 * g, Fh, pointer, side, lines.data(), n, m, E, false);
  if (hasIcon) {
    const float x0 = float(rect.left + Fw / 2 + g), y0 = float(rect.top + Fh + E);
    const float quad[4] = {x0, y0, x0 + float(c), y0 + float(c)};
    DrawBubbleIcon(icon, c, c, quad);
  }
  result = rect;
  m_infoBubbleSide = side;
  return true;
}
