// The top-level screen controller's neighbours for its tests, recording
// what the controller asks of them: the scene with the screen texts, map
// services and their list, navigation control, navigation layout, host UI
// and the UI sound player. Each answers as the product's neighbour does in
// the state a test sets.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "support/idle_map_service.h"
#include "support/map_preferences_double.h"
#include "support/nav_instructions_doubles.h"

namespace wayline_test {

// Copies the characters into a std::string, since the converted temporary they are read from ends
// with this statement.
inline std::string NarrowText(const tq7PWString& w) { return std::string(tq7PAString(w).GetString()); }

// The live main menu: counts its refreshes.
struct CountingMenuRefresh : mvc::IMenuRefresh {
  int32 GetState() override { return 0; }
  void refresh() override { ++refreshes; }
  int32 refreshes = 0;
};



// The scene, and the source of the screen texts (strings and units) that
// the running product takes from the engine.
class RecordingNavScene : public INavInstructionsScene, public IUITextSource {
 public:
  double GetDpi() override { return dpi; }
  bool HasLabelManager() override { return true; }
  // An id that is not in strings gives an empty text rather than a failure: with the texts set at
  // first, 718 gives "Home" and 1 gives an empty string.
  tq7PWString GetUIString(int32 id) override {
    auto it = strings.find(id);
    return it == strings.end() ? tq7PWString() : tq7PWString(it->second.c_str());
  }
  int32 GetUnitSystem() override { return units; }
  // Render states and text batches share one journal, so a test can check their order as well as
  // their number. EnableRenderStates(4) adds the line "enable 4".
  void EnableRenderStates(uint32 s) override { journal.push_back("enable " + std::to_string(s)); }
  void DisableRenderStates(uint32 s) override { journal.push_back("disable " + std::to_string(s)); }
  void BeginTextBatch() override { journal.push_back("begin batch"); }
  void EndTextBatch() override { journal.push_back("end batch"); }
  // Each ask is kept as icon:widthxheight, so icon 5 at 32 by 24 adds "5:32x24". The texture id is
  // the same 77 for every icon; only textureAsks tells the icons apart.
  uint32 GetIconTextureId(int32 icon, int32 w, int32 h) override {
    textureAsks.push_back(std::to_string(icon) + ":" + std::to_string(w) + "x" + std::to_string(h));
    return 77;
  }
  tq7Api::IMapService* GetDrawnMapService() override { return drawn; }
  bool HasNavigationService() override { return navigationService; }
  int32 GetCurrentRouteType() override { return routeType; }
  int32 GetAudioState() override { return audio; }
  // The route covers everything left of x 100, whatever the service and the y: 99 is on it, 100 is
  // not.
  bool IsPointOnRoute(tq7Api::IMapService*, int32 x, int32) override { return x < 100; }
  int64 NowMs() override { return now; }
  tq7PWString GetManufacturer() override { return tq7PWString(maker.c_str()); }
  bool IsApplicationControllerActive() override { return true; }
  bool IsNetworkConnected() override { return connected; }
  bool connected = true;
  void CreateMenuController(int32 screen) override { menus.push_back(screen); }
  // Kept as screen@x,y: screen 7 at 10, 20 adds "7@10,20".
  void LaunchScreen(int32 screen, int32 x, int32 y) override {
    screens.push_back(std::to_string(screen) + "@" + std::to_string(x) + "," + std::to_string(y));
  }
  void SetToolbarOpen(bool open) override { toolbar.push_back(open); }
  bool IsWorldMapShown() override { return worldMap; }
  bool GetRouteChanged() override { return routeChanged; }
  // The mark stays until it is set again; reading it through GetRouteChanged does not clear it.
  void SetRouteChanged(bool on) override { routeChanged = on; }
  bool routeChanged = false;
  std::vector<std::string> screens;
  std::vector<bool> toolbar;
  bool worldMap = false;

  // Compares whole lines, so Count("enable 4") does not count "enable 40".
  int Count(const std::string& line) const {
    int n = 0;
    for (auto& l : journal) n += l == line;
    return n;
  }

  // 254 dots per inch are 10 per millimetre, which keeps expected sizes easy to work out: 3 mm are
  // 30 pixels.
  double dpi = 254;
  int32 units = 0, routeType = 0, audio = 1;
  bool navigationService = true;
  // In milliseconds. The clock stands still until a test moves it, so a time limit can be met or
  // missed by exactly one millisecond.
  int64 now = 10000000;
  std::string maker = "Other";
  std::map<int32, std::string> strings{{718, "Home"}, {719, "Work"}, {729, "My car"}, {1078, "Slow down"}, {238, "m"}, {239, "km"}};
  // Not owned, and null until a test names the service being drawn.
  tq7Api::IMapService* drawn = nullptr;
  std::vector<std::string> journal, textureAsks;
  std::vector<int32> menus;
};

// A map service whose view is a set of plain fields. Setters store or log their arguments, and
// where a value also has a getter here, the getter reads the same field, so the controller gets
// back what it set. Calls that are not overridden behave as in IdleMapService.
class RecordingNavMapService : public IdleMapService {
 public:
  // The preferences of a rendered view: the compass shown until switched
  // off (each switching off counted), the rest as a view without a context.
  struct ViewPreferences : MapPreferencesDouble {
    // The compass state and its counter live in the service, so a test reads them there and this
    // object holds nothing but the reference.
    explicit ViewPreferences(RecordingNavMapService& s) : service(s) {}
    // Requests for other elements are dropped. Each hiding counts, even when the compass is hidden
    // already: hide, hide, show leaves compassHidden at 2 and the compass shown.
    void SetScreenElementVisible(uint32 e, bool visible) override {
      if (e != tq7Api::kScreenElementCompass) return;
      if (!visible) ++service.compassHidden;
      service.compassShown = visible;
    }
    // An element other than the compass reads as hidden, even after a request to show it.
    bool IsScreenElementVisible(uint32 e) override { return e == tq7Api::kScreenElementCompass && service.compassShown; }
    RecordingNavMapService& service;
  };
  // The view's preferences (a test may give others).
  tq7Api::IMapServicePreferences* GetPreferences() override { return preferences; }
  // Only the reference is bound here, so it does no harm that the compass fields it leads to are
  // initialised later. Hand the service around by pointer or reference: the preferences stay tied
  // to this one object.
  ViewPreferences view{*this};
  tq7Api::IMapServicePreferences* preferences = &view;
  int32 GetViewMode() override { return viewMode; }
  // The three numbers are joined without separators: ResetView(1, 0, 2) adds "102".
  void ResetView(int32 a, int32 b, int32 c) override { views.push_back(std::to_string(a) + std::to_string(b) + std::to_string(c)); }
  bool IsViewSetUp() override { return viewSetUp; }
  // Kept as layer/which=value,arg: a call with 2, 3, 1, 0 adds "2/3=1,0".
  void SetViewSetting(int32 layer, int32 which, int32 value, int32 arg) override {
    settings.push_back(std::to_string(layer) + "/" + std::to_string(which) + "=" + std::to_string(value) + "," +
                       std::to_string(arg));
  }
  void SetCameraHeight(float m) override { cameraHeight = m; }
  void SetAutomaticFieldOfView(bool on) override { automaticFov = on; }
  void SetFieldOfView(float h, float v) override { fov[0] = h, fov[1] = v; }
  void SetPositionPoint(int32 x, int32 y) override { point[0] = x, point[1] = y; }
  void SetPositionArrowSize(int32 w, int32 h) override { arrow[0] = w, arrow[1] = h; }
  void RequestFrame(int32 reason) override { frames.push_back(reason); }
  void StopCameraMotion() override { ++cameraStops; }
  double GetTiltAngle() const override { return tilt; }
  int32 GetMinimumTiltAngle() const override { return 15; }
  // The log drops the fraction but the field keeps it: 37.5 adds "tilt 37" while GetTiltAngle
  // answers 37.5. The minimum of 15 is only reported, not applied, so a lower angle is stored as
  // given.
  void SetTiltAngle(double degrees) override {
    steps.push_back("tilt " + std::to_string(int32(degrees)));
    tilt = degrees;
  }
  int32 GetZoomLevel() const override { return zoom; }
  // The new level holds at once, animated or not, so a test need not wait for it. Zooms and tilts
  // share steps, which shows the order in which the controller made them.
  void ZoomToLevelAnimated(int32 level, bool animate) override {
    steps.push_back("zoom " + std::to_string(level) + (animate ? " animated" : ""));
    zoom = level;
  }
  // Answers the map position the test put in cursor. It is not linked to cursorPoint: moving the
  // cursor on the screen leaves this position as it was.
  int32 GetCursorPosition(tq7Api::ICoordinates& out) const override {
    out.Set(cursor[0], cursor[1], 0);
    return 0;
  }
  int32 SetCursorScreenPosition(const vec2i& p, int32) override {
    cursorPoint[0] = p.x, cursorPoint[1] = p.y;
    return 0;
  }
  int32 GetCursorScreenPosition(vec2i& out) const override {
    out = vec2i(cursorPoint[0], cursorPoint[1]);
    return 0;
  }
  void ClearHighlights() override { ++highlightClears; }
  int32 zoom = 40;
  int32 cursorPoint[2] = {0, 0};
  int32 highlightClears = 0;
  bool compassShown = true;
  double cursor[2] = {0, 0};
  int32 cameraStops = 0;
  double tilt = 0;
  std::vector<std::string> steps;

  bool viewSetUp = true, automaticFov = false;
  int32 viewMode = 0, compassHidden = 0;
  // Starting at -1 lets a test tell a height, field of view or position point that was never set
  // from one set to 0.
  float cameraHeight = -1, fov[2] = {-1, -1};
  int32 point[2] = {-1, -1}, arrow[2] = {0, 0};
  std::vector<std::string> views, settings;
  std::vector<int32> frames;
};

// The map services are a list the test fills, with the first as the main one. The pointers are
// borrowed, so the services must outlive their time in the list.
class ListedMapServices : public INavMapServices {
 public:
  tq7Api::IMapService* GetMainMapService() override { return services.empty() ? nullptr : services[0]; }
  int32 GetMapServiceCount() override { return int32(services.size()); }
  // The index is used as it comes, so it must lie between 0 and GetMapServiceCount() - 1.
  tq7Api::IMapService* GetMapServiceAt(int32 i) override { return services[size_t(i)]; }
  int32 GetViewportWidth(tq7Api::IMapService*) override { return width; }
  int32 GetViewportHeight(tq7Api::IMapService*) override { return height; }
  bool IsSplitView() override { return split; }
  // The main view starts at the left edge and any other view one column past its width: with a
  // width of 480 the second starts at x 481, leaving column 480 between them. Needs at least one
  // service in the list, as the first is read for the comparison.
  void GetViewportOrigin(tq7Api::IMapService* ms, int32& x, int32& y) override {
    x = ms == services[0] ? 0 : width + 1;
    y = 0;
  }
  bool split = false;
  // The cast is not checked at run time, so every service asked about must be a
  // RecordingNavMapService. The same holds for all services in the list when
  // IsAnyMapServiceInARMode goes through them.
  bool IsARModeOn(tq7Api::IMapService* ms) override { return static_cast<RecordingNavMapService*>(ms)->ar; }
  bool IsAnyMapServiceInARMode() override {
    for (auto* s : services)
      if (static_cast<RecordingNavMapService*>(s)->ar) return true;
    return false;
  }
  void SetRedrawMark(tq7Api::IMapService*, bool) override {}
  // There is room for one listener; adding a second replaces the first.
  void AddListener(ITQ7AugRealListener* l) override { listener = l; }
  void RemoveListener(ITQ7AugRealListener* l) override {
    // Removing a listener that was already replaced must not drop its successor, hence the
    // comparison.
    if (listener == l) listener = nullptr;
  }
  bool IsCameraViewShown() override { return cameraView; }
  bool cameraView = false;
  std::vector<tq7Api::IMapService*> services;
  int32 width = 480, height = 800;
  ITQ7AugRealListener* listener = nullptr;
};

// A navigation control that neither guides nor simulates until a test says
// so; requests, links, route choices and trips recorded.
class ScriptedNavigation : public IdleNavigation {
 public:
  // Counts the attempt before answering, so failed initializations are in the number too.
  bool Initialize() override {
    ++initializations;
    return !failInitialize;
  }
  int32 initializations = 0;
  bool IsNavigating(bool) override { return navigating; }
  // (As the navigation control keeps it: set when guidance began in the
  // holder in car mode, cleared by the car kit.)
  bool IsCarModeGuidance() override { return carModeGuidance; }
  void ClearCarModeGuidance() override { carModeGuidance = false; }
  bool carModeGuidance = false;
  bool HasDeferredUpdateMark() override { return deferredMark; }
  // Counted whether or not the mark was set, so markClears tells how often the controller cleared
  // it, not how often there was something to clear.
  void ClearDeferredUpdateMark() override {
    deferredMark = false;
    ++markClears;
  }
  // Holds one request as key=value; storing another before it is acted on overwrites the first.
  void StoreNavigationRequest(const tq7PWString& k, const tq7PWString& v) override {
    stored = NarrowText(k) + "=" + NarrowText(v);
  }
  // Moves the stored request to acted and leaves stored empty. Acting with nothing stored adds an
  // empty string, so a needless call shows up as well.
  void ActOnNavigationRequest() override {
    acted.push_back(stored);
    stored.clear();
  }
  void HandleLink(const tq7PWString& link) override { links.push_back(NarrowText(link)); }
  bool HasRoute() override { return hasRoute; }
  bool IsRouteInfoView() override { return routeInfoView; }
  bool IsRouteOverviewShown() override { return overview; }
  bool routeInfoView = false, overview = false;
  bool IsSimulating(bool) override { return simulating; }
  bool IsGuidanceView() override { return guidanceView; }
  // An index past the end gives -1: with the ids 7 and 9, index 1 gives 9 and index 2 gives -1.
  // The index must not be negative.
  int32 GetRouteId(int32 i) override { return i < int32(routeIds.size()) ? routeIds[size_t(i)] : -1; }
  int32 GetCurrentRouteIndex() override { return currentRoute; }
  // (As the navigation control does, the choice becomes the current route
  // and reaches the controller's display.)
  void SelectRoute(int32 i) override {
    // Choosing the route that is current already is recorded and passed on again like any other
    // choice.
    selectedRoutes.push_back(i);
    currentRoute = i;
    // Comes after currentRoute is set, so a renderer that asks for the current route during this
    // call gets the new one.
    CNavInstructionsRenderer::GetInstance()->SetRouteDisplayIndex(i);
  }
  void ColourRoutes(int32 style) override { routeColours.push_back(style); }
  void TrafficDelayAction() override { ++trafficDelayActions; }
  int32 GetRouteChoice() override { return routeChoice; }
  bool simulating = false, guidanceView = false;
  std::vector<int32> routeIds, selectedRoutes, routeColours;
  int32 currentRoute = -1, trafficDelayActions = 0, routeChoice = 0;
  // Shares guidance with CalculateRoute, whose entries differ by the ">" between start and
  // destination. std::to_string writes six decimals, so 43.5 and 7.25 are kept as
  // "43.500000,7.250000".
  void StartGuidance(double lat, double lon, int32, int32, int32) override {
    guidance.push_back(std::to_string(lat) + "," + std::to_string(lon));
  }
  void CalculateRoute(double a, double b, double c, double d, int32) override {
    guidance.push_back(std::to_string(a) + "," + std::to_string(b) + ">" + std::to_string(c) + "," + std::to_string(d));
  }
  int32 GetTripCount() override { return int32(trips.size()); }
  tq7PWString GetTripName(int32 i) override {
    // Counts each name read, so a test can see whether the controller fetches the names again.
    ++tripReads;
    return tq7PWString(trips[size_t(i)].c_str());
  }
  // The trips behind the deleted one move down: deleting trip 0 of "A" and "B" leaves "B" as trip
  // 0. The index must name an existing trip.
  void DeleteTrip(int32 i) override { trips.erase(trips.begin() + i); }
  bool hasRoute = false;
  std::vector<std::string> guidance, trips;
  int32 tripReads = 0;
  bool deferredMark = false;
  int32 markClears = 0;
  std::string stored;
  std::vector<std::string> acted, links;
  bool HasGpsFix() override { return fix; }
  void RestoreViewAngle(bool, bool) override { ++angleRestores; }
  int32 GetRouteCount() override { return int32(routes.size()); }
  // Each entry of routes needs at least three values, handed out in their order. routes and
  // routeIds are separate lists, so a test that needs both must fill them to match.
  void GetRouteValues(int32 i, int32& s, int32& m, int32& t) override {
    s = routes[size_t(i)][0], m = routes[size_t(i)][1], t = routes[size_t(i)][2];
    ++valueReads;
  }
  bool failInitialize = false, navigating = false, fix = false;
  int32 angleRestores = 0, valueReads = 0;
  std::vector<std::vector<int32>> routes;
};

// A layout that draws nothing: it keeps what was drawn in the current frame and logs page changes
// and toggles, while its answers come from fields the test sets.
class RecordingNavLayout : public CTQ7NavLayoutMgr {
 public:
  void SetDisplayMode(int32) override {}
  bool IsARToggleBlocked() override { return false; }
  // Starts a new frame by emptying items only. rects still holds places from earlier frames, so
  // ask Drew before relying on a rectangle.
  void PrepareFrame() override { items.clear(); }
  // A kind drawn twice in one frame stands twice in items, while rects keeps its later place, as
  // x, y, width and height.
  void DrawItem(int32 kind, int32, int32, int32 x, int32 y, int32 w, int32 h, int32) override {
    items.push_back(kind);
    rects[kind] = {x, y, w, h};
  }
  double GetCurrentSpeed() override { return speed; }
  void GetSpeedLimit(double& l, double& s) override { l = limit, s = 0; }
  // Goes to shown, and SetShownSpeeds to readBack. Neither touches limit, so what the controller
  // sets does not come back through GetSpeedLimit.
  void SetSpeedLimit(double l, double s) override { shown[0] = l, shown[1] = s; }
  void SetShownSpeeds(double l, double s) override { readBack[0] = l, readBack[1] = s; }
  // Answers from the set the test fills, not from what was drawn; for that there is Drew.
  bool IsItemShown(int32 kind) override { return shownItems.count(kind) != 0; }
  void GetDistanceBoxRect(int32 out[4]) override {
    for (int i = 0; i < 4; ++i) out[i] = distanceBox[i];
  }
  bool IsActive() override { return active; }
  bool IsInstructionPageActive() override { return instructionPage; }
  bool AcceptsTap(int32) override { return acceptsTaps; }
  void ToggleArrivalTime() override { toggles.push_back("arrival"); }
  void ToggleDistance() override { toggles.push_back("distance"); }
  // Only logged: page and instructionPage stay as the test set them.
  void ShowInstructionPage(int32 step) override { toggles.push_back("page " + std::to_string(step)); }
  bool IsARPageShown() override { return arPage; }
  int32 GetPage() override { return page; }
  // Unlike the other logged calls this one also takes effect, so GetPage answers the new page
  // afterwards.
  void SetPage(int32 p) override {
    page = p;
    toggles.push_back("set page " + std::to_string(p));
  }
  void ShowPageOfInstruction(int32 index) override { toggles.push_back("instruction page " + std::to_string(index)); }
  bool ShowNavigationLayout() override {
    toggles.push_back("navigation layout");
    return true;
  }
  int32 page = 0;
  bool instructionPage = false, acceptsTaps = true, arPage = false;
  std::vector<std::string> toggles;
  std::set<int32> shownItems;
  int32 distanceBox[4] = {0, 0, 0, 0};
  bool active = false;
  // Looks at the items drawn since the last PrepareFrame.
  bool Drew(int32 kind) const {
    for (int32 k : items)
      if (k == kind) return true;
    return false;
  }
  std::vector<int32> items;
  std::map<int32, std::vector<int32>> rects;
  double speed = 0, limit = 0, shown[2] = {0, 0}, readBack[2] = {0, 0};
};

// The host's side of the UI, answered from fields. Questions to the user return at once without an
// answer: the listener is kept, and the test answers through it when it likes, so the controller
// can be checked both while it waits and afterwards.
class RecordingHostUi : public ITQ7CommonUiHost {
 public:
  // Feature 4 is the only one that can be supported, and only while alerts is true.
  bool IsFeatureSupported(int32 f) override { return f == 4 && alerts; }
  void OnUIInitialized(bool ok) override { results.push_back(ok); }
  void OnLayoutChanged() override { ++layoutChanges; }
  void OnUnmute() override { ++unmutes; }
  // The level is written even when apiOk makes the call fail, so the caller has to go by the
  // returned value.
  bool GetAndroidAPILevel(int32& level) override {
    ++apiAsks;
    level = 29;
    return apiOk;
  }
  void RefreshSettingsScreen() override { ++settingsRefreshes; }
  // Reports success even before a test has set a touch; all four values are then -1.
  bool GetCurrentTouchEvent(int32& kind, int32& x, int32& y, int32& pointer) override {
    ++touchAsks;
    kind = touch[0], x = touch[1], y = touch[2], pointer = touch[3];
    return true;
  }
  int32 touch[4] = {-1, -1, -1, -1};
  int32 touchAsks = 0;
  bool IsInMapView() override { return inMapView; }
  void ExitApplication() override { ++exits; }
  void SetScreenState(bool on) override { screenStates.push_back(on); }
  std::vector<bool> screenStates;
  bool inMapView = false;
  int32 exits = 0;
  void DisplayMessage(const tq7PWString& text, int32 code) override {
    messages.push_back(NarrowText(text) + " " + std::to_string(code));
  }
  // questions keeps every text, questionAnswer only the listener of the latest question.
  void OnYesNoConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* answer, const tq7PWString& text) override {
    questions.push_back(NarrowText(text));
    questionAnswer = answer;
  }
  tq7Api::ITQ7CommonUiConfirmationListener* questionAnswer = nullptr;
  // Both values are filled in even when brightnessKnown is false; only the result tells the caller
  // not to use them.
  bool GetScreenBrightnessStatus(int32& level, int32& mode) override {
    level = brightness[0], mode = brightness[1];
    return brightnessKnown;
  }
  void AskTermsAndConditions(tq7Api::ITQ7CommonUiConfirmationListener* answer) override {
    ++termsAsked;
    termsAnswer = answer;
  }
  tq7Api::ITQ7CommonUiConfirmationListener* termsAnswer = nullptr;
  void OpenWebView(const tq7PWString& title, const tq7PWString& url) override {
    webViews.push_back(NarrowText(title) + "|" + NarrowText(url));
  }
  void RequestSocialNetworkConfirmation(int32 network, tq7Api::ITQ7SocialNetworkConfirmationListener* l,
                                        bool) override {
    // Each listener is kept with its network, so several open questions can be answered one by
    // one.
    socialQuestions.emplace_back(network, l);
  }
  tq7Api::ITQ7SocialNetworkConfirmationListener* GetAlertsScreenListener() override { return alertsScreen; }
  bool IsShopUserLoggedIn() override { return shopLogin; }
  void OfferLocalMaps(const std::vector<uint64>& ids) override { offered.push_back(ids); }
  bool shopLogin = false;
  std::vector<std::vector<uint64>> offered;
  // Kept as name, network and direction: an arrival at "Home" for network 2 adds "Home 2
  // arriving".
  void EnableAlertMessage(const TStoredLandmark& a, int32 network, bool arriving) override {
    alertMessages.push_back(NarrowText(a.name) + " " + std::to_string(network) + (arriving ? " arriving" : " leaving"));
  }
  std::vector<std::pair<int32, tq7Api::ITQ7SocialNetworkConfirmationListener*>> socialQuestions;
  tq7Api::ITQ7SocialNetworkConfirmationListener* alertsScreen = nullptr;
  std::vector<std::string> alertMessages;
  // A dialog counts as open from its first showing on, since nothing here lowers resumeDialogs; a
  // test closes it by setting the count to 0.
  bool HasResumeNavigationDialog() override { return resumeDialogs > 0; }
  void ShowResumeNavigationDialog() override { ++resumeDialogs; }
  std::vector<std::string> webViews;
  int32 resumeDialogs = 0;
  void AskLocationAccess(tq7Api::ITQ7CommonUiConfirmationListener* answer) override {
    ++locationAsked;
    locationAnswer = answer;
  }
  // Separate from termsAnswer, so the terms and the location question can be open at the same
  // time.
  tq7Api::ITQ7CommonUiConfirmationListener* locationAnswer = nullptr;
  std::vector<std::string> messages, questions;
  int32 termsAsked = 0, locationAsked = 0;
  int32 brightness[2] = {0, 0};
  bool brightnessKnown = true;
  bool alerts = true, apiOk = true;
  int32 apiAsks = 0, settingsRefreshes = 0;
  std::vector<bool> results;
  int32 layoutChanges = 0, unmutes = 0;
};

// The UI sound player as the controller plays through it, answering as the
// common UI's player does (the volume of its preferences 0 to 10, 5 at
// first, a value above 10 ignored; the sound service's player rules), the
// sounds recorded instead of played.
class RecordingUiSoundPlayer : public tq7Api::IUiSoundPlayer {
 public:
  int32 Play(const tq7Api::ISound& s, bool interrupt, bool) override {
    played.push_back("sound " + std::to_string(int(s.GetMimeType())) + (interrupt ? " interrupt" : ""));
    return 0;
  }
  // The marks follow the path in a fixed order: "a.mp3" with both flags set adds "file a.mp3
  // interrupt ui".
  int32 PlayFile(const tq7Api::IString& path, bool interrupt, bool audible) override {
    played.push_back("file " + NarrowText(tq7PWString(path.GetBuffer())) + (interrupt ? " interrupt" : "") +
                     (audible ? " ui" : ""));
    return 0;
  }
  int32 PlayText(const tq7Api::IString& text, bool) override {
    played.push_back("text " + NarrowText(tq7PWString(text.GetBuffer())));
    // The text is recorded before the result is given, so a text the test makes fail stands in
    // played too.
    return textResult;
  }
  int32 Cancel() override {
    ++cancels;
    return 0;
  }
  // The checks run in this order: -15 without a player, -4 for a type other than MP3 or TTS or one
  // the player does not support, -10 while another player of that type is busy. A refused call
  // leaves the present player in place.
  int32 SetPlayer(tq7Api::ISoundPlayer* player, tq7Api::ISound::TMimeType type) override {
    if (!player) return -15;
    const bool known = type == tq7Api::ISound::eMimeMp3 || type == tq7Api::ISound::eMimeTts;
    if (!known || !player->SupportsMimeType(type)) return -4;
    auto it = players.find(int32(type));
    // Setting the same player again is accepted even while it is busy; only a different one has to
    // wait until the present player is idle.
    if (it != players.end() && it->second != player && it->second->IsBusy()) return -10;
    players[int32(type)] = player;
    return 0;
  }
  tq7Api::ISoundPlayer* GetPlayer(tq7Api::ISound::TMimeType type) const override {
    auto it = players.find(int32(type));
    return it == players.end() ? nullptr : it->second;
  }
  bool IsPlaying() const override { return busy; }
  int32 GetVolume() const override { return volume; }
  // Returns the volume in force, not the one asked for: starting from 5, a call with 11 returns 5
  // and a call with 8 returns 8.
  int32 SetVolume(int32 v) override {
    if (v <= 10) volume = v;
    return volume;
  }
  int32 cancels = 0;
  // Playing and cancelling leave this alone; a test sets it to make the player look busy.
  bool busy = false;
  int32 textResult = 0;
  int32 volume = 5;
  // One borrowed player per type, keyed by the type's number, so the MP3 and TTS players are
  // replaced independently.
  std::map<int32, tq7Api::ISoundPlayer*> players;
  std::vector<std::string> played;
};

}  // namespace wayline_test
