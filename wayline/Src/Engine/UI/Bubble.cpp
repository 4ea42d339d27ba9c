/*
 * Builds the bubble over the map for a landmark, a route point or a traffic event, draws it and
 * turns taps into route, details or web page requests to the host. The ShowFor methods create rows
 * through the CBubbleItem factories, set the anchor and call Show, which keeps the anchor on
 * screen and asks for a redraw. Render does the final layout and records the rectangles that
 * HitTest, HandleTap and executeAction read, so taps depend on the last draw. When m_anchor and
 * m_storedAnchor differ, Render asks the host to bring the place under the bubble. Width and row
 * height are cached, with 0 for not yet known.
 */
#include "Engine/UI/Bubble.h"

#include <cmath>

#include "Platform/Logger.h"

namespace {

int32 W(const recti& r) { return r.right - r.left; }
int32 H(const recti& r) { return r.bottom - r.top; }

// Left and top included, right and bottom excluded.
bool InHalfOpen(const recti& r, int32 x, int32 y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
// Here the right and bottom edges count as well, so an empty rectangle at (0, 0) still contains
// the point (0, 0).
bool InClosed(const recti& r, int32 x, int32 y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// The first-row icon drawn in place of a landmark icon when the row has an
// action icon.
int32 IconVariant(int32 icon) {
  // The result 0 means that the icon has no variant; Render uses it as a test as well as an icon
  // number.
  switch (icon) {
    case 22000: return 22229;
    case 22013: return 22231;
    case 22184: return 22230;
    case 22185: return 22232;
    default: return 0;
  }
}

const recti kEmpty(0, 0, 0, 0);

}  // namespace

// The factor between the reference layout and the real screen, where 1.0 belongs to 480 x 800, 600
// x 600 and 800 x 480. A 1200 x 1200 screen has r = 1, a reference width of 600 and so the factor
// 2.0.
double GetLayoutScale(int32 width, int32 height) {
  if (width <= 0) return 1.0;
  // A height below 2 counts as 1; between the two reference shapes the
  // reference width is (r + 1) x 300 cut to a whole number.
  const double r = double(width) / double(height < 2 ? 1 : height);
  if (r <= 0.6) return width / 480.0;
  if (r >= 1.6666666666666667) return width / 800.0;
  return width / double(int32((r + 1.0) * 300.0));
}

// Rounds to the nearest whole number with halves away from zero: 6 at scale 1.25 is 7.5 and gives
// 8, and -6 gives -8.
int32 Scaled(double v, double s) {
  const double x = v * s;
  return int32(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5));
}

// ---- rows --------------------------------------------------------------------

CBubbleItem* CBubbleItem::FromLandmark(IBubbleHost& host, const TBubbleLandmark& l, int32 kind) {
  // The route state at creation fixes the icon of kinds 0 and 1; RouteFlags later compares that
  // icon with the state at the time of the tap. Kinds 2 to 5 have a fixed icon and no action icon.
  const TRouteState st = host.GetRouteState();
  int32 icon = 22000, action = 0;
  switch (kind) {
    case 0:
      if (st.active) icon = st.mode != 2 ? 22184 : 22185;
      action = 22219;
      break;
    case 1:
      if (st.active && st.mode == 2) icon = 22013;
      action = 22219;
      break;
    case 2: icon = 22000; break;
    case 3: icon = 22013; break;
    case 4: icon = 22184; break;
    case 5: icon = 22185; break;
    default: return nullptr;
  }
  // A missing action icon prevents a row of kind 0 but not one of kind 1, which Render then draws
  // without it. The null result is harmless to the callers, since AddRow skips it.
  if (!host.IconExists(icon) || (kind == 0 && !host.IconExists(action))) return nullptr;
  CBubbleItem* row = new CBubbleItem();
  if (!row) return nullptr;
  row->m_landmark = l;
  row->m_kind = kind;
  row->m_icon = icon;
  row->m_actionIcon = action;
  return row;
}

CBubbleItem* CBubbleItem::FromTrafficEvent(IBubbleHost& host, const TBubbleTrafficEvent& e) {
  if (!host.IconExists(22133)) return nullptr;
  CBubbleItem* row = new CBubbleItem();
  if (!row) return nullptr;
  row->m_event = e;
  row->m_kind = 8;
  row->m_icon = 22133;
  // The action icon, and with it the room reserved for it, appears from one detail on.
  row->m_actionIcon = e.detailCount >= 1 ? 22219 : 0;
  return row;
}

CBubbleItem* CBubbleItem::CreatePointRow(IBubbleHost& host, int32 id, int32 x, int32 y) {
  if (id == kNoPoint || !host.IconExists(22034)) return nullptr;
  CBubbleItem* row = new CBubbleItem();
  if (!row) return nullptr;
  row->m_kind = 6;
  row->m_icon = 22034;
  row->m_point[0] = id, row->m_point[1] = x, row->m_point[2] = y;
  return row;
}

tq7PWString CBubbleItem::GetText(IBubbleHost& host) const {
  switch (m_kind) {
    case 0:
    case 1: {
      // Works on a copy, so the landmark passed on to the host keeps its text. One trailing space
      // is cut, not a whole run of them.
      tq7PWString t = m_landmark.text;
      const uint32 n = t.GetLength();
      if (n > 0 && t.GetString()[n - 1] == u' ') t.SetLength(n - 1);
      return t;
    }
    case 2: return host.GetLocalizedString(58);
    case 3: return host.GetLocalizedString(59);
    case 4: return host.GetLocalizedString(60);
    case 5: return host.GetLocalizedString(61);
    case 6: return host.GetLocalizedString(692);
    case 8: {
      // Joins the parts that have text with single spaces in the order 0 to 3; parts "A", "", "B",
      // "" give "A B". DrawTrafficRow does not use this text and starts with parts 2 and 3.
      tq7PWString t;
      for (int i = 0; i < 4; ++i) {
        if (m_event.parts[i].IsEmpty()) continue;
        if (!t.IsEmpty()) t.Append(u" ");
        t.Append(m_event.parts[i].GetString());
      }
      return t;
    }
    default: return tq7PWString();
  }
}

// Fills the three numbers that executeAction passes to StartRoute; false means a kind without a
// route, and out is then untouched. For kinds 0 and 1 both the icon chosen at creation and the
// present state count. A row with icon 22185 gives 0, 1, 1 while mode 2 is active, but 0, 0, 1
// once no route is active.
bool CBubbleItem::RouteFlags(const TRouteState& st, int32 out[3]) const {
  int32 a = 1, b = 0;
  const bool other = st.active && st.mode != 2, two = st.active && st.mode == 2;
  switch (m_kind) {
    case 0:
    case 1:
      if (!st.active) {
        if (m_icon == 22185) a = 0;
      } else if (other) {
        if (m_icon == 22184) b = 1;
      } else if (m_icon == 22185) {
        a = 0, b = 1;
      } else if (m_kind == 1 && m_icon == 22013) {
        a = 0;
      }
      break;
    case 2: break;
    case 3: a = 0; break;
    case 4: b = other ? 1 : 0; break;
    case 5: a = 0, b = two ? 1 : 0; break;
    default: return false;
  }
  out[0] = a, out[1] = b, out[2] = 1;
  return true;
}

// The areas tested here are those Render recorded for the first row, where the ShowFor methods put
// kinds 0 and 1. On such a row the icon area starts a route and the rest leads to the details.
// Kinds 2 to 5 start a route wherever the row was tapped.
void CBubbleItem::executeAction(IBubbleHost& host, const CBubble& bubble, int32 x, int32 y) const {
  if (m_kind >= 0 && m_kind <= 5) {
    const bool inA = InHalfOpen(bubble.GetIconArea(), x, y);
    const bool inBC = InHalfOpen(bubble.GetActionArea(), x, y) || InHalfOpen(bubble.GetTextArea(), x, y);
    bool route = m_kind >= 2 || inA;
    // Kind 0 needs a tap in the action or text area to open the details, while kind 1 opens them
    // for any tap outside the icon area.
    if (m_kind == 0 && !inA) {
      route = false;
      if (inBC) host.ShowLandmarkDetails(m_landmark);
    } else if (m_kind == 1 && !inA) {
      route = false;
      host.ShowLandmarkDetails(m_landmark);
    }
    int32 f[3];
    if (route && RouteFlags(host.GetRouteState(), f)) {
      host.StartRoute(m_landmark, f[0], f[1], f[2]);
      host.RouteFollowUp();
    }
  } else if (m_kind == 8) {
    host.OpenWebView(host.GetLocalizedString(143), m_event.details, m_event.latitude, m_event.longitude);
  } else if (m_kind == 6) {
    host.RoutePointAction(250, m_point[0]);
  }
}

// ---- bubble ------------------------------------------------------------------

CBubble::CBubble(IBubbleHost& host) : m_host(host), m_rect(kEmpty), m_iconArea(kEmpty), m_actionArea(kEmpty),
                                      m_textArea(kEmpty) {}

CBubble::~CBubble() { ClearRows(); }

int32 CBubble::GetMargin() const {
  int32 w = 0, h = 0;
  m_host.GetScreenSize(w, h);
  return Scaled(6, GetLayoutScale(w, h));
}

// The arrow size from the push pin item serves KeepOnScreen until the first Render replaces it
// with the scaled size.
bool CBubble::CustomInitialization() {
  m_isPressed = false;
  m_pressed = vec2i(-1, -1);
  const recti pin = m_host.GetItemRect(cui::EMIPushPinBubble);
  m_arrowW = W(pin);
  m_arrowH = H(pin);
  return true;
}

// A row height of 0 makes GetDefaultBubbleHeight ask the host again. The rows stay in the list
// even after a full reset; ClearRows is what deletes them.
void CBubble::Reset(bool full) {
  m_rowHeight = 0;
  if (!full) return;
  m_shown = m_drawOnce = false;
  m_isPressed = false;
  m_pressed = vec2i(-1, -1);
}

void CBubble::ClearRows() {
  while (!m_rows.empty()) {
    delete m_rows.back();
    m_rows.pop_back();
  }
}

// Takes ownership of the row. Null, the factories' answer when an icon is missing, is ignored, so
// the bubble simply has one row fewer.
void CBubble::AddRow(CBubbleItem* row) {
  if (row) m_rows.push_back(row);
}

void CBubble::ShowForLandmark(const TBubbleLandmark& l, int32 x, int32 y, bool actions) {
  // Hide comes before the new rows and the new place, because it deletes the rows and clears
  // m_hasPlace.
  if (m_shown) Hide(false);
  const TRouteState st = m_host.GetRouteState();
  AddRow(CBubbleItem::FromLandmark(m_host, l, actions ? 1 : 0));
  if (actions) {
    AddRow(CBubbleItem::FromLandmark(m_host, l, 2));
    // The route choices depend on the active route: none gives kinds 2 and 3, a mode other than 2
    // gives 2, 4 and 3, and mode 2 gives 2, 3 and 5.
    if (st.active && st.mode != 2) AddRow(CBubbleItem::FromLandmark(m_host, l, 4));
    AddRow(CBubbleItem::FromLandmark(m_host, l, 3));
    if (st.active && st.mode == 2) AddRow(CBubbleItem::FromLandmark(m_host, l, 5));
  }
  m_storedAnchor = vec2i(x, y);
  // One pixel above the stored anchor, so the two differ and the first Render asks the map to
  // bring the place here. If KeepOnScreen happens to move the anchor back onto the stored one,
  // Show drops the wait.
  m_anchor = vec2i(x, y - 1);
  m_zoom = 88;
  SetPlace(l.hasPlace, l.latitude, l.longitude);
  // Not drawn until the map has brought the place under it (an anchor that
  // stays, or a place the map cannot bring, waits for nothing).
  m_waitForMap = l.hasPlace;
  Show(false);
}

// Ends the wait set for a map move. Without one it does nothing, so an extra call causes no
// redraw.
void CBubble::ResumeDrawing() {
  if (!m_waitForMap) return;
  m_waitForMap = false;
  m_host.Redraw();
}

void CBubble::SetPlace(bool has, double latitude, double longitude) {
  m_hasPlace = has;
  m_placeLatitude = latitude;
  m_placeLongitude = longitude;
}

void CBubble::ShowForPoint(int32 id, int32 x, int32 y, int32 anchorX, int32 anchorY) {
  // Tested before Hide, so a call without a point leaves the present bubble as it is.
  if (id == CBubbleItem::kNoPoint) return;
  if (m_shown) Hide(false);
  m_waitForMap = false;
  AddRow(CBubbleItem::CreatePointRow(m_host, id, x, y));
  // Both anchors start equal and there is no place, so even when KeepOnScreen shifts the bubble
  // the map is not asked to move.
  m_storedAnchor = m_anchor = vec2i(anchorX, anchorY);
  m_hasPlace = false;
  Show(false);
}

void CBubble::ShowForTrafficEvent(const TBubbleTrafficEvent& e, int32 x, int32 y) {
  if (m_shown) Hide(false);
  m_waitForMap = false;
  AddRow(CBubbleItem::FromTrafficEvent(m_host, e));
  m_storedAnchor = vec2i(x, y);
  m_anchor = vec2i(x, y - 1);
  m_zoom = 88;
  Show(false);
}

void CBubble::ShowForLandmarks(const TBubbleLandmark* landmarks, uint32 count, int32 x, int32 y, bool actions) {
  if (m_shown) Hide(false);
  // The map stays unless the bubble does not fit there: then it brings the
  // place under the bubble, which waits for that move (Show clears the wait
  // when the anchor stays).
  m_waitForMap = landmarks && count && landmarks[0].hasPlace;
  if (landmarks && count) {
    const TBubbleLandmark& l = landmarks[0];
    AddRow(CBubbleItem::FromLandmark(m_host, l, actions ? 1 : 0));
    if (actions) {
      const TRouteState st = m_host.GetRouteState();
      // One route choice is offered here instead of the full list: kind 3 without a route, 4 in a
      // mode other than 2, and 5 in mode 2.
      AddRow(CBubbleItem::FromLandmark(m_host, l, !st.active ? 3 : st.mode != 2 ? 4 : 5));
    }
    SetPlace(l.hasPlace, l.latitude, l.longitude);
  }
  // With equal anchors the map is asked to move only if KeepOnScreen has to shift the bubble.
  m_storedAnchor = m_anchor = vec2i(x, y);
  Show(false);
}

void CBubble::ShowForTrafficEvents(const TBubbleTrafficEvent* events, uint32 count, int32 x, int32 y) {
  if (m_shown) Hide(false);
  m_waitForMap = false;
  // The first event alone gets a row. With no events the bubble has no rows and Render draws
  // nothing.
  if (events && count) AddRow(CBubbleItem::FromTrafficEvent(m_host, events[0]));
  m_storedAnchor = m_anchor = vec2i(x, y);
  Show(false);
}

void CBubble::HideIfPointRow() {
  // Forced, because rows can remain while m_shown is false, for example after a full Reset.
  if (!m_rows.empty() && m_rows[0]->HasPoint()) Hide(true);
}

void CBubble::HideIfTrafficRow() {
  if (!m_rows.empty() && m_rows[0]->IsTraffic()) Hide(true);
}

// Expects the rows and both anchors to be set, since KeepOnScreen counts the rows and the
// comparison below decides about the wait. With keepMap the anchor is left where the caller put
// it.
void CBubble::Show(bool keepMap) {
  m_keepMap = keepMap;
  if (!keepMap) KeepOnScreen();
  // No move to wait for when the anchor stays where it is.
  if (m_anchor == m_storedAnchor) m_waitForMap = false;
  m_shown = true;
  m_host.Redraw();
}

void CBubble::Hide(bool force) {
  if (!m_shown && !force) return;
  ClearRows();
  m_rect = kEmpty;
  // The next bubble has other texts, so the width must be measured again; the row height is
  // fetched anew too.
  m_width = 0;
  m_rowHeight = 0;
  m_zoom = 88;
  m_shown = m_keepMap = false;
  m_hasPlace = false;
  m_host.Redraw();
}

// Relies on the rectangles of the last draw, and m_drawn is false whenever Render stopped before
// placing the bubble.
bool CBubble::HitTest(int32 x, int32 y) const {
  if (!m_drawn) return false;
  return InClosed(m_rect, x, y) || InClosed(m_iconArea, x, y) || InClosed(m_actionArea, x, y);
}

// Finds the tapped row, runs its action and closes the bubble; false leaves the tap to the caller.
// Hide comes last because it deletes the rows, including the one whose action has just run.
bool CBubble::HandleTap(int32 x, int32 y) {
  const int32 n = int32(m_rows.size());
  if (n == 0) return false;
  if (!InHalfOpen(m_rect, x, y) && !InHalfOpen(m_iconArea, x, y) && !InHalfOpen(m_actionArea, x, y)) return false;
  const int32 rowHeight = (m_rect.bottom - m_rect.top) / n;
  // A bubble that laid out no height has no rows to tap.
  if (rowHeight <= 0) return false;
  // The icon and action areas reach above the bubble, and the division cuts towards zero. With top
  // 100 and row height 40, y = 90 gives -10 / 40 = 0 and still hits the first row, while y = 55
  // gives -1 and is refused.
  int32 index = (y - m_rect.top) / rowHeight;
  // The areas of a single row also reach below it, where the division would give 1 or more.
  if (n == 1 && m_rows[0]->GetKind() == 0) index = 0;
  if (index < 0 || index >= n) return false;
  m_rows[uint32(index)]->executeAction(m_host, *this, x, y);
  m_host.CloseBubble();
  Hide(false);
  return true;
}

// Measures what Render later lays out. With text 200, margin 6, extra, action width 30 and icon
// side 32 the row needs 200 + 6 + 36 + 32 = 274. GetBubbleWidth adds 6 and Render 6 on each side,
// giving 292, of which exactly 200 remain for the text.
int32 CBubble::RowWidth(const CBubbleItem& row, int32 m, bool extra, int32 iconSide, int32 actionWidth) {
  int32 w = 0;
  if (row.IsTraffic()) {
    const TBubbleTrafficEvent& e = row.GetEvent();
    const int32 F = m_fontSize, f = m_fontSize >> 1;
    w = m_host.TextWidth(e.parts[2], F) + m_host.TextWidth(e.parts[3], f) + m_host.TextWidth(e.parts[0], F) +
        m_host.TextWidth(e.parts[1], f) + 2 * m_host.TextWidth(tq7PWString(u" "), f);
    if (!e.parts[2].IsEmpty() && !e.parts[3].IsEmpty())
      w += m_host.TextWidth(tq7PWString(u" "), f) + m_host.TextWidth(tq7PWString(u","), f);
  } else {
    w = m_host.TextWidth(row.GetText(m_host), m_fontSize);
  }
  if (extra) w += m;
  if (row.HasActionIcon()) w += m + actionWidth;
  if (row.GetIcon() > 0) w += iconSide;
  return w;
}

// The arguments count only while no width is cached, so whatever changes a measure must set
// m_width to 0 first.
int32 CBubble::GetBubbleWidth(int32 maxWidth, int32 iconSide, int32 actionWidth) {
  if (m_width != 0) return m_width;
  const int32 m = GetMargin();
  TQ7_LOG(TQ7_LOG_DEBUG, "CBubble::GetBubbleWidth(): fontSize_ = %d, bubbleMargin = %d", m_fontSize, m);
  // True when the first row shows its icon as a variant, for which Render moves the text of all
  // rows by one more margin.
  const bool extra = !m_rows.empty() && m_rows[0]->GetIcon() > 0 && m_rows[0]->HasActionIcon() &&
                     !m_rows[0]->IsTraffic() && !m_rows[0]->HasPoint();
  int32 widest = 0;
  for (uint32 i = 0; i < m_rows.size(); ++i) {
    const int32 w = RowWidth(*m_rows[i], m, extra, iconSide, actionWidth);
    if (w > widest) widest = w;
  }
  int32 w = m + widest;
  if (w < 2 * m_arrowW) w = 2 * m_arrowW;
  // The cap comes after the minimum of two arrow widths, so on a very narrow area the maximum
  // wins.
  if (w > maxWidth) w = maxWidth;
  m_width = w;
  return w;
}

int32 CBubble::GetDefaultBubbleHeight() {
  if (m_rowHeight == 0) m_rowHeight = H(m_host.GetItemRect(cui::EMIBubble));
  return m_rowHeight;
}

// Moves the anchor so that the arrow and all rows fit into the empty screen space; true means it
// moved away from the stored anchor. Show ignores the result and compares the anchors itself.
bool CBubble::KeepOnScreen() {
  const recti bubble = m_host.GetItemRect(cui::EMIBubble);
  const recti driveTo = m_host.GetItemRect(cui::EMIBubbleDriveTo);
  const recti goTo = m_host.GetItemRect(cui::EMIBubbleGoTo);
  const recti E = m_host.GetItemRect(cui::EMIEmptySpace);
  // Called to fill the width cache, which Render keeps unless one of its measures has changed.
  GetBubbleWidth(W(bubble), W(driveTo), W(goTo));
  const int32 a = m_arrowW, m = GetMargin(), n = int32(m_rows.size()), iconSide = W(driveTo);
  int32 x = m_anchor.x, y = m_anchor.y;
  // A single row needs more room on the left, matching the limit in Render. With left edge 0,
  // arrow 20, margin 6 and icon side 32 the smallest x is 70 for one row and 26 for several.
  const int32 lo = n == 1 ? E.left + a + 3 * m + iconSide : E.left + a + m;
  if (x < lo) x = lo;
  if (x >= E.right - a - m) x = E.right - a - m;
  const int32 D = m_host.GetPoiHalfIconSize() + m_arrowH;
  // Above the bubble: the sky of a tilted view, and 20 more in a 3D view.
  const int32 K = m_host.GetSkyHeight() + (m_host.GetMapViewPerspective() == 1 ? 20 : 0);
  // The rows stand above the anchor, so it must lie at least their full height below the top. With
  // D = 29, K = 0 and two rows of 40 the smallest y is 109, and an anchor at 60 moves down to it.
  const int32 top = E.top + D + K + n * GetDefaultBubbleHeight();
  if (y <= top) y = top;
  // Applied last, so the bottom limit wins when the space is too low for both.
  if (y >= E.bottom - D) y = E.bottom - D;
  m_anchor = vec2i(x, y);
  return !(m_anchor == m_storedAnchor);
}

// Draws parts 2 and 3 with a comma first, then parts 0 and 1, each pair in full and half font
// size. What does not fit is replaced by three dots.
void CBubble::DrawTrafficRow(const CBubbleItem& row, const recti& text, int32 rowTop) {
  const TBubbleTrafficEvent& e = row.GetEvent();
  const int32 F = m_fontSize, f = m_fontSize >> 1;
  const tq7PWString space(u" "), comma(u",");
  const int32 baseline = rowTop + (F + m_rowHeight) / 2;
  const int32 x0 = text.left;
  const int32 areaW = W(text);
  const int32 sp = m_host.TextWidth(space, f), cm = m_host.TextWidth(comma, f);
  // The offset of the next text from the left edge. It stays 0 if parts 2 and 3 are not drawn, so
  // the rest then starts at the edge.
  int32 x1 = 0;
  bool fits = 2 * sp + cm + 2 * m_host.TextWidth(e.parts[3], f) < areaW;
  if (fits && !e.parts[2].IsEmpty() && !e.parts[3].IsEmpty()) {
    const int32 w3 = m_host.TextWidth(e.parts[2], F), w4 = m_host.TextWidth(e.parts[3], f);
    m_host.DrawText(e.parts[2], x0, baseline, F, 1, 16);
    m_host.DrawText(e.parts[3], x0 + w3 + sp, baseline, f, 1, 16);
    m_host.DrawText(comma, x0 + w3 + sp + w4, baseline, f, 1, 16);
    // Widths 60 and 30 with spaces of 4 and a comma of 3 put the next text at 60 + 4 + 30 + 3 + 4
    // = 101.
    x1 = w3 + sp + w4 + cm + sp;
  }
  if (fits && m_host.TextWidth(e.parts[1], f) + m_host.TextWidth(e.parts[3], f) + sp + x1 < areaW) {
    m_host.DrawText(e.parts[0], x0 + x1, baseline, F, 1, 16);
    m_host.DrawText(e.parts[1], x0 + x1 + m_host.TextWidth(e.parts[0], F) + sp, baseline, f, 1, 16);
  } else {
    m_host.DrawText(tq7PWString(u"..."), x0 + x1, baseline, F, 1, 16);
  }
}

// Refreshes the cached measures, settles the anchor, places the bubble and draws it row by row.
// The order matters: each change of a measure must clear the width before GetBubbleWidth is
// called. False means that nothing was drawn.
bool CBubble::Render(const recti& area) {
  m_drawn = false;
  if (m_rows.empty() || !m_shown) return false;
  int32 sw = 0, sh = 0;
  m_host.GetScreenSize(sw, sh);
  const double s = GetLayoutScale(sw, sh);
  const int32 m = Scaled(6, s);
  // Any change of the screen size clears the cached width.
  if (sw != m_cached[0] || sh != m_cached[1]) {
    m_cached[0] = sw, m_cached[1] = sh, m_width = 0;
    TQ7_LOG(TQ7_LOG_DEBUG, "CBubble::Render(): different screen dimensions, bubbleWidth_ = 0");
  }
  if (m_fontSize != m_cached[2]) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CBubble::Render(): different font size, last = %d, crt = %d, bubbleWidth_ = 0",
            m_cached[2], m_fontSize);
    m_cached[2] = m_fontSize, m_width = 0;
  }
  if (m != m_cached[4]) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CBubble::Render(): different bubble margin, last = %d, crt = %d, bubbleWidth_ = 0",
            m_cached[4], m);
    m_cached[4] = m, m_width = 0;
  }
  const int32 iconSide = W(m_host.GetItemRect(cui::EMIBubbleDriveTo));
  int32 h = Scaled(40, s);
  // A row must hold its icon plus one millimetre, even where the scaled 40 is smaller.
  const int32 tall = int32(m_host.GetPixelsPerMm()) + iconSide;
  if (tall > h) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CBubble::Render(): increased defaultBubbleHeight_ from %d to %d", h, tall);
    h = tall;
  }
  if (h != m_rowHeight) {
    TQ7_LOG(TQ7_LOG_DEBUG,
            "CBubble::Render(): different default bubble height, last = %d, crt = %d, bubbleWidth_ = 0",
            m_rowHeight, h);
    // Replaces the height that KeepOnScreen took from the host's item; DrawTrafficRow uses this
    // value for its baseline.
    m_rowHeight = h, m_width = 0;
  }
  m_cached[3] = h;
  const recti goTo = m_host.GetItemRect(cui::EMIBubbleGoTo);
  const int32 actionW = W(goTo), actionH = H(goTo);
  // Set before the width is computed, because the minimum width is two arrow widths.
  m_arrowW = Scaled(20, s);
  m_arrowH = Scaled(17, s);
  const int32 bw = GetBubbleWidth(W(area), iconSide, actionW);
  // This request must run before the test of m_waitForMap further down. Returning for the wait
  // first would mean that the map is never asked to move.
  const bool anchorMoved = m_anchor != m_storedAnchor;
  if (anchorMoved) {
    // The bubble was placed where it fits: the map brings the place there.
    const bool told = m_hasPlace && m_host.BringPlaceTo(m_placeLatitude, m_placeLongitude, m_anchor, this);
    // A move whose end nobody reports is not waited for.
    if (!told) m_waitForMap = false;
    // From now on the anchors agree, so the next draw does not ask for the same move again.
    m_storedAnchor = m_anchor;
  }
  if (m_hasPlace && m_host.IsPlaceBeyondHorizon(m_placeLatitude, m_placeLongitude)) {
    // A place the tilted view hides behind its horizon has no bubble, but
    // for the one draw a bubble shown that way asked for.
    if (!m_drawOnce) return false;
    m_drawOnce = false;
  } else if (!anchorMoved && m_hasPlace) {
    // The map may have moved under the bubble: its arrow stays on the place.
    vec2i p;
    // Skipped on the draw that asked for a move, since the place's old screen position would
    // overwrite the anchor just chosen.
    if (m_host.GetPlaceScreenPosition(m_placeLatitude, m_placeLongitude, p)) m_storedAnchor = m_anchor = p;
  }
  const vec2i P = m_anchor;
  const int32 n = int32(m_rows.size());
  const int32 S = sw > 0 ? sw : 1;
  // The arrow divides the bubble as the anchor divides the screen. At x = 120 of 480 a quarter of
  // a 200 wide bubble lies left of it, so it spans 70 to 270.
  int32 left = int32(std::trunc(P.x - double(P.x) * 100 / S / 100 * bw));
  int32 right = left + bw;
  const int32 a = m_arrowW / 2;
  // The left edge must keep clear of the arrow, and for a single row of its icon too. With x = 70,
  // a = 10, margin 6, icon side 32 and width 200 the limit is 10. The computed left edge 40
  // therefore moves by -30, and the bubble spans 10 to 210.
  const int32 limit = n > 1 ? P.x - a - m : P.x - a - 3 * m - iconSide;
  const int32 s1 = limit < left ? limit - left : 0;
  const int32 r1 = P.x + m + a;
  // The right edge must lie beyond the arrow and a margin; if both limits conflict, this one wins.
  const int32 shift = r1 > right + s1 ? r1 - (right + s1) : s1;
  left += shift;
  right += shift;
  // The tip of the arrow touches the anchor and the rows are stacked above it. For y = 300, an
  // arrow of 17 and two rows of 40 the bubble reaches from 203 to 283.
  const int32 bottom = P.y - m_arrowH, top = bottom - n * h;
  // Until the map has arrived, or over the world map alone, nothing.
  if (m_waitForMap || m_host.IsWorldMapShown()) return false;
  // Stays -1 when no row is pressed. Between 203 and 283 with two rows, a press at y = 250 gives
  // 47 * 2 / 80 = 1, the second row.
  int32 pressedRow = -1;
  if (m_isPressed && m_pressed.x > left && m_pressed.x < right && m_pressed.y > top && m_pressed.y < bottom &&
      bottom > top)
    pressedRow = (m_pressed.y - top) * n / (bottom - top);
  m_rect = recti(left - m, top, right + m, bottom);
  const recti arrow(P.x - a, bottom, P.x - a + m_arrowW, bottom + m_arrowH);
  recti all = m_rect;
  all.Union(arrow);
  if (all.right <= 0 || all.bottom <= 0 || all.left >= sw || all.top >= sh) return false;
  m_drawn = true;
  // Cleared for each draw, because the action area is set again only if the first row has an
  // action icon.
  m_iconArea = m_actionArea = m_textArea = kEmpty;
  const int32 plateLeft = m_rect.left + m, plateTop = top + h + (h - iconSide) / 2;
  // rows whose icon has an action variant take it on a plate of its own
  tq7std::vector<uint8> iconPlates;
  if (!iconPlates.resize(uint32(n))) return false;
  for (int32 i = 0; i < n; ++i) {
    const CBubbleItem& row = *m_rows[uint32(i)];
    iconPlates[uint32(i)] = row.HasActionIcon() && IconVariant(row.GetIcon()) ? 1 : 0;
  }
  std::vector<const CBubbleItem*> rows;
  for (int32 i = 0; i < n; ++i) rows.push_back(m_rows[uint32(i)]);
  // A host that paints the background itself returns true; otherwise the plain bubble with icon
  // plates and arrow is drawn.
  if (!m_host.DrawBackground(m_rect, recti(0, 0, iconSide + m, 0), rows, pressedRow, P.x, false))
    m_host.DrawBubble(m_rect, recti(plateLeft, plateTop, plateLeft + iconSide + m, plateTop + iconSide), iconPlates,
                      pressedRow, arrow);
  // Set by the first row and kept for the later ones, so that their texts begin in the same
  // column.
  bool firstVariant = false;
  for (int32 i = 0; i < n; ++i) {
    const CBubbleItem& row = *m_rows[uint32(i)];
    const int32 rowTop = top + h * i, rowBottom = rowTop + h;
    const recti icon(m_rect.left + m, rowTop + (h - iconSide) / 2, m_rect.left + m + iconSide,
                     rowTop + (h - iconSide) / 2 + iconSide);
    recti action = kEmpty;
    if (row.HasActionIcon()) {
      action.right = m_rect.right - m;
      action.left = action.right - actionW;
      action.top = rowTop + (h - actionH) / 2;
      action.bottom = action.top + actionH;
    }
    int32 iconId = row.GetIcon();
    if (row.HasActionIcon() && IconVariant(iconId)) {
      iconId = IconVariant(iconId);
      if (i == 0) firstVariant = true;
    }
    const bool iconDrawn = m_host.IconExists(iconId);
    if (iconDrawn) m_host.DrawIcon(iconId, icon);
    recti text(iconDrawn ? icon.right + m + (firstVariant ? m : 0) : m_rect.left + m, rowTop, m_rect.right - m,
               rowBottom);
    if (row.HasActionIcon()) text.right -= m + actionW;
    if (row.IsTraffic()) {
      DrawTrafficRow(row, text, rowTop);
    } else {
      // The text is fitted to the room left between the icons. Beside an icon it starts at the
      // left edge, without one it is placed from the middle.
      const tq7PWString fitted = m_host.FitTextToRect(row.GetText(m_host), W(text), m_fontSize);
      if (iconDrawn) m_host.DrawText(fitted, text.left, rowTop + h / 2, m_fontSize, 1, 32);
      else m_host.DrawText(fitted, text.left + W(text) / 2, rowTop + h / 2, m_fontSize, 4, 32);
    }
    if (row.HasActionIcon() && m_host.IconExists(row.GetActionIcon())) m_host.DrawIcon(row.GetActionIcon(), action);
    // The tap areas come from the first row and reach 3 mm beyond it, 18 pixels at 6 pixels per
    // millimetre. They are cut at the middle of the bubble, so a tap there cannot count for both
    // icons.
    if (i == 0) {
      const int32 t = int32(3 * m_host.GetPixelsPerMm());
      const int32 mid = m_rect.left + (m_rect.right - m_rect.left) / 2;
      m_textArea = text;
      m_iconArea = recti(m_rect.left - t, top - t, text.left + t, rowBottom);
      if (m_iconArea.right > mid) m_iconArea.right = mid - 1;
      if (row.HasActionIcon()) {
        m_actionArea = recti(text.right - t, top - t, m_rect.right + t, rowBottom);
        if (m_actionArea.left < mid) m_actionArea.left = mid + 1;
      }
      // A single row has nothing below it, so its areas may grow downwards too; with several rows
      // they would cover the second one.
      if (n == 1) {
        m_iconArea.bottom += t;
        if (row.HasActionIcon()) m_actionArea.bottom += t;
      }
    }
  }
  return true;
}
