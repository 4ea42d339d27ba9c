// The engine-side services of the top-level screen controller for its
// tests: the layout renderer's hit regions, the engine's voices, the
// positions per kind, a navigation service and the manager giving it, a map
// service's tap answers and the screenshot helper. Each
// records what the controller asks and answers as the engine does in the
// state a test sets.
#pragma once
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "support/cloud_sync_doubles.h"
#include "support/engine_services_double.h"
#include "support/scripted_sound_player.h"
#include "support/nav_controller_neighbours.h"
#include "support/stores_services_manager.h"

namespace wayline_test {

// Answers the screen controller's calls on the engine from public fields that a test fills in, and
// notes many of those calls in counters, journals or maps. No engine stands behind the doubles, so
// most answers ignore the coordinates passed in and come straight from a field. Listeners are kept
// as raw pointers, so a test can play the engine and call them back itself. A test sets the
// fields, drives the controller, then reads the records. The navigation service is handed out by
// the manager that holds it as a member.
class HitRegionLayoutRenderer : public IUILayoutRenderer {
 public:
  int32 GetTopPanelHeight() override { return 0; }
  int32 HitTest(int32, int32) override { return region; }
  int32 region = -1;
};

// The voice table is keyed by text such as "deu", while callers pass the language as a packed
// integer; Code turns one into the other.
class VoiceEngineSettings : public ICommonEngineSettings {
 public:
  // An empty app plays an engine without a language: the call fails and leaves both outputs
  // untouched.
  bool GetApiLanguage(TLanguageCode& code, tq7PWString& name) override {
    if (app.empty()) return false;
    code = TLanguageCode(app.c_str());
    name = u"App";
    return true;
  }
  // Notes the query, for example "deu-DEU", and hands out a new heap copy, so changes to the list
  // do not reach the table. The region is noted but plays no part in the choice. A language not in
  // the table gets a default-constructed entry through operator[], and the call still returns 0.
  int32 GetVoices(uint32 language, uint32 region, TVoiceList*& out) override {
    queries.push_back(Code(language) + "-" + Code(region));
    out = new TVoiceList(voices[Code(language)]);
    return 0;
  }
  // Unpacks up to four characters, lowest byte first, and stops at the first zero byte: 0x00756564
  // holds 0x64 'd', 0x65 'e', 0x75 'u' and gives "deu".
  static std::string Code(uint32 v) {
    std::string s;
    for (int i = 0; i < 4 && (v >> (8 * i)) & 0xFF; ++i) s += char((v >> (8 * i)) & 0xFF);
    return s;
  }
  std::string app = "deu-DEU";
  std::map<std::string, TVoiceList> voices;
  std::vector<std::string> queries;
};

// The device's position per kind of position, as the position service gives it.
class ModePositions : public CTQ7CommonUiPositionService {
 public:
  // The mode is noted before the lookup, so failed requests are in modes too. A mode without an
  // entry in at returns false and leaves out as it was.
  bool GetCurrentPosition(int32 mode, TNavCoordinates& out) override {
    modes.push_back(mode);
    auto it = at.find(mode);
    if (it == at.end()) return false;
    out = it->second;
    return true;
  }
  void SaveLastKnownPosition(CTQ7CommonUiSettings& settings) override {
    ++saves;
    savedInto = &settings;
  }
  bool LoadLastKnownPosition(CTQ7CommonUiSettings& settings) override {
    ++loads;
    savedInto = &settings;
    return true;
  }
  int32 loads = 0;
  std::map<int32, TNavCoordinates> at;
  std::vector<int32> modes;
  int32 saves = 0;
  // Shared by save and load: it holds the settings object of whichever call came last, and the two
  // counters tell which of them ran.
  CTQ7CommonUiSettings* savedInto = nullptr;
};

// Keeps the listener of the latest start, whichever overload was called. The service reports
// itself inactive even after a start, so guidance events come only from a test that calls the
// listener.
class ListenedNavigationService : public tq7Api::INavigationService {
 public:
  int32 StartNavigation(const tq7Api::ILandmarkList&, const tq7Api::IRoutePreferences&, tq7Api::IPositionProvider*,
                        tq7Api::INavigationListener* l, tq7Api::IProgressListener*) override {
    listener = l;
    return 0;
  }
  int StartNavigation(const tq7Api::IRoute&, tq7Api::IPositionProvider*, tq7Api::INavigationListener* l,
                      tq7Api::IProgressListener*, bool) override {
    listener = l;
    return 0;
  }
  bool IsNavigationActive() override { return false; }
  // No route is guided: no guided route, no road block ahead of one.
  int GetGuidedRoute(tq7Api::IRoute&) override { return -11; }
  void StopNavigation() override {}
  int32 SetNavigationRoadBlock(int32, int32) override { return -18; }
  int SetNavigationRoadBlock(const tq7Api::IRouteInstruction&) override { return -18; }
  int NavigationPlaceholder() override { return 0; }
  void RepeatVoiceInstruction() override {}
  tq7Api::ITransferStatistics* GetTransferStatistics() override { return nullptr; }
  void* GetInterface(uint32) override { return nullptr; }
  // Only counts, because the object is a member of NavigationServicesManager and must not delete
  // itself.
  void Release() override { ++releases; }
  tq7Api::INavigationListener* listener = nullptr;
  int32 releases = 0;
};

// The engine's manager with a navigation service of the test: slot 12 of
// the engine's manager does not give the client's service yet.
class NavigationServicesManager : public StoresServicesManager {
 public:
  using tq7Api::CServicesManager::Produce;
  // Fails whatever result holds, and leaves the pointer unwritten. The using line above keeps the
  // base's other Produce overloads callable, which the two overrides here would otherwise hide.
  int32 Produce(tq7Api::IMapService*&, tq7Api::IMapServiceListener*) override { return -14; }
  // A nonzero result plays an engine that refuses the service; out is then not written. The
  // pointer given out is valid only as long as this manager lives.
  int32 Produce(tq7Api::INavigationService*& out) override {
    if (result == 0) out = &service;
    return result;
  }
  ListenedNavigationService service;
  int32 result = 0;
};

// A map service's answers to a tap: prepared lists for the four queries,
// its motion, and a journal of what the controller asked of it.
class ScriptedMapOperations : public IMapOperations {
 public:
  int32 GetMode(tq7Api::IMapService*) override { return mode; }
  bool IsMoving(tq7Api::IMapService*) override { return moving; }
  // Clears moving as well, so a following IsMoving answers false, as after a real stop.
  void StopMoving(tq7Api::IMapService*) override {
    moving = false;
    journal.push_back("stop");
  }
  void SetCursorMode(tq7Api::IMapService*, bool on) override { journal.push_back(on ? "cursor on" : "cursor off"); }
  // Gives the same prepared point for any coordinate. The journal shows the coordinate with the
  // six decimals of std::to_string: 50.2 and 10.1 become "to screen 50.200000,10.100000".
  bool MapToScreen(tq7Api::IMapService*, double lat, double lon, int32& x, int32& y) override {
    journal.push_back("to screen " + std::to_string(lat) + "," + std::to_string(lon));
    x = screen[0], y = screen[1];
    return true;
  }
  // Nothing moves and the listener is not called; a test finishes the animation through listener.
  // A null listener replaces an earlier one and drops " listened" from the entry.
  void AnimateTo(tq7Api::IMapService*, double, double, int32 x, int32 y, tq7Api::IProgressListener* l) override {
    journal.push_back("animate " + std::to_string(x) + "," + std::to_string(y) + (l ? " listened" : ""));
    listener = l;
  }
  void RemoveProgressListener(tq7Api::IMapService*) override { listener = nullptr; }
  // The four tap queries share asked, so its order shows the order in which the controller tried
  // them. Only the landmark query notes the point.
  void GetOverlayItems(tq7Api::IMapService*, int32, int32, std::vector<TTapItem>& out) override {
    asked.push_back("overlays");
    out = overlays;
  }
  void GetRoutes(tq7Api::IMapService*, int32, int32, std::vector<TTappedRoute>& out) override {
    asked.push_back("routes");
    out = routes;
  }
  void GetPois(tq7Api::IMapService*, int32, int32, std::vector<TTappedPoi>& out) override {
    asked.push_back("pois");
    out = pois;
  }
  void GetLandmarks(tq7Api::IMapService*, int32 x, int32 y, std::vector<TTapItem>& out) override {
    asked.push_back("landmarks at " + std::to_string(x) + "," + std::to_string(y));
    out = landmarks;
  }
  void Highlight(tq7Api::IMapService*, const TStoredLandmark& place) override {
    highlights.push_back(NarrowText(place.name));
  }
  // The page is filled even when hasDetails is false, so the return value alone tells whether it
  // counts. A noted request reads like "Cafe fav 3 480x800".
  bool GetDetailsPage(const TTappedPoi& poi, bool fav, uint32 sections, int32 w, int32 h, tq7PWString& page) override {
    detailAsks.push_back(NarrowText(poi.landmark.name) + (fav ? " fav " : " ") + std::to_string(sections) + " " +
                         std::to_string(w) + "x" + std::to_string(h));
    page = tq7PWString(detailPage.c_str());
    return hasDetails;
  }
  void NorthUp(tq7Api::IMapService*) override { ++northUps; }
  void SetScreenshotClient(tq7Api::IMapService* ms, IScreenshotHelper* h) override { screenshotClients[ms] = h; }
  std::map<tq7Api::IMapService*, IScreenshotHelper*> screenshotClients;
  // A map service animates while it is in the set; a test inserts it and StopFreeViewAnimation
  // takes it out.
  bool IsFreeViewAnimating(tq7Api::IMapService* ms) override { return animating.count(ms) != 0; }
  void StopFreeViewAnimation(tq7Api::IMapService* ms) override { animating.erase(ms); }
  // x moves the longitude and y the latitude, which grows down the screen: pixel (100, 200) gives
  // latitude 50.2 and longitude 10.1.
  bool ScreenToMap(tq7Api::IMapService*, int32 x, int32 y, double& lat, double& lon) override {
    // A plain grid: 0.001 degree a pixel from (50, 10).
    lat = 50 + y * 0.001, lon = 10 + x * 0.001;
    return true;
  }
  // A map service without an entry reads as 0, since operator[] adds one; heading, route and route
  // name behave alike, with 0, null and an empty name.
  double GetZoom(tq7Api::IMapService* ms) override { return zoom[ms]; }
  // Keeps only the latest request per map service, as text such as "50.200,10.100 z3.0 at
  // 240,400". The zoom map is not updated, so GetZoom still gives what the test set.
  void CentreAt(tq7Api::IMapService* ms, double lat, double lon, double z, int32 x, int32 y) override {
    char b[128];
    std::snprintf(b, sizeof b, "%.3f,%.3f z%.1f at %d,%d", lat, lon, z, x, y);
    centred[ms] = b;
  }
  double GetHeading(tq7Api::IMapService* ms) override { return heading[ms]; }
  void SetHeading(tq7Api::IMapService* ms, double h) override { heading[ms] = h; }
  const tq7Api::IRoute* GetRoute(tq7Api::IMapService* ms) override { return route[ms]; }
  tq7PWString GetRouteName(tq7Api::IMapService* ms) override { return tq7PWString(routeName[ms].c_str()); }
  bool ShowsRoutes(tq7Api::IMapService*) override { return showsRoutes; }
  bool RoutesFit(tq7Api::IMapService*) override { return routesFit; }
  void FitRoutes(tq7Api::IMapService*) override { journal.push_back("fit routes"); }
  void Refit(tq7Api::IMapService*) override { journal.push_back("refit"); }
  bool showsRoutes = false, routesFit = false;
  // Stores the pointer, not a copy, so the route must outlive its use through GetRoute. The
  // optional flag is only ever raised here; a test resets it between steps.
  void SetRoute(tq7Api::IMapService* ms, const tq7Api::IRoute* r, const tq7PWString& name) override {
    route[ms] = r;
    routeName[ms] = NarrowText(name);
    if (routeChanged) *routeChanged = true;
  }
  std::set<tq7Api::IMapService*> animating;
  std::map<tq7Api::IMapService*, double> zoom, heading;
  std::map<tq7Api::IMapService*, std::string> centred, routeName;
  std::map<tq7Api::IMapService*, const tq7Api::IRoute*> route;
  bool* routeChanged = nullptr;

  int32 mode = 0;
  bool moving = false, hasDetails = true;
  int32 screen[2] = {0, 0};
  tq7Api::IProgressListener* listener = nullptr;
  std::vector<TTapItem> overlays, landmarks;
  std::vector<TTappedRoute> routes;
  std::vector<TTappedPoi> pois;
  std::string detailPage;
  std::vector<std::string> journal, asked, highlights, detailAsks;
  int32 northUps = 0;
};

class RecordingScreenshots : public IScreenshotHelper {
 public:
  // A null map service is noted apart, as "take none", so a test can tell such a request from a
  // normal one.
  void TakeMapService(tq7Api::IMapService* ms) override { journal.push_back(ms ? "take" : "take none"); }
  void ProcessRequests() override { journal.push_back("process"); }
  void Finish() override { journal.push_back("finish"); }
  std::vector<std::string> journal;
};

}  // namespace wayline_test
