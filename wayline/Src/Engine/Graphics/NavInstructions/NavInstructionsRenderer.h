// The application's top-level screen controller: one per process. It owns
// the common-UI services the screens use (settings, navigation control,
// landmark stores, UI sound player), keeps per map service its display
// styles, and draws the instruction layer (turn panels, status text,
// distances, alarms) over every map frame.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"
#include "Engine/Graphics/OpenGLStatus.h"
#include <OffboardListener.h>
#include <PositionApi.h>
#include <NavInstructionsRendererApi.h>
#include <UICustomizationApi.h>
#include "Engine/Navigation/NavigationInstruction.h"
#include "Engine/Graphics/NavInstructions/TopLevelScreenServices.h"
#include "Engine/TQ7CommonUi/AugRealListener.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiIcons.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStoreHost.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionListener.h"
#include "Engine/UI/ServiceProxies.h"
#include "Engine/Graphics/NavInstructions/CloudBackupRecords.h"
#include "Engine/UI/Bubble.h"
#include "Engine/UI/NavInstructionsDisplayStyle.h"
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"

namespace tq7Api {
class ILandmark;
class IString;
class ITQ7CommonUIListener;
class ITQ7CommonUiOnlineStatusListener;
class INetworkProvider;
}  // namespace tq7Api
namespace tq7CommonUi {
class CTQ7CommonUiNetworkProvider;
}
namespace mvc {
class IViewDelegate;
class IContactManager;
}
class ExtrasDownloadManager;
struct TRouteTrafficEvent;

using tq7CommonUi::CTQ7CommonUiLandmarkStore;

// A rectangle of the instruction layer: x, y, width, height.
struct TElementRect {
  int32 x = 0, y = 0, width = 0, height = 0;
};

// A point on the screen in pixels.
struct TScreenPoint {
  int32 x = 0, y = 0;
};

// The display-style kinds of a map service.
enum TDisplayStyleKind {
  eDSKMap = 0,
  eDSKStatus = 1,
  eDSKNavigation = 2,
  eDSKStepByStep = 3,
  eDSKRouteInfo = 4,
};

// A drawable element of the instruction layer.
class IRNavigationInstruction {
 public:
  virtual bool CustomInitialization() = 0;
  virtual void Release(bool full) = 0;
  virtual bool Render(tq7Api::INavigationInstruction* info, cui::TMapItem item, const TElementRect& rect) = 0;

  // The icon texture at a size near the one asked: each side goes to the
  // power of two P at or above it, or to P / 2 when it lies at most 40 % of
  // P / 2 above P / 2. A side of 0 is logged and taken as 16.
  static uint32 GetTextureId(int32 icon, int32 width, int32 height);
  // The texture size GetTextureId asks for one side.
  static int32 TextureSide(int32 v, const char* which);

  int32 m_alpha = 255;
  int32 m_alpha2 = 255;
  float m_fAlpha = 0.5f;

 protected:
  ~IRNavigationInstruction() {}
};

class CStatusTextInstruction : public IRNavigationInstruction {
 public:
  bool CustomInitialization() override { return true; }
  void Release(bool) override {}
  bool Render(tq7Api::INavigationInstruction*, cui::TMapItem, const TElementRect&) override { return true; }
  // The status words: UI string 127 when on, 6 when off.
  void SetState(bool on);
  bool GetState() const { return m_state; }
  const tq7PWString& GetText() const { return m_text; }

 private:
  bool m_state = false;
  tq7PWString m_text;
};

// One instruction of the route being browsed step by step.
struct TRouteInstructionItem {
  double x = 0, y = 0;
  double distance = 0;  // from the route's start, metres
  // The turn's icon (-1 none) and the instruction's text.
  int32 icon = -1;
  tq7PWString text;
  tq7PWString signpost[2];
  bool hasSignpost = false;
  bool flags[2] = {false, false};
};

// A route as the step-by-step view browses it: segments of instructions.
struct TBrowsedRoute {
  std::vector<std::vector<TRouteInstructionItem>> segments;
};

// The instructions of the route being browsed and the texts of the route
// alternatives.
class CUIElements : public IRNavigationInstruction {
 public:
  bool CustomInitialization() override;
  void Release(bool full) override;
  bool Render(tq7Api::INavigationInstruction*, cui::TMapItem, const TElementRect&) override { return true; }
  void SetRoute(const TBrowsedRoute& route);
  void Reset(bool full);
  void Select(int32 index);
  // 0, -15 without a list, -12 out of range.
  int32 GetAt(TRouteInstructionItem& out, int32 index) const;
  int32 GetSignpost(int32 index, tq7PWString& first, tq7PWString& second) const;
  int32 GetFlags(int32 index, bool& a, bool& b) const;
  int32 GetCount() const { return m_hasList ? int32(m_list.size()) : 0; }
  int32 GetSelectedIndex() const { return m_selected; }
  // Forgets the position the distances are measured from.
  void ClearPosition() { m_x = m_y = 0; }
  bool GetAlternative(int32 route, tq7PWString out[6]) const;
  void RequestRefresh() { m_refreshTime = 0; }
  void Update();
  double GetDistance() const { return m_distance; }

 private:
  bool m_hasList = false;
  bool m_hasCoordinates = false;
  double m_x = 0, m_y = 0;
  std::vector<TRouteInstructionItem> m_list;
  int32 m_selected = -1;
  bool m_selectionChanged = false;
  double m_distance = -1.0;
  int64 m_refreshTime = 0;
  std::vector<tq7PWString> m_texts[6];
};

// The alarm kinds of the alarms element.
enum { eUATSafety = 0, eUATOther = 1, eUATSpeeding = 2, eUATCount = 3 };

class UiAlarmsManager : public IRNavigationInstruction {
 public:
  enum : uint16 { kActive = 0x2000, kSoundPending = 0x4000, kThird = 0x8000 };
  struct TAlarm {
    bool made = false;
    uint16 flags = 0;
    int32 icon = -1;
    int32 value = 0;
    tq7PWString name;
    uint32 tint = 0;
    double values[2] = {0, 0};
    tq7PWString sound;
  };
  bool CustomInitialization() override;
  // Whether the sound player is ready: the controller has its UI sound
  // player (from the engine's start on, with or without a scene).
  bool IsSoundPlayerReady();
  void Release(bool full) override;
  bool Render(tq7Api::INavigationInstruction*, cui::TMapItem, const TElementRect&) override { return true; }
  void SetAlarm(int32 kind, const std::vector<int32>& icons, bool withSound, bool flag, uint32 tint, int32 value);
  void SetSpeedAlarmValue(double a, double b);
  void SetSound(int32 kind, const wchar* sound) { m_alarms[kind].sound = sound; }
  // Whether an alarm of the kind is shown on the screen (its sound plays
  // either way); on for every kind at first.
  void SetVisualWarning(int32 kind, bool on) {
    if (kind >= 0 && kind < eUATCount) m_visual[kind] = on;
  }
  bool IsVisualWarning(int32 kind) const { return kind >= 0 && kind < eUATCount && m_visual[kind]; }
  void OnAlarm(int32 kind, int32 value, bool active, bool withSound, double speed, bool flag);
  // The alarm kinds of the common UI's alarm objects (0 markers of the
  // online overlay, 1 the favourites, 2 speed, 3 the map's points of
  // interest) as the kinds shown here: 0 safety, 1 and 3 other, 2 speeding;
  // -1 for a type outside 0 to 3.
  static int32 KindOfAlarmType(int32 type);
  // An alarm object's display: shows (visible 1) the alarm of a type with
  // its landmark's name and its value (a distance in whole metres, for the
  // speed type a speed in m/s: changed 0 the second speed, 1 the limit) or
  // hides it (visible 0). A landmark alarm that changed plays its kind's
  // sound once it is shown.
  void DisplayAlarm(int32 type, const tq7PWString& name, bool visible, bool changed, float value, bool last);
  const tq7PWString& GetShownName() const { return m_shownName; }
  int32 GetShownValue() const { return m_shownValue; }
  int32 GetShownIcon() const { return m_shownIcon; }
  void UpdateActiveAlarm(int32 kind);
  bool PlaySpeedAlarm();
  int32 GetShownAlarm() const { return m_shown; }
  int32 GetShownColour() const { return m_shownColour; }
  const TAlarm& GetAlarm(int32 kind) const { return m_alarms[kind]; }
  float GetSpeedLimit() const { return m_limit; }
  float GetSecondSpeed() const { return m_second; }
  bool IsSpeedWarning() const { return m_speedWarning; }
  // While set, the automatic day and night colours keep the day colours
  // after dark.
  void SetDayOverride(bool on) { m_dayOverride = on; }
  bool GetDayOverride() const { return m_dayOverride; }

 private:
  void Show(int32 kind);
  bool m_hasServices = false;
  TAlarm m_alarms[eUATCount];
  bool m_visual[eUATCount] = {true, true, true};
  int32 m_shown = -1;
  int32 m_shownColour = -1;
  int32 m_shownIcon = -1, m_shownValue = 0;
  tq7PWString m_shownName;
  float m_limit = 69.44444f, m_second = 0;
  bool m_speedWarning = false;
  bool m_dayOverride = false;
};

// The on-map action buttons of one map service: shown by a tap, acting
// while a finger is on them, hidden 3.5 seconds later. Buttons: 1 and 2 the
// left and right halves of the horizontal pair, 4 and 3 the upper and lower
// halves of the vertical pair.
class CMapActions final : public IRNavigationInstruction, public tq7Alloc {
 public:
  enum { kHidden = -1, kShown = 0, kHiding = 5, kWaiting = 6 };
  explicit CMapActions(tq7Api::IMapService* ms) : m_mapService(ms) {}
  ~CMapActions() {}
  bool CustomInitialization() override;
  void Release(bool full) override;
  bool Render(tq7Api::INavigationInstruction*, cui::TMapItem, const TElementRect&) override { return false; }
  // The two pairs as the layout lays them out: left, top, right, bottom.
  void SetButtonRects(const int32 vertical[4], const int32 horizontal[4]);
  void SetTouchPoint(int32 x, int32 y) { m_touch[0] = x, m_touch[1] = y; }
  // 0 none, else the button under the touch point.
  int32 HitTest();
  // 0 none, 1 pressed, 2 hiding.
  void SetPressed(int32 kind);
  // 0 down, 1 move, 2 up or tap, 4 the timer, 5 the action step.
  void OnTouch(int32 event);
  // Runs the timer when it is due.
  void Tick(int64 nowMs);
  int32 GetState() const { return m_state; }
  bool IsTimerRunning() const { return m_timerRunning; }

 private:
  void StopTimer() { m_timerRunning = false; }
  tq7Api::IMapService* m_mapService;
  int32 m_vertical[4] = {0, 0, 0, 0}, m_horizontal[4] = {0, 0, 0, 0};
  int32 m_touch[2] = {0, 0};
  int32 m_state = kHidden;
  int32 m_pressed = 0;
  int64 m_pressedTime = 0;
  bool m_actionPending = false;
  bool m_timerRunning = false;
  int64 m_timerDue = 0;
  bool m_initialized = false;
};

// An item under a tap: a landmark with its categories (the first special
// category: an item that stands for a bare position; the second: one of the
// user's own landmarks), the category's kind (the landmark store manager's
// kind of the item's store: 7 items with web links, 12 items the host
// shows) and its first web link.
struct TTapItem {
  TStoredLandmark landmark;
  bool firstCategory = false, secondCategory = false;
  int32 categoryKind = 0;
  tq7PWString link;
  // The item's screen rectangle.
  TElementRect rect;
};

// A point of interest of the map data under a tap: its provider (0xA000
// yellow pages, 0x8000 and 0x8100 entries with a web page of their own) and
// the address of its details page (empty when it has none).
struct TTappedPoi {
  TStoredLandmark landmark;
  int32 provider = 0;
  tq7PWString page;
  // The point's details from the map data: whether it has them, and its
  // web address among them (empty when it has none).
  bool hasDetails = false;
  tq7PWString web;
};

// A route under a tap: its id (0x7FFFFFFF none) and its label position in
// 1/100000 degree (0x7FFFFFFF when it has none).
struct TTappedRoute {
  enum { kNone = 0x7FFFFFFF };
  int32 id = kNone;
  int32 labelLatitude = kNone, labelLongitude = kNone;
};

// What the controller asks of a map service beyond drawing: its motion and
// cursor, the four item queries under a tapped point (in the order the
// controller asks them), the highlight, the details page of a point of
// interest, the north-up turn of the map controller, and the view and route
// a second map copies from the main one.
class IMapOperations {
 public:
  virtual ~IMapOperations() {}
  // Non-zero while the map is in a mode a tap has to wait for.
  virtual int32 GetMode(tq7Api::IMapService* ms) = 0;
  virtual bool IsMoving(tq7Api::IMapService* ms) = 0;
  virtual void StopMoving(tq7Api::IMapService* ms) = 0;
  virtual void SetCursorMode(tq7Api::IMapService* ms, bool on) = 0;
  // False when the position has no point on the screen.
  virtual bool MapToScreen(tq7Api::IMapService* ms, double latitude, double longitude, int32& x, int32& y) = 0;
  // Moves the map so that the tapped position (degrees) comes under a
  // screen point; the listener, when given, hears the animation's end.
  virtual void AnimateTo(tq7Api::IMapService* ms, double latitude, double longitude, int32 x, int32 y,
                         tq7Api::IProgressListener* listener) = 0;
  virtual void RemoveProgressListener(tq7Api::IMapService* ms) = 0;
  virtual void GetOverlayItems(tq7Api::IMapService* ms, int32 x, int32 y, std::vector<TTapItem>& out) = 0;
  virtual void GetRoutes(tq7Api::IMapService* ms, int32 x, int32 y, std::vector<TTappedRoute>& out) = 0;
  virtual void GetPois(tq7Api::IMapService* ms, int32 x, int32 y, std::vector<TTappedPoi>& out) = 0;
  virtual void GetLandmarks(tq7Api::IMapService* ms, int32 x, int32 y, std::vector<TTapItem>& out) = 0;
  virtual void Highlight(tq7Api::IMapService* ms, const TStoredLandmark& place) = 0;
  // The details page of a point of interest for the sections and the page
  // size; false when the point has no details.
  virtual bool GetDetailsPage(const TTappedPoi& poi, bool inFavourites, uint32 sections, int32 width, int32 height,
                              tq7PWString& page) = 0;
  virtual void NorthUp(tq7Api::IMapService* ms) = 0;
  // The one client of a map service's screenshots (the earlier one is replaced).
  virtual void SetScreenshotClient(tq7Api::IMapService* ms, IScreenshotHelper* client) = 0;
  // The free-view animation, the view (screen point to position, zoom,
  // centring at a screen point, heading) and the route display.
  virtual bool IsFreeViewAnimating(tq7Api::IMapService* ms) = 0;
  virtual void StopFreeViewAnimation(tq7Api::IMapService* ms) = 0;
  virtual bool ScreenToMap(tq7Api::IMapService* ms, int32 x, int32 y, double& latitude, double& longitude) = 0;
  virtual double GetZoom(tq7Api::IMapService* ms) = 0;
  virtual void CentreAt(tq7Api::IMapService* ms, double latitude, double longitude, double zoom, int32 x,
                        int32 y) = 0;
  virtual double GetHeading(tq7Api::IMapService* ms) = 0;
  virtual void SetHeading(tq7Api::IMapService* ms, double heading) = 0;
  virtual const tq7Api::IRoute* GetRoute(tq7Api::IMapService* ms) = 0;
  virtual tq7PWString GetRouteName(tq7Api::IMapService* ms) = 0;
  virtual void SetRoute(tq7Api::IMapService* ms, const tq7Api::IRoute* route, const tq7PWString& name) = 0;
  // Whether the map shows routes and whether they are to be fitted into
  // the view; fitting the view to the routes, and to what the map shows.
  virtual bool ShowsRoutes(tq7Api::IMapService* ms) {
    (void)ms;
    return false;
  }
  virtual bool RoutesFit(tq7Api::IMapService* ms) {
    (void)ms;
    return false;
  }
  virtual void FitRoutes(tq7Api::IMapService* ms) { (void)ms; }
  virtual void Refit(tq7Api::IMapService* ms) { (void)ms; }
};

// A point on the earth in WGS-84 degrees.
struct TNavCoordinates {
  double latitude = 0;
  double longitude = 0;
};

// Where the device is: the current position of a kind of position (the
// kinds the position service knows).
class CTQ7CommonUiPositionService {
 public:
  virtual ~CTQ7CommonUiPositionService() {}
  // False when there is no position of that kind.
  virtual bool GetCurrentPosition(int32 mode, TNavCoordinates& out) = 0;
  // The last known position written into the settings, and read back at start.
  virtual void SaveLastKnownPosition(CTQ7CommonUiSettings& settings) { (void)settings; }
  virtual bool LoadLastKnownPosition(CTQ7CommonUiSettings& settings) {
    (void)settings;
    return true;
  }
  // The last valid fix (or the one restored from the host); null while
  // there is none to ask.
  virtual const tq7Api::IPosition* GetLastKnownPosition() { return nullptr; }
  // A valid fix of the position listener.
  virtual void TakePosition(const tq7Api::IPosition& position, int32 status) { (void)position, (void)status; }
  // The listener registered with the engine position service (null: none).
  virtual void SetPositionListener(tq7Api::IPositionListener* listener) { (void)listener; }
};

// The neighbours the controller is wired to by the host.
struct TNavInstructionsServices {
  INavInstructionsScene* scene = nullptr;
  INavMapServices* mapServices = nullptr;  // the AR controller when null
  tq7Api::ITQ7CommonUiNavigation* navigation = nullptr;
  CTQ7NavLayoutMgr* navLayout = nullptr;
  ICommonEngineSettings* engineSettings = nullptr;
  IUILayoutRenderer* layoutRenderer = nullptr;
  IEngineServices* engineServices = nullptr;
  IMapOperations* mapOperations = nullptr;
  CTQ7CommonUiPositionService* position = nullptr;
};

// A store registered for cloud backup: its file, its type bit and whether an
// update is still owed to the cloud.
struct TCloudItem {
  tq7PWString path;
  int32 type = 0;
  bool pending = false;
};

class CControllerCarKitHost;
class CControllerMapViewHost;
class CControllerTouchHost;
class CNavInstructionsRenderer : public tq7Api::ITQ7UICustomization,
                                 public tq7Api::INavInstructionsRenderer,
                                 public IOpenGLStatus,
                                 public ITQ7AugRealListener,
                                 public INavInstructionsHost,
                                 public tq7Api::ITQ7PlaySoundListener,
                                 public tq7Api::ITQ7LocalNotificationsListener,
                                 public tq7Api::ITQ7LoggingListener,
                                 public tq7Api::ITQ7AlertsListener,
                                 public tq7CommonUi::IImportLandmarksListener,
                                 public IUILayoutHost,
                                 public tq7Api::IPositionListenerOwner,
                                 public tq7Alloc {
 public:
  friend class CControllerMapViewHost;
  friend class CControllerTouchHost;
  enum { kStoreFavourites = 0, kStoreHome, kStoreWork, kStoreCar, kStoreContacts, kStoreAlerts, kStoreHistory,
         kStoreCount };

  static CNavInstructionsRenderer* GetInstance();
  static bool HasInstance();
  // Wires the neighbours (before Initialize).
  void SetServices(const TNavInstructionsServices& services);
  // The scene side goes (the engine's close, or the side's owner going
  // first): what the controller made over it goes too.
  void ForgetScene(INavInstructionsScene* scene);

  // The scene's face: start-up, close (the full release), tick, online
  // state, and the two calls of each frame.
  bool Initialize() override;
  void Close(int32 reason) override;
  void OnTick() override;
  // The engine's online-service connection came or went: the online-status
  // listeners are told.
  void OnOnlineState(bool online) override;
  void PreOverlay() override { SceneDrawFinished(); }
  void Overlay() override { Render(); }

  void Release(bool full);
  // The engine's services go: the owned common-UI services are shut down.
  // The screens go, then the place stores: their landmark stores belong to
  // the closing services, and a later start opens them anew over its own.
  void OnServicesClosing() override;
  // The common-UI services the controller owns from now on (an earlier set
  // is shut down first); initialised with the controller.
  void AdoptOwnedServices(IOwnedCommonUiServices* services);
  IOwnedCommonUiServices* GetOwnedServices() const { return m_owned; }
  // The online helper of the owned services (null without them).
  // Command links of the application's own scheme go to the online
  // helper; true when it took the link.
  bool HandleCommandUrl(const tq7Api::IString& url) { return m_owned && m_owned->HandleCommandUrl(url); }
  tq7Api::ITQ7CommonUiOnlineHelper* GetOnlineHelper() const {
    return m_owned ? m_owned->GetOnlineHelperFace() : nullptr;
  }
  // The screens that live with the controller's services (made at its
  // initialisation, destroyed before its owned services go, at the engine's
  // close or with the controller), set by the library that has them.
  static void SetScreenHooks(void (*made)(), void (*gone)());
  void ReleaseOwnedServices();
  bool SetCommonUiListener(ITQ7CommonUiHost* listener);
  void SetShowLaneInformation(bool on) { m_showLaneInformation = on; }
  bool GetShowLaneInformation() const { return m_showLaneInformation; }
  // A text of the host about its renderer, handed over at start-up.
  void SetRendererText(const tq7PWString& text) { m_rendererText = text; }
  const tq7PWString& GetRendererText() const { return m_rendererText; }

  // The frame.
  void SceneDrawFinished();
  void Render();
  void SetNavigationInfo(tq7Api::INavigationInstruction* info);
  tq7Api::INavigationInstruction* GetNavigationInfo() const { return m_navigationInfo; }
  void OnViewportChanged();
  void SetDisplayStyleKind(int32 kind, tq7Api::IMapService* ms);
  void UpdateLayout(tq7Api::IMapService* ms, bool redraw);
  // x, y, width, height of an element kind; false (rect untouched) without a style.
  // record, when given, receives the style's record of the kind.
  bool GetElementRect(int32 kind, int32 w, int32 h, TElementRect& rect, tq7Api::IMapService* ms, bool flag,
                      TItemLayout* record = nullptr);
  // Puts the map service's compass into the layout's compass square.
  void PlaceCompass(tq7Api::IMapService* ms, int32 w, int32 h);
  void DrawElement(int32 kind, const TItemLayout& record);
  void DrawInformationBubble();
  // The bubble over the engine's GL renderer, made again when the renderer
  // changed, unless a host was given.
  void MakeBubbleOnEngineRenderer();

  // Styles per map service.
  CNavInstructionsDisplayStyle* GetCurrentStyle(tq7Api::IMapService* ms) const;
  int32 GetStyleKind(tq7Api::IMapService* ms) const;
  CNavInstructionsStyleList* GetStyleSet(tq7Api::IMapService* ms);
  CTQ7CommonUiTouchHandler* GetTouchHandler(tq7Api::IMapService* ms);
  // Ends what the user was doing on the main map: its running map operation
  // stops, its touch handling forgets the pointers and the gesture, and the
  // tap waiting to be processed and the delayed return to the position are
  // dropped (before a tool bar changes the view).
  void ResetMapInteraction();
  bool HasMapServiceEntry(tq7Api::IMapService* ms) const { return m_styleSets.count(ms) != 0; }

  // Map services coming and going, and their AR mode.
  bool OnMapServiceCreated(tq7Api::IMapService* ms) override;
  bool OnMapServiceDestroyed(tq7Api::IMapService* ms) override;
  // The map services made before the controller listened to their
  // controller get what a created one gets (touch handler, map actions,
  // styles); the ones it already knows are left alone.
  void AdoptExistingMapServices();
  bool OnStartARMode(tq7Api::IMapService* ms) override;
  bool OnStopARMode(tq7Api::IMapService* ms) override;
  bool OnStartRendering(tq7Api::IMapService* ms) override;
  // A second map service shows what the main one shows: the position at its
  // centre, the zoom and heading, and the route (not counted as a change).
  void CopyMapView(tq7Api::IMapService* source, tq7Api::IMapService* target);
  void CopyMapRoute(tq7Api::IMapService* source, tq7Api::IMapService* target);
  bool OnStopRendering(tq7Api::IMapService* ms) override;

  // The GL context was lost: drawing resources are made again at the next frame.
  void OnContextReset() override {
    if (IUILayoutRenderer* renderer = GetLayoutRenderer()) renderer->ReleaseGraphics(true);
    m_reinitialiseAtNextFrame = true;
    Release(false);
  }

  // Touches: handed to the touch handler of the map service under the
  // finger (0 down, 1 move, 2 up).
  void TouchEvent(tq7Api::INavInstructionsRenderer::TTouchEvent kind, int32 id, int32 x, int32 y) override;
  CMapActions* GetMapActions(tq7Api::IMapService* ms);
  bool AreMapActionsShown(tq7Api::IMapService* ms);
  void DisableMapActions() { m_mapActionsDisabled = true; }
  bool AreMapActionsDisabled() const { return m_mapActionsDisabled; }

  // Taps: what was tapped and which bubble shows.
  void HandleTapOnLandmark(std::vector<TTapItem>& items, int32 x, int32 y, bool longPress);
  // The sections of a details page.
  uint32 GetDetailPageSections(const TStoredLandmark& place, int32 routeKind);
  void HandleTappedPoi(const TTappedPoi& poi);
  // A tapped point kept 2 pixels inside a viewport of w x h; false when it was inside.
  static bool ClampTapPoint(int32& x, int32& y, int32 w, int32 h);
  // Only http and https pages open.
  bool OpenWebView(const tq7PWString& title, const tq7PWString& url);
  // The bubble at the focus point; a landmark also goes to the History store,
  // a map item does not.
  void ShowLandmarkBubble(const TStoredLandmark& place);
  // The main map centred on the place (at its zoom), then its bubble (the
  // place goes to the History store too).
  void ShowPlaceOnMap(const TStoredLandmark& place);
  void ShowItemBubble(const TStoredLandmark& item);
  void HideBubble(bool force);
  const std::vector<TStoredLandmark>& GetBubbleItems() const { return m_bubbleItems; }
  bool IsBubbleShownByTap() const { return m_bubbleShownByTap; }
  bool AreMultipleItems() const { return m_multipleItems; }
  const tq7PWString& GetBubbleCategory() const { return m_bubbleCategory; }
  // Step from the alternative on display to the previous or next one (only
  // while two or three are offered).
  void SelectPreviousRoute();
  void SelectNextRoute();
  // The route the map screen shows as the current one: its instructions are
  // the ones browsed step by step (an empty route: none; reset forgets the
  // instruction the browsing stood at).
  void ShowRoute(const TBrowsedRoute& route, bool reset);
  // The offered alternative on display.
  void SetRouteDisplayIndex(int32 index) { m_routeDisplayIndex = index; }
  int32 GetRouteDisplayIndex() const { return m_routeDisplayIndex; }
  // While the calculated alternatives are offered for a choice, a tap on one
  // of them chooses it.
  void EnterRouteChoiceMode() { m_routeChoiceMode = true; }
  void LeaveRouteChoiceMode() { m_routeChoiceMode = false; }
  bool IsInRouteChoiceMode() const { return m_routeChoiceMode; }
  // Colours the routes for the page shown (nothing without routes).
  void RefreshRouteDisplay();
  // A route under the tap: selected in the route information view, else
  // shown in the bubble; false when it is not one of the navigation's routes.
  bool SelectTappedRoute(const std::vector<TTappedRoute>& routes);
  int32 GetBubbleRouteId() const { return m_bubbleRouteId; }
  const TElementRect& GetBubbleRect() const { return m_bubbleRect; }
  // The tap the main map's touch handler recorded: what lies under it and
  // what to show. Runs when the controller timer expires and after a
  // repositioning.
  void OnMapTap();
  // A point of interest tapped on the map: its details page.
  void ShowPoiDetails(const TTappedPoi& poi);
  // The action of a tapped element of the instruction layer; false when the
  // element has none.
  bool OnLayoutElementTap(int32 kind, int32 x, int32 y, bool longPress, tq7Api::IMapService* ms);
  // The page a web view opens when a point of interest has no page of its
  // own ("DefaultWebPage" in the settings).
  tq7PWString GetDefaultWebPage();

  // The controller timer: a purpose (-1 idle, 1 the view check, 2 the
  // return to the position, 4 a tap waiting for the map) and a deadline
  // checked on the engine tick; its expiry runs OnMapTap.
  void StartControllerTimer(int32 purpose, int32 ms);
  void StopControllerTimer();
  // Runs the controller timer when it is due (the engine tick).
  void TickControllerTimer(int64 nowMs);
  int32 GetTimerPurpose() const { return m_timerPurpose; }
  bool IsControllerTimerRunning() const { return m_timerRunning; }
  // The return to the position after the map was moved by hand.
  void StartFollowGpsTimer(bool immediately);
  void RestartFollowGpsTimer();
  // The map animating back to the position, and the map moving so that a
  // tapped point comes into view.
  class CFollowGPSListener : public tq7Api::IProgressListener {
   public:
    void NotifyStart(bool) override { busy = true; }
    void NotifyProgress(int32) override {}
    void NotifyStatusChanged() override {}
    void NotifyComplete(int32 code, const tq7Api::IString* message) override;
    bool busy = false;
  };
  class RepositionTouchedPositionListener : public tq7Api::IProgressListener {
   public:
    void NotifyStart(bool) override {}
    void NotifyProgress(int32) override {}
    void NotifyStatusChanged() override {}
    void NotifyComplete(int32 code, const tq7Api::IString* message) override;
    int32 x = 0, y = 0;
  };
  CFollowGPSListener& GetFollowGpsListener() { return m_followGpsListener; }
  RepositionTouchedPositionListener& GetRepositionListener() { return m_repositionListener; }

  // Helpers.
  void RequestRender(tq7Api::IMapService* ms, int32 reason);
  bool GetFocusPoint(TScreenPoint& out, tq7Api::IMapService* ms);
  bool GetPositionPoint(tq7Api::IMapService* ms, TScreenPoint& out, int32& percent);
  void UpdateViewports();
  void SetTransparency(int32 percent);
  int32 GetTransparency() const { return m_alpha; }
  int32 MmToPx(double mm);
  tq7Api::IMapService* GetCurrentMapService() const { return m_currentMapService; }
  int64 NowMs();

  // The sound front.
  bool IsMuted();
  void SetMute(bool on);
  int32 GetAudioStatus();
  // A sound or a spoken text through the UI sound player unless muted.
  void PlaySound(const tq7Api::ISound& sound, bool interrupt);
  void PlayText(const tq7PWString& text, bool interrupt);
  // Speaks an alarm text: 0 when spoken, -4 while speech cannot be used,
  // -21 without a speech player (or a UI sound player).
  int32 ShowAlarmText(const tq7PWString& text);
  void CheckSpeedAlarm();
  void SetMuteOnUi(bool mute);
  bool IsMuteOnUi() const { return m_muteOnUi; }

  // Lifecycle, calls and online questions.
  void OnEnterBackground();
  void OnEnterForeground();
  // The host's screen orientation: the navigation layout takes it and the
  // main map is laid out again.
  void SetOrientation(int32 orientation);
  bool IsInBackground() const { return m_inBackground; }
  void RequestExitInBackground() { m_exitInBackground = true; }
  // The stored "Mute" setting (the UI mute aside).
  bool IsMuteSettingOn() { return GetSettings() && GetSettings()->IsOn(CTQ7CommonUiSettings::EUCSMute); }
  // -1 and 0: no call; 1 and 2: a call.
  void NotifyPhoneCallState(tq7Api::ITQ7UICustomization::TPhoneCallState state);
  int32 SetUiVolume(int32 v);
  int32 GetUiVolume() const { return m_uiSound ? m_uiSound->GetVolume() : 0; }
  // Reason 1: the server refused; 0 and 2: no connection.
  void OnOnlineModeFailed(int32 reason);
  // Action 0, 1, 2 asks the user (once at a time); data[0] fills the question.
  bool OnlineModeAction(int32 action, const std::vector<tq7PWString>& data);
  // The user's answer to the online question (1 allowed).
  void OnOnlineModeAnswer(int32 answer);
  bool SaveScreenBrightness(int32& level);
  void OnMapScreenLeft() {
    m_mapScreen = false;
    NotifyCarKit(4, 1);
  }
  // The last call before the release: guidance stopped, the camera kept,
  // every map service's tables dropped.
  void OnExitApplication();
  // The car kit's indicator; with trackChange a change is flagged.
  void SetCarKitIndicator(bool value, bool trackChange);
  bool GetCarKitIndicator() const { return m_carKitIndicator; }
  bool HasCarKitIndicatorChanged() const { return m_carKitChanged; }
  void ClearCarKitIndicator();
  // The car-kit listener (while "CarMode" is on; made at initialisation)
  // and its view of this controller, which keeps the host's display states.
  void StartCarKitListener();
  void StopCarKitListener();
  CControllerCarKitHost* GetCarKitHost() const { return m_carKitHost; }
  // Whether the car mode's grid menu should be shown: the car-kit listener
  // runs, the phone is in its holder, the grid is not shown yet and nothing
  // is routed, guided, simulated or suspended.
  bool ShowCarModeGridView();
  // What the Java application reports of the device and of its own state:
  // battery level and status, that the hour notation changed, the default
  // screen and application states (also told to the car-kit listener), and
  // a keyboard request (shown when set with a value other than -1). The
  // brightness level is the one the last guidance start saved.
  void SetBatteryLevel(int32 level) { m_batteryLevel = level; }
  int32 GetBatteryLevel() const { return m_batteryLevel; }
  void SetBatteryStatus(int32 status) { m_batteryStatus = status; }
  int32 GetBatteryStatus() const { return m_batteryStatus; }
  int32 GetScreenBrightnessLevel() const { return m_savedBrightness; }
  void SetHourNotationChanged() { m_hourNotationChanged = 1; }
  bool HasHourNotationChanged() const { return m_hourNotationChanged != 0; }
  void SetDefaultScreenState(bool on) {
    m_defaultScreenState = on;
    NotifyCarKit(7, on ? 1 : 0);
  }
  bool GetDefaultScreenState() const { return m_defaultScreenState; }
  void SetDefaultApplicationState(bool on) {
    m_defaultApplicationState = on;
    NotifyCarKit(8, on ? 1 : 0);
  }
  bool GetDefaultApplicationState() const { return m_defaultApplicationState; }
  void SetKeyboardRequest(int32 value, bool set) {
    m_keyboardValue = value;
    m_keyboardRequested = set;
  }
  bool IsKeyboardRequested() const { return m_keyboardRequested && m_keyboardValue != -1; }
  // The resume-navigation question of the UI models, set by them: whether
  // one is up and opening one. Without them the host listener's are asked.
  typedef bool (*ResumeQuestionExists)();
  typedef void (*ResumeQuestionShow)();
  static void SetResumeQuestion(ResumeQuestionExists exists, ResumeQuestionShow show);
  // The open screens that list a store (by store index), refreshed after a
  // file from the cloud was imported into it; set by the UI models.
  typedef void (*StoreScreensRefresh)(int32 store);
  static void SetStoreScreensRefresh(StoreScreensRefresh refresh);
  // What the UI models make when the engine's map list changed (the online
  // overlays' controller), before the map-list listeners hear of it; set by
  // the UI models.
  typedef void (*MapListHook)();
  static void SetMapListHook(MapListHook hook);
  bool HasResumeQuestion();
  void ShowResumeQuestion();
  // -1716 when a resume-navigation dialog already exists.
  int32 OnMapScreenShown();
  bool IsMapScreenShown() const { return m_mapScreen; }
  // The preview address of overlay 32768 for a place; -4 without it.
  int32 GetOverlayPreviewUrl(tq7PWString& out, double latitude, double longitude);
  // A social network's answer for an alert (network 0 Facebook, 1 Twitter;
  // answer 0 refused): a refusal is written into the stored alert.
  void OnSocialNetworkConfirmation(const TStoredLandmark& alert, int32 answer, int32 network);
  // Asks the host whether an alert may post to a network (direction 1
  // arriving, other non-zero leaving, 0 none); the answer comes back to a
  // listener the controller keeps until then.
  void RequestSocialNetworkConfirmation(tq7Api::ITQ7SocialNetworkConfirmationListener* source, int32 network,
                                        const TStoredLandmark* alert, int32 direction, bool flag);
  // The social-network listener of the open alert editor (null while none
  // is open), as the alert screens tell it: an answer goes to the listener
  // that asked only while it is still that one.
  static void SetAlertsScreenListenerSource(tq7Api::ITQ7SocialNetworkConfirmationListener* (*source)());
  // The same question with a listener the caller made (nothing without one).
  void AskSocialNetwork(int32 network, tq7Api::ITQ7SocialNetworkConfirmationListener* listener, bool flag);
  class CSocialNetworkConfirmationListener : public tq7Api::ITQ7SocialNetworkConfirmationListener {
   public:
    CSocialNetworkConfirmationListener(tq7Api::ITQ7SocialNetworkConfirmationListener* s, const TStoredLandmark& a,
                                       int32 d, bool f)
        : source(s), alert(a), direction(d), flag(f) {}
    // Runs the answer, then leaves the controller's pending list (and is deleted).
    void OnSocialNetworkConfirmation(int32 answer, int32 network) override;
    tq7Api::ITQ7SocialNetworkConfirmationListener* const source;
    const TStoredLandmark alert;
    const int32 direction;
    const bool flag;
  };
  size_t GetPendingSocialNetworkQuestions() const { return m_socialQuestions.size(); }

  // The online data's events (the offboard listener's ten operations in
  // their order; 8 and 9 are OnOnlineModeFailed and OnlineModeAction).
  void SetOffboardListener(IOffboardEventListener* l) { m_offboardListener = l; }
  void OnOffboardEvent(int32 a, int32 b) {
    if (m_offboardListener) m_offboardListener->OnOffboardEvent(a, b);
  }
  void OnOffboardStatus(int32 a, int32 b) {
    if (m_offboardListener) m_offboardListener->OnOffboardStatus(a, b);
  }
  bool IsOffboardAllowed() { return true; }
  // The engine's two running traffic totals (KiB): the second value of each
  // report goes to the network provider, which counts the mobile traffic.
  void OnOnlineDataTotals(int32 sentKiB, int32 receivedKiB);
  void OnTrafficTotals(int32 sentKiB, int32 receivedKiB);
  void OnOffboardDataLoaded() {}
  void OnMapListChanged(int32 code);
  bool IsOffboardReady() { return true; }
  // The common UI's one network provider, kept by the common UI's services
  // while they run (null before and after).
  tq7CommonUi::CTQ7CommonUiNetworkProvider* GetNetworkProvider() const { return m_networkProvider; }
  void SetNetworkProvider(tq7CommonUi::CTQ7CommonUiNetworkProvider* provider) { m_networkProvider = provider; }
  // The same provider as the engine's source of network state (its
  // INetworkProvider face; null while the common UI's services do not run).
  tq7Api::INetworkProvider* GetNetworkProviderObject() const;
  // The downloads of extra content and the address book's contacts manager
  // the screens use (both live for the process once made).
  ExtrasDownloadManager* GetExtrasDownloadManager() const;
  mvc::IContactManager* GetContactManager() const;
  // The controller as the engine's listener of its online data.
  tq7Api::IOffboardListener* GetOffboardListenerFace() { return &m_offboardFace; }
  // The controller as the screens' top-level services.
  ITopLevelScreenServices* GetTopLevelFace() { return &m_topLevelFace; }
  // Told of every change of the engine's online-service connection.
  void AddOnlineStatusListener(tq7Api::ITQ7CommonUiOnlineStatusListener* l) { Add(m_onlineStatusListeners, l); }
  void RemoveOnlineStatusListener(tq7Api::ITQ7CommonUiOnlineStatusListener* l) {
    Remove(m_onlineStatusListeners, l);
  }
  // The host's UI listener (its stored accounts, the device's e-mail
  // accounts); null until the host sets it.
  void SetUiListener(tq7Api::ITQ7CommonUIListener* l) { m_uiListener = l; }
  tq7Api::ITQ7CommonUIListener* GetUiListener() const { return m_uiListener; }
  void AddMapListListener(IMapListListener* l) { Add(m_mapListListeners, l); }
  void RemoveMapListListener(IMapListListener* l) { Remove(m_mapListListeners, l); }
  // The shop's observer operation: the local maps waiting for the maps
  // screen are offered once the content manager is idle.
  void OnShopChanged();
  // The map service that draws the screenshots the helper was asked for.
  void SetScreenshotHelper(IScreenshotHelper* helper) { m_screenshots = helper; }
  IScreenshotHelper* GetScreenshotHelper() const { return m_screenshots; }
  void SetScreenshotsMapService(tq7Api::IMapService* ms);

  // The element of the instruction layer under a tap: an element kind, 49
  // the map actions, 43 the second map area, -1 the bare map.
  int32 HitTestInstructionLayer(int32 x, int32 y, tq7Api::IMapService* ms);
  int32 GetTappedElement(int32 x, int32 y, tq7Api::IMapService* ms);
  // The bubble's box on the main map service (x, y, width, height) while shown.
  void SetBubbleRect(const TElementRect& r) { m_bubbleRect = r; }

  // The voice: the installed voice that best matches the application
  // language (0, -1 without one; list is the caller's), and the language the
  // text-to-speech player speaks (score: 9 already set, 7 English).
  int32 GetBestVoiceMatch(TVoiceList*& list, int32 type);
  int32 ConfigureTtsPlayer(int32& score);

  // The guidance services as the screens get them: proxies whose listener
  // calls pass through the controller's proxy listener. The result of the
  // services manager, -14 when the proxy cannot be made; out is untouched
  // on failure.
  int32 CreateNavigationService(tq7Api::INavigationService*& out);
  int32 CreateSimulationService(tq7Api::ISimulationService*& out);
  tq7Api::ProxyNavigationListener& GetProxyListener() { return m_proxyListener; }

  // Listeners of sounds, local notifications, log events and alerts: each
  // pointer at most once; events go out in list order, and a listener may
  // remove itself while it is called.
  void AddPlaySoundListener(tq7Api::ITQ7PlaySoundListener* l) { Add(m_playSoundListeners, l); }
  void RemovePlaySoundListener(tq7Api::ITQ7PlaySoundListener* l) { Remove(m_playSoundListeners, l); }
  void AddLocalNotificationsListener(tq7Api::ITQ7LocalNotificationsListener* l) { Add(m_notificationListeners, l); }
  void RemoveLocalNotificationsListener(tq7Api::ITQ7LocalNotificationsListener* l) {
    Remove(m_notificationListeners, l);
  }
  void AddLoggingListener(tq7Api::ITQ7LoggingListener* l) { Add(m_loggingListeners, l); }
  void RemoveLoggingListener(tq7Api::ITQ7LoggingListener* l) { Remove(m_loggingListeners, l); }
  void AddAlertsListener(tq7Api::ITQ7AlertsListener* l) { Add(m_alertsListeners, l); }
  void RemoveAlertsListener(tq7Api::ITQ7AlertsListener* l) { Remove(m_alertsListeners, l); }
  void OnPlaySoundStarted() override;
  void OnPlaySoundFinished() override;
  void OnNotificationsChanged() override;
  void OnNotificationsCleared() override;
  void OnNotification(int32 id, int32 kind, const tq7PWString& text) override;
  void OnReleaseLogging(bool on) override;
  void OnAlertZoneAdded(double latitude, double longitude, int32 radius, const tq7PWString& id) override;
  void OnAlertZoneRemoved(const tq7PWString& id) override;

  // Forwards.
  int32 PlayUiSoundFile(const tq7PWString& path, bool interrupt);
  bool IsSoundPlaying() const { return m_uiSound && m_uiSound->IsPlaying(); }
  // The host's report of the device entering or leaving an alert's area,
  // to mvc::AlertController::onEnterAlertArea and onExitAlertArea (defined
  // with them in the alerts library).
  void OnEnterAlertArea(const tq7PWString& id);
  void OnExitAlertArea(const tq7PWString& id);
  void OnAvailableMapsChanged() {
    if (m_owned) m_owned->OnAvailableMapsChanged();
  }
  // Value and unit texts of the distance from `from` (when null, from the
  // current position of kind `mode`) to `to`. False, both texts empty, when
  // there is no position to measure from or a point is not on the earth.
  bool GetFormattedDistance(tq7PWString& value, tq7PWString& unit, const TNavCoordinates& to, int32 mode,
                            const TNavCoordinates* from);
  // The distance to the landmark from the current position (or from the
  // reference landmark when one is given) as value and unit texts, both
  // empty when no distance is known; true.
  bool FormatLandmarkDistance(tq7Api::IString& value, tq7Api::IString& unit, const tq7Api::ILandmark& landmark,
                              bool fromCurrentPosition = true, const tq7Api::ILandmark* reference = nullptr);
  void RequestRedraw() { RequestRender(nullptr, 3); }
  // The marker overlays of every map service read again: each overlay's
  // loaded markers dropped and its map redrawn.
  void RefreshMarkers();
  void SetFlag(bool on) { m_flag = on; }
  bool GetFlag() const { return m_flag; }
  int32 ReturnsZero() { return 0; }
  // Index 0, 1, 2: the layout scale 1.0, 1.25, 1.5; other indexes do nothing.
  void SetNavLayoutScaleFactor(int32 index);
  // The host's value, asked once.
  bool GetAndroidAPILevel(int32& level);
  void EnableDeferredViewUpdates(bool on);
  bool AreDeferredViewUpdatesEnabled() const { return m_deferredViewUpdates; }
  void SetNavigationParameter(const tq7PWString& key, const tq7PWString& value);
  void SetPendingNavigationRequest(const tq7PWString& link) { m_pendingLink = link; }
  // The step-by-step route: reset clears the element's position first; the
  // navigation layout then shows the page of the selected instruction.
  void SetInstructionsRoute(const TBrowsedRoute& route, bool reset);
  int32 GetSelectedInstructionIndex() const { return m_routeInstructions.GetSelectedIndex(); }
  // While navigating the navigation layout of the main map service shows
  // the page; the instruction is selected in any case.
  void SelectInstruction(int32 index, int32 page);
  // The host's bars over the map (pixels): the instruction layout keeps
  // them as its margins and lays itself out again.
  void SetTopMargin(int32 v) { CNavInstructionsOrganizer::SetTopMargin(v); }
  void SetBottomMargin(int32 v) { CNavInstructionsOrganizer::SetBottomMargin(v); }
  void SetLeftMargin(int32 v) { CNavInstructionsOrganizer::SetLeftMargin(v); }
  void SetRightMargin(int32 v) { CNavInstructionsOrganizer::SetRightMargin(v); }
  int32 GetNavLayoutPage();
  void SetNavLayoutPage(int32 page);
  // The host's current touch fed on as a finger-down when no map service's
  // touch handler has one in progress.
  void ResumeCurrentTouch();
  // For the main map service whose view is not set up: the controller
  // timer restarted for 1000 ms with purpose 1.
  void ScheduleViewCheck(tq7Api::IMapService* ms);
  // The installed maps and the driven route's instructions read again (the
  // selected instruction kept), then the settings' POI categories.
  void RefreshRouteInstructions();
  // With the route overview in the route-information view, the map zooms
  // to the routes on the next engine tick.
  void ScheduleZoomToRoutes();
  // The route information screen's taps: an instruction of the route list
  // selected for the step-by-step view (its navigation-layout row, -1 when
  // the layout shows none), and the whole route shown (the route overview,
  // zoomed to on the next engine tick); each updates the layout.
  void ShowRouteInstruction(int32 index, int32 layoutRow);
  void ShowWholeRoute();
  // The main map centred at once on a traffic event of the route (its
  // middle along the route) at the instructions' level, under the position
  // point; x, y and the flag are the callers' (0, 0, true); an event
  // without a place (0, 0) moves nothing.
  void ShowTrafficEvent(const TRouteTrafficEvent& event, int32 x, int32 y, bool flag);
  // The main map centred on a place (degrees) at a level, under the position
  // point; false without a main map service.
  bool ShowPointOnMainMap(double latitude, double longitude, int32 level, bool animated);
  enum : int32 { kShownItemLevel = 90 };
  // The rectangle (x, y, width, height) of the route box drawn over a map
  // view; false while none is drawn (the layout draws none yet).
  bool GetOnMapRouteBox(tq7Api::IMapService* ms, int32 out[4]);
  void ResetDefault3DAngleFlags();
  // The angles (heading, tilt in degrees) the next turn of the main map
  // back to north goes to, taken once by it; without them it goes to
  // heading 0 at the view's tilt.
  void SetPendingNorthUpTarget(float heading, float tilt) {
    m_northUpTarget[0] = heading, m_northUpTarget[1] = tilt;
    m_northUpTargetPending = true;
  }
  bool TakePendingNorthUpTarget(float angles[2]) {
    if (!m_northUpTargetPending) return false;
    m_northUpTargetPending = false;
    angles[0] = m_northUpTarget[0], angles[1] = m_northUpTarget[1];
    return true;
  }
  // The map selection is never armed: false, place untouched.
  bool GetMapSelection(TStoredLandmark& place) {
    (void)place;
    return false;
  }

  // The layout renderer: the wired one, else the controller's own, made
  // by the first UpdateLayout (the scene's, else the reduced one; null
  // until then).
  IUILayoutRenderer* GetLayoutRenderer() const {
    return m_services.layoutRenderer ? m_services.layoutRenderer : m_ownLayoutRenderer.get();
  }
  void GetRouteDescriptionPanelSize(int32& width, int32& height);
  void MoveRouteDescriptionPanel(int32 dx, int32 dy);
  // The host's strip of a route of the navigation's list (the route
  // information layout): its size and the strip drawn at (x, y) over the
  // host's own background.
  void GetRouteDescriptionSize(const tq7Api::IRoute* route, int32& width, int32& height) override;
  void DrawRouteDescription(const tq7Api::IRoute* route, int32 x, int32 y) override;
  int32 GetTopPanelHeight();
  // A UI string of the scene (empty without one).
  tq7PWString GetUIString(int32 id);

  // Accessors.
  CTQ7CommonUiSettings* GetSettings();
  CTQ7CommonUiPositionService* GetPositionService() const { return m_services.position; }
  CTQ7CommonUiLandmarkStore& GetFavourites() { return *m_stores[kStoreFavourites]; }
  CTQ7CommonUiLandmarkStore& GetHistory() { return *m_stores[kStoreHistory]; }
  tq7Api::ITQ7CommonUiNavigation* GetNavigation() const { return m_services.navigation; }
  // The position listener: initialised over the common UI's settings, the
  // fixes passed on to forward, registered with the position service and
  // centring the main map service. False as the listener's Initialize.
  bool StartPositionListener(tq7Api::ITQ7CommonUiSettings* settings, tq7Api::ITQ7CommonUIListener* forward);
  CTQ7CommonUiPositionListener* GetPositionListener() const { return m_positionListener.get(); }
  // What the position listener asks of its owner.
  tq7Api::ITQ7CommonUiNavigation* GetUiNavigation() override { return GetNavigation(); }
  ::CTQ7CommonUiPositionService* GetUiPositionService() override { return m_services.position; }
  bool HasUiSettings() override { return GetSettings() != nullptr; }
  bool GetPositionScreenPoint(tq7Api::IMapService* ms, int32& x, int32& y) override;
  bool IsLayoutActive() override { return m_services.navLayout && m_services.navLayout->IsActive(); }
  void UpdatePositionLayout() override {
    ++positionLayoutUpdates;
    UpdateLayout(Main(), true);
  }
  int32 positionLayoutUpdates = 0;
  // The navigation control the common UI's start hands over (null: none).
  void SetNavigation(tq7Api::ITQ7CommonUiNavigation* navigation) { m_services.navigation = navigation; }
  // The navigation layout: the wired one, else the one the scene made for
  // the controller at its first initialization (null: none).
  CTQ7NavLayoutMgr* GetNavLayout() const { return m_services.navLayout ? m_services.navLayout : m_ownNavLayout.get(); }
  // Draws a texture over r in the colour given, or white with the alpha
  // (see CNavPanelDrawer::DrawTintedTexture), through the navigation
  // layout's panel drawer.
  void DrawTintedTexture(uint32 texture, const recti& r, uint8 alpha, const float rotation[2], const rectf* texRect,
                         const uint32* colour) {
    if (CTQ7NavLayoutMgr* layout = GetNavLayout()) layout->DrawTintedTexture(texture, r, alpha, rotation, texRect, colour);
  }
  const TNavInstructionsServices& GetServices() const { return m_services; }
  INavInstructionsScene* GetScene() const { return m_scene; }
  INavMapServices* MapServices() const { return m_mapServices; }
  // 1 while the screen is split between the map and the camera view: the
  // second map service is in its augmented view and both have a part of the
  // screen (a second service kept in its augmented view behind the full
  // screen one is no split).
  int32 IsSplitView() const;
  // The widths of the split view's left and right parts; outside a split
  // view both are left as they are.
  void GetSplitViewSizes(int32& left, int32& right) const;
  ITQ7CommonUiHost* GetHostListener() const { return m_hostListener; }
  // Set by the host when the device's 12/24-hour setting changed; the
  // arrival clock asks again and clears it.
  bool IsClockFormatChanged() const { return m_clockFormatChanged; }
  void SetClockFormatChanged(bool changed) { m_clockFormatChanged = changed; }
  CTQ7CommonUiLandmarkStore& GetStore(int32 i) { return *m_stores[i]; }
  CTQ7CommonUiLandmarkStore& GetCarStore() { return *m_stores[kStoreCar]; }
  // The stores as the screens reach them: favourites and History (at most
  // 50 places each), Home and Work (one place each), the alerts and the
  // places saved as phone contacts.
  CTQ7CommonUiLandmarkStore* GetFavouritesStore() { return m_stores[kStoreFavourites]; }
  CTQ7CommonUiLandmarkStore* GetHomeStore() { return m_stores[kStoreHome]; }
  CTQ7CommonUiLandmarkStore* GetWorkStore() { return m_stores[kStoreWork]; }
  CTQ7CommonUiLandmarkStore* GetHistoryStore() { return m_stores[kStoreHistory]; }
  CTQ7CommonUiLandmarkStore* GetAlertsStore() { return m_stores[kStoreAlerts]; }
  CTQ7CommonUiLandmarkStore* GetContactsStore() { return m_stores[kStoreContacts]; }
  // The seven stores initialised (those ready already stay as they are;
  // "Alerts" only with the host's alerts feature); false when one is not.
  bool InitializeStores();
  // The seven stores and the settings store closed: their engine stores and
  // settings file are given back while the engine still runs (an engine about
  // to go or be restarted), and the next start opens them over the engine
  // running then.
  void CloseStores();
  // The screens' icons (their icon database resolved at Initialize and
  // forgotten at the full release).
  tq7CommonUi::CTQ7CommonUiIcons& GetIcons() { return m_icons; }

  // A place of a store: the position of the first visible entry named so
  // exactly (-1 none), the entry at a position, added (an entry at the same
  // place with the same name is updated), replaced at a position, removed.
  static int32 FindPlace(CTQ7CommonUiLandmarkStore& store, const tq7PWString& name);
  static bool GetPlaceAt(CTQ7CommonUiLandmarkStore& store, int32 position, TStoredLandmark& out);
  static bool AddPlace(CTQ7CommonUiLandmarkStore& store, const TStoredLandmark& place);
  // The same for a whole landmark (its address, icon and texts kept), and
  // the store's own landmark at a position (null: none).
  static bool AddLandmarkPlace(CTQ7CommonUiLandmarkStore& store, const tq7Api::ILandmark& place);
  static const tq7Api::ILandmark* GetStoredLandmark(CTQ7CommonUiLandmarkStore& store, int32 position);
  static bool StorePlace(CTQ7CommonUiLandmarkStore& store, int32 position, const TStoredLandmark& place);
  static bool DeletePlaceAt(CTQ7CommonUiLandmarkStore& store, int32 position);
  static int32 GetPlaceCount(CTQ7CommonUiLandmarkStore& store);
  int32 FindPlace(int32 store, const tq7PWString& name) { return FindPlace(*m_stores[store], name); }
  bool GetPlaceAt(int32 store, int32 position, TStoredLandmark& out) {
    return GetPlaceAt(*m_stores[store], position, out);
  }
  bool AddPlace(int32 store, const TStoredLandmark& place) { return AddPlace(*m_stores[store], place); }
  bool StorePlace(int32 store, int32 position, const TStoredLandmark& place) {
    return StorePlace(*m_stores[store], position, place);
  }
  bool DeletePlaceAt(int32 store, int32 position) { return DeletePlaceAt(*m_stores[store], position); }
  int32 GetPlaceCount(int32 store) { return GetPlaceCount(*m_stores[store]); }
  static void ToLandmark(const TStoredLandmark& place, class CJSRLandmark& out);
  // The file of a store under the landmark folder (whether it exists or not).
  tq7PWString StorePath(int32 store) const;
  static TStoredLandmark FromLandmark(const tq7Api::ILandmark& landmark);

  // The folder the cloud synchronisation keeps the stores' copies in, with
  // its trailing separator (set by the product's start).
  void SetCloudFolder(const tq7PWString& folder) { m_cloudFolder = folder; }
  tq7PWString GetCloudFolder() const { return m_cloudFolder; }
  // The folder while cloud synchronisation is on (a cloud object and the
  // "CloudBackup" setting on), else empty: what the stores take copies from.
  tq7PWString GetActiveCloudFolder();
  // Alert zones: passed to every registered alerts listener.
  void AddAlertZone(double latitude, double longitude, int32 radius, const tq7PWString& id);
  void RemoveAlertZone(const tq7PWString& id);
  // The UI sound player the controller's sounds, texts and volume go
  // through (the common UI's, set once the engine runs; null: silent) and
  // the players of its kinds of sound.
  // A player the host hands over before the UI sound player exists (MIME
  // kinds 0 and 1) waits for the next UI sound player set.
  // A store that started while there was none kept the stored voice
  // without choosing it: a player coming chooses it.
  void SetUiSoundPlayer(tq7Api::IUiSoundPlayer* player);
  tq7Api::IUiSoundPlayer* GetUiSoundPlayer() const { return m_uiSound; }
  int32 SetSoundPlayer(tq7Api::ISoundPlayer* player, int32 mimeType) {
    const auto kind = static_cast<tq7Api::ISound::TMimeType>(mimeType);
    if (m_uiSound) return m_uiSound->SetPlayer(player, kind);
    if (!player) return -15;
    if (mimeType < 0 || mimeType > 1 || !player->SupportsMimeType(kind)) return -4;
    m_hostSoundPlayers[mimeType] = player;
    return 0;
  }
  // The host's player goes before a UI sound player took it.
  void ForgetSoundPlayer(const tq7Api::ISoundPlayer* player) {
    for (tq7Api::ISoundPlayer*& kept : m_hostSoundPlayers)
      if (kept == player) kept = nullptr;
  }
  tq7Api::ISoundPlayer* GetSoundPlayer(int32 mimeType) const {
    return m_uiSound ? m_uiSound->GetPlayer(static_cast<tq7Api::ISound::TMimeType>(mimeType)) : nullptr;
  }
  // The platform's text-to-speech player (its languages).
  void SetTtsPlayer(ITtsLanguagePlayer* player) { m_ttsPlayer = player; }
  ITtsLanguagePlayer* GetTtsPlayer() const { return m_ttsPlayer; }
  CStatusTextInstruction& GetStatusText() { return m_statusText; }
  CUIElements& GetRouteInstructions() { return m_routeInstructions; }
  UiAlarmsManager& GetAlarms() { return m_alarms; }
  bool IsFirstInitialisation() const { return m_firstInitialisation; }
  bool AreAlertsSupported() const { return m_alertsSupported; }
  bool GetFollowAfterAR() const { return m_followAfterAR; }
  // The view follows the position once the map is shown ("StartupFollowGps"
  // of the settings, set when the settings attach the main view).
  void SetFollowAtStart(bool on) { m_followAtStart = on; }
  bool GetFollowAtStart() const { return m_followAtStart; }
  void SetLayoutRefresh() { m_layoutRefreshAtNextFrame = true; }
  bool IsRenderingSuspended() const { return m_renderingSuspended; }
  void SetRenderingSuspended(bool on) { m_renderingSuspended = on; }
  bool IsMenuFlagSetValue() const { return m_toolbarFlag; }
  // The screen (feature) a place chosen next is for: 26 Home, 27 Work, 16
  // directions, 14 search; -1 none.
  void SetPendingLandmarkChoice(int32 feature) { m_pendingLandmarkChoice = feature; }
  int32 GetPendingLandmarkChoice() const { return m_pendingLandmarkChoice; }
  void SetToolbarFlag(bool on) { m_toolbarFlag = on; }
  // The debug mode the search screen's debug word switches: the common-UI
  // utility keeps it and every logging listener is told (the release
  // logging).
  void SetDebugFlag(bool on) { OnReleaseLogging(on); }
  // The map screen's keys: the menu screen shown behind the map, the overlay
  // over the map (kind 0: the information bubble; 1 while open) and its
  // close, the map view's return to the position it follows, and the map view's delegate of the hardware
  // buttons (not owned; set by the UI models, null before).
  bool IsBackgroundViewShown() const { return m_backgroundViewShown; }
  void SetBackgroundViewShown(bool on) { m_backgroundViewShown = on; }
  int32 IsOverlayOpen(int32 kind) const { return kind == 0 && m_bubbleShown ? 1 : 0; }
  void CloseOverlay(int32 kind) {
    if (kind == 0) HideBubble(true);
  }
  void ShowMapView() { StartFollowGpsTimer(true); }
  void SetMapViewDelegate(mvc::IViewDelegate* delegate) { m_mapViewDelegate = delegate; }
  mvc::IViewDelegate* GetMapViewDelegate() const { return m_mapViewDelegate; }
  bool IsSpeedingFlag() const { return m_speeding; }
  bool IsBubbleShown(int32 mode) const {
    (void)mode;
    return m_bubbleShown;
  }
  const TStoredLandmark& GetBubblePlace() const { return m_bubblePlace; }
  // The host-style layout (-1 none, 0 navigation, 1 route description, 2 AR) and its flag.
  int32 GetLayout() const { return m_layout; }
  int32 GetLayoutFlag() const { return m_layoutFlag; }
  int32 GetFixedAlpha() const { return m_fixedAlpha; }
  bool GetGuidance() const { return m_guidance; }
  bool GetShowDistanceToDestination() const { return m_showDistanceToDestination; }
  // The information bubble drawn in the frame through the host; without
  // one given, the bubble draws through a host of its own on the engine's
  // GL renderer (none without that renderer: the bubble is state only).
  void SetBubbleHost(IBubbleHost* host);
  const CBubble* GetBubble() const { return m_bubble.get(); }
  int32 GetBubbleMaxHeight() const { return m_bubbleMaxHeight; }

  // The display styles' host.
  double GetScreenDpi() override;
  void GetLayoutViewSize(int32& width, int32& height) override;
  void GetScreenSize(int32& width, int32& height) override;
  bool IsARViewOn() override;
  bool IsMenuFlagSet() override { return m_toolbarFlag; }
  bool IsMainMapService(CMapService* ms) override;
  int32 GetMapServiceViewWidth(CMapService* ms) override;
  int32 GetAutoZoomOffBottom(int32 screenHeight) override { return screenHeight; }
  void RelayoutInstructionLayer() override { RequestRender(nullptr, 3); }
  bool MainMapShowsRoutes() override;
  bool RoutesFit() override;
  void UpdateRoutesOnTheMap() override;
  void RefitMap() override;

 private:
  CNavInstructionsRenderer();
  ~CNavInstructionsRenderer() override;
  CNavInstructionsRenderer(const CNavInstructionsRenderer&) = delete;
  CNavInstructionsRenderer& operator=(const CNavInstructionsRenderer&) = delete;
  static CNavInstructionsRenderer*& Instance();
  tq7Api::IMapService* Main() const { return m_mapServices ? m_mapServices->GetMainMapService() : nullptr; }
  // The scene in use: the started one, else the wired one.
  INavInstructionsScene* AnyScene() const { return m_scene ? m_scene : m_services.scene; }
  // Start-up questions (asked once per process).
  void CheckTermsAndConditions();
  void CheckLocationAccess();
  // The last known position and the camera state kept for the next start
  // (not while the camera view is shown).
  void SaveLastPositionAndCamera();
 public:
  // The answers to the start-up questions (1 yes) and to the online question.
  void OnTermsAndConditionsConfirmation(int32 answer);
  void OnLocationAccessConfirmation(int32 answer);
  void OnOnlineModeConfirmation(int32 answer);
  // The listeners the host hands those answers to.
  class CAcceptTermsAndConditionsConfirmation : public tq7Api::ITQ7CommonUiConfirmationListener {
   public:
    explicit CAcceptTermsAndConditionsConfirmation(CNavInstructionsRenderer& c) : m_c(c) {}
    void OnConfirmation(int answer) override { m_c.OnTermsAndConditionsConfirmation(answer); }

   private:
    CNavInstructionsRenderer& m_c;
  };
  class CAcceptLocationAccessConfirmation : public tq7Api::ITQ7CommonUiConfirmationListener {
   public:
    explicit CAcceptLocationAccessConfirmation(CNavInstructionsRenderer& c) : m_c(c) {}
    void OnConfirmation(int answer) override { m_c.OnLocationAccessConfirmation(answer); }

   private:
    CNavInstructionsRenderer& m_c;
  };
  class COnlineModeActionConfirmation : public tq7Api::ITQ7CommonUiConfirmationListener {
   public:
    explicit COnlineModeActionConfirmation(CNavInstructionsRenderer& c) : m_c(c) {}
    void OnConfirmation(int answer) override { m_c.OnOnlineModeConfirmation(answer); }

   private:
    CNavInstructionsRenderer& m_c;
  };
  const std::vector<uint64>& GetLocalMapIds() const { return m_localMapIds; }
  // The stores registered for the cloud; pending updates are kept in
  // "CloudBackupUpdateMask" from one run to the next.
  void RegisterCloudSyncItems();
  void ReleaseCloudSync();
  const std::vector<TCloudItem>& GetCloudItems() const { return m_cloudItems; }
  void MarkCloudItemPending(int32 type, bool pending);

  // Cloud backup of the stores. The cloud object is the platform's (none on
  // devices without cloud support). Its callbacks may come on any thread:
  // they are queued and run on the next engine tick (OnTick).
  void SetCloudSync(tq7Api::ICloudSync* cloud) { m_cloudSync = cloud; }
  // The store bit of a store file's name (0 for any other name).
  int32 GetCloudDataType(const tq7PWString& path);
  void RegisterCloudSyncItem(const tq7PWString& path, int32 type);
  // A store saved its file.
  void UpdateContentOnCloud(const tq7PWString& path);
  void SetCloudState(int32 state);
  int32 GetCloudState() const { return m_cloudState; }
  void AddCloudBackupInfo(const tq7PWString& path);
  // False while the file is one this device handed to the cloud in the last
  // ten seconds.
  bool CheckCloudBackupInfo(const tq7PWString& path);
  // A download from the cloud.
  void OnContentUpdated(const tq7PWString& path);
  void OnImportLandmarksList(const tq7PWString& path, int32 errorCode) override;
  tq7Api::ICloudSyncListener* GetCloudSyncListener();
  tq7Api::ICloudAuthorizationListener* GetCloudAuthorizationListener();
  // The user switched the cloud backup on (the account is asked for with the
  // authorisation listener) or off (the cloud account is disconnected).
  void SwitchCloudBackup(bool on);
  // Runs the queued cloud events.
  void DrainCloudEvents();
  // Actions of other applications ("ShowOnMap", "DriveTo", "Route", in any
  // letter case) with their coordinates; an action whose coordinates are
  // missing or out of range is ignored.
  bool HandleIntentAction(const tq7PWString& action, const std::map<std::string, std::string>& parameters);
  // The push token handed to the push service until it accepts one.
  void SetPushNotificationToken(const tq7PWString& token);
  // Registers the stored push token again (the online helper's request).
  void RegisterPushTokenAgain() {
    if (!m_pushToken.IsEmpty()) SetPushNotificationToken(tq7PWString(m_pushToken));
  }
  void NotifyPushComplete(int32 result);
  // A custom place of the History store: deleted (with the trips named
  // after it when withTrips), or updated in place; the store's result.
  int32 DeleteCustomPlace(const TStoredLandmark* place, bool withTrips);
  int32 UpdateCustomPlace(const TStoredLandmark& place);

 private:
  bool IsSecondMapServiceInAR();
  // The items under a processed tap, in the order overlays, routes, points
  // of interest, landmarks.
  void SelectUnderTap(tq7Api::IMapService* ms, CTQ7CommonUiTouchHandler* handler, int32 x, int32 y, bool longPress,
                      bool layoutTakesTaps);
  void LoadStyles(tq7Api::IMapService* ms, CNavInstructionsStyleList* set);
  void ReleaseStyleSet(tq7Api::IMapService* ms);

  INavInstructionsScene* m_scene = nullptr;
  INavMapServices* m_mapServices = nullptr;
  TNavInstructionsServices m_services;

  CStatusTextInstruction m_statusText;
  CUIElements m_routeInstructions;
  UiAlarmsManager m_alarms;
  tq7Api::IUiSoundPlayer* m_uiSound = nullptr;
  tq7Api::ISoundPlayer* m_hostSoundPlayers[2] = {nullptr, nullptr};
  ITtsLanguagePlayer* m_ttsPlayer = nullptr;
  CTQ7CommonUiSettings* m_settings = nullptr;
  std::unique_ptr<CTQ7CommonUiPositionListener> m_positionListener;
  bool m_positionListenerStarted = false;
  CTQ7CommonUiLandmarkStore* m_stores[kStoreCount];
  tq7CommonUi::CTQ7CommonUiIcons m_icons;
  tq7PWString m_cloudFolder;
  // What the stores ask of the controller (the stores' host while it lives).
  class CStoreHost : public tq7CommonUi::ILandmarkStoreHost {
   public:
    explicit CStoreHost(CNavInstructionsRenderer& c) : m_c(c) {}
    tq7Api::ITQ7CommonUiSettings* GetSettings() override;
    void SetPlaceFlag(int32 id, bool value) override;
    int32 GetCurrentPosition(tq7Api::ICoordinates& out) override;
    tq7Api::IMapService* GetMapService() override { return m_c.Main(); }
    tq7PWString GetCloudFolder() override { return m_c.GetActiveCloudFolder(); }
    void UpdateContentOnCloud(const tq7PWString& path) override { m_c.UpdateContentOnCloud(path); }
    void AddAlertZone(double latitude, double longitude, int32 radius, const tq7PWString& id) override {
      m_c.AddAlertZone(latitude, longitude, radius, id);
    }
    void RemoveAlertZone(const tq7PWString& id) override { m_c.RemoveAlertZone(id); }
    bool AlertsEnabled() override { return m_c.m_alertsSupported; }
    uint32 GetAppVariant() override;

   private:
    CNavInstructionsRenderer& m_c;
  };
  CStoreHost m_storeHost{*this};

  std::map<tq7Api::IMapService*, CTQ7CommonUiTouchHandler*> m_touchHandlers;
  // What the touch handlers drive (made with the controller).
  std::unique_ptr<CControllerTouchHost> m_touchHost;
  float m_northUpTarget[2] = {0, 90};
  bool m_northUpTargetPending = false;
  std::map<tq7Api::IMapService*, CNavInstructionsStyleList*> m_styleSets;
  std::map<tq7Api::IMapService*, CMapActions*> m_mapActions;
  bool m_mapActionsDisabled = false;
  std::map<tq7Api::IMapService*, CNavInstructionsDisplayStyle*> m_currentStyles;

  tq7Api::IMapService* m_currentMapService = nullptr;
  tq7Api::INavigationInstruction* m_navigationInfo = nullptr;
  ITQ7CommonUiHost* m_hostListener = nullptr;
  int32 m_pendingLandmarkChoice = -1;
  int32 m_layoutWidth = 0, m_layoutHeight = 0;
  int32 m_layout = -1, m_layoutFlag = 0;

  bool m_firstInitialisation = true;
  bool m_reinitialiseAtNextFrame = false;
  bool m_layoutRefreshAtNextFrame = false;
  bool m_followAfterAR = false;
  bool m_showLaneInformation = true;
  tq7PWString m_rendererText;
  bool m_muteOnUi = false;
  bool m_backgroundViewShown = false;
  mvc::IViewDelegate* m_mapViewDelegate = nullptr;
  bool m_alertsSupported = true;
  bool m_renderingSuspended = false;
  bool m_toolbarFlag = false;
  bool m_bubbleShown = false;
  bool m_speeding = false;
  int64 m_speedingTime = 0;
  template <typename T>
  static void Add(std::vector<T*>& list, T* l) {
    if (!l) return;
    for (T* e : list)
      if (e == l) return;
    list.push_back(l);
  }
  template <typename T>
  static void Remove(std::vector<T*>& list, T* l) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == l) {
        list.erase(list.begin() + long(i));
        return;
      }
  }
  // Calls f for each listener; the list is read again after every call.
  template <typename T, typename F>
  static void FanOut(std::vector<T*>& list, F f) {
    std::vector<T*> done;
    for (size_t i = 0; i < list.size();) {
      T* l = list[i];
      bool seen = false;
      for (T* d : done) seen = seen || d == l;
      if (!l || seen) {
        ++i;
        continue;
      }
      done.push_back(l);
      f(l);
      if (i < list.size() && list[i] == l) ++i;
    }
  }
  std::vector<tq7Api::ITQ7PlaySoundListener*> m_playSoundListeners;
  std::vector<tq7Api::ITQ7LocalNotificationsListener*> m_notificationListeners;
  std::vector<tq7Api::ITQ7LoggingListener*> m_loggingListeners;
  std::vector<tq7Api::ITQ7AlertsListener*> m_alertsListeners;
  tq7Api::ProxyNavigationListener m_proxyListener;
  std::vector<uint64> m_localMapIds;
  std::vector<TCloudItem> m_cloudItems;
 public:
  // A cloud listener of one file path; role 0 content available, 1 create,
  // 2 update.
  class CloudContentListener : public tq7Api::ICloudContentListener {
   public:
    CloudContentListener(int32 r, const tq7PWString& p, int32 t) : role(r), path(p), type(t) {}
    void onConfirmation() override;
    void onError(int32 code) override;
    const int32 role;
    const tq7PWString path;
    const int32 type;
    bool updateContent = false;
  };
  struct TCloudEvent {
    int32 kind = 0;
    CloudContentListener* listener = nullptr;
    tq7PWString path;
    int32 code = 0;
  };
  void PostCloudEvent(const TCloudEvent& e);

 private:
  void RequestCloudContentCheck(const tq7PWString& path, int32 type, bool update);
  CloudContentListener* ContentListener(int32 role, const tq7PWString& path, int32 type);
  void RunCloudEvent(const TCloudEvent& e);
  tq7Api::ICloudSync* m_cloudSync = nullptr;
  std::vector<std::unique_ptr<CloudContentListener>> m_contentListeners;
  std::unique_ptr<tq7Api::ICloudSyncListener> m_cloudSyncListener;
  std::unique_ptr<tq7Api::ICloudAuthorizationListener> m_cloudAuthorizationListener;
  CCloudBackupRecords m_backupInfo;
  std::mutex m_cloudEventsLock;
  std::vector<TCloudEvent> m_cloudEvents;
  int32 m_cloudState = 0;
  bool m_onlineAccepted = false;
  tq7PWString m_pushToken;
  TStoredLandmark m_bubblePlace;
  std::vector<TStoredLandmark> m_bubbleItems;
  // The items were tapped on the map: the bubble shows the list where the
  // map has it (no map move), with the action rows for a long press.
  // Otherwise a screen asked for one place, which the map brings under it.
  bool m_bubbleAtPoint = false;
  bool m_bubbleActions = false;
  bool m_bubbleShownByTap = false;
  bool m_multipleItems = false;
  tq7PWString m_bubbleCategory;
  TElementRect m_bubbleRect;
  int32 m_bubbleRouteId = TTappedRoute::kNone;
  int32 m_routeDisplayIndex = 0;
  bool m_routeChoiceMode = false;
  int32 m_timerPurpose = -1;
  bool m_timerRunning = false;
  int64 m_timerDue = 0;
  CFollowGPSListener m_followGpsListener;
  std::unique_ptr<IUILayoutRenderer> m_ownLayoutRenderer;
  std::unique_ptr<CTQ7NavLayoutMgr> m_ownNavLayout;
  bool m_clockFormatChanged = false;
  std::vector<std::unique_ptr<CSocialNetworkConfirmationListener>> m_socialQuestions;
  IOffboardEventListener* m_offboardListener = nullptr;
  tq7CommonUi::CTQ7CommonUiNetworkProvider* m_networkProvider = nullptr;
  // The engine's online data reaches the controller's own operations.
  class COffboardFace : public tq7Api::IOffboardListener {
   public:
    explicit COffboardFace(CNavInstructionsRenderer& c) : m_c(c) {}
    void OnOffboardEvent(int32_t a, int32_t b) override { m_c.OnOffboardEvent(a, b); }
    void OnOffboardStatus(int32_t a, int32_t b) override { m_c.OnOffboardStatus(a, b); }
    bool OnOffboardRequest(int32_t kind) override { return (void)kind, m_c.IsOffboardAllowed(); }
    void OnOnlineDataTotals(int32_t sent, int32_t received) override { m_c.OnOnlineDataTotals(sent, received); }
    void OnTrafficTotals(int32_t sent, int32_t received) override { m_c.OnTrafficTotals(sent, received); }
    void OnOffboardNotice(int32_t value) override { (void)value; }
    void OnMapListChanged(int32_t code) override { m_c.OnMapListChanged(code); }
    void OnOnlineModeFailed(TOnlineFailReason reason) override { m_c.OnOnlineModeFailed(reason); }
    bool OnlineModeAction(TOnlineModeAction action, const tq7Api::IList<tq7Api::IString>& maps) override;
    bool OnOffboardConfirm() override { return m_c.IsOffboardReady(); }

   private:
    CNavInstructionsRenderer& m_c;
  };
  COffboardFace m_offboardFace{*this};
  // The controller as the screens' top-level services (the augmented-reality
  // controller and the settings store reach it so): registered while the
  // controller is initialised.
  class CTopLevelFace : public ITopLevelScreenServices {
   public:
    explicit CTopLevelFace(CNavInstructionsRenderer& c) : m_c(c) {}
    tq7Api::ITQ7CommonUiNavigation* GetNavigation() override { return m_c.GetNavigation(); }
    CTQ7NavLayoutMgr* GetNavLayout() override { return m_c.GetNavLayout(); }
    tq7Api::ITQ7CommonUiSettings* GetCommonUiSettings() override;
    // The main map service goes: the settings store lets go of it first
    // (saving its view state while it still exists).
    void ClearMainMapService() override;
    // No user-interface preferences object exists: no camera side.
    bool HasUiPreferences() override { return false; }
    int32 GetCameraSide() override { return 0; }
    bool IsFollowFlagSet() override { return false; }
    void RefreshMapServiceDisplay() override { m_c.RequestRedraw(); }
    void Relayout() override { m_c.RequestRedraw(); }
    void UpdateInstructionLayout() override { m_c.UpdatePositionLayout(); }
    void CloseInfoBubbles() override { m_c.HideBubble(true); }
    void RelayoutInstructions(tq7Api::IMapService* service) override { m_c.RequestRender(service, 3); }
    void SetViewVisibility(bool background, bool popoverGrid) override { (void)background, (void)popoverGrid; }
    void RedrawAllMapServices() override { m_c.RequestRedraw(); }
    void ScheduleNavDisplayRefresh() override { m_c.RequestRedraw(); }

   private:
    CNavInstructionsRenderer& m_c;
  };
  CTopLevelFace m_topLevelFace{*this};
  std::vector<IMapListListener*> m_mapListListeners;
  std::vector<tq7Api::ITQ7CommonUiOnlineStatusListener*> m_onlineStatusListeners;
  tq7Api::ITQ7CommonUIListener* m_uiListener = nullptr;
  IScreenshotHelper* m_screenshots = nullptr;
  IOwnedCommonUiServices* m_owned = nullptr;
  void (*m_screensGone)() = nullptr;
  RepositionTouchedPositionListener m_repositionListener;
  bool m_inBackground = false;
  bool m_mapScreen = true;
  bool m_carKitIndicator = false, m_carKitChanged = false;
  CControllerCarKitHost* m_carKitHost = nullptr;
  // What the map view-mode controller drives (made at initialisation).
  CControllerMapViewHost* m_mapViewHost = nullptr;
  void NotifyCarKit(int32 kind, int32 value);
  bool m_exitInBackground = false;
  int32 m_phoneCallState = -1;
  int32 m_nVolumeBeforeCallFade = 0;
  int32 m_savedBrightness = 0;
  int32 m_batteryLevel = -1, m_batteryStatus = -1;
  uint8 m_hourNotationChanged = 0;
  bool m_defaultScreenState = false, m_defaultApplicationState = false;
  int32 m_keyboardValue = -1;
  bool m_keyboardRequested = false;
  bool m_suppressNextFailure = false;
  bool m_confirmationPending = false;
  int32 m_onlineAnswer = -1;
  CAcceptTermsAndConditionsConfirmation m_termsConfirmation{*this};
  CAcceptLocationAccessConfirmation m_locationConfirmation{*this};
  COnlineModeActionConfirmation m_onlineConfirmation{*this};
  int32 m_onlineAction = -1;
  bool m_flag = false;
  bool m_deferredViewUpdates = false;
  bool m_apiLevelKnown = false;
  int32 m_apiLevel = 0;
  tq7PWString m_pendingLink;
  bool m_guidance = false;
  bool m_followAtStart = false;
  bool m_showDistanceToDestination = false;
  int32 m_bubbleMaxHeight = 0;
  // The host of the engine's renderer the bubble draws through, when no
  // host was given (declared before the bubble, which goes first).
  std::unique_ptr<IBubbleHost> m_ownBubbleHost;
  const void* m_ownBubbleRenderer = nullptr;
  std::unique_ptr<CBubble> m_bubble;
  std::string m_bubbleShownKey;  // what the drawn bubble shows, and where
  int32 m_alpha = 128;
  float m_fAlpha = 128 / 255.0f;
  int32 m_fixedAlpha = 217;
};
