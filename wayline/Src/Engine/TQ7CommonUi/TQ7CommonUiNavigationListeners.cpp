// The navigation control's listeners of simulation and navigation: the
// starts and ends of a run, the guidance callbacks (waypoints and the
// destination announced by side, errors, route updates, instructions,
// better routes) and the spoken delay and gain texts.
#include <algorithm>
#include <vector>

#include <CommonUiListener.h>
#include <MarkerOverlayApi.h>
#include <OnlineOverlaysApi.h>
#include <ServicesManager.h>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/TQ7CommonUi/BrowsedRouteItem.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7MapController.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Startup/StaticData.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiTexts.h"
#include "Platform/Logger.h"
#include "Platform/Timers.h"
#include "Sound/Prompt.h"

namespace tq7Api {

namespace {

enum : int32 {
  kMinuteString = 683,
  kMinutesString = 684,
  kHourString = 685,
  kHoursString = 686,
  kBetterRoutePrompt = 1080,
  kRouteRecalculatedPrompt = 1081,
  kDestinationRightString = 1115,
  kDestinationLeftString = 1116,
  kWaypointRightString = 1117,
  kWaypointLeftString = 1118,
  kNoDataText = 813,
  kTrafficInformation = 61,  // "TrafficInformation"
  kTrafficInformationOff = 2,
};

// Both are in milliseconds, like the values they are compared with: 10 seconds between two no-data
// messages, 121 seconds between two spoken delays.
enum : int64 { kNoDataIntervalMs = 10000, kDelayAnnouncementMs = 121000 };

// A closed range: -22 and -27 belong to it, -21 and -28 do not. Codes in it lead to the
// data-connection question instead of the end of a navigation run.
bool IsDataConnectionError(int32 code) { return code >= -27 && code <= -22; }

// A missing string becomes an empty text, so the result can go straight into Format(), and Speak()
// declines it.
tq7PWString UiText(int32 id) {
  const wchar* t = GetUiString(id);
  return tq7PWString(t ? t : u"");
}

// text starts with word, followed by its end or a character that is no
// letter.
bool IsWord(const wchar* text, const wchar* word) {
  // A text that ends early stops here too, since its closing zero differs from the word's next
  // character; nothing behind the end is read.
  while (*word) {
    if (*text++ != *word++) return false;
  }
  // text now stands one past the matched word. For the word left, "left" and "left;" are accepted
  // and "leftover" is not, as an o follows.
  return !((*text >= u'a' && *text <= u'z') || (*text >= u'A' && *text <= u'Z'));
}

// The timer's clock is divided by 1000 to give the milliseconds that the intervals above are kept
// in.
int64 NowMs() { return int64(tq7PEmulTimer::Now() / 1000); }

}  // namespace

// ---- Listeners ----

void GuidanceProgressListener::NotifyStart(bool offline) {
  (void)offline;
  // Marks the run as starting. OnGuidanceProgressComplete() takes the mark away again, whether the
  // start succeeded or failed.
  overview = true;
  if (m_owner) m_owner->OnGuidanceProgressStart(m_kind);
}

// The message text is dropped: the owner works from the code alone, where 0 is success, and picks
// its own texts. CompleteRouteStart() calls this directly for a run along a ready route.
void GuidanceProgressListener::NotifyComplete(int code, const IString* message) {
  (void)message;
  if (m_owner) m_owner->OnGuidanceProgressComplete(m_kind, code);
}

// Simulation and navigation share this listener class; m_kind tells the owner which of the two
// services is reporting. The pointer may be null, which the owner handles.
void GuidanceServiceListener::NavigationInfoUpdated(const CNavigationInfo* info) {
  if (m_owner) m_owner->OnNavigationInfo(m_kind, info);
}

void GuidanceServiceListener::WaypointReached(const ILandmark& waypoint) {
  if (m_owner) m_owner->OnWaypointReached(m_kind, waypoint);
}

void GuidanceServiceListener::DestinationReached(const ILandmark& destination) {
  if (m_owner) m_owner->OnDestinationReached(m_kind, destination);
}

void GuidanceServiceListener::NavigationError(int32 code) {
  if (m_owner) m_owner->OnNavigationError(m_kind, code);
}

void GuidanceServiceListener::RouteUpdated() {
  if (m_owner) m_owner->OnRouteUpdated(m_kind);
}

void GuidanceServiceListener::RouteRecalculated() {
  if (m_owner) m_owner->OnRouteRecalculated(m_kind);
}

void GuidanceServiceListener::InstructionToPlay(int32 value) {
  if (m_owner) m_owner->OnInstruction(m_kind, value);
}

// Sound is refused in one case: a controller exists and its mute setting is on. Without an owner
// or a controller the answer is 1, allowed.
int32 GuidanceServiceListener::IsSoundAllowed() {
  CNavInstructionsRenderer* c = m_owner ? m_owner->Controller() : nullptr;
  return c && c->IsMuteSettingOn() ? 0 : 1;
}

// No kind is passed on, since an offer is treated alike in both runs; of the three numbers the
// owner gets just the gain.
void GuidanceServiceListener::BetterRouteFound(const IRoute& route, int32 first, int32 second, int32 gain) {
  (void)first, (void)second;
  if (m_owner) m_owner->OnBetterRoute(route, gain);
}

// ---- The routes on the map ----

// The map service drawn last by the controller, else the scene's current
// one, else the application's first.
IRoutesCollection* CTQ7CommonUiNavigation::RouteLayer() {
  // Looked up anew on each call, because another map service may have been drawn last in the
  // meantime. The result can be null, so callers test it before drawing.
  CNavInstructionsRenderer* c = Controller();
  CMapService* ms = c ? dynamic_cast<CMapService*>(c->GetCurrentMapService()) : nullptr;
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  if (!ms && scene) ms = scene->GetCurrentMapService();
  if (!ms && scene) ms = scene->GetAppMapService();
  return ms ? ms->GetRoutesCollection() : nullptr;
}

// The outline is the same for every route. The light scheme changes the fill of unselected routes
// and nothing else.
void CTQ7CommonUiNavigation::GetRouteColours(bool selected, uint32& fill, uint32& border, uint32& outline,
                                             bool light) {
  outline = kRouteOutline;
  if (selected) {
    fill = kSelectedRouteFill;
    border = kSelectedRouteBorder;
  } else {
    fill = light ? kAlternativeFillLight : kAlternativeFill;
    border = kAlternativeBorder;
  }
}

// Redraws the whole list from nothing, in list order. RefreshRouteColours() is the counterpart for
// routes that are already drawn and need just new colours.
void CTQ7CommonUiNavigation::ShowRoutes() {
  // The routes show over a running simulation: its vehicle is not followed.
  if (IsSimulating(true)) FollowVehicle(false);
  IRoutesCollection* layer = RouteLayer();
  if (!layer || !routes) return;
  layer->Clear();
  const int32 count = routes->Count();
  for (int32 i = 0; i < count; ++i) {
    uint32 fill = 0, border = 0, outline = 0;
    // A lone route gets the selected colours whatever currentRouteIndex holds.
    GetRouteColours(count == 1 || i == currentRouteIndex, fill, border, outline, alternativeSchemeColours);
    layer->AddRoute(*routes->GetRoute(uint32(i)), fill, border, outline, 0, -1, nullptr, 0, 0, 0);
  }
}

// Moves the camera of the main map, which need not be the map whose collection RouteLayer()
// returns. Nothing moves without a main map, a drawing area or a route.
void CTQ7CommonUiNavigation::FitRoutesIntoView() {
  CNavInstructionsRenderer* c = Controller();
  INavMapServices* services = c ? c->MapServices() : nullptr;
  CMapService* main = services ? dynamic_cast<CMapService*>(services->GetMainMapService()) : nullptr;
  const int32* area = main && main->GetRenderingArea() ? main->GetRenderingArea()->GetDrawingArea() : nullptr;
  if (!area || !routes || routes->Count() == 0) return;
  // The view's drawing area less a margin of 20 on every side.
  const int32 kMargin = 20;
  tq7Api::TScreenRect rect;
  rect.x = area[0] + kMargin;
  rect.y = area[1] + kMargin;
  // The margin is taken off twice, once for each side: a drawing area 400 wide starting at 0 gives
  // a rectangle from 20 with a width of 360.
  rect.width = area[2] - 2 * kMargin;
  rect.height = area[3] - 2 * kMargin;
  // An area of 40 or less in either direction has no room left inside the margins, so the camera
  // stays where it is.
  if (rect.width <= 0 || rect.height <= 0) return;
  main->CenterOnRouteList(*routes, rect, 0, nullptr, 0);
}

// Updates the drawn routes in place after currentRouteIndex has changed, without clearing the
// layer. The choice of the selected one must follow the same rule as in ShowRoutes().
void CTQ7CommonUiNavigation::RefreshRouteColours() {
  IRoutesCollection* layer = RouteLayer();
  if (!layer || !routes) return;
  const int32 count = routes->Count();
  for (int32 i = 0; i < count; ++i) {
    const bool selected = count == 1 || i == currentRouteIndex;
    uint32 fill = 0, border = 0, outline = 0;
    GetRouteColours(selected, fill, border, outline, alternativeSchemeColours);
    layer->UpdateRoute(*routes->GetRoute(uint32(i)), selected, fill, border, outline, 0, -1, nullptr, 0, 0, 0);
  }
}

void CTQ7CommonUiNavigation::ClearRouteLayer() {
  if (IRoutesCollection* layer = RouteLayer()) layer->Clear();
}

// Takes every listed route but the current one off the layer. The list itself is unchanged, so
// ShowRoutes() can draw them all again.
void CTQ7CommonUiNavigation::RemoveRouteDrawings(bool resetMark) {
  if (resetMark) markedItem = -1;
  IRoutesCollection* layer = RouteLayer();
  if (!layer || !routes) return;
  for (int32 i = 0; i < routes->Count(); ++i)
    if (i != currentRouteIndex)
      if (const IRoute* route = routes->GetRoute(uint32(i))) layer->RemoveRoute(*route);
}

// The route may be drawn on several maps, so the collections of all map services are gathered
// first and each is then asked once.
void CTQ7CommonUiNavigation::RemoveRouteFromMaps(const IRoute& route) {
  std::vector<IRoutesCollection*> layers;
  auto add = [&layers](IRoutesCollection* layer) {
    // Null collections are skipped, and one that several map services return is entered a single
    // time.
    if (layer && std::find(layers.begin(), layers.end(), layer) == layers.end()) layers.push_back(layer);
  };
  CNavInstructionsRenderer* c = Controller();
  if (INavMapServices* services = c ? c->MapServices() : nullptr)
    for (int32 i = 0; i < services->GetMapServiceCount(); ++i)
      if (CMapService* ms = dynamic_cast<CMapService*>(services->GetMapServiceAt(i)))
        add(ms->GetRoutesCollection());
  // RouteLayer() can come from the scene when the controller has no map services, so it is added
  // separately; a repeat is filtered out by add.
  add(RouteLayer());
  for (IRoutesCollection* layer : layers) layer->RemoveRoute(route);
}

// Adds the one route in the selected colours without clearing the layer, so whatever is drawn
// there already remains.
void CTQ7CommonUiNavigation::DrawRouteForGuidance(const IRoute& route) {
  IRoutesCollection* layer = RouteLayer();
  if (!layer) return;
  uint32 fill = 0, border = 0, outline = 0;
  GetRouteColours(true, fill, border, outline, alternativeSchemeColours);
  layer->AddRoute(route, fill, border, outline, 0, -1, nullptr, 0, 0, 0);
}

// Hands the current route to the controller's route display. With no route, or one that cannot be
// read, an empty route is shown, which is how OnStopped() blanks the display.
void CTQ7CommonUiNavigation::ShowCurrentRoute(bool reset) {
  CNavInstructionsRenderer* c = Controller();
  if (!c) return;
  c->SetRouteDisplayIndex(currentRouteIndex);
  TBrowsedRoute shown;
  const tq7ApiImpl::CRouteImpl* route = CurrentRoute();
  // The segments are emptied when the reading fails, so that a half-filled route is not shown.
  if (!route || !tq7CommonUi::ReadBrowsedRoute(*route, shown)) shown.segments.clear();
  c->ShowRoute(shown, reset);
}

bool CTQ7CommonUiNavigation::IsRouteInfoView() {
  CNavInstructionsRenderer* c = Controller();
  INavMapServices* services = c ? c->MapServices() : nullptr;
  tq7Api::IMapService* main = services ? services->GetMainMapService() : nullptr;
  // c needs no test of its own here: main can be non-null only when it came through c.
  if (!main || c->GetStyleKind(main) != eDSKRouteInfo) return false;
  return GetRouteChoice() == 1 || IsSimulating(true) || IsNavigating(true);
}

// Changes the current route of an offered list. Asking for the route that is already current
// redraws nothing and just leaves the choice mode.
void CTQ7CommonUiNavigation::SelectRoute(int32 index) {
  const int32 count = routes ? routes->Count() : 0;
  CNavInstructionsRenderer* c = Controller();
  // A change needs an offer of 2 to kMaxOfferedRoutes routes and an index inside the list; every
  // other call falls through to the lines below the block.
  if (count >= 2 && count <= kMaxOfferedRoutes && index >= 0 && index < count && index != currentRouteIndex) {
    // Set before the calls below, because RefreshRouteColours() and ShowCurrentRoute() both read
    // the index.
    currentRouteIndex = index;
    RefreshRouteColours();
    if (c) c->LeaveRouteChoiceMode();
    ShowCurrentRoute(true);
    NotifyRouteDescription(kDescriptionUpdated);
    return;
  }
  if (RouteAt(index)) routesShown = true;
  if (c) c->LeaveRouteChoiceMode();
}

// ---- Texts ----

int32 CTQ7CommonUiNavigation::RoundMinutes(int32 seconds) {
  // Rounds to the nearest minute with halves going up: 89 seconds give 1, 90 give 2, and 29 give
  // 0. The division cuts toward zero, so negative values are not rounded outward: -90 gives -1.
  int32 minutes = seconds / 60;
  if (seconds % 60 > 29) ++minutes;
  return minutes;
}

// Builds the text from an already rounded count of minutes: 45 gives minutes alone, 120 gives
// hours alone, and 125 gives 2 hours and 5 minutes.
tq7PWString CTQ7CommonUiNavigation::FormatMinutesText(int32 minutes) {
  tq7PWString text;
  if (minutes >= 60) {
    const int32 h = minutes / 60, r = minutes % 60;
    // The singular covers 60 to 119 minutes, where h is 1; from 120 on the plural is taken.
    const tq7PWString hours = UiText(minutes < 120 ? kHourString : kHoursString);
    // A full hour leaves the minutes out, so 60 does not read as one hour and zero minutes.
    if (r == 0) {
      text.Format(u"%d %s", h, hours.GetString());
    } else {
      const tq7PWString rest = UiText(r == 1 ? kMinuteString : kMinutesString);
      text.Format(u"%d %s %d %s", h, hours.GetString(), r, rest.GetString());
    }
    return text;
  }
  // 1 is the one value with the singular; 0 takes the plural.
  text.Format(u"%d %s", minutes, UiText(minutes == 1 ? kMinuteString : kMinutesString).GetString());
  return text;
}

// Decides whether a delay is worth speaking. A request from the layout passes at once; otherwise
// both the size and the pause since the last announcement must be enough.
bool CTQ7CommonUiNavigation::ShouldAnnounceDelay(int32 seconds, int64 sinceLastMs, bool layoutAsks) {
  if (layoutAsks) return true;
  const int32 magnitude = seconds < 0 ? -seconds : seconds;
  // The sign plays no part, so a gain counts like a delay: -90 seconds after 121000 ms is
  // announced, while exactly 60 seconds is not, however long ago the last one was.
  return magnitude > 60 && sinceLastMs >= kDelayAnnouncementMs;
}

// The screens get the first chance to speak the text; the engine's own prompt is used when there
// are none or they decline. The result tells whether either of them took it.
bool CTQ7CommonUiNavigation::Speak(const tq7PWString& text) {
  if (text.IsEmpty()) return false;
  if (m_questions && m_questions->SpeakPrompt(text)) return true;
  Audio::Prompt* prompt = Audio::GetEnginePrompt();
  if (!prompt || !prompt->IsTtsEnabled()) return false;
  prompt->Clear();
  prompt->AddText(text, text);
  return prompt->Play();
}

// Reads the side out of a landmark's description. With "landmark_orientation = left" a waypoint
// gives kWaypointLeftString and a destination kDestinationLeftString; 0 means that no side was
// found.
int32 CTQ7CommonUiNavigation::SideStringId(const IString& d, bool waypoint) {
  static const wchar kKey[] = u"landmark_orientation = ";
  if (!d.GetBuffer()) return 0;
  const tq7PWString description(d.GetBuffer());
  const int32 at = description.FindString(kKey);
  if (at < 0) return 0;
  // The element count of kKey includes its closing zero, so one is subtracted: 24 - 1 = 23
  // characters on from the match stands the first character of the value.
  const wchar* value = description.GetString() + at + (sizeof(kKey) / sizeof(kKey[0]) - 1);
  if (IsWord(value, u"left")) return waypoint ? kWaypointLeftString : kDestinationLeftString;
  if (IsWord(value, u"right")) return waypoint ? kWaypointRightString : kDestinationRightString;
  return 0;
}

// Returns true when something was spoken. A description without a side gives id 0, and the arrival
// then passes in silence.
bool CTQ7CommonUiNavigation::AnnounceSide(const ILandmark& landmark, bool waypoint) {
  CNavInstructionsRenderer* c = Controller();
  if (!c || c->GetAudioStatus() != 1) return false;
  const int32 id = SideStringId(landmark.GetDescription(), waypoint);
  return id != 0 && Speak(UiText(id));
}

// The page was stored in this object by ShowPendingMessages() before the question was put, so the
// answer can arrive later.
void CPendingMessageConfirmation::OnConfirmation(int answer) {
  if (answer == 1 && Owner()) Owner()->OpenPendingPage(page);
}

// The two lists grow together: a title and its text share one index. Either may be empty, and
// ShowPendingMessages() chooses the form of the message by that.
void CTQ7CommonUiNavigation::AddPendingMessage(const tq7PWString& title, const tq7PWString& text) {
  pendingTitles.push_back(title);
  pendingTexts.push_back(text);
}

// The controller opens web pages only (http and https); any other address
// is logged and dropped there.
void CTQ7CommonUiNavigation::OpenPendingPage(const tq7PWString& page) {
  if (CNavInstructionsRenderer* c = Controller()) c->OpenWebView(tq7PWString(), page);
}

// Shows the first stored message. Title and text together make a yes/no question about opening the
// text as a page, a title alone makes a dialog, and a text alone opens at once.
void CTQ7CommonUiNavigation::ShowPendingMessages() {
  if (pendingTitles.empty()) return;
  // Copies, because the lists are emptied before anything is shown. Later pairs go with them,
  // while a message added from now on is kept for the next call.
  const tq7PWString title = pendingTitles[0], text = pendingTexts[0];
  pendingTitles.clear();
  pendingTexts.clear();
  if (!title.IsEmpty() && !text.IsEmpty()) {
    pendingMessageConfirmation.SetOwner(this);
    // The page must be in place before AskYesNo() gets the confirmation, which reads it when the
    // answer comes.
    pendingMessageConfirmation.page = text;
    if (m_questions) m_questions->AskYesNo(title, tq7PWString(), UiText(600), UiText(139), &pendingMessageConfirmation);
  } else if (!title.IsEmpty()) {
    if (m_questions) m_questions->ShowMessageDialog(title);
  } else if (!text.IsEmpty()) {
    OpenPendingPage(text);
  }
}

// Called for each guidance report without data, so it has to hold itself back. OnNavigationInfo()
// resets both the mark and the time once data is back, and OnStopped() does so at the end of a
// run.
void CTQ7CommonUiNavigation::ShowNoDataMessage() {
  if (noDataMessageShown) return;
  const int64 now = NowMs();
  // A negative time means that no message counts as shown yet. Otherwise one shown at 5000 ms
  // blocks the next until 15000 ms.
  if (noDataMessageTime >= 0 && now - noDataMessageTime < kNoDataIntervalMs) return;
  noDataMessageShown = true;
  noDataMessageTime = now;
  if (m_questions) m_questions->ShowMessageDialog(UiText(kNoDataText));
}

// ---- Runs ----

void CTQ7CommonUiNavigation::OnGuidanceProgressStart(int32 kind) {
  // From here on the run reports its own progress; a route calculation no longer counts as active.
  routingActive = false;
  if (kind == kActionSimulation) TQ7_LOG(TQ7_LOG_INFO, "~~~SimulationProgressListener::NotifyStart");
  // Puts the display into the busy mode 1. The completion or the end of the run has to take it
  // back.
  SetViewMode(1, true);
  if (tq7CommonUi::TQ7MapController* views = tq7CommonUi::TQ7MapController::Get()) views->OnGuidanceStarted(1);
  NotifyOperationStatus();
  if (m_questions) m_questions->RefreshMenu();
}

// Finishes a start for both kinds of run. A failed start empties the routes and leaves early; a
// successful one takes over the route, view, listeners and destinations, in that order.
void CTQ7CommonUiNavigation::OnGuidanceProgressComplete(int32 kind, int32 code) {
  // The two listener objects have different types; the casts to their common base give the
  // conditional one type.
  GuidanceProgressListener& l = kind == kActionSimulation
                                    ? static_cast<GuidanceProgressListener&>(simulationProgressListener)
                                    : static_cast<GuidanceProgressListener&>(navigationProgressListener);
  routeChoiceAllowed = true;
  l.overview = false;
  if (code != 0) {
    if (kind == kActionNavigation) TQ7_LOG(TQ7_LOG_ERROR, "NavigationProgressListener::NotifyComplete %d", code);
    if (routes) routes->Clear();
    currentRouteIndex = 0;
    routesShown = false;
    SetViewMode(0, false);
    // A lost connection stops the service and asks for the connection. OnConnectionChanged() then
    // makes the request again when the connection is back.
    if (kind == kActionNavigation && IsDataConnectionError(code)) {
      if (navigationService) navigationService->StopNavigation();
      OnDataConnectionRequired(false);
    } else if (kind == kActionSimulation) {
      ShowError(code, 483);
    }
    if (kind == kActionSimulation) TellGuidanceEventListeners();
    return;
  }
  // Guidance asked for (not a restart) with the phone in its holder and the
  // car mode on: the car kit later acts on it when the phone leaves.
  if (kind == kActionNavigation && l.refresh) {
    CNavInstructionsRenderer* c = Controller();
    CTQ7CommonUiSettings* settings = c ? c->GetSettings() : nullptr;
    // All conditions must hold at the moment guidance starts. As the block is entered for a
    // requested start only, a restart keeps the value found at the first one.
    carModeGuidance = c && c->GetCarKitIndicator() && settings && settings->IsOn(CTQ7CommonUiSettings::EUCSCarMode);
  }
  // Comes before the view and the destination list are set up, because a run started from
  // waypoints has no route in the list until this call.
  AdoptGuidedRoute(kind);
  SaveSimulationView();
  // The map follows the position marker along the run.
  if (CMapService* ms = ViewMapService()) ms->ShowCurrentPosition(false, nullptr, -1);
  OnGuidanceStarted(kind);
  screenDimmed = false;
  ListenToRoutes();
  ShowFinish();
  RefreshDestinationList();
  if (m_questions) m_questions->RefreshMenu();
  // A requested start selects the guidance overlay; a restart leaves the overlays as they are and
  // just has the screen drawn again.
  if (l.refresh) {
    SelectGuidanceOverlay();
  } else if (CNavInstructionsRenderer* c = Controller()) {
    c->RequestRedraw();
  }
  // Cleared last, since the steps above read it. The next requested start sets it again, so a
  // restart in between is recognised by its being false.
  l.refresh = false;
}

// A run started from waypoints has its route only once it has started: the
// service's route joins the list (it is then the one a later start takes),
// drawn as the guided route.
void CTQ7CommonUiNavigation::AdoptGuidedRoute(int32 kind) {
  if (!routes) return;
  tq7ApiImpl::CRouteImpl guided;
  // Stays -1 when the service for this kind is absent, which then counts as a failed query below.
  int r = -1;
  if (kind == kActionSimulation && simulationService)
    r = simulationService->GetSimulatedRoute(guided);
  else if (kind == kActionNavigation && navigationService)
    r = navigationService->GetGuidedRoute(guided);
  if (r != 0) return;
  // A run started from a listed route ends the search here by its id, so the list gets no second
  // copy and keeps its current index.
  for (int32 i = 0; i < routes->Count(); ++i)
    if (routes->GetRoute(uint32(i))->GetRouteId() == guided.GetRouteId()) return;
  routes->Add(guided);
  // The route was appended, so its index is the new count less one.
  currentRouteIndex = routes->Count() - 1;
  startedFromRoute = true;
  FollowVehicle(false);
  DrawRouteForGuidance(guided);
}

void CTQ7CommonUiNavigation::OnGuidanceStarted(int32 kind) {
  TellGuidanceEventListeners();
  if (kind == kActionSimulation) {
    // Tells OnStopAnswer() that the run still needs its OnStopped().
    simulationStarted = true;
    if (m_questions) m_questions->RefreshMenu();
  }
  reloadRouteType = false;
  // The host reports the battery during the drive; guidance keeps the
  // screen's brightness the host reports (raised to a readable level).
  CNavInstructionsRenderer* c = Controller();
  // The counterpart is in OnStopped(), which unregisters the listener for both kinds of run.
  if (tq7Api::ITQ7CommonUIListener* ui = c ? c->GetUiListener() : nullptr) ui->RegisterBatteryStateListener(1);
  int32 level = -1;
  // Only guidance touches the brightness, and only when SaveScreenBrightness() has filled in a
  // level; OnStopped() gives the control back with -1.
  if (kind == kActionNavigation && c && c->GetHostListener() && c->SaveScreenBrightness(level))
    c->GetHostListener()->SetScreenBrightness(level, 4.0f);
  NotifyOperationStatus();
}

void CTQ7CommonUiNavigation::OnWaypointReached(int32 kind, const ILandmark& landmark) {
  (void)kind;
  // true picks the waypoint texts. The run goes on, so no state changes here.
  AnnounceSide(landmark, true);
}

void CTQ7CommonUiNavigation::OnDestinationReached(int32 kind, const ILandmark& landmark) {
  // Must be cleared before OnStopped(), which keeps the route list and its drawing as long as
  // guidanceFailed is set.
  if (kind == kActionNavigation) guidanceFailed = false;
  SetViewMode(0, false);
  // Spoken while the run is still in place; OnStopped() afterwards takes it down.
  AnnounceSide(landmark, false);
  OnStopped(kind);
}

// A simulation ends with an error message whatever the code. Guidance ends that way too, except
// for a lost connection, where it is left waiting.
void CTQ7CommonUiNavigation::OnNavigationError(int32 kind, int32 code) {
  // Restart() and AcceptBetterRoute() stop a run on purpose; a report made during that stop is not
  // the end of the run.
  if (restarting) return;
  // Set before any OnStopped(), so that the routes stay for another attempt once the connection is
  // back. OnStopAnswer() also takes the mark as guidance that can still be stopped.
  if (IsDataConnectionError(code)) guidanceFailed = true;
  if (kind == kActionSimulation) {
    ShowError(code, 483);
    SetViewMode(0, false);
    OnStopped(kActionSimulation);
    return;
  }
  // This branch returns without OnStopped(): the route, the brightness and the started mark remain
  // while the connection is awaited.
  SetViewMode(0, false);
  if (IsDataConnectionError(code)) {
    // The guidance screen no longer waits for the layout: guidance waits
    // for the connection.
    finishPending = false;
    TQ7_LOG(TQ7_LOG_VERBOSE, "NavigationServiceListener::NavigationError  %d", code);
    OnDataConnectionRequired(false);
    return;
  }
  OnStopped(kActionNavigation);
  TQ7_LOG(TQ7_LOG_VERBOSE, "NavigationServiceListener::NavigationError  %d", code);
  ShowError(code, 483);
}

void CTQ7CommonUiNavigation::OnNavigationInfo(int32 kind, const CNavigationInfo* info) {
  CNavInstructionsRenderer* c = Controller();
  // (The instruction is the navigation system's own object, alive while
  // the engine runs; the layer only reads it.)
  if (c && c->GetNavigationInfo() != info) c->SetNavigationInfo(const_cast<CNavigationInfo*>(info));
  // A null report has already been passed to the controller above, which clears its instruction;
  // there is nothing else to read from it.
  if (!info) return;
  if (kind == kActionSimulation) {
    // A paused simulation, or one with an offered route on the map, takes no part in redraws, so
    // the picture stays as it is.
    if ((simulationService && simulationService->IsSimulationPaused()) || (betterRoute && betterRouteShown)) return;
    if (info->GetStatus() == kNoDataStatus) {
      // The no-data status takes a simulation out of its view mode; guidance below just shows the
      // message and keeps its mode.
      SetViewMode(0, false);
      ShowNoDataMessage();
      return;
    }
    // Data is back: mark and time are reset together, so the next loss is shown without waiting
    // out the interval.
    noDataMessageShown = false;
    noDataMessageTime = -1;
    ShowFinish();
  } else {
    if (info->GetStatus() == kNoDataStatus) {
      ShowNoDataMessage();
      return;
    }
    noDataMessageShown = false;
    noDataMessageTime = -1;
  }
  if (c) c->RequestRender(nullptr, 2);
}

// Refreshes the display for a changed route of a running operation. The current route is shown
// without a reset, since the run continues.
void CTQ7CommonUiNavigation::OnRouteUpdated(int32 kind) {
  if (kind == kActionNavigation) TQ7_LOG(TQ7_LOG_INFO, "~~~NavigationServiceListener ROUTE UPDATED");
  const bool running = kind == kActionNavigation ? IsNavigating(false) : IsSimulating(false);
  if (running) {
    ShowCurrentRoute(false);
    NotifyOperationStatus();
  }
  // A recalculated route ends the comparison with an offer made for the
  // old one: the offer goes and the delay is announced again.
  if (running && betterRoute)
    if (tq7CommonUi::CTQ7NavLayoutMgr* layout = CommonLayout()) layout->KeepCurrentRoute(true);
}

void CTQ7CommonUiNavigation::OnRouteRecalculated(int32 kind) {
  // The models are rebuilt first because OnRouteUpdated() notifies the screens and may call the
  // same layout again.
  if (tq7CommonUi::CTQ7NavLayoutMgr* layout = CommonLayout()) layout->RecreateModels();
  OnRouteUpdated(kind);
  CNavInstructionsRenderer* c = Controller();
  if (c && c->GetAudioStatus() == 1) Speak(UiText(kRouteRecalculatedPrompt));
}

void CTQ7CommonUiNavigation::OnInstruction(int32 kind, int32 value) {
  (void)kind;
  // Kept even when there is no controller to play it.
  lastInstruction = value;
  // The controller's instruction player speaks it.
  CNavInstructionsRenderer* c = Controller();
  if (IOwnedCommonUiServices* owned = c ? c->GetOwnedServices() : nullptr) owned->PlayInstruction(value);
}

void CTQ7CommonUiNavigation::OnBetterRoute(const IRoute& route, int32 seconds) {
  // The offer is stored by assigning it to a CRouteImpl, so a route of another class is ignored.
  // An offer also needs a current route to be compared with.
  const tq7ApiImpl::CRouteImpl* given = dynamic_cast<const tq7ApiImpl::CRouteImpl*>(&route);
  if (!given || !CurrentRoute()) return;
  // With traffic information switched off no better route is offered.
  if (ReadInt(kTrafficInformation, 1) == kTrafficInformationOff) return;
  // An unknown gain counts as an hour.
  if (seconds < 0) seconds = 3600;
  // An unknown gain, set to 3600, becomes 60 minutes and is spoken as one hour.
  const int32 minutes = RoundMinutes(seconds);
  // One object holds the offer; a later offer overwrites it, and ReleaseBetterRoute() deletes it.
  if (!betterRoute) betterRoute = new tq7ApiImpl::CRouteImpl();
  betterRoute->Assign(*given);
  betterRouteGain = seconds;
  CNavInstructionsRenderer* c = Controller();
  // A gain under 30 seconds rounds to 0 minutes and is not spoken, but the route is still offered
  // on the screen.
  if (c && c->GetAudioStatus() == 1 && minutes != 0) {
    tq7PWString text;
    // The resource text serves as the format, with a place for the gain as text.
    text.Format(UiText(kBetterRoutePrompt).GetString(), FormatMinutesText(minutes).GetString());
    Speak(text);
  }
  // The offer is held back only when both are true: the overview is open and its question is
  // suppressed.
  if (!(IsRouteOverviewShown() && betterRouteQuestionSuppressed)) ShowBetterRoute();
}

void CTQ7CommonUiNavigation::ShowBetterRoute() {
  IRoutesCollection* layer = RouteLayer();
  const tq7ApiImpl::CRouteImpl* current = CurrentRoute();
  // Everything needed is tested before the layer is cleared, so a failed call leaves the drawing
  // as it was.
  if (!betterRoute || !current || !layer) return;
  if (IsSimulating(true)) FollowVehicle(false);
  // The current route and the proposed one side by side: the proposal in
  // the selected route's colours, the current one as an alternative.
  layer->Clear();
  uint32 fill = 0, border = 0, outline = 0;
  GetRouteColours(false, fill, border, outline, alternativeSchemeColours);
  layer->AddRoute(*current, fill, border, outline, 0, -1, nullptr, 0, 0, 0);
  GetRouteColours(true, fill, border, outline, alternativeSchemeColours);
  layer->AddRoute(*betterRoute, fill, border, outline, 0, -1, nullptr, 0, 0, 0);
  // Set before the overview opens: from here OnNavigationInfo() leaves a simulation's picture
  // alone, and ReturnToCurrentRoute() ends that.
  betterRouteShown = true;
  ShowRouteOverview();
}

// Takes the offer off the map and lets a running operation continue. The offer itself is not
// deleted here.
void CTQ7CommonUiNavigation::ReturnToCurrentRoute() {
  betterRouteShown = false;
  RemoveRouteDrawings(false);
  IRoutesCollection* layer = RouteLayer();
  const tq7ApiImpl::CRouteImpl* current = CurrentRoute();
  if (layer && current) {
    // The proposal is not in the route list, so RemoveRouteDrawings() cannot reach it; clearing
    // the layer does, and the current route is then drawn again.
    layer->Clear();
    uint32 fill = 0, border = 0, outline = 0;
    GetRouteColours(true, fill, border, outline, alternativeSchemeColours);
    layer->AddRoute(*current, fill, border, outline, 0, -1, nullptr, 0, 0, 0);
  }
  if (IsNavigating(true) || IsSimulating(true)) ResumeGuidance();
}

// Looks for the overlay with the id kGuidanceOverlay among the online ones and makes it visible.
// Returns false when it is not offered or nothing can show it.
bool CTQ7CommonUiNavigation::SelectGuidanceOverlay() {
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(false);
  tq7Api::IOnlineMarkerOverlays* online = manager ? manager->GetOnlineMarkerOverlays() : nullptr;
  OverlaysController* overlays = OverlaysController::Instance();
  const int32 count = online ? online->GetOverlayCount() : 0;
  for (int32 i = 0; i < count; ++i) {
    tq7Api::IMarkerOverlayInfo* overlay = online->GetOverlayInfo(i);
    if (!overlay || overlay->GetId() != kGuidanceOverlay) continue;
    if (!overlays) return false;
    overlays->setOverlayVisible(overlay, true);
    // Remembered so that ReselectGuidanceOverlay() picks this overlay again, not the first of the
    // list.
    overlayShown = true;
    return true;
  }
  return false;
}

bool CTQ7CommonUiNavigation::ReselectGuidanceOverlay() {
  if (overlayShown) return SelectGuidanceOverlay();
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(false);
  tq7Api::IOnlineMarkerOverlays* online = manager ? manager->GetOnlineMarkerOverlays() : nullptr;
  OverlaysController* overlays = OverlaysController::Instance();
  tq7Api::IMarkerOverlayInfo* first = online && online->GetOverlayCount() > 0 ? online->GetOverlayInfo(0) : nullptr;
  if (!first || !overlays) return false;
  overlays->setOverlayVisible(first, true);
  return true;
}

// Gives out a copy, so the caller's route outlives the offer. gain may be null; on false neither
// output is touched.
bool CTQ7CommonUiNavigation::GetBetterRoute(IRoute* out, int32* gain) {
  if (!betterRoute || !out) return false;
  out->Assign(*betterRoute);
  if (gain) *gain = betterRouteGain;
  return true;
}

// Can be called with no offer: deleting null does nothing, and the pointer is reset for the next
// call.
void CTQ7CommonUiNavigation::ReleaseBetterRoute() {
  delete betterRoute;
  betterRoute = nullptr;
  betterRouteGain = 0;
}

// Makes the offer the one route of the list and moves a running operation onto it. With no run
// active the route is just taken into the list.
bool CTQ7CommonUiNavigation::AcceptBetterRoute() {
  if (!betterRoute || !routes) return false;
  // A copy of its own is needed because ReleaseBetterRoute() deletes the offer before the start
  // uses the route.
  tq7ApiImpl::CRouteImpl chosen;
  chosen.Assign(*betterRoute);
  ReleaseBetterRoute();
  routes->Clear();
  routes->Add(chosen);
  currentRouteIndex = 0;
  ShowRoutes();
  // The service stops the run before it starts along the taken route; the
  // stop's report is no end of the run (its route, drawing and listeners
  // stay).
  restarting = true;
  if (navigationService && IsNavigating(true))
    navigationService->StartNavigation(chosen, nullptr, &navigationServiceListener, &navigationProgressListener, true);
  else if (simulationService && IsSimulating(true))
    simulationService->StartSimulation(chosen, &simulationServiceListener, &simulationProgressListener, true);
  // Lowered once the start has returned; left on, it would make OnNavigationError() ignore real
  // errors of the new run.
  restarting = false;
  // The run goes on along its new route, followed again.
  FollowVehicle(true);
  NotifyRouteDescription(kDescriptionUpdated);
  return true;
}

// Null and repeated listeners are ignored, so each is told once and one removal is enough. The
// list holds plain pointers: a listener must be removed before it is destroyed.
void CTQ7CommonUiNavigation::AddRouteDescriptionListener(ITQ7RouteDescriptionListener* listener) {
  if (!listener) return;
  for (ITQ7RouteDescriptionListener* l : routeDescriptionListeners)
    if (l == listener) return;
  routeDescriptionListeners.push_back(listener);
}

void CTQ7CommonUiNavigation::RemoveRouteDescriptionListener(ITQ7RouteDescriptionListener* listener) {
  for (size_t i = 0; i < routeDescriptionListeners.size(); ++i) {
    if (routeDescriptionListeners[i] == listener) {
      routeDescriptionListeners.erase(routeDescriptionListeners.begin() + i);
      return;
    }
  }
}

void CTQ7CommonUiNavigation::NotifyRouteDescription(int32 kind) {
  // A copy: a listener that closes its screen leaves the list meanwhile.
  const tq7std::vector<ITQ7RouteDescriptionListener*> listeners = routeDescriptionListeners;
  for (ITQ7RouteDescriptionListener* l : listeners) {
    bool still = false;
    // Looked up in the live list before each call, because an earlier listener may have removed
    // this one. A listener added meanwhile is not in the copy and hears of the next change.
    for (ITQ7RouteDescriptionListener* each : routeDescriptionListeners) still = still || each == l;
    if (!still) continue;
    // Any kind other than updating and updated is reported as removed.
    if (kind == kDescriptionUpdating)
      l->descriptionUpdating();
    else if (kind == kDescriptionUpdated)
      l->descriptionUpdated();
    else
      l->descriptionRemoved();
  }
}

// Fills the texts asked for; a null pointer skips its text. True means that at least one was
// found.
bool CTQ7CommonUiNavigation::GetRouteDescription(IString* summary, IString* start, IString* destination) {
  if (!CurrentRoute()) return false;
  bool any = false;
  // any stands on the right of each test so that the getter runs even when an earlier one
  // succeeded; the other way round the later texts would stay unfilled.
  if (summary) any = GetRouteSummaryText(summary) || any;
  if (start) any = GetOriginText(start) || any;
  if (destination) any = GetDestinationText(destination) || any;
  return any;
}

}  // namespace tq7Api
