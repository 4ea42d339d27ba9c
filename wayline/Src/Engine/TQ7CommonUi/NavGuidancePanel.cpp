/*
 * Draws the guidance panel, the boxes of the bottom row, the step-by-step cards and the
 * route-description strip. An element's number indexes its rectangle in m_pModeRects, its on/off
 * flag in m_aElementHandlers and its case in DrawElement. Draw calls Update, which lays out again
 * when NeedsLayout finds a difference, and then paints the switched-on elements in ascending
 * number. That order matters, because the bottom boxes compute their rectangles while drawing and
 * later elements are fitted between them. Cards and strip run their own layouts on each call but
 * share the same rectangles.
 */
#include "Engine/TQ7CommonUi/NavGuidancePanel.h"
#include "Engine/TQ7CommonUi/NavGuidancePanelText.h"

#include <algorithm>
#include <cstdio>
#include <cmath>

#include "Engine/Graphics/Hardware/FontManagerOGL.h"
#include "Engine/Graphics/Renderer.h"
#include "Engine/TQ7CommonUi/NavLayoutRules.h"
#include "Engine/TQ7CommonUi/NavPanelDrawer.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"

using NavLayoutMetrics::RoundHalfAway;

using NavGuidancePanelText::Even;
using NavGuidancePanelText::RendererWidths;
using NavGuidancePanelText::kSpace;

namespace {

bool Same(const tq7PWString& a, const tq7PWString& b) {
  const wchar *p = a.GetString(), *q = b.GetString();
  // A null string equals an empty one, so a street name that changes from null to "" does not
  // cause a new layout.
  if (!p || !q) return (!p || !*p) && (!q || !*q);
  while (*p && *p == *q) ++p, ++q;
  return *p == *q;
}

}  // namespace

bool FitTextWithEllipsis(CRenderer* renderer, tq7PWString& text, const recti& rect) {
  if (!renderer) return false;
  RendererWidths widths(renderer);
  return FitTextWithEllipsis(widths, text, rect);
}

CNavGuidancePanel::~CNavGuidancePanel() { ReleaseTextures(false); }

void CNavGuidancePanel::ReleaseTextures(bool contextLost) {
  // After a context loss the handle is only forgotten, because the texture went with its context
  // and the number may come to mean another one. 0xFFFFFFFF marks "no texture" throughout.
  if (m_nLaneIconTexture != 0xFFFFFFFFu && !contextLost && m_pRenderer) m_pRenderer->DeleteTexture(m_nLaneIconTexture);
  m_nLaneIconTexture = 0xFFFFFFFFu;
  // A later layout makes it again.
  m_bLaneIconDirty = true;
  m_bDirty = true;
}

void CNavGuidancePanel::SetScreen(int32 width, int32 height, int32 dpi) {
  // An unchanged size returns early, so this can be called every frame without forcing a layout or
  // a new lane icon texture.
  if (width == m_nScreenWidth && height == m_nScreenHeight && dpi == m_nDpi) return;
  m_nScreenWidth = width, m_nScreenHeight = height, m_nDpi = dpi;
  m_bDirty = true;
  m_bLaneIconDirty = true;
}

void CNavGuidancePanel::SetLayout(int32 layout, int32 variant) {
  if (layout == m_nLayout && variant == m_nVariant) return;
  m_nLayout = layout;
  if (layout != eLTStepByStep) m_nDragOffset = 0;
  m_nVariant = variant;
  m_bDirty = true;
  // Leaving navigation ends a running fade. The alpha must go back to 255 here, or the panel would
  // keep the half-faded value it had when the layout changed.
  if (layout != eLTNavigation) m_nFadeStart = 0, m_nAlpha = 255, m_nAnimatedWidth = 0;
}

void CNavGuidancePanel::SetModeIndex(int32 mode, bool secondMapInAR) {
  // A mode outside 0 to 2 falls back to 0, which keeps m_pModeRects inside the array. Each mode
  // has its own set of rectangles, and NeedsLayout compares the mode so that the newly selected
  // set gets filled.
  mode = mode < 0 || mode > 2 ? 0 : mode;
  m_nModeIndex = mode;
  m_bSecondMapInAR = secondMapInAR;
  m_pModeRects = m_aElementRects[mode];
}

void CNavGuidancePanel::SetDragOffset(int32 offset) {
  // The offset is kept only in the layouts from eLTNavigation to eLTRouteDescription; in others it
  // is forced to 0.
  m_nDragOffset = m_nLayout >= eLTNavigation && m_nLayout <= eLTRouteDescription ? offset : 0;
}

void CNavGuidancePanel::SetVariant(int32 variant) {
  if (variant == m_nVariant) return;
  m_nVariant = variant;
  m_bDirty = true;
}

void CNavGuidancePanel::SetScaleFactor(float factor) {
  if (NavLayoutMetrics::ApplyScaleFactor(factor, m_fFontScale, m_fPanelScale)) m_bDirty = true;
}

void CNavGuidancePanel::SetTopInset(int32 inset) {
  if (inset == m_nTopInset) return;
  m_nTopInset = inset;
  m_bDirty = true;
}

// Asks whether the rectangles still fit the facts, and records the identities of new images on the
// way. The dirty flag set with a new identity keeps the answer true until a layout has run, so a
// repeated call does not lose the change. Distances, speeds and times are not compared: a change
// in them is just drawn into the existing rectangles.
bool CNavGuidancePanel::NeedsLayout(const TGuidanceFacts& f) {
  if (!m_pRenderer || m_nScreenWidth <= 0 || m_nScreenHeight <= 0) return false;
  // A lane icon of another identity is made into a texture again.
  if (f.laneIcon && f.laneIconIdentity != m_nLaneIconStamp) {
    m_nLaneIconStamp = f.laneIconIdentity;
    m_bDirty = m_bLaneIconDirty = true;
  }
  if (f.signpost && f.signpostIdentity != m_nSignpostStamp) {
    m_nSignpostStamp = f.signpostIdentity;
    m_bDirty = true;
  }
  // Other lanes over the street lines are laid out again.
  if (f.lanesImage && !f.signpost && f.lanesImageIdentity != m_nLanesImageStamp) {
    m_nLanesImageStamp = f.lanesImageIdentity;
    m_bDirty = true;
  }
  return m_bDirty || m_nModeIndex != m_nARMode || IsLandscape() != m_bLaidLandscape || f.signpost != m_bSignpostShown || f.trafficBox != m_bTrafficItemShown ||
         f.laneIcon != m_bLaneIconShown || f.lanesImage != m_bLanesImageShown || f.roadShield != m_bShieldShown || !m_bLaidOut || f.night != m_bNight || m_nLaidWidth != m_nScreenWidth || m_nLaidHeight != m_nScreenHeight ||
         !Same(f.nextStreet, m_strNextStreet) || !Same(f.currentStreet, m_strCurrentStreet);
}

// Derives both heights from one size in millimetres, taken from the longer screen side in
// landscape and the shorter one in portrait. The bottom row follows the font scale and the panel
// the panel scale. With 7 mm, 10 pixels per mm and both scales 1, the row is 70 pixels high and
// the panel 140 in landscape or 210 in portrait.
void CNavGuidancePanel::ComputeSizes() {
  const bool landscape = IsLandscape();
  const float ppmm = m_pRenderer->GetPixelsPerMm();
  const float size = NavLayoutMetrics::PanelSizeMm(landscape ? std::max(m_nScreenWidth, m_nScreenHeight)
                                                             : std::min(m_nScreenWidth, m_nScreenHeight),
                                                   m_nDpi, landscape);
  m_nBottomRowHeight = Even(RoundHalfAway(double(size) * ppmm * m_fFontScale));
  m_nPanelHeight = Even(RoundHalfAway((landscape ? 2 : 3) * double(size) * m_fPanelScale * ppmm));
}

// Measuring leaves the renderer at the given font size, so code that draws or wraps afterwards has
// to set its own size again, as Text does. An empty string returns 0 without touching the font.
int32 CNavGuidancePanel::TextWidth(const tq7PWString& s, int32 size) {
  if (s.IsEmpty()) return 0;
  m_pRenderer->SetFontSize(size, true);
  return m_pRenderer->GetTextWidth(s.GetString(), -1, nullptr, false);
}

int32 CNavGuidancePanel::FontHeight(int32 size) {
  m_pRenderer->SetFontSize(size, true);
  return m_pRenderer->GetFontHeight();
}

bool CNavGuidancePanel::FailLayout() {
  // Nothing is drawn in this frame; the next one tries again.
  m_bLaidOut = false;
  m_bDirty = true;
  // Hit tests read the same flags, so after a failed layout no element of this panel is offered
  // for a touch either.
  for (int32 e = 0; e < kElementCount; ++e) m_aElementHandlers[e] = false;
  return false;
}

// Places the lane icon and makes its texture when needed. True without the handler set means there
// is no icon to show; false means that the picture could not be made. The handler is switched on
// only at the end, after a texture exists.
bool CNavGuidancePanel::LayoutLaneIcon(const TGuidanceFacts& f) {
  const bool landscape = IsLandscape();
  const int32 M = m_nMargin, W = m_nScreenWidth, H = m_nScreenHeight;
  const int32 bh = RoundHalfAway(m_pRenderer->GetPixelsPerMm() * 6.0 * m_fFontScale);
  const int32 bw = NavLayout::LaneIconBoxWidth(f.laneIconWidth, f.laneIconHeight, bh, M);
  // An image without a side shows no lane icon.
  if (bw < 0 || bw - 2 * M <= 0 || bh - 2 * M <= 0) return true;
  // In landscape the box stands on the lower screen edge, in portrait directly under the panel. It
  // is centred across the screen: a width of 200 on a screen of 1000 gives 400 to 600.
  const int32 y = landscape ? H - bh : m_nPanelHeight + m_nPanelTop;
  m_pModeRects[12] = recti((W - bw) / 2, y, (W + bw) / 2, y + bh);
  // The texture is made for the box without its margins and is reused until something marks it
  // dirty. The old one is deleted first, and the handle is emptied at once, so a failure below
  // cannot leave a deleted texture in use. The dirty flag then stays set and the next layout tries
  // again.
  if (m_bLaneIconDirty) {
    if (m_nLaneIconTexture != 0xFFFFFFFFu) m_pRenderer->DeleteTexture(m_nLaneIconTexture);
    m_nLaneIconTexture = 0xFFFFFFFFu;
    TNavPicture p;
    if (!m_pPictures || !m_pPictures->MakeLaneIconPicture(bw - 2 * M, bh - 2 * M, p) || p.texture == 0xFFFFFFFFu)
      return false;
    m_nLaneIconTexture = p.texture;
    m_nLaneIconWidth = f.laneIconWidth, m_nLaneIconHeight = f.laneIconHeight;
    m_fLaneIconScale[0] = p.scaleX, m_fLaneIconScale[1] = p.scaleY;
    m_bLaneIconDirty = false;
  }
  m_aElementHandlers[12] = true;
  return true;
}

// Switches off the elements from 1 upwards and leaves just the control square, element 21, in the
// top right corner below the inset. m_bLaidOut stays false, so NeedsLayout asks for a full layout
// as soon as guidance is drawn again.
bool CNavGuidancePanel::LayoutEmpty() {
  if (!m_pRenderer || m_nScreenWidth <= 0 || m_nScreenHeight <= 0) return false;
  ComputeSizes();
  const float ppmm = m_pRenderer->GetPixelsPerMm();
  const int32 M = m_nMargin = RoundHalfAway(ppmm * 0.8);
  // The square's side is the smaller of an eleventh of the shorter screen side and 6 mm. For 1080
  // by 1920 at 10 pixels per mm that is min(98, 60) = 60.
  const int32 W = m_nScreenWidth, S = m_nMapElementSize = std::min(std::min(m_nScreenWidth, m_nScreenHeight) / 11, int32(ppmm * 6.0));
  for (int32 e = 1; e < kElementCount; ++e) m_pModeRects[e] = recti(), m_aElementHandlers[e] = false;
  m_pModeRects[21] = recti(W - M - S, m_nTopInset + M, W - M, m_nTopInset + M + S);
  m_aElementHandlers[21] = true;
  m_bLaidOut = false;
  return true;
}

// False can mean that the old layout still holds as well as that LayoutNavigation returned false.
// Draw therefore ignores the result and tests m_bLaidOut.
bool CNavGuidancePanel::Update(const TGuidanceFacts& f, int64 nowMs) {
  if (!NeedsLayout(f)) return false;
  return LayoutNavigation(f, nowMs);
}

// Sets size, alignment, colour and position before each text, so no caller depends on what the
// renderer was left with. In the calls here h is 1 where x is the left end of the text and 4 where
// x is its centre.
void CNavGuidancePanel::Text(const tq7PWString& s, int32 size, float x, float y, int32 h, int32 v, uint32 colour) {
  if (s.IsEmpty()) return;
  const float k = 1;
  m_pRenderer->SetFontSize(size, true);
  m_pRenderer->SetTextAlign(h, v);
  m_pRenderer->SetColor(colour, true);
  m_pRenderer->SetTextPosition(x, y);
  m_pRenderer->DrawText(s.GetString(), &k, nullptr, 0, 0, false);
}

// Treats value, space and unit as one block and places it by align: 4 centres it, 2 puts it at the
// right margin, 1 at the left. With a box from 0 to 200, a margin of 8 and widths 60, 5 and 30,
// the block is 95 wide and starts at 52, 97 or 8. Without a unit the space is dropped too, so the
// value alone is aligned.
void CNavGuidancePanel::DrawValueWithUnit(const tq7PWString& value, const tq7PWString& unit, const recti& r,
                                          int32 align, bool plainUnit, bool bottomFonts) {
  const int32 big = bottomFonts ? m_nBottomFontHeight : m_nPanelFontHeight, small = bottomFonts ? m_nBottomSmallFontHeight : m_nPanelSmallFontHeight;
  const int32 vw = TextWidth(value, big);
  const int32 uw = unit.IsEmpty() ? 0 : TextWidth(unit, small), sw = unit.IsEmpty() ? 0 : TextWidth(tq7PWString(" "), small);
  const int32 total = vw + uw + sw;
  int32 x = 0;
  if (align == 4) x = r.left + (r.right - r.left - total) / 2;
  if (align == 2) x = r.right - m_nMargin - total;
  if (align == 1) x = r.left + m_nMargin;
  const int32 mid = (r.top + r.bottom) / 2;
  const int32 h = FontHeight(big);
  const uint32 text = NavLayoutMetrics::TextColour(m_bNight, m_nAlpha);
  Text(value, big, float(x), float(mid), 1, 32, text);
  // The unit's centre lies a quarter of the value's height lower, less one pixel, so the smaller
  // text sits near the foot of the value. A height of 40 moves it down by 9.
  Text(unit, small, float(x + vw + sw), float(mid + h / 4 - 1), 1, 32,
       plainUnit ? text : NavLayoutMetrics::UnitColour(m_bNight, false, m_nAlpha));
}

// A negative icon or an empty rectangle draws nothing, so callers can pass an unknown icon such as
// the default turn icon of -1. A tint of 0 selects the untinted texture.
void CNavGuidancePanel::DrawIcon(int32 icon, const recti& r, uint32 tint) {
  if (icon < 0 || r.right <= r.left || r.bottom <= r.top) return;
  // Textures at the power-of-two sizes near the box keep the cached sizes few.
  const int32 w = NavLayoutMetrics::IconTextureSide(r.right - r.left), h = NavLayoutMetrics::IconTextureSide(r.bottom - r.top);
  const uint32 tex = tint ? m_pDrawer->GetTintedTexture(uint32(icon), w, h, tint, tint)
                          : m_pDrawer->GetPlainTexture(uint32(icon), w, h, false);
  m_pDrawer->DrawTexture(tex, r, m_nAlpha);
}

bool CNavGuidancePanel::DrawPreviousPanel(const TGuidanceFacts&) {
  const uint32 bg = Background();
  recti& r = m_pModeRects[0];
  // The previous panel, fading out and widening towards the new width.
  const int32 inset = RoundHalfAway(m_fAnimatedInset);
  const recti old(r.left - inset, r.top, r.right + inset, r.bottom);
  // The two panels cross-fade: when the new one has an alpha of 64, this one is drawn with 191.
  // Being element 0, it lies under the new panel.
  return m_pDrawer->DrawPanel(old, nullptr, NavPanel::kCornerSize, 0, bg, bg, uint8(255 - m_nAlpha));
}

bool CNavGuidancePanel::DrawPanelBackground(const TGuidanceFacts&) {
  const uint32 bg = Background();
  recti& r = m_pModeRects[1];
  return m_pDrawer->DrawPanel(r, nullptr, NavPanel::kCornerSize, 0, bg, bg, m_nAlpha);
}

bool CNavGuidancePanel::DrawInstructionDistance(const TGuidanceFacts& f) {
  const bool landscape = IsLandscape();
  const int32 M = m_nMargin;
  recti& r = m_pModeRects[2];
  if (landscape) {
    const int32 h = FontHeight(m_nPanelFontHeight);
    // The number and its unit are stacked and centred as a block of M + h + h/2. In a box of
    // height 120 with M = 8 and h = 40 the block is 68 high, from 26 to 94; the number is centred
    // at 46 and the unit at 84.
    const int32 y = r.top + (r.bottom - r.top - (M + h + h / 2)) / 2 + h / 2;
    const float cx = float(r.left + r.right) / 2;
    Text(f.distanceValue, m_nPanelFontHeight, cx, float(y), 4, 32, NavLayoutMetrics::TextColour(m_bNight, m_nAlpha));
    Text(f.distanceUnit, m_nPanelSmallFontHeight, cx, float(y + M + 3 * h / 4), 4, 32,
         NavLayoutMetrics::UnitColour(m_bNight, false, m_nAlpha));
  } else {
    DrawValueWithUnit(f.distanceValue, f.distanceUnit, r, 4, false, false);
  }
  return true;
}

bool CNavGuidancePanel::DrawInstructionIcon(const TGuidanceFacts& f) {
  const recti& r = m_pModeRects[3];
  // The junction picture of the instruction's turn; the database's turn
  // icon where the turn has none (and on the step-by-step card).
  if (m_pPictures && m_nLayout == eLTNavigation) {
    const uint32 tex = m_pPictures->GetTurnTexture(r.right - r.left, r.bottom - r.top);
    if (tex != 0xFFFFFFFFu) {
      m_pDrawer->DrawTexture(tex, r, m_nAlpha);
      return true;
    }
  }
  DrawIcon(f.turnIcon, r, 0);
  return true;
}

bool CNavGuidancePanel::DrawInstructionText(const TGuidanceFacts& f) {
  recti& r = m_pModeRects[4];
  // With a signpost the street lines are not drawn, even when the board's picture cannot be had.
  // Only a layout that left no image width falls through to the text.
  if (f.signpost && m_nLayout == eLTNavigation && m_nImageWidth > 0) {
    // The board laid out for the room the layout gave it.
    TNavPicture board;
    if (m_pPictures &&
        m_pPictures->GetSignpostPicture(m_nImageWidth, r.bottom - r.top, IsLandscape() ? 2 : 3, board) &&
        board.texture != 0xFFFFFFFFu)
      DrawPicture(board, recti(r.left, r.top, r.left + board.width, r.bottom));
    return true;
  }

  const int32 n = int32(m_aTextLines.size());
  // The value is the vertical centre of the first line, with all lines centred as a block. Two
  // rows of 60 in a height of 200 put the centres at 70 and 130.
  int32 y = r.top + (r.bottom - r.top - n * m_nRowHeight) / 2 + m_nRowHeight / 2;
  for (const tq7PWString& line : m_aTextLines) {
    Text(line, m_nPanelFontHeight, float(r.left + r.right) / 2, float(y), 4, 32,
         NavLayoutMetrics::TextColour(m_bNight, m_nAlpha));
    y += m_nRowHeight;
  }
  return true;
}

bool CNavGuidancePanel::DrawLanesImage(const TGuidanceFacts&) {
  const recti& r = m_pModeRects[5];
  const int32 left = r.left + m_nMargin;
  // The row laid out again for the width the layout gave it (the source
  // keeps the texture while lanes and size stay).
  TNavPicture lanes;
  // A missing picture leaves the strip blank but still returns true, since false would stop Draw
  // before the elements that follow.
  if (m_pPictures && m_nImageWidth > 0 && m_pPictures->GetLanesPicture(m_nImageWidth, r.bottom - r.top, lanes) &&
      lanes.texture != 0xFFFFFFFFu)
    DrawPicture(lanes, recti(left, r.top, left + lanes.width, r.bottom));
  return true;
}

void CNavGuidancePanel::DrawPicture(const TNavPicture& p, const recti& r) {
  m_pDrawer->DrawTextureRegion(p.texture, r, p.scaleX, p.scaleY, m_nAlpha);
}

bool CNavGuidancePanel::DrawTrafficItemBackground(const TGuidanceFacts& f) {
  const uint32 fill = NavLayoutMetrics::TrafficDelayColour(f.trafficDelayMinutes, f.trafficOwnRoute);
  return m_pDrawer->DrawPanel(m_pModeRects[6], nullptr, NavPanel::kCornerSize, 0, fill, Background(), m_nAlpha);
}

bool CNavGuidancePanel::DrawTrafficItemIcon(const TGuidanceFacts& f) {
  // The false ends the loop in Draw, so whoever switches on the traffic box has to supply an icon
  // with it.
  if (f.trafficIcon < 0) return false;
  const recti& r = m_pModeRects[7];
  // Both sides are rounded down to even numbers, 45 by 45 becoming 44 by 44. The mark for a
  // reached event is drawn over the icon in the same rectangle.
  const recti even(r.left, r.top, r.left + ((r.right - r.left) & ~1), r.top + ((r.bottom - r.top) & ~1));
  DrawIcon(f.trafficIcon, even, 0);
  if (f.trafficReached) DrawIcon(kTrafficReachedIcon, even, 0);
  return true;
}

// Uses the stacking of DrawInstructionDistance in landscape and one centred line in portrait. The
// unit takes the text colour of the value here instead of the separate unit colour.
bool CNavGuidancePanel::DrawTrafficItemDistance(const TGuidanceFacts& f) {
  const recti& r = m_pModeRects[8];
  if (IsLandscape()) {
    const int32 M = m_nMargin, h = FontHeight(m_nPanelFontHeight);
    const int32 y = r.top + (r.bottom - r.top - (M + h + h / 2)) / 2 + h / 2;
    const float cx = float(r.left + r.right) / 2;
    const uint32 text = NavLayoutMetrics::TextColour(m_bNight, m_nAlpha);
    Text(f.trafficValue, m_nPanelFontHeight, cx, float(y), 4, 32, text);
    Text(f.trafficUnit, m_nPanelSmallFontHeight, cx, float(y + M + 3 * h / 4), 4, 32, text);
  } else {
    DrawValueWithUnit(f.trafficValue, f.trafficUnit, r, 4, true, false);
  }
  return true;
}

// Shifts a box sideways into the gap between the distance box (10) and the arrival box (9),
// keeping its width. With M = 8 and a gap from 300 to 700 the limits are 308 and 692, so a box at
// 280 to 480 moves to 308 to 508. A box wider than the gap fails, or with cut is trimmed to it.
// The box may be changed even when the result is false. Both neighbours must have been drawn first
// in this frame, as drawing sets their rectangles.
bool CNavGuidancePanel::FitBetweenBottomBoxes(recti& box, bool cut) const {
  const int32 M = m_nMargin;
  const int32 lo = (m_aElementHandlers[10] ? m_pModeRects[10].right : 0) + M, hi = m_aElementHandlers[9] ? m_pModeRects[9].left - M : m_nScreenWidth;
  const int32 w = box.right - box.left;
  if (box.left < lo) box.left = lo, box.right = lo + w;
  if (box.right > hi) box.right = hi, box.left = hi - w;
  if (box.left >= lo) return true;
  if (!cut) return false;
  box.left = lo;
  return box.right - box.left > 2 * M;
}

bool CNavGuidancePanel::DrawLaneIcon(const TGuidanceFacts&) {
  if (m_nLaneIconTexture == 0xFFFFFFFFu) return false;
  const int32 M = m_nMargin;
  // A copy is shifted, so the rectangle from the layout stays centred and the next frame starts
  // from it again.
  recti box = m_pModeRects[12];
  // In landscape an icon that finds no room between the bottom boxes is left out of this frame,
  // which is no failure for Draw.
  if (IsLandscape() && !FitBetweenBottomBoxes(box, false)) return true;
  const int32 style = IsLandscape() ? 7 : box.right - box.left > m_nPanelWidth ? 0 : 2;
  const uint32 bg = Background();
  m_pDrawer->DrawPanel(box, nullptr, NavPanel::kCornerSize, style, bg, bg, m_nAlpha);
  m_pDrawer->DrawTextureRegion(m_nLaneIconTexture, recti(box.left + M, box.top + M, box.right - M, box.bottom - M),
                               m_fLaneIconScale[0], m_fLaneIconScale[1], m_nAlpha);
  return true;
}

bool CNavGuidancePanel::DrawRoadShieldBox(const TGuidanceFacts&) {
  const int32 M = m_nMargin, W = m_nScreenWidth, H = m_nScreenHeight;
  recti& r = m_pModeRects[14];
  // The stored rectangle is the whole bottom row without the margins; it is the room offered to
  // the shield picture. The box drawn below is separate: with a width of 1000, a margin of 8 and a
  // shield 84 wide it runs from 450 to 550. In portrait the picture is requested but no box is
  // drawn.
  r = recti(M, H - m_nBottomRowHeight, W - M, H);
  TNavPicture shield;
  if (!m_pPictures || !m_pPictures->GetRoadShieldPicture(r.right - r.left, r.bottom - r.top, shield) ||
      shield.texture == 0xFFFFFFFFu || !IsLandscape())
    return true;
  const int32 bw = shield.width + 2 * M;
  recti box((W - bw) / 2, r.top, (W - bw) / 2 + bw, r.bottom);
  if (!FitBetweenBottomBoxes(box, false)) return true;
  const uint32 bg = Background();
  m_pDrawer->DrawPanel(box, nullptr, NavPanel::kCornerSize, 7, bg, bg, m_nAlpha);
  // A shield taller than the box allows is squeezed to the height left between the margins, while
  // its width stays.
  const int32 h = std::min(shield.height, box.bottom - box.top - 2 * M);
  const int32 top = box.top + (box.bottom - box.top - h) / 2;
  DrawPicture(shield, recti(box.left + M, top, box.right - M, top + h));
  return true;
}

// The sign of the input is dropped, so 95 and -95 both give (95 + 30) / 60 = 2 and the text "-2".
// Zero gives an empty string, which DrawArrivalBox takes as no better route.
tq7PWString CNavGuidancePanel::SavingText(int32 seconds) {
  if (seconds == 0) return tq7PWString();
  // Whole minutes rounded half up, "<1" below 30 s.
  char text[24];
  if (seconds > -30 && seconds < 30)
    std::snprintf(text, sizeof text, "-<1");
  else
    std::snprintf(text, sizeof text, "-%d", int32((int64(seconds < 0 ? -seconds : seconds) + 30) / 60));
  return tq7PWString(text);
}

// Builds the box from the right: first the strip left free for the battery box, then an icon strip
// of the same width, then the time, and further left the saving. With W = 1000, M = 8, a digit of
// 20 and a time of 100 the box runs from 828 to 972. A saving of 50 moves its left edge to 762.
// The rectangle is stored because the distance, street, lane and shield boxes are fitted against
// it later in the frame.
bool CNavGuidancePanel::DrawArrivalBox(const TGuidanceFacts& f) {
  const int32 M = m_nMargin, W = m_nScreenWidth, H = m_nScreenHeight;
  const uint32 bg = Background();
  recti& r = m_pModeRects[9];

  const int32 vw = TextWidth(f.arrivalValue, m_nBottomFontHeight), dg = TextWidth(tq7PWString("0"), m_nBottomFontHeight);
  const int32 uw = TextWidth(f.arrivalUnit, m_nBottomSmallFontHeight);
  const int32 sw = f.arrivalUnit.IsEmpty() ? 0 : TextWidth(tq7PWString(" "), m_nBottomSmallFontHeight);
  const int32 fh = FontHeight(m_nBottomFontHeight);
  const int32 bw = 2 * M + vw + uw + sw, iw = M + dg;
  // A better route's saving widens the box on its left.
  const bool better = !f.betterRouteSaving.IsEmpty();
  const int32 tw = better ? TextWidth(f.betterRouteSaving, m_nBottomFontHeight) + bw + 2 * M : bw;
  r = recti(W - tw - 2 * iw, H - m_nBottomRowHeight, W - iw, H);
  m_pDrawer->DrawPanel(r, nullptr, NavPanel::kCornerSize, better ? 5 : 8, bg, bg, m_nAlpha);
  const int32 top = r.top + (r.bottom - r.top - fh) / 2;
  // The icon is a square of at most one digit's width, rounded down to an even side.
  const int32 side = (std::min(fh, r.right - M - (r.right - iw)) / 2) * 2;
  DrawIcon(f.showTravelTime ? kTravelTimeIcon : kClockIcon, recti(r.right - iw, top, r.right - iw + side, top + side),
           f.showTravelTime ? NavLayoutMetrics::TextColour(m_bNight, 255) : 0xFFFFFFFFu);
  DrawValueWithUnit(f.arrivalValue, f.arrivalUnit, recti(r.left, r.top, r.right - iw, r.bottom), 2, false, true);
  // A width of -1 tells the hit test that there is no saving box, so a width from an earlier
  // better route must not survive.
  m_nSavingBoxWidth = -1;
  if (better) {
    const recti box(r.left, r.top, W - bw - 2 * iw, r.bottom);
    m_nSavingBoxWidth = box.right - box.left;
    m_pDrawer->DrawPanel(box, nullptr, NavPanel::kCornerSize, 0, bg, NavLayoutMetrics::kBetterRouteBorder, m_nAlpha);
    DrawValueWithUnit(f.betterRouteSaving, tq7PWString(), box, 2, false, true);
  }
  return true;
}

// Puts the speed, or the distance to the destination, in the lower left corner and the speed limit
// to its right. The arrival box must be drawn before it, since its left edge decides whether the
// limit still fits.
bool CNavGuidancePanel::DrawDistanceSpeedBox(const TGuidanceFacts& f) {
  const int32 M = m_nMargin, H = m_nScreenHeight;
  const uint32 bg = Background();
  recti& r = m_pModeRects[10];

  const int32 vw = TextWidth(f.speedValue, m_nBottomFontHeight), uw = TextWidth(f.speedUnit, m_nBottomSmallFontHeight);
  const int32 sw = f.speedUnit.IsEmpty() ? 0 : TextWidth(tq7PWString(" "), m_nBottomSmallFontHeight);
  const int32 bw = 2 * M + vw + uw + sw;
  const bool hasLimit = !f.speedLimit.IsEmpty();
  int32 total = bw;
  if (hasLimit) total = bw + TextWidth(f.speedLimit, m_nBottomFontHeight) + 2 * M;
  bool limit = hasLimit;
  // When both parts together would run into the arrival box the limit is dropped and the speed
  // keeps its place. With the arrival box at 300, a speed part of 200 and a limit part of 120 the
  // total of 320 is too wide. Variant 2 skips this test except in mode 2.
  if ((m_nModeIndex == 2 || m_nVariant != 2) && m_aElementHandlers[9] && total > m_pModeRects[9].left) limit = false, total = bw;
  // The two texts are compared as whole numbers, so a limit of 50 is exceeded from 51 on. The
  // comparison needs a limit that is shown and a value that is a speed; a distance in the same
  // field never counts as speeding.
  const bool speeding =
      limit && !f.showDistanceToDestination &&
      std::atoi(tq7PAString(f.speedLimit).GetString()) < std::atoi(tq7PAString(f.speedValue).GetString());
  r = recti(0, H - m_nBottomRowHeight, total, H);
  const uint32 fill = speeding ? NavLayoutMetrics::kLimitBorder : bg;
  m_nDistanceStyle = limit ? 4 : 6;
  m_pDrawer->DrawPanel(r, nullptr, NavPanel::kCornerSize, m_nDistanceStyle, fill, fill, m_nAlpha);
  DrawValueWithUnit(f.speedValue, f.speedUnit, r, 1, speeding, true);
  if (limit) {
    const recti box(bw, r.top, total, r.bottom);
    // While speeding the outer box takes the limit's border colour, so the limit's own box gets a
    // black or white fill to stay readable on it.
    const uint32 boxFill = speeding ? (m_bNight ? 0xFF000000u : 0xFFFFFFFFu) : bg;
    m_pDrawer->DrawPanel(box, nullptr, NavPanel::kCornerSize, 0, boxFill, NavLayoutMetrics::kLimitBorder, m_nAlpha);
    DrawValueWithUnit(f.speedLimit, tq7PWString(), box, 1, false, true);
  }
  return true;
}

bool CNavGuidancePanel::DrawBatteryBox(const TGuidanceFacts& f) {
  const int32 M = m_nMargin, W = m_nScreenWidth, H = m_nScreenHeight;
  const uint32 bg = Background();
  recti& r = m_pModeRects[11];

  const int32 dg = TextWidth(tq7PWString("0"), m_nBottomFontHeight), fh = FontHeight(m_nBottomFontHeight);
  // The width M + dg must match iw in DrawArrivalBox, which ends its box exactly where this one
  // begins.
  r = recti(W - (M + dg), H - m_nBottomRowHeight, W, H);
  m_pDrawer->DrawPanel(r, nullptr, NavPanel::kCornerSize, 9, bg, bg, m_nAlpha);
  const int32 icon = NavLayoutMetrics::BatteryIcon(f.batteryLevel);
  const int32 w = ((r.right - M / 2) - (r.left + M / 2)) & ~1, h = std::min(fh, r.bottom - r.top) & ~1;
  const int32 top = r.top + (r.bottom - r.top - h) / 2;
  const recti box(r.left + M / 2, top, r.left + M / 2 + w, top + h);
  // Without a battery icon the panel is still drawn, which closes the row at the right edge. The
  // charging mark goes over the battery in the same rectangle.
  if (icon >= 0) DrawIcon(icon, box, NavLayoutMetrics::TextColour(m_bNight, 255) | 0xFF000000u);
  if (icon >= 0 && f.charging) DrawIcon(NavLayoutMetrics::kChargingIcon, box, 0xFF0000FFu);
  return true;
}

// Shows the current street in the bottom row, in landscape only. The box keeps its laid-out width
// while it fits, moves right to clear the distance box and is cut at the arrival box. With limits
// of 308 and 692 a box at 250 to 650 moves to 308 to 708 and is then cut to 692.
bool CNavGuidancePanel::DrawCurrentStreetBox(const TGuidanceFacts&) {
  const bool landscape = IsLandscape();
  const int32 M = m_nMargin, W = m_nScreenWidth;
  const uint32 bg = Background();
  recti& r = m_pModeRects[13];

  if (m_strCurrentStreet.IsEmpty() || !landscape) return true;
  // Fitted between the distance box and the arrival box.
  const int32 lo = m_pModeRects[10].right + M, hi = m_aElementHandlers[9] ? m_pModeRects[9].left - M : W;
  recti box = r;
  if (box.left < lo) box = recti(lo, box.top, lo + (box.right - box.left), box.bottom);
  const bool cut = box.right > hi;
  if (cut) box.right = hi;
  if (box.right - box.left < 2 * M) return true;
  // The second condition restores the full line: once a frame has shortened the text, the next
  // frame with enough room has to wrap it again. Otherwise the lines from the layout are used
  // unchanged.
  if (cut || m_bStreetLinesCut) {
    // Wrapped again for the box of this frame (a cut box ends 2M after its
    // line).
    m_pRenderer->SetFontSize(m_nBottomFontHeight, true);
    RendererWidths widths(m_pRenderer);
    m_aStreetLines.clear();
    WrapTextToLines(widths, &m_aStreetLines, m_strCurrentStreet.GetString(), kSpace,
                    recti(box.left + M, box.top, box.right - M, box.bottom), 1);
    m_bStreetLinesCut = cut;
    if (cut && !m_aStreetLines.empty())
      box.right = std::min(box.right, box.left + TextWidth(m_aStreetLines[0], m_nBottomFontHeight) + 2 * M);
  }
  if (box.right - box.left < 2 * M) return true;
  m_pDrawer->DrawPanel(box, nullptr, NavPanel::kCornerSize, 7, bg, bg, m_nAlpha);
  if (!m_aStreetLines.empty())
    Text(m_aStreetLines[0], m_nBottomFontHeight, float(box.left + M),
         float(box.top + (box.bottom - box.top - m_nBottomRowHeight) / 2 + m_nBottomRowHeight / 2), 1, 32,
         NavLayoutMetrics::TextColour(m_bNight, m_nAlpha));
  return true;
}

bool CNavGuidancePanel::DrawMapElementPlaceholder(const TGuidanceFacts&) {
  return true;  // the map-screen control square is the map service's own
}

bool CNavGuidancePanel::DrawAutoZoomElement() {
  if (!m_pPictures) return true;
  recti place;
  const bool ok = m_pPictures->DrawAutoZoomElement(place);
  // The place is stored even when drawing fails, so the rectangle used for hit tests follows what
  // the picture source last reported.
  m_pModeRects[23] = place;
  return ok;
}

// Numbers without a case return true, so switching on an element that is drawn elsewhere does not
// stop the loop in Draw. A new element needs a case here as well as its rectangle and flag.
bool CNavGuidancePanel::DrawElement(int32 e, const TGuidanceFacts& f) {
  switch (e) {
    case 0: return DrawPreviousPanel(f);
    case 1: return DrawPanelBackground(f);
    case 2: return DrawInstructionDistance(f);
    case 3: return DrawInstructionIcon(f);
    case 4: return DrawInstructionText(f);
    case 5: return DrawLanesImage(f);
    case 6: return DrawTrafficItemBackground(f);
    case 7: return DrawTrafficItemIcon(f);
    case 8: return DrawTrafficItemDistance(f);
    case 9: return DrawArrivalBox(f);
    case 10: return DrawDistanceSpeedBox(f);
    case 11: return DrawBatteryBox(f);
    case 12: return DrawLaneIcon(f);
    case 13: return DrawCurrentStreetBox(f);
    case 14: return DrawRoadShieldBox(f);
    case 21: return DrawMapElementPlaceholder(f);
    case 23: return DrawAutoZoomElement();
    default: return true;
  }
}

// Draws one frame of the navigation layout; in other layouts it returns true and draws nothing, as
// cards and strip have their own calls. False means that nothing or only a part was drawn.
bool CNavGuidancePanel::Draw(const TGuidanceFacts& f, int64 nowMs) {
  if (!m_pRenderer || !m_pDrawer) return false;
  if (m_nLayout != eLTNavigation) return true;
  Update(f, nowMs);
  if (!m_bLaidOut) return false;
  CFontManagerHW* fonts = m_pRenderer->GetFontManager();
  // From here to EndTextBatch there must be no early return, or the batch would stay open.
  if (fonts) fonts->BeginTextBatch(0);
  // A start time of 0 means that no fade is running. The inset grows with the progress: at half
  // way and a width change of 40 it is 20. When the progress reaches 1 the previous panel is
  // switched off for good.
  if (m_nFadeStart != 0) {
    const double t = NavLayoutMetrics::FadeProgress(nowMs, m_nFadeStart, m_fFadeDuration);
    m_fAnimatedInset = float(t * m_nWidthChange);
    if (t >= 1) m_nFadeStart = 0, m_aElementHandlers[0] = false;
    m_nAlpha = NavLayoutMetrics::FadeAlpha(t);
  }
  const uint8 kept = m_nAlpha;
  bool ok = true;
  for (int32 e = 0; e < kElementCount && ok; ++e) {
    // The elements from 12 on do not take part in the fade and are drawn opaque. The fade's alpha
    // is put back after the loop, since the next frame may not compute it again.
    if (e == 12) m_nAlpha = 255;
    if (m_aElementHandlers[e]) ok = DrawElement(e, f);
  }
  m_nAlpha = kept;
  if (fonts) fonts->EndTextBatch();
  return ok;
}

// The result refers to the panel's own arrays instead of a copy, so it is valid only while the
// panel lives and follows later layouts. The rectangles belong to the given mode, but the flags
// and the saving width are those of the latest layout and drawing.
NavLayoutMetrics::THitTestInput CNavGuidancePanel::HitTestInput(int32 mode) const {
  NavLayoutMetrics::THitTestInput in;
  mode = mode < 0 || mode > 2 ? 0 : mode;
  in.rects = m_aElementRects[mode];
  in.mode = mode;
  in.hasHandler = m_aElementHandlers;
  in.savingBoxWidth = m_aElementHandlers[9] ? m_nSavingBoxWidth : -1;
  in.layout = 0;
  in.margin = m_nMargin;
  return in;
}

// ---------------------------------------------------------------------------
// The step-by-step card.

tq7PWString TrimFullStops(const tq7PWString& text) {
  // A null text gives an empty string. Only stops at the end are removed: "Main St..." becomes
  // "Main St", "A.B" stays and "..." becomes empty.
  const wchar* p = text.GetString();
  if (!p) return tq7PWString();
  int32 n = 0;
  while (p[n]) ++n;
  while (n > 0 && p[n - 1] == '.') --n;
  std::vector<wchar> out(p, p + n);
  out.push_back(0);
  return tq7PWString(out.data());
}

// Draws one card by moving the rectangles sideways, running the ordinary element methods and
// moving them back. LayoutStepByStep must have run for the same item just before, because the
// rectangles and text lines come from there. Only icon, distance and night are filled in; the
// other facts keep their defaults.
bool CNavGuidancePanel::DrawCard(const TStepItem& item, int32 dx) {
  TGuidanceFacts f;
  f.turnIcon = item.icon;
  f.distanceValue = item.distanceValue;
  f.distanceUnit = item.distanceUnit;
  f.night = m_bNight;
  recti saved[kElementCount];
  for (int32 e = 0; e < kElementCount; ++e) {
    saved[e] = m_pModeRects[e];
    if (m_aElementHandlers[e] && e != 21) m_pModeRects[e] = recti(m_pModeRects[e].left + dx, m_pModeRects[e].top, m_pModeRects[e].right + dx, m_pModeRects[e].bottom);
  }
  bool ok = true;
  for (int32 e = 0; e < kElementCount && ok; ++e)
    if (m_aElementHandlers[e] && e != 21) ok = DrawElement(e, f);
  // Restored also after a failure, otherwise the next card would start from shifted rectangles.
  // Element 21 is neither moved nor drawn, as it does not belong to a card.
  for (int32 e = 0; e < kElementCount; ++e) m_pModeRects[e] = saved[e];
  return ok;
}

// Draws the current card and the edges of its neighbours. There is one set of rectangles, so each
// card is laid out immediately before it is drawn. A bad index returns false before anything has
// changed.
bool CNavGuidancePanel::DrawStepByStep(const std::vector<TStepItem>& items, int32 current, int32 dragOffset,
                                       bool night) {
  if (!m_pRenderer || !m_pDrawer || m_nScreenWidth <= 0) return false;
  if (current < 0 || current >= int32(items.size())) return false;
  m_bNight = night;
  m_nAlpha = 255;
  CFontManagerHW* fonts = m_pRenderer->GetFontManager();
  if (fonts) fonts->BeginTextBatch(0);
  LayoutStepByStep(items[size_t(current)]);
  bool ok = DrawCard(items[size_t(current)], dragOffset);
  const int32 Mt = int32(m_pRenderer->GetPixelsPerMm() * 0.8);
  // The neighbours: the previous ending Mt from the left edge, the next
  // starting Mt before the right edge, both moved by the drag.
  if (ok && current > 0) {
    LayoutStepByStep(items[size_t(current - 1)]);
    // With the panel at 40, a width of 920 and Mt = 8 the shift is -952, which puts the card's
    // right edge at 8 before the drag is added.
    ok = DrawCard(items[size_t(current - 1)], dragOffset + Mt - m_nPanelLeft - m_nPanelWidth);
  }
  if (ok && current + 1 < int32(items.size())) {
    LayoutStepByStep(items[size_t(current + 1)]);
    // On a screen of 1000 with the same numbers the shift is 952, so the left edge of the next
    // card lies at 992.
    ok = DrawCard(items[size_t(current + 1)], dragOffset + m_nScreenWidth - Mt - m_nPanelLeft);
  }
  LayoutStepByStep(items[size_t(current)]);  // the shown card's rectangles stay for hit tests
  if (fonts) fonts->EndTextBatch();
  return ok;
}

// ---------------------------------------------------------------------------
// The route-description strip.

int32 RoundedMinutes(int32 seconds) {
  // Rounds the amount half up and drops the sign: 89 gives 1, 90 and -90 give 2. RouteStripTexts
  // puts the sign back itself.
  const int32 a = seconds < 0 ? -seconds : seconds;
  return a / 60 + (a % 60 >= 30 ? 1 : 0);
}

// A single route, or the active one in a comparison, shows its own time and length. Any other
// compared route shows its differences dt and dd instead. These are formatted as amounts and get
// the sign in front afterwards, with "+" for zero; a dt of 100 is rounded to 2 minutes and gets
// "+".
TRouteStripTexts RouteStripTexts(IUITextSource* source, uint32 seconds, uint32 metres, int32 delayMinutes,
                                 bool comparison, bool active, int32 dt, int32 dd) {
  TRouteStripTexts t;
  t.trafficDelayMinutes = delayMinutes;
  if (!comparison || active) {
    FormatDuration(source, t.timeValue, t.timeUnit, seconds, true, false, true);
    FormatDistance(source, t.distanceValue, t.distanceUnit, metres, true, true);
    return t;
  }
  FormatDistance(source, t.distanceValue, t.distanceUnit, uint32(dd < 0 ? -dd : dd), true, true);
  FormatDuration(source, t.timeValue, t.timeUnit, uint32(RoundedMinutes(dt) * 60), false, true, true);
  tq7PWString sign(dd < 0 ? "-" : "+");
  sign.Append(t.distanceValue.GetString());
  t.distanceValue = sign;
  tq7PWString timeSign(dt < 0 ? "-" : "+");
  timeSign.Append(t.timeValue.GetString());
  t.timeValue = timeSign;
  return t;
}

void CNavGuidancePanel::GetRouteDescriptionSize(const TRouteStripTexts& texts, int32& width, int32& height) {
  width = height = 0;
  if (!m_pRenderer || m_nScreenWidth <= 0 || m_nLayout != eLTRouteDescription) return;
  // Measures by running the real layout, so the stored rectangles are overwritten. That does no
  // harm to drawing, because DrawRouteDescription lays out again itself. Outside the
  // route-description layout both sizes are 0.
  LayoutRouteDescription(texts);
  width = m_pModeRects[1].right - m_pModeRects[1].left;
  height = m_pModeRects[1].bottom - m_pModeRects[1].top;
}

// A value with its unit centred in a strip element widened by the margin.
void CNavGuidancePanel::DrawStripValue(const tq7PWString& value, const tq7PWString& unit, const recti& r0) {
  const int32 M = m_nMargin, sm = m_nPanelSmallFontHeight;
  const recti r(r0.left - M, r0.top, r0.right + M, r0.bottom);
  const int32 vw = TextWidth(value, m_nPanelFontHeight), uw = TextWidth(unit, sm);
  const int32 sw = unit.IsEmpty() ? 0 : TextWidth(tq7PWString(" "), sm);
  const int32 x0 = r.left + (r.right - r.left - (vw + uw + sw)) / 2, mid = (r.top + r.bottom) / 2;
  const int32 h = FontHeight(m_nPanelFontHeight);
  // The strip does not fade, so its texts are opaque instead of using m_nAlpha.
  Text(value, m_nPanelFontHeight, float(x0), float(mid), 1, 32, NavLayoutMetrics::TextColour(m_bNight, 255));
  Text(unit, sm, float(x0 + vw + sw), float(mid + h / 4 - 1), 1, 32, NavLayoutMetrics::UnitColour(m_bNight, true, 255));
}

void CNavGuidancePanel::DrawRouteDistance(const TRouteStripTexts& t) {
  DrawStripValue(t.distanceValue, t.distanceUnit, m_pModeRects[10]);
}

void CNavGuidancePanel::DrawRouteTime(const TRouteStripTexts& t) { DrawStripValue(t.timeValue, t.timeUnit, m_pModeRects[9]); }

// The icons of the strip: the small font's even height, centred in the row.
recti CNavGuidancePanel::StripIconRect(int32 e, int32 inset) const {
  const recti& r = m_pModeRects[e];
  // The row height is taken from element 16 for all icons. A row of 60 and a small font of 33 give
  // an icon height of 32 and a gap of 14 above and below. The inset narrows only the left and
  // right sides.
  const int32 k = (m_pModeRects[16].bottom - m_pModeRects[16].top - (m_nPanelSmallFontHeight & ~1)) / 2;
  return recti(r.left + inset, r.top + k, r.right - inset, r.bottom - k);
}

void CNavGuidancePanel::DrawRouteTrafficIcon(const TRouteStripTexts& t) {
  // No delay or a negative one gives the first icon, 1 to 9 minutes the second and 10 or more the
  // third.
  const int32 icon = t.trafficDelayMinutes <= 0 ? kTrafficNone : t.trafficDelayMinutes < 10 ? kTrafficSome : kTrafficMuch;
  DrawIcon(icon, StripIconRect(16, 0), 0);
}

void CNavGuidancePanel::DrawRouteMarkIcon1() { DrawIcon(kMark1, StripIconRect(17, m_nMargin), 0); }

void CNavGuidancePanel::DrawRouteMarkIcon2() { DrawIcon(kMark2, StripIconRect(18, m_nMargin), 0); }

// Draws the strip with its upper left corner at x, y. The layout runs first and the offset is
// measured from element 1, so a panel laid out at 40, 10 and wanted at 200, 500 moves its elements
// by 160 and 490. Element 1 itself is not moved. Distance and time are drawn in every case, the
// traffic icon and the two marks only when present.
void CNavGuidancePanel::DrawRouteDescription(const TRouteStripTexts& t, int32 x, int32 y, bool night) {
  if (!m_pRenderer || !m_pDrawer || m_nScreenWidth <= 0) return;
  m_bNight = night;
  m_nAlpha = 255;
  LayoutRouteDescription(t);
  const int32 dx = x - m_pModeRects[1].left, dy = y - m_pModeRects[1].top;
  for (int32 e : {9, 10, 16, 17, 18})
    if (m_aElementHandlers[e]) {
      recti& r = m_pModeRects[e];
      r = recti(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
    }
  CFontManagerHW* fonts = m_pRenderer->GetFontManager();
  if (fonts) fonts->BeginTextBatch(0);
  DrawRouteDistance(t);
  DrawRouteTime(t);
  if (t.hasTraffic) DrawRouteTrafficIcon(t);
  if (m_aElementHandlers[17]) DrawRouteMarkIcon1();
  if (m_aElementHandlers[18]) DrawRouteMarkIcon2();
  if (fonts) fonts->EndTextBatch();
}

// ---------------------------------------------------------------------------
// Traffic events of the item list.

double TrafficEventDistance(double remaining, const TStepItem& e) {
  // Both distances count down to the destination. With 5000 remaining, an event at 3000 is 2000
  // ahead. Inside an event of length 500, at 2900, the difference of -100 becomes 400, the part
  // still to drive. At 2400 the result is -100, and a negative value means that the event has been
  // passed.
  double d = remaining - e.eventDistance;
  if (d < 0) d += e.eventLength;
  return d;
}

// Items of kind 2 are the traffic events. One that is being driven through still counts as ahead,
// because its distance stays at or above 0 up to its end.
bool IsAnyTrafficItemAhead(const std::vector<TStepItem>* items, double remaining) {
  if (!items) return false;
  for (const TStepItem& item : *items)
    if (item.kind == 2 && TrafficEventDistance(remaining, item) >= 0) return true;
  return false;
}

// A missing list counts as reached, an index outside the list does not.
bool IsTrafficItemReached(const std::vector<TStepItem>* items, int32 first, double remaining) {
  if (!items) return true;
  if (first < 0 || first >= int32(items->size())) return false;
  const TStepItem& item = (*items)[size_t(first)];
  // The difference is cut to a whole number, so an event counts as reached when less than 1
  // remains: 0.9 is reached, 1.0 is not. It stays reached after the start has been passed.
  return item.kind == 2 && int32(remaining - item.eventDistance) < 1;
}
