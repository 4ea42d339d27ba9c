// The guidance panel's layout passes: the navigation panel, the
// step-by-step card and the route-description strip laid out for the
// screen, apart from their drawing.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Engine/Graphics/Hardware/FontManagerOGL.h"
#include "Engine/Graphics/Renderer.h"
#include "Engine/TQ7CommonUi/NavGuidancePanel.h"
#include "Engine/TQ7CommonUi/NavGuidancePanelText.h"
#include "Engine/TQ7CommonUi/NavLayoutRules.h"
#include "Engine/TQ7CommonUi/NavPanelDrawer.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"

using NavGuidancePanelText::Even;
using NavGuidancePanelText::RendererWidths;
using NavGuidancePanelText::kSpace;
using NavLayoutMetrics::RoundHalfAway;

// Elements 2 to 8 are first placed relative to the panel's own corner, because its width is known
// only after the last column. They are then moved to the centred place together. The other
// rectangles set here are screen coordinates from the start. A signpost board or lane icon that
// fails ends the pass through FailLayout.
bool CNavGuidancePanel::LayoutNavigation(const TGuidanceFacts& f, int64 nowMs) {
  // Compared before m_bNight takes the new value. After a card or a strip m_bLaidOut is false, so
  // the first navigation layout that follows never counts as a day/night switch.
  const bool nightSwitched = m_bLaidOut && f.night != m_bNight;
  // Width 0 means there is no previous panel to fade out. The test has to come before m_nLaidWidth
  // is overwritten below.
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
  StartPanelLayout();
  const int32 M = m_nMargin, row = m_nRowHeight;
  // The font takes 0.8 of the row and the small font half of that: a row of 50 pixels gives 40 and
  // 20.
  m_nBottomFontHeight = RoundHalfAway(m_nBottomRowHeight * 0.8);
  m_nBottomSmallFontHeight = RoundHalfAway(m_nBottomRowHeight * 0.8 * 0.5);

  // With width 0 and no panel handler switched on, only the map-screen control at the end of the
  // pass remains.
  if (m_nModeIndex == 1) {
    m_nPanelWidth = 0;
  } else if (variant != 2) {
    // The column is measured on a fixed sample rather than the current distance, so it keeps its
    // width while the distance counts down. Portrait also reserves a space and the unit beside the
    // value.
    int32 dw = TextWidth(tq7PWString("99.9"), m_nPanelFontHeight) + 2 * M;
    if (!landscape) dw += TextWidth(tq7PWString(" "), m_nPanelSmallFontHeight) + TextWidth(f.columnUnit, m_nPanelSmallFontHeight);
    // Side of the square turn icon. In landscape it fills the panel height less a margin above and
    // below (height 100, M 4: 92); in portrait it covers the top two rows less one margin (row 50,
    // M 4: 96).
    const int32 s = Even(landscape ? m_nPanelHeight - 2 * M : 2 * row - M);
    // In portrait the icon stands above the distance, so the column must hold the wider of the
    // two.
    const int32 cw = landscape ? dw : std::max(M + s, dw);
    if (landscape) {
      m_pModeRects[3] = recti(M / 2, M, M / 2 + s, M + s);
      m_pModeRects[2] = recti(M / 2 + s, 0, M / 2 + s + cw, m_nPanelHeight);
    } else {
      // The icon is centred over the distance row: a column of 120 with an icon of 96 starts it at
      // 12.
      const int32 left = (cw - s) / 2;
      m_pModeRects[3] = recti(left, M, left + s, M + s);
      m_pModeRects[2] = recti(0, 2 * row, cw, m_nPanelHeight);
    }
    const int32 x2 = m_pModeRects[2].right;
    // The text column ends before the traffic box, when one is shown.
    const bool traffic = f.trafficBox;
    // x only reduces the width offered to the text; the text column itself still starts at x2. The
    // part held back equals the traffic box's reach: cw in portrait, s + cw + M / 2 in landscape.
    const int32 x = traffic ? (landscape ? x2 + cw + s + M / 2 : x2 + cw) : x2;
    const int32 tw = std::min(int32(ppmm * 130), W - M) - x;
    m_nImageWidth = 0;
    if (f.signpost) {
      // The signpost board in place of the street lines.
      TNavPicture board;
      // A column without room is refused before the source is asked, and a board without width
      // counts as a failure too.
      if (!m_pPictures || tw <= 0 ||
          !m_pPictures->GetSignpostPicture(tw, m_nPanelHeight, landscape ? 2 : 3, board) || board.width <= 0)
        return FailLayout();
      // The width offered is kept here, not the board's own, while the lanes picture below stores
      // the width it really takes.
      m_nImageWidth = tw;
      m_pModeRects[4] = recti(x2, 0, x2 + board.width, m_nPanelHeight);
      m_nPanelWidth = x2 + board.width;
    } else {
      // The lanes row takes the top line of the street's.
      const bool lanes = f.lanesImage;
      // The size is set before the text is wrapped, so that the lines break at the panel's font.
      m_pRenderer->SetFontSize(m_nPanelFontHeight, true);
      RendererWidths widths(m_pRenderer);
      const int32 maxLines = (landscape ? 2 : 3) - (lanes ? 1 : 0);
      if (!m_strNextStreet.IsEmpty() && maxLines > 0)
        WrapTextToLines(widths, &m_aTextLines, m_strNextStreet.GetString(), kSpace,
                        recti(M, lanes ? row : 0, tw - M, m_nPanelHeight), maxLines);
      int32 lw = 0;
      for (const tq7PWString& line : m_aTextLines) lw = std::max(lw, TextWidth(line, m_nPanelFontHeight));
      int32 lanesRow = 0;
      // Unlike the signpost board, a lanes picture that cannot be made does not fail the layout:
      // its row is left out and the street keeps the lines already wrapped.
      if (lanes) {
        TNavPicture picture;
        if (m_pPictures && tw - 2 * M > 0 && m_pPictures->GetLanesPicture(tw - 2 * M, row, picture) &&
            picture.width > 0) {
          m_nImageWidth = picture.width;
          lw = std::max(lw, picture.width);
          lanesRow = 1;
        }
      }
      // The 24 mm count for the panel up to here, so x2 is taken off. At 10 pixels per mm with x2
      // = 200 the text column gets at least 40, making the panel 240 wide.
      const int32 tc = std::max(lw + 2 * M, int32(ppmm * 24) - x2);
      const int32 n = int32(m_aTextLines.size());
      // Centres the used rows vertically. With height 150, row 50, a lanes row and one street
      // line, y0 is 25: lanes from 25 to 75, street from 75 to 125.
      int32 y0 = (m_nPanelHeight - (lanesRow + n) * row) / 2;
      if (lanesRow) {
        m_pModeRects[5] = recti(x2, y0, x2 + tc, y0 + row);
        m_aElementHandlers[5] = true;
        y0 += row;
      }
      m_pModeRects[4] = recti(x2, y0, x2 + tc, y0 + n * row);
      m_nPanelWidth = x2 + tc;
    }
    // Highest element still in panel coordinates. With the traffic box the range also covers
    // element 5 when it is unused; that one stays empty after the shift.
    int32 last = m_aElementHandlers[5] ? 5 : 4;
    if (traffic) {
      // The traffic box appended on the right.
      const int32 x0 = m_nPanelWidth;
      // The box repeats the turn's arrangement with the same s and cw: icon beside the distance in
      // landscape, above it in portrait.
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
    // At most one of the three is shown. The lane icon comes first, in either orientation but only
    // in the full variant; the road shields and then the current street need landscape.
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
      // StartPanelLayout empties only the panel's text lines, so the street's old line must be
      // dropped here.
      m_aStreetLines.clear();
      WrapTextToLines(widths, &m_aStreetLines, m_strCurrentStreet.GetString(), kSpace,
                      recti(m_pModeRects[13].left + M, m_pModeRects[13].top, m_pModeRects[13].right - M, m_pModeRects[13].bottom), 1);
      m_bStreetLinesCut = false;
    }
    // These boxes are only switched on here; their rectangles are still empty when this pass ends.
    if (variant == 0) m_aElementHandlers[9] = m_aElementHandlers[10] = m_aElementHandlers[11] = true;
  } else {
    m_nPanelWidth = 0;
    m_aElementHandlers[10] = true;
  }
  // The control hangs below whatever is at the top: the screen edge, the inset or the panel's
  // bottom edge.
  const int32 t = m_nModeIndex == 1 ? 0 : variant == 2 ? m_nTopInset : m_nPanelHeight + m_nPanelTop;
  m_pModeRects[21] = recti(W - M - m_nMapElementSize, t + M, W - M, t + M + m_nMapElementSize);
  m_aElementHandlers[21] = true;
  if (m_nModeIndex != 1 && variant != 2) m_aElementHandlers[23] = true;  // placed by the display style when drawn

  // The fade: a new width, or the same width across a day/night switch.
  if (m_nModeIndex == 0 && variant != 2 && (m_nPanelWidth != m_nAnimatedWidth || nightSwitched)) {
    // A start of 0 stands for no fade, so a clock reading of 0 is stored as 1.
    m_nFadeStart = nowMs ? nowMs : 1;
    m_nAlpha = 0;
    // The slow fade applies only when the width stayed the same; a switch that also changes the
    // width uses the short one.
    m_fFadeDuration = nightSwitched && m_nPanelWidth == m_nAnimatedWidth ? 2000.0f : 350.0f;
    // m_nAnimatedWidth still holds the old width here and is replaced only afterwards. Going from
    // 300 to 360, the old panel is placed by its 300 and the change is 30 on each side, negative
    // when the panel narrows.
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

// The margin, the rows, their fonts and the map elements' size of the screen,
// with no element placed yet.
void CNavGuidancePanel::StartPanelLayout() {
  // m_nPanelHeight and the mode index must be settled before this runs, as the rows are a half or
  // a third of that height: 100 in landscape and 150 in portrait both give 50.
  const float ppmm = m_pRenderer->GetPixelsPerMm();
  m_nMargin = RoundHalfAway(ppmm * 0.8);
  m_nPanelTop = m_nMargin / 2;
  m_nRowHeight = RoundHalfAway(double(m_nPanelHeight) / (IsLandscape() ? 2 : 3));
  m_nPanelFontHeight = RoundHalfAway(m_nRowHeight * 0.8);
  m_nPanelSmallFontHeight = RoundHalfAway(m_nRowHeight * 0.8 * 0.5);
  // The smaller of an eleventh of the short side and 6 mm: 800 x 480 at 10 pixels per mm gives 43,
  // not 60.
  m_nMapElementSize = std::min(std::min(m_nScreenWidth, m_nScreenHeight) / 11, int32(ppmm * 6.0));
  // Only the current mode's rectangles are emptied, but the handler flags are shared by the modes.
  // Without this reset, elements of the previous layout would stay switched on.
  for (int32 e = 0; e < kElementCount; ++e) m_pModeRects[e] = recti(), m_aElementHandlers[e] = false;
  m_aTextLines.clear();
}

// The card fills the same panel fields, rectangles and street text as the navigation layout, which
// therefore cannot be reused afterwards. The rectangles are for the card at rest, without the drag
// offset.
bool CNavGuidancePanel::LayoutStepByStep(const TStepItem& item) {
  m_bRouteDescription = false;
  ComputeSizes();
  const bool landscape = IsLandscape();
  const int32 W = m_nScreenWidth;
  const float ppmm = m_pRenderer->GetPixelsPerMm();
  StartPanelLayout();
  const int32 M = m_nMargin, row = m_nRowHeight;
  m_strNextStreet = TrimFullStops(item.text);
  int32 dw = TextWidth(tq7PWString("99.9"), m_nPanelFontHeight) + 2 * M;
  if (!landscape) dw += TextWidth(tq7PWString(" "), m_nPanelSmallFontHeight) + TextWidth(m_strColumnUnit, m_nPanelSmallFontHeight);
  // M / 2 is subtracted twice rather than M once, so that an odd margin leaves equal gaps: height
  // 100 and M 7 give 94, from 3 to 97.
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
  // Here the 24 mm are the minimum of the text column alone, not of the whole panel as in the
  // navigation layout.
  const int32 tc = std::max(lw + 2 * M, int32(ppmm * 24));
  m_nPanelWidth = x2 + tc;
  m_nPanelLeft = (W - m_nPanelWidth) / 2;
  // Only the icon and the distance are still relative to the panel; the rectangles that follow are
  // given in screen coordinates.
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

// The strip is one row that reuses elements 9 and 10 for time and distance, with 16 to 18 for its
// icons. It is built from x = 0 while w adds up, then centred. It overwrites the margin, row
// height and panel fonts, so the navigation layout must run again after it.
void CNavGuidancePanel::LayoutRouteDescription(const TRouteStripTexts& t) {
  m_bRouteDescription = true;
  const bool landscape = IsLandscape();
  const float ppmm = m_pRenderer->GetPixelsPerMm();
  // Both choices give the screen width, except on a wide screen that counts as portrait: 800 x 480
  // then uses 480.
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
  // Neighbouring boxes overlap by one margin, so their inner margins do not add up. With M 8, sm
  // 20, tb 100 and db 150, time spans 28 to 128 and distance 120 to 270, which is w.
  m_pModeRects[10] = recti(sm + tb, 0, sm + tb + db, h);
  m_aElementHandlers[16] = m_aElementHandlers[9] = m_aElementHandlers[10] = m_aElementHandlers[1] = true;
  // A mark's box is sm + 2 * M wide but overlaps its neighbour by M, so the strip grows by sm + M.
  // In the same example it spans 262 to 298 and w becomes 298.
  if (t.mark2) {
    m_pModeRects[18] = recti(sm + tb + db - M, 0, 2 * sm + M + tb + db, h);
    m_aElementHandlers[18] = true;
    w += sm + M;
  }
  if (t.mark1) {
    // The first mark follows the second when both are shown, otherwise the distance; its right
    // edge is again the new w.
    const int32 e = t.mark2 ? m_pModeRects[18].right : m_pModeRects[10].right;
    m_pModeRects[17] = recti(e - M, 0, e + M + sm, h);
    m_aElementHandlers[17] = true;
    w += sm + M;
  }
  const int32 x0 = m_nRouteDescLeft = (m_nScreenWidth - w) / 2;
  const int32 y0 = m_nRouteDescTop = m_nScreenHeight - M / 2 - h;
  m_nRouteDescWidth = w;
  // Boxes that are not switched on are skipped and stay empty.
  for (int32 e : {9, 10, 16, 17, 18})
    if (m_aElementHandlers[e]) {
      recti& r = m_pModeRects[e];
      r = recti(r.left + x0, r.top + y0, r.right + x0, r.bottom + y0);
    }
  m_pModeRects[1] = recti(x0, y0, x0 + w, y0 + h);
  m_bLaidOut = false;
}
