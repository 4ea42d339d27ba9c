// The controller's listener lists and their fan-out, and the small
// forwards of the screens: layout scale, API level, deferred view updates,
// the stored navigation request.
#include <LandmarkApi.h>

#include <cmath>
#include <cstdint>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/contactsutil/ContactsManager.h"
#include "Platform/Periphery/RouteTrafficEvent.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Logger.h"
#include "Platform/Services/Numeric.h"
#include "Platform/Timers.h"

// The null test comes before the conversion to the interface, so that callers get a plain null
// while there is no provider.
tq7Api::INetworkProvider* CNavInstructionsRenderer::GetNetworkProviderObject() const {
  return m_networkProvider ? static_cast<tq7Api::INetworkProvider*>(m_networkProvider) : nullptr;
}

ExtrasDownloadManager* CNavInstructionsRenderer::GetExtrasDownloadManager() const {
  return ExtrasDownloadManager::Instance();
}

mvc::IContactManager* CNavInstructionsRenderer::GetContactManager() const { return mvc::IContactManager::getInstance(); }

void CNavInstructionsRenderer::OnPlaySoundStarted() {
  FanOut(m_playSoundListeners, [](tq7Api::ITQ7PlaySoundListener* l) { l->OnPlaySoundStarted(); });
}

void CNavInstructionsRenderer::OnPlaySoundFinished() {
  FanOut(m_playSoundListeners, [](tq7Api::ITQ7PlaySoundListener* l) { l->OnPlaySoundFinished(); });
}

void CNavInstructionsRenderer::OnNotificationsChanged() {
  FanOut(m_notificationListeners, [](tq7Api::ITQ7LocalNotificationsListener* l) { l->OnNotificationsChanged(); });
}

void CNavInstructionsRenderer::OnNotificationsCleared() {
  FanOut(m_notificationListeners, [](tq7Api::ITQ7LocalNotificationsListener* l) { l->OnNotificationsCleared(); });
}

// The lambda holds the arguments by reference, which is fine only as long as FanOut calls the
// listeners before this method returns. Putting the calls off would need copies of them.
void CNavInstructionsRenderer::OnNotification(int32 id, int32 kind, const tq7PWString& text) {
  FanOut(m_notificationListeners,
         [&](tq7Api::ITQ7LocalNotificationsListener* l) { l->OnNotification(id, kind, text); });
}

// The utility object's debug flag is switched before the listeners hear of it, so a listener that
// looks at the flag finds the new value.
void CNavInstructionsRenderer::OnReleaseLogging(bool on) {
  if (::CTQ7CommonUiUtil* util = ::CTQ7CommonUiUtil::Get()) util->SetDebugFlag(on);
  FanOut(m_loggingListeners, [&](tq7Api::ITQ7LoggingListener* l) { l->OnReleaseLogging(on); });
}

void CNavInstructionsRenderer::OnAlertZoneAdded(double latitude, double longitude, int32 radius,
                                                const tq7PWString& id) {
  FanOut(m_alertsListeners,
         [&](tq7Api::ITQ7AlertsListener* l) { l->OnAlertZoneAdded(latitude, longitude, radius, id); });
}

void CNavInstructionsRenderer::OnAlertZoneRemoved(const tq7PWString& id) {
  FanOut(m_alertsListeners, [&](tq7Api::ITQ7AlertsListener* l) { l->OnAlertZoneRemoved(id); });
}

// Maps the index 0, 1 or 2 to the scale 1.0, 1.25 or 1.5 and stores the scale, not the index. Any
// other index is ignored.
void CNavInstructionsRenderer::SetNavLayoutScaleFactor(int32 index) {
  static const double kScales[3] = {1.0, 1.25, 1.5};
  if (index < 0 || index > 2) return;
  CTQ7CommonUiSettings* settings = GetSettings();
  if (!settings) return;
  double current = 0;
  const bool known = settings->GetDouble(CTQ7CommonUiSettings::EUCSNavLayoutScaleFactor, current);
  // An unchanged scale ends here, without a write or a refresh of the settings screen. The
  // tolerance absorbs small differences in a stored floating-point value; a scale that was never
  // stored is written in any case.
  if (known && std::fabs(current - kScales[index]) <= 0.00001) return;
  settings->SetDouble(CTQ7CommonUiSettings::EUCSNavLayoutScaleFactor, kScales[index]);
  // Must follow the write, so that the screen is refreshed with the new scale already in the
  // settings.
  if (m_hostListener) m_hostListener->RefreshSettingsScreen();
}

// Asks the host once and answers from m_apiLevel afterwards. A failure is not remembered: level
// stays untouched, and the next call asks the host again, for instance once a listener has been
// set.
bool CNavInstructionsRenderer::GetAndroidAPILevel(int32& level) {
  if (!m_apiLevelKnown) {
    if (!m_hostListener || !m_hostListener->GetAndroidAPILevel(m_apiLevel)) return false;
    m_apiLevelKnown = true;
  }
  level = m_apiLevel;
  return true;
}

// Switching off only records the flag. Switching on also catches up with an update that was put
// off meanwhile, which the navigation's mark tells; a call that does not change the flag does
// nothing.
void CNavInstructionsRenderer::EnableDeferredViewUpdates(bool on) {
  if (on == m_deferredViewUpdates) return;
  m_deferredViewUpdates = on;
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  if (!on || !navigation || !navigation->HasDeferredUpdateMark()) return;
  // The mark is taken away before the work is done, so the same put-off update is not carried out
  // again at the next switch.
  navigation->ClearDeferredUpdateMark();
  if (m_mapServices) m_mapServices->ApplyPendingViewMode();
  if (mvc::IMenuRefresh* menu = mvc::IMenuRefresh::Live()) menu->refresh();
}

// The request is stored in every case, but acted on at once only if nothing is running or the
// value is empty. A new value that arrives during a navigation or simulation therefore just waits
// in the store, while an empty one takes effect immediately.
void CNavInstructionsRenderer::SetNavigationParameter(const tq7PWString& key, const tq7PWString& value) {
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  if (!navigation) return;
  navigation->StoreNavigationRequest(key, value);
  const bool running = navigation->IsNavigating(false) || navigation->IsSimulating(false);
  if (!running || value.IsEmpty()) navigation->ActOnNavigationRequest();
}

void CNavInstructionsRenderer::ResetDefault3DAngleFlags() {
  if (CTQ7CommonUiSettings* settings = GetSettings()) {
    // Keys of the file without a setting id.
    settings->SetRawInt(tq7ApiImpl::TStringImpl("USE_DEFAULT_3D_ANGLE_PORT"), 0);
    settings->SetRawInt(tq7ApiImpl::TStringImpl("USE_DEFAULT_3D_ANGLE_LAND"), 0);
  }
}


namespace {

// Has the services manager produce a service of the wanted type and wraps it in a proxy that
// reports to the listener. The type of the pointer given to Produce selects the service. The out
// pointer is set only once a proxy exists, and the caller gets that proxy rather than the bare
// service. Without a manager the result is -14; otherwise it is the code from Produce.
template <typename Service, typename Proxy>
int32 CreateService(tq7Api::IServicesManager* manager, Service*& out, tq7Api::ProxyNavigationListener& listener) {
  TQ7_LOG(TQ7_LOG_DEBUG, "CreateService<> - begin 0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(manager)));
  Service* service = nullptr;
  const int32 r = manager ? manager->Produce(service) : -14;
  TQ7_LOG(TQ7_LOG_DEBUG, "CreateService<> %d", r);
  if (r == 0 && service) {
    Proxy* proxy = new Proxy(service, listener);
    if (!proxy) {
      // No proxy has taken over the service at this point, so it has to be released here.
      service->Release();
      return -14;
    }
    out = proxy;
    TQ7_LOG(TQ7_LOG_DEBUG, "CreateService<> 0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(proxy)));
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "CreateService<> - end");
  return r;
}

}  // namespace

// Navigation and simulation differ only in the service and proxy types given to the template. Both
// proxies report to the same m_proxyListener, so the controller hears of either service in one
// place.
int32 CNavInstructionsRenderer::CreateNavigationService(tq7Api::INavigationService*& out) {
  return CreateService<tq7Api::INavigationService, tq7Api::NavigationServiceProxy>(
      tq7Api::IServicesManager::ServicesManager(true), out, m_proxyListener);
}

int32 CNavInstructionsRenderer::CreateSimulationService(tq7Api::ISimulationService*& out) {
  return CreateService<tq7Api::ISimulationService, tq7Api::SimulationServiceProxy>(
      tq7Api::IServicesManager::ServicesManager(true), out, m_proxyListener);
}

// Both sizes are zeroed first, so that without a layout renderer the caller reads 0 x 0 and not
// its own old values.
void CNavInstructionsRenderer::GetRouteDescriptionPanelSize(int32& width, int32& height) {
  width = height = 0;
  if (IUILayoutRenderer* renderer = GetLayoutRenderer()) renderer->GetRouteDescriptionPanelSize(width, height);
}

void CNavInstructionsRenderer::MoveRouteDescriptionPanel(int32 dx, int32 dy) {
  if (IUILayoutRenderer* renderer = GetLayoutRenderer()) renderer->MoveRouteDescriptionPanel(dx, dy);
}

// Goes through all map services and, within each, all marker overlays. Overlay collections belong
// to CMapService, so a service of another class fails the cast and is passed over, as is an
// overlay without a manager.
void CNavInstructionsRenderer::RefreshMarkers() {
  if (!m_mapServices) return;
  for (int32 i = 0; i < m_mapServices->GetMapServiceCount(); ++i) {
    CMapService* ms = dynamic_cast<CMapService*>(m_mapServices->GetMapServiceAt(i));
    CMapServiceMarkerOverlayCollection* overlays = ms ? ms->GetMarkerOverlays() : nullptr;
    for (int32 k = 0; overlays && k < overlays->GetOverlayCount(); ++k)
      if (CMarkerOverlayManagerPtr manager = overlays->GetManagerAt(k)) manager->RefreshOverlay();
  }
}

void CNavInstructionsRenderer::GetRouteDescriptionSize(const tq7Api::IRoute* route, int32& width, int32& height) {
  width = height = 0;
  if (IUILayoutRenderer* renderer = GetLayoutRenderer()) renderer->GetRouteDescriptionSize(route, width, height);
}

void CNavInstructionsRenderer::DrawRouteDescription(const tq7Api::IRoute* route, int32 x, int32 y) {
  if (IUILayoutRenderer* renderer = GetLayoutRenderer()) renderer->DrawRouteDescription(route, x, y);
}

int32 CNavInstructionsRenderer::GetTopPanelHeight() {
  IUILayoutRenderer* renderer = GetLayoutRenderer();
  return renderer ? renderer->GetTopPanelHeight() : 0;
}

tq7PWString CNavInstructionsRenderer::GetUIString(int32 id) {
  INavInstructionsScene* scene = AnyScene();
  return scene ? scene->GetUIString(id) : tq7PWString();
}

// Takes over a route for the instruction list and turns the navigation layout to the page of the
// selected instruction. The page is chosen last because the selection is read from the list after
// the new route is in.
void CNavInstructionsRenderer::SetInstructionsRoute(const TBrowsedRoute& route, bool reset) {
  // Has to come before SetRoute, so that the new route does not start from the old position;
  // without reset the position is left to SetRoute.
  if (reset) m_routeInstructions.ClearPosition();
  m_routeInstructions.SetRoute(route);
  if (CTQ7NavLayoutMgr* layout = GetNavLayout()) layout->ShowPageOfInstruction(m_routeInstructions.GetSelectedIndex());
}

// The layout is brought up and turned to the page only while IsNavigating(false) holds. The
// instruction itself is selected in any case, so browsing a route works without a navigation or a
// layout.
void CNavInstructionsRenderer::SelectInstruction(int32 index, int32 page) {
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  CTQ7NavLayoutMgr* layout = GetNavLayout();
  if (layout && navigation && navigation->IsNavigating(false)) {
    layout->ShowNavigationLayout();
    layout->SetPage(page);
  }
  m_routeInstructions.Select(index);
}

int32 CNavInstructionsRenderer::GetNavLayoutPage() {
  CTQ7NavLayoutMgr* layout = GetNavLayout();
  return layout ? layout->GetPage() : 0;
}

// The menu is refreshed after the page is set, since it reads the page when it rebuilds its
// entries; it is refreshed even if there is no layout.
void CNavInstructionsRenderer::SetNavLayoutPage(int32 page) {
  if (CTQ7NavLayoutMgr* layout = GetNavLayout()) layout->SetPage(page);
  // The main menu shows the page's entries.
  if (mvc::IMenuRefresh* menu = mvc::IMenuRefresh::Live()) menu->refresh();
}

// Picks up a finger that is already on the screen but that no touch handler knows about. The host
// is asked for the present touch, and it goes on only if it is a move (kind 1) with a full
// position and pointer id.
void CNavInstructionsRenderer::ResumeCurrentTouch() {
  if (!m_hostListener) return;
  // A handler that still has touches is already following the finger; a second "down" would start
  // the same touch twice.
  for (const auto& each : m_touchHandlers)
    if (each.second && each.second->HasTouches()) return;
  // The values start at -1 so that a field the host does not fill in is recognised below and the
  // touch is dropped.
  int32 kind = -1, x = -1, y = -1, pointer = -1;
  if (!m_hostListener->GetCurrentTouchEvent(kind, x, y, pointer)) return;
  if (kind != 1 || x == -1 || y == -1 || pointer == -1) return;
  // The moving finger goes on as one that has just come down.
  TouchEvent(0, pointer, x, y);
}

// Starts controller timer 1 with 1000 for the main map service while its view is not set up yet.
// Null, any other map service and a view that is ready start nothing.
void CNavInstructionsRenderer::ScheduleViewCheck(tq7Api::IMapService* ms) {
  if (!ms || ms != Main() || ms->IsViewSetUp()) return;
  StartControllerTimer(1, 1000);
}

// Refreshes the maps first, then reads the current route again while a navigation runs, and last
// has the settings create the POI sets. The first and last steps happen without a navigation too;
// if the route cannot be read, the old instructions stay.
void CNavInstructionsRenderer::RefreshRouteInstructions() {
  if (m_owned) m_owned->RefreshMaps();
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  if (navigation && navigation->IsNavigating(true) && m_services.engineServices) {
    TBrowsedRoute route;
    if (m_services.engineServices->ReadCurrentRoute(route)) {
      // SetRoute may move the selection, so it is remembered here and put back afterwards; the
      // user stays at the same instruction index.
      const int32 selected = m_routeInstructions.GetSelectedIndex();
      m_routeInstructions.SetRoute(route);
      m_routeInstructions.Select(selected);
    }
  }
  if (CTQ7CommonUiSettings* settings = GetSettings()) settings->CreatePoiSets();
}

void CNavInstructionsRenderer::ScheduleZoomToRoutes() {
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  // Tested now and not again when the delayed call runs, so the view may have changed by then.
  if (!navigation || !navigation->IsRouteOverviewShown() || !navigation->IsRouteInfoView()) return;
  // The organiser asks its host again when the call runs, so a controller
  // released meanwhile is never reached.
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&CNavInstructionsOrganizer::ZoomToRoutes));
}

// Selects the instruction and then moves the main map to it. A negative layoutRow means the first
// page, so -1 becomes 0 while 2 stays 2.
void CNavInstructionsRenderer::ShowRouteInstruction(int32 index, int32 layoutRow) {
  SelectInstruction(index, layoutRow < 0 ? 0 : layoutRow);
  // The main map comes to the instruction's junction at once (the frame's
  // own update of the instructions element needs the display style).
  TRouteInstructionItem shown;
  // GetAt returns 0 on success. The item keeps its longitude in x and its latitude in y, so y is
  // passed first; swapping them would show another place.
  if (m_routeInstructions.GetAt(shown, index) == 0) ShowPointOnMainMap(shown.y, shown.x, kShownItemLevel, true);
  UpdateLayout(Main(), true);
}

// Puts the place at the screen point used for the current position, not necessarily in the middle
// of the map, and asks for a redraw. False means that the map was not moved, because there is no
// main map service or no such point.
bool CNavInstructionsRenderer::ShowPointOnMainMap(double latitude, double longitude, int32 level, bool animated) {
  tq7Api::IMapService* ms = Main();
  if (!ms) return false;
  int32 x = 0, y = 0;
  if (!GetPositionScreenPoint(ms, x, y)) return false;
  ms->CentreOnPosition(tq7ApiImpl::TCoordinates(latitude, longitude, 0), level, x, y, animated ? 1 : 0);
  RequestRender(ms, 3);
  return true;
}

// Only the event's own coordinates matter here; x, y and flag are unused. The range test is
// written as "not inside", so NaN coordinates are turned away as well, and the map stays where it
// is.
void CNavInstructionsRenderer::ShowTrafficEvent(const TRouteTrafficEvent& event, int32 x, int32 y, bool flag) {
  (void)x, (void)y, (void)flag;
  // (An event whose place the route walk did not give lies at 0, 0.)
  if (!(event.latitude >= -90.0 && event.latitude <= 90.0 && event.longitude >= -180.0 && event.longitude <= 180.0) ||
      (event.latitude == 0.0 && event.longitude == 0.0))
    return;
  ShowPointOnMainMap(event.latitude, event.longitude, kShownItemLevel, false);
}

// The zoom is put off with CallLater and requested only if the navigation answers 1 to the
// overview request. The layout is updated straight away in both cases, thus before the zoom has
// run.
void CNavInstructionsRenderer::ShowWholeRoute() {
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  if (navigation && navigation->ShowRouteOverview() == 1)
    tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&CNavInstructionsOrganizer::ZoomToRoutes));
  UpdateLayout(Main(), true);
}

bool CNavInstructionsRenderer::GetOnMapRouteBox(tq7Api::IMapService* ms, int32 out[4]) {
  (void)ms;
  out[0] = out[1] = out[2] = out[3] = 0;
  return false;
}

// False also covers a missing main map service or missing map operations, so it does not prove
// that routes were looked for.
bool CNavInstructionsRenderer::MainMapShowsRoutes() {
  tq7Api::IMapService* ms = Main();
  return ms && m_services.mapOperations && m_services.mapOperations->ShowsRoutes(ms);
}

bool CNavInstructionsRenderer::RoutesFit() {
  tq7Api::IMapService* ms = Main();
  return ms && m_services.mapOperations && m_services.mapOperations->RoutesFit(ms);
}

// Fits the view to the routes, whereas RefitMap below leaves the choice to the map operations'
// Refit. Both quietly do nothing without a main map service or map operations.
void CNavInstructionsRenderer::UpdateRoutesOnTheMap() {
  tq7Api::IMapService* ms = Main();
  if (ms && m_services.mapOperations) m_services.mapOperations->FitRoutes(ms);
}

void CNavInstructionsRenderer::RefitMap() {
  tq7Api::IMapService* ms = Main();
  if (ms && m_services.mapOperations) m_services.mapOperations->Refit(ms);
}

namespace {
// Both limits are inclusive, so the poles and the 180th meridian pass, while NaN and infinity do
// not. The distance calculation relies on this check for both of its ends.
bool OnEarth(const TNavCoordinates& p) {
  return std::isfinite(p.latitude) && std::isfinite(p.longitude) && std::fabs(p.latitude) <= 90 &&
         std::fabs(p.longitude) <= 180;
}
}  // namespace

// Measures from the given start or, without one, from the current position in the wanted mode, and
// splits the result into a number text and a unit text. False means that an end is unknown or off
// the earth, or that the distance could not be computed.
bool CNavInstructionsRenderer::GetFormattedDistance(tq7PWString& value, tq7PWString& unit,
                                                    const TNavCoordinates& to, int32 mode,
                                                    const TNavCoordinates* from) {
  // Emptied before anything can fail, so after false both texts are empty and not left over from
  // an earlier call.
  value = tq7PWString();
  unit = tq7PWString();
  TNavCoordinates start;
  if (from)
    start = *from;
  else if (!m_services.position || !m_services.position->GetCurrentPosition(mode, start))
    return false;
  if (!OnEarth(start) || !OnEarth(to)) return false;
  double azimuth = 0, metres = 0;
  TQ7VincentyInverse(start.latitude, start.longitude, to.latitude, to.longitude, azimuth, metres);
  // Converting NaN or infinity to uint32 is undefined in C++, so such a result has to stop here.
  // For finite values the added 0.5 rounds: 1234.6 becomes 1235.1 and is cut to 1235.
  if (!std::isfinite(metres)) return false;
  // Rounded to the metre; no two points on the earth are 2^32 m apart.
  ::FormatDistance(value, unit, uint32(metres + 0.5), false, false);
  return true;
}

// Measures to the landmark from the reference if there is one, else from the current position if
// that is asked for; a reference wins even when fromCurrentPosition is set. The result is always
// true, so a caller recognises an unknown distance by the empty texts.
bool CNavInstructionsRenderer::FormatLandmarkDistance(tq7Api::IString& value, tq7Api::IString& unit,
                                                      const tq7Api::ILandmark& landmark, bool fromCurrentPosition,
                                                      const tq7Api::ILandmark* reference) {
  auto at = [](const tq7Api::ILandmark& l) {
    const tq7Api::ICoordinates& c = l.GetQualifiedCoordinates().GetCoordinates();
    TNavCoordinates p;
    p.latitude = c.GetLatitude();
    p.longitude = c.GetLongitude();
    return p;
  };
  tq7PWString v, u;
  // Kept in a local because GetFormattedDistance takes the start by pointer. The default value
  // made without a reference is never used, as null is passed instead.
  const TNavCoordinates from = reference ? at(*reference) : TNavCoordinates();
  // With neither a reference nor the wish for the current position, the short circuit skips the
  // measurement and both texts come back empty.
  const bool known = (reference || fromCurrentPosition) &&
                     GetFormattedDistance(v, u, at(landmark), 0, reference ? &from : nullptr);
  if (!known) v = u = tq7PWString();
  value.Assign(v.GetString(), v.GetLength());
  unit.Assign(u.GetString(), u.GetLength());
  return true;
}
