// The scene's drawn paths: every frame the paths of the current map
// service are culled against the map controller's view and drawn in the
// route layer's colours and line widths, their strips on the renderer's
// strips (put in by the GL side of the scene), their markers with the label
// manager's icons and the renderer's texts.
#pragma once
#include "Engine/MapRes/DrawnPaths.h"

class CSceneMgr;
class CPathsCollection;

class CScenePaths : public IPathCanvas {
 public:
  explicit CScenePaths(CSceneMgr& scene) : m_scene(scene) {}
  CScenePaths(const CScenePaths&) = delete;
  CScenePaths& operator=(const CScenePaths&) = delete;

  // The strips drawer (null: nothing is drawn).
  void SetStrips(IPathStrips* strips) { m_pStrips = strips; }
  IPathStrips* GetStrips() const { return m_pStrips; }

  // The current map service's paths (true without one): the links in view
  // kept, and drawn. Both answer whether every path succeeded.
  bool Prepare();
  bool Draw();

  bool IsRectVisible(const recti& rect) override;
  float GetAltitude() override;
  uint32 GetRouteColour(int32 number) override;
  float GetRouteLineWidth(int32 selection) override;
  float GetLongitudeScale() override;
  void BeginBatch() override;
  void Flush() override;
  void DrawArea(const vec2i* points, int32 count, uint32 colour) override;
  void BeginMarkers() override;
  void EndMarkers() override;
  bool ProjectToScreen(double longitude, double latitude, vec2& screen) override;
  void DrawIcon(int32 icon, const rectf& square, uint32 colour) override;
  void DrawNumber(int32 number, const vec2& at, int32 fontSize, int32 style, uint32 colour) override;
  // The label manager keeps no rectangles of what was drawn before its
  // pass (the pass starts on a clear mask).
  bool AddOccupied(const rectf&) override { return false; }

 private:
  CPathsCollection* Paths() const;
  CSceneMgr& m_scene;
  IPathStrips* m_pStrips = nullptr;
};
