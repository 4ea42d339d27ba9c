// The label manager: the one object that decides which map labels appear in
// a frame and in which order, owns the label items, the collision mask, the
// duplicate-name index, the icon atlases and the label texture caches, and
// brackets the render state around icon drawing. Each frame it drops the
// kept labels whose source went, gathers new ones (one job per visible tile
// on the platform's workers) and sorts them by the layer table.
#pragma once
#include "Engine/Graphics/OpenGLStatus.h"
#include "Engine/Managers/LabelItems.h"
#include "Engine/Managers/Labeller.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/Navigation/RoadShields.h"
#include "Platform/Imaging/TextureAtlas.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/ThreadSync.h"
#include "Platform/stl/lru_data_cache.h"
#include "Platform/stl/vector.h"
#include "Platform/stl_bind.h"

class IEngineRenderer;
class CRoadLabeller;
class CRouteDrawingData;
class IRouteWaypointLabels;
struct TCountryTableEntry;
class CSceneMgr;
class CInfoToolMgr;
class CLabelMgr;
struct TEngineViewState;
struct TMapViewState;

// One row of the label layer table.
struct TLabelLayerInfo {
  const char* m_pszCode;
  uint8 m_nCode;
  uint8 m_nGroup;
  int8 m_nStyle;
  int8 m_nPriority;
  uint8 m_nKind;
};
enum : int32 { kLabelLayerCount = 110 };
extern const TLabelLayerInfo kLabelLayerInfo[kLabelLayerCount];
// The row of a layer code; row 0 ("NULL") for codes outside the table.
const TLabelLayerInfo& TQ7LabelLayer(int32 layer);

// The drawing order: true when a is drawn before b.
bool LabelDrawsBefore(const TLabelItemBase* a, const TLabelItemBase* b);
// Heap sort of n label pointers by LabelDrawsBefore; only swaps within the
// range, so an ordering that is not strict in every case stays safe.
void TQ7SortLabelItems(TLabelItemBase** items, uint32 n);

// What the collection asks of the scene around it: the map service's label
// suspension, the engine's map drawing, the map controller's label switch,
// the world view, the loaded maps with their label flags (0x2 area names,
// 0x4 roads, 0x8 cities, 0x20 logos), the tile jobs of the visible tiles,
// the view the removal rules read and the other label sources.
class ILabelSource {
 public:
  virtual ~ILabelSource() {}
  virtual bool AreLabelsSuspended() = 0;
  virtual bool IsMapDrawingOn() = 0;
  virtual bool AreMapLabelsOn() = 0;
  virtual bool IsWorldView() = 0;
  virtual bool HasMapManager() = 0;
  // False when the map is not loaded.
  virtual bool GetMapLabelFlags(int32 mapId, uint32& flags) = 0;
  // One job per visible tile, each bound to its tile (the pool's key).
  virtual void MakeTileJobs(tq7std::vector<tq7std::procedure<void>>& jobs) = 0;
  virtual TLabelView GetLabelView() = 0;
  // Country, waypoint, extension, world-map and overlay labels (each adds
  // through CLabelMgr::AddLabel).
  virtual void CollectCountryLabels(CLabelMgr&) {}
  virtual void CollectWaypointLabels(CLabelMgr&) {}
  virtual void CollectExtensionLabels(CLabelMgr&) {}
  virtual void CollectWorldLabels(CLabelMgr&) {}
  virtual void CollectOverlayLabels(CLabelMgr&) {}
  // Country labels: enabled at the current style level and visible.
  virtual bool IsCountryLabelVisible(const TLabelItemBase&) { return true; }
  // World-map labels: the square of the label is loaded and still marks it.
  virtual bool IsWorldLabelCollected(const TLabelItemBase&) { return false; }
  virtual void SetWorldLabelCollected(TLabelItemBase&, bool) {}
  virtual bool IsAboveLowAltitude() { return true; }
  // World-sphere cities: the globe still shows the label's record; its
  // current screen position (16.16 fixed point) is brought into the label.
  virtual bool FollowGlobeLabel(TLabelItemBase&) { return false; }
  // Waypoint labels: the route drawing data still shows the waypoint; its
  // retained-from-previous-frame mark.
  virtual bool IsWaypointShown(uint16) { return false; }
  virtual void SetWaypointMark(uint16, bool) {}
  // Settlements: city labels shown at the current style level, the level.
  virtual bool ShowsCityLabels() { return true; }
  virtual int32 GetStyleLevel() { return 0; }
  // Country labels: the engine's map-service count, whether the scene's map
  // language is the unknown one ("qaa"), the localized string of an id and
  // the string manager's placeholder text (what it gives without language
  // data), and whether a label position (map units) shows.
  virtual int32 GetMapServiceCount() { return 1; }
  virtual bool IsMapLanguageUnknown() { return true; }
  virtual void GetLocalizedString(uint32 id, tq7PWString& out);
  virtual const wchar* GetPlaceholderText() { return u""; }
  // Waypoint labels: whether a navigation service exists, the routes of
  // the navigation service that the map service shows, a route's kind (0
  // to 3; 3 shows no waypoints), the route being navigated (null: none),
  // and whether the navigation service still holds a route.
  virtual bool HasNavigationService() { return false; }
  virtual void GetShownRoutes(tq7std::vector<CRouteDrawingData*>& routes) { routes.clear(); }
  virtual int32 GetRouteKind(const CRouteDrawingData*) { return 0; }
  virtual const CRouteDrawingData* GetNavigatedRoute() { return nullptr; }
  virtual bool HoldsRoute(const CRouteDrawingData*) { return true; }
  // A row of the country table (the built-in one by default).
  virtual const TCountryTableEntry* GetCountryRow(int32 index);
  virtual bool IsCountryAnchorVisible(const vec2i& position) {
    (void)position;
    return true;
  }
};

// A place for a road-number shield: a segment of the road and its length.
struct TShieldCandidate {
  vec2i a, b;
  int32 length;
};
// Longest first, the walking order kept among equal lengths: insertion for
// short lists, insertion-sorted runs merged stably above.
void TQ7SortShieldCandidates(tq7std::vector<TShieldCandidate>& c);
// The same over n candidates in place; tmp (n entries, may be null: then
// insertion only) is the merge's work area.
void TQ7SortShieldCandidates(TShieldCandidate* c, uint32 n, TShieldCandidate* tmp);

// The label part of a map service's view record.
struct TLabelViewState {
  int32 maskWidth = 0, maskHeight = 0;
  uint8 maskDirty = 0;
  int32 nNoLabelsRect = 0;
  recti screenRect;
  float altitude = 0;
  tq7std::vector<TLabelItemBase*> labels;
  tq7std::vector<tq7std::vector<uint32>*> records;
  tq7std::vector<std::pair<const void*, uint32>> poiValues;
  TLabelNameIndex names;
};

namespace tq7Api {
struct TRect;
}
class CMapController;

// The active route's shape on the screen: a 4-corner box and a polyline in
// world units, with the route line's width in world units.
struct TRouteCorridor {
  vec2i box[4];
  const vec2i* points = nullptr;
  int32 count = 0;
  float lineWidth = 0;    // render-style width of the route layer
  float cameraScale = 1;  // world units per pixel of the camera
};

// What the label pass reads of the scene around it and the steps it runs
// before the labels. The defaults describe a plain map view.
class ILabelPassHost {
 public:
  virtual ~ILabelPassHost() {}
  virtual bool IsMapDrawingOn() { return true; }
  virtual bool AreMapLabelsOn() { return true; }
  // View mode 1 of the map service, or the world map showing its imagery.
  virtual bool IsLightHaloView() { return false; }
  virtual int32 GetViewLevel() { return 0; }
  virtual float GetAltitude() { return 0; }
  virtual bool IsFadingOff() { return false; }
  // The render style's navigation flag and the navigation colour scheme.
  virtual bool IsNavigationStyle() { return false; }
  virtual bool IsNavigationColourScheme() { return false; }
  // The map service's value of the large-symbols preference.
  virtual int32 GetLargeSymbolPreference() { return 0; }
  // The map service's screen element 2 when shown (x, y, width, height).
  virtual bool GetScreenElement(int32& x, int32& y, int32& w, int32& h) {
    (void)x, (void)y, (void)w, (void)h;
    return false;
  }
  virtual bool GetRouteCorridor(TRouteCorridor&) { return false; }
  // Map units to screen pixels through the globe of the world view; false
  // on its far side.
  virtual bool GlobeToScreen(const vec2i& map, vec2& screen) { return WorldToScreen(map, screen); }
  // Map units to screen pixels; false behind the camera.
  virtual bool WorldToScreen(const vec2i& map, vec2& screen) {
    screen = vec2(float(map.x), float(map.y));
    return true;
  }
  // Landmark alert circles, the overlays' per-frame call and the info
  // tool's highlights, drawn before any label.
  virtual void DrawBeforeLabels() {}
  virtual void RaiseRefreshDeadline(int64 untilMs) { (void)untilMs; }
  // Points of interest: the class of the node's map layer, its render-style
  // size (-1: none), its name when the item has none yet (newMap: the map
  // differs from the previous item's, so its language is looked up again).
  virtual int32 GetPoiLayerClass(const TLabelNode&) { return 0; }
  virtual int32 GetPoiStyleSize(const TLabelNode&) { return -1; }
  virtual const wchar* ReadNodeName(TLabelNode&, bool newMap) {
    (void)newMap;
    return nullptr;
  }
  virtual int32 GetNodeTextStyle(const TLabelNode&) { return -1; }
  // Icon sizing of the render style: the large-icons switch, the size of a
  // styled icon at a screen row (capped at maxSize, or the style's default
  // when 0; cap receives the cap), the smallest size of a shown or new point.
  virtual bool AreLargeIconsOn() { return false; }
  virtual int32 GetStyledIconSize(int32 styleSize, float screenY, int32 maxSize, int32& cap) {
    (void)screenY;
    cap = maxSize > 0 ? maxSize : styleSize;
    return styleSize < cap ? styleSize : cap;
  }
  virtual int32 GetMinIconSize(bool wasShown) {
    (void)wasShown;
    return 0;
  }
  // The badge look of the map service (normal or selected).
  struct TBadgeStyle {
    uint32 textColor = 0xFF000000u;
    int32 textSize = 0;
    int32 corner = 0;  // 0 top-right, 1 top-left, 2 bottom-right, 3 bottom-left
    int32 icon = 10083;
  };
  virtual TBadgeStyle GetBadgeStyle(bool selected) {
    (void)selected;
    return TBadgeStyle();
  }
  // Text and outline colours of a text style (0 to 87, 6017 a fixed pair).
  virtual void GetTextStyleColors(int32 style, uint32& text, uint32& outline) {
    if (style == 6017) {
      text = 0xFF000000u | 30u << 16 | 30u << 8 | 30u;
      outline = 0xFF000000u | 230u << 16 | 200u << 8 | 170u;  // red 170, green 200, blue 230
    } else {
      text = 0xFF000000u;
      outline = 0xFFFFFFFFu;
    }
  }
  // Road numbers: the road of a road-number label (country index, road
  // class 1 to 6, its points in map units); false when it has none.
  struct TRoadShape {
    int32 country = -1;
    int32 roadClass = 0;
    const vec2i* points = nullptr;
    int32 count = 0;
  };
  virtual bool GetRoadShape(const TLabelItemBase&, TRoadShape&) { return false; }
  // The shape's count points clipped in place to the front of the view
  // (pts has room for 2 * count - 1 points: a cut adds its crossing); the
  // points left (unchanged by default).
  virtual int32 ClipToView(vec2i*, int32 count) { return count; }
  virtual bool IsPointVisible(const vec2i&) { return true; }
  // Overlay markers: the platform's application id, a usable position.
  virtual int32 GetAppId() { return 0; }
  virtual bool HasUsablePosition() { return false; }
  // The platform's device kind (48 lifts the pick marker).
  virtual int32 GetDeviceKind() { return 0; }

  // Area outlines. The camera mode (1: seen from straight above, clipped
  // against the view rectangle; 0: against the view volume's edges).
  virtual int32 GetCameraMode() { return 1; }
  // The outline (map units) clipped to the visible part of the map; false
  // when nothing can be clipped (a degenerate view volume). Unchanged by
  // default.
  virtual bool ClipOutlineToView(const vec2i* points, int32 count, tq7std::vector<vec2i>& out) {
    out.clear();
    return out.assign(points, points + count);
  }
  // A screen point back to map units; false when it misses the map.
  virtual bool ScreenToWorld(const vec2i& screen, vec2i& map) {
    map = screen;
    return true;
  }
  // The outline of an area label's record (map units); false when it has none.
  virtual bool GetAreaOutline(const TLabelItemBase&, const vec2i*& points, int32& count) {
    points = nullptr;
    count = 0;
    return false;
  }
  // The scene's map scale (1 / scale denominator).
  virtual double GetMapScaleValue() { return 0; }
  // Satellite imagery under the world map (not in globe mode).
  virtual bool IsWorldImageryShown() { return false; }
  // The layer manager's colours of an entry of a group: text colour
  // (property 2), halo switch (property 8) and halo colour (property 3).
  virtual void GetLayerColors(int32 group, int32 index, uint32& text, bool& halo, uint32& haloColor) {
    (void)group, (void)index;
    text = 0xFF000000u;
    halo = false;
    haloColor = 0xFFFFFFFFu;
  }
  // The underline switch (property 7) of an entry of a group.
  virtual bool IsLayerUnderlined(int32 group, int32 index) {
    (void)group, (void)index;
    return false;
  }
  // Label fonts: the layer manager's entry of a layer code (false: none);
  // the render style's text size (millimetres) and face of a family.
  enum EFontFamily { eSymbolFont = 0, eCityFont, ePoiFont, eAreaFont };
  virtual bool GetLayerIndex(int32 code, int32& index) {
    (void)code;
    index = 0;
    return false;
  }
  virtual bool GetStyleFont(int32 family, int32 index, float& mm, int32& face) {
    (void)family, (void)index;
    mm = 0;
    face = 0;
    return false;
  }
  // The render style's text scale factor (0: none) and its second level
  // value (city dots are shown above 8).
  virtual float GetTextScaleFactor() { return 0; }
  virtual int32 GetStyleLevelValue() { return 9; }
  // Area entry 0 of the scene's colour cache (the village marker tint).
  virtual uint32 GetAreaCacheColor() { return 0xFFFFFFFFu; }
  // The world view (the globe) is shown: settlement halos are half as wide.
  virtual bool IsWorldView() { return false; }
  // A screen point lies on the visible part of the globe (world-sphere
  // city names keep both corners of their text on it).
  virtual bool IsOnVisibleGlobe(const vec2& screen) {
    (void)screen;
    return true;
  }
};

// The crossings of the line y + 1/2 with the edges of a closed polygon of
// at least 4 points, appended to out and sorted by x.
void ScanLineIntersections(const vec2i* poly, int32 count, int32 y, tq7std::vector<vec2i>& out);

// A point drawn as an icon; the caller keeps it between frames (fades and
// the shown state live in it).
struct TPoiDrawStructure {
  int32 m_x = 0, m_y = 0;  // map units x 32
  int32 m_side = 0;        // 0 centred, 1 lower-left corner, 2 lower middle, 3 plate
  uint8 m_bSelected = 0, m_bWasShown = 0, m_bAltPlate = 0, m_bNoCollision = 0, m_bNoMargin = 0, m_bDraw = 1;
  int32* m_pHidden = nullptr;
  const vec2* m_pScreenPos = nullptr;
  int32 m_sizePercent = 100;
  int32 m_styleSize = -1;
  int32 m_fixedSize = 0;
  int32 m_maxSize = 0, m_minSize = 0;
  int32 m_routeKind = -1;       // waypoints: the route's kind (0, 1, 2), -1 none
  int32 m_waypointIconMm = -1;  // waypoints: icon size in millimetres, -1 default
  int32 m_badgeNumber = -1;
  int32 m_reserved = -1;
  float m_widthFactor = 1.0f;
  int64 m_fadeOutStart = -1, m_fadeInStart = -1;
  uint8 m_alpha = 255;
  int32 m_objectId = -1;
  int32 m_sizeState = 0;
  int32 m_iconId = -1;
  int32 m_layer = 0;
  // The icon's own picture (a marker's icon), drawn in place of the icon
  // service's image of m_iconId; null: the service's.
  const tq7POffscreen* m_pImage = nullptr;
};

// A waypoint label as its drawer describes it: the icon's look (icon id,
// route kind and icon size, badge number) goes into the point; the name's
// remembered position and rectangle live in the label, hint limits the sides.
struct TWaypointName {
  uint8* textState = nullptr;
  float* textRect = nullptr;  // left, top, right, bottom
  uint32 hint = 0;
};

// How the pass draws the label kinds (the manager's own routines, or what
// they ask of the label). Each answers whether the label was placed; area
// line names are not drawn.
class ILabelKindDrawer {
 public:
  virtual ~ILabelKindDrawer() {}
  // Road names along the roads; by default the manager's road labeller.
  virtual void DrawRoadNames(CLabelMgr&);
  // Area names: a new anchor inside the area (false: none).
  // By default from the outline the pass host gives for the item.
  virtual bool FindAreaAnchor(CLabelMgr&, TLabelItemBase&, vec2i& anchor);
  // A point text (area names, house numbers, world water names) at the
  // anchor (map units unless the item is in world units); angle in radians
  // for house numbers. By default the manager's point-text routine, not
  // forced, fully opaque, with the item's two fade times.
  virtual bool DrawPointText(CLabelMgr&, TLabelItemBase&, const vec2i& anchor, float angle);
  virtual bool DrawAreaLineName(CLabelMgr&, TLabelItemBase&) { return false; }
  // Junction numbers, exits, settlements and country names: by default the
  // manager's own routines.
  virtual bool DrawJunctionLabel(CLabelMgr&, TLabelItemBase&);
  // House numbers: false when the point lies behind the horizon.
  virtual bool IsHouseNumberVisible(CLabelMgr&, TLabelItemBase&, float& angle) {
    angle = 0;
    return true;
  }
  // Settlements: the position used (0: not placed); lastPos 0 is none.
  virtual int32 DrawSettlementLabel(CLabelMgr&, TLabelNode&, bool shownBefore, int32 lastPos);
  virtual bool DrawExitName(CLabelMgr&, TLabelItemBase&);
  // Waypoints: fills the icon's look into point and the name's state;
  // false when the label is no waypoint the drawer knows.
  // By default the look of a waypoint label the manager collected.
  virtual bool GetWaypoint(CLabelMgr&, TLabelItemBase&, TPoiDrawStructure& point, TWaypointName& name);
  virtual bool DrawWorldSettlement(CLabelMgr&, TLabelItemBase&);
  virtual bool DrawCountryName(CLabelMgr&, TLabelItemBase&);
  // Overlays: objectFlags receives the object's flags (0x80 and 0x100:
  // marker objects).
  // An overlay label is placed by its icon.
  virtual bool DrawOverlay(CLabelMgr&, TLabelItemBase&, bool shownBefore, uint32& objectFlags);
  // The picture an overlay marker is drawn with after the pass: its overlay
  // object's image (null when it has none or is drawn by its icon id);
  // iconId receives the object's icon id (0 without an object).
  virtual const tq7POffscreen* GetOverlayMarkerImage(const TLabelItemBase&, uint32& iconId);
};

// Words of a label text in one buffer, each ending with a 0 character.
class TLabelWords {
 public:
  TLabelWords() { m_wordStarts.reserve(20); }
  // Copies the whole text and forgets the words; false (unchanged) when it cannot.
  bool SetText(const wchar* text);
  void AddWordAt(uint32 start) { m_wordStarts.push_back(start); }
  // Appends a word after the last one; false (unchanged) when it cannot.
  bool Append(const wchar* word);
  const wchar* Word(uint32 i) const { return m_buffer.data() + m_wordStarts[i]; }
  uint32 Count() const { return m_wordStarts.size(); }
  void Clear() {
    m_nLength = 0;
    m_wordStarts.clear();
  }
  // With two or more words of which one holds a right-to-left character:
  // the word order is reversed (true).
  bool ReverseIfRightToLeft();

 private:
  bool Grow(uint32 length);
  tq7std::vector<wchar> m_buffer;
  uint32 m_nLength = 0;
  tq7std::vector<uint32> m_wordStarts;
};

class CLabelMgr : public IOpenGLStatus, public ILabelSink, public tq7Alloc {
 public:
  static constexpr const char* kLogPath = "Engine/Managers/LabelMgr";
  struct TextureCacheDataA {
    rectf rc;
  };
  struct TextureCacheData {
    int32 id = -1;
  };
  typedef tq7std_ex::data_cache<TextureCacheDataA, 1, int64> TIconUvCache;
  typedef tq7std_ex::data_cache<TextureCacheData, 1, int32> TIconTextureCache;
  enum : uint32 { kStateTexture = 32, kStateBlend = 256 };
  // The icon id overlay markers are drawn under after the pass.
  enum : uint32 { kOverlayMarkerIcon = 6024 };
  enum : int32 { kReservedLabels = 500 };

  // ppRenderer: the engine's renderer pointer (may be null, or point to null).
  explicit CLabelMgr(IEngineRenderer** ppRenderer);
  ~CLabelMgr() override;
  CLabelMgr(const CLabelMgr&) = delete;
  CLabelMgr& operator=(const CLabelMgr&) = delete;

  // Creates both icon atlases (replacing old ones); false when one cannot be made.
  bool Init();
  void ClearIconCaches();
  void OnContextReset() override;
  CRoadLabeller* GetLineLabeller();

  // Icons: packs the icon into the batch's atlas (0 or 1) and brackets the
  // render state; the atlas texture id, or -1 when it cannot be packed.
  // filter (may be null) recolours the 32-bit image before packing; variant
  // tells filtered forms of one icon apart.
  typedef void (*TIconFilter)(tq7POffscreen& image);
  int32 DrawIcon(uint32 iconId, rectf& outRect, int32 width, int32 height, int32 batch, int32 variant,
                 TIconFilter filter = nullptr);
  int32 PackIcon(uint32 iconId, rectf& outRect, int32 width, int32 height, int32 batch, int32 variant,
                 TIconFilter filter = nullptr);
  // A texture of the whole icon (greyed: grey mixed with black at 0.3); -1
  // when the icon has no image.
  int32 GetIconTextureId(uint32 iconId, vec2i size, bool bGreyed);
  void EndIconDrawing();
  void FlushIconBatch(int32 batch);
  void BeginIconBatch();
  // A text batch interrupts the icon batch: it is ended (flushed) and begun
  // again afterwards.
  void EndIconBatch();

  // World units of a pixel count for the world labels: the scale of the
  // line labeller of the view (made on first use), the count itself without
  // one; world points are counted from the origin.
  float PixelToWorld(int32 p);
  const float* GetWorldOrigin() const { return m_worldOrigin; }

  // A name the pass placed in a screen rectangle (settlement, point and area
  // names): its text, its box as marked in the collision mask, and its text
  // and halo colours (ARGB, the alpha it was drawn with; halo 0: none).
  struct TPlacedNameBox {
    tq7PWString text;
    recti box;
    uint32 colour = 0, halo = 0;
  };
  // The names the last pass placed in screen rectangles.
  uint32 GetPlacedNameCount() const { return m_nPlacedNames; }
  const TPlacedNameBox& GetPlacedName(uint32 i) const { return m_placedNameBoxes[i]; }
  void NotePlacedName(const wchar* text, const recti& box, uint32 colour, uint32 halo);

  // The label pass: walks the sorted list once and places each label at
  // its first free place in the collision mask, road names after the
  // labels of priority below 16.
  void DrawLabels(bool roadNumbers, bool areaNames);
  // The overlay markers found by the pass (application 16 only).
  void DrawOverlayMarkers();
  // The view rectangle; the label rectangle is the view grown by the margin
  // (upwards only when the view starts at the top of the screen).
  void SetScreenRect(const recti& view);
  // Where a point-of-interest plate hangs from its point (percent across and
  // down), the plate and icon sizes.
  void SetPoiMetrics(float anchorX, float anchorY, int32 plateW, int32 plateH, int32 iconW, int32 iconH);
  bool IsLargeSymbolMode();
  // Marks r grown by units x the density factor.
  void ReserveRect(const recti& r, int32 units);

  typedef TPoiDrawStructure PoiDrawStructure;
  // Draws (or with bDraw false only measures) a point's icon; true when it
  // was drawn fully, false when hidden or fading out.
  bool DrawPoi(PoiDrawStructure& s, rectf* outRect, bool bDraw, bool bNoRegister);
  // Names a point beside its icon rectangle: the position used (1 to 8), 0
  // when it found none.
  int32 DrawPoiText(const wchar* text, PoiDrawStructure& s, int32 previousPosition, int32 textStyle,
                    const rectf& iconRect, rectf* outRect, uint32 allowedMask, bool bSkipScreenTest);
  // Splits at spaces (two words whose shorter has at most 3 characters stay
  // one); the word count.
  static int32 SplitWords(const wchar* text, tq7std::vector<tq7PWString>* words);
  // Greedy line wrap of the words against the text width.
  void WrapLines(int32 textWidth, const tq7std::vector<tq7PWString>& words, tq7std::vector<tq7PWString>& lines);
  // The same into lists that keep their entries (and buffers) between calls:
  // the counts of words and lines written.
  static uint32 SplitInto(const wchar* text, tq7std::vector<tq7PWString>& words);
  uint32 WrapInto(int32 textWidth, const tq7std::vector<tq7PWString>& words, uint32 nWords,
                  tq7std::vector<tq7PWString>& lines);

  // Road numbers on their country's shield.
  bool PlaceRoadShield(TLabelItemBase& item);
  // position: map units x 32. True when drawn fully or when there is
  // nothing to draw; suppressed: left out as a repeat of a nearby number.
  bool DrawRoadShield(const wchar* text, const vec2i& position, int32 roadClass, bool* pSuppressed, int32 country,
                      bool bWasShown, int64* pFadeOut, int64* pFadeIn);
  // The number as the country's shields show it (in place); two lines split
  // after splitIndex characters.
  static bool NormalizeRoadNumber(tq7PWString& text, int32 country, int32 roadClass, bool* pTwoLines,
                                  int32* pSplitIndex, bool bFromFirstDigit);
  typedef road_shields::TShieldStyle TShieldStyle;
  // Chooses the shield and pads rect in place; unit and lineHeight -1: the
  // pass's units and the renderer's line height.
  TShieldStyle SelectShieldStyle(int32 country, int32 roadClass, rectf& rect, bool bTwoLines, int32 unit = -1,
                                 int32 lineHeight = -1) const;

  // Area names inside their outline. polygon: screen points, closed. 1 when
  // drawn, 0 when no free place was found.
  int32 DrawAreaName(const wchar* name, const tq7std::vector<vec2i>& polygon);
  // At most 3 lines; width in: the name's, out: the widest line's; height
  // in: the grid cell, out: times the line count. The line count.
  int32 SplitAreaName(const wchar* name, tq7PWString* lines, int32* pWidth, int32* pHeight, const recti& box);
  // Bands of lineCount + 1 grid rows inside the polygon, at least minWidth
  // wide (grid units: first column, first row, last column, last row).
  static void FindFreeBands(const uint8* grid, int32 columns, int32 rows, int32 cellSize,
                            tq7std::vector<recti>& candidates, int32 minWidth, int32 lineCount);
  // The place relative to the box's top-left corner (empty: none); scales
  // the candidates to pixels in place.
  static recti ChooseAreaLabelRect(tq7std::vector<recti>& candidates, int32 cellSize, const recti& box, int32 width,
                                   int32 height);
  // The anchor of an area (map units) where its visible part is widest;
  // false, with out (0x7FFFFFFF, 0x7FFFFFFF), when there is none.
  bool FindAreaAnchor(vec2i& out, const tq7std::vector<vec2i>& outline, const int32& count);
  // The name written inside the visible part of the outline (map units).
  bool PlaceNameInArea(const int32& layer, const wchar* text, const tq7std::vector<vec2i>& outline, int32 count,
                       bool bShown);
  // The layer and sub-type of the label the pass is drawing: set by the pass
  // before the first label of each layer (its font and colours follow).
  void SetCurrentLayer(int32 layer, int32 subType) {
    m_curLayer = layer;
    m_curSubType = subType;
  }
  // The display's dots per inch (at least 96; the scene's when it has one).
  void SetDpi(int32 dpi) {
    m_dpi = dpi > 96 ? dpi : 96;
    m_occupancy.SetSampling(uint32(m_dpi));
  }

  // City markers: the marker of a city class (0 to 4, 6) at a screen point;
  // with bDraw it is drawn and, unless bNoRegister, marked in the mask.
  void DrawCityMarker(recti& outRect, float x, float y, int32 kind, bool bDraw, uint8* pShown, bool bNoRegister,
                      uint8 alpha);
  // Where a city name lies at position 1 to 7 around the anchor.
  void GetCityTextRect(rectf& outRect, const wchar* name, int32 position, const vec2& anchor, int32 kindClass,
                       bool bBigGap, bool bWithMarker);
  // Settlements: the position used (1 to 7), 0 when not placed or fading out.
  int32 DrawSettlementLabel(const tq7PWStringBase& text, const vec2i& pos, bool bCapital, bool bWorldStyle,
                            bool bWantDot, uint8 cityKind, bool bShown, int32 lastPosition, int64* pFadeOut,
                            int64* pFadeIn);
  bool DrawJunctionLabel(TLabelItemBase* item, bool bShown);
  bool DrawExitLabel(TLabelItemBase* item, bool bShown);

  // A text centred on a point (map units when bMapUnits, else world units),
  // faded in and out with the times given; true when it was placed.
  bool DrawPointText(const int32& layer, const wchar* text, int32 x, int32 y, bool bShown, bool bMapUnits, bool bForce,
                     uint8 alpha, int64* pFadeOut, int64* pFadeIn, float angle);
  // Merges three or more words into two lines of about equal width.
  void SplitIntoTwoLines(int32 totalWidth, TLabelWords& words, int32 count, bool bLastWordAlone);
  // The label layer of a map object (kind 0 road, 3 area, 4 settlement, 5
  // road-side text, 6 symbol); the second word is always 0.
  struct TLayerCode {
    int32 layer;
    int32 zero;
  };
  static TLayerCode GetLabelLayer(int32 kind, int32 cls, bool roadNumber);
  // Cuts the text to maxWidth (negative: the screen width) with "..." at
  // its end, or at its front for a right-to-left text when bRtlAware; the
  // final width.
  int32 FitTextWithEllipsis(tq7PWString& text, int32 maxWidth, bool bRtlAware);
  // The characters kept when the text is cut after a word (whitespace or
  // punctuation) within maxWidth; width receives the kept part's width.
  int32 FitTextAtWordBreak(const wchar* text, int32 maxWidth, int32& width, bool bReverse);
  // A settlement label just appended takes over from its kept namesake.
  void HandOverSettlementLabel();
  // The same for the label at index `fresh` of the list.
  void HandOverSettlementLabel(uint32 fresh);
  void RemoveExtensionLabels();
  void RemoveOverlayLabels();
  void RemoveHouseNumberLabels();
  TLabelItemBase* FindPoiLabel(const void* object) const;
  uint32 FindPoiValue(const TLabelItemBase* item) const;
  // The map point lies near the screen (250 density units beside it, 40 above and below).
  bool IsNearScreen(int32 x, int32 y);
  int32 ShowCityLabels();
  int32 ShowMinorCityLabels();

  // The manager as route drawing data reach it when their waypoints
  // change (null without a scene).
  IRouteWaypointLabels* GetWaypointRelay() { return m_pWaypointRelay; }
  // The scene's info tool (null: none): its pulse sizes the icon of its
  // picked object.
  void SetInfoTool(CInfoToolMgr* tool) { m_pInfoTool = tool; }
  // The drawing of the label kinds: the manager's own routines.
  ILabelKindDrawer& KindDrawer() { return m_kinds; }
  // The scene's host (a plain map view without a scene).
  ILabelPassHost& PassHost() { return m_pScenePassHost ? *m_pScenePassHost : m_plainHost; }
  int64 GetFrameTimeMs() const { return m_frameTimeMs; }
  bool IsNoFading() const { return m_bNoFading != 0; }
  bool IsLightHalos() const { return m_bLightHalos != 0; }
  int32 GetUnitX() const { return m_unitX; }
  int32 GetUnitY() const { return m_unitY; }
  const recti& GetScreenRect() const { return m_screenRect; }
  const tq7std::vector<vec2i>& GetSelectedPoiPositions() const { return m_selectedPoiPositions; }
  const TLabelItemBase* GetOverlayMarker(int32 which) const { return which ? m_pOverlayMarkerB : m_pOverlayMarkerA; }
  int32 GetCurrentLayer() const { return m_curLayer; }

  // Country labels: built from the country table on the first collection
  // while the style level is below 71, the visible ones appended each frame;
  // destroyed from level 71 on (unless several map services exist).
  void CollectCountryLabels();
  void DestroyCountryLabels();
  const tq7std::vector<TCountryLabel*>& GetCountryLabels() const { return m_countryLabels; }

  // Waypoint labels of the shown routes (a waypoint two routes share is
  // labelled once); seen holds the positions labelled so far ((y, x) keys).
  void CollectWaypointLabels();
  void AddRouteWaypointLabels(int32 count, CRouteDrawingData* pRoute, tq7std::vector<uint64>& seen);
  // Removes the waypoint labels of one route (all with null) from pList
  // (the label list with null), keeping the order of the others.
  void RemoveWaypointLabels(CRouteDrawingData* pRoute, tq7std::vector<TLabelItemBase*>* pList);
  // Reloads the (short) names of the waypoint labels of one route.
  void RefreshWaypointNames(tq7std::vector<TLabelItemBase*>* pList, CRouteDrawingData* pRoute);

  // The renderer's font for the label's layer (size, face, alignment, colours).
  void SetLabelFont(const TLabelItemBase& item);

  // The label list.
  void CollectLabels();
  void UpdateKeptLabels();
  void SortLabels();
  void ClearLabels(bool bAlsoRelease = false);
  // Drops the labels of maps no longer loaded (the tiles they came from are
  // gone); the number dropped.
  uint32 PurgeLabels();
  // Drops every kept label of one kind (layer), released and deleted, so
  // that the next collection brings them anew; the number dropped.
  uint32 PurgeKind(int32 kind);
  // The current map view shows the map-resource landmarks' store (its
  // display mode is 1 or 2); false without a current map view.
  bool IsLandmarkStoreShown() const;
  void RemoveWorldLabels();
  void SetLabelCollectedMark(TLabelItemBase* label, bool bOn, bool bAlsoRelease);
  void SaveLabelState(TLabelViewState& state, bool bGeometryOnly);
  void RestoreLabelState(TLabelViewState& state);
  void RemarkLabels();
  void ClearNameIndex() { m_placedTexts.Clear(); }
  // Appends a collected label (tile jobs: from the pool's workers, under the
  // scene lock). The manager owns it from then on; when the list cannot grow
  // the label is deleted.
  void AddLabel(TLabelItemBase* label) override;
  // A settlement label a tile job appended takes over from its kept
  // namesake (under the same lock as the append).
  void OrderCityLabels(TLabelItemBase* added) override;
  bool ShowsAllNodeClasses() override { return ShowCityLabels() != 0; }
  bool ShowsMinorSettlements() override { return ShowMinorCityLabels() != 0; }
  // The rectangles of the view that take no labels (replaced by each call;
  // 0 frees them). False, with none in force, when they cannot be kept.
  bool SetNoLabelsRectangles(const tq7Api::TRect* rects, int32 count);
  const recti* GetNoLabelsRectangles(int32& count) const {
    count = m_nNoLabelsRect;
    return m_pNoLabelsRect;
  }
  // Country labels: 1 when the anchor shows (in the view, and above the
  // altitude thresholds or not beyond the horizon), else 0.
  static int32 IsLabelAnchorVisible(const vec2i& pos, CMapController* controller, bool worldView);

  const tq7std::vector<TLabelItemBase*>& GetLabels() const { return m_labels; }
  int32 GetDpi() const { return m_dpi; }
  float GetAltitude() const { return m_altitude; }
  int32 GetScreenMargin() const { return m_screenMargin; }
  bool AreCitiesKept() const { return m_bCitiesKept != 0; }
  TLabelMask& GetMask() { return m_occupancy; }
  TLabelNameIndex& GetNameIndex() { return m_placedTexts; }
  tq7std::vector<tq7std::vector<uint32>*>& GetRecordList() { return m_recordList; }
  tq7std::vector<std::pair<const void*, uint32>>& GetPoiValues() { return m_poiValues; }
  CTextureAtlas* GetIconAtlas(int32 batch) const { return batch == 1 ? m_pIconAtlasRGBA : m_pIconAtlas; }
  TIconUvCache& GetIconUvCache() { return m_iconUvCache; }
  TIconUvCache& GetIconUvCacheRGBA() { return m_iconUvCacheRGBA; }
  TIconUvCache& GetImageIconUvCache() { return m_imageIconUvCache; }
  TIconTextureCache& GetIconTextureCache() { return m_iconTextureCache; }
  const recti& GetViewRect() const { return m_viewRect; }
  int32 GetPlateAnchorX() const { return m_plateAnchorX; }
  int32 GetPlateAnchorY() const { return m_plateAnchorY; }
  const vec2i& GetPlateSize() const { return m_plateSize; }
  const vec2i& GetIconSize() const { return m_iconSize; }
  int16 GetDrawOrder() const { return m_drawOrder; }

  // The view record the renderer is setting up (null outside that).
  TEngineViewState* m_pView = nullptr;
  float m_worldOrigin[2] = {0, 0};

 private:
  tq7std::vector<TCountryLabel*> m_countryLabels;
  // Temporary arrays of the area routines, kept between calls (no
  // allocation once grown).
  tq7std::vector<vec2i> m_areaClosed, m_areaClipped, m_areaScreen, m_areaCrossings;
  tq7std::vector<uint8> m_areaGrid;
  tq7std::vector<recti> m_areaBands;
  tq7PWString m_areaLines[3];
  tq7PWString m_areaText;
  // The layer manager's colours of the area name being drawn.
  void AreaNameColors(uint32& text, uint32& outline, bool& withOutline);
  IEngineRenderer* Renderer() const { return m_ppRenderer ? *m_ppRenderer : nullptr; }
  // The scene's label source (none without a scene).
  ILabelSource* Source();
  void RunTileJobs();
  // Removes entry i by moving the last entry into its place.
  void RemoveAt(uint32 i);
  // Applies the kept-label rules; true when the label stays.
  bool KeepLabel(TLabelItemBase* label, const TLabelView& view);
  bool FinalKeep(TLabelItemBase* label, const TLabelView& view);
  void DropLabel(TLabelItemBase* label);
  // A map-bound label whose map is not loaded.
  bool IsOrphan(const TLabelItemBase* label);
  // Deletes the orphans; sets (bMark) or clears the marks of the others.
  void FilterLabels(bool bMark);
  void FreeRecords();
  // Marks a rectangle and keeps the mask due for clearing.
  void MarkMask(int32 x1, int32 y1, int32 x2, int32 y2) {
    m_occupancy.MarkRect(x1, y1, x2, y2);
    m_occupancy.SetDirty();
  }
  // Steps of the pass.
  void MarkRouteCorridor();
  void DrawRoadNames();
  bool DrawItem(TLabelItemBase& item, bool roadNumbers, bool areaNames, bool& firstWaypoint, uint32 index);
  bool DrawAreaName(TLabelItemBase& item);
  bool DrawSettlement(TLabelNode& node);
  bool DrawLogo(TLabelNode& node);
  bool DrawOverlayItem(TLabelItemBase& item);
  void DrawWorldWaterName(uint32& index);
  void ReserveWaypointIcons(uint32 start);
  bool DrawWaypointLabel(TLabelItemBase& item, uint32 index, bool& firstWaypoint);
  // The point of a waypoint label as the pass fills it; false when none.
  bool WaypointPoint(TLabelItemBase& item, TPoiDrawStructure& s, TWaypointName& name);
  // Fade-out of a label whose record lost its source while shown.
  void StartKeptFadeOut(TLabelItemBase& item);
  void RaiseRefresh(int64 ms);

  // The scene's picture of an icon at width x height (none without a scene).
  bool GetIconImage(uint32 iconId, int32 width, int32 height, tq7POffscreen& out);
  int32 MeasureWidth(const wchar* text, int32 n);
  int32 MeasureFit(const wchar* text, int32 n, int32 maxWidth);
  // Deletes the labels of layers lo to hi, keeping the order of the rest.
  void RemoveLayers(int32 lo, int32 hi);
  ILabelPassHost* m_pScenePassHost = nullptr;  // the scene's
  IRouteWaypointLabels* m_pWaypointRelay = nullptr;
  CInfoToolMgr* m_pInfoTool = nullptr;
  ILabelPassHost m_plainHost;
  ILabelKindDrawer m_kinds;
  uint8 m_bLightHalos = 0;
  uint8 m_bNoFading = 0;
  uint8 m_bLargeSymbols = 0;
  int32 m_viewLevel = 0;
  int32 m_unitX = 1, m_unitY = 1;
  const TLabelItemBase* m_pOverlayMarkerA = nullptr;
  const TLabelItemBase* m_pOverlayMarkerB = nullptr;
  vec2 m_overlayMarkerPosA, m_overlayMarkerPosB;
  tq7std::vector<tq7PWString> m_shownAreaNames, m_shownWaterNames;
  tq7std::vector<TPlacedNameBox> m_placedNameBoxes;  // kept between passes: no allocation once grown
  uint32 m_nPlacedNames = 0;
  tq7std::vector<vec2i> m_selectedPoiPositions;
  int32 m_lastNameMapId = -1;
  tq7std::vector<tq7PWString> m_words, m_lines;  // kept between calls: no allocation once grown
  TLabelWords m_pointWords;
  // (worldCountry: a country name in the world view, with the wider margin)
  bool DrawTwoLineText(const int32& layer, TLabelWords& words, const vec2& at, bool bShown, bool bForce, uint8 alpha,
                       int64* pFadeOut, int64* pFadeIn, uint32 textColour, uint32 haloColour, float haloWidth,
                       bool worldCountry);
  // One frame of a started fade-out: false (start reset) when fading is off
  // or the fade is over, else the opacity and fading set.
  bool FadeOutStep(int64& fadeOut, uint8& opacity, bool& fading);
  // The fade of a point text: false when it is gone; opacity receives the alpha.
  bool PointTextFade(bool occupied, bool bShown, bool bForce, uint8 alpha, int64* pFadeOut, int64* pFadeIn,
                     uint8& opacity, bool& fading, bool& drawAnyway);

  IEngineRenderer** m_ppRenderer;
  CRoadLabeller* m_pLineLabeller = nullptr;
  TLabelNameIndex m_placedTexts;
  int32 m_curLayer = 0;
  int32 m_curSubType = 0;
  TLabelMask m_occupancy;
  tq7std::vector<TLabelItemBase*> m_labels;
  int16 m_drawOrder = 0x7fff;
  recti m_screenRect;
  recti m_viewRect;
  int32 m_screenMargin = 20;
  CSceneMgr* m_pSceneMgr = nullptr;
  recti* m_pNoLabelsRect = nullptr;
  int32 m_nNoLabelsRect = 0;
  int32 m_nNoLabelsCap = 0;  // rectangles the array holds
  int32 m_dpi = 96;
  tq7std::vector<tq7std::vector<uint32>*> m_recordList;
  tq7std::vector<std::pair<const void*, uint32>> m_poiValues;
  float m_altitude;
  uint8 m_bCitiesKept = 0;
  TIconUvCache m_iconUvCache;
  CTextureAtlas* m_pIconAtlas = nullptr;
  TIconUvCache m_iconUvCacheRGBA;
  CTextureAtlas* m_pIconAtlasRGBA = nullptr;
  TIconUvCache m_imageIconUvCache;
  TIconTextureCache m_iconTextureCache;
  uint8 m_bTexturingEnabledHere = 0, m_bBlendingEnabledHere = 0;
  tq7std::vector<tq7std::procedure<void>> m_tileJobs;
  int64 m_frameTimeMs = 0;
  int32 m_plateAnchorX = 0, m_plateAnchorY = 0;
  vec2i m_plateSize, m_iconSize;
  // The picture of the point being drawn and its icon id (DrawPoi).
  const tq7POffscreen* m_pPoiImage = nullptr;
  uint32 m_poiImageId = 0xFFFFFFFFu;
  // Hands a picture of its own to the icon look-up of one icon id while it
  // lives (null: the icon service's picture).
  struct TPoiImageScope {
    CLabelMgr& m;
    const tq7POffscreen* image;
    uint32 id;
    TPoiImageScope(CLabelMgr& mgr, const tq7POffscreen* picture, uint32 iconId)
        : m(mgr), image(mgr.m_pPoiImage), id(mgr.m_poiImageId) {
      mgr.m_pPoiImage = picture;
      mgr.m_poiImageId = iconId;
    }
    ~TPoiImageScope() {
      m.m_pPoiImage = image;
      m.m_poiImageId = id;
    }
    TPoiImageScope(const TPoiImageScope&) = delete;
    TPoiImageScope& operator=(const TPoiImageScope&) = delete;
  };
  tq7PCriticalSection m_listLock;  // the list's lock without a scene manager
};
