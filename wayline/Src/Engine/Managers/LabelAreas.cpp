// Area names: the anchor of an area where its visible part is widest, and
// names written inside their outline on one to three lines, placed on a
// coarse grid of points sampled inside the polygon.
#include <cmath>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {
// The cast truncates toward zero, so the half is added away from zero: 2.5 gives 3 and -2.5 gives
// -3.
int32 RoundAway(double v) { return int32(v < 0 ? v - 0.5 : v + 0.5); }
int32 Abs(int32 v) { return v < 0 ? -v : v; }
bool IsClosed(const vec2i* p, int32 n) { return n > 0 && p[0].x == p[n - 1].x && p[0].y == p[n - 1].y; }
// The outline in out, closed by appending its first point when needed.
bool CloseInto(const vec2i* p, int32 n, tq7std::vector<vec2i>& out) {
  out.clear();
  if (!out.assign(p, p + n)) return false;
  // The open case reads p[0], so n must be at least 1; the callers here make sure of three or
  // more.
  return IsClosed(p, n) || out.push_back(p[0]);
}
// The grid holds points, not cells, so a row has columns + 1 bits, highest bit of a byte first.
// With 4 columns, point (2, 1) is bit 1 * 5 + 2 = 7, the lowest bit of byte 0.
bool GridBit(const uint8* grid, int32 columns, int32 i, int32 j) {
  const uint32 bit = uint32(j) * uint32(columns + 1) + uint32(i);
  return (grid[bit >> 3] & (0x80u >> (bit & 7))) != 0;
}
const vec2i kNoAnchor(0x7FFFFFFF, 0x7FFFFFFF);
}  // namespace

// Appends the crossings of a closed outline with the line through y + 0.5, sorted by x. What out
// held before stays untouched in front, so callers clear it first when they want one row only.
void ScanLineIntersections(const vec2i* poly, int32 count, int32 y, tq7std::vector<vec2i>& out) {
  if (count < 4 || !IsClosed(poly, count)) {
    Assert(false, u"false", u"Engine/Graphics/Software/pgonclip", 65);
    return;
  }
  // Everything is doubled to keep the half in integers. The odd s can never equal an even doubled
  // vertex height, so no vertex is hit and horizontal edges drop out. A closed outline therefore
  // gives an even number of crossings, which callers may pair. Edge (0,0) to (10,4) at y = 1: s =
  // 3, x = 3 * 10 / 8 = 3.
  const int64 s = 2 * int64(y) + 1;
  const uint32 first = out.size();
  for (int32 i = 0; i + 1 < count; ++i) {
    const vec2i& a = poly[i];
    const vec2i& b = poly[i + 1];
    const int64 s1 = 2 * int64(a.y), s2 = 2 * int64(b.y);
    if (!((s1 < s && s < s2) || (s2 < s && s < s1))) continue;
    const int64 x = int64(a.x) + ((s - s1) * (int64(b.x) - a.x)) / (2 * (int64(b.y) - a.y));
    out.push_back(vec2i(int32(x), y));
  }
  if (out.size() - first < 2) return;
  // Bubble sort of the new entries alone; it stops after a pass without a swap. The lists are
  // short, and all entries share the same y.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (uint32 i = first; i + 1 < out.size(); ++i) {
      if (out[i].x > out[i + 1].x) {
        const vec2i t = out[i];
        out[i] = out[i + 1];
        out[i + 1] = t;
        swapped = true;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The anchor of an area

bool CLabelMgr::FindAreaAnchor(vec2i& out, const tq7std::vector<vec2i>& outline, const int32& count) {
  // Set first, so that every false return below leaves this marker in out.
  out = kNoAnchor;
  const int32 n = count < int32(outline.size()) ? count : int32(outline.size());
  if (n < 4) return false;
  ILabelPassHost& host = PassHost();
  if (!CloseInto(outline.data(), n, m_areaClosed)) return false;
  if (!host.ClipOutlineToView(m_areaClosed.data(), int32(m_areaClosed.size()), m_areaClipped)) return false;
  if (m_areaClipped.size() < 5) return false;
  IEngineRenderer* r = Renderer();
  const int32 u = RoundAway(r ? r->GetSizeUnitX() : 1.0);
  const int32 t = 15 * u;
  // With a size unit of 1 the widest chord must exceed 30 pixels, or 60 when the outline's box
  // meets the view.
  int32 minSpan = 2 * t;
  m_areaScreen.clear();
  if (!m_areaScreen.reserve(m_areaClipped.size() + 1)) return false;
  for (uint32 i = 0; i < m_areaClipped.size(); ++i) {
    vec2 p;
    if (!host.WorldToScreen(m_areaClipped[i], p)) continue;
    m_areaScreen.push_back(vec2i(int32(p.x), int32(p.y)));
  }
  if (m_areaScreen.size() < 2) return false;
  if (!IsClosed(m_areaScreen.data(), int32(m_areaScreen.size()))) m_areaScreen.push_back(m_areaScreen[0]);
  recti box;
  box.SetFromPoints(m_areaScreen.data(), m_areaScreen.size());
  recti visible = box;
  if (visible.Intersect(m_viewRect) && !visible.IsEmpty()) minSpan = 4 * t;
  const int32 bw = box.Width(), bh = box.Height();
  if (bw == 0 || bh == 0) return false;
  // Camera mode 1 samples three lines at the quarters of the box, other modes only the middle. For
  // top 100 and height 200 that is y = 150, 200 and 250, or just 200.
  const int32 bands = host.GetCameraMode() == 1 ? 4 : 2;
  int32 widest = -1;
  vec2i anchor;
  for (int32 i = 1; i < bands; ++i) {
    const int32 y = box.top + int32(float(i) * (float(bh) / float(bands)));
    m_areaCrossings.clear();
    ScanLineIntersections(m_areaScreen.data(), int32(m_areaScreen.size()), y, m_areaCrossings);
    // Crossings k and k + 1 enclose a stretch inside the outline. Cutting it to the view keeps the
    // anchor horizontally visible; a stretch wholly beside the view ends with b below a and cannot
    // win. On a tie the upper line stays.
    for (uint32 k = 0; k + 1 < m_areaCrossings.size(); k += 2) {
      int32 a = m_areaCrossings[k].x, b = m_areaCrossings[k + 1].x;
      if (a < m_viewRect.left) a = m_viewRect.left;
      if (b > m_viewRect.right) b = m_viewRect.right;
      if (b - a > widest) {
        widest = b - a;
        anchor = vec2i((a + b) / 2, y);
      }
    }
  }
  if (widest <= minSpan) return false;
  vec2i map;
  if (!host.ScreenToWorld(anchor, map)) return false;
  out = map;
  return true;
}

// The default anchor of an area label: its record's outline, when the host
// gives one.
bool ILabelKindDrawer::FindAreaAnchor(CLabelMgr& m, TLabelItemBase& item, vec2i& anchor) {
  const vec2i* points = nullptr;
  int32 count = 0;
  if (!m.PassHost().GetAreaOutline(item, points, count) || !points || count < 4) return false;
  tq7std::vector<vec2i> outline;
  if (!outline.assign(points, points + count)) return false;
  return m.FindAreaAnchor(anchor, outline, count);
}

// Clips the outline to the view, projects it to the screen and hands it to DrawAreaName. True
// means the name was drawn, except for layers 29 and 52, where nothing is drawn and the result
// only tells whether enough of the outline is visible at this scale.
bool CLabelMgr::PlaceNameInArea(const int32& layer, const wchar* text, const tq7std::vector<vec2i>& outline,
                                int32 count, bool bShown) {
  (void)bShown;
  const int32 n = count < int32(outline.size()) ? count : int32(outline.size());
  if (n < 3 || !text || !*text) return false;
  ILabelPassHost& host = PassHost();
  if (!m_areaText.Assign(text)) return false;
  const double scale = host.GetMapScaleValue();
  if (layer == kLayerWLND || ((layer == 33 || layer == 34) && scale <= 0.00001)) m_areaText.MakeUpper();
  if (!CloseInto(outline.data(), n, m_areaClosed)) return false;
  if (!host.ClipOutlineToView(m_areaClosed.data(), int32(m_areaClosed.size()), m_areaClipped)) return false;
  if (layer == 29 || layer == 52) return m_areaClipped.size() > 1 && scale >= 0.0001;
  if (m_areaClipped.size() < 3) return false;
  tq7std::vector<vec2i>& screen = m_areaScreen;
  screen.clear();
  if (!screen.reserve(m_areaClipped.size() + 1)) return false;
  for (uint32 i = 0; i < m_areaClipped.size(); ++i) {
    vec2 p;
    if (host.WorldToScreen(m_areaClipped[i], p)) screen.push_back(vec2i(int32(p.x), int32(p.y)));
  }
  if (screen.size() < 3) return false;
  if (!IsClosed(screen.data(), int32(screen.size()))) screen.push_back(screen[0]);
  if (layer == kLayerWLND) {
    // Compared after the change to upper case, so spellings that differ only in case count as one
    // name. A name is added only once drawn, so one that found no room can still be tried in
    // another outline.
    for (uint32 i = 0; i < m_shownAreaNames.size(); ++i)
      if (TQ7StrCmp(m_shownAreaNames[i].GetString(), m_areaText.GetString()) == 0) return false;
    if (!DrawAreaName(m_areaText.GetString(), screen)) return false;
    m_shownAreaNames.push_back(m_areaText);
    return true;
  }
  return DrawAreaName(m_areaText.GetString(), screen) != 0;
}

// ---------------------------------------------------------------------------
// Names inside their outline

int32 CLabelMgr::SplitAreaName(const wchar* name, tq7PWString* lines, int32* pWidth, int32* pHeight,
                               const recti& box) {
  const int32 w = *pWidth;
  // Half the box width is the measure for splitting; the minimum of 1 keeps the division below
  // valid for a flat box.
  int32 half = Abs(box.Width()) / 2;
  if (half < 1) half = 1;
  bool space = false;
  for (const wchar* c = name; *c && !space; ++c) space = *c == u' ';
  int32 count = 1;
  if (!space || w < half) {
    lines[0].Assign(name);
  } else {
    const int32 k = w / half;
    // Up to k = 2 one more line is planned than half widths fit in the name. With half = 100, a
    // width of 150 gives a target of 75, 250 gives 83 and 300 gives 100.
    const int32 divisor = k < 3 ? k + 1 : k;
    const int32 target = w / divisor;
    int32 widths[3] = {0, 0, 0};
    for (int32 i = 0; i < 3; ++i) lines[i].Empty();
    int32 line = 0;
    const wchar* c = name;
    while (*c) {
      while (*c == u' ') ++c;
      if (!*c) break;
      const wchar* end = c;
      while (*end && *end != u' ') ++end;
      const int32 ww = MeasureWidth(c, int32(end - c));
      // An empty line takes its word however wide, so the loop always advances, and the third line
      // takes all the rest, so the line index stays within the three entries.
      const bool joins = lines[line].IsEmpty() || widths[line] + ww <= target || line == 2;
      if (!joins) ++line;
      if (!lines[line].IsEmpty()) lines[line].AppendChar(u' ');
      lines[line].AppendN(c, uint32(end - c));
      widths[line] += ww;
      c = end;
    }
    // The caller gets the widest line's width in place of the whole name's, and its one-line
    // height multiplied by the line count.
    count = line + 1;
    int32 widest = 0;
    for (int32 i = 0; i < count; ++i) widest = widths[i] > widest ? widths[i] : widest;
    *pWidth = widest;
  }
  *pHeight *= count;
  return count;
}

// Collects, for each start row, the runs of columns whose points are inside on all lineCount + 1
// point rows that border the lines of text. Candidates are in grid units and may overlap from row
// to row.
void CLabelMgr::FindFreeBands(const uint8* grid, int32 columns, int32 rows, int32 cellSize,
                              tq7std::vector<recti>& candidates, int32 minWidth, int32 lineCount) {
  if (rows < lineCount) return;
  for (int32 j = 0; j + lineCount <= rows; ++j) {
    int32 first = -1;
    for (int32 i = 0; i <= columns; ++i) {
      bool full = true;
      for (int32 k = 0; k <= lineCount && full; ++k) full = GridBit(grid, columns, i, j + k);
      if (full && first < 0) first = i;
      const bool ends = !full || i == columns;
      if (ends && first >= 0) {
        // A run reaching the last column includes it; otherwise it ended one point earlier. Points
        // 2 to 6 with a cell size of 20 give a width of 80, as the distance between points counts
        // and not their number.
        const int32 last = full ? i : i - 1;
        if ((last - first) * cellSize >= minWidth) candidates.push_back(recti(first, j, last, j + lineCount));
        first = -1;
      }
    }
  }
}

// Moves a preferred rectangle by the smallest shift that puts it inside a candidate. This relies
// on each candidate being at least width by height, which DrawAreaName ensures by using the same
// width, line count and cell size for the search; otherwise a shift could push the opposite side
// out. Without candidates the result is an empty rectangle.
recti CLabelMgr::ChooseAreaLabelRect(tq7std::vector<recti>& candidates, int32 cellSize, const recti& box,
                                     int32 width, int32 height) {
  if (candidates.empty()) return recti();
  const int32 cx = Abs(box.Width()) / 2, cy = Abs(box.Height()) / 2;
  recti pref(cx, cy, cx + width, cy + height);
  for (uint32 i = 0; i < candidates.size(); ++i) {
    recti& c = candidates[i];
    // Scaled in place from grid units to pixels, still relative to the box corner.
    c = recti(c.left * cellSize, c.top * cellSize, c.right * cellSize, c.bottom * cellSize);
  }
  int64 best = -1;
  int32 bestDx = 0, bestDy = 0;
  for (uint32 i = 0; i < candidates.size(); ++i) {
    const recti& c = candidates[i];
    if (pref.left >= c.left && pref.right <= c.right && pref.top >= c.top && pref.bottom <= c.bottom) return pref;
    const int32 dy = pref.top < c.top ? c.top - pref.top : pref.bottom > c.bottom ? c.bottom - pref.bottom : 0;
    // Only the side that sticks out sets the shift: for a preferred 150 to 230 and a candidate 40
    // to 200, dx is -30 and the result 120 to 200.
    const int32 dx = pref.left < c.left ? c.left - pref.left : pref.right > c.right ? c.right - pref.right : 0;
    const int64 d = int64(Abs(dx)) + Abs(dy);
    if (best < 0 || d < best) {
      best = d;
      bestDx = dx;
      bestDy = dy;
    }
  }
  pref.left += bestDx, pref.right += bestDx;
  pref.top += bestDy, pref.bottom += bestDy;
  return pref;
}

void CLabelMgr::AreaNameColors(uint32& text, uint32& outline, bool& withOutline) {
  ILabelPassHost& host = PassHost();
  const int32 code = m_curLayer;
  const bool water = (code >= 25 && code <= 29) || code == kLayerWWAT;
  const int32 index = water ? 9 : code == kLayerWLND ? 0 : m_curSubType;
  bool halo = false;
  host.GetLayerColors(3, index, text, halo, outline);
  withOutline = (water || code == kLayerWLND) && halo;
  // Only the two colours are replaced over imagery; whether an outline is drawn still follows the
  // layer's halo setting.
  if (code == kLayerWLND && host.IsWorldImageryShown()) {
    text = 0xFFDCDCDCu;
    outline = 0xFF000000u;
  }
}

// Samples the polygon on a grid, looks for a band that holds all lines, moves off occupied places
// and only then draws. Returns 1 when drawn; each refusal comes before anything is marked or
// recorded.
int32 CLabelMgr::DrawAreaName(const wchar* name, const tq7std::vector<vec2i>& polygon) {
  IEngineRenderer* r = Renderer();
  if (!r || !name || !*name || polygon.size() < 4) return 0;
  int32 w = MeasureWidth(name, int32(TQ7StrLen(name)));
  // Serves as both line height and grid step, so n lines of text cover exactly n cells. It is a
  // divisor below and must be positive.
  const int32 c = int32(double(r->GetLineHeight()) * 1.3);
  if (c <= 0) return 0;
  recti box;
  box.SetFromPoints(polygon.data(), polygon.size());
  int32 h = c;
  const int32 n = SplitAreaName(name, m_areaLines, &w, &h, box);
  // the grid
  const int32 columns = RoundAway(double(Abs(box.Width())) / c), rows = RoundAway(double(Abs(box.Height())) / c);
  // A box of 100 by 50 with c = 13 rounds to 8 columns and 4 rows, so 9 * 5 = 45 bits in 6 bytes.
  const uint32 bits = uint32(columns + 1) * uint32(rows + 1);
  m_areaGrid.clear();
  if (!m_areaGrid.resize((bits + 7) / 8, 0)) return 0;
  for (int32 j = 0; j <= rows; ++j) {
    m_areaCrossings.clear();
    // Rounding up can put the last row below the box; it then has no crossings and its points stay
    // outside.
    ScanLineIntersections(polygon.data(), int32(polygon.size()), box.top + j * c, m_areaCrossings);
    // k counts the crossings left of x, and an odd count means inside. It only grows along the
    // row, as x does. With crossings at 20 and 60, x = 39 has k = 1 and is inside, x = 65 has k =
    // 2 and is not.
    uint32 k = 0;
    for (int32 i = 0; i <= columns; ++i) {
      const int32 x = box.left + i * c;
      while (k < m_areaCrossings.size() && m_areaCrossings[k].x < x) ++k;
      if (k < m_areaCrossings.size() && (k & 1) == 1) {
        const uint32 bit = uint32(j) * uint32(columns + 1) + uint32(i);
        m_areaGrid[bit >> 3] = uint8(m_areaGrid[bit >> 3] | (0x80u >> (bit & 7)));
      }
    }
  }
  m_areaBands.clear();
  FindFreeBands(m_areaGrid.data(), columns, rows, c, m_areaBands, w, n);
  recti rc = ChooseAreaLabelRect(m_areaBands, c, box, w, h);
  // Tested before the box offset is added; this is where a name without a fitting band ends.
  if (rc.Width() == 0 || rc.Height() == 0) return 0;
  rc.left += box.left, rc.right += box.left;
  rc.top += box.top, rc.bottom += box.top;
  // collisions: diagonal shifts by a third of the height
  if (m_occupancy.TestRect(rc) != 0) {
    const int32 height = rc.Height();
    // At least 1, so that the loop advances. A height of 39 tries shifts of 13, 26 and 39, each in
    // four directions, and the first unoccupied place wins.
    const int32 k = height / 3 > 1 ? height / 3 : 1;
    static const int32 kDirs[4][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    bool found = false;
    for (int32 s = k; s <= height && !found; s += k) {
      for (int32 d = 0; d < 4 && !found; ++d) {
        const recti t(rc.left + kDirs[d][0] * s, rc.top + kDirs[d][1] * s, rc.right + kDirs[d][0] * s,
                      rc.bottom + kDirs[d][1] * s);
        if (m_occupancy.TestRect(t) == 0) {
          rc = t;
          found = true;
        }
      }
    }
    if (!found) return 0;
  }
  const vec2i centre((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  if (m_placedTexts.Contains(name, centre, false, TLabelNameIndex::kAnyOwner)) return 0;
  uint32 text = 0xFF000000u, outline = 0xFFFFFFFFu;
  bool withOutline = false;
  AreaNameColors(text, outline, withOutline);
  MarkMask(rc.left, rc.top, rc.right, rc.bottom);
  NotePlacedName(name, rc, text, withOutline ? outline : 0);
  r->SetColor(text, 1);
  const uint32 halo = withOutline ? outline : 0;
  if (n == 1) {
    m_placedTexts.Add(name, centre, TLabelNameIndex::kAnyOwner);
    r->SetTextPosition(centre.x, centre.y);
    r->DrawText(name, 1.0f, halo);
    return 1;
  }
  const int32 b = RoundAway(double(rc.Height()) / n);
  for (int32 i = 1; i <= n; ++i) {
    // The middle of line i, doubled until the end to delay rounding. For top 100, height 39 and
    // three lines, b is 13 and y is 106, 119 and 132.
    const int32 y = (b + 2 * (i - 1) * b + 2 * rc.top) / 2;
    // The full name is recorded once, at its first line, not piece by piece.
    if (i == 1) m_placedTexts.Add(name, vec2i(centre.x, y), TLabelNameIndex::kAnyOwner);
    r->SetTextPosition(centre.x, y);
    r->DrawText(m_areaLines[i - 1].GetString(), 1.0f, halo);
  }
  return 1;
}
