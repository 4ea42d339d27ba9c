#include "Engine/TQ7CommonUi/NavLayoutMgr.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/TQ7CommonUi/NavScreenLayoutRenderer.h"

namespace tq7CommonUi {

CTQ7NavLayoutMgr::CTQ7NavLayoutMgr(CNavInstructionsRenderer* controller) : m_controller(controller) {
  TQ7_ASSERT_TEXT(controller != nullptr, "m_commonUI");
  m_rules.ResetVisibility(true);
  m_rules.ResetIcons(true);
}

CTQ7NavLayoutMgr::~CTQ7NavLayoutMgr() {}

CNavScreenLayoutRenderer* CTQ7NavLayoutMgr::Renderer() const {
  return m_controller ? dynamic_cast<CNavScreenLayoutRenderer*>(m_controller->GetLayoutRenderer()) : nullptr;
}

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

void CTQ7NavLayoutMgr::Update() {
  INavInstructionsScene* scene = m_controller ? m_controller->GetScene() : nullptr;
  TQ7_ASSERT_TEXT(scene != nullptr, "CStaticData::GetSceneMgr()");
  INavMapServices* services = m_controller ? m_controller->MapServices() : nullptr;
  tq7Api::IMapService* ms = scene ? scene->GetDrawnMapService() : nullptr;
  TQ7_ASSERT_TEXT(ms != nullptr, "mapService");
  m_drawn.clear();
  if (!scene || !services || !ms) return;
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller->GetNavigation();
  TQ7_ASSERT_TEXT(navigation != nullptr, "navigation");
  tq7Api::IMapService* main = services->GetMainMapService();
  NavLayout::TFrameFacts f;
  f.mainService = ms == main;
  f.styleMode = m_controller->GetStyleKind(ms);
  f.muted = m_controller->IsMuted();
  f.draggingToNeighbour = false;  // (no drags of the card yet)
  tq7Api::INavigationInstruction* info = m_controller->GetNavigationInfo();
  f.hasNavigationInfo = info != nullptr;
  if (navigation) {
    f.routeOverview = navigation->IsRouteOverviewShown();
    f.navigating = navigation->IsNavigating(true);
    f.simulating = navigation->IsSimulating(true);
    f.showPosition = navigation->HasGpsFix();
  }
  if (CNavigationInfo* own = dynamic_cast<CNavigationInfo*>(info)) f.lanes = own->GetLanesSignature() != 0;
  f.twoViews = services->IsSplitView();
  f.inAR = services->IsARModeOn(ms);
  f.orientation = m_orientation;
  f.nowMs = scene->NowMs();
  m_rules.Update(f);
  m_topToolbar = NavLayout::SelectTopToolbar(f);
  if (f.styleMode == kStepByStepMode)
    if (CNavScreenLayoutRenderer* renderer = Renderer()) renderer->SetCurrentItem(m_currentItem);
}

void CTQ7NavLayoutMgr::DrawElement(int32 id, int32 viewportWidth, int32 viewportHeight, int32 x, int32 y,
                                   int32 width, int32 height, int32 arrowPercent) {
  (void)viewportWidth, (void)viewportHeight, (void)x, (void)y, (void)width, (void)height, (void)arrowPercent;
  if (IsElementVisible(id)) m_drawn.push_back(id);
}

void CTQ7NavLayoutMgr::Animate() {
  INavInstructionsScene* scene = m_controller ? m_controller->GetScene() : nullptr;
  if (scene) m_rules.UpdateDemoPanelAlpha(scene->NowMs());
  m_rules.Animate();
}

void CTQ7NavLayoutMgr::SetPage(int32 page) {
  m_currentItem = page < 0 ? 0 : page;
  if (CNavScreenLayoutRenderer* renderer = Renderer()) renderer->SetCurrentItem(m_currentItem);
}

void CTQ7NavLayoutMgr::SetLayoutMode(int32 mode) {
  INavMapServices* services = m_controller ? m_controller->MapServices() : nullptr;
  TQ7_ASSERT_TEXT(services != nullptr, "mapService");
  if (!services) return;
  if (mode != kGuidanceMode && services->IsAnyMapServiceInARMode()) return;
  m_requestedMode = mode;
  tq7Api::IMapService* main = services->GetMainMapService();
  const int32 kind = main ? m_controller->GetStyleKind(main) : -1;
  if (kind == kGuidanceMode || kind == kStepByStepMode) ApplyLayoutMode();
}

void CTQ7NavLayoutMgr::ApplyLayoutMode() {
  INavMapServices* services = m_controller ? m_controller->MapServices() : nullptr;
  tq7Api::IMapService* main = services ? services->GetMainMapService() : nullptr;
  TQ7_ASSERT_TEXT(main != nullptr, "mapService");
  if (!main) return;
  const int32 previous = m_controller->GetStyleKind(main);
  TQ7_ASSERT_TEXT(previous != -1, "currentStyle");
  if (previous == -1 || previous == m_requestedMode) return;
  m_controller->SetDisplayStyleKind(m_requestedMode, main);
  if (m_requestedMode == kStepByStepMode) {
    m_dragOffset = m_nextStreetSlideIn = m_arrivalSlideIn = 0;
    m_slideInStart = -1;
  } else if (m_requestedMode == kGuidanceMode) {
    m_dragOffset = 0;
    // (The slide-in of the guidance panels is not animated: it starts done.)
    m_nextStreetSlideIn = m_arrivalSlideIn = 0;
    m_slideInStart = -1;
  }
}

bool CTQ7NavLayoutMgr::ShowNavigationLayout() {
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller ? m_controller->GetNavigation() : nullptr;
  TQ7_ASSERT_TEXT(navigation != nullptr, "navigation");
  if (!navigation) return false;
  const bool runs = navigation->IsNavigating(false) || navigation->IsSimulating(false);
  if (!runs) return false;
  m_rules.EnterFullScreen(*this);
  SetLayoutMode(kStepByStepMode);
  return true;
}

void CTQ7NavLayoutMgr::ShowGuidanceLayout() {
  INavMapServices* services = m_controller ? m_controller->MapServices() : nullptr;
  tq7Api::IMapService* main = services ? services->GetMainMapService() : nullptr;
  const int32 kind = main ? m_controller->GetStyleKind(main) : -1;
  if ((kind != kGuidanceMode && kind != kStepByStepMode) || !GuidanceRuns()) return;
  m_rules.EnterFullScreen(*this);
  SetLayoutMode(kGuidanceMode);
}

bool CTQ7NavLayoutMgr::FullScreenAllowed() {
  CTQ7CommonUiSettings* settings = m_controller ? m_controller->GetSettings() : nullptr;
  bool on = true;
  return !(settings && settings->GetBool("FullScreen", on) && !on);
}

void CTQ7NavLayoutMgr::OnSetFullScreenMode(bool fullScreen) {
  if (ITQ7CommonUiHost* host = m_controller ? m_controller->GetHostListener() : nullptr)
    host->OnSetFullScreenMode(fullScreen);
}

}  // namespace tq7CommonUi
