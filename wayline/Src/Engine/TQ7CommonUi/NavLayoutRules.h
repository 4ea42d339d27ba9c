// The per-frame rules of the navigation screen's instruction layer: which
// elements (ids 0 to 47) are visible and which icon some carry, rebuilt
// every frame from the frame's facts; the switch between the current
// street name and the demo panel every five seconds of a simulation; the
// top tool bar; the full-screen gate of the system bars; and the font
// fitting of the element texts (never below size 1).
#pragma once
#include <map>

#include "Platform/TQ7Types.h"

namespace NavLayout {

enum {
  kCompass = 4, kDirectionArrow = 6, kDistanceToArrow = 7, kAutoZoomOff = 8, kTrafficSign = 13,
  kDistanceToTrafficSign = 14, kTrafficInstruction = 15, kLaneBgr = 16, kLanes = 17, kNextStreetBgr = 18,
  kNextStreetName = 19, kSignPostBgr = 21, kSignPostBgrWhenTraffic = 22, kNextTurn = 23, kDistanceToNextTurn = 24,
  kMute = 25, kStatusText = 26, kStatusTextBgr = 34, kCurrentStreet = 35, kTrafficIncident = 37,
  kNextStreetWhenTraffic = 38, kDistanceToTrafficIncident = 39, kUnitsToTrafficIncident = 40, kTrafficDelay = 41,
  kMenu = 42, kDemoPanel = 47, kRouteInstruction = 10
};
enum { kMuteIcon = 22072, kMenuIcon = 20033 };
// Top tool bars.
enum { kToolbarNone = 0, kToolbarMapBrowsing = 1, kToolbarNavigation = 2, kToolbarRouteOverview = 3, kToolbarTraffic = 4 };

// What one frame's rules read.
struct TFrameFacts {
  bool mainService = true;        // the drawn map service is the main one
  int32 styleMode = -1;           // 0 map .. 4 route information, -1 no style
  bool muted = false;
  bool draggingToNeighbour = false;
  bool routeOverview = false;
  bool betterRouteOnOverview = false;
  bool hasNavigationInfo = false;
  bool navigating = false, simulating = false, simulationPaused = false;
  bool lanes = false, signpost = false, traffic = false;
  bool betterRouteGain = false;
  bool stepIsInstruction = true;  // the shown step-by-step item is a route instruction
  bool menuAvailable = true;
  bool twoViews = false;          // the map-services controller shows two views
  bool secondViewAR = false;      // its second view is in augmented mode
  bool showPosition = false, followingPosition = true, inAR = false;
  bool anyInAR = false;           // some map service is in augmented mode
  int32 orientation = 0;
  int64 nowMs = 0;
};

// The top tool bar for a frame.
int32 SelectTopToolbar(const TFrameFacts& f);

// How many points a text's font gives up to fit: the largest size from
// start down to 1 at which fits(size) holds; 1 when none does (never
// below). A zero or negative start gives 1.
template <class Fits>
int32 FitFontSize(int32 start, Fits fits) {
  int32 size = start < 1 ? 1 : start;
  while (size > 1 && !fits(size)) --size;
  return size;
}

// The width of the lane guidance box for an icon image of w x h at box
// height bh with margin M; -1 (no lane icon) when a side of the image is 0.
int32 LaneIconBoxWidth(int32 w, int32 h, int32 bh, int32 margin);

class IFullScreenHost {
 public:
  virtual ~IFullScreenHost() {}
  // False when the "FullScreen" setting reads false (the bars stay).
  virtual bool FullScreenAllowed() = 0;
  virtual void OnSetFullScreenMode(bool fullScreen) = 0;
  // The bars are shown again: the screen controller's tool-bar flag goes.
  virtual void ClearBarFlag() = 0;
};

class CNavLayoutRules {
 public:
  bool IsElementVisible(int32 id) const;
  int32 GetElementIcon(int32 id) const;
  void SetVisible(int32 id, bool on) { elementVisible[id] = on; }
  void SetIcon(int32 id, int32 icon) { elementIcons[id] = icon; }
  // Every entry off (icons -1); with all false ids 4, 6, 8 and 42 keep theirs.
  void ResetVisibility(bool all);
  void ResetIcons(bool all);

  // The frame's rules (common elements, status or guidance elements).
  void Update(const TFrameFacts& f);
  // The last frame found the step-by-step layout on a view in augmented
  // mode, which shows guidance only: the guidance layout is to come back.
  bool IsGuidanceLayoutWanted() const { return m_guidanceLayoutWanted; }
  // After the frame: the snapshots of the street name and the demo panel.
  void Animate();

  // The system bars through the host, gated by its full-screen setting.
  void SetBarsShown(IFullScreenHost& host, bool shown);
  // Hides the bars for a layout switch (gated the same way).
  void EnterFullScreen(IFullScreenHost& host);
  bool AreBarsShown() const { return m_barsShown; }

  int64 GetDemoToggleTime() const { return m_demoToggleTime; }
  int32 GetDemoPanelAlpha() const { return m_demoPanelAlpha; }
  // The demo panel's fade at now (0 when the panel is not visible); true
  // while the panel shows within the five seconds of its fade.
  bool UpdateDemoPanelAlpha(int64 nowMs);

 private:
  void UpdateCommonElements(const TFrameFacts& f);
  void UpdateDirectionElements(const TFrameFacts& f);
  void UpdateMenuElement(const TFrameFacts& f);
  void UpdateStatusElements(const TFrameFacts& f);
  void UpdateGuidanceElements(const TFrameFacts& f);
  void UpdateNavigationElementsIfShown(const TFrameFacts& f);
  void UpdateNavigationElements(const TFrameFacts& f);
  void UpdateStepByStepElements(const TFrameFacts& f);
  void UpdateStreetOrDemoPanel(const TFrameFacts& f);
  bool m_guidanceLayoutWanted = false;
  std::map<int32, bool> elementVisible;
  std::map<int32, int32> elementIcons;
  bool m_barsShown = true;
  int64 m_demoToggleTime = 0;
  bool m_demoPanelWasShown = false, m_streetWasShown = false;
  int32 m_demoPanelAlpha = 0;
};

}  // namespace NavLayout
