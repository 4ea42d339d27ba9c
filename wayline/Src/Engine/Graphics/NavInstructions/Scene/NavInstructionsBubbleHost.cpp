/*
 * Answers the information bubble's questions about its surroundings and carries out the actions of
 * its rows. Each call is passed on to the controller, its main map service, its scene, its
 * navigation or the renderer, and the host itself keeps no state besides the reference to the
 * controller. Those partners are fetched afresh on each call and may be absent, in which case a
 * neutral answer such as false, 0 or an empty rectangle is given. The handler that shows a place's
 * details is the exception: it is set once for all hosts and also serves callers that have no
 * host.
 */
#include "Engine/Graphics/NavInstructions/Scene/NavInstructionsBubbleHost.h"

#include <cmath>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Graphics/Renderer.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"

// Turns the element's position and size into the left, top, right and bottom edges that recti
// takes: x 10, y 20, width 100 and height 50 give (10, 20, 110, 70). An element that is not found
// gives an empty rectangle at 0, 0, except for the free part of the map.
recti CNavInstructionsBubbleHost::GetItemRect(cui::TMapItem item) {
  int32 w = 0, h = 0;
  m_controller.GetScreenSize(w, h);
  TElementRect r;
  tq7Api::IMapService* main = m_controller.MapServices() ? m_controller.MapServices()->GetMainMapService() : nullptr;
  const bool found = m_controller.GetElementRect(int32(item), w, h, r, main, false, nullptr);
  // The free part of the map: the whole screen when the style leaves it out.
  if (item == cui::EMIEmptySpace && (!found || r.width <= 0 || r.height <= 0)) return recti(0, 0, w, h);
  if (!found) return recti(0, 0, 0, 0);
  return recti(r.x, r.y, r.x + r.width, r.y + r.height);
}

void CNavInstructionsBubbleHost::GetScreenSize(int32& width, int32& height) { m_controller.GetScreenSize(width, height); }

// Simulation is asked first and wins: while one runs the mode is 2, whatever IsNavigating would
// say. Without a navigation object the caller gets a default TRouteState.
TRouteState CNavInstructionsBubbleHost::GetRouteState() {
  TRouteState s;
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller.GetNavigation();
  if (!navigation) return s;
  const bool simulating = navigation->IsSimulating(true);
  s.active = simulating || navigation->IsNavigating(true);
  s.mode = simulating ? 2 : 0;
  return s;
}

tq7PWString CNavInstructionsBubbleHost::GetLocalizedString(int32 id) { return m_controller.GetUIString(id); }

// Finds out by having the scene produce a small 8 x 8 image, which is then thrown away. The sign
// is tested before the cast, since -1 would otherwise become a huge unsigned id.
bool CNavInstructionsBubbleHost::IconExists(int32 id) {
  CSceneMgr* scene = Renderer().GetSceneManager();
  tq7POffscreen image;
  return scene && id >= 0 && scene->GetIconImage(uint32(id), 8, 8, image);
}

int32 CNavInstructionsBubbleHost::GetPoiHalfIconSize() {
  // The POI layers' icon size in millimetres (24 without the property),
  // 4.8 times that while the labels draw large symbols.
  CSceneMgr* scene = Renderer().GetSceneManager();
  float size = 24.0f;
  CLayerMgr* layers = scene ? scene->GetLayerMgr() : nullptr;
  // The default is set again on failure, so whatever the failed call may have left in size is not
  // used.
  if (!layers || !layers->GetLayerFloatProperty(size, CLayerMgr::ePois, 0, CLayer::eFloat0)) size = 24.0f;
  CLabelMgr* labels = scene ? scene->GetLabelMgr() : nullptr;
  if (labels && labels->IsLargeSymbolMode()) size *= 4.8f;
  // Millimetres times pixels per millimetre, halved and rounded. At 2 pixels per mm, 24 gives 24
  // pixels; with large symbols 24 x 4.8 = 115.2 gives 115.
  return int32(std::lround(0.5 * double(size) * double(Renderer().GetPixelsPerMm())));
}

// False when there is no navigation layout or it draws no background of its own, so the caller can
// tell that nothing was drawn here.
bool CNavInstructionsBubbleHost::DrawBackground(const recti& bubble, const recti& iconSegment,
                                                const std::vector<const CBubbleItem*>& rows, int32 selected,
                                                int32 anchorX, bool noTail) {
  CTQ7NavLayoutMgr* layout = m_controller.GetNavLayout();
  return layout && layout->DrawBubbleBackground(bubble, iconSegment, rows, selected, anchorX, noTail);
}

void CNavInstructionsBubbleHost::Redraw() { m_controller.RequestRedraw(); }

// The map service reports success as 0, which becomes true here. On false, out holds no usable
// point.
bool CNavInstructionsBubbleHost::GetPlaceScreenPosition(double latitude, double longitude, vec2i& out) {
  const tq7Api::IMapService* main =
      m_controller.MapServices() ? m_controller.MapServices()->GetMainMapService() : nullptr;
  return main && main->GetScreenPosition(out, tq7ApiImpl::TCoordinates(latitude, longitude)) == 0;
}

bool CNavInstructionsBubbleHost::IsWorldMapShown() {
  INavInstructionsScene* scene = m_controller.GetServices().scene;
  return scene && scene->IsWorldMapShown();
}

bool CNavInstructionsBubbleHost::IsPlaceBeyondHorizon(double latitude, double longitude) {
  INavInstructionsScene* scene = m_controller.GetServices().scene;
  return scene && scene->IsPlaceBeyondHorizon(latitude, longitude);
}

int32 CNavInstructionsBubbleHost::GetSkyHeight() {
  INavInstructionsScene* scene = m_controller.GetServices().scene;
  return scene ? scene->GetSkyHeight() : 0;
}

int32 CNavInstructionsBubbleHost::GetMapViewPerspective() {
  tq7Api::IMapService* main = m_controller.MapServices() ? m_controller.MapServices()->GetMainMapService() : nullptr;
  tq7Api::IMapServicePreferences* prefs = main ? main->GetPreferences() : nullptr;
  return prefs ? prefs->GetMapViewPerspective() : 0;
}

void CNavInstructionsBubbleHost::CloseBubble() { m_controller.HideBubble(false); }

// Moves the map so that the place lies at the given screen point. True means that the move is
// still under way and the listener will hear its end; on false the caller must not wait for the
// listener.
bool CNavInstructionsBubbleHost::BringPlaceTo(double latitude, double longitude, const vec2i& point,
                                              tq7Api::IProgressListener* listener) {
  tq7Api::IMapService* main = m_controller.MapServices() ? m_controller.MapServices()->GetMainMapService() : nullptr;
  if (!main) return false;
  if (IMapOperations* ops = m_controller.GetServices().mapOperations) {
    ops->AnimateTo(main, latitude, longitude, point.x, point.y, listener);
    // A move that ended at once (or was not animated) has nothing to wait for.
    return ops->IsMoving(main);
  }
  // Without map operations the map service is centred directly, at its present zoom level. The
  // listener takes no part in this path, hence the false below.
  main->CentreOnPosition(tq7ApiImpl::TCoordinates(latitude, longitude), main->GetZoomLevel(), point.x, point.y, 1);
  return false;
}

// The three numbers are handed to the navigation unchanged; only the landmark's coordinates are
// used for the route, its text just for the log.
void CNavInstructionsBubbleHost::StartRoute(const TBubbleLandmark& landmark, int32 a, int32 b, int32 c) {
  TQ7_LOG(TQ7_LOG_INFO, "CNavInstructionsBubbleHost::StartRoute(%s, %d, %d, %d)", tq7PAString(landmark.text).GetString(),
          a, b, c);
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller.GetNavigation();
  // The navigation routes to the row's place (a row without one has nowhere to go).
  if (!navigation || !landmark.hasPlace) return;
  navigation->StartGuidance(landmark.latitude, landmark.longitude, a, b, c);
}

void CNavInstructionsBubbleHost::RouteFollowUp() {
  if (tq7Api::ITQ7CommonUiNavigation* navigation = m_controller.GetNavigation()) navigation->GuidanceFollowUp(0, 1);
}

namespace {
// Shared by all hosts and by the static ShowDetails. It stays set until SetDetailsHandler replaces
// it, so whoever registers a function must reset it to null before that function stops being
// usable.
CNavInstructionsBubbleHost::DetailsHandler g_detailsHandler = nullptr;
}  // namespace

void CNavInstructionsBubbleHost::SetDetailsHandler(DetailsHandler handler) { g_detailsHandler = handler; }

void CNavInstructionsBubbleHost::ShowLandmarkDetails(const TBubbleLandmark& landmark) {
  ShowDetails(m_controller, landmark);
}

// Static, so that a row's details can be requested without a host. The row is matched to the
// bubble's items by name alone: the first item with the same text is shown, even if a later one
// has that text too. The handler is called once at most.
void CNavInstructionsBubbleHost::ShowDetails(CNavInstructionsRenderer& controller, const TBubbleLandmark& landmark) {
  TQ7_LOG(TQ7_LOG_INFO, "CNavInstructionsBubbleHost::ShowLandmarkDetails(%s)", tq7PAString(landmark.text).GetString());
  if (!g_detailsHandler) return;
  // The row's place among the bubble's items, else the bubble's own place.
  for (const TStoredLandmark& item : controller.GetBubbleItems())
    if (TQ7StrCmp(item.name.GetString(), landmark.text.GetString()) == 0) return g_detailsHandler(item);
  g_detailsHandler(controller.GetBubblePlace());
}

void CNavInstructionsBubbleHost::OpenWebView(const tq7PWString& title, const tq7PWString&, double, double) {
  TQ7_LOG(TQ7_LOG_INFO, "CNavInstructionsBubbleHost::OpenWebView(%s)", tq7PAString(title).GetString());
}

void CNavInstructionsBubbleHost::RoutePointAction(int32 code, int32 id) {
  TQ7_LOG(TQ7_LOG_INFO, "CNavInstructionsBubbleHost::RoutePointAction(%d, %d)", code, id);
}
