/*
 * Gathers the state of the controller, scene, map services and navigation into one facts record
 * per frame, and from it sets the elements, compass, top tool bar and layout. The route's
 * instructions and traffic events are joined into one item list, kept in two matching forms: one
 * for the step browser, one for the layout renderer. Reading a route comes first, then SyncItems,
 * then TellRendererItems, since each step uses what the one before left in the members. Change
 * flags and the id of the last route read keep unchanged data from being rebuilt. Layout changes
 * go through a requested mode, which is remembered and applied once the main map is in a suitable
 * style. The remaining methods answer the step browser and the speed formatter from the
 * controller, with neutral values when it or one of its services is absent.
 */
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"

#include "Engine/ApiImpl/Routes.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/StringRes/CommonUiAccessors.h"
#include "Engine/TQ7CommonUi/BrowsedRouteItem.h"
#include "Engine/TQ7CommonUi/NavScreenLayoutRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/TQ7MapController.h"
#include "Engine/TQ7CommonUi/mvc/ApplicationController.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/Toolbars.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Timers.h"

namespace tq7CommonUi {

namespace {
// The display settings of the bottom boxes.
const int32 kSettingShowDistanceToDestination = 7;  // "ShowDistanceToDestination"
const int32 kSettingShowETA = 8;  // "ShowETA"
}  // namespace

// A null controller is asserted but does not stop construction, so the methods here test
// m_controller themselves or rely on a pointer that could only have come from it.
CTQ7NavLayoutMgr::CTQ7NavLayoutMgr(CNavInstructionsRenderer* controller) : m_controller(controller) {
  TQ7_ASSERT_TEXT(controller != nullptr, "m_commonUI");
  // The first traffic change announces the delay.
  m_choice.SetAnnounceDelay(true);
  CreateModels();
}

// Brings rules, item list and display flags to a starting state. The route is not read here: the
// lists stay empty until Update, FindTrafficRow or RecreateModels reads it.
void CTQ7NavLayoutMgr::CreateModels() {
  m_rules.ResetVisibility(true);
  m_rules.ResetIcons(true);
  DestroyModels();
  // The two display settings; a failed read keeps the default.
  if (::CTQ7CommonUiSettings* settings = m_controller ? m_controller->GetSettings() : nullptr) {
    settings->GetBool(kSettingShowDistanceToDestination, m_bShowDistanceToDestination);
    settings->GetBool(kSettingShowETA, m_bShowETA);
  }
  // Forgetting the renderer makes TellRenderer hand over the arrival box's choice again even when
  // the renderer is the same object, because the setting may just have been read with another
  // value.
  m_pToldRenderer = nullptr;
  TellRenderer();
}

// Empties the lists and arms the rebuild. With kNoRoute stored, the next guided route is read even
// if it is the one read before. m_bItemsChanged is needed because a count check alone would see 0
// items on both sides and skip the work, and m_bModelChanged makes the renderer receive the list
// again. The controller's own instruction list is left alone.
void CTQ7NavLayoutMgr::DestroyModels() {
  m_nInstructionsRoute = kNoRoute;
  m_trafficItems.clear();
  m_itemModel.clear();
  m_browser.SetItems(std::vector<NavLayout::TBrowseItem>());
  m_bItemsChanged = true;
  m_bModelChanged = true;
}

// The result of ReadRouteTrafficItems can be ignored here because DestroyModels has already set
// m_bItemsChanged, so SyncItems rebuilds in any case.
void CTQ7NavLayoutMgr::RecreateModels() {
  DestroyModels();
  tq7ApiImpl::CRouteImpl route;
  const bool guided = ReadCurrentRoute(route);
  ReadRouteInstructions(guided ? &route : nullptr);
  ReadRouteTrafficItems(guided ? &route : nullptr);
  SyncItems();
  TellRendererItems();
}

void CTQ7NavLayoutMgr::TellRenderer() {
  // The layout renderer is made on first use: it learns the arrival box's
  // choice when it first appears.
  CNavScreenLayoutRenderer* renderer = Renderer();
  // The pointer comparison makes this cheap enough to call in every Update: a renderer is told
  // once, and a replaced one is told again.
  if (!renderer || renderer == m_pToldRenderer) return;
  m_pToldRenderer = renderer;
  renderer->SetShowETA(m_bShowETA);
}

// Without settings the flip still takes effect on screen but is not stored. The renderer is told
// directly, as TellRenderer would skip one it already knows.
void CTQ7NavLayoutMgr::ToggleShowETA() {
  m_bShowETA = !m_bShowETA;
  if (::CTQ7CommonUiSettings* settings = m_controller ? m_controller->GetSettings() : nullptr)
    settings->SetBool(kSettingShowETA, m_bShowETA);
  if (CNavScreenLayoutRenderer* renderer = Renderer()) renderer->SetShowETA(m_bShowETA);
}

void CTQ7NavLayoutMgr::ToggleDistanceToDestination() {
  m_bShowDistanceToDestination = !m_bShowDistanceToDestination;
  if (::CTQ7CommonUiSettings* settings = m_controller ? m_controller->GetSettings() : nullptr)
    settings->SetBool(kSettingShowDistanceToDestination, m_bShowDistanceToDestination);
  if (CNavScreenLayoutRenderer* renderer = Renderer())
    renderer->SetShowDistanceToDestination(m_bShowDistanceToDestination);
}

// Looks at the events held since the last ReadRouteTrafficItems and does not read the route
// itself, so the answer is only as fresh as that read. A paused simulation and a running route
// calculation count too, unlike in GuidanceRuns.
bool CTQ7NavLayoutMgr::HasTrafficOnRoute() {
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller ? m_controller->GetNavigation() : nullptr;
  TQ7_ASSERT_TEXT(navigation != nullptr, "navigation");
  if (!navigation) return false;
  if (!navigation->IsNavigating(false) && !navigation->IsSimulating(false) && !IsSimulationPaused() &&
      !navigation->IsRouting(false))
    return false;
  return !m_trafficItems.empty();
}

// Builds a fresh list and swaps it in only when it differs from the held one. A null route gives
// an empty list, so the end of guidance clears the events and reports a change. Callers turn a
// true result into m_bItemsChanged, because an event that changes without altering the number of
// items would escape the count check in SyncItems.
bool CTQ7NavLayoutMgr::ReadRouteTrafficItems(const tq7ApiImpl::CRouteImpl* route) {
  std::vector<NavLayout::TBrowseItem> events;
  if (route) {
    // (Under guidance the route answers the events whose far end lies ahead.)
    tq7Api::IList<tq7Api::IRouteTrafficEvent>* list = nullptr;
    route->GetTrafficEvents(list);
    for (int32 i = 0; list && i < list->Count(); ++i) {
      const tq7Api::IRouteTrafficEvent* e = list->GetAt(i);
      // Events with a negative distance or length are left out, but index keeps the place in the
      // route's list. With three events of which the second is skipped, the items carry the
      // indices 0 and 2.
      if (!e || e->GetDistanceToDestination() < 0 || e->GetLength() < 0) continue;
      NavLayout::TBrowseItem item;
      item.type = NavLayout::kItemTraffic;
      item.index = i;
      item.position = e->GetDistanceToDestination();
      item.length = e->GetLength();
      item.icon = int32(e->GetIcon().GetId());
      item.text.Assign(e->GetDescription().GetBuffer());
      events.push_back(item);
    }
    // The list has to be released here, after the loop, since the items are filled from its
    // events.
    if (list) list->Release();
  }
  if (events == m_trafficItems) return false;
  m_trafficItems.swap(events);
  return true;
}

// GetCurrentRoute reports success with 1. The route may be used only after a true result, which is
// why callers pass on a null pointer otherwise.
bool CTQ7NavLayoutMgr::ReadCurrentRoute(tq7ApiImpl::CRouteImpl& route) {
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller ? m_controller->GetNavigation() : nullptr;
  return navigation && GuidanceRuns() && navigation->GetCurrentRoute(&route) == 1;
}

// Compares route ids, so the instructions are read once per route and not in every frame. Without
// a guided route nothing is cleared: the old instructions and id remain, and guidance resumed on
// the same route needs no second read. A non-null route comes from ReadCurrentRoute, which needs
// the controller, hence no test of m_controller below.
void CTQ7NavLayoutMgr::ReadRouteInstructions(const tq7ApiImpl::CRouteImpl* current) {
  if (!current || current->GetRouteId() == m_nInstructionsRoute) return;
  const tq7ApiImpl::CRouteImpl& route = *current;
  // A route read once: the controller's instruction list gets its
  // instructions (turn icon, text, distance from the start, junction).
  TBrowsedRoute browsed;
  // The id is stored only after a successful read, so a failed one is tried again on the next
  // call.
  if (!ReadBrowsedRoute(route, browsed)) return;
  m_nInstructionsRoute = route.GetRouteId();
  m_controller->GetRouteInstructions().SetRoute(browsed);
  m_bItemsChanged = true;
}

// Yields 0 both at the destination and when there is no navigation information of this type. Where
// the difference matters, callers pass along whether information is present.
double CTQ7NavLayoutMgr::RemainingDistance() {
  CNavigationInfo* own = m_controller ? dynamic_cast<CNavigationInfo*>(m_controller->GetNavigationInfo()) : nullptr;
  return own ? own->GetDistanceToDestination() : 0.0;
}

// Must follow SyncItems, so that the list and the first traffic row belong together. Without a
// renderer it returns early with m_bModelChanged still set, so the list is handed over as soon as
// a renderer exists; m_firstTrafficItem then also keeps its former value.
void CTQ7NavLayoutMgr::TellRendererItems() {
  CNavScreenLayoutRenderer* renderer = Renderer();
  if (!renderer) return;
  if (m_bModelChanged || renderer != m_pModelRenderer) {
    // The renderer gets the address of a member, not a list of its own, so m_itemModel has to stay
    // in place as long as the renderer may use it.
    renderer->SetCollectionModel(&m_itemModel);
    m_pModelRenderer = renderer;
    m_bModelChanged = false;
  }
  const bool present = m_controller && m_controller->GetNavigationInfo() != nullptr;
  m_firstTrafficItem = m_browser.FindUpcomingTrafficItem(present, RemainingDistance());
  renderer->SetFirstTrafficItem(m_firstTrafficItem);
}

// Timer calls still pending for this object are cancelled, as they would otherwise reach it after
// its end.
CTQ7NavLayoutMgr::~CTQ7NavLayoutMgr() { tq7PEmulTimer::CancelCalls(this); }

void CTQ7NavLayoutMgr::RefreshMarkers() {
  if (m_controller) m_controller->RefreshMarkers();
}

bool CTQ7NavLayoutMgr::IsSimulationPaused() {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  CNavigationService* service = scene ? scene->GetNavigationService() : nullptr;
  return service && service->IsSimulationPaused();
}

// Looked up afresh on each call because the controller may have no layout renderer yet, or one of
// another type. Both cases give null, which callers must expect.
CNavScreenLayoutRenderer* CTQ7NavLayoutMgr::Renderer() const {
  return m_controller ? dynamic_cast<CNavScreenLayoutRenderer*>(m_controller->GetLayoutRenderer()) : nullptr;
}

// The zeros are written first so that each early return leaves a valid empty box. The result is
// left, top, width and height, not the four edges.
void CTQ7NavLayoutMgr::PanelBoxRect(int32 element, int32 out[4]) const {
  out[0] = out[1] = out[2] = out[3] = 0;
  const CNavScreenLayoutRenderer* renderer = Renderer();
  const CNavGuidancePanel* panel = renderer ? renderer->GetPanel() : nullptr;
  if (!panel || renderer->GetLayout() != CNavGuidancePanel::eLTNavigation || !panel->HasHandler(element)) return;
  const recti& box = panel->GetElement(element);
  out[0] = box.left;
  out[1] = box.top;
  out[2] = box.Width();
  out[3] = box.Height();
}

// A paused simulation is not asked about separately here, while ShowNavigationLayout excludes it
// explicitly.
bool CTQ7NavLayoutMgr::GuidanceRuns() {
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller ? m_controller->GetNavigation() : nullptr;
  TQ7_ASSERT_TEXT(navigation != nullptr, "navigation");
  return navigation && (navigation->IsNavigating(false) || navigation->IsSimulating(false));
}

bool CTQ7NavLayoutMgr::IsARToggleBlocked() {
  INavMapServices* services = m_controller ? m_controller->MapServices() : nullptr;
  tq7Api::IMapService* main = services ? services->GetMainMapService() : nullptr;
  return main && m_controller->GetStyleKind(main) == kStepByStepMode;
}

// The map service being drawn may be another than the main one: the style and the augmented view
// are taken from the drawn one, while layout changes act on the main one. The order matters, as
// the item list must be current before the traffic facts are taken, and the facts must be complete
// before the rules, compass and tool bar use them.
void CTQ7NavLayoutMgr::Update() {
  INavInstructionsScene* scene = m_controller ? m_controller->GetScene() : nullptr;
  TQ7_ASSERT_TEXT(scene != nullptr, "CStaticData::GetSceneMgr()");
  INavMapServices* services = m_controller ? m_controller->MapServices() : nullptr;
  tq7Api::IMapService* ms = scene ? scene->GetDrawnMapService() : nullptr;
  TQ7_ASSERT_TEXT(ms != nullptr, "mapService");
  // Cleared ahead of the early return, so that a frame without scene or map service does not keep
  // reporting the elements of an earlier one.
  m_drawn.clear();
  m_ownDrawn.clear();
  TellRenderer();
  if (!scene || !services || !ms) return;
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller->GetNavigation();
  TQ7_ASSERT_TEXT(navigation != nullptr, "navigation");
  tq7Api::IMapService* main = services->GetMainMapService();
  NavLayout::TFrameFacts f;
  f.mainService = ms == main;
  f.styleMode = m_controller->GetStyleKind(ms);
  f.muted = m_controller->IsMuted();
  f.draggingToNeighbour = m_browser.IsDraggingToNeighbour();
  tq7Api::INavigationInstruction* info = m_controller->GetNavigationInfo();
  f.hasNavigationInfo = info != nullptr;
  // Without navigation these facts keep the defaults of TFrameFacts, and the rules still run.
  if (navigation) {
    f.routeOverview = navigation->IsRouteOverviewShown();
    f.betterRouteOnOverview = f.routeOverview && IsBetterRouteOnOverview();
    f.navigating = navigation->IsNavigating(true);
    f.simulating = navigation->IsSimulating(true);
    f.simulationPaused = IsSimulationPaused();
    f.showPosition = navigation->HasGpsFix();
    // The traffic delay shows while a better route saving time waits.
    tq7ApiImpl::CRouteImpl better;
    int32 gain = 0;
    f.betterRouteGain = navigation->GetBetterRoute(&better, &gain) && gain != 0;
  }
  f.menuAvailable = IsMenuAvailable();
  if (CNavigationInfo* own = dynamic_cast<CNavigationInfo*>(info)) {
    f.lanes = own->GetLanesSignature() != 0;
    f.signpost = own->HasSignpost();
  }
  // The item list with the route's instructions (read once per route) and
  // its traffic events of this frame; the traffic elements while one of
  // them lies ahead.
  tq7ApiImpl::CRouteImpl route;
  const bool guided = ReadCurrentRoute(route);
  ReadRouteInstructions(guided ? &route : nullptr);
  if (ReadRouteTrafficItems(guided ? &route : nullptr)) m_bItemsChanged = true;
  SyncItems();
  TellRendererItems();
  // Relies on TellRendererItems having just set m_firstTrafficItem. Events that are all passed
  // still fill the list but give -1, so the traffic elements go away.
  f.traffic = HasTrafficOnRoute() && m_firstTrafficItem != -1;
  // Whatever is not a traffic item counts as an instruction step.
  f.stepIsInstruction = m_browser.GetCurrentItemType() != NavLayout::kItemTraffic;
  f.twoViews = services->IsSplitView();
  f.inAR = services->IsARModeOn(ms);
  f.followingPosition = ms->IsPositionLocked();
  f.anyInAR = services->IsAnyMapServiceInARMode();
  // Runs only in split view and passes over the main service, so secondViewAR speaks of a view
  // beside the main one.
  for (int32 i = 0; f.twoViews && i < services->GetMapServiceCount(); ++i) {
    tq7Api::IMapService* other = services->GetMapServiceAt(i);
    if (other && other != main && services->IsARModeOn(other)) f.secondViewAR = true;
  }
  f.orientation = m_orientation;
  f.nowMs = scene->NowMs();
  m_rules.Update(f);
  UpdateCompass(ms, scene, services, navigation, f);
  m_topToolbar = NavLayout::SelectTopToolbar(f);
  // The tool bars of the screens show the chosen one.
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  if (mvc::ToolbarsControllerImpl* toolbars = util ? util->GetToolbarsController() : nullptr)
    toolbars->setTopToolbar(m_topToolbar);
  // This can change the main map's style, but f.styleMode below still holds the style read at the
  // start of the frame.
  if (m_rules.IsGuidanceLayoutWanted()) ShowGuidanceLayout();
  if (f.styleMode == kStepByStepMode)
    if (CNavScreenLayoutRenderer* renderer = Renderer()) renderer->SetCurrentItem(GetPage());
}

// The compass shows where the style has room for it, not over the world
// map, not in the augmented view and not while the step-by-step card is
// dragged toward a neighbour; during guidance along a vehicle route only
// while the map does not follow the position.
void CTQ7NavLayoutMgr::UpdateCompass(tq7Api::IMapService* ms, INavInstructionsScene* scene, INavMapServices* services,
                                     tq7Api::ITQ7CommonUiNavigation* navigation, const NavLayout::TFrameFacts& f) {
  tq7Api::IMapServicePreferences* prefs = ms->GetPreferences();
  if (!prefs) return;
  TElementRect square;
  // A style without room for the compass is recognised by a zero width or height of this
  // rectangle.
  m_controller->GetElementRect(cui::EMICompass, services->GetViewportWidth(ms), services->GetViewportHeight(ms),
                               square, ms, false);
  bool wanted = true;
  if (square.width == 0 || square.height == 0 || scene->IsWorldMapShown() || f.inAR ||
      (f.styleMode == kStepByStepMode && f.draggingToNeighbour)) {
    wanted = false;
  } else if (navigation) {
    // Starts at 2 so that, if the call leaves it untouched, the rule for type 0 does not apply and
    // the compass stays wanted.
    int32 transport = 2;
    navigation->GetTransportType(&transport);
    if ((f.navigating || f.simulating) && transport == 0) {
      TQ7MapController* views = TQ7MapController::Get();
      // Without a map controller the map counts as not following, so the compass shows.
      wanted = !(views && views->IsFollowingPosition());
    }
  }
  // The preference is written only when it differs, since this runs in every frame.
  if (prefs->IsScreenElementVisible(tq7Api::kScreenElementCompass) != wanted)
    prefs->SetScreenElementVisible(tq7Api::kScreenElementCompass, wanted);
}

// The menu opens through the application's view navigation: available
// unless the application controller runs with its view navigation
// disabled (without one, the screen controller's own menu).
bool CTQ7NavLayoutMgr::IsMenuAvailable() {
  if (!ApplicationController::getInstance()) return true;
  // An application controller that has no view navigation makes the menu unavailable; only the
  // absence of the application controller itself gives true.
  ViewNavigationController* views = ApplicationController::getInstance()->getViewNavigationController();
  return views && views->isEnabled();
}

// The demo panel's alpha needs the scene's clock and is left as it is without a scene, while the
// slide-in and the rules advance regardless.
void CTQ7NavLayoutMgr::Animate() {
  INavInstructionsScene* scene = m_controller ? m_controller->GetScene() : nullptr;
  if (scene) m_rules.UpdateDemoPanelAlpha(scene->NowMs());
  m_browser.SlideInStep();
  m_rules.Animate();
}

// Rebuilds both forms of the item list with the same row numbers. With 12 instructions and 2
// events, rows 0 to 11 are instructions and rows 12 and 13 are events.
void CTQ7NavLayoutMgr::SyncItems() {
  int32 count = m_controller ? m_controller->GetRouteInstructions().GetCount() : 0;
  if (count < 0) count = 0;
  // The count check notices a changed number of instructions by itself: a browser holding 14 rows
  // is rebuilt when 13 instructions and 2 events make 15. Changes that keep the number need
  // m_bItemsChanged.
  if (!m_bItemsChanged && count + int32(m_trafficItems.size()) == m_browser.GetItemCount()) return;
  m_bItemsChanged = false;
  // Chapter 0: the route's instructions, then its traffic events.
  std::vector<NavLayout::TBrowseItem> items(static_cast<size_t>(count));
  for (size_t i = 0; i < items.size(); ++i) items[i].type = NavLayout::kItemInstruction, items[i].index = int32(i);
  items.insert(items.end(), m_trafficItems.begin(), m_trafficItems.end());
  m_browser.SetItems(items);
  // The same list for the layout renderer.
  m_itemModel.assign(items.size(), TStepItem());
  for (size_t i = 0; i < items.size(); ++i) {
    TStepItem& out = m_itemModel[i];
    out.kind = items[i].type;
    if (items[i].type != NavLayout::kItemTraffic) {
      // A route instruction: its entry of the controller's list.
      TRouteInstructionItem entry;
      // GetAt returns 0 on success. A failed entry keeps its row with the kind alone, because
      // dropping it would shift later rows against the browser's list. The controller is present
      // here, as instruction rows exist only when it supplied a count.
      if (m_controller->GetRouteInstructions().GetAt(entry, items[i].index) != 0) continue;
      out.icon = entry.icon;
      out.text = entry.text;
      out.instructionDistance = entry.distance;
      continue;
    }
    out.icon = items[i].icon;
    out.text = items[i].text;
    // Events count their distance back from the destination, instructions from the start of the
    // route, so the two go into separate fields and must not be compared.
    out.eventDistance = items[i].position;
    out.eventLength = items[i].length;
  }
  m_bModelChanged = true;
}

// With base item 4 and a browse offset of 1 the page is 5. A base of -1 is raised to 0 before the
// offset is added, so an offset of 2 gives 2 and not 1.
int32 CTQ7NavLayoutMgr::GetPage() {
  // (A base item below 0, as on an empty list, reads as 0.)
  return (m_browser.GetCurrentItem() < 0 ? 0 : m_browser.GetCurrentItem()) + m_browser.GetBrowseOffset();
}

// Brings the list up to date with the controller's instructions first, but does not read the route
// again as FindTrafficRow does.
int32 CTQ7NavLayoutMgr::FindInstructionRow(int32 index) {
  SyncItems();
  return m_browser.FindItem(NavLayout::kItemInstruction, index);
}

// Distance and length must match exactly, which is why the events are read again before the
// search. If two events share both values, the row of the first is returned.
int32 CTQ7NavLayoutMgr::FindTrafficRow(int32 distanceToDestination, int32 length) {
  tq7ApiImpl::CRouteImpl route;
  const bool guided = ReadCurrentRoute(route);
  ReadRouteInstructions(guided ? &route : nullptr);
  if (ReadRouteTrafficItems(guided ? &route : nullptr)) m_bItemsChanged = true;
  SyncItems();
  const std::vector<NavLayout::TBrowseItem>& items = m_browser.GetItems();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].type == NavLayout::kItemTraffic && items[i].position == distanceToDestination &&
        items[i].length == length)
      return int32(i);
  return -1;
}

void CTQ7NavLayoutMgr::SetPage(int32 page) {
  SyncItems();
  // The renderer is given GetPage below instead of the page passed in, because the browser's base
  // item and browse offset together decide what shows.
  m_browser.SetCurrentItem(page);
  // (Outside the guidance layouts the renderer learns the item next frame.)
  if (CNavScreenLayoutRenderer* renderer = Renderer()) renderer->SetCurrentItem(GetPage());
}

// Only the sign of step counts: -3 does the same as -1, and 0 merely brings the list up to date.
void CTQ7NavLayoutMgr::ShowInstructionPage(int32 step) {
  SyncItems();
  if (step < 0)
    m_browser.ShowPreviousItem();
  else if (step > 0)
    m_browser.ShowNextItem(true);
}

// The browser gets two distances because its rows use two scales: the distance travelled suits
// instructions, the remaining distance suits traffic events. They have to be set before the
// browser picks the current item.
void CTQ7NavLayoutMgr::RefreshCurrentItem() {
  SyncItems();
  tq7Api::INavigationInstruction* info = m_controller ? m_controller->GetNavigationInfo() : nullptr;
  // The distance travelled along the route (instructions count from the start).
  double distance = 0;
  if (CNavigationInfo* own = dynamic_cast<CNavigationInfo*>(info)) distance = own->GetTripDistance();
  m_browser.SetNavigationInfo(info != nullptr, distance, RemainingDistance());
  m_browser.RefreshCurrentItem();
}

int32 CTQ7NavLayoutMgr::GetUnitSystem() { return GetDistanceUnitSetting(); }

// The controller is held by reference to the manager's pointer, so the speed is read live on each
// call; without navigation information it is 0.
float CTQ7NavLayoutMgr::CInstructionSpeed::GetCurrentSpeed() const {
  const tq7Api::INavigationInstruction* info = m_controller ? m_controller->GetNavigationInfo() : nullptr;
  return info ? float(info->GetPositionSpeed()) : 0.0f;
}

// Null tells the formatter that there is no position state, which is different from a known speed
// of 0.
const ITQ7SpeedSource* CTQ7NavLayoutMgr::GetPositionState() {
  return m_controller && m_controller->GetNavigationInfo() ? &m_instructionSpeed : nullptr;
}

// An unknown speed and standing still both read as 0 here.
double CTQ7NavLayoutMgr::GetCurrentSpeed() {
  float current = 0, first = 0, second = 0;
  return m_timeDistanceSpeed.GetSpeeds(GetPositionState(), current, first, second) ? double(current) : 0.0;
}

// GetSpeeds returns the current speed along with the two limits; the current one is ignored here.
// If the formatter has no values, both limits become 0.
void CTQ7NavLayoutMgr::GetSpeedLimit(double& limit, double& second) {
  float current = 0, first = 0, other = 0;
  const bool known = m_timeDistanceSpeed.GetSpeeds(GetPositionState(), current, first, other);
  limit = known ? double(first) : 0.0;
  second = known ? double(other) : 0.0;
}

void CTQ7NavLayoutMgr::SetSpeedLimit(double limit, double second) {
  m_timeDistanceSpeed.SetFirstSpeed(float(limit));
  m_timeDistanceSpeed.SetSecondSpeed(float(second));
}

void CTQ7NavLayoutMgr::SetShownSpeeds(double limit, double second) {
  m_timeDistanceSpeed.SetShownValues(float(limit), float(second));
}

tq7Api::IMapService* CTQ7NavLayoutMgr::MainService() const {
  INavMapServices* services = m_controller ? m_controller->MapServices() : nullptr;
  return services ? services->GetMainMapService() : nullptr;
}

bool CTQ7NavLayoutMgr::HasNavigationControl() { return m_controller && m_controller->GetNavigation(); }

// On failure distance is left untouched, so callers must check the result before using it.
bool CTQ7NavLayoutMgr::GetInstructionDistance(int32 index, double& distance) {
  TRouteInstructionItem item;
  if (!m_controller || m_controller->GetRouteInstructions().GetAt(item, index) != 0) return false;
  distance = item.distance;
  return true;
}

void CTQ7NavLayoutMgr::SelectInstruction(int32 index) {
  if (m_controller) m_controller->GetRouteInstructions().Select(index);
}

void CTQ7NavLayoutMgr::SetShownItem(int32 item) {
  CNavScreenLayoutRenderer* renderer = Renderer();
  TQ7_ASSERT_TEXT(renderer != nullptr, "pLayoutRenderer");
  if (renderer) renderer->SetCurrentItem(item);
}

// This value lasts until TellRendererItems next works it out from the remaining distance.
void CTQ7NavLayoutMgr::SetFirstTrafficItem(int32 item) {
  m_firstTrafficItem = item;
  if (CNavScreenLayoutRenderer* renderer = Renderer()) renderer->SetFirstTrafficItem(item);
}

void CTQ7NavLayoutMgr::SetRendererDragOffset(int32 offset) {
  if (CNavScreenLayoutRenderer* renderer = Renderer()) renderer->SetDragOffset(offset);
}

void CTQ7NavLayoutMgr::Redraw() {
  if (m_controller) m_controller->RequestRedraw();
}

bool CTQ7NavLayoutMgr::AnyMapServiceInAR() {
  INavMapServices* services = m_controller ? m_controller->MapServices() : nullptr;
  return services && services->IsAnyMapServiceInARMode();
}

int32 CTQ7NavLayoutMgr::GetScreenWidth() {
  int32 width = 0, height = 0;
  if (m_controller) m_controller->GetScreenSize(width, height);
  return width;
}

// A result of -1 stands for no main map service. When there is one, the controller is known to
// exist.
int32 CTQ7NavLayoutMgr::GetStyleMode() {
  tq7Api::IMapService* main = MainService();
  return main ? m_controller->GetStyleKind(main) : -1;
}

bool CTQ7NavLayoutMgr::IsFollowingPosition() {
  tq7Api::IMapService* main = MainService();
  return main && main->IsPositionLocked();
}

void CTQ7NavLayoutMgr::StopFollowingPosition() {
  if (tq7Api::IMapService* main = MainService()) main->UnlockPosition();
}

void CTQ7NavLayoutMgr::SelectPreviousRoute() {
  if (m_controller) m_controller->SelectPreviousRoute();
}

void CTQ7NavLayoutMgr::SelectNextRoute() {
  if (m_controller) m_controller->SelectNextRoute();
}

// Without a scene the time is 0, and NowMicros, which multiplies it by 1000, then gives 0 as well.
int64 CTQ7NavLayoutMgr::NowMs() {
  INavInstructionsScene* scene = m_controller ? m_controller->GetScene() : nullptr;
  return scene ? scene->NowMs() : 0;
}

// Remembers the wish and applies it at once only if the main map already shows style 2 or 3. In
// another style it waits in m_requestedMode until ApplyLayoutMode is called.
void CTQ7NavLayoutMgr::SetLayoutMode(int32 mode) {
  INavMapServices* services = m_controller ? m_controller->MapServices() : nullptr;
  TQ7_ASSERT_TEXT(services != nullptr, "mapService");
  if (!services) return;
  // While a map view is in augmented mode only the guidance layout can be requested; another
  // request is dropped and the earlier one stays in force.
  if (mode != kGuidanceMode && services->IsAnyMapServiceInARMode()) return;
  m_requestedMode = mode;
  tq7Api::IMapService* main = services->GetMainMapService();
  const int32 kind = main ? m_controller->GetStyleKind(main) : -1;
  if (kind == kGuidanceMode || kind == kStepByStepMode) ApplyLayoutMode();
}

// Does nothing when the main map already has the requested style, so repeated requests from one
// frame to the next neither reset a drag nor restart the slide-in.
void CTQ7NavLayoutMgr::ApplyLayoutMode() {
  INavMapServices* services = m_controller ? m_controller->MapServices() : nullptr;
  tq7Api::IMapService* main = services ? services->GetMainMapService() : nullptr;
  TQ7_ASSERT_TEXT(main != nullptr, "mapService");
  if (!main) return;
  // Read before the switch, since the slide-in below depends on the style being left.
  const int32 previous = m_controller->GetStyleKind(main);
  TQ7_ASSERT_TEXT(previous != -1, "currentStyle");
  if (previous == -1 || previous == m_requestedMode) return;
  m_controller->SetDisplayStyleKind(m_requestedMode, main);
  // A drag begun in the old layout must not carry its offset into the new one.
  m_browser.ResetDrag();
  if (m_requestedMode == kStepByStepMode) {
    m_browser.StopSlideIn();
  } else if (m_requestedMode == kGuidanceMode) {
    RefreshCurrentItem();
    // The panel slides in only when guidance is entered from a style other than step-by-step.
    // SetLayoutMode applies modes only from style 2 or 3, so a request through it changes 3 to 2
    // and ends in StopSlideIn; the slide-in needs a direct call of ApplyLayoutMode.
    if (previous != kStepByStepMode)
      m_browser.StartSlideIn();
    else
      m_browser.StopSlideIn();
  }
}

// True means that guidance runs and the step-by-step layout was requested. SetLayoutMode can still
// turn the request down while a view is in augmented mode.
bool CTQ7NavLayoutMgr::ShowNavigationLayout() {
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller ? m_controller->GetNavigation() : nullptr;
  TQ7_ASSERT_TEXT(navigation != nullptr, "navigation");
  if (!navigation) return false;
  // A paused simulation keeps the guidance layout.
  const bool runs = navigation->IsNavigating(false) || (navigation->IsSimulating(false) && !IsSimulationPaused());
  if (!runs) return false;
  m_rules.EnterFullScreen(*this);
  SetLayoutMode(kStepByStepMode);
  return true;
}

// Leaves the map alone in other styles, so browsing is not interrupted when the rules ask for
// guidance. Update may call it frame after frame; once style 2 shows, ApplyLayoutMode returns
// early.
void CTQ7NavLayoutMgr::ShowGuidanceLayout() {
  INavMapServices* services = m_controller ? m_controller->MapServices() : nullptr;
  tq7Api::IMapService* main = services ? services->GetMainMapService() : nullptr;
  const int32 kind = main ? m_controller->GetStyleKind(main) : -1;
  if ((kind != kGuidanceMode && kind != kStepByStepMode) || !GuidanceRuns()) return;
  m_rules.EnterFullScreen(*this);
  SetLayoutMode(kGuidanceMode);
}

// Full screen is refused only when the setting was read and is off. Missing settings or a failed
// read allow it.
bool CTQ7NavLayoutMgr::FullScreenAllowed() {
  CTQ7CommonUiSettings* settings = m_controller ? m_controller->GetSettings() : nullptr;
  bool on = true;
  return !(settings && settings->GetBool(CTQ7CommonUiSettings::EUCSFullScreen, on) && !on);
}

void CTQ7NavLayoutMgr::OnSetFullScreenMode(bool fullScreen) {
  if (ITQ7CommonUiHost* host = m_controller ? m_controller->GetHostListener() : nullptr)
    host->OnSetFullScreenMode(fullScreen);
}

void CTQ7NavLayoutMgr::ClearBarFlag() {
  if (m_controller) m_controller->SetToolbarFlag(false);
}

}  // namespace tq7CommonUi
