// Per map service: its touch handler, its set of display styles and the
// style in use, made and dropped as the map services come and go, and the
// camera settings handed over when a map service enters AR mode.
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Graphics/NavInstructions/TouchHost.h"
#include "Platform/Logger.h"

namespace {

// A null arFile means that the style has no AR variant. The step-by-step style names the same file
// twice, so it has one that looks alike.
struct TStyleFile {
  int32 kind;
  const wchar* file;
  const wchar* arFile;
};

// In load order.
const TStyleFile kStyleFiles[] = {
    {eDSKMap, u"MapStyle.xml", nullptr},
    {eDSKStatus, u"StatusStyle.xml", u"StatusStyle_AR.xml"},
    {eDSKRouteInfo, u"RouteInfoStyle.xml", nullptr},
    {eDSKNavigation, u"NavigationStyle.xml", u"NavigationStyle_AR.xml"},
    {eDSKStepByStep, u"NavigationStyle_StepByStep.xml", u"NavigationStyle_StepByStep.xml"},
};

}  // namespace

CNavInstructionsDisplayStyle* CNavInstructionsRenderer::GetCurrentStyle(tq7Api::IMapService* ms) const {
  auto it = m_currentStyles.find(ms);
  return it == m_currentStyles.end() ? nullptr : it->second;
}

// The value -1 stands for no style and is what OnMapServiceCreated tests for before it passes a
// kind on to another map service.
int32 CNavInstructionsRenderer::GetStyleKind(tq7Api::IMapService* ms) const {
  const CNavInstructionsDisplayStyle* s = GetCurrentStyle(ms);
  return s ? s->GetId() : -1;
}

// Asking for an unknown map service adds an empty entry to m_styleSets. An entry alone therefore
// proves nothing, and callers have to test the pointer.
CNavInstructionsStyleList* CNavInstructionsRenderer::GetStyleSet(tq7Api::IMapService* ms) { return m_styleSets[ms]; }

void CNavInstructionsRenderer::LoadStyles(tq7Api::IMapService* ms, CNavInstructionsStyleList* set) {
  (void)ms;
  for (const TStyleFile& f : kStyleFiles) set->Add(f.kind, f.file, f.arFile);
}

// The current style of a map service is found in its set, so the entry in m_currentStyles must be
// dropped before this call or replaced after it.
void CNavInstructionsRenderer::ReleaseStyleSet(tq7Api::IMapService* ms) {
  auto it = m_styleSets.find(ms);
  if (it == m_styleSets.end()) return;
  if (it->second) it->second->Destroy();
  m_styleSets.erase(it);
}

// Can be repeated for the same map service: the old handler, buttons and style set are given up
// before new ones take their place.
bool CNavInstructionsRenderer::OnMapServiceCreated(tq7Api::IMapService* ms) {
  if (!ms) return false;
  // A reference into the map, null for a new key, so the delete below does nothing the first time
  // and frees the old handler later on.
  CTQ7CommonUiTouchHandler*& handler = m_touchHandlers[ms];
  delete handler;
  handler = new CTQ7CommonUiTouchHandler(ms, m_touchHost.get());

  CMapActions*& actions = m_mapActions[ms];
  if (actions) actions->Release(true);
  delete actions;
  actions = new CMapActions(ms);
  if (actions) {
    actions->Release(false);
    actions->CustomInitialization();
  }

  ReleaseStyleSet(ms);
  CNavInstructionsStyleList* set = CNavInstructionsStyleList::Create();
  m_styleSets[ms] = set;
  if (set) LoadStyles(ms, set);

  // The main map service starts with the plain map style, whereas any other takes the kind the
  // main one has now. Without a main map service or a style set, the other one gets a null entry.
  if (ms == Main()) {
    if (m_positionListener) m_positionListener->SetMapService(ms);
    SetDisplayStyleKind(eDSKMap, ms);
    return true;
  }
  const int32 kind = Main() ? GetStyleKind(Main()) : -1;
  m_currentStyles[ms] = set && kind >= 0 ? set->FindById(kind) : nullptr;
  return true;
}

void CNavInstructionsRenderer::AdoptExistingMapServices() {
  if (!m_mapServices) return;
  // A null set counts as unknown, since GetStyleSet can leave such entries behind. The loop below
  // meets the main map service again and skips it once its set is there.
  auto known = [this](tq7Api::IMapService* ms) {
    auto it = m_styleSets.find(ms);
    return it != m_styleSets.end() && it->second;
  };
  // The main map service first: the others take its style kind.
  tq7Api::IMapService* main = Main();
  if (main && !known(main)) OnMapServiceCreated(main);
  for (int32 i = 0; i < m_mapServices->GetMapServiceCount(); ++i) {
    tq7Api::IMapService* ms = m_mapServices->GetMapServiceAt(i);
    if (ms && !known(ms)) OnMapServiceCreated(ms);
  }
}

// Pointers to the map service held elsewhere are cleared first. The handler and the buttons are
// taken out of their maps before they are deleted, so nothing that runs during the deletion can
// look them up half destroyed.
bool CNavInstructionsRenderer::OnMapServiceDestroyed(tq7Api::IMapService* ms) {
  if (!ms) return false;
  if (CTQ7CommonUiTouchHandler::LastTouched() == ms) CTQ7CommonUiTouchHandler::LastTouched() = nullptr;
  if (m_positionListener && m_positionListener->GetMapService() == ms) m_positionListener->SetMapService(nullptr);
  if (ms == Main())
    if (CTQ7CommonUiSettings* settings = GetSettings()) settings->AttachMapService(nullptr);
  // Goes before ReleaseStyleSet, as the style it points to comes from that set.
  m_currentStyles.erase(ms);
  auto t = m_touchHandlers.find(ms);
  if (t != m_touchHandlers.end()) {
    CTQ7CommonUiTouchHandler* handler = t->second;
    m_touchHandlers.erase(t);
    delete handler;
  }
  ReleaseStyleSet(ms);
  auto a = m_mapActions.find(ms);
  if (a != m_mapActions.end()) {
    CMapActions* actions = a->second;
    m_mapActions.erase(a);
    if (actions) actions->Release(true);
    delete actions;
  }
  OnViewportChanged();
  return true;
}

// A setting that cannot be read ends the method with false, but what was applied up to then stays:
// the camera height may already be set when the field of view fails.
bool CNavInstructionsRenderer::OnStartARMode(tq7Api::IMapService* ms) {
  CTQ7CommonUiSettings* settings = GetSettings();
  if (!settings || !ms) return false;
  double height = 0;
  if (!settings->GetDouble(CTQ7CommonUiSettings::EUCSCameraHeight, height)) return false;
  // The stored height is in the user's units, and values other than 1 and 2 leave it unchanged. A
  // height of 5 with unit 2 becomes 5 * 0.3048 = 1.524.
  const int32 units = m_services.scene ? m_services.scene->GetUnitSystem() : 0;
  if (units == 1) height *= 0.9144;
  if (units == 2) height *= 0.3048;
  ms->SetCameraHeight(float(height));
  bool automatic = false;
  if (!settings->GetBool(CTQ7CommonUiSettings::EUCSCameraAutomaticFOV, automatic)) return false;
  ms->SetAutomaticFieldOfView(automatic);
  // The two fixed angles are read only when needed, so their absence does no harm in automatic
  // mode.
  if (!automatic) {
    double h = 0, v = 0;
    if (!settings->GetDouble(CTQ7CommonUiSettings::EUCSCameraHorizontalFOVAngle, h) || !settings->GetDouble(CTQ7CommonUiSettings::EUCSCameraVerticalFOVAngle, v))
      return false;
    ms->SetFieldOfView(float(h), float(v));
  }
  if (ms != Main()) tq7Api::HideCompass(*ms);
  if (!ms->IsViewSetUp()) ms->ResetView(0, 0, -1);
  for (int32 which = 0; which < 3; ++which) ms->SetViewSetting(3, which, 12, -1);
  if (CNavInstructionsStyleList* set = GetStyleSet(ms)) set->ResetCachedLayout();
  // The main map's layout is also dropped from the cache when another map service enters AR mode;
  // OnStopARMode does the same on the way back.
  if (ms != Main() && Main())
    if (CNavInstructionsStyleList* set = GetStyleSet(Main())) set->ResetCachedLayout();
  return true;
}

bool CNavInstructionsRenderer::OnStopARMode(tq7Api::IMapService* ms) {
  if (CNavInstructionsStyleList* set = ms ? GetStyleSet(ms) : nullptr) set->ResetCachedLayout();
  tq7Api::IMapService* main = Main();
  if (ms != main && main)
    if (CNavInstructionsStyleList* set = GetStyleSet(main)) set->ResetCachedLayout();
  if (main) {
    tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
    const bool guiding = navigation && (navigation->IsNavigating(true) || navigation->IsSimulating(true));
    // Without guidance the main map returns to the plain map style and m_followAfterAR is left
    // alone. Past this block navigation cannot be null, because guiding requires it.
    if (!guiding) {
      SetDisplayStyleKind(eDSKMap, main);
      OnViewportChanged();
      return true;
    }
    m_followAfterAR = navigation->HasGpsFix() && GetStyleKind(main) != eDSKRouteInfo;
  } else {
    TQ7_LOG(TQ7_LOG_WARNING, "[split_view] Primary map service undefined");
  }
  OnViewportChanged();
  return true;
}

bool CNavInstructionsRenderer::OnStartRendering(tq7Api::IMapService* ms) {
  tq7Api::IMapService* main = Main();
  if (ms && ms == main)
    if (CTQ7CommonUiSettings* settings = GetSettings()) settings->AttachMapService(ms);
  // A second map starts with the main map's view and route. One in AR mode is left out, since its
  // camera is set by OnStartARMode.
  if (ms && main && ms != main && !(m_mapServices && m_mapServices->IsARModeOn(ms))) {
    CopyMapView(main, ms);
    CopyMapRoute(main, ms);
  }
  if (CNavInstructionsDisplayStyle* style = GetCurrentStyle(ms)) {
    style->ResetScreenSize();
    style->ResetCachedLayout();
  }
  UpdateViewports();
  return true;
}

// What is matched is the point in the middle of each viewport, so the two may differ in size:
// (400, 240) of an 800 by 480 source lands on (200, 240) of a 400 by 480 target. Animations are
// stopped on both first, as a running one could move the view again. If the middle cannot be
// turned into coordinates, the target is not moved.
void CNavInstructionsRenderer::CopyMapView(tq7Api::IMapService* source, tq7Api::IMapService* target) {
  IMapOperations* ops = m_services.mapOperations;
  if (!source || !target || !ops || !m_mapServices) return;
  for (tq7Api::IMapService* ms : {source, target})
    if (ops->IsFreeViewAnimating(ms)) ops->StopFreeViewAnimation(ms);
  double latitude = 0, longitude = 0;
  if (!ops->ScreenToMap(source, m_mapServices->GetViewportWidth(source) / 2,
                        m_mapServices->GetViewportHeight(source) / 2, latitude, longitude))
    return;
  const double zoom = ops->GetZoom(source);
  ops->CentreAt(target, latitude, longitude, zoom, m_mapServices->GetViewportWidth(target) / 2,
                m_mapServices->GetViewportHeight(target) / 2);
  ops->SetHeading(target, ops->GetHeading(source));
}

void CNavInstructionsRenderer::CopyMapRoute(tq7Api::IMapService* source, tq7Api::IMapService* target) {
  IMapOperations* ops = m_services.mapOperations;
  if (!source || !target || !ops) return;
  INavInstructionsScene* scene = m_services.scene;
  // Setting the route on the copy must not pass for a new route, so the scene's flag is saved
  // before and put back after.
  const bool changed = scene && scene->GetRouteChanged();
  ops->SetRoute(target, ops->GetRoute(source), ops->GetRouteName(source));
  if (scene) scene->SetRouteChanged(changed);
}

// A map that stops rendering may never see the fingers on it lifted. Left in place, those touches
// would make the next press look like a second finger.
bool CNavInstructionsRenderer::OnStopRendering(tq7Api::IMapService* ms) {
  UpdateViewports();
  if (ms) {
    auto t = m_touchHandlers.find(ms);
    if (t != m_touchHandlers.end() && t->second) t->second->ClearTouches();
  }
  return true;
}
