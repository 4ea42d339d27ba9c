// What a calculated route becomes on the map: the route links of each map
// view, built for the visible path links and kept while they stay visible,
// the waypoint clips, the route rectangle and the progressive route
// animation. Runs on the rendering thread and takes no lock.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "Engine/MapRes/LineOutline.h"
#include "Engine/MapRes/RouteLink.h"
#include "Engine/MapRes/RouteTurnArrow.h"
#include "Platform/Internet/ProgressListener.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "SearchSys/inc/Routing/PathArrays.h"

// The waypoint clip of a path link: clip points A (start) and B (end) in
// map-local form and the indexes of the stored points after which they lie
// (0x7fffffff none; a start index of 0x80000001: the link is not drawn).
struct TLinkWaypointClip {
  static constexpr int32 kNone = 0x7fffffff;
  static constexpr int32 kNotDrawn = int32(0x80000001);
  vec2i start{kNone, kNone}, end{kNone, kNone};
  int32 startIndex = kNone, endIndex = kNone;
  int32 values[2] = {0, 0};
  int32 clippedLength = -1;
};

// The routing engine's side of a route.
class IRouteSource {
 public:
  virtual ~IRouteSource() {}
  virtual CPathLinkArray* GetPathLinkArray() = 0;
  virtual int32 GetPathSegmentCount() = 0;
  // Length of route segment `segment` (0 when out of range).
  virtual int32 GetSegmentLength(int32 segment) = 0;
  // The waypoint clip of path link i; false and both indexes 0x7fffffff
  // when the link touches no waypoint.
  virtual bool GetWaypointClip(int32 i, vec2i& start, vec2i& end, int32& startIndex, int32& endIndex,
                               int32 values[2]) = 0;
  // The first waypoint's position in map units and map-local form.
  virtual bool GetFirstWaypoint(vec2i& position, vec2i& local) = 0;
  // The route's waypoints: count, and waypoint i (false outside the list).
  struct TWaypoint {
    vec2i position;
    bool matched = false;  // the engine could give the matched position
    vec2i matchedPosition;
    int32 icon = 0, number = 0;
    bool flag = false;
    uint32 tileId = 0xFFFFFFFFu;  // the tile of its map position (all bits: none)
    std::basic_string<wchar> displayName;
    std::basic_string<wchar> texts[18];
  };
  // Route segment i: the path link of its manoeuvre, its instruction kind
  // (21 and 22 are waypoint instructions) and turn position (map units).
  virtual bool GetSegment(int32 i, int32& manoeuvreLink, int32& kind, vec2d& turnPosition) {
    (void)i, (void)manoeuvreLink, (void)kind, (void)turnPosition;
    return false;
  }
  // The two distances of a waypoint's match record (waypoint -1: the
  // vehicle's current waypoint).
  virtual bool GetWaypointMatch(int32 waypoint, int32 distances[2]) {
    (void)waypoint, (void)distances;
    return false;
  }
  // The navigation system's smoothed route spline (augmented-reality
  // views): whether path link k has spline points; its points (1/32 map
  // units, the spline's own buffer, used at once) for a request value and
  // from-end flag, false when there is no spline for the link; whether the
  // spline changed since the last call (the mark is cleared) and whether it
  // is ready.
  virtual bool HasSplinePoints(int32 k) {
    (void)k;
    return false;
  }
  virtual bool GetSplinePoints(int32 k, const vec2i*& points, uint32& count, int32 value, bool fromEnd) {
    (void)k, (void)value, (void)fromEnd;
    points = nullptr;
    count = 0;
    return false;
  }
  virtual bool IsSplineChanged() { return false; }
  virtual bool IsSplineReady() { return false; }
  // The navigation service's kind of this route (kind 2: drawn translucent,
  // as the augmented-reality band outside display variant 48).
  enum { kTranslucentRouteKind = 2 };
  virtual int32 GetRouteKind() { return 0; }
  // How far (metres) the route pieces reach ahead of the vehicle's link:
  // the largest look-ahead of the scene's route followers, 0 without any.
  virtual int32 GetRouteLookAhead() { return 0; }
  virtual int32 GetWaypointCount() { return 0; }
  virtual bool GetWaypoint(int32 i, TWaypoint& out) {
    (void)i;
    (void)out;
    return false;
  }
};

// The label manager's waypoint labels of a route.
class IRouteWaypointLabels {
 public:
  virtual ~IRouteWaypointLabels() {}
  virtual void RemoveWaypointLabels(const void* route) = 0;
  virtual void RefreshWaypointLabels(const void* route) = 0;
};

// The map the route runs on: road link points, tile rectangles, origin.
class IRouteMap : public IRouteLinkLoader {
 public:
  // Map rectangle of tile (column, row) at a level.
  virtual recti GetTileRect(int32 level, uint32 column, uint32 row) = 0;
  // The map origin in degrees (longitude, latitude); false without base
  // values.
  virtual bool GetOrigin(double& longitude, double& latitude) = 0;
  // Tiles of an online map: whether its data connection is up (and the
  // scene is online), whether a tile's header has not been read yet, and a
  // request to load the given tiles.
  virtual bool IsOnlineDataConnected() { return false; }
  virtual bool IsTileHeaderPending(uint32 tile) {
    (void)tile;
    return false;
  }
  virtual void LoadTiles(const std::vector<uint32>& tiles) { (void)tiles; }
  // The map's x and y scale factors (ground units a map unit) once it has
  // taken the longitude scale; by default map units with x scaled.
  virtual void GetScaleFactors(double longitudeScale, double& x, double& y) {
    x = longitudeScale;
    y = 1.0;
  }
};

// The map view's camera and controller.
class IRouteView {
 public:
  virtual ~IRouteView() {}
  virtual bool IsRectVisible(const recti& r) = 0;
  virtual bool IsPointVisible(const vec2i& p) = 0;
  virtual float GetAltitude() = 0;
  // Whether a map point projects near the screen (within the label area
  // widened on every side) while the flat camera looks at a view that is
  // not dragged freely; false when the view has no labels.
  virtual bool IsNearScreen(const vec2i& p) {
    (void)p;
    return false;
  }
  // Whether the map service shows the augmented-reality view.
  virtual bool IsAugmentedReality() { return false; }
  // The map controller's level (0 to 113; 100 and more: routes are drawn
  // in 1/32 units) and the camera's pixel scale (map units a pixel).
  virtual int32 GetLevel() { return 0; }
  virtual float GetPixelScale() { return 1.f; }
  // Whether the route animation running is owned by `owner`, and its
  // progress (0..1).
  virtual bool IsRouteAnimationOf(const void* owner) = 0;
  virtual float GetRouteAnimationProgress() = 0;
  virtual void EndFreeView() {}
  // Starts the route animation owned by `owner` (refused silently while
  // one runs).
  virtual void StartRouteAnimation(const void* owner, int32 duration) {
    (void)owner;
    (void)duration;
  }
  virtual void StopRouteAnimation() {}
  // Asks a map service to redraw (reason bits).
  virtual void RequestRedraw(const void* mapService, uint32 reasons) {
    (void)mapService;
    (void)reasons;
  }
  // Map distance with x multiplied by the longitude scale.
  virtual float GetMapDistance(const vec2i& a, const vec2i& b) = 0;
  // The engine's augmented-reality fade level: it moves by 10 a frame
  // towards 0 in augmented-reality mode and towards 255 (faded out)
  // otherwise.
  virtual int32 GetArFadeLevel() { return 255; }
  // The platform's display variant (16, 32 or 48; 0 unknown): the vehicle
  // splits the route in two colours under 16 and 48 only, and 48 draws a
  // translucent route with its passes instead of the band.
  virtual int32 GetDisplayVariant() { return 0; }
};

// Told after a route drawing update.
class IRouteUpdateListener {
 public:
  virtual ~IRouteUpdateListener() {}
  virtual void RouteUpdated() = 0;
};

// Where route polylines are drawn (the renderer's side): each polyline
// becomes a thick line of the given width in the current colour.
class IRouteCanvas {
 public:
  // The renderer's pipeline states switched around route drawing: blending,
  // the overlay state (which a route of kind 2 is drawn without) and
  // texturing.
  enum : uint32 { kBlendState = 0x100, kOverlayState = 2, kTextureState = 0x20 };
  virtual ~IRouteCanvas() {}
  // A new pass over the route (outline, fill, centre line, band, street
  // arrows) begins: it may cover what the pass before it drew.
  virtual void StartPass() {}
  virtual void EnableState(uint32 state) { (void)state; }
  virtual void DisableState(uint32 state) { (void)state; }
  virtual bool IsStateEnabled(uint32 state) { return (void)state, false; }
  virtual void Begin() {}
  virtual void Flush() {}
  virtual void SetColour(uint32 colour) = 0;
  // n points in map units, or in 1/32 map units when scaled.
  virtual void DrawPolyline(const vec2i* points, int32 n, float width, bool scaled) = 0;
  // A filled (or outlined) closed polygon, e.g. an arrow head.
  virtual void DrawPolygon(const vec2i* points, int32 n, bool scaled, bool filled) {
    (void)points, (void)n, (void)scaled, (void)filled;
  }
  // While on, polylines are turn-arrow shafts: a flat tail at the first
  // point and a pointed head at the last.
  virtual void SetTurnArrowMode(bool on) { (void)on; }
  // The texture of the following areas (an icon number; -1 none).
  virtual void SetTexture(int32 icon) { (void)icon; }
  // An area as a triangle strip of n vertices in camera units, with
  // texture coordinates (two floats a vertex) or none.
  virtual void DrawArea(const vec2i* vertices, const float* texture, int32 n) {
    (void)vertices, (void)texture, (void)n;
  }
};

class CRouteSnapshot;
class IStreetArrowCanvas;

// The three colours of a route (0: the route layer's colour).
struct TRouteColours {
  uint32 fill = 0, outline = 0, passed = 0;
};

class CRouteDrawingData {
 public:
  CRouteDrawingData(IRouteSource* source, IRouteMap* map);
  ~CRouteDrawingData();

  // The state of one map view.
  struct TMapServiceState {
    std::map<int32, CRouteLink*> routeLinks;
    bool visible = false;
    int32 arrowIndex[2] = {-1, -1};
    CRouteTurnArrow arrows[2];
    int32 segmentsAtB = 0x7fffffff;
    bool splineLinks = false;
  };
  // The ancestor tile (three levels up) of a path link's tile.
  struct TLinkTile {
    uint32 id;
    recti rect;
  };

  bool Create();
  void Clear();
  // Drawing modes of a route update.
  enum TPathDraw { ePD_LinkPassed = 1, ePD_Replaced = 2, ePD_InPlace = 3 };
  void UpdateRouteDrawing(int32 mode, IRouteUpdateListener* listener);
  void SetView(IRouteView* view) { m_pView = view; }
  void StartRouteAnimation(int32 duration, tq7Api::IProgressListener* listener);
  bool StopRouteAnimation();
  int32 GetAnimationStatus() const { return m_nAnimationStatus; }
  // The sorted identifiers of the path links whose flag word is 0x4000 or
  // more: low word (offset << 1) | reversed bit, high word the tile, or all
  // bits when bit 30 of the offset is set.
  void RebuildLinkIdIndex();
  const std::vector<uint64>& GetLinkIdIndex() const { return m_LinkIds; }
  // The route polyline from path link `from` down to `to` (driving order),
  // cut at the waypoint clips; false without path links.
  // linkOf (optional) receives the path link of each point.
  bool GetRoutePoints(std::vector<vec2i>& out, int32 from, int32 to, std::vector<int32>* linkOf = nullptr);
  // The whole route polyline (GetRoutePoints from the start link down to
  // the destination) as the queries below see it: point i in map units and
  // the path link it lies on; 1 for an index inside the polyline, else 0.
  int32 GetRoutePoint(uint32 index, vec2i& point, int32& link);
  // The polyline index of the first point on path link positionLink or a
  // link after it (the points before it are driven); 0 for link -1.
  int32 GetProgressIndex(int32 positionLink);
  // The tile levels the drawing works on: of the path links' tiles (the
  // tiles their points are read from) or, with culling, of the tiles it
  // culls with (three levels up); -1 before Create or without tiles.
  int32 GetLevelRecord(bool culling) const;
  // The number of path links drawn, or of the polyline's points; 0 before
  // Create.
  uint32 GetSizeValue(bool points);

  // Waypoint markers.
  struct TWaypointDraw {
    vec2i position, matchedPosition;
    std::basic_string<wchar> name, shortName;
    bool visible = false, mark = false, retained = false;
    int32 icon = 0, number = 0;
    std::basic_string<wchar> texts[18];
  };
  enum TWpDraw { eWD_Remove = 2, eWD_Ignore = 4, eWD_IfChanged = 6, eWD_Texts = 7 };
  bool UpdateWaypoints(int32 mode, IRouteWaypointLabels* labels = nullptr);
  uint32 GetWaypointCount() const { return uint32(m_Waypoints.size()); }
  bool GetWaypointName(uint32 i, const wchar*& text, bool shortName) const;
  bool GetWaypointIcon(uint32 i, int32& icon) const;
  bool GetWaypointNumber(uint32 i, int32& number) const;
  bool GetWaypointPos(uint32 i, vec2i& position) const;
  bool IsWaypointVisible(uint32 i) const;
  bool IsRetainedFromPrevFrame(uint32 i) const;
  bool MarkRetainedFromPrevFrame(uint32 i);
  bool UnmarkRetainedFromPrevFrame(uint32 i);
  bool IsCreated() const { return m_bCreated; }
  void SetCurrentState(const void* mapService);
  void RemoveMapService(const void* mapService);
  TMapServiceState* GetCurrentState() const { return m_pCurrent; }
  // The map services the route keeps a drawing state for.
  uint32 GetMapServiceStateCount() const { return uint32(m_States.size()); }
  // Every map service the route keeps a state for is asked to redraw.
  void RequestRedraw(uint32 reasons) {
    for (auto& e : m_States)
      if (e.first && m_pView) m_pView->RequestRedraw(e.first, reasons);
  }
  bool HasCurrentState() const { return m_pCurrent != nullptr; }
  // For a route another map service shows: the current state's route links
  // and visible flag go, and every waypoint's visible and retained flags.
  void ResetVisibility();
  // Whether the route animation running in the view is this route's.
  bool IsAnimationRunning() const { return m_pView && m_pView->IsRouteAnimationOf(this); }
  // The route's waypoint display mode and value, copied each frame from
  // the routes collection of the map service that shows it.
  void SetWaypointDisplay(int32 mode, int32 value) {
    m_nWaypointDisplayMode = mode;
    m_nWaypointDisplayValue = value;
  }
  int32 GetWaypointDisplayMode() const { return m_nWaypointDisplayMode; }
  int32 GetWaypointDisplayValue() const { return m_nWaypointDisplayValue; }
  // As the waypoint labels read them: the display mode is the route's kind
  // (3: no waypoint labels; 1 and 2: the waypoints' own icons on plates, 2
  // with their numbers in badges), the display value the size of its
  // waypoint icons in millimetres (-1: the default size).
  int32 GetKind() const { return m_nWaypointDisplayMode; }
  int32 GetWaypointIconSize() const { return m_nWaypointDisplayValue; }
  // Per frame, for the current state; true in every case.
  bool Culling(IRouteView* view);
  // Draws the route links of the current state: an outline pass at width
  // w + b (when b > 0) and a fill pass at width w, the part already driven
  // in the passed colour; links in the outline colour are left to the
  // outline pass. An augmented-reality view draws the outline pass and the
  // textured centre line at (w + b) x 0.82 (w + b at least 1) instead of the
  // fill pass; while its fade level is below 255 the outline takes alpha
  // 0x96 in the overlay state. A route of kind 2 outside display variant 48
  // is the band at (w + b) x 2.5 instead.
  void Render(IRouteCanvas* canvas, const TRouteColours& colours, float w, float b);
  // Whether the route is drawn translucent: of kind 2 outside display
  // variant 48 (the band, and turn arrows at alpha 100).
  bool IsTranslucent() const;
  bool IsKindTwo() const { return m_pSource && m_pSource->GetRouteKind() == IRouteSource::kTranslucentRouteKind; }
  // What one frame of a route takes from the render style, the layers and
  // the navigation system.
  struct TRouteFrame {
    TRouteColours colours;
    float width = 0, border = 0;
    // Direction arrows along the route links up to the navigation system's
    // current path link (null: switched off; a route of kind 2 has none),
    // in their colour.
    IStreetArrowCanvas* streetArrows = nullptr;
    uint32 streetArrowColour = 0;
    int32 currentLink = 0x7fffffff;
    uint32 markerColours[3] = {0, 0, 0};
    bool markersTextured = false;
    uint32 arrowFill = 0, arrowOutline = 0;
  };
  // The whole route of the current state for one frame: the route (or the
  // band), the street arrows from the highest path link down, the
  // direction markers and the turn arrows. Blending is on for the frame
  // (as it was afterwards), the overlay state around the route and its
  // street arrows unless the route is of kind 2.
  void RenderFrame(IRouteCanvas* canvas, const TRouteFrame& frame);
  // The vehicle on the route: path link index, segment index within its
  // stored points and matched position (map units); link -1 for none.
  void SetVehicle(int32 link, int32 point, const vec2i& position) {
    m_VehicleLink = link;
    m_VehiclePoint = point;
    m_VehiclePosition = position;
  }
  int32 GetVehicleLink() const { return m_VehicleLink; }
  // The overview picture of this creation of the route (null before
  // Create and after Clear).
  CRouteSnapshot* GetSnapshot() const { return m_pSnapshot; }
  bool WasSplitDrawn() const { return m_bSplitDrawn; }
  // Turn arrows: which = 1 sets arrow B's index (and the segment count at
  // B), else arrow A's.
  void SetTurnArrowIndex(int32 index, int32 which);
  TTurnArrowStyle& GetTurnArrowStyle() { return m_TurnArrowStyle; }
  // Draws the turn arrows of the current state (B only when both share a
  // point), outline then fill.
  // Translucent arrows (a route drawn as the band), and every arrow in an
  // augmented-reality view, take alpha 100 in both colours; there they have
  // no outline.
  void DrawTurnArrows(IRouteCanvas* canvas, uint32 fill, uint32 outline, bool translucent = false);
  // Direction markers along the drawn route links: quads laid at width x
  // 0.75, in colours[d] for a link of direction d (0 to 2; direction 3 has
  // none), with texture coordinates and the marker texture when textured.
  // The markers drawn.
  enum { kDirectionMarkerIcon = 20177 };
  int32 DrawDirectionMarkers(IRouteCanvas* canvas, float width, const uint32 colours[3], bool textured);
  // The augmented-reality band: each drawn route link segment by segment as
  // textured quads of half the width to each side (camera units; the width
  // times 32 in an augmented-reality view), behind the vehicle in the
  // passed colour and texture, ahead of it in the fill colour and the other
  // texture. A segment takes round(share) repeats, share = its length /
  // width x 0.5; shorter ones add up until 0.4 and are drawn as one repeat.
  // The quads drawn.
  enum { kArBandBehindIcon = 6011, kArBandAheadIcon = 6012 };
  int32 DrawArBand(IRouteCanvas* canvas, const TRouteColours& colours, float width);
  // The band's centre line: quads of the width (times 32 in an
  // augmented-reality view) along the drawn route links in travel order in
  // one colour and texture, one texture length a width; each link starts
  // at the phase where the link before it ended (kept per path link, also
  // for links that have left the view). The quads drawn.
  enum { kArCentreIcon = 6000 };
  int32 DrawArCentreLine(IRouteCanvas* canvas, uint32 colour, float width);
  // The texture phase (0..1) at which path link k's centre line ended; -1
  // when it was not drawn.
  float GetArPhase(int32 k) const {
    auto it = m_ArPhase.find(k);
    return it != m_ArPhase.end() ? it->second : -1.f;
  }

  // Geometry queries.
  // The loaded points of path link i in stored order (the shared buffer:
  // used at once, before the next load); null on failure. flags in: with
  // bit 0x40 an augmented-reality view takes the route spline's points (1/32
  // map units) for the request value, from the end with bit 0x80; out: the
  // loader's flags.
  const vec2i* GetRouteLinkPoints(int32 i, uint32& count, int32& flags, int32 request = -1);
  // The drawn length of path link k: 0 when it is not drawn, the measured
  // length of a clipped link, else its first length field.
  uint32 GetPathLinkLength(int32 k);
  // The same length under the path element's name.
  uint32 GetPathElementLength(int32 k) { return GetPathLinkLength(k); }
  // The distance (map units) from point to the nearest of the route's path
  // elements and that element's index (the first of equally near ones);
  // -1 and element -1 when no element has points. foot (optional) receives
  // the nearest point of the route (map units).
  int32 GetDistanceToPoint(const vec2i& point, int32& element, vec2i* foot = nullptr);
  // Bounding boxes of the current state's route links, widened by margin
  // (x by margin / longitude scale).
  void CollectRouteLinkRects(int32 margin);
  bool IsNearRoute(const vec2i& point, int32 distance) const;
  // Distance from point to the nearest drawn route link (-1 none), its
  // route segment, path link index and nearest point.
  int32 FindNearestRouteLink(const vec2i& point, int32& segment, int32* link, vec2i* nearest) const;
  // The length still ahead on path link k from the vehicle's position;
  // all bits set on failure.
  uint32 GetDistanceOnLink(CPathLinkArray* links, int32 k);
  // Route pieces from the vehicle's link onwards.
  struct TRoutePiece {
    int32 link = -1;
    int32 length = 0;
    std::vector<vec2i> points;
    bool substitute = false;
  };
  void UpdateRoutePiece(CPathLinkArray* links, int32 k, int32 length);
  // lookAhead -1: the source's look-ahead.
  void UpdateRoutePieces(CPathLinkArray* links, int32 k, bool reload, int32 lookAhead = -1);
  const std::vector<TRoutePiece>& GetRoutePieces() const { return m_Pieces; }
  // Distance along the route pieces from the vehicle to the drawn point
  // nearest `position` (within `limit` of it); false when no piece is near.
  bool GetDistanceToNearestPoint(const vec2i& position, int32& distance, int32 limit) const;
  float GetLongitudeScale() const { return m_fLonScale; }
  // The corridor of the route ahead for the alarm service: a closed ring
  // 100 map units to each side of the route pieces' points, and its bounds.
  // guided: the route is guided along with a fix (the pieces are brought up
  // to the vehicle's link first, substitutes reloaded with reload). Without
  // pieces the buffer is emptied; when the ring cannot be made the bounds
  // are zero.
  void GetRouteCorridor(recti& bounds, std::vector<vec2i>& points, bool guided, bool reload);
  // The trip tour's next link: the first drawn path link with a length
  // below index (written back when links are skipped), built into the
  // forward simulation link; null at the destination or on failure.
  CRouteLink* GetForwardSimulationLink(uint32& index);
  // Link point access for the trip tour (the link may be null): whether a
  // point follows `index`, its index, the point at `index`, and the step
  // to the next point measured on the ground: x and y multiplied by the
  // route map's scale factors for the route's longitude scale, rounded half
  // away from zero (0, 0 without a next point).
  static bool CanGetForwardPos(const CLink* link, int32 index) { return link && link->CanGetForwardPos(index); }
  static int32 GetForwardPos(const CLink* link, int32 index) { return link->GetForwardPos(index); }
  static vec2i GetLinkPoint(const CLink* link, int32 index) { return link->GetPoint(index); }
  vec2i GetScaledForwardVector(const CLink* link, int32 index);
  // The same scaling for the step between two points.
  vec2i GetScaledStep(const vec2i& from, const vec2i& to);
  // Whether a route link of the current view has the road link of record
  // position `id` (for the position cursor).
  bool IsLinkDrawnInView(int32 id) const;
  // Online maps: asks for the unread tiles of the next 3000 units of the
  // route from path link k (the last one when k is outside the array) and
  // of the waypoints; false when offline or without path links.
  bool PreloadRouteTiles(int32 k);
  struct TRouteLinkRect {
    const CLink* link;
    recti box;
  };
  const std::vector<TRouteLinkRect>& GetRouteLinkRects() const { return m_LinkRects; }

  // The polyline being batched in the shared point buffer.
  struct TPolylineInfo {
    int32 count = 0;
    int32 capacity = 0;
    float width = 0;
    bool mode = false;
    bool scaled = false;
    int32 vehiclePoint = -1;
    IRouteCanvas* canvas = nullptr;
  };
  // Appends points from `from` towards `to` (excluded), joining the
  // polyline when it continues and does not turn back onto itself.
  void AddMidVertPoints(TPolylineInfo& info, const vec2i* points, int32 from, int32 to);
  void FlushPolyline(TPolylineInfo& info);

  void SetProgressListener(tq7Api::IProgressListener* l) { m_pListener = l; }
  bool IsPathLinkDrawn(int32 i) const;
  const TLinkWaypointClip* FindClip(int32 i) const;
  bool GetWaypointClip(int32 i, vec2i& start, vec2i& end, int32& startIndex, int32& endIndex,
                       int32 values[2]) const;
  const recti& GetRouteRect() const { return m_RouteRect; }
  // The route rectangle, made again first with refresh when passed links
  // have left the route since it was made.
  const recti& GetRouteRect(bool refresh);
  uint32 GetNumPathLinks() const { return m_uNumPathLinks; }
  const std::vector<TLinkTile>& GetLinkTiles() const { return m_LinkTiles; }
  // Map-local to map units with the rounded origin (path links) or the
  // truncated one (clip points).
  // (32-bit wrapping sums: an unset point, all bits but the top, stays defined)
  vec2i ToMap(const vec2i& local) const { return Shifted(m_Origin, local); }
  vec2i ClipToMap(const vec2i& local) const { return Shifted(m_ClipOrigin, local); }
  static vec2i Shifted(const vec2i& origin, const vec2i& local) {
    return vec2i(int32(uint32(origin.x) + uint32(local.x)), int32(uint32(origin.y) - uint32(local.y)));
  }
  // The shared point buffer: each load overwrites it, so its points are
  // used before the next load.
  vec2i* GetMidVertBuf() const { return m_pMidVertBuf; }
  uint32 GetMidVertCapacity() const { return m_uMidVertCapacity; }
  IRouteView* GetView() const { return m_pView; }
  IRouteSource* GetSource() const { return m_pSource; }
  // The path links drawn: an owned copy taken by SnapshotPathLinks (kept
  // while the engine works on its own array, dropped by Clear and so by
  // the next Create), else the engine's array.
  CPathLinkArray* GetPathLinks() const {
    return m_pPathLinkCopy ? m_pPathLinkCopy : m_pSource ? m_pSource->GetPathLinkArray() : nullptr;
  }
  bool SnapshotPathLinks();

  // Tile-cached visibility of path link k.
  struct TTileTest {
    uint32 lastTile = 0xFFFFFFFFu;
    int32 state = 0;
  };
  bool IsLinkVisible(IRouteView* view, int32 k, TTileTest& ctx) const;

 private:
  void PrepareRouteLinks(CPathLinkArray& links, uint32& maximum);
  void BuildLinkTileInfo();
  void BuildWaypointClips();
  void ClearState(TMapServiceState& s);
  bool BuildLink(CRouteLink& link, int32 k, int32& budget, bool complete);

  // One colour pass; outlined: an outline pass drew the route before it.
  void DrawRouteLinks(IRouteCanvas* canvas, const TRouteColours& colours, float width, bool fill, bool outlined);
  // The vehicle's segment of a drawn route link (points in 1/scale map
  // units) and its foot point there in 1/32 map units; false when the
  // rounded foot point lies off the segment (the link is not split).
  bool VehicleSplit(const CRouteLink& link, int32 k, CPathLinkArray& links, const vec2i* pts, int32 np, int32 scale,
                    int32& seg, vec2i& foot) const;
  // The vehicle's link in two colours: up to the foot point on segment k
  // in the passed colour, from there in the colour ahead; the pieces to
  // the foot point are drawn on their own in fine units, from the clip
  // points where the link is cut. Not split: the whole link is passed.
  void DrawLinkSplit(TPolylineInfo& info, const CRouteLink& link, const vec2i* pts, int32 n, int32 k,
                     const vec2i& foot, bool split, uint32 passed, uint32 ahead, uint32& current);
  // Calls f(k, link, points, count, scale) for each drawn route link of the
  // current state with 2 points or more, in travel order; scale 1: the
  // points are in 1/32 map units, else 32.
  template <typename F>
  void ForEachDrawnLink(F f) const {
    for (auto it = m_pCurrent->routeLinks.rbegin(); it != m_pCurrent->routeLinks.rend(); ++it) {
      const CRouteLink* link = it->second;
      const CLink* g = link->m_pGeometry;
      if (!(link->m_nFlags & kRL_Complete) || !g || g->GetNumPoints() < 2) continue;
      f(it->first, *link, g->GetPoints(), int32(g->GetNumPoints()), (link->m_nFlags & kRL_Spline) ? 1 : 32);
    }
  }
  float m_fArAccumulator = 0;
  std::map<int32, float> m_ArPhase;
  // Draws the first and last segments of a link to its clip points (1/32
  // units) on their own, moving start and end past them.
  void DrawLinkClipped(TPolylineInfo& info, const CRouteLink& link, const vec2i* pts, int32& end, int32& start);
  void SetPolylineColour(TPolylineInfo& info, uint32 colour, uint32& current);

  void PiecePoints(CPathLinkArray* links, int32 k, TRoutePiece& piece);
  std::vector<TRoutePiece> m_Pieces;
  // The route polyline of this creation, made on first demand.
  struct TRoutePointIndex {
    bool built = false;
    uint32 pathLinks = 0;
    std::vector<vec2i> points;
    std::vector<int32> links;
  };
  TRoutePointIndex m_PointIndex;
  const TRoutePointIndex& RoutePointIndex();
  CRouteLink m_ForwardLink;
  CLineTables m_MarkerTables;
  std::vector<vec2i> m_MarkerVertices;
  std::vector<float> m_MarkerTexture;
  std::vector<uint64> m_LinkIds;
  TTurnArrowStyle m_TurnArrowStyle;
  void DrawTurnArrow(IRouteCanvas* canvas, const CRouteTurnArrow& a, uint32 fill, uint32 outline, bool translucent);
  std::vector<TWaypointDraw> m_Waypoints;
  bool WaypointIndexOk(uint32 i, const char* assertion) const;
  bool WaypointsUnchanged() const;
  int32 m_nAnimationStatus = -3;
  int32 m_nWaypointDisplayMode = 0, m_nWaypointDisplayValue = -1;
  void RefreshInstructionMarkers(bool apply, bool reset);
  std::vector<TRouteLinkRect> m_LinkRects;
  float m_fLonScale = 1.f;
  int32 m_VehicleLink = -1, m_VehiclePoint = -1;
  vec2i m_VehiclePosition;
  CRouteSnapshot* m_pSnapshot = nullptr;
  bool m_bSplitDrawn = false;
  IRouteSource* m_pSource;
  CPathLinkArray* m_pPathLinkCopy = nullptr;
  IRouteMap* m_pMap;
  IRouteView* m_pView = nullptr;
  tq7Api::IProgressListener* m_pListener = nullptr;
  uint32 m_uNumPathLinks = 0;
  bool m_bCreated = false;
  recti m_RouteRect;
  bool m_bRouteRectStale = false;
  vec2i m_Origin, m_ClipOrigin;
  // Each path link's values as this data converted them to map units: a
  // link that no longer holds them (the engine wrote a new route into its
  // array) is converted again.
  struct TConvertedLink {
    bool set = false;
    recti bounds;
    vec2i first;
  };
  std::vector<TConvertedLink> m_Converted;
  vec2i* m_pMidVertBuf = nullptr;
  uint32 m_uMidVertCapacity = 0;
  std::map<int32, TLinkWaypointClip> m_Clips;
  std::vector<TLinkTile> m_LinkTiles;
  std::map<const void*, TMapServiceState> m_States;
  TMapServiceState* m_pCurrent = nullptr;
};
