// The instruction layer of one map frame: the elements of the current
// display style handed to the navigation layout in kind order inside one
// text batch, the switch between display-style kinds and the choice of the
// host-style layout.
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Graphics/EngineRendererGL.h"
#include "Engine/Graphics/NavInstructions/Scene/NavInstructionsBubbleHost.h"
#include "Engine/JSR293/MapService.h"
#include "Platform/Startup/StaticData.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/ShortcutsRefresh.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {

// Draws one frame of guidance elements for the map service the scene has just drawn. Render asks
// the current style for each element's rectangle, passes it to the navigation layout and keeps the
// bubble for itself. m_layoutWidth and m_layoutHeight are shared by Render, GetElementRect and the
// bubble, so they are written before a rectangle is requested. SetDisplayStyleKind swaps the
// styles and ends in UpdateLayout, which picks the layout number and flag. Requests such as
// m_layoutRefreshAtNextFrame are flags that a later Render acts on.
constexpr uint32 kTexturing = 0x20, kStateX40 = 0x40, kBlending = 0x100;

// Only a record with all four edges at zero counts as empty; one with no width at a non-zero
// position does not.
bool IsEmpty(const TItemLayout& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

}  // namespace

// Keeps the drawn map service as current only if it has a style and a scene manager exists. Unlike
// Render, it leaves the pointer set when it succeeds.
void CNavInstructionsRenderer::SceneDrawFinished() {
  if (m_renderingSuspended || !m_services.scene) return;
  m_currentMapService = m_services.scene->GetDrawnMapService();
  if (!m_currentMapService) return;
  if (!GetCurrentStyle(m_currentMapService)) {
    TQ7_LOG(TQ7_LOG_VERBOSE, "SceneDrawFinished Current style is NULL");
    m_currentMapService = nullptr;
  } else if (!m_scene) {
    TQ7_LOG(TQ7_LOG_VERBOSE, "SceneDrawFinished SCENE MANAGER IS NULL");
    m_currentMapService = nullptr;
  }
}

// The main map service is skipped, so AR mode on the main one alone gives false.
bool CNavInstructionsRenderer::IsSecondMapServiceInAR() {
  if (!m_mapServices) return false;
  for (int32 i = 0; i < m_mapServices->GetMapServiceCount(); ++i) {
    tq7Api::IMapService* ms = m_mapServices->GetMapServiceAt(i);
    if (ms && ms != Main() && m_mapServices->IsARModeOn(ms)) return true;
  }
  return false;
}

// The early returns after the service is stored set m_currentMapService back to null, so a frame
// that stops early leaves no stale service behind.
void CNavInstructionsRenderer::Render() {
  if (m_renderingSuspended || !m_services.scene) return;
  tq7Api::IMapService* ms = m_services.scene->GetDrawnMapService();
  m_currentMapService = ms;
  if (!ms) return;
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  TQ7_ASSERT_TEXT(navigation != nullptr, "navigation");
  CNavInstructionsDisplayStyle* style = GetCurrentStyle(ms);
  if (!style) {
    TQ7_LOG(TQ7_LOG_ERROR, "[split_view] Current style is NULL");
    m_currentMapService = nullptr;
    return;
  }
  // A scene side that came with the engine is taken at its first frame.
  if (!m_scene && m_services.scene->EndsWithEngine()) Initialize();
  if (!m_scene) {
    TQ7_LOG(TQ7_LOG_ERROR, "[split_view] SCENE MANAGER IS NULL");
    m_currentMapService = nullptr;
    return;
  }
  CTQ7NavLayoutMgr* layout = GetNavLayout();
  tq7Api::IMapService* main = Main();
  if (main && main->GetViewMode() == 1 && GetStyleKind(ms) == eDSKStepByStep && layout)
    layout->RefreshStepByStepPage();

  // The size is taken from the drawn service, not the main one, so each service in a split view is
  // laid out to its own viewport. Both members are set before the style's screen size is reset,
  // the same order as in GetElementRect.
  const int32 w = m_mapServices->GetViewportWidth(ms), h = m_mapServices->GetViewportHeight(ms);
  m_layoutWidth = w, m_layoutHeight = h;
  style->ResetScreenSize();

  // The request waits for a frame of the main service; frames of other services leave it pending.
  // It is cleared before the calls, so a new request raised during them would survive to the next
  // frame.
  if (m_layoutRefreshAtNextFrame && ms == main) {
    m_layoutRefreshAtNextFrame = false;
    main->ResetView(0, 0, -1);
    UpdateLayout(nullptr, false);
  }
  m_scene->EnableRenderStates(kTexturing | kBlending);
  m_scene->BeginTextBatch();
  m_mapServices->SetRedrawMark(ms, false);
  if (m_reinitialiseAtNextFrame) {
    Initialize();
    // Initialize can change which style is current, so the pointer taken at the top is not reused.
    // It may be null now, which is why the uses below test it again.
    style = GetCurrentStyle(ms);
  }
  const int32 kind = GetStyleKind(ms);
  // Following resumes only outside the navigation and step-by-step kinds. SetDisplayStyleKind
  // clears m_followAfterAR, so choosing a style cancels a pending return to following.
  if (m_navigationInfo && kind != eDSKNavigation && kind != eDSKStepByStep && m_followAfterAR && navigation &&
      navigation->HasGpsFix())
    navigation->ReenterFollowing();

  m_routeInstructions.Update();
  if (layout) layout->Update();
  const bool secondInAR = IsSecondMapServiceInAR();
  for (int32 item = 0; style && item < cui::kMapItemCount; ++item) {
    // This element is left out unless a service other than the main one is in AR mode.
    if (item == cui::EMIAutoZoomOff && !secondInAR) continue;
    // GetElementRect overwrites these members with whatever size its caller passes, so they are
    // set again for each element before the style computes a rectangle.
    m_layoutWidth = w, m_layoutHeight = h;
    TItemLayout record;
    style->GetItemRect(cui::TMapItem(item), static_cast<CMapService*>(static_cast<void*>(ms)), record);
    // The compass goes on to the layout even with an empty record; other elements without a
    // rectangle are skipped.
    if (IsEmpty(record) && item != cui::EMICompass) continue;
    // The bubble never reaches the layout; it is drawn by this class and only for the main
    // service.
    if (item == cui::EMIBubble) {
      DrawElement(item, record);
      continue;
    }
    // The layout takes a width and height rather than the record's right and bottom edges: left 10
    // and right 110 are passed as 10 and 100.
    if (layout)
      layout->DrawElement(item, w, h, record.left, record.top, record.right - record.left, record.bottom - record.top,
                          record.yArrowPoint, record.fontSize);
  }
  if (layout) layout->Animate();
  if (style) PlaceCompass(ms, w, h);
  CheckSpeedAlarm();
  if (style) style->ResetScreenSize();
  m_scene->EndTextBatch();
  // Clears one bit more than was enabled at the start, 0x160 against 0x120, so the 0x40 state is
  // off after the frame as well.
  m_scene->DisableRenderStates(kTexturing | kStateX40 | kBlending);
  if (mvc::ShortcutsRefresh refresh = mvc::LiveShortcutsRefresh()) refresh();
  // The layout renderer draws after the text batch is closed and the render states are disabled,
  // so it cannot count on either.
  if (IUILayoutRenderer* renderer = GetLayoutRenderer()) {
    renderer->SetDrawingContext(layout);
    renderer->Draw();
  }
  // The current service is valid only while the frame is drawn; DrawElement refuses to draw the
  // bubble without it.
  m_currentMapService = nullptr;
}

void CNavInstructionsRenderer::PlaceCompass(tq7Api::IMapService* ms, int32 w, int32 h) {
  // The map service draws its compass in the layout's compass square, the
  // square a tap on the compass hits (the hit test's rectangle).
  tq7Api::IMapServicePreferences* prefs = ms ? ms->GetPreferences() : nullptr;
  TElementRect square;
  if (!prefs || !GetElementRect(cui::EMICompass, w, h, square, ms, false) || square.width <= 0 || square.height <= 0)
    return;
  tq7Api::TScreenRect wanted;
  wanted.x = square.x, wanted.y = square.y, wanted.width = square.width, wanted.height = square.height;
  // The area is written only when it differs, so an unchanged compass costs no preference write on
  // each frame.
  if (prefs->GetScreenElementArea(tq7Api::kScreenElementCompass) == wanted) return;
  prefs->SetScreenElementArea(tq7Api::kScreenElementCompass, wanted);
}

void CNavInstructionsRenderer::DrawElement(int32 kind, const TItemLayout& record) {
  if (kind != cui::EMIBubble || !m_currentMapService || m_currentMapService != Main()) return;
  // The bubble's texts: the style's font size for the bubble (20 when it
  // gives none), at most a fifth of the screen's dots per inch.
  const int32 font = record.fontSize > 0 ? record.fontSize : 20;
  // At 96 dpi the limit is int(19.2) = 19, so the default font of 20 is cut to 19; at 160 dpi the
  // limit is 32 and 20 stays.
  const int32 limit = int32(0.2 * GetScreenDpi());
  m_bubbleMaxHeight = font < limit ? font : limit;
  DrawInformationBubble();
}

// Replaces the bubble and its host; null removes the bubble. An own host is destroyed here unless
// it is the very host passed in.
void CNavInstructionsRenderer::SetBubbleHost(IBubbleHost* host) {
  // The map service forgets a bubble that waited for its move, and what it
  // posted to the bubble and has not run yet.
  if (m_bubble)
    if (CMapService* view = dynamic_cast<CMapService*>(Main())) view->ForgetProgressListener(m_bubble.get());
  // The bubble was built on the host, so it must be destroyed before the own host is released
  // below.
  m_bubble.reset();
  if (host != m_ownBubbleHost.get()) {
    m_ownBubbleHost.reset();
    m_ownBubbleRenderer = nullptr;
  }
  // With no key remembered, the next draw fills the new bubble even if its content and place are
  // unchanged.
  m_bubbleShownKey.clear();
  if (!host) return;
  m_bubble.reset(new CBubble(*host));
  m_bubble->CustomInitialization();
}

// The coordinates or place bubble (first item) or the tapped route's point
// bubble at the bubble's anchor, refilled when what it shows or where
// changes.
void CNavInstructionsRenderer::MakeBubbleOnEngineRenderer() {
  // A bubble without an own host was set from outside through SetBubbleHost and is left alone.
  if (m_bubble && !m_ownBubbleHost) return;
  IEngineRenderer* engine = CStaticData::GetRenderer();
  // The own bubble is bound to one engine renderer and is rebuilt only when that pointer changes.
  if (m_ownBubbleHost && engine == m_ownBubbleRenderer) return;
  auto* gl = dynamic_cast<CEngineRendererGL*>(engine);
  if (!gl) {
    if (m_ownBubbleHost) SetBubbleHost(nullptr);
    return;
  }
  std::unique_ptr<IBubbleHost> host(new CNavInstructionsBubbleHost(gl->GL(), *this));
  // The bubble of the renderer before goes before its host.
  SetBubbleHost(nullptr);
  // The new host must be stored before the call below: SetBubbleHost compares its argument with
  // m_ownBubbleHost and would otherwise treat it as foreign.
  m_ownBubbleHost = std::move(host);
  m_ownBubbleRenderer = engine;
  SetBubbleHost(m_ownBubbleHost.get());
}

// Runs for each frame that draws the bubble, but fills it only when the key built from position
// and content changes. Stored places take precedence over a tapped route.
void CNavInstructionsRenderer::DrawInformationBubble() {
  MakeBubbleOnEngineRenderer();
  if (!m_bubble) return;
  const bool place = !m_bubbleItems.empty();
  if (!m_bubbleShown || (!place && m_bubbleRouteId == TTappedRoute::kNone)) {
    // Hide is called only while the bubble is showing, and the cleared key forces a refill when it
    // is next wanted.
    if (m_bubble->IsShown(false)) m_bubble->Hide(true);
    m_bubbleShownKey.clear();
    return;
  }
  const int32 x = m_bubbleRect.x, y = m_bubbleRect.y;
  char where[64];
  std::snprintf(where, sizeof where, "%d,%d,", x, y);
  std::string key(where);
  // A tapped place with icon 5 named Cafe at 120,80 without actions gives "120,80,tapped 5 Cafe";
  // with actions the word is "tapped+", so a change in the actions alone also refills it. Route 3
  // there gives "120,80,route 3".
  if (place) {
    const TStoredLandmark& first = m_bubbleItems.front();
    key += (m_bubbleAtPoint ? (m_bubbleActions ? "tapped+ " : "tapped ") : "place ") + std::to_string(first.iconId) +
           " " + tq7PAString(first.name).GetString();
  } else {
    key += "route " + std::to_string(m_bubbleRouteId);
  }
  // The second test reopens a bubble that was closed elsewhere while its key stayed the same.
  if (key != m_bubbleShownKey || !m_bubble->IsShown(false)) {
    m_bubbleShownKey = key;
    if (place) {
      std::vector<TBubbleLandmark> list;
      for (const TStoredLandmark& item : m_bubbleItems) {
        TBubbleLandmark l;
        l.text = item.name;
        l.iconId = item.iconId;
        l.hasPlace = true;
        l.latitude = item.latitude;
        l.longitude = item.longitude;
        list.push_back(l);
      }
      // Bubbles at a tapped point receive the whole list; a place bubble receives only its first
      // entry. The list cannot be empty here, because place was derived from m_bubbleItems having
      // entries.
      if (m_bubbleAtPoint)
        m_bubble->ShowForLandmarks(list.data(), uint32(list.size()), x, y, m_bubbleActions);
      else
        m_bubble->ShowForLandmark(list.front(), x, y, false);
    } else {
      m_bubble->ShowForPoint(m_bubbleRouteId, x, y, x, y);
    }
  }
  m_bubble->SetFontSize(m_bubbleMaxHeight);
  m_bubble->Render(recti(0, 0, m_layoutWidth, m_layoutHeight));
}

// Gives an element's rectangle as position and size, adjusting the style's record for the arrows
// and the auto-zoom element. PlaceCompass uses it too. It has a side effect: the shared layout
// size becomes w by h.
bool CNavInstructionsRenderer::GetElementRect(int32 kind, int32 w, int32 h, TElementRect& rect,
                                              tq7Api::IMapService* ms, bool flag, TItemLayout* out) {
  (void)flag;
  CNavInstructionsDisplayStyle* style = GetCurrentStyle(ms);
  if (!style || kind < 0 || kind >= cui::kMapItemCount) return false;
  m_layoutWidth = w, m_layoutHeight = h;
  style->ResetScreenSize();
  TItemLayout record;
  style->GetItemRect(cui::TMapItem(kind), static_cast<CMapService*>(static_cast<void*>(ms)), record);
  // The caller's copy is the style's own record, taken before the adjustments below change rect.
  if (out) *out = record;
  rect.x = record.left;
  rect.y = record.top;
  rect.width = record.right - record.left;
  rect.height = record.bottom - record.top;
  const double dpi = GetScreenDpi();
  if (kind == cui::EMIGpsArrow) {
    // The arrow shrinks to a centred square when its box is taller than that. At 210 dpi the side
    // is 100, so a 140 by 120 box moves by 20 and 10.
    const int32 s = int32(0.48 * dpi);
    if (s > 0 && s < rect.height) {
      rect.x += (rect.width - s) >> 1;
      rect.y += (rect.height - s) >> 1;
      rect.width = rect.height = s;
    }
  } else if (kind == cui::EMIDirectionArrow || kind == cui::EMIDistanceToDirectionArrow ||
             kind == cui::EMIAutoZoomOff) {
    const int32 s = int32(0.6 * dpi);
    const int32 styleKind = style->GetId();
    const int32 screenHeight = h;
    // If the element is no wider than the square, the style's rectangle stands. Otherwise it moves
    // to the left edge, measured from the bottom. With h 800 and 184 dpi, s is 110: the direction
    // arrow starts at 800 - 126 = 674, and the distance box is 27 high from 773.
    if (s > 0 && s < rect.width) {
      rect.width = rect.height = s;
      rect.x = 0;
      rect.y = screenHeight - s;
      if (kind == cui::EMIAutoZoomOff && styleKind != eDSKStatus) rect.y = record.bottom - int32(0.9 * s);
      if (kind == cui::EMIDistanceToDirectionArrow) {
        rect.height = int32(0.25 * s);
        rect.y = screenHeight - int32(0.25 * s);
      }
      if (kind == cui::EMIDirectionArrow) rect.y = screenHeight - int32(1.15 * s);
    }
    // In the status style these elements move up by the height of the status text background,
    // whether or not they were resized above.
    if (styleKind == eDSKStatus) {
      TItemLayout status;
      m_layoutWidth = w, m_layoutHeight = h;
      style->GetItemRect(cui::EMIStatusTextBgr, static_cast<CMapService*>(static_cast<void*>(ms)), status);
      rect.y -= status.bottom - status.top;
    }
  }
  return true;
}

// Null means the change applies to all map services, with the main one deciding the old kind and
// whether there is anything to do.
void CNavInstructionsRenderer::SetDisplayStyleKind(int32 kind, tq7Api::IMapService* ms) {
  const bool all = ms == nullptr;
  if (!ms) ms = Main();
  if (!ms) return;
  m_followAfterAR = false;
  CNavInstructionsDisplayStyle* old = GetCurrentStyle(ms);
  const int32 oldKind = old ? old->GetId() : -1;
  // The follow flag has already been cleared by now, even when the kind is unchanged and nothing
  // else happens.
  if (old && oldKind == kind) return;
  INavInstructionsScene* scene = m_services.scene;
  // Between the map and guidance the menu screen is made anew, the open
  // tool bar closed first.
  if ((oldKind == eDSKMap) != (kind == eDSKMap) && scene && scene->IsApplicationControllerActive()) {
    scene->SetToolbarOpen(false);
    m_toolbarFlag = false;
    scene->CreateMenuController(kind == eDSKMap ? 8 : 9);
  }
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  // Leaving the route overview restores the view angle only if neither navigation nor simulation
  // is running.
  if (oldKind == eDSKRouteInfo && kind != eDSKRouteInfo && navigation && !navigation->IsNavigating(true) &&
      !navigation->IsSimulating(true))
    navigation->RestoreViewAngle(true, false);
  if (kind == eDSKRouteInfo && oldKind != eDSKRouteInfo)
    if (tq7Api::IMapService* main = Main()) main->ResetView(0, 0, 0);
  // The status kind has no guidance state of its own: it keeps the previous one, so opening it
  // during navigation does not end guidance.
  const bool guidance = kind == eDSKNavigation || kind == eDSKStepByStep || kind == eDSKRouteInfo ||
                        (kind == eDSKStatus && m_guidance);
  const bool guidanceChanged = guidance != m_guidance;
  m_guidance = guidance;

  // Drops the style's cached layout before making it current. If the service has no style of this
  // kind, null is stored, and Render then stops for that service.
  auto take = [this, kind](tq7Api::IMapService* target) {
    CNavInstructionsStyleList* set = GetStyleSet(target);
    CNavInstructionsDisplayStyle* style = set ? set->FindById(kind) : nullptr;
    if (style) {
      style->ResetCachedLayout();
      style->ResetScreenSize();
    }
    m_currentStyles[target] = style;
  };
  take(ms);
  if (all && m_mapServices)
    for (int32 i = 0; i < m_mapServices->GetMapServiceCount(); ++i) {
      tq7Api::IMapService* other = m_mapServices->GetMapServiceAt(i);
      if (other && other != ms) take(other);
    }
  UpdateViewports();
  if (kind == eDSKRouteInfo) m_bubbleShown = false;
  UpdateLayout(nullptr, false);
  // The distance setting is read again only for a first style or when guidance switches on or off.
  // Outside guidance the distance is hidden whatever the setting.
  if (!old || guidanceChanged) {
    CTQ7CommonUiSettings* settings = GetSettings();
    m_showDistanceToDestination = m_guidance && settings && settings->IsOn(CTQ7CommonUiSettings::EUCSShowDistanceToDestination);
    if (IUILayoutRenderer* renderer = GetLayoutRenderer())
      renderer->SetShowDistanceToDestination(m_showDistanceToDestination);
  }
  RequestRender(all ? nullptr : ms, 3);
  if (m_hostListener) m_hostListener->OnLayoutChanged();
  if (navigation) navigation->RefreshState();
  // The better-route choice the user made while the bars were going.
  const int32 choice = navigation ? navigation->TakeDeferredRouteChoice() : tq7Api::ITQ7CommonUiNavigation::kDeferNone;
  // Without a navigation object the choice is kDeferNone, so the dereference below is reached only
  // with a valid pointer.
  if (choice == tq7Api::ITQ7CommonUiNavigation::kDeferReturn) {
    navigation->ReturnToCurrentRoute();
  } else if (choice == tq7Api::ITQ7CommonUiNavigation::kDeferBetterRoute) {
    if (CTQ7NavLayoutMgr* layout = GetNavLayout()) layout->RestartWithBetterRoute();
  }
  // The guidance the route overview left to start now.
  if (navigation && navigation->TakePendingStart()) navigation->StartGuidanceOnRoute();
}

// Works out the layout number and flag for a service, the main one if null, and gives them to the
// renderer. A renderer is created on first use when none was supplied.
void CNavInstructionsRenderer::UpdateLayout(tq7Api::IMapService* ms, bool redraw) {
  if (!m_services.layoutRenderer && !m_ownLayoutRenderer) {
    IUILayoutRenderer* made = m_services.scene ? m_services.scene->MakeLayoutRenderer() : nullptr;
    // The member owns the result, whether it came from the scene or is the default built here.
    m_ownLayoutRenderer.reset(made ? made : new CUILayoutRenderer(this));
    // A renderer made now learns what the controller already holds.
    m_ownLayoutRenderer->SetNavigationInfo(m_navigationInfo);
    m_ownLayoutRenderer->SetShowDistanceToDestination(m_showDistanceToDestination);
  }
  if (!m_mapServices) return;
  if (!ms) ms = Main();
  if (!ms) return;
  const int32 kind = GetStyleKind(ms);
  if (kind == -1) return;
  // These values remain when there is no navigation info or the kind has no case below.
  int32 layout = -1, flag = 0;
  if (m_navigationInfo) {
    tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
    const bool a = ms->GetViewMode() == 1 && !m_followGpsListener.busy;
    const bool b = false;  // no free view without a map controller
    switch (kind) {
      case eDSKMap:
        if ((a || b) && navigation && navigation->HasGpsFix()) layout = 0, flag = 2;
        break;
      case eDSKNavigation:
        // In mode 1 with the GPS listener not busy, a is true and the flag is 0; otherwise it is
        // 1, because b is constantly false.
        layout = 0, flag = a ? 0 : !b;
        break;
      case eDSKStepByStep:
        layout = 1;
        break;
      case eDSKRouteInfo:
        layout = 2;
        flag = GetNavLayout() && GetNavLayout()->IsARPageShown();
        break;
      default:
        break;
    }
  }
  m_layout = layout;
  m_layoutFlag = flag;
  if (IUILayoutRenderer* renderer = GetLayoutRenderer()) renderer->SetLayout(layout, flag);
  if (redraw) RequestRender(ms, 3);
}

void CNavInstructionsRenderer::SetNavigationInfo(tq7Api::INavigationInstruction* info) {
  // Only a switch between having and not having info affects the layout choice, so replacing one
  // info object with another skips UpdateLayout.
  const bool changed = (info == nullptr) != (m_navigationInfo == nullptr);
  m_navigationInfo = info;
  if (m_mapServices)
    for (int32 i = 0; i < m_mapServices->GetMapServiceCount(); ++i) {
      tq7Api::IMapService* ms = m_mapServices->GetMapServiceAt(i);
      if (ms && ms->GetViewMode() == 0) RequestRender(ms, 2);
    }
  if (IUILayoutRenderer* renderer = GetLayoutRenderer()) renderer->SetNavigationInfo(info);
  if (changed) UpdateLayout(nullptr, false);
}

// The flag makes the next Render call Initialize again, after the release made here.
void CNavInstructionsRenderer::OnViewportChanged() {
  m_reinitialiseAtNextFrame = true;
  Release(false);
}
