/*
 * Connects a scene to the GL renderer: small adapters answer the drawing parts' questions about
 * camera, styles and labels, and CSceneGL installs those parts in the scene and removes them.
 * Attach hands the scene plain pointers to members of CSceneGL, and Detach clears them, so the
 * scene and the renderer must both outlive this object. BeginFrame keeps values that can change
 * between frames up to date. The globe's canvas changes matrices and render flags on the same
 * renderer that the other parts use.
 */
#include "Engine/Graphics/SceneGL.h"

#include <algorithm>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/RenderStyleMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Managers/SceneSurfaces.h"
#include "Engine/Navigation/FollowCar.h"
#include "Platform/Streams/FileStream.h"

// The view is reset first, so without a map controller the two scales keep their default values
// instead of those of an earlier frame.
void CSceneArrowViewGL::GetFrameView(TStreetArrowView& view) {
  view = TStreetArrowView();
  view.density = float(m_renderer.GetDensityFactor());
  const CMapController* mc = m_scene.GetMapController();
  if (mc) {
    view.lonScale = mc->GetCamera().GetLongitudeScale();
    view.zoomScale = float(mc->GetMapUnitsPerPixel());
  }
  // A null screen makes the arrow code skip its label and area tests, so arrows are then placed by
  // the road's shape alone.
  view.screen = mc && m_scene.GetLabelMgr() ? this : nullptr;
}

float CSceneArrowViewGL::GetRoadWidth(uint8 layer) {
  CRenderStyleMgr* styles = m_scene.GetRenderStyleMgr();
  return styles ? styles->GetLineWidth(CRenderStyleMgr::eRoads, layer, CRenderStyleMgr::eFill) : 0.f;
}

bool CSceneArrowViewGL::Project(const vec2i& map, vec2& screen) {
  const CMapController* mc = m_scene.GetMapController();
  vec2i s;
  // On failure the output is left untouched, so callers have to test the result before they use
  // it.
  if (!mc || !mc->GetCamera().TransformToScreen(map, s)) return false;
  screen = vec2(float(s.x), float(s.y));
  return true;
}

recti CSceneArrowViewGL::GetLabelArea() {
  CLabelMgr* labels = m_scene.GetLabelMgr();
  return labels ? labels->GetScreenRect() : recti();
}

bool CSceneArrowViewGL::IsOccupied(const recti& box) {
  CLabelMgr* labels = m_scene.GetLabelMgr();
  return labels && labels->GetMask().TestRect(box) != 0;
}

// Members are built in the order the class declares them; the route tables stand before the route
// canvas, which takes their address. The arrow canvas starts with a default view and gets its real
// source in Attach.
CSceneGL::CSceneGL(CSceneMgr& scene, COpenGLRenderer& renderer)
    : m_scene(scene), m_renderer(renderer), m_vbo(&renderer), m_cityModels(&renderer), m_pathStrips(&renderer), m_arrowView(scene, renderer), m_arrows(&renderer, TStreetArrowView()), m_overlays(&renderer),
      m_routes(&renderer, &m_routeTables), m_routeLabels(scene, &renderer),
      m_symbols(renderer), m_globe(renderer) {}

// Fractions of map units are cut off towards zero before the projection: 1234.9 is projected as
// 1234.
bool CSceneRouteLabelsGL::WorldToScreen(const vec2& map, vec2& screen) {
  const CMapController* controller = m_scene.GetMapController();
  vec2i s;
  if (!controller || !controller->GetCamera().TransformToScreen(vec2i(int32(map.x), int32(map.y)), s)) return false;
  screen = vec2(float(s.x), float(s.y));
  return true;
}

bool CSceneRouteLabelsGL::DrawRouteLabelContents(int32 route, int32 left, int32 top) {
  tq7Api::ITQ7UICustomization* ui = m_scene.GetNavInstructions();
  if (!ui) return false;
  // The route handle lives on the stack for this one call, so its address is good only until the
  // drawing returns.
  const tq7ApiImpl::CRouteImpl handle(m_scene.GetNavigationService(), uint32(route));
  ui->DrawRouteDescription(&handle, left, top);
  return true;
}

int32 CGlobeCanvasGL::LoadTextureFile(const tq7PWString& path, bool png, uint32 bits) {
  tq7PBinFile file;
  if (file.Open(path.GetString(), 2, 0, 0) != 1) return CWorldSphere::kNoTexture;
  const CRenderer::TTextureParam param;
  const uint32 id = m_renderer.LoadTextureFromStream(file, png ? EIFT_PNG : EIFT_JPEG, bits, param, ETO_Planet);
  // Texture ids are unsigned in the renderer but signed for the globe. An id above 0x7FFFFFFF
  // would turn negative, so it counts as no texture, as does the failure value 0xFFFFFFFF.
  return id == 0xFFFFFFFFu || id > 0x7FFFFFFFu ? int32(CWorldSphere::kNoTexture) : int32(id);
}

void CGlobeCanvasGL::SetMatrices(const float projection[16], const float view[16]) {
  // GL's column order; a turned screen turns the picture as the map's.
  float p[16];
  std::copy(projection, projection + 16, p);
  const int32 orientation = m_renderer.GetScreenOrientation();
  // Each pass turns one column by mixing its x and y rows. With orientation 1 a point (x, y)
  // becomes (y, -x), so (1, 0) at the right edge lands on (0, -1) at the bottom.
  for (int32 c = 0; c < 4; ++c) {
    const float x = p[4 * c], y = p[4 * c + 1];
    switch (orientation) {
      case 1: p[4 * c] = y, p[4 * c + 1] = -x; break;
      case 2: p[4 * c] = -x, p[4 * c + 1] = -y; break;
      case 3: p[4 * c] = -y, p[4 * c + 1] = x; break;
      default: break;
    }
  }
  // The renderer takes the view before the projection, the reverse of this method's own
  // parameters.
  m_renderer.SetMatrices(view, p);
  // These states outlast the call: depth testing stays off for the globe's later draws, and
  // DrawTriangles enables blending just around its own draw.
  m_renderer.Disable(PF_DepthTest);
  m_renderer.Disable(PF_Blend);
  m_renderer.Enable(PF_Texture);
}

void CGlobeCanvasGL::BindTexture(int32 id) {
  m_renderer.Enable(PF_Texture);
  m_renderer.SetActiveTexture(uint32(id));
}

void CGlobeCanvasGL::SetLight(bool on, const vec3& direction) {
  // White is set whether or not light is wanted, so a colour left by earlier drawing does not
  // carry over into the globe.
  m_renderer.SetColor(0xFFFFFFFFu, true);
  if (!on) {
    m_renderer.Disable(PF_Lighting);
    return;
  }
  m_renderer.SetFillMode(true);
  m_renderer.Enable(PF_Lighting);
  m_renderer.SetAmbientLightModel(0.2f);
  m_renderer.SetLight(direction, 0.3f, 1.0f);
}

void CGlobeCanvasGL::DrawStrip(const float* positions, const float* normals, const float* uv, uint32 n) {
  // Fewer than three vertices make no triangle; counts above 65535 are refused as well, and
  // nothing is drawn.
  if (!positions || n < 3 || n > 65535) return;
  TPolygonDesc d;
  d.nVertices = int32(n);
  d.pPositions = positions;
  d.pNormals = normals;
  d.pTexCoords = uv;
  d.nFlags = 0x4000 | 0x100;
  // Without depth the far side would cover the near one: its faces, turned
  // away from the eye, are left out.
  m_renderer.Enable(PF_CullFace);
  m_renderer.SetCullFace(0);
  m_renderer.DrawPolygon3D(d, false);
  m_renderer.Disable(PF_CullFace);
}

// Four corners and four texture points are read whatever the index count, so both arrays must hold
// four entries and the indexes must lie in 0 to 3. A quad, for example, takes six indexes over
// those four corners.
void CGlobeCanvasGL::DrawTriangles(const vec3* corners, const vec2* uv, const uint16* indexes, uint32 nIndexes) {
  if (!corners || !uv || !indexes || nIndexes == 0) return;
  float positions[12], tex[8];
  for (int32 i = 0; i < 4; ++i) {
    positions[3 * i] = corners[i].x, positions[3 * i + 1] = corners[i].y, positions[3 * i + 2] = corners[i].z;
    tex[2 * i] = uv[i].x, tex[2 * i + 1] = uv[i].y;
  }
  TPolygonDesc d;
  d.nVertices = 4;
  d.nIndices = int32(nIndexes);
  // The description points into local arrays, so it must not be used after this method returns.
  d.pPositions = positions;
  d.pTexCoords = tex;
  d.pIndices = indexes;
  d.nFlags = 0x4000 | 0x2000;
  m_renderer.Enable(PF_Blend);
  m_renderer.DrawPolygon3D(d, false);
  m_renderer.Disable(PF_Blend);
}

// Detaching here clears the scene's pointers while the members they point to still exist; it does
// nothing when already detached.
CSceneGL::~CSceneGL() { Detach(); }

// The longitude scale is taken even while detached. The car is looked up anew in each attached
// frame, since it may be made after Attach has run.
void CSceneGL::BeginFrame(float longitudeScale) {
  m_routeTables.SetLongitudeScale(longitudeScale);
  if (!m_bAttached) return;
  if (CFollowCar* car = FollowCar()) car->SetRenderer(&m_renderer);
}

// Null means either that there is no following car or that the follower is of another type. The
// navigation system must already have its arrow, which is used without a test.
CFollowCar* CSceneGL::FollowCar() const {
  auto* follow = dynamic_cast<CArrowFollowCar*>(m_scene.GetNavigationSys().GetArrow()->GetFollowCar());
  return follow ? follow->GetCar() : nullptr;
}

void CSceneGL::NameSurfaceRendererMaker() { SetSurfaceRendererMaker(&CSurfaceRendererHW::Make); }

CSurfaceRendererHW* CSceneGL::GetSurfaces() const {
  return dynamic_cast<CSurfaceRendererHW*>(m_scene.GetSurfaceRenderer());
}

void CSceneGL::Attach() {
  // Detaching first lets Attach be called twice without registering the same observers again.
  Detach();
  // a scene that started before the GL side was named gets its surfaces now
  if (!m_scene.GetSurfaceRenderer()) {
    // The maker has to be named before the scene is asked to make its surface renderer.
    NameSurfaceRendererMaker();
    m_scene.MakeSurfaceRenderer();
  }
  m_scene.SetMapVBORenderer(&m_vbo);
  m_arrows.SetViewSource(&m_arrowView);
  m_scene.SetStreetArrowCanvas(&m_arrows);
  m_scene.SetOverlayCanvas(&m_overlays);
  m_scene.SetRouteCanvas(&m_routes);
  m_scene.SetRouteLabelRenderer(&m_routeLabels);
  m_scene.SetGlobeCanvas(&m_globe);
  m_renderer.RegisterObserver(&m_routes);
  m_scene.SetCityModelsRenderer(&m_cityModels);
  m_scene.GetPaths().SetStrips(&m_pathStrips);
  m_scene.GetNavigationSys().SetSymbolsDrawer(&m_symbols);
  if (CFollowCar* car = FollowCar()) car->SetRenderer(&m_renderer);
  // a lost context: the landmarks and the surfaces forget their textures
  m_renderer.RegisterObserver(&m_scene.GetMapResExtMgr());
  // Both drawers keep a reference to this surface renderer, so it has to stay in place until
  // Detach destroys them. With another kind of surface renderer neither is made, and the scene
  // gets no landmark drawer or building textures from here.
  if (CSurfaceRendererHW* surfaces = GetSurfaces()) {
    m_pLandmarks.reset(new CLandmarkDrawerGL(m_renderer, *surfaces));
    m_scene.SetLandmarkDrawer(m_pLandmarks.get());
    m_pBuildingTextures.reset(new CBuildingTexturesGL(m_renderer, *surfaces));
    m_scene.SetBuildingTextures(m_pBuildingTextures.get());
    m_renderer.RegisterObserver(surfaces);
  }
  m_bAttached = true;
}

void CSceneGL::Detach() {
  if (!m_bAttached) return;
  m_bAttached = false;
  // The scene lets go of both drawers here, well before they are destroyed at the end of this
  // method.
  m_scene.SetLandmarkDrawer(nullptr);
  m_scene.SetBuildingTextures(nullptr);
  // The landmarks forget the textures of this renderer, which no longer
  // deletes them, and the surfaces make theirs anew on the next renderer.
  m_renderer.UnregisterObserver(&m_scene.GetMapResExtMgr());
  m_scene.GetMapResExtMgr().ContextReset();
  if (CSurfaceRendererHW* surfaces = GetSurfaces()) {
    m_renderer.UnregisterObserver(surfaces);
    // Once unregistered, the surfaces no longer hear of resets from this renderer, so they are
    // told directly to drop what belongs to it.
    surfaces->OnContextReset();
  }
  m_scene.SetCityModelsRenderer(nullptr);
  m_scene.GetPaths().SetStrips(nullptr);
  // The arrow's textures go with this renderer; the next one makes them anew.
  if (m_scene.GetNavigationSys().GetSymbolsDrawer() == &m_symbols) m_scene.GetNavigationSys().SetSymbolsDrawer(nullptr);
  m_scene.GetNavigationSys().GetArrow()->ReleaseTextures(m_renderer);
  // the car's meshes and glow were made on this renderer
  if (CFollowCar* car = FollowCar()) car->SetRenderer(nullptr);
  m_scene.SetStreetArrowCanvas(nullptr);
  m_scene.SetOverlayCanvas(nullptr);
  m_renderer.UnregisterObserver(&m_routes);
  m_scene.SetRouteCanvas(nullptr);
  m_scene.SetRouteLabelRenderer(nullptr);
  // The globe's textures were made on this renderer: the next one loads
  // them again.
  m_scene.SetGlobeCanvas(nullptr);
  m_scene.GetWorldMap().sphere.OnContextReset();
  m_scene.SetMapVBORenderer(nullptr);
  m_pLandmarks.reset();
  m_pBuildingTextures.reset();
}
