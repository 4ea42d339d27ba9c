// The processing of a tap on the map: waiting for a moving map to settle,
// bringing a tapped point back into view, asking what lies under it (overlay
// items, routes, points of interest, landmarks) in that order, and the
// actions of the instruction layer's own elements. Also the controller timer
// and the two progress listeners that move the map after a tap or a drag.
#include <algorithm>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7MapController.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

using namespace cui;

// There is a single timer, so a start replaces the purpose and due time of one already running. A
// negative delay counts as 0 and falls due at the next tick.
void CNavInstructionsRenderer::StartControllerTimer(int32 purpose, int32 ms) {
  m_timerPurpose = purpose;
  m_timerRunning = true;
  m_timerDue = NowMs() + (ms > 0 ? ms : 0);
}

// The purpose is reset as well as the running flag, since OnMapTap reads it even when no timer is
// running. A leftover 4 would send a new tap down the settling branch.
void CNavInstructionsRenderer::StopControllerTimer() {
  m_timerRunning = false;
  m_timerPurpose = -1;
}

void CNavInstructionsRenderer::TickControllerTimer(int64 nowMs) {
  // The due time itself counts: a timer started at 1000 with 100 ms does nothing at 1099 and fires
  // at 1100.
  if (!m_timerRunning || nowMs < m_timerDue) return;
  // One shot: the purpose stays for the tap processing to read.
  m_timerRunning = false;
  // This call may start the timer again to wait for a moving map. The running flag therefore has
  // to be cleared before it; clearing it afterwards would cancel the new wait.
  OnMapTap();
}

// Nothing happens unless the touch handler has a return pending. A timer with purpose 1 is given
// up in favour of the return, and "immediately" merely sets the delay to 0, so the work still
// waits for the next tick.
void CNavInstructionsRenderer::StartFollowGpsTimer(bool immediately) {
  tq7Api::IMapService* ms = Main();
  CTQ7CommonUiTouchHandler* handler = ms ? GetTouchHandler(ms) : nullptr;
  if (!handler || !handler->returnPending) return;
  if (m_timerPurpose == 1) StopControllerTimer();
  if (!AreMapActionsShown(ms)) handler->forwardingMask = 4;
  StartControllerTimer(2, immediately ? 0 : handler->returnDelay);
}

void CNavInstructionsRenderer::RestartFollowGpsTimer() {
  if (!m_services.scene) return;
  tq7Api::IMapService* ms = Main();
  if (CTQ7CommonUiTouchHandler* handler = ms ? GetTouchHandler(ms) : nullptr) handler->RestartFollowTimer();
}

void CNavInstructionsRenderer::CFollowGPSListener::NotifyComplete(int32, const tq7Api::IString*) {
  if (!busy) return;
  // The flag is cleared before the early returns below, because OnMapTap keeps putting a tap off
  // while it is set. The test above makes a repeated completion harmless to the view.
  busy = false;
  if (!HasInstance()) return;
  CNavInstructionsRenderer* c = GetInstance();
  tq7Api::IMapService* ms = c->Main();
  if (!ms) return;
  tq7Api::ITQ7CommonUiNavigation* navigation = c->GetNavigation();
  IMapOperations* tap = c->m_services.mapOperations;
  // In the route information style with guidance running in its own view, the cursor mode is kept
  // on and the view is not reset. All other cases leave cursor mode and reset the view.
  if (c->GetStyleKind(ms) == eDSKRouteInfo && navigation && navigation->IsNavigating(true) &&
      navigation->IsGuidanceView()) {
    if (tap) tap->SetCursorMode(ms, true);
    return;
  }
  if (tap) tap->SetCursorMode(ms, false);
  ms->ResetView(0, 0, -1);
  if (!c->GetCurrentStyle(ms)) return;
  if (navigation && (navigation->IsSimulating(true) || navigation->IsNavigating(true))) c->m_followAfterAR = true;
  c->UpdateLayout(ms, true);
}

// Second half of bringing a tapped point back into view: OnMapTap stores x and y here and starts
// the animation. The timer purpose is still 4 when this runs, so the call below enters the
// settling branch again and computes the point anew.
void CNavInstructionsRenderer::RepositionTouchedPositionListener::NotifyComplete(int32, const tq7Api::IString*) {
  if (!HasInstance()) return;
  CNavInstructionsRenderer* c = GetInstance();
  tq7Api::IMapService* ms = c->Main();
  if (!ms) return;
  if (IMapOperations* tap = c->m_services.mapOperations) tap->RemoveProgressListener(ms);
  ms->SetCursorScreenPosition(vec2i(x, y), 0);
  c->OnMapTap();
}

// One tap may pass through here several times: first put off while the map moves, then again from
// the timer, and once more after a reposition. The tap's latitude and longitude carry it across
// these passes, as its screen position is out of date once the map has moved.
void CNavInstructionsRenderer::OnMapTap() {
  tq7Api::IMapService* ms = Main();
  if (!ms) return;
  CTQ7CommonUiTouchHandler* handler = GetTouchHandler(ms);
  if (!handler) {
    StopControllerTimer();
    return;
  }
  CTQ7NavLayoutMgr* layout = GetNavLayout();
  const bool layoutTakesTaps = layout && layout->IsActive();
  IMapOperations* tap = m_services.mapOperations;
  const CTQ7CommonUiTouchHandler::TTap& t = handler->tap;
  if (!t.pending) return;
  int32 x = t.x, y = t.y;
  handler->ToOriginal(x, y);
  // Copied because StopControllerTimer sets the member to -1 further down, while the value is
  // still needed to tell a long press (1) at the selection.
  const int32 purpose = m_timerPurpose;
  bool select = true;
  if (purpose == 4) {
    // The map was moving at the tap and has had 100 ms to settle.
    if (tap && tap->IsMoving(ms)) tap->StopMoving(ms);
    if (tap) {
      tap->SetCursorMode(ms, true);
      // The pixel that was touched may now show another place, so x and y are recomputed from the
      // geographic position of the tap.
      tap->MapToScreen(ms, t.latitude, t.longitude, x, y);
    }
    const int32 w = m_mapServices ? m_mapServices->GetViewportWidth(ms) : 0;
    const int32 h = m_mapServices ? m_mapServices->GetViewportHeight(ms) : 0;
    // A true result sends the map to the adjusted x and y, and the selection waits for the
    // reposition listener. The timer is deliberately not stopped on this path, as its purpose of 4
    // is what lets the next pass go on with tapToProcess already false.
    if (ClampTapPoint(x, y, w, h)) {
      m_repositionListener.x = x;
      m_repositionListener.y = y;
      handler->tapToProcess = false;
      if (tap) tap->AnimateTo(ms, t.latitude, t.longitude, x, y, &m_repositionListener);
      return;
    }
    ms->SetCursorScreenPosition(vec2i(x, y), 0);
    StopControllerTimer();
  } else if (!handler->tapToProcess) {
    // The tap has been dealt with, so nothing is selected again, but hidden map actions can still
    // be brought up at the end.
    select = false;
  }
  if (select) {
    // A busy follow listener counts like a moving map: its completion may reset the view, which
    // would shift what lies under the tap.
    if ((tap && (tap->GetMode(ms) != 0 || tap->IsMoving(ms))) || m_followGpsListener.busy) {
      // Wait for the map: it goes to the tap first.
      int32 sx = x, sy = y;
      if (tap) tap->MapToScreen(ms, t.latitude, t.longitude, sx, sy);
      handler->ResetGesture();
      if (tap) {
        tap->SetCursorMode(ms, true);
        // No listener is passed, so the end of this animation is not reported. The 100 ms timer
        // below continues the tap instead.
        tap->AnimateTo(ms, t.latitude, t.longitude, sx, sy, nullptr);
      }
      handler->tapToProcess = false;
      StartControllerTimer(4, 100);
      return;
    }
    SelectUnderTap(ms, handler, x, y, purpose == 1, layoutTakesTaps);
  }
  if (!m_mapActionsDisabled)
    if (CMapActions* actions = GetMapActions(ms))
      if (actions->GetState() == CMapActions::kHidden) actions->OnTouch(2);
}

// A long press skips overlay items, routes and points of interest and goes straight to the
// landmarks. For a short tap the first group that handles it ends the search.
void CNavInstructionsRenderer::SelectUnderTap(tq7Api::IMapService* ms, CTQ7CommonUiTouchHandler* handler, int32 x,
                                              int32 y, bool longPress, bool layoutTakesTaps) {
  IMapOperations* tap = m_services.mapOperations;
  handler->tapToProcess = false;
  if (longPress) {
    if (tap) tap->SetCursorMode(ms, true);
    ms->SetCursorScreenPosition(vec2i(x, y), 0);
  }
  m_bubbleItems.clear();
  ms->ClearHighlights();
  // Without the map operations nothing can be asked about the point. The empty list still lets the
  // landmark handling deal with the bare position.
  if (!tap) {
    std::vector<TTapItem> none;
    HandleTapOnLandmark(none, x, y, longPress);
    return;
  }

  std::vector<TTapItem> overlays;
  tap->GetOverlayItems(ms, x, y, overlays);
  if (!overlays.empty() && !longPress) {
    TElementRect box = overlays.front().rect;
    for (const TTapItem& i : overlays) {
      // The right and bottom edges are taken before box.x and box.y move, as they depend on the
      // old origin. A box at x 10, width 20, joined with an item at x 5, width 10, has its right
      // edge at 30 and becomes x 5, width 25.
      const int32 right = std::max(box.x + box.width, i.rect.x + i.rect.width);
      const int32 bottom = std::max(box.y + box.height, i.rect.y + i.rect.height);
      box.x = std::min(box.x, i.rect.x);
      box.y = std::min(box.y, i.rect.y);
      box.width = right - box.x;
      box.height = bottom - box.y;
    }
    // The bubble is anchored at the centre of the joined box: x 5 and width 25 give 17 in integer
    // division.
    m_bubbleRect.x = box.x + box.width / 2;
    m_bubbleRect.y = box.y + box.height / 2;
    for (const TTapItem& i : overlays) m_bubbleItems.push_back(i.landmark);
    m_bubbleAtPoint = true;
    m_bubbleActions = false;
    m_bubbleShown = true;
    m_bubbleShownByTap = true;
    m_multipleItems = true;
    return;
  }

  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  bool handled = false;
  std::vector<TTappedRoute> held;
  if (!longPress && navigation &&
      (navigation->IsRouteInfoView() || navigation->IsSimulating(true) || navigation->IsNavigating(true))) {
    std::vector<TTappedRoute> routes;
    tap->GetRoutes(ms, x, y, routes);
    if (!routes.empty()) {
      // In the route information view the landmarks under the tap come first.
      if (navigation->IsRouteInfoView() && !layoutTakesTaps)
        held = routes;
      else
        handled = SelectTappedRoute(routes);
    }
  }
  // A layout that takes taps ends the search here, so points of interest and landmarks are not
  // asked for while it is active. This is also why routes are held back above only when it is
  // inactive.
  if (handled || layoutTakesTaps) return;

  if (!longPress) {
    std::vector<TTappedPoi> pois;
    tap->GetPois(ms, x, y, pois);
    if (!pois.empty()) {
      ShowPoiDetails(pois.front());
      return;
    }
  }

  std::vector<TTapItem> landmarks;
  tap->GetLandmarks(ms, x, y, landmarks);
  // The held routes get their turn when no landmark was found or the first one has icon 6008. The
  // search ends with them even if SelectTappedRoute returns false.
  if (!held.empty() && (landmarks.empty() || landmarks.front().landmark.iconId == 6008)) {
    SelectTappedRoute(held);
    return;
  }
  if (!landmarks.empty()) tap->Highlight(ms, landmarks.front().landmark);
  HandleTapOnLandmark(landmarks, x, y, longPress);
}

// False tells the caller that the tap is still open and the search may go on. The route is matched
// by its id and not by its position in the tapped list.
bool CNavInstructionsRenderer::SelectTappedRoute(const std::vector<TTappedRoute>& routes) {
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  TQ7_ASSERT_TEXT(navigation != nullptr, "navigation");
  if (!navigation) return false;
  // (While the alternatives are offered the tapped one is chosen.)
  const bool infoView = navigation->IsRouteInfoView() || m_routeChoiceMode;
  if (!infoView && !navigation->IsSimulating(true) && !navigation->IsNavigating(true)) return false;
  if (routes.empty()) return false;
  const TTappedRoute& tapped = routes.front();
  const int32 count = navigation->GetRouteCount();
  const int32 current = navigation->GetCurrentRouteIndex();
  if (count <= 0 || current < 0 || current >= count) return false;
  int32 found = -1;
  for (int32 i = 0; i < count && found < 0; ++i)
    if (navigation->GetRouteId(i) == tapped.id) found = i;
  // The id is no longer, or not yet, among the navigation's routes, so there is no index to
  // select.
  if (found < 0) return false;
  // Here the tap changes the selected route. During guidance or simulation it only opens a bubble
  // for the route and leaves the selection alone.
  if (infoView) {
    navigation->SelectRoute(found);
    return true;
  }
  if (tapped.id == TTappedRoute::kNone) return false;
  tq7Api::IMapService* ms = Main();
  if (!ms) return true;
  vec2i cursor;
  // The cursor position serves as the anchor when the route has no label position or cannot be
  // projected. Label coordinates are whole numbers of 1/100000 degree: 4812345 is 48.12345.
  ms->GetCursorScreenPosition(cursor);
  int32 x = cursor.x, y = cursor.y;
  if (tapped.labelLatitude != TTappedRoute::kNone && tapped.labelLongitude != TTappedRoute::kNone &&
      m_services.mapOperations)
    m_services.mapOperations->MapToScreen(ms, tapped.labelLatitude / 100000.0, tapped.labelLongitude / 100000.0, x, y);
  m_bubbleRect.x = x;
  m_bubbleRect.y = y;
  m_bubbleItems.clear();
  m_bubbleRouteId = tapped.id;
  m_bubbleShown = true;
  return true;
}

void CNavInstructionsRenderer::RefreshRouteDisplay() {
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  if (!navigation || navigation->GetRouteCount() <= 0) return;
  CTQ7NavLayoutMgr* layout = GetNavLayout();
  navigation->ColourRoutes(layout && layout->IsARPageShown() ? 2 : 1);
}

tq7PWString CNavInstructionsRenderer::GetDefaultWebPage() {
  CTQ7CommonUiSettings* settings = GetSettings();
  if (!settings) return tq7PWString();
  const tq7ApiImpl::TStringImpl key("DefaultWebPage"), none("");
  tq7ApiImpl::TStringImpl page;
  settings->GetRawString(key, none, page);
  return tq7PWString(page.GetBuffer());
}

// The highlight is set before the page is requested, so it remains even when no page is delivered
// and nothing opens.
void CNavInstructionsRenderer::ShowPoiDetails(const TTappedPoi& poi) {
  IMapOperations* tap = m_services.mapOperations;
  tq7Api::IMapService* ms = Main();
  if (!tap || !ms) return;
  tap->Highlight(ms, poi.landmark);
  const bool inFavourites = FindPlace(kStoreFavourites, poi.landmark.name) >= 0;
  const uint32 sections =
      GetDetailPageSections(poi.landmark, m_services.scene ? m_services.scene->GetCurrentRouteType() : 0);
  int32 margins[4] = {0, 0, 0, 0};
  CNavInstructionsOrganizer::GetMargins(margins);
  const int32 width = m_mapServices ? m_mapServices->GetViewportWidth(ms) : 0;
  // The page gets the height left after the second margin: 800 pixels with a margin of 60 leave
  // 740.
  const int32 height = (m_mapServices ? m_mapServices->GetViewportHeight(ms) : 0) - margins[1];
  TTappedPoi withPage = poi;
  // The page starts out empty in a copy, so text that came with the tapped item cannot be taken
  // for the new page.
  withPage.page = tq7PWString();
  if (!tap->GetDetailsPage(poi, inFavourites, sections, width, height, withPage.page)) return;
  HandleTappedPoi(withPage);
}

// True means that the tap is used up, even where nothing was done, such as a long press on the
// compass. False is left for a missing map service and for kinds without a case here.
bool CNavInstructionsRenderer::OnLayoutElementTap(int32 kind, int32 x, int32 y, bool longPress,
                                                  tq7Api::IMapService* ms) {
  if (!ms) return false;
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  TQ7_ASSERT_TEXT(navigation != nullptr, "navigation");
  TQ7_ASSERT_TEXT(GetCurrentStyle(ms) != nullptr, "currentStyle");
  CTQ7NavLayoutMgr* layout = GetNavLayout();
  INavInstructionsScene* scene = m_services.scene;
  switch (kind) {
    case EMICompass:
      if (longPress || !tq7Api::IsCompassShown(*ms)) return true;
      // The view controller is asked for the main map only. Another map, or a main map without a
      // controller, is turned north instead.
      if (tq7CommonUi::TQ7MapController* views = ms == Main() ? tq7CommonUi::TQ7MapController::Get() : nullptr)
        views->ToggleViewMode();
      else if (m_services.mapOperations)
        m_services.mapOperations->NorthUp(ms);
      return true;
    case EMIRouteInstructionBgr:
      if (layout && layout->IsInstructionPageActive()) HideBubble(false);
      return true;
    case EMINextStreetName:
    case EMINextStreetNameWhenTraffic:
    case EMIRouteInstructions:
      // A long press is ignored on the route instructions alone; on the two street name elements
      // it opens the screen like a short tap.
      if (scene && !(kind == EMIRouteInstructions && longPress)) scene->LaunchScreen(11, x, y);
      return true;
    case EMINextTurnMute:
      if (!layout || layout->AcceptsTap(kind)) {
        // This element only takes muting away and does not switch it on. The mute set on the user
        // interface is lifted first; if the sound is muted otherwise as well, that takes another
        // tap.
        if (m_muteOnUi)
          SetMuteOnUi(false);  // tells the host
        else if (IsMuted())
          SetMute(false);
        if (mvc::IMenuRefresh* menu = mvc::IMenuRefresh::Live()) menu->refresh();
      }
      return true;
    case EMIArrivalTimeBgr:
      if (layout) layout->ToggleArrivalTime();
      return true;
    case EMIDistanceBgrMax:
      if (m_guidance && layout) layout->ToggleDistance();
      return true;
    case EMITrafficIncident:
      if (scene) scene->LaunchScreen(12, x, y);
      return true;
    case EMITrafficDelay:
      if (navigation) navigation->TrafficDelayAction();
      return true;
    case EMIMenu:
      if (!longPress && scene && scene->IsApplicationControllerActive()) {
        // The menu element opens the tool bar and closes the one it opened.
        if (m_toolbarFlag) {
          scene->SetToolbarOpen(false);
          m_toolbarFlag = false;
        } else {
          // The menu is refreshed before the tool bar opens, so it does not come up with old
          // entries.
          if (mvc::IMenuRefresh* menu = mvc::IMenuRefresh::Live()) menu->refresh();
          scene->SetToolbarOpen(true);
          m_toolbarFlag = true;
        }
      }
      return true;
    case EMIReserved43:
      if (scene) scene->LaunchScreen(2, x, y);
      return true;
    case EMILeftArrow:
    case EMIRightArrow:
      // The arrows turn instruction pages in the step-by-step style and switch between routes in
      // every other style.
      if (GetStyleKind(ms) == eDSKStepByStep) {
        if (layout) layout->ShowInstructionPage(kind == EMILeftArrow ? -1 : 1);
      } else if (kind == EMILeftArrow) {
        SelectPreviousRoute();
      } else {
        SelectNextRoute();
      }
      return true;
    default:
      TQ7_ASSERT_TEXT(false, "false");
      return false;
  }
}
