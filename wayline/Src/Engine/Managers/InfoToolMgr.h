// The info tool: what lies under the cursor after a tap (landmarks, the
// street and house number at the map centre, overlay markers, traffic
// events, routes), and what the application chose to show on the map (the
// selected landmark with its info bubble, highlighted landmarks that fade in
// and out over the map's own labels, a pulse).
#pragma once
#include <memory>

#include "Engine/ApiImpl/Values/TrafficEvent.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayWrapper.h"
#include "Engine/MapOverlay/OverlaySelection.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/TQ7Time.h"
#include "Platform/stl/vector.h"

namespace tq7Api {
class IProgressListener;
}
class CEngine;
class CLink;
class CInfoToolMgr;
class CSceneMgr;


using tq7ApiImpl::CTrafficEventImpl;

// A picked route: the route's index, its picked point (world units) and
// the route position value there.
struct CRouteImpl : tq7Alloc {
  int32 index = -1;
  uint8 hasPoint = 0;
  vec2i point;
  int32 position = 0;
};

// The route instruction at the picked point (route -1: none).
struct CRouteInstructionImpl {
  int32 route = -1;
  int32 instruction = -1;
};

// The nearest road link to the map centre as the map answers it.
struct TStreetHit {
  const CLink* link = nullptr;
  vec2i foot;          // world units
  uint32 segment = 0;  // shape segment of the foot point
  int32 distance = 0;  // world units
  uint8 left = 0;      // the centre lies left of the link
  int32 roadClass = 0;
  tq7std::vector<tq7PWString> names;  // the link's valid street names
  char houseNumber[32] = {0};         // "<%d> ", "<?> " or empty
  // the address fields of the link's administrative area, by address
  // field index (street and house number left empty)
  uint8 hasCity = 0;
  tq7PWString cityFields[tq7Api::IAddressInfo::kFieldCount];
};

// A route the map service shows, measured against a point.
struct TPickRoute {
  int32 index = -1;
  uint8 labelShown = 0;
  recti labelBox;       // screen, when shown
  int32 distance = -1;  // to the point, in the units of TRouteScale; -1 none
  int32 position = 0;   // route position value of the foot point
  vec2i foot;           // world units
  int32 instruction = -1;
};

// What the info tool reads of the scene around it. The defaults describe a
// scene where nothing can be picked.
class IInfoToolHost {
 public:
  virtual ~IInfoToolHost() {}
  // The scene's picking switch, any of its four blocking states, a map animation.
  virtual bool IsPickingOn() { return false; }
  virtual bool IsBlocked() { return false; }
  virtual bool IsMapAnimating() { return false; }
  virtual int32 GetDeviceKind() { return 0; }
  virtual void RefreshGpsCursor() {}
  virtual vec2i GetCursor() { return vec2i(0, 0); }
  virtual vec2i GetMapCentre() { return vec2i(0, 0); }  // world units
  virtual float GetDensity() { return 1.0f; }
  virtual bool IsLargeSymbolMode() { return false; }
  virtual vec2i GetPlateSize() { return vec2i(0, 0); }
  virtual vec2i GetIconSize() { return vec2i(24, 24); }
  virtual vec2i GetDefaultIconSize() { return vec2i(24, 24); }
  virtual int32 GetMarkerSize() { return 0; }  // the services manager's marker size
  // The ground point (world units) of a screen point; false off the ground.
  virtual bool ScreenToWorld(const vec2& screen, vec2i& world) {
    world = vec2i(int32(screen.x), int32(screen.y));
    return true;
  }
  virtual bool WorldToScreen(const vec2i& world, vec2& screen) {
    screen = vec2(float(world.x), float(world.y));
    return true;
  }
  virtual bool IsPointVisible(const vec2i& world) {
    (void)world;
    return true;
  }
  // The map's points of interest at a tap, added with AddLandmark: the
  // ground point of the tap and its pick rectangle (world units), the tiles
  // searched are those meeting searchArea (map units); used receives the
  // label items of the points added. 1 when the collection ran (with or
  // without points), 0 when it could not.
  virtual int32 CollectMapPois(const vec2i& pointWorld, const recti& searchArea, const recti& pickRect,
                               CInfoToolMgr& tool, tq7std::vector<const TLabelItemBase*>& used) {
    (void)pointWorld, (void)searchArea, (void)pickRect, (void)tool, (void)used;
    return 0;
  }
  virtual void CollectExtensionLandmarks(const recti& mapBox, CInfoToolMgr& tool) { (void)mapBox, (void)tool; }
  // The landmark registry's answer for a store, and the store of picked objects.
  virtual int32 GetRegistryAnswer(int32 storeId) {
    (void)storeId;
    return 0;
  }
  virtual int32 GetPickedStoreId() { return 1; }
  virtual float GetLongitudeScale() { return 1.0f; }
  virtual void PickOverlays(CInfoToolMgr& tool) { (void)tool; }
  // Label picks: the landmark of a point label's map node, the marker of an
  // overlay label (false: none).
  virtual bool GetNodeLandmark(const TLabelItemBase& label, CJSRLandmark& out) {
    (void)label, (void)out;
    return false;
  }
  virtual bool GetLabelMarker(const TLabelItemBase& label, CMarkerOverlayWrapper& out) {
    (void)label, (void)out;
    return false;
  }
  // The name and position of an overlay label's object.
  virtual bool GetOverlayObject(const TLabelItemBase& label, const wchar*& name, vec2i& position) {
    (void)label, (void)name, (void)position;
    return false;
  }
  // Street pick: navigation mode with a road-network reader on the map at
  // the centre; the map service allows address picking; reverse geocoding.
  virtual bool CanPickStreet() { return false; }
  virtual bool AllowsAddressPicking() { return false; }
  virtual bool FindNearestLink(const vec2i& centreMap, int32 radius, TStreetHit& hit) {
    (void)centreMap, (void)radius, (void)hit;
    return false;
  }
  virtual void ReverseGeocode(const vec2i& centreWorld, CInfoToolMgr& tool) { (void)centreWorld, (void)tool; }
  // The values of the largest pick distance.
  struct TPickScale {
    float altitude = 0, level103 = 0;
    bool camera3D = false;
    float pickRadius = 0, rendererScale = 1, sceneScale = 1;
  };
  virtual TPickScale GetPickScale() { return TPickScale(); }
  virtual float GetScaledLineWidth(int32 roadClass) {
    (void)roadClass;
    return 0;
  }
  virtual bool GetGpsPosition(double& latitude, double& longitude) {
    (void)latitude, (void)longitude;
    return false;
  }
  // Routes: the ones the map service shows, in its order, measured from a
  // ground point (world units). The distances, the ground length of a
  // pixel and the route's line width share one unit.
  virtual void GetShownRoutes(const vec2i& pointWorld, tq7std::vector<TPickRoute>& out) { (void)pointWorld, (void)out; }
  struct TRouteScale {
    float unitsPerPixel = 1, routeLineWidth = 0;
    int32 detail = 0, navState = 0;
  };
  virtual TRouteScale GetRouteScale() { return TRouteScale(); }
  virtual void NotifySelectionChanged() {}
  // The engine has its renderer, scene, camera and map controller.
  virtual bool HasView() { return true; }
  // The layer property 5 of group 6, layer 0 (the bubble's font scale).
  virtual float GetBubbleFontScale() { return 1.0f; }
  // Display: the label manager the highlights are drawn through, the base
  // size of point layer 1, the screen rectangles the bubble avoids beside
  // the icon, the bubble itself (its rectangle out), the redraw flags.
  virtual CLabelMgr* GetLabelMgr() { return nullptr; }
  virtual int32 GetPoiLayerSize(int32 layer) {
    (void)layer;
    return 24;
  }
  // The icon size of a map node's point class at a screen row; -1 when the
  // node has no layer.
  virtual int32 GetNodeIconSize(int32 group, int32 type, float screenY) {
    (void)group, (void)type, (void)screenY;
    return -1;
  }
  virtual int32 GetPointLayerIconSize(int32 layer, float screenY) {
    (void)layer, (void)screenY;
    return 24;
  }
  virtual bool GetAvoidRects(tq7std::vector<recti>& rects) {
    (void)rects;
    return true;
  }
  virtual void DrawBubble(const tq7std::vector<tq7PWString>& lines, const vec2i& at,
                          const tq7std::vector<recti>& avoid, recti& outRect) {
    (void)lines, (void)at, (void)avoid, (void)outRect;
  }
  virtual void RaiseRedraw() {}
  virtual void RaiseRefreshDeadline(int64 untilMs) { (void)untilMs; }
};

class CInfoToolMgr : public tq7Alloc, public IOverlaySelection {
 public:
  static constexpr const char* kLogPath = "Engine/Managers/InfoToolMgr";
  enum : int32 { kStreetIcon = 6008, kStreetType = 266, kNone = 0x7FFFFFFF, kFadeOutMs = 250 };

  explicit CInfoToolMgr(CEngine* engine);
  ~CInfoToolMgr();
  CInfoToolMgr(const CInfoToolMgr&) = delete;
  CInfoToolMgr& operator=(const CInfoToolMgr&) = delete;

  void SetHost(IInfoToolHost* host) { m_pHost = host; }
  IInfoToolHost& Host() { return m_pHost ? *m_pHost : m_plainHost; }

  // The pick at the cursor (always 1).
  int32 PickObjects(CSceneMgr* scene);
  bool GetLandmarks(tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>& out) const;
  bool GetMarkers(tq7ApiImpl::CListImpl<tq7Api::IMarkerWrapper, CMarkerOverlayWrapper>& out) const;
  bool GetTrafficEvents(tq7ApiImpl::TTrafficEventList& out) const;
  bool GetRoutes(tq7ApiImpl::CListImpl<CRouteImpl, CRouteImpl>& out) const;
  // -11 when the picked instruction belongs to another route.
  int32 GetPickedInstruction(int32 route, CRouteInstructionImpl& out) const;
  // null: all routes; otherwise the first equal one.
  void RemoveRoute(const CRouteImpl* route);
  void ClearLandmarks();
  void ClearMarkers() { m_markers.Clear(); }
  // Drops every picked landmark, marker, traffic event and route and tells
  // the listener the selection changed.
  void DeletePickedObjects();
  // A shown route's label or a route itself lies under the screen point.
  bool IsOnRouteOrRouteLabel(const vec2i& screenPt);
  int32 GetBubbleFontSize();
  // Adds a copy unless a wrapper of the same marker object is there; true
  // when present or added.
  bool AddMarkerIfAbsent(const CMarkerOverlayWrapper& marker);
  // For the pick's producers.
  bool AddLandmark(const CJSRLandmark& landmark) { return m_landmarks.Add(landmark) == 0; }
  bool AddTrafficEvent(const CTrafficEventImpl& event) { return m_trafficEvents.Add(event) == 0; }
  // IOverlaySelection: the picked traffic icons' events.
  CTrafficEventImpl* NewTrafficEvent(bool front) override;
  bool AddMarker(const CMarkerOverlayWrapper& marker, bool front) override;
  // The entry beside the road at the house number's side (world units).
  static vec2i ComputeHouseNoWorldPos(const CLink* pLink, const vec2i& footPoint, const uint32 nFootSeg,
                                      const uint32 nRoadClass, const bool bLeft, float lineWidth);

  const tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>& Landmarks() const { return m_landmarks; }
  const tq7ApiImpl::CListImpl<tq7Api::IMarkerWrapper, CMarkerOverlayWrapper>& Markers() const { return m_markers; }
  const tq7ApiImpl::TTrafficEventList& TrafficEvents() const { return m_trafficEvents; }
  const tq7ApiImpl::CListImpl<CRouteImpl, CRouteImpl>& Routes() const { return m_routes; }
  const recti& GetPickedRect() const { return m_rcPicked; }
  int32 GetPickCount() const { return m_nPickCount; }
  bool IsStreetPicked() const { return m_bStreetPicked != 0; }
  const vec2i& GetFirstPick() const { return m_ptFirstPick; }

  // Display.
  struct THighlightRecord {
    int64 m_nFadeOutStart = -1, m_nFadeInStart = -1;
    rectf m_rcIcon;
    uint8 m_nTextPos = 0;
    CJSRLandmark m_landmark;
    uint8 m_bLabelMarked = 0;
    uint8 m_bRemove = 0;
    int32 m_nShowState = 1;
  };
  void SetHighlightedLandmarks(const tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>& list, int32 mode);
  // The markers of the points-of-interest overlay (id 40960) in the list
  // join the highlights: each as a landmark with the marker's name (when it
  // has one) and place, the kind 256 + its category and the category's icon.
  // Markers of other overlays are left out.
  enum : uint32 { kPoiOverlayId = 40960 };
  void SetHighlightedObjects(const tq7Api::IList<tq7Api::IMarkerWrapper>& markers, int32 mode);
  void HideHighlights();
  void SetSelectedLandmark(const CJSRLandmark* landmark);
  bool HasSelectedLandmark() const { return m_bHasSelection != 0; }
  void DrawHighlights(CSceneMgr* scene);
  void DrawSelection(CSceneMgr* scene);
  void GetSelectionRect(recti& out);
  void GetObjectIconRect(CSceneMgr* scene, recti& out, bool bPoiSize, bool bWithMargin);
  void StartPulse(uint32 durationMs, bool enable);
  void StopPulse() { m_pulseClock.Reset(); }
  bool IsPulsing() const { return m_bPulseOn && m_pulseClock.IsRunning(); }
  uint32 GetPulsePercent();
  // The map object the pulse belongs to: the objects the last pick chose
  // carry its pick number, and the label pass draws the point-of-interest
  // icon of such an object at the pulse's size.
  int32 GetPickedObject() const { return m_nPickCount; }
  int32 GetMarkerPixelSize();
  // The shown map label of the landmark; pTextPos receives its text position.
  TLabelItemBase* FindLandmarkLabel(CLabelMgr* labels, const CJSRLandmark& landmark, uint8* pTextPos);

  const tq7std::vector<THighlightRecord>& Highlights() const { return m_highlights; }
  const tq7std::vector<tq7PWString>& BubbleLines() const { return m_bubbleLines; }
  bool BubbleFailed() const { return m_bubbleLines.failed(); }
  const recti& GetBubbleRect() const { return m_rcBubble; }

 private:
  void PickAtCursor(bool& changed);
  void KeepLabelledLandmarks(uint32 firstAdded);
  void PickStreet(const vec2i& centre, int32 boxWidth);
  bool PickRoutes();
  void BuildBubbleLines();
  bool BuildAvoidRects(const vec2i& iconScreen);
  static bool IsShownLandmarkLayer(int32 layer);

  [[maybe_unused]] CEngine* m_pEngine;
  IInfoToolHost* m_pHost = nullptr;
  IInfoToolHost m_plainHost;
  tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> m_landmarks;
  tq7ApiImpl::CListImpl<CRouteImpl, CRouteImpl> m_routes;
  CRouteInstructionImpl m_pickedInstruction;
  tq7ApiImpl::CListImpl<tq7Api::IMarkerWrapper, CMarkerOverlayWrapper> m_markers;
  tq7ApiImpl::TTrafficEventList m_trafficEvents;
  vec2i m_ptFirstPick;
  tq7std::vector<THighlightRecord> m_highlights;
  int32 m_nHighlightMode = 0;
  CJSRLandmark m_selected;
  uint8 m_bHasSelection = 0;
  tq7std::vector<tq7PWString> m_bubbleLines;
  tq7std::vector<recti> m_avoidRects;
  recti m_rcBubble;
  uint8 m_bStreetPicked = 0;
  [[maybe_unused]] int32 m_nPoiPickResult = 0;
  recti m_rcPicked;
  int32 m_nPickCount = 0;
  int32 m_bPulseOn = 0;
  tq7PChronometer m_pulseClock;
  uint32 m_nPulseMs = 0;
};
