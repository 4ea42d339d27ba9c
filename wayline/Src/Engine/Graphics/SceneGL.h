// The GL side of a scene: what the scene draws through, made over the
// engine's GL renderer and put into the scene — the map tiles' vertex-buffer
// canvas, the one-way arrow canvas, the displayed routes' canvas, the drawn
// paths' strips, the city models' drawing and the 3D landmarks' drawing and
// the building blocks' textures by the scene's surface renderer — and taken
// out of it again when the GL side goes.
#pragma once
#include <memory>

#include "Engine/Graphics/LandmarkDrawerGL.h"
#include "Engine/Graphics/MapVBOCanvasGL.h"
#include "Engine/Graphics/OverlayCanvasGL.h"
#include "Engine/Graphics/PeripheryGL.h"
#include "Engine/Graphics/RouteCanvasGL.h"
#include "Engine/Graphics/StreetDirections.h"
#include "Engine/Graphics/SurfaceRendererHW.h"
#include "Engine/MapRes/WorldMap/WorldSphere.h"
#include "Engine/Navigation/NavigationSys.h"

class CFollowCar;
class CSceneMgr;

// The shown routes' labels on GL: map points through the scene's map
// camera; the scene's UI customisation draws the contents.
class CSceneRouteLabelsGL : public CRouteLabelRendererGL {
 public:
  CSceneRouteLabelsGL(CSceneMgr& scene, COpenGLRenderer* renderer) : CRouteLabelRendererGL(renderer), m_scene(scene) {}
  bool WorldToScreen(const vec2& map, vec2& screen) override;
  int32 GetLabelTopLimit() override { return 0; }
  bool DrawRouteLabelContents(int32 route, int32 left, int32 top) override;

 private:
  CSceneMgr& m_scene;
};

// The building blocks' textures on GL: the wall and shade textures of a
// surface renderer. Once the walls are drawn the surfaces are told that the
// buffers drew them.
class CBuildingTexturesGL : public IBuildingTextures {
 public:
  CBuildingTexturesGL(COpenGLRenderer& renderer, CSurfaceRendererHW& surfaces)
      : m_renderer(renderer), m_surfaces(surfaces) {}
  bool BindWalls() override { return m_surfaces.BindWallTexture(m_renderer); }
  bool BindShades() override {
    m_surfaces.SetBufferMode(true);
    return m_surfaces.BindShadeTexture(m_renderer);
  }

 private:
  COpenGLRenderer& m_renderer;
  CSurfaceRendererHW& m_surfaces;
};

// The navigation system's symbols on GL: the vehicle arrow at the current
// position.
class CNavigationSymbolsGL : public INavigationSymbolsDrawer {
 public:
  explicit CNavigationSymbolsGL(COpenGLRenderer& renderer) : m_renderer(renderer) {}
  void DrawSymbols(CNavigationSys& nav) override { nav.DrawNavigationArrow(m_renderer); }

 private:
  COpenGLRenderer& m_renderer;
};

// What the map's one-way arrows take of the scene: the map camera's
// longitude scale and map units per pixel, the renderer's density, the
// render style's road widths, and the label manager's screen area and
// occupied areas (no screen without a label manager or a map camera).
class CSceneArrowViewGL : public IStreetArrowViewSource, public IStreetArrowScreen {
 public:
  CSceneArrowViewGL(CSceneMgr& scene, COpenGLRenderer& renderer) : m_scene(scene), m_renderer(renderer) {}
  void GetFrameView(TStreetArrowView& view) override;
  float GetRoadWidth(uint8 layer) override;
  bool Project(const vec2i& map, vec2& screen) override;
  recti GetLabelArea() override;
  bool IsOccupied(const recti& box) override;

 private:
  CSceneMgr& m_scene;
  COpenGLRenderer& m_renderer;
};

// The globe on GL: its textures decoded from their files, its own camera
// matrices in place of the map camera's for the globe frame, the lit earth
// strip with its far side culled and the halo blended behind it.
class CGlobeCanvasGL : public CWorldSphere::ICanvas {
 public:
  explicit CGlobeCanvasGL(COpenGLRenderer& renderer) : m_renderer(renderer) {}
  int32 LoadTextureFile(const tq7PWString& path, bool png, uint32 bits) override;
  void SetMatrices(const float projection[16], const float view[16]) override;
  void BindTexture(int32 id) override;
  void SetLight(bool on, const vec3& direction) override;
  void DrawStrip(const float* positions, const float* normals, const float* uv, uint32 n) override;
  void DrawTriangles(const vec3* corners, const vec2* uv, const uint16* indexes, uint32 nIndexes) override;

 private:
  COpenGLRenderer& m_renderer;
};

class CSceneGL {
 public:
  CSceneGL(CSceneMgr& scene, COpenGLRenderer& renderer);
  ~CSceneGL();
  CSceneGL(const CSceneGL&) = delete;
  CSceneGL& operator=(const CSceneGL&) = delete;

  // Names the GL surface renderer as the maker of the scenes' surface
  // renderers (before the scenes start).
  static void NameSurfaceRendererMaker();

  // Puts the parts into the scene; a scene without a surface renderer gets
  // one of the GL kind (and the kind is named for the scenes that follow).
  // The landmarks are drawn and the building blocks textured only when the
  // scene's surface renderer draws on GL.
  void Attach();
  // Takes them out again (also done when this goes).
  void Detach();
  // The scene's surface renderer when it draws on GL, else null.
  CSurfaceRendererHW* GetSurfaces() const;
  CStreetArrowCanvasGL& GetArrowCanvas() { return m_arrows; }
  CRouteCanvasGL& GetRouteCanvas() { return m_routes; }
  // A frame begins: the route outlines take the camera's longitude scale;
  // a following car made since the attach takes this renderer.
  void BeginFrame(float longitudeScale);
  COverlayCanvasGL& GetOverlayCanvas() { return m_overlays; }

 private:
  // The arrow's following car (made by the scene's late start), which
  // makes its model on this renderer.
  CFollowCar* FollowCar() const;
  CSceneMgr& m_scene;
  COpenGLRenderer& m_renderer;
  CMapVBOCanvasGL m_vbo;
  CCityModelsGL m_cityModels;
  CPathStripsGL m_pathStrips;
  CSceneArrowViewGL m_arrowView;
  CStreetArrowCanvasGL m_arrows;
  COverlayCanvasGL m_overlays;
  CLineTables m_routeTables;
  CRouteCanvasGL m_routes;
  CSceneRouteLabelsGL m_routeLabels;
  CNavigationSymbolsGL m_symbols;
  CGlobeCanvasGL m_globe;
  std::unique_ptr<CLandmarkDrawerGL> m_pLandmarks;
  std::unique_ptr<CBuildingTexturesGL> m_pBuildingTextures;
  bool m_bAttached = false;
};
