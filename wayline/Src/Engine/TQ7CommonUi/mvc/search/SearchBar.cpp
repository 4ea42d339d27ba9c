/*
 * Runs the search bar over the map and handles the map view's hardware keys. The bar does not
 * search itself: a tap opens another screen, and the text it shows is the shared search text. One
 * mode flag, fixed at creation, chooses between the navigation and the map variant of hints,
 * labels, icons and button actions. Static calls reach the current bar through s_active. The key
 * handler offers a key to the background menu first, then to the toolbars, and last to its own
 * back, menu and search actions.
 */
#include "Engine/TQ7CommonUi/mvc/search/SearchBar.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/ApplicationController.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuRefresh.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/Toolbars.h"
#include "Platform/System.h"

namespace mvc {

namespace {

CNavInstructionsRenderer* Renderer() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

tq7Api::CTQ7CommonUiNavigation* Control(CNavInstructionsRenderer* r) {
  return r ? dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(r->GetNavigation()) : nullptr;
}

bool DebugMode() {
  ::CTQ7CommonUiUtil* util = ::CTQ7CommonUiUtil::Get();
  return util && util->GetDebugFlag();
}

// The renderer is told first, even when there is no view factory, because the toggle and the key
// handler ask the renderer whether the background is shown.
void ShowBackground(bool show) {
  if (CNavInstructionsRenderer* r = Renderer()) r->SetBackgroundViewShown(show);
  GenericViewFactory* factory = GetViewFactory();
  if (!factory) return;
  if (show)
    factory->showBackgroundView();
  else
    factory->hideBackgroundView();
}

MapViewDelegate* s_mapView = nullptr;

}  // namespace

// The bar created last, or null. The static calls do nothing, or return false, while it is null.
SearchBarImpl* SearchBarImpl::s_active = nullptr;

SearchBarImpl* SearchBarImpl::create(bool navigationMode) {
  SearchBarImpl* bar = new SearchBarImpl(navigationMode);
  s_active = bar;
  // A static function is registered rather than a bar, so the callback stays valid after this bar
  // has gone and simply finds s_active null.
  tq7CommonUi::CTQ7CommonUiSearch::SetSharedTextRefresh(&SearchBarImpl::refreshFilterValue);
  ControllerLauncher::Instance().Launch(bar);
  if (!bar->m_view) {
    // No view will ever report a close: the bar goes at once.
    if (s_active == bar) s_active = nullptr;
    bar->asyncDestroy();
    return nullptr;
  }
  return bar;
}

SearchBarImpl::~SearchBarImpl() {
  // The comparison matters when a newer bar has already taken the place: an older one going later
  // must not clear it.
  if (s_active == this) s_active = nullptr;
}

void SearchBarImpl::closeActive() {
  if (s_active) s_active->closeView(true);
}

bool SearchBarImpl::forwardHardwareButton(int32 button) {
  return s_active && s_active->onHardwareButtonPressed(button);
}

void SearchBarImpl::refreshHint() {
  if (s_active) s_active->refreshHintOfView();
}

void SearchBarImpl::refreshFilterValue() {
  if (s_active) s_active->refreshFilterValueOfView();
}

void SearchBarImpl::setText(tq7ApiImpl::TStringImpl& out, int32 id, bool debugSuffix) {
  tq7PWString text = GetLocalizedString(id);
  if (debugSuffix) text.Append(u"(debug)");
  out.Assign(text.GetString(), int32(text.GetLength()));
}

tq7Api::IString* SearchBarImpl::getFilterValue() {
  const tq7Api::IString* shared = tq7CommonUi::CTQ7CommonUiSearch::GetSharedSearchText();
  if (!shared) return &GetSharedEmptyString();
  // The text is copied into a member because the caller gets a pointer; the next call overwrites
  // it.
  m_value.Assign(*shared);
  return &m_value;
}

tq7Api::IString* SearchBarImpl::getFilterHint() {
  setText(m_hint, m_navigation ? kNavigationHint : kMapHint, DebugMode());
  return &m_hint;
}

uint32* SearchBarImpl::getFilterIcon(int32 width, int32 height) {
  return RenderIconToBitmap(kFilterIcon, width, height);
}

// Label and icon complement each other: navigation mode gives text and no icon, map mode an icon
// and an empty text. Both buttons' labels share m_label, so a returned label holds only until the
// other is asked for.
tq7Api::IString* SearchBarImpl::getLeftButtonLabel() {
  if (!m_navigation) return &GetSharedEmptyString();
  setText(m_label, kLeftLabel, false);
  return &m_label;
}

uint32* SearchBarImpl::getLeftButtonIcon(int32 width, int32 height) {
  return m_navigation ? nullptr : RenderIconToBitmap(kMenuIcon, width, height);
}

tq7Api::IString* SearchBarImpl::getRightButtonLabel() {
  if (!m_navigation) return &GetSharedEmptyString();
  setText(m_label, kRightLabel, false);
  return &m_label;
}

uint32* SearchBarImpl::getRightButtonIcon(int32 width, int32 height) {
  return m_navigation ? nullptr : RenderIconToBitmap(kDirectionsIcon, width, height);
}

void SearchBarImpl::didTapFilter() {
  ControllerLauncher::Instance().CreateController(m_navigation ? kAlongRouteScreen : kSearchScreen);
}

bool SearchBarImpl::onHardwareButtonPressed(int32 button) {
  if (button != 2) return false;
  didTapFilter();
  return true;
}

// The incoming text is ignored: whatever the change, the shared search text is emptied.
void SearchBarImpl::didChangeFilterValue(const tq7Api::IString&) {
  tq7ApiImpl::TStringImpl empty;
  tq7CommonUi::CTQ7CommonUiSearch::SetSharedSearchText(empty, true, 0);
}

void SearchBarImpl::didPushLeftButton() {
  if (!m_navigation) {
    ToggleBackgroundMenu();
    return;
  }
  CNavInstructionsRenderer* r = Renderer();
  CTQ7NavLayoutMgr* layout = r ? r->GetNavLayout() : nullptr;
  TQ7_ASSERT_TEXT(layout, "pNavLayout");
  // Without a layout manager routing is not stopped either.
  if (!layout) return;
  if (tq7Api::CTQ7CommonUiNavigation* control = Control(r)) control->StopRouting(false, false);
}

void SearchBarImpl::didPushRightButton() {
  if (!m_navigation) {
    ControllerLauncher::Instance().CreateController(kDirectionsScreen);
    return;
  }
  CNavInstructionsRenderer* r = Renderer();
  CTQ7NavLayoutMgr* layout = r ? r->GetNavLayout() : nullptr;
  TQ7_ASSERT_TEXT(layout, "pNavLayout");
  if (!layout) return;
  // The renderer needs no check of its own here, since a layout can only have come from it.
  r->ShowMapView();
  layout->SetPage(0);
  layout->SetLayoutMode(2);
}

void SearchBarImpl::notifyCloseView() {
  if (m_view) m_view->release();
  // Cleared after the release so that destroy, which also releases a view it finds, does not
  // release it twice.
  m_view = nullptr;
  if (s_active == this) s_active = nullptr;
  asyncDestroy();
}

void SearchBarImpl::createView() {
  // A factory that does not also implement SearchViewFactory yields no view, and create then
  // returns null.
  auto* factory = dynamic_cast<SearchViewFactory*>(GetViewFactory());
  m_view = factory ? factory->createSearchBarView(this) : nullptr;
  if (m_view) m_view->setDelegate(this);
}

void SearchBarImpl::closeView(bool) {
  // This only asks the view to close; the release and the end of the bar follow in
  // notifyCloseView.
  if (m_view) m_view->close();
}

void SearchBarImpl::destroy() {
  if (m_view) m_view->release();
  m_view = nullptr;
  delete this;
}

void SearchBarImpl::refreshHintOfView() {
  if (m_view) m_view->didChangeFilterHint();
}

void SearchBarImpl::refreshFilterValueOfView() {
  if (m_view) m_view->didChangeFilterValue();
}

// ---- the map view's keys ----

void ToggleBackgroundMenu() {
  ApplicationController* app = ApplicationController::getInstance();
  ViewNavigationController* navigation = app ? app->getViewNavigationController() : nullptr;
  // A missing or disabled navigation controller blocks hiding as well as showing.
  if (!navigation || !navigation->isEnabled()) return;
  CNavInstructionsRenderer* r = Renderer();
  if (r && r->IsBackgroundViewShown()) {
    ShowBackground(false);
    return;
  }
  IMenuRefresh* menu = IMenuRefresh::Live();
  // The menu is refreshed before it is shown, unless its state is 1.
  if (menu && menu->GetState() != 1) menu->refresh();
  ShowBackground(true);
}

bool MapViewDelegate::onHardwareButtonPressed(int32 button) {
  CNavInstructionsRenderer* r = Renderer();
  if (r && r->IsBackgroundViewShown()) {
    // While the background is shown, keys 0 and 1 hide it and higher ones are swallowed. Key 2,
    // for example, returns true without opening the search.
    if (button > 1) return true;
    ShowBackground(false);
    return true;
  }
  if (!r) return false;
  ::CTQ7CommonUiUtil* util = ::CTQ7CommonUiUtil::Get();
  ToolbarsControllerImpl* toolbars = util ? util->GetToolbarsController() : nullptr;
  if (toolbars && toolbars->onHardwareButtonPressed(button)) return true;
  switch (button) {
    case 0: return onBack();
    case 1: return onMenu();
    case 2: return onSearch();
    default: return false;
  }
}

// One press undoes one thing, in a fixed order: overlay, routing, navigation, simulation. With an
// overlay open during navigation, the press closes the overlay and leaves navigation running.
// False means there was nothing to undo, so the key counts as not handled.
bool MapViewDelegate::onBack() {
  CNavInstructionsRenderer* r = Renderer();
  if (!r) return false;
  if (r->IsOverlayOpen(0) == 1) {
    r->CloseOverlay(0);
    return true;
  }
  tq7Api::CTQ7CommonUiNavigation* control = Control(r);
  if (!control) return false;
  if (control->IsRouting(false)) {
    control->StopRouting(true, true);
  } else if (control->IsNavigating(false)) {
    control->StopNavigation(true);
  } else if (control->IsSimulating(false)) {
    // A simulation that took the place of guidance gives guidance back.
    if (control->IsSimulationAfterGuidance())
      control->ReturnToGuidance();
    else
      control->StopSimulation(true);
  } else {
    return false;
  }
  return true;
}

bool MapViewDelegate::onMenu() {
  // The key counts as handled even when the toggle did nothing.
  ToggleBackgroundMenu();
  return true;
}

void RegisterMapViewDelegate() {
  // Being static, the delegate outlives the call, so the pointer given to the renderer stays
  // valid, and repeated calls register the same object.
  static MapViewDelegate delegate;
  s_mapView = &delegate;
  if (CNavInstructionsRenderer* r = Renderer()) r->SetMapViewDelegate(s_mapView);
}

}  // namespace mvc
