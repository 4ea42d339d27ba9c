#include "Engine/TQ7CommonUi/NavGuidancePanel.h"

#include <algorithm>
#include <cstdio>
#include <cmath>

#include "Engine/Graphics/Hardware/FontManagerOGL.h"
#include "Engine/Graphics/Renderer.h"
#include "Engine/TQ7CommonUi/NavLayoutRules.h"
#include "Engine/TQ7CommonUi/NavPanelDrawer.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"

using NavLayoutMetrics::RoundHalfAway;

namespace {

int32 Even(int32 v) { return v + (v & 1); }

class RendererWidths : public ITextWidth {
 public:
  explicit RendererWidths(CRenderer* r) : m_r(r) {}
  int32 GetTextWidth(const wchar* text, int32 length) override { return m_r->GetTextWidth(text, length, nullptr, false); }

 private:
  CRenderer* m_r;
};

const wchar kSpace[] = {' ', 0};

bool Same(const tq7PWString& a, const tq7PWString& b) {
  const wchar *p = a.GetString(), *q = b.GetString();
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
  if (m_nLaneIconTexture != 0xFFFFFFFFu && !contextLost && m_pRenderer) m_pRenderer->DeleteTexture(m_nLaneIconTexture);
  m_nLaneIconTexture = 0xFFFFFFFFu;
  // A later layout makes it again.
  m_bLaneIconDirty = true;
  m_bDirty = true;
}

void CNavGuidancePanel::SetScreen(int32 width, int32 height, int32 dpi) {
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
  if (layout != eLTNavigation) m_nFadeStart = 0, m_nAlpha = 255, m_nAnimatedWidth = 0;
}

void CNavGuidancePanel::SetModeIndex(int32 mode, bool secondMapInAR) {
  mode = mode < 0 || mode > 2 ? 0 : mode;
  m_nModeIndex = mode;
  m_bSecondMapInAR = secondMapInAR;
  m_pModeRects = m_aElementRects[mode];
}

void CNavGuidancePanel::SetDragOffset(int32 offset) {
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

void CNavGuidancePanel::ComputeSizes() {
  const bool landscape = IsLandscape();
  const float ppmm = m_pRenderer->GetPixelsPerMm();
  const float size = NavLayoutMetrics::PanelSizeMm(landscape ? std::max(m_nScreenWidth, m_nScreenHeight)
                                                             : std::min(m_nScreenWidth, m_nScreenHeight),
                                                   m_nDpi, landscape);
  m_nBottomRowHeight = Even(RoundHalfAway(double(size) * ppmm * m_fFontScale));
  m_nPanelHeight = Even(RoundHalfAway((landscape ? 2 : 3) * double(size) * m_fPanelScale * ppmm));
}

int32 CNavGuidancePanel::TextWidth(const tq7PWString& s, int32 size) {
  if (s.IsEmpty()) return 0;
  m_pRenderer->SetFontSize(size, true);
  return m_pRenderer->GetTextWidth(s.GetString(), -1, nullptr, false);
}

int32 CNavGuidancePanel::FontHeight(int32 size) {
  m_pRenderer->SetFontSize(size, true);
  return m_pRenderer->GetFontHeight();
}

bool CNavGuidancePanel::LayoutNavigation(const TGuidanceFacts& f, int64 nowMs) {
  ++m_nLayoutPasses;
  const bool nightSwitched = m_bLaidOut && f.night != m_bNight;
  if (m_nLaidWidth != m_nScreenWidth) m_nAnimatedWidth = 0;  // a new screen width starts afresh
  m_bPreviousNight = m_bNight;
  m_bNight = f.night;
  m_nLaidWidth = m_nScreenWidth, m_nLaidHeight = m_nScreenHeight;
  m_bDirty = false;
  m_bLaidOut = true;
  m_strNextStreet = f.nextStreet;
  m_strCurrentStreet = f.currentStreet;
  m_bSignpostShown = f.signpost;
  m_bTrafficItemShown = f.trafficBox;
  m_bLaneIconShown = f.laneIcon;
  m_bLanesImageShown = f.lanesImage;
  m_bShieldShown = f.roadShield;
  ComputeSizes();
  // Another map in augmented mode: no panel; this map in it: the full
  // variant.
  m_nARMode = m_nModeIndex;
  m_bLaidLandscape = IsLandscape();
  const int32 variant = m_nModeIndex == 2 ? 0 : m_nVariant;

  const bool landscape = IsLandscape();
  const int32 W = m_nScreenWidth, H = m_nScreenHeight;
  const float ppmm = m_pRenderer->GetPixelsPerMm();
  const int32 M = m_nMargin = RoundHalfAway(ppmm * 0.8);
  m_nPanelTop = M / 2;
  m_nRowHeight = RoundHalfAway(double(m_nPanelHeight) / (landscape ? 2 : 3));
  const int32 row = m_nRowHeight;
  m_nBottomFontHeight = RoundHalfAway(m_nBottomRowHeight * 0.8);
  m_nBottomSmallFontHeight = RoundHalfAway(m_nBottomRowHeight * 0.8 * 0.5);
  m_nPanelFontHeight = RoundHalfAway(row * 0.8);
  m_nPanelSmallFontHeight = RoundHalfAway(row * 0.8 * 0.5);
  m_nMapElementSize = std::min(std::min(W, H) / 11, int32(ppmm * 6.0));
  for (int32 e = 0; e < kElementCount; ++e) m_pModeRects[e] = recti(), m_aElementHandlers[e] = false;
  m_aTextLines.clear();

  if (m_nModeIndex == 1) {
    m_nPanelWidth = 0;
  } else if (variant != 2) {
    int32 dw = TextWidth(tq7PWString("99.9"), m_nPanelFontHeight) + 2 * M;
    if (!landscape) dw += TextWidth(tq7PWString(" "), m_nPanelSmallFontHeight) + TextWidth(f.distanceUnit, m_nPanelSmallFontHeight);
    const int32 s = Even(landscape ? m_nPanelHeight - 2 * M : 2 * row - M);
    const int32 cw = landscape ? dw : std::max(M + s, dw);
    if (landscape) {
      m_pModeRects[3] = recti(M / 2, M, M / 2 + s, M + s);
      m_pModeRects[2] = recti(M / 2 + s, 0, M / 2 + s + cw, m_nPanelHeight);
    } else {
      const int32 left = (cw - s) / 2;
      m_pModeRects[3] = recti(left, M, left + s, M + s);
      m_pModeRects[2] = recti(0, 2 * row, cw, m_nPanelHeight);
    }
    const int32 x2 = m_pModeRects[2].right;
    // The text column ends before the traffic box, when one is shown.
    const bool traffic = f.trafficBox;
    const int32 x = traffic ? (landscape ? x2 + cw + s + M / 2 : x2 + cw) : x2;
    const int32 tw = std::min(int32(ppmm * 130), W - M) - x;
    m_nImageWidth = 0;
    if (f.signpost) {
      // The signpost board in place of the street lines.
      TNavPicture board;
      if (!m_pPictures || tw <= 0 ||
          !m_pPictures->GetSignpostPicture(tw, m_nPanelHeight, landscape ? 2 : 3, board) || board.width <= 0)
        return FailLayout();
      m_nImageWidth = tw;
      m_pModeRects[4] = recti(x2, 0, x2 + board.width, m_nPanelHeight);
      m_nPanelWidth = x2 + board.width;
    } else {
      // The lanes row takes the top line of the street's.
      const bool lanes = f.lanesImage;
      m_pRenderer->SetFontSize(m_nPanelFontHeight, true);
      RendererWidths widths(m_pRenderer);
      const int32 maxLines = (landscape ? 2 : 3) - (lanes ? 1 : 0);
      if (!m_strNextStreet.IsEmpty() && maxLines > 0)
        WrapTextToLines(widths, &m_aTextLines, m_strNextStreet.GetString(), kSpace,
                        recti(M, lanes ? row : 0, tw - M, m_nPanelHeight), maxLines);
      int32 lw = 0;
      for (const tq7PWString& line : m_aTextLines) lw = std::max(lw, TextWidth(line, m_nPanelFontHeight));
      int32 lanesRow = 0;
      if (lanes) {
        TNavPicture picture;
        if (m_pPictures && tw - 2 * M > 0 && m_pPictures->GetLanesPicture(tw - 2 * M, row, picture) &&
            picture.width > 0) {
          m_nImageWidth = picture.width;
          lw = std::max(lw, picture.width);
          lanesRow = 1;
        }
      }
      const int32 tc = std::max(lw + 2 * M, int32(ppmm * 24) - x2);
      const int32 n = int32(m_aTextLines.size());
      int32 y0 = (m_nPanelHeight - (lanesRow + n) * row) / 2;
      if (lanesRow) {
        m_pModeRects[5] = recti(x2, y0, x2 + tc, y0 + row);
        m_aElementHandlers[5] = true;
        y0 += row;
      }
      m_pModeRects[4] = recti(x2, y0, x2 + tc, y0 + n * row);
      m_nPanelWidth = x2 + tc;
    }
    int32 last = m_aElementHandlers[5] ? 5 : 4;
    if (traffic) {
      // The traffic box appended on the right.
      const int32 x0 = m_nPanelWidth;
      if (landscape) {
        m_pModeRects[7] = recti(x0 + M, M, x0 + M + s, M + s);
        m_pModeRects[8] = recti(x0 + s + M / 2, 0, x0 + s + cw + M / 2, m_nPanelHeight);
        m_nPanelWidth = x0 + s + cw;
        m_pModeRects[6] = recti(x0, 0, m_nPanelWidth + M / 2, m_nPanelHeight);
      } else {
        m_pModeRects[8] = recti(x0, (2 * m_nPanelHeight) / 3, x0 + cw, m_nPanelHeight);
        const int32 left = x0 + (cw - s) / 2;
        m_pModeRects[7] = recti(left, M, left + s, M + s);
        m_nPanelWidth = x0 + cw;
        m_pModeRects[6] = recti(x0, 0, m_nPanelWidth, m_nPanelHeight);
      }
      m_aElementHandlers[6] = m_aElementHandlers[7] = m_aElementHandlers[8] = true;
      last = 8;
    }
    m_nPanelLeft = (W - m_nPanelWidth) / 2;
    for (int32 e = 2; e <= last; ++e) {
      recti& r = m_pModeRects[e];
      r = recti(r.left + m_nPanelLeft, r.top + m_nPanelTop, r.right + m_nPanelLeft, r.bottom + m_nPanelTop);
    }
    m_pModeRects[1] = recti(m_nPanelLeft, m_nPanelTop, m_nPanelLeft + m_nPanelWidth, m_nPanelTop + m_nPanelHeight);
    m_aElementHandlers[1] = m_aElementHandlers[2] = m_aElementHandlers[3] = m_aElementHandlers[4] = true;
    if (variant == 0 && f.laneIcon) {
      if (!LayoutLaneIcon(f)) return FailLayout();
    } else if (landscape && f.roadShield) {
      m_aElementHandlers[14] = true;  // the box places itself when drawn
    } else if (landscape && !m_strCurrentStreet.IsEmpty()) {
      const int32 bw = std::min(TextWidth(m_strCurrentStreet, m_nBottomFontHeight) + 2 * M, int32(ppmm * 100));
      m_pModeRects[13] = recti((W - bw) / 2, H - m_nBottomRowHeight, (W + bw) / 2, H);
      m_aElementHandlers[13] = true;
      // The street's one line within the box narrowed by the margin.
      m_pRenderer->SetFontSize(m_nBottomFontHeight, true);
      RendererWidths widths(m_pRenderer);
      m_aStreetLines.clear();
      WrapTextToLines(widths, &m_aStreetLines, m_strCurrentStreet.GetString(), kSpace,
                      recti(m_pModeRects[13].left + M, m_pModeRects[13].top, m_pModeRects[13].right - M, m_pModeRects[13].bottom), 1);
      m_bStreetLinesCut = false;
    }
    if (variant == 0) m_aElementHandlers[9] = m_aElementHandlers[10] = m_aElementHandlers[11] = true;
  } else {
    m_nPanelWidth = 0;
    m_aElementHandlers[10] = true;
  }
  const int32 t = m_nModeIndex == 1 ? 0 : variant == 2 ? m_nTopInset : m_nPanelHeight + m_nPanelTop;
  m_pModeRects[21] = recti(W - M - m_nMapElementSize, t + M, W - M, t + M + m_nMapElementSize);
  m_aElementHandlers[21] = true;
  if (m_nModeIndex != 1 && variant != 2) m_aElementHandlers[23] = true;  // placed by the display style when drawn

  // The fade: a new width, or the same width across a day/night switch.
  if (m_nModeIndex == 0 && variant != 2 && (m_nPanelWidth != m_nAnimatedWidth || nightSwitched)) {
    m_nFadeStart = nowMs ? nowMs : 1;
    m_nAlpha = 0;
    m_fFadeDuration = nightSwitched && m_nPanelWidth == m_nAnimatedWidth ? 2000.0f : 350.0f;
    if (m_nAnimatedWidth != 0) {
      const int32 oldLeft = (W - m_nAnimatedWidth) / 2;
      m_pModeRects[0] = recti(oldLeft, m_nPanelTop, oldLeft + m_nAnimatedWidth, m_nPanelTop + m_nPanelHeight);
      m_aElementHandlers[0] = true;
      m_nWidthChange = (m_nPanelWidth - m_nAnimatedWidth) / 2;
    } else {
      m_nWidthChange = 0;
    }
    m_nAnimatedWidth = m_nPanelWidth;
  }
  return true;
}

bool CNavGuidancePanel::FailLayout() {
  // Nothing is drawn in this frame; the next one tries again.
  m_bLaidOut = false;
  m_bDirty = true;
  for (int32 e = 0; e < kElementCount; ++e) m_aElementHandlers[e] = false;
  return false;
}

bool CNavGuidancePanel::LayoutLaneIcon(const TGuidanceFacts& f) {
  const bool landscape = IsLandscape();
  const int32 M = m_nMargin, W = m_nScreenWidth, H = m_nScreenHeight;
  const int32 bh = RoundHalfAway(m_pRenderer->GetPixelsPerMm() * 6.0 * m_fFontScale);
  const int32 bw = NavLayout::LaneIconBoxWidth(f.laneIconWidth, f.laneIconHeight, bh, M);
  // An image without a side shows no lane icon.
  if (bw < 0 || bw - 2 * M <= 0 || bh - 2 * M <= 0) return true;
  const int32 y = landscape ? H - bh : m_nPanelHeight + m_nPanelTop;
  m_pModeRects[12] = recti((W - bw) / 2, y, (W + bw) / 2, y + bh);
  if (m_bLaneIconDirty) {
    if (m_nLaneIconTexture != 0xFFFFFFFFu) m_pRenderer->DeleteTexture(m_nLaneIconTexture);
    m_nLaneIconTexture = 0xFFFFFFFFu;
    TNavPicture p;
    if (!m_pPictures || !m_pPictures->MakeLaneIconPicture(bw - 2 * M, bh - 2 * M, p) || p.texture == 0xFFFFFFFFu)
      return false;
    m_nLaneIconTexture = p.texture;
    m_nLaneIconWidth = f.laneIconWidth, m_nLaneIconHeight = f.laneIconHeight;
    m_fLaneIconScale[0] = p.scaleX, m_fLaneIconScale[1] = p.scaleY;
    ++m_nLaneIconUploads;
    m_bLaneIconDirty = false;
  }
  m_aElementHandlers[12] = true;
  return true;
}

bool CNavGuidancePanel::LayoutEmpty() {
  if (!m_pRenderer || m_nScreenWidth <= 0 || m_nScreenHeight <= 0) return false;
  ComputeSizes();
  const float ppmm = m_pRenderer->GetPixelsPerMm();
  const int32 M = m_nMargin = RoundHalfAway(ppmm * 0.8);
  const int32 W = m_nScreenWidth, S = m_nMapElementSize = std::min(std::min(m_nScreenWidth, m_nScreenHeight) / 11, int32(ppmm * 6.0));
  for (int32 e = 1; e < kElementCount; ++e) m_pModeRects[e] = recti(), m_aElementHandlers[e] = false;
  m_pModeRects[21] = recti(W - M - S, m_nTopInset + M, W - M, m_nTopInset + M + S);
  m_aElementHandlers[21] = true;
  m_bLaidOut = false;
  return true;
}

bool CNavGuidancePanel::Update(const TGuidanceFacts& f, int64 nowMs) {
  if (!NeedsLayout(f)) return false;
  return LayoutNavigation(f, nowMs);
}

void CNavGuidancePanel::Text(const tq7PWString& s, int32 size, float x, float y, int32 h, int32 v, uint32 colour) {
  if (s.IsEmpty()) return;
  const float k = 1;
  m_pRenderer->SetFontSize(size, true);
  m_pRenderer->SetTextAlign(h, v);
  m_pRenderer->SetColor(colour, true);
  m_pRenderer->SetTextPosition(x, y);
  m_pRenderer->DrawText(s.GetString(), &k, nullptr, 0, 0, false);
}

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
  Text(unit, small, float(x + vw + sw), float(mid + h / 4 - 1), 1, 32,
       plainUnit ? text : NavLayoutMetrics::UnitColour(m_bNight, false, m_nAlpha));
}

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
  if (f.trafficIcon < 0) return false;
  const recti& r = m_pModeRects[7];
  const recti even(r.left, r.top, r.left + ((r.right - r.left) & ~1), r.top + ((r.bottom - r.top) & ~1));
  DrawIcon(f.trafficIcon, even, 0);
  if (f.trafficReached) DrawIcon(kTrafficReachedIcon, even, 0);
  return true;
}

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
  recti box = m_pModeRects[12];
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
  const int32 h = std::min(shield.height, box.bottom - box.top - 2 * M);
  const int32 top = box.top + (box.bottom - box.top - h) / 2;
  DrawPicture(shield, recti(box.left + M, top, box.right - M, top + h));
  return true;
}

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
  const int32 side = (std::min(fh, r.right - M - (r.right - iw)) / 2) * 2;
  DrawIcon(f.showTravelTime ? kTravelTimeIcon : kClockIcon, recti(r.right - iw, top, r.right - iw + side, top + side),
           f.showTravelTime ? NavLayoutMetrics::TextColour(m_bNight, 255) : 0xFFFFFFFFu);
  DrawValueWithUnit(f.arrivalValue, f.arrivalUnit, recti(r.left, r.top, r.right - iw, r.bottom), 2, false, true);
  m_nSavingBoxWidth = -1;
  if (better) {
    const recti box(r.left, r.top, W - bw - 2 * iw, r.bottom);
    m_nSavingBoxWidth = box.right - box.left;
    m_pDrawer->DrawPanel(box, nullptr, NavPanel::kCornerSize, 0, bg, NavLayoutMetrics::kBetterRouteBorder, m_nAlpha);
    DrawValueWithUnit(f.betterRouteSaving, tq7PWString(), box, 2, false, true);
  }
  return true;
}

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
  if ((m_nModeIndex == 2 || m_nVariant != 2) && m_aElementHandlers[9] && total > m_pModeRects[9].left) limit = false, total = bw;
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
  r = recti(W - (M + dg), H - m_nBottomRowHeight, W, H);
  m_pDrawer->DrawPanel(r, nullptr, NavPanel::kCornerSize, 9, bg, bg, m_nAlpha);
  const int32 icon = NavLayoutMetrics::BatteryIcon(f.batteryLevel);
  const int32 w = ((r.right - M / 2) - (r.left + M / 2)) & ~1, h = std::min(fh, r.bottom - r.top) & ~1;
  const int32 top = r.top + (r.bottom - r.top - h) / 2;
  const recti box(r.left + M / 2, top, r.left + M / 2 + w, top + h);
  if (icon >= 0) DrawIcon(icon, box, NavLayoutMetrics::TextColour(m_bNight, 255) | 0xFF000000u);
  if (icon >= 0 && f.charging) DrawIcon(NavLayoutMetrics::kChargingIcon, box, 0xFF0000FFu);
  return true;
}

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
  m_pModeRects[23] = place;
  return ok;
}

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

bool CNavGuidancePanel::Draw(const TGuidanceFacts& f, int64 nowMs) {
  if (!m_pRenderer || !m_pDrawer) return false;
  if (m_nLayout != eLTNavigation) return true;
  Update(f, nowMs);
  if (!m_bLaidOut) return false;
  CFontManagerHW* fonts = m_pRenderer->GetFontManager();
  if (fonts) fonts->BeginTextBatch(0);
  if (m_nFadeStart != 0) {
    const double t = NavLayoutMetrics::FadeProgress(nowMs, m_nFadeStart, m_fFadeDuration);
    m_fAnimatedInset = float(t * m_nWidthChange);
    if (t >= 1) m_nFadeStart = 0, m_aElementHandlers[0] = false;
    m_nAlpha = NavLayoutMetrics::FadeAlpha(t);
  }
  const uint8 kept = m_nAlpha;
  bool ok = true;
  for (int32 e = 0; e < kElementCount && ok; ++e) {
    if (e == 12) m_nAlpha = 255;
    if (m_aElementHandlers[e]) ok = DrawElement(e, f);
  }
  m_nAlpha = kept;
  if (fonts) fonts->EndTextBatch();
  return ok;
}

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
  const wchar* p = text.GetString();
  if (!p) return tq7PWString();
  int32 n = 0;
  while (p[n]) ++n;
  while (n > 0 && p[n - 1] == '.') --n;
  std::vector<wchar> out(p, p + n);
  out.push_back(0);
  return tq7PWString(out.data());
}

bool CNavGuidancePanel::LayoutStepByStep(const TStepItem& item) {
  ++m_nLayoutPasses;
  m_bRouteDescription = false;
  ComputeSizes();
  const bool landscape = IsLandscape();
  const int32 W = m_nScreenWidth, H = m_nScreenHeight;
  const float ppmm = m_pRenderer->GetPixelsPerMm();
  const int32 M = m_nMargin = RoundHalfAway(ppmm * 0.8);
  m_nPanelTop = M / 2;
  m_nRowHeight = RoundHalfAway(double(m_nPanelHeight) / (landscape ? 2 : 3));
  const int32 row = m_nRowHeight;
  m_nPanelFontHeight = RoundHalfAway(row * 0.8);
  m_nPanelSmallFontHeight = RoundHalfAway(row * 0.8 * 0.5);
  m_nMapElementSize = std::min(std::min(W, H) / 11, int32(ppmm * 6.0));
  m_strNextStreet = TrimFullStops(item.text);
  for (int32 e = 0; e < kElementCount; ++e) m_pModeRects[e] = recti(), m_aElementHandlers[e] = false;
  m_aTextLines.clear();
  int32 dw = TextWidth(tq7PWString("99.9"), m_nPanelFontHeight) + 2 * M;
  if (!landscape) dw += TextWidth(tq7PWString(" "), m_nPanelSmallFontHeight) + TextWidth(item.distanceUnit, m_nPanelSmallFontHeight);
  const int32 s = Even(landscape ? m_nPanelHeight - 2 * (M / 2) : 2 * row - M / 2);
  if (landscape) {
    m_pModeRects[3] = recti(M, M / 2, M + s, M / 2 + s);
    m_pModeRects[2] = recti(M + s, 0, M + s + dw, m_nPanelHeight);
  } else {
    const int32 cw = std::max(s + M, dw);
    m_pModeRects[3] = recti((cw - s) / 2, M / 2, (cw - s) / 2 + s, M / 2 + s);
    m_pModeRects[2] = recti(0, 2 * row, cw, m_nPanelHeight);
  }
  const int32 x2 = m_pModeRects[2].right, Mt = int32(ppmm * 0.8);
  m_pRenderer->SetFontSize(m_nPanelFontHeight, true);
  RendererWidths widths(m_pRenderer);
  if (!m_strNextStreet.IsEmpty())
    WrapTextToLines(widths, &m_aTextLines, m_strNextStreet.GetString(), kSpace,
                    recti(M, 0, std::min(int32(ppmm * 130), W - M - 2 * Mt) - x2 - M, m_nPanelHeight),
                    landscape ? 2 : 3);
  int32 lw = 0;
  for (const tq7PWString& line : m_aTextLines) lw = std::max(lw, TextWidth(line, m_nPanelFontHeight));
  const int32 tc = std::max(lw + 2 * M, int32(ppmm * 24));
  m_nPanelWidth = x2 + tc;
  m_nPanelLeft = (W - m_nPanelWidth) / 2;
  for (int32 e = 2; e <= 3; ++e) {
    recti& r = m_pModeRects[e];
    r = recti(r.left + m_nPanelLeft, r.top + m_nPanelTop, r.right + m_nPanelLeft, r.bottom + m_nPanelTop);
  }
  m_pModeRects[4] = recti(x2 + m_nPanelLeft, m_nPanelTop, m_nPanelWidth + m_nPanelLeft, m_nPanelHeight + m_nPanelTop);
  m_pModeRects[1] = recti(m_nPanelLeft, m_nPanelTop, m_nPanelLeft + m_nPanelWidth, m_nPanelTop + m_nPanelHeight);
  const int32 t = m_nPanelHeight + m_nPanelTop + M;
  m_pModeRects[21] = recti(W - M - m_nMapElementSize, t, W - M, t + m_nMapElementSize);
  m_aElementHandlers[1] = m_aElementHandlers[2] = m_aElementHandlers[3] = m_aElementHandlers[4] = m_aElementHandlers[21] = true;
  m_bLaidOut = false;  // the navigation layout is laid out afresh after the card
  return true;
}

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
  for (int32 e = 0; e < kElementCount; ++e) m_pModeRects[e] = saved[e];
  return ok;
}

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
    ok = DrawCard(items[size_t(current - 1)], dragOffset + Mt - m_nPanelLeft - m_nPanelWidth);
  }
  if (ok && current + 1 < int32(items.size())) {
    LayoutStepByStep(items[size_t(current + 1)]);
    ok = DrawCard(items[size_t(current + 1)], dragOffset + m_nScreenWidth - Mt - m_nPanelLeft);
  }
  LayoutStepByStep(items[size_t(current)]);  // the shown card's rectangles stay for hit tests
  if (fonts) fonts->EndTextBatch();
  return ok;
}

// ---------------------------------------------------------------------------
// The route-description strip.

int32 RoundedMinutes(int32 seconds) {
  const int32 a = seconds < 0 ? -seconds : seconds;
  return a / 60 + (a % 60 >= 30 ? 1 : 0);
}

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

void CNavGuidancePanel::LayoutRouteDescription(const TRouteStripTexts& t) {
  ++m_nLayoutPasses;
  m_bRouteDescription = true;
  const bool landscape = IsLandscape();
  const float ppmm = m_pRenderer->GetPixelsPerMm();
  const float size = NavLayoutMetrics::PanelSizeMm(landscape ? std::max(m_nScreenWidth, m_nScreenHeight)
                                                             : std::min(m_nScreenWidth, m_nScreenHeight),
                                                   m_nDpi, landscape);
  const int32 h = m_nRouteDescHeight = RoundHalfAway(double(size) * ppmm);
  const int32 M = m_nMargin = RoundHalfAway(ppmm * 0.8);
  m_nRowHeight = h;
  m_nPanelFontHeight = RoundHalfAway(h * 0.8);
  const int32 sm = m_nPanelSmallFontHeight = RoundHalfAway(h * 0.8 * 0.5);
  const int32 sp = TextWidth(tq7PWString(" "), sm);
  const int32 db = 2 * M + TextWidth(t.distanceValue, m_nPanelFontHeight) + TextWidth(t.distanceUnit, sm) + sp;
  const int32 tb = 2 * M + TextWidth(t.timeValue, m_nPanelFontHeight) + TextWidth(t.timeUnit, sm) + sp;
  int32 w = tb + db + sm;
  for (int32 e = 0; e < kElementCount; ++e) m_pModeRects[e] = recti(), m_aElementHandlers[e] = false;
  m_pModeRects[16] = recti(M, 0, sm + M, h);
  m_pModeRects[9] = recti(sm + M, 0, sm + M + tb, h);
  m_pModeRects[10] = recti(sm + tb, 0, sm + tb + db, h);
  m_aElementHandlers[16] = m_aElementHandlers[9] = m_aElementHandlers[10] = m_aElementHandlers[1] = true;
  if (t.mark2) {
    m_pModeRects[18] = recti(sm + tb + db - M, 0, 2 * sm + M + tb + db, h);
    m_aElementHandlers[18] = true;
    w += sm + M;
  }
  if (t.mark1) {
    const int32 e = t.mark2 ? m_pModeRects[18].right : m_pModeRects[10].right;
    m_pModeRects[17] = recti(e - M, 0, e + M + sm, h);
    m_aElementHandlers[17] = true;
    w += sm + M;
  }
  const int32 x0 = m_nRouteDescLeft = (m_nScreenWidth - w) / 2;
  const int32 y0 = m_nRouteDescTop = m_nScreenHeight - M / 2 - h;
  m_nRouteDescWidth = w;
  for (int32 e : {9, 10, 16, 17, 18})
    if (m_aElementHandlers[e]) {
      recti& r = m_pModeRects[e];
      r = recti(r.left + x0, r.top + y0, r.right + x0, r.bottom + y0);
    }
  m_pModeRects[1] = recti(x0, y0, x0 + w, y0 + h);
  m_bLaidOut = false;
}

void CNavGuidancePanel::GetRouteDescriptionSize(const TRouteStripTexts& texts, int32& width, int32& height) {
  width = height = 0;
  if (!m_pRenderer || m_nScreenWidth <= 0 || m_nLayout != eLTRouteDescription) return;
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
  const int32 k = (m_pModeRects[16].bottom - m_pModeRects[16].top - (m_nPanelSmallFontHeight & ~1)) / 2;
  return recti(r.left + inset, r.top + k, r.right - inset, r.bottom - k);
}

void CNavGuidancePanel::DrawRouteTrafficIcon(const TRouteStripTexts& t) {
  const int32 icon = t.trafficDelayMinutes <= 0 ? kTrafficNone : t.trafficDelayMinutes < 10 ? kTrafficSome : kTrafficMuch;
  DrawIcon(icon, StripIconRect(16, 0), 0);
}

void CNavGuidancePanel::DrawRouteMarkIcon1() { DrawIcon(kMark1, StripIconRect(17, m_nMargin), 0); }

void CNavGuidancePanel::DrawRouteMarkIcon2() { DrawIcon(kMark2, StripIconRect(18, m_nMargin), 0); }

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
  double d = remaining - e.eventDistance;
  if (d < 0) d += e.eventLength;
  return d;
}

bool IsAnyTrafficItemAhead(const std::vector<TStepItem>* items, double remaining) {
  if (!items) return false;
  for (const TStepItem& item : *items)
    if (item.kind == 2 && TrafficEventDistance(remaining, item) >= 0) return true;
  return false;
}

bool IsTrafficItemReached(const std::vector<TStepItem>* items, int32 first, double remaining) {
  if (!items) return true;
  if (first < 0 || first >= int32(items->size())) return false;
  const TStepItem& item = (*items)[size_t(first)];
  return item.kind == 2 && int32(remaining - item.eventDistance) < 1;
}
