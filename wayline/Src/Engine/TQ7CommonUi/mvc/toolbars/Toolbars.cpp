/*
 * Decides which bar stands on top of the map and runs the bars' models.
 * ToolbarsControllerImpl::setTopToolbar() takes the old bar down, puts the new one up and keeps
 * the shortcuts bar beside the navigation search bar. A model is made by its static show(), is
 * found through a file-level pointer while it lives, and destroys itself after its view reports
 * the close. Most requests to the outside go to the installed ToolbarServices if there is one,
 * else to a fallback in this code.
 */
#include "Engine/TQ7CommonUi/mvc/toolbars/Toolbars.h"

#include <cstdio>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/ShortcutsRefresh.h"
#include <TQ7CommonUiSettings.h>

#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7MapController.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/IconPixels.h"
#include "Platform/DString.h"
#include "Platform/Logger.h"

namespace mvc {

namespace {

ToolbarServices* g_services = nullptr;
// This and the next two pointers name the current model of each kind, or are null. A model clears
// its own pointer in forgetInstance(), so test the pointer at each use instead of keeping a copy.
ShortcutsToolbarImpl* g_shortcuts = nullptr;
RouteOverviewToolbarImpl* g_overview = nullptr;
TrafficToolbarImpl* g_traffic = nullptr;
ToolbarsControllerImpl* g_controller = nullptr;

CNavInstructionsRenderer* Renderer() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

// The navigation layout that decides on a better route (null without one).
tq7CommonUi::CTQ7NavLayoutMgr* BetterRouteLayout() {
  CNavInstructionsRenderer* c = Renderer();
  return c ? dynamic_cast<tq7CommonUi::CTQ7NavLayoutMgr*>(c->GetNavLayout()) : nullptr;
}

// The traffic answers: the navigation layout takes the better route or
// keeps the current one (its offer stays); without a layout the platform's
// services answer.
void TakeBetterRoute() {
  // The layout comes first here and the services second, the reverse of the other helpers.
  if (tq7CommonUi::CTQ7NavLayoutMgr* layout = BetterRouteLayout())
    layout->TakeBetterRoute();
  else if (g_services)
    g_services->takeBetterRoute();
}

void KeepCurrentRoute() {
  if (tq7CommonUi::CTQ7NavLayoutMgr* layout = BetterRouteLayout())
    layout->KeepCurrentRoute(false);
  else if (g_services)
    g_services->keepCurrentRoute();
}

// The UI settings: the platform's, else the top-level controller's.
tq7Api::ITQ7CommonUiSettings* Settings() {
  // Once services are installed their answer is final: a null from them does not fall back to the
  // renderer's settings.
  if (g_services) return g_services->uiSettings();
  CNavInstructionsRenderer* c = Renderer();
  return c ? c->GetSettings() : nullptr;
}

// The view mode of the map screens: the platform's, else the
// augmented-reality controller's (none before it exists).
CTQ7CommonUiAugRealController* AugReal() {
  return CTQ7CommonUiAugRealController::HasInstance() ? CTQ7CommonUiAugRealController::GetInstance() : nullptr;
}

bool ViewModeAvailable() {
  if (g_services) return g_services->isViewModeAvailable();
  CTQ7CommonUiAugRealController* ar = AugReal();
  return ar && ar->IsARToggleAvailable();
}

int32 ViewModeIcon() {
  if (g_services) return g_services->getViewModeIcon();
  CTQ7CommonUiAugRealController* ar = AugReal();
  return ar ? ar->GetARToggleIconId() : -1;
}

void CycleViewMode() {
  if (g_services)
    g_services->cycleViewMode();
  else if (CTQ7CommonUiAugRealController* ar = AugReal())
    ar->ToggleARMode();
}

// The map screen's search bar: the platform's, else the one the search
// bar's library registered.
SearchBarOpener g_searchBar = {nullptr, nullptr, nullptr};

void ShowSearchBar(bool navigation) {
  if (g_services)
    g_services->showSearchBar(navigation);
  else if (g_searchBar.show)
    g_searchBar.show(navigation);
}

void HideSearchBar() {
  if (g_services)
    g_services->hideSearchBar();
  else if (g_searchBar.hide)
    g_searchBar.hide();
}

bool SearchBarHardwareButton(int32 button) {
  if (g_services) return g_services->searchBarHardwareButton(button);
  return g_searchBar.hardwareButton && g_searchBar.hardwareButton(button);
}

// A numbered screen (the menu, the route details): through the platform's
// services when it gave them, else the controller launcher opens it.
void OpenScreen(int32 screen) {
  if (g_services)
    g_services->openScreen(screen);
  else
    ControllerLauncher::Instance().CreateController(screen);
}

// A refresh of the tool bars brings the map's heading-up mode back in
// vehicle guidance once the map is turned (the view-mode controller's check).
void CheckHeadingMode() {
  if (tq7CommonUi::TQ7MapController* views = tq7CommonUi::TQ7MapController::Get()) views->CheckHeadingMode();
}

// The map controller told that a tool bar came or went (through the
// platform's services when it gave them).
void ToolbarShown() {
  if (g_services)
    g_services->toolbarShown();
  else
    ToolbarCame();
}

void ToolbarGone() {
  if (g_services)
    g_services->toolbarGone();
  else
    ToolbarWent();
}

void SetLocalized(tq7ApiImpl::TStringImpl& out, int32 id) {
  const tq7PWString text = GetLocalizedString(id);
  out.Assign(text.GetString(), int32(text.GetLength()));
}

}  // namespace

void ToolbarCame() {
  if (tq7CommonUi::TQ7MapController* views = tq7CommonUi::TQ7MapController::Get()) views->OnToolbarShown();
}

void ToolbarWent() {
  if (tq7CommonUi::TQ7MapController* views = tq7CommonUi::TQ7MapController::Get()) views->OnToolbarHidden();
}

void SetToolbarServices(ToolbarServices* services) { g_services = services; }
void SetSearchBarOpener(const SearchBarOpener& opener) { g_searchBar = opener; }
ToolbarServices* GetToolbarServices() { return g_services; }

// ---- the models' base ----

ToolbarModel::~ToolbarModel() {
  if (m_view) {
    ToolBarView* view = m_view;
    // Cleared before the release, so anything that release() calls back into finds no view.
    m_view = nullptr;
    view->release();
  }
}

void ToolbarModel::notifyCloseView() {
  // The pointer is cleared at once, while the object lives on until the asynchronous destroy. A
  // show() in between can therefore make a new bar.
  forgetInstance();
  asyncDestroy();
}

int32 ToolbarModel::display() {
  GenericViewFactory* factory = GetViewFactory();
  if (!factory) return 0;
  // The model serves twice: as the data the view reads, given at creation, and as the delegate
  // that hears of pushes. A return of 0 means there is no view.
  m_view = factory->createToolBarView(this);
  if (!m_view) return 0;
  m_view->setDelegate(this);
  return 1;
}

void ToolbarModel::closeView(bool) {
  // Only asks the view to close. The model stays registered until the view answers with
  // notifyCloseView().
  if (m_view) m_view->close();
}

bool ToolbarModel::launch() {
  return ControllerLauncher::Instance().Launch(this) == 1;
}

// ---- shortcuts ----

ShortcutsToolbarImpl* ShortcutsToolbarImpl::getInstance() { return g_shortcuts; }

void ShortcutsToolbarImpl::forgetInstance() {
  // This runs on the view's close and again in the destructor. By the second time a newer bar may
  // be registered, and the test keeps the old one from clearing the newer one's pointer and
  // refresh hook.
  if (g_shortcuts == this) {
    g_shortcuts = nullptr;
    if (LiveShortcutsRefresh() == &ShortcutsToolbarImpl::update) LiveShortcutsRefresh() = nullptr;
  }
}

// Each model calls this in its own destructor, because in the base destructor the function is pure
// virtual again.
ShortcutsToolbarImpl::~ShortcutsToolbarImpl() { forgetInstance(); }

void ShortcutsToolbarImpl::show() {
  if (g_shortcuts) return;
  // Registered before initialize(), so code that runs during the launch can already find the bar
  // through getInstance().
  g_shortcuts = new ShortcutsToolbarImpl();
  ShortcutsToolbarImpl* made = g_shortcuts;
  if (!made->initialize()) {
    g_shortcuts = nullptr;
    delete made;
    return;
  }
  // Hooked up only after a successful launch, so the map frame does not call into a bar that never
  // opened.
  LiveShortcutsRefresh() = &ShortcutsToolbarImpl::update;
}

void ShortcutsToolbarImpl::hide() {
  if (g_shortcuts) g_shortcuts->closeView(true);
}

bool ShortcutsToolbarImpl::initialize() {
  // Availability and icon are read before the launch, because the view may ask for the button
  // count and icons as soon as it exists.
  m_viewModeAvailable = ViewModeAvailable();
  TQ7_LOG(TQ7_LOG_DEBUG, "ShortcutsToolbarImpl::initialize => IsButtonEnabled: %s", m_viewModeAvailable ? "YES" : "NO");
  m_viewModeIcon = ViewModeIcon();
  return launch();
}

// Runs once per map frame while the bar is hooked up, so it compares with the stored state and
// tells the view only about changes.
void ShortcutsToolbarImpl::update() {
  ShortcutsToolbarImpl* bar = g_shortcuts;
  if (!bar) return;
  CheckHeadingMode();
  const bool available = ViewModeAvailable();
  const bool availabilityChanged = available != bar->m_viewModeAvailable;
  if (availabilityChanged) {
    TQ7_LOG(TQ7_LOG_DEBUG, "ShortcutsToolbarImpl::update => IsButtonEnabled: %s", available ? "YES" : "NO");
    bar->m_viewModeAvailable = available;
  }
  const int32 icon = ViewModeIcon();
  const bool iconChanged = icon != bar->m_viewModeIcon;
  // Stored even when there is no view, as getButtonIcon() reads this field and does not ask again.
  bar->m_viewModeIcon = icon;
  if (!bar->m_view) return;
  // A change of availability alters the number of buttons and moves the menu, so all are redrawn.
  // A new icon alone concerns just button 2.
  if (availabilityChanged)
    bar->m_view->didUpdateAllButtons();
  else if (iconChanged)
    bar->m_view->didUpdateButton(2);
}

int32 ShortcutsToolbarImpl::getButtonsCount() {
  const int32 count = m_viewModeAvailable ? 4 : 3;
  TQ7_LOG(TQ7_LOG_DEBUG, "ShortcutsToolbarImpl::getButtonsCount: %d", int(count));
  return count;
}

// Turns a position into a kind. With the view mode the buttons are 0, 1, 2, 3; without it there
// are three, and position 2 is the menu (kind 3). Code that acts on a button must switch on the
// kind, while the view is told the position.
int32 ShortcutsToolbarImpl::kindOf(int32 index) { return index == 2 && !m_viewModeAvailable ? 3 : index; }

namespace {
// The map display state (setting 49): 1 on, 0 off; -1 when it cannot be read.
int32 DisplayState() {
  tq7Api::ITQ7CommonUiSettings* s = Settings();
  int value = -1;
  if (!s || !s->GetInt(ShortcutsToolbarImpl::kDisplayStateSetting, value)) return -1;
  return value;
}
}  // namespace

uint32* ShortcutsToolbarImpl::getButtonIcon(int32 index, int32 width, int32 height) {
  if (index < 0) return nullptr;
  int32 icon = -1;
  switch (kindOf(index)) {
    case 0: {
      const int32 state = DisplayState();
      // A state other than 1 or 0, including the -1 for an unreadable setting, gives no icon.
      icon = state == 1 ? kMapOn : state == 0 ? kMapOff : -1;
      break;
    }
    case 1:
      // Without a renderer the button shows the sound icon.
      icon = Renderer() && Renderer()->IsMuted() ? kMuted : kSound;
      break;
    case 2:
      icon = m_viewModeIcon;
      break;
    case 3:
      icon = kMenu;
      break;
    default:
      break;
  }
  return icon < 0 ? nullptr : GetDatabaseIconPixels(icon, width, height);
}

void ShortcutsToolbarImpl::didPushButton(int32 index) {
  if (index < 0) return;
  const int32 kind = kindOf(index);
  switch (kind) {
    case 0: {
      tq7Api::ITQ7CommonUiSettings* s = Settings();
      const int32 state = DisplayState();
      if (!s || state < 0) return;
      // Swaps 1 and 0; another value, such as 2, is written back unchanged.
      s->SetInt(kDisplayStateSetting, state == 1 ? 0 : state == 0 ? 1 : state);
      break;
    }
    case 1:
      if (CNavInstructionsRenderer* r = Renderer()) r->SetMute(!r->IsMuted());
      break;
    case 2:
      if (CNavInstructionsRenderer* r = Renderer()) r->ResetMapInteraction();
      // m_viewModeIcon still holds the old icon after this. The next update() fetches the new one
      // and redraws the button if it differs.
      if (m_viewModeAvailable) CycleViewMode();
      break;
    case 3:
      OpenScreen(kMenuScreen);
      // The menu button looks the same afterwards, so the redraw below is skipped.
      return;
    default:
      return;
  }
  if (m_view) m_view->didUpdateButton(index);
}

// ---- route overview ----

RouteOverviewToolbarImpl* RouteOverviewToolbarImpl::getInstance() { return g_overview; }

void RouteOverviewToolbarImpl::forgetInstance() {
  if (g_overview == this) g_overview = nullptr;
}

RouteOverviewToolbarImpl::~RouteOverviewToolbarImpl() { forgetInstance(); }

void RouteOverviewToolbarImpl::show() {
  if (g_overview) return;
  g_overview = new RouteOverviewToolbarImpl();
  RouteOverviewToolbarImpl* made = g_overview;
  if (!made->launch()) {
    g_overview = nullptr;
    delete made;
  }
}

void RouteOverviewToolbarImpl::hide() {
  if (g_overview) g_overview->closeView(true);
}

bool RouteOverviewToolbarImpl::onHardwareButton(int32 button) {
  return g_overview && g_overview->onHardwareButtonPressed(button);
}

// During a simulation the stop button at index 2 is left out, and the highlight, which follows the
// last button, moves to index 1.
int32 RouteOverviewToolbarImpl::getButtonsCount() { return g_services && g_services->isSimulationActive() ? 2 : 3; }

tq7Api::IString* RouteOverviewToolbarImpl::getButtonLabel(int32 index) {
  if (index == 2)
    SetLocalized(m_label, kStopLabel);
  else
    m_label.Assign(u"", 0);
  // The same member is handed out for every button, so a label holds only until the next call.
  return &m_label;
}

uint32* RouteOverviewToolbarImpl::getButtonIcon(int32 index, int32 width, int32 height) {
  if (index == 0) return GetDatabaseIconPixels(kStartIcon, width, height);
  if (index == 1) return GetDatabaseIconPixels(kDetailsIcon, width, height);
  return nullptr;
}

void RouteOverviewToolbarImpl::didPushButton(int32 index) {
  if (index == 1) {
    OpenScreen(kDetailsScreen);
    return;
  }
  // Route details open without services, but starting and stopping need them.
  if (!g_services) return;
  if (index == 0)
    g_services->startGuidance();
  else if (index == 2)
    g_services->stopRoute();
}

bool RouteOverviewToolbarImpl::onHardwareButtonPressed(int32 button) {
  // Button 0 counts as handled even without services; other buttons are left to the caller.
  if (button != 0) return false;
  if (g_services) g_services->navigationBack();
  return true;
}

// ---- traffic ----

TrafficToolbarImpl* TrafficToolbarImpl::getInstance() { return g_traffic; }

void TrafficToolbarImpl::forgetInstance() {
  if (g_traffic == this) g_traffic = nullptr;
}

TrafficToolbarImpl::~TrafficToolbarImpl() {
  forgetInstance();
  // The callback is bound to this object, so the timer must be stopped and unbound before the
  // object goes.
  m_countdownTimer.Stop();
  m_countdownTimer.ClearCallback();
}

void TrafficToolbarImpl::show() {
  if (g_traffic) return;
  g_traffic = new TrafficToolbarImpl();
  TrafficToolbarImpl* made = g_traffic;
  if (!made->initialize()) {
    g_traffic = nullptr;
    delete made;
  }
}

bool TrafficToolbarImpl::initialize() {
  SetLocalized(m_buttonText, kButtonText);
  SetLocalized(m_spareText, kButtonText);
  m_ticks = 0;
  m_shown = false;
  m_defaultAnswer = 0;
  // m_shown is still false here, so this only works out the default answer: it neither touches the
  // layout's comparison nor redraws.
  recompute();
  if (!launch()) return false;
  // Withdrawn only after the launch succeeded, so a failed launch leaves the proposal on display.
  if (g_services) g_services->hideTrafficProposal();
  restartCountdown();
  if (CTQ7CommonUiAugRealController::HasInstance()) CTQ7CommonUiAugRealController::GetInstance()->RefreshScreen();
  m_shown = true;
  return true;
}

void TrafficToolbarImpl::restartCountdown() {
  m_ticks = 0;
  // A running timer keeps its rhythm and only the count returns to 0, so the first second after a
  // restart can be shorter than a full one.
  if (!m_countdownTimer.IsActive()) {
    m_countdownTimer.SetCallback(tq7std::procedure<void>(this, &TrafficToolbarImpl::tick));
    m_countdownTimer.Start(kTickMs, 0, 0);
  }
  if (m_shown && m_view) m_view->didUpdateAllButtons();
}

void TrafficToolbarImpl::recompute() {
  // A touch on the map during the comparison gives the user the whole
  // time again.
  tq7CommonUi::CTQ7NavLayoutMgr* layout = m_shown ? BetterRouteLayout() : nullptr;
  if (layout && layout->GetRouteComparison() != 0) {
    layout->SetRouteComparison(0, false);
    m_ticks = 0;
  }
  // Reduced to 1 or 0; without services the answer is 0, which keeps the current route.
  m_defaultAnswer = g_services ? (g_services->trafficDefaultAnswer() == 1 ? 1 : 0) : 0;
  if (m_shown && m_view) m_view->didUpdateAllButtons();
}

void TrafficToolbarImpl::tick() {
  ++m_ticks;
  // Must come between the count and the test, as it can set m_ticks back to 0. If the 20th tick
  // finds a route comparison active, the count drops from 20 to 0, the test below returns and the
  // countdown starts over. It also brings the default answer up to date just before it is used.
  recompute();
  if (m_ticks < kSeconds) return;
  // Stopped before the answer, so the countdown answers once and no timer is left running if the
  // answer closes the bar.
  m_countdownTimer.Stop();
  m_countdownTimer.ClearCallback();
  runAnswer();
}

void TrafficToolbarImpl::runAnswer() {
  if (m_defaultAnswer == 1)
    TakeBetterRoute();
  else
    KeepCurrentRoute();
}

tq7Api::IString* TrafficToolbarImpl::getButtonLabel(int32 index) {
  const tq7Api::IString* text = index == 0 ? &m_buttonText : index == 1 ? &m_spareText : nullptr;
  char suffix[16];
  // The number is padded to two places: tick 0 gives 20, and tick 15 gives 5 with an extra space
  // before it. An index other than 0 or 1 gets the countdown without a text.
  std::snprintf(suffix, sizeof suffix, " %2d", int(kSeconds - m_ticks));
  tq7PWString label(text && text->GetBuffer() ? text->GetBuffer() : u"");
  label.AppendUTF8(suffix);
  m_composedLabel.Assign(label.GetString(), int32(label.GetLength()));
  return &m_composedLabel;
}

// A push gives the current default answer, just as the end of the countdown does, so it can also
// mean keeping the current route.
void TrafficToolbarImpl::didPushButton(int32) { runAnswer(); }

bool TrafficToolbarImpl::onHardwareButtonPressed(int32 button) {
  if (button != 0) return false;
  // Button 0 keeps the current route even when the default answer is to take the better one.
  KeepCurrentRoute();
  return true;
}

void TrafficToolbarImpl::closeView(bool animated) {
  // From here on recompute() neither redraws nor ends a route comparison, though the model lives
  // until its view reports the close.
  m_shown = false;
  // A closed bar answers nothing, even before its view reports the close.
  m_countdownTimer.Stop();
  m_countdownTimer.ClearCallback();
  ToolbarModel::closeView(animated);
}

void TrafficToolbarImpl::answer(int32 value) {
  if (value == 1) {
    if (g_traffic) g_traffic->didPushButton(0);
    return;
  }
  if (g_traffic) g_traffic->closeView(true);
  // Done even when no bar is open, so the proposal display goes in any case.
  if (g_services) g_services->hideTrafficProposal();
}

void TrafficToolbarImpl::refresh() {
  if (g_traffic) g_traffic->recompute();
}

bool TrafficToolbarImpl::onHardwareButton(int32 button) { return g_traffic && g_traffic->onHardwareButtonPressed(button); }

// ---- the controller ----

ToolbarsControllerImpl* ToolbarsControllerImpl::getInstance() {
  if (!g_controller) {
    g_controller = new ToolbarsControllerImpl();
    // Callers that know only the base interface reach the controller through Live().
    ToolbarsController::Live() = g_controller;
  }
  return g_controller;
}

}  // namespace mvc

mvc::ToolbarsControllerImpl* CTQ7CommonUiUtil::GetToolbarsController() {
  // Leaves the utility object the function that destroys the controller, set before the controller
  // is made.
  m_releaseToolbars = &mvc::ToolbarsControllerImpl::destroyInstance;
  return mvc::ToolbarsControllerImpl::getInstance();
}

namespace mvc {

void ToolbarsControllerImpl::destroyInstance() {
  // Cleared before the delete, so Live() does not point at a dead controller, and only if it still
  // names this one. Without a controller the whole call has no effect.
  if (ToolbarsController::Live() == g_controller) ToolbarsController::Live() = nullptr;
  delete g_controller;
  g_controller = nullptr;
}

const char* ToolbarsControllerImpl::typeName(int32 type) {
  // Indexed by the type's value, so the order must match the type constants, with Shortcuts last
  // as the upper bound.
  static const char* const kNames[] = {"None",           "MapBrowsingSearchbar", "NavigationSearchbar",
                                       "RouteOverview", "TrafficOverview",      "Shortcuts"};
  return type >= 0 && type <= Shortcuts ? kNames[type] : "Unknown";
}

bool ToolbarsControllerImpl::setTopToolbar(int32 type) {
  // Shortcuts can only be the secondary bar, which this method sets by itself further down.
  if (type == Shortcuts) return false;
  if (type == m_top) return true;
  TQ7_LOG(TQ7_LOG_DEBUG, "[TOOLBARS] setTopToolbar: %s", typeName(type));
  // m_top still names the old bar here, which goes before the new one comes. The overview and the
  // traffic bar are reported to the map controller as they come and go; for the search bars no
  // such notice is sent from here.
  switch (m_top) {
    case MapBrowsingSearchbar:
    case NavigationSearchbar:
      HideSearchBar();
      break;
    case RouteOverview:
      RouteOverviewToolbarImpl::hide();
      ToolbarGone();
      break;
    case TrafficOverview:
      // 0 closes the bar without choosing a route; 1 would give the default answer.
      TrafficToolbarImpl::answer(0);
      ToolbarGone();
      break;
    default:
      break;
  }
  // Recorded before the new bar is shown, so a call to getTopToolbar() made while it opens gets
  // the new type.
  m_top = type;
  switch (type) {
    case MapBrowsingSearchbar:
    case NavigationSearchbar:
      ShowSearchBar(type == NavigationSearchbar);
      break;
    case RouteOverview:
      RouteOverviewToolbarImpl::show();
      ToolbarShown();
      break;
    case TrafficOverview:
      TrafficToolbarImpl::show();
      ToolbarShown();
      break;
    default:
      break;
  }
  // The shortcuts bar goes with the navigation search bar alone. Going from RouteOverview to
  // NavigationSearchbar shows it, and going on to TrafficOverview hides it; the tests on
  // m_secondaryToolbar skip the call when nothing changes.
  if (type == NavigationSearchbar) {
    if (m_secondaryToolbar != Shortcuts) {
      m_secondaryToolbar = Shortcuts;
      ShortcutsToolbarImpl::show();
    }
  } else if (m_secondaryToolbar != None) {
    m_secondaryToolbar = None;
    ShortcutsToolbarImpl::hide();
  }
  // True means that the type was accepted. Whether a view opened is not known here, since the
  // show() methods return nothing.
  return true;
}

void ToolbarsControllerImpl::refresh() {
  CheckHeadingMode();
  if (m_top == TrafficOverview) TrafficToolbarImpl::refresh();
}

bool ToolbarsControllerImpl::onHardwareButtonPressed(int32 button) {
  // Only the top bar is asked, never the shortcuts bar. False means that nobody used the button.
  switch (m_top) {
    case MapBrowsingSearchbar:
    case NavigationSearchbar:
      return SearchBarHardwareButton(button);
    case RouteOverview:
      return RouteOverviewToolbarImpl::onHardwareButton(button);
    case TrafficOverview:
      return TrafficToolbarImpl::onHardwareButton(button);
    default:
      return false;
  }
}

}  // namespace mvc
