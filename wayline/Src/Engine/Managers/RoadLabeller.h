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

  bool IsShown() const { return m_order > 0; }
  // 255 shown, 0 not, unless a fade runs.
  uint8 Alpha(int64 nowMs) const;
  // Forgets placement and fades (keepScreen keeps the screen flag).
  void Reset(bool keepScreen = false);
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
  // The clip line of a perspective view in local units (false: none).
  virtual bool ComputeClipLine(vec2 line[2]) {
    (void)line;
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
  // The text's width in local units, with per-character advances.
  float MeasureText(const wchar* text, int32 n, float* advances);
  // Forgets every record.
  void Reset();
  // Resets when the smaller screen side changed.
  void CheckScreenSize();
  // The next run of the path on the visible side of the clip line, from
  // index i on: its size; runStart, entered (the run begins at a crossing)
  // and i follow it.
  int32 ClipPathToView(const vec2* pts, int32 n, int32& i, int32& runStart, tq7std::vector<vec2>& out, bool& entered);
  void SetClipLine(const vec2& a, const vec2& b) {
    m_clipLine[0] = a, m_clipLine[1] = b;
    m_bClipLine = 1;
  }
  // 1 while the record is still shown (fading out), 0 when it is gone.
  int32 FadeOut(TRoadLabelRecord& r);
  // 0x0400 when the path point at the offset lies beyond the horizon, else 0.
  uint32 TestHorizon(const TLabelPath& path, float offset, bool shown);
  // A record that just placed: its fade-in starts (or ends).
  void StartFadeIn(TRoadLabelRecord& r);

  tq7std::vector<TRoadLabelRecord>& Records() { return m_records; }
  bool IsScreenMode() const { return m_bScreenMode != 0; }
  bool IsViewChanged() const { return m_bViewChanged != 0; }
  float GetUnitsPerPixel() const { return m_unitsPerPixel; }
  float GetMinRepeatDistance() const { return m_minRepeatDistance; }
  float GetPathTolerance() const { return m_pathTolerance; }
  int32 GetMinScreenSide() const { return m_minScreenSide; }
  const tq7std::vector<int32>& GetCharWidths() const { return m_charWidths; }
  uint32 GetFailFlags() const { return m_failFlags; }
  void SetFailFlags(uint32 f) { m_failFlags = f; }

  // The line labellers' owner.
  TLabelMask& GetLabelMask() override;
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
  tq7std::vector<TRoadLabelRecord> m_records;
  int16 m_nextOrder = 32767;
  uint32 m_failFlags = 0;
  int64 m_nowMs = 0;
};
