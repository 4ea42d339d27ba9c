/*
 * Decides which elements of the instruction layer a frame shows and with which icons, working from
 * a TFrameFacts snapshot and drawing nothing itself. Update resets the visibility and icon maps,
 * sets the common elements and then, by styleMode, adds the status or the guidance elements. In a
 * simulation the street name and the demo panel take turns, based on m_demoToggleTime and on what
 * Animate noted of the last result. Animate therefore has to run between two Updates, before the
 * reset wipes that result. The functions at the end switch the bars through the host.
 */
#include "Engine/TQ7CommonUi/NavLayoutRules.h"

#include "Engine/TQ7CommonUi/NavLayoutMetrics.h"

namespace NavLayout {

int32 SelectTopToolbar(const TFrameFacts& f) {
  if (f.routeOverview) return f.betterRouteOnOverview ? kToolbarTraffic : kToolbarRouteOverview;
  if (f.styleMode < 0) return kToolbarMapBrowsing;
  // Order matters: the overview and a negative mode are settled above, and modes 1 to 3 have no
  // toolbar. What remains, such as mode 0, shows the browsing toolbar unless a route is driven or
  // simulated.
  if (f.styleMode >= 1 && f.styleMode <= 3) return kToolbarNone;
  if (f.navigating) return kToolbarNone;
  return f.simulating ? kToolbarNone : kToolbarMapBrowsing;
}

int32 LaneIconBoxWidth(int32 w, int32 h, int32 bh, int32 margin) {
  if (w <= 0 || h <= 0) return -1;
  // Scales the icon to the box height less both margins, then adds the margins to the width: 120 x
  // 60 in a height of 50 with margin 5 gives 2 * 40 + 1 + 10 = 91. The test above keeps h from
  // being a zero divisor.
  return NavLayoutMetrics::RoundHalfAway(double(w) / double(h) * double(bh - 2 * margin) + 1.0) + 2 * margin;
}

bool CNavLayoutRules::IsElementVisible(int32 id) const {
  auto it = elementVisible.find(id);
  // An id that was never set counts as hidden, and the lookup adds no entry.
  return it != elementVisible.end() && it->second;
}

int32 CNavLayoutRules::GetElementIcon(int32 id) const {
  auto it = elementIcons.find(id);
  return it == elementIcons.end() ? -1 : it->second;
}

namespace {
// These elements survive a reset made for a service other than the main one, so that its pass does
// not wipe what the main one has set.
bool Kept(int32 id) { return id == kCompass || id == kDirectionArrow || id == kAutoZoomOff || id == kMenu; }
}  // namespace

void CNavLayoutRules::ResetVisibility(bool all) {
  for (auto& e : elementVisible)
    if (all || !Kept(e.first)) e.second = false;
}

void CNavLayoutRules::ResetIcons(bool all) {
  for (auto& e : elementIcons)
    if (all || !Kept(e.first)) e.second = -1;
}

void CNavLayoutRules::Update(const TFrameFacts& f) {
  m_guidanceLayoutWanted = false;
  UpdateCommonElements(f);
  if (f.styleMode == 1) {
    UpdateStatusElements(f);
    return;
  }
  // In the route overview, or without navigation info, the common elements are all that is shown.
  if (f.routeOverview || !f.hasNavigationInfo) return;
  UpdateGuidanceElements(f);
}

void CNavLayoutRules::UpdateCommonElements(const TFrameFacts& f) {
  ResetVisibility(f.mainService);
  ResetIcons(f.mainService);
  if (f.muted && (f.styleMode == 2 || (f.styleMode == 3 && !f.draggingToNeighbour))) {
    SetVisible(kMute, true);
    SetIcon(kMute, kMuteIcon);
  }
  UpdateDirectionElements(f);
  UpdateMenuElement(f);
}

void CNavLayoutRules::UpdateDirectionElements(const TFrameFacts& f) {
  if (!f.mainService || !f.showPosition) return;
  if (!f.followingPosition) {
    // Icon -1 keeps DrawElement from drawing a stored icon; the arrow and the distance have their
    // own drawing.
    SetVisible(kDirectionArrow, true), SetIcon(kDirectionArrow, -1);
    SetVisible(kDistanceToArrow, true), SetIcon(kDistanceToArrow, -1);
  } else if (!f.inAR && (f.navigating || f.simulating)) {
    SetVisible(kAutoZoomOff, true), SetIcon(kAutoZoomOff, -1);
  }
}

void CNavLayoutRules::UpdateMenuElement(const TFrameFacts& f) {
  // No menu on a secondary service without two views, nor on the main one while the second view is
  // augmented.
  if ((!f.mainService && !f.twoViews) || (f.mainService && f.twoViews && f.secondViewAR)) {
    SetVisible(kMenu, false);
  } else {
    SetVisible(kMenu, f.menuAvailable);
    SetIcon(kMenu, kMenuIcon);
  }
}

void CNavLayoutRules::UpdateStatusElements(const TFrameFacts& f) {
  // Beside a view in augmented mode only that view shows the status.
  if (!f.inAR && f.anyInAR) return;
  SetVisible(kStatusTextBgr, true);
  SetVisible(kStatusText, true);
}

void CNavLayoutRules::UpdateGuidanceElements(const TFrameFacts& f) {
  if (f.styleMode == 2) {
    if (!f.anyInAR)
      UpdateNavigationElements(f);
    else
      UpdateNavigationElementsIfShown(f);
  } else if (f.styleMode == 3) {
    if (!f.anyInAR) {
      UpdateStepByStepElements(f);
    } else if (f.inAR) {
      // The augmented view shows guidance only: the manager switches back.
      m_guidanceLayoutWanted = true;
      UpdateNavigationElementsIfShown(f);
    }
  }
}

void CNavLayoutRules::UpdateNavigationElementsIfShown(const TFrameFacts& f) {
  // With two views and the second one augmented, the main view leaves the guidance to the other.
  if (!(f.twoViews && f.secondViewAR && f.mainService)) UpdateNavigationElements(f);
}

void CNavLayoutRules::UpdateNavigationElements(const TFrameFacts& f) {
  // Switched on by number, so renumbering the element ids must keep this range together.
  for (int32 id = 27; id <= 32; ++id) SetVisible(id, true);
  SetVisible(kNextStreetBgr, true);
  if (!f.traffic) {
    SetVisible(f.signpost ? kSignPostBgr : kNextStreetName, true);
  } else {
    SetVisible(f.signpost ? kSignPostBgrWhenTraffic : kNextStreetWhenTraffic, true);
    SetVisible(kTrafficIncident, true);
    SetVisible(kDistanceToTrafficIncident, true);
    SetVisible(kUnitsToTrafficIncident, true);
    if (f.betterRouteGain) SetVisible(kTrafficDelay, true);
  }
  SetVisible(kNextTurn, true);
  SetVisible(kDistanceToNextTurn, true);
  SetVisible(kLaneBgr, f.lanes);
  SetVisible(kLanes, f.lanes);
  UpdateStreetOrDemoPanel(f);
}

void CNavLayoutRules::UpdateStepByStepElements(const TFrameFacts& f) {
  const bool show = !f.draggingToNeighbour;
  if (!f.stepIsInstruction) {
    SetVisible(kTrafficSign, show), SetVisible(kDistanceToTrafficSign, show), SetVisible(kTrafficInstruction, show);
  } else {
    // While dragging to a neighbouring step, show is false and the step's own elements are hidden;
    // the range below stays on.
    SetVisible(kRouteInstruction, show), SetVisible(kNextTurn, show), SetVisible(kDistanceToNextTurn, show);
  }
  for (int32 id = 27; id <= 32; ++id) SetVisible(id, true);
  UpdateStreetOrDemoPanel(f);
}

void CNavLayoutRules::UpdateStreetOrDemoPanel(const TFrameFacts& f) {
  const bool hide = f.lanes && (f.orientation == 1 || f.orientation == 3) && !f.secondViewAR;
  // A turn lasts 5 seconds: a street shown from 10000 stays at 14999 and gives way to the panel at
  // 15000.
  const bool elapsed = f.nowMs - m_demoToggleTime > 4999;
  if (!f.simulating && !f.simulationPaused) {
    m_demoToggleTime = 0;
    SetVisible(kCurrentStreet, !hide);
  } else if (m_streetWasShown) {
    if (hide) {
      m_demoToggleTime = 0;
    } else if (elapsed) {
      m_demoToggleTime = f.nowMs;
      SetVisible(kDemoPanel, true);
    } else {
      SetVisible(kCurrentStreet, true);
    }
  } else if (!m_demoPanelWasShown) {
    // Neither was shown before, so the cycle begins with the street and its time starts now.
    SetVisible(kCurrentStreet, !hide);
    m_demoToggleTime = hide ? 0 : f.nowMs;
  } else if (hide) {
    m_demoToggleTime = 0;
  } else if (elapsed) {
    m_demoToggleTime = f.nowMs;
    SetVisible(kCurrentStreet, true);
  } else {
    SetVisible(kDemoPanel, true);
  }
  // A hidden panel loses its alpha, so its next turn starts the fade from 0.
  if (!IsElementVisible(kDemoPanel)) m_demoPanelAlpha = 0;
}

void CNavLayoutRules::Animate() {
  m_streetWasShown = IsElementVisible(kCurrentStreet);
  m_demoPanelWasShown = IsElementVisible(kDemoPanel);
}

bool CNavLayoutRules::UpdateDemoPanelAlpha(int64 nowMs) {
  if (!IsElementVisible(kDemoPanel)) {
    m_demoPanelAlpha = 0;
    return false;
  }
  const int64 elapsed = nowMs - m_demoToggleTime;
  m_demoPanelAlpha = NavLayoutMetrics::DemoPanelAlpha(elapsed, m_demoPanelAlpha);
  // True while the fade is still running, which DrawDemoPanel uses to ask for another frame. nowMs
  // must come from the same clock as the frame's nowMs.
  return elapsed <= NavLayoutMetrics::kDemoFadeEndMs;
}

void CNavLayoutRules::SetBarsShown(IFullScreenHost& host, bool shown) {
  if (!host.FullScreenAllowed()) return;
  // Set before the host is called, since the host may change it during the call; the test below
  // therefore reads the member and not the argument.
  m_barsShown = shown;
  host.OnSetFullScreenMode(!shown);
  if (m_barsShown) host.ClearBarFlag();
}

void CNavLayoutRules::EnterFullScreen(IFullScreenHost& host) {
  if (!host.FullScreenAllowed()) return;
  m_barsShown = false;
  host.OnSetFullScreenMode(true);
  // (The host may have shown the bars again while it answered.)
  if (m_barsShown) host.ClearBarFlag();
}

}  // namespace NavLayout
