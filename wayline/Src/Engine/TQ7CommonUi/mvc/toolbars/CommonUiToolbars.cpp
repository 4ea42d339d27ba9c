/*
 * Carries out what the tool bars ask for by passing each request to the navigation control, the
 * layout, the augmented-reality controller, the search bar or the controller launcher. The
 * renderer and the objects behind it are looked up again on every call and never kept, since they
 * may not exist yet or may have gone. A missing object makes an action do nothing and a query give
 * a neutral answer such as false, 0, -1 or null.
 */
#include "Engine/TQ7CommonUi/mvc/toolbars/CommonUiToolbars.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchBar.h"

namespace mvc {

namespace {

enum { kFullScreenSetting = 39, kTrafficInformationSetting = 61 };

CNavInstructionsRenderer* Renderer() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

// Null without a renderer, and also when its navigation object is of another type, so callers need
// just one test.
tq7Api::CTQ7CommonUiNavigation* Control() {
  CNavInstructionsRenderer* r = Renderer();
  return r ? dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(r->GetNavigation()) : nullptr;
}

tq7CommonUi::CTQ7NavLayoutMgr* Layout() {
  CNavInstructionsRenderer* r = Renderer();
  return r ? dynamic_cast<tq7CommonUi::CTQ7NavLayoutMgr*>(r->GetNavLayout()) : nullptr;
}

CTQ7CommonUiAugRealController* Views() {
  return CTQ7CommonUiAugRealController::HasInstance() ? CTQ7CommonUiAugRealController::GetInstance() : nullptr;
}

}  // namespace

CommonUiToolbarServices& CommonUiToolbarServices::Instance() {
  static CommonUiToolbarServices services;
  return services;
}

tq7Api::ITQ7CommonUiSettings* CommonUiToolbarServices::uiSettings() {
  CNavInstructionsRenderer* r = Renderer();
  return r ? r->GetSettings() : nullptr;
}

void CommonUiToolbarServices::showSearchBar(bool navigation) { SearchBarImpl::create(navigation); }

void CommonUiToolbarServices::hideSearchBar() { SearchBarImpl::closeActive(); }

bool CommonUiToolbarServices::searchBarHardwareButton(int32 button) {
  return SearchBarImpl::forwardHardwareButton(button);
}

void CommonUiToolbarServices::toolbarShown() { ToolbarCame(); }

void CommonUiToolbarServices::toolbarGone() { ToolbarWent(); }

bool CommonUiToolbarServices::isViewModeAvailable() {
  CTQ7CommonUiAugRealController* views = Views();
  return views && views->IsARToggleAvailable();
}

int32 CommonUiToolbarServices::getViewModeIcon() {
  CTQ7CommonUiAugRealController* views = Views();
  // The shortcuts bar draws no icon for a negative id.
  return views ? views->GetARToggleIconId() : -1;
}

void CommonUiToolbarServices::cycleViewMode() {
  if (CTQ7CommonUiAugRealController* views = Views()) views->ToggleARMode();
}

void CommonUiToolbarServices::hideTrafficProposal() {
  tq7CommonUi::CTQ7NavLayoutMgr* layout = Layout();
  if (layout && layout->GetRouteComparison() != 0) layout->SetRouteComparison(0, false);
}

int32 CommonUiToolbarServices::trafficDefaultAnswer() {
  tq7Api::ITQ7CommonUiSettings* settings = uiSettings();
  int value = 0;
  if (!settings || !settings->GetInt(kTrafficInformationSetting, value) || value == 2) return 0;
  int32 alternative = 0;
  tq7Api::CTQ7CommonUiNavigation* control = Control();
  // A failed lookup or a negative index counts as alternative 0.
  if (!control || !control->FindCurrentRouteIndex(&alternative) || alternative < 0) alternative = 0;
  // Setting 1 answers 1 only when an alternative above 0 is selected; other values turn that
  // round. With setting 1, alternative 2 gives 1 and alternative 0 gives 0; with setting 0,
  // alternative 2 gives 0 and alternative 0 gives 1.
  return (alternative > 0) != (value != 1) ? 1 : 0;
}

bool CommonUiToolbarServices::isSimulationActive() {
  tq7Api::CTQ7CommonUiNavigation* control = Control();
  return control && control->IsSimulating(true);
}

void CommonUiToolbarServices::startGuidance() {
  tq7Api::CTQ7CommonUiNavigation* control = Control();
  if (!control || control->IsNavigating(false) || control->IsPendingStart()) return;
  // With "FullScreen" on (or unknown) guidance starts at the screen
  // controller's next layout change, once the overview has gone.
  tq7Api::ITQ7CommonUiSettings* settings = uiSettings();
  bool fullScreen = true;
  // A failed read counts as on, whatever it left in the variable.
  if (!settings || !settings->GetBool(kFullScreenSetting, fullScreen)) fullScreen = true;
  // Marked before the overview is hidden, so a layout change that follows from hiding it already
  // finds the start pending.
  if (fullScreen) control->SetPendingStart(true);
  if (tq7CommonUi::CTQ7NavLayoutMgr* layout = Layout()) layout->HideRouteOverview();
  if (CNavInstructionsRenderer* r = Renderer()) r->ResetMapInteraction();
  if (fullScreen) return;
  control->StartGuidanceOnRoute();
}

void CommonUiToolbarServices::stopRoute() {
  tq7Api::CTQ7CommonUiNavigation* control = Control();
  if (!control) return;
  if (!control->IsSimulating(true))
    if (CNavInstructionsRenderer* r = Renderer()) r->ResetMapInteraction();
  // False stops guidance without asking; navigationBack() passes true to the same call to have the
  // user asked.
  if (control->IsNavigating(false))
    control->StopNavigation(false);
  else
    control->StopRouting(true, true);
}

void CommonUiToolbarServices::navigationBack() {
  tq7Api::CTQ7CommonUiNavigation* control = Control();
  if (!control) return;
  // The first match wins, so one press of the key ends one activity: routing before guidance,
  // guidance before a simulation.
  if (control->IsRouting(false))
    control->StopRouting(true, true);
  else if (control->IsNavigating(false))
    control->StopNavigation(true);
  else if (control->IsSimulating(false))
    control->StopSimulation(true);
}

void CommonUiToolbarServices::openScreen(int32 screen) { ControllerLauncher::Instance().CreateController(screen); }

}  // namespace mvc
