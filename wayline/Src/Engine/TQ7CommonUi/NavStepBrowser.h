// Browsing the step-by-step card: the combined list of route instructions
// and traffic events the instruction panel shows one at a time, the item
// that belongs to the guidance position, paging with the arrow elements,
// the sideways panel drag that ends in a page turn (or a change of the
// offered route), and the slide-in of the next-street and arrival panels
// after the layout returns to guidance. The navigation layout manager owns
// one and answers its host questions from the screen controller.
#pragma once
#include <cstring>
#include <vector>

#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

namespace NavLayout {

enum { kItemInstruction = 1, kItemTraffic = 2 };

// One item of the card's list: a route instruction (carrying its index in
// the controller's route-instruction list) or a traffic event (its
// position as its distance to the destination along the route, its length,
// metres, its icon and its text).
struct TBrowseItem {
  int32 type = 0;
  int32 index = -1;
  int32 position = 0;
  int32 length = 0;
  int32 icon = -1;
  tq7PWString text;
  bool operator==(const TBrowseItem& o) const {
    return type == o.type && index == o.index && position == o.position && length == o.length && icon == o.icon &&
           text.GetLength() == o.text.GetLength() &&
           (text.GetLength() == 0 || std::memcmp(text.GetString(), o.text.GetString(), text.GetLength() * sizeof(wchar)) == 0);
  }
};

class IStepBrowserHost {
 public:
  virtual ~IStepBrowserHost() {}
  virtual bool HasNavigationControl() = 0;
  // The distance value of a route instruction; false on an index error.
  virtual bool GetInstructionDistance(int32 index, double& distance) = 0;
  virtual void SelectInstruction(int32 index) = 0;
  virtual void ShowTrafficEvent(const TBrowseItem& item) = 0;
  // The layout renderer's shown item, first upcoming traffic item and
  // panel drag offset.
  virtual void SetShownItem(int32 item) = 0;
  virtual void SetFirstTrafficItem(int32 item) = 0;
  virtual void SetRendererDragOffset(int32 offset) = 0;
  virtual void Redraw() = 0;
  virtual bool AnyMapServiceInAR() = 0;
  // The renderer's screen width in pixels (0 without one).
  virtual int32 GetScreenWidth() = 0;
  // The display-style mode of the main map service (-1 without a style).
  virtual int32 GetStyleMode() = 0;
  virtual bool ShowNavigationLayout() = 0;
  virtual bool IsFollowingPosition() = 0;
  virtual void StopFollowingPosition() = 0;
  virtual void SelectPreviousRoute() = 0;
  virtual void SelectNextRoute() = 0;
  virtual int64 NowMicros() = 0;
  virtual int64 NowMs() = 0;
  virtual int32 GetNextStreetPanelHeight() = 0;
  virtual int32 GetArrivalPanelHeight() = 0;
};

class CStepBrowser {
 public:
  enum { kGuidanceMode = 2, kStepByStepMode = 3 };
  explicit CStepBrowser(IStepBrowserHost& host) : m_host(host) {}

  void SetItems(const std::vector<TBrowseItem>& items) { m_items = items; }
  const std::vector<TBrowseItem>& GetItems() const { return m_items; }
  int32 GetItemCount() const { return int32(m_items.size()); }

  // The guidance distance (the navigation information's distance value,
  // which the route instructions' distances compare with) and the remaining
  // distance to the destination (which the traffic items' positions compare
  // with; the guidance distance when not given); without navigation
  // information every traffic item matches at once.
  void SetNavigationInfo(bool present, double distance);
  void SetNavigationInfo(bool present, double distance, double remaining);
  int32 FindCurrentItem(bool withInfo);
  int32 FindUpcomingTrafficItem() const { return FindUpcomingTrafficItem(m_hasInfo, m_remaining); }
  // The same for a remaining distance given here (nothing stored).
  int32 FindUpcomingTrafficItem(bool present, double remaining) const;
  void SetCurrentItem(int32 index);
  void RefreshCurrentItem();
  bool ShowNextItem(bool step);
  bool ShowPreviousItem();
  int32 FindItem(int32 type, int32 index) const;
  bool IsCurrentItemInstruction() const { return GetCurrentItemType() == kItemInstruction; }
  int32 GetCurrentItemType() const;
  int32 GetShownItem() const { return m_currentItem + m_browseOffset; }
  int32 GetCurrentItem() const { return m_currentItem; }
  int32 GetBrowseOffset() const { return m_browseOffset; }

  // The sideways drag of the instruction panel.
  void OnDrag(int32 offset);
  void OnDragEnd(bool chooseRoute);
  void ResetDrag() { m_dragOffset = 0; }
  bool IsDragging() const { return m_dragOffset != 0; }
  int32 GetDragOffset() const { return m_dragOffset; }
  // Whether the drag moves toward an existing neighbour item.
  bool IsDraggingToNeighbour() const;

  // The slide-in of the two guidance panels: started when the layout
  // returns to guidance, stepped every frame.
  void StartSlideIn();
  void StopSlideIn() { m_nextStreetSlideIn = m_arrivalSlideIn = 0, m_slideInStart = -1; }
  void SlideInStep();
  int32 GetNextStreetSlideIn() const { return m_nextStreetSlideIn; }
  int32 GetArrivalSlideIn() const { return m_arrivalSlideIn; }

 private:
  void ClampCurrent() {
    if (m_currentItem < 0) m_currentItem = 0;
  }
  bool ShowItemAt(int32 t);
  IStepBrowserHost& m_host;
  std::vector<TBrowseItem> m_items;
  bool m_hasInfo = false;
  double m_distance = 0, m_remaining = 0;
  int32 m_currentItem = 0, m_browseOffset = 0, m_dragOffset = 0;
  int64 m_dragStart = -1;
  int32 m_nextStreetSlideIn = 0, m_arrivalSlideIn = 0;
  int64 m_slideInStart = -1;
};

}  // namespace NavLayout
