// What the top-level screen controller takes from its neighbours: the scene
// side (screen density, UI strings, unit system, render states and text
// batch, icon textures, the audio state, the clock), the map services on the
// screen, and the common UI's UI sound player as the controller plays
// through it.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <CameraApi.h>
#include <CommonUiApi.h>
#include <MapServiceApi.h>
#include <RouteApi.h>
#include <ScreenApi.h>
#include <ServicesManager.h>

#include "Engine/Graphics/NavInstructions/TopLevelScreenServices.h"
#include "Engine/TQ7CommonUi/ITQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/NavLayout.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuRefresh.h"
#include "Engine/UI/ServiceProxies.h"
#include "Platform/Imaging/Vector.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiTouchHandler.h"
#include "Platform/DString.h"
#include "Platform/LanguageCode.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Sound/SoundService.h"

class ITQ7AugRealListener;

// The scene side of the instruction layer.
class INavInstructionsScene {
 public:
  virtual ~INavInstructionsScene() {}
  // Dots per inch of the label manager (below 1 when unknown).
  virtual double GetDpi() = 0;
  virtual bool HasLabelManager() = 0;
  virtual tq7PWString GetUIString(int32 id) = 0;
  // 0 metric, 1 yards, 2 feet.
  virtual int32 GetUnitSystem() = 0;
  virtual void EnableRenderStates(uint32 states) = 0;
  virtual void DisableRenderStates(uint32 states) = 0;
  virtual void BeginTextBatch() = 0;
  virtual void EndTextBatch() = 0;
  // The label manager's texture of an icon at a size.
  virtual uint32 GetIconTextureId(int32 icon, int32 width, int32 height) = 0;
  // The map service being drawn.
  virtual tq7Api::IMapService* GetDrawnMapService() = 0;
  virtual bool HasNavigationService() = 0;
  // The route type of the current route (2: no speeding alarms).
  virtual int32 GetCurrentRouteType() = 0;
  // 1 while text can be spoken.
  virtual int32 GetAudioState() = 0;
  // Milliseconds of the system clock.
  virtual int64 NowMs() = 0;
  virtual tq7PWString GetManufacturer() = 0;
  // The UI models' application controller and its menu screens.
  virtual bool IsApplicationControllerActive() = 0;
  virtual void CreateMenuController(int32 screen) = 0;
  // The screen's top inset in pixels.
  virtual int32 GetTopInset() { return 0; }
  // The network provider's connection.
  virtual bool IsNetworkConnected() { return true; }
  // The info tool: whether a point of the unrotated screen lies on a route.
  virtual bool IsPointOnRoute(tq7Api::IMapService* ms, int32 x, int32 y) {
    (void)ms, (void)x, (void)y;
    return false;
  }
  // A screen of the UI models (2 the main menu, 11 route information, 12
  // the traffic on the route) opened for a point of the map.
  virtual void LaunchScreen(int32 screen, int32 x, int32 y) { (void)screen, (void)x, (void)y; }
  // The application controller's toolbar.
  virtual void SetToolbarOpen(bool open) { (void)open; }
  // The world-map display flag of the scene.
  virtual bool IsWorldMapShown() { return false; }
  // The place (degrees) lies beyond the horizon of the scene's tilted view.
  virtual bool IsPlaceBeyondHorizon(double latitude, double longitude) {
    (void)latitude, (void)longitude;
    return false;
  }
  // Pixels of sky above the horizon line at the top of the scene's view (0
  // while the view shows no horizon).
  virtual int32 GetSkyHeight() { return 0; }
  // The scene's route-changed flag.
  virtual bool GetRouteChanged() { return false; }
  virtual void SetRouteChanged(bool on) { (void)on; }
  // The common UI's own layout renderer and navigation layout manager for
  // the controller, made once by the controller and owned by it (null: the
  // scene has none; the controller then keeps its reduced renderer and no
  // manager).
  virtual IUILayoutRenderer* MakeLayoutRenderer() { return nullptr; }
  virtual CTQ7NavLayoutMgr* MakeNavLayout() { return nullptr; }
  // True for a scene side that ends with the engine: when the engine closes
  // the controller, the controller lets go of it and of what it made.
  virtual bool EndsWithEngine() { return false; }
};

// The map services on the screen (the AR controller's view of them).
class INavMapServices {
 public:
  virtual ~INavMapServices() {}
  virtual tq7Api::IMapService* GetMainMapService() = 0;
  virtual int32 GetMapServiceCount() = 0;
  virtual tq7Api::IMapService* GetMapServiceAt(int32 i) = 0;
  virtual int32 GetViewportWidth(tq7Api::IMapService* ms) = 0;
  virtual int32 GetViewportHeight(tq7Api::IMapService* ms) = 0;
  virtual bool IsSplitView() = 0;
  virtual bool IsARModeOn(tq7Api::IMapService* ms) = 0;
  virtual bool IsAnyMapServiceInARMode() = 0;
  virtual void SetRedrawMark(tq7Api::IMapService* ms, bool on) = 0;
  // The top-left corner of a map service's viewport on the screen.
  virtual void GetViewportOrigin(tq7Api::IMapService* ms, int32& x, int32& y) {
    (void)ms;
    x = y = 0;
  }
  // The camera view is shown (view mode 1 or 2).
  virtual bool IsCameraViewShown() { return false; }
  // A view-mode change held back until deferred view updates are allowed.
  virtual void ApplyPendingViewMode() {}
  virtual void AddListener(ITQ7AugRealListener* listener) = 0;
  virtual void RemoveListener(ITQ7AugRealListener* listener) = 0;
};

// The process's AR controller seen as INavMapServices.
INavMapServices* AugRealMapServices();

// The common UI's settings store, owned by the controller.
using tq7CommonUi::CTQ7CommonUiSettings;

// A place as a tap, a bubble or a link hands it around (a store keeps it
// as a landmark: CNavInstructionsRenderer::ToLandmark, FromLandmark).
struct TStoredLandmark {
  tq7PWString name;
  double latitude = 0, longitude = 0;
  int32 iconId = -1;
  // The place's extra texts; an alert's settings are among them as
  // "<key><value>" lines ("alert_twitter_enabled = 0", ...).
  std::vector<std::u16string> extraTexts;
};

namespace tq7Api {
class UiAlarms;
class ITQ7CommonUiOnlineHelper;

// The answer to a social-network question for an alert (network 0
// Facebook, 1 Twitter; answer 0 refused): the controller's own listener
// takes the answer; the alerts screen's listener hears a refusal (with the
// flag it asked with) or an acceptance. The host's answer carries three
// texts of the account it confirmed (its names and identifier); a listener
// that does not read them takes the answer alone.
class ITQ7SocialNetworkConfirmationListener {
 public:
  virtual ~ITQ7SocialNetworkConfirmationListener() {}
  virtual void OnSocialNetworkRefused(int32 network, bool flag) { (void)network, (void)flag; }
  virtual void OnSocialNetworkAccepted(int32 network) { (void)network; }
  virtual void OnSocialNetworkConfirmation(int32 answer, int32 network) { (void)answer, (void)network; }
  virtual void OnSocialNetworkAnswer(int32 answer, int32 network, const IString& first, const IString& second,
                                     const IString& third) {
    (void)first, (void)second, (void)third;
    OnSocialNetworkConfirmation(answer, network);
  }
};

}  // namespace tq7Api

// The host side's listener of the online data: the map list changed (with
// its code) and two events the controller passes on unchanged.
class IOffboardEventListener {
 public:
  virtual ~IOffboardEventListener() {}
  virtual void OnMapListChanged(int32 code) { (void)code; }
  virtual void OnOffboardEvent(int32 a, int32 b) { (void)a, (void)b; }
  virtual void OnOffboardStatus(int32 a, int32 b) { (void)a, (void)b; }
};

// The common-UI services the screen controller owns once the engine has
// started (maps manager, online helper, call runner, UI alarms, UI sound
// player, screenshot helper, search): made by the common UI's start and
// handed to the controller, initialised with it, told of the background and
// of installed-map changes, and shut down while the engine's services still
// exist.
class IOwnedCommonUiServices {
 public:
  virtual ~IOwnedCommonUiServices() {}
  // True once every piece that can start has started (again: nothing new).
  virtual bool Initialize() = 0;
  // The application went to the background: running searches end.
  virtual void OnEnterBackground() = 0;
  // The installed maps changed.
  virtual void OnAvailableMapsChanged() = 0;
  // Every piece released, listeners given back where they were registered.
  virtual void Shutdown() = 0;
  // A logged-in shop user's account notifications on or off.
  virtual void SetAccountActive(bool active) { (void)active; }
  // A running retrieval of the account's notifications ends.
  virtual void CancelRetrieveNotifications() {}
  // What is known of the installed maps read again.
  virtual void RefreshMaps() {}
  // The guidance instruction of that number, which the drive's listener
  // was just handed, played; -4 when nothing plays it.
  virtual int32 PlayInstruction(int32 number) {
    (void)number;
    return -4;
  }
  // The engine alarms of a kind (0 the safety cameras of the online
  // overlay, 1 the favourites, 2 speed, 3 the map's points of interest);
  // null when they were not made.
  virtual tq7Api::UiAlarms* GetAlarms(int32 kind) const {
    (void)kind;
    return nullptr;
  }
  // The online helper (the site's pages and the in-app notifications);
  // null when it was not made.
  virtual tq7Api::ITQ7CommonUiOnlineHelper* GetOnlineHelperFace() const { return nullptr; }
  // A link of the application's own scheme handed to the online helper;
  // true when the helper took it as a command link.
  virtual bool HandleCommandUrl(const tq7Api::IString& url) {
    (void)url;
    return false;
  }
};

// Listeners of changes of the installed maps.
class IMapListListener {
 public:
  virtual ~IMapListListener() {}
  virtual void OnMapListChanged(int32 code) = 0;
};

// The common UI's map screenshots: the helper takes the map service that
// draws them, works through its stored requests, and at the end saves the
// requests still pending.
class IScreenshotHelper {
 public:
  virtual ~IScreenshotHelper() {}
  virtual void TakeMapService(tq7Api::IMapService* ms) = 0;
  virtual void ProcessRequests() = 0;
  virtual void Finish() = 0;
};

// The host application's UI as the controller reaches it (through the Java
// bridge on the handset): what the controller tells the host or asks it.
class ITQ7CommonUiHost {
 public:
  virtual ~ITQ7CommonUiHost() {}
  // Feature 4: alerts.
  virtual bool IsFeatureSupported(int32 feature) = 0;
  virtual void OnUIInitialized(bool ok) = 0;
  virtual void OnLayoutChanged() = 0;
  virtual void OnUnmute() = 0;
  // False when the host cannot tell.
  virtual bool GetAndroidAPILevel(int32& level) = 0;
  virtual void RefreshSettingsScreen() {}
  // The system bars hidden (true) or shown around guidance.
  virtual void OnSetFullScreenMode(bool fullScreen) { (void)fullScreen; }
  // The device shows times on the 24-hour clock.
  virtual bool Use24HoursFormat() { return true; }
  // The touch in progress on the host's view: kind (1 down), x, y and
  // pointer; false when there is none.
  virtual bool GetCurrentTouchEvent(int32& kind, int32& x, int32& y, int32& pointer) {
    kind = x = y = pointer = -1;
    return false;
  }
  // A message of the host: a text and its code.
  virtual void DisplayMessage(const tq7PWString& text, int32 code) { (void)text, (void)code; }
  // A yes/no question; the answer (1 yes) goes to the listener.
  virtual void OnYesNoConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* answer, const tq7PWString& text) {
    (void)answer, (void)text;
  }
  // Level and mode (0 manual, 1 automatic); false when unknown.
  virtual bool GetScreenBrightnessStatus(int32& level, int32& mode) {
    (void)level, (void)mode;
    return false;
  }
  virtual void SetScreenBrightness(int32 level, float seconds) { (void)level, (void)seconds; }
  // The start-up questions of the notifications member; the answer (1 yes)
  // goes to the listener once the notifications member recorded it.
  virtual void AskTermsAndConditions(tq7Api::ITQ7CommonUiConfirmationListener* answer) { (void)answer; }
  virtual void AskLocationAccess(tq7Api::ITQ7CommonUiConfirmationListener* answer) { (void)answer; }
  virtual void BringMapScreenForward() {}
  // A web view of a page address, and an item the host shows itself.
  virtual void OpenWebView(const tq7PWString& title, const tq7PWString& url) { (void)title, (void)url; }
  virtual void HandleItem(const tq7PWString& name) { (void)name; }
  // Whether a resume-navigation dialog exists, and making one.
  virtual bool HasResumeNavigationDialog() { return false; }
  virtual void ShowResumeNavigationDialog() {}
  // The social-network question (with the asker's flag for the host); the
  // answer comes to the listener.
  virtual void RequestSocialNetworkConfirmation(int32 network, tq7Api::ITQ7SocialNetworkConfirmationListener* l,
                                                bool flag) {
    (void)network, (void)l, (void)flag;
  }
  // The social-network listener of the open alerts screen (null while none is open).
  virtual tq7Api::ITQ7SocialNetworkConfirmationListener* GetAlertsScreenListener() { return nullptr; }
  // The shop's account: whether the user is logged in.
  virtual bool IsShopUserLoggedIn() { return false; }
  // The host shows the map view; asks the host to close the application.
  virtual bool IsInMapView() { return false; }
  virtual void ExitApplication() {}
  // Switches the device's screen on or off.
  virtual void SetScreenState(bool on) { (void)on; }
  // The maps screen takes local maps to offer (their ids).
  virtual void OfferLocalMaps(const std::vector<uint64>& ids) { (void)ids; }
  // The alert controller lets an alert post to a network when arriving or leaving.
  virtual void EnableAlertMessage(const TStoredLandmark& alert, int32 network, bool arriving) {
    (void)alert, (void)network, (void)arriving;
  }
};

namespace tq7Api {

// The platform's cloud storage of whole store files, and its listeners.
class ICloudAuthorizationListener {
 public:
  virtual ~ICloudAuthorizationListener() {}
  virtual void onConfirmation() = 0;
  virtual void onError(int32 errorCode) = 0;
};

class ICloudContentListener {
 public:
  virtual ~ICloudContentListener() {}
  virtual void onConfirmation() = 0;
  virtual void onError(int32 errorCode) = 0;
};

class ICloudSyncListener {
 public:
  virtual ~ICloudSyncListener() {}
  // A file downloaded from the cloud into path.
  virtual void onContentUpdated(const tq7PWString& path) = 0;
  virtual void onError(int32 errorCode) = 0;
};

class ICloudSync {
 public:
  virtual ~ICloudSync() {}
  virtual void requestCloudSyncAuthorization(ICloudAuthorizationListener* listener) = 0;
  virtual void requestCloudSyncDisconnect() = 0;
  virtual void isContentAvailable(const tq7PWString& fileName, ICloudContentListener* listener) = 0;
  virtual void createContent(const tq7PWString& path, ICloudContentListener* listener) = 0;
  virtual void updateContent(const tq7PWString& path, ICloudContentListener* listener) = 0;
  virtual void addCloudSyncListener(ICloudSyncListener* listener) = 0;
  virtual void removeCloudSyncListener(ICloudSyncListener* listener) = 0;
};

}  // namespace tq7Api

// An installed local map of the content manager.
struct TLocalMap {
  tq7PWString name;
  uint64 id = 0;
};

// An online marker overlay: its identifier and the preview address it
// builds for a place and a window size.
class IMarkerOverlayInfo {
 public:
  virtual ~IMarkerOverlayInfo() {}
  virtual uint16 GetId() = 0;
  virtual int32 GetPreviewUrl(tq7PWString& out, double latitude, double longitude, int32 width, int32 height) = 0;
};

struct TBrowsedRoute;

// The engine services the controller reaches through the services manager:
// the online mode of the online data, the installed maps, the push service.
class IEngineServices {
 public:
  virtual ~IEngineServices() {}
  // The application went to the background (0) or came back (1).
  virtual void SetApplicationActive(int32 activity) { (void)activity; }
  // The instructions of the route being driven; false without one.
  virtual bool ReadCurrentRoute(TBrowsedRoute& out) {
    (void)out;
    return false;
  }
  virtual void SetOnlineMode(bool on) = 0;
  // False when the content manager lists nothing.
  virtual bool GetLocalMaps(std::vector<TLocalMap>& out) = 0;
  // False without a push service; the result comes to NotifyPushComplete.
  virtual bool SendPushToken(const tq7PWString& token) = 0;
  // The online marker overlays (empty without any).
  virtual std::vector<IMarkerOverlayInfo*> GetMarkerOverlays() { return {}; }
  // The engine's screen size, less the top inset; zeros without an engine.
  virtual void GetPreviewWindow(int32& width, int32& height) { width = height = 0; }
  // The content manager exists and is not busy.
  virtual bool IsContentManagerIdle() { return false; }
};

// An installed voice: its name, language and type (1: text-to-speech,
// others recorded).
struct TVoice {
  tq7PWString name;
  TLanguageCode language;
  int32 type = 0;
};
typedef std::vector<TVoice> TVoiceList;

// The engine's common settings as the voice choice uses them: the
// application language and the installed voices of a language.
class ICommonEngineSettings {
 public:
  virtual ~ICommonEngineSettings() {}
  // False when no application language is set.
  virtual bool GetApiLanguage(TLanguageCode& code, tq7PWString& name) = 0;
  // 0 with a new list (the caller deletes it) of the voices of a language
  // and region (letter integers), or an error code.
  virtual int32 GetVoices(uint32 language, uint32 region, TVoiceList*& out) = 0;
  virtual void SetAllowOffboardServices(bool on) { (void)on; }
};

// The platform text-to-speech player.
class ITtsLanguagePlayer {
 public:
  virtual ~ITtsLanguagePlayer() {}
  // False when the player has no language.
  virtual bool GetCurrentLanguage(TLanguageCode& out) = 0;
  // 0 with the languages the player speaks; -17 before its engine is up.
  virtual int32 GetSupportedLanguages(std::vector<TLanguageCode>& out) = 0;
  virtual bool GetDefaultLanguage(TLanguageCode& out) = 0;
  virtual int32 SetLanguage(const TLanguageCode& language) = 0;
};

// The touch handler of one map service (the common UI's).
using tq7CommonUi::CTQ7CommonUiTouchHandler;

namespace tq7Api {

class ITQ7PlaySoundListener {
 public:
  virtual ~ITQ7PlaySoundListener() {}
  virtual void OnPlaySoundStarted() {}
  virtual void OnPlaySoundFinished() {}
};

class ITQ7LocalNotificationsListener {
 public:
  virtual ~ITQ7LocalNotificationsListener() {}
  virtual void OnNotificationsChanged() {}
  virtual void OnNotificationsCleared() {}
  virtual void OnNotification(int32 id, int32 kind, const tq7PWString& text) { (void)id, (void)kind, (void)text; }
};

// The release logging (the debug mode) switched on or off.
class ITQ7LoggingListener {
 public:
  virtual ~ITQ7LoggingListener() {}
  virtual void OnReleaseLogging(bool on) { (void)on; }
};

class ITQ7AlertsListener {
 public:
  virtual ~ITQ7AlertsListener() {}
  // An alert point's zone (radius in metres) under its alert id, and its removal.
  virtual void OnAlertZoneAdded(double latitude, double longitude, int32 radius, const tq7PWString& id) {
    (void)latitude, (void)longitude, (void)radius, (void)id;
  }
  virtual void OnAlertZoneRemoved(const tq7PWString& id) { (void)id; }
};

// The UI sound player as the screen controller plays through it (alarm
// files, sounds and texts, the UI volume, the players of the sound kinds):
// the common UI's UiSoundPlayer over the engine's sound service.
class IUiSoundPlayer {
 public:
  virtual ~IUiSoundPlayer() {}
  // third: the playing state becomes 2 instead of 1.
  virtual int32 Play(const ISound& sound, bool interrupt, bool third) = 0;
  // audible: a volume of 4 or less is raised to 5 for this file.
  virtual int32 PlayFile(const IString& path, bool interrupt, bool audible) = 0;
  // -4 while speech cannot be used, -21 without a text-to-speech player.
  virtual int32 PlayText(const IString& text, bool interrupt) = 0;
  virtual int32 Cancel() = 0;
  // -15 for a null player; -4 kind not supported, -10 the player it would
  // replace is busy.
  virtual int32 SetPlayer(ISoundPlayer* player, ISound::TMimeType type) = 0;
  // The player installed for a kind, null when none.
  virtual ISoundPlayer* GetPlayer(ISound::TMimeType type) const = 0;
  virtual bool IsPlaying() const = 0;
  virtual int32 GetVolume() const = 0;
  // The volume held afterwards; -13 when it cannot be held.
  virtual int32 SetVolume(int32 volume) = 0;
};

}  // namespace tq7Api
