#include "Engine/Graphics/EngineRendererGL.h"

#include "Engine/Camera/3DCamera.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Platform.h"

void CEngineRendererGL::NameAsEngineRenderer() {
  CSceneGL::NameSurfaceRendererMaker();
  CEngine::SetRendererMaker(&CEngineRendererGL::Make);
}

IEngineRenderer* CEngineRendererGL::Make(CSceneMgr* scene) {
  if (!scene) return nullptr;
  // Without a context of its own the scene draws on the rendering area of
  // the map view that becomes current: the GL side starts when the first
  // area is attached (InitRenderingAPI).
  if (!scene->GetGLContext()) TQ7_LOG(TQ7_LOG_INFO, "No OpenGL context yet: the first rendering area brings it");
  CEngineRendererGL* r = new CEngineRendererGL(scene);
  if (r && !r->Start()) {
    delete r;
    return nullptr;
  }
  return r;
}

CEngineRendererGL::CEngineRendererGL(CSceneMgr* scene) : m_pScene(scene), m_pGL(new COpenGLRenderer(scene)) {}

CEngineRendererGL::~CEngineRendererGL() {
  if (m_pGL) m_pGL->MakeCurrent();
  ReleaseObservers();
  // the maps' vertex buffers go back through the scene's canvas before the
  // canvas and the renderer go
  if (m_pScene) m_pScene->GetMultiMapMgr().Release();
  if (m_pOverlays && m_pScene && m_pScene->GetScreenOverlays() == m_pOverlays.get()) m_pScene->SetScreenOverlays(nullptr);
  m_pOverlays.reset();
  m_pSceneGL.reset();
  m_pGL.reset();
}

bool CEngineRendererGL::KeepsFontFileOpen() const {
  const CFontManagerHW::CFontRenderer* fonts = m_pGL ? m_pGL->GetFontRenderer() : nullptr;
  return fonts && fonts->LoadedFromResources();
}

bool CEngineRendererGL::StartGL() {
  if (!m_pGL->InitRenderingAPI()) return false;
  if (!m_pSceneGL) {
    m_pSceneGL.reset(new CSceneGL(*m_pScene, *m_pGL));
    m_pSceneGL->Attach();
  }
  return true;
}

bool CEngineRendererGL::InitRenderingAPI() {
  if (!m_pScene->GetGLContext()) return m_pGL->InitRenderingAPI();
  return StartGL();
}

bool CEngineRendererGL::Start() {
  if (!m_pGL) return false;
  if (m_pScene->GetGLContext() && !StartGL()) return false;
  // The scene's start initialised the compass of overlays it was given; the
  // GL ones are made here, with the renderer they draw on, and initialised
  // the same way: a needle alone unless the application is of kind 48.
  if (!m_pScene->GetScreenOverlays()) {
    const uint32 variant = tq7Platform::GetAppVariant();
    m_pOverlays.reset(new CScreenOverlays(m_pScene, m_pGL.get(), variant));
    if (!m_pOverlays->InitCompass((variant & 0xFFFF) != 48)) {
      TQ7_LOG(TQ7_LOG_ERROR, "Compass renderer init failed");
      m_pOverlays.reset();
      return false;
    }
    // the display was measured before the overlays existed: the cursor
    // takes the scale the renderer found
    m_pOverlays->SetCursorScale(m_pGL->GetHorizontalScale(), m_pGL->GetVerticalScale());
    m_pScene->SetScreenOverlays(m_pOverlays.get());
  }
  return true;
}

void CEngineRendererGL::BeginFrame() {
  m_pGL->BeginFrame();
  if (C3DCamera* camera = m_pScene->GetCamera()) {
    // The camera's view matrix has the eye over its own ground point: the
    // map is drawn relative to it.
    const vec3i& eye = camera->GetPosition();
    camera->m_gridOffset = vec2i(eye.x, eye.z);
    camera->m_origin = vec2(0.f, 0.f);
    m_pGL->SetCameraMatrices(camera->GetProjection().m, camera->GetViewMatrix().m, camera->GetUniformViewMatrix().m);
    if (m_pSceneGL) m_pSceneGL->BeginFrame(camera->GetLongitudeScale());
  }
  m_pGL->ApplyMatrices();
  m_stateFlags = 0;
  m_depth = 0;
}

void CEngineRendererGL::EndFrame() { m_pGL->EndFrame(); }

int32 CEngineRendererGL::SaveScreenshot(const wchar* fileName, const recti& rect, bool flag,
                                        int32* tilesInViewStatus) {
  const int32 refused = m_pGL->BeginScreenshot(fileName, rect);
  if (refused != 0) return refused;
  BeginFrame();
  if (m_pScene) m_pScene->DrawScene();
  EndFrame();
  return m_pGL->EndScreenshot(flag, tilesInViewStatus);
}

void CEngineRendererGL::RegisterObserver(IOpenGLStatus* observer) {
  for (uint32 i = 0; i < m_observers.size(); ++i)
    if (m_observers[i] == observer) return;
  m_observers.push_back(observer);
  m_pGL->RegisterObserver(observer);
}

void CEngineRendererGL::UnregisterObserver(IOpenGLStatus* observer) {
  for (uint32 i = 0; i < m_observers.size(); ++i) {
    if (m_observers[i] != observer) continue;
    m_observers.erase(&m_observers[i]);
    m_pGL->UnregisterObserver(observer);
    return;
  }
}

void CEngineRendererGL::ReleaseObservers() {
  for (uint32 i = 0; i < m_observers.size(); ++i) m_pGL->UnregisterObserver(m_observers[i]);
  m_observers.clear();
}

void CEngineRendererGL::SetViewport(int32 x, int32 y, int32 w, int32 h, int32 pw, int32 ph) {
  m_pGL->SetScreen(x, y, pw, ph, w, h);
  m_pGL->RequestResolutionUpdate();
  m_pGL->AdjustOnScreenResolution();
}

int32 CEngineRendererGL::GetDisplayDensity() const {
  const int32 dpi = m_pScene ? m_pScene->GetDpiY() : 0;
  return CRenderer::IsValidDPI(dpi, dpi) ? dpi : 160;
}

void CEngineRendererGL::ApplyStateFlags(uint32 flags) {
  // Against the renderer's own word, one state at a time: text batches and
  // the texture modes change it without passing through here, and the
  // renderer takes its states singly.
  const uint32 current = m_pGL->GetFlags();
  for (uint32 bit = 0; bit < 32; ++bit) {
    const uint32 mask = 1u << bit;
    if ((flags & mask) && !(current & mask))
      m_pGL->Enable(mask);
    else if (!(flags & mask) && (current & mask))
      m_pGL->Disable(mask);
  }
  m_stateFlags = flags;
}

void CEngineRendererGL::PushState() {
  if (m_depth < 8) {
    m_stack[m_depth][0] = m_stateFlags;
    m_stack[m_depth][1] = m_pGL->GetColorWord();
  }
  ++m_depth;
}

void CEngineRendererGL::PopState() {
  if (m_depth == 0) return;
  --m_depth;
  if (m_depth >= 8) return;
  ApplyStateFlags(m_stack[m_depth][0]);
  m_pGL->SetColor(m_stack[m_depth][1], true);
}

void CEngineRendererGL::EnableState(uint32 state) { ApplyStateFlags(m_stateFlags | state); }

void CEngineRendererGL::DisableState(uint32 state) { ApplyStateFlags(m_stateFlags & ~state); }

void CEngineRendererGL::SetFont(const TFont& f) {
  CRenderer::TFontRecord r;
  r.size = f.size;
  r.style = f.face;
  r.horizontal = f.hAlign;
  r.vertical = f.vAlign;
  for (int i = 0; i < 4; ++i) {
    r.color[i] = f.text[i];
    r.outline[i] = f.outline[i];
  }
  m_pGL->SetFont(r);
}

void CEngineRendererGL::DrawText(const wchar* text, float scale, uint32 outline, float outlineWidth) {
  const bool own = !m_bTextBatch;
  if (own) BeginTextBatch();
  const float k = scale;
  m_pGL->DrawText(text, &k, nullptr, outline ? int32(outlineWidth + 0.5f) : 0, outline, false);
  if (own) EndTextBatch();
}

void CEngineRendererGL::DrawTextAlong(const wchar* text, float cosine, float sine, uint32 outline,
                                      float outlineWidth) {
  const bool own = !m_bTextBatch;
  if (own) BeginTextBatch();
  m_pGL->DrawText(text, &cosine, &sine, outline ? int32(outlineWidth + 0.5f) : 0, outline, false);
  if (own) EndTextBatch();
}

void CEngineRendererGL::BeginTextBatch() {
  if (CFontManagerHW* fonts = m_pGL->GetFontManager()) fonts->BeginTextBatch(1);
  m_bTextBatch = true;
}

void CEngineRendererGL::EndTextBatch() {
  if (CFontManagerHW* fonts = m_pGL->GetFontManager()) fonts->EndTextBatch();
  m_bTextBatch = false;
}

void CEngineRendererGL::FillRect(const rectf& rc) {
  m_pGL->FillRect(recti(int32(rc.left), int32(rc.top), int32(rc.right + 0.5f), int32(rc.bottom + 0.5f)));
}

void CEngineRendererGL::DrawTexturedRect(const rectf& rc, const rectf& uv, uint32 texture) {
  m_pGL->DrawTextureRegionF(rc, texture, uv, true, false);
}

void CEngineRendererGL::DrawGroundQuad(const int32 points[12], const vec2* uv) {
  // Map units (three int32 a point) converted by the camera, the quad's
  // two triangles as six indexes.
  static const uint16 kIndices[6] = {0, 1, 2, 0, 2, 3};
  float texCoords[8];
  if (uv)
    for (int32 i = 0; i < 4; ++i) texCoords[2 * i] = uv[i].x, texCoords[2 * i + 1] = uv[i].y;
  TPolygonDesc d;
  d.nVertices = 4;
  d.nIndices = 6;
  d.pPositions = points;
  d.pIndices = kIndices;
  d.pTexCoords = uv ? texCoords : nullptr;
  d.nFlags = 0x2008;
  m_pGL->SetFillMode(true);
  m_pGL->Disable(PF_DepthTest);
  m_pGL->DrawPolygon3D(d, false);
}

void CEngineRendererGL::DrawGroundShape(EGroundShape shape, const vec2i* points, uint32 n, const uint16* indexes,
                                        uint32 nIndexes, const vec2* uv) {
  if (!points || n == 0 || n > 65535) return;
  if (shape == eGroundTriangles && (!indexes || nIndexes < 3)) return;
  if (shape != eGroundLine && shape != eGroundTriangles && n < 3) return;
  if (shape == eGroundLine && n < 2) return;
  // Map units (two int32 a point) on the ground, converted by the camera
  // with the grid offset taken off in whole numbers.
  TPolygonDesc d;
  d.nVertices = int32(n);
  d.pPositions = points;
  d.pTexCoords = uv ? reinterpret_cast<const float*>(uv) : nullptr;
  d.nFlags = 0x50 | 0x8;
  switch (shape) {
    case eGroundTriangles:
      d.nFlags |= 0x2000;
      d.pIndices = indexes;
      d.nIndices = int32(nIndexes);
      break;
    case eGroundFan:
      d.nFlags |= 0x8000;
      break;
    case eGroundStrip:
      d.nFlags |= 0x100;
      break;
    case eGroundLine:
      d.nFlags |= 0x400;
      break;
  }
  // The shapes come in either winding: none is culled.
  const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
  if (culling) glDisable(GL_CULL_FACE);
  m_pGL->SetFillMode(shape != eGroundLine);
  m_pGL->Disable(PF_DepthTest);
  m_pGL->DrawPolygon3D(d, false);
  m_pGL->SetFillMode(true);
  if (culling) glEnable(GL_CULL_FACE);
}

bool CEngineRendererGL::CreateViewState(TMapViewState& record, int32 x, int32 y, int32 w, int32 h) {
  record.rendererViewport = recti(x, y, x + w, y + h);
  return true;
}

void CEngineRendererGL::SaveViewState(TMapViewState& record) { record.rendererViewport = GetViewportRect(); }

void CEngineRendererGL::RestoreViewState(TMapViewState& record) {
  const recti& v = record.rendererViewport;
  if (v.right > v.left && v.bottom > v.top) SetViewport(v);
}
