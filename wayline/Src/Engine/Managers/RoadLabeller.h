// The road labeller: writes road names along their roads, keeps the labels
// it placed as records from frame to frame (they keep their place and
// priority and fade in and out), and switches to screen-space labels in
// strongly tilted views.
#pragma once
#include "Engine/Managers/Labeller.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/vector.h"

class CLabelMgr;
class CMapController;
class CRoadLabeller;
struct TRoadAnchorSet;

// A group of consecutive anchors of a road label item.
struct TRoadAnchorSet {
  int16 n = 0;          // anchors in the set
  int16 first = 0;      // index of its first anchor
  int16 centre = 0;     // index within the set of the preferred anchor
  int16 maxLabels = 0;  // labels the set may carry
  int16 admitted = 0;   // repetitions its levels admit
  uint8 placed = 0;
};

// The anchors of one subdivision level of a set: in-order slots of a
// complete binary tree, visited level by level from the root (the centre).
// 0 when the level does not exist.
int32 GetLevelAnchors(int32 level, const TRoadAnchorSet& set, tq7std::vector<int16>& out);
int32 CountLevelAnchors(int32 level, const TRoadAnchorSet& set, int32& count);
// The times v can be halved before it is 0 (at least 1); 2^k - 1 (k < 32, else -1).
int32 BitCount(int32 v);
int32 LowMask(int32 k);

// A named road of a tile: its label path, its text with per-character
// advances (local units), the candidate label centres along the path in
// anchor sets, and the anchors that carry labels in the order of use. The
// tile's road data builds it and gets it ready for each frame.
class TRoadLabelItem {
 public:
  enum : uint32 {
    kActive = 0x01, kBuilt = 0x02, kDeleted = 0x04, kRebuildPath = 0x10, kBuildFailed = 0x20, kHidden = 0x40,
    kNoLabel = 0x80,
  };
  virtual ~TRoadLabelItem() {}
  // Path, text and anchors from the tile's road data; false when it cannot.
  virtual bool Build(CRoadLabeller&) { return true; }
  // Ready for this frame (its path in the frame's scale); false: not usable.
  virtual bool Prepare(CRoadLabeller&) { return true; }
  bool IsAnchorUsed(int16 anchor) const;
  // An anchor in use lies closer than distance to the offset along the path.
  bool IsNearUsedAnchor(float offset, float distance) const;
  // The anchors of the complete levels whose running total stays within the
  // set's maximum.
  void UpdateAdmitted(TRoadAnchorSet& set) const;

  uint32 m_flags = kActive;
  TLabelPath m_path;
  const wchar* m_pText = nullptr;
  tq7std::vector<float> m_advances;
  float m_textWidth = 0;
  tq7std::vector<float> m_anchors;  // offsets along the path, ascending
  tq7std::vector<TRoadAnchorSet> m_sets;
  tq7std::vector<int16> m_used;
};
// Appends an anchor to an item's used anchors (nothing on a failed push).
void AddUsedAnchor(tq7std::vector<int16>& used, int16 anchor);

enum : int32 { kRoadLabelClasses = 11 };
// A visible tile's road label items, one list per road label class. The
// tile's road data owns the items; dropping them lets it build new ones.
struct TRoadLabelTile {
  virtual ~TRoadLabelTile() {}
  virtual void DropItems() {
    for (tq7std::vector<TRoadLabelItem*>& l : lists) l.clear();
  }
  bool ready = true;
  tq7std::vector<TRoadLabelItem*> lists[kRoadLabelClasses];
};

// What the clip line of a tilted view is made of: two edge lines of the
// camera's view frustum (a point and a direction each, map units with y up)
// and the first and last corners of the view footprint (camera units, x 32).
struct TClipLineFrustum {
  vec3d origin[2], direction[2];
  vec2i firstCorner, lastCorner;
};

// The font a road layer's labels are written with.
struct TRoadLabelFont {
  int32 size = 8, style = 0;
  uint32 hAlign = 1, vAlign = 16;
  uint32 textColour = 0xFF000000u, outlineColour = 0xFFFFFFFFu;
};

// A road label the labeller placed or tried.
struct TRoadLabelRecord {
  enum : uint16 {
    kScreen = 0x0001, kNotShown = 0x0002, kFailed = 0x0004, kFadingIn = 0x0008, kFadingOut = 0x0010,
    kScreenFailed = 0x0020, kTurned = 0x0040, kModeChanged = 0x0080, kHeldBack = 0x0100,
  };
  enum : int32 { kFadeMs = 250 };
  int64 m_stampMs = 0;
  int16 m_order = 0;  // 0 not shown, > 0 shown, -1 to be erased
  uint16 m_flags = 0;
  int32 m_layer = 0;
  int16 m_anchor = 0;
  int16 m_rank = 0;
  TRoadAnchorSet* m_pSet = nullptr;
  TRoadLabelItem* m_pItem = nullptr;
  TRoadLabelTile* m_pTile = nullptr;

  bool IsShown() const { return m_order > 0; }
  // 255 shown, 0 not, unless a fade runs.
  uint8 Alpha(int64 nowMs) const;
  // Forgets placement and fades (keepScreen keeps the screen flag).
  void Reset(bool keepScreen = false);
};

// A road label of the last frame: its text, the boxes of its glyph runs (the
// boxes the collision mask is marked with, four corners a run: local units
// of the frame for a world label, pixels for a screen label), whether they
// were marked (a name fading out where it no longer fits is drawn over what
// took its place), the alpha it was drawn with (0: placed, not drawn yet) and
// its text and halo colours (ARGB).
struct TPlacedRoadLabel {
  const wchar* text = nullptr;
  uint8 screen = 0, marked = 0, alpha = 0;
  uint32 colour = 0, outline = 0;
  uint32 first = 0, count = 0;  // its corners in CRoadLabeller::PlacedCorners()
};

// What the road labeller reads of the scene, the camera and the renderer.
// The defaults describe a plain top-down view of 480 x 800 pixels.
class IRoadLabelHost {
 public:
  virtual ~IRoadLabelHost() {}
  virtual float GetUnitsPerPixel() { return 1; }
  virtual float GetPitchDegrees() { return 90; }
  virtual bool ForcesScreenLabels() { return false; }
  virtual void GetScreenSize(int32& w, int32& h) { w = 480, h = 800; }
  // The camera's pixel size at the zoom level's altitude (local units).
  virtual float GetLevelPixelSize() { return 1; }
  virtual float GetHaloWidth() { return 2; }
  virtual int32 GetFontHeight() { return 16; }
  // The text's width in pixels, each character's width written when given.
  virtual int32 MeasureText(const wchar* text, int32 n, int32* widths) {
    for (int32 i = 0; widths && i < n; ++i) widths[i] = 8;
    (void)text;
    return 8 * n;
  }
  virtual bool GetDropOnFailure() { return false; }
  virtual bool IsMapMoving() { return false; }
  virtual int64 NowMs() { return 0; }
  virtual vec2 GetCameraRight() { return vec2(1, 0); }
  virtual bool IsPerspective() { return false; }
  virtual float GetCameraPitchRadians() { return 1.5707963f; }
  virtual vec2i GetViewCentre() { return vec2i(0, 0); }
  virtual float GetHorizontalScale() { return 1; }
  // The frustum edges and footprint corners of a perspective view (false:
  // a 2-D camera, no clip line).
  virtual bool GetClipLineFrustum(TClipLineFrustum& f) {
    (void)f;
    return false;
  }
  virtual vec2 ProjectToScreen(const vec2& local, bool round) {
    return round ? vec2(float(std::lround(local.x)), float(std::lround(local.y))) : local;
  }
  virtual bool IsMapRectVisible(const recti& mapRect) {
    (void)mapRect;
    return true;
  }
  virtual uint32 GetColor() { return 0xFF000000u; }
  virtual void SetColor(uint32 argb) { (void)argb; }
  virtual uint32 GetOutlineColor() { return 0xFFFFFFFFu; }
  virtual void DrawGlyphRuns(const TLabelGlyph* runs, uint32 n, float halo, uint32 outline, const TLabelTilt* tilt) {
    (void)runs, (void)n, (void)halo, (void)outline, (void)tilt;
  }
  virtual void RaiseRefreshDeadline(int64 untilMs) { (void)untilMs; }
  // The map controller's horizon: either horizon-off byte set; a map point
  // beyond its horizon segment of the type (4 shown labels, 3 new ones).
  virtual bool IsHorizonOff() { return false; }
  virtual bool IsBeyondHorizon(const vec2i& mapPoint, int32 type) {
    (void)mapPoint, (void)type;
    return false;
  }
  // The frame: the map service's scene mode (non-zero: no road names), the
  // engine's drawing switch with a view footprint and a quadtree map, the
  // visible tiles, the label projection with its text batch, a scene redraw.
  virtual int32 GetSceneMode() { return 0; }
  virtual bool CanDrawFrame() { return true; }
  virtual bool HasScaleChanged() { return false; }
  virtual void GetVisibleTiles(tq7std::vector<TRoadLabelTile*>& out) { (void)out; }
  virtual void BeginLabelText() {}
  virtual void EndLabelText() {}
  // The renderer in its screen projection with a text batch, and back.
  virtual void BeginScreenText() {}
  virtual void EndScreenText() {}
  // The renderer's size unit (the screen labels' margin is 20 of them).
  virtual float GetSizeUnit() { return 1; }
  virtual void RequestRedraw() {}
  // Any of the scene's motion states, a view animation or its interaction.
  virtual bool IsSceneMoving() { return false; }
  // Layer styles: the layer's font size in millimetres and its style (false:
  // not in the layer manager), the label manager's dpi, the renderer's
  // density, a colour slot's colour or integer property, whether the
  // navigation state has both route records, no suppress byte and a route
  // colour slot, and the font handed to the renderer.
  virtual bool GetLayerFont(int32 layer, float& mm, int32& style) {
    (void)layer, (void)mm, (void)style;
    return false;
  }
  virtual float GetDpi() { return 160; }
  virtual float GetDensity() { return 1; }
  virtual bool GetSlotColour(int32 slot, int32 property, uint32& colour) {
    (void)slot, (void)property, (void)colour;
    return false;
  }
  virtual bool GetSlotInt(int32 slot, int32 property, int32& value) {
    (void)slot, (void)property, (void)value;
    return false;
  }
  virtual bool HasRouteHalo() { return false; }
  virtual void SetFont(const TRoadLabelFont& font) { (void)font; }
};

class CRoadLabeller : public ILineLabelOwner, public tq7Alloc {
 public:
  static constexpr const char* kLogPath = "Engine/Managers/Labeller";
  CRoadLabeller(CLabelMgr* labels, CMapController* controller);
  ~CRoadLabeller() override;
  CRoadLabeller(const CRoadLabeller&) = delete;
  CRoadLabeller& operator=(const CRoadLabeller&) = delete;

  void SetHost(IRoadLabelHost* host) { m_pHost = host; }
  IRoadLabelHost& Host() { return m_pHost ? *m_pHost : m_plainHost; }

  // Per-frame set-up; the view-changed flag.
  uint8 BeginFrame();
  void EndFrame() { m_bViewChanged = 0; }
  // The renderer's font height in local units.
  float FontHeightToWorld();
  // A whole pixel count in local units: the table of the view for 0 to 511,
  // the units per pixel beyond.
  float PixelCountToLocal(int32 p) const { return p >= 0 && p < 512 ? m_pixelToWorld[p] : float(p) * m_unitsPerPixel; }
  // The text's width in local units, with per-character advances.
  float MeasureText(const wchar* text, int32 n, float* advances);
  // Forgets every record and every visible tile's road label items.
  void Reset();
  // The clip line of a tilted view in local units; false without one.
  bool ComputeClipLine(vec2 line[2]);
  // Re-fits, tests and draws the screen-space labels in pixels.
  void DrawScreenLabels();
  // Resets when the smaller screen side changed.
  void CheckScreenSize();
  // The next run of the path on the visible side of the clip line, from
  // index i on: its size; runStart, entered (the run begins at a crossing)
  // and i follow it.
  int32 ClipPathToView(const vec2* pts, int32 n, int32& i, int32& runStart, tq7std::vector<vec2>& out, bool& entered);
  // 1 while the record is still shown (fading out), 0 when it is gone.
  int32 FadeOut(TRoadLabelRecord& r);
  // 0x0400 when the path point at the offset lies beyond the horizon, else 0.
  uint32 TestHorizon(const TLabelPath& path, float offset, bool shown);
  // A record that just placed: its fade-in starts (or ends).
  void StartFadeIn(TRoadLabelRecord& r);
  // The per-frame pass; the map service's scene mode when that is non-zero.
  int32 DrawFrame();
  // Font, colours, halo and overhang of a road layer (screen or world units).
  void ApplyLayerStyle(int32 layer, bool screen);
  // Marks every road label item of the visible tiles for a path rebuild.
  void InvalidateItemPaths();
  // Re-places, fades and draws the known labels; places new ones.
  void UpdateLabels();
  void CollectNewLabels();
  // The first label (first) or the repetitions of one anchor set.
  void PlaceSetLabels(CWorldLineLabeller& labeller, TRoadLabelItem& item, TRoadAnchorSet& set, bool first);
  int32 GetCurrentLayer() const { return m_curLayer; }
  int32 GetColourSlot() const { return m_curColourId; }
  float GetOverhang() const { return m_overhang; }
  const TRoadLabelFont& GetFont() const { return m_font; }

  tq7std::vector<TRoadLabelRecord>& Records() { return m_records; }
  // The road labels placed or drawn in the last frame, and their boxes.
  const tq7std::vector<TPlacedRoadLabel>& PlacedLabels() const { return m_placed; }
  const tq7std::vector<vec2>& PlacedCorners() const { return m_placedCorners; }
  // A point of the last frame's local plane in map units.
  vec2d LocalToMap(const vec2& local) const {
    return vec2d(double(local.x) * m_hScale + m_centre.x, double(m_centre.y) - double(local.y));
  }
  bool IsScreenMode() const { return m_bScreenMode != 0; }
  bool IsViewChanged() const { return m_bViewChanged != 0; }
  float GetUnitsPerPixel() const { return m_unitsPerPixel; }
  float GetMinRepeatDistance() const { return m_minRepeatDistance; }
  float GetPathTolerance() const { return m_pathTolerance; }
  int32 GetMinScreenSide() const { return m_minScreenSide; }
  const tq7std::vector<int32>& GetCharWidths() const { return m_charWidths; }
  uint32 GetFailFlags() const { return m_failFlags; }

  // The line labellers' owner.
  TLabelMask& GetLabelMask() override;
  // The label manager's view rectangle: a name cut by the screen's edge is
  // not readable.
  bool GetFrameRect(recti& frame) override;
  vec2 ProjectToScreen(const vec2& local, bool round) override { return Host().ProjectToScreen(local, round); }
  bool IsClipLineActive() override { return m_bClipLine != 0; }
  bool IsBeyondClipLine(const vec2& local) override;
  bool IsOnClipLine(const vec2& local) const;
  vec2 GetCameraRight() override { return m_cameraRight; }
  bool IsPerspective() override { return Host().IsPerspective(); }
  float GetCameraPitch() override { return Host().GetCameraPitchRadians(); }
  float PixelsToLocal(float pixels) override { return pixels * m_unitsPerPixel; }
  vec2i GetFrameCentre() override { return m_centre; }
  float GetHorizontalScale() override { return m_hScale; }
  bool IsMapRectVisible(const recti& r) override { return Host().IsMapRectVisible(r); }
  float GetHaloWidth() override { return m_haloWidth; }
  uint32 GetColor() override { return Host().GetColor(); }
  void SetColor(uint32 c) override { Host().SetColor(c); }
  uint32 GetOutlineColor() override { return Host().GetOutlineColor(); }
  void DrawGlyphRuns(const TLabelGlyph* runs, uint32 n, float halo, uint32 outline, const TLabelTilt* tilt) override {
    Host().DrawGlyphRuns(runs, n, halo, outline, tilt);
  }

 private:
  CLabelMgr* m_pLabelMgr;
  CMapController* m_pController;
  IRoadLabelHost* m_pHost = nullptr;
  IRoadLabelHost m_plainHost;
  TLabelMask m_ownMask;  // without a label manager
  vec2i m_centre;
  float m_hScale = 1;
  float m_unitsPerPixel = 0;
  float m_tenPixels = 0;
  float m_haloHalf = 0;
  float m_haloWidth = 0;
  float m_levelPixelSize = 0;
  int32 m_minScreenSide = 0;
  vec2 m_clipLine[2];
  uint8 m_bClipLine = 0;
  float m_pixelToWorld[512] = {};
  tq7std::vector<int32> m_charWidths;
  float m_unitsPerPixelNow = 0, m_unitsPerPixelPrev = 0;
  uint8 m_bViewChanged = 1;
  uint8 m_bScreenMode = 0;
  uint8 m_bDropOnFailure = 0;
  uint8 m_bMapMoving = 0;
  float m_minRepeatDistance = 0, m_minRepeatPixels = 0;
  float m_pathTolerance = 0;
  vec2 m_cameraRight{1, 0};
  // The layer whose style is applied (and its metrics for the labeller).
  bool UseLayer(int32 layer, CLineLabeller& labeller, bool screen = false);
  // The screen pass's per-item values (kept while records share an item).
  struct TScreenItem {
    const TRoadLabelItem* item = nullptr;
    bool measured = false;
    tq7std::vector<vec2> world, projected, run;
    tq7std::vector<float> advances;
    int32 width = 0, count = 0;
    uint32 hash = 0;
  };
  // The record's anchor on the screen: the projected path of the visible run
  // holding it and its distance along that path; false when it has none.
  bool ProjectAnchorRun(TScreenItem& s, const TRoadLabelItem& item, int16 anchor, TLabelPath& path, float& D,
                        vec2& anchorScreen);
  // Measures the item's text in pixels; false when it cannot be measured.
  bool MeasureScreenText(TScreenItem& s, const TRoadLabelItem& item);
  // Reports a failure of the record; false when the record is done with.
  bool Fail(TRoadLabelRecord& r, uint32 f);
  // Keeps the glyph boxes of the label the line labeller last placed or
  // drew (nothing when it did neither).
  void NotePlaced(const CLineLabeller& l, bool screen, bool marked);
  tq7std::vector<TPlacedRoadLabel> m_placed;
  tq7std::vector<vec2> m_placedCorners;
  tq7std::vector<TRoadLabelRecord> m_records;
  int32 m_curLayer = 0;
  int32 m_curColourId = -1;
  float m_overhang = 0;
  TRoadLabelFont m_font;
  tq7std::vector<int16> m_levelAnchors;
  TRoadLabelTile* m_pCurTile = nullptr;
  int16 m_nextOrder = 32767;
  uint32 m_failFlags = 0;
  int64 m_nowMs = 0;
};
