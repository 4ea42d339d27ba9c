// The road labeller's view of the scene: the current view's camera and map
// controller, the renderer's text measures, and road label items made from
// the named links of the current map's visible tiles.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "Engine/Managers/RoadLabeller.h"
#include "Platform/Periphery/LabelHooks.h"

class CSceneMgr;
class CQTreeNode;
class CRoaTileData;

// A named road of a tile as a road label item: the link's map points and
// name are copied, so the item outlives the tile's data.
class TLinkRoadLabelItem : public TRoadLabelItem {
 public:
  TLinkRoadLabelItem(const vec2i* pts, int32 n, const wchar* name);
  // Label path in the labeller's local frame, text width and the anchors
  // (one label per text width plus repeat distance, the centre first).
  bool Build(CRoadLabeller& roads) override;
  // The path follows the frame's centre and scale.
  bool Prepare(CRoadLabeller& roads) override;

 private:
  bool BuildPath(CRoadLabeller& roads);
  std::vector<vec2i> m_points;
  std::u16string m_name;
  vec2i m_pathCentre;
  float m_pathScale = 0;
};

// The items of one visible tile, made from its road data (again after they
// were dropped).
struct TSceneRoadTile : TRoadLabelTile {
  ~TSceneRoadTile() override { DropItems(); }
  void DropItems() override;
  void Fill(CRoaTileData& roads);
  tq7std::vector<TLinkRoadLabelItem*> owned;
  bool filled = false;
};

class CSceneRoadLabelHost : public IRoadLabelHost {
 public:
  explicit CSceneRoadLabelHost(CSceneMgr* scene) : m_pScene(scene) {}
  ~CSceneRoadLabelHost() override;
  CSceneRoadLabelHost(const CSceneRoadLabelHost&) = delete;
  CSceneRoadLabelHost& operator=(const CSceneRoadLabelHost&) = delete;
  // The labeller whose records may still refer to the items of tiles that
  // left the view.
  void SetLabeller(CRoadLabeller* roads) { m_pRoads = roads; }

  float GetUnitsPerPixel() override;
  float GetPitchDegrees() override;
  void GetScreenSize(int32& w, int32& h) override;
  float GetLevelPixelSize() override { return GetUnitsPerPixel(); }
  int32 GetFontHeight() override;
  int32 MeasureText(const wchar* text, int32 n, int32* widths) override;
  bool IsMapMoving() override;
  int64 NowMs() override;
  bool IsPerspective() override;
  float GetCameraPitchRadians() override;
  // The view's centre, which is also the origin the label projection is
  // set to for the frame.
  vec2i GetViewCentre() override;
  float GetHorizontalScale() override;
  // The camera's longitude scale moved since the projection's last setting.
  bool HasScaleChanged() override { return m_projection.scaleChanged; }
  bool GetClipLineFrustum(TClipLineFrustum& f) override;
  // Through the label projection: local x scaled by the camera's inverse
  // longitude scale, y against the map's axis, both from the view's centre.
  vec2 ProjectToScreen(const vec2& local, bool round) override;
  const TLabelProjection& GetLabelProjection() const { return m_projection; }
  // The camera's right vector in the labeller's frame (local x east, y
  // south): the screen's x axis turned a quarter back, (0, -1) north up,
  // so that a name reads upside down when it runs against the screen's x.
  vec2 GetCameraRight() override;
  // The current map service's scene mode (0 without one).
  int32 GetSceneMode() override;
  bool CanDrawFrame() override;
  void GetVisibleTiles(tq7std::vector<TRoadLabelTile*>& out) override;
  bool IsSceneMoving() override { return IsMapMoving(); }
  void RaiseRefreshDeadline(int64 untilMs) override;
  // The renderer: label and screen projections with their text batches, the
  // font, colours and the glyph runs as texts at their screen points.
  void BeginLabelText() override;
  void EndLabelText() override;
  void BeginScreenText() override;
  void EndScreenText() override;
  float GetSizeUnit() override;
  uint32 GetColor() override;
  void SetColor(uint32 argb) override;
  void SetFont(const TRoadLabelFont& font) override;
  uint32 GetOutlineColor() override;
  // The narrowest halo drawn around a name (pixels).
  static constexpr float kMinHaloPixels = 2.0f;
  void DrawGlyphRuns(const TLabelGlyph* runs, uint32 n, float halo, uint32 outline, const TLabelTilt* tilt) override;
  // The tiles known (visible ones and those kept for records).
  size_t GetTileCount() const { return m_tiles.size() + m_leaving.size(); }

 private:
  // Frees the tiles that left the view once no record uses their items.
  void ReleaseLeftTiles();
  CSceneMgr* m_pScene;
  CRoadLabeller* m_pRoads = nullptr;
  std::map<const CQTreeNode*, TSceneRoadTile*> m_tiles;
  std::vector<TSceneRoadTile*> m_leaving;
  vec2i m_centre;
  float m_hScale = 1;
  TLabelProjection m_projection;
  bool m_bScreenText = false;  // the runs are in pixels
  uint32 m_outline = 0xFFFFFFFFu;  // the halo colour of the current font
  std::u16string m_run;
};
