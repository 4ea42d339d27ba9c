// The label kinds the scene itself provides (not the map tiles): country
// names from the built-in country table, the flags of the shown routes'
// waypoints and the world map's city and water names, with what their
// collection and their kept-label rules ask of the scene.
#pragma once
#include "Engine/Managers/LabelMgr.h"
#include "Engine/MapRes/RouteDrawingData.h"

class CSceneMgr;

// The label source of a scene: its kinds below with the current map's
// visible tiles and the overlays (null without memory).
ILabelSource* MakeSceneLabelSource(CSceneMgr* scene);

class CSceneLabelKinds : public ILabelSource {
 public:
  explicit CSceneLabelKinds(CSceneMgr* scene) : m_pKindsScene(scene) {}

  void CollectCountryLabels(CLabelMgr& labels) override { labels.CollectCountryLabels(); }
  void CollectWaypointLabels(CLabelMgr& labels) override { labels.CollectWaypointLabels(); }
  // The world map's labels: the flat map's squares (the globe's own labels
  // in globe mode).
  void CollectWorldLabels(CLabelMgr& labels) override;
  // The extension resources' items (landmarks), each with a label record.
  void CollectExtensionLabels(CLabelMgr& labels) override;

  // Countries: on below style level 71 while their anchor shows.
  bool IsCountryLabelVisible(const TLabelItemBase& label) override;
  bool IsCountryAnchorVisible(const vec2i& position) override;
  // The command server's map services: with more than one the country
  // labels outlive a level that switches them off.
  int32 GetMapServiceCount() override;
  // The render style's level and its settlement switch: the navigation
  // style or a level below 104.
  int32 GetStyleLevel() override;
  bool ShowsCityLabels() override;
  bool IsMapLanguageUnknown() override;
  void GetLocalizedString(uint32 id, tq7PWString& out) override;
  const wchar* GetPlaceholderText() override;

  // World-map labels: the square (the label's map id) is among the shown
  // ones and still marks the record (its index) as collected.
  bool IsWorldLabelCollected(const TLabelItemBase& label) override;
  void SetWorldLabelCollected(TLabelItemBase& label, bool on) override;
  bool IsAboveLowAltitude() override;
  // World-sphere cities (the globe's record by the label's index): kept
  // while the globe shows the record, following its screen position.
  bool FollowGlobeLabel(TLabelItemBase& label) override;

  // Waypoints: the navigation service's routes the current map service
  // shows, each of the kind its routes collection gives it; navigated
  // while guidance runs.
  bool HasNavigationService() override;
  void GetShownRoutes(tq7std::vector<CRouteDrawingData*>& routes) override;
  int32 GetRouteKind(const CRouteDrawingData* route) override;
  const CRouteDrawingData* GetNavigatedRoute() override;
  bool HoldsRoute(const CRouteDrawingData* route) override;

 private:
  CRouteDrawingData* ShownRoute();
  CSceneMgr* m_pKindsScene;
};

// What the label pass asks of the scene beyond the plain host: map points
// on the screen through the map controller's camera (and back), the layer
// manager's label colours, the render style's level, the world view is the
// globe, and a screen point's place on it.
class CScenePassHost : public ILabelPassHost {
 public:
  explicit CScenePassHost(CSceneMgr* scene) : m_pPassScene(scene) {}
  bool WorldToScreen(const vec2i& map, vec2& screen) override;
  bool ScreenToWorld(const vec2i& screen, vec2i& map) override;
  // Area names: the record's outline, the camera's mode and the outline
  // clipped to the ground the view shows (its rectangle seen from above,
  // else the view volume's footprint), the scene's map scale.
  bool GetAreaOutline(const TLabelItemBase& item, const vec2i*& points, int32& count) override;
  int32 GetCameraMode() override;
  bool ClipOutlineToView(const vec2i* points, int32 count, tq7std::vector<vec2i>& out) override;
  double GetMapScaleValue() override;
  void GetLayerColors(int32 group, int32 index, uint32& text, bool& halo, uint32& haloColor) override;
  bool IsLayerUnderlined(int32 group, int32 index) override;
  int32 GetStyleLevelValue() override;
  // The render style's text scale factor and its large-icons switch (the
  // enlarged navigation style), which size the city markers and the
  // points' icons; the village marker's tint is the scene's first area
  // colour.
  float GetTextScaleFactor() override;
  bool AreLargeIconsOn() override;
  uint32 GetAreaCacheColor() override;
  // The platform record's application id and device kind (the low 16 bits
  // of the value the services manager was created with), and whether the
  // navigation system has a usable position (the overlay markers).
  int32 GetAppId() override;
  int32 GetDeviceKind() override;
  bool HasUsablePosition() override;
  bool IsWorldView() override;
  bool IsOnVisibleGlobe(const vec2& screen) override;
  bool GlobeToScreen(const vec2i& map, vec2& screen) override;
  // The landmarks' frame: the groups drawn are forgotten and the alert
  // circles drawn under the labels.
  void DrawBeforeLabels() override;
  // Fades keep the engine's frames coming.
  void RaiseRefreshDeadline(int64 untilMs) override;
  // The view the pass copies at its start: light halos (view mode 1 of the
  // current map service, or the world imagery shown), the map controller's
  // view level and altitude, the render style's navigation flag and the
  // navigation colour scheme.
  bool IsLightHaloView() override;
  int32 GetViewLevel() override;
  float GetAltitude() override;
  bool IsNavigationStyle() override;
  bool IsNavigationColourScheme() override;
  bool IsWorldImageryShown() override;
  // A road number's road: the link's country, the number's class (its name
  // kind) and the link's points in map units.
  bool GetRoadShape(const TLabelItemBase& item, TRoadShape& shape) override;
  // Unless the camera looks at the map in its flat projection, the road is
  // cut to the side of the view footprint's near edge that the view shows:
  // what lies behind it is under or behind the camera.
  int32 ClipToView(vec2i* pts, int32 count) override;
  // The current map service's screen element 2 (its frame-rate text) while
  // it is shown: x, y, width, height.
  bool GetScreenElement(int32& x, int32& y, int32& w, int32& h) override;
  // The render style's text size (millimetres) and face of an index of a
  // font family (symbols, cities, points of interest, areas).
  bool GetLayerIndex(int32 code, int32& index) override;
  bool GetStyleFont(int32 family, int32 index, float& mm, int32& face) override;
  // A point of interest's name from its map's node strings, shortened for
  // labels; its category as the text style of the name.
  const wchar* ReadNodeName(TLabelNode& node, bool newMap) override;
  int32 GetNodeTextStyle(const TLabelNode& node) override;
  // The render style's colours of a text style.
  void GetTextStyleColors(int32 style, uint32& text, uint32& outline) override;
  // The current map service's badge look.
  TBadgeStyle GetBadgeStyle(bool selected) override;

 private:
  CSceneMgr* m_pPassScene;
};

// The label manager as the route drawing data reach it when their
// waypoints change: the route's waypoint labels removed, or their names
// read again.
class CRouteWaypointLabels : public IRouteWaypointLabels {
 public:
  explicit CRouteWaypointLabels(CLabelMgr* labels) : m_pLabels(labels) {}
  void RemoveWaypointLabels(const void* route) override;
  void RefreshWaypointLabels(const void* route) override;

 private:
  CLabelMgr* m_pLabels;
};
