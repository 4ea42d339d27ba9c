/*
 * Keeps the shown item as the sum of m_currentItem, which follows the guidance position, and
 * m_browseOffset, which paging moves. Paging and the end of a drag go through ShowItemAt, which
 * passes the new item to the host. Drag offset and slide-in offsets are separate state, timed with
 * the host's clocks. SetNavigationInfo has to store the distances before an item is looked up, as
 * the search reads them.
 */
#include "Engine/TQ7CommonUi/NavStepBrowser.h"

#include <algorithm>

namespace NavLayout {

void CStepBrowser::SetNavigationInfo(bool present, double distance) { SetNavigationInfo(present, distance, distance); }

void CStepBrowser::SetNavigationInfo(bool present, double distance, double remaining) {
  m_hasInfo = present;
  m_distance = present ? distance : 0;
  m_remaining = present ? remaining : 0;
  // Guidance follows the position at each update. In other modes the item stays where it is unless
  // it is negative, as SetCurrentItem leaves it for an empty list.
  if (m_host.GetStyleMode() == kGuidanceMode || m_currentItem < 0) m_currentItem = FindCurrentItem(present);
}

int32 CStepBrowser::FindCurrentItem(bool withInfo) {
  const int32 n = GetItemCount();
  if (!withInfo || !m_host.HasNavigationControl() || n < 1) return 0;
  for (int32 i = 0; i < n; ++i) {
    const TBrowseItem& item = m_items[size_t(i)];
    if (item.type == kItemInstruction && item.index >= 0) {
      double instruction = 0;
      // The first instruction whose distance isn't above the guidance distance wins: at 1200, one
      // at 1500 is passed over and one at 900 is taken. An instruction the host has no distance
      // for is skipped.
      if (m_host.GetInstructionDistance(item.index, instruction) && m_distance - instruction >= 0) return i;
    } else if (item.type == kItemTraffic) {
      if (!m_hasInfo) return i;
      double d = m_remaining - item.position;
      if (d <= 0) d = item.length - (item.position - m_remaining);
      if (d <= 0) return i;
    }
  }
  return 0;
}

int32 CStepBrowser::FindUpcomingTrafficItem(bool present, double remaining) const {
  const int32 n = GetItemCount();
  for (int32 i = 0; i < n; ++i) {
    const TBrowseItem& item = m_items[size_t(i)];
    if (item.type != kItemTraffic) continue;
    if (!present) return i;
    double d = remaining - item.position;
    // Once the event's start is reached, d becomes the length still ahead. With position 5000 and
    // length 300, a remaining distance of 4800 gives 100, so the event still counts; 4600 gives
    // -100 and the search goes on.
    if (d <= 0) d = item.length - (item.position - remaining);
    if (d >= 0) return i;
  }
  return -1;
}

void CStepBrowser::SetCurrentItem(int32 index) {
  const int32 n = GetItemCount();
  int32 base = index < 0 ? 0 : index;
  // Past the end the last item is taken: index 7 of 5 items gives 4. An empty list gives -2, which
  // makes the next SetNavigationInfo search again; a negative index gives 0.
  if (index >= 0 && (index >= n || n < 1)) base = n < 1 ? -2 : n - 1;
  m_currentItem = base;
  m_browseOffset = 0;
  const int32 mode = m_host.GetStyleMode();
  if (mode == kGuidanceMode || mode == kStepByStepMode) m_host.SetShownItem(GetShownItem());
}

void CStepBrowser::RefreshCurrentItem() {
  m_currentItem = m_browseOffset = m_dragOffset = 0;
  const int32 mode = m_host.GetStyleMode();
  if (mode != kGuidanceMode && mode != kStepByStepMode) return;
  // Only step-by-step mode searches here; in guidance the item stays 0 until the next
  // SetNavigationInfo.
  if (mode == kStepByStepMode) m_currentItem = FindCurrentItem(m_hasInfo);
  m_host.SetShownItem(GetShownItem());
  m_host.SetFirstTrafficItem(FindUpcomingTrafficItem());
}

bool CStepBrowser::ShowItemAt(int32 t) {
  // The index isn't checked here, so callers must have tested it against the list.
  const TBrowseItem& item = m_items[size_t(t)];
  if (item.type == kItemInstruction) {
    if (item.index < 0) return false;
    m_host.SelectInstruction(item.index);
    m_host.SetShownItem(t);
    return true;
  }
  if (item.type == kItemTraffic) m_host.ShowTrafficEvent(item);
  m_host.SetShownItem(t);
  return true;
}

// With step false the shown item is selected again without paging, under the same bounds: the last
// item still gives false.
bool CStepBrowser::ShowNextItem(bool step) {
  ClampCurrent();
  const int32 n = GetItemCount();
  const int32 s = GetShownItem();
  if (n < 1 || s < 0 || s >= n - 1) return false;
  if (step) ++m_browseOffset;
  return ShowItemAt(GetShownItem());
}

bool CStepBrowser::ShowPreviousItem() {
  ClampCurrent();
  const int32 n = GetItemCount();
  const int32 s = GetShownItem();
  if (n < 1 || s < 1 || s >= n) return false;
  --m_browseOffset;
  return ShowItemAt(GetShownItem());
}

int32 CStepBrowser::FindItem(int32 type, int32 index) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].type == type && m_items[i].index == index) return int32(i);
  return -1;
}

int32 CStepBrowser::GetCurrentItemType() const {
  const int32 s = GetShownItem();
  // 0 is neither item type, so an empty list or a shown item out of range doesn't count as an
  // instruction.
  if (s < 0 || s >= GetItemCount()) return 0;
  return m_items[size_t(s)].type;
}

bool CStepBrowser::IsDraggingToNeighbour() const {
  const int32 n = GetItemCount();
  // Clamps a copy, as this const method can't call ClampCurrent.
  const int32 s = std::max(m_currentItem, 0) + m_browseOffset;
  if (n < 1) return false;
  if (m_dragOffset < 0) return s >= 0 && s < n - 1;
  if (m_dragOffset > 0) return s >= 1 && s < n;
  return false;
}

void CStepBrowser::OnDrag(int32 offset) {
  if (m_host.AnyMapServiceInAR()) return;
  if (m_dragStart >= 0 && m_dragOffset != 0) {
    m_dragOffset = offset;
  } else {
    // The clock starts anew while the stored offset is 0, so time before the first real movement
    // doesn't count toward the flick in OnDragEnd.
    m_dragStart = m_host.NowMicros();
    m_dragOffset = offset;
  }
  m_host.SetRendererDragOffset(offset);
  m_host.Redraw();
}

void CStepBrowser::OnDragEnd(bool chooseRoute) {
  const int32 w = m_host.GetScreenWidth();
  // Microseconds become milliseconds. Without a recorded start, 1000 is taken, which is too slow
  // for a flick.
  const int64 elapsed = m_dragStart >= 0 ? (m_host.NowMicros() - m_dragStart) / 1000 : 1000;
  m_dragStart = -1;
  const int32 half = w / 2;
  // A negative offset means next. On a 480 pixel screen, -250 turns the page at any speed, and -30
  // does so only within 300 ms.
  const bool goNext = m_dragOffset < -half || (elapsed < 300 && m_dragOffset < 0);
  const bool goPrevious = m_dragOffset > half || (elapsed < 300 && m_dragOffset > 0);
  if (chooseRoute) {
    if (goPrevious)
      m_host.SelectPreviousRoute();
    else if (goNext)
      m_host.SelectNextRoute();
  } else if (m_host.AnyMapServiceInAR()) {
    m_dragOffset = 0;
    m_host.Redraw();
    return;
  } else {
    if (m_host.IsFollowingPosition()) m_host.StopFollowingPosition();
    ClampCurrent();
    const int32 n = GetItemCount();
    const int32 s = GetShownItem();
    // The navigation layout is asked for only when a neighbour item exists, and before the page
    // turns.
    if (m_host.GetStyleMode() == kGuidanceMode &&
        ((goPrevious && s >= 1 && s < n) || (goNext && s >= 0 && s < n - 1)))
      m_host.ShowNavigationLayout();
    if (goPrevious)
      ShowPreviousItem();
    else if (goNext)
      ShowNextItem(true);
  }
  m_host.SetRendererDragOffset(0);
  m_dragOffset = 0;
  m_host.Redraw();
}

void CStepBrowser::StartSlideIn() {
  m_nextStreetSlideIn = m_host.GetNextStreetPanelHeight();
  m_arrivalSlideIn = m_host.GetArrivalPanelHeight();
  m_slideInStart = m_host.NowMs();
}

void CStepBrowser::SlideInStep() {
  const int32 mode = m_host.GetStyleMode();
  if ((mode != kGuidanceMode && mode != kStepByStepMode) || (m_nextStreetSlideIn == 0 && m_arrivalSlideIn == 0)) {
    m_slideInStart = -1;
    return;
  }
  const int64 now = m_host.NowMs();
  if (now == m_slideInStart || m_slideInStart < 0) {
    StopSlideIn();
    return;
  }
  const uint64 elapsed = uint64(now - m_slideInStart);
  auto step = [elapsed](int32& offset, int32 height) {
    if (offset <= 0) return;
    // The offset comes from the total time since the start, not from the last frame, so frame rate
    // doesn't matter. A panel 140 high has 70 left after 700 ms and 0 after 1400 ms; panels of
    // different height arrive together.
    const double v = double(elapsed) * (height / 1400.0);
    const double left = height - std::max(v, 1.0);
    offset = left < 0 ? 0 : int32(left);
  };
  step(m_nextStreetSlideIn, m_host.GetNextStreetPanelHeight());
  step(m_arrivalSlideIn, m_host.GetArrivalPanelHeight());
}

}  // namespace NavLayout
